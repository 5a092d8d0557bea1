/*
 * Lets the user pick a product and other criteria, turns them into one SQL statement and shows the
 * matching order lines with their totals. BuildCriteria makes and wires the controls, OnLoad fills
 * them, and the base window's search draws on BuildQuery, DefaultSort and SetupGrid. The control
 * states are the shared data: BuildQuery, SetupGrid and ExportTitles each read them afresh, so a
 * rule changed in one usually needs the same change in the others. Field names tie the statement
 * to the grid, since SetupGrid, rewrite, setTotals and RowAction find their columns by name. The
 * window object outlives its close, and m_closed tells the next LoadForm to put it back to its
 * starting state.
 */
#include "salesenquiry/frmProductSalesEnquiry.h"

#include "salesenquiry/modSalesEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryDateRange.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <utility>

using modSalesEnquiry::BoundText;
using modSalesEnquiry::Label;
using modSalesEnquiry::Text;

namespace {

// The bound value becomes a null string, so BoundText gives an empty text, which the criteria code
// takes as no choice; the list index goes to -1 so that no row stays selected either.
void clearChoice(ZqDropdown* dd)
{
    dd->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    dd->setListIndex(-1);
}

using Col = EnquiryGrid;

} // namespace

frmProductSalesEnquiry::frmProductSalesEnquiry(QWidget* parent) : EnquiryWindow(15300, 7455, parent)
{
    setObjectName(QStringLiteral("frmProductSalesEnquiry"));
    // The main window keeps its window across its close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// The second text is a menu caption, so its accelerator mark has to go: "Prod&uct Enquiry" becomes
// "Product Enquiry" in the title.
QString frmProductSalesEnquiry::FormCaption() const
{
    return Text("LitSalesOrders", "Sales Orders") + QStringLiteral(" - ")
           + Text("mnu0017", "Prod&uct Enquiry").remove(u'&');
}

QString frmProductSalesEnquiry::RowActionCaption() const { return Text("cmdView", "&View"); }

// Asked again at each call instead of being kept in a member. OnLoad uses it for the status box
// and SetupGrid for the status column, so the two follow the same setting.
bool frmProductSalesEnquiry::pickingEnabled() const
{
    return modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
}

// --- load -------------------------------------------------------------------------------

bool frmProductSalesEnquiry::LoadForm()
{
    // A kept window loaded again after its close starts as a new one would.
    if (std::exchange(m_closed, false)) {
        // OnLoad sets neither the returns switch nor the totals, so what the last use left in them
        // has to be cleared here.
        ResetSearch();
        // Unchecking raises toggled(false), which the handler set in BuildCriteria ignores, so no
        // search starts during the load.
        if (chkReturns->isChecked())
            chkReturns->setChecked(false);
        zqnoTotalQty->setValue(0);
        zqnoTotalVal->setValue(0);
        // Lists, dates and captions are set up again before the base load goes on; a false result
        // abandons the load.
        if (!OnLoad())
            return false;
    }
    return EnquiryWindow::LoadForm();
}

// Only creates, configures and connects the controls. Captions, list contents and starting values
// come from OnLoad, which can run again on a kept window while this wiring stays in place.
void frmProductSalesEnquiry::BuildCriteria()
{
    // Both total boxes are display only and are written from code. A total of 0 shows as an empty
    // box, so setting 0 is also how they are cleared.
    auto total = [this](const char* name, int decimals) {
        auto* n = new ZqNumber(fraSelection);
        n->setObjectName(QString::fromLatin1(name));
        n->setDecimalPlaces(decimals);
        n->setMinValue(0);
        n->setMaxValue(99999999999.0);
        n->setThousandsSeparators(true);
        n->setBlankWhenZero(true);
        n->setReadOnly(true);
        n->setValue(0);
        return n;
    };
    lblProduct = NewLabel("lblProduct");
    zqddProduct = NewDropdown("zqddProduct", false);
    zqddProduct->setAllowFilter(true);
    zqddProduct->setAllowSorting(true);
    lblCustomer = NewLabel("lblCustomer");
    zqddCustomers = NewDropdown("zqddCustomers", true);
    zqddCustomers->setAllowFilter(true);
    zqddCustomers->setAllowSorting(true);
    lblCountry = NewLabel("lblCountry");
    zqddCountries = NewDropdown("zqddCountries", true);
    lblTotalQty = NewLabel("lblTotalQty");
    lblTotalQty->setAlignmentH(1);
    zqnoTotalQty = total("zqnoTotalQty", 0);
    // The tie unpacks by position. The two date boxes have the same type, so swapping them would
    // still compile and would silently reverse the range.
    std::tie(chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, m_dates) = modSalesEnquiry::NewDateRange(fraSelection, this);
    lblDeliveryAddress = NewLabel("lblDeliveryAddress");
    zqddDeliveryAddress = NewDropdown("zqddDeliveryAddress", true);
    zqddDeliveryAddress->setAllowFilter(true);
    lblStatus = NewLabel("lblStatus");
    zqddStatus = NewDropdown("zqddStatus", true);
    lblTotalVal = NewLabel("lblTotalVal");
    lblTotalVal->setAlignmentH(1);
    zqnoTotalVal = total("zqnoTotalVal", 2);
    // A switch the sales statistics set; never shown.
    chkReturns = new QCheckBox(fraFoot);
    chkReturns->setObjectName(QStringLiteral("chkReturns"));
    chkReturns->hide();

    // Covers the first two columns laid out in SetupGrid: the hidden row key and the order number,
    // which therefore stays in view while the rest scrolls sideways.
    ResultGrid()->SetFrozenCols(2);
    ListGrid()->SetKey(QStringLiteral("Order_Number_Sub_Id"), clsListGrid::TextKey);
    // Lets rewrite change the text of a value by its field name; the column number is not used.
    ListGrid()->SetValueRewrite([this](int, const QString& key, QString& value) { rewrite(key, value); });
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 360;
    // These names must match fields laid out in SetupGrid: the customer's name, the delivery
    // address and the country.
    plan.giveWay = {{QStringLiteral("Account_Name"), 2400, 30, 3900},
                    {QStringLiteral("Delivery_Address"), 2700, 240, 12000},
                    {QStringLiteral("Name"), 2400, 30, 3900}};
    Fitter().SetPlan(plan);

    connect(zqddProduct, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddProduct_Click", [this] { zqddProduct_Click(); }); });
    connect(zqddCustomers, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddCustomers_Click", [this] { zqddCustomers_Click(); }); });
    // The clicked signal comes from the user only, not from setChecked. Code that sets this box
    // must therefore call chkDates_Click itself, as OnLoad and ClearCriteria do.
    connect(chkDates, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkDates_Click", [this] { chkDates_Click(); }); });
    // Set by code as well: a change from unchecked to checked searches.
    connect(chkReturns, &QCheckBox::toggled, this, [this](bool on) {
        // Only switching on searches; LoadForm can switch the box off without running a statement.
        if (on)
            modActionGuard::Run(*this, "chkReturns_Click", [this] { chkReturns_Click(); });
    });
}

// Fills the lists first and clears each choice after its list is set, then sets the dates, and
// last calls the two click handlers by hand so that the dependent controls match the starting
// values.
bool frmProductSalesEnquiry::OnLoad()
{
    lblProduct->setCaption(Label("LitProduct", "Product"));
    modSalesEnquiry::SetDateRangeCaptions(chkDates, lblTo, c1DateFrom, c1DateTo);
    modSalesEnquiry::SetDeliveryCaptions(lblCustomer, lblDeliveryAddress, lblCountry, lblStatus, chkReturns);
    lblTotalQty->setCaption(Label("Order0040", "Total Quantity"));
    lblTotalVal->setCaption(Label("Order0033", "Total Value"));

    zqddProduct->setBoundColumn(QStringLiteral("Product_Code"));
    zqddProduct->setRowSource(modGetRS::GetRS(QStringLiteral("Products")));
    // Restricts the list to products whose Service field is 0.
    zqddProduct->setFilter(QStringLiteral("Service = 0"));
    zqddProduct->setColumnList(QStringLiteral("Product_Code;Product_Name"));
    zqddProduct->setColumnCaptions(Text("LitProduct", "Product") + u';' + Text("LitProductName", "Product Name"));
    clearChoice(zqddProduct);

    modSalesEnquiry::SetupCustomers(zqddCustomers);
    clearChoice(zqddCustomers);
    modSalesEnquiry::SetupCountries(zqddCountries);
    clearChoice(zqddCountries);

    // The statuses from In Picking up, the highest first, while picking is enabled.
    const bool picking = pickingEnabled();
    // Without picking the status list is neither filled nor shown. The limit of 20 in its filter
    // is the same one BuildQuery applies when no status is chosen, so the list offers nothing the
    // search would leave out.
    if (picking) {
        zqddStatus->setBoundColumn(QStringLiteral("Status_Id"));
        zqddStatus->setRowSource(modGetRS::GetRS(QStringLiteral("Sales_Order_Statuses")));
        zqddStatus->setFilter(QStringLiteral("Status_Id >= 20"));
        zqddStatus->setSort(QStringLiteral("Status_Id DESC"));
        zqddStatus->setColumnList(QStringLiteral("Status_Name"));
        clearChoice(zqddStatus);
    }
    // This visibility doubles as a flag: BuildQuery, ClearCriteria and ExportTitles test it before
    // they use the status.
    zqddStatus->setVisible(picking);
    lblStatus->setVisible(picking);

    modSalesEnquiry::SetupDateKinds(zqddDates);
    // The date is kept for later resets, so setDateDefaults works from the day of the load even
    // when the window stays open past midnight.
    m_today = modSalesEnquiry::SetYearToDate(c1DateFrom, c1DateTo);
    // Kind "0" makes BuildQuery compare the order date; kind "2" makes it compare the despatch
    // date.
    zqddDates->setBoundValue(QStringLiteral("0"));
    chkDates->setChecked(true);
    chkDates_Click();
    // No customer is chosen at this point; the call brings the delivery address list into line
    // with that.
    zqddCustomers_Click();
    cmdSearchNow->setEnabled(true);
    return true;
}

// Positions are fixed and the width is ignored. Each label stands 300 above its box and the second
// row starts at 780, so its boxes end at 1080 + 375 = 1455, inside the selection height of 1635. A
// further row would need a larger SelectionHeightTwips.
void frmProductSalesEnquiry::LayoutCriteria(int)
{
    // Labels over their boxes (the totals' labels right-aligned in theirs).
    const auto label = [](ZqLabel* l, int left, int top, int boxWidth) {
        modSalesEnquiry::Place(l, left, top, boxWidth, 255);
    };
    label(lblProduct, 120, 0, 4770);
    modSalesEnquiry::Place(zqddProduct, 120, 300, 4770, 375);
    label(lblCustomer, 5040, 0, 3555);
    modSalesEnquiry::Place(zqddCustomers, 5040, 300, 3555, 375);
    label(lblCountry, 8760, 0, 2535);
    modSalesEnquiry::Place(zqddCountries, 8760, 300, 2535, 375);
    label(lblTotalQty, 11460, 0, 1275);
    modSalesEnquiry::Place(zqnoTotalQty, 11460, 300, 1275, 375);
    modSalesEnquiry::PlaceDateRange(chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, 780);
    label(lblDeliveryAddress, 5040, 780, 3555);
    modSalesEnquiry::Place(zqddDeliveryAddress, 5040, 1080, 3555, 375);
    label(lblStatus, 8760, 780, 1335);
    modSalesEnquiry::Place(zqddStatus, 8760, 1080, 1335, 375);
    label(lblTotalVal, 11460, 780, 1275);
    modSalesEnquiry::Place(zqnoTotalVal, 11460, 1080, 1275, 375);
}

// --- criteria events ----------------------------------------------------------------------

void frmProductSalesEnquiry::zqddProduct_Click() { cmdSearchNow->setEnabled(!BoundText(zqddProduct).isEmpty()); }

// Hands over the whole window, not one list. It has to run whenever the customer changes, because
// the addresses offered depend on the customer.
void frmProductSalesEnquiry::zqddCustomers_Click() { modLDX::PopulateOrderDeliveryAddresses(this, false); }

// When the switch reports false, the date kind and both dates go back to their starting values, so
// a range typed earlier does not return when the box is checked again.
void frmProductSalesEnquiry::chkDates_Click()
{
    if (!modSalesEnquiry::SwitchDateRange(chkDates, zqddDates, c1DateFrom, c1DateTo)) {
        zqddDates->setBoundValue(QStringLiteral("0"));
        setDateDefaults();
    }
}

void frmProductSalesEnquiry::setDateDefaults()
{
    // The boxes keep the latest date of the load.
    m_dates->SetDefaults(m_today, false);
}

void frmProductSalesEnquiry::chkReturns_Click() { SearchNow(); }

void frmProductSalesEnquiry::ClearCriteria()
{
    clearChoice(zqddProduct);
    // Has to be read before the choice is cleared. The address list is then refilled only if there
    // was a customer to remove.
    const bool hadCustomer = !BoundText(zqddCustomers).isEmpty();
    clearChoice(zqddCustomers);
    if (hadCustomer)
        zqddCustomers_Click();
    clearChoice(zqddCountries);
    if (zqddStatus->isVisibleTo(fraSelection))
        clearChoice(zqddStatus);
    setDateDefaults();
    zqddDates->setBoundValue(QStringLiteral("0"));
    // If the box is already checked, the defaults set above are enough. Otherwise it is checked
    // and its handler called by hand, since setChecked does not raise clicked.
    if (!chkDates->isChecked()) {
        chkDates->setChecked(true);
        chkDates_Click();
    }
    zqnoTotalQty->setValue(0);
    zqnoTotalVal->setValue(0);
    // The result is detached before the grid's rows are changed directly below.
    ResultGrid()->Detach();
    // Two rows, both fixed, leave the headings and no data rows. RowAction recognises this state
    // by rows() not exceeding fixedRows().
    fgData->setRows(2);
    fgData->setFixedRows(2);
    fgData->setEnabled(false);
    cmdView()->setEnabled(false);
    // Stays disabled until zqddProduct_Click finds a product chosen.
    cmdSearchNow->setEnabled(false);
    zqddProduct->setFocus();
    staInfo->clearMessage();
}

bool frmProductSalesEnquiry::OpenForm()
{
    SearchNow();
    popLoadPointer();
    return true;
}

// --- the statement ----------------------------------------------------------------------

EnquirySql frmProductSalesEnquiry::BuildQuery() const
{
    // The text is put together from fixed pieces and shared fragments, while the criteria go in as
    // bound values. The aliases O, OS, OSL and E must agree with those used in the fragments from
    // modSalesEnquiry.
    const QString own = modDatabase::OwnSchema();
    const bool sqlServer = modDatabase::IsSQLServer();
    clsLanguage* lang = GetSharedLanguage();
    // Whichever column is read, the result must be called Name, because the grid and the fitter
    // plan look for that field.
    const QString countryName = lang ? lang->LGSDB(QStringLiteral("Name"), QString()) : QStringLiteral("Name_0 As Name");
    QString select = QStringLiteral("Select ") + modSalesEnquiry::RowKeyItem(sqlServer) + QStringLiteral(", ")
                     + modSalesEnquiry::OrderNumberItem(sqlServer) + QStringLiteral(", O.Order_Date, ")
                     + modSalesEnquiry::OrderedByItem(sqlServer);
    select += QStringLiteral(", ") + countryName + QStringLiteral(", E.Account_Name, OS.Delivery_Address, ");
    // Empty without record 88; a missing 89 or 90 counts as empty.
    select += QStringLiteral("CASE WHEN M1.Tovir_Data IS NULL THEN '' ELSE M1.Tovir_Data || NVL(M2.Tovir_Data, '') || "
                             "NVL(M3.Tovir_Data, '') END As Email, ");
    // The status is selected twice. OrderSubStatus is the displayed copy that rewrite turns into
    // words, while Order_Sub_Status, added further down, keeps the number in a hidden column.
    select += QStringLiteral("OS.Invoice_Number, OS.Order_Sub_Status as OrderSubStatus, OS.Despatch_Date, OSL.Quantity, "
                             "OSL.Line_Value, ");
    select += modSalesEnquiry::ReturnedItem(own, chkReturns->isChecked(), true);
    // These fields are for the code, not the user: SetupGrid hides them, RowAction reads the order
    // number and sub id, and DefaultSort orders by the line id.
    select += QStringLiteral(", OS.Order_Number, OS.Order_Sub_Id, OS.Order_Sub_Status, OSL.Order_Line_Id");
    // The joins to the three e-mail records are outer joins, so an order line still appears when
    // its customer has none of them.
    select += modSalesEnquiry::DeliveryFrom(own) + QStringLiteral(" Left Join ") + own
              + QStringLiteral(".Order_Sub_Lines OSL ON OSL.Company = OS.Company AND OSL.Order_Number = OS.Order_Number"
                               " AND OSL.Order_Sub_Id = OS.Order_Sub_Id"
                               " LEFT JOIN VOLMAR.TOVIR M1 ON M1.G01_DBKEY = O.Company || O.Account || '00'"
                               " AND M1.TOVIR_REC_NUMBER = '88'"
                               " LEFT JOIN VOLMAR.TOVIR M2 ON M2.G01_DBKEY = E.G01_DBKEY AND M2.TOVIR_REC_NUMBER = '89'"
                               " LEFT JOIN VOLMAR.TOVIR M3 ON M3.G01_DBKEY = E.G01_DBKEY AND M3.TOVIR_REC_NUMBER = '90'");
    EnquirySql out(select);
    out.Append(QStringLiteral(" WHERE OS.Company = ?"), modSession::SessionCompany());
    // Although the order lines are outer joined, this test drops deliveries without a line, since
    // a null product code equals nothing.
    out.AndEquals(QStringLiteral("OSL.Product_Code"), BoundText(zqddProduct));
    modSalesEnquiry::AndCustomer(out, zqddCustomers, zqddDeliveryAddress);
    if (const QString country = BoundText(zqddCountries); !country.isEmpty())
        out.AndEquals(QStringLiteral("OS.Country_Code"), country);
    // A hidden status box counts as no choice, whatever value it holds. A chosen status is matched
    // exactly, for example 100; without one, all statuses from 20 up are taken.
    const QString status = zqddStatus->isVisibleTo(fraSelection) ? BoundText(zqddStatus) : QString();
    if (!status.isEmpty())
        out.AndEquals(QStringLiteral("OS.Order_Sub_Status"), status.toLongLong());
    else
        out.Append(QStringLiteral(" And OS.Order_Sub_Status >= ?"), 20);
    // An unchecked box leaves out the date condition altogether. Every kind other than "2" falls
    // back to the order date.
    if (chkDates->isChecked())
        m_dates->AppendTo(out, BoundText(zqddDates) == QLatin1String("2") ? QStringLiteral("OS.Despatch_Date")
                                                                          : QStringLiteral("O.Order_Date"));
    // Pieces above use || and NVL. The conversion comes after the last condition so that the whole
    // statement passes through it.
    out.ConvertDialect();
    return out;
}

// With the interface setting on, the order is "[Order_Date] Desc, [OrderNumberSubId] Desc,
// Order_Line_Id Asc"; otherwise the date part is missing. The line id settles the order of lines
// within one delivery.
QString frmProductSalesEnquiry::DefaultSort() const
{
    QString sort = QStringLiteral("[OrderNumberSubId] Desc, Order_Line_Id Asc ");
    if (modLDX::GetApplicationSetting(QStringLiteral("LDXInterface Enabled")))
        sort.prepend(QStringLiteral("[Order_Date] Desc, "));
    return sort;
}

// Must name the leading column of DefaultSort, so both methods test the same setting; change them
// together.
QString frmProductSalesEnquiry::DefaultSortKey() const
{
    return modLDX::GetApplicationSetting(QStringLiteral("LDXInterface Enabled")) ? QStringLiteral("Order_Date")
                                                                                  : QStringLiteral("OrderNumberSubId");
}

// --- the grid ---------------------------------------------------------------------------

void frmProductSalesEnquiry::SetupGrid()
{
    clsPublic* pub = GetSharedPublic();
    const QString dateTime = pub ? pub->GetShortDateTimeFormat(0) : QStringLiteral("dd/mm/yy HH:mm");
    const QString date = pub ? pub->GetShortDateFormat(0) : QStringLiteral("dd/mm/yy");
    const QString amount = QStringLiteral("###,###,##0.00(");
    const int left = FlexGrid::AlignLeftCenter, right = FlexGrid::AlignRightCenter;
    // The first argument is the field name and must match a name or alias selected in BuildQuery.
    // The final flag hides a column: always for the row key, without picking for the status, and
    // without the returns switch for the returned value.
    const std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Order_Number_Sub_Id", "", "", "", {}, left, true),
        Col::MakeColumn("OrderNumberSubId", "Order0059", "Order No.", "", {}, left),
        Col::MakeColumn("Order_Date", "Order0055", "Order Date", "", dateTime, left),
        Col::MakeColumn("QLA_User_Id", "LitUser", "User", "", {}, left),
        Col::MakeColumn("Name", "LitCountry", "Country", "", {}, left),
        Col::MakeColumn("Account_Name", "LitName", "Name", "CUSTOMER", {}, left),
        Col::MakeColumn("Delivery_Address", "LitDeliveryAddress", "Delivery Address", "CUSTOMER", {}, left),
        Col::MakeColumn("Email", "LitEmail", "E-mail", "CUSTOMER", {}, left),
        Col::MakeColumn("Invoice_Number", "Order0028", "Invoice No.", "", QStringLiteral("000000"), left),
        Col::MakeColumn("OrderSubStatus", "LitStatus", "Status", "", {}, left, !pickingEnabled()),
        Col::MakeColumn("Despatch_Date", "Order0015", "Despatch Date", "", date, left),
        Col::MakeColumn("Quantity", "LitQuantity", "Quantity", "", QStringLiteral("###,###,##0("), right),
        Col::MakeColumn("Line_Value", "Order0017", "Line Value", "", amount, right),
        Col::MakeColumn("Returned", "LitReturns", "Returns", "", amount, right, !chkReturns->isChecked()),
    };
    fgData->setGridColorFixed(QColor(153, 180, 209));
    ResultGrid()->Layout(columns, {Col::MakeGroup("CUSTOMER", Text("LitCustomer", "Customer"))});
    // Hidden columns can still be read through textMatrix, which RowAction relies on. A name not
    // found gives a negative index and is skipped.
    for (const char* key : {"Order_Number", "Order_Sub_Id", "Order_Sub_Status", "Order_Line_Id"})
        if (const int c = fgData->colIndex(QString::fromLatin1(key)); c >= 0)
            fgData->setColHidden(c, true);
    setTotals();
    FitColumns();
}

// Works on plain texts and touches no control, so it can be called without a window. An empty list
// adds nothing to either total.
frmProductSalesEnquiry::Totals
frmProductSalesEnquiry::LineTotals(const std::vector<std::pair<QString, QString>>& quantityAndValue)
{
    Totals t;
    for (const auto& [quantity, value] : quantityAndValue) {
        // Rounding at each step can differ from rounding the sum. Quantities 2.5 and 2.5 give 2.5,
        // rounded to 2, then 4.5, rounded to 4, whereas the sum rounded once would be 5.
        t.quantity = (t.quantity + modDatabase::BlankToCurrency(quantity)).roundBankers(0);
        t.value += modDatabase::BlankToCurrency(value);
    }
    return t;
}

// Adds up what the grid holds, not a second query, starting below the fixed heading rows. If
// either column is missing, no cells are collected and both boxes are set from empty totals.
void frmProductSalesEnquiry::setTotals()
{
    const FlexGrid& g = *fgData;
    const int qtyCol = g.colIndex(QStringLiteral("Quantity")), valueCol = g.colIndex(QStringLiteral("Line_Value"));
    std::vector<std::pair<QString, QString>> cells;
    if (qtyCol >= 0 && valueCol >= 0)
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            cells.emplace_back(g.textMatrix(r, qtyCol), g.textMatrix(r, valueCol));
    const Totals t = LineTotals(cells);
    zqnoTotalQty->setValue(QVariant::fromValue(t.quantity));
    zqnoTotalVal->setValue(QVariant::fromValue(t.value));
}

void frmProductSalesEnquiry::rewrite(const QString& key, QString& value) const
{
    // Only 100 and 20 have words here; any other status keeps its number as text. The name without
    // underscores is the displayed copy, so the raw Order_Sub_Status is left alone.
    if (key.compare(QLatin1String("OrderSubStatus"), Qt::CaseInsensitive) == 0) {
        if (value == QLatin1String("100"))
            value = Text("Order0043", "Completed");
        else if (value == QLatin1String("20"))
            value = Text("Order0047", "In Picking");
        return;
    }
    if (key.compare(QLatin1String("Delivery_Address"), Qt::CaseInsensitive) == 0)
        modSalesEnquiry::JoinAddressLines(value);
}

// --- opening a delivery -----------------------------------------------------------------

void frmProductSalesEnquiry::RowAction()
{
    FlexGrid& g = *fgData;
    // Only heading rows are present, so there is no delivery to open.
    if (g.rows() <= g.fixedRows())
        return;
    cmdView()->setEnabled(false);
    // The guard enables the button again on every way out, including an exception from
    // OpenDelivery. Until then the button cannot start a second opening.
    const auto enableAgain = qScopeGuard([this] { cmdView()->setEnabled(true); });
    // If the current row is a heading, the first data row is taken instead: with two fixed rows,
    // that is row 2.
    if (g.row() < g.fixedRows())
        g.setRow(g.fixedRows());
    const int r = g.row();
    const QString number = g.textMatrix(r, g.colIndex(QStringLiteral("Order_Number"))).trimmed();
    // Text that is not a number gives 0 here, as toShort reports no error unless asked.
    const int sub = g.textMatrix(r, g.colIndex(QStringLiteral("Order_Sub_Id"))).toShort();
    modSalesEnquiry::OpenDelivery(*this, number, sub, 1);
}

void frmProductSalesEnquiry::closeEvent(QCloseEvent* event)
{
    // The base class goes first because it may refuse the close. Only an accepted close sets the
    // flag, so a window that stays open keeps its criteria at the next LoadForm.
    EnquiryWindow::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

// --- export -----------------------------------------------------------------------------

std::vector<QStringList> frmProductSalesEnquiry::ExportTitles() const
{
    std::vector<QStringList> lines;
    // Joins a caption and its value into a title line of a single cell.
    const auto row = [](const ZqLabel* l, const QString& value) { return QStringList{l->Caption() + u' ' + value}; };
    // The product line is written in every case, for example "Product P1 - Bolt" for code P1 named
    // Bolt. The lines after it appear under the same conditions as in BuildQuery, so the titles
    // name the criteria in force.
    lines.push_back(row(lblProduct, BoundText(zqddProduct) + QStringLiteral(" - ")
                                        + modDatabase::NullToString(zqddProduct->ColValue(QStringLiteral("Product_Name")))));
    if (chkDates->isChecked())
        lines.push_back({zqddDates->Text() + QStringLiteral(": ") + c1DateFrom->Text() + u' ' + lblTo->Caption() + u' '
                         + c1DateTo->Text()});
    if (!BoundText(zqddCustomers).isEmpty())
        lines.push_back(
            modSalesEnquiry::CustomerTitleLine(lblCustomer, zqddCustomers, lblDeliveryAddress, zqddDeliveryAddress));
    if (!BoundText(zqddCountries).isEmpty())
        lines.push_back(row(lblCountry, zqddCountries->Text()));
    if (zqddStatus->isVisibleTo(fraSelection) && !BoundText(zqddStatus).isEmpty())
        lines.push_back(row(lblStatus, zqddStatus->Text()));
    // The time comes from the database server, not from the local clock.
    return clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
}
