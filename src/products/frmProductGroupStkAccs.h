#pragma once

// Stock Accounts: for one product group, the nominal account each stock
// movement type posts to (900 the stock account, 901 cost of sales, the
// others the contra account of their movement; type 10 is not offered), an
// in-place list-and-edit pop-up of the Product Groups window. Its list is a
// query of its own (the group's rows, shaped with the movement types' names
// and order); after a save or a delete the cached "Product_Group_Stk_Accs"
// is read again, so the postings of this session use the change at once.

#include "masters/frmListEdit.h"

class QLabel;
class QLineEdit;
class ZqDropdown;
class clsNominalAccountBox;

class frmProductGroupStkAccs : public frmListEdit {
    Q_OBJECT
public:
    explicit frmProductGroupStkAccs(QWidget* parent = nullptr);
    ~frmProductGroupStkAccs() override;

    QLabel *lblGroup = nullptr, *lblType = nullptr, *lblAccount = nullptr, *lblName = nullptr;
    QLineEdit *txtGroup = nullptr, *txtAccount = nullptr, *txtName = nullptr;
    ZqDropdown* zqddTypes = nullptr;

    // The opener has set ParentForm, blnEnquiry and LockType.
    Q_INVOKABLE bool Load(int ProdGroupId, const QString& ProdGroupName);
    int ProdGroupId() const { return m_groupId; }
    // The shaped list of the group's rows (the movement types loaded first).
    ado::RecordsetPtr OpenStockAccounts();
    bool RefreshStockAccounts(bool SortOnly) { return RefreshList(SortOnly, false); }
    bool SaveStockAccount() { return SaveRecord(); }
    // Cancel reads the list again.
    void cmdCancel_Click();

protected:
    Caption Title() const override { return {QStringLiteral("ProdGroup0018"), QStringLiteral("Stock Accounts")}; }
    int RightNumber() const override { return 14; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Adjustment_Type_Id"); }
    bool NumericKey() const override { return true; }
    QString DefaultSort() const override { return QStringLiteral("[Sort] Asc, [Adjustment_Type_Id] Asc"); }
    std::vector<ListColumn> ListColumns() const override;
    void FormatListColumn(int col, const QString& field) override;
    QStringList AccountColumns() const override { return {QStringLiteral("Stock_Account")}; }
    std::vector<EntryControl> EntryControls() const override;
    std::vector<RequiredEntry> RequiredEntries() const override;
    bool CheckRecord(QString& message, QWidget*& focus) override;
    bool ValidateControl(QWidget* control) override;
    void SaveToSource(const QString& field, QVariant& value, bool& cancel) override;
    void AfterSave() override;
    void DeleteCurrentRow() override;
    void AfterDelete() override;
    void EditModeSet(bool Editing, bool Existing) override;
    QStringList ExportLines() const override;
    bool RelayoutOnRefresh() const override { return true; }
    int EntryPanelHeightTwips() const override { return 810; }
    void ArrangeControls() override;

private:
    void OnSortRequested();
    void RereadCache();

    clsNominalAccountBox* m_accountBox = nullptr;
    int m_groupId = 0;
    QString m_groupName;
    bool m_cacheStale = false;
};
