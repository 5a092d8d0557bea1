/*
 * Turns a supplier record, a status choice and stored addresses into the texts the order window
 * displays. SupplierFromRecord settles each detail separately between the supplier's own column
 * and the accounting one, so a result may mix both sources. The other functions work on their
 * arguments alone, and nothing is kept between calls.
 */
#include "purchasing/modPurchOrderPages.h"

#include "core/modCacheLookup.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXCurrencies.h"
#include "masters/modAccountRecord.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"

namespace purchpages {

namespace {

QVariant value(ado::Recordset& rs, const char* field) { return rs.Fields(QString::fromLatin1(field)).Value(); }

QString text(ado::Recordset& rs, const char* field) { return modDatabase::NullToString(value(rs, field)); }

// The own column when it is not Null, else the accounting one.
QString ownElse(ado::Recordset& rs, const char* own, const char* accounting)
{
    const QVariant v = value(rs, own);
    return modDatabase::IsNull(v) ? text(rs, accounting) : modDatabase::NullToString(v);
}

} // namespace

// The record must stand on a row and carry both the own and the accounting columns, since values
// are read by field name from the current row.
SupplierDetails SupplierFromRecord(ado::Recordset& supplier)
{
    SupplierDetails d;
    const QVariant edited = value(supplier, "Edited_Address");
    // An edited address replaces the accounting address as a whole; the two are never merged line
    // by line.
    d.address = modDatabase::IsNull(edited)
                    ? modAccountRecord::AddressText(supplier, QStringLiteral("QLA_Postcode"), QStringLiteral("QLA_Country"))
                    : modCacheLookup::ReadTranslated(modDatabase::NullToString(edited));
    d.contact = modCacheLookup::ReadTranslated(ownElse(supplier, "Contact_Name", "QLA_Contact_Name"));
    d.telephone = ownElse(supplier, "Telephone", "QLA_Telephone");
    d.fax = ownElse(supplier, "Fax", "QLA_Fax");
    const QVariant email = value(supplier, "Email");
    // Only the supplier's own e-mail goes through the translation, whereas the contact name above
    // is translated from either source.
    d.email = modDatabase::IsNull(email) ? text(supplier, "Email_QLA") : modCacheLookup::ReadTranslated(email.toString());
    const QVariant country = value(supplier, "Country_Code");
    // The own column already holds a country code, while the accounting value has to be resolved
    // to one first.
    d.country = modDatabase::IsNull(country) ? modLDX::ResolveCountryCode(text(supplier, "QLA_Country"), false)
                                             : modCacheLookup::ReadTranslated(country.toString());
    const QVariant currency = value(supplier, "Currency");
    d.currency = (modDatabase::IsNull(currency) ? modLDX::GetCurrencyFromCode(text(supplier, "Currency_Code"))
                                                : currency.toString())
                     .trimmed();
    d.accrual = text(supplier, "QLA_Accrual_Account").trimmed();
    d.status = int(modDatabase::NullToLong(value(supplier, "Status")));
    return d;
}

// The order of the tests matters. Moving from 0 to 10 is progress, but -100 and -10 are tested
// before equality, so an order already cancelled reads "will be Cancelled!" and not "will remain".
// What is left is a step back, such as 20 to 10. This gives only the wording and colour and stops
// nothing.
StatusDescription DescribeStatus(int chosen, int original, const QString& name)
{
    const modGraphics::Colour green = modGraphics::RGB(0, 160, 0), red = modGraphics::RGB(230, 0, 0);
    if (chosen > original)
        return {GetLanguageString(QStringLiteral("Order0018"), QStringLiteral("This Order will progress to:"))
                    + QStringLiteral("  ") + name,
                green};
    if (chosen == -100)
        return {GetLanguageString(QStringLiteral("Order0020"), QStringLiteral("This Order will be Cancelled!")), red};
    if (chosen == -10)
        return {GetLanguageString(QStringLiteral("POrder0120"), QStringLiteral("This Order will be Aborted!")), red};
    if (chosen == original)
        return {GetLanguageString(QStringLiteral("Order0023"), QStringLiteral("The Order will remain:"))
                    + QStringLiteral("  ") + name,
                modGraphics::SystemColour(18)};
    return {GetLanguageString(QStringLiteral("Order0021"), QStringLiteral("The Order may not return to an earlier stage.")),
            red};
}

QString SummaryText(const QString& text)
{
    QString t = text;
    t.replace(u'&', QStringLiteral("&&"));
    // The pair goes before the single characters; otherwise one Windows line break would turn into
    // two separators, "A, , B" instead of "A, B".
    t.replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    t.replace(u'\n', QStringLiteral(", "));
    t.replace(u'\r', QStringLiteral(", "));
    return t;
}

QString DeliveryAddress(const QString& stored, const QString& companyCountry, const QString& supplierCountry,
                        const QString& homeCountryName)
{
    const QString supplier = supplierCountry.trimmed();
    // Both codes are trimmed and compared without case, so " gb " matches "GB" and the stored
    // address comes back unchanged.
    if (supplier.isEmpty() || supplier.compare(companyCountry.trimmed(), Qt::CaseInsensitive) == 0)
        return stored;
    return stored + u'\n' + homeCountryName;
}

} // namespace purchpages
