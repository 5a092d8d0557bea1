/*
 * Takes one row of a cached recordset from opening to commit or discard. BindRecord finds or adds
 * the row; OK runs ValidateEntries, SaveRecord and Unload, Cancel runs DiscardEdit and Unload, and
 * both set m_closeDecided so that closeEvent does not ask a second time. SaveRecord leaves its
 * outcome in m_unsavedRows, which HasChanges reads, and in m_savedId, which the opener gets by
 * default. An accepted close ends in DiscardEdit and then notifyOpener, whose m_notified flag
 * keeps the destructor from repeating them. DecideReadOnly has to run before ArrangeButtons, which
 * goes by its result.
 */
#include "customers/frmPopupEditor.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "core/modDatabase.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Errors.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Buttons, in twips.
using Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight;

} // namespace

int frmPopupEditor::px(int twips) { return Twips::toPixelsX(twips); }

QLabel* frmPopupEditor::AddLabel(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(px(left), px(top), px(width), px(height));
    return l;
}

QLineEdit* frmPopupEditor::AddTextBox(QWidget* parent, const char* name, const QString& field, int left, int top,
                                      int width, int height)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    if (!field.isEmpty())
        t->setProperty("DataField", field);
    t->setGeometry(px(left), px(top), px(width), px(height));
    return t;
}

// Without a shared language object the English text is used: "%1 is required" with sub1 "Name"
// gives "Name is required", and tsColon appends ":". An empty sub1 leaves a "%1" in the text as it
// is.
QString frmPopupEditor::lgs(const QString& key, const QString& english, int suffix, const QString& sub1)
{
    if (clsLanguage* language = GetSharedLanguage())
        return language->LGS(key, english, suffix, sub1);
    QString text = english;
    if (!sub1.isEmpty())
        text.replace(QLatin1String("%1"), sub1);
    return suffix == tsColon ? text + u':' : text;
}

// Removes every colon, not just a trailing one; a null label gives an empty string.
QString frmPopupEditor::CaptionOf(const QLabel* label) { return label ? QString(label->text()).remove(u':') : QString(); }

frmPopupEditor::frmPopupEditor(QWidget* parent) : QWidget(parent)
{
    // An accepted close also deletes the window, so a plain pointer to it must not be used after
    // Unload.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags((windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint))
                   | Qt::MSWindowsFixedSizeDialogHint);
    LDXForm = new ZqForm(this);
    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    connect(dbsData, &DataBindingSource::DataSaveToSource, this, &frmPopupEditor::onDataSaveToSource);
    connect(dbsData, &DataBindingSource::DataReadFromSource, this, &frmPopupEditor::onDataReadFromSource);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmPopupEditor::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPopupEditor::cmdCancel_Click);
}

// Virtual calls made from here reach the base versions of DiscardEdit and OpenerResult. When a
// derived destructor has already called ReleaseUnclosed, m_notified is set and this call does
// nothing.
frmPopupEditor::~frmPopupEditor() { ReleaseUnclosed(); }

void frmPopupEditor::ReleaseUnclosed()
{
    if (m_notified)
        return;
    // The window's own handlers are gone: its controls report nothing more.
    for (QObject* child : findChildren<QObject*>())
        if (child != dbsData)
            child->blockSignals(true);
    // This runs inside a destructor, where an escaping exception would end the program. The
    // failure is therefore traced, and the opener is still told.
    try {
        DiscardEdit();
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral(": Cancel ") + e.description());
    }
    notifyOpener();
}

void frmPopupEditor::DetachFieldSignals()
{
    disconnect(dbsData, &DataBindingSource::DataSaveToSource, this, &frmPopupEditor::onDataSaveToSource);
    disconnect(dbsData, &DataBindingSource::DataReadFromSource, this, &frmPopupEditor::onDataReadFromSource);
}

void frmPopupEditor::notifyOpener()
{
    // The flag is set before the opener is called, so a close or deletion that the opener starts
    // in response does not notify it twice.
    if (m_notified)
        return;
    m_notified = true;
    if (modPopups::ParentOf(this))
        modPopups::PopupClosed(this, OpenerResult());
}

void frmPopupEditor::FillStatusList(ZqDropdown* list, bool withClosed)
{
    list->Clear();
    list->setColumns(2);
    list->setColKey(0, QStringLiteral("Status_Name"));
    list->setColKey(1, QStringLiteral("Status"));
    list->setBoundColumn(QStringLiteral("1"));
    // One string carries both columns, parted by ";": "Active;1" shows Active and binds 1. Bound
    // column "1" is the second column, counted from 0, which is also the one hidden below.
    list->AddItem(lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active")) + QStringLiteral(";1"));
    list->AddItem(lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive")) + QStringLiteral(";2"));
    if (withClosed)
        list->AddItem(lgs(QStringLiteral("LitStatusClosed"), QStringLiteral("Closed")) + QStringLiteral(";9"));
    list->setColHidden(QStringLiteral("1"), true);
}

// --- state ------------------------------------------------------------------------

QString frmPopupEditor::OpenerName() const
{
    const QWidget* opener = modPopups::ParentOf(this);
    if (!opener)
        return {};
    // A window without an object name is known by its class name, so OpenedBy can still recognise
    // it.
    return opener->objectName().isEmpty() ? QString::fromLatin1(opener->metaObject()->className()) : opener->objectName();
}

bool frmPopupEditor::OpenedBy(const char* formName) const
{
    return OpenerName().compare(QLatin1String(formName), Qt::CaseInsensitive) == 0;
}

// Works from blnEnquiry and RightNumber as they are at this moment. Setting blnEnquiry later has
// no effect until this runs again.
void frmPopupEditor::DecideReadOnly() { m_readOnly = m_enquiry || !modLDX::UserHasRight(RightNumber()); }

bool frmPopupEditor::IsNewRecord() const
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs || !(rs->State() & ado::adStateOpen) || rs->BOF() || rs->Eof())
        return false;
    // EditMode covers a row still being added. The status covers a new row already written to the
    // cache but not to the database, as a failed save can leave it; a retry must still draw a key
    // for it.
    return rs->EditMode() == ado::adEditAdd || (rs->Status() & ado::adRecNew);
}

bool frmPopupEditor::HasChanges()
{
    if (!dbsData->Recordset())
        return false;
    try {
        // The flag comes first because a row left pending by a failed save counts as changed
        // whatever the controls say. DataChanged is asked only while the flag is false, so a
        // failure in it is traced and counts as no change.
        return m_unsavedRows || dbsData->DataChanged();
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral(": DataChanged ") + e.description());
        return m_unsavedRows;
    }
}

bool frmPopupEditor::BindRecord(const ado::RecordsetPtr& rs, int Id)
{
    dbsData->setProperty("Tag", TableName());
    dbsData->setRecordset(rs);
    if (Id == 0) {
        dbsData->Add();
        return true;
    }
    // Find searches forward from the current row, hence the move to the first one; the count
    // guards MoveFirst, which fails on an empty recordset. For Id 42 the criterion is the key
    // field followed by "=42", and a miss ends at Eof.
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        rs->Find(KeyField() + u'=' + QString::number(Id));
    }
    if (rs->RecordCount() > 0 && !rs->Eof())
        return true;
    LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
    return false;
}

// --- layout -----------------------------------------------------------------------------

void frmPopupEditor::ArrangeButtons()
{
    if (m_readOnly) {
        cmdOK->hide();
        cmdCancel->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
        cmdCancel->setDefault(true);
        cmdOK->setDefault(false);
    } else {
        cmdOK->show();
        cmdOK->setText(lgs(QStringLiteral("cmdOK"), QStringLiteral("OK")));
        cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
        cmdOK->setDefault(true);
        cmdCancel->setDefault(false);
    }
    // The window's size is read here, so this must run after the size is set, and again if it
    // changes. OK ends at w - 2 * Margin - ButtonWidth and Cancel starts at w - Margin -
    // ButtonWidth, which leaves one Margin between them.
    const int w = Twips::fromPixelsX(width()), h = Twips::fromPixelsY(height());
    const int top = h - Margin - ButtonHeight;
    cmdCancel->setGeometry(px(w - Margin - ButtonWidth), px(top), px(ButtonWidth), px(ButtonHeight));
    cmdOK->setGeometry(px(w - 2 * (Margin + ButtonWidth)), px(top), px(ButtonWidth), px(ButtonHeight));
}

void frmPopupEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel->click();
        return;
    }
    // A plain QWidget, unlike QDialog, does not press its default button on Enter, so it is done
    // here. Hidden or disabled buttons are passed over: in a read-only window OK is hidden and
    // Enter presses Close.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* b : {cmdOK, cmdCancel})
            if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                b->click();
                return;
            }
    }
    QWidget::keyPressEvent(event);
}

// --- messages ----------------------------------------------------------------------------

void frmPopupEditor::Refuse(const QString& prompt, QWidget* focus)
{
    // Focus moves before the box opens, so the user is back in the field concerned when it closes.
    if (focus)
        focus->setFocus();
    QString p = prompt;
    LDXForm->MsgBoxZq(p, MessageRoutine::Exclamation);
}

void frmPopupEditor::RefuseRequired(const QLabel* label, QWidget* focus)
{
    Refuse(lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required"), 0, CaptionOf(label)), focus);
}

void frmPopupEditor::ReportFailure(int style, const QString& source, int number, const QString& description)
{
    modTrace::Trace(objectName() + QStringLiteral(": ") + source + u' ' + description);
    LDXForm->MsgBoxZqStd(style, CaptionText(), QString(), number, description);
}

// --- saving ------------------------------------------------------------------------------

int frmPopupEditor::DrawNewKey() const
{
    // Max gives Null for an empty table, hence NullToLong before the 1 is added; a highest key of
    // 57 gives 58. The number is unique only while the caller holds the table's write lock, so it
    // must be drawn inside SaveRecord's transaction.
    const QVariant highest = modDatabase::DBGetField(QStringLiteral("Select Max(") + KeyField() + QStringLiteral(") from ")
                                                         + modDatabase::OwnSchema() + u'.' + TableName(),
                                                     modDatabase::GetSharedConnection());
    return modDatabase::NullToLong(highest) + 1;
}

void frmPopupEditor::onDataSaveToSource(const QString& field, QVariant& value, bool& cancel)
{
    (void)cancel;
    // The session's company replaces whatever value was offered, so a row cannot be saved under
    // another company from here.
    if (field.compare(u"Company", Qt::CaseInsensitive) == 0) {
        value = modSession::SessionCompany();
        return;
    }
    if (field.compare(KeyField(), Qt::CaseInsensitive) == 0) {
        // Only the save itself draws a key (DataChanged asks for values too).
        if (!m_saving)
            return;
        if (IsNewRecord())
            value = DrawNewKey();
        // Recorded for existing rows too, whose value is the key they already have, so that an
        // edit reports its key to the opener just as an insert does.
        m_pendingId = modDatabase::NullToLong(value);
        return;
    }
    SaveToSource(field, value);
}

void frmPopupEditor::onDataReadFromSource(const QString& field, QVariant& value, int reason)
{
    ReadFromSource(field, value, reason);
}

// NothingSaved is no failure: the callers test for SaveFailed alone, so OK on an unchanged row
// simply closes the window.
frmPopupEditor::SaveResult frmPopupEditor::SaveRecord()
{
    if (!HasChanges())
        return NothingSaved;
    if (m_readOnly || !modLDX::UserHasRight(RightNumber())) {
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Update, CaptionText(), QString(), 0,
                             lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
        return SaveFailed;
    }
    ado::Connection* cn = modDatabase::GetSharedConnection();
    // Cleared so that the key of an earlier failed attempt cannot pass for the result of this one.
    m_pendingId = 0;
    try {
        // The guard has to live inside the try block: its scope ends before the handler runs, so
        // neither transaction nor lock is held while a message box waits for the user.
        clsTransactionGuard transaction(*cn, m_transactionHook);
        // The new key is drawn under the table's write lock.
        if (cn->backend() == ado::Backend::PostgreSQL)
            cn->Execute(QStringLiteral("LOCK TABLE ") + modDatabase::OwnSchema() + u'.' + TableName()
                        + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
        dbsData->RSCurrentStateStore();
        // Marks the span in which onDataSaveToSource may draw a key. An exception skips the reset
        // below, so the handler resets it as well.
        m_saving = true;
        const bool saved = dbsData->Save();
        m_saving = false;
        // From here on a failure leaves the row pending for a retry.
        m_unsavedRows = true;
        if (!saved) {
            transaction.Rollback();
            dbsData->RSCurrentStateRestore();
            return SaveFailed;
        }
        // m_savedId is set after the commit. If the commit throws, it keeps its former value and
        // the opener is not given a key that was rolled back.
        transaction.Commit();
        m_unsavedRows = false;
        m_savedId = m_pendingId;
        return Saved;
    } catch (const LdxError& e) {
        // The guard has rolled back: the messages come after it.
        m_saving = false;
        // An exception may come before m_unsavedRows was set, for instance from the table lock or
        // from Save itself, so the recordset is asked what is pending. The filter goes on a clone,
        // because filtering the bound recordset would disturb its current row.
        if (const ado::RecordsetPtr rs = dbsData->Recordset()) {
            ado::RecordsetPtr pending = rs->Clone();
            pending->setFilter(int(ado::adFilterPendingRecords));
            if (rs->EditMode() != ado::adEditNone || pending->RecordCount() > 0)
                m_unsavedRows = true;
        }
        dbsData->RSCurrentStateRestore();
        if (QString duplicate = ado::IsDuplicateKey(e) ? DuplicateMessage() : QString(); !duplicate.isEmpty())
            LDXForm->MsgBoxZq(duplicate, MessageRoutine::Exclamation);
        else
            ReportFailure(ZqMsg_Fail_Update, QStringLiteral("SaveRecord"), int(e.number()), e.description());
        return SaveFailed;
    }
}

void frmPopupEditor::DiscardEdit()
{
    // The local pointer keeps the recordset usable once the binding source has let go of it. A
    // second call finds no recordset and returns at once, which lets Cancel discard first and
    // closeEvent discard again.
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs)
        return;
    // Nothing of the dropped row is shown again.
    dbsData->setRecordset(nullptr);
    m_unsavedRows = false;
    // Only this window's row: a new row, a row being written, a failed
    // save's pending change (the clone shares its rows with the cache).
    if (!(rs->State() & ado::adStateOpen) || rs->BOF() || rs->Eof())
        return;
    // CancelUpdate ends an edit in progress and can leave no current row when that edit was an
    // add, so the position is tested again before Status is read. CancelBatch then undoes a change
    // already written to the cache, for the current row alone, leaving other pending rows
    // untouched.
    if (rs->EditMode() != ado::adEditNone)
        rs->CancelUpdate();
    if (!rs->BOF() && !rs->Eof() && (rs->Status() & (ado::adRecNew | ado::adRecModified | ado::adRecDeleted)))
        rs->CancelBatch(ado::adAffectCurrent);
}

// --- closing ------------------------------------------------------------------------------

void frmPopupEditor::Unload() { modForms::CloseForm(this); }

void frmPopupEditor::cmdOK_Click()
{
    try {
        if (m_readOnly || !ValidateEntries())
            return;
        if (SaveRecord() == SaveFailed)
            return;
        // Set before Unload, because closeEvent reads it to skip the question. The handler below
        // clears it, so that after a failed unload the next close asks again.
        m_closeDecided = true;
        Unload();
    } catch (const LdxError& e) {
        m_closeDecided = false;
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("OK"), int(e.number()), e.description());
    }
}

void frmPopupEditor::cmdCancel_Click()
{
    try {
        // Only No keeps the window open. A read-only window skips the question, and so does one
        // without changes.
        if (!m_readOnly && HasChanges() && LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm) == MessageRoutine::No)
            return;
        DiscardEdit();
        m_closeDecided = true;
        Unload();
    } catch (const LdxError& e) {
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("Cancel"), int(e.number()), e.description());
    }
}

bool frmPopupEditor::queryUnload()
{
    // HasChanges stands last because it may ask the binding source for all values; the cheaper
    // tests settle most cases before it.
    if (m_closeDecided || m_readOnly || !dbsData->Recordset() || !HasChanges())
        return true;
    // Inside a frame, raising the window alone would not bring it forward, so the frame goes first
    // and the question appears over the row it concerns.
    if (QWidget* frame = parentWidget())
        frame->raise();
    raise();
    switch (LDXForm->MsgBoxZqStd(ZqMsg_SaveChanges)) {
    case MessageRoutine::Yes:
        // The same checks as OK; a refusal or a failed save keeps the window.
        if (m_readOnly || !ValidateEntries())
            return false;
        return SaveRecord() != SaveFailed;
    case MessageRoutine::No:
        return true;
    default:
        return false;
    }
}

void frmPopupEditor::closeEvent(QCloseEvent* event)
{
    // Starts as false so that an exception in the query keeps the window open with its entries.
    bool accept = false;
    try {
        accept = queryUnload();
    } catch (const LdxError& e) {
        ReportFailure(ZqMsg_Fail_Update, QStringLiteral("QueryUnload"), int(e.number()), e.description());
    }
    // The decision holds for one close attempt; left set, it would let a later close drop changes
    // without asking.
    m_closeDecided = false;
    if (!accept) {
        event->ignore();
        return;
    }
    // Whatever was not committed leaves the shared cache.
    try {
        // Runs before notifyOpener, so the opener does not meet the dropped row when it refreshes
        // from the shared cache. A failure here is traced and does not stop the close.
        DiscardEdit();
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral(": Cancel ") + e.description());
    }
    event->accept();
    notifyOpener();
}
