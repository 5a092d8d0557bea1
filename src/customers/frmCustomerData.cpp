/*
 * Runs the customers window: a list to choose a customer, a tab with the account's details and
 * settings, and two grid tabs with the delivery addresses and buyers. LoadForm must follow
 * construction; it settles the rights and the cost-centre rule and fills the lists. Choosing a
 * customer sets m_account and binds that customer's own row to dbsData, while the grids show
 * recordsets filtered by m_account and are refilled when their tab is opened. Grid rows are added
 * and edited in pop-ups, which hand back the row's key through PopupHidden. mblnEnquiry bars
 * changes throughout, and mblnEditing keeps the user on one customer while the account settings
 * are open.
 */
#include "customers/frmCustomerData.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modFlexGridUtil.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "masters/modAccountRecord.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modActionGuard.h"
#include "shell/modSaveQuestion.h"
#include "shell/LDXTabControl.h"
#include "shell/clsBusyPointer.h"
#include "shell/clsListGrid.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "controls/widgets/Twips.h"
#include "masters/modListEdit.h"

#include <QCloseEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <optional>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonWidth, Twips::ButtonHeight, Twips::BoxHeight, Twips::px;
// In twips. The constructor uses FormWidth as both minimum and maximum, so only the height can
// change.
constexpr int FormWidth = 12060, MinHeight = 7575;
constexpr int LabelWidth = 1695;
constexpr int TopArea = 480; // the customer list's line below the header


QString fieldText(ado::Recordset& rs, const char* field)
{
    return modDatabase::NullToString(rs.Fields(QLatin1String(field)).Value());
}

// Column names are compared without regard to case.
bool sameField(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

QPushButton* newButton(QWidget* parent, const QString& name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // Auto-default is off so that SetDefaultButton alone decides which button Enter presses.
    b->setAutoDefault(false);
    return b;
}

QLabel* newLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* newLocked(QWidget* parent, const char* name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setReadOnly(true);
    t->setBackgroundRole(QPalette::Button);
    t->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    return t;
}

// "Status" code lists of the grids.
FlexGrid::CodeNames statusNames(bool withClosed)
{
    // The address grid asks for the code 9 as well; the buyer grid does without it.
    FlexGrid::CodeNames names{{QStringLiteral("1"), lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active"))},
                              {QStringLiteral("2"), lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive"))}};
    if (withClosed)
        names.push_back({QStringLiteral("9"), lgs(QStringLiteral("LitStatusClosed"), QStringLiteral("Closed"))});
    return names;
}

// Code and name pairs of a cached recordset.
FlexGrid::CodeNames codeNamesOf(const QString& key, const char* codeField, const char* nameField)
{
    FlexGrid::CodeNames names;
    ado::RecordsetPtr rs = modCacheLookup::Rows(key);
    // As in ADO, moving to the first row of an empty recordset is an error, so an empty one is
    // left before the loop.
    if (rs->RecordCount() == 0)
        return names;
    // Codes are trimmed so that padded column values still match the cells they are to translate.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names.push_back({fieldText(*rs, codeField).trimmed(), modCacheLookup::ReadTranslated(fieldText(*rs, nameField))});
    return names;
}

} // namespace

// --- building -------------------------------------------------------------------------------

frmCustomerData::frmCustomerData(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCustomerData"));
    // Closing destroys the window, so a new one must be built to open it again, and the destructor
    // does the cleaning up.
    setAttribute(Qt::WA_DeleteOnClose);
    LDXForm = new ZqForm(this);
    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));

    zqddCustomers = new ZqDropdown(this);
    zqddCustomers->setObjectName(QStringLiteral("zqddCustomers"));
    zqddCustomers->setBoundColumn(QStringLiteral("Account"));
    zqddCustomers->setAllowFilter(true);
    zqddCustomers->setAllowSorting(true);
    lblStatus = newLabel(this, "lblStatus");
    zqddStatus = new ZqDropdown(this);
    zqddStatus->setObjectName(QStringLiteral("zqddStatus"));
    zqddStatus->setColumns(2);
    zqddStatus->setColKey(0, QStringLiteral("Status_Name"));
    zqddStatus->setColKey(1, QStringLiteral("Status"));
    zqddStatus->setBoundColumn(QStringLiteral("1"));
    // The status belongs to the account; it is shown here and cannot be changed.
    zqddStatus->setReadOnly(true);
    fraAddCust = new QFrame(this);
    fraAddCust->setObjectName(QStringLiteral("fraAddCust"));
    lblAddCust = new ZqLabel(fraAddCust);
    lblAddCust->setObjectName(QStringLiteral("lblAddCust"));
    lblAddCust->setStyle(lsHyperlink);
    connect(lblAddCust, &ZqLabel::Click, this, [this](int) { modActionGuard::Run(*this, "New_Customer", [this] { New_Customer(); }); });

    tabCustomers = new LDXTabControl(this);
    tabCustomers->setObjectName(QStringLiteral("tabCustomers"));
    fraInvoice = new QFrame;
    fraInvoice->setObjectName(QStringLiteral("fraInvoice"));
    fraDelivery = new QFrame;
    fraDelivery->setObjectName(QStringLiteral("fraDelivery"));
    fraBuyers = new QFrame;
    fraBuyers->setObjectName(QStringLiteral("fraBuyers"));
    // The order of the pages gives their index, and the same index picks the grid and buttons of a
    // page from the arrays. A new page must not shift the existing ones.
    tabCustomers->addTab(fraInvoice, QString());
    tabCustomers->addTab(fraDelivery, QString());
    tabCustomers->addTab(fraBuyers, QString());
    // Connected after the pages are added, because the handler reaches for Edit buttons that are
    // created further down.
    connect(tabCustomers, &LDXTabControl::BeforeSwitch, this, &frmCustomerData::tabCustomers_BeforeSwitch);

    BuildAccountTab();
    BuildListTab(AddressTab, fraDelivery);
    BuildListTab(BuyerTab, fraBuyers);
    cmdClose = newButton(this, QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &frmCustomerData::cmdClose_Click);
    // Escape presses this button; SetEditMode exchanges it for Cancel while the account is edited.
    m_cancelButton = cmdClose;

    dbsData = new DataBindingSource(this);
    dbsData->setObjectName(QStringLiteral("dbsData"));
    connect(dbsData, &DataBindingSource::DataReadFromSource, this, &frmCustomerData::onDataReadFromSource);
    connect(dbsData, &DataBindingSource::DataSaveToSource, this, &frmCustomerData::onDataSaveToSource);

    setMinimumSize(px(FormWidth), px(MinHeight));
    setMaximumWidth(px(FormWidth));
    resize(px(FormWidth), px(MinHeight));
    // Writes to controls of every tab, so it comes after they are built. LoadForm calls it again
    // because the captions depend on mblnEnquiry, which is settled there.
    ApplyCaptions();
}

frmCustomerData::~frmCustomerData()
{
    // The trace is written just for a window whose LoadForm had started, so each unload line has
    // its load line.
    if (m_loaded)
        modTrace::Trace(QStringLiteral("CustomerData: Form_Unload"));
    // The grids let go of the recordsets before the window's members and children are destroyed.
    for (int i : {AddressTab, BuyerTab})
        fgData[i]->setDataSource(nullptr);
    // The chosen customer's row was opened for this window, so it is closed here. The state is
    // tested because in ADO closing a closed recordset is an error.
    if (ado::RecordsetPtr rs = dbsData->Recordset(); rs && (rs->State() & ado::adStateOpen))
        rs->Close();
}

// The controls fall into two groups. The left column is locked and filled by hand in
// ChooseCustomer; the right column is bound to the customer's row through dbsData. The cost centre
// gets its data field later, in LoadForm, because that depends on the rule.
void frmCustomerData::BuildAccountTab()
{
    QWidget* f = fraInvoice;
    lblAddress = newLabel(f, "lblAddress");
    txtAddress = new QPlainTextEdit(f);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setReadOnly(true);
    txtAddress->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(button); }"));
    lblContact = newLabel(f, "lblContact");
    txtContact = newLocked(f, "txtContact");
    txtContact->setMaxLength(50);
    lblPhone = newLabel(f, "lblPhone");
    txtPhone = newLocked(f, "txtPhone");
    lblFax = newLabel(f, "lblFax");
    txtFax = newLocked(f, "txtFax");
    lblEmail = newLabel(f, "lblEmail");
    txtEmail = newLocked(f, "txtEmail");
    lblVATRegNo = newLabel(f, "lblVATRegNo");
    txtVATRegNo = newLocked(f, "txtVATRegNo");
    lblCountry = newLabel(f, "lblCountry");
    zqddCountries = new ZqDropdown(f);
    zqddCountries->setObjectName(QStringLiteral("zqddCountries"));
    zqddCountries->setBoundColumn(QStringLiteral("Code"));
    zqddCountries->setReadOnly(true);

    lblInvoices = newLabel(f, "lblInvoices");
    zqnoInvoices = new ZqNumber(f);
    zqnoInvoices->setObjectName(QStringLiteral("zqnoInvoices"));
    // Zero to nine whole copies.
    zqnoInvoices->setMinValue(0);
    zqnoInvoices->setMaxValue(9);
    zqnoInvoices->setDecimalPlaces(0);
    zqnoInvoices->setDataField(QStringLiteral("Invoice_Copies"));
    lblPriceBands = newLabel(f, "lblPriceBands");
    zqddPriceBands = new ZqDropdown(f);
    zqddPriceBands->setObjectName(QStringLiteral("zqddPriceBands"));
    zqddPriceBands->setBoundColumn(QStringLiteral("Price_Band"));
    zqddPriceBands->setDataField(QStringLiteral("Price_Band"));
    lblCC = newLabel(f, "lblCC");
    zqddCC = new ZqDropdown(f);
    zqddCC->setObjectName(QStringLiteral("zqddCC"));
    zqddCC->setBoundColumn(QStringLiteral("Cost_Centre"));
    zqddCC->setAllowFilter(true);
    zqddCC->setAllowSorting(true);
    // The user may empty the cost centre; zqddCC_Click then puts the default back if there is one.
    zqddCC->setAllowNullSelection(true);
    connect(zqddCC, &ZqDropdown::Click, this, &frmCustomerData::zqddCC_Click);
    chkSendAutoEmails = new ZqCheckBox(f);
    chkSendAutoEmails->setObjectName(QStringLiteral("chkSendAutoEmails"));
    chkSendAutoEmails->setDataField(QStringLiteral("Send_Auto_Emails"));

    cmdEdit[AccountTab] = newButton(f, QStringLiteral("cmdEdit0"));
    cmdSave = newButton(f, QStringLiteral("cmdSave"));
    cmdCancel = newButton(f, QStringLiteral("cmdCancel"));
    // Cancel leaves an edit without the boxes' checks.
    cmdCancel->setProperty("CausesValidation", false);
    cmdRemoveCust = newButton(f, QStringLiteral("cmdRemoveCust"));
    connect(cmdEdit[AccountTab], &QPushButton::clicked, this, [this] { cmdEdit_Click(AccountTab); });
    connect(cmdSave, &QPushButton::clicked, this, &frmCustomerData::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCustomerData::cmdCancel_Click);
    connect(cmdRemoveCust, &QPushButton::clicked, this, &frmCustomerData::cmdRemoveCust_Click);
    connect(zqddCustomers, &ZqDropdown::Click, this, &frmCustomerData::zqddCustomers_Click);

    // Two columns of label and box, one line every 400 twips.
    auto place = [](QWidget* label, QWidget* box, int left, int line, int boxWidth, int lines = 1, int labelWidth = LabelWidth) {
        const int top = Margin + line * 400;
        label->setGeometry(px(left), px(top + 30), px(labelWidth), px(BoxHeight - 30));
        box->setGeometry(px(left + labelWidth + Margin), px(top), px(boxWidth), px(BoxHeight + (lines - 1) * 400));
    };
    constexpr int Left2 = 6120, Box1 = 3900, Box2 = 2400, Label2 = 2760;
    place(lblAddress, txtAddress, Margin, 0, Box1, 5);
    place(lblContact, txtContact, Margin, 5, Box1);
    place(lblPhone, txtPhone, Margin, 6, Box1);
    place(lblFax, txtFax, Margin, 7, Box1);
    place(lblEmail, txtEmail, Margin, 8, Box1);
    place(lblVATRegNo, txtVATRegNo, Margin, 9, Box1);
    place(lblCountry, zqddCountries, Margin, 10, Box1);
    place(lblInvoices, zqnoInvoices, Left2, 0, 600, 1, Label2);
    place(lblPriceBands, zqddPriceBands, Left2, 1, Box2, 1, Label2);
    place(lblCC, zqddCC, Left2, 2, Box2, 1, Label2);
    chkSendAutoEmails->setGeometry(px(Left2), px(Margin + 3 * 400), px(Label2 + Margin + Box2), px(BoxHeight + 285));
    // The pages get their size from the tab control.
    fraInvoice->installEventFilter(this);
}

void frmCustomerData::BuildListTab(int i, QFrame* frame)
{
    const QString n = QString::number(i);
    fgData[i] = new FlexGrid(frame);
    fgData[i]->setObjectName(QStringLiteral("fgData") + n);
    fgData[i]->setSelectionSetting(FlexGrid::SelectionByRow);
    // Cells take no typing; a row is changed through its pop-up.
    fgData[i]->setEditable(0);
    ListGrid[i] = new clsListGrid(fgData[i], this);
    ListGrid[i]->SetRefuseHeaderRow(false);
    ListGrid[i]->SetGridSorts(true);
    cmdAdd[i] = newButton(frame, QStringLiteral("cmdAdd") + n);
    cmdEdit[i] = newButton(frame, QStringLiteral("cmdEdit") + n);
    cmdDelete[i] = newButton(frame, QStringLiteral("cmdDelete") + n);
    cmdExport[i] = newButton(frame, QStringLiteral("cmdExport") + n);
    // No row is current yet. From here on fgData_AfterRowColChange switches these two buttons.
    cmdEdit[i]->setEnabled(false);
    cmdDelete[i]->setEnabled(false);
    // The index is captured by value because the lambda outlives this call.
    connect(cmdAdd[i], &QPushButton::clicked, this, [this, i] { cmdAdd_Click(i); });
    connect(cmdEdit[i], &QPushButton::clicked, this, [this, i] { cmdEdit_Click(i); });
    connect(cmdDelete[i], &QPushButton::clicked, this, [this, i] { cmdDelete_Click(i); });
    connect(cmdExport[i], &QPushButton::clicked, this, [this, i] { cmdExport_Click(i); });
    // The request comes from the grid and not from the button, so the button's state has to be
    // tested here; otherwise a disabled Edit could be bypassed.
    connect(ListGrid[i], &clsListGrid::EditRequested, this, [this, i] {
        if (cmdEdit[i]->isEnabled())
            cmdEdit_Click(i);
    });
    connect(fgData[i], &FlexGrid::afterRowColChange, this,
            [this, i](int, int, int newRow, int) { fgData_AfterRowColChange(i, newRow); });
    connect(fgData[i], &FlexGrid::afterSort, this, [this, i](int, int&) { fgData_AfterSort(i); });
    connect(fgData[i], &FlexGrid::filterData, this,
            [this, i](int row, int col, QString& value, int direction, bool& changed) {
                fgData_FilterData(i, row, col, value, direction, changed);
            });
}

void frmCustomerData::ApplyCaptions()
{
    const QString title = CaptionText();
    setWindowTitle(title);
    LDXFormHeader->setCaptionLeft(title);
    LDXFormHeader->setCaptionRight(mblnEnquiry ? lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")) : QString());
    lblStatus->setText(lgs(QStringLiteral("LitStatus"), QStringLiteral("Status"), tsColon));
    lblAddress->setText(lgs(QStringLiteral("LitAccountAddress"), QStringLiteral("Account Address"), tsColon));
    tabCustomers->setTabText(AccountTab, lgs(QStringLiteral("LitAccountAddress"), QStringLiteral("Account Address")));
    tabCustomers->setTabText(AddressTab, lgs(QStringLiteral("LitDeliveryAddresses"), QStringLiteral("Delivery Addresses")));
    tabCustomers->setTabText(BuyerTab, lgs(QStringLiteral("LitBuyers"), QStringLiteral("Buyers")));
    lblContact->setText(lgs(QStringLiteral("LitContact"), QStringLiteral("Contact"), tsColon));
    lblPhone->setText(lgs(QStringLiteral("LitTelephone"), QStringLiteral("Telephone"), tsColon));
    lblFax->setText(lgs(QStringLiteral("LitFax"), QStringLiteral("Fax"), tsColon));
    lblEmail->setText(lgs(QStringLiteral("LitEmail"), QStringLiteral("E-mail"), tsColon));
    lblInvoices->setText(lgs(QStringLiteral("Cust0011"), QStringLiteral("Additional Invoice Copies"), tsColon));
    lblVATRegNo->setText(lgs(QStringLiteral("LitVATRegNo"), QStringLiteral("V.A.T. Reg.No."), tsColon));
    lblCountry->setText(lgs(QStringLiteral("LitCountry"), QStringLiteral("Country"), tsColon));
    lblPriceBands->setText(lgs(QStringLiteral("LitPriceBandSales"), QStringLiteral("Sales Price Band"), tsColon));
    lblCC->setText(lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre"), tsColon));
    chkSendAutoEmails->setCaption(
        lgs(QStringLiteral("Cust0051"), QStringLiteral("Send Automatically Generated Documents as Emails")));
    cmdEdit[AccountTab]->setText(lgs(QStringLiteral("cmdEdit"), QStringLiteral("&Edit")));
    cmdSave->setText(lgs(QStringLiteral("cmdSave"), QStringLiteral("Save")));
    cmdCancel->setText(lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel")));
    cmdRemoveCust->setText(lgs(QStringLiteral("CustCmd0002"), QStringLiteral("&Remove this Customer")));
    cmdClose->setText(lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
    for (int i : {AddressTab, BuyerTab}) {
        cmdAdd[i]->setText(lgs(QStringLiteral("cmdAdd"), QStringLiteral("&Add"), tsEllipsis));
        cmdDelete[i]->setText(lgs(QStringLiteral("cmdDelete"), QStringLiteral("&Delete")));
        cmdExport[i]->setText(lgs(QStringLiteral("cmdExport"), QStringLiteral("Export")));
        // In enquiry mode the same button opens the pop-up for viewing, so its caption changes and
        // its handler does not.
        cmdEdit[i]->setText(mblnEnquiry ? lgs(QStringLiteral("cmdView"), QStringLiteral("&View"), tsEllipsis)
                                        : lgs(QStringLiteral("cmdEdit"), QStringLiteral("&Edit"), tsEllipsis));
    }
    // One caption for each list column, separated by semicolons in column order.
    zqddCustomers->setColumnCaptions(lgs(QStringLiteral("LitAccountNameSubledger"), QStringLiteral("Account Name")) + u';'
                                     + lgs(QStringLiteral("LitAccount"), QStringLiteral("Account")));
    zqddCC->setColumnCaptions(lgs(QStringLiteral("LitCostCentre"), QStringLiteral("Cost Centre")) + u';'
                              + lgs(QStringLiteral("LitCostCentreCode"), QStringLiteral("CC Code")));
    modAccountRecord::FillStatusList(*zqddStatus);
    // The link's text comes from the language file; without one, the English default.
    if (GetSharedLanguage()) {
        lblAddCust->setCaptionSuffix(tsEllipsis);
        lblAddCust->setCaptionLangId(QStringLiteral("LitRegisterCustomer"));
    } else {
        lblAddCust->setCaption(lgs(QStringLiteral("LitRegisterCustomer"), QStringLiteral("Register Customers"), tsEllipsis));
    }
}

QString frmCustomerData::CaptionText() const { return lgs(QStringLiteral("LitCustomers"), QStringLiteral("Customers")); }

void frmCustomerData::ArrangeControls()
{
    // The layout is calculated in twips and turned back into pixels by px for each control. The
    // order matters: the tab control is sized before the sizes of its pages are read.
    const int w = width() * TwipsPerPixel, h = height() * TwipsPerPixel;
    const int headerH = LDXFormHeader->height() * TwipsPerPixel;
    LDXFormHeader->setGeometry(0, 0, width(), LDXFormHeader->height());
    const int top = headerH + Margin;
    zqddCustomers->setGeometry(px(Margin), px(top), px(4800), px(BoxHeight));
    lblStatus->setGeometry(px(5040), px(top + 30), px(900), px(BoxHeight - 30));
    zqddStatus->setGeometry(px(5940), px(top), px(1500), px(BoxHeight));
    fraAddCust->setGeometry(px(7680), px(top), px(w - 7680 - Margin), px(BoxHeight));
    lblAddCust->setGeometry(0, 0, fraAddCust->width(), fraAddCust->height());
    // Close 120 twips above the bottom, the tabs down to 120 twips above it.
    const int closeTop = h - Margin - ButtonHeight;
    cmdClose->setGeometry(px(w - Margin - ButtonWidth), px(closeTop), px(ButtonWidth), px(ButtonHeight));
    const int tabTop = top + TopArea;
    // The height is held at 0 or more in case the window is too low for the header and buttons.
    tabCustomers->setGeometry(px(Margin), px(tabTop), px(w - 2 * Margin), px(std::max(closeTop - Margin - tabTop, 0)));
    // The account page stands for the other pages too, as they share the tab control's area.
    const int fw = fraInvoice->width() * TwipsPerPixel, fh = fraInvoice->height() * TwipsPerPixel;
    // The account tab's buttons in the bottom right-hand corner.
    int bx = fw - Margin - ButtonWidth;
    const int by = fh - Margin - ButtonHeight;
    cmdRemoveCust->setGeometry(px(fw - Margin - 2 * ButtonWidth), px(by), px(2 * ButtonWidth), px(ButtonHeight));
    // Works from right to left: Cancel gets the corner, then bx moves on by one button and a
    // margin for Save.
    for (QPushButton* b : {cmdCancel, cmdSave}) {
        b->setGeometry(px(bx), px(by - Margin - ButtonHeight), px(ButtonWidth), px(ButtonHeight));
        bx -= ButtonWidth + Margin;
    }
    // Edit takes the same place as Cancel. They do not collide because SetEditMode shows one or
    // the other.
    cmdEdit[AccountTab]->setGeometry(px(fw - Margin - ButtonWidth), px(by - Margin - ButtonHeight), px(ButtonWidth),
                                     px(ButtonHeight));
    // The list tabs: grid and Export 180 twips above the frame's bottom, buttons at the right.
    for (int i : {AddressTab, BuyerTab}) {
        const int exportTop = fh - 180 - ButtonHeight;
        // What remains of the page beside one button column and three margins goes to the grid.
        const int gridW = std::max(fw - 3 * Margin - ButtonWidth, 0);
        fgData[i]->setGeometry(px(Margin), px(Margin), px(gridW), px(std::max(fh - 180 - Margin, 0)));
        const int x = Margin + gridW + Margin;
        int y = Margin;
        for (QPushButton* b : {cmdAdd[i], cmdEdit[i], cmdDelete[i]}) {
            b->setGeometry(px(x), px(y), px(ButtonWidth), px(ButtonHeight));
            y += ButtonHeight + Margin / 2;
        }
        cmdExport[i]->setGeometry(px(x), px(exportTop), px(ButtonWidth), px(ButtonHeight));
    }
}

void frmCustomerData::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The size of a minimised window is no basis for a layout.
    if (modForms::FormMinimized(this))
        return;
    // Minimum height and fixed width are the widget's size limits.
    ArrangeControls();
}

bool frmCustomerData::eventFilter(QObject* watched, QEvent* event)
{
    // The tab control may size its page after ArrangeControls has read it, so the layout is run
    // again. This does not loop: setting the same geometry once more sends no resize event.
    if (watched == fraInvoice && event->type() == QEvent::Resize)
        ArrangeControls();
    return QWidget::eventFilter(watched, event);
}

// --- helpers ----------------------------------------------------------------------------------

bool frmCustomerData::CheckRight(int right, int failStyle)
{
    // Enquiry mode refuses before the right is looked at, so a user who holds right 4 but not
    // right 3 cannot register customers either. The style chooses the standard message that
    // carries the explanation.
    if (!mblnEnquiry && modLDX::UserHasRight(right))
        return true;
    LDXForm->MsgBoxZqStd(failStyle, CaptionText(), QString(), 0,
                         lgs(QStringLiteral("MsgNoRight"), QStringLiteral("You do not have the right to make this change.")));
    return false;
}

void frmCustomerData::SetDefaultButton(QPushButton* button)
{
    // The first call clears any default the buttons were built with; later
    // ones move the default from the button that has it.
    if (m_defaultButton) {
        // Nothing is reset when the button already is the default.
        if (m_defaultButton != button)
            m_defaultButton->setDefault(false);
    } else {
        for (QPushButton* b : findChildren<QPushButton*>())
            b->setDefault(false);
    }
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void frmCustomerData::keyPressEvent(QKeyEvent* event)
{
    // A disabled button leaves Escape to the base class.
    if (event->key() == Qt::Key_Escape && m_cancelButton && m_cancelButton->isEnabled()) {
        m_cancelButton->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The default button can lie on a page that is not in front, or be hidden as Edit is in
        // enquiry mode. Enter is then passed on and presses nothing unseen.
        if (m_defaultButton && m_defaultButton->isEnabled() && m_defaultButton->isVisible()) {
            m_defaultButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// --- loading ----------------------------------------------------------------------------------

bool frmCustomerData::LoadForm()
{
    // Settles rights first, then the lists and the cost-centre rule, then size and layout. An
    // error along the way is traced and shown, and the caller gets false.
    clsBusyPointer busy;
    modTrace::Trace(QStringLiteral("CustomerData: Form_Load"));
    // Set before anything can fail, so the destructor also records the unload of a window that did
    // not load completely.
    m_loaded = true;
    try {
        // Right 3 is the right to change customers; without it the whole window only shows data.
        // The later steps and the captions read this flag, so it is set first.
        mblnEnquiry = !modLDX::UserHasRight(3);
        fraAddCust->setVisible(!mblnEnquiry && modLDX::UserHasRight(4));
        cmdRemoveCust->setVisible(!mblnEnquiry);
        cmdEdit[AccountTab]->setVisible(!mblnEnquiry);
        cmdEdit[AccountTab]->setEnabled(false);
        cmdRemoveCust->setEnabled(false);
        cmdSave->hide();
        cmdCancel->hide();
        // Add waits for a customer with an account name; Edit and Delete follow the rows.
        for (int i : {AddressTab, BuyerTab}) {
            cmdAdd[i]->setEnabled(false);
            cmdEdit[i]->setEnabled(false);
            cmdDelete[i]->setEnabled(false);
        }
        modAppPublic::EnableControl(chkSendAutoEmails, false, true);
        for (QWidget* c : std::initializer_list<QWidget*>{zqddPriceBands, zqddCC, zqnoInvoices})
            modAppPublic::EnableControl(c, false, false);
        // With the batch lock, changes stay in the recordset until they are sent; enquiry mode
        // opens the rows read-only. ChooseCustomer passes this on when it opens the customer's
        // row.
        mlngLockType = mblnEnquiry ? ado::adLockReadOnly : ado::adLockBatchOptimistic;
        ApplyCaptions();

        ado::RecordsetPtr control = modCacheLookup::Rows(QStringLiteral("Control"));
        // Without a control row the home country is empty and the rule is 0, so no cost centre is
        // offered.
        const bool hasControl = control->RecordCount() > 0;
        mstrHomeCountry = hasControl ? fieldText(*control, "Country_Code") : QString();
        mlngCostCentreRule = hasControl ? int(modDatabase::NullToLong(control->Fields(QStringLiteral("QLA_Cost_Centre_Rule")).Value())) : 0;

        PopulateCustomers(QString(), false);

        ado::RecordsetPtr countries = modCacheLookup::Rows(QStringLiteral("Countries"));
        countries->setSort(QStringLiteral("Sort, Name"));
        zqddCountries->setRowSource(countries);
        zqddCountries->setColumnList(QStringLiteral("Name;Code"));
        ado::RecordsetPtr bands = modCacheLookup::Rows(QStringLiteral("Product_Price_Bands"));
        bands->setSort(QStringLiteral("Price_Band"));
        zqddPriceBands->setRowSource(bands);
        zqddPriceBands->setColumnList(QStringLiteral("Price_Band;Band_Name"));

        // The list tabs' recordsets load meanwhile.
        modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), false, true);
        modGetRS::GetRS(QStringLiteral("Buyers"), false, true);

        // Rule 3 is the one under which a customer carries a cost centre. Under any other rule the
        // box is hidden and unbound.
        const bool byCustomer = mlngCostCentreRule == 3;
        if (byCustomer) {
            // This is the default cost centre. It is trimmed because it is later compared with
            // trimmed values.
            mstrCustCC = fieldText(*control, "Customer_Cost_Centre").trimmed();
            zqddCC->setRowSource(modCacheLookup::Rows(QStringLiteral("QLA_COST_CENTRES")));
            zqddCC->setColumnList(QStringLiteral("Cost_Centre_Title;Cost_Centre"));
            zqddCC->setDataField(QStringLiteral("Cost_Centre"));
        } else {
            // The stored cost centre is left as it is.
            zqddCC->setDataField(QString());
        }
        zqddCC->setVisible(byCustomer);
        lblCC->setVisible(byCustomer);
        // A VAT number is of use only if the home country belongs to the EC, so box and label are
        // hidden otherwise.
        const bool ec = modLDX::IsECCountry(mstrHomeCountry);
        txtVATRegNo->setVisible(ec);
        lblVATRegNo->setVisible(ec);

        // Top left of the main window's client area, its inner height, the fixed width.
        int height = px(MinHeight);
        // The height fills the main window's area less the sub-window's own frame. With a viewport
        // of 900 pixels and a frame of 30 the form gets 870, but it is never made lower than
        // MinHeight.
        if (QMdiArea* area = modAppPublic::MdiArea())
            height = std::max(height, area->viewport()->height() - (parentWidget() ? parentWidget()->height() - this->height() : 0));
        resize(px(FormWidth), height);
        // Inside the main window the surrounding sub-window is what has to be moved; the form
        // itself is moved only when it has no parent.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->move(0, 0);
        else if (!parentWidget())
            move(0, 0);
        // Called directly because resizing to the present size sends no resize event.
        ArrangeControls();
        // Also sets the default and Escape buttons, so it has to run even though no edit was open.
        SetEditMode(false);
        tabCustomers->setCurrentIndex(AccountTab);
        return true;
    } catch (const LdxError& e) {
        modTrace::Trace(QStringLiteral("CustomerData: Form_Load\tError ") + QString::number(e.number()) + QStringLiteral(": ")
                        + e.description());
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, CaptionText(), QString(), int(e.number()), e.description());
        return false;
    }
}

void frmCustomerData::PopulateCustomers(const QString& Account, bool Refresh)
{
    modActionGuard::Run(*this, "PopulateCustomers", [&] {
        // Refresh is passed as true after a removal and when a chosen customer turns out to be
        // gone, as the list must not offer that row again.
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Customers"), Refresh, false, ado::adLockBatchOptimistic);
        if (!modAccountRecord::FillAccountList(*zqddCustomers, rs, Account) && (zqddCustomers->ListCount() > 0 || rs)) {
            // When no list could be filled, nothing of the previous customer may stay behind: the
            // tabs are locked until ChooseCustomer succeeds again.
            zqddCustomers->Clear();
            tabCustomers->setEnabled(false);
            ClearAccountData();
        }
    });
}

// --- choosing a customer ----------------------------------------------------------------------------

void frmCustomerData::zqddCustomers_Click(int)
{
    modActionGuard::Run(*this, "zqddCustomers_Click", [this] { ChooseCustomer(); });
}

void frmCustomerData::ClearAccountData()
{
    // An empty account is the sign that no customer is chosen; Add, Remove and SetEditMode test
    // for it.
    m_account.clear();
    if (ado::RecordsetPtr rs = dbsData->Recordset()) {
        // The row is taken from the bound controls before it is closed, so that none of them reads
        // a closed recordset.
        dbsData->setRecordset(nullptr);
        if (rs->State() & ado::adStateOpen)
            rs->Close();
    }
    for (QLineEdit* t : {txtContact, txtPhone, txtFax, txtEmail, txtVATRegNo})
        t->clear();
    txtAddress->clear();
    zqddCountries->setBoundValue(QVariant());
    zqddStatus->setBoundValue(QVariant());
    cmdEdit[AccountTab]->setEnabled(false);
    cmdRemoveCust->setEnabled(false);
    // The grids keep their rows here; they are filled anew when their tab is next opened.
    for (int i : {AddressTab, BuyerTab}) {
        cmdAdd[i]->setEnabled(false);
        cmdEdit[i]->setEnabled(false);
        cmdDelete[i]->setEnabled(false);
    }
}

void frmCustomerData::ChooseCustomer()
{
    const QString chosen = modDatabase::NullToString(zqddCustomers->BoundValue());
    bool numeric = false;
    // The list can report an empty or non-numeric value. That is dropped before anything is
    // cleared, so the customer already on display stays.
    chosen.trimmed().toLongLong(&numeric);
    if (!numeric)
        return;
    const QString name = modDatabase::NullToString(zqddCustomers->ColValue(QStringLiteral("Account_Name")));
    ClearAccountData();
    // Has to follow ClearAccountData, which empties it, and precede the opening and binding of the
    // row, which use it.
    m_account = chosen;

    // The customer's own row; gone when another user removed the customer.
    ado::RecordsetPtr row = modAccountRecord::OpenOwnRow(QStringLiteral("Customers"), m_account, mlngLockType);
    if (row->RecordCount() == 0) {
        row->Close();
        // Without this reset later actions would work on a customer that no longer exists. The
        // list is then read again so that the entry disappears.
        m_account.clear();
        LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere);
        PopulateCustomers(QString(), true);
        return;
    }

    // A customer without an account name keeps empty details, and Edit and Add stay off below.
    // Removing such a customer is still possible.
    if (!name.trimmed().isEmpty()) {
        ado::RecordsetPtr rs = modLDX::GetAccount(m_account, false, false);
        if (rs->RecordCount() > 0) {
            rs->MoveFirst();
            txtAddress->setPlainText(modAccountRecord::AddressText(*rs, QStringLiteral("Postcode"), QStringLiteral("Country")));
            txtContact->setText(modCacheLookup::ReadTranslated(fieldText(*rs, "Contact_Name")));
            txtPhone->setText(fieldText(*rs, "Telephone"));
            txtFax->setText(fieldText(*rs, "Fax"));
            txtEmail->setText(fieldText(*rs, "Email_QLA"));
            txtVATRegNo->setText(modLDX::FormatVATRegNo(fieldText(*rs, "VAT_Reg_No")));
            // The account's country is turned into a code that the list knows. If none is found
            // the list is set to Null, and the address grid falls back to the home country.
            const QString code = modLDX::ResolveCountryCode(fieldText(*rs, "Country"), false);
            modAccountRecord::SetListValue(*zqddCountries, code.isEmpty() ? QVariant() : QVariant(code));
            modAccountRecord::SetListValue(
                *zqddStatus, QString::number(modDatabase::NullToLong(rs->Fields(QStringLiteral("Status")).Value())));
        }
        rs->Close();
    }

    // Bound once m_account is set, because the binding's handlers supply values from this window's
    // members.
    dbsData->setRecordset(row);
    cmdRemoveCust->setEnabled(!mblnEditing);
    const bool named = !name.trimmed().isEmpty();
    cmdEdit[AccountTab]->setEnabled(named);
    for (int i : {AddressTab, BuyerTab}) {
        cmdAdd[i]->setEnabled(named && !mblnEnquiry);
        // Edit is only switched off here. It comes on again when a data row becomes current in the
        // grid.
        if (!named)
            cmdEdit[i]->setEnabled(false);
    }
    if (!tabCustomers->isEnabled())
        tabCustomers->setEnabled(true);
    // The grids may still show the previous customer. Going back to the account tab means that
    // either list tab must be opened afresh, which refills it.
    tabCustomers->setCurrentIndex(AccountTab);
}

// --- the cost centre -------------------------------------------------------------------------------

void frmCustomerData::onDataReadFromSource(const QString& field, QVariant& value, int)
{
    // Together with onDataSaveToSource this keeps the default cost centre out of the customer's
    // row. With a default of 10, a Null in the row is shown as 10, and a saved 10 goes back as
    // Null, so the customer follows a later change of the default. A different value such as 20
    // passes unchanged both ways.
    if (!sameField(field, "Cost_Centre"))
        return;
    if (mlngCostCentreRule != 3)
        value = QVariant();
    else if (modDatabase::NullToString(value).trimmed().isEmpty() && !mstrCustCC.isEmpty())
        value = mstrCustCC;
}

void frmCustomerData::onDataSaveToSource(const QString& field, QVariant& value, bool&)
{
    // Company and account have no bound control, so they come from the session and the chosen
    // customer. Fields not named here pass through untouched.
    if (sameField(field, "Company"))
        value = modSession::SessionCompany();
    else if (sameField(field, "Account"))
        value = m_account;
    else if (sameField(field, "Cost_Centre") && mlngCostCentreRule == 3 && !mstrCustCC.isEmpty()
             && modDatabase::NullToString(value).trimmed().compare(mstrCustCC, Qt::CaseInsensitive) == 0)
        value = QVariant();
}

void frmCustomerData::zqddCC_Click(int reason)
{
    // Values set by the program are ignored, including the one set below; only a user's change
    // counts.
    if (reason != ddcrChangedByUser || mstrCustCC.isEmpty())
        return;
    // Clearing the box means going back to the default, so the default is shown at once and no
    // blank remains.
    if (modDatabase::NullToString(zqddCC->BoundValue()).isEmpty())
        modActionGuard::Run(*this, "zqddCC_Click", [this] { zqddCC->setBoundValue(mstrCustCC); });
}

// --- editing the account tab --------------------------------------------------------------------

void frmCustomerData::SetEditMode(bool Editing)
{
    // queryUnload reads this flag to decide whether closing needs a question.
    mblnEditing = Editing;
    // The locked list is also what tabCustomers_BeforeSwitch looks at to refuse leaving the
    // account tab during an edit.
    modAppPublic::EnableControl(zqddCustomers, !Editing, false);
    // Removing needs a chosen customer and must not happen in the middle of an edit.
    cmdRemoveCust->setEnabled(!Editing && !m_account.isEmpty());
    fraAddCust->setEnabled(!Editing);
    cmdClose->setEnabled(!Editing);
    cmdEdit[AccountTab]->setVisible(!Editing && !mblnEnquiry);
    cmdSave->setVisible(Editing);
    cmdCancel->setVisible(Editing);
    modAppPublic::EnableControl(zqnoInvoices, Editing, false);
    modAppPublic::EnableControl(zqddPriceBands, Editing, false);
    modAppPublic::EnableControl(zqddCC, Editing, false);
    modAppPublic::EnableControl(chkSendAutoEmails, Editing, true);
    if (Editing) {
        // During an edit Enter saves and Escape cancels; afterwards they mean Edit and Close
        // again.
        SetDefaultButton(cmdSave);
        m_cancelButton = cmdCancel;
        zqnoInvoices->setFocus();
    } else {
        SetDefaultButton(cmdEdit[AccountTab]);
        m_cancelButton = cmdClose;
        tabCustomers->setFocus();
    }
}

void frmCustomerData::cmdEdit_Click(int Index)
{
    modActionGuard::Run(*this, "cmdEdit_Click", [this, Index] {
        if (Index == AccountTab) {
            // The customer's row must be bound, since the boxes that are about to be opened write
            // to it.
            if (mblnEnquiry || !dbsData->Recordset() || !cmdEdit[AccountTab]->isEnabled())
                return;
            SetEditMode(true);
            return;
        }
        // The key of a missing row would read as 0, and OpenRowPopup takes 0 as a new row, so a
        // row must be current.
        if (!HasCurrentDataRow(Index))
            return;
        OpenRowPopup(Index, CurrentCell(Index, Index == AddressTab ? "Delivery_Id" : "Buyer_Id").toInt());
    });
}

void frmCustomerData::OpenRowPopup(int Index, int Id)
{
    QWidget* popup = modPopups::NewPopup(
        Index == AddressTab ? QStringLiteral("frmAddressLines") : QStringLiteral("frmBuyerContact"), this);
    if (!popup)
        return;
    // The properties must be in place before LoadPopup, because the pop-up uses them while it
    // loads.
    popup->setProperty("blnEnquiry", mblnEnquiry);
    QVariantList args;
    if (Index == AddressTab) {
        // An address may have its own cost centre only under rule 3, so the customer's is handed
        // over just then.
        if (mlngCostCentreRule == 3)
            popup->setProperty("mstrCustCC", modDatabase::NullToString(zqddCC->BoundValue()));
        popup->setProperty("mstrVATRegNo", txtVATRegNo->text());
        args = {m_account};
    } else {
        // The 1 is the editor's mode for a customer's buyer, followed by the account.
        args = {1, m_account};
    }
    // The arguments follow the order of the pop-up's Load. Editing buyer 57 passes 1, the account
    // and 57; for a new row the key is left out and Load's default of 0 applies.
    if (Id != 0)
        args << Id;
    // A pop-up that could not load is not shown.
    if (modPopups::LoadPopup(popup, args))
        ShowPopup();
}

bool frmCustomerData::SaveRecord()
{
    // Checked here and not in the Save button's handler, so that saving from the question on
    // closing is covered as well.
    if (!CheckRight(3, ZqMsg_Fail_Update))
        return false;
    return modListEdit::SaveRow(*LDXForm, CaptionText(), {*dbsData, m_transactionHook, m_unsavedRows});
}

void frmCustomerData::cmdSave_Click()
{
    modActionGuard::Run(*this, "cmdSave_Click", [this] {
        // With nothing changed there is nothing to write and the edit simply ends. m_unsavedRows
        // makes a save due even if the bound controls report no change.
        if (dbsData->Recordset() && (m_unsavedRows || dbsData->DataChanged()) && !SaveRecord())
            return; // the entries stay for another try or Cancel
        SetEditMode(false);
    });
}

void frmCustomerData::cmdCancel_Click()
{
    modActionGuard::Run(*this, "cmdCancel_Click", [this] {
        // The binding drops the entries before the boxes are locked again, and the flag is reset
        // so that no later save is attempted for them.
        if (dbsData->Recordset())
            dbsData->Cancel();
        m_unsavedRows = false;
        SetEditMode(false);
    });
}

// --- registering and removing ----------------------------------------------------------------------

void frmCustomerData::New_Customer()
{
    if (!CheckRight(4, ZqMsg_Fail_Update))
        return;
    QWidget* popup = modPopups::NewPopup(QStringLiteral("frmAccountsList"), this);
    if (popup && modPopups::LoadPopup(popup, {false}))
        ShowPopup();
}

int frmCustomerData::RemovalRefusal()
{
    // Returns 0 if the customer may go, otherwise 42 or 43, the numbers of the messages Cust0042
    // and Cust0043. The rows are counted by query and not in the window's recordsets, so rows
    // added by other users count too. The key values stand in the order of the two placeholders.
    const QVariantList key{modSession::SessionCompany(), m_account};
    const QString own = modDatabase::OwnSchema();
    // The table names come from this fixed list; the company and account are passed as parameters.
    for (const char* table : {"Delivery_Addresses", "Buyers"}) {
        if (modDatabase::NullToLong(modDatabase::DBGetField(QStringLiteral("SELECT COUNT(*) FROM ") + own + u'.'
                                                                + QLatin1String(table)
                                                                + QStringLiteral(" WHERE Company = ? AND Account = ?"),
                                                            key))
            != 0)
            return 42;
    }
    if (modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("SELECT COUNT(*) FROM ") + own + QStringLiteral(".Orders WHERE Company = ? AND Account = ?"), key))
        >= 1)
        return 43;
    return 0;
}

void frmCustomerData::ShowRemovalRefusal(int refusal)
{
    // Any refusal other than 42 gets the text about order history, so a new reason needs its own
    // branch.
    QString prompt = refusal == 42 ? lgs(QStringLiteral("Cust0042"),
                                         QStringLiteral("Deletion of a Customer that has Buyers or Delivery Addresses "
                                                        "defined is not allowed."))
                                   : lgs(QStringLiteral("Cust0043"),
                                         QStringLiteral("Deletion of a Customer that has order history is not allowed."));
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}

bool frmCustomerData::RemoveCustomer(bool)
{
    // The check is repeated as part of the deletion, because a buyer, address or order may have
    // been added while the user was answering the question. The lambda leaves its reason in
    // refusal, which is read after DeleteOwnRow returns.
    int refusal = 0;
    modAccountRecord::DeleteOwnRow(
        QStringLiteral("Customers"), m_account,
        [this, &refusal] {
            refusal = RemovalRefusal();
            return refusal ? QString::number(refusal) : QString();
        },
        m_transactionHook);
    if (refusal) {
        ShowRemovalRefusal(refusal);
        return false;
    }
    return true;
}

void frmCustomerData::cmdRemoveCust_Click()
{
    if (m_account.isEmpty() || !CheckRight(3, ZqMsg_Fail_Delete))
        return;
    // The busy pointer is created only after the user has answered, so it does not cover the
    // question.
    std::optional<clsBusyPointer> busy;
    try {
        // Tested before the question, so the user is not asked to confirm something that would be
        // refused anyway.
        if (const int refusal = RemovalRefusal()) {
            ShowRemovalRefusal(refusal);
            return;
        }
        QString question = lgs(QStringLiteral("Cust0049"), QStringLiteral("Are you sure you want to remove this Customer?"));
        if (LDXForm->MsgBoxZq(question, MessageRoutine::YesNo | MessageRoutine::Exclamation) != MessageRoutine::Yes)
            return;
        busy.emplace();
        if (!RemoveCustomer(true))
            return;
        // The removed customer is let go before the list is read again, so nothing refers to its
        // row any more. The first remaining customer is then selected.
        ClearAccountData();
        PopulateCustomers(QString(), true);
        if (zqddCustomers->ListCount() > 0)
            zqddCustomers->setListIndex(0);
    } catch (const LdxError& e) {
        // The pointer goes back to normal before the message waits for the user.
        busy.reset();
        modTrace::Trace(objectName() + QStringLiteral("\tcmdRemoveCust_Click\tError ") + QString::number(e.number())
                        + QStringLiteral(": ") + e.description());
        QString prompt = lgs(QStringLiteral("MsgUnableRemoveCustomer"), QStringLiteral("Unable to remove this Customer."));
        LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), int(e.number()), e.description());
    }
}

// --- closing -----------------------------------------------------------------------------------------

void frmCustomerData::cmdClose_Click() { modForms::CloseForm(this); }

bool frmCustomerData::queryUnload()
{
    // Only the account tab's entries are edited here.
    if (!mblnEditing)
        return true;
    // SaveRecord is used when the entries are to be kept; the other callback clears the flag when
    // they are dropped.
    return modListEdit::QueryUnload(*this, *LDXForm, *dbsData, m_unsavedRows, [this] { return SaveRecord(); },
                                    [this] { m_unsavedRows = false; });
}

// An ignored event keeps the window open; an accepted one also destroys it, because of
// WA_DeleteOnClose.
void frmCustomerData::closeEvent(QCloseEvent* event) { event->setAccepted(queryUnload()); }

// --- pop-ups -------------------------------------------------------------------------------------------

void frmCustomerData::ShowPopup() { modPopups::ShowPopup(qobject_cast<QWidget*>(m_popupForm.data())); }

void frmCustomerData::PopupHidden(const QVariant& Id)
{
    // The pointer is cleared and the window enabled before anything that could fail, so the user
    // is not left with a locked window.
    m_popupForm = nullptr;
    setEnabled(true);
    const int tab = tabCustomers->currentIndex();
    if (tab == AccountTab)
        return;
    modActionGuard::Run(*this, "PopupHidden", [this, tab, &Id] {
        const int id = Id.toInt();
        // A positive key names the row to select after the refill. With 0 or less the grid stays
        // as it is.
        if (id > 0) {
            if (tab == AddressTab)
                PopulateDeliveryAddressGrid(id);
            else
                PopulateBuyerGrid(id);
        }
        fgData[tab]->setFocus();
    });
}

// --- the list tabs ---------------------------------------------------------------------------------------

void frmCustomerData::tabCustomers_BeforeSwitch(int, int newTab, bool& cancel)
{
    if (newTab == AddressTab || newTab == BuyerTab) {
        // Not while the account is being edited.
        if (zqddCustomers->ReadOnly()) {
            // Cancelling keeps the account tab in front until Save or Cancel ends the edit.
            cancel = true;
            return;
        }
        modActionGuard::Run(*this, "tabCustomers_BeforeSwitch", [this, newTab] {
            // Each opening of a list tab refills its grid for the present m_account, with no row
            // selected.
            TakeListRecordsets();
            if (newTab == AddressTab)
                PopulateDeliveryAddressGrid(0);
            else
                PopulateBuyerGrid(0);
        });
    }
    if (cmdEdit[newTab]->isVisible() || newTab != AccountTab)
        SetDefaultButton(cmdEdit[newTab]);
}

void frmCustomerData::TakeListRecordsets()
{
    // Fetched once and then kept for the life of the window; the grids change only the filter and
    // sort order. Both fill methods call this, so it does not matter which tab is opened first.
    if (!mrsAddresses)
        mrsAddresses = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), false, false, ado::adLockBatchOptimistic);
    if (!mrsBuyers)
        mrsBuyers = modGetRS::GetRS(QStringLiteral("Buyers"), false, false, ado::adLockBatchOptimistic);
}

// Joins the parts of an address into one text with a line for each part that is filled. Format 0
// puts the town and then the postcode on lines of their own; format 1 joins them, so postcode
// 53111 and town Bonn give "53111 Bonn". The first address line is included even if empty, so the
// result has at least one line.
QString frmCustomerData::AddressText(const QString& address1, const QString& address2, const QString& address3,
                                     const QString& town, const QString& postcode, const QString& country, int format)
{
    QStringList lines{address1};
    for (const QString& line : {address2, address3})
        if (!line.isEmpty())
            lines << line;
    if (format == 0) {
        for (const QString& line : {town, postcode})
            if (!line.isEmpty())
                lines << line;
    } else if (format == 1 && !postcode.isEmpty()) {
        lines << (town.isEmpty() ? postcode : postcode + u' ' + town);
    }
    if (!country.isEmpty())
        lines << country;
    return lines.join(u'\n');
}

bool frmCustomerData::HasCurrentDataRow(int Index) const
{
    const FlexGrid& g = *fgData[Index];
    // Rows below fixedRows are headings, and a negative row means that none is current.
    return g.row() >= g.fixedRows() && g.row() < g.rows();
}

QString frmCustomerData::CurrentCell(int Index, const QString& field) const
{
    const FlexGrid& g = *fgData[Index];
    const int c = g.colIndex(field);
    // A column that does not exist and a missing row both give an empty string, which reads as 0
    // when turned into a number.
    return c < 0 || !HasCurrentDataRow(Index) ? QString() : g.textMatrix(g.row(), c);
}

void frmCustomerData::fgData_FilterData(int Index, int row, int col, QString& value, int direction, bool& changed)
{
    // The address column shows the row's address text (display only).
    if (Index != AddressTab || direction != FlexGrid::ToDisplay || row < fgData[Index]->fixedRows()
        || m_addressTexts.isEmpty() || !sameField(fgData[Index]->colKey(col), "Address_1"))
        return;
    // The text is found by the key in the row and not by row number, so it stays with its address
    // when the grid is sorted.
    const int keyCol = fgData[Index]->colIndex(QStringLiteral("Delivery_Id"));
    if (keyCol < 0)
        return;
    const auto it = m_addressTexts.constFind(fgData[Index]->textMatrix(row, keyCol).trimmed());
    // A key without an entry leaves the stored value on display.
    if (it != m_addressTexts.constEnd()) {
        value = *it;
        changed = true;
    }
}

void frmCustomerData::PopulateDeliveryAddressGrid(int Id)
{
    TakeListRecordsets();
    // A deletion passes -1, which like 0 means that no row is to be selected.
    if (Id < 0)
        Id = 0;
    // One format serves all rows: that of the customer's country, or of the home country if the
    // customer's is unknown.
    QString country = modDatabase::NullToString(zqddCountries->BoundValue());
    if (country.isEmpty())
        country = mstrHomeCountry;
    const int format = modLDX::GetAddressFormat(country);
    FlexGrid& g = *fgData[AddressTab];
    ListGrid[AddressTab]->ApplyListColours();
    // Painting stays off until FinishGridFill turns it on again, so the method must not return
    // early after this line.
    g.setRedraw(false);
    // Must be emptied before the texts are built below. They are read from the displayed cells,
    // and fgData_FilterData would otherwise supply the old full address in place of the first
    // address line.
    m_addressTexts.clear();
    mrsAddresses->setFilter(modCacheLookup::Criterion(QStringLiteral("Account"), m_account));
    mrsAddresses->setSort(QStringLiteral("Delivery_Name ASC"));
    // The same recordset object is attached again with another filter, so the grid is detached
    // from it first.
    g.setDataSource(nullptr);
    g.setDataSource(mrsAddresses);
    const bool byCustomer = mlngCostCentreRule == 3;
    // The cost centre column is listed only under rule 3.
    modFlexGridUtil::SetFGColumns(g, byCustomer ? QStringLiteral("Delivery_Name;Address_1;Country_Code;Delivery_Notes;Cost_Centre;Status")
                                                : QStringLiteral("Delivery_Name;Address_1;Country_Code;Delivery_Notes;Status"));
    ListGrid[AddressTab]->SetSort(g.colIndex(QStringLiteral("Delivery_Name")), clsListGrid::SortAscending);
    g.setColCodeNames(g.colIndex(QStringLiteral("Country_Code")), codeNamesOf(QStringLiteral("Countries"), "Code", "Name"));
    // True adds the name for closed addresses.
    g.setColCodeNames(g.colIndex(QStringLiteral("Status")), statusNames(true));
    if (byCustomer)
        g.setColCodeNames(g.colIndex(QStringLiteral("Cost_Centre")),
                          codeNamesOf(QStringLiteral("QLA_COST_CENTRES"), "Cost_Centre", "Cost_Centre_Title"));

    auto shown = [&g](int r, const char* field) {
        // Reads the cell as displayed. A column that is not in the grid counts as empty, so that
        // part is left out of the address.
        const int c = g.colIndex(QLatin1String(field));
        return c < 0 ? QString() : g.cell(FlexGrid::CellTextDisplay, r, c).toString();
    };
    const int keyCol = g.colIndex(QStringLiteral("Delivery_Id")), statusCol = g.colIndex(QStringLiteral("Status"));
    int current = -1;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString text = AddressText(shown(r, "Address_1"), shown(r, "Address_2"), shown(r, "Address_3"),
                                         shown(r, "Town"), shown(r, "Postcode"), shown(r, "Country"), format);
        const QString key = g.textMatrix(r, keyCol).trimmed();
        // From now on the first address column shows this text for the row. The row's own entry
        // did not exist while the text was being built, so it did not feed on itself.
        m_addressTexts.insert(key, text);
        // The row is as high as its address: three line breaks mean four lines.
        g.setRowHeight(r, px(RowHeightTwips(int(text.count(u'\n')) + 1)));
        // Inactive (2) and closed (9) rows are struck through. An empty status reads as 0 and is
        // left plain.
        if (g.textMatrix(r, statusCol).toInt() > 1)
            g.setCell(FlexGrid::CellFontStrikethru, r, 0, r, g.cols() - 1, true);
        if (Id > 0 && key.toInt() == Id)
            current = r;
    }
    struct Header {
        const char* field;
        const char* key;
        const char* english;
        int width; // twips; 0: fitted
    };
    const Header headers[] = {{"Delivery_Name", "LitDescription", "Description", 1720},
                              {"Address_1", "LitDeliveryAddress", "Delivery Address", 0},
                              {"Country_Code", "LitCountryCode", "Country Code", 1260},
                              {"Delivery_Notes", "LitDeliveryInstructions", "Delivery Notes", 1260},
                              {"Cost_Centre", "LitCostCentre", "Cost Centre", 1260},
                              {"Status", "LitStatus", "Status", 0}};
    for (const Header& h : headers) {
        const int c = g.colIndex(QLatin1String(h.field));
        // The cost centre heading is passed over here when its column is missing or hidden.
        if (c < 0 || g.colHidden(c))
            continue;
        g.setTextMatrix(0, c, lgs(QLatin1String(h.key), QLatin1String(h.english)));
        // A width of 0 in the table means that the column is fitted to its content.
        if (h.width > 0)
            g.setColWidth(c, px(h.width));
        else
            g.autoSize(c);
    }
    modFlexGridUtil::FitColumnsToCaptions(g, 0);
    FinishGridFill(AddressTab, current, QStringLiteral("Delivery_Id"));
}

void frmCustomerData::PopulateBuyerGrid(int Id)
{
    TakeListRecordsets();
    if (Id < 0)
        Id = 0;
    FlexGrid& g = *fgData[BuyerTab];
    ListGrid[BuyerTab]->ApplyListColours();
    g.setRedraw(false);
    // The recordset holds the buyers of more than one customer, so the filter has to be renewed
    // for each fill.
    mrsBuyers->setFilter(modCacheLookup::Criterion(QStringLiteral("Account"), m_account));
    mrsBuyers->setSort(QStringLiteral("Buyer_Name ASC"));
    g.setDataSource(nullptr);
    g.setDataSource(mrsBuyers);
    ListGrid[BuyerTab]->SetSort(g.colIndex(QStringLiteral("Buyer_Name")), clsListGrid::SortAscending);
    modFlexGridUtil::SetFGColumns(g, QStringLiteral("Buyer_Name;Telephone;Mobile;Fax;Email;Delivery_Id;Status"));
    ListGrid[BuyerTab]->SetSort(g.colIndex(QStringLiteral("Buyer_Name")), clsListGrid::SortAscending);
    // The cells hold the key of the default address; this list makes them show its name.
    g.setColCodeNames(g.colIndex(QStringLiteral("Delivery_Id")), GetDeliveryAddressComboList(m_account));
    // False leaves out the closed status, which buyers do not have.
    g.setColCodeNames(g.colIndex(QStringLiteral("Status")), statusNames(false));
    const int keyCol = g.colIndex(QStringLiteral("Buyer_Id")), statusCol = g.colIndex(QStringLiteral("Status"));
    int current = -1;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        // Any status above 1 is struck through, as in the address grid.
        if (g.textMatrix(r, statusCol).toInt() > 1)
            g.setCell(FlexGrid::CellFontStrikethru, r, 0, r, g.cols() - 1, true);
        if (Id > 0 && g.textMatrix(r, keyCol).trimmed().toInt() == Id)
            current = r;
    }
    struct Header {
        const char* field;
        const char* key;
        const char* english;
    };
    const Header headers[] = {{"Buyer_Name", "LitBuyer", "Buyer"},
                              {"Telephone", "LitTelephone", "Telephone"},
                              {"Mobile", "LitMobile", "Mobile"},
                              {"Fax", "LitFax", "Fax"},
                              {"Email", "LitEmail", "E-mail"},
                              {"Delivery_Id", "LitDeliveryAddress", "Delivery Address"},
                              {"Status", "LitStatus", "Status"}};
    for (const Header& h : headers) {
        const int c = g.colIndex(QLatin1String(h.field));
        if (c < 0)
            continue;
        g.setTextMatrix(0, c, lgs(QLatin1String(h.key), QLatin1String(h.english)));
        g.autoSize(c);
    }
    FinishGridFill(BuyerTab, current, QStringLiteral("Buyer_Id"));
}

void frmCustomerData::FinishGridFill(int Index, int current, const QString&)
{
    FlexGrid& g = *fgData[Index];
    // Text starts at the top left because a row can be several lines high.
    for (int c = 0; c < g.cols(); ++c)
        g.setColAlignment(c, FlexGrid::AlignLeftTop);
    g.setRedraw(true);
    // No data row current: the header row is selected.
    if (current >= g.fixedRows()) {
        // The row is made current before it is scrolled into view. current is -1 when the wanted
        // key was not found or none was given.
        g.setRow(current);
        g.setCol(0);
        g.showCell(current, 0);
    } else if (g.selectionModel()) {
        g.selectionModel()->clear();
    }
    // Called directly so that Edit and Delete fit the new content even if the grid reports no
    // change of row.
    fgData_AfterRowColChange(Index, g.row());
}

FlexGrid::CodeNames frmCustomerData::GetDeliveryAddressComboList(const QString& Account) const
{
    // The invoice address has the key -1 and no row of its own, so it is put in by hand. A
    // customer without any addresses still gets this entry.
    FlexGrid::CodeNames names{{QStringLiteral("-1"), lgs(QStringLiteral("Order0060"), QStringLiteral("[Invoice Address]"))}};
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Delivery_Addresses"), false, false, ado::adLockBatchOptimistic);
    // Without an account no filter is set here.
    if (!Account.isEmpty())
        rs->setFilter(modCacheLookup::Criterion(QStringLiteral("Account"), Account));
    if (rs->RecordCount() == 0)
        return names;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        names.push_back({modCacheLookup::ReadTranslated(fieldText(*rs, "Delivery_Id")).trimmed(),
                         modCacheLookup::ReadTranslated(fieldText(*rs, "Delivery_Name"))});
    return names;
}

void frmCustomerData::fgData_AfterRowColChange(int Index, int newRow)
{
    const FlexGrid& g = *fgData[Index];
    // A heading or no row at all switches both buttons off.
    const bool dataRow = newRow >= g.fixedRows() && newRow < g.rows();
    if (!mblnEnquiry) {
        cmdEdit[Index]->setEnabled(dataRow);
        cmdDelete[Index]->setEnabled(dataRow);
    } else {
        // In enquiry mode a row can be opened for viewing but not deleted.
        cmdDelete[Index]->setEnabled(false);
        cmdEdit[Index]->setEnabled(dataRow);
    }
}

void frmCustomerData::fgData_AfterSort(int Index)
{
    FlexGrid& g = *fgData[Index];
    // After a sort the first data row becomes current, but only if a data row was current before,
    // so a grid without a selection stays that way. A negative column is raised to 0.
    if (HasCurrentDataRow(Index) && g.rows() > g.fixedRows()) {
        g.setRow(g.fixedRows());
        g.showCell(g.fixedRows(), std::max(g.col(), 0));
    }
}

void frmCustomerData::cmdAdd_Click(int Index)
{
    modActionGuard::Run(*this, "cmdAdd_Click", [this, Index] {
        // A row is never stored without a customer account.
        if (mblnEnquiry || m_account.isEmpty() || !cmdAdd[Index]->isEnabled())
            return;
        // Key 0 opens the pop-up for a new row.
        OpenRowPopup(Index, 0);
    });
}

void frmCustomerData::cmdDelete_Click(int Index)
{
    if (!HasCurrentDataRow(Index))
        return;
    if (!CheckRight(3, ZqMsg_Fail_Delete))
        return;
    FlexGrid& g = *fgData[Index];
    const bool address = Index == AddressTab;
    const QString keyField = address ? QStringLiteral("Delivery_Id") : QStringLiteral("Buyer_Id");
    bool refill = false;
    try {
        // The row is scrolled into view so that the user sees what the question refers to.
        g.showCell(g.row(), std::max(g.col(), 0));
        // The key is read once, before the question, and then serves both the check for buyers and
        // the search, so the row asked about is the row deleted.
        const qlonglong key = CurrentCell(Index, keyField).trimmed().toLongLong();
        if (LDXForm->MsgBoxZqStd(ZqMsg_DeleteConfirm) != MessageRoutine::Yes) {
            g.setFocus();
            return;
        }
        // An address that a buyer uses as default must stay, or the buyer would point to a missing
        // row. Address keys are numbered over the whole table, so the key alone is enough for the
        // count.
        if (address && modDatabase::NullToLong(modDatabase::DBGetField(
                           QStringLiteral("SELECT COUNT(*) FROM ") + modDatabase::OwnSchema()
                               + QStringLiteral(".Buyers WHERE Delivery_Id = ?"),
                           {key}))
                           > 0) {
            QString prompt = lgs(QStringLiteral("Cust0040"),
                                 QStringLiteral("This Delivery Address cannot be deleted because one or more Buyers have "
                                                "it as their default Delivery Address."));
            LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
            return;
        }
        // From here on the grid is refilled whether the deletion works or fails. A cancelled or
        // refused deletion has left the method before this and keeps the grid as it was.
        refill = true;
        // A clone shares the rows but has its own position, so the search does not move the
        // current row of the recordset behind the grid.
        ado::RecordsetPtr rs = (address ? mrsAddresses : mrsBuyers)->Clone();
        rs->MoveFirst();
        rs->Find(keyField + QStringLiteral(" = ") + QString::number(key), 0, ado::adSearchForward);
        // If the key is not found there is nothing to delete, and the refill brings the grid up to
        // date.
        if (!rs->Eof()) {
            rs->Delete();
            try {
                // Under the batch lock Delete only marks the row; this call carries the deletion
                // out.
                rs->UpdateBatch();
            } catch (const LdxError&) {
                // No deletion stays pending in the shared rows.
                try {
                    rs->CancelBatch();
                } catch (const LdxError& cancel) {
                    // A failing cancel is only traced, so that the rethrow below still reports the
                    // error that stopped the deletion.
                    modTrace::Trace(objectName() + QStringLiteral("\tCancelBatch\t") + cancel.description());
                }
                throw;
            }
        }
    } catch (const LdxError& e) {
        modTrace::Trace(objectName() + QStringLiteral("\tcmdDelete_Click\tError ") + QString::number(e.number())
                        + QStringLiteral(": ") + e.description());
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(e.number()), e.description());
    }
    // Runs after the error handling and in a guard of its own, so a failure here is not reported
    // as a failed deletion.
    if (refill)
        modActionGuard::Run(*this, "cmdDelete_Click", [this, address] {
            if (address)
                PopulateDeliveryAddressGrid(-1);
            else
                PopulateBuyerGrid(-1);
        });
}

void frmCustomerData::cmdExport_Click(int Index)
{
    modActionGuard::Run(*this, "cmdExport_Click", [this, Index] {
        // The account is split after its first character: 1000234 is printed as 1.000234. Without
        // a customer the text stays empty.
        const QString account = m_account.isEmpty() ? QString() : m_account.left(1) + u'.' + m_account.right(6);
        // The tab's own caption goes into the title, so both lists can share this method.
        const QString caption = CaptionText() + QStringLiteral(" - ") + tabCustomers->tabText(Index);
        ListGrid[Index]->Export(caption,
                                {lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer"), tsColon) + u' ' + account},
                                false);
    });
}
