// The returns window's products step: Next on a new return whose customer
// and delivery address are chosen, until the products step is shown and
// painted, on a generated company of 10,000 products and a trading history
// whose busiest customer has some 300 products delivered to one address in
// the last year. The window starts with an empty recordset cache, as the
// first return of a session does. Timed in turns with its bare equivalent:
// the same statements read through QtSql (the cache keys the step reads, the
// empty line and VAT rows, the delivered and returned quantities and the
// invoice lines), the 10,000 products in a bare QTableView of the window's
// size with the list's five columns, painted. On SQLite and on PostgreSQL.
//
// The viewer: a saved return of 50 lines opened read-only (a new window,
// OpenExistingReturn, shown and painted), the recordset cache as the
// session holds it after a first opening, against the statements the
// window sends in that state (watched on its connection, bound alike)
// through QtSql and a bare QTableView of the 50 lines with as many columns
// as the window's grid shows, painted.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "DataGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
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
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QSize>
#include <QTableView>

#include <cstdio>
#include <functional>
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
    const QString cut = returnsform::addressCut(QStringLiteral("OS.Delivery_Address"));
    QSqlQuery q = c.cn->run(modDatabase::ConvertSQL(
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

bool bareStep(ldxbench::Paired& paired, const Setup& s)
{
    ado::Connection& cn = *s.company->cn;
    const clsSalesReturnProducts::Customer who{s.company->company, s.account, s.address, {}};
    std::vector<ldxbench::BareStatement> reads;
    for (const auto& st : {clsSalesReturnProducts::deliveredStatement(who), clsSalesReturnProducts::returnedStatement(who)})
        reads.push_back({backEnd(cn, st.sql), st.values});
    for (const char* key : {"Product_Groups", "Return_Reasons", "Warehouses"})
        reads.push_back({backEnd(cn, modGetRS::StatementForKey(QString::fromLatin1(key))), {}});
    reads.push_back({backEnd(cn, QStringLiteral("Select * From ") + returnsform::ownTable("Return_Lines")
                                     + QStringLiteral(" Where 1=2")),
                     {}});
    reads.push_back({backEnd(cn, QStringLiteral("Select * From ") + returnsform::ownTable("Return_VAT")
                                     + QStringLiteral(" Where Company = ? And Return_Number = ?")),
                     {who.company, QString()}});
    const auto lines = clsSalesReturnProducts::invoiceLinesStatement(who);
    reads.push_back({backEnd(cn, lines.sql), lines.values});
    const QString products = backEnd(cn, modGetRS::StatementForKey(QStringLiteral("Products")));
    return paired.time(1, [&] {
        if (ldxbench::bareRows(cn, reads) <= 0)
            return false;
        QSqlQuery q(cn.database());
        q.setForwardOnly(true);
        if (!q.exec(products))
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
    int shown = 0;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            return way == 0 ? windowStep(paired, s, shown) : bareStep(paired, s);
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

bool bareViewer(ldxbench::Paired& paired, ado::Connection& cn, const std::vector<ldxbench::BareStatement>& reads,
                const ldxbench::BareStatement& lines, int columns)
{
    return paired.time(1, [&] {
        if (ldxbench::bareRows(cn, reads) <= 0)
            return false;
        QSqlQuery q(cn.database());
        q.setForwardOnly(true);
        if (!q.prepare(lines.sql))
            return false;
        for (const QVariant& v : lines.values)
            q.addBindValue(cn.bindValue(v));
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
    for (auto _ : state) {
        const bool done = paired.iteration(state, [&](int way) {
            if (way == 1)
                return bareViewer(paired, cn, reads, lines, columns);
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

} // namespace
