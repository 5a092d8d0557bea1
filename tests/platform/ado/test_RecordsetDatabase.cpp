// Recordsets over the database, on SQLite and PostgreSQL: opening, field
// metadata, batch writes and their statements, conflicts with a second
// connection, resync, transactions, persistence, shaping, asynchronous open.
#include "RecordsetFixture.h"

#include "platform/ado/Command.h"
#include "platform/ado/RecordsetHelpers.h"

#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/ado/RowStore.h"
#include "platform/ado/StatementCache.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QEventLoop>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

using namespace ado;

namespace {

class RecordsetDb : public RecordsetDbTest {
protected:
    void SetUp() override
    {
        RecordsetDbTest::SetUp();
        ASSERT_TRUE(conn);
        exec("CREATE TABLE KVN.ITEMS (ITEM_ID INTEGER PRIMARY KEY, CODE VARCHAR(20) NOT NULL, QTY INTEGER, "
             "PRICE NUMERIC(19,4), NOTE VARCHAR(250), UPDATED_AT DATE)");
        exec("CREATE SEQUENCE KVN.ITEM_SEQ START WITH 100");
        if (!sqlite()) {
            QSqlQuery q(conn->database());
            ASSERT_TRUE(q.exec("ALTER TABLE kvn.items ALTER COLUMN item_id SET DEFAULT nextval('kvn.item_seq')"));
        }
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY, PRICE, NOTE, UPDATED_AT) VALUES "
             "(1, 'A', 5, 1.5, 'first', TO_DATE('2024-01-31 10:20:30', 'yyyy-mm-dd hh24:mi:ss'))");
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY, PRICE, NOTE) VALUES (2, 'B', 0, 1234567.8912, NULL)");
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY, PRICE, NOTE) VALUES (3, 'C', NULL, 0.0001, 'third')");
    }

    // ITEM_ID -> "CODE/QTY" of the table, read on a fresh connection.
    QMap<int, QString> table()
    {
        QMap<int, QString> out;
        auto other = open();
        QSqlQuery q = other->run("SELECT ITEM_ID, CODE, QTY FROM KVN.ITEMS ORDER BY ITEM_ID");
        while (q.next())
            out.insert(q.value(0).toInt(), q.value(1).toString() + "/" + (q.value(2).isNull() ? "-" : q.value(2).toString()));
        return out;
    }

    // Rows 4 to 40 after the first three: codes A to E and quantities 0 to 6 in turn.
    void addItems()
    {
        for (int id = 4; id <= 40; ++id)
            exec(QStringLiteral("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY, NOTE) VALUES (%1, '%2', %3, 'n%1')")
                     .arg(id)
                     .arg(QChar(u'A' + id % 5))
                     .arg(id % 7));
    }

    int count(const QString& where = "1=1")
    {
        QSqlQuery q = conn->run("SELECT COUNT(*) FROM KVN.ITEMS WHERE " + where);
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Makes the row whose id field holds the id current.
    static void findId(Recordset& rs, const char* field, int id)
    {
        rs.MoveFirst();
        rs.Find(QLatin1String(field) + QStringLiteral(" = ") + QString::number(id));
        EXPECT_FALSE(rs.Eof()) << field << " " << id;
    }

    // Waits until an asynchronous open or requery has delivered its rows.
    static void waitForRows(Recordset& rs)
    {
        QEventLoop loop;
        QObject::connect(&rs, &Recordset::FetchComplete, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (rs.State() & (adStateExecuting | adStateFetching))
            loop.exec();
    }
};

} // namespace

TEST_P(RecordsetDb, OpensWithFieldMetadataAndBaseTable)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID", adLockReadOnly);
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Properties("Unique Table").toString(), "ITEMS");
    EXPECT_EQ(rs->Properties("Unique Schema").toString(), "KVN");
    struct Meta { const char* name; int type; int size; int nullable; };
    const std::vector<Meta> meta = {
        {"Item_Id", adInteger, 4, 0}, {"code", adVarChar, 20, 0}, {"QTY", adInteger, 4, adFldIsNullable},
        {"Note", adVarChar, 250, adFldIsNullable}, {"UPDATED_AT", adDBTimeStamp, 16, adFldIsNullable},
    };
    for (const Meta& m : meta) {
        Field& f = rs->Fields(m.name);
        EXPECT_EQ(f.Type(), m.type) << m.name;
        EXPECT_EQ(f.DefinedSize(), m.size) << m.name;
        EXPECT_EQ(f.Attributes() & adFldIsNullable, m.nullable) << m.name;
    }
    EXPECT_EQ(rs->Fields("PRICE").Type(), adNumeric);
    EXPECT_EQ(rs->Fields("PRICE").Precision(), 19);
    EXPECT_EQ(rs->Fields("PRICE").NumericScale(), 4);
    EXPECT_EQ(rs->Fields("ITEM_ID").Attributes() & adFldKeyColumn, adFldKeyColumn);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("PRICE").Value().value<Money>(), Money::fromString(u"1234567.8912"));
    EXPECT_TRUE(isNullValue(rs->Fields("NOTE").Value()));
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("UPDATED_AT").Value().toDateTime(), QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)));
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_THROW(rs->Fields("QTY").setValue(1), LdxError);

    // A join names no single base table; an expression column gets its type from its values.
    auto join = openRs("Select A.CODE, B.QTY, 'x' || A.CODE As TAG From KVN.ITEMS A INNER JOIN KVN.ITEMS B ON "
                       "B.ITEM_ID = A.ITEM_ID");
    EXPECT_EQ(join->Properties("Unique Table").toString(), "");
    EXPECT_TRUE(IsStringFieldType(join->Fields("TAG").Type()));
    join->setProperties("Unique Table", "KVN.ITEMS");
    EXPECT_EQ(join->Properties("Unique Schema").toString(), "KVN");
}

// The same statement read again after its table changed: the recordset has
// the table's fields as they are now, in order, each found by its name. The
// text is one string throughout, as a caller that keeps its statement passes it.
TEST_P(RecordsetDb, AStatementReadAgainAfterItsTableChangedHasItsNewFields)
{
    struct Case {
        const char* name;
        QStringList ddl;
        QStringList fields;
    };
    exec("CREATE TABLE KVN.SHAPES (A INTEGER, B VARCHAR(10))");
    exec("INSERT INTO KVN.SHAPES (A, B) VALUES (1, 'one')");
    const Case cases[] = {
        {"as created", {}, {"A", "B"}},
        {"column added", {"ALTER TABLE KVN.SHAPES ADD COLUMN C VARCHAR(10)", "UPDATE KVN.SHAPES SET C = 'c'"}, {"A", "B", "C"}},
        {"as many columns, other names",
         {"DROP TABLE KVN.SHAPES", "CREATE TABLE KVN.SHAPES (B VARCHAR(10), X INTEGER, A INTEGER)",
          "INSERT INTO KVN.SHAPES (B, X, A) VALUES ('one', 7, 1)"},
         {"B", "X", "A"}},
    };
    const QMap<QString, QVariant> values = {{"A", 1}, {"B", "one"}, {"C", "c"}, {"X", 7}};
    const QString select = QStringLiteral("Select * From KVN.SHAPES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& sql : c.ddl)
            exec(sql);
        auto rs = openRs(select, adLockReadOnly);
        QStringList names;
        for (int i = 0; i < rs->Fields().Count(); ++i)
            names << rs->Fields(i).Name().toUpper();
        EXPECT_EQ(names, c.fields);
        for (const QString& name : c.fields)
            EXPECT_EQ(rs->Fields(name.toLower()).Value().toString(), values[name].toString()) << name.toStdString();
        if (!c.fields.contains("C"))
            EXPECT_THROW(rs->Fields("C"), LdxError); // a name of an earlier read is not found
        // A row added after the change writes every column the table has now.
        auto batch = openRs(select, adLockBatchOptimistic);
        batch->AddNew();
        for (const QString& name : c.fields)
            batch->Fields(name.toLower()).setValue(values[name]);
        batch->UpdateBatch();
        const int rows = openRs(QStringLiteral("Select Count(*) From KVN.SHAPES"), adLockReadOnly)->Fields(0).Value().toInt();
        ASSERT_GE(rows, 2);
        for (const QString& name : c.fields) {
            auto written = openRs(QStringLiteral("Select Count(*) From KVN.SHAPES Where %1 = %2")
                                      .arg(name, name == "A" || name == "X" ? values[name].toString()
                                                                            : u'\'' + values[name].toString() + u'\''),
                                  adLockReadOnly);
            EXPECT_EQ(written->Fields(0).Value().toInt(), rows) << name.toStdString(); // every row holds the value
        }
    }
}

TEST_P(RecordsetDb, FromCommandWithParameters)
{
    Command cmd(conn.get(), "Select CODE From KVN.ITEMS Where QTY >= ? Order By CODE");
    cmd.Parameters().Append(Command::CreateParameter("q", adInteger, adParamInput, 0, 1));
    Recordset rs;
    rs.Open(cmd);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Fields(0).Value().toString(), "A");
}

// Values of each kind bound into a recordset's statement select the rows
// they match (dates as stored, empty text as Null, true as 1); each case
// binds the statement the one before kept.
TEST_P(RecordsetDb, BoundValuesOfEachKindSelectTheirRows)
{
    struct Case {
        const char* where;
        QVariant value;
        const char* codes;
    };
    const Case cases[] = {
        {"QTY = ?", 5, "A"},
        {"QTY = ?", qlonglong(0), "B"},
        {"ITEM_ID = ?", true, "A"},
        {"PRICE = ?", 1.5, "A"},
        {"PRICE = ?", QVariant::fromValue(Money::fromString(u"1234567.8912")), "B"},
        {"UPDATED_AT = ?", QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30)), "A"},
        {"UPDATED_AT = ?", QDate(2024, 1, 31), ""},
        {"NOTE = ?", QStringLiteral("third"), "C"},
        {"NOTE = ?", QString(""), ""},
        {"Coalesce(?, 'none') = 'none'", QVariant(), "A,B,C"},
        {"Coalesce(?, 'none') = 'none'", QString(""), "A,B,C"},
        {"Coalesce(?, 'none') = 'none'", QStringLiteral("x"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where + (" with " + c.value.toString().toStdString()));
        Command cmd(conn.get(), QStringLiteral("Select CODE From KVN.ITEMS Where %1 Order By CODE").arg(QLatin1String(c.where)));
        cmd.Parameters().Append(Command::CreateParameter({}, adVariant, adParamInput, 0, c.value));
        Recordset rs;
        rs.Open(cmd, adOpenStatic, adLockReadOnly);
        QStringList codes;
        for (; !rs.Eof(); rs.MoveNext())
            codes << rs.Fields("CODE").Value().toString();
        EXPECT_EQ(codes.join(','), QLatin1String(c.codes));
    }
}

// Texts of every make (plain ASCII, accented, other scripts, pairs of
// surrogates, long ones of either) go through a batch's update and insert
// and a bound statement as they are: each is stored, matched as the
// original of its next change and selected again by its value.
TEST_P(RecordsetDb, TextsOfEveryMakeAreSentMatchedAndSelectedAsTheyAre)
{
    const QString longAscii = QString(300, u'x') + QStringLiteral("end");
    const QString longWide = QString(300, QChar(0x00e9)) + QStringLiteral("end");
    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("M\u00fcller & S\u00f6hne"),
                             QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("a \U0001F600 b"),
                             QStringLiteral("ends in \u00e9"), longAscii, longWide, QStringLiteral("x")};
    exec("CREATE TABLE KVN.TEXTS (TEXT_ID INTEGER PRIMARY KEY, BODY VARCHAR(400))");
    auto rs = openRs("Select * From KVN.TEXTS Order By TEXT_ID");
    const auto stored = [this](int id) {
        auto other = open();
        QSqlQuery q = other->run("SELECT BODY FROM KVN.TEXTS WHERE TEXT_ID = " + QString::number(id));
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    };
    int id = 0;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        rs->AddNew();
        rs->Fields("TEXT_ID").setValue(++id);
        rs->Fields("BODY").setValue(text);
        rs->Update();
        rs->UpdateBatch();
        EXPECT_EQ(stored(id), text);
        // The stored text is the original the change is matched with.
        const QString changed = text + QStringLiteral(" \u00e0 2");
        rs->Fields("BODY").setValue(changed);
        rs->Update();
        EXPECT_NO_THROW(rs->UpdateBatch());
        EXPECT_EQ(rs->Status(), adRecUnmodified);
        EXPECT_EQ(stored(id), changed);
        // And the other way round: back to the text, matched on the changed one.
        rs->Fields("BODY").setValue(text);
        rs->Update();
        EXPECT_NO_THROW(rs->UpdateBatch());
        EXPECT_EQ(stored(id), text);
        Command cmd(conn.get(), "Select TEXT_ID From KVN.TEXTS Where BODY = ?");
        cmd.Parameters().Append(Command::CreateParameter({}, adVariant, adParamInput, 0, text));
        Recordset found;
        found.Open(cmd, adOpenStatic, adLockReadOnly);
        ASSERT_EQ(found.RecordCount(), 1);
        EXPECT_EQ(found.Fields(0).Value().toInt(), id);
    }
    // A text changed elsewhere is no longer the original: the change conflicts.
    auto other = open();
    other->Execute(QStringLiteral("UPDATE KVN.TEXTS SET BODY = 'M\u00fcller & S\u00f6hnE' WHERE TEXT_ID = 2"));
    findId(*rs, "TEXT_ID", 2);
    rs->Fields("BODY").setValue(QStringLiteral("mine"));
    rs->Update();
    EXPECT_THROW(rs->UpdateBatch(), LdxError);
    EXPECT_EQ(rs->Status() & adRecConcurrencyViolation, adRecConcurrencyViolation);
    EXPECT_EQ(stored(2), QStringLiteral("M\u00fcller & S\u00f6hnE"));
}

// A statement that fails while its rows are read, at the first row or a
// later one, raises its error; the failure at the first is reported as the
// statement's completion. The statement then runs again.
TEST_P(RecordsetDb, AStatementFailingWhileItRunsRaisesAndRunsAgain)
{
    const QVariant overflow = std::numeric_limits<qlonglong>::min();
    struct Case {
        const char* name;
        const char* sql;
        bool reported;
    };
    const Case cases[] = {
        {"at the first row", "Select Abs(Cast(? As BIGINT)) As V From KVN.ITEMS Order By ITEM_ID", true},
        {"at a later row", "Select Abs(Case When ITEM_ID = 2 Then Cast(? As BIGINT) Else -1 End) As V From KVN.ITEMS Order By ITEM_ID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](const QVariant& value) {
            Command cmd(conn.get(), QLatin1String(c.sql));
            cmd.Parameters().Append(Command::CreateParameter({}, adBigInt, adParamInput, 0, value));
            auto rs = std::make_shared<Recordset>();
            rs->Open(cmd, adOpenStatic, adLockReadOnly);
            return rs;
        };
        std::vector<int> statuses;
        QObject context;
        QObject::connect(conn.get(), &Connection::ExecuteComplete, &context,
                         [&](qint64, const Error&, int status, const QString&) { statuses.push_back(status); });
        bool raised = false;
        try {
            run(overflow);
        } catch (const LdxError& e) {
            raised = true;
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_TRUE(raised);
        if (c.reported) {
            ASSERT_EQ(statuses.size(), 1u);
            EXPECT_EQ(statuses[0], adStatusErrorsOccurred);
            ASSERT_EQ(conn->Errors().Count(), 1);
            EXPECT_FALSE(conn->Errors().Item(0).Description.isEmpty());
        }
        auto again = run(-5);
        ASSERT_EQ(again->RecordCount(), 3);
        again->MoveFirst();
        EXPECT_EQ(again->Fields("V").Value().toLongLong(), c.reported ? 5 : 1);
    }
}

// More statements than the connection keeps at hand, opened in turn and
// again: each reads its own rows with the value bound this time.
// A statement over characters its caller owns and changes in place between
// runs (the same characters at the same place, other text) runs as it reads
// at each run, read or write, never as a statement the caches kept for it.
TEST_P(RecordsetDb, AStatementChangedInPlaceRunsAsItReadsNow)
{
    char16_t select[] = u"Select CODE From KVN.ITEMS Where ITEM_ID = 1";
    char16_t update[] = u"Update KVN.ITEMS Set QTY = 1 Where ITEM_ID = 1";
    const QString selectText = QString::fromRawData(reinterpret_cast<const QChar*>(select), qsizetype(std::size(select)) - 1);
    const QString updateText = QString::fromRawData(reinterpret_cast<const QChar*>(update), qsizetype(std::size(update)) - 1);
    const struct {
        char16_t id;
        const char* code;
    } cases[] = {{u'1', "A"}, {u'2', "B"}, {u'3', "C"}, {u'1', "A"}, {u'2', "B"}};
    const qsizetype qtyAt = updateText.indexOf(u"QTY = ") + 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        select[std::size(select) - 2] = c.id;
        update[std::size(update) - 2] = c.id;
        update[qtyAt] = c.id; // the quantity
        ASSERT_EQ(conn->Execute(updateText), 1);
        const int qty = int(c.id - u'0');
        EXPECT_EQ(count(QStringLiteral("ITEM_ID = %1 AND QTY = %1").arg(qty)), 1);
        auto rs = openRs(selectText);
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Fields("CODE").Value().toString(), QLatin1String(c.code));
        QSqlQuery q = conn->run(selectText);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QLatin1String(c.code));
    }
}

TEST_P(RecordsetDb, ManyStatementsOpenedInTurnReadTheirOwnRows)
{
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 12; ++k) {
            Command cmd(conn.get(), QStringLiteral("Select ? + %1 As V From KVN.ITEMS Where ITEM_ID = 1").arg(k));
            cmd.Parameters().Append(Command::CreateParameter({}, adInteger, adParamInput, 0, 100 * round));
            Recordset rs;
            rs.Open(cmd, adOpenStatic, adLockReadOnly);
            ASSERT_EQ(rs.RecordCount(), 1) << round << "/" << k;
            EXPECT_EQ(rs.Fields("V").Value().toInt(), 100 * round + k) << round << "/" << k;
        }
    }
}

// The one value a statement gives: of the same type and value as the first
// field of a recordset opened on it, an invalid value without a row; and
// the first field of every row, as the recordset's rows give it.
TEST_P(RecordsetDb, FirstFieldValueIsTheRecordsetsFirstField)
{
    struct Case { const char* sql; QVariantList values; };
    const std::vector<Case> cases = {
        {"Select Count(*) From KVN.ITEMS Where CODE = ?", {"A"}},
        {"Select Max(ITEM_ID) From KVN.ITEMS", {}},
        {"Select Max(ITEM_ID) From KVN.ITEMS Where 1 = 2", {}},
        {"Select ITEM_ID From KVN.ITEMS Where CODE = ?", {"C"}},
        {"Select PRICE From KVN.ITEMS Where ITEM_ID = ?", {2}},
        {"Select PRICE From KVN.ITEMS Where ITEM_ID = ?", {3}},
        {"Select CODE, QTY From KVN.ITEMS Order By ITEM_ID Desc", {}},
        {"Select QTY From KVN.ITEMS Where ITEM_ID = 3", {}},
        {"Select NOTE From KVN.ITEMS Where ITEM_ID = ?", {2}},
        {"Select UPDATED_AT From KVN.ITEMS Where ITEM_ID = 1", {}},
        {"Select 'x' || CODE From KVN.ITEMS Where ITEM_ID = 1", {}},
        {"Select NVL(QTY, 0) + 1 From KVN.ITEMS Where ITEM_ID = 1", {}},
    };
    for (const Case& c : cases) {
        Command cmd(conn.get(), c.sql);
        for (const QVariant& v : c.values)
            cmd.Parameters().Append(Command::CreateParameter({}, adVariant, adParamInput, 0, v));
        Recordset rs;
        rs.Open(cmd, adOpenForwardOnly, adLockReadOnly);
        const QVariant expected = rs.BOF() || rs.Eof() ? QVariant() : rs.Fields(0).Value();
        QVariantList column;
        for (; !rs.BOF() && !rs.Eof(); rs.MoveNext())
            column << rs.Fields(0).Value();
        const QVariant got = firstFieldValue(*conn, c.sql, c.values);
        EXPECT_EQ(got.isValid(), expected.isValid()) << c.sql;
        EXPECT_EQ(got.metaType(), expected.metaType()) << c.sql;
        EXPECT_EQ(isNullValue(got), isNullValue(expected)) << c.sql;
        EXPECT_TRUE(ValuesEqual(got, expected)) << c.sql << " " << got.toString().toStdString();
        const QVariantList all = firstFieldValues(*conn, c.sql, c.values);
        ASSERT_EQ(all.size(), column.size()) << c.sql;
        for (qsizetype r = 0; r < all.size(); ++r) {
            EXPECT_EQ(all[r].metaType(), column[r].metaType()) << c.sql << " row " << r;
            EXPECT_EQ(isNullValue(all[r]), isNullValue(column[r])) << c.sql << " row " << r;
            EXPECT_TRUE(ValuesEqual(all[r], column[r])) << c.sql << " row " << r;
        }
    }
    // SQLite: the statements are kept, reset: read again, they prepare nothing new
    // and none stands on a row (it would hold the read lock).
    if (sqlite()) {
        const auto statements = [this] {
            std::vector<sqlite3_stmt*> all;
            for (sqlite3_stmt* st = sqlite3_next_stmt(conn->sqliteHandle(), nullptr); st;
                 st = sqlite3_next_stmt(conn->sqliteHandle(), st)) {
                EXPECT_FALSE(sqlite3_stmt_busy(st)) << sqlite3_sql(st);
                all.push_back(st);
            }
            std::sort(all.begin(), all.end());
            return all;
        };
        const std::vector<sqlite3_stmt*> before = statements();
        for (const Case& c : cases) {
            firstFieldValue(*conn, c.sql, c.values);
            firstFieldValues(*conn, c.sql, c.values);
        }
        EXPECT_EQ(statements(), before);
    }
    // No row at all; a statement that returns none is no value either.
    EXPECT_FALSE(firstFieldValue(*conn, "Select CODE From KVN.ITEMS Where ITEM_ID = ?", {99}).isValid());
    EXPECT_TRUE(firstFieldValues(*conn, "Select CODE From KVN.ITEMS Where ITEM_ID = ?", {99}).isEmpty());
    EXPECT_FALSE(firstFieldValue(*conn, "Update KVN.ITEMS Set QTY = QTY Where ITEM_ID = 99", {}).isValid());
    // The statement's errors are the connection's.
    EXPECT_THROW(firstFieldValue(*conn, "Select NOPE From KVN.ITEMS", {}), LdxError);
    EXPECT_THROW(firstFieldValue(*conn, "Select CODE From KVN.ITEMS Where ITEM_ID = ?", {}), LdxError);
    EXPECT_EQ(firstFieldValue(*conn, "Select CODE From KVN.ITEMS Where ITEM_ID = ?", {1}).toString(), "A");
}

TEST_P(RecordsetDb, UpdateBatchSendsDeletesUpdatesInsertsAndReadsKeysBack)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    rs->MoveFirst();
    rs->Fields("QTY").setValue(6);
    rs->Update();
    rs->MoveNext();
    rs->Delete();
    // Changed before its delete: the changes' originals join the match, a Null one as Is Null.
    rs->MoveNext();
    rs->Fields("QTY").setValue(7);
    rs->Fields("NOTE").setValue("changed");
    rs->Update();
    rs->Delete();
    for (const char* code : {"N1", "N2"}) {
        rs->AddNew();
        rs->Fields("CODE").setValue(code);
        rs->Fields("QTY").setValue(1);
        rs->Update();
    }
    QStringList* sql = recordStatements();
    rs->UpdateBatch();
    const QStringList expected = {
        "Delete From KVN.ITEMS Where ITEM_ID = ?",
        "Delete From KVN.ITEMS Where ITEM_ID = ? And QTY Is Null And NOTE = ?",
        "Update KVN.ITEMS Set QTY = ? Where ITEM_ID = ? And QTY = ?",
        // SQLite: one prepared single-row statement for both rows.
        sqlite() ? "Insert Into KVN.ITEMS (CODE, QTY) Values (?, ?) Returning ITEM_ID"
                 : "Insert Into KVN.ITEMS (CODE, QTY) Values (?, ?), (?, ?) Returning ITEM_ID",
    };
    QStringList sent;
    for (const QString& s : *sql)
        if (!s.startsWith("BEGIN", Qt::CaseInsensitive) && !s.startsWith("COMMIT", Qt::CaseInsensitive))
            sent << QString(s).replace("item_id", "ITEM_ID").replace("qty", "QTY").replace("code", "CODE").replace("note", "NOTE");
    EXPECT_EQ(sent, expected);
    const QMap<int, QString> rows = table();
    // (SQLite may give the new rows the deleted rows' keys.)
    EXPECT_EQ(rows.values(), (QList<QString>{"A/6", "N1/1", "N2/1"}));
    // Keys the database gave are in the rows, which are clean now.
    rs->MoveLast();
    const int last = rs->Fields("ITEM_ID").Value().toInt();
    EXPECT_EQ(rows.value(last), "N2/1");
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(rs->Fields("CODE").OriginalValue().toString(), "N2");
    rs->setFilter(adFilterPendingRecords);
    EXPECT_EQ(rs->RecordCount(), 0);
    // Nothing pending: nothing sent.
    sql->clear();
    rs->UpdateBatch();
    EXPECT_TRUE(sql->isEmpty());
}

// A batch sets the columns whose value differs from its original, texts told
// apart by case, and sends nothing for a row whose values all came back.
TEST_P(RecordsetDb, UpdateBatchSetsOnlyColumnsThatDifferFromTheirOriginals)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    const auto at = [&rs](int id) { findId(*rs, "ITEM_ID", id); };
    struct Case {
        const char* what;
        std::function<void()> edit;
        QStringList set; // the columns of each Update sent, in lower case
        QString stored;  // "CODE/QTY/NOTE" of the row afterwards
        int id;
    };
    const std::vector<Case> cases = {
        {"a value set and set back", [&] { at(1); rs->Fields("QTY").setValue(6); rs->Fields("QTY").setValue(5); }, {}, "A/5/first", 1},
        {"a text in another case", [&] { at(3); rs->Fields("NOTE").setValue("THIRD"); }, {"note"}, "C/-/THIRD", 3},
        {"Null given to a Null", [&] { at(2); rs->Fields("NOTE").setValue(nullVariant()); }, {}, "B/0/-", 2},
        {"two columns of a row sent before", [&] { at(3); rs->Fields("CODE").setValue("c"); rs->Fields("QTY").setValue(4); },
         {"code, qty"}, "c/4/THIRD", 3},
        {"the values it now holds given again", [&] { at(3); rs->Fields("CODE").setValue("c"); rs->Fields("QTY").setValue(4); },
         {}, "c/4/THIRD", 3},
        {"one column back to its value of the first read", [&] { at(3); rs->Fields("QTY").setValue(nullVariant()); },
         {"qty"}, "c/-/THIRD", 3},
    };
    QStringList* sql = recordStatements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        rs->Update();
        sql->clear();
        rs->UpdateBatch();
        QStringList set;
        for (const QString& text : *sql)
            if (text.startsWith(QLatin1String("Update"), Qt::CaseInsensitive)) {
                const qsizetype from = text.indexOf(QLatin1String(" Set "), 0, Qt::CaseInsensitive) + 5;
                const qsizetype to = text.indexOf(QLatin1String(" Where "), 0, Qt::CaseInsensitive);
                set << text.mid(from, to - from).toLower().remove(QLatin1String(" = ?"));
            }
        EXPECT_EQ(set, c.set);
        at(c.id);
        EXPECT_EQ(rs->Status(), adRecUnmodified);
        auto other = open();
        QSqlQuery q = other->run("SELECT CODE, QTY, NOTE FROM KVN.ITEMS WHERE ITEM_ID = " + QString::number(c.id));
        ASSERT_TRUE(q.next());
        const auto text = [&q](int i) { return q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString(); };
        EXPECT_EQ(text(0) + u'/' + text(1) + u'/' + text(2), c.stored);
    }
}

// The values of a row before an edit, kept for a cancel or a rollback, stay
// as they were whatever the row goes through after them (a row sent before,
// edited, cancelled, edited again, sent in a transaction rolled back, sent).
TEST_P(RecordsetDb, ValuesKeptForACancelOrARollbackStayAsTheyWere)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    RecordsetPtr other = rs->Clone();
    rs->MoveFirst();
    other->MoveFirst();
    // QTY, its original, NOTE and the status of the first row, through both views.
    const auto state = [&](const RecordsetPtr& view) {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(view->Fields("QTY").Value().toString(), view->Fields("QTY").OriginalValue().toString(),
                 view->Fields("NOTE").Value().toString())
            .arg(view->Status());
    };
    const QString unmodified = QString::number(adRecUnmodified), modified = QString::number(adRecModified);
    struct Step {
        const char* what;
        std::function<void()> act;
        QString expected;
    };
    const std::vector<Step> steps = {
        {"sent", [&] { rs->Fields("QTY").setValue(6); rs->Update(); rs->UpdateBatch(); }, "6/6/first/" + unmodified},
        {"edited", [&] { rs->Fields("QTY").setValue(7); rs->Fields("NOTE").setValue("x"); }, "7/6/x/" + modified},
        {"cancelled", [&] { rs->CancelUpdate(); }, "6/6/first/" + unmodified},
        {"edited again", [&] { rs->Fields("QTY").setValue(8); rs->Update(); }, "8/6/first/" + modified},
        {"sent in a transaction", [&] { conn->BeginTrans(); rs->UpdateBatch(); }, "8/8/first/" + unmodified},
        {"rolled back", [&] { conn->RollbackTrans(); }, "8/6/first/" + modified},
        {"another edit", [&] { rs->Fields("NOTE").setValue("y"); rs->Update(); }, "8/6/y/" + modified},
        {"sent", [&] { rs->UpdateBatch(); }, "8/8/y/" + unmodified},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(state(rs), step.expected);
        EXPECT_EQ(state(other), step.expected);
    }
    auto check = open();
    QSqlQuery q = check->run("SELECT QTY, NOTE FROM KVN.ITEMS WHERE ITEM_ID = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 8);
    EXPECT_EQ(q.value(1).toString(), "y");
}

TEST_P(RecordsetDb, UpdatesOfOneShapeMatchEachRowsOwnOriginals)
{
    // Rows 1 and 3 hold a note, row 2 none: one column set, two conditions.
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    auto changeNotes = [&rs](const QString& prefix) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rs->Fields("NOTE").setValue(prefix + rs->Fields("CODE").Value().toString());
        rs->Update();
    };
    auto notes = [this] {
        QStringList out;
        auto other = open();
        QSqlQuery q = other->run("SELECT NOTE FROM KVN.ITEMS ORDER BY ITEM_ID");
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString());
        return out;
    };
    QStringList* sql = recordStatements();
    changeNotes("n");
    rs->UpdateBatch();
    QStringList sent;
    for (const QString& s : *sql)
        if (s.startsWith("Update", Qt::CaseInsensitive))
            sent << QString(s).replace("item_id", "ITEM_ID").replace("note", "NOTE");
    EXPECT_EQ(sent, QStringList({"Update KVN.ITEMS Set NOTE = ? Where ITEM_ID = ? And NOTE = ?",
                                 "Update KVN.ITEMS Set NOTE = ? Where ITEM_ID = ? And NOTE Is Null",
                                 "Update KVN.ITEMS Set NOTE = ? Where ITEM_ID = ? And NOTE = ?"}));
    EXPECT_EQ(notes(), QStringList({"nA", "nB", "nC"}));

    // The same shape again: each row is matched on its new original, so a
    // row another user changed meanwhile conflicts and the others are written.
    auto other = open();
    other->Execute("UPDATE KVN.ITEMS SET NOTE = 'theirs' WHERE ITEM_ID = 2");
    changeNotes("m");
    try {
        rs->UpdateBatch();
        ADD_FAILURE() << "no conflict raised";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), errors::adErrRowConflict);
    }
    EXPECT_EQ(notes(), QStringList({"mA", "theirs", "mC"}));
    rs->setFilter(adFilterConflictingRecords);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("ITEM_ID").Value().toInt(), 2);
}

// Re-reads and deletes match each row on its own values: the key, and for a
// delete the columns changed since the read, a Null one as Is Null,
// whichever text a row of another pattern left built before it.
TEST_P(RecordsetDb, RereadsAndDeletesMatchEachRowsOwnValuesAndNulls)
{
    auto items = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    QStringList* sql = recordStatements();
    auto sent = [sql](const char* head) {
        QStringList out;
        for (const QString& s : *sql)
            if (s.startsWith(QLatin1String(head), Qt::CaseInsensitive))
                out << s.toUpper();
        sql->clear();
        return out;
    };
    // Pending quantities give way to the stored ones, row by row.
    for (items->MoveFirst(); !items->Eof(); items->MoveNext())
        items->Fields("QTY").setValue(99);
    items->Update();
    items->Resync(adAffectAll, adResyncAllValues);
    const QString reread = "SELECT ITEM_ID, CODE, QTY, PRICE, NOTE, UPDATED_AT FROM KVN.ITEMS WHERE ITEM_ID = ?";
    EXPECT_EQ(sent("Select"), QStringList({reread, reread, reread}));
    QStringList read;
    for (items->MoveFirst(); !items->Eof(); items->MoveNext()) {
        EXPECT_EQ(items->Status(), adRecUnmodified);
        read << items->Fields("CODE").Value().toString() + items->Fields("QTY").Value().toString();
    }
    EXPECT_EQ(read, QStringList({"A5", "B0", "C"}));

    // Notes changed on rows 1 (a note) and 2 (none), row 3 as read; row 1's
    // note changed meanwhile by another user.
    for (int id : {1, 2, 3}) {
        findId(*items, "ITEM_ID", id);
        if (id != 3)
            items->Fields("NOTE").setValue("gone");
        items->Delete();
    }
    open()->Execute("UPDATE KVN.ITEMS SET NOTE = 'theirs' WHERE ITEM_ID = 1");
    try {
        items->UpdateBatch();
        ADD_FAILURE() << "no conflict raised";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), errors::adErrRowConflict);
    }
    EXPECT_EQ(sent("Delete"), QStringList({"DELETE FROM KVN.ITEMS WHERE ITEM_ID = ? AND NOTE = ?",
                                           "DELETE FROM KVN.ITEMS WHERE ITEM_ID = ? AND NOTE IS NULL",
                                           "DELETE FROM KVN.ITEMS WHERE ITEM_ID = ?"}));
    EXPECT_EQ(table(), (QMap<int, QString>{{1, "A/5"}}));
    // The conflicting row, re-read, is deleted on the note it now has.
    items->setFilter(adFilterConflictingRecords);
    ASSERT_EQ(items->RecordCount(), 1);
    items->Resync(adAffectCurrent, adResyncUnderlyingValues);
    items->UpdateBatch();
    EXPECT_EQ(sent("Delete"), QStringList({"DELETE FROM KVN.ITEMS WHERE ITEM_ID = ? AND NOTE = ?"}));
    EXPECT_TRUE(table().isEmpty());
}

// An update the database refuses raises its integrity error; the batch's own
// transaction is rolled back, so the rows before it stay pending, and the
// batch goes through once the row is mended.
TEST_P(RecordsetDb, RefusedUpdateRollsTheBatchBackAndARetryWritesEveryRow)
{
    const struct {
        const char* name;
        const char* field;
        QVariant refused, mended;
        QMap<int, QString> written;
    } cases[] = {{"empty code into a column that takes no Null", "CODE", QString(), QStringLiteral("B2"),
                  {{1, "A/5"}, {2, "B2/5"}, {3, "C/5"}}},
                 {"key of another row", "ITEM_ID", 1, 20, {{1, "A/5"}, {3, "C/5"}, {20, "B/5"}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM KVN.ITEMS");
        for (const char* row : {"(1, 'A', 1)", "(2, 'B', 1)", "(3, 'C', 1)"})
            exec(QStringLiteral("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES ") + QLatin1String(row));
        auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
        QVariant second;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            rs->Fields("QTY").setValue(5);
            if (rs->Fields("ITEM_ID").Value().toInt() == 2) {
                second = rs->Bookmark();
                rs->Fields(QString::fromLatin1(c.field)).setValue(c.refused);
            }
        }
        rs->Update();
        try {
            rs->UpdateBatch();
            ADD_FAILURE() << "the refused row was written";
        } catch (const LdxError& e) {
            EXPECT_EQ(e.number(), errors::adErrIntegrity);
        }
        EXPECT_EQ(table(), (QMap<int, QString>{{1, "A/1"}, {2, "B/1"}, {3, "C/1"}}));
        rs->setFilter(adFilterPendingRecords);
        EXPECT_EQ(rs->RecordCount(), 3);

        rs->setFilter(QVariant());
        rs->setBookmark(second);
        rs->Fields(QString::fromLatin1(c.field)).setValue(c.mended);
        rs->Update();
        rs->UpdateBatch();
        EXPECT_EQ(table(), c.written);
    }
}

TEST_P(RecordsetDb, UpdateBatchOfCurrentAndGroupOnly)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        rs->Fields("NOTE").setValue("n" + rs->Fields("CODE").Value().toString());
    rs->MoveFirst();
    rs->UpdateBatch(adAffectCurrent);
    EXPECT_EQ(count("NOTE Like 'n%'"), 1);
    auto group = rs->Clone();
    group->setFilter("CODE = 'B'");
    group->UpdateBatch(adAffectGroup);
    EXPECT_EQ(count("NOTE Like 'n%'"), 2);
    rs->CancelBatch();
    rs->setFilter("CODE = 'C'");
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "third");
}

TEST_P(RecordsetDb, ChangedDatesAndAmountsMatchTheirStoredOriginals)
{
    // The original date and amount go into the statement's condition: they must
    // compare equal to what the database holds, or every save would conflict.
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    for (int round = 0; round < 2; ++round) {
        rs->MoveFirst();
        rs->Fields("UPDATED_AT").setValue(QDateTime(QDate(2025, 6, 1 + round), QTime(8, 15, 0)));
        rs->Fields("PRICE").setValue(QVariant::fromValue(Money::fromString(round ? u"7.0001" : u"2.25")));
        rs->MoveNext();
        rs->Fields("PRICE").setValue(QVariant::fromValue(Money::fromString(u"9999999.9999")));
        rs->Update();
        EXPECT_NO_THROW(rs->UpdateBatch()) << "round " << round;
    }
    auto back = openRs("Select ITEM_ID, PRICE, UPDATED_AT From KVN.ITEMS Order By ITEM_ID", adLockReadOnly);
    EXPECT_EQ(back->Fields("PRICE").Value().value<Money>(), Money::fromString(u"7.0001"));
    EXPECT_EQ(back->Fields("UPDATED_AT").Value().toDateTime(), QDateTime(QDate(2025, 6, 2), QTime(8, 15, 0)));
    back->MoveNext();
    EXPECT_EQ(back->Fields("PRICE").Value().value<Money>(), Money::fromString(u"9999999.9999"));
}

TEST_P(RecordsetDb, ConflictsWithSecondConnectionAndLastOneWins)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    auto other = open();
    other->Execute("UPDATE KVN.ITEMS SET QTY = 50 WHERE ITEM_ID = 1");
    other->Execute("DELETE FROM KVN.ITEMS WHERE ITEM_ID = 3");
    rs->MoveFirst();
    rs->Fields("QTY").setValue(7);
    rs->MoveNext();
    rs->Fields("QTY").setValue(8);
    rs->MoveNext();
    rs->Delete();
    try {
        rs->UpdateBatch();
        ADD_FAILURE() << "no conflict raised";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), errors::adErrRowConflict);
    }
    // The unaffected row went through; the others are marked and still pending.
    EXPECT_EQ(table().value(2), "B/8");
    EXPECT_EQ(table().value(1), "A/50");
    rs->setFilter(adFilterConflictingRecords);
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->setFilter(0);
    rs->MoveFirst();
    EXPECT_EQ(rs->Status() & adRecConcurrencyViolation, adRecConcurrencyViolation);
    EXPECT_EQ(rs->Status() & adRecModified, adRecModified);
    // Underlying values only: the pending change stays and a second send wins.
    rs->Resync(adAffectAll, adResyncUnderlyingValues);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("QTY").Value().toInt(), 7);
    EXPECT_EQ(rs->Fields("QTY").UnderlyingValue().toInt(), 50);
    EXPECT_EQ(rs->Status() & adRecConcurrencyViolation, 0);
    rs->CancelBatch(adAffectAll);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("QTY").Value().toInt(), 50);
    rs->Fields("QTY").setValue(7);
    rs->Update();
    rs->UpdateBatch();
    EXPECT_EQ(table().value(1), "A/7");
}

TEST_P(RecordsetDb, ResyncReportsRowsDeletedElsewhere)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    auto other = open();
    other->Execute("UPDATE KVN.ITEMS SET NOTE = 'theirs', QTY = 9 WHERE ITEM_ID = 1");
    other->Execute("DELETE FROM KVN.ITEMS WHERE ITEM_ID = 2");
    rs->MoveFirst();
    rs->Fields("NOTE").setValue("mine");
    rs->Update();
    rs->Resync(adAffectCurrent, adResyncAllValues);
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "theirs");
    EXPECT_EQ(rs->Fields("QTY").Value().toInt(), 9);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    rs->MoveNext();
    rs->Resync(adAffectCurrent, adResyncAllValues);
    EXPECT_EQ(rs->Status() & adRecDBDeleted, adRecDBDeleted);
}

// An UPDATE ... RETURNING takes the changed columns into the rows it names;
// a pending edit of another column of such a row stays pending, other rows
// and columns keep theirs.
TEST_P(RecordsetDb, ResyncFromTakesTheRowsAStatementReturns)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    auto clone = rs->Clone();
    rs->MoveFirst();
    rs->Fields("NOTE").setValue("mine");
    rs->Update();
    rs->MoveNext();
    rs->Fields("NOTE").setValue("pending");
    rs->Update();
    const qint64 matched = rs->ResyncFrom("Update KVN.ITEMS Set QTY = NVL(QTY, 0) + 10 Where ITEM_ID In (1, 3) Returning ITEM_ID, QTY");
    EXPECT_EQ(matched, 2);
    struct Expect { int id; QVariant qty; QString note; int status; };
    const std::vector<Expect> rows = {
        {1, 15, "mine", adRecModified},
        {2, 0, "pending", adRecModified},
        {3, 10, "third", adRecUnmodified},
    };
    for (const Expect& e : rows) {
        clone->setFilter(QStringLiteral("ITEM_ID = %1").arg(e.id));
        ASSERT_FALSE(clone->Eof()) << e.id;
        EXPECT_EQ(clone->Fields("QTY").Value().toInt(), e.qty.toInt()) << e.id;
        EXPECT_EQ(clone->Fields("NOTE").Value().toString(), e.note) << e.id;
        EXPECT_EQ(clone->Fields("QTY").OriginalValue().toInt(), e.qty.toInt()) << e.id;
        EXPECT_EQ(clone->Status() & (adRecUnmodified | adRecModified), e.status) << e.id;
    }
    EXPECT_EQ(table().value(1), "A/15");
    EXPECT_EQ(table().value(3), "C/10");

    // A statement that changes nothing matches nothing.
    EXPECT_EQ(rs->ResyncFrom("Update KVN.ITEMS Set QTY = 1 Where ITEM_ID = 99 Returning ITEM_ID, QTY"), 0);
    // Without the key, or with a column the recordset lacks, it is refused.
    EXPECT_THROW(rs->ResyncFrom("Update KVN.ITEMS Set QTY = 1 Where ITEM_ID = 1 Returning QTY"), LdxError);
    EXPECT_THROW(rs->ResyncFrom("Update KVN.ITEMS Set QTY = 1 Where ITEM_ID = 1 Returning ITEM_ID, QTY * 2 As TWICE"), LdxError);
}

// Every change of a row's values, originals or status gives the rows a new
// version and names the row in their change log, whichever member made it:
// the caches keyed on the version and the readers of the log see it.
TEST_P(RecordsetDb, EveryChangeOfValuesOriginalsOrStatusIsANewVersion)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    auto other = open();
    const RecordsetRows rows(*rs);
    const auto rowOf = [&rows](int id) {
        const int col = rows.fieldIndex(u"ITEM_ID");
        for (uint32_t r = 0; r < rows.rowCount(); ++r)
            if (rows.value(r, col).toInt() == id)
                return std::optional<uint32_t>(r);
        return std::optional<uint32_t>();
    };
    const struct {
        const char* what;
        std::function<void()> before, change;
        int id; // the row changed
    } steps[] = {
        {"a new row saved",
         [&] {
             rs->AddNew();
             rs->Fields("ITEM_ID").setValue(4);
             rs->Fields("CODE").setValue("D");
         },
         [&] { rs->Update(); }, 4},
        {"the originals of a row read again",
         [&] {
             findId(*rs, "ITEM_ID", 1);
             rs->Fields("QTY").setValue(7);
             rs->Update();
             other->Execute("UPDATE KVN.ITEMS SET QTY = 50 WHERE ITEM_ID = 1");
         },
         [&] { rs->Resync(adAffectCurrent, adResyncUnderlyingValues); }, 1},
        {"a delete", [&] { findId(*rs, "ITEM_ID", 2); }, [&] { rs->Delete(); }, 2},
        {"a row deleted elsewhere found",
         [&] {
             other->Execute("DELETE FROM KVN.ITEMS WHERE ITEM_ID = 3");
             findId(*rs, "ITEM_ID", 3);
         },
         [&] { rs->Resync(adAffectCurrent, adResyncAllValues); }, 3},
        {"a batch cancelled", [] {}, [&] { rs->CancelBatch(adAffectAll); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.before();
        const RecordsetRows::Version seen = rows.version();
        const RecordsetRows::LogPlace place = rows.logEnd();
        step.change();
        EXPECT_FALSE(rows.version() == seen);
        std::vector<uint32_t> changed;
        ASSERT_TRUE(rows.changedSince(place, rows.rowCount(), changed));
        const std::optional<uint32_t> row = rowOf(step.id);
        ASSERT_TRUE(row);
        EXPECT_NE(std::find(changed.begin(), changed.end(), *row), changed.end());
    }
    // What the steps did, as the fields read it.
    findId(*rs, "ITEM_ID", 1);
    EXPECT_EQ(rs->Fields("QTY").Value().toInt(), 50);
    EXPECT_EQ(rs->Fields("QTY").UnderlyingValue().toInt(), 50);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
}

namespace {

// The rows of a view in its order, with their positions and bookmarks as
// the view reads them and the row each search from the first row finds.
struct ViewSeen {
    std::vector<int> ids;
    std::vector<QVariant> bookmarks;
    std::vector<int> found; // per criterion: the position found, 0 none
    bool operator==(const ViewSeen&) const = default;
};

void PrintTo(const ViewSeen& seen, std::ostream* out)
{
    *out << "rows";
    for (int id : seen.ids)
        *out << ' ' << id;
    *out << "; bookmarks";
    for (const QVariant& b : seen.bookmarks)
        *out << ' ' << b.toString().toStdString();
    *out << "; found at";
    for (int p : seen.found)
        *out << ' ' << p;
}

ViewSeen seenIn(Recordset& rs, const QStringList& criteria, bool bookmarks)
{
    ViewSeen seen;
    const int n = rs.RecordCount();
    for (int p = 1; p <= n; ++p) {
        rs.setAbsolutePosition(p);
        EXPECT_EQ(rs.AbsolutePosition(), p);
        seen.ids.push_back(rs.Fields("ITEM_ID").Value().toInt());
        if (bookmarks)
            seen.bookmarks.push_back(rs.Bookmark());
    }
    for (const QString& c : criteria) {
        rs.MoveFirst();
        rs.Find(c);
        seen.found.push_back(rs.Eof() ? 0 : rs.AbsolutePosition());
    }
    return seen;
}

} // namespace

// A sorted and filtered clone, after another clone of the same rows
// deletes, adds and re-keys rows (a view follows other views' changes when
// rows are added or removed), stands where a fresh view of the rows stands: the same rows at the same positions, the same bookmarks, the
// same rows found; once the rows are saved, where a fresh open stands.
TEST_P(RecordsetDb, AViewAfterAnotherClonesChangesMatchesAFreshView)
{
    addItems();
    const QString sort = QStringLiteral("CODE, QTY DESC, ITEM_ID");
    const QString filter = QStringLiteral("QTY > 1");
    const QStringList criteria = {QStringLiteral("CODE = 'B'"), QStringLiteral("QTY = 5"), QStringLiteral("ITEM_ID = 100")};
    auto rs = openRs("Select * From KVN.ITEMS");
    RecordsetPtr a = rs->Clone();
    a->setSort(sort);
    a->setFilter(filter);
    a->MoveFirst();
    RecordsetPtr b = rs->Clone();
    const auto edit = [&b](int id, const char* code, int qty) {
        findId(*b, "ITEM_ID", id);
        b->Fields("CODE").setValue(QString::fromLatin1(code));
        b->Fields("QTY").setValue(qty);
        b->Update();
    };
    const auto add = [&b](int id, const char* code, int qty) {
        b->AddNew();
        b->Fields("ITEM_ID").setValue(id);
        b->Fields("CODE").setValue(QString::fromLatin1(code));
        b->Fields("QTY").setValue(qty);
        b->Update();
    };
    const auto remove = [&b](int id) {
        findId(*b, "ITEM_ID", id);
        b->Delete();
    };
    // Each step adds or deletes a row, which the views of the rows follow,
    // with the rows changed before it.
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a delete", [&] { remove(10); }},
        {"an add", [&] { add(100, "B", 5); }},
        {"a row re-keyed to the end", [&] { edit(12, "ZZ", 9); remove(14); }},
        {"a row re-keyed to the start", [&] { edit(33, "A", 6); add(101, "C", 4); }},
        {"a row out of the filter", [&] { edit(20, "C", 0); remove(15); }},
        {"a row into the filter", [&] { edit(21, "C", 6); add(102, "A", 2); }},
        {"several rows at once",
         [&] {
             edit(5, "D", 2);
             remove(6);
             edit(100, "E", 3);
             edit(101, "A", 0);
             add(103, "B", 6);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        RecordsetPtr fresh = rs->Clone();
        fresh->setSort(sort);
        fresh->setFilter(filter);
        EXPECT_EQ(seenIn(*a, criteria, true), seenIn(*fresh, criteria, true));
    }
    b->UpdateBatch();
    auto reopened = openRs("Select * From KVN.ITEMS");
    reopened->setSort(sort);
    reopened->setFilter(filter);
    EXPECT_EQ(seenIn(*a, criteria, false), seenIn(*reopened, criteria, false));
}

// A clone filtered straight away on an indexed field (as one account's
// rows are taken from the cached ones) reads the rows, positions,
// bookmarks and values of a clone that read its view first; so does a
// clone read first after another deleted its first row.
TEST_P(RecordsetDb, AClonesViewFilteredStraightAwayIsTheViewReadFirst)
{
    addItems();
    auto rs = openRs("Select * From KVN.ITEMS");
    rs->Fields("CODE").setProperties(QStringLiteral("Optimize"), true);
    const QStringList criteria = {QStringLiteral("QTY = 5"), QStringLiteral("ITEM_ID = 7")};
    for (const char* filter : {"CODE = 'B'", "CODE = 'C' And QTY > 1", "QTY = Null", "CODE = 'Q'"}) {
        SCOPED_TRACE(filter);
        RecordsetPtr later = rs->Clone(), looked = rs->Clone();
        later->setFilter(QString::fromLatin1(filter));
        looked->MoveLast();
        looked->setFilter(QString::fromLatin1(filter));
        EXPECT_EQ(later->AbsolutePosition(), looked->AbsolutePosition());
        EXPECT_EQ(seenIn(*later, criteria, true), seenIn(*looked, criteria, true));
    }
    RecordsetPtr other = rs->Clone(), later = rs->Clone(), looked = rs->Clone();
    ASSERT_EQ(looked->RecordCount(), 40);
    other->MoveFirst();
    other->Delete();
    EXPECT_EQ(later->AbsolutePosition(), looked->AbsolutePosition());
    EXPECT_EQ(later->Fields("ITEM_ID").Value(), looked->Fields("ITEM_ID").Value());
    EXPECT_EQ(seenIn(*later, criteria, true), seenIn(*looked, criteria, true));
}

// A sorted view, after edits of its texts (and another view adding a
// row), orders them as a fresh sort does: texts outside the Basic
// Multilingual Plane (whose halves sort otherwise than their characters)
// and rows edited but not saved among them, written through the view
// itself and through a clone.
TEST_P(RecordsetDb, ASortAfterEditsOfTextsOutsideTheBasicPlaneEqualsAFreshSort)
{
    const QString texts[] = {
        QString::fromUtf8("\xF0\x9F\x98\x80 smile"), QString::fromUtf8("\xEF\xBC\xA1 wide"), QString::fromUtf8("\xF0\x90\x90\x80 deseret"),
        QString::fromUtf8("\xF0\x90\x90\xA8 deseret small"), QStringLiteral("plain"), QString::fromUtf8("\xEE\x80\x80 private"),
        QString::fromUtf8("\xF0\x9D\x90\x80 bold"), QStringLiteral("Zed"),
    };
    for (int id = 4; id <= 24; ++id)
        exec(QStringLiteral("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY, NOTE) VALUES (%1, 'X', %2, 'n%1')").arg(id).arg(id % 3));
    auto rs = openRs("Select * From KVN.ITEMS");
    RecordsetPtr view = rs->Clone();
    view->setSort("NOTE, ITEM_ID");
    RecordsetPtr other = rs->Clone();
    const auto order = [](Recordset& r) {
        std::vector<int> ids;
        for (r.MoveFirst(); !r.Eof(); r.MoveNext())
            ids.push_back(r.Fields("ITEM_ID").Value().toInt());
        return ids;
    };
    int id = 1;
    for (const QString& text : texts) {
        for (Recordset* through : {view.get(), other.get()}) {
            SCOPED_TRACE(text.toStdString());
            findId(*through, "ITEM_ID", id);
            through->Fields("NOTE").setValue(text);
            through->Update();
            id = id % 24 + 1;
            // A row added and dropped again: the views follow.
            other->AddNew();
            other->CancelUpdate();
            RecordsetPtr fresh = rs->Clone();
            fresh->setSort("NOTE, ITEM_ID");
            EXPECT_EQ(order(*view), order(*fresh));
        }
    }
    // Descending as well, with a row of the texts taken back.
    view->setSort("NOTE DESC, ITEM_ID");
    findId(*other, "ITEM_ID", 3);
    other->CancelBatch(adAffectCurrent);
    other->AddNew();
    other->CancelUpdate();
    RecordsetPtr fresh = rs->Clone();
    fresh->setSort("NOTE DESC, ITEM_ID");
    EXPECT_EQ(order(*view), order(*fresh));
}

TEST_P(RecordsetDb, RolledBackBatchesArePendingAgainAndRetryWritesOnce)
{
    auto first = openRs("Select * From KVN.ITEMS Where 1=2");
    auto second = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    auto third = openRs("Select * From KVN.ITEMS Where 1=2");
    first->AddNew();
    first->Fields("CODE").setValue("F1");
    first->Update();
    second->MoveFirst();
    second->Fields("QTY").setValue(11);
    second->Update();
    second->AddNew(); // CODE is required: the database refuses this row
    second->Fields("QTY").setValue(12);
    second->Update();
    third->AddNew();
    third->Fields("CODE").setValue("T1");
    third->Update();

    conn->BeginTrans();
    first->UpdateBatch();
    EXPECT_FALSE(isNullValue(first->Fields("ITEM_ID").Value())); // key read back inside the transaction
    EXPECT_EQ(first->Status(), adRecUnmodified);
    EXPECT_THROW(second->UpdateBatch(), LdxError);
    conn->RollbackTrans();
    EXPECT_EQ(count(), 3);
    // Every change is pending exactly as before the send.
    EXPECT_EQ(first->Status(), adRecNew);
    EXPECT_TRUE(isNullValue(first->Fields("ITEM_ID").Value()));
    second->MoveFirst();
    EXPECT_EQ(second->Status(), adRecModified);
    EXPECT_EQ(second->Fields("QTY").OriginalValue().toInt(), 5);

    second->MoveLast();
    second->Fields("CODE").setValue("S1");
    second->Update();
    conn->BeginTrans();
    first->UpdateBatch();
    second->UpdateBatch();
    third->UpdateBatch();
    first->UpdateBatch(); // a second send in the same transaction sends nothing
    conn->CommitTrans();
    EXPECT_EQ(count(), 6);
    EXPECT_EQ(count("CODE = 'F1'"), 1);
    EXPECT_EQ(count("CODE = 'S1'"), 1);
    EXPECT_EQ(count("CODE = 'T1'"), 1);
    EXPECT_EQ(count("QTY = 11"), 1);
    EXPECT_EQ(first->Status(), adRecUnmodified);
    second->MoveFirst();
    EXPECT_EQ(second->Fields("QTY").OriginalValue().toInt(), 11);
}

// The rows get their state back before an edit in the next transaction, so
// the edit is what the retry sends.
TEST_P(RecordsetDb, RowsRolledBackAreRestoredBeforeTheNextTransactionEditsThem)
{
    auto rs = openRs("Select * From KVN.ITEMS Where 1=2");
    rs->AddNew();
    rs->Fields("CODE").setValue("R1");
    rs->Update();
    conn->BeginTrans();
    rs->UpdateBatch();
    conn->RollbackTrans();
    conn->BeginTrans();
    rs->MoveFirst();
    rs->Fields("CODE").setValue("R2");
    rs->Update();
    rs->UpdateBatch();
    conn->CommitTrans();
    EXPECT_EQ(count("CODE = 'R1'"), 0);
    EXPECT_EQ(count("CODE = 'R2'"), 1);
}

// The rows of a delivery's lines rebuilt again and again: new rows deleted
// before they were sent give their slots to the next ones, and the batch
// writes the rows shown; rows sent in a transaction that is still open keep
// their slots, so that a rollback gives them back.
TEST_P(RecordsetDb, RowsThatLeftGiveTheirSlotsOnlyWhenNoBatchCanBringThemBack)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    const auto addRows = [&rs](const QString& prefix, int n) {
        for (int i = 0; i < n; ++i) {
            rs->AddNew();
            rs->Fields("CODE").setValue(prefix + QString::number(i));
            rs->Fields("QTY").setValue(i);
            rs->Update();
        }
    };
    const auto deleteNewRows = [&rs]() {
        rs->setFilter(int(adFilterPendingRecords));
        while (rs->RecordCount() > 0) {
            rs->MoveLast();
            rs->Delete();
        }
        rs->setFilter(0);
    };
    for (int round = 0; round < 4; ++round) {
        addRows(QStringLiteral("R%1-").arg(round), 4);
        deleteNewRows();
    }
    addRows(QStringLiteral("L"), 2);
    EXPECT_EQ(ado::RecordsetInternals::store(*rs).rowCount(), 5u);
    rs->UpdateBatch();
    QMap<int, QString> rows = table();
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(QStringList(rows.values()).filter("L").size(), 2);
    EXPECT_TRUE(QStringList(rows.values()).filter("R").isEmpty());

    // Sent and then deleted inside a transaction: the rows have left, yet a
    // rollback brings them back, so the row added next takes a slot of its own.
    conn->BeginTrans();
    addRows(QStringLiteral("T"), 2);
    rs->UpdateBatch();
    rs->MoveLast();
    rs->Delete();
    rs->MoveLast();
    rs->Delete();
    rs->UpdateBatch();
    addRows(QStringLiteral("U"), 1);
    EXPECT_EQ(ado::RecordsetInternals::store(*rs).rowCount(), 8u);
    conn->RollbackTrans();
    EXPECT_EQ(table().size(), 5);
    EXPECT_EQ(rs->RecordCount(), 8);
    rs->setFilter(int(adFilterPendingRecords));
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->setFilter(0);
    rs->UpdateBatch();
    rows = table();
    EXPECT_EQ(rows.size(), 8);
    for (const char* code : {"T0/0", "T1/1", "U0/0", "L0/0", "L1/1"})
        EXPECT_EQ(QStringList(rows.values()).count(code), 1) << code;
}

// Rows read again through another view inside a transaction: a change not
// yet sent and a new row stay pending; a change sent in the transaction is
// pending again after a rollback and stays written after a commit.
TEST_P(RecordsetDb, PendingRowsOfOtherViewsSurviveAReReadInsideATransaction)
{
    struct Case {
        const char* name;
        int reread; // 0 none, 1 requery, 2 resync of the underlying values
        bool commit;
    };
    const Case cases[] = {
        {"no re-read, rollback", 0, false},
        {"requery, rollback", 1, false},
        {"requery, commit", 1, true},
        {"resync, rollback", 2, false},
        {"resync, commit", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM KVN.ITEMS WHERE ITEM_ID > 3");
        exec("UPDATE KVN.ITEMS SET QTY = ITEM_ID * 10");
        auto kept = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
        RecordsetPtr editor = kept->Clone();
        conn->BeginTrans();
        editor->MoveFirst();
        editor->Fields("QTY").setValue(11);
        editor->Update();
        editor->UpdateBatch(); // sent in the transaction
        editor->MoveNext();
        editor->Fields("QTY").setValue(22);
        editor->Update();
        editor->AddNew();
        editor->Fields("ITEM_ID").setValue(4);
        editor->Fields("CODE").setValue("N4");
        editor->Update();

        RecordsetPtr reader = kept->Clone();
        if (c.reread == 1)
            reader->Requery();
        else if (c.reread == 2)
            reader->Resync(adAffectAll, adResyncUnderlyingValues);

        const auto pending = [&kept] {
            RecordsetPtr v = kept->Clone();
            v->setFilter(int(adFilterPendingRecords));
            v->setSort("ITEM_ID");
            QStringList out;
            for (; !v->Eof(); v->MoveNext())
                out << v->Fields("CODE").Value().toString() + "/" + v->Fields("QTY").Value().toString();
            return out.join(',');
        };
        EXPECT_EQ(pending(), "B/22,N4/");
        EXPECT_EQ(reader->RecordCount(), 4);
        if (c.commit)
            conn->CommitTrans();
        else
            conn->RollbackTrans();
        EXPECT_EQ(table().value(1), c.commit ? "A/11" : "A/10");
        EXPECT_EQ(pending(), c.commit ? "B/22,N4/" : "A/11,B/22,N4/");

        // The next send writes every change once.
        kept->UpdateBatch();
        const QMap<int, QString> rows = table();
        EXPECT_EQ(rows.value(1), "A/11");
        EXPECT_EQ(rows.value(2), "B/22");
        EXPECT_EQ(rows.value(3), "C/30");
        EXPECT_EQ(rows.value(4), "N4/-");
        EXPECT_EQ(pending(), "");
    }
}

// How a transaction ended decides whether the rows sent in it keep their
// state: a commit the server turns into a rollback (PostgreSQL, after a
// failed statement) and a Close in the transaction both give the rows back.
TEST_P(RecordsetDb, RowsSentInATransactionFollowHowItEnded)
{
    struct Case {
        const char* name;
        bool failStatement; // a statement fails after the send
        bool close;         // the connection closes instead of committing
        bool selfRollback;  // SQLite rolls back by itself (a trigger's RAISE(ROLLBACK)) before the commit
    };
    const Case cases[] = {{"commit", false, false, false},
                          {"commit after a failed statement", true, false, false},
                          {"close", false, true, false},
                          {"rolled back by SQLite itself", false, false, true}};
    if (sqlite()) {
        QSqlQuery ddl(conn->database());
        ASSERT_TRUE(ddl.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.CODE = 'boom' "
                                            "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END")
                                 .arg(db->tableName("KVN.ITEMS"))))
            << ddl.lastError().text().toStdString();
    }
    int next = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.selfRollback && !sqlite())
            continue;
        const QString code = QStringLiteral("J%1").arg(++next);
        auto rs = openRs("Select * From KVN.ITEMS Where 1=2");
        rs->AddNew();
        rs->Fields("CODE").setValue(code);
        rs->Update();
        conn->BeginTrans();
        rs->UpdateBatch();
        EXPECT_EQ(rs->Status(), adRecUnmodified);
        if (c.failStatement)
            EXPECT_THROW(exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE) VALUES (1, 'twice')"), LdxError);
        if (c.selfRollback) {
            EXPECT_THROW(exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE) VALUES (50, 'boom')"), LdxError);
            // The connection still takes the transaction for open; the row is pending again at once.
            EXPECT_TRUE(conn->inTransaction());
            EXPECT_EQ(rs->Status(), adRecNew);
            EXPECT_THROW(conn->CommitTrans(), LdxError);
            EXPECT_FALSE(conn->inTransaction());
        } else if (c.close) {
            conn->Close();
            conn->Open();
        } else if (c.failStatement && !sqlite()) {
            // The server turned the commit into a rollback: the commit says so.
            try {
                conn->CommitTrans();
                ADD_FAILURE() << "the commit reported success";
            } catch (const LdxError& e) {
                EXPECT_EQ(e.number(), ado::errors::adErrTransactionAborted);
            }
            EXPECT_FALSE(conn->inTransaction());
        } else {
            conn->CommitTrans();
        }
        // SQLite goes on after a failed statement; PostgreSQL rolls back.
        const bool kept = !c.close && !c.selfRollback && (!c.failStatement || sqlite());
        EXPECT_EQ(count("CODE = '" + code + "'"), kept ? 1 : 0);
        EXPECT_EQ(rs->Status(), kept ? adRecUnmodified : adRecNew);
        if (!kept) {
            // Pending again: the next send writes the row once.
            rs->UpdateBatch();
            EXPECT_EQ(count("CODE = '" + code + "'"), 1);
        }
    }
}

// New rows on SQLite go through a statement the connection keeps: it still
// writes the right columns after another connection rebuilt the table, and
// after the same statement failed on a duplicate key.
TEST_P(RecordsetDb, KeptInsertStatementAfterAFailureAndASchemaChangeElsewhere)
{
    auto insert = [this](int id, const QString& code) {
        auto rs = openRs("Select ITEM_ID, CODE From KVN.ITEMS Where 1=2");
        rs->AddNew();
        rs->Fields("ITEM_ID").setValue(id);
        rs->Fields("CODE").setValue(code);
        rs->Update();
        rs->UpdateBatch();
    };
    insert(10, "K10");
    try {
        insert(1, "K1"); // the key exists
        ADD_FAILURE() << "a duplicate key was written";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), errors::adErrIntegrity);
    }
    insert(11, "K11");
    EXPECT_EQ(table().value(11), "K11/-");

    auto other = open();
    other->Execute("DROP TABLE KVN.ITEMS");
    other->Execute("CREATE TABLE KVN.ITEMS (NOTE VARCHAR(250), CODE VARCHAR(20) NOT NULL, QTY INTEGER, "
                   "ITEM_ID INTEGER PRIMARY KEY)");
    insert(12, "K12");
    QSqlQuery q = other->run("SELECT ITEM_ID, CODE, NOTE FROM KVN.ITEMS");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 12);
    EXPECT_EQ(q.value(1).toString(), "K12");
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_FALSE(q.next());
}

// New rows that carry their keys go as multi-row statements, one for each
// run of rows that set the same columns (at most 500 rows a statement).
TEST_P(RecordsetDb, NewRowsOfOneShapeShareAMultiRowStatement)
{
    struct Row {
        int id;
        const char* note; // null: the row sets QTY instead
    };
    const struct {
        const char* name;
        std::vector<Row> rows;
        std::vector<std::pair<const char*, int>> statements; // columns set, rows
    } cases[] = {
        {"one shape", {{10, nullptr}, {11, nullptr}, {12, nullptr}}, {{"ITEM_ID, CODE, QTY", 3}}},
        {"runs of two shapes",
         {{20, nullptr}, {21, "x"}, {22, "y"}, {23, nullptr}},
         {{"ITEM_ID, CODE, QTY", 1}, {"ITEM_ID, CODE, NOTE", 2}, {"ITEM_ID, CODE, QTY", 1}}},
        {"a single row", {{30, "z"}}, {{"ITEM_ID, CODE, NOTE", 1}}},
    };
    QStringList* sql = recordStatements();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = openRs("Select * From KVN.ITEMS Where 1=2");
        for (const Row& r : c.rows) {
            rs->AddNew();
            rs->Fields("ITEM_ID").setValue(r.id);
            rs->Fields("CODE").setValue(QStringLiteral("R%1").arg(r.id));
            if (r.note)
                rs->Fields("NOTE").setValue(QString::fromLatin1(r.note));
            else
                rs->Fields("QTY").setValue(r.id * 2);
            rs->Update();
        }
        sql->clear();
        rs->UpdateBatch();
        QStringList expected;
        for (const auto& [columns, rows] : c.statements) {
            QStringList tuples;
            for (int i = 0; i < rows; ++i)
                tuples << QStringLiteral("(?, ?, ?)");
            expected << QStringLiteral("INSERT INTO KVN.ITEMS (%1) VALUES %2").arg(QLatin1String(columns), tuples.join(u", "));
        }
        QStringList sent;
        for (const QString& s : *sql)
            if (s.startsWith("Insert", Qt::CaseInsensitive))
                sent << s.toUpper();
        EXPECT_EQ(sent.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        const QMap<int, QString> rows = table();
        for (const Row& r : c.rows)
            EXPECT_EQ(rows.value(r.id), QStringLiteral("R%1/%2").arg(r.id).arg(r.note ? QStringLiteral("-") : QString::number(r.id * 2)));
        rs->setFilter(adFilterPendingRecords);
        EXPECT_EQ(rs->RecordCount(), 0);
    }

    // 600 rows: a statement of 500 and one of 100.
    auto rs = openRs("Select ITEM_ID, CODE, QTY From KVN.ITEMS Where 1=2");
    for (int id = 1000; id < 1600; ++id) {
        rs->AddNew();
        rs->Fields("ITEM_ID").setValue(id);
        rs->Fields("CODE").setValue(QStringLiteral("M%1").arg(id));
        rs->Fields("QTY").setValue(id);
        rs->Update();
    }
    sql->clear();
    rs->UpdateBatch();
    QList<qsizetype> tuples;
    for (const QString& s : *sql)
        if (s.startsWith("Insert", Qt::CaseInsensitive))
            tuples << s.count(QStringLiteral("(?, ?, ?)"));
    EXPECT_EQ(tuples, (QList<qsizetype>{500, 100}));
    EXPECT_EQ(count("CODE LIKE 'M%' AND QTY = ITEM_ID"), 600);
}

// A multi-row statement the database refuses writes none of its rows: in
// the batch's own transaction nothing is written; in the caller's on SQLite
// the rows of the statements before it are sent and those of the refused one
// stay pending (PostgreSQL's transaction is lost with the failure: every row
// is pending at once), and after the caller's rollback every row is pending.
TEST_P(RecordsetDb, ARefusedMultiRowInsertLeavesItsRowsPending)
{
    for (const bool callers : {false, true}) {
        SCOPED_TRACE(callers ? "the caller's transaction" : "the batch's own transaction");
        exec("DELETE FROM KVN.ITEMS WHERE ITEM_ID > 3");
        auto rs = openRs("Select * From KVN.ITEMS Where 1=2");
        // Two rows with a quantity, then two with a note, the second of
        // which takes the key of a stored row.
        std::vector<QVariant> refused;
        const int ids[] = {40, 41, 42, 1};
        for (int i = 0; i < 4; ++i) {
            rs->AddNew();
            rs->Fields("ITEM_ID").setValue(ids[i]);
            rs->Fields("CODE").setValue(QStringLiteral("F%1").arg(ids[i]));
            if (i < 2)
                rs->Fields("QTY").setValue(ids[i]);
            else
                rs->Fields("NOTE").setValue(QStringLiteral("note"));
            rs->Update();
            if (i >= 2)
                refused.push_back(rs->Bookmark());
        }
        if (callers)
            conn->BeginTrans();
        try {
            rs->UpdateBatch();
            ADD_FAILURE() << "the duplicate key was written";
        } catch (const LdxError& e) {
            EXPECT_EQ(e.number(), errors::adErrIntegrity);
        }
        rs->setFilter(adFilterPendingRecords);
        EXPECT_EQ(rs->RecordCount(), callers && sqlite() ? 2 : 4);
        rs->setFilter(QVariant());
        for (const QVariant& b : refused) {
            rs->setBookmark(b);
            EXPECT_EQ(rs->Status() & adRecNew, adRecNew);
        }
        if (callers) {
            conn->RollbackTrans();
            rs->setFilter(adFilterPendingRecords);
            EXPECT_EQ(rs->RecordCount(), 4);
            rs->setFilter(QVariant());
        }
        EXPECT_EQ(table().size(), 3);
        rs->setBookmark(refused.back());
        rs->Fields("ITEM_ID").setValue(43);
        rs->Update();
        rs->UpdateBatch();
        const QMap<int, QString> rows = table();
        EXPECT_EQ(rows.size(), 7);
        EXPECT_EQ(rows.value(41), "F41/41");
        EXPECT_EQ(rows.value(42), "F42/-");
        EXPECT_EQ(rows.value(43), "F1/-");
        EXPECT_EQ(rows.value(1), "A/5");
    }
}

// Each open is a fresh store: the columns a batch worked out for one column
// list of a table must not be taken for another list of it, in whatever
// order the opens come, nor for the same list on another connection.
TEST_P(RecordsetDb, BatchesOfFreshOpensOfOneTableWriteTheirOwnColumns)
{
    auto other = open();
    struct Case {
        const char* select;
        ado::Connection* on;
        int id;        // the row changed
        int qty;       // its new quantity
        const char* code; // the new row's code
        const char* expected; // the changed row, "CODE/QTY"
    };
    const Case cases[] = {
        {"Select ITEM_ID, CODE, QTY From KVN.ITEMS", conn.get(), 1, 11, "P1", "A/11"},
        {"Select QTY, ITEM_ID, CODE From KVN.ITEMS", conn.get(), 2, 12, "P2", "B/12"},
        {"Select CODE, QTY, ITEM_ID, NOTE From KVN.ITEMS", conn.get(), 3, 13, "P3", "C/13"},
        {"Select ITEM_ID, CODE, QTY From KVN.ITEMS", conn.get(), 2, 14, "P4", "B/14"},
        {"Select QTY, ITEM_ID, CODE From KVN.ITEMS", other.get(), 1, 15, "P5", "A/15"},
        {"Select QTY, ITEM_ID, CODE From KVN.ITEMS", conn.get(), 3, 16, "P6", "C/16"},
    };
    int nextId = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        auto rs = openRs(c.select, ado::adLockBatchOptimistic, c.on);
        rs->setFilter(QStringLiteral("ITEM_ID = %1").arg(c.id));
        ASSERT_EQ(rs->RecordCount(), 1);
        rs->Fields("QTY").setValue(c.qty);
        rs->Update();
        rs->setFilter(QString());
        rs->AddNew();
        rs->Fields("ITEM_ID").setValue(++nextId);
        rs->Fields("CODE").setValue(c.code);
        rs->Fields("QTY").setValue(nextId);
        rs->Update();
        rs->UpdateBatch();
        const QMap<int, QString> rows = table();
        EXPECT_EQ(rows.value(c.id), c.expected);
        EXPECT_EQ(rows.value(nextId), QStringLiteral("%1/%2").arg(c.code).arg(nextId));
    }
    EXPECT_EQ(table().size(), 3 + int(std::size(cases)));
}

TEST_P(RecordsetDb, EmptyOpensOfATableReuseItsFieldsUntilASchemaChangeOrAClose)
{
    const QString empty = QStringLiteral("Select * From KVN.ITEMS Where 1=2");
    QStringList* sent = recordStatements();
    auto first = openRs(empty);
    ASSERT_EQ(sent->count(empty), 1);
    auto second = openRs(empty);
    EXPECT_EQ(sent->count(empty), 1); // no round trip
    ASSERT_EQ(second->Fields().Count(), first->Fields().Count());
    for (int i = 0; i < first->Fields().Count(); ++i) {
        Field& a = first->Fields(i);
        Field& b = second->Fields(i);
        EXPECT_EQ(b.Name(), a.Name());
        EXPECT_EQ(b.Type(), a.Type()) << a.Name().toStdString();
        EXPECT_EQ(b.DefinedSize(), a.DefinedSize()) << a.Name().toStdString();
        EXPECT_EQ(b.Attributes(), a.Attributes()) << a.Name().toStdString();
    }
    EXPECT_EQ(second->Properties("Unique Table").toString(), "ITEMS");

    // Each open has rows of its own, and its batch writes them.
    second->AddNew();
    second->Fields("ITEM_ID").setValue(20);
    second->Fields("CODE").setValue("E20");
    second->Update();
    EXPECT_EQ(first->RecordCount(), 0);
    second->UpdateBatch();
    EXPECT_EQ(table().value(20), "E20/-");
    EXPECT_EQ(openRs(empty)->RecordCount(), 0);

    // A schema change on the connection, or a Close, reads the fields again.
    exec("ALTER TABLE KVN.ITEMS ADD EXTRA VARCHAR(5)");
    auto widened = openRs(empty);
    EXPECT_EQ(sent->count(empty), 2);
    EXPECT_GE(widened->Fields().indexOf("EXTRA"), 0);
    conn->Close();
    conn->Open();
    sent->clear();
    openRs(empty);
    EXPECT_EQ(sent->count(empty), 1);

    // Statements that only end in the condition can still return rows: each open runs them.
    const std::vector<QString> others = {
        QStringLiteral("Select ITEM_ID From KVN.ITEMS Where CODE = 'Z' Union Select ITEM_ID From KVN.ITEMS Where 1=2"),
        QStringLiteral("Select ITEM_ID From KVN.ITEMS Where CODE = 'Z' Or 1=2"),
    };
    for (const QString& sql : others)
        EXPECT_EQ(openRs(sql)->RecordCount(), 0) << sql.toStdString();
    exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE) VALUES (30, 'Z')");
    for (const QString& sql : others) {
        EXPECT_EQ(openRs(sql)->RecordCount(), 1) << sql.toStdString();
        EXPECT_EQ(sent->count(sql), 2) << sql.toStdString();
    }
}

TEST_P(RecordsetDb, SavedRecordsetReopensAndResyncsUnderlyingValues)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    rs->MoveFirst();
    rs->Fields("QTY").setValue(42);
    rs->Update();
    QByteArray stream;
    rs->Save(stream);
    rs->Close();
    auto other = open();
    other->Execute("UPDATE KVN.ITEMS SET NOTE = 'changed' WHERE ITEM_ID = 1");

    Recordset back;
    back.OpenStream(stream);
    EXPECT_THROW(back.UpdateBatch(), LdxError); // disconnected
    back.setActiveConnection(conn.get());
    back.Resync(adAffectAll, adResyncUnderlyingValues);
    back.MoveFirst();
    EXPECT_EQ(back.Fields("QTY").Value().toInt(), 42);
    EXPECT_EQ(back.Fields("NOTE").Value().toString(), "changed");
    EXPECT_TRUE(RecordsetHasChanges(&back, -1, false));
    back.UpdateBatch();
    EXPECT_EQ(table().value(1), "A/42");
}

// Rows reopened from a saved recordset, or a clone's kept through a
// requery, send the columns they changed and those only: a column changed elsewhere
// meanwhile keeps its value, and a changed column is matched on its original.
TEST_P(RecordsetDb, PendingRowsReopenedOrRequeriedSendTheirChangedColumnsOnly)
{
    struct Case {
        const char* what;
        std::function<void(RecordsetPtr&)> carry; // takes the pending rows through
    };
    const std::vector<Case> cases = {
        {"saved and reopened",
         [this](RecordsetPtr& rs) {
             QByteArray stream;
             rs->Save(stream);
             rs->Close();
             rs = std::make_shared<Recordset>();
             rs->OpenStream(stream);
             rs->setActiveConnection(conn.get());
         }},
        {"requeried", [](RecordsetPtr& rs) { rs->Requery(); }},
        {"kept as they are", [](RecordsetPtr&) {}},
    };
    int qty = 10;
    QStringList* sql = recordStatements();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
        // A clone's pending rows are kept through a requery of the recordset.
        auto editor = rs->Clone();
        findId(*editor, "ITEM_ID", 1);
        editor->Fields("QTY").setValue(++qty);
        editor->Fields("NOTE").setValue(editor->Fields("NOTE").Value());
        editor->Update();
        c.carry(rs);
        auto other = open();
        other->Execute(QStringLiteral("UPDATE KVN.ITEMS SET NOTE = 'elsewhere %1' WHERE ITEM_ID = 1").arg(qty));
        sql->clear();
        rs->UpdateBatch();
        QStringList updates;
        for (const QString& text : *sql)
            if (text.startsWith(QLatin1String("Update"), Qt::CaseInsensitive))
                updates << text.section(QLatin1String(" Where "), 0, 0, QString::SectionCaseInsensitiveSeps).toLower();
        ASSERT_EQ(updates.size(), 1);
        EXPECT_TRUE(updates[0].endsWith(QLatin1String("set qty = ?"))) << updates[0].toStdString();
        EXPECT_EQ(table().value(1), QStringLiteral("A/%1").arg(qty));
        QSqlQuery q = other->run("SELECT NOTE FROM KVN.ITEMS WHERE ITEM_ID = 1");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("elsewhere %1").arg(qty));
        // The next change is matched on the value just sent: one made elsewhere conflicts.
        other->Execute("UPDATE KVN.ITEMS SET QTY = 99 WHERE ITEM_ID = 1");
        findId(*rs, "ITEM_ID", 1);
        rs->Fields("QTY").setValue(qty + 100);
        rs->Update();
        EXPECT_THROW(rs->UpdateBatch(), LdxError);
        EXPECT_EQ(table().value(1), "A/99");
    }
}

// A copy kept in memory opens as it was taken, as often as asked, whatever
// the recordset did after (changes, a new row, a written batch with a delete).
TEST_P(RecordsetDb, AKeptCopyReopensAsTakenAfterLaterChanges)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    rs->MoveFirst();
    rs->Fields("QTY").setValue(42);
    rs->Update();
    rs->AddNew();
    rs->Fields("ITEM_ID").setValue(4);
    rs->Fields("CODE").setValue("D");
    rs->Update();
    const RecordsetCopy copy = rs->SaveCopy();
    rs->MoveFirst();
    rs->MoveNext();
    rs->Fields("QTY").setValue(7);
    rs->Update();
    rs->MoveNext();
    rs->Delete();
    rs->UpdateBatch();
    ASSERT_EQ(table().value(3), QString());
    ASSERT_EQ(rs->RecordCount(), 3);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Recordset back;
        back.OpenCopy(copy);
        ASSERT_EQ(back.RecordCount(), 4);
        std::vector<std::pair<int, int>> seen; // QTY, status
        for (back.MoveFirst(); !back.Eof(); back.MoveNext())
            seen.emplace_back(back.Fields("QTY").Value().toInt(), back.Status());
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{42, adRecModified}, {0, adRecUnmodified}, {0, adRecUnmodified},
                                                          {0, adRecNew}}));
        back.MoveFirst();
        EXPECT_EQ(back.Fields("QTY").OriginalValue().toInt(), 5);
        back.MoveNext();
        back.MoveNext();
        EXPECT_EQ(back.Fields("NOTE").Value().toString(), "third");
        // Changes to the reopened rows leave the copy alone.
        back.Fields("NOTE").setValue("changed");
        back.Update();
        back.Delete();
    }
}

TEST_P(RecordsetDb, ShapeAppendsRelatedCalculatedAndChapterFields)
{
    exec("CREATE TABLE KVN.GROUPS (GROUP_ID INTEGER PRIMARY KEY, GROUP_NAME VARCHAR(30), SERVICE INTEGER)");
    exec("CREATE TABLE KVN.PRODS (CODE VARCHAR(10) PRIMARY KEY, GROUP_ID INTEGER, KIND INTEGER, ACC VARCHAR(10))");
    exec("INSERT INTO KVN.GROUPS VALUES (1, 'Tools', 0)");
    exec("INSERT INTO KVN.GROUPS VALUES (2, 'Labour', 1)");
    exec("INSERT INTO KVN.PRODS VALUES ('P1', 1, 10, '4000')");
    exec("INSERT INTO KVN.PRODS VALUES ('P2', 2, 950, '4100')");
    exec("INSERT INTO KVN.PRODS VALUES ('P3', 9, 900, NULL)");
    exec("INSERT INTO KVN.PRODS VALUES ('P4', 1, 899, '4000')");
    auto groups = openRs("SHAPE {Select * From KVN.GROUPS} as chapGroups");
    auto prods = openRs("SHAPE {Select * From KVN.PRODS Order By CODE} as chapProds APPEND "
                        "ANY(G.Group_Name) as GROUP_NAME, ANY(G.Service) as SERVICE, "
                        "CALC(IIf(KIND<900, 2, 1)) as Sort, CALC(ACC) as Account_Name, "
                        "CALC(IIf(GROUP_ID=1, 'own', IIf(SERVICE=1, 'service', 'other'))) as Label, "
                        "(chapGroups RELATE Group_Id TO Group_Id) as G");
    ASSERT_EQ(prods->RecordCount(), 4);
    struct Row { const char* code; QVariant group; QVariant service; int sort; QVariant account; const char* label; int children; };
    const std::vector<Row> expected = {
        {"P1", "Tools", 0, 2, "4000", "own", 1},
        {"P2", "Labour", 1, 1, "4100", "service", 1},
        {"P3", nullVariant(), nullVariant(), 1, nullVariant(), "other", 0},
        {"P4", "Tools", 0, 2, "4000", "own", 1},
    };
    prods->MoveFirst();
    for (const Row& r : expected) {
        ASSERT_FALSE(prods->Eof());
        EXPECT_EQ(prods->Fields("CODE").Value().toString(), r.code);
        EXPECT_TRUE(ValuesEqual(prods->Fields("GROUP_NAME").Value(), r.group)) << r.code;
        EXPECT_TRUE(ValuesEqual(prods->Fields("Service").Value(), r.service)) << r.code;
        EXPECT_EQ(prods->Fields("Sort").Value().toInt(), r.sort) << r.code;
        EXPECT_TRUE(ValuesEqual(prods->Fields("ACCOUNT_NAME").Value(), r.account)) << r.code;
        EXPECT_EQ(prods->Fields("Label").Value().toString(), r.label) << r.code;
        EXPECT_EQ(prods->Fields("G").Type(), adChapter);
        RecordsetPtr child = prods->Fields("G").chapter();
        ASSERT_TRUE(child);
        EXPECT_EQ(child->RecordCount(), r.children) << r.code;
        prods->MoveNext();
    }
    EXPECT_EQ(prods->Fields("GROUP_NAME").Type(), groups->Fields("GROUP_NAME").Type());
    // Sorting and filtering on shape columns; the batch writes base columns only.
    prods->setSort("Sort, CODE Desc");
    prods->MoveFirst();
    EXPECT_EQ(prods->Fields("CODE").Value().toString(), "P3");
    prods->setFilter("GROUP_NAME = 'tools'");
    EXPECT_EQ(prods->RecordCount(), 2);
    prods->Fields("KIND").setValue(1);
    prods->Fields("Account_Name").setValue("Sales");
    prods->UpdateBatch();
    QSqlQuery q = conn->run("SELECT KIND FROM KVN.PRODS WHERE CODE = 'P4'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_FALSE(RecordsetHasChanges(prods.get(), -1, false));
    // An unknown chapter fails the open.
    Recordset bad;
    EXPECT_THROW(bad.Open("SHAPE {Select * From KVN.PRODS} as chapX APPEND ANY(Z.A) as A, (chapNone RELATE A TO A) as Z",
                          conn.get(), adOpenStatic, adLockReadOnly),
                 LdxError);
}

// A chapter read again for the same parent row follows every change of the
// child rows since (a key changed into or out of it, a row added, a row
// deleted, a batch rolled back, the changes cancelled), with and without an
// index on the child's column, and a move to another parent and back.
TEST_P(RecordsetDb, ChapterRowsFollowTheChildRows)
{
    exec("CREATE TABLE KVN.GROUPS (GROUP_ID INTEGER PRIMARY KEY, OWNER INTEGER, GROUP_NAME VARCHAR(30))");
    exec("CREATE TABLE KVN.PRODS (CODE VARCHAR(10) PRIMARY KEY, OWNER INTEGER)");
    exec("INSERT INTO KVN.GROUPS VALUES (1, 1, 'a')");
    exec("INSERT INTO KVN.GROUPS VALUES (2, 1, 'b')");
    exec("INSERT INTO KVN.GROUPS VALUES (3, 2, 'c')");
    exec("INSERT INTO KVN.PRODS VALUES ('P1', 1)");
    exec("INSERT INTO KVN.PRODS VALUES ('P2', 2)");
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "scanned");
        auto groups = openRs("SHAPE {Select * From KVN.GROUPS Order By GROUP_ID} as chapOwned");
        if (indexed)
            groups->Fields("OWNER").setProperties(QStringLiteral("Optimize"), true);
        auto prods = openRs("SHAPE {Select * From KVN.PRODS Order By CODE} as chapOwners APPEND "
                            "(chapOwned RELATE Owner TO Owner) as G");
        prods->MoveFirst();
        // The names of the first product's groups, in the child's row order.
        const auto names = [&] {
            QStringList got;
            RecordsetPtr child = prods->Fields("G").chapter();
            if (child->RecordCount() > 0)
                for (child->MoveFirst(); !child->Eof(); child->MoveNext())
                    got << child->Fields("GROUP_NAME").Value().toString();
            return got.join(u',');
        };
        const auto find = [&](int id) { findId(*groups, "GROUP_ID", id); };
        struct Step {
            const char* what;
            std::function<void()> change;
            const char* expected;
        };
        const std::vector<Step> steps = {
            {"as read", [] {}, "a,b"},
            {"read again", [] {}, "a,b"},
            {"a key into it", [&] { find(3); groups->Fields("OWNER").setValue(1); groups->Update(); }, "a,b,c"},
            {"a key out of it", [&] { find(1); groups->Fields("OWNER").setValue(2); groups->Update(); }, "b,c"},
            {"a row added", [&] {
                 groups->AddNew();
                 groups->Fields("GROUP_ID").setValue(4);
                 groups->Fields("OWNER").setValue(1);
                 groups->Fields("GROUP_NAME").setValue("d");
                 groups->Update();
             }, "b,c,d"},
            {"a row deleted", [&] { find(2); groups->Delete(); }, "c,d"},
            {"another parent and back", [&] {
                 prods->MoveNext();
                 EXPECT_EQ(prods->Fields("G").chapter()->RecordCount(), 1);
                 prods->MoveFirst();
             }, "c,d"},
            {"a batch rolled back", [&] {
                 find(1);
                 groups->Fields("OWNER").setValue(1);
                 groups->Update();
                 conn->BeginTrans();
                 groups->UpdateBatch();
                 EXPECT_EQ(names(), "a,c,d");
                 conn->RollbackTrans();
                 // The rows are pending again as they are next read.
                 groups->MoveFirst();
                 EXPECT_EQ(groups->Status(), adRecModified);
             }, "a,c,d"},
            {"the changes cancelled", [&] { groups->CancelBatch(); }, "a,b"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            EXPECT_EQ(names(), step.expected);
        }
        groups->CancelBatch();
    }
}

// A shape's copies on an open: a CALC of a bare column keeps its type and
// size; an ANY takes a related row's pending value, then after Requery the
// ones the database has.
TEST_P(RecordsetDb, ShapeCopiesKeepTypesAndTakePendingRelatedValues)
{
    exec("CREATE TABLE KVN.GROUPS (GROUP_ID INTEGER PRIMARY KEY, GROUP_NAME VARCHAR(30))");
    exec("CREATE TABLE KVN.PRODS (CODE VARCHAR(10) PRIMARY KEY, GROUP_ID INTEGER, PRICE NUMERIC(19,4))");
    exec("INSERT INTO KVN.GROUPS VALUES (1, 'Tools')");
    exec("INSERT INTO KVN.GROUPS VALUES (2, 'Labour')");
    exec("INSERT INTO KVN.PRODS VALUES ('P1', 1, 2.5)");
    exec("INSERT INTO KVN.PRODS VALUES ('P2', 2, NULL)");
    exec("INSERT INTO KVN.PRODS VALUES ('P3', 1, 7)");
    auto groups = openRs("SHAPE {Select * From KVN.GROUPS Order By GROUP_ID} as chapGroups");
    groups->MoveFirst();
    groups->Fields("GROUP_NAME").setValue("Hand tools"); // pending, not sent
    const QString shape = "SHAPE {Select * From KVN.PRODS Order By CODE} as chapProds APPEND CALC(PRICE) as Net, "
                          "CALC(CODE) as Code_Copy, ANY(G.Group_Name) as GROUP_NAME, "
                          "(chapGroups RELATE Group_Id TO Group_Id) as G";
    auto prods = openRs(shape);
    for (const char* copy : {"Net", "Code_Copy"}) {
        const QString source = QString::fromLatin1(copy) == u"Net" ? QStringLiteral("PRICE") : QStringLiteral("CODE");
        EXPECT_EQ(prods->Fields(copy).Type(), prods->Fields(source).Type()) << copy;
        EXPECT_EQ(prods->Fields(copy).DefinedSize(), prods->Fields(source).DefinedSize()) << copy;
    }
    struct Row {
        const char* code;
        QVariant net;
        const char* group;
    };
    const std::vector<Row> expected = {
        {"P1", QVariant::fromValue(Money::fromString(u"2.5")), "Hand tools"},
        {"P2", nullVariant(), "Labour"},
        {"P3", QVariant::fromValue(Money::fromInt(7)), "Hand tools"},
    };
    prods->MoveFirst();
    for (const Row& r : expected) {
        ASSERT_FALSE(prods->Eof());
        EXPECT_EQ(prods->Fields("Code_Copy").Value().toString(), r.code);
        EXPECT_TRUE(ValuesEqual(prods->Fields("Net").Value(), r.net)) << r.code;
        EXPECT_EQ(prods->Fields("GROUP_NAME").Value().toString(), r.group) << r.code;
        prods->MoveNext();
    }
    groups->CancelBatch();
    groups->Requery();
    prods->Requery();
    prods->MoveFirst();
    EXPECT_EQ(prods->Fields("GROUP_NAME").Value().toString(), "Tools");
}

// Items of two relations in one shape each follow their own relation; the
// first related row wins; a NUMERIC key matches an INTEGER one by value.
TEST_P(RecordsetDb, ShapeItemsFollowTheirOwnRelation)
{
    exec("CREATE TABLE KVN.GROUPS (GROUP_ID INTEGER, GROUP_NAME VARCHAR(30))");
    exec("CREATE TABLE KVN.ACCS (ACC VARCHAR(10), ACC_NAME VARCHAR(30), ACC_TYPE INTEGER)");
    exec("CREATE TABLE KVN.PRODS (CODE VARCHAR(10) PRIMARY KEY, GROUP_ID NUMERIC(19,4), ACC VARCHAR(10))");
    exec("INSERT INTO KVN.GROUPS VALUES (1, 'Tools')");
    exec("INSERT INTO KVN.GROUPS VALUES (2, 'Labour')");
    exec("INSERT INTO KVN.GROUPS VALUES (1, 'Tools again')");
    exec("INSERT INTO KVN.ACCS VALUES ('4000', 'Sales', 1)");
    exec("INSERT INTO KVN.ACCS VALUES ('4100', 'Services', 2)");
    exec("INSERT INTO KVN.PRODS VALUES ('P1', 1, '4100')");
    exec("INSERT INTO KVN.PRODS VALUES ('P2', 2, NULL)");
    exec("INSERT INTO KVN.PRODS VALUES ('P3', 3, '4000')");
    exec("INSERT INTO KVN.PRODS VALUES ('P4', NULL, '4100')");
    auto groups = openRs("SHAPE {Select * From KVN.GROUPS} as chapGroups");
    auto accs = openRs("SHAPE {Select * From KVN.ACCS} as chapAccs");
    auto prods = openRs("SHAPE {Select * From KVN.PRODS Order By CODE} as chapProds APPEND "
                        "ANY(G.Group_Name) as GROUP_NAME, ANY(A.Acc_Name) as ACC_NAME, ANY(A.Acc_Type) as ACC_TYPE, "
                        "(chapGroups RELATE Group_Id TO Group_Id) as G, (chapAccs RELATE Acc TO Acc) as A");
    struct Row {
        const char* code;
        QVariant group, account, type;
    };
    const std::vector<Row> expected = {
        {"P1", "Tools", "Services", 2},
        {"P2", "Labour", nullVariant(), nullVariant()},
        {"P3", nullVariant(), "Sales", 1},
        {"P4", nullVariant(), "Services", 2},
    };
    ASSERT_EQ(prods->RecordCount(), 4);
    prods->MoveFirst();
    for (const Row& r : expected) {
        ASSERT_FALSE(prods->Eof());
        EXPECT_EQ(prods->Fields("CODE").Value().toString(), r.code);
        EXPECT_TRUE(ValuesEqual(prods->Fields("GROUP_NAME").Value(), r.group)) << r.code;
        EXPECT_TRUE(ValuesEqual(prods->Fields("ACC_NAME").Value(), r.account)) << r.code;
        EXPECT_TRUE(ValuesEqual(prods->Fields("ACC_TYPE").Value(), r.type)) << r.code;
        prods->MoveNext();
    }
}

TEST_P(RecordsetDb, AsynchronousOpenDeliversRowsToTheUiThread)
{
    for (int i = 10; i < 500; ++i)
        exec(QStringLiteral("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (%1, 'X%1', %1)").arg(i));
    int completes = 0;
    QObject::connect(conn.get(), &Connection::ExecuteComplete,
                     [&](qint64, const Error& e, int, const QString&) { completes += e.isError() ? 100 : 1; });
    Recordset rs;
    rs.Open("Select * From KVN.ITEMS Order By ITEM_ID", conn.get(), adOpenStatic, adLockBatchOptimistic,
            adCmdText | adAsyncExecute | adAsyncFetchNonBlocking);
    EXPECT_NE(rs.State() & (adStateExecuting | adStateFetching), 0);
    completes = 0;
    QEventLoop loop;
    QObject::connect(&rs, &Recordset::FetchComplete, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (rs.State() & (adStateExecuting | adStateFetching))
        loop.exec();
    EXPECT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 493);
    EXPECT_EQ(completes, 1);
    rs.MoveLast();
    rs.Fields("QTY").setValue(1);
    rs.UpdateBatch();
    EXPECT_EQ(count("ITEM_ID = 499 And QTY = 1"), 1);

    // A failing statement ends the open with the error; closing cancels a running open.
    Recordset failing;
    failing.Open("Select * From KVN.NO_SUCH_TABLE", conn.get(), adOpenStatic, adLockReadOnly, adAsyncExecute);
    QEventLoop loop2;
    QObject::connect(&failing, &Recordset::FetchComplete, &loop2, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop2, &QEventLoop::quit);
    if (failing.State() != adStateClosed)
        loop2.exec();
    EXPECT_EQ(failing.State(), adStateClosed);
    EXPECT_GE(completes, 100);
    Recordset cancelled;
    cancelled.Open("Select * From KVN.ITEMS", conn.get(), adOpenStatic, adLockReadOnly, adAsyncExecute);
    cancelled.Close();
    EXPECT_EQ(cancelled.State(), adStateClosed);
}

TEST_P(RecordsetDb, RequeryRefreshesClonesAndKeepsViews)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    rs->Fields("CODE").setProperties("Optimize", true);
    auto clone = rs->Clone();
    rs->setSort("QTY Desc");
    exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (4, 'D', 99)");
    rs->Requery();
    EXPECT_EQ(rs->Sort(), "QTY Desc");
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("CODE").Value().toString(), "D");
    EXPECT_EQ(clone->RecordCount(), 4);
    clone->Find("CODE = 'd'");
    EXPECT_FALSE(clone->Eof());
    // An asynchronous requery hands the clones the new rows as well, and
    // keeps the filter and sort as the synchronous one does.
    exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (5, 'E', 1)");
    rs->Requery(adAsyncExecute);
    waitForRows(*rs);
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(clone->RecordCount(), 5);
    EXPECT_EQ(rs->Sort(), "QTY Desc");
    rs->setFilter(QStringLiteral("QTY > 0"));
    const int shown = rs->RecordCount();
    ASSERT_LT(shown, 5);
    exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (6, 'F', 50)");
    exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (7, 'G', 0)");
    rs->Requery(adAsyncExecute);
    waitForRows(*rs);
    EXPECT_EQ(rs->Filter().toString(), "QTY > 0");
    EXPECT_EQ(rs->Sort(), "QTY Desc");
    EXPECT_EQ(rs->RecordCount(), shown + 1);
    QStringList codes;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        codes << rs->Fields("CODE").Value().toString();
    EXPECT_EQ(codes.value(0), "D");
    EXPECT_EQ(codes.value(1), "F");
}

// A requery of rows shared with clones keeps what the clones have pending,
// each row where its clone stands: a row still being added, a changed row
// (with the columns it did not change read afresh, and its own originals, so
// a change made meanwhile to the same column still conflicts) and a deleted
// one. A clone's batch leaves the row another clone is still adding.
TEST_P(RecordsetDb, RequeryKeepsTheRowsClonesHavePending)
{
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async ? "asynchronous" : "synchronous");
        exec("DELETE FROM KVN.ITEMS");
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (1, 'A', 5)");
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (2, 'B', 0)");
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (3, 'C', 1)");
        exec("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (5, 'E', 3)");
        auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
        rs->Fields("CODE").setProperties("Optimize", true);
        auto adder = rs->Clone(), changer = rs->Clone(), deleter = rs->Clone();
        adder->AddNew();
        adder->Fields("ITEM_ID").setValue(10);
        adder->Fields("CODE").setValue("N");
        changer->Find("CODE = 'B'");
        changer->Fields("QTY").setValue(7);
        changer->Update();
        changer->MoveFirst();
        changer->Fields("QTY").setValue(50);
        changer->Update();
        changer->Find("CODE = 'B'");
        deleter->Find("CODE = 'C'");
        deleter->Delete();
        // Meanwhile another user: a note on B, A's quantity, a new row D, E renamed.
        auto other = open();
        other->Execute("UPDATE KVN.ITEMS SET NOTE = 'elsewhere' WHERE ITEM_ID = 2");
        other->Execute("UPDATE KVN.ITEMS SET QTY = 6 WHERE ITEM_ID = 1");
        other->Execute("INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (4, 'D', 2)");
        other->Execute("UPDATE KVN.ITEMS SET CODE = 'F' WHERE ITEM_ID = 5");

        if (async) {
            rs->Requery(adAsyncExecute);
            waitForRows(*rs);
            ASSERT_EQ(rs->State(), adStateOpen);
        } else {
            rs->Requery();
        }
        EXPECT_EQ(adder->EditMode(), adEditAdd);
        ASSERT_FALSE(adder->Eof());
        EXPECT_EQ(adder->Fields("CODE").Value().toString(), "N");
        EXPECT_TRUE(adder->Status() & adRecNew);
        ASSERT_FALSE(changer->Eof());
        EXPECT_EQ(changer->Fields("CODE").Value().toString(), "B");
        EXPECT_EQ(changer->Fields("QTY").Value().toInt(), 7);
        EXPECT_EQ(changer->Fields("NOTE").Value().toString(), "elsewhere") << "a column it did not change is read afresh";
        EXPECT_TRUE(changer->Status() & adRecModified);
        // A, B, D, F and the new row; C stays deleted, D appears once.
        QStringList codes;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            codes << rs->Fields("CODE").Value().toString();
        codes.sort();
        EXPECT_EQ(codes, QStringList({"A", "B", "D", "F", "N"}));
        bool found = false;
        ASSERT_TRUE(rs->FindIndexed(rs->Fields().indexOf("CODE"), "N", found)) << "the index stays";
        EXPECT_TRUE(found) << "the index holds the row kept";
        for (const auto& [code, there] : {std::pair{"D", true}, {"F", true}, {"E", false}}) {
            ASSERT_TRUE(rs->FindIndexed(rs->Fields().indexOf("CODE"), code, found));
            EXPECT_EQ(found, there) << code << ": the index holds the rows as read";
        }

        // The batch sends B and the delete of C; A conflicts with the other
        // user's quantity; the row still being added is not sent.
        EXPECT_THROW(changer->UpdateBatch(), LdxError);
        EXPECT_EQ(table(), (QMap<int, QString>{{1, "A/6"}, {2, "B/7"}, {4, "D/2"}, {5, "F/3"}}));
        changer->CancelBatch();
        EXPECT_EQ(adder->EditMode(), adEditAdd) << "another clone's cancel leaves the row being added";
        EXPECT_EQ(adder->Fields("CODE").Value().toString(), "N");
        adder->Update();
        adder->UpdateBatch();
        EXPECT_EQ(count("ITEM_ID = 10 And CODE = 'N'"), 1);
    }
}

namespace {

// A value as the test compares it: its kind and its text.
QString shown(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("<empty>");
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.metaType() == QMetaType::fromType<Money>())
        return QStringLiteral("Money:") + v.value<Money>().toPlainString();
    if (v.metaType().id() == QMetaType::QDateTime)
        return QStringLiteral("DateTime:") + v.toDateTime().toString(Qt::ISODate);
    return QString::fromLatin1(v.typeName()) + u':' + v.toString();
}

} // namespace

// The rows after the first are read the same way as the first, whatever the
// column's type and the value's kind, and come back so from a saved stream.
TEST_P(RecordsetDb, EveryRowReadsItsValuesAsTheFirstDoes)
{
    // X differs from row to row: a value the driver converts is its own row's.
    exec("CREATE TABLE KVN.VALS (ID INTEGER PRIMARY KEY, X DOUBLE PRECISION, I INTEGER, R DOUBLE PRECISION, "
         "M NUMERIC(19,4), T VARCHAR(40), D DATE)");
    struct Case {
        const char* name;
        const char* values; // I, R, M, T, D
        const char* expectedT;
        const char* expectedM;
        const char* expectedI;
        const char* expectedR;
    };
    const Case cases[] = {
        {"plain", "7, 2.5, 1234.5678, 'Bolt', TO_DATE('2024-01-31 10:20:30', 'yyyy-mm-dd hh24:mi:ss')", "QString:Bolt",
         "Money:1234.5678", "int:7", "double:2.5"},
        {"nulls", "NULL, NULL, NULL, NULL, NULL", "<null>", "<null>", "<null>", "<null>"},
        {"an empty text", "-5, 0.1, 12, '', TO_DATE('2024-02-29', 'yyyy-mm-dd')", "QString:", "Money:12", "int:-5",
         "double:0.1"},
        {"not ASCII", "0, -3, 0.1, 'Grüße € 5', NULL", "QString:Grüße € 5", "Money:0.1", "int:0", "double:-3"},
        {"a long text", "2147483647, 1e10, -0.0001, '0123456789012345678901234567890123456789', NULL",
         "QString:0123456789012345678901234567890123456789", "Money:-0.0001", "int:2147483647", "double:1e+10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM KVN.VALS");
        for (int id = 1; id <= 3; ++id)
            exec(QStringLiteral("INSERT INTO KVN.VALS (ID, X, I, R, M, T, D) VALUES (%1, %1.5, %2)")
                     .arg(id)
                     .arg(QString::fromUtf8(c.values)));
        // Without values the rows arrive one by one; with a bound value (a
        // kept statement) on PostgreSQL in one piece.
        Command cmd(conn.get(), "Select * From KVN.VALS Where ID >= ? Order By ID");
        cmd.Parameters().Append(Command::CreateParameter("id", adInteger, adParamInput, 0, 1));
        auto bound = std::make_shared<Recordset>();
        bound->Open(cmd);
        // And the rows as read, saved to a stream and reopened.
        auto reopened = std::make_shared<Recordset>();
        {
            QByteArray stream;
            openRs("Select * From KVN.VALS Order By ID", adLockReadOnly)->Save(stream);
            reopened->OpenStream(stream);
        }
        for (const RecordsetPtr& rs : {openRs("Select * From KVN.VALS Order By ID", adLockReadOnly), bound, reopened}) {
            ASSERT_EQ(rs->RecordCount(), 3);
            QStringList first;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
                QStringList row;
                for (const char* f : {"I", "R", "M", "T", "D"})
                    row << shown(rs->Fields(f).Value());
                if (first.isEmpty())
                    first = row;
                const int id = rs->Fields("ID").Value().toInt();
                EXPECT_EQ(row, first) << "row " << id;
                EXPECT_EQ(rs->Fields("X").Value().toDouble(), id + 0.5);
            }
            EXPECT_EQ(first.value(3), QString::fromUtf8(c.expectedT));
            EXPECT_EQ(first.value(2), QString::fromUtf8(c.expectedM));
            EXPECT_EQ(first.value(0), QString::fromUtf8(c.expectedI));
            EXPECT_EQ(first.value(1), QString::fromUtf8(c.expectedR));
        }
    }
}

// Texts of different rows read in one piece keep each its own value: plain
// ASCII, texts beyond it (more UTF-8 bytes than UTF-16 units), empty texts
// as sent, Nulls and padded fixed-length texts.
TEST_P(RecordsetDb, TextsOfManyRowsReadEachAsStored)
{
    exec("CREATE TABLE KVN.TEXTS (ID INTEGER PRIMARY KEY, T VARCHAR(40), C CHAR(4))");
    struct Case {
        const char* t;     // the text stored (nullptr: Null)
        const char* shown; // as read
        const char* c;
    };
    const Case cases[] = {
        {"Bolt", "QString:Bolt", "'AB'"},
        {"Grüße € 5", "QString:Grüße € 5", "'ÄÖ'"},
        {nullptr, "<null>", "NULL"},
        {"", "QString:", "'ABCD'"},
        {"\U0001F600 x", "QString:\U0001F600 x", "'X'"},
        {"0123456789012345678901234567890123456789", "QString:0123456789012345678901234567890123456789", "'1'"},
        {"z", "QString:z", "NULL"},
    };
    const int rows = 3 * int(std::size(cases));
    for (int id = 0; id < rows; ++id) {
        const Case& c = cases[size_t(id) % std::size(cases)];
        const QString t = c.t ? u'\'' + QString::fromUtf8(c.t) + u'\'' : QStringLiteral("NULL");
        exec(QStringLiteral("INSERT INTO KVN.TEXTS (ID, T, C) VALUES (%1, %2, %3)").arg(id).arg(t, QString::fromUtf8(c.c)));
    }
    Command cmd(conn.get(), "Select * From KVN.TEXTS Where ID >= ? Order By ID");
    cmd.Parameters().Append(Command::CreateParameter("id", adInteger, adParamInput, 0, 0));
    auto bound = std::make_shared<Recordset>();
    bound->Open(cmd);
    for (const RecordsetPtr& rs : {openRs("Select * From KVN.TEXTS Order By ID", adLockReadOnly), bound}) {
        ASSERT_EQ(rs->RecordCount(), rows);
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            const int id = rs->Fields("ID").Value().toInt();
            const Case& c = cases[size_t(id) % std::size(cases)];
            const QString expected = QString::fromUtf8(c.shown);
            EXPECT_EQ(shown(rs->Fields("T").Value()), expected) << "row " << id;
            const QVariant fixed = rs->Fields("C").Value();
            const QString stored = QString::fromUtf8(c.c);
            if (stored == u"NULL")
                EXPECT_TRUE(fixed.isNull()) << "row " << id;
            else
                EXPECT_EQ(fixed.toString().trimmed(), stored.mid(1, stored.size() - 2)) << "row " << id;
        }
    }
}

LDX_INSTANTIATE_ON_BACKENDS(RecordsetDb);

// The fields of a statement opened again are those of its result each time:
// kept from the first open while the result has the same columns, worked
// out again after a schema change on this connection or elsewhere, and
// columns typed by their values typed by the rows of each open.
TEST_P(RecordsetDb, FieldsOfARepeatedStatementFollowItsResult)
{
    const QString select = "Select * From KVN.ITEMS Order By ITEM_ID";
    struct Meta {
        QString name;
        int type, size, attributes;
    };
    const auto fieldsOf = [](Recordset& rs) {
        std::vector<Meta> out;
        for (int i = 0; i < rs.Fields().Count(); ++i) {
            Field& f = rs.Fields(i);
            out.push_back({f.Name().toUpper(), f.Type(), f.DefinedSize(), f.Attributes()});
        }
        return out;
    };
    const auto names = [&](Recordset& rs) {
        QStringList out;
        for (const Meta& m : fieldsOf(rs))
            out << m.name + ":" + QString::number(m.type);
        return out.join(' ');
    };
    auto first = openRs(select);
    for (int open = 0; open < 2; ++open) {
        auto again = openRs(select);
        const std::vector<Meta> a = fieldsOf(*first), b = fieldsOf(*again);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i].name, a[i].name);
            EXPECT_EQ(b[i].type, a[i].type) << a[i].name.toStdString();
            EXPECT_EQ(b[i].size, a[i].size) << a[i].name.toStdString();
            EXPECT_EQ(b[i].attributes, a[i].attributes) << a[i].name.toStdString();
        }
        EXPECT_EQ(again->Fields("ITEM_ID").Attributes() & adFldKeyColumn, adFldKeyColumn);
        EXPECT_EQ(again->Properties("Unique Table").toString(), "ITEMS");
        EXPECT_EQ(again->RecordCount(), 3);
        EXPECT_EQ(again->Fields("PRICE").Value().value<Money>(), Money::fromString(u"1.5"));
    }

    // A column added on this connection.
    exec("ALTER TABLE KVN.ITEMS ADD EXTRA VARCHAR(5)");
    EXPECT_EQ(names(*openRs(select)), "ITEM_ID:3 CODE:200 QTY:3 PRICE:131 NOTE:200 UPDATED_AT:135 EXTRA:200");

    if (sqlite()) {
        // SQLite types an expression by its first value, which the bound value chooses.
        const QString expression =
            "Select Case When ITEM_ID = ? Then 42 Else 'longer text' End As TAG From KVN.ITEMS Order By ITEM_ID";
        for (const auto& [id, type, size] : {std::tuple{1, int(adInteger), 4}, std::tuple{5, int(adVarChar), 11},
                                             std::tuple{1, int(adInteger), 4}}) {
            auto rs = std::make_shared<Recordset>();
            Command command(conn.get(), expression);
            command.Parameters().Append(Command::CreateParameter({}, adInteger, adParamInput, 0, id));
            rs->Open(command, adOpenStatic, adLockReadOnly);
            EXPECT_EQ(rs->Fields("TAG").Type(), type) << id;
            EXPECT_EQ(rs->Fields("TAG").DefinedSize(), size) << id;
        }
        // A Null first value types the column as text, as Qt's driver reads a Null.
        auto nullFirst = openRs("Select Case When ITEM_ID = 1 Then Null Else 'longer text' End As TAG From KVN.ITEMS "
                                "Order By ITEM_ID",
                                adLockReadOnly);
        EXPECT_EQ(nullFirst->Fields("TAG").Type(), int(adVarChar));
        EXPECT_EQ(nullFirst->Fields("TAG").DefinedSize(), 11);
        EXPECT_TRUE(isNullValue(nullFirst->Fields("TAG").Value()));
    }
    {
        // The table made again elsewhere, its columns in another order and of
        // other types: the statement kept for the select runs as prepared
        // again by the back end.
        auto other = open();
        other->Execute("DROP TABLE KVN.ITEMS");
        other->Execute("CREATE TABLE KVN.ITEMS (NOTE VARCHAR(30) NOT NULL, ITEM_ID INTEGER PRIMARY KEY, QTY NUMERIC(9,2))");
        other->Execute("INSERT INTO KVN.ITEMS (NOTE, ITEM_ID, QTY) VALUES ('n', 4, 2.5)");
        for (int open = 0; open < 2; ++open) {
            auto remade = openRs(select);
            EXPECT_EQ(names(*remade), "NOTE:200 ITEM_ID:3 QTY:131");
            EXPECT_EQ(remade->Fields("NOTE").DefinedSize(), 30);
            EXPECT_EQ(remade->Fields("QTY").Value().value<Money>(), Money::fromString(u"2.5"));
            EXPECT_EQ(remade->Fields("NOTE").Value().toString(), "n");
        }
        // Made again with fewer columns: a query kept in Qt's driver runs again too.
        other->Execute("DROP TABLE KVN.ITEMS");
        other->Execute("CREATE TABLE KVN.ITEMS (ITEM_ID INTEGER PRIMARY KEY, CODE VARCHAR(20) NOT NULL)");
        other->Execute("INSERT INTO KVN.ITEMS (ITEM_ID, CODE) VALUES (5, 'E')");
        EXPECT_EQ(names(*openRs(select)), "ITEM_ID:3 CODE:200");
        QSqlQuery q = conn->run(select);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toString(), "E");
        recycleQuery(*conn, std::move(q));
        QSqlQuery again = conn->run(select);
        ASSERT_TRUE(again.next());
        EXPECT_EQ(again.value(0).toInt(), 5);
    }
}

// Rows shared with a clone and read again keep their fields version while
// the fields are the same; a column added or the table made again gives a
// new one, and names are found in their new places.
TEST_P(RecordsetDb, ARequeryKeepsTheFieldsVersionOnlyWhileTheFieldsStayTheSame)
{
    auto rs = openRs("Select * From KVN.ITEMS Order By ITEM_ID");
    RecordsetPtr clone = rs->Clone();
    const RecordsetRows rows(*rs);
    const uint64_t id = rows.id();
    uint64_t fields = rows.version().fields;
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), rs->Fields(rows.fieldIndex(u"NOTE")).Value().toString());

    exec("UPDATE KVN.ITEMS SET QTY = 70 WHERE ITEM_ID = 1");
    rs->Requery();
    EXPECT_EQ(rows.id(), id);
    EXPECT_EQ(rows.version().fields, fields) << "the same fields";
    EXPECT_EQ(rs->Fields("QTY").Value().toInt(), 70);

    exec("ALTER TABLE KVN.ITEMS ADD EXTRA VARCHAR(5)");
    exec("UPDATE KVN.ITEMS SET EXTRA = 'x' WHERE ITEM_ID = 1");
    clone->Requery();
    EXPECT_EQ(rows.id(), id);
    EXPECT_NE(rows.version().fields, fields) << "a column added";
    fields = rows.version().fields;
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields("EXTRA").Value().toString(), "x");

    auto other = open();
    other->Execute("DROP TABLE KVN.ITEMS");
    other->Execute("CREATE TABLE KVN.ITEMS (NOTE VARCHAR(30) NOT NULL, EXTRA VARCHAR(5), ITEM_ID INTEGER PRIMARY KEY)");
    other->Execute("INSERT INTO KVN.ITEMS (NOTE, EXTRA, ITEM_ID) VALUES ('n', 'y', 4)");
    rs->Requery();
    EXPECT_NE(rows.version().fields, fields) << "the table made again";
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("NOTE").Value().toString(), "n");
    EXPECT_EQ(rs->Fields("EXTRA").Value().toString(), "y");
    EXPECT_EQ(clone->RecordCount(), 1);
}

// New empty recordsets of one table write their rows into the columns their
// own fields name, whether they list the fields of the batch before them,
// the same ones in another order, or others of the same count.
TEST_P(RecordsetDb, BatchesOfNewRecordsetsOfOneTableWriteTheirOwnColumns)
{
    struct Case {
        const char* name;
        const char* select;
        std::vector<std::pair<const char*, QVariant>> values;
        const char* expected; // "CODE/QTY" of the row
    };
    const std::vector<Case> cases = {
        {"code and quantity", "Select ITEM_ID, CODE, QTY From KVN.ITEMS Where 1=2", {{"CODE", "N1"}, {"QTY", 7}}, "N1/7"},
        {"the same fields again", "Select ITEM_ID, CODE, QTY From KVN.ITEMS Where 1=2", {{"CODE", "N2"}, {"QTY", 8}}, "N2/8"},
        {"the same fields in another order", "Select QTY, CODE, ITEM_ID From KVN.ITEMS Where 1=2",
         {{"CODE", "N3"}, {"QTY", 9}}, "N3/9"},
        {"another field in the place of one", "Select ITEM_ID, CODE, NOTE From KVN.ITEMS Where 1=2",
         {{"CODE", "N4"}, {"NOTE", "note"}}, "N4/-"},
        {"every field", "Select * From KVN.ITEMS Where 1=2", {{"CODE", "N5"}, {"QTY", 11}, {"NOTE", "n"}}, "N5/11"},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rs = openRs(QString::fromLatin1(c.select));
        rs->AddNew();
        rs->Fields("ITEM_ID").setValue(++id);
        for (const auto& [field, value] : c.values)
            rs->Fields(QString::fromLatin1(field)).setValue(value);
        rs->Update();
        rs->UpdateBatch();
        EXPECT_EQ(table().value(id), QString::fromLatin1(c.expected));
    }
    QSqlQuery q = conn->run("SELECT NOTE FROM KVN.ITEMS WHERE ITEM_ID = 44");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "note");
}

// A shaped open run again reads the rows of the table as they are then,
// while another connection changes them in between.
TEST_P(RecordsetDb, ShapedOpensRunAgainReadTheCurrentRows)
{
    const QString shape = QStringLiteral("SHAPE {Select * From KVN.ITEMS Where CODE <> 'Z' Order By ITEM_ID} as chapItems");
    auto other = open();
    struct Step {
        const char* change;
        std::vector<int> ids;
    };
    const std::vector<Step> steps = {
        {"", {1, 2, 3}},
        {"INSERT INTO KVN.ITEMS (ITEM_ID, CODE, QTY) VALUES (50, 'S', 1)", {1, 2, 3, 50}},
        {"DELETE FROM KVN.ITEMS WHERE ITEM_ID = 2", {1, 3, 50}},
        {"UPDATE KVN.ITEMS SET CODE = 'Z' WHERE ITEM_ID = 1", {3, 50}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.change);
        if (*s.change)
            other->Execute(QString::fromLatin1(s.change));
        for (int open = 0; open < 2; ++open) {
            auto rs = openRs(shape, adLockReadOnly);
            std::vector<int> ids;
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                ids.push_back(rs->Fields("ITEM_ID").Value().toInt());
            EXPECT_EQ(ids, s.ids) << "open " << open;
        }
    }
}
