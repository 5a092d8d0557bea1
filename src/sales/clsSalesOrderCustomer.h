#pragma once

// The state of the customer and delivery pages of a sales order window: the
// customer's record (the one read while a stored order opens is taken over
// by the first choice of its account), the buyer last shown and a stored
// buyer the list cannot show, the delivery country with its destination
// type, and the query of the customer's account balance the credit checks
// read.
//
// Owns all of these; the pages' widgets stay the window's.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>
#include <QVariant>

class clsSalesOrderCustomer {
public:
    // --- the customer record ------------------------------------------------------------------
    const ado::RecordsetPtr& record() const { return m_customer; }
    void setRecord(ado::RecordsetPtr Record) { m_customer = std::move(Record); }
    // An open record on a row.
    bool hasRow() const;
    // A column of the record's row (Null without one; an unknown column raises).
    QVariant field(const QString& Column) const;
    // Takes the record of Account: the one read while the order opened, or
    // read now (locked for editing when Editable).
    void take(const QString& Account, bool Editable);
    // Reads the record of Account when none is open; false when there is none.
    bool ensure(const QString& Account, bool Editable);
    QString priceBand() const;
    // The credit type is the company's credit-hold type.
    bool onHold() const;
    // The credit limit (Null when none or not read).
    QVariant creditLimit() const;
    QString paymentTerms() const;
    int invoiceCopies() const;
    bool allowsAutoEmails() const;

    // --- opening a stored order ------------------------------------------------------------------
    // While a stored order opens, its account; the record read for the
    // customer list is kept for the first choice of that account.
    void beginOpening(const QString& Account) { m_openingAccount = Account; }
    void endOpening();
    bool opening() const { return !m_openingAccount.isEmpty(); }
    // The opening account's record, read now and kept.
    ado::RecordsetPtr readOpeningRecord(bool Editable);

    // --- buyers ------------------------------------------------------------------------------------
    QString lastBuyer() const { return m_lastBuyer; }
    void setLastBuyer(const QString& Name) { m_lastBuyer = Name; }
    // The stored buyer the list cannot show, kept on save (empty when none).
    QString unlistedBuyer() const { return m_unlistedBuyer; }
    void setUnlistedBuyer(const QString& Name) { m_unlistedBuyer = Name; }

    // --- delivery ------------------------------------------------------------------------------------
    QString deliveryCountry() const { return m_deliveryCountry; }
    void setDeliveryCountry(const QString& Code) { m_deliveryCountry = Code; }
    // Internal 0, intra-EC 1, export 2.
    int destinationType() const { return m_destinationType; }
    void setDestinationType(int Type) { m_destinationType = Type; }
    // The destination type of the delivery country for the customer's VAT number.
    void refreshDestinationType(const QString& VATRegNo);

    // --- the account balance ------------------------------------------------------------------------
    // Opens the balance query of Account (asynchronous unless the session
    // forces synchronous reads); a failure is kept for the credit checks.
    void openBalance(const QString& Company, const QVariant& Account);
    const ado::RecordsetPtr& balanceQuery() const { return m_balance; }
    void setBalanceQuery(ado::RecordsetPtr Query) { m_balance = std::move(Query); }
    QString balanceError() const { return m_balanceError; }
    void setBalanceError(const QString& Text) { m_balanceError = Text; }
    // Waits for an open query.
    void waitForBalance() const;
    // The balance once the query completed (no row or Null is 0); false when it failed.
    bool balance(Money& Balance) const;

private:
    ado::RecordsetPtr m_customer;
    QString m_openingAccount;
    ado::RecordsetPtr m_openingCustomer;
    QString m_lastBuyer;
    QString m_unlistedBuyer;
    QString m_deliveryCountry;
    int m_destinationType = 0;
    ado::RecordsetPtr m_balance;
    QString m_balanceError;
};
