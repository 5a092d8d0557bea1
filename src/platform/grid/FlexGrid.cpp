/*
 * Implements a table widget on QTableView whose data rows are held by the grid itself or read on
 * demand from a bound source. Grid row numbers start with the fixed rows, which the header shows,
 * while the model counts from the first data row, so the code keeps adding or subtracting
 * m_fixedRows. For a bound grid m_map gives the row order, and an empty map means the source's
 * own. A cell's text goes from the stored text through the filterData signal, the column's format
 * and its code list to the screen. Structural changes end in a model reset or an insert or remove
 * pair, after which hidden rows, header and frozen part are brought in line. Three flags steer
 * this: m_redraw postpones layout work, m_moving silences cursor moves made on the source's
 * behalf, and m_keepEditor holds an editor open.
 */
#include "platform/grid/FlexGrid.h"

#include "platform/grid/FlexGridDelegate.h"
#include "platform/grid/FlexGridHeader.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/grid/FlexGridPrivate.h"
#include "platform/grid/RecordsetSource.h"
#include "platform/grid/TextWidths.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/base/vbFormat.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <array>
#include <map>
#include <numeric>

namespace {

// Pixels that stand in for a negative stored width. A stored 0 is a real width, because
// setColWidth clamps to it.
constexpr int DefaultColWidth = 64;

// The frozen part: a second view over the same model showing the first columns.
// The cell under a point of a view, not the first cell of a span over it.
QModelIndex cellAt(const QTableView& v, const QPoint& pos)
{
    // rowAt and columnAt give -1 beyond the last row or column, which turns into an invalid index
    // here.
    const int d = v.rowAt(pos.y()), c = v.columnAt(pos.x());
    return d < 0 || c < 0 ? QModelIndex() : v.model()->index(d, c);
}

// Opens the protected updateGeometries to the grid, which has to lay this view out itself after
// header or column changes. Points are resolved cell by cell, so a merged range drawn as a span
// still reports the row really under the mouse.
class FrozenView : public QTableView {
public:
    using QTableView::QTableView;
    void refreshGeometries() { updateGeometries(); }
    QModelIndex indexAt(const QPoint& pos) const override { return cellAt(*this, pos); }
};

// Rows of the grid; its width is the room of the frozen part, which covers it.
// The view takes only the width of a vertical header's size hint, so the
// rows' contents are never measured for it.
class RowSpacer : public QHeaderView {
public:
    explicit RowSpacer(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    // Pixels kept free at the left of the viewport. syncFrozen sets this to the summed widths of
    // the shown frozen columns, or to 0 when there are none, and must lay out the geometries
    // afterwards for it to take effect.
    int room = 0;
    QSize sizeHint() const override { return QSize(room, defaultSectionSize()); }

protected:
    // Nothing is drawn, because the frozen view lies on top of this strip.
    void paintEvent(QPaintEvent*) override {}
};

// Raises error 9 with the member's name as its source, for example FlexGrid.TextMatrix. It does
// not return, so a caller may index straight after its range check.
[[noreturn]] void outOfRange(const char* member)
{
    throw LdxError(9, QStringLiteral("FlexGrid.") + QLatin1String(member),
                   QStringLiteral("Subscript out of range"));
}

// Accepts a QColor or a number with red in the lowest byte, then green, then blue: 255 is pure red
// and 16711680 is pure blue. Bits above the lowest 24 are dropped. A value that is no number gives
// an invalid color, which the cell getters read as not set.
QColor toColor(const QVariant& v)
{
    if (v.typeId() == QMetaType::QColor)
        return v.value<QColor>();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        return {};
    const quint32 bgr = quint32(n);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Packs the modifiers into bits for the key and mouse signals: Shift is 1, Ctrl 2 and Alt 4, so
// Ctrl with Shift gives 3.
int shiftState(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// Lines of a text broken at CR LF, CR or LF.
int lineCount(const QString& text)
{
    int lines = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        // A CR is counted only when no LF follows, so a CR LF pair makes one break. An empty text
        // is one line, and a text ending in a break has one more, empty, line after it.
        if (ch == u'\n' || (ch == u'\r' && (i + 1 == n || text.at(i + 1) != u'\n')))
            ++lines;
    }
    return lines;
}

// Three degrees of equality: 0 compares exactly, 1 ignores case, and any other number ignores case
// and the blanks around the text as well. Under 2 the text " AB " equals "ab", under 1 it does
// not.
bool sameText(const QString& a, const QString& b, int compare)
{
    if (compare == 0)
        return a == b;
    if (compare == 1)
        return a.compare(b, Qt::CaseInsensitive) == 0;
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Asks for the memory at p ahead of its use (in assembly: the compiler
// drops the builtin hint from the passes below).
inline void fetch(const void* p)
{
#if defined(__GNUC__) && defined(__x86_64__)
    // A prefetch is a hint that does not fault, so the data pointer of an empty list may be passed
    // here as it is.
    asm volatile("prefetcht0 (%0)" : : "r"(p));
#elif defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Own rows keep each row's cells, and each cell's text, in blocks of their
// own: a pass over many rows asks for those of the rows a little further
// down while it reads this one, so that it does not wait for each in turn.
template <class Rows>
void fetchAhead(const Rows& rows, size_t r, const std::vector<int>& columns)
{
    // The two distances differ because finding a text's address means reading the row's list of
    // cells. That list was asked for 8 rows earlier and has had time to arrive when its texts are
    // asked for.
    constexpr size_t Lists = 16, Texts = 8;
    if (r + Lists < rows.size())
        fetch(rows[r + Lists].cells.constData());
    if (r + Texts < rows.size()) {
        const auto& cells = rows[r + Texts].cells;
        for (const int c : columns)
            if (c < cells.size())
                fetch(cells.at(c).constData());
    }
}

} // namespace

// True when the row carries nothing beyond the defaults. A height below 0 means the default row
// height applies, while 0 is a height that was set.
bool FlexGrid::RowAttr::isDefault() const
{
    return styles.isEmpty() && !data.isValid() && height < 0 && outlineLevel == 0 && !hidden && !subtotal &&
           !collapsed && !merge;
}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent)
{
    m_rows.resize(1);
    m_backColorFixed = palette().color(QPalette::Button);
    m_model = new FlexGridModel(this);
    m_delegate = new FlexGridDelegate(this);
    m_header = new FlexGridHeader(this, this);
    setHorizontalHeader(m_header);
    setVerticalHeader(new RowSpacer(this));
    verticalHeader()->hide();
    // Fixed sections with a minimum of 1 pixel take the heights given by setRowHeight as they are.
    // This is set before the model arrives, so the rows come in at the default height without
    // their contents being measured.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    m_header->setDefaultSectionSize(DefaultColWidth);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(ScrollPerItem);
    setVerticalScrollMode(ScrollPerItem);
    setEditTriggers(NoEditTriggers);
    setSelectionSetting(SelectionFree);
    setMouseTracking(true);
    // After the view has scrolled, so that topRow() is the row the drag shows.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
        // The wheel, the keys and code change the same value with the slider up, so the tip shows
        // during a drag of the slider and not otherwise.
        if (!m_scrollTips || !verticalScrollBar()->isSliderDown())
            return;
        // The signal goes out before m_scrollTipText is read, so a text that a directly connected
        // handler stores for this row is shown at once.
        emit beforeScrollTip(topRow());
        if (!m_scrollTipText.isEmpty())
            QToolTip::showText(QCursor::pos(), m_scrollTipText, verticalScrollBar());
    });
}

FlexGrid::~FlexGrid()
{
    // A source can outlive the grid and would then notify a listener that is gone.
    if (m_source)
        m_source->setListener(nullptr);
    // Closing a shown grid after this lays out its headers, which would
    // read the rows' heights once the rows are gone.
    m_header->detach();
    if (m_frozenHeader)
        m_frozenHeader->detach();
}

// --- row storage --------------------------------------------------------------

int FlexGrid::dataRows() const
{
    // A bound grid with an empty map has one row per record. Once there is a map its length
    // counts, since it includes own rows such as subtotals and leaves out removed records. An
    // unbound grid keeps its fixed and data rows in the one list, hence the subtraction.
    if (m_source)
        return m_map.empty() ? m_source->recordCount() : int(m_map.size());
    return std::max(0, int(m_rows.size()) - m_fixedRows);
}

int FlexGrid::recordOf(int d) const
{
    // Turns a data row, fixed rows not counted, into the source's record number. Negative map
    // entries are rows of the grid's own and give -1: with the map {-1, 0, 1, -2, 2}, row 3 gives
    // -1 and row 4 gives record 2.
    if (!m_source)
        return -1;
    if (m_map.empty())
        return d;
    return m_map[size_t(d)] >= 0 ? m_map[size_t(d)] : -1;
}

FlexGrid::Row* FlexGrid::ownRow(int r)
{
    return const_cast<Row*>(std::as_const(*this).ownRow(r));
}

// Finds the row whose cells the grid stores itself; null means the row is read from the source.
// Fixed rows live in m_rows whether the grid is bound or not. A map entry m below 0 names
// m_virtual[-m - 1], so -1 is index 0 and -3 is index 2. The pointer holds until m_rows or
// m_virtual grows or is replaced.
const FlexGrid::Row* FlexGrid::ownRow(int r) const
{
    if (!m_source || r < m_fixedRows)
        return &m_rows[size_t(r)];
    if (m_map.empty())
        return nullptr;
    const int m = m_map[size_t(r - m_fixedRows)];
    return m < 0 ? &m_virtual[size_t(-m - 1)] : nullptr;
}

// Looks attributes up without creating them, so a bound record that has none gives null and
// callers must test for it. Bound attributes are keyed by record and not by position, which lets
// them follow their record through a sort.
const FlexGrid::RowAttr* FlexGrid::attr(int r) const
{
    if (const Row* own = ownRow(r))
        return &own->attr;
    const auto it = m_recordAttrs.constFind(recordOf(r - m_fixedRows));
    return it == m_recordAttrs.constEnd() ? nullptr : &it.value();
}

// Creates a default entry when a bound record has none, so use attr() for reading. The mere
// presence of entries turns off the shortcuts in fitColumns and syncHiddenRows that test
// m_recordAttrs.isEmpty(). The reference into the hash lasts only until the hash changes.
FlexGrid::RowAttr& FlexGrid::attrRef(int r)
{
    if (Row* own = ownRow(r))
        return own->attr;
    return m_recordAttrs[recordOf(r - m_fixedRows)];
}

QString FlexGrid::sourceText(int record, int field) const
{
    // A column tied to no field reads as empty for each record.
    if (field < 0)
        return {};
    const QVariant v = m_source->value(record, field);
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 reads
        // 0.3 and not 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        // Money is a registered type whose number is not a QMetaType constant, so it is tested
        // here instead of having a case of its own.
        if (v.userType() == qMetaTypeId<Money>())
            return v.value<Money>().toPlainString();
        return v.toString();
    }
}

QString FlexGrid::rawText(int r, int c) const
{
    // Gives the stored text before any filter, format or list. An own row may hold fewer cells
    // than there are columns; value() gives an empty text for those, which is why rows need no
    // padding when columns are added.
    if (const Row* own = ownRow(r))
        return own->cells.value(c);
    return sourceText(recordOf(r - m_fixedRows), m_cols[size_t(c)].field);
}

bool FlexGrid::filterConnected() const
{
    // Lets passes over many cells ask once and skip emitting filterData for each cell when nobody
    // listens.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&FlexGrid::filterData);
    return isSignalConnected(signal);
}

QString FlexGrid::comboDisplay(const Column& c, const QString& raw) const
{
    // Turns a code into its name, ignoring blanks around the code. Pairs from setColCodeNames are
    // looked up in the hash, those of a parsed list by a linear search. With the list
    // #1;Open|#2;Closed the text " 2 " shows Closed, and an unknown 3 stays 3.
    if (!c.codeNames.isEmpty()) {
        const auto it = c.codeNames.constFind(raw.trimmed());
        return it == c.codeNames.constEnd() ? raw : *it;
    }
    const int at = int(c.comboCodes.indexOf(raw.trimmed()));
    return at < 0 ? raw : c.comboTexts[at];
}

QString FlexGrid::displayFor(int r, int c, const QString& raw) const
{
    return displayFor(r, c, raw, filterConnected());
}

// Offers the text to the filterData handlers on its way to the screen. `final` comes back true
// when the result is to be shown as it is: a handler reported a change, or the row is fixed, since
// captions take neither format nor list. A text altered without setting `changed` is used too, but
// still gets formatted.
QString FlexGrid::convertedFor(int r, int c, const QString& raw, bool filtered, bool& final) const
{
    QString value = raw;
    bool changed = false;
    if (filtered)
        emit const_cast<FlexGrid*>(this)->filterData(r, c, value, ToDisplay, changed);
    final = changed || r < m_fixedRows;
    return value;
}

QString FlexGrid::displayFor(int r, int c, const QString& raw, bool filtered) const
{
    bool final = false;
    QString value = convertedFor(r, c, raw, filtered, final);
    return final ? value : formattedFor(m_cols[size_t(c)], value);
}

// The format runs before the list, so codes are matched against the formatted text. An empty value
// skips the format, which keeps Null cells blank.
QString FlexGrid::formattedFor(const Column& col, const QString& value) const
{
    const QString formatted = !col.format.isEmpty() && !value.isEmpty() ? vbFormat(value, col.format) : value;
    return col.comboCodes.isEmpty() ? formatted : comboDisplay(col, formatted);
}

// Stores a text in an own row, or passes it to the source after the ToData pass of filterData. A
// column without a field and a write the source turns down both throw. The view is not told; that
// is left to the caller, who may be writing many cells.
void FlexGrid::writeText(int r, int c, const QString& text)
{
    if (Row* own = ownRow(r)) {
        // Padding goes just up to the cell being written, so rows stay as short as their last
        // written cell allows.
        while (own->cells.size() <= c)
            own->cells.append(QString());
        own->cells[c] = text;
        return;
    }
    QString value = text;
    bool changed = false;
    emit filterData(r, c, value, ToData, changed);
    const int record = recordOf(r - m_fixedRows);
    const int field = m_cols[size_t(c)].field;
    // An empty text is written as Null.
    if (field < 0 || !m_source->setValue(record, field, value.isEmpty() ? QVariant() : QVariant(value)))
        throw LdxError(LdxError::GeneralError, QStringLiteral("FlexGrid.TextMatrix"),
                       QStringLiteral("The field cannot be updated."));
}

void FlexGrid::materializeMap()
{
    // Writes the source's order out before the first change to it: three records give {0, 1, 2}.
    // It must run before anything is inserted into, erased from or rearranged in m_map, because an
    // empty map stands for every record.
    if (m_source && m_map.empty()) {
        m_map.resize(size_t(m_source->recordCount()));
        std::iota(m_map.begin(), m_map.end(), 0);
    }
}

// Takes a grid row and must be called with r at or below the fixed rows, since the model knows
// data rows only. Between the begin and end calls nothing else may change the row count.
void FlexGrid::insertDataRow(int r, const QStringList& cells)
{
    const int d = r - m_fixedRows;
    m_model->beginInsertRows({}, d, d);
    if (m_source) {
        materializeMap();
        m_virtual.push_back(Row{cells, {}});
        // The new entry names the row just appended to m_virtual: with two own rows there already,
        // the third is stored at index 2 and entered as -3.
        m_map.insert(m_map.begin() + d, -int(m_virtual.size()));
    } else {
        m_rows.insert(m_rows.begin() + r, Row{cells, {}});
    }
    m_model->endInsertRows();
}

// --- shape ---------------------------------------------------------------------

int FlexGrid::rows() const
{
    return m_source ? m_fixedRows + dataRows() : int(m_rows.size());
}

void FlexGrid::setRows(int n)
{
    if (n < 0)
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("FlexGrid.Rows"),
                       QStringLiteral("Invalid Rows value"));
    // A bound grid takes its row count from the source, so the call changes nothing there.
    if (m_source || n == rows())
        return;
    // With fewer rows than fixed ones the header shrinks too. A row insert or remove cannot
    // express that, so the model is reset.
    if (n < m_fixedRows) {
        m_fixedRows = n;
        m_rows.resize(size_t(n));
        resetModel();
        return;
    }
    // The model is told in data rows. Going from 5 to 8 rows with one fixed row gives oldData 4
    // and newData 7, so data rows 4 to 6 are announced as new.
    const int oldData = dataRows(), newData = n - m_fixedRows;
    if (newData > oldData) {
        m_model->beginInsertRows({}, oldData, newData - 1);
        m_rows.resize(size_t(n));
        m_model->endInsertRows();
    } else {
        m_model->beginRemoveRows({}, newData, oldData - 1);
        m_rows.resize(size_t(n));
        m_model->endRemoveRows();
    }
    // The view moves the hidden flags of the rows kept; new rows are shown
    // unless a collapsed outline above them hides them.
    if (m_hadSubtotals)
        syncHiddenRows();
}

int FlexGrid::cols() const
{
    return int(m_cols.size());
}

void FlexGrid::setCols(int n)
{
    if (n < 0)
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("FlexGrid.Cols"),
                       QStringLiteral("Invalid Cols value"));
    if (m_source || n == cols())
        return;
    m_cols.resize(size_t(n));
    // Cached names may point at columns that no longer exist, and a name not found before may
    // exist now.
    m_colIndexCache.clear();
    // Rows shorter than the new count are left as they are, since missing cells read as empty.
    // Just the longer ones are cut, so that texts of dropped columns do not come back when columns
    // are added again.
    for (auto* rowsOf : {&m_rows, &m_virtual})
        for (Row& row : *rowsOf)
            if (row.cells.size() > n)
                row.cells.resize(n);
    if (m_fixedCols > n)
        m_fixedCols = n;
    resetModel();
}

void FlexGrid::setFixedRows(int n)
{
    if (n < 0)
        outOfRange("FixedRows");
    if (n == m_fixedRows)
        return;
    if (m_source) {
        m_rows.resize(size_t(n));
        if (n > 0)
            for (size_t c = 0; c < m_cols.size(); ++c)
                writeText(0, int(c), m_cols[c].key);
    } else if (int(m_rows.size()) < n) {
        // Unbound rows form one list, so raising the number of fixed rows turns the first data
        // rows into fixed ones: 5 rows with 2 fixed instead of 1 leave 3 data rows. Rows are added
        // only when the list is too short.
        m_rows.resize(size_t(n));
    }
    m_fixedRows = n;
    resetModel();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols())
        outOfRange("FixedCols");
    m_fixedCols = n;
    syncFrozen();
    viewport()->update();
}

void FlexGrid::setFrozenCols(int n)
{
    if (n < 0 || n > cols())
        outOfRange("FrozenCols");
    m_frozenCols = n;
    syncFrozen();
    viewport()->update();
}

QString FlexGrid::textMatrix(int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols())
        outOfRange("TextMatrix");
    return rawText(r, c);
}

QString FlexGrid::textDisplay(int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols())
        outOfRange("TextDisplay");
    return displayFor(r, c, rawText(r, c));
}

void FlexGrid::setTextMatrix(int r, int c, const QString& text)
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols())
        outOfRange("TextMatrix");
    writeText(r, c, text);
    // Fixed rows are not in the model, so a change there goes to the header instead of through
    // dataChanged.
    if (r < m_fixedRows) {
        headerChanged();
    } else if (!m_redraw) {
        m_dataPending = true; // told once when drawing is back on
    } else {
        const QModelIndex i = m_model->index(r - m_fixedRows, c);
        emit m_model->dataChanged(i, i);
    }
}

void FlexGrid::setRowTexts(int r, QStringList texts)
{
    if (r < 0 || r >= rows() || texts.size() > cols())
        outOfRange("TextMatrix");
    // An own row takes the whole list in one move, and a shorter list leaves the remaining cells
    // empty. A bound row is written field by field through the source, with missing texts written
    // as empty.
    if (Row* own = ownRow(r)) {
        own->cells = std::move(texts);
    } else {
        for (int c = 0; c < cols(); ++c)
            writeText(r, c, c < texts.size() ? texts.at(c) : QString());
    }
    if (r < m_fixedRows) {
        headerChanged();
    } else if (!m_redraw) {
        m_dataPending = true;
    } else if (cols() > 0) {
        const int d = r - m_fixedRows;
        emit m_model->dataChanged(m_model->index(d, 0), m_model->index(d, cols() - 1));
    }
}

void FlexGrid::addItem(const QString& tabText, int r)
{
    // A negative row appends, and so does one equal to rows().
    if (r < 0)
        r = rows();
    if (r > rows())
        outOfRange("AddItem");
    const QStringList cells = tabText.split(u'\t');
    if (r < m_fixedRows) {
        m_rows.insert(m_rows.begin() + r, Row{cells, {}});
        if (!m_source)
            ++m_fixedRows;
        resetModel();
        return;
    }
    insertDataRow(r, cells);
    if (m_hadSubtotals)
        syncHiddenRows();
}

void FlexGrid::removeItem(int r)
{
    if (r < m_fixedRows || r >= rows())
        outOfRange("RemoveItem");
    const int d = r - m_fixedRows;
    m_model->beginRemoveRows({}, d, d);
    if (m_source) {
        materializeMap();
        // Only the map entry goes. An own row's cells stay in m_virtual, because erasing them
        // there would shift the numbers that other map entries refer to.
        m_map.erase(m_map.begin() + d);
    } else {
        m_rows.erase(m_rows.begin() + r);
    }
    m_model->endRemoveRows();
    if (m_hadSubtotals)
        syncHiddenRows();
}

void FlexGrid::clear()
{
    // Texts and styles go, while the rows themselves stay with their data, heights, outline levels
    // and hidden flags. The records' values belong to the source and are not touched.
    for (auto* rowsOf : {&m_rows, &m_virtual})
        for (Row& row : *rowsOf) {
            row.cells.clear();
            row.attr.styles.clear();
        }
    for (RowAttr& a : m_recordAttrs)
        a.styles.clear();
    if (m_source)
        for (size_t c = 0; c < m_cols.size() && m_fixedRows > 0; ++c)
            m_rows[0].cells.append(m_cols[c].key);
    headerChanged();
    viewport()->update();
}

bool FlexGrid::rowHidden(int r) const
{
    if (r < 0 || r >= rows())
        outOfRange("RowHidden");
    // This is the row's own flag. A row that is out of sight because an outline node above it is
    // collapsed still reads false.
    const RowAttr* a = attr(r);
    return a && a->hidden;
}

void FlexGrid::setRowHidden(int r, bool hidden)
{
    if (r < 0 || r >= rows())
        outOfRange("RowHidden");
    attrRef(r).hidden = hidden;
    if (r < m_fixedRows) {
        headerChanged();
    } else if (m_hadSubtotals) {
        // With an outline a row may be hidden by its own flag, by a collapsed node above it, or by
        // both, so what is visible has to be worked out again from the top.
        syncHiddenRows();
    } else {
        // Without an outline a row's own flag is all that hides it.
        const int d = r - m_fixedRows;
        // Setting the same state again is skipped, since a header may lay out its sections for
        // each call.
        if (isRowHidden(d) != hidden) {
            QTableView::setRowHidden(d, hidden);
            if (m_frozenView)
                m_frozenView->setRowHidden(d, hidden);
        }
    }
}

int FlexGrid::rowHeight(int r) const
{
    const RowAttr* a = r >= 0 && r < rows() ? attr(r) : nullptr;
    // A height that was set wins over all else, for fixed and data rows alike. A row number out of
    // range gets the default height.
    if (a && a->height >= 0)
        return a->height;
    if (r >= 0 && r < m_fixedRows) {
        if (a && a->hidden)
            return 0;
        // A fixed row grows with the caption that has the most lines: three lines at a line
        // spacing of 15 pixels give 3 * 15 + 5 = 50.
        int lines = 1;
        for (const QString& t : m_rows[size_t(r)].cells)
            lines = std::max(lines, lineCount(t));
        return lines * fontMetrics().lineSpacing() + 5;
    }
    return verticalHeader()->defaultSectionSize();
}

void FlexGrid::setRowHeight(int r, int pixels)
{
    if (r < 0 || r >= rows())
        outOfRange("RowHeight");
    attrRef(r).height = pixels;
    if (r < m_fixedRows) {
        headerChanged();
        return;
    }
    // Both views need the same heights, or the frozen columns would drift away from the rows
    // beside them. Before the frozen view exists the second entry is null; syncFrozen applies
    // stored heights when it creates the view.
    for (QTableView* v : {static_cast<QTableView*>(this), m_frozenView})
        if (v)
            v->setRowHeight(r - m_fixedRows, pixels);
}

QVariant FlexGrid::rowData(int r) const
{
    if (r < 0 || r >= rows())
        outOfRange("RowData");
    const RowAttr* a = attr(r);
    return a ? a->data : QVariant();
}

void FlexGrid::setRowData(int r, const QVariant& data)
{
    if (r < 0 || r >= rows())
        outOfRange("RowData");
    attrRef(r).data = data;
}

bool FlexGrid::rowIsVisible(int r) const
{
    if (r < m_fixedRows)
        return r >= 0;
    if (r >= rows())
        return false;
    // The row's top edge decides: a row cut off at the bottom counts as visible, one whose top has
    // scrolled out does not. Fixed rows were answered above, as they do not scroll.
    const int y = rowViewportPosition(r - m_fixedRows);
    return !isRowHidden(r - m_fixedRows) && y >= 0 && y < viewport()->height();
}

int FlexGrid::topRow() const
{
    // rowAt gives -1 when there is no row at the top edge, as in a grid without data rows; the
    // first data row number is returned then.
    const int mr = rowAt(0);
    return mr < 0 ? m_fixedRows : mr + m_fixedRows;
}

void FlexGrid::setTopRow(int r)
{
    if (r < m_fixedRows || r >= rows())
        return;
    scrollTo(m_model->index(r - m_fixedRows, scrollColumn(currentIndex().column())), PositionAtTop);
}

int FlexGrid::scrollColumn(int preferred) const
{
    // QTableView does not scroll to an index in a hidden column, and this view also hides the
    // columns shown by the frozen part. Any shown column serves for a vertical scroll, so the
    // first one steps in for a hidden one.
    if (preferred >= 0 && preferred < cols() && !isColumnHidden(preferred))
        return preferred;
    for (int c = 0; c < cols(); ++c)
        if (!isColumnHidden(c))
            return c;
    return std::max(preferred, 0);
}

int FlexGrid::bottomRow() const
{
    const int mr = rowAt(viewport()->height() - 1);
    return mr < 0 ? rows() - 1 : mr + m_fixedRows;
}

int FlexGrid::row() const
{
    const QModelIndex i = currentIndex();
    // With no valid current index the last position noted by currentChanged or resetModel is
    // given, which may be -1.
    return i.isValid() ? i.row() + m_fixedRows : m_lastRow;
}

int FlexGrid::col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : m_lastCol;
}

void FlexGrid::setRow(int r)
{
    if (r < 0 || r >= rows())
        outOfRange("Row");
    // col() may be -1 or lie in a fixed column; the cursor then goes to the first column after the
    // fixed ones.
    tryMoveTo(r, std::max(col(), m_fixedCols));
}

void FlexGrid::setCol(int c)
{
    if (c < 0 || c >= cols())
        outOfRange("Col");
    tryMoveTo(std::max(row(), m_fixedRows), c);
}

// Moves the cursor for code that asks for it. beforeRowColChange may cancel, and false is returned
// then as well as for a cell out of range. The selection model's change leads on to
// currentChanged, which moves the bound record and emits afterRowColChange.
bool FlexGrid::tryMoveTo(int r, int c)
{
    if (r < m_fixedRows || r >= rows() || c < 0 || c >= cols())
        return false;
    const int oldR = row(), oldC = col();
    // The cursor is there already, so nothing is asked or announced. The test for a valid index
    // matters because row() and col() also answer from the last noted position.
    if (oldR == r && oldC == c && currentIndex().isValid())
        return true;
    bool cancel = false;
    emit beforeRowColChange(oldR, oldC, r, c, cancel);
    if (cancel)
        return false;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_selectionMode == SelectionByRow || m_selectionMode == SelectionListBox)
        flags |= QItemSelectionModel::Rows;
    // In a list box the selected rows are independent of the cursor, so moving it leaves them
    // alone.
    if (m_selectionMode == SelectionListBox)
        flags = QItemSelectionModel::NoUpdate;
    selectionModel()->setCurrentIndex(m_model->index(r - m_fixedRows, c), flags);
    return true;
}

int FlexGrid::rowSel() const
{
    const QItemSelection s = selectionModel()->selection();
    if (s.isEmpty())
        return row();
    const QItemSelectionRange& last = s.last();
    // Gives the end of the last selected range that lies away from the cursor. With the cursor in
    // row 5, a range of rows 2 to 5 gives 2 and a range of rows 5 to 9 gives 9.
    return (last.top() + m_fixedRows == row() ? last.bottom() : last.top()) + m_fixedRows;
}

int FlexGrid::colSel() const
{
    const QItemSelection s = selectionModel()->selection();
    if (s.isEmpty())
        return col();
    const QItemSelectionRange& last = s.last();
    return last.left() == col() ? last.right() : last.left();
}

void FlexGrid::select(int r1, int c1, int r2, int c2)
{
    if (r2 < 0)
        r2 = r1;
    if (c2 < 0)
        c2 = c1;
    // The cursor moves first, with its events. If a handler cancels or the start is out of range,
    // the selection stays as it was.
    if (!tryMoveTo(r1, c1))
        return;
    if (r2 < m_fixedRows || r2 >= rows() || c2 < 0 || c2 >= cols())
        outOfRange("Select");
    // The corners may be given in any order; the range needs the upper left one first.
    QItemSelection sel(m_model->index(std::min(r1, r2) - m_fixedRows, std::min(c1, c2)),
                       m_model->index(std::max(r1, r2) - m_fixedRows, std::max(c1, c2)));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void FlexGrid::showCell(int r, int c)
{
    if (r < m_fixedRows || r >= rows() || c < 0 || c >= cols())
        return;
    scrollTo(m_model->index(r - m_fixedRows, scrollColumn(c)), EnsureVisible);
}

bool FlexGrid::isSelected(int r) const
{
    if (r < m_fixedRows || r >= rows())
        return false;
    return selectionModel()->isRowSelected(r - m_fixedRows, {});
}

QList<int> FlexGrid::selectedRows() const
{
    QList<int> out, partial;
    const int lastCol = m_model->columnCount() - 1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Ranges across all columns count at once. Others are set aside, because asking the
        // selection model about a row costs more and is needed only for them.
        QList<int>& to = range.left() == 0 && range.right() >= lastCol ? out : partial;
        for (int r = range.top(); r <= range.bottom(); ++r)
            to << r + m_fixedRows;
    }
    // A row covered only by ranges of some columns counts when they cover them all.
    for (int r : std::as_const(partial))
        if (isSelected(r))
            out << r;
    // Several ranges may cover one row, so the list is sorted and repeats are dropped.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void FlexGrid::setIsSelected(int r, bool selected)
{
    if (r < m_fixedRows || r >= rows())
        outOfRange("IsSelected");
    selectionModel()->select(m_model->index(r - m_fixedRows, 0),
                             (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                 QItemSelectionModel::Rows);
}

void FlexGrid::setHighLight(int setting)
{
    m_highLight = setting;
    viewport()->update();
}

void FlexGrid::setFocusRect(int setting)
{
    m_focusRect = setting;
    viewport()->update();
}

void FlexGrid::setSelectionSetting(int mode)
{
    // The stored mode steers cursor moves made by code in tryMoveTo, while the two Qt settings
    // below steer mouse and keyboard. They have to be changed together.
    m_selectionMode = mode;
    switch (mode) {
    case SelectionByRow:
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        break;
    case SelectionByColumn:
        setSelectionBehavior(SelectColumns);
        setSelectionMode(SingleSelection);
        break;
    case SelectionListBox:
        setSelectionBehavior(SelectRows);
        setSelectionMode(MultiSelection);
        break;
    default:
        setSelectionBehavior(SelectItems);
        setSelectionMode(ExtendedSelection);
        break;
    }
}

// --- columns ---------------------------------------------------------------------

const QString& FlexGrid::colKey(int c) const
{
    if (c < 0 || c >= cols())
        outOfRange("ColKey");
    return m_cols[size_t(c)].key;
}

void FlexGrid::setColKey(int c, const QString& key)
{
    if (c < 0 || c >= cols())
        outOfRange("ColKey");
    m_cols[size_t(c)].key = key;
    m_colIndexCache.clear();
}

int FlexGrid::colIndex(const QString& key) const
{
    // Names are cached as they were asked for, including those not found, which are kept as -1.
    // Whatever changes a key or the order or number of columns therefore has to clear the cache.
    if (const auto it = m_colIndexCache.constFind(key); it != m_colIndexCache.cend())
        return *it;
    int found = -1;
    // Case is ignored, and of several columns with one key the first is found.
    for (size_t c = 0; c < m_cols.size(); ++c)
        if (m_cols[c].key.compare(key, Qt::CaseInsensitive) == 0) {
            found = int(c);
            break;
        }
    // Names built at run time could grow it without end.
    if (m_colIndexCache.size() >= 256)
        m_colIndexCache.clear();
    m_colIndexCache.insert(key, found);
    return found;
}

void FlexGrid::setColPosition(int c, int position)
{
    if (c < 0 || c >= cols() || position < 0 || position >= cols())
        outOfRange("ColPosition");
    if (c == position)
        return;
    // The item is taken out before it is put back, so `position` is its final place in the list
    // whichever way it moves.
    auto move = [c, position](auto& list) {
        auto item = std::move(list[c]);
        list.erase(list.begin() + c);
        list.insert(list.begin() + position, std::move(item));
    };
    // Styles are keyed by column number and have to move with the columns. Moving column 1 to 3
    // turns 1 into 3, 2 into 1 and 3 into 2; moving 3 to 1 turns 3 into 1, 1 into 2 and 2 into 3.
    // Columns outside that stretch keep their numbers.
    auto remapStyles = [&](RowAttr& a) {
        if (a.styles.isEmpty())
            return;
        QHash<int, CellStyle> moved;
        for (auto it = a.styles.begin(); it != a.styles.end(); ++it) {
            int k = it.key();
            if (k == c)
                k = position;
            else if (c < position && k > c && k <= position)
                --k;
            else if (c > position && k >= position && k < c)
                ++k;
            moved.insert(k, it.value());
        }
        a.styles = moved;
    };
    // The column's field number travels with it, so bound cells go on reading the right field
    // without the source being asked to reorder anything.
    move(m_cols);
    m_colIndexCache.clear();
    for (auto* rowsOf : {&m_rows, &m_virtual})
        for (Row& row : *rowsOf) {
            // Short rows are filled up first, as takeAt and insert need both places to exist.
            while (row.cells.size() < cols())
                row.cells.append(QString());
            QString t = row.cells.takeAt(c);
            row.cells.insert(position, t);
            remapStyles(row.attr);
        }
    for (RowAttr& a : m_recordAttrs)
        remapStyles(a);
    // With drawing off the view takes the new order once, when it is back
    // on; meanwhile its columns keep the widths and hiding of their places.
    if (!m_redraw) {
        m_resetPending = true;
        syncColumns();
        syncFrozen();
        return;
    }
    resetModel();
}

bool FlexGrid::colHidden(int c) const
{
    if (c < 0 || c >= cols())
        outOfRange("ColHidden");
    return m_cols[size_t(c)].hidden;
}

void FlexGrid::setColHidden(int c, bool hidden)
{
    if (c < 0 || c >= cols())
        outOfRange("ColHidden");
    m_cols[size_t(c)].hidden = hidden;
    // A fit asked for while the column was hidden is made up for now, before the column appears
    // with its old width.
    if (!hidden && m_cols[size_t(c)].pendingFit >= 0)
        fitPending(c);
    // In the scrolling view the frozen columns stay hidden whatever their own flag says, because
    // the frozen view shows them.
    hideSection(this, c, hidden || c < m_fixedCols + m_frozenCols);
    syncFrozen();
}

int FlexGrid::colWidth(int c) const
{
    if (c < 0 || c >= cols())
        outOfRange("ColWidth");
    // Reading the width settles a fit that autoSize put off, so this const method may measure and
    // store a new width.
    if (m_cols[size_t(c)].pendingFit >= 0)
        fitPending(c);
    const int w = m_cols[size_t(c)].width;
    return w < 0 ? DefaultColWidth : w;
}

void FlexGrid::setColWidth(int c, int pixels)
{
    if (c < 0 || c >= cols())
        outOfRange("ColWidth");
    m_cols[size_t(c)].width = std::max(0, pixels);
    // A width given outright replaces any fit still waiting, which would otherwise overwrite it
    // later.
    m_cols[size_t(c)].pendingFit = -1;
    setColumnWidth(c, m_cols[size_t(c)].width);
    if (m_frozenView)
        m_frozenView->setColumnWidth(c, m_cols[size_t(c)].width);
    syncFrozen();
}

int FlexGrid::colLeft(int c) const
{
    if (c < 0 || c >= cols())
        outOfRange("ColLeft");
    // Counted from the first section and not from the edge of the viewport, so scrolling does not
    // change the result. Columns hidden in the scrolling view take no room in it.
    return m_header->sectionPosition(c);
}

// Expands to the range-checked getter alone. The setters are written out below because what has to
// follow a change differs from one property to the next.
#define LDX_COL_PROPERTY(Type, getter, setter, member, name)                                          \
    Type FlexGrid::getter(int c) const                                                                \
    {                                                                                                 \
        if (c < 0 || c >= cols())                                                                     \
            outOfRange(name);                                                                         \
        return m_cols[size_t(c)].member;                                                              \
    }

LDX_COL_PROPERTY(int, colAlignment, setColAlignment, alignment, "ColAlignment")
LDX_COL_PROPERTY(QString, colFormat, setColFormat, format, "ColFormat")
LDX_COL_PROPERTY(int, colDataType, setColDataType, dataType, "ColDataType")
LDX_COL_PROPERTY(QString, colComboList, setColComboList, comboList, "ColComboList")
LDX_COL_PROPERTY(int, colSort, setColSort, sort, "ColSort")
LDX_COL_PROPERTY(bool, mergeCol, setMergeCol, merge, "MergeCol")
#undef LDX_COL_PROPERTY

void FlexGrid::setColAlignment(int c, int alignment)
{
    if (c < 0 || c >= cols())
        outOfRange("ColAlignment");
    m_cols[size_t(c)].alignment = alignment;
    viewport()->update();
    headerChanged();
}

void FlexGrid::setColFormat(int c, const QString& format)
{
    if (c < 0 || c >= cols())
        outOfRange("ColFormat");
    m_cols[size_t(c)].format = format;
    viewport()->update();
}

void FlexGrid::setColDataType(int c, int type)
{
    if (c < 0 || c >= cols())
        outOfRange("ColDataType");
    m_cols[size_t(c)].dataType = type;
}

void FlexGrid::parseComboList(Column& c)
{
    // What was derived from an earlier list is dropped first, code names included, so that the
    // result depends on comboList alone.
    c.codeNames.clear();
    c.comboCodes.clear();
    c.comboTexts.clear();
    c.comboRows.clear();
    c.comboItems.clear();
    // Three dots ask for a button in place of a list, so there are no items to read.
    c.comboButton = c.comboList == QLatin1String("...");
    if (c.comboList.isEmpty() || c.comboButton)
        return;
    for (const QString& item : c.comboList.split(u'|')) {
        if (item.startsWith(u'#')) {
            // The item #7;Red followed by a tab and Dark has the code 7. Its drop-down row reads
            // Red, two blanks and Dark, and the cell shows Red, the part before the first tab.
            // Without a semicolon the code serves as the text too.
            const int semi = int(item.indexOf(u';'));
            const QString code = semi < 0 ? item.mid(1) : item.mid(1, semi - 1);
            QString text = semi < 0 ? code : item.mid(semi + 1);
            c.comboRows << QString(text).replace(u'\t', QLatin1String("  "));
            text = text.section(u'\t', 0, 0);
            c.comboCodes << code.trimmed();
            c.comboTexts << text;
        } else {
            c.comboItems << item;
        }
    }
}

void FlexGrid::setColComboList(int c, const QString& list)
{
    if (c < 0 || c >= cols())
        outOfRange("ColComboList");
    m_cols[size_t(c)].comboList = list;
    parseComboList(m_cols[size_t(c)]);
    viewport()->update();
}

void FlexGrid::setColCodeNames(int c, const CodeNames& pairs)
{
    if (c < 0 || c >= cols())
        outOfRange("ColComboList");
    Column& col = m_cols[size_t(c)];
    // Emptying the list and parsing it clears the codes, texts, rows and items of a former list,
    // so the pairs do not mix with them.
    col.comboList.clear();
    parseComboList(col);
    col.codeNames.clear();
    for (const auto& [code, text] : pairs) {
        const QString key = code.trimmed();
        // The first text given for a code is kept; later pairs with the same code are ignored.
        if (col.codeNames.contains(key))
            continue;
        col.codeNames.insert(key, text);
        // The codes go into the list as well as the hash, because formattedFor looks at comboCodes
        // to decide whether a column is translated at all.
        col.comboCodes << key;
        col.comboTexts << text;
    }
    viewport()->update();
}

bool FlexGrid::colCheckBox(int c) const
{
    if (c < 0 || c >= cols())
        outOfRange("ColCheckBox");
    return m_cols[size_t(c)].checkBox;
}

void FlexGrid::setColCheckBox(int c, bool on)
{
    if (c < 0 || c >= cols())
        outOfRange("ColCheckBox");
    m_cols[size_t(c)].checkBox = on;
    viewport()->update();
}

// The text 2 marks a box that cannot be used. CheckBoxValue reads the same text as true, so this
// has to be asked separately.
bool FlexGrid::CheckBoxUnavailable(const QString& text) { return text.trimmed() == u"2"; }

// Empty, False, 0 and texts that are no number count as unchecked; True and any number other than
// 0, such as -1, count as checked. A word like yes is therefore unchecked.
bool FlexGrid::CheckBoxValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

void FlexGrid::setColSort(int c, int order)
{
    if (c < 0 || c >= cols())
        outOfRange("ColSort");
    m_cols[size_t(c)].sort = order;
}

void FlexGrid::setMergeCol(int c, bool merge)
{
    if (c < 0 || c >= cols())
        outOfRange("MergeCol");
    m_cols[size_t(c)].merge = merge;
    headerChanged();
    viewport()->update();
}

bool FlexGrid::mergeRow(int r) const
{
    if (r < 0 || r >= rows())
        outOfRange("MergeRow");
    const RowAttr* a = attr(r);
    return a && a->merge;
}

void FlexGrid::setMergeRow(int r, bool merge)
{
    if (r < 0 || r >= rows())
        outOfRange("MergeRow");
    attrRef(r).merge = merge;
    headerChanged();
}

void FlexGrid::setMergeCells(int setting)
{
    m_mergeCells = setting;
    headerChanged();
    viewport()->update();
}

void FlexGrid::setMergeCompare(int compare)
{
    m_mergeCompare = compare;
    headerChanged();
}

QRect FlexGrid::mergedRange(int r, int c) const
{
    // Ranges are rectangles with columns as x and grid rows as y, both ends included. A cell that
    // merges with nothing gives a rectangle of one by one.
    QRect single(c, r, 1, 1);
    if (m_mergeCells == MergeNever || r < 0 || c < 0 || r >= rows() || c >= cols())
        return single;
    const bool fixedRow = r < m_fixedRows;
    // In this mode a cell may merge if it lies in a fixed row or in a fixed column.
    if (m_mergeCells == MergeFixedOnly && !fixedRow && c >= m_fixedCols)
        return single;
    // Blank cells do not merge, or neighbouring empty cells would flow into one large block.
    const QString text = rawText(r, c);
    if (text.trimmed().isEmpty())
        return single;
    auto eq = [&](int rr, int cc) { return sameText(rawText(rr, cc), text, m_mergeCompare); };
    // Horizontal run in a merging row.
    auto runOf = [&](int rr, int& left, int& right) {
        // Outside merging rows the run is the column itself. Hidden columns are passed over
        // without ending the run, so equal texts on both sides of one still join.
        left = right = c;
        const RowAttr* a = attr(rr);
        if (!(a && a->merge))
            return;
        for (int k = c - 1; k >= 0; --k) {
            if (m_cols[size_t(k)].hidden)
                continue;
            if (!eq(rr, k))
                break;
            left = k;
        }
        for (int k = c + 1; k < cols(); ++k) {
            if (m_cols[size_t(k)].hidden)
                continue;
            if (!eq(rr, k))
                break;
            right = k;
        }
    };
    int left, right;
    runOf(r, left, right);
    int top = r, bottom = r;
    if (m_cols[size_t(c)].merge) {
        // Fixed rows merge with fixed rows and data rows with data rows. The reach of 1000 rows up
        // and down bounds the cost in a long list of equal texts.
        const int lo = fixedRow ? 0 : m_fixedRows;
        const int hi = fixedRow ? m_fixedRows - 1 : std::min(rows() - 1, r + 1000);
        // A row joins only when its horizontal run covers the same columns, as the result has to
        // be a rectangle. A row whose text runs over columns 0 to 2 does not join one where it
        // runs over 0 to 1.
        auto sameRun = [&](int rr) {
            if (!eq(rr, c))
                return false;
            int l2, r2;
            runOf(rr, l2, r2);
            return l2 == left && r2 == right;
        };
        while (top - 1 >= std::max(lo, r - 1000) && sameRun(top - 1))
            --top;
        while (bottom + 1 <= hi && sameRun(bottom + 1))
            ++bottom;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void FlexGrid::autoSize(int c1, int c2, bool equal, int extraSpace)
{
    if (c2 < c1)
        c2 = c1;
    if (c1 < 0 || c2 >= cols())
        outOfRange("AutoSize");
    // Hidden columns are measured only when needed (one width for all needs them now).
    std::vector<int> measured;
    measured.reserve(size_t(c2 - c1 + 1));
    for (int c = c1; c <= c2; ++c) {
        Column& col = m_cols[size_t(c)];
        // The extra space doubles as the mark that a fit is due. colWidth or setColHidden carries
        // it out when the width is needed.
        if (col.hidden && !equal)
            col.pendingFit = extraSpace;
        else
            measured.push_back(c);
    }
    if (!measured.empty())
        fitColumns(measured, equal, extraSpace);
}

void FlexGrid::fitPending(int c) const
{
    auto* self = const_cast<FlexGrid*>(this);
    // The mark is removed before measuring. fitColumns sets the width and syncs the frozen part,
    // which may read this column's width again and would otherwise start the same fit over.
    const int extra = std::exchange(self->m_cols[size_t(c)].pendingFit, -1);
    self->fitColumns({c}, false, extra);
}

// Picks the rows whose cell in a bound column could be the widest, so that fitColumns measures a
// handful exactly instead of each record. Rows come back as grid rows, sorted and without repeats.
// Own rows are not covered here, because fitColumns measures those itself.
std::vector<int> FlexGrid::boundCandidates(int c, TextWidths& plain) const
{
    const Column& col = m_cols[size_t(c)];
    std::vector<int> out;
    if (col.field < 0)
        return out;
    const bool names = !col.codeNames.isEmpty() || !col.comboCodes.isEmpty();
    const bool formatted = !col.format.isEmpty();
    // Numbers: the smallest and the largest; dates: the first.
    int lowRow = -1, highRow = -1, firstDate = -1;
    double low = 0, high = 0;
    // Texts: those whose estimate comes within a margin of the largest, one
    // row per estimate (texts of one estimate are as wide unless a ligature
    // narrows one, and the margin covers a ligature).
    constexpr qreal Margin = 8;
    std::map<qint64, int> texts; // estimate in 1/128 pixel -> row
    qreal best = -1;
    // Estimates become whole numbers of 1/128 pixel, so that equal widths fall on one key and the
    // map stays small.
    const auto keyOf = [](qreal e) { return qint64(std::llround(e * 128)); };
    const auto prune = [&] {
        texts.erase(texts.begin(), texts.lower_bound(keyOf(best - Margin)));
    };
    QHash<QString, int> codes; // code names: one row per code
    // Digits grow with the distance from zero, so the longest number is looked for at the two
    // ends: of -5, 3 and 1200 the rows of -5 and 1200 are kept.
    const auto number = [&](int row, double x) {
        if (lowRow < 0 || x < low) {
            low = x;
            lowRow = row;
        }
        if (highRow < 0 || x > high) {
            high = x;
            highRow = row;
        }
    };
    // A text with line breaks is as wide as its widest line.
    const auto estimateLines = [&](const QString& text) -> qreal {
        if (!text.contains(u'\n') && !text.contains(u'\r'))
            return plain.estimate(text);
        QString lines = text;
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        qreal widest = 0;
        for (const QString& line : lines.split(u'\n')) {
            // One line that cannot be estimated makes the whole text inestimable, and it is then
            // measured exactly.
            const qreal e = plain.estimate(line);
            if (e < 0)
                return -1;
            widest = std::max(widest, e);
        }
        return widest;
    };
    const bool filtered = filterConnected();
    const auto textCell = [&](int row, const QString& text) {
        // A negative estimate means the widths kept by TextWidths cannot answer for this text.
        qreal e = plain.estimate(text);
        // Control characters (line breaks): estimated as shown, which a
        // filter may join or blank.
        if (e < 0 && std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x20; }))
            e = estimateLines(displayFor(row, c, text, filtered));
        if (e < 0) {
            out.push_back(row); // needs shaping: measured as it is
            return;
        }
        // With a best estimate of 100 a text of 91 is dropped and one of 93 is kept, since the
        // estimates may be off by up to the margin.
        if (e < best - Margin)
            return;
        texts.emplace(keyOf(e), row);
        if (e > best) {
            best = e;
            // Old entries may have fallen below the margin as `best` grew. They are cleared out
            // only when the map gets large, and once more at the end, which keeps the pass over
            // the records cheap.
            if (texts.size() > 2048)
                prune();
        }
    };
    const auto code = [&](int row, const QString& c) {
        // Rows with the same code show the same name, so the first one met is enough.
        if (!codes.contains(c)) {
            codes.insert(c, row);
            out.push_back(row);
        }
    };
    // Records behind own rows (an outline) are measured with the own rows.
    const bool plainMap = m_map.empty();
    std::vector<int> rowOfRecord;
    if (!plainMap) {
        // Turns the map around, from record to grid row. With one fixed row, three records and the
        // map {-1, 2, 0}, record 2 is in row 2, record 0 in row 3, and record 1 keeps -1 because
        // it is not shown.
        rowOfRecord.assign(size_t(m_source->recordCount()), -1);
        for (int d = 0; d < int(m_map.size()); ++d)
            if (m_map[size_t(d)] >= 0)
                rowOfRecord[size_t(m_map[size_t(d)])] = d + m_fixedRows;
    }
    const bool scanned = m_source->scanField(col.field, [&](int record, const FlexDataSource::ScanCell& cell) {
        const int row = plainMap ? record + m_fixedRows : rowOfRecord[size_t(record)];
        // Records taken out of the grid and Null values, which show as empty, cannot widen the
        // column.
        if (row < 0 || cell.kind == FlexDataSource::ScanCell::Null)
            return;
        if (names) {
            code(row, cell.kind == FlexDataSource::ScanCell::Text ? cell.text.trimmed().toString()
                                                                   : sourceText(record, col.field).trimmed());
            return;
        }
        switch (cell.kind) {
        case FlexDataSource::ScanCell::Number:
            // For whole or formatted numbers the size tells the length. A plain fraction does not
            // follow that rule, as 0.125 is longer than 9, so it is treated as a text.
            if (cell.whole || formatted)
                number(row, cell.number);
            else
                textCell(row, sourceText(record, col.field));
            return;
        case FlexDataSource::ScanCell::Date:
            if (firstDate < 0)
                firstDate = row; // dates show in one width
            return;
        default:
            // The view's characters are wrapped without copying and are good for this call alone.
            // textCell keeps row numbers and no texts, so nothing refers to them afterwards.
            textCell(row, QString::fromRawData(cell.text.data(), cell.text.size()));
            return;
        }
    });
    // The loop runs when the source could not scan, and applies the same choices to values read
    // one by one.
    const int n = scanned ? 0 : dataRows();
    for (int d = 0; d < n; ++d) {
        const int record = recordOf(d);
        if (record < 0)
            continue;
        const QVariant v = m_source->value(record, col.field);
        if (v.isNull() || !v.isValid())
            continue;
        const int row = d + m_fixedRows;
        const int type = v.typeId();
        if (names) {
            code(row, sourceText(record, col.field).trimmed());
            continue;
        }
        const bool money = v.userType() == qMetaTypeId<Money>();
        const bool whole = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
                           || type == QMetaType::ULongLong || type == QMetaType::Short;
        if (whole || ((money || type == QMetaType::Double) && formatted)) {
            // Money is compared in its raw units. They are used for ordering within this one
            // field, so their scale does not matter.
            number(row, money ? double(v.value<Money>().raw()) : v.toDouble());
            continue;
        }
        if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
            if (firstDate < 0)
                firstDate = row;
            continue;
        }
        textCell(row, type == QMetaType::QString ? v.toString() : sourceText(record, col.field));
    }
    for (int r : {lowRow, highRow, firstDate})
        if (r >= 0)
            out.push_back(r);
    prune();
    for (const auto& [key, row] : texts)
        out.push_back(row);
    // One row may have been picked twice, for instance when a field holds a single number that is
    // both the smallest and the largest.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Works in three steps: own rows are estimated cell by cell, bound records are reduced to
// candidates by boundCandidates, and then the own texts whose estimates come near the widest are
// measured exactly. The list of columns must not be empty, because the widest of the results is
// read at the end.
void FlexGrid::fitColumns(const std::vector<int>& columns, bool equal, int extraSpace)
{
    TextWidths plain(font());
    // A bound grid whose records carry no styles, heights or hidden rows
    // measures its records by candidates of one pass over the raw values:
    // the longest texts, the extreme numbers, one date,
    // one row per code of a code-to-name column; each candidate is measured
    // as it is shown (filter, format and list applied). This gives the
    // widths of measuring every cell as long as a value's shown text is
    // about as wide as its raw text (the filters of the list windows blank,
    // translate or punctuate).
    const bool byCandidates = m_source && m_recordAttrs.isEmpty();
    const int n = rows(), span = int(columns.size());
    std::vector<int> widths(size_t(span), 0);
    // Per column: the rows of texts in the grid's own font with their
    // estimates; only those that can be the widest are measured.
    struct Candidate {
        qreal estimate;
        int extra;
        int row;
    };
    std::vector<std::vector<Candidate>> candidates{size_t(span)};
    const bool filtered = filterConnected();
    // A data cell shows its own text unless a format or a list translates it.
    std::vector<char> asStored(static_cast<size_t>(span));
    for (int i = 0; i < span; ++i) {
        const Column& col = m_cols[size_t(columns[size_t(i)])];
        // Asked once per column, so that the loop over the rows can take such cells in place
        // without making a text for them.
        asStored[size_t(i)] = !filtered && col.format.isEmpty() && col.comboCodes.isEmpty();
    }
    // The text of a cell as it is measured.
    const auto shownText = [&](int r, int i) {
        const int c = columns[size_t(i)];
        const Row* own = ownRow(r);
        if (own && r >= m_fixedRows && asStored[size_t(i)])
            return c < own->cells.size() ? own->cells.at(c) : QString();
        return displayFor(r, c, rawText(r, c), filtered);
    };
    // A plain text equal to the one above it in its column adds nothing (a
    // data cell's display follows from its text when nothing filters it).
    static const QString none;
    // The pointers in `above` refer to an own row's cell in place, or to a copy in `kept`. They
    // rely on the rows staying as they are during the pass.
    std::vector<QString> kept(static_cast<size_t>(span)), keptRaw(static_cast<size_t>(span));
    std::vector<const QString*> above(static_cast<size_t>(span), &none), aboveRaw(static_cast<size_t>(span), &none);
    QString number; // a formatted number, written in place cell after cell
    const auto same = [](const QString& x, const QString& y) {
        // Shared texts are recognised by their address before the characters are compared.
        return x.size() == y.size()
               && (x.constData() == y.constData()
                   || std::memcmp(x.constData(), y.constData(), size_t(x.size()) * sizeof(QChar)) == 0);
    };
    for (int r = 0; r < n; ++r) {
        if (!m_source)
            fetchAhead(m_rows, size_t(r), columns);
        const RowAttr* a = attr(r);
        if (a && a->hidden)
            continue;
        const Row* own = ownRow(r);
        const bool dataRow = r >= m_fixedRows;
        // Records are left to boundCandidates. Fixed rows and own rows, such as subtotals, are
        // measured here even when the grid is bound.
        if (byCandidates && dataRow && !own)
            continue;
        for (int i = 0; i < span; ++i) {
            const int c = columns[size_t(i)];
            if (!dataRow && mergedRange(r, c).width() > 1)
                continue; // a caption across columns does not widen one of them
            const CellStyle* st = a && !a->styles.isEmpty() ? cellStyle(r, c) : nullptr;
            int extra = 0;
            if (st && !st->picture.isNull())
                extra += st->picture.width() + 2;
            // The button's indent grows with the level, so a subtotal of level 2 needs 14 + 2 * 10
            // = 34 pixels beside its text.
            if (a && a->subtotal && c == m_outlineCol)
                extra += 14 + a->outlineLevel * 10; // the outline button
            // Plain means the grid's own font and nothing beside the text. A cell with bold set
            // either way leaves this path, even where it matches the grid's font.
            const bool plainCell = extra == 0 && !(st && st->bold >= 0);
            const QString* cell = nullptr;
            QString shown;
            bool inPlace = false; // `shown` is the number buffer, not kept
            if (own && dataRow && asStored[size_t(i)]) {
                cell = c < own->cells.size() ? &own->cells.at(c) : &none;
            } else {
                // An own cell is read in place, a bound one copied.
                QString copied;
                // `copied` keeps a bound text alive while `raw` refers to it; an own cell is
                // referred to directly.
                const QString& raw = own ? (c < own->cells.size() ? own->cells.at(c) : none) : (copied = rawText(r, c));
                // Without a filter the same raw text in the same column is shown the same way, so
                // it is passed over before any formatting. A filter may answer differently per
                // row, so no such conclusion is drawn then.
                if (plainCell && dataRow && !filtered) {
                    if (same(raw, *aboveRaw[size_t(i)]))
                        continue;
                    if (own) {
                        aboveRaw[size_t(i)] = &raw;
                    } else {
                        // The local copy ends with this turn of the loop, so a bound text is moved
                        // to a place that lasts until the next row.
                        keptRaw[size_t(i)] = raw;
                        aboveRaw[size_t(i)] = &keptRaw[size_t(i)];
                    }
                }
                const Column& col = m_cols[size_t(c)];
                // The quick way formats a plain number into the one shared buffer. When it cannot
                // handle the text or the format, the general path makes a text of its own.
                inPlace = dataRow && !filtered && !raw.isEmpty() && !col.format.isEmpty() && col.comboCodes.isEmpty()
                          && vbFormatPlainNumber(raw, col.format, number);
                if (!inPlace)
                    shown = displayFor(r, c, raw, filtered);
            }
            const QString& t = cell ? *cell : inPlace ? number : shown;
            int& w = widths[size_t(i)];
            qreal e = -1;
            if (plainCell) {
                // A text shared with the one above adds nothing; an equal
                // copy is compared only where measuring costs more.
                const QString& prev = *above[size_t(i)];
                if (t.size() == prev.size() && t.constData() == prev.constData())
                    continue;
                e = plain.estimate(t);
                if (e < 0 && same(t, prev))
                    continue;
                // The shared number buffer is not recorded as the text above, because the next
                // formatted cell overwrites it.
                if (cell) {
                    above[size_t(i)] = cell;
                } else if (!inPlace) {
                    kept[size_t(i)] = shown;
                    above[size_t(i)] = &kept[size_t(i)];
                }
            }
            if (st && st->bold >= 0) {
                // The estimates hold for the grid's font, so a cell with its own bold setting is
                // measured exactly and at once in that font.
                QFont f = font();
                f.setBold(st->bold);
                w = std::max(w, TextWidths(f).exact(t) + extra);
                continue;
            }
            if (!plainCell)
                e = plain.estimate(t);
            // Texts that cannot be estimated are measured right away. An empty one without picture
            // or button adds nothing and is not kept.
            if (e < 0)
                w = std::max(w, plain.exact(t) + extra);
            else if (e > 0 || extra > 0)
                candidates[size_t(i)].push_back({e + extra, extra, r});
        }
    }
    if (byCandidates)
        for (int i = 0; i < span; ++i) {
            const int c = columns[size_t(i)];
            for (int r : boundCandidates(c, plain))
                widths[size_t(i)] = std::max(widths[size_t(i)], plain.exact(displayFor(r, c, rawText(r, c), filtered)));
        }
    for (int i = 0; i < span; ++i) {
        auto& list = candidates[size_t(i)];
        int& w = widths[size_t(i)];
        // With no estimated text left, the column's width is what was measured exactly on the way,
        // plus 8 pixels of padding and the caller's extra.
        if (list.empty()) {
            w += 8 + extraSpace;
            continue;
        }
        // The text of the largest estimate bounds the width from below: only
        // texts whose estimate comes near it are measured, the largest first.
        const auto top = std::max_element(list.begin(), list.end(), [](const Candidate& x, const Candidate& y) {
            return x.estimate < y.estimate;
        });
        w = std::max(w, plain.exact(shownText(top->row, i)) + top->extra);
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [w](const Candidate& m) { return !TextWidths::mayExceed(m.estimate, w); }),
                   list.end());
        std::sort(list.begin(), list.end(),
                  [](const Candidate& x, const Candidate& y) { return x.estimate > y.estimate; });
        for (size_t k = 0; k < list.size(); ++k) {
            const Candidate& m = list[k];
            if (!TextWidths::mayExceed(m.estimate, w))
                break; // no text further down can be wider
            const QString t = shownText(m.row, i);
            // Equal texts have equal estimates and tend to stand next to each other after the
            // sort, so comparing with the neighbour saves measuring repeats.
            if (k > 0 && m.extra == list[k - 1].extra && t == shownText(list[k - 1].row, i))
                continue;
            w = std::max(w, plain.exact(t) + m.extra);
        }
        w += 8 + extraSpace;
    }
    const int widest = *std::max_element(widths.begin(), widths.end());
    // setColWidth also cancels a waiting fit and passes the width to the frozen view. With `equal`
    // the widest column sets the width of them all.
    for (int i = 0; i < span; ++i)
        setColWidth(columns[size_t(i)], equal ? widest : widths[size_t(i)]);
}

bool FlexGrid::extendLastCol() const
{
    return m_header->stretchLastSection();
}

void FlexGrid::setExtendLastCol(bool extend)
{
    m_header->setStretchLastSection(extend);
}

// --- cells -------------------------------------------------------------------------

const FlexGrid::CellStyle* FlexGrid::cellStyle(int r, int c) const
{
    // Gives null for a cell without a style and creates nothing, so painting and measuring can ask
    // for any cell.
    const RowAttr* a = attr(r);
    if (!a || a->styles.isEmpty())
        return nullptr;
    const auto it = a->styles.constFind(c);
    return it == a->styles.constEnd() ? nullptr : &it.value();
}

FlexGrid::CellStyle& FlexGrid::styleRef(int r, int c)
{
    // Creates the row's attributes and the cell's style if they are missing, so it is meant for
    // setting values.
    return attrRef(r).styles[c];
}

bool FlexGrid::isNumericType(int t) const
{
    // The range takes in 7, a date code, so columns of that type are aligned right like numbers.
    return (t >= 2 && t <= 7) || t == 14 || t == 20;
}

int FlexGrid::effectiveAlignment(int r, int c) const
{
    // The more specific setting wins: the cell's own, then the column's. After that captions and
    // list columns go left and numeric types go right.
    if (const CellStyle* s = cellStyle(r, c); s && s->alignment >= 0)
        return s->alignment;
    const Column& col = m_cols[size_t(c)];
    if (col.alignment != AlignGeneral)
        return col.alignment;
    if (r < m_fixedRows || !col.comboList.isEmpty())
        return AlignLeftCenter;
    if (isNumericType(col.dataType))
        return AlignRightCenter;
    // For the remaining types the cell's text decides: in one column 12 stands at the right and
    // 12a at the left.
    bool numeric = false;
    rawText(r, c).toDouble(&numeric);
    return numeric ? AlignRightCenter : AlignLeftCenter;
}

QColor FlexGrid::cellBack(int r, int c, bool selected) const
{
    const CellStyle* s = cellStyle(r, c);
    // The order of the tests is the order of precedence: selection, the cell's own color, fixed
    // columns, frozen columns, alternate rows, and last the common color.
    if (selected)
        return m_backColorSel.isValid() ? m_backColorSel : palette().color(QPalette::Highlight);
    if (s && s->back.isValid())
        return s->back;
    if (c < m_fixedCols)
        return m_backColorFixed;
    // Rows alternate from the first data row on, so the second data row is the first alternate
    // one. For a fixed row the remainder is 0 or -1 and does not match.
    const bool alternate = (r - m_fixedRows) % 2 == 1;
    if (c < m_fixedCols + m_frozenCols && m_backColorFrozen.isValid())
        return alternate && m_backColorFrozenAlternate.isValid() ? m_backColorFrozenAlternate : m_backColorFrozen;
    if (m_backColorAlternate.isValid() && alternate)
        return m_backColorAlternate;
    return m_backColor;
}

void FlexGrid::setRowSeparator(int col, const QColor& color, bool ignoreCase)
{
    m_rowSeparatorCol = col;
    m_rowSeparatorColor = color;
    m_rowSeparatorNoCase = ignoreCase;
    viewport()->update();
    headerChanged();
}

bool FlexGrid::hasRowSeparatorBelow(int r) const
{
    // There is no line below a fixed row or below the last row, as the row underneath is needed
    // for the comparison.
    if (m_rowSeparatorCol < 0 || m_rowSeparatorCol >= cols() || r < m_fixedRows || r + 1 >= rows())
        return false;
    // A line belongs where the separator column's stored text changes from one row to the next,
    // hidden or not.
    return !sameText(rawText(r, m_rowSeparatorCol), rawText(r + 1, m_rowSeparatorCol), m_rowSeparatorNoCase ? 1 : 0);
}

void FlexGrid::setColSeparator(int col, const QColor& color)
{
    m_colSeparatorCol = col;
    m_colSeparatorColor = color;
    viewport()->update();
    headerChanged();
}

QVariant FlexGrid::cell(int property, int r, int c) const
{
    if (r < 0 || r >= rows() || c < 0 || c >= cols())
        outOfRange("Cell");
    // A style marks what it does not set with a negative number, an invalid color or an empty
    // name. The value of the column or the grid is returned for those, so callers get something
    // usable for each text and color property.
    const CellStyle* s = cellStyle(r, c);
    switch (property) {
    case CellText:
        return rawText(r, c);
    case CellTextDisplay:
        return textDisplay(r, c);
    case CellAlignment:
        return s && s->alignment >= 0 ? s->alignment : m_cols[size_t(c)].alignment;
    case CellPicture:
        return s ? QVariant(s->picture) : QVariant();
    case CellBackColor:
        return s && s->back.isValid() ? s->back : cellBack(r, c, false);
    case CellForeColor:
        return s && s->fore.isValid() ? s->fore : m_foreColor;
    case CellFontName:
        return s && !s->fontName.isEmpty() ? s->fontName : font().family();
    case CellFontSize:
        return s && s->fontSize > 0 ? s->fontSize : font().pointSizeF();
    case CellFontBold:
        return s && s->bold >= 0 ? bool(s->bold) : font().bold();
    case CellFontItalic:
        return s && s->italic >= 0 ? bool(s->italic) : font().italic();
    case CellFontUnderline:
        return s && s->underline >= 0 ? bool(s->underline) : font().underline();
    case CellFontStrikethru:
        return s && s->strike >= 0 ? bool(s->strike) : font().strikeOut();
    case CellData:
        return s ? s->data : QVariant();
    default:
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("FlexGrid.Cell"),
                       QStringLiteral("Invalid property value"));
    }
}

void FlexGrid::setCell(int property, int r1, int c1, int r2, int c2, const QVariant& value)
{
    if (r2 < 0)
        r2 = r1;
    if (c2 < 0)
        c2 = c1;
    // The corners may come in any order. They are put right before the range check, which then
    // needs to look at r1 and c1 for the lower bounds and r2 and c2 for the upper ones.
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 < 0 || r2 >= rows() || c1 < 0 || c2 >= cols())
        outOfRange("Cell");
    // Texts go through writeText, so on a bound grid a range is written into the source's records.
    // The other properties are styles kept by the grid.
    if (property == CellText) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                writeText(r, c, value.toString());
    } else {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                CellStyle& s = styleRef(r, c);
                switch (property) {
                case CellAlignment: s.alignment = value.toInt(); break;
                case CellPicture: s.picture = value.value<QPixmap>(); break;
                case CellBackColor: s.back = toColor(value); break;
                case CellForeColor: s.fore = toColor(value); break;
                case CellFontName: s.fontName = value.toString(); break;
                case CellFontSize: s.fontSize = value.toDouble(); break;
                case CellFontBold: s.bold = value.toBool(); break;
                case CellFontItalic: s.italic = value.toBool(); break;
                case CellFontUnderline: s.underline = value.toBool(); break;
                case CellFontStrikethru: s.strike = value.toBool(); break;
                case CellData: s.data = value; break;
                default:
                    throw LdxError(LdxError::InvalidArgument, QStringLiteral("FlexGrid.Cell"),
                                   QStringLiteral("Invalid property value"));
                }
            }
    }
    // r1 is the topmost row by now, so this one test finds out whether any fixed row is in the
    // range.
    if (r1 < m_fixedRows)
        headerChanged();
    updateCells(r1, c1, r2, c2);
}

// Repaints the part of a cell range that is in sight, in both views. The work is bound by the rows
// on the screen, so styling thousands of rows one after another does not cost a walk over them all
// each time.
void FlexGrid::updateCells(int r1, int c1, int r2, int c2)
{
    // When the range lies in the fixed rows alone, d2 is negative and the loop below has nothing
    // to do.
    const int d1 = std::max(r1 - m_fixedRows, 0), d2 = r2 - m_fixedRows;
    for (QTableView* v : {static_cast<QTableView*>(this), m_frozenView}) {
        if (!v || !v->isVisible())
            continue;
        // A style may join or split merged ranges, which reach beyond the cells.
        if (m_mergeCells != MergeNever) {
            v->viewport()->update();
            continue;
        }
        const int first = std::max(d1, v->rowAt(0));
        int last = v->rowAt(v->viewport()->height() - 1);
        // rowAt gives -1 when the rows end above the lower edge; the last model row is the limit
        // then.
        last = std::min(d2, last < 0 ? m_model->rowCount() - 1 : last);
        QRect changed;
        for (int d = first; d <= last; ++d) {
            if (v->isRowHidden(d))
                continue;
            for (int c = c1; c <= c2; ++c)
                if (!v->isColumnHidden(c))
                    changed |= v->visualRect(m_model->index(d, c));
        }
        if (!changed.isEmpty())
            v->viewport()->update(changed);
    }
}

void FlexGrid::setCellBorder(int r1, int c1, int r2, int c2, const QColor& color, int left, int top,
                             int right, int bottom)
{
    if (r2 < 0)
        r2 = r1;
    if (c2 < 0)
        c2 = c1;
    if (r1 < 0 || r2 >= rows() || c1 < 0 || c2 >= cols())
        outOfRange("CellBorder");
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            CellStyle& s = styleRef(r, c);
            s.borderColor = color;
            // Each width is kept in one byte, so values from 0 to 255 come back unchanged.
            s.borderLeft = uchar(left);
            s.borderTop = uchar(top);
            s.borderRight = uchar(right);
            s.borderBottom = uchar(bottom);
        }
    viewport()->update();
}

// --- outline -------------------------------------------------------------------------

bool FlexGrid::isSubtotal(int r) const
{
    if (r < 0 || r >= rows())
        outOfRange("IsSubtotal");
    const RowAttr* a = attr(r);
    return a && a->subtotal;
}

void FlexGrid::setIsSubtotal(int r, bool subtotal)
{
    if (r < m_fixedRows || r >= rows())
        outOfRange("IsSubtotal");
    attrRef(r).subtotal = subtotal;
    // Clearing one row's mark leaves this flag set, since other rows may still be subtotals. A
    // flag that stays set costs an extra pass over the rows and changes nothing else.
    m_hadSubtotals = m_hadSubtotals || subtotal;
    syncHiddenRows();
    viewport()->update();
}

int FlexGrid::rowOutlineLevel(int r) const
{
    if (r < 0 || r >= rows())
        outOfRange("RowOutlineLevel");
    const RowAttr* a = attr(r);
    return a ? a->outlineLevel : 0;
}

void FlexGrid::setRowOutlineLevel(int r, int level)
{
    if (r < m_fixedRows || r >= rows())
        outOfRange("RowOutlineLevel");
    attrRef(r).outlineLevel = short(level);
    syncHiddenRows();
}

int FlexGrid::isCollapsed(int r) const
{
    if (r < 0 || r >= rows())
        outOfRange("IsCollapsed");
    const RowAttr* a = attr(r);
    return a && a->collapsed ? OutlineCollapsed : OutlineExpanded;
}

void FlexGrid::setIsCollapsed(int r, int state)
{
    if (r < m_fixedRows || r >= rows())
        outOfRange("IsCollapsed");
    // Any state other than OutlineExpanded collapses the node.
    attrRef(r).collapsed = state != OutlineExpanded;
    syncHiddenRows();
    viewport()->update();
}

void FlexGrid::setOutlineCol(int c)
{
    m_outlineCol = c;
    viewport()->update();
}

// Puts a node row above each group of data rows that agree in columns 0 to groupOn, with the total
// in column totalOn; a negative totalOn leaves totals out. SubtotalClear takes out the subtotal
// rows instead. The new order is collected first and applied in one go, so row numbers stay valid
// during the pass.
void FlexGrid::subtotal(int function, int groupOn, int totalOn, const QColor& back, const QColor& fore,
                        bool bold)
{
    if (groupOn < 0 || groupOn >= cols() || totalOn >= cols())
        outOfRange("Subtotal");
    const int n = dataRows();
    // Entries of the new row order: >= 0 an existing data row, < 0 a new node (-(k + 1)).
    std::vector<int> order;
    std::vector<Row> nodes;
    // With A, A, B in column 0 and 2, 3, 4 to add up, the order becomes {-1, 0, 1, -2, 2}: a node
    // A with 5 above the first two rows and a node B with 4 above the third.
    order.reserve(size_t(n) + 16);
    if (function == SubtotalClear) {
        for (int d = 0; d < n; ++d) {
            const RowAttr* a = attr(d + m_fixedRows);
            if (!(a && a->subtotal))
                order.push_back(d);
        }
    } else {
        QStringList prevKey;
        bool havePrev = false;
        int prevRecord = -1; // the data row above, when bound
        const auto groupKey = [&](int r) {
            QStringList key;
            for (int c = 0; c <= groupOn; ++c)
                key << rawText(r, c);
            return key;
        };
        int node = -1;
        Money sum;
        int count = 0;
        // The total is known only when its group ends, so the node row is inserted first and
        // filled in here. It is addressed by index, because adding nodes may move the vector's
        // contents.
        auto closeNode = [&] {
            if (node < 0 || totalOn < 0)
                return;
            Row& nr = nodes[size_t(node)];
            while (nr.cells.size() <= totalOn)
                nr.cells.append(QString());
            nr.cells[totalOn] = function == SubtotalSum ? sum.toPlainString()
                                : function == SubtotalCount ? QString::number(count)
                                                            : QString();
        };
        for (int d = 0; d < n; ++d) {
            const int r = d + m_fixedRows;
            const RowAttr* a = attr(r);
            if (a && a->subtotal) {
                // A node of an outer level begins a new section. The next data row then gets a
                // node of its own even if its key equals the one before.
                if (a->outlineLevel < groupOn)
                    havePrev = false;
                order.push_back(d);
                continue;
            }
            // A bound row holding the values of the data row above has its
            // texts too: only other rows have their keys made.
            const int record = recordOf(d);
            // The shortcut needs two neighbouring bound records. If the source cannot tell whether
            // values are equal it answers false, and the texts are compared as for any other row.
            // Columns without a field are skipped, as they are empty for each record.
            bool sameValues = havePrev && record >= 0 && prevRecord >= 0;
            for (int c = 0; sameValues && c <= groupOn; ++c)
                if (const int field = m_cols[size_t(c)].field; field >= 0)
                    sameValues = m_source->sameStored(record, prevRecord, field);
            prevRecord = record;
            // The key is left empty when the values are known to match, since nothing reads it in
            // that case.
            const QStringList key = sameValues ? QStringList() : groupKey(r);
            if (!sameValues && (!havePrev || key != prevKey)) {
                closeNode();
                Row nr;
                nr.cells = key;
                nr.attr.subtotal = true;
                m_hadSubtotals = true;
                nr.attr.outlineLevel = short(groupOn);
                // Styles are made only when a color or bold was asked for, so plain nodes carry
                // none.
                for (int c = 0; c < cols() && (back.isValid() || fore.isValid() || bold); ++c) {
                    CellStyle& s = nr.attr.styles[c];
                    s.back = back;
                    s.fore = fore;
                    if (bold)
                        s.bold = 1;
                }
                nodes.push_back(std::move(nr));
                node = int(nodes.size()) - 1;
                order.push_back(-int(nodes.size()));
                prevKey = key;
                havePrev = true;
                sum = Money();
                count = 0;
            }
            if (totalOn >= 0) {
                // A text that cannot be read as money adds nothing to the sum, but its row is
                // counted all the same.
                if (auto v = Money::tryFromString(rawText(r, totalOn)))
                    sum += *v;
                ++count;
            }
            order.push_back(d);
        }
        // No later row ends the last group, so its total is written here.
        closeNode();
    }
    if (m_source) {
        // Entries of `order` are positions in the old map and not record numbers, so the map has
        // to exist before it is rearranged.
        materializeMap();
        std::vector<int> map;
        map.reserve(order.size());
        for (int e : order) {
            if (e >= 0) {
                map.push_back(m_map[size_t(e)]);
            } else {
                // The new node moves to the end of m_virtual, and the map refers to it by the
                // resulting size, negated.
                m_virtual.push_back(std::move(nodes[size_t(-e - 1)]));
                map.push_back(-int(m_virtual.size()));
            }
        }
        m_map = std::move(map);
    } else {
        std::vector<Row> rowsNew;
        rowsNew.reserve(size_t(m_fixedRows) + order.size());
        // The fixed rows lead the list and keep their places; data rows and nodes follow in the
        // new order.
        for (int r = 0; r < m_fixedRows; ++r)
            rowsNew.push_back(std::move(m_rows[size_t(r)]));
        for (int e : order)
            rowsNew.push_back(e >= 0 ? std::move(m_rows[size_t(e + m_fixedRows)]) : std::move(nodes[size_t(-e - 1)]));
        m_rows = std::move(rowsNew);
    }
    resetModel();
}

// --- sorting and searching ----------------------------------------------------------------

void FlexGrid::sort(int setting, int c)
{
    // A negative column stands for the one the cursor is in.
    if (c < 0)
        c = col();
    if (setting == SortUseColSort && c >= 0) {
        sortRows(c, m_cols[size_t(c)].sort);
        return;
    }
    if (c < 0 || c >= cols())
        outOfRange("Sort");
    sortRows(c, setting);
}

void FlexGrid::sort(int setting, const std::vector<int>& columns)
{
    std::vector<std::pair<int, int>> keys;
    for (int c : columns) {
        if (c < 0 || c >= cols())
            outOfRange("Sort");
        // With SortUseColSort each column brings its own direction and kind; otherwise one setting
        // holds for the whole list. The first column given is the leading one.
        keys.emplace_back(c, setting == SortUseColSort ? m_cols[size_t(c)].sort : setting);
    }
    sortRows(keys);
}

void FlexGrid::sortRows(int c, int setting)
{
    if (c >= 0 && c < cols())
        sortRows({{c, setting}});
}

namespace {

// Whether QString::toDouble can take the text: a number starts with a digit,
// a sign or a point, or is an infinity or not-a-number, after blanks.
bool mayBeNumber(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.isSpace())
            continue;
        const char16_t u = ch.unicode();
        return (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'\u2212' || u == u'.' || u == u'i'
               || u == u'I' || u == u'n' || u == u'N';
    }
    return false;
}

// Code unit order; a side marked lower reads its ASCII capitals in lower case.
int compareKeyTexts(QStringView a, bool lowerA, QStringView b, bool lowerB)
{
    if (a.data() == b.data() && a.size() == b.size() && lowerA == lowerB)
        return 0; // one shared text
    const auto unit = [](QStringView t, qsizetype i, bool lower) {
        const char16_t u = t[i].unicode();
        // Adding 32 turns an ASCII capital into its small letter, 65 into 97. Doing it during the
        // comparison avoids making a folded copy of each text.
        return lower && u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = unit(a, i, lowerA), y = unit(b, i, lowerB);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter comes first: ab before abc.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A stable sort that takes the ascending runs already there: rows in order
// cost one pass, a few runs one merge each; many runs sort as usual.
template <class Less>
void sortByRuns(std::vector<int>::iterator first, std::vector<int>::iterator last, Less less)
{
    if (last - first < 2)
        return;
    // Beyond this many runs, merging them pair by pair is given up for an ordinary stable sort.
    // Nothing has been moved up to then.
    constexpr size_t MaxRuns = 16;
    std::vector<std::vector<int>::iterator> bounds{first};
    for (auto i = first + 1; i != last; ++i) {
        // A run ends where an element is less than the one before it. Equal elements stay in the
        // run, which keeps their order.
        if (less(*i, *(i - 1))) {
            bounds.push_back(i);
            if (bounds.size() > MaxRuns) {
                std::stable_sort(first, last, less);
                return;
            }
        }
    }
    bounds.push_back(last);
    // `bounds` holds the start of each run and the end of the last. Neighbours are merged in pairs
    // until one run is left, and an odd run at the end is carried over: 5 runs become 3, then 2,
    // then 1. inplace_merge is stable, so equal rows keep their order.
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1;
        std::vector<std::vector<int>::iterator> next{bounds[0]};
        for (size_t k = 0; k + 2 <= runs; k += 2) {
            std::inplace_merge(bounds[k], bounds[k + 1], bounds[k + 2], less);
            next.push_back(bounds[k + 2]);
        }
        if (runs % 2)
            next.push_back(bounds[runs]);
        bounds = std::move(next);
    }
}

} // namespace

// Builds a key for each data row and sort column, sorts row numbers by those keys, and rearranges
// the map or the rows once at the end. Equal rows keep their order. Columns with SortNone or out
// of range are left out, and with none remaining nothing happens.
void FlexGrid::sortRows(const std::vector<std::pair<int, int>>& columns)
{
    struct Key {
        QStringView text; // the cell's own text, or one kept in `made`
        double num = 0;
        bool isNum = false;
        bool lower = false; // an ASCII text, compared in lower case
    };
    static const QString none;
    struct Column {
        int col, setting;
        bool numeric, generic, desc, folded;
        std::vector<Key> keys;
    };
    const int n = dataRows();
    std::vector<Column> sortCols;
    std::vector<int> keyCols;
    for (const auto& [c, setting] : columns) {
        if (setting == SortNone || c < 0 || c >= cols())
            continue;
        // Even settings sort downwards. Case is ignored except by the two string settings, so
        // `folded` is true for the others.
        sortCols.push_back({c, setting, setting == SortNumericAscending || setting == SortNumericDescending,
                            setting == SortGenericAscending || setting == SortGenericDescending, setting % 2 == 0,
                            setting != SortStringAscending && setting != SortStringDescending, {}});
        sortCols.back().keys.resize(size_t(n));
        keyCols.push_back(c);
    }
    if (sortCols.empty())
        return;
    // Texts made for the keys (bound or displayed cells, folded texts); a
    // deque keeps them in place as it grows.
    std::deque<QString> made;
    std::vector<bool> node(static_cast<size_t>(n));
    // One pass over the rows builds every column's keys; an own cell
    // sharing its text with the cell above takes that one's key.
    for (int d = 0; d < n; ++d) {
        const int r = d + m_fixedRows;
        if (!m_source)
            fetchAhead(m_rows, size_t(r), keyCols);
        const RowAttr* a = attr(r);
        node[size_t(d)] = a && a->subtotal;
        // When sorting by what is shown, own cells cannot be used in place either, so each text is
        // made through displayFor.
        const Row* own = m_sortByDisplay ? nullptr : ownRow(r);
        for (Column& sc : sortCols) {
            const int c = sc.col;
            Key& k = sc.keys[size_t(d)];
            const QString* text;
            if (own) {
                text = c < own->cells.size() ? &own->cells.at(c) : &none;
                // Copying the key spares converting and folding runs of one shared text. A key
                // folded here lives in `made`, so its address does not match and the key is simply
                // built again.
                const Key* up = d > 0 ? &sc.keys[size_t(d) - 1] : nullptr;
                if (up && up->text.data() == QStringView(*text).data() && up->text.size() == text->size()) {
                    k = *up;
                    continue;
                }
            } else {
                made.push_back(m_sortByDisplay ? displayFor(r, c, rawText(r, c)) : rawText(r, c));
                text = &made.back();
            }
            if ((sc.numeric || sc.generic) && mayBeNumber(*text))
                k.num = text->toDouble(&k.isNum);
            // A numeric sort counts texts that are no number as 0, so they land between the
            // negative and the positive numbers. A generic sort leaves them as texts.
            if (sc.numeric && !k.isNum) {
                k.num = 0;
                k.isNum = true;
            }
            // ASCII texts fold to their lower case as they are compared; the others are folded here.
            if (sc.folded) {
                k.lower = std::all_of(text->cbegin(), text->cend(), [](QChar ch) { return ch.unicode() < 0x80; });
                if (!k.lower) {
                    made.push_back(text->toCaseFolded());
                    text = &made.back();
                }
            }
            k.text = *text;
        }
    }
    // The first column decides; the next ones break its ties.
    auto less = [&sortCols](int x, int y) {
        for (const Column& sc : sortCols) {
            const Key& a = sc.keys[size_t(x)];
            const Key& b = sc.keys[size_t(y)];
            int cmp;
            // Two numbers compare by size. In a generic sort a number comes before a text, so 10,
            // b, 9 and A come out as 9, 10, A, b. Whatever is left compares as text.
            if ((sc.numeric || sc.generic) && a.isNum && b.isNum)
                cmp = a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
            else if (sc.generic && a.isNum != b.isNum)
                cmp = a.isNum ? -1 : 1;
            else
                cmp = compareKeyTexts(a.text, a.lower, b.text, b.lower);
            // The result is turned around for a descending column, while ties go on to the next
            // column. Rows equal in all of them therefore keep their order in both directions.
            if (cmp != 0)
                return sc.desc ? cmp > 0 : cmp < 0;
        }
        return false;
    };
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Outline rows stay where they are; the rows between them are sorted.
    int start = 0;
    // The extra turn at d == n sorts the stretch after the last node. With nodes at 0 and 3 of six
    // rows, rows 1 to 2 and rows 4 to 5 are sorted, each within its group.
    for (int d = 0; d <= n; ++d) {
        if (d == n || node[size_t(d)]) {
            sortByRuns(order.begin() + start, order.begin() + d, less);
            start = d + 1;
        }
    }
    // If nothing moves the model is not reset, and a bound grid without a map stays without one.
    // That matters for added and removed records, which can then join the rows shown.
    bool moved = false;
    for (int d = 0; d < n && !moved; ++d)
        moved = order[size_t(d)] != d;
    if (!moved)
        return;
    if (m_source) {
        materializeMap();
        std::vector<int> map(order.size());
        // `order` holds positions among the data rows, so the old map translates them; own rows
        // keep their negative entries.
        for (size_t i = 0; i < order.size(); ++i)
            map[i] = m_map[size_t(order[i])];
        m_map = std::move(map);
    } else {
        std::vector<Row> sorted;
        sorted.reserve(m_rows.size());
        for (int r = 0; r < m_fixedRows; ++r)
            sorted.push_back(std::move(m_rows[size_t(r)]));
        for (int d : order)
            sorted.push_back(std::move(m_rows[size_t(d + m_fixedRows)]));
        m_rows = std::move(sorted);
    }
    resetModel();
}

int FlexGrid::findRow(const QString& text, int startRow, int c, bool caseSensitive, bool fullMatch) const
{
    if (c < 0)
        c = std::max(col(), 0);
    if (c >= cols())
        outOfRange("FindRow");
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int n = rows();
    // A negative start means the first data row. Fixed rows are searched only when the start names
    // one of them.
    for (int r = std::max(startRow < 0 ? m_fixedRows : startRow, 0); r < n; ++r) {
        const QString t = rawText(r, c);
        // Without fullMatch the text has to stand at the beginning of the cell.
        if (fullMatch ? t.compare(text, cs) == 0 : t.startsWith(text, cs))
            return r;
    }
    return -1;
}

int FlexGrid::findRowNumber(qlonglong n, int startRow, int c) const
{
    if (c < 0 || c >= cols())
        outOfRange("FindRow");
    // The whole text has to read as one whole number: 007 matches 7, while 7.0 does not.
    auto textIs = [n](const QString& t) {
        bool ok = false;
        const qlonglong v = t.trimmed().toLongLong(&ok);
        return ok && v == n;
    };
    const int field = m_cols[size_t(c)].field;
    const int count = rows();
    const int start = std::max(startRow < 0 ? m_fixedRows : startRow, 0);
    // Bound rows only, in the source's order: the source may search its values itself.
    if (m_source && m_map.empty() && field >= 0 && start >= m_fixedRows) {
        const int record = m_source->findWholeNumber(field, n, start - m_fixedRows);
        // From -1 on the source has given an answer, and -1 means there is no such record. The -2
        // of a source that cannot tell falls through to the loop below.
        if (record >= -1)
            return record < 0 ? -1 : record + m_fixedRows;
    }
    for (int r = start; r < count; ++r) {
        if (const Row* own = ownRow(r)) {
            if (textIs(own->cells.value(c)))
                return r;
            continue;
        }
        if (field < 0)
            continue;
        const QVariant v = m_source->value(recordOf(r - m_fixedRows), field);
        bool same = false;
        // Integer values are compared as numbers, which spares making a text for each record.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            same = v.toLongLong() == n;
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            // A negative number cannot equal an unsigned value. Without this test the conversion
            // would turn it into a large positive one that might match.
            same = n >= 0 && v.toULongLong() == qulonglong(n);
            break;
        case QMetaType::UnknownType:
            break;
        default:
            // Other values as their texts read.
            same = !v.isNull() && textIs(sourceText(recordOf(r - m_fixedRows), field));
        }
        if (same)
            return r;
    }
    return -1;
}

void FlexGrid::typeAhead(QChar ch)
{
    if (m_autoSearch == AutoSearchOff || cols() == 0)
        return;
    // Keys that follow each other within the delay, given in seconds, extend the search text;
    // after a longer pause the text starts anew.
    if (!m_searchClock.isValid() || m_searchClock.elapsed() > qint64(m_autoSearchDelay) * 1000)
        m_search.clear();
    m_search += ch;
    m_searchClock.restart();
    const int c = std::max(col(), 0);
    // A search from the cursor includes the cursor's own row, so typing a further letter of a
    // matching text stays on it.
    const int start = m_autoSearch == AutoSearchFromCursor ? std::max(row(), m_fixedRows) : m_fixedRows;
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    for (int r = start; r < rows(); ++r) {
        const RowAttr* a = attr(r);
        if (a && a->hidden)
            continue;
        // The comparison uses the text as shown, so a column of codes is searched by its names.
        if (textDisplay(r, c).startsWith(m_search, cs)) {
            if (tryMoveTo(r, c))
                showCell(r, c);
            return;
        }
    }
}

// --- appearance ------------------------------------------------------------------------------

void FlexGrid::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    // Set before the postponed work below runs, because resetModel, syncHiddenRows and syncFrozen
    // look at this flag and would put the work off again.
    m_redraw = on;
    if (!on) {
        setUpdatesEnabled(false);
        return;
    }
    // Cell texts written while drawing was off were noted by this flag alone, so the view now gets
    // one message for the whole grid.
    if (m_dataPending) {
        m_dataPending = false;
        if (dataRows() > 0 && cols() > 0)
            emit m_model->dataChanged(m_model->index(0, 0), m_model->index(dataRows() - 1, cols() - 1));
    }
    if (m_resetPending)
        resetModel();
    // Rows and the frozen part follow while updates are still off: a header
    // shown a hidden row lays out all its sections again when it may paint,
    // once for every row shown or hidden.
    if (m_hiddenRowsPending)
        syncHiddenRows();
    updateGeometries();
    syncFrozen();
    setUpdatesEnabled(true);
    viewport()->update();
    m_header->viewport()->update();
}

#define LDX_COLOR_SETTER(setter, member)                                                              \
    void FlexGrid::setter(const QColor& c)                                                            \
    {                                                                                                 \
        member = c;                                                                                   \
        viewport()->update();                                                                         \
        headerChanged();                                                                              \
    }
LDX_COLOR_SETTER(setBackColor, m_backColor)
LDX_COLOR_SETTER(setForeColor, m_foreColor)
LDX_COLOR_SETTER(setBackColorFixed, m_backColorFixed)
LDX_COLOR_SETTER(setBackColorAlternate, m_backColorAlternate)
LDX_COLOR_SETTER(setBackColorFrozen, m_backColorFrozen)
LDX_COLOR_SETTER(setBackColorFrozenAlternate, m_backColorFrozenAlternate)
LDX_COLOR_SETTER(setBackColorSel, m_backColorSel)
LDX_COLOR_SETTER(setGridColor, m_gridColor)
LDX_COLOR_SETTER(setGridColorFixed, m_gridColorFixed)
#undef LDX_COLOR_SETTER

QColor FlexGrid::backColorBkg() const
{
    return viewport()->palette().color(QPalette::Base);
}

void FlexGrid::setBackColorBkg(const QColor& c)
{
    // The frozen view's viewport has a palette of its own. When that view does not exist yet,
    // syncFrozen copies the grid's palette on creating it.
    for (QWidget* w : {viewport(), m_frozenView ? m_frozenView->viewport() : nullptr}) {
        if (!w)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Base, c);
        w->setPalette(p);
    }
}

void FlexGrid::setGridLines(int style)
{
    m_gridLines = style;
    viewport()->update();
}

void FlexGrid::setWordWrapCells(bool on)
{
    m_wordWrap = on;
    viewport()->update();
}

// --- editing -----------------------------------------------------------------------------------

void FlexGrid::setEditable(int mode)
{
    // 0 opens no editor, 1 opens one by keys, and any other mode by a double click as well. edit()
    // reads the stored mode too, for calls made from code.
    m_editable = mode;
    if (mode == 0)
        setEditTriggers(NoEditTriggers);
    else if (mode == 1)
        setEditTriggers(EditKeyPressed | AnyKeyPressed);
    else
        setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
}

void FlexGrid::editCell()
{
    const QModelIndex i = currentIndex();
    if (i.isValid())
        QTableView::edit(i);
}

namespace {

FlexGrid::DateEditorFactory& dateEditorSlot()
{
    // One factory serves all grids. As a static inside the function it is created at first use, so
    // it can be set during the start-up of other code.
    static FlexGrid::DateEditorFactory factory;
    return factory;
}

// The line edit of the editor: the editor itself, or the one inside a date box.
QLineEdit* editorLine(QWidget* editor)
{
    if (!editor)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line;
    // An editable combo box has a line edit inside and is found here too, so the callers' combo
    // branches serve the combos without one.
    return editor->findChild<QLineEdit*>();
}

} // namespace

void FlexGrid::SetDateEditorFactory(DateEditorFactory factory) { dateEditorSlot() = std::move(factory); }

const FlexGrid::DateEditorFactory& FlexGrid::DateEditor() { return dateEditorSlot(); }

bool FlexGrid::isEditing() const
{
    return m_editor != nullptr;
}

QString FlexGrid::editText() const
{
    if (auto* line = editorLine(m_editor))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(m_editor))
        return combo->currentText();
    // With no editor open the stored text of the cursor's cell is given, or an empty text when
    // there is no cursor.
    return row() >= 0 && col() >= 0 ? textMatrix(row(), col()) : QString();
}

void FlexGrid::setEditText(const QString& text)
{
    if (auto* line = editorLine(m_editor))
        line->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(m_editor))
        combo->setCurrentText(text);
}

int FlexGrid::editSelStart() const
{
    auto* line = editorLine(m_editor);
    // Without a selection the cursor's position is where one would start.
    return line ? (line->hasSelectedText() ? line->selectionStart() : line->cursorPosition()) : 0;
}

void FlexGrid::setEditSelStart(int start)
{
    if (auto* line = editorLine(m_editor)) {
        // The old selection is dropped first, so that the new cursor position is the point from
        // which setEditSelLength selects.
        line->deselect();
        line->setCursorPosition(start);
    }
}

int FlexGrid::editSelLength() const
{
    auto* line = editorLine(m_editor);
    return line ? line->selectionLength() : 0;
}

void FlexGrid::setEditSelLength(int length)
{
    if (auto* line = editorLine(m_editor))
        line->setSelection(line->cursorPosition(), length);
}

QItemSelectionModel::SelectionFlags FlexGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // While records are being removed the view looks for a new current cell and would select it.
    // The selection is cleared right afterwards, so nothing is selected meanwhile.
    if (m_removingRecords)
        return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

bool FlexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Calls that cannot open a new editor go to the base unchanged: an invalid index, a trigger
    // that is not enabled, or an editor that is open already. The signals below are thus emitted
    // only for an edit about to start.
    if (!index.isValid() || (trigger != AllEditTriggers && !(trigger & editTriggers())) || m_editor)
        return QTableView::edit(index, trigger, event);
    const int r = index.row() + m_fixedRows, c = index.column();
    const RowAttr* a = attr(r);
    // The stored mode is tested as well as the triggers, since editCell comes with a trigger that
    // passes them. Fixed columns and subtotal rows cannot be edited.
    if (!m_editable || c < m_fixedCols || (a && a->subtotal))
        return false;
    bool cancel = false;
    // beforeEdit and then startEdit may each cancel; the second is sent only when the first let
    // the edit pass.
    emit beforeEdit(r, c, cancel);
    if (cancel)
        return false;
    emit startEdit(r, c, cancel);
    if (cancel)
        return false;
    // A typed key opens the editor and then goes into it, past our key filter
    // and after the editor's set-up, so that it counts as the edit's first key.
    const bool typed = trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress;
    // Under the AnyKeyPressed trigger the base would pass the key to the editor itself. Calling it
    // with EditKeyPressed opens the editor without doing so, and setEditable enables both triggers
    // together.
    if (!QTableView::edit(index, typed ? EditKeyPressed : trigger, event))
        return false;
    if (m_editor) { // our key filter runs before the delegate's
        // Qt calls the filter installed last first, so the filter is taken off and put on again to
        // come ahead of those installed while the editor was being opened.
        m_editor->removeEventFilter(this);
        m_editor->installEventFilter(this);
        // A date box takes the keys in its own line edit.
        if (QLineEdit* line = editorLine(m_editor); line && line != m_editor) {
            line->removeEventFilter(this);
            line->installEventFilter(this);
        }
        emit editorShown(r, c);
        // The editor is tested again because a handler of editorShown may have closed it.
        if (typed && m_editor)
            QCoreApplication::sendEvent(m_editor, event);
    }
    return true;
}

// Asks validateEdit before the editor's value is written. When a handler cancels, nothing is
// written and m_keepEditor tells finishEditing or closeEditor to leave the editor open.
void FlexGrid::commitData(QWidget* editor)
{
    if (editor == m_editor) {
        bool cancel = false;
        emit validateEdit(m_editRow, m_editCol, cancel);
        if (cancel) {
            m_keepEditor = true;
            return;
        }
    }
    QTableView::commitData(editor);
}

// Ends the edit from code. True means no editor is left open; false means validation refused the
// value and the editor has the focus again. A failed write closes the editor and is then thrown to
// the caller.
bool FlexGrid::finishEditing()
{
    QWidget* editor = m_editor;
    if (!editor)
        return true;
    // While this is set, refuseEdit stores its error instead of reporting it by signal.
    m_finishing = true;
    commitData(editor);
    m_finishing = false;
    if (m_keepEditor) {
        m_keepEditor = false;
        editor->setFocus();
        return false;
    }
    // The editor is closed before the stored error is thrown, so the grid is no longer in an edit
    // when the caller handles it. The exchange empties the slot for the next edit.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (m_finishError)
        std::rethrow_exception(std::exchange(m_finishError, nullptr));
    return true;
}

void FlexGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The view asks to close the editor after a commit even when validation refused it. The
    // request is then used up by giving the editor the focus back.
    if (m_keepEditor && editor == m_editor) {
        m_keepEditor = false;
        editor->setFocus();
        return;
    }
    const bool ours = editor == m_editor;
    // The flag is read and cleared in one step, so a refused write suppresses afterEdit for this
    // edit and not for the next.
    const bool refused = ours && std::exchange(m_editRefused, false);
    const int r = m_editRow, c = m_editCol;
    // Cleared before the base call, so that isEditing() is false already for anything that closing
    // the editor sets off. The cell was copied above because afterEdit still needs it.
    m_editor = nullptr;
    QTableView::closeEditor(editor, hint);
    if (ours && !refused)
        emit afterEdit(r, c);
}

void FlexGrid::refuseEdit(const LdxError& error)
{
    m_editRefused = true;
    // Called from the item view's commit, which an exception must not pass:
    // raised by finishEditing, or reported when the view ends the edit itself.
    if (m_finishing)
        m_finishError = std::make_exception_ptr(error);
    else if (isSignalConnected(QMetaMethod::fromSignal(&FlexGrid::editError)))
        emit editError(m_editRow, m_editCol, error.number(), error.description());
    else
        qWarning("FlexGrid: cell %d,%d not written: %s", m_editRow, m_editCol, qUtf8Printable(error.description()));
}

// --- binding -------------------------------------------------------------------------------------

void FlexGrid::rebuildColumns()
{
    const int n = m_source->fieldCount();
    // Columns start afresh, one per field in the source's order, so widths, formats and lists set
    // before are gone. m_rows is cut down to the fixed rows, and the first of them shows the field
    // names.
    m_cols.assign(size_t(n), Column());
    m_colIndexCache.clear();
    for (int f = 0; f < n; ++f) {
        Column& c = m_cols[size_t(f)];
        c.key = m_source->fieldName(f);
        c.field = f;
        c.dataType = m_source->fieldType(f);
    }
    m_rows.assign(size_t(m_fixedRows), Row());
    if (m_fixedRows > 0)
        for (int f = 0; f < n; ++f)
            m_rows[0].cells.append(m_cols[size_t(f)].key);
    if (m_fixedCols > n)
        m_fixedCols = n;
    if (m_frozenCols > n)
        m_frozenCols = n;
}

void FlexGrid::setDataSource(FlexDataSource* source)
{
    // The former source must stop notifying the grid before the new one takes its place.
    if (m_source)
        m_source->setListener(nullptr);
    m_source = source;
    // An adapter made for an earlier recordset is deleted once another source, or none, is set. By
    // now nothing uses it any more.
    if (m_ownedSource && m_ownedSource.get() != source)
        m_ownedSource.reset();
    m_map.clear();
    m_virtual.clear();
    m_recordAttrs.clear();
    if (m_source) {
        m_source->setListener(this);
        rebuildColumns();
    } else {
        // After unbinding just the fixed rows remain. The columns stay as they were.
        m_rows.resize(size_t(m_fixedRows));
    }
    m_lastRow = m_lastCol = -1;
    resetModel();
}

void FlexGrid::setDataSource(const std::shared_ptr<ado::Recordset>& recordset)
{
    std::unique_ptr<FlexDataSource> adapter;
    if (recordset)
        adapter = std::make_unique<RecordsetSource>(recordset);
    // The other overload goes first, as it still detaches the old source and then drops the old
    // adapter itself. Taking ownership before that would delete an adapter that is still in use.
    setDataSource(adapter.get());
    m_ownedSource = std::move(adapter);
}

void FlexGrid::sourceReset()
{
    // Record numbers may mean other records now, so the order, the own rows and the attributes
    // kept by record are dropped. Columns survive with their widths and formats as long as the
    // number of fields is the same.
    m_map.clear();
    m_virtual.clear();
    m_recordAttrs.clear();
    if (m_source->fieldCount() != cols())
        rebuildColumns();
    resetModel();
}

void FlexGrid::sourceRecordChanged(int record)
{
    int d = record;
    if (!m_map.empty())
        d = int(std::find(m_map.begin(), m_map.end(), record) - m_map.begin());
    if (d < 0 || d >= dataRows())
        return;
    emit m_model->dataChanged(m_model->index(d, 0), m_model->index(d, cols() - 1));
}

// The attributes of the records from `first` on move with them: by `delta`
// records added there, or -`delta` records removed from there (theirs go).
void FlexGrid::shiftRecordAttrs(int first, int delta)
{
    if (m_recordAttrs.isEmpty())
        return;
    // Records added or removed after every record with attributes (the
    // usual end of a list) move nothing; removed ones with none after them
    // that has attributes take only their own along.
    const int last = *std::max_element(m_recordAttrs.keyBegin(), m_recordAttrs.keyEnd());
    if (last < first)
        return;
    // The first record that stays behind the changed place. For 3 records removed from 4 on it is
    // 7; for added ones it is `first` itself.
    const int after = first - std::min(delta, 0);
    if (delta < 0 && last < after) {
        // Walks the shorter of the two: the range of removed records or the table of attributes.
        if (after - first <= m_recordAttrs.size())
            for (int key = first; key < after; ++key)
                m_recordAttrs.remove(key);
        else
            m_recordAttrs.removeIf([first](const auto& it) { return it.key() >= first; });
        return;
    }
    QHash<int, RowAttr> moved;
    moved.reserve(m_recordAttrs.size());
    // With attributes on records 2, 5 and 8 and 3 records removed from 4 on, 2 stays, 5 goes with
    // its record, and 8 becomes 5.
    for (auto it = m_recordAttrs.cbegin(); it != m_recordAttrs.cend(); ++it) {
        if (it.key() < first)
            moved.insert(it.key(), it.value());
        else if (it.key() >= after)
            moved.insert(it.key() + delta, it.value());
    }
    m_recordAttrs = std::move(moved);
}

void FlexGrid::sourceRecordsInserted(int first, int count)
{
    // Rows of the grid's own (a sort, subtotals, removed rows) are laid out
    // anew, and so is a grid that was empty; otherwise the new records join
    // the rows shown, whose attributes move with their records.
    const int before = dataRows() - count;
    if (!m_map.empty() || before <= 0 || first > before || m_source->fieldCount() != cols()) {
        sourceReset();
        return;
    }
    shiftRecordAttrs(first, count);
    // The cursor keeps its row number and the selection goes, as after a reset.
    const int r = row(), c = col();
    // The records are there already, so the pair has nothing to enclose; it tells the views which
    // rows are new.
    m_model->beginInsertRows({}, first, first + count - 1);
    m_model->endInsertRows();
    if (m_hadSubtotals)
        syncHiddenRows();
    // The view has carried its cursor along with the record. It is set back to the old row number,
    // with m_moving keeping currentChanged from moving the source or telling listeners.
    if (r >= m_fixedRows && r != row()) {
        m_moving = true;
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(m_model->index(r - m_fixedRows, std::max(c, 0)), QItemSelectionModel::NoUpdate);
        m_moving = false;
        m_lastRow = r;
    }
}

void FlexGrid::sourceRecordsRemoved(int first, int count)
{
    // As for added records: rows of the grid's own are laid out anew; the
    // rows kept keep their attributes.
    if (!m_map.empty() || first > dataRows() || m_source->fieldCount() != cols()) {
        sourceReset();
        return;
    }
    shiftRecordAttrs(first, -count);
    // The cursor keeps its row number while there is such a row, and the
    // selection goes, as after a reset.
    const int r = row(), c = col();
    // Set before the removal starts, because the view moves its cursor during beginRemoveRows and
    // that must not reach the source.
    m_moving = true;
    // The view still moves the cursor off the removed rows; what it would
    // select there goes right after anyway.
    m_removingRecords = true;
    m_model->beginRemoveRows({}, first, first + count - 1);
    m_removingRecords = false;
    m_model->endRemoveRows();
    selectionModel()->clearSelection();
    if (r >= m_fixedRows && r < rows() && cols() > 0) {
        selectionModel()->setCurrentIndex(m_model->index(r - m_fixedRows, std::clamp(c, 0, cols() - 1)),
                                          QItemSelectionModel::NoUpdate);
        m_lastRow = r;
    } else if (r >= rows()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        m_lastRow = -1;
    }
    m_moving = false;
    if (m_hadSubtotals)
        syncHiddenRows();
}

void FlexGrid::sourceValuesChanged()
{
    // With a map the rows may have been sorted or totalled by values that are now different, so
    // they are laid out anew in the source's order.
    if (!m_map.empty() || m_source->fieldCount() != cols()) {
        sourceReset();
        return;
    }
    if (dataRows() > 0 && cols() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(dataRows() - 1, cols() - 1));
}

void FlexGrid::sourceRecordsChanged(const std::vector<int>& records)
{
    // No row shown changed: nothing to repaint, unless rows of the grid's
    // own are laid out anew or an open editor takes its value again, as
    // after any change of values. Otherwise every row is repainted at once:
    // the cursor's and the selection's updates that follow cost the view
    // less in a wholly dirty viewport than row updates would save.
    if (records.empty() && m_map.empty() && m_source->fieldCount() == cols() && !m_editor)
        return;
    sourceValuesChanged();
}

void FlexGrid::sourceCurrentChanged(int record)
{
    // The move was started by the grid itself in currentChanged, or happens during one of its own
    // updates, and has been dealt with there.
    if (m_moving)
        return;
    int d = record;
    if (!m_map.empty())
        d = int(std::find(m_map.begin(), m_map.end(), record) - m_map.begin());
    if (d < 0 || d >= dataRows() || cols() == 0)
        return;
    // Keeps currentChanged from sending the move back to the source and from announcing it as a
    // move made in the grid.
    m_moving = true;
    selectionModel()->setCurrentIndex(m_model->index(d, std::max(col(), 0)),
                                      QItemSelectionModel::ClearAndSelect |
                                          (m_selectionMode == SelectionByRow ? QItemSelectionModel::Rows
                                                                             : QItemSelectionModel::NoUpdate));
    m_moving = false;
}

// --- view plumbing -------------------------------------------------------------------------------

void FlexGrid::resetModel()
{
    m_resetPending = false;
    // The cursor is noted first, as the reset leaves the view without a current index.
    const int r = row(), c = col();
    m_model->beginResetModel();
    m_model->endResetModel();
    m_header->setVisible(m_fixedRows > 0);
    syncColumns();
    syncHiddenRows();
    headerChanged();
    // Keep the cursor where it was (or on the bound record) without events.
    int target = r;
    // A grid without a cursor takes the source's current record. That works only in the source's
    // own order, because with a map the record's number is no row number.
    if (m_source && r < 0) {
        const int rec = m_source->currentRecord();
        target = rec >= 0 && rec < dataRows() ? rec + m_fixedRows : -1;
        if (!m_map.empty())
            target = -1;
    }
    // The cursor is put back silently on its old row number, with the column brought into the
    // range that exists now.
    if (target >= m_fixedRows && target < rows() && cols() > 0) {
        m_moving = true;
        selectionModel()->setCurrentIndex(m_model->index(target - m_fixedRows, std::clamp(c, 0, cols() - 1)),
                                          QItemSelectionModel::NoUpdate);
        m_moving = false;
        m_lastRow = target;
        m_lastCol = std::clamp(c, 0, cols() - 1);
    } else if (target >= rows()) {
        m_lastRow = -1;
    }
    syncFrozen();
}

void FlexGrid::syncColumns()
{
    for (int c = 0; c < cols(); ++c) {
        const Column& col = m_cols[size_t(c)];
        setColumnWidth(c, col.width < 0 ? DefaultColWidth : col.width);
        hideSection(this, c, col.hidden || c < m_fixedCols + m_frozenCols);
    }
}

void FlexGrid::syncHiddenRows()
{
    // With redraw off the rows are shown and hidden once when it comes back on.
    if (!m_redraw) {
        m_hiddenRowsPending = true;
        return;
    }
    m_hiddenRowsPending = false;
    const int n = dataRows();
    // Bound records without attributes or own rows cannot be hidden, so looking each one up is
    // skipped. The loop still runs to show rows hidden earlier.
    const bool plain = m_source && m_map.empty() && m_recordAttrs.isEmpty();
    // The level of the collapsed node whose rows are being hidden, or -1 when there is none.
    int hideBelow = -1;
    for (int d = 0; d < n; ++d) {
        const RowAttr* a = plain ? nullptr : attr(d + m_fixedRows);
        bool hidden = false;
        if (a) {
            // A node of the same or an outer level ends the hidden stretch. Below a collapsed node
            // of level 0, a node of level 1 and its rows stay hidden until the next node of level
            // 0 shows up.
            if (a->subtotal && hideBelow >= 0 && a->outlineLevel <= hideBelow)
                hideBelow = -1;
            hidden = a->hidden || hideBelow >= 0;
            // A node that is itself hidden does not start a stretch of its own, so the outer
            // node's level stays in force.
            if (a->subtotal && !hidden && a->collapsed)
                hideBelow = a->outlineLevel;
            // Own heights are given to the views again where they have lost them, for example
            // after a reset.
            if (a->height >= 0 && rowHeight(d + m_fixedRows) != QTableView::rowHeight(d)) {
                QTableView::setRowHeight(d, a->height);
                if (m_frozenView)
                    m_frozenView->setRowHeight(d, a->height);
            }
        } else {
            hidden = hideBelow >= 0;
        }
        // Touches only the rows whose state changes, as each call may cost a layout.
        if (isRowHidden(d) != hidden) {
            QTableView::setRowHidden(d, hidden);
            if (m_frozenView)
                m_frozenView->setRowHidden(d, hidden);
        }
    }
}

void FlexGrid::headerChanged()
{
    // With redraw off the geometries are laid out once when it comes back on.
    if (m_redraw)
        updateGeometries();
    m_header->viewport()->update();
    if (m_frozenView) {
        if (m_redraw)
            static_cast<FrozenView*>(m_frozenView)->refreshGeometries();
        m_frozenHeader->viewport()->update();
    }
    syncFrozen();
}

// Hiding a header section reports a resize to 0 and showing it one back to
// the size it had when hidden; neither is a width of the grid's column.
void FlexGrid::hideSection(QTableView* view, int c, bool hide)
{
    // Counted up during the change, so that the resize reported meanwhile can be told from a real
    // one. A count lets calls nest without the inner one ending the outer.
    ++m_hidingSections;
    view->setColumnHidden(c, hide);
    --m_hidingSections;
    // A section comes back with the size it had when it was hidden. The column's width may have
    // changed since, or may still be waiting for its fit, which colWidth carries out.
    if (!hide && view->columnWidth(c) != colWidth(c))
        view->setColumnWidth(c, colWidth(c));
}

// Brings the scrolling view, the frozen view and the room between them in line with the fixed and
// frozen columns. It can be called at any time and changes only what differs, which matters
// because layout, resizing and width changes all lead here.
void FlexGrid::syncFrozen()
{
    // Fixed and frozen columns form one block at the left, limited to the columns that exist.
    const int n = std::min(m_fixedCols + m_frozenCols, cols());
    // The scrolling part shows the other columns; the frozen part sits in the
    // room the row spacer keeps at the left.
    for (int c = 0; c < cols(); ++c) {
        const bool hide = m_cols[size_t(c)].hidden || c < n;
        if (isColumnHidden(c) != hide)
            hideSection(this, c, hide);
    }
    // With drawing off the frozen part and the room it takes follow once
    // drawing is back on (setRedraw syncs again), not at every change.
    if (!m_redraw)
        return;
    // The spacer is shown or hidden as such (isHidden: a grid not on the
    // screen yet shows nothing).
    auto* spacer = static_cast<RowSpacer*>(verticalHeader());
    if (n <= 0) {
        if (m_frozenView)
            m_frozenView->hide();
        // The geometries are laid out only if something was there before, so a grid without frozen
        // columns costs nothing here.
        if (!spacer->isHidden() || spacer->room) {
            spacer->room = 0;
            spacer->hide();
            updateGeometries();
        }
        return;
    }
    if (!m_frozenView) {
        // The second view is created when it is first needed and kept from then on; later it is
        // just hidden and shown.
        auto* v = new FrozenView(this);
        m_frozenView = v;
        m_frozenHeader = new FlexGridHeader(this, v);
        v->setHorizontalHeader(m_frozenHeader);
        // The rows' header set up before the rows come: hidden, it measures none of them.
        v->verticalHeader()->hide();
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setMinimumSectionSize(1);
        v->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        v->setModel(m_model);
        // setModel gives the view a selection model of its own. It is replaced by the grid's, so
        // that both parts show one cursor and selection, and deleted here because
        // setSelectionModel does not do that.
        QItemSelectionModel* own = v->selectionModel();
        v->setSelectionModel(selectionModel());
        delete own;
        v->setItemDelegate(m_delegate);
        // The frozen part never edits: the cell editor is the grid's, and only
        // the grid commits and closes it.
        disconnect(m_delegate, &QAbstractItemDelegate::commitData, v, nullptr);
        disconnect(m_delegate, &QAbstractItemDelegate::closeEditor, v, nullptr);
        // Rows given their own height before the frozen part existed (a
        // bound grid's records without attributes have none).
        if (!(m_source && m_map.empty() && m_recordAttrs.isEmpty()))
            for (int d = 0, n = dataRows(); d < n; ++d)
                if (const RowAttr* a = attr(d + m_fixedRows); a && a->height >= 0)
                    v->setRowHeight(d, a->height);
        v->setShowGrid(false);
        v->setWordWrap(false);
        v->setFrameShape(QFrame::NoFrame);
        v->setFocusPolicy(Qt::NoFocus);
        v->setEditTriggers(NoEditTriggers);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setVerticalScrollMode(ScrollPerItem);
        v->setSelectionBehavior(selectionBehavior());
        v->setSelectionMode(selectionMode());
        v->setMouseTracking(true);
        // Mouse events over the frozen columns do not reach the grid's own handlers; eventFilter
        // emits the same signals for them.
        v->viewport()->installEventFilter(this);
        v->viewport()->setPalette(viewport()->palette());
        // The scroll bars follow each other both ways. This does not go round in circles, because
        // setValue emits nothing when the value stays the same.
        connect(v->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, v->verticalScrollBar(), &QScrollBar::setValue);
    }
    auto* v = static_cast<FrozenView*>(m_frozenView);
    if (v->model() && v->horizontalHeader()->count() != cols())
        v->refreshGeometries();
    int width = 0;
    for (int c = 0; c < cols(); ++c) {
        const bool hide = c >= n || m_cols[size_t(c)].hidden;
        if (v->isColumnHidden(c) != hide)
            hideSection(v, c, hide);
        // The stored width is read directly and not through colWidth, so a fit still waiting for a
        // hidden column is not set off here.
        const int w = m_cols[size_t(c)].width < 0 ? DefaultColWidth : m_cols[size_t(c)].width;
        if (v->columnWidth(c) != w)
            v->setColumnWidth(c, w);
        // The shown columns add up to the width of the frozen view and to the room the spacer
        // keeps for it.
        if (!hide)
            width += w;
    }
    // Hidden rows to match only when either part has some.
    const int data = dataRows();
    if (v->verticalHeader()->count() == data
        && (verticalHeader()->hiddenSectionCount() > 0 || v->verticalHeader()->hiddenSectionCount() > 0))
        for (int d = 0; d < data; ++d)
            if (v->isRowHidden(d) != isRowHidden(d))
                v->setRowHidden(d, isRowHidden(d));
    v->horizontalHeader()->setVisible(m_fixedRows > 0);
    v->setSelectionBehavior(selectionBehavior());
    // Laying out the geometries may resize the viewport and lead back here through resizeEvent.
    // The test ends that, since the room is right the second time.
    if (spacer->room != width || spacer->isHidden()) {
        spacer->room = width;
        spacer->show();
        updateGeometries();
    }
    const int headerHeight = m_fixedRows > 0 ? m_header->sizeHint().height() : 0;
    // The frozen view covers its own header as well as the rows, so the header's height is added
    // to that of the viewport.
    v->setGeometry(frameWidth(), frameWidth(), width, viewport()->height() + headerHeight);
    v->refreshGeometries();
    // Copied after the layout, because the scroll range may have been different before it.
    v->verticalScrollBar()->setValue(verticalScrollBar()->value());
    v->show();
    v->raise();
}

void FlexGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    syncFrozen();
}

void FlexGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    QModelIndex next;
    if (!m_dataSpans.empty() && cur.isValid() && (action == MoveUp || action == MoveDown)) {
        // Up and down go row by row through merged cells, as without them.
        const int step = action == MoveDown ? 1 : -1;
        // Hidden rows are stepped over. Running past either end leaves the cursor where it is.
        int d = cur.row() + step;
        while (d >= 0 && d < m_model->rowCount() && isRowHidden(d))
            d += step;
        next = d >= 0 && d < m_model->rowCount() ? m_model->index(d, cur.column()) : cur;
    } else {
        next = QTableView::moveCursor(action, modifiers);
    }
    if (!next.isValid() || next == cur)
        return next;
    // Moves by keyboard do not pass through tryMoveTo, so the question is put here. Handing back
    // the current cell makes the view stay.
    bool cancel = false;
    emit beforeRowColChange(row(), col(), next.row() + m_fixedRows, next.column(), cancel);
    return cancel ? cur : next;
}

QModelIndex FlexGrid::indexAt(const QPoint& pos) const
{
    // With spans the base would name the first cell of the merged range; the cell really under the
    // point is wanted.
    return m_dataSpans.empty() ? QTableView::indexAt(pos) : cellAt(*this, pos);
}

void FlexGrid::paintEvent(QPaintEvent* event)
{
    // Spans depend on the rows in sight and on the cells' texts, so they are brought up to date
    // right before drawing.
    updateDataSpans();
    QTableView::paintEvent(event);
}

// Merged data cells become spans of the view, cut to the rows in sight, so
// that the view draws each merged range as one cell.
void FlexGrid::updateDataSpans()
{
    std::vector<QRect> spans;
    const int n = m_model->rowCount();
    if (m_mergeCells != MergeNever && n > 0) {
        const int first = std::max(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = n - 1;
        // A cell inside a span found already is passed over, so that no two spans overlap.
        auto covered = [&](int d, int c) {
            return std::any_of(spans.begin(), spans.end(), [&](const QRect& r) { return r.contains(c, d); });
        };
        for (int d = first; d <= last; ++d) {
            if (isRowHidden(d))
                continue;
            for (int c = 0; c < cols(); ++c) {
                if (isColumnHidden(c) || covered(d, c))
                    continue;
                // mergedRange counts the fixed rows, spans do not, so the rectangle is shifted up.
                // It is then cut to what is in sight: rows 2 to 40 become 10 to 30 while those are
                // shown.
                QRect m = mergedRange(d + m_fixedRows, c).translated(0, -m_fixedRows);
                m.setTop(std::max(m.top(), first));
                m.setBottom(std::min(m.bottom(), last));
                if (m.width() > 1 || m.height() > 1)
                    spans.push_back(m);
            }
        }
    }
    // Setting spans asks for a repaint, and this runs at each paint. Without the comparison the
    // grid would go on repainting itself.
    if (spans == m_dataSpans)
        return;
    m_dataSpans = spans;
    for (QTableView* v : {static_cast<QTableView*>(this), m_frozenView}) {
        if (!v)
            continue;
        v->clearSpans();
        for (const QRect& r : m_dataSpans)
            v->setSpan(r.top(), r.left(), r.height(), r.width());
    }
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    const int r = current.isValid() ? current.row() + m_fixedRows : -1;
    const int c = current.isValid() ? current.column() : -1;
    // The cursor was moved by the grid on its own behalf. The new place is noted, but the source
    // is not moved and no signal goes out.
    if (m_moving) {
        m_lastRow = r;
        m_lastCol = c;
        return;
    }
    // The new position is stored before the source and the listeners are told, so they already
    // find it if they ask.
    const int oldR = m_lastRow, oldC = m_lastCol;
    m_lastRow = r;
    m_lastCol = c;
    if (m_source && r >= m_fixedRows) {
        const int rec = recordOf(r - m_fixedRows);
        // Own rows have no record and leave the source where it is. m_moving is set around the
        // move because the source reports it back through sourceCurrentChanged.
        if (rec >= 0 && rec != m_source->currentRecord()) {
            m_moving = true;
            m_source->moveTo(rec);
            m_moving = false;
        }
    }
    if (oldR != r || oldC != c)
        emit afterRowColChange(oldR, oldC, r, c);
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    // A handler swallows the key by setting it to 0. Other values it may leave are not used, as
    // the code below reads the event itself.
    emit keyDown(key, shiftState(event->modifiers()));
    if (key == 0) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        // The same rule as for keyDown: a handler that sets the character to 0 stops it. With the
        // search on, printable characters end here and do not reach the base, where they could
        // open an editor.
        int ascii = text[0].unicode();
        emit keyPress(ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
        // A character outside the BMP comes as a surrogate pair: both halves are searched.
        if (m_autoSearch != AutoSearchOff && QChar::isPrint(text.toUcs4().value(0))) {
            for (const QChar ch : text)
                typeAhead(ch);
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && m_tabBehavior == TabControls) {
        // The window's focus chain: the item view's own would hand the key
        // back here, and round again.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    m_releaseEndsDblClick = false;
    const QPoint pos = event->position().toPoint();
    const QModelIndex i = indexAt(pos);
    m_mouseRow = i.isValid() ? i.row() + m_fixedRows : -1;
    m_mouseCol = i.isValid() ? i.column() : -1;
    if (i.isValid()) {
        const int r = i.row() + m_fixedRows;
        const RowAttr* a = attr(r);
        if (a && a->subtotal && i.column() == m_outlineCol) {
            const QRect cell = visualRect(i);
            // The outline button is 10 pixels wide and indented by its level: at level 1 it covers
            // 12 to 21 pixels from the cell's left edge.
            const int x = cell.left() + 2 + a->outlineLevel * 10;
            if (pos.x() >= x && pos.x() < x + 10)
                setIsCollapsed(r, a->collapsed ? OutlineExpanded : OutlineCollapsed);
        }
        // The press goes to the base, which moves the cursor, only if no handler cancels.
        if (i != currentIndex()) {
            bool cancel = false;
            emit beforeRowColChange(row(), col(), r, i.column(), cancel);
            if (cancel)
                return;
        }
    }
    QTableView::mousePressEvent(event);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Set after the base call, for the release that is still to come, so that a double click does
    // not also count as a second click.
    m_releaseEndsDblClick = true;
    emit dblClick();
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex i = indexAt(pos);
    m_mouseRow = i.isValid() ? i.row() + m_fixedRows : -1;
    m_mouseCol = i.isValid() ? i.column() : -1;
    emit mouseMoved(int(event->buttons()), shiftState(event->modifiers()), pos.x(), pos.y());
    QTableView::mouseMoveEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // The release that ends a double click is no click of its own.
    if (std::exchange(m_releaseEndsDblClick, false))
        return;
    emit click();
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The key first: a date box being destroyed still sends its line edit's
    // last events here, and its children are no longer there to look up.
    if (event->type() == QEvent::KeyPress && m_editor && (watched == m_editor || watched == editorLine(m_editor))) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The key goes through a local variable that a handler may set to 0, which keeps the key
        // from the editor.
        int key = ke->key();
        emit keyDownEdit(m_editRow, m_editCol, key, shiftState(ke->modifiers()));
        if (key == 0)
            return true;
        const QString text = ke->text();
        if (!text.isEmpty() && text[0].isPrint()) {
            int ascii = text[0].unicode();
            emit keyPressEdit(m_editRow, m_editCol, ascii);
            if (ascii == 0)
                return true;
            // The handler has put another character in place of the typed one. That one is
            // inserted and the original is swallowed, for example to turn small letters into
            // capitals.
            if (ascii != text[0].unicode()) {
                if (auto* line = editorLine(m_editor))
                    line->insert(QString(QChar(ascii)));
                return true;
            }
        }
        // False lets the key go on to the delegate's filter and to the editor.
        return false;
    }
    if (m_frozenView && watched == m_frozenView->viewport()) {
        // Only a mouse event is one.
        auto* me = event->isPointerEvent() ? dynamic_cast<QMouseEvent*>(event) : nullptr;
        // The cell under the mouse, kept as mouseRow and mouseCol.
        auto track = [this, me] {
            const QModelIndex i = m_frozenView->indexAt(me->position().toPoint());
            m_mouseRow = i.isValid() ? i.row() + m_fixedRows : -1;
            m_mouseCol = i.isValid() ? i.column() : -1;
            return i;
        };
        // Events that are no mouse events take the value None and fall through to the base filter.
        switch (me ? event->type() : QEvent::None) {
        case QEvent::MouseButtonPress: {
            m_releaseEndsDblClick = false;
            const QModelIndex i = track();
            if (i.isValid() && i != currentIndex()) {
                bool cancel = false;
                // The same question as in mousePressEvent. Returning true keeps the press from the
                // frozen view, so the cursor stays.
                emit beforeRowColChange(row(), col(), i.row() + m_fixedRows, i.column(), cancel);
                if (cancel)
                    return true;
            }
            break;
        }
        case QEvent::MouseMove:
            track();
            emit mouseMoved(int(me->buttons()), shiftState(me->modifiers()), int(me->position().x()),
                            int(me->position().y()));
            break;
        case QEvent::MouseButtonRelease:
            if (!std::exchange(m_releaseEndsDblClick, false))
                emit click();
            break;
        case QEvent::MouseButtonDblClick:
            track();
            m_releaseEndsDblClick = true;
            emit dblClick();
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// --- snapshot ------------------------------------------------------------------------------------------

FlexGridSnapshot FlexGrid::snapshot() const
{
    FlexGridSnapshot s;
    s.rows = rows();
    s.cols = cols();
    s.fixedRows = m_fixedRows;
    s.fixedCols = m_fixedCols;
    s.tag = m_tag;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        // Asked before the column's other values are read, as it may carry out a waiting fit and
        // so change the column.
        const int width = colWidth(int(i));
        const Column& c = m_cols[i];
        s.columns.push_back({c.key, c.format, c.alignment, c.dataType, width, c.hidden});
    }
    s.text.reserve(size_t(s.rows));
    s.display.reserve(size_t(s.rows));
    s.shown.reserve(size_t(s.rows));
    const bool filtered = filterConnected();
    for (int r = 0; r < s.rows; ++r) {
        QStringList raw, display, shown;
        for (int c = 0; c < s.cols; ++c) {
            raw << rawText(r, c);
            bool final = false;
            // The filter runs once per cell and its result feeds both texts: `display` has format
            // and list applied, `shown` has the list without the format. A final text is taken as
            // it is for both.
            const QString value = convertedFor(r, c, raw.back(), filtered, final);
            const Column& col = m_cols[size_t(c)];
            display << (final ? value : formattedFor(col, value));
            shown << (final || col.comboCodes.isEmpty() ? value : comboDisplay(col, value));
        }
        s.text.push_back(raw);
        s.display.push_back(display);
        s.shown.push_back(shown);
        const RowAttr* a = attr(r);
        // A row without attributes counts as shown, as no subtotal and as level 0.
        s.rowInfo.push_back({a && a->hidden, a && a->subtotal, a ? int(a->outlineLevel) : 0});
        if (a)
            for (auto it = a->styles.constBegin(); it != a->styles.constEnd(); ++it) {
                const CellStyle& cs = it.value();
                s.styles.push_back({r, it.key(), cs.back, cs.fore, cs.alignment, cs.bold > 0, cs.strike > 0});
            }
    }
    if (m_mergeCells != MergeNever) {
        const int lastRow = m_mergeCells == MergeFixedOnly ? m_fixedRows : s.rows;
        QSet<quint64> seen;
        for (int r = 0; r < lastRow; ++r)
            for (int c = 0; c < s.cols; ++c) {
                if (m_cols[size_t(c)].hidden)
                    continue;
                const QRect m = mergedRange(r, c);
                if (m.width() * m.height() <= 1)
                    continue;
                // Each cell of a merged range yields the range again. Its top left corner, with
                // the row in the upper 32 bits and the column in the lower, tells whether it has
                // been recorded.
                const quint64 key = (quint64(m.top()) << 32) | quint64(m.left());
                if (!seen.contains(key)) {
                    seen.insert(key);
                    s.merges.push_back(m);
                }
            }
    }
    return s;
}
