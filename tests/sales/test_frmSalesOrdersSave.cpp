// Saving a sales order: the steps in one transaction, the numbers, the
// failure handler with its rollback and retry, and what follows a save.

#include "SalesSave.h"

#include "controls/widgets/ZqNumber.h"
#include "core/modLDXNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace salestest;

// Numbers of the year 26, whatever today's date.
struct NumberingYear {
    NumberingYear() { modLDX::SetNumberingClock([] { return QDateTime(QDate(2026, 6, 1), QTime(10, 0)); }); }
    ~NumberingYear() { modLDX::SetNumberingClock({}); }
};

class SalesSave : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    NumberingYear year;
};
LDX_INSTANTIATE_ON_BACKENDS(SalesSave);

const QString FirstOrder = QStringLiteral("Order_Number = '26000001'");

// The rows of the first order in the tables a save writes.
QString orderRows(SalesSession& s)
{
    QStringList n;
    for (const char* t : {"KVN.Orders", "KVN.Order_Sub", "KVN.Order_Sub_Lines", "KVN.Order_Sub_VAT"})
        n << QString::number(count(s.db(), t, FirstOrder));
    n << QString::number(count(s.db(), "KVN.TRANS_INVOICE_HEADER", QStringLiteral("Voucher_Number = '000001'")));
    n << QString::number(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Order_Number = '26-000001-01'")));
    return n.join(u' ');
}

const Line Paper{"PAP-A4-80", "2", "4.96"};

// A column of the first order's delivery row.
QVariant subField(SalesSession& s, const char* column)
{
    return s.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                             .arg(QString::fromLatin1(column), s.db().tableName(QStringLiteral("KVN.Order_Sub")), FirstOrder));
}

TEST_P(SalesSave, NumbersAreDrawnByTheStatusAndTheOrderNumberHeld)
{
    const struct {
        int status;
        bool saveDraftFirst;
        const char* traceLine;
        const char* numbers; // order / invoice in the window after the save
        const char* counters;
        QStringList updates; // the counters each update of the Control row sets
    } cases[] = {
        {0, false, "Obtain an Order/Invoice Number...", "26000001/", "26000001/000000", {"O"}},
        {100, false, "Obtain an Order/Invoice Number...", "26000001/000001", "26000001/000001", {"OI"}},
        {5, true, "Obtain an Invoice Number...", "26000001/", "26000001/000000", {}},
        {100, true, "Obtain an Invoice Number...", "26000001/000001", "26000001/000001", {"I"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SalesSession s(GetParam());
        SavingWindow w;
        orderAtStatus(w, {Paper}, c.saveDraftFirst ? 0 : c.status);
        if (c.saveDraftFirst) {
            ASSERT_TRUE(w.SaveOrder(false));
            chooseStatus(w, c.status);
        }
        const int before = s.traced(QString::fromLatin1(c.traceLine)).size();
        QStringList updates;
        QObject watch;
        QObject::connect(modDatabase::GetSharedConnection(), &ado::Connection::ExecuteComplete, &watch,
                         [&updates](qint64, const ado::Error&, int, const QString& sql) {
                             if (!sql.contains(QStringLiteral(".Control Set "), Qt::CaseInsensitive))
                                 return;
                             const QString set = sql.section(QStringLiteral(" Where "), 0, 0, QString::SectionCaseInsensitiveSeps);
                             QString counters;
                             if (set.contains(QStringLiteral("Order_Number =")))
                                 counters += u'O';
                             if (set.contains(QStringLiteral("Invoice_Number =")))
                                 counters += u'I';
                             if (!counters.isEmpty())
                                 updates << counters;
                         });
        EXPECT_TRUE(w.SaveOrder(false)) << prompts(s).join(u'\n').toStdString();
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(s.traced(QString::fromLatin1(c.traceLine)).size(), before + 1);
        EXPECT_EQ(w.OrderNumber() + u'/' + w.InvoiceNumber(), QString::fromLatin1(c.numbers));
        EXPECT_EQ(counters(s.db()), QString::fromLatin1(c.counters));
        EXPECT_EQ(s.traced(QStringLiteral("Order Number ") + w.OrderNumber() + QStringLiteral(",   Invoice Number ")
                           + w.InvoiceNumber())
                      .size(),
                  1 + int(c.saveDraftFirst && c.status == 5));
        EXPECT_EQ(subField(s, "Order_Sub_Status").toInt(), c.status);
        EXPECT_FALSE(modDatabase::GetSharedConnection()->inTransaction());
    }
}

// The trace of a completed new order, in order (other lines between them).
TEST_P(SalesSave, TheStepsAreTracedInOrder)
{
    SalesSession s(GetParam());
    SavingWindow w;
    orderAtStatus(w, {Paper}, 100);
    ASSERT_TRUE(w.SaveOrder(false));
    const QStringList expected{": SO", "*** Order Validated ***", "*** Saving a Sales Order", "*Begin Transaction at ",
                               "Obtain an Order/Invoice Number...", "Order Number 26000001,   Invoice Number 000001",
                               "Save Order Header...", "Save Order_Sub...", "Save Order_Sub_Lines...",
                               "Save Order_Sub_VAT...", "Write QLA Postings...", "...Header saved...",
                               "...Detail saved...", "...Totals saved.", "*Commit Transaction at ",
                               "SALES ORDER SAVED...", "...And documents printed"};
    const QStringList lines = s.core().traceLines();
    qsizetype at = 0;
    for (const QString& e : expected) {
        while (at < lines.size() && !lines[at].contains(e))
            ++at;
        EXPECT_LT(at, lines.size()) << "not traced after the line before: " << e.toStdString();
    }
    EXPECT_TRUE(s.traced(QStringLiteral("*Rollback Transaction at ")).isEmpty());
}

// How often the stock was prepared before the transaction began.
int stockChecksBeforeBegin(SalesSession& s)
{
    int checks = 0;
    for (const QString& line : s.core().traceLines()) {
        if (line.contains(QStringLiteral("*Begin Transaction at ")))
            break;
        if (line.endsWith(QStringLiteral(": SHM")))
            ++checks;
    }
    return checks;
}

// Whether the stock is checked, and the documents after the commit, by the
// stored and the chosen status.
TEST_P(SalesSave, TheStatusChangeDecidesTheStockCheckAndTheDocuments)
{
    const struct {
        int stored, chosen;
        bool stockChecked;
        QList<int> documents;
    } cases[] = {
        {0, 20, true, {5}},     {10, 20, true, {5}},      {20, 20, false, {}},      {0, 5, false, {1}},
        {5, 5, false, {1}},     {0, 100, true, {1, 2}},   {5, 100, true, {1, 2}},   {10, 100, true, {1, 2}},
        {20, 100, false, {1, 2}}, {0, 10, false, {}},     {0, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.stored).arg(c.chosen).toStdString());
        SalesSession s(GetParam());
        SavingWindow w;
        SalesOrderTestAccess(w).setStoredStatus(c.stored);
        orderAtStatus(w, {Paper}, c.chosen);
        if (c.chosen == 10)
            w.c1dReviewDate->setValue(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0)));
        s.answerer.answers = {MessageRoutine::Yes};
        EXPECT_TRUE(w.SaveOrder(false)) << prompts(s).join(u'\n').toStdString();
        EXPECT_EQ(stockChecksBeforeBegin(s), c.stockChecked ? 1 : 0);
        EXPECT_EQ(w.documents, c.documents);
    }
}

// A new delivery finished as Cancelled is not written: the window's Cancel runs.
TEST_P(SalesSave, ANewCancelledOrderRunsCancel)
{
    SalesSession s(GetParam());
    auto* w = new SavingWindow;
    QPointer<SavingWindow> alive(w);
    orderAtStatus(*w, {Paper}, -100);
    s.answerer.answers = {MessageRoutine::Yes};
    EXPECT_FALSE(w->SaveOrder(true));
    settle();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(orderRows(s), QStringLiteral("0 0 0 0 0 0"));
    EXPECT_EQ(counters(s.db()), QStringLiteral("26000000/000000"));
    EXPECT_TRUE(s.traced(QStringLiteral("*Begin Transaction at ")).isEmpty());
}

TEST_P(SalesSave, AReadOnlyWindowWritesNothing)
{
    SalesSession s(GetParam());
    SavingWindow w;
    orderAtStatus(w, {Paper}, 100);
    SalesOrderTestAccess(w).setEditMode(1);
    EXPECT_TRUE(w.SaveOrder(false));
    EXPECT_EQ(orderRows(s), QStringLiteral("0 0 0 0 0 0"));
    EXPECT_EQ(counters(s.db()), QStringLiteral("26000000/000000"));
    EXPECT_TRUE(s.traced(QStringLiteral("*Begin Transaction at ")).isEmpty());
    EXPECT_TRUE(w.documents.isEmpty());
    EXPECT_TRUE(w.cmdNext->isEnabled());
}

// Completed after a stored status other than Draft, Quotation, On Hold or In
// Picking is refused before anything is written.
TEST_P(SalesSave, CompletedAfterAnotherStatusIsRefused)
{
    SalesSession s(GetParam());
    SavingWindow w;
    SalesOrderTestAccess(w).setStoredStatus(-100);
    orderAtStatus(w, {Paper}, 100);
    EXPECT_FALSE(w.SaveOrder(false));
    ASSERT_FALSE(s.answerer.asked.empty());
    EXPECT_EQ(s.answerer.asked.back().prompt,
              QStringLiteral("Unable to update Order.\r\n\r\n-2147221504: Unable to write Stock entries. New Order Status: "
                             "100   Previous Status: -100"));
    EXPECT_EQ(orderRows(s), QStringLiteral("0 0 0 0 0 0"));
    EXPECT_EQ(w.OrderNumber(), QString());
    EXPECT_TRUE(w.cmdNext->isEnabled());
}

// F2 and the reliability cases: a refused insert at any table of the save
// leaves no row and the counters as they were; the retry, after another
// session drew a number, writes every row once under the new numbers.
TEST_P(SalesSave, ARefusedInsertRollsBackAndTheRetryWritesEachRowOnce)
{
    const struct {
        const char* table;
        const char* reported; // in the failure message
    } cases[] = {
        {"KVN.Order_Sub_Lines", "insert refused"},
        // The VAT rows' failure, told after the rollback.
        {"KVN.Order_Sub_VAT", "Unable to update VAT."},
        {"KVN.TRANS_INVOICE_DETAIL", "insert refused"},
        {"KVN.TRANS_GPV_DETAIL", "insert refused"},
        {"KVN.Stock_Ledger", "insert refused"},
    };
    for (const auto& [table, reported] : cases) {
        SCOPED_TRACE(table);
        SalesSession s(GetParam());
        SavingWindow w;
        w.mblnExternalOrder = true;
        orderAtStatus(w, {Paper, {"ENV-C4-250", "1", "30.00"}}, 100);
        w.txtAddNote->setText(QStringLiteral("Leave at the gate"));
        const int details = count(s.db(), "KVN.TRANS_INVOICE_DETAIL");
        refuseInserts(s.db(), table);
        EXPECT_FALSE(w.SaveOrder(false));
        ASSERT_FALSE(s.answerer.asked.empty());
        EXPECT_TRUE(s.answerer.asked.back().prompt.startsWith(QStringLiteral("Unable to update Order.\r\n\r\n")));
        EXPECT_TRUE(s.answerer.asked.back().prompt.contains(QString::fromLatin1(reported))) << prompts(s).join(u'\n').toStdString();
        // No box of a shared piece while the transaction was open.
        for (const QString& p : prompts(s))
            EXPECT_FALSE(p.startsWith(QStringLiteral("Unable to update VAT.")) || p.startsWith(QStringLiteral("Unable to save the record.")))
                << p.toStdString();
        EXPECT_EQ(counters(s.db()), QStringLiteral("26000000/000000"));
        EXPECT_EQ(orderRows(s), QStringLiteral("0 0 0 0 0 0"));
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Notes", FirstOrder), 0);
        EXPECT_EQ(w.OrderNumber() + u'/' + w.InvoiceNumber(), QStringLiteral("/"));
        EXPECT_TRUE(w.cmdNext->isEnabled());
        EXPECT_EQ(s.traced(QStringLiteral("*Rollback Transaction at ")).size(), 1);

        dropRefusal(s.db(), table);
        s.db().exec(QStringLiteral("UPDATE %1 SET Order_Number = '26000001', Invoice_Number = '000001' WHERE Company = '001'")
                        .arg(s.db().tableName(QStringLiteral("KVN.Control"))));
        s.answerer.asked.clear();
        EXPECT_TRUE(w.SaveOrder(false)) << prompts(s).join(u'\n').toStdString();
        EXPECT_EQ(w.OrderNumber() + u'/' + w.InvoiceNumber(), QStringLiteral("26000002/000002"));
        const QString second = QStringLiteral("Order_Number = '26000002'");
        EXPECT_EQ(count(s.db(), "KVN.Orders", second), 1);
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub", second), 1);
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Lines", second), 2);
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub_VAT", second), 1);
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Notes", second), 1);
        EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER", QStringLiteral("Voucher_Number = '000002'")), 1);
        EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_DETAIL"), details + 3); // two lines and the freight
        EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER", QStringLiteral("Voucher_Number = '000002'")), 1);
        EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Order_Number = '26-000002-01' AND Voucher_Number = '000002'")), 2);
        EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Order_Number = '26-000001-01'")), 0);
        EXPECT_EQ(count(s.db(), "KVN.Orders", QStringLiteral("Order_Number IN ('26000000', '26000001')")), 0);
        EXPECT_EQ(counters(s.db()), QStringLiteral("26000002/000002"));
    }
}

// F5: a row its source refuses to take fails the save.
TEST_P(SalesSave, ARefusedRowFailsTheSave)
{
    SalesSession s(GetParam());
    SavingWindow w;
    orderAtStatus(w, {Paper}, 100);
    // Refused once the save has drawn its number (the page checks pass).
    QObject::connect(w.dbsOrderSub, &DataBindingSource::DataSaveToSource, &w, [&w](const QString&, QVariant&, bool& cancel) {
        if (!w.OrderNumber().isEmpty())
            cancel = true;
    });
    EXPECT_FALSE(w.SaveOrder(false));
    ASSERT_FALSE(s.answerer.asked.empty());
    EXPECT_EQ(s.answerer.asked.back().prompt,
              QStringLiteral("Unable to update Order.\r\n\r\n-2147221504: The Order_Sub row could not be written."));
    EXPECT_EQ(orderRows(s), QStringLiteral("0 0 0 0 0 0"));
    EXPECT_EQ(counters(s.db()), QStringLiteral("26000000/000000"));
    EXPECT_EQ(w.OrderNumber() + u'/' + w.InvoiceNumber(), QStringLiteral("/"));
}

// Saves a draft and keeps the window open on it, numbered 26000001.
void savedDraft(SalesSession& s, SavingWindow& w)
{
    orderAtStatus(w, {Paper}, 0);
    ASSERT_TRUE(w.SaveOrder(false));
    ASSERT_EQ(w.OrderNumber(), QStringLiteral("26000001"));
    s.answerer.asked.clear();
}

// Another user changes the saved draft before the next save: F1, a header
// deleted elsewhere, fails the save and writes nothing for the missing
// header; a delivery that is not overwritten (a stored delivery) reports
// "changed elsewhere" and keeps the other user's value.
TEST_P(SalesSave, AChangeElsewhereFailsTheSave)
{
    const struct {
        const char* statement;
        bool keepOthersDelivery;
        const char* description;
        const char* check; // a query that gives 1 when the other user's change stands
    } cases[] = {
        {"DELETE FROM KVN.Orders WHERE Company = '001' AND Order_Number = '26000001'", false,
         "-2147217864: Another user has removed this record whilst you were editing it!\r\n\r\nYour changes have been discarded.",
         "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Order_Number = '26000001' AND Order_Sub_Status = 0 AND FAO IS NULL"},
        {"UPDATE KVN.Order_Sub SET FAO = 'Mr Other' WHERE Company = '001' AND Order_Number = '26000001'", true,
         "-2147221504: Order has been changed elsewhere.\r\n\r\nYour changes have been discarded.",
         "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Order_Number = '26000001' AND Order_Sub_Status = 0 AND FAO = 'Mr Other'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        SalesSession s(GetParam());
        SavingWindow w;
        savedDraft(s, w);
        w.dbsOrderSub->setAutoOverwriteChanges(!c.keepOthersDelivery);
        std::unique_ptr<ado::Connection> other = s.core().openOther();
        other->Execute(QString::fromLatin1(c.statement));
        w.txtBuyerEmail->setText(QStringLiteral("orders@hansa.example"));
        w.txtFAO->setText(QStringLiteral("Ms Mine"));
        chooseStatus(w, 5);
        EXPECT_FALSE(w.SaveOrder(false));
        ASSERT_FALSE(s.answerer.asked.empty());
        EXPECT_EQ(s.answerer.asked.back().prompt,
                  QStringLiteral("Unable to update Order.\r\n\r\n") + QString::fromLatin1(c.description));
        // Told once, after the rollback.
        EXPECT_EQ(s.answerer.asked.size(), 1u) << prompts(s).join(u'\n').toStdString();
        std::unique_ptr<ado::Connection> reader = s.core().openOther();
        ado::Recordset rs;
        rs.Open(QString::fromLatin1(c.check), reader.get(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        EXPECT_EQ(rs.Fields(0).Value().toInt(), 1);
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Lines", FirstOrder), 1);
        EXPECT_EQ(w.OrderNumber(), QStringLiteral("26000001")); // not drawn by this save
    }
}

// F3: a document that cannot be produced after the commit: the order is
// saved and says so, the result is true and the save goes on.
TEST_P(SalesSave, ADocumentFailureAfterTheCommitKeepsTheSave)
{
    SalesSession s(GetParam());
    SavingWindow w;
    w.failAt = 1;
    orderAtStatus(w, {Paper}, 100);
    EXPECT_TRUE(w.SaveOrder(false));
    EXPECT_EQ(w.documents, (QList<int>{1}));
    ASSERT_FALSE(s.answerer.asked.empty());
    EXPECT_EQ(s.answerer.asked.back().prompt,
              QStringLiteral("Order 26-000001-01 has been saved, but its documents could not be produced.\r\n\r\n"
                             "-2147221504: The printer is out of paper."));
    EXPECT_EQ(orderRows(s).left(7), QStringLiteral("1 1 1 1"));
    EXPECT_EQ(w.OrderNumber() + u'/' + w.InvoiceNumber(), QStringLiteral("26000001/000001"));
    EXPECT_TRUE(s.traced(QStringLiteral("*Rollback Transaction at ")).isEmpty());
    EXPECT_TRUE(s.traced(QStringLiteral("...And documents printed")).isEmpty());
    EXPECT_TRUE(w.cmdNext->isEnabled());
}

// The low-stock question comes before the transaction: OK saves, Cancel
// writes nothing. 237 of the 240 in stock leave less than the margin of 5.
TEST_P(SalesSave, TheLowStockQuestionIsAskedWithNoTransactionOpen)
{
    for (const int answer : {int(MessageRoutine::OK), int(MessageRoutine::Cancel)}) {
        SCOPED_TRACE(answer);
        SalesSession s(GetParam());
        QStringList asked;
        MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
            const bool open = modDatabase::GetSharedConnection()->inTransaction();
            asked << (open ? QStringLiteral("in a transaction: ") : QString()) + r.prompt;
            return r.prompt.startsWith(QStringLiteral("Low Stock Balance")) ? answer : int(MessageRoutine::OK);
        });
        SavingWindow w;
        orderAtStatus(w, {{"PAP-A4-80", "237", "4.96"}}, 20);
        EXPECT_EQ(w.SaveOrder(false), answer == MessageRoutine::OK) << asked.join(u'\n').toStdString();
        ASSERT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Low Stock Balance:\r\n\r\nPAP-A4-80 - "))) << asked[0].toStdString();
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub", FirstOrder), answer == MessageRoutine::OK ? 1 : 0);
        EXPECT_EQ(counters(s.db()), answer == MessageRoutine::OK ? QStringLiteral("26000001/000000") : QStringLiteral("26000000/000000"));
        EXPECT_EQ(s.traced(QStringLiteral("*Begin Transaction at ")).size(), answer == MessageRoutine::OK ? 1 : 0);
        EXPECT_TRUE(w.cmdNext->isEnabled());
    }
}

// Stock that another session takes while the question is open: the save
// checks again under the write lock. A shortage now rolls back and is
// reported (nothing written, no number used); a changed low-stock text
// rolls back and is asked again, and OK saves.
TEST_P(SalesSave, StockTakenWhileTheQuestionIsOpenIsCheckedAgain)
{
    const struct {
        const char* taken; // out, then the company's and warehouse 1's quantity and value after it
        bool saved;
        const char* secondPrompt;
    } cases[] = {
        {"200, 620, 100, 310, 3.1, 40, 124", false,
         "One or more Products do not have sufficient stock available.\r\n\r\nThe appropriate Order Lines have been highlighted."},
        {"1, 3.1, 299, 926.9, 3.1, 239, 740.9", true, "Low Stock Balance:\r\n\r\nPAP-A4-80 - "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        SalesSession s(GetParam());
        std::unique_ptr<ado::Connection> other = s.core().openOther();
        QStringList asked;
        MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
            asked << (modDatabase::GetSharedConnection()->inTransaction() ? QStringLiteral("in a transaction: ") : QString()) + r.prompt;
            if (asked.size() == 1)
                other->Execute(QStringLiteral("INSERT INTO KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id,"
                                              " Warehouse_Id, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT,"
                                              " STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, UPDATED_AT, UPDATED_BY)"
                                              " VALUES (9000, '001', 'PAP-A4-80', 901, 1, 0, 0, %1, SYSDATE, 1)")
                                   .arg(QLatin1String(c.taken)));
            return int(MessageRoutine::OK);
        });
        SavingWindow w;
        orderAtStatus(w, {{"PAP-A4-80", "237", "4.96"}}, 20);
        EXPECT_EQ(w.SaveOrder(false), c.saved);
        ASSERT_EQ(asked.size(), 2) << asked.join(u'\n').toStdString();
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Low Stock Balance:"))) << asked[0].toStdString();
        EXPECT_TRUE(asked[1].startsWith(QString::fromLatin1(c.secondPrompt))) << asked[1].toStdString();
        EXPECT_EQ(asked[1].contains(QStringLiteral("Current Stock: 239;")), c.saved) << asked[1].toStdString();
        EXPECT_EQ(s.traced(QStringLiteral("*Rollback Transaction at ")).size(), 1);
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub", FirstOrder), c.saved ? 1 : 0);
        EXPECT_EQ(counters(s.db()), c.saved ? QStringLiteral("26000001/000000") : QStringLiteral("26000000/000000"));
        EXPECT_EQ(w.OrderNumber(), c.saved ? QStringLiteral("26000001") : QString());
        if (!c.saved)
            EXPECT_EQ(w.CurrentPage(), QStringLiteral("OrderWhat"));
        EXPECT_TRUE(w.cmdNext->isEnabled());
    }
}

// Two lines of one product are checked for their sum, before the begin and
// again under the write lock: 2 x 120 of the 240 in stock is only low; one
// taken meanwhile makes the product short, and nothing is written.
TEST_P(SalesSave, TwoLinesOfOneProductAreCheckedForTheirSumUnderTheLock)
{
    SalesSession s(GetParam());
    std::unique_ptr<ado::Connection> other = s.core().openOther();
    QStringList asked;
    MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
        asked << r.prompt;
        if (asked.size() == 1)
            other->Execute(QStringLiteral("INSERT INTO KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id,"
                                          " Warehouse_Id, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT,"
                                          " STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, UPDATED_AT, UPDATED_BY)"
                                          " VALUES (9000, '001', 'PAP-A4-80', 901, 1, 0, 0, 1, 3.1, 299, 926.9, 3.1, 239, 740.9,"
                                          " SYSDATE, 1)"));
        return int(MessageRoutine::OK);
    });
    const int ledgerRows = count(s.db(), "KVN.Stock_Ledger");
    SavingWindow w;
    orderAtStatus(w, {{"PAP-A4-80", "120", "4.96"}, {"PAP-A4-80", "120", "4.96"}}, 20);
    EXPECT_FALSE(w.SaveOrder(false));
    ASSERT_EQ(asked.size(), 2) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Current Stock: 240;   Ordered: 240)"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("One or more Products do not have sufficient stock available."))) << asked[1].toStdString();
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub", FirstOrder), 0);
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger"), ledgerRows + 1);
    EXPECT_EQ(counters(s.db()), QStringLiteral("26000000/000000"));
}

// The orders right is checked on the save path: without it nothing is
// written and no transaction begun.
TEST_P(SalesSave, TheRightsAreCheckedBeforeTheTransaction)
{
    const struct {
        const char* name;
        int user, type;
        QString account;
        bool saved;
        const char* prompt;
    } cases[] = {
        {"no orders right", 3, 2, HansaNoAddresses, false,
         "Unable to update Order.\r\n\r\nYou do not have the right to make this change."},
        {"both rights", 1, 1, HansaNoAddresses, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam(), c.user, c.type);
        SavingWindow w;
        orderAtStatus(w, {Paper}, 20, c.account);
        s.answerer.asked.clear();
        s.answerer.answers = {int(MessageRoutine::Yes)};
        EXPECT_EQ(w.SaveOrder(false), c.saved);
        if (!c.saved) {
            ASSERT_FALSE(s.answerer.asked.empty());
            EXPECT_EQ(s.answerer.asked.back().prompt, QString::fromLatin1(c.prompt));
        }
        EXPECT_EQ(count(s.db(), "KVN.Orders", FirstOrder), c.saved ? 1 : 0);
        EXPECT_EQ(s.traced(QStringLiteral("*Begin Transaction at ")).size(), c.saved ? 1 : 0);
        // The rows carry the session user.
        if (c.saved)
            for (const char* table : {"KVN.Orders", "KVN.Order_Sub"})
                EXPECT_EQ(count(s.db(), table, FirstOrder + QStringLiteral(" AND UPDATED_BY = %1").arg(c.user)), 1) << table;
        EXPECT_EQ(counters(s.db()), c.saved ? QStringLiteral("26000001/000000") : QStringLiteral("26000000/000000"));
    }
}

// A stock count of the order's warehouse started after the page check (here
// while the low-stock question is open) refuses the save inside the
// transaction with the count's message.
TEST_P(SalesSave, AStockCountStartedSinceThePageCheckRefuses)
{
    SalesSession s(GetParam());
    QStringList asked;
    MessageRoutine::setAnswerer([&](const MessageRoutine::Request& r) {
        asked << r.prompt;
        if (r.prompt.startsWith(QStringLiteral("Low Stock Balance")))
            s.db().exec(QStringLiteral("UPDATE %1 SET Stock_Count_Status = 1, Stock_Count_Id = 1 WHERE Company = '001'")
                            .arg(s.db().tableName(QStringLiteral("KVN.Control"))));
        return int(MessageRoutine::OK);
    });
    SavingWindow w;
    orderAtStatus(w, {{"PAP-A4-80", "237", "4.96"}}, 20);
    EXPECT_FALSE(w.SaveOrder(false));
    ASSERT_EQ(asked.size(), 2) << asked.join(u'\n').toStdString();
    EXPECT_EQ(asked[1], QStringLiteral("A Stock Count is in progress.  Orders cannot be sent to the Warehouse."));
    EXPECT_EQ(s.traced(QStringLiteral("*Rollback Transaction at ")).size(), 1);
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub", FirstOrder), 0);
    EXPECT_EQ(counters(s.db()), QStringLiteral("26000000/000000"));
    EXPECT_TRUE(w.cmdNext->isEnabled());
}

// The opener and the main window, as the save after closing tells them.
class Listener : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {}) { hidden << Id; }
    Q_INVOKABLE void mnuSalesOrdersSub_Click(int Index) { menus << Index; }
    QVariantList hidden;
    QList<int> menus;
};

// An opener whose call-back fails.
class FailingListener : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {})
    {
        (void)Id;
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmOrderList.PopupHidden"), QStringLiteral("The list could not be read."));
    }
};

// A failure after the commit (here the opener's call-back) says that the
// order is saved, with its number, and what failed; the save answers true.
TEST_P(SalesSave, AFailureAfterTheCommitReportsTheSavedOrder)
{
    SalesSession s(GetParam());
    FailingListener opener;
    auto* w = new SavingWindow;
    QPointer<SavingWindow> alive(w);
    orderAtStatus(*w, {Paper}, 20);
    SalesOrderTestAccess(*w).setOpenedExisting(1);
    w->setParentForm(&opener);
    EXPECT_TRUE(w->SaveOrder(true));
    EXPECT_EQ(prompts(s), QStringList{QStringLiteral("Order 26-000001-01 has been saved, but the window could not go on after the save.\r\n\r\n"
                                                     "-2147221504: The list could not be read.")});
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub", FirstOrder), 1);
    EXPECT_TRUE(s.traced(QStringLiteral("*Rollback Transaction at ")).isEmpty());
    settle();
    delete alive.data();
}

// Step 19: a further delivery, the window closed with its opener or the main
// window told, or left open.
TEST_P(SalesSave, WhatFollowsTheSave)
{
    enum Path { AnotherDelivery, CloseOpened, CloseNew, StayOpen, ReadOnlyClose };
    const struct {
        Path path;
        bool close;
        bool windowStays;
        QVariantList hidden;
        QList<int> menus;
    } cases[] = {
        {AnotherDelivery, true, true, {}, {}},
        {CloseOpened, true, false, {QVariant(20)}, {}},
        {CloseNew, true, false, {}, {0}},
        {StayOpen, false, true, {}, {}},
        {ReadOnlyClose, true, false, {QVariant(20)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.path));
        SalesSession s(GetParam());
        Listener opener, main;
        modSession::SetMainWindow(&main);
        auto* w = new SavingWindow;
        QPointer<SavingWindow> alive(w);
        orderAtStatus(*w, {Paper}, 20);
        if (c.path == CloseOpened || c.path == ReadOnlyClose) {
            SalesOrderTestAccess(*w).setOpenedExisting(1);
            w->setParentForm(&opener);
        }
        if (c.path == ReadOnlyClose)
            SalesOrderTestAccess(*w).setEditMode(1);
        if (c.path == AnotherDelivery) {
            w->chkAddDelivery->show();
            w->chkAddDelivery->setChecked(true);
        }
        EXPECT_TRUE(w->SaveOrder(c.close)) << prompts(s).join(u'\n').toStdString();
        settle();
        EXPECT_EQ(!alive.isNull(), c.windowStays);
        EXPECT_EQ(opener.hidden, c.hidden);
        EXPECT_EQ(main.menus, c.menus);
        if (c.path == AnotherDelivery) {
            EXPECT_FALSE(w->chkAddDelivery->isChecked());
            EXPECT_EQ(w->CurrentPage(), QStringLiteral("OrderWhere"));
            EXPECT_EQ(w->mrsOrderSubLines->RecordCount(), 0);
            EXPECT_EQ(w->OrderNumber(), QStringLiteral("26000001"));
        }
        if (c.path == StayOpen)
            EXPECT_TRUE(w->cmdNext->isEnabled());
        modSession::SetMainWindow(nullptr);
        delete alive.data();
    }
}

} // namespace

#include "test_frmSalesOrdersSave.moc"
