/*
 * Holds the parts that the sales enquiry windows share: filling and captioning the criteria
 * controls, pieces of the SQL text, title lines for an export, and opening a delivery. The SQL
 * pieces fit together through fixed aliases: DeliveryFrom introduces OS, O, U, C and E, and the
 * select items and AndCustomer refer to them, so an alias must be changed in all of them at once.
 * Where the two database dialects differ, a flag picks the expression while the column name stays
 * the same for the grid.
 */
#include "salesenquiry/modSalesEnquiry.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqLabel.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/EnquiryDateRange.h"
#include "shell/EnquirySql.h"
#include "shell/EnquiryWindow.h"
#include "shell/clsBusyPointer.h"

#include <QCheckBox>
#include <QMetaObject>

#include <stdexcept>

namespace modSalesEnquiry {

void SetDeliveryCaptions(ZqLabel* lblCustomer, ZqLabel* lblDeliveryAddress, ZqLabel* lblCountry, ZqLabel* lblStatus,
                         QCheckBox* chkReturns)
{
    lblCustomer->setCaption(Label("LitCustomer", "Customer"));
    lblDeliveryAddress->setCaption(Label("LitDeliveryAddress", "Delivery Address"));
    lblCountry->setCaption(Label("Order0038", "Deliver To"));
    lblStatus->setCaption(Label("LitOrderStatus", "Order Status"));
    chkReturns->setText(Text("LitSalesReturnsInclude", "Include Sales Returns Column"));
}

void SetupCustomers(ZqDropdown* dd) { EnquiryCriteria::SetupAccounts(dd, QStringLiteral("Customers")); }

void SetupDateKinds(ZqDropdown* zqddDates)
{
    // Each item is "caption;id" and the second column is the bound one, so BoundValue gives "0" or
    // "2". The callers set and compare these ids as text.
    zqddDates->Clear();
    zqddDates->setColumns(2);
    zqddDates->setColKey(0, QStringLiteral("Caption"));
    zqddDates->setColKey(1, QStringLiteral("Id"));
    zqddDates->setBoundColumn(QStringLiteral("1"));
    zqddDates->AddItem(Text("Order0055", "Order Date") + QStringLiteral(";0"));
    zqddDates->AddItem(Text("Order0015", "Despatch Date") + QStringLiteral(";2"));
    zqddDates->setColHidden(QStringLiteral("Id"), true);
}

QDate SetYearToDate(TDBDate* c1DateFrom, TDBDate* c1DateTo)
{
    const QDate today = modDatabase::GetServerDateTime().date();
    // Checked before any box is touched, so a failed read leaves both dates as they were.
    if (!today.isValid())
        throw std::runtime_error("The server's date could not be read.");
    const QVariant latest = QDateTime(today, QTime(0, 0));
    // The maximum is raised before the value is set: when a kept window is loaded again on a later
    // day, the old maximum would still lie before the new date. On 15 March 2024 the range becomes
    // 1 January to 15 March 2024.
    c1DateTo->setMaxDate(latest);
    c1DateTo->setValue(latest);
    c1DateFrom->setMaxDate(latest);
    c1DateFrom->setValue(QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)));
    return today;
}

QString RowKeyItem(bool sqlServer)
{
    // Joins the two numbers without separator or padding: order 24001234 with sub id 7 gives
    // 240012347. This is a key for the row, while OrderNumberItem builds the form to read.
    return (sqlServer ? QStringLiteral("CONVERT(varchar,OS.Order_Number) + CONVERT(varchar,OS.Order_Sub_Id)")
                      : QStringLiteral("OS.Order_Number || OS.Order_Sub_Id"))
           + QStringLiteral(" As Order_Number_Sub_Id");
}

QString OrderNumberItem(bool sqlServer)
{
    // Order 24001234 with sub id 7 reads 24-001234-07. Only the padding differs between the
    // branches: the first puts '00' before the 7 and keeps the last two characters of '007'.
    return QStringLiteral("substr(OS.Order_Number, 1, 2) || '-' || substr(OS.Order_Number, 3, 6) || '-' || ")
           + (sqlServer ? QStringLiteral("RIGHT(REPLICATE('0', 2) + TO_CHAR(OS.Order_Sub_Id), 2)")
                        : QStringLiteral("LPAD(TO_CHAR(OS.Order_Sub_Id), 2, '0')"))
           + QStringLiteral(" As OrderNumberSubId");
}

QString OrderedByItem(bool sqlServer)
{
    // User 0 stands for a web order and has its own text. For other ids the name comes from the
    // left-joined Users, so an unknown user gives Null and the row stays.
    return (sqlServer ? QStringLiteral("CASE O.Ordered_By WHEN 0 THEN 'Web' ELSE U.QLA_User_Id END")
                      : QStringLiteral("DECODE(O.Ordered_By,0,'Web',U.QLA_User_Id)"))
           + QStringLiteral(" As QLA_User_Id");
}

QString ReturnedItem(const QString& own, bool asked, bool perProduct)
{
    // The constant keeps the Returned column in the result, so the grid finds it whether or not
    // returns were asked for.
    if (!asked)
        return QStringLiteral("0 As Returned");
    // Correlated with the outer row by company and invoice number; a delivery without return lines
    // gives Null, not 0. With perProduct the caller must also join the order lines as OSL, which
    // DeliveryFrom does not do.
    return QStringLiteral("(Select Sum(R.Line_Value) From ") + own
           + QStringLiteral(".Return_Lines R Where R.Company = OS.Company And R.Invoice_Number = OS.Invoice_Number")
           + (perProduct ? QStringLiteral(" And R.Product_Code = OSL.Product_Code"
                                          " Group By R.Company, R.Invoice_Number, R.Product_Code) As Returned")
                         : QStringLiteral(" Group By R.Company, R.Invoice_Number) As Returned"));
}

QString DeliveryFrom(const QString& own)
{
    // Left joins keep a delivery whose order, user or country is not found. The schema name is
    // pasted into the text because SQL cannot bind an identifier.
    return QStringLiteral(" From ") + own + QStringLiteral(".Order_Sub OS Left Join ") + own
           + QStringLiteral(".Orders O On OS.Company = O.Company And OS.Order_Number = O.Order_Number Left Join ") + own
           + QStringLiteral(".Users U On O.Ordered_By = U.User_Id Left Join ") + own
           + QStringLiteral(".Countries C On OS.Country_Code = C.Code"
                            " Left Join VOLMAR.KRTG01 E On E.G01_DBKey = O.Company || O.Account || '00'");
}

bool AndCustomer(EnquirySql& sql, const ZqDropdown* zqddCustomers, const ZqDropdown* zqddDeliveryAddress)
{
    QString account = BoundText(zqddCustomers);
    // An address counts only together with its customer, so without an account nothing is appended
    // and the caller learns it from false.
    if (account.isEmpty())
        return false;
    sql.AndEquals(QStringLiteral("O.Account"), account.remove(u'.'));
    if (const QString address = BoundText(zqddDeliveryAddress); !address.isEmpty()) {
        // The entry "-1" is no address number: it asks for deliveries that went to the order's own
        // invoice address, so two columns are compared and nothing is bound.
        if (address == QLatin1String("-1"))
            sql.Append(QStringLiteral(" And OS.Delivery_Address = O.Invoice_Address"));
        else
            sql.AndEquals(QStringLiteral("OS.Delivery_Address"), address);
    }
    return true;
}

// "1 High Street\r\nLeeds" becomes "1 High Street, Leeds"; a lone \n is left as it is.
void JoinAddressLines(QString& address) { address.replace(QStringLiteral("\r\n"), QStringLiteral(", ")); }

QStringList CustomerTitleLine(const ZqLabel* lblCustomer, const ZqDropdown* zqddCustomers,
                              const ZqLabel* lblDeliveryAddress, const ZqDropdown* zqddDeliveryAddress)
{
    QStringList line{lblCustomer->Caption() + u' ' + zqddCustomers->Text()};
    if (!BoundText(zqddDeliveryAddress).isEmpty()) {
        // The address belongs in the fifth cell, so the line is filled with empty cells up to that
        // index first. Without an address the line keeps its single cell.
        while (line.size() < 5)
            line.append(QString());
        line[4] = lblDeliveryAddress->Caption() + u' ' + zqddDeliveryAddress->Text();
    }
    return line;
}

void OpenDelivery(EnquiryWindow& enquiry, const QString& orderNumber, int orderSubId, int editMode)
{
    QWidget* order = nullptr;
    bool opened = false;
    {
        clsBusyPointer busy;
        order = enquiry.OpenDocument(QStringLiteral("frmSalesOrders"));
        if (!order)
            return;
        // The window is known only as a QWidget, so the method is found by name at run time and
        // its signature must match these argument types exactly. A failed call leaves opened
        // false. The direct connection is what makes the return value available here.
        QMetaObject::invokeMethod(order, "OpenExistingOrder", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                  Q_ARG(QString, orderNumber), Q_ARG(int, orderSubId), Q_ARG(int, editMode));
    }
    // The busy pointer ended with the block above, before the window appears. A window that did
    // not open its order was never shown and is deleted here.
    if (opened)
        modAppPublic::ShowForm(order);
    else
        delete order;
}

} // namespace modSalesEnquiry
