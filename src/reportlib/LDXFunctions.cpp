/*
 * Opens the report template whose resource name is the cleaned title. The single instance
 * registers the report user functions as it is built, on the first call of Instance, so they are
 * known before it hands out a report.
 */
#include "reportlib/LDXFunctions.h"

#include "reportlib/CRFunctions.h"

#include "platform/base/LdxError.h"

#include <QFile>

LDXFunctions& LDXFunctions::Instance()
{
    static LDXFunctions instance;
    return instance;
}

LDXFunctions::LDXFunctions()
{
    CRFunctions::RegisterWithEngine();
}

QString LDXFunctions::CleanReportName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // Character by character: letters without a single upper-case letter
        // (such as the sharp s) stay as they are and are dropped below.
        const QChar u = c.toUpper();
        if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            out += u;
    }
    return out;
}

std::unique_ptr<ReportDocument> LDXFunctions::GetCrystalReport(const QString& ReportName)
{
    QString name = ReportName;
    // Has to happen before cleaning, which drops only the dot: "Pick List.rpt" would become
    // PICKLISTRPT instead of PICKLIST.
    if (name.right(4).compare(QLatin1String(".rpt"), Qt::CaseInsensitive) == 0)
        name.chop(4);
    const QString resource = CleanReportName(name);
    QFile file(QStringLiteral(":/reports/") + resource);
    // A title without a letter or digit cleans to nothing and is refused before a file is opened.
    if (resource.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw LdxError(326, QStringLiteral("LDXFunctions.GetCrystalReport"),
                       QStringLiteral("Resource with identifier '%1' not found").arg(resource));
    return ReportDocument::fromXml(file.readAll());
}
