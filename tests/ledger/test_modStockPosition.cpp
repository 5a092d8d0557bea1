// The stock position statements on both back ends: balances as at a day
// (all warehouses or one), the latest row before a moment against the plain
// "highest id up to the moment", the latest rows now against the plain
// highest id, the plans of the latest-row seeks, and the quantities A–E
// against per-product reads of the two views.
#include "LedgerSession.h"

#include "ledger/modStockPosition.h"

#include "core/modDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <optional>

using namespace ledgertest;

namespace {

const QDate Day(2026, 3, 10);

QDateTime at(int dayOffset, int h, int m, int s)
{
    return QDateTime(Day.addDays(dayOffset), QTime(h, m, s));
}

struct Balance {
    std::optional<Money> qty, value, wac; // empty for a null
    bool operator==(const Balance&) const = default;
};

void PrintTo(const Balance& b, std::ostream* os)
{
    const auto text = [](const std::optional<Money>& m) { return m ? m->toString().toStdString() : std::string("null"); };
    *os << "{" << text(b.qty) << ", " << text(b.value) << ", " << text(b.wac) << "}";
}

std::optional<Money> money(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Money::fromVariant(v);
}

class StockPosition : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override { s = std::make_unique<LedgerSession>(GetParam()); }
    void TearDown() override { s.reset(); }

    // Writes a movement and stamps its row (the latest of the product) at the moment given.
    void moveAt(const QDateTime& when, const QString& product, int warehouse, const char* in, const char* out,
                const char* valueIn = "0", const char* valueOut = "0")
    {
        s->move(50, product, warehouse, 0, M(in), M(out), M(valueIn), M(valueOut));
        restamp(s->last(product).id, when);
    }
    void restamp(qint64 id, const QDateTime& when)
    {
        s->cn().run(QStringLiteral("Update KVN.Stock_Ledger Set UPDATED_AT = ? Where Stock_Ledger_Id = ?"), {when, id});
    }

    // The balances of the fixture's own products (T-…) by code.
    std::map<QString, Balance> balances(int warehouse, const QDate& asAt)
    {
        const modStockPosition::Statement st = modStockPosition::BalancesQuery(QStringLiteral("001"), warehouse, asAt);
        ado::Recordset rs;
        modDatabase::OpenWithValues(rs, st.text, st.values, &s->cn());
        std::map<QString, Balance> out;
        if (rs.RecordCount() == 0)
            return out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QString code = rs.Fields(QStringLiteral("Product_Code")).Value().toString();
            if (code.startsWith(QStringLiteral("T-")))
                out[code] = {money(rs.Fields(QStringLiteral("Stock_Qty")).Value()),
                             money(rs.Fields(QStringLiteral("Stock_Value")).Value()),
                             money(rs.Fields(QStringLiteral("WAC")).Value())};
        }
        return out;
    }

    void setInactive(const QString& product)
    {
        s->cn().run(QStringLiteral("Update KVN.Products Set Status = 2 Where Company = '001' And Product_Code = ?"), {product});
    }

    std::unique_ptr<LedgerSession> s;
};

Balance B(const char* qty, const char* value, const char* wac)
{
    return {M(qty), M(value), M(wac)};
}

TEST_P(StockPosition, BalancesAsAtADay)
{
    // T-1: a day of movements in two warehouses, the last one at the next midnight.
    moveAt(at(0, 8, 0, 0), QStringLiteral("T-1"), 1, "10", "0", "20");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-1"), 2, "5", "0", "15");
    moveAt(at(0, 23, 59, 59), QStringLiteral("T-1"), 1, "0", "3", "0", "7");
    moveAt(at(1, 0, 0, 0), QStringLiteral("T-1"), 1, "0", "2", "0", "4.67");
    const std::vector<LedgerRow> t1 = s->rows(QStringLiteral("T-1"));
    ASSERT_EQ(t1.size(), 4u);
    ASSERT_EQ(t1[2].wac, M("2.3333"));
    ASSERT_EQ(t1[2].whQty, M("7"));
    // T-2 is active and never moved. T-3 is inactive and back to 0.
    setInactive(QStringLiteral("T-3"));
    moveAt(at(0, 10, 0, 0), QStringLiteral("T-3"), 1, "4", "0", "4");
    moveAt(at(0, 11, 0, 0), QStringLiteral("T-3"), 1, "0", "4", "0", "4");
    // T-4 is inactive, 0 in warehouse 1 but 6 in the company.
    setInactive(QStringLiteral("T-4"));
    moveAt(at(0, 10, 0, 0), QStringLiteral("T-4"), 2, "6", "0", "12");
    moveAt(at(0, 11, 0, 0), QStringLiteral("T-4"), 1, "2", "0", "4");
    moveAt(at(0, 12, 0, 0), QStringLiteral("T-4"), 1, "0", "2", "0", "4");
    const LedgerRow t4 = s->last(QStringLiteral("T-4"));

    const std::optional<Money> null;
    struct Case {
        const char* name;
        int warehouse;
        int dayOffset;
        std::map<QString, Balance> expected;
    };
    const std::vector<Case> cases{
        {"all warehouses: the company figures of the day's last row; never-moved active products empty; "
         "an inactive product only while its quantity is not 0; service products never",
         0, 0,
         {{QStringLiteral("T-1"), {t1[2].stockQty, t1[2].stockValue, t1[2].wac}},
          {QStringLiteral("T-2"), {null, null, null}},
          {QStringLiteral("T-4"), {t4.stockQty, t4.stockValue, t4.wac}}}},
        {"the movement at the next midnight counts on the next day", 0, 1,
         {{QStringLiteral("T-1"), {t1[3].stockQty, t1[3].stockValue, t1[3].wac}},
          {QStringLiteral("T-2"), {null, null, null}},
          {QStringLiteral("T-4"), {t4.stockQty, t4.stockValue, t4.wac}}}},
        {"before any movement: only the active products, empty", 0, -1,
         {{QStringLiteral("T-1"), {null, null, null}},
          {QStringLiteral("T-2"), {null, null, null}}}},
        {"warehouse 1: its quantity at the row's WAC, rounded; an inactive product listed while the company holds stock",
         1, 0,
         {{QStringLiteral("T-1"), B("7", "16.33", "2.3333")},
          {QStringLiteral("T-4"), {M("0"), M("0"), t4.wac}}}},
        {"warehouse 2: only products with a row there", 2, 0,
         {{QStringLiteral("T-1"), B("5", "11.67", "2.3333")},
          {QStringLiteral("T-4"), B("6", "12", "2")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(balances(c.warehouse, Day.addDays(c.dayOffset)), c.expected);
    }
}

// As at a moment the chosen row is the latest stamp before it, the highest id
// among equal stamps: the same row as the highest id up to the moment while
// stamps never fall as ids rise.
TEST_P(StockPosition, LatestRowBeforeAMomentIsTheHighestIdUpToIt)
{
    moveAt(at(0, 8, 0, 0), QStringLiteral("T-1"), 1, "10", "0", "20");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-1"), 2, "5", "0", "10");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-1"), 1, "0", "1");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-1"), 2, "0", "1");
    moveAt(at(0, 10, 0, 0), QStringLiteral("T-1"), 1, "3", "0", "3");
    const std::vector<LedgerRow> rows = s->rows(QStringLiteral("T-1"));
    ASSERT_EQ(rows.size(), 5u);

    const auto chosen = [&](int warehouse, const QDateTime& before) {
        modStockPosition::Statement st = modStockPosition::LatestRowId(QStringLiteral("P"), warehouse, before);
        st.values << QStringLiteral("T-1");
        return modDatabase::DBGetField(QStringLiteral("Select ") + st.text
                                           + QStringLiteral(" From KVN.Products P Where P.Company = '001' And P.Product_Code = ?"),
                                       st.values, &s->cn());
    };
    const auto plain = [&](int warehouse, const QDateTime& before) {
        QString sql = QStringLiteral("Select Max(Stock_Ledger_Id) From KVN.Stock_Ledger Where Company = '001'"
                                     " And Product_Code = 'T-1' And UPDATED_AT < ?");
        QVariantList values{before};
        if (warehouse > 0) {
            sql += QStringLiteral(" And Warehouse_Id = ?");
            values << warehouse;
        }
        return modDatabase::DBGetField(sql, values, &s->cn());
    };
    for (int warehouse : {0, 1, 2}) {
        for (const QDateTime& before : {at(0, 8, 0, 0), at(0, 8, 0, 1), at(0, 9, 0, 0), at(0, 9, 0, 1), at(0, 10, 0, 1)}) {
            SCOPED_TRACE(QStringLiteral("warehouse %1 before %2").arg(warehouse).arg(before.toString(Qt::ISODate)).toStdString());
            const QVariant expected = plain(warehouse, before);
            const QVariant got = chosen(warehouse, before);
            EXPECT_EQ(got.isNull(), expected.isNull());
            if (!expected.isNull()) {
                EXPECT_EQ(got.toLongLong(), expected.toLongLong());
            }
        }
    }
    EXPECT_EQ(chosen(0, at(0, 9, 0, 1)).toLongLong(), rows[3].id) << "the highest of three equal stamps";
    EXPECT_EQ(chosen(1, at(0, 9, 0, 1)).toLongLong(), rows[2].id);
    EXPECT_EQ(chosen(0, {}).toLongLong(), rows[4].id) << "no bound: the latest row";
    EXPECT_EQ(chosen(1, {}).toLongLong(), rows[4].id);
    EXPECT_EQ(chosen(2, {}).toLongLong(), rows[3].id) << "no bound, in a warehouse";
    EXPECT_TRUE(chosen(3, {}).isNull()) << "no row in the warehouse";
}

// The latest rows now (PostgreSQL: the lateral seek; SQLite: the id, then the
// row) against the plain highest id of each product of the company.
TEST_P(StockPosition, LatestRowsNowAreTheHighestIdsOfTheCompany)
{
    moveAt(at(0, 8, 0, 0), QStringLiteral("T-1"), 1, "10", "0", "20");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-1"), 2, "5", "0", "10");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-2"), 1, "4", "0", "4");
    moveAt(at(0, 10, 0, 0), QStringLiteral("T-1"), 1, "0", "3", "0", "6");
    moveAt(at(0, 11, 0, 0), QStringLiteral("T-2"), 1, "0", "1", "0", "1");
    const qint64 top = s->last(QStringLiteral("T-2")).id;
    // Another company's row of the same code, with a higher id: never T-1's.
    s->cn().run(QStringLiteral("Insert Into KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id,"
                               " Warehouse_Id, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty, WAREHOUSE_VALUE, UPDATED_AT,"
                               " UPDATED_BY) Values (?, '002', 'T-1', 50, 1, 99, 99, 1, 99, 99, ?, 1)"),
                {top + 1000, at(0, 12, 0, 0)});

    const modStockPosition::Statement st = modStockPosition::ProductsWithRow(QStringLiteral("001"));
    ado::Recordset rs;
    modDatabase::OpenWithValues(rs, QStringLiteral("SELECT P.Product_Code, SL.Stock_Ledger_Id, SL.Stock_Qty FROM ") + st.text,
                                st.values, &s->cn());
    std::map<QString, std::pair<QVariant, QVariant>> got;
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            got[rs.Fields(QStringLiteral("Product_Code")).Value().toString()] = {
                rs.Fields(QStringLiteral("Stock_Ledger_Id")).Value(), rs.Fields(QStringLiteral("Stock_Qty")).Value()};
    }
    ado::Recordset plain;
    modDatabase::OpenWithValues(plain,
                                QStringLiteral("Select P.Product_Code, Max(L.Stock_Ledger_Id) Id From KVN.Products P"
                                               " Left Join KVN.Stock_Ledger L On L.Company = P.Company"
                                               " And L.Product_Code = P.Product_Code Where P.Company = '001'"
                                               " Group By P.Product_Code"),
                                {}, &s->cn());
    ASSERT_GT(plain.RecordCount(), 0);
    EXPECT_EQ(qsizetype(got.size()), qsizetype(plain.RecordCount())) << "one row per product of the company";
    for (plain.MoveFirst(); !plain.Eof(); plain.MoveNext()) {
        const QString code = plain.Fields(QStringLiteral("Product_Code")).Value().toString();
        const QVariant id = plain.Fields(QStringLiteral("Id")).Value();
        SCOPED_TRACE(code.toStdString());
        ASSERT_EQ(got.count(code), 1u);
        EXPECT_EQ(got[code].first.isNull(), id.isNull());
        if (!id.isNull()) {
            EXPECT_EQ(got[code].first.toLongLong(), id.toLongLong());
        }
    }
    EXPECT_EQ(got[QStringLiteral("T-1")].first.toLongLong(), s->last(QStringLiteral("T-1")).id);
    EXPECT_EQ(money(got[QStringLiteral("T-1")].second), M("12"));
    EXPECT_EQ(money(got[QStringLiteral("T-2")].second), M("3"));
    EXPECT_TRUE(got[QStringLiteral("T-3")].first.isNull()) << "never moved";
}

using Positions = std::map<std::pair<QString, QString>, qint64>;

// Company and product to latest id, as the statement gives them.
Positions positions(ado::Connection& cn, const QString& sql)
{
    Positions out;
    QSqlQuery q = cn.run(sql, {}, false);
    while (q.next())
        out[{q.value(0).toString().trimmed(), q.value(1).toString()}] = q.value(2).toLongLong();
    return out;
}

// The stored latest rows follow the ledger through rows of the ledger class
// and of one multi-row insert, two companies with one code, a rolled-back
// transaction, a lower id arriving late and deleted rows.
TEST_P(StockPosition, StoredLatestRowsAreTheHighestIdsOfEachCompanyAndProduct)
{
    ado::Connection& cn = s->cn();
    const auto stored = [&] {
        return positions(cn, QStringLiteral("Select Company, Product_Code, Stock_Ledger_Id From KVN.Stock_Ledger_Latest"));
    };
    const auto plain = [&] {
        return positions(cn, QStringLiteral("Select Company, Product_Code, Max(Stock_Ledger_Id) From KVN.Stock_Ledger"
                                            " Group By Company, Product_Code"));
    };
    // The stored id of one company and product, nothing without one.
    const auto latest = [&](const char* company, const char* product) -> std::optional<qint64> {
        const Positions now = stored();
        const auto it = now.find({QLatin1String(company), QLatin1String(product)});
        return it == now.end() ? std::nullopt : std::optional<qint64>(it->second);
    };
    const QString insert = QStringLiteral("Insert Into KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code,"
                                          " Adjustment_Type_Id, Warehouse_Id, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty,"
                                          " WAREHOUSE_VALUE, UPDATED_AT, UPDATED_BY) Values ");
    const QString row = QStringLiteral("(?, ?, ?, 50, 1, 1, 1, 1, 1, 1, ?, 1)");

    s->move(50, QStringLiteral("T-1"), 1, 0, M("10"), M("0"), M("20"));
    s->move(50, QStringLiteral("T-2"), 1, 0, M("4"), M("0"), M("4"));
    s->move(50, QStringLiteral("T-1"), 2, 0, M("5"), M("0"), M("10"));
    const qint64 t1 = s->last(QStringLiteral("T-1")).id;
    ASSERT_EQ(latest("001", "T-1"), t1);

    // One statement, several rows: T-1 of company 002 three times out of id
    // order, and T-2 of 001 far above the sequence.
    const qint64 top = t1 + 1000;
    const QDateTime when = at(0, 12, 0, 0);
    cn.run(insert + QStringList(4, row).join(u','),
           {top + 2, QStringLiteral("002"), QStringLiteral("T-1"), when, top + 4, QStringLiteral("002"), QStringLiteral("T-1"),
            when, top + 3, QStringLiteral("002"), QStringLiteral("T-1"), when, top + 10, QStringLiteral("001"),
            QStringLiteral("T-2"), when});
    EXPECT_EQ(stored(), plain());
    EXPECT_EQ(latest("002", "T-1"), top + 4);
    EXPECT_EQ(latest("001", "T-1"), t1) << "the other company's code is its own";

    // A lower id written later keeps the higher one.
    s->move(50, QStringLiteral("T-2"), 1, 0, M("1"), M("0"), M("1"));
    EXPECT_EQ(latest("001", "T-2"), top + 10);

    // Rows of a rolled-back transaction leave nothing behind.
    const Positions before = stored();
    cn.BeginTrans();
    cn.run(insert + row, {top + 20, QStringLiteral("001"), QStringLiteral("T-3"), when});
    cn.run(insert + row, {top + 21, QStringLiteral("001"), QStringLiteral("T-1"), when});
    EXPECT_EQ(latest("001", "T-3"), top + 20) << "seen inside the transaction";
    cn.RollbackTrans();
    EXPECT_EQ(stored(), before);

    // A deleted latest row gives way to the highest left; the last row of a
    // product takes its position with it; an older row changes nothing.
    const std::vector<LedgerRow> rows = s->rows(QStringLiteral("T-1"));
    ASSERT_GE(rows.size(), 2u);
    cn.run(QStringLiteral("Delete From KVN.Stock_Ledger Where Stock_Ledger_Id = ?"), {t1});
    EXPECT_EQ(latest("001", "T-1"), rows[rows.size() - 2].id);
    cn.run(QStringLiteral("Delete From KVN.Stock_Ledger Where Company = '002' And Stock_Ledger_Id < ?"), {top + 4});
    EXPECT_EQ(latest("002", "T-1"), top + 4);
    cn.run(QStringLiteral("Delete From KVN.Stock_Ledger Where Company = '002'"));
    EXPECT_EQ(latest("002", "T-1"), std::nullopt);
    EXPECT_EQ(stored(), plain());
}

// The plan of a statement (values put in as literals: a plan needs no binding).
QString planOf(LedgerSession& session, const modStockPosition::Statement& st, bool sqlite)
{
    QString text = st.text;
    for (const QVariant& v : st.values) {
        const QString literal = v.typeId() == QMetaType::QDateTime
                                    ? u'\'' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\''
                                    : v.typeId() == QMetaType::QString ? modDatabase::SQLQuote(v.toString())
                                                                       : v.toString();
        text.replace(text.indexOf(u'?'), 1, literal);
    }
    const QString sql = session.cn().rewrite(text).statements.value(0);
    QSqlQuery plan(session.cn().database());
    if (!plan.exec((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql))
        return QStringLiteral("failed: ") + plan.lastError().text();
    QString lines;
    while (plan.next())
        lines += plan.value(sqlite ? 3 : 0).toString() + u'\n';
    return lines;
}

// The plan of each bounded statement seeks on the ledger's date indexes; the
// latest rows now are read by the stored positions, one product alone on the
// product index in its own order, unsorted.
TEST_P(StockPosition, LatestRowStatementsSeekOnTheLedgerIndexes)
{
    const bool sqlite = GetParam() == ldxtest::Backend::SQLite;
    QSqlQuery setup(s->cn().database());
    if (!sqlite)
        setup.exec(QStringLiteral("SET enable_seqscan = off")); // the fixture's ledger is tiny
    const struct {
        modStockPosition::Statement statement;
        const char* index;
    } cases[] = {
        {modStockPosition::BalancesQuery(QStringLiteral("001"), 0, Day), "ix_stock_ledger_date"},
        {modStockPosition::BalancesQuery(QStringLiteral("001"), 2, Day), "ix_stock_ledger_wh_date"},
        {modStockPosition::QuantitiesQuery(QStringLiteral("001")), "stock_ledger_latest"},
        {modStockPosition::ProductQuantitiesQuery(QStringLiteral("001"), QStringLiteral("T-1")), "ix_stock_ledger_product"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement.text.toStdString());
        const QString lines = planOf(*s, c.statement, sqlite);
        EXPECT_TRUE(lines.contains(QLatin1String(c.index), Qt::CaseInsensitive)) << lines.toStdString();
        EXPECT_FALSE(lines.contains(sqlite ? QStringLiteral("TEMP B-TREE FOR ORDER BY") : QStringLiteral("Sort Key: x.stock_ledger_id")))
            << lines.toStdString();
    }
    // The latest rows now come from the stored positions, not from a seek per product.
    const QString lines = planOf(*s, modStockPosition::QuantitiesQuery(QStringLiteral("001")), sqlite);
    EXPECT_FALSE(lines.contains(QLatin1String("ix_stock_ledger_product"), Qt::CaseInsensitive)) << lines.toStdString();
    if (!sqlite)
        setup.exec(QStringLiteral("SET enable_seqscan = on"));
}

// A–E: picking summed over warehouses, on order as the view gives it, a
// missing figure counting 0.
TEST_P(StockPosition, QuantitiesInStockPickingAvailableOnOrderProjected)
{
    moveAt(at(0, 8, 0, 0), QStringLiteral("T-1"), 1, "10", "0", "20");
    moveAt(at(0, 8, 0, 0), QStringLiteral("T-2"), 2, "4", "0", "4");
    moveAt(at(0, 9, 0, 0), QStringLiteral("T-2"), 2, "0", "4", "0", "4");
    for (const char* sql : {
             "Insert Into KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
             " Values ('001', '26900001', 1, 20, 1)",
             "Insert Into KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
             " Values ('001', '26900002', 1, 20, 2)",
             "Insert Into KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
             " Values ('001', '26900003', 1, 10, 1)",
             "Insert Into KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
             " Values ('001', '26900001', 1, 1, 'T-1', 3)",
             "Insert Into KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
             " Values ('001', '26900002', 1, 1, 'T-1', 2)",
             "Insert Into KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
             " Values ('001', '26900003', 1, 1, 'T-1', 50)",
             "Insert Into KVN.Purch_Orders (Company, PO_Number, PO_Status, Account) Values ('001', '26900001', 10, '7000100')",
             "Insert Into KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
             " PO_Line_Status) Values ('001', '26900001', 1, 'T-1', 10, 4, 201)",
             "Insert Into KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
             " PO_Line_Status) Values ('001', '26900001', 2, 'T-3', 7, 0, 201)",
         })
        s->cn().Execute(QString::fromLatin1(sql));

    const modStockPosition::Statement st = modStockPosition::QuantitiesQuery(QStringLiteral("001"));
    ado::Recordset rs;
    modDatabase::OpenWithValues(rs, st.text, st.values, &s->cn());
    struct Quantities {
        std::optional<Money> a, b, c, d, e;
        bool operator==(const Quantities&) const = default;
    };
    std::map<QString, Quantities> got;
    if (rs.RecordCount() > 0) {
        const auto field = [&rs](const char* name) { return money(rs.Fields(QLatin1String(name)).Value()); };
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QString code = rs.Fields(QStringLiteral("Product_Code")).Value().toString();
            if (code.startsWith(QStringLiteral("T-")))
                got[code] = {field("Stock_Qty"), field("In_Picking"), field("Available_Qty"), field("Qty_On_Order"),
                             field("Potential_Qty")};
        }
    }
    const std::optional<Money> null;
    const std::map<QString, Quantities> expected{
        {QStringLiteral("T-1"), {M("10"), M("5"), M("5"), M("6"), M("11")}},
        {QStringLiteral("T-2"), {M("0"), null, M("0"), null, M("0")}},
        // Never moved: no stock, so no available or projected figure either.
        {QStringLiteral("T-3"), {null, null, null, M("7"), null}},
        {QStringLiteral("T-4"), {null, null, null, null, null}},
    };
    EXPECT_EQ(got, expected) << "T-SVC (a service) is never listed";
}

LDX_INSTANTIATE_ON_BACKENDS(StockPosition);

} // namespace
