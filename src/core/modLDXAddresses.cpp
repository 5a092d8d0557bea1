/*
 * Builds multi-line address blocks, answers country questions from cached tables and fills the
 * delivery-address and buyer dropdowns of a window. A block takes its line order from the
 * country's address format and is assembled through one helper that drops blank lines. The VAT
 * destination combines the home country with the EC status of both countries. The dropdown
 * routines find their controls by name, reset the address list and pass a query of invoice and
 * delivery addresses to a common filler, which removes repeats and enables the list only when it
 * has entries.
 */
#include "core/modLDXAddresses.h"

#include "core/modAppPublic.h"
#include "core/modAppPublicQLA.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXAccounts.h"
#include "core/modSession.h"
#include "core/modTrace.h"

#include "controls/binding/ZqDropdown.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QWidget>

namespace modLDX {

namespace {

using modCacheLookup::FindEquals;
using modCacheLookup::Rows;

ado::RecordsetPtr countries()
{
    return Rows(QStringLiteral("Countries"));
}

// The window's dropdown of that name, as late binding would reach it.
ZqDropdown& dropdown(QWidget* window, const char* name)
{
    // A null window and a missing control raise the same error, so callers get a reference and
    // need no null test.
    ZqDropdown* dd = window ? window->findChild<ZqDropdown*>(QLatin1String(name)) : nullptr;
    if (!dd)
        throw LdxError(438, QLatin1String(name), QStringLiteral("Object doesn't support this property or method"));
    return *dd;
}

void enable(ZqDropdown& dd, bool on)
{
    // The control and its enabled flag are set together so that the two cannot disagree.
    modAppPublic::EnableControl(&dd, on, false);
    dd.setEnabledFlag(on);
}

void resetAddressList(ZqDropdown& dd)
{
    dd.Clear();
    dd.setColumns(3);
    // Columns count from 0, so of three columns the bound one is 2, which holds the whole address.
    // This has to run before fillAddressList, which adds entries of three parts and hides whatever
    // column is bound.
    dd.setBoundColumn(QString::number(dd.Columns() - 1));
}

// The invoice-address entry and each other delivery address once, from rows
// of Invoice_Address and Delivery_Address; the list is enabled when it has
// entries, its bound column (the whole address) hidden.
void fillAddressList(ZqDropdown& dd, const QString& sql, const QVariantList& values)
{
    // Only the text with its placeholders is traced; the company and account values are not in it.
    modTrace::Trace(sql);
    ado::Recordset rs;
    modDatabase::OpenWithValues(rs, sql, values);
    if (!rs.BOF() || !rs.Eof()) {
        // Entries go in split at a character no address holds, so an address
        // with the list separator (";") keeps its columns and its whole text.
        struct SeparatorGuard {
            ZqDropdown& dd;
            // kept is read through dd, so dd must stay declared before it. The destructor puts the
            // separator back even when a field read or AddItem raises.
            const QString kept = dd.ListSeparator();
            ~SeparatorGuard() { dd.setListSeparator(kept); }
        } guard{dd};
        const QChar sep = QChar(0x1F);
        dd.setListSeparator(QString(sep));
        // A row with Null in either address returns false and leaves the two texts as they were,
        // so the result must be tested before they are compared.
        const auto pair = [&rs](QString& invoice, QString& delivery) {
            const QVariant i = rs.Fields(QStringLiteral("Invoice_Address")).Value();
            const QVariant d = rs.Fields(QStringLiteral("Delivery_Address")).Value();
            if (modDatabase::IsNull(i) || modDatabase::IsNull(d))
                return false;
            invoice = i.toString();
            delivery = d.toString();
            return true;
        };
        QString invoice, delivery;
        // The first pass adds at most one entry for the invoice address and stops there. Its bound
        // column holds "-1" instead of an address, so whoever reads the selection has to treat
        // that value separately.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (pair(invoice, delivery) && delivery == invoice) {
                dd.AddItem(GetSharedLanguage()->LGS(QStringLiteral("Order0060"), QStringLiteral("[Invoice Address]"))
                           + sep + u' ' + sep + QStringLiteral("-1"));
                break;
            }
        // Sorting brings equal delivery addresses together, so comparing with the last one added
        // is enough: A, B, A becomes A, A, B and gives two entries. As last starts empty, an empty
        // delivery address is skipped too.
        rs.setSort(QStringLiteral("Delivery_Address"));
        QString last;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (pair(invoice, delivery) && delivery != invoice && delivery != last) {
                // The first two columns show the address in its one-line forms, and the third
                // keeps the original text with its line breaks as the bound value.
                dd.AddItem(modAppPublic::AddressToOneLine(0, delivery) + sep + modAppPublic::AddressToOneLine(1, delivery)
                           + sep + delivery);
                last = delivery;
            }
    }
    rs.Close();
    const bool any = dd.ListCount() > 0;
    if (any)
        dd.setColHidden(dd.BoundColumn(), true);
    enable(dd, any);
}

} // namespace

void AppendAddressLine(QString& block, const QString& line)
{
    // The first line that is not blank starts the block without a break, so missing parts leave
    // neither a leading break nor an empty line.
    const QString text = line.trimmed();
    if (text.isEmpty())
        return;
    if (block.isEmpty())
        block = text;
    else
        block += QStringLiteral("\r\n") + text;
}

QString BuildAddressText(const QString& address1, const QString& address2, const QString& address3,
                         const QString& town, const QString& postcode, const QString& country,
                         const QString& countryCode)
{
    const int format = GetAddressFormat(countryCode);
    // A blank first line leaves the block empty, and the next part that has text then opens it.
    QString block = address1.trimmed();
    AppendAddressLine(block, address2);
    AppendAddressLine(block, address3);
    if (format == 1) {
        // Postcode " 80331 " and town "Munich" give "80331 Munich". Without a town the postcode
        // stands alone, and without a postcode the town does.
        if (!postcode.trimmed().isEmpty())
            AppendAddressLine(block, postcode.trimmed() + (town.isEmpty() ? QString() : u' ' + town));
        else
            AppendAddressLine(block, town);
    } else {
        // Format 0, and any format not known here, so no address loses its town.
        AppendAddressLine(block, town);
        AppendAddressLine(block, postcode);
    }
    AppendAddressLine(block, country);
    return block;
}

QString FormatDeliveryAddress(ado::Recordset& rs)
{
    if (rs.BOF() || rs.Eof())
        return QString();
    const auto value = [&rs](const char* column) {
        return modDatabase::NullToString(rs.Fields(QLatin1String(column)).Value());
    };
    // Translation is applied once to the finished block, so the format lookup still gets the
    // country code exactly as stored.
    return modCacheLookup::ReadTranslated(BuildAddressText(value("ADDRESS_1"), value("ADDRESS_2"), value("ADDRESS_3"),
                                                           value("Town"), value("Postcode"), value("Country"),
                                                           value("Country_Code")));
}

int GetAddressFormat(const QString& countryCode)
{
    ado::RecordsetPtr rs = countries();
    // An unknown country gives the same 0 as a country stored with format 0; callers cannot tell
    // the two apart.
    if (!FindEquals(*rs, QStringLiteral("Code"), countryCode))
        return 0;
    return modDatabase::NullToLong(rs->Fields(QStringLiteral("Address_Format")).Value());
}

bool IsECCountry(const QString& countryCode)
{
    // One row found and read at once: the cache's lookup view, no clone.
    ado::Recordset& rs = modCacheLookup::LookupRows(QStringLiteral("Countries"));
    // The search must come first, as it places the view on the row whose Status is then read.
    // Status values other than 1 count as outside the EC.
    return FindEquals(rs, QStringLiteral("Code"), countryCode)
           && modDatabase::NullToLong(rs.Fields(QStringLiteral("Status")).Value()) == 1;
}

int GetDestinationType(const QString& country, const QString& vatNumber)
{
    // The order of the tests matters. With home "DE", and "FR" also marked as EC, "FR" without a
    // VAT number or with one starting "DE" is inland, and with one starting "FR" it is intra-EC.
    // If either country is outside the EC the result is export, whatever the VAT number; if home
    // itself is, that holds for every foreign country.
    const QString home = GetHomeCountryCode();
    if (country == home)
        return dtInland;
    if (!IsECCountry(home) || !IsECCountry(country))
        return dtExport;
    if (vatNumber.isEmpty() || vatNumber.left(2) == home)
        return dtInland;
    return dtIntraEC;
}

QString GetCountryName(const QString& countryCode)
{
    // Names come from the accounting table, not from Countries, so a code known to the other
    // functions here may still have no name.
    ado::RecordsetPtr rs = Rows(QStringLiteral("QLA_COUNTRIES"), false, GetSharedTableCompany(QStringLiteral("TA")));
    if (!FindEquals(*rs, QStringLiteral("QLA_COUNTRY"), countryCode))
        return QString();
    return modCacheLookup::ReadTranslated(modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_COUNTRY_NAME")).Value()));
}

QString GetHomeCountryCode()
{
    // The cached row read in place, without a clone of its own; other look-ups
    // may have left the shared rows elsewhere.
    ado::Recordset& rs = modCacheLookup::LookupRows(QStringLiteral("Control"));
    if (!(rs.BOF() && rs.Eof()) && rs.AbsolutePosition() != 1)
        rs.MoveFirst();
    return modDatabase::NullToString(rs.Fields(QStringLiteral("Country_Code")).Value());
}

QString ResolveCountryCode(const QString& countryCode, bool wantFormat)
{
    ado::RecordsetPtr rs = countries();
    // A blank code skips "XE" and goes straight to the home-country row, while an unknown code
    // tries "XE" first and takes the home row only if that is missing too.
    const bool found = !countryCode.trimmed().isEmpty()
                       && (FindEquals(*rs, QStringLiteral("Code"), countryCode)
                           || FindEquals(*rs, QStringLiteral("Code"), QStringLiteral("XE")));
    // Without a home-country row the search ends past the last row, and the
    // read below raises the recordset's no-current-record error.
    if (!found)
        FindEquals(*rs, QStringLiteral("Sort"), 1);
    return modDatabase::NullToString(rs->Fields(wantFormat ? QStringLiteral("Address_Format") : QStringLiteral("Code")).Value());
}

void PopulateReturnDeliveryAddresses(QWidget* window)
{
    ZqDropdown& dd = dropdown(window, "zqddDeliveryAddress");
    resetAddressList(dd);
    // The list is emptied and disabled before the customer is read, so without a customer no
    // earlier addresses remain to choose from.
    enable(dd, false);
    const QVariant customer = dropdown(window, "zqddCustomers").BoundValue();
    if (modDatabase::IsNull(customer) || modDatabase::IsEmpty(customer))
        return;
    const QString own = modDatabase::OwnSchema();
    // The inner join leaves out returns without lines and repeats a return for each of its lines;
    // fillAddressList removes the repeats.
    fillAddressList(dd,
                    QStringLiteral("Select R.Invoice_Address, R.Delivery_Address, R.Return_Number From ") + own
                        + QStringLiteral(".Returns R Inner Join ") + own
                        + QStringLiteral(".Return_Lines L On L.Company = R.Company And L.Return_Number = R.Return_Number"
                                         " Where R.Company = ? And R.Account = ?"),
                    {modSession::SessionCompany(), customer});
}

void PopulateOrderDeliveryAddresses(QWidget* window, bool withBuyers)
{
    ZqDropdown& dd = dropdown(window, "zqddDeliveryAddress");
    resetAddressList(dd);
    // Dots are taken out of the bound value, so "10.234" searches for account 10234. A missing
    // customer does not end the routine early: the query runs with an empty account, and the list
    // stays disabled if that finds nothing.
    const QString customer =
        modDatabase::NullToString(dropdown(window, "zqddCustomers").BoundValue()).remove(u'.');
    const QString own = modDatabase::OwnSchema();
    // The invoice address belongs to the order and the delivery address to its Order_Sub rows, so
    // one order can supply several addresses.
    fillAddressList(dd,
                    QStringLiteral("Select O.Invoice_Address, S.Delivery_Address, O.Order_Number From ") + own
                        + QStringLiteral(".Orders O Inner Join ") + own
                        + QStringLiteral(".Order_Sub S On S.Company = O.Company And S.Order_Number = O.Order_Number"
                                         " Where O.Company = ? And O.Account = ?"),
                    {modSession::SessionCompany(), customer});
    if (!withBuyers)
        return;
    ZqDropdown& buyers = dropdown(window, "zqddBuyer");
    ado::RecordsetPtr rs = Rows(QStringLiteral("Buyers"));
    // The filter uses the same dot-free account as the query. It is set before the rows reach the
    // dropdown, so the count below covers only this customer's buyers.
    rs->setFilter(modCacheLookup::Criterion(QStringLiteral("Account"), customer));
    rs->setSort(QStringLiteral("Buyer_Name"));
    buyers.setRowSource(rs);
    const bool any = buyers.ListCount() > 0;
    if (any)
        buyers.setColumnList(QStringLiteral("Buyer_Name"));
    enable(buyers, any);
}

} // namespace modLDX
