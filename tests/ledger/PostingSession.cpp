/*
 * Opens a session for posting tests and turns table contents into texts that can be compared. The
 * constructor makes user 1 the session user; exec changes the database, and rows, expectRows and
 * count read it over the same connection, so they see uncommitted changes too. errorOf and
 * makeLines need no session: one turns a thrown LdxError into a pair, the other builds input
 * recordsets in memory.
 */
#include "PostingSession.h"

#include "ConnectionFixture.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

namespace posttest {

PostingSession::PostingSession(ldxtest::Backend backend) : m_backend(backend), m_core(backend)
{
    modGetRS::GetRS(QStringLiteral("QLA_Users"));
    ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
    // The filter leaves the recordset on user 1, so it has to be set before the recordset is
    // handed to SetSessionUserRow.
    users->setFilter(QStringLiteral("User_Id = 1"));
    modSession::SetSessionUserRow(users);
}

PostingSession::~PostingSession()
{
    modSession::ClearSession();
}

void PostingSession::exec(const QString& sql)
{
    cn().Execute(sql);
}

std::vector<QStringList> PostingSession::rows(const QString& table, const QStringList& columns, const QString& orderBy) const
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" From KVN.") + table
                + QStringLiteral(" Order By ") + orderBy,
            &const_cast<PostingSession*>(this)->cn(), ado::adOpenStatic, ado::adLockReadOnly);
    std::vector<QStringList> out;
    // A freshly opened recordset stands on its first row, or at Eof when empty, so no MoveFirst is
    // needed.
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = rs.Fields(i).Value();
            // Null is tested first because toString would turn it into an empty text, which could
            // not be told from a stored empty one.
            if (v.isNull())
                row << QStringLiteral("<null>");
            else if (v.metaType() == QMetaType::fromType<Money>())
                row << v.value<Money>().toPlainString();
            else
                row << v.toString();
        }
        out.push_back(row);
    }
    return out;
}

void PostingSession::expectRows(const QString& table, const QStringList& columns, const QString& orderBy,
                                const std::vector<QStringList>& expected) const
{
    const std::vector<QStringList> actual = rows(table, columns, orderBy);
    // A failed ASSERT leaves this function but not the calling test; it also keeps the loops below
    // from indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size()) << table.toStdString();
    for (size_t r = 0; r < actual.size(); ++r) {
        ASSERT_EQ(expected[r].size(), columns.size()) << table.toStdString() << " row " << r + 1;
        for (int c = 0; c < columns.size(); ++c) {
            QString want = expected[r][c];
            QString got = actual[r][c];
            if (postgres()) {
                // With the blanks gone on both sides, a column of seven blanks equals an expected
                // single blank or empty text; on the other backend the blanks count.
                while (want.endsWith(u' '))
                    want.chop(1);
                while (got.endsWith(u' '))
                    got.chop(1);
            }
            EXPECT_EQ(got.toStdString(), want.toStdString())
                << table.toStdString() << " row " << r + 1 << " column " << columns[c].toStdString();
        }
    }
}

int PostingSession::count(const QString& table) const
{
    return adotest::firstValue(const_cast<PostingSession*>(this)->cn(), QStringLiteral("Select Count(*) From KVN.") + table)
        .toInt();
}

// Catches LdxError alone; an exception of another type passes through to the test.
std::pair<int32_t, std::string> errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const LdxError& e) {
        return {e.number(), e.description().toStdString()};
    }
    return {0, "no error"};
}

ado::RecordsetPtr makeLines(const QStringList& textColumns, const QStringList& moneyColumns,
                            const std::vector<std::vector<QVariant>>& rows)
{
    auto rs = std::make_shared<ado::Recordset>();
    for (const QString& c : textColumns)
        rs->Fields().Append(c, ado::adVarChar, 50, ado::adFldIsNullable);
    for (const QString& c : moneyColumns)
        rs->Fields().Append(c, ado::adCurrency, 0, ado::adFldIsNullable);
    rs->Open();
    for (const std::vector<QVariant>& row : rows) {
        rs->AddNew();
        for (int i = 0; i < int(row.size()); ++i) {
            const QVariant& v = row[size_t(i)];
            // Columns are filled by position, text columns first: with two text columns, index 2
            // is the first Money column and "12.5" there is parsed as an amount. Null skips the
            // parsing, and a row shorter than the column list leaves the remaining columns unset.
            if (i >= textColumns.size() && !v.isNull())
                rs->Fields(i).setValue(QVariant::fromValue(Money::fromString(v.toString())));
            else
                rs->Fields(i).setValue(v);
        }
        rs->Update();
    }
    if (!rows.empty())
        rs->MoveFirst();
    return rs;
}

} // namespace posttest
