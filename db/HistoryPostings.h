#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include "platform/base/Money.h"

#include <memory>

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

// What the purchase order window takes over when a supplier is chosen: the
// purchasing address, country, currency and accrual account (the own
// Suppliers columns before the account's), and whether the account is there
// and active.
struct SupplierHeader {
    QString address, country, currency, accrual;
    bool hasAccount = false, active = false;
    bool hasRate = false;  // the currency is the home currency or has an exchange rate
};
// A purchasing buyer's name and contact data (telephone, extension, mobile,
// fax, e-mail) as a new order takes them, and the buyer's order limit.
struct BuyerHeader {
    QString name;
    QVariantList contact;
    Money limit;
};
// The header values of the company's purchase orders as the window writes them.
struct PurchasingHeaders {
    QString invoiceAddress;   // the company's address block
    QString deliveryAddress;  // Control.PO_Delivery_Address
    QString country;          // Control.Country_Code
    QHash<QString, SupplierHeader> suppliers;  // by account
    QHash<qint64, BuyerHeader> buyers;         // by user id
};
PurchasingHeaders purchasingHeaders(ado::Connection& connection, const QString& company);

// Amounts between the home currency and a supplier's currency at the rate the
// program uses today, as a receipt converts them; the program's session
// stays set for the object's life.
class Currencies {
public:
    Currencies(ado::Connection& connection, const QString& company);
    ~Currencies();
    Currencies(const Currencies&) = delete;
    Currencies& operator=(const Currencies&) = delete;

    bool isHome(const QString& currency) const;
    bool hasRate(const QString& currency) const;
    // The amount in the home currency, as the stock ledger converts a receipt's value.
    Money toHome(Money amount, const QString& currency) const;
    // A home-currency price in the currency, to the cent (for prices only).
    Money fromHome(Money amount, const QString& currency) const;

private:
    struct Session;
    std::unique_ptr<Session> m_session;
};

} // namespace HistoryPostings
