/*
 * Puts the rows of one sales order straight into the KVN tables through the session's database, so
 * that a test can open a delivery without first saving one in the window. storeOrder writes the
 * header when the order has none, then a delivery row and its three line rows, with kvn naming
 * each table for the database in use. The text constants are what the rows hold, so a test can
 * compare a loaded window with them. The status passed in also decides whether the delivery
 * carries an invoice number.
 */
#pragma once

// A stored delivery of company 001 for the tests that open one: order
// 25000008, delivery 1, for the demo customer 1000130 at home, three lines
// (two goods, one service) at the standard rate, invoice number 000007 and
// the delivery address equal to the invoice address.

#include "SalesSession.h"

#include "platform/base/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace salestest {

inline const QString StoredOrderNumber = QStringLiteral("25000008");
// Describes delivery 1 of the default order: 25000008 splits after two digits and the delivery
// number is padded to two, giving 25-000008-01. Another order or delivery needs its own text.
inline const QString StoredOrderFormatted = QStringLiteral("25-000008-01");
inline const QString StoredCustomer = QStringLiteral("1000130");
inline const QString StoredAddress = QStringLiteral("Gymnasium am Stadtpark\r\nStadtparkweg 4\r\n30175 Hannover");

// The result is spliced into SQL text as well as given to insertRow, so pass a fixed table name.
inline QString kvn(SalesSession& s, const char* table) { return s.db().tableName(QStringLiteral("KVN.") + QLatin1String(table)); }

// Call it again with another sub to give the order a second delivery. The same order and sub twice
// would insert the delivery and its lines twice.
inline void storeOrder(SalesSession& s, int status, const QString& order = StoredOrderNumber, int sub = 1)
{
    // Amounts go in as decimal text, so 1.28 reaches Money without passing through a binary
    // fraction.
    const auto money = [](const char* v) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(v))); };
    const QString co = QStringLiteral("001");
    // A second delivery shares the header. After calls for sub 1 and sub 2 there is one Orders row
    // and two Order_Sub rows.
    if (!s.db()
             .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Order_Number = ?").arg(kvn(s, "Orders")),
                     {order})
             .toInt())
        s.db().insertRow(kvn(s, "Orders"), {{QStringLiteral("Company"), co},
                                            {QStringLiteral("Order_Number"), order},
                                            {QStringLiteral("Account"), StoredCustomer},
                                            {QStringLiteral("Invoice_Address"), StoredAddress},
                                            {QStringLiteral("Buyer_Name"), QStringLiteral("Sekretariat")},
                                            {QStringLiteral("PO_Ref"), QStringLiteral("PO-2025-88")},
                                            {QStringLiteral("Order_Date"), QDateTime(QDate(2025, 3, 10), QTime(9, 30))},
                                            {QStringLiteral("Ordered_By"), 1},
                                            {QStringLiteral("Country_Code"), QStringLiteral("DE")}});
    // The total is the sum of the line values below: 5.12 + 88.80 + 1402.96 = 1496.88. Status 100
    // stores the invoice number, and other statuses leave it Null.
    s.db().insertRow(kvn(s, "Order_Sub"), {{QStringLiteral("Company"), co},
                                           {QStringLiteral("Order_Number"), order},
                                           {QStringLiteral("Order_Sub_Id"), sub},
                                           {QStringLiteral("Order_Sub_Status"), status},
                                           {QStringLiteral("Delivery_Type"), 0},
                                           {QStringLiteral("Delivery_Address"), StoredAddress},
                                           {QStringLiteral("Warehouse_Id"), 1},
                                           {QStringLiteral("Country_Code"), QStringLiteral("DE")},
                                           {QStringLiteral("Total_Line_Value"), money("1496.88")},
                                           {QStringLiteral("Total_Line_Weight"), money("0")},
                                           {QStringLiteral("Invoice_Number"), status == 100 ? QVariant(QStringLiteral("000007")) : QVariant()}});
    // Value is quantity times price, and VAT is 19 % of the value rounded to cents: 3 x 29.6 =
    // 88.8, and 88.8 x 0.19 = 16.872, stored as 16.87. Nothing computes these here, so a changed
    // quantity or price means changing value, VAT and the delivery total too.
    const struct {
        int id;
        const char* code;
        const char* qty;
        const char* price;
        const char* value;
        const char* vat;
    } lines[] = {{1, "DSK-STAPLES", "4", "1.28", "5.12", "0.97"},
                 {2, "ENV-DL-1000", "3", "29.6", "88.8", "16.87"},
                 {3, "SRV-PRINT", "38", "36.92", "1402.96", "266.56"}};
    for (const auto& l : lines)
        s.db().insertRow(kvn(s, "Order_Sub_Lines"), {{QStringLiteral("Company"), co},
                                                     {QStringLiteral("Order_Number"), order},
                                                     {QStringLiteral("Order_Sub_Id"), sub},
                                                     {QStringLiteral("Order_Line_Id"), l.id},
                                                     {QStringLiteral("Product_Code"), QString::fromLatin1(l.code)},
                                                     {QStringLiteral("Quantity"), money(l.qty)},
                                                     {QStringLiteral("Discount"), money("0")},
                                                     {QStringLiteral("Unit_Price"), money(l.price)},
                                                     {QStringLiteral("Line_Value"), money(l.value)},
                                                     {QStringLiteral("VAT_Code"), QStringLiteral("01")},
                                                     {QStringLiteral("VAT_Rate"), money("19")},
                                                     {QStringLiteral("VAT_Amount"), money(l.vat)}});
}

} // namespace salestest
