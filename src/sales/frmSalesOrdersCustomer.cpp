// The sales order window's customer page: the customer list and the choice
// of a customer, the buyers, the pop-ups the window opens (registering a
// customer, adding and editing buyers and delivery addresses), the P.O. date
// rules and whether the customer takes documents by automatic e-mail.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/modGraphics.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXRights.h"
#include "core/modQLANameAddress.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>

#include <array>

using namespace salesform;

namespace {

// Object names of two pop-up forms. ShowPopup and PopupHidden compare them with the name of the
// open pop-up to decide what to do.
const QString AccountsList = QStringLiteral("frmAccountsList");
const QString BuyerContact = QStringLiteral("frmBuyerContact");

// A value whose text is empty counts as empty too, not only Null.
bool emptyValue(const QVariant& v) { return modDatabase::IsNull(v) || modDatabase::IsEmpty(v) || text(v).isEmpty(); }

// A locked box shows a value; the text it already shows is not set again
// (setting a text lays it out anew).
void showText(QLineEdit* box, const QString& value)
{
    if (box->text() != value)
        box->setText(value);
}

// The customer dropdown losing the focus to another control (not to its own list).
class LostFocusWatch : public QObject {
public:
    // The dropdown is the parent, so Qt deletes the watch together with it. That is why m_dd stays
    // valid and why the creator need not keep the pointer.
    LostFocusWatch(ZqDropdown* dd, std::function<void()> onLost) : QObject(dd), m_dd(dd), m_onLost(std::move(onLost))
    {
        dd->installEventFilter(this);
    }

protected:
    // Calls m_onLost when the focus really leaves the dropdown. It returns false in all cases, so
    // the dropdown still handles its own events.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_dd && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            QWidget* next = QApplication::focusWidget();
            // The focus may move to a child of the dropdown or into its list window; the user is
            // then still choosing, and a warning would interrupt that.
            const bool intoList = next && (m_dd->isAncestorOf(next) || m_dd->listWindow()->isAncestorOf(next));
            // A pop-up opening, or a switch to another window, also sends FocusOut although the
            // user has not moved on to another field.
            if (!intoList && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                m_onLost();
        }
        return false;
    }

private:
    ZqDropdown* m_dd;
    std::function<void()> m_onLost;
};

} // namespace

// --- wiring -----------------------------------------------------------------------

void frmSalesOrders::wireCustomerPage()
{
    // Both lists may be left with nothing chosen; the click handlers treat that as no customer or
    // no buyer.
    for (ZqDropdown* dd : {zqddCustomer, zqddBuyer}) {
        dd->setAllowFilter(true);
        dd->setAllowNullSelection(true);
    }
    zqddCustomer->setAllowSorting(true);
    // The bound value is the account code, not the name on show, and customerAccount() relies on
    // this. In the same way the buyer is bound by its id, which PopupHidden sets after a buyer was
    // added or edited.
    zqddCustomer->setBoundColumn(QStringLiteral("Account"));
    zqddBuyer->setBoundColumn(QStringLiteral("Buyer_Id"));
    zqddCustCountry->setReadOnly(true);
    connect(zqddCustomer, &ZqDropdown::Click, this, [this](int reason) { zqddCustomer_Click(reason); });
    new LostFocusWatch(zqddCustomer, [this] { zqddCustomer_LostFocus(); });
    connect(zqddBuyer, &ZqDropdown::Click, this, [this](int reason) { zqddBuyer_Click(reason); });
    connect(lblCustAdd, &ZqLabel::Click, this, [this] { lblCustAdd_Click(); });
    connect(lblBuyerAdd, &ZqLabel::Click, this, [this] { lblBuyerAdd_Click(); });
    connect(lblBuyerEdit, &ZqLabel::Click, this, [this] { lblBuyerEdit_Click(); });
    connect(c1PODate, &TDBDate::DropDownOpen, this, [this](bool& cancel) { c1PODate_DropDownOpen(cancel); });
    connect(c1PODate, &TDBDate::CalendarDateChosen, this,
            [this](const QDate& date, bool& cancel) { c1PODate_CalendarDateChosen(date, cancel); });
    connect(c1PODate, &TDBDate::Validate, this, [this](bool& cancel) { c1PODate_Validate(cancel); });
}

// --- helpers ---------------------------------------------------------------------------

int frmSalesOrders::message(QString prompt, int buttons)
{
    // A value of 0 stands for no wish of the caller and becomes an OK box with an exclamation
    // mark. Other values go through unchanged, and the result is the button pressed.
    if (buttons == 0)
        buttons = MessageRoutine::OKOnly | MessageRoutine::Exclamation;
    return LDXForm->MsgBoxZq(prompt, buttons);
}

// Empty when nothing is chosen, which is how the other methods of this page test for a customer.
QString frmSalesOrders::customerAccount() const { return text(zqddCustomer->BoundValue()).trimmed(); }

// Chooses the country by its code. An empty list is left alone, a blank code takes the first row,
// and a code that makes the dropdown throw an LdxError falls back to XE. An error from XE itself
// goes on to the caller.
void frmSalesOrders::setCustomerCountry(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (zqddCustCountry->ListCount() == 0)
        return;
    if (trimmed.isEmpty()) {
        if (zqddCustCountry->ListCount() > 0)
            zqddCustCountry->setListIndex(0);
        return;
    }
    try {
        zqddCustCountry->setBoundValue(trimmed);
    } catch (const LdxError&) {
        zqddCustCountry->setBoundValue(QStringLiteral("XE"));
    }
}

// --- customer list -------------------------------------------------------------------------

void frmSalesOrders::PopulateCustomers(const QString& Account, bool Refresh)
{
    // The rows come from one of three places: the active customers for a new order, the record
    // already read while an order is being opened, or a query for the customer of the present
    // order.
    modActionGuard::Run(*this, "PopulateCustomers", [&] {
        trace(QStringLiteral(": PC"));
        zqddCustomer->setColumnList(QStringLiteral("Account_Name;Account;Cost_Centre"));
        ado::RecordsetPtr rs;
        if (OrderNumber().isEmpty()) {
            rs = modGetRS::GetRS(QStringLiteral("CustomersActive"), Refresh);
        } else if (m_customer->opening()) {
            // The order's customer record is the list's one row.
            rs = m_customer->readOpeningRecord(mintEditMode == 0)->Clone();
        } else {
            const QString own = modDatabase::OwnSchema();
            // The join through Orders narrows the result to the customer of this order.
            // VOLMAR.KRTG01 is joined with Left, so a customer without a row there is still
            // listed, with Null for its name and status.
            const QString sql = modDatabase::ConvertSQL(
                QStringLiteral("Select C.*, K.Account_Name, K.Status From ") + own + QStringLiteral(".Customers C Inner Join ")
                + own
                + QStringLiteral(".Orders O On O.Account = C.Account And O.Company = C.Company"
                                 " Left Join VOLMAR.KRTG01 K On K.G01_DBKey = O.Company || O.Account || '00'"
                                 " Where O.Company = ? And O.Order_Number = ?"));
            modTrace::Trace(sql);
            rs = std::make_shared<ado::Recordset>();
            ado::Command command(modDatabase::GetSharedConnection(), sql);
            // The parameters go by position: the company for the first question mark, the order
            // number for the second. Swapping them would match the wrong columns.
            for (const QString& value : {modSession::SessionCompany(), OrderNumber()})
                command.Parameters().Append(
                    ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, value));
            rs->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
        }
        zqddCustomer->setRowSource(rs);
        zqddCustomer->setColumnList(QStringLiteral("Account_Name;Account;Cost_Centre"));
        // Changes the display only: 1234567 shows as 1.234567, while the bound value keeps the
        // plain code.
        zqddCustomer->setColFormat(QStringLiteral("Account"), QStringLiteral("@.@@@@@@"));
        zqddCustomer->setColHidden(QStringLiteral("Cost_Centre"), true);
        // Comes last, because an account can only be chosen once the rows are in the list.
        if (!Account.isEmpty())
            zqddCustomer->setBoundValue(Account);
    });
}

// --- choosing a customer ---------------------------------------------------------------------

void frmSalesOrders::zqddCustomer_Click(int Reason)
{
    // Clears the buyer, takes the customer's record, checks it if the user chose it, and then
    // fills the buyers, the contact boxes, the invoice block and the summary. The checks that
    // refuse come before the filling, so a refused customer never reaches the boxes.
    modActionGuard::Run(*this, "zqddCustomer_Click", [&] {
        trace(QStringLiteral(": zqddCustomer_Click"));
        const QString account = customerAccount();
        // When code empties the list, as the refusals below do, a call reported as a change by
        // code stops here instead of running the whole handler again.
        if (Reason == ddcrChangedByCode && account.isEmpty())
            return;
        // The user's change locks the buyer until the new customer is taken.
        // A customer taken unlocks it at once, so the lock goes on only when
        // the choice stops (or fails) before that.
        bool lockBuyer = Reason == ddcrChangedByUser;
        // Acts at most once, as it clears its own flag, and does nothing for a change made by
        // code. Every early way out of a user's change has to pass through it, or the buyer would
        // stay open without a valid customer.
        auto lock = [&] {
            if (!lockBuyer)
                return;
            lockBuyer = false;
            modAppPublic::EnableControl(zqddBuyer, false, false);
            for (ZqLabel* l : {lblBuyerAdd, lblBuyerEdit}) {
                l->setEnabled(false);
                l->setForeColor(SysColor::GrayText);
            }
        };
        // Only a user's change resets the products page and forgets the unlisted buyer; a customer
        // set by code keeps both.
        if (Reason == ddcrChangedByUser) {
            resetPage(QStringLiteral("OrderWhat"));
            m_customer->setUnlistedBuyer(QString());
        }
        try {
            // The buyer shown belongs to the former customer, so it goes before the new one is
            // read.
            zqddBuyer->setBoundValue(QVariant());
            if (account.isEmpty()) {
                lock();
                return;
            }

            // Must come before record(), which returns the record taken here.
            m_customer->take(account, mintEditMode == 0);
            const ado::RecordsetPtr& customer = m_customer->record();
            // The two tests apply to a user's choice only, so an order whose customer has since
            // become inactive can still be shown.
            if (Reason == ddcrChangedByUser) {
                if (customer->Eof()) {
                    lock();
                    message(lgs(QStringLiteral("MsgAccountInvalid"), QStringLiteral("%1 is not a valid QLA Account."),
                                tsNone, vbFormat(account, QStringLiteral("@.@@@@@@"))));
                    zqddCustomer->setBoundValue(QVariant());
                    return;
                }
                // A Status of 1 passes and 2 is refused. The choice is emptied after the message
                // so that the refused account does not stay in the box.
                if (modDatabase::NullToLong(customer->Fields(QStringLiteral("Status")).Value()) > 1) {
                    lock();
                    message(lgs(QStringLiteral("Order0069"), QStringLiteral("The customer account is not active.")));
                    zqddCustomer->setBoundValue(QVariant());
                    return;
                }
            }
        } catch (...) {
            // Locks the buyer after a failure too, then passes the error on unchanged.
            lock();
            throw;
        }

        modAppPublic::EnableControl(zqddBuyer, true, false);
        // The add and edit links show only in edit mode 0, with right 3, for an order that is not
        // external, and when the buyer form is available.
        const bool buyerLinks = mintEditMode == 0 && modLDX::UserHasRight(3) && !mblnExternalOrder
                                && modForms::IsFormAvailable(BuyerContact);
        for (ZqLabel* l : {lblBuyerAdd, lblBuyerEdit}) {
            l->setVisible(buyerLinks);
            l->setForeColor(RGB(0, 0, 255));
            l->setEnabled(true);
        }
        if (mintEditMode == 0) // a read-only window shows the stored buyer name
            LoadBuyers();

        const ado::RecordsetPtr& customer = m_customer->record();
        // A customer set by code may have no record, as the test for one above runs only for the
        // user's choice. The fields then read as empty and the boxes go blank instead of the read
        // failing.
        const bool hasRow = !customer->Eof();
        auto field = [&](const char* name) {
            return hasRow ? customer->Fields(QString::fromLatin1(name)).Value() : QVariant();
        };
        if (!mblnExtOrderNonQLA) {
            showText(txtCustContact, modCacheLookup::ReadTranslated(text(field("Contact_Name"))));
            showText(txtCustPhone, text(field("Telephone")));
            showText(txtCustFax, text(field("Fax")));
            showText(txtCustEmail, text(field("Email_QLA")));
        }
        // For an external order the VAT number, invoice address and country come from the order's
        // own row; otherwise they come from the customer's record.
        if (!mblnExternalOrder) {
            showText(txtCustVATRegNo, modLDX::FormatVATRegNo(text(field("VAT_Reg_No"))));
            std::array<QString, 7> lines;
            const QString country = modCacheLookup::ReadTranslated(text(field("Country")));
            // Only the returned block of text is used; the separate lines are needed for the call
            // and then dropped.
            showText(txtInvoiceAddress, modQLANameAddress::SplitNameAddress(
                                            modCacheLookup::ReadTranslated(text(field("Name_Address"))), QVariant(),
                                            modCacheLookup::ReadTranslated(text(field("Postcode"))), lines,
                                            QStringLiteral(":"), country));
            setCustomerCountry(country);
        } else {
            ado::RecordsetPtr order = dbsOrder->Recordset();
            // Without a current order row the stored values read as empty.
            const bool orderRow = order && !order->BOF() && !order->Eof();
            auto stored = [&](const char* name) {
                return orderRow ? order->Fields(QString::fromLatin1(name)).Value() : QVariant();
            };
            // These four boxes were passed over further up, so they would still show the details
            // of the customer chosen before.
            if (mblnExtOrderNonQLA)
                for (QLineEdit* box : {txtCustContact, txtCustPhone, txtCustFax, txtCustEmail})
                    box->clear();
            txtCustVATRegNo->setText(text(stored("VAT_Reg_No")));
            txtInvoiceAddress->setText(modCacheLookup::ReadTranslated(text(stored("Invoice_Address"))));
            setCustomerCountry(modCacheLookup::ReadTranslated(text(stored("Country_Code"))));
        }
        txtInvoiceAddress->setCursorPosition(0); // the block shows from its first line
        // Only an order without a number takes the new customer's delivery addresses, and only
        // once the delivery page is ready to receive them.
        if (OrderNumber().isEmpty() && mblnWhereReady)
            LoadDeliveryAddresses();
        UpdateSummary();
    });
}

// Warns about credit hold when the user leaves the field. The result is dropped on purpose of the
// flow: the order may go on, and CheckCreditForStatus decides when the status changes.
void frmSalesOrders::zqddCustomer_LostFocus()
{
    modActionGuard::Run(*this, "zqddCustomer_LostFocus", [this] {
        if (!zqddCustomer->ReadOnly())
            IsOnCreditHold(true);
    });
}

// --- buyers ------------------------------------------------------------------------------------

void frmSalesOrders::LoadBuyers()
{
    // Fills the buyer list by hand from a query for the chosen account, leaving it with nothing
    // chosen. Callers that want a certain buyer set the bound value afterwards, as PopupHidden
    // does.
    modActionGuard::Run(*this, "LoadBuyers", [this] {
        trace(QStringLiteral(": PB"));
        const QString account = customerAccount();
        // The statement's text is made once per schema.
        const QString own = modDatabase::OwnSchema();
        static QString madeFor, statement;
        // A schema name cannot be a bound parameter, so it is part of the text, and the text must
        // be made again when the schema changes. Company and account stay parameters.
        if (statement.isEmpty() || madeFor != own) {
            statement = QStringLiteral("Select B.*, K.Account_Name From ") + own
                        + QStringLiteral(".Buyers B Inner Join VOLMAR.KRTG01 K On K.G01_DBKey = B.Company || B.Account || '00'"
                                         " Where B.Company = ? And B.Account = ?");
            madeFor = own;
        }
        const QString sql = modDatabase::ConvertSQL(statement);
        modTrace::Trace(sql);
        ado::Recordset rs;
        ado::Command command(modDatabase::GetSharedConnection(), sql);
        for (const QString& value : {modSession::SessionCompany(), account})
            command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, value));
        rs.Open(command, ado::adOpenStatic, ado::adLockReadOnly);
        // Leaves only buyers with Status 1. Without an account, the account part is left out of
        // the filter.
        rs.setFilter(account.isEmpty() ? QStringLiteral("Status=") + QString::number(1)
                                       : QStringLiteral("Account = ") + modDatabase::SQLQuote(account)
                                             + QStringLiteral(" and Status=") + QString::number(1));

        // A null character does not occur in ordinary names, so a comma, tab or semicolon in a
        // buyer's name cannot split it over two columns. The list must be given this separator
        // before the first AddItem.
        const QString sep(QChar(0));
        zqddBuyer->Clear();
        zqddBuyer->setListSeparator(sep);
        // The order of the keys is the order of the parts in each row added below. A new key also
        // needs the count of 7 changed in the array, in setColumns and in the loop.
        static const char* keys[7] = {"Buyer_Id", "Account", "Account_Name", "Buyer_Name", "Telephone", "Email", "Delivery_Id"};
        zqddBuyer->setColumns(7);
        for (int i = 0; i < 7; ++i)
            zqddBuyer->setColKey(i, QString::fromLatin1(keys[i]));
        int rows = 0;
        for (; !rs.Eof(); rs.MoveNext(), ++rows) {
            QStringList parts;
            for (const char* key : keys) {
                QString value = text(rs.Fields(QString::fromLatin1(key)).Value());
                // Only the two names are translated; ids and account codes go in as stored, so
                // that they still match a bound value.
                if (qstrcmp(key, "Account_Name") == 0 || qstrcmp(key, "Buyer_Name") == 0)
                    value = modCacheLookup::ReadTranslated(value);
                parts << value;
            }
            zqddBuyer->AddItem(parts.join(sep));
        }
        // A filled list starts with nothing chosen.
        zqddBuyer->setListIndex(-1);
        zqddBuyer->setColumnList(QStringLiteral("Buyer_Name"));
        zqddBuyer->setColumnCaptions(lgs(QStringLiteral("LitBuyer"), QStringLiteral("Buyer")));
        if (rows > 0)
            zqddBuyer->setSort(QStringLiteral("Buyer_name"));
    });
}

void frmSalesOrders::zqddBuyer_Click(int Reason)
{
    // A buyer picked by the user replaces an unlisted one. This cannot wait until later, as a
    // change by code must leave the unlisted buyer in place.
    if (Reason == ddcrChangedByUser)
        m_customer->setUnlistedBuyer(QString());
    modActionGuard::Run(*this, "zqddBuyer_Click", [this] {
        const QString buyer = zqddBuyer->Text();
        const QString last = m_customer->lastBuyer();
        // The txtFAO text follows the buyer until the user types something else. If the last buyer
        // was "Buyer A" and the box still says so, choosing "Buyer B" changes it; if it says
        // "Accounts", it stays. An empty box, or no last buyer, also takes the new name.
        if (txtFAO->text() == last || last.isEmpty() || txtFAO->text().isEmpty())
            txtFAO->setText(buyer);
        QLineEdit* const boxes[5] = {txtBuyerTelephone, txtBuyerTelephoneExt, txtBuyerMobile, txtBuyerFax, txtBuyerEmail};
        const QVariant id = zqddBuyer->BoundValue();
        // With no buyer chosen the five boxes are emptied, so they do not keep the details of the
        // one before.
        if (emptyValue(id)) {
            for (QLineEdit* box : boxes)
                showText(box, QString());
        } else {
            ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Buyers"));
            // The id goes through a number, so only digits and a sign can enter the filter; text
            // that is not a number becomes 0.
            rs->setFilter(QStringLiteral("Buyer_Id = ") + QString::number(text(id).toLongLong()));
            // Runs in step with boxes above: the field at each position fills the box at the same
            // position.
            static const char* fields[5] = {"Telephone", "Telephone_Ext", "Mobile", "Fax", "Email"};
            for (int i = 0; i < 5; ++i)
                showText(boxes[i], rs->Eof() ? QString() : text(rs->Fields(QString::fromLatin1(fields[i])).Value()));
        }
        UpdateSummary();
        // Must come after the txtFAO test, which needs the name of the buyer before this one.
        m_customer->setLastBuyer(zqddBuyer->Text());
    });
}

// --- pop-ups ------------------------------------------------------------------------------------

void frmSalesOrders::setPopupForm(QObject* form)
{
    // The name is kept apart from the pointer, so PopupHidden can still tell which pop-up it was
    // when the pointer is empty. Passing null clears the pointer but leaves the name.
    mfrmPopup = form;
    if (form)
        mstrPopupName = form->objectName();
}

void frmSalesOrders::lblCustAdd_Click()
{
    modActionGuard::Run(*this, "lblCustAdd_Click", [this] {
        QWidget* popup = modPopups::NewPopup(AccountsList, this);
        if (!popup)
            return;
        if (!modPopups::LoadPopup(popup)) {
            // Forgets a pop-up that did not load, so that ShowPopup finds nothing to show.
            mfrmPopup = nullptr;
            return;
        }
        if (auto* grid = popup->findChild<FlexGrid*>(QStringLiteral("fgData")))
            grid->setSelectionSetting(FlexGrid::SelectionByRow);
        ShowPopup();
    });
}

void frmSalesOrders::lblBuyerAdd_Click()
{
    modActionGuard::Run(*this, "lblBuyerAdd_Click", [this] {
        const QString account = customerAccount();
        // A buyer is added under an account, so a customer must be chosen first; the focus goes to
        // the field that is missing.
        if (account.isEmpty()) {
            message(lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), tsNone,
                        lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer"))));
            zqddCustomer->setFocus();
            return;
        }
        QWidget* popup = modPopups::NewPopup(BuyerContact, this);
        // The pop-up gets the account as its second value. lblBuyerEdit_Click passes the same two
        // and adds the buyer's id as a third.
        if (popup && modPopups::LoadPopup(popup, {1, account}))
            ShowPopup();
    });
}

void frmSalesOrders::lblBuyerEdit_Click()
{
    modActionGuard::Run(*this, "lblBuyerEdit_Click", [this] {
        const QVariant buyer = zqddBuyer->BoundValue();
        // Editing needs a buyer; without one the user is sent to the buyer list.
        if (emptyValue(buyer)) {
            message(lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), tsNone,
                        lgs(QStringLiteral("LitBuyer"), QStringLiteral("Buyer"))));
            zqddBuyer->setFocus();
            return;
        }
        QWidget* popup = modPopups::NewPopup(BuyerContact, this);
        if (popup && modPopups::LoadPopup(popup, {1, customerAccount(), text(buyer).toInt()}))
            ShowPopup();
    });
}

void frmSalesOrders::ShowPopup()
{
    modActionGuard::Run(*this, "ShowPopup", [this] {
        trace(QStringLiteral(": SP"));
        // Takes the pop-up from mfrmPopup rather than as an argument, so that must be set before
        // the call. When it is empty, nothing is shown and this window stays enabled.
        auto* popup = qobject_cast<QWidget*>(mfrmPopup.data());
        if (!popup)
            return;
        modPopups::ShowPopup(popup);
        if (mstrPopupName == AccountsList) {
            // Inside an MDI subwindow it is the frame that has to move; moving the pop-up itself
            // would only shift it within its frame.
            QWidget* frame = qobject_cast<QMdiSubWindow*>(popup->parentWidget()) ? popup->parentWidget() : popup;
            frame->move(0, 0);
        }
        // Keeps the user out of the order while the pop-up is open. PopupHidden enables the window
        // again, so it has to be called however the pop-up is closed.
        setEnabled(false);
    });
}

// Takes control back from a pop-up. An Id above 0 names the record to use; an invalid, Null or 0
// Id only enables the window again and leaves the fields as they are.
void frmSalesOrders::PopupHidden(const QVariant& Id)
{
    modActionGuard::Run(*this, "PopupHidden", [&] {
        trace(QStringLiteral(": PH"));
        // Must come before the setFocus calls below, as Qt gives no focus to a disabled window.
        setEnabled(true);
        if (!m_unloaded)
            frameWindow()->showMaximized();
        const int id = Id.isValid() && !Id.isNull() ? Id.toInt() : 0;
        const QString name = mfrmPopup ? mfrmPopup->objectName() : mstrPopupName;
        if (id > 0) {
            // The accounts list only hands the focus back to the customer field; its Id is not put
            // into the field.
            if (name == AccountsList) {
                zqddCustomer->setFocus();
            } else if (name == BuyerContact) {
                // The list is read again first, because a buyer just added is not in the old one
                // and could not be chosen by id. The delivery addresses below follow the same
                // order.
                LoadBuyers();
                zqddBuyer->setBoundValue(id);
                zqddBuyer->setFocus();
            } else if (name == AddressLines) {
                LoadDeliveryAddresses();
                zqddDeliveryAddress->setBoundValue(id);
                zqddDeliveryAddress->setFocus();
            }
        }
    });
    // Cleared only after the work above, which reads both the pointer and the name.
    mfrmPopup = nullptr;
    mstrPopupName.clear();
}

// --- P.O. date --------------------------------------------------------------------------------------

void frmSalesOrders::c1PODate_DropDownOpen(bool&)
{
    // While the calendar is open its last day is today by the server's clock, not that of the PC,
    // so a later P.O. date cannot be picked.
    modActionGuard::Run(*this, "c1PODate_DropDownOpen",
            [this] { c1PODate->setMaxDate(QDateTime(modDatabase::GetServerDateTime().date(), QTime(0, 0))); });
}

void frmSalesOrders::c1PODate_CalendarDateChosen(const QDate&, bool&)
{
    // Lifts the limit set when the calendar opened. A date typed by hand is then judged by
    // c1PODate_Validate, which explains a refusal with a message.
    modActionGuard::Run(*this, "c1PODate_CalendarDateChosen",
            [this] { c1PODate->setMaxDate(QDateTime(QDate(2099, 12, 31), QTime(0, 0))); });
}

// Cancel set to true refuses the date typed. A read-only box returns at once and leaves Cancel as
// the caller set it.
void frmSalesOrders::c1PODate_Validate(bool& Cancel)
{
    modActionGuard::Run(*this, "c1PODate_Validate", [&] {
        if (c1PODate->ReadOnly())
            return;
        // No digits typed: the empty mask, no date.
        bool typed = false;
        // One digit is enough to count as typed, so a half-filled mask goes on to be parsed
        // instead of passing as empty.
        for (QChar c : c1PODate->Text())
            typed = typed || c.isDigit();
        if (!typed) {
            Cancel = false;
            return;
        }
        const QDate date = TDBDate::ParseDate(c1PODate->Text(), c1PODate->Format());
        if (!date.isValid()) {
            message(lgs(QStringLiteral("MsgDateInvalid"), QStringLiteral("Invalid date.")));
            Cancel = true;
            return;
        }
        // Today by the server's clock passes; tomorrow is refused.
        if (date > modDatabase::GetServerDateTime().date()) {
            message(lgs(QStringLiteral("MsgDateOutsideRange"), QStringLiteral("Date outside acceptable range.")));
            Cancel = true;
            return;
        }
        Cancel = false;
    });
}

// --- automatic e-mails ----------------------------------------------------------------------------------

bool frmSalesOrders::CustomerAllowsAutoEmails() const
{
    try {
        // The customer's setting is read only after ensure has reported success for the chosen
        // account. An LdxError is traced and counts as no, so a failed read does not lead to
        // automatic e-mails.
        return m_customer->ensure(customerAccount(), mintEditMode == 0) && m_customer->allowsAutoEmails();
    } catch (const LdxError& e) {
        modTrace::Trace(windowTitle() + QStringLiteral(": CustomerAllowsAutoEmails: ") + e.description());
        return false;
    }
}
