// The sales order window: its controls, load, activation, closing and
// unloading, and the public members.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqNumber.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modRegFunctions.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/modAppPublicOutput.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsStockLedger.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/modFormActivation.h"
#include "shell/modForms.h"
#include "shell/modSaveQuestion.h"
#include "shell/modActionGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>

#include <algorithm>
#include <functional>

namespace {

// The opener's unload: an accepted close (it hides at once) or its destruction.
class ParentWatch : public QObject {
public:
    // Two events can end the watch: an accepted close, seen through the event filter, and
    // destruction of the form without a close. Both lead to fire(), which passes on the first
    // only. Form must not be null, as it is used at once.
    ParentWatch(QWidget* form, std::function<void()> onUnload) : m_form(form), m_onUnload(std::move(onUnload))
    {
        form->installEventFilter(this);
        // With this as the context object, Qt drops the connection when the watch is deleted, so a
        // form that outlives its watch cannot call into a dead object.
        connect(form, &QObject::destroyed, this, [this] { fire(); });
    }
    ~ParentWatch() override
    {
        // m_form is a QPointer and reads null once the form is gone, so the filter is taken off a
        // living form only.
        if (m_form)
            m_form->removeEventFilter(this);
    }

protected:
    // A Close event alone proves nothing, because the form may still refuse it. It only sets
    // m_closing, and the Hide that follows counts as the unload. A form hidden without a Close
    // before it is ignored, and a Show clears the flag again. The call is queued so that the form
    // finishes its own hide handling first; it is dropped if the watch is deleted in the meantime.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_form) {
            if (event->type() == QEvent::Close)
                m_closing = true;
            else if (event->type() == QEvent::Hide && m_closing)
                QMetaObject::invokeMethod(this, [this] { fire(); }, Qt::QueuedConnection);
            else if (event->type() == QEvent::Show)
                m_closing = false;
        }
        // False lets the form handle the event as usual; the filter only listens.
        return false;
    }

private:
    // A form that closes and is later destroyed gets here twice. The flag is set before the
    // callback, so the callback runs once even if it causes a second call while it is still
    // running.
    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        m_onUnload();
    }
    QPointer<QWidget> m_form;
    std::function<void()> m_onUnload;
    bool m_closing = false, m_fired = false;
};

// Builds an edit box owned by its parent, with its position relative to that parent. The field
// name has the form source.column, such as dbsOrder.PO_Ref, where the source is the object name of
// one of the two binding sources. With an empty name the property is not set at all, so the box
// carries no binding.
QLineEdit* textBox(QWidget* parent, const char* name, const QString& dataField, int x, int y, int w, int h = 21)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (!dataField.isEmpty())
        box->setProperty("DataField", dataField);
    box->setGeometry(x, y, w, h);
    return box;
}

// A box that shows what the window puts in it: read-only.
void lockBox(QLineEdit* box)
{
    box->setReadOnly(true);
    // Looks as read-only as it is: the button face behind the text.
    QPalette look = box->palette();
    look.setColor(QPalette::Base, look.color(QPalette::Button));
    box->setPalette(look);
}

ZqDropdown* dropdown(QWidget* parent, const char* name, const QString& dataField, int x, int y, int w)
{
    auto* dd = new ZqDropdown(parent);
    dd->setObjectName(QString::fromLatin1(name));
    dd->setDataField(dataField);
    dd->setGeometry(x, y, w, 21);
    return dd;
}

// Two decimals and thousands separators suit the money boxes; a box that needs another precision
// changes it after this call, as the weight total does.
ZqNumber* number(QWidget* parent, const char* name, const QString& dataField, int x, int y)
{
    auto* no = new ZqNumber(parent);
    no->setObjectName(QString::fromLatin1(name));
    no->setDataField(dataField);
    no->setDecimalPlaces(2);
    no->setThousandsSeparators(true);
    no->setGeometry(x, y, 110, 21);
    return no;
}

// The width is fixed at 96 whatever the caption's length, so a longer caption needs a resize by
// the caller.
ZqLabel* link(QWidget* parent, const char* name, const QString& key, const QString& english, int x, int y)
{
    auto* l = new ZqLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyle(lsHyperlink);
    l->setCaption(GetLanguageString(key, english, tsEllipsis));
    l->setGeometry(x, y, 96, 18);
    return l;
}

TDBDate* dateBox(QWidget* parent, const char* name, const QString& dataField, int x, int y)
{
    auto* d = new TDBDate(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDataField(dataField);
    d->setGeometry(x, y, 100, 21);
    return d;
}

ZqFrameEx* pageFrameEx(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = new ZqFrameEx(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setBorderStyle(bsNone);
    f->setGeometry(x, y, w, h);
    return f;
}

// Only the size is set here; the position is left to the caller. The width is the caption's hint
// plus 16 but at least 90: a hint of 60 gives 76 and so 90, a hint of 100 gives 116.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(std::max(90, b->sizeHint().width() + 16), 25);
    return b;
}

} // namespace

// The last three members are bound to holders inside m_lines and m_save, so the window and its
// helpers share the same lines, VAT calculation and stock ledger. C++ initialises members in the
// order the class declares them, not the order written here, so m_lines and m_save must stay
// declared ahead of the members that refer to them.
frmSalesOrders::frmSalesOrders(QWidget* parent)
    : QWidget(parent), m_lines(std::make_unique<clsSalesOrderLines>()),
      m_catalogue(std::make_unique<clsSalesCatalogue>([this](const QString& tag) { trace(tag); })),
      m_customer(std::make_unique<clsSalesOrderCustomer>()), m_save(std::make_unique<clsSalesOrderSave>()),
      mrsOrderSubLines(m_lines->recordsHolder()),
      CalcVAT(m_lines->vatHolder()), StockLedger(m_save->stockHolder())
{
    setObjectName(QStringLiteral("frmSalesOrders"));
    // Closing does not delete the object, so m_unloaded can still be read after an unload, as
    // LoadForm and the activation watch do.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildWindow();
    // An activation that arrives after the unload is ignored, because Form_Activate would work on
    // a window already given up.
    modFormActivation::Watch(this, [this] {
        if (!m_unloaded)
            Form_Activate();
    });
}

// Defaulted here and not in the header, because the unique_ptr members need the complete helper
// classes when they are destroyed.
frmSalesOrders::~frmSalesOrders() = default;

// --- controls -----------------------------------------------------------------

void frmSalesOrders::buildWindow()
{
    // The size is set before any child is made, since the frames below are measured from width()
    // and height(): the order frame becomes 1100 - 180 = 920 wide and 700 - 32 = 668 high.
    resize(1100, 700);
    LDXForm = new ZqForm(this);
    LDXForm->setObjectName(QStringLiteral("LDXForm"));
    // A failed action: the window's own sentence, the pointer back to normal; the window stays usable.
    modActionGuard::SetFailure(*this, {QStringLiteral("The Sales Order window could not complete the operation."),
                                       MessageRoutine::Critical, [this] { NormalPointer(); }});

    tasksSideBar = new TasksSideBar(this);
    tasksSideBar->setObjectName(QStringLiteral("TasksSideBar"));
    tasksSideBar->setGeometry(0, 0, 180, height());
    connect(tasksSideBar, &TasksSideBar::TaskClick, this, [this](Task* task) { TaskClick(task); });

    LDXFormHeader = new ZqFormHeader(this);
    LDXFormHeader->setObjectName(QStringLiteral("LDXFormHeader"));
    LDXFormHeader->setGeometry(180, 0, width() - 180, 32);
    LDXFormHeader->setCaptionRight(QString());

    fraxOrder = pageFrameEx(this, "fraxOrder", 180, 32, width() - 180, height() - 32);
    fraxOrder->setAllowScrollHoriz(true);
    fraxOrder->setAllowScrollVert(true);
    fraxOrder->hide();

    zqfraSummary = new ZqFrame(fraxOrder);
    zqfraSummary->setObjectName(QStringLiteral("zqfraSummary"));
    zqfraSummary->setBorderStyle(bsNone);
    // The minimum window size is worked out from this height, the header's and the side bar's
    // width, so all three need their geometry first. With the present figures it is 360 wide and
    // 32 + 2 * 76 = 184 high.
    zqfraSummary->setGeometry(0, 0, 810, 76);
    // Narrower than the side bar twice or lower than the header over the summary twice, nothing is laid out.
    setMinimumSize(2 * tasksSideBar->width(), LDXFormHeader->height() + 2 * zqfraSummary->height());
    // This table and the three arrays after it run in parallel: index i picks the caption, the
    // member that receives the value label, its object name and its cell. An entry moved or added
    // in one must be moved or added in all of them.
    static const struct {
        const char* key;
        const char* english;
    } summary[8] = {{"LitCustomer", "Customer"},         {"LitBuyer", "Buyer"},
                    {"Order0078", "Invoice Address"},    {"LitDeliveryAddress", "Delivery Address"},
                    {"LitWarehouseFrom", "Warehouse - From"}, {"Order0015", "Despatch Date"},
                    {"LitUser", "User"},                 {"Order0055", "Order Date"}};
    // Holds the addresses of this window's own members, so unlike its neighbours it cannot be
    // static; a static array would keep pointing into the first window built.
    ZqLabel** values[8] = {&lblSmryCustomer,         &lblSmryBuyer,      &lblSmryCustInvoiceAddress,
                           &lblSmryCustDelivAddress, &lblSmryWarehouse,  &lblSmryDespatchDate,
                           &lblSmryOrderedBy,        &lblSmryOrderDate};
    static const char* valueNames[8] = {"lblSmryCustomer",         "lblSmryBuyer",     "lblSmryCustInvoiceAddress",
                                        "lblSmryCustDelivAddress", "lblSmryWarehouse", "lblSmryDespatchDate",
                                        "lblSmryOrderedBy",        "lblSmryOrderDate"};
    // Two rows of four: customer, buyer, despatch date and user on the left
    // half, the addresses, warehouse and order date on the right.
    static const int cell[8][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}};
    for (int i = 0; i < 8; ++i) {
        // The cell is column then row, with columns 405 apart and rows 18 apart. The warehouse,
        // cell {1, 2}, lands at x = 409 and y = 38. Its value label ends at 409 + 127 + 270 = 806,
        // just inside the 810 of the summary frame.
        const int x = 4 + cell[i][0] * 405, y = 2 + cell[i][1] * 18;
        auto* caption = new ZqLabel(zqfraSummary);
        caption->setObjectName(QStringLiteral("lblSummary(%1)").arg(i));
        caption->setCaption(lgs(QString::fromLatin1(summary[i].key), QString::fromLatin1(summary[i].english), tsColon));
        caption->setGeometry(x, y, 125, 18);
        lblSummary[i] = caption;
        auto* value = new ZqLabel(zqfraSummary);
        value->setObjectName(QString::fromLatin1(valueNames[i]));
        // Addresses and names can be longer than the 270 pixels of the label; the end is cut with
        // an ellipsis so that the text does not run into the next column.
        value->setEllipsis(etEnd);
        value->setGeometry(x + 127, y, 270, 18);
        *values[i] = value;
    }
    zqlnHeaderSep = new ZqLine(fraxOrder);
    zqlnHeaderSep->setObjectName(QStringLiteral("zqlnHeaderSep"));
    zqlnHeaderSep->setGeometry(0, 78, 810, 2);

    // The four pages lie on the same rectangle and all start hidden. Showing one therefore means
    // hiding the others, or they cover each other.
    fraxOrderWho = pageFrameEx(fraxOrder, "fraxOrderWho", 0, 84, 810, 440);
    fraxOrderWhere = pageFrameEx(fraxOrder, "fraxOrderWhere", 0, 84, 810, 440);
    fraxOrderWhat = pageFrameEx(fraxOrder, "fraxOrderWhat", 0, 84, 810, 440);
    fraxOrderStatus = pageFrameEx(fraxOrder, "fraxOrderStatus", 0, 84, 810, 440);
    for (QWidget* page : {fraxOrderWho, fraxOrderWhere, fraxOrderWhat, fraxOrderStatus})
        page->hide();

    zqlnFooterSep = new ZqLine(fraxOrder);
    zqlnFooterSep->setObjectName(QStringLiteral("zqlnFooterSep"));
    zqlnFooterSep->setGeometry(0, 540, 810, 2);
    cmdReport = button(fraxOrder, "cmdReport", QStringLiteral("View Documents"));
    cmdReturns = button(fraxOrder, "cmdReturns", QStringLiteral("View Returns..."));
    cmdReturns->hide();
    cmdCancel = button(fraxOrder, "cmdCancel", QStringLiteral("Cancel"));
    // Qt gives this property no meaning of its own; it is a marker on the button for code that
    // looks for it.
    cmdCancel->setProperty("CausesValidation", false);
    cmdBack = button(fraxOrder, "cmdBack", QStringLiteral("< &Back"));
    cmdNext = button(fraxOrder, "cmdNext", QStringLiteral("&Next >"));
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { cmdBack_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The object names of the two sources are the prefixes used in the controls' field names, so
    // renaming a source means changing those strings too. Automatic batch saving is off in both,
    // because the save sends the header and the delivery row itself, inside its own transaction.
    dbsOrder = new DataBindingSource(this);
    dbsOrder->setObjectName(QStringLiteral("dbsOrder"));
    dbsOrder->setAutoSaveBatch(false);
    dbsOrderSub = new DataBindingSource(this);
    dbsOrderSub->setObjectName(QStringLiteral("dbsOrderSub"));
    dbsOrderSub->setAutoSaveBatch(false);

    // The pages are built before the wire calls so that the control pointers are set when the
    // wiring uses them. A control added to a page belongs in its build method, ahead of its
    // connections.
    buildWhoPage();
    buildWherePage();
    buildWhatPage();
    buildStatusPage();
    wireCustomerPage();
    wireDeliveryPage();
    wireProductsPage();
    wireTotals();
    wireStatusPage();
    wireBindingSources();
    buildOpenControls();
}

// Left and top are in pixels, but width is in units of which fifteen make a pixel: 1600 gives 106
// and 1300 gives 86, as the division drops the remainder. The label is also filed under its index
// for zlblInfo.
ZqLabel* frmSalesOrders::infoLabel(QWidget* page, int index, const QString& key, const QString& english, int left,
                                   int top, int width)
{
    auto* l = new ZqLabel(page);
    l->setObjectName(QStringLiteral("zlblInfo(%1)").arg(index));
    l->setCaption(lgs(key, english, tsColon));
    l->setGeometry(left, top, width / 15, 18);
    // Indices must be unique over all the pages. A second label with the same index would replace
    // the first in the map, and the first would stay on its page but could no longer be found.
    m_info[index] = l;
    return l;
}

// Returns null for an index no page has built, so a caller must test the result unless it knows
// the label exists.
ZqLabel* frmSalesOrders::zlblInfo(int index) const
{
    const auto it = m_info.find(index);
    return it == m_info.end() ? nullptr : it->second;
}

void frmSalesOrders::buildWhoPage()
{
    QWidget* p = fraxOrderWho;
    // The left half of the page has its labels at lx and its boxes at cx; the right half, for the
    // buyer, uses bx and bcx in the same way.
    const int lx = 8, cx = 130;
    infoLabel(p, 10, QStringLiteral("LitCustomer"), QStringLiteral("Customer"), lx, 10);
    zqddCustomer = dropdown(p, "zqddCustomer", QStringLiteral("dbsOrder.Account"), cx, 8, 300);
    lblCustAdd = link(p, "lblCustAdd", QStringLiteral("LitRegisterCustomer"), QStringLiteral("Register Customer"), 440, 10);
    // Widened from the 96 that link() sets, to make room for the longer caption.
    lblCustAdd->resize(130, 18);
    infoLabel(p, 11, QStringLiteral("LitInvoiceAddress"), QStringLiteral("Invoice Address"), lx, 36);
    txtInvoiceAddress = textBox(p, "txtInvoiceAddress", QStringLiteral("dbsOrder.Invoice_Address"), cx, 34, 300, 21);
    infoLabel(p, 12, QStringLiteral("LitCountry"), QStringLiteral("Country"), lx, 62);
    // An empty field name leaves the control unbound. Country, contact, telephone, fax and e-mail
    // of the customer are shown without being tied to an order column, while the invoice address
    // and the VAT number are bound to the order row.
    zqddCustCountry = dropdown(p, "zqddCustCountry", QString(), cx, 60, 300);
    infoLabel(p, 25, QStringLiteral("LitContact"), QStringLiteral("Contact"), lx, 88);
    txtCustContact = textBox(p, "txtCustContact", QString(), cx, 86, 300);
    infoLabel(p, 26, QStringLiteral("LitTelephone"), QStringLiteral("Telephone"), lx, 114);
    txtCustPhone = textBox(p, "txtCustPhone", QString(), cx, 112, 300);
    infoLabel(p, 27, QStringLiteral("LitFax"), QStringLiteral("Fax"), lx, 140);
    txtCustFax = textBox(p, "txtCustFax", QString(), cx, 138, 300);
    infoLabel(p, 13, QStringLiteral("LitEmail"), QStringLiteral("E-mail"), lx, 166);
    txtCustEmail = textBox(p, "txtCustEmail", QString(), cx, 164, 300);
    infoLabel(p, 15, QStringLiteral("LitVATRegNo"), QStringLiteral("VAT Reg. No."), lx, 192);
    txtCustVATRegNo = textBox(p, "txtCustVATRegNo", QStringLiteral("dbsOrder.VAT_Reg_No"), cx, 190, 180);
    for (QLineEdit* box : {txtInvoiceAddress, txtCustContact, txtCustPhone, txtCustFax, txtCustEmail, txtCustVATRegNo})
        lockBox(box);

    const int bx = 470, bcx = 580;
    infoLabel(p, 20, QStringLiteral("LitBuyer"), QStringLiteral("Buyer"), bx, 36, 1600);
    zqddBuyer = dropdown(p, "zqddBuyer", QString(), bcx, 34, 220);
    // Lies exactly over the buyer dropdown and starts hidden, so only one of the two may be
    // visible at a time. This box is the one bound to the order's Buyer_Name; the dropdown has no
    // field.
    txtBuyerName = textBox(p, "txtBuyerName", QStringLiteral("dbsOrder.Buyer_Name"), bcx, 34, 220);
    txtBuyerName->hide();
    lblBuyerAdd = link(p, "lblBuyerAdd", QStringLiteral("Order0002"), QStringLiteral("Add Buyer"), bcx, 58);
    lblBuyerEdit = link(p, "lblBuyerEdit", QStringLiteral("Order0003"), QStringLiteral("Edit Buyer"), bcx + 100, 58);
    infoLabel(p, 21, QStringLiteral("LitTelephone"), QStringLiteral("Telephone"), bx, 82, 1600);
    txtBuyerTelephone = textBox(p, "txtBuyerTelephone", QStringLiteral("dbsOrder.Telephone"), bcx, 80, 150);
    txtBuyerTelephoneExt = textBox(p, "txtBuyerTelephoneExt", QStringLiteral("dbsOrder.Telephone_ext"), bcx + 156, 80, 64);
    infoLabel(p, 22, QStringLiteral("LitMobile"), QStringLiteral("Mobile"), bx, 108, 1600);
    txtBuyerMobile = textBox(p, "txtBuyerMobile", QStringLiteral("dbsOrder.Mobile"), bcx, 106, 220);
    infoLabel(p, 23, QStringLiteral("LitFax"), QStringLiteral("Fax"), bx, 134, 1600);
    txtBuyerFax = textBox(p, "txtBuyerFax", QStringLiteral("dbsOrder.Fax"), bcx, 132, 220);
    infoLabel(p, 24, QStringLiteral("LitEmail"), QStringLiteral("E-mail"), bx, 160, 1600);
    txtBuyerEmail = textBox(p, "txtBuyerEmail", QStringLiteral("dbsOrder.Email"), bcx, 158, 220);
    for (QLineEdit* box : {txtBuyerTelephone, txtBuyerTelephoneExt, txtBuyerMobile, txtBuyerFax, txtBuyerEmail})
        lockBox(box);

    infoLabel(p, 16, QStringLiteral("LitPORef"), QStringLiteral("P.O. Reference"), lx, 226);
    // Both radio buttons have the page itself as parent, which makes Qt treat them as one
    // exclusive pair. A further radio button placed directly on this page would join that group;
    // an unrelated choice needs its own frame.
    optPOReference = new QRadioButton(p);
    optPOReference->setObjectName(QStringLiteral("optPOReference"));
    optPOReference->setGeometry(cx, 226, 18, 18);
    txtPORef = textBox(p, "txtPORef", QStringLiteral("dbsOrder.PO_Ref"), cx + 20, 224, 200);
    optPORefBlank = new QRadioButton(QStringLiteral("No P.O. Reference"), p);
    optPORefBlank->setObjectName(QStringLiteral("optPORefBlank"));
    optPORefBlank->setGeometry(cx, 250, 200, 18);
    optPOReference->setChecked(true);
    // textChanged is also sent when code fills the box, so SetPORefControls runs for a loaded
    // reference as well as for typing. The two radio buttons use clicked, which setChecked does
    // not send; code that changes them must call SetPORefControls itself.
    connect(txtPORef, &QLineEdit::textChanged, this, [this] { modActionGuard::Run(*this, "txtPORef_Change", [this] { SetPORefControls(); }); });
    connect(optPOReference, &QRadioButton::clicked, this, [this] { modActionGuard::Run(*this, "optPOReference_Click", [this] { SetPORefControls(); }); });
    connect(optPORefBlank, &QRadioButton::clicked, this, [this] { modActionGuard::Run(*this, "optPORefBlank_Click", [this] { SetPORefControls(); }); });
    infoLabel(p, 17, QStringLiteral("LitPODate"), QStringLiteral("P.O. Date"), lx, 278);
    c1PODate = dateBox(p, "c1PODate", QStringLiteral("dbsOrder.PO_Date"), cx, 276);
    infoLabel(p, 18, QStringLiteral("LitOrderMethod"), QStringLiteral("Order Method"), lx, 304);
    zqddOrderMethod = dropdown(p, "zqddOrderMethod", QStringLiteral("dbsOrder.Order_Method"), cx, 302, 220);
    infoLabel(p, 19, QStringLiteral("LitInvoiceNotes"), QStringLiteral("Invoice Notes"), lx, 334);
    txtInvoiceNotes = textBox(p, "txtInvoiceNotes", QStringLiteral("dbsOrderSub.Invoice_Notes"), cx, 332, 670, 60);
}

void frmSalesOrders::buildWherePage()
{
    QWidget* p = fraxOrderWhere;
    const int lx = 8, cx = 130;
    infoLabel(p, 40, QStringLiteral("LitDeliveryAddress"), QStringLiteral("Delivery Address"), lx, 10);
    // The dropdown carries no field. What is bound to the delivery row is the read-only text box
    // below it, which holds the address as text.
    zqddDeliveryAddress = dropdown(p, "zqddDeliveryAddress", QString(), cx, 8, 300);
    lblDelivAdd = link(p, "lblDelivAdd", QStringLiteral("Order0004"), QStringLiteral("Add Address"), 440, 10);
    lblDelivEdit = link(p, "lblDelivEdit", QStringLiteral("Order0005"), QStringLiteral("Edit Address"), 540, 10);
    txtDeliveryAddress = textBox(p, "txtDeliveryAddress", QStringLiteral("dbsOrderSub.Delivery_Address"), cx, 34, 300);
    lockBox(txtDeliveryAddress);
    infoLabel(p, 41, QStringLiteral("LitFAO"), QStringLiteral("F.A.O."), lx, 62);
    txtFAO = textBox(p, "txtFAO", QStringLiteral("dbsOrderSub.FAO"), cx, 60, 300);
    infoLabel(p, 42, QStringLiteral("LitDeliveryNotes"), QStringLiteral("Delivery Notes"), lx, 88);
    txtDeliveryNotes = textBox(p, "txtDeliveryNotes", QStringLiteral("dbsOrderSub.Delivery_Notes"), cx, 86, 670, 60);
    infoLabel(p, 43, QStringLiteral("LitDeliveryMethod"), QStringLiteral("Delivery Method"), lx, 162);
    zqddDeliveryMethod = dropdown(p, "zqddDeliveryMethod", QStringLiteral("dbsOrderSub.Delivery_Type"), cx, 160, 220);
    // Label and dropdown sit inside a frame of their own, so showing or hiding the frame takes
    // both along. Positions inside count from the frame: the dropdown's 2 is 188 on the page.
    zqfraWarehouse = new ZqFrame(p);
    zqfraWarehouse->setObjectName(QStringLiteral("zqfraWarehouse"));
    zqfraWarehouse->setBorderStyle(bsNone);
    zqfraWarehouse->setGeometry(0, 186, 400, 28);
    infoLabel(zqfraWarehouse, 44, QStringLiteral("LitWarehouseFrom"), QStringLiteral("Warehouse - From"), lx, 4);
    zqddWarehouse = dropdown(zqfraWarehouse, "zqddWarehouse", QStringLiteral("dbsOrderSub.Warehouse_Id"), cx, 2, 220);
    zqfraWarehouse->hide();
}

void frmSalesOrders::buildWhatPage()
{
    QWidget* p = fraxOrderWhat;
    c1elProducts = new QSplitter(Qt::Vertical, p);
    c1elProducts->setObjectName(QStringLiteral("c1elProducts"));
    c1elProducts->setGeometry(0, 0, 810, 330);
    c1elProducts->setChildrenCollapsible(true);
    // The geometry given to the two frames is only a start; once they are in the splitter, it
    // decides their sizes.
    fraxProductsAvail = pageFrameEx(c1elProducts, "fraxProductsAvail", 0, 0, 810, 160);
    zqtxtProduct = new ZqText(fraxProductsAvail);
    zqtxtProduct->setObjectName(QStringLiteral("zqtxtProduct"));
    zqtxtProduct->setGeometry(4, 4, 400, 21);
    cmdAddToOrder = button(fraxProductsAvail, "cmdAddToOrder", QStringLiteral("Add to Order"));
    cmdAddToOrder->move(412, 2);
    fgProductsAvail = new FlexGrid(fraxProductsAvail);
    fgProductsAvail->setObjectName(QStringLiteral("fgProductsAvail"));
    fgProductsAvail->setGeometry(4, 30, 800, 126);
    // The catalogue was created in the constructor before any control existed, so it gets its grid
    // here. It must have it before the products page is used.
    m_catalogue->setGrid(fgProductsAvail);
    fraxProductsInc = pageFrameEx(c1elProducts, "fraxProductsInc", 0, 0, 810, 160);
    fgProductsOrdered = new FlexGrid(fraxProductsInc);
    fgProductsOrdered->setObjectName(QStringLiteral("fgProductsOrdered"));
    fgProductsOrdered->setGeometry(4, 4, 800, 150);
    // The lines object gets its grid in the same way, after having been created without one.
    m_lines->setGrid(fgProductsOrdered);
    // The order of these calls decides what is on top: the available products first, the ordered
    // ones below.
    c1elProducts->addWidget(fraxProductsAvail);
    c1elProducts->addWidget(fraxProductsInc);
    connect(fraxProductsAvail, &ZqFrameEx::Resize, this, [this] { fraxProductsAvail_Resize(); });
    connect(fraxProductsInc, &ZqFrameEx::Resize, this, [this] { fraxProductsInc_Resize(); });

    zqchkShowLinePrices = new ZqCheckBox(p);
    zqchkShowLinePrices->setObjectName(QStringLiteral("zqchkShowLinePrices"));
    zqchkShowLinePrices->setDataField(QStringLiteral("dbsOrder.Hide_Line_Prices"));
    zqchkShowLinePrices->setGeometry(4, 338, 330, 20);
    // One row for each total: the member to fill, its object name, its column in the delivery row,
    // and the index and caption of its label. It is not static because it holds addresses of this
    // window's members. The label index is independent of the position, as the VAT row with 30
    // shows.
    const struct {
        ZqNumber** box;
        const char* name;
        const char* field;
        int info;
        const char* key;
        const char* english;
    } totals[6] = {
        {&zqnoTotalValue, "zqnoTotalValue", "Total_Line_Value", 31, "Order0017", "Line Value"},
        {&zqnoTotalWeight, "zqnoTotalWeight", "Total_Line_Weight", 32, "LitWeight", "Weight"},
        {&zqnoFreightCost, "zqnoFreightCost", "Freight_Cost", 33, "LitFreight", "Freight"},
        {&zqnoInvoiceNet, "zqnoInvoiceNet", "Invoice_Net", 34, "LitNet", "Net"},
        {&zqnoVAT, "zqnoVAT", "VAT", 30, "LitVAT", "VAT"},
        {&zqnoInvoiceTotal, "zqnoInvoiceTotal", "Invoice_Total", 35, "LitTotal", "Total"},
    };
    for (int i = 0; i < 6; ++i) {
        // The first three totals form the left column, the last three the right one, in rows 26
        // apart. VAT, with i = 4, gets x = 620 and y = 338 + 26 = 364; its label starts at 530 and
        // is 86 wide, so it ends at 616, just before the box.
        const int x = i < 3 ? 400 : 620, y = 338 + (i % 3) * 26;
        infoLabel(p, totals[i].info, QString::fromLatin1(totals[i].key), QString::fromLatin1(totals[i].english), x - 90,
                  y + 2, 1300);
        *totals[i].box = number(p, totals[i].name, QStringLiteral("dbsOrderSub.") + QString::fromLatin1(totals[i].field), x, y);
        // Only the freight is typed; the others are worked out.
        (*totals[i].box)->setReadOnly(totals[i].box != &zqnoFreightCost);
    }
    // Has to follow the loop, which creates the box with the two decimals of number().
    zqnoTotalWeight->setDecimalPlaces(3);
}

void frmSalesOrders::buildStatusPage()
{
    QWidget* p = fraxOrderStatus;
    fgOrderStatus = new FlexGrid(p);
    fgOrderStatus->setObjectName(QStringLiteral("fgOrderStatus"));
    fgOrderStatus->setGeometry(8, 8, 300, 200);
    infoLabel(p, 50, QStringLiteral("Order0015"), QStringLiteral("Despatch Date"), 330, 10);
    c1dDespatchDate = dateBox(p, "c1dDespatchDate", QStringLiteral("dbsOrderSub.Despatch_Date"), 460, 8);
    // The review date has its own frame so that label and box appear and disappear together.
    // Inside it the box stands at 130, which is 460 on the page, in line with the despatch date
    // above.
    fraReviewDate = new ZqFrame(p);
    fraReviewDate->setObjectName(QStringLiteral("fraReviewDate"));
    fraReviewDate->setGeometry(330, 32, 300, 26);
    infoLabel(fraReviewDate, 51, QStringLiteral("LitReviewDate"), QStringLiteral("Review Date"), 0, 4);
    c1dReviewDate = dateBox(fraReviewDate, "c1dReviewDate", QStringLiteral("dbsOrderSub.Hold_Review_Date"), 130, 2);
    fraReviewDate->hide();
    connect(c1dDespatchDate, &TDBDate::Change, this, [this] { modActionGuard::Run(*this, "c1dDespatchDate_Change", [this] { UpdateSummary(); }); });
    // The two status texts wrap within 50 pixels of height and start at 70 and 130, which leaves a
    // gap of 10 between them.
    for (int i = 0; i < 2; ++i) {
        zqlblOrderStatus[i] = new ZqLabel(p);
        zqlblOrderStatus[i]->setObjectName(QStringLiteral("zqlblOrderStatus(%1)").arg(i));
        zqlblOrderStatus[i]->setWordWrap(true);
        zqlblOrderStatus[i]->setGeometry(330, 70 + i * 60, 300, 50);
    }
    chkAddDelivery = new QCheckBox(QStringLiteral("Add another delivery to this order"), p);
    chkAddDelivery->setObjectName(QStringLiteral("chkAddDelivery"));
    chkAddDelivery->setGeometry(8, 220, 300, 20);
    fraOrderSubNotes = new ZqFrame(p);
    fraOrderSubNotes->setObjectName(QStringLiteral("fraOrderSubNotes"));
    fraOrderSubNotes->setGeometry(8, 250, 620, 120);
    fraOrderSubNotes->hide();
    // The input part is nested in the lower half of the notes frame, from 60 to 120. Both frames
    // start hidden, so the box for a new note can be seen only when both are shown.
    fraAddNote = new ZqFrame(fraOrderSubNotes);
    fraAddNote->setObjectName(QStringLiteral("fraAddNote"));
    fraAddNote->setGeometry(0, 60, 620, 60);
    txtAddNote = new QLineEdit(fraAddNote);
    txtAddNote->setObjectName(QStringLiteral("txtAddNote"));
    txtAddNote->setGeometry(0, 0, 620, 50);
    fraAddNote->hide();
}

// --- helpers ----------------------------------------------------------------------

void frmSalesOrders::trace(const QString& tag) const { modTrace::Trace(windowTitle() + tag); }

QString frmSalesOrders::lgs(const QString& key, const QString& english, int suffix, const QString& sub1,
                            const QString& sub2) const
{
    return GetLanguageString(key, english, suffix, sub1, sub2);
}

// The frame is what the rest of the code maximises, raises, tests for being minimised and unloads,
// instead of this widget. The const_cast is there only because FrameOf takes a non-const pointer.
QWidget* frmSalesOrders::frameWindow() const { return modForms::FrameOf(const_cast<frmSalesOrders*>(this)); }

bool frmSalesOrders::windowIsMinimised() const { return frameWindow()->isMinimized(); }

// The flag is kept in the lines object and not copied here, so the window and the lines cannot
// disagree about unsaved changes.
bool frmSalesOrders::LinesChanged() const { return m_lines->linesChanged(); }

void frmSalesOrders::setLinesChanged(bool v) { m_lines->setLinesChanged(v); }

// Page names are compared exactly, including case; an unknown name counts as not ready.
bool frmSalesOrders::PageReady(const QString& Page) const
{
    if (Page == QLatin1String("OrderWho"))
        return mblnWhoReady;
    if (Page == QLatin1String("OrderWhere"))
        return mblnWhereReady;
    if (Page == QLatin1String("OrderWhat"))
        return mblnWhatReady;
    if (Page == QLatin1String("OrderStatus"))
        return mblnStatusReady;
    return false;
}

// --- public members ------------------------------------------------------------------



QString frmSalesOrders::OrderFormatted() const
{
    // Text that is empty or not a number converts to 0 and gives 00-000000 before the delivery
    // part. The number is padded to eight digits and split before the last six: order 1234567 with
    // delivery 3 becomes 01-234567-03. A longer number widens the first part, so 123456789 starts
    // with 123-456789.
    const qlonglong n = OrderNumber().trimmed().toLongLong();
    const QString digits = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    return digits.left(digits.size() - 6) + u'-' + digits.right(6) + u'-'
           + QStringLiteral("%1").arg(int(m_save->orderSubId()), 2, 10, QLatin1Char('0'));
}

// StockLedger is the holder inside the save, and it is empty until a ledger has been prepared. A
// call before that raises error 91, the number and text Visual Basic uses for an object not set,
// so callers get an LdxError and not a null access.
Money frmSalesOrders::StockLedgerValue(const QString& ProductCode, Money Quantity)
{
    if (!StockLedger)
        throw LdxError(91, QStringLiteral("frmSalesOrders.StockLedger"),
                       QStringLiteral("Object variable or With block variable not set"));
    return StockLedger->Value(ProductCode, Quantity);
}

void frmSalesOrders::setParentForm(QWidget* form)
{
    // The old watch goes first, so the unload of an earlier opener can no longer reach this
    // window. Passing null just ends the watching.
    m_parentWatch.reset();
    m_parentForm = form;
    if (form)
        m_parentWatch = std::make_unique<ParentWatch>(form, [this] { parentUnloaded(); });
}

// Runs when the opener has closed or been destroyed. The pointer is cleared so that nothing here
// uses a form that may be gone; this window itself stays open.
void frmSalesOrders::parentUnloaded()
{
    trace(QStringLiteral(": PF_U"));
    m_parentForm = nullptr;
    // Called from the watch itself: it goes once control is back in the event loop.
    if (QObject* watch = m_parentWatch.release())
        watch->deleteLater();
}

// --- load ------------------------------------------------------------------------------

bool frmSalesOrders::LoadForm()
{
    // Form_Load runs once, however often this is called. The result tells whether the window can
    // still be used: it is false once the window has been unloaded, and a further call does not
    // load it again.
    if (!m_loaded)
        Form_Load();
    return !m_unloaded;
}

void frmSalesOrders::Form_Load()
{
    // Set before the work, so a LoadForm call made during the load does not start a second one. It
    // also means that a load that fails with an error is not repeated.
    m_loaded = true;
    // The title comes before the trace because trace() puts the window title in front of its tag.
    setWindowTitle(lgs(QStringLiteral("LitSalesOrders"), QStringLiteral("Sales Orders")) + QStringLiteral(" - ")
                   + lgs(QStringLiteral("LitNew"), QStringLiteral("New")));
    trace(QStringLiteral(": F_L"));
    // Without a Control record both rules keep the values they already had.
    if (ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control")); control && !control->Eof()) {
        mlngCostCentreRule = modDatabase::NullToLong(control->Fields(QStringLiteral("QLA_Cost_Centre_Rule")).Value());
        mlngProjectRule = modDatabase::NullToLong(control->Fields(QStringLiteral("QLA_Project_Rule")).Value());
    }
    addTasks();
    LoadCaptions();
    // The window fills the visible part of the MDI area; without an area it keeps the size set in
    // buildWindow.
    if (QMdiArea* area = modAppPublic::MdiArea()) {
        QWidget* frame = frameWindow();
        frame->setGeometry(0, 0, area->viewport()->width(), area->viewport()->height());
    }
}

// --- activation --------------------------------------------------------------------------

void frmSalesOrders::Form_Activate()
{
    // Runs at every activation. The check of the customer's status and the reconciliation come
    // first and are not limited to the first activation; the credit hold check is. Each early
    // return before the end leaves mblnActivated false on a first activation, so the first-time
    // steps remain to be done.
    modActionGuard::Run(*this, "Form_Activate", [this] {
        trace(QStringLiteral(": F_A"));
        if (!mblnActivated)
            frameWindow()->showMaximized();
        // Only an order that already has a number and a customer record positioned on a row is
        // checked. A status above 1 brings the message; edit mode 0 then closes the window, while
        // any other mode goes on with the order still open.
        const ado::RecordsetPtr& customer = m_customer->record();
        if (!OrderNumber().isEmpty() && customer && !customer->BOF() && !customer->Eof()
            && modDatabase::NullToLong(customer->Fields(QStringLiteral("Status")).Value()) > 1) {
            QString prompt = lgs(QStringLiteral("Order0069"), QStringLiteral("The customer account is not active."));
            LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
            if (mintEditMode == 0) {
                Unload();
                return;
            }
        }
        // The value noted when the lines were loaded must equal the total now shown, to the last
        // digit: 120.00 against 119.99 stops the order. A noted value of zero or less is not
        // compared. After a match the value is dropped, so that later edits to the lines are not
        // taken for an error.
        if (mcurLoadedLinesValue > Money()) {
            if (Money::fromVariant(zqnoTotalValue->Value()) != mcurLoadedLinesValue) {
                QString prompt = QStringLiteral("Unable to proceed with Order ") + OrderFormatted()
                                 + QStringLiteral(", a serious reconciliation error has occurred.");
                // Traced before the report is attempted, so the text is kept even if no report can
                // be made.
                modTrace::Trace(QStringLiteral("CreateErrorReport: ") + prompt);
                try {
                    modAppPublic::CreateErrorReport(prompt);
                } catch (const LdxError& e) {
                    // No report could be made: the text at least, and why.
                    modTrace::Trace(QStringLiteral("CreateErrorReport failed: ") + e.description());
                    LDXForm->MsgBoxZq(prompt, MessageRoutine::Critical);
                }
                if (QWidget* main = modSession::MainWindow())
                    main->showMinimized();
                // Returns right after the unload, since the steps below would work on a closed
                // window.
                Unload();
                return;
            }
            forgetLoadedLinesValue();
        }
        if (mblnActivated)
            return;
        // Asked on the first activation only, in edit mode 0 and with a customer chosen; a null
        // bound value means there is no customer to check.
        if (mintEditMode == 0 && !modDatabase::IsNull(zqddCustomer->BoundValue()))
            IsOnCreditHold(true);
        // Set last, so an error in a step above leaves it false and the next activation goes
        // through the first-time steps again.
        mblnActivated = true;
    });
}

// --- closing --------------------------------------------------------------------------------

bool frmSalesOrders::Unload() { return modForms::UnloadForm(frameWindow(), m_unloading, m_unloaded); }

// CloseRequested gets the two unload flags and two steps: the question, which returns true to keep
// the window open, and the unload proper.
void frmSalesOrders::closeEvent(QCloseEvent* e)
{
    modForms::CloseRequested(
        e, m_unloaded, m_unloading,
        [this](int mode) {
            // Starts as false, so a path through Form_QueryUnload that sets nothing lets the close
            // go on.
            bool cancel = false;
            Form_QueryUnload(cancel, mode);
            return cancel;
        },
        [this] { Form_Unload(); });
}

void frmSalesOrders::Form_QueryUnload(bool& Cancel, int UnloadMode)
{
    modActionGuard::Run(*this, "Form_QueryUnload", [&] {
        trace(QStringLiteral(": F_QU"));
        // No question is asked when there is no order row, in an edit mode other than 0, or when
        // the program itself closes the window. The lines' flag is cleared because their changes
        // are given up in these cases.
        if (!dbsOrder->Recordset() || mintEditMode != 0 || UnloadMode == modForms::UnloadByProgram) {
            m_lines->setLinesChanged(false);
            return;
        }
        // The header, the delivery row and the lines each track their own changes; all three must
        // be unchanged to close without a question.
        if (!dbsOrder->DataChanged() && !dbsOrderSub->DataChanged() && !m_lines->linesChanged())
            return;
        // The window is restored and raised first, so that the user can see which order the
        // question is about.
        QWidget* frame = frameWindow();
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        // An order without a number has not been saved yet, so the user is only asked whether to
        // cancel it, and No keeps the window open. An order with a number gets the save question,
        // with one step that saves and one that discards; a false result keeps the window open.
        if (OrderNumber().isEmpty()) {
            QString prompt = lgs(QStringLiteral("MsgCancelOrder"), QStringLiteral("Are you sure you want to cancel this Order?"));
            if (LDXForm->MsgBoxZq(prompt, MessageRoutine::YesNo | MessageRoutine::Exclamation) == MessageRoutine::No) {
                Cancel = true;
                return;
            }
        } else if (!modSaveQuestion::AskOnClose(*this, *LDXForm, [this] { return SaveOrder(false); },
                                                [this] {
                                                    dbsOrder->setRecordset(nullptr);
                                                    dbsOrderSub->Cancel();
                                                    dbsOrder->Cancel();
                                                })) {
            Cancel = true;
            return;
        }
        // Reached only when the close goes ahead; the refusals above return before it and leave
        // the flag as it was.
        m_lines->setLinesChanged(false);
    });
}

void frmSalesOrders::Form_Unload()
{
    trace(QStringLiteral(": F_U"));
    // Set before the registry step, so the window counts as unloaded whether or not that step
    // succeeds. From here on LoadForm returns false and activations are ignored.
    m_unloaded = true;
    modActionGuard::Run(*this, "Form_Unload", [this] {
        modRegFunctions::RegKey key;
        modRegFunctions::OpenOrCreateRegKey(Registry::Root::CurrentUser,
                                            modAppPublic::ProgramKey(modAppPublic::ProgramTitle()),
                                            modRegFunctions::KEY_ALL_ACCESS_USED, key);
        // The catalogue's sort order is kept for the current user, under the program's own key.
        modRegFunctions::SetRegString(key, QStringLiteral("Products Sort By"), m_catalogue->sortBy());
    });
    // Sent last, when m_unloaded is already true. The object still exists at this point, so a
    // receiver can read from it.
    emit Unloaded();
}

