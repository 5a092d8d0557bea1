/*
 * Lists the company's purchase order buyers and lets the user register, edit or view, and delete
 * them. The list comes from the session's cached PO_Buyers recordset; each reload is followed by
 * MarkRows, which strikes out inactive buyers, picks the current row and sets the buttons.
 * Registering and editing open pop-ups that report back through PopupHidden, where the sign of the
 * id decides what follows. A delete runs from CanDelete through DeleteCurrentRow to AfterDelete,
 * sharing the remembered row position and the flag that forces a fresh read.
 */
#include "purchasing/frmPOBuyers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QScreen>

#include <optional>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::px;

const QString UsersListForm = QStringLiteral("frmUsersList");
const QString BuyerForm = QStringLiteral("frmBuyerContact");

// The field name both requests the list column and finds it again in the grid; minTwips is the
// least width, applied after autosizing.
struct BuyerColumn {
    const char* field;
    const char* key;
    const char* english;
    int minTwips;
};
// QLA_User_Id is a shown column and not the key: MarkRows, CurrentUserId and the delete work with
// User_Id.
constexpr BuyerColumn BuyerColumns[] = {
    {"QLA_User_Name", "LitName", "Name", 1500},  {"QLA_User_Id", "LitUser", "User", 600},
    {"Telephone", "LitTelephone", "Telephone", 1080}, {"Mobile", "LitMobile", "Mobile", 1080},
    {"Fax", "LitFax", "Fax", 1080},              {"Email", "LitEmail", "E-mail", 2400},
    {"PO_Limit", "POBuy0004", "PO Limit", 810},  {"Status", "LitStatus", "Status", 690},
};

} // namespace

frmPOBuyers::frmPOBuyers(QWidget* parent) : frmListEdit(PopupEditing, parent)
{
    setObjectName(QStringLiteral("frmPOBuyers"));
    // The window's own sort, edit and register steps replace the pattern's.
    disconnect(ListGrid, &clsListGrid::SortRequested, this, nullptr);
    disconnect(ListGrid, &clsListGrid::EditRequested, this, nullptr);
    disconnect(cmdEdit, &QPushButton::clicked, this, nullptr);
    disconnect(cmdAdd, &QPushButton::clicked, this, nullptr);
    // These connections must come after the disconnects, because a null slot drops every
    // connection from that signal to this window, its own included.
    connect(cmdEdit, &QPushButton::clicked, this, &frmPOBuyers::cmdEdit_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmPOBuyers::cmdRegister_Click);
    // The grid can ask for an edit while the button is disabled, so the button's state is checked
    // here.
    connect(ListGrid, &clsListGrid::EditRequested, this, [this] {
        if (cmdEdit->isEnabled())
            cmdEdit_Click();
    });
    connect(ListGrid, &clsListGrid::SortRequested, this, [this] {
        // The chosen sort is copied to the window's fields before the refresh; MarkRows(0) then
        // makes the first buyer current, not the one current before.
        modActionGuard::Run(*this, "Sort", [this] {
            mlngSortCol = ListGrid->SortCol();
            mintSortOrder = ListGrid->SortOrder();
            RefreshList(true, false);
            MarkRows(0);
        });
    });
    // Edit and Delete depend on the current row, so each row change sets the buttons again.
    connect(fgData, &FlexGrid::afterRowColChange, this, [this](int, int, int, int) { SetButtons(); });
    cmdAdd->setObjectName(QStringLiteral("cmdRegister"));
    fgData->setFixedCols(0);
}

frmPOBuyers::~frmPOBuyers() { modTrace::Trace(QStringLiteral("Our Buyers: Form_Unload")); }

frmListEdit::Caption frmPOBuyers::Title() const { return {QStringLiteral("POBuy0001"), QStringLiteral("Our Buyers")}; }

bool frmPOBuyers::RegisterAvailable() { return modForms::IsFormAvailable(UsersListForm); }

// --- the list -------------------------------------------------------------------------------

ado::RecordsetPtr frmPOBuyers::ListRecordset(bool)
{
    // The session's cached buyers, read again only after a failed delete.
    const bool requery = m_requery;
    // The flag serves one call: later calls use the cache until it is set again.
    m_requery = false;
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("PO_Buyers"), requery, false, ado::LockTypeEnum(LockType()));
    // A missing recordset becomes an error here, so the caller never receives null.
    if (!rs)
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmPOBuyers.ListRecordset"), QStringLiteral("PO_Buyers"));
    return rs;
}

std::vector<frmListEdit::ListColumn> frmPOBuyers::ListColumns() const
{
    std::vector<ListColumn> columns;
    for (const BuyerColumn& c : BuyerColumns)
        columns.push_back({QLatin1String(c.field), nullptr, c.minTwips});
    return columns;
}

void frmPOBuyers::FormatListColumn(int col, const QString& field)
{
    // 1234.5 shows as 1,234.50. For Status, the names must remain a display over the codes, since
    // MarkRows and CanDelete read the cell as a number.
    if (IsField(field, u"PO_Limit")) {
        fgData->setColFormat(col, QStringLiteral("###,###,##0.00"));
        fgData->setColAlignment(col, FlexGrid::AlignRightCenter);
    } else if (IsField(field, u"Status")) {
        fgData->setColCodeNames(col, {{QStringLiteral("1"), lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active"))},
                                      {QStringLiteral("2"), lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive"))}});
    }
}

void frmPOBuyers::GridLaidOut()
{
    ListGrid->ApplyListColours();
    FlexGrid& g = *fgData;
    for (const BuyerColumn& c : BuyerColumns) {
        const int col = g.colIndex(QLatin1String(c.field));
        if (col < 0)
            continue;
        // The heading is written before autosizing so that its text counts towards the width; a
        // narrower result is then raised to the column's minimum.
        g.setTextMatrix(0, col, lgs(QLatin1String(c.key), QLatin1String(c.english)));
        g.autoSize(col);
        if (g.colWidth(col) < px(c.minTwips))
            g.setColWidth(col, px(c.minTwips));
    }
}

// False for an empty list or when a heading row is current.
bool frmPOBuyers::HasBuyerRow() const { return fgData->row() >= fgData->fixedRows() && fgData->row() < fgData->rows(); }

// Returns 0 for no buyer row, no key column or text that is not a number; OpenEditor takes 0 as
// nothing to edit.
int frmPOBuyers::CurrentUserId() const
{
    const int col = fgData->colIndex(QStringLiteral("User_Id"));
    return HasBuyerRow() && col >= 0 ? fgData->textMatrix(fgData->row(), col).trimmed().toInt() : 0;
}

// A positive Id makes that buyer current if it is found, 0 takes the first row, and a negative Id
// leaves the current row alone for the caller to set, as AfterDelete does.
void frmPOBuyers::MarkRows(int Id)
{
    FlexGrid& g = *fgData;
    const int statusCol = g.colIndex(QStringLiteral("Status")), keyCol = g.colIndex(QStringLiteral("User_Id"));
    int current = -1;
    g.setRedraw(false);
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // Status 2 is struck through across the whole row; 1, or an empty cell read as 0, is not.
        g.setCell(FlexGrid::CellFontStrikethru, r, 0, r, g.cols() - 1, g.textMatrix(r, statusCol).toInt() > 1);
        if (Id > 0 && g.textMatrix(r, keyCol).trimmed().toInt() == Id)
            current = r;
    }
    g.setRedraw(true);
    if (g.rows() > g.fixedRows()) {
        if (current < 0 && Id == 0)
            current = g.fixedRows();
        if (current >= 0)
            g.setRow(current);
        g.showCell(g.row(), 0);
    }
    SetButtons();
}

void frmPOBuyers::PopulateBuyers(int Id)
{
    // A negative id would make MarkRows keep the current row, so it is turned into 0 and the first
    // buyer is chosen.
    if (Id < 0)
        Id = 0;
    modActionGuard::Run(*this, "PopulateBuyers", [this, Id] {
        if (!RefreshList(false, false))
            return;
        MarkRows(Id);
    });
}

// --- opening and captions -----------------------------------------------------------------------

bool frmPOBuyers::LoadForm()
{
    clsBusyPointer busy;
    modTrace::Trace(QStringLiteral("Our Buyers: Form_Load"));
    if (!frmListEdit::LoadForm())
        return false;
    SetBuyersCaptions();
    mlngSortCol = ListGrid->SortCol();
    mintSortOrder = ListGrid->SortOrder();
    // Marking comes before sizing; SizeToList has to run last because it measures the loaded rows
    // and the final column widths.
    MarkRows(0);
    SizeToList();
    return true;
}

void frmPOBuyers::SetBuyersCaptions()
{
    ApplyCaptions();
    // Set after ApplyCaptions so that these texts stand, whatever it gave the two buttons.
    cmdAdd->setText(lgs(QStringLiteral("cmdRegister"), QStringLiteral("Register"), tsEllipsis));
    cmdEdit->setText(ReadOnly() ? lgs(QStringLiteral("cmdView"), QStringLiteral("&View"), tsEllipsis)
                                : lgs(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"), tsEllipsis));
}

// Calculates in twips and converts to pixels only for the final resize. Hidden columns add nothing
// to the width, which is capped by the screen; the height is capped by the MDI area.
void frmPOBuyers::SizeToList()
{
    const FlexGrid& g = *fgData;
    const int edgeW = modAppPublic::GetEdgeWidth(), edgeH = modAppPublic::GetEdgeHeight();
    int gridW = 3 * edgeW + modAppPublic::GetVScrollWidth();
    for (int c = 0; c < g.cols(); ++c)
        if (!g.colHidden(c))
            gridW += g.colWidth(c) * TwipsPerPixel;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenW = screen ? screen->availableGeometry().width() * TwipsPerPixel : 1280 * TwipsPerPixel;
    gridW = std::min(gridW, screenW - ButtonWidth - 600 - 8 * edgeW);
    const int rowH = std::max(g.rowHeight(0), 1) * TwipsPerPixel;
    const int headerH = LDXFormHeader->height() * TwipsPerPixel;
    // Around the grid: the header, the frame's margins, the bottom buttons.
    const int around = headerH + Margin / 2 + 2 * Margin + Margin + ButtonHeight + Margin + 2 * edgeH;
    int height = around + std::max(g.rows(), 1) * rowH;
    if (QMdiArea* area = modAppPublic::MdiArea())
        height = std::min(height, area->viewport()->height() * TwipsPerPixel);
    const int frameW = Margin + gridW + Margin + ButtonWidth + Margin;
    const int width = frameW + 2 * Margin + 240;
    // Room for five buyers is kept even in a short list: with one heading row that makes six rows.
    // This minimum also wins over the MDI area's cap in the resize below.
    const int minHeight = around + (g.fixedRows() + 5) * rowH;
    SetMinimumSizeTwips(width, minHeight);
    resize(px(width), px(std::max(height, minHeight)));
}

// --- buttons ---------------------------------------------------------------------------------------

void frmPOBuyers::EditModeSet(bool, bool) { SetButtons(); }

// In a read-only window Edit acts as View and becomes the default button, while its enabled state
// is not touched here.
void frmPOBuyers::SetButtons()
{
    const bool row = HasBuyerRow();
    if (ReadOnly()) {
        cmdAdd->setEnabled(false);
        cmdDelete->setEnabled(false);
        for (QPushButton* b : {cmdAdd, cmdDelete, cmdExport, cmdClose})
            b->setDefault(false);
        cmdEdit->setDefault(true);
        return;
    }
    cmdAdd->setEnabled(RegisterAvailable());
    cmdEdit->setEnabled(row);
    cmdDelete->setEnabled(row);
}

void frmPOBuyers::ShowPopupForm(QWidget* popup) { modPopups::ShowPopup(popup); }

void frmPOBuyers::cmdRegister_Click()
{
    modActionGuard::Run(*this, "Register", [this] {
        RememberPosition();
        OpenEditor(true);
    });
}

void frmPOBuyers::cmdEdit_Click()
{
    modActionGuard::Run(*this, "Edit", [this] {
        if (!HasBuyerRow())
            return;
        // The current column can be negative, hence the lower bound of 0.
        fgData->showCell(fgData->row(), std::max(fgData->col(), 0));
        RememberPosition();
        OpenEditor(false);
    });
}

void frmPOBuyers::OpenEditor(bool adding)
{
    if (adding) {
        // The write right is tested before the registry, and both again at the click, not just
        // when the button was enabled.
        if (!CheckRightToWrite(ZqMsg_Fail_Update) || !RegisterAvailable())
            return;
        QWidget* popup = modPopups::NewPopup(UsersListForm, this);
        if (popup && modPopups::LoadPopup(popup))
            ShowPopupForm(popup);
        return;
    }
    const int id = CurrentUserId();
    if (id == 0)
        return;
    const int nameCol = fgData->colIndex(QStringLiteral("QLA_User_Name"));
    const QString name = nameCol < 0 ? QString() : fgData->textMatrix(fgData->row(), nameCol);
    QWidget* popup = modPopups::NewPopup(BuyerForm, this);
    if (!popup)
        return;
    // Set before LoadPopup so that the pop-up already knows it is read-only while it loads.
    popup->setProperty("blnEnquiry", ReadOnly());
    if (modPopups::LoadPopup(popup, {2, QString(), id, name, mblnEditAdd}))
        ShowPopupForm(popup);
}

void frmPOBuyers::PopupHidden(const QVariant& Id)
{
    setPopupForm(nullptr);
    setEnabled(true);
    // A missing or Null id counts as 0: the window is enabled again and the list stays as it is.
    const int id = Id.isValid() && !Id.isNull() ? Id.toInt() : 0;
    if (id < 0) {
        // The buyer just registered is current: its pop-up opens with the add caption.
        QApplication::processEvents();
        // Raised for this one call, in which OpenEditor hands it to the pop-up; ordinary edits
        // pass false. The list is not reloaded here, so the new buyer's row must already be
        // current.
        mblnEditAdd = true;
        cmdEdit_Click();
        mblnEditAdd = false;
    } else if (id > 0) {
        PopulateBuyers(id);
    }
}

// --- delete ------------------------------------------------------------------------------------

QString frmPOBuyers::DeleteRefusal(int userId, int status) const
{
    if (status == 1)
        return lgs(QStringLiteral("POBuy0008"), QStringLiteral("Deletion of an active Buyer is not allowed."));
    const qint64 orders = modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
            + QStringLiteral(".Purch_Orders Where Company = ? And Buyer_Id = ?"),
        {modSession::SessionCompany(), userId}));
    if (orders > 0)
        return lgs(QStringLiteral("POBuy0009"), QStringLiteral("Deletion of a Buyer that has purchase history is not allowed."));
    return {};
}

bool frmPOBuyers::CanDelete()
{
    if (!HasBuyerRow())
        return false;
    FlexGrid& g = *fgData;
    g.showCell(g.row(), std::max(g.col(), 0));
    // Kept for AfterDelete, which runs when the row itself is gone.
    m_deletedRow = g.row();
    const int status = g.textMatrix(g.row(), g.colIndex(QStringLiteral("Status"))).trimmed().toInt();
    if (const QString refusal = DeleteRefusal(CurrentUserId(), status); !refusal.isEmpty()) {
        ShowWarning(refusal);
        return false;
    }
    return true;
}

void frmPOBuyers::DeleteCurrentRow()
{
    const int id = CurrentUserId();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    ado::RecordsetPtr buyers;
    QString refusal;
    bool gone = false;
    std::optional<LdxError> failure;
    try {
        clsTransactionGuard transaction(*cn);
        // Every numbered save holds this lock: an order saved meanwhile is counted or waits.
        modLDX::LockControlRow();
        // Read from the database because the grid's status may be out of date; an invalid value
        // means that the row no longer exists.
        const QVariant stored = modDatabase::DBGetField(QStringLiteral("Select Status From ") + modDatabase::OwnSchema()
                                                            + QStringLiteral(".PO_Buyers Where Company = ? And User_Id = ?"),
                                                        {modSession::SessionCompany(), id});
        gone = !stored.isValid();
        if (!gone)
            refusal = DeleteRefusal(id, int(modDatabase::NullToLong(stored)));
        if (!gone && refusal.isEmpty()) {
            buyers = modGetRS::GetRS(QStringLiteral("PO_Buyers"), false, false, ado::LockTypeEnum(LockType()));
            // The search runs forward from the current record, so it has to start at the top; an
            // empty recordset has no first record to move to.
            if (buyers->RecordCount() > 0)
                buyers->MoveFirst();
            buyers->Find(QStringLiteral("User_Id = ") + QString::number(id), 0, ado::adSearchForward);
            gone = buyers->Eof();
            if (!gone) {
                buyers->Delete();
                // Runs between the delete in the recordset and its write, so an error thrown here
                // takes the failure path before the commit.
                if (m_deleteHook)
                    m_deleteHook();
                buyers->UpdateBatch();
                transaction.Commit();
            }
        }
    } catch (const LdxError& e) {
        failure = e;
    }
    // Messages only after the transaction has ended.
    if (failure) {
        // Drops the pending delete from the cached recordset; it is null if the failure came
        // before it was fetched. An error from the cancel is only traced, so the user sees the
        // original one.
        if (buyers) {
            try {
                buyers->CancelBatch();
            } catch (const LdxError& cancel) {
                modTrace::Trace(objectName() + QStringLiteral("\tCancelBatch\t") + cancel.description());
            }
        }
        m_requery = true;
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(failure->number()), failure->description());
    } else if (gone) {
        // The cache still held a buyer the database lacks, or the reverse, so the next list is
        // read afresh.
        m_requery = true;
        LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
    } else if (!refusal.isEmpty()) {
        ShowWarning(refusal);
    }
}

void frmPOBuyers::AfterDelete()
{
    // The buyer now at the deleted one's position, else the last, is current.
    const int row = m_deletedRow;
    if (!RefreshList(false, false))
        return;
    // Strikes out inactive buyers without choosing a row; the position is set below.
    MarkRows(-1);
    FlexGrid& g = *fgData;
    // With no buyers left the clamp's bounds would cross, which std::clamp does not allow.
    if (g.rows() > g.fixedRows()) {
        // With one heading row and five buyers, deleting row 5 leaves rows 1 to 4 and selects 4;
        // deleting row 2 keeps 2, now the following buyer.
        g.setRow(std::clamp(row, g.fixedRows(), g.rows() - 1));
        g.showCell(g.row(), 0);
    }
    SetButtons();
    if (g.isVisible())
        g.setFocus();
}
