#pragma once

#include "platform/grid/FlexDataSource.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QPointer>
#include <QTableView>

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class LdxError;

namespace ado {
class Recordset;
}
class FlexGridModel;
class FlexGridHeader;
class FlexGridDelegate;
class QPainter;

// Everything a grid holds, for the spreadsheet export and for printing.
struct FlexGridSnapshot {
    struct Column {
        QString key, format;
        int alignment = 0, dataType = 0, width = 0;
        bool hidden = false;
    };
    struct Row {
        bool hidden = false, subtotal = false;
        int outlineLevel = 0;
    };
    struct Style {
        int row = 0, col = 0;
        QColor back, fore;
        int alignment = -1;
        bool bold = false, strike = false;
    };
    int rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
    QString tag;
    std::vector<QStringList> text;    // raw cell texts, [row][col]
    std::vector<QStringList> display; // what the grid shows
    std::vector<QStringList> shown;   // what the grid shows before the column's format (names for codes)
    std::vector<Column> columns;
    std::vector<Row> rowInfo;
    std::vector<Style> styles;        // cells with their own colours, alignment or font
    std::vector<QRect> merges;        // merged ranges: left = col, top = row (inclusive)
};

// The grid component of every list and line grid: rows and columns of text
// cells, fixed header rows with merged captions, frozen columns, per-cell
// styles, an outline, sorting, searching, editing, and binding to a
// recordset without copying it. Row and column numbers count the fixed rows
// and columns, as the screens address them.
class FlexGrid : public QTableView, private FlexDataSource::Listener {
    Q_OBJECT
public:
    enum Alignment { // ColAlignment / cell alignment codes
        AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2,
        AlignCenterTop = 3, AlignCenterCenter = 4, AlignCenterBottom = 5,
        AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8, AlignGeneral = 9
    };
    enum CellProperty { // Cell() settings
        CellText = 0, CellAlignment = 2, CellPicture = 3, CellBackColor = 6, CellForeColor = 7,
        CellFontName = 11, CellFontSize = 12, CellFontBold = 13, CellFontItalic = 14,
        CellFontUnderline = 15, CellFontStrikethru = 16, CellTextDisplay = 19, CellData = 20
    };
    enum SortSetting {
        SortNone = 0, SortGenericAscending = 1, SortGenericDescending = 2,
        SortNumericAscending = 3, SortNumericDescending = 4,
        SortStringNoCaseAscending = 5, SortStringNoCaseDescending = 6,
        SortStringAscending = 7, SortStringDescending = 8, SortUseColSort = 10
    };
    enum MergeSetting { MergeNever = 0, MergeFree = 1, MergeRestrictRows = 2, MergeRestrictColumns = 3,
                        MergeRestrictAll = 4, MergeFixedOnly = 5 };
    enum OutlineState { OutlineExpanded = 0, OutlineSubtotals = 1, OutlineCollapsed = 2 };
    enum SubtotalFunction { SubtotalNone = 0, SubtotalClear = 1, SubtotalSum = 2, SubtotalCount = 4 };
    enum SelectionSetting { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2, SelectionListBox = 3 };
    enum AutoSearchSetting { AutoSearchOff = 0, AutoSearchFromTop = 1, AutoSearchFromCursor = 2 };
    enum DataDirection { ToDisplay = 0, ToData = 1 };
    enum TabSetting { TabControls = 0, TabCells = 1 };
    enum HighLightSetting { HighLightNever = 0, HighLightAlways = 1, HighLightWithFocus = 2 };
    enum FocusRectSetting { FocusRectNone = 0, FocusRectLight = 1, FocusRectSolid = 3 };

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // --- shape -----------------------------------------------------------
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    int frozenCols() const { return m_frozenCols; }
    void setFrozenCols(int cols);

    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The texts of a whole row at once (columns 0, 1, ...; the cells past
    // them become empty), as setTextMatrix of each cell would write them.
    void setRowTexts(int row, QStringList texts);
    QString textDisplay(int row, int col) const; // formatted text as shown
    // Inserts a row from tab-separated text at `row` (the end when -1).
    void addItem(const QString& tabText, int row = -1);
    void removeItem(int row);
    void clear(); // texts and styles of every cell, shape kept

    bool rowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    int rowHeight(int row) const;
    void setRowHeight(int row, int pixels);
    QVariant rowData(int row) const;
    void setRowData(int row, const QVariant& data);
    bool rowIsVisible(int row) const;
    int topRow() const;
    void setTopRow(int row);
    int bottomRow() const;
    int row() const;
    void setRow(int row);
    int col() const;
    void setCol(int col);
    int rowSel() const;
    int colSel() const;
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }
    void select(int row1, int col1, int row2 = -1, int col2 = -1);
    void showCell(int row, int col);
    bool isSelected(int row) const;
    void setIsSelected(int row, bool selected);
    // The rows isSelected is true for, in grid order, from one pass over the
    // selection (isSelected row by row walks every selected range each time).
    QList<int> selectedRows() const;
    int selectionSetting() const { return m_selectionMode; }
    void setSelectionSetting(int mode);
    // Whether selected cells are drawn highlighted: always (the default),
    // never, or while the grid has the focus.
    int highLight() const { return m_highLight; }
    void setHighLight(int setting);
    // The frame around the current cell: none (the default), a light dotted
    // one, or a solid one two pixels wide.
    int focusRect() const { return m_focusRect; }
    void setFocusRect(int setting);

    // --- columns ----------------------------------------------------------
    const QString& colKey(int col) const;
    void setColKey(int col, const QString& key);
    int colIndex(const QString& key) const; // case-insensitive; -1 when none
    // Moves column `col` to `position` (its cells, key and settings go with it).
    void setColPosition(int col, int position);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int colWidth(int col) const; // pixels
    void setColWidth(int col, int pixels);
    int colLeft(int col) const;
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    QString colFormat(int col) const;
    void setColFormat(int col, const QString& format);
    int colDataType(int col) const;
    void setColDataType(int col, int type);
    QString colComboList(int col) const;
    // "#code;text|..." items (a text of tab-separated columns shows its first
    // column in the cell and all of them in the editor's list), plain items,
    // or "..." for a cell button that raises cellButtonClick.
    void setColComboList(int col, const QString& list);
    // Code-to-name column: each cell holds a code and shows the text paired
    // with it (codes compare trimmed, letter case counts); a code without a
    // pair shows as stored. Texts are taken as given, so any character may
    // appear in them. An empty list ends it. The pairs also fill the cell
    // editor's list.
    using CodeNames = std::vector<std::pair<QString, QString>>;
    void setColCodeNames(int col, const CodeNames& pairs);
    // Check-box column: a cell's value shows as an 11 x 11 box centred in the
    // cell, ticked for a set value (a non-zero number or "True"), empty for
    // 0, "False" or an empty cell, and no box at all for 2 (not available);
    // the text itself is not shown.
    bool colCheckBox(int col) const;
    void setColCheckBox(int col, bool on);
    // Whether a cell text counts as set in a check-box column.
    static bool CheckBoxValue(const QString& text);
    // The editor of date cells (data type 7): the program's date box, set by
    // the control library. The grid gives it the cell's date (ISO text) as
    // its "Value" property and writes back the date it holds (ISO, empty for
    // none); the box's own line edit is the grid's edit text. Without it a
    // date cell edits as text.
    using DateEditorFactory = std::function<QWidget*(QWidget* parent)>;
    static void SetDateEditorFactory(DateEditorFactory factory);
    static const DateEditorFactory& DateEditor();
    // Whether a cell text in a check-box column shows no box (2).
    static bool CheckBoxUnavailable(const QString& text);
    int colSort(int col) const;
    void setColSort(int col, int order);
    bool mergeCol(int col) const;
    void setMergeCol(int col, bool merge);
    bool mergeRow(int row) const;
    void setMergeRow(int row, bool merge);
    int mergeCells() const { return m_mergeCells; }
    void setMergeCells(int setting);
    // How merged neighbours compare: 0 exactly, 1 ignoring case, 2 trimmed and ignoring case.
    int mergeCompare() const { return m_mergeCompare; }
    void setMergeCompare(int compare);
    // Fits the widths of columns col1..col2 to their contents (equal: one width for all).
    // A hidden column is fitted when it is shown or its width is read.
    void autoSize(int col1, int col2 = -1, bool equal = false, int extraSpace = 0);
    bool extendLastCol() const;
    void setExtendLastCol(bool extend);

    // --- cells -------------------------------------------------------------
    QVariant cell(int property, int row, int col) const;
    void setCell(int property, int row1, int col1, int row2, int col2, const QVariant& value);
    void setCellBorder(int row1, int col1, int row2, int col2, const QColor& color, int left, int top,
                       int right, int bottom);

    // --- outline -----------------------------------------------------------
    bool isSubtotal(int row) const;
    void setIsSubtotal(int row, bool subtotal);
    int rowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    int isCollapsed(int row) const;
    void setIsCollapsed(int row, int state);
    // Inserts outline rows above each group of equal values in columns 0..groupOn;
    // SubtotalClear removes them. Sum and count fill column totalOn.
    void subtotal(int function, int groupOn = 0, int totalOn = -1, const QColor& back = {},
                  const QColor& fore = {}, bool bold = false);
    int outlineCol() const { return m_outlineCol; }
    void setOutlineCol(int col);

    // --- sorting and searching ------------------------------------------------
    // Sorts the data rows by `col` (the current column when -1) with `setting`.
    void sort(int setting, int col = -1);
    // Sorts by several columns in one pass: the first decides, the next ones
    // break its ties (as stable sorts from the last column to the first).
    void sort(int setting, const std::vector<int>& cols);
    // Sorts compare the cells' displayed texts (code names, hook and format
    // applied) instead of their values.
    bool sortByDisplayText() const { return m_sortByDisplay; }
    void setSortByDisplayText(bool on) { m_sortByDisplay = on; }
    int findRow(const QString& text, int startRow = -1, int col = -1, bool caseSensitive = false,
                bool fullMatch = true) const;
    // The first row from startRow whose cell in col holds the whole number n
    // (as its text read as a number would give; -1 when none): bound values
    // compared as numbers, without making their texts.
    int findRowNumber(qlonglong n, int startRow, int col) const;
    int autoSearch() const { return m_autoSearch; }
    void setAutoSearch(int setting) { m_autoSearch = setting; }
    int autoSearchDelay() const { return m_autoSearchDelay; }
    void setAutoSearchDelay(int seconds) { m_autoSearchDelay = seconds; }
    void typeAhead(QChar ch); // the type-ahead search with one more character
    bool explorerBarSort() const { return m_explorerSort; }
    void setExplorerBarSort(bool on) { m_explorerSort = on; }

    // --- appearance -----------------------------------------------------------
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& c);
    QColor backColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(const QColor& c);
    QColor backColorAlternate() const { return m_backColorAlternate; }
    void setBackColorAlternate(const QColor& c);
    QColor backColorFrozen() const { return m_backColorFrozen; }
    void setBackColorFrozen(const QColor& c);
    // Frozen cells of the alternate rows (the second, fourth ... data row);
    // unset: the frozen colour.
    QColor backColorFrozenAlternate() const { return m_backColorFrozenAlternate; }
    void setBackColorFrozenAlternate(const QColor& c);
    // Row separator: a one-pixel line under every data row whose text in
    // `col` differs from the next data row's (ignoring case when asked);
    // col -1 ends it. Column separator: a one-pixel line right of every data
    // cell of `col`. Both are drawn from the rows as painted, so they follow
    // sorting and filtering without a style per cell.
    void setRowSeparator(int col, const QColor& color, bool ignoreCase = true);
    int rowSeparatorCol() const { return m_rowSeparatorCol; }
    bool hasRowSeparatorBelow(int row) const;
    void setColSeparator(int col, const QColor& color);
    int colSeparatorCol() const { return m_colSeparatorCol; }
    QColor backColorSel() const { return m_backColorSel; }
    void setBackColorSel(const QColor& c);
    QColor backColorBkg() const;
    void setBackColorBkg(const QColor& c); // the area behind the cells
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& c);
    QColor gridColorFixed() const { return m_gridColorFixed; }
    void setGridColorFixed(const QColor& c);
    int gridLines() const { return m_gridLines; }
    void setGridLines(int style); // 0 none, other values: lines
    bool wordWrapCells() const { return m_wordWrap; }
    void setWordWrapCells(bool on);
    QString scrollTipText() const { return m_scrollTipText; }
    void setScrollTipText(const QString& text) { m_scrollTipText = text; }
    bool scrollTips() const { return m_scrollTips; }
    void setScrollTips(bool on) { m_scrollTips = on; }
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }

    // --- editing --------------------------------------------------------------
    int editable() const { return m_editable; }
    void setEditable(int mode); // 0 off, 1 by keys, 2 by keys and mouse
    void editCell();
    bool isEditing() const;
    // Ends the open cell edit as Enter does (validateEdit may keep it open:
    // false then). A value the data refuses ends the edit unwritten and the
    // error is raised here.
    bool finishEditing();
    QString editText() const;
    void setEditText(const QString& text);
    int editSelStart() const;
    void setEditSelStart(int start);
    int editSelLength() const;
    void setEditSelLength(int length);
    int editMaxLength() const { return m_editMaxLength; }
    void setEditMaxLength(int length) { m_editMaxLength = length; }
    // The picture of the cell button of "..." columns (unset: an arrow).
    void setCellButtonPicture(const QPixmap& picture) { m_cellButtonPicture = picture; }
    int tabBehavior() const { return m_tabBehavior; }
    void setTabBehavior(int setting) { m_tabBehavior = setting; }

    // --- binding ---------------------------------------------------------------
    FlexDataSource* dataSource() const { return m_source; }
    // Binds the grid to `source` (nullptr unbinds). Columns become the fields,
    // keyed by field name; row 0 holds the field names when there is a fixed row.
    void setDataSource(FlexDataSource* source);
    // Binds to a recordset (its own filter and sort); the grid keeps it while bound.
    void setDataSource(const std::shared_ptr<ado::Recordset>& recordset);

    FlexGridSnapshot snapshot() const;
    FlexGridModel* flexModel() const { return m_model; }

    // Merged range that contains the cell (the cell alone when not merged).
    QRect mergedRange(int row, int col) const;

signals:
    // A mouse button released over the cells; the release that ends a
    // double click raises dblClick alone.
    void click();
    void dblClick();
    void keyDown(int& key, int shift);
    void keyPress(int& keyAscii);
    void mouseMoved(int button, int shift, int x, int y);
    void beforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void afterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void beforeSort(int col, int& order);
    void afterSort(int col, int& order);
    void beforeScrollTip(int row);
    void beforeEdit(int row, int col, bool& cancel);
    void startEdit(int row, int col, bool& cancel);
    void keyDownEdit(int row, int col, int& key, int shift);
    void keyPressEdit(int row, int col, int& keyAscii);
    // The cell editor has opened (its text is the cell's value).
    void editorShown(int row, int col);
    void validateEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    // The data refused the edited value (a bound record gone, a field that
    // cannot take the text): the edit ended unwritten, without afterEdit.
    void editError(int row, int col, int number, const QString& description);
    void cellButtonClick(int row, int col);
    void comboCloseUp(int row, int col, bool& finishEdit);
    void afterUserResize(int row, int col);
    // Every value between the data (recordset or cells) and the display passes
    // here: direction ToDisplay on its way to the screen, ToData on its way back.
    void filterData(int row, int col, QString& value, int direction, bool& changed);
    // After a cell is drawn: draw over it and set done.
    void drawCell(QPainter* painter, int row, int col, const QRect& rect, bool& done);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QModelIndex indexAt(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class FlexGridModel;
    friend class FlexGridHeader;
    friend class FlexGridDelegate;

    // The grid's own rows, columns and cell styles (FlexGridPrivate.h).
    struct CellStyle;
    struct RowAttr;
    struct Row;
    struct Column;

    // Data row access; `d` counts data rows (grid row - fixedRows).
    int dataRows() const;
    int recordOf(int d) const;          // bound record, or -1 for an own row
    Row* ownRow(int gridRow);
    const Row* ownRow(int gridRow) const;
    const RowAttr* attr(int gridRow) const;
    RowAttr& attrRef(int gridRow);
    QString rawText(int gridRow, int col) const;
    QString sourceText(int record, int field) const;
    QString displayFor(int gridRow, int col, const QString& raw) const;
    QString displayFor(int gridRow, int col, const QString& raw, bool filtered) const; // filtered: filterData connected
    // The cell as the owner's conversion gives it; final when the owner says
    // no format or names follow.
    QString convertedFor(int gridRow, int col, const QString& raw, bool filtered, bool& final) const;
    void writeText(int gridRow, int col, const QString& text);
    void materializeMap();
    void insertDataRow(int gridRow, const QStringList& cells);
    int modelRow(int gridRow) const { return gridRow - m_fixedRows; }

    const CellStyle* cellStyle(int row, int col) const;
    CellStyle& styleRef(int row, int col);
    int effectiveAlignment(int row, int col) const;
    bool isNumericType(int type) const;
    QColor cellBack(int row, int col, bool selected) const;

    void rebuildColumns();
    void syncHiddenRows();
    void syncColumns();
    void fitColumns(const std::vector<int>& columns, bool equal, int extraSpace);
    // The grid rows of a bound column worth measuring, from one pass over
    // its values (see fitColumns).
    std::vector<int> boundCandidates(int col, class TextWidths& plain) const;
    void fitPending(int col) const;
    void syncFrozen();
    // The delegate could not write the edited value.
    void refuseEdit(const LdxError& error);
    void hideSection(QTableView* view, int c, bool hide);
    void updateDataSpans();
    // Repaints the data cells of grid rows r1..r2, columns c1..c2 in sight.
    void updateCells(int r1, int c1, int r2, int c2);
    void updateFixedHeight();
    void headerChanged();
    void resetModel();
    bool tryMoveTo(int row, int col);
    int scrollColumn(int preferred) const; // a column the scrolling part shows
    void sortRows(int col, int setting);
    void sortRows(const std::vector<std::pair<int, int>>& columns); // (column, setting) pairs
    void parseComboList(Column& c);
    QString comboDisplay(const Column& c, const QString& raw) const;
    // A data cell's converted value with the column's format and names.
    QString formattedFor(const Column& c, const QString& value) const;
    bool filterConnected() const;

    // FlexDataSource::Listener
    void sourceReset() override;
    void sourceRecordChanged(int record) override;
    void sourceRecordsInserted(int first, int count) override;
    void sourceRecordsRemoved(int first, int count) override;
    void shiftRecordAttrs(int first, int delta);
    void sourceValuesChanged() override;
    void sourceRecordsChanged(const std::vector<int>& records) override;
    void sourceCurrentChanged(int record) override;

    FlexGridModel* m_model = nullptr;
    FlexGridHeader* m_header = nullptr;
    FlexGridDelegate* m_delegate = nullptr;
    QTableView* m_frozenView = nullptr;
    FlexGridHeader* m_frozenHeader = nullptr;

    std::vector<Row> m_rows;       // every row unbound; the fixed rows when bound
    std::vector<Column> m_cols;
    // colIndex's answers by the name asked, until a key or the columns change.
    mutable QHash<QString, int> m_colIndexCache;
    FlexDataSource* m_source = nullptr;
    std::unique_ptr<FlexDataSource> m_ownedSource; // a recordset's adapter
    std::vector<int> m_map;        // bound: data row -> record, or -(virtual + 1); empty = identity
    std::vector<Row> m_virtual;    // bound: rows the grid added itself (subtotals)
    QHash<int, RowAttr> m_recordAttrs; // bound: attributes per record
    std::vector<QRect> m_dataSpans;    // merged data cells in sight, as view spans

    int m_fixedRows = 1, m_fixedCols = 0, m_frozenCols = 0;
    int m_hidingSections = 0;
    // Once a subtotal row was made, hiding a row walks the outline.
    bool m_hadSubtotals = false;
    int m_mergeCompare = 0;
    int m_mergeCells = MergeNever, m_outlineCol = 0, m_selectionMode = SelectionFree;
    int m_autoSearch = AutoSearchOff, m_autoSearchDelay = 2, m_editable = 0, m_editMaxLength = 0;
    int m_tabBehavior = TabControls, m_gridLines = 1;
    int m_mouseRow = -1, m_mouseCol = -1, m_lastRow = -1, m_lastCol = -1;
    int m_editRow = -1, m_editCol = -1;
    bool m_dataPending = false; // cells written while drawing was off
    bool m_hiddenRowsPending = false; // outline or hidden rows changed while drawing was off
    bool m_resetPending = false; // columns moved while drawing was off: the view resets once it is back on
    bool m_redraw = true, m_wordWrap = false, m_scrollTips = false, m_explorerSort = false;
    bool m_sortByDisplay = false;
    int m_highLight = HighLightAlways, m_focusRect = FocusRectNone;
    bool m_releaseEndsDblClick = false;
    bool m_moving = false, m_keepEditor = false;
    // The write of the edited value failed; finishEditing raises the error.
    bool m_editRefused = false, m_finishing = false;
    std::exception_ptr m_finishError;
    bool m_removingRecords = false; // the view moves the cursor off removed records without selecting
    QString m_scrollTipText, m_tag, m_search;
    QElapsedTimer m_searchClock;
    QColor m_backColor{Qt::white}, m_foreColor{Qt::black}, m_backColorFixed, m_backColorAlternate,
        m_backColorFrozen, m_backColorSel, m_gridColor{192, 192, 192}, m_gridColorFixed{128, 128, 128};
    QColor m_backColorFrozenAlternate, m_rowSeparatorColor, m_colSeparatorColor;
    int m_rowSeparatorCol = -1, m_colSeparatorCol = -1;
    bool m_rowSeparatorNoCase = true;
    // Cleared when the editor goes, also while the grid itself is destroyed.
    QPointer<QWidget> m_editor;
    QPixmap m_cellButtonPicture;
};
