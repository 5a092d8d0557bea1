// The sales enquiries on a generated company of 100,000 order lines, SQLite
// and PostgreSQL: the product sales enquiry's Search Now for the
// best-selling product over the last year, without and with the returns
// column, and the intra-EC statistics' Search Now over the last year in
// sales and in returns mode, each until the window's grid is filled and the
// window, shown at its own size, is painted, timed in turns
// (ldxbench::sideBySide) with its statements and values through QSqlQuery
// objects kept prepared (as the window's connection keeps its statements; on
// PostgreSQL their results read in one piece, as the window reads them) that
// copy every value, the copy shown in a bare QTableView of the window's size
// that stays shown between searches, and painted (ldxbench::BareSearch).

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "salesenquiry/frmIntrastat.h"
#include "salesenquiry/frmProductSalesEnquiry.h"
#include "services/modDatabase.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QSqlQuery>

#include <memory>

namespace {

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.company = QStringLiteral("952");
    o.products = 500;
    o.customers = 200;
    o.ledgerRows = 200000;
    o.orderLines = 100000;
    return ldxbench::windowCompany(pg, o, QStringLiteral("productsales"));
}

// The product with the most lines in status 20 and above since `from`.
QString bestSeller(ldxbench::GeneratedCompany& c, const QDate& from)
{
    QSqlQuery q(c.cn->database());
    q.prepare(c.cn->rewrite(QStringLiteral(
                                "SELECT OSL.Product_Code, COUNT(*) FROM KVN.Order_Sub_Lines OSL INNER JOIN KVN.Order_Sub OS"
                                " ON OS.Company = OSL.Company AND OS.Order_Number = OSL.Order_Number"
                                " AND OS.Order_Sub_Id = OSL.Order_Sub_Id INNER JOIN KVN.Orders O"
                                " ON O.Company = OS.Company AND O.Order_Number = OS.Order_Number"
                                " WHERE OS.Company = ? AND OS.Order_Sub_Status >= 20 AND O.Order_Date >= ?"
                                " GROUP BY OSL.Product_Code ORDER BY COUNT(*) DESC, OSL.Product_Code"))
                  .statements.value(0));
    q.addBindValue(c.company);
    q.addBindValue(c.cn->bindValue(QDateTime(from, QTime(0, 0))));
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

void productSales(benchmark::State& state, bool pg, bool returns)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    const QDate today = modDatabase::GetServerDateTime().date();
    const QString product = bestSeller(c, today.addYears(-1));
    auto w = std::make_unique<frmProductSalesEnquiry>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (product.isEmpty() || !w->LoadForm()) {
        state.SkipWithError("no product or the window did not load");
        return;
    }
    ldxbench::showPainted(*w);
    w->zqddProduct->setBoundValue(product);
    w->c1DateFrom->setValue(QDateTime(today.addYears(-1), QTime(0, 0)));
    w->c1DateTo->setValue(QDateTime(today, QTime(0, 0)));
    w->chkReturns->setChecked(returns);
    const EnquirySql query = w->BuildQuery();
    const QString bare = c.cn->rewrite(query.Text()).statements.value(0);
    const qint64 rows = ldxbench::bareRows(*c.cn, bare, query.Values());
    if (rows <= 0) {
        state.SkipWithError("the product has no lines");
        return;
    }
    ldxbench::BareSearch bareSearch(*c.cn, bare, w->size());
    ldxbench::sideBySideSearch(
        state, rows,
        [&]() -> qint64 {
            if (!w->SearchNow())
                return -1;
            ldxbench::showPainted(*w);
            return w->Result()->RecordCount();
        },
        [&] { return bareSearch.run(query.Values(), size_t(rows)); });
}

void BM_ProductSales(benchmark::State& state, bool pg) { productSales(state, pg, false); }
void BM_ProductSalesReturns(benchmark::State& state, bool pg) { productSales(state, pg, true); }

void intrastat(benchmark::State& state, bool pg, bool sales)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = company(pg);
    const QDate today = modDatabase::GetServerDateTime().date();
    auto w = std::make_unique<frmIntrastat>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setForSales(sales);
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not load");
        return;
    }
    ldxbench::showPainted(*w);
    w->chkInvDate->click();
    w->c1InvFrom->setValue(QDateTime(today.addYears(-1), QTime(0, 0)));
    w->c1InvTo->setValue(QDateTime(today, QTime(0, 0)));
    std::vector<ldxbench::BareStatement> bare;
    for (const bool passB : sales ? std::vector<bool>{false} : std::vector<bool>{false, true}) {
        const EnquirySql query = w->BuildQuery(passB);
        bare.push_back({c.cn->rewrite(query.Text()).statements.value(0), query.Values()});
    }
    const qint64 rows = ldxbench::bareRows(*c.cn, bare);
    if (rows <= 0) {
        state.SkipWithError("no lines");
        return;
    }
    ldxbench::BareSearch bareSearch(*c.cn, bare, w->size());
    ldxbench::sideBySideSearch(
        state, rows,
        [&]() -> qint64 {
            if (!w->SearchNow())
                return -1;
            ldxbench::showPainted(*w);
            return w->fgData->rows() - w->fgData->fixedRows();
        },
        [&] { return bareSearch.run(size_t(rows)); });
}

void BM_IntrastatSales(benchmark::State& state, bool pg) { intrastat(state, pg, true); }
void BM_IntrastatReturns(benchmark::State& state, bool pg) { intrastat(state, pg, false); }

} // namespace

LDX_SIDE_BY_SIDE_CAPTURE(BM_ProductSales, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_ProductSalesReturns, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_ProductSales, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_ProductSalesReturns, postgresql, true);

LDX_SIDE_BY_SIDE_CAPTURE(BM_IntrastatSales, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_IntrastatReturns, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_IntrastatSales, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_IntrastatReturns, postgresql, true);

// Median over median of the sides.
LDX_HEADLINE("enquiry.product_sales_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_ProductSales/sqlite");
});
LDX_HEADLINE("enquiry.product_sales_returns_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_ProductSalesReturns/sqlite");
});
LDX_HEADLINE("enquiry.product_sales_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_ProductSales/postgresql");
});
LDX_HEADLINE("enquiry.product_sales_returns_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_ProductSalesReturns/postgresql");
});
LDX_HEADLINE("enquiry.intrastat_sales_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_IntrastatSales/sqlite");
});
LDX_HEADLINE("enquiry.intrastat_returns_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_IntrastatReturns/sqlite");
});
LDX_HEADLINE("enquiry.intrastat_sales_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_IntrastatSales/postgresql");
});
LDX_HEADLINE("enquiry.intrastat_returns_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.sideRatio("BM_IntrastatReturns/postgresql");
});
