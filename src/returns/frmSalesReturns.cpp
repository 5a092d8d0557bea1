// The returns window: its controls, load, activation, closing and
// unloading, the public members and the document source.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnCustomer.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/clsSalesReturnSave.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modLDXRights.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsStockLedger.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/modActionGuard.h"
#include "shell/modFormActivation.h"
#include "shell/modForms.h"
#include "shell/modSaveQuestion.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

#include <algorithm>

using namespace returnsform;

namespace {

// Positions in this window are written in twips. Across and down are converted separately, since
// the two resolutions need not be equal.
int X(int twips) { return Twips::toPixelsX(twips); }
int Y(int twips) { return Twips::toPixelsY(twips); }

// The default height of 315 is that of a one-line box.
void place(QWidget* w, int x, int y, int width, int height = 315) { w->setGeometry(X(x), Y(y), X(width), Y(height)); }

// The field name is kept as a dynamic property on the box. A null dataField leaves the property
// unset, which marks a box that is not tied to a column of the return.
QLineEdit* textBox(QWidget* parent, const char* name, const char* dataField, int x, int y, int w)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (dataField)
        box->setProperty("DataField", QString::fromLatin1(dataField));
    place(box, x, y, w);
    return box;
}

// Unlike textBox this has no unbound form: the name is set without a test, so each caller passes
// one.
QPlainTextEdit* textArea(QWidget* parent, const char* name, const char* dataField, int x, int y, int w, int h)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("DataField", QString::fromLatin1(dataField));
    place(box, x, y, w, h);
    return box;
}

// A display box: text can be selected, not changed, on the button face.
void lockBox(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(true);
    else if (auto* area = qobject_cast<QPlainTextEdit*>(box))
        area->setReadOnly(true);
    // The palette is a copy, so the change reaches the box only through setPalette, and other
    // boxes keep their own background.
    QPalette look = box->palette();
    look.setColor(QPalette::Base, look.color(QPalette::Button));
    box->setPalette(look);
}

ZqDropdown* dropdown(QWidget* parent, const char* name, const char* dataField, int x, int y, int w)
{
    auto* dd = new ZqDropdown(parent);
    dd->setObjectName(QString::fromLatin1(name));
    if (dataField)
        dd->setDataField(QString::fromLatin1(dataField));
    place(dd, x, y, w);
    return dd;
}

// Makes an amount box for 0 to 999,999,999.99 with two decimals. buildWhatStep loosens this
// afterwards for two boxes: the VAT gets a negative minimum and the weight a third decimal.
ZqNumber* number(QWidget* parent, const char* name, const char* dataField, int x, int y)
{
    auto* no = new ZqNumber(parent);
    no->setObjectName(QString::fromLatin1(name));
    no->setDataField(QString::fromLatin1(dataField));
    no->setDecimalPlaces(2);
    no->setThousandsSeparators(true);
    no->setMinValue(0);
    // Built from text, so the limit does not pass through a binary floating-point number.
    no->setMaxValue(QVariant::fromValue(Money::fromString(u"999999999.99")));
    place(no, x, y, 1455);
    return no;
}

ZqFrameEx* frameEx(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = new ZqFrameEx(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setBorderStyle(bsNone);
    place(f, x, y, w, h);
    return f;
}

// Sets the size but not the position, which is left to the caller.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int width = 1455)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // The given width is a minimum. A caption that needs more room, for example after translation,
    // widens the button to its size hint plus 16 pixels.
    b->resize(std::max(X(width), b->sizeHint().width() + 16), Y(375));
    return b;
}

} // namespace

// The last three members are set from holders inside m_lines and m_save. C++ initialises members
// in the order the class declares them, not in the order of this list, so m_lines and m_save must
// be declared before the members that read from them.
frmSalesReturns::frmSalesReturns(QWidget* parent)
    : QWidget(parent), m_lines(std::make_unique<clsSalesReturnLines>()),
      m_products(std::make_unique<clsSalesReturnProducts>()), m_customer(std::make_unique<clsSalesReturnCustomer>()),
      m_save(std::make_unique<clsSalesReturnSave>()), mrsReturnLines(m_lines->recordsHolder()),
      CalcVAT(m_lines->vatHolder()), StockLedger(m_save->stockHolder())
{
    setObjectName(QStringLiteral("frmSalesReturns"));
    // Closing the window does not delete the object, so its members can still be read after the
    // close and its owner has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildWindow();
    // Activation can still be reported after the window has been unloaded; the test keeps
    // Form_Activate from working on a finished form.
    modFormActivation::Watch(this, [this] {
        if (!m_unloaded)
            Form_Activate();
    });
}

// The order of destruction makes this necessary: this body runs first, then the members such as
// m_lines go, and only then does the QWidget base delete the child controls.
frmSalesReturns::~frmSalesReturns()
{
    // The children hidden while the window goes (a grid closing its editor)
    // would still reach handlers whose parts are gone.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// --- controls -----------------------------------------------------------------

void frmSalesReturns::buildWindow()
{
    // Creates parents before children and controls before their connections. The step frames need
    // fraxReturn, and the wire methods at the end need the controls made by buildWhoStep and
    // buildWhatStep.
    resize(X(15240), Y(9990));
    LDXForm = new ZqForm(this);
    LDXForm->setObjectName(QStringLiteral("LDXForm"));
    // Gives the text and icon for a failure in a guarded action of this window, so it is set
    // before any control can start one.
    modActionGuard::SetFailure(*this, {QStringLiteral("The Returns window could not complete the operation."),
                                       MessageRoutine::Critical, {}});

    tasksSideBar = new TasksSideBar(this);
    tasksSideBar->setObjectName(QStringLiteral("TasksSideBar"));
    QFont sideFont(QStringLiteral("Arial"));
    sideFont.setPointSizeF(9.75);
    tasksSideBar->setFont(sideFont);
    // The bar starts under the header, which is 735 high, and is 3015 wide; fraxReturn therefore
    // begins at 3015, 735. These three places have to change together.
    tasksSideBar->setGeometry(0, Y(735), X(3015), height() - Y(735));
    connect(tasksSideBar, &TasksSideBar::TaskClick, this, [this](Task* task) { TaskClick(task); });

    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    LDXFormHeader->setGeometry(0, 0, width(), Y(735));
    LDXFormHeader->setCaptionRight(QString());

    fraxReturn = frameEx(this, "fraxReturn", 3015, 735, 12150, 8415);
    fraxReturn->setAllowScrollHoriz(true);
    fraxReturn->setAllowScrollVert(true);
    // Stays hidden here, as do the two step frames inside it; whatever opens a return has to show
    // them.
    fraxReturn->hide();

    buildSummary();
    zqlnHeaderSep = new ZqLine(fraxReturn);
    zqlnHeaderSep->setObjectName(QStringLiteral("zqlnHeaderSep"));
    place(zqlnHeaderSep, 0, 870, 12150, 30);

    // Both steps take exactly the same rectangle, so only one of them can usefully be visible at a
    // time.
    fraxReturnWho = frameEx(fraxReturn, "fraxReturnWho", 120, 960, 11955, 6855);
    fraxReturnWhat = frameEx(fraxReturn, "fraxReturnWhat", 120, 960, 11955, 6855);
    fraxReturnWho->hide();
    fraxReturnWhat->hide();

    zqlnFooterSep = new ZqLine(fraxReturn);
    zqlnFooterSep->setObjectName(QStringLiteral("zqlnFooterSep"));
    place(zqlnFooterSep, 0, 7900, 12150, 30);
    // The five footer buttons get a size but no position here. Their widths can grow with the
    // caption, so fixed places could overlap.
    cmdReport = button(fraxReturn, "cmdReport", QStringLiteral("View Documents"), 1755);
    cmdOrders = button(fraxReturn, "cmdOrders", QStringLiteral("View Orders"));
    cmdCancel = button(fraxReturn, "cmdCancel", QStringLiteral("Cancel"));
    // Moving to Cancel never runs the pending check of the field left.
    cmdCancel->setProperty("CausesValidation", false);
    cmdBack = button(fraxReturn, "cmdBack", QStringLiteral("< &Back"));
    cmdNext = button(fraxReturn, "cmdNext", QStringLiteral("&Next >"));
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    connect(cmdOrders, &QPushButton::clicked, this, [this] { cmdOrders_Click(); });

    dbsReturn = new DataBindingSource(this);
    dbsReturn->setObjectName(QStringLiteral("dbsReturn"));
    dbsReturn->setAutoSaveBatch(false);
    // Reading and saving of the header both go through this window's own handlers, connected
    // before any record set is given to the source.
    connect(dbsReturn, &DataBindingSource::DataReadFromSource, this, &frmSalesReturns::dbsReturn_DataReadFromSource);
    connect(dbsReturn, &DataBindingSource::DataSaveToSource, this, &frmSalesReturns::dbsReturn_DataSaveToSource);

    // Building comes before wiring: a connection made earlier would be given a control pointer
    // that is not yet filled.
    buildWhoStep();
    buildWhatStep();
    wireCustomerStep();
    wireProductsStep();
    wireLinesGrid();
}

void frmSalesReturns::buildSummary()
{
    zqfraSummary = new ZqFrame(fraxReturn);
    zqfraSummary->setObjectName(QStringLiteral("zqfraSummary"));
    zqfraSummary->setBorderStyle(bsNone);
    place(zqfraSummary, 0, 0, 12150, 855);
    // Each row gives the caption's key, its English text and the name of the value label. The
    // pointer array below runs parallel to it, so a row moved in one must be moved in the other.
    static const struct {
        const char* key;
        const char* english;
        const char* value;
    } cells[6] = {{"LitCustomer", "Customer", "lblSmryCustomer"},
                  {"LitOrder", "Order", "lblSmryOrder"},
                  {"Order0078", "Invoice Address", "lblSmryCustInvoiceAddress"},
                  {"LitDeliveryAddress", "Delivery Address", "lblSmryCustDelivAddress"},
                  {"LitUser", "User", "lblSmryReturnedBy"},
                  {"Return0007", "Returned Date", "lblSmryReturnDate"}};
    ZqLabel** values[6] = {&lblSmryCustomer,         &lblSmryOrder,      &lblSmryCustInvoiceAddress,
                           &lblSmryCustDelivAddress, &lblSmryReturnedBy, &lblSmryReturnDate};
    // Two rows of three: left, middle and right.
    for (int i = 0; i < 6; ++i) {
        // The cells fill downwards first. Index 0 stands at 60, 90 and index 1 under it at 60,
        // 420; index 2 starts the next column at 4110, 90 and index 5 ends at 8160, 420.
        const int x = 60 + (i / 2) * 4050, y = 90 + (i % 2) * 330;
        auto* caption = new ZqLabel(zqfraSummary);
        caption->setObjectName(QStringLiteral("lblSummary(%1)").arg(i));
        caption->setCaption(lgs(QString::fromLatin1(cells[i].key), QString::fromLatin1(cells[i].english), tsColon));
        place(caption, x, y, 1680, 270);
        lblSummary[i] = caption;
        auto* value = new ZqLabel(zqfraSummary);
        value->setObjectName(QString::fromLatin1(cells[i].value));
        // Addresses can be longer than the cell, so the text is cut at its end with dots.
        value->setEllipsis(etEnd);
        // The value starts 1710 right of its caption and is 2250 wide, so it ends at 3960, short
        // of the 4050 where the next column begins.
        place(value, x + 1710, y, 2250, 270);
        *values[i] = value;
    }
}

// The width is counted in units of 15 twips, while x and y are plain twips: a width of 200 gives
// 3000 twips.
ZqLabel* frmSalesReturns::infoLabel(QWidget* parent, const QString& name, const QString& key, const QString& english,
                                    int x, int y, int width, int suffix)
{
    auto* l = new ZqLabel(parent);
    l->setObjectName(name);
    l->setCaption(lgs(key, english, suffix));
    place(l, x, y, width * 15, 255);
    return l;
}

// Uses find so that an unknown index gives null and adds nothing to the map. Callers must be ready
// for null.
ZqLabel* frmSalesReturns::zqlblInfo(int index) const
{
    const auto it = m_zqInfo.find(index);
    return it == m_zqInfo.end() ? nullptr : it->second;
}

// Looks in a map of its own, so the same index can name a different label here than in zqlblInfo.
ZqLabel* frmSalesReturns::zlblInfo(int index) const
{
    const auto it = m_zInfo.find(index);
    return it == m_zInfo.end() ? nullptr : it->second;
}

void frmSalesReturns::buildWhoStep()
{
    QWidget* p = fraxReturnWho;
    // Makes a bold section heading and files it under its index. Only index 1 gets a colon; index
    // 3 belongs to the other step and is made in buildWhatStep.
    auto heading = [&](int index, const char* key, const char* english, int y) {
        ZqLabel* l = infoLabel(p, QStringLiteral("zqlblInfo(%1)").arg(index), QString::fromLatin1(key),
                               QString::fromLatin1(english), 0, y, 400, index == 1 ? tsColon : tsNone);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        m_zqInfo[index] = l;
    };
    // The widths are chosen to end where the box begins. The default 60 is 900 twips, so a label
    // at 4800 reaches 5700; the fax label with 28 runs from 8160 to 8580.
    auto label = [&](int index, const char* key, const char* english, int x, int y, int width = 60) {
        m_zInfo[index] = infoLabel(p, QStringLiteral("zlblInfo(%1)").arg(index), QString::fromLatin1(key),
                                   QString::fromLatin1(english), x, y, width);
    };
    heading(1, "LitCustomer", "Customer", 0);
    zqddCustomer = dropdown(p, "zqddCustomer", "Account", 120, 300, 3795);
    label(0, "Order0078", "Invoice Address", 120, 780, 200);
    txtInvoiceAddress = textArea(p, "txtInvoiceAddress", "Invoice_Address", 120, 1020, 3915, 1530);
    label(1, "LitContact", "Contact", 4800, 1080);
    // The contact, telephone, fax and e-mail boxes have no field name: their content is not a
    // column of the return and has to be filled by code.
    txtCustContact = textBox(p, "txtCustContact", nullptr, 5700, 1020, 4815);
    txtCustContact->setMaxLength(50);
    label(2, "LitTelephone", "Telephone", 4800, 1500);
    txtCustPhone = textBox(p, "txtCustPhone", nullptr, 5700, 1440, 2295);
    label(16, "LitFax", "Fax", 8160, 1500, 28);
    txtCustFax = textBox(p, "txtCustFax", nullptr, 8580, 1440, 1935);
    label(3, "LitEmail", "E-mail", 4800, 1920);
    txtCustEmail = textBox(p, "txtCustEmail", nullptr, 5700, 1860, 4815);
    label(4, "LitCountry", "Country", 4800, 2340);
    zqddCustCountry = dropdown(p, "zqddCustCountry", nullptr, 5700, 2280, 1755);
    label(15, "LitVATRegNo", "V.A.T. Reg.No.", 7635, 2340, 75);
    txtCustVATRegNo = textBox(p, "txtCustVATRegNo", "VAT_Reg_No", 8760, 2280, 1755);
    // These boxes show details and are not for typing. They stay enabled, so their text can still
    // be copied.
    for (QWidget* box : std::initializer_list<QWidget*>{txtInvoiceAddress, txtCustContact, txtCustPhone, txtCustFax,
                                                       txtCustEmail, txtCustVATRegNo})
        lockBox(box);

    label(5, "LitDeliveryAddress", "Delivery Address", 120, 2700, 200);
    // The dropdown is only a way to choose and has no field name; the text box under it carries
    // Delivery_Address, the column of the return.
    zqddDeliveryAddress = dropdown(p, "zqddDeliveryAddress", nullptr, 120, 2940, 3915);
    label(6, "LitOrderNo", "Order No.", 4200, 2700, 120);
    zqddOrderNo = dropdown(p, "zqddOrderNo", nullptr, 4200, 2940, 1875);
    label(7, "Order0028", "Invoice No.", 6240, 2700, 120);
    zqddInvoiceNo = dropdown(p, "zqddInvoiceNo", nullptr, 6240, 2940, 1875);
    txtDeliveryAddress = textArea(p, "txtDeliveryAddress", "Delivery_Address", 120, 3300, 3915, 1530);
    lockBox(txtDeliveryAddress);

    heading(2, "Return0004", "Customer Reference and Notes", 4980);
    label(10, "Return0005", "Customer Reference", 120, 5340, 160);
    txtCustRef = textBox(p, "txtCustRef", "Cust_Ref", 120, 5580, 2535);
    // At most 30 characters can be typed, so any change to the length of Cust_Ref has to be
    // matched here.
    txtCustRef->setMaxLength(30);
    label(13, "Return0006", "Return Notes", 4200, 5340, 160);
    txtReturnNotes = textArea(p, "txtReturnNotes", "Return_Notes", 4200, 5580, 5535, 1110);
    txtReturnNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Filled by the save from the lines' order e-mail; read by the document output.
    txtBuyerEmail = new QLineEdit(p);
    // Never placed, because it is hidden at once. It serves as a store for a text that ControlText
    // hands out.
    txtBuyerEmail->setObjectName(QStringLiteral("txtBuyerEmail"));
    txtBuyerEmail->hide();
}

void frmSalesReturns::buildWhatStep()
{
    QWidget* p = fraxReturnWhat;
    c1elProducts = new QSplitter(Qt::Vertical, p);
    c1elProducts->setObjectName(QStringLiteral("c1elProducts"));
    place(c1elProducts, 0, 0, 11955, 5640);
    // Either half can be dragged shut, which leaves the whole height to the other grid.
    c1elProducts->setChildrenCollapsible(true);
    fraxProductsAvail = frameEx(c1elProducts, "fraxProductsAvail", 0, 0, 11955, 2700);
    ZqLabel* heading = infoLabel(fraxProductsAvail, QStringLiteral("zqlblInfo(3)"), QStringLiteral("Return0013"),
                                 QStringLiteral("Products delivered to this Customer"), 0, 0, 700, tsNone);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_zqInfo[3] = heading;
    fgProductsAvail = new FlexGrid(fraxProductsAvail);
    fgProductsAvail->setObjectName(QStringLiteral("fgProductsAvail"));
    place(fgProductsAvail, 0, 300, 11955, 2340);
    // The helper object needs its grid before wireProductsStep runs at the end of buildWindow; the
    // same holds for the lines' grid below.
    m_products->setGrid(fgProductsAvail);

    fraxProductsInc = frameEx(c1elProducts, "fraxProductsInc", 0, 0, 11955, 2880);
    zqtxtProduct = new ZqText(fraxProductsInc);
    zqtxtProduct->setObjectName(QStringLiteral("zqtxtProduct"));
    place(zqtxtProduct, 0, 45, 6000);
    cmdAddToReturn = button(fraxProductsInc, "cmdAddToReturn", QStringLiteral("Add to Return"), 1755);
    cmdAddToReturn->move(X(6120), Y(15));
    fgProductsReturned = new FlexGrid(fraxProductsInc);
    fgProductsReturned->setObjectName(QStringLiteral("fgProductsReturned"));
    place(fgProductsReturned, 0, 450, 11955, 2370);
    m_lines->setGrid(fgProductsReturned);
    // The order of these two calls decides which half is on top: the products available above, the
    // returned ones below.
    c1elProducts->addWidget(fraxProductsAvail);
    c1elProducts->addWidget(fraxProductsInc);
    // The positions given above are only a start. As the splitter or window moves, these handlers
    // fit the content of each half to its new size.
    connect(fraxProductsAvail, &ZqFrameEx::Resize, this, [this] { fraxProductsAvail_Resize(); });
    connect(fraxProductsInc, &ZqFrameEx::Resize, this, [this] { fraxProductsInc_Resize(); });

    // Each row holds the address of a member pointer, so the loop below can both create the box
    // and store it. Its order sets the place on the form: the first three rows form the left
    // column, the last three the right.
    const struct {
        ZqNumber** box;
        const char* name;
        const char* field;
        int info;
        const char* key;
        const char* english;
    } totals[6] = {
        {&zqnoTotalValue, "zqnoTotalValue", "Total_Line_Value", 31, "Order0033", "Total Value"},
        {&zqnoTotalWeight, "zqnoTotalWeight", "Total_Line_Weight", 32, "LitWeight", "Weight"},
        {&zqnoFreightCost, "zqnoFreightCost", "Freight_Cost", 33, "LitFreight", "Freight"},
        {&zqnoInvoiceNet, "zqnoInvoiceNet", "Return_Net", 34, "Return0011", "Net Credit"},
        {&zqnoVAT, "zqnoVAT", "VAT", 30, "LitVAT", "VAT"},
        {&zqnoInvoiceTotal, "zqnoInvoiceTotal", "Return_Total", 35, "Return0012", "Total Credit"},
    };
    // The weight stands in a frame of its own that stays hidden.
    zqfraWeight = new ZqFrame(p);
    zqfraWeight->setObjectName(QStringLiteral("zqfraWeight"));
    zqfraWeight->setBorderStyle(bsNone);
    place(zqfraWeight, 3000, 6120, 3000, 345);
    zqfraWeight->hide();
    // Index 4, the VAT, comes out at x 10500 and y 5760 + 1 * 360 = 6120. Of the six boxes only
    // the freight can be typed into; the others are read-only.
    for (int i = 0; i < 6; ++i) {
        QWidget* parent = totals[i].box == &zqnoTotalWeight ? zqfraWeight : p;
        const int x = i < 3 ? 7320 : 10500, y = 5760 + (i % 3) * 360;
        // Positions count from the parent, so the weight, which stands in its own frame, gets
        // 1500, 0 there instead of its place in the column.
        const int bx = parent == zqfraWeight ? 1500 : x, by = parent == zqfraWeight ? 0 : y;
        m_zInfo[totals[i].info] = infoLabel(parent, QStringLiteral("zlblInfo(%1)").arg(totals[i].info),
                                            QString::fromLatin1(totals[i].key), QString::fromLatin1(totals[i].english),
                                            bx - 1560, by + 30, 100);
        *totals[i].box = number(parent, totals[i].name, totals[i].field, bx, by);
        (*totals[i].box)->setReadOnly(totals[i].box != &zqnoFreightCost);
    }
    // The VAT of a return of net lines with negative line values can be below 0.
    zqnoVAT->setMinValue(QVariant::fromValue(Money::fromString(u"-999999999.99")));
    // Overrides the two decimals that number gave the box, as weights are shown to three places.
    zqnoTotalWeight->setDecimalPlaces(3);
}

// --- helpers ----------------------------------------------------------------------

void frmSalesReturns::trace(const QString& tag) const { modTrace::Trace(windowTitle() + tag); }

QString frmSalesReturns::lgs(const QString& key, const QString& english, int suffix, const QString& sub1) const
{
    return GetLanguageString(key, english, suffix, sub1);
}

// The frame is the outer window that is maximised, restored and raised, and it need not be this
// widget. The cast is needed because the method is const while FrameOf is given a non-const
// pointer.
QWidget* frmSalesReturns::frameWindow() const { return modForms::FrameOf(const_cast<frmSalesReturns*>(this)); }

// Passing 0 for buttons means a plain warning with OK. The return value is the button pressed,
// which callers compare with constants such as MessageRoutine::No.
int frmSalesReturns::message(QString prompt, int buttons)
{
    if (buttons == 0)
        buttons = MessageRoutine::OKOnly | MessageRoutine::Exclamation;
    return LDXForm->MsgBoxZq(prompt, buttons);
}

void frmSalesReturns::listFailed(const QString& List, const QString& Description)
{
    LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, List, {}, 0, Description);
}

// Keys must match exactly, including case. An unknown key counts as not ready, so a new step stays
// closed until it is added here.
bool frmSalesReturns::StepReady(const QString& Key) const
{
    if (Key == QLatin1String("ReturnWho"))
        return mblnReturnWhoReady;
    if (Key == QLatin1String("ReturnWhat"))
        return mblnReturnWhatReady;
    return false;
}

int frmSalesReturns::BlankRow() const { return m_lines->blankRow(); }

// Takes the bound value, not the text shown in the list, and returns it trimmed; without a chosen
// customer it may be empty.
QString frmSalesReturns::CustomerAccount() const { return text(zqddCustomer->BoundValue()).trimmed(); }

// --- public members ------------------------------------------------------------------

QString frmSalesReturns::OrderFormatted(const QString& OrderNumber, int OrderSubId) const
{
    // Order 12345678 with sub-number 1 gives 12-345678-01. Characters after the eighth are
    // dropped, and a short number leaves its middle part empty: 12 gives 12--01.
    const QString n = OrderNumber.trimmed();
    return n.left(2) + u'-' + n.mid(2, 6) + u'-' + QStringLiteral("%1").arg(OrderSubId, 2, 10, QLatin1Char('0'));
}

bool frmSalesReturns::CustomerAllowsAutoEmails() const
{
    // The customer's row must be available before the setting can be read, hence the order in the
    // condition. If reading fails with an LdxError, the error is traced and the answer is false,
    // so in doubt no automatic e-mail is allowed.
    try {
        return m_customer->ensure(CustomerAccount()) && m_customer->allowsAutoEmails();
    } catch (const LdxError& e) {
        modTrace::Trace(windowTitle() + QStringLiteral(": CustomerAllowsAutoEmails: ") + e.description());
        return false;
    }
}

Money frmSalesReturns::StockLedgerValue(const QString& ProductCode, Money Quantity)
{
    // Error 91 is Visual Basic's number for an object that has not been set. Raising it gives the
    // caller an error it can report instead of a null pointer access.
    if (!StockLedger)
        throw LdxError(91, QStringLiteral("frmSalesReturns.StockLedger"),
                       QStringLiteral("Object variable or With block variable not set"));
    return StockLedger->Value(ProductCode, Quantity);
}

ado::RecordsetPtr frmSalesReturns::HeaderRecordset() const { return dbsReturn->Recordset(); }

// Gives null as long as no VAT calculation exists, so callers must test the result.
ado::RecordsetPtr frmSalesReturns::VATRecordset() const { return CalcVAT ? CalcVAT->Clone() : nullptr; }

QString frmSalesReturns::ControlText(Control control) const
{
    // This window has no supplier box, so that value leaves the switch and gives an empty text.
    // The two addresses go through crlfText, as they can have several lines.
    switch (control) {
    case Control::zqddCustomer: return zqddCustomer->Text();
    case Control::txtInvoiceAddress: return crlfText(txtInvoiceAddress);
    case Control::txtDeliveryAddress: return crlfText(txtDeliveryAddress);
    case Control::txtCustEmail: return txtCustEmail->text();
    case Control::txtBuyerEmail: return txtBuyerEmail->text();
    case Control::zqddSupplier: break;
    }
    return {};
}

// --- load ------------------------------------------------------------------------------

bool frmSalesReturns::LoadForm()
{
    // May be called repeatedly, since Form_Load runs only the first time. The answer is false if
    // the window has been unloaded, whether during this load or before it.
    if (!m_loaded)
        Form_Load();
    return !m_unloaded;
}

void frmSalesReturns::Form_Load()
{
    // Set before the work starts, so a call to LoadForm made while loading does not begin a second
    // load.
    m_loaded = true;
    trace(QStringLiteral(": F_L"));
    addTasks();
    SetCaptions();
    // Fills the visible part of the main window's area; without such an area the frame keeps its
    // size.
    if (QMdiArea* area = modAppPublic::MdiArea())
        frameWindow()->setGeometry(0, 0, area->viewport()->width(), area->viewport()->height());
}

// --- activation --------------------------------------------------------------------------

void frmSalesReturns::Form_Activate()
{
    // Runs on each activation. Maximising and the account check are repeated every time, while the
    // part after the mblnActivated test happens once.
    modActionGuard::Run(*this, "Form_Activate", [this] {
        trace(QStringLiteral(": F_A"));
        frameWindow()->showMaximized();
        // Applies only to a return that already has a number and whose customer row is loaded; a
        // status above 1 is reported as not active. In edit mode 0 the window then closes, while
        // in other modes the message is all and the window stays open.
        if (!mstrReturnNumber.isEmpty() && m_customer->hasRow() && m_customer->status() > 1) {
            message(lgs(QStringLiteral("Order0069"), QStringLiteral("The customer account is not active.")));
            if (mlngEditMode == 0) {
                Unload();
                return;
            }
        }
        if (mblnActivated)
            return;
        // The stock count warning concerns only edit mode 0, and it comes once because the flag is
        // set right after it.
        if (mlngEditMode == 0)
            modLDX::ShowStockCountWarning(*LDXForm);
        mblnActivated = true;
    });
}

// --- closing --------------------------------------------------------------------------------

bool frmSalesReturns::Unload() { return modForms::UnloadForm(frameWindow(), m_unloading, m_unloaded); }

void frmSalesReturns::closeEvent(QCloseEvent* e)
{
    // Passes two steps to the shared close routine: the first asks whether closing must be
    // stopped, the second finishes the unload. The small wrapper turns the Cancel reference of
    // Form_QueryUnload into a return value.
    modForms::CloseRequested(
        e, m_unloaded, m_unloading,
        [this](int mode) {
            bool cancel = false;
            Form_QueryUnload(cancel, mode);
            return cancel;
        },
        [this] { Form_Unload(); });
}

void frmSalesReturns::Form_QueryUnload(bool& Cancel, int UnloadMode)
{
    modActionGuard::Run(*this, "Form_QueryUnload", [&] {
        trace(QStringLiteral(": F_QU"));
        // Nothing is asked when no return is loaded, when the window is not in edit mode 0, or
        // when the program itself closes it.
        if (!dbsReturn->Recordset() || mlngEditMode != 0 || UnloadMode == modForms::UnloadByProgram)
            return;
        // The header and the lines keep separate change marks, so both must be clear before the
        // window may close without a question.
        if (!dbsReturn->DataChanged() && !m_lines->changed())
            return;
        QWidget* frame = frameWindow();
        // The question should appear over the return it concerns, so a minimised window is first
        // restored and then raised.
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        // A return without a number has not been saved yet, so the choice is to drop it or go on;
        // answering No keeps the window open. One with a number gets the save question, with one
        // step to save it and one to discard the changes.
        if (mstrReturnNumber.isEmpty()) {
            if (message(lgs(QStringLiteral("MsgCancelReturn"), QStringLiteral("Are you sure you want to cancel this Return?")),
                        MessageRoutine::YesNo | MessageRoutine::Exclamation)
                == MessageRoutine::No) {
                Cancel = true;
                return;
            }
        } else if (!modSaveQuestion::AskOnClose(*this, *LDXForm, [this] { return SaveReturn(false); },
                                                [this] {
                                                    // The discard step takes the record set away from
                                                    // the binding source as well, so its changes are no
                                                    // longer held there.
                                                    dbsReturn->setRecordset(nullptr);
                                                    dbsReturn->Cancel();
                                                })) {
            Cancel = true;
            return;
        }
        // Reached only when closing goes ahead. Clearing the mark keeps changed lines from raising
        // the question again.
        m_lines->setChanged(false);
    });
}

void frmSalesReturns::Form_Unload()
{
    trace(QStringLiteral(": F_U"));
    // Set before the signal is sent, so receivers already find the window unloaded: LoadForm
    // returns false and later activations are ignored.
    m_unloaded = true;
    emit Unloaded();
}
