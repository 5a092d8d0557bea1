/*
 * Maps an accounting date format code to a date pattern and offers that mapping to report
 * templates as a user function.
 */
#include "reportlib/CRFunctions.h"

#include "platform/report/ReportDocument.h"
#include "platform/report/ReportExpression.h"

QString CRFunctions::QLADateFormat(const QString& FormatCode)
{
    if (FormatCode == QLatin1String("A"))
        return QStringLiteral("MM.dd.yy");
    if (FormatCode == QLatin1String("S"))
        return QStringLiteral("yy.MM.dd");
    // "E", an empty code and any unlisted code end here, day first.
    return QStringLiteral("dd.MM.yy");
}

void CRFunctions::RegisterWithEngine()
{
    ReportDocument::RegisterUserFunction(QStringLiteral("LDXCRFunctionsQLADateFormat"), [](const QVariantList& args) {
        return QVariant(QLADateFormat(ReportValue::toText(args.value(0))));
    });
}
