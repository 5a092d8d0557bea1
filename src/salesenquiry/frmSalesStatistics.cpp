/*
 * Runs a statistics window around two sets of criteria: the current ones, read from the controls,
 * and the shown ones, kept in m_shown. LoadForm fills the controls with defaults and searches at
 * once. RefreshData copies the current criteria, lets the base window run the search, and stores
 * the copy when a new search succeeds. Changes to the criteria controls lead to SetDefaultButton,
 * which compares the two sets to choose between Search Now and the drill-down button.
 * OpenProductSales hands on the shown set, so the new window matches the rows on screen and not
 * boxes edited since.
 */
#include "salesenquiry/frmSalesStatistics.h"

#include "salesenquiry/frmProductSalesEnquiry.h"
#include "salesenquiry/modSalesEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "ledger/modStockPosition.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"
#include "shell/EnquiryDateRange.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QStatusBar>

using modSalesEnquiry::BoundText;
using modSalesEnquiry::Label;
using modSalesEnquiry::Text;

namespace {

const QString TraceTitle = QStringLiteral("Sales Statistics");

// An invalid, Null or empty value means that the criterion is not set, so a list cleared with
// QVariant() and one with an empty key both leave the statement unrestricted.
bool chosen(const QVariant& v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); }

// The range counts only with the switch on and both dates valid. One empty box drops the whole
// date condition; it does not leave the range open at one end.
bool rangeOn(const frmSalesStatistics::Criteria& c)
{
    return c.dateSwitch.toInt() == 1 && c.from.toDateTime().isValid() && c.to.toDateTime().isValid();
}

// Only the kind "2" selects the despatch date; any other value, an unset one included, falls to
// the order date.
bool byDespatch(const frmSalesStatistics::Criteria& c) { return c.dateKind.toString() == QLatin1String("2"); }

// The sums of one kind of line (the order lines or the return lines) per
// product, on completed deliveries that meet the criteria, joined as `alias`.
void appendSums(EnquirySql& sql, const QString& lines, const QString& alias, const frmSalesStatistics::Criteria& c,
                bool orders)
{
    const QString own = modDatabase::OwnSchema();
    // Grouping inside the sub-select gives at most one row per product, so joining SOLD and
    // RETURNED side by side does not multiply the sums: order lines of 3 and 4 with a return line
    // of 2 give one row with 7 and 2.
    sql.Append(QStringLiteral(" LEFT JOIN (SELECT OSL.Product_Code, Sum(OSL.Quantity) As Quantity,"
                              " Sum(OSL.Line_Value) As Line_Value FROM ")
               + own + QStringLiteral(".Order_Sub OS INNER JOIN ") + own + u'.' + lines
               + QStringLiteral(" OSL ON OSL.Company = OS.Company AND OSL.Order_Number = OS.Order_Number"
                                " AND OSL.Order_Sub_Id = OS.Order_Sub_Id"));
    // The customer and order date conditions below read O, so this join must be present for them;
    // NeedsOrders is true in both cases.
    if (orders)
        sql.Append(QStringLiteral(" INNER JOIN ") + own
                   + QStringLiteral(".Orders O ON O.Company = OS.Company AND O.Order_Number = OS.Order_Number"));
    // The criteria stand inside the sub-select. In the outer WHERE they would remove the products
    // without a matching line, which the LEFT JOIN keeps with Null sums.
    sql.Append(QStringLiteral(" WHERE OSL.Company = ?"), modSession::SessionCompany());
    sql.Append(QStringLiteral(" And OS.Order_Sub_Status = 100"));
    // The account is bound without its dots: a list value of 12.345 is compared as 12345.
    if (chosen(c.customer))
        sql.AndEquals(QStringLiteral("O.Account"), c.customer.toString().remove(u'.'));
    if (chosen(c.country))
        sql.AndEquals(QStringLiteral("OS.Country_Code"), c.country.toString());
    if (rangeOn(c))
        sql.AndDateRange(byDespatch(c) ? QStringLiteral("OS.Despatch_Date") : QStringLiteral("O.Order_Date"),
                         c.from.toDateTime().date(), c.to.toDateTime().date());
    sql.Append(QStringLiteral(" GROUP BY OSL.Product_Code) ") + alias + QStringLiteral(" ON ") + alias
               + QStringLiteral(".Product_Code = P.Product_Code"));
}

} // namespace

frmSalesStatistics::frmSalesStatistics(QWidget* parent) : EnquiryWindow(15300, 7455, parent)
{
    setObjectName(QStringLiteral("frmSalesStatistics"));
    // The main window keeps its window across its close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QString frmSalesStatistics::FormCaption() const
{
    return Text("LitSalesOrders", "Sales Orders") + QStringLiteral(" - ") + Text("OrderTask0054", "Sales Statistics");
}

QString frmSalesStatistics::RowActionCaption() const { return Text("Order0094", "Analysis") + QStringLiteral("..."); }

QString frmSalesStatistics::DefaultSort() const
{
    return QStringLiteral("[Status] Asc, [Product_Group_Name] Asc, [Product_Code] Asc");
}

// Header rows do not count, so a search without hits has a result and still gives false here.
bool frmSalesStatistics::hasRows() const { return Result() && fgData->rows() > fgData->fixedRows(); }

// --- load -------------------------------------------------------------------------------

void frmSalesStatistics::BuildCriteria()
{
    staInfo->hide();
    // The order must follow the returned tuple. The two date boxes have the same type, so swapping
    // them would compile and turn the range round.
    std::tie(chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, m_dates) = modSalesEnquiry::NewDateRange(fraSelection, this);
    lblCustomer = NewLabel("lblCustomer");
    zqddCustomers = NewDropdown("zqddCustomers", true);
    zqddCustomers->setAllowFilter(true);
    zqddCustomers->setAllowSorting(true);
    lblCountry = NewLabel("lblCountry");
    zqddCountries = NewDropdown("zqddCountries", true);

    ResultGrid()->SetFrozenCols(2);
    ListGrid()->SetKey(QStringLiteral("Product_Code"));
    // Every header click keeps the active products before the inactive ones.
    ListGrid()->SetDefaultSort(QString(), QStringLiteral("Status"));
    fgData->setAutoSearch(FlexGrid::AutoSearchFromTop);
    fgData->setAutoSearchDelay(3);
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 1020;
    plan.ranges = {{QStringLiteral("Stock_Qty"), QString(), true, 1020, 0}};
    plan.whenNarrow = {{QStringLiteral("Stock_Qty"), QString(), false, 600, 0}};
    plan.giveWay = {{QStringLiteral("Product_Group_Name"), 3000, 30}, {QStringLiteral("Product_Name"), 3000, 30}};
    Fitter().SetPlan(plan);

    // The date coupling runs first (connected first), then the default button.
    for (TDBDate* d : {c1DateFrom, c1DateTo})
        connect(d, &TDBDate::Change, this, &frmSalesStatistics::SetDefaultButton);
    for (ZqDropdown* d : {zqddDates, zqddCustomers, zqddCountries})
        connect(d, &ZqDropdown::Click, this, [this](int) { SetDefaultButton(); });
    // Qt sends clicked for a user's click and not for setChecked, so code that sets the box has to
    // call chkDates_Click itself, as OnLoad and ClearCriteria do.
    connect(chkDates, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkDates_Click", [this] { chkDates_Click(); }); });
}

// Also runs from loadAgain on controls that were already in use, so every criterion is set back
// explicitly here.
bool frmSalesStatistics::OnLoad()
{
    modSalesEnquiry::SetDateRangeCaptions(chkDates, lblTo, c1DateFrom, c1DateTo);
    lblCustomer->setCaption(Label("LitCustomer", "Customer"));
    lblCountry->setCaption(Label("Order0038", "Deliver To"));
    modSalesEnquiry::SetupCustomers(zqddCustomers);
    zqddCustomers->setBoundValue(QVariant());
    modSalesEnquiry::SetupCountries(zqddCountries);
    zqddCountries->setBoundValue(QVariant());

    modSalesEnquiry::SetupDateKinds(zqddDates);
    // Later resets go back to this date and do not ask the server again: a window left open past
    // midnight keeps the range end of its load until it is loaded anew.
    m_today = modSalesEnquiry::SetYearToDate(c1DateFrom, c1DateTo);
    zqddDates->setBoundValue(QStringLiteral("0"));
    chkDates->setChecked(true);
    chkDates_Click();
    return true;
}

bool frmSalesStatistics::LoadForm()
{
    modTrace::Trace(TraceTitle + QStringLiteral(": Form_Load"));
    // The exchange stands first so that m_closed is cleared on every load, whatever m_framed says.
    // A reload needs both flags: a window whose very first load failed is closed but not framed,
    // and goes through the base load again.
    const bool again = std::exchange(m_closed, false) && m_framed;
    if (!(again ? loadAgain() : EnquiryWindow::LoadForm())) {
        unloaded();
        return false;
    }
    // Set before the first search: if that search fails, the next LoadForm takes loadAgain and
    // does not run the frame's own load a second time.
    m_framed = true;
    if (!firstSearch()) {
        LeaveLoadPointerToCaller();
        unloaded();
        return false;
    }
    popLoadPointer();
    return true;
}

bool frmSalesStatistics::loadAgain()
{
    // As a first load: no result and no shown criteria; the widths and the
    // first activation stay the object's.
    pushLoadPointer();
    ResultGrid()->Detach();
    // OnLoad triggers SetDefaultButton, which would otherwise compare the defaults with the
    // criteria of the previous opening.
    m_shown = Criteria();
    try {
        if (OnLoad())
            return true;
    } catch (const std::exception& e) {
        // Exceptions from the setup calls end here, such as the one SetYearToDate throws when the
        // server gives no valid date. The message is the report; LoadForm sees only false.
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, windowTitle(), QString(), 0, Describe(e));
    }
    // LoadForm pops the pointer pushed above only after a success, so this failure path has to
    // hand it over itself.
    LeaveLoadPointerToCaller();
    return false;
}

bool frmSalesStatistics::firstSearch()
{
    FitToClientArea();
    if (!RefreshData(false))
        return false;
    MarkSearched();
    return true;
}

void frmSalesStatistics::unloaded()
{
    m_closed = true;
    modTrace::Trace(TraceTitle + QStringLiteral(": Form_Unload"));
}

void frmSalesStatistics::closeEvent(QCloseEvent* event)
{
    EnquiryWindow::closeEvent(event);
    // The base class may refuse the close, so the event is asked after its handler. The m_closed
    // test keeps an unload from being traced twice, for instance when a window whose load failed
    // is closed later.
    if (event->isAccepted() && !m_closed)
        unloaded();
}

// Looks at the rows alone and not at the criteria, unlike SetDefaultButton, because the load has
// just searched with the criteria that stand in the controls.
void frmSalesStatistics::FirstActivation()
{
    const bool rows = hasRows();
    fgData->setEnabled(true);
    cmdClose->setEnabled(true);
    cmdSales()->setEnabled(rows);
    cmdSales()->setDefault(rows);
    cmdSearchNow->setDefault(!rows);
    if (isVisible())
        fgData->setFocus();
}

// The positions are fixed and ignore the width. Captions start at 0 and are 255 high, so they end
// above the boxes at 300.
void frmSalesStatistics::LayoutCriteria(int)
{
    const auto label = [](ZqLabel* l, int left, int top, int boxWidth) {
        modSalesEnquiry::Place(l, left, top, boxWidth, 255);
    };
    modSalesEnquiry::PlaceDateRange(chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, 0);
    label(lblCustomer, 5040, 0, 3555);
    modSalesEnquiry::Place(zqddCustomers, 5040, 300, 3555, 375);
    label(lblCountry, 8760, 0, 2535);
    modSalesEnquiry::Place(zqddCountries, 8760, 300, 2535, 375);
}

// --- criteria ---------------------------------------------------------------------------

void frmSalesStatistics::chkDates_Click()
{
    if (!modSalesEnquiry::SwitchDateRange(chkDates, zqddDates, c1DateFrom, c1DateTo)) {
        // Switching off leaves one fixed set of date values. Without this, a leftover "2" would
        // make CriteriaChanged report a difference although no range applies.
        zqddDates->setBoundValue(QStringLiteral("0"));
        // The boxes keep the latest date of the load.
        m_dates->SetDefaults(m_today, false);
    }
    SetDefaultButton();
}

frmSalesStatistics::Criteria frmSalesStatistics::CurrentCriteria() const
{
    // The values are matched to the members of Criteria by position: country, customer, date kind,
    // switch, From, To. All are QVariant, so a wrong order would compile and mix up the criteria
    // silently.
    return {zqddCountries->BoundValue(), zqddCustomers->BoundValue(), zqddDates->BoundValue(),
            chkDates->isChecked() ? 1 : 0,   c1DateFrom->Value(),         c1DateTo->Value()};
}

bool frmSalesStatistics::CriteriaChanged() const
{
    const Criteria now = CurrentCriteria();
    using modDatabase::ValuesEqual;
    return !(ValuesEqual(now.country, m_shown.country) && ValuesEqual(now.customer, m_shown.customer)
             && ValuesEqual(now.dateKind, m_shown.dateKind) && ValuesEqual(now.dateSwitch, m_shown.dateSwitch)
             && ValuesEqual(now.from, m_shown.from) && ValuesEqual(now.to, m_shown.to));
}

void frmSalesStatistics::SetDefaultButton()
{
    // The criteria controls are connected in BuildCriteria; a signal that arrives while there is
    // no action button is ignored.
    if (!cmdSales())
        return;
    if (CriteriaChanged()) {
        cmdSales()->setDefault(false);
        cmdSearchNow->setDefault(true);
        return;
    }
    const bool rows = hasRows();
    cmdSales()->setEnabled(rows);
    cmdSales()->setDefault(rows);
    cmdSearchNow->setDefault(!rows);
}

void frmSalesStatistics::ClearCriteria()
{
    zqddCustomers->setBoundValue(QVariant());
    zqddCountries->setBoundValue(QVariant());
    m_dates->SetDefaults(m_today, false);
    zqddDates->setBoundValue(QStringLiteral("0"));
    if (!chkDates->isChecked()) {
        chkDates->setChecked(true);
        chkDates_Click();
    }
    ResultGrid()->Detach();
    // SetDefaultButton leaves the button's enabled state alone while the criteria differ from the
    // shown ones, so it has to be disabled here. With the result detached, Search Now becomes the
    // default on either path.
    cmdSales()->setEnabled(false);
    SetDefaultButton();
    chkDates->setFocus();
}

// --- the statement ----------------------------------------------------------------------

bool frmSalesStatistics::NeedsOrders(const Criteria& c)
{
    if (chosen(c.customer))
        return true;
    const bool on = c.dateSwitch.toInt() == 1;
    // Without a customer the join is left out in two cases: a range by despatch date, or no range
    // but a country. Switch 1 with kind "2" gives false, 1 with "0" true, 0 with a country false,
    // and 0 without one true.
    return !((on && byDespatch(c)) || (!on && chosen(c.country)));
}

EnquirySql frmSalesStatistics::BuildQuery(const Criteria& c, bool withOrders)
{
    const modStockPosition::Statement products = modStockPosition::ProductsWithRow(modSession::SessionCompany());
    EnquirySql sql(QStringLiteral("SELECT PG.Product_Group_Name, P.Product_Code, P.Product_Name, P.Status, SL.Stock_Qty,"
                                  " SOLD.Quantity As Sold_Qty, SOLD.Line_Value As Sold_Value,"
                                  " RETURNED.Quantity As Returned_Qty, RETURNED.Line_Value As Returned_Value FROM "));
    // Bound values go by position, so the parts must be appended in the order of the text:
    // products, then SOLD, then RETURNED.
    sql.AppendValues(products.text, products.values);
    const bool orders = withOrders || NeedsOrders(c);
    appendSums(sql, QStringLiteral("Order_Sub_Lines"), QStringLiteral("SOLD"), c, orders);
    appendSums(sql, QStringLiteral("Return_Lines"), QStringLiteral("RETURNED"), c, orders);
    // A product whose status is not 1 stays in the list only while it has stock: 5 or -2 keeps it,
    // 0 or Null does not. Product groups marked as service are left out in either case.
    sql.Append(QStringLiteral(" WHERE (P.Status = 1 OR SL.Stock_Qty <> 0) AND PG.Service = 0"));
    return sql;
}

// --- searching and the grid -------------------------------------------------------------

void frmSalesStatistics::BeforeRefresh(bool SortOnly) { m_fresh = !SortOnly || !Result(); }

bool frmSalesStatistics::RefreshData(bool SortOnly)
{
    // Read before the search runs, so that m_shown records what was asked for even if a control
    // changes meanwhile.
    const Criteria asked = CurrentCriteria();
    if (!EnquiryWindow::RefreshData(SortOnly))
        return false;
    // A mere re-sort keeps the shown criteria, so boxes edited since the last search still count
    // as changed. BeforeRefresh treats a sort without a result as a new search.
    if (m_fresh)
        m_shown = asked;
    SetDefaultButton();
    return true;
}

void frmSalesStatistics::SetupGrid()
{
    using Col = EnquiryGrid;
    FlexGrid& g = *fgData;
    const QString quantity = QStringLiteral("###,###,##0("), amount = QStringLiteral("###,###,##0.00(");
    const int right = FlexGrid::AlignRightCenter;
    std::vector<EnquiryGrid::Column> columns = EnquiryGrid::ProductColumns();
    columns.push_back(Col::MakeColumn("Stock_Qty", "LitStockCurrent", "Current Stock", "", quantity, right));
    columns.push_back(Col::MakeColumn("Sold_Qty", "LitQuantity", "Quantity", "SALES", quantity, right));
    columns.push_back(Col::MakeColumn("Sold_Value", "LitValue", "Value", "SALES", amount, right));
    columns.push_back(Col::MakeColumn("Returned_Qty", "LitQuantity", "Quantity", "RETURNS", quantity, right));
    columns.push_back(Col::MakeColumn("Returned_Value", "LitValue", "Value", "RETURNS", amount, right));
    ResultGrid()->Layout(columns, {Col::MakeGroup("SALES", Text("LitSales", "Sales")),
                                   Col::MakeGroup("RETURNS", Text("LitReturns", "Returns"))});
    // "Current Stock" on two lines, in one merged cell.
    if (const int stock = g.colIndex(QStringLiteral("Stock_Qty")); stock >= 0) {
        // Every space becomes a line break, so a translation of three words takes three lines. All
        // header rows get the same text, which the merging of the cells relies on.
        const QString caption = Text("LitStockCurrent", "Current Stock").replace(u' ', u'\n');
        for (int r = 0; r < g.fixedRows(); ++r)
            g.setTextMatrix(r, stock, caption);
    }

    modFlexGridUtil::SetKeyBands(g);
    const int group = g.colIndex(QStringLiteral("Product_Group_Name"));
    const bool rows = hasRows();
    // Separators under the groups only while sorted by group.
    modFlexGridUtil::SetGroupLines(g, rows ? group : -1, m_fresh || ListGrid()->SortCol() == group, g.gridColor());
    // The first data row becomes current, which gives the drill-down a row to work on before the
    // user has picked one.
    if (rows) {
        g.setRow(g.fixedRows());
        g.setCol(0);
        g.showCell(g.fixedRows(), 0);
    }
    SizeColumns();
}

void frmSalesStatistics::SizeColumns() { FitColumns(); }

// --- drill-down -------------------------------------------------------------------------

frmProductSalesEnquiry* frmSalesStatistics::OpenProductSales()
{
    FlexGrid& g = *fgData;
    if (!cmdSales()->isEnabled() || !hasRows())
        return nullptr;
    // A current row inside the header is raised to the first data row: with two fixed rows, row 0
    // becomes 2. The hasRows test above guarantees that this row exists.
    const int row = std::max(g.row(), g.fixedRows());
    g.showCell(row, std::max(g.col(), 0));
    // The bound cell holds the code in its database form (shown translated).
    const QString code = g.textMatrix(row, g.colIndex(QStringLiteral("Product_Code")));
    // The sums are Null for a product without matching return lines, so an empty cell means that
    // there is nothing to show in a returns column.
    const bool returns = !g.textMatrix(row, g.colIndex(QStringLiteral("Returned_Qty"))).isEmpty();

    auto* f = new frmProductSalesEnquiry;
    // Each drill-down window is its own; its close deletes it.
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The window was never shown, so no close will delete it and it has to be freed here.
    if (!f->LoadForm()) {
        delete f;
        return nullptr;
    }
    const Criteria& c = m_shown;
    f->zqddProduct->setBoundValue(code);
    f->zqddCountries->setBoundValue(c.country);
    f->zqddCustomers->setBoundValue(c.customer);
    f->zqddDates->setBoundValue(c.dateKind);
    f->zqddDeliveryAddress->setBoundValue(QVariant());
    const bool on = c.dateSwitch.toInt() == 1;
    // The handler runs only when the switch really differs from the default of the new window, and
    // before From and To are written, so the shown dates are the last values set.
    if (f->chkDates->isChecked() != on) {
        f->chkDates->setChecked(on);
        f->chkDates_Click();
    }
    f->c1DateFrom->setValue(c.from);
    f->c1DateTo->setValue(c.to);
    if (returns)
        f->chkReturns->setChecked(true);
    modAppPublic::ShowForm(f);
    f->OpenForm();
    return f;
}

// --- export -----------------------------------------------------------------------------

std::vector<QStringList> frmSalesStatistics::ExportTitles() const
{
    std::vector<QStringList> lines;
    // A criterion adds its line only while it is in force; with the range off and both lists
    // empty, no criterion line is exported.
    if (chkDates->isChecked())
        lines.push_back({zqddDates->Text() + QStringLiteral(": ") + c1DateFrom->Text() + u' ' + lblTo->Caption() + u' '
                         + c1DateTo->Text()});
    if (!BoundText(zqddCustomers).isEmpty())
        lines.push_back({lblCustomer->Caption() + u' ' + zqddCustomers->Text()});
    if (!BoundText(zqddCountries).isEmpty())
        lines.push_back({lblCountry->Caption() + u' ' + zqddCountries->Text()});
    std::vector<QStringList> titles = clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
    // The "Created on" line is followed by an empty row, and one more ends the block.
    titles.push_back({QString()});
    titles.push_back({QString()});
    return titles;
}
