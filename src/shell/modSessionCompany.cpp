/*
 * Keeps three company strings in one function-local static that the getters copy out and the
 * setters overwrite; until a setter runs, or after a clear, they read as empty strings.
 */
#include "shell/modSessionCompany.h"

namespace modSessionCompany {

namespace {
struct Values {
    QString address, country, vatRegNo;
};
Values& values()
{
    static Values v;
    return v;
}
} // namespace

QString CompanyAddress() { return values().address; }
void SetCompanyAddress(const QString& address) { values().address = address; }
QString CompanyCountry() { return values().country; }
void SetCompanyCountry(const QString& country) { values().country = country; }
QString CompanyVATRegNo() { return values().vatRegNo; }
void SetCompanyVATRegNo(const QString& number) { values().vatRegNo = number; }
void ClearCompanyValues() { values() = Values(); }

} // namespace modSessionCompany
