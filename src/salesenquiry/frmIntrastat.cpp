/*
 * Sums the value and weight of goods lines by commodity code and country, for sales orders or for
 * returns as m_forSales says. A search turns the criteria into a statement, runs it once for sales
 * and twice for returns, and copies the rows as text into the grid before the headings are set.
 * The window object outlives its close: closing sets m_closed, and the next load uses it to start
 * afresh. The export gets a title row for sales only.
 */
#include "salesenquiry/frmIntrastat.h"

#include "salesenquiry/modSalesEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXAddresses.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/EnquiryDateRange.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modSessionCompany.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <utility>

using modSalesEnquiry::BoundText;
using modSalesEnquiry::Label;
using modSalesEnquiry::Text;

namespace {

// Has to agree with Col1 to Col7 in BuildQuery and with the headings in SetupGrid, since all three
// are matched by position.
constexpr int Columns = 7;
const QString SumFormat = QStringLiteral("###,###,##0.00");

} // namespace

frmIntrastat::frmIntrastat(QWidget* parent) : EnquiryWindow(15300, 7455, parent)
{
    setObjectName(QStringLiteral("frmIntrastat"));
    // The main window keeps one window per mode across its close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QString frmIntrastat::FormCaption() const
{
    return Text("LitIntraEC", "Intra-EC") + QStringLiteral(" - ") + Text("LitEnquiry", "Enquiry") + QStringLiteral(" - ")
           + (m_forSales ? Text("LitSales", "Sales") : Text("LitReturns", "Returns"));
}

// --- load -------------------------------------------------------------------------------

bool frmIntrastat::LoadForm()
{
    // A kept window loaded again after its close starts as a new one would.
    if (std::exchange(m_closed, false)) {
        // The mark is cleared as it is read, so loading again without a close in between skips
        // this reset. If OnLoad fails, the base class's load is not reached.
        ResetSearch();
        emptyGrid();
        txtCommodity->clear();
        if (!OnLoad())
            return false;
    }
    return EnquiryWindow::LoadForm();
}

// Creates the criteria widgets and prepares the grid; captions and list contents follow in OnLoad,
// positions in LayoutCriteria.
void frmIntrastat::BuildCriteria()
{
    chkInvDate = new QCheckBox(fraSelection);
    chkInvDate->setObjectName(QStringLiteral("chkInvDate"));
    c1InvFrom = new TDBDate(fraSelection);
    c1InvFrom->setObjectName(QStringLiteral("c1InvFrom"));
    lblTo = NewLabel("lblTo");
    lblTo->setAlignmentH(2);
    c1InvTo = new TDBDate(fraSelection);
    c1InvTo->setObjectName(QStringLiteral("c1InvTo"));
    // Needs both date boxes and the check box to exist already. BuildQuery later has it add the
    // date condition.
    m_dates = new EnquiryDateRange(c1InvFrom, c1InvTo, chkInvDate, this);
    lblCountry = NewLabel("lblCountry");
    zqddCountries = NewDropdown("zqddCountries");
    lblCustomer = NewLabel("lblCustomer");
    zqddCustomers = NewDropdown("zqddCustomers");
    zqddCustomers->setAllowFilter(true);
    zqddCustomers->setAllowSorting(true);
    lblDeliveryAddress = NewLabel("lblDeliveryAddress");
    zqddDeliveryAddress = NewDropdown("zqddDeliveryAddress");
    zqddDeliveryAddress->setAllowFilter(true);
    lblCommodity = NewLabel("lblCommodity");
    txtCommodity = new QLineEdit(fraSelection);
    txtCommodity->setObjectName(QStringLiteral("txtCommodity"));
    txtCommodity->setMaxLength(10);

    // One heading row over seven text columns; a heading click sorts nothing.
    fgData->setCols(Columns);
    fgData->setFixedCols(0);
    fgData->setFixedRows(1);
    fgData->setRows(1);
    // The grid stays disabled until RefreshData finds at least one line.
    fgData->setEnabled(false);
    fgData->setFocusRect(0);
    ListGrid()->SetSortableColumns({-1});
    ListGrid()->SetSort(-1, clsListGrid::SortAscending);
    ListGrid()->SetRefuseHeaderRow(false);

    // The clicked signal does not fire when code calls setChecked, which is why OnLoad and
    // ClearCriteria call chkInvDate_Click themselves.
    connect(chkInvDate, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkInvDate_Click", [this] { chkInvDate_Click(); }); });
    connect(zqddCustomers, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddCustomers_Click", [this] { zqddCustomers_Click(); }); });
}

// Fills captions and lists and clears the choices. The lists are set up before their bound values
// are cleared, and the delivery addresses are filled after the customer has been cleared.
bool frmIntrastat::OnLoad()
{
    modSalesEnquiry::SetDateRangeCaptions(chkInvDate, lblTo, c1InvFrom, c1InvTo);
    chkInvDate->setText(m_forSales ? Text("Order0056", "Invoice Date") : Text("Return0007", "Returned Date"));
    lblCountry->setCaption(Label("LitCountry", "Country"));
    lblCustomer->setCaption(Label("LitCustomer", "Customer"));
    lblDeliveryAddress->setCaption(Label("LitDeliveryAddress", "Delivery Address"));
    lblCommodity->setCaption(Label("Prod0038", "Commodity Code"));

    modSalesEnquiry::SetupCustomers(zqddCustomers);
    zqddCustomers->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    modSalesEnquiry::SetupCountries(zqddCountries);
    // Neither the home country nor a country kept out of the statistics.
    zqddCountries->setFilter(QStringLiteral("Sort <> '1' And Status <> 2"));
    zqddCountries->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    zqddCountries->setListIndex(-1);
    zqddCustomers_Click();

    // Unticking first makes the handler disable both date boxes and set them to today.
    chkInvDate->setChecked(false);
    chkInvDate_Click();
    return true;
}

// Captions stand at 60 and boxes at 360, with a gap of 120 between the columns: the dates end at
// 120 + 2835 = 2955 and the country starts at 3075. The parameter is unnamed because the positions
// do not depend on it.
void frmIntrastat::LayoutCriteria(int)
{
    modSalesEnquiry::Place(chkInvDate, 120, 60, 2835, 255);
    modSalesEnquiry::Place(c1InvFrom, 120, 360, 1215, 375);
    modSalesEnquiry::Place(lblTo, 1335, 420, 405, 255);
    modSalesEnquiry::Place(c1InvTo, 1740, 360, 1215, 375);
    modSalesEnquiry::Place(lblCountry, 3075, 60, 2100, 255);
    modSalesEnquiry::Place(zqddCountries, 3075, 360, 2100, 375);
    modSalesEnquiry::Place(lblCustomer, 5295, 60, 3000, 255);
    modSalesEnquiry::Place(zqddCustomers, 5295, 360, 3000, 375);
    modSalesEnquiry::Place(lblDeliveryAddress, 8415, 60, 3000, 255);
    modSalesEnquiry::Place(zqddDeliveryAddress, 8415, 360, 3000, 375);
    modSalesEnquiry::Place(lblCommodity, 11535, 60, 2000, 255);
    modSalesEnquiry::Place(txtCommodity, 11535, 360, 1575, 375);
}

// --- criteria events --------------------------------------------------------------------

void frmIntrastat::chkInvDate_Click()
{
    // The date boxes can be used only while the box is ticked. Unticking sets both back to the
    // server's date, so the next tick starts from today.
    const bool on = chkInvDate->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{c1InvFrom, c1InvTo}) {
        modAppPublic::EnableControl(w, on, false);
        w->setEnabled(on);
    }
    if (!on) {
        const QVariant today = QDateTime(modDatabase::GetServerDateTime().date(), QTime(0, 0));
        c1InvFrom->setValue(today);
        c1InvTo->setValue(today);
    }
}

// Refills the delivery addresses, from orders or from returns. Code that changes the customer
// calls it directly as well.
void frmIntrastat::zqddCustomers_Click()
{
    if (m_forSales)
        modLDX::PopulateOrderDeliveryAddresses(this, false);
    else
        modLDX::PopulateReturnDeliveryAddresses(this);
}

void frmIntrastat::ClearCriteria()
{
    if (chkInvDate->isChecked()) {
        chkInvDate->setChecked(false);
        chkInvDate_Click();
    }
    // Has to be read before the customer is cleared. The addresses are refilled only if there was
    // a customer to clear.
    const bool hadCustomer = !BoundText(zqddCustomers).isEmpty();
    zqddCustomers->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    zqddCustomers->setListIndex(-1);
    if (hadCustomer)
        zqddCustomers_Click();
    zqddCountries->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
    zqddCountries->setListIndex(-1);
    txtCommodity->clear();
    emptyGrid();
    fgData->setEnabled(false);
    chkInvDate->setFocus();
    staInfo->clearMessage();
}

// --- the statement ----------------------------------------------------------------------

EnquirySql frmIntrastat::BuildQuery(bool passB) const
{
    // Builds one of two statements. The first groups by commodity code and country. With passB it
    // groups the return lines that have no warehouse; their Warehouse_Id is null throughout, so at
    // most one row results, without a code or a country.
    const QString own = modDatabase::OwnSchema();
    const bool returns = !m_forSales;
    const bool dates = chkInvDate->isChecked();
    QString select = QStringLiteral("Select ");
    select += passB ? QStringLiteral("OSL.Warehouse_Id As Col1") : QStringLiteral("P.Commodity_Code As Col1");
    select += QStringLiteral(", SUM(OSL.Line_Value) As Col2, 'DDP' As Col3, '10' As Col4, SUM(OSL.Line_Weight) As Col5,"
                             " NULL As Col6, ");
    select += passB ? QStringLiteral("NULL As Col7") : QStringLiteral("OS.Country_Code As Col7");
    select += QStringLiteral(" From ") + own + (returns ? QStringLiteral(".Return_Lines OSL") : QStringLiteral(".Order_Sub_Lines OSL"));
    // The Returns table is joined only when the return date is needed for the date condition.
    if (returns && dates)
        select += QStringLiteral(" Inner Join ") + own
                  + QStringLiteral(".Returns R On R.Company = OSL.Company And R.Return_Number = OSL.Return_Number");
    // These are inner joins, so a line counts only if its order, delivery, product, group and
    // country are all found. Return lines get their country from the delivery of the order they
    // belong to. Service product groups and countries of status 2 drop out here.
    select += QStringLiteral(" Inner Join ") + own
              + QStringLiteral(".Orders O On O.Company = OSL.Company And O.Order_Number = OSL.Order_Number Inner Join ")
              + own
              + QStringLiteral(".Order_Sub OS On OS.Company = OSL.Company And OS.Order_Number = OSL.Order_Number"
                               " And OS.Order_Sub_Id = OSL.Order_Sub_Id Inner Join ")
              + own + QStringLiteral(".Products P On P.Company = OSL.Company And P.Product_Code = OSL.Product_Code Inner Join ")
              + own
              + QStringLiteral(".Product_Groups PG On PG.Company = P.Company And PG.Product_Group_Id = P.Product_Group_Id"
                               " And PG.Service = 0 Inner Join ")
              + own + QStringLiteral(".Countries C On C.Code = OS.Country_Code And C.Status <> 2");
    EnquirySql out(select);
    // This condition opens the Where clause, so it must come first; the later ones begin with And.
    // Values are passed for the question marks, while the schema name has to be part of the text.
    out.Append(QStringLiteral(" Where OSL.Company = ?"), modSession::SessionCompany());
    if (dates)
        m_dates->AppendTo(out, returns ? QStringLiteral("R.Return_Date") : QStringLiteral("OS.Invoice_Date"));
    // A chosen country is matched exactly. Otherwise the home country is excluded, and if no home
    // country is known there is no condition on the country at all.
    if (const QString country = BoundText(zqddCountries); !country.isEmpty())
        out.AndEquals(QStringLiteral("OS.Country_Code"), country);
    else if (const QString home = modLDX::GetHomeCountryCode(); !home.isEmpty())
        out.Append(QStringLiteral(" And OS.Country_Code <> ?"), home);
    modSalesEnquiry::AndCustomer(out, zqddCustomers, zqddDeliveryAddress);
    // Without a typed code, products lacking a commodity code are left out; this holds for both
    // passes.
    if (const QString commodity = txtCommodity->text(); !commodity.isEmpty())
        out.AndEquals(QStringLiteral("P.Commodity_Code"), commodity);
    else
        out.Append(QStringLiteral(" And P.Commodity_Code Is Not Null"));
    // Sales count only at status 100. For returns the two passes divide the lines by whether a
    // warehouse is set, so no line is summed twice.
    if (m_forSales)
        out.Append(QStringLiteral(" And OS.Order_Sub_Status = ?"), 100);
    else
        out.Append(passB ? QStringLiteral(" And OSL.Warehouse_Id Is Null") : QStringLiteral(" And OSL.Warehouse_Id Is Not Null"));
    // The grouping must name the same plain columns as the Select above, as SQL rejects others
    // beside the sums.
    out.Append(passB ? QStringLiteral(" Group By OSL.Warehouse_Id") : QStringLiteral(" Group By P.Commodity_Code, OS.Country_Code"));
    return out;
}

// --- searching --------------------------------------------------------------------------

bool frmIntrastat::SearchNow()
{
    clsBusyPointer busy;
    const bool ok = RefreshData(false);
    MarkSearched();
    // Rows are counted after the refresh, so export is offered only when something stands below
    // the heading.
    cmdExport->setEnabled(fgData->rows() > fgData->fixedRows());
    return ok;
}

void frmIntrastat::emptyGrid()
{
    fgData->setCols(Columns);
    fgData->setFixedRows(1);
    fgData->setRows(1);
}

// Adds rows below those already in the grid. Each recordset is sorted by itself, so the rows of a
// second pass follow all those of the first.
void frmIntrastat::appendRows(const ado::RecordsetPtr& rs)
{
    // An empty recordset has no first row to move to.
    if (rs->RecordCount() == 0)
        return;
    rs->setSort(DefaultSort());
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const int r = fgData->rows();
        fgData->setRows(r + 1);
        // Field names count from 1 and grid columns from 0, so column 0 takes Col1 and column 6
        // takes Col7.
        for (int c = 0; c < Columns; ++c)
            fgData->setTextMatrix(r, c, modDatabase::NullToString(rs->Fields(QStringLiteral("Col%1").arg(c + 1)).Value()));
    }
}

bool frmIntrastat::RefreshData(bool SortOnly)
{
    // The lines are filled row by row: there is nothing to re-sort.
    if (SortOnly)
        return true;
    clsBusyPointer busy;
    fgData->setRedraw(false);
    // Turns drawing back on however the method is left, including after a failed query.
    const auto resume = qScopeGuard([this] { fgData->setRedraw(true); });
    emptyGrid();
    try {
        appendRows(BuildQuery(false).Open(false));
        // Only returns need the second statement; both results end up in one list.
        if (!m_forSales)
            appendRows(BuildQuery(true).Open(false));
        // Runs after the rows are in, because it fits the column widths to the text. It also runs
        // when nothing was found, so the headings are there in any case.
        SetupGrid();
        const int lines = fgData->rows() - fgData->fixedRows();
        fgData->setEnabled(lines > 0);
        if (lines > 0) {
            // The heading cell selected and in view (the grid keeps a heading
            // row from being current: the first line shows at the top).
            fgData->select(0, 0);
            fgData->showCell(0, 0);
            if (fgData->isVisible())
                fgData->setFocus();
        }
        staInfo->showMessage(EnquiryGrid::ResultText(lines));
        return true;
    } catch (const std::exception& e) {
        // A failed statement is shown to the user and reported to the caller as false instead of
        // being thrown on.
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, windowTitle(), QString(), 0, Describe(e));
        return false;
    }
}

void frmIntrastat::SetupGrid()
{
    // The currency is offered to each heading, but only the second English text has a %1 for it.
    // Without a company row it is empty.
    const ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
    const QString currency = company->BOF() || company->Eof()
                                 ? QString()
                                 : modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value());
    const struct {
        const char *key, *english;
        bool right;
    } headings[Columns] = {{"Intra0001", "Commodity code", false}, {"Intra0002", "Value of goods (%1", true},
                           {"Intra0003", "Delivery terms", false}, {"Intra0004", "Nature of transaction", false},
                           {"Intra0005", "Net mass (kg)", true},   {"Intra0006", "Supplementary Units", false},
                           {"Intra0007", "Country of arrival", false}};
    for (int c = 0; c < Columns; ++c) {
        const auto& h = headings[c];
        fgData->setTextMatrix(0, c, lgs(QString::fromLatin1(h.key), QString::fromLatin1(h.english), tsNone, currency));
        fgData->setColAlignment(c, h.right ? FlexGrid::AlignRightCenter : FlexGrid::AlignLeftCenter);
        // Only the value and the mass are sums, so only they are right-aligned and shown with two
        // decimals.
        fgData->setColFormat(c, h.right ? SumFormat : QString());
    }
    fgData->autoSize(0, Columns - 1);
    ResultGrid()->ApplyColours();
}

// The base class decides first whether the window may close. A refused close leaves the mark
// unset, so the criteria and rows survive.
void frmIntrastat::closeEvent(QCloseEvent* event)
{
    EnquiryWindow::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

// --- export -----------------------------------------------------------------------------

QString frmIntrastat::VATNumberWithoutPrefix(const QString& vatRegNo)
{
    // Drops everything before the first blank: XX 123 456 becomes 123 456. A number without a
    // blank is returned whole, including any prefix.
    const int blank = vatRegNo.indexOf(u' ');
    return (blank < 0 ? vatRegNo : vatRegNo.mid(blank)).trimmed();
}

// Gives one title row of ten fields for sales and none for returns. The date is the server's, so 5
// March 2024 is written as 050324.
std::vector<QStringList> frmIntrastat::ExportTitles() const
{
    if (!m_forSales)
        return {};
    const QDate today = modDatabase::GetServerDateTime().date();
    return {{QStringLiteral("T"), VATNumberWithoutPrefix(modSessionCompany::CompanyVATRegNo()), QStringLiteral("602"),
             modSession::SessionCompanyName(), QStringLiteral("X"), QStringLiteral("D"), today.toString(QStringLiteral("ddMMyy")),
             QStringLiteral("PPYY"), QStringLiteral("CSV01"), QString()}};
}
