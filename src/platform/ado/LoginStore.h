#pragma once

// The installation's database logins: one user id and password for Oracle-type
// connections (here SQLite and PostgreSQL) and one for SQL Server.
//
// Location: the file named by LDX_LOGIN_FILE, else
// "<XDG config folder>/Zq Zezaziv/database-login.ini". Format:
//   [Oracle]
//   User Id=kvn
//   Password=secret
//   [SQLServer]
//   User Id=...
//   Password=...
// The file must be readable by its owner only (mode 600 or 400): a file that
// its group or other users may read or write is refused. A missing file or
// section gives an empty login (PostgreSQL then uses its own defaults and the
// user's ~/.pgpass). The values never go to the trace or to an error text.

#include <QString>

namespace ado {

struct DatabaseLogin {
    QString userId;
    QString password;
};

class LoginStore {
public:
    static QString defaultPath();
    // Raise LdxError(0x80040000, "LoginStore", text) for an unsafe or
    // unreadable file.
    static DatabaseLogin oracleLogin(const QString& file = defaultPath());
    static DatabaseLogin sqlServerLogin(const QString& file = defaultPath());
    // Writes both logins into a new file of mode 600.
    static void write(const DatabaseLogin& oracle, const DatabaseLogin& sqlServer,
                      const QString& file = defaultPath());
};

} // namespace ado
