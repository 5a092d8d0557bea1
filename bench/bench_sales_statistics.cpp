// The sales statistics on a generated company of 1,000,000 ledger rows,
// 100,000 order lines and 2,000 products, SQLite and PostgreSQL: Search Now
// over the last year, without a customer and for the customer with the most
// completed lines, each timed in turns with its statement and values
// through a bare QSqlQuery, prepared once and kept as the window's is, that
// copies every value. And the stock column at
// two ledger sizes: Search Now over the last year on a company of 10,000
// ledger rows and on one of 1,000,000, both with the same 2,000 products
// and the same 4,000 order lines, timed in turns.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "salesenquiry/frmSalesStatistics.h"
#include "services/modDatabase.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include <memory>

namespace {

GeneratorOptions options(qint64 ledgerRows, qint64 orderLines)
{
    GeneratorOptions o;
    o.company = QStringLiteral("953");
    o.products = 2000;
    o.customers = 200;
    o.ledgerRows = ledgerRows;
    o.orderLines = orderLines;
    return o;
}

ldxbench::GeneratedCompany& company(bool pg)
{
    return ldxbench::windowCompany(pg, options(1000000, 100000), QStringLiteral("statistics"));
}

// The stock column's pair: one history, two ledger sizes.
ldxbench::GeneratedCompany& stockCompany(bool pg, bool large)
{
    return large ? ldxbench::windowCompany(pg, options(1000000, 4000), QStringLiteral("statistics1m"))
                 : ldxbench::windowCompany(pg, options(10000, 4000), QStringLiteral("statistics10k"));
}

// The customer with the most lines on completed deliveries ordered since `from`.
QString busiestCustomer(ldxbench::GeneratedCompany& c, const QDate& from)
{
    QSqlQuery q(c.cn->database());
    q.prepare(c.cn->rewrite(QStringLiteral(
                                "SELECT O.Account, COUNT(*) FROM KVN.Order_Sub_Lines OSL INNER JOIN KVN.Order_Sub OS"
                                " ON OS.Company = OSL.Company AND OS.Order_Number = OSL.Order_Number"
                                " AND OS.Order_Sub_Id = OSL.Order_Sub_Id INNER JOIN KVN.Orders O"
                                " ON O.Company = OS.Company AND O.Order_Number = OS.Order_Number"
                                " WHERE OS.Company = ? AND OS.Order_Sub_Status = 100 AND O.Order_Date >= ?"
                                " GROUP BY O.Account ORDER BY COUNT(*) DESC, O.Account"))
                  .statements.value(0));
    q.addBindValue(c.company);
    q.addBindValue(c.cn->bindValue(QDateTime(from, QTime(0, 0))));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

// A loaded window of the session's company with the last year as its range.
std::unique_ptr<frmSalesStatistics> yearWindow()
{
    auto w = std::make_unique<frmSalesStatistics>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->LoadForm())
        return nullptr;
    w->resize(1600, 800);
    w->show();
    const QDate today = modDatabase::GetServerDateTime().date();
    w->c1DateFrom->setValue(QDateTime(today.addYears(-1), QTime(0, 0)));
    w->c1DateTo->setValue(QDateTime(today, QTime(0, 0)));
    return w;
}

qint64 searchRows(frmSalesStatistics& w) { return w.SearchNow() ? w.Result()->RecordCount() : -1; }

void statistics(benchmark::State& state, bool pg, bool withCustomer)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    const QDate today = modDatabase::GetServerDateTime().date();
    const QString customer = withCustomer ? busiestCustomer(c, today.addYears(-1)) : QString();
    std::unique_ptr<frmSalesStatistics> w = yearWindow();
    if (!w || (withCustomer && customer.isEmpty())) {
        state.SkipWithError("the window did not load or no customer has sales");
        return;
    }
    if (withCustomer)
        w->zqddCustomers->setBoundValue(customer);
    const EnquirySql query = frmSalesStatistics::BuildQuery(w->CurrentCriteria());
    // The window's statement is kept prepared between its searches: so is the bare one.
    QSqlQuery bare = ldxbench::keptBareQuery(*c.cn, c.cn->rewrite(query.Text()).statements.value(0));
    const qint64 rows = ldxbench::keptBareRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the bare statement failed or found nothing");
        return;
    }
    ldxbench::pairedSearch(
        state, rows, [&] { return searchRows(*w); },
        [&] { return ldxbench::keptBareRows(*c.cn, bare, query.Values(), size_t(rows)); });
}

void BM_Statistics(benchmark::State& state, bool pg) { statistics(state, pg, false); }
void BM_StatisticsCustomer(benchmark::State& state, bool pg) { statistics(state, pg, true); }

// Way 0 the company of 1,000,000 ledger rows, way 1 that of 10,000, each
// its session's company while its window searches.
void BM_StockColumn(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany* companies[2] = {&stockCompany(pg, true), &stockCompany(pg, false)};
    std::unique_ptr<frmSalesStatistics> windows[2];
    qint64 rows[2] = {0, 0};
    for (int way = 0; way < 2; ++way) {
        ldxbench::useGeneratedCompany(*companies[way], 1);
        windows[way] = yearWindow();
        rows[way] = windows[way] ? searchRows(*windows[way]) : -1;
        if (rows[way] <= 0) {
            state.SkipWithError("a window did not load or found nothing");
            return;
        }
    }
    ldxbench::pairedCompanies(
        state, companies, [&](int way) { return searchRows(*windows[way]) == rows[way]; },
        "a search failed or its count changed");
    state.counters["rows_1m"] = double(rows[0]);
    state.counters["rows_10k"] = double(rows[1]);
}

} // namespace

BENCHMARK_CAPTURE(BM_Statistics, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_StatisticsCustomer, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_Statistics, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_StatisticsCustomer, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_StockColumn, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_StockColumn, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Median over median of the paired runs.
LDX_HEADLINE("enquiry.sales_statistics_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Statistics/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_statistics_customer_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_StatisticsCustomer/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_statistics_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_Statistics/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_statistics_customer_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_StatisticsCustomer/postgresql/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_statistics_1m_vs_10k_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_StockColumn/sqlite/iterations:10/manual_time", "ratio");
});
LDX_HEADLINE("enquiry.sales_statistics_1m_vs_10k_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_StockColumn/postgresql/iterations:10/manual_time", "ratio");
});
