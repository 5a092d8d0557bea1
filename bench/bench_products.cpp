// The Products window on a generated company of 10,000 products, 4 price
// bands and 3 prices per band (the last in the future for a tenth of them),
// side by side with bare Qt, each pair of sides in turns within one run
// (sideBySide): opening the window (LoadForm, shown and painted at its own
// size) against its statement into a bare QTableView of that size (every
// row fetched, painted), on SQLite and on PostgreSQL; then one type-ahead
// keystroke, a status-filter change, a header sort and a full reload (ms).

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
#include <QPointer>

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
    w->show();
    return w;
}

// The window's statement with its values, through the back end's rewrite.
struct ListStatement {
    QString sql;
    QVariantList values;
    explicit ListStatement(ldxbench::GeneratedCompany& c)
    {
        QStringList bands;
        for (int b = 0; b < 4; ++b)
            bands << QString(QChar(u'A' + b));
        const frmProducts::ListQuery q = frmProducts::BuildListQuery(
            bands, c.company, frmProducts::NewThreshold(modDatabase::GetServerDateTime(), 30));
        sql = c.cn->rewrite(q.sql).statements.first();
        values = q.values;
    }
};

void BM_ProductsOpen(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const ListStatement list(c);
    QSize size;
    if (auto probe = openWindow()) {
        ldxbench::showPainted(*probe);
        size = probe->size();
    }
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmProducts> w;
            span.start();
            w = openWindow();
            if (w)
                ldxbench::showPainted(*w);
            span.stop();
            return bool(w) || span.fail("the list did not open");
        },
        ldxbench::whole([&] { return ldxbench::bareView(*c.cn, list.sql, list.values, size) >= Products; }));
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_ProductsOpen, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_ProductsOpen, postgresql, true);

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
BENCHMARK(BM_TypeAhead)->Unit(benchmark::kMillisecond)->MinTime(0.3);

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
BENCHMARK(BM_StatusFilter)->Unit(benchmark::kMillisecond)->MinTime(0.3);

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
BENCHMARK(BM_HeaderSort)->Unit(benchmark::kMillisecond)->MinTime(0.3);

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
BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond)->MinTime(0.3);

LDX_HEADLINE("products.list_open_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_ProductsOpen/sqlite"); });
LDX_HEADLINE("products.list_open_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_ProductsOpen/postgresql"); });
LDX_HEADLINE("products.type_ahead_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_TypeAhead") * 1000.0;
});
LDX_HEADLINE("products.status_filter_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StatusFilter") * 1000.0;
});
LDX_HEADLINE("products.header_sort_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_HeaderSort") * 1000.0;
});
LDX_HEADLINE("products.full_reload_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_FullReload") * 1000.0;
});

// --- the product editor -------------------------------------------------------------------
// Opening the editor on a product of the 10,000 (Load: the "Products" re-read,
// the lists, the product's prices, the bands, the projects; shown and
// painted) against the same statements through bare QSqlQuery and the
// product's prices in a bare QTableView of the editor's size, painted; OK of
// a new and of a changed product (the save and the opener's list read again
// through its call-back) against the raw INSERT or UPDATE and commit and the
// opener's list statement into a bare QTableView of the list's size,
// painted; the editor opened and typed in untimed before.

std::unique_ptr<frmProductsPopup> openEditor(const QString& code, QObject* opener = nullptr)
{
    auto w = std::make_unique<frmProductsPopup>();
    w->setLockType(4);
    w->setParentForm(opener);
    if (!w->Load(code))
        return nullptr;
    w->show();
    return w;
}

// The bare statements of an opening: every value of every row read, as the
// editor takes them all (on PostgreSQL the driver converts a value only
// when it is read), the product's prices shown in a bare view.
struct BareEditorOpen {
    ldxbench::GeneratedCompany& c;
    QStringList statements;
    QString prices;
    QSize size;
    explicit BareEditorOpen(ldxbench::GeneratedCompany& c_, const QSize& size_) : c(c_), size(size_)
    {
        statements = QStringList{
            c.cn->rewrite(modGetRS::StatementForKey(QStringLiteral("Products"))).statements.first(),
            c.cn->rewrite(modGetRS::StatementForKey(QStringLiteral("Product_Price_Bands"))).statements.first(),
            c.cn->rewrite(QStringLiteral("Select Project_Title, Project_Code From QLAView.Project_Master Where Company_Number = '")
                          + c.company + u'\'')
                .statements.first()};
        prices = c.cn->rewrite(QStringLiteral("Select * From KVN.Product_Prices Where Company = '") + c.company
                               + QStringLiteral("' And Product_Code = 'P0005000' Order By Price_Band, Start_Date Desc"))
                     .statements.first();
    }
    bool run() const
    {
        for (const QString& sql : statements) {
            QSqlQuery query(c.cn->database());
            query.setForwardOnly(true);
            if (!query.exec(sql)) {
                std::fprintf(stderr, "%s\n", query.lastError().text().toLocal8Bit().constData());
                return false;
            }
            const int n = query.record().count();
            while (query.next())
                for (int i = 0; i < n; ++i)
                    benchmark::DoNotOptimize(query.value(i));
        }
        return ldxbench::bareView(*c.cn, prices, {}, size) > 0;
    }
};

void BM_EditorOpen(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    // The products' code index exists, as after the first save or code check of the session.
    modCacheLookup::Rows(QStringLiteral("Products"))->Fields(QStringLiteral("Product_Code")).setProperties(QStringLiteral("Optimize"), true);
    QSize size;
    if (auto probe = openEditor(QStringLiteral("P0005000"))) {
        ldxbench::showPainted(*probe);
        size = probe->size();
    }
    const BareEditorOpen bare(c, size);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmProductsPopup> w;
            span.start();
            w = openEditor(QStringLiteral("P0005000"));
            if (w)
                ldxbench::showPainted(*w);
            span.stop();
            return bool(w) || span.fail("the editor did not open");
        },
        ldxbench::whole([&] { return bare.run(); }));
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_EditorOpen, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_EditorOpen, postgresql, true);

// A project chosen where the company's rule asks for one.
void chooseProject(frmProductsPopup& w)
{
    if (w.ProjectRule() != 0 && w.zqddProject->ListIndex() < 0)
        w.zqddProject->setListIndex(0);
}

// OK of a prepared editor timed; true when it saved and closed.
bool timedOK(ldxbench::Span& span, std::unique_ptr<frmProductsPopup> w)
{
    chooseProject(*w);
    QPointer<frmProductsPopup> kept(w.release());
    span.time([&] {
        kept->cmdOK_Click();
        return true;
    });
    const bool closed = !kept || !kept->isVisible();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete kept.data();
    return closed;
}

// One save before the timing, so that what the first save of a session sets
// up once (the code index of the cached products, kept statements) is not
// charged to the few timed repetitions.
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

// An editor in Add mode with a new code, a name and a group.
std::unique_ptr<frmProductsPopup> newProductEditor(QObject* opener = nullptr)
{
    auto w = openEditor(QString(), opener);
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

// The opener of the editor (the Products window, whose list the save's
// call-back reads again) and the bare side's list: the list's statement
// into a bare view of its size.
struct Opener {
    std::unique_ptr<frmProducts> w = openWindow();
    std::unique_ptr<ListStatement> list;
    QSize size;
    explicit Opener(ldxbench::GeneratedCompany& c) : list(std::make_unique<ListStatement>(c))
    {
        if (w)
            size = w->size();
    }
    bool bareList(ldxbench::GeneratedCompany& c) const { return ldxbench::bareView(*c.cn, list->sql, list->values, size) > 0; }
};

// OK of a new product's editor (way 0) against the raw INSERT and commit
// and the bare list (way 1).
void BM_SaveNew(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    if (!warmUpSave(state, newProductEditor()))
        return;
    Opener opener(c);
    if (!opener.w) {
        state.SkipWithError("the Products window did not open");
        return;
    }
    RawProductSave raw(c, pg);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            auto w = newProductEditor(opener.w.get());
            if (!w)
                return span.fail("the editor did not open");
            return timedOK(span, std::move(w)) || span.fail("the save failed");
        },
        ldxbench::whole([&] { return raw.add() && opener.bareList(c); }));
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_SaveNew, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_SaveNew, postgresql, true);

// OK of a changed product's editor (way 0, its name typed) against the raw
// UPDATE of another product and commit and the bare list (way 1).
void BM_SaveChanged(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const QString code[2] = {QStringLiteral("P0000007"), QStringLiteral("P0000008")};
    Opener opener(c);
    if (!opener.w) {
        state.SkipWithError("the Products window did not open");
        return;
    }
    RawProductSave raw(c, pg);
    QString stored;
    if (auto w = openEditor(code[1]))
        stored = w->txtShortDesc->text();
    int n = 0;
    QString last;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            auto w = openEditor(code[0], opener.w.get());
            if (!w)
                return span.fail("the editor did not open");
            last = QStringLiteral("Renamed %1").arg(++n);
            w->txtShortDesc->setText(last);
            return timedOK(span, std::move(w)) || span.fail("the save failed");
        },
        ldxbench::whole([&] {
            const QString name = QStringLiteral("Renamed %1").arg(++n);
            const bool renamed = raw.rename(code[1], stored, name);
            stored = name;
            return renamed && opener.bareList(c);
        }));
    // Every save of the window reached the database.
    if (n > 0 && modDatabase::NullToString(modDatabase::DBGetField(
                     QStringLiteral("SELECT Product_Name FROM KVN.Products WHERE Company = ? AND Product_Code = ?"),
                     {c.company, code[0]}))
                     != last)
        state.SkipWithError("the last change is not stored");
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_SaveChanged, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_SaveChanged, postgresql, true);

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
BENCHMARK(BM_WithdrawalQueries)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// --- the price grid and the price save ---------------------------------------------------------
// A product with 210 prices over 35 bands: the editor's price grid loaded
// and painted against a bare QTableView of the grid's size on a
// QSqlQueryModel of the same SQL, painted; OK of the product with 20 new
// price rows (the editor opened and the rows typed untimed before; the save
// and the opener's list read again) against the same rows sent as one
// multi-row INSERT and its commit and the opener's list statement into a
// bare view.

const QString PricedProduct = QStringLiteral("P0000001");
constexpr int NewPrices = 20;

QString priceSql()
{
    return QStringLiteral("Select * From KVN.Product_Prices Where Company = ? And Product_Code = ? "
                          "Order By Price_Band, Start_Date Desc");
}

// The start of the added prices: beyond every generated one.
QDateTime newPriceStart() { return QDateTime(QDate::currentDate().addDays(60), QTime(0, 0)); }

// Removes the prices a save added, so that every repetition starts alike.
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
    ldxbench::GeneratedCompany& c = company(pg, Data::Prices);
    auto w = openEditor(PricedProduct);
    if (!w || !w->PricesEditable() || w->PriceRows()->RecordCount() != 211) {
        state.SkipWithError("the editor did not open on the 210 prices with the blank row");
        return;
    }
    ldxbench::showPainted(*w);
    const QSize size = w->fgData->size();
    const QString sql = c.cn->rewrite(priceSql()).statements.first();
    ldxbench::sideBySide(
        state,
        ldxbench::whole([&] {
            w->LoadPrices();
            ldxbench::showPainted(*w->fgData);
            return true;
        }),
        ldxbench::whole([&] { return ldxbench::bareView(*c.cn, sql, {c.company, PricedProduct}, size) == 210; }));
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_PriceGridLoad, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_PriceGridLoad, postgresql, true);

// An editor on the product with 20 new prices, one per band; null when it
// did not open with editable prices.
std::unique_ptr<frmProductsPopup> pricedEditor(const QString& code, QObject* opener = nullptr)
{
    auto w = openEditor(code, opener);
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
    const QString code = QStringLiteral("P0000002"), rawCode = QStringLiteral("P0000003");
    const qlonglong before = priceCount(c, code);
    if (!warmUpSave(state, pricedEditor(code)))
        return;
    if (priceCount(c, code) != before + NewPrices) {
        state.SkipWithError("the save did not store the 20 prices");
        return;
    }
    dropNewPrices(c, code);
    Opener opener(c);
    if (!opener.w) {
        state.SkipWithError("the Products window did not open");
        return;
    }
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
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            auto w = pricedEditor(code, opener.w.get());
            if (!w)
                return span.fail("the editor did not open with editable prices");
            const bool saved = timedOK(span, std::move(w)) && priceCount(c, code) == before + NewPrices;
            dropNewPrices(c, code);
            return saved || span.fail("the save did not store the 20 prices");
        },
        [&](ldxbench::Span& span) {
            const bool saved = span.time([&] {
                rawBegin(c, pg);
                const QVariant now = c.cn->bindValue(QDateTime::currentDateTime());
                for (int b = 0; b < NewPrices; ++b) {
                    const int at = 7 * b;
                    q.bindValue(at, c.company);
                    q.bindValue(at + 1, rawCode);
                    q.bindValue(at + 2, bands[b]);
                    q.bindValue(at + 3, c.cn->bindValue(newPriceStart()));
                    q.bindValue(at + 4, 10.25 + b);
                    q.bindValue(at + 5, 1);
                    q.bindValue(at + 6, now);
                }
                const bool inserted = q.exec();
                rawEnd(c, inserted);
                return inserted && opener.bareList(c);
            });
            dropNewPrices(c, rawCode);
            return saved || span.fail(q.lastError().text().toStdString());
        });
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_PriceSave, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_PriceSave, postgresql, true);

LDX_HEADLINE("products.price_grid_load_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PriceGridLoad/sqlite"); });
LDX_HEADLINE("products.price_grid_load_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PriceGridLoad/postgresql"); });
LDX_HEADLINE("products.price_save_sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_PriceSave/sqlite"); });
LDX_HEADLINE("products.price_save_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PriceSave/postgresql"); });
LDX_HEADLINE("products.editor_open_sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_EditorOpen/sqlite"); });
LDX_HEADLINE("products.editor_open_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_EditorOpen/postgresql"); });
LDX_HEADLINE("products.save_new_sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveNew/sqlite"); });
LDX_HEADLINE("products.save_new_postgresql", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveNew/postgresql"); });
LDX_HEADLINE("products.save_changed_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveChanged/sqlite"); });
LDX_HEADLINE("products.save_changed_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveChanged/postgresql"); });
LDX_HEADLINE("products.withdrawal_queries_ms", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_WithdrawalQueries") * 1000.0; });

} // namespace
