#pragma once

// What the save of a sales order delivery keeps between its steps: the
// document's numbers (the order number, the delivery number and the invoice
// number, drawn by the save inside its transaction and given up again when
// it rolls back), the stock ledger of the sales issue with the stock check of
// the lines, the payment terms and due date of the delivery row, and the
// notes of an external order.
//
// Owns all of these; the window's SaveOrder runs the steps in order (pages,
// stock, numbers, rows, postings, stock issue) and shows the messages. The
// steps that write a completion read the window only through
// ISalesOrderSaveWindow.

#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <cstdint>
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

    // --- the transaction of one save on the shared connection ---------------------------------
    // Whether the stock of the lines is checked, by the new and the previous
    // status; a completion from a status it cannot come from is an error.
    static bool stockCheckNeeded(int NewStatus, int PreviousStatus);
    // Begun once the stock has been checked, and again after a rollback for a changed stock.
    void beginTransaction();
    void commitTransaction();
    // True when a transaction was open (and is now rolled back).
    bool rollbackTransaction();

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
    // A stock ledger for the sales issue of Lines from Warehouse; true when
    // they hold a stock product. The stock read under the write lock in this
    // transaction is still the latest: that ledger is kept.
    bool prepareStockIssue(int32_t Warehouse, const ado::RecordsetPtr& Lines);
    // A stock product is ordered (over all its lines) beyond the stock.
    bool linesShort(const ado::RecordsetPtr& Lines) const;
    // The stock of every stock line of the lines grid against the product's
    // whole ordered quantity: the stock shown, short lines red (reported to
    // the window, false), lines within the low-stock margin orange with
    // Message the low-stock question.
    bool checkStockAvailability(ISalesOrderSaveWindow& Window, QString& Message);

    // --- what a completion writes, inside the save's transaction -------------------------------
    // Nothing is caught: every error reaches the save, which rolls back.
    // The invoice voucher (none for a zero total).
    void writeInvoicePostings(ISalesOrderSaveWindow& Window);
    // The cost-of-sales voucher, when stock values are posted and the lines have a value.
    void writeCostOfSalesVoucher(ISalesOrderSaveWindow& Window);
    // The issue of the lines from the stock ledger prepared for them.
    void writeStockIssue(ISalesOrderSaveWindow& Window);

    // --- the delivery row's payment terms -------------------------------------------------------
    QVariant dueDate() const { return m_dueDate; }
    QVariant paymentTermsText() const { return m_paymentTermsText; }
    void setDueDate(const QVariant& Date) { m_dueDate = Date; }
    void setPaymentTermsText(const QVariant& Text) { m_paymentTermsText = Text; }

    // --- notes of an external order ---------------------------------------------------------------
    const ado::RecordsetPtr& notes() const { return m_notes; }
    void setNotes(ado::RecordsetPtr Notes) { m_notes = std::move(Notes); }
    // Adds the note (translated for the server) as the delivery's next one
    // and sends it, inside the save's transaction.
    void addNote(const QString& Company, const QString& Note, int Status);
    // The note of a failed save is typed again by the next one.
    void cancelNotes();

private:
    std::unique_ptr<clsTransactionGuard> m_transaction;
    QString m_orderNumber;
    int16_t m_orderSubId = 0;
    QString m_invoiceNumber;
    bool m_drewOrder = false, m_drewInvoice = false;
    std::unique_ptr<clsStockLedger> m_stock;
    QVariant m_dueDate, m_paymentTermsText;
    ado::RecordsetPtr m_notes;
};
