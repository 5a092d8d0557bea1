#pragma once

// A stored sales order sub, return or purchase order loaded into the
// recordsets its window would hold (header, sub, lines and VAT rows, on the
// shared connection of the session company), as the document source the
// document routines read.

#include "documents/IDocumentSource.h"

#include <QString>

#include <memory>

class ReportTableList;

class StoredDocumentSource : public IDocumentSource {
public:
    // Raise LdxError when the document is not stored.
    static std::unique_ptr<StoredDocumentSource> SalesOrder(const QString& orderNumber, int orderSubId);
    static std::unique_ptr<StoredDocumentSource> SalesReturn(const QString& returnNumber);
    static std::unique_ptr<StoredDocumentSource> PurchaseOrder(const QString& poNumber);

    // The tables the window adds for its document (1 invoice, 2 delivery
    // note, 3 credit note, 4 purchase order, 5 pick list), in its order:
    // header, sub, lines (sorted by their keys), VAT rows, "Control",
    // "T90_VIEW" (return), "Products" of the lines, "DOCUMENT_GRAPHICS" of
    // the document type.
    void AddTables(ReportTableList& tables, int documentType) const;

    QString Name() const override { return m_name; }
    QString OrderNumber() const override { return m_orderNumber; }
    int OrderSubId() const override { return m_orderSubId; }
    QString OrderFormatted() const override;
    QString InvoiceNumber() const override { return m_invoiceNumber; }
    int GetOrderStatus_Current() const override { return m_status; }
    int GetOrderStatus_Original() const override { return m_status; }
    bool mblnExternalOrder() const override { return m_external; }
    int mOrderLanguage() const override { return m_language; }
    bool CustomerAllowsAutoEmails() const override { return m_autoEmails; }
    QString ReturnNumber() const override { return m_returnNumber; }
    QString PurchOrderNumber() const override { return m_poNumber; }
    int PurchOrderStatus() const override { return m_name == u"frmPurchOrders" ? m_status : 0; }
    ado::RecordsetPtr HeaderRecordset() const override { return m_header; }
    ado::RecordsetPtr SubRecordset() const override { return m_sub; }
    ado::RecordsetPtr LinesRecordset() const override { return m_lines; }
    ado::RecordsetPtr VATRecordset() const override { return m_vat; }
    bool Hide_Line_Prices() const override;
    QString ControlText(Control control) const override;

private:
    StoredDocumentSource() = default;
    void loadCustomer(const QString& account);

    QString m_name;
    QString m_company;
    QString m_orderNumber;
    int m_orderSubId = 0;
    QString m_invoiceNumber;
    QString m_returnNumber;
    QString m_poNumber;
    int m_status = 0;
    bool m_external = false;
    int m_language = 0;
    bool m_autoEmails = false;
    ado::RecordsetPtr m_header, m_sub, m_lines, m_vat;
    QString m_customer, m_supplier, m_invoiceAddress, m_deliveryAddress, m_custEmail, m_buyerEmail;
};
