#pragma once

// The intra-EC trade statistics: the net value and net mass of the goods
// invoiced to other countries (sales) or taken back (returns), summed per
// commodity code and delivery country in the seven columns of a statistics
// declaration, optionally over a date range and for one customer, delivery
// address, country or commodity code. The main window keeps one window per
// mode (ForSales, set before the load). The sales export carries the
// declaration's header record above the lines.

#include "shell/EnquiryWindow.h"

#include <QDate>

class EnquiryDateRange;
class QCheckBox;
class QLineEdit;
class TDBDate;
class ZqDropdown;
class ZqLabel;

class frmIntrastat : public EnquiryWindow {
    Q_OBJECT
    Q_PROPERTY(bool ForSales READ ForSales WRITE setForSales)
public:
    explicit frmIntrastat(QWidget* parent = nullptr);

    bool ForSales() const { return m_forSales; }
    void setForSales(bool on) { m_forSales = on; }

    QCheckBox* chkInvDate = nullptr;
    TDBDate *c1InvFrom = nullptr, *c1InvTo = nullptr;
    ZqLabel *lblTo = nullptr, *lblCountry = nullptr, *lblCustomer = nullptr, *lblDeliveryAddress = nullptr,
            *lblCommodity = nullptr;
    ZqDropdown *zqddCountries = nullptr, *zqddCustomers = nullptr, *zqddDeliveryAddress = nullptr;
    QLineEdit* txtCommodity = nullptr;

    // The statement of one pass (A: lines with a warehouse, or every sales
    // line; B: returned lines without one), every value bound.
    EnquirySql BuildQuery(bool passB) const;

    // Search Now: the grid filled by the passes of the mode; Export enabled
    // exactly while the grid holds lines.
    bool SearchNow() override;
    bool RefreshData(bool SortOnly) override;

    void chkInvDate_Click();
    void zqddCustomers_Click();

    bool LoadForm() override;
    // Sales: the declaration's header record (one row of ten cells); returns: none.
    std::vector<QStringList> ExportTitles() const override;
    // The company VAT number from its first blank on, trimmed (the whole
    // number without a blank).
    static QString VATNumberWithoutPrefix(const QString& vatRegNo);

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmIntrastat"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1035; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(false); }
    QString DefaultSort() const override { return QStringLiteral("Col1 Asc, Col2 Desc"); }
    void SetupGrid() override;
    void ClearCriteria() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void emptyGrid();
    void appendRows(const ado::RecordsetPtr& rs);

    EnquiryDateRange* m_dates = nullptr;
    bool m_forSales = false;
    bool m_closed = false; // unloaded; the main window may load the same object again
};
