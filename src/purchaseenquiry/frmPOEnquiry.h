#pragma once

// The purchase order lists and enquiries: one window class in four modes
// chosen by OrderMenu. Draft Orders (2) and Goods Received (4) list the
// orders of their status at once and open one for editing; Enquiry (5) and
// Detail Enquiry (6, one row per order line under a collapsed row per
// order) search on request and open one read-only. Each View opens a new
// purchase order window; when that window finishes an order it calls
// PopupHidden, and the window runs its last statement again and finds its
// rows again.

#include "shell/EnquiryWindow.h"

#include <QDate>
#include <QHash>

class EnquiryDateRange;
class LDXOrderNo;
class QCheckBox;
class QLineEdit;
class TDBDate;
class ZqDropdown;
class ZqLabel;

class frmPOEnquiry : public EnquiryWindow {
    Q_OBJECT
    Q_PROPERTY(int OrderMenu READ OrderMenu WRITE setOrderMenu)
public:
    enum Mode { ModeDraft = 2, ModeAuthorised = 4, ModeEnquiry = 5, ModeDetail = 6 };

    explicit frmPOEnquiry(QWidget* parent = nullptr);

    int OrderMenu() const { return m_mode; }
    void setOrderMenu(int mode) { m_mode = mode; }
    bool IsEnquiry() const { return m_mode > 4; }

    ZqLabel *lblOrderNo = nullptr, *lblUser = nullptr, *lblSupplier = nullptr, *lblSuppRef = nullptr,
            *lblCountry = nullptr, *lblTo = nullptr, *lblContact = nullptr, *lblStatus = nullptr;
    LDXOrderNo* orderNo = nullptr; // "LDXOrderNo"
    ZqDropdown *zqddUser = nullptr, *zqddSupplier = nullptr, *zqddCountries = nullptr, *zqddDates = nullptr,
               *zqddContact = nullptr, *zqddStatus = nullptr;
    QLineEdit* txtSuppRef = nullptr;
    QCheckBox *chkDates = nullptr, *chkHomeCurrency = nullptr;
    TDBDate *c1DateFrom = nullptr, *c1DateTo = nullptr;
    QPushButton* cmdView() const { return cmdAction; }

    bool LoadForm() override;
    // The statement of the criteria as they stand (every value bound). With
    // home currency the exchange rates are read again first.
    EnquirySql BuildQuery() const;

    void chkDates_Click();
    void chkHomeCurrency_Click();
    void zqddSupplier_Click();
    void zqddContact_Click();
    // The order number became complete (false) or stopped being complete (true).
    void FullOrderNoChanged(bool EnableState);
    // The contacts of the chosen supplier, of every supplier when none is.
    void PopulateContacts();
    // Lists 2 and 4 and after PopupHidden: required dates before the
    // server's today red, others black; group rows and rows without a date
    // are left alone.
    void MarkOverdueRequiredDates();
    // The export's title block: caption, criterion rows, creation line.
    std::vector<QStringList> ExportTitles() const override;

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmPOEnquiry"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1695; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(); }
    QString DefaultSort() const override;
    QString DefaultSortKey() const override { return QStringLiteral("PONumber"); }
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

private:
    void storeWidths();
    void showResultState();
    bool canOpenOrders() const;

    EnquiryDateRange* m_dates = nullptr;
    QDate m_today;
    QHash<QString, int> m_widths; // column key -> width (pixels) kept across new searches
    int m_mode = ModeEnquiry;
    bool m_closed = false; // unloaded; the main window may load it again
};
