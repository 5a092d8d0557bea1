#pragma once

// The accounting product's master data, read only: a customer's or
// supplier's master record with its extension records, the company's own
// record, account names, the subledgers of each side, VAT number
// presentation, the owners of shared parameter tables and payment terms.

#include "platform/ado/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace modLDX {

// The registered account (Customers, or Suppliers with the suppliers flag)
// with its accounting columns (Null without an accounting record); no row
// when the account is not registered. A new read-only recordset.
ado::RecordsetPtr GetAccount(const QString& account, bool suppliers, bool withCredit);
// Whether an account's Credit_Type is the company's credit hold type
// (Credit_Hold_Credit_Type of the cached "Control" row); false when either is empty.
bool IsCreditHoldType(const QVariant& creditType);
// The company's own accounting record (Account_Name, Postcode, Country,
// Name_Address, VAT_Reg_No).
ado::RecordsetPtr GetCompany();
// The name of a registered customer or supplier, else of a nominal account
// (only the latter when nominalOnly); empty when none.
QString GetAccountName(const QString& account, bool nominalOnly = false);
// The names of accounts read one after another (a list's rows), each as
// GetAccountName gives it: each lookup view is found once, at its first
// need, not again for every account, and so are its two columns. For one
// pass over a list, with no other read of the recordset cache in between.
class AccountNames {
public:
    explicit AccountNames(bool nominalOnly = false) : m_nominalOnly(nominalOnly) {}
    QString name(const QString& account);

private:
    bool m_nominalOnly;
    ado::Recordset* m_views[3] = {};
    int m_accountColumn[3] = {}, m_nameColumn[3] = {};
};
// "(1, 7)": the subledger digits marked for customers (or suppliers).
QString GetSubledgerList(bool suppliers);
// "DE 287331456" from the accounting VAT field (number 1-15, prefix in the
// last two characters); empty when either part is blank.
QString FormatVATRegNo(const QString& field);
// The company whose parameter table of the identifier ("55", "93", "TA")
// the session company uses; empty when none is named.
QString GetSharedTableCompany(const QString& tableId);
// The due date of the payment terms for the date (no time of day); the date
// itself when the terms are unknown.
QDate GetDueDate(const QString& code, const QDateTime& date);
QString GetPaymentTermsName(const QString& code);

} // namespace modLDX
