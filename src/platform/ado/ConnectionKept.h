#pragma once

// What the recordsets' own units keep per connection (Connection::kept()):
// the tables' descriptions read on it and its named chapters. It goes with
// the connection; Close and a schema change run on it forget the
// descriptions, the chapters stay.

#include "platform/ado/Connection.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace ado {

class RowStore;
struct TableInfo;

struct Connection::Kept {
    // A connection may be reached from a worker thread while it runs.
    QMutex mutex;
    // By the table's name on the back end.
    QHash<QString, std::shared_ptr<const TableInfo>> tables;
    // The rows of the named chapters, by the name case-folded.
    QHash<QString, std::weak_ptr<RowStore>> chapters;

    void forgetOpen()
    {
        QMutexLocker lock(&mutex);
        tables.clear();
    }
};

} // namespace ado
