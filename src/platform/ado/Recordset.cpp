/*
 * Gives a scrolling, editable cursor over a RowStore that several recordsets can share. m_view
 * lists the store slots this recordset shows, in filter and sort order, and m_pos is an index into
 * that list, with -1 before the first row and the list's size past the last. Reading a position or
 * row refreshes the view first, which rebuilds it when the store's generation has moved on. Edits
 * go straight into the store with status bits; AddNew and a single Delete patch the view in place
 * and note the new generation, so that no rebuild follows. Moving, filtering, sorting or finding
 * ends an edit first.
 */
#include "platform/ado/Recordset.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetAsync.h"
#include "platform/ado/RecordsetFilter.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetJournal.h"
#include "platform/ado/RecordsetShape.h"

#include "platform/base/CheckMode.h"
#include "platform/base/LdxError.h"

#include <algorithm>
#include <cmath>

namespace ado {

namespace {

[[noreturn]] void raise(int number, const char* member, const QString& text)
{
    throw LdxError(number, QStringLiteral("Recordset.%1").arg(QLatin1String(member)), text);
}

const QString NoCurrentText = QStringLiteral(
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");

// Check mode: views built from an index of up to this many rows are
// compared with a scan of every row (larger ones cost the tests too much).
constexpr size_t CheckedViewRows = 20000;

} // namespace

// ---- Field ---------------------------------------------------------------

QString Field::Name() const { return m_rs->m_store->field(m_index).name; }

QVariant Field::Value() const
{
    const uint32_t row = m_rs->currentRow();
    if (m_rs->m_store->field(m_index).type == adChapter)
        return QVariant::fromValue(chapter());
    return m_rs->m_store->value(row, m_index);
}

void Field::setValue(const QVariant& value)
{
    m_rs->requireUpdatable("Value");
    const uint32_t row = m_rs->currentRow();
    const FieldInfo& info = m_rs->m_store->field(m_index);
    if (info.type == adChapter)
        raise(errors::adErrFeatureNotAvailable, "Value", QStringLiteral("A chapter field cannot be assigned."));
    // Converted before the edit begins, so a value the field cannot take raises with the row and
    // the edit mode unchanged.
    const QVariant v = coerceToField(value, info);
    // The snapshot has to be taken before the write below, or CancelUpdate would put back the new
    // value.
    m_rs->beginEdit();
    m_rs->m_store->setValue(row, m_index, v);
}

QVariant Field::OriginalValue() const
{
    m_rs->syncJournal();
    return m_rs->m_store->original(m_rs->currentRow(), m_index);
}

QVariant Field::UnderlyingValue() const { return OriginalValue(); }

int Field::Type() const { return m_rs->m_store->field(m_index).type; }
int Field::DefinedSize() const { return m_rs->m_store->field(m_index).definedSize; }
int Field::Precision() const { return m_rs->m_store->field(m_index).precision; }
int Field::NumericScale() const { return m_rs->m_store->field(m_index).numericScale; }
int Field::Attributes() const { return m_rs->m_store->field(m_index).attributes; }

int Field::ActualSize() const
{
    const QVariant v = Value();
    if (v.isNull())
        return 0;
    // Text counts its characters; other types give the field's defined size, whatever the value
    // is.
    return IsTextType(Type()) ? int(v.toString().size()) : DefinedSize();
}

QVariant Field::Properties(const QString& name) const
{
    if (name.compare(u"Optimize", Qt::CaseInsensitive) == 0)
        return m_rs->m_store->isIndexed(m_index);
    if (name.compare(u"BASECOLUMNNAME", Qt::CaseInsensitive) == 0)
        return Name();
    throw LdxError(errors::adErrItemNotFound, QStringLiteral("Field.Properties"),
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                  "ordinal. (%1)")
                       .arg(name));
}

void Field::setProperties(const QString& name, const QVariant& value)
{
    if (name.compare(u"Optimize", Qt::CaseInsensitive) != 0)
        Properties(name); // raises
    m_rs->m_store->setIndexed(m_index, value.toBool());
}

RecordsetPtr Field::chapter() const { return chapterOf(*m_rs, m_index); }

// ---- Fields --------------------------------------------------------------

int Fields::Count() const { return m_rs->m_store ? m_rs->m_store->fieldCount() : 0; }

Field& Fields::Item(int index)
{
    if (index < 0 || index >= Count())
        throw LdxError(errors::adErrItemNotFound, QStringLiteral("Fields.Item"),
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                      "ordinal. (%1)")
                           .arg(index));
    // Each field's object is made when it is first asked for.
    auto& objs = m_rs->m_fieldObjects;
    // Growing the list moves the pointers but not the Field objects, so references handed out
    // earlier stay good until finishOpen or Close clears the list.
    if (objs.size() < size_t(Count()))
        objs.resize(size_t(Count()));
    std::unique_ptr<Field>& field = objs[size_t(index)];
    if (!field)
        field.reset(new Field(m_rs, index));
    return *field;
}

int Fields::indexOf(const QString& name) const { return m_rs->m_store ? m_rs->m_store->fieldIndex(name) : -1; }

Field& Fields::Item(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        throw LdxError(errors::adErrItemNotFound, QStringLiteral("Fields.Item"),
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                      "ordinal. (%1)")
                           .arg(name));
    return Item(i);
}

void Fields::Append(const QString& name, int type, int definedSize, int attributes)
{
    if (m_rs->m_open)
        throw LdxError(errors::adErrObjectOpen, QStringLiteral("Fields.Append"),
                       QStringLiteral("Operation is not allowed when the object is open."));
    // The store is made here on the first Append, so fields can exist before Open; a fabricated
    // Open then keeps them.
    if (!m_rs->m_store)
        m_rs->m_store = std::make_shared<RowStore>();
    if (indexOf(name) >= 0)
        throw LdxError(errors::adErrInvalidArgument, QStringLiteral("Fields.Append"),
                       QStringLiteral("A field named %1 already exists.").arg(name));
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = definedSize;
    f.attributes = attributes ? attributes : (adFldUpdatable | adFldIsNullable | adFldMayBeNull);
    if (type == adNumeric || type == adDecimal) {
        f.precision = 19;
        f.numericScale = 4;
    }
    m_rs->m_store->addField(f);
}

namespace {

// The end of a view's AddNew: its row is one pending row among the others.
void endAdd(int editMode, RowStore* store, const std::vector<uint32_t>& view, qsizetype pos)
{
    // The mark matters to the other views of the store: CancelBatch passes over rows that carry
    // it, so one left behind would keep this row out of their cancelling. Position and slot are
    // tested before use because the destructor calls this in whatever state the recordset is in.
    if (editMode == adEditAdd && store && pos >= 0 && pos < qsizetype(view.size()) && view[size_t(pos)] < store->rowCount())
        store->setStatus(view[size_t(pos)], store->status(view[size_t(pos)]) & ~RecAdding);
}

} // namespace

// ---- Recordset: life cycle -----------------------------------------------

Recordset::Recordset(QObject* parent) : QObject(parent) {}

Recordset::~Recordset()
{
    Cancel();
    endAdd(m_editMode, m_store.get(), m_view, m_pos);
}

void Recordset::requireOpen(const char* member) const
{
    if (!m_open)
        raise(errors::adErrObjectClosed, member, QStringLiteral("Operation is not allowed when the object is closed."));
}

void Recordset::requireCurrent(const char* member) const
{
    requireOpen(member);
    // The position has to be tested against a fresh view: another recordset on the same store may
    // have changed the rows since the last call.
    refreshView();
    if (m_currentDeleted || m_pos < 0 || m_pos >= qsizetype(m_view.size()))
        raise(errors::adErrNoCurrentRecord, member, NoCurrentText);
}

void Recordset::requireUpdatable(const char* member) const
{
    requireOpen(member);
    if (m_lockType == adLockReadOnly)
        raise(errors::adErrFeatureNotAvailable, member,
              QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, "
                             "or of the selected locktype."));
}

// Turns the view position into the store slot that the field and status calls work with. With the
// view {4, 7, 9} and m_pos 1 the result is 7. It raises when no row is current, so callers need no
// test of their own.
uint32_t Recordset::currentRow() const
{
    requireCurrent("Fields");
    return m_view[size_t(m_pos)];
}

int Recordset::State() const { return m_async ? m_async->state.load() : m_state; }

// Puts the recordset into its open state over the store in place: no filter, no sort, no edit,
// first row. With viewLater set, the view holds just the first row that belongs, enough to have a
// current row, and the full layout waits for the first refreshView.
void Recordset::finishOpen(bool viewLater)
{
    if (!m_store)
        m_store = std::make_shared<RowStore>();
    m_open = true;
    m_state = adStateOpen;
    m_fieldObjects.clear();
    m_filter = 0;
    m_filterExpr.reset();
    m_sort.clear();
    m_editMode = adEditNone;
    m_editSnapshot.reset();
    if (viewLater) {
        if (!m_store->journals().empty())
            resolveJournals(*m_store, true);
        // The row a view laid out now would be at.
        m_view.clear();
        const size_t rows = m_fixedRows ? m_fixedRows->size() : m_store->rowCount();
        for (size_t i = 0; i < rows; ++i) {
            const uint32_t row = m_fixedRows ? (*m_fixedRows)[i] : uint32_t(i);
            if (belongs(row)) {
                m_view.push_back(row);
                break;
            }
        }
        // Noted although the view is unfinished: rebuildView compares it to tell whether the rows
        // are still those of the opening.
        m_viewGeneration = m_store->generation();
        m_posValid = false;
        m_viewEdited = false;
        m_sortKeys.clear();
        m_viewLater = true;
    } else {
        rebuildView(false);
    }
    m_pos = m_view.empty() ? 0 : 0;
    m_currentDeleted = false;
    notifyMove(adRsnMoveFirst);
}

void Recordset::Open(const QString& source, Connection* activeConnection, CursorTypeEnum cursorType,
                     LockTypeEnum lockType, int options)
{
    // Arguments left unspecified keep the types set earlier. Types still unspecified after that
    // become batch optimistic and static for a fabricated recordset, and read-only and
    // forward-only for one from a database, so requireUpdatable refuses edits there unless a lock
    // type was asked for.
    if (m_open)
        raise(errors::adErrObjectOpen, "Open", QStringLiteral("Operation is not allowed when the object is open."));
    if (cursorType != adOpenUnspecified)
        m_cursorType = cursorType;
    if (lockType != adLockUnspecified)
        m_lockType = lockType;
    if (activeConnection)
        m_connection = activeConnection;
    m_source = source;
    m_sourceValues.clear();
    if (source.trimmed().isEmpty() && !m_connection) {
        // Fabricated: the appended fields, no rows.
        if (m_lockType == adLockUnspecified)
            m_lockType = adLockBatchOptimistic;
        if (m_cursorType == adOpenUnspecified)
            m_cursorType = adOpenStatic;
        finishOpen();
        return;
    }
    if (m_lockType == adLockUnspecified)
        m_lockType = adLockReadOnly;
    if (m_cursorType == adOpenUnspecified)
        m_cursorType = adOpenForwardOnly;
    openFromDatabase(source, {}, options);
}

void Recordset::Close()
{
    if (!m_open && !m_async)
        raise(errors::adErrObjectClosed, "Close", QStringLiteral("Operation is not allowed when the object is closed."));
    Cancel();
    // Has to come before the view and the store are replaced, since it finds the new row through
    // both.
    endAdd(m_editMode, m_store.get(), m_view, m_pos);
    m_open = false;
    m_state = adStateClosed;
    m_view.clear();
    m_posOf.clear();
    m_posValid = false;
    m_viewLater = false;
    m_fieldObjects.clear();
    m_fixedRows.reset();
    // The rows stay with the clones that share them; the fields stay for a reopen.
    if (m_store) {
        auto fresh = std::make_shared<RowStore>();
        fresh->setFields(m_store->fields(), m_store.get());
        m_store = fresh;
    }
    m_filter = 0;
    m_filterExpr.reset();
    m_sort.clear();
    m_editMode = adEditNone;
    m_editSnapshot.reset();
}

Connection* Recordset::ActiveConnection() const { return m_connection; }

size_t Recordset::memoryBytes() const { return m_store ? m_store->bytes() : 0; }

void Recordset::setActiveConnection(Connection* connection) { m_connection = connection; }

QVariant Recordset::Properties(const QString& name) const
{
    if (name.compare(u"Unique Table", Qt::CaseInsensitive) == 0)
        return m_store ? m_store->uniqueTable() : QString();
    if (name.compare(u"Unique Schema", Qt::CaseInsensitive) == 0)
        return m_store ? m_store->uniqueSchema() : QString();
    if (name.compare(u"Unique Catalog", Qt::CaseInsensitive) == 0)
        return QString();
    throw LdxError(errors::adErrItemNotFound, QStringLiteral("Recordset.Properties"),
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                                  "ordinal. (%1)")
                       .arg(name));
}

void Recordset::setProperties(const QString& name, const QVariant& value)
{
    if (!m_store)
        m_store = std::make_shared<RowStore>();
    if (name.compare(u"Unique Table", Qt::CaseInsensitive) == 0) {
        // "SCHEMA.TABLE" sets both.
        const QString t = value.toString().trimmed();
        const qsizetype dot = t.indexOf(u'.');
        // KVN.STOCK gives schema KVN and table STOCK. A text with no dot, or one that starts with
        // a dot, is taken whole as the table and leaves the schema as it was.
        if (dot > 0) {
            m_store->setUniqueSchema(t.left(dot));
            m_store->setUniqueTable(t.mid(dot + 1));
        } else {
            m_store->setUniqueTable(t);
        }
        return;
    }
    if (name.compare(u"Unique Schema", Qt::CaseInsensitive) == 0) {
        m_store->setUniqueSchema(value.toString().trimmed());
        return;
    }
    if (name.compare(u"Unique Catalog", Qt::CaseInsensitive) == 0)
        return;
    Properties(name); // raises
}

// ---- the view ------------------------------------------------------------

void Recordset::refreshView() const
{
    // A closed recordset is passed over without an error, so members that need an open one call
    // requireOpen before this.
    if (!m_open || !m_store)
        return;
    if (!m_store->journals().empty())
        resolveJournals(*m_store, true);
    if (m_viewLater || m_viewGeneration != m_store->generation())
        rebuildView(true);
}

namespace {

// Whether a row of the status belongs under a filter group (not criteria text).
bool inGroup(int group, uint32_t st)
{
    if (st & RecGone)
        return false;
    switch (group) {
    case adFilterPendingRecords:
        return st & (RecNew | RecModified | RecDeleted);
    case adFilterConflictingRecords:
        return st & RecConcurrencyViolation;
    default: // none, fetched, affected
        return !(st & RecDeleted);
    }
}

} // namespace

// Gives the view's rows when a fresh layout would give the same list, else null, which callers
// have to handle. After this view's own AddNew under a sort, for example, the new row is at the
// end and not at its sorted place. The pointer is to m_view itself, so later changes show through
// it.
const std::vector<uint32_t>* Recordset::orderedViewRows() const
{
    refreshView();
    if (!m_viewEdited)
        return &m_view;
    // A view of every row in store order stays one through its own AddNew
    // (the new row is the store's last) and Delete (the row leaves).
    const bool everyRow = m_filter.metaType().id() != QMetaType::QString && m_filter.toInt() != adFilterPendingRecords
                          && m_filter.toInt() != adFilterConflictingRecords;
    return everyRow && m_sort.isEmpty() && !m_fixedRows ? &m_view : nullptr;
}

// Under a filter group the row's status alone decides; under criteria text, gone and deleted rows
// drop out before the text is tried. finishOpen, freshView and Delete share this test, so they
// agree on what the view shows.
bool Recordset::belongs(uint32_t row) const
{
    const RowStore& s = *m_store;
    const uint32_t st = s.status(row);
    if (m_filter.metaType().id() != QMetaType::QString)
        return inGroup(m_filter.toInt(), st);
    // criteria text
    if (st & (RecGone | RecDeleted))
        return false;
    return !m_filterExpr || m_filterExpr->matches(s, row);
}

// Looks for a comparison that lets freshView read an index instead of every row. It has to be one
// that all shown rows must pass, an equality with a usable literal, on an indexed Int or Text
// column. In "A = 5 AND B > 2" with A indexed, A = 5 serves; with OR neither side could.
const Criterion* Recordset::indexedFilter() const
{
    if (m_filter.metaType().id() != QMetaType::QString || !m_filterExpr)
        return nullptr;
    for (const Criterion* c : m_filterExpr->required()) {
        if (c->op != Criterion::Eq || c->literalNull || !c->literalUsable || !m_store->isIndexed(c->col))
            continue;
        const CellKind kind = m_store->column(c->col).kind();
        if (kind == CellKind::Int || kind == CellKind::Text)
            return c;
    }
    return nullptr;
}

// Fills m_posOf, the way back from store slot to view index. For the view {4, 7, 9}, slots 4, 7
// and 9 get 0, 1 and 2 and the others -1. If the store has grown since, the new slots get -1.
// m_posFrom at SIZE_MAX means that no kept index is out of date.
void Recordset::ensurePositions() const
{
    if (!m_posValid) {
        m_posOf.assign(m_store->rowCount(), -1);
        for (size_t i = 0; i < m_view.size(); ++i)
            m_posOf[m_view[i]] = int32_t(i);
        m_posValid = true;
        m_posFrom = SIZE_MAX;
    } else if (m_posOf.size() < m_store->rowCount()) {
        m_posOf.resize(m_store->rowCount(), -1);
    }
}

// Finds a row whose kept index may be too high because Delete took rows out before it. Deleting
// the first row of {4, 7, 9} leaves {7, 9} while slot 9 still says 2; the search around 2 finds it
// at 1. The caller has to make sure that the kept index is not -1.
int Recordset::stalePosition(uint32_t row) const
{
    const size_t n = m_view.size();
    // Near its kept index: a row moves up by the rows its view's deletes took out before it.
    const size_t kept = std::min(size_t(m_posOf[row]), n);
    // With enough rows, a kept index of 100 has 84 to 115 searched.
    constexpr size_t Near = 16;
    for (size_t i = kept > Near ? kept - Near : 0, end = std::min(n, kept + Near); i < end; ++i)
        if (m_view[i] == row)
            return int(i);
    // Where the view's order puts it, unless its key changed since.
    const size_t p = sortedPosition(m_view, m_sortKeys, *m_store, row);
    if (p < n && m_view[p] == row)
        return int(p);
    // Out of the view's order (its own AddNew, a changed key): number afresh.
    for (size_t i = m_posFrom; i < n; ++i)
        m_posOf[m_view[i]] = int32_t(i);
    // With the tail renumbered, lookups answer straight from m_posOf until the next Delete.
    m_posFrom = SIZE_MAX;
    return m_posOf[row];
}

// Lays out the rows in one of four ways: from the fixed list, from an index, by status group, or
// by testing every row. The fixed list keeps its given order and the others start in store order;
// a sort then works on the result. The position is left to rebuildView.
void Recordset::freshView(std::vector<uint32_t>& view, std::vector<SortKey>& keys) const
{
    const RowStore& s = *m_store;
    view.clear();
    if (m_fixedRows) {
        for (uint32_t row : *m_fixedRows)
            if (belongs(row))
                view.push_back(row);
    } else if (const Criterion* c = indexedFilter()) {
        // An equality every shown row passes, on an indexed field: only the
        // rows of its value are looked at (text folded as the filter compares it).
        std::vector<uint32_t> hits = m_store->column(c->col).kind() == CellKind::Int
                                         ? *s.indexLookup(c->col, RowStore::indexKey(c->number))
                                         : *s.indexLookupText(c->col, c->text);
        // Puts the hits in store order, the order that a scan of all rows would give.
        std::sort(hits.begin(), hits.end());
        for (uint32_t row : hits)
            if (belongs(row))
                view.push_back(row);
        if constexpr (checkmode::On)
            if (s.rowCount() <= CheckedViewRows)
                checkmode::same("Recordset indexed filter", view, [this, &s] {
                    std::vector<uint32_t> scanned;
                    for (uint32_t row = 0; row < s.rowCount(); ++row)
                        if (belongs(row))
                            scanned.push_back(row);
                    return scanned;
                });
    } else if (m_filter.metaType().id() != QMetaType::QString) {
        // A filter group reads only the rows' status: read the group once.
        const int group = m_filter.toInt();
        view.reserve(s.rowCount());
        for (uint32_t row = 0; row < s.rowCount(); ++row)
            if (inGroup(group, s.status(row)))
                view.push_back(row);
    } else {
        for (uint32_t row = 0; row < s.rowCount(); ++row)
            if (belongs(row))
                view.push_back(row);
    }
    keys = m_sort.isEmpty() ? std::vector<SortKey>() : parseSort(m_sort, s);
    // With 10,000 slots, a view of 6,000 rows takes the store's order (12,000 is at least 10,000),
    // while one of 4,000 sorts its own rows. Fixed rows are sorted on their own, whatever their
    // number.
    if (!keys.empty() && !m_fixedRows && view.size() * 2 >= s.rowCount()) {
        // Most rows belong: the store's sorted order, less the rows that do not.
        const std::vector<uint32_t>& order = sortedOrder(s, keys);
        if (view.size() == order.size()) {
            view = order;
        } else {
            std::vector<uint8_t> member(s.rowCount(), 0);
            for (uint32_t row : view)
                member[row] = 1;
            view.clear();
            for (uint32_t row : order)
                if (member[row])
                    view.push_back(row);
        }
    } else if (!keys.empty()) {
        sortRows(view, keys, s);
    }
}

// Lays the view out anew and settles the position. The current row is remembered by its store
// slot, not its index: if {4, 7, 9} at slot 7 becomes {7, 9}, the position goes from 1 to 0. With
// keepPosition false the result is position 0.
void Recordset::rebuildView(bool keepPosition) const
{
    // Rows of a batch whose transaction was rolled back are pending again.
    if (!m_store->journals().empty())
        resolveJournals(*m_store, true);
    // Laid out for the first time with the rows unchanged: at its first row,
    // as it was since it opened.
    if (std::exchange(m_viewLater, false) && m_viewGeneration == m_store->generation())
        keepPosition = false;
    uint32_t keep = 0;
    bool haveKeep = false;
    if (keepPosition && m_pos >= 0 && m_pos < qsizetype(m_view.size()) && !m_currentDeleted) {
        keep = m_view[size_t(m_pos)];
        haveKeep = true;
    }
    // Read here because freshView replaces the view it depends on.
    const bool atEnd = m_pos >= qsizetype(m_view.size());
    // Before the first row (a dropdown without a choice) stays there.
    const bool beforeFirst = m_pos < 0 && !m_currentDeleted;
    freshView(m_view, m_sortKeys);
    m_posValid = false;
    m_viewGeneration = m_store->generation();
    m_viewEdited = false;
    m_currentDeleted = false;
    if (haveKeep) {
        const int p = positionOf(keep);
        if (p >= 0) {
            m_pos = p;
            return;
        }
    }
    // Reached when the current row is no longer shown or there was none. A position past the end
    // stays past it; otherwise the old index is cut to the new size, so index 5 in a view that
    // shrank to 3 rows becomes 3, which is EOF.
    m_pos = atEnd && keepPosition ? qsizetype(m_view.size()) : (m_view.empty() ? 0 : std::min<qsizetype>(std::max<qsizetype>(m_pos, 0), qsizetype(m_view.size())));
    if (!keepPosition)
        m_pos = 0;
    else if (beforeFirst)
        m_pos = -1;
}

// Gives the view index of a store slot, or -1 when the row is not shown. A kept index below
// m_posFrom is taken as it is; one from there on counts if the view has the row at that index, and
// otherwise stalePosition searches.
int Recordset::positionOf(uint32_t row) const
{
    ensurePositions();
    if (row >= m_posOf.size())
        return -1;
    const int32_t p = m_posOf[row];
    if (p < 0 || size_t(p) < m_posFrom || (size_t(p) < m_view.size() && m_view[size_t(p)] == row))
        return p;
    return stalePosition(row);
}

// The rows matter when fixedRows is set: they then limit and order the view in place of the whole
// store. Without the flag the list is dropped.
void Recordset::attachStore(std::shared_ptr<RowStore> store, std::vector<uint32_t> rows, bool fixedRows)
{
    m_store = std::move(store);
    m_fixedRows = fixedRows ? std::make_shared<const std::vector<uint32_t>>(std::move(rows)) : nullptr;
    finishOpen();
}

// ---- position ------------------------------------------------------------

bool Recordset::BOF() const
{
    requireOpen("BOF");
    refreshView();
    return m_view.empty() || (m_pos < 0 && !m_currentDeleted);
}

bool Recordset::Eof() const
{
    requireOpen("EOF");
    refreshView();
    // After the last row is deleted, m_pos equals the view's size, yet the deleted row is still
    // current, so EOF stays false until the next move. If the view is now empty, BOF and EOF are
    // both true at once.
    return m_view.empty() || (m_pos >= qsizetype(m_view.size()) && !m_currentDeleted);
}

bool Recordset::BOFOrEOF() const
{
    requireOpen("BOF");
    refreshView();
    return m_view.empty() || ((m_pos < 0 || m_pos >= qsizetype(m_view.size())) && !m_currentDeleted);
}

// Ends the edit before the position changes, because endAdd finds the new row through m_pos.
// Nothing goes to the database here: Update closes the edit and leaves the row's pending status in
// the store.
void Recordset::implicitUpdate()
{
    if (m_editMode != adEditNone)
        Update();
}

// The target is cut to the range from -1 to the view's size: with 3 rows, 8 becomes 3 (EOF) and -4
// becomes -1 (BOF). notifyMove runs even when the position is the same as before.
void Recordset::moveTo(qsizetype pos, int reason)
{
    m_currentDeleted = false;
    m_pos = std::clamp<qsizetype>(pos, -1, qsizetype(m_view.size()));
    notifyMove(reason);
}

void Recordset::MoveFirst()
{
    requireOpen("MoveFirst");
    implicitUpdate();
    refreshView();
    moveTo(0, adRsnMoveFirst);
}

void Recordset::MoveLast()
{
    requireOpen("MoveLast");
    implicitUpdate();
    refreshView();
    moveTo(m_view.empty() ? 0 : qsizetype(m_view.size()) - 1, adRsnMoveLast);
}

void Recordset::MoveNext()
{
    requireOpen("MoveNext");
    implicitUpdate();
    refreshView();
    if (m_currentDeleted) {
        // The row after a deleted one already holds its place.
        moveTo(m_pos, adRsnMoveNext);
        return;
    }
    // Stepping off the last row to EOF is allowed; a step from EOF raises. An empty view is at EOF
    // already, so it raises too.
    if (m_pos >= qsizetype(m_view.size()))
        raise(errors::adErrNoCurrentRecord, "MoveNext", NoCurrentText);
    moveTo(m_pos + 1, adRsnMoveNext);
}

void Recordset::MovePrevious()
{
    requireOpen("MovePrevious");
    implicitUpdate();
    refreshView();
    if (m_pos < 0 && !m_currentDeleted)
        raise(errors::adErrNoCurrentRecord, "MovePrevious", NoCurrentText);
    // After a delete the previous row is still at m_pos - 1, as no row before the gap has moved.
    moveTo(m_pos - 1, adRsnMovePrevious);
}

void Recordset::Move(int numRecords, const QVariant& start)
{
    requireOpen("Move");
    implicitUpdate();
    refreshView();
    qsizetype from = m_pos;
    // The fixed bookmarks are recognised by their Int type as well as their value, since a row's
    // bookmark is a double and could hold the same number.
    if (start.isValid() && !start.isNull()) {
        if (start.metaType().id() == QMetaType::Int && start.toInt() == adBookmarkFirst)
            from = 0;
        else if (start.metaType().id() == QMetaType::Int && start.toInt() == adBookmarkLast)
            from = qsizetype(m_view.size()) - 1;
        else if (!(start.metaType().id() == QMetaType::Int && start.toInt() == adBookmarkCurrent))
            from = bookmarkPosition(start);
    }
    moveTo(from + numRecords, adRsnMove);
}

// A bookmark is the row's slot + 1 in the low 32 bits and the slot's era
// above them (0 until the store gives slots again).
constexpr double SlotSpan = 4294967296.0;

// Slot 4 in era 0 gives 5, and in era 2 it gives 5 + 2 * 4294967296 = 8589934597. It names a store
// slot and not a position, so it stays good through sorting and works in clones that share the
// store.
QVariant Recordset::Bookmark() const
{
    const uint32_t row = currentRow();
    return QVariant(double(row) + 1 + double(m_store->eraOf(row)) * SlotSpan);
}

// Undoes Bookmark: 8589934597 / 4294967296 has the whole part 2, which is the era, and the
// remaining 5 less 1 is slot 4. A bookmark whose era no longer matches the slot gives false, so it
// cannot land on a row that took the slot later. *row may have been written even then.
bool Recordset::bookmarkRow(const QVariant& bookmark, uint32_t* row) const
{
    bool ok = false;
    const double d = bookmark.toDouble(&ok);
    // Written as !(d >= 1) so that NaN fails as well. The upper limit is 2^53, past which a double
    // no longer holds every whole number.
    if (!ok || !(d >= 1) || d >= 9007199254740992.0)
        return false;
    const double era = std::floor(d / SlotSpan);
    const double slot = d - era * SlotSpan - 1;
    if (slot < 0 || slot >= double(m_store->rowCount()))
        return false;
    *row = uint32_t(slot);
    return m_store->eraOf(*row) == uint32_t(era);
}

int Recordset::bookmarkPosition(const QVariant& bookmark) const
{
    uint32_t row = 0;
    return bookmarkRow(bookmark, &row) ? positionOf(row) : -1;
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    requireOpen("Bookmark");
    implicitUpdate();
    refreshView();
    const int p = bookmarkPosition(bookmark);
    // A row the filter hides is refused like a malformed bookmark; the position stays, but an open
    // edit has already ended.
    if (p < 0)
        raise(errors::adErrInvalidArgument, "Bookmark",
              QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                             "one another."));
    moveTo(p, adRsnMove);
}

int Recordset::CompareBookmarks(const QVariant& a, const QVariant& b) const
{
    bool oka = false, okb = false;
    const double x = a.toDouble(&oka), y = b.toDouble(&okb);
    if (!oka || !okb)
        return adCompareNotComparable;
    refreshView();
    const int pa = bookmarkPosition(a), pb = bookmarkPosition(b);
    // Equal numbers count as equal even when the row is not in the view; unequal ones can be
    // ordered just when both rows are shown.
    if (x == y)
        return adCompareEqual;
    if (pa < 0 || pb < 0)
        return adCompareNotEqual;
    return pa < pb ? adCompareLessThan : adCompareGreaterThan;
}

int Recordset::AbsolutePosition() const
{
    requireOpen("AbsolutePosition");
    refreshView();
    if (m_view.empty() || (m_pos < 0 && !m_currentDeleted))
        return adPosBOF;
    if (m_pos >= qsizetype(m_view.size()))
        return adPosEOF;
    return int(m_pos) + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    requireOpen("AbsolutePosition");
    implicitUpdate();
    refreshView();
    // Positions count from 1: in a view of 3 rows, 1 to 3 are taken and become the indexes 0 to 2.
    if (position < 1 || position > int(m_view.size()))
        raise(errors::adErrInvalidArgument, "AbsolutePosition",
              QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                             "one another."));
    moveTo(position - 1, adRsnMove);
}

int Recordset::RecordCount() const
{
    requireOpen("RecordCount");
    refreshView();
    return int(m_view.size());
}

// ---- views ---------------------------------------------------------------

RecordsetPtr Recordset::Clone(LockTypeEnum lockType) const
{
    requireOpen("Clone");
    auto rs = std::make_shared<Recordset>();
    // The clone shares the store, so edits show in both, but it has its own position, filter and
    // sort, which finishOpen clears. Its view is laid out on first use. Sharing also raises the
    // store's use count, which keeps AddNew from dropping gone rows at the store's end.
    rs->m_store = m_store;
    rs->m_fixedRows = m_fixedRows;
    rs->m_connection = m_connection;
    rs->m_source = m_source;
    rs->m_sourceValues = m_sourceValues;
    rs->m_cursorType = m_cursorType;
    rs->m_lockType = lockType == adLockUnspecified ? m_lockType : lockType;
    rs->finishOpen(true);
    return rs;
}

void Recordset::setFilter(const QVariant& filter)
{
    requireOpen("Filter");
    implicitUpdate();
    const bool isText = filter.metaType().id() == QMetaType::QString;
    if (isText && filter.toString().trimmed().isEmpty()) {
        m_filter = 0;
        m_filterExpr.reset();
    } else if (isText) {
        // Parsed before m_filter changes, so text that raises here leaves the old filter whole.
        m_filterExpr = CompiledFilter::parse(filter.toString(), *m_store);
        m_filter = filter;
    } else {
        const int group = filter.isNull() ? 0 : filter.toInt();
        if (group != adFilterNone && group != adFilterPendingRecords && group != adFilterAffectedRecords
            && group != adFilterFetchedRecords && group != adFilterConflictingRecords)
            raise(errors::adErrInvalidArgument, "Filter",
                  QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                                 "with one another."));
        m_filter = group;
        m_filterExpr.reset();
    }
    rebuildView(false);
    moveTo(0, adRsnMove);
}

void Recordset::setSort(const QString& sort)
{
    requireOpen("Sort");
    implicitUpdate();
    if (!sort.trimmed().isEmpty())
        parseSort(sort, *m_store); // raises on unknown names before anything changes
    // Empty text takes the sort away, and the view goes back to the order of the store or of the
    // fixed rows.
    m_sort = sort.trimmed();
    rebuildView(false);
    moveTo(0, adRsnMove);
}

void Recordset::Find(const QString& criteria, int skipRecords, int searchDirection, const QVariant& start)
{
    // Searches the view from the current row, that row included, so going on to the next match
    // takes a skipRecords of 1. A miss raises nothing: it ends at EOF going forward and at BOF
    // going backward.
    requireOpen("Find");
    implicitUpdate();
    refreshView();
    const auto expr = CompiledFilter::parse(criteria, *m_store);
    const Criterion* c = expr->single();
    if (!c)
        raise(errors::adErrInvalidArgument, "Find",
              QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                             "one another. (Find takes one comparison: %1)")
                  .arg(criteria));
    const bool forward = searchDirection != adSearchBackward;
    qsizetype from = m_currentDeleted ? m_pos : m_pos;
    if (start.isValid() && !start.isNull()) {
        const int id = start.metaType().id();
        if (id == QMetaType::Int && start.toInt() == adBookmarkFirst)
            from = 0;
        else if (id == QMetaType::Int && start.toInt() == adBookmarkLast)
            from = qsizetype(m_view.size()) - 1;
        else if (!(id == QMetaType::Int && start.toInt() == adBookmarkCurrent))
            from = bookmarkPosition(start);
    }
    // skipRecords counts in the direction of the search: from index 5, a skip of 2 starts at 7
    // going forward and at 3 going backward.
    from += forward ? skipRecords : -skipRecords;
    const qsizetype n = qsizetype(m_view.size());
    // An indexed field answers equality from its index.
    if (c->op == Criterion::Eq && m_store->isIndexed(c->col)) {
        // The key has to take the form the index uses for the column: the parsed number for
        // numeric cells, the field's own conversion for dates, the literal as it stands for text
        // and variants. A key in another form could miss rows that are there.
        QVariant key = c->literalNull ? QVariant() : c->literal;
        const CellKind kind = m_store->column(c->col).kind();
        if (!c->literalNull && kind != CellKind::Text && kind != CellKind::Variant)
            key = c->number;
        if (!c->literalNull && (kind == CellKind::Date || kind == CellKind::DateTime))
            key = coerceToField(c->literal, m_store->field(c->col));
        moveTo(indexedPosition(*m_store->indexLookup(c->col, RowStore::indexKey(key)), from, forward), adRsnMove);
        return;
    }
    if (forward) {
        for (qsizetype p = std::max<qsizetype>(from, 0); p < n; ++p)
            if (criterionMatches(*c, *m_store, m_view[size_t(p)])) {
                moveTo(p, adRsnMove);
                return;
            }
        moveTo(n, adRsnMove);
    } else {
        for (qsizetype p = std::min<qsizetype>(from, n - 1); p >= 0; --p)
            if (criterionMatches(*c, *m_store, m_view[size_t(p)])) {
                moveTo(p, adRsnMove);
                return;
            }
        moveTo(-1, adRsnMove);
    }
}

// Picks the hit nearest to the start in the search's direction, whatever order the hits come in.
// Going forward from 4 with hits at positions 2, 9 and 6, the result is 6; with 2 alone it is the
// view's size. Hits that the view does not show have position -1 and are passed over.
qsizetype Recordset::indexedPosition(const std::vector<uint32_t>& hits, qsizetype from, bool forward) const
{
    const qsizetype n = qsizetype(m_view.size());
    qsizetype best = forward ? n : -1;
    for (uint32_t row : hits) {
        const int p = positionOf(row);
        if (p < 0)
            continue;
        if (forward && p >= from && p < best)
            best = p;
        if (!forward && p <= from && p > best)
            best = p;
    }
    return best;
}

// Answers an equality search from the index alone. The return value says whether the index could
// be used, and found whether a row matched. On false nothing has moved, an open edit goes on,
// found is untouched and the caller has to search another way.
bool Recordset::FindIndexed(int field, const QVariant& value, bool& found)
{
    requireOpen("Find");
    if (field < 0 || field >= m_store->fieldCount() || !m_store->isIndexed(field))
        return false;
    const CellKind kind = m_store->column(field).kind();
    if (kind == CellKind::Variant || kind == CellKind::Chapter)
        return false;
    QVariant key;
    try {
        key = coerceToField(value, m_store->field(field));
    } catch (const LdxError&) {
        return false; // the criteria's own reading decides
    }
    implicitUpdate();
    refreshView();
    const qsizetype p = indexedPosition(*m_store->indexLookupValue(field, key), 0, true);
    moveTo(p, adRsnMove);
    found = p < qsizetype(m_view.size());
    return true;
}

// ---- editing -------------------------------------------------------------

void Recordset::beginEdit()
{
    // Later assignments to the same row join the edit already begun, so the snapshot stays the row
    // as it was before the first one. AddNew has no snapshot, as cancelling it takes back the
    // whole row.
    if (m_editMode != adEditNone)
        return;
    m_editSnapshot = std::make_unique<RowSnapshot>(m_store->snapshot(currentRow()));
    m_editMode = adEditInProgress;
}

void Recordset::AddNew()
{
    requireUpdatable("AddNew");
    implicitUpdate();
    refreshView();
    // Rows that left at the end take no room for ever when this view is the
    // only one of the store (no clone, chapter, pending batch or open to
    // finish); the view rebuilds over what is left.
    if (m_store.use_count() == 1 && !m_fixedRows && m_store->dropGoneTail())
        rebuildView(false);
    const uint64_t before = m_store->generation();
    const uint32_t row = m_store->appendNewRow();
    // This view takes the row at its end at once; other views see it when they refresh.
    if (m_viewGeneration == before) {
        // The row goes last whatever the sort or filter says, because it has to be current for its
        // fields to be filled in.
        m_view.push_back(row);
        m_viewEdited = true;
        if (m_posValid) {
            m_posOf.resize(m_store->rowCount(), -1);
            m_posOf[row] = int32_t(m_view.size() - 1);
        }
        // Without this the next refresh would take the view for stale and rebuild it, which could
        // move or drop the new row in the middle of the edit.
        m_viewGeneration = m_store->generation();
    } else {
        rebuildView(false);
        if (positionOf(row) < 0) {
            m_view.push_back(row);
            m_viewEdited = true;
            m_posValid = false;
        }
    }
    m_store->setStatus(row, m_store->status(row) | RecAdding);
    m_editMode = adEditAdd;
    m_editSnapshot.reset();
    moveTo(positionOf(row), adRsnAddNew);
}

void Recordset::AppendRow(const QVariantList& values)
{
    requireUpdatable("AppendRow");
    if (m_connection || !m_source.isEmpty())
        raise(errors::adErrFeatureNotAvailable, "AppendRow",
              QStringLiteral("Rows can be appended only to a fabricated recordset."));
    std::vector<QVariant> row;
    row.reserve(size_t(m_store->fieldCount()));
    // Values go by position: missing ones at the end become Null and surplus ones are dropped. All
    // are converted before the append, so a value that cannot be converted leaves no half-filled
    // row.
    for (int c = 0; c < m_store->fieldCount(); ++c)
        row.push_back(c < values.size() ? coerceToField(values[c], m_store->field(c)) : QVariant());
    m_store->appendBaseRow(row);
    m_store->rowsMoved();
}

void Recordset::Update()
{
    requireOpen("Update");
    endAdd(m_editMode, m_store.get(), m_view, m_pos);
    m_editMode = adEditNone;
    m_editSnapshot.reset();
}

void Recordset::CancelUpdate()
{
    requireOpen("CancelUpdate");
    if (m_editMode == adEditAdd) {
        const uint32_t row = m_view[size_t(m_pos)];
        m_editMode = adEditNone;
        m_store->revertRow(row);
        rebuildView(false);
        // Ends on the last row, or before the first when the view is empty, since the size less 1
        // is then -1.
        moveTo(qsizetype(m_view.size()) - 1, adRsnUndoAddNew);
        return;
    }
    if (m_editMode == adEditInProgress && m_editSnapshot) {
        m_store->restore(std::move(*m_editSnapshot));
        m_editSnapshot.reset();
    }
    m_editMode = adEditNone;
}

void Recordset::Delete(int affectRecords)
{
    requireUpdatable("Delete");
    if (affectRecords == adAffectGroup || affectRecords == adAffectAll) {
        for (uint32_t row : affectedRows(affectRecords)) {
            const uint32_t st = m_store->status(row);
            if (st & RecNew)
                m_store->revertRow(row);
            else
                m_store->setStatus(row, (st & ~(RecModified | RecUnmodified)) | RecDeleted);
        }
        m_editMode = adEditNone;
        m_store->rowsMoved();
        rebuildView(false);
        moveTo(0, adRsnDelete);
        return;
    }
    const uint32_t row = currentRow();
    m_editMode = adEditNone;
    m_editSnapshot.reset();
    const uint32_t st = m_store->status(row);
    // A new row has nothing in the database to delete, so it is taken back; another row stays in
    // the store, marked as deleted.
    if (st & RecNew) {
        m_store->revertRow(row);
    } else {
        m_store->setStatus(row, (st & ~RecUnmodified) | RecDeleted);
        m_store->rowsMoved();
    }
    // The deleted row stays current until the next move; the row after it takes its place.
    const qsizetype pos = m_pos;
    // The index stays while the rows behind it move up: deleting index 1 of {4, 7, 9} leaves {4,
    // 9} with m_pos 1 at slot 9, which MoveNext then makes current.
    m_view.erase(m_view.begin() + pos);
    // A new view leaves the row out too, unless its filter shows deleted rows.
    m_viewEdited = m_viewEdited || belongs(row);
    if (m_posValid) {
        m_posOf[row] = -1;
        // Marks the later positions as doubtful instead of renumbering them at each delete.
        // Deletes at index 5 and then at 3 leave the mark at 3.
        m_posFrom = std::min(m_posFrom, size_t(pos));
    }
    // A rebuild at the next refresh would clear m_currentDeleted and make the following row
    // current too early, so the patched view is noted as up to date.
    m_viewGeneration = m_store->generation();
    m_pos = pos;
    m_currentDeleted = true;
    // The slot has left the view, so Status and affectedRows find the deleted row through this.
    m_currentRowId = row;
    notifyMove(adRsnDelete);
}

int Recordset::Status() const
{
    syncJournal();
    if (m_currentDeleted) {
        // A new row deleted before it was sent is gone, yet it is still the
        // deleted current row until the next move.
        const uint32_t status = m_store->status(m_currentRowId);
        return int(status & RecGone ? uint32_t(RecDeleted) : status & ~RecAdding);
    }
    return int(m_store->status(currentRow()) & ~(RecGone | RecAdding));
}

// Turns an affect value into store slots. The current row may be the one just deleted. A group is
// the view's rows together with the deleted ones of its filter. Other values give the fixed rows,
// or every row that is not gone; adAffectAllChapters looks past the fixed rows to the whole store.
std::vector<uint32_t> Recordset::affectedRows(int affect) const
{
    std::vector<uint32_t> rows;
    refreshView();
    if (affect == adAffectCurrent) {
        if (m_currentDeleted)
            rows.push_back(m_currentRowId);
        else
            rows.push_back(currentRow());
        return rows;
    }
    if (affect == adAffectGroup) {
        // The rows the filter shows, with the deleted ones of the same filter.
        for (uint32_t row : m_view)
            rows.push_back(row);
        if (m_fixedRows || m_filterExpr) {
            // Calls the filter directly because belongs would refuse a deleted row under criteria
            // text.
            auto within = [&](uint32_t row) {
                return (!m_fixedRows || std::find(m_fixedRows->begin(), m_fixedRows->end(), row) != m_fixedRows->end())
                       && (!m_filterExpr || m_filterExpr->matches(*m_store, row));
            };
            for (uint32_t row : m_store->flaggedRows())
                if ((m_store->status(row) & RecDeleted) && within(row))
                    rows.push_back(row);
        } else {
            for (uint32_t row : m_store->flaggedRows())
                if (m_store->status(row) & RecDeleted)
                    rows.push_back(row);
        }
        // Under the pending filter a deleted row is both in the view and among the flagged rows;
        // sorting and unique leave it in the list once.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    if (m_fixedRows && affect != adAffectAllChapters) {
        return *m_fixedRows;
    }
    for (uint32_t row = 0; row < m_store->rowCount(); ++row)
        if (!(m_store->status(row) & RecGone))
            rows.push_back(row);
    return rows;
}

// Serves callers that act on pending or conflicting rows. For the whole store it spares the pass
// over every row that affectedRows would make. Other choices can still hold rows that are neither,
// so callers have to test the status.
std::vector<uint32_t> Recordset::flaggedAffectedRows(int affect) const
{
    // Every row that is pending or in conflict is among the store's flagged rows.
    if ((affect == adAffectAll && !m_fixedRows) || affect == adAffectAllChapters) {
        refreshView();
        return m_store->flaggedRows();
    }
    return affectedRows(affect);
}

void Recordset::CancelBatch(int affectRecords)
{
    requireOpen("CancelBatch");
    syncJournal();
    // This view's own unfinished row goes first: it carries RecAdding, so the loop below would
    // skip it.
    if (m_editMode == adEditAdd)
        CancelUpdate();
    m_editMode = adEditNone;
    m_editSnapshot.reset();
    // The list is a copy, so the reverts in the loop can change the store's flagged rows without
    // upsetting it.
    for (uint32_t row : flaggedAffectedRows(affectRecords)) {
        // A row another view is still adding is that view's to cancel.
        if (m_store->isPending(row) && !(m_store->status(row) & RecAdding))
            m_store->revertRow(row);
        // Read again, since a revert may have changed the status. A conflict mark is cleared even
        // on a row that is not pending.
        if (const uint32_t st = m_store->status(row); st & RecConcurrencyViolation)
            m_store->setStatus(row, st & ~RecConcurrencyViolation);
    }
    m_store->rowsMoved();
    rebuildView(true);
    // A cursor left past the end goes to the first row when there are rows to show.
    if (m_pos >= qsizetype(m_view.size()) && !m_view.empty())
        m_pos = 0;
}

} // namespace ado
