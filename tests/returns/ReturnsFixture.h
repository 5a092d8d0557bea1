#pragma once

// Deliveries and returns of company 001 written for the returns window's
// tests, on a session whose trading history is taken away first (the
// demo's history is looked at by the picture tests only), and the steps of
// a new return in the window.

#include "SalesPages.h"
#include "SalesSession.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "core/modGetRS.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"
#include "returns/frmSalesReturns.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

// The window's own state that only opening a saved return writes, set
// directly for a test.
class SalesReturnTestAccess {
public:
    explicit SalesReturnTestAccess(frmSalesReturns& window) : w(window) {}
    void setEditMode(int mode) { w.mlngEditMode = mode; }
    void setReturnNumber(const QString& n) { w.mstrReturnNumber = n; }
    void setOpenedExisting(bool on) { w.mblnOpenedExisting = on; }
    bool activated() const { return w.mblnActivated; }

private:
    frmSalesReturns& w;
};

namespace returnstest {

using salestest::SalesSession;

inline const QString Stadtwerke = QStringLiteral("1000120");
inline const QString Gymnasium = QStringLiteral("1000130");
inline const QString AlpenBuero = QStringLiteral("1000160");   // Austria
inline const QString PetersenOnHold = QStringLiteral("1000210"); // credit type 99, the company's hold type
inline const QString ClosedAccount = QStringLiteral("1000230");
inline const QString InactiveAccount = QStringLiteral("1000260");

inline const QString Works = QStringLiteral("Stadtwerke Lüneburg GmbH\r\nAm Alten Eisenwerk 2\r\n21339 Lüneburg");
inline const QString Depot = QStringLiteral("Betriebshof Ost\r\nBockelmannstraße 5\r\n21337 Lüneburg");

inline QString kvn(SalesSession& s, const char* table) { return s.db().tableName(QStringLiteral("KVN.") + QLatin1String(table)); }

inline QVariant money(const char* v) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(v))); }

// The session's documents gone: only what a test writes is there.
inline void clearHistory(SalesSession& s)
{
    for (const char* t : {"Return_Lines", "Return_VAT", "Returns", "Order_Sub_Lines", "Order_Sub_VAT", "Order_Sub", "Orders"})
        s.db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001'").arg(kvn(s, t)));
}

struct Line {
    const char* code;
    const char* qty = "1";
    const char* price = "10";
    const char* gross = nullptr; // Unit_Price_Gross; none when null
    const char* rate = "19";
    const char* discount = "0";
    const char* weight = nullptr;
    const char* revenue = "4010000"; // Revenue_Account
};

struct Delivery {
    QString order = QStringLiteral("26000101");
    int sub = 1;
    QString account = Stadtwerke;
    QString address = Works;
    int status = 100;
    QString invoice = QStringLiteral("000501");
    QDateTime ordered = QDateTime::currentDateTime().addMonths(-2);
    QString email = QStringLiteral("einkauf@stadtwerke.example");
    int invoiceType = 1;
    std::vector<Line> lines;
};

// Writes the order (once), the delivery and its lines.
inline void addDelivery(SalesSession& s, const Delivery& d)
{
    const QString co = QStringLiteral("001");
    if (!s.db()
             .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Order_Number = ?").arg(kvn(s, "Orders")),
                     {d.order})
             .toInt())
        s.db().insertRow(kvn(s, "Orders"), {{QStringLiteral("Company"), co},
                                            {QStringLiteral("Order_Number"), d.order},
                                            {QStringLiteral("Account"), d.account},
                                            {QStringLiteral("Order_Date"), d.ordered},
                                            {QStringLiteral("Ordered_By"), 1},
                                            {QStringLiteral("Email"), d.email}});
    s.db().insertRow(kvn(s, "Order_Sub"),
                     {{QStringLiteral("Company"), co},
                      {QStringLiteral("Order_Number"), d.order},
                      {QStringLiteral("Order_Sub_Id"), d.sub},
                      {QStringLiteral("Order_Sub_Status"), d.status},
                      {QStringLiteral("Delivery_Address"), d.address},
                      {QStringLiteral("Warehouse_Id"), 1},
                      {QStringLiteral("Country_Code"), QStringLiteral("DE")},
                      {QStringLiteral("Currency"), QStringLiteral("EUR")},
                      {QStringLiteral("Invoice_Type"), d.invoiceType},
                      {QStringLiteral("Invoice_Number"), d.status == 100 ? QVariant(d.invoice) : QVariant()},
                      {QStringLiteral("Invoice_Date"), d.status == 100 ? QVariant(d.ordered.addDays(3)) : QVariant()}});
    int id = 0;
    for (const Line& l : d.lines)
        s.db().insertRow(kvn(s, "Order_Sub_Lines"),
                         {{QStringLiteral("Company"), co},
                          {QStringLiteral("Order_Number"), d.order},
                          {QStringLiteral("Order_Sub_Id"), d.sub},
                          {QStringLiteral("Order_Line_Id"), ++id},
                          {QStringLiteral("Product_Code"), QString::fromLatin1(l.code)},
                          {QStringLiteral("Quantity"), money(l.qty)},
                          {QStringLiteral("Discount"), money(l.discount)},
                          {QStringLiteral("Unit_Price"), money(l.price)},
                          {QStringLiteral("Unit_Price_Gross"), l.gross ? money(l.gross) : QVariant()},
                          {QStringLiteral("Line_Value"), money(l.price)},
                          {QStringLiteral("Unit_Weight"), l.weight ? money(l.weight) : QVariant()},
                          {QStringLiteral("VAT_Code"), QStringLiteral("01")},
                          {QStringLiteral("Revenue_Account"), QString::fromLatin1(l.revenue)},
                          {QStringLiteral("Cost_Centre"), QStringLiteral("100")},
                          {QStringLiteral("VAT_Rate"), money(l.rate)}});
    modGetRS::ClearRecordsetCache();
}

// A saved return of the customer at the address: one line per (invoice, product, quantity).
struct ReturnedLine {
    QString invoice, order;
    int sub;
    const char* code;
    const char* qty;
};
inline void addReturn(SalesSession& s, const QString& number, const QString& account, const QString& address,
                      const std::vector<ReturnedLine>& lines)
{
    const QString co = QStringLiteral("001");
    s.db().insertRow(kvn(s, "Returns"), {{QStringLiteral("Company"), co},
                                         {QStringLiteral("Return_Number"), number},
                                         {QStringLiteral("Return_Date"), QDateTime::currentDateTime().addDays(-5)},
                                         {QStringLiteral("Returned_By"), 1},
                                         {QStringLiteral("Account"), account},
                                         {QStringLiteral("Delivery_Address"), address}});
    int id = 0;
    for (const ReturnedLine& l : lines)
        s.db().insertRow(kvn(s, "Return_Lines"), {{QStringLiteral("Company"), co},
                                                  {QStringLiteral("Return_Number"), number},
                                                  {QStringLiteral("Return_Line_Id"), ++id},
                                                  {QStringLiteral("Product_Code"), QString::fromLatin1(l.code)},
                                                  {QStringLiteral("Quantity"), money(l.qty)},
                                                  {QStringLiteral("Invoice_Number"), l.invoice},
                                                  {QStringLiteral("Order_Number"), l.order},
                                                  {QStringLiteral("Order_Sub_Id"), l.sub},
                                                  {QStringLiteral("Unit_Price"), money("1")},
                                                  {QStringLiteral("Line_Value"), money("1")},
                                                  {QStringLiteral("Return_Reason_Id"), 1}});
}

inline int taskState(frmSalesReturns& w, const char* key)
{
    return w.tasksSideBar->tasks()->Item(QString::fromLatin1(key))->State();
}

// The grid's open cell editor of that kind; editors closed before wait
// for their deletion beside it, hidden.
template <typename Editor>
Editor* cellEditor(FlexGrid& fg)
{
    for (Editor* e : fg.viewport()->findChildren<Editor*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// A new return on its customer step.
inline void newReturn(frmSalesReturns& w)
{
    w.Form_Load();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
}

// The user picks the customer; the address of a single one is taken.
inline void chooseCustomer(frmSalesReturns& w, const QString& account)
{
    salestest::userChooses(w.zqddCustomer, QStringLiteral("Account"), account);
}

// A new return on its products step for the customer (and an address when
// the customer has several).
inline void productsStep(frmSalesReturns& w, const QString& account, const QString& address = {})
{
    newReturn(w);
    chooseCustomer(w, account);
    if (!address.isEmpty())
        salestest::userChooses(w.zqddDeliveryAddress, QStringLiteral("Orig_Address"), address);
    w.cmdNext_Click();
}

// The shown rows of the returnable products: code, delivered and returned quantity.
inline std::vector<std::array<QString, 3>> shownProducts(frmSalesReturns& w)
{
    std::vector<std::array<QString, 3>> rows;
    FlexGrid& fg = *w.fgProductsAvail;
    for (int r = 1; r < fg.rows(); ++r)
        if (!fg.rowHidden(r))
            rows.push_back({fg.textMatrix(r, fg.colIndex(QStringLiteral("Product_Code"))),
                            fg.textMatrix(r, fg.colIndex(QStringLiteral("Available_Qty"))),
                            fg.textMatrix(r, fg.colIndex(QStringLiteral("Returned_Qty")))});
    return rows;
}

// A multi-line box's text with the stored CR LF line breaks.
inline QString crlf(const QPlainTextEdit* box) { return box->toPlainText().replace(u'\n', QLatin1String("\r\n")); }

// A cell of the return-lines grid by key.
inline QString cell(frmSalesReturns& w, int row, const char* key)
{
    return w.fgProductsReturned->textMatrix(row, w.fgProductsReturned->colIndex(QString::fromLatin1(key)));
}

// Adds the product as the user does with the list's current row and the button.
inline void addProduct(frmSalesReturns& w, const QString& code)
{
    FlexGrid& fg = *w.fgProductsAvail;
    const int r = fg.findRow(code, 1, fg.colIndex(QStringLiteral("Product_Code")), true, true);
    ASSERT_GE(r, 1) << code.toStdString();
    fg.setRow(r);
    w.cmdAddToReturn_Click();
}

} // namespace returnstest
