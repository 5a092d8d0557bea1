// Clerks in processes of their own complete orders over the same products
// at the same time: every order is whole and numbered once, the ledger's
// running figures chain, the vouchers balance.

#include "SalesSave.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <memory>
#include <vector>

namespace {

using namespace salestest;

class SalesClerks : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesClerks);

// A query's rows as lists of texts.
QList<QStringList> rowsOf(const ldxtest::TestDatabase& db, const QString& sql)
{
    QList<QStringList> rows;
    const QString connection = db.openQtConnection(QStringLiteral("clerks"));
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList r;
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

// Clerk processes, each completing `orders` orders of three products.
std::vector<std::unique_ptr<QProcess>> startClerks(int clerks, int orders)
{
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < clerks; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(SALES_CLERK_PROBE),
                 {QString::number(orders), QStringLiteral("PAP-A4-80"), QStringLiteral("ENV-C4-250"), QStringLiteral("MAIL-BOX-S")});
        procs.push_back(std::move(p));
    }
    return procs;
}

TEST_P(SalesClerks, ConcurrentClerksCompleteWholeOrders)
{
    SalesSession s(GetParam());
    setSwitch(s.db(), "Stock Limit Warning", 0);
    const int clerks = GetParam() == ldxtest::Backend::PostgreSQL ? 8 : 4;
    const int orders = 25;
    const int ordersBefore = count(s.db(), "KVN.Orders");
    std::vector<std::unique_ptr<QProcess>> procs = startClerks(clerks, orders);
    QStringList orderNumbers, invoiceNumbers;
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "C") {
                orderNumbers << QString::fromLatin1(parts[1]);
                invoiceNumbers << QString::fromLatin1(parts[2]);
            }
        }
    }
    const int total = clerks * orders;
    ASSERT_EQ(orderNumbers.size(), total);
    EXPECT_EQ(QSet<QString>(orderNumbers.begin(), orderNumbers.end()).size(), total) << "an order number twice";
    EXPECT_EQ(QSet<QString>(invoiceNumbers.begin(), invoiceNumbers.end()).size(), total) << "an invoice number twice";
    std::sort(orderNumbers.begin(), orderNumbers.end());
    std::sort(invoiceNumbers.begin(), invoiceNumbers.end());
    EXPECT_EQ(counters(s.db()), orderNumbers.last() + u'/' + invoiceNumbers.last());

    // Whole orders: a header, a delivery, three lines, an invoice and three
    // issues each (the clerks' orders by their numbers, whatever the year).
    const QString theirs = QStringLiteral("Order_Number IN ('") + orderNumbers.join(QStringLiteral("', '")) + QStringLiteral("')");
    EXPECT_EQ(count(s.db(), "KVN.Orders"), ordersBefore + total);
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub", QStringLiteral("Order_Sub_Status = 100 AND Invoice_Number IS NOT NULL AND ") + theirs), total);
    EXPECT_EQ(count(s.db(), "KVN.Order_Sub_Lines", theirs), 3 * total);
    EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER"), total);
    EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER"), total);
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 901")), 3 * total);

    // Each product's company and warehouse quantities and values chain row
    // by row; an issue takes the WAC before it and leaves it; the stamps
    // never fall as the ids rise.
    QMap<QString, Money> company, companyValue, wacOf;
    QMap<QString, Money> warehouse;
    QDateTime lastStamp;
    for (const QStringList& r : rowsOf(s.db(), QStringLiteral("SELECT Product_Code, Warehouse_Id, MOVEMENT_QTY_IN, MOVEMENT_QTY_OUT,"
                                                               " STOCK_QTY, Warehouse_Qty, MOVEMENT_VALUE_IN, MOVEMENT_VALUE_OUT, STOCK_VALUE,"
                                                               " WAC, Adjustment_Type_Id, UPDATED_AT, Stock_Ledger_Id FROM %1"
                                                               " WHERE Company = '001' ORDER BY Stock_Ledger_Id")
                                                    .arg(s.db().tableName(QStringLiteral("KVN.Stock_Ledger"))))) {
        const QString key = r[0] + u'/' + r[1];
        const Money moved = m(r[2]) - m(r[3]);
        if (company.contains(r[0])) {
            EXPECT_EQ(m(r[4]), company[r[0]] + moved) << key.toStdString();
            EXPECT_EQ(m(r[8]), companyValue[r[0]] + m(r[6]) - m(r[7])) << key.toStdString() << " value, row " << r[12].toStdString();
        }
        if (warehouse.contains(key))
            EXPECT_EQ(m(r[5]), warehouse[key] + moved) << key.toStdString();
        if (r[10] == QLatin1String("901") && wacOf.contains(r[0])) {
            EXPECT_EQ(m(r[9]), wacOf[r[0]]) << key.toStdString() << " an issue keeps the WAC, row " << r[12].toStdString();
            EXPECT_NEAR(m(r[7]).toDouble(), m(r[3]).toDouble() * wacOf[r[0]].toDouble(), 0.005)
                << key.toStdString() << " an issue at the WAC before it, row " << r[12].toStdString();
        }
        const QDateTime stamp = QDateTime::fromString(r[11].left(19).replace(u' ', u'T'), Qt::ISODate);
        EXPECT_TRUE(stamp.isValid()) << r[11].toStdString();
        if (lastStamp.isValid())
            EXPECT_GE(stamp, lastStamp) << "row " << r[12].toStdString();
        lastStamp = stamp;
        company[r[0]] = m(r[4]);
        companyValue[r[0]] = m(r[8]);
        wacOf[r[0]] = m(r[9]);
        warehouse[key] = m(r[5]);
    }
    // Each cost-of-sales voucher carries the value its order's issues took.
    const QString gpvDetail = s.db().tableName(QStringLiteral("KVN.TRANS_GPV_DETAIL"));
    const QString gpvHeader = s.db().tableName(QStringLiteral("KVN.TRANS_GPV_HEADER"));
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
    std::vector<std::unique_ptr<QProcess>> procs = startClerks(2, 25);
    QProcess& victim = *procs[0];
    // Killed once it has saved a few orders, in the middle of the next ones.
    QByteArray seen;
    while (seen.count('\n') < 3 && victim.state() != QProcess::NotRunning) {
        victim.waitForReadyRead(60000);
        seen += victim.readAllStandardOutput();
    }
    victim.kill();
    victim.waitForFinished(60000);
    EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(procs[1]->waitForFinished(600000));
    EXPECT_EQ(procs[1]->exitCode(), 0) << procs[1]->readAllStandardError().toStdString();
    const QString sub = s.db().tableName(QStringLiteral("KVN.Order_Sub"));
    const QString lines = s.db().tableName(QStringLiteral("KVN.Order_Sub_Lines"));
    const QString invoices = s.db().tableName(QStringLiteral("KVN.TRANS_INVOICE_HEADER"));
    const QString ledger = s.db().tableName(QStringLiteral("KVN.Stock_Ledger"));
    QList<QStringList> orders = rowsOf(
        s.db(), QStringLiteral("SELECT O.Order_Number, (SELECT COUNT(*) FROM %1 S WHERE S.Order_Number = O.Order_Number),"
                               " (SELECT COUNT(*) FROM %2 L WHERE L.Order_Number = O.Order_Number),"
                               " (SELECT COUNT(*) FROM %3 I JOIN %1 S ON S.Invoice_Number = I.Voucher_Number WHERE S.Order_Number = O.Order_Number),"
                               " (SELECT COUNT(*) FROM %4 K JOIN %1 S ON S.Invoice_Number = K.Voucher_Number WHERE S.Order_Number = O.Order_Number"
                               " AND K.Adjustment_Type_Id = 901) FROM %5 O WHERE O.Company = '001'")
                    .arg(sub, lines, invoices, ledger, s.db().tableName(QStringLiteral("KVN.Orders"))));
    orders.removeIf([&before](const QStringList& o) { return before.contains(o[0]); });
    EXPECT_GE(orders.size(), 25 + 3);
    for (const QStringList& o : orders)
        EXPECT_EQ(o.mid(1), (QStringList{"1", "3", "1", "3"})) << o[0].toStdString();
    EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER"), orders.size());
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 901")), 3 * orders.size());
}

} // namespace
