/*
 * Runs a stock count for one warehouse through phases stored in the company's Control row: 0 no
 * count, 1 waiting for orders in picking, 2 started, 3 entry, 4 review, then back to 0 by applying
 * or cancelling. LoadForm takes a one-user lock and resumes at the stored phase. Next, Back,
 * Refresh and the side bar all go through MoveToPhase, which stores the phase and refreshes the
 * window. Typed figures gather in a batch recordset bound to the grid, which saveSheet writes.
 * Applying posts that sheet to the stock ledger and clears the phase in one transaction. Closing
 * saves the sheet and releases the lock.
 */
#include "stock/frmStockCount.h"

#include "stock/modStockCountRules.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "ledger/clsQLAGPVPosting.h"
#include "ledger/clsStockLedger.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QPalette>
#include <QPushButton>

#include <exception>

using namespace modStockCountRules;

namespace {

using Twips::px;

constexpr int CountSideBarWidth = 2475, CountMargin = 120; // twips
constexpr int CountButtonWidth = 1215, CountButtonHeight = 375, CountRowHeight = 315;
const QString CountCrLf = QStringLiteral("\r\n");

// One hook serves all windows of the process, because it lives in a function-local static. It
// starts empty, and PostCountValues skips it while it is empty.
std::function<void()>& countPostingHook()
{
    static std::function<void()> hook;
    return hook;
}

// An LdxError carries its own description as a QString, so that is preferred. The text of other
// exceptions is taken as local 8-bit characters.
QString countErrorText(const std::exception& e)
{
    if (const auto* l = dynamic_cast<const LdxError*>(&e))
        return l->description();
    return QString::fromLocal8Bit(e.what());
}

// Exceptions other than LdxError have no number and give 0, so a message starting "0: " came from
// outside LdxError.
int countErrorNumber(const std::exception& e)
{
    if (const auto* l = dynamic_cast<const LdxError*>(&e))
        return int(l->number());
    return 0;
}

QString countTable(const char* table) { return modDatabase::OwnSchema() + u'.' + QLatin1String(table); }

// Throws when there is no shared connection, so callers can use the reference without a check and
// the failure reaches the user as an ordinary error message.
ado::Connection& countConnection()
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    if (!cn)
        throw LdxError(91, QStringLiteral("frmStockCount"), QStringLiteral("Object variable or With block variable not set"));
    return *cn;
}

// Returns the number of rows the statement changed, which SetCountLock uses to tell whether it won
// the lock. The trace is written after the call, so a statement that throws is not traced here.
qint64 countExecute(const QString& sql, const QVariantList& values)
{
    ado::Command command(&countConnection(), sql);
    const qint64 affected = command.Execute(values);
    modTrace::Trace(QStringLiteral("Execute SQL: ") + sql);
    return affected;
}

QColor countColour(modGraphics::Colour c) { return modGraphics::ToQColor(modGraphics::ResolveColour(c)); }

// The count columns of the company's Control row.
struct CountControl {
    // The zeros double as the values for Null columns or a missing row: no count running, no
    // warehouse, nobody holding the lock.
    int status = 0, warehouse = 0, user = 0;
    QDateTime since;
};

// Reads the row afresh on each call. LoadForm uses it to find the lock holder, and applyCount
// calls it again inside its transaction to see whether the count is still open.
CountControl readCountControl()
{
    ado::Recordset rs;
    modDatabase::OpenWithValues(rs,
                                QStringLiteral("Select Stock_Count_Status, Stock_Count_Id, Stock_Count_User, Stock_Count_Date From ")
                                    + countTable("Control") + QStringLiteral(" Where Company = ?"),
                                {modSession::SessionCompany()});
    CountControl s;
    if (!rs.BOF() && !rs.Eof()) {
        s.status = modDatabase::NullToLong(rs.Fields(0).Value());
        s.warehouse = modDatabase::NullToLong(rs.Fields(1).Value());
        s.user = modDatabase::NullToLong(rs.Fields(2).Value());
        s.since = rs.Fields(3).Value().toDateTime();
    }
    rs.Close();
    return s;
}

// Gives 0 when the session has no user row, instead of failing on an empty recordset.
int countUserId()
{
    const ado::RecordsetPtr user = modSession::SessionUserRow();
    if (!user || user->BOF() || user->Eof())
        return 0;
    return modDatabase::NullToLong(user->Fields(QStringLiteral("User_Id")).Value());
}

} // namespace

// Replaces the hook for the whole process, not for one window. Passing an empty function removes
// it.
void frmStockCount::SetPostingHook(std::function<void()> hook) { countPostingHook() = std::move(hook); }

frmStockCount::frmStockCount(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStockCount"));
    // The object is deleted once a close is accepted, so a caller must not go on using the window
    // after LoadForm returns false or after a step that closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    LDXForm = new ZqForm(this);
    buildControls();
}

frmStockCount::~frmStockCount()
{
    // The children outlive this part of the object: their last signals reach no handler.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// Falls back to the built-in English text when no language object exists, so captions and messages
// work without one.
QString frmStockCount::lgs(const char* k, const char* text) const
{
    clsLanguage* lang = GetSharedLanguage();
    const QString fallback = QString::fromUtf8(text);
    return lang ? lang->LGS(QString::fromLatin1(k), fallback) : fallback;
}

// Creates the controls and wires them up without touching the database or setting captions.
// LoadForm does both later, through SetCaptions and fillGroups.
void frmStockCount::buildControls()
{
    m_header = new ZqFormHeader(this);
    m_header->setObjectName(QStringLiteral("LDXFormHeader"));
    m_header->setCaptionRight(QString());
    m_sideBar = new TasksSideBar(this);
    m_sideBar->setObjectName(QStringLiteral("TasksSideBar"));
    m_frame = new ZqFrame(this);
    m_frame->setObjectName(QStringLiteral("zqfraData"));

    m_lblGroup = new ZqLabel(m_frame);
    m_lblGroup->setObjectName(QStringLiteral("lblGroup"));
    m_ddGroup = new ZqDropdown(m_frame);
    m_ddGroup->setObjectName(QStringLiteral("zqddGroup"));
    m_chkStockOnly = new QCheckBox(m_frame);
    m_chkStockOnly->setObjectName(QStringLiteral("chkStockOnly"));
    // Both boxes start ticked, so the first list is filtered by them. Their handlers hang on
    // clicked, which setChecked does not emit, so a change made in code does not reload the sheet.
    m_chkStockOnly->setChecked(true);
    m_chkAdjustOnly = new QCheckBox(m_frame);
    m_chkAdjustOnly->setObjectName(QStringLiteral("chkAdjustOnly"));
    m_chkAdjustOnly->setChecked(true);
    m_chkAdjustOnly->hide();

    auto button = [this](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_cmdExport = button(m_frame, "cmdExport");
    m_cmdRefresh = button(this, "cmdRefresh");
    m_cmdClose = button(this, "cmdClose");
    m_cmdBack = button(this, "cmdBack");
    m_cmdNext = button(this, "cmdNext");
    m_footerSep = new ZqLine(m_frame);
    m_footerSep->setObjectName(QStringLiteral("zqlnFooterSep"));

    m_grid = new FlexGrid(m_frame);
    m_grid->setObjectName(QStringLiteral("fgData"));
    // Two fixed rows carry the two-level heading that FormatCountGrid fills in. Merging is limited
    // to the fixed cells, so equal values in neighbouring data rows stay separate.
    m_grid->setFixedRows(2);
    m_grid->setFixedCols(0);
    m_grid->setMergeCells(FlexGrid::MergeFixedOnly);
    m_grid->setEditable(2);
    m_grid->setTabBehavior(FlexGrid::TabControls);
    m_grid->setSelectionSetting(FlexGrid::SelectionFree);

    // The header rules decide before the list grid sorts (signals run in connection order).
    connect(m_grid, &FlexGrid::beforeSort, this, &frmStockCount::onBeforeSort);
    m_listGrid = new clsListGrid(m_grid, this);
    m_listGrid->SetRefuseHeaderRow(true);
    connect(m_listGrid, &clsListGrid::SortRequested, this, &frmStockCount::onSortRequested);

    m_picData = new QWidget(m_frame);
    m_picData->setObjectName(QStringLiteral("picData"));
    m_picData->setAutoFillBackground(true);
    // The four lines of the panel that covers the grid before entry begins. ShowPhaseState fills
    // them from m_texts, index by index.
    for (int i = 0; i < 4; ++i) {
        m_lblData[i] = new QLabel(m_picData);
        m_lblData[i]->setObjectName(QStringLiteral("lblData%1").arg(i));
        m_lblData[i]->setAlignment(Qt::AlignCenter);
        QFont f = m_lblData[i]->font();
        f.setBold(true);
        m_lblData[i]->setFont(f);
    }

    connect(m_cmdNext, &QPushButton::clicked, this, &frmStockCount::cmdNext_Click);
    connect(m_cmdBack, &QPushButton::clicked, this, &frmStockCount::cmdBack_Click);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &frmStockCount::cmdRefresh_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmStockCount::cmdClose_Click);
    connect(m_cmdExport, &QPushButton::clicked, this, &frmStockCount::cmdExport_Click);
    connect(m_chkStockOnly, &QCheckBox::clicked, this, &frmStockCount::chkStockOnly_Click);
    connect(m_chkAdjustOnly, &QCheckBox::clicked, this, &frmStockCount::chkAdjustOnly_Click);
    connect(m_ddGroup, &ZqDropdown::Click, this, &frmStockCount::zqddGroup_Click);
    connect(m_sideBar, &TasksSideBar::TaskClick, this, &frmStockCount::TaskClick);

    connect(m_grid, &FlexGrid::beforeEdit, this, &frmStockCount::onBeforeEdit);
    connect(m_grid, &FlexGrid::editorShown, this, &frmStockCount::onEditorShown);
    connect(m_grid, &FlexGrid::keyPressEdit, this, &frmStockCount::onKeyPressEdit);
    connect(m_grid, &FlexGrid::keyDownEdit, this, &frmStockCount::onKeyDownEdit);
    connect(m_grid, &FlexGrid::keyDown, this, &frmStockCount::onKeyDown);
    connect(m_grid, &FlexGrid::validateEdit, this, &frmStockCount::onValidateEdit);
    connect(m_grid, &FlexGrid::afterEdit, this, &frmStockCount::onAfterEdit);
    connect(m_grid, &FlexGrid::afterRowColChange, this, &frmStockCount::onAfterRowColChange);
    connect(m_grid, &FlexGrid::mouseMoved, this,
            [this](int, int, int, int) { modFlexGridUtil::SetFGToolTip(*this, *m_grid); });

    // The colours are resolved once here, and paintRow then picks from these members for each row.
    // A band row has one colour for its read-only cells and another for the group and code cells.
    m_readOnly = countColour(modGraphics::GetColourReadOnly());
    m_highlight = countColour(modGraphics::BlendColours(modGraphics::ResolveColour(modGraphics::SystemColour(13)), 35,
                                                   modGraphics::ResolveColour(modGraphics::SystemColour(5))));
    const modGraphics::Colour yellow = modGraphics::GetColourLightYellow();
    mlngBandColour = countColour(modGraphics::BlendColours(modGraphics::GetColourReadOnly(), 65, yellow));
    mlngBandKeyColour = countColour(modGraphics::BlendColours(modGraphics::ColourGreen(), 65, modGraphics::ColourLightYellow()));
    resize(px(12000), px(7500));
}

QString frmStockCount::headerCaption() const
{
    QString caption = lgs("Stock0020", "Stock Count");
    if (!m_warehouseName.isEmpty())
        caption += QStringLiteral(" - ") + m_warehouseName;
    return caption;
}

void frmStockCount::SetCaptions()
{
    setWindowTitle(lgs("Stock0020", "Stock Count"));
    m_header->setCaptionLeft(headerCaption());
    m_lblGroup->setCaption(lgs("LitProductGroup", "Product Group") + u':');
    m_chkStockOnly->setText(lgs("Stock0041", "Show Products with stock only"));
    m_chkAdjustOnly->setText(lgs("Stock0042", "Show Stock Adjustments only"));
    m_cmdExport->setText(lgs("cmdExport", "Export"));
    m_cmdRefresh->setText(lgs("cmdRefresh", "&Refresh"));
    m_cmdClose->setText(lgs("cmdClose", "Close"));
    m_cmdBack->setText(lgs("cmdBack", "< &Back"));
    m_cmdNext->setText(lgs("cmdNext", "&Next >"));
    // The order of these six entries matters. The position of an entry, counted from 1, is passed
    // to MoveToPhase as the step: "Enter Physical Stock figures" stands third and so asks for step
    // 3. ShowPhaseState also addresses the entries by position.
    Tasks* tasks = m_sideBar->tasks();
    tasks->Clear();
    tasks->Add(QStringLiteral("Phases"), lgs("Stock0024", "Stock Count Status"), 0, tbtDown, tsMenuItem);
    tasks->Add(QStringLiteral("Phase1"), lgs("Stock0025", "Start the Stock Count process"), 1, tbtRight, tsMenuItem);
    tasks->Add(QStringLiteral("Phase2"), lgs("Stock0026", "Enter Physical Stock figures"), 1, tbtRight, tsMenuItem);
    tasks->Add(QStringLiteral("Phase3"), lgs("Stock0027", "Review Stock Adjustments"), 1, tbtRight, tsMenuItem);
    tasks->Add(QStringLiteral("Phase4"), lgs("Stock0028", "Apply new Stock Count figures"), 1, tbtRight, tsMenuItem);
    tasks->Add(QStringLiteral("Cancel"), lgs("Stock0030", "Cancel Stock Count"), 0, tbtRight, tsMenuItem);
}

void frmStockCount::fillGroups()
{
    m_ddGroup->Clear();
    m_ddGroup->setColumns(2);
    m_ddGroup->setColKey(0, QStringLiteral("Product_Group_Name"));
    m_ddGroup->setColKey(1, QStringLiteral("Product_Group_Id"));
    m_ddGroup->setBoundColumn(QStringLiteral("Product_Group_Id"));
    // The id 0 stands for all groups. It is the value selected at the end, and cmdExport_Click
    // likewise reads any id above 0 as a single chosen group.
    m_ddGroup->AddItem(lgs("LitAll", "[All]") + QStringLiteral(";0"));
    if (ado::RecordsetPtr groups = modGetRS::GetRS(QStringLiteral("Product_Groups"))) {
        groups->setFilter(QStringLiteral("Status = 1"));
        groups->setSort(QStringLiteral("Product_Group_Name"));
        m_ddGroup->AddItemsFromRS(*groups, QStringLiteral("Product_Group_Name;Product_Group_Id"), true);
    }
    m_ddGroup->setColHidden(QStringLiteral("Product_Group_Id"), true);
    m_ddGroup->setBoundValue(0);
}

// Adds the exclamation icon and the window's caption to each question, and returns the button
// pressed for the caller to compare.
int frmStockCount::askBox(const QString& prompt, int buttons)
{
    QString p = prompt;
    return LDXForm->MsgBoxZq(p, buttons | MessageRoutine::Exclamation, headerCaption());
}

void frmStockCount::failBox(const QString& prompt, const QString& description)
{
    askBox(prompt + CountCrLf + CountCrLf + description, MessageRoutine::OKOnly);
}

// --- opening and closing ------------------------------------------------------------------------

bool frmStockCount::LoadForm()
{
    SetCaptions();
    fillGroups();
    const CountControl control = readCountControl();
    // Nobody holds the count, so try to take it. SetCountLock records the outcome in mblnLocked,
    // which is what the next test reads.
    if (control.user < 1)
        SetCountLock(false);
    if (!mblnLocked) {
        // Held by someone, this user included (or taken by another window just now).
        const CountControl holder = control.user < 1 ? readCountControl() : control;
        QString text = lgs("Ctrl0053", "Stock Count is limited to one user at a time.  It has been in use by %1 since %2.");
        text = text.arg(holderText(holder.user), QLocale().toString(holder.since, QLocale::ShortFormat));
        QString p = text;
        LDXForm->MsgBoxZq(p, MessageRoutine::Exclamation, m_header->CaptionLeft());
        // mblnLocked is false here, so closeEvent leaves the other user's lock alone.
        close();
        return false;
    }
    mlngCountStatus = control.status;
    if (mlngCountStatus > 0)
        adoptRunningCount(control.warehouse);
    // Phases 3 and 4 load the sheet directly and skip MoveToPhase, because the stored phase does
    // not change by opening the window.
    if (mlngCountStatus > 2) {
        clsBusyPointer busy;
        if (!LoadCountList(0)) {
            close();
            return false;
        }
    } else {
        // For phase 1 this does real work: if no orders are left in picking, the count moves on to
        // phase 2 at once. For phase 0 it just prepares the panel texts and returns false, which
        // is not a failure here.
        MoveToPhase(mlngCountStatus);
        ShowPhaseState();
        m_picData->raise();
    }
    sizeToMainArea();
    return true;
}

void frmStockCount::adoptRunningCount(int warehouse)
{
    // The count goes on for its own warehouse whatever menu item opened the window.
    if (warehouse == 0 || warehouse == m_warehouseId)
        return;
    // The id must be replaced before the name is looked up, since the query uses it. From here on
    // the snapshot, the picking check and the posting all use this warehouse.
    m_warehouseId = warehouse;
    m_warehouseName = modDatabase::NullToString(modDatabase::DBGetField(
        QStringLiteral("Select Warehouse_Name From ") + countTable("Warehouses") + QStringLiteral(" Where Company = ? And Warehouse_Id = ?"),
        {modSession::SessionCompany(), m_warehouseId}));
    m_header->setCaptionLeft(headerCaption());
}

// Builds the holder's name for the "in use by" message. It looks through the cached users first
// and then in the Users table. If neither gives a text, the bare number is shown, for example
// "(17)".
QString frmStockCount::holderText(int userId) const
{
    if (ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"))) {
        if (users->RecordCount() > 0)
            for (users->MoveFirst(); !users->Eof(); users->MoveNext())
                if (modDatabase::NullToLong(users->Fields(QStringLiteral("User_Id")).Value()) == userId)
                    return modDatabase::NullToString(users->Fields(QStringLiteral("QLA_User_Name")).Value()) + QStringLiteral(" (")
                           + modDatabase::NullToString(users->Fields(QStringLiteral("QLA_User_Id")).Value()).trimmed() + u')';
    }
    // Not among the cached users: the accounting user id of its row.
    const QVariant id = modDatabase::DBGetField(QStringLiteral("Select QLA_USER_ID From ") + countTable("Users")
                                                    + QStringLiteral(" Where User_Id = ?"),
                                                {userId});
    const QString text = modDatabase::NullToString(id).trimmed();
    return QStringLiteral("(") + (text.isEmpty() ? QString::number(userId) : text) + u')';
}

// Without an MDI area the window keeps the size given in buildControls.
void frmStockCount::sizeToMainArea()
{
    QMdiArea* area = modAppPublic::MdiArea();
    if (!area)
        return;
    move(0, 0);
    resize(area->viewport()->size());
}

void frmStockCount::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window opens maximised in the main window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !e->spontaneous() && !m_shown) {
        // Maximising happens on the first show alone. Later shows leave the state the user has
        // chosen, and spontaneous events from the window system are ignored.
        m_shown = true;
        sub->setWindowState(sub->windowState() | Qt::WindowMaximized);
    }
}

bool frmStockCount::event(QEvent* e)
{
    // Activation counts once, and only while this window holds the lock, so a window that was
    // refused does not run its start-up focus logic.
    if (e->type() == QEvent::WindowActivate && !mblnActivated && mblnLocked)
        Form_Activate();
    return QWidget::event(e);
}

// Sets the first focus by phase and does the first deliberate layout. ShowPhaseState and
// LoadCountList check mblnActivated and leave layout and cell selection alone until this has run.
void frmStockCount::Form_Activate()
{
    if (mblnActivated)
        return;
    mblnActivated = true;
    if (mlngCountStatus == 1) {
        m_cmdRefresh->setFocus();
    } else if (mlngCountStatus >= 3) {
        // Lets pending events such as the first paint and resize run before a cell is selected and
        // scrolled into view.
        QApplication::processEvents();
        if (m_grid->rows() > m_grid->fixedRows()) {
            m_grid->select(m_grid->fixedRows(), col(ColPhysical));
            m_grid->showCell(m_grid->fixedRows(), col(ColPhysical));
        }
        m_ddGroup->setFocus();
    } else {
        m_cmdClose->setFocus();
    }
    layoutControls();
}

void frmStockCount::cmdClose_Click() { close(); }

// The order is: finish the open editor, save the sheet, release the lock, drop the recordset. A
// refusal in either of the first two steps keeps the window open with the lock still held.
void frmStockCount::closeEvent(QCloseEvent* e)
{
    // An open editor holds text that is not yet in the sheet. If that text is refused, closing
    // stops so the user can correct it.
    if (m_grid->isEditing() && !m_grid->finishEditing()) {
        e->ignore();
        return;
    }
    if (!saveSheet()) {
        // The figures stay pending and the window open.
        e->ignore();
        return;
    }
    if (mblnLocked) {
        // A failure to release is only traced and does not keep the window open. The user entry
        // then stays in the Control row.
        try {
            SetCountLock(true);
        } catch (const std::exception& ex) {
            modTrace::Trace(QStringLiteral("frmStockCount: lock not released: ") + countErrorText(ex));
        }
    }
    mrsStockCount.reset();
    e->accept();
}

void frmStockCount::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Takes or releases the company's lock with one conditional update, so the database decides and no
// separate read is needed. Returns whether the lock is held after a take, and true after a
// release.
bool frmStockCount::SetCountLock(bool Release)
{
    const QString company = modSession::SessionCompany();
    const int user = countUserId();
    if (Release) {
        // The user id in the condition keeps a release from clearing a lock that belongs to
        // somebody else.
        countExecute(QStringLiteral("Update ") + countTable("Control")
                    + QStringLiteral(" Set Stock_Count_User = Null, Stock_Count_Date = Null Where Company = ? And Stock_Count_User = ?"),
                {company, user});
        mblnLocked = false;
        return true;
    }
    // The condition lets the update match only while no user is entered. If two windows try
    // together, one gets an affected count of 1 and the other gets 0.
    const qint64 taken = countExecute(QStringLiteral("Update ") + countTable("Control")
                                     + QStringLiteral(" Set Stock_Count_User = ?, Stock_Count_Date = ?"
                                                      " Where Company = ? And COALESCE(Stock_Count_User, 0) = 0"),
                                 {user, modDatabase::GetServerDateTime(), company});
    mblnLocked = taken == 1;
    return mblnLocked;
}

// --- layout -------------------------------------------------------------------------------------

void frmStockCount::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (modForms::FormMinimized(this) || modForms::MainWindowMinimized())
        return;
    // In the normal state the window is never smaller than the main window's
    // client area; the resize that follows lays it out.
    QWidget* frame = modForms::FrameOf(this);
    QMdiArea* area = modAppPublic::MdiArea();
    if (area && frame != this && !(frame->windowState() & Qt::WindowMaximized)) {
        // Enlarging the frame raises another resizeEvent, so this one returns without a layout.
        // expandedTo never shrinks a side: a frame of 900 by 400 in an area of 800 by 600 becomes
        // 900 by 600.
        const QSize inner = area->viewport()->size();
        if (frame->width() < inner.width() || frame->height() < inner.height()) {
            frame->resize(frame->size().expandedTo(inner));
            return;
        }
    }
    layoutControls();
}

// Does its arithmetic mostly in twips and converts with px() when it places a control. Sizes taken
// from widgets arrive in pixels and are converted first. The std::max calls keep sizes from going
// negative in a very small window.
void frmStockCount::layoutControls()
{
    const int w = Twips::fromPixelsX(width()), h = Twips::fromPixelsX(height());
    const int headerH = Twips::fromPixelsX(m_header->sizeHint().height() > 0 ? m_header->sizeHint().height() : px(480));
    m_header->setGeometry(0, 0, width(), px(headerH));
    m_sideBar->setGeometry(0, px(headerH), px(CountSideBarWidth), std::max(0, height() - px(headerH)));
    const int buttonTop = h - CountMargin - CountButtonHeight;
    // The buttons are placed from right to left. At a width of 12000 twips Next starts at 10665,
    // Back at 9330, Close at 7875 and Refresh at 6540. The doubled margin sets Close apart from
    // the Back and Next pair.
    int left = w - CountMargin - CountButtonWidth;
    m_cmdNext->setGeometry(px(left), px(buttonTop), px(CountButtonWidth), px(CountButtonHeight));
    left -= CountMargin + CountButtonWidth;
    m_cmdBack->setGeometry(px(left), px(buttonTop), px(CountButtonWidth), px(CountButtonHeight));
    left -= 2 * CountMargin + CountButtonWidth;
    m_cmdClose->setGeometry(px(left), px(buttonTop), px(CountButtonWidth), px(CountButtonHeight));
    left -= CountMargin + CountButtonWidth;
    m_cmdRefresh->setGeometry(px(left), px(buttonTop), px(CountButtonWidth), px(CountButtonHeight));

    const int frameLeft = CountSideBarWidth + CountMargin, frameTop = headerH + CountMargin;
    const int frameW = std::max(0, w - CountMargin - frameLeft), frameH = std::max(0, buttonTop - CountMargin - frameTop);
    m_frame->setGeometry(px(frameLeft), px(frameTop), px(frameW), px(frameH));

    // Once the grid has been laid out, the drop-down takes the joint width of the Group and Code
    // columns below it. Before that the columns do not exist yet, so a fixed width is used.
    const int groupW = m_laidOut ? Twips::fromPixelsX(m_grid->colWidth(col(ColGroup)) + m_grid->colWidth(col(ColCode)))
                                 : 3000;
    const int labelW = Twips::fromPixelsX(m_lblGroup->fontMetrics().horizontalAdvance(m_lblGroup->Caption())) + 90;
    m_lblGroup->setGeometry(0, px(45), px(labelW), px(CountRowHeight - 60));
    m_ddGroup->setGeometry(px(labelW), 0, px(std::max(groupW, 1500)), px(CountRowHeight));
    const int stockLeft = labelW + std::max(groupW, 1500) + 240;
    const int stockW = Twips::fromPixelsX(m_chkStockOnly->sizeHint().width()) + CountMargin;
    m_chkStockOnly->setGeometry(px(stockLeft), 0, px(stockW), px(CountRowHeight));
    m_chkAdjustOnly->setGeometry(px(stockLeft + stockW), 0, m_chkAdjustOnly->sizeHint().width(), px(CountRowHeight));
    m_cmdExport->setGeometry(px(std::max(0, frameW - CountButtonWidth)), 0, px(CountButtonWidth), px(CountRowHeight + 30));

    const int lineTop = std::max(0, frameH - 30);
    m_footerSep->setGeometry(0, px(lineTop), px(frameW), px(30));
    const int gridTop = CountRowHeight + CountMargin;
    m_grid->setGeometry(0, px(gridTop), px(frameW), px(std::max(0, lineTop - 180 - gridTop)));
    // The panel covers the same area as the filter row and the grid, and hides them while it is
    // visible.
    m_picData->setGeometry(0, 0, px(frameW), px(lineTop));
    // The factors are fifths of the panel height. In a panel 500 pixels high the lines start at
    // 100, 140, 180 and 260.
    const double places[4] = {1.0, 1.4, 1.8, 2.6};
    for (int i = 0; i < 4; ++i)
        m_lblData[i]->setGeometry(0, int(m_picData->height() * places[i] / 5), m_picData->width(),
                                  px(CountRowHeight));
}

// --- phase controls -----------------------------------------------------------------------------

void frmStockCount::ShowPhaseState()
{
    // Sets every control that depends on the phase from mlngCountStatus alone, so it can be called
    // after a success, a refusal or an error to bring the window back in step.
    const int s = mlngCountStatus;
    m_chkAdjustOnly->setVisible(s == 4);
    // The panel covers the grid in phases 0 to 2. From phase 3 on the sheet shows instead.
    m_picData->setVisible(s < 3);
    m_cmdBack->setEnabled(s == 4);
    // Phase 1 can be left by Refresh, once picking is empty, or by cancelling. Next is therefore
    // disabled there.
    m_cmdNext->setEnabled(s != 1);
    m_cmdRefresh->setVisible(s == 1);
    m_cmdRefresh->setDefault(s == 1);
    // One row per phase and one column for each side bar entry from the second to the sixth. In
    // the row for phase 4, entry 3 can be clicked to go back to the figures, entry 4 is the active
    // one, and entries 5 and 6 offer apply and cancel.
    static const int states[5][5] = {
        {tsMenuItem, tsInactive, tsInactive, tsInactive, tsInactive},
        {tsMenuItem, tsInactive, tsInactive, tsInactive, tsMenuItem},
        {tsActiveItem, tsMenuItem, tsInactive, tsInactive, tsMenuItem},
        {tsInactive, tsActiveItem, tsMenuItem, tsInactive, tsMenuItem},
        {tsInactive, tsMenuItem, tsActiveItem, tsMenuItem, tsMenuItem},
    };
    Tasks* tasks = m_sideBar->tasks();
    // The check on count and phase guards both the side bar access and the index into the table,
    // for example while the entries have not been added yet.
    if (tasks->Count() == 6 && s >= 0 && s <= 4) {
        tasks->Item(1)->setState(tsActiveItem);
        for (int i = 0; i < 5; ++i)
            tasks->Item(i + 2)->setState(states[s][i]);
    }
    for (int i = 0; i < 4; ++i)
        m_lblData[i]->setText(m_texts[i]);
    // The visibility of the controls has changed, so they are placed again. Before activation this
    // is left to Form_Activate.
    if (mblnActivated)
        layoutControls();
}

QStringList frmStockCount::PanelTexts() const { return {m_texts[0], m_texts[1], m_texts[2], m_texts[3]}; }

// Passes the next phase number as the step, so from phase 4 it asks for step 5, the apply. If that
// succeeds the phase is 0 and the window closes. A refused or failed step returns false and leaves
// it open.
void frmStockCount::cmdNext_Click()
{
    const int step = mlngCountStatus == 0 ? 2 : mlngCountStatus + 1;
    if (MoveToPhase(step) && mlngCountStatus == 0)
        close();
}

// Back is enabled in phase 4 alone, so this returns from the review to the entry of figures.
void frmStockCount::cmdBack_Click() { MoveToPhase(mlngCountStatus - 1); }

// Asks for phase 2 again. MoveToPhase counts the orders in picking anew and stays in phase 1 while
// any remain.
void frmStockCount::cmdRefresh_Click() { MoveToPhase(2); }

void frmStockCount::TaskClick(Task* task)
{
    // Entries that are inactive or already active do nothing, and neither does the heading at
    // position 1.
    if (!task || task->State() != tsMenuItem || task->Index() < 2)
        return;
    const int position = task->Index();
    // A finished apply or cancel leaves nothing to work on, so the window closes. After the other
    // steps it stays open.
    if (MoveToPhase(position) && (position == 5 || task->Key().compare(u"Cancel", Qt::CaseInsensitive) == 0))
        close();
}

// --- engine -------------------------------------------------------------------------------------

int frmStockCount::ordersInPicking() const
{
    // Counts for the count's warehouse only, so orders being picked elsewhere do not hold it up.
    return modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From ") + countTable("Order_Sub")
            + QStringLiteral(" Where Company = ? And Warehouse_Id = ? And Order_Sub_Status = 20"),
        {modSession::SessionCompany(), m_warehouseId}));
}

// Fills the first three panel lines from the number of orders in picking and clears the fourth.
// MoveToPhase sets the fourth afterwards, so it must not be filled before this call.
void frmStockCount::setStartTexts(int inPicking)
{
    if (inPicking == 0) {
        m_texts[0].clear();
        m_texts[1].clear();
        m_texts[2] = lgs("Stock0034", "Stock Count can be started.");
        if (modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")))
            m_texts[2] = lgs("Stock0043", "There are no Orders in Picking.") + QStringLiteral("  ") + m_texts[2];
    } else {
        m_texts[0] = lgs("Stock0031", "Unable to start Stock Count, whilst any Orders are in Picking.");
        m_texts[1] = lgs("Stock0032", "Orders currently in Picking: %1").arg(inPicking);
        m_texts[2] = lgs("Stock0033", "Stock Count cannot be started.");
    }
    m_texts[3].clear();
}

// Steps 1 and 2 start or continue the start, 3 and 4 show the sheet, 5 applies and 6 cancels.
// Returns true when the step was carried out. It returns false for step 0, for a refused question,
// while orders hold up the count, and after an error, which has been shown already.
bool frmStockCount::MoveToPhase(int Step)
{
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    const QString resumeText = picking ? lgs("Stock0039", "Orders will then be allowed to be sent for Picking.")
                                       : lgs("Stock0046", "Orders will then be allowed to be marked as \"Completed\".");
    try {
        int inPicking = 0;
        if (Step < 3) {
            // Phases from 3 on no longer look at picking, so the query runs only for the early
            // steps.
            inPicking = ordersInPicking();
            setStartTexts(inPicking);
        }
        if (Step == 0) {
            ShowPhaseState();
            return false;
        }
        // startCount and applyCount store the phase inside their own transactions. This flag keeps
        // the common code further down from writing it a second time.
        bool statusWritten = false;
        if (Step < 3) {
            if (mlngCountStatus == 0) {
                const QString question =
                    picking ? lgs("Stock0040", "Do you want to prevent any more Orders from being sent for Picking?")
                            : lgs("Stock0044", "Do you want to prevent any more Orders from being marked as \"Completed\"?");
                if (askBox(question, MessageRoutine::YesNo) != MessageRoutine::Yes)
                    return false;
            }
            const QString suspended =
                picking ? lgs("Stock0035", "The ability to send new Orders for Picking has been suspended.")
                        : lgs("Stock0045", "The ability to mark new Orders as \"Completed\" has been suspended.");
            if (inPicking > 0) {
                // The count already runs and orders are still being picked, so the phase stays as
                // it is and only the panel is brought up to date.
                if (mlngCountStatus != 0) {
                    m_texts[3] = suspended;
                    ShowPhaseState();
                    return false;
                }
                Step = 1;
            } else if (Step == 1) {
                // Nothing is in picking, so the waiting phase is skipped. This is how a window
                // opened in phase 1 moves on to phase 2 by itself.
                Step = 2;
            }
            if (mlngCountStatus == 0) {
                clsBusyPointer busy;
                // The returned step can differ from the one passed in, because the orders are
                // counted again under the lock.
                Step = startCount(Step);
                statusWritten = true;
            }
            m_texts[3] = suspended;
        } else if (Step == 5) {
            if (!applyCount())
                return false;
            statusWritten = true;
        } else if (Step == 6) {
            if (askBox(lgs("Stock0038", "Are you sure that you want to cancel this Stock Count?") + CountCrLf + CountCrLf + resumeText,
                       MessageRoutine::YesNo)
                != MessageRoutine::Yes)
                return false;
        }
        // Step 10.
        if (!statusWritten) {
            // Step 6 becomes phase 0, and SaveCountStatus then also clears the stored warehouse.
            mlngCountStatus = Step > 4 ? 0 : Step;
            SaveCountStatus();
        }
        if (mlngCountStatus >= 3) {
            clsBusyPointer busy;
            LoadCountList(0);
        } else if (mlngCountStatus >= 1) {
            ShowPhaseState();
        } else {
            // The grid is detached before the recordset is dropped. Figures not yet saved are
            // discarded with it, so after a cancel closeEvent finds nothing to save.
            m_grid->setDataSource(std::shared_ptr<ado::Recordset>());
            mrsStockCount.reset();
            ShowPhaseState();
        }
        return true;
    } catch (const std::exception& e) {
        failBox(lgs("Stock0006", "Unable to continue Stock Count."), countErrorText(e));
        ShowPhaseState();
        return false;
    }
}

// Writes the phase held in mlngCountStatus, which must therefore be set first. Phase 0 also clears
// the warehouse id, as no count is running then.
void frmStockCount::SaveCountStatus()
{
    if (mlngCountStatus == 0)
        countExecute(QStringLiteral("Update ") + countTable("Control")
                    + QStringLiteral(" Set Stock_Count_Status = 0, Stock_Count_Id = Null Where Company = ?"),
                {modSession::SessionCompany()});
    else
        countExecute(QStringLiteral("Update ") + countTable("Control")
                    + QStringLiteral(" Set Stock_Count_Status = ?, Stock_Count_Id = ? Where Company = ?"),
                {mlngCountStatus, m_warehouseId, modSession::SessionCompany()});
}

// Takes the snapshot and stores the first phase in one transaction. Returns the phase reached: 1
// while orders are in picking, otherwise 2.
int frmStockCount::startCount(int step)
{
    // The snapshot and the status together, under the company's lock; the
    // orders in picking are counted again there.
    clsTransactionGuard transaction(countConnection());
    // The lock has to come before the recount. An order that went to picking after the user
    // answered the question is then still noticed.
    modLDX::LockControlRow();
    const int inPicking = ordersInPicking();
    setStartTexts(inPicking);
    // If the first check found no orders and step 2 was passed in, but 3 orders are found now, the
    // result is 1.
    step = inPicking > 0 ? 1 : std::max(step, 2);
    TakeStockSnapshot();
    // SaveCountStatus reads the member, so it is changed before the commit. If saving or
    // committing throws, the old value is put back so the window does not show a phase that was
    // not stored.
    const int before = mlngCountStatus;
    mlngCountStatus = step;
    try {
        SaveCountStatus();
        transaction.Commit();
    } catch (...) {
        mlngCountStatus = before;
        throw;
    }
    return step;
}

void frmStockCount::TakeStockSnapshot()
{
    const QString company = modSession::SessionCompany();
    // Removes the rows of the company's previous count, whichever warehouse they were for. The
    // table holds one count per company.
    countExecute(QStringLiteral("Delete From ") + countTable("Stock_Count") + QStringLiteral(" Where Company = ?"), {company});
    // Adds one row for each of the company's products. The book figure comes from the ledger row
    // with the highest id for the product in this warehouse: with rows 10 (quantity 5) and 14
    // (quantity 3) it is 3. The outer joins keep products without ledger rows, with a Null
    // quantity. No column names are given, so the seven values must match the table's column
    // order.
    countExecute(QStringLiteral("Insert Into ") + countTable("Stock_Count")
                + QStringLiteral(" Select P.Company, P.Product_Code, SL.Warehouse_Qty, Null, Null, Null, Null From ")
                + countTable("Products")
                + QStringLiteral(" P Left Join (Select Company, Product_Code, Max(Stock_Ledger_Id) As Last_Id From ")
                + countTable("Stock_Ledger")
                + QStringLiteral(" Where Company = ? And Warehouse_Id = ? Group By Company, Product_Code) L"
                                 " On L.Company = P.Company And L.Product_Code = P.Product_Code Left Join ")
                + countTable("Stock_Ledger")
                + QStringLiteral(" SL On SL.Stock_Ledger_Id = L.Last_Id And SL.Company = L.Company Where P.Company = ?"),
            {company, m_warehouseId, company});
}

// Saves the sheet, asks for confirmation, then posts to the ledger and clears the phase in one
// transaction. Returns false with the phase unchanged if saving fails, the user cancels or the
// posting fails.
bool frmStockCount::applyCount()
{
    // The pending figures must be stored before the posting, and before the user is asked to
    // confirm them as final.
    if (!saveSheet())
        return false;
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    const QString prompt = lgs("Stock0036", "Please confirm that all Physical Stock figures have been entered.") + CountCrLf + CountCrLf
                           + lgs("Stock0037", "Following confirmation you will not be able to make any further amendments.")
                           + CountCrLf + CountCrLf
                           + (picking ? lgs("Stock0039", "Orders will then be allowed to be sent for Picking.")
                                      : lgs("Stock0046", "Orders will then be allowed to be marked as \"Completed\"."));
    if (askBox(prompt, MessageRoutine::OKCancel) == MessageRoutine::Cancel)
        return false;
    QApplication::processEvents();
    QString failure;
    {
        // The inner block ends the busy pointer and the transaction before the failure message
        // appears, so neither lasts while the box waits for the user.
        clsBusyPointer busy;
        try {
            clsTransactionGuard transaction(countConnection());
            mstrVoucherNumber = modLDX::AllocateVoucherNumber(true);
            // The Control row is locked now: the count must still await its apply.
            const CountControl control = readCountControl();
            // Another window may have applied or cancelled the count since this one loaded it.
            // Throwing here leaves the transaction without a commit, so the same count is not
            // posted twice.
            if (control.status != 4 || control.warehouse != m_warehouseId)
                throw LdxError(-1, QStringLiteral("frmStockCount"),
                               lgs("StockCount0001", "This Stock Count has been applied or cancelled already."));
            auto ledger = std::make_unique<clsStockLedger>();
            // Errors come back as text instead of an exception. An empty text means success, and
            // anything else skips both the phase update and the commit.
            failure = PostCountToLedger(*ledger);
            if (failure.isEmpty()) {
                countExecute(QStringLiteral("Update ") + countTable("Control")
                            + QStringLiteral(" Set Stock_Count_Status = 0, Stock_Count_Id = Null Where Company = ?"),
                        {modSession::SessionCompany()});
                transaction.Commit();
                // The member keeps its old ledger object until the commit has succeeded.
                mclsStockLedger = std::move(ledger);
            }
        } catch (const std::exception& e) {
            failure = QStringLiteral("Unable to update Stock.") + CountCrLf + CountCrLf + QString::number(countErrorNumber(e))
                      + QStringLiteral(": ") + countErrorText(e);
        }
    }
    if (!failure.isEmpty()) {
        // The number belongs to the posting that did not go through, so it is not kept. A new
        // attempt allocates again.
        mstrVoucherNumber.clear();
        askBox(failure, MessageRoutine::OKOnly);
        return false;
    }
    // The window's phase changes only after the commit. The callers then see phase 0 or the apply
    // step and close the window.
    mlngCountStatus = 0;
    return true;
}

// Posts the sheet into the ledger object under the voucher number and warehouse of this count. It
// must run inside the transaction of applyCount, which decides on the commit from the returned
// text.
QString frmStockCount::PostCountToLedger(clsStockLedger& ledger)
{
    try {
        ledger.setMovementType(100);
        ledger.setWarehouseId(m_warehouseId);
        ledger.setVoucherNumber(mstrVoucherNumber);
        // The ledger works on a clone, not on the recordset object that the grid is bound to.
        ado::RecordsetPtr sheet = mrsStockCount->Clone();
        ledger.UpdateFromRs(*sheet);
        // Values are posted only if the ledger reports an adjustment. A count that matches the
        // book figures writes no value posting.
        if (ledger.StockAdjusted())
            PostCountValues();
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("Unable to update Stock.") + CountCrLf + CountCrLf + QString::number(countErrorNumber(e))
               + QStringLiteral(": ") + countErrorText(e);
    }
}

void frmStockCount::PostCountValues()
{
    // The hook runs even when value posting is switched off. An exception from it is caught in
    // PostCountToLedger and makes the whole apply fail.
    if (countPostingHook())
        countPostingHook()();
    if (!modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")))
        return;
    clsQLAGPVPosting posting;
    posting.WriteHeader(this, 2, modDatabase::GetServerDateTime().date(), mstrVoucherNumber, QString(), 1);
    ado::RecordsetPtr sheet = mrsStockCount->Clone();
    posting.WriteStockMovement(100, QString(), Money(), Money(), Money(), Money(), sheet.get());
}

// --- sheet --------------------------------------------------------------------------------------

int frmStockCount::col(int position) const { return m_grid->colIndex(QLatin1String(SheetKeys[position])); }

bool frmStockCount::saveSheet()
{
    // No sheet, or a sheet without changes, counts as saved. The callers can therefore ask in any
    // phase, including those before the sheet is loaded.
    if (!mrsStockCount || !modDatabase::RecordsetHasChanges(mrsStockCount.get(), -1, false))
        return true;
    try {
        // Writes all pending rows together. On an error the user is told and false is returned,
        // and the callers then give up what they were about to do.
        mrsStockCount->UpdateBatch();
        return true;
    } catch (const std::exception& e) {
        failBox(QStringLiteral("Unable to update Stock."), QString::number(countErrorNumber(e)) + QStringLiteral(": ") + countErrorText(e));
        return false;
    }
}

// Shows the sheet for the current phase, sort choice and filters. The first call opens the
// recordset and later calls reuse it, so figures not yet saved survive a new sort or a change of
// phase. Row is the grid row to select, with 0 for the first data row.
bool frmStockCount::LoadCountList(int Row)
{
    try {
        m_grid->setRedraw(false);
        // Binding and formatting set the columns up again, so the widths the user has chosen are
        // kept here for FormatCountGrid to restore.
        if (m_laidOut) {
            m_widths.assign(size_t(m_grid->cols()), 0);
            for (int c = 0; c < m_grid->cols(); ++c)
                m_widths[size_t(c)] = m_grid->colWidth(c);
            // onAfterRowColChange ignores a change to the same row. Moving off the first data row
            // makes its later selection count as a change, so it gets its highlight.
            if (m_grid->row() == m_grid->fixedRows())
                m_grid->setRow(0);
        }
        if (!mrsStockCount) {
            // This ledger object covers all products and stays in the member, because
            // afterPhysicalEntry asks it for the value of each adjustment.
            mclsStockLedger = std::make_unique<clsStockLedger>();
            mclsStockLedger->setMovementType(100);
            mclsStockLedger->ForAllProducts();
            mclsStockLedger->GetStock();
            // Each count row is extended with the name and group of its product, matched by
            // product code. The sheet can then show, sort and filter by them although the count
            // table itself stores just the code.
            const QString shape =
                QStringLiteral("SHAPE {Select * From ") + countTable("Stock_Count")
                + QStringLiteral(" Where Company = ?} AS StockCount APPEND  ANY(P.Product_Name) as Product_Name,"
                                 " ANY(P.Product_Group_Name) as Product_Group_Name, ANY(P.Product_Group_Id) as Product_Group_Id,"
                                 " (chapProducts RELATE Product_Code TO Product_Code) as P");
            modTrace::Trace(shape);
            ado::Command command(&countConnection(), shape);
            command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 3,
                                                                      modSession::SessionCompany()));
            auto rs = std::make_shared<ado::Recordset>();
            // Batch locking keeps edits in the recordset until saveSheet calls UpdateBatch.
            rs->Open(command, ado::adOpenKeyset, ado::adLockBatchOptimistic);
            mrsStockCount = rs;
            // A new recordset starts without a chosen column, and SortText decides the order for
            // that case.
            mlngSortCol = -1;
            mlngSortOrder = 1;
        }
        mrsStockCount->setSort(SortText(mlngCountStatus, mlngSortCol, mlngSortOrder));
        // The arrow shows the choice except at entry.
        m_listGrid->SetSort(mlngCountStatus == 3 || mlngSortCol < 0 ? -1 : col(mlngSortCol), mlngSortOrder);
        const QString filter = FilterText(modDatabase::NullToLong(m_ddGroup->BoundValue()), mlngCountStatus,
                                          m_chkAdjustOnly->isChecked(), m_chkStockOnly->isChecked());
        mrsStockCount->setFilter(filter);
        // The grid is bound after sort and filter are in place, and formatted after binding,
        // because FormatCountGrid looks the columns up by key.
        m_grid->setDataSource(mrsStockCount);
        FormatCountGrid();
        m_laidOut = true;
        if (mblnActivated) {
            // With an empty list there is no data row to select, so row 0 is used.
            const int first = m_grid->rows() > m_grid->fixedRows() ? m_grid->fixedRows() : 0;
            const int r = Row > 0 ? Row : first;
            m_grid->select(r, col(ColPhysical));
            m_grid->showCell(r, col(ColPhysical));
        }
        m_grid->setRedraw(true);
        ShowPhaseState();
        return true;
    } catch (const std::exception& e) {
        // Drawing must be switched on again on this path too, or the grid would stay frozen behind
        // the message.
        m_grid->setRedraw(true);
        failBox(lgs("Stock0005", "Unable to display Stock Count list."), countErrorText(e));
        return false;
    }
}

// Lays out headings, column order, widths and row colours after each binding. Widths are set by
// default on the first layout only, and later the saved ones are put back.
void frmStockCount::FormatCountGrid()
{
    FlexGrid& g = *m_grid;
    g.setBackColor(countColour(modGraphics::GetColourLightYellow()));
    g.setBackColorSel(countColour(modGraphics::GetColourGreen()));
    g.setMergeRow(0, true);
    const QString currency = [] {
        ado::Recordset& company = modGetRS::LookupRS(QStringLiteral("QLA_COMPANY"));
        return company.BOF() && company.Eof() ? QString()
                                              : modDatabase::NullToString(company.Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
    }();
    struct Caption {
        const char* key1;
        const char* text1;
        const char* key2;
        const char* text2;
    };
    // One entry per sheet position. A second text makes a two-level heading, such as "Stock" over
    // "Book" and "Physical". Entries without one show the same text in both header rows.
    const Caption captions[8] = {
        {"LitProductGroup", "Product Group", nullptr, nullptr},
        {"LitProductCodeShort", "Product", nullptr, nullptr},
        {"LitProductName", "Product Name", nullptr, nullptr},
        {"Stock007", "Stock", "Stock0021", "Book"},
        {"Stock007", "Stock", "Stock0022", "Physical"},
        {"Stock0023", "Adjustment", "LitQuantity", "Quantity"},
        {"Stock0023", "Adjustment", "Stock0052", "Value %1"},
        {"Stock0004", "Comment", nullptr, nullptr},
    };
    // Moves the columns into sheet order, so position 3 ends up as grid column 3. Painting by
    // ranges and hiding the rest both need this, so it comes before them. A missing column raises
    // an error that LoadCountList shows.
    for (int p = 0; p < 8; ++p) {
        const int c = col(p);
        if (c < 0)
            throw LdxError(3265, QStringLiteral("FormatCountGrid"),
                           QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
        g.setColPosition(c, p);
    }
    for (int p = 0; p < 8; ++p) {
        const int c = col(p);
        g.setColHidden(c, false);
        const QString top = lgs(captions[p].key1, captions[p].text1);
        g.setTextMatrix(0, c, top);
        if (captions[p].key2) {
            QString lower = lgs(captions[p].key2, captions[p].text2);
            if (p == ColValue)
                lower = lower.arg(currency);
            g.setTextMatrix(1, c, lower);
            // The two header cells differ here, so the column is not merged downwards. The equal
            // texts in row 0 merge sideways instead.
            g.setMergeCol(c, false);
            g.setColFormat(c, p == ColValue ? QStringLiteral("#,###,##0.00(") : QStringLiteral("#,###,##0("));
            g.setColAlignment(c, FlexGrid::AlignRightCenter);
            if (!m_laidOut)
                g.setColWidth(c, px(1100));
        } else {
            // Equal text in both header rows lets the column merge them into one tall heading
            // cell.
            g.setTextMatrix(1, c, top);
            g.setMergeCol(c, true);
            if (p == ColComments && !m_laidOut)
                g.setColWidth(c, px(3000));
        }
        // Group, code and name are fitted together once the last of the three has its heading, so
        // the headings count towards the width.
        if (p == ColName && !m_laidOut)
            g.autoSize(col(ColGroup), col(ColName), false, px(120));
    }
    // Must follow the loop, which has just aligned these four columns to the right. Only the cells
    // of the top header row are centred.
    g.setCell(FlexGrid::CellAlignment, 0, col(ColBook), 0, col(ColValue), FlexGrid::AlignCenterCenter);
    // Columns to the right of the comment, such as ids the filter needs, stay bound but out of
    // sight.
    for (int c = 0; c < g.cols(); ++c)
        if (c > col(ColComments))
            g.setColHidden(c, true);
    // The saved widths go by column number, so they are used only if the number of columns is
    // unchanged. Hidden columns are left out.
    if (m_laidOut && m_widths.size() == size_t(g.cols()))
        for (int c = 0; c < g.cols(); ++c)
            if (!g.colHidden(c))
                g.setColWidth(c, m_widths[size_t(c)]);

    const int first = g.fixedRows();
    g.setColSeparator(col(ColGroup), g.gridColor());
    // Group lines stand out from the cells' own lines.
    g.setRowSeparator(mlngSortCol < 1 ? col(ColGroup) : -1, palette().color(QPalette::Dark), true);
    for (int r = first; r < g.rows(); ++r) {
        // Every second data row is a band row: the first is plain, the second is banded. The mark
        // is kept in the row data so paintRow can find it again after a highlight is removed.
        const bool band = (r - first) % 2 == 1;
        g.setRowData(r, band ? QVariant(1) : QVariant());
        paintRow(r, Layout);
    }
    if (g.rows() > first)
        g.select(first, 0);
}

// Any text in the Physical cell counts as a figure, and so does "0". An empty cell means the
// product has not been counted. Rows outside the data give false.
bool frmStockCount::hasFigure(int row) const
{
    return row >= m_grid->fixedRows() && row < m_grid->rows() && !m_grid->textMatrix(row, col(ColPhysical)).isEmpty();
}

// Colours one row in one of three ways: Highlight for the current row, Restore when the row is
// left, and Layout when the sheet is built. Rows outside the data are ignored.
void frmStockCount::paintRow(int row, int how)
{
    FlexGrid& g = *m_grid;
    if (row < g.fixedRows() || row >= g.rows())
        return;
    const bool figure = hasFigure(row);
    // Neighbouring sheet positions of one colour go as one range.
    auto paint = [&](int from, int to, const QColor& c) {
        g.setCell(FlexGrid::CellBackColor, row, col(from), row, col(to), c.isValid() ? QVariant(c) : QVariant());
    };
    if (how == Highlight) {
        paint(ColGroup, ColBook, m_highlight);
        paint(ColAdjustment, ColAdjustment, m_highlight);
        // The comment cell can be edited once there is a figure, so it keeps its own colour then.
        // The Physical cell is not highlighted in either case.
        if (!figure) {
            paint(ColValue, ColValue, m_highlight);
            paint(ColComments, ColComments, m_highlight);
        }
        return;
    }
    const bool band = g.rowData(row).toInt() == 1;
    const QColor readOnly = band ? mlngBandColour : m_readOnly;
    paint(ColGroup, ColCode, band ? mlngBandKeyColour : QColor());
    // Outside the entry phase nothing can be edited, so the rest of the row takes the read-only
    // colour.
    if (mlngCountStatus != 3) {
        paint(ColName, ColComments, readOnly);
        return;
    }
    // The Physical cell keeps its colour when only the highlight is taken off.
    paint(ColName, ColBook, readOnly);
    if (how == Layout)
        paint(ColPhysical, ColPhysical, QColor());
    paint(ColAdjustment, ColValue, readOnly);
    // The open colour shows that a comment can be typed, which matches the rule in onBeforeEdit.
    paint(ColComments, ColComments, figure ? QColor() : readOnly);
}

int frmStockCount::RowOfProduct(const QString& code) const
{
    return m_grid->findRow(code, m_grid->fixedRows(), col(ColCode));
}

// Refuses every edit unless one of the two cases below allows it. Both need the entry phase. A
// comment also needs a figure in the row.
void frmStockCount::onBeforeEdit(int row, int c, bool& cancel)
{
    cancel = true;
    if (mlngCountStatus != 3 || row < m_grid->fixedRows() || row >= m_grid->rows())
        return;
    if (c == col(ColPhysical)) {
        m_grid->setEditMaxLength(7);
        cancel = false;
    } else if (c == col(ColComments) && hasFigure(row)) {
        m_grid->setEditMaxLength(100);
        cancel = false;
    }
}

void frmStockCount::onEditorShown(int, int)
{
    // Selects the whole text, so typing replaces the old figure or comment.
    m_grid->setEditSelStart(0);
    m_grid->setEditSelLength(int(m_grid->editText().size()));
}

// Filters single keys in the Physical column, while comments take any character. onValidateEdit
// still checks the finished text.
void frmStockCount::onKeyPressEdit(int, int c, int& key)
{
    if (c == col(ColPhysical))
        key = modAppPublic::FilterNumericKey(key, true, false, false, false);
}

// Catches text that did not pass the key filter, such as a pasted "12a". An empty text is
// accepted, because that is how a figure is taken back.
void frmStockCount::onValidateEdit(int, int c, bool& cancel)
{
    if (c != col(ColPhysical))
        return;
    const QString text = m_grid->editText();
    if (!text.isEmpty() && !modPublic::IsAllDigits(text)) {
        modAppPublic::Beep();
        cancel = true;
    }
}

void frmStockCount::onAfterEdit(int row, int c)
{
    if (c == col(ColPhysical))
        afterPhysicalEntry(row);
}

// Derives the adjustment and its value from the figure just entered. With 10 in the book and 7
// counted, the adjustment is -3 and the value is what the ledger object gives for -3 of that
// product, to two decimals.
void frmStockCount::afterPhysicalEntry(int row)
{
    FlexGrid& g = *m_grid;
    const QString physical = g.textMatrix(row, col(ColPhysical));
    // Without a figure there is nothing to adjust, so the derived cells go too. The comment is
    // cleared with them, since it may only stand beside a figure.
    if (physical.isEmpty()) {
        g.setTextMatrix(row, col(ColAdjustment), QString());
        g.setTextMatrix(row, col(ColValue), QString());
        g.setTextMatrix(row, col(ColComments), QString());
        return;
    }
    // Without a book figure, as for a product with no ledger rows in the warehouse, the whole
    // counted quantity is the adjustment.
    Money adjustment = modDatabase::BlankToCurrency(physical);
    const QString book = g.textMatrix(row, col(ColBook));
    if (!book.isEmpty())
        adjustment = modDatabase::BlankToCurrency(physical) - modDatabase::BlankToCurrency(book);
    g.setTextMatrix(row, col(ColAdjustment), adjustment.toString());
    const Money value = mclsStockLedger ? mclsStockLedger->Value(g.textMatrix(row, col(ColCode)), adjustment) : Money();
    g.setTextMatrix(row, col(ColValue), value.toString(2));
    // The row now has a figure, so its comment cell becomes editable and loses the read-only
    // colour at once, without waiting for the row to be left.
    g.setCell(FlexGrid::CellBackColor, row, col(ColComments), row, col(ColComments), QVariant());
}

// Takes over Return and Tab while a cell is being edited, so both go to the next entry cell. Shift
// reverses Tab but not Return.
void frmStockCount::onKeyDownEdit(int, int, int& key, int shift)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    const bool backwards = tab && (key == Qt::Key_Backtab || shift != 0);
    // A key of 0 tells the grid that the key has been dealt with. Otherwise its own handling could
    // move the cell as well.
    key = 0;
    moveToEntryCell(backwards, tab);
}

void frmStockCount::onKeyDown(int& key, int shift)
{
    FlexGrid& g = *m_grid;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const bool backwards = key == Qt::Key_Backtab || shift != 0;
        // Tab leaves the grid from the last row's comment onwards.
        if (!backwards && g.row() == g.rows() - 1 && g.col() >= col(ColComments))
            return;
        key = 0;
        moveToEntryCell(backwards, true);
        return;
    }
    // Delete empties cells in the entry phase without opening an editor, so the effects of an edit
    // have to be repeated here. In the other columns the key is swallowed and nothing changes.
    if (key == Qt::Key_Delete && mlngCountStatus == 3 && g.row() >= g.fixedRows() && g.row() < g.rows()) {
        const int r = g.row();
        if (g.col() == col(ColPhysical)) {
            for (int p : {ColPhysical, ColAdjustment, ColValue, ColComments})
                g.setTextMatrix(r, col(p), QString());
            // Without a figure the comment may no longer be edited, so its cell goes back to the
            // read-only colour.
            g.setCell(FlexGrid::CellBackColor, r, col(ColComments), r, col(ColComments), m_readOnly);
        } else if (g.col() == col(ColComments)) {
            g.setTextMatrix(r, col(ColComments), QString());
        }
        key = 0;
    }
}

// Lets NextEntryCell choose the target from the current cell, the direction and the rows that have
// a figure, then goes there or to the Close button.
void frmStockCount::moveToEntryCell(bool backwards, bool tab)
{
    FlexGrid& g = *m_grid;
    // Positions count in sheet columns; the grid's columns are in that order.
    int position = ColPhysical;
    // Turns the grid column into a sheet position. A column that matches none of the eight counts
    // as the Physical column.
    for (int p = 0; p < 8; ++p)
        if (col(p) == g.col())
            position = p;
    const EntryMove m = NextEntryCell(g.row(), position, backwards, tab, g.fixedRows(), g.rows() - 1,
                                      [this](int r) { return hasFigure(r); });
    // If the typed text is refused, the cursor stays in the cell with the editor open.
    if (g.isEditing() && !g.finishEditing())
        return;
    if (m.toClose) {
        m_cmdClose->setFocus();
        return;
    }
    g.select(m.row, col(m.col));
    g.showCell(m.row, col(m.col));
}

void frmStockCount::onAfterRowColChange(int oldRow, int, int newRow, int)
{
    // The search by typing runs left of the Physical column only.
    m_grid->setAutoSearch(m_grid->col() < col(ColPhysical) ? FlexGrid::AutoSearchFromTop : FlexGrid::AutoSearchOff);
    // Highlights exist in the entry phase only, and a move within one row needs no repainting.
    if (mlngCountStatus != 3 || oldRow == newRow)
        return;
    if (newRow >= m_grid->fixedRows() && newRow < m_grid->rows())
        paintRow(newRow, Highlight);
    if (oldRow >= m_grid->fixedRows() && oldRow < m_grid->rows())
        paintRow(oldRow, Restore);
}

// Runs ahead of the list grid's own handler and limits what that handler may sort. It decides from
// the phase, the header row under the mouse and the column pressed.
void frmStockCount::onBeforeSort(int c, int&)
{
    const int row = m_grid->mouseRow();
    int position = -1;
    for (int p = 0; p < 8; ++p)
        if (col(p) == c)
            position = p;
    const bool accepted = HeaderPressAccepted(mlngCountStatus, row, position);
    // Allows exactly the pressed column, or none: -1 matches no column, so the list grid then
    // finds nothing it may sort.
    m_listGrid->SetSortableColumns({accepted ? c : -1});
    // The list grid toggles from the sheet's countTable choice.
    m_listGrid->SetSort(mlngSortCol >= 0 ? col(mlngSortCol) : -1, mlngSortOrder);
}

// Takes over the choice made in the list grid and reloads, so the recordset is sorted and not just
// the grid's rows. The column is kept as a sheet position, the form SortText expects.
void frmStockCount::onSortRequested()
{
    int position = -1;
    for (int p = 0; p < 8; ++p)
        if (col(p) == m_listGrid->SortCol())
            position = p;
    mlngSortCol = position;
    mlngSortOrder = m_listGrid->SortOrder();
    LoadCountList(0);
}

// --- check boxes, group, export -------------------------------------------------------------------

void frmStockCount::chkStockOnly_Click()
{
    // The figures are saved before the filter can take their rows out of view. If saving fails,
    // the list stays as it is.
    if (!saveSheet())
        return;
    LoadCountList(0);
}

// Needs no save first, because this box is visible in the review phase alone, where onBeforeEdit
// refuses all edits.
void frmStockCount::chkAdjustOnly_Click() { LoadCountList(0); }

void frmStockCount::zqddGroup_Click(int Reason)
{
    // Before phase 3 no sheet is loaded, so choosing a group has no list to reload. The choice is
    // picked up by the first load.
    if (Reason != 2 || !mrsStockCount)
        return;
    if (!saveSheet())
        return;
    LoadCountList(0);
}

// Builds the title lines of the export and puts the filters in force into the third line, so the
// sheet shows what it was limited to.
std::vector<QStringList> frmStockCount::ExportTitles() const
{
    std::vector<QStringList> titles =
        clsListGrid::ExportTitles(m_header->CaptionLeft(), {QString()}, modDatabase::GetServerDateTime());
    QStringList line = {m_lblGroup->Caption() + u' ' + m_ddGroup->Text()};
    // Two blanks put the text into the fourth cell of the line, after the group name and the two
    // empty cells.
    if (m_chkStockOnly->isChecked())
        line << QString() << QString() << m_chkStockOnly->text();
    if (mlngCountStatus == 4 && m_chkAdjustOnly->isChecked()) {
        // Blanks are added up to the next free place. With the stock box ticked the line has 4
        // entries and grows to 6, so this text lands in the seventh cell. Otherwise it lands in
        // the fourth.
        while (line.size() < (m_chkStockOnly->isChecked() ? 6 : 3))
            line << QString();
        line << m_chkAdjustOnly->text();
    }
    titles[2] = line;
    return titles;
}

void frmStockCount::cmdExport_Click()
{
    try {
        const bool group = modDatabase::NullToLong(m_ddGroup->BoundValue()) > 0;
        // With a single group chosen, the group column would repeat one name on every row, and the
        // title line already gives it. It is hidden for the export, with drawing off so the user
        // does not see it vanish.
        if (group) {
            m_grid->setRedraw(false);
            m_grid->setColHidden(col(ColGroup), true);
        }
        ExcelExportOptions options;
        options.Titles = ExportTitles();
        options.ShowTitles = true;
        ExportGridsToExcel(m_grid, options);
        if (group) {
            m_grid->setColHidden(col(ColGroup), false);
            m_grid->setRedraw(true);
        }
        QApplication::processEvents();
    } catch (const std::exception& e) {
        // The error may have struck while the column was hidden and drawing was off, so both are
        // restored whether or not a group was chosen.
        m_grid->setColHidden(col(ColGroup), false);
        m_grid->setRedraw(true);
        modTrace::Trace(QStringLiteral("frmStockCount.cmdExport: ") + countErrorText(e));
    }
}
