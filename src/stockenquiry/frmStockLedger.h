#pragma once

// The stock ledger of one product: its company quantity, value and average
// cost, its latest figures per warehouse, its movements of a date range
// newest first, the document behind a movement, a manual movement added
// through the stock movement window, export. The menu shows one shared
// window; the stock balances and a purchase order open new ones by Load.

#include "shell/EnquiryWindow.h"

#include <QDate>
#include <QDateTime>

#include <memory>

class EnquiryDateRange;
class QCheckBox;
class TDBDate;
class ZqDropdown;
class ZqLabel;
class ZqNumber;
class clsStockLedger;

class frmStockLedger : public EnquiryWindow {
    Q_OBJECT
    Q_PROPERTY(bool blnEnquiry READ blnEnquiry WRITE setBlnEnquiry)
public:
    explicit frmStockLedger(QWidget* parent = nullptr);
    ~frmStockLedger() override;

    // Shows the ledger of the product: chosen, the dates AsAt - 91 .. AsAt
    // when AsAt is a date after 30/12/1899 (else the load's range), then a
    // Refresh. False (the message shown, nothing queried) for a product the
    // list does not hold.
    Q_INVOKABLE bool Load(const QString& ProductCode, const QDate& AsAt = {});

    bool blnEnquiry() const { return m_enquiry; }
    void setBlnEnquiry(bool on) { m_enquiry = on; }
    QString NewRowId() const { return mstrNewRowId; }

    // Refresh: totals and a new movements query from the fields.
    bool Refresh();
    // Add: the stock movement window for the product, this window disabled.
    void Add();

    ZqLabel *lblProduct = nullptr, *lblUnitIssue = nullptr, *lblQuantity = nullptr, *lblValue = nullptr,
            *lblWAC = nullptr, *lblTo = nullptr;
    ZqDropdown *zqddProduct = nullptr, *zqddIssueUnit = nullptr;
    ZqNumber *zqnoQuantity = nullptr, *zqnoValue = nullptr, *zqnoWAC = nullptr;
    QCheckBox* chkMoveDate = nullptr;
    TDBDate *c1MoveFrom = nullptr, *c1MoveTo = nullptr;
    FlexGrid* fgTotals = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRefresh() const { return cmdSearchNow; }
    QPushButton* cmdView() const { return cmdAction; }

    // The movements statement of the product and dates in the fields.
    EnquirySql BuildQuery() const;
    // The export's heading lines: the caption, the product, the dates while
    // ticked and the moment of the export, each followed by an empty line.
    std::vector<QStringList> ExportTitles() const override;

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmStockLedger"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 2055; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(); }
    QString DefaultSort() const override { return QStringLiteral("[Stock_Ledger_Id] Desc"); }
    QString DefaultSortKey() const override { return QStringLiteral("Updated_At"); }
    int DefaultSortOrder() const override { return 2; }
    void SetupGrid() override;
    QString RowActionCaption() const override;
    QString RowActionName() const override { return QStringLiteral("cmdView"); }
    void RowAction() override;
    void FirstActivation() override;
    void AfterSearch(int records) override;
    void OnPopupHidden(const QVariant& Id) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void zqddProduct_Click(int reason);
    void SetupTotalsGrid();
    void LoadTotals();
    void rewrite(int row, const QString& key, QString& value) const;
    void showResultText();
    void notifyOpener();
    QString productCode() const;
    QString currency() const;

    EnquiryDateRange* m_dates = nullptr;
    std::unique_ptr<clsStockLedger> mclsStockLedger;
    std::unique_ptr<modFlexGridUtil::ColumnWidthMemory> mrsTotalsColWidths;
    QString mstrNewRowId;
    bool m_enquiry = false;
    bool m_values = true;
    bool m_notified = false;
};
