// The sales order window's status page: the list of statuses with the
// stored and the chosen one marked, the message of the change, the review
// date of an order put On Hold and the despatch date.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"

#include <QPainter>
#include <QPolygon>

using namespace salesform;

namespace {

const QString Mark = QStringLiteral("4"); // the arrow of the mark column

} // namespace

// Takes the Id from the grid's current row. When no row is current, or the list is empty, the row
// number falls outside the range and the result is 0.
int frmSalesOrders::GetOrderStatus_Current()
{
    trace(QStringLiteral(": GOS_C"));
    const FlexGrid& fg = *fgOrderStatus;
    const int r = fg.row();
    if (r < fg.fixedRows() || r >= fg.rows())
        return 0;
    return fg.textMatrix(r, fg.colIndex(QStringLiteral("Id"))).toInt();
}

// This is the status the choice is measured against: it decides which row is marked green and how
// the change message is worded. In read-only mode it follows the current record of dbsOrderSub,
// and gives 0 when there is no recordset or no current record.
int frmSalesOrders::GetOrderStatus_Original()
{
    trace(QStringLiteral(": GOS_O"));
    // Read-only: the row's value; editable: the value the row was read with.
    if (mintEditMode == 1) {
        ado::RecordsetPtr rs = dbsOrderSub ? dbsOrderSub->Recordset() : nullptr;
        if (rs && !rs->Eof() && !rs->BOF())
            return int(modDatabase::NullToLong(rs->Fields(QStringLiteral("Order_Sub_Status")).Value()));
        return 0;
    }
    return mintOrderStatusOriginal;
}

// Finds the name by narrowing the status recordset to one Id. An Id that is not in the table gives
// an empty text, as does a missing recordset.
QString frmSalesOrders::GetOrderStatusName(int StatusId)
{
    trace(QStringLiteral(": GOSN"));
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Sales_Order_Statuses"));
    if (!rs)
        return QString();
    rs->setFilter(QStringLiteral("Status_Id=") + QString::number(StatusId));
    QString name;
    if (!rs->Eof())
        name = translated(modDatabase::NullToString(rs->Fields(QStringLiteral("Status_Name")).Value()));
    // The filter must come off again, or a later user of the same recordset would see one status
    // only.
    rs->setFilter(QString());
    return name;
}

// Rebuilds the list from the status table. The columns must already have their keys from
// wireStatusPage, because the Id column is looked up by key here and in the methods called below.
void frmSalesOrders::InitOrderStatuses()
{
    trace(QStringLiteral(": IOS"));
    FlexGrid& fg = *fgOrderStatus;
    fg.setRows(fg.fixedRows());
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Sales_Order_Statuses"));
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    for (rs->setFilter(QString()), rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const int id = int(modDatabase::NullToLong(rs->Fields(QStringLiteral("Status_Id")).Value()));
        // Status 20 can be chosen only where picking is enabled, so it is left out of the list
        // otherwise.
        if (id == 20 && !picking)
            continue;
        // The leading tab leaves the mark column empty; name and Id then fall into columns 1 and
        // 2, the order set in wireStatusPage.
        fg.addItem(QStringLiteral("\t") + translated(modDatabase::NullToString(rs->Fields(QStringLiteral("Status_Name")).Value()))
                   + QStringLiteral("\t") + QString::number(id));
    }
    const int idCol = fg.colIndex(QStringLiteral("Id"));
    // A second pass is needed because the border test looks at the following row. With Ids -100, 0
    // and 10, only the row of -100 gets the line.
    for (int r = fg.fixedRows(); r < fg.rows(); ++r) {
        // A line under the last negative status.
        if (r + 1 < fg.rows() && fg.textMatrix(r, idCol).toInt() < 0 && fg.textMatrix(r + 1, idCol).toInt() >= 0)
            fg.setCellBorder(r, 0, r, fg.cols() - 1, fg.palette().color(QPalette::Text), 0, 0, 0, 1);
        FormatStatusRow(r);
    }
    // Without this test an empty list would give a range that ends before it starts.
    if (fg.rows() > fg.fixedRows())
        fg.setCell(FlexGrid::CellFontName, fg.fixedRows(), 0, fg.rows() - 1, 0, QStringLiteral("Marlett"));
    // Comes last, as it searches the finished rows for the stored status.
    SelectOrderSubStatus();
}

// Gives a row one of three looks: the current row is highlighted with a large mark, the stored
// status is light green with a small mark, and other rows have no mark and the default background.
// The current row is tested first, so a row that is both current and stored looks current. Row
// numbers outside the list, such as -1 for no earlier row, are ignored.
void frmSalesOrders::FormatStatusRow(int Row)
{
    FlexGrid& fg = *fgOrderStatus;
    if (Row < fg.fixedRows() || Row >= fg.rows())
        return;
    const int last = fg.cols() - 1;
    if (Row == fg.row()) {
        fg.setCell(FlexGrid::CellBackColor, Row, 0, Row, last, QVariant::fromValue(colour(modGraphics::GetColourPaleHighlight())));
        fg.setCell(FlexGrid::CellFontSize, Row, 0, Row, 0, 11);
        fg.setTextMatrix(Row, 0, Mark);
        return;
    }
    // The font size also sets the size of the triangle drawn in wireStatusPage: 11 gives the large
    // one, 9 the small one.
    fg.setCell(FlexGrid::CellFontSize, Row, 0, Row, 0, 9);
    const int id = fg.textMatrix(Row, fg.colIndex(QStringLiteral("Id"))).toInt();
    // Negative statuses are written in red. An invalid QColor stands for no colour of its own, so
    // the default applies.
    fg.setCell(FlexGrid::CellForeColor, Row, 0, Row, last, QVariant::fromValue(id < 0 ? QColor(255, 0, 0) : QColor()));
    const bool stored = id == GetOrderStatus_Original();
    fg.setTextMatrix(Row, 0, stored ? Mark : QString());
    fg.setCell(FlexGrid::CellBackColor, Row, 0, Row, last,
               QVariant::fromValue(stored ? colour(modGraphics::ColourLightGreen()) : QColor()));
}

// Marks the stored status and makes it the current row. Ids are compared as text, which works
// because InitOrderStatuses wrote them with the same QString::number.
void frmSalesOrders::SelectOrderSubStatus()
{
    trace(QStringLiteral(": SOSS"));
    FlexGrid& fg = *fgOrderStatus;
    const int idCol = fg.colIndex(QStringLiteral("Id"));
    const QString stored = QString::number(GetOrderStatus_Original());
    int found = -1;
    for (int r = fg.fixedRows(); r < fg.rows(); ++r) {
        // The loop runs on after a match so that old marks disappear from the rows below it too.
        fg.setTextMatrix(r, 0, QString());
        if (found < 0 && fg.textMatrix(r, idCol) == stored)
            found = r;
    }
    if (found >= 0) {
        fg.setTextMatrix(found, 0, Mark);
        fg.setCell(FlexGrid::CellBackColor, found, 0, found, fg.cols() - 1,
                   QVariant::fromValue(colour(modGraphics::ColourLightGreen())));
    }
    // The row is moved only after the marks are set. If the stored status is not listed, for
    // example status 20 without picking, found is still -1.
    fg.setRow(found);
}

// Runs after the grid has moved, since FormatStatusRow compares each row with the grid's current
// one: the old row loses its highlight and the new one gains it. The message, the review date and
// the totals then follow the new choice.
void frmSalesOrders::fgOrderStatus_RowChange(int OldRow, int NewRow)
{
    FormatStatusRow(OldRow);
    FormatStatusRow(NewRow);
    const int chosen = GetOrderStatus_Current();
    const int stored = GetOrderStatus_Original();
    fraReviewDate->setVisible(chosen == 10);
    QString text;
    modGraphics::Colour fore;
    // Cancelling is tested before the comparisons, because -100 is lower than a stored status such
    // as 20 and would otherwise get the message about earlier stages. With 20 stored, choosing 30
    // reports progress, 20 says the order remains, and 10 says it may not go back.
    if (chosen == -100) {
        text = lgs(QStringLiteral("Order0020"), QStringLiteral("This Order will be Cancelled!"));
        fore = modGraphics::RGB(230, 0, 0);
    } else if (chosen > stored) {
        text = lgs(QStringLiteral("Order0018"), QStringLiteral("This Order will progress to:")) + QStringLiteral("  ")
               + GetOrderStatusName(chosen);
        fore = modGraphics::RGB(0, 160, 0);
    } else if (chosen == stored) {
        text = lgs(QStringLiteral("Order0023"), QStringLiteral("The Order will remain:")) + QStringLiteral("  ")
               + GetOrderStatusName(chosen);
        fore = modGraphics::SystemColour(18);
    } else {
        text = lgs(QStringLiteral("Order0021"), QStringLiteral("The Order may not return to an earlier stage."));
        fore = modGraphics::RGB(230, 0, 0);
    }
    for (ZqLabel* l : zqlblOrderStatus) {
        l->setCaption(text);
        l->setForeColor(fore);
    }
    // A read-only order needs the message only; its totals and note frame are left as they are.
    if (mintEditMode == 1)
        return;
    CalcTotals();
    // For an external order the note frame appears only while status -100 or 100 is chosen.
    if (mblnExternalOrder)
        fraAddNote->setVisible(chosen == -100 || chosen == 100);
}

// --- the two dates ------------------------------------------------------------------------

namespace {

// Digits typed into the box (else it shows the empty mask).
bool typed(const TDBDate* box)
{
    for (QChar c : box->Text())
        if (c.isDigit())
            return true;
    return false;
}

// The date comes from the database server, not from the workstation's clock, and has no time part,
// so comparisons work by whole days.
QDate today() { return modDatabase::GetServerDateTime().date(); }

} // namespace

// Reads a date box for the Validate handlers. A read-only box and an empty mask both give an
// invalid date with Cancel false, so leaving the date out is accepted here. Digits that form no
// date show the message and set Cancel. Callers must test isValid() before they compare the
// result.
QDate frmSalesOrders::typedDate(TDBDate* Box, bool& Cancel)
{
    Cancel = false;
    if (Box->ReadOnly())
        return {};
    const QDate date = TDBDate::ParseDate(Box->Text(), Box->Format());
    if (!date.isValid() && typed(Box)) {
        message(lgs(QStringLiteral("MsgDateInvalid"), QStringLiteral("Invalid date.")));
        Cancel = true;
    }
    return date;
}

void frmSalesOrders::c1dDespatchDate_Validate(bool& Cancel)
{
    modActionGuard::Run(*this, "c1dDespatchDate_Validate", [&] {
        const QDate date = typedDate(c1dDespatchDate, Cancel);
        // The question stands last in the chain, so it is asked only for a valid date before today
        // on a system type other than 1. Today itself passes, and OK keeps the past date.
        if (date.isValid() && date < today() && modLDX::GetSystemType() != 1
            && message(lgs(QStringLiteral("MsgDatePast"), QStringLiteral("Date is in the past.")),
                       MessageRoutine::OKCancel | MessageRoutine::Exclamation)
                   == MessageRoutine::Cancel)
            Cancel = true;
    });
}

// Opening the calendar raises the minimum to today, so that no earlier review date is on offer.
void frmSalesOrders::c1dReviewDate_DropDownOpen(bool&)
{
    modActionGuard::Run(*this, "c1dReviewDate_DropDownOpen", [this] {
        if (!c1dReviewDate->ReadOnly())
            c1dReviewDate->setMinDate(QDateTime(today(), QTime(0, 0)));
    });
}

// Puts the minimum back to 1 January 2000 once a date is picked, undoing the limit set when the
// calendar opened.
void frmSalesOrders::c1dReviewDate_CalendarDateChosen(const QDate&, bool&)
{
    modActionGuard::Run(*this, "c1dReviewDate_CalendarDateChosen",
            [this] { c1dReviewDate->setMinDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0))); });
}

// A past review date is refused outright, where the despatch date lets the user confirm it.
// Unreadable text has already been reported by typedDate and is not valid, so a second message
// cannot follow.
void frmSalesOrders::c1dReviewDate_Validate(bool& Cancel)
{
    modActionGuard::Run(*this, "c1dReviewDate_Validate", [&] {
        const QDate date = typedDate(c1dReviewDate, Cancel);
        if (date.isValid() && date < today()) {
            message(lgs(QStringLiteral("MsgDatePastNotAllowed"), QStringLiteral("Date cannot be in the past.")));
            Cancel = true;
        }
    });
}

// Sets up the grid and connects the page's events. It has to run before InitOrderStatuses, which
// relies on the column keys given here.
void frmSalesOrders::wireStatusPage()
{
    FlexGrid& fg = *fgOrderStatus;
    // There is no heading row, so the first status is row 0 and the loops from fixedRows() start
    // there.
    fg.setFixedRows(0);
    fg.setFixedCols(0);
    fg.setCols(3);
    fg.setRows(0);
    fg.setColKey(0, QStringLiteral("Icon"));
    fg.setColKey(1, QStringLiteral("Name"));
    fg.setColKey(2, QStringLiteral("Id"));
    fg.setColWidth(0, 20);
    fg.setColWidth(1, 260);
    // The Id stays hidden but is what the other methods read to tell the statuses apart.
    fg.setColHidden(2, true);
    fg.setEditable(0);
    fg.setSelectionSetting(FlexGrid::SelectionByRow);
    // The chosen row shows its own tint, not the system highlight.
    fg.setBackColorSel(colour(modGraphics::GetColourPaleHighlight()));
    // Moves between columns of the same row are ignored, since the chosen status stays the same.
    connect(&fg, &FlexGrid::afterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        if (oldRow != newRow)
            modActionGuard::Run(*this, "fgOrderStatus_RowColChange", [&] { fgOrderStatus_RowChange(oldRow, newRow); });
    });
    // The mark: a right-pointing triangle in place of the symbol font's "4".
    connect(&fg, &FlexGrid::drawCell, this, [this](QPainter* painter, int row, int col, const QRect& rect, bool& done) {
        FlexGrid& g = *fgOrderStatus;
        if (col != 0 || g.textMatrix(row, 0) != Mark)
            return;
        // The cell is painted completely here, so its background must be filled as well, or the
        // row's tint would be missing behind the mark.
        const QColor back = g.cell(FlexGrid::CellBackColor, row, 0).value<QColor>();
        painter->fillRect(rect, back.isValid() ? back : g.palette().color(QPalette::Base));
        const int size = g.cell(FlexGrid::CellFontSize, row, 0).toInt() >= 11 ? 8 : 6;
        const QPoint c = rect.center();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(g.palette().color(QPalette::Text));
        // With the centre at (10, 9) and size 8 the corners are (6, 1), (6, 17) and (15, 9).
        painter->drawPolygon(QPolygon({QPoint(c.x() - size / 2, c.y() - size), QPoint(c.x() - size / 2, c.y() + size),
                                       QPoint(c.x() + size / 2 + 1, c.y())}));
        // Restores pen, brush and render hint, so that they do not carry over to whatever is
        // painted next.
        painter->restore();
        done = true;
    });
    // The handlers take cancel by reference, so a refusal reaches the date box that raised the
    // event.
    connect(c1dDespatchDate, &TDBDate::Validate, this, [this](bool& cancel) { c1dDespatchDate_Validate(cancel); });
    connect(c1dReviewDate, &TDBDate::DropDownOpen, this, [this](bool& cancel) { c1dReviewDate_DropDownOpen(cancel); });
    connect(c1dReviewDate, &TDBDate::CalendarDateChosen, this,
            [this](const QDate& date, bool& cancel) { c1dReviewDate_CalendarDateChosen(date, cancel); });
    connect(c1dReviewDate, &TDBDate::Validate, this, [this](bool& cancel) { c1dReviewDate_Validate(cancel); });
}
