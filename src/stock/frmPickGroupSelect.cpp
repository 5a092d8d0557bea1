/*
 * Copies the heading rows of a pick groups grid into a small modal list and hands back the id of
 * the row chosen. The static SelectPickGroup drives the whole run: it builds the dialog on the
 * stack, fills it, runs it and reads the choice from the grid after exec returns. Two flags steer
 * the end: m_cancelled turns the choice into 0, and m_unloading lets closeEvent accept a close it
 * otherwise refuses.
 */
#include "stock/frmPickGroupSelect.h"

#include "controls/widgets/Twips.h"
#include "core/modAppPublic.h"
#include "core/modSession.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

constexpr int DialogWidth = 4695, DialogHeight = 4095;
constexpr int IdWidth = 1425, NameWidth = 2805;

} // namespace

frmPickGroupSelect::frmPickGroupSelect(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPickGroupSelect"));
    setWindowTitle(QStringLiteral("Move Selected Product Groups to"));
    setModal(true);
    setFixedSize(Twips::toPixelsX(DialogWidth), Twips::toPixelsY(DialogHeight));

    m_grid = new FlexGrid(this);
    m_grid->setObjectName(QStringLiteral("fgPickGroups"));
    m_grid->setCols(2);
    m_grid->setFixedCols(0);
    m_grid->setRows(1);
    m_grid->setFixedRows(1);
    m_grid->setColKey(0, QStringLiteral("PICK_GROUP_ID"));
    m_grid->setColKey(1, QStringLiteral("PICK_GROUP_NAME"));
    m_grid->setColWidth(0, Twips::toPixelsX(IdWidth));
    m_grid->setColWidth(1, Twips::toPixelsX(NameWidth));
    // The id sits in a hidden column so that Choice can read it from the chosen row.
    m_grid->setColHidden(0, true);
    m_grid->setExtendLastCol(true);
    m_grid->setSelectionSetting(FlexGrid::SelectionByRow);
    m_grid->setBackColor(QColor(190, 255, 190));

    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);

    // Captions from the language file.
    m_ok->setText(lgs("cmdOK", "OK"));
    m_cancel->setText(lgs("cmdCancel", "Cancel"));
    m_grid->setTextMatrix(0, 1, lgs("LitPickGroup", "Pick Group"));

    const int gap = int(modAppPublic::GetGapX() / Twips::PerPixelX);
    const int buttonH = Twips::toPixelsY(modAppPublic::GetButtonHeight());
    const int buttonW = Twips::toPixelsX(1215);
    const int w = width(), h = height();
    // Laid out from the bottom right corner: Cancel, then OK to its left, then the grid in the
    // height that remains above them.
    m_cancel->setGeometry(w - gap - buttonW, h - gap - buttonH, buttonW, buttonH);
    m_ok->setGeometry(m_cancel->x() - gap - buttonW, m_cancel->y(), buttonW, buttonH);
    m_grid->setGeometry(gap, gap, w - 2 * gap, m_cancel->y() - 2 * gap);

    connect(m_ok, &QPushButton::clicked, this, &frmPickGroupSelect::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frmPickGroupSelect::cmdCancel_Click);
    // A double-click on a data row acts as OK; one on the heading row is ignored.
    connect(m_grid, &FlexGrid::dblClick, this, [this] {
        if (m_grid->mouseRow() >= m_grid->fixedRows())
            cmdOK_Click();
    });
}

frmPickGroupSelect::~frmPickGroupSelect() = default;

int frmPickGroupSelect::SelectPickGroup(FlexGrid& MasterGrid, bool CalledFromPickGroups)
{
    QWidget* owner = modSession::MainWindow();
    frmPickGroupSelect dialog(owner);
    if (!CalledFromPickGroups) {
        dialog.m_cancel->setEnabled(false);
        dialog.setWindowTitle(lgs("ProdGroup0002", "Allocate New Product Group to"));
    }
    dialog.Fill(MasterGrid);
    if (owner) {
        const QRect o = owner->frameGeometry();
        dialog.move(o.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    dialog.exec();
    const int result = dialog.Choice();
    // closeEvent refuses while this flag is false, so it has to be set before close().
    dialog.m_unloading = true;
    dialog.close();
    return result;
}

void frmPickGroupSelect::Fill(FlexGrid& MasterGrid)
{
    const int masterId = MasterGrid.colIndex(QStringLiteral("PICK_GROUP_ID"));
    const int masterName = MasterGrid.colIndex(QStringLiteral("PICK_GROUP_NAME"));
    const int id = m_grid->colIndex(QStringLiteral("PICK_GROUP_ID"));
    const int name = m_grid->colIndex(QStringLiteral("PICK_GROUP_NAME"));
    m_grid->setRedraw(false);
    m_grid->setRows(m_grid->fixedRows());
    for (int r = MasterGrid.fixedRows(); r < MasterGrid.rows(); ++r) {
        // Subtotal rows are the outline's headings; the product groups beneath them are skipped.
        // Headings -1, 7 and 9 give three rows here.
        if (!MasterGrid.isSubtotal(r))
            continue;
        const int row = m_grid->rows();
        m_grid->setRows(row + 1);
        m_grid->setTextMatrix(row, id, MasterGrid.textMatrix(r, masterId));
        m_grid->setTextMatrix(row, name, MasterGrid.textMatrix(r, masterName));
    }
    m_grid->setRedraw(true);
    // Starts on the first heading, so OK works without a click. With no headings at all, OK
    // refuses.
    if (m_grid->rows() > m_grid->fixedRows())
        m_grid->setRow(m_grid->fixedRows());
}

// 0 stands for no choice: cancelled, or no data row current. The unassigned heading's -1 is a real
// answer and passes through.
int frmPickGroupSelect::Choice() const
{
    const int r = m_grid->row();
    if (m_cancelled)
        return 0;
    if (r < m_grid->fixedRows() || r >= m_grid->rows())
        return 0;
    return m_grid->textMatrix(r, m_grid->colIndex(QStringLiteral("PICK_GROUP_ID"))).toInt();
}

void frmPickGroupSelect::refuseWithoutChoice()
{
    modAppPublic::ShowMessage(lgs("ProdGroup0003", "You must select a Pick Group."), MessageRoutine::Exclamation);
}

void frmPickGroupSelect::cmdOK_Click()
{
    const int r = m_grid->row();
    if (r < m_grid->fixedRows() || r >= m_grid->rows()) {
        refuseWithoutChoice();
        return;
    }
    accept();
}

void frmPickGroupSelect::cmdCancel_Click()
{
    // Esc arrives here through reject() without a click, so the button's disabled state has to be
    // tested by hand.
    if (!m_cancel->isEnabled())
        return;
    m_grid->selectionModel()->clearCurrentIndex();
    m_cancelled = true;
    // Calls the base directly, because the overridden reject() leads back to this method and would
    // recurse.
    QDialog::reject();
}

void frmPickGroupSelect::reject()
{
    // Esc: the cancel button's click, which does nothing while it is disabled.
    cmdCancel_Click();
}

void frmPickGroupSelect::closeEvent(QCloseEvent* event)
{
    // Until SelectPickGroup sets the flag, a close such as the title bar's is ignored and answered
    // with the message, whether or not Cancel is enabled.
    if (m_unloading) {
        event->accept();
        return;
    }
    event->ignore();
    refuseWithoutChoice();
}
