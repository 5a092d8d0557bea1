/*
 * Edits one delivery address of a customer account in a pop-up built on frmPopupEditor. The
 * constructor lays out the controls and names their data fields; Load then fills the lists, fits
 * the layout to the settings and binds the record, in that order, so the lists stand ready before
 * the values arrive. ReadFromSource and SaveToSource adapt single values on their way between
 * record and controls, and ValidateAddress checks the entries. mintPostcodeFirst holds the present
 * order of postcode and town, which follows the chosen country, and mstrCustCC supplies the cost
 * centre where the address has none of its own.
 */
#include "customers/frmAddressLines.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXAddresses.h"
#include "core/modTrace.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/clsBusyPointer.h"
#include "controls/widgets/Twips.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

namespace {

// The design, in twips: a label column and a box column, one line every 400.
using Twips::BoxHeight;
constexpr int LabelLeft = 120, LabelWidth = 2175, BoxLeft = 2415, BoxWidth = 3735, Pitch = 400;
constexpr int FormWidth = 6390, NotesLines = 3, CostCentreShift = 400;
// Line numbers, from 0 at the top. Address1Line is 2 and the other two address lines take 3 and 4,
// hence PostcodeLine = 5; the notes take 8 to 10, so StatusLine is 11, CostCentreLine 12 and
// LineCount 13. CostCentreLine must stay last, because Load removes it by cutting the form's
// height.
enum Line { DescriptionLine, CountryCodeLine, Address1Line, PostcodeLine = 5, TownLine, CountryLine, NotesLine,
            StatusLine = NotesLine + NotesLines, CostCentreLine, LineCount };
// For 13 lines this gives 120 + 5200 + 120 + 375 + 120 = 5935 twips, of which the last 615 lie
// below the lines.
constexpr int FormHeight = 120 + LineCount * Pitch + 120 + 375 + 120;

int lineTop(int line) { return 120 + line * Pitch; }

} // namespace

frmAddressLines::frmAddressLines(QWidget* parent) : frmPopupEditor(parent)
{
    setObjectName(QStringLiteral("frmAddressLines"));
    auto label = [this](const char* name, int line) {
        // The label starts 30 twips below the top of its box and is 30 shorter, so both end at the
        // same height.
        return AddLabel(this, name, LabelLeft, lineTop(line) + 30, LabelWidth, BoxHeight - 30);
    };
    auto text = [this](const char* name, const char* field, int line) {
        return AddTextBox(this, name, QLatin1String(field), BoxLeft, lineTop(line), BoxWidth, BoxHeight);
    };
    auto list = [this](const char* name, int line) {
        auto* d = new ZqDropdown(this);
        d->setObjectName(QLatin1String(name));
        d->setGeometry(px(BoxLeft), px(lineTop(line)), px(BoxWidth), px(BoxHeight));
        return d;
    };
    lblDescription = label("lblDescription", DescriptionLine);
    txtDeliveryName = text("txtDeliveryName", "Delivery_Name", DescriptionLine);
    lblCountryCode = label("lblCountryCode", CountryCodeLine);
    zqddCountries = list("zqddCountries", CountryCodeLine);
    zqddCountries->setDataField(QStringLiteral("Country_Code"));
    // The arrays are used from index 1 to match the field names Address_1 to Address_3; for i = 2
    // the line is 2 + 2 - 1 = 3.
    for (int i = 1; i <= 3; ++i) {
        const QByteArray l = "lblAddress" + QByteArray::number(i), t = "txtAddress" + QByteArray::number(i);
        const QByteArray f = "Address_" + QByteArray::number(i);
        lblAddress[i] = label(l.constData(), Address1Line + i - 1);
        txtAddress[i] = text(t.constData(), f.constData(), Address1Line + i - 1);
    }
    lblPostcode = label("lblPostcode", PostcodeLine);
    txtPostcode = text("txtPostcode", "Postcode", PostcodeLine);
    lblTown = label("lblTown", TownLine);
    txtTown = text("txtTown", "Town", TownLine);
    lblCountry = label("lblCountry", CountryLine);
    txtCountry = text("txtCountry", "Country", CountryLine);
    lblDeliveryInstructions = label("lblDeliveryInstructions", NotesLine);
    txtDeliveryNotes = new QPlainTextEdit(this);
    txtDeliveryNotes->setObjectName(QStringLiteral("txtDeliveryNotes"));
    txtDeliveryNotes->setProperty("DataField", QStringLiteral("Delivery_Notes"));
    txtDeliveryNotes->setTabChangesFocus(true);
    // Three lines less the gap under the last one, 1200 - (400 - BoxHeight), so the box ends where
    // a one-line box on the third line would.
    txtDeliveryNotes->setGeometry(px(BoxLeft), px(lineTop(NotesLine)), px(BoxWidth),
                                  px(NotesLines * Pitch - (Pitch - BoxHeight)));
    lblStatus = label("lblStatus", StatusLine);
    zqddStatus = list("zqddStatus", StatusLine);
    zqddStatus->setDataField(QStringLiteral("Status"));
    lblCostCentre = label("lblCostCentre", CostCentreLine);
    zqddCC = list("zqddCC", CostCentreLine);
    zqddCC->setAllowNullSelection(true);

    connect(zqddCountries, &ZqDropdown::Click, this, &frmAddressLines::zqddCountries_Click);
    connect(zqddCC, &ZqDropdown::Click, this, &frmAddressLines::zqddCC_Click);
    // These three need eventFilter: the name and the country are checked when the focus leaves
    // them, and the notes switch the default button off and on.
    for (QObject* o : std::initializer_list<QObject*>{txtDeliveryName, zqddCountries, txtDeliveryNotes})
        o->installEventFilter(this);
    applyTabOrder();
    SetCaptions();
    setFixedSize(px(FormWidth), px(FormHeight));
    ArrangeButtons();
}

int frmAddressLines::RightNumber() const { return OpenedBy("frmSalesOrders") ? 1 : 3; }

void frmAddressLines::SetCaptions()
{
    lblDescription->setText(lgs(QStringLiteral("LitDescription"), QStringLiteral("Description"), tsColon));
    lblCountryCode->setText(lgs(QStringLiteral("LitCountryCode"), QStringLiteral("Country Code"), tsColon));
    lblAddress[1]->setText(lgs(QStringLiteral("Cust0022"), QStringLiteral("Address 1"), tsColon));
    lblAddress[2]->setText(lgs(QStringLiteral("Cust0023"), QStringLiteral("Address 2"), tsColon));
    lblAddress[3]->setText(lgs(QStringLiteral("Cust0024"), QStringLiteral("Address 3"), tsColon));
    lblPostcode->setText(lgs(QStringLiteral("Cust0025"), QStringLiteral("Postcode"), tsColon));
    lblTown->setText(lgs(QStringLiteral("Cust0026"), QStringLiteral("Town"), tsColon));
    lblCountry->setText(lgs(QStringLiteral("Cust0027"), QStringLiteral("Country"), tsColon));
    lblDeliveryInstructions->setText(
        lgs(QStringLiteral("LitDeliveryInstructions"), QStringLiteral("Delivery Instructions"), tsColon));
    lblStatus->setText(lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    lblCostCentre->setText(lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre"), tsColon));
    zqddCountries->setColumnCaptions(lgs(QStringLiteral("LitCountry"), QStringLiteral("Country")) + u';'
                                     + lgs(QStringLiteral("LitCountryCode"), QStringLiteral("Country Code")));
    zqddCC->setColumnCaptions(lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre")) + u';'
                              + lgs(QStringLiteral("LitCostCentreCode"), QStringLiteral("CC Code")));
}

// Links the controls in the order they stand on the form. It reads mintPostcodeFirst, so it has to
// run again whenever postcode and town change places.
void frmAddressLines::applyTabOrder()
{
    std::vector<QWidget*> order{txtDeliveryName, zqddCountries, txtAddress[1], txtAddress[2], txtAddress[3]};
    if (mintPostcodeFirst == 1)
        order.insert(order.end(), {txtPostcode, txtTown});
    else
        order.insert(order.end(), {txtTown, txtPostcode});
    order.insert(order.end(), {txtCountry, txtDeliveryNotes, zqddStatus, zqddCC, cmdOK, cmdCancel});
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool frmAddressLines::isHomeCountry(const QString& code) const
{
    return code.compare(mstrHomeCountry, Qt::CaseInsensitive) == 0;
}

// --- opening ------------------------------------------------------------------------------

bool frmAddressLines::Load(const QString& Account, int Id)
{
    clsBusyPointer busy;
    try {
        mlngId = Id;
        mstrAccount = Account;
        mstrKeyField = QStringLiteral("Delivery_Id");
        // The constructor put the postcode above the town; swapPostcodeTown relies on this value
        // to know the order it starts from.
        mintPostcodeFirst = 1;
        DecideReadOnly();
        ado::RecordsetPtr control = modCacheLookup::Rows(QStringLiteral("Control"));
        const bool hasControl = control->RecordCount() > 0;
        // Without a Control row the rule is 0, which hides the cost centre. The home country is
        // then empty too, so isHomeCountry is false for every country code that is not empty.
        mintCostCentreRule = hasControl ? modDatabase::NullToLong(control->Fields(QStringLiteral("QLA_Cost_Centre_Rule")).Value()) : 0;
        if (mintCostCentreRule == 3) {
            ado::RecordsetPtr centres = modCacheLookup::Rows(QStringLiteral("QLA_COST_CENTRES"));
            centres->setSort(QStringLiteral("Cost_Centre"));
            zqddCC->setBoundColumn(QStringLiteral("Cost_Centre"));
            zqddCC->setRowSource(centres);
            zqddCC->setColumnList(QStringLiteral("Cost_Centre_Title;Cost_Centre"));
            zqddCC->setDataField(QStringLiteral("Cost_Centre"));
            zqddCC->show();
            lblCostCentre->show();
        } else {
            // The hidden list must not name a column any more. Its line is the last one, so no
            // other line moves and the form just loses 400 twips: 5935 becomes 5535.
            zqddCC->setDataField(QString());
            zqddCC->hide();
            lblCostCentre->hide();
            setFixedSize(px(FormWidth), px(FormHeight - CostCentreShift));
        }
        mstrHomeCountry = hasControl ? modDatabase::NullToString(control->Fields(QStringLiteral("Country_Code")).Value()) : QString();
        ado::RecordsetPtr countries = modCacheLookup::Rows(QStringLiteral("Countries"));
        countries->setSort(QStringLiteral("Sort, Name"));
        zqddCountries->setBoundColumn(QStringLiteral("Code"));
        zqddCountries->setRowSource(countries);
        zqddCountries->setColumnList(QStringLiteral("Name;Code"));
        zqddCountries->setAllowFilter(true);

        FillStatusList(zqddStatus, true);

        // The home country sets the first layout; a country picked later by the user can change it
        // again in zqddCountries_Click.
        swapPostcodeTown(modLDX::GetAddressFormat(mstrHomeCountry));

        if (Id != 0)
            setWindowTitle(ReadOnly() ? lgs(QStringLiteral("Cust0036"), QStringLiteral("Delivery Address - View"))
                                      : lgs(QStringLiteral("Cust0031"), QStringLiteral("Delivery Address - Edit")));
        else
            setWindowTitle(lgs(QStringLiteral("Cust0030"), QStringLiteral("Delivery Address - Add")));
        if (!BindRecord(modCacheLookup::Rows(TableName()), Id))
            return false;
        // Forgets any reason recorded while the record was being bound, so that
        // zqddCountries_Validate speaks up only after the user has picked a country.
        mintCountryClickReason = 0;
        EnableAddressControls(!ReadOnly());
        ArrangeButtons();
        return true;
    } catch (const LdxError& e) {
        // An LdxError from any step above ends here as a trace line, a message and false, so the
        // caller has just the result to test.
        modTrace::Trace(objectName() + QStringLiteral(": Load ") + e.description());
        QString prompt = lgs(QStringLiteral("MsgUnableToDisplay"), QStringLiteral("Unable to display %1."), 0,
                             lgs(QStringLiteral("Cust0031"), QStringLiteral("Delivery Address - Edit")));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), int(e.number()), e.description());
        return false;
    }
}

// Brings postcode and town into the wanted order: 1 puts the postcode first, 0 the town. Nothing
// moves when the order is right already or the code is any other number. With mintPostcodeFirst =
// 1 a code of 0 swaps the lines and leaves 0 there; a second call with 0 then returns at once.
void frmAddressLines::swapPostcodeTown(int destCode)
{
    if (!((destCode == 0 && mintPostcodeFirst == 1) || (destCode == 1 && mintPostcodeFirst == 0)))
        return;
    // Only the heights are exchanged, label with label and box with box, because labels sit 30
    // twips lower than boxes. The postcode's heights are kept first, since its own moves overwrite
    // them.
    const int labelTop = lblPostcode->y(), boxTop = txtPostcode->y();
    lblPostcode->move(lblPostcode->x(), lblTown->y());
    lblTown->move(lblTown->x(), labelTop);
    txtPostcode->move(txtPostcode->x(), txtTown->y());
    txtTown->move(txtTown->x(), boxTop);
    mintPostcodeFirst = mintPostcodeFirst == 1 ? 0 : 1;
    applyTabOrder();
}

void frmAddressLines::EnableAddressControls(bool Enable)
{
    for (QWidget* c : std::initializer_list<QWidget*>{txtAddress[1], txtAddress[2], txtAddress[3], txtPostcode, txtTown,
                                                      txtCountry, zqddCountries, txtDeliveryNotes, zqddCC, txtDeliveryName})
        modAppPublic::EnableControl(c, Enable, false);
    // The status changes only in the customers window, never while adding.
    modAppPublic::EnableControl(zqddStatus, Enable && !OpenedBy("frmSalesOrders") && !IsNewRecord(), false);
}

// --- the binding source's values -----------------------------------------------------------------

void frmAddressLines::ReadFromSource(const QString& field, QVariant& value, int reason)
{
    // A new address starts with status 1, the value ValidateAddress accepts without asking for
    // buyers; EnableAddressControls keeps the list locked while adding.
    if (reason == RDR_AddNewData && field.compare(u"Status", Qt::CaseInsensitive) == 0) {
        value = 1;
    } else if (field.compare(u"Cost_Centre", Qt::CaseInsensitive) == 0) {
        // An address without a cost centre shows the customer's. Together with SaveToSource this
        // makes Null mean "as the customer": with mstrCustCC "10", a stored Null is shown as "10"
        // and goes back as Null, while "20" is stored as "20". Under a rule other than 3 the value
        // is read as Null.
        if (mintCostCentreRule != 3)
            value = modDatabase::Null();
        else if (modDatabase::IsNull(value) || !value.isValid())
            value = mstrCustCC;
    }
}

void frmAddressLines::SaveToSource(const QString& field, QVariant& value)
{
    // The account is the one given to Load, whatever value arrives here; the form has no control
    // for it.
    if (field.compare(u"Account", Qt::CaseInsensitive) == 0) {
        value = mstrAccount;
        return;
    }
    for (const char* optional : {"Address_2", "Address_3", "Country", "Delivery_Notes"})
        if (field.compare(QLatin1String(optional), Qt::CaseInsensitive) == 0) {
            // Optional fields left empty or holding only blanks are stored as Null. Address_1,
            // Postcode and Town are not in the list because ValidateAddress refuses them when
            // blank.
            if (modDatabase::NullToString(value).trimmed().isEmpty())
                value = modDatabase::Null();
            return;
        }
    // A cost centre equal to the customer's is not stored, so the address goes on showing whatever
    // mstrCustCC holds when it is next read.
    if (field.compare(u"Cost_Centre", Qt::CaseInsensitive) == 0
        && modDatabase::NullToString(value).compare(mstrCustCC, Qt::CaseInsensitive) == 0)
        value = modDatabase::Null();
}

// --- the user's entries ---------------------------------------------------------------------------

void frmAddressLines::zqddCountries_Click(int reason)
{
    const QVariant code = zqddCountries->BoundValue();
    if (modDatabase::IsNull(code) || modDatabase::NullToString(code).isEmpty())
        return;
    if (reason == ddcrChangedByUser) {
        // The name is filled in for a foreign country whose Status column is 1. For the home
        // country and all others the box is cleared; ValidateAddress then lets it stay empty for
        // the home country only, so for the rest the user has to type it.
        const bool ec = modDatabase::NullToString(zqddCountries->ColValue(QStringLiteral("Status"))) == u"1";
        if (!isHomeCountry(modDatabase::NullToString(code)) && ec)
            txtCountry->setText(modDatabase::NullToString(zqddCountries->ColValue(QStringLiteral("Name"))));
        else
            txtCountry->clear();
        swapPostcodeTown(modDatabase::NullToLong(zqddCountries->ColValue(QStringLiteral("Address_Format"))));
    }
    // Kept for zqddCountries_Validate, which runs later, when the focus leaves the list, and has
    // no reason of its own to go by.
    mintCountryClickReason = reason;
}

void frmAddressLines::zqddCountries_Validate()
{
    // The notice needs all of these: no V.A.T. number, a country picked by the user, and a home
    // country that IsECCountry accepts. The next test adds that the chosen country is foreign and
    // has Status 1. It only informs; the country stays as chosen.
    if (!mstrVATRegNo.isEmpty() || mintCountryClickReason != ddcrChangedByUser || !modLDX::IsECCountry(mstrHomeCountry))
        return;
    const QString code = modDatabase::NullToString(zqddCountries->BoundValue());
    if (code.isEmpty() || isHomeCountry(code)
        || modDatabase::NullToString(zqddCountries->ColValue(QStringLiteral("Status"))) != u"1")
        return;
    QString prompt = lgs(QStringLiteral("Cust0045"),
                         QStringLiteral("Customer has no V.A.T. Reg. No. and will be charged at the local rate."));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Information);
}

void frmAddressLines::txtDeliveryName_Validate()
{
    // A blank first address line takes over the name as a starting value; a line already filled is
    // never overwritten.
    if (txtAddress[1]->text().trimmed().isEmpty())
        txtAddress[1]->setText(txtDeliveryName->text().trimmed());
}

void frmAddressLines::zqddCC_Click(int reason)
{
    const QVariant value = zqddCC->BoundValue();
    // Clearing the list means going back to the customer's cost centre, so that value is shown
    // again. If the customer has none, the list stays empty.
    if (reason == ddcrChangedByUser && (modDatabase::IsNull(value) || modDatabase::NullToString(value).isEmpty())
        && !mstrCustCC.isEmpty())
        zqddCC->setBoundValue(mstrCustCC);
}

bool frmAddressLines::eventFilter(QObject* watched, QEvent* event)
{
    // Stands in for validation events: the checks run when the focus leaves a control, and they
    // cannot hold it there. Every event is still passed on to the base class, so the controls
    // behave as usual.
    if (event->type() == QEvent::FocusOut) {
        try {
            if (watched == txtDeliveryName && !txtDeliveryName->isReadOnly())
                txtDeliveryName_Validate();
            else if (watched == zqddCountries && !zqddCountries->IsDropdownOpen())
                zqddCountries_Validate();
            else if (watched == txtDeliveryNotes && !ReadOnly())
                cmdOK->setDefault(true);
        } catch (const LdxError& e) {
            // The error is only traced, because Qt does not support exceptions thrown out of event
            // handling.
            modTrace::Trace(objectName() + QStringLiteral(": Validate ") + e.description());
        }
    } else if (event->type() == QEvent::FocusIn && watched == txtDeliveryNotes) {
        // Enter makes a new line in the instructions.
        cmdOK->setDefault(false);
    }
    return frmPopupEditor::eventFilter(watched, event);
}

// --- validation -------------------------------------------------------------------------------------

bool frmAddressLines::ValidateAddress()
{
    // Checks the entries from top to bottom and stops at the first one refused, so the user gets
    // one message at a time. The two queries come last, when the plain checks have passed. A
    // read-only name is neither required nor compared with other rows, since the user could not
    // correct it.
    const bool nameOpen = !txtDeliveryName->isReadOnly();
    if (nameOpen && txtDeliveryName->text().trimmed().isEmpty()) {
        RefuseRequired(lblDescription, txtDeliveryName);
        return false;
    }
    const QString country = modDatabase::NullToString(zqddCountries->BoundValue());
    if (country.isEmpty()) {
        RefuseRequired(lblCountryCode, zqddCountries);
        return false;
    }
    const std::pair<QLineEdit*, QLabel*> required[] = {
        {txtAddress[1], lblAddress[1]}, {txtPostcode, lblPostcode}, {txtTown, lblTown}};
    for (const auto& [box, label] : required)
        if (box->text().trimmed().isEmpty()) {
            RefuseRequired(label, box);
            return false;
        }
    // The country name may be missing only for the home country; SaveToSource then stores it as
    // Null.
    if (txtCountry->text().trimmed().isEmpty() && !isHomeCountry(country)) {
        RefuseRequired(lblCountry, txtCountry);
        return false;
    }
    if (nameOpen) {
        // The name must be unique among all delivery addresses, not just those of this account, as
        // the query has no condition on the account. The row being edited is left out by its
        // Delivery_Id, so saving it under its own name is no duplicate.
        const qlonglong same = modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
                + QStringLiteral(".Delivery_Addresses Where Delivery_Name = ? And Delivery_Id <> ?"),
            {txtDeliveryName->text().trimmed(), mlngId}));
        if (same > 0) {
            Refuse(DuplicateMessage(), txtDeliveryName);
            return false;
        }
    }
    // Status 1 needs no check. Any other status is refused while a buyer with Status 1 still has
    // this address as the default, so that such a buyer is not left pointing to an address taken
    // out of use.
    if (modDatabase::NullToLong(zqddStatus->BoundValue()) != 1) {
        const qlonglong buyers = modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
                + QStringLiteral(".Buyers Where Status=1 and Delivery_Id = ?"),
            {mlngId}));
        if (buyers > 0) {
            Refuse(lgs(QStringLiteral("Cust0041"),
                       QStringLiteral("This Delivery Address cannot be set to %1 because one or more Buyers have it as "
                                      "their default Delivery Address."),
                       0, zqddStatus->Text()),
                   zqddStatus);
            return false;
        }
    }
    return true;
}

QString frmAddressLines::DuplicateMessage() const
{
    // The field is named by its label on the form, so the message uses the same translated word
    // the user sees there.
    return lgs(QStringLiteral("MsgAlreadyExists"), QStringLiteral("%1 already exists."), 0, CaptionOf(lblDescription));
}
