#pragma once

#include "platform/ado/ConnectionsFile.h"

#include <QString>

#include <memory>

namespace ado {
class Connection;
}

// The database the tool works on: a SQLite file or a PostgreSQL database,
// as given on the command line ("--sqlite FILE", "--postgresql CONNINFO").
struct DbTarget {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString file;       // SQLite: absolute path
    QString host;       // PostgreSQL (libpq keywords of the CONNINFO)
    int port = 5432;
    QString dbname;
    QString user;
    QString password;
    QString options;    // the other keywords, as Qt connect options

    static DbTarget sqlite(const QString& path);
    // "host=... port=... dbname=... [user=...] [password=...] [key=value ...]";
    // raises LdxError for text that is not such a list or has no dbname.
    static DbTarget postgresql(const QString& conninfo);

    // Where the target is, for messages (never the password).
    QString describe() const;
    // The connections-file entry naming the target.
    ado::DataSource dataSource(const QString& alias) const;

    // Makes the new, empty database: raises LdxError when the file or the
    // database exists already, the folder cannot take the file or the server
    // refuses the connection.
    void createEmpty() const;
    // Removes what createEmpty made (after a failed build).
    void drop() const;
    // Raises LdxError when the database does not exist.
    void requireExisting() const;
    // An open data-layer connection to the target.
    std::unique_ptr<ado::Connection> open() const;
};
