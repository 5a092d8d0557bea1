// The registration of accounting users side by side with bare Qt in one
// run, on a generated company of 2,000 accounting users, 1,000 of them
// users of the company (every second one also a buyer), on SQLite and on
// PostgreSQL, timed in turns:
// - Load of the pop-up in users mode (the list statement, the recordset,
//   the grid bound, sized and sorted) against the same statement through
//   QSqlQuery with every row read;
// - one registration (RegisterUser: the transaction, the table lock, the
//   highest id, the INSERT, commit) against the same statements through
//   QSqlQuery.
// Each run of the registrations removes the users it registered again.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "admin/frmUsersList.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <map>
#include <memory>

namespace {

constexpr int AccountingUsers = 2000;
constexpr int Registrations = 400; // of each way; 1,000 users are offered

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 1;
    o.customers = 1;
    o.ledgerRows = 0;
    o.warehouses = 1;
    o.accountingUsers = AccountingUsers;
    return ldxbench::windowCompany(pg, o, QStringLiteral("admin_users"), 1);
}

QWidget& opener()
{
    static QWidget* made = [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("frmUserSecurity"));
        return w;
    }();
    return *made;
}

// The unregistered accounting users' ids, in order.
QStringList unregistered(ldxbench::GeneratedCompany& c, bool pg)
{
    QSqlQuery q(c.cn->database());
    q.prepare(QStringLiteral("SELECT SUBSTR(P.PAR_DBKEY, 8, 3) FROM %1 P WHERE P.PAR_DBKEY LIKE ? AND NOT EXISTS "
                             "(SELECT 1 FROM %2 U WHERE U.Company = ? AND U.QLA_USER_ID = SUBSTR(P.PAR_DBKEY, 8, 3)) "
                             "ORDER BY 1")
                  .arg(pg ? QStringLiteral("volmar.krtpar") : QStringLiteral("VOLMAR_KRTPAR"),
                       pg ? QStringLiteral("kvn.users") : QStringLiteral("Users")));
    q.addBindValue(u'0' + c.company + QStringLiteral("T4%"));
    q.addBindValue(c.company);
    q.exec();
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

void BM_UsersListLoadPaired(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    const QString sql = c.cn->rewrite(modDatabase::ConvertSQL(frmUsersList::UsersSQL(false, false))).statements.value(0);
    QSqlQuery bare(c.cn->database());
    bare.prepare(sql);
    const QString pattern = u'0' + c.company + QStringLiteral("T4%");
    ldxbench::Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            if (way == 0) {
                auto w = std::make_unique<frmUsersList>();
                w->setParentForm(&opener());
                return paired.time(0, [&] { return w->Load(); });
            }
            return paired.time(1, [&] {
                bare.addBindValue(pattern);
                if (!bare.exec())
                    return false;
                QStringList rows;
                while (bare.next())
                    rows << bare.value(0).toString() << bare.value(1).toString() << bare.value(2).toString();
                bare.finish();
                benchmark::DoNotOptimize(rows);
                return rows.size() == 3 * AccountingUsers / 2;
            });
        });
        if (!ok) {
            state.SkipWithError("a side failed");
            break;
        }
    }
    paired.finish(state);
}

// The users registered by a run removed again, so that every repetition,
// and the list's load after it, finds the same accounting users to offer.
void undoRegistrations(ldxbench::GeneratedCompany& c, qint64 above)
{
    c.cn->run(QStringLiteral("DELETE FROM KVN.Users WHERE Company = ? AND User_Id > ?"), {c.company, above});
    modGetRS::GetRS(QStringLiteral("Users"), true);
}

void BM_RegisterUserPaired(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    // The highest user id the company was generated with.
    static std::map<bool, qint64> generated;
    if (!generated.count(pg)) {
        QSqlQuery q = c.cn->run(QStringLiteral("SELECT MAX(User_Id) FROM KVN.Users"));
        generated[pg] = q.next() ? q.value(0).toLongLong() : 0;
    }
    const qint64 above = generated[pg];
    undoRegistrations(c, above);
    QStringList ids = unregistered(c, pg);
    QSqlDatabase db = c.cn->database();
    const QString users = pg ? QStringLiteral("kvn.users") : QStringLiteral("Users");
    QSqlQuery lock(db), highest(db), insert(db);
    highest.prepare(QStringLiteral("SELECT MAX(USER_ID) FROM ") + users);
    QString columns = QStringLiteral("User_Id, Company, QLA_USER_ID, Status"), values = QStringLiteral("?, ?, ?, 1");
    for (const char* flag : {"MAINTAIN_ORDERS", "MAINTAIN_RETURNS", "MAINTAIN_CUSTOMERS", "MAINTAIN_CUST_REG", "MAINTAIN_PURCHASES",
                             "MAINTAIN_SUPPLIERS", "MAINTAIN_SUPP_REG", "MAINTAIN_STK_MOVES", "MAINTAIN_STK_VALUE",
                             "MAINTAIN_STK_COUNT", "MAINTAIN_PRODUCTS", "MAINTAIN_SO_PRICES", "MAINTAIN_PO_PRICES",
                             "MAINTAIN_PROD_GRPS", "MAINTAIN_PICK_GRPS", "MAINTAIN_BUYERS", "MAINTAIN_WAREHOUSES",
                             "MAINTAIN_CONTROL", "MAINTAIN_FREIGHT", "MAINTAIN_PRICE_BANDS", "CREDIT_HOLD_OVERRIDE"}) {
        columns += QStringLiteral(", ") + QLatin1String(flag);
        values += QStringLiteral(", 0");
    }
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(users, columns, values));
    ldxbench::Paired paired;
    for (auto _ : state) {
        if (ids.size() < 2) {
            state.SkipWithError("no accounting user left to register");
            break;
        }
        const bool ok = paired.iteration(state, [&](int way) {
            const QString id = ids.takeFirst();
            if (way == 0)
                return paired.time(0, [&] {
                    return frmUsersList::RegisterUser(*c.cn, false, c.company, id, QString()) > 0;
                });
            return paired.time(1, [&] {
                ldxbench::beginWriteTransaction(db);
                if (pg)
                    lock.exec(QStringLiteral("LOCK TABLE kvn.users IN SHARE ROW EXCLUSIVE MODE"));
                highest.exec();
                highest.next();
                const qint64 next = highest.value(0).toLongLong() + 1;
                highest.finish();
                insert.addBindValue(next);
                insert.addBindValue(c.company);
                insert.addBindValue(id);
                const bool inserted = insert.exec();
                return db.commit() && inserted;
            });
        });
        if (!ok) {
            state.SkipWithError("a side failed");
            break;
        }
    }
    paired.finish(state);
    undoRegistrations(c, above);
}

BENCHMARK_CAPTURE(BM_UsersListLoadPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_RegisterUserPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Registrations);
BENCHMARK_CAPTURE(BM_UsersListLoadPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_RegisterUserPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Registrations);

LDX_HEADLINE("admin_users.load_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_UsersListLoadPaired/sqlite/iterations:60/manual_time", "ratio");
});
LDX_HEADLINE("admin_users.register_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_RegisterUserPaired/sqlite/iterations:400/manual_time", "ratio");
});
LDX_HEADLINE("admin_users.load_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_UsersListLoadPaired/postgresql/iterations:60/manual_time", "ratio");
});
LDX_HEADLINE("admin_users.register_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_RegisterUserPaired/postgresql/iterations:400/manual_time", "ratio");
});

} // namespace
