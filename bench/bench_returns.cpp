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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QSize>
#include <QTableView>

#include <cstdio>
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
        QTableView view;
        view.resize(WindowSize);
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        return model.rowCount() == Products;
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

void BM_ReturnsProductsStep(benchmark::State& s, bool pg)
{
    if (pg)
        ldxbench::postgresOnly(s, productsStep);
    else
        productsStep(s, false);
}
BENCHMARK_CAPTURE(BM_ReturnsProductsStep, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_ReturnsProductsStep, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

LDX_HEADLINE("returns.products_step.sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ReturnsProductsStep/sqlite/iterations:20/manual_time", "ratio");
});
LDX_HEADLINE("returns.products_step.postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_ReturnsProductsStep/postgresql/iterations:20/manual_time", "ratio");
});

} // namespace
