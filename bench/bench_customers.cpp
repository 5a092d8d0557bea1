// The customers' registration window side by side with bare Qt in one run:
// the list of accounts to register (5,000 unregistered customer accounts
// among 20,000 of the subledger) opened to its first painted page against a
// QTableView on a QSqlQueryModel of the same SQL (all rows fetched); and the
// registration of 1,000 ticked accounts against the same multi-row INSERT
// statements and commit through QSqlQuery, on SQLite and on PostgreSQL, in
// alternating rounds after the same untimed steps (medians compared).
// The Customers window on 5,000 customers: opened with its list (its cache
// key re-read each time, the other keys it reads warm) against a QTableView
// on a QSqlQueryModel of the cache's SQL; one keystroke in the list's filter
// box; choosing a customer; saving its row against the raw UPDATE and commit
// (between the same untimed steps).

#include "BenchMain.h"
#include "BenchServerDatabase.h"

#include "DataGenerator.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "customers/frmAccountsList.h"
#include "customers/frmCustomerData.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStringList>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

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

// The databases of the run end before the application does.
std::unique_ptr<Database>& current()
{
    static std::unique_ptr<Database>* db = [] {
        static std::unique_ptr<Database> p;
        ldxbench::atExit([] { p.reset(); });
        return &p;
    }();
    return *db;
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

// Rounds of one registration through the window and one of the bare
// statements; their medians are compared, so that a change of the machine's
// load between the two does not decide the figure.
constexpr int RegisterRounds = 25;

// The list opened with its first 1,000 accounts ticked: the untimed steps
// before either side's clock.
frmAccountsList* tickedWindow()
{
    auto* w = new frmAccountsList;
    w->Load(false);
    for (int r = 1; r <= Ticked; ++r)
        w->fgData->setIsSelected(r, true);
    return w;
}

bool registeredAll()
{
    return modDatabase::NullToLong(modDatabase::DBGetField(
               QStringLiteral("SELECT COUNT(*) FROM KVN.Customers WHERE Company = '900'")))
           == Registered + Ticked;
}

// The window's OK, timed; the window released after it.
double registerWindowOnce(Database& db, std::string& why)
{
    QPointer<frmAccountsList> w(tickedWindow());
    QElapsedTimer timer;
    timer.start();
    w->cmdOK_Click();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QApplication::processEvents();
    delete w.data();
    if (!registeredAll())
        why = "the accounts were not registered";
    db.removeRegistered();
    return seconds;
}

// The same multi-row INSERT statements with the same rows, prepared once and
// kept, in one write transaction, after the same untimed steps.
double registerBareOnce(Database& db, QSqlQuery& insert, const QStringList& accounts, std::string& why)
{
    QSqlDatabase qdb = db.cn->database();
    frmAccountsList* w = tickedWindow();
    QElapsedTimer timer;
    timer.start();
    ldxbench::beginWriteTransaction(qdb);
    for (int start = 0; start < accounts.size(); start += 10) {
        int p = 0;
        for (int i = start; i < start + 10; ++i) {
            insert.bindValue(p++, Company);
            insert.bindValue(p++, accounts.at(i));
            insert.bindValue(p++, QVariant(QMetaType::fromType<QString>()));
        }
        if (!insert.exec())
            why = "the insert failed";
    }
    qdb.commit();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    delete w;
    QApplication::processEvents();
    if (!registeredAll())
        why = "the bare statements did not register the accounts";
    db.removeRegistered();
    return seconds;
}

void registerSideBySide(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    const QStringList accounts = db.ticked();
    QStringList rows;
    for (int i = 0; i < 10; ++i)
        rows << QStringLiteral("(?, ?, 0, ?, 1)");
    QSqlQuery insert(db.cn->database());
    insert.prepare(QStringLiteral("INSERT INTO Customers (Company, Account, Invoice_Copies, Price_Band, Send_Auto_Emails) VALUES ")
                   + rows.join(QStringLiteral(", ")));
    std::vector<double> window, bare;
    std::string why;
    for (auto _ : state) {
        for (int round = 0; round < RegisterRounds && why.empty(); ++round) {
            window.push_back(registerWindowOnce(db, why));
            bare.push_back(registerBareOnce(db, insert, accounts, why));
        }
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(ldxbench::median(window));
    }
    state.counters["window_ms"] = 1000 * ldxbench::median(window);
    state.counters["bare_ms"] = 1000 * ldxbench::median(bare);
    state.counters["ratio"] = ldxbench::median(window) / ldxbench::median(bare);
}

double registerRatio(const ldxbench::Results& r, const char* name)
{
    return r.counter(std::string(name) + "/iterations:1/manual_time", "ratio");
}

void BM_AccountsOpenWindow_SQLite(benchmark::State& s) { openWindow(s, false); }
void BM_AccountsOpenBare_SQLite(benchmark::State& s) { openBare(s, false); }
void BM_Register_SQLite(benchmark::State& s) { registerSideBySide(s, false); }
BENCHMARK(BM_AccountsOpenWindow_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountsOpenBare_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Register_SQLite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AccountsOpenWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, openWindow); }
void BM_AccountsOpenBare_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, openBare); }
void BM_Register_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, registerSideBySide); }
BENCHMARK(BM_AccountsOpenWindow_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountsOpenBare_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Register_PostgreSQL)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("customers.accounts_open.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_AccountsOpenWindow_SQLite", "BM_AccountsOpenBare_SQLite"); });
LDX_HEADLINE("customers.accounts_open.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_AccountsOpenWindow_PostgreSQL", "BM_AccountsOpenBare_PostgreSQL");
});
LDX_HEADLINE("customers.register_1000.sqlite", "ratio",
             [](const ldxbench::Results& r) { return registerRatio(r, "BM_Register_SQLite"); });
LDX_HEADLINE("customers.register_1000.postgresql", "ratio",
             [](const ldxbench::Results& r) { return registerRatio(r, "BM_Register_PostgreSQL"); });

// --- the Customers window ---------------------------------------------------------------

constexpr int WindowCustomers = 5000;

// A generated company 900 of 5,000 customers; the session is its
// administrator (rights 3 and 4); every cache load synchronous.
struct WindowDatabase {
    bool postgres = false;
    ldxbench::ServerDemoDatabase server;
    ado::Connection* cn;
    QStringList accounts;

    explicit WindowDatabase(bool pg) : postgres(pg), server(pg, QStringLiteral("bench_customer_window")), cn(server.connection())
    {
        GeneratorOptions options;
        options.company = Company;
        options.products = 10;
        options.customers = WindowCustomers;
        options.ledgerRows = 0;
        DataGenerator::generate(*cn, options);
        // The start-up's language: the cache statements name the columns of language 0.
        GetSharedLanguage()->LanguageInitialise(0, QString());
        modTrace::SetTraceFilePath(QString());
        modDatabase::SetSharedConnection(cn);
        modGetRS::ClearRecordsetCache();
        modGetRS::SetForceSynchronous(true);
        modGetRS::SetGetRSCompany(Company);
        ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
        users->setFilter(QStringLiteral("Company = '900'"));
        modSession::SetSessionUserRow(users);
        ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
        types->setFilter(QStringLiteral("User_Type_Id = 2"));
        modSession::SetSessionUserTypeRow(types);
        QSqlQuery q(cn->database());
        q.exec(QStringLiteral("SELECT Account FROM %1 WHERE Company = '900' ORDER BY Account")
                   .arg(pg ? QStringLiteral("kvn.customers") : QStringLiteral("Customers")));
        while (q.next())
            accounts << q.value(0).toString();
    }
    ~WindowDatabase()
    {
        modGetRS::SetForceSynchronous(false);
        modSession::ClearSession();
        modGetRS::ClearRecordsetCache();
        modDatabase::SetSharedConnection(nullptr);
    }
};

std::unique_ptr<WindowDatabase>& currentWindow()
{
    static std::unique_ptr<WindowDatabase>* db = [] {
        static std::unique_ptr<WindowDatabase> p;
        ldxbench::atExit([] { p.reset(); });
        return &p;
    }();
    return *db;
}

WindowDatabase& windowDatabase(bool postgres)
{
    current().reset();
    auto& db = currentWindow();
    if (!db || db->postgres != postgres) {
        db.reset();
        db = std::make_unique<WindowDatabase>(postgres);
    }
    return *db;
}

frmCustomerData* openCustomers(benchmark::State& state)
{
    auto* w = new frmCustomerData;
    if (!w->LoadForm() || w->zqddCustomers->ListCount() != WindowCustomers)
        state.SkipWithError("the window did not open with every customer");
    w->show();
    return w;
}

// The cache keys the window reads besides its customer list (warm while it
// opens; the addresses and buyers load in the background as it opens).
const char* const OtherWindowKeys[] = {"Control", "Application", "Users", "User_Types", "Countries",
                                       "Product_Price_Bands", "QLA_COST_CENTRES", "Delivery_Addresses", "Buyers"};

void customersOpenWindow(benchmark::State& state, bool postgres)
{
    windowDatabase(postgres);
    for (auto _ : state) {
        state.PauseTiming();
        modGetRS::ClearRecordsetCache();
        for (const char* key : OtherWindowKeys)
            modGetRS::GetRS(QLatin1String(key));
        state.ResumeTiming();
        frmCustomerData* w = openCustomers(state);
        benchmark::DoNotOptimize(w->grab());
        delete w;
    }
}

void customersOpenBare(benchmark::State& state, bool postgres)
{
    WindowDatabase& db = windowDatabase(postgres);
    const QString text = db.cn->rewrite(modDatabase::ConvertSQL(modGetRS::StatementForKey(QStringLiteral("Customers")))).statements.first();
    for (auto _ : state) {
        QTableView view;
        view.resize(804, 505);
        QSqlQueryModel model;
        model.setQuery(text, db.cn->database());
        while (model.canFetchMore())
            model.fetchMore();
        if (model.rowCount() != WindowCustomers)
            state.SkipWithError("the bare query did not give every customer");
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}

void customersFilterKey(benchmark::State& state, bool postgres)
{
    windowDatabase(postgres);
    frmCustomerData* w = openCustomers(state);
    w->zqddCustomers->DropdownShow();
    QLineEdit* box = w->zqddCustomers->filterBox();
    const char keys[] = "Customer 1";
    int at = 0;
    for (auto _ : state) {
        QTest::keyClick(box, keys[at]);
        state.PauseTiming();
        if (++at == int(sizeof(keys)) - 1) {
            box->clear();
            at = 0;
        }
        state.ResumeTiming();
    }
    w->zqddCustomers->DropdownHide();
    delete w;
}

void customersChoose(benchmark::State& state, bool postgres)
{
    WindowDatabase& db = windowDatabase(postgres);
    frmCustomerData* w = openCustomers(state);
    int i = 0;
    for (auto _ : state) {
        w->zqddCustomers->setBoundValue(db.accounts.at(i));
        i = (i + 97) % int(db.accounts.size());
    }
    if (w->Account().isEmpty())
        state.SkipWithError("no customer was chosen");
    delete w;
}

void customersSaveWindow(benchmark::State& state, bool postgres)
{
    WindowDatabase& db = windowDatabase(postgres);
    frmCustomerData* w = openCustomers(state);
    w->zqddCustomers->setBoundValue(db.accounts.first());
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->cmdEdit_Click(0);
        copies = (copies + 1) % 10;
        w->zqnoInvoices->setValue(copies);
        state.ResumeTiming();
        // The row's save is timed; the window leaves editing outside the clock.
        if (!w->SaveRecord())
            state.SkipWithError("the save failed");
        state.PauseTiming();
        w->cmdCancel_Click();
        state.ResumeTiming();
    }
    delete w;
}

// The raw UPDATE and commit between the same untimed steps as the window's
// save (the edit begun and the box set before), so that the statements start
// from the state the window's save starts from.
void customersSaveRaw(benchmark::State& state, bool postgres)
{
    WindowDatabase& db = windowDatabase(postgres);
    frmCustomerData* w = openCustomers(state);
    w->zqddCustomers->setBoundValue(db.accounts.first());
    QSqlDatabase qdb = db.cn->database();
    QSqlQuery update(qdb);
    update.prepare(QStringLiteral("UPDATE Customers SET Invoice_Copies = ? WHERE Company = ? AND Account = ?"));
    int copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->cmdEdit_Click(0);
        copies = (copies + 1) % 10;
        w->zqnoInvoices->setValue(copies);
        state.ResumeTiming();
        ldxbench::beginWriteTransaction(qdb);
        update.bindValue(0, copies);
        update.bindValue(1, Company);
        update.bindValue(2, db.accounts.first());
        if (!update.exec())
            state.SkipWithError("the update failed");
        qdb.commit();
        state.PauseTiming();
        w->cmdCancel_Click();
        state.ResumeTiming();
    }
    delete w;
}

void BM_CustomersOpenWindow_SQLite(benchmark::State& s) { customersOpenWindow(s, false); }
void BM_CustomersOpenBare_SQLite(benchmark::State& s) { customersOpenBare(s, false); }
void BM_CustomersFilterKey_SQLite(benchmark::State& s) { customersFilterKey(s, false); }
void BM_CustomersChoose_SQLite(benchmark::State& s) { customersChoose(s, false); }
void BM_CustomersSaveWindow_SQLite(benchmark::State& s) { customersSaveWindow(s, false); }
void BM_CustomersSaveRaw_SQLite(benchmark::State& s) { customersSaveRaw(s, false); }
BENCHMARK(BM_CustomersOpenWindow_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersOpenBare_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersFilterKey_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersChoose_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersSaveWindow_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersSaveRaw_SQLite)->Unit(benchmark::kMillisecond);

void BM_CustomersOpenWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersOpenWindow); }
void BM_CustomersOpenBare_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersOpenBare); }
void BM_CustomersFilterKey_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersFilterKey); }
void BM_CustomersChoose_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersChoose); }
void BM_CustomersSaveWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersSaveWindow); }
void BM_CustomersSaveRaw_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersSaveRaw); }
BENCHMARK(BM_CustomersOpenWindow_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersOpenBare_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersFilterKey_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersChoose_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersSaveWindow_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersSaveRaw_PostgreSQL)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("customers.window_open.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_CustomersOpenWindow_SQLite", "BM_CustomersOpenBare_SQLite"); });
LDX_HEADLINE("customers.window_open.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_CustomersOpenWindow_PostgreSQL", "BM_CustomersOpenBare_PostgreSQL");
});
LDX_HEADLINE("customers.filter_keystroke.sqlite", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersFilterKey_SQLite") * 1000; });
LDX_HEADLINE("customers.filter_keystroke.postgresql", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersFilterKey_PostgreSQL") * 1000; });
LDX_HEADLINE("customers.choose.sqlite", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersChoose_SQLite") * 1000; });
LDX_HEADLINE("customers.choose.postgresql", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersChoose_PostgreSQL") * 1000; });
LDX_HEADLINE("customers.save.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_CustomersSaveWindow_SQLite", "BM_CustomersSaveRaw_SQLite"); });
LDX_HEADLINE("customers.save.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_CustomersSaveWindow_PostgreSQL", "BM_CustomersSaveRaw_PostgreSQL");
});

} // namespace
