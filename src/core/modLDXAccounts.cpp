/*
 * Reads the accounting tables KRTG01 and TOVIR with SQL of its own, and the smaller parameter
 * tables through cached rowsets. The account and company queries are put together from the same
 * join and column fragments, then opened and timed by one helper. Lookups by code search a cached
 * rowset and turn a miss into an empty text, a null recordset or the unchanged date. A table
 * shared between companies is first resolved to the company that owns it, and that company is then
 * handed to the cache with the table's name.
 */
#include "core/modLDXAccounts.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"

#include "platform/base/LdxError.h"

#include <QElapsedTimer>
#include <QHash>


namespace modLDX {

namespace {

using modCacheLookup::FindEquals;
using modCacheLookup::Rows;

// Left joins of the account's extension records, each as T + its number.
QString extensionJoins(const QString& key, std::initializer_list<const char*> records)
{
    // The key and the record numbers are pasted into the SQL as they stand, so they must be column
    // expressions and literals from the code, not user input. Record "11" becomes alias T11. The
    // record number is tested in the ON clause, so a missing extension record gives Null columns
    // instead of dropping the account's row.
    QString sql;
    for (const char* record : records) {
        const QString alias = QStringLiteral("T") + QLatin1String(record);
        sql += QStringLiteral(" LEFT JOIN VOLMAR.TOVIR ") + alias + QStringLiteral(" ON ") + alias
               + QStringLiteral(".G01_DBKEY = ") + key + QStringLiteral(" AND ") + alias
               + QStringLiteral(".TOVIR_REC_NUMBER = '") + QLatin1String(record) + u'\'';
    }
    return sql;
}

// Name_Address continued by records 11 and 12, and the VAT field of record 50.
QString addressColumns(const QString& table)
{
    // The statement that uses these columns must join records 11, 12 and 50 through
    // extensionJoins, or the aliases are undefined. The VAT field keeps its full 20 characters
    // because FormatVATRegNo cuts it by position.
    return table + QStringLiteral(".Name_Address || NVL(T11.Tovir_Data, '') || NVL(T12.Tovir_Data, '') AS Name_Address,"
                                  " Substr(T50.Tovir_Data, 1, 20) AS VAT_Reg_No");
}

// The statement opened as a new read-only recordset, traced with its time.
ado::RecordsetPtr openTraced(const QString& sql, const QVariantList& values, const QString& traceText)
{
    // The time, in seconds, covers both the SQL conversion and the opening. An open that raises
    // leaves no trace line.
    QElapsedTimer timer;
    timer.start();
    auto rs = std::make_shared<ado::Recordset>();
    modDatabase::OpenWithValues(*rs, modDatabase::ConvertSQL(sql), values);
    modTrace::Trace(traceText, float(timer.nsecsElapsed() / 1e9));
    return rs;
}

ado::RecordsetPtr paymentTerms()
{
    return Rows(QStringLiteral("QLA_PAYMENT_TERMS"), false, GetSharedTableCompany(QStringLiteral("93")));
}

// The row of the terms, or null.
ado::RecordsetPtr paymentTermsRow(const QString& code)
{
    // The recordset comes back standing on the found row, so callers read its fields without
    // searching again.
    ado::RecordsetPtr rs = paymentTerms();
    return FindEquals(*rs, QStringLiteral("QLA_PAY_TERMS_CODE"), code) ? rs : nullptr;
}

// A whole number of a fixed-position field: blank reads as 0, anything else
// that is no number is a type mismatch.
int wholeNumber(const QVariant& value, const char* member)
{
    const QString text = modDatabase::NullToString(value).trimmed();
    if (text.isEmpty())
        return 0;
    // "30" gives 30, while "30.5" and "3x" both raise, since toInt accepts no decimal point.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok)
        throw LdxError(LdxError::TypeMismatch, QLatin1String(member), QStringLiteral("Type mismatch"));
    return number;
}

// The account statement, built once per schema and kind.
QString accountStatement(bool suppliers, bool withCredit)
{
    const QString own = modDatabase::OwnSchema();
    // Each thread keeps its own statements, so no lock is needed. The schema is part of the key
    // because it is written into the text; company and account stay placeholders, so one text
    // serves every account.
    thread_local QHash<QString, QString> built;
    const QString key = own + QLatin1Char(suppliers ? 'S' : 'C') + QLatin1Char(withCredit ? '1' : '0');
    const auto found = built.constFind(key);
    if (found != built.constEnd())
        return found.value();
    const QString table = own + (suppliers ? QStringLiteral(".Suppliers") : QStringLiteral(".Customers"));
    // The side decides the column names: a customer's postcode is read as Postcode, a supplier's
    // as QLA_Postcode, and likewise for country, contact, telephone and fax. Status, Currency_Code
    // and Payment_Terms carry no prefix on either side.
    const QString q = suppliers ? QStringLiteral("QLA_") : QString();
    QString sql = QStringLiteral("SELECT C.*, E.Account_Name, E.Postcode AS ") + q + QStringLiteral("Postcode, E.Country AS ") + q
                  + QStringLiteral("Country, E.Contact_Name AS ") + q + QStringLiteral("Contact_Name, E.Telephone AS ") + q
                  + QStringLiteral("Telephone, E.Status, E.Currency_Code, E.Payment_Terms, ") + addressColumns(QStringLiteral("E"))
                  + QStringLiteral(", Substr(T60.Tovir_Data, 9, 7) AS QLA_Accrual_Account, Substr(T80.Tovir_Data, 1, 20) AS ") + q
                  + QStringLiteral("Fax, NVL(T88.Tovir_Data, '') || NVL(T89.Tovir_Data, '') || NVL(T90.Tovir_Data, '') AS Email_QLA");
    if (withCredit)
        sql += QStringLiteral(", E.CREDIT_LIMIT * 100 AS CREDIT_LIMIT, E.POSTINGS_LCP_LY AS CREDIT_TYPE");
    // The accounting key is company, account and '00' joined together. The conditions test only
    // the registered table C, so an account without a KRTG01 record still returns its row. The two
    // placeholders are filled in the order company, account.
    sql += QStringLiteral(" FROM ") + table
           + QStringLiteral(" C LEFT JOIN VOLMAR.KRTG01 E ON E.G01_DBKey = C.Company || C.Account || '00'")
           + extensionJoins(QStringLiteral("E.G01_DBKey"), {"11", "12", "50", "60", "80", "88", "89", "90"})
           + QStringLiteral(" WHERE C.Company = ? AND C.Account = ?");
    built.insert(key, sql);
    return sql;
}

// The index of a column of the rows; an unknown one raises as Fields does.
int columnOf(ado::Recordset& rs, const QString& name)
{
    const int column = rs.Fields().indexOf(name);
    if (column < 0)
        rs.Fields(name);
    return column;
}

} // namespace

ado::RecordsetPtr GetAccount(const QString& account, bool suppliers, bool withCredit)
{
    return openTraced(accountStatement(suppliers, withCredit), {modSession::SessionCompany(), account},
                      QStringLiteral("GetAccount\tAccount=") + account);
}

bool IsCreditHoldType(const QVariant& creditType)
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    // Nulls are ruled out before the comparison, because two Nulls would both turn into empty text
    // and match. Padding around either value is ignored, but case counts.
    if (modDatabase::IsNull(creditType) || !control || control->BOF() || control->Eof())
        return false;
    const QVariant hold = control->Fields(QStringLiteral("Credit_Hold_Credit_Type")).Value();
    return !modDatabase::IsNull(hold) && creditType.toString().trimmed() == hold.toString().trimmed();
}

ado::RecordsetPtr GetCompany()
{
    const QString sql = QStringLiteral("SELECT KRTG01.Account_Name, KRTG01.Postcode, KRTG01.Country, ")
                        + addressColumns(QStringLiteral("KRTG01")) + QStringLiteral(" FROM VOLMAR.KRTG01 KRTG01")
                        + extensionJoins(QStringLiteral("KRTG01.G01_DBKey"), {"11", "12", "50"})
                        + QStringLiteral(" WHERE KRTG01.G01_DBKey = ?");
    // The nine zeros fill the places that an account number and its '00' take in an account's key,
    // which addresses the company's own record.
    return openTraced(sql, {modSession::SessionCompany() + QStringLiteral("000000000")}, QStringLiteral("GetCompany"));
}

QString GetAccountName(const QString& account, bool nominalOnly)
{
    // The reader lives for this one call, so no pointer into the cache outlasts it.
    return AccountNames(nominalOnly).name(account);
}

QString AccountNames::name(const QString& account)
{
    // The order sets the precedence: a number registered as both customer and supplier gives the
    // customer's name. The same index selects the view and its two column numbers, and nominalOnly
    // starts at the last entry.
    static const QString keys[3] = {QStringLiteral("Customers"), QStringLiteral("Suppliers"),
                                    QStringLiteral("QLA_NOMINAL_NAMES")};
    for (int k = m_nominalOnly ? 2 : 0; k < 3; ++k) {
        // The kept lookup view: the row found is read at once.
        if (!m_views[k]) {
            ado::Recordset& rs = modCacheLookup::LookupRows(keys[k]);
            // Both columns are resolved before the view is stored. If one is missing, the raise
            // leaves the view pointer null and the next call starts afresh instead of using
            // half-filled indexes.
            m_accountColumn[k] = columnOf(rs, QStringLiteral("Account"));
            m_nameColumn[k] = columnOf(rs, QStringLiteral("ACCOUNT_NAME"));
            m_views[k] = &rs;
        }
        ado::Recordset& rs = *m_views[k];
        if (FindEquals(rs, m_accountColumn[k], account)) {
            const QString name = modDatabase::NullToString(rs.Fields(m_nameColumn[k]).Value());
            // A found row ends the search even when its name is blank; the blank name is returned
            // untranslated and the later tables are not tried.
            return name.trimmed().isEmpty() ? name : modCacheLookup::ReadTranslated(name);
        }
    }
    return QString();
}

QString GetSubledgerList(bool suppliers)
{
    ado::RecordsetPtr control = Rows(QStringLiteral("Control"), true);
    const int wanted = suppliers ? 2 : 1;
    QStringList digits;
    // With Ledger1_Cust_Supp and Ledger7_Cust_Supp set to 1, the customers' list is "(1, 7)". When
    // no ledger is marked the result is "()".
    for (int d = 1; d <= 9; ++d) {
        const QString column = QStringLiteral("Ledger") + QString::number(d) + QStringLiteral("_Cust_Supp");
        if (modDatabase::NullToLong(control->Fields(column).Value()) == wanted)
            digits << QString::number(d);
    }
    return u'(' + digits.join(QStringLiteral(", ")) + u')';
}

QString FormatVATRegNo(const QString& field)
{
    // Both parts are cut by position before trimming, so the field must arrive with its padding:
    // "287331456" filled up to 18 characters and followed by "DE" gives "DE 287331456".
    const QString prefix = field.right(2).trimmed();
    const QString number = field.left(15).trimmed();
    if (prefix.isEmpty() || number.isEmpty())
        return QString();
    return prefix + u' ' + number;
}

QString GetSharedTableCompany(const QString& tableId)
{
    ado::RecordsetPtr rs = Rows(QStringLiteral("QLA_SHARED_TABLES"));
    if (!FindEquals(*rs, QStringLiteral("QLA_TABLE_ID"), tableId))
        return QString();
    return modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_COMPANY")).Value());
}

QString GetPaymentTermsName(const QString& code)
{
    ado::RecordsetPtr rs = paymentTermsRow(code);
    return rs ? modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_PAY_TERMS_NAME")).Value()) : QString();
}

QDate GetDueDate(const QString& code, const QDateTime& date)
{
    const QDate day = date.date();
    ado::RecordsetPtr rs = paymentTermsRow(code);
    if (!rs)
        return day;
    // The days are read before the month rule is looked at, so a days field that is no number
    // raises under either rule.
    const int days = wholeNumber(rs->Fields(QStringLiteral("QLA_PAY_TERMS_DAYS")).Value(), "GetDueDate");
    const QString monthsText = modDatabase::NullToString(rs->Fields(QStringLiteral("QLA_PAY_TERMS_MONTHS")).Value());
    // -1 means no month rule. A single digit gives that many months and "P" gives 1; anything
    // else, such as blank or "12", keeps -1 and the days simply count from the date: 15 March with
    // 30 days falls due on 14 April.
    int months = -1;
    if (monthsText.size() == 1 && monthsText[0].isDigit())
        months = monthsText.toInt();
    else if (monthsText == u"P")
        months = 1;
    if (months < 0)
        return day.addDays(days);
    // Day `days` of the month `months` + 1 after the date's month; a day
    // past the month's end runs on into the next months, day 0 is the last
    // day of the month before.
    const QDate first = QDate(day.year(), day.month(), 1).addMonths(months + 1);
    // For 15 January 2023 with months 1, the base is 1 March: 10 days give 10 March and 0 days
    // give 28 February. Starting from the first of the month keeps addMonths from shortening a
    // 31st.
    return first.addDays(days - 1);
}

} // namespace modLDX
