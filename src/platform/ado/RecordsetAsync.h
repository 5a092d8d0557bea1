#pragma once

// Asynchronous open: the statement runs on a worker thread over its own
// connection (a sibling of the recordset's); the rows are handed to the
// recordset's thread when all are read. State shows executing, then fetching;
// closing or destroying the recordset cancels the read and waits for the thread.

#include "platform/ado/Errors.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetShape.h"

#include <QThread>

#include <atomic>
#include <functional>

namespace ado {

struct AsyncOpen {
    QThread* thread = nullptr;
    std::atomic<int> state{adStateExecuting};
    std::atomic<bool> cancel{false};
    // A requery: the rows shared with clones that take the new rows.
    std::shared_ptr<RowStore> into;
    // A requery: what the new rows keep of the old ones (filter, sort, indexes).
    std::function<void(Recordset&)> afterRequery;
    ~AsyncOpen();

    static void start(Recordset& rs, const QString& text, const QVariantList& values);
    static void deliver(Recordset& rs, std::shared_ptr<RowStore> rows, const Error& error, const ShapeSpec* spec,
                        const QString& select);
};

// Rows of an executed query, read until the end (or until cancel is set).
std::shared_ptr<RowStore> loadRows(QSqlQuery& query, Connection* connection, Backend backend, const QString& select,
                                   const std::atomic<bool>* cancel = nullptr);

} // namespace ado
