#pragma once

// Catches the workbook an export would open: its shared strings and first
// sheet are read (unzip) and the file removed. Installed for the object's
// lifetime.

#include "shell/modExcel.h"

#include <QFile>
#include <QProcess>
#include <QString>

namespace ldxtest {

class ExportedWorkbook {
public:
    ExportedWorkbook()
    {
        SetWorkbookOpener([this](const QString& file) {
            strings = part(file, "xl/sharedStrings.xml");
            sheet = part(file, "xl/worksheets/sheet1.xml");
            QFile::remove(file);
            return true;
        });
    }
    ~ExportedWorkbook() { SetWorkbookOpener({}); }
    ExportedWorkbook(const ExportedWorkbook&) = delete;
    ExportedWorkbook& operator=(const ExportedWorkbook&) = delete;

    QString strings, sheet;

private:
    static QString part(const QString& file, const char* name)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QLatin1String(name)});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace ldxtest
