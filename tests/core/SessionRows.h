#pragma once

// Session values for tests of the business services: the session user row
// and user-type row taken from the cache, as the start-up takes them.

#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modSession.h"

#include <QString>

namespace coretest {

// The cached Users row of the user and the User_Types row of the type.
inline void setSessionUser(int userId, int userType)
{
    ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
    users->setFilter(QStringLiteral("User_Id = ") + QString::number(userId));
    modSession::SetSessionUserRow(users);
    ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
    types->setFilter(QStringLiteral("User_Type_Id = ") + QString::number(userType));
    modSession::SetSessionUserTypeRow(types);
}

// Clears the session values when the test ends.
struct SessionGuard {
    ~SessionGuard() { modSession::ClearSession(); }
};

} // namespace coretest
