// A stored purchase order opened in the purchase order window, on a
// generated company of 10,000 purchase orders and a ledger of 1,000,000
// rows, SQLite and PostgreSQL: an authorised order of 20 lines with 20
// goods-in rows (one receipt through the window first, untimed) opened (OpenExistingOrder, as the lists call it by name) to
// its products page, shown and painted, in turns with its raw statements
// through QtSql (the header, the order's supplier, its account with the
// address, the lines, the goods-in history and the control row read again
// at the receipt's activation, every value copied) and a new bare QTableView
// of the lines of the grid's size, painted. Both sides start from the cache
// as a window's later open in the session finds it, and the bare statements
// stay prepared from one round to the next, as the window's connection keeps
// its own.

#include "BenchMain.h"
#include "PurchaseOrderCompany.h"

#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "platform/dialogs/MessageRoutine.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/frmPurchOrders.h"

#include <benchmark/benchmark.h>

#include <QSqlQuery>

#include <memory>

namespace {

void open(benchmark::State& state, bool pg)
{
    if (pg && !ldxbench::havePostgres()) {
        state.SkipWithError("no PostgreSQL cluster");
        return;
    }
    ldxbench::GeneratedCompany& c = ldxbench::purchaseOrderCompany(pg);
    ado::Connection& cn = *c.cn;
    // An authorised order of 20 lines with nothing received, received once
    // through the window (one of each line: 20 goods-in rows), still authorised.
    const QString number = ldxbench::authorisedOrderWithoutReceipts(c, 20);
    if (number.isEmpty()) {
        state.SkipWithError("no authorised order of 20 lines without receipts");
        return;
    }
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& q) {
        const int buttons = q.style & 7;
        return buttons == MessageRoutine::YesNo || buttons == MessageRoutine::YesNoCancel ? int(MessageRoutine::Yes)
                                                                                          : int(MessageRoutine::OK);
    });
    {
        auto w = std::make_unique<frmPurchOrders>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!w->OpenExistingOrder(number, 0)) {
            state.SkipWithError("the window did not open the order");
            return;
        }
        for (int i = 1; i <= 20; ++i)
            w->Lines().setCell(i, QStringLiteral("Qty_In"), QStringLiteral("1"));
        w->RecalcTotals();
        w->cmdNext_Click();
        if (w->CurrentPage() != QLatin1String("OrderStatus") || !w->SaveOrder(false)) {
            state.SkipWithError("the window did not receive the order");
            return;
        }
    }
    MessageRoutine::setAnswerer({});
    const QString formatted = number.left(2) + u'-' + number.mid(2);
    const QVariantList order{c.company, number};
    const auto back = [&cn](const QString& oracle) { return cn.rewrite(oracle).statements.value(0); };
    std::vector<ldxbench::BareStatement> reads{
        {back(QStringLiteral("Select * From KVN.Purch_Orders Where Company = ? And PO_Number = ?")), order},
        {back(QStringLiteral("Select S.*, K.Account_Name, K.Status From KVN.Suppliers S Inner Join KVN.Purch_Orders P On"
                             " P.Company = S.Company And P.Account = S.Account Left Join VOLMAR.KRTG01 K On K.G01_DBKey ="
                             " S.Company || S.Account || '00' Where P.Company = ? And P.PO_Number = ?")),
         order},
        {back(QStringLiteral("Select SL.Product_Code, SL.Movement_Qty_In, SL.Updated_At, U.QLA_User_Id From KVN.Stock_Ledger SL,"
                             " KVN.Users U Where SL.Company = ? And SL.Adjustment_Type_Id = 10 And SL.Order_Number = ? And"
                             " SL.Updated_By = U.User_Id")),
         {c.company, formatted}},
    };
    const QString lines = back(QStringLiteral(
        "Select Product_Code, Supplier_Code, Description, Issue_Unit_Id, Ordered_Qty, Unit_Price, Ordered_Value, Received_Qty,"
        " Received_Value, CASE WHEN PO_Line_Status = 201 THEN Ordered_Qty - Received_Qty ELSE 0 END AS To_Follow,"
        " PO_Line_Status, PO_Line_Id, Company, PO_Number From KVN.Purch_Order_Lines Where Company = ? And PO_Number = ?"
        " Order By PO_Line_Id"));
    // A first open warms the cache as the session's earlier windows have; the grid's size for the bare view.
    QSize gridSize;
    QStringList ran;
    {
        auto w = std::make_unique<frmPurchOrders>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 650);
        bool opened = false;
        ran = ldxbench::statementsOf(cn, [&] {
            opened = w->OpenExistingOrder(number, 0);
            if (opened)
                ldxbench::showPainted(*w);
        });
        if (!opened) {
            state.SkipWithError("the window did not open the order");
            return;
        }
        gridSize = w->fgOrderLines->size();
    }
    // The supplier's account with its address and the company's control row,
    // read again at the receipt's activation: the window's own statements.
    QString accountSql, controlSql;
    for (const QString& sql : ran) {
        if (sql.startsWith(QLatin1String("SELECT C.*")) && sql.contains(QLatin1String(".Suppliers C ")))
            accountSql = sql;
        else if (sql.startsWith(QLatin1String("Select * From KVN.Control Where ")))
            controlSql = sql;
    }
    QSqlQuery supplier(cn.database());
    supplier.prepare(back(QStringLiteral("Select Account From KVN.Purch_Orders Where Company = ? And PO_Number = ?")));
    supplier.addBindValue(c.company);
    supplier.addBindValue(number);
    if (accountSql.isEmpty() || controlSql.isEmpty() || !supplier.exec() || !supplier.next()) {
        state.SkipWithError("the window's read of the supplier's account or of the control row was not found");
        return;
    }
    reads.push_back({back(accountSql), {c.company, supplier.value(0)}});
    supplier.finish();
    reads.push_back({back(controlSql), {}});
    // Prepared at the warm-up round's run and kept, as the connection keeps the window's.
    ldxbench::KeptBareStatements kept(cn);
    QSqlQuery keptLines = ldxbench::keptBareQuery(cn, lines);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            std::unique_ptr<frmPurchOrders> w;
            const bool opened = span.time([&] {
                w = std::make_unique<frmPurchOrders>();
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                w->resize(1200, 650);
                if (!w->OpenExistingOrder(number, 0))
                    return false;
                ldxbench::showPainted(*w);
                return true;
            });
            return (opened && w->CurrentPage() == QLatin1String("OrderWhat")
                    && w->fgOrderLines->rows() - w->fgOrderLines->fixedRows() == 20)
                   || span.fail("the order did not open on its products page with its 20 lines");
        },
        ldxbench::whole([&] {
            return kept.rows(reads) > 0 && ldxbench::keptBareGrid(cn, keptLines, order, gridSize, 20) == 20;
        }));
}

void BM_Open20SQLite(benchmark::State& state) { open(state, false); }
void BM_Open20PostgreSQL(benchmark::State& state) { open(state, true); }
LDX_SIDE_BY_SIDE(BM_Open20SQLite);
LDX_SIDE_BY_SIDE(BM_Open20PostgreSQL);

} // namespace

LDX_HEADLINE("po_open_20_lines.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Open20SQLite"); });
LDX_HEADLINE("po_open_20_lines.postgresql", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Open20PostgreSQL"); });
LDX_HEADLINE("po_open_20_lines.sqlite_ms", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Open20SQLite", 0); });
LDX_HEADLINE("po_open_20_lines.postgresql_ms", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_Open20PostgreSQL", 0); });
