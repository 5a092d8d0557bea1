#pragma once

// What the recordsets' own units keep per connection (Connection::kept()):
// its named chapters. It goes with the connection; the chapters stay
// through Close.

#include "platform/ado/Connection.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace ado {

class RowStore;

struct Connection::Kept {
    // A connection may be reached from a worker thread while it runs.
    QMutex mutex;
    // The rows of the named chapters, by the name case-folded.
    QHash<QString, std::weak_ptr<RowStore>> chapters;
};

} // namespace ado
