#pragma once

// What the sales enquiry windows share besides the enquiry criteria: the
// customer list, the date kinds, the statement pieces of a delivery's
// number, user and customer, and opening a delivery in a new order window.

#include "shell/EnquiryCriteria.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <tuple>

class EnquiryDateRange;
class EnquirySql;
class EnquiryWindow;
class QCheckBox;
class QObject;
class QWidget;
class TDBDate;
class ZqDropdown;
class ZqLabel;

namespace modSalesEnquiry {

using EnquiryCriteria::BoundText;
using EnquiryCriteria::Label;
using EnquiryCriteria::NewDateRange;
using EnquiryCriteria::Place;
using EnquiryCriteria::PlaceDateRange;
using EnquiryCriteria::SetDateRangeCaptions;
using EnquiryCriteria::SetupCountries;
using EnquiryCriteria::SwitchDateRange;
using EnquiryCriteria::Text;

// The captions of the delivery criteria (customer, delivery address,
// country, status labels and the returns switch).
void SetDeliveryCaptions(ZqLabel* lblCustomer, ZqLabel* lblDeliveryAddress, ZqLabel* lblCountry, ZqLabel* lblStatus,
                         QCheckBox* chkReturns);

// The cached customers (account name, account shown "@.@@@@@@"), nothing chosen.
void SetupCustomers(ZqDropdown* zqddCustomers);

// The date kinds: "Order Date" (0) and "Despatch Date" (2), the code column
// bound and hidden.
void SetupDateKinds(ZqDropdown* zqddDates);
// Both boxes accept no date after the server's today; To is today, From the
// 1 January before it. Today; raises when the server's date is not read.
QDate SetYearToDate(TDBDate* c1DateFrom, TDBDate* c1DateTo);

// The select items of a delivery: its row key Order_Number_Sub_Id (the sub
// id appended without leading zeros), OrderNumberSubId (YY-NNNNNN-SS) and
// the ordering user QLA_User_Id ("Web" for web orders), each with its alias.
QString RowKeyItem(bool sqlServer);
QString OrderNumberItem(bool sqlServer);
QString OrderedByItem(bool sqlServer);
// Returned: the net value returned against the delivery's invoice (of the
// line's product with perProduct), Null without returns; 0 when not asked.
QString ReturnedItem(const QString& ownSchema, bool asked, bool perProduct);
// "From" with Order_Sub OS and its Orders O, Users U, Countries C and the
// accounting account E joined left.
QString DeliveryFrom(const QString& ownSchema);

// With a customer chosen: " And O.Account = ?" (the account without its
// points) and the chosen delivery address (-1: the order's invoice
// address); false without a customer.
bool AndCustomer(EnquirySql& sql, const ZqDropdown* zqddCustomers, const ZqDropdown* zqddDeliveryAddress);

// A delivery's address on one line: CR LF as ", ".
void JoinAddressLines(QString& address);

// The title line of the chosen customer (label, blank, name), its delivery
// address (when one is chosen) in column 4.
QStringList CustomerTitleLine(const ZqLabel* lblCustomer, const ZqDropdown* zqddCustomers,
                              const ZqLabel* lblDeliveryAddress, const ZqDropdown* zqddDeliveryAddress);

// A new order window with the enquiry as its ParentForm, asked to open the
// delivery; shown when it did, else dropped. The busy pointer while it opens.
void OpenDelivery(EnquiryWindow& enquiry, const QString& orderNumber, int orderSubId, int editMode);

} // namespace modSalesEnquiry
