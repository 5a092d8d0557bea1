#pragma once

// The behaviour every list window gives its grid (FlexGrid bound to a
// recordset, one key column):
//   - sorting by header click: the sort column and order, the sort text
//     (SortExpression), the grid's own sort cancelled, the sort arrow drawn
//     in the header cell of the sort column; the window re-sorts its
//     recordset when SortRequested arrives (ApplySort does it);
//   - the header row refused as current row while there are data rows
//     (switchable), a double click on a data row as EditRequested;
//   - the value hook: cell values through the character translation to the
//     display and back, account columns shown "@.@@@@@@";
//   - the position memory (RememberPosition / RestorePosition) on a text or
//     a numeric key, with its fallbacks when the rows are gone;
//   - the list colours (light yellow cells, light green selection);
//   - the spreadsheet export with its title block.
// The window keeps its own routines (RefreshList and the rest) and calls
// these; nothing here knows a window.

#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FlexGrid;
class QPainter;

class clsListGrid : public QObject {
    Q_OBJECT
public:
    enum KeyType { TextKey, NumericKey, DecimalKey };
    enum SortOrders { SortAscending = 1, SortDescending = 2 };

    explicit clsListGrid(FlexGrid* grid, QObject* parent = nullptr);

    FlexGrid* Grid() const { return m_grid; }

    // --- key and position ---------------------------------------------------
    // The key column (by field name) and whether its values are numbers.
    void SetKey(const QString& keyField, KeyType type = TextKey);
    QString KeyField() const { return m_keyField; }
    KeyType KeyKind() const { return m_keyType; }
    // The missing key: "0" (numbers are held as their text).
    static QString MissingKey() { return QStringLiteral("0"); }
    QString TopRowKey() const { return m_topKey; }
    QString CurrentRowKey() const { return m_currentKey; }
    void SetCurrentRowKey(const QString& key) { m_currentKey = Normalised(key); }
    // The key text as remembered: a numeric key as its number ("007" -> "7"),
    // a decimal key as its shortest amount ("1,000.50" -> "1000.5").
    QString Normalised(const QString& key) const;
    void RememberPosition();
    // Finds the remembered rows again; the fallbacks: a top row that is gone
    // scrolls so that the last rows fill the grid (TopRowWhenGone), a current
    // row that is gone (or above the data) becomes the last row. Redrawing
    // is switched on and the current cell scrolled into view.
    void RestorePosition();
    // The top row when the remembered one is gone: rows minus the rows that
    // fit ((grid height − 2 × edge height) / row height, halves to even),
    // and the first data row when that falls above it.
    static int TopRowWhenGone(int rows, int fixedRows, int gridHeightTwips, int edgeHeightTwips, int rowHeightTwips);

    // --- sorting --------------------------------------------------------------
    // The default sort ("[Price_Band] Asc" or "[Sort] Asc, [Id] Asc") used at
    // every fresh bind and when the column of its first field is clicked; a
    // fixed first field put before every sort ("Status": "[Status] Asc, …").
    void SetDefaultSort(const QString& defaultSort, const QString& fixedFirstField = {});
    QString DefaultSort() const { return m_defaultSort; }
    // The first field of a sort text ("[A] Asc, [B] Asc" -> "A").
    static QString FirstSortField(const QString& sort);
    // The sort text after a header click on the column of `field` with the
    // new order: descending turns every "] Asc" of the current sort into
    // "] Desc" (letter case ignored); ascending sorts by the field, or by the
    // default sort when the field is the default sort's first field; a fixed
    // first field goes in front unless the text already starts with it.
    // An ascending sort by `keptSecondFor` keeps `keptSecond` as its second
    // key ("[Group] Asc, [Code] Asc").
    static QString SortExpression(const QString& currentSort, const QString& field, int sortOrder,
                                  const QString& defaultSort = {}, const QString& fixedFirstField = {},
                                  const QString& keptSecondFor = {}, const QString& keptSecond = {});
    // The sort by the field alone in the order asked: "[key] Asc" or "[key] Desc".
    static QString DirectSortExpression(const QString& field, int sortOrder);
    // The second key kept by an ascending sort of one field (empty: none).
    void SetKeptSecondKey(const QString& field, const QString& secondKey);
    // ApplySort writes the direct sort text instead of turning the current one.
    void SetDirectSort(bool on) { m_directSort = on; }
    int SortCol() const { return m_sortCol; }
    int SortOrder() const { return m_sortOrder; }
    // Sets the sort column and order (the arrow follows).
    void SetSort(int col, int order);
    // Sort column = the grid column of the default sort's first field, order 1.
    void ResetSort();
    // The grid sorts its own rows by their displayed texts on a header click,
    // in the direction the grid asks for (SortCol and SortOrder follow, for
    // the arrow); SortRequested is not sent then.
    void SetGridSorts(bool on);
    bool GridSorts() const { return m_gridSorts; }
    // Columns a header click may sort (empty: all).
    void SetSortableColumns(const std::vector<int>& cols) { m_sortable = cols; }
    // A header click on any other column is left to the grid's own sort
    // (rows between outline nodes), the sort column and its arrow kept.
    void SetGridSortsOtherColumns(bool on) { m_gridSortsOthers = on; }
    // Sets the recordset's sort from SortExpression for the sort column and
    // order and moves to its first row.
    void ApplySort(const ado::RecordsetPtr& rs) const;

    // --- grid rules -------------------------------------------------------------
    void SetRefuseHeaderRow(bool on) { m_refuseHeader = on; }
    bool RefuseHeaderRow() const { return m_refuseHeader; }
    // Account columns (by column key) shown "@.@@@@@@".
    void SetAccountColumns(const QStringList& keys);
    // The value hook: display (ToDisplay) or saving direction, for a column key.
    QString FilterValue(const QString& colKey, const QString& value, bool toData) const;
    // A rewrite of display values the window makes before the value hook
    // (zero movements emptied, type names shortened, ...).
    using ValueRewrite = std::function<void(int row, const QString& colKey, QString& value)>;
    void SetValueRewrite(ValueRewrite rewrite) { m_rewrite = std::move(rewrite); }
    // Light yellow cells, light green selection.
    void ApplyListColours();
    // The code and name pairs of a code-to-name column from a cached key
    // (codes trimmed, names through the character translation for display).
    static std::vector<std::pair<QString, QString>> CachedCodeNames(const QString& key, const QString& codeField,
                                                                    const QString& nameField);

    // --- export -------------------------------------------------------------------
    // The title block: the caption, an empty line, each own line followed by
    // an empty line, and "Created on %1 at %2" with the server's date and time.
    static std::vector<QStringList> ExportTitles(const QString& caption, const QStringList& ownLines,
                                                 const QDateTime& serverNow);
    // The same with lines of several cells (a label and its value, ...).
    static std::vector<QStringList> ExportTitleRows(const QString& caption, const std::vector<QStringList>& ownLines,
                                                    const QDateTime& serverNow);
    // Exports the grid with that title block (server time from the shared
    // connection); false when the workbook was not written (reported).
    // wrapLineBreaks false: cells go on one line, line breaks as ", " (the
    // export's tab-text route).
    bool Export(const QString& caption, const QStringList& ownLines = {}, bool wrapLineBreaks = true) const;
    bool ExportRows(const QString& caption, const std::vector<QStringList>& ownLines, bool wrapLineBreaks = true) const;
    // Exports the grid under a title block made by the caller.
    bool ExportWithTitles(const std::vector<QStringList>& titles, bool wrapLineBreaks = true) const;

signals:
    // A header click changed the sort column or order: the window re-sorts.
    void SortRequested();
    // A double click on a data row.
    void EditRequested();

private:
    void onBeforeSort(int col, int& order);
    void onBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void onDblClick();
    void onFilterData(int row, int col, QString& value, int direction, bool& changed);
    void onDrawCell(QPainter* painter, int row, int col, const QRect& rect, bool& done);
    void connectFilter();

    FlexGrid* m_grid; // the grid outlives the object (its parent by default)
    QString m_keyField;
    KeyType m_keyType = TextKey;
    QString m_topKey = MissingKey(), m_currentKey = MissingKey();
    QString m_defaultSort, m_fixedFirst;
    int m_sortCol = 0, m_sortOrder = SortAscending;
    std::vector<int> m_sortable;
    QStringList m_accountKeys;
    bool m_refuseHeader = true;
    bool m_filterConnected = false;
    bool m_gridSorts = false;
    bool m_directSort = false;
    bool m_gridSortsOthers = false;
    QString m_secondFor, m_second;
    ValueRewrite m_rewrite;
};
