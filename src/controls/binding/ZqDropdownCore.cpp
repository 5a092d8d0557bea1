/*
 * Holds the data side of a drop-down list as two views of the same rows: the current row of
 * m_rsBound is the selection, and m_rsList carries the highlight of the open list. A row source,
 * given as a recordset or as separated text, becomes m_rsBound, and rebinding clones m_rsList from
 * it. A selection set by value is sought in m_rsBound, while one picked in the list is carried
 * over by bookmark. The grid may be built late; until then m_layout and m_listRow stand in for its
 * columns and row. Clear has to come between a bound source and a free one.
 */
#include "controls/binding/ZqDropdownCore.h"

#include "controls/widgets/ZqControlBase.h"

#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/RecordsetSource.h"
#include "services/clsCharTranslation.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

using namespace ado;

namespace {

const QString kLibraryTitle = QStringLiteral("ZqControls2");

// Arrow-and-hourglass while a filter or sort is applied.
struct BusyPointer {
    // Override cursors form a stack, so each push needs its pop. Popping in the destructor
    // restores the pointer even when setFilter leaves by an exception.
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
};

// A string without characters still counts as a value here, so letRowSource and filterIsNone test
// for the blank string themselves.
bool isNullOrEmpty(const QVariant& v) { return v.isNull(); }

bool filterIsNone(const QVariant& v)
{
    if (isNullOrEmpty(v))
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    // A filter that isn't text is none when it converts to 0: 0 is none, 2 is not. A value that
    // can't convert also yields 0, which is why ok is tested too.
    bool ok = false;
    return v.toInt(&ok) == 0 && ok;
}

} // namespace

namespace {

// Without fixed rows, grid row r shows list position r + 1. SyncListPosition relies on this when
// it turns a position into a row.
void prepareGrid(FlexGrid& grid)
{
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    grid.setRows(0);
    grid.setCols(0);
    grid.setSelectionSetting(FlexGrid::SelectionByRow);
}

} // namespace

ZqDropdownCore::ZqDropdownCore(QString className, FlexGrid* grid) : m_className(std::move(className)), m_grid(grid)
{
    // A null grid is allowed: grid() then builds one on first use.
    if (m_grid)
        prepareGrid(*m_grid);
}

ZqDropdownCore::~ZqDropdownCore() = default;

FlexGrid* ZqDropdownCore::grid() const
{
    // Reading the grid may build it, hence the cast in a const method. The result is still null
    // when createListGrid supplies none, and the next call tries again.
    if (!m_grid)
        const_cast<ZqDropdownCore*>(this)->buildGrid();
    return m_grid;
}

// The late grid takes the list as it stands: bound, its columns in the kept
// order and visibility, the highlighted row.
void ZqDropdownCore::buildGrid()
{
    FlexGrid* g = createListGrid();
    if (!g)
        return;
    prepareGrid(*g);
    // From here on the list accessors ask the grid instead of m_layout, so the kept layout is
    // moved out and applied below.
    m_grid = g;
    const std::vector<ListColumn> layout = std::move(m_layout);
    m_layout.clear();
    if (!m_rsList)
        return;
    g->setDataSource(m_rsList);
    // The kept order is applied only when the column counts agree. Positions before pos are
    // already settled, so the search starts at pos. With B, A, C kept and A, B, C in the grid, B
    // is found at 1 and moved to 0, after which A and C are in place.
    if (int(layout.size()) == g->cols()) {
        for (int pos = 0; pos < int(layout.size()); ++pos) {
            int at = pos;
            while (at < g->cols() && g->colKey(at) != layout[size_t(pos)].key)
                ++at;
            if (at < g->cols() && at != pos)
                g->setColPosition(at, pos);
        }
        // Hiding waits until the order is settled, because the hidden flags are kept by display
        // position.
        for (int c = 0; c < int(layout.size()); ++c)
            if (layout[size_t(c)].hidden)
                g->setColHidden(c, true);
    }
    if (m_listRow >= 0 && m_listRow < g->rows())
        g->setRow(m_listRow);
    else
        g->setCurrentIndex(QModelIndex()); // a bound grid starts on the list's position
}

// This and the accessors below ask the grid once it exists and m_layout before that, so callers
// needn't know which one holds the columns. The order of m_layout is the display order.
int ZqDropdownCore::listCols() const
{
    return m_grid ? m_grid->cols() : int(m_layout.size());
}

const QString& ZqDropdownCore::listColKey(int c) const
{
    if (m_grid)
        return m_grid->colKey(c);
    if (c < 0 || c >= int(m_layout.size()))
        failInvalidValue(QStringLiteral("ColKey [PropertyGet]"));
    return m_layout[size_t(c)].key;
}

int ZqDropdownCore::listColIndex(const QString& key) const
{
    if (m_grid)
        return m_grid->colIndex(key);
    for (size_t c = 0; c < m_layout.size(); ++c)
        if (m_layout[c].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

bool ZqDropdownCore::listColHidden(int c) const
{
    if (m_grid)
        return m_grid->colHidden(c);
    // Without a grid, an index out of range reads as not hidden rather than raising, unlike
    // listColKey.
    return c >= 0 && c < int(m_layout.size()) && m_layout[size_t(c)].hidden;
}

void ZqDropdownCore::setListColHidden(int c, bool hidden)
{
    if (m_grid)
        m_grid->setColHidden(c, hidden);
    else if (c >= 0 && c < int(m_layout.size()))
        m_layout[size_t(c)].hidden = hidden;
}

void ZqDropdownCore::setListColPosition(int c, int position)
{
    if (m_grid) {
        m_grid->setColPosition(c, position);
        return;
    }
    const int n = int(m_layout.size());
    if (c < 0 || c >= n || position < 0 || position >= n || c == position)
        return;
    // The entry is taken out before the insert, so position is where it ends up. Moving A in A, B,
    // C, D to position 2 gives B, C, A, D.
    ListColumn moved = std::move(m_layout[size_t(c)]);
    m_layout.erase(m_layout.begin() + c);
    m_layout.insert(m_layout.begin() + position, std::move(moved));
}

int ZqDropdownCore::listRow() const
{
    return m_grid ? m_grid->row() : m_listRow;
}

QString ZqDropdownCore::source(const QString& member) const
{
    // Gives the error source as library, class and member joined by dots.
    return kLibraryTitle + u'.' + m_className + u'.' + member;
}

void ZqDropdownCore::fail(const QString& member, const QString& message) const
{
    // Throws and so doesn't return, which lets callers use it as a guard without a return after
    // it.
    throw LdxError(LdxError::GeneralError, source(member), message);
}

void ZqDropdownCore::failInvalidValue(const QString& member) const
{
    throw LdxError(380, source(member), QStringLiteral("Invalid property value"));
}

QVariant ZqDropdownCore::translateValue(QVariant value, bool savingToDb) const
{
    // translates() is asked first, so the shared translator isn't fetched for a list that doesn't
    // translate. Without a translator the value comes back unchanged.
    if (clsCharTranslation* ct = translates() ? GetSharedCharTranslation() : nullptr)
        return ct->CharTranslateVar(value, savingToDb);
    return value;
}

// --- row source ----------------------------------------------------------------

void ZqDropdownCore::setRowSource(const RecordsetPtr& recordset)
{
    // A list that is already bound may take another recordset directly; a free list must be
    // cleared first.
    if (m_mode == ddrsFree)
        fail(QStringLiteral("RowSource [PropertySet]"),
             QStringLiteral("Before RowSource mode can be changed, Clear the existing data."));
    if (!recordset) {
        Clear();
    } else {
        m_filter = filterIsNone(recordset->Filter()) ? QString() : recordset->Filter().toString();
        m_mode = ddrsDataBound;
        // The new clone must be in place before setColumns, which in bound mode refuses a count
        // other than m_rsBound's own. Replacing a 3-field source by a 5-field one in the other
        // order would raise.
        m_rsBound = CloneRecordsetView(*recordset);
        setColumns(m_rsBound->Fields().Count());
        rebindList();
    }
    SetGridFromValue(QVariant(), ddcrChangedByCode);
}

void ZqDropdownCore::letRowSource(const QVariant& value)
{
    const QString member = QStringLiteral("RowSource [PropertyLet]");
    // Tested before the value is looked at, so a bound list refuses even an empty value here. A
    // free list may be refilled without clearing it.
    if (m_mode == ddrsDataBound)
        fail(member, QStringLiteral("Before RowSource mode can be changed, Clear the existing data."));
    if (isNullOrEmpty(value) || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        Clear();
        return;
    }
    if (value.typeId() != QMetaType::QString)
        fail(member, QStringLiteral("Invalid RowSource.  Use Set .RowSource if it is a Recordset."));
    m_mode = ddrsFree;
    populateListFromString(value.toString());
}

QString ZqDropdownCore::RowSourceText() const
{
    // A bound list yields no text, so its rows don't end up in the property bag.
    return m_mode == ddrsFree ? CreateRowSourceFromList() : QString();
}

QString ZqDropdownCore::CreateRowSourceFromList() const
{
    try {
        if (!m_rsBound)
            return {};
        // The walk uses a clone because moving m_rsBound itself would change the selection.
        RecordsetPtr rs = m_rsBound->Clone();
        // Values are laid end to end, row after row, the form populateListFromArray reads back:
        // two columns and two rows give 1;One;2;Two with a semicolon as separator.
        QStringList parts;
        if (rs->RecordCount() > 0)
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
                for (int f = 0; f < rs->Fields().Count(); ++f)
                    parts << NullToString(rs->Fields(f).Value());
        return parts.join(m_separator);
    } catch (const LdxError& e) {
        throw LdxError(e.number(), source(QStringLiteral("CreateRowSourceFromList")), e.description());
    }
}

void ZqDropdownCore::populateListFromString(const QString& text)
{
    try {
        populateListFromArray(text.split(m_separator));
    } catch (const LdxError& e) {
        // Number and text are kept while the source is replaced, so the error names the outermost
        // of the nested members.
        throw LdxError(e.number(), source(QStringLiteral("PopulateListFromString")), e.description());
    }
}

void ZqDropdownCore::populateListFromArray(const QStringList& values)
{
    try {
        auto rs = std::make_shared<Recordset>();
        for (int c = 0; c < m_columns; ++c) {
            // A blank key is given a name by its zero-based index, since the key becomes the field
            // name by which values are later looked up. The name is stored in m_colKeys, so ColKey
            // reports it too.
            if (m_colKeys[c].trimmed().isEmpty())
                m_colKeys[c] = QStringLiteral("Column%1").arg(c);
            rs->Fields().Append(m_colKeys[c], adVarWChar, 250);
        }
        rs->Open();
        for (qsizetype first = 0; first < values.size(); first += m_columns)
            rs->AppendRow(itemRow(values, first));
        // The new recordset replaces m_rsBound only after it is filled, so a row that fails to
        // append leaves the earlier rows in place.
        m_rsBound = rs;
        rebindList();
    } catch (const LdxError& e) {
        throw LdxError(e.number(), source(QStringLiteral("PopulateListFromArray")), e.description());
    }
}

QVariantList ZqDropdownCore::itemRow(const QStringList& values, qsizetype first) const
{
    // The last row may be short. With two columns and five values, the row starting at 4 ends at
    // min(5, 6) = 5 and gets one value.
    const qsizetype end = std::min(values.size(), first + m_columns);
    QVariantList row;
    row.reserve(end - first);
    for (qsizetype i = first; i < end; ++i)
        row.append(values[i]);
    return row;
}

void ZqDropdownCore::AddItem(const QString& item)
{
    AddItem(item.split(m_separator));
}

void ZqDropdownCore::AddItem(const QStringList& values)
{
    if (m_mode == ddrsDataBound)
        fail(QStringLiteral("AddItem"), QStringLiteral("AddItem can not be used in Bound mode."));
    if (m_mode == ddrsUnknown) {
        m_mode = ddrsFree;
        // The first item also creates the recordset. Values past the column count are cut off
        // here, because populateListFromArray would otherwise turn them into further rows.
        populateListFromArray(values.mid(0, m_columns));
        return;
    }
    m_rsBound->AppendRow(itemRow(values, 0));
    // A list grid already built shows the row at once, not at the list's next move.
    if (m_grid)
        if (auto* source = dynamic_cast<RecordsetSource*>(m_grid->dataSource()))
            source->resync();
}

// Walks the caller's own recordset and leaves it past its last row. The field names are split by
// the list separator, and their order is the column order. Rows go through AddItem, so a bound
// list refuses them.
void ZqDropdownCore::AddItemsFromRS(Recordset& rs, const QString& fieldList, bool applyCharTranslation)
{
    if (rs.RecordCount() == 0 || fieldList.isEmpty())
        return;
    const QStringList names = fieldList.split(m_separator);
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        QStringList parts;
        for (const QString& n : names) {
            QString v = NullToString(rs.Fields(n).Value());
            if (applyCharTranslation && GetSharedCharTranslation())
                v = GetSharedCharTranslation()->CharTranslateStr(v, false);
            parts << v;
        }
        AddItem(parts);
    }
}

void ZqDropdownCore::Clear()
{
    // With the mode unknown again, column keys can be set and either kind of row source is
    // accepted. Columns, keys, formats, captions and the column list are kept for the next
    // filling.
    m_mode = ddrsUnknown;
    // The grid is unbound first, so the zero sizes set below apply to a grid with no list behind
    // it.
    if (m_grid)
        m_grid->setDataSource(static_cast<FlexDataSource*>(nullptr));
    m_rsBound.reset();
    m_rsList.reset();
    if (m_grid) {
        m_grid->setRows(0);
        m_grid->setCols(0);
    }
    m_layout.clear();
    m_listRow = -1;
    m_firstVisible = -1;
    redrawBox();
}

void FormUnloadWatch::watch(QWidget* form)
{
    // Watches one form at a time. Asking for the same form again changes nothing, so a close
    // already under way isn't forgotten; passing null stops the watch.
    if (form == m_form)
        return;
    if (m_form)
        m_form->removeEventFilter(this);
    m_form = form;
    m_closing = false;
    if (form)
        form->installEventFilter(this);
}

bool FormUnloadWatch::eventFilter(QObject* watched, QEvent* event)
{
    // The unload callback needs a Close followed by a Hide, so a form that is merely hidden
    // doesn't trigger it. The filter returns false throughout, and the form still receives the
    // events.
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Close:
            // An accepted close hides the form before it returns; a refused
            // one is forgotten once control is back in the event loop.
            m_closing = true;
            QMetaObject::invokeMethod(this, [this] { m_closing = false; }, Qt::QueuedConnection);
            break;
        case QEvent::Show: m_closing = false; break;
        case QEvent::Hide:
            if (m_closing) {
                // Cleared before the callback, so a further Hide raised from within it can't run
                // it twice.
                m_closing = false;
                m_onUnload();
            }
            break;
        default: break;
        }
    }
    return false;
}

void ZqDropdownCore::hookParentForm()
{
    // Runs at each rebind: a lookup that finds no form is repeated the next time, and a form once
    // found is kept.
    if (!m_unloadWatch.form())
        m_unloadWatch.watch(modPublic::GetParentForm(formContainer()));
}

void ZqDropdownCore::rebindCommon()
{
    hookParentForm();
    // Needs m_rsBound to be set, which rebindList checks. The list gets its own position, so
    // moving the highlight leaves the selection alone until CommitListSelection.
    m_rsList = CloneRecordsetView(*m_rsBound);
    if (m_grid) {
        m_grid->setDataSource(m_rsList);
    } else {
        // The columns a bound grid would show: the list's fields in order.
        m_layout.clear();
        if (m_rsList->State() & adStateOpen) {
            const ado::RecordsetRows rows(*m_rsList);
            for (int c = 0; c < rows.fieldCount(); ++c)
                m_layout.push_back({rows.field(c).name, false});
        }
        m_listRow = -1;
    }
    // The cached column belongs to the old binding and must go before the next call, which may ask
    // for the first visible column. Reason 0 there clears the selection without Click or Changed.
    m_firstVisible = -1;
    SetGridFromValue(QVariant(), 0);
    clearGridRow(); // nothing selected: no highlighted row either
}

void ZqDropdownCore::rebindList()
{
    if (!m_rsBound)
        return;
    rebindCommon();
    // A fresh binding brings the columns back in field order, so the column list is applied again.
    if (!m_columnList.isEmpty())
        setColumnList(m_columnList);
}

// --- columns ----------------------------------------------------------------------

void ZqDropdownCore::setColumns(int columns)
{
    if (m_mode == ddrsDataBound && m_rsBound && columns != m_rsBound->Fields().Count())
        fail(QStringLiteral("Columns [PropertyLet]"),
             QStringLiteral("Columns property is Read Only when bound to an ADO Recordset."));
    // A negative count becomes 0. Keys and formats are dropped even when the count stays the same,
    // so Columns has to be set before them.
    m_columns = std::max(columns, 0);
    m_colKeys = QStringList(qsizetype(m_columns), QString());
    m_colFormats = QStringList(qsizetype(m_columns), QString());
}

QString ZqDropdownCore::ColKey(int index) const
{
    if (index < 0 || index >= m_columns)
        failInvalidValue(QStringLiteral("ColKey [PropertyGet]"));
    return m_colKeys[index];
}

void ZqDropdownCore::setColKey(int index, const QString& key)
{
    // Keys become the field names when the list is filled, so they can change only while the mode
    // is unknown.
    if (m_mode != ddrsUnknown)
        fail(QStringLiteral("ColKey [PropertyLet]"),
             QStringLiteral("ColKey property is Read Only when Dropdown List is not empty."));
    if (index < 0 || index >= m_columns)
        failInvalidValue(QStringLiteral("ColKey [PropertyLet]"));
    m_colKeys[index] = key;
}

int ZqDropdownCore::ColumnIndexOf(const QString& column) const
{
    bool digits = !column.isEmpty();
    for (QChar ch : column)
        digits = digits && ch.isDigit();
    // A column given in digits is an index: "2" means the third column even if a field bears that
    // name, and past the last column it gives -1 with no search by name.
    if (digits) {
        const int i = column.toInt();
        return i < listCols() ? i : -1;
    }
    return listColIndex(column);
}

QString ZqDropdownCore::ColumnKeyOf(const QString& column) const
{
    const int i = ColumnIndexOf(column);
    // An unknown column is handed back as it came, leaving it to the Fields lookup that receives
    // it.
    return i >= 0 ? listColKey(i) : column;
}

int ZqDropdownCore::BoundColumnIndex() const
{
    if (m_boundColumn.isEmpty())
        return FirstVisibleColumn();
    BoundAt& at = m_boundAt;
    // The remembered index holds only while the same key still stands there. If ID was found at 0
    // and a column list then moves it to 2, the key at 0 differs and the search runs again.
    if (at.index >= 0 && at.index < listCols() && at.column == m_boundColumn && listColKey(at.index) == at.key)
        return at.index;
    const int i = ColumnIndexOf(m_boundColumn);
    if (i >= 0)
        at = {m_boundColumn, listColKey(i), i};
    else
        at.index = -1;
    // An unknown bound column falls back to the first visible one, so the result is -1 only when
    // no column is visible.
    return i >= 0 ? i : FirstVisibleColumn();
}

QString ZqDropdownCore::ColFormat(const QString& column) const
{
    const int i = ColumnIndexOf(column);
    if (i < 0 || i >= m_colFormats.size())
        failInvalidValue(QStringLiteral("ColFormat [PropertyGet]"));
    return m_colFormats[i];
}

void ZqDropdownCore::setColFormat(const QString& column, const QString& format)
{
    const int i = ColumnIndexOf(column);
    if (i < 0 || i >= m_colFormats.size())
        failInvalidValue(QStringLiteral("ColFormat [PropertyLet]"));
    m_colFormats[i] = format;
    // The base rebindList ends with no row selected and raises no event, so formats belong before
    // the value.
    rebindList();
}

bool ZqDropdownCore::ColHidden(const QString& column) const
{
    const int i = ColumnIndexOf(column);
    // An unknown column reads as not hidden, whereas setting it raises an error.
    return i >= 0 && listColHidden(i);
}

void ZqDropdownCore::setColHidden(const QString& column, bool hidden)
{
    const int i = ColumnIndexOf(column);
    if (i < 0)
        failInvalidValue(QStringLiteral("ColHidden [PropertyLet]"));
    setListColHidden(i, hidden);
    m_firstVisible = -1;
}

void ZqDropdownCore::setColumnList(const QString& list)
{
    // Before a row source exists the list is just noted, and rebindList applies it later. An empty
    // list leaves the present order and hiding as they are.
    if (!m_rsBound || list.isEmpty()) {
        m_columnList = list;
        return;
    }
    const QStringList parts = list.split(m_separator);
    bool changed = false;
    // Each named column is moved to its place in the list. With ID, Name, City and the list
    // City;ID, City moves from 2 to 0, ID is then already at 1, and Name, left at 2, is hidden by
    // the loop below.
    for (int i = 0; i < parts.size(); ++i) {
        const int idx = listColIndex(parts[i].trimmed());
        if (idx < 0)
            fail(QStringLiteral("ColumnList"),
                 QStringLiteral("Specified ColumnList field \"%1\" not found.").arg(parts[i]));
        if (idx != i) {
            setListColPosition(idx, i);
            setListColHidden(i, false);
            changed = true;
        }
    }
    for (int c = int(parts.size()); c < listCols(); ++c)
        if (!listColHidden(c)) {
            setListColHidden(c, true);
            changed = true;
        }
    m_columnList = list;
    m_firstVisible = -1;
    // The grid rearranges its bound columns in place: no second binding.
    if (changed)
        columnsArranged();
}

int ZqDropdownCore::FirstVisibleColumn() const
{
    // -1 stands for both not yet known and none visible, so with every column hidden the scan
    // repeats and gives -1. Code that reorders or hides columns must reset the cache.
    if (m_firstVisible == -1)
        for (int c = 0; c < listCols(); ++c)
            if (!listColHidden(c)) {
                m_firstVisible = c;
                break;
            }
    return m_firstVisible;
}

// --- values and selection ----------------------------------------------------------------

QVariant ZqDropdownCore::ColValue(const QString& column) const
{
    // A position before the first or past the last row means nothing is selected, which reads as
    // null.
    if (!m_rsBound || m_rsBound->BOF() || m_rsBound->Eof())
        return nullVariant();
    return translateValue(m_rsBound->Fields(ColumnKeyOf(column)).Value(), false);
}

QVariant ZqDropdownCore::colValueAt(int c) const
{
    // An index past the last column goes to ColValue as text and is looked up there as a field
    // name. Others skip the conversion to text and back.
    if (c >= listCols())
        return ColValue(QString::number(c));
    if (!m_rsBound || m_rsBound->BOFOrEOF())
        return nullVariant();
    return translateValue(m_rsBound->Fields(listColKey(c)).Value(), false);
}

void ZqDropdownCore::setColValue(const QString& column, const QVariant& value)
{
    // BoundValue is null without a recordset or a current row, so this test also guards the use of
    // m_rsBound below.
    if (isNullOrEmpty(BoundValue()))
        fail(QStringLiteral("ColValue [PropertyLet]"), QStringLiteral("No item selected."));
    m_rsBound->Fields(ColumnKeyOf(column)).setValue(value);
}

QVariant ZqDropdownCore::BoundValue() const
{
    const int i = BoundColumnIndex();
    if (i < 0)
        return nullVariant();
    return colValueAt(i);
}

void ZqDropdownCore::setBoundValue(const QVariant& value)
{
    SetGridFromValue(value, ddcrChangedByCode);
}

QString ZqDropdownCore::Text() const
{
    const QVariant v = BoundValue();
    // A row whose bound column is null shows no text, even if its first visible column has some.
    if (isNullOrEmpty(v) || FirstVisibleColumn() < 0)
        return {};
    return NullToString(colValueAt(FirstVisibleColumn()));
}

void ZqDropdownCore::moveBeforeFirst(Recordset& rs) const
{
    // Standing before the first row is how no selection is expressed. Both early returns are
    // needed because ADO raises an error on MovePrevious at BOF and on MoveFirst in an empty
    // recordset.
    if (rs.BOF())
        return;
    if (rs.RecordCount() == 0)
        return;
    rs.MoveFirst();
    rs.MovePrevious();
}

QString ZqDropdownCore::QuoteText(const QString& text)
{
    return modDatabase::EscapeSQLText(text);
}

QString ZqDropdownCore::CriterionLiteral(const QVariant& value, bool quote)
{
    // The field's type can force quotes, so the number 5 sought in a text field becomes '5'.
    if (quote || value.typeId() == QMetaType::QString)
        return u'\'' + QuoteText(value.toString()) + u'\'';
    // Seventeen significant digits are enough to read back the same double: 0.1 is written as
    // 0.10000000000000001.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17); // never the locale's separator
    return value.toString();
}

bool ZqDropdownCore::findBoundRow(const QString& key, const QVariant& value)
{
    // Looking for null succeeds by moving before the first row. A value not found ends there too
    // but returns false, so callers can tell the two apart.
    if (isNullOrEmpty(value)) {
        moveBeforeFirst(*m_rsBound);
        return true;
    }
    if (m_rsBound->RecordCount() == 0)
        return false;
    // The field looked up by name once (an unknown name raises as Fields does).
    ado::Fields& fields = m_rsBound->Fields();
    const int col = fields.indexOf(key);
    ado::Field& field = col >= 0 ? fields.Item(col) : m_rsBound->Fields(key);
    const int type = field.Type();
    // A whole-number key is found from its field's index, without criteria text.
    const int id = value.typeId();
    const bool whole = id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
                       || id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::UShort;
    if (whole && ado::cellKindForType(type) == ado::CellKind::Int) {
        // In ADO this property asks for an index on the field. It is set once and reused by later
        // searches.
        if (!field.Properties(QStringLiteral("Optimize")).toBool())
            field.setProperties(QStringLiteral("Optimize"), true);
        bool found = false;
        // A false return means the index gave no answer, and the text search below takes over;
        // found then says nothing.
        if (m_rsBound->FindIndexed(col, value, found)) {
            if (!found)
                moveBeforeFirst(*m_rsBound);
            return found;
        }
    }
    // Find searches forward from the current row, so it has to start at the first one.
    m_rsBound->MoveFirst();
    m_rsBound->Find(key + u'=' + CriterionLiteral(value, IsStringFieldType(type)));
    if (m_rsBound->Eof()) {
        moveBeforeFirst(*m_rsBound);
        return false;
    }
    return true;
}

void ZqDropdownCore::SetGridFromValue(const QVariant& newValue, int reason)
{
    if (!m_rsBound) {
        if (!isNullOrEmpty(newValue))
            fail(QStringLiteral("SetGridFromValue"), QStringLiteral("Item not found."));
        return;
    }
    const QVariant value = isNullOrEmpty(newValue) ? nullVariant() : newValue;
    // Old and new values are both compared in the form used for saving, so a translated value
    // isn't taken for a change.
    const QVariant oldV = translateValue(BoundValue(), true);
    const QVariant newV = translateValue(value, true);
    if (ValuesMatch(newV, oldV, false))
        return;
    const int bound = BoundColumnIndex();
    if (bound < 0)
        fail(QStringLiteral("SetGridFromValue"), QStringLiteral("Item not found."));
    findBoundRow(listColKey(bound), newV);
    const QVariant now = translateValue(BoundValue(), true);
    // The result is judged by reading the value back. With 5 selected and 9 not in the list, the
    // seek ends before the first row, the nested call brings 5 back silently with reason 0, and
    // the error is raised.
    if (!ValuesMatch(newV, now, false)) {
        if (!ValuesMatch(oldV, now, false))
            SetGridFromValue(translateValue(oldV, false), 0);
        fail(QStringLiteral("SetGridFromValue"), QStringLiteral("Item not found."));
    }
    redrawBox();
    // Handlers run after the move and see the new selection, Click before Changed. Reason 0 raises
    // neither.
    if (reason != 0) {
        raiseClick(reason);
        raiseChanged(reason, oldV, newV);
    }
}

void ZqDropdownCore::clearGridRow()
{
    if (m_grid)
        m_grid->setCurrentIndex(QModelIndex());
    m_listRow = -1;
}

void ZqDropdownCore::keepCursorColumn(int newRow, int newCol, bool allowed, bool& cancel)
{
    if (!allowed) {
        cancel = true;
        return;
    }
    // A move to another column is cancelled and repeated on the same row in the cursor column:
    // with cursor column 1, a click on row 4, column 3 selects row 4, column 1. A change that
    // already names the cursor column passes, so the repeated one isn't turned back. Needs a built
    // grid.
    if (newRow >= 0 && newCol != m_cursorCol && m_cursorCol < m_grid->cols()) {
        cancel = true;
        m_grid->select(newRow, m_cursorCol);
    }
}

void ZqDropdownCore::CommitListSelection(int reason)
{
    if (!m_rsBound)
        return;
    // Read before the move below, as afterwards the old value is gone.
    const QVariant oldV = BoundValue();
    if (!m_rsList || m_rsList->BOF() || m_rsList->Eof() || listRow() < 0) {
        // Without a highlighted row, a list that allows null loses its selection; any other keeps
        // it and raises no event.
        if (!m_allowNull)
            return;
        moveBeforeFirst(*m_rsBound);
    } else {
        // Both views come from the same rows, so a bookmark of one finds the same row in the
        // other.
        m_rsBound->setBookmark(m_rsList->Bookmark());
    }
    if (reason != 0) {
        raiseClick(reason);
        if (raisesChangedOnCommit())
            raiseChanged(reason, oldV, BoundValue());
    }
    redrawBox();
}

void ZqDropdownCore::SyncListPosition()
{
    if (!m_rsBound || !m_rsList)
        return;
    // Works the opposite way to CommitListSelection: the selection sets the list's position and
    // highlight.
    if (m_rsBound->BOF() || m_rsBound->Eof()) {
        moveBeforeFirst(*m_rsList);
        clearGridRow();
        return;
    }
    const QVariant mark = m_rsBound->Bookmark();
    // A bookmark outside the list view's filter leaves the list without a row.
    bool inView = false;
    try {
        m_rsList->setBookmark(mark);
        inView = !m_rsList->BOF() && !m_rsList->Eof();
    } catch (const LdxError&) {
        inView = false;
    }
    if (!inView) {
        moveBeforeFirst(*m_rsList);
        clearGridRow();
        return;
    }
    const int pos = m_rsList->AbsolutePosition();
    // ADO positions start at 1, and values below that stand for no known row. Position 3 becomes
    // grid row 2.
    if (pos < 1) {
        clearGridRow();
        return;
    }
    if (!m_grid) {
        m_listRow = pos - 1;
        return;
    }
    // The row is set only when it differs or when the grid has no current cell, in which case its
    // row number alone proves nothing.
    if (pos != m_grid->row() + 1 || !m_grid->currentIndex().isValid())
        m_grid->setRow(pos - 1);
    if (m_grid->row() > 0)
        m_grid->showCell(m_grid->row(), std::max(FirstVisibleColumn(), 0));
}

int ZqDropdownCore::ListCount() const
{
    if (m_grid)
        return m_grid->rows() - m_grid->fixedRows();
    // ADO reports a count of -1 when it can't tell, which reads as 0 here.
    return m_rsList && (m_rsList->State() & adStateOpen) ? std::max(m_rsList->RecordCount(), 0) : 0;
}

int ZqDropdownCore::ListIndex()
{
    if (!m_rsBound || m_rsBound->BOF() || m_rsBound->Eof())
        return -1;
    // Asking for the index moves the list to the selection, so a highlight moved but not yet
    // committed is lost. A selection outside the list's filter gives -1.
    SyncListPosition();
    if (m_rsList->BOF() || m_rsList->Eof())
        return -1;
    return m_rsList->AbsolutePosition() - 1;
}

void ZqDropdownCore::setListIndex(int index)
{
    if (index < 0) {
        // A negative index clears the selection whatever m_allowNull says, and raises no event.
        if (m_rsBound && !m_rsBound->Eof() && !m_rsBound->BOF()) {
            moveBeforeFirst(*m_rsBound);
            redrawBox();
        }
        return;
    }
    if (!m_rsList)
        return;
    // The index counts from 0 and the position from 1, so index 0 goes to position 1.
    m_rsList->setAbsolutePosition(index + 1);
    // A grid follows the list's position; without one the row is noted.
    if (!m_grid && !m_rsList->BOF() && !m_rsList->Eof())
        m_listRow = m_rsList->AbsolutePosition() - 1;
    CommitListSelection(ddcrChangedByCode);
}

// --- filters and sort ------------------------------------------------------------------------

QVariant ZqDropdownCore::Filter() const
{
    return m_rsBound ? m_rsBound->Filter() : QVariant(m_filter);
}

void ZqDropdownCore::setFilter(const QVariant& filter)
{
    BusyPointer busy;
    // Read first, since filtering may move the current row.
    const QVariant oldV = BoundValue();
    if (m_rsBound) {
        // Both views take the same filter, so that a row reachable in one can be reached in the
        // other by bookmark.
        m_rsBound->setFilter(filter);
        m_rsList->setFilter(filter);
    }
    m_filter = filterIsNone(filter) ? QString() : filter.toString();
    if (!m_rsBound)
        return;
    // The selection is sought again; a value filtered out leaves the first row.
    if (!isNullOrEmpty(oldV) && !findBoundRow(listColKey(BoundColumnIndex()), translateValue(oldV, true))) {
        if (m_rsBound->RecordCount() > 0)
            m_rsBound->MoveFirst();
        redrawBox();
        // The new filter stays in force when this is raised.
        fail(QStringLiteral("SetGridFromValue"), QStringLiteral("Item not found."));
    }
    redrawBox();
}

QString ZqDropdownCore::Sort() const
{
    return m_rsBound ? m_rsBound->Sort() : QString();
}

void ZqDropdownCore::setSort(const QString& sort)
{
    BusyPointer busy;
    const QVariant oldV = BoundValue();
    if (m_rsBound) {
        m_rsBound->setSort(sort);
        m_rsList->setSort(sort);
        // Sorting moves the current row: seek the selection again.
        moveBeforeFirst(*m_rsBound);
        if (!isNullOrEmpty(oldV))
            findBoundRow(listColKey(BoundColumnIndex()), translateValue(oldV, true));
    }
    // Without a visible column the cursor column becomes 0 rather than -1.
    m_cursorCol = std::max(FirstVisibleColumn(), 0);
}

void ZqDropdownCore::readSharedProperties(const QVariantMap& bag)
{
    // The order matters: the separator splits both RowSource and ColumnList, Columns sets how many
    // values make a row, and ColumnList needs the columns that RowSource creates.
    setListSeparator(PropertyBag::read(bag, "ListSeparator", QStringLiteral(";")).toString());
    setColumns(PropertyBag::read(bag, "Columns", 1).toInt());
    setMaxItemsToDisplay(PropertyBag::read(bag, "MaxItemsToDisplay", 25).toInt());
    letRowSource(PropertyBag::read(bag, "RowSource", QString()));
    setColumnCaptions(PropertyBag::read(bag, "ColumnCaptions", QString()).toString());
    setColumnCaptionsLGS(PropertyBag::read(bag, "ColumnCaptionsLGS", QString()).toString());
    setColumnList(PropertyBag::read(bag, "ColumnList", QString()).toString());
}

void ZqDropdownCore::writeSharedProperties(QVariantMap& bag) const
{
    // The defaults repeat those in readSharedProperties, and the two sets must be changed
    // together.
    PropertyBag::write(bag, "ListSeparator", ListSeparator(), QStringLiteral(";"));
    PropertyBag::write(bag, "Columns", Columns(), 1);
    PropertyBag::write(bag, "MaxItemsToDisplay", MaxItemsToDisplay(), 25);
    PropertyBag::write(bag, "RowSource", RowSourceText(), QString());
    PropertyBag::write(bag, "ColumnCaptions", ColumnCaptions(), QString());
    PropertyBag::write(bag, "ColumnCaptionsLGS", ColumnCaptionsLGS(), QString());
    PropertyBag::write(bag, "ColumnList", ColumnList(), QString());
}
