// Two clerks in processes of their own return the last unit of one invoice
// line at once: one return is saved, the other is refused by the check
// under the company's lock and writes nothing.

#include "ReturnsFixture.h"
#include "SalesSave.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

namespace {

using namespace returnstest;

class SalesReturnsClerks : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesReturnsClerks);

std::unique_ptr<QProcess> startClerk(const QStringList& arguments)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->start(QString::fromLocal8Bit(RETURNS_CLERK_PROBE), arguments);
    return p;
}

TEST_P(SalesReturnsClerks, TwoClerksReturningTheLastUnitOneIsRefused)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"PEN-FOUNT", "1", "30"}}});
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int i = 0; i < 2; ++i)
        clerks.push_back(startClerk({Stadtwerke, QStringLiteral("PEN-FOUNT"), QStringLiteral("1")}));
    // Both have read what was returned before either saves.
    for (auto& p : clerks) {
        ASSERT_TRUE(p->waitForReadyRead(120000)) << p->readAllStandardError().toStdString();
        ASSERT_EQ(p->readLine().trimmed(), QByteArray("R"));
    }
    for (auto& p : clerks)
        p->write("go\n");
    int saved = 0, refused = 0;
    for (auto& p : clerks) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QByteArray out = p->readAllStandardOutput().trimmed();
        const QString err = QString::fromLocal8Bit(p->readAllStandardError());
        if (out.startsWith("S ")) {
            ++saved;
        } else {
            EXPECT_EQ(out, QByteArray("F"));
            EXPECT_TRUE(err.contains(QStringLiteral("Cumulative Quantity Returned would exceed the Quantity Supplied.")))
                << err.toStdString();
            ++refused;
        }
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(salestest::count(s.db(), "KVN.Returns"), 1);
    EXPECT_EQ(salestest::count(s.db(), "KVN.Return_Lines"), 1);
    EXPECT_EQ(salestest::count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 90")), 1);
}

} // namespace
