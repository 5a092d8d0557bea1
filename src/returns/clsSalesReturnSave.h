#pragma once

// The save of a return: the checks of the lines against what was invoiced
// and returned before, the lines recordset rebuilt from the grid, and what
// the save writes inside its one transaction on the shared connection (the
// credit-note voucher, the stock-value voucher and the stock receipts).
//
// Owns the save's transaction and the stock ledger the return's goods are
// received through (the window's StockLedger refers to it; the stock-value
// posting reads it through the window). Knows no widget but the two grids
// it is handed; the window's SaveReturn runs the steps and shows the
// messages. Every step that writes raises on failure: the save rolls back.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QString>

#include <memory>

class FlexGrid;
class QObject;
class clsSalesReturnLines;
class clsStockLedger;
class clsTransactionGuard;

class clsSalesReturnSave {
public:
    clsSalesReturnSave();
    ~clsSalesReturnSave();
    clsSalesReturnSave(const clsSalesReturnSave&) = delete;
    clsSalesReturnSave& operator=(const clsSalesReturnSave&) = delete;

    // --- the transaction ---------------------------------------------------------------------
    void beginTransaction();
    void commitTransaction();
    // True when a transaction was open (and is now rolled back).
    bool rollbackTransaction();

    // --- checks --------------------------------------------------------------------------------
    // The invoiced quantity of the invoice and product summed over the
    // customer's invoice lines.
    static Money invoicedQuantity(ado::Recordset& InvoiceLines, const QString& Invoice, const QString& Product);
    // The quantity of Row left on its invoice after the earlier returns and
    // the later lines of the same invoice and product (each step rounded to
    // a whole number, halves to even); negative when the line returns too much.
    static Money remainingQuantity(clsSalesReturnLines& Lines, int Row, ado::Recordset* InvoiceLines,
                                   ado::Recordset* Returned);
    // Under the company's lock: the invoiced and returned quantities read
    // again for every invoice and product of the lines; false when the
    // lines would now return more than was invoiced.
    static bool linesStillReturnable(const QString& Company, ado::Recordset& Lines);

    // --- the lines recordset -------------------------------------------------------------------
    // Rebuilds Records from the grid's lines (bottom-up; lines of quantity 0
    // removed from the grid), numbered in the order of the products list.
    // BuyerEmail: the order e-mail common to the lines, empty when they differ.
    static void writeReturnLines(clsSalesReturnLines& Lines, const FlexGrid& Products, const QString& Company,
                                 const QString& ReturnNumber, QString& BuyerEmail);
    // "Returns" for lines of several invoices, else "Ret-" and the invoice.
    static QString creditNoteBookText(ado::Recordset& Lines, const QString& Several, const QString& Short);

    // --- inside the transaction ----------------------------------------------------------------
    struct CreditNote {
        QString account, bookText, number, reference;
        QDate date;
        Money gross, vat, freight, freightVAT;
        float freightRate = 0;
        int destinationType = 0;
    };
    // None for a gross total of 0; raises when the freight's rate has no line's tax code.
    void postCreditNote(const CreditNote& Note, ado::Recordset* InvoiceLines, const ado::RecordsetPtr& Lines);
    // A new stock ledger for receipts (type 90); true when a line names a warehouse.
    bool prepareStockLedger(const ado::RecordsetPtr& Lines);
    // The cost-of-sales voucher when stock values are posted and the lines have a value.
    void postStockValue(QObject* Owner, const QDate& Date, const QString& Number, ado::Recordset* InvoiceLines,
                        const ado::RecordsetPtr& Lines);
    void writeStockLedger(const QString& Number, const ado::RecordsetPtr& Lines);

    std::unique_ptr<clsStockLedger>& stockHolder() { return m_stock; }

private:
    std::unique_ptr<clsTransactionGuard> m_transaction;
    std::unique_ptr<clsStockLedger> m_stock;
};
