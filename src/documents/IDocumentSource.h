#pragma once

// What the document routines read of the window whose document they make:
// the sales order ("frmSalesOrders"), return ("frmSalesReturns") or purchase
// order ("frmPurchOrders") window. A member the window does not have answers
// empty, 0, false or null.

#include "platform/ado/Recordset.h"

#include <QMetaType>
#include <QString>

class QWidget;

class IDocumentSource {
public:
    virtual ~IDocumentSource() = default;

    // The window's name: "frmSalesOrders", "frmSalesReturns" or "frmPurchOrders".
    virtual QString Name() const = 0;

    // Sales order.
    virtual QString OrderNumber() const { return {}; }
    virtual int OrderSubId() const { return 0; }
    virtual QString OrderFormatted() const { return {}; }
    virtual QString InvoiceNumber() const { return {}; }
    virtual bool mblnExternalOrder() const { return false; }
    virtual int mOrderLanguage() const { return 0; }
    // Sales order and purchase order.
    virtual int GetOrderStatus_Current() const { return 0; }
    virtual int GetOrderStatus_Original() const { return 0; }
    // Sales order and return.
    virtual bool CustomerAllowsAutoEmails() const { return false; }
    // Return.
    virtual QString ReturnNumber() const { return {}; }
    // Purchase order.
    virtual QString PurchOrderNumber() const { return {}; }
    virtual int PurchOrderStatus() const { return 0; }

    // The recordsets the window holds, as shown (saved or not). Header:
    // dbsOrder (Orders or Purch_Orders) or dbsReturn (Returns); sub: dbsOrderSub;
    // lines: mrsOrderSubLines, mrsPurchOrderLines or mrsReturnLines; VAT: a
    // clone of CalcVAT's rows. Callers take clones; null when absent.
    virtual ado::RecordsetPtr HeaderRecordset() const { return nullptr; }
    virtual ado::RecordsetPtr SubRecordset() const { return nullptr; }
    virtual ado::RecordsetPtr LinesRecordset() const { return nullptr; }
    virtual ado::RecordsetPtr VATRecordset() const { return nullptr; }
    // Hide_Line_Prices of the current header row.
    virtual bool Hide_Line_Prices() const { return false; }

    // Texts of the window's controls.
    enum class Control { zqddCustomer, zqddSupplier, txtInvoiceAddress, txtDeliveryAddress, txtCustEmail, txtBuyerEmail };
    virtual QString ControlText(Control) const { return {}; }

    // The window itself (the owner of message boxes and waiting windows).
    virtual QWidget* Widget() const { return nullptr; }
};

// Passed by form name to the document windows (modDocumentForms).
Q_DECLARE_METATYPE(IDocumentSource*)
