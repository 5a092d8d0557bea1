#pragma once

// Catches the workbook an export would open: its shared strings and first
// sheet are read (unzip) and the file removed. Installed for the object's
// lifetime.

#include "shell/modExcel.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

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

    // The text of a cell of the first sheet ("A3"), empty when it has none.
    QString cell(const QString& ref) const { return cells().value(ref); }
    // Every cell of the first sheet with a text, by its reference.
    QHash<QString, QString> cells() const
    {
        QStringList shared;
        QXmlStreamReader s(strings);
        while (!s.atEnd())
            if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("si"))
                shared << s.readElementText(QXmlStreamReader::IncludeChildElements);
        QHash<QString, QString> out;
        QXmlStreamReader x(sheet);
        QString ref, type;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("c")) {
                ref = x.attributes().value(QLatin1String("r")).toString();
                type = x.attributes().value(QLatin1String("t")).toString();
            } else if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) {
                const QString v = x.readElementText(QXmlStreamReader::IncludeChildElements);
                out.insert(ref, type == QLatin1String("s") ? shared.value(v.toInt()) : v);
            }
        }
        return out;
    }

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
