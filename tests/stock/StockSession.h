#pragma once

// A session of a demo user on a fresh demo database for the stock windows:
// the shared connection, the session rows, a settings folder of the test's
// own, the control library's public object and the scripted answerer.

#include "CoreDatabase.h"
#include "SessionRows.h"
#include "ScriptedAnswerer.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "services/clsPublic.h"

#include <QTemporaryDir>

#include <memory>

namespace stocktest {

// Demo users of company 001.
constexpr int ADM = 1, LHO = 5;

class StockSession {
public:
    explicit StockSession(ldxtest::Backend backend) : m_db(std::make_unique<coretest::CoreDatabase>(backend))
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
    }
    ~StockSession()
    {
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    void SignIn(int userId, int userType) { coretest::setSessionUser(userId, userType); }

    coretest::CoreDatabase& core() { return *m_db; }
    ldxtest::TestDatabase& db() { return m_db->db(); }
    QString table(const char* qualified) const { return m_db->db().tableName(QString::fromLatin1(qualified)); }

    ldxtest::ScriptedAnswerer answerer;

private:
    std::unique_ptr<coretest::CoreDatabase> m_db;
    QTemporaryDir m_settings;
    clsPublic m_pub;
};

} // namespace stocktest
