/*
 * Builds a whole database session for a test in the constructor and undoes it in the destructor.
 * The database, the connections file and the login file come first, before OpenConnection runs;
 * the opened connection, the company and the trace path then become process-wide state. As that
 * state is shared, two sessions must not overlap in one process: the end of either clears it for
 * both.
 */
#include "CoreDatabase.h"

#include "ConnectionFixture.h"
#include "SchemaBuilder.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modTrace.h"
#include "platform/ado/LoginStore.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QFile>

namespace coretest {

CoreDatabase::CoreDatabase(ldxtest::Backend backend, bool demo, bool history)
{
    m_db = ldxtest::makeDatabase(backend, history ? ldxtest::Contents::Demo : ldxtest::Contents::Empty);
    adotest::writeConnectionsFile(*m_db);
    writeLoginFile();
    modGetRS::ClearRecordsetCache();
    if (!modDatabase::OpenConnection(m_cn, connectionString()))
        throw std::runtime_error("OpenConnection failed");
    // With history the database already comes with its schema and rows, so nothing is created here
    // and demo has no effect.
    if (!history) {
        SchemaBuilder::createSchema(*m_cn);
        if (demo)
            SchemaBuilder::loadDemo(*m_cn);
    }
    modDatabase::SetSharedConnection(m_cn.get());
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
    modGetRS::SetForceSynchronous(false);
    if (GetSharedLanguage()->ActiveLanguage() < 0)
        GetSharedLanguage()->LanguageInitialise(0, QString());
    m_trace = m_db->workFolder() + QStringLiteral("/trace/session.ldx");
    modTrace::SetTraceFilePath(m_trace);
    modTrace::ResetTraceState();
}

CoreDatabase::~CoreDatabase()
{
    modGetRS::ClearRecordsetCache();
    // The shared pointer is a raw one, so it is cleared before m_cn destroys the connection it
    // points to.
    modDatabase::SetSharedConnection(nullptr);
    modTrace::SetTraceFilePath(QString());
    m_cn.reset();
}

void CoreDatabase::writeLoginFile() const
{
    const QString file = m_db->workFolder() + QStringLiteral("/database-login.ini");
    ado::LoginStore::write({m_db->user(), QString()}, {QStringLiteral("sa"), QString()}, file);
    qputenv("LDX_LOGIN_FILE", QFile::encodeName(file));
}

std::unique_ptr<ado::Connection> CoreDatabase::openOther() const
{
    auto cn = std::make_unique<ado::Connection>();
    cn->setConnectionString(adotest::shapedConnectionString());
    cn->setProperties(QStringLiteral("User Id"), m_db->user());
    cn->Open();
    return cn;
}

QStringList CoreDatabase::traceLines() const
{
    QFile file(m_trace);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"));
    // A file that ends in a line break splits into one string too many: "a\r\nb\r\n" gives a, b
    // and an empty one, which is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString CoreDatabase::connectionString()
{
    return QStringLiteral("Provider=MSDAORA;Data Source=TESTDB;");
}

} // namespace coretest
