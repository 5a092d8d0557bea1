// The sales order window's documents and returns: one document after a
// save through the document destinations (which documents, copies, the
// wait, failures), "View Documents" through the viewer and "View
// Returns..." through the returns windows, all fakes reached by form name.

#include "FakeDocumentForms.h"
#include "SalesSession.h"
#include "StoredOrder.h"

#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

using salestest::DocumentLog;
using salestest::SalesSession;
using salestest::ScriptedOrderWindow;
using salestest::setSwitch;
using salestest::settle;

// Drives the sales order window's document and returns commands against fake forms and checks what
// those forms were given. Registering the fakes yields a shared log; the window opens its forms by
// name and the fakes note there what they received. Some tests fill a loaded window by hand
// through prepare(), others store an order in the session's database and open it. The fakes have
// to be registered before the command runs, and settle() has to run before a closed form is
// expected to be gone.
class OrderDocuments : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(OrderDocuments);

// The customer record as the window holds it.
ado::RecordsetPtr customer(const QVariant& copies, int autoEmails)
{
    // The record is built in memory without a connection: its columns are appended before Open(),
    // and Update() completes the row begun by AddNew(). An invalid QVariant as copies leaves
    // Invoice_Copies empty, which the tests expect to come out as 0 copies.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Account"), ado::adVarChar, 7);
    rs->Fields().Append(QStringLiteral("Status"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("Invoice_Copies"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("SEND_AUTO_EMAILS"), ado::adInteger);
    rs->Open();
    rs->AddNew();
    rs->Fields(QStringLiteral("Account")).setValue(salestest::StoredCustomer);
    rs->Fields(QStringLiteral("Status")).setValue(1);
    rs->Fields(QStringLiteral("Invoice_Copies")).setValue(copies);
    rs->Fields(QStringLiteral("SEND_AUTO_EMAILS")).setValue(autoEmails);
    rs->Update();
    return rs;
}

void setControl(SalesSession& s, int allowAutoEmailing, int mergeNotes)
{
    s.db().exec(QStringLiteral("UPDATE %1 SET ALLOW_AUTO_EMAILING = ?, MERGE_INV_DEL_NOTE = ? WHERE Company = '001'")
                    .arg(salestest::kvn(s, "Control")),
                {allowAutoEmailing, mergeNotes});
    // The row was changed directly in the database, so Control is fetched again with true; a
    // recordset read earlier would still carry the previous flags.
    modGetRS::GetRS(QStringLiteral("Control"), true);
}

void setSystemType(SalesSession& s, int type)
{
    setSwitch(s.db(), "System Type", type);
    modGetRS::GetRS(QStringLiteral("Application"), true);
}

// A loaded window that holds the stored order's numbers and addresses.
void prepare(frmSalesOrders& w, bool sameAddress, const QVariant& copies, int autoEmails)
{
    w.Form_Load();
    w.OrderSave().setOrderNumber(salestest::StoredOrderNumber);
    w.OrderSave().setOrderSubId(1);
    w.txtInvoiceAddress->setText(salestest::StoredAddress);
    // Whether the addresses match decides if a merged delivery note is still needed: with merge on
    // and no automatic mail, equal addresses give no output and different ones give a document.
    w.txtDeliveryAddress->setText(sameAddress ? salestest::StoredAddress : QStringLiteral("Goods In, Gate 3"));
    w.CustomerState().setRecord(customer(copies, autoEmails));
}

TEST_P(OrderDocuments, WhichDocumentGoesOutWithHowManyCopies)
{
    SalesSession s(GetParam());
    std::shared_ptr<DocumentLog> log = salestest::registerDocumentFakes();
    struct Case {
        const char* name;
        int report;
        int systemType;
        // Automatic mail takes both flags, the company's and the customer's; either one alone
        // counts as off.
        int allowAuto, customerAuto, merge;
        bool sameAddress;
        QVariant copies;
        bool output;
        int expectCopies;
    };
    // Invoice and pick list go out in each of their cases. A delivery note (report 2) needs system
    // type 2 and one further reason: merge is 0, the addresses differ, or both mail flags are 1.
    // So type 2 with flags 0 and 1, merge 1 and the same address gives nothing, while flags 1 and
    // 1 give a document. With type 1 even merge 0, both flags and another address do not bring it
    // out.
    const Case cases[] = {
        {"invoice, no copies", 1, 2, 0, 0, 1, true, QVariant(), true, 0},
        {"invoice, two copies", 1, 2, 0, 0, 1, true, 2, true, 2},
        {"pick list", 5, 2, 0, 0, 1, true, 1, true, 1},
        {"invoice without stock module", 1, 1, 0, 0, 1, true, QVariant(), true, 0},
        {"delivery note without stock module", 2, 1, 1, 1, 0, false, QVariant(), false, 0},
        {"delivery note merged into the invoice", 2, 2, 0, 0, 1, true, QVariant(), false, 0},
        {"merged, customer mails but company does not", 2, 2, 0, 1, 1, true, QVariant(), false, 0},
        {"merged, company mails but customer does not", 2, 2, 1, 0, 1, true, QVariant(), false, 0},
        {"mailed automatically", 2, 2, 1, 1, 1, true, QVariant(), true, 0},
        {"other delivery address", 2, 2, 0, 0, 1, false, 3, true, 3},
        {"not merged", 2, 2, 0, 0, 0, true, QVariant(), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log lives across the cases, so it is emptied here for the size check below to count
        // this case alone.
        log->opens.clear();
        setSystemType(s, c.systemType);
        setControl(s, c.allowAuto, c.merge);
        frmSalesOrders w;
        prepare(w, c.sameAddress, c.copies, c.customerAuto);
        w.PrintDocument(c.report);
        EXPECT_TRUE(w.isEnabled());
        ASSERT_EQ(log->opens.size(), c.output ? 1u : 0u);
        if (!c.output)
            continue;
        const DocumentLog::Open& o = log->opens.front();
        EXPECT_EQ(o.parent, &w);
        EXPECT_EQ(o.sourceOrder, salestest::StoredOrderFormatted);
        EXPECT_EQ(o.reportId, c.report);
        EXPECT_EQ(o.copies, c.expectCopies);
        // Disabled while it waited, until the output was done.
        EXPECT_TRUE(o.parentDisabled);
        EXPECT_TRUE(o.disabledAtReady);
        // Closing may only schedule the form's deletion, so pending events are run before the
        // log's pointer is expected to be null.
        settle();
        EXPECT_TRUE(o.form.isNull());
    }
}

// Whatever goes wrong with the output form, PrintDocument() has to hand the window back enabled.
// An error raised by the form reaches the caller; a missing or unsuitable form is traced instead.
TEST_P(OrderDocuments, FailedOrMissingOutputRestoresTheWindow)
{
    SalesSession s(GetParam());
    // With merge at 0 a delivery note is due in each case, so a missing output comes from the form
    // and not from the merge rule.
    setControl(s, 0, 0);
    std::shared_ptr<DocumentLog> log;
    struct Case {
        const char* name;
        bool answer, raise;
        const char* form; // registered as frmReportDest: the fake, a window without FormOpen, none
        const char* traced;
    };
    const Case cases[] = {
        {"nothing to output", false, false, "fake", nullptr},
        {"output fails", true, true, "fake", nullptr},
        {"window without FormOpen", true, false, "plain", ": PD - document type 2 not output: frmReportDest cannot open it"},
        {"not registered", true, false, "", ": PD - document type 2 not output: frmReportDest is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering anew in each case restores the fake after an earlier case has replaced it,
        // and brings a fresh log.
        log = salestest::registerDocumentFakes();
        log->answer = c.answer;
        log->raise = c.raise;
        const QString form = QString::fromLatin1(c.form);
        if (form == u"plain")
            modForms::RegisterForm(QStringLiteral("frmReportDest"), [] { return new QWidget; });
        else if (form.isEmpty())
            modForms::RegisterForm(QStringLiteral("frmReportDest"), {});
        frmSalesOrders w;
        prepare(w, false, QVariant(), 0);
        if (c.raise)
            EXPECT_THROW(w.PrintDocument(2), LdxError);
        else
            EXPECT_NO_THROW(w.PrintDocument(2));
        EXPECT_TRUE(w.isEnabled());
        if (form == u"fake") {
            ASSERT_EQ(log->opens.size(), 1u);
            // Unloaded at once: the output it would have done never waited.
            EXPECT_FALSE(log->opens.front().disabledAtReady);
            settle();
            EXPECT_TRUE(log->opens.front().form.isNull());
        } else {
            // The replacements do not write to the log, so an entry here would mean that the fake
            // was still reached.
            EXPECT_TRUE(log->opens.empty());
        }
        // The session and its trace span the cases, but the two messages differ, so each text is
        // found exactly once.
        if (c.traced)
            EXPECT_EQ(s.traced(QString::fromLatin1(c.traced)).size(), 1) << c.traced;
    }
}

TEST_P(OrderDocuments, ViewDocumentsWaitsForTheViewer)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    std::shared_ptr<DocumentLog> log = salestest::registerDocumentFakes();
    struct Case {
        const char* name;
        bool pagesPass, answer;
        size_t opens;
        // True only where the viewer has something to show: the window is then still disabled when
        // the fake becomes ready.
        bool waited;
    };
    const Case cases[] = {{"viewer shown", true, true, 1, true},
                          {"viewer shows nothing", true, false, 1, false},
                          {"a page fails", false, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->opens.clear();
        log->answer = c.answer;
        ScriptedOrderWindow w;
        ASSERT_TRUE(w.OpenExistingOrder(salestest::StoredOrderNumber, 1, 1));
        if (!c.pagesPass)
            w.pageAnswers = {false};
        w.cmdReport->click();
        EXPECT_TRUE(w.isEnabled());
        ASSERT_EQ(log->opens.size(), c.opens);
        // Four pages are checked before the viewer opens. The scripted false makes the first one
        // fail and the check stops there, so one page is noted and no form is opened.
        EXPECT_EQ(w.validated.size(), c.pagesPass ? 4 : 1);
        if (c.opens == 0)
            continue;
        const DocumentLog::Open& o = log->opens.front();
        EXPECT_EQ(o.parent, &w);
        EXPECT_EQ(o.sourceOrder, salestest::StoredOrderFormatted);
        EXPECT_TRUE(o.parentDisabled);
        EXPECT_EQ(o.disabledAtReady, c.waited);
        settle();
        EXPECT_TRUE(o.form.isNull());
    }
    EXPECT_TRUE(s.answerer.asked.empty());
}

// Each call adds one line, not one return: lines with the same number belong to the same return.
// The order number and delivery tie it to the stored order.
void addReturn(SalesSession& s, const char* number, int line)
{
    s.db().insertRow(salestest::kvn(s, "Return_Lines"),
                     {{QStringLiteral("Company"), QStringLiteral("001")},
                      {QStringLiteral("Return_Number"), QString::fromLatin1(number)},
                      {QStringLiteral("Return_Line_Id"), line},
                      {QStringLiteral("Product_Code"), QStringLiteral("DSK-STAPLES")},
                      {QStringLiteral("Quantity"), QVariant::fromValue(Money::fromInt(1))},
                      {QStringLiteral("Invoice_Number"), QStringLiteral("000007")},
                      {QStringLiteral("Order_Number"), salestest::StoredOrderNumber},
                      {QStringLiteral("Order_Sub_Id"), 1},
                      {QStringLiteral("Unit_Price"), QVariant::fromValue(Money::fromString(QStringLiteral("1.28")))},
                      {QStringLiteral("Line_Value"), QVariant::fromValue(Money::fromString(QStringLiteral("1.28")))},
                      {QStringLiteral("Return_Reason_Id"), 1}});
}

// The returns pile up through the blocks, from none to one to two, and each block opens a new
// window so that its button reflects the current count.
TEST_P(OrderDocuments, ViewReturnsByTheirCount)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    std::shared_ptr<DocumentLog> log = salestest::registerDocumentFakes();

    // No returns: no button.
    {
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(salestest::StoredOrderNumber, 1, 1));
        EXPECT_TRUE(w.cmdReturns->isHidden());
        ASSERT_TRUE(w.Returns());
    }

    // One return (of two lines): opened read-only without its order command.
    addReturn(s, "000101", 1);
    // Two rows but one distinct number: counting rows would give 2 and lead to the enquiry instead
    // of the return.
    addReturn(s, "000101", 2);
    {
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(salestest::StoredOrderNumber, 1, 1));
        EXPECT_FALSE(w.cmdReturns->isHidden());
        w.cmdReturns->click();
        ASSERT_EQ(log->returns.size(), 1u);
        EXPECT_EQ(log->returns[0].number, QStringLiteral("000101"));
        EXPECT_EQ(log->returns[0].mode, 1);
        EXPECT_TRUE(log->returns[0].noOrders);
        ASSERT_FALSE(log->returns[0].form.isNull());
        EXPECT_TRUE(log->returns[0].form->isVisible());
        EXPECT_TRUE(log->enquiries.empty());
        delete log->returns[0].form.data();
    }

    // Two returns: the enquiry for the order, a second click replacing it.
    addReturn(s, "000102", 1);
    {
        frmSalesOrders w;
        ASSERT_TRUE(w.OpenExistingOrder(salestest::StoredOrderNumber, 1, 1));
        w.cmdReturns->click();
        w.cmdReturns->click();
        // Still the one entry from the block before, as the log was not cleared: with two returns
        // the click opens no return directly.
        EXPECT_EQ(log->returns.size(), 1u);
        ASSERT_EQ(log->enquiries.size(), 2u);
        settle();
        EXPECT_TRUE(log->enquiries[0].form.isNull());
        ASSERT_FALSE(log->enquiries[1].form.isNull());
        QWidget* enquiry = log->enquiries[1].form;
        EXPECT_EQ(w.ReturnsEnquiry(), enquiry);
        EXPECT_EQ(enquiry->property("OrderNo").toString(), salestest::StoredOrderFormatted);
        EXPECT_EQ(enquiry->property("InvoiceNo").toString(), QStringLiteral("000007"));
        EXPECT_TRUE(enquiry->isVisible());
        delete enquiry;
    }

    // An editable window never shows the button.
    s.db().exec(QStringLiteral("UPDATE %1 SET Order_Sub_Status = 0 WHERE Company = '001' AND Order_Number = ?")
                    .arg(salestest::kvn(s, "Order_Sub")),
                {salestest::StoredOrderNumber});
    // Both returns are still stored, so the hidden button follows from the edit mode and not from
    // the count. The status was set to 0 so that the delivery opens for editing, which the
    // EditMode() check confirms.
    frmSalesOrders w;
    ASSERT_TRUE(w.OpenExistingOrder(salestest::StoredOrderNumber, 1, 0));
    EXPECT_EQ(w.EditMode(), 0);
    EXPECT_TRUE(w.cmdReturns->isHidden());
    EXPECT_FALSE(w.Returns());
}

TEST_P(OrderDocuments, DocumentSourceReadsTheWindow)
{
    SalesSession s(GetParam());
    salestest::storeOrder(s, 100);
    frmSalesOrders w;
    ASSERT_TRUE(w.OpenExistingOrder(salestest::StoredOrderNumber, 1, 1));
    // Read through the interface alone, as a document form would do it, so that the window's
    // implementations of it are what is checked.
    const IDocumentSource& source = w;
    EXPECT_EQ(source.Name(), QStringLiteral("frmSalesOrders"));
    EXPECT_EQ(source.OrderNumber(), salestest::StoredOrderNumber);
    EXPECT_EQ(source.OrderSubId(), 1);
    EXPECT_EQ(source.InvoiceNumber(), QStringLiteral("000007"));
    EXPECT_EQ(source.GetOrderStatus_Original(), 100);
    EXPECT_EQ(source.GetOrderStatus_Current(), 100);
    EXPECT_EQ(source.Widget(), &w);
    ASSERT_TRUE(source.HeaderRecordset());
    EXPECT_EQ(source.HeaderRecordset()->Fields(QStringLiteral("Account")).Value().toString().trimmed(), salestest::StoredCustomer);
    ASSERT_TRUE(source.SubRecordset());
    EXPECT_EQ(source.SubRecordset()->Fields(QStringLiteral("Order_Sub_Status")).Value().toInt(), 100);
    ASSERT_TRUE(source.LinesRecordset());
    EXPECT_EQ(source.LinesRecordset()->RecordCount(), 3);
    EXPECT_TRUE(source.VATRecordset());
    EXPECT_FALSE(source.Hide_Line_Prices());
    const QString invoice = source.ControlText(IDocumentSource::Control::txtInvoiceAddress);
    EXPECT_TRUE(invoice.startsWith(QStringLiteral("Gymnasium am Stadtpark"))) << invoice.toStdString();
    EXPECT_EQ(source.ControlText(IDocumentSource::Control::txtDeliveryAddress), invoice);
    EXPECT_FALSE(source.ControlText(IDocumentSource::Control::zqddCustomer).isEmpty());
    // Asked for a supplier control, the sales window answers with an empty text instead of
    // failing.
    EXPECT_EQ(source.ControlText(IDocumentSource::Control::zqddSupplier), QString());
    // Code that holds only a QWidget pointer can reach the interface by this cast, which works
    // because the window derives from both; it must yield the same object.
    EXPECT_EQ(dynamic_cast<IDocumentSource*>(static_cast<QWidget*>(&w)), &source);
}

} // namespace
