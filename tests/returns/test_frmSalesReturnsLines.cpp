// The return-lines grid of the returns window: its columns and blank last
// row, the reason and warehouse names, which cells may be edited and where
// the cursor goes instead, the quantity editor, choosing a line's invoice
// line, and the line values, VAT rows and totals.

#include "ReturnsFixture.h"

#include "SalesLines.h"

#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/Twips.h"
#include "core/modDatabase.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "returns/clsSalesReturnLines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <map>

namespace {

using namespace returnstest;

// The fixture holds no state of its own. Its parameter is the backend, which a test hands to the
// SalesSession it builds before the window. Session first, window second: locals die in reverse
// order, so the window goes while its session still stands.
class SalesReturnsLines : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesReturnsLines);

// Looks the column up by key at the call, so the tests don't depend on column positions. The keys
// are passed as "Unit_Price" while colKey() reads back "UNIT_PRICE", so the tests rely on colIndex
// ignoring case.
int col(frmSalesReturns& w, const char* key) { return w.fgProductsReturned->colIndex(QString::fromLatin1(key)); }

// A return on its products step with the deliveries the tests choose from:
// staples on two invoices, a fountain pen on one, a service on one.
struct TwoInvoices {
    // Deliveries are written before productsStep() opens the step, since the products to return
    // come from them. The session must be fresh and the window not yet past its first step. The
    // struct only borrows the window's grid, so it must not outlive the window.
    explicit TwoInvoices(SalesSession& s, frmSalesReturns& w) : fg(*w.fgProductsReturned)
    {
        clearHistory(s);
        // This is the only invoice with the pen and the service, so those two lines take their
        // invoice line as soon as they are added. The staples come again on the next invoice and
        // stay undecided.
        addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"),
                        .lines = {{"DSK-STAPLES", "4", "2.5"}, {"PEN-FOUNT", "1", "30"}, {"SRV-PRINT", "1", "50"}}});
        // After the code the values are quantity, net price, gross price, VAT rate, discount and
        // weight: 6 at 2.40 with no gross price, 7 % VAT, 5 % off, 0.5 each. The e-mail differs
        // from the other delivery's, so a test can tell which one filled a line.
        addDelivery(s, {.order = QStringLiteral("26000102"), .invoice = QStringLiteral("000502"),
                        .email = QStringLiteral("zweite@stadtwerke.example"),
                        .lines = {{"DSK-STAPLES", "6", "2.4", nullptr, "7", "5", "0.5"}}});
        productsStep(w, Stadtwerke);
        // A new line goes in at the top, so the order here is the reverse of the rows: staples end
        // in row 1, the pen in row 2, the service in row 3. The tests below name rows by these
        // numbers.
        for (const char* code : {"SRV-PRINT", "PEN-FOUNT", "DSK-STAPLES"})
            addProduct(w, QString::fromLatin1(code));
    }
    FlexGrid& fg;
};

// Checks the layout by position on purpose, unlike the other tests, because the order of the first
// twelve columns is what the user sees. The later blocks need the three lines from TwoInvoices,
// which make row 4 the blank one.
TEST_P(SalesReturnsLines, GridHasItsKeyedColumnsTheNamesOfCodesAndABlankLastRow)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    TwoInvoices t(s, w);
    FlexGrid& fg = t.fg;
    ASSERT_EQ(fg.cols(), 26);
    const QStringList shown{QStringLiteral("PRODUCT_CODE"), QStringLiteral("PRODUCT_NAME"), QStringLiteral("RETURN_REASON_ID"),
                            QStringLiteral("WAREHOUSE_ID"), QStringLiteral("ORDER_ID"), QStringLiteral("INVOICE_NUMBER"),
                            QStringLiteral("QUANTITY"), QStringLiteral("UNIT_PRICE"), QStringLiteral("DISCOUNT"),
                            QStringLiteral("LINE_VALUE"), QStringLiteral("COMMENTS"), QStringLiteral("Email")};
    const QStringList captions{QStringLiteral("Product"),  QStringLiteral("Product Name"), QStringLiteral("Reason for Return"),
                               QStringLiteral("Return to Stock"), QStringLiteral("Order No."), QStringLiteral("Invoice"),
                               QStringLiteral("Quantity"), QStringLiteral("Price"),        QStringLiteral("Disc. %"),
                               QStringLiteral("Line Value"), QStringLiteral("Comment"),    QStringLiteral("Email")};
    // The twelve visible columns come first, without gaps; the remaining fourteen, 12 to 25, are
    // working values and must stay hidden. A new visible column changes both loops, both lists and
    // the count of 26.
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(fg.colKey(c), shown[c]);
        EXPECT_EQ(fg.textMatrix(0, c), captions[c]);
        EXPECT_FALSE(fg.colHidden(c));
    }
    for (int c = 12; c < 26; ++c)
        EXPECT_TRUE(fg.colHidden(c)) << fg.colKey(c).toStdString();
    for (const char* k : {"Unit_Price", "Discount", "Line_Value"})
        EXPECT_EQ(fg.colFormat(col(w, k)), QStringLiteral(",0.00")) << k;
    // The width is given in twips and compared after the same conversion, so the check holds at
    // any screen resolution. At 96 dpi, 1200 twips are 80 pixels.
    EXPECT_EQ(fg.colWidth(col(w, "Order_Id")), Twips::toPixelsX(1200));
    // Three lines, the latest first, over the blank last row in the empty area's colour.
    EXPECT_EQ(w.BlankRow(), 4);
    EXPECT_EQ(cell(w, 1, "Product_Code"), QStringLiteral("DSK-STAPLES"));
    EXPECT_EQ(cell(w, 3, "Product_Code"), QStringLiteral("SRV-PRINT"));
    EXPECT_EQ(fg.cell(FlexGrid::CellBackColor, 4, 0).value<QColor>(), fg.backColorBkg());
    // Reasons and warehouses: the cell holds the id and shows the name; closed warehouses are not offered.
    fg.setTextMatrix(1, col(w, "Return_Reason_Id"), QStringLiteral("2"));
    // Ids are written and names read: textMatrix keeps the stored value, textDisplay gives what is
    // painted. Code that saves the line must therefore read textMatrix.
    fg.setTextMatrix(1, col(w, "Warehouse_Id"), QStringLiteral("1"));
    EXPECT_EQ(fg.textDisplay(1, col(w, "Return_Reason_Id")), QStringLiteral("Faulty"));
    EXPECT_EQ(fg.textDisplay(1, col(w, "Warehouse_Id")), QStringLiteral("Hamburg Central Warehouse"));
    // Warehouse 3 is missing from the names on offer, so its cell falls back to showing the bare
    // id. An old line with such a warehouse still keeps its value.
    fg.setTextMatrix(1, col(w, "Warehouse_Id"), QStringLiteral("3"));
    EXPECT_EQ(fg.textDisplay(1, col(w, "Warehouse_Id")), QStringLiteral("3"));
}

// Tests the rule twice: first by asking IsLineCellEditable for a goods line, a service line and
// the blank row, then by selecting cells and looking where the cursor ends up.
TEST_P(SalesReturnsLines, OnlyTheLinesChoicesAreEditableAndTheCursorGoesToTheNearest)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    TwoInvoices t(s, w);
    FlexGrid& fg = t.fg;
    // Row numbers as TwoInvoices lays them out: row 3 is SRV-PRINT, row 1 the staples. The two
    // differ in one column only, the warehouse, which a service can't be returned to.
    const int service = 3, goods = 1;
    const struct {
        const char* key;
        bool goodsEditable, serviceEditable;
    } cases[] = {
        {"Product_Code", false, false}, {"Product_Name", false, false}, {"Return_Reason_Id", true, true},
        {"Warehouse_Id", true, false},  {"Order_Id", true, true},       {"Invoice_Number", true, true},
        {"Quantity", true, true},       {"Unit_Price", false, false},   {"Discount", false, false},
        {"Line_Value", false, false},   {"Comments", true, true},       {"Email", false, false},
        {"VAT_Rate", false, false}, // hidden
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w.IsLineCellEditable(goods, col(w, c.key)), c.goodsEditable) << c.key;
        EXPECT_EQ(w.IsLineCellEditable(service, col(w, c.key)), c.serviceEditable) << c.key;
        EXPECT_FALSE(w.IsLineCellEditable(w.BlankRow(), col(w, c.key))) << c.key;
    }
    // The header row answers true even for the price, which is read-only in the lines. Callers
    // that mean a line must check the row themselves.
    EXPECT_TRUE(w.IsLineCellEditable(0, col(w, "Unit_Price")));

    // Price: the quantity to its left; product: nothing left, the reason to its right.
    const struct {
        int row;
        const char* clicked;
        const char* current;
    } moves[] = {{goods, "Unit_Price", "QUANTITY"},
                 {goods, "Product_Code", "RETURN_REASON_ID"},
                 {service, "Warehouse_Id", "RETURN_REASON_ID"},
                 {goods, "Email", "COMMENTS"}};
    // Each move starts from row 2, which none of the cases targets, so a select() that did nothing
    // would fail on the row. The search goes left first: Unit_Price in column 7 lands on Quantity
    // in 6, and Email in 11 on Comments in 10. Only with nothing editable on the left does it go
    // right.
    for (const auto& m : moves) {
        fg.select(2, col(w, "Comments"));
        fg.select(m.row, col(w, m.clicked));
        EXPECT_EQ(fg.row(), m.row) << m.clicked;
        EXPECT_EQ(fg.colKey(fg.col()), QString::fromLatin1(m.current)) << m.clicked;
    }
    // The blank last row is never entered.
    fg.select(w.BlankRow(), col(w, "Quantity"));
    // The last move ended in the goods row, so staying there shows that the selection of the blank
    // row was turned down.
    EXPECT_EQ(fg.row(), goods);
    // The current row is tinted, its current cell is not; the row left is not.
    fg.select(2, col(w, "Quantity"));
    // The current cell is left out of the tint, so the tint is read from another column of the
    // same row. The goods row was current just before and must have lost its tint by now.
    EXPECT_EQ(fg.cell(FlexGrid::CellBackColor, 2, col(w, "Comments")).value<QColor>(), salestest::tint());
    EXPECT_NE(fg.cell(FlexGrid::CellBackColor, 2, col(w, "Quantity")).value<QColor>(), salestest::tint());
    EXPECT_NE(fg.cell(FlexGrid::CellBackColor, goods, col(w, "Comments")).value<QColor>(), salestest::tint());
}

// Follows one editor through its three guards: the filter on each key, the check of the whole text
// on Return, and what is stored afterwards. Row 2 is the pen at 30.00 with quantity 1, which gives
// the line values in the table.
TEST_P(SalesReturnsLines, QuantityEditorTakesSevenDigitsAndZeroGreysTheLine)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    TwoInvoices t(s, w);
    FlexGrid& fg = t.fg;
    w.show();
    const QColor grey = modGraphics::ToQColor(modGraphics::SystemColour(17));
    const QColor normal = modGraphics::ToQColor(modGraphics::SystemColour(8));
    // Uses EXPECT because ASSERT returns without a value and so can't stand in a lambda that
    // returns the editor. Callers have to check for null before they use the pointer.
    auto edit = [&](int row) {
        fg.select(row, col(w, "Quantity"));
        fg.editCell();
        auto* editor = cellEditor<QLineEdit>(fg);
        EXPECT_NE(editor, nullptr);
        return editor;
    };
    QLineEdit* editor = edit(2);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(fg.editMaxLength(), 7);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("1"));
    EXPECT_TRUE(editor->alignment() & Qt::AlignRight);
    // Keys: digits only, an eighth refused.
    editor->clear();
    // The minus, the point and the x are dropped one by one, which leaves 1, 5, 2, 3, 4, 5, 6 as
    // the seven digits; the 7 and the 8 then find the field full.
    QTest::keyClicks(editor, QStringLiteral("-1.5x2345678"));
    EXPECT_EQ(editor->text(), QStringLiteral("1523456"));
    // Pasted text with a letter is refused and the editor stays open.
    editor->setText(QStringLiteral("4a"));
    // setText() doesn't pass through the key filter, so the letter gets as far as Return. There
    // the whole text is checked, the message is shown and the cell keeps its old value 1.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(salestest::prompts(s), QStringList{QStringLiteral("Quantity is invalid.")});
    // The mask keeps the icon part of the style, so the check doesn't depend on the buttons.
    EXPECT_EQ(s.answerer.asked[0].style & 0x70, int(MessageRoutine::Exclamation));
    EXPECT_TRUE(fg.isEditing());
    EXPECT_EQ(cell(w, 2, "Quantity"), QStringLiteral("1"));

    const struct {
        const char* typed;
        const char* kept;
        bool grey;
        const char* value; // the line value at 30.00
    } cases[] = {{"", "0", true, "0"}, {"00", "00", false, "0"}, {"2", "2", false, "60"}};
    // Empty text is stored as "0" and greys the line. "00" is also worth nothing but is stored as
    // typed and stays in the normal colour, so the number alone doesn't decide the grey. "2" then
    // brings the line to 2 x 30 = 60. The changed flag is cleared each time, so each case has to
    // set it anew.
    for (const auto& c : cases) {
        w.Lines().setChanged(false);
        // In the first round the editor refused with "4a" is still open and is used again; the
        // later rounds open a new one, as Return has closed the last.
        if (!fg.isEditing())
            editor = edit(2);
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(fg.isEditing()) << c.typed;
        EXPECT_EQ(cell(w, 2, "Quantity"), QString::fromLatin1(c.kept));
        EXPECT_EQ(fg.cell(FlexGrid::CellForeColor, 2, col(w, "Product_Code")).value<QColor>(), c.grey ? grey : normal)
            << c.typed;
        EXPECT_EQ(cell(w, 2, "Line_Value"), QString::fromLatin1(c.value)) << c.typed;
        EXPECT_TRUE(w.Lines().changed()) << c.typed;
    }
    // Still the one message from "4a": none of the three accepted texts asked anything.
    EXPECT_EQ(s.answerer.asked.size(), 1u);
    // Other columns take any text and no limit.
    fg.select(2, col(w, "Comments"));
    // The limit belongs to the grid and not to the column, so it has to be reset when another
    // column's editor opens. 0 means no limit.
    fg.editCell();
    EXPECT_EQ(fg.editMaxLength(), 0);
}

// Chooses twice for the same line, first by order and then by invoice. What comes from the invoice
// line must be replaced, while what the user entered, quantity and comment, must survive.
TEST_P(SalesReturnsLines, ChoosingAnInvoiceLineFillsTheLineAndKeepsItsQuantity)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    TwoInvoices t(s, w);
    FlexGrid& fg = t.fg;
    w.show();
    // Staples were delivered twice: no line taken yet.
    EXPECT_TRUE(cell(w, 1, "Order_Id").isEmpty());
    // Set to values other than those of a new line before the choice, since an untouched quantity
    // of 1 wouldn't show whether it was kept or reset.
    fg.setTextMatrix(1, col(w, "Quantity"), QStringLiteral("3"));
    fg.setTextMatrix(1, col(w, "Comments"), QStringLiteral("kept"));
    fg.select(1, col(w, "Order_Id"));
    fg.editCell();
    auto* combo = cellEditor<QComboBox>(fg);
    ASSERT_NE(combo, nullptr);
    // The product's invoice lines, highest order first.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("26-000102-01"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("26-000101-01"));
    // Setting the index from code doesn't send activated(), which Qt keeps for the user's own
    // choice, so the test sends it. The events are then run so that deferred work, such as closing
    // the editor, is done before the checks.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    QApplication::processEvents();
    EXPECT_FALSE(fg.isEditing());
    EXPECT_EQ(cell(w, 1, "Order_Id"), QStringLiteral("26-000102-01"));
    EXPECT_EQ(cell(w, 1, "Order_Number"), QStringLiteral("26000102"));
    EXPECT_EQ(cell(w, 1, "Invoice_Number"), QStringLiteral("000502"));
    // The invoiced 6 goes to a column of its own and doesn't touch the 3 being returned.
    EXPECT_EQ(cell(w, 1, "Invoice_Qty"), QStringLiteral("6"));
    EXPECT_EQ(cell(w, 1, "Unit_Price"), QStringLiteral("2.4"));
    EXPECT_EQ(cell(w, 1, "VAT_Rate"), QStringLiteral("7"));
    // Compared as Money because the text of the discount may carry decimals, depending on how the
    // backend returns it.
    EXPECT_EQ(Money::fromString(cell(w, 1, "Discount")), Money::fromInt(5));
    EXPECT_EQ(cell(w, 1, "Email"), QStringLiteral("zweite@stadtwerke.example"));
    EXPECT_EQ(cell(w, 1, "Quantity"), QStringLiteral("3"));
    EXPECT_EQ(cell(w, 1, "Comments"), QStringLiteral("kept"));
    // 3 x 2.40 less 5 % = 6.84, worked out at once.
    EXPECT_EQ(cell(w, 1, "Line_Value"), QStringLiteral("6.84"));
    // Weight follows the returned quantity, not the invoiced one: 3 x 0.5 = 1.5.
    EXPECT_EQ(cell(w, 1, "Line_Weight"), QStringLiteral("1.5"));
    // The pen and the service were filled from their only invoice line with quantity 1, so they
    // add 30 and 50 to the 6.84: 86.84 in all.
    EXPECT_EQ(Money::fromVariant(w.zqnoTotalValue->Value()), Money::fromString(u"6.84") + Money::fromInt(30 + 50));

    // The invoice cell lists the same lines by invoice; the other line's cell shows its own.
    fg.select(1, col(w, "Invoice_Number"));
    fg.editCell();
    combo = cellEditor<QComboBox>(fg);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("000501"));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    QApplication::processEvents();
    // Choosing by invoice fills the order as well, so the two cells can't point at different
    // deliveries. The price goes from 2.4 back to the first invoice's 2.5.
    EXPECT_EQ(cell(w, 1, "Order_Id"), QStringLiteral("26-000101-01"));
    EXPECT_EQ(cell(w, 1, "Invoice_Number"), QStringLiteral("000501"));
    EXPECT_EQ(cell(w, 1, "Unit_Price"), QStringLiteral("2.5"));
    EXPECT_EQ(cell(w, 2, "Invoice_Number"), QStringLiteral("000501"));
}

// --- totals -------------------------------------------------------------------------------------------

struct LineIn {
    const char* qty;
    const char* price; // empty: no price
    // The gross price for one unit; empty or 0 means the line was invoiced net. With a gross price
    // the value is worked back from it: 2 x 12 = 24, and 24 / 1.2 = 20 net.
    const char* gross;
    const char* rate; // empty: no rate
    const char* discount;
    const char* weight;
};
struct LineOut {
    const char* value;
    // Empty means the cell stays empty, which is not the same as a VAT of 0. The lines of one rate
    // must add up to the rate's VAT: two lines of 0.13 at 20 % make 0.26 x 0.2 = 0.052, so 0.05,
    // and after the first line's 0.03 the second gets 0.02.
    const char* vat;
};
struct TotalsCase {
    const char* name;
    std::vector<LineIn> lines;
    const char* freight;
    bool groupIncVat; // the return's kind of price from its products
    std::vector<LineOut> out;
    const char* total, *net, *vat, *gross, *weight;
    // The rates are whole numbers, which a double holds exactly, so they can serve as keys. The
    // net includes the freight where a rate carries it. No entry is expected for lines without a
    // rate or a price.
    std::map<double, std::pair<const char*, const char*>> rows; // rate: net, VAT
    // The part of the VAT that belongs to the freight, already contained in the rate's row.
    // Freight of 10 beside lines at 5 % and 20 % goes to the 20 %: net 50 + 10 = 60, VAT 12, of
    // which 2 are the freight's.
    const char* freightVat;
};

// Pairs a backend with a case, so the same sums are worked out on each database.
class SalesReturnsTotals : public ::testing::TestWithParam<std::tuple<ldxtest::Backend, TotalsCase>> {};

// Writes the lines straight into the grid and works out the totals once. Cases can so hold
// combinations that the delivery doesn't, such as a missing rate or price.
TEST_P(SalesReturnsTotals, LineValuesVATRowsAndTotals)
{
    const auto& [backend, c] = GetParam();
    SalesSession s(backend);
    clearHistory(s);
    // A delivery, so that the products step can be shown; the lines are the case's.
    addDelivery(s, {.lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    ASSERT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
    FlexGrid& fg = *w.fgProductsReturned;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const LineIn& l = c.lines[i];
        // Inserted at a given row, which pushes the blank last row down and keeps the lines in the
        // case's order. The order matters, as the later line of a rate takes up the rounding.
        fg.addItem(QString(), int(i) + 1);
        const int r = int(i) + 1;
        const auto put = [&](const char* key, const char* v) { fg.setTextMatrix(r, col(w, key), QString::fromLatin1(v)); };
        put("Product_Code", "DSK-STAPLES");
        put("Quantity", l.qty);
        put("Unit_Price", l.price);
        put("Unit_Price_Gross", l.gross);
        put("VAT_Rate", l.rate);
        put("Discount", l.discount);
        put("Unit_Weight", l.weight);
    }
    // The kind of price and the freight are inputs to the totals, so both are set before
    // CalculateTotals().
    w.Lines().setPricesIncVAT(c.groupIncVat);
    w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(c.freight))));
    w.CalculateTotals();
    for (size_t i = 0; i < c.out.size(); ++i) {
        EXPECT_EQ(cell(w, int(i) + 1, "Line_Value"), QString::fromLatin1(c.out[i].value)) << c.name << " line " << i;
        EXPECT_EQ(cell(w, int(i) + 1, "VAT_Amount"), QString::fromLatin1(c.out[i].vat)) << c.name << " line " << i;
    }
    const auto box = [](ZqNumber* n) { return Money::fromVariant(n->Value()); };
    const auto m = [](const char* v) { return Money::fromString(QString::fromLatin1(v)); };
    EXPECT_EQ(box(w.zqnoTotalValue), m(c.total)) << c.name;
    EXPECT_EQ(box(w.zqnoInvoiceNet), m(c.net)) << c.name;
    EXPECT_EQ(box(w.zqnoVAT), m(c.vat)) << c.name;
    EXPECT_EQ(box(w.zqnoInvoiceTotal), m(c.gross)) << c.name;
    EXPECT_EQ(box(w.zqnoTotalWeight), m(c.weight)) << c.name;
    std::map<double, std::pair<Money, Money>> rows;
    // A clone has its own current record, so reading the rows here doesn't move the window's
    // recordset.
    ado::RecordsetPtr vat = w.CalcVAT->Clone();
    for (vat->MoveFirst(); !vat->Eof(); vat->MoveNext())
        rows[vat->Fields(QStringLiteral("VAT_Rate")).Value().toDouble()] = {
            Money::fromVariant(vat->Fields(QStringLiteral("Net_Amount")).Value()),
            Money::fromVariant(vat->Fields(QStringLiteral("VAT_Amount")).Value())};
    std::map<double, std::pair<Money, Money>> expected;
    for (const auto& [rate, nv] : c.rows)
        expected[rate] = {m(nv.first), m(nv.second)};
    // Compares the maps as a whole, so a rate too many fails just like one that is missing.
    EXPECT_EQ(rows, expected) << c.name;
    EXPECT_EQ(w.CalcVAT->FreightAmount(), m(c.freightVat)) << c.name;
}

// Runs each case on each backend. A new case has to give net + VAT = gross, with the freight in
// the net but not in the total of the lines: 150 + 10 = 160, and 160 + 17 = 177.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesReturnsTotals,
    ::testing::Combine(
        ::testing::ValuesIn(ldxtest::backends()),
        ::testing::Values(
            TotalsCase{"NetLineWithDiscount", {{"3", "10", "", "20", "10", ""}}, "0", false, {{"27", "5.4"}},
                       "27", "27", "5.40", "32.40", "0", {{20.0, {"27", "5.40"}}}, "0"},
            TotalsCase{"VATInclusiveLine", {{"2", "10", "12", "20", "0", ""}}, "0", true, {{"20", "4"}},
                       "20", "20", "4", "24", "0", {{20.0, {"20", "4"}}}, "0"},
            TotalsCase{"RoundedPerRate", {{"1", "0.13", "", "20", "0", ""}, {"1", "0.13", "", "20", "0", ""}}, "0", false,
                       {{"0.13", "0.03"}, {"0.13", "0.02"}}, "0.26", "0.26", "0.05", "0.31", "0", {{20.0, {"0.26", "0.05"}}}, "0"},
            TotalsCase{"NoRateNoVAT", {{"2", "5", "", "", "0", ""}}, "0", false, {{"10", ""}}, "10", "10", "0", "10", "0", {}, "0"},
            TotalsCase{"NoPriceStillWeighs", {{"4", "", "", "20", "0", "0.125"}}, "0", false, {{"", ""}}, "0", "0", "0", "0",
                       "0.5", {}, "0"},
            TotalsCase{"FreightTakesTheHighestRate", {{"1", "100", "", "5", "0", ""}, {"1", "50", "", "20", "0", ""}}, "10",
                       false, {{"100", "5"}, {"50", "10"}}, "150", "160", "17", "177", "0",
                       {{5.0, {"100", "5"}}, {20.0, {"60", "12"}}}, "2"},
            TotalsCase{"FreightWithoutRatesCarriesNoVAT", {{"1", "100", "", "", "0", ""}}, "10", false, {{"100", ""}}, "100",
                       "110", "0", "110", "0", {}, "0"},
            TotalsCase{"InclusiveFreight", {{"1", "10", "11.9", "19", "0", ""}}, "10", true, {{"10", "1.9"}}, "10", "20",
                       "3.80", "23.80", "0", {{19.0, {"20", "3.80"}}}, "1.90"},
            // The products' groups say VAT-inclusive, the invoiced lines were net:
            // the rate's VAT is worked out from its net, as the lines' VAT is.
            TotalsCase{"NetLinesOfAnInclusiveGroup", {{"3", "10", "", "20", "10", ""}}, "0", true, {{"27", "5.4"}}, "27",
                       "27", "5.40", "32.40", "0", {{20.0, {"27", "5.40"}}}, "0"})),
    [](const auto& info) {
        // The case's name becomes part of the test's name, so it must be unique and consist of
        // letters, digits and underscores.
        return ldxtest::backendName(std::get<0>(info.param)) + std::string("_") + std::get<1>(info.param).name;
    });

// Calls the static calculation directly, without a session or window. The rounding to cents is the
// last step: 3 x 0.335 is 1.005 first and 1.01 after it, while rounding the price before would
// give 3 x 0.34 = 1.02.
TEST(SalesReturnLineValue, RoundsHalvesAwayFromZeroAfterTheMoneyProduct)
{
    const auto m = [](const char* v) { return Money::fromString(QString::fromLatin1(v)); };
    const struct {
        const char *q, *p, *d, *rate, *g, *value;
    } cases[] = {
        {"3", "10", "10", "20", "0", "27"},     // net
        {"2", "10", "0", "20", "12", "20"},     // inclusive: 24 / 1.2
        {"1", "0.125", "0", "", "0", "0.13"},   // a half cent up
        {"-1", "0.125", "0", "", "0", "-0.13"}, // and away from zero below it
        {"1", "2.675", "0", "", "0", "2.68"},   // 2.675 is not exact in binary
        {"1", "1.005", "0", "", "0", "1.01"},
        {"3", "0.335", "0", "", "0", "1.01"},   // 1.005
        {"1", "10", "0", "19", "11.9", "10"},   // 11.90 / 1.19
        {"1", "10", "0", "19", "0", "10"},      // a rate without a gross price: net
        {"7", "3.33", "12.5", "", "0", "20.40"}, // 23.31 x 0.875 = 20.39625
    };
    for (const auto& c : cases) {
        // An empty rate is passed as a null QVariant, which means no rate and differs from a rate
        // of 0.
        const QVariant rate = *c.rate ? QVariant::fromValue(m(c.rate)) : QVariant();
        EXPECT_EQ(clsSalesReturnLines::lineValue(m(c.q), m(c.p), m(c.d), rate, m(c.g)), m(c.value))
            << c.q << " x " << c.p << " less " << c.d;
    }
}

} // namespace
