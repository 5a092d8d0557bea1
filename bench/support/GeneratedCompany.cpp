#include "GeneratedCompany.h"

#include "BenchMain.h"
#include "SchemaBuilder.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/LoginStore.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace ldxbench {

namespace {
int counter = 0;
}

std::unique_ptr<GeneratedCompany> makeGeneratedCompany(bool pg, const GeneratorOptions& options, const QString& name)
{
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
        return int(MessageRoutine::OK);
    });
    auto c = std::make_unique<GeneratedCompany>();
    c->company = options.company;
    const QString folder = QString::fromStdString(scratchFolder());
    ++counter;
    c->target = pg ? DbTarget::postgresql(QStringLiteral("host=%1 port=%2 user=%3 dbname=ldx_bench_%4_%5_%6")
                                              .arg(qEnvironmentVariable("LDX_TEST_PGHOST"),
                                                   qEnvironmentVariable("LDX_TEST_PGPORT"),
                                                   qEnvironmentVariable("LDX_TEST_PGUSER"), name)
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(counter))
                   : DbTarget::sqlite(folder + QStringLiteral("/%1%2.db").arg(name).arg(counter));
    c->target.createEmpty();
    {
        auto cn = c->target.open();
        SchemaBuilder::createSchema(*cn);
        DataGenerator::generate(*cn, options);
        QSqlQuery(cn->database()).exec(QStringLiteral("ANALYZE"));
        cn->Close();
    }
    const QString alias = name.toUpper() + QString::number(counter);
    const QString file = folder + QStringLiteral("/connections-%1.ini").arg(counter);
    ado::ConnectionsFile::registerAlias(c->target.dataSource(alias), file);
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
    const QString login = folder + QStringLiteral("/login-%1.ini").arg(counter);
    ado::LoginStore::write({qEnvironmentVariable("LDX_TEST_PGUSER"), QString()}, {QStringLiteral("sa"), QString()}, login);
    qputenv("LDX_LOGIN_FILE", QFile::encodeName(login));
    modDatabase::OpenConnection(c->cn, QStringLiteral("Provider=MSDAORA;Data Source=") + alias + u';');
    return c;
}

void useGeneratedCompany(GeneratedCompany& company, int userType)
{
    modSession::ClearSession();
    modGetRS::ClearRecordsetCache();
    modDatabase::SetSharedConnection(company.cn.get());
    modGetRS::SetGetRSCompany(company.company);
    GetSharedLanguage()->LanguageInitialise(0, QString());
    modTrace::SetTraceFilePath(QString());
    ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
    users->setFilter(QStringLiteral("Company = '") + company.company + u'\'');
    modSession::SetSessionUserRow(users);
    if (userType > 0) {
        ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
        types->setFilter(QStringLiteral("User_Type_Id = ") + QString::number(userType));
        modSession::SetSessionUserTypeRow(types);
    }
}

GeneratedCompany& windowCompany(bool pg, const GeneratorOptions& options, const QString& name, int userType)
{
    // Kept until the process ends: the windows' shared objects outlive the benchmarks.
    static auto* made = new std::map<std::pair<QString, bool>, std::unique_ptr<GeneratedCompany>>;
    static clsPublic* pub = new clsPublic;
    (void)pub;
    auto& slot = (*made)[{name, pg}];
    if (!slot) {
        slot = makeGeneratedCompany(pg, options, name);
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(QString::fromStdString(scratchFolder())));
    }
    useGeneratedCompany(*slot, userType);
    return *slot;
}

void insertRows(ado::Connection& cn, const QString& head, const QString& tuple, int rows,
                const std::function<QVariantList(int)>& row)
{
    if (cn.backend() != ado::Backend::PostgreSQL) {
        const QString sql = head + tuple;
        for (int i = 0; i < rows; ++i)
            cn.run(sql, row(i));
        return;
    }
    QString sql = head;
    QVariantList values;
    for (int i = 0; i < rows; ++i) {
        sql += (i ? QStringLiteral(", ") : QString()) + tuple;
        values += row(i);
    }
    cn.run(sql, values);
}

qint64 bareRows(ado::Connection& cn, const QString& sql, const QVariantList& values, size_t expected)
{
    QSqlQuery q(cn.database());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(cn.bindValue(v));
    if (!q.exec())
        return -1;
    const int n = q.record().count();
    std::vector<QVariant> copied;
    copied.reserve(expected * size_t(n));
    while (q.next())
        for (int i = 0; i < n; ++i)
            copied.push_back(q.value(i));
    return n == 0 ? 0 : qint64(copied.size() / size_t(n));
}

qint64 bareRows(ado::Connection& cn, const std::vector<BareStatement>& statements, size_t expected)
{
    qint64 rows = 0;
    for (const BareStatement& st : statements) {
        const qint64 n = bareRows(cn, st.sql, st.values, expected);
        if (n < 0)
            return -1;
        rows += n;
    }
    return rows;
}

void pairedSearch(benchmark::State& state, qint64 rows, const std::function<qint64()>& window,
                  const std::function<qint64()>& bare)
{
    Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            qint64 found = -1;
            paired.time(way, [&] {
                found = way == 0 ? window() : bare();
                return true;
            });
            return found == rows;
        });
        if (!ok) {
            state.SkipWithError("a search failed or the counts differ");
            break;
        }
    }
    paired.finish(state);
    state.counters["rows"] = double(rows);
}

} // namespace ldxbench
