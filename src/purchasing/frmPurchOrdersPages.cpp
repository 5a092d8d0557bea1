// The purchase order window's supplier, delivery and status pages: the
// supplier and contact lists and choices, the contact and address links,
// the delivery address, the Non-Stock and Own Use boxes, "All goods
// received as ordered", the status description and the required date.

#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/modPurchOrderPages.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqControlBase.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "masters/modAccountRecord.h"
#include "platform/ado/Command.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

using purchform::lgs;

namespace {

const QString BuyerContact = QStringLiteral("frmBuyerContact");
const QString AddressEdit = QStringLiteral("frmAddressEdit");
// A list separator that does not turn up in ordinary text, so a name with a semicolon or comma
// stays in one column. The string has a length of one; it is not an empty string.
const QString Separator(QChar(0));

// The events of a few widgets the pages watch: the date box's editor
// losing the focus and its calendar closing.
class PageWatch : public QObject {
public:
    // Both callbacks must be set before the filter is installed, because the filter calls them
    // without a test and an empty std::function throws when called.
    std::function<void(QWidget* next)> dateLeft;
    std::function<void()> calendarClosed;
    QObject* dateEdit = nullptr;
    QObject* calendar = nullptr;

protected:
    // Only observes: it returns false in each case, so the editor and the calendar still get their
    // events.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dateEdit && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Opening a popup, such as the calendar, or switching to another window takes the
            // focus away only for a while and does not count as leaving the date box. The widget
            // passed on can be null if nothing has the focus.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                dateLeft(QApplication::focusWidget());
        } else if (watched == calendar && event->type() == QEvent::Hide) {
            calendarClosed();
        }
        return false;
    }
};

// Null, an empty text and blanks alone all count as nothing chosen.
bool isEmptyValue(const QVariant& v)
{
    return modDatabase::IsNull(v) || modDatabase::NullToString(v).trimmed().isEmpty();
}

QString translated(const QVariant& v) { return modCacheLookup::ReadTranslated(modDatabase::NullToString(v)); }

} // namespace

// The form is held by reference and must outlive this object.
clsPurchOrderPages::clsPurchOrderPages(frmPurchOrders& form) : m_form(form) {}

clsPurchOrderPages::~clsPurchOrderPages() = default;

int clsPurchOrderPages::message(const QString& prompt) const
{
    QString p = prompt;
    return m_form.LDXForm->MsgBoxZq(p, MessageRoutine::OKOnly | MessageRoutine::Exclamation);
}

QString clsPurchOrderPages::chosenSupplier() const
{
    return modDatabase::NullToString(m_form.zqddSupplier->BoundValue()).trimmed();
}

// --- wiring --------------------------------------------------------------------------

void clsPurchOrderPages::WirePages()
{
    frmPurchOrders* f = &m_form;
    // Runs a handler under its own name through the action guard. The lambdas below keep copies of
    // it, so it remains usable after WirePages has returned. The form is the receiver of each
    // connection, which therefore ends when the form is destroyed.
    auto guarded = [f](const char* name, const std::function<void()>& body) { modActionGuard::Run(*f, name, body); };
    QObject::connect(f->zqddSupplier, &ZqDropdown::Click, f,
                     [this, guarded](int reason) { guarded("zqddSupplier_Click", [this, reason] { zqddSupplier_Click(reason); }); });
    QObject::connect(f->zqddContact, &ZqDropdown::Click, f,
                     [this, guarded](int) { guarded("zqddContact_Click", [this] { zqddContact_Click(); }); });
    QObject::connect(f->lblContactAdd, &ZqLabel::Click, f,
                     [this, guarded](int) { guarded("lblContactAdd_Click", [this] { lblContactAdd_Click(); }); });
    QObject::connect(f->lblContactEdit, &ZqLabel::Click, f,
                     [this, guarded](int) { guarded("lblContactEdit_Click", [this] { lblContactEdit_Click(); }); });
    QObject::connect(f->lblSuppEdit, &ZqLabel::Click, f,
                     [this, guarded](int) { guarded("lblSuppEdit_Click", [this] { lblSuppEdit_Click(); }); });
    QObject::connect(f->zqddWarehouse, &ZqDropdown::Click, f,
                     [this, guarded](int) { guarded("zqddWarehouse_Click", [this] { zqddWarehouse_Click(); }); });
    // A box's Click follows every change of its value, the binding's included.
    QObject::connect(f->chkNonStock, &QCheckBox::toggled, f,
                     [this, guarded] { guarded("chkNonStock_Click", [this] { chkNonStock_Click(); }); });
    QObject::connect(f->chkOwnUse, &QCheckBox::toggled, f,
                     [this, guarded] { guarded("chkOwnUse_Click", [this] { chkOwnUse_Click(); }); });
    QObject::connect(f->chkCompleted, &QCheckBox::toggled, f,
                     [this, guarded] { guarded("chkCompleted_Click", [this] { chkCompleted_Click(); }); });

    TDBDate* date = f->c1dRequiredDate;
    QObject::connect(date, &TDBDate::Change, f,
                     [this, guarded] { guarded("c1dRequiredDate_Change", [this] { c1dRequiredDate_Change(); }); });
    QObject::connect(date, &TDBDate::DropDownOpen, f, [this, guarded](bool&) {
        guarded("c1dRequiredDate_DropDownOpen", [this] { c1dRequiredDate_DropDownOpen(); });
    });
    // The control's own cancel flag is passed by reference, so a date refused by the handler is
    // refused for the control too.
    QObject::connect(date, &TDBDate::Validate, f, [this, guarded](bool& cancel) {
        guarded("c1dRequiredDate_Validate", [&] { c1dRequiredDate_Validate(cancel); });
    });
    auto watch = std::make_unique<PageWatch>();
    watch->dateEdit = date->edit();
    watch->calendar = date->dropDownWindow();
    // Moving between the box, its parts and its calendar is not leaving it.
    watch->dateLeft = [this, date](QWidget* next) {
        if (next && (next == date || date->isAncestorOf(next) || date->dropDownWindow()->isAncestorOf(next)))
            return;
        // A widget that does not cause validation lets the user leave without the Validate event,
        // so the unchecked date is noted here and ValidateControls makes up for it before the next
        // action that needs it.
        if (!date->ReadOnly() && !ZqControlBase::CausesValidationOf(next))
            m_dateUnchecked = true;
    };
    watch->calendarClosed = [this, guarded] {
        guarded("c1dRequiredDate_CloseUp", [this] { c1dRequiredDate_CloseUp(); });
    };
    date->edit()->installEventFilter(watch.get());
    date->dropDownWindow()->installEventFilter(watch.get());
    // Installing an event filter does not hand over ownership, so the watcher is kept in a member
    // for as long as the date box needs it.
    m_watch = std::move(watch);

    // The status list's texts pass the character translation both ways.
    QObject::connect(f->fgOrderStatus, &FlexGrid::filterData, f,
                     [](int, int, QString& value, int direction, bool& changed) {
                         if (const clsCharTranslation* ct = GetSharedCharTranslation())
                             value = ct->CharTranslateStr(value, direction == FlexGrid::ToData);
                         changed = true;
                     });

    // Moving to the goods-in history or scrolling a page checks nothing.
    f->fgGoodsIn->setProperty("CausesValidation", false);
    // Only scroll bars that are direct children of a page are exempted; those inside a grid or
    // another control on the page are left alone.
    for (QWidget* page : {f->fraxOrder, f->fraxOrderWho, f->fraxOrderWhere, f->fraxOrderWhat, f->fraxOrderStatus})
        for (QScrollBar* bar : page->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->setProperty("CausesValidation", false);
}

// --- the supplier and currency lists ------------------------------------------------------------

void clsPurchOrderPages::PopulateSuppliers(const QString& Account, bool Refresh)
{
    ZqDropdown& suppliers = *m_form.zqddSupplier;
    suppliers.setColumnList(QStringLiteral("Account_Name;Account"));
    ado::RecordsetPtr rs;
    const QString number = m_form.PurchOrderNumber();
    if (number.isEmpty()) {
        rs = modGetRS::GetRS(QStringLiteral("Suppliers"), Refresh);
    } else {
        // The order's own supplier, listed also without its accounting account.
        const QString own = modDatabase::OwnSchema();
        // The inner join finds the supplier through the order, and the left join adds name and
        // status where the account exists. Its key is company, account and '00' in one string:
        // "01" and "A100" give "01A10000".
        const QString sql = modDatabase::ConvertSQL(
            QStringLiteral("Select S.*, K.Account_Name, K.Status From ") + own + QStringLiteral(".Suppliers S Inner Join ")
            + own
            + QStringLiteral(".Purch_Orders P On P.Company = S.Company And P.Account = S.Account"
                             " Left Join VOLMAR.KRTG01 K On K.G01_DBKey = S.Company || S.Account || '00'"
                             " Where P.Company = ? And P.PO_Number = ?"));
        modTrace::Trace(sql);
        ado::Command command(modDatabase::GetSharedConnection(), sql);
        // The first "?" is the company and the second the order number, so the list must stay in
        // this order.
        for (const QString& value : {modSession::SessionCompany(), number})
            command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, value));
        rs = std::make_shared<ado::Recordset>();
        rs->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
    }
    // If the account list is not filled from the recordset by the call, the recordset itself
    // becomes the list's source.
    if (!modAccountRecord::FillAccountList(suppliers, rs, Account))
        suppliers.setRowSource(rs);

    ZqDropdown& currencies = *m_form.zqddSuppCurrency;
    // The list is filled by hand, so it is emptied first; otherwise a second call would add the
    // currencies again.
    currencies.Clear();
    currencies.setListSeparator(Separator);
    currencies.setColumns(2);
    currencies.setColKey(0, QStringLiteral("QLA_Currency"));
    currencies.setColKey(1, QStringLiteral("QLA_Currency_Name"));
    currencies.setBoundColumn(QStringLiteral("QLA_Currency"));
    // The home currency goes in before the table is read, so the list has at least this entry when
    // the table cannot be had or is empty.
    currencies.AddItem(purchform::HomeCurrency());
    ado::RecordsetPtr table = modGetRS::GetRS(QStringLiteral("QLA_CURRENCIES"), false, false, ado::adLockBatchOptimistic,
                                              modLDX::GetSharedTableCompany(QStringLiteral("55")));
    if (table && table->RecordCount() > 0) {
        table->setSort(QStringLiteral("QLA_Currency"));
        for (table->MoveFirst(); !table->Eof(); table->MoveNext())
            currencies.AddItem(QStringList{translated(table->Fields(QStringLiteral("QLA_Currency")).Value()).trimmed(),
                                           translated(table->Fields(QStringLiteral("QLA_Currency_Name")).Value()).trimmed()});
    }
}

// Refills the contact list for the supplier chosen, or for all suppliers when there is none, and
// leaves no contact chosen. A caller that wants to keep a contact must take its id beforehand and
// set it again, as zqddContact_Click does.
void clsPurchOrderPages::PopulateContacts()
{
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Supplier_Contacts"));
    const QString account = chosenSupplier();
    if (!account.isEmpty()) {
        // A supplier's contacts are found through the index of their account.
        ado::Field& accountField = rs->Fields(QStringLiteral("Account"));
        if (!accountField.Properties(QStringLiteral("Optimize")).toBool())
            accountField.setProperties(QStringLiteral("Optimize"), true);
        // With a supplier chosen, only contacts of status 1 are listed, in every mode. The account
        // is quoted because it becomes part of the filter text.
        rs->setFilter(QStringLiteral("Account = ") + modDatabase::SQLQuote(account) + QStringLiteral(" And Status = 1"));
    } else if (m_form.EditMode() != 1) {
        // Without a supplier, contacts of status 1 from all suppliers are offered, except in edit
        // mode 1, where the branch below lists them whatever their status.
        rs->setFilter(QStringLiteral("Status = 1"));
    } else {
        rs->setFilter(int(ado::adFilterNone)); // the shared recordset may hold an earlier filter
    }

    ZqDropdown& contacts = *m_form.zqddContact;
    contacts.Clear();
    contacts.setListSeparator(Separator);
    // The positions count: NameColumn and AccountColumn below index this table. "Account_Name" is
    // a column of the list only and is looked up by account instead of being read from the
    // contacts.
    static const char* const keys[6] = {"Contact_Id", "Account", "Account_Name", "Contact_Name", "Telephone", "Email"};
    constexpr int NameColumn = 2;
    contacts.setColumns(6);
    for (int i = 0; i < 6; ++i)
        contacts.setColKey(i, QString::fromLatin1(keys[i]));
    contacts.setBoundColumn(QStringLiteral("Contact_Id"));
    if (rs->RecordCount() > 0) {
        // The fields found once; the account, read once a row, gives its
        // name from the accounts.
        ado::Field* fields[6] = {};
        // The entry for the name column stays null, so the loop below must treat that column
        // before it touches the field pointers.
        for (int i = 0; i < 6; ++i)
            if (i != NameColumn)
                fields[i] = &rs->Fields(QString::fromLatin1(keys[i]));
        constexpr int AccountColumn = 1;
        modLDX::AccountNames names;
        QStringList item;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            // This account belongs to the row and hides the outer one, which is the supplier
            // chosen and is used again after the loop.
            const QString account = modDatabase::NullToString(fields[AccountColumn]->Value());
            item.clear();
            for (int i = 0; i < 6; ++i)
                item << (i == NameColumn      ? names.name(account)
                         : i == AccountColumn ? modCacheLookup::ReadTranslated(account)
                                              : translated(fields[i]->Value()));
            contacts.AddItem(item);
        }
    }
    contacts.setListIndex(-1);
    QStringList shown{QStringLiteral("Contact_Name"), QStringLiteral("Telephone"), QStringLiteral("Email")};
    QStringList captions{lgs("LitContact", "Contact"), lgs("LitTelephone", "Telephone"), lgs("LitEmail", "E-mail")};
    // When contacts of several suppliers are mixed, the supplier's name is put in front to tell
    // them apart. Columns and captions are matched by position, so both lists get their entry in
    // the same place.
    if (account.isEmpty()) {
        shown.prepend(QStringLiteral("Account_Name"));
        captions.prepend(lgs("LitSupplier", "Supplier"));
    }
    contacts.setColumnList(shown.join(Separator));
    contacts.setColumnCaptions(captions.join(Separator));
}

// --- choosing a supplier ----------------------------------------------------------------------

void clsPurchOrderPages::zqddSupplier_Click(int Reason)
{
    // Putting the old supplier back in the handler below raises this event again; the flag stops
    // that second round.
    if (m_restoring)
        return;
    const QString account = chosenSupplier();
    // Code that empties the list needs no follow-up. This also ends the event raised when an
    // inactive supplier is taken back below. A user who empties the list goes on, and the contact
    // details are cleared.
    if (Reason == ddcrChangedByCode && account.isEmpty())
        return;
    try {
        PopulateContacts();
        // The refilled list has no contact chosen, so this clears the boxes of the previous
        // supplier's contact.
        zqddContact_Click();
        if (account.isEmpty()) {
            m_account.clear();
            return;
        }
        // The new record is fetched into a local first. If that fails, mrsSupplier still holds the
        // record of the supplier on the page.
        ado::RecordsetPtr record = modLDX::GetAccount(account, true, false);
        if (record->RecordCount() > 0)
            record->MoveFirst();
        if (mrsSupplier && (mrsSupplier->State() & ado::adStateOpen))
            mrsSupplier->Close();
        mrsSupplier = record;
        // Only a choice made by the user is refused for its status. A supplier set by code, as
        // when a stored order is bound, is shown even if the account is no longer active.
        if (Reason == ddcrChangedByUser
            && modDatabase::NullToLong(mrsSupplier->Fields(QStringLiteral("Status")).Value()) > 1) {
            message(lgs("POrder0005", "The supplier account is not active."));
            m_account.clear();
            m_form.zqddSupplier->setBoundValue(QVariant());
            return;
        }
        showSupplier(Reason == ddcrChangedByUser);
        // Set last, so that an error in showSupplier does not leave m_account naming a supplier
        // whose details are incomplete.
        m_account = account;
    } catch (const LdxError&) {
        // The choice goes back to the supplier taken last, whose details the page still shows.
        m_restoring = true;
        // An error while going back is only traced, so the flag is still reset and the rethrow
        // below passes on the first error, the one that explains what went wrong.
        try {
            m_form.zqddSupplier->setBoundValue(m_account.isEmpty() ? QVariant() : QVariant(m_account));
            PopulateContacts();
        } catch (const LdxError& e) {
            modTrace::Trace(QStringLiteral("frmPurchOrders: zqddSupplier_Click\tError ") + QString::number(e.number())
                            + QStringLiteral(": ") + e.description());
        }
        m_restoring = false;
        throw;
    }
}

// Copies the account's details to the page and its summary. ChosenByUser matters only for the
// currency, which a user may have to supply when the account has none.
void clsPurchOrderPages::showSupplier(bool ChosenByUser)
{
    const purchpages::SupplierDetails d = purchpages::SupplierFromRecord(*mrsSupplier);
    m_form.txtSuppAddress->setPlainText(d.address);
    m_form.txtSuppContact->setText(d.contact);
    m_form.txtSuppPhone->setText(d.telephone);
    m_form.txtSuppFax->setText(d.fax);
    m_form.txtSuppEmail->setText(d.email);
    // An empty country is passed as null, which stands for no choice, rather than as an empty
    // text.
    modAccountRecord::SetListValue(*m_form.zqddSuppCountry, d.country.isEmpty() ? QVariant() : QVariant(d.country));

    // A currency the list does not hold, or none, is refused by the list.
    bool currencySet = !d.currency.isEmpty();
    if (currencySet) {
        // A refusal by the list is caught here and counts as no currency. If it got out,
        // zqddSupplier_Click would undo the whole choice of supplier over it.
        try {
            m_form.zqddSuppCurrency->setBoundValue(d.currency);
        } catch (const LdxError&) {
            currencySet = false;
        }
    }
    // The currency can be chosen only if the user picked a supplier without a usable one.
    // Otherwise the box is closed and shows what was set.
    openCurrency(ChosenByUser && !currencySet);

    m_form.txtSuppAccrual->setText(d.accrual);
    m_form.lblSmrySupplier->setCaption(purchpages::SummaryText(m_form.zqddSupplier->Text()));
    m_form.lblSmrySuppAddress->setCaption(purchpages::SummaryText(d.address));
    // The address compares the supplier's country with the home country, so it has to follow the
    // country set above.
    SetDeliveryAddress();
}

// Switches the currency between a list to choose from and a plain display.
void clsPurchOrderPages::openCurrency(bool Open)
{
    ZqDropdown& dd = *m_form.zqddSuppCurrency;
    modAppPublic::EnableControl(&dd, Open, false);
    dd.setButtonStyle(Open ? ddbsButtonRightAligned : ddbsButtonNotVisible);
    // The wider size makes room for the list's button. The widths are in twips, 1440 to the inch,
    // so at 96 dots per inch 855 becomes 57 pixels and 495 becomes 33.
    dd.resize(Twips::toPixelsX(Open ? 855 : 495), dd.height());
    // Opening empties the box, so an earlier supplier's currency is not taken for the new one.
    // Closing leaves the value alone.
    if (Open)
        dd.setBoundValue(QVariant());
}

// --- contacts -------------------------------------------------------------------------------------

void clsPurchOrderPages::zqddContact_Click()
{
    ZqDropdown& contacts = *m_form.zqddContact;
    const QVariant id = contacts.BoundValue();
    if (!isEmptyValue(id) && chosenSupplier().isEmpty()) {
        // Choosing the contact's supplier refills the list; the contact is chosen again.
        const QVariant account = contacts.ColValue(QStringLiteral("Account"));
        // Setting the supplier runs zqddSupplier_Click, which empties and refills this very list.
        // That is why the id and the account are read before this line.
        m_form.zqddSupplier->setBoundValue(account);
        // Setting the contact again raises this event a second time. The supplier is known by
        // then, so that round fills the boxes and this one can end.
        contacts.setBoundValue(id);
        return;
    }
    // The boxes and the field names below are matched by position, so a change in one list needs
    // the same change in the other.
    QLineEdit* const boxes[6] = {m_form.txtContName,   m_form.txtContTelephone, m_form.txtContTelephoneExt,
                                 m_form.txtContMobile, m_form.txtContFax,       m_form.txtContEmail};
    if (isEmptyValue(id)) {
        for (QLineEdit* box : boxes)
            box->clear();
    } else {
        ado::Recordset& rs = modCacheLookup::LookupRows(QStringLiteral("Supplier_Contacts"));
        // A contact that is no longer in the table gives empty values, so the boxes are cleared
        // instead of keeping another contact's details.
        const bool found = modCacheLookup::FindEquals(rs, QStringLiteral("Contact_Id"), modDatabase::NullToLong(id));
        static const char* const fields[6] = {"Contact_Name", "Telephone", "Telephone_Ext", "Mobile", "Fax", "Email"};
        for (int i = 0; i < 6; ++i) {
            const QVariant v = found ? rs.Fields(QString::fromLatin1(fields[i])).Value() : QVariant();
            boxes[i]->setText(i == 5 ? translated(v) : modDatabase::NullToString(v));
        }
    }
    // Taken from the box rather than the record, so the summary is emptied as well when no contact
    // is chosen.
    m_form.lblSmryContact->setCaption(m_form.txtContName->text().trimmed());
}

// --- the links ------------------------------------------------------------------------------------

bool clsPurchOrderPages::openLink(const QString& FormName, const QVariantList& LoadArgs, const QString& FullAddress)
{
    QVariantMap properties;
    // Only the address window is given the FullAddress property; for another form the map stays
    // empty and the address is not used.
    if (FormName == AddressEdit)
        properties.insert(QStringLiteral("FullAddress"), FullAddress);
    return m_form.OpenPopup(FormName, LoadArgs, false, properties);
}

void clsPurchOrderPages::lblContactAdd_Click()
{
    // The user right is tested at the click too; setUpPage uses the same right to decide whether a
    // new order shows the contact links at all.
    if (!modLDX::UserHasRight(6))
        return;
    const QString account = chosenSupplier();
    if (account.isEmpty()) {
        message(lgs("MsgFieldReqd", "%1 is required.", tsNone, lgs("LitSupplier", "Supplier")));
        m_form.zqddSupplier->setFocus();
        return;
    }
    // Adding passes only the supplier. Editing, below, passes the contact's id as a third
    // argument, and the order of the arguments has to match what the popup form takes.
    openLink(BuyerContact, {3, account});
}

void clsPurchOrderPages::lblContactEdit_Click()
{
    if (!modLDX::UserHasRight(6))
        return;
    const QVariant id = m_form.zqddContact->BoundValue();
    if (isEmptyValue(id)) {
        message(lgs("MsgFieldReqd", "%1 is required.", tsNone, lgs("LitContact", "Contact")));
        m_form.zqddContact->setFocus();
        return;
    }
    openLink(BuyerContact, {3, chosenSupplier(), int(modDatabase::NullToLong(id))});
}

void clsPurchOrderPages::lblSuppEdit_Click()
{
    if (chosenSupplier().isEmpty()) {
        message(lgs("MsgFieldReqd", "%1 is required.", tsNone, lgs("LitSupplier", "Supplier")));
        m_form.zqddSupplier->setFocus();
        return;
    }
    // Passes the address as it stands in the box, line breaks included.
    openLink(AddressEdit, {}, m_form.txtSuppAddress->toPlainText());
}

// --- the delivery page --------------------------------------------------------------------------

void clsPurchOrderPages::SetDeliveryAddress()
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    // Without a control record each field reads as empty, so the address is built from empty parts
    // instead of failing.
    const bool row = control && !control->BOF() && !control->Eof();
    auto field = [&](const char* name) {
        return row ? modDatabase::NullToString(control->Fields(QString::fromLatin1(name)).Value()) : QString();
    };
    const QString home = field("Country_Code").trimmed();
    const QString supplier = modDatabase::NullToString(m_form.zqddSuppCountry->BoundValue()).trimmed();
    QString homeName;
    // The home country is named only for a supplier abroad. "gb" and "GB" count as the same
    // country; for a foreign supplier the name is put in capitals, such as "IRELAND", or the code
    // is used if no name is found.
    if (!supplier.isEmpty() && supplier.compare(home, Qt::CaseInsensitive) != 0) {
        homeName = modLDX::GetCountryName(home).trimmed();
        homeName = (homeName.isEmpty() ? home : homeName).toUpper();
    }
    const QString address = purchpages::DeliveryAddress(field("PO_Delivery_Address"), home, supplier, homeName);
    m_form.txtDeliveryAddress->setPlainText(address);
    m_form.lblSmryDelivAddress->setCaption(purchpages::SummaryText(address));
}

void clsPurchOrderPages::zqddWarehouse_Click()
{
    // Emptying the warehouse leaves the page's stock mode unchanged; only a real choice applies it
    // again.
    if (!isEmptyValue(m_form.zqddWarehouse->BoundValue()))
        m_form.ApplyNonStockMode();
}

void clsPurchOrderPages::chkNonStock_Click()
{
    // The two boxes exclude each other. Unticking the other one raises its own handler, but that
    // finds its box unticked and changes nothing back, so the two do not call each other in a
    // circle.
    if (m_form.chkNonStock->isChecked())
        m_form.chkOwnUse->setChecked(false);
    m_form.ApplyNonStockMode();
}

void clsPurchOrderPages::chkOwnUse_Click()
{
    // The counterpart of the Non-Stock handler: at most one box stays ticked, although both may be
    // empty.
    if (m_form.chkOwnUse->isChecked())
        m_form.chkNonStock->setChecked(false);
    m_form.ApplyNonStockMode();
}

// --- "All goods received as ordered" ---------------------------------------------------------

void clsPurchOrderPages::chkCompleted_Click()
{
    if (!m_form.chkCompleted->isChecked())
        return;
    clsPurchOrderLines& lines = m_form.Lines();
    const FlexGrid& g = *m_form.fgOrderLines;
    const QString qtyIn = QStringLiteral("Qty_In");
    // Starts below the heading rows, which hold no amounts.
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const Money ordered = lines.CellAmount(r, QStringLiteral("Ordered_Qty"));
        const Money earlier = lines.CellAmount(r, QStringLiteral("Original_Qty"));
        // With 10 ordered and 4 received before, 6 goes into Qty_In. A line already received in
        // full, or beyond, is skipped and keeps the quantity it has.
        if (ordered > earlier) {
            // Cells hold text, so the quantity is written with the regional decimal separator,
            // like other numbers in the window.
            lines.setCell(r, qtyIn, (ordered - earlier).toPlainString(modAppPublic::RegionalDecimalSeparator()));
            lines.setOrderChanged(true);
        }
    }
    m_form.RecalcTotals();
    // The box stays ticked and cannot be used again; quantities are then changed in the lines
    // themselves.
    m_form.chkCompleted->setEnabled(false);
}

// --- the status page ------------------------------------------------------------------------------

void clsPurchOrderPages::ShowStatusDescription()
{
    // While the list is being filled its current row moves without anyone choosing, and before the
    // window is active there is nothing to describe. Both cases are left out.
    if (!m_form.Activated() || m_form.FillingStatus())
        return;
    const int chosen = m_form.GetOrderStatus_Current();
    // The text and colour depend on the status the order came with as well as on the one chosen
    // now.
    const purchpages::StatusDescription d =
        purchpages::DescribeStatus(chosen, m_form.GetOrderStatus_Original(), m_form.GetStatusName(chosen));
    for (ZqLabel* label : m_form.zqlblOrderStatus) {
        label->setCaption(d.text);
        label->setForeColor(d.fore);
    }
}

void clsPurchOrderPages::c1dRequiredDate_Change()
{
    // The box's text also changes without its value (its mask put in place):
    // the summary follows the value only.
    const QVariant value = m_form.c1dRequiredDate->Value();
    const bool wasNull = modDatabase::IsNull(m_requiredShown);
    // Null is handled apart from real values: null after null is no change, and a value is
    // unchanged only if one was shown before and is equal to it.
    if (modDatabase::IsNull(value) ? wasNull : !wasNull && value == m_requiredShown)
        return;
    m_requiredShown = value;
    const clsPublic* pub = GetSharedPublic();
    // An emptied date empties the summary. A date uses the shared short format, or a fixed one if
    // the shared object does not exist.
    m_form.lblSmryRequired->setCaption(
        modDatabase::IsNull(value) ? QString()
                                   : vbFormat(value, pub ? pub->GetShortDateFormat(0) : QStringLiteral("dd/mm/yy")));
}

void clsPurchOrderPages::c1dRequiredDate_DropDownOpen()
{
    TDBDate& date = *m_form.c1dRequiredDate;
    // The calendar offers no day before the server's today, but only while it is open.
    // c1dRequiredDate_CloseUp lowers the limit again, so a stored date that has passed can still
    // stand in the box.
    if (!date.ReadOnly())
        date.setMinDate(QDateTime(modDatabase::GetServerDateTime().date(), QTime(0, 0)));
}

void clsPurchOrderPages::c1dRequiredDate_CloseUp()
{
    m_form.c1dRequiredDate->setMinDate(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
}

// Sets Cancel if the text is not a date or lies before today. A read-only or empty box passes, so
// an order may be left without a date at this point.
void clsPurchOrderPages::c1dRequiredDate_Validate(bool& Cancel)
{
    TDBDate& box = *m_form.c1dRequiredDate;
    // Cleared whatever the result is, because the check that was still due is being made now.
    m_dateUnchecked = false;
    Cancel = false;
    if (box.ReadOnly())
        return;
    // No digit typed: the empty mask, no date.
    const QString text = box.Text();
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return;
    const QDate date = TDBDate::ParseDate(text, box.Format());
    if (!date.isValid()) {
        message(lgs("MsgDateInvalid", "Invalid date."));
        // Today itself is accepted. Only the date parts are compared, so the time of day on the
        // server makes no difference.
        Cancel = true;
    } else if (date < modDatabase::GetServerDateTime().date()) {
        message(lgs("MsgDatePastNotAllowed", "Date cannot be in the past."));
        Cancel = true;
    }
}

// Makes up for a Validate event that has not come: the user is still in the date box, or left it
// for a widget that does not cause validation. In other cases the date has been checked already
// and the answer is true at once.
bool clsPurchOrderPages::ValidateControls()
{
    TDBDate* box = m_form.c1dRequiredDate;
    const QWidget* focus = QApplication::focusWidget();
    const bool inBox = focus && (focus == box || box->isAncestorOf(focus));
    if (!inBox && !m_dateUnchecked)
        return true;
    bool cancel = false;
    // Called directly, outside the action guard, so an error in the check goes on to the caller.
    c1dRequiredDate_Validate(cancel);
    // After a refused date the user is taken back to the box, unless the focus is already there.
    if (cancel && !inBox)
        box->edit()->setFocus(Qt::OtherFocusReason);
    return !cancel;
}
