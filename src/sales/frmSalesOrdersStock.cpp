// The stock the save of a sales order relies on: the stock ledger of the
// sales issue from the delivery's warehouse, and the check that the
// warehouse can supply every ordered stock product, with the lines marked
// red (short) or orange (within the low-stock margin).

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"

#include <QHash>
#include <QSet>

#include <optional>

using namespace salesform;

namespace {

// Whole units, grouped, negatives in parentheses.
QString units(Money m) { return vbFormat(QVariant::fromValue(m), QStringLiteral("#,##0;(#,##0)")); }

// The low-stock margin: the switch's Info as a whole number (empty is 0);
// none when the switch is off or missing.
std::optional<Money> stockMargin()
{
    QString info;
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info))
        return std::nullopt;
    const QString t = info.trimmed();
    if (t.isEmpty())
        return Money();
    bool ok = false;
    const int margin = t.toInt(&ok);
    if (!ok)
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("frmSalesOrders.CheckStockAvailability"),
                       QStringLiteral("Type mismatch: the Stock Limit Warning '%1' is not a whole number").arg(t));
    return Money::fromInt(margin);
}

} // namespace

bool frmSalesOrders::PrepareStockIssue(const ado::RecordsetPtr& Lines)
{
    trace(QStringLiteral(": SHM"));
    return m_save->prepareStockIssue(int32_t(modDatabase::NullToLong(zqddWarehouse->BoundValue())), Lines);
}

bool frmSalesOrders::CheckStockAvailability(QString& Message)
{
    trace(QStringLiteral(": SS"));
    if (!StockLedger)
        throw LdxError(91, QStringLiteral("frmSalesOrders.CheckStockAvailability"),
                       QStringLiteral("Object variable or With block variable not set"));
    FlexGrid& fg = *fgProductsOrdered;
    const int service = fg.colIndex(QStringLiteral("Is_Service")), code = fg.colIndex(QStringLiteral("Product_Code")),
              name = fg.colIndex(QStringLiteral("Product_Name")), qty = fg.colIndex(QStringLiteral("Ordered_Qty")),
              inStock = fg.colIndex(QStringLiteral("In_Stock"));
    const std::optional<Money> margin = stockMargin();
    const QColor windowText = modGraphics::ToQColor(modGraphics::SystemColour(COLOR_WINDOWTEXT));
    const auto paint = [&fg](int r, const QColor& c) {
        fg.setCell(FlexGrid::CellForeColor, r, 0, r, fg.cols() - 1, QVariant::fromValue(c));
    };
    // Two lines of one product draw on one stock: each line is checked
    // against the product's whole ordered quantity.
    QHash<QString, Money> orderedOf;
    for (int r = fg.fixedRows(); r < fillerRow(); ++r)
        if (fg.textMatrix(r, service) == QLatin1String("0"))
            orderedOf[fg.textMatrix(r, code)] += Money::fromString(fg.textMatrix(r, qty).trimmed());
    QSet<QString> warned;
    bool shortage = false;
    for (int r = fg.fixedRows(); r < fillerRow(); ++r) {
        paint(r, windowText);
        if (fg.textMatrix(r, service) != QLatin1String("0"))
            continue;
        const QString product = fg.textMatrix(r, code);
        const Money ordered = orderedOf.value(product);
        const Money stock = StockLedger->InStock(product);
        fg.setTextMatrix(r, inStock, stock.toPlainString());
        if (stock >= ordered) {
            if (margin && ordered > stock - *margin) {
                paint(r, QColor(230, 128, 0));
                if (warned.contains(product))
                    continue;
                warned.insert(product);
                Message += product + QStringLiteral(" - ") + fg.textMatrix(r, name) + QStringLiteral("  (")
                           + lgs(QStringLiteral("LitStockCurrent"), QStringLiteral("Current Stock"), tsColon)
                           + QStringLiteral(" ") + units(stock) + QStringLiteral(";") + QStringLiteral("   ")
                           + lgs(QStringLiteral("POrder0013"), QStringLiteral("Ordered"), tsColon)
                           + QStringLiteral(" ") + units(ordered) + QStringLiteral(")") + CrLf;
            }
        } else {
            paint(r, QColor(230, 0, 0));
            if (fg.colHidden(inStock))
                fg.setColHidden(inStock, false);
            shortage = true;
        }
    }
    if (shortage) {
        GoToPage(QStringLiteral("OrderWhat"));
        message(lgs(QStringLiteral("Order0034"), QStringLiteral("One or more Products do not have sufficient stock available."))
                + CrLf + CrLf
                + lgs(QStringLiteral("Order0035"), QStringLiteral("The appropriate Order Lines have been highlighted.")));
        return false;
    }
    if (!Message.isEmpty())
        Message = lgs(QStringLiteral("Order0051"), QStringLiteral("Low Stock Balance"), tsColon) + CrLf + CrLf + Message
                  + CrLf + lgs(QStringLiteral("Order0052"), QStringLiteral("OK to assume the stock is available?"));
    return true;
}
