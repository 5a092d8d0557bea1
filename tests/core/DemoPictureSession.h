#pragma once

// A session for the picture of a window on the demo company with its
// trading history: SQLite, a settings folder of its own, the control
// library's public object, company 001's administrator signed in and every
// message box answered (and recorded) by `answerer`.

#include "CoreDatabase.h"
#include "HistoryGenerator.h"
#include "ScriptedAnswerer.h"
#include "SessionRows.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "services/clsPublic.h"

#include <QTemporaryDir>

namespace coretest {

class DemoPictureSession {
public:
    DemoPictureSession()
    {
        HistoryGenerator::writeDemo(m_db.cn());
        modGetRS::ClearRecordsetCache();
        setSessionUser(1, 1);
    }
    ~DemoPictureSession() { modSession::ClearSession(); }
    DemoPictureSession(const DemoPictureSession&) = delete;
    DemoPictureSession& operator=(const DemoPictureSession&) = delete;

    CoreDatabase& db() { return m_db; }

private:
    // The settings folder named for the program while the session lasts.
    struct SettingsFolder {
        QTemporaryDir dir;
        SettingsFolder() { qputenv("LDX_REGISTRY_DIR", dir.path().toLocal8Bit()); }
        ~SettingsFolder() { qunsetenv("LDX_REGISTRY_DIR"); }
    };
    SettingsFolder m_settings;
    clsPublic m_pub;
    CoreDatabase m_db{ldxtest::Backend::SQLite};

public:
    ldxtest::ScriptedAnswerer answerer;
};

} // namespace coretest
