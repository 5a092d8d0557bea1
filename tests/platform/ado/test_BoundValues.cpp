// Values of every kind the program binds, sent to SQLite through each way a
// statement binds them: a batch insert and update of a recordset, a statement
// run on the connection, and a recordset opened from a command with
// parameters. Each way stores (or selects) the same value of the same kind.
#include "RecordsetFixture.h"

#include "platform/ado/Command.h"
#include "platform/base/Money.h"

#include <QDateTime>
#include <QSqlQuery>

#include <limits>

using namespace ado;

namespace {

struct BoundCase {
    const char* name;
    QVariant value;
    // The stored value as SQLite's quote() shows it: the kind and the value.
    const char* quoted;
    // The column written: V has no type (stored as bound), N is NUMERIC(19,4).
    const char* column = "V";
};

std::vector<BoundCase> boundCases()
{
    return {
        {"null", QVariant(), "NULL"},
        {"typed null", QVariant(QMetaType(QMetaType::Int)), "NULL"},
        {"bool", QVariant(true), "1"},
        {"int", QVariant(-42), "-42"},
        {"short", QVariant::fromValue(short(-7)), "-7"},
        {"unsigned short", QVariant::fromValue(ushort(65535)), "65535"},
        {"unsigned int", QVariant(uint(4294967295u)), "4294967295"},
        {"long long", QVariant(qlonglong(-9007199254740993LL)), "-9007199254740993"},
        {"small unsigned long long", QVariant(qulonglong(5)), "5"},
        {"unsigned long long above 2^63", QVariant(std::numeric_limits<qulonglong>::max()),
         "'18446744073709551615'"},
        {"double", QVariant(1.25), "1.25"},
        {"float", QVariant(0.5f), "0.5"},
        {"date", QVariant(QDate(2024, 2, 29)), "'2024-02-29 00:00:00'"},
        {"time", QVariant(QTime(13, 14, 15, 16)), "'13:14:15.016'"},
        {"date and time", QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500))),
         "'2024-02-29 23:59:58'"},
        {"bytes", QVariant(QByteArray("\x00\x01\xff", 3)), "X'0001FF'"},
        {"no bytes", QVariant(QByteArray("")), "X''"},
        {"non-ASCII text", QVariant(QString::fromUtf8("Größe – 尺寸 😀 'q'")),
         "'Größe – 尺寸 😀 ''q'''"},
        {"empty text", QVariant(QString("")), "NULL"},
        {"null text", QVariant(QString()), "NULL"},
        {"money as text", QVariant::fromValue(Money::fromString(u"-1234.5678")), "'-1234.5678'"},
        {"money", QVariant::fromValue(Money::fromString(u"1234.5678")), "1234.5678", "N"},
        {"whole money", QVariant::fromValue(Money::fromString(u"12")), "12", "N"},
    };
}

class BoundValues : public RecordsetDbTest {
protected:
    void SetUp() override
    {
        RecordsetDbTest::SetUp();
        ASSERT_TRUE(conn);
        // V is declared BLOB: no affinity, so a value stays as it was bound.
        exec("CREATE TABLE KVN.VALS (ID INTEGER PRIMARY KEY, V BLOB, N NUMERIC(19,4))");
    }

    // The stored value of a row, as quote() shows it ("" when there is no row).
    QString quoted(int id, const char* column)
    {
        QSqlQuery q = conn->run(QStringLiteral("SELECT quote(%1) FROM KVN.VALS WHERE ID = %2")
                                    .arg(QLatin1String(column))
                                    .arg(id));
        return q.next() ? q.value(0).toString() : QString();
    }
};

TEST_P(BoundValues, EveryWayOfBindingStoresTheSameValue)
{
    const std::vector<BoundCase> cases = boundCases();
    // Rows to update, with a value in each column the update replaces.
    for (size_t i = 0; i < cases.size(); ++i)
        exec(QStringLiteral("INSERT INTO KVN.VALS (ID, V, N) VALUES (%1, 'before', 9)").arg(2000 + i));

    auto inserts = openRs("SELECT ID, V, N FROM KVN.VALS WHERE ID < 0");
    auto updates = openRs("SELECT ID, V, N FROM KVN.VALS WHERE ID >= 2000 ORDER BY ID");
    ASSERT_EQ(updates->RecordCount(), qsizetype(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const BoundCase& c = cases[i];
        inserts->AddNew();
        inserts->Fields("ID").setValue(int(1000 + i));
        inserts->Fields(c.column).setValue(c.value);
        inserts->Update();
        updates->Fields(c.column).setValue(c.value);
        updates->Update();
        updates->MoveNext();
        conn->run(QStringLiteral("INSERT INTO KVN.VALS (ID, %1) VALUES (?, ?)").arg(QLatin1String(c.column)),
                  {int(3000 + i), c.value});
    }
    inserts->UpdateBatch();
    updates->UpdateBatch();

    for (size_t i = 0; i < cases.size(); ++i) {
        const BoundCase& c = cases[i];
        const std::string want = c.quoted;
        EXPECT_EQ(quoted(int(1000 + i), c.column).toStdString(), want) << c.name << ": batch insert";
        EXPECT_EQ(quoted(int(2000 + i), c.column).toStdString(), want) << c.name << ": batch update";
        EXPECT_EQ(quoted(int(3000 + i), c.column).toStdString(), want) << c.name << ": statement on the connection";

        // A query with the value as a parameter binds it the same way.
        Command cmd(conn.get(), "SELECT quote(?) AS Q FROM DUAL");
        cmd.Parameters().Append(Command::CreateParameter("P", adVariant, adParamInput, 0, c.value));
        Recordset rs;
        rs.Open(cmd);
        if (QLatin1String(c.column) == QLatin1String("V"))
            EXPECT_EQ(rs.Fields(0).Value().toString().toStdString(), want) << c.name << ": query parameter";
        else // the number as bound, before the column's affinity
            EXPECT_EQ(rs.Fields(0).Value().toString().toStdString(), "'" + c.value.value<Money>().toString().toStdString() + "'")
                << c.name;
    }

    // The update's condition binds the original values as they were read
    // back: a second batch finds every row again.
    auto again = openRs("SELECT ID, V, N FROM KVN.VALS WHERE ID >= 1000 ORDER BY ID");
    for (again->MoveFirst(); !again->Eof(); again->MoveNext()) {
        const int i = again->Fields("ID").Value().toInt() % 1000;
        if (QLatin1String(cases[size_t(i)].column) == QLatin1String("V"))
            again->Fields("V").setValue("after");
        else
            again->Fields("N").setValue(1);
        again->Update();
    }
    EXPECT_NO_THROW(again->UpdateBatch());
    QSqlQuery changed = conn->run("SELECT COUNT(*) FROM KVN.VALS WHERE V = 'after' OR N = 1");
    ASSERT_TRUE(changed.next());
    EXPECT_EQ(changed.value(0).toInt(), int(3 * cases.size()));
}

INSTANTIATE_TEST_SUITE_P(Db, BoundValues, ::testing::Values(ldxtest::Backend::SQLite), ldxtest::BackendParamName());

} // namespace
