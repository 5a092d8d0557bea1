#pragma once

#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetRows.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class FlexGrid;
class QWidget;

// Runs a callback when the watched form unloads: a close it accepts, which
// hides it at once. A refused close is followed by no hide.
class FormUnloadWatch : public QObject {
public:
    explicit FormUnloadWatch(std::function<void()> onUnload) : m_onUnload(std::move(onUnload)) {}
    void watch(QWidget* form);
    QWidget* form() const { return m_form; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_form;
    bool m_closing = false;
    std::function<void()> m_onUnload;
};

enum ZqDropdownRowSourceModes { ddrsUnknown = 0, ddrsDataBound = 1, ddrsFree = 2 };
enum ZqDropdownClickReasons { ddcrChangedByCode = 1, ddcrChangedByUser = 2 };

// The list model shared by the dropdown and the always-open list: the row
// source (a view clone of a recordset or a free list in a fabricated
// recordset), the column model on the grid, the bound value and the list
// view. The bound recordset's current row is the selection.
// A control constructed without a grid builds it (createListGrid) when it is
// first needed to show the list; until then the column layout and the
// highlighted row are kept here and handed to the grid when it is built.
class ZqDropdownCore {
public:
    ZqDropdownCore(QString className, FlexGrid* grid);
    virtual ~ZqDropdownCore();

    // --- row source -------------------------------------------------------
    int RowSourceMode() const { return m_mode; }
    void setRowSource(const ado::RecordsetPtr& recordset); // Set RowSource
    void letRowSource(const QVariant& value);              // RowSource = text / Null
    ado::RecordsetPtr RowSourceRecordset() const { return m_mode == ddrsDataBound ? m_rsBound : nullptr; }
    QString RowSourceText() const; // "" or the free list as separated text
    QString CreateRowSourceFromList() const;
    // An item as one text, its columns' values joined by the list separator.
    void AddItem(const QString& item);
    // An item as its columns' values; those past the last column are left out.
    void AddItem(const QStringList& values);
    void AddItemsFromRS(ado::Recordset& rs, const QString& fieldList, bool applyCharTranslation = false);
    virtual void Clear();

    // --- columns ---------------------------------------------------------------
    int Columns() const { return m_columns; }
    void setColumns(int columns);
    QString ColKey(int index) const;
    void setColKey(int index, const QString& key);
    QString ColFormat(const QString& column) const;
    void setColFormat(const QString& column, const QString& format);
    bool ColHidden(const QString& column) const;
    void setColHidden(const QString& column, bool hidden);
    QString ColumnList() const { return m_columnList; }
    void setColumnList(const QString& list);
    int FirstVisibleColumn() const;
    QString ListSeparator() const { return m_separator; }
    void setListSeparator(const QString& s) { m_separator = s; }
    QString BoundColumn() const { return m_boundColumn; }
    void setBoundColumn(const QString& c) { m_boundColumn = c; }
    QString DataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    bool AllowNullSelection() const { return m_allowNull; }
    void setAllowNullSelection(bool on) { m_allowNull = on; }
    QString ColumnCaptions() const { return m_captions; }
    QString ColumnCaptionsLGS() const { return m_captionsLGS; }
    virtual void setColumnCaptions(const QString& c) { m_captions = c; }
    virtual void setColumnCaptionsLGS(const QString& c) { m_captionsLGS = c; }
    // The saved properties both controls share, from "ListSeparator" to
    // "ColumnList" in their fixed order (the separator and column count come
    // before the free list they split).
    void readSharedProperties(const QVariantMap& bag);
    void writeSharedProperties(QVariantMap& bag) const;
    int MaxItemsToDisplay() const { return m_maxItems; }
    void setMaxItemsToDisplay(int n) { m_maxItems = n; }

    // --- values and selection ------------------------------------------------
    QVariant ColValue(const QString& column) const;
    void setColValue(const QString& column, const QVariant& value);
    QVariant BoundValue() const;
    void setBoundValue(const QVariant& value);
    QString Text() const;
    int ListCount() const;
    int ListIndex();
    void setListIndex(int index);
    void SetGridFromValue(const QVariant& value, int reason);
    void CommitListSelection(int reason);
    void SyncListPosition();

    // --- filters and sort --------------------------------------------------------
    QVariant Filter() const;
    void setFilter(const QVariant& filter);
    QString Sort() const;
    virtual void setSort(const QString& sort);

    // The list grid, built on the first call when the control waits with it.
    FlexGrid* grid() const;
    bool hasGrid() const { return m_grid != nullptr; }
    const ado::RecordsetPtr& boundRecordset() const { return m_rsBound; }
    const ado::RecordsetPtr& listRecordset() const { return m_rsList; }

    // Column references: a field name or a column number in digits.
    int ColumnIndexOf(const QString& column) const;
    QString ColumnKeyOf(const QString& column) const;
    int BoundColumnIndex() const;

    // Literal of a search criterion: texts quoted with inner quotes doubled,
    // numbers in the invariant form.
    static QString CriterionLiteral(const QVariant& value, bool quote);
    // Quotes a typed text for a Like pattern (apostrophes doubled).
    static QString QuoteText(const QString& text);
    // The system metrics come in twips (15 a pixel).
    static int TwipsToPixels(int twips) { return (twips + 7) / 15; }

protected:
    [[noreturn]] void fail(const QString& member, const QString& message) const;
    [[noreturn]] void failInvalidValue(const QString& member) const;
    QString source(const QString& member) const;
    QVariant translateValue(QVariant value, bool savingToDb) const;
    bool translates() const { return m_mode == ddrsDataBound; }

    virtual void rebindList();
    // The widget whose form is watched: when that form unloads the control
    // is cleared, so no recordset outlives its window.
    virtual QWidget* formContainer() const = 0;
    void hookParentForm();
    void rebindCommon(); // steps shared by both controls
    virtual void raiseClick(int reason) = 0;
    virtual void raiseChanged(int, const QVariant&, const QVariant&) {}
    virtual void redrawBox() {}
    virtual void columnsArranged() {}
    virtual bool raisesChangedOnCommit() const { return true; }
    void populateListFromString(const QString& text);
    void populateListFromArray(const QStringList& values);
    // The values of one item, from first on, as a row of the free list.
    QVariantList itemRow(const QStringList& values, qsizetype first) const;
    bool findBoundRow(const QString& key, const QVariant& value);
    void moveBeforeFirst(ado::Recordset& rs) const;
    void clearGridRow();
    // The cursor stays in the cursor column; no moves at all when not allowed.
    void keepCursorColumn(int newRow, int newCol, bool allowed, bool& cancel);
    void invalidateFirstVisible() { m_firstVisible = -1; }
    // The grid of a control that builds it late, with the control's own
    // settings and connections; the core binds it and lays out its columns.
    virtual FlexGrid* createListGrid() { return nullptr; }
    void buildGrid();

    // The list's columns and highlighted row: the grid's, or the layout kept
    // while there is no grid.
    int listCols() const;
    const QString& listColKey(int c) const;
    // The current row's value of list column c (ColValue of its number).
    QVariant colValueAt(int c) const;
    int listColIndex(const QString& key) const;
    bool listColHidden(int c) const;
    void setListColHidden(int c, bool hidden);
    void setListColPosition(int c, int position);
    int listRow() const;

    QString m_className;
    FlexGrid* m_grid;
    struct ListColumn {
        QString key;
        bool hidden = false;
    };
    std::vector<ListColumn> m_layout; // while there is no grid
    int m_listRow = -1;               // while there is no grid
    int m_mode = ddrsUnknown;
    ado::RecordsetPtr m_rsBound, m_rsList;
    int m_columns = 1;
    QStringList m_colKeys{QString()}, m_colFormats{QString()};
    QString m_separator = QStringLiteral(";");
    QString m_boundColumn, m_dataField, m_columnList, m_captions, m_captionsLGS;
    QString m_filter, m_selectableFilter;
    bool m_allowNull = false;
    int m_maxItems = 25;
    int m_cursorCol = 0;
    mutable int m_firstVisible = -1;
    // The bound column's lookup by name, kept while the texts it was found
    // by stay the same.
    struct BoundAt {
        QString column, key;
        int index = -1;
    };
    mutable BoundAt m_boundAt;
    FormUnloadWatch m_unloadWatch{[this] {
        if (m_mode != ddrsUnknown)
            Clear();
    }};
};
