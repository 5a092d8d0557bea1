#pragma once

// The rows of a recordset, shared by the recordset and all its clones: the
// values as read in typed columns (compact, scanned fast by filters), the
// edits of changed and new rows, row status bits, and on-demand indexes of
// the fields marked "Optimize".

#include "platform/ado/AdoTypes.h"

#include <QHash>
#include <QString>
#include <QList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

struct RowStore;
struct ChapterRows;

// A chapter field: the rows of a child store whose column matches the parent's.
struct ChapterRelation {
    std::shared_ptr<RowStore> child;
    int parentCol = -1;
    int childCol = -1;
    // The child rows of the key last looked up (see chapterOf).
    mutable std::shared_ptr<ChapterRows> found;
};

// How a column keeps its values.
enum class CellKind : uint8_t { Int, Real, Money, Bool, Date, DateTime, Text, Variant, Chapter };

CellKind cellKindForType(int adoType);

struct FieldInfo {
    QString name;
    int type = 200;
    int definedSize = 0;
    int precision = 0;
    int numericScale = 0;
    int attributes = 0;
    bool optimize = false;
    // False for columns that are not written back (shape columns, chapters).
    bool writable = true;
};

// One column of values as read.
class Column {
public:
    // A copy shares the cells until either column is written to.
    explicit Column(CellKind kind) : m_kind(kind), m_c(emptyCells()) {}
    CellKind kind() const { return m_kind; }
    void append(const QVariant& value);
    void appendNull();
    // As append() of a qlonglong, a double or a QString, without the QVariant
    // where the column's kind takes the value as it is.
    void appendInt64(int64_t value);
    void appendDouble(double value);
    void appendText(QStringView value);
    // UTF-8 text as appendText, plain ASCII widened straight into a text
    // column's cells.
    void appendUtf8(const char* text, int bytes);
    // Count Null cells at once.
    void appendNulls(size_t count);
    // Appends a read cell of a column of the same kind, without a QVariant.
    void appendCell(const Column& from, uint32_t row);
    // The same for the cells of several entries, in their order.
    void appendCells(const Column& from, const std::vector<uint32_t>& entries);
    bool isNull(uint32_t row) const { return m_c->null[row] != 0; }
    QVariant get(uint32_t row, int adoType) const;
    // Whole numbers, reals, money and booleans: numberAt gives a cell that is
    // not Null as the double its value converts to (money as its raw units).
    bool plainNumber() const
    {
        return m_kind == CellKind::Int || m_kind == CellKind::Real || m_kind == CellKind::Money || m_kind == CellKind::Bool;
    }
    double numberAt(uint32_t row, int adoType) const;
    // Room for rows more cells in all (a text column's texts of textChars
    // UTF-16 units more).
    void reserve(size_t rows, size_t textChars = 0);
    // Keeps the first rows entries only.
    void truncate(size_t rows);
    // Gives back spare capacity (after a load).
    void shrink();
    size_t bytes() const;

    // Direct access for fast scans.
    int64_t intAt(uint32_t row) const { return m_c->ints[row]; }
    double realAt(uint32_t row) const { return m_c->reals[row]; }
    QStringView textAt(uint32_t row) const
    {
        const Cells& c = *m_c;
        return QStringView(c.text.data() + c.offsets[row], qsizetype(c.offsets[row + 1] - c.offsets[row]));
    }

private:
    struct Cells {
        Cells() = default;
        // Room for the first entries' text ends at once.
        explicit Cells(size_t offsetsRoom);
        std::vector<uint8_t> null;
        std::vector<int64_t> ints; // Int, Money (raw), Bool, Date (julian day), DateTime (ms)
        std::vector<double> reals;
        std::vector<uint32_t> offsets{0};
        std::vector<char16_t> text;
        std::vector<QVariant> variants;
    };
    // The cells of every new column, until it is written to.
    static const std::shared_ptr<Cells>& emptyCells();
    // The cells to write to, copied first while another column shares them
    // (a column's first write starts from fresh cells).
    Cells& own()
    {
        if (m_c.use_count() > 1)
            m_c = m_c == emptyCells() ? freshCells() : std::make_shared<Cells>(*m_c);
        return *m_c;
    }
    std::shared_ptr<Cells> freshCells() const;
    CellKind m_kind;
    std::shared_ptr<Cells> m_c;
};

// Converts a value to the kind of a field; raises LdxError when it cannot.
QVariant coerceToField(const QVariant& value, const FieldInfo& field);

// Row status bits (RecordStatusEnum).
enum : uint32_t {
    RecOK = 0,
    RecNew = 0x1,
    RecModified = 0x2,
    RecDeleted = 0x4,
    RecUnmodified = 0x8,
    RecConcurrencyViolation = 0x800,
    RecDBDeleted = 0x40000,
    // Internal: the row left the recordset (accepted delete, cancelled add).
    RecGone = 0x80000000u,
    // Internal: a new row whose AddNew has not ended yet (Update, CancelUpdate):
    // the batch of another view sharing the rows leaves it alone.
    RecAdding = 0x40000000u,
};

// The values are shared between copies of an edit (a snapshot, the
// originals taken from the current values) until either is written to.
struct RowEdit {
    QList<QVariant> current;
    QList<QVariant> original;        // used when hasOriginal
    std::vector<uint8_t> assigned;   // fields given a value (new rows)
    bool hasOriginal = false;
    // The originals equal the current values (an accepted row, until its next edit).
    bool originalIsCurrent = false;
};

struct Row {
    uint32_t base = 0;
    uint32_t status = RecUnmodified;
    std::unique_ptr<RowEdit> edit;
};

// Row state kept to undo a batch sent inside a transaction that is rolled back.
struct RowSnapshot {
    uint32_t row;
    uint32_t status;
    std::unique_ptr<RowEdit> edit;
};

// Rows of a batch sent inside a transaction, kept to undo it on a rollback.
struct BatchJournal;

// One column of a Sort.
struct SortKey {
    int col;
    bool descending;
    bool operator==(const SortKey&) const = default;
};

// A number no other store's change log has had (see RowStore::changeLog).
uint64_t newLogEpoch();

struct TableInfo;

// The store columns a batch writes to its base table, worked out from the
// table's description.
struct BatchColumns {
    std::shared_ptr<const TableInfo> info; // the description they came from
    QString connectionName;                // of the connection it was read on
    size_t fieldCount = 0;
    QString uniqueSchema, uniqueTable;
    QString table;             // as written in statements
    std::vector<int> writable; // store columns that are table columns
    std::vector<int> keys;     // store columns of the key (all writable ones without a key)
    // The INSERT last built, with the columns it sets and reads back and its
    // number of rows.
    mutable std::vector<int> insertColumns, insertReadBack;
    mutable size_t insertRows = 0;
    mutable QString insertSql;
    // UPDATE texts already built, by the columns set and the Null pattern of
    // the columns matched.
    struct UpdateText {
        std::vector<int> changed;
        std::vector<bool> nulls;
        QString sql;
    };
    mutable std::vector<UpdateText> updates;
    // DELETE and re-read texts already built, by the columns matched and
    // their Null pattern.
    struct WhereText {
        std::vector<int> cols;
        std::vector<bool> nulls;
        QString sql;
    };
    mutable std::vector<WhereText> deletes, rereads;
};

// A field name folded to lower case with its hash, worked out as it is
// folded: field lookups by name do not hash the text again.
struct FoldedName {
    QString text;
    size_t hash = 0;
    friend bool operator==(const FoldedName& a, const FoldedName& b) noexcept
    {
        return a.hash == b.hash && a.text == b.text;
    }
    friend size_t qHash(const FoldedName& key, size_t seed = 0) noexcept { return key.hash ^ seed; }
};

struct RowStore {
    std::vector<FieldInfo> fields;
    std::vector<Column> columns;
    std::vector<Row> rows;
    // Bumped when rows appear or leave, so that every view brings itself up to date.
    uint64_t generation = 1;
    // The rows whose values or status changed, in order (a row may repeat):
    // a view that has read the log up to position k catches up on the rows
    // after it instead of rebuilding. Positions count from the start of the
    // epoch: a long log drops its oldest entries (logStart moves on), and
    // only a view that had not read them rebuilds. A change the log cannot
    // describe (rows or fields added to the columns) starts a new epoch, and
    // views of an older epoch rebuild.
    std::vector<uint32_t> changeLog;
    uint64_t logEpoch = newLogEpoch();
    // The position of changeLog's first entry in the epoch.
    size_t logStart = 0;
    // Entries in every column.
    uint32_t baseRows = 0;
    QString uniqueTable;
    QString uniqueSchema;
    // Batches sent in transactions that have not ended yet.
    std::vector<std::shared_ptr<BatchJournal>> journals;
    // The columns of the last batch or resync, kept while the base table's
    // description and the fields stay the same.
    std::shared_ptr<const BatchColumns> batchColumns;
    // The chapter name of a shaped recordset.
    QString shapeName;
    // Chapter fields by column.
    QHash<int, ChapterRelation> chapters;
    // Every row in the order of a sort, kept while no row appears, leaves or
    // changes: the views of the clones sharing the store sort once (sortedOrder).
    struct SortedOrder {
        std::vector<SortKey> keys;
        uint64_t generation = 0, logEpoch = 0;
        size_t logSize = 0;
        std::vector<uint32_t> rows;
    };
    mutable std::vector<SortedOrder> sortedOrders;

    // The state of the rows: the same while no row appears, leaves or
    // changes (what a copy of their contents stays valid for).
    struct Version {
        uint64_t generation = 0, logEpoch = 0;
        size_t logSize = 0, rows = 0;
        bool operator==(const Version&) const = default;
    };
    Version version() const { return {generation, logEpoch, logEnd(), rows.size()}; }

    // The position after the log's last entry.
    size_t logEnd() const { return logStart + changeLog.size(); }
    // Whether the log still holds every entry from the position on (its end included).
    bool logHolds(size_t from) const { return from >= logStart && from <= logEnd(); }
    // The entry at a position the log holds.
    uint32_t logEntry(size_t at) const { return changeLog[at - logStart]; }

    int fieldCount() const { return int(fields.size()); }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(QStringView name) const;
    void addField(const FieldInfo& info);
    // The fields of a store without fields or rows at once. Fields named as
    // those of another store (or its first ones), in its order, share that
    // store's name lookup.
    void setFields(std::vector<FieldInfo> infos, const RowStore* namesOf = nullptr);
    void reserve(size_t rows);

    QVariant value(uint32_t row, int col) const;
    // A cell of a text column as its text, without a QVariant (Null as an
    // empty text); nothing for other columns and for edited rows (value()).
    std::optional<QString> text(uint32_t row, int col) const;
    QVariant original(uint32_t row, int col) const;
    bool isNull(uint32_t row, int col) const;
    // Writes a value (already coerced) into a row, marking it modified.
    void setValue(uint32_t row, int col, const QVariant& value);
    // Sets the original values of a row (resync, accepted batch).
    void setOriginal(uint32_t row, const std::vector<QVariant>& values);
    // A new empty row (status new); returns its number.
    uint32_t appendNewRow();
    // A row of read values (status unmodified).
    void appendBaseRow(const std::vector<QVariant>& values);
    // The same, the values of columns (one per field of this store, -1 for
    // none) of rows of another store, in their order; cells of the same kind
    // are copied as they are kept, column by column.
    void appendBaseRowsFrom(const RowStore& from, const std::vector<uint32_t>& fromRows, const std::vector<int>& fromColumns);
    // Sets the status bits of a row (every status change goes through here).
    void setStatus(uint32_t row, uint32_t status);
    // Notes a change of a row's values or status for the views.
    void touch(uint32_t row)
    {
        changeLog.push_back(row);
        if (changeLog.size() > MaxLogEntries && changeLog.size() > rows.size())
            dropOldLogEntries();
    }
    // A new epoch with an empty log.
    void resetLog();
    // The rows that are pending or carry the concurrency-violation bit, in
    // row order (what a batch over all rows looks at).
    const std::vector<uint32_t>& flaggedRows() const;
    // Drops the edits of a row: values back to the originals.
    void revertRow(uint32_t row);
    // Marks the row accepted by the database: values become the originals.
    void acceptRow(uint32_t row);
    bool isGone(uint32_t row) const { return rows[row].status & RecGone; }
    bool isPending(uint32_t row) const
    {
        const uint32_t s = rows[row].status;
        return !(s & RecGone) && (s & (RecNew | RecModified | RecDeleted));
    }

    // A store of its own with the same fields, rows, edits and indexes (the
    // cells as read shared until either store writes to them); no batch
    // journal goes with it, chapters keep sharing their child rows, and its
    // views start afresh.
    std::shared_ptr<RowStore> copy() const;

    RowSnapshot snapshot(uint32_t row) const;
    void restore(RowSnapshot&& snap);

    // Rows that left at the end of the store (new rows deleted before they
    // were sent, accepted deletes) give their slots to the rows added next;
    // the caller makes sure that no other view and no pending batch can
    // reach them. A row's number is its slot; its era tells the rows that
    // took one slot apart, so that an old bookmark never finds a later row.
    // Returns whether rows were dropped.
    bool dropGoneTail();
    uint32_t eraOf(uint32_t row) const;
    // Eras fit a bookmark (a double, exact to 2^53) with the slot in the low 32 bits.
    static constexpr uint32_t MaxEras = 1u << 20;

    // "Optimize": an equality index of one field, built at its first lookup
    // and kept up to date from then on.
    bool isIndexed(int col) const { return col >= 0 && col < int(fields.size()) && fields[size_t(col)].optimize; }
    void setIndexed(int col, bool on);
    // Takes the indexes of a store whose rows these rows replace (a requery)
    // for the fields of the same name, brought up to date with these rows: a
    // row that holds the value it held keeps its entry, so that an index is
    // not built again when few rows changed. The fields marked "Optimize"
    // there are marked here.
    void takeIndexesOf(RowStore& old);
    // Rows whose value equals key (see indexKey); null when not indexed.
    const std::vector<uint32_t>* indexLookup(int col, const QString& key) const;
    // The same for the key of a text value (indexKey of the text).
    const std::vector<uint32_t>* indexLookupText(int col, QStringView text) const;
    // The same for a value of the field's kind (coerceToField gives it); the
    // key of a text or a whole number is made on the stack.
    const std::vector<uint32_t>* indexLookupValue(int col, const QVariant& value) const;
    static QString indexKey(const QVariant& value);

    size_t bytes() const;

    RowEdit& editOf(uint32_t row);

private:
    static constexpr size_t MaxLogEntries = 4096;
    // The older half of the log goes; its positions stay those of the epoch.
    void dropOldLogEntries();
    static bool isFlagged(uint32_t status)
    {
        return !(status & RecGone) && (status & (RecNew | RecModified | RecDeleted | RecConcurrencyViolation));
    }
    // Keeps m_flagged holding every flagged row.
    void noteStatus(uint32_t row, uint32_t before)
    {
        if (!isFlagged(before) && isFlagged(rows[row].status))
            m_flagged.push_back(row);
    }
    // Rows that may be flagged (a superset, compacted on reading).
    mutable std::vector<uint32_t> m_flagged;
    // Where each era's slots begin (rows before the first entry are of era 0).
    struct EraStart {
        uint32_t from;
        uint32_t era;
    };
    std::vector<EraStart> m_eras;
    uint32_t m_nextEra = 1;
    void indexRemove(int col, uint32_t row);
    void indexRow(uint32_t row, bool add);
    void indexAdd(int col, uint32_t row) const;
    bool indexBuilt(int col) const { return col < int(indexes.size()) && indexes[size_t(col)]; }
    // The index of a field marked "Optimize", built first when needed.
    const QHash<QString, std::vector<uint32_t>>& builtIndex(int col) const;
    mutable std::vector<std::unique_ptr<QHash<QString, std::vector<uint32_t>>>> indexes;
    QHash<FoldedName, int> m_byName;
};

// The child rows of one key, kept while the child rows stay as they are.
struct ChapterRows {
    QString key;
    RowStore::Version version;
    bool indexed = false;
    std::vector<uint32_t> rows;
};

} // namespace ado
