#pragma once

// The pop-up editor of one row: the base of the delivery address, the buyer
// and contact and the product editors. A binding source (dbsData) over a clone of a
// cached recordset binds the window's controls; OK validates, saves and
// closes, Cancel (Close when read-only) discards and closes, and every close
// asks about unsaved changes.
//
// The pop-up convention (shell/modPopups): the opener sets `ParentForm` (and
// `blnEnquiry` for read-only use), calls the window's `Load`, shows it; when
// the window unloads it calls the opener's `PopupHidden` with the key of the
// row it committed, or 0.
//
// Saving: one transaction on the shared connection; the table's write lock
// first (PostgreSQL: SHARE ROW EXCLUSIVE; SQLite: the write transaction), so
// that a new key (the highest of the whole table + 1, drawn while the binding
// source saves) is unique, with the primary key behind it. The window's right
// is checked where it writes. A failed save keeps the window open with the
// entries and the row pending for a retry; a close without a committed save
// cancels the pending change, so the shared cache never shows a row the
// database lacks. "Yes" to the close question runs the validation of OK.

#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class DataBindingSource;
class QLabel;
class QLineEdit;
class ZqDropdown;
class QPushButton;
class ZqForm;

class frmPopupEditor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(bool blnEnquiry READ blnEnquiry WRITE setBlnEnquiry)
public:
    ~frmPopupEditor() override;

    ZqForm* LDXForm = nullptr;
    DataBindingSource* dbsData = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    bool blnEnquiry() const { return m_enquiry; }
    void setBlnEnquiry(bool on) { m_enquiry = on; }

    // Read-only: opened with blnEnquiry, or the user lacks the window's right.
    bool ReadOnly() const { return m_readOnly; }
    // The key of the row committed by this window (0 until a save committed).
    int SavedId() const { return m_savedId; }
    // The user changed a value, or a failed save left the row pending.
    virtual bool HasChanges();

    void cmdOK_Click();
    void cmdCancel_Click();

    enum SaveResult { NothingSaved, Saved, SaveFailed };
    // The save of the binding source's row in one transaction (see above);
    // a window with more to write replaces it.
    virtual SaveResult SaveRecord();

    // Replaces the hook of the transaction steps (tests make begin or commit fail).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

    // A text of the language file with its English default.
    static QString lgs(const QString& key, const QString& english, int suffix = 0, const QString& sub1 = {});
    // The caption of a label without its ":".
    static QString CaptionOf(const QLabel* label);

protected:
    explicit frmPopupEditor(QWidget* parent = nullptr);

    // The table (own schema) and its key column.
    virtual QString TableName() const = 0;
    virtual QString KeyField() const = 0;
    // The right (UserHasRight number) that lets the user save, for this opener.
    virtual int RightNumber() const = 0;
    // The checks of OK in their order: false after the message, with the
    // focus on the field.
    virtual bool ValidateEntries() = 0;
    // The message for a row a unique index refused (empty: the failure itself).
    virtual QString DuplicateMessage() const { return {}; }
    // DataSaveToSource of the window's own fields ("Company" and the key are
    // done here).
    virtual void SaveToSource(const QString& field, QVariant& value)
    {
        (void)field;
        (void)value;
    }
    // DataReadFromSource of the window's fields.
    virtual void ReadFromSource(const QString& field, QVariant& value, int reason)
    {
        (void)field;
        (void)value;
        (void)reason;
    }

    // Twips to pixels (15 a pixel).
    static int px(int twips);
    // A label, and a text box bound to a field (none when empty), placed in
    // twips on the parent.
    static QLabel* AddLabel(QWidget* parent, const char* name, int left, int top, int width, int height);
    static QLineEdit* AddTextBox(QWidget* parent, const char* name, const QString& field, int left, int top, int width,
                                 int height);

    // The status list: Active 1, Inactive 2 (and Closed 9), the code bound and hidden.
    static void FillStatusList(ZqDropdown* list, bool withClosed);

    // The opener's window name ("frmSalesOrders"); empty when none.
    QString OpenerName() const;
    bool OpenedBy(const char* formName) const;
    // Read-only from blnEnquiry and the right; set by the window's Load.
    void DecideReadOnly();
    // Binds the recordset and shows the row whose key is Id (false when it is
    // not there: the message has been shown), or adds a new row for Id 0.
    bool BindRecord(const ado::RecordsetPtr& rs, int Id);
    // The buttons by the read-only state, placed 120 twips from the inner
    // right and bottom edges.
    void ArrangeButtons();
    // A warning (exclamation box) with the focus on a control.
    void Refuse(const QString& prompt, QWidget* focus);
    // The "%1 is required" refusal for a label's control.
    void RefuseRequired(const QLabel* label, QWidget* focus);
    // A failed step: traced under the window's name and the source, and
    // reported with the window's caption, the number and the description.
    void ReportFailure(int style, const QString& source, int number, const QString& description);
    // The window's caption as shown.
    QString CaptionText() const { return windowTitle(); }
    // True when the row shown is a new one.
    bool IsNewRecord() const;

    // The key's new value: the highest of the whole table + 1.
    int DrawNewKey() const;
    // Closes the window (its MDI frame when it has one).
    void Unload();
    // Drops the pending change of the row and releases the recordset.
    virtual void DiscardEdit();
    // What the opener's PopupHidden gets at unload (the committed key, or 0).
    virtual QVariant OpenerResult() const { return m_savedId; }
    // A window whose read-only state is its own (not blnEnquiry and the right).
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A failed save left the row pending (or a save committed it).
    void SetUnsavedRows(bool unsaved) { m_unsavedRows = unsaved; }
    const clsTransactionGuard::Hook& TransactionHook() const { return m_transactionHook; }
    // A window with field handlers of its own on dbsData takes the base's off.
    void DetachFieldSignals();
    // Deleted without a close (the opener or the program going): the pending
    // change is dropped and the opener told. A derived window calls it first
    // in its destructor, so that its own parts still answer.
    void ReleaseUnclosed();

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onDataSaveToSource(const QString& field, QVariant& value, bool& cancel);
    void onDataReadFromSource(const QString& field, QVariant& value, int reason);
    bool queryUnload();
    void notifyOpener();

    QPointer<QObject> m_parentForm;
    bool m_enquiry = false;
    bool m_readOnly = false;
    bool m_saving = false;
    bool m_unsavedRows = false; // a failed save left the row pending
    bool m_closeDecided = false; // OK or Cancel has settled the close
    bool m_notified = false;
    int m_pendingId = 0;
    int m_savedId = 0;
    clsTransactionGuard::Hook m_transactionHook;
};
