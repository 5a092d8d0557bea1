#pragma once

// The arithmetic and layout rules of the purchase order line grid, apart
// from the window: which columns a layout shows and lets the clerk edit, and
// what a recalculation makes of the lines and header figures.

#include "platform/base/Money.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace purchlines {

// Order statuses as loaded.
enum : int { Cancelled = -100, Aborted = -10, Draft = 0, Authorised = 10, Lapsed = 20, Completed = 100 };
// Line statuses.
enum : int { LineLapsed = 20, LineFulfilled = 200, LineUnfulfilled = 201, LineAbandoned = 202 };

// The column keys in their first order.
const QStringList& ColumnKeys();

struct Caption {
    QString key;     // language key; empty for a column without caption
    QString english; // the default text
};

struct LinesLayout {
    QStringList order;    // every key, the display order
    QStringList visible;  // the keys shown, in display order
    QStringList editable; // the keys the clerk may edit
    std::vector<Caption> captions; // one per key of `order`, empty for hidden keys
    bool stockOrder = true;
    bool receipt = false; // goods receipt: only Qty_In is typed
    bool draftLike = false; // Draft or Aborted
};

// The layout of an order kind (non-stock or own use, else stock), its status
// as loaded and the window's mode.
LinesLayout PlanLinesLayout(bool nonStock, int loadedStatus, bool readOnly);

// One line as the recalculation reads it.
struct LineFigures {
    Money price;
    Money orderedQty;
    Money qtyIn;
    Money originalQty;
};

// What a recalculation writes back into one line; a field is written only
// when its `writes…` flag says so.
struct LineResult {
    Money orderedVal;
    Money receivedQty;
    Money receivedVal;
    Money toFollow;
    int status = 0;
    bool writesOrderedVal = false;   // draft
    bool writesReceived = false;     // any other status
    bool writesFollowStatus = false; // authorised
};

struct TotalsInput {
    int loadedStatus = Draft;
    bool nonStock = false;
    bool newOrder = false; // no order number yet
    Money freight;
    Money orderLimit;
    bool homeCurrency = true;
    // The amount in the company's currency (used when homeCurrency is false).
    std::function<Money(Money)> toHome;
};

struct TotalsResult {
    std::vector<LineResult> lines;
    Money ordered, orderedTotal, orderedHome;
    Money received, receivedTotal;
    bool writesReceivedTotals = false; // authorised
    int receiptStatus = 0;
    bool goodsReceived = false;
    bool stockReceipt = false;
    bool postGRNI = false;
    bool somethingToFollow = false; // unticks "all received"
    bool disableAllReceived = false;
    bool presetsStatus = false; // new order: the status list follows the limit
    bool overLimit = false;
};

// The largest goods total the header boxes hold.
Money MaxGoodsTotal();
// The largest value of one line.
Money MaxLineValue();

TotalsResult ComputeTotals(const std::vector<LineFigures>& lines, const TotalsInput& in);

// The status a line is saved with, by its received and ordered quantities
// and the status the order is saved with.
int LineStatusAtSave(Money received, Money ordered, int orderStatus);

// Whether an order loaded with a status (0 also for a new order) may be
// saved with the chosen one.
bool StatusAllowed(int loadedStatus, bool numbered, int chosenStatus);

} // namespace purchlines
