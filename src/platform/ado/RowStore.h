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

class RowStore;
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

// One row of a store: its entry in the columns (its values as read), its
// status bits and its edit (the values written since). Changed only by its
// store.
class Row {
public:
    Row() = default;
    uint32_t base() const { return m_base; }
    uint32_t status() const { return m_status; }
    const RowEdit* edit() const { return m_edit.get(); }

private:
    friend class RowStore;
    Row(uint32_t base, uint32_t status) : m_base(base), m_status(status) {}
    uint32_t m_base = 0;
    uint32_t m_status = RecUnmodified;
    std::unique_ptr<RowEdit> m_edit;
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

// A number never given before (store numbers, log epochs, field versions).
uint64_t newLogEpoch();

// The store columns a batch writes to its base table, worked out from the
// table's description.
struct BatchColumns {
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

// The rows of a recordset and its clones. Its data is its own: every change
// of a row's status, values or originals goes through the members below,
// and each one notes the row in the change log, so that the views and
// every cache keyed on version() see it.
class RowStore {
public:
    RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // A number no other store has had (a copy has one of its own; a
    // requery that refills the store keeps it).
    uint64_t id() const { return m_id; }

    // --- fields --------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const std::vector<FieldInfo>& fields() const { return m_fields; }
    const FieldInfo& field(int col) const { return m_fields[size_t(col)]; }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(QStringView name) const;
    void addField(const FieldInfo& info);
    // The same with the cells of every entry at once (a column built for a
    // loaded store: one cell per entry).
    void addField(const FieldInfo& info, Column cells);
    // The fields of a store without fields or rows at once. Fields named as
    // those of another store (or its first ones), in its order, share that
    // store's name lookup.
    void setFields(std::vector<FieldInfo> infos, const RowStore* namesOf = nullptr);
    // Replaces what is known of a field (nullability, keys, size after a load).
    void setField(int col, const FieldInfo& info);
    // "Optimize": an equality index of one field, built at its first lookup
    // and kept up to date from then on.
    bool isIndexed(int col) const { return col >= 0 && col < int(m_fields.size()) && m_fields[size_t(col)].optimize; }
    void setIndexed(int col, bool on);

    // --- rows ----------------------------------------------------------------
    size_t rowCount() const { return m_rows.size(); }
    const Row& row(uint32_t row) const { return m_rows[row]; }
    uint32_t status(uint32_t row) const { return m_rows[row].m_status; }
    const Column& column(int col) const { return m_columns[size_t(col)]; }
    // Entries in every column.
    uint32_t baseRows() const { return m_baseRows; }

    QVariant value(uint32_t row, int col) const;
    // A cell of a text column as its text, without a QVariant (Null as an
    // empty text); nothing for other columns and for edited rows (value()).
    std::optional<QString> text(uint32_t row, int col) const;
    QVariant original(uint32_t row, int col) const;
    bool isNull(uint32_t row, int col) const;
    bool isGone(uint32_t row) const { return m_rows[row].m_status & RecGone; }
    bool isPending(uint32_t row) const
    {
        const uint32_t s = m_rows[row].m_status;
        return !(s & RecGone) && (s & (RecNew | RecModified | RecDeleted));
    }
    // The rows that are pending or carry the concurrency-violation bit, in
    // row order (what a batch over all rows looks at).
    const std::vector<uint32_t>& flaggedRows() const;

    // --- changes of rows (each noted in the change log) ----------------------
    void reserve(size_t rows);
    // Writes a value (already coerced) into a row, marking it modified.
    void setValue(uint32_t row, int col, const QVariant& value);
    // Sets the original values of a row (resync, accepted batch).
    void setOriginal(uint32_t row, const std::vector<QVariant>& values);
    // The current values of a row as a saved recordset holds them, with the
    // fields given a value (a value that differs from its original counts
    // as given).
    void setCurrent(uint32_t row, const std::vector<QVariant>& values, const std::vector<uint8_t>& assigned);
    // Forgets which fields were given a value (all, or one).
    void clearAssigned(uint32_t row);
    void clearAssigned(uint32_t row, int col);
    // Sets the status bits of a row (every status change goes through here).
    void setStatus(uint32_t row, uint32_t status);
    // A new empty row (status new); returns its number.
    uint32_t appendNewRow();
    // A row of read values (status unmodified).
    void appendBaseRow(const std::vector<QVariant>& values);
    // The same, the values of columns (one per field of this store, -1 for
    // none) of rows of another store, in their order; cells of the same kind
    // are copied as they are kept, column by column.
    void appendBaseRowsFrom(const RowStore& from, const std::vector<uint32_t>& fromRows, const std::vector<int>& fromColumns);
    // Loading: the column to append read cells to (a cell per field for
    // every row, then addReadRows for them).
    Column& columnToFill(int col) { return m_columns[size_t(col)]; }
    // Rows for the entries appended to every column since the last rows (status unmodified).
    void addReadRows(size_t count);
    // Gives back spare room after a load.
    void shrink();
    // Drops the edits of a row: values back to the originals.
    void revertRow(uint32_t row);
    // Marks the row accepted by the database: values become the originals.
    void acceptRow(uint32_t row);
    RowSnapshot snapshot(uint32_t row) const;
    void restore(RowSnapshot&& snap);
    // Rows appeared, left or moved: every view rebuilds.
    void rowsMoved() { ++m_generation; }
    // Takes the rows a requery read again (fresh), keeping the rows still
    // pending here at their row numbers and this store's number; the views
    // of every clone rebuild.
    void takeRequeried(RowStore&& fresh);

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

    // A store of its own with the same fields, rows, edits and indexes (the
    // cells as read shared until either store writes to them); no batch
    // journal goes with it, chapters keep sharing their child rows, and its
    // views start afresh.
    std::shared_ptr<RowStore> copy() const;

    // --- the change log and the version ----------------------------------------
    // Bumped when rows appear or leave, so that every view brings itself up to date.
    uint64_t generation() const { return m_generation; }
    // The rows whose values or status changed, in order (a row may repeat):
    // a reader that has read the log up to position k learns which rows
    // changed after it (RecordsetRows::changedSince). Positions count from
    // the start of the epoch: a long log drops its oldest entries. A change
    // the log cannot describe (rows or fields added to the columns) starts
    // a new epoch.
    uint64_t logEpoch() const { return m_logEpoch; }
    // The position after the log's last entry.
    size_t logEnd() const { return m_logStart + m_changeLog.size(); }
    // Whether the log still holds every entry from the position on (its end included).
    bool logHolds(size_t from) const { return from >= m_logStart && from <= logEnd(); }
    // The entry at a position the log holds.
    uint32_t logEntry(size_t at) const { return m_changeLog[at - m_logStart]; }

    // The state of the rows: the same while no row appears, leaves or
    // changes and the fields stay the same (what a copy of their contents
    // stays valid for). Never the same for two stores.
    struct Version {
        uint64_t store = 0, generation = 0, logEpoch = 0;
        size_t logSize = 0, rows = 0;
        // A number no other list of fields has had: it changes whenever the
        // fields change (added, replaced, renamed, retyped), never otherwise.
        uint64_t fields = 0;
        bool operator==(const Version&) const = default;
    };
    Version version() const { return {m_id, m_generation, m_logEpoch, logEnd(), m_rows.size(), m_fieldsVersion}; }

    // --- indexes -----------------------------------------------------------------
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

    // --- what goes with the rows ---------------------------------------------------
    const QString& uniqueTable() const { return m_uniqueTable; }
    const QString& uniqueSchema() const { return m_uniqueSchema; }
    void setUniqueTable(const QString& table) { m_uniqueTable = table; }
    void setUniqueSchema(const QString& schema) { m_uniqueSchema = schema; }
    // The chapter name of a shaped recordset.
    const QString& shapeName() const { return m_shapeName; }
    void setShapeName(const QString& name) { m_shapeName = name; }
    // Chapter fields by column.
    const QHash<int, ChapterRelation>& chapters() const { return m_chapters; }
    void setChapter(int col, ChapterRelation relation) { m_chapters.insert(col, std::move(relation)); }
    // Batches sent in transactions that have not ended yet.
    std::vector<std::shared_ptr<BatchJournal>>& journals() { return m_journals; }
    const std::vector<std::shared_ptr<BatchJournal>>& journals() const { return m_journals; }
    // Every row in the order of a sort, kept while no row appears, leaves or
    // changes: the views of the clones sharing the store sort once (sortedOrder).
    struct SortedOrder {
        std::vector<SortKey> keys;
        Version version;
        std::vector<uint32_t> rows;
    };
    std::vector<SortedOrder>& sortedOrders() const { return m_sortedOrders; }

    size_t bytes() const;

private:
    static constexpr size_t MaxLogEntries = 4096;
    // Notes a change of a row's values or status for the views.
    void touch(uint32_t row)
    {
        m_changeLog.push_back(row);
        if (m_changeLog.size() > MaxLogEntries && m_changeLog.size() > m_rows.size())
            dropOldLogEntries();
    }
    // A new epoch with an empty log.
    void resetLog();
    // The older half of the log goes; its positions stay those of the epoch.
    void dropOldLogEntries();
    // A new fields version: the field list changed (fieldsChanged also
    // starts the log again), or a field's name or kind did (fieldsRenamed).
    void fieldsChanged();
    void fieldsRenamed();
    RowEdit& editOf(uint32_t row);
    // Puts the rows still pending in `old` into these rows (read again by
    // the same statement); false when they could not be (other fields).
    bool putBackPendingRows(const RowStore& old);
    static bool isFlagged(uint32_t status)
    {
        return !(status & RecGone) && (status & (RecNew | RecModified | RecDeleted | RecConcurrencyViolation));
    }
    // Keeps m_flagged holding every flagged row.
    void noteStatus(uint32_t row, uint32_t before)
    {
        if (!isFlagged(before) && isFlagged(m_rows[row].m_status))
            m_flagged.push_back(row);
    }
    void indexRemove(int col, uint32_t row);
    void indexRow(uint32_t row, bool add);
    void indexAdd(int col, uint32_t row) const;
    bool indexBuilt(int col) const { return col < int(m_indexes.size()) && m_indexes[size_t(col)]; }
    // The index of a field marked "Optimize", built first when needed.
    const QHash<QString, std::vector<uint32_t>>& builtIndex(int col) const;

    uint64_t m_id;
    std::vector<FieldInfo> m_fields;
    uint64_t m_fieldsVersion;
    QHash<FoldedName, int> m_byName;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    uint32_t m_baseRows = 0;
    uint64_t m_generation = 1;
    std::vector<uint32_t> m_changeLog;
    uint64_t m_logEpoch;
    // The position of m_changeLog's first entry in the epoch.
    size_t m_logStart = 0;
    // Rows that may be flagged (a superset, compacted on reading).
    mutable std::vector<uint32_t> m_flagged;
    // Where each era's slots begin (rows before the first entry are of era 0).
    struct EraStart {
        uint32_t from;
        uint32_t era;
    };
    std::vector<EraStart> m_eras;
    uint32_t m_nextEra = 1;
    mutable std::vector<std::unique_ptr<QHash<QString, std::vector<uint32_t>>>> m_indexes;
    QString m_uniqueTable;
    QString m_uniqueSchema;
    QString m_shapeName;
    QHash<int, ChapterRelation> m_chapters;
    std::vector<std::shared_ptr<BatchJournal>> m_journals;
    mutable std::vector<SortedOrder> m_sortedOrders;
};

// The child rows of one key, kept while the child rows stay as they are.
struct ChapterRows {
    QString key;
    RowStore::Version version;
    bool indexed = false;
    std::vector<uint32_t> rows;
};

} // namespace ado
