#pragma once

// The connections file: which database a data source alias names.
//
// Location: the file named by the environment variable LDX_CONNECTIONS_FILE,
// else "<XDG config folder>/Zq Zezaziv/connections.ini"
// (normally ~/.config/Zq Zezaziv/connections.ini).
//
// Format: one section per alias (aliases compare without letter case):
//   # comment
//   [DEMO]
//   driver=sqlite
//   path=demo.db             relative to the file's folder, or absolute
//
//   [LIVE]
//   driver=postgresql
//   host=db.example.org      empty: the local socket
//   port=5432                empty: 5432
//   dbname=ldx
//   options=connect_timeout=5;sslmode=require   (Qt/libpq connect options, ';'-separated)
// No login is kept here: user and password come from the login file (LoginStore.h)
// or, for PostgreSQL, from the user's own password file (~/.pgpass).

#include <QList>
#include <QString>

namespace ado {

struct DataSource {
    QString alias;
    QString driver;     // "sqlite" or "postgresql"
    QString path;       // SQLite: absolute path of the database file
    QString host;       // PostgreSQL
    int port = 0;
    QString dbname;
    QString options;
};

class ConnectionsFile {
public:
    static QString defaultPath();
    // Whether a section of the file can name the alias: letters, digits, "_",
    // "-", "." and "$" only (no ";" or "=" that would reach a connection string).
    static bool isNameableAlias(const QString& alias);
    // Raises LdxError(0x80004005, "ConnectionsFile", text) when the file is
    // missing or malformed, the alias is not listed or its entry is incomplete.
    static DataSource resolve(const QString& alias, const QString& file = defaultPath());
    static QList<DataSource> read(const QString& file = defaultPath());
    // Adds or replaces the alias's section (the database tool registers aliases).
    // A relative SQLite path is kept as given.
    static void registerAlias(const DataSource& source, const QString& file = defaultPath());
};

} // namespace ado
