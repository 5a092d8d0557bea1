#pragma once

// The returns enquiry: the company's credit notes found by number, invoice,
// order, customer and delivery address, user, reason and returned dates,
// their lines grouped under one collapsed node per credit note; the chosen
// credit note opened read-only in a new returns window; export under a
// heading of the criteria. The menu's one shared window searches on request;
// a sales order window opens its own locked on one invoice (OrderNo and
// InvoiceNo set before the load), which searches at once.

#include "shell/EnquiryWindow.h"

#include <QDate>
#include <QString>

class EnquiryDateRange;
class LDXOrderNo;
class QCheckBox;
class TDBDate;
class ZqDropdown;
class ZqLabel;
class ZqNumber;

class frmReturnsEnquiry : public EnquiryWindow {
    Q_OBJECT
    Q_PROPERTY(QString OrderNo READ OrderNo WRITE setOrderNo)
    Q_PROPERTY(QString InvoiceNo READ InvoiceNo WRITE setInvoiceNo)
public:
    explicit frmReturnsEnquiry(QWidget* parent = nullptr);

    // Set by the opener before the load; a non-empty InvoiceNo locks the window.
    QString OrderNo() const { return m_orderNo; }
    void setOrderNo(const QString& number) { m_orderNo = number; }
    QString InvoiceNo() const { return m_invoiceNo; }
    void setInvoiceNo(const QString& number) { m_invoiceNo = number; }
    bool Locked() const { return !m_invoiceNo.isEmpty(); }

    ZqLabel *lblCreditNo = nullptr, *lblUser = nullptr, *lblCustomer = nullptr, *lblDeliveryAddress = nullptr,
            *lblTo = nullptr, *lblOrderNo = nullptr, *lblInvoiceNo = nullptr, *lblReason = nullptr;
    ZqNumber *zqnoReturnNo = nullptr, *zqnoInvoiceNo = nullptr;
    ZqDropdown *zqddUser = nullptr, *zqddCustomers = nullptr, *zqddDeliveryAddress = nullptr, *zqddReason = nullptr;
    QCheckBox* chkReturnDate = nullptr;
    TDBDate *c1ReturnFrom = nullptr, *c1ReturnTo = nullptr;
    LDXOrderNo* orderNo = nullptr; // "LDXOrderNo"
    QPushButton* cmdView() const { return cmdAction; }

    // The search statement of the criteria as they stand (every value bound).
    EnquirySql BuildQuery() const;

    // The Returned Date box: the dates usable while it is ticked, back to
    // their defaults when it is not.
    void chkReturnDate_Click();
    // The credit-note number: any number empties and locks the order number
    // and disables the other criteria; none enables them again.
    void zqnoReturnNo_Change();
    // The delivery addresses of the chosen customer's returns.
    void zqddCustomers_Click();
    // A node row opens or closes; a line opens its credit note.
    void fgData_DblClick();

    bool LoadForm() override;
    // A search; the curtain lifts and Export is enabled after it, also when it failed.
    bool SearchNow() override;
    std::vector<QStringList> ExportTitles() const override;

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmReturnsEnquiry"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1695; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(); }
    QString DefaultSort() const override { return QStringLiteral("Return_Number Desc, Return_Line_Id Asc"); }
    void SetupGrid() override;
    QString RowActionCaption() const override;
    QString RowActionName() const override { return QStringLiteral("cmdView"); }
    void RowAction() override;
    void ClearCriteria() override;
    void FirstActivation() override;
    void ReportFailure(const std::exception& e) override;

private:
    void SetCaptions();
    void lockCriteria();
    QList<QWidget*> otherCriteria() const;
    // The typed credit-note or invoice number as 6 digits (empty for none or 0).
    static QString documentNumber(const ZqNumber* box);

    EnquiryDateRange* m_dates = nullptr;
    QDate m_today;
    QString m_orderNo, m_invoiceNo;
};
