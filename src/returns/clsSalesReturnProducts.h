#pragma once

// The returnable products of a return: the list of every product of the
// company (a row shown while the customer had it delivered at the address),
// the delivered and already returned quantities, the customer's invoice
// lines, the statements that read them, and the product search.
//
// Owns: the list's grid once the window has made it, and the three
// recordsets (mrsDelivered, mrsReturned, mrsInvoiceLines). The statements
// bind every value; the address compares on its first 250 characters with
// double line breaks made single.

#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariantList>

#include <vector>

class FlexGrid;

class clsSalesReturnProducts {
public:
    void setGrid(FlexGrid* grid) { m_grid = grid; }
    FlexGrid& grid() const { return *m_grid; }

    // The order or invoice the statements are narrowed to: the order wins.
    struct Restriction {
        QString orderNumber; // 8 characters; empty when no order is chosen
        int orderSubId = 0;
        QString invoiceNumber; // when no order is chosen
        // From the formatted order ("25-000008-01") and the invoice number chosen.
        static Restriction fromChoices(const QString& OrderFormatted, const QString& InvoiceNumber);
    };
    // What the three statements read: the company, the customer, the
    // address (as stored, cut to 250 characters) and the restriction.
    struct Customer {
        QString company, account, address;
        Restriction restriction;
    };

    // --- the list --------------------------------------------------------------------------
    // One row per product of the company, by group name and code; the
    // quantities from the recordsets held.
    void load();
    bool loaded() const;
    // Shows the rows of the delivered products with their quantities and
    // writes every row's returned quantity (summed over all invoices).
    void refreshQuantities();
    // The first data row whose code equals the text, else whose code or
    // else whose name begins with it, ignoring case (hidden rows included); -1 when none.
    int find(const QString& Text) const;
    // The first data row of the product (exact code), -1 when none.
    int findRow(const QString& ProductCode) const;
    // The cells of the row up to the product code, joined by " - ".
    QString scrollTip(int Row) const;
    QString text(int Row, const QString& Key) const;

    // --- the recordsets ---------------------------------------------------------------------
    // mrsDelivered, then (when it has a row) mrsReturned; false when
    // nothing was delivered (mrsReturned then stays as it was).
    bool loadDelivered(const Customer& Who);
    void loadInvoiceLines(const Customer& Who);
    // Their statements (before the dialect conversion) and values.
    struct Statement {
        QString sql;
        QVariantList values;
    };
    static Statement deliveredStatement(const Customer& Who);
    static Statement returnedStatement(const Customer& Who);
    static Statement invoiceLinesStatement(const Customer& Who);
    const ado::RecordsetPtr& delivered() const { return m_delivered; }
    const ado::RecordsetPtr& returned() const { return m_returned; }
    const ado::RecordsetPtr& invoiceLines() const { return m_invoiceLines; }
    // Closes and drops the delivered quantities and the invoice lines.
    void clear();

    // --- invoice lines -----------------------------------------------------------------------
    // The positions (1-based) of the invoice lines of the product (exact code), in order.
    std::vector<int> linesOfProduct(const QString& ProductCode) const;
    // Makes the invoice line with the Order_Id current; false when there is none.
    bool moveToLine(const QString& OrderId) const;
    void moveToPosition(int Position) const;

private:
    FlexGrid* m_grid = nullptr;
    ado::RecordsetPtr m_delivered, m_returned, m_invoiceLines;
};
