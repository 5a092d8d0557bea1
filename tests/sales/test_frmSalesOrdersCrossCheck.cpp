// The window and the trading-history generator write a completed order
// alike: a generated three-line order of the demo history, entered again
// through the window, gives the same lines, VAT rows and invoice voucher,
// and the same accounts and quantities in its cost of sales and stock issue,
// and the same order header (the customer's address, VAT number, buyer and
// contact data) and delivery row.
// Left out: keys, numbers, dates, users and stamps, and the values at the
// weighted average cost (the window's issue comes after the whole history).

#include "SalesSave.h"

#include "HistoryGenerator.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqNumber.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

using namespace salestest;

class SalesCrossCheck : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesCrossCheck);

// The rows of one order in a table as column -> value maps, in row order.
QList<QMap<QString, QString>> rowsOf(const ldxtest::TestDatabase& db, const char* table, const QString& where)
{
    QList<QMap<QString, QString>> rows;
    for (const QString& r : tableRows(db, table, where)) {
        QMap<QString, QString> m;
        for (const QString& cell : r.split(u'|')) {
            const qsizetype eq = cell.indexOf(u'=');
            m.insert(cell.left(eq), cell.mid(eq + 1));
        }
        rows << m;
    }
    return rows;
}

TEST_P(SalesCrossCheck, AGeneratedOrderEnteredThroughTheWindowGivesTheSameRows)
{
    SalesSession s(GetParam());
    HistoryGenerator::writeDemo(s.core().cn(), QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    modGetRS::ClearRecordsetCache();
    const QString sub = s.db().tableName(QStringLiteral("KVN.Order_Sub"));
    const QString lines = s.db().tableName(QStringLiteral("KVN.Order_Sub_Lines"));
    // A completed single delivery of three products for an inland customer the window lists.
    const QString order = s.db().scalar(QStringLiteral(
        "SELECT MIN(S.Order_Number) FROM %1 S WHERE S.Company = '001' AND S.Order_Sub_Status = 100 AND S.Order_Sub_Id = 1"
        " AND S.Country_Code = 'DE' AND (SELECT COUNT(DISTINCT L.Product_Code) FROM %2 L WHERE L.Company = S.Company"
        " AND L.Order_Number = S.Order_Number AND L.Order_Sub_Id = 1) = 3"
        " AND (SELECT COUNT(*) FROM %2 L WHERE L.Company = S.Company AND L.Order_Number = S.Order_Number) = 3"
        " AND (SELECT COUNT(*) FROM %1 X WHERE X.Company = S.Company AND X.Order_Number = S.Order_Number) = 1"
        " AND EXISTS (SELECT 1 FROM %3 O WHERE O.Company = S.Company AND O.Order_Number = S.Order_Number"
        " AND O.Buyer_Name IS NOT NULL AND O.PO_Ref IS NOT NULL AND O.Ordered_By > 0"
        " AND O.Account IN ('1000100', '1000110', '1000120', '1000130', '1000140', '1000150'))")
                                            .arg(sub, lines, s.db().tableName(QStringLiteral("KVN.Orders"))))
                              .toString();
    ASSERT_FALSE(order.isEmpty());
    const QString generated = QStringLiteral("Company = '001' AND Order_Number = '%1'").arg(order);
    const auto head = rowsOf(s.db(), "KVN.Orders", generated).value(0);
    const auto delivery = rowsOf(s.db(), "KVN.Order_Sub", generated).value(0);

    SavingWindow w;
    newOrderWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), head["account"]);
    const QString none = QStringLiteral("<null>");
    ASSERT_NE(head["buyer_name"], none) << "an order with a buyer";
    userChooses(w.zqddBuyer, QStringLiteral("Buyer_Name"), head["buyer_name"]);
    ASSERT_NE(head["po_ref"], none) << "an order with a reference";
    w.txtPORef->setText(head["po_ref"]);
    w.c1PODate->setValue(QDateTime::fromString(head["po_date"], QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    w.cmdNext_Click();
    w.txtDeliveryAddress->setText(delivery["delivery_address"]);
    w.zqddWarehouse->setBoundValue(delivery["warehouse_id"].toInt());
    w.cmdNext_Click();
    w.OrderLines().setFreightEdited(true);
    // In the generator's line order: the running VAT of a rate is rounded line by line in that order.
    for (const auto& l : rowsOf(s.db(), "KVN.Order_Sub_Lines", generated))
        addLine(w, l["product_code"], {{"Ordered_Qty", l["quantity"]}, {"Unit_Price_Net", l["unit_price"]},
                                       {"VAT_Code", l["vat_code"]}, {"VAT_Rate", l["vat_rate"]}, {"Discount", l["discount"]}});
    w.zqnoFreightCost->setValue(Money::fromString(delivery["freight_cost"]).toDouble());
    w.CalcTotals();
    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderStatus"));
    w.c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    chooseStatus(w, 100);
    s.answerer.answers = {MessageRoutine::Yes};
    ASSERT_TRUE(w.SaveOrder(false)) << prompts(s).join(u'\n').toStdString();
    const QString mine = QStringLiteral("Company = '001' AND Order_Number = '%1'").arg(w.OrderNumber());

    const QStringList keys{"Order_Number"};
    const QStringList headerStamps{"Order_Number", "Order_Date", "Ordered_By", "UPDATED_AT", "UPDATED_BY"};
    EXPECT_EQ(tableRows(s.db(), "KVN.Orders", mine, headerStamps).join(u'\n').toStdString(),
              tableRows(s.db(), "KVN.Orders", generated, headerStamps).join(u'\n').toStdString());
    for (const char* t : {"KVN.Order_Sub_Lines", "KVN.Order_Sub_VAT"})
        EXPECT_EQ(tableRows(s.db(), t, mine, keys).join(u'\n').toStdString(), tableRows(s.db(), t, generated, keys).join(u'\n').toStdString()) << t;
    for (const char* column : {"Total_Line_Weight", "Total_Line_Value", "Freight_Cost", "Invoice_Net", "VAT", "Invoice_Total",
                               "Warehouse_Id", "Delivery_Address", "Currency", "Invoice_Type", "Order_Sub_Status",
                               "Payment_Terms", "Due_Date", "Country_Code", "FAO"})
        EXPECT_EQ(tableRows(s.db(), "KVN.Order_Sub", mine, {}).value(0).split(u'|').filter(QString::fromLatin1(column).toLower() + u'='),
                  tableRows(s.db(), "KVN.Order_Sub", generated, {}).value(0).split(u'|').filter(QString::fromLatin1(column).toLower() + u'='))
            << column;

    // The vouchers and ledger rows of an invoice number, the columns both
    // writers decide alike.
    const auto postings = [&](const QString& invoice) {
        const auto idOf = [&](const char* table, const char* key) {
            return s.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Voucher_Number = '%3' AND Company = '001'")
                                     .arg(QLatin1String(key), s.db().tableName(QString::fromLatin1(table)), invoice))
                .toString();
        };
        const QString inv = QStringLiteral("Invoice_Id = ") + idOf("KVN.TRANS_INVOICE_HEADER", "Invoice_Id");
        const QString gpv = QStringLiteral("GPV_Id = ") + idOf("KVN.TRANS_GPV_HEADER", "GPV_Id");
        const QStringList stamps{"Invoice_Id", "GPV_Id", "Voucher_Number", "Book_Date_YMD", "Voucher_Date_YMD", "Book_Text",
                                 "QLA_USER_ID", "Detail_Id"};
        QStringList out;
        out << tableRows(s.db(), "KVN.TRANS_INVOICE_HEADER", inv, stamps)
            << tableRows(s.db(), "KVN.TRANS_INVOICE_DETAIL", inv, stamps)
            << tableRows(s.db(), "KVN.TRANS_INVOICE_TOTALS", inv, stamps)
            << tableRows(s.db(), "KVN.TRANS_GPV_HEADER", gpv, stamps)
            << tableRows(s.db(), "KVN.TRANS_GPV_DETAIL", gpv, stamps + QStringList{"Net_Amount_Home"})
            << tableRows(s.db(), "KVN.Stock_Ledger", QStringLiteral("Voucher_Number = '%1' AND Adjustment_Type_Id = 901").arg(invoice),
                           {"Stock_Ledger_Id", "Order_Number", "Voucher_Number", "UPDATED_AT", "UPDATED_BY", "MOVEMENT_VALUE_OUT",
                            "STOCK_QTY", "STOCK_VALUE", "WAC", "WAREHOUSE_QTY", "WAREHOUSE_VALUE"});
        return out;
    };
    const QStringList fromWindow = postings(w.InvoiceNumber());
    EXPECT_EQ(fromWindow.size(), 1 + 3 + 1 + 1 + 6 + 3);
    EXPECT_EQ(fromWindow.join(u'\n').toStdString(), postings(delivery["invoice_number"]).join(u'\n').toStdString());
}

} // namespace
