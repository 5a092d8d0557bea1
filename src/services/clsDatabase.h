#pragma once

#include <QDateTime>

namespace ado {
class Connection;
}

enum ServerTypes : int { ST_Unknown = 0, ST_SQLServer = 1, ST_Oracle = 2 };

// Holder of the session's one connection, shared by every instance and by
// the library's controls, with the server's date and time and the kind of
// server. The host owns the connection; a destroyed connection reads as none.
class clsDatabase {
public:
    clsDatabase();
    ~clsDatabase();
    clsDatabase(const clsDatabase&) = delete;
    clsDatabase& operator=(const clsDatabase&) = delete;

    void setGcn(ado::Connection* connection);
    ado::Connection* gcn() const;
    QDateTime ServerDateTime() const;
    int ServerType() const;
};
