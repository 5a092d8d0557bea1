/*
 * Searches sales order deliveries by the criteria at the top of the window and lists them in a
 * grid, in one of six modes that set the status, columns and row button. BuildCriteria creates the
 * controls, OnLoad fills them, BuildQuery turns them into one statement, and SetupGrid lays out
 * the columns it returns, so those two must change together. RowAction opens the delivery on the
 * current row, and OnPopupHidden repeats the search later with sort and position kept. The window
 * outlives its close: m_closed makes OnPopupHidden do nothing and LoadForm start afresh.
 */
#include "salesenquiry/frmSalesOrderEnquiry.h"

#include "salesenquiry/modSalesEnquiry.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryDateRange.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <stdexcept>
#include <utility>

using modSalesEnquiry::BoundText;
using modSalesEnquiry::Label;
using modSalesEnquiry::Text;

namespace {

using Twips::px;

const QString Amount = QStringLiteral("###,###,##0.00(");
const QString Qty = QStringLiteral("###,###,##0(");


// What differs between the modes in fixed data: caption key with its English text, status to list,
// caption of the row button, edit mode handed to OpenDelivery, and how many days before the
// server's date the From date starts. A status of -1 marks a mode that is not tied to one status.
struct ModeRow {
    int menu;
    const char *key, *english;
    int status;
    const char *openKey, *openEnglish;
    int editMode, fromDays;
};
// With a server date of 30 June, a span of 91 days starts the range on 31 March, and the 28 days
// of the detail mode start it on 2 June. The order of the rows matters, because modeRow falls back
// on the row at index 4.
constexpr ModeRow Modes[] = {
    {frmSalesOrderEnquiry::ModeDraft, "LitDraft", "Draft", 0, "cmdOpen", "Open", 0, 91},
    {frmSalesOrderEnquiry::ModeQuotation, "Order0096", "Quotation", 5, "cmdOpen", "Open", 0, 91},
    {frmSalesOrderEnquiry::ModeOnHold, "Order0046", "On Hold", 10, "cmdOpen", "Open", 0, 91},
    {frmSalesOrderEnquiry::ModeInPicking, "Order0047", "In Picking", 20, "cmdOpen", "Open", 0, 91},
    {frmSalesOrderEnquiry::ModeEnquiry, "LitEnquiry", "Enquiry", -1, "cmdView", "&View", 1, 91},
    {frmSalesOrderEnquiry::ModeDetail, "Order0073", "Detail Enquiry", -1, "cmdView", "&View", 1, 28},
};
// Gives the row for a mode, or the Enquiry row when the number is not in the table, so callers can
// use the result without a check.
const ModeRow& modeRow(int menu)
{
    for (const ModeRow& m : Modes)
        if (m.menu == menu)
            return m;
    return Modes[4];
}

// The date columns of the date types 0 to 4.
const char* const DateColumns[] = {"O.Order_Date", "OS.Invoice_Date", "OS.Despatch_Date", "OS.Hold_Review_Date",
                                   "OS.Cancelled_At"};

using Col = EnquiryGrid;

} // namespace

frmSalesOrderEnquiry::frmSalesOrderEnquiry(QWidget* parent) : EnquiryWindow(15300, 7455, parent)
{
    setObjectName(QStringLiteral("frmSalesOrderEnquiry"));
    // The main window keeps one window per mode across its close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Gives -1 for the two enquiry modes. OnLoad uses it only to preset the status dropdown;
// BuildQuery reads the status from that dropdown, not from here.
int frmSalesOrderEnquiry::ListStatus() const { return modeRow(m_mode).status; }

QString frmSalesOrderEnquiry::FormCaption() const
{
    const ModeRow& m = modeRow(m_mode);
    return Text("LitSalesOrders", "Sales Orders") + QStringLiteral(" - ") + Text(m.key, m.english);
}

QString frmSalesOrderEnquiry::RowActionCaption() const
{
    const ModeRow& m = modeRow(m_mode);
    return Text(m.openKey, m.openEnglish);
}

void frmSalesOrderEnquiry::trace(const char* tag) const { modTrace::Trace(windowTitle() + QString::fromLatin1(tag)); }

// --- load -------------------------------------------------------------------------

bool frmSalesOrderEnquiry::LoadForm()
{
    // A kept window loaded again after its close starts as a new one would.
    if (std::exchange(m_closed, false)) {
        // The exchange has already cleared m_closed, so this reset runs once per close. OnLoad
        // follows it to refill the lists and dates before the base window loads.
        ResetSearch();
        if (chkReturns->isChecked())
            chkReturns->setChecked(false);
        // setChecked does not emit clicked, so chkDeletedInQLA_Click will not run here. The
        // customer dropdown, which that handler may have disabled, therefore has to be enabled by
        // hand on the next line.
        chkDeletedInQLA->setChecked(false);
        modAppPublic::EnableControl(zqddCustomers, true, false);
        orderNo->setOrderNo(QString());
        orderNo->setOrderSubId(QString());
        txtPORef->clear();
        zqnoInvoiceNo->setValue(QVariant());
        if (!OnLoad())
            return false;
    }
    const bool loaded = EnquiryWindow::LoadForm();
    // The status lists show their rows as soon as they load, while an enquiry waits for the user
    // to search. Searched() keeps a window that has already searched from doing so twice.
    if (loaded && !IsEnquiry() && !Searched())
        SearchNow();
    return loaded;
}

// Creates the controls without captions or data, which OnLoad supplies. The object names matter:
// FullOrderNoChanged passes over widgets without a name and picks out LDXOrderNo and chkReturns by
// theirs.
void frmSalesOrderEnquiry::BuildCriteria()
{
    auto check = [this](const char* name, QWidget* parent) {
        auto* c = new QCheckBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    lblOrderNo = NewLabel("lblOrderNo");
    orderNo = new LDXOrderNo(fraSelection);
    orderNo->setObjectName(QStringLiteral("LDXOrderNo"));
    lblInvoiceNo = NewLabel("lblInvoiceNo");
    zqnoInvoiceNo = NewDocumentNumberBox(fraSelection, QStringLiteral("zqnoInvoiceNo"));
    lblUser = NewLabel("lblUser");
    zqddUser = NewDropdown("zqddUser");
    lblCustomer = NewLabel("lblCustomer");
    zqddCustomers = NewDropdown("zqddCustomers");
    zqddCustomers->setAllowFilter(true);
    zqddCustomers->setAllowSorting(true);
    chkDeletedInQLA = check("chkDeletedInQLA", fraSelection);
    lblPORef = NewLabel("lblPORef");
    txtPORef = new QLineEdit(fraSelection);
    txtPORef->setObjectName(QStringLiteral("txtPORef"));
    lblCountry = NewLabel("lblCountry");
    zqddCountries = NewDropdown("zqddCountries");
    chkDates = check("chkDates", fraSelection);
    zqddDates = NewDropdown("zqddDates");
    zqddDates->setAllowNullSelection(false);
    c1DateFrom = new TDBDate(fraSelection);
    c1DateFrom->setObjectName(QStringLiteral("c1DateFrom"));
    lblTo = NewLabel("lblTo");
    c1DateTo = new TDBDate(fraSelection);
    c1DateTo->setObjectName(QStringLiteral("c1DateTo"));
    // Needs the two date boxes and the tick box to exist already. The range object is later asked
    // for the defaults and for the date condition in the statement.
    m_dates = new EnquiryDateRange(c1DateFrom, c1DateTo, chkDates, this);
    lblDeliveryAddress = NewLabel("lblDeliveryAddress");
    zqddDeliveryAddress = NewDropdown("zqddDeliveryAddress");
    zqddDeliveryAddress->setAllowFilter(true);
    lblBuyer = NewLabel("lblBuyer");
    zqddBuyer = NewDropdown("zqddBuyer");
    // Bound by name rather than by an id, because BuildQuery compares this value directly with
    // O.Buyer_Name.
    zqddBuyer->setBoundColumn(QStringLiteral("Buyer_Name"));
    lblStatus = NewLabel("lblStatus");
    zqddStatus = NewDropdown("zqddStatus");
    chkReturns = check("chkReturns", fraFoot);

    ResultGrid()->SetFrozenCols(2);
    // The status lists have a single heading row. The enquiries use two, which makes room for the
    // "Date" heading above their three date columns; ClearCriteria restores the same two rows.
    if (!IsEnquiry()) {
        fgData->setRows(1);
        fgData->setFixedRows(1);
    }
    // This text key identifies a row across searches. OnPopupHidden reads the same column to find
    // out whether the selected delivery is still the current one after a refresh.
    ListGrid()->SetKey(QStringLiteral("Order_Number_Sub_Id"), clsListGrid::TextKey);
    ListGrid()->SetValueRewrite([this](int, const QString& key, QString& value) { rewrite(key, value); });
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 360;
    plan.giveWay = {{QStringLiteral("Account_Name"), 2400, 30, 3900}, {QStringLiteral("Buyer_Name"), 1200, 30, 3900},
                    {QStringLiteral("Delivery_Address"), 2700, 240, 12000}, {QStringLiteral("Name"), 2400, 30, 3900}};
    // Only the detail statement selects Product_Name, so the column joins the fitting plan in that
    // mode alone.
    if (m_mode == ModeDetail)
        plan.giveWay.push_back({QStringLiteral("Product_Name"), 2400, 30, 3900});
    Fitter().SetPlan(plan);

    connect(chkDates, &QCheckBox::clicked, this, [this] { modActionGuard::Run(*this, "chkDates_Click", [this] { chkDates_Click(); }); });
    connect(chkDeletedInQLA, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkDeletedInQLA_Click", [this] { chkDeletedInQLA_Click(); }); });
    connect(zqddCustomers, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddCustomers_Click", [this] { zqddCustomers_Click(); }); });
    // The signal hands over its state by reference. It is copied into a plain value for the
    // guarded call, and the sender's variable is left as it was.
    connect(orderNo, &LDXOrderNo::EnableControls, this, [this](bool& state) {
        const bool on = state;
        modActionGuard::Run(*this, "FullOrderNoChanged", [this, on] { FullOrderNoChanged(on); });
    });
    connect(chkReturns, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkReturns_Click", [this] { chkReturns_Click(); }); });
    // Search Now and Close trace their clicks before the frame's own step.
    disconnect(cmdSearchNow, &QPushButton::clicked, this, nullptr);
    // Connected after the disconnect above, so that one click does not run an earlier slot of this
    // window as well and search twice.
    connect(cmdSearchNow, &QPushButton::clicked, this,
            [this] { modActionGuard::Run(*this, "cmdSearchNow_Click", [this] { cmdSearchNow_Click(); }); });
    disconnect(cmdClose, &QPushButton::clicked, this, nullptr);
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        trace(": cmdClose_Click");
        modForms::CloseForm(this);
    });
    // Both key codes do the same thing: they toggle the group at the current row, as a double
    // click does in RowAction. The key arrives by reference and goes back as 0, even when the row
    // was not a group row.
    connect(fgData, &FlexGrid::keyDown, this, [this](int& key, int) {
        if (key != 107 && key != 109)
            return;
        EnquiryGrid::ToggleGroupRow(*fgData, fgData->row());
        key = 0;
    });
}

// Sets the captions, fills the dropdowns and works out the default dates. LoadForm runs it again
// for a reopened window, so its steps must stand being repeated. It throws when the server's date
// cannot be had, and otherwise returns true.
bool frmSalesOrderEnquiry::OnLoad()
{
    trace(": F_L");
    trace(": FLS");
    const bool enquiry = IsEnquiry();
    lblOrderNo->setCaption(Label("LitOrderNumber", "Order Number"));
    lblInvoiceNo->setCaption(Label("Order0028", "Invoice No."));
    lblUser->setCaption(Label("LitUser", "User"));
    chkDeletedInQLA->setText(Text("LitDeletedInQLA", "Deleted Only"));
    lblPORef->setCaption(Label("Order0006", "P.O. Reference"));
    lblBuyer->setCaption(Label("LitBuyer", "Buyer"));
    modSalesEnquiry::SetDeliveryCaptions(lblCustomer, lblDeliveryAddress, lblCountry, lblStatus, chkReturns);
    modSalesEnquiry::SetDateRangeCaptions(chkDates, lblTo, c1DateFrom, c1DateTo);

    // The list shows the QLA id and name, but its value is User_Id, which BuildQuery compares with
    // O.Ordered_By.
    zqddUser->setBoundColumn(QStringLiteral("User_Id"));
    zqddUser->setRowSource(modGetRS::GetRS(QStringLiteral("Users")));
    zqddUser->setSort(QStringLiteral("QLA_User_Id"));
    zqddUser->setColumnList(QStringLiteral("QLA_User_Id;QLA_User_Name"));
    zqddUser->setListIndex(-1);

    modSalesEnquiry::SetupCustomers(zqddCustomers);
    modSalesEnquiry::SetupCountries(zqddCountries);

    // Statuses: In Picking only while picking is enabled.
    zqddStatus->setBoundColumn(QStringLiteral("Status_Id"));
    zqddStatus->setRowSource(modGetRS::GetRS(QStringLiteral("Sales_Order_Statuses")));
    if (!modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled")))
        zqddStatus->setFilter(QStringLiteral("Status_Id <> 20"));
    zqddStatus->setSort(QStringLiteral("Status_Id DESC"));
    zqddStatus->setColumnList(QStringLiteral("Status_Name"));
    // In a status list the dropdown is preset here and hidden just below, yet it still matters:
    // BuildQuery takes the status condition from it. Clearing it would make the list show
    // deliveries of other statuses too.
    if (enquiry)
        zqddStatus->setListIndex(-1);
    else
        zqddStatus->setBoundValue(ListStatus());
    for (QWidget* w : std::initializer_list<QWidget*>{zqddStatus, lblStatus, zqnoInvoiceNo, lblInvoiceNo, chkReturns})
        w->setVisible(enquiry);
    trace(": F_L - Statuses Populated");

    // Emptied first, because a reopened window comes through here again and would otherwise gather
    // the same date types twice.
    zqddDates->Clear();
    zqddDates->setColumns(2);
    zqddDates->setColKey(0, QStringLiteral("Caption"));
    zqddDates->setColKey(1, QStringLiteral("Id"));
    zqddDates->setBoundColumn(QStringLiteral("Id"));
    // An item is its caption and an id split by a semicolon. The id is an index into DateColumns,
    // not the position in the list: in On Hold, Review Date is the second item but has id 3, which
    // leads to OS.Hold_Review_Date.
    zqddDates->AddItem(Text("Order0055", "Order Date") + QStringLiteral(";0"));
    if (enquiry) {
        zqddDates->AddItem(Text("Order0056", "Invoice Date") + QStringLiteral(";1"));
        zqddDates->AddItem(Text("Order0015", "Despatch Date") + QStringLiteral(";2"));
        zqddDates->AddItem(Text("Order0027", "Review Date") + QStringLiteral(";3"));
        zqddDates->AddItem(Text("Order0057", "Cancelled Date") + QStringLiteral(";4"));
    } else if (m_mode == ModeOnHold) {
        zqddDates->AddItem(Text("Order0027", "Review Date") + QStringLiteral(";3"));
    } else if (m_mode == ModeInPicking) {
        zqddDates->AddItem(Text("Order0015", "Despatch Date") + QStringLiteral(";2"));
    }
    zqddDates->setColHidden(QStringLiteral("Id"), true);
    trace(": F_L - Date Dropdown Populated - Next set the default date range values");

    QDateTime now;
    try {
        // The default range counts from the server's clock, so a workstation with a wrong date
        // still gets the right days.
        now = modDatabase::GetServerDateTime();
    } catch (const std::exception& e) {
        // The provider's errors to the trace; the failure message names the first.
        const ado::Connection* cn = modDatabase::GetSharedConnection();
        QString first;
        if (cn && cn->Errors().Count() > 0) {
            for (int i = 0; i < cn->Errors().Count(); ++i)
                modTrace::Trace(QString::number(cn->Errors().Item(i).Number) + u'\t' + cn->Errors().Item(i).Description);
            first = cn->Errors().Item(0).Description;
        } else {
            modTrace::Trace(QStringLiteral("0\t") + QString::fromUtf8(e.what()));
        }
        // A description from the provider replaces the caught exception. Without one, the bare
        // throw passes on the original exception with its own type and text.
        if (!first.isEmpty())
            throw std::runtime_error(first.toStdString());
        throw;
    }
    // 30 December 1899 is day zero of the OLE Automation date type, so a zero date from the
    // provider counts as no date at all.
    if (!now.isValid() || now.date() <= QDate(1899, 12, 30))
        throw std::runtime_error("The server's date could not be read.");
    // Kept as a member because chkDates_Click and ClearCriteria later reset the range from it. It
    // must be set before the chkDates_Click call below.
    m_today = now.date();
    m_dates->SetDefaults(m_today);
    // Comes after SetDefaults so that the mode's own span replaces the general From date.
    c1DateFrom->setValue(QDateTime(m_today.addDays(-modeRow(m_mode).fromDays), QTime(0, 0)));
    zqddDates->setListIndex(0); // Order Date
    // Enquiries start limited by date and status lists start without a limit. Setting the box by
    // code emits no clicked signal, so the handler is called by hand to bring the date controls
    // into line.
    chkDates->setChecked(enquiry);
    chkDates_Click();
    zqddCustomers_Click();
    return true;
}

// The figures are left, top, width and height in twips. Captions sit at 60 and 840 with their
// boxes 300 lower, at 360 and 1140. Neighbouring boxes are about 105 apart: the order number ends
// at 120 + 1815 = 1935 and the invoice number starts at 2040. The argument is not used, so the
// places do not change with it.
void frmSalesOrderEnquiry::LayoutCriteria(int)
{
    modSalesEnquiry::Place(lblOrderNo, 120, 60, 1815, 255);
    modSalesEnquiry::Place(orderNo, 120, 360, 1815, 375);
    modSalesEnquiry::Place(lblInvoiceNo, 2040, 60, 1095, 255);
    modSalesEnquiry::Place(zqnoInvoiceNo, 2040, 360, 1095, 375);
    modSalesEnquiry::Place(lblUser, 3240, 60, 1335, 255);
    modSalesEnquiry::Place(zqddUser, 3240, 360, 1335, 375);
    modSalesEnquiry::Place(lblCustomer, 4680, 60, 3135, 255);
    modSalesEnquiry::Place(zqddCustomers, 4680, 360, 3135, 375);
    modSalesEnquiry::Place(chkDeletedInQLA, 7920, 420, 1455, 255);
    modSalesEnquiry::Place(lblPORef, 9480, 60, 1695, 255);
    modSalesEnquiry::Place(txtPORef, 9480, 360, 1695, 375);
    modSalesEnquiry::Place(lblCountry, 11280, 60, 2055, 255);
    modSalesEnquiry::Place(zqddCountries, 11280, 360, 2055, 375);
    modSalesEnquiry::Place(chkDates, 120, 840, 1815, 255);
    modSalesEnquiry::Place(zqddDates, 120, 1140, 1815, 375);
    modSalesEnquiry::Place(c1DateFrom, 2040, 1140, 1215, 375);
    modSalesEnquiry::Place(lblTo, 3300, 1200, 315, 255);
    modSalesEnquiry::Place(c1DateTo, 3660, 1140, 1215, 375);
    modSalesEnquiry::Place(lblDeliveryAddress, 4980, 840, 3975, 255);
    modSalesEnquiry::Place(zqddDeliveryAddress, 4980, 1140, 3975, 375);
    modSalesEnquiry::Place(lblBuyer, 9060, 840, 2115, 255);
    modSalesEnquiry::Place(zqddBuyer, 9060, 1140, 2115, 375);
    modSalesEnquiry::Place(lblStatus, 11280, 840, 2055, 255);
    modSalesEnquiry::Place(zqddStatus, 11280, 1140, 2055, 375);
    // Takes its top and height from the export button, so that button must already be in place
    // when this runs.
    chkReturns->setGeometry(px(120), cmdExport->y(), px(3600), cmdExport->height());
}

void frmSalesOrderEnquiry::FirstActivation()
{
    trace(": F_A");
    orderNo->setFocus();
}

// --- criteria events ------------------------------------------------------------------

void frmSalesOrderEnquiry::chkDates_Click()
{
    // A false result puts the date type back to Order Date and the range back to its defaults, so
    // that old choices do not return when dates are switched on again. The method is also called
    // from code after the tick box was set or the controls were enabled, not just on a click.
    if (!modSalesEnquiry::SwitchDateRange(chkDates, zqddDates, c1DateFrom, c1DateTo)) {
        zqddDates->setListIndex(0); // Order Date
        m_dates->SetDefaults(m_today, true);
    }
}

void frmSalesOrderEnquiry::chkDeletedInQLA_Click()
{
    // Ticked, the search asks for rows without an account name, which a chosen customer would
    // contradict. The customer is therefore cleared first, the address list is refilled to match,
    // and only then is the dropdown disabled.
    if (chkDeletedInQLA->isChecked()) {
        zqddCustomers->setBoundValue(QVariant(QMetaType(QMetaType::QString)));
        zqddCustomers->setListIndex(-1);
        zqddCustomers_Click();
        modAppPublic::EnableControl(zqddCustomers, false, true);
    } else {
        modAppPublic::EnableControl(zqddCustomers, true, false);
    }
}

// Refills the delivery addresses for the customer now chosen. Code that clears the customer has to
// call this itself, or addresses of the former customer would stay on offer.
void frmSalesOrderEnquiry::zqddCustomers_Click() { modLDX::PopulateOrderDeliveryAddresses(this, true); }

// Switches the other criteria on or off when the order number box reports a change. BuildQuery
// passes over most of them once the order number is full, so leaving them open would suggest a
// filter that has no effect.
void frmSalesOrderEnquiry::FullOrderNoChanged(bool EnableState)
{
    // Compared with the exact class name of the widget, without regard to base classes. A new kind
    // of label or frame derived from one of these is not passed over until its own name is added.
    static const char* const skipped[] = {"QLabel", "ZqLabel", "QFrame", "ZqFrame", "ZqLine", "QPushButton",
                                         "ZqForm", "ZqFormHeader", "DataBindingSource"};
    const QList<QWidget*> controls = findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // The order number box is left alone so that the user can still correct the number, and
        // chkReturns because it still shapes the result of a search by full number.
        const QString name = w->objectName();
        if (name.isEmpty() || name.compare(QLatin1String("LDXOrderNo"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("chkReturns"), Qt::CaseInsensitive) == 0)
            continue;
        // The named controls of the window, not the parts inside them.
        QWidget* parent = w->parentWidget();
        if (parent != fraSelection && parent != this && parent != fraFoot)
            continue;
        bool skip = false;
        for (const char* type : skipped)
            if (qstrcmp(w->metaObject()->className(), type) == 0)
                skip = true;
        // In Qt, disabling a frame disables everything inside it. Touching fraSelection would
        // therefore lock the order number box too, and the result grid should stay usable.
        if (skip || w == fraSelection || w == fraFoot || w == fgData || w == picData || w == staInfo)
            continue;
        modAppPublic::EnableControl(w, EnableState, true);
    }
    // The loop has just enabled the date controls along with the rest, so the state of the tick
    // box has to be applied to them again.
    if (EnableState)
        chkDates_Click();
}

// The tick box changes both the Returned item in the statement and whether its column is shown, so
// a new search is needed rather than a mere repaint.
void frmSalesOrderEnquiry::chkReturns_Click()
{
    trace(": chkReturns_Click");
    cmdSearchNow_Click();
}

bool frmSalesOrderEnquiry::cmdSearchNow_Click()
{
    trace(": cmdSearchNow_Click");
    return SearchNow();
}

void frmSalesOrderEnquiry::BeforeRefresh(bool SortOnly)
{
    trace(SortOnly ? ": RD - True" : ": RD - False");
}

void frmSalesOrderEnquiry::ClearCriteria()
{
    trace(": cmdNewSearch_Click");
    orderNo->setOrderNo(QString());
    orderNo->setOrderSubId(QString());
    txtPORef->clear();
    zqnoInvoiceNo->setValue(QVariant());
    zqddUser->setListIndex(-1);
    // Read before the dropdown is cleared, since afterwards the answer would be no in any case. It
    // saves refilling the address list when no customer was chosen.
    const bool hadCustomer = !BoundText(zqddCustomers).isEmpty();
    zqddCustomers->setListIndex(-1);
    if (hadCustomer)
        zqddCustomers_Click();
    zqddCountries->setListIndex(-1);
    // A status list must keep its preset status, because BuildQuery reads it from this dropdown.
    if (IsEnquiry())
        zqddStatus->setListIndex(-1);
    m_dates->SetDefaults(m_today, true);
    zqddDates->setListIndex(0); // Order Date
    // Goes back to the starting state of the mode: ticked for an enquiry, clear for a status list.
    // The handler is called by hand, as setChecked emits no clicked signal, and only when the
    // state really changes.
    if (chkDates->isChecked() != IsEnquiry()) {
        chkDates->setChecked(IsEnquiry());
        chkDates_Click();
    }
    // The grid lets go of the old result before its row count is changed. For an enquiry, only the
    // two heading rows are then left.
    ResultGrid()->Detach();
    if (IsEnquiry()) {
        fgData->setRows(2);
        fgData->setFixedRows(2);
    }
    // With no result there is no row to open, so the grid and the row button stay off.
    fgData->setEnabled(false);
    cmdView()->setEnabled(false);
    staInfo->clearMessage();
    orderNo->setFocus();
}

// Turns the hidden id of the chosen date type into an index for DateColumns. An empty, non-numeric
// or out-of-range value gives 0, the order date, which keeps the index within the five entries.
int frmSalesOrderEnquiry::dateColumnChosen() const
{
    bool ok = false;
    const int type = BoundText(zqddDates).toInt(&ok);
    return ok && type >= 0 && type <= 4 ? type : 0;
}

// --- the statement --------------------------------------------------------------------

EnquirySql frmSalesOrderEnquiry::BuildQuery() const
{
    // The statement grows in order: select list, joins, then conditions. Typed values go through
    // the Append and And calls of EnquirySql as separate values instead of being pasted into the
    // text.
    const QString own = modDatabase::OwnSchema();
    const bool sqlServer = modDatabase::IsSQLServer();
    const bool detail = m_mode == ModeDetail;
    clsLanguage* lang = GetSharedLanguage();
    // Picks the column holding a text in the user's language. Without the language service it
    // takes the _0 column under the plain name: LANGUAGE_NAME with prefix L becomes
    // "L.LANGUAGE_NAME_0 As LANGUAGE_NAME", and Name without a prefix becomes "Name_0 As Name".
    const auto lgsdb = [lang](const QString& base, const QString& prefix) -> QString {
        if (lang)
            return lang->LGSDB(base, prefix);
        return (prefix.isEmpty() ? base : QString(prefix + u'.' + base)) + QStringLiteral("_0 As ") + base;
    };
    QString select = QStringLiteral("Select ") + modSalesEnquiry::OrderNumberItem(sqlServer) + QStringLiteral(", ")
                     + modSalesEnquiry::OrderedByItem(sqlServer) + QStringLiteral(", ") + modSalesEnquiry::RowKeyItem(sqlServer);
    select += QStringLiteral(", O.Order_Date, E.Account_Name, OS.Delivery_Address, O.Buyer_Name, O.PO_Ref, ");
    select += lgsdb(QStringLiteral("Name"), QString()) + QStringLiteral(", OS.Invoice_Total, ");
    const bool returns = chkReturns->isChecked();
    // These branches match those in SetupGrid. A column added to one must be added to the other
    // under the same name.
    if (m_mode == ModeOnHold) {
        select += QStringLiteral("OS.Hold_Review_Date, ");
    } else if (!IsEnquiry()) {
        select += QStringLiteral("OS.Despatch_Date, ");
    } else {
        // The status is selected twice. The copy named OrderSubStatus is shown and turned into
        // words by rewrite, while the plain Order_Sub_Status further down keeps its number and is
        // hidden.
        select += QStringLiteral("OS.Invoice_Number, OS.Order_Sub_Status as OrderSubStatus, "
                                 "OS.Despatch_Date, OS.Hold_Review_Date, OS.Cancelled_At, ");
        if (!detail) {
            select += modSalesEnquiry::ReturnedItem(own, returns, false) + QStringLiteral(", ");
        } else {
            // NULLIF turns a freight of zero into null. Freight belongs to the delivery, so the
            // join with the lines repeats it on all lines of that delivery.
            select += QStringLiteral("NULLIF(OS.Freight_Cost, 0) As Freight_Cost, OSL.Product_Code, P.Product_Name, ");
            select += lgsdb(QStringLiteral("LANGUAGE_NAME"), QStringLiteral("L"));
            select += QStringLiteral(", P.Commodity_Code, OSL.Quantity, OSL.Line_Value, OSL.Line_Weight, ");
            select += modSalesEnquiry::ReturnedItem(own, returns, true) + QStringLiteral(", ");
        }
    }
    // Not for display: RowAction reads the order number and sub id from these columns, and
    // SetupGrid hides them.
    select += QStringLiteral("OS.Order_Number, OS.Order_Sub_Id, OS.Order_Sub_Status");
    if (detail)
        select += QStringLiteral(", OSL.Order_Line_Id");
    select += modSalesEnquiry::DeliveryFrom(own);
    // Left joins keep a delivery that has no lines, and a line whose product or language is not
    // found. Lines and products are matched on the company as well as on their own keys.
    if (detail)
        select += QStringLiteral(" Left Join ") + own
                  + QStringLiteral(".Order_Sub_Lines OSL On OSL.Company = OS.Company And OSL.Order_Number = OS.Order_Number"
                                   " And OSL.Order_Sub_Id = OS.Order_Sub_Id Left Join ")
                  + own + QStringLiteral(".Products P On P.Company = OSL.Company And P.Product_Code = OSL.Product_Code Left Join ")
                  + own + QStringLiteral(".Languages L On P.Language_Id = L.Language_Id");
    EnquirySql out(select);
    // Stands before the other conditions and outside the branches, so whatever is searched for
    // stays within the company of the session.
    out.Append(QStringLiteral(" Where OS.Company = ?"), modSession::SessionCompany());

    // In a status list this holds even for a full order number, so a delivery of another status is
    // not found there. An enquiry applies its status only in the last branch below.
    if (!IsEnquiry() && !BoundText(zqddStatus).isEmpty())
        out.AndEquals(QStringLiteral("OS.Order_Sub_Status"), BoundText(zqddStatus).toLongLong());
    // The conditions go by rank: a full order number, then a number of three or more characters
    // matched exactly, then an invoice number in an enquiry. Only when none of these is given do
    // the other criteria count. So "123" must equal the order number, while "12" is just its
    // beginning and combines with customer, dates and the rest.
    const QString number = orderNo->OrderNo();
    if (orderNo->FullOrderNo()) {
        out.AndEquals(QStringLiteral("OS.Order_Number"), number);
        out.AndEquals(QStringLiteral("OS.Order_Sub_Id"), orderNo->OrderSubId().toInt());
    } else if (number.size() >= 3) {
        out.AndEquals(QStringLiteral("OS.Order_Number"), number);
    } else if (IsEnquiry() && !zqnoInvoiceNo->ValueIsNull()) {
        // Invoice numbers are compared as text of at least six digits: 1234 becomes "001234",
        // while 1234567 is left whole. ExportTitles pads in the same way.
        const qint64 invoice = qRound64(Money::fromVariant(zqnoInvoiceNo->Value()).toDouble());
        out.AndEquals(QStringLiteral("OS.Invoice_Number"), QStringLiteral("%1").arg(invoice, 6, 10, QLatin1Char('0')));
    } else {
        if (!number.isEmpty())
            out.AndBeginsWith(QStringLiteral("OS.Order_Number"), number);
        if (const QString user = BoundText(zqddUser); !user.isEmpty())
            out.AndEquals(QStringLiteral("O.Ordered_By"), user.toLongLong());
        if (chkDeletedInQLA->isChecked())
            out.Append(QStringLiteral(" And E.Account_Name IS NULL"));
        // The buyer is looked at only when AndCustomer returns true, so a buyer name on its own
        // does not narrow the search.
        if (modSalesEnquiry::AndCustomer(out, zqddCustomers, zqddDeliveryAddress))
            if (const QString buyer = BoundText(zqddBuyer); !buyer.isEmpty())
                out.AndEquals(QStringLiteral("O.Buyer_Name"), buyer);
        if (const QString ref = txtPORef->text(); !ref.isEmpty())
            out.AndBeginsWith(QStringLiteral("O.PO_Ref"), ref);
        if (const QString country = BoundText(zqddCountries); !country.isEmpty())
            out.AndEquals(QStringLiteral("OS.Country_Code"), country);
        if (IsEnquiry())
            if (const QString status = BoundText(zqddStatus); !status.isEmpty())
                out.AndEquals(QStringLiteral("OS.Order_Sub_Status"), status.toLongLong());
        // A column name cannot be a statement parameter, so it comes from the fixed table and not
        // from anything typed. Id 4, for example, gives OS.Cancelled_At.
        m_dates->AppendTo(out, QString::fromLatin1(DateColumns[dateColumnChosen()]));
    }
    // Has to follow the last condition, since text appended later would miss the conversion.
    out.ConvertDialect();
    return out;
}

// Newest first, by date and number or by number alone, depending on the setting. The line id is
// added only in the detail mode, the one mode whose statement selects it, and keeps the lines of a
// delivery in sequence.
QString frmSalesOrderEnquiry::DefaultSort() const
{
    QString sort = modLDX::GetApplicationSetting(QStringLiteral("LDXInterface Enabled"))
                       ? QStringLiteral("[Order_Date] Desc, [OrderNumberSubId] Desc")
                       : QStringLiteral("[OrderNumberSubId] Desc");
    if (m_mode == ModeDetail)
        sort += QStringLiteral(", Order_Line_Id Asc ");
    return sort;
}

// Must name the first column of DefaultSort for the same setting, so that the column given as
// sorted is the one the rows really follow.
QString frmSalesOrderEnquiry::DefaultSortKey() const
{
    return modLDX::GetApplicationSetting(QStringLiteral("LDXInterface Enabled")) ? QStringLiteral("Order_Date")
                                                                                  : QStringLiteral("OrderNumberSubId");
}

// --- the grid -------------------------------------------------------------------------

void frmSalesOrderEnquiry::SetupGrid()
{
    trace(": CG");
    const bool enquiry = IsEnquiry(), detail = m_mode == ModeDetail;
    clsPublic* pub = GetSharedPublic();
    // The formats come from the shared service when it exists; the fixed patterns serve when it
    // does not.
    const QString dateTime = pub ? pub->GetShortDateTimeFormat(0) : QStringLiteral("dd/mm/yy HH:mm");
    const QString date = pub ? pub->GetShortDateFormat(0) : QStringLiteral("dd/mm/yy");
    const int left = FlexGrid::AlignLeftCenter, right = FlexGrid::AlignRightCenter;
    // The keys are the names in the select list of BuildQuery. The first column holds the row key
    // and is hidden, and the columns after it are common to all modes.
    std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Order_Number_Sub_Id", "", "", "", {}, left, true),
        Col::MakeColumn("OrderNumberSubId", "Order0059", "Order No.", "", {}, left),
        Col::MakeColumn("Order_Date", "Order0055", "Order Date", "", dateTime, left),
        Col::MakeColumn("QLA_User_Id", "LitUser", "User", "", {}, left),
        Col::MakeColumn("Account_Name", "LitCustomer", "Customer", "", {}, left),
        Col::MakeColumn("Delivery_Address", "LitDeliveryAddress", "Delivery Address", "", {}, left),
        Col::MakeColumn("Buyer_Name", "LitBuyer", "Buyer", "", {}, left),
        Col::MakeColumn("PO_Ref", "Order0068", "P.O.", "", {}, left),
        Col::MakeColumn("Name", "LitCountry", "Country", "", {}, left),
        Col::MakeColumn("Invoice_Total", "Order0033", "Total Value", "", Amount, right),
    };
    if (m_mode == ModeOnHold) {
        columns.push_back(Col::MakeColumn("Hold_Review_Date", "Order0062", "Review", "", date, left));
    } else if (!enquiry) {
        columns.push_back(Col::MakeColumn("Despatch_Date", "Order0061", "Despatch", "", date, left));
    } else {
        columns.push_back(Col::MakeColumn("Invoice_Number", "Order0028", "Invoice No.", "", QStringLiteral("000000"), left));
        columns.push_back(Col::MakeColumn("OrderSubStatus", "LitStatus", "Status", "", {}, left));
        // The three columns marked DATE share one heading through the group of the same name given
        // to Layout. The status lists show their single date without a mark and pass the group as
        // switched off.
        columns.push_back(Col::MakeColumn("Despatch_Date", "Order0061", "Despatch", "DATE", date, left));
        columns.push_back(Col::MakeColumn("Hold_Review_Date", "Order0062", "Review", "DATE", date, left));
        columns.push_back(Col::MakeColumn("Cancelled_At", "Order0049", "Cancelled", "DATE", date, left));
        if (detail) {
            columns.push_back(Col::MakeColumn("Freight_Cost", "LitFreight", "Freight", "", Amount, right));
            columns.push_back(Col::MakeColumn("Product_Code", "LitProduct", "Product", "", {}, left));
            columns.push_back(Col::MakeColumn("Product_Name", "LitProductName", "Product Name", "", {}, left));
            columns.push_back(Col::MakeColumn("Language_Name", "Prod0006", "Language", "", {}, left));
            columns.push_back(Col::MakeColumn("Commodity_Code", "Prod0038", "Commodity Code", "", {}, left));
            columns.push_back(Col::MakeColumn("Quantity", "LitQuantity", "Quantity", "", Qty, right));
            columns.push_back(Col::MakeColumn("Line_Value", "Order0017", "Line Value", "", Amount, right));
            columns.push_back(Col::MakeColumn("Line_Weight", "LitWeight", "Line Weight", "", Amount, right));
        }
        // Hidden while the tick box is clear. The statement selects the item either way, so the
        // set of columns stays the same.
        columns.push_back(Col::MakeColumn("Returned", "LitReturns", "Returns", "", Amount, right, !chkReturns->isChecked()));
    }
    fgData->setGridColorFixed(QColor(153, 180, 209));
    ResultGrid()->Layout(columns, {Col::MakeGroup("DATE", Text("LitDate", "Date"), enquiry)});
    // Selected for code rather than for the user, and so missing from the list above. A key that
    // the mode does not select, such as Order_Line_Id outside the detail mode, gives a negative
    // index and is passed over.
    for (const char* key : {"Order_Number", "Order_Sub_Id", "Order_Sub_Status", "Order_Line_Id"})
        if (const int c = fgData->colIndex(QString::fromLatin1(key)); c >= 0)
            fgData->setColHidden(c, true);
    // Fitted on the lines alone: a group row repeats its first line's values.
    FitColumns();
    if (detail)
        groupDetailRows();
}

// Gathers the lines under collapsed group rows made on the freight column. This must come after
// FitColumns, and it does nothing when the column is absent.
void frmSalesOrderEnquiry::groupDetailRows()
{
    if (const int freight = fgData->colIndex(QStringLiteral("Freight_Cost")); freight >= 0)
        ResultGrid()->GroupCollapsed(freight);
}

// Changes the text of a cell in place on its way into the grid. A status code that is not in the
// table keeps its number, and columns other than these two are left untouched.
void frmSalesOrderEnquiry::rewrite(const QString& key, QString& value) const
{
    if (key.compare(QLatin1String("OrderSubStatus"), Qt::CaseInsensitive) == 0) {
        // Whole codes are compared, so "10" and "100" cannot be mixed up and the order of the
        // entries does not matter. The codes 0, 5, 10 and 20 are the ones used in the mode table.
        static const struct {
            const char *code, *key, *english;
        } names[] = {{"100", "Order0043", "Completed"}, {"10", "Order0046", "On Hold"}, {"20", "Order0047", "In Picking"},
                     {"5", "Order0096", "Quotation"},   {"0", "LitDraft", "Draft"},     {"-100", "Order0049", "Cancelled"}};
        for (const auto& n : names)
            if (value == QLatin1String(n.code)) {
                value = Text(n.key, n.english);
                return;
            }
        return;
    }
    if (key.compare(QLatin1String("Delivery_Address"), Qt::CaseInsensitive) == 0)
        modSalesEnquiry::JoinAddressLines(value);
}

// Asks the server for the date again instead of using m_today, which dates from loading and would
// be a day behind in a window left open overnight.
void frmSalesOrderEnquiry::MarkReviewDates()
{
    ResultGrid()->MarkDatesBefore(QStringLiteral("Hold_Review_Date"), modDatabase::GetServerDateTime().date());
}

void frmSalesOrderEnquiry::AfterSearch(int records)
{
    EnquiryWindow::AfterSearch(records);
    if (m_mode == ModeOnHold)
        MarkReviewDates();
}

// --- opening a delivery ---------------------------------------------------------------

void frmSalesOrderEnquiry::RowAction()
{
    trace(": cmdView_Click");
    FlexGrid& g = *fgData;
    if (g.rows() <= g.fixedRows())
        return;
    // A double click on a group row opens or closes it.
    if (sender() == ListGrid() && EnquiryGrid::ToggleGroupRow(g, g.row()))
        return;
    // Off while the delivery opens, so a second click cannot start another one. The guard switches
    // it on again however the method ends, through an early return or an exception too.
    cmdView()->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { cmdView()->setEnabled(true); });
    // From a heading the selection moves to the first data row, and from a group row to the line
    // below it, so the values read next belong to a real delivery line.
    if (g.row() < g.fixedRows())
        g.setRow(g.fixedRows());
    else if (g.isSubtotal(g.row()) && g.row() + 1 < g.rows())
        g.setRow(g.row() + 1);
    if (modAppPublic::TooManyFormsOpen(QStringLiteral("frmSalesOrders")))
        return;
    const int r = g.row();
    const QString number = g.textMatrix(r, g.colIndex(QStringLiteral("Order_Number"))).trimmed();
    const int sub = g.textMatrix(r, g.colIndex(QStringLiteral("Order_Sub_Id"))).toInt();
    QWidget* open = nullptr;
    // The lookup goes by order number without the sub id. If any delivery of the order is already
    // open, its window is brought to the front and no second one is opened.
    if (modAppPublic::FindSalesOrderForm(number, open) && open) {
        QWidget* frame = modForms::FrameOf(open);
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        open->setFocus();
        return;
    }
    // The edit mode comes from the mode table: 0 for the four status lists, 1 for the two
    // enquiries.
    modSalesEnquiry::OpenDelivery(*this, number, sub, modeRow(m_mode).editMode);
}

// --- after an order window has saved --------------------------------------------------

void frmSalesOrderEnquiry::traceResultState() const
{
    // Only writes to the trace. The record count and position are read just when the state is 1,
    // because ADO raises an error for them on a closed recordset, and the position only when there
    // is a current row.
    const ado::RecordsetPtr rs = Result();
    if (!rs) {
        modTrace::Trace(QStringLiteral("mRS is Nothing"));
    } else {
        modTrace::Trace(QStringLiteral("mRS is Not Nothing"));
        const int state = rs->State();
        static const std::pair<int, const char*> states[] = {
            {0, "Closed"}, {1, "Open"}, {2, "Connecting"}, {4, "Executing"}, {8, "Fetching"}};
        // Starts as the bare number, so a combined state such as 9, open and fetching, is still
        // traced although the table has no entry for it.
        QString stateText = QString::number(state);
        for (const auto& [n, t] : states)
            if (n == state)
                stateText = QString::fromLatin1(t);
        modTrace::Trace(QStringLiteral("mRS.State = ") + stateText);
        if (state == 1) {
            modTrace::Trace(QStringLiteral("mRS.RecordCount = ") + QString::number(rs->RecordCount()));
            const auto yes = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
            if (rs->BOF() || rs->Eof())
                modTrace::Trace(QStringLiteral("mRS.EOF = ") + yes(rs->Eof()) + u'\t' + QStringLiteral(" mRS.BOF = ")
                                + yes(rs->BOF()));
            else
                modTrace::Trace(QStringLiteral("mRS.AbsolutePosition = ") + QString::number(rs->AbsolutePosition()));
        }
    }
    modTrace::Trace(QStringLiteral("Requery rs: frmSalesOrderEnquiry.PopupHidden.mRS"));
}

// Runs the search again after an order window has gone, then puts back the sort and the selected
// row as far as they still exist. The numbered trace tags show how far it got.
void frmSalesOrderEnquiry::OnPopupHidden(const QVariant& Id)
{
    // A list the user has closed is not searched again.
    if (m_closed)
        return;
    const QString status = Id.toString();
    const auto tag = [this, &status](const char* t) { modTrace::Trace(windowTitle() + QString::fromLatin1(t) + QStringLiteral(" - ") + status); };
    tag(": PH1");
    clsListGrid* list = ListGrid();
    FlexGrid& g = *fgData;
    // Gives an empty text when the column is missing or no data row is selected, so the keys
    // before and after the refresh can be compared without further checks.
    const auto currentKey = [&g] {
        const int keyCol = g.colIndex(QStringLiteral("Order_Number_Sub_Id"));
        return keyCol >= 0 && g.row() >= g.fixedRows() && g.row() < g.rows() ? g.textMatrix(g.row(), keyCol) : QString();
    };
    const QString before = currentKey();
    // Position, sort column and sort order have to be taken before the refresh, which replaces the
    // rows they describe.
    list->RememberPosition();
    traceResultState();
    const int sortCol = list->SortCol(), sortOrder = list->SortOrder();
    // The first call fetches the rows afresh. The former sort is then put back and the second
    // call, with true, only sorts, so the position is restored on rows in their final order. If
    // the first call fails, all of this is left out.
    if (RefreshData(false)) {
        list->SetSort(sortCol, sortOrder);
        RefreshData(true);
        list->RestorePosition();
    }
    // The saved delivery left the list: the first row.
    if (g.rows() > g.fixedRows() && currentKey() != before)
        g.setRow(g.fixedRows());
    tag(": PH2");
    QApplication::processEvents();
    tag(": PH3");
    // Fetched only now, because processEvents may have run other handlers that replaced or dropped
    // the result.
    const ado::RecordsetPtr rs = Result();
    if (g.rows() > g.fixedRows() && rs) {
        tag(": PH4a");
        cmdView()->setEnabled(true);
        staInfo->showMessage(EnquiryGrid::ResultText(rs->RecordCount()));
    } else {
        tag(": PH4b");
        staInfo->showMessage(EnquiryGrid::ResultText(0));
        cmdView()->setEnabled(false);
    }
    tag(": PH5");
    // For this Id the remembered position is applied once more. Coming after the jump to the first
    // row, it has the last word on which row is selected.
    if (Id.toInt() == 10)
        list->RestorePosition();
    tag(": PH99");
}

// The base window may refuse the close, so m_closed is set only once the event is accepted. The
// object itself lives on, as the constructor turned off deletion on close.
void frmSalesOrderEnquiry::closeEvent(QCloseEvent* event)
{
    EnquiryWindow::closeEvent(event);
    if (event->isAccepted()) {
        trace(": F_U");
        m_closed = true;
    }
}

// --- export -------------------------------------------------------------------------------

std::vector<QStringList> frmSalesOrderEnquiry::ExportTitles() const
{
    // The lines describe the search in words above the exported rows. A full order number, or an
    // invoice number in an enquiry, stands alone, since BuildQuery ignores the other criteria in
    // those cases.
    trace(": cmdExport_Click");
    std::vector<QStringList> lines;
    const auto row = [](const ZqLabel* l, const QString& value) { return QStringList{l->Caption() + u' ' + value}; };
    if (orderNo->FullOrderNo()) {
        lines.push_back(row(lblOrderNo, orderNo->Formatted()));
    } else if (IsEnquiry() && !zqnoInvoiceNo->ValueIsNull()) {
        const qint64 invoice = qRound64(Money::fromVariant(zqnoInvoiceNo->Value()).toDouble());
        lines.push_back(row(lblInvoiceNo, QStringLiteral("%1").arg(invoice, 6, 10, QLatin1Char('0'))));
    } else {
        if (const QString number = orderNo->OrderNo(); !number.isEmpty()) {
            QString shown = orderNo->Formatted();
            // Stars stand for the part not typed. With one or two characters the empty middle is
            // filled, so a shown "12--" would become "12-******-**"; a longer number just gets two
            // stars at its end.
            if (number.size() <= 2)
                shown.replace(QStringLiteral("--"), QStringLiteral("-******-**"));
            else
                shown += QStringLiteral("**");
            lines.push_back(row(lblOrderNo, shown));
        }
        if (!BoundText(zqddUser).isEmpty())
            lines.push_back(row(lblUser, zqddUser->Text()));
        if (chkDates->isChecked())
            lines.push_back({zqddDates->Text() + QStringLiteral(": ") + c1DateFrom->Text() + u' ' + lblTo->Caption() + u' '
                             + c1DateTo->Text()});
        if (!BoundText(zqddCustomers).isEmpty()) {
            QStringList line =
                modSalesEnquiry::CustomerTitleLine(lblCustomer, zqddCustomers, lblDeliveryAddress, zqddDeliveryAddress);
            if (!BoundText(zqddBuyer).isEmpty()) {
                // The buyer belongs in the sixth cell, so shorter lines are padded first: a line
                // of two cells gets four empty ones before index 5 is written.
                while (line.size() < 6)
                    line.append(QString());
                line[5] = lblBuyer->Caption() + u' ' + zqddBuyer->Text();
            }
            lines.push_back(line);
        }
        if (!txtPORef->text().isEmpty())
            lines.push_back(row(lblPORef, txtPORef->text()));
        if (!BoundText(zqddCountries).isEmpty())
            lines.push_back(row(lblCountry, zqddCountries->Text()));
        // Left out for a status list, whose preset status the user cannot see or change in the
        // dropdown.
        if (IsEnquiry() && !BoundText(zqddStatus).isEmpty())
            lines.push_back(row(lblStatus, zqddStatus->Text()));
    }
    return clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
}
