/*
 * Builds the criteria panel of an enquiry on credit notes, turns the filled boxes into one bound
 * SQL statement and shows the result as lines under collapsed nodes. The strongest filled
 * criterion wins: credit-note number, then invoice number, then full order number, and only
 * without these do the remaining boxes combine; the export heading follows the same choice. A
 * window with an invoice number set before the load is locked: its criteria are filled in and
 * disabled, and it searches once during the load. The server's date is read at load and kept,
 * because the date boxes go back to defaults based on it. Opening a row asks a separate returns
 * window to load the credit note and shows that window only if this succeeds.
 */
#include "returns/frmReturnsEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "core/modLDXAddresses.h"
#include "core/modSession.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "salesenquiry/modSalesEnquiry.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/EnquiryDateRange.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modPopups.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <stdexcept>

using modSalesEnquiry::BoundText;
using modSalesEnquiry::Label;
using modSalesEnquiry::Place;
using modSalesEnquiry::Text;

namespace {

using Col = EnquiryGrid;

// The credit-note columns 0 to 5 repeat on every line; a node row groups them.
constexpr int CreditNoteColumns = 6;

} // namespace

// The criteria controls are not made here but in BuildCriteria, so their pointers are null until
// that has run.
frmReturnsEnquiry::frmReturnsEnquiry(QWidget* parent) : EnquiryWindow(13950, 7455, parent)
{
    setObjectName(QStringLiteral("frmReturnsEnquiry"));
}

QString frmReturnsEnquiry::FormCaption() const
{
    return Text("LitReturns", "Returns") + QStringLiteral(" - ") + Text("LitEnquiry", "Enquiry");
}

QString frmReturnsEnquiry::RowActionCaption() const { return Text("cmdView", "&View"); }

// --- the criteria -----------------------------------------------------------------

void frmReturnsEnquiry::BuildCriteria()
{
    lblCreditNo = NewLabel("lblCreditNo");
    zqnoReturnNo = NewDocumentNumberBox(fraSelection, QStringLiteral("zqnoReturnNo"));
    lblUser = NewLabel("lblUser");
    zqddUser = NewDropdown("zqddUser");
    lblCustomer = NewLabel("lblCustomer");
    zqddCustomers = NewDropdown("zqddCustomers");
    zqddCustomers->setAllowFilter(true);
    zqddCustomers->setAllowSorting(true);
    lblDeliveryAddress = NewLabel("lblDeliveryAddress");
    zqddDeliveryAddress = NewDropdown("zqddDeliveryAddress");
    chkReturnDate = new QCheckBox(fraSelection);
    chkReturnDate->setObjectName(QStringLiteral("chkReturnDate"));
    // Ticked before any signal is connected. The handler below listens to clicked, which Qt sends
    // for a user's click but not for setChecked, so code that sets the tick must call
    // chkReturnDate_Click itself, as ClearCriteria does.
    chkReturnDate->setChecked(true);
    c1ReturnFrom = new TDBDate(fraSelection);
    c1ReturnFrom->setObjectName(QStringLiteral("c1ReturnFrom"));
    lblTo = NewLabel("lblTo");
    c1ReturnTo = new TDBDate(fraSelection);
    c1ReturnTo->setObjectName(QStringLiteral("c1ReturnTo"));
    // Holds both date boxes and the tick together: OnLoad gives it the default dates and
    // BuildQuery lets it add its own condition.
    m_dates = new EnquiryDateRange(c1ReturnFrom, c1ReturnTo, chkReturnDate, this);
    lblOrderNo = NewLabel("lblOrderNo");
    orderNo = new LDXOrderNo(fraSelection);
    orderNo->setObjectName(QStringLiteral("LDXOrderNo"));
    lblInvoiceNo = NewLabel("lblInvoiceNo");
    zqnoInvoiceNo = NewDocumentNumberBox(fraSelection, QStringLiteral("zqnoInvoiceNo"));
    lblReason = NewLabel("lblReason");
    zqddReason = NewDropdown("zqddReason");

    // SetupGrid reads this count back: the node colour starts at column 1, so the frozen
    // credit-note number keeps the ordinary background.
    ResultGrid()->SetFrozenCols(1);
    fgData->setGridColorFixed(QColor(153, 180, 209));
    clsListGrid* list = ListGrid();
    list->SetKey(QStringLiteral("Return_Number"), clsListGrid::TextKey);
    // The credit-note columns sort the result; the line columns are the grid's own.
    list->SetSortableColumns({0, 1, 2, 3, 4, 5});
    list->SetGridSortsOtherColumns(true);
    // Changes the value in place and only for the address column; the key is compared without
    // regard to case. Other columns pass through untouched.
    list->SetValueRewrite([](int, const QString& key, QString& value) {
        if (key.compare(QLatin1String("Delivery_Address"), Qt::CaseInsensitive) == 0)
            modSalesEnquiry::JoinAddressLines(value);
    });
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 360;
    // The entries name columns by their key, so a key renamed in SetupGrid must be renamed here
    // too.
    plan.giveWay = {{QStringLiteral("Account_Name"), 2400, 30, 3900},
                    {QStringLiteral("Delivery_Address"), 2700, 30, 10000},
                    {QStringLiteral("Product_Name"), 2400, 30, 3900}};
    Fitter().SetPlan(plan);

    connect(chkReturnDate, &QCheckBox::clicked, this,
            [this] { modActionGuard::Run(*this, "chkReturnDate_Click", [this] { chkReturnDate_Click(); }); });
    connect(zqnoReturnNo, &ZqNumber::Change, this,
            [this] { modActionGuard::Run(*this, "zqnoReturnNo_Change", [this] { zqnoReturnNo_Change(); }); });
    connect(zqddCustomers, &ZqDropdown::Click, this,
            [this](int) { modActionGuard::Run(*this, "zqddCustomers_Click", [this] { zqddCustomers_Click(); }); });
    // A double click toggles a node before it views anything.
    disconnect(list, &clsListGrid::EditRequested, this, nullptr);
    // The earlier connections of this signal to the window have just been removed, so a double
    // click runs fgData_DblClick alone and not a row action as well.
    connect(list, &clsListGrid::EditRequested, this,
            [this] { modActionGuard::Run(*this, "fgData_DblClick", [this] { fgData_DblClick(); }); });
}

void frmReturnsEnquiry::SetCaptions()
{
    lblCreditNo->setCaption(Label("Return0001", "Credit No."));
    lblUser->setCaption(Label("LitUser", "User"));
    chkReturnDate->setText(Text("Return0007", "Returned Date"));
    lblTo->setCaption(Text("LitTo", "to"));
    lblCustomer->setCaption(Label("LitCustomer", "Customer"));
    lblDeliveryAddress->setCaption(Label("LitDeliveryAddress", "Delivery Address"));
    lblOrderNo->setCaption(Label("LitOrderNumber", "Order Number"));
    lblInvoiceNo->setCaption(Label("Order0028", "Invoice No."));
    lblReason->setCaption(Label("Return0009", "Reason for Return"));
    cmdSearchNow->setText(Text("cmdSearchNow", "&Search Now"));
    cmdNewSearch->setText(Text("cmdNewSearch", "&New Search"));
    const QString weekdays = modAppPublic::GetWeekdayNames();
    c1ReturnFrom->setWeekdayNames(weekdays);
    c1ReturnTo->setWeekdayNames(weekdays);
}

// Fills the lists and dates in a fixed order. The first chkReturnDate_Click only sets the boxes'
// enabled state, since m_today is not yet valid; the lists follow, then the server's date and the
// defaults, and the locking comes last.
bool frmReturnsEnquiry::OnLoad()
{
    SetCaptions();
    chkReturnDate_Click();

    modSalesEnquiry::SetupCustomers(zqddCustomers);
    zqddUser->setBoundColumn(QStringLiteral("User_Id"));
    zqddUser->setRowSource(modGetRS::GetRS(QStringLiteral("Users")));
    zqddUser->setSort(QStringLiteral("QLA_User_Id"));
    zqddUser->setColumnList(QStringLiteral("QLA_User_Id;QLA_User_Name"));
    // Index -1 leaves the list without a choice, which BuildQuery sees as an empty bound value and
    // so adds no condition for it.
    zqddUser->setListIndex(-1);
    zqddReason->setBoundColumn(QStringLiteral("Return_Reason_Id"));
    zqddReason->setRowSource(modGetRS::GetRS(QStringLiteral("Return_Reasons")));
    zqddReason->setSort(QStringLiteral("Return_Reason_Id"));
    zqddReason->setColumnList(QStringLiteral("Return_Reason"));
    zqddReason->setListIndex(-1);
    // Run once with no customer chosen, so the address list starts in the state that matches an
    // empty customer box.
    zqddCustomers_Click();

    // 30 December 1899 is day zero of OLE dates, so a result on or before it counts as no date at
    // all. The load stops here instead of building default ranges on it.
    const QDateTime now = modDatabase::GetServerDateTime();
    if (!now.isValid() || now.date() <= QDate(1899, 12, 30))
        throw std::runtime_error("The server's date could not be read.");
    m_today = now.date();
    m_dates->SetDefaults(m_today);
    chkReturnDate_Click();

    // Must follow the last chkReturnDate_Click: that call enables the date boxes while the box is
    // ticked and would undo part of the locking.
    if (Locked())
        lockCriteria();
    return true;
}

void frmReturnsEnquiry::lockCriteria()
{
    // The dashes go first, so 12-345678-01 becomes 1234567801: the left 8 characters give 12345678
    // and the right 2 give 01. With 8 characters or fewer the sub-number stays empty.
    const QString number = QString(m_orderNo).remove(u'-');
    orderNo->setOrderNo(number.left(8));
    orderNo->setOrderSubId(number.size() > 8 ? number.right(2) : QString());
    // This box drives the locked search. BuildQuery tests the invoice number before the order
    // number, so the order number set above is there to be seen, not to narrow the result.
    zqnoInvoiceNo->setValue(m_invoiceNo);
    for (QWidget* w : otherCriteria())
        modAppPublic::EnableControl(w, false, true);
    for (QWidget* w : std::initializer_list<QWidget*>{zqnoReturnNo, zqnoInvoiceNo, orderNo})
        modAppPublic::EnableControl(w, false, true);
    orderNo->setReadOnly(true);
    // The one search of a locked window is started by LoadForm, so both buttons are switched off.
    cmdSearchNow->setEnabled(false);
    cmdNewSearch->setEnabled(false);
    cmdExport->hide();
}

// Lets the base class load first and gives up if that fails. Only a locked window then searches by
// itself, and the Searched test keeps a repeated load from running the query again.
bool frmReturnsEnquiry::LoadForm()
{
    if (!EnquiryWindow::LoadForm())
        return false;
    if (Locked() && !Searched()) {
        FitToClientArea();
        RefreshData(false);
    }
    return true;
}

bool frmReturnsEnquiry::SearchNow()
{
    // The result is kept until the window has been marked, so a search that returns false marks it
    // just as one that returns true.
    const bool found = EnquiryWindow::SearchNow();
    MarkSearched();
    return found;
}

// An ordinary window starts in the credit-note box. In a locked one the criteria are disabled, so
// the focus goes to the grid, and only if it has rows below the heading.
void frmReturnsEnquiry::FirstActivation()
{
    if (!Locked()) {
        zqnoReturnNo->setFocus();
        return;
    }
    MarkSearched();
    if (fgData->rows() > fgData->fixedRows())
        fgData->setFocus();
}

// The positions are fixed and the width passed in is ignored. There are two rows, with headings at
// 60 and 840 and boxes 300 below them. The lower boxes end at 1140 + 375 = 1515, inside the 1695
// that SelectionHeightTwips returns; a further row would need that figure raised.
void frmReturnsEnquiry::LayoutCriteria(int)
{
    Place(lblCreditNo, 120, 60, 1095, 255);
    Place(zqnoReturnNo, 120, 360, 1095, 375);
    Place(lblUser, 1320, 60, 1335, 255);
    Place(zqddUser, 1320, 360, 1335, 375);
    Place(lblCustomer, 2760, 60, 3135, 255);
    Place(zqddCustomers, 2760, 360, 3135, 375);
    Place(lblDeliveryAddress, 6000, 60, 3975, 255);
    Place(zqddDeliveryAddress, 6000, 360, 3975, 375);
    Place(chkReturnDate, 120, 840, 2655, 255);
    Place(c1ReturnFrom, 120, 1140, 1335, 375);
    Place(lblTo, 1500, 1200, 315, 255);
    Place(c1ReturnTo, 1860, 1140, 1335, 375);
    Place(lblOrderNo, 3360, 840, 1815, 255);
    Place(orderNo, 3360, 1140, 1815, 375);
    Place(lblInvoiceNo, 5280, 840, 1095, 255);
    Place(zqnoInvoiceNo, 5280, 1140, 1095, 375);
    Place(lblReason, 6480, 840, 3495, 255);
    Place(zqddReason, 6480, 1140, 3495, 375);
}

// Leaves out the credit-note, invoice and order boxes on purpose: lockCriteria and
// zqnoReturnNo_Change treat those separately. A new criterion belongs in this list, or it stays
// usable while a credit-note number is typed.
QList<QWidget*> frmReturnsEnquiry::otherCriteria() const
{
    return {zqddUser, zqddCustomers, zqddDeliveryAddress, chkReturnDate, c1ReturnFrom, c1ReturnTo, zqddReason};
}

void frmReturnsEnquiry::chkReturnDate_Click()
{
    const bool on = chkReturnDate->isChecked();
    for (TDBDate* box : {c1ReturnFrom, c1ReturnTo}) {
        modAppPublic::EnableControl(box, on, false);
        box->setEnabled(on);
    }
    // The validity test matters for the first call from OnLoad, which comes before the server's
    // date is known.
    if (!on && m_today.isValid())
        m_dates->SetDefaults(m_today, false);
}

void frmReturnsEnquiry::zqnoReturnNo_Change()
{
    // A locked window must keep its criteria disabled, and the code below would enable them again
    // whenever the number is empty.
    if (Locked())
        return;
    // A typed 0 counts as no number, because documentNumber returns an empty text for it.
    const bool none = documentNumber(zqnoReturnNo).isEmpty();
    orderNo->setReadOnly(!none);
    orderNo->setOrderNo(QString());
    orderNo->setOrderSubId(QString());
    for (QWidget* w : otherCriteria())
        modAppPublic::EnableControl(w, none, !none);
    modAppPublic::EnableControl(zqnoInvoiceNo, none, !none);
    // The loop above has enabled the date boxes along with the rest, so their state must be set
    // again from the tick.
    if (none)
        chkReturnDate_Click();
}

void frmReturnsEnquiry::zqddCustomers_Click() { modLDX::PopulateReturnDeliveryAddresses(this); }

// Gives the number as text padded to six digits, the form BuildQuery compares with: 1234 becomes
// 001234. Null and 0 both give an empty text, meaning no criterion. Six is a minimum width, so
// 1234567 is not cut.
QString frmReturnsEnquiry::documentNumber(const ZqNumber* box)
{
    if (box->ValueIsNull())
        return {};
    const qint64 n = qRound64(Money::fromVariant(box->Value()).toDouble());
    return n == 0 ? QString() : QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

void frmReturnsEnquiry::ClearCriteria()
{
    zqnoReturnNo->setValue(QVariant());
    // Called directly so that the other criteria are enabled again before they are emptied,
    // whether or not the box reports the change itself.
    zqnoReturnNo_Change();
    zqddUser->setListIndex(-1);
    // Read before the index is reset, since afterwards the bound text can no longer tell. The
    // addresses are filled again only if a customer had been chosen.
    const bool hadCustomer = !BoundText(zqddCustomers).isEmpty();
    zqddCustomers->setListIndex(-1);
    if (hadCustomer)
        zqddCustomers_Click();
    zqddReason->setListIndex(-1);
    orderNo->setOrderNo(QString());
    orderNo->setOrderSubId(QString());
    zqnoInvoiceNo->setValue(QVariant());
    m_dates->SetDefaults(m_today, false);
    chkReturnDate->setChecked(true);
    // Needed because setChecked does not send clicked; without the call, boxes disabled by an
    // earlier untick would stay disabled beside a ticked box.
    chkReturnDate_Click();
    ResultGrid()->Detach();
    // With the result detached there is no row to open.
    cmdView()->setEnabled(false);
    zqnoReturnNo->setFocus();
    staInfo->clearMessage();
}

// --- the statement --------------------------------------------------------------------

EnquirySql frmReturnsEnquiry::BuildQuery() const
{
    // The statement has a fixed part with left joins and then the conditions. The left joins keep
    // a credit note that has no lines, or whose product, reason, user or account row is missing;
    // its columns are then null.
    const QString own = modDatabase::OwnSchema();
    // Both forms pad the order's sub-number to two digits, so order 12345678 with sub-number 1
    // reads 12-345678-01 on either database.
    const bool sqlServer = modDatabase::IsSQLServer();
    clsLanguage* lang = GetSharedLanguage();
    // Without the language service the first reason column is taken under the alias Return_Reason,
    // the name the grid's column asks for.
    const QString reason = lang ? lang->LGSDB(QStringLiteral("Return_Reason"), QString())
                                : QStringLiteral("Return_Reason_0 As Return_Reason");
    EnquirySql out(
        QStringLiteral("Select R.Return_Number, R.Return_Date, R.Return_Total, R.Account, R.Invoice_Address, "
                       "R.Delivery_Address, substr(RL.Order_Number, 1, 2) || '-' || substr(RL.Order_Number, 3, 6) || '-' || ")
        + (sqlServer ? QStringLiteral("RIGHT(REPLICATE('0', 2) + TO_CHAR(RL.Order_Sub_Id), 2) as Order_No")
                     : QStringLiteral("LPAD(TO_CHAR(RL.Order_Sub_Id), 2, '0') as Order_No"))
        + QStringLiteral(", RL.Order_Number, RL.Order_Sub_Id, RL.Invoice_Number, RL.Return_Line_Id, RL.Quantity, "
                         "RL.Line_Value, RL.Line_Weight, ")
        + reason
        + QStringLiteral(", P.Product_Code, P.Product_Name, P.Commodity_Code, U.QLA_User_Id, E.Account_Name From ") + own
        + QStringLiteral(".Returns R Left Join ") + own
        + QStringLiteral(".Return_Lines RL On RL.Company = R.Company And RL.Return_Number = R.Return_Number Left Join ")
        + own + QStringLiteral(".Return_Reasons RR On RR.Return_Reason_Id = RL.Return_Reason_Id Left Join ") + own
        + QStringLiteral(".Products P On P.Company = RL.Company And P.Product_Code = RL.Product_Code Left Join ") + own
        + QStringLiteral(".Users U On U.Company = R.Company And U.User_Id = R.Returned_By Left Join VOLMAR.KRTG01 E "
                         "On E.G01_DBKey = R.Company || R.Account || '00'"));
    // This condition is present in each search, so the optional ones that follow can all start
    // with And.
    out.Append(QStringLiteral(" Where R.Company = ?"), modSession::SessionCompany());

    const QString number = orderNo->OrderNo();
    // The first filled number decides alone. Customer, user, reason and dates are not looked at in
    // the first three branches, so a credit note is found by its number whatever its date.
    if (const QString credit = documentNumber(zqnoReturnNo); !credit.isEmpty()) {
        out.AndEquals(QStringLiteral("R.Return_Number"), credit);
    } else if (const QString invoice = documentNumber(zqnoInvoiceNo); !invoice.isEmpty()) {
        out.AndEquals(QStringLiteral("RL.Invoice_Number"), invoice);
    } else if (orderNo->FullOrderNo()) {
        out.AndEquals(QStringLiteral("RL.Order_Number"), number);
        out.AndEquals(QStringLiteral("RL.Order_Sub_Id"), orderNo->OrderSubId().toInt());
    } else {
        // One or two characters search as a beginning, so 12 finds 12345678. Anything longer has
        // to equal the whole order number.
        if (!number.isEmpty() && number.size() <= 2)
            out.AndBeginsWith(QStringLiteral("RL.Order_Number"), number);
        else if (!number.isEmpty())
            out.AndEquals(QStringLiteral("RL.Order_Number"), number);
        if (QString account = BoundText(zqddCustomers); !account.isEmpty()) {
            // Dots in the bound account are removed before it is compared. The copy in account is
            // changed, not the dropdown.
            out.AndEquals(QStringLiteral("R.Account"), account.remove(u'.'));
            // The bound value -1 stands for returns delivered to the invoice address, so two
            // columns are compared and no value is bound. An empty value adds no condition, and
            // the address counts only when a customer is chosen.
            if (const QString address = BoundText(zqddDeliveryAddress); address == QLatin1String("-1"))
                out.Append(QStringLiteral(" And R.Delivery_Address = R.Invoice_Address"));
            else if (!address.isEmpty())
                out.AndEquals(QStringLiteral("R.Delivery_Address"), address);
        }
        if (const QString user = BoundText(zqddUser); !user.isEmpty())
            out.AndEquals(QStringLiteral("R.Returned_By"), user.toLongLong());
        if (const QString id = BoundText(zqddReason); !id.isEmpty())
            out.AndEquals(QStringLiteral("RL.Return_Reason_Id"), id.toLongLong());
        // Whole days: from the From date's midnight up to the midnight after the To date.
        m_dates->AppendTo(out, QStringLiteral("R.Return_Date"));
    }
    // The fetched order keeps each credit note's lines together under every
    // later (stable) sort of the result.
    out.Append(QStringLiteral(" Order By R.Return_Number Desc, RL.Return_Line_Id"));
    // Comes after the last Append so that the whole text is converted, including the ordering.
    out.ConvertDialect();
    return out;
}

// --- the grid -------------------------------------------------------------------------

void frmReturnsEnquiry::SetupGrid()
{
    // The shared service can be null, in which case a fixed date format is used.
    clsPublic* pub = GetSharedPublic();
    const QString dateTime = pub ? pub->GetShortDateTimeFormat(0) : QStringLiteral("dd/mm/yy HH:mm");
    const QString amount = QStringLiteral("###,###,##0.00("), qty = QStringLiteral("###,###,##0(");
    const int left = FlexGrid::AlignLeftCenter, right = FlexGrid::AlignRightCenter;
    // The order matters beyond the display. The first six columns belong to the credit note and
    // must match CreditNoteColumns and the sortable columns 0 to 5 set in BuildCriteria; the
    // product columns start at index 6.
    const std::vector<EnquiryGrid::Column> columns{
        Col::MakeColumn("Return_Number", "Return0001", "Credit No.", "", QStringLiteral("000000")),
        Col::MakeColumn("Return_Date", "Return0007", "Returned Date", "", dateTime, left),
        Col::MakeColumn("QLA_User_Id", "LitUser", "User"),
        Col::MakeColumn("Account_Name", "LitCustomer", "Customer"),
        Col::MakeColumn("Delivery_Address", "LitDeliveryAddress", "Delivery Address"),
        Col::MakeColumn("Return_Total", "Return0012", "Total Credit", "", amount, right),
        Col::MakeColumn("Product_Code", "LitProduct", "Product"),
        Col::MakeColumn("Product_Name", "LitProductName", "Product Name"),
        Col::MakeColumn("Commodity_Code", "Prod0038", "Commodity Code"),
        Col::MakeColumn("Order_No", "Order0059", "Order No."),
        Col::MakeColumn("Invoice_Number", "Order0028", "Invoice No.", "", QStringLiteral("000000")),
        Col::MakeColumn("Return_Reason", "Return0009", "Reason for Return", "", {}, left),
        Col::MakeColumn("Quantity", "LitQuantity", "Quantity", "", qty, right),
        Col::MakeColumn("Line_Value", "Order0017", "Line Value", "", amount, right),
    };
    FlexGrid& g = *fgData;
    // Gives alternate rows the same colour as the others, so that only the node rows stand out.
    g.setBackColorAlternate(g.backColor());
    ResultGrid()->Layout(columns);

    // One collapsed node per credit note, directly above its lines.
    const QColor green = modGraphics::ToQColor(modGraphics::GetColourLightGreen());
    // Old nodes are cleared before new ones are added, so laying out the same rows twice does not
    // stack them. The grouping column is 6 - 1 = 5, the last credit-note column.
    g.subtotal(FlexGrid::SubtotalClear);
    if (g.rows() > g.fixedRows())
        g.subtotal(FlexGrid::SubtotalNone, CreditNoteColumns - 1);
    // Runs before the loop below collapses the nodes.
    FitColumns();
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r)) {
            g.setIsCollapsed(r, FlexGrid::OutlineCollapsed);
            g.setCell(FlexGrid::CellBackColor, r, g.frozenCols(), r, g.cols() - 1, green);
        }
}

// --- opening a credit note -------------------------------------------------------------

void frmReturnsEnquiry::fgData_DblClick()
{
    FlexGrid& g = *fgData;
    const int r = g.row();
    // The current row may be the heading or lie outside the grid, so its range is checked before
    // isSubtotal is asked.
    if (r >= g.fixedRows() && r < g.rows() && g.isSubtotal(r)) {
        g.setIsCollapsed(r, g.isCollapsed(r) == FlexGrid::OutlineCollapsed ? FlexGrid::OutlineExpanded
                                                                           : FlexGrid::OutlineCollapsed);
        return;
    }
    RowActionRequested();
}

void frmReturnsEnquiry::RowAction()
{
    FlexGrid& g = *fgData;
    // The disabled button also acts as a lock: a second request that arrives while a credit note
    // is being opened ends here.
    if (!cmdView()->isEnabled() || g.rows() <= g.fixedRows())
        return;
    cmdView()->setEnabled(false);
    // Enables the button on each way out after this point, including the early return and an
    // exception. It is set up after the test above, so a button that was already disabled is not
    // switched on by it.
    const auto enableAgain = qScopeGuard([this] { cmdView()->setEnabled(true); });
    // With the heading current, the first row below it is used, which may itself be a node; the
    // next step handles that.
    if (g.row() < g.fixedRows())
        g.setRow(g.fixedRows());
    // A node stands directly above its lines, so one row down is the first line of the same credit
    // note, where the number is read.
    if (g.isSubtotal(g.row()) && g.row() + 1 < g.rows())
        g.setRow(g.row() + 1);
    const QString number = g.textMatrix(g.row(), g.colIndex(QStringLiteral("Return_Number"))).trimmed();
    // A guarded pointer, because the window may be destroyed during the call below; it then turns
    // null and the tests after the block skip it.
    QPointer<QWidget> window;
    QVariant opened;
    bool called = false;
    {
        // The block ends the busy pointer before the window is shown.
        clsBusyPointer busy;
        window = OpenDocument(QStringLiteral("frmSalesReturns"));
        if (!window)
            return;
        called = modPopups::CallBack(window, "OpenExistingReturn", {number, 1, false}, &opened);
    }
    // Shown only if the method was reached and returned true. Otherwise a window that never became
    // visible is deleted here, since nobody could close it; a visible one is left alone.
    if (window && called && opened.toBool())
        ShowDocument(window);
    else if (window && !window->isVisible())
        delete window.data();
}

// --- failures and export ----------------------------------------------------------------

void frmReturnsEnquiry::ReportFailure(const std::exception& e)
{
    QString prompt = QStringLiteral("Unable to display Returns list.\r\n\r\n") + Describe(e);
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}

std::vector<QStringList> frmReturnsEnquiry::ExportTitles() const
{
    // Follows the branches of BuildQuery. If a number decided the search, the heading has that one
    // line, even when other boxes are filled.
    std::vector<QStringList> lines;
    const auto row = [](const ZqLabel* l, const QString& value) { return QStringList{l->Caption() + u' ' + value}; };
    // The heading names the criteria the search used, in its order.
    if (const QString credit = documentNumber(zqnoReturnNo); !credit.isEmpty()) {
        lines.push_back(row(lblCreditNo, credit));
    } else if (const QString invoice = documentNumber(zqnoInvoiceNo); !invoice.isEmpty()) {
        lines.push_back(row(lblInvoiceNo, invoice));
    } else if (orderNo->FullOrderNo()) {
        lines.push_back(row(lblOrderNo, orderNo->Formatted()));
    } else {
        if (!BoundText(zqddUser).isEmpty())
            lines.push_back(row(lblUser, zqddUser->Text()));
        if (chkReturnDate->isChecked())
            lines.push_back({Label("Return0007", "Returned Date") + u' ' + c1ReturnFrom->Text() + u' ' + lblTo->Caption()
                             + u' ' + c1ReturnTo->Text()});
        if (!BoundText(zqddCustomers).isEmpty())
            lines.push_back(
                modSalesEnquiry::CustomerTitleLine(lblCustomer, zqddCustomers, lblDeliveryAddress, zqddDeliveryAddress));
        if (const QString number = orderNo->OrderNo(); !number.isEmpty()) {
            // The parts left open are shown as stars. Where Formatted gives 12-- the result is
            // 12-******-**, and 12-345678- becomes 12-345678-**.
            QString shown = orderNo->Formatted();
            if (number.size() < 3)
                shown.replace(QStringLiteral("--"), QStringLiteral("-******-**"));
            else
                shown += QStringLiteral("**");
            lines.push_back(row(lblOrderNo, shown));
        }
        if (!BoundText(zqddReason).isEmpty())
            lines.push_back(row(lblReason, zqddReason->Text()));
    }
    return clsListGrid::ExportTitleRows(windowTitle(), lines, modDatabase::GetServerDateTime());
}
