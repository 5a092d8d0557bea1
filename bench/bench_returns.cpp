// The returns window's products step: Next on a new return whose customer
// and delivery address are chosen, until the products step is shown and
// painted, on a generated company of 10,000 products and a trading history
// whose busiest customer has some 300 products delivered to one address in
// the last year. The window starts with an empty recordset cache, as the
// first return of a session does. Timed in turns with its bare equivalent:
// the same statements read through QtSql, each prepared once and kept as
// the window's connection keeps it (the cache keys the step reads, the
// return's VAT rows, the delivered and returned quantities and the invoice
// lines; not the empty lines recordset, whose fields the connection keeps
// after the first open), the 10,000 products in a bare QTableView of the
// window's size with the list's five columns, painted. On SQLite and on
// PostgreSQL.
//
// The viewer: a saved return of 50 lines opened read-only (a new window,
// OpenExistingReturn, shown and painted), the recordset cache as the
// session holds it after a first opening, against the statements the
// window sends in that state (watched on its connection, bound alike)
// through QtSql, each prepared once and kept as the window's connection
// keeps it, and a bare QTableView of the 50 lines with as many columns
// as the window's grid shows, painted.
//
// The save: a new return of 20 lines (20 products of one invoice line each,
// back to warehouse 1) saved as a credit note (SaveReturn: the number, the
// three return tables, the credit-note and stock-value vouchers, the 20
// receipts and the check of the returned quantities again under the lock),
// on the company of `ldx-db generate --orders 2000 --order-lines 10000
// --ledger-rows 1000000`, against the same statements raw through QtSql in
// one transaction: the counter's update that reads it back, the lock, the
// re-check's reads, the current stock of the 20 products, the ids drawn as
// the window draws them (the ledger rows' in one statement), the server's
// time the ledger rows are stamped with and the rows the window's save
// wrote, in the insert statements its batches sent (the same texts: the
// columns they set, as many rows to a statement; the empty recordsets the
// window opens for its batches and the first reads of cached tables are
// not repeated bare). Both
// sides commit; after each side its rows are deleted and the counter set
// back untimed, so every round starts from the same database.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "DataGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "returns/clsSalesReturnProducts.h"
#include "returns/frmSalesReturns.h"
#include "returns/frmSalesReturnsCommon.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QSize>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <memory>

namespace {

constexpr int Products = 10000;
const QSize WindowSize(1180, 760);

// The customer and address with the most products delivered in the last
// year (completed deliveries), as the customer step lists them.
struct Setup {
    ldxbench::GeneratedCompany* company = nullptr;
    QString account, address;
    int delivered = 0;
};

// The customers' delivery addresses by the products delivered to them in
// the last year (completed deliveries), the busiest first: account,
// address, products.
QSqlQuery busiestAddresses(ldxbench::GeneratedCompany& c)
{
    const QString cut = returnsform::addressCut(QStringLiteral("OS.Delivery_Address"));
    return c.cn->run(modDatabase::ConvertSQL(
                                QStringLiteral("Select O.Account, ") + cut
                                + QStringLiteral(" Delivery_Address, Count(Distinct OSL.Product_Code) Delivered From ")
                                + returnsform::ownTable("Orders") + QStringLiteral(" O, ") + returnsform::ownTable("Order_Sub")
                                + QStringLiteral(" OS, ") + returnsform::ownTable("Order_Sub_Lines")
                                + QStringLiteral(" OSL Where O.Company = ? And OS.Company = O.Company"
                                                 " And OS.Order_Number = O.Order_Number And OS.Order_Sub_Status = 100"
                                                 " And O.Order_Date > ? And OSL.Company = OS.Company"
                                                 " And OSL.Order_Number = OS.Order_Number And OSL.Order_Sub_Id = OS.Order_Sub_Id"
                                                 " Group By O.Account, ")
                                + cut + QStringLiteral(" Order By 3 Desc")),
                            {c.company, modDatabase::GetServerDateTime().addYears(-1)});
}

Setup& setup(bool pg)
{
    static Setup made[2];
    Setup& s = made[pg ? 1 : 0];
    GeneratorOptions o;
    o.products = Products;
    o.customers = 10;
    o.ledgerRows = 30000;
    o.orderLines = 5000;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(pg, o, QStringLiteral("returns"));
    modGetRS::SetForceSynchronous(true);
    if (s.company)
        return s;
    s.company = &c;
    QSqlQuery q = busiestAddresses(c);
    if (q.next()) {
        s.account = q.value(0).toString();
        s.address = q.value(1).toString();
        s.delivered = q.value(2).toInt();
    }
    std::fprintf(stderr, "customer %s: %d products delivered to one address\n", qPrintable(s.account), s.delivered);
    return s;
}

// A new return with the customer and the address chosen, the customer step shown.
std::unique_ptr<frmSalesReturns> customerChosen(const Setup& s)
{
    auto w = std::make_unique<frmSalesReturns>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->Form_Load();
    w->resize(WindowSize);
    w->show();
    w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
    w->PopulateCustomers(s.account, false);
    ZqDropdown& addresses = *w->zqddDeliveryAddress;
    for (int i = 0; i < addresses.ListCount(); ++i) {
        addresses.setListIndex(i);
        if (addresses.ColValue(QStringLiteral("Orig_Address")).toString() == s.address)
            break;
    }
    QApplication::processEvents();
    return w;
}

bool windowStep(ldxbench::Paired& paired, const Setup& s, int& shown)
{
    modGetRS::ClearRecordsetCache();
    std::unique_ptr<frmSalesReturns> w = customerChosen(s);
    const bool ok = paired.time(0, [&] {
        w->cmdNext_Click();
        benchmark::DoNotOptimize(w->grab());
        return w->CurrentStep() == QLatin1String("ReturnWhat");
    });
    shown = 0;
    const FlexGrid& fg = *w->fgProductsAvail;
    for (int r = 1; r < fg.rows(); ++r)
        shown += fg.rowHidden(r) ? 0 : 1;
    return ok && fg.rows() == Products + 1;
}

// A statement as the back end gets it.
QString backEnd(ado::Connection& cn, const QString& oracleSql)
{
    return cn.rewrite(modDatabase::ConvertSQL(oracleSql)).statements.first();
}

// The model in a bare QTableView of the window's size, shown and painted; its rows.
int paintedRows(QStandardItemModel& model)
{
    QTableView view;
    view.resize(WindowSize);
    view.setModel(&model);
    view.show();
    benchmark::DoNotOptimize(view.grab());
    return model.rowCount();
}

// The step's statements through QtSql, each prepared at its first round and
// kept, as the window's connection keeps them.
struct BareStep {
    ado::Connection& cn;
    std::vector<ldxbench::BareStatement> reads;
    ldxbench::KeptBareStatements kept;
    QSqlQuery products;

    explicit BareStep(const Setup& s) : cn(*s.company->cn), kept(cn)
    {
        const clsSalesReturnProducts::Customer who{s.company->company, s.account, s.address, {}};
        for (const auto& st : {clsSalesReturnProducts::deliveredStatement(who), clsSalesReturnProducts::returnedStatement(who)})
            reads.push_back({backEnd(cn, st.sql), st.values});
        for (const char* key : {"Product_Groups", "Return_Reasons", "Warehouses", "Control"})
            reads.push_back({backEnd(cn, modGetRS::StatementForKey(QString::fromLatin1(key))), {}});
        reads.push_back({backEnd(cn, QStringLiteral("Select * From ") + returnsform::ownTable("Return_VAT")
                                         + QStringLiteral(" Where Company = ? And Return_Number = ?")),
                         {who.company, QString()}});
        const auto lines = clsSalesReturnProducts::invoiceLinesStatement(who);
        reads.push_back({backEnd(cn, lines.sql), lines.values});
        products = ldxbench::keptBareQuery(cn, backEnd(cn, modGetRS::StatementForKey(QStringLiteral("Products"))));
    }
};

bool bareStep(ldxbench::Paired& paired, BareStep& bare)
{
    return paired.time(1, [&] {
        if (bare.kept.rows(bare.reads) <= 0)
            return false;
        QSqlQuery& q = bare.products;
        if (!q.exec())
            return false;
        // The five columns the window's list shows: group, code, name, delivered, returned.
        const QSqlRecord record = q.record();
        const int shown[] = {int(record.indexOf(QStringLiteral("Product_Group_Id"))), int(record.indexOf(QStringLiteral("Product_Code"))),
                             int(record.indexOf(QStringLiteral("Product_Name")))};
        QStandardItemModel model;
        model.setColumnCount(5);
        while (q.next()) {
            QList<QStandardItem*> row;
            row.reserve(5);
            for (int i : shown)
                row << new QStandardItem(q.value(i).toString());
            row << new QStandardItem(QString()) << new QStandardItem(QString());
            model.appendRow(row);
        }
        return paintedRows(model) == Products;
    });
}

void productsStep(benchmark::State& state, bool pg)
{
    Setup& s = setup(pg);
    if (s.delivered == 0) {
        state.SkipWithError("no customer with deliveries");
        return;
    }
    ldxbench::Paired paired;
    BareStep bare(s);
    int shown = 0;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            return way == 0 ? windowStep(paired, s, shown) : bareStep(paired, bare);
        });
        if (!ok) {
            state.SkipWithError("the products step was not shown as its bare equivalent");
            break;
        }
    }
    paired.finish(state);
    state.counters["products"] = Products;
    state.counters["delivered"] = s.delivered;
    state.counters["shown"] = shown;
}

// The step on SQLite, or on the run's PostgreSQL cluster (skipped without one).
void onBackEnd(benchmark::State& s, bool pg, void (*step)(benchmark::State&, bool))
{
    if (pg)
        ldxbench::postgresOnly(s, step);
    else
        step(s, false);
}

void BM_ReturnsProductsStep(benchmark::State& s, bool pg) { onBackEnd(s, pg, productsStep); }
BENCHMARK_CAPTURE(BM_ReturnsProductsStep, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_ReturnsProductsStep, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

LDX_HEADLINE("returns.products_step.sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ReturnsProductsStep/sqlite/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("returns.products_step.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ReturnsProductsStep/postgresql/iterations:20/manual_time", "ratio");
});

// --- the viewer ------------------------------------------------------------------------------

constexpr int ViewedLines = 50;
const QString ViewedReturn = QStringLiteral("990050");

// A saved return of 50 lines of the customer's invoice lines, written once.
bool writeViewedReturn(const Setup& s)
{
    ado::Connection& cn = *s.company->cn;
    const QString co = s.company->company;
    QSqlQuery exists = cn.run(QStringLiteral("Select Count(*) From ") + returnsform::ownTable("Returns")
                                  + QStringLiteral(" Where Company = ? And Return_Number = ?"),
                              {co, ViewedReturn});
    if (exists.next() && exists.value(0).toInt() > 0)
        return true;
    const clsSalesReturnProducts::Customer who{co, s.account, s.address, {}};
    const auto lines = clsSalesReturnProducts::invoiceLinesStatement(who);
    QSqlQuery q = cn.run(modDatabase::ConvertSQL(lines.sql), lines.values);
    struct Invoiced {
        QVariant invoice, date, order, sub, product, price, code, rate;
    };
    std::vector<Invoiced> invoiced;
    const QSqlRecord r = q.record();
    const auto at = [&](const char* name) { return q.value(r.indexOf(QString::fromLatin1(name))); };
    while (q.next() && invoiced.size() < size_t(ViewedLines))
        invoiced.push_back({at("Invoice_Number"), at("Invoice_Date"), at("Order_Number"), at("Order_Sub_Id"), at("Product_Code"),
                            at("Unit_Price"), at("VAT_Code"), at("VAT_Rate")});
    if (invoiced.empty())
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    cn.BeginTrans();
    cn.run(QStringLiteral("Insert Into ") + returnsform::ownTable("Returns")
               + QStringLiteral(" (Company, Return_Number, Return_Date, Returned_By, Account, Delivery_Address, Currency, Invoice_Type,"
                                " Total_Line_Value, Return_Net, VAT, Return_Total) Values (?, ?, ?, 1, ?, ?, 'EUR', 1, 50, 50, 9.5, 59.5)"),
           {co, ViewedReturn, now, s.account, s.address});
    for (int i = 0; i < ViewedLines; ++i) {
        const Invoiced& l = invoiced[size_t(i) % invoiced.size()];
        cn.run(QStringLiteral("Insert Into ") + returnsform::ownTable("Return_Lines")
                   + QStringLiteral(" (Company, Return_Number, Return_Line_Id, Product_Code, Quantity, Invoice_Number, Invoice_Date,"
                                    " Order_Number, Order_Sub_Id, Unit_Price, Discount, Line_Value, VAT_Code, VAT_Rate, VAT_Amount,"
                                    " Return_Reason_Id, Return_Reason, Warehouse_Id, Comments)"
                                    " Values (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0.19, 1, 'Faulty', 1, 'Bench')"),
               {co, ViewedReturn, i + 1, l.product, l.invoice, l.date, l.order, l.sub, l.price, l.price, l.code, l.rate});
    }
    cn.run(QStringLiteral("Insert Into ") + returnsform::ownTable("Return_VAT")
               + QStringLiteral(" (Company, Return_Number, VAT_Rate, Net_Amount, VAT_Amount) Values (?, ?, 19, 50, 9.5)"),
           {co, ViewedReturn});
    cn.CommitTrans();
    return true;
}

// The statements the window sends while it opens, as the back end gets them.
QStringList sentWhileOpening(ado::Connection& cn, const std::function<void()>& open)
{
    QStringList sent;
    const auto c = QObject::connect(&cn, &ado::Connection::ExecuteComplete,
                                    [&sent](qint64, const ado::Error&, int, const QString& text) { sent << text; });
    open();
    QObject::disconnect(c);
    return sent;
}

std::unique_ptr<frmSalesReturns> openViewer(bool& ok)
{
    auto w = std::make_unique<frmSalesReturns>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(WindowSize);
    ok = w->OpenExistingReturn(ViewedReturn, 1, false);
    w->show();
    benchmark::DoNotOptimize(w->grab());
    ok = ok && w->BlankRow() - 1 == ViewedLines;
    return w;
}

int shownColumns(const FlexGrid& fg)
{
    int n = 0;
    for (int c = 0; c < fg.cols(); ++c)
        n += fg.colHidden(c) || fg.colWidth(c) == 0 ? 0 : 1;
    return n;
}

// The viewer's statements through QtSql, each prepared at its first round
// and kept, as the window's connection keeps them.
bool bareViewer(ldxbench::Paired& paired, ado::Connection& cn, ldxbench::KeptBareStatements& kept,
                const std::vector<ldxbench::BareStatement>& reads, QSqlQuery& q, const ldxbench::BareStatement& lines, int columns)
{
    return paired.time(1, [&] {
        if (kept.rows(reads) <= 0)
            return false;
        for (int i = 0; i < lines.values.size(); ++i)
            q.bindValue(i, cn.bindValue(lines.values[i]));
        if (!q.exec())
            return false;
        const int fields = q.record().count();
        QStandardItemModel model;
        model.setColumnCount(columns);
        while (q.next()) {
            QList<QStandardItem*> row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << new QStandardItem(q.value(i % fields).toString());
            model.appendRow(row);
        }
        return paintedRows(model) == ViewedLines;
    });
}

void viewerOpen(benchmark::State& state, bool pg)
{
    Setup& s = setup(pg);
    if (s.delivered == 0 || !writeViewedReturn(s)) {
        state.SkipWithError("no customer with deliveries");
        return;
    }
    ado::Connection& cn = *s.company->cn;
    // A first opening fills the cache as a session's first viewer does; the
    // second shows what an opening then sends.
    bool ok = false;
    int columns = 0;
    openViewer(ok);
    const QStringList sent = sentWhileOpening(cn, [&] { columns = shownColumns(*openViewer(ok)->fgProductsReturned); });
    if (!ok) {
        state.SkipWithError("the viewer did not show the return");
        return;
    }
    for (const QString& text : sent)
        std::fprintf(stderr, "viewer sends: %s\n", qPrintable(text));
    // The same texts, bound as the window binds them: the return's rows by
    // its number, the customer's account by the account.
    const QString co = s.company->company;
    std::vector<ldxbench::BareStatement> reads;
    ldxbench::BareStatement lines;
    for (const QString& text : sent) {
        ldxbench::BareStatement st{backEnd(cn, text), {}};
        if (text.contains(QStringLiteral("Return_Number = ?")))
            st.values = {co, ViewedReturn};
        else if (text.contains(QStringLiteral("C.Account = ?")))
            st.values = {co, s.account};
        else if (text.contains(u'?')) {
            state.SkipWithError("the viewer sends a statement the bare side does not bind");
            return;
        }
        if (text.contains(returnsform::ownTable("Return_Lines") + u' '))
            lines = st;
        else
            reads.push_back(st);
    }
    if (lines.sql.isEmpty()) {
        state.SkipWithError("the viewer did not read the lines");
        return;
    }
    ldxbench::Paired paired;
    ldxbench::KeptBareStatements kept(cn);
    QSqlQuery linesQuery = ldxbench::keptBareQuery(cn, lines.sql);
    for (auto _ : state) {
        const bool done = paired.iteration(state, [&](int way) {
            if (way == 1)
                return bareViewer(paired, cn, kept, reads, linesQuery, lines, columns);
            std::unique_ptr<frmSalesReturns> w;
            bool shown = false;
            return paired.time(0, [&] {
                       w = openViewer(shown);
                       return shown;
                   });
        });
        if (!done) {
            state.SkipWithError("the viewer did not show the return as its bare equivalent");
            break;
        }
    }
    paired.finish(state);
    state.counters["lines"] = ViewedLines;
    state.counters["columns"] = columns;
    state.counters["statements"] = sent.size();
}

void BM_ReturnsViewerOpen(benchmark::State& s, bool pg) { onBackEnd(s, pg, viewerOpen); }
BENCHMARK_CAPTURE(BM_ReturnsViewerOpen, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_ReturnsViewerOpen, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

LDX_HEADLINE("returns.viewer_open_50.sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ReturnsViewerOpen/sqlite/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("returns.viewer_open_50.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ReturnsViewerOpen/postgresql/iterations:20/manual_time", "ratio");
});

// --- the save --------------------------------------------------------------------------------

constexpr int SavedLines = 20;

// The company of the save and its customer: the one whose delivery address
// has the most products of a single invoice line delivered in the last year.
struct SaveSetup {
    ldxbench::GeneratedCompany* company = nullptr;
    QString account, address;
    std::set<QString> singleLine; // products of one invoice line
};

SaveSetup& saveSetup(bool pg)
{
    static SaveSetup made[2];
    SaveSetup& s = made[pg ? 1 : 0];
    GeneratorOptions o;
    o.orders = 2000;
    o.orderLines = 10000;
    o.ledgerRows = 1000000;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(pg, o, QStringLiteral("returns_save"));
    modGetRS::SetForceSynchronous(true);
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.prompt));
        return int(MessageRoutine::OK);
    });
    if (s.company)
        return s;
    s.company = &c;
    QSqlQuery q = busiestAddresses(c);
    if (!q.next())
        return s;
    s.account = q.value(0).toString();
    s.address = q.value(1).toString();
    const clsSalesReturnProducts::Customer who{c.company, s.account, s.address, {}};
    const auto lines = clsSalesReturnProducts::invoiceLinesStatement(who);
    QSqlQuery l = c.cn->run(modDatabase::ConvertSQL(lines.sql), lines.values);
    std::map<QString, int> perProduct;
    const int code = l.record().indexOf(QStringLiteral("Product_Code"));
    while (l.next())
        ++perProduct[l.value(code).toString().trimmed()];
    for (const auto& [product, n] : perProduct)
        if (n == 1)
            s.singleLine.insert(product);
    std::fprintf(stderr, "customer %s: %zu products of one invoice line\n", qPrintable(s.account), s.singleLine.size());
    return s;
}

// A new return of 20 such products not yet returned in full, of one kind of
// price (net or gross), one each back to warehouse 1, on its products step;
// null when the customer has too few.
std::unique_ptr<frmSalesReturns> enteredReturn(const SaveSetup& s, std::string& why)
{
    Setup customer;
    customer.company = s.company;
    customer.account = s.account;
    customer.address = s.address;
    std::unique_ptr<frmSalesReturns> w = customerChosen(customer);
    w->cmdNext_Click();
    if (w->CurrentStep() != returnsform::What) {
        why = "the products step was not reached";
        return nullptr;
    }
    FlexGrid& avail = *w->fgProductsAvail;
    const int code = avail.colIndex(returnsform::Code), delivered = avail.colIndex(returnsform::Delivered),
              returned = avail.colIndex(returnsform::Returned), incVat = avail.colIndex(returnsform::IncVat),
              service = avail.colIndex(returnsform::Service);
    QStringList chosen;
    QString kind;
    for (int r = 1; r < avail.rows() && chosen.size() < SavedLines; ++r) {
        const QString product = avail.textMatrix(r, code);
        if (!s.singleLine.count(product) || avail.textMatrix(r, service) != QLatin1String("0")
            || modDatabase::BlankToCurrency(avail.textMatrix(r, delivered)) <= modDatabase::BlankToCurrency(avail.textMatrix(r, returned)))
            continue;
        const QString k = avail.textMatrix(r, incVat);
        if (kind.isNull())
            kind = k;
        if (k == kind)
            chosen << product;
    }
    if (chosen.size() < SavedLines) {
        why = "fewer than 20 returnable products of one invoice line";
        return nullptr;
    }
    FlexGrid& fg = *w->fgProductsReturned;
    for (const QString& product : chosen) {
        w->AddProductToReturn(product);
        fg.setTextMatrix(1, fg.colIndex(returnsform::Reason), QStringLiteral("1"));
        fg.setTextMatrix(1, fg.colIndex(returnsform::Warehouse), QStringLiteral("1"));
    }
    w->CalculateTotals();
    if (w->BlankRow() != SavedLines + 1) {
        why = "the 20 lines were not entered";
        return nullptr;
    }
    ldxbench::showPainted(*w);
    return w;
}

// The rows of one saved return, every column, by the table they go into.
struct ReturnRows {
    QString number, counterBefore;
    struct Table {
        QString oracle, name, key; // the table as the program and as the back end name it; the column its rows are deleted by
        std::vector<QSqlRecord> rows;
    };
    std::vector<Table> tables;
    QVariantList invoiceIds, gpvIds, ledgerIds;
    QStringList invoices; // the invoices the lines return
};

QString scalarText(ado::Connection& cn, const QString& oracleSql, const QVariantList& values)
{
    QSqlQuery q = cn.run(modDatabase::ConvertSQL(oracleSql), values);
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// The highest ids of the posting and ledger tables, before a save.
struct Ids {
    qint64 invoice = 0, gpv = 0, ledger = 0;
};

Ids highestIds(ado::Connection& cn)
{
    const auto max = [&](const char* column, const char* table) {
        return scalarText(cn, QStringLiteral("Select Max(%1) From KVN.%2").arg(QLatin1String(column), QLatin1String(table)), {}).toLongLong();
    };
    return {max("Invoice_Id", "TRANS_INVOICE_HEADER"), max("GPV_Id", "TRANS_GPV_HEADER"), max("Stock_Ledger_Id", "Stock_Ledger")};
}

// What the save of the return wrote, read back.
bool readReturn(ado::Connection& cn, const QString& co, const QString& number, const Ids& before, ReturnRows& rows)
{
    rows.number = number;
    rows.tables.clear();
    const auto read = [&](const char* table, const char* key, const QString& where, const QVariantList& values, const char* order) {
        ReturnRows::Table t;
        t.oracle = QStringLiteral("KVN.") + QLatin1String(table);
        t.name = cn.backend() == ado::Backend::PostgreSQL ? QStringLiteral("kvn.") + QString::fromLatin1(table).toLower()
                                                          : QString::fromLatin1(table);
        t.key = QLatin1String(key);
        QSqlQuery q = cn.run(modDatabase::ConvertSQL(QStringLiteral("Select * From KVN.%1 Where %2 Order By %3")
                                                          .arg(QLatin1String(table), where, QLatin1String(order))),
                             values);
        while (q.next())
            t.rows.push_back(q.record());
        rows.tables.push_back(std::move(t));
    };
    const QVariantList byNumber{co, number};
    read("Returns", "Return_Number", QStringLiteral("Company = ? And Return_Number = ?"), byNumber, "Return_Number");
    read("Return_Lines", "Return_Number", QStringLiteral("Company = ? And Return_Number = ?"), byNumber, "Return_Line_Id");
    read("Return_VAT", "Return_Number", QStringLiteral("Company = ? And Return_Number = ?"), byNumber, "VAT_Rate");
    read("TRANS_INVOICE_HEADER", "Invoice_Id", QStringLiteral("Invoice_Id > ?"), {before.invoice}, "Invoice_Id");
    read("TRANS_INVOICE_DETAIL", "Invoice_Id", QStringLiteral("Invoice_Id > ?"), {before.invoice}, "Invoice_Id, Detail_Id");
    read("TRANS_INVOICE_TOTALS", "Invoice_Id", QStringLiteral("Invoice_Id > ?"), {before.invoice}, "Invoice_Id");
    read("TRANS_GPV_HEADER", "GPV_Id", QStringLiteral("GPV_Id > ?"), {before.gpv}, "GPV_Id");
    read("TRANS_GPV_DETAIL", "GPV_Id", QStringLiteral("GPV_Id > ?"), {before.gpv}, "GPV_Id, Detail_Id");
    read("Stock_Ledger", "Stock_Ledger_Id", QStringLiteral("Stock_Ledger_Id > ?"), {before.ledger}, "Stock_Ledger_Id");
    rows.invoices.clear();
    for (const QSqlRecord& r : rows.tables[1].rows) {
        const QString invoice = r.value(QStringLiteral("Invoice_Number")).toString();
        if (!rows.invoices.contains(invoice))
            rows.invoices << invoice;
    }
    return rows.tables[0].rows.size() == 1 && rows.tables[1].rows.size() == size_t(SavedLines)
           && rows.tables[8].rows.size() == size_t(SavedLines);
}

// Deletes the return's rows and sets the counter back.
void removeReturn(ado::Connection& cn, const QString& co, const ReturnRows& rows)
{
    cn.BeginTrans();
    for (const ReturnRows::Table& t : rows.tables) {
        QSet<QString> keys;
        for (const QSqlRecord& r : t.rows)
            keys.insert(r.value(t.key).toString());
        for (const QString& k : keys)
            cn.run(QStringLiteral("DELETE FROM ") + t.oracle + QStringLiteral(" WHERE ") + t.key + QStringLiteral(" = ?")
                       + (t.key == QLatin1String("Return_Number") ? QStringLiteral(" AND Company = '") + co + u'\'' : QString()),
                   {k});
    }
    cn.run(QStringLiteral("UPDATE KVN.Control SET Return_Number = ? WHERE Company = ?"), {rows.counterBefore, co});
    cn.CommitTrans();
}

// What the window's save sent: the rows each statement changed, its text.
struct SentStatement {
    qint64 rows;
    QString text;
};

// The same statements raw through QtSql, each text rewritten once.
struct BareReturn {
    ado::Connection& cn;
    QString co;
    QString serverTime, numberDrawn, lock, invoicedRead, returnedRead, stockRead, invoiceSeq, gpvSeq, ledgerIds;
    // One insert the window's batch sent: its text as the back end gets it,
    // the table's rows it wrote (from `first`, `rows` of them) and where each
    // of its columns is in those rows.
    struct Insert {
        QString sql;
        size_t first = 0, rows = 0;
        std::vector<int> columns;
    };
    std::vector<std::vector<Insert>> inserts; // by table, each table's in the order sent
    QString unusable;                         // why the inserts cannot be repeated; empty when they can

    BareReturn(ado::Connection& c, const QString& company, const ReturnRows& rows, const QString& stockQuery,
               const std::vector<SentStatement>& sent)
        : cn(c), co(company)
    {
        // The counter set and read back in one statement, as the window draws its number.
        numberDrawn = backEnd(cn, QStringLiteral("Update KVN.Control Set Return_Number = ? Where Company = ? Returning Company, Return_Number"));
        serverTime = backEnd(cn, QStringLiteral("Select SysDate From Dual"));
        lock = backEnd(cn, QStringLiteral("Update KVN.Control Set Update_To_Lock = (Update_To_Lock * -1) Where Company = ?"));
        invoicedRead = backEnd(cn, QStringLiteral("Select OSL.Product_Code, Sum(OSL.Quantity) Qty From KVN.Order_Sub OS, KVN.Order_Sub_Lines OSL"
                                                  " Where OS.Company = ? And OS.Invoice_Number = ? And OS.Order_Sub_Status = 100"
                                                  " And OSL.Company = OS.Company And OSL.Order_Number = OS.Order_Number"
                                                  " And OSL.Order_Sub_Id = OS.Order_Sub_Id Group By OSL.Product_Code"));
        returnedRead = backEnd(cn, QStringLiteral("Select Product_Code, Sum(Quantity) Qty From KVN.Return_Lines"
                                                  " Where Company = ? And Invoice_Number = ? Group By Product_Code"));
        stockRead = backEnd(cn, stockQuery);
        invoiceSeq = backEnd(cn, QStringLiteral("Select Invoice_Id_Seq.NextVal From Dual"));
        gpvSeq = backEnd(cn, QStringLiteral("Select GPV_Id_Seq.NextVal From Dual"));
        ledgerIds = backEnd(cn, ldxbench::nextValuesStatement(cn, "Stock_Ledger_Id_Seq"));
        inserts.resize(rows.tables.size());
        std::vector<size_t> taken(rows.tables.size(), 0);
        for (const SentStatement& st : sent)
            if (st.text.startsWith(QStringLiteral("Insert Into "), Qt::CaseInsensitive))
                addInsert(rows, st, taken);
        for (size_t t = 0; t < rows.tables.size() && unusable.isEmpty(); ++t)
            if (taken[t] != rows.tables[t].rows.size())
                unusable = QStringLiteral("the save's inserts wrote %1 of the %2 rows of %3")
                               .arg(taken[t])
                               .arg(rows.tables[t].rows.size())
                               .arg(rows.tables[t].name);
    }

    // An insert as the batch sends it: "Insert Into T (a, b) Values (?, ?), (?, ?)".
    void addInsert(const ReturnRows& rows, const SentStatement& st, std::vector<size_t>& taken)
    {
        const QString& text = st.text;
        const qsizetype open = text.indexOf(u'('), close = text.indexOf(u')');
        const qsizetype tuples = text.count(QStringLiteral("(?"));
        if (open < 0 || close < open || tuples == 0 || text.contains(QStringLiteral(" Returning "), Qt::CaseInsensitive)) {
            unusable = QStringLiteral("an insert the bare side does not repeat: ") + text.left(200);
            return;
        }
        const QString table = text.mid(12, open - 12).trimmed();
        for (size_t t = 0; t < rows.tables.size(); ++t) {
            const ReturnRows::Table& into = rows.tables[t];
            if (into.oracle.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            Insert in{backEnd(cn, text), taken[t], size_t(tuples), {}};
            if (in.first + in.rows > into.rows.size()) {
                unusable = QStringLiteral("the save inserted more rows into %1 than it holds").arg(into.name);
                return;
            }
            const QSqlRecord& shape = into.rows.front();
            for (const QString& name : text.mid(open + 1, close - open - 1).split(u','))
                in.columns.push_back(shape.indexOf(name.trimmed()));
            if (std::count(in.columns.begin(), in.columns.end(), -1) > 0) {
                unusable = QStringLiteral("an insert's column is not among the rows read back: ") + text.left(200);
                return;
            }
            taken[t] += in.rows;
            inserts[t].push_back(std::move(in));
            return;
        }
        unusable = QStringLiteral("an insert into a table the bare side does not read back: ") + table;
    }

    // Each text prepared once, as the window's connection keeps its statements.
    std::map<QString, std::unique_ptr<QSqlQuery>> prepared;
    QString lastError;
    QSqlQuery* statement(const QString& sql)
    {
        std::unique_ptr<QSqlQuery>& q = prepared[sql];
        if (!q) {
            q = std::make_unique<QSqlQuery>(cn.database());
            q->setForwardOnly(true);
            if (!q->prepare(sql)) {
                lastError = q->lastError().text();
                q.reset();
                return nullptr;
            }
        }
        return q.get();
    }

    bool exec(const QString& sql, const QVariantList& values, bool read = false)
    {
        QSqlQuery* s = statement(sql);
        if (!s)
            return false;
        QSqlQuery& q = *s;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, cn.bindValue(values[i]));
        if (!q.exec()) {
            lastError = q.lastError().text();
            return false;
        }
        if (read)
            while (q.next())
                benchmark::DoNotOptimize(q.value(0));
        q.finish();
        return true;
    }

    // The table's rows in the statements the window's batch sent for them.
    bool insert(size_t table, const ReturnRows& rows)
    {
        for (const Insert& in : inserts[table]) {
            QSqlQuery* s = statement(in.sql);
            if (!s)
                return false;
            QSqlQuery& q = *s;
            int at = 0;
            for (size_t r = in.first; r < in.first + in.rows; ++r) {
                const QSqlRecord& row = rows.tables[table].rows[r];
                for (int c : in.columns)
                    q.bindValue(at++, row.value(c));
            }
            if (!q.exec()) {
                lastError = q.lastError().text();
                return false;
            }
        }
        return true;
    }

    bool run(const ReturnRows& rows)
    {
        if (!unusable.isEmpty()) {
            std::fprintf(stderr, "bare save: %s\n", qPrintable(unusable));
            return false;
        }
        QSqlDatabase db = cn.database();
        if (!ldxbench::beginWriteTransaction(db))
            return false;
        const auto tableInsert = [&](size_t i) { return i < inserts.size() && insert(i, rows); };
        size_t next = 0;
        bool ok = exec(numberDrawn, {rows.number, co}, true) && exec(lock, {co}) && tableInsert(next++); // Returns
        for (const QString& invoice : rows.invoices)
            ok = ok && exec(invoicedRead, {co, invoice}, true) && exec(returnedRead, {co, invoice}, true);
        ok = ok && tableInsert(next++) && tableInsert(next++); // the lines, the VAT rows
        ok = ok && exec(invoiceSeq, {}, true) && tableInsert(next++) && tableInsert(next++) && tableInsert(next++);
        ok = ok && exec(stockRead, {}, true) && exec(gpvSeq, {}, true) && tableInsert(next++) && tableInsert(next++);
        // The ledger rows' stamp, then their ids in one statement, then the rows.
        const qlonglong ledgerRows = qlonglong(rows.tables[next].rows.size());
        ok = ok && exec(serverTime, {}, true) && exec(ledgerIds, {ledgerRows}, true) && tableInsert(next++);
        if (!ok) {
            std::fprintf(stderr, "bare save: %s\n", qPrintable(lastError));
            db.rollback();
            return false;
        }
        return db.commit();
    }
};

void saveReturn(benchmark::State& state, bool pg)
{
    SaveSetup& s = saveSetup(pg);
    if (s.account.isEmpty()) {
        state.SkipWithError("no customer with deliveries");
        return;
    }
    ado::Connection& cn = *s.company->cn;
    const QString co = s.company->company;
    ReturnRows rows;
    std::unique_ptr<BareReturn> bare;
    bool shownWrites = false;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::string why;
            std::unique_ptr<frmSalesReturns> w = enteredReturn(s, why);
            if (!w)
                return span.fail(why);
            const QString counter = scalarText(cn, QStringLiteral("Select Return_Number From KVN.Control Where Company = ?"), {co});
            const Ids before = highestIds(cn);
            std::vector<SentStatement> sent;
            bool saved = false;
            const auto watch = QObject::connect(&cn, &ado::Connection::ExecuteComplete,
                                                [&sent](qint64 rows, const ado::Error&, int, const QString& text) {
                                                    sent.push_back({rows, text});
                                                });
            span.time([&] { return saved = w->SaveReturn(false); });
            QObject::disconnect(watch);
            if (!saved)
                return span.fail("the return was not saved");
            if (!readReturn(cn, co, w->ReturnNumber(), before, rows))
                return span.fail("the save did not write the rows of 20 lines");
            rows.counterBefore = counter;
            if (!shownWrites) {
                shownWrites = true;
                for (const SentStatement& st : sent)
                    std::fprintf(stderr, "the save sends: %s\n", qPrintable(st.text.left(200)));
                std::fprintf(stderr, "the save sends %lld statements\n", qlonglong(sent.size()));
                for (const ReturnRows::Table& t : rows.tables)
                    std::fprintf(stderr, "  %s: %zu rows\n", qPrintable(t.name), t.rows.size());
            }
            if (!bare) {
                clsStockLedger ledger;
                ledger.setMovementType(90);
                ado::RecordsetPtr lines = w->mrsReturnLines->Clone();
                ledger.StockHasMoved(*lines);
                bare = std::make_unique<BareReturn>(cn, co, rows, ledger.currentStockQuery(), sent);
            }
            removeReturn(cn, co, rows);
            return true;
        },
        [&](ldxbench::Span& span) {
            if (!bare)
                return span.fail("no window save before the bare one");
            const bool ok = span.time([&] { return bare->run(rows); });
            removeReturn(cn, co, rows);
            return ok || span.fail("the bare save failed");
        });
}

void BM_ReturnsSave20(benchmark::State& s, bool pg) { onBackEnd(s, pg, saveReturn); }
LDX_SIDE_BY_SIDE_CAPTURE(BM_ReturnsSave20, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_ReturnsSave20, postgresql, true);

LDX_HEADLINE("returns.save_20_lines.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_ReturnsSave20/sqlite"); });
LDX_HEADLINE("returns.save_20_lines.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_ReturnsSave20/postgresql"); });

} // namespace
