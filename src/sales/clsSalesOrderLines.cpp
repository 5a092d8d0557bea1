// The lines of a sales order delivery and their totals.

#include "sales/clsSalesOrderLines.h"
#include "sales/frmSalesOrdersCommon.h"

#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"

using namespace salesform;

namespace {

// A money cell: blank (or unreadable) is 0.
Money cellAmount(const QString& text)
{
    // Bad text raises nothing, so an unreadable quantity gives a line value of 0 and the other
    // lines are still totalled.
    const auto m = Money::tryFromString(text.trimmed());
    return m ? *m : Money();
}

} // namespace

clsSalesOrderLines::clsSalesOrderLines() = default;

// Defined here, where clsCalcVAT is a complete type, because destroying the calculator held in
// m_vat needs its full definition.
clsSalesOrderLines::~clsSalesOrderLines() = default;

// --- the grid ----------------------------------------------------------------------------------

int clsSalesOrderLines::fillerRow() const { return m_grid->rows() - 1; }

// The exact count is the test, so adding or removing a grid column means changing this number too.
bool clsSalesOrderLines::hasColumns() const { return m_grid->cols() == 22; }

QString clsSalesOrderLines::text(int Row, const QString& Key) const
{
    return m_grid->textMatrix(Row, m_grid->colIndex(Key));
}

bool clsSalesOrderLines::isCellEditable(int Row, int Col) const
{
    const FlexGrid& fg = *m_grid;
    // The header row and a missing column answer true, before any column key is looked up; the
    // limits below concern the rows under the header.
    if (Row < 1 || Col < 0)
        return true;
    if (Row >= fillerRow() || Col >= fg.cols() || fg.colHidden(Col))
        return false;
    const QString key = fg.colKey(Col);
    if (key == Qty || key == QLatin1String("Discount") || key == QLatin1String("Comments"))
        return true;
    // The net price is open line by line: the hidden or visible Allow_Order_Price cell of the same
    // row must hold exactly "1".
    if (key == QLatin1String("Unit_Price_Net"))
        return fg.textMatrix(Row, fg.colIndex(QStringLiteral("Allow_Order_Price"))) == QLatin1String("1");
    return false;
}

void clsSalesOrderLines::paintLineText(int Row)
{
    FlexGrid& fg = *m_grid;
    // The cell's text is compared, not its value: "0" greys the line, while "0.00" or a blank
    // keeps the normal colour.
    const bool zero = fg.textMatrix(Row, fg.colIndex(Qty)) == QLatin1String("0");
    fg.setCell(FlexGrid::CellForeColor, Row, 0, Row, fg.cols() - 1,
               QVariant::fromValue(colour(modGraphics::SystemColour(zero ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT))));
}

void clsSalesOrderLines::tintLine(int Row, bool On)
{
    FlexGrid& fg = *m_grid;
    if (Row < 1 || Row >= fillerRow())
        return;
    fg.setCell(FlexGrid::CellBackColor, Row, 0, Row, fg.cols() - 1, QVariant::fromValue(On ? tint() : QColor()));
    // Done after the whole row is painted, so that the grid's current column stands out untinted
    // in the tinted line.
    if (On && fg.col() >= 0)
        fg.setCell(FlexGrid::CellBackColor, Row, fg.col(), Row, fg.col(), QVariant::fromValue(QColor()));
}

// --- totals ----------------------------------------------------------------------------------------

clsSalesOrderLines::Totals clsSalesOrderLines::calculate(const std::function<Money(Money)>& AutoFreight)
{
    FlexGrid& fg = *m_grid;
    clsCalcVAT& calc = vat();
    // The calculator outlives this call and totalVAT() reads it later, so each pass starts it
    // empty and feeds it every priced line again.
    calc.Clear();
    const int valueCol = fg.colIndex(QStringLiteral("Line_Value_Net"));
    const int vatCol = fg.colIndex(QStringLiteral("VAT_Amount"));
    const int weightCol = fg.colIndex(QStringLiteral("Line_Weight"));
    // The columns read, found once for all lines.
    const int qtyCol = fg.colIndex(QStringLiteral("Ordered_Qty")), discCol = fg.colIndex(QStringLiteral("Discount")),
              netCol = fg.colIndex(QStringLiteral("Unit_Price_Net")), rateCol = fg.colIndex(QStringLiteral("VAT_Rate")),
              grossCol = fg.colIndex(QStringLiteral("Unit_Price_Gross")),
              unitWeightCol = fg.colIndex(QStringLiteral("Unit_Weight"));
    const Money hundred = Money::fromInt(100);
    Totals t;
    for (int r = 1; r < fillerRow(); ++r) {
        const Money q = cellAmount(fg.textMatrix(r, qtyCol));
        const Money d = cellAmount(fg.textMatrix(r, discCol));
        const QString net = fg.textMatrix(r, netCol).trimmed();
        // A blank net price leaves the line out of value, VAT, weight and freight. This holds with
        // VAT-inclusive prices too, where the net cell only decides whether the line counts and
        // the gross price gives the value.
        if (net.isEmpty()) {
            fg.setTextMatrix(r, valueCol, QString());
            fg.setTextMatrix(r, vatCol, QString());
            continue;
        }
        const Money rate = cellAmount(fg.textMatrix(r, rateCol));
        const Money gross = cellAmount(fg.textMatrix(r, grossCol));
        // One rounding of the exact value, halves away from zero.
        const Money value = m_pricesIncVAT
                                ? Money::multiplyRound({gross, q, hundred - d, Money::fromInt(Money::Scale)}, 2,
                                                       (rate + hundred).raw())
                                : Money::multiplyRound({q, cellAmount(net), hundred - d}, 2, 100);
        fg.setTextMatrix(r, valueCol, value.toString(2));
        t.lines += value;
        // Rate and net value are set before the VAT is worked out, since they describe the line
        // being handled.
        calc.setRate(float(rate.toDouble()));
        calc.setNet(value);
        Money lineVAT;
        if (m_pricesIncVAT) {
            lineVAT = calc.IncVAT(q, gross, d, QVariant::fromValue(value));
            calc.setVAT(lineVAT);
        } else {
            lineVAT = calc.LineVAT(value, float(rate.toDouble()));
        }
        fg.setTextMatrix(r, vatCol, lineVAT.toString(2));
        const QString unitWeight = fg.textMatrix(r, unitWeightCol).trimmed();
        if (!unitWeight.isEmpty()) {
            const Money lineWeight = q * cellAmount(unitWeight);
            fg.setTextMatrix(r, weightCol, lineWeight.toPlainString());
            t.weight += lineWeight;
            if (AutoFreight) {
                // Called with the running weight, so the last weighed line decides: weights 4 and
                // 6 ask for 4, then 10, and the second answer stays. Without any unit weight
                // freightWorkedOut remains false, which tells "not worked out" from a freight of
                // zero.
                t.freight = AutoFreight(t.weight);
                t.freightWorkedOut = true;
            }
        }
    }
    // A line value never shows cut: its column grows with it.
    modFlexGridUtil::GrowColumnToTexts(fg, valueCol);
    return t;
}

// Relies on the lines that the last calculate() put into the calculator, so call that first.
Money clsSalesOrderLines::totalVAT(Money Freight) { return vat().TotalVAT(Freight, m_pricesIncVAT, true); }

Money clsSalesOrderLines::bandFreight(Money Weight, bool Internal) const
{
    // Finds the first band whose weight is not below Weight, which needs the ascending order set
    // by loadFreightCharges(). With bands 5, 10 and 20, a weight of 7 or 10 takes band 10, and 25
    // is above them all and costs 0. A Null cost is also 0. The search moves the recordset's
    // current row although the method is const.
    if (!m_freightCharges || m_freightCharges->RecordCount() == 0)
        return Money();
    ado::Recordset& bands = *m_freightCharges;
    for (bands.MoveFirst(); !bands.Eof(); bands.MoveNext()) {
        if (Money::fromVariant(bands.Fields(QStringLiteral("Weight")).Value()) < Weight)
            continue;
        const QVariant cost =
            bands.Fields(Internal ? QStringLiteral("Freight_Cost_Internal") : QStringLiteral("Freight_Cost_Export")).Value();
        return cost.isNull() ? Money() : Money::fromVariant(cost);
    }
    return Money();
}

void clsSalesOrderLines::loadFreightCharges()
{
    m_freightCharges = modGetRS::GetRS(QStringLiteral("Freight_Charges"), true);
    // bandFreight() stops at the first band that is heavy enough, so without this sort it could
    // pick too heavy a band.
    m_freightCharges->setSort(QStringLiteral("Weight"));
}

QString clsSalesOrderLines::commonVATCode() const
{
    QString candidate;
    const FlexGrid& fg = *m_grid;
    const int qtyCol = fg.colIndex(Qty), codeCol = fg.colIndex(QStringLiteral("VAT_Code"));
    for (int r = fillerRow() - 1; r >= 1; --r) {
        // Lines with no quantity have no say in the common code.
        if (modDatabase::BlankToCurrency(fg.textMatrix(r, qtyCol)).isZero())
            continue;
        const QString code = fg.textMatrix(r, codeCol);
        if (candidate.isEmpty())
            candidate = code;
        // One differing code settles it: S, S and Z give an empty result, as does an order whose
        // quantities are all zero.
        if (code != candidate)
            return QString();
    }
    return candidate;
}

// --- VAT calculator and the lines recordset --------------------------------------------------------

clsCalcVAT& clsSalesOrderLines::vat()
{
    // Created on first use, then shared by refreshVAT(), calculate() and totalVAT(), which work on
    // the same calculator state.
    if (!m_vat)
        m_vat = std::make_unique<clsCalcVAT>();
    return *m_vat;
}

void clsSalesOrderLines::refreshVAT(const QString& Company, const QString& OrderNumber, int OrderSubId)
{
    // The sub-order number is narrowed to 16 bits here, so it must not exceed 32767.
    vat().RefreshData(clsCalcVAT::VATOrderSub, ado::adLockBatchOptimistic, Company, OrderNumber, int16_t(OrderSubId),
                      QString());
}

void clsSalesOrderLines::openEmptyRecords()
{
    auto rs = std::make_shared<ado::Recordset>();
    // The condition is never true, so the result has the table's columns and no rows. With batch
    // locking, rows added to it stay in memory until a batch update.
    const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema() + QStringLiteral(".Order_Sub_Lines Where 1=2");
    modTrace::Trace(sql);
    rs->Open(sql, modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    // Assigned after the open succeeded, so a failure leaves the previous recordset in place.
    m_records = rs;
}
