#pragma once

// What the recordsets' own units keep per connection (Connection::kept()):
// the tables' descriptions and the batch columns worked out on it, and its
// named chapters. It goes with the connection; Close forgets what was read
// on the open that ends, the chapters stay.

#include "platform/ado/Connection.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace ado {

class RowStore;
struct BatchColumns;
struct TableInfo;

struct Connection::Kept {
    // A connection may be reached from a worker thread while it runs.
    QMutex mutex;
    // By the table's name on the back end.
    QHash<QString, std::shared_ptr<const TableInfo>> tables;
    // Batch columns of a base table, with the fields they were worked out for.
    struct Columns {
        std::vector<QString> names;
        std::vector<uint8_t> kinds; // bit 0 writable, bit 1 chapter
        std::shared_ptr<const BatchColumns> columns;
    };
    // By schema and table: a few field lists each.
    QHash<QString, std::vector<Columns>> batchColumns;
    // The rows of the named chapters, by the name case-folded.
    QHash<QString, std::weak_ptr<RowStore>> chapters;

    void forgetOpen()
    {
        QMutexLocker lock(&mutex);
        tables.clear();
        batchColumns.clear();
    }
};

} // namespace ado
