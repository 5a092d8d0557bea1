#pragma once

#include <QString>
#include <QVariant>

// The current user as the library sees it. The host program implements it
// and hands an instance over through clsPublic::InitZqControls; the
// library's own declaration answers empty values.
class clsZqUser {
public:
    virtual ~clsZqUser() = default;
    // Company number of the session.
    virtual QString QLACompany() const { return {}; }
    // The accounting user's id.
    virtual QString QLAUserId() const { return {}; }
    // The system's own number of the user (stamped into UPDATED_BY).
    virtual QVariant UserId() const { return {}; }
    virtual QString UserName() const { return {}; }
};
