#pragma once

// The sales statistics: every product of the company with its current
// stock beside the quantities and values sold and returned on completed
// deliveries, for a customer, a delivery country and a date range by order
// or despatch date. Returns count by the delivery they return. The
// criteria of the shown result decide the default button and go with the
// drill-down (Analysis...), a new product sales enquiry of the current
// row's product. The Sales menu keeps one window across its close: each
// opening loads it again with its defaults and first search, while the
// column widths and the first activation belong to the object.

#include "shell/EnquiryWindow.h"

#include <QDate>
#include <QVariant>

class EnquiryDateRange;
class QCheckBox;
class TDBDate;
class ZqDropdown;
class ZqLabel;
class frmProductSalesEnquiry;

class frmSalesStatistics : public EnquiryWindow {
    Q_OBJECT
public:
    // The criteria of a search: delivery country, customer account (as the
    // list gives it), date kind ("0" order date, "2" despatch date), date
    // switch (1 on, 0 off), From and To. Unset before the first search.
    struct Criteria {
        QVariant country, customer, dateKind, dateSwitch, from, to;
    };

    explicit frmSalesStatistics(QWidget* parent = nullptr);

    ZqLabel *lblTo = nullptr, *lblCustomer = nullptr, *lblCountry = nullptr;
    ZqDropdown *zqddDates = nullptr, *zqddCustomers = nullptr, *zqddCountries = nullptr;
    QCheckBox* chkDates = nullptr;
    TDBDate *c1DateFrom = nullptr, *c1DateTo = nullptr;
    QPushButton* cmdSales() const { return cmdAction; }

    // Load: defaults, then the first search; false (reported) when it fails,
    // and the window is unloaded again.
    bool LoadForm() override;
    // A search records its criteria as the shown criteria; every success
    // ends with SetDefaultButton. A failure leaves grid, sort and shown
    // criteria as they were.
    bool RefreshData(bool SortOnly) override;
    void SetupGrid() override;
    void SizeColumns();
    // Any criterion differs from the shown criteria (Null and Empty known).
    bool CriteriaChanged() const;
    // Unchanged criteria: Sales enabled and the default button exactly with
    // rows, else Search Now the default; changed: Search Now the default,
    // Sales as it was.
    void SetDefaultButton();
    void chkDates_Click();

    Criteria CurrentCriteria() const;
    const Criteria& ShownCriteria() const { return m_shown; }
    // The statement of the criteria. The sums read Orders only where a
    // criterion needs it, or always with withOrders (the same rows).
    static EnquirySql BuildQuery(const Criteria& criteria, bool withOrders = false);
    static bool NeedsOrders(const Criteria& criteria);

    // The drill-down: a new product sales enquiry of the current row with
    // the shown criteria, shown and searched; nullptr while Sales is
    // disabled or when it did not load.
    frmProductSalesEnquiry* OpenProductSales();

    std::vector<QStringList> ExportTitles() const override;

protected:
    QString FormCaption() const override;
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1635; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(CurrentCriteria()); }
    QString DefaultSort() const override;
    QString DefaultSortKey() const override { return QStringLiteral("Product_Group_Name"); }
    int DefaultSortOrder() const override { return 1; }
    QString RowActionCaption() const override;
    QString RowActionName() const override { return QStringLiteral("cmdSales"); }
    void RowAction() override { OpenProductSales(); }
    void ClearCriteria() override;
    void FirstActivation() override;
    void AfterSearch(int) override {}
    void BeforeRefresh(bool SortOnly) override;
    bool DefaultFollowsFocus() const override { return false; }
    void closeEvent(QCloseEvent* event) override;

private:
    bool hasRows() const;
    bool loadAgain();
    bool firstSearch();
    void unloaded();

    EnquiryDateRange* m_dates = nullptr;
    Criteria m_shown;
    QDate m_today; // the server's date at the load
    bool m_fresh = false;  // the refresh running is a new search
    bool m_closed = false; // unloaded; the main window loads the same object again
    bool m_framed = false; // the frame's own load has run
};
