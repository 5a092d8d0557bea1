// The sales order window's delivery page: the customer's delivery addresses
// and the choice of one, adding and editing an address in its pop-up, the
// delivery method and the warehouse.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modTrace.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/modPopups.h"
#include "shell/modActionGuard.h"

#include <QLineEdit>

#include <optional>

using namespace salesform;

namespace {

// The chosen address id, or nothing when none is chosen.
std::optional<int> chosenAddress(ZqDropdown* dd)
{
    // Null, Empty and blank text all count as no choice. The result is an optional because -1 is a
    // real choice, the invoice address, so no number is free to mean "none". A bound value of " 42
    // " gives 42; text that is not a number gives 0, as toInt does.
    const QVariant id = dd->BoundValue();
    if (modDatabase::IsNull(id) || modDatabase::IsEmpty(id) || text(id).trimmed().isEmpty())
        return std::nullopt;
    return text(id).trimmed().toInt();
}

} // namespace

// Call this once per window: connecting to lambdas is not checked for duplicates, so a second call
// would run each handler twice per click. The bound column makes BoundValue and setBoundValue work
// with Delivery_Id, which chosenAddress and the preselection in LoadDeliveryAddresses rely on.
void frmSalesOrders::wireDeliveryPage()
{
    zqddDeliveryAddress->setBoundColumn(QStringLiteral("Delivery_Id"));
    connect(zqddDeliveryAddress, &ZqDropdown::Click, this, [this](int reason) { zqddDeliveryAddress_Click(reason); });
    connect(lblDelivAdd, &ZqLabel::Click, this, [this] { lblDelivAdd_Click(); });
    connect(lblDelivEdit, &ZqLabel::Click, this, [this] { lblDelivEdit_Click(); });
    connect(zqddDeliveryMethod, &ZqDropdown::Click, this, [this](int reason) { zqddDeliveryMethod_Click(reason); });
    connect(zqddWarehouse, &ZqDropdown::Click, this, [this](int reason) { zqddWarehouse_Click(reason); });
    connect(txtDeliveryAddress, &QLineEdit::textChanged, this, [this] { txtDeliveryAddress_Change(); });
}

// --- the address list ----------------------------------------------------------------------

void frmSalesOrders::LoadDeliveryAddresses()
{
    // Rebuilds the list for the current customer, then chooses one entry by falling back in turn:
    // the buyer's own address, the only stored address, the invoice address. Customer and buyer
    // must be set before this runs, since both are read here.
    modActionGuard::Run(*this, "LoadDeliveryAddresses", [this] {
        trace(QStringLiteral(": PDA"));
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"));
        // The filter also decides the record count taken further down, so that count covers this
        // account's addresses of status 1 and no others.
        rs->setFilter(QStringLiteral("Account = ") + modDatabase::SQLQuote(customerAccount())
                      + QStringLiteral(" and Status=") + QString::number(1));
        rs->setSort(QStringLiteral("Delivery_Name"));

        // A NUL character separates the columns because address names can hold commas, semicolons
        // or tabs, which would split a name in two. The list, the fixed row and the rows from the
        // recordset must all use this same separator.
        const QString sep(QChar(0));
        zqddDeliveryAddress->Clear();
        zqddDeliveryAddress->setListSeparator(sep);
        zqddDeliveryAddress->setColumns(3);
        zqddDeliveryAddress->setColKey(0, QStringLiteral("Delivery_Id"));
        zqddDeliveryAddress->setColKey(1, QStringLiteral("Delivery_Name"));
        zqddDeliveryAddress->setColKey(2, QStringLiteral("Cost_Centre"));
        // The fixed row takes id -1, which no stored address may use: the click and edit handlers
        // read it as the invoice address. The closing separator gives it an empty Cost_Centre, so
        // it has three columns like the others.
        zqddDeliveryAddress->AddItem(QStringLiteral("-1") + sep
                                     + lgs(QStringLiteral("Order0060"), QStringLiteral("[Invoice Address]")) + sep);
        const int stored = rs->RecordCount();
        if (stored > 0)
            zqddDeliveryAddress->AddItemsFromRS(*rs, QStringList{QStringLiteral("Delivery_Id"), QStringLiteral("Delivery_Name"),
                                                                 QStringLiteral("Cost_Centre")}.join(sep),
                                                true);
        zqddDeliveryAddress->setListIndex(-1);
        zqddDeliveryAddress->setColHidden(QStringLiteral("Cost_Centre"), true);
        zqddDeliveryAddress->setColHidden(QStringLiteral("Delivery_Id"), true);

        // The id comes from the buyer dropdown's current row. With no default there, the fallback
        // after the block decides.
        const QString buyerDefault = text(zqddBuyer->ColValue(QStringLiteral("Delivery_Id"))).trimmed();
        if (!buyerDefault.isEmpty()) {
            try {
                // An id that is not in the list raises LdxError, which the catch turns into a
                // trace line so that loading goes on. On success the return leaves the lambda and
                // skips the fallback, which would replace the buyer's address.
                zqddDeliveryAddress->setBoundValue(buyerDefault);
                return;
            } catch (const LdxError&) {
                // The buyer's address is no longer active: the rule below.
                modTrace::Trace(windowTitle() + QStringLiteral(": PDA - buyer address ") + buyerDefault
                                + QStringLiteral(" not listed"));
            }
        }
        // The only stored address, else the invoice address (list index 1 or 0).
        QString preselect = QStringLiteral("-1");
        // With one stored address of id 57 the choice is "57"; with none, or with three, it stays
        // "-1". MoveFirst comes first because filling the list may have moved the cursor off the
        // row.
        if (stored == 1) {
            rs->MoveFirst();
            preselect = text(rs->Fields(QStringLiteral("Delivery_Id")).Value());
        }
        zqddDeliveryAddress->setBoundValue(preselect);
    });
}

// Turns the chosen id into the address text, the notes and the delivery country. The country kept
// in m_customer is what the delivery row saves and what GetInvoiceType compares, so it must follow
// each choice made here.
void frmSalesOrders::zqddDeliveryAddress_Click(int)
{
    modActionGuard::Run(*this, "zqddDeliveryAddress_Click", [this] {
        const std::optional<int> id = chosenAddress(zqddDeliveryAddress);
        if (!id) {
            txtDeliveryAddress->clear();
            return;
        }
        QString country;
        // The invoice address has no row in Delivery_Addresses: its text is copied from the
        // invoice box, its country comes from the customer's country dropdown, and the delivery
        // notes stay as they are.
        if (*id == -1) {
            txtDeliveryAddress->setText(txtInvoiceAddress->text());
            country = text(zqddCustCountry->BoundValue());
        } else {
            ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"));
            // Filters by account and id but not by status, unlike the list.
            rs->setFilter(QStringLiteral("Account = ") + modDatabase::SQLQuote(customerAccount())
                          + QStringLiteral(" And Delivery_Id = ") + QString::number(*id));
            txtDeliveryAddress->setText(modLDX::FormatDeliveryAddress(*rs));
            // When no row matches, the notes are emptied and the country stays an empty string,
            // which is then passed on below.
            if (!rs->Eof()) {
                txtDeliveryNotes->setText(modCacheLookup::ReadTranslated(text(rs->Fields(QStringLiteral("Delivery_Notes")).Value())));
                country = text(rs->Fields(QStringLiteral("Country_Code")).Value()).trimmed();
            } else {
                txtDeliveryNotes->clear();
            }
        }
        // Shows the start of a long address; setting the text leaves the cursor at its end.
        txtDeliveryAddress->setCursorPosition(0);
        // The country is stored before the destination type is refreshed, so that the refresh can
        // work from the new one.
        m_customer->setDeliveryCountry(country);
        refreshDestinationType();
    });
}

// --- adding and editing an address -------------------------------------------------------------

QString frmSalesOrders::popupCostCentre()
{
    // The customer's own cost centre wins; the one in the Control row is the default. Without a
    // Control row the result is empty.
    const QString own = text(zqddCustomer->ColValue(QStringLiteral("Cost_Centre"))).trimmed();
    if (!own.isEmpty())
        return own;
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    return control && !control->Eof() ? text(control->Fields(QStringLiteral("Customer_Cost_Centre")).Value()) : QString();
}

void frmSalesOrders::lblDelivAdd_Click()
{
    modActionGuard::Run(*this, "lblDelivAdd_Click", [this] {
        QWidget* popup = modPopups::NewPopup(AddressLines, this);
        if (!popup)
            return;
        // Properties are set before LoadPopup so that the pop-up already has them while it loads.
        // Only the account is passed to it, whereas editing passes the address id as well.
        popup->setProperty("mstrVATRegNo", txtCustVATRegNo->text());
        if (mlngCostCentreRule == 3)
            popup->setProperty("mstrCustCC", popupCostCentre());
        if (modPopups::LoadPopup(popup, {customerAccount()}))
            ShowPopup();
    });
}

void frmSalesOrders::lblDelivEdit_Click()
{
    modActionGuard::Run(*this, "lblDelivEdit_Click", [this] {
        const std::optional<int> id = chosenAddress(zqddDeliveryAddress);
        // Editing needs a stored address, so both no choice and -1 end here with a message and the
        // focus back on the dropdown.
        if (!id) {
            message(lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), tsNone,
                        lgs(QStringLiteral("LitDeliveryAddress"), QStringLiteral("Delivery Address"))));
            zqddDeliveryAddress->setFocus();
            return;
        }
        if (*id == -1) {
            message(lgs(QStringLiteral("Order0067"), QStringLiteral("Delivery Address is the Invoice Address.  It cannot be edited.")));
            zqddDeliveryAddress->setFocus();
            return;
        }
        QWidget* popup = modPopups::NewPopup(AddressLines, this);
        if (!popup)
            return;
        if (mlngCostCentreRule == 3)
            popup->setProperty("mstrCustCC", popupCostCentre());
        if (modPopups::LoadPopup(popup, {customerAccount(), *id}))
            ShowPopup();
    });
}

// --- method, warehouse, address text ---------------------------------------------------------------

void frmSalesOrders::zqddDeliveryMethod_Click(int Reason)
{
    modActionGuard::Run(*this, "zqddDeliveryMethod_Click", [&] {
        // Changes made by code are ignored, and a freight cost the user typed is left alone; in
        // both cases the totals are not recalculated either.
        if (Reason != ddcrChangedByUser || m_lines->freightEdited())
            return;
        // Only an order without a number yet has its freight reset, and only for method 1; a Null
        // method counts as 0. The reset comes before CalcTotals so that the totals include it.
        if (OrderNumber().isEmpty() && modDatabase::NullToLong(zqddDeliveryMethod->BoundValue()) == 1)
            zqnoFreightCost->setValue(0);
        CalcTotals();
    });
}

void frmSalesOrders::zqddWarehouse_Click(int)
{
    modActionGuard::Run(*this, "zqddWarehouse_Click", [this] { UpdateSummary(); });
}

void frmSalesOrders::txtDeliveryAddress_Change()
{
    // textChanged also fires when code sets the text, so choosing an address in the dropdown
    // updates the summary through here, provided the text really differs.
    modActionGuard::Run(*this, "txtDeliveryAddress_Change", [this] { UpdateSummary(); });
}
