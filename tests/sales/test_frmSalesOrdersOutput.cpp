// Completing a stored delivery through the window hands its invoice and
// delivery note to the document destinations window, which prints them on
// the run's CUPS test queues.

#include "CupsQueue.h"
#include "SalesSave.h"
#include "SalesSession.h"
#include "StoredOrder.h"

#include "core/modGetRS.h"
#include "documents/frmReportDest.h"
#include "documents/modDocumentForms.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>

namespace {

using namespace salestest;

// Takes one stored order from the window to finished print jobs, on each backend the suite is
// instantiated for. The test first points the reports of company 001 at two CUPS queues of its
// own, then opens the order, pages on to the status page, completes it and saves. Afterwards it
// reads the invoice number back from the database and looks for the order number and that invoice
// number in what the queues printed. The destination rows and the Control settings have to be
// written before the window is opened.
class SalesOrderOutput : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesOrderOutput);

TEST_P(SalesOrderOutput, CompletingAnOrderPrintsItsInvoiceAndDeliveryNote)
{
    // An empty reason means that CUPS can be used; otherwise the test is skipped with the reason,
    // not failed.
    if (const QString why = ldxtest::CupsQueue::Unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SalesSession s(GetParam());
    storeOrder(s, 20);
    // The revenue account the window stores with each line.
    s.db().exec(QStringLiteral("UPDATE %1 SET Revenue_Account = '4100000' WHERE Company = '001' AND Order_Number = ?")
                    .arg(kvn(s, "Order_Sub_Lines")),
                {StoredOrderNumber});
    // The suffix gives each backend its own pair of queues, such as ldx_so_inv_s under SQLite, so
    // that neither counts the other's jobs.
    const QString suffix = GetParam() == ldxtest::Backend::SQLite ? QStringLiteral("s") : QStringLiteral("p");
    ldxtest::CupsQueue invoices(QStringLiteral("ldx_so_inv_") + suffix), notes(QStringLiteral("ldx_so_del_") + suffix);
    // Company 001's sets of invoices and delivery notes: one internal copy each, on its own queue.
    const QString dest = kvn(s, "Report_Dest");
    // Destinations already stored for the two reports would print further jobs, and the count of
    // one job per queue below would not hold.
    s.db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Report_Id IN (1, 2)").arg(dest));
    int id = 900;
    for (const auto& [report, queue] : {std::pair{1, &invoices}, std::pair{2, &notes}})
        s.db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                                   "Device_Name, Tray_Id, Copies, Updated_At, Updated_By) VALUES (?, '001', 0, ?, ?, 'Copy', ?, "
                                   "0, 1, CURRENT_TIMESTAMP, 1)")
                        .arg(dest),
                    {++id, report, int(frmReportDest::DestInternal), queue->Name()});
    s.db().exec(QStringLiteral("UPDATE %1 SET MERGE_INV_DEL_NOTE = 0, ALLOW_AUTO_EMAILING = 0 WHERE Company = '001'")
                    .arg(kvn(s, "Control")));
    modGetRS::GetRS(QStringLiteral("Control"), true);
    modDocumentForms::RegisterDocumentForms();

    QPointer<frmSalesOrders> w = new frmSalesOrders;
    ASSERT_TRUE(w->OpenExistingOrder(StoredOrderNumber, 1, 0));
    // Three moves lead from the customer page over delivery and products to the status page.
    for (int i = 0; i < 3; ++i)
        w->cmdNext_Click();
    ASSERT_EQ(w->CurrentPage(), QStringLiteral("OrderStatus"));
    chooseStatus(*w, 100);
    w->c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    EXPECT_TRUE(w->SaveOrder(true));
    // The completion must run without any question; one that appears is reported with its prompt
    // and the last 3000 characters of the trace.
    for (const auto& a : s.answerer.asked)
        ADD_FAILURE() << "asked: " << a.prompt.toStdString() << "\n" << s.traced(QString()).join(u'\n').right(3000).toStdString();

    const QString invoiceNumber =
        s.db()
            .scalar(QStringLiteral("SELECT Invoice_Number FROM %1 WHERE Company = '001' AND Order_Number = ? AND Order_Sub_Id = 1")
                        .arg(kvn(s, "Order_Sub")),
                    {StoredOrderNumber})
            .toString()
            .trimmed();
    ASSERT_FALSE(invoiceNumber.isEmpty());
    for (ldxtest::CupsQueue* q : {&invoices, &notes}) {
        SCOPED_TRACE(q->Name().toStdString());
        const QList<int> jobs = q->Jobs();
        ASSERT_EQ(jobs.size(), 1);
        // The output is read only after the job has finished.
        ASSERT_TRUE(q->WaitForJob(jobs.first()));
        EXPECT_TRUE(q->OutputText().contains(StoredOrderFormatted)) << q->OutputText().left(600).toStdString();
    }
    EXPECT_TRUE(invoices.OutputText().contains(invoiceNumber)) << invoices.OutputText().left(600).toStdString();
    // The QPointer is null if the window has already been destroyed, and deleting null does
    // nothing.
    delete w.data();
}

} // namespace
