// The sales order window's first page: "Create a Sales Order" from the menu
// (a new window, Form_Load, the task clicked) until page OrderWho is shown
// and painted, on a generated company of 10,000 products and 5,000
// customers. The bare side reads the page's statements through bare QtSql
// (at a session's first open the cache keys the page loads beyond those
// the session's start read, each prepared once and kept as the window's
// connection keeps it; not the two empty rows of the new order, whose
// fields the connection keeps after the first open) and
// paints a bare QTableView of the window's size over the active customers,
// which it keeps in memory as the window keeps them in its cache. The two
// sides alternate; first open of a session and later opens, on SQLite and
// PostgreSQL.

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
#include <QSqlQueryModel>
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

// The cache keys the sales window's pages read.
const QStringList WindowKeys = {
    QStringLiteral("Control"),        QStringLiteral("Application"),   QStringLiteral("Countries"),
    QStringLiteral("Order_Methods"),  QStringLiteral("Product_Prices"), QStringLiteral("CustomersActive"),
    QStringLiteral("Customers"),      QStringLiteral("Products"),       QStringLiteral("Product_Groups"),
    QStringLiteral("Warehouses"),     QStringLiteral("Buyers"),         QStringLiteral("Delivery_Addresses"),
    QStringLiteral("Freight_Charges"), QStringLiteral("Payment_Terms"), QStringLiteral("VAT_Codes"),
    QStringLiteral("Pick_Groups"),    QStringLiteral("Product_Price_Bands"), QStringLiteral("Users"),
    QStringLiteral("User_Types"),     QStringLiteral("QLA_Tax_Types")};

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return true;
    }
    return false;
}

// A new window on page OrderWho, as the menu and the task make it.
std::unique_ptr<frmSalesOrders> newOrderWindow()
{
    auto w = std::make_unique<frmSalesOrders>();
    w->Form_Load();
    w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    return w;
}

void firstPage(benchmark::State& state, bool pg, bool first)
{
    if (skipWithoutPostgres(state, pg))
        return;
    ldxbench::GeneratedCompany& c = company(pg);
    QSize size;
    const std::vector<ldxbench::BareStatement> keys = ldxbench::keysLoadedBy(*c.cn, WindowKeys, [&] {
        std::unique_ptr<frmSalesOrders> probe = newOrderWindow();
        ldxbench::showPainted(*probe);
        size = probe->size();
    });
    const auto customers = ldxbench::keptModel(*c.cn, ldxbench::keyStatement(*c.cn, QStringLiteral("CustomersActive")));
    // Each key's statement prepared once and kept, as the window's connection keeps it.
    ldxbench::KeptBareStatements kept(*c.cn);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (first)
                ldxbench::startOfSessionCache();
            std::unique_ptr<frmSalesOrders> w;
            span.start();
            w = newOrderWindow();
            ldxbench::showPainted(*w);
            span.stop();
            return w->CurrentPage() == QLatin1String("OrderWho") || span.fail("page OrderWho not shown");
        },
        ldxbench::whole([&] {
            if (first && kept.rows(keys) < 0)
                return false;
            return customers && ldxbench::bareView(*customers, size) > 0;
        }));
    state.counters["keys_read"] = first ? double(keys.size()) : 0.0;
}

void BM_SalesFirstPageSQLite(benchmark::State& s) { firstPage(s, false, true); }
void BM_SalesFirstPagePostgreSQL(benchmark::State& s) { firstPage(s, true, true); }
void BM_SalesFirstPageLaterSQLite(benchmark::State& s) { firstPage(s, false, false); }
void BM_SalesFirstPageLaterPostgreSQL(benchmark::State& s) { firstPage(s, true, false); }
LDX_SIDE_BY_SIDE(BM_SalesFirstPageSQLite);
LDX_SIDE_BY_SIDE(BM_SalesFirstPagePostgreSQL);
LDX_SIDE_BY_SIDE(BM_SalesFirstPageLaterSQLite);
LDX_SIDE_BY_SIDE(BM_SalesFirstPageLaterPostgreSQL);

// The worse of a step's two back ends ("<fn>SQLite", "<fn>PostgreSQL").
double worstRatio(const ldxbench::Results& r, const std::string& fn)
{
    return std::max(r.sideRatio(fn + "SQLite"), r.sideRatio(fn + "PostgreSQL"));
}

LDX_HEADLINE("sales.first_page.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_SalesFirstPageSQLite"); });
LDX_HEADLINE("sales.first_page.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SalesFirstPagePostgreSQL"); });
LDX_HEADLINE("sales.first_page", "ratio", [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesFirstPage"); });
LDX_HEADLINE("sales.first_page_later", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesFirstPageLater"); });

} // namespace

// --- the customer page: choosing a customer, the list's typed filter ------------------------
// A user's choice of a customer on page OrderWho (customer record, buyers,
// contact data, invoice address, summary) until the window is painted,
// against the statements that choice runs, prepared once and kept as the
// window keeps them, read through bare QtSql into bare models, and a bare
// QTableView of the window's size over the first of them painted; the two
// sides alternate. And the first keystroke typed into the customer list's
// filter box (the window alone).

#include "controls/binding/ZqDropdown.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"

namespace {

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

// A window on page OrderWho of a new order, its customer list filled, shown.
struct CustomerPage {
    std::unique_ptr<frmSalesOrders> w = newOrderWindow();
    int rows[2] = {-1, -1};
    QStringList accounts;

    CustomerPage()
    {
        ado::RecordsetPtr list = w->zqddCustomer->listRecordset();
        int position = 0;
        for (list->MoveFirst(); !list->Eof() && accounts.size() < 2; list->MoveNext(), ++position) {
            // Two customers far apart in the list.
            if (position == 10 || position == list->RecordCount() - 10) {
                rows[accounts.size()] = position;
                accounts << list->Fields(QStringLiteral("Account")).Value().toString().trimmed();
            }
        }
        ldxbench::showPainted(*w);
    }
    // The user picks the list row.
    void choose(int row)
    {
        w->zqddCustomer->listRecordset()->setAbsolutePosition(row + 1);
        w->zqddCustomer->grid()->setRow(row);
        w->zqddCustomer->CommitListSelection(ddcrChangedByUser);
    }
    QString chosen() const { return modDatabase::NullToString(w->zqddCustomer->BoundValue()).trimmed(); }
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

// The statements a choice runs, taken from the shared connection while the
// window makes one choice: each with the session company and the account.
QStringList choiceStatements(CustomerPage& page)
{
    QStringList statements;
    for (const QString& text : ldxbench::statementsOf(*modDatabase::GetSharedConnection(), [&] { page.choose(page.rows[0]); }))
        if (text.count(u'?') == 2)
            statements << text;
    return statements;
}

void customerChoice(benchmark::State& state, bool pg)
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
    const QSize size = page.w->size();
    int turn[2] = {0, 0};
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const int i = turn[0]++ % 2;
            span.start();
            page.choose(page.rows[i]);
            ldxbench::showPainted(*page.w);
            span.stop();
            return page.chosen() == page.accounts[i] || span.fail("customer not taken");
        },
        ldxbench::whole([&] {
            const QString account = page.accounts[turn[1]++ % 2];
            std::vector<std::unique_ptr<QStandardItemModel>> models;
            for (const auto& q : queries) {
                auto model = std::make_unique<QStandardItemModel>();
                q->bindValue(0, co);
                q->bindValue(1, account);
                if (!q->exec())
                    return false;
                readIntoModel(*q, *model);
                models.push_back(std::move(model));
            }
            return ldxbench::bareView(*models.front(), size) >= 0;
        }));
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
void BM_SalesCustomerChoicePostgreSQL(benchmark::State& s) { customerChoice(s, true); }
void BM_SalesCustomerFilterSQLite(benchmark::State& s) { customerFilter(s, false); }
void BM_SalesCustomerFilterPostgreSQL(benchmark::State& s) { customerFilter(s, true); }
LDX_SIDE_BY_SIDE(BM_SalesCustomerChoiceSQLite);
LDX_SIDE_BY_SIDE(BM_SalesCustomerChoicePostgreSQL);
BENCHMARK(BM_SalesCustomerFilterSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_SalesCustomerFilterPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(0.3);

LDX_HEADLINE("sales.customer_choice.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SalesCustomerChoiceSQLite"); });
LDX_HEADLINE("sales.customer_choice.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SalesCustomerChoicePostgreSQL"); });
LDX_HEADLINE("sales.customer_choice", "ratio", [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesCustomerChoice"); });
LDX_HEADLINE("sales.customer_filter", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(r.seconds("BM_SalesCustomerFilterSQLite"), r.seconds("BM_SalesCustomerFilterPostgreSQL"));
});

} // namespace

// --- the products page: loading the catalogue, the search box -----------------------------
// Next on page OrderWhere for a customer of band A until page OrderWhat is
// painted with its catalogue of the generated company's 9,000 sellable
// products and their band prices, against the same rows' 13 texts (kept in
// memory, as the window keeps the products and prices in its cache) put
// into a bare model and painted in a bare QTableView of the window's size,
// plus at a session's first load the statements of the cache keys the step
// loads; both sides alternate, first load of a session and later loads. And
// a keystroke in the search box until the matching row is current, against
// the same three-pass search over plain lists of the codes and names.

#include "controls/widgets/ZqText.h"
#include "core/modCacheLookup.h"
#include "platform/dialogs/MessageRoutine.h"
#include "sales/modSalesLines.h"

#include <QLineEdit>

namespace {

// A message of the window is printed and answered OK (a run never waits for a user).
void answerMessages()
{
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
        return int(MessageRoutine::OK);
    });
}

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

// A new order's window on page OrderWhere for the first customer of band A
// in the customer list, shown; null when the page is not reached.
std::unique_ptr<frmSalesOrders> whereWindow()
{
    std::unique_ptr<frmSalesOrders> w = newOrderWindow();
    ado::RecordsetPtr list = w->zqddCustomer->listRecordset();
    int position = 0;
    for (list->MoveFirst(); !list->Eof(); list->MoveNext(), ++position)
        if (list->Fields(QStringLiteral("Price_Band")).Value().toString().trimmed() == QLatin1String("A"))
            break;
    if (list->Eof())
        return nullptr;
    list->setAbsolutePosition(position + 1);
    w->zqddCustomer->grid()->setRow(position);
    w->zqddCustomer->CommitListSelection(ddcrChangedByUser);
    w->txtPORef->setText(QStringLiteral("PO-4711"));
    w->cmdNext_Click();
    ldxbench::showPainted(*w);
    if (w->CurrentPage() != QLatin1String("OrderWhere"))
        return nullptr;
    return w;
}

// The window's Next into page OrderWhat, painted.
bool toProducts(frmSalesOrders& w)
{
    w.cmdNext_Click();
    ldxbench::showPainted(w);
    return w.CurrentPage() == QLatin1String("OrderWhat") && w.fgProductsAvail->rows() > 1000;
}

void catalogueLoad(benchmark::State& state, bool pg, bool first)
{
    if (skipWithoutPostgres(state, pg))
        return;
    answerMessages();
    ldxbench::GeneratedCompany& c = company(pg);
    // A probe's load: its size, its texts, the keys a first load reads.
    ldxbench::startOfSessionCache();
    std::unique_ptr<frmSalesOrders> probe = whereWindow();
    if (!probe) {
        state.SkipWithError("page OrderWhere not reached");
        return;
    }
    bool loaded = false;
    const std::vector<ldxbench::BareStatement> catalogueKeys =
        ldxbench::keysLoadedNow(*c.cn, WindowKeys, [&] { loaded = toProducts(*probe); });
    if (!loaded) {
        state.SkipWithError("page OrderWhat not reached with the catalogue");
        return;
    }
    const FlexGrid& source = *probe->fgProductsAvail;
    const int columns = 13;
    std::vector<QStringList> texts;
    for (int r = 1; r < source.rows(); ++r) {
        QStringList row;
        for (int col = 0; col < columns; ++col)
            row << source.textMatrix(r, col);
        texts.push_back(row);
    }
    const QSize size = probe->size();
    probe.reset();
    std::unique_ptr<frmSalesOrders> w;
    // Each key's statement prepared once and kept, as the window's connection keeps it.
    ldxbench::KeptBareStatements kept(*c.cn);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (first)
                ldxbench::startOfSessionCache();
            w = whereWindow();
            if (!w)
                return span.fail("page OrderWhere not reached");
            span.start();
            const bool ok = toProducts(*w);
            span.stop();
            w.reset();
            return ok || span.fail("page OrderWhat not reached with the catalogue");
        },
        ldxbench::whole([&] {
            if (first && kept.rows(catalogueKeys) < 0)
                return false;
            QStandardItemModel model(0, columns);
            for (const QStringList& row : texts) {
                QList<QStandardItem*> items;
                items.reserve(columns);
                for (const QString& t : row)
                    items << new QStandardItem(t);
                model.appendRow(items);
            }
            return ldxbench::bareView(model, size) == qint64(texts.size());
        }));
    state.counters["rows"] = double(texts.size());
    state.counters["keys_read"] = first ? double(catalogueKeys.size()) : 0.0;
}

// Two texts found late in the list: a name's beginning (all three passes) and a code.
QStringList searchTexts(const FlexGrid& fg)
{
    const int last = fg.rows() - 1;
    return {fg.textMatrix(last, fg.colIndex(QStringLiteral("Product_Name"))).left(12),
            fg.textMatrix(last - 1, fg.colIndex(QStringLiteral("Product_Code")))};
}

// The window's search (the text typed, the matching row made current)
// against FindProduct over plain lists of the same codes and names.
void catalogueSearch(benchmark::State& state, bool pg)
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
    int turn[2] = {0, 0};
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            span.time([&] {
                page->w->zqtxtProduct->setText(texts[turn[0]++ % 2]);
                return true;
            });
            return page->w->fgProductsAvail->row() >= 1 || span.fail("nothing found");
        },
        ldxbench::whole([&] {
            const int found = modSalesLines::FindProduct(
                0, int(codes.size()), texts[turn[1]++ % 2], [&](int r) { return codes[r]; }, [&](int r) { return names[r]; });
            return found >= 0;
        }));
}

void BM_SalesCatalogueLoadSQLite(benchmark::State& s) { catalogueLoad(s, false, true); }
void BM_SalesCatalogueLoadPostgreSQL(benchmark::State& s) { catalogueLoad(s, true, true); }
void BM_SalesCatalogueLoadLaterSQLite(benchmark::State& s) { catalogueLoad(s, false, false); }
void BM_SalesCatalogueLoadLaterPostgreSQL(benchmark::State& s) { catalogueLoad(s, true, false); }
void BM_SalesCatalogueSearchSQLite(benchmark::State& s) { catalogueSearch(s, false); }
void BM_SalesCatalogueSearchPostgreSQL(benchmark::State& s) { catalogueSearch(s, true); }
LDX_SIDE_BY_SIDE(BM_SalesCatalogueLoadSQLite);
LDX_SIDE_BY_SIDE(BM_SalesCatalogueLoadPostgreSQL);
LDX_SIDE_BY_SIDE(BM_SalesCatalogueLoadLaterSQLite);
LDX_SIDE_BY_SIDE(BM_SalesCatalogueLoadLaterPostgreSQL);
LDX_SIDE_BY_SIDE(BM_SalesCatalogueSearchSQLite);
LDX_SIDE_BY_SIDE(BM_SalesCatalogueSearchPostgreSQL);

LDX_HEADLINE("sales.catalogue_load", "ratio", [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesCatalogueLoad"); });
LDX_HEADLINE("sales.catalogue_load_later", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesCatalogueLoadLater"); });
LDX_HEADLINE("sales.catalogue_search", "ms", [](const ldxbench::Results& r) {
    return std::max(r.sideMs("BM_SalesCatalogueSearchSQLite", 0), r.sideMs("BM_SalesCatalogueSearchPostgreSQL", 0));
});
LDX_HEADLINE("sales.catalogue_search", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesCatalogueSearch"); });

} // namespace

// --- adding a product, the totals -------------------------------------------------------
// "Add to Order" on a 20-line order with the 10,000-product catalogue: the
// click until the new line and the totals are shown and painted (the
// window alone). CalcTotals over 100 lines against the same arithmetic on
// Money values plus writing the 300 result cells (value, VAT, weight) into
// a bare FlexGrid, the two sides alternating.

#include "core/modAppPublicHelpers.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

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
        ldxbench::showPainted(w);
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
BENCHMARK(BM_SalesAddLineSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_SalesAddLinePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(0.3);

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

// The window's CalcTotals against the same figures from Money values: line
// value, per-rate running VAT, line weight, written as 300 texts into a
// bare FlexGrid; the six totals added up.
void calcTotals(benchmark::State& state)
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
    ldxbench::sideBySide(
        state,
        ldxbench::whole([&] {
            w->CalcTotals();
            return true;
        }),
        ldxbench::whole([&] {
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
            return true;
        }));
    state.counters["lines"] = 100;
}

void BM_SalesCalcTotals(benchmark::State& s) { calcTotals(s); }
LDX_SIDE_BY_SIDE(BM_SalesCalcTotals);

LDX_HEADLINE("sales.add_line", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(r.seconds("BM_SalesAddLineSQLite"), r.seconds("BM_SalesAddLinePostgreSQL"));
});
LDX_HEADLINE("sales.calc_totals", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_SalesCalcTotals"); });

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

// The window's GetTotalVATCode and SaveOrder_Lines against the same 100
// rows added to a fabricated recordset of the same columns.
void saveLines(benchmark::State& state)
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
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            span.time([&] {
                benchmark::DoNotOptimize(w->GetTotalVATCode());
                w->SaveOrder_Lines();
                return true;
            });
            return w->mrsOrderSubLines->RecordCount() == 100 || span.fail("not 100 rows");
        },
        ldxbench::whole([&] {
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
            return rs.RecordCount() == 100;
        }));
}

void BM_SalesSaveLines(benchmark::State& s) { saveLines(s); }
LDX_SIDE_BY_SIDE(BM_SalesSaveLines);

LDX_HEADLINE("sales.save_lines", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_SalesSaveLines"); });

} // namespace

// --- opening a stored order ---------------------------------------------------------------
// A stored 100-line delivery opened read-only as another window opens it (a
// new window, Form_Load, OpenExistingOrder) until it is shown and painted,
// against the statements of those the window sends for it (header,
// delivery, the customer's record, lines, VAT rows, returns: each only when
// the window sends it) through bare QtSql plus a bare QTableView of the
// window's size over the lines, painted; at a session's first open the bare
// side also reads the cache keys the window loads beyond the session's
// start. Both sides alternate; first open and later opens. And the same
// delivery opened for editing (its catalogue of 10,000 products loaded),
// the window alone. On a generated company with a trading history of 20
// orders sharing 2,000 lines.

#include <QRegularExpression>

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

// The delivery opened as another window opens it, shown and painted; null
// unless it opened as asked.
std::unique_ptr<frmSalesOrders> openedOrder(const StoredOrderCompany& c, int mode)
{
    auto w = std::make_unique<frmSalesOrders>();
    w->Form_Load();
    const bool opened = w->OpenExistingOrder(c.order, c.sub, mode);
    ldxbench::showPainted(*w);
    if (!opened || w->EditMode() != mode || w->fgProductsOrdered->rows() != 102)
        return nullptr;
    return w;
}

// A statement of the bare side, sent when the window sends one that matches.
struct OpenStatement {
    const char* table; // matched as a word in the window's statements
    QString sql;
    QVariantList values;
    QStandardItemModel* model;
};

void openOrder(benchmark::State& state, bool pg, bool first)
{
    StoredOrderCompany* c = openSetup(state, pg);
    if (!c)
        return;
    // Probes: a first open (the keys it loads) and a later one; what each
    // sends, the window's size.
    QSize size;
    QStringList sentFirst, sentLater;
    const std::vector<ldxbench::BareStatement> keys = ldxbench::keysLoadedBy(*c->company->cn, WindowKeys, [&] {
        sentFirst = ldxbench::statementsOf(*c->company->cn, [&] {
            if (std::unique_ptr<frmSalesOrders> probe = openedOrder(*c, 1))
                size = probe->size();
        });
    });
    sentLater = ldxbench::statementsOf(*c->company->cn, [&] { openedOrder(*c, 1); });
    const QStringList& sent = first ? sentFirst : sentLater;
    if (!size.isValid()) {
        state.SkipWithError("the delivery did not open as asked");
        return;
    }
    QString customerSql;
    for (const QString& text : sent)
        if (text.contains(QLatin1String("KVN.Customers C ")))
            customerSql = text;
    QString account;
    const QVariantList orderKey = {c->company->company, c->order};
    const QVariantList deliveryKey = {c->company->company, c->order, c->sub};
    QSqlQuery q = c->company->cn->run(QStringLiteral("SELECT Account FROM KVN.Orders WHERE Company = ? AND Order_Number = ?"), orderKey);
    if (q.next())
        account = q.value(0).toString();
    const QString where = QStringLiteral(" WHERE Company = ? AND Order_Number = ? AND Order_Sub_Id = ?");
    QStandardItemModel header, delivery, customer, lines, vat, returns;
    const std::vector<OpenStatement> candidates = {
        {"KVN.Orders", QStringLiteral("SELECT * FROM KVN.Orders WHERE Company = ? AND Order_Number = ?"), orderKey, &header},
        {"KVN.Order_Sub", QStringLiteral("SELECT * FROM KVN.Order_Sub") + where, deliveryKey, &delivery},
        {"KVN.Order_Sub_Lines", QStringLiteral("SELECT * FROM KVN.Order_Sub_Lines") + where + QStringLiteral(" ORDER BY Order_Line_Id"),
         deliveryKey, &lines},
        {"KVN.Order_Sub_VAT", QStringLiteral("SELECT * FROM KVN.Order_Sub_VAT") + where, deliveryKey, &vat},
        {"KVN.Return_Lines", QStringLiteral("SELECT DISTINCT Return_Number FROM KVN.Return_Lines") + where, deliveryKey, &returns}};
    const OpenStatement customerStatement = {"KVN.Customers C", customerSql, {c->company->company, account}, &customer};
    std::vector<const OpenStatement*> statements;
    for (const OpenStatement& s : candidates) {
        const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(QLatin1String(s.table)) + QStringLiteral("\\b"),
                                      QRegularExpression::CaseInsensitiveOption);
        if (std::any_of(sent.begin(), sent.end(), [&](const QString& text) { return text.contains(word); }))
            statements.push_back(&s);
    }
    if (!customerSql.isEmpty())
        statements.push_back(&customerStatement);
    if (std::none_of(statements.begin(), statements.end(), [&](const OpenStatement* s) { return s->model == &lines; })) {
        state.SkipWithError("the window's statement of the lines not seen");
        return;
    }
    std::fprintf(stderr, "open_order: the window sent %lld statements (%lld of them cache keys), the bare side sends %lld%s\n",
                 qlonglong(sent.size()), qlonglong(first ? keys.size() : 0), qlonglong(statements.size()),
                 first ? " and the keys" : "");
    if (qEnvironmentVariableIsSet("LDX_BENCH_VERBOSE"))
        for (const QString& text : sent)
            std::fprintf(stderr, "open_order sent: %s\n", qPrintable(text));
    ado::Connection& cn = *c->company->cn;
    // Each key's statement prepared once and kept, as the window's connection keeps it.
    ldxbench::KeptBareStatements kept(cn);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (first)
                ldxbench::startOfSessionCache();
            std::unique_ptr<frmSalesOrders> w;
            span.start();
            w = openedOrder(*c, 1);
            span.stop();
            return w != nullptr || span.fail("the delivery did not open as asked");
        },
        ldxbench::whole([&] {
            if (first && kept.rows(keys) < 0)
                return false;
            for (const OpenStatement* s : statements) {
                s->model->clear();
                QSqlQuery query = cn.run(s->sql, s->values);
                readIntoModel(query, *s->model);
                ado::recycleQuery(cn, std::move(query));
            }
            return ldxbench::bareView(lines, size) == 100;
        }));
    state.counters["statements"] = double(statements.size());
    state.counters["keys_read"] = first ? double(keys.size()) : 0.0;
}

void openOrderEdit(benchmark::State& state, bool pg)
{
    StoredOrderCompany* c = openSetup(state, pg);
    if (!c)
        return;
    openedOrder(*c, 0); // the cache keys the window reads, once
    for (auto _ : state) {
        std::unique_ptr<frmSalesOrders> w = openedOrder(*c, 0);
        state.PauseTiming();
        const bool asAsked = w != nullptr;
        w.reset();
        state.ResumeTiming();
        if (!asAsked) {
            state.SkipWithError("the delivery did not open as asked");
            return;
        }
    }
}

void BM_SalesOpenOrderSQLite(benchmark::State& s) { openOrder(s, false, false); }
void BM_SalesOpenOrderPostgreSQL(benchmark::State& s) { openOrder(s, true, false); }
void BM_SalesOpenOrderFirstSQLite(benchmark::State& s) { openOrder(s, false, true); }
void BM_SalesOpenOrderFirstPostgreSQL(benchmark::State& s) { openOrder(s, true, true); }
void BM_SalesOpenOrderEditSQLite(benchmark::State& s) { openOrderEdit(s, false); }
void BM_SalesOpenOrderEditPostgreSQL(benchmark::State& s) { openOrderEdit(s, true); }
LDX_SIDE_BY_SIDE(BM_SalesOpenOrderSQLite);
LDX_SIDE_BY_SIDE(BM_SalesOpenOrderPostgreSQL);
LDX_SIDE_BY_SIDE(BM_SalesOpenOrderFirstSQLite);
LDX_SIDE_BY_SIDE(BM_SalesOpenOrderFirstPostgreSQL);
BENCHMARK(BM_SalesOpenOrderEditSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_SalesOpenOrderEditPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(0.3);

LDX_HEADLINE("sales.open_order", "ratio", [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesOpenOrder"); });
LDX_HEADLINE("sales.open_order_first", "ratio",
             [](const ldxbench::Results& r) { return worstRatio(r, "BM_SalesOpenOrderFirst"); });
LDX_HEADLINE("sales.open_order_edit", "ms", [](const ldxbench::Results& r) {
    return 1000 * std::max(r.seconds("BM_SalesOpenOrderEditSQLite"), r.seconds("BM_SalesOpenOrderEditPostgreSQL"));
});

} // namespace
