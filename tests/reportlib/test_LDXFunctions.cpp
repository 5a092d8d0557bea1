/*
 * Checks the way from a document's title to its report template, and the date format codes that
 * report formulas use. A title is reduced to a resource name, the shared LDXFunctions instance
 * opens the template of that name, and a title that leads to none must raise an LdxError. The date
 * format is tested twice, by a direct call and through the user function table of ReportDocument,
 * where formulas find it under a lower-case name.
 */
#include "QtPrinters.h"
#include "platform/base/LdxError.h"
#include "reportlib/CRFunctions.h"
#include "reportlib/LDXFunctions.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* title;
    const char* resource;
};

// The quotes make an empty title or a trailing blank visible in the test output.
void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.title << '"'; }

class CleanReportNameTable : public ::testing::TestWithParam<NameCase> {};

// Letters are raised to capitals first, then whatever is not A to Z or 0 to 9 is dropped. "Straße"
// gives STRAE, so the ß is lost and does not turn into SS, and "Über 2" gives BER2.
TEST_P(CleanReportNameTable, KeepsOnlyCapitalsAndDigits)
{
    EXPECT_EQ(LDXFunctions::CleanReportName(QString::fromUtf8(GetParam().title)), QString::fromUtf8(GetParam().resource));
}

INSTANTIATE_TEST_SUITE_P(Table, CleanReportNameTable, ::testing::Values(
    NameCase{"Pick List", "PICKLIST"},
    NameCase{"Invoice BXR", "INVOICEBXR"},
    NameCase{"Credit Note BXR", "CREDITNOTEBXR"},
    NameCase{"Invoice ", "INVOICE"},
    NameCase{"Übersicht 2", "BERSICHT2"},
    NameCase{"Über 2", "BER2"},
    NameCase{"Straße", "STRAE"},
    NameCase{"délivery-note!", "DLIVERYNOTE"},
    NameCase{"", ""}));

TEST(LDXFunctions, EveryDocumentTitleOpensItsTemplate)
{
    struct Title {
        const char* title;
        const char* name;
        const char* detail;
    };
    // The last entry shows that case does not matter and that the extension is removed before
    // cleaning, as INVOICERPT would be the name otherwise.
    for (const Title& t : {Title{"Invoice", "INVOICE", "Order_Sub_Lines"}, Title{"Invoice BXR", "INVOICEBXR", "Order_Sub_Lines"},
                           Title{"Delivery Note", "DELIVERYNOTE", "Order_Sub_Lines"},
                           Title{"Delivery Note BXR", "DELIVERYNOTEBXR", "Order_Sub_Lines"},
                           Title{"Credit Note", "CREDITNOTE", "Return_Lines"}, Title{"Credit Note BXR", "CREDITNOTEBXR", "Return_Lines"},
                           Title{"Purchase Order", "PURCHASEORDER", "Purch_Order_Lines"},
                           Title{"Pick List", "PICKLIST", "Order_Sub_Lines"}, Title{"invoice.RPT", "INVOICE", "Order_Sub_Lines"}}) {
        auto report = LDXFunctions::Instance().GetCrystalReport(QString::fromLatin1(t.title));
        // Has to stop the test, because the next lines use the report.
        ASSERT_TRUE(report) << t.title;
        EXPECT_EQ(report->Name(), QString::fromLatin1(t.name));
        EXPECT_EQ(report->DetailTable(), QString::fromLatin1(t.detail));
        EXPECT_TRUE(report->HasParameter(QStringLiteral("Lang"))) << t.title;
        EXPECT_TRUE(report->HasParameter(QStringLiteral("TitleSuffix"))) << t.title;
    }
}

TEST(LDXFunctions, ATitleWithoutTemplateRaisesTheResourceError)
{
    for (const char* title : {"Purchase Order BXR", "Statement", ""}) {
        try {
            (void)LDXFunctions::Instance().GetCrystalReport(QString::fromLatin1(title));
            // Reached only when no error was raised.
            ADD_FAILURE() << title;
        } catch (const LdxError& e) {
            EXPECT_EQ(e.number(), 326);
            EXPECT_EQ(e.source(), QStringLiteral("LDXFunctions.GetCrystalReport"));
        }
    }
}

TEST(CRFunctions, DateFormatCodes)
{
    EXPECT_EQ(CRFunctions::QLADateFormat(QStringLiteral("E")), QStringLiteral("dd.MM.yy"));
    EXPECT_EQ(CRFunctions::QLADateFormat(QStringLiteral("A")), QStringLiteral("MM.dd.yy"));
    EXPECT_EQ(CRFunctions::QLADateFormat(QStringLiteral("S")), QStringLiteral("yy.MM.dd"));
    EXPECT_EQ(CRFunctions::QLADateFormat(QStringLiteral("e")), QStringLiteral("dd.MM.yy"));
    // An empty code falls back to the same format as "E".
    EXPECT_EQ(CRFunctions::QLADateFormat(QString()), QStringLiteral("dd.MM.yy"));
    CRFunctions f;
    EXPECT_TRUE(f.UFErrorText.isEmpty());
    EXPECT_EQ(f.UFInitialize(), 0);
    EXPECT_EQ(f.UFTerminate(), 0);
}

TEST(CRFunctions, FormulasCallTheDateFormatByItsEngineName)
{
    (void)LDXFunctions::Instance();
    // The shared instance is fetched before the lookup, which must then find the function.
    const auto* f = ReportDocument::FindUserFunction(QStringLiteral("ldxcrfunctionsqladateformat"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ((*f)({QStringLiteral("S")}).toString(), QStringLiteral("yy.MM.dd"));
}

} // namespace
