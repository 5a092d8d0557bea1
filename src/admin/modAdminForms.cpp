#include "admin/modAdminForms.h"

#include "admin/frmControlParameters.h"
#include "admin/frmUserSecurity.h"
#include "admin/frmUsersList.h"
#include "shell/modForms.h"

namespace modAdminForms {

void RegisterAdminForms()
{
    // The registration pop-up, opened by the user security and buyers windows.
    modForms::RegisterForm(QStringLiteral("frmUsersList"), [] { return new frmUsersList; });
    modForms::RegisterForm(QStringLiteral("frmUserSecurity"), [] { return new frmUserSecurity; });
    modForms::RegisterForm(QStringLiteral("frmControlParameters"), [] { return new frmControlParameters; });
}

} // namespace modAdminForms
