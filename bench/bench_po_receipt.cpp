// Goods received on a purchase order of a generated company (2,000
// products, a ledger of 1,000,000 rows, 10,000 purchase orders), SQLite and
// PostgreSQL: a 20-line receipt of an authorised order with freight, timed
// from the save on its status page to the committed rows (the right, the
// order's row and the GRNI number, the header, the GRNI voucher with its
// freight, the current stock, 20 ledger rows and the lines), in turns with
// the same work as raw statements through QtSql in one transaction: the
// right read again, the row locks, the voucher number, the stored figures
// read again, the header update, the voucher id and the voucher's inserts,
// the current stock read of the 20 products, the server's time, the 20
// ledger ids drawn by one statement (the window's), one insert of the 20
// ledger rows with them, and the 20 line updates, committed. The bare side's values are the rows the window wrote for the
// same receipt; every insert is one statement of all its rows, as the
// window's batch sends it. After every round, untimed, the receipt is taken
// back out (ledger and voucher rows deleted, the order, its lines and the
// counter written back as they were), so that every round receives the same
// goods on the same order.

#include "BenchMain.h"
#include "PurchaseOrderCompany.h"

#include "core/modSession.h"
#include "ledger/modStockPosition.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/dialogs/MessageRoutine.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPurchOrders.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <memory>

namespace {

constexpr int Lines = 20;

// The rows a statement gives, every value copied.
struct Rows {
    QStringList columns;
    QList<QVariantList> values;
    int column(const char* name) const
    {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
};

Rows rowsOf(ado::Connection& cn, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(cn.database());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    Rows out;
    if (!q.exec())
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out.columns << r.fieldName(i);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < r.count(); ++i)
            row << q.value(i);
        out.values << row;
    }
    return out;
}

QVariant scalar(ado::Connection& cn, const QString& sql, const QVariantList& values = {})
{
    const Rows r = rowsOf(cn, sql, values);
    return r.values.isEmpty() ? QVariant() : r.values.front().value(0);
}

bool exec(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec();
}

// Rows of a table written back as they were, every column but the keys.
void restoreRows(ado::Connection& cn, const QString& table, const Rows& rows, const QStringList& keys)
{
    QStringList sets, where;
    QList<int> setAt, keyAt;
    for (int c = 0; c < rows.columns.size(); ++c) {
        const bool key = keys.contains(rows.columns[c], Qt::CaseInsensitive);
        (key ? where : sets) << rows.columns[c] + QStringLiteral(" = ?");
        (key ? keyAt : setAt) << c;
    }
    const QString sql =
        QStringLiteral("Update KVN.%1 Set %2 Where %3").arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" And ")));
    for (const QVariantList& row : rows.values) {
        QVariantList values;
        for (int c : setAt)
            values << row[c];
        for (int c : keyAt)
            values << row[c];
        cn.run(sql, values);
    }
}

struct Receipt {
    ado::Connection* cn = nullptr;
    bool pg = false;
    QString company, number, grni;
    qint64 lastLedgerId = 0, lastGrniId = 0;
    // The order and its lines before the receipt, every column (Updated_At
    // too: the save finds its row by the values it read).
    Rows header, lines;
    QString table(const char* name) const { return (pg ? QStringLiteral("kvn.") : QString()) + QLatin1String(name); }

    Rows orderRows(const char* name, const char* order = "1") const
    {
        return rowsOf(*cn, QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND PO_Number = ? ORDER BY %2")
                               .arg(table(name), QLatin1String(order)),
                      {company, number});
    }
    Rows headerRows() const { return orderRows("Purch_Orders"); }
    Rows lineRows() const { return orderRows("Purch_Order_Lines", "PO_Line_Id"); }

    // The receipt taken back out: the ledger and the vouchers deleted, the
    // order, its lines and the counter as before it.
    void undo() const
    {
        cn->run(QStringLiteral("Delete From KVN.Stock_Ledger Where Stock_Ledger_Id > ?"), {lastLedgerId});
        for (const char* t : {"TRANS_GRNI_PRODUCT", "TRANS_GRNI_DETAIL", "TRANS_GRNI_FREIGHT", "TRANS_GRNI_HEADER"})
            cn->run(QStringLiteral("Delete From KVN.%1 Where GRNI_ID > ?").arg(QLatin1String(t)), {lastGrniId});
        restoreRows(*cn, QStringLiteral("Purch_Order_Lines"), lines,
                    {QStringLiteral("Company"), QStringLiteral("PO_Number"), QStringLiteral("PO_Line_Id")});
        restoreRows(*cn, QStringLiteral("Purch_Orders"), header, {QStringLiteral("Company"), QStringLiteral("PO_Number")});
        cn->run(QStringLiteral("Update KVN.Control Set VOUCHER_NUMBER_GRNI = ? Where Company = ?"), {grni, company});
    }
    int ledgerRows() const
    {
        return scalar(*cn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Stock_Ledger_Id > ?").arg(table("Stock_Ledger")),
                      {lastLedgerId})
            .toInt();
    }
    // Whether the order, its lines and the counter are as before the receipt.
    bool asBefore() const
    {
        return headerRows().values == header.values && lineRows().values == lines.values
               && scalar(*cn, QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = ?").arg(table("Control")), {company})
                          .toString()
                      == grni;
    }
};

// An authorised stock order of 20 lines with nothing received, given freight.
bool prepare(Receipt& r, bool pg)
{
    ldxbench::GeneratedCompany& c = ldxbench::purchaseOrderCompany(pg);
    r.cn = c.cn.get();
    r.pg = pg;
    r.company = c.company;
    r.number = ldxbench::authorisedOrderWithoutReceipts(c, Lines);
    if (r.number.isEmpty())
        return false;
    r.cn->run(QStringLiteral("Update KVN.Purch_Orders Set Freight_Cost = 25 Where Company = ? And PO_Number = ?"),
              {r.company, r.number});
    r.grni = scalar(*r.cn, QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = ?").arg(r.table("Control")), {r.company})
                 .toString();
    r.lastLedgerId = scalar(*r.cn, QStringLiteral("SELECT MAX(Stock_Ledger_Id) FROM %1").arg(r.table("Stock_Ledger"))).toLongLong();
    r.lastGrniId = scalar(*r.cn, QStringLiteral("SELECT COALESCE(MAX(GRNI_ID), 0) FROM %1").arg(r.table("TRANS_GRNI_HEADER")))
                       .toLongLong();
    r.header = r.headerRows();
    r.lines = r.lineRows();
    return r.header.values.size() == 1 && r.lines.values.size() == Lines;
}

// The window on the order's status page, one of each line received.
std::unique_ptr<frmPurchOrders> onStatusPage(const Receipt& r)
{
    auto w = std::make_unique<frmPurchOrders>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!w->OpenExistingOrder(r.number, 0))
        return nullptr;
    for (int i = 1; i <= Lines; ++i)
        w->Lines().setCell(i, QStringLiteral("Qty_In"), QStringLiteral("1"));
    w->RecalcTotals();
    w->cmdNext_Click();
    if (w->CurrentPage() != QLatin1String("OrderStatus"))
        return nullptr;
    return w;
}

// An update of a stored row as the window's batch sends it: the columns the
// receipt changed, found by its keys and the values it read.
struct RowUpdate {
    QSqlQuery query;
    QList<QVariantList> values; // one list a row
};

bool prepareUpdate(ado::Connection& cn, RowUpdate& u, const QString& table, const Rows& before, const Rows& after,
                   const QStringList& keys)
{
    if (before.values.size() != after.values.size() || before.columns != after.columns)
        return false;
    QList<int> changed;
    for (int c = 0; c < before.columns.size(); ++c)
        for (qsizetype r = 0; r < before.values.size(); ++r)
            if (before.values[r][c] != after.values[r][c]) {
                changed << c;
                break;
            }
    QList<int> keyAt;
    for (const QString& key : keys)
        keyAt << before.column(key.toLatin1().constData());
    QStringList sets, where;
    for (int c : changed)
        sets << before.columns[c] + QStringLiteral(" = ?");
    for (int c : keyAt)
        where << before.columns[c] + QStringLiteral(" = ?");
    // A column read as Null is matched with Is Null (every row alike).
    for (int c : changed)
        where << before.columns[c] + (before.values.front()[c].isNull() ? QStringLiteral(" Is Null") : QStringLiteral(" = ?"));
    for (qsizetype r = 0; r < before.values.size(); ++r) {
        QVariantList v;
        for (int c : changed)
            v << after.values[r][c];
        for (int c : keyAt)
            v << before.values[r][c];
        for (int c : changed) {
            if (before.values[r][c].isNull() != before.values.front()[c].isNull())
                return false;
            if (!before.values[r][c].isNull())
                v << before.values[r][c];
        }
        u.values << v;
    }
    u.query = QSqlQuery(cn.database());
    return !changed.isEmpty()
           && u.query.prepare(cn.rewrite(QStringLiteral("Update KVN.%1 Set %2 Where %3")
                                             .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" And "))))
                                  .statements.value(0));
}

// An insert of all of a table's rows in one statement, one column's values
// given at each run.
struct Insert {
    QSqlQuery query;
    Rows rows;
    int replaced = -1; // the column bound from runInsert's values
};

bool prepareInsert(ado::Connection& cn, Insert& in, const QString& table, Rows rows, const char* column)
{
    in.rows = std::move(rows);
    if (in.rows.values.isEmpty())
        return false;
    in.replaced = in.rows.column(column);
    QStringList marks;
    for (int c = 0; c < in.rows.columns.size(); ++c)
        marks << QStringLiteral("?");
    const QString tuple = u'(' + marks.join(QStringLiteral(", ")) + u')';
    QStringList tuples;
    for (qsizetype r = 0; r < in.rows.values.size(); ++r)
        tuples << tuple;
    in.query = QSqlQuery(cn.database());
    return in.query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(table, in.rows.columns.join(QStringLiteral(", ")), tuples.join(QStringLiteral(", "))));
}

// Binds every row's values, the replaced column's as the row's entry of
// `values` (the one value for every row when there is one), and runs the insert.
bool runInsert(Insert& in, const QVariantList& values)
{
    int i = 0;
    for (qsizetype r = 0; r < in.rows.values.size(); ++r) {
        const QVariantList& row = in.rows.values[r];
        for (int c = 0; c < row.size(); ++c)
            in.query.bindValue(i++, c == in.replaced ? values.value(values.size() == 1 ? 0 : r) : row[c]);
    }
    return in.query.exec() && in.query.numRowsAffected() == in.rows.values.size();
}

// The bare side's statements, prepared once, with the rows the window wrote
// for the same receipt (its first save) as their values.
struct Bare {
    QSqlQuery right, lockOrder, lockControl, readCounter, setCounter, readStatus, readLines, grniId, relockControl, stock, now,
        ledgerIds;
    QVariant userId;
    RowUpdate header, lines;
    Insert ledger;
    std::vector<Insert> vouchers;
};

bool prepareBare(Bare& b, const Receipt& r)
{
    ado::Connection& cn = *r.cn;
    const auto back = [&cn](const QString& oracle) { return cn.rewrite(oracle).statements.value(0); };
    const auto prep = [&](QSqlQuery& q, const QString& oracle) {
        q = QSqlQuery(cn.database());
        return q.prepare(back(oracle));
    };
    bool ok = prep(b.right, QStringLiteral("Select MAINTAIN_PURCHASES From KVN.Users Where User_Id = ?"))
              && prep(b.lockOrder, QStringLiteral("Update KVN.Purch_Orders Set PO_Status = PO_Status Where Company = ? And PO_Number = ?"))
              && prep(b.lockControl, QStringLiteral("Update KVN.Control Set Update_To_Lock = Update_To_Lock Where Company = ?"))
              && prep(b.readCounter, QStringLiteral("Select VOUCHER_NUMBER_GRNI From KVN.Control Where Company = ?"))
              && prep(b.setCounter, QStringLiteral("Update KVN.Control Set VOUCHER_NUMBER_GRNI = ? Where Company = ?"))
              && prep(b.readStatus, QStringLiteral("Select PO_Status From KVN.Purch_Orders Where Company = ? And PO_Number = ?"))
              && prep(b.readLines,
                      QStringLiteral("Select PO_Line_Id, Received_Qty From KVN.Purch_Order_Lines Where Company = ? And PO_Number = ?"))
              && prep(b.grniId, QStringLiteral("Select GRNI_Id_Seq.NextVal From DUAL"))
              && prep(b.relockControl,
                      QStringLiteral("Update KVN.Control Set Update_To_Lock = (Update_To_Lock * -1) Where Company = ?"))
              && prep(b.now, QStringLiteral("Select SysDate From Dual"));
    if (!ok)
        return false;
    const ado::RecordsetPtr user = modSession::SessionUserRow();
    if (!user || user->Eof())
        return false;
    b.userId = user->Fields(QStringLiteral("User_Id")).Value();

    // The current stock of the order's products in its warehouse.
    QStringList products;
    const int code = r.lines.column("Product_Code");
    for (const QVariantList& row : r.lines.values)
        products << row.value(code).toString();
    const int warehouse = r.header.values.front().value(r.header.column("Warehouse_Id")).toInt();
    b.stock = QSqlQuery(cn.database());
    if (!b.stock.prepare(back(modStockPosition::CurrentStockQuery(r.company, products, {warehouse}))))
        return false;

    // The window's rows of one receipt.
    if (!prepareUpdate(cn, b.header, QStringLiteral("Purch_Orders"), r.header, r.headerRows(),
                       {QStringLiteral("Company"), QStringLiteral("PO_Number")})
        || !prepareUpdate(cn, b.lines, QStringLiteral("Purch_Order_Lines"), r.lines, r.lineRows(),
                          {QStringLiteral("PO_Line_Id"), QStringLiteral("Company"), QStringLiteral("PO_Number")}))
        return false;
    Rows ledger = rowsOf(
        cn, QStringLiteral("SELECT * FROM %1 WHERE Stock_Ledger_Id > ? ORDER BY Stock_Ledger_Id").arg(r.table("Stock_Ledger")),
        {r.lastLedgerId});
    if (ledger.values.size() != Lines)
        return false;
    // The ledger's ids, drawn for all rows by the window's one statement, go into the insert as values.
    const bool drawn = prep(b.ledgerIds,
                            r.pg ? QStringLiteral("Select Stock_Ledger_Id_Seq.NextVal From generate_series(1, CAST(? AS INTEGER))")
                                 : QStringLiteral("With Recursive Counted (N) As (Select 1 Union All Select N + 1 From Counted"
                                                  " Where N < ?) Select Stock_Ledger_Id_Seq.NextVal From Counted"));
    if (!drawn || !prepareInsert(cn, b.ledger, r.table("Stock_Ledger"), std::move(ledger), "Stock_Ledger_Id"))
        return false;
    for (const char* t : {"TRANS_GRNI_HEADER", "TRANS_GRNI_FREIGHT", "TRANS_GRNI_PRODUCT", "TRANS_GRNI_DETAIL"}) {
        Insert in;
        if (!prepareInsert(cn, in, r.table(t), rowsOf(cn, QStringLiteral("SELECT * FROM %1 WHERE GRNI_ID > ?").arg(r.table(t)), {r.lastGrniId}),
                           "GRNI_ID"))
            return false;
        b.vouchers.push_back(std::move(in));
    }
    return true;
}

bool bareReceipt(Bare& b, const Receipt& r)
{
    QSqlDatabase db = r.cn->database();
    const QVariantList order{r.company, r.number};
    bool ok = exec(b.right, {b.userId}) && b.right.next() && b.right.value(0).toInt() == 1;
    b.right.finish();
    ok = ok && QSqlQuery(db).exec(r.pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    ok = ok && exec(b.lockOrder, order) && exec(b.lockControl, {r.company}) && exec(b.readCounter, {r.company})
         && b.readCounter.next();
    const QString counter = QStringLiteral("%1").arg(b.readCounter.value(0).toString().toInt() + 1, 6, 10, QLatin1Char('0'));
    b.readCounter.finish();
    ok = ok && exec(b.setCounter, {counter, r.company}) && exec(b.readStatus, order) && b.readStatus.next();
    b.readStatus.finish();
    ok = ok && exec(b.readLines, order);
    while (ok && b.readLines.next())
        benchmark::DoNotOptimize(b.readLines.value(1));
    ok = ok && exec(b.header.query, b.header.values.front()) && b.header.query.numRowsAffected() == 1;
    ok = ok && exec(b.grniId, {}) && b.grniId.next();
    const QVariant voucherId = ok ? b.grniId.value(0) : QVariant();
    b.grniId.finish();
    for (Insert& v : b.vouchers)
        ok = ok && runInsert(v, {voucherId});
    ok = ok && exec(b.relockControl, {r.company}) && exec(b.stock, {});
    while (ok && b.stock.next())
        benchmark::DoNotOptimize(b.stock.value(0));
    b.stock.finish();
    ok = ok && exec(b.now, {}) && b.now.next();
    b.now.finish();
    QVariantList ids;
    ok = ok && exec(b.ledgerIds, {Lines});
    while (ok && b.ledgerIds.next())
        ids << b.ledgerIds.value(0);
    b.ledgerIds.finish();
    ok = ok && ids.size() == Lines && runInsert(b.ledger, ids);
    for (const QVariantList& line : std::as_const(b.lines.values))
        ok = ok && exec(b.lines.query, line) && b.lines.query.numRowsAffected() == 1;
    return QSqlQuery(db).exec(ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")) && ok;
}

void receipt(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    Receipt r;
    if (!prepare(r, pg)) {
        state.SkipWithError("no authorised order of 20 lines without receipts");
        return;
    }
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& q) {
        const int buttons = q.style & 7;
        if (buttons == MessageRoutine::YesNo || buttons == MessageRoutine::YesNoCancel)
            return int(MessageRoutine::Yes);
        std::fprintf(stderr, "%s\n", qPrintable(q.prompt));
        return int(MessageRoutine::OK);
    });
    // One save of the window gives the rows the bare side writes.
    Bare b;
    {
        std::unique_ptr<frmPurchOrders> w = onStatusPage(r);
        if (!w || !w->SaveOrder(false) || r.ledgerRows() != Lines) {
            state.SkipWithError("the window did not save the receipt");
            return;
        }
        if (!prepareBare(b, r)) {
            state.SkipWithError("the receipt's rows could not be read back");
            return;
        }
        r.undo();
        if (!r.asBefore()) {
            state.SkipWithError("the receipt could not be taken back out");
            return;
        }
    }
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmPurchOrders> w = onStatusPage(r);
            if (!w)
                return span.fail("the window did not reach the status page");
            const bool saved = span.time([&] { return w->SaveOrder(false); });
            const int rows = r.ledgerRows();
            w.reset();
            r.undo();
            return (saved && rows == Lines && r.asBefore()) || span.fail("the receipt was not saved with its 20 ledger rows");
        },
        [&](ldxbench::Span& span) {
            const bool ok = span.time([&] { return bareReceipt(b, r); });
            const int rows = r.ledgerRows();
            r.undo();
            return (ok && rows == Lines && r.asBefore()) || span.fail("the bare receipt failed");
        });
    MessageRoutine::setAnswerer({});
}

void BM_Receipt20SQLite(benchmark::State& state) { receipt(state, false); }
void BM_Receipt20PostgreSQL(benchmark::State& state) { receipt(state, true); }
LDX_SIDE_BY_SIDE(BM_Receipt20SQLite);
LDX_SIDE_BY_SIDE(BM_Receipt20PostgreSQL);

} // namespace

LDX_HEADLINE("po_receipt_20_lines.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Receipt20SQLite"); });
LDX_HEADLINE("po_receipt_20_lines.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Receipt20PostgreSQL"); });
LDX_HEADLINE("po_receipt_20_lines.sqlite_ms", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Receipt20SQLite", 0); });
LDX_HEADLINE("po_receipt_20_lines.postgresql_ms", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_Receipt20PostgreSQL", 0); });
