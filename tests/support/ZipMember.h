#pragma once

// One member of a zip file (a workbook's sheet XML) as text, read with unzip.

#include <QProcess>
#include <QString>

namespace ldxtest {

inline QString ZipMember(const QString& file, const QString& member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace ldxtest
