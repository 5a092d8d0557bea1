// The sales order window's side bar, language captions, summary strip,
// window caption and layout.

#include "sales/frmSalesOrders.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqLine.h"
#include "controls/widgets/ZqText.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "services/clsLanguage.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {

// One row of the side bar's task table. addTasks turns each row into a task when the window's mode
// and settings allow it, and TaskClick looks rows up again by key, so a row's key ties the drawn
// task to what a click does. Rows with listTask set lead to a menu item of the main window; the
// others belong to this window's own pages.
struct TaskRow {
    const char* key;
    const char* captionKey;
    const char* english;
    int indent;
    bool listTask;
    // Passed to the main window's menu handler when the task is clicked, so it has to stay in step
    // with that menu's numbering. Rows that are not list tasks hold -1, which TaskClick never
    // sends because it tests listTask first.
    int menuIndex; // the Sales menu item of a list task
    // Null for rows that open no separate window; addTasks then treats the row as available.
    const char* form = nullptr; // the window the menu item opens
};

// Table order is side bar order. The four page rows must stay together, from OrderWho to
// OrderStatus, because TaskClick resets everything between those two by index.
const TaskRow Tasks_[] = {
    {"NewOrder", "OrderTask0001", "Create a Sales Order", 0, false, -1},
    {"OrderWho", "LitCustomer", "Customer", 1, false, -1},
    {"OrderWhere", "LitDeliveryDetails", "Delivery Details", 1, false, -1},
    {"OrderWhat", "LitProducts", "Products", 1, false, -1},
    {"OrderStatus", "LitOrderStatus", "Order Status", 1, false, -1},
    {"Draft", "OrderTask0021", "Draft Orders", 0, true, 2, "frmSalesOrderEnquiry"},
    {"Quotations", "OrderTask0055", "Quotations", 0, true, 3, "frmSalesOrderEnquiry"},
    {"OnHold", "OrderTask0031", "Orders On Hold", 0, true, 4, "frmSalesOrderEnquiry"},
    {"InPicking", "OrderTask0041", "Orders In Picking", 0, true, 5, "frmSalesOrderEnquiry"},
    {"Enquiry", "OrderTask0051", "Order Enquiry", 0, true, 7, "frmSalesOrderEnquiry"},
    {"DetailEnquiry", "OrderTask0052", "Order Detail Enquiry", 0, true, 8, "frmSalesOrderEnquiry"},
    {"SalesStatistics", "OrderTask0054", "Sales Statistics", 0, true, 10, "frmSalesStatistics"},
    {"ProductAnalysis", "OrderTask0053", "Product Sales Analysis", 0, true, 11, "frmProductSalesEnquiry"},
};

// Separates the steps of the order from the other tasks: addTasks starts these hidden, and
// TaskClick sends them to GoToPage instead of the menu.
bool isPageKey(const QString& key)
{
    return key == QLatin1String("OrderWho") || key == QLatin1String("OrderWhere") || key == QLatin1String("OrderWhat")
           || key == QLatin1String("OrderStatus");
}

// Qt reads a single "&" in label or button text as a shortcut marker, so "Smith & Sons" has to be
// passed as "Smith && Sons" to show the ampersand.
QString doubledAmpersands(QString text)
{
    if (text.contains(u'&'))
        text.replace(u'&', QStringLiteral("&&"));
    return text;
}

QString oneLine(QString text)
{
    // Most texts are one line already.
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // The two-character break goes first. "High St\r\nLeeds" then becomes "High St, Leeds";
    // replacing the single characters first would give "High St, , Leeds".
    text.replace(QLatin1String("\r\n"), QLatin1String(", "));
    text.replace(u'\n', QLatin1String(", "));
    text.replace(u'\r', QLatin1String(", "));
    return text;
}

// Form_Resize does its arithmetic in twips while widget geometry is in pixels, so measures pass
// through here on the way in and through Twips::toPixelsX or toPixelsY on the way out.
int tw(int pixels) { return Twips::fromPixelsX(pixels); }

// The main window that owns the Sales menu.
QObject* mainWindow()
{
    // The window around the MDI area is preferred; the session's main window is the fallback when
    // there is no such area. Callers still test the result for null.
    if (QMdiArea* area = modAppPublic::MdiArea())
        return area->window();
    return modSession::MainWindow();
}

} // namespace

// --- side bar ------------------------------------------------------------------------

void frmSalesOrders::addTasks()
{
    Tasks* tasks = tasksSideBar->tasks();
    const bool picking = modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"));
    for (const TaskRow& row : Tasks_) {
        const QString key = QString::fromLatin1(row.key);
        // List tasks are offered only in edit mode 0, and the picking list also needs its
        // application setting. Skipped rows never become tasks, so code that fetches tasks by key
        // can count only on NewOrder and the page rows.
        if (row.listTask && (mintEditMode != 0 || (key == QLatin1String("InPicking") && !picking)))
            continue;
        // A list whose window is not built yet is shown without its link, as its menu item is disabled.
        const bool available = !row.form || modForms::IsFormAvailable(QString::fromLatin1(row.form));
        // Page tasks start invisible and are brought out by TaskClick when a new order is begun. A
        // list task whose window is unavailable is added as inactive, and the remaining ones act
        // as menu items.
        tasks->Add(key, lgs(QString::fromLatin1(row.captionKey), QString::fromLatin1(row.english)), row.indent, tbtRight,
                   isPageKey(key) ? tsNotVisible : available ? tsMenuItem : tsInactive);
    }
}

void frmSalesOrders::TaskClick(Task* task)
{
    modActionGuard::Run(*this, "TaskClick", [&] {
        if (!task)
            return;
        const QString key = task->Key();
        if (key == QLatin1String("NewOrder")) {
            task->setBulletType(tbtDown);
            task->setState(tsActiveItem);
            Tasks* tasks = tasksSideBar->tasks();
            // The range is taken from the tasks' positions, not from fixed numbers, so rows may be
            // added above it without harm. All four steps become inactive before GoToPage opens
            // the first one.
            const int first = tasks->Item(QStringLiteral("OrderWho"))->Index();
            const int last = tasks->Item(QStringLiteral("OrderStatus"))->Index();
            for (int i = first; i <= last; ++i)
                tasks->Item(i)->setState(tsInactive);
            GoToPage(QStringLiteral("OrderWho"));
            return;
        }
        if (isPageKey(key)) {
            GoToPage(key);
            return;
        }
        for (const TaskRow& row : Tasks_)
            if (row.listTask && key == QLatin1String(row.key)) {
                // The handler is found by name at run time, so renaming it or changing its int
                // parameter still compiles but breaks the click. Without a main window the click
                // does nothing.
                if (QObject* main = mainWindow())
                    QMetaObject::invokeMethod(main, "mnuSalesOrdersSub_Click", Q_ARG(int, row.menuIndex));
                return;
            }
    });
}

// --- captions ------------------------------------------------------------------------

void frmSalesOrders::LoadCaptions()
{
    trace(QStringLiteral(": FLS"));
    // A starting title only: UpdateSummary replaces it with one built from the customer and order
    // number.
    setWindowTitle(lgs(QStringLiteral("LitSalesOrders"), QStringLiteral("Sales Orders")) + QStringLiteral(" - ")
                   + lgs(QStringLiteral("LitNew"), QStringLiteral("New")));
    LDXFormHeader->setCaptionLeft(lgs(QStringLiteral("LitSalesOrders"), QStringLiteral("Sales Orders")));
    zqddCustomer->setColumnCaptions(lgs(QStringLiteral("LitAccountNameSubledger"), QStringLiteral("Account Name"))
                                    + u';' + lgs(QStringLiteral("LitAccount"), QStringLiteral("Account")));
    cmdNext->setText(lgs(QStringLiteral("cmdNext"), QStringLiteral("&Next >")));
    cmdBack->setText(lgs(QStringLiteral("cmdBack"), QStringLiteral("< &Back")));
    cmdAddToOrder->setText(lgs(QStringLiteral("POrderCmd0001"), QStringLiteral("Add to Order")));
    cmdReport->setText(lgs(QStringLiteral("cmdViewDocs"), QStringLiteral("View Documents"), tsEllipsis));
    cmdReturns->setText(lgs(QStringLiteral("Ordercmd0005"), QStringLiteral("View Returns"), tsEllipsis));
    chkAddDelivery->setText(lgs(QStringLiteral("Order0016"), QStringLiteral("Add another delivery to this order")));
    zqtxtProduct->setDefaultText(
        lgs(QStringLiteral("Order0026"), QStringLiteral("Type here to find a Product by Code or Description")));
    zqchkShowLinePrices->setCaption(lgs(QStringLiteral("Order0097"), QStringLiteral("Hide Product Prices on Invoice document")));
    // Edit mode 0 still has an entry to abandon, hence Cancel; in the other modes the button reads
    // Close.
    cmdCancel->setText(mintEditMode == 0 ? lgs(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"))
                                         : lgs(QStringLiteral("cmdClose"), QStringLiteral("Close")));
    optPORefBlank->setText(lgs(QStringLiteral("Order0045"), QStringLiteral("No P.O. Reference")));
    // Runs after the texts are set, because the width follows the translated caption: a hint of
    // 100 gives 116 pixels, while a hint of 60 gives 76 and is raised to 90. Form_Resize places
    // the footer buttons from these widths.
    for (QPushButton* b : {cmdNext, cmdBack, cmdCancel, cmdReport, cmdReturns, cmdAddToOrder})
        b->resize(std::max(90, b->sizeHint().width() + 16), b->height());

    QString homeCountry;
    // With no control record the code stays empty, and the country test below is made with an
    // empty string.
    if (ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control")); control && !control->Eof())
        homeCountry = control->Fields(QStringLiteral("Country_Code")).Value().toString().trimmed();
    // For a home country outside the EC the caption changes to the general tax wording, and the
    // customer's VAT registration number disappears together with its label.
    if (!modLDX::IsECCountry(homeCountry)) {
        zlblInfo(30)->setCaption(lgs(QStringLiteral("LitTax"), QStringLiteral("Tax"), tsColon));
        zlblInfo(15)->hide();
        txtCustVATRegNo->hide();
    }
    const QString weekdays = modAppPublic::GetWeekdayNames();
    for (TDBDate* d : {c1PODate, c1dDespatchDate, c1dReviewDate})
        d->setWeekdayNames(weekdays);
}

// --- summary strip and caption ----------------------------------------------------------

void frmSalesOrders::UpdateSummary()
{
    trace(QStringLiteral(": USD"));
    const QString customer = zqddCustomer->Text();
    lblSmryCustomer->setCaption(doubledAmpersands(customer));
    lblSmryCustInvoiceAddress->setCaption(doubledAmpersands(oneLine(txtInvoiceAddress->text())));
    // A typed buyer name wins over the dropdown; the dropdown's text is used only while the name
    // box is empty.
    const QString buyer = txtBuyerName->text().isEmpty() ? zqddBuyer->Text() : txtBuyerName->text();
    lblSmryBuyer->setCaption(doubledAmpersands(buyer));
    lblSmryCustDelivAddress->setCaption(doubledAmpersands(oneLine(txtDeliveryAddress->text())));
    lblSmryWarehouse->setCaption(doubledAmpersands(zqddWarehouse->Text()));
    // A null date clears the label instead of showing whatever text the date control holds.
    lblSmryDespatchDate->setCaption(c1dDespatchDate->ValueIsNull() ? QString() : doubledAmpersands(c1dDespatchDate->Text()));

    // Window titles show "&" as written: doubling is for the labels only.
    QString caption = lgs(QStringLiteral("LitSalesOrders"), QStringLiteral("Sales Orders"));
    // Each part brings its own separator, so a missing one leaves no stray punctuation: both give
    // "Sales Orders - customer, number", and a number alone gives "Sales Orders, number".
    if (!customer.isEmpty())
        caption += QStringLiteral(" - ") + customer;
    if (!OrderNumber().isEmpty())
        caption += QStringLiteral(", ") + OrderFormatted();
    setWindowTitle(caption);
}

// --- layout -----------------------------------------------------------------------------

void frmSalesOrders::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Layout reads both widgets, so a resize that comes before they exist is passed to the base
    // class only.
    if (tasksSideBar && fraxOrder)
        Form_Resize();
}

void frmSalesOrders::Form_Resize()
{
    // Below these limits the layout is left as it was, since the subtractions further down could
    // give useless sizes. With a side bar 200 pixels wide, nothing moves until the window is at
    // least 400 wide.
    if (windowIsMinimised() || width() < 2 * tasksSideBar->width()
        || height() < 2 * zqfraSummary->height() + LDXFormHeader->height())
        return;
    tasksSideBar->setGeometry(0, 0, tasksSideBar->width(), height());
    LDXFormHeader->setGeometry(tasksSideBar->width(), 0, width() - tasksSideBar->width(), LDXFormHeader->height());

    // W and H are the room to the right of and below the order frame's top left corner, in twips.
    const int W = tw(width()) - tw(fraxOrder->x());
    const int H = tw(height()) - tw(fraxOrder->y());
    // Controls are laid out for at least this size, while the frame itself later takes the real W
    // and H. With W at 10000, the buttons are still placed for 12150, so they do not crowd
    // together in a small window.
    const int Wc = std::max(W, 12150), Hc = std::max(H, 8895);
    const int gapX = int(modAppPublic::GetGapX()), gapY = int(modAppPublic::GetGapY());
    zqlnHeaderSep->resize(Twips::toPixelsX(Wc), zqlnHeaderSep->height());
    zqlnFooterSep->resize(Twips::toPixelsX(Wc), zqlnFooterSep->height());

    using modAppPublic::PositionControl;
    // The right-hand buttons form a chain: Back is placed from the new x of Next, and Cancel from
    // the new x of Back. Changing the order would make a button use its neighbour's old position.
    PositionControl(cmdNext, -1, -1, Wc, Hc, true, true, true, true);
    PositionControl(cmdBack, -1, -1, tw(cmdNext->x()), Hc, true, true, true, true);
    PositionControl(cmdCancel, -1, -1, tw(cmdBack->x()) - gapX, Hc, true, true, true, true);
    PositionControl(cmdReport, 0, -1, -1, Hc, true, true, true, true);
    // Starts one gap after the right edge of the report button, which therefore has to be placed
    // first.
    PositionControl(cmdReturns, tw(cmdReport->x()) + tw(cmdReport->width()) + gapX, -1, -1, Hc, true, true, true, true);
    zqlnFooterSep->move(zqlnFooterSep->x(), Twips::toPixelsY(tw(cmdNext->y()) - gapY));

    fraxOrder->resize(Twips::toPixelsX(W), Twips::toPixelsY(H));

    // The status frame ends level with the right edge of Next and one gap above the footer line,
    // so both must already be in their final places.
    const int statusRight = tw(cmdNext->x() + cmdNext->width());
    const int statusBottom = tw(zqlnFooterSep->y()) - gapY;
    fraxOrderStatus->resize(Twips::toPixelsX(statusRight - tw(fraxOrderStatus->x())),
                            Twips::toPixelsY(statusBottom - tw(fraxOrderStatus->y())));
    // Comes last because it is positioned against the status frame's new width and height.
    PositionControl(zqlblOrderStatus[1], -1, -1, tw(fraxOrderStatus->width()), tw(fraxOrderStatus->height()), true,
                    true, true, true);
}
