#pragma once

// The sales order lists and enquiries: one window class in six modes chosen
// by OrderMenu. The four status lists (Draft, Quotation, On Hold, In
// Picking) show the deliveries of their status at once and open one for
// work; Enquiry and Detail Enquiry search all deliveries on request and open
// one read-only. After an order window saves a delivery it calls
// PopupHidden: the window searches again and finds its place.

#include "shell/EnquiryWindow.h"

#include <QDate>

class EnquiryDateRange;
class LDXOrderNo;
class QCheckBox;
class QLineEdit;
class TDBDate;
class ZqDropdown;
class ZqLabel;
class ZqNumber;

class frmSalesOrderEnquiry : public EnquiryWindow {
    Q_OBJECT
    Q_PROPERTY(int OrderMenu READ OrderMenu WRITE setOrderMenu)
public:
    enum Mode { ModeDraft = 2, ModeOnHold = 3, ModeInPicking = 4, ModeEnquiry = 6, ModeDetail = 7, ModeQuotation = 8 };

    explicit frmSalesOrderEnquiry(QWidget* parent = nullptr);

    int OrderMenu() const { return m_mode; }
    void setOrderMenu(int mode) { m_mode = mode; }
    bool IsEnquiry() const { return m_mode == ModeEnquiry || m_mode == ModeDetail; }
    // The status a list shows (-1 for the enquiries).
    int ListStatus() const;

    ZqLabel *lblOrderNo = nullptr, *lblInvoiceNo = nullptr, *lblUser = nullptr, *lblCustomer = nullptr,
            *lblPORef = nullptr, *lblCountry = nullptr, *lblTo = nullptr, *lblDeliveryAddress = nullptr,
            *lblBuyer = nullptr, *lblStatus = nullptr;
    LDXOrderNo* orderNo = nullptr; // "LDXOrderNo"
    ZqNumber* zqnoInvoiceNo = nullptr;
    ZqDropdown *zqddUser = nullptr, *zqddCustomers = nullptr, *zqddCountries = nullptr, *zqddDates = nullptr,
               *zqddDeliveryAddress = nullptr, *zqddBuyer = nullptr, *zqddStatus = nullptr;
    QCheckBox *chkDeletedInQLA = nullptr, *chkDates = nullptr, *chkReturns = nullptr;
    QLineEdit* txtPORef = nullptr;
    TDBDate *c1DateFrom = nullptr, *c1DateTo = nullptr;
    QPushButton* cmdView() const { return cmdAction; }

    // The statement of the criteria as they stand (every value bound).
    EnquirySql BuildQuery() const;

    void chkDates_Click();
    void chkDeletedInQLA_Click();
    void zqddCustomers_Click();
    // The order number became complete (false) or stopped being complete (true).
    void FullOrderNoChanged(bool EnableState);
    void chkReturns_Click();
    // Search Now as the button runs it (traced).
    bool cmdSearchNow_Click();
    // On Hold: review dates before the server's date red, others black.
    void MarkReviewDates();

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmSalesOrderEnquiry"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1695; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(); }
    QString DefaultSort() const override;
    QString DefaultSortKey() const override;
    int DefaultSortOrder() const override { return 2; }
    void SetupGrid() override;
    QString RowActionCaption() const override;
    QString RowActionName() const override { return QStringLiteral("cmdView"); }
    void RowAction() override;
    void ClearCriteria() override;
    void FirstActivation() override;
    void AfterSearch(int records) override;
    void BeforeRefresh(bool SortOnly) override;
    void OnPopupHidden(const QVariant& Id) override;
    void closeEvent(QCloseEvent* event) override;

public:
    bool LoadForm() override;
    // The export's title block: caption, criterion rows, creation line.
    std::vector<QStringList> ExportTitles() const override;

private:
    void trace(const char* tag) const;
    void traceResultState() const;
    void rewrite(const QString& key, QString& value) const;
    void groupDetailRows();
    int dateColumnChosen() const;

    EnquiryDateRange* m_dates = nullptr;
    QDate m_today;
    int m_mode = ModeEnquiry;
    bool m_closed = false; // unloaded; a kept window may still be asked for PopupHidden
};
