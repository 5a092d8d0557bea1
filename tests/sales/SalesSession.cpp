#include "SalesSession.h"

#include "services/clsPublic.h"

namespace salestest {

SalesSession::SalesSession(ldxtest::Backend backend, int userId, int userType)
    : m_db(std::make_unique<coretest::CoreDatabase>(backend)), m_pub(std::make_unique<clsPublic>())
{
    qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
    modForms::ClearForms();
    coretest::setSessionUser(userId, userType);
}

SalesSession::~SalesSession()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modForms::ClearForms();
    modSession::ClearSession();
    qunsetenv("LDX_REGISTRY_DIR");
}

} // namespace salestest
