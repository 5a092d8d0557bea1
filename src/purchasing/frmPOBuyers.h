#pragma once

// Our Buyers: the company's purchasing buyers with their PO limits, a
// list-and-edit window of the pop-up kind over the cached "PO_Buyers"
// recordset (shared with the other windows of the session). Register opens
// the user list ("frmUsersList", disabled while that form is not
// registered), Edit/View the buyer pop-up (frmBuyerContact mode 2). Delete
// refuses active buyers and buyers named on any purchase order of the
// company; its checks and the delete run in one transaction under the
// company's Control row lock. Right 16 to change anything.

#include "masters/frmListEdit.h"

#include <QString>
#include <QVariant>

class frmPOBuyers : public frmListEdit {
    Q_OBJECT
public:
    explicit frmPOBuyers(QWidget* parent = nullptr);
    ~frmPOBuyers() override;

    // Register is the pattern's Add button.
    QPushButton* cmdRegister() const { return cmdAdd; }

    bool LoadForm() override;
    void SetBuyersCaptions();
    // Refills the list; the buyer of that User_Id becomes current (0: the
    // first buyer). The user's sort is kept.
    Q_INVOKABLE void PopulateBuyers(int Id);
    // -1: a buyer was registered (its pop-up opens for it), a User_Id: the
    // buyer saved, 0: nothing.
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {}) override;
    // The pop-up placed over this window, which is disabled until it closes.
    void ShowPopupForm(QWidget* popup);

    void cmdRegister_Click();
    void cmdEdit_Click();

    int SortCol() const { return mlngSortCol; }
    int SortOrder() const { return mintSortOrder; }
    bool EditAdd() const { return mblnEditAdd; }
    // The User_Id of the current row (0: none).
    int CurrentUserId() const;
    // Whether the user list to register buyers from is available.
    static bool RegisterAvailable();

    // Tests: called inside the delete's transaction before the row is sent;
    // a hook that raises makes the delete fail.
    using DeleteHook = std::function<void()>;
    void SetDeleteHook(DeleteHook hook) { m_deleteHook = std::move(hook); }

protected:
    Caption Title() const override;
    int RightNumber() const override { return 16; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("User_Id"); }
    bool NumericKey() const override { return true; }
    QString DefaultSort() const override { return QStringLiteral("[QLA_User_Name] Asc"); }
    std::vector<ListColumn> ListColumns() const override;
    void FormatListColumn(int col, const QString& field) override;
    void GridLaidOut() override;
    void EditModeSet(bool Editing, bool Existing) override;
    bool RelayoutOnRefresh() const override { return true; }
    bool ResyncBeforeDelete() const override { return false; }
    bool CanDelete() override;
    void DeleteCurrentRow() override;
    void AfterDelete() override;
    void OpenEditor(bool adding) override;

private:
    // The current buyer's refusal (empty: none), from the database.
    QString DeleteRefusal(int userId, int status) const;
    void SizeToList();
    void SetButtons();
    void MarkRows(int Id);
    bool HasBuyerRow() const;

    int mlngSortCol = -1, mintSortOrder = 1;
    bool mblnEditAdd = false;
    bool m_requery = false; // the next list read re-reads the cache key
    int m_deletedRow = -1;  // the grid row of the buyer just deleted
    DeleteHook m_deleteHook;
};
