// The Products window on a generated company of 10,000 products, 4 price
// bands and 3 prices per band (the last in the future for a tenth of them),
// side by side with bare Qt in one run: opening the window to its first
// painted page against a QTableView on a QSqlQueryModel of the same SQL with
// every row fetched, on SQLite and on PostgreSQL; then one type-ahead
// keystroke, a status-filter change, a header sort and a full reload.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modDatabase.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "products/frmProducts.h"
#include "products/frmProductsPopup.h"
#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqCheckBox.h"
#include "core/modGetRS.h"
#include "core/modCacheLookup.h"
#include "shell/LDXProdCode.h"

#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

constexpr int Products = 10000;
const QSize WindowSize(1200, 700);

std::unique_ptr<ldxbench::GeneratedCompany>& current()
{
    static std::unique_ptr<ldxbench::GeneratedCompany> company;
    return company;
}

// The 10,000 products of the list and editor figures, or a few products
// with many prices for the price grid and the price save.
enum class Data { Products, Prices };

ldxbench::GeneratedCompany& company(bool pg, Data data = Data::Products)
{
    auto& c = current();
    static Data made = Data::Products;
    const bool isPg = c && c->target.kind == DbTarget::Kind::PostgreSQL;
    if (!c || isPg != pg || made != data) {
        c.reset();
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        GeneratorOptions options;
        options.company = QStringLiteral("950");
        options.products = Products;
        options.customers = 10;
        options.ledgerRows = 100;
        options.priceBands = 4;
        options.pricesPerBand = 3;
        if (data == Data::Prices) {
            // 35 bands of 6 prices: 210 rows a product, all started.
            options.company = QStringLiteral("952");
            options.products = 40;
            options.priceBands = 35;
            options.pricesPerBand = 6;
        }
        made = data;
        // Released while the application still exists.
        static const bool cleanup = (qAddPostRoutine([] { current().reset(); }), true);
        (void)cleanup;
        c = ldxbench::makeGeneratedCompany(pg, options, data == Data::Prices ? QStringLiteral("prices") : QStringLiteral("products"));
        ldxbench::useGeneratedCompany(*c, 1);
    }
    return *c;
}

std::unique_ptr<frmProducts> openWindow()
{
    auto w = std::make_unique<frmProducts>();
    if (!w->LoadForm())
        return nullptr;
    w->resize(WindowSize);
    w->show();
    return w;
}

void BM_ProductsOpen(benchmark::State& state, bool pg)
{
    company(pg);
    for (auto _ : state) {
        auto w = openWindow();
        if (!w) {
            state.SkipWithError("the list did not open");
            break;
        }
        benchmark::DoNotOptimize(w->grab());
    }
}
BENCHMARK_CAPTURE(BM_ProductsOpen, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_ProductsOpen, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A statement of the back end with its values into a model, every row
// fetched; false (the benchmark skipped) when it fails.
bool fillModel(QSqlQueryModel& model, ldxbench::GeneratedCompany& c, const QString& sql, const QVariantList& values,
               benchmark::State& state)
{
    QSqlQuery query(c.cn->database());
    query.setForwardOnly(false);
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(c.cn->bindValue(v));
    if (!query.exec()) {
        state.SkipWithError(query.lastError().text().toStdString().c_str());
        return false;
    }
    model.setQuery(std::move(query));
    while (model.canFetchMore())
        model.fetchMore();
    return true;
}

// The window's statement with its values, through the back end's rewrite.
void BM_BareOpen(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    QStringList bands;
    for (int b = 0; b < 4; ++b)
        bands << QString(QChar(u'A' + b));
    const frmProducts::ListQuery q = frmProducts::BuildListQuery(
        bands, c.company, frmProducts::NewThreshold(modDatabase::GetServerDateTime(), 30));
    const QString sql = c.cn->rewrite(q.sql).statements.first();
    for (auto _ : state) {
        QTableView view;
        view.resize(WindowSize);
        QSqlQueryModel model;
        if (!fillModel(model, c, sql, q.values, state))
            break;
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK_CAPTURE(BM_BareOpen, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_BareOpen, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One keystroke of the type-ahead search (the codes P0000001 ...).
void BM_TypeAhead(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    const QString typed = QStringLiteral("P0009999");
    int i = 0;
    for (auto _ : state) {
        w->fgData->typeAhead(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(w->fgData->row());
    }
}
BENCHMARK(BM_TypeAhead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_StatusFilter(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    int i = 0;
    for (auto _ : state) {
        w->zqddStatus->SetGridFromValue(i++ % 3, ddcrChangedByUser);
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->fgData->rows());
    }
}
BENCHMARK(BM_StatusFilter)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_HeaderSort(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    const int name = w->fgData->colIndex(QStringLiteral("Product_Name"));
    for (auto _ : state) {
        w->HeaderClick(name);
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->fgData->textMatrix(2, name));
    }
}
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_FullReload(benchmark::State& state)
{
    company(false);
    auto w = openWindow();
    for (auto _ : state) {
        if (!w->RefreshData()) {
            state.SkipWithError("the reload failed");
            break;
        }
        benchmark::DoNotOptimize(w->fgData->rows());
    }
}
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond)->MinTime(1.0);

LDX_HEADLINE("products.list_open_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_ProductsOpen/sqlite/min_time:2.000") / r.seconds("BM_BareOpen/sqlite/min_time:2.000");
});
LDX_HEADLINE("products.list_open_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_ProductsOpen/postgresql/min_time:2.000") / r.seconds("BM_BareOpen/postgresql/min_time:2.000");
});
LDX_HEADLINE("products.type_ahead_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_TypeAhead/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("products.status_filter_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StatusFilter/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("products.header_sort_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_HeaderSort/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("products.full_reload_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_FullReload/min_time:1.000") * 1000.0;
});

// --- the product editor -------------------------------------------------------------------
// Opening the editor on a product of the 10,000 (the "Products" re-read, the
// lists, the product's prices, the bands, the projects) against the same statements through bare QSqlQuery;
// SaveProduct of a new and of a changed product against the raw INSERT or
// UPDATE and commit, both between the same untimed steps of the editor.

std::unique_ptr<frmProductsPopup> openEditor(const QString& code)
{
    auto w = std::make_unique<frmProductsPopup>();
    w->setLockType(4);
    if (!w->Load(code))
        return nullptr;
    w->show();
    return w;
}

// The bare statements of an opening: every value of every row read, as the
// editor takes them all (on PostgreSQL the driver converts a value only
// when it is read).
struct BareEditorOpen {
    ldxbench::GeneratedCompany& c;
    QStringList statements;
    explicit BareEditorOpen(ldxbench::GeneratedCompany& c_) : c(c_)
    {
        statements = QStringList{
            c.cn->rewrite(modGetRS::StatementForKey(QStringLiteral("Products"))).statements.first(),
            c.cn->rewrite(modGetRS::StatementForKey(QStringLiteral("Product_Price_Bands"))).statements.first(),
            c.cn->rewrite(QStringLiteral("Select * From KVN.Product_Prices Where Company = '") + c.company
                          + QStringLiteral("' And Product_Code = 'P0005000' Order By Price_Band, Start_Date Desc"))
                .statements.first(),
            c.cn->rewrite(QStringLiteral("Select Project_Title, Project_Code From QLAView.Project_Master Where Company_Number = '")
                          + c.company + u'\'')
                .statements.first()};
    }
    // The values read; -1 when a statement failed.
    qint64 run() const
    {
        qint64 values = 0;
        for (const QString& sql : statements) {
            QSqlQuery query(c.cn->database());
            query.setForwardOnly(true);
            if (!query.exec(sql)) {
                std::fprintf(stderr, "%s\n", query.lastError().text().toLocal8Bit().constData());
                return -1;
            }
            const int n = query.record().count();
            while (query.next())
                for (int i = 0; i < n; ++i)
                    values += query.value(i).isValid();
        }
        return values;
    }
};

// The editor opened to its first paint (way 0) against the bare statements
// (way 1), timed in turns in one run; the editor is released off the clock.
void BM_EditorOpenPaired(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    // The products' code index exists, as after the first save or code check of the session.
    modCacheLookup::Rows(QStringLiteral("Products"))->Fields(QStringLiteral("Product_Code")).setProperties(QStringLiteral("Optimize"), true);
    const BareEditorOpen bare(c);
    ldxbench::Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            if (way == 1)
                return paired.time(1, [&] { return bare.run() > 0; });
            std::unique_ptr<frmProductsPopup> w;
            return paired.time(0, [&] {
                w = openEditor(QStringLiteral("P0005000"));
                if (w)
                    benchmark::DoNotOptimize(w->grab());
                return bool(w);
            });
        });
        if (!ok) {
            state.SkipWithError("the editor did not open or a statement failed");
            break;
        }
    }
    paired.finish(state);
}
BENCHMARK_CAPTURE(BM_EditorOpenPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
BENCHMARK_CAPTURE(BM_EditorOpenPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// A project chosen where the company's rule asks for one.
void chooseProject(frmProductsPopup& w)
{
    if (w.ProjectRule() != 0 && w.zqddProject->ListIndex() < 0)
        w.zqddProject->setListIndex(0);
}

// The save of a prepared editor, the only part timed (paused on entry and
// on return); false (the benchmark skipped) when it fails.
bool timedSave(benchmark::State& state, frmProductsPopup& w)
{
    chooseProject(w);
    state.ResumeTiming();
    const bool saved = w.SaveProduct();
    state.PauseTiming();
    if (!saved)
        state.SkipWithError("the save failed");
    return saved;
}

// One save before the timing, so that what the first save of a session sets
// up once (the code index of the cached products, kept statements) is not
// charged to the few timed iterations.
bool warmUpSave(benchmark::State& state, std::unique_ptr<frmProductsPopup> w)
{
    if (w)
        chooseProject(*w);
    if (!w || !w->SaveProduct()) {
        state.SkipWithError("the first save failed");
        return false;
    }
    return true;
}

int benchCodes = 0;
// The ratios further down name these runs by their count.
constexpr int SaveIterations = 100;

// An editor in Add mode with a new code, a name and a group.
std::unique_ptr<frmProductsPopup> newProductEditor()
{
    auto w = openEditor(QString());
    if (w) {
        w->ldxProdCode->setText(QStringLiteral("N%1").arg(++benchCodes, 7, 10, QLatin1Char('0')));
        w->txtShortDesc->setText(QStringLiteral("Bench product"));
        w->zqddGroup->setListIndex(0);
    }
    return w;
}

// A transaction begun as the program begins its own: BEGIN IMMEDIATE on
// SQLite (the write lock at once), BEGIN on PostgreSQL.
void rawBegin(ldxbench::GeneratedCompany& c, bool pg)
{
    QSqlQuery(c.cn->database()).exec(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

void rawEnd(ldxbench::GeneratedCompany& c, bool commit)
{
    QSqlQuery(c.cn->database()).exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

// The raw statement of each save and its commit through QSqlQuery, prepared
// once as the program keeps its statements from one save to the next.
struct RawProductSave {
    ldxbench::GeneratedCompany& c;
    bool pg;
    QSqlQuery insert, update;
    int codes = 0;
    RawProductSave(ldxbench::GeneratedCompany& c_, bool pg_) : c(c_), pg(pg_), insert(c_.cn->database()), update(c_.cn->database())
    {
        insert.prepare(c.cn->rewrite(
            QStringLiteral("INSERT INTO KVN.Products (Company, Product_Code, Product_Name, Product_Group_Id, Language_Id, Status, "
                           "Issue_Unit_Id, Unit_Weight, For_Sale, For_Purchase, Project, Webshop_Product, Available_Date, "
                           "Allow_Order_Price) VALUES (?, ?, ?, 1, 1, 1, 1, 0, 1, 1, 'PRJ1', 0, ?, 0)")).statements.first());
        // The window's update also matches the changed column's stored value
        // (the "Last one wins" check of its batch).
        update.prepare(c.cn->rewrite(
            QStringLiteral("UPDATE KVN.Products SET Product_Name = ? WHERE Company = ? AND Product_Code = ? AND Product_Name = ?"))
                           .statements.first());
    }
    bool run(QSqlQuery& q, bool oneRow)
    {
        rawBegin(c, pg);
        const bool ok = q.exec() && (!oneRow || q.numRowsAffected() == 1);
        if (!ok)
            std::fprintf(stderr, "%s\n", q.lastError().text().toLocal8Bit().constData());
        rawEnd(c, ok);
        return ok;
    }
    // A new product of a code no run has used.
    bool add()
    {
        insert.bindValue(0, c.company);
        insert.bindValue(1, QStringLiteral("R%1").arg(++codes + 1000000 * int(pg), 7, 10, QLatin1Char('0')));
        insert.bindValue(2, QStringLiteral("Raw product"));
        insert.bindValue(3, c.cn->bindValue(QDateTime(QDate::currentDate(), QTime(0, 0))));
        return run(insert, false);
    }
    bool rename(const QString& code, const QString& stored, const QString& name)
    {
        update.bindValue(0, name);
        update.bindValue(1, c.company);
        update.bindValue(2, code);
        update.bindValue(3, stored);
        return run(update, true);
    }
};

// SaveProduct (way 0) against the raw statement and commit (way 1), timed
// in turns in one run, each between the same untimed steps of the window:
// a new product's editor opened and typed before, released after; the
// changed product's editor kept and typed in (a second editor on another
// product for the raw way).
void BM_SaveNewPaired(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    if (!warmUpSave(state, newProductEditor()))
        return;
    RawProductSave raw(c, pg);
    ldxbench::Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            auto w = newProductEditor();
            if (!w)
                return false;
            chooseProject(*w);
            return paired.time(way, [&] { return way == 0 ? w->SaveProduct() : raw.add(); });
        });
        if (!ok) {
            state.SkipWithError("a save failed");
            break;
        }
    }
    paired.finish(state);
}
// Each way opens an editor (untimed): a fixed number keeps the run short.
BENCHMARK_CAPTURE(BM_SaveNewPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);
BENCHMARK_CAPTURE(BM_SaveNewPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

void BM_SaveChangedPaired(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const QString code[2] = {QStringLiteral("P0000007"), QStringLiteral("P0000008")};
    std::unique_ptr<frmProductsPopup> w[2] = {openEditor(code[0]), openEditor(code[1])};
    if (!w[0] || !w[1]) {
        state.SkipWithError("the editor did not open");
        return;
    }
    RawProductSave raw(c, pg);
    // The stored name of the raw way's product, as its editor shows it.
    QString stored = w[1]->txtShortDesc->text();
    ldxbench::Paired paired;
    int n = 0;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            const QString name = QStringLiteral("Renamed %1").arg(++n);
            w[way]->txtShortDesc->setText(name);
            if (way == 0) {
                chooseProject(*w[0]);
                return paired.time(0, [&] { return w[0]->SaveProduct(); });
            }
            const bool renamed = paired.time(1, [&] { return raw.rename(code[1], stored, name); });
            stored = name;
            return renamed;
        });
        if (!ok) {
            state.SkipWithError("a save failed");
            break;
        }
    }
    paired.finish(state);
    // Every save of the window reached the database.
    if (n > 0 && modDatabase::NullToString(modDatabase::DBGetField(
                     QStringLiteral("SELECT Product_Name FROM KVN.Products WHERE Company = ? AND Product_Code = ?"),
                     {c.company, code[0]}))
                     != w[0]->txtShortDesc->text())
        state.SkipWithError("the last change is not stored");
}
BENCHMARK_CAPTURE(BM_SaveChangedPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5000);
BENCHMARK_CAPTURE(BM_SaveChangedPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3000);

// Queries A to C of the withdrawal check on a company of 1,000,000 ledger
// rows and 100,000 order lines (SQLite; generated once).
void BM_WithdrawalQueries(benchmark::State& state)
{
    static std::unique_ptr<ldxbench::GeneratedCompany> history;
    current().reset();
    if (!history) {
        GeneratorOptions options;
        options.company = QStringLiteral("951");
        options.products = 2000;
        options.customers = 500;
        options.ledgerRows = 1000000;
        options.orderLines = 100000;
        history = ldxbench::makeGeneratedCompany(false, options, QStringLiteral("products-history"));
        static const bool cleanup = (qAddPostRoutine([] { history.reset(); }), true);
        (void)cleanup;
    }
    ldxbench::useGeneratedCompany(*history, 1);
    int i = 0;
    for (auto _ : state) {
        const QString code = QStringLiteral("P%1").arg(++i % 2000 + 1, 7, 10, QLatin1Char('0'));
        for (auto q : {frmProductsPopup::OpenOrderLines, frmProductsPopup::PickingOrderLines, frmProductsPopup::StockQuantity})
            benchmark::DoNotOptimize(modDatabase::DBGetField(frmProductsPopup::WithdrawalStatement(q), {history->company, code}));
    }
}
BENCHMARK(BM_WithdrawalQueries)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// --- the price grid and the price save ---------------------------------------------------------
// A product with 210 prices over 35 bands: the editor's price grid loaded
// to its first paint against a QTableView on a QSqlQueryModel of the same
// SQL; the product save with 20 new price rows against the same rows sent as
// one multi-row INSERT and its commit, both between the same untimed steps.

const QString PricedProduct = QStringLiteral("P0000001");
constexpr int NewPrices = 20;

QString priceSql()
{
    return QStringLiteral("Select * From KVN.Product_Prices Where Company = ? And Product_Code = ? "
                          "Order By Price_Band, Start_Date Desc");
}

// The start of the added prices: beyond every generated one.
QDateTime newPriceStart() { return QDateTime(QDate::currentDate().addDays(60), QTime(0, 0)); }

// Removes the prices a save added, so that every iteration starts alike.
void dropNewPrices(ldxbench::GeneratedCompany& c, const QString& code)
{
    QSqlQuery q(c.cn->database());
    q.prepare(c.cn->rewrite(QStringLiteral("DELETE FROM KVN.Product_Prices WHERE Company = ? AND Product_Code = ? AND Start_Date >= ?"))
                  .statements.first());
    q.addBindValue(c.company);
    q.addBindValue(code);
    q.addBindValue(c.cn->bindValue(newPriceStart()));
    q.exec();
}

qlonglong priceCount(ldxbench::GeneratedCompany& c, const QString& code)
{
    QSqlQuery q(c.cn->database());
    q.prepare(c.cn->rewrite(QStringLiteral("SELECT COUNT(*) FROM KVN.Product_Prices WHERE Company = ? AND Product_Code = ?"))
                  .statements.first());
    q.addBindValue(c.company);
    q.addBindValue(code);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

void BM_PriceGridLoad(benchmark::State& state, bool pg)
{
    company(pg, Data::Prices);
    auto w = openEditor(PricedProduct);
    if (!w || !w->PricesEditable() || w->PriceRows()->RecordCount() != 211) {
        state.SkipWithError("the editor did not open on the 210 prices with the blank row");
        return;
    }
    for (auto _ : state) {
        w->LoadPrices();
        benchmark::DoNotOptimize(w->fgData->grab());
    }
}
BENCHMARK_CAPTURE(BM_PriceGridLoad, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_PriceGridLoad, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same statement into a view of the grid's size.
void BM_PriceGridBare(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg, Data::Prices);
    QSize size;
    if (auto w = openEditor(PricedProduct))
        size = w->fgData->size();
    const QString sql = c.cn->rewrite(priceSql()).statements.first();
    QTableView view;
    view.resize(size);
    view.show();
    for (auto _ : state) {
        QSqlQueryModel model;
        if (!fillModel(model, c, sql, {c.company, PricedProduct}, state))
            break;
        view.setModel(&model);
        benchmark::DoNotOptimize(view.grab());
        view.setModel(nullptr);
    }
}
BENCHMARK_CAPTURE(BM_PriceGridBare, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_PriceGridBare, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// An editor on the product with 20 new prices, one per band; null when it
// did not open with editable prices.
std::unique_ptr<frmProductsPopup> pricedEditor(const QString& code)
{
    auto w = openEditor(code);
    if (!w || !w->PricesEditable() || w->PriceBands().size() < NewPrices)
        return nullptr;
    FlexGrid& g = *w->fgData;
    const int band = g.colIndex(QStringLiteral("Price_Band")), start = g.colIndex(QStringLiteral("Start_Date")),
              price = g.colIndex(QStringLiteral("Price"));
    for (int b = 0; b < NewPrices; ++b) {
        const int row = g.rows() - 1;
        g.setTextMatrix(row, band, w->PriceBands()[b]);
        g.setTextMatrix(row, start, newPriceStart().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        g.setTextMatrix(row, price, QString::number(10 + b) + QStringLiteral(".25"));
        w->RefreshPriceRowMarks();
    }
    return w;
}

void BM_PriceSave(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg, Data::Prices);
    const QString code = QStringLiteral("P0000002");
    const qlonglong before = priceCount(c, code);
    if (!warmUpSave(state, pricedEditor(code)))
        return;
    if (priceCount(c, code) != before + NewPrices) {
        state.SkipWithError("the save did not store the 20 prices");
        return;
    }
    dropNewPrices(c, code);
    for (auto _ : state) {
        state.PauseTiming();
        auto w = pricedEditor(code);
        if (!w) {
            state.SkipWithError("the editor did not open with editable prices");
            break;
        }
        if (!timedSave(state, *w))
            break;
        w.reset();
        dropNewPrices(c, code);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_PriceSave, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(SaveIterations);
BENCHMARK_CAPTURE(BM_PriceSave, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(SaveIterations);

// The 20 rows in one INSERT statement and the commit, between the same
// untimed steps as the window's price save (an editor with the 20 rows typed
// before, released after).
void BM_RawPriceSave(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg, Data::Prices);
    const QString code = QStringLiteral("P0000003");
    QString sql = QStringLiteral("INSERT INTO KVN.Product_Prices (Company, Product_Code, Price_Band, Start_Date, Price, "
                                 "UPDATED_BY, UPDATED_AT) VALUES ");
    for (int b = 0; b < NewPrices; ++b)
        sql += (b ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
    sql = c.cn->rewrite(sql).statements.first();
    QStringList bands;
    for (int b = 0; b < NewPrices; ++b)
        bands << (b < 26 ? QString(QChar(u'A' + b)) : QString::number(b - 25));
    // Prepared once, as the program keeps its statements from one save to the next.
    QSqlQuery q(c.cn->database());
    q.prepare(sql);
    for (auto _ : state) {
        state.PauseTiming();
        auto w = pricedEditor(code);
        if (!w) {
            state.SkipWithError("the editor did not open with editable prices");
            break;
        }
        state.ResumeTiming();
        rawBegin(c, pg);
        const QVariant now = c.cn->bindValue(QDateTime::currentDateTime());
        for (int b = 0; b < NewPrices; ++b) {
            const int at = 7 * b;
            q.bindValue(at, c.company);
            q.bindValue(at + 1, code);
            q.bindValue(at + 2, bands[b]);
            q.bindValue(at + 3, c.cn->bindValue(newPriceStart()));
            q.bindValue(at + 4, 10.25 + b);
            q.bindValue(at + 5, 1);
            q.bindValue(at + 6, now);
        }
        if (!q.exec()) {
            state.SkipWithError(q.lastError().text().toStdString().c_str());
            rawEnd(c, false);
            break;
        }
        rawEnd(c, true);
        state.PauseTiming();
        w.reset();
        dropNewPrices(c, code);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_RawPriceSave, sqlite, false)->Unit(benchmark::kMillisecond)->Iterations(SaveIterations);
BENCHMARK_CAPTURE(BM_RawPriceSave, postgresql, true)->Unit(benchmark::kMillisecond)->Iterations(SaveIterations);

LDX_HEADLINE("products.price_grid_load_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_PriceGridLoad/sqlite/min_time:1.000") / r.seconds("BM_PriceGridBare/sqlite/min_time:1.000");
});
LDX_HEADLINE("products.price_grid_load_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_PriceGridLoad/postgresql/min_time:1.000") / r.seconds("BM_PriceGridBare/postgresql/min_time:1.000");
});
LDX_HEADLINE("products.price_save_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_PriceSave/sqlite/iterations:100") / r.seconds("BM_RawPriceSave/sqlite/iterations:100");
});
LDX_HEADLINE("products.price_save_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_PriceSave/postgresql/iterations:100") / r.seconds("BM_RawPriceSave/postgresql/iterations:100");
});

// Median over median of the paired runs, as for the saves below.
LDX_HEADLINE("products.editor_open_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_EditorOpenPaired/sqlite/iterations:60/manual_time", "ratio");
});
LDX_HEADLINE("products.editor_open_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_EditorOpenPaired/postgresql/iterations:60/manual_time", "ratio");
});
// Median over median of the paired runs (the counters give the means' ratio too).
LDX_HEADLINE("products.save_new_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_SaveNewPaired/sqlite/iterations:300/manual_time", "ratio");
});
LDX_HEADLINE("products.save_new_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_SaveNewPaired/postgresql/iterations:300/manual_time", "ratio");
});
LDX_HEADLINE("products.save_changed_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_SaveChangedPaired/sqlite/iterations:5000/manual_time", "ratio");
});
LDX_HEADLINE("products.save_changed_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_SaveChangedPaired/postgresql/iterations:3000/manual_time", "ratio");
});
LDX_HEADLINE("products.withdrawal_queries_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_WithdrawalQueries/min_time:1.000") * 1000.0;
});

} // namespace
