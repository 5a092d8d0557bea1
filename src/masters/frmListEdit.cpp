/*
 * Runs a window that lists rows in a grid and lets the user add, edit, delete and export them,
 * either in an entry panel under the grid or through a pop-up. LoadForm settles the rights, key
 * and sort, then RefreshList binds one recordset to both the binding source and the grid.
 * SetEditMode switches buttons and entry controls together through clsEditModes. A save passes the
 * checks of SaveRecord, goes to modListEdit::SaveRow, and leaves the new row's key in m_newKey so
 * that the list can return to that row. A delete is checked once more under a lock inside its
 * transaction.
 */
#include "masters/frmListEdit.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Errors.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"
#include "shell/modSaveQuestion.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"
#include "masters/clsEditModes.h"
#include "masters/modListEdit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::px;


// A line edit is read through text(), other controls through their "Text" property. A control
// without that property gives empty text, which SaveRecord counts as a required entry left blank.
QString textOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return control ? control->property("Text").toString() : QString();
}

} // namespace

// Builds the controls and their connections only. Captions, rows and the first real mode come from
// LoadForm, which has to run before the window is of use.
frmListEdit::frmListEdit(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    LDXForm = new ZqForm(this);
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    zqfraData = new ZqFrame(this);
    zqfraData->setObjectName(QStringLiteral("zqfraData"));
    fgData = new FlexGrid(zqfraData);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setSelectionSetting(FlexGrid::SelectionByRow);
    fgData->setEditable(0);
    fraDataEntry = new QFrame(zqfraData);
    fraDataEntry->setObjectName(QStringLiteral("fraDataEntry"));
    fraDataEntry->setFrameShape(QFrame::NoFrame);
    // Save and Cancel are children of this frame, so hiding it takes them away too when rows are
    // edited in a pop-up.
    fraDataEntry->setVisible(kind == InPlace);
    auto button = [this](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        // With auto-default off, a focused button that is not the default ignores Return; the key
        // then travels up to keyPressEvent and clsEditModes decides which button it clicks.
        b->setAutoDefault(false);
        return b;
    };
    cmdAdd = button(zqfraData, "cmdAdd");
    cmdEdit = button(zqfraData, "cmdEdit");
    cmdDelete = button(zqfraData, "cmdDelete");
    cmdSave = button(fraDataEntry, "cmdSave");
    cmdCancel = button(fraDataEntry, "cmdCancel");
    cmdCancel->setProperty("CausesValidation", false); // leaves an edit without the boxes' checks
    cmdExport = button(this, "cmdExport");
    cmdClose = button(this, "cmdClose");
    // Export and Close count as browse buttons, so both are off during an edit and the user leaves
    // it by Save or Cancel. The buttons must exist by now, since their pointers are copied.
    m_modes = std::make_unique<clsEditModes>(std::initializer_list<QPushButton*>{cmdAdd, cmdEdit, cmdDelete, cmdExport, cmdClose},
                                             cmdSave, cmdCancel, cmdClose);
    // Holds until LoadForm sets the view mode: without rows there is nothing to delete, save or
    // cancel.
    cmdDelete->setEnabled(false);
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);

    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    // The window's defaults and fields, called for every field without a signal.
    dbsData->setFieldHandlers(
        [this](const QString& field, QVariant& value, int reason) { onDataReadFromSource(field, value, reason); },
        [this](const QString& field, QVariant& value, bool& cancel) { onDataSaveToSource(field, value, cancel); });

    ListGrid = new clsListGrid(fgData, this);
    connect(ListGrid, &clsListGrid::SortRequested, this, [this] { modActionGuard::Run(*this, "Sort", [this] { RefreshList(true, false); }); });
    // An edit asked for from the grid obeys the state of the Edit button, so it does nothing
    // during an edit, on an empty list or where the mode has turned the button off.
    connect(ListGrid, &clsListGrid::EditRequested, this, [this] {
        if (cmdEdit->isEnabled())
            cmdEdit_Click();
    });

    connect(cmdAdd, &QPushButton::clicked, this, &frmListEdit::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmListEdit::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmListEdit::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmListEdit::cmdCancel_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmListEdit::cmdDelete_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmListEdit::cmdExport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmListEdit::cmdClose_Click);
}

frmListEdit::~frmListEdit()
{
    // The binding source outlives this body as a child: it must not call into the window then.
    dbsData->setFieldHandlers({}, {});
    // Unload: a pop-up tells its opener.
    if (modPopups::ParentOf(this))
        modPopups::PopupClosed(this);
}

// --- helpers ------------------------------------------------------------------------

QString frmListEdit::CaptionOf(const QLabel* label)
{
    // Turns a label's text into a caption for headings and messages by dropping every colon:
    // "Name:" gives "Name". A null label gives an empty string.
    return label ? QString(label->text()).remove(u':') : QString();
}

QString frmListEdit::CaptionText() const
{
    const Caption c = Title();
    return lgs(c.key, c.english);
}

int frmListEdit::ShowWarning(const QString& prompt)
{
    QString p = prompt;
    return LDXForm->MsgBoxZq(p, MessageRoutine::Exclamation);
}

// Asks for the right again at the moment of writing, besides the read-only state settled when the
// window was loaded. `failStyle` selects the standard message (update or delete) that carries the
// reason.
bool frmListEdit::CheckRightToWrite(int failStyle)
{
    if (!m_readOnly && modLDX::UserHasRight(RightNumber()))
        return true;
    LDXForm->MsgBoxZqStd(failStyle, CaptionText(), QString(), 0,
                         lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
    return false;
}

bool frmListEdit::HasPendingChanges() const
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs || !(rs->State() & ado::adStateOpen))
        return false;
    // The filter goes on a clone, which has its own filter and position. Filtering the bound
    // recordset would shrink the list on screen and move its current row.
    const ado::RecordsetPtr pending = rs->Clone();
    pending->setFilter(int(ado::adFilterPendingRecords));
    return pending->RecordCount() > 0;
}

void frmListEdit::keyPressEvent(QKeyEvent* event)
{
    if (!m_modes->HandleKey(event))
        QWidget::keyPressEvent(event);
}

// --- size and layout ---------------------------------------------------------------------

void frmListEdit::SetFixedSizeTwips(int width, int height)
{
    setFixedSize(px(width), px(height));
    // Qt hides a window whose flags are changed, so this belongs before the window is first shown.
    setWindowFlags((windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint))
                   | Qt::MSWindowsFixedSizeDialogHint);
    ArrangeControls();
}

void frmListEdit::SetMinimumSizeTwips(int width, int height) { setMinimumSize(px(width), px(height)); }

void frmListEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A minimized window has no useful size; the controls keep the places they had.
    if (modForms::FormMinimized(this))
        return;
    ArrangeControls();
}

void frmListEdit::ArrangeControls()
{
    // All sums below are in twips and are turned into pixels only when a geometry is set.
    const int w = width() * TwipsPerPixel, h = height() * TwipsPerPixel;
    // Before the window is shown its children report themselves invisible, so the header's height
    // is still counted then. In a shown window a hidden header takes no room.
    const int headerH = LDXFormHeader->isVisible() || !isVisible() ? LDXFormHeader->height() * TwipsPerPixel : 0;
    LDXFormHeader->setGeometry(0, 0, width(), LDXFormHeader->height());
    // Close in the bottom right-hand corner, Export beside it.
    const int bottomTop = h - Margin - ButtonHeight;
    cmdClose->setGeometry(px(w - Margin - ButtonWidth), px(bottomTop), px(ButtonWidth), px(ButtonHeight));
    cmdExport->setGeometry(px(w - 2 * (Margin + ButtonWidth)), px(bottomTop), px(ButtonWidth), px(ButtonHeight));
    // The data frame fills the rest.
    const int frameTop = headerH + Margin / 2 + TopPanelHeightTwips();
    // A window too low for its contents gives a height of 0 rather than a negative one; the grid
    // sizes below are held the same way.
    const int frameH = std::max(bottomTop - Margin - frameTop, 0);
    zqfraData->setGeometry(px(Margin), px(frameTop), px(w - 2 * Margin), px(frameH));
    const int fw = w - 2 * Margin;
    const int entryH = m_kind == InPlace ? EntryPanelHeightTwips() : 0;
    // Three margins: left of the grid, between grid and buttons, and right of the buttons. With a
    // margin of 100, buttons 1000 wide and a frame of 8000, the grid gets 6700, and the buttons
    // run from 6900 to 7900.
    const int gridW = std::max(fw - 3 * Margin - ButtonWidth, 0);
    // The entry panel costs its own height and one more margin, and nothing when it has no height.
    const int gridH = std::max(frameH - 2 * Margin - (entryH > 0 ? entryH + Margin : 0), 0);
    fgData->setGeometry(px(Margin), px(Margin), px(gridW), px(gridH));
    const int bx = Margin + gridW + Margin;
    int by = Margin;
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete}) {
        b->setGeometry(px(bx), px(by), px(ButtonWidth), px(ButtonHeight));
        by += ButtonHeight + Margin / 2;
    }
    if (m_kind == InPlace) {
        const int ey = Margin + gridH + Margin;
        fraDataEntry->setGeometry(px(Margin), px(ey), px(fw - 2 * Margin), px(entryH));
        const int sx = (fw - 2 * Margin) - ButtonWidth;
        cmdSave->setGeometry(px(sx), 0, px(ButtonWidth), px(ButtonHeight));
        cmdCancel->setGeometry(px(sx), px(ButtonHeight + Margin / 2), px(ButtonWidth), px(ButtonHeight));
    }
}

// --- load and captions ----------------------------------------------------------------------

bool frmListEdit::LoadForm()
{
    // A pop-up takes read-only and lock type from its opener.
    if (!modPopups::ParentOf(this)) {
        m_readOnly = !modLDX::UserHasRight(RightNumber());
        m_lockType = m_readOnly ? ado::adLockReadOnly : ado::adLockBatchOptimistic;
    }
    // Key, default sort and account columns are set before the first RefreshList, which already
    // sorts and lays out the grid.
    ListGrid->SetKey(KeyField(), DecimalKey()   ? clsListGrid::DecimalKey
                                : NumericKey() ? clsListGrid::NumericKey
                                               : clsListGrid::TextKey);
    ListGrid->SetDefaultSort(DefaultSort(), FixedSortField());
    ListGrid->SetAccountColumns(AccountColumns());
    ApplyCaptions();
    // A failed first load has been reported by refreshOnce; false tells the caller that there is
    // no list to show.
    if (!RefreshList(false, false))
        return false;
    SetEditMode(false, false);
    return true;
}

void frmListEdit::ApplyCaptions()
{
    const QString title = CaptionText();
    setWindowTitle(title);
    LDXFormHeader->setCaptionLeft(title);
    LDXFormHeader->setCaptionRight(m_readOnly ? lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")) : QString());
    cmdAdd->setText(lgs(QStringLiteral("cmdAdd"), QStringLiteral("&Add")));
    // A read-only window with a pop-up editor still opens it, to look at the row, so the button
    // says View. SetEditMode keeps it enabled for the same case.
    if (m_kind == PopupEditing && m_readOnly)
        cmdEdit->setText(lgs(QStringLiteral("cmdView"), QStringLiteral("&View")));
    else
        cmdEdit->setText(lgs(QStringLiteral("cmdEdit"), QStringLiteral("&Edit")));
    cmdDelete->setText(lgs(QStringLiteral("cmdDelete"), QStringLiteral("&Delete")));
    cmdSave->setText(lgs(QStringLiteral("cmdSave"), QStringLiteral("Save")));
    cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
    cmdExport->setText(lgs(QStringLiteral("cmdExport"), QStringLiteral("Export")));
    cmdClose->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
}

// --- the list ------------------------------------------------------------------------------------

void frmListEdit::ShowListFailure(int errNumber, const QString& description)
{
    LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, CaptionText(), QString(), 0, description);
    (void)errNumber;
}

// Loads, sorts or re-reads the list. SortOnly only sorts the rows at hand, Reload starts afresh
// with the default sort, and neither re-reads the rows but keeps the sort and position. A call
// made while another runs returns true at once, before its own refresh has been done.
bool frmListEdit::RefreshList(bool SortOnly, bool Reload)
{
    // A refresh asked for while one runs (by the events it lets run) follows it.
    if (m_refreshing) {
        m_refreshAgain = true;
        return true;
    }
    m_refreshing = true;
    bool shown = false;
    // However many requests arrive during one pass, they cause one further pass. That pass is a
    // plain re-read, whatever the request asked for, because both flags are cleared. After a
    // failure the waiting request is dropped.
    do {
        m_refreshAgain = false;
        shown = refreshOnce(SortOnly, Reload);
        SortOnly = Reload = false;
    } while (shown && m_refreshAgain);
    m_refreshing = false;
    return shown;
}

bool frmListEdit::refreshOnce(bool SortOnly, bool Reload)
{
    try {
        fgData->setRedraw(false);
        if (!dbsData->Recordset() || Reload) {
            // The argument is false only for the very first load, when no recordset is bound yet
            // and no reload was asked for.
            ado::RecordsetPtr rs = ListRecordset(Reload || dbsData->Recordset() != nullptr);
            rs->setSort(DefaultSort());
            dbsData->setRecordset(rs);
            fgData->setDataSource(rs);
            // Comes after the data source is set, because the layout looks up the grid's columns
            // by field name.
            LayoutGrid();
            ListGrid->ResetSort();
            if (rs->RecordCount() > 0)
                rs->MoveFirst();
        } else if (SortOnly) {
            ListGrid->ApplySort(dbsData->Recordset());
        } else {
            // The sort chosen by the user belongs to the old recordset, so it is read before that
            // is replaced and put on the new one.
            const QString kept = dbsData->Recordset()->Sort();
            if (RelayoutOnRefresh())
                fgData->setDataSource(nullptr);
            ado::RecordsetPtr rs = ListRecordset(true);
            rs->setSort(kept);
            dbsData->setRecordset(rs);
            fgData->setDataSource(rs);
            // Lets waiting events run before layout and position are restored. One of them may ask
            // for another refresh, which RefreshList notes for later instead of nesting it here.
            QCoreApplication::processEvents();
            if (RelayoutOnRefresh())
                LayoutGrid();
            SetEditMode(false, false);
            RestorePosition();
        }
        fgData->setRedraw(true);
        return true;
    } catch (const LdxError& e) {
        // Painting is switched on again before the message, or the grid would stay frozen behind
        // the box.
        fgData->setRedraw(true);
        ShowListFailure(int(e.number()), e.description());
        return false;
    }
}

// Brings the grid's columns into the order of ListColumns, with their captions and widths, and
// hides the others. A field the grid lacks uses up no position: of three fields with the second
// one missing, the first lands at 0, the third at 1, and everything from 2 on is hidden.
void frmListEdit::LayoutGrid()
{
    if (m_kind == InPlace)
        ListGrid->ApplyListColours();
    const std::vector<ListColumn> columns = ListColumns();
    int position = 0;
    for (const ListColumn& c : columns) {
        // Looked up anew for each field, since every move shifts the columns between the old and
        // the new place.
        const int at = fgData->colIndex(c.field);
        if (at < 0)
            continue;
        fgData->setColPosition(at, position);
        fgData->setColHidden(position, false);
        // The caption goes into the lowest fixed row, the one right above the data.
        if (fgData->fixedRows() > 0)
            fgData->setTextMatrix(fgData->fixedRows() - 1, position, CaptionOf(c.label));
        fgData->setColWidth(position, px(c.widthTwips));
        FormatListColumn(position, c.field);
        ++position;
    }
    for (int c = position; c < fgData->cols(); ++c)
        fgData->setColHidden(c, true);
    GridLaidOut();
}

// --- modes ---------------------------------------------------------------------------------------

void frmListEdit::SetEditMode(bool Editing, bool Existing)
{
    // Taken before the buttons are set, as the row count decides the default button. A missing
    // recordset counts as an empty list.
    const ado::RecordsetPtr rs = dbsData->Recordset();
    const bool empty = !rs || rs->RecordCount() == 0;
    // In view mode the default button is Add on an empty list, Edit otherwise and none when
    // read-only. Set turns all browse buttons on, so the narrowing further down has to follow it.
    m_modes->Set(clsEditModes::ModeOf(Editing, Existing), m_readOnly ? nullptr : empty ? cmdAdd : cmdEdit);
    // With the grid off, the current row cannot be changed by the user underneath an open edit.
    fgData->setEnabled(!Editing);
    QWidget* firstOn = nullptr;
    for (const EntryControl& e : EntryControls()) {
        // Key controls are open only while adding: an existing row (Editing and Existing both
        // true) keeps its key, a new one (Existing false) must be given it. Display-only controls
        // stay off in both cases.
        const bool on = Editing && !e.displayOnly && (!e.key || !Existing);
        modAppPublic::EnableControl(e.control, on, false);
        if (on && !firstOn)
            firstOn = e.control;
    }
    if (Editing) {
        // Focus goes to the first control that was opened: when adding this can be the key, when
        // editing it is the first open control that is not a key.
        if (firstOn)
            firstOn->setFocus();
        EditModeSet(Editing, Existing);
        return;
    }
    // Read-only takes precedence over the empty list: Add and Delete go off, and Edit remains only
    // as the way to view a row in the pop-up.
    if (m_readOnly) {
        cmdAdd->setEnabled(false);
        cmdDelete->setEnabled(false);
        cmdEdit->setEnabled(m_kind == PopupEditing && !empty);
    } else if (empty) {
        cmdEdit->setEnabled(false);
        cmdDelete->setEnabled(false);
    }
    if (fgData->isVisible())
        fgData->setFocus();
    EditModeSet(Editing, Existing);
}

// Reads the current row afresh before an edit or delete, so that work starts from the database's
// present values. When the row is gone or cannot be read, the user is told, the list is brought up
// to date by RefreshAfterCheck and false stops the action.
bool frmListEdit::CheckCurrentRow()
{
    if (fgData->row() >= fgData->fixedRows())
        fgData->showCell(fgData->row(), std::max(fgData->col(), 0));
    // Kept before the Resync, as the refresh after a failed check may need the place.
    RememberPosition();
    try {
        dbsData->Resync(ado::adAffectCurrent, ado::adResyncAllValues);
        // The data layer marks a row gone from the database instead of raising.
        if (!(dbsData->Recordset()->Status() & ado::adRecDBDeleted))
            return true;
        LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
    } catch (const LdxError& e) {
        int status = 0;
        // Reading the status can itself raise when the row is no longer reachable. The status then
        // stays 0 and the original error is the one reported.
        try {
            status = dbsData->Recordset()->Status();
        } catch (const LdxError&) {
        }
        if (status & ado::adRecDBDeleted)
            LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
        else
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_Refresh, QString(), QString(), int(e.number()), e.description());
    }
    RefreshAfterCheck();
    return false;
}

void frmListEdit::RememberPosition() { ListGrid->RememberPosition(); }

void frmListEdit::RestorePosition()
{
    fgData->setRedraw(false);
    ListGrid->RestorePosition();
}

// --- saving --------------------------------------------------------------------------------------

bool frmListEdit::ValidateControls()
{
    // The binding source asks again while SaveRecord writes the row, which
    // validated the control just before.
    return m_savingRow || ValidateControl(focusWidget());
}

// The checks run from cheap to costly: the right, the focused control, the required entries, then
// the window's own CheckRecord. The first that fails puts up its message and returns false, which
// leaves the edit open with its values.
bool frmListEdit::SaveRecord()
{
    if (!CheckRightToWrite(ZqMsg_Fail_Update))
        return false;
    if (!ValidateControls())
        return false;
    // Only the first blank entry is reported, and it gets the focus. Text made up of spaces counts
    // as blank.
    for (const RequiredEntry& r : RequiredEntries()) {
        if (!textOf(r.control).trimmed().isEmpty())
            continue;
        r.control->setFocus();
        clsLanguage* language = GetSharedLanguage();
        const QString caption = CaptionOf(r.label);
        ShowWarning(language ? language->LGS(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), tsNone, caption)
                             : QStringLiteral("%1 is required.").arg(caption));
        return false;
    }
    QString message;
    QWidget* focus = nullptr;
    if (!CheckRecord(message, focus)) {
        if (focus)
            focus->setFocus();
        if (!message.isEmpty())
            ShowWarning(message);
        return false;
    }
    // SaveRow gets m_savingRow by address, so that ValidateControls can pass the control during
    // the write, and the window's steps as callbacks. The caption of the key is worked out only if
    // the "already exists" message is called for.
    return modListEdit::SaveRow(*LDXForm, CaptionText(),
                                {*dbsData, m_transactionHook, m_unsavedRows, &m_savingRow,
                                 [this] { SaveWithinTransaction(); }, [this] { SaveRolledBack(); },
                                 [this] {
                                     return lgs(QStringLiteral("MsgAlreadyExists"), QStringLiteral("%1 already exists."),
                                                tsNone, KeyCaption());
                                 }});
}

// Names the key in messages by the label of the first key control that is also a required entry
// with a label. Without such a pair the window's title stands in.
QString frmListEdit::KeyCaption() const
{
    for (const EntryControl& entry : EntryControls())
        if (entry.key)
            for (const RequiredEntry& r : RequiredEntries())
                if (r.control == entry.control && r.label)
                    return CaptionOf(r.label);
    return CaptionText();
}

void frmListEdit::onDataSaveToSource(const QString& field, QVariant& value, bool& cancel)
{
    // The company is the session's and never comes from the window: SaveToSource is not asked for
    // this field.
    if (IsField(field, u"Company")) {
        value = modSession::SessionCompany();
        return;
    }
    // The window may supply the new key before it is captured.
    SaveToSource(field, value, cancel);
    if (!IsField(field, KeyField()))
        return;
    const ado::RecordsetPtr rs = dbsData->Recordset();
    // Only a row being added leaves its key here; for an edited row m_newKey stays empty and the
    // remembered position applies.
    if (rs && rs->EditMode() == ado::adEditAdd)
        m_newKey = modDatabase::NullToString(value);
}

void frmListEdit::onDataReadFromSource(const QString& field, QVariant& value, int reason)
{
    if (reason == RDR_AddNewData)
        NewRowDefault(field, value);
}

// Makes the row just added the one that RestorePosition will look for. The key is used once and
// cleared, so a later save of another row does not jump back to it.
void frmListEdit::AdoptNewKey()
{
    if (!m_newKey.isEmpty()) {
        ListGrid->SetCurrentRowKey(m_newKey);
        m_newKey.clear();
    }
}

// The new key must be adopted before the position is restored, or the list would return to the row
// that was current before the add.
void frmListEdit::AfterSave()
{
    AdoptNewKey();
    SetEditMode(false, false);
    RestorePosition();
}

// The reload path puts the list back in its default sort and on its first row, as the remembered
// row no longer exists.
void frmListEdit::AfterDelete() { RefreshList(false, true); }

// --- user actions --------------------------------------------------------------------------------

void frmListEdit::cmdAdd_Click()
{
    // The position is remembered first, so that a cancelled add returns to the row the user came
    // from. A key left from an earlier add is dropped.
    modActionGuard::Run(*this, "Add", [this] {
        RememberPosition();
        m_newKey.clear();
        if (m_kind == PopupEditing) {
            OpenEditor(true);
            return;
        }
        dbsData->Add();
        SetEditMode(true, false);
    });
}

void frmListEdit::cmdEdit_Click()
{
    // The row is re-read before either kind of editing; if it has vanished, no editor opens.
    modActionGuard::Run(*this, "Edit", [this] {
        if (!CheckCurrentRow())
            return;
        if (m_kind == PopupEditing)
            OpenEditor(false);
        else
            SetEditMode(true, true);
    });
}

void frmListEdit::cmdSave_Click()
{
    modActionGuard::Run(*this, "Save", [this] {
        // With nothing changed Save ends the edit as Cancel does, without validation or a
        // transaction. m_unsavedRows forces the save even when the binding source reports no
        // change.
        if (!dbsData->DataChanged() && !m_unsavedRows) {
            cmdCancel_Click();
            return;
        }
        if (SaveRecord())
            AfterSave();
    });
}

void frmListEdit::cmdCancel_Click()
{
    // The pending values are dropped in the binding source before view mode returns, so the list
    // shows the stored row again. The captured key goes as well, since its row was not kept.
    modActionGuard::Run(*this, "Cancel", [this] {
        dbsData->Cancel();
        m_newKey.clear();
        m_unsavedRows = false;
        SetEditMode(false, false);
        RestorePosition();
    });
}

// The question comes last, after the right, the re-read and CanDelete, so the user confirms only a
// delete that may go ahead. True means that the delete was attempted, not that the row is gone:
// DeleteCurrentRow reports its own refusals and errors, and cmdDelete_Click then reloads the list.
bool frmListEdit::DeleteRecord()
{
    if (!CheckRightToWrite(ZqMsg_Fail_Delete))
        return false;
    if (ResyncBeforeDelete() && !CheckCurrentRow())
        return false;
    if (!CanDelete())
        return false;
    if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes)
        return false;
    clsBusyPointer busy;
    DeleteCurrentRow();
    return true;
}

void frmListEdit::cmdDelete_Click()
{
    modActionGuard::Run(*this, "Delete", [this] {
        if (!DeleteRecord())
            return;
        clsBusyPointer busy;
        AfterDelete();
    });
}

void frmListEdit::DeleteCurrentRow()
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    QString refusal;
    // A delete the database refused is no longer pending: the row stays
    // listed and the next save does not send it again.
    const auto cancelPending = [this] {
        if (HasPendingChanges())
            dbsData->Recordset()->CancelBatch(ado::adAffectAll);
    };
    try {
        // Lives inside the try block, so on an error its destructor has rolled back before the
        // handler runs, and the message box does not hold the transaction open.
        clsTransactionGuard transaction(*cn, m_transactionHook);
        // The row may have been taken into use while the question was open:
        // asked again under the company's write lock.
        modLDX::LockControlRow();
        refusal = DeleteRefusal();
        // Nothing has been changed yet at this point. The refusal is shown only after the block,
        // when the lock has gone with the transaction.
        if (!refusal.isEmpty()) {
            transaction.Rollback();
        } else {
            dbsData->Delete();
            // A change still pending after Delete did not reach the database, so the transaction
            // is rolled back and the pending delete withdrawn. Commit follows only when nothing is
            // left pending.
            if (HasPendingChanges()) {
                transaction.Rollback();
                cancelPending();
            } else {
                transaction.Commit();
            }
        }
    } catch (const LdxError& e) {
        cancelPending();
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
        return;
    }
    if (!refusal.isEmpty())
        ShowWarning(refusal);
}

void frmListEdit::cmdExport_Click()
{
    modActionGuard::Run(*this, "Export", [this] { ListGrid->Export(CaptionText(), ExportLines()); });
}

void frmListEdit::cmdClose_Click() { modForms::CloseForm(this); }

// Called when the pop-up closes. The window is enabled again before anything that can fail, so an
// error while finding the row does not leave it locked.
void frmListEdit::PopupHidden(const QVariant& Id)
{
    m_popupForm = nullptr;
    setEnabled(true);
    // The pop-up's row (its id) becomes current when it names one.
    modActionGuard::Run(*this, "PopupHidden", [this, &Id] {
        // An invalid, null or empty id, or the grid's missing key, leaves the remembered row in
        // place; that is what happens when the pop-up names no row.
        const QString key = Id.isValid() && !Id.isNull() ? Id.toString() : QString();
        if (!key.isEmpty() && key != clsListGrid::MissingKey())
            ListGrid->SetCurrentRowKey(key);
        RestorePosition();
    });
}

// --- closing ---------------------------------------------------------------------------------------

bool frmListEdit::queryUnload()
{
    // The question about unsaved changes is shared with other windows; this one supplies how to
    // save and how to forget its unsaved rows. SaveRecord returning false tells it that the save
    // did not succeed.
    return modListEdit::QueryUnload(*this, *LDXForm, *dbsData, m_unsavedRows, [this] { return SaveRecord(); },
                                    [this] { m_unsavedRows = false; });
}

// The answer of queryUnload decides: an event that is not accepted keeps the window open, and with
// WA_DeleteOnClose an accepted one also deletes it.
void frmListEdit::closeEvent(QCloseEvent* event) { event->setAccepted(queryUnload()); }
