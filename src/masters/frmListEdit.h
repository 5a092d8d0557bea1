#pragma once

// The list-and-edit window: the base of every master-data window. A grid
// (fgData) lists the rows of one recordset, a binding source (dbsData) over
// the same recordset binds the entry controls, and a fixed set of buttons
// drives it. Two kinds:
//   - InPlace: the entry controls sit in the entry panel (fraDataEntry)
//     below the grid; Add and Edit switch the window into editing, Save and
//     Cancel end it.
//   - PopupEditing: Add and Edit open a pop-up editor for one row (the
//     window's OpenEditor); the window itself never edits, has no Save or
//     Cancel, and in read-only mode Edit reads "&View" and opens the pop-up
//     read-only.
//
// A window derives from it, builds its entry controls inside fraDataEntry
// (each with a DataField) and names its specifics through the virtual hooks
// below: its title, right, recordset, key, grid columns, default sort,
// required entries, checks, delete refusals, defaults and further fields.
// The routines (RefreshList, LayoutGrid, SetEditMode, CheckCurrentRow,
// RememberPosition, RestorePosition, SaveRecord, DeleteRecord, ApplyCaptions) and the
// button actions are public so that tests and the main window drive them.
//
// Every save and delete runs in one clsTransactionGuard on the shared
// connection, and checks the window's right where it writes (a button
// enabled by mistake writes nothing). Every action catches at its top and
// reports.
//
// The window is a LoadableForm: ShowForm runs LoadForm once (rights, lock
// type, captions, list; false unloads it). Closing asks about unsaved
// changes and deletes the window, so the next opening builds a new one. As
// a pop-up of another window it has `ParentForm`, `blnEnquiry` and
// `LockType`, set before it is loaded; it calls its opener's PopupHidden
// when it unloads.

#include "core/modAppPublic.h"
#include "masters/clsEditModes.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DataBindingSource;
class FlexGrid;
class QFrame;
class QLabel;
class QPushButton;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class clsListGrid;

class frmListEdit : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(bool blnEnquiry READ blnEnquiry WRITE setBlnEnquiry)
    Q_PROPERTY(int LockType READ LockType WRITE setLockType)
public:
    enum Kind { InPlace, PopupEditing };
    using Mode = clsEditModes::Mode;
    static constexpr Mode ViewMode = clsEditModes::ViewMode, EditingMode = clsEditModes::EditingMode,
                          AddingMode = clsEditModes::AddingMode;

    ~frmListEdit() override;

    // --- controls of the pattern ---------------------------------------------
    ZqFormHeader* LDXFormHeader = nullptr;
    ZqFrame* zqfraData = nullptr;
    FlexGrid* fgData = nullptr;
    QFrame* fraDataEntry = nullptr; // in-place kind only (hidden otherwise)
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;
    DataBindingSource* dbsData = nullptr;
    ZqForm* LDXForm = nullptr;
    clsListGrid* ListGrid = nullptr;

    // --- state -----------------------------------------------------------------
    Kind kind() const { return m_kind; }
    bool ReadOnly() const { return m_readOnly; }
    Mode mode() const { return m_modes->mode(); }
    QString NewKey() const { return m_newKey; }
    QObject* PopupForm() const { return m_popupForm; }
    void setPopupForm(QObject* form) { m_popupForm = form; }
    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    bool blnEnquiry() const { return m_readOnly; }
    void setBlnEnquiry(bool on) { m_readOnly = on; }
    int LockType() const { return m_lockType; }
    void setLockType(int lockType) { m_lockType = lockType; }
    // True while the binding source's recordset holds changes not yet in
    // the database (a row being added, a save whose commit failed).
    bool HasPendingChanges() const;
    // True after a save failed at its commit: Save sends the pending rows
    // again even though the entries equal the row.
    bool UnsavedRows() const { return m_unsavedRows; }

    // --- routines of the pattern ---------------------------------------------------
    bool LoadForm() override;
    bool RefreshList(bool SortOnly, bool Reload);
    void LayoutGrid();
    void SetEditMode(bool Editing, bool Existing);
    bool CheckCurrentRow();
    void RememberPosition();
    void RestorePosition();
    bool SaveRecord();
    // Delete's steps up to the row's deletion (right, re-read, refusals,
    // confirmation); true when the deletion ran, done or failed.
    bool DeleteRecord();
    void ApplyCaptions();
    // The validation of the control that has the focus (as when it loses it);
    // false when it refuses. The binding source calls it before it saves;
    // inside SaveRecord, which validated first, it passes.
    Q_INVOKABLE bool ValidateControls();
    // The call-back of every pop-up this window opens.
    Q_INVOKABLE virtual void PopupHidden(const QVariant& Id = {});

    // --- user actions ------------------------------------------------------------------
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdExport_Click();
    void cmdClose_Click();

    // Replaces the hook of the transaction steps (tests make begin or commit fail).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

protected:
    explicit frmListEdit(Kind kind, QWidget* parent = nullptr);

    // --- what each window says ------------------------------------------------------
    struct Caption {
        QString key, english;
    };
    // The window's caption and header title.
    virtual Caption Title() const = 0;
    // The right (UserHasRight number) that lets the user change the rows.
    virtual int RightNumber() const = 0;
    // The list's recordset (requery: read again from the database), opened
    // with LockType(). A database error reaches RefreshList.
    virtual ado::RecordsetPtr ListRecordset(bool requery) = 0;
    // The key column and its type.
    virtual QString KeyField() const = 0;
    virtual bool NumericKey() const { return false; }
    // A key of amounts with decimals (compared as amounts).
    virtual bool DecimalKey() const { return false; }
    // "[Field] Asc" or several fields; its first field is the initial sort column.
    virtual QString DefaultSort() const = 0;
    // A field always sorted first (empty: none).
    virtual QString FixedSortField() const { return {}; }
    struct ListColumn {
        QString field;
        QLabel* label = nullptr; // header = its caption without ":"
        int widthTwips = 0;
    };
    // The grid's columns in order; every other field is hidden.
    virtual std::vector<ListColumn> ListColumns() const = 0;
    // Further settings of a list column (format, alignment) once it is at its position.
    virtual void FormatListColumn(int col, const QString& field)
    {
        (void)col;
        (void)field;
    }
    // Account columns (by field) shown "@.@@@@@@".
    virtual QStringList AccountColumns() const { return {}; }
    struct EntryControl {
        QWidget* control = nullptr;
        bool key = false;         // on only while adding
        bool displayOnly = false; // a looked-up text: never on
    };
    // The entry controls in tab order.
    virtual std::vector<EntryControl> EntryControls() const { return {}; }
    struct RequiredEntry {
        QWidget* control = nullptr; // its Text is tested, trimmed
        QLabel* label = nullptr;    // caption for the message
    };
    virtual std::vector<RequiredEntry> RequiredEntries() const { return {}; }
    // The window's own checks after the required entries: false with the
    // message and the control to focus.
    virtual bool CheckRecord(QString& message, QWidget*& focus)
    {
        (void)message;
        (void)focus;
        return true;
    }
    // The validation of one control (the focused one when saving): false
    // refuses (the control's own message has been shown).
    virtual bool ValidateControl(QWidget* control)
    {
        (void)control;
        return true;
    }
    // The window's own delete refusals for the current row: false refuses
    // (its message shown through LDXForm).
    virtual bool CanDelete() { return true; }
    // Why the current row may not be deleted now (empty: it may), without a
    // message: asked again inside the delete's transaction under the
    // company's write lock.
    virtual QString DeleteRefusal() { return {}; }
    // DataReadFromSource with reason 1: the defaults of a new row.
    virtual void NewRowDefault(const QString& field, QVariant& value)
    {
        (void)field;
        (void)value;
    }
    // DataSaveToSource: further fields the window fills or trims ("Company"
    // and the new key are done by the base).
    virtual void SaveToSource(const QString& field, QVariant& value, bool& cancel)
    {
        (void)field;
        (void)value;
        (void)cancel;
    }
    // After a successful save: the new key becomes current, then by default
    // the position is restored in view mode; a window may re-read instead.
    virtual void AfterSave();
    // After a delete (done or failed): by default the list is read afresh.
    virtual void AfterDelete();
    // Whether Delete re-reads the current row before it asks (default true).
    virtual bool ResyncBeforeDelete() const { return true; }
    // The delete of the current row once confirmed (default: through the
    // binding source in one transaction); reports its own failure.
    virtual void DeleteCurrentRow();
    // The list failure at load or refresh (default: ZqMsg_Fail_List).
    virtual void ShowListFailure(int errNumber, const QString& description);
    // Title lines of the export between the caption and "Created on".
    virtual QStringList ExportLines() const { return {}; }
    // Whether a refresh unbinds the grid first and lays it out again (a
    // new recordset gives the grid its raw columns: off only for a window
    // that lays the grid out itself).
    virtual bool RelayoutOnRefresh() const { return true; }
    // Pop-up kind: opens the editor (adding: a new row, else the current row).
    virtual void OpenEditor(bool adding) { (void)adding; }
    // The entry panel's height in twips (in-place kind).
    virtual int EntryPanelHeightTwips() const { return 0; }
    // Twips between the header and the data frame for the window's own controls.
    virtual int TopPanelHeightTwips() const { return 0; }
    // The list after CheckCurrentRow found the row gone or unreadable.
    virtual void RefreshAfterCheck() { RefreshList(false, false); }
    // Further steps of a window: after LayoutGrid, after SetEditMode, inside
    // the save's transaction once the row is written (raising fails the
    // save), and after a save was rolled back.
    virtual void GridLaidOut() {}
    virtual void EditModeSet(bool Editing, bool Existing)
    {
        (void)Editing;
        (void)Existing;
    }
    virtual void SaveWithinTransaction() {}
    virtual void SaveRolledBack() {}
    // True while the binding source writes the row inside the save's transaction.
    bool SavingRow() const { return m_savingRow; }
    // Whether the binding source's field is the named one, in any case (the
    // lengths first, then the exact spelling: the save asks this for every field).
    static bool IsField(const QString& field, QStringView name)
    {
        return field.size() == name.size() && (QStringView(field) == name || field.compare(name, Qt::CaseInsensitive) == 0);
    }

    // Builds the window's size: fixed (no maximise or minimise button), or
    // resizable with a minimum; then lays the controls out.
    void SetFixedSizeTwips(int width, int height);
    void SetMinimumSizeTwips(int width, int height);
    // Places the controls with 120-twip margins in the current size (a
    // window with its own layout replaces it).
    virtual void ArrangeControls();
    // The caption of a label without its ":".
    static QString CaptionOf(const QLabel* label);
    // The window's messages (exclamation icon, OK).
    int ShowWarning(const QString& prompt);
    // Refuses a write without the window's right: false with the message.
    bool CheckRightToWrite(int failStyle);
    // The key entry's caption (its required label), else the window's.
    QString KeyCaption() const;
    bool refreshOnce(bool SortOnly, bool Reload);
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    // The caption as shown (translated).
    QString CaptionText() const;
    // A new key captured while saving becomes the current-row key and is cleared.
    void AdoptNewKey();

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onDataSaveToSource(const QString& field, QVariant& value, bool& cancel);
    void onDataReadFromSource(const QString& field, QVariant& value, int reason);
    bool queryUnload();

    Kind m_kind;
    bool m_readOnly = false;
    int m_lockType = ado::adLockBatchOptimistic;
    std::unique_ptr<clsEditModes> m_modes;
    QString m_newKey;
    QPointer<QObject> m_popupForm, m_parentForm;
    clsTransactionGuard::Hook m_transactionHook;
    bool m_unsavedRows = false; // a save reached the commit and failed: its rows are pending
    bool m_savingRow = false;
};
