/*
 * Answers each property from the session user row current at the time of the call, so a change of
 * user needs no update here.
 */
#include "automation/clsLDXUser.h"

#include "core/modSession.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"

namespace QLA_LDX {

namespace {
QVariant field(const char* name, const char* member)
{
    // The row may be null before a user is loaded or after Quit; member only names the caller in
    // the error.
    ado::RecordsetPtr row = modSession::SessionUserRow();
    if (!row)
        throw LdxError(91, QLatin1String(member), QStringLiteral("Object variable or With block variable not set"));
    return row->Fields(QLatin1String(name)).Value();
}
} // namespace

QString clsLDXUser::QLACompany() const { return field("Company", "clsLDXUser.QLACompany").toString(); }
QString clsLDXUser::QLAUserId() const { return field("QLA_USER_ID", "clsLDXUser.QLAUserId").toString(); }
QVariant clsLDXUser::UserId() const { return field("User_Id", "clsLDXUser.UserId"); }
QString clsLDXUser::UserName() const { return field("QLA_USER_NAME", "clsLDXUser.UserName").toString(); }

} // namespace QLA_LDX
