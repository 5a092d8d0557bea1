#pragma once

// The Oracle dialect the program writes, rewritten for SQLite or PostgreSQL.
// A tokenizer splits the text; string literals, quoted identifiers and
// comments pass unchanged. What is converted:
//
//   construct                         SQLite                        PostgreSQL
//   KVN.X (own schema)                X                             KVN.X (search_path kvn)
//   VOLMAR.X, QLAView.X, LOGS.X       VOLMAR_X, QLAVIEW_X, LOGS_X   unchanged (real schemas)
//   [schema.]S.NEXTVAL / .CURRVAL     nextval('S') / currval('S')   nextval('schema.S') / currval(...)
//   FROM DUAL                         (dropped)                     (dropped)
//   SYSDATE                           datetime('now','localtime')   CAST(statement_timestamp() AS TIMESTAMP(0))
//   TO_DATE('lit','fmt')              'yyyy-mm-dd hh:mm:ss'         TIMESTAMP 'yyyy-mm-dd hh:mm:ss'
//   TO_DATE(expr,'fmt')               TO_DATE(expr,'fmt') (function) CAST(to_timestamp(expr,'fmt') AS TIMESTAMP(0))
//   TO_CHAR(expr)                     CAST(expr AS TEXT)            CAST(expr AS TEXT)
//   TO_CHAR(date,'fmt')               TO_CHAR(date,'fmt') (function) to_char(date,'fmt')
//   NVL(a,b)                          COALESCE(a,b)                 COALESCE(a,b)
//   [NLS_]UPPER(x) / [NLS_]LOWER(x)   the same (Unicode functions)  UPPER(x COLLATE "und-x-icu") / LOWER(...)
//   DECODE(a,b1,r1,...[,d])           CASE WHEN a IS b1 THEN r1 ... ELSE d END (IS NOT DISTINCT FROM on PG)
//   LPAD/RPAD/CHR/SUBSTR/LENGTH       functions of the connection   native
//   a || b || c                       NULLIF(CONCAT(a, b, c), '')   (Null operands read as empty text;
//                                     an empty result is Null, as on Oracle). Each operand must be a
//                                     literal, parameter, name, function call or parenthesised
//                                     expression; '||' next to + - * / needs parentheses.
//   User_Tables                       derived table of own tables   derived table of schema kvn
//   { ts 'x' } / { d 'x' }            'x'                           TIMESTAMP 'x'
//   MINUS                             EXCEPT                        EXCEPT
//   FETCH FIRST n ROWS ONLY           LIMIT n                       unchanged
//   ROWNUM in a select list           ROW_NUMBER() OVER () [AS ROWNUM] (number in the order of the FROM part)
//   Begin s1; s2; End;                the statements s1, s2 in order
//   ? and :name parameters            ? (names listed in order)     ?
// Date formats (TO_DATE/TO_CHAR): yyyy, yy, mm, dd, hh24, hh, mi, ss, and any
// other characters as literals ("yyyymmdd", "yyyymmdd hh24:mi:ss", "dd/mm/yyyy").
// On SQLite dates are stored as text 'yyyy-mm-dd hh:mm:ss'.
//
// Oracle constructs not converted fail with an LdxError (adErrCommandText)
// naming the construct and the statement: "(+)" outer joins, ROWNUM outside
// a select list, ROWID,
// CONNECT BY, PRIOR, DECLARE, EXECUTE IMMEDIATE, ":=", MERGE, NVL2, ADD_MONTHS,
// TRUNC, INSTR, SYSTIMESTAMP, "%TYPE"/"%ROWTYPE", DBMS_ packages, and the
// data types listed below as not supported.
//
// DDL subset (the schema is written in this form):
//   CREATE SCHEMA name                     SQLite: nothing; PostgreSQL: CREATE SCHEMA IF NOT EXISTS
//   CREATE TABLE s.t (col type [DEFAULT literal|SYSDATE] [NOT NULL|NULL] [PRIMARY KEY], ...,
//                     [CONSTRAINT n] PRIMARY KEY (cols) | UNIQUE (cols))
//   CREATE [UNIQUE] INDEX [s.]i ON s.t (cols [ASC|DESC])
//   CREATE VIEW s.v AS select      (also CREATE OR REPLACE VIEW: SQLite drops the view first)
//   CREATE SEQUENCE s.q [START WITH n] [INCREMENT BY n] [NOCACHE] [NOCYCLE]
//       SQLite: a row of the table LDX_SEQUENCES (created when missing);
//       PostgreSQL: a sequence.
//   DROP TABLE|VIEW|INDEX|SEQUENCE s.x
//   Column types: VARCHAR(n), VARCHAR2(n), CHAR(n), INTEGER, BIGINT, SMALLINT,
//   NUMERIC(p,s), NUMBER(p[,s]), DATE, TIMESTAMP, BLOB, CLOB, TEXT.
//   SQLite keeps each type as written (its declared type tells dates, amounts
//   and text apart); PostgreSQL: DATE -> TIMESTAMP(0) (Oracle dates carry a
//   time), BLOB -> BYTEA, CLOB -> TEXT, VARCHAR2 -> VARCHAR, NUMBER -> NUMERIC.
//   LONG, RAW, NCHAR, NVARCHAR2, FLOAT and BINARY_* are not supported.
//   On SQLite the schemas KVN (plain names), VOLMAR, QLAView, LOGS (prefixes)
//   become one namespace; index names get the same prefix as their table.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ado {

enum class Dialect { SQLite, PostgreSQL };

struct RewrittenSql {
    QStringList statements;     // to run in order (one unless a block)
    // Per parameter marker in binding order: its name for ":name", empty for "?".
    QStringList parameterNames;
    // Per statement: how many of the parameters it binds (in order).
    QList<int> parameterCounts;
    bool returnsRows = false;   // the last statement is a SELECT / WITH
};

// The name of the SQLite table that holds the sequences.
inline constexpr const char* SequenceTable = "LDX_SEQUENCES";

// Raises LdxError(adErrCommandText, "SqlRewrite", ...) for an unknown construct.
RewrittenSql rewriteOracleSql(const QString& sql, Dialect dialect);

// A date format of TO_CHAR / TO_DATE ("yyyymmdd hh24:mi:ss") as a QDateTime
// format ("yyyyMMdd HH:mm:ss"); raises LdxError for an unknown element.
QString oracleToQtDateFormat(const QString& oracleFormat);
// The text read with a Qt format made by oracleToQtDateFormat; a two-digit
// year (YY) lies in the century of referenceYear, as Oracle reads it
// (0: the current year). Invalid when the text does not match.
QDateTime parseOracleDate(const QString& text, const QString& qtFormat, int referenceYear = 0);

} // namespace ado
