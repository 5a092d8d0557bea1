#pragma once

#include "services/clsZqUser.h"

namespace QLA_LDX {

// The current user for the control library. Keeps nothing: every read goes
// to the session user row of the moment. Reading before a user is set raises
// the missing-object error (91).
class clsLDXUser : public clsZqUser {
public:
    QString QLACompany() const override;
    QString QLAUserId() const override;
    QVariant UserId() const override;
    QString UserName() const override;
};

} // namespace QLA_LDX
