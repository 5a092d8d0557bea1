#include "masters/clsTransactionGuard.h"

#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QTime>

namespace {

void traceStep(const char* what)
{
    // Without a trace file the line is not built.
    if (modTrace::GetTraceFilePath().isEmpty())
        return;
    try {
        modTrace::Trace(QLatin1String(what) + QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    } catch (...) {
        // A trace line that cannot be written does not stop the save.
    }
}

} // namespace

clsTransactionGuard::clsTransactionGuard(ado::Connection& connection, const Hook& hook)
    : m_cn(connection), m_hook(hook)
{
    traceStep("*Begin Transaction at ");
    if (m_hook)
        m_hook(BeforeBegin);
    m_cn.BeginTrans();
    m_open = true;
}

clsTransactionGuard::~clsTransactionGuard() { Rollback(); }

void clsTransactionGuard::Commit()
{
    if (!m_open)
        return;
    traceStep("*Commit Transaction at ");
    if (m_hook)
        m_hook(BeforeCommit);
    m_cn.CommitTrans();
    m_open = false;
}

void clsTransactionGuard::Rollback()
{
    if (!m_open)
        return;
    m_open = false;
    traceStep("*Rollback Transaction at ");
    try {
        // A failed commit may have ended the transaction already.
        if (m_cn.inTransaction())
            m_cn.RollbackTrans();
    } catch (const LdxError& e) {
        modTrace::Trace(QStringLiteral("*Rollback failed: ") + e.description());
    } catch (...) {
    }
}
