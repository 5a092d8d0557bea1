// OK of the Add Stock Movement window (its checks, the save, the window
// closed; the window opened and filled untimed before) side by side with its
// raw statements through QtSql in one transaction, in turns within one run
// (sideBySide), on a generated company with a ledger of a million rows
// (1,000 products in 3 warehouses): a transfer between two warehouses
// (voucher number, current stock, two ledger rows) and a valued increase
// with its stock-value voucher pair, on SQLite and on PostgreSQL.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "DataGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Connection.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "stock/frmStockMovement.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QLineEdit>
#include <QSqlQuery>

namespace {

// Both saves of a stock movement are driven here from the same Setup, so that the window and the
// raw statements book the same product, quantity and warehouses. A transfer or an increase enters
// through its BM_ function, goes through the local sideBySide, which calls setup once, and then
// runs windowSave and rawSave by turns. The two sides write to one company, so its ledger and
// voucher counter move on with each save, and each save has to start from figures read afresh. The
// headlines at the end pick up the ratios by benchmark name.
struct Setup {
    ldxbench::GeneratedCompany* c;
    QString product;
    // The declaration order matters: setup fills the struct by position, destination first.
    int to, from;
};

// Finds the warehouses and product by query instead of assuming ids. The answerer it installs
// replies OK to every message, so no dialog can hold up a run, and logs the prompt so that a
// refused save leaves its reason in the output.
Setup setup(bool pg)
{
    GeneratorOptions o;
    o.company = QStringLiteral("900");
    o.products = 1000;
    o.customers = 0;
    o.ledgerRows = 1000000;
    o.warehouses = 3;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(pg, o, QStringLiteral("stock_movement"));
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        qWarning("%s", qPrintable(r.prompt));
        return int(MessageRoutine::OK);
    });
    const int first = modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Min(Warehouse_Id) From KVN.Warehouses Where Company = ? And Status = 1"), {c.company}));
    // The product is taken from ledger rows of the source warehouse, so it has a stock history
    // there.
    const QString product = modDatabase::NullToString(modDatabase::DBGetField(
        QStringLiteral("Select Min(Product_Code) From KVN.Stock_Ledger Where Company = ? And Warehouse_Id = ?"), {c.company, first}));
    // The destination is the id after the lowest active one, which relies on the generated
    // warehouses having consecutive ids: with 1 as the lowest, the goods go from 1 to 2.
    return {&c, product, first + 1, first};
}

// The raw save: the statements of the window's transaction, the figures
// worked out here from the stock read under the lock.
bool rawSave(const Setup& s, int type, bool valued)
{
    ado::Connection& cn = *s.c->cn;
    const QString co = s.c->company;
    const QDateTime now = QDateTime::currentDateTime();
    cn.BeginTrans();
    // The lock, the counter read, incremented and read again.
    cn.run(QStringLiteral("UPDATE KVN.Control SET Update_To_Lock = Update_To_Lock WHERE Company = ?"), {co});
    // The reads go back to the connection, which keeps them prepared as it keeps the window's.
    ldxbench::keptSelect(cn, QStringLiteral("SELECT VOUCHER_NUMBER_OTHER FROM KVN.Control WHERE Company = ?"), {co},
                         [](QSqlQuery& q) { q.next(); });
    cn.run(QStringLiteral("UPDATE KVN.Control SET VOUCHER_NUMBER_OTHER = LPad(To_Char(To_Number(Substr(VOUCHER_NUMBER_OTHER, 1, 6)) + 1),"
                          " 6, '0') WHERE Company = ?"),
           {co});
    // Read only after the increment, so this is the new number: a counter at 000123 gives 000124.
    // The ledger rows carry it, and so does the voucher header of an increase.
    QString voucher;
    ldxbench::keptSelect(cn, QStringLiteral("SELECT VOUCHER_NUMBER_OTHER FROM KVN.Control WHERE Company = ?"), {co},
                         [&](QSqlQuery& q) { voucher = q.next() ? q.value(0).toString() : QString(); });
    clsStockLedger ledger;
    ledger.setMovementType(type);
    ledger.setProductCode(s.product);
    ledger.setWarehouseId(s.to);
    // An increase has no second warehouse, so the other one stays unset here and
    // OTHER_WAREHOUSE_ID is written as null below.
    if (!valued)
        ledger.setOtherWhId(s.from);
    Money qty, value, wac, whQtyTo, whValTo, whQtyFrom, whValFrom;
    ldxbench::keptSelect(cn, ledger.currentStockQuery(), {}, [&](QSqlQuery& q) {
        // Newest first: the first row holds the company figures.
        for (bool first = true; q.next(); first = false) {
            if (first) {
                qty = Money::fromVariant(q.value(QStringLiteral("Stock_Qty")));
                value = Money::fromVariant(q.value(QStringLiteral("Stock_Value")));
                wac = Money::fromVariant(q.value(QStringLiteral("WAC")));
            }
            // Every warehouse other than the destination counts as the source, which holds as long
            // as the query returns no third one.
            const int wh = q.value(QStringLiteral("Warehouse_Id")).toInt();
            (wh == s.to ? whQtyTo : whQtyFrom) = Money::fromVariant(q.value(QStringLiteral("Warehouse_Qty")));
            (wh == s.to ? whValTo : whValFrom) = Money::fromVariant(q.value(QStringLiteral("WAREHOUSE_VALUE")));
        }
    });
    const Money three = Money::fromInt(3);
    // A transfer has no value typed in, so it is worked out from the average cost: 3 units at
    // 1.333 make 3.999, booked as 4.00. An increase takes the 10 that windowSave types.
    const Money moved = valued ? Money::fromInt(10) : Money::multiplyRound({three, wac}, 2);
    const QString insert = QStringLiteral(
        "INSERT INTO KVN.Stock_Ledger (Stock_Ledger_Id, Company, Product_Code, Adjustment_Type_Id, Warehouse_Id, OTHER_WAREHOUSE_ID,"
        " MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC,"
        " Warehouse_Qty, WAREHOUSE_VALUE, Voucher_Number, Comments, UPDATED_AT, UPDATED_BY) VALUES ");
    // There are 17 placeholders for 19 columns, since the comment and the user are literals. The
    // value lists below must keep the column order of the insert.
    const QString tuple = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'bench', ?, 1)");
    const QVariant zero = QVariant::fromValue(Money());
    auto m = [](Money v) { return QVariant::fromValue(v); };
    if (valued) {
        const int id = ldxbench::nextValue(cn, "Stock_Ledger_Id_Seq");
        // An increase adds to the company and the warehouse figures alike: 20 in stock becomes 23,
        // and a value of 50 becomes 60.
        ldxbench::insertRows(cn, insert, tuple, 1, [&](int) {
            return QVariantList{id, co, s.product, type, s.to, QVariant(), m(three), m(moved), zero, zero, m(qty + three),
                                m(value + moved), m(wac), m(whQtyTo + three), m(whValTo + moved), voucher, now};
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
                             QStringLiteral("(?, ?, ?, ?, ?, '00', 0, 'EUR', 0, ?, ' ', '            ', ' ', '            ', ' ', 0)"), 2,
                             [&](int i) {
                                 // Both lines carry the same amount on opposite sides, so the
                                 // voucher balances: 10 credit on the first account, 10 debit on
                                 // the second. Detail ids start at 1 while i starts at 0.
                                 return QVariantList{gpv, i + 1, i == 0 ? QStringLiteral("5900000") : QStringLiteral("3100000"),
                                                     i == 0 ? QStringLiteral("C") : QStringLiteral("D"), m(moved), s.product.left(12)};
                             });
    } else {
        // The window writes the two movements one at a time: a single-row statement each.
        const int out = ldxbench::nextValue(cn, "Stock_Ledger_Id_Seq"), in = ldxbench::nextValue(cn, "Stock_Ledger_Id_Seq");
        // The outgoing row comes first and shows the company stock without the goods in transit;
        // the incoming row then restores it. With 20 in stock, the rows show 17 and 20, while each
        // warehouse figure changes by 3 for good.
        cn.run(insert + tuple, {out, co, s.product, type, s.from, s.to, zero, zero, m(three), m(moved), m(qty - three),
                                m(value - moved), m(wac), m(whQtyFrom - three), m(whValFrom - moved), voucher, now});
        cn.run(insert + tuple, {in, co, s.product, type, s.to, s.from, m(three), m(moved), zero, zero, m(qty), m(value), m(wac),
                                m(whQtyTo + three), m(whValTo + moved), voucher, now});
    }
    cn.CommitTrans();
    return true;
}

// Builds a new window for each save and fills it with the values rawSave uses. Only the click on
// OK falls inside the timed span.
bool windowSave(ldxbench::Span& span, const Setup& s, int type, bool valued)
{
    frmStockMovement w;
    // The window lives on the stack, so Qt must not delete it when the save closes it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.Load(s.product);
    // The window has to be shown, because the check at the end takes a hidden window as proof of a
    // successful save.
    w.show();
    w.zqddType->setBoundValue(type);
    w.zqddWarehouse[0]->setBoundValue(s.to);
    if (!valued)
        w.zqddWarehouse[1]->setBoundValue(s.from);
    w.zqnoStockIn->setValue(QStringLiteral("3"));
    if (valued)
        w.zqnoValueIn->setValue(QStringLiteral("10"));
    w.txtComments->setText(QStringLiteral("bench"));
    span.time([&] {
        w.cmdOK_Click();
        return true;
    });
    return !w.isVisible() || span.fail("the save failed or the window stayed open");
}

// The setup runs once, ahead of the turns, so generating the company and looking up the product
// stay out of the timings.
void sideBySide(benchmark::State& state, bool pg, int type, bool valued)
{
    const Setup s = setup(pg);
    ldxbench::sideBySide(
        state, [&](ldxbench::Span& span) { return windowSave(span, s, type, valued); },
        ldxbench::whole([&] { return rawSave(s, type, valued); }));
}

// The movement type and the valued flag belong together: 40 goes with a source warehouse and no
// typed value, 50 with a typed value and no source.
void transfer(benchmark::State& s, bool pg) { sideBySide(s, pg, 40, false); }
void increase(benchmark::State& s, bool pg) { sideBySide(s, pg, 50, true); }

void BM_MovementTransfer(benchmark::State& s, bool pg)
{
    // On PostgreSQL the function is handed over uncalled, and postgresOnly takes charge of running
    // it.
    if (pg)
        ldxbench::postgresOnly(s, transfer);
    else
        transfer(s, false);
}
void BM_MovementIncrease(benchmark::State& s, bool pg)
{
    if (pg)
        ldxbench::postgresOnly(s, increase);
    else
        increase(s, false);
}
// The second argument becomes the part of the benchmark name after the slash, and the flag selects
// the back end.
LDX_SIDE_BY_SIDE_CAPTURE(BM_MovementTransfer, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_MovementIncrease, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_MovementTransfer, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_MovementIncrease, postgresql, true);

// The name passed to sideRatio must match the function and capture name above, so renaming one
// means renaming the other.
LDX_HEADLINE("stock_movement.transfer_save_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_MovementTransfer/sqlite"); });
LDX_HEADLINE("stock_movement.increase_save_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_MovementIncrease/sqlite"); });
LDX_HEADLINE("stock_movement.transfer_save_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_MovementTransfer/postgresql"); });
LDX_HEADLINE("stock_movement.increase_save_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_MovementIncrease/postgresql"); });

} // namespace
