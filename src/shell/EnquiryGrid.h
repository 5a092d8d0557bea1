#pragma once

// The result grid of an enquiry window: a FlexGrid bound to the search's
// recordset through the window's binding source, with the list grid
// behaviour (clsListGrid: sorting, sort arrow, header rule, double click,
// value hook, position memory) and the layout of the window's column table.
//
// The column table gives, in display order, each column's key (a field name
// in any case), caption (language key and English), group, format,
// alignment, whether it is hidden at this layout, and its id-to-text pairs.
// Layout places the columns from the left, writes each caption into every
// header row with merging, the captions of the groups shown centred across
// their columns in row 0 (a column without a group merges its two captions),
// and hides every other column with its row-0 text emptied. A column that is
// not placed is hidden where it is.

#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class DataBindingSource;
class clsListGrid;

class EnquiryGrid : public QObject {
    Q_OBJECT
public:
    struct Column {
        QString key, captionKey, english;
        QString group;  // a group's id, empty for none
        QString format;
        int alignment = -1; // FlexGrid::Alignment, -1: the grid's default
        bool hidden = false;
        bool placed = true;
        FlexGrid::CodeNames codeNames;
    };
    struct Group {
        QString id, caption; // the caption as shown (translated)
        bool shown = true;
    };

    // A row of a column table (captions by language key and English text).
    static Column MakeColumn(const char* key, const char* captionKey, const char* english, const char* group = "",
                             const QString& format = {}, int alignment = -1, bool hidden = false);
    static Group MakeGroup(const char* id, const QString& caption, bool shown = true);
    // The columns a list of products starts with: group, code, name and
    // status (1 Active, 2 Inactive).
    static std::vector<Column> ProductColumns();

    EnquiryGrid(FlexGrid* grid, DataBindingSource* source, QObject* parent = nullptr);

    FlexGrid* Grid() const { return m_grid; }
    clsListGrid* List() const { return m_list; }
    ado::RecordsetPtr Recordset() const;

    // Sets the sort, hands the recordset to the binding source and binds the
    // grid; painting stays off until EndLayout.
    void Bind(const ado::RecordsetPtr& rs, const QString& sort);
    // Unbinds the grid (header rows only); the binding source keeps the result.
    void Detach();
    void EndLayout();

    // The colours of every list grid through the grid's row rules: frozen
    // cells green, alternate rows light yellow.
    void ApplyColours();
    // Frozen columns, set at each layout (once the bound columns exist).
    void SetFrozenCols(int cols) { m_frozen = cols; }
    // Places and captions the columns of the table; returns the last placed
    // position (-1 when none).
    int Layout(const std::vector<Column>& columns, const std::vector<Group>& groups = {});

    // One collapsed group row above each run of rows equal in the columns up
    // to `lastGroupCol`, light green.
    void GroupCollapsed(int lastGroupCol);
    // The dates of the column before `today` red, the others black; group
    // rows and rows without a date are left as they are.
    void MarkDatesBefore(const QString& key, const QDate& today);
    // Opens a collapsed group row or collapses an open one; false when the
    // row is no group row.
    static bool ToggleGroupRow(FlexGrid& grid, int row);

    // "Search complete, %1 record(s) found." or "No records found.".
    static QString ResultText(int records);

private:
    FlexGrid* m_grid;
    DataBindingSource* m_source;
    clsListGrid* m_list;
    int m_frozen = 0;
};
