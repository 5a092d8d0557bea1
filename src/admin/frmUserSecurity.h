#pragma once

// The users of the company and their rights: one row per active user, one
// check-box column per right the configuration shows (two header rows, the
// name and user columns frozen). An administrator (right 21) edits the
// rights in the grid and saves them, registers accounting users (Add:
// frmUsersList) and removes users; others only view. Rights 2 in a cell:
// not available (its prerequisite is not granted), stored as 0.
//
// The save writes only the cells changed since the last refill, each changed
// row by one UPDATE conditioned on the values read, all in one transaction;
// a row changed meanwhile by somebody else fails the save (nothing written).

#include "core/modAppPublic.h"
#include "masters/clsTransactionGuard.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <vector>

class FlexGrid;
class QPushButton;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class clsListGrid;

class frmUserSecurity : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
public:
    enum State { ViewState, ReadOnlyState, EditState };
    struct ColumnDef;

    explicit frmUserSecurity(QWidget* parent = nullptr);
    ~frmUserSecurity() override;

    ZqFormHeader* LDXFormHeader = nullptr;
    ZqFrame* zqfraData = nullptr;
    FlexGrid* fgData = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;
    ZqForm* LDXForm = nullptr;
    clsListGrid* ListGrid = nullptr;

    QObject* PopupForm() const { return m_popupForm; }
    void setPopupForm(QObject* form) { m_popupForm = form; }
    bool ReadOnly() const { return mblnReadOnly; }
    bool ChangesPending() const { return mblnChanged; }
    State state() const;
    int MinHeightTwips() const { return mlngMinHeight; }
    static constexpr int MinWidthTwips = 13230;

    bool LoadForm() override;

    // Refills the grid from the database and selects the user (0 or less: the first).
    Q_INVOKABLE void PopulateUsers(int Id);
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});
    // A click or key on a cell: mode -1 toggles, 0 clears, 1 sets.
    void SetRightCell(int row, int col, int mode);
    void ShadeUserRows();
    bool SaveUsers();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdExport_Click();
    void cmdClose_Click();

    // The user id of a data row (0 for a header row).
    int UserIdAt(int row) const;
    // The grid column of a column key (-1 when none).
    int Col(const QString& key) const;

    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsAdministrator() const;
    void ShowNoRight();
    void SetEditMode(bool editing);
    void ApplyState();
    void BuildColumns();
    void ApplyCaptions();
    void SizeWindow();
    void SelectUser(int id);
    bool IsRightsCol(int col) const;
    bool Unavailable(int row, int col) const;
    void onClick();
    void onDblClick();
    void onKeyDown(int& key, int shift);
    void onBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void RemoveUser(int userId);
    void RereadUsers();

    std::vector<const ColumnDef*> m_shown, m_hidden;
    // The values read at the last refill, by user and column.
    QHash<int, QHash<QString, QVariant>> m_read;
    bool mblnReadOnly = true;
    bool mblnChanged = false;
    bool mblnEditing = false;
    bool m_sorted = false;
    bool m_opened = false;
    int mlngMinHeight = 0;
    QPointer<QObject> m_popupForm;
    clsTransactionGuard::Hook m_transactionHook;
};
