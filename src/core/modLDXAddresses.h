#pragma once

// Address blocks from address rows, the country questions of addresses and
// VAT (address format, EC membership, VAT destination, names, the home
// country) and the delivery-address and buyer dropdowns of the enquiry
// windows.

#include "platform/ado/Recordset.h"

#include <QString>

class QWidget;

namespace modLDX {

// VAT destination types.
enum DestinationTypes { dtInland = 0, dtIntraEC = 1, dtExport = 2 };

// Appends the trimmed line after a line break; an empty line changes nothing.
void AppendAddressLine(QString& block, const QString& line);
// The block of an address row's values in the country's address format:
// 0 town and postcode on lines of their own (also for unknown formats),
// 1 "postcode town" on one line.
QString BuildAddressText(const QString& address1, const QString& address2, const QString& address3,
                         const QString& town, const QString& postcode, const QString& country,
                         const QString& countryCode);
// The block of the current row (ADDRESS_1-3, Town, Postcode, Country,
// Country_Code), character-translated; empty at BOF or EOF.
QString FormatDeliveryAddress(ado::Recordset& rs);

int GetAddressFormat(const QString& countryCode);
bool IsECCountry(const QString& countryCode);
// dtInland, dtIntraEC (an EC customer whose VAT number does not carry the
// home country's prefix) or dtExport.
int GetDestinationType(const QString& country, const QString& vatNumber);
// The accounting name of the country (shared table "TA"), character-translated.
QString GetCountryName(const QString& countryCode);
QString GetHomeCountryCode();
// The Code of the country's row of Countries (else "XE", else the home
// country), or that row's Address_Format with wantFormat.
QString ResolveCountryCode(const QString& countryCode, bool wantFormat);

// Fill the window's zqddDeliveryAddress with the addresses of the customer
// chosen in its zqddCustomers: the returns' addresses, or the orders'
// (and the customer's buyers into zqddBuyer with withBuyers).
void PopulateReturnDeliveryAddresses(QWidget* window);
void PopulateOrderDeliveryAddresses(QWidget* window, bool withBuyers = false);

} // namespace modLDX
