// The ordered lines grid of the sales order window: its columns and filler
// row, which cells may be edited, the cursor rules, the checks and effects
// of an edit, the current line's tint and the widths of a read-only window.

#include "SalesLines.h"
#include "SalesSession.h"

#include "core/modGraphics.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace salestest;

class SalesLinesGrid : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesLinesGrid);

const QString Qty = QStringLiteral("Ordered_Qty");
const QString Price = QStringLiteral("Unit_Price_Net");
const QString Disc = QStringLiteral("Discount");
const QString Comments = QStringLiteral("Comments");

QColor back(const FlexGrid& fg, int r, int c) { return fg.cell(FlexGrid::CellBackColor, r, c).value<QColor>(); }
QColor fore(const FlexGrid& fg, int r, int c) { return fg.cell(FlexGrid::CellForeColor, r, c).value<QColor>(); }

// An order on page OrderWhat with three lines: a fixed price, a price that
// may be changed, and a second fixed price.
struct ThreeLines {
    explicit ThreeLines(frmSalesOrders& w) : fg(*w.fgProductsOrdered)
    {
        toProductsPage(w);
        addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "2"}, {"Unit_Price_Net", "4.96"}, {"Discount", "0"}});
        addLine(w, QStringLiteral("PEN-FOUNT"), {{"Ordered_Qty", "1"}, {"Unit_Price_Net", "15"}, {"Discount", "0"}});
        addLine(w, QStringLiteral("TNR-26A"), {{"Ordered_Qty", "1"}, {"Unit_Price_Net", "31.5"}, {"Discount", "0"}});
    }
    int col(const QString& key) const { return fg.colIndex(key); }
    FlexGrid& fg;
};

TEST_P(SalesLinesGrid, ColumnsCaptionsAndTheFillerRow)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    toProductsPage(w);
    const FlexGrid& fg = *w.fgProductsOrdered;
    ASSERT_EQ(fg.cols(), 22);
    ASSERT_EQ(fg.rows(), 2); // header and filler
    EXPECT_EQ(shownKeys(fg), (QStringList{"Product_Group_Name", "Product_Code", "Product_Name", "Ordered_Qty",
                                          "Unit_Price_Net", "Discount", "Line_Value_Net", "Comments"}));
    QStringList captions, keys;
    for (int c = 0; c < 11; ++c) {
        captions << fg.textMatrix(0, c);
        keys << fg.colKey(c);
    }
    EXPECT_EQ(keys, (QStringList{"Product_Group_Name", "Product_Code", "Product_Name", "Ordered_Qty", "Unit_Price_Net",
                                 "In_Stock", "Discount", "Line_Value_Net", "Line_Weight", "Comments", "Product_Add_Desc"}));
    EXPECT_EQ(captions, (QStringList{"Product Group", "Product", "Product Name", "Quantity", "Price", "Available",
                                     "Disc %", "Line Value", "Weight", "Comment", "Additional Information"}));
    QStringList rest;
    for (int c = 11; c < 22; ++c) {
        rest << fg.colKey(c);
        EXPECT_TRUE(fg.colHidden(c)) << fg.colKey(c).toStdString();
    }
    EXPECT_EQ(rest, (QStringList{"Product_Group_Id", "VAT_Code", "VAT_Rate", "VAT_Amount", "Unit_Price_Gross",
                                 "Is_Service", "Revenue_Account", "Cost_Centre", "Project", "Allow_Order_Price",
                                 "Unit_Weight"}));
    for (const char* k : {"Unit_Price_Net", "Line_Value_Net", "Discount"}) {
        EXPECT_EQ(fg.colFormat(fg.colIndex(QString::fromLatin1(k))), QStringLiteral(",0.00")) << k;
        EXPECT_EQ(fg.colAlignment(fg.colIndex(QString::fromLatin1(k))), int(FlexGrid::AlignRightCenter)) << k;
    }
    EXPECT_EQ(fg.colFormat(fg.colIndex(QStringLiteral("In_Stock"))), QStringLiteral("###,###,##0("));
    EXPECT_EQ(fg.colAlignment(fg.colIndex(Comments)), int(FlexGrid::AlignLeftCenter));
    EXPECT_EQ(back(fg, 1, 0), fg.backColorBkg());
    EXPECT_EQ(fg.row(), -1);
    EXPECT_GE(fg.colWidth(fg.colIndex(Qty)), 48); // 720 twips

    // A new delivery clears the lines, the filler row stays.
    addLine(w, QStringLiteral("PAP-A4-80"), {{"Ordered_Qty", "1"}});
    w.InitProductsOrdered(true);
    EXPECT_EQ(fg.rows(), 2);
    w.InitProductsOrdered(false); // built once
    EXPECT_EQ(fg.rows(), 2);
    EXPECT_FALSE(s.traced(QStringLiteral(": IPO")).isEmpty());
}

TEST_P(SalesLinesGrid, WithoutDiscountsTheDiscountColumnIsHiddenAndSkipped)
{
    SalesSession s(GetParam());
    setSwitch(s.db(), "Discount Enabled", 0);
    frmSalesOrders w;
    ThreeLines t(w);
    EXPECT_TRUE(t.fg.colHidden(t.col(Disc)));
    EXPECT_FALSE(w.IsCellEditable(1, t.col(Disc)));
    t.fg.select(1, t.col(Qty));
    t.fg.setCol(t.col(Disc)); // to the right of the quantity: the comment
    EXPECT_EQ(t.fg.col(), t.col(Comments));
}

TEST_P(SalesLinesGrid, WhichCellsMayBeEdited)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    const int filler = t.fg.rows() - 1;
    const struct {
        int row;
        const char* key;
        bool editable;
    } cases[] = {
        {0, "Product_Name", true},     // above the lines
        {1, "Ordered_Qty", true},      {1, "Discount", true},        {1, "Comments", true},
        {1, "Unit_Price_Net", false},  // its product does not allow a price
        {2, "Unit_Price_Net", true},   // PEN-FOUNT does
        {1, "Product_Name", false},    {1, "Product_Code", false},   {1, "Line_Value_Net", false},
        {1, "In_Stock", false},        // hidden
        {filler, "Ordered_Qty", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w.IsCellEditable(c.row, t.col(QString::fromLatin1(c.key))), c.editable) << c.row << " " << c.key;
    EXPECT_TRUE(w.IsCellEditable(1, -1));
    bool cancel = false;
    w.fgProductsOrdered_BeforeEdit(1, t.col(QStringLiteral("Product_Name")), cancel);
    EXPECT_TRUE(cancel);
    cancel = false;
    w.fgProductsOrdered_BeforeEdit(1, t.col(Qty), cancel);
    EXPECT_FALSE(cancel);
}

TEST_P(SalesLinesGrid, TheCursorGoesOnlyWhereItCanEdit)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    const struct {
        int fromRow;
        const char* fromKey;
        int toRow;
        const char* toKey;
        int atRow;
        const char* atKey;
    } cases[] = {
        {1, "Ordered_Qty", 1, "Product_Name", 1, "Ordered_Qty"},     // left from the quantity: stays
        {1, "Comments", 1, "Product_Add_Desc", 1, "Comments"},       // right from the comment: stays
        {2, "Unit_Price_Net", 3, "Unit_Price_Net", 3, "Ordered_Qty"}, // down into a fixed price: its quantity
        {2, "Unit_Price_Net", 1, "Unit_Price_Net", 1, "Ordered_Qty"}, // up likewise
        {1, "Ordered_Qty", 2, "Ordered_Qty", 2, "Ordered_Qty"},
        {1, "Ordered_Qty", 1, "Unit_Price_Net", 1, "Discount"},      // right over a fixed price
        {3, "Ordered_Qty", 4, "Ordered_Qty", 3, "Ordered_Qty"},      // the filler row is out of reach
    };
    for (const auto& c : cases) {
        fg.select(c.fromRow, t.col(QString::fromLatin1(c.fromKey)));
        ASSERT_EQ(fg.row(), c.fromRow);
        fg.select(c.toRow, t.col(QString::fromLatin1(c.toKey)));
        EXPECT_EQ(fg.row(), c.atRow) << c.fromKey << " -> " << c.toRow << " " << c.toKey;
        EXPECT_EQ(fg.colKey(fg.col()), QString::fromLatin1(c.atKey)) << c.fromKey << " -> " << c.toRow << " " << c.toKey;
    }
    // The arrow keys go through the same rules.
    fg.select(3, t.col(Qty));
    QTest::keyClick(&fg, Qt::Key_Down);
    EXPECT_EQ(fg.row(), 3);
    QTest::keyClick(&fg, Qt::Key_Left);
    EXPECT_EQ(fg.colKey(fg.col()), Qty);
    QTest::keyClick(&fg, Qt::Key_Up);
    EXPECT_EQ(fg.row(), 2);
    // Before the page is set up the filler row may be reached.
    SalesOrderTestAccess(w).setWhatReady(false);
    fg.select(4, t.col(Qty));
    EXPECT_EQ(fg.row(), 4);
}

TEST_P(SalesLinesGrid, AClickOnAnotherLinePutsTheCursorOnItsQuantity)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    w.show();
    fg.select(1, t.col(Comments));
    auto at = [&](int row, const QString& key) {
        return QPoint(fg.columnViewportPosition(t.col(key)) + 3, fg.rowViewportPosition(row - 1) + 3);
    };
    // The product name of line 3: its quantity, and the catalogue follows.
    QPoint p = at(3, QStringLiteral("Product_Name"));
    bool cancel = false;
    w.fgProductsOrdered_BeforeMouseDown(1, p.x(), p.y(), cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(fg.row(), 3);
    EXPECT_EQ(fg.colKey(fg.col()), Qty);
    const FlexGrid& avail = *w.fgProductsAvail;
    ASSERT_GT(avail.row(), 0);
    EXPECT_EQ(avail.textMatrix(avail.row(), avail.colIndex(QStringLiteral("Product_Code"))), QStringLiteral("TNR-26A"));
    // A cell that cannot be edited on the current line: nothing.
    p = at(3, QStringLiteral("Product_Code"));
    w.fgProductsOrdered_BeforeMouseDown(1, p.x(), p.y(), cancel);
    EXPECT_EQ(fg.colKey(fg.col()), Qty);
    // An editable cell: that cell, through the grid's own press as well.
    p = at(2, Price);
    QTest::mouseClick(fg.viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(fg.row(), 2);
    EXPECT_EQ(fg.colKey(fg.col()), Price);
    // The right button moves nothing.
    p = at(1, Comments);
    QTest::mouseClick(fg.viewport(), Qt::RightButton, {}, p);
    EXPECT_EQ(fg.row(), 2);
}

TEST_P(SalesLinesGrid, TheCurrentLineIsTintedExceptItsCurrentCell)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    fg.select(2, t.col(Qty));
    EXPECT_EQ(back(fg, 2, t.col(QStringLiteral("Product_Name"))), tint());
    EXPECT_NE(back(fg, 2, t.col(Qty)), tint());
    fg.setCol(t.col(Comments));
    EXPECT_EQ(back(fg, 2, t.col(Qty)), tint());
    EXPECT_NE(back(fg, 2, t.col(Comments)), tint());
    fg.setRow(1);
    EXPECT_NE(back(fg, 2, t.col(QStringLiteral("Product_Name"))), tint());
    EXPECT_EQ(back(fg, 1, t.col(QStringLiteral("Product_Name"))), tint());
}

TEST_P(SalesLinesGrid, TypedValuesAreCheckedWithTheirMessages)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    const struct {
        const char* key;
        const char* typed;
        const char* prompt; // nullptr: accepted
        const char* kept;
    } cases[] = {
        {"Ordered_Qty", "1.5", "Quantity is invalid.", "1.5"},
        {"Ordered_Qty", "007", nullptr, "007"},
        {"Unit_Price_Net", "1000000", "Price beyond acceptable range.", "1000000"},
        {"Unit_Price_Net", "999999.99", nullptr, "999999.99"},
        {"Unit_Price_Net", "12.345", nullptr, "12.34"},
        {"Discount", "100", nullptr, "100"},
        {"Discount", "100.5", "Disc % beyond acceptable range.", "100.5"},
    };
    for (const auto& c : cases) {
        s.answerer.asked.clear();
        QString text = QString::fromLatin1(c.typed);
        EXPECT_EQ(w.ValidateLineText(t.col(QString::fromLatin1(c.key)), text), c.prompt == nullptr) << c.typed;
        EXPECT_EQ(text, QString::fromLatin1(c.kept)) << c.typed;
        if (c.prompt) {
            ASSERT_EQ(s.answerer.asked.size(), 1u) << c.typed;
            EXPECT_EQ(s.answerer.asked[0].prompt, QString::fromLatin1(c.prompt));
            EXPECT_EQ(s.answerer.asked[0].style & 0x70, int(MessageRoutine::Exclamation));
        } else {
            EXPECT_TRUE(s.answerer.asked.empty()) << c.typed;
        }
    }
}

TEST_P(SalesLinesGrid, AnEditInTheGridIsCheckedThenWritten)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    w.show();
    w.setLinesChanged(false);
    fg.select(1, t.col(Qty));
    fg.editCell();
    ASSERT_TRUE(fg.isEditing());
    EXPECT_EQ(fg.editMaxLength(), 7);
    auto* editor = fg.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("2"));
    EXPECT_TRUE(editor->alignment() & Qt::AlignRight);
    // A minus and a decimal point cannot be typed into the quantity.
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("-1.5"));
    EXPECT_EQ(editor->text(), QStringLiteral("15"));
    // A refused value keeps the editor open.
    editor->setText(QStringLiteral("1.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits in a queued call
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Quantity is invalid."));
    EXPECT_TRUE(fg.isEditing());
    EXPECT_EQ(fg.textMatrix(1, t.col(Qty)), QStringLiteral("2"));
    EXPECT_FALSE(w.LinesChanged());
    // An accepted one is written as the plain number.
    editor->setText(QStringLiteral("007"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(fg.isEditing());
    EXPECT_EQ(fg.textMatrix(1, t.col(Qty)), QStringLiteral("7"));
    EXPECT_TRUE(w.LinesChanged());
    EXPECT_EQ(s.answerer.asked.size(), 1u);
}

TEST_P(SalesLinesGrid, AfterAnEditTheLineIsRewritten)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    const QColor grey = modGraphics::ToQColor(modGraphics::SystemColour(17));
    const QColor normal = modGraphics::ToQColor(modGraphics::SystemColour(8));
    const struct {
        const char* key;
        const char* typed;
        const char* written;
        bool greyLine;
    } cases[] = {
        {"Ordered_Qty", "", "0", true}, // a cleared quantity: 0 and a grey line
        {"Ordered_Qty", "3", "3", false},
        {"Ordered_Qty", "00", "0", true},
        {"Ordered_Qty", "007", "7", false},
        {"Discount", "", "0", false},
        {"Discount", "12.50", "12.5", false},
        {"Unit_Price_Net", "", "", false}, // an empty price stays empty
        {"Comments", "by Friday", "by Friday", false},
    };
    for (const auto& c : cases) {
        w.setLinesChanged(false);
        const int col = t.col(QString::fromLatin1(c.key));
        fg.setTextMatrix(2, col, QString::fromLatin1(c.typed));
        w.fgProductsOrdered_AfterEdit(2, col);
        EXPECT_TRUE(w.LinesChanged()) << c.key;
        EXPECT_EQ(fg.textMatrix(2, col), QString::fromLatin1(c.written)) << c.key << " " << c.typed;
        for (const char* k : {"Product_Name", "Ordered_Qty", "Comments"})
            EXPECT_EQ(fore(fg, 2, t.col(QString::fromLatin1(k))), c.greyLine ? grey : normal) << c.key << " " << c.typed;
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesLinesGrid, KeysAndFocusLeadBackToTheSearch)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    // Tab on the comment: back to the quantity (and on to the search box).
    fg.select(2, t.col(Comments));
    int key = Qt::Key_Tab;
    w.fgProductsOrdered_KeyDown(key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(fg.colKey(fg.col()), Qty);
    // Tab on the quantity: on to the freight.
    key = Qt::Key_Tab;
    w.fgProductsOrdered_KeyDown(key, 0);
    EXPECT_EQ(key, 0);
    // Other keys and columns: the grid's own handling.
    fg.setCol(t.col(Disc));
    key = Qt::Key_Tab;
    w.fgProductsOrdered_KeyDown(key, 0);
    EXPECT_EQ(key, int(Qt::Key_Tab));
    // Tab in the comment's editor marks the way back to the search box.
    key = Qt::Key_Tab;
    w.fgProductsOrdered_KeyDownEdit(2, t.col(Comments), key, 0);
    EXPECT_TRUE(w.OrderLines().returnToSearch());
    w.fgProductsOrdered_GotFocus();
    EXPECT_FALSE(w.OrderLines().returnToSearch());
    // Leaving the grid: the current column becomes the quantity.
    fg.setCol(t.col(Comments));
    w.fgProductsOrdered_LostFocus();
    EXPECT_EQ(fg.colKey(fg.col()), Qty);
    // After an edit the search flag is cleared.
    w.OrderLines().setAddedFromSearch(true);
    w.fgProductsOrdered_AfterEdit(2, t.col(Qty));
    EXPECT_FALSE(w.OrderLines().addedFromSearch());
}

TEST_P(SalesLinesGrid, AReadOnlyWindowShowsTheCommentColumnOnlyWithComments)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    ThreeLines t(w);
    FlexGrid& fg = t.fg;
    SalesOrderTestAccess(w).setEditMode(1);
    w.ResizeProductsOrdered(false);
    EXPECT_TRUE(fg.colHidden(t.col(Comments)));
    fg.setTextMatrix(2, t.col(Comments), QString(200, u'c'));
    w.ResizeProductsOrdered(true);
    EXPECT_FALSE(fg.colHidden(t.col(Comments)));
    EXPECT_LE(fg.colWidth(t.col(Comments)), 180); // 2,700 twips
    EXPECT_TRUE(fg.wordWrapCells());
    // An editable window always shows it.
    SalesOrderTestAccess(w).setEditMode(0);
    w.ResizeProductsOrdered(false);
    EXPECT_FALSE(fg.colHidden(t.col(Comments)));
    const FlexGrid& avail = *w.fgProductsAvail;
    EXPECT_GE(fg.colWidth(t.col(Price)), avail.colWidth(avail.colIndex(QStringLiteral("Sales_Price"))));
    EXPECT_GE(fg.colWidth(t.col(QStringLiteral("Line_Value_Net"))), fg.colWidth(t.col(Price)));
}

} // namespace
