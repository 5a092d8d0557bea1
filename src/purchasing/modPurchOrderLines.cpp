/*
 * Works out how the purchase order grid looks and what its figures come to, keeping no state
 * between calls. PlanLinesLayout turns the order's kind, loaded status and mode into ordered,
 * visible, captioned and editable column keys. ComputeTotals passes once over the line figures and
 * returns one result per line, in input order, plus the header totals, with flags telling the
 * caller which fields to write. LineStatusAtSave and StatusAllowed then settle the statuses at
 * saving.
 */
#include "purchasing/modPurchOrderLines.h"

namespace purchlines {

// Built on the first call and shared afterwards. This is not the display order: PlanLinesLayout
// lists the same fifteen keys with the price and ordered value ahead of the received columns.
const QStringList& ColumnKeys()
{
    static const QStringList keys{
        QStringLiteral("Product_Code"), QStringLiteral("Supplier_Code"), QStringLiteral("Product_Name"),
        QStringLiteral("Issue_Unit_Id"), QStringLiteral("Ordered_Qty"), QStringLiteral("Qty_In"),
        QStringLiteral("Received_Qty"), QStringLiteral("Original_Qty"), QStringLiteral("Unit_Price"),
        QStringLiteral("Ordered_Val"), QStringLiteral("Received_Val"), QStringLiteral("To_Follow"),
        QStringLiteral("Line_Status"), QStringLiteral("Original_Status"), QStringLiteral("PO_Line_Id")};
    return keys;
}

namespace {

// The wording of the ordered value depends on storedValues: "Line Value" while a draft is being
// written, "Ordered Value" once the layout shows ordered and received values side by side. Keys
// without a branch, such as PO_Line_Id, get an empty caption.
Caption captionOf(const QString& key, bool storedValues)
{
    if (key == u"Product_Code")
        return {QStringLiteral("LitProduct"), QStringLiteral("Product")};
    if (key == u"Supplier_Code")
        return {QStringLiteral("LitSuppliersCode"), QStringLiteral("Supplier's Code")};
    if (key == u"Product_Name")
        return {QStringLiteral("LitDescription"), QStringLiteral("Description")};
    if (key == u"Issue_Unit_Id")
        return {QStringLiteral("POrder0017"), QStringLiteral("Unit of Issue")};
    if (key == u"Ordered_Qty")
        return {QStringLiteral("POrder0035"), QStringLiteral("Ordered Qty")};
    if (key == u"Unit_Price")
        return {QStringLiteral("LitPrice"), QStringLiteral("Price")};
    if (key == u"Ordered_Val")
        return storedValues ? Caption{QStringLiteral("POrder0057"), QStringLiteral("Ordered Value")}
                            : Caption{QStringLiteral("Order0017"), QStringLiteral("Line Value")};
    if (key == u"Qty_In")
        return {QStringLiteral("POrder0041"), QStringLiteral("Qty In")};
    if (key == u"Received_Qty")
        return {QStringLiteral("POrder0036"), QStringLiteral("Received Qty")};
    if (key == u"Received_Val")
        return storedValues ? Caption{QStringLiteral("POrder0058"), QStringLiteral("Received Value")}
                            : Caption{QStringLiteral("Order0017"), QStringLiteral("Line Value")};
    if (key == u"To_Follow")
        return {QStringLiteral("POrder0037"), QStringLiteral("Qty To Follow")};
    if (key == u"Line_Status")
        return {QStringLiteral("POrder0030"), QStringLiteral("Line Status")};
    return {};
}

} // namespace

LinesLayout PlanLinesLayout(bool nonStock, int loadedStatus, bool readOnly)
{
    LinesLayout plan;
    plan.stockOrder = !nonStock;
    QStringList shown{QStringLiteral("Product_Code"), QStringLiteral("Supplier_Code"), QStringLiteral("Product_Name"),
                      QStringLiteral("Issue_Unit_Id"), QStringLiteral("Ordered_Qty"), QStringLiteral("Unit_Price"),
                      QStringLiteral("Ordered_Val"), QStringLiteral("Qty_In"), QStringLiteral("Received_Qty"),
                      QStringLiteral("Original_Qty"), QStringLiteral("Received_Val"), QStringLiteral("To_Follow"),
                      QStringLiteral("Line_Status"), QStringLiteral("Original_Status"), QStringLiteral("PO_Line_Id")};
    // The two stock columns move to the end instead of being dropped, because the order must still
    // name every key. They are hidden further down.
    if (nonStock) {
        shown.removeAll(QStringLiteral("Product_Code"));
        shown.removeAll(QStringLiteral("Issue_Unit_Id"));
    }
    if (nonStock)
        shown << QStringLiteral("Product_Code") << QStringLiteral("Issue_Unit_Id");

    QStringList hidden{QStringLiteral("Original_Qty"), QStringLiteral("Original_Status"), QStringLiteral("PO_Line_Id")};
    // The three layouts exclude each other: draft-like, receipt, and stored values for everything
    // else. An Authorised order opened read-only is therefore no receipt; it hides Qty_In and
    // shows the stored values, as a Completed one does.
    plan.draftLike = loadedStatus == Draft || loadedStatus == Aborted;
    plan.receipt = loadedStatus == Authorised && !readOnly;
    const bool storedValues = !plan.draftLike && !plan.receipt;
    if (plan.draftLike)
        hidden << QStringLiteral("Qty_In") << QStringLiteral("Received_Qty") << QStringLiteral("To_Follow")
               << QStringLiteral("Received_Val") << QStringLiteral("Line_Status");
    else if (plan.receipt)
        hidden << QStringLiteral("Unit_Price") << QStringLiteral("Ordered_Val") << QStringLiteral("Received_Val");
    else
        hidden << QStringLiteral("Qty_In") << QStringLiteral("To_Follow");

    if (nonStock)
        hidden << QStringLiteral("Product_Code") << QStringLiteral("Issue_Unit_Id");
    // Shown keys first, in the kind's order; the hidden ones behind them.
    for (const QString& key : shown)
        if (!hidden.contains(key))
            plan.visible << key;
    plan.order = plan.visible;
    for (const QString& key : shown)
        if (hidden.contains(key))
            plan.order << key;
    // Captions run parallel to the order, so hidden keys need an empty entry to keep the indexes
    // matching.
    for (const QString& key : plan.order)
        plan.captions.push_back(plan.visible.contains(key) ? captionOf(key, storedValues) : Caption{});

    // An Aborted order shares the draft columns but has nothing to edit. Qty_In is visible in the
    // receipt layout alone, so testing its visibility is enough here.
    if (!readOnly) {
        if (loadedStatus == Draft)
            plan.editable << QStringLiteral("Product_Name") << QStringLiteral("Ordered_Qty")
                          << QStringLiteral("Unit_Price");
        if (plan.visible.contains(QStringLiteral("Qty_In")))
            plan.editable << QStringLiteral("Qty_In");
    }
    return plan;
}

Money MaxGoodsTotal() { return Money::fromString(u"999999999.99"); }

Money MaxLineValue() { return Money::fromString(u"9999999.99"); }

TotalsResult ComputeTotals(const std::vector<LineFigures>& lines, const TotalsInput& in)
{
    TotalsResult r;
    r.receiptStatus = in.loadedStatus;
    const Money zero;
    Money ordered, received;
    const bool authorised = in.loadedStatus == Authorised;
    for (const LineFigures& line : lines) {
        LineResult out;
        // A zero or negative quantity is worth zero. A negative price still gives its line a
        // negative value, which the sum below leaves out: 2 at -5.00 stays -10.00 on the line and
        // adds nothing to the total.
        const Money orderedVal = line.orderedQty > zero ? line.orderedQty * line.price : zero;
        if (orderedVal > zero)
            ordered += orderedVal;
        if (in.loadedStatus == Draft) {
            out.writesOrderedVal = true;
            out.orderedVal = orderedVal;
        } else {
            out.writesReceived = true;
            // The new receipt is added to what had been received before: 4 earlier and 3 now give
            // 7, and the value covers all 7.
            out.receivedQty = line.originalQty + line.qtyIn;
            out.receivedVal = out.receivedQty > zero ? out.receivedQty * line.price : zero;
            if (out.receivedVal > zero)
                received += out.receivedVal;
        }
        if (authorised) {
            out.writesFollowStatus = true;
            // With 10 ordered, 4 received before and 3 now, 3 are to follow. With 8 now the rest
            // is -2, which becomes 0, so an over-delivery counts as fulfilled.
            const Money rest = line.orderedQty - line.qtyIn - line.originalQty;
            out.toFollow = rest > zero ? rest : zero;
            if (out.toFollow != zero) {
                out.status = LineUnfulfilled;
                r.receiptStatus = LineUnfulfilled;
                r.somethingToFollow = true;
            } else {
                out.status = LineFulfilled;
                // One unfulfilled line decides the whole receipt: a fulfilled line after it must
                // not set the status back. Without lines the loaded status stands.
                if (r.receiptStatus != LineUnfulfilled)
                    r.receiptStatus = LineFulfilled;
            }
            // Only a quantity typed now makes a receipt; earlier deliveries alone set none of
            // these flags. Once set by one line they stay set for the order.
            if (line.qtyIn > zero) {
                r.disableAllReceived = true;
                r.goodsReceived = true;
                r.stockReceipt = !in.nonStock;
                if (r.stockReceipt && out.receivedVal > zero)
                    r.postGRNI = true;
            }
        }
        r.lines.push_back(out);
    }
    // The cap applies before freight is added, so the total with freight may exceed it.
    r.ordered = ordered > MaxGoodsTotal() ? MaxGoodsTotal() : ordered;
    r.orderedTotal = in.freight + r.ordered;
    // Without a conversion function the total is taken as it is, even for a foreign currency; a
    // converted amount is rounded to two decimals.
    r.orderedHome = in.homeCurrency || !in.toHome ? r.orderedTotal : in.toHome(r.orderedTotal).round(2);
    if (authorised) {
        r.writesReceivedTotals = true;
        r.received = received > MaxGoodsTotal() ? MaxGoodsTotal() : received;
        // Freight joins the received total only once goods of some value have arrived; until then
        // the total stays zero.
        r.receivedTotal = r.received > zero ? r.received + in.freight : zero;
    }
    if (in.newOrder) {
        r.presetsStatus = true;
        // The limit is compared with the home currency total including freight, and a total equal
        // to the limit is still within it.
        r.overLimit = r.orderedHome > in.orderLimit;
    }
    return r;
}

// The quantity test comes first, so a fully received line is fulfilled whatever the order's
// status, as is one with nothing ordered. With 4 of 10 received, a Completed order gives
// fulfilled, a Lapsed one lapsed and any other unfulfilled. With none received, Completed and
// Lapsed both give abandoned.
int LineStatusAtSave(Money received, Money ordered, int orderStatus)
{
    if (received >= ordered)
        return LineFulfilled;
    if (orderStatus == Completed)
        return received > Money() ? LineFulfilled : LineAbandoned;
    if (orderStatus != Lapsed)
        return LineUnfulfilled;
    return received > Money() ? LineLapsed : LineAbandoned;
}

// Aborting needs an order number, so a new draft can stay a draft or be authorised. An Authorised
// order cannot return to Draft, and every status outside these two cases allows no change.
bool StatusAllowed(int loadedStatus, bool numbered, int chosenStatus)
{
    switch (loadedStatus) {
    case Draft:
        return chosenStatus == Draft || chosenStatus == Authorised || (numbered && chosenStatus == Aborted);
    case Authorised:
        return chosenStatus == Authorised || chosenStatus == Lapsed || chosenStatus == Completed || chosenStatus == Cancelled;
    default: return chosenStatus == loadedStatus;
    }
}

} // namespace purchlines
