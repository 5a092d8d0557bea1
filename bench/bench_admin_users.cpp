// The registration of accounting users side by side with bare Qt in one
// run, on a generated company of 2,000 accounting users, 1,000 of them
// users of the company (every second one also a buyer), on SQLite and on
// PostgreSQL, the two sides in turns (ldxbench::sideBySide); the pop-up's
// opener is a real user security window, shown:
// - the pop-up opened as its opener opens it (Load in users mode: the list
//   statement, the recordset, the grid bound, sized and sorted; shown and
//   painted) against the same statement through a QSqlQueryModel in a bare
//   QTableView of the pop-up's size, every row fetched, painted;
// - one registration, OK in the loaded pop-up until the opener shows its
//   list again (the transaction with the table lock, the highest id, the
//   INSERT and the commit; the cached users read again; the opener's
//   PopulateUsers; the pop-up closed; the opener painted) against the same
//   statements through QSqlQuery in one transaction and the users' cache
//   statement read into a bare QTableView of the opener's size, painted.
// Each run of the registrations removes the users it registered again.

#include "BenchMain.h"
#include "BenchMainWindow.h"
#include "GeneratedCompany.h"

#include "admin/frmUserSecurity.h"
#include "admin/frmUsersList.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QWidget>

#include <map>
#include <memory>

namespace {

constexpr int AccountingUsers = 2000;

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

// The pop-up's opener: the user security window, loaded and shown at the
// size it takes in the client area of a main window of the program's size.
std::unique_ptr<frmUserSecurity> opener()
{
    ldxbench::mainWindow(); // the window sizes itself to the program's client area
    auto w = std::make_unique<frmUserSecurity>();
    w->LoadForm();
    ldxbench::showPainted(*w);
    return w;
}

// A bare QTableView of `size` over the statement's rows through a
// QSqlQueryModel, every row fetched, painted; the rows.
int bareList(QSqlQuery& q, const QSize& size)
{
    if (!q.exec())
        return -1;
    QSqlQueryModel model;
    model.setQuery(std::move(q));
    while (model.canFetchMore())
        model.fetchMore();
    return int(ldxbench::bareView(model, size));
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
    const QString pattern = u'0' + c.company + QStringLiteral("T4%");
    const std::unique_ptr<frmUserSecurity> openerWindow = opener();
    frmUserSecurity& security = *openerWindow;
    QSize size;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            QPointer<frmUsersList> w = new frmUsersList;
            w->setParentForm(&security);
            span.start();
            const bool loaded = w->Load();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            if (w)
                size = w->size();
            delete w.data();
            return (loaded && size.isValid()) || span.fail("the pop-up did not load");
        },
        [&](ldxbench::Span& span) {
            if (!size.isValid())
                return span.fail("no pop-up size yet");
            QSqlQuery bare(c.cn->database());
            bare.prepare(sql);
            bare.addBindValue(pattern);
            return span.time([&] { return bareList(bare, size) == AccountingUsers / 2; });
        });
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
    const std::unique_ptr<frmUserSecurity> openerWindow = opener();
    frmUserSecurity& security = *openerWindow;
    const QString usersSql = ldxbench::keyStatement(*c.cn, QStringLiteral("Users"));
    const int listed = security.fgData->rows() - security.fgData->fixedRows();
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (ids.isEmpty())
                return span.fail("no accounting user left to register");
            const QString id = ids.takeFirst();
            QPointer<frmUsersList> w = new frmUsersList;
            w->setParentForm(&security);
            if (!w->Load())
                return span.fail("the pop-up did not load");
            ldxbench::showPainted(*w);
            const int row = w->fgData->findRow(id, w->fgData->fixedRows(), w->fgData->colIndex(QStringLiteral("QLA_USER_ID")), true, true);
            if (row < 0)
                return span.fail("the user to register is not offered");
            w->fgData->setRow(row);
            const int before = security.fgData->rows();
            span.start();
            w->cmdOK_Click();
            ldxbench::showPainted(security);
            span.stop();
            // The pop-up closes itself: the check reads the row.
            const bool registered =
                modDatabase::NullToLong(modDatabase::DBGetField(
                    QStringLiteral("SELECT COUNT(*) FROM KVN.Users WHERE Company = ? AND QLA_USER_ID = ?"), {c.company, id}))
                == 1;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete w.data();
            if (!registered)
                return span.fail("the user was not registered");
            return security.fgData->rows() > before
                   || span.fail("the user was registered, the opener's list not filled again (" + std::to_string(before) + " rows)");
        },
        [&](ldxbench::Span& span) {
            if (ids.isEmpty())
                return span.fail("no accounting user left to register");
            const QString id = ids.takeFirst();
            QSqlQuery reread(db);
            reread.prepare(usersSql);
            const QSize size = security.size();
            return span.time([&] {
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
                return db.commit() && inserted && bareList(reread, size) > listed;
            });
        });
    undoRegistrations(c, above);
}

LDX_SIDE_BY_SIDE_CAPTURE(BM_UsersListLoadPaired, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_RegisterUserPaired, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_UsersListLoadPaired, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_RegisterUserPaired, postgresql, true);

LDX_HEADLINE("admin_users.load_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_UsersListLoadPaired/sqlite"); });
LDX_HEADLINE("admin_users.register_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_RegisterUserPaired/sqlite"); });
LDX_HEADLINE("admin_users.load_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_UsersListLoadPaired/postgresql"); });
LDX_HEADLINE("admin_users.register_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_RegisterUserPaired/postgresql"); });

} // namespace
