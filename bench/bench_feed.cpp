// Feeding a 100-line invoice from the database: the window's recordsets
// opened, each copied into the report table list, the products of the lines
// from a warm cache of 10,000 products, the letterheads, and the INVOICE
// template with its VAT subreport bound; against the same statements read
// value by value with forward-only queries, side by side, on SQLite and
// PostgreSQL.

#include "BenchMain.h"

#include "DemoLetterheads.h"
#include "GeneratedCompany.h"
#include "InvoiceOrder.h"
#include "StoredDocumentSource.h"

#include "core/modGetRS.h"
#include "documents/modLDXReports.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/StatementCache.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"
#include "reportlib/LDXFunctions.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

// The history's large invoice, found when the company is made.
QString Order;
constexpr int Lines = 100;

struct Company {
    std::unique_ptr<ldxbench::GeneratedCompany> generated;
    std::shared_ptr<const ReportTemplate> invoice;
};

Company& company(bool pg)
{
    static auto* made = new std::map<bool, Company>;
    Company& c = (*made)[pg];
    if (!c.generated) {
        GeneratorOptions o;
        o.products = 10000;
        o.customers = 500;
        o.ledgerRows = o.products + 1000; // the history opens every product and sells
        o.largeInvoiceLines = Lines;
        c.generated = ldxbench::makeGeneratedCompany(pg, o, QStringLiteral("feed"));
        Order = ldxbench::invoicedOrder(*c.generated->cn, c.generated->company, Lines);
        // The template as the library hands it out, parsed once: the feed is measured, not the parse.
        LDXFunctions::Instance().GetCrystalReport(QStringLiteral("Invoice"));
        QFile file(QStringLiteral(":/reports/INVOICE"));
        file.open(QIODevice::ReadOnly);
        c.invoice = ReportTemplate::fromXml(file.readAll());
    }
    ldxbench::useGeneratedCompany(*c.generated, 1);
    // A program run: the products cached and the letterheads read once.
    modLDXReports::ReleaseLetterheads();
    modLDXReports::GetLetterheads();
    modGetRS::GetRS(QStringLiteral("Product_Groups"));
    auto products = modGetRS::GetRS(QStringLiteral("Products"));
    modLDXReports::GetReportProducts(*products);
    return c;
}

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return true;
    }
    return false;
}

void feed(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    Company& c = company(pg);
    int products = 0;
    for (auto _ : state) {
        auto window = StoredDocumentSource::SalesOrder(Order, 1);
        ReportTableList list;
        window->AddTables(list, 1);
        ReportDocument report(c.invoice);
        modLDXReports::BindReportAndSubreports(report, *window, list);
        products = list.Item(6).rs->RecordCount();
        if (list.Count() != 7 || products != Lines) {
            state.SkipWithError("the invoice was not fed from the window's tables");
            return;
        }
    }
    state.counters["products"] = products;
}

// The statements the feed runs, read value by value; each prepared form is
// given back for the next run, as the feed's recordsets keep theirs.
void bareSelects(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    Company& c = company(pg);
    ado::Connection& cn = *c.generated->cn;
    const QString co = c.generated->company;
    QSqlQuery account = cn.run(QStringLiteral("Select Account From KVN.Orders Where Company = ? And Order_Number = ?"), {co, Order});
    account.next();
    const QString customer = account.value(0).toString();
    const std::vector<std::pair<QString, QVariantList>> statements = {
        {QStringLiteral("Select * From KVN.Orders Where Company = ? And Order_Number = ?"), {co, Order}},
        {QStringLiteral("Select * From KVN.Order_Sub Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"), {co, Order, 1}},
        {QStringLiteral("Select * From KVN.Order_Sub_Lines Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"),
         {co, Order, 1}},
        {QStringLiteral("Select * From KVN.Order_Sub_VAT Where Company = ? And Order_Number = ? And Order_Sub_Id = ?"),
         {co, Order, 1}},
        {QStringLiteral("Select Account_Name From VOLMAR.KRTG01 Where G01_DBKey = ?"), {co + customer + QStringLiteral("00")}},
        {QStringLiteral("Select Send_Auto_Emails From KVN.Customers Where Company = ? And Account = ?"), {co, customer}},
    };
    qint64 values = 0;
    for (auto _ : state) {
        values = 0;
        for (const auto& [sql, bound] : statements) {
            QSqlQuery q = cn.run(sql, bound);
            const int columns = q.record().count();
            while (q.next())
                for (int i = 0; i < columns; ++i) {
                    benchmark::DoNotOptimize(q.value(i));
                    ++values;
                }
            ado::recycleQuery(cn, std::move(q));
        }
    }
    state.counters["values"] = double(values);
}

void BM_FeedInvoiceSQLite(benchmark::State& s) { feed(s, false); }
void BM_BareInvoiceSelectsSQLite(benchmark::State& s) { bareSelects(s, false); }
void BM_FeedInvoicePostgreSQL(benchmark::State& s) { feed(s, true); }
void BM_BareInvoiceSelectsPostgreSQL(benchmark::State& s) { bareSelects(s, true); }
BENCHMARK(BM_FeedInvoiceSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_BareInvoiceSelectsSQLite)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_FeedInvoicePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_BareInvoiceSelectsPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(0.3);

double ratio(const ldxbench::Results& r, const char* fed, const char* bare) { return r.ratio(fed, bare); }

LDX_HEADLINE("documents.feed_invoice.sqlite", "ratio",
             [](const ldxbench::Results& r) { return ratio(r, "BM_FeedInvoiceSQLite", "BM_BareInvoiceSelectsSQLite"); });
LDX_HEADLINE("documents.feed_invoice.postgresql", "ratio", [](const ldxbench::Results& r) {
    return ratio(r, "BM_FeedInvoicePostgreSQL", "BM_BareInvoiceSelectsPostgreSQL");
});
LDX_HEADLINE("documents.feed_invoice", "ratio", [](const ldxbench::Results& r) {
    return std::max(ratio(r, "BM_FeedInvoiceSQLite", "BM_BareInvoiceSelectsSQLite"),
                    ratio(r, "BM_FeedInvoicePostgreSQL", "BM_BareInvoiceSelectsPostgreSQL"));
});

} // namespace
