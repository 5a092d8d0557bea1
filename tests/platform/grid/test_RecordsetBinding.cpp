// The grid bound to a fabricated recordset: rows follow its view, the cursor
// moves its record, and edits reach its rows.
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

using namespace ado;

namespace {

RecordsetPtr products()
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Product_Code", adVarChar, 20);
    rs->Fields().Append("Product_Name", adVarChar, 50);
    rs->Fields().Append("Price", adNumeric);
    rs->Fields().Append("Status", adInteger);
    rs->Open();
    const std::vector<std::tuple<const char*, const char*, const char*, int>> rows{
        {"P1", "Bolt", "1.5", 1}, {"P2", "Nut", "0.25", 2}, {"P3", "Washer", "12", 1}, {"P4", "Screw", "", 1}};
    for (const auto& [code, name, price, status] : rows) {
        rs->AddNew();
        rs->Fields("Product_Code").setValue(QString::fromLatin1(code));
        rs->Fields("Product_Name").setValue(QString::fromLatin1(name));
        if (*price)
            rs->Fields("Price").setValue(QString::fromLatin1(price));
        rs->Fields("Status").setValue(status);
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

QStringList column(const FlexGrid& g, int c)
{
    QStringList out;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out << g.textDisplay(r, c);
    return out;
}

TEST(FlexGridRecordset, RowsFollowTheViewAndTheCursorMovesTheRecord)
{
    RecordsetPtr rs = products();
    FlexGrid g;
    g.setDataSource(rs);
    ASSERT_EQ(g.rows(), 5);
    EXPECT_EQ(g.colIndex("price"), 2);
    g.setColFormat(2, ",0.00");
    g.setColComboList(3, "#1;Active|#2;Inactive");
    EXPECT_EQ(column(g, 0), (QStringList{"P1", "P2", "P3", "P4"}));
    EXPECT_EQ(column(g, 2), (QStringList{"1.50", "0.25", "12.00", ""})); // Null shows empty
    EXPECT_EQ(column(g, 3), (QStringList{"Active", "Inactive", "Active", "Active"}));
    EXPECT_EQ(g.row(), 1);

    g.setRow(3);
    EXPECT_EQ(rs->Fields("Product_Code").Value().toString(), "P3");
    rs->MoveLast();
    EXPECT_EQ(g.row(), 4);

    rs->setSort("Product_Name");
    EXPECT_EQ(column(g, 1), (QStringList{"Bolt", "Nut", "Screw", "Washer"}));
    rs->setFilter("Status = 1");
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(column(g, 0), (QStringList{"P1", "P4", "P3"}));
    g.setRow(3);
    EXPECT_EQ(rs->Fields("Product_Code").Value().toString(), "P3");

    rs->setFilter(0);
    rs->setSort("");
    rs->AddNew();
    rs->Fields("Product_Code").setValue("P5");
    rs->Update();
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(5, 0), "P5");
}

TEST(FlexGridRecordset, EditsReachTheRecordAndStayPending)
{
    RecordsetPtr rs = products();
    FlexGrid g;
    g.setDataSource(rs);
    g.setTextMatrix(2, 1, "Hex nut");
    rs->setFilter(adFilterPendingRecords);
    // The grid follows the filter: the new rows and the edited one are pending.
    EXPECT_EQ(g.rows() - 1, rs->RecordCount());
    rs->setFilter(0);
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Product_Name").Value().toString(), "Hex nut");
    EXPECT_EQ(g.textMatrix(2, 1), "Hex nut");
    EXPECT_EQ(rs->RecordCount(), 4);
}

} // namespace
