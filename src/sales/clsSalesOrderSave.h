#pragma once

// The save of a sales order delivery: the one procedure that writes an
// order, and what it keeps between its steps.
//
// Runs the save's steps in order: the pages set up and checked (the page
// checks are this part's), the stock checked before the transaction and
// again under the company's write lock, the numbers drawn, the header, the
// delivery row, the lines rebuilt from the lines grid, the VAT rows, the
// note of an external order, a completion's vouchers and stock issue, the
// commit, the documents of the status change. Failures roll back, report
// and give up the numbers this run drew; no message box is shown while the
// transaction is open.
//
// Owns: its transaction, the document's numbers (the order, delivery and
// invoice numbers, drawn inside the transaction and given up again when it
// rolls back), the stock ledger of the sales issue with the lines' stock
// check, the payment terms and due date of the delivery row, the notes of an
// external order. Reads and asks the window only through
// ISalesOrderSaveWindow.

#include "platform/ado/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class ISalesOrderSaveWindow;
class clsTransactionGuard;
class clsStockLedger;

class clsSalesOrderSave {
public:
    clsSalesOrderSave();
    ~clsSalesOrderSave();
    clsSalesOrderSave(const clsSalesOrderSave&) = delete;
    clsSalesOrderSave& operator=(const clsSalesOrderSave&) = delete;

    // --- the save ------------------------------------------------------------------------------
    // True when the order was saved (or a read-only window passed its
    // checks); false when a page refused, the stock or the user stopped the
    // save, or it failed (reported, rolled back).
    bool saveOrder(ISalesOrderSaveWindow& Window, bool CloseAfterSave);
    // Whether the stock of the lines is checked, by the new and the previous
    // status; a completion from a status it cannot come from is an error.
    static bool stockCheckNeeded(int NewStatus, int PreviousStatus);
    // The documents a save produces after its commit, in order, by the new
    // and the previous status (5 pick list, 1 invoice, 2 delivery note).
    static QList<int> documentsAfterSave(int NewStatus, int PreviousStatus);

    // --- the pages -------------------------------------------------------------------------------
    // Every page set up and checked in the wizard's order; false at the first that refuses.
    bool checkPages(ISalesOrderSaveWindow& Window);
    // The checks of one page (a read-only window passes): each refuses with
    // its message or passes; the customer and delivery pages write their
    // bound values into the rows, the products page rebuilds the lines.
    bool validatePage(ISalesOrderSaveWindow& Window, const QString& Page);

    // --- numbers -----------------------------------------------------------------------------
    QString orderNumber() const { return m_orderNumber; }
    int16_t orderSubId() const { return m_orderSubId; }
    QString invoiceNumber() const { return m_invoiceNumber; }
    void setOrderNumber(const QString& Number) { m_orderNumber = Number; }
    void setOrderSubId(int Id) { m_orderSubId = int16_t(Id); }
    void setInvoiceNumber(const QString& Number) { m_invoiceNumber = Number; }
    // A delivery not numbered yet is the order's first.
    void numberFirstDelivery();
    // Draws the order number of a new order and the invoice number of a
    // completion (Completing), inside the save's transaction; true when an
    // invoice number was drawn.
    bool drawNumbers(bool Completing);
    // The transaction rolled back: the numbers this save drew are given up.
    void forgetDrawnNumbers();
    // The numbers drawn so far are the document's (a commit, or a new save).
    void keepDrawnNumbers() { m_drewOrder = m_drewInvoice = false; }

    // --- stock ---------------------------------------------------------------------------------
    // The window's StockLedger refers to it.
    std::unique_ptr<clsStockLedger>& stockHolder() { return m_stock; }
    // A stock ledger for the sales issue of Lines from the window's
    // warehouse; true when they hold a stock product. The stock read under
    // the write lock in this transaction is still the latest: that ledger is kept.
    bool prepareStockIssue(ISalesOrderSaveWindow& Window, const ado::RecordsetPtr& Lines);
    // The stock of every stock line of the lines grid against the product's
    // whole ordered quantity: the stock shown, short lines red (reported to
    // the window, false), lines within the low-stock margin orange with
    // Message the low-stock question.
    bool checkStockAvailability(ISalesOrderSaveWindow& Window, QString& Message);

    // --- the rows --------------------------------------------------------------------------------
    // Rebuilds the lines recordset from the lines grid, bottom up: a line of
    // quantity 0 leaves the grid, every other one becomes a row of the
    // delivery with its analysis codes, numbered by product code.
    void writeLines(ISalesOrderSaveWindow& Window);
    // The due date and payment-terms text of the delivery row, by the
    // company's payment-terms rule.
    void setPaymentTerms(ISalesOrderSaveWindow& Window);
    QVariant dueDate() const { return m_dueDate; }
    QVariant paymentTermsText() const { return m_paymentTermsText; }
    void setDueDate(const QVariant& Date) { m_dueDate = Date; }
    void setPaymentTermsText(const QVariant& Text) { m_paymentTermsText = Text; }
    // The typed note of an external order (nothing when blank) as the
    // delivery's next note, sent inside the save's transaction.
    void writeNote(ISalesOrderSaveWindow& Window);
    const ado::RecordsetPtr& notes() const { return m_notes; }
    void setNotes(ado::RecordsetPtr Notes) { m_notes = std::move(Notes); }

    // --- what a completion writes, inside the save's transaction -------------------------------
    // Nothing is caught: every error reaches the save, which rolls back.
    // The invoice voucher (none for a zero total).
    void writeInvoicePostings(ISalesOrderSaveWindow& Window);
    // The cost-of-sales voucher, when stock values are posted and the lines have a value.
    void writeCostOfSalesVoucher(ISalesOrderSaveWindow& Window);
    // The issue of the lines from the stock ledger prepared for them.
    void writeStockIssue(ISalesOrderSaveWindow& Window);

private:
    // The transaction of one save on the shared connection: begun once the
    // stock has been checked, and again after a rollback for a changed stock.
    void beginTransaction();
    void commitTransaction();
    // True when a transaction was open (and is now rolled back).
    bool rollbackTransaction();
    // The stock check with its messages before the transaction (when the
    // statuses ask for it), then the transaction begun under the company's
    // write lock and the check again, silently: a stock count or a shortage
    // rolls back and stops the save, a changed low-stock text rolls back
    // and asks again; false when the save stops.
    bool beginWithStockChecked(ISalesOrderSaveWindow& Window, int NewStatus, int PreviousStatus);
    // A stock product is ordered (over all its lines) beyond the stock.
    bool linesShort(const ado::RecordsetPtr& Lines) const;
    // The low-stock question for a text other than the one accepted (true
    // when there is nothing to ask); OK makes Text the accepted one.
    static bool askLowStock(ISalesOrderSaveWindow& Window, QString& Text, QString& Accepted);
    // A stock count in the order's warehouse: the count's message (after
    // BeforeMessage) and true.
    static bool stockCountRefuses(ISalesOrderSaveWindow& Window, int Stored, int Chosen,
                                  const std::function<void()>& BeforeMessage = {});
    // The header and the delivery row through their binding sources (a row
    // refused or a batch not sent raises), the lines rebuilt and sent, the VAT rows.
    void writeRows(ISalesOrderSaveWindow& Window);
    bool validateWhoPage(ISalesOrderSaveWindow& Window);
    bool validateWhatPage(ISalesOrderSaveWindow& Window);
    bool validateStatusPage(ISalesOrderSaveWindow& Window);

    std::unique_ptr<clsTransactionGuard> m_transaction;
    QString m_orderNumber;
    int16_t m_orderSubId = 0;
    QString m_invoiceNumber;
    bool m_drewOrder = false, m_drewInvoice = false;
    std::unique_ptr<clsStockLedger> m_stock;
    QVariant m_dueDate, m_paymentTermsText;
    ado::RecordsetPtr m_notes;
};
