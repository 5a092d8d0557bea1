#pragma once

// What the save of a sales order reads of its window and asks of it: the
// values of the pages as they stand when a step runs, the two binding
// sources and the parts the window holds, its navigation (a page set up and
// checked, what follows a save) and its messages. The window implements it;
// the save knows nothing else of the window. Members that are public members
// of the window carry its names.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class DataBindingSource;
class QObject;
class ZqForm;
class clsSalesOrderCustomer;
class clsSalesOrderLines;

class ISalesOrderSaveWindow {
public:
    virtual ~ISalesOrderSaveWindow() = default;

    // The wizard's pages in their order: the order they are set up and checked in.
    static const QStringList& Pages()
    {
        static const QStringList pages = {QStringLiteral("OrderWho"), QStringLiteral("OrderWhere"),
                                          QStringLiteral("OrderWhat"), QStringLiteral("OrderStatus")};
        return pages;
    }

    // --- the window ------------------------------------------------------------------------------
    // A trace line: the window's caption followed by Tag.
    virtual void trace(const QString& Tag) const = 0;
    // The form helper the save shows its messages through.
    virtual ZqForm& form() const = 0;
    // The busy (true) or the normal mouse pointer.
    virtual void setBusy(bool Busy) = 0;
    // Finish (the Next button) enabled or disabled.
    virtual void enableFinish(bool On) = 0;
    // 0 editable, 1 read-only.
    virtual int EditMode() const = 0;
    virtual bool externalOrder() const = 0;

    // --- navigation ------------------------------------------------------------------------------
    // The page set up (once) and checked through the window's ValidateOrderPage.
    virtual bool checkPage(const QString& Page) = 0;
    // The window's Cancel: a new order never saved is cancelled instead.
    virtual void cmdCancel_Click() = 0;
    // One document after the commit (5 pick list, 1 invoice, 2 delivery note).
    virtual void PrintDocument(int ReportId) = 0;
    // After a save (or a read-only window's Finish): the next delivery, the
    // window closed, or Finish enabled again.
    virtual void afterSave(bool CloseAfterSave) = 0;

    // --- the statuses ----------------------------------------------------------------------------
    virtual int GetOrderStatus_Current() const = 0;
    virtual int GetOrderStatus_Original() const = 0;
    virtual QString GetOrderStatusName(int StatusId) = 0;
    // The credit check of a change of status; true lets it through.
    virtual bool CheckCreditForStatus(int StoredStatus, int ChosenStatus) = 0;

    // --- the customer page -----------------------------------------------------------------------
    virtual bool customerChosen() const = 0;
    virtual QString customerAccount() const = 0;
    virtual QString poReference() const = 0;
    // "Blank" is chosen for the P.O. reference.
    virtual bool poReferenceBlank() const = 0;
    virtual QVariant orderMethod() const = 0;
    virtual void setOrderMethod(int Method) = 0;
    // The customer and delivery pages' state.
    virtual const clsSalesOrderCustomer& customer() const = 0;

    // --- the delivery and status pages -----------------------------------------------------------
    // The chosen warehouse's id (Null when none).
    virtual QVariant warehouse() const = 0;
    virtual bool reviewDateEmpty() const = 0;
    virtual bool despatchDateEmpty() const = 0;
    // The typed note of an external order.
    virtual QString typedNote() const = 0;

    // --- the products page -----------------------------------------------------------------------
    virtual clsSalesOrderLines& lines() const = 0;
    virtual Money invoiceTotal() const = 0;
    virtual Money invoiceVAT() const = 0;
    // An empty freight box is no freight.
    virtual Money freightCharged() const = 0;
    // The delivery's VAT code: the lines' one code, else the mixed-rate code.
    virtual QString GetTotalVATCode() = 0;
    // The analysis-code rules of the lines (Control's QLA_Cost_Centre_Rule, QLA_Project_Rule).
    virtual int CostCentreRule() const = 0;
    virtual int ProjectRule() const = 0;
    // Under the customer rule: the cost centre of the chosen delivery
    // address, else of the chosen customer (empty when neither has one).
    virtual QString customerCostCentre() const = 0;

    // --- the rows --------------------------------------------------------------------------------
    // The binding sources of the order header (Orders) and the delivery (Order_Sub).
    virtual DataBindingSource& headerSource() const = 0;
    virtual DataBindingSource& deliverySource() const = 0;
    // The order and delivery number as documents show it ("26-000001-01").
    virtual QString orderFormatted() const = 0;

    // The stock check found a line short: the window shows its lines and Prompt.
    virtual void reportStockShortage(const QString& Prompt) = 0;

    // The owner the stock ledger values a product through (the window).
    virtual QObject* ledgerOwner() = 0;
};
