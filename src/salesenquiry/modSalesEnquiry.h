#pragma once

// What the sales enquiry windows share: captions by language key, the
// customer and country lists, the date range switch, the statement pieces
// of a delivery's number, user and customer, and opening a delivery in a
// new order window.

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

// LGS of the key with the English default, or with ":" appended.
QString Text(const char* key, const char* english);
QString Label(const char* key, const char* english);
// The bound value as text, empty when nothing is chosen.
QString BoundText(const ZqDropdown* dropdown);

// The captions of the date range ("Date Range On", "to", the weekday names
// of both calendars) and of the delivery criteria (customer, delivery
// address, country, status labels and the returns switch).
void SetDateRangeCaptions(QCheckBox* chkDates, ZqLabel* lblTo, TDBDate* c1DateFrom, TDBDate* c1DateTo);
void SetDeliveryCaptions(ZqLabel* lblCustomer, ZqLabel* lblDeliveryAddress, ZqLabel* lblCountry, ZqLabel* lblStatus,
                         QCheckBox* chkReturns);

// Places a criteria control by its design place in twips.
void Place(QWidget* control, int left, int top, int width, int height);
// Places the date range's controls from the left edge, the check box at
// `top` and the kind and dates under it (twips).
void PlaceDateRange(QCheckBox* chkDates, ZqDropdown* zqddDates, TDBDate* c1DateFrom, ZqLabel* lblTo, TDBDate* c1DateTo,
                    int top);

// The cached customers (account name, account shown "@.@@@@@@") and the
// countries (home first, then by name), nothing chosen.
void SetupCustomers(ZqDropdown* zqddCustomers);
void SetupCountries(ZqDropdown* zqddCountries);

// The controls of a date range in `parent`, by their names: chkDates, the
// date kind zqddDates (a choice required), c1DateFrom, lblTo (aligned
// right) and c1DateTo, with the From/To coupling (owned by `owner`).
std::tuple<QCheckBox*, ZqDropdown*, TDBDate*, ZqLabel*, TDBDate*, EnquiryDateRange*> NewDateRange(QWidget* parent,
                                                                                                   QObject* owner);
// The date kinds: "Order Date" (0) and "Despatch Date" (2), the code column
// bound and hidden.
void SetupDateKinds(ZqDropdown* zqddDates);
// Both boxes accept no date after the server's today; To is today, From the
// 1 January before it. Today; raises when the server's date is not read.
QDate SetYearToDate(TDBDate* c1DateFrom, TDBDate* c1DateTo);

// The date type and both dates usable exactly while the box is ticked
// (EnableControl not forced); the box's state.
bool SwitchDateRange(const QCheckBox* chkDates, ZqDropdown* zqddDates, TDBDate* c1DateFrom, TDBDate* c1DateTo);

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
