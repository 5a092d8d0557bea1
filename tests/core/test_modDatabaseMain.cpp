/*
 * Checks the database layer and the event log against a test database, the TEST_P cases once per
 * backend. Such a case builds its own CoreDatabase, makes its calls, and reads the effect back
 * through s.cn(), the trace lines or the prompts collected by a ScriptedAnswerer. Calls that name
 * no connection work on the same database, so their rows show up in queries on s.cn(). The schema
 * that OpenConnection sets outlives the connection object, so the case that changes it sets it
 * back. The last two tests convert plain text and values and use no database.
 */
#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"

#include "core/modDatabase.h"
#include "core/modLogEvents.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

using coretest::CoreDatabase;

// Holds no state of its own. The parameter is the backend, which a test hands to its CoreDatabase
// through GetParam().
class CoreDataAccess : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(CoreDataAccess, LogEventWritesOneTrimmedRow)
{
    CoreDatabase s(GetParam());
    // The blanks around the three texts are there to be trimmed before the row is written; the
    // USER_ID check below proves it, because it compares the stored value as it is.
    modLogEvents::LogEvent(QStringLiteral("  S1  "), QStringLiteral(" U7 "), QStringLiteral(" LDX "), 700);
    modLogEvents::LogEvent(QStringLiteral("S2"), QStringLiteral("U8"), QStringLiteral("KVN"), 700, QString(), nullptr,
                           QStringLiteral("0"), true);
    // Type 701 without a text has to leave DATA null, while type 700 without a text gets the
    // version text. The fourth call shows that a given text wins over the version text even for
    // 700.
    modLogEvents::LogEvent(QStringLiteral("S3"), QStringLiteral("U9"), QStringLiteral("KVN"), 701, QString(), &s.cn());
    modLogEvents::LogEvent(QStringLiteral("S4"), QStringLiteral("U9"), QStringLiteral("KVN"), 700, QStringLiteral("given"));
    ado::Recordset rs;
    // The session numbers S1 to S4 follow the order of the calls, so sorting by them lets MoveNext
    // step through the rows call by call.
    rs.Open(QStringLiteral("Select * From LOGS.EVENTS Order By SESSION_NO"), &s.cn(), ado::adOpenStatic, ado::adLockReadOnly);
    ASSERT_EQ(rs.RecordCount(), 4);
    // Reads from whatever row rs stands on, so the same call gives the next row's value after
    // MoveNext. It trims, so it cannot show whether a stored value carried blanks.
    const auto text = [&](const char* c) { return modDatabase::NullToString(rs.Fields(QLatin1String(c)).Value()).trimmed(); };
    EXPECT_EQ(text("SESSION_NO"), QStringLiteral("S1"));
    EXPECT_EQ(modDatabase::NullToString(rs.Fields(QStringLiteral("USER_ID")).Value()), QStringLiteral("U7"));
    EXPECT_EQ(text("PROGNAME"), QStringLiteral("LDX"));
    EXPECT_EQ(text("TERMINAL"), QStringLiteral("000"));
    EXPECT_EQ(text("MENU_KEY"), QStringLiteral("000"));
    EXPECT_EQ(text("SUSP_LEVEL"), QStringLiteral("0"));
    EXPECT_EQ(text("START_END"), QStringLiteral("0"));
    EXPECT_EQ(modDatabase::NullToLong(rs.Fields(QStringLiteral("REC_TYPE")).Value()), 700);
    EXPECT_EQ(text("REASON"), QStringLiteral("000"));
    EXPECT_EQ(text("DATA"), modLogEvents::GetVersionText());
    // The program's file name without extension, a blank, major.minor.revision without leading zeros.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[^ .]+ (0|[1-9]\\d*)\\.(0|[1-9]\\d*)\\.(0|[1-9]\\d*)$"))
                    .match(modLogEvents::GetVersionText())
                    .hasMatch())
        << modLogEvents::GetVersionText().toStdString();
    rs.MoveNext();
    EXPECT_EQ(text("DATA"), modLogEvents::GetVersionText());
    rs.MoveNext();
    // Asked of the field itself, since text() would first turn the null into a string and lose the
    // difference from an empty text.
    EXPECT_TRUE(rs.Fields(QStringLiteral("DATA")).isNull()) << "no version text for another record type";
    rs.MoveNext();
    EXPECT_EQ(text("DATA"), QStringLiteral("given"));
}

TEST_P(CoreDataAccess, LogEventErrorsReachTheCaller)
{
    CoreDatabase s(GetParam(), false);
    // Without the table both forms of the call below must fail, and the failure has to come out as
    // an LdxError instead of being swallowed by the logging.
    s.cn().Execute(QStringLiteral("DROP TABLE LOGS.EVENTS"));
    EXPECT_THROW(modLogEvents::LogEvent(QStringLiteral("S"), QStringLiteral("U"), QStringLiteral("LDX"), 700), LdxError);
    EXPECT_THROW(modLogEvents::LogEvent(QStringLiteral("S"), QStringLiteral("U"), QStringLiteral("LDX"), 700, QString(),
                                        nullptr, QStringLiteral("0"), true),
                 LdxError);
}

TEST_P(CoreDataAccess, OpenConnectionComposesTheShapedStringAndSetsTheSchema)
{
    CoreDatabase s(GetParam(), false);
    // Collects the prompts that would otherwise wait for a user. The size checks on asked count
    // them, so the list is cleared before a step that expects exactly one.
    ldxtest::ScriptedAnswerer answerer;
    std::unique_ptr<ado::Connection> cn;
    ASSERT_TRUE(modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")));
    // The given provider moves to Data Provider and MSDataShape takes its place: Provider=MSDAORA
    // becomes Provider=MSDataShape;Data Provider=MSDAORA, and the rest of the string stays as it
    // was.
    EXPECT_EQ(cn->ConnectionString(), QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=TESTDB;"));
    EXPECT_EQ(modDatabase::OwnSchema(), QStringLiteral("KVN"));
    EXPECT_EQ(cn->Properties(QStringLiteral("User Id")), s.db().user()) << "the Oracle login is applied";
    EXPECT_EQ(cn->CursorLocation(), ado::adUseClient);
    EXPECT_TRUE(answerer.asked.empty());

    // The SQL Server form: underscores become blanks, the SQL Server login; no server here.
    ASSERT_FALSE(modDatabase::OpenConnection(
        cn, QStringLiteral("Provider=SQLOLEDB;Data_Source=HOST;Initial_Catalog=LDX;")));
    // A failed open still leaves cn holding a connection with the composed string, so its
    // properties can be examined here although nothing was connected.
    EXPECT_EQ(cn->ConnectionString(),
              QStringLiteral("Provider=MSDataShape;Data Provider=SQLOLEDB;Data Source=HOST;Initial Catalog=LDX;"));
    // The schema changes to LDX, the catalog named in the string, even though the open failed.
    EXPECT_EQ(modDatabase::OwnSchema(), QStringLiteral("LDX"));
    EXPECT_EQ(cn->Properties(QStringLiteral("User Id")), QStringLiteral("sa"));
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith(QStringLiteral("Unable to connect to the database.\r\nHOST\r\n\r\n")))
        << answerer.asked[0].prompt.toStdString();
    EXPECT_EQ(answerer.asked[0].style, 16);

    // A version suffix still wraps, with the Oracle login.
    answerer.asked.clear();
    // The result is not looked at, because only the composed settings matter. Compared with the
    // plain SQLOLEDB string above, the login differs: the suffix .1 gives the Oracle user instead
    // of sa.
    modDatabase::OpenConnection(cn, QStringLiteral("Provider=SQLOLEDB.1;Data_Source=HOST;Initial_Catalog=LDX;"));
    EXPECT_EQ(modDatabase::OwnSchema(), QStringLiteral("LDX"));
    EXPECT_EQ(cn->Properties(QStringLiteral("User Id")), s.db().user());

    // Lower-case provider key: unchanged, the schema kept, no login.
    modDatabase::OpenConnection(cn, QStringLiteral("provider=msdaora;Data Source=TESTDB;"));
    EXPECT_EQ(cn->ConnectionString(), QStringLiteral("provider=msdaora;Data Source=TESTDB;"));
    // An Oracle string with the key written as Provider gave KVN above, so finding LDX here shows
    // that this call left the earlier schema alone.
    EXPECT_EQ(modDatabase::OwnSchema(), QStringLiteral("LDX"));
    EXPECT_TRUE(cn->Properties(QStringLiteral("User Id")).isEmpty());

    // Missing parts are named before anything opens.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"Provider=MSDAORA;", "Data Source not specified."},
        {"provider=SQLOLEDB;Data Source=X;", "Initial Catalog not specified."},
    };
    for (const Case& c : cases) {
        answerer.asked.clear();
        EXPECT_FALSE(modDatabase::OpenConnection(cn, QLatin1String(c.text)));
        ASSERT_EQ(answerer.asked.size(), 1u);
        EXPECT_EQ(answerer.asked[0].prompt, QStringLiteral("Unable to start QLA-LDX.\r\n\r\n") + QLatin1String(c.reason));
        // The state shows that the call gave up before opening, not after a failed attempt.
        EXPECT_EQ(cn->State(), ado::adStateClosed);
    }
    modDatabase::OpenConnection(cn, CoreDatabase::connectionString()); // back to KVN for later tests
}

TEST_P(CoreDataAccess, ShowConnectionErrorTexts)
{
    CoreDatabase s(GetParam(), false);
    ldxtest::ScriptedAnswerer answerer;
    QString text;
    // The text is both input and output: when it comes in empty, the message is composed and
    // handed back through it. A null connection selects the wording about the connection object
    // that could not be created.
    modDatabase::ShowConnectionError(text, nullptr);
    EXPECT_EQ(text, QStringLiteral("Unable to initiate connection to the database at this time.\r\n\r\nFailed to create a "
                                   "connection object.  Microsoft Data Access Components version 2.5 or newer may not "
                                   "be installed on your machine."));
    QString given = QStringLiteral("Given text");
    // A text that is not empty is shown as given, with nothing composed around it.
    modDatabase::ShowConnectionError(given, &s.cn());
    EXPECT_EQ(answerer.asked.back().prompt, QStringLiteral("Given text"));
    QString open;
    // An empty text with a connection present gives the general sentence followed by a line with
    // the error number in quotes and its description.
    modDatabase::ShowConnectionError(open, &s.cn());
    EXPECT_TRUE(open.startsWith(QStringLiteral("Unable to initiate connection to the database at this time.\r\n\r\nError '")));
    EXPECT_TRUE(open.contains(QStringLiteral("':  ")));
    EXPECT_EQ(answerer.asked.size(), 3u);
    // Every message is also traced.
    EXPECT_TRUE(s.traceLines().last().endsWith(open.section(QStringLiteral("\r\n"), -1)));
}

TEST_P(CoreDataAccess, DBGetFieldAndExecuteSQL)
{
    CoreDatabase s(GetParam(), false);
    // Besides the value 7, this guarantees that the table has a row, which the Select NULL below
    // needs to return anything at all.
    modDatabase::ExecuteSQL(&s.cn(), QStringLiteral("Insert Into KVN.VERSION (VERSION_NUMBER) Values (7)"));
    // An invalid QVariant stands for Empty and a valid but null one for Null. Callers can thus
    // tell a missing row from a row whose column is null.
    const QVariant none = modDatabase::DBGetField(QStringLiteral("Select VERSION_NUMBER From KVN.VERSION Where 1=2"));
    EXPECT_FALSE(none.isValid()) << "no row gives Empty";
    const QVariant null = modDatabase::DBGetField(QStringLiteral("Select NULL From KVN.VERSION"), &s.cn());
    EXPECT_TRUE(null.isValid() && null.isNull()) << "a NULL column gives Null";
    // The bound picks the row inserted above even when the table also holds higher version
    // numbers.
    EXPECT_EQ(modDatabase::NullToLong(modDatabase::DBGetField(QStringLiteral("Select VERSION_NUMBER From KVN.VERSION Where VERSION_NUMBER < 100"))), 7);
    EXPECT_THROW(modDatabase::DBGetField(QStringLiteral("Select * From KVN.NO_SUCH_TABLE")), LdxError);
    EXPECT_THROW(modDatabase::ExecuteSQL(&s.cn(), QStringLiteral("Delete From KVN.NO_SUCH_TABLE")), LdxError);
    // Fetched after the two failing calls, so the last check below covers both of them.
    const QStringList lines = s.traceLines();
    EXPECT_TRUE(lines.filter(QStringLiteral("\tExecute SQL: Insert Into KVN.VERSION (VERSION_NUMBER) Values (7)")).size() == 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("\tDBGetField: Select VERSION_NUMBER From KVN.VERSION Where 1=2")).size() == 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("NO_SUCH_TABLE")).isEmpty()) << "failing statements are not traced";
}

// A run of a sequence's values comes from one statement: rising without a
// gap, none given before, and the sequence goes on after them for another
// connection too.
TEST_P(CoreDataAccess, NextSequenceValuesDrawsARunByOneStatement)
{
    CoreDatabase s(GetParam(), false);
    const QString next = QStringLiteral("Select Stock_Ledger_Id_Seq.NextVal From Dual");
    std::unique_ptr<ado::Connection> other = s.openOther();
    // Draws a value just to learn where the sequence stands. If it gives 100, the runs are 101,
    // then 103 to 109, then 111 to 1610, because the other connection takes 102, 110 and 1611 in
    // between. The last single draw then gives 1612.
    qint64 last = modDatabase::DBGetField(next, &s.cn()).toLongLong();
    int statements = 0;
    // Counts the statements completed on s.cn(). Draws through the other connection do not raise
    // the count, so it can be compared with exactly one after a run.
    QObject::connect(&s.cn(), &ado::Connection::ExecuteComplete, &s.cn(), [&statements] { ++statements; });
    for (const int count : {1, 7, 1500}) {
        statements = 0;
        const QList<qint64> run = modDatabase::NextSequenceValues(QStringLiteral("Stock_Ledger_Id_Seq"), count);
        EXPECT_EQ(statements, 1) << count;
        ASSERT_EQ(run.size(), count);
        EXPECT_EQ(run.front(), last + 1) << count;
        EXPECT_EQ(run.back(), last + count) << count;
        EXPECT_TRUE(std::is_sorted(run.begin(), run.end())) << count;
        last = modDatabase::DBGetField(next, other.get()).toLongLong();
        EXPECT_EQ(last, run.back() + 1) << "the other connection goes on after the run of " << count;
    }
    statements = 0;
    EXPECT_TRUE(modDatabase::NextSequenceValues(QStringLiteral("Stock_Ledger_Id_Seq"), 0).isEmpty());
    EXPECT_EQ(statements, 0) << "nothing to draw, nothing sent";
    EXPECT_EQ(modDatabase::DBGetField(next, &s.cn()).toLongLong(), last + 1);
    // Three runs were drawn. The request for zero values returned before sending or tracing
    // anything, so it adds no line.
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("\tNextSequenceValues: ")).size(), 3);
    EXPECT_THROW(modDatabase::NextSequenceValues(QStringLiteral("No_Such_Seq"), 2), LdxError);
}

TEST_P(CoreDataAccess, DialectAndInterfaceNamesOnTheOracleSide)
{
    CoreDatabase s(GetParam(), false);
    EXPECT_FALSE(modDatabase::IsSQLServer());
    const QString sql = QStringLiteral("Select NVL(a, 'nvl') || Substr(b, 1, 2) From t");
    EXPECT_EQ(modDatabase::ConvertSQL(sql), sql);
    EXPECT_EQ(modDatabase::ScaleInterfaceAmount(Money::fromString(u"12.34")), Money::fromString(u"12.34"));
    // These names are asked for while the provider is still Oracle. The checks after the switch
    // expect the same answers, so moving these lines below it would change what the test shows.
    EXPECT_EQ(modDatabase::GetInterfaceSchema(), QStringLiteral("KVN"));
    EXPECT_EQ(modDatabase::GetInvoiceHeaderTable(), QStringLiteral("TRANS_INVOICE_HEADER"));
    EXPECT_EQ(modDatabase::GetGRNIFreightTable(), QStringLiteral("TRANS_GRNI_FREIGHT"));
    // A connection that claims SQL Server: the test and scale follow at once, the names stay.
    s.cn().setProperties(QStringLiteral("Data Provider"), QStringLiteral("sqloledb"));
    EXPECT_TRUE(modDatabase::IsSQLServer());
    // With the SQL Server provider the amount is multiplied by 100, so 12.34 becomes 1234; on the
    // Oracle side it came back unchanged.
    EXPECT_EQ(modDatabase::ScaleInterfaceAmount(Money::fromString(u"12.34")), Money::fromInt(1234));
    // The quoted 'nvl' turns into 'ISNULL' too, because the conversion does not look at quotes.
    EXPECT_EQ(modDatabase::ConvertSQL(sql), QStringLiteral("Select ISNULL(a, 'ISNULL') + SUBSTRING(b, 1, 2) From t"));
    EXPECT_EQ(modDatabase::GetInterfaceSchema(), QStringLiteral("KVN"));
    EXPECT_EQ(modDatabase::GetInvoiceHeaderTable(), QStringLiteral("TRANS_INVOICE_HEADER"));
    EXPECT_EQ(modDatabase::GetGRNIDetailTable(), QStringLiteral("TRANS_GRN_DETAIL")) << "decided at its first request";
    s.cn().setProperties(QStringLiteral("Data Provider"), QStringLiteral("SQLOLEDB.1"));
    EXPECT_FALSE(modDatabase::IsSQLServer()) << "a version suffix counts as Oracle";
    s.cn().setProperties(QStringLiteral("Data Provider"), QStringLiteral("MSDAORA"));
}

TEST_P(CoreDataAccess, StreamRestoreKeepsPendingEditsAndChangesAreSeen)
{
    CoreDatabase s(GetParam());
    ado::Recordset rs;
    // Batch locking keeps an edit pending in the recordset instead of writing it at once, and that
    // pending state is what the calls below look for.
    rs.Open(QStringLiteral("Select * From KVN.Control Where Company = '001'"), &s.cn(), ado::adOpenStatic,
            ado::adLockBatchOptimistic);
    EXPECT_FALSE(modDatabase::RecordsetHasChanges(&rs, -1, false));
    // The count handed in is compared with the recordset's own, and 2 differs from the single row
    // for company 001. With -1 the count plays no part.
    EXPECT_TRUE(modDatabase::RecordsetHasChanges(&rs, 2, false)) << "another row count";
    rs.Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).setValue(QStringLiteral("pending"));
    EXPECT_TRUE(modDatabase::RecordsetHasChanges(&rs, -1, false));
    // The recordset has one row, so leaving out the last row leaves nothing to examine, and the
    // edit on it goes unreported.
    EXPECT_FALSE(modDatabase::RecordsetHasChanges(&rs, -1, true)) << "the last row is left out";
    QByteArray stream;
    rs.Save(stream);
    // The stream carries rows and pending edits but no live connection, so the restore has to
    // attach the recordset to s.cn() again for later updates to work.
    modDatabase::RestoreRecordsetFromStream(&rs, &stream);
    EXPECT_EQ(rs.ActiveConnection(), &s.cn());
    EXPECT_EQ(rs.Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).Value().toString(), QStringLiteral("pending"));
    EXPECT_TRUE(modDatabase::RecordsetHasChanges(&rs, -1, false));
    modDatabase::RestoreRecordsetFromStream(nullptr, &stream); // nothing to do
}

LDX_INSTANTIATE_ON_BACKENDS(CoreDataAccess);

TEST(CoreConvertSQL, SevenBlindReplacements)
{
    // The replacements match text in any letter case and pay no attention to word limits or
    // quotes: NVLX becomes ISNULLX and ARCHR(1) becomes ARCHAR(1). To_Char is replaced together
    // with its opening bracket, since CONVERT(varchar, needs the type before the argument.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Select NVL(a,0), substr(b, 1, 2) || Length(c) From t", "Select ISNULL(a,0), SUBSTRING(b, 1, 2) + LEN(c) From t"},
        {"NLS_UPPER(x) = To_Char(y) And Chr(13)", "UPPER(x) = CONVERT(varchar,y) And CHAR(13)"},
        {"Where x = 'nvl'", "Where x = 'ISNULL'"},
        {"Select NVLX, MySubstr(a,1,1), ARCHR(1) From t", "Select ISNULLX, MySUBSTRING(a,1,1), ARCHAR(1) From t"},
        {"Select a From t", "Select a From t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modDatabase::ConvertSQLForSQLServer(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
    // Returns an SQL expression, not a cleaned text: the server puts one line break where two
    // follow each other. It is written with Oracle's Chr and ||.
    EXPECT_EQ(modDatabase::SQLRemoveBlankLines(QStringLiteral("Address")),
              QStringLiteral("Replace(Address, Chr(13)||Chr(10)||Chr(13)||Chr(10), Chr(13)||Chr(10))"));
}

TEST(CoreConverters, NullEmptyAndBlanks)
{
    // Two Nulls count as equal here, unlike in SQL, but Null and Empty do not. A number equals its
    // text form, and texts are compared with regard to case.
    EXPECT_TRUE(modDatabase::ValuesEqual(modDatabase::Null(), modDatabase::Null()));
    EXPECT_FALSE(modDatabase::ValuesEqual(modDatabase::Null(), QVariant()));
    EXPECT_TRUE(modDatabase::ValuesEqual(5, QStringLiteral("5")));
    EXPECT_FALSE(modDatabase::ValuesEqual(QStringLiteral("abc"), QStringLiteral("ABC")));
    EXPECT_EQ(modDatabase::BlankToCurrency(modDatabase::Null()), Money());
    EXPECT_EQ(modDatabase::BlankToCurrency(QStringLiteral("   ")), Money());
    EXPECT_TRUE(modDatabase::IsNull(modDatabase::BlankToNull(QStringLiteral("  "))));
    // Month, day and seconds are padded to two digits, so 4 March and 9 seconds give 03-04 and 09.
    EXPECT_EQ(modDatabase::SQLTimestamp(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 9))),
              QStringLiteral("{ ts '2026-03-04 17:05:09' }"));
    // A text that is no number raises an error instead of passing as zero, whereas blanks do count
    // as zero in BlankToCurrency.
    EXPECT_THROW(modDatabase::NullToCurrency(QStringLiteral("abc")), LdxError);
}

} // namespace
