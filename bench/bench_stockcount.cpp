// The stock count window on generated companies, against its bare
// equivalent, on SQLite and PostgreSQL, the two sides in turns
// (ldxbench::sideBySide):
//   - applying a count of 1,000 adjusted lines: Next on the shown window at
//     status 4 until the count is applied and the window closed (voucher
//     number, the stock read under the lock, 1,000 ledger rows, a 2,000-row
//     stock-value voucher, the status), against the same statements sent
//     raw through QtSql in one transaction; each repetition of either side
//     on a fresh count at status 4 (1,000 products, 100,000 ledger rows);
//   - opening at status 3 with 10,000 products (LoadForm: the sheet, the
//     current stock, the layout; shown and painted at its own size) against
//     the same two reads through QtSql into a bare model, sorted, in a bare
//     QTableView of the window's size, painted; the product names come from
//     the cache on both sides. At a session's first open the window reads
//     the cache keys it needs beyond the session's start, and the bare side
//     sends their statements too; later opens are reported apart.

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"
#include "stock/frmStockCount.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace {

ldxbench::GeneratedCompany& company(bool pg, int products, const char* name)
{
    GeneratorOptions o;
    o.products = products;
    o.ledgerRows = 100000;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(pg, o, QString::fromLatin1(name));
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        if (r.prompt.startsWith(QStringLiteral("Unable")))
            qWarning("%s", qPrintable(r.prompt));
        return (r.style & 7) == MessageRoutine::YesNo ? int(MessageRoutine::Yes) : int(MessageRoutine::OK);
    });
    return c;
}

int firstWarehouse(ldxbench::GeneratedCompany& c)
{
    return modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Min(Warehouse_Id) From KVN.Warehouses Where Company = ? And Status = 1"), {c.company}));
}

// A count of the warehouse started by the window (its snapshot) with every
// product counted: 2 more than the book, 1 less for codes ending in an odd
// digit, valued at the product's weighted average cost; at `status`.
void freshCount(ldxbench::GeneratedCompany& c, int warehouse, int status)
{
    ado::Connection& cn = *c.cn;
    cn.run(QStringLiteral("UPDATE KVN.Control SET Stock_Count_Status = 0, Stock_Count_Id = NULL, Stock_Count_User = NULL,"
                          " Stock_Count_Date = NULL WHERE Company = ?"),
           {c.company});
    {
        frmStockCount w;
        w.setWarehouse_Id(warehouse);
        w.LoadForm();
        w.MoveToPhase(2);
        w.close();
    }
    const QString wac = QStringLiteral("(SELECT L.WAC FROM KVN.Stock_Ledger L WHERE L.Stock_Ledger_Id = (SELECT MAX(M.Stock_Ledger_Id)"
                                       " FROM KVN.Stock_Ledger M WHERE M.Company = Stock_Count.Company"
                                       " AND M.Product_Code = Stock_Count.Product_Code))");
    cn.run(QStringLiteral("UPDATE KVN.Stock_Count SET Stock_Adjustment = CASE WHEN SUBSTR(Product_Code, LENGTH(Product_Code), 1)"
                          " IN ('1', '3', '5', '7', '9') THEN -1 ELSE 2 END WHERE Company = ?"),
           {c.company});
    cn.run(QStringLiteral("UPDATE KVN.Stock_Count SET Physical_Stock = NVL(Book_Stock, 0) + Stock_Adjustment,"
                          " Adjustment_Value = ROUND(Stock_Adjustment * NVL(")
               + wac + QStringLiteral(", 1), 2) WHERE Company = ?"),
           {c.company});
    cn.run(QStringLiteral("UPDATE KVN.Control SET Stock_Count_Status = ?, Stock_Count_Id = ? WHERE Company = ?"),
           {status, warehouse, c.company});
}

// The raw apply: the statements of the window's transaction, the figures
// worked out here from the stock read under the lock.
class RawApply {
public:
    RawApply(ldxbench::GeneratedCompany& c, int warehouse) : m_c(c), m_warehouse(warehouse)
    {
        QSqlQuery q = c.cn->run(QStringLiteral("SELECT Product_Code, Stock_Adjustment, Adjustment_Value FROM KVN.Stock_Count WHERE Company = ?"),
                                {c.company});
        QStringList codes;
        while (q.next()) {
            m_lines.push_back({q.value(0).toString(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2))});
            codes << q.value(0).toString();
        }
        clsStockLedger ledger;
        ledger.setMovementType(100);
        ledger.setWarehouseId(warehouse);
        ledger.ForAllProducts();
        ledger.GetStock();
        m_stockQuery = ledger.currentStockQuery();
    }
    size_t lines() const { return m_lines.size(); }

    bool apply()
    {
        ado::Connection& cn = *m_c.cn;
        const QString co = m_c.company;
        const QDateTime now = QDateTime::currentDateTime();
        cn.BeginTrans();
        // The lock, the counter read, incremented and read again, the count's status looked at.
        cn.run(QStringLiteral("UPDATE KVN.Control SET Update_To_Lock = Update_To_Lock WHERE Company = ?"), {co});
        // The reads go back to the connection, which keeps them prepared as it keeps the window's.
        ldxbench::keptSelect(cn, QStringLiteral("SELECT VOUCHER_NUMBER_OTHER FROM KVN.Control WHERE Company = ?"), {co},
                             [](QSqlQuery& q) { q.next(); });
        cn.run(QStringLiteral("UPDATE KVN.Control SET VOUCHER_NUMBER_OTHER = LPad(To_Char(To_Number(Substr(VOUCHER_NUMBER_OTHER, 1, 6)) + 1),"
                              " 6, '0') WHERE Company = ?"),
               {co});
        QString voucher;
        ldxbench::keptSelect(cn,
                             QStringLiteral("SELECT VOUCHER_NUMBER_OTHER, Stock_Count_Status, Stock_Count_Id FROM KVN.Control WHERE Company = ?"),
                             {co}, [&](QSqlQuery& q) { voucher = q.next() ? q.value(0).toString() : QString(); });
        // The current stock: company figures and the warehouse's.
        ldxbench::keptSelect(cn, m_stockQuery, {}, [](QSqlQuery& q) {
            while (q.next())
                benchmark::DoNotOptimize(q.value(0));
        });
        // The ids in one statement, as the ledger's batch draws them.
        const std::vector<int> ids = ldxbench::nextValues(cn, "Stock_Ledger_Id_Seq", int(m_lines.size()));
        if (ids.size() != m_lines.size())
            return false;
        ldxbench::insertRows(cn,
                   QStringLiteral("INSERT INTO KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
                                  " MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC,"
                                  " Warehouse_Qty, WAREHOUSE_VALUE, Voucher_Number, UPDATED_AT, UPDATED_BY) VALUES "),
                   QStringLiteral("(?, ?, ?, 100, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"), int(m_lines.size()), [&](int i) {
                       const Line& l = m_lines[size_t(i)];
                       const bool in = l.adjustment > Money();
                       const QVariant q = QVariant::fromValue(in ? l.adjustment : -l.adjustment);
                       const QVariant v = QVariant::fromValue(in ? l.value : -l.value);
                       const QVariant zero = QVariant::fromValue(Money());
                       return QVariantList{ids[size_t(i)], co, l.code, m_warehouse, in ? q : zero, in ? v : zero, in ? zero : q,
                                           in ? zero : v, q, v, v, q, v, voucher, now};
                   });
        const int gpv = ldxbench::nextValue(cn, "GPV_Id_Seq");
        cn.run(QStringLiteral("INSERT INTO KVN.TRANS_GPV_HEADER (GPV_Id, Source, QLA_USER_ID, Company, Book_Date_YMD, Period_YYPP,"
                              " Voucher_Group, Voucher_Number, Voucher_Date_YMD, Account, Reverse, Tax_Required, FA_Disposal_Rate,"
                              " Conversion_Rate) VALUES (?, 'LDX', 'ADM', ?, '261215', '0000', 'ST', ?, '261215', ' ', ' ', ' ', ' ', ' ')"),
               {gpv, co, voucher});
        ldxbench::insertRows(cn,
                   QStringLiteral("INSERT INTO KVN.TRANS_GPV_DETAIL (GPV_Id, Detail_Id, Account, Debit_Or_Credit, Net_Amount_Home,"
                                  " VAT_Code, VAT_Home, Currency, Net_Amount_Actual, Book_Text, V_CODE, A_CODES, V_Code_2, A_Codes_2,"
                                  " Match_No, VAT_Actual) VALUES "),
                   QStringLiteral("(?, ?, ?, ?, ?, '00', 0, 'EUR', 0, ?, ' ', '            ', ' ', '            ', ' ', 0)"),
                   int(2 * m_lines.size()), [&](int i) {
                       const Line& l = m_lines[size_t(i / 2)];
                       const bool gain = l.value > Money();
                       const bool first = i % 2 == 0;
                       return QVariantList{gpv, i + 1, first ? QStringLiteral("5910000") : QStringLiteral("3100000"),
                                           (first == gain) ? QStringLiteral("C") : QStringLiteral("D"),
                                           QVariant::fromValue(gain ? l.value : -l.value), l.code.left(12)};
                   });
        cn.run(QStringLiteral("UPDATE KVN.Control SET Stock_Count_Status = 0, Stock_Count_Id = NULL WHERE Company = ?"), {co});
        cn.CommitTrans();
        return true;
    }

private:
    struct Line {
        QString code;
        Money adjustment, value;
    };
    ldxbench::GeneratedCompany& m_c;
    int m_warehouse;
    std::vector<Line> m_lines;
    QString m_stockQuery;
};

void applySideBySide(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg, 1000, "stock_count_apply");
    const int warehouse = firstWarehouse(c);
    freshCount(c, warehouse, 4);
    RawApply raw(c, warehouse);
    if (raw.lines() != 1000) {
        state.SkipWithError("the count has not 1,000 lines");
        return;
    }
    const auto countStatus = [&] {
        return modDatabase::NullToLong(
            modDatabase::DBGetField(QStringLiteral("Select Stock_Count_Status From KVN.Control Where Company = ?"), {c.company}));
    };
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            freshCount(c, warehouse, 4);
            frmStockCount w;
            w.setWarehouse_Id(warehouse);
            if (!w.LoadForm())
                return span.fail("the window did not open");
            ldxbench::showPainted(w);
            span.start();
            w.cmdNext_Click();
            span.stop();
            return (countStatus() == 0 && !w.isVisible()) || span.fail("the count was not applied and the window not closed");
        },
        [&](ldxbench::Span& span) {
            freshCount(c, warehouse, 4);
            return span.time([&] { return raw.apply(); }) && (countStatus() == 0 || span.fail("the raw apply left the count"));
        });
}

// The cache keys the window reads.
const QStringList WindowKeys = {QStringLiteral("Control"),  QStringLiteral("Application"), QStringLiteral("Products"),
                                QStringLiteral("Warehouses"), QStringLiteral("Product_Groups"), QStringLiteral("Users"),
                                QStringLiteral("User_Types")};

void openSideBySide(benchmark::State& state, bool pg, bool first)
{
    ldxbench::GeneratedCompany& c = company(pg, 10000, "stock_count_open");
    const int warehouse = firstWarehouse(c);
    freshCount(c, warehouse, 3);
    QString stockQuery;
    {
        clsStockLedger ledger;
        ledger.setMovementType(100);
        ledger.ForAllProducts();
        stockQuery = ledger.currentStockQuery();
    }
    QSize size;
    const std::vector<ldxbench::BareStatement> keys = ldxbench::keysLoadedBy(*c.cn, WindowKeys, [&] {
        frmStockCount probe;
        probe.setWarehouse_Id(warehouse);
        if (probe.LoadForm()) {
            ldxbench::showPainted(probe);
            size = probe.size();
        }
        probe.close();
    });
    if (!size.isValid()) {
        state.SkipWithError("the window did not open");
        return;
    }
    // The cached product list both sides read the names from.
    ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"));
    // Each key's statement prepared once and kept, as the window's connection keeps it.
    ldxbench::KeptBareStatements kept(*c.cn);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (first)
                ldxbench::startOfSessionCache();
            std::unique_ptr<frmStockCount> w;
            span.start();
            w = std::make_unique<frmStockCount>();
            w->setWarehouse_Id(warehouse);
            const bool loaded = w->LoadForm();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            w->close();
            return loaded || span.fail("the window did not open");
        },
        ldxbench::whole([&] {
            if (first && kept.rows(keys) < 0)
                return false;
            products = modGetRS::GetRS(QStringLiteral("Products"));
            QHash<QString, std::pair<QString, QString>> names;
            for (products->MoveFirst(); !products->Eof(); products->MoveNext())
                names.insert(products->Fields(QStringLiteral("Product_Code")).Value().toString(),
                             {products->Fields(QStringLiteral("Product_Name")).Value().toString(),
                              products->Fields(QStringLiteral("Product_Group_Name")).Value().toString()});
            QHash<QString, QVariant> wac;
            QSqlQuery stock = c.cn->run(stockQuery);
            while (stock.next())
                wac.insert(stock.value(0).toString(), stock.value(1));
            QSqlQuery sheet = c.cn->run(QStringLiteral("SELECT * FROM KVN.Stock_Count WHERE Company = ?"), {c.company});
            QStandardItemModel model(0, 8);
            while (sheet.next()) {
                const QString code = sheet.value(1).toString();
                const auto& n = names[code];
                QList<QStandardItem*> row{new QStandardItem(n.second), new QStandardItem(code), new QStandardItem(n.first)};
                for (int f = 2; f < 7; ++f)
                    row << new QStandardItem(sheet.value(f).toString());
                model.appendRow(row);
            }
            model.sort(1);
            return ldxbench::bareView(model, size) > 0;
        }));
    state.counters["keys_read"] = first ? double(keys.size()) : 0.0;
}

void openFirst(benchmark::State& state, bool pg) { openSideBySide(state, pg, true); }
void openLater(benchmark::State& state, bool pg) { openSideBySide(state, pg, false); }

void BM_StockCountApply(benchmark::State& s, bool pg)
{
    if (pg)
        ldxbench::postgresOnly(s, applySideBySide);
    else
        applySideBySide(s, false);
}
void BM_StockCountOpen(benchmark::State& s, bool pg)
{
    if (pg)
        ldxbench::postgresOnly(s, openFirst);
    else
        openFirst(s, false);
}
void BM_StockCountOpenLater(benchmark::State& s, bool pg)
{
    if (pg)
        ldxbench::postgresOnly(s, openLater);
    else
        openLater(s, false);
}
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockCountApply, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockCountOpen, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockCountOpenLater, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockCountApply, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockCountOpen, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockCountOpenLater, postgresql, true);

LDX_HEADLINE("stock_count.apply_1000_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockCountApply/sqlite"); });
LDX_HEADLINE("stock_count.apply_1000_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockCountApply/postgresql"); });
LDX_HEADLINE("stock_count.open_10000_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockCountOpen/sqlite"); });
LDX_HEADLINE("stock_count.open_10000_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockCountOpen/postgresql"); });
LDX_HEADLINE("stock_count.open_10000_later_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockCountOpenLater/sqlite"); });
LDX_HEADLINE("stock_count.open_10000_later_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockCountOpenLater/postgresql"); });

} // namespace
