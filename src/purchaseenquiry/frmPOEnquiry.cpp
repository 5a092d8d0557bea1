/*
 * Lists purchase orders in one of four modes: drafts, goods to receive, an order enquiry and an
 * enquiry by order line. The criteria controls feed BuildQuery, and SetupGrid lays out columns
 * whose keys match the aliases selected there, so the two must change together. m_mode decides the
 * columns, the status condition and whether the list searches by itself on load. m_today, read
 * from the server in OnLoad, is the basis of the default dates, and m_widths carries column widths
 * from one search to the next. A closed window is kept, and LoadForm resets it when it is loaded
 * again.
 */
#include "purchaseenquiry/frmPOEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXCurrencies.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryCriteria.h"
#include "shell/EnquiryDateRange.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <cmath>
#include <stdexcept>
#include <utility>

using EnquiryCriteria::BoundText;
using EnquiryCriteria::Label;
using EnquiryCriteria::Place;
using EnquiryCriteria::Text;

namespace {

const QString Amount = QStringLiteral("###,###,##0.00(");
const QString Qty = QStringLiteral("###,###,##0(");

// The words of one mode: key and english complete the window caption, viewKey and viewEnglish
// label the row action. Each pair goes to Text together.
struct ModeRow {
    int menu;
    const char *key, *english;
    const char *viewKey, *viewEnglish;
};
constexpr ModeRow Modes[] = {
    {frmPOEnquiry::ModeDraft, "POrder0006", "Draft", "cmdOpen", "Open"},
    {frmPOEnquiry::ModeAuthorised, "POrder0024", "Goods Received", "cmdOpen", "Open"},
    {frmPOEnquiry::ModeEnquiry, "LitEnquiry", "Enquiry", "cmdView", "&View"},
    {frmPOEnquiry::ModeDetail, "Order0073", "Detail Enquiry", "cmdView", "&View"},
};
const ModeRow& modeRow(int menu)
{
    for (const ModeRow& m : Modes)
        if (m.menu == menu)
            return m;
    // The fallback goes by position: index 2 is the ModeEnquiry row, so a row inserted before it
    // would change what an unknown mode shows.
    return Modes[2];
}

// One status code with its name. statusItem turns it into a branch of a CASE, and OnLoad turns the
// order statuses into rows of the status list.
struct StatusName {
    int code;
    const char *key, *english;
};
// The order statuses in the order of the status list.
constexpr StatusName OrderStatuses[] = {{100, "POrder0028", "Completed"}, {20, "POrder0031", "Lapsed"},
                                        {-100, "POrder0027", "Cancelled"}, {10, "POrder0007", "Authorised"},
                                        {-10, "POrder0032", "Aborted"},   {0, "POrder0006", "Draft"}};
// Line statuses have codes of their own; only 20 (Lapsed) also occurs among the order statuses, so
// each column needs its own table.
constexpr StatusName LineStatuses[] = {{200, "POrder0025", "Fulfilled"}, {201, "POrder0026", "Unfulfilled"},
                                       {202, "POrder0033", "Abandoned"}, {20, "POrder0031", "Lapsed"}};

// The translated name of a status code column, the names bound; a code
// outside the table shows its number.
template <size_t N>
void statusItem(EnquirySql& sql, const QString& column, const StatusName (&names)[N], const char* alias)
{
    // For the line statuses this gives CASE POL.PO_Line_Status WHEN 200 THEN ? WHEN 201 THEN ? and
    // so on. The codes are written into the text, while the names are bound, so they must be
    // collected in the order of their question marks.
    QString item = QStringLiteral("CASE ") + column;
    QVariantList values;
    for (const StatusName& s : names) {
        item += QStringLiteral(" WHEN ") + QString::number(s.code) + QStringLiteral(" THEN ?");
        values << Text(s.key, s.english);
    }
    // TO_CHAR makes the ELSE branch text like the names in the other branches; a CASE needs one
    // type throughout.
    item += QStringLiteral(" ELSE TO_CHAR(") + column + QStringLiteral(") END As ") + QString::fromLatin1(alias);
    sql.AppendValues(item, values);
}

// Today's rate of each currency of the rate list that has a usable one
// (the home currency never converts).
struct HomeRate {
    QString currency;
    double rate;
    // The direction of the conversion. With a rate of 1.25, a value of 100 becomes 125 when this
    // is true and 80 when it is false.
    bool multiply;
};
std::vector<HomeRate> homeRates()
{
    std::vector<HomeRate> out;
    ado::RecordsetPtr rs = modLDX::GetExchangeRates(true);
    // Collects the distinct codes first, because a currency may stand in the rate list more than
    // once and a second WHEN for it would never be reached.
    QStringList seen;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        if (const QString c = modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_CURRENCY")).Value()).trimmed();
            !c.isEmpty() && !seen.contains(c))
            seen << c;
    for (const QString& currency : std::as_const(seen)) {
        if (modLDX::IsHomeCurrency(currency) || !modLDX::HasExchangeRate(currency))
            continue;
        const double rate = modLDX::GetExchangeRate(currency);
        // A zero rate would make the statement divide by zero, and an infinite or NaN rate gives
        // no usable value. Such a currency is left out, so its values stay as stored.
        if (rate == 0 || !std::isfinite(rate))
            continue;
        out.push_back({currency, rate, modLDX::GetCurrencyConvOperator(currency) == u"*"});
    }
    return out;
}

// The value column in the home currency: each convertible currency by its
// rate, every other value as stored.
void homeValueItem(EnquirySql& sql, const std::vector<HomeRate>& rates, const QString& valueCol, const char* alias)
{
    // A CASE needs at least one WHEN, so without rates the plain column is selected under the same
    // alias.
    if (rates.empty()) {
        sql.Append(valueCol + QStringLiteral(" As ") + QString::fromLatin1(alias));
        return;
    }
    // The order's currency also governs the line values, whose valueCol comes from POL. One
    // multiplying rate gives CASE PO.Supplier_Currency WHEN ? THEN PO.Ordered_Total * ? ELSE
    // PO.Ordered_Total END, with the currency and then the rate bound.
    QString item = QStringLiteral("CASE PO.Supplier_Currency");
    QVariantList values;
    for (const HomeRate& r : rates) {
        item += QStringLiteral(" WHEN ? THEN ") + valueCol + (r.multiply ? QStringLiteral(" * ?") : QStringLiteral(" / ?"));
        values << r.currency << r.rate;
    }
    item += QStringLiteral(" ELSE ") + valueCol + QStringLiteral(" END As ") + QString::fromLatin1(alias);
    sql.AppendValues(item, values);
}

QString homeCurrencyCode()
{
    const ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
    return company->BOF() || company->Eof()
               ? QString()
               : modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
}

// Whatever non-blank text stands in QLA_CO_COMPLEX makes the company complex, even an "N". Without
// a company row the answer is false.
bool companyIsComplex()
{
    const ado::RecordsetPtr company = modCacheLookup::Rows(QStringLiteral("QLA_COMPANY"));
    return !(company->BOF() || company->Eof())
           && !modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_COMPLEX")).Value()).trimmed().isEmpty();
}

// Turns a field into text to show and passes it through the shared character translation; without
// that object the text stays as read.
QString readText(const QVariant& v)
{
    const QString text = modDatabase::NullToString(v);
    const clsCharTranslation* ct = GetSharedCharTranslation();
    return ct ? ct->CharTranslateStr(text) : text;
}

using Col = EnquiryGrid;

} // namespace

frmPOEnquiry::frmPOEnquiry(QWidget* parent) : EnquiryWindow(15300, 7455, parent)
{
    setObjectName(QStringLiteral("frmPOEnquiry"));
    // The main window keeps one window per mode across its close.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// Joins the general title and the name of the mode, in English for example "Purchase Orders -
// Draft". ExportTitles takes the window title over into the exported list.
QString frmPOEnquiry::FormCaption() const
{
    const ModeRow& m = modeRow(m_mode);
    return Text("LitPurchaseOrders", "Purchase Orders") + QStringLiteral(" - ") + Text(m.key, m.english);
}

QString frmPOEnquiry::RowActionCaption() const
{
    const ModeRow& m = modeRow(m_mode);
    return Text(m.viewKey, m.viewEnglish);
}

QString frmPOEnquiry::DefaultSort() const
{
    // The sort names are aliases of the statement. In the detail enquiry PO_Line_Id comes second,
    // so the lines of one order stay together in a fixed sequence, as the outline by order needs.
    return m_mode == ModeDetail ? QStringLiteral("[PONumber] Desc, PO_Line_Id Asc ") : QStringLiteral("[PONumber] Desc");
}

// --- load -------------------------------------------------------------------------

bool frmPOEnquiry::LoadForm()
{
    // A kept window loaded again after its close starts as a new one would.
    if (std::exchange(m_closed, false)) {
        // std::exchange has already cleared m_closed, so this reset runs once for each close.
        ResetSearch();
        m_widths.clear();
        orderNo->setOrderNo(QString());
        txtSuppRef->clear();
        chkHomeCurrency->setChecked(false);
        // Refills the lists and default values for the new opening; when it returns false the base
        // LoadForm is not reached.
        if (!OnLoad())
            return false;
    }
    const bool loaded = EnquiryWindow::LoadForm();
    // The draft and goods received lists fill themselves at once, while the enquiries wait for the
    // user's criteria. Searched() prevents a second search when one has already run.
    if (loaded && !IsEnquiry() && !Searched())
        SearchNow();
    return loaded;
}

// Creates the controls and connects their events. Captions, lists and default values follow in
// OnLoad and positions in LayoutCriteria, so nothing here may rely on them.
void frmPOEnquiry::BuildCriteria()
{
    lblOrderNo = NewLabel("lblOrderNo");
    orderNo = new LDXOrderNo(fraSelection);
    orderNo->setObjectName(QStringLiteral("LDXOrderNo"));
    orderNo->setPONumber(true);
    lblUser = NewLabel("lblUser");
    zqddUser = NewDropdown("zqddUser");
    lblSupplier = NewLabel("lblSupplier");
    zqddSupplier = NewDropdown("zqddSupplier");
    zqddSupplier->setAllowFilter(true);
    zqddSupplier->setAllowSorting(true);
    lblSuppRef = NewLabel("lblSuppRef");
    txtSuppRef = new QLineEdit(fraSelection);
    txtSuppRef->setObjectName(QStringLiteral("txtSuppRef"));
    lblCountry = NewLabel("lblCountry");
    zqddCountries = NewDropdown("zqddCountries");
    // One call makes the date controls and m_dates, which later sets the default range and adds
    // the date condition to the statement. std::tie assigns by position, so the members must keep
    // the order of the returned tuple.
    std::tie(chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, m_dates) = EnquiryCriteria::NewDateRange(fraSelection, this);
    lblContact = NewLabel("lblContact");
    zqddContact = NewDropdown("zqddContact");
    zqddContact->setAllowFilter(true);
    zqddContact->setAllowSorting(true);
    lblStatus = NewLabel("lblStatus");
    zqddStatus = NewDropdown("zqddStatus");
    chkHomeCurrency = new QCheckBox(fraFoot);
    chkHomeCurrency->setObjectName(QStringLiteral("chkHomeCurrency"));

    // The two frozen columns are the first two in SetupGrid, the hidden PO_Number and the visible
    // PONumber, so the order number stays in view when the list is scrolled sideways.
    ResultGrid()->SetFrozenCols(2);
    // Drafts show no received total and so need no group captions: one header row is enough where
    // the other lists have two. The row count is set before the fixed rows, which cannot exceed
    // it.
    if (m_mode == ModeDraft) {
        fgData->setRows(1);
        fgData->setFixedRows(1);
    }
    ListGrid()->SetKey(QStringLiteral("PO_Number"), clsListGrid::TextKey);

    // Qt emits clicked for the user's action but not for setChecked. Code that sets this box
    // therefore calls chkDates_Click itself, while LoadForm and OnLoad can untick the home
    // currency box without starting a search.
    connect(chkDates, &QCheckBox::clicked, this, [this] { modActionGuard::Run(*this, "chkDates_Click", [this] { chkDates_Click(); }); });
    connect(chkHomeCurrency, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkHomeCurrency_Click", [this] { chkHomeCurrency_Click(); }); });
    connect(zqddSupplier, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddSupplier_Click", [this] { zqddSupplier_Click(); }); });
    connect(zqddContact, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddContact_Click", [this] { zqddContact_Click(); }); });
    connect(orderNo, &LDXOrderNo::EnableControls, this, [this](bool& state) {
        // state is a reference owned by the sender; the handler works on a copy and leaves the
        // sender's flag as it is.
        const bool on = state;
        modActionGuard::Run(*this, "FullOrderNoChanged", [this, on] { FullOrderNoChanged(on); });
    });
    // Group rows open and close also while View is off (RowAction does it otherwise).
    connect(ListGrid(), &clsListGrid::EditRequested, this, [this] {
        if (!cmdView()->isEnabled())
            EnquiryGrid::ToggleGroupRow(*fgData, fgData->row());
    });
    connect(fgData, &FlexGrid::keyDown, this, [this](int& key, int) {
        if (key != 107 && key != 109)
            return;
        EnquiryGrid::ToggleGroupRow(*fgData, fgData->row());
        // key is passed by reference, so the sender sees 0 afterwards. This happens for the two
        // key codes on group rows and other rows alike, since the result of ToggleGroupRow is not
        // looked at.
        key = 0;
    });
}

// Fills captions, lists and default values, for a new window and again for a kept one. The
// supplier list comes before PopulateContacts, which reads the chosen supplier, and m_today comes
// before chkDates_Click, which may use it. Failures leave as exceptions; reaching the end returns
// true.
bool frmPOEnquiry::OnLoad()
{
    const bool enquiry = IsEnquiry();
    lblOrderNo->setCaption(Label("LitOrderNumber", "Order Number"));
    lblUser->setCaption(Label("POrder0008", "Our Buyer"));
    lblSupplier->setCaption(Label("LitSupplier", "Supplier"));
    lblSuppRef->setCaption(Label("POrder0004", "Supplier Reference"));
    lblCountry->setCaption(Label("POrder0016", "Delivered From"));
    lblContact->setCaption(Label("LitContact", "Contact"));
    lblStatus->setCaption(Label("LitOrderStatus", "Order Status"));
    chkHomeCurrency->setText(Text("POrder0015", "Show all values in the home currency"));
    EnquiryCriteria::SetDateRangeCaptions(chkDates, lblTo, c1DateFrom, c1DateTo);

    zqddUser->setBoundColumn(QStringLiteral("User_Id"));
    zqddUser->setRowSource(modGetRS::GetRS(QStringLiteral("PO_Buyers")));
    zqddUser->setSort(QStringLiteral("QLA_User_Id"));
    zqddUser->setColumnList(QStringLiteral("QLA_User_Id;QLA_User_Name"));
    // With -1 nothing is chosen: BoundText is then empty and BuildQuery adds no condition for the
    // buyer.
    zqddUser->setListIndex(-1);
    EnquiryCriteria::SetupAccounts(zqddSupplier, QStringLiteral("Suppliers"));
    PopulateContacts();
    EnquiryCriteria::SetupCountries(zqddCountries);

    // OnLoad can run again for a kept window, so the rows of the earlier load have to go first.
    zqddStatus->Clear();
    if (enquiry) {
        zqddStatus->setColumns(2);
        zqddStatus->setColKey(0, QStringLiteral("Name"));
        zqddStatus->setColKey(1, QStringLiteral("Status"));
        zqddStatus->setBoundColumn(QStringLiteral("Status"));
        const QString sep = zqddStatus->ListSeparator();
        // Each row holds the name and its code, such as "Draft" and 0. The hidden code is the
        // bound column; for Draft the bound text is "0", which is not empty and therefore still
        // counts as a chosen status.
        for (const StatusName& s : OrderStatuses)
            zqddStatus->AddItem(Text(s.key, s.english) + sep + QString::number(s.code));
        zqddStatus->setColHidden(QStringLiteral("Status"), true);
        zqddStatus->setListIndex(-1);
    }
    lblStatus->setVisible(enquiry);
    zqddStatus->setVisible(enquiry);

    zqddDates->Clear();
    zqddDates->setColumns(2);
    zqddDates->setColKey(0, QStringLiteral("Caption"));
    zqddDates->setColKey(1, QStringLiteral("Id"));
    zqddDates->setBoundColumn(QStringLiteral("Id"));
    const QString sep = zqddDates->ListSeparator();
    // The Ids tie this list to BuildQuery: "1" selects PO.Required_Date, and whatever else is
    // bound selects PO.PO_Date.
    zqddDates->AddItem(Text("Order0055", "Order Date") + sep + QStringLiteral("0"));
    zqddDates->AddItem(Text("POrder0010", "Required Date") + sep + QStringLiteral("1"));
    zqddDates->setColHidden(QStringLiteral("Id"), true);

    const QDateTime now = modDatabase::GetServerDateTime();
    // 30 December 1899 is day zero of OLE dates, the value an empty date turns into. The load
    // stops here, as default ranges built on such a day would be useless.
    if (!now.isValid() || now.date() <= QDate(1899, 12, 30))
        throw std::runtime_error("The server's date could not be read.");
    m_today = now.date();
    m_dates->SetDefaults(m_today);
    zqddDates->setListIndex(0);
    // The enquiries start with the date range switched on. The two other lists start without it,
    // so an old draft is still listed.
    chkDates->setChecked(enquiry);
    chkDates_Click();

    // Home-currency values only for a company that is not complex.
    chkHomeCurrency->setVisible(!companyIsComplex());
    // isHidden tells whether this box itself was hidden; isVisible would also be false while the
    // window is not yet shown. The tick must go, because BuildQuery looks only at the tick and
    // would still convert the values.
    if (chkHomeCurrency->isHidden())
        chkHomeCurrency->setChecked(false);
    FitToClientArea();
    return true;
}

// Positions are left, top, width and height in twips. Each control sits 300 below its label, in
// two bands: labels at 60 with controls at 360, then 840 with 1140.
void frmPOEnquiry::LayoutCriteria(int)
{
    Place(lblOrderNo, 120, 60, 1815, 255);
    Place(orderNo, 120, 360, 1815, 375);
    Place(lblUser, 2040, 60, 1335, 255);
    Place(zqddUser, 2040, 360, 1335, 375);
    Place(lblSupplier, 3480, 60, 3135, 255);
    Place(zqddSupplier, 3480, 360, 3135, 375);
    Place(lblSuppRef, 6720, 60, 1995, 255);
    Place(txtSuppRef, 6720, 360, 1995, 375);
    Place(lblCountry, 8820, 60, 2055, 255);
    Place(zqddCountries, 8820, 360, 2055, 375);
    EnquiryCriteria::PlaceDateRange(chkDates, zqddDates, c1DateFrom, lblTo, c1DateTo, 840);
    Place(lblContact, 4980, 840, 3735, 255);
    Place(zqddContact, 4980, 1140, 3735, 375);
    Place(lblStatus, 8820, 840, 2055, 255);
    Place(zqddStatus, 8820, 1140, 2055, 375);
    // Left edge and width are converted from twips, while top and height come from cmdExport,
    // already in pixels, so that the box lines up with the button.
    chkHomeCurrency->setGeometry(Twips::px(120), cmdExport->y(), Twips::px(4800), cmdExport->height());
}

void frmPOEnquiry::FirstActivation() { orderNo->setFocus(); }

// --- criteria events ------------------------------------------------------------------

void frmPOEnquiry::chkDates_Click()
{
    // On a false result the date kind and both dates return to their defaults, so a range entered
    // earlier does not linger. The defaults rest on the day read at load.
    if (!EnquiryCriteria::SwitchDateRange(chkDates, zqddDates, c1DateFrom, c1DateTo)) {
        zqddDates->setListIndex(0); // Order Date
        m_dates->SetDefaults(m_today, true);
    }
}

// The conversion is part of the statement and not of the grid, so a change of the box needs a new
// search.
void frmPOEnquiry::chkHomeCurrency_Click() { SearchNow(); }

void frmPOEnquiry::zqddSupplier_Click() { PopulateContacts(); }

void frmPOEnquiry::zqddContact_Click()
{
    const QString contact = BoundText(zqddContact);
    // Only a contact chosen without a supplier goes on. BuildQuery uses a contact only together
    // with a supplier, so the supplier is filled in from the contact's row.
    if (contact.isEmpty() || !BoundText(zqddSupplier).isEmpty())
        return;
    // The account has to be read now, because PopulateContacts clears the list and with it the
    // chosen row.
    const QString account = modDatabase::NullToString(zqddContact->ColValue(QStringLiteral("Account"))).trimmed();
    zqddSupplier->setBoundValue(account);
    PopulateContacts();
    // PopulateContacts has narrowed the list to the supplier and left nothing chosen, so the
    // contact is chosen again by the id saved at the start.
    zqddContact->setBoundValue(contact.toLongLong());
}

void frmPOEnquiry::FullOrderNoChanged(bool EnableState)
{
    // These criteria play no part once an exact order number is given, apart from the home
    // currency box, which concerns the values shown. The order number is not among them, so the
    // user can still change it and get the others back.
    for (QWidget* w : std::initializer_list<QWidget*>{zqddUser, zqddSupplier, zqddContact, zqddCountries, zqddStatus,
                                                      zqddDates, txtSuppRef, c1DateFrom, c1DateTo, chkDates,
                                                      chkHomeCurrency})
        modAppPublic::EnableControl(w, EnableState, true);
    // The loop has enabled the date controls regardless of the date box; this brings them back in
    // line with it.
    if (EnableState)
        chkDates_Click();
}

// Lists the contacts of the chosen supplier, or all contacts with the supplier's name in front
// when none is chosen. It ends with nothing chosen, so a caller that wants to keep a contact must
// set it again.
void frmPOEnquiry::PopulateContacts()
{
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Supplier_Contacts"));
    // Dots are taken out of the account, as in BuildQuery, so that it matches the stored form:
    // "12.345" is looked up as "12345".
    const QString supplier = BoundText(zqddSupplier).remove(u'.');
    if (!supplier.isEmpty())
        rs->setFilter(modCacheLookup::Criterion(QStringLiteral("Account"), supplier));
    zqddContact->Clear();
    // Names, telephone numbers and e-mail addresses may contain commas, semicolons or spaces. A
    // null character as separator keeps such a value in one column.
    const QString sep(QChar(0));
    zqddContact->setListSeparator(sep);
    zqddContact->setColumns(6);
    const char* const keys[] = {"Contact_Id", "Account", "Account_Name", "Contact_Name", "Telephone", "Email"};
    for (int c = 0; c < 6; ++c)
        zqddContact->setColKey(c, QString::fromLatin1(keys[c]));
    zqddContact->setBoundColumn(QStringLiteral("Contact_Id"));
    // BOF and Eof are both true only for an empty set, so MoveFirst runs only when there is a row.
    if (!rs->BOF() || !rs->Eof()) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            const QString account = modDatabase::NullToString(rs->Fields(QStringLiteral("Account")).Value()).trimmed();
            QString item = modDatabase::NullToString(rs->Fields(QStringLiteral("Contact_Id")).Value()) + sep;
            item += account + sep + readText(modLDX::GetAccountName(account)) + sep;
            for (const char* f : {"Contact_Name", "Telephone", "Email"})
                item += readText(rs->Fields(QString::fromLatin1(f)).Value()) + sep;
            zqddContact->AddItem(item);
        }
    }
    zqddContact->setColHidden(QStringLiteral("Contact_Id"), true);
    zqddContact->setColHidden(QStringLiteral("Account"), true);
    zqddContact->setColHidden(QStringLiteral("Account_Name"), !supplier.isEmpty());
    // Captions and shown columns are matched by position, so both lists add the supplier under the
    // same test. With a supplier chosen the name would be the same on each row and is left out.
    QStringList captions;
    if (supplier.isEmpty())
        captions << Text("LitSupplier", "Supplier");
    captions << Text("LitContact", "Contact") << Text("LitTelephone", "Telephone") << Text("LitEmail", "E-mail");
    QStringList shown;
    if (supplier.isEmpty())
        shown << QStringLiteral("Account_Name");
    shown << QStringLiteral("Contact_Name") << QStringLiteral("Telephone") << QStringLiteral("Email");
    zqddContact->setColumnList(shown.join(sep));
    zqddContact->setColumnCaptions(captions.join(sep));
    zqddContact->setListIndex(-1);
}

// The widths must be taken before the refresh, because SetupGrid sets the column widths anew.
void frmPOEnquiry::BeforeRefresh(bool) { storeWidths(); }

void frmPOEnquiry::storeWidths()
{
    // Before the first search the columns are not laid out yet, and their widths would displace
    // the defaults of SetupGrid.
    if (!Searched())
        return;
    // Keys are stored in lower case, the form SetupGrid looks up. Hidden columns are passed over,
    // so only widths the user can see are remembered.
    for (int c = 0; c < fgData->cols(); ++c)
        if (const QString key = fgData->colKey(c); !key.isEmpty() && !fgData->colHidden(c))
            m_widths.insert(key.toLower(), fgData->colWidth(c));
}

void frmPOEnquiry::ClearCriteria()
{
    orderNo->setOrderNo(QString());
    txtSuppRef->clear();
    zqddUser->setListIndex(-1);
    zqddSupplier->setListIndex(-1);
    // Runs after the supplier is cleared, so the list offers the contacts of all suppliers again.
    PopulateContacts();
    zqddCountries->setListIndex(-1);
    if (IsEnquiry())
        zqddStatus->setListIndex(-1);
    m_dates->SetDefaults(m_today, true);
    zqddDates->setListIndex(0); // Order Date
    chkDates->setChecked(IsEnquiry());
    chkDates_Click();
    // The widths are saved while the columns are still there; after Detach they could be lost.
    storeWidths();
    ResultGrid()->Detach();
    if (m_mode != ModeDraft) {
        // Leaves only the two header rows. The row count comes first, since the fixed rows must
        // fit into it; the draft list, with its single header row, does not take this branch.
        fgData->setRows(2);
        fgData->setFixedRows(2);
    }
    fgData->setEnabled(false);
    cmdView()->setEnabled(false);
    orderNo->setFocus();
    staInfo->clearMessage();
}

// --- the statement --------------------------------------------------------------------

EnquirySql frmPOEnquiry::BuildQuery() const
{
    // The statement is put together in the order of its text, because values are bound to question
    // marks by position. A part that is moved must take its values along.
    const QString own = modDatabase::OwnSchema();
    const bool detail = m_mode == ModeDetail;
    const bool home = chkHomeCurrency->isChecked();
    // The rates are read once and shared by the value columns and the currency column, so all of
    // them agree on which currencies are converted.
    const std::vector<HomeRate> rates = home ? homeRates() : std::vector<HomeRate>();
    // Either way the country name has to come out under the alias Name, the key of the country
    // column in SetupGrid.
    clsLanguage* lang = GetSharedLanguage();
    const QString country = lang ? lang->LGSDB(QStringLiteral("Name"), QStringLiteral("C"))
                                 : QStringLiteral("C.Name_0 As Name");

    // PO_Number stays as stored, for the row key and for opening the order. PONumber is the form
    // to show: "AB123456" becomes "AB-123456".
    EnquirySql out(QStringLiteral("Select PO.PO_Number, SubStr(PO.PO_Number, 1, 2) || '-' || substr(PO.PO_Number, 3, 6)"
                                  " As PONumber, PO.PO_Date, U.QLA_User_Id, E.Account_Name, SC.Contact_Name,"
                                  " PO.Contact_Id, PO.Supplier_Ref, ")
                   + country + QStringLiteral(", "));
    if (home) {
        homeValueItem(out, rates, QStringLiteral("PO.Ordered_Total"), "Ordered_Total");
        out.Append(QStringLiteral(", "));
        homeValueItem(out, rates, QStringLiteral("PO.Received_Total"), "Received_Total");
        // Converted and home values show the home currency, the others their own.
        QString item = QStringLiteral(", CASE WHEN PO.Supplier_Currency IS NULL OR PO.Supplier_Currency IN (?");
        // The home currency stands first in the IN list, which is therefore never empty, even
        // without rates. With two rates the values are home, first currency, second currency and
        // home again, for the THEN.
        QVariantList values{homeCurrencyCode()};
        for (const HomeRate& r : rates) {
            item += QStringLiteral(", ?");
            values << r.currency;
        }
        item += QStringLiteral(") THEN ? ELSE PO.Supplier_Currency END As Supplier_Currency");
        values << homeCurrencyCode();
        out.AppendValues(item, values);
    } else {
        out.Append(QStringLiteral("PO.Ordered_Total, PO.Received_Total, PO.Supplier_Currency"));
    }
    out.Append(QStringLiteral(", PO.Required_Date"));
    if (IsEnquiry()) {
        out.Append(QStringLiteral(", "));
        statusItem(out, QStringLiteral("PO.PO_Status"), OrderStatuses, "POStatus");
        out.Append(QStringLiteral(", PO.Updated_At"));
    }
    // These two columns have hidden counterparts in SetupGrid, which stand at the same place for
    // this mode.
    if (m_mode == ModeAuthorised)
        out.Append(QStringLiteral(", PO.Warehouse_Id, PO.Freight_Cost"));
    if (detail) {
        out.Append(QStringLiteral(", POL.PO_Line_Id, POL.Product_Code, POL.Supplier_Code, POL.Description,"
                                  " POL.Ordered_Qty, POL.Received_Qty, "));
        if (home) {
            homeValueItem(out, rates, QStringLiteral("POL.Ordered_Value"), "Ordered_Value");
            out.Append(QStringLiteral(", "));
            homeValueItem(out, rates, QStringLiteral("POL.Received_Value"), "Received_Value");
        } else {
            out.Append(QStringLiteral("POL.Ordered_Value, POL.Received_Value"));
        }
        out.Append(QStringLiteral(", "));
        statusItem(out, QStringLiteral("POL.PO_Line_Status"), LineStatuses, "POLineStatus");
    }
    // PO_Status as a bare code follows the named POStatus and is kept hidden in the grid. The left
    // joins keep an order whose buyer, contact, country or account is not found; it is listed with
    // those names empty.
    out.Append(QStringLiteral(", PO.PO_Status From ") + own + QStringLiteral(".Purch_Orders PO Left Join ") + own
               + QStringLiteral(".Users U On PO.Buyer_Id = U.User_Id Left Join ") + own
               + QStringLiteral(".Supplier_Contacts SC On PO.Contact_Id = SC.Contact_Id Left Join ") + own
               + QStringLiteral(".Countries C On PO.Supplier_Country = C.Code"
                                " Left Join VOLMAR.KRTG01 E On E.G01_DBKey = PO.Company || PO.Account || '00'"));
    // Each order line gives a row that repeats the order's columns, so an order with three lines
    // comes three times. An order without lines still gives one row, with the line columns empty.
    if (detail)
        out.Append(QStringLiteral(" Left Join ") + own
                   + QStringLiteral(".Purch_Order_Lines POL On POL.Company = PO.Company And POL.PO_Number = PO.PO_Number"));
    // The company condition stands outside the choice below, so even an exact order number finds
    // only orders of the session's company.
    out.Append(QStringLiteral(" Where PO.Company = ?"), modSession::SessionCompany());

    const QString number = orderNo->OrderNo();
    // More than two characters count as an exact number, and "AB" alone means all orders that
    // begin with it. In the exact case dates and status are ignored too, so a number typed in the
    // draft list also finds a completed order.
    if (orderNo->FullOrderNo() || number.size() > 2) {
        // A number of its own finds that order whatever else is chosen.
        out.AndEquals(QStringLiteral("PO.PO_Number"), number);
    } else {
        if (!number.isEmpty())
            out.AndBeginsWith(QStringLiteral("PO.PO_Number"), number.left(2));
        if (const QString buyer = BoundText(zqddUser); !buyer.isEmpty())
            out.AndEquals(QStringLiteral("PO.Buyer_Id"), buyer.toLongLong());
        if (QString supplier = BoundText(zqddSupplier); !supplier.isEmpty()) {
            out.AndEquals(QStringLiteral("PO.Account"), supplier.remove(u'.'));
            // A contact counts only beneath a supplier; zqddContact_Click sees to it that choosing
            // a contact brings its supplier along.
            if (const QString contact = BoundText(zqddContact); !contact.isEmpty())
                out.AndEquals(QStringLiteral("PO.Contact_Id"), contact.toLongLong());
        }
        if (const QString ref = txtSuppRef->text(); !ref.isEmpty())
            out.AndBeginsWith(QStringLiteral("PO.Supplier_Ref"), ref, true);
        if (const QString code = BoundText(zqddCountries); !code.isEmpty())
            out.AndEquals(QStringLiteral("PO.Supplier_Country"), code);
        // A status chosen in an enquiry is the condition; with none chosen an enquiry lists orders
        // of every status. The other two modes are tied to the codes 0 (Draft) and 10 (Authorised)
        // of OrderStatuses.
        if (const QString status = IsEnquiry() ? BoundText(zqddStatus) : QString(); !status.isEmpty())
            out.AndEquals(QStringLiteral("PO.PO_Status"), status.toLongLong());
        else if (m_mode == ModeDraft)
            out.AndEquals(QStringLiteral("PO.PO_Status"), 0);
        else if (m_mode == ModeAuthorised)
            out.AndEquals(QStringLiteral("PO.PO_Status"), 10);
        m_dates->AppendTo(out, BoundText(zqddDates) == u"1" ? QStringLiteral("PO.Required_Date")
                                                             : QStringLiteral("PO.PO_Date"));
    }
    // Comes after the last piece has been added, so that the conversion sees the complete
    // statement.
    out.ConvertDialect();
    return out;
}

// --- the grid -------------------------------------------------------------------------

void frmPOEnquiry::SetupGrid()
{
    const int mode = m_mode;
    // The position of the mode's number within each row of the width table; a mode not named here
    // takes the last one.
    const int list = mode == ModeDraft ? 0 : mode == ModeAuthorised ? 1 : mode == ModeEnquiry ? 2 : 3;
    clsPublic* pub = GetSharedPublic();
    const QString dateTime = pub ? pub->GetShortDateTimeFormat(0) : QStringLiteral("dd/mm/yy HH:mm");
    const QString date = pub ? pub->GetShortDateFormat(0) : QStringLiteral("dd/mm/yy");
    const int left = FlexGrid::AlignLeftCenter, right = FlexGrid::AlignRightCenter;
    struct Width {
        const char* key;
        int widths[4];
    };
    // Default widths (twips) of lists 2 / 4 / 5 / 6; 0 where the list has no such column.
    static const Width widths[] = {
        {"PONumber", {1110, 1110, 1110, 1110}},        {"PO_Date", {1290, 1290, 1290, 930}},
        {"QLA_User_Id", {630, 630, 630, 450}},         {"Account_Name", {3000, 3000, 2500, 800}},
        {"Contact_Name", {2000, 1600, 1140, 300}},     {"Supplier_Ref", {2000, 1600, 1140, 200}},
        {"Name", {2000, 1600, 1140, 200}},             {"Ordered_Total", {1200, 1200, 1200, 1200}},
        {"Received_Total", {0, 1200, 1200, 1200}},     {"Supplier_Currency", {550, 550, 550, 550}},
        {"Required_Date", {900, 900, 900, 900}},       {"POStatus", {0, 0, 900, 900}},
        {"Updated_At", {0, 0, 900, 900}},              {"Product_Code", {0, 0, 0, 700}},
        {"Supplier_Code", {0, 0, 0, 700}},             {"Description", {0, 0, 0, 950}},
        {"Ordered_Qty", {0, 0, 0, 850}},               {"Received_Qty", {0, 0, 0, 850}},
        {"Ordered_Value", {0, 0, 0, 850}},             {"Received_Value", {0, 0, 0, 850}},
        {"POLineStatus", {0, 0, 0, 900}},
    };
    // The columns in the statement's order, so that the order columns stay
    // in front of Updated_At for the outline of the detail enquiry.
    std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("PO_Number", "", "", "", {}, left, true),
        Col::MakeColumn("PONumber", "Order0059", "Order No.", "", {}, left),
        Col::MakeColumn("PO_Date", "Order0055", "Order Date", "", dateTime, left),
        Col::MakeColumn("QLA_User_Id", "LitBuyer", "Buyer", "", {}, left),
        Col::MakeColumn("Account_Name", "LitSupplier", "Supplier", "", {}, left),
        Col::MakeColumn("Contact_Name", "LitContact", "Contact", "", {}, left),
        Col::MakeColumn("Contact_Id", "", "", "", {}, left, true),
        Col::MakeColumn("Supplier_Ref", "POrder0009", "Ref.", "", {}, left),
        Col::MakeColumn("Name", "LitCountry", "Country", "", {}, left),
        Col::MakeColumn("Ordered_Total", "POrder0013", "Ordered", "TOTAL", Amount, right),
        Col::MakeColumn("Received_Total", "POrder0014", "Received", "TOTAL", Amount, right, mode == ModeDraft),
        Col::MakeColumn("Supplier_Currency", "LitCurrency", "Currency", "", {}, left),
        Col::MakeColumn("Required_Date", "POrder0010", "Required Date", "", date, left),
    };
    // These come before the line columns, so Updated_At is the last visible column that belongs to
    // the order, the one the outline is built on.
    if (IsEnquiry()) {
        columns.push_back(Col::MakeColumn("POStatus", "LitStatus", "Status", "UPDATED", {}, left));
        columns.push_back(Col::MakeColumn("Updated_At", "LitDate", "Date", "UPDATED", date, left));
    }
    if (mode == ModeAuthorised) {
        columns.push_back(Col::MakeColumn("Warehouse_Id", "", "", "", {}, left, true));
        columns.push_back(Col::MakeColumn("Freight_Cost", "", "", "", {}, right, true));
    }
    if (mode == ModeDetail) {
        columns.push_back(Col::MakeColumn("PO_Line_Id", "", "", "", {}, left, true));
        columns.push_back(Col::MakeColumn("Product_Code", "POrder0002", "Our Code", "", {}, left));
        columns.push_back(Col::MakeColumn("Supplier_Code", "LitSuppliersCode", "Supplier's Code", "", {}, left));
        columns.push_back(Col::MakeColumn("Description", "LitDescription", "Description", "", {}, left));
        columns.push_back(Col::MakeColumn("Ordered_Qty", "POrder0013", "Ordered", "QTY", Qty, right));
        columns.push_back(Col::MakeColumn("Received_Qty", "POrder0014", "Received", "QTY", Qty, right));
        columns.push_back(Col::MakeColumn("Ordered_Value", "POrder0013", "Ordered", "VALUE", Amount, right));
        columns.push_back(Col::MakeColumn("Received_Value", "POrder0014", "Received", "VALUE", Amount, right));
        columns.push_back(Col::MakeColumn("POLineStatus", "POrder0030", "Line Status", "", {}, left));
    }
    columns.push_back(Col::MakeColumn("PO_Status", "", "", "", {}, left, true));

    ResultGrid()->ApplyColours();
    // In the detail enquiry alternate rows take the normal background. This follows ApplyColours
    // so that a colour set there does not replace it.
    if (mode == ModeDetail)
        fgData->setBackColorAlternate(fgData->backColor());
    // The group codes are those given to MakeColumn above. Drafts turn the TOTAL group off, since
    // only the ordered total is visible there.
    ResultGrid()->Layout(columns, {Col::MakeGroup("TOTAL", Text("Order0033", "Total Value"), mode != ModeDraft),
                                   Col::MakeGroup("UPDATED", QStringLiteral("Last Updated")),
                                   Col::MakeGroup("QTY", Text("LitQuantity", "Quantity")),
                                   Col::MakeGroup("VALUE", Text("Order0017", "Line Value"))});
    // The value columns of a pair do not merge down into their group caption.
    for (const char* key : {"Ordered_Qty", "Received_Qty", "Ordered_Value", "Received_Value"})
        if (const int c = fgData->colIndex(QString::fromLatin1(key)); c >= 0)
            fgData->setMergeCol(c, false);
    for (const Width& w : widths) {
        const int c = fgData->colIndex(QString::fromLatin1(w.key));
        if (c < 0 || w.widths[list] == 0)
            continue;
        // Kept widths come from the grid itself and go back unchanged; only the defaults are in
        // twips and need converting. The lookup uses lower case, as storeWidths does.
        const auto kept = m_widths.constFind(QString::fromLatin1(w.key).toLower());
        fgData->setColWidth(c, kept != m_widths.constEnd() ? *kept : Twips::px(w.widths[list]));
    }
    // Groups the rows on the order columns, which repeat on each line, up to Updated_At. The
    // columns must already be laid out, since the index is found by key.
    if (mode == ModeDetail)
        ResultGrid()->GroupCollapsed(fgData->colIndex(QStringLiteral("Updated_At")));
    // The enquiries also list completed and cancelled orders, for which a past required date says
    // nothing, so the layout marks dates only for the other two lists.
    if (!IsEnquiry())
        MarkOverdueRequiredDates();
}

void frmPOEnquiry::MarkOverdueRequiredDates()
{
    // With header rows alone the server is not asked. The date is read anew rather than taken from
    // m_today, so a window left open past midnight goes by the current day.
    if (fgData->rows() > fgData->fixedRows())
        ResultGrid()->MarkDatesBefore(QStringLiteral("Required_Date"), modDatabase::GetServerDateTime().date());
}

bool frmPOEnquiry::canOpenOrders() const { return modForms::IsFormAvailable(QStringLiteral("frmPurchOrders")); }

void frmPOEnquiry::AfterSearch(int records)
{
    // The base class comes first; the test below then has the last word on the View button and can
    // only switch it off.
    EnquiryWindow::AfterSearch(records);
    // Until the purchase order window exists nothing opens.
    if (!canOpenOrders())
        cmdView()->setEnabled(false);
}

// --- opening an order -----------------------------------------------------------------

void frmPOEnquiry::RowAction()
{
    FlexGrid& g = *fgData;
    // Only header rows, so there is no order to open.
    if (g.rows() <= g.fixedRows())
        return;
    // A double click on a group row opens or closes it.
    if (sender() == ListGrid() && g.row() >= g.fixedRows() && EnquiryGrid::ToggleGroupRow(g, g.row()))
        return;
    cmdView()->setEnabled(false);
    // The button is off while an order is being opened, so a second click cannot start another.
    // The guard enables it again on each way out, including the early return and an exception.
    const auto enableAgain = qScopeGuard([this] { cmdView()->setEnabled(true); });
    // The order number is read from a data row: from a header row the selection goes to the first
    // row below the headers, and from a group row to the line beneath it.
    if (g.row() < g.fixedRows())
        g.setRow(g.fixedRows());
    else if (g.isSubtotal(g.row()) && g.row() + 1 < g.rows())
        g.setRow(g.row() + 1);
    const QString number = g.textMatrix(g.row(), g.colIndex(QStringLiteral("PO_Number"))).trimmed();
    QWidget* order = nullptr;
    // Stays false if the call by name below does not reach a method, and the window is then
    // deleted.
    bool opened = false;
    {
        // The busy pointer lasts until the end of this block, so it is gone before the order
        // window is shown.
        clsBusyPointer busy;
        order = OpenDocument(QStringLiteral("frmPurchOrders"));
        if (!order)
            return;
        // The order window is known here only as a QWidget, so the method is called by name and
        // must be invokable with exactly these types. The direct connection runs it at once, so
        // opened is set when the call returns. The last argument is 1 from an enquiry and 0
        // otherwise.
        QMetaObject::invokeMethod(order, "OpenExistingOrder", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                  Q_ARG(QString, number), Q_ARG(int, IsEnquiry() ? 1 : 0));
    }
    // An order that did not open is never shown, and its window would be left over if it were not
    // deleted here.
    if (opened)
        ShowDocument(order);
    else
        delete order;
}

// --- after a purchase order window has finished ---------------------------------------

void frmPOEnquiry::showResultState()
{
    const ado::RecordsetPtr rs = Result();
    // Both are needed: a result and at least one row below the headers. Otherwise the message
    // counts 0 records and the grid and the View button are off.
    const bool any = rs && fgData->rows() > fgData->fixedRows();
    staInfo->showMessage(EnquiryGrid::ResultText(any ? rs->RecordCount() : 0));
    fgData->setEnabled(any);
    cmdView()->setEnabled(any && canOpenOrders());
}

void frmPOEnquiry::OnPopupHidden(const QVariant&)
{
    // A list the user has closed, or one never searched, has nothing to show again.
    if (m_closed || !Result())
        return;
    // Every failure is this list's own: it never reaches the purchase order window.
    try {
        // The position and the widths are taken from the old rows, so both steps come before
        // RequeryData. The position is restored last, when the new rows are in place.
        ListGrid()->RememberPosition();
        modTrace::Trace(QStringLiteral("Requery rs: frmPOEnquiry.PopupHidden.dbsData.Recordset"));
        storeWidths();
        if (!RequeryData())
            return;
        showResultState();
        MarkOverdueRequiredDates();
        ListGrid()->RestorePosition();
    } catch (const std::exception& e) {
        // The failure may have come while drawing was switched off; without this the grid would
        // stay frozen behind the message.
        fgData->setRedraw(true);
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, windowTitle(), QString(), 0, Describe(e));
    }
}

void frmPOEnquiry::closeEvent(QCloseEvent* event)
{
    // The base class may refuse the close, so the event is looked at only afterwards. Setting
    // m_closed for a refused close would reset a window still in use at its next load and stop its
    // refresh after an order closes.
    EnquiryWindow::closeEvent(event);
    if (event->isAccepted())
        m_closed = true;
}

// --- export -------------------------------------------------------------------------------

std::vector<QStringList> frmPOEnquiry::ExportTitles() const
{
    // Puts the criteria into words above an exported list, by the same rule as BuildQuery: a full
    // order number stands alone, otherwise each criterion in use gets a line.
    std::vector<QStringList> lines;
    const auto row = [](const ZqLabel* l, const QString& value) { return QStringList{l->Caption() + u' ' + value}; };
    bool contactLine = false;
    if (orderNo->FullOrderNo()) {
        lines.push_back(row(lblOrderNo, orderNo->Formatted()));
    } else {
        if (!BoundText(zqddUser).isEmpty())
            lines.push_back(row(lblUser, zqddUser->Text()));
        if (chkDates->isChecked())
            lines.push_back({zqddDates->Text() + QStringLiteral(": ") + c1DateFrom->Text() + u' ' + lblTo->Caption() + u' '
                             + c1DateTo->Text()});
        // Three or more characters that are not yet a full number get "**" after the formatted
        // number; a prefix of one or two characters is shown without it.
        if (const QString number = orderNo->OrderNo(); !number.isEmpty())
            lines.push_back(row(lblOrderNo, orderNo->Formatted() + (number.size() >= 3 ? QStringLiteral("**") : QString())));
        if (!BoundText(zqddSupplier).isEmpty()) {
            QStringList line = row(lblSupplier, zqddSupplier->Text());
            if (!BoundText(zqddContact).isEmpty()) {
                // Three empty cells move the contact to the fifth cell of the supplier's line,
                // hence the width of 5 below.
                line << QString() << QString() << QString() << lblContact->Caption() + u' ' + zqddContact->Text();
                contactLine = true;
            }
            lines.push_back(line);
        }
        if (!txtSuppRef->text().isEmpty())
            lines.push_back(row(lblSuppRef, txtSuppRef->text()));
        if (!BoundText(zqddCountries).isEmpty())
            lines.push_back(row(lblCountry, zqddCountries->Text()));
        if (IsEnquiry() && !BoundText(zqddStatus).isEmpty())
            lines.push_back(row(lblStatus, zqddStatus->Text()));
    }
    std::vector<QStringList> titles = clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
    const bool home = chkHomeCurrency->isChecked();
    // All title rows are filled up to one width: 8 cells when the home currency text is needed, 5
    // with a contact, otherwise 1. Longer rows are not cut.
    const int width = home ? 8 : contactLine ? 5 : 1;
    for (QStringList& r : titles)
        while (r.size() < width)
            r.append(QString());
    // Index 7 is the eighth cell, which exists because home has made the width 8.
    if (home && !titles.empty())
        titles.back()[7] = chkHomeCurrency->text();
    return titles;
}
