// Goods received on the demo's stored purchase orders through the purchase
// order window, offscreen as JBE: what each kind of receipt stores, posts and
// prints, the checks at activation, the closing question, and failures
// forced inside the save's transaction. The demo orders are found by what
// they are, not by number (the numbers carry the year).

#include "FakeDocumentForms.h"
#include "MainWindowSession.h"
#include "RefusingTrigger.h"
#include "Screenshot.h"
#include "ScriptedAnswerer.h"
#include "DemoUsers.h"
#include "TableRows.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <deque>
#include <memory>

namespace poreceipt {

using ldxtest::Backend;
using ldxtest::tableRows;
using namespace ldxtest::demo_users;

// Demo orders of company 001 by what they are.
const char* const FirstWithFreight = "PO_Status = 10 AND Freight_Cost > 0 AND Received_Total = 0";
// The same filter as the one above except that goods have already come, so the freight went out
// with an earlier receipt and a further one must not post it again.
const char* const AgainWithFreight = "PO_Status = 10 AND Freight_Cost > 0 AND Received_Total > 0";
// Freight_Cost = 0 keeps freight out of the voucher, so a test on this order sees only the goods
// of its own receipt.
const char* const PartlyReceived =
    "PO_Status = 10 AND Freight_Cost = 0 AND Received_Total > 0 AND Non_Stock = 0 AND Own_Use = 0";
// Euro orders only, so the ledger values can be written down as quantity times unit price without
// a conversion in between.
const char* const NothingReceived = "PO_Status = 10 AND Freight_Cost = 0 AND Received_Total = 0 AND Non_Stock = 0 AND Own_Use = 0"
                                    " AND Supplier_Currency = 'EUR' AND Account <> '7999990'";
const char* const InDollars = "PO_Status = 10 AND Supplier_Currency = 'USD'";
const char* const NonStock = "PO_Status = 10 AND Non_Stock = 1";
const char* const DraftInEuros = "PO_Status = 0 AND Supplier_Currency = 'EUR' AND Ordered_Total > 0 AND Ordered_Total < 25000";

// Compared as a whole prompt, so the wording has to match the window's to the letter. Yes leaves
// the order at status 10 with its open lines; No completes it to 100.
const QString StillToCome = QStringLiteral("This order is not yet fulfilled, are you expecting any further deliveries?");

// Fixture that runs each test once per database backend. It owns one signed-in session, one
// scripted answerer for message boxes and at most one order window at a time. Some tests call
// TearDown and SetUp again between their cases to get the demo data back, so both must stay
// repeatable.
class POReceiptTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam(), true);
        session->SignIn(JBE, 2);
        // The company address is global state of the module, not part of the session, so TearDown
        // has to empty it again or it would reach the next test.
        modSessionCompany::SetCompanyAddress(QStringLiteral("Nordlicht Büro GmbH\nHafenstraße 12\n20457 Hamburg"));
    }
    void TearDown() override
    {
        // The window goes first, while the session and its database are still there for its
        // destructor. If it has already gone by itself the QPointer is null, and deleting null
        // does nothing.
        delete w.data();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("salestest::FakeDocumentWindow"))
                delete top;
        // No event loop runs between tests, so objects given to deleteLater would otherwise
        // outlive the session reset below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modSessionCompany::SetCompanyAddress(QString());
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    // Adds the schema and lets the database object turn the name into what the backend in use
    // calls the table, so the SQL in the tests can be the same for each backend.
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }
    // The condition goes into the statement as text. The default 1=1 keeps the WHERE clause valid
    // when the whole table is counted.
    int count(const char* name, const QString& where = QStringLiteral("1=1"))
    {
        // Both texts are put in by one arg call, so a percent sign inside the condition is not
        // taken for another place marker.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table(name), where)).toInt();
    }
    QString control(const char* column)
    {
        // Trimmed, so that padding of a fixed-width column cannot spoil a comparison with a number
        // built in the test.
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001'").arg(QLatin1String(column), table("Control")))
            .toString()
            .trimmed();
    }
    void setSwitch(const char* property, int value)
    {
        // Matches an existing row only: a property that is not in the table changes nothing and
        // raises no error here.
        db().exec(QStringLiteral("UPDATE %1 SET Value = ? WHERE Company = '001' AND Property = ?").arg(table("Application")),
                  {value, QString::fromLatin1(property)});
        // The statement goes past the application's recordset cache, which could still hand out
        // the old value of the switch.
        modGetRS::ClearRecordsetCache();
    }
    // The last demo order of company 001 with the condition.
    QString demoOrder(const char* where)
    {
        // MAX makes the choice repeatable while the data stays the same. A receipt can change
        // which orders match: one saved on NothingReceived raises Received_Total, and a second
        // call would then find another order or none. Tests that need the same order twice
        // therefore keep the number.
        const QString number = db().scalar(QStringLiteral("SELECT MAX(PO_Number) FROM %1 WHERE Company = '001' AND %2")
                                               .arg(table("Purch_Orders"), QLatin1String(where)))
                                   .toString()
                                   .trimmed();
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. With
        // no match the test goes on with an empty number, and the condition in the output tells
        // which order was not found.
        EXPECT_FALSE(number.isEmpty()) << where;
        return number;
    }
    // The order tables and the voucher header hold the plain number, while the ledger, the booking
    // text and the printed document carry it with a dash after two digits: 260042 becomes 26-0042.
    static QString formatted(const QString& number) { return number.left(2) + u'-' + number.mid(2); }
    frmPurchOrders& opened(const QString& number, int mode = 0)
    {
        // Only one window lives at a time, so a reference from an earlier call is dead after this
        // line and must not be used again.
        delete w.data();
        w = new frmPurchOrders;
        // Mode 0 opens the order for editing, 1 for enquiry. The prompts are printed on failure
        // because a refusal to open would show up there as a message.
        EXPECT_TRUE(w->OpenExistingOrder(number, mode)) << prompts().join(u'|').toStdString();
        return *w;
    }
    // Quantities received now, line by line from the first ("" leaves a line at 0).
    static void typeIn(frmPurchOrders& f, const QStringList& quantities)
    {
        for (int i = 0; i < quantities.size(); ++i)
            if (!quantities[i].isEmpty())
                f.Lines().setCell(i + 1, QStringLiteral("Qty_In"), quantities[i]);
        // Setting cells from code does not pass through the grid's own end of edit, so the totals
        // are brought up to date here before the window is asked to go on.
        f.RecalcTotals();
    }
    // Next from the products page with the answers to its questions.
    void toStatus(frmPurchOrders& f, std::deque<int> answers = {})
    {
        // The answers must be in place before the click, because the questions come up and are
        // answered while cmdNext_Click is still running.
        answerer.answers = std::move(answers);
        f.cmdNext_Click();
        // A failed ASSERT leaves only this helper, not the test that called it, so later failures
        // of the same test may just follow from this one.
        ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus")) << prompts().join(u'|').toStdString();
    }
    QStringList prompts() const
    {
        // Covers everything asked since answerer.asked was last cleared. Tests that count or
        // compare prompts clear it first.
        QStringList p;
        for (const auto& r : answerer.asked)
            p << r.prompt;
        return p;
    }
    QStringList lineStatuses(const QString& number)
    {
        QStringList out;
        // Flattens the rows into pairs, so two lines come out as "1", "200", "2", "201". Column
        // names arrive in lower case from tableRows, which is why the prefixes below are written
        // that way.
        for (const QString& row : tableRows(db(), "KVN.Purch_Order_Lines",
                                            QStringLiteral("Company = '001' AND PO_Number = '%1'").arg(number)))
            for (const QString& cell : row.split(u'|'))
                if (cell.startsWith(QLatin1String("po_line_id=")) || cell.startsWith(QLatin1String("po_line_status=")))
                    out << cell.section(u'=', 1);
        return out;
    }
    // Quantity and value in of the order's ledger rows, product by product.
    QStringList ledgerIn(const QString& number, const QString& extra = QStringLiteral("1=1"))
    {
        QStringList out;
        // The ledger is searched by the dashed number; with the plain one no row would be found.
        for (const QString& row : tableRows(db(), "KVN.Stock_Ledger",
                                            QStringLiteral("Order_Number = '%1' AND %2").arg(formatted(number), extra))) {
            QStringList picked;
            // The cells are walked in the order of the table's columns, not of the keys. A row
            // with product_code=CAL-DESK-27, movement_qty_in=70 and movement_value_in=231 gives
            // "CAL-DESK-27 70 231".
            for (const QString& cell : row.split(u'|'))
                for (const char* key : {"product_code=", "movement_qty_in=", "movement_value_in="})
                    if (cell.startsWith(QLatin1String(key)))
                        picked << cell.section(u'=', 1);
            out << picked.join(u' ');
        }
        return out;
    }

    // What a receipt may touch, as text: the order, its lines, the company's
    // counters and the ledger's and the vouchers' rows.
    QString snapshot(const QString& number)
    {
        const QString order = QStringLiteral("Company = '001' AND PO_Number = '%1'").arg(number);
        // The control row is taken in full because it holds the voucher counter: a number drawn by
        // a failed save and not given back would show as a difference.
        QStringList parts = tableRows(db(), "KVN.Purch_Orders", order) + tableRows(db(), "KVN.Purch_Order_Lines", order)
                            + tableRows(db(), "KVN.Control", QStringLiteral("Company = '001'"));
        // A receipt adds rows to these tables, so their counts are enough to show one that was
        // left behind.
        for (const char* t : {"Stock_Ledger", "TRANS_GRNI_HEADER", "TRANS_GRNI_DETAIL", "TRANS_GRNI_PRODUCT", "TRANS_GRNI_FREIGHT"})
            parts << QStringLiteral("%1: %2").arg(QLatin1String(t)).arg(count(t));
        return parts.join(u'\n');
    }

    // A pointer, so that TearDown can end the session at a chosen moment, after the windows, and a
    // second SetUp can start a new one within the same test.
    std::unique_ptr<shelltest::MainWindowSession> session;
    // Lives as long as the fixture, so its list of prompts survives a TearDown and SetUp in the
    // middle of a test and has to be cleared by hand.
    ldxtest::ScriptedAnswerer answerer;
    // Turns null by itself when the window is destroyed, which closing may do. Tests of closing
    // depend on that.
    QPointer<frmPurchOrders> w;
};

// What a receipt stores, by the order and what came.
TEST_P(POReceiptTest, WhatAReceiptStoresAndPosts)
{
    // The cases share one database and run in this order. The first and the last work on the same
    // partly received order. The third must stay before the fourth, whose receipt turns its order
    // into one that AgainWithFreight would match as well.
    const struct {
        const char* name;
        const char* order;
        QStringList in;            // quantities typed, line by line
        std::deque<int> answers;   // to the questions of the products page
        int lapseTo;               // 0, or the status chosen on the status page
        int status;                // the order's status after the save
        QStringList lines;         // PO_Line_Id and PO_Line_Status, line by line
        bool asked;                // whether more deliveries were asked about
        // The value is quantity times unit price: 15 at 27.59 make 413.85, 56 at 9.80 make 548.8.
        QStringList ledger;        // rows of this save: product, quantity in, value in
        // One header per save however many lines came: the second case writes two ledger rows
        // under a single voucher.
        int vouchers;              // GRNI headers of this save
        int freightRows;
    } cases[] = {
        {"part of a partly received line, more to follow", PartlyReceived, {"", "", "15"}, {MessageRoutine::Yes}, 0, 10,
         {}, true, {QStringLiteral("INK-SET-4 15 413.85")}, 1, 0},
        {"completed with a line short and lines never received", NothingReceived, {"56", "10"}, {MessageRoutine::No}, 0, 100,
         {"1", "200", "2", "200", "3", "202", "4", "202"}, true,
         {QStringLiteral("COF-BEANS-1K 56 548.8"), QStringLiteral("ENV-C5-500 10 192")}, 1, 0},
        {"the rest of an order whose freight was posted", AgainWithFreight, {"", "", "", "", "", "", "40"}, {}, 0, 100,
         {"1", "200", "2", "200", "3", "200", "4", "200", "5", "200", "6", "200", "7", "200"}, false,
         {QStringLiteral("TNR-26A 40 1451.6")}, 1, 0},
        {"the first receipt posts the freight", FirstWithFreight, {"70"}, {MessageRoutine::Yes}, 0, 10,
         {"1", "200", "2", "201", "3", "201"}, true, {QStringLiteral("CAL-DESK-27 70 231")}, 1, 1},
        {"lapsed after part receipts: nothing comes now", PartlyReceived, {}, {}, 20, 20,
         {"1", "200", "2", "200", "3", "20", "4", "200", "5", "20", "6", "20", "7", "202"}, false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = demoOrder(c.order);
        // Done before the window opens, so that it loads the line as never received and the lapse
        // takes it to 202 and not to 20.
        if (c.lapseTo)
            // A line that never came.
            db().exec(QStringLiteral("UPDATE %1 SET Received_Qty = 0, Received_Value = 0 WHERE Company = '001' AND PO_Number = ?"
                                     " AND PO_Line_Id = 7")
                          .arg(table("Purch_Order_Lines")),
                      {number});
        // The order may have ledger rows from earlier receipts, in the demo data or from a case
        // above, so the rows of this save are told apart by skipping that many.
        const int ledgerBefore = count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(formatted(number)));
        const int vouchersBefore = count("TRANS_GRNI_HEADER");
        const int freightBefore = count("TRANS_GRNI_FREIGHT");
        frmPurchOrders& f = opened(number);
        typeIn(f, c.in);
        toStatus(f, c.answers);
        // Has to come before the list is cleared below, since the question was asked on the way to
        // the status page.
        EXPECT_EQ(prompts().contains(StillToCome), c.asked);
        // The status chosen here replaces the one the window arrived with. The OK stands ready for
        // a message during the save.
        if (c.lapseTo) {
            f.SelectStatus(c.lapseTo);
            answerer.answers = {MessageRoutine::OK};
        }
        // From here only prompts of the save are collected, for the failure text. It also keeps
        // the question about further deliveries out of the next case's check.
        answerer.asked.clear();
        ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
        EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Number = '%1' AND PO_Status = %2").arg(number).arg(c.status)), 1);
        if (!c.lines.isEmpty())
            EXPECT_EQ(lineStatuses(number), c.lines);
        const QStringList ledger = ledgerIn(number);
        // Relies on new rows coming last. When nothing was posted, as for the lapsed order, the
        // rest of the list is empty and equals the empty expectation.
        EXPECT_EQ(ledger.mid(ledgerBefore), c.ledger);
        EXPECT_EQ(count("TRANS_GRNI_HEADER") - vouchersBefore, c.vouchers);
        EXPECT_EQ(count("TRANS_GRNI_FREIGHT") - freightBefore, c.freightRows);
        delete w.data();
    }
}

// Every row one receipt writes: 70 of line 1 and 20 of line 2 of the order
// with freight, the freight posted with this first receipt.
TEST_P(POReceiptTest, GoldenRowsOfOneReceipt)
{
    const QString number = demoOrder(FirstWithFreight);
    frmPurchOrders& f = opened(number);
    f.txtDelNoteNo->setText(QStringLiteral("LS-4711"));
    typeIn(f, {"70", "20"});
    toStatus(f, {MessageRoutine::Yes});
    ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    // The voucher number comes from the counter, so it is read back after the save and put into
    // the expected ledger and voucher rows.
    const QString voucher = f.Saving().GRNIVoucher();
    // The order had no goods received before, so this save's header is the only one with its
    // number.
    const QString id = db().scalar(QStringLiteral("SELECT GRNI_ID FROM %1 WHERE PO_Number = ?").arg(table("TRANS_GRNI_HEADER")), {number})
                           .toString();
    const QString byId = QStringLiteral("GRNI_ID = %1").arg(id);
    // Left out of the comparison, because the key and the posting dates differ from run to run.
    const QStringList dates{QStringLiteral("GRNI_ID"), QStringLiteral("BOOK_DATE_YMD"), QStringLiteral("VOUCHER_DATE_YMD")};
    // The running figures follow the history before the receipt (the concurrency test chains them).
    const QStringList running{QStringLiteral("Stock_Ledger_Id"), QStringLiteral("Updated_At"), QStringLiteral("Stock_Qty"),
                              QStringLiteral("Stock_Value"), QStringLiteral("WAC"), QStringLiteral("Warehouse_Qty"),
                              QStringLiteral("Warehouse_Value")};
    const QString order = QStringLiteral("Company = '001' AND PO_Number = '%1'").arg(number);
    // All tables go into one list and are compared at once, so an extra or missing row anywhere
    // fails the test and the whole list is printed.
    const QStringList got =
        QStringList{voucher}
        + tableRows(db(), "KVN.Purch_Orders", order,
                    {QStringLiteral("Updated_At"), QStringLiteral("PO_Date"), QStringLiteral("Required_Date"),
                     QStringLiteral("Supplier_Address"), QStringLiteral("Delivery_Address"), QStringLiteral("Invoice_Address"),
                     QStringLiteral("Buyer_Name"), QStringLiteral("Telephone"), QStringLiteral("Telephone_Ext"),
                     QStringLiteral("Mobile"), QStringLiteral("Fax"), QStringLiteral("Email"), QStringLiteral("Supplier_Ref")})
        + tableRows(db(), "KVN.Purch_Order_Lines", order,
                    {QStringLiteral("Company"), QStringLiteral("PO_Number"), QStringLiteral("Supplier_Code"),
                     QStringLiteral("Description"), QStringLiteral("Issue_Unit_Id")})
        + tableRows(db(), "KVN.Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(formatted(number)), running)
        + tableRows(db(), "KVN.TRANS_GRNI_HEADER", byId, dates) + tableRows(db(), "KVN.TRANS_GRNI_PRODUCT", byId, dates)
        + tableRows(db(), "KVN.TRANS_GRNI_DETAIL", byId, dates) + tableRows(db(), "KVN.TRANS_GRNI_FREIGHT", byId, dates);
    // Both forms are needed: the order and the voucher header are expected with n, the ledger and
    // the booking texts with o.
    const QString n = number, o = formatted(number);
    // The fifth value is used twice, as the order is in the home currency and both unit prices are
    // the same.
    const QString product = QStringLiteral("v_code=|a_codes=|product_code=%1|product_desc=%2|quantity=%3|our_uom=Each|supplier_uom=|"
                                           "line_cost=%4|our_unit_price=%5|supplier_unit_price=%5|warn_flag=|variance_account=");
    // The delivery note typed in the window is expected on each ledger row, and again as the
    // reference of the voucher header.
    const QString ledger = QStringLiteral("company=001|product_code=%1|adjustment_type_id=10|warehouse_id=2|other_warehouse_id=<null>|"
                                          "movement_qty_in=%2|movement_value_in=%3|movement_qty_out=0|movement_value_out=0|"
                                          "order_number=%4|voucher_number=%5|del_note_number=LS-4711|comments=<null>|updated_by=3");
    // The three rows made from this must balance: debits of 45 freight and 313 goods against a
    // credit of 358 on the accrual account.
    const QString detail = QStringLiteral("detail_id=%1|account=%2|debit_or_credit=%3|net_amount_home=%4|vat_code=00|vat_home=0|"
                                          "currency=EUR|net_amount_actual=0|book_text=PO %5|v_code=%6|a_codes=%7|v_code_2=|"
                                          "a_codes_2=|match_no=%8|vat_actual=0");
    // The figures hang together: 70 at 3.30 are 231 and 20 at 4.10 are 82, so total_received_val
    // is 313, and with the freight of 45 received_total is 358. On the ordered side 231, 164 and
    // 2058.7 make 2453.7, with freight 2498.7.
    EXPECT_EQ(got,
              (QStringList{
                  voucher,
                  QStringLiteral("company=001|po_number=%1|po_status=10|account=7000110|supplier_country=DE|supplier_currency=EUR|"
                                 "special_instruct=<null>|contact_id=<null>|contact_name=<null>|warehouse_id=2|non_stock=0|own_use=0|"
                                 "buyer_id=3|total_ordered_val=2453.7|ordered_total=2498.7|total_received_val=313|"
                                 "received_total=358|freight_cost=45|updated_by=<null>")
                      .arg(n),
                  QStringLiteral("po_line_id=1|product_code=CAL-DESK-27|unit_price=3.3|ordered_qty=70|ordered_value=231|"
                                 "received_qty=70|received_value=231|po_line_status=200"),
                  QStringLiteral("po_line_id=2|product_code=CAL-WALL-27|unit_price=4.1|ordered_qty=40|ordered_value=164|"
                                 "received_qty=20|received_value=82|po_line_status=201"),
                  QStringLiteral("po_line_id=3|product_code=DSK-LAMP|unit_price=24.22|ordered_qty=85|ordered_value=2058.7|"
                                 "received_qty=0|received_value=0|po_line_status=201"),
                  ledger.arg(QStringLiteral("CAL-DESK-27"), QStringLiteral("70"), QStringLiteral("231"), o, voucher),
                  ledger.arg(QStringLiteral("CAL-WALL-27"), QStringLiteral("20"), QStringLiteral("82"), o, voucher),
                  QStringLiteral("source=LDX|qla_user_id=JBE|company=001|period_yypp=0000|voucher_group=GR|voucher_number=%1|"
                                 "reference=LS-4711|account=7000110|currency=EUR|po_number=%2|buyer=JBE|accrual_account=3900000|"
                                 "variance_account=|v_code=|a_codes=")
                      .arg(voucher, n),
                  QStringLiteral("product_arriv_id=1|")
                      + product.arg(QStringLiteral("CAL-DESK-27"), QStringLiteral("Desk Calendar 2027"), QStringLiteral("70"),
                                    QStringLiteral("231"), QStringLiteral("3.3")),
                  QStringLiteral("product_arriv_id=2|")
                      + product.arg(QStringLiteral("CAL-WALL-27"), QStringLiteral("Wall Planner 2027, A1"), QStringLiteral("20"),
                                    QStringLiteral("82"), QStringLiteral("4.1")),
                  // Freight, the inventory account, the accrual for both.
                  detail.arg(QStringLiteral("1"), QStringLiteral("5200000"), QStringLiteral("D"), QStringLiteral("45"), o,
                             QStringLiteral("C"), QStringLiteral("900"), QString()),
                  detail.arg(QStringLiteral("2"), QStringLiteral("3120000"), QStringLiteral("D"), QStringLiteral("313"), o, QString(),
                             QString(), QString()),
                  detail.arg(QStringLiteral("3"), QStringLiteral("3900000"), QStringLiteral("C"), QStringLiteral("358"), o, QString(),
                             QString(), QStringLiteral("+")),
                  QStringLiteral("accrual_account=3900000|currency=EUR|amount=45|v_code=|a_codes=|carrier_account=7000110"),
              }))
        << got.join(u'\n').toStdString();
}

// The line keeps a running total while the ledger takes movements. Posting the total again would
// count the earlier goods twice: 115 at 27.59 would be 3172.85 where 413.85 is right.
TEST_P(POReceiptTest, OnlyTheQuantityReceivedNowReachesTheLedger)
{
    const QString number = demoOrder(PartlyReceived);
    frmPurchOrders& f = opened(number);
    // What earlier receipts brought. The quantity typed below comes on top of it and does not
    // replace it, hence the 115 expected on the line.
    EXPECT_EQ(f.Lines().Cell(3, QStringLiteral("Original_Qty")), QStringLiteral("100"));
    typeIn(f, {"", "", "15"});
    toStatus(f, {MessageRoutine::Yes});
    ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND PO_Line_Id = 3 AND Received_Qty = 115"
                                                        " AND PO_Line_Status = 201")
                                             .arg(number)),
              1);
    // The last row, because the product already has a movement from the earlier receipt of this
    // order.
    EXPECT_EQ(ledgerIn(number, QStringLiteral("Product_Code = 'INK-SET-4'")).last(), QStringLiteral("INK-SET-4 15 413.85"));
}

TEST_P(POReceiptTest, ANonStockReceiptStoresTheFiguresWithoutLedgerOrVoucher)
{
    const QString number = demoOrder(NonStock);
    // The counter and both row counts are taken before the window opens, so the checks at the end
    // cover the whole receipt.
    const QString grni = control("VOUCHER_NUMBER_GRNI");
    const int ledger = count("Stock_Ledger");
    const int vouchers = count("TRANS_GRNI_HEADER");
    frmPurchOrders& f = opened(number);
    typeIn(f, {"", "8"});
    toStatus(f, {MessageRoutine::Yes});
    ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    // The line is filled and gets 200 even though the order stays open for its other goods.
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND PO_Line_Id = 2 AND Received_Qty = 8 AND PO_Line_Status = 200")
                                             .arg(number)),
              1);
    EXPECT_EQ(count("Stock_Ledger"), ledger);
    EXPECT_EQ(count("TRANS_GRNI_HEADER"), vouchers);
    // No number may be drawn for a receipt without voucher, or the sequence of voucher numbers
    // would have a gap.
    EXPECT_EQ(control("VOUCHER_NUMBER_GRNI"), grni);
    EXPECT_TRUE(f.Saving().GRNIVoucher().isEmpty());
}

TEST_P(POReceiptTest, WithoutStockValuesPostingTheNumberIsOnTheLedgerRowsOnly)
{
    // Set before the order is opened, so that the window and the save both see the changed switch.
    setSwitch("Stock Values Posting", 0);
    const QString number = demoOrder(NothingReceived);
    const int vouchers = count("TRANS_GRNI_HEADER");
    const int details = count("TRANS_GRNI_DETAIL");
    const QString grni = control("VOUCHER_NUMBER_GRNI");
    frmPurchOrders& f = opened(number);
    typeIn(f, {"20"});
    toStatus(f, {MessageRoutine::Yes});
    ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    const QString drawn = f.Saving().GRNIVoucher();
    // The counter holds the last number used. The next one is one higher, filled with zeros to six
    // digits: after 000041 comes 000042.
    EXPECT_EQ(drawn, QStringLiteral("%1").arg(grni.toInt() + 1, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(control("VOUCHER_NUMBER_GRNI"), drawn);
    // The movement still needs a number to be identified by, although no voucher rows stand behind
    // it.
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1' AND Voucher_Number = '%2'").arg(formatted(number), drawn)), 1);
    EXPECT_EQ(count("TRANS_GRNI_HEADER"), vouchers);
    EXPECT_EQ(count("TRANS_GRNI_DETAIL"), details);
}

TEST_P(POReceiptTest, AForeignCurrencyIsConvertedIntoTheHomeCurrency)
{
    const QString number = demoOrder(InDollars);
    frmPurchOrders& f = opened(number);
    // Price and product are read from the grid, so the test does not depend on the figures of the
    // demo order.
    const Money price = f.Lines().CellAmount(1, QStringLiteral("Unit_Price"));
    const QString code = f.Lines().Cell(1, QStringLiteral("Product_Code"));
    typeIn(f, {"10"});
    toStatus(f, {MessageRoutine::Yes});
    ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    const Money dollars = price * Money::fromInt(10);
    // Uses the application's own conversion, so what is checked is that the ledger takes the
    // converted value, not whether the rate is right.
    const Money home = modLDX::ConvertToHomeCurrency(dollars, QStringLiteral("USD"));
    // With a rate of 1 both amounts would be equal and the next check would pass even if nothing
    // were converted.
    ASSERT_NE(home, dollars) << "the demo's dollar has a rate";
    // The full list is compared, so this also shows that the order had no movements before and
    // that one line gives one row.
    EXPECT_EQ(ledgerIn(number), QStringList{code + QStringLiteral(" 10 ") + home.toPlainString()});
    // The voucher keeps the supplier's currency although the ledger is in the home currency.
    EXPECT_EQ(count("TRANS_GRNI_HEADER", QStringLiteral("PO_Number = '%1' AND Currency = 'USD'").arg(number)), 1);
}

// A stored draft authorised is printed by that save only; its receipt later prints nothing.
TEST_P(POReceiptTest, ADraftAuthorisedLaterIsPrintedOnce)
{
    // Takes the place of the real document windows and logs what they are asked to open. The fake
    // windows themselves are deleted in TearDown.
    const std::shared_ptr<salestest::DocumentLog> documents = salestest::registerDocumentFakes();
    const QString number = demoOrder(DraftInEuros);
    frmPurchOrders& f = opened(number);
    // A draft is walked through page by page: three times Next to reach the status page, where an
    // authorised order opens on its products page.
    f.cmdNext_Click();
    f.cmdNext_Click();
    f.cmdNext_Click();
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    f.SelectStatus(10);
    ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    ASSERT_EQ(documents->opens.size(), 1u);
    EXPECT_EQ(documents->opens[0].reportId, 4);
    EXPECT_EQ(documents->opens[0].sourceOrder, formatted(number));
    // The same window saves once more with the status unchanged. Printing belongs to the step from
    // draft to authorised, so the log must not grow.
    EXPECT_TRUE(f.SaveOrder(false));
    EXPECT_EQ(documents->opens.size(), 1u) << "saved again as Authorised";

    // Opening the order again destroys the first window, so f may not be used from here on.
    frmPurchOrders& again = opened(number);
    ASSERT_EQ(again.CurrentPage(), QStringLiteral("OrderWhat"));
    typeIn(again, {"1"});
    toStatus(again, {MessageRoutine::Yes});
    ASSERT_TRUE(again.SaveOrder(false)) << prompts().join(u'|').toStdString();
    EXPECT_EQ(documents->opens.size(), 1u) << "a receipt prints nothing";
    // One row in all: neither of the two saves without goods may have posted anything.
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(formatted(number))), 1);
}

// --- at activation and on closing ---------------------------------------------------------------

// The first activation of a receipt refuses goods that cannot be posted:
// the grid and the delivery note stay closed after the message.
TEST_P(POReceiptTest, AReceiptThatCannotBePostedIsRefusedAtActivation)
{
    // Two cases take away an account that is needed and expect a refusal. The other two are the
    // counterparts: the same deletion on an order that needs no inventory account, and unchanged
    // data.
    const struct {
        const char* name;
        const char* order;
        const char* change; // statement on the demo data, %1 the Control table, %2 the stock accounts
        const char* prompt; // part of the message; empty: none
    } cases[] = {
        {"a product without inventory account", NothingReceived,
         "DELETE FROM %2 WHERE Adjustment_Type_Id = 900", "All Products must have an associated inventory account"},
        {"a non-stock order needs none", NonStock, "DELETE FROM %2 WHERE Adjustment_Type_Id = 900", ""},
        {"freight without expense account", FirstWithFreight,
         "UPDATE %1 SET FREIGHT_EXPENSE_ACCOUNT = NULL WHERE Company = '001'", "Freight - Expense Account is required"},
        {"everything there", FirstWithFreight, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case uses the session of the fixture; each later one starts afresh, because
        // the statements below remove accounts that the following cases need.
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        answerer.asked.clear();
        // replace and not arg: arg fills the lowest marker it finds, so in a statement with only
        // %2 the first call would put the Control table where the stock accounts belong.
        if (*c.change)
            db().exec(QString::fromLatin1(c.change)
                          .replace(QLatin1String("%1"), table("Control"))
                          .replace(QLatin1String("%2"), table("Product_Group_Stk_Accs")));
        modGetRS::ClearRecordsetCache();
        frmPurchOrders& f = opened(demoOrder(c.order));
        // The window is not shown here, so the activation is called directly. The refusal belongs
        // to this step; opening alone has succeeded.
        f.Form_Activate();
        const bool refused = *c.prompt != 0;
        // The exact count matters in both directions: one message for a refusal, and none for an
        // order that can be posted.
        ASSERT_EQ(answerer.asked.size(), refused ? 1u : 0u) << prompts().join(u'|').toStdString();
        if (refused)
            EXPECT_TRUE(answerer.asked.front().prompt.contains(QLatin1String(c.prompt))) << prompts().join(u'|').toStdString();
        EXPECT_EQ(f.fgOrderLines->editable() == 0, refused);
        EXPECT_EQ(f.txtDelNoteNo->isEnabled() && !f.txtDelNoteNo->isReadOnly(), !refused);
        // A refused receipt stays open to be looked at; only the entry of goods is closed.
        EXPECT_FALSE(f.IsUnloaded());
    }
}

TEST_P(POReceiptTest, AnInactiveSupplierClosesTheEditableOrderOnly)
{
    const QString number = demoOrder(NothingReceived);
    const QString account =
        db().scalar(QStringLiteral("SELECT Account FROM %1 WHERE Company = '001' AND PO_Number = ?").arg(table("Purch_Orders")), {number})
            .toString()
            .trimmed();
    // The key is built from the company, the account and a fixed ending, so account 7000110 gives
    // 001700011000.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE G01_DBKey = ?").arg(db().tableName(QStringLiteral("VOLMAR.KRTG01"))),
              {QStringLiteral("001") + account + QStringLiteral("00")});
    modGetRS::ClearRecordsetCache();
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        answerer.asked.clear();
        frmPurchOrders& f = opened(number, mode);
        // The activation may close and destroy the window, after which the reference f is dead.
        // The QPointer can still be asked.
        QPointer<frmPurchOrders> window = &f;
        f.Form_Activate();
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("The supplier account is not active.")});
        // Gone or unloaded both count as closed. For enquiry the same message comes but the window
        // stays.
        EXPECT_EQ(!window || window->IsUnloaded(), mode == 0);
    }
}

// Closing a changed receipt asks to save it; a save that fails keeps the window.
TEST_P(POReceiptTest, ClosingAChangedReceiptAsksToSaveIt)
{
    const QString ask = QStringLiteral("Do you want to save these changes?");
    // The case that saves must stay last: the others expect no ledger row of the order and no line
    // with 5 received.
    const struct {
        const char* name;
        int answer;
        bool refused; // the ledger refuses the receipt
        bool closed, saved;
    } cases[] = {
        {"No: closed unsaved", MessageRoutine::No, false, true, false},
        {"Cancel: stays", MessageRoutine::Cancel, false, false, false},
        {"Yes, the save fails: stays", MessageRoutine::Yes, true, false, false},
        {"Yes: saved and closed", MessageRoutine::Yes, false, true, true},
    };
    // Looked up once for all cases, since the saved receipt takes the order out of the condition.
    const QString number = demoOrder(NothingReceived);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmPurchOrders& f = opened(number);
        f.Form_Activate();
        QPointer<frmPurchOrders> window = &f;
        // The window is opened anew for each case, so the 5 is typed each time and never adds up
        // with that of the case before.
        typeIn(f, {"5"});
        // The edit ends as the grid ends it.
        f.Lines().AfterEdit(1, f.fgOrderLines->colIndex(QStringLiteral("Qty_In")));
        answerer.asked.clear();
        answerer.answers = {c.answer};
        // The refusal is in force only while the window closes, because the save runs inside
        // close().
        if (c.refused)
            ldxtest::refuseInserts(db(), "KVN.Stock_Ledger");
        f.close();
        // Lifted before any check, so that a failing ASSERT cannot leave the ledger refusing rows.
        if (c.refused)
            ldxtest::dropRefusal(db(), "KVN.Stock_Ledger");
        ASSERT_FALSE(answerer.asked.empty());
        EXPECT_EQ(answerer.asked.front().prompt, ask);
        // The second prompt is the save's own error, after the question. value(1) gives an empty
        // text if there is none, so the check fails without reading past the list.
        if (c.refused)
            EXPECT_TRUE(prompts().value(1).startsWith(QStringLiteral("Unable to update PO.\n\n"))) << prompts().join(u'|').toStdString();
        EXPECT_EQ(!window || window->IsUnloaded(), c.closed) << prompts().join(u'|').toStdString();
        // For the refused save this shows that neither the ledger nor, in the next check, the
        // order line kept anything of the attempt.
        EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(formatted(number))), c.saved ? 1 : 0);
        EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND Received_Qty = 5").arg(number)), c.saved ? 1 : 0);
    }
}

// --- failures inside the transaction ------------------------------------------------------------

TEST_P(POReceiptTest, AFailureInsideTheReceiptLeavesEverythingAndTheRetryPostsOnce)
{
    // The same receipt is stopped at three different tables. Wherever it breaks off, the steps
    // already done must be taken back with it.
    const struct {
        const char* table;
        const char* kind;
    } cases[] = {
        {"KVN.Stock_Ledger", "INSERT"},
        {"KVN.TRANS_GRNI_DETAIL", "INSERT"},
        {"KVN.Purch_Order_Lines", "UPDATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        const QString number = demoOrder(FirstWithFreight);
        frmPurchOrders& f = opened(number);
        typeIn(f, {"70", "20"});
        toStatus(f, {MessageRoutine::Yes});
        // Taken after the status page is reached, so that only what the save itself changes can
        // make a difference.
        const QString before = snapshot(number);
        const QString grni = control("VOUCHER_NUMBER_GRNI");
        answerer.asked.clear();
        ldxtest::refuseWrites(db(), c.table, c.kind);
        EXPECT_FALSE(f.SaveOrder(false));
        // Has to go before the retry, which writes to the same table.
        ldxtest::dropRefusal(db(), c.table, c.kind);
        ASSERT_EQ(answerer.asked.size(), 1u);
        EXPECT_TRUE(answerer.asked.front().prompt.startsWith(QStringLiteral("Unable to update PO.\n\n")))
            << answerer.asked.front().prompt.toStdString();
        EXPECT_EQ(snapshot(number), before);
        // The number drawn by the failed attempt must be forgotten, as the rollback gives it back
        // to the counter and the retry draws it again.
        EXPECT_TRUE(f.Saving().GRNIVoucher().isEmpty());
        // The button has to be usable again, or the user could not repeat the save from this
        // window.
        EXPECT_TRUE(f.cmdNext->isEnabled());

        answerer.asked.clear();
        // The same window is saved again without typing anything: the quantities entered before
        // the failure must still be there.
        ASSERT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
        // All ledger rows of the order are compared, so a receipt posted twice would give four
        // rows here and fail.
        EXPECT_EQ(ledgerIn(number), (QStringList{QStringLiteral("CAL-DESK-27 70 231"), QStringLiteral("CAL-WALL-27 20 82")}));
        // One step on from the number before the failure, although two attempts drew one: the
        // first draw was rolled back.
        const QString next = QStringLiteral("%1").arg(grni.toInt() + 1, 6, 10, QLatin1Char('0'));
        EXPECT_EQ(control("VOUCHER_NUMBER_GRNI"), next);
        EXPECT_EQ(count("TRANS_GRNI_HEADER", QStringLiteral("PO_Number = '%1'").arg(number)), 1);
        EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND Received_Qty > 0").arg(number)), 2);
    }
}

// --- pictures ---------------------------------------------------------------------------------------

TEST_P(POReceiptTest, ScreenshotsOfAReceiptAndOfACompletedOrder)
{
    // The pictures have fixed file names, so a second backend would only write over the first
    // one's.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture each";
    // A partly received order: its earlier receipts listed below the lines, a quantity typed now.
    frmPurchOrders& f = opened(demoOrder(PartlyReceived));
    // A fixed size keeps the layout the same from one run to the next.
    f.resize(1200, 650);
    f.show();
    f.Form_Activate();
    f.txtDelNoteNo->setText(QStringLiteral("LS-2231"));
    typeIn(f, {"", "", "15"});
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat"));
    // The pointer is tested before the count is read, and without earlier receipts the list below
    // the lines would be empty in the picture.
    ASSERT_TRUE(f.GoodsIn() && f.GoodsIn()->RecordCount() > 0);
    // Part of the window is filled and redrawn by these timers, so the picture has to wait until
    // they are done.
    ASSERT_TRUE(ldxtest::WaitForTimers(f, {QStringLiteral("tmrDisplayTasks"), QStringLiteral("ZqRedrawLater")}));
    // SaveScreenshot returns an error text. Comparing it with an empty one puts the reason into
    // the test output when saving fails.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/purchase-order-receipt.png")), QString());
    // Hidden before the next call of opened, which destroys this window.
    f.hide();

    // A completed order opened for enquiry, on its products page.
    frmPurchOrders& e = opened(demoOrder("PO_Status = 100 AND Non_Stock = 0 AND Own_Use = 0"), 1);
    e.resize(1200, 650);
    e.show();
    e.Form_Activate();
    // The products page is asked for by name, since the enquiry need not open on it.
    e.ShowPage(QStringLiteral("OrderWhat"));
    // Makes sure the picture shows the window in its enquiry state before it is taken.
    ASSERT_EQ(e.LDXFormHeader->CaptionRight(), QStringLiteral("Enquiry"));
    ASSERT_TRUE(ldxtest::WaitForTimers(e, {QStringLiteral("tmrDisplayTasks"), QStringLiteral("ZqRedrawLater")}));
    EXPECT_EQ(ldxtest::SaveScreenshot(e, QStringLiteral("purchasing/purchase-order-completed-enquiry.png")), QString());
    e.hide();
}

// Supplies the backends that GetParam() returns in SetUp. A TEST_P runs only through such an
// instantiation, so without this line none of the tests above would be run.
LDX_INSTANTIATE_ON_BACKENDS(POReceiptTest);

} // namespace poreceipt
