#pragma once

// An enquiry's Search Now timed in turns with its statement and values
// through a bare QSqlQuery that copies every value, on the same connection.

#include "BenchMain.h"

#include "platform/ado/Connection.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace ldxbench {

// The rows of the statement, every value copied out of the query (room for
// `expectedRows` reserved up front); -1 when it fails.
inline qint64 bareSearch(ado::Connection& cn, const QString& sql, const QVariantList& values, qint64 expectedRows = 0)
{
    QSqlQuery q(cn.database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(cn.bindValue(v));
    if (!q.exec())
        return -1;
    const int n = q.record().count();
    std::vector<QVariant> copied;
    copied.reserve(size_t(expectedRows) * size_t(n));
    while (q.next())
        for (int i = 0; i < n; ++i)
            copied.push_back(q.value(i));
    return n > 0 ? qint64(copied.size() / size_t(n)) : 0;
}

// A statement of the bare side with its values.
struct BareStatement {
    QString sql;
    QVariantList values;
};

// The rows of the statements together (-1 when one fails).
inline qint64 bareSearches(ado::Connection& cn, const std::vector<BareStatement>& statements, qint64 expectedRows = 0)
{
    qint64 rows = 0;
    for (const BareStatement& s : statements) {
        const qint64 n = bareSearch(cn, s.sql, s.values, expectedRows);
        if (n < 0)
            return -1;
        rows += n;
    }
    return rows;
}

// Search (way 0, answering the rows it holds, -1 after a failure) against
// the bare statements (way 1), both finding `rows`; the paired ratio and the
// row count as counters.
template <class Search>
void pairedSearch(benchmark::State& state, ado::Connection& cn, const std::vector<BareStatement>& bare, qint64 rows,
                  Search&& search)
{
    Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            if (way == 1)
                return paired.time(1, [&] { return bareSearches(cn, bare, rows) == rows; });
            qint64 found = -1;
            paired.time(0, [&] {
                found = search();
                return true;
            });
            return found == rows;
        });
        if (!ok) {
            state.SkipWithError("a search failed or the counts differ");
            break;
        }
    }
    paired.finish(state);
    state.counters["rows"] = double(rows);
}

} // namespace ldxbench
