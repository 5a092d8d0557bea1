#pragma once

// A client-side recordset in the shape callers know from ADO. All rows live in
// memory in a RowStore shared with every clone; each Recordset object is a
// view with its own position, filter and sort. Edits go to the shared rows at
// once and stay pending until UpdateBatch writes them (see RecordsetBatch.cpp).

#include "platform/ado/AdoTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <vector>

class QSqlQuery;

namespace ado {

class Connection;
class Command;
class Recordset;
class CompiledFilter;
struct Criterion;
struct AsyncOpen;
struct ShapeState;
class RowStore;
struct RowSnapshot;
struct SortKey;

using RecordsetPtr = std::shared_ptr<Recordset>;

// The rows of a recordset with their pending changes, kept in memory by
// SaveCopy for OpenCopy: what Save and OpenStream keep, without the bytes.
struct RecordsetCopy {
    std::shared_ptr<const RowStore> rows;
    QString source;
    LockTypeEnum lockType = adLockUnspecified;
    CursorTypeEnum cursorType = adOpenUnspecified;
};

enum FieldAttributeEnum {
    adFldMayDefer = 0x2,
    adFldUpdatable = 0x4,
    adFldUnknownUpdatable = 0x8,
    adFldFixed = 0x10,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
    adFldRowID = 0x100,
    adFldKeyColumn = 0x8000,
};

enum AffectEnum { adAffectCurrent = 1, adAffectGroup = 2, adAffectAll = 3, adAffectAllChapters = 4 };
enum ResyncEnum { adResyncUnderlyingValues = 1, adResyncAllValues = 2 };
enum EditModeEnum { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum SearchDirectionEnum { adSearchForward = 1, adSearchBackward = -1 };
enum BookmarkEnum { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum CompareEnum { adCompareLessThan = 0, adCompareEqual = 1, adCompareGreaterThan = 2, adCompareNotEqual = 3, adCompareNotComparable = 4 };
enum FilterGroupEnum {
    adFilterNone = 0,
    adFilterPendingRecords = 1,
    adFilterAffectedRecords = 2,
    adFilterFetchedRecords = 3,
    adFilterConflictingRecords = 5,
};
enum RecordStatusEnum {
    adRecOK = 0,
    adRecNew = 0x1,
    adRecModified = 0x2,
    adRecDeleted = 0x4,
    adRecUnmodified = 0x8,
    adRecConcurrencyViolation = 0x800,
    adRecDBDeleted = 0x40000,
};
enum EventReasonEnum {
    adRsnAddNew = 1,
    adRsnDelete = 2,
    adRsnUpdate = 3,
    adRsnUndoUpdate = 4,
    adRsnUndoAddNew = 5,
    adRsnRequery = 7,
    adRsnResynch = 8,
    adRsnClose = 9,
    adRsnMove = 10,
    adRsnMoveFirst = 12,
    adRsnMoveNext = 13,
    adRsnMovePrevious = 14,
    adRsnMoveLast = 15,
};

namespace errors {
constexpr int adErrNoCurrentRecord = int(0x800A0BCDu);     // BOF or EOF, or the row is deleted
constexpr int adErrFeatureNotAvailable = int(0x800A0CB3u); // not supported by the lock type
constexpr int adErrRowConflict = int(0x80040E38u);         // batch row changed or deleted elsewhere
constexpr int adErrNoBaseTable = int(0x80004005u);         // no base table to write to
} // namespace errors

// One column of the current row of a recordset.
class Field {
public:
    QString Name() const;
    QVariant Value() const;
    // Coerces to the field's type; raises when the row cannot take it.
    void setValue(const QVariant& value);
    QVariant OriginalValue() const;
    QVariant UnderlyingValue() const;
    int Type() const;
    int DefinedSize() const;
    int ActualSize() const;
    int Precision() const;
    int NumericScale() const;
    int Attributes() const;
    // "Optimize" (an index on demand); other names raise adErrItemNotFound.
    QVariant Properties(const QString& name) const;
    void setProperties(const QString& name, const QVariant& value);
    bool isNull() const { return Value().isNull(); }
    // The child rows of a chapter field (type 136) for the current row.
    RecordsetPtr chapter() const;

private:
    friend class Recordset;
    friend class Fields;
    Field(Recordset* rs, int index) : m_rs(rs), m_index(index) {}
    Recordset* m_rs;
    int m_index;
};

class Fields {
public:
    int Count() const;
    Field& Item(int index);
    Field& Item(const QString& name);
    Field& operator[](int index) { return Item(index); }
    Field& operator[](const QString& name) { return Item(name); }
    // Fabricated recordsets, before Open: a field of a type and size.
    void Append(const QString& name, int type, int definedSize = 0, int attributes = 0);
    // -1 when there is no such field (names ignore letter case).
    int indexOf(const QString& name) const;

private:
    friend class Recordset;
    explicit Fields(Recordset* rs) : m_rs(rs) {}
    Recordset* m_rs;
};

class Recordset : public QObject {
    Q_OBJECT
public:
    explicit Recordset(QObject* parent = nullptr);
    ~Recordset() override;

    // --- opening -------------------------------------------------------------
    // Command text (a SELECT in the Oracle dialect, or a SHAPE command) on a
    // connection; without a connection (and empty text) opens a fabricated
    // recordset on the appended fields. Options: adAsyncExecute/adAsyncFetch*
    // open on a worker thread (State shows executing/fetching until done).
    void Open(const QString& source = QString(), Connection* activeConnection = nullptr,
              CursorTypeEnum cursorType = adOpenUnspecified, LockTypeEnum lockType = adLockUnspecified,
              int options = adCmdText);
    // Opens the result of a command (its text and parameters).
    void Open(Command& command, CursorTypeEnum cursorType = adOpenStatic, LockTypeEnum lockType = adLockReadOnly);
    // Opens a recordset saved with Save, with its pending changes.
    void OpenStream(const QByteArray& stream);
    void Save(QByteArray& stream) const;
    // The same in memory: the values as read stay shared with the copy
    // until either side changes them, so only the changed rows cost.
    RecordsetCopy SaveCopy() const;
    void OpenCopy(const RecordsetCopy& copy);
    void Close();
    // Reads the rows again with the same text; pending changes are lost,
    // except in rows shared with other views (clones): there the rows still
    // pending stay, each at its row number (another view's unsaved work).
    void Requery(int options = -1);
    // Stops an asynchronous open.
    void Cancel();
    int State() const;

    Connection* ActiveConnection() const;
    void setActiveConnection(Connection* connection);
    QString Source() const { return m_source; }

    CursorTypeEnum CursorType() const { return m_cursorType; }
    void setCursorType(CursorTypeEnum type) { m_cursorType = type; }
    LockTypeEnum LockType() const { return m_lockType; }
    void setLockType(LockTypeEnum type) { m_lockType = type; }
    CursorLocationEnum CursorLocation() const { return adUseClient; }
    void setCursorLocation(CursorLocationEnum) {}

    // "Unique Table", "Unique Schema" (the base table batches write to).
    QVariant Properties(const QString& name) const;
    void setProperties(const QString& name, const QVariant& value);

    // --- fields --------------------------------------------------------------
    ado::Fields& Fields() { return m_fields; }
    Field& Fields(int index) { return m_fields.Item(index); }
    Field& Fields(const QString& name) { return m_fields.Item(name); }

    // --- position ------------------------------------------------------------
    bool BOF() const;
    bool Eof() const;
    // BOF() || Eof(), the view brought up to date once.
    bool BOFOrEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int numRecords, const QVariant& start = QVariant());
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);
    int CompareBookmarks(const QVariant& a, const QVariant& b) const;
    int AbsolutePosition() const;
    void setAbsolutePosition(int position);
    int RecordCount() const;

    // --- views ---------------------------------------------------------------
    RecordsetPtr Clone(LockTypeEnum lockType = adLockUnspecified) const;
    // Text criteria, or a FilterGroupEnum number (0 = none).
    QVariant Filter() const { return m_filter; }
    void setFilter(const QVariant& filter);
    QString Sort() const { return m_sort; }
    void setSort(const QString& sort);
    // One comparison "Field op literal"; forward or backward from the current
    // row (or from start), after skipping skipRecords rows. EOF/BOF when none.
    void Find(const QString& criteria, int skipRecords = 0, int searchDirection = adSearchForward,
              const QVariant& start = QVariant());
    // Find("Field = value") from the first row, answered from the field's
    // index without criteria text: true when it could be (found tells
    // whether a row was), false when the field has no index or the value
    // does not fit the field.
    bool FindIndexed(int field, const QVariant& value, bool& found);

    // --- editing -------------------------------------------------------------
    void AddNew();
    // Fabricated recordsets: a row of values (the fields in order, Null for
    // those left out), coerced as Field::setValue coerces them, held as a row
    // read (no pending addition). The position stays; every view takes the
    // row in when it next reads.
    void AppendRow(const QVariantList& values);
    void Update();
    void CancelUpdate();
    int EditMode() const { return m_editMode; }
    void Delete(int affectRecords = adAffectCurrent);
    void UpdateBatch(int affectRecords = adAffectAll);
    void CancelBatch(int affectRecords = adAffectAll);
    void Resync(int affectRecords = adAffectAll, int resyncValues = adResyncAllValues);
    // Resync of all values from the rows a statement returns, such as an
    // UPDATE ... RETURNING of the base table: the change and the re-read in
    // one round trip. The statement returns the key columns and any of the
    // recordset's fields; each row's values become the current and original
    // values of the row with its key (other fields keep theirs; a field with
    // a pending change keeps it, and the row stays pending). Returns the
    // number of rows matched; returned (when given) gets the number of rows
    // the statement returned. A statement without the key columns, or with a
    // column the recordset lacks, raises an error after it has run.
    qint64 ResyncFrom(const QString& statement, const QVariantList& values = {}, qint64* returned = nullptr);
    // Status bits of the current row.
    int Status() const;

signals:
    void MoveComplete(int adReason);
    void FetchComplete();

private:
    friend struct RecordsetInternals;
    friend class RecordsetRows;
    friend class Field;
    friend class ado::Fields;
    friend void applyShape(Recordset&, const struct ShapeSpec&);
    friend struct AsyncOpen;
    // The row store and view behind RecordsetInternals (RecordsetInternals.h).
    RowStore& store() { return *m_store; }
    const RowStore& store() const { return *m_store; }
    std::shared_ptr<RowStore> sharedStore() const { return m_store; }
    // The row number in the store of the current row; raises without one.
    uint32_t currentRow() const;
    // Shares rows with another store (chapters, clones, shape children).
    void attachStore(std::shared_ptr<RowStore> store, std::vector<uint32_t> rows = {}, bool fixedRows = false);
    // Loads the rows of an executed query (declared types on SQLite).
    void loadQuery(QSqlQuery& query, Connection* connection, Backend backend, const QString& select);
    // Bytes held by the rows (values, edits, indexes).
    size_t memoryBytes() const;
    // Brings this view up to date with changes made through other views.
    void refreshView() const;
    // The store rows of the view (brought up to date first) when a new view
    // with the same filter and sort would have the same; null while an
    // AddNew through this view, or a Delete under a filter that shows
    // deleted rows, has changed a filtered or sorted view in place.
    const std::vector<uint32_t>* orderedViewRows() const;

    void requireOpen(const char* member) const;
    void requireCurrent(const char* member) const;
    void requireUpdatable(const char* member) const;
    void rebuildView(bool keepPosition) const;
    // The view's rows as a rebuild lays them out (its filter, then its sort,
    // whose keys go into keys).
    void freshView(std::vector<uint32_t>& view, std::vector<SortKey>& keys) const;
    // Whether the view's filter shows the row.
    bool belongs(uint32_t row) const;
    // Makes m_posOf cover every row of the store.
    void ensurePositions() const;
    // The index of a view row whose kept index is stale: looked for near
    // it, then where the view's order puts the row, else the stale indexes
    // are renumbered.
    int stalePosition(uint32_t row) const;
    // The rows a batch over the given rows needs to look at: those of
    // affectedRows that can be pending or in conflict.
    std::vector<uint32_t> flaggedAffectedRows(int affect) const;
    void moveTo(qsizetype pos, int reason);
    void implicitUpdate();
    void beginEdit();
    void notifyMove(int reason) { emit MoveComplete(reason); }
    int positionOf(uint32_t row) const;
    // A comparison of the filter the field's index answers (an equality on
    // an indexed whole-number or text field that every row shown passes),
    // else null.
    const Criterion* indexedFilter() const;
    // The first position from `from` on (or the last up to it) of the rows
    // an index lookup gave; the view's end (or -1) when none.
    qsizetype indexedPosition(const std::vector<uint32_t>& hits, qsizetype from, bool forward) const;
    // The row a bookmark names; false when it names none (any more).
    bool bookmarkRow(const QVariant& bookmark, uint32_t* row) const;
    // The position of a bookmark's row in the view, -1 when not there.
    int bookmarkPosition(const QVariant& bookmark) const;
    std::vector<uint32_t> affectedRows(int affect) const;
    // viewLater: the view is laid out at its first read, not now (a clone
    // that is filtered or sorted first lays out only that view).
    void finishOpen(bool viewLater = false);
    void openFromDatabase(const QString& text, const QVariantList& values, int options);
    void syncJournal() const;

    std::shared_ptr<RowStore> m_store;
    ado::Fields m_fields{this};
    mutable std::vector<std::unique_ptr<Field>> m_fieldObjects;
    QPointer<Connection> m_connection;
    QString m_source;
    QVariantList m_sourceValues;
    CursorTypeEnum m_cursorType = adOpenUnspecified;
    LockTypeEnum m_lockType = adLockUnspecified;
    bool m_open = false;
    int m_state = adStateClosed;

    // The view.
    mutable std::vector<uint32_t> m_view;
    mutable uint64_t m_viewGeneration = 0;
    // row -> index in m_view, -1 when absent. An index at or past m_posFrom
    // may be stale (rows before it moved): the row is in the view at or past
    // m_posFrom; indexes before it are exact.
    mutable std::vector<int32_t> m_posOf;
    mutable bool m_viewEdited = false;    // changed in place by its AddNew or Delete
    // Not laid out yet (finishOpen(true)): m_view holds only its first row,
    // which keeps the view's place should the rows change before it is.
    mutable bool m_viewLater = false;
    mutable bool m_posValid = false;
    mutable size_t m_posFrom = SIZE_MAX;
    mutable std::vector<SortKey> m_sortKeys;
    mutable qsizetype m_pos = -1;         // -1 BOF, m_view.size() EOF
    mutable bool m_currentDeleted = false;
    mutable uint32_t m_currentRowId = 0;  // valid when m_currentDeleted
    // Fixed rows of a chapter (child recordset): only these rows are seen.
    std::shared_ptr<const std::vector<uint32_t>> m_fixedRows;
    QVariant m_filter{0};
    std::shared_ptr<const CompiledFilter> m_filterExpr;
    QString m_sort;

    // Editing.
    int m_editMode = adEditNone;
    std::unique_ptr<RowSnapshot> m_editSnapshot;

    std::unique_ptr<AsyncOpen> m_async;
};

// The first field of the first row a statement returns, typed as a recordset
// opened on it would give it; an invalid value when it returns no row. Reads
// the row without building a recordset (the statement is no shape command).
QVariant firstFieldValue(Connection& connection, const QString& statement, const QVariantList& values);
// The same for every row: the first field of each, in the order they come.
QVariantList firstFieldValues(Connection& connection, const QString& statement, const QVariantList& values);

} // namespace ado

Q_DECLARE_METATYPE(ado::RecordsetPtr)
