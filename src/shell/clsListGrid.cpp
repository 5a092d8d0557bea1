/*
 * Answers a FlexGrid's signals so that a list window gets sorting, a remembered position,
 * translated cell values and spreadsheet export. A header click reaches onBeforeSort, which,
 * unless the grid does the sorting, cancels the grid's sort, stores column and order and emits
 * SortRequested; ApplySort then turns that state into the recordset's sort text. Around a refill,
 * RememberPosition has to run while the old rows are still there and RestorePosition once the new
 * ones are in, both relying on the key column from SetKey. The export methods build title rows and
 * pass them on together with the grid.
 */
#include "shell/clsListGrid.h"

#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "platform/base/Money.h"
#include "platform/base/vbFormat.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/modExcel.h"
#include "controls/widgets/Twips.h"

#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>

#include <cmath>

namespace {

// Whether the text is a whole number as QString::number writes it (at
// most 18 digits, so that it cannot overflow).
bool isPlainWholeNumber(QStringView text)
{
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    // Refuses forms that QString::number would not write: an empty text, a lone "-", "007" and
    // "-0". A single "0" passes.
    if (digits < 1 || digits > 18 || (text.at(sign) == u'0' && (digits > 1 || sign == 1)))
        return false;
    for (qsizetype i = sign; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}

using Twips::TwipsPerPixel;

} // namespace

// Without a parent the grid becomes the owner, so both go together; with another parent the grid
// must live longer, because m_grid is used mostly unchecked. Several handlers answer through
// reference arguments (order, cancel, value, done), so these connections must stay direct: a
// queued call could not hand its answer back.
clsListGrid::clsListGrid(FlexGrid* grid, QObject* parent) : QObject(parent ? parent : grid), m_grid(grid)
{
    grid->setExplorerBarSort(true);
    connect(grid, &FlexGrid::beforeSort, this, &clsListGrid::onBeforeSort);
    connect(grid, &FlexGrid::beforeRowColChange, this, &clsListGrid::onBeforeRowColChange);
    connect(grid, &FlexGrid::dblClick, this, &clsListGrid::onDblClick);
    connect(grid, &FlexGrid::drawCell, this, &clsListGrid::onDrawCell);
    connect(grid, &FlexGrid::filterData, this, &clsListGrid::onFilterData);
}

// --- key and position -----------------------------------------------------------

void clsListGrid::SetKey(const QString& keyField, KeyType type)
{
    // Keys already remembered are not converted to the new type, so the key has to be set before
    // RememberPosition runs.
    m_keyField = keyField;
    m_keyType = type;
}

QString clsListGrid::Normalised(const QString& key) const
{
    // Text keys are compared exactly, so they are not trimmed here; only an empty one is replaced.
    if (m_keyType == TextKey)
        return key.isEmpty() ? MissingKey() : key;
    if (m_keyType == DecimalKey) {
        // Reads the point as decimal sign and the comma as grouping sign, whatever the regional
        // settings. Text that is no amount becomes the missing key.
        const std::optional<Money> amount = Money::tryFromString(key.trimmed(), u'.', u',');
        return amount ? amount->toPlainString() : MissingKey();
    }
    // A key in the form QString::number writes is its own form.
    if (isPlainWholeNumber(key))
        return key;
    // The slower path for the other spellings: " 42 " gives "42", while "12x" or a number too
    // large for 64 bits gives "0".
    bool ok = false;
    const qlonglong n = key.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : MissingKey();
}

void clsListGrid::RememberPosition()
{
    const int keyCol = m_grid->colIndex(m_keyField);
    // With no data rows or no key column both keys are reset, so that a later restore cannot look
    // for rows of an earlier list.
    if (m_grid->rows() <= m_grid->fixedRows() || keyCol < 0) {
        m_topKey = m_currentKey = MissingKey();
        return;
    }
    m_topKey = Normalised(m_grid->textMatrix(m_grid->topRow(), keyCol));
    const int current = m_grid->row();
    // A current row inside the header has no key; it is stored as missing, which normally leads
    // RestorePosition to its last-row fallback.
    m_currentKey = current >= m_grid->fixedRows() ? Normalised(m_grid->textMatrix(current, keyCol)) : MissingKey();
}

int clsListGrid::TopRowWhenGone(int rows, int fixedRows, int gridHeightTwips, int edgeHeightTwips, int rowHeightTwips)
{
    if (rowHeightTwips <= 0)
        return fixedRows;
    // Twips divided by twips give a count of rows. With 101 rows, 1 fixed row, a height of 6000,
    // edges of 30 and rows of 300, 5940 / 300 = 19.8 rounds to 20, and the top row is 101 - 20 =
    // 81.
    const double fit = double(gridHeightTwips - 2 * edgeHeightTwips) / double(rowHeightTwips);
    // Halves to even, as the platform's rounding.
    const long long shown = std::llrint(std::nearbyint(fit));
    const long long top = rows - shown;
    // A list shorter than the grid would give a top row in the header or below zero: 5 rows with
    // room for 20 gives -15, raised to the first data row.
    return top < fixedRows ? fixedRows : int(top);
}

void clsListGrid::RestorePosition()
{
    FlexGrid& g = *m_grid;
    const int fixed = g.fixedRows();
    const int keyCol = g.colIndex(m_keyField);
    if (g.rows() > fixed && keyCol >= 0) {
        auto matches = [&](int r, const QString& key) {
            const QString text = g.textMatrix(r, keyCol);
            // The remembered key is already normalised, so number cells must be brought to the
            // same form before comparing; text cells are compared as they are.
            return m_keyType == TextKey ? text == key : Normalised(text) == key;
        };
        // The row where the key was (rows mostly keep their places), else the first row with it.
        auto find = [&](const QString& key, int where) -> int {
            // The old position is tried first. This saves a search and, when several rows share a
            // key, keeps the row the user was on instead of jumping to the first of them.
            if (where >= fixed && where < g.rows() && matches(where, key))
                return where;
            if (m_keyType == TextKey)
                return g.findRow(key, fixed, keyCol, true, true);
            bool whole = false;
            const qlonglong n = key.toLongLong(&whole);
            if (m_keyType == NumericKey && whole)
                return g.findRowNumber(n, fixed, keyCol);
            // Decimal keys are searched row by row, because a cell showing "1,000.50" equals the
            // remembered "1000.5" only after normalising.
            for (int r = fixed; r < g.rows(); ++r)
                if (matches(r, key))
                    return r;
            return -1;
        };
        int top = find(m_topKey, g.topRow());
        if (top < fixed) {
            // The last header row serves as the measure of row height; a grid without fixed rows
            // uses row 0. Pixels are turned into twips to match the edge height.
            const int rowHeight = g.rowHeight(fixed - 1 >= 0 ? fixed - 1 : 0) * TwipsPerPixel;
            top = TopRowWhenGone(g.rows(), fixed, g.height() * TwipsPerPixel, modAppPublic::GetEdgeHeight(), rowHeight);
        }
        int current = find(m_currentKey, g.row());
        if (current < fixed)
            current = g.rows() - 1;
        // Both rows are looked up before either is set, since find reads the grid's present top
        // and current row as its starting guesses.
        g.setTopRow(top);
        g.setRow(current);
    }
    // Stands outside the condition so that a grid whose drawing was switched off for the refill is
    // shown again even when it is empty or lacks the key column.
    g.setRedraw(true);
    if (g.rows() > fixed && g.row() >= fixed)
        g.showCell(g.row(), std::max(g.col(), 0));
}

// --- sorting ------------------------------------------------------------------------

void clsListGrid::SetDefaultSort(const QString& defaultSort, const QString& fixedFirstField)
{
    m_defaultSort = defaultSort;
    m_fixedFirst = fixedFirstField;
}

QString clsListGrid::FirstSortField(const QString& sort)
{
    // A bracketed name may hold spaces and commas; a bare one ends at the first of either. "[Price
    // Band] Desc" gives "Price Band", "Id, Name" gives "Id".
    static const QRegularExpression first(QStringLiteral("^\\s*\\[([^\\]]*)\\]|^\\s*([^\\s,]+)"));
    const auto m = first.match(sort);
    if (!m.hasMatch())
        return {};
    return m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
}

QString clsListGrid::SortExpression(const QString& currentSort, const QString& field, int sortOrder,
                                    const QString& defaultSort, const QString& fixedFirstField,
                                    const QString& keptSecondFor, const QString& keptSecond)
{
    // The field is not used for descending order: the current text is turned as a whole, so
    // "[Status] Asc, [Id] Asc" becomes "[Status] Desc, [Id] Desc". This relies on the current sort
    // being the ascending one of the same column.
    if (sortOrder == SortDescending) {
        QString sort = currentSort;
        static const QRegularExpression asc(QStringLiteral("\\] Asc"), QRegularExpression::CaseInsensitiveOption);
        return sort.replace(asc, QStringLiteral("] Desc"));
    }
    QString sort;
    if (!defaultSort.isEmpty() && FirstSortField(defaultSort).compare(field, Qt::CaseInsensitive) == 0)
        sort = defaultSort;
    else
        sort = u'[' + field + QStringLiteral("] Asc");
    // The second key is left out when it is the clicked field itself or when the default sort was
    // taken, whose text already states its own keys.
    if (!keptSecond.isEmpty() && field.compare(keptSecondFor, Qt::CaseInsensitive) == 0
        && field.compare(keptSecond, Qt::CaseInsensitive) != 0 && sort.compare(defaultSort) != 0)
        sort += QStringLiteral(", [") + keptSecond + QStringLiteral("] Asc");
    // Runs last so that the fixed field leads everything built above: with "Status" fixed, a click
    // on "Group" that keeps "Code" gives "[Status] Asc, [Group] Asc, [Code] Asc".
    if (!fixedFirstField.isEmpty() && FirstSortField(sort).compare(fixedFirstField, Qt::CaseInsensitive) != 0)
        sort = u'[' + fixedFirstField + QStringLiteral("] Asc, ") + sort;
    return sort;
}

QString clsListGrid::DirectSortExpression(const QString& field, int sortOrder)
{
    return u'[' + field + (sortOrder == SortDescending ? QStringLiteral("] Desc") : QStringLiteral("] Asc"));
}

void clsListGrid::SetKeptSecondKey(const QString& field, const QString& secondKey)
{
    m_secondFor = field;
    m_second = secondKey;
}

void clsListGrid::SetSort(int col, int order)
{
    m_sortCol = col;
    // Anything but SortDescending counts as ascending, so m_sortOrder holds just these two values.
    // The repaint below lets onDrawCell move the arrow.
    m_sortOrder = order == SortDescending ? SortDescending : SortAscending;
    if (m_grid)
        m_grid->viewport()->update();
}

void clsListGrid::ResetSort()
{
    // colIndex is negative when the default sort is empty or its field has no column; the first
    // column is then marked.
    const int col = m_grid->colIndex(FirstSortField(m_defaultSort));
    SetSort(col < 0 ? 0 : col, SortAscending);
}

void clsListGrid::ApplySort(const ado::RecordsetPtr& rs) const
{
    if (!rs)
        return;
    const QString field = m_sortCol >= 0 && m_sortCol < m_grid->cols() ? m_grid->colKey(m_sortCol) : QString();
    // The recordset's present sort is passed in because a descending order is made by turning that
    // text. The direct form ignores it, along with the default sort, the fixed first field and the
    // kept second key.
    rs->setSort(m_directSort ? DirectSortExpression(field, m_sortOrder)
                             : SortExpression(rs->Sort(), field, m_sortOrder, m_defaultSort, m_fixedFirst, m_secondFor,
                                              m_second));
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
}

void clsListGrid::SetGridSorts(bool on)
{
    m_gridSorts = on;
    m_grid->setSortByDisplayText(on);
}

void clsListGrid::onBeforeSort(int col, int& order)
{
    // Here the grid sorts its own rows: an order left untouched lets it go ahead, and 0 cancels
    // it. Its direction is only copied for the arrow, and no SortRequested follows.
    if (m_gridSorts) {
        if (!m_sortable.empty() && std::find(m_sortable.begin(), m_sortable.end(), col) == m_sortable.end()) {
            order = 0;
            return;
        }
        const bool descending = order == FlexGrid::SortGenericDescending || order == FlexGrid::SortNumericDescending
                                || order == FlexGrid::SortStringNoCaseDescending || order == FlexGrid::SortStringDescending;
        SetSort(col, descending ? SortDescending : SortAscending);
        return;
    }
    // SetSort is skipped for a column outside the list, so the arrow stays with the last real sort
    // whether the click is dropped or left to the grid.
    if (!m_sortable.empty() && std::find(m_sortable.begin(), m_sortable.end(), col) == m_sortable.end()) {
        if (!m_gridSortsOthers)
            order = 0;
        return;
    }
    // The grid never sorts itself: the recordset does.
    order = 0;
    // Only a second click on the ascending column turns it: column 2 goes ascending, descending,
    // ascending, while a move to column 3 starts ascending. The state is stored before the signal
    // because ApplySort reads it.
    const int next = col == m_sortCol && m_sortOrder == SortAscending ? SortDescending : SortAscending;
    SetSort(col, next);
    emit SortRequested();
}

// --- grid rules -------------------------------------------------------------------------

void clsListGrid::onBeforeRowColChange(int, int, int newRow, int, bool& cancel)
{
    // The header is refused only while data rows exist; an empty list has no other row to go to. A
    // negative row, meaning no current row, is let through.
    if (m_refuseHeader && m_grid->rows() > m_grid->fixedRows() && newRow >= 0 && newRow < m_grid->fixedRows())
        cancel = true;
}

void clsListGrid::onDblClick()
{
    if (m_grid->mouseRow() >= m_grid->fixedRows() && m_grid->mouseRow() < m_grid->rows())
        emit EditRequested();
}

void clsListGrid::SetAccountColumns(const QStringList& keys) { m_accountKeys = keys; }

QString clsListGrid::FilterValue(const QString& colKey, const QString& value, bool toData) const
{
    QString v = value;
    if (const clsCharTranslation* translation = GetSharedCharTranslation())
        v = translation->CharTranslateStr(v, toData);
    // The account pattern is applied after the translation and towards the display only. Empty
    // values skip it, so their cells stay blank.
    if (!toData && !v.isEmpty() && m_accountKeys.contains(colKey, Qt::CaseInsensitive))
        v = vbFormat(v, QStringLiteral("@.@@@@@@"));
    return v;
}

void clsListGrid::onFilterData(int row, int col, QString& value, int direction, bool& changed)
{
    if (row < m_grid->fixedRows())
        return;
    const QString key = m_grid->colKey(col);
    const bool toData = direction == FlexGrid::ToData;
    // The rewrite works on the stored text, before translation and account pattern, and never on a
    // value on its way back to the data.
    if (!toData && m_rewrite)
        m_rewrite(row, key, value);
    value = FilterValue(key, value, toData);
    // An account's display text is final (no further column format).
    if (!toData && m_accountKeys.contains(key, Qt::CaseInsensitive))
        changed = true;
}

void clsListGrid::onDrawCell(QPainter* painter, int row, int col, const QRect& rect, bool& done)
{
    if (row >= m_grid->fixedRows())
        return;
    modGraphics::DrawSortArrow(*m_grid, m_sortCol, m_sortOrder, painter, row, col, rect, done);
}

std::vector<std::pair<QString, QString>> clsListGrid::CachedCodeNames(const QString& key, const QString& codeField,
                                                                     const QString& nameField)
{
    std::vector<std::pair<QString, QString>> pairs;
    ado::RecordsetPtr rs = modGetRS::GetRS(key);
    if (!rs)
        return pairs;
    const clsCharTranslation* translation = GetSharedCharTranslation();
    // The cached recordset may stand on any row, so reading starts at the first; the check avoids
    // moving in an empty one. The loop leaves it at the end.
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    while (!rs->Eof()) {
        const QString name = modDatabase::NullToString(rs->Fields(nameField).Value());
        pairs.emplace_back(modDatabase::NullToString(rs->Fields(codeField).Value()).trimmed(),
                           translation ? translation->CharTranslateStr(name, false) : name);
        rs->MoveNext();
    }
    return pairs;
}

void clsListGrid::ApplyListColours()
{
    m_grid->setBackColor(modGraphics::ToQColor(modGraphics::GetColourLightYellow()));
    m_grid->setBackColorSel(modGraphics::ToQColor(modGraphics::GetColourGreen()));
    // Dark text on the light selection.
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::HighlightedText, m_grid->foreColor());
    m_grid->setPalette(palette);
}

// --- export -------------------------------------------------------------------------------

std::vector<QStringList> clsListGrid::ExportTitles(const QString& caption, const QStringList& ownLines,
                                                   const QDateTime& serverNow)
{
    std::vector<QStringList> lines;
    lines.reserve(size_t(ownLines.size()));
    for (const QString& line : ownLines)
        lines.push_back({line});
    return ExportTitleRows(caption, lines, serverNow);
}

std::vector<QStringList> clsListGrid::ExportTitleRows(const QString& caption,
                                                      const std::vector<QStringList>& ownLines,
                                                      const QDateTime& serverNow)
{
    // Each own line adds two rows to the three fixed ones, so a caption with one line gives five:
    // caption, blank, line, blank, creation note.
    std::vector<QStringList> titles;
    titles.push_back({caption});
    titles.push_back({QString()});
    for (const QStringList& line : ownLines) {
        // An empty line becomes one empty cell, so that every title row has at least one cell.
        titles.push_back(line.isEmpty() ? QStringList{QString()} : line);
        titles.push_back({QString()});
    }
    const clsPublic* pub = GetSharedPublic();
    QString dateFormat = pub ? pub->GetShortDateFormat() : QStringLiteral("dd/mm/yy");
    // The regional pattern writes the month "mm"; Qt's month is "MM".
    dateFormat.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    const QString date = serverNow.date().toString(dateFormat);
    const QString time = QLocale().toString(serverNow.time(), QLocale::ShortFormat);
    titles.push_back({lgs(QStringLiteral("MsgCreatedOn"), QStringLiteral("Created on %1 at %2"), tsNone, date, time)});
    return titles;
}

bool clsListGrid::Export(const QString& caption, const QStringList& ownLines, bool wrapLineBreaks) const
{
    std::vector<QStringList> lines;
    for (const QString& line : ownLines)
        lines.push_back({line});
    return ExportRows(caption, lines, wrapLineBreaks);
}

bool clsListGrid::ExportRows(const QString& caption, const std::vector<QStringList>& ownLines,
                             bool wrapLineBreaks) const
{
    // The time is fetched at each export and comes from the database server, so the creation note
    // does not depend on the workstation's clock.
    return ExportWithTitles(ExportTitleRows(caption, ownLines, modDatabase::GetServerDateTime()), wrapLineBreaks);
}

bool clsListGrid::ExportWithTitles(const std::vector<QStringList>& titles, bool wrapLineBreaks) const
{
    ExcelExportOptions options;
    if (!wrapLineBreaks)
        options.TabTextRoute = true;
    options.Titles = titles;
    options.ShowTitles = true;
    return ExportGridsToExcel(m_grid, options);
}
