// The customers' registration window and the Customers window side by side
// with bare Qt, each pair of sides in turns within one run (sideBySide), on
// SQLite and on PostgreSQL:
// - the list of accounts to register (5,000 unregistered customer accounts
//   among 20,000 of the subledger) opened, shown and painted, against its
//   statement into a bare QTableView (all rows fetched, painted);
// - the registration of 1,000 ticked accounts (OK) against the same
//   multi-row INSERT statements in one transaction;
// - the Customers window on 5,000 customers opened, shown and painted, at
//   the first open of a session and at later opens, against a bare
//   QTableView of the customers (and, at the first open, the statements of
//   the keys the window reads);
// - one keystroke in the list's filter box and choosing a customer (ms);
// - Save of a customer's row against the raw UPDATE in one transaction.

#include "BenchMain.h"
#include "BenchServerDatabase.h"
#include "GeneratedCompany.h"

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

    static GeneratorOptions options()
    {
        GeneratorOptions o;
        o.company = Company;
        o.products = 10;
        o.customers = Registered;
        o.ledgerRows = 0;
        o.accounts = ToRegister * 5 / 4; // four in five are customers
        return o;
    }

    explicit Database(bool pg)
        : postgres(pg),
          server(pg, QStringLiteral("bench_customers"), ldxbench::generatorKey(options()),
                 [](ado::Connection& c) { DataGenerator::generate(c, options()); }),
          cn(server.connection())
    {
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

// The list as the Customers window opens it (Load, then shown and painted),
// against its statement through QtSql into a bare QTableView of the list's
// size, every row fetched, shown and painted; both warm (the list has no
// cache key: each opening sends its statement).
void openSideBySide(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    const QString sql = modDatabase::ConvertSQL(frmAccountsList::AccountsSQL(false, modLDX::GetSubledgerList(false)));
    const QString text = db.cn->rewrite(sql).statements.first();
    QSize size;
    {
        frmAccountsList probe;
        probe.Load(false);
        ldxbench::showPainted(probe);
        size = probe.size();
    }
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmAccountsList> w;
            span.start();
            w = std::make_unique<frmAccountsList>();
            const bool loaded = w->Load(false);
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            return (loaded && w->fgData->rows() == ToRegister + 1) || span.fail("the list did not open with every account");
        },
        ldxbench::whole([&] {
            return ldxbench::bareView(*db.cn, text, {Company + QStringLiteral("_______00")}, size) == ToRegister;
        }));
}

// --- registering ----------------------------------------------------------------------

// The list opened with its first 1,000 accounts ticked: the window's
// untimed steps before its OK.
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

// The window's OK (the list opened and ticked before it, untimed) against
// the same multi-row INSERT statements with the same rows, prepared once and
// kept, in one write transaction; after each side the registered accounts
// are checked and removed, untimed.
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
    QSqlDatabase qdb = db.cn->database();
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            QPointer<frmAccountsList> w(tickedWindow());
            span.time([&] {
                w->cmdOK_Click();
                return true;
            });
            QApplication::processEvents();
            delete w.data();
            const bool all = registeredAll();
            db.removeRegistered();
            return all || span.fail("the accounts were not registered");
        },
        [&](ldxbench::Span& span) {
            bool inserted = true;
            span.time([&] {
                ldxbench::beginWriteTransaction(qdb);
                for (int start = 0; start < accounts.size(); start += 10) {
                    int p = 0;
                    for (int i = start; i < start + 10; ++i) {
                        insert.bindValue(p++, Company);
                        insert.bindValue(p++, accounts.at(i));
                        insert.bindValue(p++, QVariant(QMetaType::fromType<QString>()));
                    }
                    inserted = insert.exec() && inserted;
                }
                return qdb.commit();
            });
            const bool all = inserted && registeredAll();
            db.removeRegistered();
            return all || span.fail("the bare statements did not register the accounts");
        });
}

void BM_AccountsOpen_SQLite(benchmark::State& s) { openSideBySide(s, false); }
void BM_Register_SQLite(benchmark::State& s) { registerSideBySide(s, false); }
LDX_SIDE_BY_SIDE(BM_AccountsOpen_SQLite);
LDX_SIDE_BY_SIDE(BM_Register_SQLite);

void BM_AccountsOpen_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, openSideBySide); }
void BM_Register_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, registerSideBySide); }
LDX_SIDE_BY_SIDE(BM_AccountsOpen_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_Register_PostgreSQL);

LDX_HEADLINE("customers.accounts_open.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_AccountsOpen_SQLite"); });
LDX_HEADLINE("customers.accounts_open.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_AccountsOpen_PostgreSQL"); });
LDX_HEADLINE("customers.register_1000.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Register_SQLite"); });
LDX_HEADLINE("customers.register_1000.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Register_PostgreSQL"); });

// --- the Customers window ---------------------------------------------------------------

constexpr int WindowCustomers = 5000;

// A generated company 900 of 5,000 customers; the session is its
// administrator (rights 3 and 4); every cache load synchronous.
struct WindowDatabase {
    bool postgres = false;
    ldxbench::ServerDemoDatabase server;
    ado::Connection* cn;
    QStringList accounts;

    static GeneratorOptions options()
    {
        GeneratorOptions o;
        o.company = Company;
        o.products = 10;
        o.customers = WindowCustomers;
        o.ledgerRows = 0;
        return o;
    }

    explicit WindowDatabase(bool pg)
        : postgres(pg),
          server(pg, QStringLiteral("bench_customer_window"), ldxbench::generatorKey(options()),
                 [](ado::Connection& c) { DataGenerator::generate(c, options()); }),
          cn(server.connection())
    {
        // The start-up's language: the cache statements name the columns of language 0.
        GetSharedLanguage()->LanguageInitialise(0, QString());
        modTrace::SetTraceFilePath(QString());
        activate();
        QSqlQuery q(cn->database());
        q.exec(QStringLiteral("SELECT Account FROM %1 WHERE Company = '900' ORDER BY Account")
                   .arg(pg ? QStringLiteral("kvn.customers") : QStringLiteral("Customers")));
        while (q.next())
            accounts << q.value(0).toString();
    }
    // The session of the company on this connection, the cache empty (again
    // after the registrations' database, which ends its own session, ran
    // between this database's runs).
    void activate()
    {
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
    const bool registrations = bool(current());
    current().reset();
    auto& db = currentWindow();
    if (!db || db->postgres != postgres) {
        db.reset();
        db = std::make_unique<WindowDatabase>(postgres);
    } else if (registrations) {
        db->activate();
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

// The cache keys the window reads.
const QStringList WindowKeys = {QStringLiteral("Control"),             QStringLiteral("Application"),
                                QStringLiteral("Users"),               QStringLiteral("User_Types"),
                                QStringLiteral("Customers"),           QStringLiteral("Countries"),
                                QStringLiteral("Product_Price_Bands"), QStringLiteral("QLA_COST_CENTRES"),
                                QStringLiteral("Delivery_Addresses"),  QStringLiteral("Buyers")};

// Opening the window (LoadForm, shown and painted) against the bare side: a
// bare QTableView of the window's size on a model of the customers, shown
// and painted. The window takes the customers from the cache, where the
// session's start put them (ldxbench::startOfSessionCache); the bare side
// keeps its model of them in memory too, filled before the timing. At the
// first open of a session the window reads the keys it needs beyond those
// (its lists' loads synchronous here), and the bare side sends the same
// keys' statements with every value copied; at later opens both have them.
void customersOpen(benchmark::State& state, bool postgres, bool first)
{
    WindowDatabase& db = windowDatabase(postgres);
    QSize size;
    const std::vector<ldxbench::BareStatement> keys = ldxbench::keysLoadedBy(*db.cn, WindowKeys, [&] {
        std::unique_ptr<frmCustomerData> probe(openCustomers(state));
        ldxbench::showPainted(*probe);
        size = probe->size();
    });
    const auto customers = ldxbench::keptModel(*db.cn, ldxbench::keyStatement(*db.cn, QStringLiteral("Customers")));
    // Each key's statement prepared once and kept, as the window's connection keeps it.
    ldxbench::KeptBareStatements kept(*db.cn);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (first)
                ldxbench::startOfSessionCache();
            std::unique_ptr<frmCustomerData> w;
            span.start();
            w = std::make_unique<frmCustomerData>();
            const bool loaded = w->LoadForm();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            return (loaded && w->zqddCustomers->ListCount() == WindowCustomers)
                   || span.fail("the window did not open with every customer");
        },
        ldxbench::whole([&] {
            if (first && kept.rows(keys) < 0)
                return false;
            return customers && ldxbench::bareView(*customers, size) == WindowCustomers;
        }));
    state.counters["keys_read"] = first ? double(keys.size()) : 0.0;
}

void customersOpenFirst(benchmark::State& state, bool postgres) { customersOpen(state, postgres, true); }
void customersOpenLater(benchmark::State& state, bool postgres) { customersOpen(state, postgres, false); }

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

// Save (cmdSave_Click: the row written in its transaction and edit mode
// left) after the window's untimed steps (Edit, the number of invoice copies
// typed), against the raw UPDATE in one write transaction, prepared once,
// on the next customer's row (the window's row stays the window's).
void customersSave(benchmark::State& state, bool postgres)
{
    WindowDatabase& db = windowDatabase(postgres);
    std::unique_ptr<frmCustomerData> w(openCustomers(state));
    const QString account = db.accounts.first();
    w->zqddCustomers->setBoundValue(account);
    QSqlDatabase qdb = db.cn->database();
    QSqlQuery update(qdb);
    update.prepare(QStringLiteral("UPDATE Customers SET Invoice_Copies = ? WHERE Company = ? AND Account = ?"));
    const QString other = db.accounts.at(1);
    const auto stored = [&](const QString& a) {
        return int(modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("SELECT Invoice_Copies FROM KVN.Customers WHERE Company = ? AND Account = ?"), {Company, a})));
    };
    int copies = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            copies = (copies + 1) % 10;
            w->cmdEdit_Click(0);
            w->zqnoInvoices->setValue(copies);
            span.time([&] {
                w->cmdSave_Click();
                return true;
            });
            return stored(account) == copies || span.fail("the save did not store the row");
        },
        [&](ldxbench::Span& span) {
            copies = (copies + 1) % 10;
            const bool updated = span.time([&] {
                ldxbench::beginWriteTransaction(qdb);
                update.bindValue(0, copies);
                update.bindValue(1, Company);
                update.bindValue(2, other);
                const bool ok = update.exec() && update.numRowsAffected() == 1;
                return qdb.commit() && ok;
            });
            return (updated && stored(other) == copies) || span.fail("the update failed");
        });
}

void BM_CustomersOpenFirst_SQLite(benchmark::State& s) { customersOpenFirst(s, false); }
void BM_CustomersOpenLater_SQLite(benchmark::State& s) { customersOpenLater(s, false); }
void BM_CustomersFilterKey_SQLite(benchmark::State& s) { customersFilterKey(s, false); }
void BM_CustomersChoose_SQLite(benchmark::State& s) { customersChoose(s, false); }
void BM_CustomersSave_SQLite(benchmark::State& s) { customersSave(s, false); }
LDX_SIDE_BY_SIDE(BM_CustomersOpenFirst_SQLite);
LDX_SIDE_BY_SIDE(BM_CustomersOpenLater_SQLite);
BENCHMARK(BM_CustomersFilterKey_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersChoose_SQLite)->Unit(benchmark::kMillisecond);
LDX_SIDE_BY_SIDE(BM_CustomersSave_SQLite);

void BM_CustomersOpenFirst_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersOpenFirst); }
void BM_CustomersOpenLater_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersOpenLater); }
void BM_CustomersFilterKey_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersFilterKey); }
void BM_CustomersChoose_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersChoose); }
void BM_CustomersSave_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, customersSave); }
LDX_SIDE_BY_SIDE(BM_CustomersOpenFirst_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_CustomersOpenLater_PostgreSQL);
BENCHMARK(BM_CustomersFilterKey_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomersChoose_PostgreSQL)->Unit(benchmark::kMillisecond);
LDX_SIDE_BY_SIDE(BM_CustomersSave_PostgreSQL);

// The first open of a session under the old name; the later opens beside it.
LDX_HEADLINE("customers.window_open.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_CustomersOpenFirst_SQLite"); });
LDX_HEADLINE("customers.window_open.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_CustomersOpenFirst_PostgreSQL"); });
LDX_HEADLINE("customers.window_open_later.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_CustomersOpenLater_SQLite"); });
LDX_HEADLINE("customers.window_open_later.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_CustomersOpenLater_PostgreSQL"); });
LDX_HEADLINE("customers.filter_keystroke.sqlite", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersFilterKey_SQLite") * 1000; });
LDX_HEADLINE("customers.filter_keystroke.postgresql", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersFilterKey_PostgreSQL") * 1000; });
LDX_HEADLINE("customers.choose.sqlite", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersChoose_SQLite") * 1000; });
LDX_HEADLINE("customers.choose.postgresql", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_CustomersChoose_PostgreSQL") * 1000; });
LDX_HEADLINE("customers.save.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_CustomersSave_SQLite"); });
LDX_HEADLINE("customers.save.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_CustomersSave_PostgreSQL"); });

} // namespace
