#pragma once

// Stock balances: every stock product of the company with its quantity,
// value and average cost at the end of a day, for all warehouses or one;
// the stock ledger of the current product opened from it. One shared window.

#include "stockenquiry/frmStockListBase.h"

class TDBDate;
class ZqDropdown;
class ZqLabel;

class frmStockBalances : public frmStockListBase {
    Q_OBJECT
public:
    explicit frmStockBalances(QWidget* parent = nullptr);

    ZqLabel *lblAsAt = nullptr, *lblWarehouse = nullptr;
    TDBDate* c1AsAt = nullptr;
    ZqDropdown* zqddWarehouse = nullptr;
    QPushButton* cmdLedger() const { return cmdAction; }

    // The chosen warehouse (0 for all).
    int ChosenWarehouse() const;
    // The statement of the fields as they stand.
    EnquirySql BuildQuery() const;
    std::vector<QStringList> ExportTitles() const override;

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("Stock Balances"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1095; }
    void LayoutCriteria(int width) override;
    bool OnLoad() override;
    EnquirySql Query() override { return BuildQuery(); }
    QString RowActionCaption() const override;
    QString RowActionName() const override { return QStringLiteral("cmdLedger"); }
    QString PopupFormName() const override { return QStringLiteral("frmStockLedger"); }
    QVariantList PopupLoadArgs(const QString& productCode) const override;
    std::vector<EnquiryGrid::Column> FigureColumns() const override;
    void AfterLayout() override;

private:
    bool m_warehouses = false;
};
