// Splitting the schema and demo scripts into statements.
#include "SqlScript.h"

#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

namespace {

TEST(SqlScript, SplitsOnSemicolonsOutsideQuotesAndDropsComments)
{
    // Statements come back without their semicolon. A doubled quote stays inside its literal, an
    // empty statement between semicolons is dropped, and a removed comment leaves its line break
    // behind, hence the "1 \n, 2".
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"CREATE TABLE a (x INTEGER);\nCREATE TABLE b (y INTEGER);",
         {QStringLiteral("CREATE TABLE a (x INTEGER)"), QStringLiteral("CREATE TABLE b (y INTEGER)")}},
        {"-- a comment; with a semicolon\nINSERT INTO t VALUES ('a;b', 'it''s -- no comment');",
         {QStringLiteral("INSERT INTO t VALUES ('a;b', 'it''s -- no comment')")}},
        {"SELECT \"odd;name\" FROM t; ;  \n", {QStringLiteral("SELECT \"odd;name\" FROM t")}},
        {"SELECT 1 -- trailing\n, 2", {QStringLiteral("SELECT 1 \n, 2")}},
        {"  \n-- only a comment\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlScript::split(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(SqlScript, UnterminatedQuoteIsAnError)
{
    // The semicolon belongs to the open literal, so the text ends inside the quote.
    EXPECT_THROW(SqlScript::split(QStringLiteral("INSERT INTO t VALUES ('open);")), LdxError);
}

} // namespace
