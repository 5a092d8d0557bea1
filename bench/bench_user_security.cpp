// The user security window side by side with bare Qt in one run, on a
// generated company of 1,000 accounting users, 500 of them users of the
// company, on SQLite and on PostgreSQL, the two sides in turns
// (ldxbench::sideBySide):
// - PopulateUsers, as another window calls it (the cached "Users" read
//   again, the columns by the switches, the grid filled, sorted, headed and
//   fitted), until the window is painted, against the same statement
//   through a QSqlQueryModel in a bare QTableView of the window's size,
//   every row fetched, the columns fitted to their contents, painted;
// - Save (cmdSave_Click) of 50 users with one right changed each (one
//   conditioned UPDATE per user in one transaction, the cached users read
//   again after it so that the session's own rights follow, edit mode left
//   and the list filled again) until the window is painted, against the
//   same UPDATEs sent raw through QSqlQuery in one transaction and the
//   cache's statement of the users read after it into the bare view's
//   model, fitted and painted.
// Both sides of a save start from the same untimed refill of the window.
// The window sizes itself to the client area of a main window of the
// program's size (ldxbench::mainWindow), as in the program.

#include "BenchMain.h"
#include "BenchMainWindow.h"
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
    ldxbench::mainWindow(); // the window sizes itself to the program's client area
    auto w = std::make_unique<frmUserSecurity>();
    w->LoadForm();
    w->show();
    if (dataRows(*w) < AccountingUsers / 2) {
        state.SkipWithError("the company has too few users");
        return nullptr;
    }
    return w;
}

// A bare QTableView of the window's size over the cache's statement of the
// users, every row fetched, fitted and painted; the rows.
int bareUsersView(QSqlQueryModel& model, QTableView& view, const QString& sql, QSqlDatabase db)
{
    model.setQuery(sql, db);
    while (model.canFetchMore())
        model.fetchMore();
    view.setModel(&model);
    view.resizeColumnsToContents();
    ldxbench::showPainted(view);
    return model.rowCount();
}

void BM_PopulateUsersPaired(benchmark::State& state, bool pg)
{
    std::unique_ptr<frmUserSecurity> window = openWindow(state, pg);
    if (!window)
        return;
    frmUserSecurity& w = *window;
    ldxbench::GeneratedCompany& c = company(pg);
    const int users = dataRows(w);
    const QString sql = ldxbench::keyStatement(*c.cn, QStringLiteral("Users"));
    QTableView view;
    view.resize(w.size());
    QSqlQueryModel model;
    ldxbench::sideBySide(
        state,
        ldxbench::whole([&] {
            w.PopulateUsers(0);
            ldxbench::showPainted(w);
            return dataRows(w) == users;
        }),
        ldxbench::whole([&] { return bareUsersView(model, view, sql, c.cn->database()) == users; }));
}

void BM_SaveUsersPaired(benchmark::State& state, bool pg)
{
    std::unique_ptr<frmUserSecurity> window = openWindow(state, pg);
    if (!window)
        return;
    frmUserSecurity& w = *window;
    ldxbench::GeneratedCompany& c = company(pg);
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
    const QString users = ldxbench::keyStatement(*c.cn, QStringLiteral("Users"));
    QTableView view;
    view.resize(w.size());
    QSqlQueryModel model;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            // Untimed: the list as read now, the same 50 users' right changed.
            w.PopulateUsers(0);
            w.cmdEdit_Click();
            for (int r = first; r < first + ChangedUsers; ++r)
                w.SetRightCell(r, col, -1);
            ldxbench::showPainted(w);
            const int user = w.UserIdAt(first);
            const auto stored = [&] {
                return modDatabase::NullToLong(modDatabase::DBGetField(
                    QStringLiteral("Select MAINTAIN_ORDERS From ") + modDatabase::OwnSchema() + QStringLiteral(".Users Where User_Id = ?"),
                    {user}));
            };
            const auto before = stored();
            span.start();
            w.cmdSave_Click();
            ldxbench::showPainted(w);
            span.stop();
            return (w.state() != frmUserSecurity::EditState && dataRows(w) == listed && stored() != before)
                   || span.fail("the save did not write the rights and end with the list shown");
        },
        [&](ldxbench::Span& span) {
            w.PopulateUsers(0);
            std::vector<std::pair<int, int>> rows; // user, value read
            for (int r = first; r < first + ChangedUsers; ++r)
                rows.emplace_back(w.UserIdAt(r), w.fgData->textMatrix(r, col).toInt());
            return span.time([&] {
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
                return db.commit() && bareUsersView(model, view, users, db) == listed;
            });
        });
}

LDX_SIDE_BY_SIDE_CAPTURE(BM_PopulateUsersPaired, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_SaveUsersPaired, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_PopulateUsersPaired, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_SaveUsersPaired, postgresql, true);

LDX_HEADLINE("user_security.populate_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PopulateUsersPaired/sqlite"); });
LDX_HEADLINE("user_security.save_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveUsersPaired/sqlite"); });
LDX_HEADLINE("user_security.populate_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PopulateUsersPaired/postgresql"); });
LDX_HEADLINE("user_security.save_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveUsersPaired/postgresql"); });

} // namespace
