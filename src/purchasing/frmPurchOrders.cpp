// The purchase order window: its controls, load, activation, layout,
// pop-ups, documents, cancelling and closing, and the header binding events.

#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/clsPurchOrderProducts.h"
#include "purchasing/clsPurchOrderSave.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "controls/widgets/modGraphics.h"
#include "core/modAppPublicHelpers.h"
#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmReports.h"
#include "ledger/clsStockLedger.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/LDXOrderNo.h"
#include "shell/modActionGuard.h"
#include "shell/modFormActivation.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"
#include "shell/modSessionCompany.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

using purchform::lgs;

namespace {

// Builds a one-line box 21 pixels high. A null dataField leaves the DataField property unset,
// which is how boxes filled by code rather than from a header field are created; txtSuppAccrual
// and txtOrigRef are examples.
QLineEdit* textBox(QWidget* parent, const char* name, const char* dataField, int x, int y, int w, bool locked)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (dataField)
        box->setProperty("DataField", QLatin1String(dataField));
    box->setGeometry(x, y, w, 21);
    if (locked) {
        box->setReadOnly(true);
        // A read-only QLineEdit keeps the white base of an editable one, so the button colour is
        // copied into Base to show that the box cannot be typed in. The text can still be selected
        // and copied, which disabling the box would prevent.
        QPalette look = box->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Button));
        box->setPalette(look);
    }
    return box;
}

// The multi-line counterpart of textBox. It sets DataField without testing for null, so a caller
// has to name a field; each of the four address and instruction boxes built here does.
QPlainTextEdit* textArea(QWidget* parent, const char* name, const char* dataField, int x, int y, int w, int h,
                         bool locked)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("DataField", QLatin1String(dataField));
    box->setGeometry(x, y, w, h);
    box->setReadOnly(locked);
    if (locked) {
        QPalette look = box->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Button));
        box->setPalette(look);
    }
    return box;
}

ZqDropdown* dropdown(QWidget* parent, const char* name, const char* dataField, int x, int y, int w)
{
    auto* dd = new ZqDropdown(parent);
    dd->setObjectName(QString::fromLatin1(name));
    if (dataField)
        dd->setDataField(QLatin1String(dataField));
    dd->setGeometry(x, y, w, 21);
    return dd;
}

// Amount boxes start out read-only with two decimals and a range of 0 to 999,999,999.99. A box the
// user may type in has to lift the read-only state itself, as buildWhatPage does for the freight
// cost.
ZqNumber* number(QWidget* parent, const char* name, const char* dataField, int x, int y)
{
    auto* no = new ZqNumber(parent);
    no->setObjectName(QString::fromLatin1(name));
    if (dataField)
        no->setDataField(QLatin1String(dataField));
    no->setDecimalPlaces(2);
    no->setMinValue(0);
    no->setMaxValue(999999999.99);
    no->setReadOnly(true);
    no->setGeometry(x, y, 110, 21);
    return no;
}

ZqLabel* link(QWidget* parent, const char* name, const char* key, const char* english, int x, int y, int w = 110)
{
    auto* l = new ZqLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyle(lsHyperlink);
    l->setCaption(lgs(key, english, tsEllipsis));
    l->setGeometry(x, y, w, 18);
    return l;
}

// A null name leaves the object name unset, for callers that build an indexed name such as
// "lblSummary(3)" and set it on the returned label.
ZqLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int w = 120)
{
    auto* l = new ZqLabel(parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setCaption(caption);
    l->setGeometry(x, y, w, 18);
    return l;
}

TDBDate* dateBox(QWidget* parent, const char* name, const char* dataField, int x, int y)
{
    auto* d = new TDBDate(parent);
    d->setObjectName(QString::fromLatin1(name));
    if (dataField)
        d->setDataField(QLatin1String(dataField));
    d->setGeometry(x, y, 100, 21);
    return d;
}

ZqFrameEx* frameEx(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = new ZqFrameEx(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setBorderStyle(bsNone);
    f->setGeometry(x, y, w, h);
    return f;
}

// Only the size is set, in twips; the position is left to the caller. The footer buttons get
// theirs in Form_Resize. At 96 dpi a twip is 1/15 of a pixel, so the height of 375 gives 25 pixels
// and a width of 1155 gives 77.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int twipsWide)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(Twips::toPixelsX(twipsWide), Twips::toPixelsY(375));
    return b;
}

// Turns pixels back into twips for Form_Resize, which does its sums in twips because
// PositionControl is given twips, while Qt reports positions in pixels.
int tw(int pixels) { return Twips::fromPixelsX(pixels); }

// Without a shared clsPublic the fixed pattern dd/mm/yy is used, so the summary captions still get
// a date.
QString shortDate(const QVariant& value)
{
    const clsPublic* pub = GetSharedPublic();
    return vbFormat(value, pub ? pub->GetShortDateFormat(sdfWithoutCentury) : QStringLiteral("dd/mm/yy"));
}

} // namespace

// The four parts receive a reference to this window in the initialiser list, before buildWindow
// has created a single control. Their constructors may therefore keep the reference but must not
// reach for a control through it; the work on controls belongs in the Wire calls at the end of
// buildWindow.
frmPurchOrders::frmPurchOrders(QWidget* parent)
    : QWidget(parent), m_lines(std::make_unique<clsPurchOrderLines>(*this)),
      m_pages(std::make_unique<clsPurchOrderPages>(*this)), m_products(std::make_unique<clsPurchOrderProducts>(*this)),
      m_save(std::make_unique<clsPurchOrderSave>(*this))
{
    setObjectName(QStringLiteral("frmPurchOrders"));
    setWindowIcon(modForms::ProgramIcon());
    buildWindow();
    // The activation callback can still arrive once the window has closed, so m_unloaded is tested
    // before Form_Activate touches controls or shows a message.
    modFormActivation::Watch(this, [this] {
        if (!m_unloaded)
            Form_Activate();
    });
}

// Defined here rather than in the class because std::unique_ptr needs the complete types of the
// four parts to destroy them, and their headers are included above.
frmPurchOrders::~frmPurchOrders() = default;

// --- controls -----------------------------------------------------------------

void frmPurchOrders::buildWindow()
{
    // The starting size is the side bar plus the smallest page area wide, and the header plus that
    // area high. At 96 dpi this is 15165 / 15 = 1011 by 9150 / 15 = 610 pixels. Form_Resize uses
    // the same 12150 and 8415 as its lower limits, so change them together.
    resize(Twips::toPixelsX(3015 + 12150), Twips::toPixelsY(735 + 8415));
    LDXForm = new ZqForm(this);
    LDXForm->setObjectName(QStringLiteral("LDXForm"));
    modActionGuard::SetFailure(*this, {QStringLiteral("The Purchase Order window could not complete the operation."),
                                       MessageRoutine::Exclamation, {}});

    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    QFont headerFont(QStringLiteral("Segoe UI Semibold"));
    headerFont.setPointSizeF(11.25);
    headerFont.setBold(true);
    LDXFormHeader->setFont(headerFont);
    LDXFormHeader->setGeometry(0, 0, width(), Twips::toPixelsY(735));
    LDXFormHeader->setCaptionRight(QString());

    tasksSideBar = new TasksSideBar(this);
    tasksSideBar->setObjectName(QStringLiteral("TasksSideBar"));
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPointSizeF(9.75);
    tasksSideBar->setPaneFont(barFont);
    tasksSideBar->setGeometry(0, LDXFormHeader->height(), Twips::toPixelsX(3015), height() - LDXFormHeader->height());
    connect(tasksSideBar, &TasksSideBar::TaskClick, this, [this](Task* task) { TaskClick(task); });

    // Everything except the header and the side bar lives in this scrolling frame. Form_Resize
    // fits the frame to the window but never lays its contents out smaller than 12150 by 8415
    // twips, so a small window scrolls instead of squeezing the buttons together.
    fraxOrder = frameEx(this, "fraxOrder", tasksSideBar->width(), LDXFormHeader->height(), Twips::toPixelsX(11955),
                          Twips::toPixelsY(9015));
    fraxOrder->setAllowScrollHoriz(true);
    fraxOrder->setAllowScrollVert(true);
    fraxOrder->hide();

    dbsOrder = new DataBindingSource(this);
    dbsOrder->setObjectName(QStringLiteral("dbsOrder"));
    dbsOrder->setAutoSaveBatch(false);
    connect(dbsOrder, &DataBindingSource::DataReadFromSource, this, &frmPurchOrders::dbsOrder_DataReadFromSource);
    connect(dbsOrder, &DataBindingSource::DataSaveToSource, this, &frmPurchOrders::dbsOrder_DataSaveToSource);

    buildSummary();
    // The four pages take the same rectangle under the summary, so no more than one should be
    // visible at a time; all of them start hidden.
    const int pageTop = Twips::toPixelsY(945), pageW = Twips::toPixelsX(11955), pageH = Twips::toPixelsY(6855);
    fraxOrderWho = frameEx(fraxOrder, "fraxOrderWho", 0, pageTop, pageW, pageH);
    fraxOrderWhere = frameEx(fraxOrder, "fraxOrderWhere", 0, pageTop, pageW, pageH);
    fraxOrderWhat = frameEx(fraxOrder, "fraxOrderWhat", 0, pageTop, pageW, pageH);
    fraxOrderStatus = frameEx(fraxOrder, "fraxOrderStatus", 0, pageTop, pageW, pageH);
    for (QWidget* page : {fraxOrderWho, fraxOrderWhere, fraxOrderWhat, fraxOrderStatus})
        page->hide();

    // The footer line and buttons have only provisional places here. Form_Resize moves them to the
    // bottom edge, so a new footer button also needs its place there.
    zqlnFooterSep = new ZqLine(fraxOrder);
    zqlnFooterSep->setObjectName(QStringLiteral("zqlnFooterSep"));
    zqlnFooterSep->setGeometry(0, Twips::toPixelsY(8200), Twips::toPixelsX(12150), 2);
    cmdReport = button(fraxOrder, "cmdReport", QStringLiteral("View Documents..."), 1755);
    cmdStock = button(fraxOrder, "cmdStock", QStringLiteral("View Stock..."), 1755);
    cmdStock->setEnabled(false);
    cmdCancel = button(fraxOrder, "cmdCancel", QStringLiteral("Cancel"), 1155);
    cmdBack = button(fraxOrder, "cmdBack", QStringLiteral("< &Back"), 1155);
    cmdNext = button(fraxOrder, "cmdNext", QStringLiteral("&Next >"), 1155);
    // Cancel, Back and Next move on without checking the control left.
    for (QPushButton* b : {cmdCancel, cmdBack, cmdNext})
        b->setProperty("CausesValidation", false);
    // Escape acts while the focus is in this window or one of its children. It goes through
    // click(), which does nothing on a disabled button, so Escape can never cancel when the Cancel
    // button itself could not.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, cmdCancel, &QPushButton::click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    connect(cmdStock, &QPushButton::clicked, this, [this] { cmdStock_Click(); });

    // The page builders come before the wiring calls, so that the controls exist by the time the
    // grids and the parts are connected to them. A control added to a page must be created in its
    // builder, not after this point.
    buildWhoPage();
    buildWherePage();
    buildWhatPage();
    buildStatusPage();
    wireStatusGrid();
    m_lines->WireGrid();
    m_pages->WirePages();
    m_products->WireProducts();
}

// Builds the strip of captions and values above the pages. The cells table and the values array
// are read with the same index, so the two must keep the same order: entry 3 is "Our Buyer" in one
// and lblSmryBuyer in the other.
void frmPurchOrders::buildSummary()
{
    zqfraSummary = new ZqFrame(fraxOrder);
    zqfraSummary->setObjectName(QStringLiteral("zqfraSummary"));
    zqfraSummary->setBorderStyle(bsNone);
    zqfraSummary->setGeometry(0, 0, Twips::toPixelsX(12150), Twips::toPixelsY(855));
    static const struct {
        const char* key;
        const char* english;
        const char* value;
    } cells[8] = {{"LitSupplier", "Supplier", "lblSmrySupplier"},
                  {"LitPOAddress", "PO Address", "lblSmrySuppAddress"},
                  {"LitWarehouseTo", "Warehouse - To", "lblSmryWarehouse"},
                  {"POrder0008", "Our Buyer", "lblSmryBuyer"},
                  {"LitContact", "Contact", "lblSmryContact"},
                  {"LitDeliveryAddress", "Delivery Address", "lblSmryDelivAddress"},
                  {"POrder0010", "Required By", "lblSmryRequired"},
                  {"POrder0003", "Order Date", "lblSmryPODate"}};
    ZqLabel** values[8] = {&lblSmrySupplier, &lblSmrySuppAddress,  &lblSmryWarehouse, &lblSmryBuyer,
                           &lblSmryContact,  &lblSmryDelivAddress, &lblSmryRequired,  &lblSmryPODate};
    for (int i = 0; i < 8; ++i) {
        // Lays the eight cells out as two rows of four. Cell 6 ("Required By") gets x = 4 + 2 *
        // 202 = 408 and y = 4 + 1 * 24 = 28; its value starts at 522 and ends at 608, two pixels
        // before the next column at 610.
        const int x = 4 + (i % 4) * 202, y = 4 + (i / 4) * 24;
        ZqLabel* caption = label(zqfraSummary, nullptr, lgs(cells[i].key, cells[i].english, tsColon), x, y, 112);
        caption->setObjectName(QStringLiteral("lblSummary(%1)").arg(i));
        caption->setForeColor(SysColor::DarkShadow3D);
        lblSummary[i] = caption;
        ZqLabel* value = label(zqfraSummary, cells[i].value, QString(), x + 114, y, 86);
        // A value has just 86 pixels, so a long supplier name or address is cut with an ellipsis
        // at its end rather than running into the next cell.
        value->setEllipsis(etEnd);
        *values[i] = value;
    }
    zqlnHeaderSep = new ZqLine(fraxOrder);
    zqlnHeaderSep->setObjectName(QStringLiteral("zqlnHeaderSep"));
    zqlnHeaderSep->setGeometry(0, Twips::toPixelsY(825), Twips::toPixelsX(12150), 2);
}

// A field caption with a colon. It takes QString arguments so that the builders can pass table
// entries and numbered names; the name is set after label() because that function accepts only a
// plain character pointer.
ZqLabel* frmPurchOrders::infoLabel(QWidget* page, const QString& name, const QString& key, const QString& english,
                                   int x, int y, int w)
{
    ZqLabel* l = label(page, nullptr, GetLanguageString(key, english, tsColon), x, y, w);
    l->setObjectName(name);
    return l;
}

// Headings of the supplier page by index: 0 the supplier contact, 1 the supplier, 2 the order
// details. Any other index gives null, so callers should test the result.
ZqLabel* frmPurchOrders::zqlblInfo(int index) const { return index >= 0 && index < 3 ? m_info[index] : nullptr; }

void frmPurchOrders::buildWhoPage()
{
    QWidget* p = fraxOrderWho;
    const int lx = 8, cx = 130, rx = 470, rcx = 580;
    // The index serves twice, in the object name and as the slot in m_info, and is not checked
    // here: it must stay within 0 to 2, the range zqlblInfo accepts.
    auto heading = [&](int index, const char* key, const char* english, int x, int y) {
        ZqLabel* l = label(p, nullptr, lgs(key, english), x, y, 300);
        l->setObjectName(QStringLiteral("zqlblInfo(%1)").arg(index));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        m_info[index] = l;
    };
    heading(1, "LitSupplier", "Supplier", lx, 8);
    // Account is both the header field and the bound column, so it is the account code that goes
    // to the order, whichever column the list shows.
    zqddSupplier = dropdown(p, "zqddSupplier", "Account", cx, 30, 320);
    zqddSupplier->setBoundColumn(QStringLiteral("Account"));
    zqddSupplier->setAllowFilter(true);
    zqddSupplier->setAllowSorting(true);
    zqddSupplier->setAllowNullSelection(true);
    infoLabel(p, QStringLiteral("lblSuppAddress"), QStringLiteral("LitPOAddress"), QStringLiteral("PO Address"), lx, 58);
    // The address is locked because it is changed as a whole in the "frmAddressEdit" pop-up;
    // PopupHidden writes that pop-up's FullAddress back into this box.
    txtSuppAddress = textArea(p, "txtSuppAddress", "Supplier_Address", cx, 56, 320, 76, true);
    lblSuppEdit = link(p, "lblSuppEdit", "LitEditAddress", "Edit Address", cx, 136);
    connect(lblSuppEdit, &ZqLabel::MouseHover, this, [] {});
    infoLabel(p, QStringLiteral("lblSuppCountry"), QStringLiteral("LitCountry"), QStringLiteral("Country"), lx, 162);
    zqddSuppCountry = dropdown(p, "zqddSuppCountry", "Supplier_Country", cx, 160, 220);
    // The list offers the country's name, while the bound column makes Supplier_Country hold its
    // code.
    zqddSuppCountry->setColumnList(QStringLiteral("Name;Code"));
    zqddSuppCountry->setBoundColumn(QStringLiteral("Code"));
    zqddSuppCountry->setReadOnly(true);
    infoLabel(p, QStringLiteral("lblSuppCurrency"), QStringLiteral("LitCurrency"), QStringLiteral("Currency"), lx, 188);
    zqddSuppCurrency = dropdown(p, "zqddSuppCurrency", "Supplier_Currency", cx, 186, 120);
    zqddSuppCurrency->setReadOnly(true);
    connect(zqddSuppCurrency, &ZqDropdown::Click, this, [this](int) { zqddSuppCurrency_Click(); });
    // A hidden carrier without a DataField: vetReceipt reads its text as the supplier's accrual
    // account, and an empty text counts as none. It must therefore be filled by code whenever the
    // supplier changes.
    txtSuppAccrual = textBox(p, "txtSuppAccrual", nullptr, cx, 212, 120, true);
    txtSuppAccrual->hide();

    label(p, "lblSuppContactHeading", lgs("POrder0047", "Supplier Contact Details"), rx, 8, 300)->setFont([&] {
        QFont f = font();
        f.setBold(true);
        return f;
    }());
    // Each row pairs the member to fill with its name and caption, so the loop can create the box
    // and store it in the member in one go. The boxes are locked and have no DataField.
    const struct {
        QLineEdit** box;
        const char* name;
        const char* key;
        const char* english;
    } supplier[4] = {{&txtSuppContact, "txtSuppContact", "LitContact", "Contact"},
                     {&txtSuppPhone, "txtSuppPhone", "LitTelephone", "Telephone"},
                     {&txtSuppFax, "txtSuppFax", "LitFax", "Fax"},
                     {&txtSuppEmail, "txtSuppEmail", "LitEmail", "E-mail"}};
    for (int i = 0; i < 4; ++i) {
        const int y = 30 + i * 26;
        infoLabel(p, QStringLiteral("lblSuppDetail(%1)").arg(i), QString::fromLatin1(supplier[i].key),
                  QString::fromLatin1(supplier[i].english), rx, y + 2, 108);
        *supplier[i].box = textBox(p, supplier[i].name, nullptr, rcx, y, 210, true);
    }
    // The limit matters even on a locked box, since QLineEdit also cuts text set by code to the
    // maximum length.
    txtSuppContact->setMaxLength(50);

    heading(0, "POrder0045", "Supplier Contact", rx, 140);
    zqddContact = dropdown(p, "zqddContact", "Contact_Id", rcx, 162, 210);
    zqddContact->setColumns(7);
    zqddContact->setAllowFilter(true);
    zqddContact->setAllowSorting(true);
    zqddContact->setAllowNullSelection(true);
    lblContactAdd = link(p, "lblContactAdd", "POrder0048", "Add Contact", rcx, 186, 100);
    lblContactEdit = link(p, "lblContactEdit", "POrder0049", "Edit Contact", rcx + 104, 186, 106);
    // This table carries positions too, because the telephone and its extension share the row at y
    // = 210: the first is 140 pixels wide, the second starts 144 pixels further right and takes
    // the remaining 66.
    const struct {
        QLineEdit** box;
        const char* name;
        const char* key;
        const char* english;
        int x, y, w;
    } contact[5] = {{&txtContTelephone, "txtContTelephone", "LitTelephone", "Telephone", rcx, 210, 140},
                    {&txtContTelephoneExt, "txtContTelephoneExt", "LitExtension", "Extension", rcx + 144, 210, 66},
                    {&txtContMobile, "txtContMobile", "LitMobile", "Mobile", rcx, 236, 210},
                    {&txtContFax, "txtContFax", "LitFax", "Fax", rcx, 262, 210},
                    {&txtContEmail, "txtContEmail", "LitEmail", "E-mail", rcx, 288, 210}};
    for (int i = 0; i < 5; ++i) {
        *contact[i].box = textBox(p, contact[i].name, nullptr, contact[i].x, contact[i].y, contact[i].w, true);
        (*contact[i].box)->setToolTip(lgs(contact[i].key, contact[i].english));
        // The extension (index 1) stands on the telephone's row, where its own caption would cover
        // the telephone's. Its tooltip is what names it.
        if (i != 1)
            infoLabel(p, QStringLiteral("lblContDetail(%1)").arg(i), QString::fromLatin1(contact[i].key),
                      QString::fromLatin1(contact[i].english), rx, contact[i].y + 2, 108);
    }
    // Hidden but bound, so that the contact's name is kept on the order in Contact_Name beside the
    // Contact_Id chosen in the list.
    txtContName = textBox(p, "txtContName", "Contact_Name", rcx, 314, 210, true);
    txtContName->hide();

    heading(2, "POrder0046", "Order Details", lx, 228);
    infoLabel(p, QStringLiteral("lblSuppRef"), QStringLiteral("POrder0004"), QStringLiteral("Supplier Reference"), lx, 254);
    txtSuppRef = textBox(p, "txtSuppRef", "Supplier_Ref", cx, 252, 220, false);
    txtSuppRef->setMaxLength(30);
    infoLabel(p, QStringLiteral("lblSpecInst"), QStringLiteral("POrder0018"), QStringLiteral("Special Instructions"), lx, 282);
    txtSpecInst = textArea(p, "txtSpecInst", "Special_Instruct", cx, 280, 320, 90, false);
    txtSpecInst->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ldxOrderNo = new LDXOrderNo(p);
    ldxOrderNo->setObjectName(QStringLiteral("LDXOrderNo"));
    ldxOrderNo->setPONumber(true);
    ldxOrderNo->setReadOnly(true);
    ldxOrderNo->hide();
}

// Builds the delivery page: the locked delivery and invoice addresses, the warehouse list and the
// hidden buyer details. The warehouse rows are attached later, in Form_Load.
void frmPurchOrders::buildWherePage()
{
    QWidget* p = fraxOrderWhere;
    const int lx = 8, cx = 130;
    ZqLabel* heading = label(p, "lblDeliveryHeading", lgs("LitDeliveryAddress", "Delivery Address"), lx, 8, 300);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    infoLabel(p, QStringLiteral("lblDeliverTo"), QStringLiteral("LitDeliverTo"), QStringLiteral("Deliver To"), lx, 34);
    txtDeliveryAddress = textArea(p, "txtDeliveryAddress", "Delivery_Address", cx, 32, 300, 90, true);
    infoLabel(p, QStringLiteral("lblInvoiceTo"), QStringLiteral("LitInvoiceTo"), QStringLiteral("Invoice To"), 450, 34, 100);
    txtInvoiceAddress = textArea(p, "txtInvoiceAddress", "Invoice_Address", 550, 32, 240, 90, true);

    // The buyer's details stay hidden, yet their boxes are bound to header fields. On a new order
    // the values come from dbsOrder_DataReadFromSource, and ControlText hands out the e-mail
    // address, so the frame cannot be dropped just because it is not seen.
    fraUser = new ZqFrame(p);
    fraUser->setObjectName(QStringLiteral("fraUser"));
    fraUser->setGeometry(446, 132, 420, 140);
    fraUser->hide();
    infoLabel(fraUser, QStringLiteral("lblBuyerName"), QStringLiteral("POrder0008"), QStringLiteral("Our Buyer"), 4, 8);
    txtBuyerName = textBox(fraUser, "txtBuyerName", "Buyer_Name", 122, 6, 290, true);
    infoLabel(fraUser, QStringLiteral("lblBuyerTelephone"), QStringLiteral("LitTelephone"), QStringLiteral("Telephone"), 4, 34);
    txtBuyerTelephone = textBox(fraUser, "txtBuyerTelephone", "Telephone", 122, 32, 200, true);
    txtBuyerTelephoneExt = textBox(fraUser, "txtBuyerTelephoneExt", "Telephone_Ext", 326, 32, 86, true);
    infoLabel(fraUser, QStringLiteral("lblBuyerMobile"), QStringLiteral("LitMobile"), QStringLiteral("Mobile"), 4, 60);
    txtBuyerMobile = textBox(fraUser, "txtBuyerMobile", "Mobile", 122, 58, 290, true);
    infoLabel(fraUser, QStringLiteral("lblBuyerFax"), QStringLiteral("LitFax"), QStringLiteral("Fax"), 4, 86);
    txtBuyerFax = textBox(fraUser, "txtBuyerFax", "Fax", 122, 84, 290, true);
    infoLabel(fraUser, QStringLiteral("lblBuyerEmail"), QStringLiteral("LitEmail"), QStringLiteral("E-mail"), 4, 112);
    txtBuyerEmail = textBox(fraUser, "txtBuyerEmail", "Email", 122, 110, 290, true);
    // Lies on top of the e-mail box and is never meant to be seen; it gives the Buyer_Id field a
    // control to be bound to.
    txtBuyerId = textBox(fraUser, "txtBuyerId", "Buyer_Id", 122, 110, 60, true);
    txtBuyerId->hide();

    infoLabel(p, QStringLiteral("lblWarehouse"), QStringLiteral("POrder0052"), QStringLiteral("Warehouse"), lx, 138);
    zqddWarehouse = dropdown(p, "zqddWarehouse", "Warehouse_Id", cx, 136, 300);
    zqddWarehouse->setColumns(2);
    // No warehouse is a valid choice here. vetReceipt tests for it and then leaves out the accrual
    // check and the stock count warning.
    zqddWarehouse->setAllowNullSelection(true);
    chkNonStock = new QCheckBox(QStringLiteral("Non-Stock Order"), p);
    chkNonStock->setObjectName(QStringLiteral("chkNonStock"));
    chkNonStock->setProperty("DataField", QStringLiteral("Non_Stock"));
    chkNonStock->setGeometry(cx, 166, 300, 20);
    chkNonStock->hide();
    chkOwnUse = new QCheckBox(QStringLiteral("For Own Use"), p);
    chkOwnUse->setObjectName(QStringLiteral("chkOwnUse"));
    chkOwnUse->setProperty("DataField", QStringLiteral("Own_Use"));
    chkOwnUse->setGeometry(cx, 190, 300, 20);
    chkOwnUse->hide();
}

// Several controls on this page share one place, and the second of each pair starts hidden: the
// product list and the product search box, the supplier's code and the delivery note number, the
// ordered and the received totals. Code that shows one of a pair has to hide the other.
void frmPurchOrders::buildWhatPage()
{
    QWidget* p = fraxOrderWhat;
    lblOrderProducts = label(p, "lblOrderProducts", QString(), 8, 8, 500);
    QFont bold = lblOrderProducts->font();
    bold.setBold(true);
    lblOrderProducts->setFont(bold);
    zqddProduct = dropdown(p, "zqddProduct", nullptr, 8, 32, 300);
    zqddProduct->setColumnList(QStringLiteral("Product_Code; Product_Name"));
    zqddProduct->setAllowFilter(true);
    zqddProduct->setAllowSorting(true);
    zqtxtProduct = new ZqText(p);
    zqtxtProduct->setObjectName(QStringLiteral("zqtxtProduct"));
    zqtxtProduct->setGeometry(8, 32, 300, 21);
    zqtxtProduct->hide();
    lblSuppCode = label(p, "lblSuppCode", lgs("LitSuppliersCode", "Supplier's Code", tsColon), 316, 14, 130);
    txtOrigRef = textBox(p, "txtOrigRef", nullptr, 316, 32, 130, false);
    txtOrigRef->setMaxLength(20);
    lblDescription = label(p, "lblDescription", lgs("LitDescription", "Description", tsColon), 452, 14, 200);
    txtDescription = textBox(p, "txtDescription", nullptr, 452, 32, 200, false);
    txtDescription->setMaxLength(50);
    lblDelNoteNo = label(p, "lblDelNoteNo", lgs("POrder0012", "Delivery Note No.", tsColon), 316, 14, 130);
    lblDelNoteNo->hide();
    txtDelNoteNo = textBox(p, "txtDelNoteNo", nullptr, 316, 32, 130, false);
    txtDelNoteNo->setMaxLength(12);
    txtDelNoteNo->hide();
    cmdAdd = new QPushButton(QStringLiteral("Add to Order"), p);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setGeometry(660, 30, 128, 25);
    cmdAdd->setDefault(true);
    // Nothing can be added yet. For non-stock orders txtOrigRef_Change enables the button as soon
    // as a code or a description is entered.
    cmdAdd->setEnabled(false);
    chkCompleted = new QCheckBox(QStringLiteral("All goods received as ordered"), p);
    chkCompleted->setObjectName(QStringLiteral("chkCompleted"));
    chkCompleted->setGeometry(452, 58, 336, 20);
    chkCompleted->hide();
    // textEdited fires for typing only, so the setText inside txtOrigRef_Change does not call the
    // handler again. The description box below uses textChanged instead, which also fires when
    // code fills or clears it, so that the Add button follows in that case too.
    connect(txtOrigRef, &QLineEdit::textEdited, this, [this] { modActionGuard::Run(*this, "txtOrigRef_Change", [this] { txtOrigRef_Change(); }); });
    connect(txtOrigRef, &QLineEdit::editingFinished, this,
            [this] { modActionGuard::Run(*this, "txtOrigRef_Validate", [this] { txtOrigRef_Validate(); }); });
    connect(txtDescription, &QLineEdit::textChanged, this, [this] { modActionGuard::Run(*this, "txtDescription_Change", [this] { txtOrigRef_Change(); }); });

    lblCurrencyWarning = label(p, "lblCurrencyWarning", QString(), 388, 64, 400);
    lblCurrencyWarning->setFont(bold);
    lblCurrencyWarning->setAlignmentH(1);
    lblCurrencyWarning->hide();
    fgOrderLines = new FlexGrid(p);
    fgOrderLines->setObjectName(QStringLiteral("fgOrderLines"));
    fgOrderLines->setGeometry(8, 84, 780, 200);
    fgGoodsIn = new FlexGrid(p);
    fgGoodsIn->setObjectName(QStringLiteral("fgGoodsIn"));
    fgGoodsIn->setGeometry(8, 290, 380, 160);
    fgGoodsIn->hide();

    const int lx = 470, nx = 678;
    lblTotalValue = label(p, "lblTotalValue", lgs("Order0033", "Total Value", tsColon), lx, 294, 200);
    // The ordered and received figures occupy the same spot, here and for the order totals below.
    // The received ones start hidden.
    zqnoOrdered = number(p, "zqnoOrdered", "TOTAL_ORDERED_VAL", nx, 292);
    zqnoReceived = number(p, "zqnoReceived", "TOTAL_RECEIVED_VAL", nx, 292);
    zqnoReceived->hide();
    lblFreight = label(p, "lblFreight", lgs("LitFreight", "Freight", tsColon), lx, 320, 200);
    zqnoFreightCost = number(p, "zqnoFreightCost", "Freight_Cost", nx, 318);
    // Freight is the one amount on this page that the user types. Its upper limit is lowered from
    // the shared 999,999,999.99 to 999,999.99.
    zqnoFreightCost->setMaxValue(999999.99);
    zqnoFreightCost->setReadOnly(false);
    lblOrderTotal = label(p, "lblOrderTotal", lgs("POrder0019", "Order Total %1", tsColon, QString()), lx, 346, 200);
    zqnoOrderedTotal = number(p, "zqnoOrderedTotal", "Ordered_Total", nx, 344);
    zqnoReceivedTotal = number(p, "zqnoReceivedTotal", "Received_Total", nx, 344);
    zqnoReceivedTotal->hide();
    lblOrderHome = label(p, "lblOrderHome", QString(), lx, 372, 200);
    // The total in home currency has no DataField and starts hidden along with its caption, so
    // code has to fill and show both.
    zqnoOrderedHome = number(p, "zqnoOrderedHome", nullptr, nx, 370);
    lblOrderHome->hide();
    zqnoOrderedHome->hide();
    lblOrderLimit = label(p, "lblOrderLimit", QString(), lx, 398, 200);
    zqnoOrderLimit = number(p, "zqnoOrderLimit", nullptr, nx, 396);
}

void frmPurchOrders::buildStatusPage()
{
    QWidget* p = fraxOrderStatus;
    lblOrderStatus = label(p, "lblOrderStatus", lgs("LitOrderStatus", "Order Status", tsColon), 8, 8, 220);
    fgOrderStatus = new FlexGrid(p);
    fgOrderStatus->setObjectName(QStringLiteral("fgOrderStatus"));
    // The grid's width is the sum of its two column widths plus 6 pixels for the border: at 96 dpi
    // 2340 / 15 + 6 = 162. It ends at x = 170, ten pixels before the first status text at 180.
    fgOrderStatus->setGeometry(8, 30, Twips::toPixelsX(270 + 2070) + 6, 140);
    for (int i = 0; i < 2; ++i) {
        zqlblOrderStatus[i] = new ZqLabel(p);
        zqlblOrderStatus[i]->setObjectName(QStringLiteral("zqlblOrderStatus(%1)").arg(i));
        QFont bold = zqlblOrderStatus[i]->font();
        bold.setBold(true);
        zqlblOrderStatus[i]->setFont(bold);
        zqlblOrderStatus[i]->setWordWrap(true);
        // The second text's position is only a starting point; Form_Resize moves it to the bottom
        // right corner of the page.
        zqlblOrderStatus[i]->setGeometry(i == 0 ? 180 : 480, i == 0 ? 30 : 400, 300, 40);
    }
    zqlblOrderStatus[1]->setAlignmentH(1);
    lblRequired = label(p, "lblRequired", lgs("POrder0056", "Required Delivery Date", tsColon), 8, 186, 220);
    c1dRequiredDate = dateBox(p, "c1dRequiredDate", "Required_Date", 8, 208);
    label(p, "lblOrderedDate", lgs("POrder0003", "Order Date", tsColon), 240, 186, 120)->hide();
    // The order date and the update date are bound but hidden. Their values belong to the header
    // row even though the user does not edit them on this page.
    c1dOrderedDate = dateBox(p, "c1dOrderedDate", "PO_Date", 240, 208);
    c1dOrderedDate->hide();
    c1dUpdatedDate = dateBox(p, "c1dUpdatedDate", "Updated_At", 360, 208);
    c1dUpdatedDate->hide();
}

// --- helpers ------------------------------------------------------------------

int frmPurchOrders::message(QString prompt, int buttons) { return LDXForm->MsgBoxZq(prompt, buttons); }

// The tags carry their own separator: trace(": F_L") writes "frmPurchOrders: F_L".
void frmPurchOrders::trace(const QString& tag) const { modTrace::Trace(QStringLiteral("frmPurchOrders") + tag); }

// Moving, raising and restoring must act on the frame that holds this window, not on the window
// itself. The const_cast is there because FrameOf takes a non-const pointer.
QWidget* frmPurchOrders::frameWindow() const { return modForms::FrameOf(const_cast<frmPurchOrders*>(this)); }

// The database server's clock is used, so the date of a new order does not depend on how the
// user's computer is set.
QDateTime frmPurchOrders::serverNow() const { return modDatabase::GetServerDateTime(); }

QObject* frmPurchOrders::dbsOrderObject() const { return dbsOrder; }

// Tells whether a page has already been prepared. The key is compared in lower case, so "OrderWho"
// and "orderwho" are the same page; an unknown key answers false rather than raising.
bool frmPurchOrders::SetupDone(const QString& PageKey) const
{
    const QString key = PageKey.toLower();
    if (key == u"orderwho")
        return mblnSetupWho;
    if (key == u"orderwhere")
        return mblnSetupWhere;
    if (key == u"orderwhat")
        return mblnSetupWhat;
    if (key == u"orderstatus")
        return mblnSetupStatus;
    return false;
}

// StockLedger must be set before this is called. Without one, error 91 is raised with the classic
// Visual Basic text instead of returning a zero that would look like a real stock value.
Money frmPurchOrders::StockLedgerValue(const QString& ProductCode, Money Quantity)
{
    if (!StockLedger)
        throw LdxError(91, QStringLiteral("frmPurchOrders.StockLedger"),
                       QStringLiteral("Object variable or With block variable not set"));
    return StockLedger->Value(ProductCode, Quantity);
}

// Can be null: closing with "No" to saving takes the recordset away from dbsOrder, and the cancel
// and close code tests for it as well.
ado::RecordsetPtr frmPurchOrders::HeaderRecordset() const { return dbsOrder->Recordset(); }

// Gives other code the text of a control without access to the widget. The customer controls are
// part of the shared list but have no widget here, so they yield an empty string, the same as an
// empty box.
QString frmPurchOrders::ControlText(Control control) const
{
    switch (control) {
    case Control::zqddSupplier: return zqddSupplier->Text();
    case Control::txtInvoiceAddress: return txtInvoiceAddress->toPlainText();
    case Control::txtDeliveryAddress: return txtDeliveryAddress->toPlainText();
    case Control::txtBuyerEmail: return txtBuyerEmail->text();
    case Control::zqddCustomer:
    case Control::txtCustEmail: break;
    }
    return {};
}

// --- the parts' members -------------------------------------------------------

bool frmPurchOrders::ValidatePage(const QString& PageKey, bool SkipAccrualWarning)
{
    return m_pages->ValidatePage(PageKey, SkipAccrualWarning);
}

// Checks the pages in their working order and stops at the first that fails, so later pages are
// neither prepared nor checked.
bool frmPurchOrders::ValidateAllPages(bool SkipAccrualWarning)
{
    // Each page prepared first: an order that never showed its status page
    // gets the default required date.
    for (const char* page : {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"}) {
        const QString key = QString::fromLatin1(page);
        SetupPage(key);
        // The flag reaches the status page alone: ValidateAllPages(true) calls ValidatePage with
        // false for OrderWho, OrderWhere and OrderWhat, and with true for OrderStatus.
        if (!ValidatePage(key, key == u"OrderStatus" && SkipAccrualWarning))
            return false;
    }
    return true;
}

bool frmPurchOrders::CheckPriceApproval() { return m_pages->CheckPriceApproval(); }

bool frmPurchOrders::SaveOrder(bool CloseAfter) { return m_save->SaveOrder(CloseAfter); }

void frmPurchOrders::SetupLinesGrid() { m_lines->SetupLinesGrid(); }

void frmPurchOrders::RecalcTotals() { m_lines->RecalcTotals(); }

void frmPurchOrders::PopulateSuppliers(const QString& Account, bool Refresh) { m_pages->PopulateSuppliers(Account, Refresh); }

void frmPurchOrders::PopulateContacts() { m_pages->PopulateContacts(); }

void frmPurchOrders::ApplyNonStockMode() { m_products->ApplyNonStockMode(); }

void frmPurchOrders::SetDeliveryAddress() { m_pages->SetDeliveryAddress(); }

bool frmPurchOrders::ValidateControls() { return m_pages->ValidateControls(); }

ado::RecordsetPtr frmPurchOrders::SupplierAccount() const { return m_pages->Supplier(); }

void frmPurchOrders::setSupplierAccount(ado::RecordsetPtr rs) { m_pages->setSupplier(std::move(rs)); }

int frmPurchOrders::NonStock() const { return m_products->NonStock(); }

void frmPurchOrders::setNonStock(int v) { m_products->setNonStock(v); }

// --- load ---------------------------------------------------------------------

bool frmPurchOrders::LoadForm()
{
    // Loading happens once, however often this is called. The result is false if the window has
    // been unloaded, for instance during the load, and the caller must then not show it.
    if (!m_loaded)
        Form_Load();
    return !m_unloaded;
}

void frmPurchOrders::Form_Load()
{
    // Set before the work starts, so that a LoadForm call made while loading is still going on
    // does not start a second load.
    m_loaded = true;
    trace(QStringLiteral(": F_L"));
    // Keeps the mode the window was opened in, as mlngEditMode itself may change afterwards. The
    // mode has to be set before the load, because SetCaptions also reads it to choose between
    // Close and Cancel.
    mlngEditModeAtLoad = mlngEditMode;
    if (const clsPublic* pub = GetSharedPublic())
        pub->InitDateControls(this);
    addTasks();
    SetCaptions();
    modActionGuard::Run(*this, "Form_Load", [this] {
        mrsBuyer = modGetRS::GetRS(QStringLiteral("PO_Buyers"), false, false, ado::adLockBatchOptimistic);
        if (mrsBuyer && mrsBuyer->RecordCount() > 0) {
            // Find searches from the current row onwards, so the shared rows are taken back to the
            // first one before the search.
            mrsBuyer->MoveFirst();
            ado::RecordsetPtr user = modSession::SessionUserRow();
            // Without a session user the search runs for -1. A search without a match leaves the
            // recordset at its end, and the buyer defaults of a new order then come out as Null.
            const qlonglong userId = user && !user->Eof() && !user->BOF()
                                         ? modDatabase::NullToLong(user->Fields(QStringLiteral("User_Id")).Value())
                                         : -1;
            mrsBuyer->Find(modCacheLookup::Criterion(QStringLiteral("USER_ID"), userId));
        }
        ado::RecordsetPtr warehouses = modGetRS::GetRS(QStringLiteral("Warehouses"));
        // The rows are filtered and sorted, and the columns chosen, before the list receives its
        // source, so only warehouses with Status 1 are offered, by name.
        warehouses->setFilter(QStringLiteral("Status = 1"));
        warehouses->setSort(QStringLiteral("Warehouse_Name"));
        zqddWarehouse->setBoundColumn(QStringLiteral("Warehouse_Id"));
        zqddWarehouse->setColumnList(QStringLiteral("Warehouse_Name"));
        zqddWarehouse->setRowSource(warehouses);
    });
    // Inside an MDI area the frame is made to fill the visible part; without one the size set by
    // buildWindow is kept.
    if (QMdiArea* area = modAppPublic::MdiArea())
        frameWindow()->setGeometry(0, 0, area->viewport()->width(), area->viewport()->height());
}

void frmPurchOrders::SetCaptions()
{
    setWindowTitle(lgs("LitPurchaseOrders", "Purchase Orders") + QStringLiteral(" - ") + lgs("LitNew", "New"));
    LDXFormHeader->setCaptionLeft(lgs("LitPurchaseOrders", "Purchase Orders"));
    // Column captions are matched to columns by position, separated by semicolons. The product
    // captions below follow the list "Product_Code; Product_Name" set in buildWhatPage, so a
    // change of columns needs the same change here.
    zqddSupplier->setColumnCaptions(lgs("LitAccountNameSubledger", "Account Name") + u';' + lgs("LitAccount", "Account"));
    zqddProduct->setColumnCaptions(lgs("LitProduct", "Product") + u';' + lgs("LitProductName", "Product Name"));
    chkNonStock->setText(lgs("POrder0021", "Non-Stock Order"));
    chkOwnUse->setText(lgs("POrder0022", "For Own Use"));
    chkCompleted->setText(lgs("POrder0043", "All goods received as ordered"));
    cmdCancel->setText(mlngEditMode == 1 ? lgs("cmdClose", "Close") : lgs("cmdCancel", "Cancel"));
    cmdBack->setText(lgs("cmdBack", "< &Back"));
    cmdNext->setText(lgs("cmdNext", "&Next >"));
    cmdAdd->setText(lgs("POrderCmd0001", "Add to Order"));
    cmdReport->setText(lgs("cmdViewDocs", "View Documents", tsEllipsis));
    cmdStock->setText(lgs("POrderCmd0003", "View Stock", tsEllipsis));
    // The order limit is shown in the company's home currency. Without a company row the caption
    // simply has no currency in it.
    QString home;
    if (ado::RecordsetPtr company = modGetRS::GetRS(QStringLiteral("QLA_COMPANY")); company && !company->Eof())
        home = modDatabase::NullToString(company->Fields(QStringLiteral("QLA_CO_CURRENCY")).Value()).trimmed();
    lblOrderLimit->setCaption(lgs("POrder0040", "Order Limit %1", tsColon, home));
    zqtxtProduct->setDefaultText(lgs("Order0026", "Type here to find a Product by Code or Description"));
    const QString weekdays = modAppPublic::GetWeekdayNames();
    for (TDBDate* d : {c1dOrderedDate, c1dRequiredDate, c1dUpdatedDate})
        d->setWeekdayNames(weekdays);
}

// --- activation ------------------------------------------------------------------

void frmPurchOrders::Form_Activate()
{
    modActionGuard::Run(*this, "Form_Activate", [this] {
        trace(QStringLiteral(": F_A"));
        // Read at the start, while mblnActivated is set near the end: an early return or an error
        // before that point leaves the next activation counting as the first one.
        const bool first = !mblnActivated;
        const ado::RecordsetPtr& supplier = m_pages->Supplier();
        // Only an order that already has a number is tested, and only with a supplier row to read.
        // A Status above 1 counts as not active; a Null one is read through NullToLong.
        if (!mstrPONumber.isEmpty() && supplier && !supplier->BOF() && !supplier->Eof()
            && modDatabase::NullToLong(supplier->Fields(QStringLiteral("Status")).Value()) > 1) {
            // An editable order closes at its first activation only: later a
            // window may hold changes, which no activation throws away.
            if (mlngEditMode == 0 && first) {
                message(lgs("POrder0005", "The supplier account is not active."), MessageRoutine::Exclamation);
                Unload();
                return;
            }
            if (mlngEditMode == 1)
                message(lgs("POrder0005", "The supplier account is not active."), MessageRoutine::Exclamation);
        }
        // In mode 1 there is nothing to type, so the focus goes to a button. The status page is
        // the last one, so Back is chosen there and Next on the other pages.
        if (mlngEditMode == 1) {
            (mstrCurrentPage.compare(QLatin1String("OrderStatus"), Qt::CaseInsensitive) == 0 ? cmdBack : cmdNext)->setFocus();
        } else if (mstrCurrentPage.compare(QLatin1String("OrderWho"), Qt::CaseInsensitive) == 0) {
            // The focus moves to the supplier list only while none is chosen, so returning to the
            // window later does not pull the user out of another field.
            if (modDatabase::IsNull(zqddSupplier->BoundValue()))
                zqddSupplier->setFocus();
        } else if (mstrCurrentPage.compare(QLatin1String("OrderWhat"), Qt::CaseInsensitive) == 0 && mlngPOStatus == 10) {
            // The focus is set before the vetting on purpose: vetReceipt may disable this box and
            // move the focus to Next, and the other order would send it back to the disabled box.
            txtDelNoteNo->setFocus();
            if (first)
                vetReceipt();
        }
        if (first) {
            mblnActivated = true;
            // The original status is selected once only; repeating it on later activations would
            // undo the status the user has picked since. An empty grid means that the status page
            // has not been filled yet.
            if (fgOrderStatus->rows() > 0)
                SelectStatus(GetOrderStatus_Original());
        }
    });
}

// Checks whether goods can be received on this order. Every obstacle is collected first and shown
// in one message, so the user can put them all right together; if there are any, the receipt
// controls are locked but the window stays open.
void frmPurchOrders::vetReceipt()
{
    const bool stockValues = modLDX::GetApplicationSetting(QStringLiteral("Stock Values Posting"));
    const bool warehouse = !modDatabase::IsNull(zqddWarehouse->BoundValue());
    QStringList parts;
    // The accrual account is needed only if stock values are posted and there is a warehouse. The
    // inventory accounts below are checked without regard to the warehouse.
    if (stockValues && txtSuppAccrual->text().isEmpty() && warehouse)
        parts << lgs("POrder0106", "Supplier must have an associated Accrual account before these goods can be received.");
    if (stockValues && m_lines->NoInventoryAccount())
        parts << lgs("POrder0112", "All Products must have an associated inventory account before these goods can be received.");
    // An expense account is asked for only when there is freight to post, and independently of the
    // stock value setting. With posting off, freight of 25.00 and no account, this is the single
    // message shown.
    if (Money::fromVariant(zqnoFreightCost->Value()) > Money()) {
        QString expense;
        if (ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control")); control && !control->Eof())
            expense = modDatabase::NullToString(control->Fields(QStringLiteral("Freight_Expense_Account")).Value()).trimmed();
        // A missing Control row leaves the account empty, so it is reported in the same way as a
        // blank account.
        if (expense.isEmpty()) {
            // With the English texts the message reads "Freight - Expense Account is required.
            // (Control Parameters)." The menu text is reused to say where to set it, without its &
            // shortcut mark.
            const QString field = lgs("LitFreight", "Freight") + QStringLiteral(" - ") + lgs("LitExpenseAccount", "Expense Account");
            parts << lgs("MsgFieldReqd", "%1 is required.", tsNone, field) + QStringLiteral(" (")
                         + lgs("mnu0041", "Control Parameters").remove(u'&') + QStringLiteral(").");
        }
    }
    if (parts.isEmpty()) {
        // With nothing in the way, the user is still told about a stock count, but only if the
        // goods go into a warehouse.
        if (warehouse)
            modLDX::ShowStockCountWarning(*LDXForm);
        return;
    }
    message(parts.join(QStringLiteral("\n\n")), MessageRoutine::Exclamation);
    // The focus moves away before the box is disabled. Qt passes the focus of a widget being
    // disabled to the next one in the tab order, which could be any control on the page.
    cmdNext->setFocus();
    modAppPublic::EnableControl(txtDelNoteNo, false, false);
    chkCompleted->setEnabled(false);
    fgOrderLines->setEditable(0);
    fgOrderLines->setFocusRect(0);
}

// --- layout -------------------------------------------------------------------

void frmPurchOrders::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Form_Resize uses the controls without testing them, so a resize that comes before the frame
    // has been created is passed over.
    if (fraxOrder)
        Form_Resize();
}

// Places the footer and sizes the frames. The steps depend on each other: each button is placed
// from the one before it, the footer line from the Next button, and the status page from both.
void frmPurchOrders::Form_Resize()
{
    // A minimized or very small window keeps its last layout. At 96 dpi the limits are a width of
    // 2 * 201 = 402 pixels and a height of 49 + 2 * 57 = 163; below these the sizes worked out
    // further down could become useless or negative.
    if (modForms::FormMinimized(this) || width() < 2 * tasksSideBar->width()
        || height() < LDXFormHeader->height() + 2 * zqfraSummary->height())
        return;
    LDXFormHeader->resize(width(), LDXFormHeader->height());
    tasksSideBar->resize(tasksSideBar->width(), height() - tasksSideBar->y());
    // W and H are the room right of the side bar and below the header, in twips. Wc and Hc are the
    // same with a floor: for W = 10500 the contents are still laid out for 12150, and the frame
    // scrolls over the difference.
    const int W = tw(width()) - tw(fraxOrder->x());
    const int H = tw(height()) - tw(fraxOrder->y());
    const int Wc = std::max(W, 12150), Hc = std::max(H, 8415);
    const int gapX = int(modAppPublic::GetGapX()), gapY = int(modAppPublic::GetGapY());
    zqlnHeaderSep->resize(Twips::toPixelsX(Wc), zqlnHeaderSep->height());
    zqlnFooterSep->resize(Twips::toPixelsX(Wc), zqlnFooterSep->height());

    using modAppPublic::PositionControl;
    // The right-hand buttons are placed from right to left: Next at the edge, Back against the
    // left side of Next, Cancel a gap to the left of Back. Each call reads the position the
    // previous one has just set, so they cannot be reordered.
    PositionControl(cmdNext, -1, -1, Wc, Hc, false, false, true, true);
    PositionControl(cmdBack, -1, -1, tw(cmdNext->x()), Hc, false, false, true, true);
    PositionControl(cmdCancel, -1, -1, tw(cmdBack->x()) - gapX, Hc, false, false, true, true);
    // The document and stock buttons keep to the left, with Stock placed from the right side of
    // Report, so Report must come first.
    PositionControl(cmdReport, 0, -1, -1, Hc, true, false, false, true);
    PositionControl(cmdStock, tw(cmdReport->x() + cmdReport->width()) + gapX, -1, -1, Hc, true, false, false, true);
    lblCurrencyWarning->move(fgOrderLines->x() + fgOrderLines->width() - lblCurrencyWarning->width(), lblCurrencyWarning->y());
    // The line stands one gap above the buttons, so it can only move after Next has its new height
    // in the window.
    zqlnFooterSep->move(zqlnFooterSep->x(), Twips::toPixelsY(tw(cmdNext->y()) - gapY) - zqlnFooterSep->height());

    // The frame gets the real room, W by H, not the floored sizes used for its contents; the
    // difference is what makes it scroll.
    fraxOrder->resize(Twips::toPixelsX(W), Twips::toPixelsY(H));

    // The status page ends at the right side of Next and one gap above the footer line. It is
    // resized before its second text is placed, because that text is put in the page's bottom
    // right corner.
    const int statusRight = tw(cmdNext->x() + cmdNext->width());
    const int statusBottom = tw(zqlnFooterSep->y()) - gapY;
    fraxOrderStatus->resize(Twips::toPixelsX(statusRight - tw(fraxOrderStatus->x())),
                            Twips::toPixelsY(statusBottom - tw(fraxOrderStatus->y())));
    PositionControl(zqlblOrderStatus[1], -1, -1, tw(fraxOrderStatus->width()), tw(fraxOrderStatus->height()), false,
                    false, true, true);
}

// --- pop-ups ------------------------------------------------------------------

bool frmPurchOrders::OpenPopup(const QString& FormName, const QVariantList& LoadArgs, bool Enquiry,
                               const QVariantMap& Properties)
{
    // Returns false if the form could not be created. The pop-up is created on behalf of this
    // window, which gets PopupHidden when it closes.
    QWidget* popup = modPopups::NewPopup(FormName, this);
    if (!popup)
        return false;
    // The pop-up, its name and its properties are in place before LoadPopup runs, so the loading
    // code can already see them, including the enquiry flag.
    mfrmPopup = popup;
    mstrPopupName = FormName;
    if (Enquiry)
        popup->setProperty("blnEnquiry", true);
    for (auto it = Properties.cbegin(); it != Properties.cend(); ++it)
        popup->setProperty(it.key().toLatin1().constData(), it.value());
    // A failed load clears the references again. Since ShowPopup has not run, this window has not
    // been disabled and needs no further care.
    if (!modPopups::LoadPopup(popup, LoadArgs)) {
        mfrmPopup = nullptr;
        mstrPopupName.clear();
        return false;
    }
    ShowPopup();
    return true;
}

void frmPurchOrders::ShowPopup()
{
    trace(QStringLiteral(": SP"));
    if (auto* popup = qobject_cast<QWidget*>(mfrmPopup.data())) {
        // Kept as well as mfrmPopup, because the latter is already empty when the closing pop-up
        // reports back, and PopupHidden still has to read the name and properties from it.
        m_shownPopup = popup;
        modPopups::ShowPopup(popup);
        // The window is disabled only once the pop-up has been shown, and stays so until
        // PopupHidden enables it. A pop-up that closes without calling PopupHidden would leave it
        // locked.
        setEnabled(false);
    }
}

void frmPurchOrders::PopupHidden(const QVariant& Id)
{
    // The closing pop-up has already been taken out of PopupForm: the one shown is read.
    QPointer<QObject> popup = mfrmPopup ? mfrmPopup : m_shownPopup;
    // If the name was not recorded, which happens when a pop-up was not opened through OpenPopup,
    // the object name of the pop-up itself is used.
    const QString name = mstrPopupName.isEmpty() && popup ? popup->objectName() : mstrPopupName;
    // The references are dropped before the guarded work, so an error in it cannot leave the
    // window pointing at a pop-up that has closed. The local copies carry what is still needed.
    mfrmPopup = nullptr;
    m_shownPopup = nullptr;
    mstrPopupName.clear();
    modActionGuard::Run(*this, "PopupHidden", [&] {
        trace(QStringLiteral(": PH"));
        // Enabling comes first, ahead of the test of the Id, because the window must become usable
        // again after a cancelled pop-up as well.
        setEnabled(true);
        if (!m_unloaded) {
            frameWindow()->showMaximized();
            frameWindow()->raise();
        }
        // An invalid, Null or zero Id means that nothing was saved, and the order is left as it
        // was.
        const int id = Id.isValid() && !Id.isNull() ? Id.toInt() : 0;
        if (id == 0)
            return;
        if (name == QLatin1String("frmBuyerContact")) {
            // The list is filled again before the contact is selected, since a contact just added
            // is not among the old rows.
            PopulateContacts();
            zqddContact->setBoundValue(id);
            zqddContact->setFocus();
        } else if (name == QLatin1String("frmAddressEdit")) {
            // The address is taken over only while the supplier page is showing. The QPointer
            // turns null if the pop-up has been destroyed in the meantime, and the address then
            // stays unchanged.
            if (mstrCurrentPage.compare(QLatin1String("OrderWho"), Qt::CaseInsensitive) == 0 && popup)
                txtSuppAddress->setPlainText(popup->property("FullAddress").toString());
        }
    });
}

void frmPurchOrders::cmdStock_Click()
{
    modActionGuard::Run(*this, "cmdStock_Click", [this] {
        trace(QStringLiteral(": cmdStock_Click"));
        // The whole order must pass its checks before the stock view opens; true leaves out the
        // accrual warning, which has no bearing on looking at stock.
        if (!ValidateAllPages(true))
            return;
        const FlexGrid& g = *fgOrderLines;
        const int row = g.row();
        const int col = g.colIndex(QStringLiteral("Product_Code"));
        // Nothing happens without a real product line: the current row may be a heading, lie
        // outside the grid, or the grid may not have its Product_Code column yet, in which case
        // colIndex is below zero.
        if (row < g.fixedRows() || row >= g.rows() || col < 0)
            return;
        QString code = g.textMatrix(row, col);
        // Without a shared clsCharTranslation the grid's text is passed on unchanged.
        if (const clsCharTranslation* ct = GetSharedCharTranslation())
            code = ct->CharTranslateStr(code, true);
        OpenPopup(QStringLiteral("frmStockLedger"), {code}, true);
    });
}

// --- documents ----------------------------------------------------------------

void frmPurchOrders::cmdReport_Click()
{
    modActionGuard::Run(*this, "cmdReport_Click", [this] {
        trace(QStringLiteral(": cmdReport_Click"));
        if (!ValidateAllPages(true))
            return;
        frmReports::ViewDocuments(*this);
    });
}

// --- cancelling and closing ------------------------------------------------------

void frmPurchOrders::cmdCancel_Click()
{
    // Starts as true, and only a refused question turns it off. Every other way out of the block
    // below, such as viewing an order or having changed nothing, goes on to Unload.
    bool close = true;
    modActionGuard::Run(*this, "cmdCancel_Click", [&] {
        trace(QStringLiteral(": cmdCancel_Click"));
        if (mlngEditMode != 0)
            return;
        if (fgOrderStatus->rows() > 0) {
            MarkOriginalStatus();
            if (mlngPOStatus == 0)
                SelectStatus(0);
        }
        if (!dbsOrder->Recordset() || (!dbsOrder->DataChanged() && !m_lines->OrderChanged()))
            return;
        // A new order has no number yet, so the question is whether to cancel the order itself.
        // For an existing one the standard question about cancelling the changes is asked.
        const int answer = mstrPONumber.isEmpty()
                               ? message(lgs("MsgCancelOrder", "Are you sure you want to cancel this Order?"),
                                                   MessageRoutine::YesNo | MessageRoutine::Exclamation)
                               : LDXForm->MsgBoxZqStd(ZqMsg_CancelConfirm);
        if (answer != MessageRoutine::Yes) {
            close = false;
            return;
        }
        // Both kinds of change are cleared, the header through Cancel and the lines through their
        // flag. Form_QueryUnload tests the same two, so the user is not asked a second time on the
        // way out.
        dbsOrder->Cancel();
        m_lines->setOrderChanged(false);
    });
    if (close)
        Unload();
}

// Closes the window from code and reports whether it really closed. A window already closed
// answers true, so a second call does no harm.
bool frmPurchOrders::Unload()
{
    if (m_unloaded)
        return true;
    // Tells closeEvent that the program, not the user, is closing the window. If the close is
    // refused the flag is taken back, or the user's next attempt would pass as one by the program.
    m_unloading = true;
    const bool closed = modForms::CloseForm(this);
    if (!m_unloaded)
        m_unloading = false;
    return closed;
}

void frmPurchOrders::closeEvent(QCloseEvent* e)
{
    // The first function asks Form_QueryUnload and returns true to keep the window open; the
    // second runs when the close goes ahead.
    modForms::CloseRequested(
        e, m_unloaded, m_unloading,
        [this](int mode) {
            bool cancel = false;
            Form_QueryUnload(cancel, mode);
            return cancel;
        },
        [this] {
            trace(QStringLiteral(": F_U"));
            // Set before the signal, so that whoever receives Unloaded, and any activation that
            // follows, already finds the window marked as closed.
            m_unloaded = true;
            emit Unloaded();
        });
}

// Decides whether the window may close, and asks about unsaved changes. Leaving Cancel as it is
// lets the close go ahead.
void frmPurchOrders::Form_QueryUnload(bool& Cancel, int UnloadMode)
{
    modActionGuard::Run(*this, "Form_QueryUnload", [&] {
        trace(QStringLiteral(": F_QU"));
        // No question is asked without a recordset, in any mode but 0, when the program itself
        // closes the window, or when neither header nor lines have changed. The last test reads
        // DataChanged, so the recordset has to be checked first.
        if (!dbsOrder->Recordset() || mlngEditMode != 0 || UnloadMode == modForms::UnloadByProgram
            || (!dbsOrder->DataChanged() && !m_lines->OrderChanged())) {
            m_lines->setOrderChanged(false);
            return;
        }
        QWidget* frame = frameWindow();
        // The window is restored and raised first, so the user can see which order the question is
        // about when several windows are open.
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        // For a new order the only choice is to drop it or go on; saving is not offered here.
        if (mstrPONumber.isEmpty()) {
            if (message(lgs("MsgCancelOrder", "Are you sure you want to cancel this Order?"),
                                  MessageRoutine::YesNo | MessageRoutine::Exclamation)
                == MessageRoutine::No) {
                Cancel = true;
                return;
            }
        } else {
            switch (LDXForm->MsgBoxZqStd(ZqMsg_SaveChanges)) {
            case MessageRoutine::Yes:
                // Passing false asks SaveOrder not to close the window, since a close is already
                // under way. A save that fails keeps the window open with its changes.
                if (!SaveOrder(false)) {
                    Cancel = true;
                    return;
                }
                break;
            case MessageRoutine::No:
                // The changes are undone and the recordset is then detached, so nothing more is
                // written from the controls while the window goes away.
                dbsOrder->Cancel();
                dbsOrder->setRecordset(nullptr);
                break;
            // Any answer other than Yes or No keeps the window open.
            default:
                Cancel = true;
                return;
            }
        }
        m_lines->setOrderChanged(false);
    });
}

// --- header binding events ---------------------------------------------------------

void frmPurchOrders::dbsOrder_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason)
{
    const QString field = DataField.toUpper();
    if (RetrieveDataReason == RDR_AddNewData) {
        // Reads the buyer row that Form_Load searched for. If the user is not a registered buyer
        // the recordset stands at its end, and the field is left Null.
        auto buyerColumn = [this](const char* column) {
            if (!mrsBuyer || mrsBuyer->BOF() || mrsBuyer->Eof())
                return modDatabase::Null();
            return mrsBuyer->Fields(QString::fromLatin1(column)).Value();
        };
        if (field == u"BUYER_ID") {
            // The id comes from the session user rather than the buyer row, so it is filled in
            // even for a user who is not among the buyers; the name and numbers are then blank.
            ado::RecordsetPtr user = modSession::SessionUserRow();
            Value = user && !user->BOF() && !user->Eof() ? user->Fields(QStringLiteral("User_Id")).Value() : modDatabase::Null();
        } else if (field == u"PO_DATE") {
            Value = serverNow();
            // The "Required By" summary of a new order starts out with the order date.
            lblSmryRequired->setCaption(shortDate(Value));
        } else if (field == u"BUYER_NAME") {
            Value = buyerColumn("QLA_USER_NAME");
        } else if (field == u"TELEPHONE" || field == u"TELEPHONE_EXT" || field == u"MOBILE" || field == u"FAX"
                   || field == u"EMAIL") {
            // These five header fields have the same names as the buyer columns, so the field name
            // itself is used for the lookup.
            Value = buyerColumn(field.toLatin1().constData());
        } else if (field == u"INVOICE_ADDRESS") {
            Value = modSessionCompany::CompanyAddress();
        } else if (field == u"WAREHOUSE_ID") {
            Value = 1;
        } else if (field == u"TOTAL_ORDERED_VAL" || field == u"TOTAL_RECEIVED_VAL" || field == u"FREIGHT_COST"
                   || field == u"ORDERED_TOTAL" || field == u"RECEIVED_TOTAL" || field == u"NON_STOCK" || field == u"OWN_USE") {
            // Amounts and yes/no fields begin at 0 rather than Null, so that totals and check
            // boxes have a value to work with.
            Value = 0;
        }
    }
    // Comes after the defaults, so on a new row it already sees the id set above. The order's
    // buyer may be someone other than the session user, so the name is looked up by id; an empty
    // or unknown id leaves the caption blank.
    if (field == u"BUYER_ID") {
        QString buyer;
        if (!modDatabase::IsNull(Value)) {
            ado::Recordset& buyers = modCacheLookup::LookupRows(QStringLiteral("PO_Buyers"));
            if (modCacheLookup::FindEquals(buyers, QStringLiteral("USER_ID"), modDatabase::NullToLong(Value)))
                buyer = modDatabase::NullToString(buyers.Fields(QStringLiteral("QLA_USER_ID")).Value());
        }
        lblSmryBuyer->setCaption(buyer);
    } else if (field == u"PO_DATE") {
        // A missing order date is shown as the server's present date, in the caption only; Value
        // itself stays Null.
        lblSmryPODate->setCaption(shortDate(modDatabase::IsNull(Value) ? QVariant(serverNow()) : Value));
    }
}

// Supplies the three header fields whose values come from the session or the window instead of a
// bound control: the company, the order number and the selected status. All other fields pass
// through as their controls gave them.
void frmPurchOrders::dbsOrder_DataSaveToSource(const QString& DataField, QVariant& Value, bool&)
{
    const QString field = DataField.toUpper();
    if (field == u"COMPANY")
        Value = modSession::SessionCompany();
    else if (field == u"PO_NUMBER")
        Value = mstrPONumber;
    else if (field == u"PO_STATUS")
        Value = GetOrderStatus_Current();
}

// --- currency and the supplier's code ------------------------------------------------

void frmPurchOrders::zqddSuppCurrency_Click()
{
    // An empty currency leaves the caption and the limit as they were. With EUR and the English
    // text the caption becomes "Order Total EUR" with a colon.
    modActionGuard::Run(*this, "zqddSuppCurrency_Click", [this] {
        const QString currency = zqddSuppCurrency->Text().trimmed();
        if (currency.isEmpty())
            return;
        lblOrderTotal->setCaption(lgs("POrder0019", "Order Total %1", tsColon, currency));
        // The limit is in the home currency: without a rate for the order's
        // currency it stays empty rather than convert at 1:1.
        zqnoOrderLimit->setValue(modLDX::HasExchangeRate(currency) ? QVariant(modLDX::GetPOLimit().toDouble())
                                                                   : QVariant());
    });
}

// Serves both the supplier's code and the description box: it keeps the code in capitals and
// decides whether a non-stock line can be added.
void frmPurchOrders::txtOrigRef_Change()
{
    // setText sends the cursor to the end, so its place is remembered. Typing x into AB12 after
    // the B gives ABx12 with the cursor at 3; after the change to ABX12 it is put back to 3 rather
    // than left at 5.
    const int cursor = txtOrigRef->cursorPosition();
    const QString upper = txtOrigRef->text().toUpper();
    if (upper != txtOrigRef->text()) {
        txtOrigRef->setText(upper);
        txtOrigRef->setCursorPosition(cursor);
    }
    // On a non-stock order either text is enough to add a line. In other modes the button is not
    // touched here.
    if (NonStock() == 1)
        cmdAdd->setEnabled(!txtDescription->text().isEmpty() || !txtOrigRef->text().isEmpty());
}

// Repeats the change to capitals when the box is left or Enter is pressed. This also covers text
// set by code, for which textEdited does not fire.
void frmPurchOrders::txtOrigRef_Validate() { txtOrigRef->setText(txtOrigRef->text().toUpper()); }
