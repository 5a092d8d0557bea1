// Opening a stored delivery in the sales order window: the header, the
// delivery and its lines loaded and bound, the edit mode the stored status
// leaves, the external-order fields and notes, the ordered-lines grid, the
// captions and the side bar. A delivery that cannot be loaded closes the
// new window after a message.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace salesform;

namespace {

// An amount of a row, null read as 0.
Money amount(const QVariant& v) { return modDatabase::NullToCurrency(v); }
QString money(const QVariant& v) { return amount(v).toPlainString(); }

// A statement of the own schema with "?" values, static cursor (forward-only
// when asked), opened with the lock type; the text is traced first.
ado::RecordsetPtr openRows(const QString& sql, const QVariantList& values, ado::LockTypeEnum lock,
                           ado::CursorTypeEnum cursor = ado::adOpenStatic)
{
    // Traced before the open, so the statement is on record even when the open throws. The trace
    // shows the question marks, not the bound values.
    modTrace::Trace(sql);
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    // The placeholders are positional, so the values must come in the order of the question marks.
    // An int goes as adInteger and anything else as text: the delivery key of company, order
    // number and sub id 2 becomes varchar, varchar, integer.
    for (const QVariant& value : values)
        command.Parameters().Append(ado::Command::CreateParameter(
            {}, value.typeId() == QMetaType::Int ? ado::adInteger : ado::adVarChar, ado::adParamInput, 0, value));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(command, cursor, lock);
    return rs;
}

// The three placeholders take company, order number and sub id in that order, as deliveryKey holds
// them. The text starts with a space and ends open, so callers can append a further And or an
// Order By.
QString deliveryWhere()
{
    return QStringLiteral(" Where Company = ? And Order_Number = ? And Order_Sub_Id = ?");
}

// The order as the messages name it, before the window has taken it.
QString orderText(const QString& OrderNumber, int OrderSubId)
{
    // The sub id is filled with zeros to two digits: number "1234" with sub id 2 gives 1234-02. A
    // longer id is not cut, so 123 gives 1234-123.
    return OrderNumber.trimmed() + u'-' + QStringLiteral("%1").arg(OrderSubId, 2, 10, QLatin1Char('0'));
}

} // namespace

// Adds the controls that opening a stored order needs. Each gets a frame as its parent, which owns
// and deletes it, so the frames and both buttons must exist before this runs. A second run would
// add second copies and connect the clicks twice.
void frmSalesOrders::buildOpenControls()
{
    fraOrigCustName = new ZqFrame(fraxOrderWho);
    fraOrigCustName->setObjectName(QStringLiteral("fraOrigCustName"));
    fraOrigCustName->setBorderStyle(bsNone);
    fraOrigCustName->setGeometry(470, 190, 330, 24);
    auto* caption = new ZqLabel(fraOrigCustName);
    caption->setObjectName(QStringLiteral("lblOrigCustName"));
    caption->setCaption(lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer"), tsColon));
    caption->setGeometry(0, 2, 106, 18);
    txtOrigCustName = new QLineEdit(fraOrigCustName);
    txtOrigCustName->setObjectName(QStringLiteral("txtOrigCustName"));
    txtOrigCustName->setReadOnly(true);
    txtOrigCustName->setGeometry(110, 0, 220, 21);
    // Hidden until loadExistingOrder finds an original customer name to show in it.
    fraOrigCustName->hide();

    txtOrderSubNotes = new QPlainTextEdit(fraOrderSubNotes);
    txtOrderSubNotes->setObjectName(QStringLiteral("txtOrderSubNotes"));
    txtOrderSubNotes->setReadOnly(true);
    txtOrderSubNotes->setGeometry(0, 0, 620, 56);

    // Passing this as the context object ends the connection when the window is destroyed, so the
    // lambda cannot run on a window that is gone.
    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    connect(cmdReturns, &QPushButton::clicked, this, [this] { cmdReturns_Click(); });
}

// Returns true once loadExistingOrder has run to its end. An exception from the load is turned
// into a trace line and a message, after which the window is unloaded and false is returned, so a
// caller must not go on using the window after false.
bool frmSalesOrders::OpenExistingOrder(const QString& OrderNumber, int OrderSubId, int EditMode)
{
    // This stands outside the try, so an error while the form itself loads passes to the caller
    // and does not reach the message below.
    if (!m_loaded)
        LoadForm();
    QString failure;
    try {
        loadExistingOrder(OrderNumber, OrderSubId, EditMode);
        return true;
    } catch (const LdxError& e) {
        failure = QString::number(e.number()) + QStringLiteral(": ") + e.description();
    } catch (const std::exception& e) {
        // An exception that is not an LdxError has no number of its own and is reported under 0,
        // which keeps the "number: text" form of the message.
        failure = QStringLiteral("0: ") + QString::fromLocal8Bit(e.what());
    }
    NormalPointer();
    modTrace::Trace(windowTitle() + QStringLiteral(": OEO failed: ") + failure);
    QString prompt = QStringLiteral("Unable to open Order ") + orderText(OrderNumber, OrderSubId) + u'.'
                     + QStringLiteral("\r\n\r\n") + failure;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Critical);
    // Cleared before Unload, so code that runs during the unload finds 0 here.
    mlngOpenedExisting = 0;
    Unload();
    return false;
}

// Loads in a fixed order: key and mode, header, delivery, external-order flags, then each page's
// set-up together with its data, and the captions last. It throws when a record is missing and
// undoes nothing, because OpenExistingOrder closes the half-filled window.
void frmSalesOrders::loadExistingOrder(const QString& OrderNumber, int OrderSubId, int EditMode)
{
    trace(QStringLiteral(": OEO - ") + OrderNumber + u'-' + QString::number(OrderSubId));
    BusyPointer();
    // The destructor restores the pointer on a normal end and on each throw below.
    struct Normal {
        ~Normal() { frmSalesOrders::NormalPointer(); }
    } normal;

    // Key and mode must be in place before the first setUpPage call, which tells a stored order
    // from a new one by its number and locks fields by mintEditMode.
    m_save->setOrderNumber(OrderNumber);
    m_save->setOrderSubId(OrderSubId);
    mintEditMode = EditMode;
    // With the batch lock, edits stay in the recordset until a batch update writes them; any mode
    // other than 0 gets rows that cannot be changed.
    ado::LockTypeEnum lock = EditMode != 0 ? ado::adLockReadOnly : ado::adLockBatchOptimistic;

    const QString own = modDatabase::OwnSchema();
    const QString company = modSession::SessionCompany();
    const QVariantList orderKey = {company, OrderNumber};
    const QVariantList deliveryKey = {company, OrderNumber, OrderSubId};
    const QString notFound = QStringLiteral(" not found.");

    ado::RecordsetPtr header = openRows(QStringLiteral("Select * From ") + own
                                            + QStringLiteral(".Orders Where Company = ? And Order_Number = ?"),
                                        orderKey, lock);
    if (header->Eof())
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesOrders.OpenExistingOrder"),
                       QStringLiteral("Order ") + OrderNumber + notFound);
    ado::RecordsetPtr delivery = openRows(QStringLiteral("Select * From ") + own + QStringLiteral(".Order_Sub") + deliveryWhere(),
                                          deliveryKey, lock);
    if (delivery->Eof())
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesOrders.OpenExistingOrder"),
                       QStringLiteral("Delivery ") + orderText(OrderNumber, OrderSubId) + notFound);

    // The stored status can only narrow the mode asked for: it may turn editing into enquiry,
    // never enquiry into editing.
    const int status = int(modDatabase::NullToLong(delivery->Fields(QStringLiteral("Order_Sub_Status")).Value()));
    if (EditMode == 0) {
        if (status == 0 || status == 5 || status == 10 || status == 20) {
            // Statuses 0, 5, 10 and 20 stay editable, but 20 locks the warehouse. For status 10 it
            // is enabled here, yet setUpPage disables it again when the order is external.
            modAppPublic::EnableControl(zqddWarehouse, status != 20, false);
        } else {
            // For example, status 30 asked for with mode 0 opens as an enquiry. Header and
            // delivery are already open with the batch lock by now; the lines and notes opened
            // later use the read-only one.
            mintEditMode = 1;
            lock = ado::adLockReadOnly;
        }
    }
    mintOrderStatusOriginal = status;

    // These flags must be known before the page set-ups, which hide and lock controls by
    // mblnExternalOrder. A header with a non-empty Ext_Order_Number counts as external. With the
    // setting off, the flags keep the values they had.
    if (modLDX::GetApplicationSetting(QStringLiteral("LDXInterface Enabled"))) {
        mOrderLanguage = int(modDatabase::NullToLong(header->Fields(QStringLiteral("Language_Id")).Value()));
        mblnExternalOrder = !text(header->Fields(QStringLiteral("Ext_Order_Number")).Value()).isEmpty();
        mblnExtOrderNonQLA = modDatabase::NullToLong(delivery->Fields(QStringLiteral("Payment_Status")).Value()) == 1;
    }

    // Header: the customer page is set up around the binding (the delivery's
    // source holds no rows meanwhile, so the set-up opens no empty one).
    dbsOrder->setRecordset(std::make_shared<ado::Recordset>());
    // An empty recordset is enough, since setUpPage only asks whether the source has one. With
    // none it would open a row-less select and add a new row to it.
    dbsOrderSub->setRecordset(std::make_shared<ado::Recordset>());
    {
        // The customer record is read once, for the list and the page.
        struct Opening {
            // The guard is built before beginOpening is called, so endOpening also runs when the
            // set-up or the binding throws.
            clsSalesOrderCustomer& customer;
            ~Opening() { customer.endOpening(); }
        } opening{*m_customer};
        m_customer->beginOpening(text(header->Fields(QStringLiteral("Account")).Value()));
        // Status 0 is passed as the draft flag, which together with edit mode 0 leaves the P.O.
        // reference, its date and the order method open to change.
        setUpPage(QStringLiteral("OrderWho"), status == 0, false);
        // Bound after the set-up, when the customer, country and order-method lists have their
        // rows.
        dbsOrder->setRecordset(header);
    }

    if (mblnExternalOrder && !mblnExtOrderNonQLA) {
        txtOrigCustName->setText(translated(text(header->Fields(QStringLiteral("Orig_Cust_Name")).Value())));
        fraOrigCustName->setVisible(!txtOrigCustName->text().isEmpty());
    }

    // Delivery: another user's change to the row stops the save.
    dbsOrderSub->setAutoOverwriteChanges(false);
    dbsOrderSub->setRecordset(std::make_shared<ado::Recordset>());
    // This set-up selects a default delivery method and warehouse and zeroes the totals. The
    // stored delivery is therefore bound after it; the other way round, the defaults would come
    // last.
    setUpPage(QStringLiteral("OrderWhere"), false, false);
    dbsOrderSub->setRecordset(delivery);
    m_save->setOrderSubId(int(modDatabase::NullToLong(delivery->Fields(QStringLiteral("Order_Sub_Id")).Value())));
    m_save->setInvoiceNumber(text(delivery->Fields(QStringLiteral("Invoice_Number")).Value()).trimmed());
    m_customer->setDeliveryCountry(text(delivery->Fields(QStringLiteral("Country_Code")).Value()));

    // The lines must be handed over before the products page is set up, because setUpPage opens
    // empty line records when there are none. The sort by Order_Line_Id also fixes the order of
    // the grid rows.
    m_lines->setRecords(openRows(QStringLiteral("Select * From ") + own + QStringLiteral(".Order_Sub_Lines") + deliveryWhere()
                                    + QStringLiteral(" Order By Order_Line_Id"),
                                deliveryKey, lock));
    setUpPage(QStringLiteral("OrderWhat"), false, false);
    // Runs after the page set-up, whose InitProductsOrdered call prepares the grid that receives
    // the rows.
    fillOrderedLines();

    if (mblnExternalOrder) {
        txtOrderSubNotes->clear();
        // Only notes of type 1 are read, highest note id first.
        m_save->setNotes(openRows(QStringLiteral("Select * From ") + own + QStringLiteral(".Order_Sub_Notes") + deliveryWhere()
                                        + QStringLiteral(" And Order_Note_Type = 1 Order By Order_Note_Id Desc"),
                                    deliveryKey, lock));
        const clsPublic* pub = GetSharedPublic();
        const QString format = (pub ? pub->GetShortDateFormat() : QStringLiteral("dd/mm/yy")) + QStringLiteral(" hh:mm");
        QStringList lines;
        for (ado::Recordset& notes = *m_save->notes(); !notes.Eof(); notes.MoveNext())
            lines << vbFormat(notes.Fields(QStringLiteral("date_added")).Value(), format) + QStringLiteral(": ")
                         + translated(text(notes.Fields(QStringLiteral("Comments")).Value()));
        // The loop has left the records past the end; they go back to the first row for later use.
        // The count is tested because MoveFirst fails on an empty recordset.
        if (m_save->notes()->RecordCount() > 0)
            m_save->notes()->MoveFirst();
        txtOrderSubNotes->setPlainText(lines.join(u'\n'));
    }

    setUpPage(QStringLiteral("OrderStatus"), false, false);

    QString left = lgs(QStringLiteral("LitSalesOrder"), QStringLiteral("Sales Order")) + QStringLiteral(" - ")
                   + GetOrderStatusName(GetOrderStatus_Original()) + QStringLiteral(", ") + OrderFormatted();
    // Only mode 1 gets the enquiry captions and the returns button, while the pages lock their
    // fields for any mode other than 0.
    const bool readOnly = mintEditMode == 1;
    if (readOnly) {
        const QString invoice = text(delivery->Fields(QStringLiteral("Invoice_Number")).Value()).trimmed();
        // An invoice number of 5001 adds " (Invoice No. 5001)" to the caption in English; a blank
        // one adds nothing.
        if (!invoice.isEmpty())
            left += QStringLiteral(" (") + lgs(QStringLiteral("Order0028"), QStringLiteral("Invoice No.")) + u' ' + invoice
                    + u')';
        LDXFormHeader->setCaptionRight(lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")));
        // Distinct gives one row per return, however many of its lines belong to this delivery.
        // The recordset stays open in the member, and here only its Eof is read to decide whether
        // the button shows.
        mrsReturns = openRows(QStringLiteral("Select Distinct Return_Number From ") + own + QStringLiteral(".Return_Lines")
                                  + deliveryWhere() + QStringLiteral(" Order By Return_Number"),
                              deliveryKey, ado::adLockReadOnly, ado::adOpenForwardOnly);
        cmdReturns->setVisible(!mrsReturns->Eof());
    }
    LDXFormHeader->setCaptionLeft(left);

    Tasks* tasks = tasksSideBar->tasks();
    const int first = tasks->Item(QStringLiteral("OrderWho"))->Index();
    const int last = tasks->Item(QStringLiteral("OrderStatus"))->Index();
    // Both ends are included, so this relies on the page tasks standing next to each other in the
    // side bar, from OrderWho to OrderStatus.
    for (int i = first; i <= last; ++i)
        tasks->Item(i)->setState(tsMenuItem);
    Task* order = tasks->Item(QStringLiteral("NewOrder"));
    order->setState(tsActiveItem);
    order->setCaption(readOnly ? lgs(QStringLiteral("OrderTask0003"), QStringLiteral("Enquire on an Order"))
                               : lgs(QStringLiteral("OrderTask0002"), QStringLiteral("Edit an Existing Order")));

    // The four pages are set up by now, so GoToPage finds this one ready and only switches the
    // frame, the buttons and the side bar.
    GoToPage(QStringLiteral("OrderWho"));
    // Set as the last step, so it stays untouched when anything above throws.
    mlngOpenedExisting = 1;
}

void frmSalesOrders::forgetLoadedLinesValue() { mcurLoadedLinesValue = Money(); }

// Adds one grid row per line record, joining the stored line with its product from the cache, and
// sums the line values. It needs mrsOrderSubLines set and standing on its first row, and puts it
// back there at the end.
void frmSalesOrders::fillOrderedLines()
{
    FlexGrid& fg = *fgProductsOrdered;
    ado::Recordset& products = modCacheLookup::LookupRows(QStringLiteral("Products"));
    const bool editable = mintEditMode == 0;
    // Grid columns are found by key, so their order in the grid may change without touching this
    // method.
    const auto col = [&fg](const char* key) { return fg.colIndex(QString::fromLatin1(key)); };
    const auto set = [&fg](int row, int c, const QString& value) { fg.setTextMatrix(row, c, value); };
    const int cGroupId = col("Product_Group_Id"), cGroupName = col("Product_Group_Name"), cCode = col("Product_Code"),
              cName = col("Product_Name"), cVATCode = col("VAT_Code"), cRate = col("VAT_Rate"), cVAT = col("VAT_Amount"),
              cNet = col("Unit_Price_Net"), cGross = col("Unit_Price_Gross"), cQty = col("Ordered_Qty"),
              cDisc = col("Discount"), cValue = col("Line_Value_Net"), cService = col("Is_Service"),
              cRevenue = col("Revenue_Account"), cCentre = col("Cost_Centre"), cProject = col("Project"),
              cAllow = col("Allow_Order_Price"), cUnitWeight = col("Unit_Weight"), cLineWeight = col("Line_Weight"),
              cComments = col("Comments");
    bool hasComments = false;
    mcurLoadedLinesValue = Money();
    ado::Recordset& lines = *mrsOrderSubLines;
    // The columns of both recordsets, looked up once.
    enum Line { Code, VATCode, Rate, VAT, Net, Gross, Qty, Disc, Value, Revenue, Centre, Project, UnitWeight, LineWeight,
                Comments, LineFields };
    // The names must stand in the same order as the enum, which indexes them: Net is 4, and entry
    // 4 is "Unit_Price". A new column needs an entry at the same place in both; LineFields stays
    // last as the count.
    static const char* const lineNames[LineFields] = {"Product_Code", "VAT_Code",   "VAT_Rate",        "VAT_Amount",
                                                      "Unit_Price",   "Unit_Price_Gross", "Quantity",  "Discount",
                                                      "Line_Value",   "Revenue_Account",  "Cost_Centre", "Project",
                                                      "Unit_Weight",  "Line_Weight",      "Comments"};
    int at[LineFields];
    for (int i = 0; i < LineFields; ++i)
        at[i] = lines.Fields().indexOf(QString::fromLatin1(lineNames[i]));
    const auto field = [&lines, &at](Line f) { return lines.Fields(at[f]).Value(); };
    ado::Fields& pf = products.Fields();
    const int pGroup = pf.indexOf(QStringLiteral("Product_Group_Id")), pGroupName = pf.indexOf(QStringLiteral("PRODUCT_GROUP_NAME")),
              pCode = pf.indexOf(QStringLiteral("Product_Code")), pName = pf.indexOf(QStringLiteral("Product_Name")),
              pAllow = pf.indexOf(QStringLiteral("Allow_Order_Price")), pPG = pf.indexOf(QStringLiteral("PG"));
    // A product group's Service flag, read once from its row.
    QHash<int, bool> serviceOfGroup;
    for (; !lines.Eof(); lines.MoveNext()) {
        const QString code = text(field(Code));
        // The search also moves the shared product rows to the match, and the product reads below
        // depend on that position. A product missing from the cache ends the whole opening, not
        // just this line.
        if (!modCacheLookup::FindEquals(products, QStringLiteral("Product_Code"), code))
            throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesOrders.OpenExistingOrder"),
                           QStringLiteral("Product ") + code + QStringLiteral(" not found."));
        fg.setRedraw(false);
        // Inserting at the filler row's index pushes the filler down, so the lines keep their
        // order above it. The index is asked for again each time because the filler has moved.
        const int r = fillerRow();
        fg.addItem(QString(), r);
        const int groupId = int(modDatabase::NullToLong(products.Fields(pGroup).Value()));
        auto service = serviceOfGroup.constFind(groupId);
        if (service == serviceOfGroup.cend()) {
            bool flag = false;
            // The group is a child recordset of the product row. Without a row the flag stays
            // false, and that result is remembered as well.
            if (ado::RecordsetPtr group = products.Fields(pPG).chapter(); group && !group->Eof())
                flag = modDatabase::NullToLong(group->Fields(QStringLiteral("Service")).Value()) != 0;
            service = serviceOfGroup.insert(groupId, flag);
        }
        set(r, cGroupId, QString::number(groupId));
        set(r, cGroupName, translated(text(products.Fields(pGroupName).Value())));
        set(r, cCode, translated(text(products.Fields(pCode).Value())));
        set(r, cName, translated(text(products.Fields(pName).Value())));
        // An editable order takes code and rate from AddProductLine, while an enquiry shows those
        // stored with the line. The VAT amount comes from the stored line in both cases.
        if (editable) {
            QString vatCode;
            Money rate;
            AddProductLine(groupId, vatCode, rate);
            set(r, cVATCode, vatCode);
            set(r, cRate, rate.toPlainString());
        } else {
            set(r, cVATCode, text(field(VATCode)));
            set(r, cRate, money(field(Rate)));
        }
        set(r, cVAT, money(field(VAT)));
        set(r, cNet, money(field(Net)));
        // A null gross price leaves the cell empty instead of showing 0, and the same test sets
        // the prices-include-VAT flag below.
        const QVariant gross = field(Gross);
        set(r, cGross, modDatabase::IsNull(gross) ? QString() : money(gross));
        set(r, cQty, money(field(Qty)));
        set(r, cDisc, money(field(Disc)));
        const Money value = amount(field(Value));
        set(r, cValue, value.toPlainString());
        set(r, cService, *service ? QStringLiteral("1") : QStringLiteral("0"));
        set(r, cRevenue, text(field(Revenue)));
        set(r, cCentre, text(field(Centre)));
        set(r, cProject, text(field(Project)));
        set(r, cAllow, QString::number(modDatabase::NullToLong(products.Fields(pAllow).Value())));
        const Money unitWeight = amount(field(UnitWeight)), lineWeight = amount(field(LineWeight));
        // A zero weight leaves its cell blank.
        if (!unitWeight.isZero())
            set(r, cUnitWeight, unitWeight.toPlainString());
        if (!lineWeight.isZero())
            set(r, cLineWeight, lineWeight.toPlainString());
        const QString comments = text(field(Comments));
        // A comment of nothing but spaces counts as none, so it does not affect the resize after
        // the loop.
        if (!comments.trimmed().isEmpty()) {
            set(r, cComments, translated(comments));
            hasComments = true;
        }
        // Set again for each line, so the last line read decides; without lines the flag is not
        // touched.
        m_lines->setPricesIncVAT(!modDatabase::IsNull(gross));
        // Lines of 10.00 and 5.50 leave 15.50 here. The sum was reset before the loop, so filling
        // again does not count lines twice.
        mcurLoadedLinesValue += value;
    }
    if (lines.RecordCount() > 0)
        lines.MoveFirst();
    ResizeProductsOrdered(hasComments);
    fg.setRedraw(true);
}
