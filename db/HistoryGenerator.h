#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ado {
class Connection;
}

// The trading history of one company that already has its masters
// (customers, products, warehouses, users, suppliers): sales orders in every
// status with their lines and VAT rows, invoices, credit notes, purchase
// orders and receipts, and the stock ledger behind them, in time order, with
// the running figures and weighted average cost the stock ledger class
// computes. The same code writes the demo companies and generated ones; a
// fixed seed makes the same history for the same options and end time.
struct HistoryOptions {
    QString company;
    // Sales order lines to write (about; whole orders are written).
    qint64 orderLines = 0;
    // Each order has 1 to maxDeliveries deliveries of 1 to maxLines lines.
    int maxDeliveries = 3, maxLines = 8;
    // Orders to write (0: as many as orderLines takes). With a count the
    // orders share orderLines evenly: each order's deliveries hold about
    // orderLines / orders lines together (at least one each), maxLines aside.
    qint64 orders = 0;
    // Ledger rows the company ends with, the rows already there included;
    // the movements that are not documents of sales fill up to it. Negative:
    // only a few such movements besides the documents.
    qint64 ledgerRows = -1;
    // Credit notes: a fixed count (as far as there are completed deliveries,
    // each returned once), or (negative) about 2 % of completed lines.
    int creditNotes = -1;
    // With a fixed count: each credit note returns 1 to this many lines of
    // its delivery (as far as it has them).
    int creditNoteLines = 2;
    // Shares of the filling ledger rows (receipts, transfers, manual
    // movements, count corrections); they need not add up to 1.
    double receiptShare = 0.5, transferShare = 0.2, manualShare = 0.2, countShare = 0.1;
    // Purchase orders that never reached the ledger (drafts and authorised).
    int openPurchaseOrders = 4;
    // Purchase orders in all (0: one per receipt, and the open ones above).
    // With a count the receipts of the ledger are shared among up to three
    // in five of them (part receipts), in the statuses a receipt leaves
    // (authorised with lines to follow, lapsed, completed); the rest never
    // reached the ledger (drafts, authorised, cancelled, aborted, non-stock and
    // own-use orders), in every currency of the suppliers, required
    // yesterday, today or never, one of them without lines.
    qint64 purchaseOrders = 0;
    quint32 seed = 1;
    // The history covers `months` months up to `end`.
    QDateTime end;
    int months = 16;
    // The rare rows the enquiries must show (one order of ten deliveries, a
    // repeated product on one invoice, an address with an apostrophe, a
    // ledger row of a user that is gone, purchase orders of every status and
    // kind, ...).
    bool edgeCases = false;
    // One more order of this many lines in one delivery, invoiced: the first
    // order of the history (the document benchmarks print it). 0: none.
    int largeInvoiceLines = 0;
    // Deliveries still in picking at the end all take their goods from the
    // first warehouse, so that any other can be counted at once.
    bool pickingInFirstWarehouse = false;
    // Products left without movements and sales.
    QStringList untouched;
    // Products that only get one movement, in or out (inactive products).
    QStringList inactiveWithStock, inactiveNegative;
};

struct HistoryResult {
    qint64 rows = 0;
    qint64 ledgerRows = 0;    // written by the history
    qint64 orders = 0;
    qint64 orderLines = 0;
    qint64 creditNotes = 0;
    qint64 purchaseOrders = 0;
    qint64 vouchers = 0;      // invoice, credit-note, cost-of-sales and goods-received vouchers
};

namespace HistoryGenerator {

// Writes inside the caller's transaction, the vouchers of the documents
// last (HistoryPostings). Raises LdxError when the options
// cannot be met (more sales rows than the ledger may hold, no products).
HistoryResult write(ado::Connection& connection, const HistoryOptions& options);

// The histories of the demo companies 001 and 002 up to `end` (now when
// invalid), in one transaction of its own, after the demo script.
void writeDemo(ado::Connection& connection, const QDateTime& end = {});


} // namespace HistoryGenerator
