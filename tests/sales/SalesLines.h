#pragma once

// Helpers of the products page tests: a new order of a demo customer on
// page OrderWhat, extra products, and lines put into the lines grid as
// opening a stored order does.

#include "SalesPages.h"

#include "core/modGraphics.h"
#include "platform/grid/FlexGrid.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMap>

namespace salestest {

// The current row's back colour: 35 % of the highlight, 65 % of the window colour.
inline QColor tint()
{
    return modGraphics::ToQColor(modGraphics::BlendColours(modGraphics::SystemColour(13), 35, modGraphics::SystemColour(5)));
}

// A product of company 001 (group, status, for sale, weight, price rule).
inline void addProduct(const ldxtest::TestDatabase& db, const QString& code, const QString& name, int group = 4,
                       int status = 1, int forSale = 1, const QVariant& weight = 0.5, int allowPrice = 0)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Company, Product_Code, Product_Name, Product_Group_Id, Language_Id, Status,"
                           " Issue_Unit_Id, Unit_Weight, For_Sale, For_Purchase, Webshop_Product, Allow_Order_Price)"
                           " VALUES ('001', ?, ?, ?, 1, ?, 1, ?, ?, 1, 0, ?)")
                .arg(db.tableName(QStringLiteral("KVN.Products"))),
            {code, name, group, status, weight, forSale, allowPrice});
}

// A price of band `band` from `start`.
inline void addPrice(const ldxtest::TestDatabase& db, const QString& code, const QString& band, const QDateTime& start,
                     double price)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Company, Product_Code, Price_Band, Start_Date, Price, UPDATED_BY, UPDATED_AT)"
                           " VALUES ('001', ?, ?, ?, ?, 1, ?)")
                .arg(db.tableName(QStringLiteral("KVN.Product_Prices"))),
            {code, band, start, price, start});
}

// A new order of the customer, moved on to page OrderWhat.
inline void toProductsPage(frmSalesOrders& w, const QString& account = HansaNoAddresses)
{
    newOrderWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), account);
    w.txtPORef->setText(QStringLiteral("PO-4711"));
    w.cmdNext_Click();
    w.cmdNext_Click();
}

// A new order's window at the pictures' size, moved on to page OrderWhat.
inline void pictureProductsPage(frmSalesOrders& w)
{
    pictureWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), HansaNoAddresses);
    w.txtPORef->setText(QStringLiteral("PO-4711"));
    w.cmdNext_Click();
    w.cmdNext_Click();
}

// The texts of one column of a grid's data rows (the lines grid without its filler row).
inline QStringList columnTexts(const FlexGrid& fg, const QString& key, int end = -1)
{
    QStringList t;
    const int c = fg.colIndex(key);
    for (int r = 1; r < (end < 0 ? fg.rows() : end); ++r)
        t << fg.textMatrix(r, c);
    return t;
}

// The keys of the grid's columns in display order, the shown ones first.
inline QStringList shownKeys(const FlexGrid& fg)
{
    QStringList k;
    for (int c = 0; c < fg.cols(); ++c)
        if (!fg.colHidden(c))
            k << fg.colKey(c);
    return k;
}

// Puts a line into the lines grid above its filler row: the catalogue's
// product data, then the given cells by key.
inline int addLine(frmSalesOrders& w, const QString& code, const QMap<QString, QString>& cells)
{
    FlexGrid& fg = *w.fgProductsOrdered;
    FlexGrid& avail = *w.fgProductsAvail;
    QStringList texts;
    for (int c = 0; c < fg.cols(); ++c)
        texts << QString();
    texts[fg.colIndex(QStringLiteral("Product_Code"))] = code;
    const int r = avail.findRow(code, 1, avail.colIndex(QStringLiteral("Product_Code")), true, true);
    if (r > 0)
        for (const char* k : {"Product_Group_Id", "Product_Group_Name", "Product_Name", "Allow_Order_Price",
                              "Unit_Weight", "Is_Service", "Revenue_Account"}) {
            const QString key = QString::fromLatin1(k);
            texts[fg.colIndex(key)] = avail.textMatrix(r, avail.colIndex(key));
        }
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        texts[fg.colIndex(it.key())] = it.value();
    const int row = fg.rows() - 1;
    fg.addItem(texts.join(u'\t'), row);
    return row;
}

// The row of a status in the status grid (-1 when none).
inline int statusRow(const FlexGrid& fg, int id)
{
    return fg.findRow(QString::number(id), fg.fixedRows(), fg.colIndex(QStringLiteral("Id")), true, true);
}

// The user chooses a status on the status page.
inline void choose(frmSalesOrders& w, int id)
{
    const int r = statusRow(*w.fgOrderStatus, id);
    ASSERT_GE(r, 0) << id;
    w.fgOrderStatus->setRow(r);
}

// A new order of the customer on the status page (customer with a PO
// reference, the first warehouse, one priced line of 19 %).
inline void toStatusPage(frmSalesOrders& w, const QString& account = HansaNoAddresses)
{
    toProductsPage(w, account);
    addLine(w, QStringLiteral("PAP-A4-80"),
            {{"Ordered_Qty", "2"}, {"Unit_Price_Net", "4.96"}, {"VAT_Code", "01"}, {"VAT_Rate", "19"}, {"Discount", "0"}});
    w.cmdNext_Click();
}

} // namespace salestest
