#pragma once

// A recordset's rows as the layers that show or feed them read them (the
// grid's source, the binding source, the dropdowns, the report feed, the
// recordset cache): the fields, the current row and the rows of the view,
// the values and texts of rows without Field objects, and the version of
// the rows. It only reads: every change goes through Recordset and Field.
//
// A reader reads the rows its recordset holds at each call. A row number
// names the same row while version() stays the same; a reader that keeps
// row numbers between calls keeps the version with them.

#include "platform/ado/Recordset.h"
#include "platform/ado/RowStore.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace ado {

class RecordsetRows {
public:
    using Version = RowStore::Version;

    // Reads the rows of rs (which outlives the reader).
    explicit RecordsetRows(const Recordset& rs) : m_rs(&rs) {}
    // Reads the rows rs holds now and keeps them, also after rs is gone or
    // holds others; it has no view (no current row, no view rows).
    static RecordsetRows holding(const Recordset& rs);

    // Open with fields (a closed recordset has none of either).
    bool isOpen() const;
    // The rows' own number: the same for a recordset and its clones (which
    // share their rows), another for any other rows.
    uint64_t id() const;
    Version version() const;
    // Brings the recordset's view up to date with what other views changed
    // (a batch rolled back is pending again).
    void bringUpToDate() const;

    // --- fields ----------------------------------------------------------------
    int fieldCount() const;
    const FieldInfo& field(int col) const;
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(QStringView name) const;
    // The version of the rows a chapter field relates its rows to; nothing
    // for other fields.
    std::optional<Version> chapterRowsVersion(int col) const;

    // --- the view ----------------------------------------------------------------
    // The row of the current position (the view brought up to date first);
    // nothing off the rows or on a deleted row.
    std::optional<uint32_t> currentRow() const;
    // The same as the view holds it, without bringing it up to date: nothing
    // as well while the view waits for a rebuild or for a batch's
    // transaction. It is the current row while version() is the one the
    // view was last brought up to date with.
    std::optional<uint32_t> heldCurrentRow() const;
    // The rows of the view in its order (its filter and sort), without
    // moving the recordset.
    std::vector<uint32_t> viewRows() const;
    // The row at a position of the view (AbsolutePosition - 1) as the view
    // holds it, without bringing it up to date or moving the recordset;
    // nothing off the view.
    std::optional<uint32_t> heldViewRow(int position) const;
    // The rows of the view by position as it holds them: a row its own
    // AddNew put at its end is there still (viewRows() orders the rows as a
    // new view would).
    std::vector<uint32_t> heldViewRows() const;

    // --- rows --------------------------------------------------------------------
    // Row numbers are below rowCount() (rows that left the recordset among them).
    size_t rowCount() const;
    uint32_t status(uint32_t row) const;
    // Left the recordset (an accepted delete, a cancelled add).
    bool isGone(uint32_t row) const;
    QVariant value(uint32_t row, int col) const;
    // A text column's cell as its text without a QVariant (Null as an empty
    // text); nothing for other columns and edited rows (value()).
    std::optional<QString> text(uint32_t row, int col) const;
    bool isNull(uint32_t row, int col) const;
    // A cell of a row as read, as its column keeps it (entry in column);
    // a null column for an edited row, whose values are value()'s.
    struct ReadCell {
        const Column* column = nullptr;
        uint32_t entry = 0;
    };
    ReadCell readCell(uint32_t row, int col) const;
    // The rows whose value of an indexed field equals the value (the field's
    // kind; see RowStore::indexLookupValue), or of a text field equals the
    // text ignoring case; null when the field has no index.
    const std::vector<uint32_t>* indexedRows(int col, const QVariant& value) const;
    const std::vector<uint32_t>* indexedRowsOfText(int col, QStringView text) const;

    // --- changes -----------------------------------------------------------------
    // A place in the rows' change log.
    struct LogPlace {
        uint64_t epoch = 0;
        size_t at = 0;
    };
    LogPlace logEnd() const;
    // The rows whose values or status changed since the place, each once;
    // false when the log no longer tells or names more than most rows (or
    // is much longer).
    bool changedSince(const LogPlace& since, size_t most, std::vector<uint32_t>& rows) const;

private:
    RecordsetRows() = default;
    const RowStore& rows() const;
    const Recordset* m_rs = nullptr;
    std::shared_ptr<const RowStore> m_held;
};

// Told when rows several recordsets share were read again through one of
// them (the fresh rows take the old ones' place in the same rows, of the
// same id()): a reader that keeps row numbers of its own, such as a grid's,
// starts again.
class SharedRowsEvents : public QObject {
    Q_OBJECT
public:
    static SharedRowsEvents& instance();
signals:
    void reread(uint64_t rows, const ado::Recordset* through);
};

} // namespace ado
