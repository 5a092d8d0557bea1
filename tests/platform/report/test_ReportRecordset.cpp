/*
 * Checks how rows of an ADO-style recordset become data for a report. makeReportSource and
 * makeReportView both present the rows under the recordset's current sort and filter, and both
 * must leave its current record where it was. The tests set up a small recordset in memory, move
 * or edit it, and compare rows, columns and bookmarks. The last test follows the values through a
 * ReportDocument into printed text, which also covers the formatting of money and dates.
 */
#include "QtPrinters.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportRecordset.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// A fabricated recordset of order lines, as a window holds them.
ado::RecordsetPtr lines()
{
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Product_Code"), ado::adVarWChar, 20);
    rs->Fields().Append(QStringLiteral("Quantity"), ado::adCurrency);
    rs->Fields().Append(QStringLiteral("Line_Value"), ado::adCurrency);
    rs->Fields().Append(QStringLiteral("Despatched"), ado::adDBTimeStamp);
    // The fields are defined before Open, as ADO requires for a recordset built without a
    // database.
    rs->Open();
    struct Row {
        const char* code;
        const char* qty;
        const char* value;
    };
    // The codes are out of order on purpose of the checks: a sort by Product_Code visibly changes
    // the sequence B-2, A-1, C-3. The quantities 1 to 3 let the filter Quantity < 3 drop just C-3.
    for (const Row& r : {Row{"B-2", "2", "10.50"}, Row{"A-1", "1", "3.3333"}, Row{"C-3", "3", "-1.25"}}) {
        rs->AddNew();
        rs->Fields(QStringLiteral("Product_Code")).setValue(QString::fromLatin1(r.code));
        // Money is read from text, so a value such as 3.3333 keeps its four decimals without a
        // detour through floating point.
        rs->Fields(QStringLiteral("Quantity")).setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(r.qty))));
        rs->Fields(QStringLiteral("Line_Value")).setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(r.value))));
        rs->Fields(QStringLiteral("Despatched")).setValue(QDateTime(QDate(2026, 12, 4), QTime(10, 0)));
        // Update stores the row begun by AddNew; the next pass then starts a new one.
        rs->Update();
    }
    return rs;
}

TEST(ReportRecordset, TakesTheRecordsetsViewAndKeepsItsPosition)
{
    auto rs = lines();
    rs->setSort(QStringLiteral("Product_Code"));
    rs->setFilter(QStringLiteral("Quantity < 3"));
    rs->MoveFirst();
    // The current record is now B-2, the second visible row. A conversion that walked the rows and
    // stopped at the first or past the last would be noticed.
    rs->MoveNext();
    const QVariant before = rs->Bookmark();

    auto source = makeReportSource(*rs);
    ASSERT_EQ(source->rowCount(), 2);
    // Columns are found without regard to case and counted from 0, so line_value is the third
    // field.
    EXPECT_EQ(source->fieldIndex(QStringLiteral("line_value")), 2);
    EXPECT_EQ(source->value(0, 0).toString(), QStringLiteral("A-1"));
    EXPECT_EQ(source->value(1, 0).toString(), QStringLiteral("B-2"));
    // The source keeps the full value; rounding to two decimals is left to the printing.
    EXPECT_EQ(source->value(0, 2).value<Money>(), Money::fromString(u"3.3333"));
    EXPECT_EQ(source->value(0, 3).toDateTime().date(), QDate(2026, 12, 4));
    // Positions are compared through CompareBookmarks, so the test does not depend on what a
    // bookmark contains.
    EXPECT_EQ(rs->CompareBookmarks(rs->Bookmark(), before), ado::adCompareEqual);
}

TEST(ReportRecordset, AViewReadsTheRowsInPlace)
{
    auto rs = lines();
    rs->setSort(QStringLiteral("Product_Code DESC"));
    rs->setFilter(QStringLiteral("Quantity < 3"));
    rs->MoveFirst();
    const QVariant before = rs->Bookmark();

    auto view = makeReportView(*rs);
    // With the descending sort and C-3 filtered out, row 0 is B-2 and row 1 is A-1.
    ASSERT_EQ(view->rowCount(), 2);
    ASSERT_EQ(view->fieldCount(), 4);
    EXPECT_EQ(view->fieldName(1), QStringLiteral("Quantity"));
    EXPECT_EQ(view->value(0, 0).toString(), QStringLiteral("B-2"));
    EXPECT_EQ(view->value(1, 0).toString(), QStringLiteral("A-1"));
    EXPECT_EQ(view->value(1, 2).value<Money>(), Money::fromString(u"3.3333"));
    EXPECT_EQ(rs->CompareBookmarks(rs->Bookmark(), before), ado::adCompareEqual);

    // Not a copy: a later edit of a row shows.
    rs->Fields(QStringLiteral("Line_Value")).setValue(QVariant::fromValue(Money::fromInt(7)));
    // The current record is B-2, which is row 0 of the view. The view made before the edit must
    // show 7 without being built again.
    rs->Update();
    EXPECT_EQ(view->value(0, 2).value<Money>(), Money::fromInt(7));
    // A source made after the edit reads the new value as well.
    EXPECT_EQ(makeReportSource(*rs)->value(0, 2).value<Money>(), Money::fromInt(7));
}

// The view takes the recordset's rows in its order, also after an AddNew
// or a Delete through the recordset changed its view in place.
TEST(ReportRecordset, AViewTakesTheRowsTheRecordsetShows)
{
    // Collects column 0 in row order. It takes the base type ReportDataSource, so it works on a
    // view through the same interface the report uses.
    const auto codes = [](const ReportDataSource& source) {
        QStringList out;
        for (int r = 0; r < source.rowCount(); ++r)
            out << source.value(r, 0).toString();
        return out;
    };
    auto rs = lines();
    rs->setSort(QStringLiteral("Product_Code"));
    EXPECT_EQ(codes(*makeReportView(*rs)), (QStringList{"A-1", "B-2", "C-3"}));
    rs->MoveFirst();
    // MoveFirst put the current record on A-1, the first in sort order, so that is the row
    // removed.
    rs->Delete();
    EXPECT_EQ(codes(*makeReportView(*rs)), (QStringList{"B-2", "C-3"}));
    rs->AddNew();
    rs->Fields(QStringLiteral("Product_Code")).setValue(QStringLiteral("0-0"));
    // Only the code is set on the new row. It is added last but must appear first, since "0-0"
    // sorts before "B-2".
    rs->Update();
    EXPECT_EQ(codes(*makeReportView(*rs)), (QStringList{"0-0", "B-2", "C-3"}));
    // The digit at the start of "0-0" sorts before "A", so the filter hides the new row again
    // while B-2 and C-3 remain.
    rs->setFilter(QStringLiteral("Product_Code > 'A'"));
    EXPECT_EQ(codes(*makeReportView(*rs)), (QStringList{"B-2", "C-3"}));
    EXPECT_EQ(makeReportView(*rs)->fieldCount(), 4);
}

TEST(ReportRecordset, FeedsAReportWithTypedValues)
{
    const char* xml = R"xml(
<report name="L" details="Lines">
  <table name="Lines"><field name="Product_Code"/><field name="Line_Value" type="6"/><field name="Despatched" type="9"/></table>
  <section kind="Details" height="12">
    <field x="0" y="0" w="60" h="12" source="{Lines.Product_Code}"/>
    <field x="60" y="0" w="60" h="12" source="{Lines.Line_Value}"/>
    <field x="120" y="0" w="60" h="12" source="{Lines.Despatched}"/>
  </section>
  <section kind="ReportFooter" height="12"><field x="60" y="0" w="60" h="12" source="Sum({Lines.Line_Value})"/></section>
</report>)xml";
    auto doc = ReportDocument::fromXml(xml);
    auto rs = lines();
    // No sort or filter is set, so the report prints the rows in the order they were added.
    doc->TableByName(QStringLiteral("Lines"))->SetDataSource(makeReportSource(*rs));
    QStringList texts;
    for (const auto& item : doc->Pages().at(0).items)
        texts << item.text;
    // Line_Value prints with two decimals: 3.3333 becomes 3.33. The sum is 10.50 + 3.3333 - 1.25 =
    // 12.5833, printed as 12.58. The time of 10:00 in Despatched is left out of the printed date.
    EXPECT_EQ(texts, (QStringList{"B-2", "10.50", "04.12.2026", "A-1", "3.33", "04.12.2026", "C-3", "-1.25", "04.12.2026",
                                  "12.58"}));
}

} // namespace
