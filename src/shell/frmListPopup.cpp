/*
 * Runs the window shared by the pick-list pop-ups: a derived class binds its recordset with
 * BindList, then calls SizeToGrid, and supplies cmdOK_Click. The order matters because the sizes
 * are measured from the bound rows and columns. Sort requests from ListGrid re-sort the same
 * recordset, while OK, a double click and Enter all end in cmdOK_Click. Any result has to be
 * stored with SetPopupResult before the window closes, since the close event passes it to the
 * opener straight away.
 */
#include "shell/frmListPopup.h"

#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "core/modAppPublic.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

using Twips::Margin, Twips::ButtonHeight, Twips::px, Twips::tw;
// Under the grid: the gap, the buttons and the bottom margin; and the grid's top margin.
constexpr int RoomBesideGrid = Margin + Margin + ButtonHeight + Margin;

} // namespace

frmListPopup::frmListPopup(const QString& formName, int buttonWidthTwips, QWidget* parent)
    : QWidget(parent), m_buttonWidth(buttonWidthTwips)
{
    setObjectName(formName);
    // The object deletes itself once closed, so a pointer kept by the opener must not be used
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setWindowIcon(modForms::ProgramIcon());
    LDXForm = new ZqForm(this);
    fgData = new FlexGrid(this);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setEditable(0);
    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    ListGrid = new clsListGrid(fgData, this);
    // Before BindList there is no recordset, and a header click then does nothing. Redrawing is
    // off during the sort so that the grid does not repaint half-sorted rows.
    connect(ListGrid, &clsListGrid::SortRequested, this, [this] {
        if (!m_list)
            return;
        fgData->setRedraw(false);
        ListGrid->ApplySort(m_list);
        fgData->setRedraw(true);
    });
    // The lambda reaches the derived class's override through the virtual call; it runs on a later
    // signal, when the derived object is complete.
    connect(ListGrid, &clsListGrid::EditRequested, this, [this] { cmdOK_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmListPopup::cmdCancel_Click);
}

frmListPopup::~frmListPopup() { notifyOpener(); }

// Both the close event and the destructor come here, so a window deleted without being closed
// still reports. m_notified is set before the call, which keeps the opener to one notice even if
// that call leads back here.
void frmListPopup::notifyOpener()
{
    if (m_notified)
        return;
    m_notified = true;
    if (m_parentForm)
        modPopups::PopupClosed(this, mlngPopupResult);
}

void frmListPopup::BindList(const ado::RecordsetPtr& list)
{
    m_list = list;
    cmdOK->setText(lgs(QStringLiteral("cmdOK"), QStringLiteral("OK")));
    cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
    fgData->setDataSource(list);
}

// A negative nameCol means no name column: no column gets the 2400 twips minimum, and the sort
// falls back to column 0.
void frmListPopup::SizeToGrid(int nameCol)
{
    int columnsWidth = 0;
    for (int c = 0; c < fgData->cols(); ++c) {
        if (fgData->colHidden(c))
            continue;
        fgData->autoSize(c, c, false, px(240));
        if (c == nameCol && tw(fgData->colWidth(c)) < 2400)
            fgData->setColWidth(c, px(2400));
        columnsWidth += tw(fgData->colWidth(c));
    }
    // The widget is the window's inner area: its frame is the MDI frame's.
    const int gridWidth = columnsWidth + 2 * modAppPublic::GetEdgeWidth() + modAppPublic::GetVScrollWidth();
    mlngMinWidth = gridWidth + 2 * Margin;
    const int rowHeight = tw(fgData->rowHeight(fgData->fixedRows() - 1));
    // With one header row of 240 twips, the rows part of the minimum is (1 + 5) * 240 = 1440
    // twips.
    mlngMinHeight = RoomBesideGrid + (fgData->fixedRows() + 5) * rowHeight + 2 * modAppPublic::GetEdgeHeight();
    const int gridHeight = rowHeight * fgData->rows() + 2 * modAppPublic::GetEdgeHeight() + modAppPublic::GetHScrollHeight();
    int height = gridHeight + RoomBesideGrid;
    if (QMdiArea* area = modAppPublic::MdiArea())
        height = std::min(height, tw(area->viewport()->height()));
    else if (const QScreen* screen = this->screen())
        height = std::min(height, tw(screen->availableGeometry().height()));
    setMinimumSize(px(mlngMinWidth), px(mlngMinHeight));
    // The minimum wins over the cap: on a very low main window the pop-up keeps its header and
    // five rows.
    resize(px(mlngMinWidth), px(std::max(height, mlngMinHeight)));
    ListGrid->SetSort(std::max(nameCol, 0), clsListGrid::SortAscending);
    if (m_list && m_list->RecordCount() > 0)
        m_list->MoveFirst();
}

void frmListPopup::ClosePopup() { modForms::CloseForm(this); }

void frmListPopup::cmdCancel_Click() { ClosePopup(); }

void frmListPopup::closeEvent(QCloseEvent* event)
{
    event->accept();
    notifyOpener();
}

void frmListPopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isMinimized())
        return;
    QMdiArea* area = modAppPublic::MdiArea();
    if (area && area->window()->isMinimized())
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea()) {
        if (sub->y() + sub->height() >= sub->mdiArea()->viewport()->height())
            sub->move(0, 0);
    }
    const int w = tw(width()), h = tw(height());
    const int buttonTop = h - Margin - ButtonHeight;
    cmdCancel->setGeometry(px(w - Margin - m_buttonWidth), px(buttonTop), px(m_buttonWidth), px(ButtonHeight));
    // Each button takes its width plus one margin from the right. With w = 6000, a margin of 120
    // and buttons of 1200, Cancel starts at 4680 and OK at 3360, leaving 120 between them.
    cmdOK->setGeometry(px(w - 2 * (Margin + m_buttonWidth)), px(buttonTop), px(m_buttonWidth), px(ButtonHeight));
    fgData->setGeometry(px(Margin), px(Margin), px(std::max(w - 2 * Margin, 0)), px(std::max(buttonTop - 2 * Margin, 0)));
}

void frmListPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    // Qt's default button reacts to Enter within a QDialog, and this is a plain QWidget, so the
    // key is handled here. With OK disabled the key goes on to QWidget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdOK->isEnabled()) {
        cmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
