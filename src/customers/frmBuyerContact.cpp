/*
 * Builds one fixed-size pop-up for three kinds of person record and adapts it to the kind that is
 * asked for. The constructor creates the controls of all three variants; Load then sets mintMode,
 * on which the table, the right and the captions depend, swaps or hides the last line and binds a
 * row. ReadFromSource and SaveToSource adjust single values on their way between row and controls,
 * and ValidateData holds the entry checks. Load has to run before anything else is asked of the
 * window, because until then the mode is 1 and no account is known.
 */
#include "customers/frmBuyerContact.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modCacheLookup.h"
#include "core/modTrace.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/base/SqlText.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/clsBusyPointer.h"
#include "shell/modKeyFilter.h"
#include "controls/widgets/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The design, in twips: the frame holds one line every 420.
using Twips::BoxHeight;
// The boxes end at 1935 + 3615 = 5550 twips, and the frame adds 120 to that on the right.
constexpr int LabelLeft = 120, LabelWidth = 1740, BoxLeft = 1935, BoxWidth = 3615, Pitch = 420;
constexpr int PhoneWidth = 1695, ExtLabelWidth = 1020, ExtWidth = 735;
// The values are line positions, so LineCount must stay last. DeliveryLine has to remain the
// lowest line, because Load cuts one Pitch off the bottom in mode 3.
enum Line { NameLine, TelephoneLine, MobileLine, FaxLine, EmailLine, StatusLine, DeliveryLine, LineCount };
// With seven lines the frame is 60 + 7 * 420 = 3000 twips high and the form 120 + 3000 + 120 + 375
// + 120 = 3735.
constexpr int FrameWidth = BoxLeft + BoxWidth + 120, FrameHeight = 60 + LineCount * Pitch;
constexpr int FormWidth = FrameWidth + 240, FormHeight = 120 + FrameHeight + 120 + 375 + 120;

int lineTop(int line) { return 90 + line * Pitch; }

// The phone boxes' key filter: digits, blank, brackets and "+".
int phoneKey(int code, bool inKeyPress)
{
    // A result of 0 means that the character is refused; the key press handler and FilterPhoneText
    // both test for it, so typed and rebuilt text obey the same rule.
    return modAppPublic::FilterTextKey(code, inKeyPress, false, true, false, false, false, true, false);
}

} // namespace

frmBuyerContact::frmBuyerContact(QWidget* parent) : frmPopupEditor(parent)
{
    setObjectName(QStringLiteral("frmBuyerContact"));
    setWindowTitle(QStringLiteral("Buyer / Contact"));
    fraData = new QFrame(this);
    fraData->setObjectName(QStringLiteral("fraData"));
    fraData->setFrameShape(QFrame::StyledPanel);
    fraData->setGeometry(px(120), px(120), px(FrameWidth), px(FrameHeight));
    // A label starts 30 twips below its box and is 30 shorter, so both end at the same height.
    auto label = [this](const char* name, int line, int left = LabelLeft, int width = LabelWidth) {
        return AddLabel(fraData, name, left, lineTop(line) + 30, width, BoxHeight - 30);
    };
    // The second argument is the bound column. It is empty for txtName, whose column differs
    // between the tables and is set by Load.
    auto text = [this](const char* name, const char* field, int line, int left = BoxLeft, int width = BoxWidth) {
        return AddTextBox(fraData, name, QLatin1String(field), left, lineTop(line), width, BoxHeight);
    };
    lblName = label("lblName", NameLine);
    txtName = text("txtName", "", NameLine);
    lblTelephone = label("lblTelephone", TelephoneLine);
    txtTelephone = text("txtTelephone", "Telephone", TelephoneLine, BoxLeft, PhoneWidth);
    lblExt = label("lblExt", TelephoneLine, BoxLeft + PhoneWidth + 90, ExtLabelWidth);
    // The extension box is placed from the right: 1935 + 3615 - 735 = 4815. Its label runs from
    // 3720 to 4740, which leaves a gap of 75 twips.
    txtTelephoneExt = text("txtTelephoneExt", "Telephone_Ext", TelephoneLine, BoxLeft + BoxWidth - ExtWidth, ExtWidth);
    lblMobile = label("lblMobile", MobileLine);
    txtMobile = text("txtMobile", "Mobile", MobileLine);
    lblFax = label("lblFax", FaxLine);
    txtFax = text("txtFax", "Fax", FaxLine);
    lblEmail = label("lblEmail", EmailLine);
    txtEmail = text("txtEmail", "Email", EmailLine);
    lblStatus = label("lblStatus", StatusLine);
    zqddStatus = new ZqDropdown(fraData);
    zqddStatus->setObjectName(QStringLiteral("zqddStatus"));
    zqddStatus->setDataField(QStringLiteral("Status"));
    zqddStatus->setGeometry(px(BoxLeft), px(lineTop(StatusLine)), px(PhoneWidth), px(BoxHeight));
    lblDelivery = label("lblDelivery", DeliveryLine);
    zqddDeliveries = new ZqDropdown(fraData);
    zqddDeliveries->setObjectName(QStringLiteral("zqddDeliveries"));
    // A buyer may go without a default delivery address; ValidateData accepts the Null.
    zqddDeliveries->setAllowNullSelection(true);
    zqddDeliveries->setGeometry(px(BoxLeft), px(lineTop(DeliveryLine)), px(BoxWidth), px(BoxHeight));
    // The limit shares the line of the delivery address. Both of its controls stay hidden unless
    // Load runs in mode 2 and swaps them in.
    lblPOLimit = label("lblPOLimit", DeliveryLine);
    lblPOLimit->hide();
    zqnoPOLimit = new ZqNumber(fraData);
    zqnoPOLimit->setObjectName(QStringLiteral("zqnoPOLimit"));
    zqnoPOLimit->setDecimalPlaces(2);
    zqnoPOLimit->setMinValue(QVariant::fromValue(Money::fromInt(0)));
    zqnoPOLimit->setMaxValue(QVariant::fromValue(Money::fromString(QStringLiteral("999999999.99"))));
    zqnoPOLimit->setGeometry(px(BoxLeft), px(lineTop(DeliveryLine)), px(PhoneWidth), px(BoxHeight));
    zqnoPOLimit->hide();
    // The extension box is left out, so its text is not filtered here.
    for (QLineEdit* box : {txtTelephone, txtMobile, txtFax})
        box->installEventFilter(this);
    QWidget* order[] = {txtName, txtTelephone, txtTelephoneExt, txtMobile, txtFax, txtEmail, zqddStatus,
                        zqddDeliveries, cmdOK, cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    setFixedSize(px(FormWidth), px(FormHeight));
    ArrangeButtons();
}

// Load uses this name to fetch the rows, so mintMode must be set before that. The default branch
// serves mode 1.
QString frmBuyerContact::TableName() const
{
    switch (mintMode) {
    case 2: return QStringLiteral("PO_Buyers");
    case 3: return QStringLiteral("Supplier_Contacts");
    default: return QStringLiteral("Buyers");
    }
}

int frmBuyerContact::RightNumber() const
{
    switch (mintMode) {
    case 2: return 16;
    case 3: return OpenedBy("frmPurchOrders") ? 5 : 6;
    default: return 3;
    }
}

// --- opening -------------------------------------------------------------------------------

bool frmBuyerContact::Load(int Mode, const QString& Account, int Id, const QString& UserName, bool EditAdd)
{
    // The mode and account are stored first, then the controls are fitted to the mode, and the row
    // is bound last. The result is false when binding fails as well as when an error was caught
    // and shown.
    clsBusyPointer busy;
    try {
        // A mode outside 1 to 3 becomes 1, so Load(7) edits a buyer. SetCaptions depends on this
        // range when it indexes its table with mintMode - 1.
        mintMode = Mode >= 1 && Mode <= 3 ? Mode : 1;
        mlngId = Id;
        mstrAccount = Account;
        DecideReadOnly();
        switch (mintMode) {
        case 2:
            mstrKeyField = QStringLiteral("User_Id");
            mblnEditAdd = EditAdd;
            // The name comes from the caller and is only shown: in this mode the box gets no data
            // field and stays locked.
            txtName->setText(UserName);
            modAppPublic::EnableControl(txtName, false, false);
            zqddDeliveries->hide();
            lblDelivery->hide();
            lblPOLimit->move(lblDelivery->pos());
            lblPOLimit->show();
            zqnoPOLimit->show();
            // The column is bound in this mode alone, so the rows of the other two tables are not
            // asked for a PO_Limit.
            zqnoPOLimit->setDataField(QStringLiteral("PO_Limit"));
            // setTabOrder puts its second widget behind its first, so the status follows the limit
            // and OK follows the status.
            setTabOrder(zqnoPOLimit, zqddStatus);
            setTabOrder(zqddStatus, cmdOK);
            break;
        case 3:
            mstrKeyField = QStringLiteral("Contact_Id");
            txtName->setProperty("DataField", QStringLiteral("Contact_Name"));
            zqddDeliveries->hide();
            lblDelivery->hide();
            // Neither the delivery address nor the limit is used here, so the last line goes: the
            // form shrinks from 3735 to 3315 twips and the frame from 3000 to 2580.
            setFixedSize(width(), px(FormHeight - Pitch));
            fraData->resize(fraData->width(), px(FrameHeight - Pitch));
            break;
        default:
            mstrKeyField = QStringLiteral("Buyer_Id");
            txtName->setProperty("DataField", QStringLiteral("Buyer_Name"));
            // Filters by mstrAccount, which must therefore be set before the switch.
            FillDeliveryList();
            break;
        }
        // This also fills the status list, so its entries exist before BindRecord brings the row's
        // value.
        SetCaptions();
        ado::RecordsetPtr rs = modCacheLookup::Rows(TableName());
        if (mintMode == 1)
            rs->setFilter(QStringLiteral("Account = ") + sqltext::Quote(Account));
        setWindowTitle(captionFor(Id));
        if (!BindRecord(rs, Id))
            return false;
        // SetFieldsEnabled asks whether the row is new, so it has to follow the binding.
        SetFieldsEnabled(!ReadOnly());
        ArrangeButtons();
        return true;
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral(": Load ") + e.description());
        QString prompt = lgs(QStringLiteral("MsgUnableToDisplay"), QStringLiteral("Unable to display %1."), 0, captionFor(Id));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), int(e.number()), e.description());
        return false;
    }
}

QString frmBuyerContact::captionFor(int Id) const
{
    // Id 0 is answered before the read-only state is looked at, and modes 2 and 3 share one
    // caption here.
    if (Id == 0)
        return mintMode == 1 ? lgs(QStringLiteral("Cust0032"), QStringLiteral("Buyer - Add"))
                             : lgs(QStringLiteral("Supp0007"), QStringLiteral("Contact - Add"));
    const bool view = ReadOnly();
    switch (mintMode) {
    case 2:
        if (view)
            return lgs(QStringLiteral("POBuy0007"), QStringLiteral("Our Buyer - View"));
        // In mode 2 an addition can carry a key already: with Id 12 and EditAdd true the caption
        // still says Add.
        return mblnEditAdd ? lgs(QStringLiteral("POBuy0005"), QStringLiteral("Our Buyer - Add"))
                           : lgs(QStringLiteral("POBuy0006"), QStringLiteral("Our Buyer - Edit"));
    case 3:
        return view ? lgs(QStringLiteral("Supp0009"), QStringLiteral("Contact - View"))
                    : lgs(QStringLiteral("Supp0008"), QStringLiteral("Contact - Edit"));
    default:
        return view ? lgs(QStringLiteral("Cust0037"), QStringLiteral("Buyer - View"))
                    : lgs(QStringLiteral("Cust0033"), QStringLiteral("Buyer - Edit"));
    }
}

void frmBuyerContact::SetCaptions()
{
    static const char* const nameKeys[][2] = {{"LitBuyer", "Buyer"}, {"LitName", "Name"}, {"LitContact", "Contact"}};
    const auto& name = nameKeys[mintMode - 1];
    lblName->setText(lgs(QLatin1String(name[0]), QLatin1String(name[1]), tsColon));
    lblTelephone->setText(lgs(QStringLiteral("LitTelephone"), QStringLiteral("Telephone"), tsColon));
    lblExt->setText(lgs(QStringLiteral("LitExtension"), QStringLiteral("Extension"), tsColon));
    lblMobile->setText(lgs(QStringLiteral("LitMobile"), QStringLiteral("Mobile"), tsColon));
    lblFax->setText(lgs(QStringLiteral("LitFax"), QStringLiteral("Fax"), tsColon));
    lblEmail->setText(lgs(QStringLiteral("LitEmail"), QStringLiteral("E-mail"), tsColon));
    lblDelivery->setText(lgs(QStringLiteral("LitDeliveryAddress"), QStringLiteral("Delivery Address"), tsColon));
    lblPOLimit->setText(lgs(QStringLiteral("POBuy0004"), QStringLiteral("PO Limit"), tsColon));
    lblStatus->setText(lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    FillStatusList(zqddStatus, false);
}

void frmBuyerContact::FillDeliveryList()
{
    ado::RecordsetPtr rs = modCacheLookup::Rows(QStringLiteral("Delivery_Addresses"));
    rs->setFilter(QStringLiteral("Account = ") + sqltext::Quote(mstrAccount));
    zqddDeliveries->setDataField(QStringLiteral("Delivery_Id"));
    zqddDeliveries->Clear();
    zqddDeliveries->setColumns(3);
    zqddDeliveries->setColKey(0, QStringLiteral("Delivery_Name"));
    zqddDeliveries->setColKey(1, QStringLiteral("Delivery_Id"));
    zqddDeliveries->setColKey(2, QStringLiteral("Status"));
    zqddDeliveries->setBoundColumn(QStringLiteral("Delivery_Id"));
    // The invoice address is stored as -1. Its status is left empty, which ValidateData lets pass.
    zqddDeliveries->AddItem(lgs(QStringLiteral("Order0060"), QStringLiteral("[Invoice Address]")) + QStringLiteral(";-1;"));
    // Addresses are listed whatever their status; an inactive one is refused later by
    // ValidateData. The hidden Status column has to stay in the list because that check reads it.
    zqddDeliveries->AddItemsFromRS(*rs, QStringLiteral("Delivery_Name;Delivery_Id;Status"), true);
    zqddDeliveries->setColHidden(QStringLiteral("2"), true);
    // The box shows the name only.
    zqddDeliveries->setColHidden(QStringLiteral("1"), true);
}

void frmBuyerContact::SetFieldsEnabled(bool Enable)
{
    for (QWidget* c : std::initializer_list<QWidget*>{txtTelephone, txtTelephoneExt, txtMobile, txtFax, txtEmail,
                                                      zqnoPOLimit, zqddDeliveries})
        modAppPublic::EnableControl(c, Enable, false);
    // In mode 2 the name stays locked, as Load left it.
    if (mintMode != 2)
        modAppPublic::EnableControl(txtName, Enable, false);
    // A status changes only on an existing row opened from a master window.
    const bool status = Enable && !OpenedBy("frmPurchOrders") && !OpenedBy("frmSalesOrders") && !mblnEditAdd
                        && !IsNewRecord();
    // A new row therefore keeps the status 1 that ReadFromSource gives it.
    modAppPublic::EnableControl(zqddStatus, status, false);
}

// --- the binding source's values -------------------------------------------------------------

void frmBuyerContact::ReadFromSource(const QString& field, QVariant& value, int reason)
{
    if (reason == RDR_AddNewData && field.compare(u"Status", Qt::CaseInsensitive) == 0)
        value = 1;
}

void frmBuyerContact::SaveToSource(const QString& field, QVariant& value)
{
    if (field.compare(u"Account", Qt::CaseInsensitive) == 0) {
        // No control holds the account, so it is supplied from what Load was given.
        value = mstrAccount;
        return;
    }
    for (const char* contact : {"Telephone", "Telephone_Ext", "Mobile", "Fax", "Email"})
        if (field.compare(QLatin1String(contact), Qt::CaseInsensitive) == 0) {
            // Blank entries are stored as Null. Trimming serves the test alone: a value with other
            // characters keeps its blanks.
            if (modDatabase::NullToString(value).trimmed().isEmpty())
                value = modDatabase::Null();
            return;
        }
}

// --- the phone boxes ---------------------------------------------------------------------------

bool frmBuyerContact::isPhoneBox(QObject* o) const { return o == txtTelephone || o == txtMobile || o == txtFax; }

// Runs each character through the key filter and keeps the accepted ones in order: "(01) 23-45"
// becomes "(01) 2345".
QString frmBuyerContact::FilterPhoneText(const QString& text)
{
    QString clean;
    for (const QChar ch : text)
        if (phoneKey(ch.unicode(), false) != 0)
            clean += ch;
    return clean;
}

bool frmBuyerContact::eventFilter(QObject* watched, QEvent* event)
{
    if (isPhoneBox(watched)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::KeyPress) {
            // A code of 0 means the key gave no character to judge, so it is passed on.
            const int ascii = KeyAscii(static_cast<QKeyEvent*>(event));
            // Refused keys are swallowed without a sound.
            if (ascii != 0 && phoneKey(ascii, true) == 0)
                return true;
        } else if (event->type() == QEvent::FocusOut && !box->isReadOnly()) {
            // Text can also arrive without key presses, for instance by dropping it into the box,
            // so the whole content is filtered again on leaving.
            const QString clean = FilterPhoneText(box->text());
            // setText moves the cursor and clears the undo history, so unchanged text is left
            // alone.
            if (clean != box->text())
                box->setText(clean);
        }
    }
    return frmPopupEditor::eventFilter(watched, event);
}

// --- validation ---------------------------------------------------------------------------------

bool frmBuyerContact::ValidateData()
{
    // The checks stop at the first failure, so the user sees one message at a time.
    if (txtName->text().trimmed().isEmpty()) {
        RefuseRequired(lblName, txtName);
        return false;
    }
    const QString email = txtEmail->text().trimmed();
    if (!email.isEmpty() && !modAppPublic::IsValidEmailAddress(email)) {
        Refuse(lgs(QStringLiteral("Cust0029"), QStringLiteral("Invalid E-mail Address.")), txtEmail);
        return false;
    }
    // isVisibleTo looks at whether the list itself was hidden, as in modes 2 and 3, and not at
    // whether the window is on screen yet.
    if (zqddDeliveries->isVisibleTo(this) && !modDatabase::IsNull(zqddDeliveries->BoundValue())) {
        const QString status = modDatabase::NullToString(zqddDeliveries->ColValue(QStringLiteral("Status"))).trimmed();
        if (!status.isEmpty() && status != u"1") {
            Refuse(lgs(QStringLiteral("Cust0050"), QStringLiteral("This Delivery Address is inactive.")), zqddDeliveries);
            return false;
        }
    }
    return true;
}
