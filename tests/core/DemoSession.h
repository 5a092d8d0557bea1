#pragma once

// A session on the demo company with its trading history (SQLite) and user 1,
// with a registry folder of its own: what a screenshot of a window on real
// content needs. The session is cleared when it goes.

#include "CoreDatabase.h"
#include "SessionRows.h"

#include "HistoryGenerator.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "services/clsPublic.h"

#include <QTemporaryDir>

#include <optional>

namespace coretest {

class DemoSession {
public:
    DemoSession()
    {
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        m_db.emplace(ldxtest::Backend::SQLite);
        HistoryGenerator::writeDemo(m_db->cn());
        modGetRS::ClearRecordsetCache();
        setSessionUser(1, 1);
    }
    ~DemoSession()
    {
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    CoreDatabase& database() { return *m_db; }

private:
    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::optional<CoreDatabase> m_db;
};

} // namespace coretest
