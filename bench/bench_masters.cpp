// The list-and-edit window base side by side with bare Qt in one run:
// opening a list of 10,000 generated products to its first painted page
// against a QTableView on a QSqlQueryModel of the same SQL (all rows
// fetched); a re-sort and a RestorePosition of that list; SaveRecord of a
// new and of a changed price band against the raw statements and commit
// through QSqlQuery (the new band's uniqueness check and INSERT; the changed
// band's UPDATE), both between the same untimed steps of the window, on
// SQLite and on PostgreSQL.

#include "BenchMain.h"
#include "BenchServerDatabase.h"

#include "DataGenerator.h"
#include "SchemaBuilder.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "customers/frmProductPriceBands.h"
#include "masters/frmListEdit.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/LoginStore.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsListGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

constexpr int Products = 10000;
const QString ListSql = QStringLiteral(
    "Select Product_Code, Product_Name, Product_Group_Id, Status From %1 Where Company = '900'");

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The demo database plus a generated company 900 of 10,000 products; the
// session is company 001's administrator.
struct Database {
    bool postgres = false;
    QString dbname;
    std::unique_ptr<ado::Connection> cn;

    explicit Database(bool pg) : postgres(pg)
    {
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        const QString folder = QString::fromStdString(ldxbench::scratchFolder());
        ado::DataSource source;
        source.alias = QStringLiteral("BENCHDB");
        if (postgres) {
            dbname = QStringLiteral("bench_masters");
            ldxbench::postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname).toStdString());
            ldxbench::postgresAdminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(dbname).toStdString());
            source.driver = QStringLiteral("postgresql");
            source.host = env("LDX_TEST_PGHOST");
            source.port = env("LDX_TEST_PGPORT").toInt();
            source.dbname = dbname;
        } else {
            source.driver = QStringLiteral("sqlite");
            source.path = folder + QStringLiteral("/masters.db");
            QFile::remove(source.path);
            QFile(source.path).open(QIODevice::WriteOnly);
        }
        const QString connections = folder + QStringLiteral("/masters-connections.ini");
        QFile::remove(connections);
        ado::ConnectionsFile::registerAlias(source, connections);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(connections));
        const QString login = folder + QStringLiteral("/masters-login.ini");
        ado::LoginStore::write({postgres ? env("LDX_TEST_PGUSER") : QString(), QString()}, {QStringLiteral("sa"), QString()}, login);
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(login));
        if (!modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=BENCHDB;")))
            throw std::runtime_error("cannot open the benchmark database");
        SchemaBuilder::createSchema(*cn);
        SchemaBuilder::loadDemo(*cn);
        GeneratorOptions options;
        options.products = Products;
        options.customers = 10;
        options.ledgerRows = 100;
        DataGenerator::generate(*cn, options);
        ldxbench::StartDemoSession(cn.get());
    }
    ~Database()
    {
        modSession::ClearSession();
        modGetRS::ClearRecordsetCache();
        modDatabase::SetSharedConnection(nullptr);
        cn.reset();
        if (postgres)
            ldxbench::postgresAdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname).toStdString());
    }
};

// The one database of the run; it ends before the application does.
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

// A list window on the base over the generated products.
class frmBenchProducts : public frmListEdit {
public:
    frmBenchProducts() : frmListEdit(InPlace)
    {
        setObjectName(QStringLiteral("frmBenchProducts"));
        resize(900, 600);
    }

protected:
    Caption Title() const override { return {QStringLiteral("LitBench"), QStringLiteral("Products")}; }
    int RightNumber() const override { return 11; }
    ado::RecordsetPtr ListRecordset(bool) override
    {
        auto rs = std::make_shared<ado::Recordset>();
        rs->setCursorLocation(ado::adUseClient);
        rs->Open(ListSql.arg(QStringLiteral("KVN.Products")), modDatabase::GetSharedConnection(), ado::adOpenStatic,
                 ado::LockTypeEnum(LockType()));
        return rs;
    }
    QString KeyField() const override { return QStringLiteral("Product_Code"); }
    QString DefaultSort() const override { return QStringLiteral("[Product_Code] Asc"); }
    std::vector<ListColumn> ListColumns() const override
    {
        return {{QStringLiteral("Product_Code"), nullptr, 1800}, {QStringLiteral("Product_Name"), nullptr, 4500},
                {QStringLiteral("Status"), nullptr, 900}};
    }
};

void BM_ListOpenWindow(benchmark::State& state)
{
    database(false);
    for (auto _ : state) {
        auto w = std::make_unique<frmBenchProducts>();
        if (!w->LoadForm())
            state.SkipWithError("the list did not open");
        w->show();
        benchmark::DoNotOptimize(w->grab());
    }
}
BENCHMARK(BM_ListOpenWindow)->Unit(benchmark::kMillisecond);

void BM_ListOpenBare(benchmark::State& state)
{
    Database& db = database(false);
    for (auto _ : state) {
        QTableView view;
        view.resize(900, 600);
        QSqlQueryModel model;
        model.setQuery(ListSql.arg(QStringLiteral("Products")), db.cn->database());
        while (model.canFetchMore())
            model.fetchMore();
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_ListOpenBare)->Unit(benchmark::kMillisecond);

void BM_ListResort(benchmark::State& state)
{
    database(false);
    frmBenchProducts w;
    w.LoadForm();
    w.show();
    int order = 1;
    for (auto _ : state) {
        order = 3 - order;
        w.ListGrid->SetSort(1, order);
        w.RefreshList(true, false);
        benchmark::DoNotOptimize(w.fgData->textMatrix(1, 0));
    }
}
BENCHMARK(BM_ListResort)->Unit(benchmark::kMillisecond);

void BM_RestorePosition(benchmark::State& state)
{
    database(false);
    frmBenchProducts w;
    w.LoadForm();
    w.show();
    w.fgData->setRow(w.fgData->rows() - 2);
    w.RememberPosition();
    for (auto _ : state) {
        w.fgData->setRow(1);
        w.RestorePosition();
    }
}
BENCHMARK(BM_RestorePosition)->Unit(benchmark::kMillisecond);

// --- saving a band --------------------------------------------------------------------

class BenchBands : public frmProductPriceBands {
public:
    using frmProductPriceBands::frmProductPriceBands;
};

// Both sides of a save run between the same untimed steps of the window
// (the band added or edited and typed before, the list read again after), so
// that the raw statements start from the state the window's save starts from:
// measured, the steps between make the same raw statements about twice as
// slow as in a loop of their own.

void typeNewBand(BenchBands& w)
{
    w.cmdAdd_Click();
    w.txtBand->setText(QStringLiteral("Q"));
    w.txtName->setText(QStringLiteral("Bench band"));
}

// The new band leaves the database and the list again.
void dropNewBand(Database& db, BenchBands& w)
{
    db.cn->Execute(QStringLiteral("Delete From KVN.Product_Price_Bands Where Company = '001' And Price_Band = 'Q'"));
    w.RefreshList(false, true);
}

void saveNewWindow(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    BenchBands w;
    w.LoadForm();
    w.show();
    for (auto _ : state) {
        // SaveRecord is timed; the band is added and typed outside the clock.
        state.PauseTiming();
        typeNewBand(w);
        state.ResumeTiming();
        if (!w.SaveRecord())
            state.SkipWithError("the save failed");
        state.PauseTiming();
        w.SetEditMode(false, false);
        dropNewBand(db, w);
        state.ResumeTiming();
    }
}

void saveNewRaw(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    BenchBands w;
    w.LoadForm();
    w.show();
    QSqlDatabase qdb = db.cn->database();
    // The code is checked for uniqueness (any letter case) before the save, as the window does.
    QSqlQuery check(qdb);
    check.prepare(QStringLiteral("SELECT COUNT(*) FROM Product_Price_Bands WHERE Company = ? AND UPPER(Price_Band) = ?"));
    QSqlQuery insert(qdb);
    insert.prepare(QStringLiteral("INSERT INTO Product_Price_Bands (Company, Price_Band, Band_Name) VALUES (?, ?, ?)"));
    for (auto _ : state) {
        state.PauseTiming();
        typeNewBand(w);
        state.ResumeTiming();
        check.addBindValue(QStringLiteral("001"));
        check.addBindValue(QStringLiteral("Q"));
        if (!check.exec() || !check.next() || check.value(0).toInt() != 0)
            state.SkipWithError("the check failed");
        check.finish();
        ldxbench::beginWriteTransaction(qdb);
        insert.addBindValue(QStringLiteral("001"));
        insert.addBindValue(QStringLiteral("Q"));
        insert.addBindValue(QStringLiteral("Bench band"));
        if (!insert.exec())
            state.SkipWithError("the insert failed");
        qdb.commit();
        state.PauseTiming();
        // The window's added row is dropped; the inserted one leaves as the window's does.
        w.cmdCancel_Click();
        dropNewBand(db, w);
        state.ResumeTiming();
    }
}

void saveChangedWindow(benchmark::State& state, bool postgres)
{
    database(postgres);
    BenchBands w;
    w.LoadForm();
    w.show();
    int n = 0;
    for (auto _ : state) {
        // SaveRecord is timed; the edit (its re-read of the row) and the typing are outside the clock.
        state.PauseTiming();
        w.cmdEdit_Click();
        w.txtName->setText(QStringLiteral("Retail %1").arg(++n));
        state.ResumeTiming();
        if (!w.SaveRecord())
            state.SkipWithError("the save failed");
        state.PauseTiming();
        w.SetEditMode(false, false);
        state.ResumeTiming();
    }
}

void saveChangedRaw(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    BenchBands w;
    w.LoadForm();
    w.show();
    QSqlDatabase qdb = db.cn->database();
    QSqlQuery update(qdb);
    update.prepare(QStringLiteral("UPDATE Product_Price_Bands SET Band_Name = ? WHERE Company = ? AND Price_Band = ?"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.cmdEdit_Click();
        const QString name = QStringLiteral("Retail %1").arg(++n);
        w.txtName->setText(name);
        state.ResumeTiming();
        ldxbench::beginWriteTransaction(qdb);
        update.addBindValue(name);
        update.addBindValue(QStringLiteral("001"));
        update.addBindValue(QStringLiteral("A"));
        if (!update.exec())
            state.SkipWithError("the update failed");
        qdb.commit();
        state.PauseTiming();
        w.cmdCancel_Click();
        state.ResumeTiming();
    }
}

void BM_SaveNewWindow_SQLite(benchmark::State& s) { saveNewWindow(s, false); }
void BM_SaveNewRaw_SQLite(benchmark::State& s) { saveNewRaw(s, false); }
void BM_SaveChangedWindow_SQLite(benchmark::State& s) { saveChangedWindow(s, false); }
void BM_SaveChangedRaw_SQLite(benchmark::State& s) { saveChangedRaw(s, false); }
BENCHMARK(BM_SaveNewWindow_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNewRaw_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChangedWindow_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChangedRaw_SQLite)->Unit(benchmark::kMicrosecond);

void BM_SaveNewWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveNewWindow); }
void BM_SaveNewRaw_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveNewRaw); }
void BM_SaveChangedWindow_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveChangedWindow); }
void BM_SaveChangedRaw_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveChangedRaw); }
BENCHMARK(BM_SaveNewWindow_PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveNewRaw_PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChangedWindow_PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChangedRaw_PostgreSQL)->Unit(benchmark::kMicrosecond);

LDX_HEADLINE("masters.list_open", "ratio", [](const ldxbench::Results& r) { return r.ratio("BM_ListOpenWindow", "BM_ListOpenBare"); });
LDX_HEADLINE("masters.resort", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_ListResort") * 1e3; });
LDX_HEADLINE("masters.restore_position", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_RestorePosition") * 1e3; });
LDX_HEADLINE("masters.save_new.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_SaveNewWindow_SQLite", "BM_SaveNewRaw_SQLite"); });
LDX_HEADLINE("masters.save_changed.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_SaveChangedWindow_SQLite", "BM_SaveChangedRaw_SQLite"); });
LDX_HEADLINE("masters.save_new.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.ratio("BM_SaveNewWindow_PostgreSQL", "BM_SaveNewRaw_PostgreSQL"); });
LDX_HEADLINE("masters.save_changed.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_SaveChangedWindow_PostgreSQL", "BM_SaveChangedRaw_PostgreSQL");
});

} // namespace
