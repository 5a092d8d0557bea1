#pragma once

// The rules of the purchase order window's supplier, delivery and status
// pages, apart from the window: what a supplier record shows, the status
// description under the status list, the delivery address and the texts of
// the summary strip.

#include "core/modGraphics.h"
#include "platform/ado/Recordset.h"

#include <QString>

namespace purchpages {

// What the supplier page shows of a supplier: a column of its own Suppliers
// row, when not Null, wins over the accounting value.
struct SupplierDetails {
    QString address;  // the order's purchasing address (lines joined by "\n")
    QString contact;
    QString telephone;
    QString fax;
    QString email;
    QString country;  // a country code
    QString currency; // empty: the supplier has none ("99", or a code not in the currency table)
    QString accrual;  // the accrual account, trimmed
    int status = 0;   // the accounting account's status (1 active, 2 closed, 3 inactive)
};

// The details of the supplier record's current row (as modLDX::GetAccount
// reads it for a supplier), texts through the character translation.
SupplierDetails SupplierFromRecord(ado::Recordset& supplier);

struct StatusDescription {
    QString text;
    modGraphics::Colour fore = 0;
};

// The description of the chosen status against the order's status as
// loaded; `name` is the chosen status's name.
StatusDescription DescribeStatus(int chosen, int original, const QString& name);

// A text for a summary label: "&" doubled (the label shows one) and every
// line break made ", ".
QString SummaryText(const QString& text);

// The delivery address of an order: the company's stored address, and a last
// line naming the home country (homeCountryName) when the supplier's country
// is another one (letter case ignored; no supplier country is none).
QString DeliveryAddress(const QString& stored, const QString& companyCountry, const QString& supplierCountry,
                        const QString& homeCountryName);

} // namespace purchpages
