#pragma once

// The customer step's state of a return: the account record of the chosen
// customer, and the statements of the step's lists (the delivery addresses,
// orders and invoices of the customer's completed deliveries of the last
// year before the server's date).
//
// Owns the record; the step's widgets stay the window's.

#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class clsSalesReturnCustomer {
public:
    // --- the account record ------------------------------------------------------------------
    const ado::RecordsetPtr& record() const { return m_customer; }
    // Reads the record of Account (not as supplier; credit data with WithCredit).
    void take(const QString& Account, bool WithCredit);
    // Reads it when none is held; false when there is none.
    bool ensure(const QString& Account);
    bool hasRow() const;
    // A column of the record's row (Null without one).
    QVariant field(const QString& Column) const;
    // Status 1 active; greater values closed or inactive (0 without a row).
    int status() const;
    // A record with credit data whose credit type is the company's credit-hold type.
    bool onHold() const;
    bool allowsAutoEmails() const;
    void clear();

    // --- the step's lists ----------------------------------------------------------------------
    // The dates after which an order counts: the server's date less one year.
    static QDateTime cutoff();
    // Country_Code and Delivery_Address (cut) of each address once, by address.
    static ado::RecordsetPtr openDeliveryAddresses(const QString& Company, const QString& Account);
    // Order_No_Formatted, Invoice_Number and Delivery_Address (cut) of each completed delivery.
    static ado::RecordsetPtr openOrdersAndInvoices(const QString& Company, const QString& Account);

private:
    ado::RecordsetPtr m_customer;
    bool m_withCredit = false;
};
