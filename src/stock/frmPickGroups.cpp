/*
 * Maintains pick groups and the product groups allocated to them, shown as a two-level outline.
 * Two recordsets feed it: m_rsPickGroups, with a clone bound to the name box through m_dbs, and
 * m_rsDetail with the allocations. LoadForm has to run before anything that uses them. Deletes and
 * moves collect in the recordsets, go out as one batch inside a transaction, and LoadPickGroupGrid
 * then rebuilds the outline; when one fails, the recordsets are reread first. clsEditModes holds
 * the mode, and while browsing SetButtonStates sets the buttons by right and selection.
 */
#include "stock/frmPickGroups.h"

#include "platform/ado/Connection.h"
#include "stock/frmPickGroupSelect.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "masters/modListEdit.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/clsBusyPointer.h"
#include "platform/base/MessageText.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

constexpr int MinWidth = 7950, MinHeight = 4800; // twips
const QColor SubtotalColour(230, 255, 230);
const QColor ListColour(190, 255, 190);
const QColor UnassignedColour(255, 0, 0);

QString key(const char* k) { return QString::fromLatin1(k); }

using Twips::px;
int py(double twips) { return Twips::toPixelsY(twips); }

// An LdxError carries its own description; other exceptions offer only what(), read as local 8-bit
// text.
QString describe(const std::exception& e)
{
    if (const auto* l = dynamic_cast<const LdxError*>(&e))
        return l->description();
    return QString::fromLocal8Bit(e.what());
}

QString quotedName(QString name) { return u'"' + name + u'"'; }

} // namespace

frmPickGroups::frmPickGroups(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPickGroups"));
    // Qt deletes the window when it closes, so a holder that owns it through a smart pointer must
    // not close it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_zqForm = new ZqForm(this);
    buildControls();
}

frmPickGroups::~frmPickGroups() = default;

// Falls back to the text given in the code while there is no shared language object.
QString frmPickGroups::lgs(const char* k, const char* text) const
{
    clsLanguage* lang = GetSharedLanguage();
    const QString fallback = QString::fromUtf8(text);
    return lang ? lang->LGS(key(k), fallback) : fallback;
}

void frmPickGroups::buildControls()
{
    m_header = new ZqFormHeader(this);
    m_header->setObjectName(QStringLiteral("zqfhHeader"));
    m_frame = new ZqFrame(this);
    m_frame->setObjectName(QStringLiteral("zqfraMain"));

    m_grid = new FlexGrid(m_frame);
    m_grid->setObjectName(QStringLiteral("fgPickGroups"));
    m_grid->setCols(4);
    m_grid->setFixedCols(0);
    m_grid->setRows(1);
    m_grid->setFixedRows(1);
    const struct {
        const char* key;
        int width;
        bool hidden;
    } columns[] = {{"PICK_GROUP_ID", 1425, true},
                   {"PICK_GROUP_NAME", 2805, false},
                   {"PRODUCT_GROUP_ID", 1845, true},
                   {"PRODUCT_GROUP_NAME", 2805, false}};
    // colIndex finds the columns by these keys, but LoadPickGroupGrid hands its texts to
    // setRowTexts by position, so a change of order here has to be made in its addRow calls too.
    for (int c = 0; c < 4; ++c) {
        m_grid->setColKey(c, key(columns[c].key));
        m_grid->setColWidth(c, px(columns[c].width));
        m_grid->setColHidden(c, columns[c].hidden);
    }
    // The outline's tree goes into the pick group name, as column 0 with the id is hidden.
    m_grid->setOutlineCol(1);
    m_grid->setSelectionSetting(FlexGrid::SelectionListBox);
    m_grid->setExtendLastCol(true);

    m_lblPickGroup = new ZqLabel(m_frame);
    m_lblPickGroup->setObjectName(QStringLiteral("lblPickGroup"));
    m_txtPickGroup = new QLineEdit(m_frame);
    m_txtPickGroup->setObjectName(QStringLiteral("txtPickGroup"));
    m_txtPickGroup->setProperty("DataField", QStringLiteral("PICK_GROUP_NAME"));
    m_txtPickGroup->setMaxLength(50);

    auto button = [this](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(key(name));
        b->setAutoDefault(false);
        return b;
    };
    m_cmdAdd = button(m_frame, "cmdAdd");
    m_cmdEdit = button(m_frame, "cmdEdit");
    m_cmdDelete = button(m_frame, "cmdDelete");
    m_cmdMove = button(m_frame, "cmdMove");
    m_cmdSave = button(m_frame, "cmdSave");
    m_cmdCancel = button(m_frame, "cmdCancel");
    m_cmdExport = button(this, "cmdExport");
    m_cmdClose = button(this, "cmdClose");
    m_modes = std::make_unique<clsEditModes>(
        std::initializer_list<QPushButton*>{m_cmdAdd, m_cmdEdit, m_cmdDelete, m_cmdMove, m_cmdExport, m_cmdClose},
        m_cmdSave, m_cmdCancel, m_cmdClose);

    m_dbs = new DataBindingSource(this);
    m_dbs->setObjectName(QStringLiteral("dbsData"));

    connect(m_cmdAdd, &QPushButton::clicked, this, &frmPickGroups::cmdAdd_Click);
    connect(m_cmdEdit, &QPushButton::clicked, this, &frmPickGroups::cmdEdit_Click);
    connect(m_cmdDelete, &QPushButton::clicked, this, &frmPickGroups::cmdDelete_Click);
    connect(m_cmdMove, &QPushButton::clicked, this, &frmPickGroups::cmdMove_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmPickGroups::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmPickGroups::cmdCancel_Click);
    connect(m_cmdExport, &QPushButton::clicked, this, &frmPickGroups::cmdExport_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmPickGroups::cmdClose_Click);
    // A move from one column to another in the same row leaves the pick group as it is and needs
    // no work.
    connect(m_grid, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        if (oldRow != newRow)
            onRowChange();
    });
    // Extending the selection can change what is allowed, so the buttons follow the selection as
    // well as the current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SetButtonStates(); });
    connect(m_dbs, &DataBindingSource::DataSaveToSource, this, &frmPickGroups::onDataSaveToSource);

    setMinimumSize(px(MinWidth), py(MinHeight));
    resize(px(MinWidth), py(MinHeight));
}

void frmPickGroups::setCaptions()
{
    const QString title = lgs("LitPickGroups", "Pick Groups");
    setWindowTitle(title);
    m_header->setCaptionLeft(title);
    m_cmdAdd->setText(lgs("cmdAdd", "&Add"));
    m_cmdEdit->setText(lgs("cmdEdit", "&Edit"));
    m_cmdDelete->setText(lgs("cmdDelete", "&Delete"));
    m_cmdMove->setText(lgs("User0006", "Move"));
    m_cmdSave->setText(lgs("cmdSave", "Save"));
    m_cmdCancel->setText(lgs("cmdCancel", "Cancel"));
    m_cmdClose->setText(lgs("cmdClose", "Close"));
    m_cmdExport->setText(lgs("cmdExport", "Export"));
    m_grid->setTextMatrix(0, m_grid->colIndex(key("PICK_GROUP_NAME")), lgs("LitPickGroup", "Pick Group"));
    m_grid->setTextMatrix(0, m_grid->colIndex(key("PRODUCT_GROUP_NAME")), lgs("LitProductGroup", "Product Group"));
    m_lblPickGroup->setCaption(lgs("LitPickGroup", "Pick Group") + u':');
}

// Sets captions, right and recordsets once; later calls return true at once. The constructor
// builds only the controls, so the recordset pointers are null until this has run.
bool frmPickGroups::LoadForm()
{
    if (m_loaded)
        return true;
    setCaptions();
    // Read once here for the button states and the Enquiry caption; checkRight asks for the same
    // right again when a save, delete or move starts.
    m_canMaintain = modLDX::UserHasRight(15);
    m_header->setCaptionRight(m_canMaintain ? QString() : lgs("LitEnquiry", "Enquiry"));

    m_rsPickGroups = modGetRS::GetRS(key("Pick_Groups"));
    m_rsPickGroups->setSort(key("PICK_GROUP_NAME"));
    // The binding gets a clone so that its filter and current row are its own: filterBindingToRow
    // narrows it to one pick group while LoadPickGroupGrid walks m_rsPickGroups in full.
    m_dbs->setRecordset(m_rsPickGroups->Clone());
    m_rsDetail = modGetRS::GetRS(key("Pick_Groups_Detail"));
    // Moves filter the allocations by product group: an index answers that.
    m_rsDetail->Fields(key("PRODUCT_GROUP_ID")).setProperties(QStringLiteral("Optimize"), true);

    LoadPickGroupGrid();
    m_loaded = true;
    SetEditMode(clsEditModes::ViewMode);
    sizeWindow();
    return true;
}

// --- the outline -------------------------------------------------------------

void frmPickGroups::LoadPickGroupGrid()
{
    // Rebuilds the outline from the recordsets. With product group 12 unassigned and pick group 7
    // holding 30 and 31, the rows are heading -1, then 12, heading 7, 30 and 31.
    const int cPgName = m_grid->colIndex(key("PRODUCT_GROUP_NAME"));
    clsCharTranslation* translation = GetSharedCharTranslation();

    m_grid->setRedraw(false);
    m_grid->selectionModel()->clearSelection();
    m_grid->setRows(m_grid->fixedRows());

    // The rows are gathered first and given to the grid at once.
    enum Kind { UnassignedHeading, Unassigned, PickGroupHeading, Allocation };
    QList<QStringList> texts;
    QList<Kind> kinds;
    // Appends to both lists together, which keeps texts[i] and kinds[i] speaking of the same row.
    auto addRow = [&](Kind kind, const QString& id, const QString& name, const QString& pgId, const QString& pgName) {
        texts.append({id, name, pgId, pgName});
        kinds.append(kind);
    };

    // Product groups without a pick group.
    addRow(UnassignedHeading, QStringLiteral("-1"), QStringLiteral("Unassigned Product Groups"), {}, {});
    // One walk over the allocations: the product groups allocated, and those
    // of each pick group in read order.
    QSet<int> allocated;
    QHash<int, QList<int>> byPickGroup;
    // MoveDetailRecord can leave a filter on one product group; with it in place the other
    // allocations would be missed and their product groups shown as unassigned.
    m_rsDetail->setFilter(QVariant());
    // MoveFirst is an error on an empty ADO recordset, hence the count first.
    if (m_rsDetail->RecordCount() > 0) {
        const int cGroup = m_rsDetail->Fields().indexOf(key("PRODUCT_GROUP_ID"));
        const int cPick = m_rsDetail->Fields().indexOf(key("PICK_GROUP_ID"));
        for (m_rsDetail->MoveFirst(); !m_rsDetail->Eof(); m_rsDetail->MoveNext()) {
            const int pg = modDatabase::NullToLong(m_rsDetail->Fields(cGroup).Value());
            // Recorded before the pick group is looked at, so a row with a null pick group takes
            // its product group off the unassigned list without adding it to a heading.
            allocated.insert(pg);
            const QVariant pick = m_rsDetail->Fields(cPick).Value();
            if (!pick.isNull())
                byPickGroup[modDatabase::NullToLong(pick)].append(pg);
        }
    }
    ado::RecordsetPtr groups = modGetRS::GetRS(key("PRODUCT_GROUPS"));
    groups->setSort(key("PRODUCT_GROUP_NAME"));
    if (groups->RecordCount() > 0) {
        const int cId = groups->Fields().indexOf(key("PRODUCT_GROUP_ID"));
        const int cName = groups->Fields().indexOf(key("PRODUCT_GROUP_NAME"));
        for (groups->MoveFirst(); !groups->Eof(); groups->MoveNext()) {
            const int id = modDatabase::NullToLong(groups->Fields(cId).Value());
            if (!allocated.contains(id))
                addRow(Unassigned, QStringLiteral("-1"), {}, QString::number(id),
                       modDatabase::NullToString(groups->Fields(cName).Value()));
        }
    }

    // Each pick group with its allocations in read order.
    m_rsPickGroups->setFilter(QVariant());
    if (m_rsPickGroups->RecordCount() > 0)
        for (m_rsPickGroups->MoveFirst(); !m_rsPickGroups->Eof(); m_rsPickGroups->MoveNext()) {
            const QString id = modDatabase::NullToString(m_rsPickGroups->Fields(key("PICK_GROUP_ID")).Value());
            addRow(PickGroupHeading, id,
                   modDatabase::NullToString(m_rsPickGroups->Fields(key("PICK_GROUP_NAME")).Value()), {}, {});
            // value() gives an empty list for a pick group without allocations, whose heading then
            // stands alone. The id on an allocation row repeats its pick group's, so standing on a
            // product group still binds the name box to the pick group above it.
            for (const int pg : byPickGroup.value(id.toInt())) {
                QString name = modLDX::GetProductGroupName(pg);
                if (translation)
                    name = translation->CharTranslateStr(name, false);
                addRow(Allocation, id, {}, QString::number(pg), name);
            }
        }

    const int first = m_grid->fixedRows();
    m_grid->setRows(first + int(texts.size()));
    const QColor topLine = palette().color(QPalette::Button);
    for (int i = 0; i < texts.size(); ++i) {
        const int row = first + i;
        // Moves the strings out of the list; texts is not read again for this row.
        m_grid->setRowTexts(row, std::move(texts[i]));
        switch (kinds[i]) {
        // A pick group heading gets a line along its top and then falls through to the formatting
        // it shares with the unassigned heading.
        case PickGroupHeading:
            m_grid->setCellBorder(row, 0, row, m_grid->cols() - 1, topLine, 0, 1, 0, 0);
            [[fallthrough]];
        case UnassignedHeading:
            // This mark is what tells a heading from a product group later on: isProductGroupRow,
            // the delete and the chooser dialog go by it.
            m_grid->setIsSubtotal(row, true);
            m_grid->setRowOutlineLevel(row, 0);
            m_grid->setCell(FlexGrid::CellBackColor, row, cPgName, row, cPgName, SubtotalColour);
            break;
        case Unassigned:
            m_grid->setRowOutlineLevel(row, 1);
            m_grid->setCell(FlexGrid::CellForeColor, row, cPgName, row, cPgName, UnassignedColour);
            break;
        case Allocation:
            m_grid->setRowOutlineLevel(row, 1);
            break;
        }
    }

    m_grid->setBackColor(ListColour);
    m_grid->setRedraw(true);
    m_grid->setRow(m_grid->fixedRows());
    // The current row may keep its number through a rebuild, and the change handler acts only on a
    // different number, so the binding and the buttons are refreshed directly here. During an add
    // or edit the filter is left alone, because the binding has to stay on the pending row.
    if (!m_modes->Editing())
        filterBindingToRow(m_grid->fixedRows());
    SetButtonStates();
}

// A row outside the data gives 0: rowText returns an empty string there, and toInt turns that into
// 0.
int frmPickGroups::rowPickGroupId(int row) const { return rowText(row, "PICK_GROUP_ID").toInt(); }

QString frmPickGroups::rowText(int row, const char* k) const
{
    if (row < m_grid->fixedRows() || row >= m_grid->rows())
        return QString();
    return m_grid->textMatrix(row, m_grid->colIndex(key(k)));
}

// True for allocated and unassigned product groups alike; the only data rows it excludes are the
// headings.
bool frmPickGroups::isProductGroupRow(int row) const
{
    return row >= m_grid->fixedRows() && row < m_grid->rows() && !m_grid->isSubtotal(row);
}

void frmPickGroups::onRowChange()
{
    // This runs inside a grid signal, and Qt does not support exceptions leaving a slot, so errors
    // end here in a message.
    try {
        SetButtonStates();
        if (!m_modes->Editing())
            filterBindingToRow(m_grid->row());
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

void frmPickGroups::filterBindingToRow(int row)
{
    // No recordset is bound before LoadForm, and a row outside the data keeps the previous filter.
    if (!m_dbs->Recordset() || row < m_grid->fixedRows() || row >= m_grid->rows())
        return;
    // On a row of pick group 7 this reads PICK_GROUP_ID = 7; on an unassigned row it asks for -1.
    m_dbs->Recordset()->setFilter(QStringLiteral("PICK_GROUP_ID = ") + QString::number(rowPickGroupId(row)));
}

// --- buttons and modes -------------------------------------------------------------

void frmPickGroups::SetButtonStates()
{
    // The mode's buttons, then what the right and the selection allow.
    const bool browsing = !m_modes->Editing();
    modAppPublic::EnableControl(m_txtPickGroup, !browsing, false);
    // While adding or editing, the buttons stay as clsEditModes set them; the rules below would
    // switch Add on again in the middle of an edit.
    if (!browsing)
        return;
    bool edit = false, del = false, move = false;
    if (m_canMaintain) {
        const QList<int> rows = m_grid->selectedRows();
        const int selected = int(rows.size());
        const bool productGroups = std::any_of(rows.begin(), rows.end(), [this](int r) { return isProductGroupRow(r); });
        // One product group in the selection is enough to make it a move, even with headings
        // selected beside it. Two headings alone give Delete but not Edit, since Edit needs
        // exactly one selected row.
        if (productGroups) {
            move = true;
        } else {
            edit = selected == 1;
            del = true;
        }
    }
    modAppPublic::EnableControl(m_cmdAdd, m_canMaintain, true);
    modAppPublic::EnableControl(m_cmdEdit, edit, true);
    modAppPublic::EnableControl(m_cmdDelete, del, true);
    modAppPublic::EnableControl(m_cmdMove, move, true);
}

void frmPickGroups::SetEditMode(clsEditModes::Mode Mode)
{
    if (Mode == clsEditModes::AddingMode) {
        // The new row stays current in the binding whatever row the outline stands on.
        m_dbs->Recordset()->setFilter(QVariant());
        m_dbs->Add();
    } else if (Mode == clsEditModes::EditingMode) {
        m_dbs->Edit();
    }
    // Set only after the binding has entered its own state: if Add or Edit throws, the window
    // stays in the mode it was in.
    m_modes->Set(Mode);
    SetButtonStates();
    if (Mode != clsEditModes::ViewMode)
        m_txtPickGroup->setFocus();
    else
        m_grid->setFocus();
}

void frmPickGroups::keyPressEvent(QKeyEvent* event)
{
    // The mode sees a key first; what it does not take goes on to the ordinary handling.
    if (!m_modes->HandleKey(event))
        QWidget::keyPressEvent(event);
}

// Asks UserHasRight again rather than reading m_canMaintain, and reports a refusal under the
// caller's own failure text. Callers must stop when it returns false.
bool frmPickGroups::checkRight(const char* text)
{
    if (modLDX::UserHasRight(15))
        return true;
    failed(text, lgs("MsgNoRight", "You do not have the right to make this change."));
    return false;
}

void frmPickGroups::cmdAdd_Click()
{
    try {
        SetEditMode(clsEditModes::AddingMode);
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

void frmPickGroups::cmdEdit_Click()
{
    try {
        // Works on the current row. The unassigned heading has no stored pick group to edit, so
        // its id of -1 leads to the refusal below.
        const int row = m_grid->row();
        if (rowPickGroupId(row) != -1) {
            SetEditMode(clsEditModes::EditingMode);
            return;
        }
        modAppPublic::ShowMessage(lgs("MsgCannotEdit", "%1 cannot be edited")
                                      .replace(QStringLiteral("%1"), quotedName(rowText(row, "PICK_GROUP_NAME"))),
                                  MessageRoutine::Exclamation);
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

void frmPickGroups::cmdCancel_Click()
{
    try {
        // The pending row is dropped while the binding still stands on it. Adding had lifted the
        // binding's filter, so the last step puts it back on the outline's current row.
        m_dbs->Cancel();
        m_unsavedRows = false;
        SetEditMode(clsEditModes::ViewMode);
        filterBindingToRow(m_grid->row());
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

void frmPickGroups::onDataSaveToSource(const QString& DataField, QVariant& Value, bool&)
{
    // The sequence is asked only when adding and only while the id is null or empty; on SQL Server
    // the field is left as it is. Field names are compared without regard to case.
    if (DataField.compare(key("PICK_GROUP_ID"), Qt::CaseInsensitive) == 0) {
        // A new row's id, drawn inside the save's transaction; a retry keeps it.
        if (m_modes->mode() == clsEditModes::AddingMode && !modDatabase::IsSQLServer()
            && (modDatabase::IsNull(Value) || Value.toString().isEmpty()))
            Value = modDatabase::DBGetField(QStringLiteral("Select PICK_GROUP_ID_SEQ.NextVal From DUAL"));
    } else if (DataField.compare(key("COMPANY"), Qt::CaseInsensitive) == 0) {
        // Set whatever the mode, so an edited row gets the session's company just as a new one
        // does.
        Value = modSession::SessionCompany();
    }
}

void frmPickGroups::failed(const char* text, const QString& description)
{
    modAppPublic::ShowMessage(QString::fromUtf8(text) + CrLf2 + description, MessageRoutine::Exclamation);
}

// The name's checks, then the row written in one transaction. A failure
// leaves the window in its mode with the row pending: a retry writes the
// same pick group again, never another row.
bool frmPickGroups::saveName()
{
    const char* const failure = "Unable to save the Pick Group.";
    if (!checkRight(failure))
        return false;
    // Used as typed: trimming serves the test for an empty name alone, so blanks around a name
    // take part in the comparison.
    const QString typed = m_txtPickGroup->text();
    try {
        if (typed.trimmed().isEmpty()) {
            // The label's caption ends in a colon, which must not appear in the sentence: "Pick
            // Group:" becomes "Pick Group is required."
            QString caption = m_lblPickGroup->Caption();
            caption.remove(u':');
            modAppPublic::ShowMessage(caption + QStringLiteral(" is required."), MessageRoutine::Exclamation);
            m_txtPickGroup->setFocus();
            return false;
        }
        // Every stored pick group of the company counts, the one being edited
        // too; a row a failed save left pending counts with its stored name.
        ado::RecordsetPtr check = m_rsPickGroups->Clone();
        // The filter goes on the clone, so neither the binding nor m_rsPickGroups loses its place.
        // It finds candidates by their present, possibly pending, values.
        check->setFilter(QStringLiteral("PICK_GROUP_NAME = ") + modDatabase::SQLQuote(typed));
        bool taken = false;
        if (check->RecordCount() > 0)
            check->MoveFirst();
        for (; !taken && !check->Eof(); check->MoveNext()) {
            const int status = check->Status();
            // A row not yet stored, such as one that a failed add left pending, must not block its
            // own retry.
            if (status & ado::adRecNew)
                continue;
            // An unmodified match is a stored name and counts at once. A modified row matched by
            // its pending value, so its original value decides: a row stored as "Frozen" and
            // pending as "Chilled" does not stop "Chilled" from being saved again.
            taken = !(status & ado::adRecModified)
                    || modDatabase::NullToString(check->Fields(key("PICK_GROUP_NAME")).OriginalValue())
                               .compare(typed, Qt::CaseInsensitive)
                           == 0;
        }
        if (taken) {
            // The message puts the name in quotes, so quotes within it are doubled: 5" Box is
            // shown as "5"" Box".
            QString name = typed;
            name.replace(u'"', QStringLiteral("\"\""));
            modAppPublic::ShowMessage(lgs("MsgAlreadyExists", "%1 already exists.")
                                          .replace(QStringLiteral("%1"), quotedName(name)),
                                      MessageRoutine::Exclamation);
            m_txtPickGroup->setFocus();
            return false;
        }
    } catch (const std::exception& e) {
        failed(failure, describe(e));
        return false;
    }
    modListEdit::RowSave save{*m_dbs, m_transactionHook, m_unsavedRows};
    // Errors met while the row is written come back through this window's own message, under the
    // same text as the checks above.
    save.failed = [this, failure](const LdxError& e) { failed(failure, e.description()); };
    return modListEdit::SaveRow(*m_zqForm, windowTitle(), save);
}

void frmPickGroups::cmdSave_Click()
{
    try {
        // saveName has already told the user; the mode and the typed name stay for another try.
        if (!saveName())
            return;
        // Read before the rebuild, while the binding still stands on the saved row. Afterwards the
        // id is what finds that row again, as a new or changed name may have moved it in the sort
        // order.
        const QString id = modDatabase::NullToString(m_dbs->Recordset()->Fields(key("PICK_GROUP_ID")).Value());
        // Set directly so that LoadPickGroupGrid finds no edit in progress and filters the binding
        // again; SetEditMode at the end completes the change with the buttons and the focus.
        m_modes->Set(clsEditModes::ViewMode);
        LoadPickGroupGrid();
        // The heading is the first row with this id, since LoadPickGroupGrid puts it ahead of its
        // allocations. If it is not found, the outline stays on its first row.
        const int found = m_grid->findRow(id, m_grid->fixedRows(), m_grid->colIndex(key("PICK_GROUP_ID")));
        if (found >= m_grid->fixedRows()) {
            m_grid->setRow(found);
            filterBindingToRow(found);
        }
        SetEditMode(clsEditModes::ViewMode);
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

// --- delete and move -----------------------------------------------------------------

void frmPickGroups::cmdDelete_Click()
{
    // Deletes the selected pick groups together or not at all. The headings are checked and marked
    // as deleted in a clone, the user confirms, and one transaction then counts the allocations
    // again in the database before it writes the batch.
    ado::RecordsetPtr groups, details;
    if (!checkRight("Unable to delete the selected Pick Groups."))
        return;
    try {
        groups = m_rsPickGroups->Clone();
        details = m_rsDetail->Clone();
        QList<int> ids;
        QStringList names;
        for (int r : m_grid->selectedRows()) {
            // Only headings stand for a pick group; product group rows are passed over.
            if (!m_grid->isSubtotal(r))
                continue;
            const int id = rowPickGroupId(r);
            const QString name = rowText(r, "PICK_GROUP_NAME");
            QString refusal;
            if (id == -1) {
                refusal = lgs("MsgCannotDelete", "%1 cannot be deleted.");
            } else {
                // This looks at the allocations already read, which gives an early answer before
                // the question is put. The count inside the transaction is the one that settles
                // it.
                details->setFilter(QStringLiteral("PICK_GROUP_ID = ") + QString::number(id));
                if (details->RecordCount() > 0)
                    refusal = lgs("ProdGroup0004", "%1 cannot be deleted because it has Product Groups allocated to it.");
            }
            // One refusal ends the whole delete: with 7 free and 9 in use, neither is removed from
            // the database.
            if (!refusal.isEmpty()) {
                groups->CancelBatch(ado::adAffectAll);
                modAppPublic::ShowMessage(refusal.replace(QStringLiteral("%1"), quotedName(name)),
                                          MessageRoutine::Exclamation);
                return;
            }
            groups->setFilter(QStringLiteral("PICK_GROUP_ID = ") + QString::number(id));
            if (groups->RecordCount() > 0) {
                groups->MoveFirst();
                // Only marks the row in the batch; the database is not touched before UpdateBatch.
                groups->Delete();
            }
            // ids and names grow together, so the count below can name the pick group that refuses
            // by its index.
            ids.append(id);
            names.append(name);
        }
        if (m_zqForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes) {
            groups->CancelBatch(ado::adAffectAll);
            return;
        }

        QString refusedName;
        {
            // The block ends the guard, and with it the transaction, before a message box waits
            // for the user.
            ado::Connection* cn = modDatabase::GetSharedConnection();
            clsTransactionGuard trans(*cn, m_transactionHook);
            // Allocations written meanwhile by anyone refuse the delete.
            const QString count = QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
                                  + QStringLiteral(".PICK_GROUPS_DETAIL Where PICK_GROUP_ID = ?");
            // Stops at the first pick group with allocations, as one is enough to roll back.
            for (int i = 0; i < ids.size() && refusedName.isEmpty(); ++i)
                if (modDatabase::NullToLong(modDatabase::DBGetField(count, {ids[i]}, cn)) > 0)
                    refusedName = names[i];
            if (refusedName.isEmpty()) {
                // The loop above left the filter on the last id; without lifting it, the batch
                // would not cover the other deleted rows.
                groups->setFilter(QVariant());
                groups->UpdateBatch(ado::adAffectAll);
                trans.Commit();
            } else {
                trans.Rollback();
            }
        }
        if (!refusedName.isEmpty()) {
            groups->CancelBatch(ado::adAffectAll);
            modAppPublic::ShowMessage(
                lgs("ProdGroup0004", "%1 cannot be deleted because it has Product Groups allocated to it.")
                    .replace(QStringLiteral("%1"), quotedName(refusedName)),
                MessageRoutine::Exclamation);
            // The allocations that refused the delete were written after this window read its
            // data, so a reread is needed to show them.
            rebuildAfterFailure();
            return;
        }
        LoadPickGroupGrid();
    } catch (const std::exception& e) {
        failed("Unable to delete the selected Pick Groups.", describe(e));
        rebuildAfterFailure();
    }
}

void frmPickGroups::cmdMove_Click()
{
    if (!checkRight("Unable to move the selected Product Groups."))
        return;
    try {
        // 0 means cancelled, -1 the unassigned heading, which removes the allocations, and a
        // positive value is the target pick group's id.
        const int target = frmPickGroupSelect::SelectPickGroup(*m_grid, true);
        if (target == 0)
            return;
        // Headings in the selection are skipped. False keeps each move pending, so the whole
        // selection goes out in a single UpdateBatch below.
        for (int r : m_grid->selectedRows())
            if (isProductGroupRow(r))
                MoveDetailRecord(rowText(r, "PRODUCT_GROUP_ID").toInt(), target, false);
        // Made after the chooser has closed, and alive to the end of the try block, so it spans
        // the write and the rebuild.
        clsBusyPointer busy;
        {
            clsTransactionGuard trans(*modDatabase::GetSharedConnection(), m_transactionHook);
            m_rsDetail->UpdateBatch(ado::adAffectAll);
            trans.Commit();
        }
        LoadPickGroupGrid();
    } catch (const std::exception& e) {
        failed("Unable to move the selected Product Groups.", describe(e));
        rebuildAfterFailure();
    }
}

// Gives a product group its new pick group. A positive target adds or changes the allocation, -1
// deletes it, and other values change nothing. With 30 under pick group 7, target 9 rewrites the
// row, 7 leaves it alone and -1 removes it. When ApplyUpdate is false, the caller has to send the
// batch.
void frmPickGroups::MoveDetailRecord(int ProductGroup, int NewPickGroup, bool ApplyUpdate)
{
    ado::Recordset& rs = *m_rsDetail;
    // The column positions are looked up on the first call and kept, so a batch of moves does not
    // search by name for each row. This relies on the recordset's columns keeping their order.
    if (m_detailCols.productGroup < 0) {
        ado::Fields& f = rs.Fields();
        m_detailCols = {f.indexOf(key("PRODUCT_GROUP_ID")), f.indexOf(key("PICK_GROUP_ID")),
                        f.indexOf(key("UPDATED_BY")), f.indexOf(key("UPDATED_AT"))};
    }
    const DetailColumns& c = m_detailCols;
    // The row found through the product group's index over all rows; a
    // write at once writes that row alone (the current one), not the
    // pending moves of a batch.
    bool found = false;
    // A filter would hide rows from the search. It is lifted only when one is set, which spares a
    // run of moves from resetting it each time.
    const QVariant filter = rs.Filter();
    if (filter.typeId() != QMetaType::Int || filter.toInt() != ado::adFilterNone)
        rs.setFilter(QVariant());
    // A return of false means the index gave no answer, so a filter does the search; whether a row
    // exists is told by found, not by the return value.
    if (!rs.FindIndexed(c.productGroup, ProductGroup, found)) {
        rs.setFilter(QStringLiteral("PRODUCT_GROUP_ID = ") + QString::number(ProductGroup));
        found = rs.RecordCount() > 0;
        if (found)
            rs.MoveFirst();
    }
    // Writes who changed the row and when. The position of the user's id is looked up again only
    // when the session hands out another user row; with no user row the field becomes null.
    auto stamp = [this, &rs, &c] {
        ado::RecordsetPtr user = modSession::SessionUserRow();
        if (user && user != m_stampUser) {
            m_stampUser = user;
            m_stampUserIdCol = user->Fields().indexOf(key("User_Id"));
        }
        rs.Fields(c.updatedBy).setValue(user ? user->Fields(m_stampUserIdCol).Value() : QVariant());
        rs.Fields(c.updatedAt).setValue(modDatabase::GetServerDateTime());
    };
    bool changed = false;
    if (!found) {
        // Without an allocation there is nothing to remove, so a target of -1 needs no row.
        if (NewPickGroup > 0) {
            rs.AddNew();
            rs.Fields(c.pickGroup).setValue(NewPickGroup);
            rs.Fields(c.productGroup).setValue(ProductGroup);
            stamp();
            rs.Update();
            changed = true;
        }
    } else if (modDatabase::NullToLong(rs.Fields(c.pickGroup).Value()) != NewPickGroup) {
        // Reached only when the pick group differs, so a move to where the product group already
        // is leaves the row and its stamp untouched.
        if (NewPickGroup > 0) {
            rs.Fields(c.pickGroup).setValue(NewPickGroup);
            stamp();
            rs.Update();
            changed = true;
        } else if (NewPickGroup == -1) {
            rs.Delete();
            changed = true;
        }
    }
    if (ApplyUpdate && changed)
        rs.UpdateBatch(ado::adAffectCurrent);
}

void frmPickGroups::DiscardPendingAllocations()
{
    // Lifted first, so that CancelBatch reaches all pending allocations and not only those a
    // filter shows.
    m_rsDetail->setFilter(QVariant());
    m_rsDetail->CancelBatch(ado::adAffectAll);
    modGetRS::GetRS(key("Pick_Groups_Detail"), true);
    if (m_loaded)
        LoadPickGroupGrid();
}

void frmPickGroups::rereadRecordsets()
{
    // The binding's recordset is a clone with its own filter, so it is reset along with the other
    // two before the data is read again.
    for (const ado::RecordsetPtr& rs : {m_rsPickGroups, m_rsDetail, m_dbs->Recordset()}) {
        rs->setFilter(QVariant());
        rs->CancelBatch(ado::adAffectAll);
    }
    modGetRS::GetRS(key("Pick_Groups"), true);
    modGetRS::GetRS(key("Pick_Groups_Detail"), true);
}

void frmPickGroups::rebuildAfterFailure()
{
    // Called from catch handlers too, where a further exception would leave the slot; an error in
    // the rebuild therefore ends in a message.
    try {
        rereadRecordsets();
        LoadPickGroupGrid();
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

// --- export and close -------------------------------------------------------------------

void frmPickGroups::cmdExport_Click()
{
    try {
        // One reading serves both the date and the time, so the two cannot fall on different sides
        // of midnight.
        const QDateTime now = modDatabase::GetServerDateTime();
        const QLocale locale;
        ExcelExportOptions options;
        options.Titles = {{windowTitle()},
                          {lgs("MsgCreatedOn", "Created on %1 at %2")
                               .replace(QStringLiteral("%1"), locale.toString(now.date(), QLocale::ShortFormat))
                               .replace(QStringLiteral("%2"), locale.toString(now.time(), QLocale::ShortFormat))}};
        // The headings are subtotal rows and carry the pick group names, without which the
        // exported product groups would lose their grouping.
        options.KeepSubtotalRows = true;
        ExportGridsToExcel(m_grid, options);
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(describe(e), MessageRoutine::Exclamation);
    }
}

void frmPickGroups::cmdClose_Click() { modForms::CloseForm(this); }

// --- size and layout ----------------------------------------------------------------

void frmPickGroups::sizeWindow()
{
    // Comes first because the height below starts from what lies outside the frame, and that is
    // right only once the frame has been laid out.
    layoutControls();
    const int rowHeight = m_grid->rowHeight(0) > 0 ? m_grid->rowHeight(0) : m_grid->verticalHeader()->defaultSectionSize();
    // In twips: the space outside the frame, one button, three gaps and the grid's rows plus 5
    // spare ones. With 20 rows of 17 pixels the last part is 25 * 17 = 425 pixels.
    double h = Twips::fromPixelsY(height() - m_frame->height()) + modAppPublic::GetButtonHeight()
               + 3 * modAppPublic::GetGapY() + Twips::fromPixelsY((m_grid->rows() + 5) * rowHeight);
    // At least MinHeight, then held to the visible height of the MDI area. If the area is lower
    // than that, the minimum size set in buildControls still limits the resize.
    h = std::max<double>(h, MinHeight);
    if (QMdiArea* area = modAppPublic::MdiArea())
        h = std::min<double>(h, Twips::fromPixelsY(area->viewport()->height()));
    // A maximised or minimised window keeps the size its state gives it.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        resize(px(MinWidth), py(h));
}

void frmPickGroups::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Laying out for a minimised size would squash the controls, so the last layout is kept; the
    // same goes for a minimised main window below.
    if (windowState() & Qt::WindowMinimized)
        return;
    if (QWidget* main = modSession::MainWindow(); main && main->isMinimized())
        return;
    layoutControls();
}

void frmPickGroups::layoutControls()
{
    // Works inward from the edges: Close and Export at the bottom right, the frame above them,
    // then within the frame the button column, the save row and the grid in what remains. Later
    // steps read positions set by earlier ones, so the order matters.
    const int gapX = px(modAppPublic::GetGapX()), gapY = py(modAppPublic::GetGapY());
    const int bh = py(modAppPublic::GetButtonHeight());
    const int bw = px(1215);
    const int w = width(), h = height();

    m_header->setGeometry(0, 0, w, m_header->height());
    m_cmdClose->setGeometry(w - gapX - bw, h - gapY - bh, bw, bh);
    m_cmdExport->setGeometry(m_cmdClose->x() - gapX - bw, m_cmdClose->y(), bw, bh);
    const int frameTop = m_header->height();
    // The lower limit of 0 here and below keeps a small window from producing negative sizes.
    m_frame->setGeometry(gapX, frameTop, w - 2 * gapX, std::max(0, m_cmdClose->y() - gapY - frameTop));

    const int fw = m_frame->width(), fh = m_frame->height();
    const int colX = fw - gapX - bw;
    int y = gapY;
    // With buttons 24 high and a gap of 6, they start at 6, 36, 66 and 96.
    for (QPushButton* b : {m_cmdAdd, m_cmdEdit, m_cmdDelete, m_cmdMove}) {
        b->setGeometry(colX, y, bw, bh);
        y += bh + gapY;
    }
    const int bottomY = fh - gapY - bh;
    m_cmdCancel->setGeometry(colX, bottomY, bw, bh);
    const int gridRight = colX - gapX;
    // Save ends level with the grid's right edge, while Cancel stands under the button column.
    m_cmdSave->setGeometry(gridRight - bw, bottomY, bw, bh);
    // Measured from the caption, whose length changes with the language, so the name box starts
    // clear of the label.
    const int labelW = px(modAppPublic::GetTextWidthTwips(m_lblPickGroup->font(), m_lblPickGroup->Caption())) + 4;
    m_lblPickGroup->setGeometry(gapX, bottomY + (bh - m_lblPickGroup->height()) / 2, labelW, m_lblPickGroup->height());
    const int textX = m_lblPickGroup->x() + labelW + gapX;
    m_txtPickGroup->setGeometry(textX, bottomY, std::max(0, m_cmdSave->x() - gapX - textX), bh);
    // Starting at gapY with a height of bottomY - 2 * gapY, the grid ends one gap above the save
    // row.
    m_grid->setGeometry(gapX, gapY, std::max(0, gridRight - gapX), std::max(0, bottomY - 2 * gapY));
}
