// The save of a 20-line sales order to Completed: Finish on the status page
// (cmdNext_Click) until the rows are committed and the window is closed
// (numbers, header, delivery, lines, VAT rows, invoice and cost-of-sales
// vouchers, stock issue, the unload), on a generated company of 10,000
// products and a large ledger, against the same statements sent bare (the
// stock check's reads before the transaction, the lock and the check again
// under it, the rows in one transaction), on SQLite and PostgreSQL. The
// order is made untimed; the two sides alternate (ldxbench::sideBySide).
// LDX_BENCH_LEDGER_ROWS sets the ledger's size (default 1,000,000).

#include "BenchMain.h"

#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/TDBDate.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "sales/frmSalesOrders.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QCoreApplication>
#include <QPointer>
#include <QLineEdit>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 20;

ldxbench::GeneratedCompany& company(bool pg)
{
    GeneratorOptions o;
    o.products = 10000;
    o.customers = 500;
    o.ledgerRows = qEnvironmentVariableIsSet("LDX_BENCH_LEDGER_ROWS")
                       ? qEnvironmentVariable("LDX_BENCH_LEDGER_ROWS").toLongLong()
                       : 1000000;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(pg, o, QStringLiteral("sales_save"));
    // Every question is answered Yes or OK; a failure is remembered. Set
    // after the company is made: the generation has its own answerer.
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        if (r.prompt.startsWith(QStringLiteral("Unable")) || r.prompt.startsWith(QStringLiteral("One or more")))
            qWarning("%s", qPrintable(r.prompt));
        return (r.style & 7) == MessageRoutine::YesNo || (r.style & 7) == MessageRoutine::YesNoCancel
                   ? int(MessageRoutine::Yes)
                   : int(MessageRoutine::OK);
    });
    return c;
}

// Products with more than 25 in the warehouse by their latest ledger row
// (read once), so that the order passes the stock check.
const QSet<QString>& wellStocked(int warehouse)
{
    static std::map<int, QSet<QString>> sets;
    auto found = sets.find(warehouse);
    if (found != sets.end())
        return found->second;
    QSet<QString>& codes = sets[warehouse];
    QSqlQuery q = modDatabase::GetSharedConnection()->run(
        QStringLiteral("SELECT L.Product_Code FROM KVN.Stock_Ledger L JOIN (SELECT Product_Code, MAX(Stock_Ledger_Id) AS Id"
                       " FROM KVN.Stock_Ledger WHERE Company = ? AND Warehouse_Id = ? GROUP BY Product_Code) M"
                       " ON M.Id = L.Stock_Ledger_Id WHERE L.Warehouse_Qty > 25"),
        {modSession::SessionCompany(), warehouse});
    while (q.next())
        codes.insert(q.value(0).toString().trimmed());
    return codes;
}

// A new order of the first listed customer with 20 priced, well stocked
// products, on the status page at Completed; null when the company cannot make one.
std::unique_ptr<frmSalesOrders> completedOrder(std::string& why)
{
    auto w = std::make_unique<frmSalesOrders>();
    w->Form_Load();
    w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    ado::RecordsetPtr customers = w->zqddCustomer->listRecordset();
    if (!customers || customers->RecordCount() == 0) {
        why = "no customers";
        return nullptr;
    }
    w->zqddCustomer->grid()->setRow(0);
    w->zqddCustomer->CommitListSelection(ddcrChangedByUser);
    w->txtPORef->setText(QStringLiteral("BENCH"));
    w->cmdNext_Click();
    w->cmdNext_Click();
    FlexGrid& avail = *w->fgProductsAvail;
    const int price = avail.colIndex(QStringLiteral("Sales_Price"));
    const int service = avail.colIndex(QStringLiteral("Is_Service"));
    const int code = avail.colIndex(QStringLiteral("Product_Code"));
    const QSet<QString>& stocked = wellStocked(int(modDatabase::NullToLong(w->zqddWarehouse->BoundValue())));
    int added = 0;
    for (int r = 1; r < avail.rows() && added < Lines; ++r) {
        if (avail.textMatrix(r, price).isEmpty() || avail.textMatrix(r, service) != QLatin1String("0")
            || !stocked.contains(avail.textMatrix(r, code)))
            continue;
        w->AddProductToOrder(avail.textMatrix(r, code));
        ++added;
    }
    if (added < Lines) {
        why = "fewer than 20 priced stock products";
        return nullptr;
    }
    w->cmdNext_Click();
    if (w->CurrentPage() != QLatin1String("OrderStatus")) {
        why = "status page not reached";
        return nullptr;
    }
    w->c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    FlexGrid& statuses = *w->fgOrderStatus;
    const int row = statuses.findRow(QStringLiteral("100"), statuses.fixedRows(), statuses.colIndex(QStringLiteral("Id")), true, true);
    if (row < 0) {
        why = "no Completed status";
        return nullptr;
    }
    statuses.setRow(row);
    // The customer's balance is read in the background from the moment the
    // status page shows; a clerk presses Finish after it has arrived.
    if (ado::RecordsetPtr balance = w->AccountBalance())
        modDatabase::WaitForRecordset(*balance, false);
    ldxbench::showPainted(*w);
    return w;
}

// The lines, stock query and warehouse of the last window save, for the bare run.
struct Written {
    QStringList products;
    QString stockQuery;
    int warehouse = 0;
};

// The lines, stock query and warehouse of a window's save, from the window
// after its Finish (closed, not yet deleted).
Written writtenBy(frmSalesOrders& w)
{
    Written last;
    ado::Recordset& lines = *w.mrsOrderSubLines;
    for (lines.MoveFirst(); !lines.Eof(); lines.MoveNext())
        last.products << lines.Fields(QStringLiteral("Product_Code")).Value().toString();
    last.warehouse = int(modDatabase::NullToLong(w.zqddWarehouse->BoundValue()));
    if (w.StockLedger)
        last.stockQuery = w.StockLedger->currentStockQuery();
    return last;
}

using ldxbench::insertRows;

// The same statements through bare QtSql: the reads of the stock check
// before the transaction, then in one transaction the lock, the reads of the
// check again under it, and the rows.
bool bareSave(ldxbench::GeneratedCompany& c, const Written& last)
{
    ado::Connection& cn = *c.cn;
    const QString co = c.company;
    const QDateTime now = QDateTime::currentDateTime();
    const QVariant one = QVariant::fromValue(Money::fromInt(1));
    const QVariant price = QVariant::fromValue(Money::fromString(u"12.5"));
    const QVariant vat = QVariant::fromValue(Money::fromString(u"2.38"));
    const QString picking = QStringLiteral("SELECT Product_Code, Sum(Quantity) AS Qty_In_Picking FROM KVN.STOCK_IN_PICKING"
                                           " WHERE Company = ? AND Warehouse_Id = ? GROUP BY Product_Code");
    const auto readRows = [](QSqlQuery& q) {
        while (q.next())
            benchmark::DoNotOptimize(q.value(0));
    };
    // Given back to the connection, which keeps them prepared as it keeps the window's reads.
    const auto readAll = [&](const QString& sql, const QVariantList& values) { ldxbench::keptSelect(cn, sql, values, readRows); };
    // The current-stock query names the order's products in its text, so an
    // order's text is new to the connection: on SQLite it is prepared once
    // per save (the connection would otherwise hand back the statement the
    // window's save of the same products has just prepared) and run twice; on
    // PostgreSQL a text without values is sent as it is each time, as the
    // window sends it.
    std::optional<QSqlQuery> stock;
    const auto readStock = [&] {
        if (cn.backend() != ado::Backend::SQLite) {
            QSqlQuery q = cn.run(last.stockQuery);
            readRows(q);
            return;
        }
        if (!stock) {
            stock.emplace(cn.database());
            stock->setForwardOnly(true);
            stock->prepare(cn.rewrite(last.stockQuery).statements.value(0));
        }
        stock->exec();
        readRows(*stock);
        stock->finish();
    };
    static int n = 0;
    ++n;
    {
        const QString order = QStringLiteral("99%1").arg(n, 6, 10, QLatin1Char('0'));
        const QString invoice = QStringLiteral("9%1").arg(n, 5, 10, QLatin1Char('0'));
        // The checks before the transaction: the company's switches (the
        // stock count), the current stock and the stock in picking.
        readAll(QStringLiteral("SELECT * FROM KVN.Control WHERE Company = ?"), {co});
        readStock();
        readAll(picking, {co, last.warehouse});
        cn.BeginTrans();
        // The write lock, the stock count looked at again, and the stock
        // checked again under the lock.
        cn.run(QStringLiteral("UPDATE KVN.Control SET Update_To_Lock = (Update_To_Lock * -1) WHERE Company = ?"), {co});
        readAll(QStringLiteral("SELECT * FROM KVN.Control WHERE Company = ?"), {co});
        readStock();
        readAll(picking, {co, last.warehouse});
        cn.run(QStringLiteral("UPDATE KVN.Control SET Order_Number = Order_Number, Invoice_Number = Invoice_Number WHERE Company = ?"), {co});
        ldxbench::keptSelect(cn, QStringLiteral("SELECT Order_Number, Invoice_Number FROM KVN.Control WHERE Company = ?"), {co},
                             [](QSqlQuery& q) { q.next(); });
        // The columns the window's rows set, with the window's constant values as literals.
        cn.run(QStringLiteral("INSERT INTO KVN.Orders (Company, Order_Number, Account, Invoice_Address, Buyer_Name, PO_Ref,"
                              " Order_Method, Hide_Line_Prices, Order_Date, Ordered_By, UPDATED_BY, UPDATED_AT)"
                              " VALUES (?, ?, ?, ?, ?, ?, 999, 0, ?, 1, 1, ?)"),
               {co, order, QStringLiteral("1000000"), QStringLiteral("Bench"), QStringLiteral("Buyer"), QStringLiteral("BENCH"), now,
                now});
        cn.run(QStringLiteral("INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Delivery_Type,"
                              " Delivery_Address, Warehouse_Id, Despatch_Date, Total_Line_Weight, Total_Line_Value, Freight_Cost,"
                              " Invoice_Net, VAT, Invoice_Total, Country_Code, Currency, Invoice_Type, Invoice_Number, Invoice_Date,"
                              " Payment_Terms, FREIGHT_VAT_RATE, FREIGHT_VAT_AMOUNT, UPDATED_BY, UPDATED_AT)"
                              " VALUES (?, ?, 1, 100, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'DE', 'EUR', 1, ?, ?, ?, 19, ?, 1, ?)"),
               {co, order, QStringLiteral("Bench"), last.warehouse, now, one, price, vat, price, vat, price, invoice, now,
                QStringLiteral("Terms"), vat, now});
        insertRows(cn,
                   QStringLiteral("INSERT INTO KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code,"
                                  " Quantity, Discount, Unit_Price, Unit_Price_Gross, Line_Value, Unit_Weight, Line_Weight, VAT_Code,"
                                  " VAT_Rate, VAT_Amount, Revenue_Account, Comments) VALUES "),
                   QStringLiteral("(?, ?, 1, ?, ?, ?, 0, ?, ?, ?, ?, ?, '01', 19, ?, '4000000', NULL)"), Lines,
                   [&](int i) { return QVariantList{co, order, i + 1, last.products[i], one, price, price, price, one, one, vat}; });
        cn.run(QStringLiteral("INSERT INTO KVN.Order_Sub_VAT (Company, Order_Number, Order_Sub_Id, VAT_Rate, Net_Amount, VAT_Amount)"
                              " VALUES (?, ?, 1, 19, ?, ?)"),
               {co, order, price, vat});
        const int invoiceId = ldxbench::nextValue(cn, "Invoice_Id_Seq");
        cn.run(QStringLiteral("INSERT INTO KVN.TRANS_INVOICE_HEADER (Invoice_Id, Source, QLA_USER_ID, Company, Book_Date_YMD,"
                              " Period_YYPP, Voucher_Group, Voucher_Number, Voucher_Date_YMD, Reference, Account, Currency, Book_Text,"
                              " Discount_Perc, Voucher_Type, Conversion_Rate) VALUES (?, 'LDX', 'ADM', ?, '261215', '0000', 'IV', ?,"
                              " '261215', 'BENCH', '1000000', 'EUR', ?, 0, 'ID', ' ')"),
               {invoiceId, co, invoice, order});
        // One row per line: the order has no freight.
        insertRows(cn,
                   QStringLiteral("INSERT INTO KVN.TRANS_INVOICE_DETAIL (Invoice_Id, Detail_Id, Account, Debit_Or_Credit, Net_Amount_Home,"
                                  " VAT_Code, VAT_Home, Currency, Net_Amount_Actual, Book_Text, V_CODE, A_CODES, V_Code_2, A_Codes_2,"
                                  " Match_No, VAT_Actual) VALUES "),
                   QStringLiteral("(?, ?, '4000000', 'C', ?, '01', ?, 'EUR', 0, ?, 'C', '100', ' ', '            ', ' ', 0)"), Lines,
                   [&](int i) { return QVariantList{invoiceId, i + 1, price, vat, order}; });
        cn.run(QStringLiteral("INSERT INTO KVN.TRANS_INVOICE_TOTALS (Invoice_Id, Due_Date_YMD, Discount_Date_YMD, Discount_Actual,"
                              " Gross_Home, Gross_Actual, VAT_Home, VAT_Actual, VAT_Code, Match_No) VALUES (?, '000000', '000000', 0, ?, 0,"
                              " ?, 0, '01', '+')"),
               {invoiceId, price, vat});
        const int gpvId = ldxbench::nextValue(cn, "GPV_Id_Seq");
        cn.run(QStringLiteral("INSERT INTO KVN.TRANS_GPV_HEADER (GPV_Id, Source, QLA_USER_ID, Company, Book_Date_YMD, Period_YYPP,"
                              " Voucher_Group, Voucher_Number, Voucher_Date_YMD, Account, Reverse, Tax_Required, FA_Disposal_Rate,"
                              " Conversion_Rate) VALUES (?, 'LDX', 'ADM', ?, '261215', '0000', 'CS', ?, '261215', ' ', ' ', ' ', ' ', ' ')"),
               {gpvId, co, invoice});
        insertRows(cn,
                   QStringLiteral("INSERT INTO KVN.TRANS_GPV_DETAIL (GPV_Id, Detail_Id, Account, Debit_Or_Credit, Net_Amount_Home,"
                                  " VAT_Code, VAT_Home, Currency, Net_Amount_Actual, Book_Text, V_CODE, A_CODES, V_Code_2, A_Codes_2,"
                                  " Match_No, VAT_Actual) VALUES "),
                   QStringLiteral("(?, ?, '3000000', ?, ?, '00', 0, 'EUR', 0, ?, 'C', '100', ' ', '            ', ' ', 0)"), 2 * Lines,
                   [&](int i) {
                       return QVariantList{gpvId, i + 1, i % 2 ? QStringLiteral("C") : QStringLiteral("D"), price, order};
                   });
        // The ids first, all in one statement, as the ledger's batch draws them; then the rows.
        const std::vector<int> ledgerIds = ldxbench::nextValues(cn, "Stock_Ledger_Id_Seq", Lines);
        if (ledgerIds.size() != size_t(Lines))
            return false;
        insertRows(cn,
                   QStringLiteral("INSERT INTO KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id,"
                                  " MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC,"
                                  " Warehouse_Qty, WAREHOUSE_VALUE, Order_Number, Voucher_Number, UPDATED_AT, UPDATED_BY) VALUES "),
                   QStringLiteral("(?, ?, ?, 901, ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"), Lines, [&](int i) {
                       return QVariantList{ledgerIds[size_t(i)], co, last.products[i], last.warehouse, one, price, one, price, price,
                                           one, price, order, invoice, now};
                   });
        cn.CommitTrans();
    }
    return true;
}

// Finish on an order made untimed, against the bare save of the lines the
// window's last save wrote.
void saveCompleted(benchmark::State& state, bool pg)
{
    // Made (or reused) once: making it current again clears the recordset cache.
    ldxbench::GeneratedCompany& c = company(pg);
    Written last;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::string why;
            QPointer<frmSalesOrders> w = completedOrder(why).release();
            if (!w)
                return span.fail(why);
            span.start();
            w->cmdNext_Click();
            span.stop();
            if (!w)
                return span.fail("the window was deleted before its lines were read");
            const bool closed = !w->isVisible();
            last = writtenBy(*w);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete w.data();
            if (!closed)
                return span.fail("the save failed");
            return last.products.size() == Lines || span.fail("the window's save did not write 20 lines");
        },
        [&](ldxbench::Span& span) {
            if (last.products.size() != Lines)
                return span.fail("no window save before the bare one");
            return span.time([&] { return bareSave(c, last); });
        });
}

void BM_SaveCompletedSQLite(benchmark::State& s) { saveCompleted(s, false); }
void BM_SaveCompletedPostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, saveCompleted); }
LDX_SIDE_BY_SIDE(BM_SaveCompletedSQLite);
LDX_SIDE_BY_SIDE(BM_SaveCompletedPostgreSQL);

double saveRatio(const ldxbench::Results& r, const char* name) { return r.sideRatio(name); }

LDX_HEADLINE("sales.save_completed.sqlite", "ratio",
             [](const ldxbench::Results& r) { return saveRatio(r, "BM_SaveCompletedSQLite"); });
LDX_HEADLINE("sales.save_completed.postgresql", "ratio",
             [](const ldxbench::Results& r) { return saveRatio(r, "BM_SaveCompletedPostgreSQL"); });
LDX_HEADLINE("sales.save_completed", "ratio", [](const ldxbench::Results& r) {
    return std::max(saveRatio(r, "BM_SaveCompletedSQLite"), saveRatio(r, "BM_SaveCompletedPostgreSQL"));
});

} // namespace
