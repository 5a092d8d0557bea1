// The customers' registration window side by side with bare Qt in one run:
// the list of accounts to register (5,000 unregistered customer accounts
// among 20,000 of the subledger) opened to its first painted page against a
// QTableView on a QSqlQueryModel of the same SQL (all rows fetched); and the
// registration of 1,000 ticked accounts against the same multi-row INSERT
// statements and commit through QSqlQuery, on SQLite and on PostgreSQL.

#include "BenchMain.h"
#include "BenchServerDatabase.h"

#include "DataGenerator.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "customers/frmAccountsList.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStringList>
#include <QTableView>

#include <memory>

namespace {

constexpr int Registered = 15000, ToRegister = 5000, Ticked = 1000;
const QString Company = QStringLiteral("900");

// The demo database plus a generated company 900 whose customer subledger
// holds 15,000 registered and 5,000 unregistered accounts (and suppliers,
// inactive accounts and sub-account keys beside them); the session is 900's
// administrator with the registration right.
struct Database {
    bool postgres = false;
    ldxbench::ServerDemoDatabase server;
    ado::Connection* cn;

    explicit Database(bool pg) : postgres(pg), server(pg, QStringLiteral("bench_customers")), cn(server.connection())
    {
        GeneratorOptions options;
        options.company = Company;
        options.products = 10;
        options.customers = Registered;
        options.ledgerRows = 0;
        options.accounts = ToRegister * 5 / 4; // four in five are customers
        DataGenerator::generate(*cn, options);
        cn->Execute(QStringLiteral("UPDATE KVN.Users SET MAINTAIN_CUST_REG = 1 WHERE Company = '900'"));
        modTrace::SetTraceFilePath(QString());
        modDatabase::SetSharedConnection(cn);
        modGetRS::ClearRecordsetCache();
        modGetRS::SetGetRSCompany(Company);
        ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
        users->setFilter(QStringLiteral("Company = '900'"));
        modSession::SetSessionUserRow(users);
        ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
        types->setFilter(QStringLiteral("User_Type_Id = 2"));
        modSession::SetSessionUserTypeRow(types);
    }
    ~Database()
    {
        modSession::ClearSession();
        modGetRS::ClearRecordsetCache();
        modDatabase::SetSharedConnection(nullptr);
    }
    // The accounts the registrations write (the first ones the window offers by name).
    QStringList ticked() const
    {
        QStringList out;
        QSqlQuery q(cn->database());
        q.exec(QStringLiteral("SELECT Account_Name FROM %1 WHERE G01_DBKey LIKE '900%' AND Account_Name LIKE 'Customer to register%' "
                              "ORDER BY Account_Name")
                   .arg(postgres ? QStringLiteral("volmar.krtg01") : QStringLiteral("VOLMAR_KRTG01")));
        while (q.next() && out.size() < Ticked)
            out << q.value(0).toString().right(7);
        return out;
    }
    void removeRegistered() const
    {
        cn->Execute(QStringLiteral("DELETE FROM KVN.Customers WHERE Company = '900' AND Account > '1%1'")
                        .arg(Registered, 6, 10, QChar(u'0')));
    }
};

std::unique_ptr<Database>& current()
{
    static std::unique_ptr<Database> db;
    return db;
}

Database& database(bool postgres)
{
    auto& db = current();
    if (!db || db->postgres != postgres) {
        db.reset();
        db = std::make_unique<Database>(postgres);
    }
    return *db;
}

// --- opening the list -----------------------------------------------------------------

void openWindow(benchmark::State& state, bool postgres)
{
    database(postgres);
    for (auto _ : state) {
        auto* w = new frmAccountsList;
        if (!w->Load(false) || w->fgData->rows() != ToRegister + 1)
            state.SkipWithError("the list did not open with every account");
        w->show();
        benchmark::DoNotOptimize(w->grab());
        delete w;
    }
}

void openBare(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    const QString sql = modDatabase::ConvertSQL(frmAccountsList::AccountsSQL(false, modLDX::GetSubledgerList(false)));
    const QString text = db.cn->rewrite(sql).statements.first();
    for (auto _ : state) {
        QTableView view;
        view.resize(480, 600);
        QSqlQuery query(db.cn->database());
        query.prepare(text);
        query.addBindValue(Company + QStringLiteral("_______00"));
        query.exec();
        QSqlQueryModel model;
        model.setQuery(std::move(query));
        while (model.canFetchMore())
            model.fetchMore();
        if (model.rowCount() != ToRegister)
            state.SkipWithError("the bare query did not give every account");
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}

// --- registering ----------------------------------------------------------------------

void registerWindow(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    for (auto _ : state) {
        state.PauseTiming();
        auto* w = new frmAccountsList;
        w->Load(false);
        for (int r = 1; r <= Ticked; ++r)
            w->fgData->setIsSelected(r, true);
        QPointer<frmAccountsList> guard(w);
        state.ResumeTiming();
        w->cmdOK_Click();
        state.PauseTiming();
        QApplication::processEvents();
        delete guard.data();
        if (modDatabase::NullToLong(modDatabase::DBGetField(
                QStringLiteral("SELECT COUNT(*) FROM KVN.Customers WHERE Company = '900'")))
            != Registered + Ticked)
            state.SkipWithError("the accounts were not registered");
        db.removeRegistered();
        state.ResumeTiming();
    }
}

void registerRaw(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    const QStringList accounts = db.ticked();
    QSqlDatabase qdb = db.cn->database();
    QStringList rows;
    for (int i = 0; i < 10; ++i)
        rows << QStringLiteral("(?, ?, 0, ?, 1)");
    QSqlQuery insert(qdb);
    insert.prepare(QStringLiteral("INSERT INTO Customers (Company, Account, Invoice_Copies, Price_Band, Send_Auto_Emails) VALUES ")
                   + rows.join(QStringLiteral(", ")));
    for (auto _ : state) {
        qdb.transaction();
        for (int start = 0; start < accounts.size(); start += 10) {
            int p = 0;
            for (int i = start; i < start + 10; ++i) {
                insert.bindValue(p++, Company);
                insert.bindValue(p++, accounts.at(i));
                insert.bindValue(p++, QVariant(QMetaType::fromType<QString>()));
            }
            if (!insert.exec())
                state.SkipWithError("the insert failed");
        }
        qdb.commit();
        state.PauseTiming();
        db.removeRegistered();
        state.ResumeTiming();
    }
}

void BM_AccountsOpenWindow_SQLite(benchmark::State& s) { openWindow(s, false); }
void BM_AccountsOpenBare_SQLite(benchmark::State& s) { openBare(s, false); }
void BM_RegisterWindow_SQLite(benchmark::State& s) { registerWindow(s, false); }
void BM_RegisterRaw_SQLite(benchmark::State& s) { registerRaw(s, false); }
BENCHMARK(BM_AccountsOpenWindow_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountsOpenBare_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterWindow_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterRaw_SQLite)->Unit(benchmark::kMillisecond);

void BM_AccountsOpenWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, openWindow); }
void BM_AccountsOpenBare_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, openBare); }
void BM_RegisterWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, registerWindow); }
void BM_RegisterRaw_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, registerRaw); }
BENCHMARK(BM_AccountsOpenWindow_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountsOpenBare_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterWindow_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterRaw_PostgreSQL)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("customers.accounts_open.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_AccountsOpenWindow_SQLite", "BM_AccountsOpenBare_SQLite"); });
LDX_HEADLINE("customers.accounts_open.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_AccountsOpenWindow_PostgreSQL", "BM_AccountsOpenBare_PostgreSQL");
});
LDX_HEADLINE("customers.register_1000.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_RegisterWindow_SQLite", "BM_RegisterRaw_SQLite"); });
LDX_HEADLINE("customers.register_1000.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_RegisterWindow_PostgreSQL", "BM_RegisterRaw_PostgreSQL"); });

} // namespace
