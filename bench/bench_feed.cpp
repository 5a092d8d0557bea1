// Feeding a 100-line invoice from the database: the window's recordsets
// opened, each copied into the report table list, the products of the lines
// from a warm cache of 10,000 products, the letterheads, and the INVOICE
// template with its VAT subreport bound; against the same statements read
// value by value with forward-only queries, side by side, on SQLite and
// PostgreSQL.

#include "BenchMain.h"

#include "DemoLetterheads.h"
#include "GeneratedCompany.h"
#include "StoredDocumentSource.h"

#include "core/modGetRS.h"
#include "documents/modLDXReports.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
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

const QString Order = QStringLiteral("26000001");
constexpr int Lines = 100;

// One invoiced order sub of 100 lines at two VAT rates, written through the data layer.
void writeOrder(ado::Connection& cn, const QString& company)
{
    QSqlQuery customers = cn.run(QStringLiteral("Select Account From KVN.Customers Where Company = ? Order By Account"), {company});
    customers.next();
    const QString account = customers.value(0).toString();
    QStringList codes;
    QSqlQuery products = cn.run(QStringLiteral("Select Product_Code From KVN.Products Where Company = ? Order By Product_Code"),
                                {company});
    while (codes.size() < Lines && products.next())
        codes << products.value(0).toString();
    const QDateTime at(QDate(2026, 11, 2), QTime(10, 0));
    cn.BeginTrans();
    ado::Command(&cn, QStringLiteral("Insert Into KVN.Orders (Company, Order_Number, Account, Invoice_Address, Buyer_Name, "
                                     "PO_Ref, Hide_Line_Prices, Order_Date, Ordered_By, Language_Id) "
                                     "Values (?, ?, ?, ?, ?, ?, 0, ?, 1, 1)"))
        .Execute({company, Order, account, QStringLiteral("Benchmark Customer\r\nTeststraße 1\r\n20095 Hamburg"),
                  QStringLiteral("A. Buyer"), QStringLiteral("PO-4711"), at});
    Money net;
    Money vat19, vat7, net19, net7;
    ado::Command line(&cn, QStringLiteral("Insert Into KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, "
                                          "Order_Line_Id, Product_Code, Quantity, Discount, Unit_Price, Line_Value, "
                                          "VAT_Code, VAT_Rate, Comments) Values (?, ?, 1, ?, ?, ?, 0, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < codes.size(); ++i) {
        const bool reduced = i % 10 == 9;
        const Money qty = Money::fromInt(1 + i % 7);
        const Money price = Money::fromRaw(15000 + 2500 * (i % 13));
        const Money value = (qty * price).round(2);
        (reduced ? net7 : net19) += value;
        net += value;
        line.Execute({company, Order, i + 1, codes[i], QVariant::fromValue(qty), QVariant::fromValue(price),
                      QVariant::fromValue(value), reduced ? QStringLiteral("02") : QStringLiteral("01"),
                      QVariant::fromValue(Money::fromInt(reduced ? 7 : 19)),
                      i % 5 == 0 ? QVariant(QStringLiteral("Line note %1").arg(i + 1)) : QVariant()});
    }
    vat19 = (net19 * Money::fromInt(19) / 100).round(2);
    vat7 = (net7 * Money::fromInt(7) / 100).round(2);
    ado::Command vat(&cn, QStringLiteral("Insert Into KVN.Order_Sub_VAT (Company, Order_Number, Order_Sub_Id, VAT_Rate, "
                                         "Net_Amount, VAT_Amount) Values (?, ?, 1, ?, ?, ?)"));
    vat.Execute({company, Order, 19.0, QVariant::fromValue(net19), QVariant::fromValue(vat19)});
    vat.Execute({company, Order, 7.0, QVariant::fromValue(net7), QVariant::fromValue(vat7)});
    ado::Command(&cn, QStringLiteral("Insert Into KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, "
                                     "Delivery_Address, Total_Line_Value, Freight_Cost, Invoice_Net, VAT, Invoice_Total, "
                                     "Currency, Invoice_Number, Invoice_Date, Due_Date, Payment_Terms) "
                                     "Values (?, ?, 1, 100, ?, ?, 0, ?, ?, ?, 'EUR', '900001', ?, ?, '30 days net')"))
        .Execute({company, Order, QStringLiteral("Benchmark Customer\r\nGoods In\r\n20095 Hamburg"), QVariant::fromValue(net),
                  QVariant::fromValue(net), QVariant::fromValue(vat19 + vat7), QVariant::fromValue(net + vat19 + vat7), at,
                  at.addDays(30)});
    cn.CommitTrans();
    DemoLetterheads::add(cn, company);
}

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
        o.ledgerRows = 10000;
        c.generated = ldxbench::makeGeneratedCompany(pg, o, QStringLiteral("feed"));
        writeOrder(*c.generated->cn, c.generated->company);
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

// The statements the feed runs, read value by value.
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
        }
    }
    state.counters["values"] = double(values);
}

void BM_FeedInvoiceSQLite(benchmark::State& s) { feed(s, false); }
void BM_BareInvoiceSelectsSQLite(benchmark::State& s) { bareSelects(s, false); }
void BM_FeedInvoicePostgreSQL(benchmark::State& s) { feed(s, true); }
void BM_BareInvoiceSelectsPostgreSQL(benchmark::State& s) { bareSelects(s, true); }
BENCHMARK(BM_FeedInvoiceSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareInvoiceSelectsSQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FeedInvoicePostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareInvoiceSelectsPostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A run by the name it was registered with (the library appends "/min_time:...").
double seconds(const ldxbench::Results& r, const std::string& name)
{
    for (const auto& [full, run] : r.runs)
        if (full == name || full.rfind(name + "/", 0) == 0)
            return run.seconds;
    return 0;
}

double ratio(const ldxbench::Results& r, const char* fed, const char* bare)
{
    const double b = seconds(r, bare);
    return b > 0 ? seconds(r, fed) / b : 0;
}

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
