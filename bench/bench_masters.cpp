// The list-and-edit window base side by side with bare Qt, each pair of
// sides in turns within one run (sideBySide): opening a list of 10,000
// generated products (LoadForm, shown and painted) against its statement
// into a bare QTableView (all rows fetched, painted); a re-sort and a
// RestorePosition of that list (ms); Save of a new and of a changed price
// band (the click: checks, transaction, the list after it) against the raw
// statements and commit through QSqlQuery (the new band's uniqueness check
// and INSERT; the changed band's UPDATE), on SQLite and on PostgreSQL.

#include "BenchMain.h"
#include "BenchServerDatabase.h"
#include "GeneratedCompany.h"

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

// The demo database plus a generated company 900 of 10,000 products; the
// session is company 001's administrator.
GeneratorOptions productOptions()
{
    GeneratorOptions options;
    options.products = Products;
    options.customers = 10;
    options.ledgerRows = 100;
    return options;
}

struct Database {
    bool postgres = false;
    ldxbench::ServerDemoDatabase server;
    ado::Connection* cn;

    explicit Database(bool pg)
        : postgres(pg),
          server(pg, QStringLiteral("bench_masters"), ldxbench::generatorKey(productOptions()),
                 [](ado::Connection& c) { DataGenerator::generate(c, productOptions()); }),
          cn(server.connection())
    {
        ldxbench::StartDemoSession(cn);
    }
    ~Database()
    {
        modSession::ClearSession();
        modGetRS::ClearRecordsetCache();
        modDatabase::SetSharedConnection(nullptr);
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

// The list opened (LoadForm, shown and painted) against its statement into a
// bare QTableView of the window's size (all rows fetched, painted); the
// list has no cache key, so both read it each time.
void BM_ListOpen(benchmark::State& state)
{
    Database& db = database(false);
    QSize size;
    {
        frmBenchProducts probe;
        probe.LoadForm();
        ldxbench::showPainted(probe);
        size = probe.size();
    }
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmBenchProducts> w;
            span.start();
            w = std::make_unique<frmBenchProducts>();
            const bool loaded = w->LoadForm();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            return loaded || span.fail("the list did not open");
        },
        ldxbench::whole([&] { return ldxbench::bareView(*db.cn, ListSql.arg(QStringLiteral("Products")), {}, size) == Products; }));
}
LDX_SIDE_BY_SIDE(BM_ListOpen);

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

void typeNewBand(BenchBands& w)
{
    w.cmdAdd_Click();
    w.txtBand->setText(QStringLiteral("Q"));
    w.txtName->setText(QStringLiteral("Bench band"));
}

int bandsNamed(Database& db, const QString& band, const QString& name)
{
    return int(modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From KVN.Product_Price_Bands Where Company = '001' And Price_Band = ? And Band_Name = ?"),
        {band, name})));
}

// The new band leaves the database and the list again.
void dropNewBand(Database& db, BenchBands& w)
{
    db.cn->Execute(QStringLiteral("Delete From KVN.Product_Price_Bands Where Company = '001' And Price_Band = 'Q'"));
    w.RefreshList(false, true);
}

// Save of a new band (cmdSave_Click: the checks, the transaction, the list
// after it), the band added and typed untimed before and deleted again
// untimed after, against the raw uniqueness check (any letter case), the
// INSERT and commit.
void saveNew(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    BenchBands w;
    w.LoadForm();
    w.show();
    QSqlDatabase qdb = db.cn->database();
    QSqlQuery check(qdb);
    check.prepare(QStringLiteral("SELECT COUNT(*) FROM Product_Price_Bands WHERE Company = ? AND UPPER(Price_Band) = ?"));
    QSqlQuery insert(qdb);
    insert.prepare(QStringLiteral("INSERT INTO Product_Price_Bands (Company, Price_Band, Band_Name) VALUES (?, ?, ?)"));
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            typeNewBand(w);
            span.time([&] {
                w.cmdSave_Click();
                return true;
            });
            const bool saved = bandsNamed(db, QStringLiteral("Q"), QStringLiteral("Bench band")) == 1;
            dropNewBand(db, w);
            return saved || span.fail("the save failed");
        },
        [&](ldxbench::Span& span) {
            const bool inserted = span.time([&] {
                check.addBindValue(QStringLiteral("001"));
                check.addBindValue(QStringLiteral("Q"));
                const bool unique = check.exec() && check.next() && check.value(0).toInt() == 0;
                check.finish();
                if (!unique)
                    return false;
                ldxbench::beginWriteTransaction(qdb);
                insert.addBindValue(QStringLiteral("001"));
                insert.addBindValue(QStringLiteral("Q"));
                insert.addBindValue(QStringLiteral("Bench band"));
                const bool ok = insert.exec();
                return qdb.commit() && ok;
            });
            const bool saved = inserted && bandsNamed(db, QStringLiteral("Q"), QStringLiteral("Bench band")) == 1;
            dropNewBand(db, w);
            return saved || span.fail("the raw insert failed");
        });
}

// Save of a changed band name (cmdSave_Click), Edit and the name typed
// untimed before, against the raw UPDATE and commit (of another band: the
// window's row stays the window's).
void saveChanged(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    BenchBands w;
    w.LoadForm();
    w.show();
    QSqlDatabase qdb = db.cn->database();
    QSqlQuery update(qdb);
    update.prepare(QStringLiteral("UPDATE Product_Price_Bands SET Band_Name = ? WHERE Company = ? AND Price_Band = ?"));
    int n = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            w.cmdEdit_Click();
            const QString name = QStringLiteral("Retail %1").arg(++n);
            w.txtName->setText(name);
            span.time([&] {
                w.cmdSave_Click();
                return true;
            });
            return bandsNamed(db, QStringLiteral("A"), name) == 1 || span.fail("the save failed");
        },
        [&](ldxbench::Span& span) {
            const QString name = QStringLiteral("Trade %1").arg(++n);
            const bool updated = span.time([&] {
                ldxbench::beginWriteTransaction(qdb);
                update.addBindValue(name);
                update.addBindValue(QStringLiteral("001"));
                update.addBindValue(QStringLiteral("B"));
                const bool ok = update.exec() && update.numRowsAffected() == 1;
                return qdb.commit() && ok;
            });
            return updated || span.fail("the update failed");
        });
}

void BM_SaveNew_SQLite(benchmark::State& s) { saveNew(s, false); }
void BM_SaveChanged_SQLite(benchmark::State& s) { saveChanged(s, false); }
LDX_SIDE_BY_SIDE(BM_SaveNew_SQLite);
LDX_SIDE_BY_SIDE(BM_SaveChanged_SQLite);

void BM_SaveNew_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveNew); }
void BM_SaveChanged_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveChanged); }
LDX_SIDE_BY_SIDE(BM_SaveNew_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_SaveChanged_PostgreSQL);

LDX_HEADLINE("masters.list_open", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_ListOpen"); });
LDX_HEADLINE("masters.resort", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_ListResort") * 1e3; });
LDX_HEADLINE("masters.restore_position", "ms", [](const ldxbench::Results& r) { return r.seconds("BM_RestorePosition") * 1e3; });
LDX_HEADLINE("masters.save_new.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveNew_SQLite"); });
LDX_HEADLINE("masters.save_changed.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveChanged_SQLite"); });
LDX_HEADLINE("masters.save_new.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveNew_PostgreSQL"); });
LDX_HEADLINE("masters.save_changed.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveChanged_PostgreSQL"); });

} // namespace
