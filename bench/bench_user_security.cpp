// The user security window side by side with bare Qt in one run, on a
// generated company of 1,000 accounting users, 500 of them users of the
// company, on SQLite and on PostgreSQL, timed in turns:
// - PopulateUsers (the cached "Users" read again, the columns by the
//   switches, the grid filled, sorted, headed and fitted) against the same
//   statement through a QSqlQueryModel in a bare QTableView, every row
//   fetched and the columns fitted to their contents;
// - SaveUsers of 50 users with one right changed each (one conditioned
//   UPDATE per user in one transaction, the cached users read again after
//   it, so that the session's own rights follow) against the same UPDATEs
//   sent raw through QSqlQuery in one transaction and the cache's statement
//   of the users read after it, every value copied.
// Both sides of a save start from the same untimed refill of the window.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "admin/frmUserSecurity.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include <memory>
#include <vector>

namespace {

constexpr int AccountingUsers = 1000;
constexpr int ChangedUsers = 50;

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 1;
    o.customers = 1;
    o.ledgerRows = 0;
    o.warehouses = 1;
    o.accountingUsers = AccountingUsers;
    // An administrator (user type 1) as the session user.
    return ldxbench::windowCompany(pg, o, QStringLiteral("user_security"), 1);
}

int dataRows(const frmUserSecurity& w) { return w.fgData->rows() - w.fgData->fixedRows(); }

// The window opened on the company; nullptr (the benchmark skipped) without
// the back end or with fewer users than the company should have.
std::unique_ptr<frmUserSecurity> openWindow(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return nullptr;
    }
    company(pg);
    auto w = std::make_unique<frmUserSecurity>();
    w->LoadForm();
    w->show();
    if (dataRows(*w) < AccountingUsers / 2) {
        state.SkipWithError("the company has too few users");
        return nullptr;
    }
    return w;
}

void BM_PopulateUsersPaired(benchmark::State& state, bool pg)
{
    std::unique_ptr<frmUserSecurity> window = openWindow(state, pg);
    if (!window)
        return;
    frmUserSecurity& w = *window;
    ldxbench::GeneratedCompany& c = company(pg);
    const int users = dataRows(w);
    const QString sql = c.cn->rewrite(modDatabase::ConvertSQL(modGetRS::StatementForKey(QStringLiteral("Users"))))
                            .statements.value(0);
    QTableView view;
    view.resize(w.size());
    view.show();
    QSqlQueryModel model;
    ldxbench::Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            if (way == 0)
                return paired.time(0, [&] {
                    w.PopulateUsers(0);
                    return dataRows(w) == users;
                });
            return paired.time(1, [&] {
                model.setQuery(sql, c.cn->database());
                while (model.canFetchMore())
                    model.fetchMore();
                view.setModel(&model);
                view.resizeColumnsToContents();
                return model.rowCount() == users;
            });
        });
        if (!ok) {
            state.SkipWithError("a side failed");
            break;
        }
    }
    paired.finish(state);
}

void BM_SaveUsersPaired(benchmark::State& state, bool pg)
{
    std::unique_ptr<frmUserSecurity> window = openWindow(state, pg);
    if (!window)
        return;
    frmUserSecurity& w = *window;
    ldxbench::GeneratedCompany& c = company(pg);
    w.cmdEdit_Click();
    const int col = w.Col(QStringLiteral("MAINTAIN_ORDERS"));
    const int first = w.fgData->fixedRows();
    const int listed = dataRows(w);
    // The window's statement for one changed right of a user, as the back end gets it.
    const QString update = c.cn->rewrite(QStringLiteral("Update ") + modDatabase::OwnSchema()
                                         + QStringLiteral(".Users Set MAINTAIN_ORDERS = ? Where User_Id = ? And MAINTAIN_ORDERS = ?"))
                               .statements.value(0);
    QSqlDatabase db = c.cn->database();
    QSqlQuery bare(db);
    bare.prepare(update);
    // The users' statement of the cache, read again after the commit.
    const QString users = c.cn->rewrite(modDatabase::ConvertSQL(modGetRS::StatementForKey(QStringLiteral("Users"))))
                              .statements.value(0);
    QSqlQuery reread(db);
    reread.setForwardOnly(true);
    reread.prepare(users);
    const auto readUsers = [&reread] {
        if (!reread.exec())
            return -1;
        const int n = reread.record().count();
        std::vector<QVariant> copied;
        int rows = 0;
        for (; reread.next(); ++rows)
            for (int i = 0; i < n; ++i)
                copied.push_back(reread.value(i));
        reread.finish();
        benchmark::DoNotOptimize(copied);
        return rows;
    };
    ldxbench::Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            // Untimed: the list as read now, the same 50 users' right changed.
            w.PopulateUsers(0);
            if (way == 0) {
                for (int r = first; r < first + ChangedUsers; ++r)
                    w.SetRightCell(r, col, -1);
                return paired.time(0, [&] { return w.SaveUsers(); });
            }
            std::vector<std::pair<int, int>> rows; // user, value read
            for (int r = first; r < first + ChangedUsers; ++r)
                rows.emplace_back(w.UserIdAt(r), w.fgData->textMatrix(r, col).toInt());
            return paired.time(1, [&] {
                if (!ldxbench::beginWriteTransaction(db))
                    return false;
                for (const auto& [id, was] : rows) {
                    bare.addBindValue(1 - was);
                    bare.addBindValue(id);
                    bare.addBindValue(was);
                    if (!bare.exec() || bare.numRowsAffected() != 1) {
                        db.rollback();
                        return false;
                    }
                }
                return db.commit() && readUsers() == listed;
            });
        });
        if (!ok) {
            state.SkipWithError("a side failed");
            break;
        }
    }
    paired.finish(state);
}

BENCHMARK_CAPTURE(BM_PopulateUsersPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_SaveUsersPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_PopulateUsersPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_SaveUsersPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

LDX_HEADLINE("user_security.populate_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_PopulateUsersPaired/sqlite/iterations:40/manual_time", "ratio");
});
LDX_HEADLINE("user_security.save_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_SaveUsersPaired/sqlite/iterations:40/manual_time", "ratio");
});
LDX_HEADLINE("user_security.populate_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_PopulateUsersPaired/postgresql/iterations:40/manual_time", "ratio");
});
LDX_HEADLINE("user_security.save_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_SaveUsersPaired/postgresql/iterations:40/manual_time", "ratio");
});

} // namespace
