// The sales order window's first page: "Create a Sales Order" on a new
// window until page OrderWho is shown, on a generated company of 10,000
// products and 5,000 customers, with an empty recordset cache (every cache
// statement runs), against the same statements read through bare QtSql into
// a bare QTableView, side by side, on SQLite and PostgreSQL.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementCache.h"
#include "sales/frmSalesOrders.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// The generated company of 10,000 products and 5,000 customers as the
// session's company, with its administrator signed in.
ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 10000;
    o.customers = 5000;
    o.ledgerRows = 10000;
    return ldxbench::windowCompany(pg, o, QStringLiteral("sales"));
}

// The statements the first page reads: the cache keys it asks for and the
// two empty rows of the new order.
QStringList firstPageStatements()
{
    QStringList sql;
    for (const char* key : {"Control", "Application", "Countries", "Order_Methods", "Product_Prices"})
        sql << modGetRS::StatementForKey(QString::fromLatin1(key));
    sql << QStringLiteral("Select * From KVN.Orders Where 1=2") << QStringLiteral("Select * From KVN.Order_Sub Where 1=2");
    return sql;
}

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return true;
    }
    return false;
}

void firstPage(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    company(pg);
    for (auto _ : state) {
        modGetRS::ClearRecordsetCache();
        frmSalesOrders w;
        w.Form_Load();
        w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
        if (w.CurrentPage() != QLatin1String("OrderWho")) {
            state.SkipWithError("page OrderWho not shown");
            return;
        }
    }
}

// The rows of a query as the texts of a bare model.
void readIntoModel(QSqlQuery& q, QStandardItemModel& model)
{
    const int columns = q.record().count();
    model.setColumnCount(columns);
    while (q.next()) {
        QList<QStandardItem*> row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << new QStandardItem(q.value(i).toString());
        model.appendRow(row);
    }
}

// A statement's rows read into a bare model; its prepared form is given
// back for the next run, as a program that repeats a statement keeps it.
void readStatement(ado::Connection& cn, const QString& sql, const QVariantList& values, QStandardItemModel& model)
{
    QSqlQuery q = cn.run(sql, values);
    readIntoModel(q, model);
    ado::recycleQuery(cn, std::move(q));
}

void bareFirstPage(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    const QStringList statements = firstPageStatements();
    for (auto _ : state) {
        for (const QString& sql : statements) {
            QStandardItemModel model;
            QSqlQuery q = c.cn->run(sql, {});
            readIntoModel(q, model);
            QTableView view;
            view.setModel(&model);
            benchmark::DoNotOptimize(model.rowCount());
        }
    }
}

void BM_SalesFirstPageSQLite(benchmark::State& s) { firstPage(s, false); }
void BM_BareFirstPageSQLite(benchmark::State& s) { bareFirstPage(s, false); }
void BM_SalesFirstPagePostgreSQL(benchmark::State& s) { firstPage(s, true); }
void BM_BareFirstPagePostgreSQL(benchmark::State& s) { bareFirstPage(s, true); }
BENCHMARK(BM_SalesFirstPageSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareFirstPageSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesFirstPagePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareFirstPagePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The window's run against the bare run (the names carry the minimum time).
double ratio(const ldxbench::Results& r, const char* window, const char* bare)
{
    const std::string suffix = "/min_time:2.000";
    const double b = r.seconds(bare + suffix);
    return b > 0 ? r.seconds(window + suffix) / b : 0;
}

LDX_HEADLINE("sales.first_page.sqlite", "ratio",
             [](const ldxbench::Results& r) { return ratio(r, "BM_SalesFirstPageSQLite", "BM_BareFirstPageSQLite"); });
LDX_HEADLINE("sales.first_page.postgresql", "ratio", [](const ldxbench::Results& r) {
    return ratio(r, "BM_SalesFirstPagePostgreSQL", "BM_BareFirstPagePostgreSQL");
});

LDX_HEADLINE("sales.first_page", "ratio", [](const ldxbench::Results& r) {
    return std::max(ratio(r, "BM_SalesFirstPageSQLite", "BM_BareFirstPageSQLite"),
                    ratio(r, "BM_SalesFirstPagePostgreSQL", "BM_BareFirstPagePostgreSQL"));
});

} // namespace

// --- the customer page: choosing a customer, the list's typed filter ------------------------
// A user's choice of a customer on page OrderWho (customer record, buyers,
// contact data, invoice address, summary) against the statements that
// choice runs, read through bare QtSql into a bare model; and the first
// keystroke typed into the customer list's filter box.

#include "controls/binding/ZqDropdown.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"

namespace {

// A window on page OrderWho of a new order, its customer list filled.
struct CustomerPage {
    std::unique_ptr<frmSalesOrders> w = std::make_unique<frmSalesOrders>();
    int rows[2] = {-1, -1};
    QStringList accounts;

    CustomerPage()
    {
        w->Form_Load();
        w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
        ado::RecordsetPtr list = w->zqddCustomer->listRecordset();
        int position = 0;
        for (list->MoveFirst(); !list->Eof() && accounts.size() < 2; list->MoveNext(), ++position) {
            // Two customers far apart in the list.
            if (position == 10 || position == list->RecordCount() - 10) {
                rows[accounts.size()] = position;
                accounts << list->Fields(QStringLiteral("Account")).Value().toString().trimmed();
            }
        }
    }
    // The user picks the list row.
    void choose(int row)
    {
        w->zqddCustomer->listRecordset()->setAbsolutePosition(row + 1);
        w->zqddCustomer->grid()->setRow(row);
        w->zqddCustomer->CommitListSelection(ddcrChangedByUser);
    }
};

// The page on the generated company, an empty cache first; null (the run
// skipped) without PostgreSQL or customers.
std::unique_ptr<CustomerPage> openCustomerPage(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return nullptr;
    company(pg);
    modGetRS::ClearRecordsetCache();
    auto page = std::make_unique<CustomerPage>();
    if (page->accounts.size() < 2) {
        state.SkipWithError("no customers listed");
        return nullptr;
    }
    return page;
}

void customerChoice(benchmark::State& state, bool pg)
{
    std::unique_ptr<CustomerPage> opened = openCustomerPage(state, pg);
    if (!opened)
        return;
    CustomerPage& page = *opened;
    int i = 0;
    for (auto _ : state)
        page.choose(page.rows[i++ % 2]);
    if (modDatabase::NullToString(page.w->zqddCustomer->BoundValue()).trimmed() != page.accounts[(i + 1) % 2])
        state.SkipWithError("customer not taken");
}

// The statements a choice runs, taken from the shared connection while the
// window makes one choice: each with the session company and the account.
QStringList choiceStatements(CustomerPage& page)
{
    QStringList statements;
    ado::Connection* cn = modDatabase::GetSharedConnection();
    QObject context;
    QObject::connect(cn, &ado::Connection::ExecuteComplete, &context,
                     [&statements](qint64, const ado::Error&, int, const QString& text) {
                         if (text.count(u'?') == 2)
                             statements << text;
                     });
    page.choose(page.rows[0]);
    return statements;
}

void bareCustomerChoice(benchmark::State& state, bool pg)
{
    std::unique_ptr<CustomerPage> opened = openCustomerPage(state, pg);
    if (!opened)
        return;
    CustomerPage& page = *opened;
    ldxbench::GeneratedCompany& c = company(pg);
    const QStringList statements = choiceStatements(page);
    if (statements.isEmpty()) {
        state.SkipWithError("no statements seen");
        return;
    }
    // Each statement as the back end runs it, prepared once and kept, as
    // the window keeps its statements; forward-only on SQLite, in one piece
    // on PostgreSQL (where Qt's driver keeps a statement's prepared form
    // only then), as the window reads them.
    std::vector<std::unique_ptr<QSqlQuery>> queries;
    for (const QString& sql : statements) {
        const ado::RewrittenSql& rw = c.cn->rewrite(sql);
        auto q = std::make_unique<QSqlQuery>(c.cn->database());
        q->setForwardOnly(c.cn->backend() == ado::Backend::SQLite);
        if (rw.statements.size() != 1 || !q->prepare(rw.statements.front())) {
            state.SkipWithError("statement not prepared");
            return;
        }
        queries.push_back(std::move(q));
    }
    const QString co = modSession::SessionCompany();
    int i = 0;
    for (auto _ : state) {
        const QString account = page.accounts[i++ % 2];
        for (const auto& q : queries) {
            QStandardItemModel model;
            q->bindValue(0, co);
            q->bindValue(1, account);
            if (!q->exec()) {
                state.SkipWithError("statement failed");
                return;
            }
            readIntoModel(*q, model);
            benchmark::DoNotOptimize(model.rowCount());
        }
    }
    state.counters["statements"] = double(statements.size());
}

void customerFilter(benchmark::State& state, bool pg)
{
    std::unique_ptr<CustomerPage> opened = openCustomerPage(state, pg);
    if (!opened)
        return;
    CustomerPage& page = *opened;
    const int all = page.w->zqddCustomer->ListCount();
    for (auto _ : state) {
        page.w->zqddCustomer->ApplyFilterText(QStringLiteral("C"));
        benchmark::DoNotOptimize(page.w->zqddCustomer->ListCount());
        state.PauseTiming();
        page.w->zqddCustomer->ApplyFilterText(QString());
        state.ResumeTiming();
    }
    state.counters["listed"] = double(all);
}

void BM_SalesCustomerChoiceSQLite(benchmark::State& s) { customerChoice(s, false); }
void BM_BareCustomerChoiceSQLite(benchmark::State& s) { bareCustomerChoice(s, false); }
void BM_SalesCustomerChoicePostgreSQL(benchmark::State& s) { customerChoice(s, true); }
void BM_BareCustomerChoicePostgreSQL(benchmark::State& s) { bareCustomerChoice(s, true); }
void BM_SalesCustomerFilterSQLite(benchmark::State& s) { customerFilter(s, false); }
void BM_SalesCustomerFilterPostgreSQL(benchmark::State& s) { customerFilter(s, true); }
BENCHMARK(BM_SalesCustomerChoiceSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCustomerChoiceSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesCustomerChoicePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCustomerChoicePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesCustomerFilterSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesCustomerFilterPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A run's time by its function name (Google Benchmark adds "/min_time:...").
double runSeconds(const ldxbench::Results& r, const std::string& name)
{
    if (r.has(name))
        return r.seconds(name);
    for (const auto& [full, run] : r.runs)
        if (full.rfind(name + '/', 0) == 0)
            return run.seconds;
    return 0;
}

double choiceRatio(const ldxbench::Results& r, const char* window, const char* bare)
{
    const double b = runSeconds(r, bare);
    return b > 0 ? runSeconds(r, window) / b : 0;
}

LDX_HEADLINE("sales.customer_choice.sqlite", "ratio", [](const ldxbench::Results& r) {
    return choiceRatio(r, "BM_SalesCustomerChoiceSQLite", "BM_BareCustomerChoiceSQLite");
});
LDX_HEADLINE("sales.customer_choice.postgresql", "ratio", [](const ldxbench::Results& r) {
    return choiceRatio(r, "BM_SalesCustomerChoicePostgreSQL", "BM_BareCustomerChoicePostgreSQL");
});
LDX_HEADLINE("sales.customer_choice", "ratio", [](const ldxbench::Results& r) {
    return std::max(choiceRatio(r, "BM_SalesCustomerChoiceSQLite", "BM_BareCustomerChoiceSQLite"),
                    choiceRatio(r, "BM_SalesCustomerChoicePostgreSQL", "BM_BareCustomerChoicePostgreSQL"));
});
LDX_HEADLINE("sales.customer_filter", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(runSeconds(r, "BM_SalesCustomerFilterSQLite"), runSeconds(r, "BM_SalesCustomerFilterPostgreSQL"));
});

} // namespace

// --- the products page: loading the catalogue, the search box -----------------------------
// LoadProductsAvail over the generated company's 10,000 products with band
// prices, against writing the same 10,000 x 13 texts into a bare FlexGrid
// with drawing off; and a keystroke in the search box until the matching
// row is current and shown, against the same three-pass search over plain
// lists of the codes and names.

#include "controls/widgets/ZqText.h"
#include "core/modCacheLookup.h"
#include "sales/modSalesLines.h"

namespace {

// A window whose catalogue is filled for a customer of band A.
struct ProductsPage {
    std::unique_ptr<frmSalesOrders> w = std::make_unique<frmSalesOrders>();
    bool ok = false;

    ProductsPage()
    {
        w->Form_Load();
        ado::RecordsetPtr customer = modCacheLookup::Rows(QStringLiteral("Customers"));
        if (!modCacheLookup::FilterEquals(*customer, QStringLiteral("Price_Band"), QStringLiteral("A"))) {
            std::fprintf(stderr, "no customer of band A\n");
            return;
        }
        w->CustomerState().setRecord(customer);
        w->LoadProductsAvail();
        // The generated company's sellable products (9,000 of its 10,000).
        ok = w->fgProductsAvail->rows() > 1000;
        if (!ok)
            std::fprintf(stderr, "catalogue of %d rows\n", w->fgProductsAvail->rows());
    }
};

ProductsPage* productsPage(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return nullptr;
    static auto* pages = [] {
        auto* made = new std::map<bool, std::unique_ptr<ProductsPage>>;
        ldxbench::atExit([made] { made->clear(); });
        return made;
    }();
    company(pg);
    auto& slot = (*pages)[pg];
    if (!slot)
        slot = std::make_unique<ProductsPage>();
    if (!slot->ok) {
        state.SkipWithError("catalogue not filled");
        return nullptr;
    }
    return slot.get();
}

void catalogueLoad(benchmark::State& state, bool pg)
{
    ProductsPage* page = productsPage(state, pg);
    if (!page)
        return;
    // Taking the company back empties the recordset cache: the cached rows
    // are read again before the timed loads, which read them from the cache.
    page->w->LoadProductsAvail();
    for (auto _ : state)
        page->w->LoadProductsAvail();
    state.counters["rows"] = page->w->fgProductsAvail->rows() - 1;
}

void bareCatalogueLoad(benchmark::State& state, bool pg)
{
    ProductsPage* page = productsPage(state, pg);
    if (!page)
        return;
    const FlexGrid& source = *page->w->fgProductsAvail;
    std::vector<QStringList> texts;
    for (int r = 1; r < source.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < 13; ++c)
            row << source.textMatrix(r, c);
        texts.push_back(row);
    }
    FlexGrid fg;
    fg.resize(source.size());
    for (auto _ : state) {
        fg.setRedraw(false);
        fg.setRows(1);
        fg.setCols(13);
        fg.setRows(1 + int(texts.size()));
        for (size_t r = 0; r < texts.size(); ++r)
            for (int c = 0; c < 13; ++c)
                fg.setTextMatrix(int(r) + 1, c, texts[r][c]);
        fg.setRedraw(true);
    }
}

// Two texts found late in the list: a name's beginning (all three passes) and a code.
QStringList searchTexts(const FlexGrid& fg)
{
    const int last = fg.rows() - 1;
    return {fg.textMatrix(last, fg.colIndex(QStringLiteral("Product_Name"))).left(12),
            fg.textMatrix(last - 1, fg.colIndex(QStringLiteral("Product_Code")))};
}

void catalogueSearch(benchmark::State& state, bool pg)
{
    ProductsPage* page = productsPage(state, pg);
    if (!page)
        return;
    const QStringList texts = searchTexts(*page->w->fgProductsAvail);
    int i = 0;
    for (auto _ : state)
        page->w->zqtxtProduct->setText(texts[i++ % 2]);
    if (page->w->fgProductsAvail->row() < 1)
        state.SkipWithError("nothing found");
}

void bareCatalogueSearch(benchmark::State& state, bool pg)
{
    ProductsPage* page = productsPage(state, pg);
    if (!page)
        return;
    const FlexGrid& fg = *page->w->fgProductsAvail;
    const QStringList texts = searchTexts(fg);
    QStringList codes, names;
    for (int r = 1; r < fg.rows(); ++r) {
        codes << fg.textMatrix(r, fg.colIndex(QStringLiteral("Product_Code")));
        names << fg.textMatrix(r, fg.colIndex(QStringLiteral("Product_Name")));
    }
    int i = 0;
    for (auto _ : state) {
        const int found = modSalesLines::FindProduct(
            0, int(codes.size()), texts[i++ % 2], [&](int r) { return codes[r]; }, [&](int r) { return names[r]; });
        benchmark::DoNotOptimize(found);
    }
}

void BM_SalesCatalogueLoadSQLite(benchmark::State& s) { catalogueLoad(s, false); }
void BM_BareCatalogueLoadSQLite(benchmark::State& s) { bareCatalogueLoad(s, false); }
void BM_SalesCatalogueLoadPostgreSQL(benchmark::State& s) { catalogueLoad(s, true); }
void BM_BareCatalogueLoadPostgreSQL(benchmark::State& s) { bareCatalogueLoad(s, true); }
void BM_SalesCatalogueSearchSQLite(benchmark::State& s) { catalogueSearch(s, false); }
void BM_BareCatalogueSearchSQLite(benchmark::State& s) { bareCatalogueSearch(s, false); }
void BM_SalesCatalogueSearchPostgreSQL(benchmark::State& s) { catalogueSearch(s, true); }
void BM_BareCatalogueSearchPostgreSQL(benchmark::State& s) { bareCatalogueSearch(s, true); }
BENCHMARK(BM_SalesCatalogueLoadSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCatalogueLoadSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesCatalogueLoadPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareCatalogueLoadPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SalesCatalogueSearchSQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareCatalogueSearchSQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SalesCatalogueSearchPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareCatalogueSearchPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);

double worstRatio(const ldxbench::Results& r, const char* window, const char* bare)
{
    const std::string sq = "SQLite", pq = "PostgreSQL";
    return std::max(choiceRatio(r, (window + sq).c_str(), (bare + sq).c_str()),
                    choiceRatio(r, (window + pq).c_str(), (bare + pq).c_str()));
}

LDX_HEADLINE("sales.catalogue_load", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesCatalogueLoad", "BM_BareCatalogueLoad"); });
LDX_HEADLINE("sales.catalogue_search", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(runSeconds(r, "BM_SalesCatalogueSearchSQLite"), runSeconds(r, "BM_SalesCatalogueSearchPostgreSQL"));
});
LDX_HEADLINE("sales.catalogue_search", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesCatalogueSearch", "BM_BareCatalogueSearch"); });

} // namespace

// --- adding a product, the totals -------------------------------------------------------
// "Add to Order" on a 20-line order with the 10,000-product catalogue: the
// click until the new line and the totals are shown. CalcTotals over 100
// lines against the same arithmetic on Money values plus writing the 300
// result cells (value, VAT, weight) into a bare FlexGrid.

#include "core/modAppPublicHelpers.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// A message of the window is printed and answered OK (a run never waits for a user).
void answerMessages()
{
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
        return int(MessageRoutine::OK);
    });
}

// The codes of catalogue rows with a band price, every step-th one.
QStringList pricedCodes(const FlexGrid& avail, int count, int step)
{
    QStringList codes;
    const int price = avail.colIndex(QStringLiteral("Sales_Price"));
    const int code = avail.colIndex(QStringLiteral("Product_Code"));
    for (int r = 1; r < avail.rows() && codes.size() < count; r += step)
        if (!avail.textMatrix(r, price).isEmpty() && !avail.rowHidden(r))
            codes << avail.textMatrix(r, code);
    return codes;
}

// The window's order of `lines` lines of the first priced products.
bool fillOrder(frmSalesOrders& w, const QStringList& codes, int lines)
{
    w.InitProductsOrdered(false); // the columns, once
    w.InitProductsOrdered(true);
    for (int i = 0; i < lines && i < codes.size(); ++i)
        w.AddProductToOrder(codes[i]);
    return w.fgProductsOrdered->rows() - 2 == lines;
}

void addLine(benchmark::State& state, bool pg)
{
    answerMessages();
    ProductsPage* page = productsPage(state, pg);
    if (!page)
        return;
    frmSalesOrders& w = *page->w;
    FlexGrid& avail = *w.fgProductsAvail;
    const QStringList codes = pricedCodes(avail, 40, 200);
    if (codes.size() < 40 || !fillOrder(w, codes, 20)) {
        state.SkipWithError("order of 20 lines not made");
        return;
    }
    const int code = avail.colIndex(QStringLiteral("Product_Code"));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int r = avail.findRow(codes[20 + i++ % 20], 1, code, true, true);
        avail.setRow(r);
        state.ResumeTiming();
        w.cmdAddToOrder_Click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (w.fgProductsOrdered->rows() - 2 != 21) {
            state.SkipWithError("no line added");
            return;
        }
        w.fgProductsOrdered->removeItem(1);
        state.ResumeTiming();
    }
    state.counters["lines"] = 20;
}

void BM_SalesAddLineSQLite(benchmark::State& s) { addLine(s, false); }
void BM_SalesAddLinePostgreSQL(benchmark::State& s) { addLine(s, true); }
BENCHMARK(BM_SalesAddLineSQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SalesAddLinePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The input of one line as CalcTotals reads it.
struct LineInput {
    Money qty, price, discount, rate, unitWeight;
};

// The window's order of 100 lines and its lines recordset, or null.
frmSalesOrders* hundredLines(benchmark::State& state)
{
    answerMessages();
    ProductsPage* page = productsPage(state, false);
    if (!page)
        return nullptr;
    frmSalesOrders& w = *page->w;
    if (!fillOrder(w, pricedCodes(*w.fgProductsAvail, 100, 50), 100)) {
        state.SkipWithError("order of 100 lines not made");
        return nullptr;
    }
    if (!w.mrsOrderSubLines) {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(QStringLiteral("Select * From ") + modDatabase::OwnSchema() + QStringLiteral(".Order_Sub_Lines Where 1=2"),
                 modDatabase::GetSharedConnection(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
        w.mrsOrderSubLines = rs;
    }
    return &w;
}

void calcTotals(benchmark::State& state)
{
    frmSalesOrders* w = hundredLines(state);
    if (!w)
        return;
    for (auto _ : state)
        w->CalcTotals();
    state.counters["lines"] = 100;
}

// The same figures from Money values: line value, per-rate running VAT,
// line weight, written as 300 texts; the six totals added up.
void bareCalcTotals(benchmark::State& state)
{
    frmSalesOrders* w = hundredLines(state);
    if (!w)
        return;
    const FlexGrid& source = *w->fgProductsOrdered;
    auto cell = [&](int r, const char* key) {
        return Money::fromString(source.textMatrix(r, source.colIndex(QString::fromLatin1(key))).trimmed());
    };
    std::vector<LineInput> lines;
    for (int r = 1; r < source.rows() - 1; ++r)
        lines.push_back({cell(r, "Ordered_Qty"), cell(r, "Unit_Price_Net"), cell(r, "Discount"), cell(r, "VAT_Rate"),
                         source.textMatrix(r, source.colIndex(QStringLiteral("Unit_Weight"))).isEmpty()
                             ? Money()
                             : cell(r, "Unit_Weight")});
    FlexGrid fg;
    fg.setRows(int(lines.size()) + 1);
    fg.setCols(3);
    const Money hundred = Money::fromInt(100);
    for (auto _ : state) {
        std::vector<std::pair<float, std::pair<Money, Money>>> rates; // rate, running net and VAT
        Money total, vatTotal, weight;
        for (size_t i = 0; i < lines.size(); ++i) {
            const LineInput& l = lines[i];
            const Money value = Money::multiplyRound({l.qty, l.price, hundred - l.discount}, 2, 100);
            const float rate = float(l.rate.toDouble());
            auto it = std::find_if(rates.begin(), rates.end(), [rate](const auto& e) { return e.first == rate; });
            if (it == rates.end()) {
                rates.push_back({rate, {Money(), Money()}});
                it = rates.end() - 1;
            }
            it->second.first += value;
            const Money vat = modAppPublic::CalcPercentage(it->second.first, rate);
            const Money lineVAT = vat - it->second.second;
            it->second.second = vat;
            const Money lineWeight = l.qty * l.unitWeight;
            fg.setTextMatrix(int(i) + 1, 0, value.toString(2));
            fg.setTextMatrix(int(i) + 1, 1, lineVAT.toString(2));
            fg.setTextMatrix(int(i) + 1, 2, lineWeight.toPlainString());
            total += value;
            weight += lineWeight;
        }
        for (const auto& r : rates)
            if (r.second.first > Money())
                vatTotal += r.second.second;
        benchmark::DoNotOptimize(total + vatTotal + weight);
    }
}

void BM_SalesCalcTotals(benchmark::State& s) { calcTotals(s); }
void BM_BareCalcTotals(benchmark::State& s) { bareCalcTotals(s); }
BENCHMARK(BM_SalesCalcTotals)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareCalcTotals)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

LDX_HEADLINE("sales.add_line", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(runSeconds(r, "BM_SalesAddLineSQLite"), runSeconds(r, "BM_SalesAddLinePostgreSQL"));
});
LDX_HEADLINE("sales.calc_totals", "ratio",
             [](const ldxbench::Results& r) { return choiceRatio(r, "BM_SalesCalcTotals", "BM_BareCalcTotals"); });

} // namespace

// --- the products page's check: the lines the save writes ----------------------------------
// The OrderWhat check's work on a 100-line order (GetTotalVATCode and
// SaveOrder_Lines) against adding the same 100 rows to a fabricated
// recordset directly.

namespace {

const char* const LineColumns[] = {"Company", "Order_Number", "Order_Sub_Id", "Order_Line_Id", "Product_Code",
                                   "Quantity", "Discount", "Unit_Price_Gross", "Unit_Price", "Line_Value",
                                   "Unit_Weight", "Line_Weight", "VAT_Code", "VAT_Rate", "VAT_Amount",
                                   "Revenue_Account", "Comments", "Cost_Centre", "Project"};

void saveLines(benchmark::State& state)
{
    frmSalesOrders* w = hundredLines(state);
    if (!w)
        return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w->GetTotalVATCode());
        w->SaveOrder_Lines();
    }
    if (w->mrsOrderSubLines->RecordCount() != 100)
        state.SkipWithError("not 100 rows");
}

void bareSaveLines(benchmark::State& state)
{
    frmSalesOrders* w = hundredLines(state);
    if (!w)
        return;
    w->SaveOrder_Lines();
    // The values the window wrote, row by row.
    std::vector<QVariantList> values;
    ado::Recordset& source = *w->mrsOrderSubLines;
    struct Column {
        QString name;
        int type, size;
    };
    std::vector<Column> columns;
    for (const char* c : LineColumns) {
        const ado::Field& f = source.Fields(QString::fromLatin1(c));
        columns.push_back({QString::fromLatin1(c), f.Type(), f.DefinedSize()});
    }
    for (source.MoveFirst(); !source.Eof(); source.MoveNext()) {
        QVariantList row;
        for (const char* c : LineColumns)
            row << source.Fields(QString::fromLatin1(c)).Value();
        values.push_back(row);
    }
    for (auto _ : state) {
        ado::Recordset rs;
        for (const Column& c : columns)
            rs.Fields().Append(c.name, c.type, c.size, ado::adFldIsNullable);
        rs.Open();
        for (const QVariantList& row : values) {
            rs.AddNew();
            for (int i = 0; i < row.size(); ++i)
                rs.Fields(i).setValue(row[i]);
            rs.Update();
        }
        benchmark::DoNotOptimize(rs.RecordCount());
    }
}

void BM_SalesSaveLines(benchmark::State& s) { saveLines(s); }
void BM_BareSaveLines(benchmark::State& s) { bareSaveLines(s); }
BENCHMARK(BM_SalesSaveLines)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BareSaveLines)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

LDX_HEADLINE("sales.save_lines", "ratio",
             [](const ldxbench::Results& r) { return choiceRatio(r, "BM_SalesSaveLines", "BM_BareSaveLines"); });

} // namespace

// --- opening a stored order ---------------------------------------------------------------
// A stored 100-line delivery opened read-only (the cache warm, the new
// window made beforehand) against the six statements such an open sends
// (header, delivery, the customer's record, lines, VAT rows, returns)
// through bare QtSql plus a bare QTableView over the lines; and the same
// delivery opened for editing
// (its catalogue of 10,000 products loaded), on a generated company with a
// trading history of 20 orders sharing 2,000 lines.

#include "controls/binding/ZqDropdown.h"

namespace {

struct StoredOrderCompany {
    ldxbench::GeneratedCompany* company = nullptr;
    QString order;
    int sub = 0;
};

// The company and its first delivery of exactly 100 lines, made editable
// (Draft); the order stays empty when there is none.
StoredOrderCompany& storedOrders(bool pg)
{
    static auto* made = new std::map<bool, StoredOrderCompany>;
    StoredOrderCompany& slot = (*made)[pg];
    GeneratorOptions o;
    o.company = QStringLiteral("930");
    o.products = 10000;
    o.customers = 500;
    o.ledgerRows = 20000;
    o.orders = 20;
    o.orderLines = 2000;
    ldxbench::GeneratedCompany& company = ldxbench::windowCompany(pg, o, QStringLiteral("sales_open"));
    if (!slot.company) {
        slot.company = &company;
        QSqlQuery q = slot.company->cn->run(
            QStringLiteral("SELECT Order_Number, Order_Sub_Id FROM KVN.Order_Sub_Lines WHERE Company = ? GROUP BY "
                           "Order_Number, Order_Sub_Id HAVING COUNT(*) = 100 ORDER BY Order_Number, Order_Sub_Id"),
            {o.company});
        if (q.next()) {
            slot.order = q.value(0).toString();
            slot.sub = q.value(1).toInt();
            slot.company->cn->run(QStringLiteral("UPDATE KVN.Order_Sub SET Order_Sub_Status = 0 WHERE Company = ? AND "
                                                 "Order_Number = ? AND Order_Sub_Id = ?"),
                                  {o.company, slot.order, slot.sub});
        }
    }
    return slot;
}

StoredOrderCompany* openSetup(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return nullptr;
    StoredOrderCompany& c = storedOrders(pg);
    if (c.order.isEmpty()) {
        state.SkipWithError("no delivery of 100 lines");
        return nullptr;
    }
    answerMessages();
    return &c;
}

void openOrder(benchmark::State& state, bool pg, int mode)
{
    StoredOrderCompany* c = openSetup(state, pg);
    if (!c)
        return;
    {
        frmSalesOrders warm; // the cache keys the window reads, once
        warm.OpenExistingOrder(c->order, c->sub, mode);
    }
    // The caller's new window is made (and so loaded) and let go outside the timing.
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<frmSalesOrders>();
        w->Form_Load();
        state.ResumeTiming();
        const bool opened = w->OpenExistingOrder(c->order, c->sub, mode);
        state.PauseTiming();
        const bool asAsked = opened && w->EditMode() == mode && w->fgProductsOrdered->rows() == 102;
        w.reset();
        state.ResumeTiming();
        if (!asAsked) {
            state.SkipWithError("the delivery did not open as asked");
            return;
        }
    }
}

void bareOpenOrder(benchmark::State& state, bool pg)
{
    StoredOrderCompany* c = openSetup(state, pg);
    if (!c)
        return;
    const QVariantList orderKey = {c->company->company, c->order};
    const QVariantList deliveryKey = {c->company->company, c->order, c->sub};
    const QString where = QStringLiteral(" WHERE Company = ? AND Order_Number = ? AND Order_Sub_Id = ?");
    // The customer's record as the window reads it (the statement is the
    // window's, taken from the connection while it opens the delivery).
    QString customerSql;
    {
        QObject context;
        QObject::connect(modDatabase::GetSharedConnection(), &ado::Connection::ExecuteComplete, &context,
                         [&customerSql](qint64, const ado::Error&, int, const QString& text) {
                             if (text.contains(QLatin1String("KVN.Customers C ")))
                                 customerSql = text;
                         });
        frmSalesOrders w;
        w.OpenExistingOrder(c->order, c->sub, 1);
    }
    QString account;
    QSqlQuery q = c->company->cn->run(QStringLiteral("SELECT Account FROM KVN.Orders WHERE Company = ? AND Order_Number = ?"), orderKey);
    if (q.next())
        account = q.value(0).toString();
    if (customerSql.isEmpty() || account.isEmpty()) {
        state.SkipWithError("no customer statement seen");
        return;
    }
    const QVariantList customerKey = {c->company->company, account};
    ado::Connection& cn = *c->company->cn;
    for (auto _ : state) {
        QStandardItemModel header, delivery, customer, lines, vat, returns;
        readStatement(cn, QStringLiteral("SELECT * FROM KVN.Orders WHERE Company = ? AND Order_Number = ?"), orderKey, header);
        readStatement(cn, QStringLiteral("SELECT * FROM KVN.Order_Sub") + where, deliveryKey, delivery);
        readStatement(cn, customerSql, customerKey, customer);
        readStatement(cn, QStringLiteral("SELECT * FROM KVN.Order_Sub_Lines") + where + QStringLiteral(" ORDER BY Order_Line_Id"),
                      deliveryKey, lines);
        readStatement(cn, QStringLiteral("SELECT * FROM KVN.Order_Sub_VAT") + where, deliveryKey, vat);
        readStatement(cn, QStringLiteral("SELECT DISTINCT Return_Number FROM KVN.Return_Lines") + where, deliveryKey, returns);
        QTableView view;
        view.setModel(&lines);
        benchmark::DoNotOptimize(lines.rowCount() + header.rowCount() + delivery.rowCount() + customer.rowCount()
                                 + vat.rowCount() + returns.rowCount());
    }
}

void BM_SalesOpenOrderSQLite(benchmark::State& s) { openOrder(s, false, 1); }
void BM_BareOpenOrderSQLite(benchmark::State& s) { bareOpenOrder(s, false); }
void BM_SalesOpenOrderPostgreSQL(benchmark::State& s) { openOrder(s, true, 1); }
void BM_BareOpenOrderPostgreSQL(benchmark::State& s) { bareOpenOrder(s, true); }
void BM_SalesOpenOrderEditSQLite(benchmark::State& s) { openOrder(s, false, 0); }
void BM_SalesOpenOrderEditPostgreSQL(benchmark::State& s) { openOrder(s, true, 0); }
BENCHMARK(BM_SalesOpenOrderSQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareOpenOrderSQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SalesOpenOrderPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareOpenOrderPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SalesOpenOrderEditSQLite)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SalesOpenOrderEditPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(1.0);

LDX_HEADLINE("sales.open_order", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesOpenOrder", "BM_BareOpenOrder"); });
LDX_HEADLINE("sales.open_order_edit", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(runSeconds(r, "BM_SalesOpenOrderEditSQLite"), runSeconds(r, "BM_SalesOpenOrderEditPostgreSQL"));
});

} // namespace
