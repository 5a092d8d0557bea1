/*
 * Shows one supplier at a time on three tabs, its own purchasing address, its contacts and its
 * account's address, and lets a user with the right change, reset, register or remove it. LoadForm
 * fills the supplier list, and a choice there runs ShowSupplier, which fills the account's boxes
 * first and binds the supplier's own row after them. That order matters because the binding's
 * handlers compare with those boxes: an address or contact detail equal to the account's is stored
 * as Null and read back from the account. Pop-ups do the editing and report to PopupHidden, and
 * queryUnload deals with unsaved changes on closing.
 */
#include "purchasing/frmSuppliers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublicQLA.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "masters/modAccountRecord.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/LDXTabControl.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modActionGuard.h"
#include "shell/modFormActivation.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "shell/modSaveQuestion.h"

#include <QCloseEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::BoxHeight, Twips::px;
// These sizes are in twips, and px turns them into pixels.
constexpr int FormWidth = 11850, FormHeight = 5670;
constexpr int SupplierTopArea = 435; // the supplier list's line below the header
// The same name opens the pop-up and lets PopupHidden recognise it on its return, so both uses
// have to agree.
const QString AddressEditForm = QStringLiteral("frmAddressEdit");

QString supplierField(ado::Recordset& rs, const char* field)
{
    return modDatabase::NullToString(rs.Fields(QLatin1String(field)).Value());
}

bool isField(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QPushButton* supplierButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // Return is handled by the form itself through SetDefaultButton and keyPressEvent, so the
    // buttons do not take the default role on their own.
    b->setAutoDefault(false);
    return b;
}

QLabel* supplierLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// The box is read-only rather than disabled, so its text can still be selected and copied. The
// button colour shows that it cannot be typed in.
QLineEdit* lockedBox(QWidget* parent, const QString& name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setReadOnly(true);
    t->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    return t;
}

// A value that equals the account's (ignoring case), or is empty, is kept as Null.
void nullWhenAccounts(QVariant& value, const QString& accounts)
{
    // Null is kept in place of a copy so that a later change to the account's value shows through
    // the next time the supplier is read.
    const QString text = modDatabase::NullToString(value);
    if (text.isEmpty() || text.compare(accounts, Qt::CaseInsensitive) == 0)
        value = modDatabase::Null();
}

QString accountShown(const QString& account)
{
    // Puts a point after the first of seven characters: 1234567 is shown as 1.234567. An empty
    // account stays empty.
    return account.isEmpty() ? QString() : vbFormat(account, QStringLiteral("@.@@@@@@"));
}

} // namespace

// --- building -------------------------------------------------------------------------------

frmSuppliers::frmSuppliers(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSuppliers"));
    // The window is deleted once its closing is accepted, so queryUnload has to settle unsaved
    // changes before that.
    setAttribute(Qt::WA_DeleteOnClose);
    modFormActivation::Watch(this, [this] { Form_Activate(); });
    LDXForm = new ZqForm(this);
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));

    zqddSuppliers = new ZqDropdown(this);
    zqddSuppliers->setObjectName(QStringLiteral("zqddSuppliers"));
    zqddSuppliers->setBoundColumn(QStringLiteral("Account"));
    zqddSuppliers->setAllowFilter(true);
    zqddSuppliers->setAllowSorting(true);
    connect(zqddSuppliers, &ZqDropdown::Click, this, &frmSuppliers::zqddSuppliers_Click);
    fraAddSupp = new QFrame(this);
    fraAddSupp->setObjectName(QStringLiteral("fraAddSupp"));
    lblSuppAdd = new ZqLabel(fraAddSupp);
    lblSuppAdd->setObjectName(QStringLiteral("lblSuppAdd"));
    lblSuppAdd->setStyle(lsHyperlink);
    connect(lblSuppAdd, &ZqLabel::Click, this, [this](int) { guarded("New_Supplier", [this] { New_Supplier(); }); });
    lblStatus = supplierLabel(this, QStringLiteral("lblStatus"));
    zqddStatus = new ZqDropdown(this);
    zqddStatus->setObjectName(QStringLiteral("zqddStatus"));
    zqddStatus->setReadOnly(true);

    tabSuppliers = new LDXTabControl(this);
    tabSuppliers->setObjectName(QStringLiteral("tabSuppliers"));
    // The order of these names has to agree with POAddressPage, ContactsPage and AccountPage,
    // because the same index is used for fraPage and for the tabs.
    const char* pageNames[3] = {"fraPOAddress", "fraContacts", "fraAccountAddress"};
    for (int i = 0; i < 3; ++i) {
        fraPage[i] = new QFrame;
        fraPage[i]->setObjectName(QLatin1String(pageNames[i]));
        tabSuppliers->addTab(fraPage[i], QString());
    }
    // The handler runs before the page appears, so the contacts are in the grid by the time the
    // user sees it.
    connect(tabSuppliers, &LDXTabControl::BeforeSwitch, this, &frmSuppliers::tabSuppliers_BeforeSwitch);
    BuildAddressPage(PO, fraPage[POAddressPage]);
    BuildAddressPage(Acc, fraPage[AccountPage]);
    BuildContactsPage(fraPage[ContactsPage]);

    // The purchasing record's bound fields.
    txtAddress[PO]->setProperty("DataField", QStringLiteral("EDITED_ADDRESS"));
    // Just the PO side is bound to the record. The account side is filled by ShowSupplier and has
    // no field names. The two binding handlers below recognise the fields by these names, ignoring
    // case.
    txtContact[PO]->setProperty("DataField", QStringLiteral("CONTACT_NAME"));
    txtPhone[PO]->setProperty("DataField", QStringLiteral("TELEPHONE"));
    txtFax[PO]->setProperty("DataField", QStringLiteral("FAX"));
    txtEmail[PO]->setProperty("DataField", QStringLiteral("EMAIL"));
    zqddCountries[PO]->setDataField(QStringLiteral("COUNTRY_CODE"));
    txtCurrency[PO]->setProperty("DataField", QStringLiteral("CURRENCY"));

    lblAddressEdit = new ZqLabel(fraPage[POAddressPage]);
    lblAddressEdit->setObjectName(QStringLiteral("lblAddressEdit"));
    lblAddressEdit->setStyle(lsHyperlink);
    connect(lblAddressEdit, &ZqLabel::Click, this, [this](int) { lblAddressEdit_Click(); });
    cmdRemoveSupp = supplierButton(fraPage[POAddressPage], "cmdRemoveSupp");
    connect(cmdRemoveSupp, &QPushButton::clicked, this, &frmSuppliers::cmdRemoveSupp_Click);
    lblResetPOAddress = new ZqLabel(fraPage[AccountPage]);
    lblResetPOAddress->setObjectName(QStringLiteral("lblResetPOAddress"));
    lblResetPOAddress->setStyle(lsHyperlink);
    connect(lblResetPOAddress, &ZqLabel::Click, this, [this](int) { lblResetPOAddress_Click(); });

    cmdClose = supplierButton(this, "cmdClose");
    connect(cmdClose, &QPushButton::clicked, this, &frmSuppliers::cmdClose_Click);

    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    // These two handlers are a pair: one fills in the account's value on reading, the other takes
    // it out again on saving.
    connect(dbsData, &DataBindingSource::DataReadFromSource, this, &frmSuppliers::onDataReadFromSource);
    connect(dbsData, &DataBindingSource::DataSaveToSource, this, &frmSuppliers::onDataSaveToSource);

    // The pages get their size from the tab control.
    fraPage[POAddressPage]->installEventFilter(this);
    // The size has to be set before ArrangeControls, which works from the form's current width and
    // height.
    setFixedSize(px(FormWidth), px(FormHeight));
    setWindowFlags((windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::MSWindowsFixedSizeDialogHint);
    ArrangeControls();
    ApplyCaptions();
}

frmSuppliers::~frmSuppliers()
{
    // LoadForm sets m_loaded, so a form that was built but not loaded leaves no unload entry in
    // the trace.
    if (m_loaded)
        modTrace::Trace(QStringLiteral("Suppliers: Form_Unload"));
    // The child widgets are deleted after this class's own members are gone, so the grid and the
    // binding are parted from their recordsets here, while both still exist.
    fgData->setDataSource(nullptr);
    if (ado::RecordsetPtr rs = dbsData->Recordset(); rs && (rs->State() & ado::adStateOpen)) {
        // The row is taken out of the binding before it is closed, so the binding does not hold a
        // closed recordset.
        dbsData->setRecordset(nullptr);
        rs->Close();
    }
}

// Builds one set of address controls for the PO or the account side. The side is the index into
// the control arrays and also the ending of the object names, which keeps the names of the two
// pages apart.
void frmSuppliers::BuildAddressPage(int side, QFrame* f)
{
    const QString n = QString::number(side);
    lblAddress[side] = supplierLabel(f, QStringLiteral("lblAddress") + n);
    txtAddress[side] = new QPlainTextEdit(f);
    txtAddress[side]->setObjectName(QStringLiteral("txtAddress") + n);
    txtAddress[side]->setReadOnly(true);
    txtAddress[side]->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(button); }"));
    lblContact[side] = supplierLabel(f, QStringLiteral("lblContact") + n);
    txtContact[side] = lockedBox(f, QStringLiteral("txtContact") + n);
    lblPhone[side] = supplierLabel(f, QStringLiteral("lblPhone") + n);
    txtPhone[side] = lockedBox(f, QStringLiteral("txtPhone") + n);
    lblFax[side] = supplierLabel(f, QStringLiteral("lblFax") + n);
    txtFax[side] = lockedBox(f, QStringLiteral("txtFax") + n);
    lblEmail[side] = supplierLabel(f, QStringLiteral("lblEmail") + n);
    txtEmail[side] = lockedBox(f, QStringLiteral("txtEmail") + n);
    lblCountry[side] = supplierLabel(f, QStringLiteral("lblCountry") + n);
    zqddCountries[side] = new ZqDropdown(f);
    zqddCountries[side]->setObjectName(QStringLiteral("zqddCountries") + n);
    zqddCountries[side]->setBoundColumn(QStringLiteral("Code"));
    zqddCountries[side]->setReadOnly(true);
    lblCurrency[side] = supplierLabel(f, QStringLiteral("lblCurrency") + n);
    txtCurrency[side] = lockedBox(f, QStringLiteral("txtCurrency") + n);
    lblAccrual[side] = supplierLabel(f, QStringLiteral("lblAccrual") + n);
    txtAccrual[side] = lockedBox(f, QStringLiteral("txtAccrual") + n);

    // The address at the left, the other fields in a column at the right.
    constexpr int LabelW = 1500, AddressW = 3600, Right = 5700, RightLabelW = 1200, RightBoxW = 3960, Pitch = 400;
    lblAddress[side]->setGeometry(px(Margin), px(Margin + 30), px(LabelW), px(BoxHeight - 30));
    // The address box is as tall as five rows of the right-hand column: four steps of 400 plus one
    // box. ArrangeControls repeats this sum to put its links beneath the box.
    txtAddress[side]->setGeometry(px(Margin + LabelW), px(Margin), px(AddressW), px(BoxHeight + 4 * Pitch));
    const std::pair<QLabel*, QWidget*> rows[] = {{lblContact[side], txtContact[side]}, {lblPhone[side], txtPhone[side]},
                                                 {lblFax[side], txtFax[side]},         {lblEmail[side], txtEmail[side]},
                                                 {lblCountry[side], zqddCountries[side]}, {lblCurrency[side], txtCurrency[side]},
                                                 {lblAccrual[side], txtAccrual[side]}};
    int top = Margin;
    // Each row starts 400 twips below the one before, so the seventh, the accrual row, begins at
    // Margin + 2400. The currency box is narrower since it holds a short text.
    for (const auto& [label, box] : rows) {
        label->setGeometry(px(Right), px(top + 30), px(RightLabelW), px(BoxHeight - 30));
        box->setGeometry(px(Right + RightLabelW), px(top), px(box == txtCurrency[side] ? 900 : RightBoxW), px(BoxHeight));
        top += Pitch;
    }
}

void frmSuppliers::BuildContactsPage(QFrame* f)
{
    fgData = new FlexGrid(f);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setSelectionSetting(FlexGrid::SelectionByRow);
    fgData->setEditable(0);
    ListGrid = new clsListGrid(fgData, this);
    // FillContactsGrid goes to the header row when no contact is current, so the list must not
    // refuse that row.
    ListGrid->SetRefuseHeaderRow(false);
    ListGrid->SetGridSorts(true);
    cmdAdd = supplierButton(f, "cmdAdd");
    cmdEdit = supplierButton(f, "cmdEdit");
    cmdDelete = supplierButton(f, "cmdDelete");
    cmdExport = supplierButton(f, "cmdExport");
    // Both buttons stay off until fgData_AfterRowColChange finds out whether a contact is current.
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSuppliers::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmSuppliers::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSuppliers::cmdDelete_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmSuppliers::cmdExport_Click);
    // This request comes from the list and not from the button, so the button's state has to be
    // checked here to apply the same rule.
    connect(ListGrid, &clsListGrid::EditRequested, this, [this] {
        if (cmdEdit->isEnabled())
            cmdEdit_Click();
    });
    connect(fgData, &FlexGrid::afterRowColChange, this, [this](int, int, int newRow, int) { fgData_AfterRowColChange(newRow); });
    connect(fgData, &FlexGrid::afterSort, this, [this](int, int&) { fgData_AfterSort(); });
}

// Runs from the constructor and again whenever the PO address page is resized. The sums are done
// in twips, so pixel sizes read from widgets are multiplied by TwipsPerPixel first.
void frmSuppliers::ArrangeControls()
{
    const int w = width() * TwipsPerPixel, h = height() * TwipsPerPixel;
    LDXFormHeader->setGeometry(0, 0, width(), LDXFormHeader->height());
    const int top = LDXFormHeader->height() * TwipsPerPixel + Margin;
    zqddSuppliers->setGeometry(px(Margin), px(top), px(4800), px(BoxHeight));
    fraAddSupp->setGeometry(px(5040), px(top), px(2880), px(BoxHeight));
    lblSuppAdd->setGeometry(0, 0, fraAddSupp->width(), fraAddSupp->height());
    zqddStatus->setGeometry(px(w - Margin - 1500), px(top), px(1500), px(BoxHeight));
    lblStatus->setGeometry(px(w - 2 * Margin - 1500 - 900), px(top + 30), px(900), px(BoxHeight - 30));
    const int closeTop = h - Margin - ButtonHeight;
    cmdClose->setGeometry(px(w - Margin - ButtonWidth), px(closeTop), px(ButtonWidth), px(ButtonHeight));
    const int tabTop = top + SupplierTopArea;
    // The tabs take the space between the supplier line and the Close button. The height is held
    // at zero or more in case the form is too low for both.
    tabSuppliers->setGeometry(px(Margin), px(tabTop), px(w - 2 * Margin), px(std::max(closeTop - Margin / 2 - tabTop, 0)));
    // Page sizes are known once the tab control has laid its pages out.
    const int fw = fraPage[0]->width() * TwipsPerPixel, fh = fraPage[0]->height() * TwipsPerPixel;
    // The link sits 60 twips under the address box. The 400 here is the row step of
    // BuildAddressPage and has to change together with it.
    lblAddressEdit->setGeometry(px(Margin + 1500), px(Margin + BoxHeight + 4 * 400 + 60), px(2400), px(BoxHeight));
    lblResetPOAddress->setGeometry(px(Margin + 1500), px(Margin + BoxHeight + 4 * 400 + 60), px(4000), px(BoxHeight));
    cmdRemoveSupp->setGeometry(px(Margin), px(fh - Margin - ButtonHeight), px(2 * ButtonWidth), px(ButtonHeight));
    // A page that has not been laid out yet can be narrower than the margins and the button
    // together, which would give a negative width.
    const int gridW = std::max(fw - 3 * Margin - ButtonWidth, 0);
    fgData->setGeometry(px(Margin), px(Margin), px(gridW), px(std::max(fh - 2 * Margin, 0)));
    int y = Margin;
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdDelete}) {
        b->setGeometry(px(2 * Margin + gridW), px(y), px(ButtonWidth), px(ButtonHeight));
        y += ButtonHeight + Margin / 2;
    }
    // Export is placed from the bottom of the page, apart from the three buttons stacked from the
    // top.
    cmdExport->setGeometry(px(2 * Margin + gridW), px(fh - Margin - ButtonHeight), px(ButtonWidth), px(ButtonHeight));
}

// Runs in the constructor and again from LoadForm, since the header text and the Edit or View
// caption depend on mblnEnquiry, which is decided there.
void frmSuppliers::ApplyCaptions()
{
    const QString title = CaptionText();
    setWindowTitle(title);
    LDXFormHeader->setCaptionLeft(title);
    LDXFormHeader->setCaptionRight(mblnEnquiry ? lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")) : QString());
    lblStatus->setText(lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    tabSuppliers->setTabText(POAddressPage, lgs(QStringLiteral("LitPOAddress"), QStringLiteral("PO Address")));
    tabSuppliers->setTabText(ContactsPage, lgs(QStringLiteral("Supp0006"), QStringLiteral("Supplier Contacts")));
    tabSuppliers->setTabText(AccountPage, lgs(QStringLiteral("LitAccountAddress"), QStringLiteral("Account Address")));
    for (int side : {PO, Acc}) {
        lblAddress[side]->setText(side == PO ? lgs(QStringLiteral("LitPOAddress"), QStringLiteral("PO Address"), tsColon)
                                             : lgs(QStringLiteral("LitAccountAddress"), QStringLiteral("Account Address"), tsColon));
        lblContact[side]->setText(lgs(QStringLiteral("LitContact"), QStringLiteral("Contact"), tsColon));
        lblPhone[side]->setText(lgs(QStringLiteral("LitTelephone"), QStringLiteral("Telephone"), tsColon));
        lblFax[side]->setText(lgs(QStringLiteral("LitFax"), QStringLiteral("Fax"), tsColon));
        lblEmail[side]->setText(lgs(QStringLiteral("LitEmail"), QStringLiteral("E-mail"), tsColon));
        lblCountry[side]->setText(lgs(QStringLiteral("LitCountry"), QStringLiteral("Country"), tsColon));
        lblCurrency[side]->setText(lgs(QStringLiteral("LitCurrency"), QStringLiteral("Currency"), tsColon));
        lblAccrual[side]->setText(lgs(QStringLiteral("Supp0012"), QStringLiteral("Accrual"), tsColon));
    }
    cmdRemoveSupp->setText(lgs(QStringLiteral("SuppCmd0002"), QStringLiteral("&Remove this Supplier")));
    cmdAdd->setText(lgs(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), tsEllipsis));
    cmdEdit->setText(mblnEnquiry ? lgs(QStringLiteral("cmdView"), QStringLiteral("&View"), tsEllipsis)
                                 : lgs(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"), tsEllipsis));
    cmdDelete->setText(lgs(QStringLiteral("cmdDelete"), QStringLiteral("&Delete")));
    cmdExport->setText(lgs(QStringLiteral("cmdExport"), QStringLiteral("Export")));
    cmdClose->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
    lblAddressEdit->setCaption(lgs(QStringLiteral("LitEditAddress"), QStringLiteral("Edit Address"), tsEllipsis));
    lblSuppAdd->setCaption(lgs(QStringLiteral("LitRegisterSupplier"), QStringLiteral("Register Supplier"), tsEllipsis));
    lblResetPOAddress->setCaption(
        lgs(QStringLiteral("Supp0010"), QStringLiteral("Reset PO Address from Account Address")));
    // The captions are joined by a semicolon and belong to the list's columns in this order, the
    // name first and the account second.
    zqddSuppliers->setColumnCaptions(lgs(QStringLiteral("LitAccountNameSubledger"), QStringLiteral("Account Name")) + u';'
                                     + lgs(QStringLiteral("LitAccount"), QStringLiteral("Account")));
    modAccountRecord::FillStatusList(*zqddStatus);
}

QString frmSuppliers::CaptionText() const { return lgs(QStringLiteral("LitSuppliers"), QStringLiteral("Suppliers")); }

// --- helpers ----------------------------------------------------------------------------------

template <class F>
void frmSuppliers::guarded(const char* action, F&& f)
{
    // Runs a handler's body under the shared guard, together with the name of the action. Methods
    // that have to clean up after a failure, such as cmdDelete_Click and cmdRemoveSupp_Click,
    // catch LdxError themselves for that part.
    modActionGuard::Run(*this, action, std::forward<F>(f));
}

// In enquiry mode the answer is no, whatever right is asked for. A refusal shows its message here,
// in the style the caller passes, so callers just return.
bool frmSuppliers::CheckRight(int right, int failStyle)
{
    if (!mblnEnquiry && modLDX::UserHasRight(right))
        return true;
    LDXForm->MsgBoxZqStd(failStyle, CaptionText(), QString(), 0,
                         lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
    return false;
}

void frmSuppliers::SetDefaultButton(QPushButton* button)
{
    // The former button gives up the role first, so that no more than one is the default. A null
    // button clears the role.
    if (m_defaultButton && m_defaultButton != button)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void frmSuppliers::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && cmdClose->isEnabled()) {
        cmdClose->click();
        return;
    }
    // The default button is set on the contacts page and is not cleared when the user leaves it.
    // The test for visibility keeps Return from opening a contact while another tab is shown.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_defaultButton && m_defaultButton->isEnabled()
        && m_defaultButton->isVisible()) {
        m_defaultButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- loading ------------------------------------------------------------------------------------

bool frmSuppliers::LoadForm()
{
    clsBusyPointer busy;
    modTrace::Trace(QStringLiteral("Suppliers: Form_Load"));
    m_loaded = true;
    try {
        // Right 6 decides between changing and enquiry, and right 7 is needed as well to register
        // a supplier. The controls below and the lock type all follow from this, so it has to be
        // settled first.
        mblnEnquiry = !modLDX::UserHasRight(6);
        // In enquiry mode the supplier's row is opened read-only, so the lock backs up the hidden
        // and disabled controls.
        mlngLockType = mblnEnquiry ? ado::adLockReadOnly : ado::adLockBatchOptimistic;
        fraAddSupp->setVisible(!mblnEnquiry && modLDX::UserHasRight(7));
        cmdAdd->setEnabled(!mblnEnquiry);
        cmdRemoveSupp->setVisible(!mblnEnquiry);
        // No supplier is shown yet. ShowSupplier enables the button once a row is bound.
        cmdRemoveSupp->setEnabled(false);
        lblResetPOAddress->setVisible(!mblnEnquiry);
        lblAddressEdit->setVisible(!mblnEnquiry);
        // The constructor set the captions before mblnEnquiry was known, so they are set again
        // now.
        ApplyCaptions();

        PopulateSuppliers(QString(), false);
        for (ZqDropdown* countries : zqddCountries) {
            ado::RecordsetPtr rs = modCacheLookup::Rows(QStringLiteral("Countries"));
            rs->setSort(QStringLiteral("Sort, Name"));
            countries->setRowSource(rs);
            countries->setColumnList(QStringLiteral("Name;Code"));
        }
        // Warms the cache only; the contacts page reads it when first shown.
        modGetRS::GetRS(QStringLiteral("Supplier_Contacts"), false, true);
        tabSuppliers->setCurrentIndex(POAddressPage);
        return true;
    } catch (const LdxError& e) {
        // The error is traced and shown here, and the false result tells the caller that the form
        // did not load.
        modTrace::Trace(QStringLiteral("Suppliers: Form_Load\tError ") + QString::number(e.number()) + QStringLiteral(": ")
                        + e.description());
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, CaptionText(), QString(), int(e.number()), e.description());
        return false;
    }
}

// Refresh asks for the list to be read again and is used after a supplier has gone. The first load
// passes false.
void frmSuppliers::PopulateSuppliers(const QString& Account, bool Refresh)
{
    guarded("PopulateSuppliers", [&] {
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Suppliers"), Refresh, false, ado::adLockBatchOptimistic);
        // When the list cannot be filled, old entries are cleared and the tabs are disabled.
        // ShowSupplier enables them again when a supplier is next shown.
        if (!modAccountRecord::FillAccountList(*zqddSuppliers, rs, Account) && (zqddSuppliers->ListCount() > 0 || rs)) {
            zqddSuppliers->Clear();
            tabSuppliers->setEnabled(false);
        }
    });
}

// --- showing a supplier -----------------------------------------------------------------------------

void frmSuppliers::zqddSuppliers_Click(int)
{
    guarded("zqddSuppliers_Click", [this] { ShowSupplier(); });
}

void frmSuppliers::ShowSupplier()
{
    const QString chosen = modDatabase::NullToString(zqddSuppliers->BoundValue()).trimmed();
    bool numeric = false;
    // Account numbers are numeric, so an empty choice or other text ends here and leaves the
    // supplier shown before in place.
    chosen.toLongLong(&numeric);
    if (!numeric)
        return;
    mstrAccount = chosen;
    ado::RecordsetPtr account = modLDX::GetAccount(mstrAccount, true, false);
    if (account->RecordCount() == 0) {
        // Removed by another user since the list was read.
        account->Close();
        LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
        // The account is cleared before the list is read again. cmdAdd_Click and
        // cmdRemoveSupp_Click do nothing while it is empty, so they cannot act on the missing
        // account.
        mstrAccount.clear();
        PopulateSuppliers(QString(), true);
        return;
    }
    account->MoveFirst();
    // The account's side is filled completely before the own row is bound further down, because
    // onDataReadFromSource takes its replacement values from these boxes.
    txtAddress[Acc]->setPlainText(
        modAccountRecord::AddressText(*account, QStringLiteral("QLA_Postcode"), QStringLiteral("QLA_Country")));
    txtContact[Acc]->setText(modCacheLookup::ReadTranslated(supplierField(*account, "QLA_Contact_Name")).trimmed());
    txtPhone[Acc]->setText(supplierField(*account, "QLA_Telephone").trimmed());
    txtFax[Acc]->setText(supplierField(*account, "QLA_Fax").trimmed());
    txtEmail[Acc]->setText(supplierField(*account, "Email_QLA"));
    const QString code = modLDX::ResolveCountryCode(supplierField(*account, "QLA_Country"), false);
    // An unresolved country is passed as an empty value, which is not the same as a code of no
    // characters.
    modAccountRecord::SetListValue(*zqddCountries[Acc], code.isEmpty() ? QVariant() : QVariant(code));
    txtCurrency[Acc]->setText(modLDX::GetCurrencyFromCode(supplierField(*account, "Currency_Code")));
    const QVariant accrual = account->Fields(QStringLiteral("QLA_Accrual_Account")).Value();
    QString accrualText;
    if (!modDatabase::IsNull(accrual) && !accrual.toString().trimmed().isEmpty()) {
        const QString a = accrual.toString().trimmed();
        // The accrual account is shown as its name followed by the number in brackets, for example
        // (1.234567). Null or blank leaves the text empty, which Form_Activate takes as no accrual
        // account.
        accrualText = modAppPublic::GetQLAAccountName(a) + QStringLiteral(" (") + accountShown(a) + u')';
    }
    // The accrual account belongs to the account record, so both pages show the same text and
    // neither box is bound.
    for (QLineEdit* box : txtAccrual)
        box->setText(accrualText);
    modAccountRecord::SetListValue(
        *zqddStatus, QString::number(modDatabase::NullToLong(account->Fields(QStringLiteral("Status")).Value())));
    account->Close();

    // The own row, bound once the account's values are in place.
    ado::RecordsetPtr row = modAccountRecord::OpenOwnRow(QStringLiteral("Suppliers"), mstrAccount, mlngLockType);
    // The former row is remembered and closed after the new one is bound, so the binding goes from
    // one open recordset straight to the next.
    ado::RecordsetPtr previous = dbsData->Recordset();
    dbsData->setRecordset(row);
    if (previous && (previous->State() & ado::adStateOpen))
        previous->Close();

    cmdRemoveSupp->setEnabled(true);
    if (!tabSuppliers->isEnabled())
        tabSuppliers->setEnabled(true);
    // Going back to the first tab also keeps the contacts right: the grid still holds the former
    // supplier's rows until the next switch to its tab fills it for the new account.
    tabSuppliers->setCurrentIndex(POAddressPage);
}

// --- the binding's rules ---------------------------------------------------------------------------

void frmSuppliers::onDataReadFromSource(const QString& field, QVariant& value, int)
{
    // A value of the supplier's own is left alone. What follows applies to a field that holds
    // nothing, for example an EMAIL of Null, which then shows the account's e-mail.
    if (!modDatabase::IsNull(value) && !modDatabase::IsEmpty(value))
        return;
    // An empty box on the account side leaves the value as it was, so Null is not turned into an
    // empty text.
    auto follow = [&value](const QLineEdit* accounts) {
        if (!accounts->text().isEmpty())
            value = accounts->text();
    };
    if (isField(field, "CONTACT_NAME"))
        follow(txtContact[Acc]);
    else if (isField(field, "TELEPHONE"))
        follow(txtPhone[Acc]);
    else if (isField(field, "FAX"))
        follow(txtFax[Acc]);
    else if (isField(field, "EMAIL"))
        follow(txtEmail[Acc]);
    else if (isField(field, "EDITED_ADDRESS"))
        value = txtAddress[Acc]->toPlainText();
    else if (isField(field, "COUNTRY_CODE"))
        value = zqddCountries[Acc]->BoundValue();
    else if (isField(field, "CURRENCY"))
        value = txtCurrency[Acc]->text();
}

void frmSuppliers::onDataSaveToSource(const QString& field, QVariant& value, bool&)
{
    // The reverse of onDataReadFromSource: what merely repeats the account is not stored. Both
    // handlers have to treat the same contact fields, or a value filled in on reading would be
    // saved as the supplier's own.
    if (isField(field, "CONTACT_NAME"))
        nullWhenAccounts(value, txtContact[Acc]->text());
    else if (isField(field, "TELEPHONE"))
        nullWhenAccounts(value, txtPhone[Acc]->text());
    else if (isField(field, "FAX"))
        nullWhenAccounts(value, txtFax[Acc]->text());
    else if (isField(field, "EMAIL"))
        nullWhenAccounts(value, txtEmail[Acc]->text());
    else if (isField(field, "EDITED_ADDRESS")) {
        // Unlike the contact fields, an address that has been emptied is not turned into Null for
        // that reason. It becomes Null just when it equals the account's text, ignoring case.
        if (modDatabase::NullToString(value).compare(txtAddress[Acc]->toPlainText(), Qt::CaseInsensitive) == 0)
            value = modDatabase::Null();
    } else if (isField(field, "COMPANY"))
        value = modSession::SessionCompany();
    else if (isField(field, "ACCOUNT"))
        value = mstrAccount;
}

bool frmSuppliers::SaveRecord()
{
    // The right is checked again here, so a save asked for while closing is covered as well as one
    // from a pop-up.
    if (!CheckRight(6, ZqMsg_Fail_Update))
        return false;
    ado::Connection* cn = modDatabase::GetSharedConnection();
    try {
        // The transaction lives inside the try block. When Save throws, the guard has already been
        // destroyed by the time the catch shows its message, so no user is kept waiting on it.
        clsTransactionGuard transaction(*cn, m_transactionHook);
        if (!dbsData->Save()) {
            // A Save that returns false raised no error, so it is rolled back by hand and no
            // message is added here.
            transaction.Rollback();
            return false;
        }
        transaction.Commit();
        return true;
    } catch (const LdxError& e) {
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Update, CaptionText(), QString(), int(e.number()), e.description());
        return false;
    }
}

// --- pages ----------------------------------------------------------------------------------------------

void frmSuppliers::UpdateResetLink()
{
    // LoadForm has hidden the link in enquiry mode, and the comparison below would bring it back.
    if (mblnEnquiry)
        return;
    // The reset is offered while the two addresses differ. A difference in capitals alone does not
    // count.
    lblResetPOAddress->setVisible(
        txtAddress[PO]->toPlainText().compare(txtAddress[Acc]->toPlainText(), Qt::CaseInsensitive) != 0);
}

// Prepares the page about to be shown. The last parameter is left untouched, so the switch itself
// is not refused here.
void frmSuppliers::tabSuppliers_BeforeSwitch(int, int newTab, bool&)
{
    guarded("tabSuppliers_BeforeSwitch", [this, newTab] {
        if (newTab == ContactsPage) {
            TakeContacts();
            // A contact id of 0 means that none is to be made current after the fill.
            FillContactsGrid(0);
            SetDefaultButton(cmdEdit);
        } else if (newTab == AccountPage) {
            UpdateResetLink();
        }
    });
}

// The contacts are fetched on first need and then kept. cmdDelete_Click replaces the recordset
// when it may no longer match the database.
void frmSuppliers::TakeContacts()
{
    if (!mrsContacts)
        mrsContacts = modGetRS::GetRS(QStringLiteral("Supplier_Contacts"), false, false, ado::adLockBatchOptimistic);
}

// The fixed rows do not count, so the header row, which stands for no contact, gives false.
bool frmSuppliers::HasContactRow() const { return fgData->row() >= fgData->fixedRows() && fgData->row() < fgData->rows(); }

// Returns 0 when no contact is current or the key column is missing, and cmdEdit_Click takes that
// as nothing to open.
int frmSuppliers::CurrentContactId() const
{
    const int c = fgData->colIndex(QStringLiteral("Contact_Id"));
    return c < 0 || !HasContactRow() ? 0 : fgData->textMatrix(fgData->row(), c).trimmed().toInt();
}

void frmSuppliers::FillContactsGrid(int ContactId)
{
    TakeContacts();
    if (ContactId < 0)
        ContactId = 0;
    FlexGrid& g = *fgData;
    ListGrid->ApplyListColours();
    // Drawing stays off until the columns, captions and strike-through are in place, so the user
    // does not see the steps between.
    g.setRedraw(false);
    // The recordset holds contacts of more than one supplier, so the filter has to be set to the
    // present account at each fill.
    mrsContacts->setFilter(QStringLiteral("Account = ") + modDatabase::SQLQuote(mstrAccount));
    mrsContacts->setSort(QStringLiteral("Contact_Name"));
    // The recordset is often the one the grid already has, with its former filter, so it is taken
    // off before it is set again.
    g.setDataSource(nullptr);
    g.setDataSource(mrsContacts);
    modFlexGridUtil::SetFGColumns(g, QStringLiteral("Contact_Name;Telephone;Mobile;Fax;Email;Status"));
    ListGrid->SetSort(g.colIndex(QStringLiteral("Contact_Name")), clsListGrid::SortAscending);
    // The contact's id is not among the columns asked for above, but its column is still used as
    // the key for finding a row again.
    const int keyCol = g.colIndex(QStringLiteral("Contact_Id")), statusCol = g.colIndex(QStringLiteral("Status"));
    int current = -1;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // A status above 1 is struck out across the whole row, which covers the inactive contacts
        // with status 2. An empty status reads as 0 and stays plain.
        if (g.textMatrix(r, statusCol).toInt() > 1)
            g.setCell(FlexGrid::CellFontStrikethru, r, 0, r, g.cols() - 1, true);
        // The loop does not stop at the wanted contact, since the rows after it may still need the
        // strike-through.
        if (ContactId > 0 && g.textMatrix(r, keyCol).trimmed().toInt() == ContactId)
            current = r;
    }
    struct Header {
        const char* field;
        const char* key;
        const char* english;
    };
    const Header headers[] = {{"Contact_Name", "LitContact", "Contact"}, {"Telephone", "LitTelephone", "Telephone"},
                              {"Mobile", "LitMobile", "Mobile"},         {"Fax", "LitFax", "Fax"},
                              {"Email", "LitEmail", "E-mail"},           {"Status", "LitStatus", "Status"}};
    for (const Header& h : headers) {
        const int c = g.colIndex(QLatin1String(h.field));
        if (c < 0)
            continue;
        g.setTextMatrix(0, c, lgs(QLatin1String(h.key), QLatin1String(h.english)));
        // The Status column is not sized here: its cells still hold the bare codes, and the names
        // that replace them are set further down.
        if (!isField(QLatin1String(h.field), "Status"))
            g.autoSize(c);
    }
    g.setColCodeNames(statusCol, {{QStringLiteral("1"), lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active"))},
                                  {QStringLiteral("2"), lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive"))}});
    g.setRedraw(true);
    // When the contact was not found, current is still -1, and the branch for no contact applies.
    if (current >= g.fixedRows()) {
        g.setRow(current);
        g.setCol(0);
        g.showCell(current, 0);
    } else {
        // No contact current: the header row.
        g.setRow(0);
        // Without this the header row would stay highlighted as if it were a chosen contact.
        if (g.selectionModel())
            g.selectionModel()->clear();
    }
    // The current row may be the same number as before the fill, which raises no change, so the
    // buttons are set by a direct call.
    fgData_AfterRowColChange(g.row());
}

void frmSuppliers::fgData_AfterRowColChange(int newRow)
{
    const bool contact = newRow >= fgData->fixedRows() && newRow < fgData->rows();
    if (!mblnEnquiry) {
        cmdEdit->setEnabled(contact);
        cmdDelete->setEnabled(contact);
    } else {
        // In enquiry mode the Edit button reads View and stays enabled even with no contact
        // current. cmdEdit_Click then finds the id 0 and does nothing.
        cmdDelete->setEnabled(false);
        cmdEdit->setEnabled(true);
    }
}

void frmSuppliers::fgData_AfterSort()
{
    // After a sort the first contact becomes current. When the header row was current, meaning no
    // contact was chosen, it stays so.
    if (HasContactRow() && fgData->rows() > fgData->fixedRows()) {
        fgData->setRow(fgData->fixedRows());
        fgData->showCell(fgData->fixedRows(), std::max(fgData->col(), 0));
    }
}

// --- contacts -----------------------------------------------------------------------------------------

void frmSuppliers::cmdAdd_Click()
{
    guarded("cmdAdd_Click", [this] {
        // The account is tested first, so with no supplier shown the button does nothing and gives
        // no message about rights.
        if (mstrAccount.isEmpty() || !CheckRight(6, ZqMsg_Fail_Update))
            return;
        QWidget* popup = modPopups::NewPopup(QStringLiteral("frmBuyerContact"), this);
        if (!popup)
            return;
        popup->setProperty("blnEnquiry", false);
        // Without a third value the pop-up gets no contact to open. cmdEdit_Click passes the
        // contact's id there.
        if (modPopups::LoadPopup(popup, {3, mstrAccount}))
            ShowPopupForm(popup);
    });
}

void frmSuppliers::cmdEdit_Click()
{
    guarded("cmdEdit_Click", [this] {
        const int id = CurrentContactId();
        if (id == 0)
            return;
        QWidget* popup = modPopups::NewPopup(QStringLiteral("frmBuyerContact"), this);
        if (!popup)
            return;
        // No right is checked here, because a user in enquiry mode may look at a contact. The mode
        // is handed to the pop-up instead, before it loads.
        popup->setProperty("blnEnquiry", mblnEnquiry);
        if (modPopups::LoadPopup(popup, {3, mstrAccount, id}))
            ShowPopupForm(popup);
    });
}

void frmSuppliers::cmdDelete_Click()
{
    if (!HasContactRow() || !CheckRight(6, ZqMsg_Fail_Delete))
        return;
    // The contact is scrolled into view so that the user can see which one the question is about.
    fgData->showCell(fgData->row(), std::max(fgData->col(), 0));
    const int id = CurrentContactId();
    if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes) {
        fgData->setFocus();
        return;
    }
    ado::RecordsetPtr rs;
    bool gone = false;
    try {
        // The clone has a cursor of its own, so finding and deleting the contact does not move the
        // recordset behind the grid.
        rs = mrsContacts->Clone();
        // MoveFirst would fail on an empty recordset. Find then begins at the first row and so
        // searches all of them.
        if (rs->RecordCount() > 0)
            rs->MoveFirst();
        rs->Find(QStringLiteral("Contact_Id = ") + QString::number(id), 0, ado::adSearchForward);
        // Reaching the end means the contact is no longer there, so nothing is deleted and the
        // user is told further down.
        gone = rs->Eof();
        if (!gone) {
            rs->Delete();
            rs->UpdateBatch();
        }
    } catch (const LdxError& e) {
        // Changed or removed by another user meanwhile: nothing stays pending.
        if (rs) {
            // Cancelling can fail too. That error is just traced, so the first one, which explains
            // the problem, still reaches the user.
            try {
                rs->CancelBatch();
            } catch (const LdxError& cancel) {
                modTrace::Trace(objectName() + QStringLiteral("\tCancelBatch\t") + cancel.description());
            }
        }
        modTrace::Trace(objectName() + QStringLiteral("\tcmdDelete_Click\tError ") + QString::number(e.number())
                        + QStringLiteral(": ") + e.description());
        gone = false;
        // The contacts are read again from the database, so the grid does not go on showing the
        // state of the failed delete. With gone set to false, the message about a deleted item is
        // not shown as well.
        mrsContacts = modGetRS::GetRS(QStringLiteral("Supplier_Contacts"), true, false, ado::adLockBatchOptimistic);
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
    }
    if (gone) {
        mrsContacts = modGetRS::GetRS(QStringLiteral("Supplier_Contacts"), true, false, ado::adLockBatchOptimistic);
        LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
    }
    // Runs after a delete, a failure or a missing contact alike, and leaves no contact current,
    // which turns the Delete button off.
    guarded("cmdDelete_Click", [this] { FillContactsGrid(0); });
}

void frmSuppliers::cmdExport_Click()
{
    guarded("cmdExport_Click", [this] {
        // The title joins the window's caption and the current tab's text, for example Suppliers -
        // Supplier Contacts. The line below it names the account in its dotted form.
        const QString caption = CaptionText() + QStringLiteral(" - ") + tabSuppliers->tabText(tabSuppliers->currentIndex());
        ListGrid->Export(caption, {lgs(QStringLiteral("LitSupplier"), QStringLiteral("Supplier")) + u' ' + accountShown(mstrAccount)});
    });
}

// --- the PO address --------------------------------------------------------------------------------------

void frmSuppliers::lblAddressEdit_Click()
{
    guarded("lblAddressEdit_Click", [this] {
        // Without a bound row there would be nothing to save the edited address into.
        if (!dbsData->Recordset() || !CheckRight(6, ZqMsg_Fail_Update))
            return;
        QWidget* popup = modPopups::NewPopup(AddressEditForm, this);
        if (!popup)
            return;
        // The address travels both ways in this property: it is set before the pop-up loads and
        // read again in PopupHidden.
        popup->setProperty("FullAddress", txtAddress[PO]->toPlainText());
        if (modPopups::LoadPopup(popup))
            ShowPopupForm(popup);
    });
}

void frmSuppliers::lblResetPOAddress_Click()
{
    guarded("lblResetPOAddress_Click", [this] {
        if (!dbsData->Recordset() || !CheckRight(6, ZqMsg_Fail_Update))
            return;
        QString question = lgs(QStringLiteral("Supp0023"),
                               QStringLiteral("Do you want to reset the Supplier's PO Address from the QLA Account Address"));
        if (LDXForm->MsgBoxZq(question, MessageRoutine::YesNo | MessageRoutine::Question) != MessageRoutine::Yes)
            return;
        // The copy makes both addresses equal, so onDataSaveToSource stores Null and the PO
        // address follows the account from then on.
        txtAddress[PO]->setPlainText(txtAddress[Acc]->toPlainText());
        SaveRecord();
        // The two addresses now agree, so there is nothing left to reset. UpdateResetLink decides
        // again at the next switch to the account page.
        lblResetPOAddress->hide();
        tabSuppliers->setCurrentIndex(POAddressPage);
    });
}

// --- registering and removing -------------------------------------------------------------------------------

void frmSuppliers::New_Supplier()
{
    // Registering needs both rights, 7 for the registration and 6 for changing suppliers.
    if (!CheckRight(7, ZqMsg_Fail_Update) || !modLDX::UserHasRight(6))
        return;
    QWidget* popup = modPopups::NewPopup(QStringLiteral("frmAccountsList"), this);
    if (popup && modPopups::LoadPopup(popup, {true}))
        ShowPopupForm(popup);
}

// Gives the reason why the supplier may not be removed, or an empty string when it may. Contacts
// are looked at before orders, so a supplier with both is refused for its contacts.
QString frmSuppliers::RemovalRefusal() const
{
    // The values stand in the order of the question marks, the company first and the account
    // second, and both queries use the same list.
    const QVariantList key{modSession::SessionCompany(), mstrAccount};
    const QString own = modDatabase::OwnSchema();
    if (modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("SELECT COUNT(*) FROM ") + own + QStringLiteral(".Supplier_Contacts WHERE Company = ? AND Account = ?"),
            key))
        >= 1)
        return lgs(QStringLiteral("Supp0020"), QStringLiteral("Deletion of a Supplier that has Contacts defined is not allowed."));
    if (modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("SELECT COUNT(*) FROM ") + own + QStringLiteral(".Purch_Orders WHERE Company = ? AND Account = ?"), key))
        >= 1)
        return lgs(QStringLiteral("Supp0022"), QStringLiteral("Deletion of a Supplier that has order history is not allowed."));
    return {};
}

void frmSuppliers::cmdRemoveSupp_Click()
{
    if (mstrAccount.isEmpty() || !CheckRight(6, ZqMsg_Fail_Delete))
        return;
    // The busy pointer is optional so that it can start after the question and be ended before any
    // message box appears.
    std::optional<clsBusyPointer> busy;
    try {
        // Asked before the confirmation, so the user is not made to confirm a removal that cannot
        // take place.
        if (QString refusal = RemovalRefusal(); !refusal.isEmpty()) {
            LDXForm->MsgBoxZq(refusal, MessageRoutine::Exclamation);
            return;
        }
        QString question = lgs(QStringLiteral("Supp0021"), QStringLiteral("Are you sure you want to remove this Supplier?"));
        if (LDXForm->MsgBoxZq(question, MessageRoutine::YesNo | MessageRoutine::Exclamation) != MessageRoutine::Yes)
            return;
        // The position has to be noted before the list is filled again, since the refill loses it.
        const int position = zqddSuppliers->ListIndex();
        busy.emplace();
        // The same rules are handed over to the deletion, because a contact or an order may have
        // been added while the question was open. A refusal from there comes back as text, not as
        // an error.
        QString refusal = modAccountRecord::DeleteOwnRow(QStringLiteral("Suppliers"), mstrAccount,
                                                         [this] { return RemovalRefusal(); }, m_transactionHook);
        if (!refusal.isEmpty()) {
            busy.reset();
            LDXForm->MsgBoxZq(refusal, MessageRoutine::Exclamation);
            return;
        }
        // The supplier shown is gone, so the button stays off until ShowSupplier binds another
        // one.
        cmdRemoveSupp->setEnabled(false);
        PopulateSuppliers(QString(), true);
        const int count = zqddSuppliers->ListCount();
        // The entry that moved up into the gap is chosen. With five suppliers and the last one
        // (position 4) removed, four remain and the index becomes 3.
        if (count > 0)
            zqddSuppliers->setListIndex(std::min(position, count - 1));
    } catch (const LdxError& e) {
        // The busy pointer is ended before the error message, which waits for the user.
        busy.reset();
        modTrace::Trace(objectName() + QStringLiteral("\tcmdRemoveSupp_Click\tError ") + QString::number(e.number())
                        + QStringLiteral(": ") + e.description());
        QString prompt = lgs(QStringLiteral("MsgUnableRemoveSupplier"), QStringLiteral("Unable to remove this Supplier."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), int(e.number()), e.description());
    }
}

// --- pop-ups ------------------------------------------------------------------------------------------------

void frmSuppliers::ShowPopupForm(QWidget* popup)
{
    // The pop-up is remembered before it is shown, because PopupHidden is given an id but not the
    // window it came from.
    m_shownPopup = popup;
    modPopups::ShowPopup(popup);
}

void frmSuppliers::PopupHidden(const QVariant& Id)
{
    QWidget* closing = m_shownPopup;
    // The pointer is cleared at once, so a later call cannot mistake this pop-up for a new one.
    m_shownPopup = nullptr;
    // A missing or Null id counts as 0, which changes nothing on either page. Positive and
    // negative ids are told apart below.
    const int id = Id.isValid() && !Id.isNull() ? Id.toInt() : 0;
    const int page = tabSuppliers->currentIndex();
    guarded("PopupHidden", [&] {
        if (page == POAddressPage) {
            // The accounts list can also be opened while this page is shown, so the id alone is
            // not enough and the form's name decides whether there is an address to take.
            if (id > 0 && closing && modAppPublic::FormName(closing).compare(AddressEditForm, Qt::CaseInsensitive) == 0) {
                QString address = closing->property("FullAddress").toString();
                // The text box separates lines with a bare line feed. The line ends are brought to
                // the same form so that the comparison with the account's address is not upset by
                // them.
                txtAddress[PO]->setPlainText(address.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                SaveRecord();
            } else if (id < 0) {
                // The accrual check is put off until the window is active again, when
                // Form_Activate runs it.
                mblnCheckAccrual = true;
            }
        }
    });
    // This stands outside the guarded steps so that the window can be used again whatever they
    // did.
    setEnabled(true);
    m_popupForm = nullptr;
    if (page == ContactsPage) {
        guarded("PopupHidden", [&] {
            // A contact that was added or changed is made current after the refill. With no
            // positive id the grid is left as it is.
            if (id > 0)
                FillContactsGrid(id);
        });
        fgData->setFocus();
    }
}

bool frmSuppliers::eventFilter(QObject* watched, QEvent* event)
{
    // One page is enough to watch, as the tab control sizes them all. ArrangeControls sets the tab
    // control's own geometry again, but an unchanged geometry raises no further resize, so this
    // does not go round in circles.
    if (watched == fraPage[POAddressPage] && event->type() == QEvent::Resize)
        ArrangeControls();
    return QWidget::eventFilter(watched, event);
}

void frmSuppliers::Form_Activate()
{
    if (!mblnCheckAccrual)
        return;
    // The flag is lowered before the message, because closing the message box activates this
    // window again and would otherwise repeat the warning.
    mblnCheckAccrual = false;
    // The warning matters when stock values are posted, which the setting decides. The accrual box
    // was filled by ShowSupplier.
    if (modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting")) && txtAccrual[PO]->text().isEmpty()) {
        QString prompt = lgs(QStringLiteral("Supp0024"), QStringLiteral("No accrual account exists for this supplier, so "
                                                                        "Product Delivery transactions will not be allowed."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
    }
}

// --- closing -------------------------------------------------------------------------------------------------

void frmSuppliers::cmdClose_Click() { modForms::CloseForm(this); }

// Returns true when the window may close. With changes waiting, the user is asked first, and the
// answer comes from that question.
bool frmSuppliers::queryUnload()
{
    bool changed = false;
    try {
        if (ado::RecordsetPtr rs = dbsData->Recordset(); rs && (rs->State() & ado::adStateOpen)) {
            // A save that failed leaves the row pending.
            ado::RecordsetPtr pending = rs->Clone();
            // The filter is set on a clone, so the bound row keeps its place and its own filter.
            pending->setFilter(int(ado::adFilterPendingRecords));
            // There are two signs of unsaved work: values changed in the boxes but not yet
            // written, and a row written but still pending after a failed save.
            changed = dbsData->DataChanged() || pending->RecordCount() > 0;
        }
    } catch (const LdxError&) {
        // A recordset that cannot be examined counts as unchanged, so the window can still be
        // closed.
        changed = false;
    }
    if (!changed)
        return true;
    return modSaveQuestion::AskOnClose(
        *this, *LDXForm,
        [this] {
            // The result starts as false, so a save that breaks off inside the guard is reported
            // as not saved.
            bool saved = false;
            guarded("Save", [this, &saved] { saved = SaveRecord(); });
            return saved;
        },
        [this] { guarded("Cancel", [this] {
            // Cancel drops what is in the boxes, and CancelBatch drops a row left pending by an
            // earlier save. Both are needed to match the two signs tested above.
            dbsData->Cancel();
            dbsData->CancelBatch();
        }); });
}

void frmSuppliers::closeEvent(QCloseEvent* event)
{
    if (!queryUnload()) {
        // Ignoring the event keeps the window open and alive. Once it is accepted, the window
        // deletes itself.
        event->ignore();
        return;
    }
    event->accept();
}
