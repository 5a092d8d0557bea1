#pragma once

// The stock movement enquiry: the company's stock ledger movements across
// products by voucher group and number, movement type, delivery note,
// product group and range and movement date, newest first; the document
// behind a movement opened read-only; export. One shared window.

#include "shell/EnquiryWindow.h"

#include <QDate>

class EnquiryDateRange;
class QCheckBox;
class QLineEdit;
class TDBDate;
class ZqDropdown;
class ZqLabel;
class ZqNumber;

class frmStockEnquiry : public EnquiryWindow {
    Q_OBJECT
public:
    explicit frmStockEnquiry(QWidget* parent = nullptr);

    ZqLabel *lblVoucherGroup = nullptr, *lblVoucherNo = nullptr, *lblMovementType = nullptr,
            *lblDeliveryNote = nullptr, *lblProductGroup = nullptr, *lblDateTo = nullptr;
    ZqLabel* lblProduct[2] = {nullptr, nullptr};
    ZqDropdown *zqddVoucherGroup = nullptr, *zqddMoveType = nullptr, *zqddProdGroup = nullptr;
    ZqDropdown* zqddProduct[2] = {nullptr, nullptr};
    ZqNumber* zqnoVoucherNo = nullptr;
    QLineEdit* txtDeliveryNote = nullptr;
    QCheckBox* chkMoveDate = nullptr;
    TDBDate *c1MoveFrom = nullptr, *c1MoveTo = nullptr;
    QPushButton* cmdView() const { return cmdAction; }

    // The statement of the criteria as they stand (every value bound).
    EnquirySql BuildQuery() const;
    // The voucher group as one column: nested DECODE (CASE on SQL Server)
    // over the types 90, 10 and 901 with the four texts bound.
    static void AppendVoucherGroup(EnquirySql& sql, bool sqlServer, const QString& cn, const QString& grni,
                                   const QString& cos, const QString& other);

    void zqddProdGroup_Click();
    void zqddProduct_Click(int index);

protected:
    QString FormCaption() const override;
    QString TraceName() const override { return QStringLiteral("frmStockEnquiry"); }
    void BuildCriteria() override;
    int SelectionHeightTwips() const override { return 1635; }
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
    void ClearCriteria() override;
    std::vector<QStringList> ExportTitles() const override;
    void FirstActivation() override;
    void AfterSearch(int records) override;
    void OnPopupHidden(const QVariant& Id) override;

private:
    // The Control row's text of a voucher group column ("" for Null).
    static QString controlText(const char* column);
    bool voucherNumberGiven() const;
    bool voucherGroupChosen() const;
    bool oneProduct() const;
    void rewrite(const QString& key, QString& value) const;

    EnquiryDateRange* m_dates = nullptr;
    QDate m_today;
};
