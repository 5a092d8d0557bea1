// A credit note fed from the demo company's own rows, read through the data
// layer on each back end: the template's tables and fields match the schema.
#include "ConnectionFixture.h"
#include "DocumentSamples.h"
#include "QtPrinters.h"
#include "platform/ado/Recordset.h"
#include "platform/report/ReportRecordset.h"
#include "reportlib/LDXFunctions.h"

#include <gtest/gtest.h>

namespace {

// The parameter is the back end, so the test below runs once for each one instantiated at the end.
class DemoDocuments : public ::testing::TestWithParam<ldxtest::Backend> {};

std::shared_ptr<ReportDataSource> select(ado::Connection& cn, const QString& sql)
{
    ado::Recordset rs;
    // Static and read-only, as the rows are only read. The recordset ends with this function, and
    // the caller holds just the source made from it.
    rs.Open(sql, &cn, ado::adOpenStatic, ado::adLockReadOnly);
    return makeReportSource(rs);
}

TEST_P(DemoDocuments, CreditNoteFromTheDemoCompany)
{
    auto db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Demo);
    ASSERT_TRUE(db);
    auto cn = adotest::openConnection(*db);
    // Zero lines give the header, VAT and control rows; the single return line is attached further
    // down.
    auto tables = DocumentSamples::salesReturn(0);
    // Both tables are taken out so that bind does not attach the samples and the rows can come
    // from the database instead.
    tables.erase(QStringLiteral("T90_VIEW"));
    tables.erase(QStringLiteral("Products"));
    auto report = LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Credit Note"));
    DocumentSamples::bind(*report, tables, 1, QString(), false, false);
    report->TableByName(QStringLiteral("T90_VIEW"))
        ->SetDataSource(select(*cn, QStringLiteral("SELECT * FROM QLAView.T90_VIEW WHERE T90_CO = '001'")));
    report->TableByName(QStringLiteral("Products"))
        ->SetDataSource(select(*cn, QStringLiteral("SELECT * FROM KVN.Products WHERE Company = '001'")));
    // One returned line of the demo's own product, found through the link.
    const auto sample = DocumentSamples::salesReturn(1).at(QStringLiteral("Return_Lines"));
    // A one-line sample supplies the fields and values, which are copied into a new table so that
    // a single column can be changed.
    QStringList fields;
    for (int f = 0; f < sample->fieldCount(); ++f)
        fields << sample->fieldName(f);
    auto line = std::make_shared<TableDataSource>(fields);
    QVariantList row;
    // Only the product code is replaced, by one from the demo data; the sample's own code belongs
    // to the built-in catalogue.
    for (int f = 0; f < sample->fieldCount(); ++f)
        row << (f == sample->fieldIndex(QStringLiteral("Product_Code")) ? QVariant(QStringLiteral("PAP-A4-80"))
                                                                         : sample->value(0, f));
    line->addRow(row);
    // This must come after bind, which has attached the empty Return_Lines table.
    report->TableByName(QStringLiteral("Return_Lines"))->SetDataSource(line);

    QStringList texts;
    // Building the pages reads the data, so all sources have to be in place by now.
    for (const auto& page : report->Pages())
        for (const auto& item : page.items)
            texts << item.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Nordlicht Bürobedarf GmbH"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy Paper A4 80 g, 500 sheets"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Gutschrift"))) << texts.join(u'|').toStdString();
    // The company's address line from the accounting record, and its date format "E".
    bool address = false;
    // A prefix is enough, as the printed line may continue after the post code.
    for (const QString& t : texts)
        address = address || t.startsWith(QStringLiteral("Nordlicht Bürobedarf GmbH, Am Sandtorkai 12, Hamburg 20457"));
    EXPECT_TRUE(address) << texts.join(u'|').toStdString();
    // This is the sample's return date, 11 December 2026, without its time.
    EXPECT_TRUE(texts.contains(QStringLiteral("11.12.26"))) << texts.join(u'|').toStdString();
}

LDX_INSTANTIATE_ON_BACKENDS(DemoDocuments);

} // namespace
