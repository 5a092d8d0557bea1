#pragma once

// Direct access to a recordset's row store, for the data layer's own units
// and the two layers that make rows of their own: the recordset cache
// (modGetRS, which refreshes cached rows in place) and the document feed
// (modLDXReports, which copies rows into fabricated recordsets and makes
// views of cached rows); tests and benchmarks that make rows as read. Every
// other layer reads rows through RecordsetRows.h.

#include "platform/ado/Recordset.h"
#include "platform/ado/RowStore.h"

class QSqlQuery;

namespace ado {

struct RecordsetInternals {
    static RowStore& store(Recordset& rs) { return rs.store(); }
    static const RowStore& store(const Recordset& rs) { return rs.store(); }
    static std::shared_ptr<RowStore> sharedStore(const Recordset& rs) { return rs.sharedStore(); }
    // The row number in the store of the current row; raises without one.
    static uint32_t currentRow(const Recordset& rs) { return rs.currentRow(); }
    // Shares rows with another store (chapters, clones, shape children).
    static void attachStore(Recordset& rs, std::shared_ptr<RowStore> store, std::vector<uint32_t> rows = {},
                            bool fixedRows = false)
    {
        rs.attachStore(std::move(store), std::move(rows), fixedRows);
    }
    // Loads the rows of an executed query (declared types on SQLite).
    static void loadQuery(Recordset& rs, QSqlQuery& query, Connection* connection, Backend backend,
                          const QString& select)
    {
        rs.loadQuery(query, connection, backend, select);
    }
    // Bytes held by the rows (values, edits, indexes).
    static size_t memoryBytes(const Recordset& rs) { return rs.memoryBytes(); }
    // The store rows of the view when a new view with the same filter and
    // sort would have the same; null while an AddNew or a Delete through this
    // view has changed it in place.
    static const std::vector<uint32_t>* orderedViewRows(const Recordset& rs) { return rs.orderedViewRows(); }
};

} // namespace ado
