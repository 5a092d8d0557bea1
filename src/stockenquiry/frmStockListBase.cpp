/*
 * Runs a refreshable product list on top of EnquiryWindow. LoadForm builds the frame and does the
 * first search, FormatGrid lays the shared product columns followed by the derived window's
 * figures, and AfterSearch colours the rows. BeforeRefresh locks the controls for a new read,
 * while AfterSearch, FirstActivation and OnPopupHidden unlock them. RowAction stores the grid
 * position before it opens the pop-up, and OnPopupHidden reads the data again and returns to that
 * position. The enquiry flag set in SetupList is shared by the key filter, the default button and
 * the pop-up.
 */
#include "stockenquiry/frmStockListBase.h"

#include "core/modTrace.h"

#include "core/modAppPublic.h"
#include "core/modFlexGridUtil.h"
#include "controls/widgets/ZqForm.h"
#include "core/modLDXRights.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/clsListGrid.h"
#include "shell/modPopups.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

frmStockListBase::frmStockListBase(QWidget* parent) : EnquiryWindow(12000, 7455, parent) {}

QString frmStockListBase::Text(const char* key, const char* english)
{
    return lgs(QString::fromLatin1(key), QString::fromUtf8(english));
}

QString frmStockListBase::DefaultSort() const
{
    return QStringLiteral("[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc");
}

int frmStockListBase::Col(const char* key) const { return fgData ? fgData->colIndex(QString::fromLatin1(key)) : -1; }

// Fixed header rows count as grid rows, so a list has data only when rows() exceeds fixedRows(); a
// window without a grid or result has none.
bool frmStockListBase::hasRows() const { return fgData && Result() && fgData->rows() > fgData->fixedRows(); }

void frmStockListBase::SetupList(const EnquiryColumnFitter::Plan& plan)
{
    // True for a user without right 8. The pop-up still opens, but is told to act as an enquiry.
    mblnEnquiry = !modLDX::UserHasRight(8);
    cmdNewSearch->hide();
    cmdSearchNow->setObjectName(QStringLiteral("cmdRefresh"));
    cmdSearchNow->setText(Text("cmdRefresh", "&Refresh"));
    if (cmdAction)
        cmdAction->setVisible(RowActionShown());
    ResultGrid()->SetFrozenCols(2);
    // The product code identifies a row, so a stored position can be found again after a new read
    // has moved the rows.
    ListGrid()->SetKey(QStringLiteral("Product_Code"));
    // Every header click keeps the active products before the inactive ones.
    ListGrid()->SetDefaultSort(QString(), QStringLiteral("Status"));
    Fitter().SetPlan(plan);
    // Lets eventFilter see the grid's key presses before the grid handles them.
    fgData->installEventFilter(this);
}

bool frmStockListBase::LoadForm()
{
    modTrace::Trace(TraceName() + QStringLiteral(": Form_Load"));
    if (!EnquiryWindow::LoadForm())
        return false;
    // The first load is fitted to the main window's client area.
    FitToClientArea();
    if (!SearchNow()) {
        LeaveLoadPointerToCaller();
        return false;
    }
    return true;
}

void frmStockListBase::closeEvent(QCloseEvent* event)
{
    EnquiryWindow::closeEvent(event);
    if (event->isAccepted())
        modTrace::Trace(TraceName() + QStringLiteral(": Form_Unload"));
}

void frmStockListBase::BeforeRefresh(bool SortOnly)
{
    // A new read locks the controls; a re-sort of the rows already held leaves them usable.
    if (!SortOnly)
        EnableControls(true);
}

void frmStockListBase::FormatGrid()
{
    std::vector<EnquiryGrid::Column> columns = EnquiryGrid::ProductColumns();
    columns.push_back(
        EnquiryGrid::MakeColumn("Issue_Unit_Id", "LitUnitIssue", "Unit of Issue", "", {}, FlexGrid::AlignLeftCenter));
    columns.back().codeNames = clsListGrid::CachedCodeNames(QStringLiteral("ISSUE_UNITS"), QStringLiteral("Issue_Unit_Id"),
                                                            QStringLiteral("Issue_Unit_Name"));
    for (EnquiryGrid::Column& c : FigureColumns())
        columns.push_back(std::move(c));
    ResultGrid()->ApplyColours();
    ResultGrid()->Layout(columns);
    // Has to follow Layout, which writes the captions that a derived window may replace here.
    AfterLayout();
    DrawGroupLine();
    ColourRows();
    SizeColumns();
}

void frmStockListBase::DrawGroupLine()
{
    // Group separators only while the list is sorted by group.
    const int group = Col("Product_Group_Name");
    modFlexGridUtil::SetGroupLines(*fgData, hasRows() ? group : -1, ListGrid()->SortCol() == group, fgData->gridColor());
}

void frmStockListBase::ColourRows()
{
    if (!hasRows())
        return;
    modFlexGridUtil::SetKeyBands(*fgData);
    DrawGroupLine();
    // Makes the first data row current and scrolls to it. The user's place is lost by this, so
    // OnPopupHidden restores the position only after colouring.
    fgData->setRow(fgData->fixedRows());
    fgData->setCol(0);
    fgData->showCell(fgData->fixedRows(), 0);
}

void frmStockListBase::SizeColumns() { FitColumns(); }

void frmStockListBase::AfterSearch(int records)
{
    EnquiryWindow::AfterSearch(records);
    // The sort column is set after the layout of a new statement.
    ColourRows();
    EnableControls(false);
}

void frmStockListBase::FirstActivation() { EnableControls(false); }

void frmStockListBase::EnableControls(bool Busy)
{
    if (Busy) {
        fgData->setEnabled(false);
        if (cmdAction)
            cmdAction->setEnabled(false);
        cmdClose->setEnabled(false);
        return;
    }
    const bool rows = hasRows();
    fgData->setEnabled(true);
    cmdClose->setEnabled(true);
    if (cmdAction) {
        cmdAction->setEnabled(rows && ActionAvailable());
        // With 3 rows, an available action and the right to move stock, the row action becomes the
        // default button; with 0 rows, or for an enquiry user, Refresh does.
        cmdAction->setDefault(!mblnEnquiry && rows && cmdAction->isEnabled());
        cmdSearchNow->setDefault(!cmdAction->isDefault());
    }
    if (isVisible())
        fgData->setFocus();
}

bool frmStockListBase::eventFilter(QObject* watched, QEvent* e)
{
    // Enter on the grid opens the pop-up only for users who may move stock.
    if (watched == fgData && e->type() == QEvent::KeyPress && mblnEnquiry) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Returning true swallows the key, so the grid never gets it. Key_Enter is the one on the
        // keypad.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return true;
    }
    return EnquiryWindow::eventFilter(watched, e);
}

void frmStockListBase::StoreGridPosition() { ListGrid()->RememberPosition(); }

void frmStockListBase::RestoreGridPosition() { ListGrid()->RestorePosition(); }

void frmStockListBase::RowAction()
{
    if (!hasRows() || fgData->row() < fgData->fixedRows())
        return;
    fgData->showCell(fgData->row(), fgData->col());
    // The new read in OnPopupHidden replaces the rows, so the position must be stored while the
    // old ones are still there.
    StoreGridPosition();
    const int codeCol = Col("Product_Code");
    // The bound cell holds the code in its database form (shown translated).
    const QString code = fgData->textMatrix(fgData->row(), codeCol);
    QWidget* popup = modPopups::NewPopup(PopupFormName(), this);
    if (!popup)
        return;
    // Set before LoadPopup, so that the pop-up already knows the enquiry mode while it loads its
    // product.
    popup->setProperty("blnEnquiry", mblnEnquiry);
    try {
        if (!modPopups::LoadPopup(popup, PopupLoadArgs(code)))
            return;
    } catch (const LdxError& e) {
        QString prompt = e.description();
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
        return;
    }
    modPopups::ShowPopup(popup);
}

void frmStockListBase::OnPopupHidden(const QVariant& Id)
{
    if (auto* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->showMaximized();
    // Done before the early return below, so the pop-up is let go whether or not it came back with
    // an id.
    setPopupForm(nullptr);
    if (!Id.isValid() || Id.isNull() || Id.toString().isEmpty())
        return;
    // The held statement again: the date and warehouse of the last load.
    if (!RequeryData())
        return;
    DrawGroupLine();
    ColourRows();
    EnableControls(false);
    RestoreGridPosition();
    QApplication::processEvents();
}
