#pragma once

// A demo database on SQLite in a folder of the benchmark, opened by the
// core's OpenConnection through an alias of its own; messages go to the
// error output, so a benchmark never waits on a dialog. For benchmarks that
// link the core and the database tool.

#include "SchemaBuilder.h"
#include "core/modDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <memory>

namespace ldxbench {

inline std::unique_ptr<ado::Connection> openDemoDatabase(const QString& folder)
{
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
        return int(MessageRoutine::OK);
    });
    ado::DataSource source;
    source.alias = QStringLiteral("BENCHDB");
    source.driver = QStringLiteral("sqlite");
    source.path = folder + QStringLiteral("/bench.db");
    QFile(source.path).open(QIODevice::WriteOnly); // a new, empty database file
    const QString file = folder + QStringLiteral("/connections.ini");
    ado::ConnectionsFile::registerAlias(source, file);
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
    qputenv("LDX_LOGIN_FILE", QFile::encodeName(folder + QStringLiteral("/no-login.ini")));
    std::unique_ptr<ado::Connection> cn;
    modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=BENCHDB;"));
    SchemaBuilder::createSchema(*cn);
    SchemaBuilder::loadDemo(*cn);
    return cn;
}

} // namespace ldxbench
