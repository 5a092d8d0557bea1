#pragma once

#include <QDateTime>
#include <QString>

namespace ado {
class Connection;
}

// A large, consistent data set for benchmarks: one new company with its
// parameter rows, warehouses, product groups, products with prices,
// customers, and a stock ledger whose running quantities, values and
// weighted average costs follow from its movements, row by row.
struct GeneratorOptions {
    QString company = QStringLiteral("900");
    int products = 1000;
    int customers = 100;
    qint64 ledgerRows = 100000;
    int warehouses = 3;
    // Sales order lines of a trading history (with its returns, purchase
    // orders and receipts); 0 writes the ledger without documents (unless
    // purchase orders are asked for). Either way the ledger holds exactly
    // ledgerRows rows.
    qint64 orderLines = 0;
    // Sales orders of the history (0: as many as the lines take); with a
    // count the orders share orderLines evenly, in mixed statuses.
    qint64 orders = 0;
    // One more invoiced order of this many lines (HistoryOptions::largeInvoiceLines).
    int largeInvoiceLines = 0;
    // Purchase orders of the history (HistoryOptions::purchaseOrders; 0: one
    // per receipt and a few open ones). With a count the company also gets
    // suppliers in US dollars, pounds, francs and a currency without a rate,
    // the currencies with dated rates, and contacts of its suppliers.
    qint64 purchaseOrders = 0;
    // Credit notes of the history (HistoryOptions::creditNotes; negative:
    // about 2 % of the completed lines), each of 1 to creditNoteLines lines.
    int creditNotes = -1;
    int creditNoteLines = 2;
    // The end of the ledger and history (invalid: the moment the generator runs).
    QDateTime end;
    // Product groups, and pick groups with the product groups allocated to
    // them in turn (every tenth group left unassigned).
    int productGroups = 10;
    int pickGroups = 0;
    // Delivery addresses and buyers, spread over the customers in turn
    // (numbered after the highest of their tables, names unique).
    int deliveryAddresses = 0;
    int buyers = 0;
    // Suppliers of the purchasing masters (besides the history's), each an
    // accounting account of the supplier subledger 7 with its Suppliers row
    // (purchasing columns Null; every tenth without accrual account); their
    // contacts in turn (every tenth inactive); and our purchasing buyers,
    // each a system user with an accounting user (every fifth inactive).
    int suppliers = 0;
    int contacts = 0;
    int poBuyers = 0;
    // Active accounting accounts without a Customers or Suppliers row (four
    // in five in the customer subledger 1, the rest in the supplier
    // subledger 7), and for every ten of them one inactive account and one
    // whose key does not end in "00", neither of which may be offered.
    int accounts = 0;
    // Accounting users of the company (ids "000", "001", ... in base 36,
    // beside the fixed ones): every second one a user of the company with
    // mixed rights, every fourth also a purchasing buyer.
    int accountingUsers = 0;
    // Sales price bands (codes A to Z, then 1 to 9) and prices per band and
    // product: past start dates, the last one in the future for every tenth
    // product when there are several.
    int priceBands = 2;
    int pricesPerBand = 1;
};

struct GeneratorResult {
    qint64 rows = 0;          // all rows written
    qint64 ledgerRows = 0;
    qint64 orderLines = 0;
    qint64 creditNotes = 0;
    qint64 purchaseOrders = 0;
    double seconds = 0;       // whole run, one transaction
    double ledgerRowsPerSecond = 0;
};

namespace DataGenerator {

// Writes everything in one transaction. Raises LdxError when the company
// exists already or an option is out of range; nothing is written then.
GeneratorResult generate(ado::Connection& connection, const GeneratorOptions& options);

} // namespace DataGenerator
