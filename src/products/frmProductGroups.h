#pragma once

// Product Groups: the company's product groups with their revenue account,
// cost centre, three tax codes, service and prices-include-VAT flags, status
// and the group whose stock accounts they share, an in-place list-and-edit
// window over the cached "Product_Groups" rows. The wording follows the home
// country (VAT with the intra-EC fields in the EC, Tax and Export elsewhere);
// the list is grouped by status and sorts on its first four columns. A new
// group takes the highest id of all companies + 1 under the table's write
// lock and, with picking on, the pick group chosen before the transaction.
// A group is not deleted while active, used by orders, purchase orders or
// products, holding stock accounts or named by another group's "same as".
// "Accounts..." opens the group's stock accounts. Right 14 to change anything.

#include "masters/frmListEdit.h"

#include <QSize>

#include <array>
#include <memory>

class IPickGroupAllocation;
class QLabel;
class QLineEdit;
class ZqCheckBox;
class ZqDropdown;
class clsNominalAccountBox;

class frmProductGroups : public frmListEdit {
    Q_OBJECT
public:
    explicit frmProductGroups(QWidget* parent = nullptr);
    ~frmProductGroups() override;

    QLabel *lblGroup = nullptr, *lblService = nullptr, *lblIncVAT = nullptr, *lblStatus = nullptr, *lblCC = nullptr,
           *lblGroupAs = nullptr;
    std::array<QLabel*, 2> lblRA{};
    std::array<QLabel*, 3> lblVATType{};
    QLineEdit *txtGroup = nullptr, *txtAccount = nullptr, *txtName = nullptr;
    ZqCheckBox *zqchkService = nullptr, *zqchkIncVAT = nullptr;
    ZqDropdown *zqddStatus = nullptr, *zqddCC = nullptr, *zqddGroup = nullptr;
    std::array<ZqDropdown*, 3> zqddVATType{};
    QPushButton* cmdAccounts = nullptr;

    bool LoadForm() override;
    // The wording and columns of the home country (every activation).
    void Form_Activate();
    using frmListEdit::RefreshList;
    bool RefreshList(bool SortOnly) { return frmListEdit::RefreshList(SortOnly, false); }
    using frmListEdit::SetEditMode;
    void SetEditMode(bool Editing) { frmListEdit::SetEditMode(Editing, Editing && mode() == EditingMode); }
    // Save's checks and the transaction; true when the group was saved.
    bool SaveProductGroup() { return SaveRecord(); }
    void DeleteProductGroup() { cmdDelete_Click(); }
    void cmdAccounts_Click();

    int CostCentreRule() const { return m_costCentreRule; }
    bool HomeCountryIsEC() const;
    // Whether another group names this one as "same as" or it has stock accounts.
    static bool IsReferenced(int productGroupId);
    // The restored size worked out at load, and the minimum size.
    QSize RestoredSize() const { return m_restoredSize; }

protected:
    Caption Title() const override;
    int RightNumber() const override { return 14; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Product_Group_Id"); }
    bool NumericKey() const override { return true; }
    QString DefaultSort() const override { return QStringLiteral("[Status] Asc, [Product_Group_Name] Asc"); }
    QString FixedSortField() const override { return QStringLiteral("Status"); }
    std::vector<ListColumn> ListColumns() const override;
    void FormatListColumn(int col, const QString& field) override;
    QStringList AccountColumns() const override { return {QStringLiteral("Revenue_Account")}; }
    std::vector<EntryControl> EntryControls() const override;
    std::vector<RequiredEntry> RequiredEntries() const override;
    bool CheckRecord(QString& message, QWidget*& focus) override;
    bool ValidateControl(QWidget* control) override;
    bool CanDelete() override;
    void DeleteCurrentRow() override;
    void AfterDelete() override;
    void AfterSave() override;
    void NewRowDefault(const QString& field, QVariant& value) override;
    void SaveToSource(const QString& field, QVariant& value, bool& cancel) override;
    void GridLaidOut() override;
    void EditModeSet(bool Editing, bool Existing) override;
    void SaveWithinTransaction() override;
    void SaveRolledBack() override;
    int EntryPanelHeightTwips() const override { return 1260; }
    void ArrangeControls() override;

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyOwnCaptions();
    void ApplyGridCaptions(bool ec);
    void PlaceEntryFields();
    void WorkOutSizes();
    void SetAccountsButton();
    void OnServiceClick(int reason);
    int CurrentGroupId() const;
    // The first delete refusal for the group (empty: none).
    QString DeleteRefusal(int groupId) const;
    QString RequiredMessage(const QString& caption) const;

    clsNominalAccountBox* m_accountBox = nullptr;
    std::unique_ptr<IPickGroupAllocation> m_pick;
    int m_pickGroup = 0;
    int m_costCentreRule = 0;
    int m_newGroupId = 0;
    bool m_stockValues = true;
    bool m_activatedOnce = false;
    bool m_maximised = false;
    QSize m_restoredSize;
};
