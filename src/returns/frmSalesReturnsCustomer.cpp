// The returns window's customer step: the customer list and the choice of
// a customer, the credit-hold warning, the lists of the customer's
// delivery addresses, orders and invoices of the last year, and the
// freight box of the totals.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnCustomer.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modQLANameAddress.h"
#include "core/modSession.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <array>

using namespace returnsform;

namespace {

// Runs the customer side of the returns window. Choosing a customer clears the data of the last
// choice, takes the new account into m_customer, shows its contact details and then loads the
// address, order and invoice lists. The address list must be filled before the other two, because
// they are narrowed to the address selected in it. Choosing an order or an invoice sets the other
// two dropdowns to match. The order and invoice handlers act only when Reason says the user made
// the change, so values they set in each other do not run in circles. Freight changes only
// recalculate the totals.
const QChar Nul(0);

// The dropdown's columns, their list split at NUL.
void resetList(ZqDropdown* dd, const QStringList& keys, const QString& shown, const QString& bound)
{
    // The old rows go first, then the separator and the column count are set, since the keys and
    // the column list that follow refer to them.
    dd->Clear();
    dd->setListSeparator(QString(Nul));
    dd->setColumns(int(keys.size()));
    for (int i = 0; i < keys.size(); ++i)
        dd->setColKey(i, keys[i]);
    // The shown columns are written with semicolons for the reader and converted to the separator
    // set above, so "A;B" becomes A, NUL, B. Address text may hold semicolons or commas of its
    // own, which is why neither can separate the columns.
    dd->setColumnList(QString(shown).replace(u';', Nul));
    dd->setBoundColumn(bound);
}

QString field(ado::Recordset& rs, const char* name) { return text(rs.Fields(QString::fromLatin1(name)).Value()); }

QString oneLine(const QString& address) { return translated(QString(address).replace(QLatin1String("\r\n"), QLatin1String(", "))); }

} // namespace

// --- wiring -----------------------------------------------------------------------

void frmSalesReturns::wireCustomerStep()
{
    zqddCustomer->setAllowFilter(true);
    zqddCustomer->setAllowNullSelection(true);
    zqddCustomer->setAllowSorting(true);
    // The bound value is the account code, which PopulateCustomers sets when it preselects a
    // customer.
    zqddCustomer->setBoundColumn(QStringLiteral("Account"));
    for (ZqDropdown* dd : {zqddDeliveryAddress, zqddOrderNo, zqddInvoiceNo}) {
        dd->setAllowFilter(true);
        dd->setAllowNullSelection(true);
    }
    // The country is for display only: read-only, without a button, and set by code through
    // setCustomerCountry. It is bound to the country code, not to the name.
    zqddCustCountry->setReadOnly(true);
    zqddCustCountry->setButtonStyle(ddbsButtonNotVisible);
    zqddCustCountry->setBoundColumn(QStringLiteral("Code"));
    connect(zqddCustomer, &ZqDropdown::Click, this, [this](int reason) { zqddCustomer_Click(reason); });
    // Leaving the customer box is noticed in eventFilter, which decides whether the focus really
    // left and then calls zqddCustomer_LostFocus.
    zqddCustomer->installEventFilter(this);
    connect(zqddDeliveryAddress, &ZqDropdown::Click, this, [this](int reason) { zqddDeliveryAddress_Click(reason); });
    connect(zqddOrderNo, &ZqDropdown::Click, this, [this](int reason) { zqddOrderNo_Click(reason); });
    connect(zqddInvoiceNo, &ZqDropdown::Click, this, [this](int reason) { zqddInvoiceNo_Click(reason); });
    connect(txtDeliveryAddress, &QPlainTextEdit::textChanged, this, [this] { txtDeliveryAddress_Change(); });
    connect(zqnoFreightCost, &ZqNumber::KeyDown, this, [this](int& key, int&) { zqnoFreightCost_KeyDown(key); });
    // Focus events go to the inner widget that holds the cursor, not to its parent, so the filter
    // is put on the children as well as on the box. Only children that exist at this moment are
    // covered.
    for (QWidget* w : zqnoFreightCost->findChildren<QWidget*>())
        w->installEventFilter(this);
    zqnoFreightCost->installEventFilter(this);
}

// --- customer list -------------------------------------------------------------------------

void frmSalesReturns::PopulateCustomers(const QString& Account, bool Refresh)
{
    modActionGuard::Run(*this, "PopulateCustomers", [&] {
        trace(QStringLiteral(": PC"));
        // Cost_Centre is part of the list but is hidden below, so the user sees the name and the
        // account only. SetCaptions supplies captions in this same order.
        zqddCustomer->setColumnList(QStringLiteral("Account_Name;Account;Cost_Centre"));
        zqddCustomer->setRowSource(modGetRS::GetRS(QStringLiteral("Customers"), Refresh));
        // The mask puts a point after the first of seven characters, so C123456 is shown as
        // C.123456. The bound value is not changed by it.
        zqddCustomer->setColFormat(QStringLiteral("Account"), QStringLiteral("@.@@@@@@"));
        zqddCustomer->setColHidden(QStringLiteral("Cost_Centre"), true);
        // Without an account the list is only refilled and no selection is made. The value is set
        // last because it has to be found among the rows just loaded.
        if (!Account.isEmpty())
            zqddCustomer->setBoundValue(Account);
    });
}

void frmSalesReturns::setCustomerCountry(const QString& Country)
{
    // A blank country selects the first entry of the list; with an empty list nothing is selected
    // and no error arises.
    if (Country.trimmed().isEmpty()) {
        if (zqddCustCountry->ListCount() > 0)
            zqddCustCountry->setListIndex(0);
        return;
    }
    // A code that the dropdown refuses with an LdxError is replaced by XE. An error from that
    // second attempt is not caught here and goes to the caller.
    try {
        zqddCustCountry->setBoundValue(Country);
    } catch (const LdxError&) {
        zqddCustCountry->setBoundValue(QStringLiteral("XE"));
    }
}

void frmSalesReturns::showAccountDetails()
{
    // Reads from the account row that m_customer->take stored, so take must have run for the
    // account to be shown.
    auto value = [this](const char* column) { return text(m_customer->field(QString::fromLatin1(column))); };
    txtCustContact->setText(translated(value("Contact_Name")));
    txtCustPhone->setText(value("Telephone"));
    txtCustFax->setText(value("Fax"));
    txtCustEmail->setText(value("Email_QLA"));
    txtCustVATRegNo->setText(modLDX::FormatVATRegNo(value("VAT_Reg_No")));
    std::array<QString, 7> lines;
    const QString country = translated(value("Country"));
    // The country is used twice: its translated name goes into the address block, and further down
    // it is resolved to a code for the country dropdown.
    txtInvoiceAddress->setPlainText(modQLANameAddress::SplitNameAddress(translated(value("Name_Address")), QVariant(),
                                                                        translated(value("Postcode")), lines,
                                                                        QStringLiteral(":"), country));
    setCustomerCountry(country.trimmed().isEmpty() ? QString() : modLDX::ResolveCountryCode(country.trimmed(), false));
}

// --- choosing a customer ---------------------------------------------------------------------

void frmSalesReturns::zqddCustomer_Click(int Reason)
{
    modActionGuard::Run(*this, "zqddCustomer_Click", [&] {
        trace(QStringLiteral(": zqddCustomer_Click"));
        const QString account = CustomerAccount();
        // With no customer selected the three dependent dropdowns are emptied and locked, and the
        // stored account data is left alone.
        if (account.isEmpty()) {
            for (ZqDropdown* dd : {zqddDeliveryAddress, zqddOrderNo, zqddInvoiceNo})
                dd->setBoundValue(QVariant());
            lockCustomerLists();
            return;
        }
        ClearCustomerData();
        // The take comes before the checks because hasRow, status and onHold answer for the
        // account taken last.
        m_customer->take(account, mlngEditMode == 0);
        // The checks apply to a choice by the user only. An account set by code, as in
        // PopulateCustomers, is shown even if it is inactive.
        if (Reason == ddcrChangedByUser) {
            if (!m_customer->hasRow()) {
                message(lgs(QStringLiteral("MsgAccountInvalid"), QStringLiteral("%1 is not a valid QLA Account."), tsNone,
                            vbFormat(account, QStringLiteral("@.@@@@@@"))));
                zqddCustomer->setBoundValue(QVariant());
                return;
            }
            // A status of 0 or 1 passes and 2 or more is refused. As with an unknown account, the
            // dropdown is emptied and the method ends before any details or lists are shown.
            if (m_customer->status() > 1) {
                message(lgs(QStringLiteral("Order0069"), QStringLiteral("The customer account is not active.")));
                zqddCustomer->setBoundValue(QVariant());
                return;
            }
        }
        showAccountDetails();
        // Once a return has a number its deliveries are no longer a matter of choice, so the lists
        // are neither loaded nor enabled.
        if (mstrReturnNumber.isEmpty()) {
            // The order of the two loads matters: a customer with a single address gets it
            // selected here, and the order and invoice lists are then narrowed to it.
            LoadDeliveryAddresses();
            modAppPublic::EnableControl(zqddDeliveryAddress, true, false);
            zqddDeliveryAddress->setEnabledFlag(true);
            LoadOrderAndInvoiceLists();
            for (ZqDropdown* dd : {zqddOrderNo, zqddInvoiceNo}) {
                modAppPublic::EnableControl(dd, true, false);
                dd->setEnabledFlag(true);
            }
        }
        UpdateSummaryAndCaption();
    });
}

void frmSalesReturns::zqddCustomer_LostFocus()
{
    // Warns on leaving the box rather than on choosing, and does not block the customer. Nothing
    // records that the warning was given, so it returns each time the box is left with such a
    // customer selected.
    modActionGuard::Run(*this, "zqddCustomer_LostFocus", [this] {
        if (zqddCustomer->ListIndex() >= 0 && m_customer->onHold())
            message(lgs(QStringLiteral("Return0008"),
                        QStringLiteral("Warning: This customer's Account is currently on \"Credit Hold\".")));
    });
}

// --- the lists of the customer's deliveries ------------------------------------------------------

void frmSalesReturns::LoadDeliveryAddresses()
{
    trace(QStringLiteral(": LDA"));
    resetList(zqddDeliveryAddress, {QStringLiteral("Country_Code"), QStringLiteral("Delivery_Address"), QStringLiteral("Orig_Address")},
              QStringLiteral("Country_Code;Delivery_Address"), QStringLiteral("Orig_Address"));
    if (!txtDeliveryAddress->toPlainText().isEmpty())
        txtDeliveryAddress->clear(); // not the previous customer's address
    ado::RecordsetPtr rs;
    try {
        rs = clsSalesReturnCustomer::openDeliveryAddresses(modSession::SessionCompany(), CustomerAccount());
    } catch (const LdxError& e) {
        // On a failed query the dropdown keeps its new columns but has no rows, and listFailed
        // gets the list's caption and the error text.
        listFailed(lgs(QStringLiteral("LitDeliveryAddress"), QStringLiteral("Delivery Address")), e.description());
        return;
    }
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QString address = field(*rs, "Delivery_Address");
        // The row holds the address twice: on one line for display, and unchanged in the hidden
        // bound column. The unchanged text is needed for the comparison in
        // LoadOrderAndInvoiceLists and for the multi-line box.
        zqddDeliveryAddress->AddItem(field(*rs, "Country_Code").trimmed() + Nul + oneLine(address) + Nul + address);
    }
    // A sole address is selected for the user; with two or more the choice is left open.
    if (rs->RecordCount() == 1)
        zqddDeliveryAddress->setListIndex(0);
}

void frmSalesReturns::LoadOrderAndInvoiceLists()
{
    trace(QStringLiteral(": LOIL"));
    const QStringList orderKeys{QStringLiteral("Order_No_Formatted"), QStringLiteral("Invoice_Number"),
                                QStringLiteral("Delivery_Address")};
    const QStringList invoiceKeys{QStringLiteral("INVOICE_NUMBER"), QStringLiteral("ORDER_NO_FORMATTED"),
                                  QStringLiteral("DELIVERY_ADDRESS")};
    // Both dropdowns show a single column, but their hidden columns carry the matching order or
    // invoice and the address, which the click handlers read.
    resetList(zqddOrderNo, orderKeys, QStringLiteral("ORDER_NO_FORMATTED"), QStringLiteral("ORDER_NO_FORMATTED"));
    resetList(zqddInvoiceNo, invoiceKeys, QStringLiteral("INVOICE_NUMBER"), QStringLiteral("INVOICE_NUMBER"));
    ado::RecordsetPtr rs;
    try {
        rs = clsSalesReturnCustomer::openOrdersAndInvoices(modSession::SessionCompany(), CustomerAccount());
    } catch (const LdxError& e) {
        listFailed(lgs(QStringLiteral("LitOrderNo"), QStringLiteral("Order No.")), e.description());
        return;
    }
    // Only the chosen address's deliveries, compared as text (apostrophes included).
    const bool narrowed = zqddDeliveryAddress->ListIndex() >= 0;
    // This is the bound Orig_Address, with its line breaks, so it can equal the Delivery_Address
    // of the rows exactly.
    const QString address = narrowed ? text(zqddDeliveryAddress->BoundValue()) : QString();
    // Sorts by the formatted order number, highest first. The rows are added to both dropdowns in
    // this order, so the invoice list follows the order numbers too.
    rs->setSort(QStringLiteral("Order_No_Formatted desc"));
    int count = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QString delivery = field(*rs, "Delivery_Address");
        if (narrowed && delivery != address)
            continue;
        const QString order = field(*rs, "Order_No_Formatted"), invoice = field(*rs, "Invoice_Number").trimmed();
        zqddOrderNo->AddItem(order + Nul + invoice + Nul + delivery);
        zqddInvoiceNo->AddItem(invoice + Nul + order + Nul + delivery);
        ++count;
    }
    // Counts the rows left after narrowing: five deliveries of which one went to the chosen
    // address still select that one in both dropdowns.
    if (count == 1) {
        zqddOrderNo->setListIndex(0);
        zqddInvoiceNo->setListIndex(0);
    }
}

void frmSalesReturns::zqddDeliveryAddress_Click(int Reason)
{
    modActionGuard::Run(*this, "zqddDeliveryAddress_Click", [&] {
        // Only a user's choice reloads the lists. The order and invoice handlers set this dropdown
        // from code, and a reload at that point would empty the very lists they are reading.
        if (Reason == ddcrChangedByUser) {
            LoadOrderAndInvoiceLists();
            ClearCustomerData();
        }
        const QVariant address = zqddDeliveryAddress->BoundValue();
        txtDeliveryAddress->setPlainText(modDatabase::IsNull(address) ? QString() : translated(text(address)));
    });
}

void frmSalesReturns::zqddOrderNo_Click(int Reason)
{
    if (Reason != ddcrChangedByUser)
        return;
    modActionGuard::Run(*this, "zqddOrderNo_Click", [this] {
        // Without a selected row there are no partner values to copy, but the customer data is
        // still cleared.
        if (zqddOrderNo->ListIndex() >= 0) {
            zqddDeliveryAddress->setBoundValue(zqddOrderNo->ColValue(QStringLiteral("DELIVERY_ADDRESS")));
            zqddInvoiceNo->setBoundValue(zqddOrderNo->ColValue(QStringLiteral("INVOICE_NUMBER")));
        }
        ClearCustomerData();
    });
}

void frmSalesReturns::zqddInvoiceNo_Click(int Reason)
{
    if (Reason != ddcrChangedByUser)
        return;
    modActionGuard::Run(*this, "zqddInvoiceNo_Click", [this] {
        if (zqddInvoiceNo->ListIndex() >= 0) {
            zqddDeliveryAddress->setBoundValue(zqddInvoiceNo->ColValue(QStringLiteral("DELIVERY_ADDRESS")));
            zqddOrderNo->setBoundValue(zqddInvoiceNo->ColValue(QStringLiteral("ORDER_NO_FORMATTED")));
        }
        ClearCustomerData();
    });
}

void frmSalesReturns::txtDeliveryAddress_Change()
{
    modActionGuard::Run(*this, "txtDeliveryAddress_Change", [this] { UpdateSummaryAndCaption(); });
}

// --- the freight box ------------------------------------------------------------------------

void frmSalesReturns::zqnoFreightCost_GotFocus() { cmdAddToReturn->setDefault(false); }

// Gives the Enter key back to the Add button. While the freight box has the focus that button is
// not the default, so Enter there can mean recalculating.
void frmSalesReturns::zqnoFreightCost_LostFocus() { cmdAddToReturn->setDefault(true); }

void frmSalesReturns::zqnoFreightCost_KeyDown(int& KeyCode)
{
    // Accepts the plain carriage return code 13 besides Qt's two key values, for the main and the
    // keypad Enter key.
    if (KeyCode != 13 && KeyCode != Qt::Key_Return && KeyCode != Qt::Key_Enter)
        return;
    modActionGuard::Run(*this, "zqnoFreightCost_KeyDown", [this] { CalculateTotals(); });
}

void frmSalesReturns::zqnoFreightCost_Validate()
{
    // Called by eventFilter when the focus leaves the box, except towards Cancel. A read-only box
    // or another edit mode leaves the totals as they stand.
    if (zqnoFreightCost->ReadOnly() || mlngEditMode != 0)
        return;
    modActionGuard::Run(*this, "zqnoFreightCost_Validate", [this] { CalculateTotals(); });
}
