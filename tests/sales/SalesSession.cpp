/*
 * Sets the process-wide state a sales window test needs (settings folder, form registry, session
 * and host user) and clears it on destruction, so two sessions must not overlap.
 */
#include "SalesSession.h"

#include "services/clsPublic.h"
#include "services/clsZqUser.h"
#include "services/modPublic.h"

namespace salestest {

namespace {

// The session user as the control library stamps it into UPDATED_BY.
struct SessionUser : clsZqUser {
    explicit SessionUser(int id) : id(id) {}
    QVariant UserId() const override { return id; }
    int id;
};

} // namespace

SalesSession::SalesSession(ldxtest::Backend backend, int userId, int userType)
    : m_db(std::make_unique<coretest::CoreDatabase>(backend)), m_pub(std::make_unique<clsPublic>())
{
    qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
    modForms::ClearForms();
    coretest::setSessionUser(userId, userType);
    modPublic::SetHostUser(std::make_shared<SessionUser>(userId));
}

SalesSession::~SalesSession()
{
    // Windows waiting on deleteLater are destroyed first, while the session, host user and
    // database still exist; the members go only after this body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modForms::ClearForms();
    modSession::ClearSession();
    modPublic::SetHostUser({});
    qunsetenv("LDX_REGISTRY_DIR");
}

} // namespace salestest
