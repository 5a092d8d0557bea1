/*
 * Checks the letterhead graphics that modLDXReports opens once and then hands to each caller, and
 * the SQL text it builds for the accounting table. The recordset test first fills the table and
 * sets a session user, because the rows depend on the session's company. The SQL test compares
 * text alone and needs no database.
 */
#include "CoreDatabase.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/modLDXReports.h"
#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

namespace {

class Letterheads : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // The recordset outlives the test body, so without the release the next backend's test would
    // be given the one opened on the previous connection.
    void TearDown() override
    {
        modLDXReports::ReleaseLetterheads();
        modSession::ClearSession();
    }
};

// The graphic is just the first four bytes of a PNG signature: enough to count rows and find the
// column, but not an image that could be drawn.
void addGraphic(const ldxtest::TestDatabase& db, const QString& company, int type, int header)
{
    db.insertRow(QStringLiteral("KVN.DOCUMENT_GRAPHICS"),
                 {{QStringLiteral("COMPANY"), company},
                  {QStringLiteral("DOCUMENT_TYPE"), type},
                  {QStringLiteral("DOCUMENT_LANGUAGE"), -1},
                  {QStringLiteral("DOCUMENT_HEADER"), header},
                  {QStringLiteral("GRAPHIC"), QByteArray("\x89PNG", 4)}});
}

TEST_P(Letterheads, OpenedOnceForTheSessionCompanyAndShared)
{
    coretest::CoreDatabase s(GetParam());
    const QString table = s.db().tableName(QStringLiteral("KVN.DOCUMENT_GRAPHICS"));
    // Clears whatever rows the database came with, so that the count below depends only on the
    // three added here.
    s.db().exec(QStringLiteral("DELETE FROM ") + table);
    addGraphic(s.db(), QStringLiteral("001"), 1, 0);
    addGraphic(s.db(), QStringLiteral("001"), 1, 1);
    addGraphic(s.db(), QStringLiteral("002"), 1, 0);
    modGetRS::GetRS(QStringLiteral("QLA_Users"));
    auto users = modGetRS::GetRS(QStringLiteral("Users"));
    // Leaves only the row of ADM, which then becomes the session user and decides the company.
    users->setFilter(QStringLiteral("QLA_USER_ID = 'ADM'"));
    modSession::SetSessionUserRow(users);

    ado::RecordsetPtr rs = modLDXReports::GetLetterheads();
    ASSERT_TRUE(rs);
    // Three rows were added, and the one of company 002 has to stay out.
    EXPECT_EQ(rs->RecordCount(), 2);
    for (const char* column : {"COMPANY", "DOCUMENT_TYPE", "DOCUMENT_LANGUAGE", "DOCUMENT_HEADER", "GRAPHIC"})
        EXPECT_GE(rs->Fields().indexOf(QLatin1String(column)), 0) << column;
    EXPECT_EQ(rs->ActiveConnection(), &s.cn()) << "stays connected";
    EXPECT_EQ(rs->LockType(), ado::adLockBatchOptimistic);
    bool traced = false;
    for (const QString& line : s.traceLines())
        traced = traced || line.contains(QStringLiteral("Preload Report Letterheads from LDX/KVN DOCUMENT_GRAPHICS"));
    EXPECT_TRUE(traced);

    // Every caller gets the same recordset; its filter is the caller's business.
    rs->setFilter(QStringLiteral("COMPANY = ''"));
    EXPECT_EQ(modLDXReports::GetLetterheads(), rs);
    // The count of 0 shows that a further call hands the recordset out as the last caller left it,
    // filter included.
    EXPECT_EQ(modLDXReports::GetLetterheads()->RecordCount(), 0);

    modLDXReports::ReleaseLetterheads();
    // The old recordset is still held by rs, so a new one cannot happen to get its address and the
    // comparison really proves a new opening.
    EXPECT_NE(modLDXReports::GetLetterheads(), rs);
}

TEST(LetterheadsSqlServer, AccountingTableStatementPrefersTheDocumentsOwnPurpose)
{
    const QString sql = modLDXReports::AccountingLetterheadsSQL(QStringLiteral("001"));
    // With rows for both purposes the CASE gives 'LDX INV' 0 and 'DEFAULT' 1, so TOP 1 takes the
    // document's own; if only the default exists, that one is taken.
    EXPECT_TRUE(sql.startsWith(QStringLiteral(
        "SELECT CAST(LH.COMPANY AS CHAR(3)) COMPANY, GRA.DOCUMENT_TYPE, CAST(-1 AS DECIMAL(3,0)) DOCUMENT_LANGUAGE, "
        "CAST(LH.GRAPHIC_TYPE AS DECIMAL(1,0)) AS DOCUMENT_HEADER, LH.GRAPHIC GRAPHIC FROM (SELECT * FROM (SELECT TOP 1 "
        "Company, Purpose, GRAPHIC_TYPE, CAST(1 AS NUMERIC(1,0)) AS DOCUMENT_TYPE From VOLMAR.QLA_LETTERHEADS Where "
        "PURPOSE IN ('LDX INV','DEFAULT') AND COMPANY = '001' AND GRAPHIC_TYPE = 0 Order By CASE PURPOSE WHEN 'LDX INV' "
        "THEN 0 WHEN 'DEFAULT' THEN 1 ELSE NULL END ASC) INVHDR UNION SELECT * FROM (")));
    EXPECT_TRUE(sql.endsWith(QStringLiteral(
        ") POFTR) GRA LEFT JOIN VOLMAR.QLA_LETTERHEADS LH ON GRA.COMPANY = LH.COMPANY AND GRA.PURPOSE = LH.PURPOSE AND "
        "GRA.GRAPHIC_TYPE = LH.GRAPHIC_TYPE")));
    // Four kinds of document with a header and a footer each make eight parts, joined by seven
    // UNIONs.
    EXPECT_EQ(sql.count(QStringLiteral(" UNION ")), 7);
    for (const char* name : {"INVHDR", "INVFTR", "DELHDR", "DELFTR", "CRHDR", "CRFTR", "POHDR", "POFTR"})
        EXPECT_TRUE(sql.contains(QStringLiteral(") ") + QLatin1String(name))) << name;
    EXPECT_TRUE(sql.contains(QStringLiteral("CAST(3 AS NUMERIC(1,0)) AS DOCUMENT_TYPE From VOLMAR.QLA_LETTERHEADS Where "
                                            "PURPOSE IN ('LDX CR','DEFAULT') AND COMPANY = '001' AND GRAPHIC_TYPE = 1")));
    // A quote in the company cannot end the literal.
    EXPECT_TRUE(modLDXReports::AccountingLetterheadsSQL(QStringLiteral("0'1")).contains(QStringLiteral("COMPANY = '0''1'")));
}

// Covers only the Letterheads suite; the SQL test is a plain TEST and runs once, whatever the
// backends.
LDX_INSTANTIATE_ON_BACKENDS(Letterheads);

} // namespace
