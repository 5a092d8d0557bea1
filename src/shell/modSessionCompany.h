#pragma once

// The session values about the company that the main window's load sets
// from the company's accounting record (its name is modSession's
// SessionCompanyName); read by the screens for the rest of the session.

#include <QString>

namespace modSessionCompany {

// The address block: lines joined by carriage return and line feed.
QString CompanyAddress();
void SetCompanyAddress(const QString& address);
QString CompanyCountry();
void SetCompanyCountry(const QString& country);
// The VAT number as prefix, blank, number.
QString CompanyVATRegNo();
void SetCompanyVATRegNo(const QString& number);

void ClearCompanyValues();

} // namespace modSessionCompany
