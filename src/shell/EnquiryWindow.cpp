/*
 * Runs a search window from loading to export. LoadForm builds the controls, lets the derived
 * window add its criteria and lays everything out; until it has succeeded, searches are refused
 * and resizing moves nothing. SearchNow goes through RefreshData, which queries, binds, calls
 * SetupGrid and shows the count, while a sort request takes a shorter path over the rows already
 * held. m_searching keeps searches from overlapping, m_searched tells whether there is a result to
 * export, and m_loadPointer pairs the hourglass of loading with its removal.
 */
#include "shell/EnquiryWindow.h"

#include "controls/widgets/ZqNumber.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqLine.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStatusBar>

#include <exception>
#include <optional>

namespace {

using Twips::ButtonHeight, Twips::ButtonWidth, Twips::Margin, Twips::px;
int py(double twips) { return Twips::toPixelsY(twips); }

constexpr int HeaderHeight = 495; // twips

QString describe(const std::exception& e)
{
    // An LdxError carries its own description; other exceptions give their what() text, read in
    // the local 8-bit encoding.
    if (const auto* l = dynamic_cast<const LdxError*>(&e))
        return l->description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

EnquiryWindow::EnquiryWindow(int minWidthTwips, int minHeightTwips, QWidget* parent)
    : QWidget(parent), m_minWidth(minWidthTwips), m_minHeight(minHeightTwips)
{
    // Closing the window destroys it, so no pointer to it may be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(modForms::ProgramIcon());
}

EnquiryWindow::~EnquiryWindow()
{
    // A window that was never activated still holds the hourglass, so it is given back here.
    popLoadPointer();
    if (fgData)
        fgData->removeEventFilter(this);
    // The pop-up can outlive this window, so its pointer back is emptied before it would dangle.
    if (QWidget* popup = qobject_cast<QWidget*>(m_popupForm.data()))
        popup->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(nullptr)));
}

clsListGrid* EnquiryWindow::ListGrid() const { return m_grid ? m_grid->List() : nullptr; }

QString EnquiryWindow::DefaultSortKey() const { return clsListGrid::FirstSortField(DefaultSort()); }

int EnquiryWindow::DefaultSortOrder() const
{
    return DefaultSort().contains(QStringLiteral(" Desc"), Qt::CaseInsensitive) ? clsListGrid::SortDescending
                                                                                 : clsListGrid::SortAscending;
}

QWidget* EnquiryWindow::outerFrame() { return modForms::FrameOf(this); }

// --- the frame ------------------------------------------------------------------

void EnquiryWindow::buildFrame()
{
    if (objectName().isEmpty())
        setObjectName(QString::fromLatin1(metaObject()->className()));
    LDXForm = new ZqForm(this);
    LDXForm->setObjectName(QStringLiteral("LDXForm"));
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    fraSelection = new QWidget(this);
    fraSelection->setObjectName(QStringLiteral("fraSelection"));
    zqlnSectionH = new ZqLine(this);
    zqlnSectionH->setObjectName(QStringLiteral("zqlnSectionH"));
    cmdSearchNow = new QPushButton(fraSelection);
    cmdSearchNow->setObjectName(QStringLiteral("cmdSearchNow"));
    cmdNewSearch = new QPushButton(fraSelection);
    cmdNewSearch->setObjectName(QStringLiteral("cmdNewSearch"));
    // Without a caption there is no action button and cmdAction stays null, which is why its uses
    // test it first.
    if (!RowActionCaption().isEmpty()) {
        cmdAction = new QPushButton(fraSelection);
        cmdAction->setObjectName(RowActionName());
        cmdAction->setEnabled(false);
        connect(cmdAction, &QPushButton::clicked, this, &EnquiryWindow::RowActionRequested);
    }
    fgData = new FlexGrid(this);
    fgData->setObjectName(QStringLiteral("fgData"));
    // The rows are created before they are made fixed. Two header rows leave room for group
    // captions above the column captions.
    fgData->setRows(2);
    fgData->setFixedRows(2);
    fgData->setCols(1);
    fgData->installEventFilter(this);
    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    m_grid = new EnquiryGrid(fgData, dbsData, this);
    picData = new QLabel(this);
    picData->setObjectName(QStringLiteral("picData"));
    picData->setAutoFillBackground(true);
    fraFoot = new QWidget(this);
    fraFoot->setObjectName(QStringLiteral("fraFoot"));
    zqlnFootH = new ZqLine(fraFoot);
    zqlnFootH->setObjectName(QStringLiteral("zqlnFootH"));
    cmdExport = new QPushButton(fraFoot);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setEnabled(false);
    cmdClose = new QPushButton(fraFoot);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    staInfo = new QStatusBar(this);
    staInfo->setObjectName(QStringLiteral("staInfo"));
    staInfo->setSizeGripEnabled(false);
    // The default button is chosen by switchDefault alone, so none of the buttons may become
    // default just by taking the focus.
    for (QPushButton* b : {cmdSearchNow, cmdNewSearch, cmdAction, cmdExport, cmdClose})
        if (b)
            b->setAutoDefault(false);
    cmdSearchNow->setDefault(true);

    connect(cmdSearchNow, &QPushButton::clicked, this, &EnquiryWindow::SearchNow);
    connect(cmdNewSearch, &QPushButton::clicked, this, &EnquiryWindow::NewSearch);
    connect(cmdExport, &QPushButton::clicked, this, &EnquiryWindow::Export);
    connect(cmdClose, &QPushButton::clicked, this, [this] { modForms::CloseForm(this); });
    // A sort request from the list reuses the rows held instead of querying again.
    connect(ListGrid(), &clsListGrid::SortRequested, this, [this] { RefreshData(true); });
    connect(ListGrid(), &clsListGrid::EditRequested, this, &EnquiryWindow::RowActionRequested);
    connect(fgData, &FlexGrid::afterUserResize, this,
            [this](int, int col) { modFlexGridUtil::RetainColumnWidths(*fgData, m_widths, true, col); });
    connect(fgData, &FlexGrid::mouseMoved, this, [this] { modFlexGridUtil::SetFGToolTip(*this, *fgData); });
    // This window is the context of the connection, so it ends with the window although the
    // application object lives on. Focus anywhere outside the grid but in the same top-level
    // window hands the default back to Search Now.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == window() && DefaultFollowsFocus())
            switchDefault(now == fgData || fgData->isAncestorOf(now));
    });
}

void EnquiryWindow::switchDefault(bool gridHasFocus)
{
    // A disabled action button never becomes the default, so Enter keeps searching while there are
    // no rows to act on.
    const bool action = gridHasFocus && cmdAction && cmdAction->isEnabled();
    cmdSearchNow->setDefault(!action);
    if (cmdAction)
        cmdAction->setDefault(action);
}

bool EnquiryWindow::LoadForm()
{
    // A second call changes nothing and reports success.
    if (m_loaded)
        return true;
    pushLoadPointer();
    try {
        buildFrame();
        // The trace name replaces the class name that buildFrame sets, so this has to follow it.
        if (!TraceName().isEmpty())
            setObjectName(TraceName());
        const QString caption = FormCaption();
        setWindowTitle(caption);
        LDXFormHeader->setCaptionLeft(caption);
        LDXFormHeader->setCaptionRight(QString());
        cmdSearchNow->setText(lgs(QStringLiteral("cmdSearchNow"), QStringLiteral("Search Now")));
        cmdNewSearch->setText(lgs(QStringLiteral("cmdNewSearch"), QStringLiteral("New Search")));
        if (cmdAction)
            cmdAction->setText(RowActionCaption());
        cmdExport->setText(lgs(QStringLiteral("cmdExport"), QStringLiteral("Export")));
        cmdClose->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
        // The criteria must exist before InitDateControls is handed the window, and both come
        // before OnLoad, which may refuse the window by returning false.
        BuildCriteria();
        if (clsPublic* pub = GetSharedPublic())
            pub->InitDateControls(this);
        if (!OnLoad()) {
            m_loadPointer = false; // ShowForm pops it
            return false;
        }
    } catch (const std::exception& e) {
        m_loadPointer = false;
        // LDXForm is null when building failed before it was made, and then no message can be
        // shown through it.
        if (LDXForm)
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, windowTitle(), QString(), 0, describe(e));
        return false;
    }
    // Set before the resize, since resizeEvent does nothing until then. The layout is also called
    // directly because Qt holds back the resize event of a hidden widget until it is shown.
    m_loaded = true;
    resize(px(m_minWidth), py(m_minHeight));
    layoutControls();
    return true;
}

void EnquiryWindow::pushLoadPointer()
{
    if (m_loadPointer)
        return;
    // The flag is set only when the pointer was really changed, so each removal has one setting to
    // match.
    if (clsPublic* pub = GetSharedPublic()) {
        pub->SetMousePointer(mpHourglass);
        m_loadPointer = true;
    }
}

void EnquiryWindow::popLoadPointer()
{
    // The flag is taken and cleared in one step, so further calls do nothing.
    if (!std::exchange(m_loadPointer, false))
        return;
    if (clsPublic* pub = GetSharedPublic())
        pub->SetMousePointer(mpNormal);
}

bool EnquiryWindow::event(QEvent* e)
{
    // Every opening maximises its frame (a kept window gets a new one).
    if (e->type() == QEvent::Show && m_loaded) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub != m_maximisedFrame) {
            // The frame is noted before it is maximised, so a Show raised by that does not repeat
            // it, and a later Show in the same frame keeps the size the user chose.
            m_maximisedFrame = sub;
            sub->showMaximized();
        }
    }
    // Whichever of the two events comes first does the work. The flag is set before
    // FirstActivation, which may itself raise such events.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && m_loaded && !m_activated) {
        m_activated = true;
        popLoadPointer();
        FirstActivation();
    }
    return QWidget::event(e);
}

void EnquiryWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!m_loaded)
        return;
    QWidget* frame = outerFrame();
    const QSize minimum(px(m_minWidth), py(m_minHeight));
    if (frame->isMinimized())
        return;
    // A maximised frame cannot be enlarged, so below the minimum size the controls keep their last
    // places.
    if (frame->isMaximized()) {
        if (width() < minimum.width() || height() < minimum.height())
            return;
    } else if (height() < minimum.height() || width() < minimum.width()) {
        // The height first, then the width.
        const QSize extra = frame->size() - size();
        if (height() < minimum.height())
            frame->resize(frame->width(), minimum.height() + extra.height());
        if (width() < minimum.width())
            frame->resize(minimum.width() + extra.width(), frame->height());
        // The frame may not have followed; then the old layout is kept.
        if (height() < minimum.height() || width() < minimum.width())
            return;
    }
    layoutControls();
}

void EnquiryWindow::layoutControls()
{
    const int w = width(), h = height();
    const int margin = px(Margin), gap = py(modAppPublic::GetGapY());
    const int bw = px(ButtonWidth), bh = py(ButtonHeight);
    LDXFormHeader->setGeometry(0, 0, w, py(HeaderHeight));
    const int selTop = LDXFormHeader->height();
    const int selHeight = py(SelectionHeightTwips());
    fraSelection->setGeometry(0, selTop, w, selHeight);
    // Buttons down the selection frame's right edge.
    int y = gap;
    for (QPushButton* b : {cmdSearchNow, cmdNewSearch, cmdAction}) {
        // isVisibleTo also works before the window is shown, when isVisible would be false for
        // every button. A hidden button leaves no hole, as y moves on only for placed ones.
        if (!b || !b->isVisibleTo(fraSelection))
            continue;
        b->setGeometry(w - gap - bw, y, bw, bh);
        y += bh + gap;
    }
    // The criteria get the width left of the buttons: 800 wide with a gap of 6 and buttons of 80
    // leaves 708.
    LayoutCriteria(w - 2 * gap - bw);
    zqlnSectionH->setGeometry(0, selTop + selHeight, w, 2);
    // A hidden status bar takes no height, so the foot moves down to the window's edge.
    const int staHeight = staInfo->isHidden() ? 0 : staInfo->sizeHint().height();
    const int footHeight = bh + 2 * gap + 2;
    staInfo->setGeometry(0, h - staHeight, w, staHeight);
    fraFoot->setGeometry(0, h - staHeight - footHeight, w, footHeight);
    zqlnFootH->setGeometry(0, 0, w, 2);
    cmdClose->setGeometry(w - gap - bw, 2 + gap, bw, bh);
    // Export lies one gap to the left of Close: with the same numbers Close starts at 714 and
    // Export at 628, ending at 708.
    cmdExport->setGeometry(w - 2 * (gap + bw), 2 + gap, bw, bh);
    const int gridTop = selTop + selHeight + 2 + margin / 2;
    // In a window too low for all parts the height stops at 0 instead of going negative.
    const int gridHeight = std::max(0, fraFoot->y() - gridTop);
    fgData->setGeometry(margin, gridTop, std::max(0, w - 2 * margin), gridHeight);
    // The cover takes exactly the grid's place and is raised above it, hiding the grid until the
    // first search.
    picData->setGeometry(fgData->geometry());
    picData->raise();
}

void EnquiryWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        cmdClose->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The action runs only while it is the default; otherwise Enter searches. The key is used
        // up even when neither can run.
        if (cmdAction && cmdAction->isDefault() && cmdAction->isEnabled())
            RowActionRequested();
        else if (cmdSearchNow->isEnabled())
            cmdSearchNow->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool EnquiryWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == fgData && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // The grid would get Enter before the window does, so it is caught here and not passed on.
        // In the grid the action need not be the default button.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && cmdAction && cmdAction->isEnabled()) {
            RowActionRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// --- searching ----------------------------------------------------------------------

bool EnquiryWindow::RefreshData(bool SortOnly)
{
    // A call made while a search is running, for example from an event handled during it, is
    // refused.
    if (!m_loaded || m_searching)
        return false;
    BeforeRefresh(SortOnly);
    m_searching = true;
    // The guard clears the flag on every way out, exceptions included.
    const auto done = qScopeGuard([this] { m_searching = false; });
    ado::RecordsetPtr held = Result();
    std::optional<clsBusyPointer> busy;
    try {
        // A sort without a result to sort falls through to a full search.
        if (SortOnly && held) {
            fgData->setRedraw(false);
            ListGrid()->ApplySort(held);
            SetupGrid();
            m_grid->EndLayout();
            return true;
        }
        busy.emplace();
        fgData->setRedraw(false);
        ado::RecordsetPtr rs = Query().Open();
        m_grid->Bind(rs, DefaultSort());
        SetupGrid();
        // The column is looked up after SetupGrid, which can move columns. A sort field the grid
        // lacks falls back to column 0.
        const int sortCol = fgData->colIndex(DefaultSortKey());
        ListGrid()->SetSort(sortCol < 0 ? 0 : sortCol, DefaultSortOrder());
        const int records = rs->RecordCount();
        staInfo->showMessage(EnquiryGrid::ResultText(records));
        AfterSearch(records);
        m_grid->EndLayout();
        return true;
    } catch (const std::exception& e) {
        // Painting is switched on again before the message, and the busy pointer of this search is
        // dropped so that it does not stand over the box.
        m_grid->EndLayout();
        busy.reset();
        ReportFailure(e);
        return false;
    }
}

bool EnquiryWindow::RequeryData()
{
    // This comes before the flag is set, since RefreshData would refuse to run under it.
    ado::RecordsetPtr held = Result();
    if (!held)
        return RefreshData(false);
    if (!m_loaded || m_searching)
        return false;
    m_searching = true;
    const auto done = qScopeGuard([this] { m_searching = false; });
    try {
        fgData->setRedraw(false);
        // The sort in force is read before the requery and given to Bind, so the rows come back in
        // the user's order and not in the default one.
        const QString sort = held->Sort();
        held->Requery();
        m_grid->Bind(held, sort);
        // Waiting events are handled before the layout; m_searching keeps one of them from
        // starting another search.
        QApplication::processEvents();
        SetupGrid();
        m_grid->EndLayout();
        return true;
    } catch (const std::exception& e) {
        m_grid->EndLayout();
        ReportFailure(e);
        return false;
    }
}

void EnquiryWindow::AfterSearch(int records)
{
    const bool any = records > 0;
    fgData->setEnabled(any);
    // The button is enabled before the grid takes the focus, because the focus change may make it
    // the default, which needs it enabled.
    if (cmdAction)
        cmdAction->setEnabled(any);
    if (any) {
        fgData->setRow(fgData->fixedRows());
        if (fgData->isVisible())
            fgData->setFocus();
    }
}

bool EnquiryWindow::SearchNow()
{
    clsBusyPointer busy;
    // A failed or refused search leaves the cover and the export button as they were.
    if (!RefreshData(false))
        return false;
    MarkSearched();
    return true;
}

QString EnquiryWindow::Describe(const std::exception& e) { return describe(e); }

void EnquiryWindow::ReportFailure(const std::exception& e)
{
    LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, windowTitle(), QString(), 0, describe(e));
}

void EnquiryWindow::MarkSearched()
{
    // Only the first success since loading or ResetSearch does anything. Export is allowed even
    // when that search found no records.
    if (std::exchange(m_searched, true))
        return;
    picData->hide();
    cmdExport->setEnabled(true);
}

void EnquiryWindow::NewSearch() { ClearCriteria(); }

bool EnquiryWindow::Export()
{
    if (!m_searched)
        return false;
    return ListGrid()->ExportWithTitles(ExportTitles());
}

std::vector<QStringList> EnquiryWindow::ExportTitles() const
{
    return clsListGrid::ExportTitleRows(windowTitle(), ExportLines(), modDatabase::GetServerDateTime());
}

void EnquiryWindow::RowActionRequested()
{
    // The button, Enter and the list's edit request all pass here, so a request from the grid is
    // ignored while the button is disabled.
    if (cmdAction && cmdAction->isEnabled())
        RowAction();
}

void EnquiryWindow::ResetSearch()
{
    // With the flag cleared, the next successful search uncovers the grid and enables Export
    // again. The remembered widths go too, so columns are fitted afresh.
    m_searched = false;
    m_widths.reset();
    m_grid->Detach();
    fgData->setEnabled(false);
    if (cmdAction)
        cmdAction->setEnabled(false);
    picData->show();
    picData->raise();
    cmdExport->setEnabled(false);
    staInfo->clearMessage();
}

ZqNumber* EnquiryWindow::NewDocumentNumberBox(QWidget* parent, const QString& name)
{
    auto* box = new ZqNumber(parent);
    box->setObjectName(name);
    box->setDecimalPlaces(0);
    box->setMinValue(0);
    box->setMaxValue(999999);
    box->setAllowNullSelection(true);
    box->setBlankWhenZero(true);
    box->setThousandsSeparators(false);
    box->setSuppressLeadingZeroes(false);
    // Set last, so the box starts without a value, which means no number was asked for rather than
    // 0.
    box->setValue(QVariant());
    return box;
}

ZqLabel* EnquiryWindow::NewLabel(const char* name)
{
    auto* l = new ZqLabel(fraSelection);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

ZqDropdown* EnquiryWindow::NewDropdown(const char* name, bool allowNull)
{
    auto* d = new ZqDropdown(fraSelection);
    d->setObjectName(QString::fromLatin1(name));
    d->setAllowNullSelection(allowNull);
    return d;
}

void EnquiryWindow::FitToClientArea()
{
    QMdiArea* area = modAppPublic::MdiArea();
    if (!area)
        return;
    const QSize old = size();
    // The size never shrinks in either direction: an area of 1000 by 700 and a window of 1200 by
    // 600 give 1200 by 700.
    resize(area->viewport()->size().expandedTo(old));
    // The event is sent by hand so that the layout is done on return, even for a window not yet
    // shown.
    QResizeEvent laidOut(size(), old);
    QApplication::sendEvent(this, &laidOut);
}

void EnquiryWindow::FitColumns()
{
    // The target refers to m_widths itself, so widths remembered or dropped while fitting stay so
    // for the window.
    EnquiryColumnFitter::GridTarget target(*fgData, font().pointSizeF(), m_widths);
    m_fitter.Fit(target);
}

// --- pop-ups and documents -------------------------------------------------------------

void EnquiryWindow::PopupHidden(const QVariant& Id)
{
    // Input is allowed again before OnPopupHidden, which may search and move the focus.
    setEnabled(true);
    outerFrame()->raise();
    OnPopupHidden(Id);
}

void EnquiryWindow::OnPopupHidden(const QVariant& Id)
{
    // An empty Id, or a window that has not searched yet, leaves the list alone.
    if (!Id.isValid() || Id.isNull() || Id.toString().isEmpty() || !m_searched)
        return;
    clsListGrid* list = ListGrid();
    // The user's sort is read first because a full search puts the default sort back.
    const int sortCol = list->SortCol(), sortOrder = list->SortOrder();
    list->RememberPosition();
    if (!RefreshData(false))
        return;
    list->SetSort(sortCol, sortOrder);
    // The user's sort is applied to the new rows before the position is restored, since sorting
    // moves rows.
    RefreshData(true);
    list->RestorePosition();
}

QWidget* EnquiryWindow::OpenDocument(const QString& FormName)
{
    QWidget* document = modForms::NewForm(FormName);
    if (!document) {
        modAppPublic::ShowForm(nullptr);
        return nullptr;
    }
    // The document learns which window opened it before it is shown; showing is left to
    // ShowDocument, so a caller can prepare it in between.
    document->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(this)));
    return document;
}

void EnquiryWindow::ShowDocument(QWidget* document)
{
    if (!document)
        return;
    modAppPublic::ShowForm(document);
    QWidget* mine = outerFrame();
    // The document's frame is looked for only after ShowForm; without one the document itself is
    // moved.
    QWidget* theirs = qobject_cast<QMdiSubWindow*>(document->parentWidget());
    if (!theirs)
        theirs = document;
    if (mine->isMaximized())
        return;
    // One frame step: the width and height of this window's frame edges.
    const QPoint step(mine->width() - width(), mine->height() - height());
    theirs->move(mine->pos() + step);
}
