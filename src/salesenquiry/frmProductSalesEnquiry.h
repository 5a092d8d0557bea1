#pragma once

// The product sales enquiry: the order lines of one product, narrowed by
// customer, delivery address, delivery country, status and a date range,
// with the customer's e-mail, the value returned against each invoice on
// request, and the total quantity and value of the listed lines. View opens
// the delivery of a line read-only in a new order window. The Sales menu
// keeps one window; the sales statistics make a new one per drill-down, set
// its criteria controls and call OpenForm.

#include "platform/base/Money.h"
#include "shell/EnquiryWindow.h"

#include <QDate>

#include <utility>
#include <vector>

class EnquiryDateRange;
class QCheckBox;
class TDBDate;
class ZqDropdown;
class ZqLabel;
class ZqNumber;

class frmProductSalesEnquiry : public EnquiryWindow {
    Q_OBJECT
public:
    explicit frmProductSalesEnquiry(QWidget* parent = nullptr);

    ZqLabel *lblProduct = nullptr, *lblCustomer = nullptr, *lblCountry = nullptr, *lblTotalQty = nullptr,
            *lblTo = nullptr, *lblDeliveryAddress = nullptr, *lblStatus = nullptr, *lblTotalVal = nullptr;
    ZqDropdown *zqddProduct = nullptr, *zqddCustomers = nullptr, *zqddCountries = nullptr, *zqddDates = nullptr,
               *zqddDeliveryAddress = nullptr, *zqddStatus = nullptr;
    ZqNumber *zqnoTotalQty = nullptr, *zqnoTotalVal = nullptr;
    QCheckBox *chkDates = nullptr, *chkReturns = nullptr;
    TDBDate *c1DateFrom = nullptr, *c1DateTo = nullptr;
    QPushButton* cmdView() const { return cmdAction; }

    // Search Now with the criteria already in the controls, then the load's
    // busy pointer released when it is still pushed. True whatever was found.
    Q_INVOKABLE bool OpenForm();

    // The totals of the listed lines from their quantity and value cell texts
    // (an empty cell counts 0): the quantity as a whole number, its running
    // total rounded halves to even after each line; the value summed.
    struct Totals {
        Money quantity, value;
    };
    static Totals LineTotals(const std::vector<std::pair<QString, QString>>& quantityAndValue);

    // The statement of the criteria as they stand (every value bound).
    EnquirySql BuildQuery() const;

    void chkDates_Click();
    void zqddCustomers_Click();
    void zqddProduct_Click();
    void chkReturns_Click();

    bool LoadForm() override;
    std::vector<QStringList> ExportTitles() const override;

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmProductSalesEnquiry"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1635; }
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
    void closeEvent(QCloseEvent* event) override;

private:
    void rewrite(const QString& key, QString& value) const;
    void setTotals();
    void setDateDefaults();
    bool pickingEnabled() const;

    EnquiryDateRange* m_dates = nullptr;
    QDate m_today;
    bool m_closed = false; // unloaded; the main window may load the same object again
};
