#include "InvoiceOrder.h"

#include "DemoLetterheads.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

namespace ldxbench {

// One invoiced order sub of 100 lines at two VAT rates, written through the data layer.
void writeInvoiceOrder(ado::Connection& cn, const QString& company, const QString& Order, int Lines)
{
    QSqlQuery customers = cn.run(QStringLiteral("Select Account From KVN.Customers Where Company = ? Order By Account"), {company});
    customers.next();
    const QString account = customers.value(0).toString();
    QStringList codes;
    QSqlQuery products = cn.run(QStringLiteral("Select Product_Code From KVN.Products Where Company = ? Order By Product_Code"),
                                {company});
    while (codes.size() < Lines && products.next())
        codes << products.value(0).toString();
    const QDateTime at(QDate(2026, 11, 2), QTime(10, 0));
    cn.BeginTrans();
    ado::Command(&cn, QStringLiteral("Insert Into KVN.Orders (Company, Order_Number, Account, Invoice_Address, Buyer_Name, "
                                     "PO_Ref, Hide_Line_Prices, Order_Date, Ordered_By, Language_Id) "
                                     "Values (?, ?, ?, ?, ?, ?, 0, ?, 1, 1)"))
        .Execute({company, Order, account, QStringLiteral("Benchmark Customer\r\nTeststraße 1\r\n20095 Hamburg"),
                  QStringLiteral("A. Buyer"), QStringLiteral("PO-4711"), at});
    Money net;
    Money vat19, vat7, net19, net7;
    ado::Command line(&cn, QStringLiteral("Insert Into KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, "
                                          "Order_Line_Id, Product_Code, Quantity, Discount, Unit_Price, Line_Value, "
                                          "VAT_Code, VAT_Rate, Comments) Values (?, ?, 1, ?, ?, ?, 0, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < codes.size(); ++i) {
        const bool reduced = i % 10 == 9;
        const Money qty = Money::fromInt(1 + i % 7);
        const Money price = Money::fromRaw(15000 + 2500 * (i % 13));
        const Money value = (qty * price).round(2);
        (reduced ? net7 : net19) += value;
        net += value;
        line.Execute({company, Order, i + 1, codes[i], QVariant::fromValue(qty), QVariant::fromValue(price),
                      QVariant::fromValue(value), reduced ? QStringLiteral("02") : QStringLiteral("01"),
                      QVariant::fromValue(Money::fromInt(reduced ? 7 : 19)),
                      i % 5 == 0 ? QVariant(QStringLiteral("Line note %1").arg(i + 1)) : QVariant()});
    }
    vat19 = (net19 * Money::fromInt(19) / 100).round(2);
    vat7 = (net7 * Money::fromInt(7) / 100).round(2);
    ado::Command vat(&cn, QStringLiteral("Insert Into KVN.Order_Sub_VAT (Company, Order_Number, Order_Sub_Id, VAT_Rate, "
                                         "Net_Amount, VAT_Amount) Values (?, ?, 1, ?, ?, ?)"));
    vat.Execute({company, Order, 19.0, QVariant::fromValue(net19), QVariant::fromValue(vat19)});
    vat.Execute({company, Order, 7.0, QVariant::fromValue(net7), QVariant::fromValue(vat7)});
    ado::Command(&cn, QStringLiteral("Insert Into KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, "
                                     "Delivery_Address, Total_Line_Value, Freight_Cost, Invoice_Net, VAT, Invoice_Total, "
                                     "Currency, Invoice_Number, Invoice_Date, Due_Date, Payment_Terms) "
                                     "Values (?, ?, 1, 100, ?, ?, 0, ?, ?, ?, 'EUR', '900001', ?, ?, '30 days net')"))
        .Execute({company, Order, QStringLiteral("Benchmark Customer\r\nGoods In\r\n20095 Hamburg"), QVariant::fromValue(net),
                  QVariant::fromValue(net), QVariant::fromValue(vat19 + vat7), QVariant::fromValue(net + vat19 + vat7), at,
                  at.addDays(30)});
    cn.CommitTrans();
    DemoLetterheads::add(cn, company);
}

} // namespace ldxbench
