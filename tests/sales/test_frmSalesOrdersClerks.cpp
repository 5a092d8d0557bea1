// Clerks in processes of their own complete orders over the same products
// at the same time, with goods coming in meanwhile: every order is whole and
// numbered once, the ledger's running figures chain, the vouchers balance.

#include "SalesSave.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace salestest;

// Each test runs once per backend parameter. It opens its own session from GetParam(), lets child
// processes work on that data, then reads the tables back through rowsOf() and compares them with
// what the processes printed.
class SalesClerks : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesClerks);

// A query's rows as lists of texts.
QList<QStringList> rowsOf(const ldxtest::TestDatabase& db, const QString& sql)
{
    QList<QStringList> rows;
    const QString connection = db.openQtConnection(QStringLiteral("clerks"));
    {
        // The inner scope destroys the query and its database handle before removeDatabase() runs;
        // Qt warns and leaves queries unusable if a connection is removed while still in use.
        QSqlQuery q(QSqlDatabase::database(connection));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList r;
            // Floating-point columns are turned into decimal text through Money, so callers that
            // parse the cells with m() compare exact decimals. Other values are trimmed, which
            // drops the padding of fixed-width text columns.
            for (int i = 0; i < q.record().count(); ++i)
                r << (q.value(i).metaType().id() == QMetaType::Double ? Money::fromDouble(q.value(i).toDouble()).toPlainString()
                                                                      : q.value(i).toString().trimmed());
            rows << r;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

Money m(const QString& text) { return Money::fromString(text); }

// n / d to the nearest whole number, halves away from zero (d > 0).
int64_t halfAway(int64_t n, int64_t d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); }

// The position in this list is shared knowledge: it picks the price in GoodsInPrices, gives
// PO_Line_Id as index + 1, and finds a product's quantity in the comma lists the probes print.
// Reordering it means reordering the prices too.
const QStringList Products{QStringLiteral("PAP-A4-80"), QStringLiteral("ENV-C4-250"), QStringLiteral("MAIL-BOX-S")};

std::unique_ptr<QProcess> startProbe(const char* program, const QStringList& arguments)
{
    // start() returns without waiting for the program to run, so a failed launch shows up only
    // later, through errorOccurred or a failed wait. The caller owns the process, and destroying a
    // QProcess kills a program that is still running. The offscreen platform lets the probe run
    // without a display.
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QString::fromLocal8Bit(program), arguments);
    return p;
}

// Clerk processes, each completing `orders` orders of the three products,
// each clerk with quantities of its own.
std::vector<std::unique_ptr<QProcess>> startClerks(int clerks, int orders)
{
    // The second argument sets the clerks apart: clerks 0, 1 and 2 are given 0, 3 and 6. The
    // product codes follow in the order of Products, on which reading the reported quantities
    // later depends.
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < clerks; ++i)
        procs.push_back(startProbe(SALES_CLERK_PROBE, QStringList{QString::number(orders), QString::number(i * 3)} + Products));
    return procs;
}

// The purchase order the goods come in on: one line per product, at prices
// away from the products' cost, so that every receipt moves the WAC.
const QString GoodsInOrder = QStringLiteral("99000001");
// Kept as text so that the expected ledger value can be computed from the exact decimal, while the
// inserted row takes the same price as a double.
const char* const GoodsInPrices[] = {"1.37", "0.83", "2.11"};

TEST_P(SalesClerks, ConcurrentClerksCompleteWholeOrders)
{
    SalesSession s(GetParam());
    setSwitch(s.db(), "Stock Limit Warning", 0);
    // This gives 8 * 25 = 200 orders on PostgreSQL and 4 * 25 = 100 on the other backends.
    const int clerks = GetParam() == ldxtest::Backend::PostgreSQL ? 8 : 4;
    const int orders = 25;
    const int ordersBefore = count(s.db(), "KVN.Orders");
    const int total = clerks * orders;
    for (int i = 0; i < Products.size(); ++i)
        s.db().insertRow(QStringLiteral("KVN.Purch_Order_Lines"),
                         {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("PO_Number"), GoodsInOrder},
                          {QStringLiteral("PO_Line_Id"), i + 1}, {QStringLiteral("Product_Code"), Products[i]},
                          {QStringLiteral("Unit_Price"), QString::fromLatin1(GoodsInPrices[i]).toDouble()},
                          {QStringLiteral("Ordered_Qty"), 100000}, {QStringLiteral("Received_Qty"), 0},
                          {QStringLiteral("PO_Line_Status"), 201}});
    // Goods in: an opening receipt that covers every order, then a receipt
    // each time it hears of sales, until the clerks are done.
    const int issuesBefore = count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 901"));
    // The highest ledger id before any process starts; rows above it belong to this run. An empty
    // ledger makes MAX null, which becomes 0, so every row then counts as new.
    const qlonglong idsBefore =
        rowsOf(s.db(), QStringLiteral("SELECT MAX(Stock_Ledger_Id) FROM %1").arg(s.db().tableName(QStringLiteral("KVN.Stock_Ledger"))))
            .value(0)
            .value(0)
            .toLongLong();
    // The second argument grows with the number of orders: 5 * 200 = 1000 on PostgreSQL, 500
    // otherwise.
    std::unique_ptr<QProcess> goodsIn = startProbe(SALES_GOODS_IN_PROBE, {GoodsInOrder, QString::number(5 * total)});
    // The clerks start only after goods in has printed something, so that they do not sell before
    // the opening receipt is reported. Waiting does not consume the output; the line is still
    // there when the receipts are added up below.
    ASSERT_TRUE(goodsIn->waitForReadyRead(120000)) << "no opening receipt: " << goodsIn->readAllStandardError().toStdString();
    std::vector<std::unique_ptr<QProcess>> procs = startClerks(clerks, orders);
    // Each order a clerk reports completed is news for goods in, as it comes.
    QList<QByteArray> reported;
    // Counts the clerks still to end. Each one must lower it exactly once, or the loop would quit
    // early or run into the guard.
    int running = int(procs.size());
    QEventLoop clerksDone;
    for (auto& p : procs) {
        // The lambda below runs later, inside exec(), when this pass of the loop is long over. It
        // therefore holds the pointer by value, while the things it takes by reference outlive the
        // event loop.
        QProcess* clerk = p.get();
        QObject::connect(clerk, &QProcess::readyReadStandardOutput, &clerksDone, [&, clerk] {
            // Only complete lines are taken. A partial line stays buffered until more output
            // comes, and whatever is left at the end is collected after the loop.
            while (clerk->canReadLine()) {
                reported << clerk->readLine().trimmed();
                if (reported.last().startsWith("C "))
                    goodsIn->write("S\n");
            }
        });
        const auto ended = [&] {
            if (--running == 0)
                clerksDone.quit();
        };
        QObject::connect(clerk, &QProcess::finished, &clerksDone, ended);
        // A process that never started does not emit finished, so this error has to count as its
        // end. A crash emits both signals, and counting it here as well would lower the counter
        // twice.
        QObject::connect(clerk, &QProcess::errorOccurred, &clerksDone, [ended](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                ended();
        });
    }
    // If ten minutes pass, the loop quits with clerks still counted as running and the assertion
    // after it fails, instead of the test hanging.
    QTimer::singleShot(600000, &clerksDone, &QEventLoop::quit); // a guard only
    clerksDone.exec();
    ASSERT_EQ(running, 0) << "the clerks did not finish";
    // Goods in reads its news from standard input, so closing the channel gives it end of file.
    // This has to come before the wait for it to finish.
    goodsIn->closeWriteChannel(); // the sales are over
    QStringList orderNumbers, invoiceNumbers;
    QMap<QString, QStringList> orderedOf; // invoice -> the quantities of its lines
    for (auto& p : procs) {
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        reported += p->readAllStandardOutput().split('\n');
    }
    for (const QByteArray& line : reported) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // A completed order is reported as four fields. For example "C 17 42 1,2,3" adds order 17
        // and invoice 42, and stores 1, 2 and 3 under invoice 42 in the order of Products. Other
        // lines, empty ones included, are passed over.
        if (parts.size() == 4 && parts[0] == "C") {
            orderNumbers << QString::fromLatin1(parts[1]);
            invoiceNumbers << QString::fromLatin1(parts[2]);
            orderedOf[invoiceNumbers.last()] = QString::fromLatin1(parts[3]).split(u',');
        }
    }
    ASSERT_TRUE(goodsIn->waitForFinished(600000));
    EXPECT_EQ(goodsIn->exitCode(), 0) << goodsIn->readAllStandardError().toStdString();
    QList<Money> receivedOf(Products.size());
    int receipts = 0;
    for (const QByteArray& line : goodsIn->readAllStandardOutput().split('\n')) {
        if (!line.startsWith("R "))
            continue;
        ++receipts;
        const QStringList taken = QString::fromLatin1(line.mid(2)).split(u',');
        // A line "R 5,5,5" counts as one receipt and adds 5 to each product's sum. The second
        // bound keeps a shorter line from being read past its end.
        for (int i = 0; i < Products.size() && i < taken.size(); ++i)
            receivedOf[i] += m(taken[i]);
    }
    // Asserted rather than expected, because the calls to last() below need lists that are not
    // empty.
    ASSERT_EQ(orderNumbers.size(), total);
    EXPECT_EQ(QSet<QString>(orderNumbers.begin(), orderNumbers.end()).size(), total) << "an order number twice";
    EXPECT_EQ(QSet<QString>(invoiceNumbers.begin(), invoiceNumbers.end()).size(), total) << "an invoice number twice";
    // The numbers are sorted as text, so last() is the highest one only while they all have the
    // same width. The counters must stand exactly at the last numbers handed out.
    std::sort(orderNumbers.begin(), orderNumbers.end());
    std::sort(invoiceNumbers.begin(), invoiceNumbers.end());
    EXPECT_EQ(counters(s.db()), orderNumbers.last() + u'/' + invoiceNumbers.last());

    // Whole orders: a header, a delivery, three lines, an invoice and three
    // issues each (the clerks' orders by their numbers, whatever the year).
    const QString theirs = QStringLiteral("Order_Number IN ('") + orderNumbers.join(QStringLiteral("', '")) + QStringLiteral("')");
    EXPECT_EQ(count(s.db(), "KVN.Orders"), ordersBefore + total);
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub", QStringLiteral("Order_Sub_Status = 100 AND Invoice_Number IS NOT NULL AND ") + theirs), total);
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Lines", theirs), 3 * total);
    // Invoice and cost-of-sales headers are counted without a filter or a starting count, unlike
    // the orders, so this holds only if both tables begin empty.
    EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER"), total);
    EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER"), total);
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 901")), issuesBefore + 3 * total);

    // Each order holds the quantities its clerk entered, and its issues took them.
    const QString ledgerTable = s.db().tableName(QStringLiteral("KVN.Stock_Ledger"));
    // The query text ends in "S." and the condition is appended to it, giving S.Order_Number IN
    // (...). The prefix is needed because the joined lines have an Order_Number as well.
    for (const QStringList& r :
         rowsOf(s.db(), QStringLiteral("SELECT S.Invoice_Number, L.Product_Code, L.Quantity, (SELECT SUM(K.MOVEMENT_QTY_OUT) FROM %1 K"
                                       " WHERE K.Voucher_Number = S.Invoice_Number AND K.Product_Code = L.Product_Code"
                                       " AND K.Adjustment_Type_Id = 901) FROM %2 S JOIN %3 L ON L.Company = S.Company"
                                       " AND L.Order_Number = S.Order_Number AND L.Order_Sub_Id = S.Order_Sub_Id WHERE S.")
                            .arg(ledgerTable, s.db().tableName(QStringLiteral("KVN.Order_Sub")),
                                 s.db().tableName(QStringLiteral("KVN.Order_Sub_Lines")))
                            + theirs)) {
        const QStringList ordered = orderedOf.value(r[0]);
        const qsizetype line = Products.indexOf(r[1]);
        // An invoice no clerk reported yields an empty list, and an unknown product yields index
        // -1. Both stop here, before the list is indexed.
        ASSERT_TRUE(line >= 0 && line < ordered.size()) << r[0].toStdString() << " " << r[1].toStdString();
        EXPECT_EQ(m(r[2]), m(ordered[line])) << "ordered on " << r[0].toStdString() << " " << r[1].toStdString();
        EXPECT_EQ(m(r[3]), m(ordered[line])) << "issued on " << r[0].toStdString() << " " << r[1].toStdString();
    }
    // If all orders held the same quantities, lines swapped between orders would pass the checks
    // above unnoticed.
    QSet<QString> quantities;
    for (const QStringList& q : orderedOf)
        quantities.unite(QSet<QString>(q.begin(), q.end()));
    EXPECT_GE(quantities.size(), 3) << "the orders vary";

    // The goods came in while the clerks sold: every receipt is in the ledger
    // at its order's price, and a receipt lies between the clerks' first and
    // last issue.
    EXPECT_GE(receipts, 2);
    const QString clerkIssues = QStringLiteral("Adjustment_Type_Id = 901 AND Voucher_Number IN ('")
                                + invoiceNumbers.join(QStringLiteral("', '")) + QStringLiteral("')");
    // MIN and MAX without grouping give one row, holding the ids of the first and last issue the
    // clerks caused. Both bounds are exclusive below, so the opening receipt, booked before the
    // clerks started, does not count as one made during the sales.
    const QList<QStringList> span = rowsOf(
        s.db(), QStringLiteral("SELECT MIN(Stock_Ledger_Id), MAX(Stock_Ledger_Id) FROM %1 WHERE ").arg(ledgerTable) + clerkIssues);
    ASSERT_EQ(span.size(), 1);
    EXPECT_GE(count(s.db(), "KVN.Stock_Ledger",
                    QStringLiteral("Adjustment_Type_Id = 10 AND Stock_Ledger_Id > %1 AND Stock_Ledger_Id < %2").arg(span[0][0], span[0][1])),
              1)
        << "no receipt while the clerks sold";
    for (int i = 0; i < Products.size(); ++i) {
        const QList<QStringList> in = rowsOf(
            s.db(), QStringLiteral("SELECT COUNT(*), SUM(MOVEMENT_QTY_IN), SUM(MOVEMENT_VALUE_IN) FROM %1 WHERE Adjustment_Type_Id = 10"
                                   " AND Order_Number = 'PO%2' AND Product_Code = '%3'")
                        .arg(ledgerTable, GoodsInOrder, Products[i]));
        ASSERT_EQ(in.size(), 1);
        // Each receipt must leave exactly one ledger row per product, so a receipt booked twice or
        // lost for one product shows up here.
        EXPECT_EQ(in[0][0].toInt(), receipts) << Products[i].toStdString();
        EXPECT_EQ(m(in[0][1]), receivedOf[i]) << Products[i].toStdString();
        // The summed row values are compared with one multiplication of the total. Receipts of 500
        // and 5 at 1.37 give 685 + 6.85 = 691.85, the same as 505 * 1.37.
        EXPECT_EQ(m(in[0][2]), Money::multiplyRound({receivedOf[i], m(QString::fromLatin1(GoodsInPrices[i]))}, 4))
            << Products[i].toStdString();
        const QList<QStringList> line = rowsOf(s.db(), QStringLiteral("SELECT Received_Qty FROM %1 WHERE PO_Number = '%2' AND PO_Line_Id = %3")
                                                           .arg(s.db().tableName(QStringLiteral("KVN.Purch_Order_Lines")), GoodsInOrder)
                                                           .arg(i + 1));
        ASSERT_EQ(line.size(), 1);
        EXPECT_EQ(m(line[0][0]), receivedOf[i]) << "the order's line and the ledger agree";
    }

    // Each product's company and warehouse quantities and values chain row
    // by row; an issue takes the WAC before it and leaves it; the stamps
    // never fall as the ids rise.
    QMap<QString, Money> company, companyValue, wacOf;
    QMap<QString, Money> warehouse, warehouseValue;
    QDateTime lastStamp;
    // The order by id is what makes the rows a chain. Rows from before the run are read too, so
    // that the first new row of a product has a predecessor to be checked against.
    for (const QStringList& r : rowsOf(s.db(), QStringLiteral("SELECT Product_Code, Warehouse_Id, MOVEMENT_QTY_IN, MOVEMENT_QTY_OUT,"
                                                               " STOCK_QTY, Warehouse_Qty, MOVEMENT_VALUE_IN, MOVEMENT_VALUE_OUT, STOCK_VALUE,"
                                                               " WAC, Adjustment_Type_Id, UPDATED_AT, Stock_Ledger_Id, WAREHOUSE_VALUE FROM %1"
                                                               " WHERE Company = '001' ORDER BY Stock_Ledger_Id")
                                                    .arg(s.db().tableName(QStringLiteral("KVN.Stock_Ledger"))))) {
        const QString key = r[0] + u'/' + r[1];
        const Money moved = m(r[2]) - m(r[3]);
        if (company.contains(r[0])) {
            // After a row with 500 in stock, an issue of 3 moves -3, so this row must show 497.
            EXPECT_EQ(m(r[4]), company[r[0]] + moved) << key.toStdString();
            EXPECT_EQ(m(r[8]), companyValue[r[0]] + m(r[6]) - m(r[7])) << key.toStdString() << " value, row " << r[12].toStdString();
        }
        if (warehouse.contains(key)) {
            EXPECT_EQ(m(r[5]), warehouse[key] + moved) << key.toStdString();
            EXPECT_EQ(m(r[13]), warehouseValue[key] + m(r[6]) - m(r[7])) << key.toStdString() << " warehouse value";
        }
        // Every row of the run leaves the stock's value over its quantity,
        // to four decimals, as the WAC (an issue valued to the cent moves it
        // a little); without a positive quotient the WAC stays.
        if (r[12].toLongLong() > idsBefore) {
            const Money qty = m(r[4]), value = m(r[8]);
            // Two negative figures also give a positive quotient, so only their signs have to
            // agree. The zero test on the quantity also keeps the division below from dividing by
            // zero.
            if (!qty.isZero() && !value.isZero() && qty.sign() == value.sign()) {
                // Raw figures are scaled integers, so the value is scaled once more before
                // dividing. With a Scale of 10000, a value of 10 over a quantity of 3 is 100000 *
                // 10000 / 30000, rounded to 33333, which is 3.3333. Taking absolute values keeps
                // the divisor positive, as halfAway() requires.
                EXPECT_EQ(m(r[9]), Money::fromRaw(halfAway(std::abs(value.raw()) * Money::Scale, std::abs(qty.raw()))))
                    << key.toStdString() << " WAC, row " << r[12].toStdString();
            } else if (wacOf.contains(r[0])) {
                EXPECT_EQ(m(r[9]), wacOf[r[0]]) << key.toStdString() << " the WAC stays, row " << r[12].toStdString();
            }
            if (r[10] == QLatin1String("901") && wacOf.contains(r[0])) {
                // wacOf still holds the previous row's WAC here. With a Scale of 10000, 3 pieces
                // at 1.3750 are 30000 * 13750 = 412500000; divided by 1000000 that is 412.5,
                // rounded to 413 cents, and times 100 it is raw again: 4.13.
                EXPECT_EQ(m(r[7]), Money::fromRaw(halfAway(m(r[3]).raw() * wacOf[r[0]].raw(), Money::Scale * 100) * 100))
                    << key.toStdString() << " an issue at the WAC before it, to the cent, row " << r[12].toStdString();
            }
        }
        // Only the first 19 characters are kept, date and time to the second, so fractions are
        // dropped. Rows written within one second compare as equal, which the check allows. The
        // stamps are compared across all products, not within each one.
        const QDateTime stamp = QDateTime::fromString(r[11].left(19).replace(u' ', u'T'), Qt::ISODate);
        EXPECT_TRUE(stamp.isValid()) << r[11].toStdString();
        if (lastStamp.isValid()) {
            EXPECT_GE(stamp, lastStamp) << "row " << r[12].toStdString();
        }
        lastStamp = stamp;
        // The figures are replaced only after every check of the row, since those checks need the
        // previous row's values.
        company[r[0]] = m(r[4]);
        companyValue[r[0]] = m(r[8]);
        wacOf[r[0]] = m(r[9]);
        warehouse[key] = m(r[5]);
        warehouseValue[key] = m(r[13]);
    }
    // Each cost-of-sales voucher carries the value its order's issues took.
    const QString gpvDetail = s.db().tableName(QStringLiteral("KVN.TRANS_GPV_DETAIL"));
    const QString gpvHeader = s.db().tableName(QStringLiteral("KVN.TRANS_GPV_HEADER"));
    // The debit side of each voucher is compared with the ledger issues that carry its number,
    // which ties the accounts to the stock movements.
    for (const QStringList& r :
         rowsOf(s.db(), QStringLiteral("SELECT H.Voucher_Number, (SELECT SUM(D.Net_Amount_Home) FROM %1 D WHERE D.GPV_Id = H.GPV_Id"
                                       " AND D.Debit_Or_Credit = 'D'), (SELECT SUM(K.MOVEMENT_VALUE_OUT) FROM %2 K WHERE"
                                       " K.Voucher_Number = H.Voucher_Number AND K.Adjustment_Type_Id = 901) FROM %3 H")
                            .arg(gpvDetail, s.db().tableName(QStringLiteral("KVN.Stock_Ledger")), gpvHeader)))
        EXPECT_EQ(m(r[1]), m(r[2])) << "cost of sales of voucher " << r[0].toStdString();
    // Every invoice: detail net + VAT = gross; every cost-of-sales voucher: debits = credits.
    const QString detail = s.db().tableName(QStringLiteral("KVN.TRANS_INVOICE_DETAIL"));
    const QString totals = s.db().tableName(QStringLiteral("KVN.TRANS_INVOICE_TOTALS"));
    for (const QStringList& r : rowsOf(s.db(), QStringLiteral("SELECT T.Invoice_Id, T.Gross_Home, (SELECT SUM(D.Net_Amount_Home + D.VAT_Home)"
                                                               " FROM %1 D WHERE D.Invoice_Id = T.Invoice_Id) FROM %2 T")
                                                    .arg(detail, totals)))
        EXPECT_EQ(m(r[1]), m(r[2])) << "invoice " << r[0].toStdString();
    // Both sides are summed in one pass over the details, with each line adding zero to the side
    // it is not on.
    for (const QStringList& r :
         rowsOf(s.db(), QStringLiteral("SELECT GPV_Id, SUM(CASE WHEN Debit_Or_Credit = 'D' THEN Net_Amount_Home ELSE 0 END),"
                                       " SUM(CASE WHEN Debit_Or_Credit = 'C' THEN Net_Amount_Home ELSE 0 END) FROM %1 GROUP BY GPV_Id")
                            .arg(s.db().tableName(QStringLiteral("KVN.TRANS_GPV_DETAIL")))))
        EXPECT_EQ(m(r[1]), m(r[2])) << "voucher " << r[0].toStdString();
    // The customer's balance is the sum of its invoices.
    const QList<QStringList> balance = rowsOf(
        s.db(), QStringLiteral("SELECT B.ACCOUNTBALANCE, (SELECT SUM(T.Gross_Home) FROM %1 T) FROM %2 B WHERE B.COMPANY_NUMBER = '001'"
                               " AND B.ACCOUNT_NUMBER = '1000100'")
                    .arg(totals, s.db().tableName(QStringLiteral("KVN.CUSTOMER_ACCOUNT_BALANCE"))));
    ASSERT_EQ(balance.size(), 1);
    // The invoice sum is not limited to this customer, so the comparison relies on every invoice
    // in the table being for this account and on its balance having started at zero.
    EXPECT_EQ(m(balance[0][0]), m(balance[0][1]));
}

// A clerk killed while it saves leaves whole orders only: each header has
// its delivery, three lines, its invoice and three stock issues.
TEST_P(SalesClerks, AKilledClerkLeavesOnlyWholeOrders)
{
    SalesSession s(GetParam());
    setSwitch(s.db(), "Stock Limit Warning", 0);
    // The orders there before, whatever their year.
    QSet<QString> before;
    for (const QStringList& r : rowsOf(s.db(), QStringLiteral("SELECT Order_Number FROM %1").arg(s.db().tableName(QStringLiteral("KVN.Orders")))))
        before.insert(r[0]);
    // Two clerks run side by side: the first is killed, the second must still complete all 25 of
    // its orders.
    std::vector<std::unique_ptr<QProcess>> procs = startClerks(2, 25);
    QProcess& victim = *procs[0];
    // Killed once it has saved a few orders, in the middle of the next ones.
    QByteArray seen;
    // Three line ends stand for a few saved orders. The state check ends the loop if the clerk
    // stops on its own, since its output would then never reach three lines.
    while (seen.count('\n') < 3 && victim.state() != QProcess::NotRunning) {
        victim.waitForReadyRead(60000);
        seen += victim.readAllStandardOutput();
    }
    // kill() gives the process no chance to clean up, so whatever it was saving must be undone by
    // the database alone.
    victim.kill();
    victim.waitForFinished(60000);
    // Shows that the clerk really was cut off; one that had already finished its orders would
    // report a normal exit and the test would prove nothing.
    EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);
    // The surviving clerk would run into this limit if something the killed one left behind
    // blocked it for good.
    ASSERT_TRUE(procs[1]->waitForFinished(600000));
    EXPECT_EQ(procs[1]->exitCode(), 0) << procs[1]->readAllStandardError().toStdString();
    const QString sub = s.db().tableName(QStringLiteral("KVN.Order_Sub"));
    const QString lines = s.db().tableName(QStringLiteral("KVN.Order_Sub_Lines"));
    const QString invoices = s.db().tableName(QStringLiteral("KVN.TRANS_INVOICE_HEADER"));
    const QString ledger = s.db().tableName(QStringLiteral("KVN.Stock_Ledger"));
    // One row per order header, followed by its counts of deliveries, lines, invoices and issues.
    // Invoices and issues are reached through the invoice number on the delivery, so a missing
    // link shows up as a count of zero.
    QList<QStringList> orders = rowsOf(
        s.db(), QStringLiteral("SELECT O.Order_Number, (SELECT COUNT(*) FROM %1 S WHERE S.Order_Number = O.Order_Number),"
                               " (SELECT COUNT(*) FROM %2 L WHERE L.Order_Number = O.Order_Number),"
                               " (SELECT COUNT(*) FROM %3 I JOIN %1 S ON S.Invoice_Number = I.Voucher_Number WHERE S.Order_Number = O.Order_Number),"
                               " (SELECT COUNT(*) FROM %4 K JOIN %1 S ON S.Invoice_Number = K.Voucher_Number WHERE S.Order_Number = O.Order_Number"
                               " AND K.Adjustment_Type_Id = 901) FROM %5 O WHERE O.Company = '001'")
                    .arg(sub, lines, invoices, ledger, s.db().tableName(QStringLiteral("KVN.Orders"))));
    orders.removeIf([&before](const QStringList& o) { return before.contains(o[0]); });
    // 25 orders from the survivor and at least 3 from the killed clerk make 28. It may be more, as
    // the clerk can save further orders before the kill takes effect.
    EXPECT_GE(orders.size(), 25 + 3);
    for (const QStringList& o : orders)
        EXPECT_EQ(o.mid(1), (QStringList{"1", "3", "1", "3"})) << o[0].toStdString();
    // The query above starts from order headers and cannot see an invoice or issue that belongs to
    // none. Comparing the table totals with the number of orders catches such leftovers, provided
    // neither kind of row was there at the start.
    EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER"), orders.size());
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 901")), 3 * orders.size());
}

} // namespace
