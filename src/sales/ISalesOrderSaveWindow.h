#pragma once

// What the save of a sales order reads of its window: the values of the
// pages as they stand when a step runs, the lines part and the delivery row
// the binding source has just written. The window implements it; the save
// knows nothing else of the window.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>

class QObject;
class clsSalesOrderLines;

class ISalesOrderSaveWindow {
public:
    virtual ~ISalesOrderSaveWindow() = default;

    // --- the products page's totals boxes ------------------------------------------------------
    virtual Money invoiceTotal() const = 0;
    virtual Money invoiceVAT() const = 0;
    // An empty freight box is no freight.
    virtual Money freightCharged() const = 0;

    // --- the customer and delivery --------------------------------------------------------------
    virtual QString customerAccount() const = 0;
    virtual QString poReference() const = 0;
    virtual int destinationType() const = 0;
    // The order and delivery number as documents show it ("26-000001-01").
    virtual QString orderFormatted() const = 0;
    // The delivery (Order_Sub) row of the binding source.
    virtual ado::Recordset& deliveryRow() const = 0;

    // --- the lines ------------------------------------------------------------------------------
    virtual clsSalesOrderLines& lines() const = 0;

    // The stock check found a line short: the window shows its lines and Prompt.
    virtual void reportStockShortage(const QString& Prompt) = 0;

    // The owner the stock ledger values a product through (the window).
    virtual QObject* ledgerOwner() = 0;
};
