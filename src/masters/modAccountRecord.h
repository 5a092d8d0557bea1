#pragma once

// The pieces of the windows that keep one registered accounting account at
// a time (customers, suppliers): the list of registered accounts, the
// account's status list and address text, the company's own row of the
// account opened for the binding, and its removal under the company's
// Control row lock.

#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <functional>

class ZqDropdown;

namespace modAccountRecord {

// The list of registered accounts from the cached rows (columns
// "Account_Name;Account", the account shown "@.@@@@@@"), the account
// selected when given. False when the rows are none (the list is left alone).
bool FillAccountList(ZqDropdown& list, const ado::RecordsetPtr& rows, const QString& account);
// The account status list: Active 1, Closed 2, Inactive 3, the code hidden.
void FillStatusList(ZqDropdown& list);
// Selects the value, or nothing when the list does not hold it.
void SetListValue(ZqDropdown& list, const QVariant& value);
// The account's name and address as one text of lines ("\n"): the
// translated Name_Address split into lines with the translated postcode and
// country of the named fields, no PO box.
QString AddressText(ado::Recordset& account, const QString& postcodeField, const QString& countryField);
// The session company's row of the account in the own table (statement
// traced, values bound), static with the lock type; its batch updates go to
// that table.
ado::RecordsetPtr OpenOwnRow(const QString& table, const QString& account, int lockType);
// Deletes that row in one transaction after the company's Control row lock
// (which every numbered save takes, so a document saved meanwhile is counted
// or waits), the refusal asked again under the lock: its text, or empty when
// the row was deleted. Raises on a database error (rolled back).
QString DeleteOwnRow(const QString& table, const QString& account, const std::function<QString()>& refusal,
                     const clsTransactionGuard::Hook& hook = {});

} // namespace modAccountRecord
