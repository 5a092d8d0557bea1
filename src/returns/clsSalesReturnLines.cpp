// The lines of a return and their totals.

#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <algorithm>
#include <cmath>

using namespace returnsform;

namespace {

// The position in this list is the column's index when setUp creates the grid; everywhere else
// columns are found by key. The key constants used in this unit must therefore match an entry
// here, and a new column needs both an entry and a higher Columns.
const char* const LineKeys[clsSalesReturnLines::Columns] = {
    "PRODUCT_CODE", "PRODUCT_NAME", "COMMENTS", "QUANTITY", "UNIT_PRICE_GROSS", "UNIT_PRICE", "LINE_VALUE",
    "UNIT_WEIGHT", "LINE_WEIGHT", "VAT_CODE", "VAT_RATE", "VAT_AMOUNT", "DISCOUNT", "RETURN_REASON_ID",
    "WAREHOUSE_ID", "ORDER_ID", "ORDER_NUMBER", "ORDER_SUB_ID", "INVOICE_NUMBER", "INVOICE_DATE", "INVOICE_QTY",
    "Available_Qty", "Returned_Qty", "Prices_Inc_VAT", "Is_Service", "Email"};

QString lgs(const char* key, const char* english)
{
    return GetLanguageString(QString::fromLatin1(key), QString::fromLatin1(english));
}

// A money cell's amount, or Null when blank.
QVariant orNull(const QString& text) { return modDatabase::BlankToNullCurrency(text); }

Money amount(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// Money counts in units of 1/Scale, so dividing the raw count gives the amount. Long double keeps
// the later divisions precise enough for round2.
long double decimal(Money m) { return static_cast<long double>(m.raw()) / Money::Scale; }

// Builds the id and display name pairs of a cell list in the recordset's current sort order and
// filter. It moves the recordset to its end, and a lookup that was not loaded gives an empty list.
// Ids are trimmed so that they compare equal to the ids held as cell text.
FlexGrid::CodeNames codeNames(const ado::RecordsetPtr& rs, const QString& id, const QString& name)
{
    FlexGrid::CodeNames pairs;
    if (!rs)
        return pairs;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        pairs.emplace_back(text(rs->Fields(id).Value()).trimmed(), translated(text(rs->Fields(name).Value())));
    return pairs;
}

} // namespace

clsSalesReturnLines::clsSalesReturnLines() = default;

// Defined here and not in the header, where clsCalcVAT is only declared: the unique_ptr needs the
// complete type to delete it.
clsSalesReturnLines::~clsSalesReturnLines() = default;

// --- the grid ----------------------------------------------------------------------------------

bool clsSalesReturnLines::hasColumns() const { return m_grid->cols() == Columns; }

// setUp adds this row last, and every loop over the lines stops before it. New lines must be
// inserted above it, or the blank row would count as a line and the last line would be left out of
// the totals.
int clsSalesReturnLines::blankRow() const { return m_grid->rows() - 1; }

QString clsSalesReturnLines::text(int Row, const QString& Key) const
{
    return m_grid->textMatrix(Row, m_grid->colIndex(Key));
}

void clsSalesReturnLines::setText(int Row, const QString& Key, const QString& Text)
{
    m_grid->setTextMatrix(Row, m_grid->colIndex(Key), Text);
}

// Needs the grid from setGrid and should follow loadLookups, because the reason and warehouse
// lists are copied into the columns here, once. A second call returns at once, so lookups loaded
// later do not reach the cells through this method.
void clsSalesReturnLines::setUp()
{
    FlexGrid& fg = *m_grid;
    if (hasColumns())
        return;
    fg.setRedraw(false);
    fg.setFixedCols(0);
    fg.setFixedRows(1);
    fg.setRows(1);
    fg.setCols(Columns);
    for (int c = 0; c < Columns; ++c)
        fg.setColKey(c, QString::fromLatin1(LineKeys[c]));
    // The captions below are joined in the same order as these twelve keys; a change to one list
    // needs the same change in the other.
    modFlexGridUtil::SetFGColumns(fg, QStringLiteral("Product_Code;Product_Name;Return_Reason_Id;Warehouse_Id;Order_Id;"
                                                     "Invoice_Number;Quantity;Unit_Price;Discount;Line_Value;Comments;Email"));
    modFlexGridUtil::SetFGColumnCaptions(
        fg, QStringList{lgs("LitProductCodeShort", "Product"), lgs("LitProductName", "Product Name"),
                        lgs("Return0009", "Reason for Return"), lgs("Return0010", "Return to Stock"),
                        lgs("LitOrderNo", "Order No."), lgs("LitInvoice", "Invoice"), lgs("LitQuantity", "Quantity"),
                        lgs("LitPrice", "Price"), lgs("Order0070", "Disc. %"), lgs("Order0017", "Line Value"),
                        lgs("Order0019", "Comment"), lgs("LitEmail", "Email")}
                .join(u';'));
    fg.autoSize(0, fg.cols() - 1);
    fg.setBackColorFrozen(colour(modGraphics::GetColourGreen()));
    fg.setBackColorAlternate(colour(modGraphics::ColourLightYellow()));
    for (const QString& k : {OrderId, InvoiceNumberKey})
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignLeftCenter);
    fg.setColAlignment(fg.colIndex(Qty), FlexGrid::AlignRightCenter);
    for (const QString& k : {Price, Discount, LineValue}) {
        fg.setColAlignment(fg.colIndex(k), FlexGrid::AlignRightCenter);
        fg.setColFormat(fg.colIndex(k), QStringLiteral(",0.00"));
    }
    // The invoice date is kept as a date and shown in the regional short form.
    const clsPublic* pub = GetSharedPublic();
    fg.setColFormat(fg.colIndex(InvoiceDate), pub ? pub->GetShortDateFormat() : QStringLiteral("dd/mm/yy"));
    fg.setColCodeNames(fg.colIndex(Reason), codeNames(m_reasons, QStringLiteral("Return_Reason_Id"), QStringLiteral("Return_Reason")));
    fg.setColCodeNames(fg.colIndex(Warehouse),
                       codeNames(m_warehouses, QStringLiteral("Warehouse_Id"), QStringLiteral("Warehouse_Name")));
    fg.setColWidth(fg.colIndex(OrderId), px(1200));

    // The blank last row: the rest of the grid's height, in the empty area's colour.
    fg.addItem(QString());
    // At this point the grid holds just the header and the blank row, so the loop adds up the
    // header height alone. With a grid height of 400, a header of 20 and an edge of 2 the blank
    // row gets 400 - 40 - 4 = 356 pixels. In a very low grid the header height is the minimum.
    const int blank = blankRow();
    int top = 0;
    for (int r = 0; r < blank; ++r)
        top += fg.rowHeight(r);
    const int edge = Twips::toPixelsY(modAppPublic::GetEdgeHeight());
    fg.setRowHeight(blank, std::max(fg.rowHeight(0), fg.height() - 2 * top - 2 * edge));
    const QColor empty = fg.backColorBkg();
    fg.setCellBorder(blank, 0, blank, fg.cols() - 1, empty, 1, 1, 1, 1);
    fg.selectionModel()->clearCurrentIndex();
    fg.setCell(FlexGrid::CellBackColor, blank, 0, blank, fg.cols() - 1, QVariant::fromValue(empty));
    fg.setRedraw(true);
}

bool clsSalesReturnLines::isCellEditable(int Row, int Col) const
{
    const FlexGrid& fg = *m_grid;
    if (Row < 1)
        return true;
    // The blank row and hidden columns refuse editing whatever their key is, which also keeps
    // nearestEditableColumn from landing on a column the user cannot see.
    if (Row >= blankRow() || Col < 0 || Col >= fg.cols() || fg.colHidden(Col))
        return false;
    const QString& key = fg.colKey(Col);
    if (key == Qty || key == Comments || key == Reason || key == OrderId || key == InvoiceNumberKey)
        return true;
    // Goods go back to a warehouse, services do not. The test is for the exact text "0", so a line
    // whose service flag is still blank has its warehouse locked as well.
    if (key == Warehouse)
        return text(Row, Service) == QLatin1String("0");
    return false;
}

int clsSalesReturnLines::nearestEditableColumn(int Row, int Col) const
{
    // The left side is searched completely before the right, so a distant column on the left wins
    // over a direct neighbour on the right.
    for (int c = Col - 1; c >= 0; --c)
        if (isCellEditable(Row, c))
            return c;
    for (int c = Col + 1; c < m_grid->cols(); ++c)
        if (isCellEditable(Row, c))
            return c;
    return -1;
}

void clsSalesReturnLines::paintLineText(int Row)
{
    FlexGrid& fg = *m_grid;
    // Compares text, not amounts: a blank quantity or "0.00" keeps the normal colour.
    const bool zero = text(Row, Qty) == QLatin1String("0");
    fg.setCell(FlexGrid::CellForeColor, Row, 0, Row, fg.cols() - 1,
               QVariant::fromValue(colour(modGraphics::SystemColour(zero ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT))));
}

void clsSalesReturnLines::tintLine(int Row, bool On)
{
    FlexGrid& fg = *m_grid;
    if (Row < 1 || Row >= blankRow())
        return;
    // An invalid QColor stands for no tint. The whole row is painted first and the current cell
    // reset after it; the other way round the row's colour would cover the current cell again.
    fg.setCell(FlexGrid::CellBackColor, Row, 0, Row, fg.cols() - 1, QVariant::fromValue(On ? tint() : QColor()));
    if (On && fg.col() >= 0)
        fg.setCell(FlexGrid::CellBackColor, Row, fg.col(), Row, fg.col(), QVariant::fromValue(QColor()));
}

int clsSalesReturnLines::findLine(const QString& ProductCode) const
{
    const int codeCol = m_grid->colIndex(Code);
    // Starts below the header and stops before the blank row. A product may stand on several
    // lines, of which the topmost is returned.
    for (int r = 1; r < blankRow(); ++r)
        if (m_grid->textMatrix(r, codeCol) == ProductCode)
            return r;
    return -1;
}

// --- reasons and warehouses ----------------------------------------------------------------------

void clsSalesReturnLines::loadLookups(bool AllWarehouses)
{
    // Sorting by id here fixes the order in which codeNames later offers the entries. Only the
    // warehouses are narrowed by status; reasons are offered in full.
    m_reasons = modGetRS::GetRS(QStringLiteral("Return_Reasons"));
    m_reasons->setSort(QStringLiteral("Return_Reason_Id"));
    m_warehouses = modGetRS::GetRS(QStringLiteral("Warehouses"));
    m_warehouses->setSort(QStringLiteral("Warehouse_Id"));
    if (!AllWarehouses)
        m_warehouses->setFilter(QStringLiteral("Status = 1"));
}

// --- the invoice line of a line --------------------------------------------------------------------

void clsSalesReturnLines::fillFromInvoiceLine(int Row, ado::Recordset& InvoiceLine, const QString& OrderFormatted)
{
    // Reads from the row the recordset stands on and does not move it, so the caller has to
    // position it first. The free function text is written with its namespace below because the
    // member of the same name would hide it.
    const auto field = [&](const char* name) { return InvoiceLine.Fields(QString::fromLatin1(name)).Value(); };
    setText(Row, OrderId, OrderFormatted);
    setText(Row, OrderNumberKey, returnsform::text(field("Order_Number")).trimmed());
    setText(Row, OrderSubIdKey, returnsform::text(field("Order_Sub_Id")));
    setText(Row, InvoiceNumberKey, returnsform::text(field("Invoice_Number")).trimmed());
    const QVariant date = field("Invoice_Date");
    // Stored as ISO text, such as 2024-03-05, so the cell's value does not depend on regional
    // settings; the column format from setUp takes care of the display.
    setText(Row, InvoiceDate, modDatabase::IsNull(date) ? QString() : date.toDateTime().date().toString(Qt::ISODate));
    setText(Row, InvoiceQty, QString::number(modDatabase::NullToLong(field("Quantity"))));
    // The gross price is copied as text, so a missing one stays blank and lineValue then works
    // from the net price. The net price, unit weight and VAT rate are turned into amounts instead,
    // so a missing one becomes zero and the line is still valued.
    setText(Row, PriceGross, returnsform::text(field("Unit_Price_Gross")));
    setText(Row, Price, modDatabase::NullToCurrency(field("Unit_Price")).toPlainString());
    setText(Row, UnitWeight, modDatabase::NullToCurrency(field("Unit_Weight")).toPlainString());
    setText(Row, VatCode, returnsform::text(field("VAT_Code")).trimmed());
    setText(Row, VatRate, modDatabase::NullToCurrency(field("VAT_Rate")).toPlainString());
    setText(Row, Discount, returnsform::text(field("Discount")));
    setText(Row, Email, returnsform::text(field("Email")));
    // Kept once for the whole return, not per line: the line filled last decides the currency and
    // the invoice type.
    m_currency = returnsform::text(field("Currency")).trimmed();
    m_invoiceType = modDatabase::NullToLong(field("Invoice_Type"));
}

// --- totals ----------------------------------------------------------------------------------------

// The value is formed as the text "000000000.00" of it would round: halves
// away from zero. The quotients in long double carry artefacts of a few
// units in the 18th digit (2.675 may come out as 2.67499999...): a margin
// of 1e-9 of a cent keeps such a half a half.
Money clsSalesReturnLines::round2(long double Value)
{
    // The sign is taken off first, so that floor rounds halves away from zero on both sides. 2.675
    // gives 267.5 cents, plus a half 268, hence 2.68; -2.675 gives -2.68.
    const long double cents = std::fabs(Value) * 100.0L;
    const long double whole = std::floor(cents + 0.5L + 1e-9L);
    // Turns whole cents into Money's raw units, which relies on Scale being a multiple of 100.
    const int64_t raw = static_cast<int64_t>(whole) * (Money::Scale / 100);
    return Money::fromRaw(Value < 0 ? -raw : raw);
}

Money clsSalesReturnLines::lineValue(Money Quantity, Money Price, Money Discount, const QVariant& Rate, Money Gross)
{
    // The discount is a percentage, so 10 leaves a share of 0.9. Two pieces at 12.00 gross with 20
    // % VAT give 24 / 1.2 * 0.9 = 18.00, the same as two at 10.00 net. Rounding comes last, since
    // rounding the net unit price first could shift the line by cents. A zero rate still takes the
    // gross route, only a missing rate or a gross price of zero or less does not.
    const long double share = (100.0L - decimal(Discount)) / 100.0L;
    if (!Rate.isNull() && Gross > Money()) {
        const long double rate = decimal(amount(Rate));
        return round2(decimal(Quantity * Gross) / ((100.0L + rate) / 100.0L) * share);
    }
    return round2(decimal(Quantity * Price) * share);
}

clsSalesReturnLines::Totals clsSalesReturnLines::calculate()
{
    FlexGrid& fg = *m_grid;
    clsCalcVAT& calc = vat();
    // The calculator collects amounts over the whole loop, so it has to be emptied first, or the
    // lines of the previous run would count twice.
    calc.Clear();
    const int qtyCol = fg.colIndex(Qty), discCol = fg.colIndex(Discount), priceCol = fg.colIndex(Price),
              rateCol = fg.colIndex(VatRate), grossCol = fg.colIndex(PriceGross), valueCol = fg.colIndex(LineValue),
              vatCol = fg.colIndex(VatAmount), unitWeightCol = fg.colIndex(UnitWeight),
              weightCol = fg.colIndex(LineWeight);
    Totals t;
    for (int r = 1; r < blankRow(); ++r) {
        const Money q = modDatabase::BlankToCurrency(fg.textMatrix(r, qtyCol));
        const Money d = modDatabase::BlankToCurrency(fg.textMatrix(r, discCol));
        const QVariant p = orNull(fg.textMatrix(r, priceCol));
        // A line without a price is not the same as one priced at zero: its value and VAT are
        // blanked and it sets neither of the price flags, but its weight still counts below.
        if (p.isNull()) {
            fg.setTextMatrix(r, valueCol, QString());
            fg.setTextMatrix(r, vatCol, QString());
        } else {
            const QVariant rate = orNull(fg.textMatrix(r, rateCol));
            const Money g = amount(orNull(fg.textMatrix(r, grossCol)));
            const bool inclusive = !rate.isNull() && g > Money();
            const Money value = lineValue(q, amount(p), d, rate, g);
            fg.setTextMatrix(r, valueCol, value.toPlainString());
            t.value += value;
            // Without a rate the line adds to the value but not to the VAT, and it leaves both
            // flags alone, so it has no say in vatIncluded.
            if (rate.isNull()) {
                fg.setTextMatrix(r, vatCol, QString());
            } else {
                const float r32 = float(amount(rate).toDouble());
                calc.setRate(r32);
                calc.setNet(value);
                Money lineVAT;
                if (inclusive) {
                    // Only inclusive lines hand their VAT back to the calculator. Adding up those
                    // amounts is meaningful only when no rated line is priced net; the two flags
                    // record this for totalVAT.
                    lineVAT = calc.IncVAT(q, g, d, QVariant::fromValue(value));
                    calc.setVAT(lineVAT);
                    t.grossLines = true;
                } else {
                    lineVAT = calc.LineVAT(value, r32);
                    t.netLines = true;
                }
                fg.setTextMatrix(r, vatCol, lineVAT.toPlainString());
            }
        }
        const QVariant w = orNull(fg.textMatrix(r, unitWeightCol));
        if (!w.isNull()) {
            // Quantity times unit weight: 3 pieces of 1.5 give 4.5. A line without a unit weight
            // adds nothing to the total.
            const Money lw = q * amount(w);
            fg.setTextMatrix(r, weightCol, lw.toPlainString());
            t.weight += lw;
        }
    }
    return t;
}

Money clsSalesReturnLines::totalVAT(Money Freight, const Totals& Lines)
{
    // Works on what calculate left in the calculator, so Lines must come from the latest run;
    // after a changed cell, calculate has to run again first.
    return vat().TotalVAT(Freight, Lines.vatIncluded(), true);
}

// --- VAT calculator and the lines recordset --------------------------------------------------------

clsCalcVAT& clsSalesReturnLines::vat()
{
    // Created on first use, and again if the pointer was emptied through vatHolder. A reference
    // obtained earlier is no longer valid after that.
    if (!m_vat)
        m_vat = std::make_unique<clsCalcVAT>();
    return *m_vat;
}

void clsSalesReturnLines::refreshVAT(const QString& Company, const QString& ReturnNumber)
{
    vat().RefreshData(clsCalcVAT::VATReturn, ado::adLockBatchOptimistic, Company, QString(), 0, ReturnNumber);
}

void clsSalesReturnLines::openEmptyRecords()
{
    auto rs = std::make_shared<ado::Recordset>();
    // The condition is never true, so the recordset has every column of the table but no row.
    // Batch locking lets new lines gather in it until they are written together.
    const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema() + QStringLiteral(".Return_Lines Where 1=2");
    modTrace::Trace(sql);
    rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    // Stored only after the opening, so a failure that throws leaves the former recordset in
    // place.
    m_records = rs;
}
