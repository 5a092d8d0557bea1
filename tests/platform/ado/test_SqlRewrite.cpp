// The Oracle dialect as the SQLite and PostgreSQL providers rewrite it: every
// construct with its exact output on both back ends, then each one run on
// both databases.

#include "ConnectionFixture.h"

#include "platform/ado/SqlRewrite.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <QDateTime>

using ado::Dialect;
using ado::rewriteOracleSql;

namespace {

// Checks the rewriting of Oracle SQL in two ways: as text, where the output for each dialect must
// match exactly, and by running the statements on a real database of each kind. The table of
// dialect cases feeds both, so one entry states the input, the two expected rewritings, the values
// to bind and the result. Further tests cover DDL, parameter order, two-digit years, statements
// that must be refused and sequences. The database test creates and fills its tables first, then
// runs the cases in table order on one connection, so a case sees the changes that earlier ones
// left behind.
struct DialectCase {
    const char* oracle;
    // A null here or in postgresql skips the text comparison for that dialect only; the case still
    // runs on both databases.
    const char* sqlite;      // statements joined by " ;; "
    const char* postgresql;
    // Bound by position to the ? marks of the rewritten text. A named parameter used twice
    // therefore needs its value twice: ":Id ... :Name ... :Id" takes 1, "x", 1.
    QVariantList values;
    // Compared after text() has formatted the value, so a database Null is written "<null>" and a
    // date "yyyy-MM-dd HH:mm:ss", whichever type the back end returns.
    const char* firstValue;  // expected first column of the first row; null: not checked
};

// A default-constructed QVariant holds no value and is bound as SQL NULL. It fills NAME and D of
// row 3 in KVN.T1, the row on which the NVL, DECODE and || cases depend.
const QVariant Null;

// The expected values rest on the rows that EveryConstructRuns inserts, and the order matters
// where a case writes. The UPDATE of AMT must stay, because that test reads the amount of row 3
// afterwards; it also sets D of row 3, so a later case must not count on a Null there. The INSERT
// and DELETE on LOGS.EVENTS use the same ID, 7, and leave the table empty, as the COUNT(*) case
// expects. The block that would rename Alpha to Beta holds NAME_OF and is not run, so later cases
// can still expect Alpha.
const DialectCase dialectCases[] = {
    {"SELECT NVL(NAME, '-') FROM KVN.T1 WHERE ID = 3", "SELECT COALESCE(NAME, '-') FROM T1 WHERE ID = 3",
     "SELECT COALESCE(NAME, '-') FROM KVN.T1 WHERE ID = 3", {}, "-"},
    {"SELECT TITLE FROM VOLMAR.KRTG01 K WHERE K.ID = 1", "SELECT TITLE FROM VOLMAR_KRTG01 K WHERE K.ID = 1",
     "SELECT TITLE FROM VOLMAR.KRTG01 K WHERE K.ID = 1", {}, "Account one"},
    {"SELECT TITLE FROM QLAView.V1 WHERE ID = 1", "SELECT TITLE FROM QLAVIEW_V1 WHERE ID = 1",
     "SELECT TITLE FROM QLAView.V1 WHERE ID = 1", {}, "Account one"},
    {"SELECT COUNT(*) FROM LOGS.EVENTS", "SELECT COUNT(*) FROM LOGS_EVENTS", "SELECT COUNT(*) FROM LOGS.EVENTS", {}, "0"},
    {"SELECT KVN.T1.NAME FROM KVN.T1 WHERE KVN.T1.ID = 1", "SELECT T1.NAME FROM T1 WHERE T1.ID = 1",
     "SELECT KVN.T1.NAME FROM KVN.T1 WHERE KVN.T1.ID = 1", {}, "Alpha"},
    {"SELECT KVN.T1_SEQ.NEXTVAL FROM DUAL", "SELECT nextval('T1_SEQ')", "SELECT nextval('KVN.T1_SEQ')", {}, "10"},
    {"Select T1_SEQ.NextVal From Dual", "Select nextval('T1_SEQ')", "Select nextval('T1_SEQ')", {}, "10"},
    {"SELECT SYSDATE FROM DUAL", "SELECT datetime('now','localtime')", "SELECT CAST(statement_timestamp() AS TIMESTAMP(0))", {}, nullptr},
    {"SELECT 1 FROM DUAL WHERE SYSDATE - 91 < SYSDATE AND SYSDATE + ? > SYSDATE", "SELECT 1 WHERE datetime(julianday('now','localtime') - 91) < "
     "datetime('now','localtime') AND datetime(julianday('now','localtime') + ?) > datetime('now','localtime')",
     "SELECT 1 WHERE CAST(statement_timestamp() - CAST(91 AS DOUBLE PRECISION) * INTERVAL '1 day' AS TIMESTAMP(0)) < "
     "CAST(statement_timestamp() AS TIMESTAMP(0)) AND CAST(statement_timestamp() + CAST(? AS DOUBLE PRECISION) * INTERVAL '1 day' "
     "AS TIMESTAMP(0)) > CAST(statement_timestamp() AS TIMESTAMP(0))",
     {0.5}, "1"},
    {"SELECT TO_DATE('20240131','yyyymmdd') FROM DUAL", "SELECT '2024-01-31 00:00:00'",
     "SELECT TIMESTAMP '2024-01-31 00:00:00'", {}, "2024-01-31 00:00:00"},
    {"SELECT TO_DATE('20240131 17:05:09', 'yyyymmdd hh24:mi:ss') FROM DUAL", "SELECT '2024-01-31 17:05:09'",
     "SELECT TIMESTAMP '2024-01-31 17:05:09'", {}, "2024-01-31 17:05:09"},
    {"SELECT TO_DATE('31/01/2024','dd/mm/yyyy') FROM DUAL", "SELECT '2024-01-31 00:00:00'",
     "SELECT TIMESTAMP '2024-01-31 00:00:00'", {}, "2024-01-31 00:00:00"},
    // Two-digit years lie in the current century, as Oracle reads YY.
    {"SELECT TO_DATE('290200','ddmmyy') FROM DUAL", "SELECT '2000-02-29 00:00:00'",
     "SELECT TIMESTAMP '2000-02-29 00:00:00'", {}, "2000-02-29 00:00:00"},
    {"SELECT TO_DATE('010199 23:59:58','ddmmyy hh24:mi:ss') FROM DUAL", "SELECT '2099-01-01 23:59:58'",
     "SELECT TIMESTAMP '2099-01-01 23:59:58'", {}, "2099-01-01 23:59:58"},
    {"SELECT ID FROM KVN.T1 WHERE D >= TO_DATE(?, 'yyyymmdd') ORDER BY ID",
     "SELECT ID FROM T1 WHERE D >= TO_DATE(?, 'yyyymmdd') ORDER BY ID",
     "SELECT ID FROM KVN.T1 WHERE D >= CAST(to_timestamp(?, 'yyyymmdd') AS TIMESTAMP(0)) ORDER BY ID",
     {QStringLiteral("20240201")}, "2"},
    {"SELECT TO_CHAR(ID) || '/' || NAME FROM KVN.T1 WHERE ID = 1",
     "SELECT NULLIF(CONCAT(CAST(ID AS TEXT), '/', NAME), '') FROM T1 WHERE ID = 1",
     "SELECT NULLIF(CONCAT(CAST(ID AS TEXT), '/', NAME), '') FROM KVN.T1 WHERE ID = 1", {}, "1/Alpha"},
    // Oracle reads a Null operand of || as empty text, and empty text is Null.
    {"SELECT 'n' || NAME || CHR(33) FROM KVN.T1 WHERE ID = 3", "SELECT NULLIF(CONCAT('n', NAME, CHR(33)), '') FROM T1 WHERE ID = 3",
     "SELECT NULLIF(CONCAT('n', NAME, CHR(33)), '') FROM KVN.T1 WHERE ID = 3", {}, "n!"},
    {"SELECT NAME || NAME FROM KVN.T1 WHERE ID = 3", "SELECT NULLIF(CONCAT(NAME, NAME), '') FROM T1 WHERE ID = 3",
     "SELECT NULLIF(CONCAT(NAME, NAME), '') FROM KVN.T1 WHERE ID = 3", {}, "<null>"},
    {"SELECT LPAD(T.NAME || (NVL(T.NAME, 'x') || :s), 12, '*') FROM KVN.T1 T WHERE ID = 1",
     "SELECT LPAD(NULLIF(CONCAT(T.NAME, (NULLIF(CONCAT(COALESCE(T.NAME, 'x'), CAST(? AS TEXT)), ''))), ''), 12, '*') FROM T1 T WHERE ID = 1",
     "SELECT LPAD(NULLIF(CONCAT(T.NAME, (NULLIF(CONCAT(COALESCE(T.NAME, 'x'), CAST(? AS TEXT)), ''))), ''), 12, '*') FROM KVN.T1 T WHERE ID = 1",
     {QStringLiteral("?")}, "*AlphaAlpha?"},
    {"SELECT TO_CHAR(D, 'yyyymmdd hh24:mi:ss') FROM KVN.T1 WHERE ID = 1",
     "SELECT TO_CHAR(D, 'yyyymmdd hh24:mi:ss') FROM T1 WHERE ID = 1",
     "SELECT to_char(D, 'yyyymmdd hh24:mi:ss') FROM KVN.T1 WHERE ID = 1", {}, "20240131 10:30:00"},
    {"SELECT TO_CHAR(D, 'dd/mm/yyyy') FROM KVN.T1 WHERE ID = 2", "SELECT TO_CHAR(D, 'dd/mm/yyyy') FROM T1 WHERE ID = 2",
     "SELECT to_char(D, 'dd/mm/yyyy') FROM KVN.T1 WHERE ID = 2", {}, "29/02/2024"},
    {"SELECT NLS_UPPER(NAME) FROM KVN.T1 WHERE ID = 2", "SELECT NLS_UPPER(NAME) FROM T1 WHERE ID = 2",
     "SELECT UPPER(NAME COLLATE \"und-x-icu\") FROM KVN.T1 WHERE ID = 2", {}, "ÄRGER"},
    {"SELECT Lower(NAME) || NLS_LOWER('ÉTÉ') || UPPER('straße ö') FROM KVN.T1 WHERE ID = 2",
     "SELECT NULLIF(CONCAT(Lower(NAME), NLS_LOWER('ÉTÉ'), UPPER('straße ö')), '') FROM T1 WHERE ID = 2",
     "SELECT NULLIF(CONCAT(LOWER(NAME COLLATE \"und-x-icu\"), LOWER('ÉTÉ' COLLATE \"und-x-icu\"), UPPER('straße ö' COLLATE "
     "\"und-x-icu\")), '') FROM KVN.T1 WHERE ID = 2",
     {}, "ärgerétéSTRASSE Ö"},
    {"SELECT DECODE(ID, 1, 'one', 2, 'two', 'other') FROM KVN.T1 WHERE ID = 2",
     "SELECT CASE WHEN (ID) IS (1) THEN 'one' WHEN (ID) IS (2) THEN 'two' ELSE 'other' END FROM T1 WHERE ID = 2",
     "SELECT CASE WHEN (ID) IS NOT DISTINCT FROM (1) THEN 'one' WHEN (ID) IS NOT DISTINCT FROM (2) THEN 'two' ELSE 'other' END FROM KVN.T1 WHERE ID = 2",
     {}, "two"},
    {"SELECT DECODE(NAME, NULL, 'none', NAME) FROM KVN.T1 WHERE ID = 3",
     "SELECT CASE WHEN (NAME) IS (NULL) THEN 'none' ELSE NAME END FROM T1 WHERE ID = 3",
     "SELECT CASE WHEN (NAME) IS NOT DISTINCT FROM (NULL) THEN 'none' ELSE NAME END FROM KVN.T1 WHERE ID = 3", {}, "none"},
    {"SELECT LPAD(TO_CHAR(ID), 3, '0') || RPAD(NAME, 7, '.') FROM KVN.T1 WHERE ID = 1",
     "SELECT NULLIF(CONCAT(LPAD(CAST(ID AS TEXT), 3, '0'), RPAD(NAME, 7, '.')), '') FROM T1 WHERE ID = 1",
     "SELECT NULLIF(CONCAT(LPAD(CAST(ID AS TEXT), 3, '0'), RPAD(NAME, 7, '.')), '') FROM KVN.T1 WHERE ID = 1", {},
     "001Alpha.."},
    {"SELECT LPAD(NAME, 3) FROM KVN.T1 WHERE ID = 1", "SELECT LPAD(NAME, 3) FROM T1 WHERE ID = 1",
     "SELECT LPAD(NAME, 3) FROM KVN.T1 WHERE ID = 1", {}, "Alp"},
    {"SELECT SUBSTR(NAME, 2, 3) || CHR(33) || LENGTH(NAME) FROM KVN.T1 WHERE ID = 1",
     "SELECT NULLIF(CONCAT(SUBSTR(NAME, 2, 3), CHR(33), LENGTH(NAME)), '') FROM T1 WHERE ID = 1",
     "SELECT NULLIF(CONCAT(SUBSTR(NAME, 2, 3), CHR(33), LENGTH(NAME)), '') FROM KVN.T1 WHERE ID = 1", {}, "lph!5"},
    {"SELECT Table_Name FROM User_Tables WHERE Table_Name = 'T1'",
     "SELECT Table_Name FROM (SELECT UPPER(name) AS TABLE_NAME FROM sqlite_master WHERE type = 'table' AND name NOT "
     "LIKE 'sqlite!_%' ESCAPE '!' AND UPPER(name) NOT LIKE 'VOLMAR!_%' ESCAPE '!' AND UPPER(name) NOT LIKE "
     "'QLAVIEW!_%' ESCAPE '!' AND UPPER(name) NOT LIKE 'LOGS!_%' ESCAPE '!' AND UPPER(name) <> 'LDX_SEQUENCES') "
     "User_Tables WHERE Table_Name = 'T1'",
     "SELECT Table_Name FROM (SELECT UPPER(table_name) AS TABLE_NAME FROM information_schema.tables WHERE "
     "table_schema = 'kvn' AND table_type = 'BASE TABLE') User_Tables WHERE Table_Name = 'T1'",
     {}, "T1"},
    {"SELECT COUNT(*) FROM User_Tables WHERE Table_Name = 'KRTG01'", nullptr, nullptr, {}, "0"},
    {"SELECT 'NVL(KVN.X) || SYSDATE FROM DUAL' FROM DUAL", "SELECT 'NVL(KVN.X) || SYSDATE FROM DUAL'",
     "SELECT 'NVL(KVN.X) || SYSDATE FROM DUAL'", {}, "NVL(KVN.X) || SYSDATE FROM DUAL"},
    {"SELECT NAME AS \"Sysdate\" /* KVN.T1.NEXTVAL */ FROM KVN.T1 WHERE ID = 1 -- DUAL",
     "SELECT NAME AS \"Sysdate\" /* KVN.T1.NEXTVAL */ FROM T1 WHERE ID = 1",
     "SELECT NAME AS \"Sysdate\" /* KVN.T1.NEXTVAL */ FROM KVN.T1 WHERE ID = 1", {}, "Alpha"},
    {"SELECT ID FROM KVN.T1 WHERE D < { ts '2024-02-01 00:00:00' }",
     "SELECT ID FROM T1 WHERE D < '2024-02-01 00:00:00'",
     "SELECT ID FROM KVN.T1 WHERE D < TIMESTAMP '2024-02-01 00:00:00'", {}, "1"},
    {"SELECT ID FROM KVN.T1 MINUS SELECT ID FROM VOLMAR.KRTG01 ORDER BY 1",
     "SELECT ID FROM T1 EXCEPT SELECT ID FROM VOLMAR_KRTG01 ORDER BY 1",
     "SELECT ID FROM KVN.T1 EXCEPT SELECT ID FROM VOLMAR.KRTG01 ORDER BY 1", {}, "2"},
    {"SELECT NAME FROM KVN.T1 ORDER BY ID FETCH FIRST 1 ROW ONLY", "SELECT NAME FROM T1 ORDER BY ID LIMIT 1",
     "SELECT NAME FROM KVN.T1 ORDER BY ID FETCH FIRST 1 ROW ONLY", {}, "Alpha"},
    {"SELECT (SELECT T.NAME FROM KVN.T1 T WHERE T.ID < K.ID + 2 ORDER BY T.ID DESC FETCH FIRST 1 ROWS ONLY) FROM VOLMAR.KRTG01 K",
     "SELECT (SELECT T.NAME FROM T1 T WHERE T.ID < K.ID + 2 ORDER BY T.ID DESC LIMIT 1) FROM VOLMAR_KRTG01 K",
     "SELECT (SELECT T.NAME FROM KVN.T1 T WHERE T.ID < K.ID + 2 ORDER BY T.ID DESC FETCH FIRST 1 ROWS ONLY) FROM VOLMAR.KRTG01 K",
     {}, "Ärger"},
    {"SELECT NAME FROM KVN.T1 WHERE ID = :Id AND NAME <> :Name AND ID > :Id - 1",
     "SELECT NAME FROM T1 WHERE ID = ? AND NAME <> ? AND ID > ? - 1",
     "SELECT NAME FROM KVN.T1 WHERE ID = ? AND NAME <> ? AND ID > ? - 1", {1, QStringLiteral("x"), 1}, "Alpha"},
    {"SELECT T.NAME, K.TITLE FROM KVN.T1 T LEFT JOIN VOLMAR.KRTG01 K ON K.ID = T.ID WHERE T.ID = ?",
     "SELECT T.NAME, K.TITLE FROM T1 T LEFT JOIN VOLMAR_KRTG01 K ON K.ID = T.ID WHERE T.ID = ?",
     "SELECT T.NAME, K.TITLE FROM KVN.T1 T LEFT JOIN VOLMAR.KRTG01 K ON K.ID = T.ID WHERE T.ID = ?", {2}, "Ärger"},
    {"Begin UPDATE KVN.T1 SET NAME = 'Beta' WHERE ID = 1; UPDATE VOLMAR.KRTG01 SET TITLE = NAME_OF(1) WHERE ID = 9; End;",
     "UPDATE T1 SET NAME = 'Beta' WHERE ID = 1 ;; UPDATE VOLMAR_KRTG01 SET TITLE = NAME_OF(1) WHERE ID = 9",
     "UPDATE KVN.T1 SET NAME = 'Beta' WHERE ID = 1 ;; UPDATE VOLMAR.KRTG01 SET TITLE = NAME_OF(1) WHERE ID = 9", {},
     nullptr},
    {"BEGIN INSERT INTO LOGS.EVENTS (ID, TEXT) VALUES (?, 'a;b'); DELETE FROM LOGS.EVENTS WHERE ID = ?; END;",
     "INSERT INTO LOGS_EVENTS (ID, TEXT) VALUES (?, 'a;b') ;; DELETE FROM LOGS_EVENTS WHERE ID = ?",
     "INSERT INTO LOGS.EVENTS (ID, TEXT) VALUES (?, 'a;b') ;; DELETE FROM LOGS.EVENTS WHERE ID = ?", {7, 7}, nullptr},
    {"UPDATE KVN.T1 SET AMT = ?, D = SYSDATE WHERE ID = ?;", "UPDATE T1 SET AMT = ?, D = datetime('now','localtime') WHERE ID = ?",
     "UPDATE KVN.T1 SET AMT = ?, D = CAST(statement_timestamp() AS TIMESTAMP(0)) WHERE ID = ?", {QVariant::fromValue(Money::fromRaw(123456789)), 3},
     nullptr},
    {"SELECT Rownum, B.NAME FROM (SELECT NAME FROM KVN.T1 WHERE NAME IS NOT NULL ORDER BY NAME DESC) B",
     "SELECT ROW_NUMBER() OVER () AS ROWNUM, B.NAME FROM (SELECT NAME FROM T1 WHERE NAME IS NOT NULL ORDER BY NAME DESC) B",
     "SELECT ROW_NUMBER() OVER () AS ROWNUM, B.NAME FROM (SELECT NAME FROM KVN.T1 WHERE NAME IS NOT NULL ORDER BY NAME DESC) B",
     {}, "1"},
    {"SELECT TO_NUMBER('12') + 1 FROM DUAL", "SELECT CAST('12' AS NUMERIC) + 1", "SELECT CAST('12' AS NUMERIC) + 1", {}, "13"},
};

// Flattens the statement list into one string for comparison. An empty list gives "", which is how
// a DDL case says that nothing is left to run. The doubled semicolon keeps the join distinct from
// a semicolon inside a literal such as 'a;b'.
QString joined(const ado::RewrittenSql& r) { return r.statements.join(QStringLiteral(" ;; ")); }

// Compares text only and needs no database, so a difference in spacing or letter case also counts
// as a failure. Whether the output means the right thing is left to EveryConstructRuns.
TEST(SqlRewrite, EveryConstructOnBothDialects)
{
    for (const DialectCase& c : dialectCases) {
        SCOPED_TRACE(c.oracle);
        if (c.sqlite) {
            // The cases hold letters such as Ä and É, so the input is read as UTF-8. toStdString
            // gives UTF-8 back, and the comparison with the literal is then byte for byte.
            EXPECT_EQ(joined(rewriteOracleSql(QString::fromUtf8(c.oracle), Dialect::SQLite)).toStdString(), c.sqlite);
        }
        if (c.postgresql) {
            EXPECT_EQ(joined(rewriteOracleSql(QString::fromUtf8(c.oracle), Dialect::PostgreSQL)).toStdString(),
                      c.postgresql);
        }
    }
}

// Both expected texts are compared without a null check, unlike in DialectCase. Use "" for a
// statement that has no counterpart, not a null pointer.
struct DdlCase {
    const char* oracle;
    const char* sqlite;
    const char* postgresql;
};

// On SQLite a schema becomes a name prefix, VOLMAR.X to VOLMAR_X, while KVN is dropped, KVN.T to
// T. CREATE SCHEMA thus leaves nothing to run, and a sequence becomes a row of LDX_SEQUENCES:
// SL_SEQ with next value 100 and step 2. PostgreSQL keeps the schemas but gets the index name
// without one, since an index lives in the schema of its table. Column types stay as written for
// SQLite and change for PostgreSQL where needed, such as BLOB to BYTEA.
const DdlCase ddlCases[] = {
    {"CREATE SCHEMA VOLMAR", "", "CREATE SCHEMA VOLMAR"},
    {"CREATE TABLE VOLMAR.X (A VARCHAR2(10) NOT NULL, B NUMBER(19,4) DEFAULT 0, C DATE DEFAULT SYSDATE, D BLOB, "
     "E CLOB, F TIMESTAMP, G CHAR(3), PRIMARY KEY (A))",
     "CREATE TABLE VOLMAR_X (A VARCHAR2(10) NOT NULL, B NUMBER(19,4) DEFAULT 0, C DATE DEFAULT "
     "(datetime('now','localtime')), D BLOB, E CLOB, F TIMESTAMP, G CHAR(3), PRIMARY KEY (A))",
     "CREATE TABLE VOLMAR.X (A VARCHAR(10) NOT NULL, B NUMERIC(19,4) DEFAULT 0, C TIMESTAMP(0) DEFAULT "
     "CAST(statement_timestamp() AS TIMESTAMP(0)), D BYTEA, E TEXT, F TIMESTAMP, G CHAR(3), PRIMARY KEY (A))"},
    {"CREATE UNIQUE INDEX VOLMAR.X_IX1 ON VOLMAR.X (G, A DESC)", "CREATE UNIQUE INDEX VOLMAR_X_IX1 ON VOLMAR_X (G, A DESC)",
     "CREATE UNIQUE INDEX X_IX1 ON VOLMAR.X (G, A DESC)"},
    {"CREATE INDEX KVN.T_IX ON KVN.T (A)", "CREATE INDEX T_IX ON T (A)", "CREATE INDEX T_IX ON KVN.T (A)"},
    {"CREATE OR REPLACE VIEW QLAView.V AS SELECT A FROM VOLMAR.X",
     "DROP VIEW IF EXISTS QLAVIEW_V ;; CREATE VIEW QLAVIEW_V AS SELECT A FROM VOLMAR_X",
     "CREATE OR REPLACE VIEW QLAView.V AS SELECT A FROM VOLMAR.X"},
    {"CREATE SEQUENCE KVN.SL_SEQ START WITH 100 INCREMENT BY 2 NOCACHE",
     "CREATE TABLE IF NOT EXISTS LDX_SEQUENCES (NAME VARCHAR(128) NOT NULL PRIMARY KEY, NEXT_VALUE BIGINT NOT NULL, "
     "INCREMENT_BY BIGINT NOT NULL) ;; INSERT INTO LDX_SEQUENCES (NAME, NEXT_VALUE, INCREMENT_BY) VALUES ('SL_SEQ', 100, 2)",
     "CREATE SEQUENCE KVN.SL_SEQ START WITH 100 INCREMENT BY 2"},
    {"DROP SEQUENCE VOLMAR.S", "DELETE FROM LDX_SEQUENCES WHERE NAME = 'VOLMAR_S'", "DROP SEQUENCE VOLMAR.S"},
};

// Text only, as in EveryConstructOnBothDialects. One Oracle statement may turn into several, such
// as the DROP VIEW and CREATE VIEW that replace CREATE OR REPLACE VIEW on SQLite, so the order of
// the joined statements is checked too.
TEST(SqlRewrite, DdlSubset)
{
    for (const DdlCase& c : ddlCases) {
        SCOPED_TRACE(c.oracle);
        EXPECT_EQ(joined(rewriteOracleSql(QString::fromUtf8(c.oracle), Dialect::SQLite)).toStdString(), c.sqlite);
        EXPECT_EQ(joined(rewriteOracleSql(QString::fromUtf8(c.oracle), Dialect::PostgreSQL)).toStdString(), c.postgresql);
    }
}

// A caller that binds by name needs to know which name each ? stands for, and how many of them
// belong to each statement of a block.
TEST(SqlRewrite, ParameterNamesInBindingOrder)
{
    const auto r = rewriteOracleSql(QStringLiteral("Begin UPDATE A SET X = :x WHERE Y = :y; DELETE FROM B WHERE X = :x; End;"),
                                    Dialect::PostgreSQL);
    // One entry for each occurrence, not for each distinct name, because every occurrence becomes
    // a ? of its own: x appears in both statements and is listed twice.
    EXPECT_EQ(r.parameterNames, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));
    // The counts split the flat name list by statement: the UPDATE takes the first 2 names, x and
    // y, and the DELETE the remaining 1, x. Their sum equals the length of parameterNames.
    EXPECT_EQ(r.parameterCounts, (QList<int>{2, 1}));
    // A block of UPDATE and DELETE yields no rows. The next check uses a lower-case select, so the
    // keyword must be recognised in either case.
    EXPECT_FALSE(r.returnsRows);
    EXPECT_TRUE(rewriteOracleSql(QStringLiteral("select 1 from dual"), Dialect::SQLite).returnsRows);
}

TEST(SqlRewrite, TwoDigitYearsLieInTheCenturyOfTheReferenceYear)
{
    // The reference year is passed in rather than taken from the clock, so the results do not
    // change with the date on which the test runs.
    const struct {
        const char* text;
        const char* oracleFormat;
        // Supplies only the century. With 2026 the text 010199 is read as 2099, not 1999; with
        // 2100 the text 010105 becomes 2105. A four-digit year ignores it, as 20241231 with 1950
        // shows.
        int referenceYear;
        const char* date; // empty: no match
    } cases[] = {
        {"311224", "ddmmyy", 2026, "2024-12-31 00:00:00"},
        {"010199", "ddmmyy", 2026, "2099-01-01 00:00:00"},
        {"290200", "ddmmyy", 2026, "2000-02-29 00:00:00"},
        {"010105", "ddmmyy", 2100, "2105-01-01 00:00:00"},
        {"311299 23:59:59", "ddmmyy hh24:mi:ss", 2099, "2099-12-31 23:59:59"},
        {"290200", "ddmmyy", 2199, ""},          // 2100 is no leap year
        {"20241231", "yyyymmdd", 1950, "2024-12-31 00:00:00"},
        {"3112x4", "ddmmyy", 2026, ""},
    };
    for (const auto& c : cases) {
        // The Oracle format is translated to Qt's notation first, because parseOracleDate expects
        // the translated form.
        const QDateTime d = ado::parseOracleDate(QString::fromLatin1(c.text),
                                                 ado::oracleToQtDateFormat(QString::fromLatin1(c.oracleFormat)), c.referenceYear);
        // An invalid date is turned into an empty string to match the "" of the cases that must
        // not parse. QString treats its null and empty values as equal, so the comparison holds.
        EXPECT_EQ(d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(), QString::fromLatin1(c.date))
            << c.text << " " << c.referenceYear;
    }
}

// A construct outside the supported subset must raise an error rather than reach the database half
// translated. This also holds where one back end might have accepted the text as it stands.
TEST(SqlRewrite, UnknownConstructsFailWithTheStatement)
{
    // Several entries are close neighbours of accepted forms. ROWNUM passes in a select list but
    // not in a condition; TO_DATE on a ? passes with yyyymmdd but not with ddmmyy; FETCH FIRST
    // takes a plain number but neither a ? nor PERCENT; several statements need a Begin ... End
    // block; and ? must not be mixed with named parameters. When support for one of these is
    // added, move it to dialectCases with its expected output.
    const char* const bad[] = {
        "SELECT A.X FROM A, B WHERE A.ID = B.ID(+)",
        "SELECT X FROM A WHERE ROWNUM <= 10",
        "SELECT X FROM (SELECT X FROM A WHERE ROWNUM < 3)",
        "SELECT X FROM A CONNECT BY PRIOR ID = PARENT_ID",
        "DECLARE n NUMBER; BEGIN NULL; END;",
        "Begin x := 1; End;",
        "SELECT TRUNC(SYSDATE) FROM DUAL",
        "SELECT ADD_MONTHS(D, 1) FROM A",
        "SELECT 'open FROM DUAL",
        "SELECT X FROM A WHERE B = ? AND C = :c",
        "SELECT TO_DATE('2024-13-45', 'yyyy-mm-dd') FROM DUAL",
        "SELECT X FROM A WHERE D = TO_DATE(?, 'ddmmyy')",
        "SELECT TO_CHAR(D, 'DD-MON-YYYY') FROM A",
        "SELECT 1 FROM A; SELECT 2 FROM B",
        "CREATE TRIGGER T BEFORE INSERT ON A",
        "CREATE TABLE A (X LONG)",
        "SELECT DBMS_RANDOM.VALUE FROM DUAL",
        "Begin UPDATE A SET X = 1",
        "SELECT A + B || C FROM T",
        "SELECT CASE WHEN A = 1 THEN 'x' END || B FROM T",
        "SELECT X FROM A FETCH FIRST ? ROWS ONLY",
        "SELECT X FROM A ORDER BY X FETCH FIRST 5 PERCENT ROWS ONLY",
    };
    for (const char* sql : bad) {
        // Each statement must fail for both dialects, so that SQL accepted during work on one back
        // end does not break on the other.
        for (Dialect d : {Dialect::SQLite, Dialect::PostgreSQL}) {
            SCOPED_TRACE(sql);
            try {
                rewriteOracleSql(QString::fromUtf8(sql), d);
                // Reached only when the rewrite did not throw. It records the failure without
                // leaving the loop, so the remaining statements are still tried.
                ADD_FAILURE() << "no error";
            } catch (const LdxError& e) {
                // The literal has its top bit set and does not fit a signed 32-bit integer as it
                // stands; the cast turns it into -2147217900, the signed form of the same bits.
                EXPECT_EQ(e.number(), int32_t(0x80040E14u));
                // The description must quote the complete Oracle text as the caller wrote it, not
                // a rewritten or shortened form, so that the statement can be found in the calling
                // code.
                EXPECT_TRUE(e.description().contains(QString::fromUtf8(sql))) << e.description().toStdString();
            }
        }
    }
}

// The parameter is the back end, so each TEST_P below runs once per database kind and reads its
// kind from GetParam().
class SqlRewriteOnDatabase : public ::testing::TestWithParam<ldxtest::Backend> {};

// Brings the differing column types of the two drivers to one spelling, so that a single
// firstValue serves both.
QString text(const QVariant& v)
{
    // Must come first: toString() of a null value is an empty string, and a Null could then not be
    // told from empty text. The NAME || NAME case on row 3 relies on this difference.
    if (v.isNull())
        return QStringLiteral("<null>");
    // SQLite yields the date cases as plain text, since TO_DATE is rewritten to a string literal
    // there, while a PostgreSQL timestamp arrives as a QDateTime. Its default text has a T between
    // date and time, so it is formatted explicitly to match.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

// Sends the original Oracle text through the connection, so rewriting, binding and execution are
// tested together. The checks after the loop read data that the loop has left behind.
TEST_P(SqlRewriteOnDatabase, EveryConstructRuns)
{
    // The database is declared before the connection and therefore outlives it when the test ends.
    // The CREATE statements below do not tolerate existing objects, so it has to start out empty.
    auto db = ldxtest::makeDatabase(GetParam());
    ASSERT_TRUE(db);
    auto cn = adotest::openConnection(*db);
    // The order counts: schemas come before their tables, and both tables before the index and the
    // view that name them. These statements pass through the rewrite as well, so CREATE SCHEMA
    // must also succeed on SQLite, where nothing is left to execute.
    for (const char* ddl : {
             "CREATE SCHEMA KVN", "CREATE SCHEMA VOLMAR", "CREATE SCHEMA QLAView", "CREATE SCHEMA LOGS",
             "CREATE TABLE KVN.T1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), D DATE, AMT NUMERIC(19,4) DEFAULT 0)",
             "CREATE TABLE VOLMAR.KRTG01 (ID INTEGER NOT NULL, TITLE VARCHAR(40), CONSTRAINT KRTG01_PK PRIMARY KEY (ID))",
             "CREATE TABLE LOGS.EVENTS (ID INTEGER, TEXT CLOB)",
             "CREATE UNIQUE INDEX VOLMAR.KRTG01_IX ON VOLMAR.KRTG01 (TITLE)",
             "CREATE VIEW QLAView.V1 AS SELECT T.ID, K.TITLE FROM KVN.T1 T LEFT JOIN VOLMAR.KRTG01 K ON K.ID = T.ID",
             "CREATE SEQUENCE KVN.T1_SEQ START WITH 10 INCREMENT BY 1",
         }) {
        SCOPED_TRACE(ddl);
        // ASSERT rather than EXPECT, because each later step needs these objects and would only
        // bury the first error under others.
        ASSERT_NO_THROW(cn->Execute(QString::fromUtf8(ddl)));
    }
    // AMT is left out and takes its default of 0 until the UPDATE case sets it for row 3.
    const QString insert = QStringLiteral("INSERT INTO KVN.T1 (ID, NAME, D) VALUES (?, ?, ?)");
    // The time of day is needed: the TO_CHAR case with hh24:mi:ss expects 20240131 10:30:00 from
    // this row.
    cn->run(insert, {1, QStringLiteral("Alpha"), QDateTime(QDate(2024, 1, 31), QTime(10, 30))});
    // Bound as a QDate without a time, to cover that type too. The umlaut tests upper and lower
    // casing beyond ASCII: Ärger must become ÄRGER and ärger.
    cn->run(insert, {2, QStringLiteral("Ärger"), QDate(2024, 2, 29)});
    cn->run(insert, {3, Null, Null});
    // Only ID 1 has an account. The MINUS case therefore starts at 2, and the LEFT JOIN for ID 2
    // still has to return its row although no title matches.
    cn->Execute(QStringLiteral("INSERT INTO VOLMAR.KRTG01 (ID, TITLE) VALUES (1, 'Account one')"));
    // NAME_OF exists on neither database: that case checks the text only.
    for (const DialectCase& c : dialectCases) {
        if (QByteArray(c.oracle).contains("NAME_OF"))
            continue;
        SCOPED_TRACE(c.oracle);
        // Each sequence case starts from a fresh sequence.
        if (QByteArray(c.oracle).toUpper().contains("NEXTVAL")) {
            // Two cases both expect 10; without a new sequence the second would read 11. The test
            // on the text ignores letter case because one case writes NextVal. It also matches the
            // case that has NEXTVAL in a comment, where the extra reset changes nothing.
            cn->Execute(QStringLiteral("DROP SEQUENCE KVN.T1_SEQ"));
            cn->Execute(QStringLiteral("CREATE SEQUENCE KVN.T1_SEQ START WITH 10"));
        }
        try {
            // Cases without a firstValue are run all the same; for them, not throwing is the
            // check.
            QSqlQuery q = cn->run(QString::fromUtf8(c.oracle), c.values);
            if (c.firstValue) {
                // A missing row ends the whole test, since value(0) needs a current row. A wrong
                // value is only recorded, and the loop goes on.
                ASSERT_TRUE(q.next());
                EXPECT_EQ(text(q.value(0)).toStdString(), c.firstValue);
            }
        } catch (const LdxError& e) {
            // Caught per case, so that one failing statement is reported and the others still run.
            ADD_FAILURE() << e.description().toStdString();
        }
    }
    // The Money value went in exactly.
    EXPECT_EQ(Money::fromVariant(adotest::firstValue(*cn, QStringLiteral("SELECT AMT FROM KVN.T1 WHERE ID = 3"))),
              Money::fromRaw(123456789));
    // SYSDATE minus a number of days is that many days back, a date on both back ends.
    const QDateTime back = QDateTime::fromString(text(adotest::firstValue(*cn, QStringLiteral("SELECT SYSDATE - 91 FROM DUAL"))),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Two seconds of slack cover the time between the query and the reading of the local clock,
    // and the fraction lost because both back ends return whole seconds.
    EXPECT_LE(qAbs(back.secsTo(QDateTime::currentDateTime().addDays(-91))), 2) << back.toString().toStdString();
    // SYSDATE is the local time.
    // Read between two readings of the local clock (in whole seconds).
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QVariant sys = adotest::firstValue(*cn, QStringLiteral("SELECT SYSDATE FROM DUAL"));
    // PostgreSQL rounds when it casts to TIMESTAMP(0), so 12:00:00.7 becomes 12:00:01, ahead of
    // the clock. The added second leaves room for that, as the second taken off the first reading
    // does for a dropped fraction.
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QDateTime sysdate = QDateTime::fromString(text(sys), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_TRUE(before <= sysdate && sysdate <= after) << text(sys).toStdString();
}

// The checks form one chain: each NEXTVAL changes the state that the next line expects, so lines
// cannot be moved or removed on their own.
TEST_P(SqlRewriteOnDatabase, SequencesAdvanceInsideTheTransaction)
{
    auto db = ldxtest::makeDatabase(GetParam());
    ASSERT_TRUE(db);
    auto cn = adotest::openConnection(*db);
    cn->Execute(QStringLiteral("CREATE SCHEMA KVN"));
    cn->Execute(QStringLiteral("CREATE SCHEMA VOLMAR"));
    cn->Execute(QStringLiteral("CREATE SEQUENCE KVN.A_SEQ START WITH 5 INCREMENT BY 5"));
    // Shares its name with the sequence in KVN to show that the two do not share a counter.
    // Without options it starts at 1.
    cn->Execute(QStringLiteral("CREATE SEQUENCE VOLMAR.A_SEQ"));
    // Errors pass through to the caller, which the last check needs. Each call of a NEXTVAL
    // statement uses up a value.
    auto next = [&](const char* sql) { return adotest::firstValue(*cn, QString::fromUtf8(sql)).toLongLong(); };
    EXPECT_EQ(next("SELECT KVN.A_SEQ.NEXTVAL FROM DUAL"), 5);
    // Without a schema the name means the sequence in KVN, so this continues from 5 to 10 instead
    // of taking the 1 of VOLMAR.A_SEQ.
    EXPECT_EQ(next("SELECT A_SEQ.NEXTVAL FROM DUAL"), 10);
    // CURRVAL repeats the value just handed out and does not advance; the 15 read inside the
    // transaction below confirms it.
    EXPECT_EQ(next("SELECT A_SEQ.CURRVAL FROM DUAL"), 10);
    EXPECT_EQ(next("SELECT VOLMAR.A_SEQ.NEXTVAL FROM DUAL"), 1);
    // Inside a transaction the advance is part of it (SQLite rolls it back with
    // the transaction; PostgreSQL sequences never go back, as on Oracle).
    cn->BeginTrans();
    EXPECT_EQ(next("SELECT KVN.A_SEQ.NEXTVAL FROM DUAL"), 15);
    cn->RollbackTrans();
    // SQLite hands out 15 a second time, because the rollback undid the change to the sequence's
    // row. PostgreSQL has used 15 up and goes on to 20.
    EXPECT_EQ(next("SELECT KVN.A_SEQ.NEXTVAL FROM DUAL"), GetParam() == ldxtest::Backend::SQLite ? 15 : 20);
    // A sequence that was never created must raise an error; a silent Null would become 0 in
    // toLongLong() and could pass for a key.
    EXPECT_THROW(next("SELECT KVN.NO_SUCH_SEQ.NEXTVAL FROM DUAL"), LdxError);
}

// A TEST_P suite runs only once it has been instantiated; the values that GetParam() returns in
// the two tests above are supplied here.
LDX_INSTANTIATE_ON_BACKENDS(SqlRewriteOnDatabase);

} // namespace
