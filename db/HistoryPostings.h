#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

namespace ado {
class Connection;
}

// The vouchers of a company's trading history, written through the posting
// classes of the program as its windows write them: per completed delivery
// the invoice voucher and, with "Stock Values Posting" on, its cost of
// sales; per credit note its voucher and cost of sales; per goods receipt
// the goods-received-not-invoiced voucher. Documents in date order, inside
// the caller's transaction; the program's session state (shared connection,
// cache, session user) is set for the run and restored afterwards.
struct PostingCounts {
    qint64 invoices = 0, creditNotes = 0, costOfSales = 0, goodsReceived = 0;
    qint64 total() const { return invoices + creditNotes + costOfSales + goodsReceived; }
};

namespace HistoryPostings {

PostingCounts write(ado::Connection& connection, const QString& company);

// The payment terms text and due date of every delivery of the company as
// the sales window writes them by the company's rule (PAYMENT_TERMS_RULE):
// 1 the due date of the customer's terms at the delivery's last save (not for
// quotations), 2 "Payment Terms: " and the terms' name, else the company's
// literal. Returns the deliveries written.
qint64 writePaymentTerms(ado::Connection& connection, const QString& company);

// The invoice address and VAT number of each customer of the company (by
// account) as the sales window shows them when the customer is chosen.
struct CustomerHeader {
    QString invoiceAddress, vatRegNo;
};
QHash<QString, CustomerHeader> customerHeaders(ado::Connection& connection, const QString& company);

} // namespace HistoryPostings
