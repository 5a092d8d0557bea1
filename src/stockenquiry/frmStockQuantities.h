#pragma once

// Stock quantities: every stock product of the company with its stock (A),
// in picking (B), available (C = A - B), on order (D) and projected
// (E = C + D); the buying advice of the current product opened from it.
// One shared window.

#include "stockenquiry/frmStockListBase.h"

class frmStockQuantities : public frmStockListBase {
    Q_OBJECT
public:
    explicit frmStockQuantities(QWidget* parent = nullptr);

    QPushButton* cmdProjections() const { return cmdAction; }
    EnquirySql BuildQuery() const;

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("Stock Quantity"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1095; }
    EnquirySql Query() override { return BuildQuery(); }
    QString RowActionCaption() const override;
    QString RowActionName() const override { return QStringLiteral("cmdProjections"); }
    QString PopupFormName() const override { return QStringLiteral("frmStockAdvice"); }
    QVariantList PopupLoadArgs(const QString& productCode) const override { return {productCode}; }
    bool RowActionShown() const override;
    bool ActionAvailable() const override;
    std::vector<EnquiryGrid::Column> FigureColumns() const override;
    void AfterLayout() override;

private:
    bool picking() const;
};
