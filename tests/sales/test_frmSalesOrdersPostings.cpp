// The vouchers and stock rows a completed sales order writes.

#include "SalesSave.h"

#include "controls/widgets/ZqNumber.h"
#include "core/modLDXNumbers.h"

#include <gtest/gtest.h>

namespace {

using namespace salestest;

// Completes orders through the window and compares the invoice, cost of sales, VAT and stock rows
// it writes with figures worked out by hand. Each test brings its lines to status 100 with
// orderAtStatus, saves, and reads the tables back as text with tableRows, or counts rows. The
// numbering clock is fixed in 2026 during a test, which keeps the expected order number 26000001
// steady, whereas the voucher dates are compared with the current day. Every order has a session
// of its own, so its first voucher is 000001.
class SalesPostings : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override { modLDX::SetNumberingClock([] { return QDateTime(QDate(2026, 6, 1), QTime(10, 0)); }); }
    // The clock is held by modLDX and outlives the fixture, so the fixed one is replaced by an
    // empty function after each test.
    void TearDown() override { modLDX::SetNumberingClock({}); }
};
LDX_INSTANTIATE_ON_BACKENDS(SalesPostings);

// Two rates, the freight at the higher one, a mixed-rate totals code.
const std::initializer_list<Line> ThreeLines{
    {"PAP-A4-80", "2", "4.96"}, {"COF-BEANS-1K", "3", "14.50", "02", "7"}, {"ENV-C4-250", "1", "38.40"}};

// The invoice voucher the window writes: header, a row per line, freight, totals.
TEST_P(SalesPostings, TheInvoiceVoucherOfAThreeLineOrder)
{
    SalesSession s(GetParam());
    SavingWindow w;
    orderAtStatus(w, ThreeLines, 100);
    ASSERT_TRUE(w.SaveOrder(false)) << s.answerer.asked.back().prompt.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // The generated id links the detail and totals rows to this header. It is used to select them
    // and left out of the comparison, as its value is not part of what is tested.
    const QString header = s.db().scalar(QStringLiteral("SELECT Invoice_Id FROM %1 WHERE Voucher_Number = '000001'")
                                             .arg(s.db().tableName(QStringLiteral("KVN.TRANS_INVOICE_HEADER"))))
                               .toString();
    const QString of = QStringLiteral("Invoice_Id = ") + header;
    EXPECT_EQ(tableRows(s.db(), "KVN.TRANS_INVOICE_HEADER", of, {"Invoice_Id"}),
              QStringList{QStringLiteral("source=LDX|qla_user_id=ADM|company=001|book_date_ymd=%1|period_yypp=0000|"
                                         "voucher_group=IV|voucher_number=000001|voucher_date_ymd=%1|reference=PO-4711|"
                                         "account=1000100|currency=EUR|book_text=26-000001-01|discount_perc=0|"
                                         "voucher_type=ID|conversion_rate=")
                              .arg(today)});
    // Line VAT is the growth of the rate's rounded running VAT; the freight
    // (14.50 for 14.8 kg) joins the 19 % rate.
    // The product lines carry their project and cost centre, the freight its cost centre.
    const QString common = QStringLiteral("|currency=EUR|net_amount_actual=0|book_text=26-000001-01|v_code=C|a_codes=100|"
                                          "v_code_2=|a_codes_2=|match_no=|vat_actual=0");
    const QString project = QStringLiteral("|currency=EUR|net_amount_actual=0|book_text=26-000001-01|v_code=B|a_codes=SORTIM100|"
                                           "v_code_2=|a_codes_2=|match_no=|vat_actual=0");
    // At 19 %, the running net is 38.40, then 48.32, then 62.82 with the freight, and the rounded
    // VAT on it is 7.30, 9.18 and 11.94. The rows therefore carry 7.30, 1.88 and 2.76, which add
    // up exactly to the VAT of the whole rate. The single line at 7 % gives 3.045, rounded to
    // 3.05.
    EXPECT_EQ(tableRows(s.db(), "KVN.TRANS_INVOICE_DETAIL", of, {"Invoice_Id"}),
              (QStringList{
                  QStringLiteral("detail_id=1|account=4000000|debit_or_credit=C|net_amount_home=38.4|vat_code=01|vat_home=7.3") + project,
                  QStringLiteral("detail_id=2|account=4000000|debit_or_credit=C|net_amount_home=43.5|vat_code=02|vat_home=3.05") + project,
                  QStringLiteral("detail_id=3|account=4000000|debit_or_credit=C|net_amount_home=9.92|vat_code=01|vat_home=1.88") + project,
                  QStringLiteral("detail_id=4|account=4400000|debit_or_credit=C|net_amount_home=14.5|vat_code=01|vat_home=2.76") + common,
              }));
    // The net amounts add up to 106.32; with the VAT of 11.94 and 3.05, together 14.99, the gross
    // is 121.31.
    EXPECT_EQ(tableRows(s.db(), "KVN.TRANS_INVOICE_TOTALS", of, {"Invoice_Id", "Due_Date_YMD"}),
              QStringList{QStringLiteral("discount_date_ymd=000000|discount_actual=0|gross_home=121.31|gross_actual=0|"
                                         "vat_home=14.99|vat_actual=0|vat_code=10|match_no=+")});
    // One row per rate: 62.82 is 38.40 and 9.92 plus the freight of 14.50, and the 43.50 of the
    // coffee stands alone at 7 %.
    EXPECT_EQ(tableRows(s.db(), "KVN.Order_Sub_VAT", QStringLiteral("Order_Number = '26000001'")),
              (QStringList{QStringLiteral("company=001|order_number=26000001|order_sub_id=1|vat_rate=19|net_amount=62.82|vat_amount=11.94"),
                           QStringLiteral("company=001|order_number=26000001|order_sub_id=1|vat_rate=7|net_amount=43.5|vat_amount=3.05")}));
}

// The freight's VAT code is the code of the first line at the freight's
// rate, the rates compared as money: 10.7 has no exact single-precision form.
TEST_P(SalesPostings, TheFreightTakesTheCodeOfItsRate)
{
    SalesSession s(GetParam());
    SavingWindow w;
    // The line at the freight's rate is deliberately the second one: taking the code of the first
    // line would give 02, and a comparison that misses 10.7 would not find 06.
    orderAtStatus(w, {{"PAP-A4-80", "2", "4.96", "02", "7"}, {"ENV-C4-250", "1", "38.40", "06", "10.7"}}, 100);
    ASSERT_TRUE(w.SaveOrder(false)) << s.answerer.asked.back().prompt.toStdString();
    // Account 4400000 is the freight's account, so this picks out its row and not a product line.
    EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT VAT_Code FROM %1 WHERE Account = '4400000'")
                                .arg(s.db().tableName(QStringLiteral("KVN.TRANS_INVOICE_DETAIL"))))
                  .toString(),
              QStringLiteral("06"));
}

// The cost of sales at the weighted average cost against stock, one pair a
// line, and the issue from the delivery's warehouse with the running
// company and warehouse figures, all under the invoice number.
TEST_P(SalesPostings, TheCostOfSalesAndTheStockIssueOfAThreeLineOrder)
{
    SalesSession s(GetParam());
    SavingWindow w;
    orderAtStatus(w, ThreeLines, 100);
    ASSERT_TRUE(w.SaveOrder(false)) << s.answerer.asked.back().prompt.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // The voucher carries the same number as the invoice and is told apart from it by its group,
    // CS where the invoice has IV.
    EXPECT_EQ(tableRows(s.db(), "KVN.TRANS_GPV_HEADER", QStringLiteral("Voucher_Number = '000001'"), {"GPV_Id"}),
              QStringList{QStringLiteral("source=LDX|qla_user_id=ADM|company=001|book_date_ymd=%1|period_yypp=0000|"
                                         "voucher_group=CS|voucher_number=000001|voucher_date_ymd=%1|account=|reverse=|"
                                         "tax_required=|fa_disposal_rate=|conversion_rate=")
                              .arg(today)});
    const QString tail = QStringLiteral("|vat_code=00|vat_home=0|currency=EUR|net_amount_actual=0|book_text=26-000001-01|");
    const QString cos = QStringLiteral("v_code=B|a_codes=SORTIM100|v_code_2=|a_codes_2=|match_no=|vat_actual=0");
    const QString stock = QStringLiteral("v_code=|a_codes=|v_code_2=|a_codes_2=|match_no=|vat_actual=0");
    QStringList pairs;
    int id = 0;
    // Quantity times average cost: 1 at 24, 3 at 9.80 and 2 at 3.10. Each value is written twice,
    // as a debit to 5100000 and a credit to 3100000, so the voucher balances line by line. Only
    // the debit carries the analysis codes.
    for (const char* value : {"24", "29.4", "6.2"}) {
        pairs << QStringLiteral("detail_id=%1|account=5100000|debit_or_credit=D|net_amount_home=%2").arg(++id).arg(QLatin1String(value)) + tail + cos;
        pairs << QStringLiteral("detail_id=%1|account=3100000|debit_or_credit=C|net_amount_home=%2").arg(++id).arg(QLatin1String(value)) + tail + stock;
    }
    pairs.sort();
    EXPECT_EQ(tableRows(s.db(), "KVN.TRANS_GPV_DETAIL", QStringLiteral("1=1"), {"GPV_Id"}), pairs);
    // The placeholders are, in order, the product, the quantity and value issued, the company's
    // remaining quantity, value and average cost, and the warehouse's remaining quantity and
    // value. For the paper, 2 at 3.10 leave 298 worth 923.80 in the company, of which 238 worth
    // 737.80 are in warehouse 1.
    const QString issue = QStringLiteral("company=001|product_code=%1|adjustment_type_id=901|warehouse_id=1|other_warehouse_id=<null>|"
                                         "movement_qty_in=0|movement_value_in=0|movement_qty_out=%2|movement_value_out=%3|"
                                         "stock_qty=%4|stock_value=%5|wac=%6|warehouse_qty=%7|warehouse_value=%8|"
                                         "order_number=26-000001-01|voucher_number=000001|del_note_number=<null>|comments=<null>|"
                                         "updated_by=1");
    // The filter leaves out ledger rows that belong to no order. The id and the time of writing
    // differ from run to run and are not compared.
    EXPECT_EQ(tableRows(s.db(), "KVN.Stock_Ledger", QStringLiteral("Order_Number IS NOT NULL"), {"Stock_Ledger_Id", "UPDATED_AT"}),
              (QStringList{issue.arg("COF-BEANS-1K", "3", "29.4", "117", "1146.6", "9.8", "117", "1146.6"),
                           issue.arg("ENV-C4-250", "1", "24", "499", "11976", "24", "399", "9576"),
                           issue.arg("PAP-A4-80", "2", "6.2", "298", "923.8", "3.1", "238", "737.8")}));
}

// Which vouchers and ledger rows a completion writes, by its lines, its
// total and the switch "Stock Values Posting".
TEST_P(SalesPostings, WhatACompletionWritesByItsLines)
{
    const struct {
        const char* name;
        std::initializer_list<Line> lines;
        bool free;          // prices and freight 0
        bool valuesPosted;  // "Stock Values Posting"
        // The expected number of invoice headers, cost of sales headers and stock ledger rows.
        // Goods given away still cost something and leave stock, giving 0, 1, 1; services have no
        // stock, giving 1, 0, 0. With value posting off, the goods are still issued in the ledger
        // but no cost voucher is written.
        int invoices, costOfSales, ledgerRows;
    } cases[] = {
        {"nothing to pay", {{"PAP-A4-80", "2", "0"}}, true, true, 0, 1, 1},
        {"services only", {{"SRV-EXPRESS", "1", "15.00"}, {"SRV-PRINT", "2", "40.00"}}, false, true, 1, 0, 0},
        {"stock values not posted", {{"PAP-A4-80", "2", "4.96"}}, false, false, 1, 0, 1},
        {"stock and a service", {{"PAP-A4-80", "2", "4.96"}, {"SRV-EXPRESS", "1", "15.00"}}, false, true, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        setSwitch(s.db(), "Stock Values Posting", c.valuesPosted ? 1 : 0);
        // Cleared after the switch is changed, so that the window cannot work with a value cached
        // earlier.
        modGetRS::ClearRecordsetCache();
        SavingWindow w;
        // Marked before the lines are added; the freight itself is set to 0 further down, once the
        // order has reached the status page.
        w.OrderLines().setFreightEdited(c.free);
        orderAtStatus(w, c.lines, 100);
        if (c.free) {
            w.zqnoFreightCost->setValue(0);
            // Brings the totals into line with the freight just set to 0, so that with lines
            // priced at 0 nothing is left to pay.
            w.CalcTotals();
        }
        ASSERT_TRUE(w.SaveOrder(false)) << s.answerer.asked.back().prompt.toStdString();
        // The delivery receives its invoice number in every case, even when there is nothing to
        // pay and no invoice voucher is written.
        EXPECT_EQ(count(s.db(), "KVN.Order_Sub", QStringLiteral("Order_Number = '26000001' AND Invoice_Number = '000001'")), 1);
        EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER", QStringLiteral("Voucher_Number = '000001'")), c.invoices);
        EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER", QStringLiteral("Voucher_Number = '000001'")), c.costOfSales);
        // The ledger rows carry that same number. For stock with a service, only the paper is
        // counted.
        EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Order_Number = '26-000001-01' AND Voucher_Number = '000001'")),
                  c.ledgerRows);
    }
}

} // namespace
