// Storemen in processes of their own receiving one demo purchase order at
// the same time: one receipt commits, the other is told the order changed;
// and a storeman killed inside the receipt's transaction leaves nothing.

#include "MainWindowSession.h"
#include "RefusingTrigger.h"
#include "ScriptedAnswerer.h"
#include "DemoUsers.h"
#include "TableRows.h"

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPurchOrders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

namespace poreceivers {

using ldxtest::Backend;
using namespace ldxtest::demo_users;

// The fixture for tests in which separate processes act on one order. The test process signs in,
// picks the order and starts the storemen; what they did is then read back through its own
// session, so a check sees just what was committed.
class POReceivers : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam(), true);
        session->SignIn(JBE, 2);
        // The authorised demo order with freight and nothing received yet.
        number = db().scalar(QStringLiteral("SELECT MAX(PO_Number) FROM %1 WHERE Company = '001' AND PO_Status = 10"
                                            " AND Freight_Cost > 0 AND Received_Total = 0")
                                 .arg(table("Purch_Orders")))
                     .toString()
                     .trimmed();
        // MAX over no matching row gives NULL, which arrives here as an empty text. A fatal
        // failure in SetUp keeps the test body from running, so no storeman is started without an
        // order.
        ASSERT_FALSE(number.isEmpty());
        // The stock ledger holds the order number with a hyphen after the second character, the
        // purchase tables hold it without: 26000042 is looked up in the ledger as 26-000042.
        ledgerOrder = number.left(2) + u'-' + number.mid(2);
    }
    void TearDown() override
    {
        // No event loop runs between tests, so objects given to deleteLater are destroyed here,
        // while the session they may still use exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }
    // The condition is pasted into the statement as text; the default 1=1 counts the whole table.
    int count(const char* name, const QString& where = QStringLiteral("1=1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table(name), where)).toInt();
    }
    // The counter holds the last voucher number drawn: the next receipt gets this value plus one.
    QString grniCounter()
    {
        return db().scalar(QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = '001'").arg(table("Control")))
            .toString()
            .trimmed();
    }
    // Everything a receipt of the order may write.
    QString snapshot()
    {
        const QString order = QStringLiteral("Company = '001' AND PO_Number = '%1'").arg(number);
        // The order's header, its lines and the company's Control row are compared with their
        // contents, so a changed quantity or a moved voucher counter shows up.
        QStringList parts = ldxtest::tableRows(db(), "KVN.Purch_Orders", order)
                            + ldxtest::tableRows(db(), "KVN.Purch_Order_Lines", order)
                            + ldxtest::tableRows(db(), "KVN.Control", QStringLiteral("Company = '001'"));
        // A receipt adds rows to these tables, so their row counts tell whether one was posted.
        for (const char* t : {"Stock_Ledger", "TRANS_GRNI_HEADER", "TRANS_GRNI_DETAIL", "TRANS_GRNI_PRODUCT", "TRANS_GRNI_FREIGHT"})
            parts << QStringLiteral("%1: %2").arg(QLatin1String(t)).arg(count(t));
        return parts.join(u'\n');
    }
    // A storeman receiving the quantities on the order, ready on its status page.
    std::unique_ptr<QProcess> storeman(const QStringList& quantities)
    {
        // Starts the probe program with the order number and the quantities as arguments. It
        // reports R once it has the order open and then waits for a line on its input, which lets
        // the test decide when the saving starts.
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(PO_RECEIPT_PROBE), QStringList{number} + quantities);
        // EXPECT and not ASSERT, because the fatal form can't be used in a function that returns a
        // value. The two minutes are an upper bound; the wait ends with the first output.
        EXPECT_TRUE(p->waitForReadyRead(120000)) << p->readAllStandardError().toStdString();
        // Taking the R line off the output here leaves just the result for the later read of
        // standard output.
        EXPECT_EQ(p->readLine().trimmed(), QByteArray("R")) << p->readAllStandardError().toStdString();
        return p;
    }

    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answerer;
    QString number, ledgerOrder;
};

TEST_P(POReceivers, TwoStoremenReceivingOneOrderOneCommitsTheOtherIsRefused)
{
    // The baselines are read before a storeman exists, so that the differences further down come
    // from the two receipts alone.
    const QString grni = grniCounter();
    const int freight = count("TRANS_GRNI_FREIGHT");
    std::vector<std::unique_ptr<QProcess>> storemen;
    for (int i = 0; i < 2; ++i)
        storemen.push_back(storeman({QStringLiteral("10")}));
    // Both have read the order before either saves.
    for (auto& p : storemen)
        p->write("go\n");
    QStringList vouchers;
    int refused = 0;
    for (auto& p : storemen) {
        // Which of the two wins is open, so the results are sorted by what each process printed
        // and not by its position in the list.
        ASSERT_TRUE(p->waitForFinished(120000));
        const QByteArray out = p->readAllStandardOutput().trimmed();
        const QString err = QString::fromLocal8Bit(p->readAllStandardError());
        // A receipt that went through prints S, a blank and its voucher number; mid(2) cuts the
        // first two characters off.
        if (out.startsWith("S ")) {
            vouchers << QString::fromLatin1(out.mid(2));
        } else {
            EXPECT_EQ(out, QByteArray("F")) << err.toStdString();
            EXPECT_TRUE(err.contains(
                QStringLiteral("This order has been changed by another user since you opened it. Close it and open it again.")))
                << err.toStdString();
            ++refused;
        }
    }
    // Fatal, since front() below needs an element.
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_EQ(refused, 1);
    // The next number filled up with zeros to six digits: after 000041 comes 000042.
    const QString next = QStringLiteral("%1").arg(grni.toInt() + 1, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(vouchers.front(), next);
    EXPECT_EQ(grniCounter(), next) << "no number drawn by the refused receipt";
    EXPECT_EQ(count("TRANS_GRNI_HEADER", QStringLiteral("Voucher_Number = '%1'").arg(next)), 1);
    // Groups the headers by voucher number and counts the groups with more than one row, so a
    // duplicate anywhere in the table is found, not just for the new number.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Voucher_Number FROM %1 GROUP BY Voucher_Number"
                                         " HAVING COUNT(*) > 1) T")
                              .arg(table("TRANS_GRNI_HEADER")))
                  .toInt(),
              0)
        << "a GRNI number twice";
    EXPECT_EQ(count("TRANS_GRNI_FREIGHT"), freight + 1) << "the freight once";
    // Both storemen entered 10. A received quantity of 20 would mean that the second receipt had
    // been added to the first.
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND PO_Line_Id = 1 AND Received_Qty = 10").arg(number)), 1);
    // One ledger row, whose running figures follow on from the row before it.
    ASSERT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(ledgerOrder)), 1);
    const QString ledger = table("Stock_Ledger");
    const QString product =
        db().scalar(QStringLiteral("SELECT Product_Code FROM %1 WHERE Order_Number = ?").arg(ledger), {ledgerOrder}).toString();
    // The innermost select finds the receipt's row, the one around it the highest id below that
    // for the same product. With ids 5 and 9, 9 being the receipt, the condition is "id >= 5" and
    // gives two rows. It relies on the order having one ledger row, as asserted above; without an
    // earlier row MAX is NULL and nothing comes back.
    const QStringList last = ldxtest::tableRows(
        db(), "KVN.Stock_Ledger",
        QStringLiteral("Company = '001' AND Product_Code = '%2' AND Stock_Ledger_Id >= (SELECT MAX(Stock_Ledger_Id) FROM %1"
                       " WHERE Company = '001' AND Product_Code = '%2' AND Stock_Ledger_Id < (SELECT Stock_Ledger_Id FROM %1"
                       " WHERE Order_Number = '%3'))")
            .arg(ledger, product, ledgerOrder),
        {});
    ASSERT_EQ(last.size(), 2);
    // Reads one figure from a row given as column=value cells joined by bars. The equals sign is
    // part of the match, so a longer column name with the same beginning isn't taken. A missing
    // column gives -1, with which neither sum below comes out.
    const auto field = [](const QString& row, const char* column) {
        for (const QString& cell : row.split(u'|'))
            if (cell.startsWith(QLatin1String(column) + u'='))
                return Money::fromString(cell.section(u'=', 1));
        return Money::fromInt(-1);
    };
    // Sorted as texts: the rows of one product, the receipt the one with the order number.
    const QString& receipt = last[0].contains(ledgerOrder) ? last[0] : last[1];
    const QString& before = last[0].contains(ledgerOrder) ? last[1] : last[0];
    EXPECT_EQ(field(receipt, "stock_qty"), field(before, "stock_qty") + Money::fromInt(10));
    EXPECT_EQ(field(receipt, "stock_value"), field(before, "stock_value") + field(receipt, "movement_value_in"));
}

// A storeman killed while the database holds the receipt's transaction in a
// trigger: the server rolls it back, and the next receipt posts once.
TEST_P(POReceivers, AStoremanKilledInsideTheReceiptLeavesNothing)
{
    // The test needs plpgsql and pg_sleep to stop a transaction halfway.
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "a trigger that sleeps";
    const QString before = snapshot();
    const QString lines = table("Purch_Order_Lines");
    // The trigger fires inside the storeman's transaction: its notice tells the test that the
    // transaction is open, and the sleep keeps it open. The database setting applies to sessions
    // that start later, so it has to be in place before the storeman is started. Without it the
    // server could go on sleeping for the dead client and keep the locks.
    ldxtest::ddl(db(), {QStringLiteral("CREATE OR REPLACE FUNCTION kvn.hold_receipt() RETURNS trigger AS $$ BEGIN RAISE NOTICE "
                                       "'receipt held'; PERFORM pg_sleep(600); RETURN NEW; END $$ LANGUAGE plpgsql"),
                        QStringLiteral("CREATE TRIGGER hold_receipt BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION kvn.hold_receipt()")
                            .arg(lines),
                        // The server notices a client gone while its statement still runs.
                        QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET client_connection_check_interval = "
                                       "''100ms''', current_database()); END $$")});
    std::unique_ptr<QProcess> p = storeman({QStringLiteral("70"), QStringLiteral("20")});
    // waitForReadyRead watches the current read channel, and the notice arrives on standard error.
    p->setReadChannel(QProcess::StandardError);
    p->write("go\n");
    QByteArray err;
    // The notice may come in pieces, so the text is collected until it is complete. The loop also
    // ends when the wait times out or the process is gone; the assertion after it tells the cases
    // apart.
    while (!err.contains("receipt held") && p->waitForReadyRead(120000))
        err += p->readAllStandardError();
    ASSERT_TRUE(err.contains("receipt held")) << err.toStdString();
    // kill() gives the process no chance to roll back by itself, so the undoing is left to the
    // server.
    p->kill();
    ASSERT_TRUE(p->waitForFinished(60000));
    // Waits for the killed session's locks.
    ldxtest::ddl(db(), {QStringLiteral("DROP TRIGGER hold_receipt ON %1").arg(lines)});
    // Dropping the trigger needs a lock on the table which the held transaction blocks, so by now
    // that transaction has ended and the comparison sees the final state.
    EXPECT_EQ(snapshot(), before);

    auto w = std::make_unique<frmPurchOrders>();
    ASSERT_TRUE(w->OpenExistingOrder(number, 0));
    w->Lines().setCell(1, QStringLiteral("Qty_In"), QStringLiteral("70"));
    w->RecalcTotals();
    // Next asks whether further deliveries are expected; Yes keeps the order open for them.
    answerer.answers = {MessageRoutine::Yes};
    w->cmdNext_Click();
    ASSERT_TRUE(w->SaveOrder(false));
    // One row each: anything left behind by the killed attempt would make it two.
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(ledgerOrder)), 1);
    EXPECT_EQ(count("TRANS_GRNI_HEADER", QStringLiteral("PO_Number = '%1'").arg(number)), 1);
}

LDX_INSTANTIATE_ON_BACKENDS(POReceivers);

} // namespace poreceivers
