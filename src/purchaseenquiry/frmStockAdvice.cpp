/*
 * Shows for one product the stock position, sales totals and daily rates over fixed windows, two
 * cells for planned sales, sales over a date range and the open purchase orders. Choosing a
 * product, or a call of Load, leads to LoadOpenOrders, which reads the sales history and the stock
 * position before it fills the sales grid, because the days figures divide the quantities held in
 * the stock grid by a rate. The grids themselves hold the state: typed plans, chosen dates and
 * totals are read back from their cells when something is recalculated. View opens an order in a
 * child window, and Export hands the grids on in screen order.
 */
#include "purchaseenquiry/frmStockAdvice.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "ledger/modStockPosition.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryWindow.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

using Twips::px;

// These sizes are twips and go through px. The frame leaves 60 on either side: 60 + 7605 + 60 =
// 7725, the form's width. It ends at 660 + 6960 = 7620, and the buttons start 120 below that.
constexpr int FormWidth = 7725, FormHeight = 8340;
constexpr int HeaderHeight = 600, FrameLeft = 60, FrameTop = 660, FrameWidth = 7605, FrameHeight = 6960;
// The grids' columns: a little wider than their classic 1000 twips, so that
// the captions fit in the program's font.
constexpr int ColumnWidth = 1050, StockColumnWidth = 1200;
// Seven columns of 1050 take 7350 of the grid's 7485, so the sales and range grids show all their
// columns without scrolling.
constexpr int GridLeft = 60, GridWidth = FrameWidth - 120, HeaderRowHeight = 285;

const QString QtyFmt = QStringLiteral("###,###,##0(");
const QString RateFmt = QStringLiteral("###,###,##0.00(");

QString adviceText(const char* key, const char* english) { return lgs(QString::fromLatin1(key), QString::fromUtf8(english)); }

QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }

// A number cell counts as zero when it reads as 0 (empty does not).
bool isZeroText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && v == 0;
}

double numberOf(const QString& text) { return modDatabase::BlankToCurrency(text).toDouble(); }

QString fromDb(const QString& value)
{
    // Without a shared translation object the text passes through unchanged.
    const clsCharTranslation* ct = GetSharedCharTranslation();
    return ct ? ct->CharTranslateStr(value, false) : value;
}

QString shortDatePattern()
{
    // The pattern is meant for vbFormat, where mm is the month; in a Qt format string mm would be
    // minutes.
    const clsPublic* pub = GetSharedPublic();
    return pub ? pub->GetShortDateFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy");
}

// One sales window's select: its index and the total of its issues.
void appendWindow(EnquirySql& sql, int index, const QString& company, const QString& product, const QDate& first,
                  const QDate& last)
{
    // The index is written into the text because it comes from a loop counter, while the company
    // is passed as a value. SUM without GROUP BY returns one row even when no ledger row matches,
    // so each window yields a row, with a null total if nothing was sold.
    sql.Append(QStringLiteral("SELECT ") + QString::number(index) + QStringLiteral(" AS Window_Index, SUM(Movement_Qty_Out) AS Sales FROM ")
               + modDatabase::OwnSchema() + QStringLiteral(".Stock_Ledger WHERE Company = ?"),
               company);
    sql.AndEquals(QStringLiteral("Product_Code"), product);
    // DateRangeQuery uses the same type id; the two must stay alike, or the fixed windows and the
    // date range would count different ledger rows.
    sql.Append(QStringLiteral(" AND Adjustment_Type_Id = 901"));
    sql.AndDateRange(QStringLiteral("Updated_At"), first, last);
}

} // namespace

// --- the figures -----------------------------------------------------------------------

std::array<frmStockAdvice::SalesWindow, 8> frmStockAdvice::SalesWindows(const QDate& y)
{
    // A year earlier; 29 February gives 28 February.
    const QDate y1 = y.addYears(-1);
    // Both ends belong to the window. With y = 10 March 2024, y1 is 10 March 2023, and ending(y1,
    // 7) runs from 4 to 10 March 2023. Moving the end on by 28 days gives 11 March to 7 April
    // 2023, the 28 days that followed y1; moving it by 91 gives 11 March to 9 June.
    const auto ending = [](const QDate& last, int days) { return SalesWindow{last.addDays(1 - days), last}; };
    // The order is a contract with LoadSalesGrid: 0 to 2 are last year's past windows, 3 and 4 the
    // windows that followed them last year, and 5 to 7 this year's past windows.
    return {ending(y1, 7),  ending(y1, 28), ending(y1, 91), ending(y1.addDays(28), 28), ending(y1.addDays(91), 91),
            ending(y, 7),   ending(y, 28),  ending(y, 91)};
}

// Gives how many whole days a quantity lasts at a daily rate, or empty text when there is no
// usable answer. A negative quantity gives negative days: -20 at 4 a day is -5.
QString frmStockAdvice::DaysText(double quantity, double rate)
{
    // Halves go to the even neighbour in the default rounding mode: 100 / 8 = 12.5 gives 12, and
    // 300 / 8 = 37.5 gives 38.
    const double days = std::nearbyint(quantity / rate);
    // A rate of 0 makes the quotient infinite or not a number, and a tiny rate can pass the 32-bit
    // range. Both must be stopped before the cast, which is undefined for values that do not fit.
    if (!std::isfinite(days) || days > std::numeric_limits<int32_t>::max() || days < std::numeric_limits<int32_t>::min())
        return {};
    return QString::number(int32_t(days));
}

QString frmStockAdvice::WholeText(const QVariant& total)
{
    // Rounds like DaysText, halves to even, so a total of 2.5 reads 2 and one of 3.5 reads 4.
    return QString::number(qint64(std::nearbyint(modDatabase::BlankToCurrency(total).toDouble())));
}

// Joins the eight windows into one statement, so a single trip to the server brings the whole
// sales history of the product.
EnquirySql frmStockAdvice::SalesHistoryQuery(const QString& company, const QString& product, const QDate& yesterday)
{
    const auto windows = SalesWindows(yesterday);
    EnquirySql sql;
    for (int i = 0; i < int(windows.size()); ++i) {
        // UNION ALL promises no row order, which is why each select carries its own index for
        // LoadSalesGrid to sort the totals by.
        if (i > 0)
            sql.Append(QStringLiteral(" UNION ALL "));
        appendWindow(sql, i, company, product, windows[size_t(i)].first, windows[size_t(i)].last);
    }
    return sql;
}

EnquirySql frmStockAdvice::DateRangeQuery(const QString& company, const QString& product, const QDate& from, const QDate& to)
{
    EnquirySql sql;
    sql.Append(QStringLiteral("SELECT SUM(Movement_Qty_Out) AS Sales FROM ") + modDatabase::OwnSchema()
                   + QStringLiteral(".Stock_Ledger WHERE Company = ?"),
               company);
    sql.AndEquals(QStringLiteral("Product_Code"), product);
    sql.Append(QStringLiteral(" AND Adjustment_Type_Id = 901"));
    sql.AndDateRange(QStringLiteral("Updated_At"), from, to);
    return sql;
}

EnquirySql frmStockAdvice::StockPositionQuery(const QString& company, const QString& product)
{
    // The statement and its values come together from modStockPosition. Its result must hold the
    // five fields that LoadStockPosition reads by name, among them Available_Qty and
    // Potential_Qty.
    const modStockPosition::Statement st = modStockPosition::ProductQuantitiesQuery(company, product);
    EnquirySql sql;
    sql.AppendValues(st.text, st.values);
    sql.ConvertDialect();
    return sql;
}

// Returns one row per order line, not per order, so an order with two open lines for the product
// is listed twice.
EnquirySql frmStockAdvice::OpenOrdersQuery(const QString& company, const QString& product)
{
    const QString own = modDatabase::OwnSchema();
    EnquirySql sql;
    // PO_No is the number for display: 01000123 becomes 01-000123, and View takes the dash out
    // again. The plain PO_Number is selected as well because LoadOpenOrders sorts by it; the grid
    // hides it. The left join keeps an order in the list when no account row matches its supplier.
    sql.Append(QStringLiteral("SELECT SUBSTR(PO.PO_Number, 1, 2) || '-' || SUBSTR(PO.PO_Number, 3, 6) As PO_No, PO.PO_Date,"
                              " E.Account_Name, POL.Ordered_Qty - POL.Received_Qty As Qty_Os, PO.PO_Number FROM ")
               + own + QStringLiteral(".Purch_Orders PO INNER JOIN ") + own
               + QStringLiteral(".Purch_Order_Lines POL ON POL.Company = PO.Company AND POL.PO_Number = PO.PO_Number"
                                " LEFT JOIN VOLMAR.KRTG01 E ON E.G01_DBKey = PO.Company || PO.Account || '00'"
                                " WHERE PO.Company = ?"),
               company);
    // The values are matched to the question marks by position, so the product must be added after
    // the company.
    sql.Append(QStringLiteral(" AND PO.PO_Status > 0 AND POL.Product_Code = ?"), product);
    sql.Append(QStringLiteral(" AND POL.PO_Line_Status = 201"));
    sql.ConvertDialect();
    return sql;
}

// --- construction -----------------------------------------------------------------------

frmStockAdvice::frmStockAdvice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStockAdvice"));
    // Closing destroys the window, so nobody may use a pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed border, no maximise button.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    buildControls();
    setFixedSize(px(FormWidth), px(FormHeight));
}

// Covers the case where the window is deleted without an accepted close. The m_notified flag is
// shared with closeEvent, so the parent is told once, whichever comes first.
frmStockAdvice::~frmStockAdvice()
{
    if (!std::exchange(m_notified, true) && modPopups::ParentOf(this))
        modPopups::PopupClosed(this, QString());
}

// Creates and places the controls and connects their signals, but sets no captions and reads no
// data; SetCaptions and LoadForm do that later. The constructor runs it, so LoadForm can count on
// every control being there.
void frmStockAdvice::buildControls()
{
    const auto place = [](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(px(left), px(top), px(width), px(height));
    };
    LDXForm = new ZqForm(this);
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    place(LDXFormHeader, 0, 0, FormWidth, HeaderHeight);
    zqfraData = new ZqFrame(this);
    zqfraData->setObjectName(QStringLiteral("zqfraData"));
    place(zqfraData, FrameLeft, FrameTop, FrameWidth, FrameHeight);

    // Labels, boxes and grids are children of the frame, so their positions count from the frame's
    // corner. The buttons belong to the form itself.
    QWidget* f = zqfraData;
    const auto label = [&](const char* name, int left, int top, int width) {
        auto* l = new ZqLabel(f);
        l->setObjectName(QString::fromLatin1(name));
        place(l, left, top, width, Twips::LabelHeight);
        return l;
    };
    lblProduct = label("lblProduct", 120, 150, 1000);
    zqddProduct = new ZqDropdown(f);
    zqddProduct->setObjectName(QStringLiteral("zqddProduct"));
    zqddProduct->setAllowFilter(true);
    zqddProduct->setAllowSorting(true);
    place(zqddProduct, 1140, 90, 3900, 375);
    lblUnitIssue = label("lblUnitIssue", 5160, 150, 1000);
    zqddIssueUnit = new ZqDropdown(f);
    zqddIssueUnit->setObjectName(QStringLiteral("zqddIssueUnit"));
    zqddIssueUnit->setReadOnly(true);
    zqddIssueUnit->setButtonStyle(ddbsButtonNotVisible);
    place(zqddIssueUnit, 6180, 90, 1305, 375);

    // Grids start out not editable; the sales and range grids are opened for input further down.
    // With no fixed columns, column numbers start at 0 on the first visible column, as the column
    // constants expect. The index serves both for the object name and for the place in fgData.
    const auto grid = [&](int index, int left, int top, int width, int height) {
        auto* g = new FlexGrid(f);
        g->setObjectName(QStringLiteral("fgData_%1").arg(index));
        g->setEditable(0);
        g->setFixedCols(0);
        place(g, left, top, width, height);
        fgData[size_t(index)] = g;
        return g;
    };
    grid(StockGrid, GridLeft, 570, 5 * StockColumnWidth + 45, 1000);
    zqlinData[0] = new ZqLine(f);
    zqlinData[0]->setObjectName(QStringLiteral("zqlinData_0"));
    place(zqlinData[0], GridLeft, 1630, GridWidth, 30);
    lblSales = label("lblSales", 120, 1690, 4000);
    grid(SalesGrid, GridLeft, 1960, GridWidth, 2160);
    grid(RangeGrid, GridLeft, 4180, GridWidth, 600);
    // The two date boxes stay hidden and serve only for their calendars, which placeCalendar lays
    // over the cell being edited.
    c1dFromDate = new TDBDate(f);
    c1dFromDate->setObjectName(QStringLiteral("c1dFromDate"));
    c1dFromDate->hide();
    c1dToDate = new TDBDate(f);
    c1dToDate->setObjectName(QStringLiteral("c1dToDate"));
    c1dToDate->hide();
    zqlinData[1] = new ZqLine(f);
    zqlinData[1]->setObjectName(QStringLiteral("zqlinData_1"));
    place(zqlinData[1], GridLeft, 4840, GridWidth, 30);
    lblPO = label("lblPO", 120, 4900, 4000);
    // Takes what is left of the frame with a margin of 60 below: 6960 - 60 - 5190 = 1710.
    grid(OrdersGrid, GridLeft, 5190, GridWidth, FrameHeight - 60 - 5190);
    picData = new QLabel(f);
    picData->setObjectName(QStringLiteral("picData"));
    picData->setAutoFillBackground(true);
    picData->hide();

    const auto button = [&](const char* name, int left) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        place(b, left, FrameTop + FrameHeight + 120, Twips::ButtonWidth, Twips::ButtonHeight);
        return b;
    };
    cmdView = button("cmdView", FrameLeft);
    cmdExport = button("cmdExport", FrameLeft + Twips::ButtonWidth + 120);
    cmdClose = button("cmdClose", FormWidth - FrameLeft - Twips::ButtonWidth);
    // View waits for a mouse choice in the orders grid, Export for a choice in the product box.
    cmdView->setEnabled(false);
    cmdExport->setEnabled(false);

    FlexGrid& sales = *fgData[SalesGrid];
    sales.setRows(Next91Row + 1);
    sales.setFixedRows(SalesHeaderRows);
    sales.setCols(7);
    sales.setEditable(2);
    // Seven digits limit a planned quantity to 9999999.
    sales.setEditMaxLength(7);
    FlexGrid& range = *fgData[RangeGrid];
    range.setRows(RangeRow + 1);
    range.setFixedRows(1);
    range.setCols(7);
    range.setEditable(2);
    range.setTabBehavior(FlexGrid::TabControls);
    FlexGrid& stock = *fgData[StockGrid];
    stock.setRows(3);
    stock.setFixedRows(2);
    stock.setCols(5);
    FlexGrid& orders = *fgData[OrdersGrid];
    orders.setRows(1);
    orders.setFixedRows(1);
    orders.setSelectionSetting(FlexGrid::SelectionByRow);

    // Gives the larger user actions one common guard, each under its own name. The small handlers
    // that only steer cell movement and keys are connected without it.
    const auto run = [this](const char* action, std::function<void()> body) {
        modActionGuard::Run(*this, action, body);
    };
    connect(zqddProduct, &ZqDropdown::Click, this,
            [this, run](int reason) { run("zqddProduct_Click", [this, reason] { zqddProduct_Click(reason); }); });
    connect(cmdView, &QPushButton::clicked, this, [this, run] { run("cmdView_Click", [this] { View(); }); });
    connect(cmdExport, &QPushButton::clicked, this, [this, run] { run("cmdExport_Click", [this] { Export(); }); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { modForms::CloseForm(this); });

    // The sales grid: only the two planning cells.
    connect(&sales, &FlexGrid::beforeRowColChange, this,
            [this](int, int, int newRow, int newCol, bool& cancel) { salesBeforeRowColChange(newRow, newCol, cancel); });
    connect(&sales, &FlexGrid::afterRowColChange, this,
            [this](int, int, int newRow, int) { setTabBehaviourFor(*fgData[SalesGrid], newRow); });
    // The grid as a whole is editable, so each attempt outside the two planning cells has to be
    // cancelled here.
    connect(&sales, &FlexGrid::beforeEdit, this, [](int row, int col, bool& cancel) {
        cancel = (row != Next28Row && row != Next91Row) || col != ThisYearTotalCol;
    });
    // Selects the whole text, so that typing replaces the old quantity instead of adding to it.
    connect(&sales, &FlexGrid::editorShown, this, [this](int, int) {
        FlexGrid& g = *fgData[SalesGrid];
        g.setEditSelStart(0);
        g.setEditSelLength(int(g.editText().size()));
    });
    connect(&sales, &FlexGrid::keyDown, this, [this](int& key, int) { salesKeyDown(key); });
    connect(&sales, &FlexGrid::keyDownEdit, this, [this](int row, int, int& key, int) { salesKeyDownEdit(row, key); });
    connect(&sales, &FlexGrid::keyPressEdit, this, [](int, int, int& ascii) {
        ascii = modAppPublic::FilterNumericKey(ascii, true, false, false, false);
    });
    connect(&sales, &FlexGrid::validateEdit, this,
            [this](int row, int col, bool& cancel) { salesValidateEdit(row, col, cancel); });
    // Runs after validation has accepted the text. Since only planning cells can be edited, this
    // refreshes the rate and both days figures of that row.
    connect(&sales, &FlexGrid::afterEdit, this, [this, run](int row, int col) {
        run("fgData_AfterEdit", [this, row, col] { CalcPerDay(row, col); });
    });

    // The date range grid: From, then To; dates only through the calendars.
    connect(&range, &FlexGrid::beforeRowColChange, this,
            [this](int, int, int newRow, int newCol, bool& cancel) { rangeBeforeRowColChange(newRow, newCol, cancel); });
    // From can be edited at once, To only after From holds a date. The three dots give the cell
    // its calendar button, and the button list is cleared for To while From is empty.
    connect(&range, &FlexGrid::beforeEdit, this, [this](int row, int col, bool& cancel) {
        FlexGrid& g = *fgData[RangeGrid];
        cancel = row != RangeRow || (col != FromCol && col != ToCol);
        if (!cancel)
            g.setColComboList(col, col == FromCol || RangeDate(FromCol).isValid() ? QStringLiteral("...") : QString());
        if (col == ToCol && !RangeDate(FromCol).isValid())
            cancel = true;
    });
    // Swallows each typed character, so a date can enter the cell only through setRangeDate and
    // its text cannot drift from the stored date.
    connect(&range, &FlexGrid::keyPressEdit, this, [](int, int, int& ascii) { ascii = 0; });
    // Lets only Escape, Return, Enter and F4 through to the editor. Tab and Backtab end the edit
    // and move the focus out of the grid.
    connect(&range, &FlexGrid::keyDownEdit, this, [this](int, int, int& key, int) {
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            fgData[RangeGrid]->finishEditing();
            // The direction is read here because key is a reference and is set to 0 on the next
            // line.
            focusNextPrevChild(key == Qt::Key_Tab);
            key = 0;
        } else if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_F4) {
            key = 0;
        }
    });
    connect(&range, &FlexGrid::cellButtonClick, this, [this, run](int, int col) {
        run("fgData_CellButtonClick", [this, col] { col == FromCol ? FromDateButton() : ToDateButton(); });
    });
    // The limits are worked out at each opening, since they depend on the dates chosen so far and
    // on the server's current day.
    connect(c1dFromDate, &TDBDate::DropDownOpen, this, [this](bool&) { setCalendarLimits(); });
    connect(c1dToDate, &TDBDate::DropDownOpen, this, [this](bool&) { setCalendarLimits(); });
    connect(c1dFromDate, &TDBDate::CalendarDateChosen, this, [this, run](const QDate& date, bool& cancel) {
        if (cancel)
            return;
        // The calendar goes away before the date is handled, because fromDateChosen may open the
        // editor of the To cell and toDateChosen runs a query.
        c1dFromDate->CloseUp();
        run("c1dFromDate_DateChosen", [this, date] { fromDateChosen(date); });
    });
    connect(c1dToDate, &TDBDate::CalendarDateChosen, this, [this, run](const QDate& date, bool& cancel) {
        if (cancel)
            return;
        c1dToDate->CloseUp();
        run("c1dToDate_DateChosen", [this, date] { toDateChosen(date); });
    });

    // The open orders: View once the mouse has chosen a data row.
    connect(&orders, &FlexGrid::afterRowColChange, this, [this](int, int, int newRow, int) {
        // The row also changes when the list is loaded or set by code. Asking for the mouse on a
        // data row keeps View disabled then, and likewise for a click on the header.
        const FlexGrid& g = *fgData[OrdersGrid];
        if (newRow >= g.fixedRows() && g.mouseRow() >= g.fixedRows())
            cmdView->setEnabled(true);
    });
    connect(&orders, &FlexGrid::dblClick, this, [this, run] {
        const FlexGrid& g = *fgData[OrdersGrid];
        if (cmdView->isEnabled() && g.mouseRow() >= g.fixedRows())
            run("fgData_DblClick", [this] { View(); });
    });
    // Supplier names and other cells are translated only for display, so the record set keeps its
    // stored text. Row 0 holds captions and is left alone.
    connect(&orders, &FlexGrid::filterData, this, [](int row, int, QString& value, int direction, bool&) {
        if (row >= 1 && direction == FlexGrid::ToDisplay)
            value = fromDb(value);
    });
    connect(&orders, &FlexGrid::afterUserResize, this, [this](int, int col) {
        modFlexGridUtil::RetainColumnWidths(*fgData[OrdersGrid], m_orderWidths, true, col);
    });
}

// --- load and captions --------------------------------------------------------------------

bool frmStockAdvice::LoadForm()
{
    // A second call does nothing, so Load can call this without knowing whether the window was
    // loaded before.
    if (std::exchange(m_loaded, true))
        return true;
    SetCaptions();
    zqddIssueUnit->setBoundColumn(QStringLiteral("Issue_Unit_Id"));
    zqddIssueUnit->setRowSource(modGetRS::GetRS(QStringLiteral("Issue_Units"), false, false, ado::adLockBatchOptimistic));
    zqddIssueUnit->setSort(QStringLiteral("Issue_Unit_Name"));
    zqddIssueUnit->setColumnList(QStringLiteral("Issue_Unit_Id;Issue_Unit_Name"));
    zqddIssueUnit->setColHidden(QStringLiteral("Issue_Unit_Id"), true);
    zqddIssueUnit->setListIndex(-1);

    zqddProduct->setBoundColumn(QStringLiteral("Product_Code"));
    zqddProduct->setRowSource(modGetRS::GetRS(QStringLiteral("Products"), false, false, ado::adLockBatchOptimistic));
    // Leaves out service products.
    zqddProduct->setFilter(QStringLiteral("Service = 0"));
    zqddProduct->setColumnList(QStringLiteral("Product_Code;Product_Name;Issue_Unit_Id"));
    // The column is hidden but has to stay in the list, as zqddProduct_Click copies the unit from
    // it.
    zqddProduct->setColHidden(QStringLiteral("Issue_Unit_Id"), true);
    zqddProduct->setColumnCaptions(adviceText("LitProduct", "Product") + u';' + adviceText("LitProductName", "Product Name"));
    zqddProduct->setListIndex(-1);

    setWindowIcon(modForms::ProgramIcon());
    // The curtain over the grids until the first load.
    const QPoint corner = fgData[StockGrid]->geometry().topLeft();
    // Reaches from the stock grid's corner to the frame's lower right corner. A QRect made of two
    // points includes both, hence the - 1. LoadOpenOrders lifts the curtain after its first
    // success.
    picData->setGeometry(QRect(corner, QPoint(zqfraData->width() - 1, zqfraData->height() - 1)));
    picData->show();
    picData->raise();
    return true;
}

void frmStockAdvice::SetCaptions()
{
    const QString caption = adviceText("Stock0070", "Stock Buying Advice");
    setWindowTitle(caption);
    LDXFormHeader->setCaptionLeft(caption);
    LDXFormHeader->setCaptionRight(QString());
    cmdView->setText(lgs(QStringLiteral("cmdView"), QStringLiteral("&View"), tsEllipsis));
    cmdExport->setText(adviceText("cmdExport", "Export"));
    cmdClose->setText(adviceText("cmdClose", "Close"));
    lblProduct->setCaption(lgs(QStringLiteral("LitProduct"), QStringLiteral("Product"), tsColon));
    lblUnitIssue->setCaption(lgs(QStringLiteral("LitUnitIssue"), QStringLiteral("Unit Issue"), tsColon));
    lblSales->setCaption(lgs(QStringLiteral("Stock0077"), QStringLiteral("Sales and Projections"), tsColon));
    lblPO->setCaption(lgs(QStringLiteral("Stock0078"), QStringLiteral("Open Purchase Orders"), tsColon));
    const QString weekdays = modAppPublic::GetWeekdayNames();
    c1dFromDate->setWeekdayNames(weekdays);
    c1dToDate->setWeekdayNames(weekdays);
}

// Entry point for a caller that already knows the product. The product list has to be loaded
// before a code can be bound in it. A failure is reported inside LoadOpenOrders, so its result is
// not needed here.
void frmStockAdvice::Load(const QString& ProductCode)
{
    LoadForm();
    zqddProduct->setBoundValue(ProductCode);
    clsBusyPointer busy;
    LoadOpenOrders();
}

// Only lets the window take input again. Nothing is reloaded, so the open orders keep the rows
// they had before the child window was opened.
void frmStockAdvice::PopupHidden(const QVariant&) { setEnabled(true); }

bool frmStockAdvice::event(QEvent* e)
{
    // Runs once, on whichever of the two events comes first after LoadForm. A window opened on its
    // own starts in the product box; one with a parent starts on the first planning cell.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && m_loaded && !m_activated) {
        m_activated = true;
        if (!modPopups::ParentOf(this)) {
            zqddProduct->setFocus();
        } else {
            FlexGrid& g = *fgData[SalesGrid];
            g.setFocus();
            // The previous redraw state is put back afterwards, so this also works when painting
            // was already off. While it is off, salesBeforeRowColChange lets moves made by code
            // pass.
            const bool painting = g.redraw();
            g.setRedraw(false);
            g.select(Next28Row, ThisYearTotalCol);
            g.setRedraw(painting);
        }
    }
    return QWidget::event(e);
}

void frmStockAdvice::closeEvent(QCloseEvent* e)
{
    // The base class goes first so that isAccepted holds the final answer. When the close is
    // refused, the condition below stops before it sets m_notified, and a later close can still
    // tell the parent.
    QWidget::closeEvent(e);
    if (!e->isAccepted() || std::exchange(m_notified, true))
        return;
    if (modPopups::ParentOf(this))
        modPopups::PopupClosed(this, QString());
}

QString frmStockAdvice::productCode() const
{
    // No choice gives empty text, so callers need not deal with null values.
    const QVariant v = zqddProduct->BoundValue();
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Taken from the server's clock, not the workstation's. Today is left out because its sales are
// not finished and would pull the daily rates down.
QDate frmStockAdvice::yesterday() const { return modDatabase::GetServerDateTime().date().addDays(-1); }

// --- product choice and the refresh ---------------------------------------------------------

void frmStockAdvice::zqddProduct_Click(int reason)
{
    // The unit of issue follows the chosen row for each reason; only reason 2 loads the figures.
    zqddIssueUnit->setBoundValue(zqddProduct->ColValue(QStringLiteral("Issue_Unit_Id")));
    if (reason == 2) {
        // The grid lets go of the old record set before it is released, with painting off so that
        // no empty list flashes up.
        if (mrsOpenOrders) {
            fgData[OrdersGrid]->setRedraw(false);
            fgData[OrdersGrid]->setDataSource(nullptr);
            mrsOpenOrders.reset();
        }
        {
            clsBusyPointer busy;
            // Days above 0 means a date range was worked out before. Its dates stay, and its sales
            // are read again for the new product. After a failed load this is skipped.
            if (LoadOpenOrders() && numberOf(fgData[RangeGrid]->textMatrix(RangeRow, DaysCol)) > 0)
                CalcDateRangeSales();
        }
        fgData[SalesGrid]->setFocus();
    }
    cmdExport->setEnabled(true);
}

// Loads all figures of the chosen product, not just the orders. It reports its own failures and
// returns false, so callers have nothing to catch.
bool frmStockAdvice::LoadOpenOrders()
{
    FlexGrid& g = *fgData[OrdersGrid];
    try {
        g.setRedraw(false);
        // Saves the user's column widths before the new data source is set; FormatOpenOrdersGrid
        // puts them back.
        if (m_ordersLaidOut)
            for (int c = 0; c < g.cols(); ++c)
                modFlexGridUtil::RetainColumnWidths(g, m_orderWidths, true, c);
        // These three depend on their order: LoadSalesGrid walks the record set that
        // LoadSalesHistory leaves in mrsSalesHistory, and its days figures read the quantities
        // that LoadStockPosition writes into the stock grid.
        LoadSalesHistory();
        LoadStockPosition();
        LoadSalesGrid();
        const EnquirySql sql = OpenOrdersQuery(modSession::SessionCompany(), productCode());
        ado::RecordsetPtr rs = sql.Open();
        // The highest order number comes first.
        rs->setSort(QStringLiteral("[PO_Number] Desc"));
        mrsOpenOrders = rs;
        g.setDataSource(rs);
        FormatOpenOrdersGrid();
        g.setRedraw(true);
        // Reached only when everything has loaded, so after a failed first load the curtain still
        // covers the empty grids.
        picData->hide();
        return true;
    } catch (const std::exception& e) {
        // Painting has to come back on before the message, or the orders grid would stay frozen
        // after the failure.
        g.setRedraw(true);
        ReportListFailure(EnquiryWindow::Describe(e));
        return false;
    }
}

void frmStockAdvice::ReportListFailure(const QString& description)
{
    LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, windowTitle(), {}, 0, description);
}

void frmStockAdvice::FormatOpenOrdersGrid()
{
    FlexGrid& g = *fgData[OrdersGrid];
    // Each piece of formatting stands alone: if one fails, it is traced and the rest still runs,
    // so a cosmetic error cannot make the loaded list count as failed.
    const auto step = [](const std::function<void()>& body) {
        try {
            body();
        } catch (const std::exception& e) {
            modTrace::Trace(QStringLiteral("frmStockAdvice\tFormatOpenOrdersGrid\t") + QString::fromLocal8Bit(e.what()));
        }
    };
    // With no open orders rows() equals fixedRows(), so last is less than first and the cell
    // ranges below must be skipped.
    const int first = g.fixedRows(), last = g.rows() - 1;
    step([&] {
        g.setBackColorAlternate(colour(modGraphics::GetColourLightYellow()));
        g.setBackColorSel(colour(modGraphics::GetColourGreen()));
    });
    const struct {
        const char *key, *captionKey, *english;
        int alignment;
        QString format;
        int width;
    } columns[] = {
        {"PO_No", "Order0059", "Order No.", FlexGrid::AlignLeftCenter, QString(), 1000},
        {"PO_Date", "Order0055", "Order Date", FlexGrid::AlignLeftCenter,
         GetSharedPublic() ? GetSharedPublic()->GetShortDateTimeFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy HH:mm"),
         1000},
        {"Account_Name", "LitSupplier", "Supplier", FlexGrid::AlignLeftCenter, QString(), 3770},
        {"Qty_Os", "LitQuantity", "Quantity", FlexGrid::AlignRightCenter, QtyFmt, 1000},
    };
    for (const auto& c : columns)
        step([&] {
            const int col = g.colIndex(QString::fromLatin1(c.key));
            g.setTextMatrix(0, col, adviceText(c.captionKey, c.english));
            g.setColAlignment(col, c.alignment);
            g.setColFormat(col, c.format);
        });
    step([&] { g.setColHidden(g.colIndex(QStringLiteral("PO_Number")), true); });
    step([&] {
        // The first load sets the starting widths, widens the two columns to fit their texts and
        // stores the result. Later loads take the stored widths instead, so what the user has
        // dragged survives a change of product.
        if (!m_ordersLaidOut) {
            for (const auto& c : columns)
                g.setColWidth(g.colIndex(QString::fromLatin1(c.key)), px(c.width));
            // The date and time need more than their classic width in the program's font.
            modFlexGridUtil::GrowColumnToTexts(g, g.colIndex(QStringLiteral("PO_Date")));
            modFlexGridUtil::GrowColumnToTexts(g, g.colIndex(QStringLiteral("PO_No")));
            for (int c = 0; c < g.cols(); ++c)
                modFlexGridUtil::RetainColumnWidths(g, m_orderWidths, true, c);
            m_ordersLaidOut = true;
        } else if (m_orderWidths) {
            // The stored widths are found by column key in lower case, not by position; a column
            // without an entry keeps the width it has.
            for (int c = 0; c < g.cols(); ++c)
                if (auto it = m_orderWidths->widths.constFind(g.colKey(c).toLower()); it != m_orderWidths->widths.cend())
                    g.setColWidth(c, it.value());
        }
    });
    const int number = g.colIndex(QStringLiteral("PO_No"));
    step([&] {
        if (last < first)
            return;
        const modGraphics::Colour green = modGraphics::ColourGreen();
        g.setCell(FlexGrid::CellBackColor, first, number, last, number, colour(green));
        // The whole number column is painted green first, then every second row, starting with the
        // second, gets the blended shade. It stripes like the rest of the grid but keeps its own
        // colour.
        const QColor band = colour(modGraphics::BlendColours(green, 65, modGraphics::ColourLightYellow()));
        for (int r = first + 1; r <= last; r += 2)
            g.setCell(FlexGrid::CellBackColor, r, number, r, number, band);
    });
    step([&] {
        if (last >= first)
            g.setCellBorder(first, number, last, number, g.gridColor(), 0, 0, 1, 0);
    });
    step([&] {
        // No data row is current: the header row holds no current cell here.
        g.selectionModel()->clearSelection();
        g.selectionModel()->clearCurrentIndex();
    });
    // No row is chosen after a reload, so View must wait for the mouse again.
    cmdView->setEnabled(false);
}

// --- stock position ---------------------------------------------------------------------------

void frmStockAdvice::LoadStockPosition()
{
    const EnquirySql sql = StockPositionQuery(modSession::SessionCompany(), productCode());
    ado::RecordsetPtr rs = sql.Open();
    FlexGrid& g = *fgData[StockGrid];
    g.setRedraw(false);
    g.clear();
    // The grid is sized before the loop, which writes straight into the rows by number.
    g.setRows(g.fixedRows() + rs->RecordCount());
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    g.setMergeRow(0, true);
    // The setting is read at each load, so a change shows with the next product.
    const auto picking = [] { return modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")); };
    // The letters explain the sums with and without picking. With picking: 100 in stock (A), 15 in
    // picking (B), 85 available (C = A - B), 40 on order (D), 125 projected (E = C + D). Without
    // it the two middle columns go and the rest are lettered again: 100 (A), 40 (B), 140 (C = A +
    // B). The values themselves come from the query; nothing is added up here.
    const struct {
        const char *key, *captionKey, *english;
        bool pickingColumn;
        QString on, off;
    } columns[] = {
        {"Stock_Qty", "Stock0072", "In Stock", false, QStringLiteral("(A)   "), QStringLiteral("(A)   ")},
        {"In_Picking", "Stock0073", "In Picking", true, QStringLiteral("(B)   "), QString()},
        {"Available_Qty", "Stock0074", "Available", true, QStringLiteral("(C = A - B)"), QString()},
        {"Qty_On_Order", "Stock0075", "PO o/s", false, QStringLiteral("(D)   "), QStringLiteral("(B)   ")},
        {"Potential_Qty", "Stock0076", "Projected", false, QStringLiteral("(E = C + D)"), QStringLiteral("(C = A + B)")},
    };
    for (int c = 0; c < int(std::size(columns)); ++c) {
        const auto& col = columns[c];
        const QString key = QString::fromLatin1(col.key);
        g.setColKey(c, key);
        g.setMergeCol(c, true);
        // The switch decides the second caption line and the hidden columns.
        const QString second = col.pickingColumn ? col.on : (picking() ? col.on : col.off);
        const QString caption = adviceText(col.captionKey, col.english) + QStringLiteral("\r\n") + second;
        // Both header rows get the same text, because cells merge only when their contents are
        // equal. The merged cell then has room for the two lines.
        g.setTextMatrix(0, c, caption);
        g.setTextMatrix(1, c, caption);
        g.setColFormat(c, QtyFmt);
        // The two lines of a caption share the two header rows.
        g.setRowHeight(0, px(HeaderRowHeight));
        g.setRowHeight(1, px(HeaderRowHeight));
        g.setColAlignment(c, FlexGrid::AlignRightCenter);
        g.setColWidth(c, px(StockColumnWidth));
        // A hidden column is still filled: DaysRemaining finds Available_Qty by its key whether or
        // not it can be seen.
        if (col.pickingColumn)
            g.setColHidden(c, !picking());
        int r = g.fixedRows();
        // The record set is walked once per column, so it has to go back to its first row each
        // time.
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++r)
            g.setTextMatrix(r, c, modDatabase::NullToString(rs->Fields(key).Value()));
    }
    if (g.rows() > g.fixedRows())
        g.setCell(FlexGrid::CellBackColor, g.fixedRows(), 0, g.rows() - 1, g.cols() - 1,
                  colour(modGraphics::GetColourReadOnly()));
    g.setRedraw(true);
}

// --- sales and projections ------------------------------------------------------------------

void frmStockAdvice::LoadSalesHistory()
{
    const EnquirySql sql = SalesHistoryQuery(modSession::SessionCompany(), productCode(), yesterday());
    // Kept in a member because LoadSalesGrid reads it after the stock position has been loaded.
    mrsSalesHistory = sql.Open();
}

// Lays out headings, row captions, colours and borders. LoadSalesGrid runs it only once, with
// painting off.
void frmStockAdvice::FormatSalesGrid()
{
    FlexGrid& g = *fgData[SalesGrid];
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    g.setMergeRow(0, true);
    const struct {
        const char *key, *english;
        QString format;
    } heads[] = {{"Stock0080", "Days", QString()},          {"Stock0081", "Total", QtyFmt},
                 {"Stock0082", "Per Day", RateFmt},         {"Stock0081", "Total", QtyFmt},
                 {"Stock0082", "Per Day", RateFmt},         {"Stock0074", "Available", QtyFmt},
                 {"Stock0076", "Projected", QtyFmt}};
    // Each caption goes into both header rows so that it merges downwards. The group captions then
    // overwrite row 0 for columns 1 to 6, leaving Total, Per Day and the others on the second row;
    // only Days still spans both.
    for (int c = 0; c < 7; ++c) {
        const QString caption = adviceText(heads[c].key, heads[c].english);
        g.setTextMatrix(0, c, caption);
        g.setTextMatrix(1, c, caption);
        g.setMergeCol(c, true);
        g.setColFormat(c, heads[c].format);
        g.setColAlignment(c, c == 0 ? FlexGrid::AlignCenterCenter : FlexGrid::AlignRightCenter);
        g.setColWidth(c, px(ColumnWidth));
    }
    // Each group covers two neighbouring columns. The equal text in row 0 merges them into one
    // heading.
    const struct {
        int col;
        const char *key, *english;
    } groups[] = {{1, "Stock0083", "Sales Last Year"}, {3, "Stock0084", "Sales This Year"}, {5, "Stock0085", "Days Stock Remaining"}};
    for (const auto& grp : groups) {
        const QString caption = adviceText(grp.key, grp.english);
        g.setTextMatrix(0, grp.col, caption);
        g.setTextMatrix(0, grp.col + 1, caption);
        g.setCell(FlexGrid::CellAlignment, 0, grp.col, 0, grp.col + 1, int(FlexGrid::AlignCenterCenter));
    }
    const QString last = adviceText("Stock0086", "Last"), next = adviceText("Stock0087", "Next");
    const QString captions[] = {last + QStringLiteral(" 7"), last + QStringLiteral(" 28"), last + QStringLiteral(" 91"),
                                next + QStringLiteral(" 28"), next + QStringLiteral(" 91")};
    for (int r = 0; r < 5; ++r)
        g.setTextMatrix(SalesHeaderRows + r, 0, captions[r]);
    g.setCell(FlexGrid::CellBackColor, SalesHeaderRows, 0, Next91Row, 0, colour(modGraphics::ColourGreen()));
    g.setCell(FlexGrid::CellBackColor, SalesHeaderRows, 1, Next91Row, 6, colour(modGraphics::GetColourReadOnly()));
    // The line below the Last 91 row parts past sales from the two projection rows.
    const int last91 = SalesHeaderRows + 2;
    for (int r = SalesHeaderRows; r <= Next91Row; ++r)
        for (int c = 0; c < 7; ++c) {
            const int right = c == 0 || c == 2 || c == 4 ? 1 : 0, bottom = r == last91 ? 1 : 0;
            if (right || bottom)
                g.setCellBorder(r, c, r, c, g.gridColor(), 0, 0, right, bottom);
        }
    g.select(Next28Row, ThisYearTotalCol);
}

void frmStockAdvice::FormatRangeGrid()
{
    FlexGrid& g = *fgData[RangeGrid];
    const QString datePattern = shortDatePattern();
    const struct {
        const char *key, *english;
        QString format;
        int alignment;
    } columns[] = {{"Stock0080", "Days", QtyFmt, FlexGrid::AlignCenterCenter},
                   {"Stock0088", "From Date", datePattern, FlexGrid::AlignLeftCenter},
                   {"Stock0089", "To Date", datePattern, FlexGrid::AlignLeftCenter},
                   {"Stock0090", "Sales", QtyFmt, FlexGrid::AlignRightCenter},
                   {"Stock0082", "Per Day", RateFmt, FlexGrid::AlignRightCenter},
                   {"Stock0074", "Available", QtyFmt, FlexGrid::AlignRightCenter},
                   {"Stock0076", "Projected", QtyFmt, FlexGrid::AlignRightCenter}};
    for (int c = 0; c < 7; ++c) {
        g.setTextMatrix(0, c, adviceText(columns[c].key, columns[c].english));
        // The date cells show the text written for their date.
        g.setColFormat(c, c == FromCol || c == ToCol ? QString() : columns[c].format);
        g.setMergeCol(c, true);
        g.setColAlignment(c, columns[c].alignment);
        g.setColWidth(c, px(ColumnWidth));
    }
    g.setTextMatrix(RangeRow, DaysCol, QStringLiteral("0"));
    g.setCell(FlexGrid::CellBackColor, RangeRow, DaysCol, RangeRow, DaysCol, colour(modGraphics::ColourGreen()));
    g.setCell(FlexGrid::CellBackColor, RangeRow, ToCol, RangeRow, ProjectedCol, colour(modGraphics::GetColourReadOnly()));
    for (int c : {0, 2, 4})
        g.setCellBorder(RangeRow, c, RangeRow, c, g.gridColor(), 0, 0, 1, 0);
    g.select(RangeRow, FromCol);
}

void frmStockAdvice::LoadSalesGrid()
{
    FlexGrid& g = *fgData[SalesGrid];
    g.setRedraw(false);
    // An empty first row caption shows that the grid has not been laid out yet.
    if (g.textMatrix(SalesHeaderRows, 0).isEmpty())
        FormatSalesGrid();
    // Indexes 0 to 4 fill the five rows of last year's column, and 5 to 7 the first three rows of
    // this year's. Index 6, for example, lands in the second data row, this year's last 28 days.
    // In the two Next rows last year's column shows what was sold in the days that followed, as a
    // guide for the plan.
    for (mrsSalesHistory->MoveFirst(); !mrsSalesHistory->Eof(); mrsSalesHistory->MoveNext()) {
        const int index = int(modDatabase::NullToLong(mrsSalesHistory->Fields(0).Value()));
        const QString total = WholeText(mrsSalesHistory->Fields(1).Value());
        if (index < 5)
            g.setTextMatrix(index + SalesHeaderRows, 1, total);
        else
            g.setTextMatrix(index - 5 + SalesHeaderRows, 3, total);
    }
    // A planned quantity belongs to the product it was typed for, so both are emptied before the
    // rows are calculated.
    g.setTextMatrix(Next28Row, ThisYearTotalCol, QString());
    g.setTextMatrix(Next91Row, ThisYearTotalCol, QString());
    for (int r = SalesHeaderRows; r <= Next91Row; ++r) {
        // Column 1 yields only a rate. Column 3 also yields the days remaining, which is why the
        // stock grid must already hold the new product's quantities.
        CalcPerDay(r, 1);
        CalcPerDay(r, 3);
    }
    g.setRedraw(true);

    FlexGrid& range = *fgData[RangeGrid];
    range.setRedraw(false);
    // Only the first load lays out this grid. Later loads leave it alone, so the chosen dates
    // survive a change of product.
    if (range.textMatrix(RangeRow, DaysCol).isEmpty())
        FormatRangeGrid();
    range.setRedraw(true);
}

// Turns the total in Col into a daily rate in the next column and, for this year's column, into
// days of stock. An empty total leaves the rate empty, while a zero total shows 0; both leave the
// days empty.
void frmStockAdvice::CalcPerDay(int Row, int Col)
{
    FlexGrid& g = *fgData[SalesGrid];
    const QString total = g.textMatrix(Row, Col);
    double rate = 0;
    if (total.trimmed().isEmpty()) {
        g.setTextMatrix(Row, Col + 1, QString());
    } else if (isZeroText(total)) {
        g.setTextMatrix(Row, Col + 1, QStringLiteral("0"));
    } else {
        // The first data row covers 7 days, the second and fourth 28, the third and fifth 91. A
        // total of 140 in a 28-day row gives 5.00 a day, so 85 available last 17 days and 125
        // projected last 25.
        const int data = Row - SalesHeaderRows;
        const int divisor = data == 0 ? 7 : (data == 1 || data == 3) ? 28 : 91;
        // The cell shows two decimals, but the days use the unrounded rate. One sale in 91 days
        // shows 0.01, and 85 in stock gives 7735 days; the rounded rate would give 8500.
        rate = numberOf(total) / divisor;
        g.setTextMatrix(Row, Col + 1, QString::number(rate, 'f', 2));
    }
    // Last year's rates say nothing about how long today's stock lasts, so they stop here.
    if (Col != ThisYearTotalCol)
        return;
    const QString shown = g.textMatrix(Row, Col + 1);
    if (!shown.trimmed().isEmpty() && !isZeroText(shown)) {
        g.setTextMatrix(Row, 5, DaysRemaining(rate, true));
        g.setTextMatrix(Row, 6, DaysRemaining(rate, false));
    } else {
        g.setTextMatrix(Row, 5, QString());
        g.setTextMatrix(Row, 6, QString());
    }
}

QString frmStockAdvice::DaysRemaining(double Rate, bool UseAvailable) const
{
    const FlexGrid& g = *fgData[StockGrid];
    const int col = g.colIndex(UseAvailable ? QStringLiteral("Available_Qty") : QStringLiteral("Potential_Qty"));
    // Takes the quantity from the last row of the stock grid. A missing column or a grid without
    // data rows counts as 0, which gives 0 days for any rate above zero.
    const double quantity = col < 0 || g.rows() <= g.fixedRows() ? 0 : numberOf(g.textMatrix(g.rows() - 1, col));
    return DaysText(quantity, Rate);
}

QDate frmStockAdvice::RangeDate(int col) const
{
    // The date is kept in the cell's data and the visible text is only its formatted form. An
    // invalid date means that none has been chosen yet.
    return fgData[RangeGrid]->cell(FlexGrid::CellData, RangeRow, col).toDate();
}

// Recalculates the range row from its two dates and the current product. It lets database errors
// through: RunDateRangeSales reports them for the calendars, and zqddProduct_Click passes them on.
void frmStockAdvice::CalcDateRangeSales()
{
    FlexGrid& g = *fgData[RangeGrid];
    const QDate from = RangeDate(FromCol), to = RangeDate(ToCol);
    if (!from.isValid() || !to.isValid())
        return;
    // Both ends count, so 1 to 7 March is 7 days. Each calendar is bounded by the other date,
    // which keeps this at 1 or more and the division below away from zero.
    const qint64 days = from.daysTo(to) + 1;
    g.setTextMatrix(RangeRow, DaysCol, QString::number(days));
    ado::RecordsetPtr rs = DateRangeQuery(modSession::SessionCompany(), productCode(), from, to).Open();
    const QVariant total = rs->Eof() ? QVariant() : rs->Fields(0).Value();
    const QString whole = WholeText(total);
    g.setTextMatrix(RangeRow, SalesCol, whole);
    const double rate = numberOf(whole) / double(days);
    const QString rateText = QString::number(rate, 'f', 2);
    g.setTextMatrix(RangeRow, RateCol, rateText);
    // The test looks at the rounded text. One sale in 365 days is about 0.003 a day and shows
    // 0.00, so the days stay empty instead of showing a huge number beside a zero rate.
    if (!isZeroText(rateText)) {
        g.setTextMatrix(RangeRow, AvailableCol, DaysRemaining(rate, true));
        g.setTextMatrix(RangeRow, ProjectedCol, DaysRemaining(rate, false));
    } else {
        g.setTextMatrix(RangeRow, AvailableCol, QString());
        g.setTextMatrix(RangeRow, ProjectedCol, QString());
    }
}

void frmStockAdvice::RunDateRangeSales()
{
    clsBusyPointer busy;
    try {
        CalcDateRangeSales();
    } catch (const std::exception& e) {
        ReportListFailure(EnquiryWindow::Describe(e));
    }
}

// --- sales grid input ---------------------------------------------------------------------

void frmStockAdvice::salesBeforeRowColChange(int newRow, int newCol, bool& cancel)
{
    // With painting off the move comes from code, such as the select in FormatSalesGrid, and is
    // let through.
    if (!fgData[SalesGrid]->redraw())
        return;
    if (newRow < Next28Row || newCol != ThisYearTotalCol)
        cancel = true;
}

// From the first planning cell Tab goes on to the second; from the second it leaves the grid.
void frmStockAdvice::setTabBehaviourFor(FlexGrid& grid, int row)
{
    grid.setTabBehavior(row == Next28Row ? FlexGrid::TabCells : FlexGrid::TabControls);
}

// Empties the planned quantity and the three cells worked out from it: rate, available days and
// projected days.
void frmStockAdvice::clearPlanningCell(int row)
{
    FlexGrid& g = *fgData[SalesGrid];
    for (int c = ThisYearTotalCol; c <= ThisYearTotalCol + 3; ++c)
        g.setTextMatrix(row, c, QString());
}

void frmStockAdvice::salesKeyDown(int& key)
{
    FlexGrid& g = *fgData[SalesGrid];
    if (key == Qt::Key_Delete) {
        if (g.row() >= Next28Row && g.col() == ThisYearTotalCol)
            clearPlanningCell(g.row());
        // Delete is swallowed in either case; outside the planning cells it does nothing.
        key = 0;
    } else if (key == Qt::Key_Tab) {
        // In the last row the key is left as it is, so Tab can move the focus out of the grid.
        if (g.row() < g.rows() - 1) {
            g.setRow(g.row() + 1);
            key = 0;
        }
    }
}

// Keys pressed while a planning cell is being edited. Return, Enter and Tab accept the quantity
// and switch between the two planning cells; Delete empties the whole entry.
void frmStockAdvice::salesKeyDownEdit(int row, int& key)
{
    FlexGrid& g = *fgData[SalesGrid];
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
        key = 0;
        // A refused quantity keeps the editor open, and the current cell must then stay where it
        // is.
        if (!g.finishEditing())
            return;
        g.setRow(row == Next28Row ? Next91Row : Next28Row);
        g.setCol(ThisYearTotalCol);
    } else if (key == Qt::Key_Delete) {
        key = 0;
        g.setEditText(QString());
        // The derived cells go at once, so no old rate or days figure stands beside an empty entry
        // while editing continues.
        clearPlanningCell(row);
    }
}

void frmStockAdvice::salesValidateEdit(int, int, bool& cancel)
{
    // Pasted text does not pass the filter on key presses, so the whole entry is checked here.
    // Empty text is allowed and clears the row's figures through CalcPerDay; a sign or a decimal
    // point is refused.
    const QString text = fgData[SalesGrid]->editText();
    if (text.isEmpty() || modAppPublic::IsAllDigits(text))
        return;
    QString prompt = lgs(QStringLiteral("MsgFieldInvalid"), QStringLiteral("%1 is invalid."), tsNone,
                         adviceText("LitQuantity", "Quantity"));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    cancel = true;
}

// --- date range input ---------------------------------------------------------------------

void frmStockAdvice::rangeBeforeRowColChange(int newRow, int newCol, bool& cancel)
{
    if (!fgData[RangeGrid]->redraw())
        return;
    // The two date cells are the only ones that can be entered, and To opens up once From holds a
    // date.
    if (newRow != RangeRow || (newCol != FromCol && newCol != ToCol)
        || (newCol == ToCol && !RangeDate(FromCol).isValid()))
        cancel = true;
}

void frmStockAdvice::placeCalendar(TDBDate* box, int col)
{
    FlexGrid& g = *fgData[RangeGrid];
    // The model does not count the header row, so it is taken off the row number. The rectangle
    // counts from the grid's viewport and has to be converted to the frame, the parent of the date
    // boxes.
    const QRect cell = g.visualRect(g.model()->index(RangeRow - g.fixedRows(), col));
    box->setGeometry(QRect(g.viewport()->mapTo(zqfraData, cell.topLeft()), cell.size()));
}

void frmStockAdvice::FromDateButton()
{
    const QDate from = RangeDate(FromCol);
    // Without a chosen date the calendar opens on yesterday, the latest day it offers.
    c1dFromDate->setValue(QDateTime(from.isValid() ? from : yesterday(), QTime(0, 0)));
    placeCalendar(c1dFromDate, FromCol);
    c1dFromDate->DropDown();
}

void frmStockAdvice::ToDateButton()
{
    const QDate to = RangeDate(ToCol);
    if (!to.isValid()) {
        // For a first choice the limits are set before the value, and the calendar then starts
        // from the value of the From box.
        c1dToDate->setMinDate(QDateTime(RangeDate(FromCol), QTime(0, 0)));
        c1dToDate->setMaxDate(QDateTime(yesterday(), QTime(0, 0)));
        c1dToDate->setValue(c1dFromDate->Value());
    } else {
        c1dToDate->setValue(QDateTime(to, QTime(0, 0)));
    }
    placeCalendar(c1dToDate, ToCol);
    c1dToDate->DropDown();
}

// Keeps From no later than To and both no later than yesterday. While To is empty, yesterday is
// the limit for From; From has no earliest date.
void frmStockAdvice::setCalendarLimits()
{
    const QDate y = yesterday(), from = RangeDate(FromCol), to = RangeDate(ToCol);
    c1dFromDate->setMaxDate(QDateTime(to.isValid() ? to : y, QTime(0, 0)));
    // An empty variant clears the lower limit while there is no From date.
    c1dToDate->setMinDate(from.isValid() ? QVariant(QDateTime(from, QTime(0, 0))) : QVariant());
    c1dToDate->setMaxDate(QDateTime(y, QTime(0, 0)));
}

void frmStockAdvice::setRangeDate(int col, const QDate& date)
{
    FlexGrid& g = *fgData[RangeGrid];
    // An open editor is finished before the cell is written, as it could otherwise put its old
    // text back over the new date.
    if (g.isEditing())
        g.finishEditing();
    // The text and the date must be written together: the user sees the first, while RangeDate and
    // the query use the second.
    g.setTextMatrix(RangeRow, col, vbFormat(QDateTime(date, QTime(0, 0)), shortDatePattern()));
    g.setCell(FlexGrid::CellData, RangeRow, col, RangeRow, col, date);
}

// If To is already set, the new From date is enough to recalculate. Otherwise the To cell is
// opened for editing straight away, so the user can go on to its calendar.
void frmStockAdvice::fromDateChosen(const QDate& date)
{
    if (!date.isValid())
        return;
    FlexGrid& g = *fgData[RangeGrid];
    setRangeDate(FromCol, date);
    if (RangeDate(ToCol).isValid()) {
        RunDateRangeSales();
    } else {
        // The cell was painted as read-only by FormatRangeGrid; now that From is set, it takes the
        // normal colour of a cell that can be edited.
        g.setCell(FlexGrid::CellBackColor, RangeRow, ToCol, RangeRow, ToCol, g.backColor());
        g.select(RangeRow, ToCol);
        g.setColComboList(ToCol, QStringLiteral("..."));
        g.editCell();
    }
    g.setFocus();
}

void frmStockAdvice::toDateChosen(const QDate& date)
{
    if (!date.isValid())
        return;
    setRangeDate(ToCol, date);
    RunDateRangeSales();
    fgData[RangeGrid]->setFocus();
}

// --- View and Export ----------------------------------------------------------------------------

void frmStockAdvice::View()
{
    FlexGrid& g = *fgData[OrdersGrid];
    // Without a current data row there is no order to open, and nothing happens.
    if (g.row() < g.fixedRows())
        return;
    g.showCell(g.row(), g.col());
    // The number is taken from the display column, so 01-000123 has to become 01000123 before it
    // is passed on.
    QString number = g.textMatrix(g.row(), g.colIndex(QStringLiteral("PO_No")));
    number = number.remove(u'-').trimmed();
    clsBusyPointer busy;
    QWidget* order = modForms::NewForm(QStringLiteral("frmPurchOrders"));
    if (!order) {
        modAppPublic::ShowForm(nullptr);
        return;
    }
    // Set before the order is opened, so that the new window already knows its parent while it
    // loads.
    order->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(this)));
    QVariant opened;
    // The window is discarded unseen if the call cannot be made or answers false. A call that
    // returns no value counts as opened.
    if (!modPopups::CallBack(order, "OpenExistingOrder", {number, 1}, &opened) || (opened.isValid() && !opened.toBool())) {
        delete order;
        return;
    }
    modAppPublic::ShowForm(order);
    // Frame size less inner size is the room taken by border and title bar. A frame of 516 by 585
    // around 500 by 556 moves the new window 16 right and 29 down, so this window's title stays
    // visible.
    QWidget* mine = modForms::FrameOf(this);
    QWidget* theirs = modForms::FrameOf(order);
    if (theirs && mine)
        theirs->move(mine->pos() + QPoint(mine->width() - width(), mine->height() - height()));
}

// Lists the grids from top to bottom, each with its title in the tag. The colon that the two
// labels show on screen is taken out of the titles.
std::vector<FlexGrid*> frmStockAdvice::ExportGrids()
{
    const auto titled = [](FlexGrid* g, const QString& title) {
        g->setTag(title);
        return g;
    };
    std::vector<FlexGrid*> grids{titled(fgData[StockGrid], adviceText("Stock0071", "Stock Quantities")),
                                 titled(fgData[SalesGrid], lblSales->Caption().remove(u':'))};
    // Until a range has been calculated the days cell reads 0, and the range grid is left out of
    // the export.
    if (numberOf(fgData[RangeGrid]->textMatrix(RangeRow, DaysCol)) > 0)
        grids.push_back(titled(fgData[RangeGrid], adviceText("Stock0079", "From Date - To Date")));
    grids.push_back(titled(fgData[OrdersGrid], lblPO->Caption().remove(u':')));
    return grids;
}

std::vector<QStringList> frmStockAdvice::ExportTitles() const
{
    const QString product = lblProduct->Caption() + u' ' + productCode() + QStringLiteral(" - ")
                            + modDatabase::NullToString(zqddProduct->ColValue(QStringLiteral("Product_Name")));
    return clsListGrid::ExportTitleRows(windowTitle(), std::vector<QStringList>{QStringList{product}},
                                         modDatabase::GetServerDateTime());
}

bool frmStockAdvice::Export()
{
    ExcelExportOptions options;
    options.Titles = ExportTitles();
    options.ShowTitles = true;
    return ExportGridsToExcel(ExportGrids(), options);
}
