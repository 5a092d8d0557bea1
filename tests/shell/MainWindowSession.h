#pragma once

// A session for the main window on a fresh demo database: the shared
// connection, the session user row and user-type row of a demo user of
// company 001, a settings folder of the test's own, the control library's
// public object, and the forms registry emptied before and after.

#include "CoreDatabase.h"
#include "SessionRows.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "services/clsPublic.h"
#include "shell/modForms.h"

#include <QTemporaryDir>

#include <memory>

namespace shelltest {

class MainWindowSession {
public:
    // `history`: the demo database with its trading history (CoreDatabase).
    explicit MainWindowSession(ldxtest::Backend backend, bool history = false)
        : m_db(std::make_unique<coretest::CoreDatabase>(backend, true, history))
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
    }
    ~MainWindowSession()
    {
        modForms::ClearForms();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }

    // Makes the demo user (Users.User_Id) of the user type the session user.
    void SignIn(int userId, int userType) { coretest::setSessionUser(userId, userType); }

    coretest::CoreDatabase& core() { return *m_db; }
    ldxtest::TestDatabase& db() { return m_db->db(); }
    clsPublic& pub() { return m_pub; }

private:
    std::unique_ptr<coretest::CoreDatabase> m_db;
    QTemporaryDir m_settings;
    clsPublic m_pub;
};

} // namespace shelltest
