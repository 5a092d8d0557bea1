/*
 * Fills account and status pick lists, builds an account's address text, and opens or deletes the
 * session company's row of one account. The list routines set up a dropdown handed to them; the
 * row routines build their SQL from the own schema and a table name and select by Company and
 * Account. Nothing is kept here between calls: connection, company and schema are asked for each
 * time. Errors go up to the caller, except a refused value in SetListValue.
 */
#include "masters/modAccountRecord.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXNumbers.h"
#include "core/modQLANameAddress.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <array>

namespace modAccountRecord {

bool FillAccountList(ZqDropdown& list, const ado::RecordsetPtr& rows, const QString& account)
{
    if (!rows || rows->RecordCount() == 0)
        return false;
    list.setRowSource(rows);
    list.setColumnList(QStringLiteral("Account_Name;Account"));
    list.setColFormat(QStringLiteral("Account"), QStringLiteral("@.@@@@@@"));
    // An empty account sets no selection, and the result is still true, since it tells whether
    // there were rows to show.
    if (!account.isEmpty())
        list.setBoundValue(account);
    return true;
}

void FillStatusList(ZqDropdown& list)
{
    list.Clear();
    list.setColumns(2);
    list.setColKey(0, QStringLiteral("Status_Name"));
    list.setColKey(1, QStringLiteral("Status"));
    list.setBoundColumn(QStringLiteral("1"));
    // Each item is the translated name, a semicolon and the code, in the order of the two columns,
    // such as Active;1. The bound column is index 1, so the list's value is the code, which does
    // not change with the language.
    list.AddItem(lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active")) + QStringLiteral(";1"));
    list.AddItem(lgs(QStringLiteral("LitStatusClosed"), QStringLiteral("Closed")) + QStringLiteral(";2"));
    list.AddItem(lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive")) + QStringLiteral(";3"));
    list.setColHidden(QStringLiteral("1"), true);
}

void SetListValue(ZqDropdown& list, const QVariant& value)
{
    // A refused value raises an LdxError, and the invalid QVariant then clears the selection. An
    // error from that second call is not caught.
    try {
        list.setBoundValue(value);
    } catch (const LdxError&) {
        list.setBoundValue(QVariant());
    }
}

QString AddressText(ado::Recordset& account, const QString& postcodeField, const QString& countryField)
{
    // A null postcode or country is passed on as an invalid QVariant, while a null Name_Address
    // goes in as empty text.
    auto translated = [](const QVariant& v) {
        return modDatabase::IsNull(v) ? QVariant() : QVariant(modCacheLookup::ReadTranslated(v.toString()));
    };
    std::array<QString, 7> lines;
    QString block = modQLANameAddress::SplitNameAddress(
        modCacheLookup::ReadTranslated(modDatabase::NullToString(account.Fields(QStringLiteral("Name_Address")).Value())),
        QVariant(), translated(account.Fields(postcodeField).Value()), lines, QStringLiteral(":"),
        translated(account.Fields(countryField).Value()));
    return block.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

ado::RecordsetPtr OpenOwnRow(const QString& table, const QString& account, int lockType)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + modDatabase::OwnSchema() + u'.' + table
                        + QStringLiteral(" WHERE Company = ? AND Account = ?");
    modTrace::Trace(sql);
    ado::Command command(modDatabase::GetSharedConnection(), modDatabase::ConvertSQL(sql));
    // Values fill the question marks by position, so Company must be appended before Account. The
    // table name is joined in as text, because a parameter cannot stand for it.
    command.Parameters().Append(
        ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 3, modSession::SessionCompany()));
    command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 7, account));
    auto row = std::make_shared<ado::Recordset>();
    row->Open(command, ado::adOpenStatic, ado::LockTypeEnum(lockType));
    row->setProperties(QStringLiteral("Unique Schema"), modDatabase::OwnSchema());
    row->setProperties(QStringLiteral("Unique Table"), table);
    return row;
}

QString DeleteOwnRow(const QString& table, const QString& account, const std::function<QString()>& refusal,
                     const clsTransactionGuard::Hook& hook)
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    clsTransactionGuard transaction(*cn, hook);
    // Locking before the refusal check keeps its answer valid until the delete. A refusal returns
    // without Commit, so nothing is deleted.
    modLDX::LockControlRow();
    if (QString refused = refusal(); !refused.isEmpty())
        return refused;
    const QString sql = QStringLiteral("DELETE FROM ") + modDatabase::OwnSchema() + u'.' + table
                        + QStringLiteral(" WHERE Company = ? AND Account = ?");
    modTrace::Trace(QStringLiteral("Execute SQL: ") + sql);
    ado::Command command(cn, modDatabase::ConvertSQL(sql));
    command.Execute({modSession::SessionCompany(), account});
    transaction.Commit();
    return {};
}

} // namespace modAccountRecord
