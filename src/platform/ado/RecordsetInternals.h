#pragma once

// Direct access to a recordset's row store and view, for the layers that read
// rows without going through fields (the grid's source, the report engine, the
// recordset cache, the document feed) and for the data layer's own units.

#include "platform/ado/Recordset.h"
#include "platform/ado/RowStore.h"

#include <optional>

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
    // Brings the view up to date with changes made through other views.
    static void refreshView(const Recordset& rs) { rs.refreshView(); }
    // The store row of the current position as the view holds it, without
    // bringing the view up to date: nothing off the rows, on a deleted row,
    // or while the view waits for a rebuild or for a batch's transaction.
    // It is the current row while the store's version is the one the view
    // was last brought up to date with.
    static std::optional<uint32_t> heldCurrentRow(const Recordset& rs)
    {
        const RowStore* s = rs.m_store.get();
        if (!rs.m_open || !s || !s->journals.empty() || rs.m_viewGeneration != s->generation || rs.m_currentDeleted
            || rs.m_pos < 0 || rs.m_pos >= qsizetype(rs.m_view.size()))
            return std::nullopt;
        return rs.m_view[size_t(rs.m_pos)];
    }
    // The store rows of the view when a new view with the same filter and
    // sort would have the same; null while an AddNew or a Delete through this
    // view has changed it in place.
    static const std::vector<uint32_t>* orderedViewRows(const Recordset& rs) { return rs.orderedViewRows(); }
};

// Told when rows several recordsets share were read again through one of
// them (the fresh rows take the old ones' place in the same store): a reader
// that keeps row numbers of its own, such as a grid's, starts again.
class SharedRowsEvents : public QObject {
    Q_OBJECT
public:
    static SharedRowsEvents& instance();
signals:
    void reread(const ado::RowStore* store, const ado::Recordset* through);
};

} // namespace ado
