#pragma once

// The session of a test's probe process (a clerk in a process of its own).

#include "SessionRows.h"

#include "core/modDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <cstdio>
#include <memory>

namespace coretest {

// The session of a probe process: the test database's alias as the shared
// connection, company 001, language 0 and user 1 of type 1. ok() is false
// when the database could not be opened.
class ProbeSession {
public:
    ProbeSession()
    {
        if (!modDatabase::OpenConnection(m_cn, QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;")))
            return;
        modDatabase::SetSharedConnection(m_cn.get());
        modGetRS::SetGetRSCompany(QStringLiteral("001"));
        if (GetSharedLanguage()->ActiveLanguage() < 0)
            GetSharedLanguage()->LanguageInitialise(0, QString());
        m_public = std::make_unique<clsPublic>();
        setSessionUser(1, 1);
    }
    ~ProbeSession() { modDatabase::SetSharedConnection(nullptr); }
    ProbeSession(const ProbeSession&) = delete;
    ProbeSession& operator=(const ProbeSession&) = delete;
    bool ok() const { return m_cn != nullptr && m_public != nullptr; }

private:
    std::unique_ptr<ado::Connection> m_cn;
    std::unique_ptr<clsPublic> m_public;
};

// Answers every question Yes and every other box OK; a message box's text
// (OK only) goes to the error output.
inline void answerYesReportingMessages()
{
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        const int buttons = r.style & 7;
        if (buttons == MessageRoutine::YesNo || buttons == MessageRoutine::YesNoCancel)
            return int(MessageRoutine::Yes);
        if (buttons == MessageRoutine::OKOnly)
            std::fprintf(stderr, "%s\n", qPrintable(r.prompt));
        return int(MessageRoutine::OK);
    });
}

} // namespace coretest
