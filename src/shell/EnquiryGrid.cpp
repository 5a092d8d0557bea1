/*
 * Turns a search's recordset into a laid-out list in a FlexGrid. Bind switches painting off and
 * attaches the rows, Layout moves, captions and hides the columns that binding made, and grouping
 * and date marks then work on the rows. EndLayout switches painting on again and is needed after a
 * failure too. The column table belongs to the caller; of the layout, only the number of frozen
 * columns is kept here between calls.
 */
#include "shell/EnquiryGrid.h"

#include <algorithm>

#include "controls/binding/DataBindingSource.h"
#include "core/modGraphics.h"
#include "services/clsLanguage.h"
#include "shell/clsListGrid.h"

EnquiryGrid::Column EnquiryGrid::MakeColumn(const char* key, const char* captionKey, const char* english,
                                            const char* group, const QString& format, int alignment, bool hidden)
{
    Column c;
    c.key = QString::fromLatin1(key);
    c.captionKey = QString::fromLatin1(captionKey);
    c.english = QString::fromUtf8(english);
    c.group = QString::fromLatin1(group);
    c.format = format;
    c.alignment = alignment;
    c.hidden = hidden;
    return c;
}

EnquiryGrid::Group EnquiryGrid::MakeGroup(const char* id, const QString& caption, bool shown)
{
    Group g;
    g.id = QString::fromLatin1(id);
    g.caption = caption;
    g.shown = shown;
    return g;
}

std::vector<EnquiryGrid::Column> EnquiryGrid::ProductColumns()
{
    std::vector<Column> columns{
        MakeColumn("Product_Group_Name", "LitProductGroup", "Product Group"),
        MakeColumn("Product_Code", "LitProductCodeShort", "Product"),
        MakeColumn("Product_Name", "LitProductName", "Product Name"),
        MakeColumn("Status", "LitStatus", "Status"),
    };
    // Index 3 is the Status row above, so a row put in before it changes the index needed here.
    // These texts are translated at this call, while the column captions are translated by Layout.
    columns[3].codeNames = {{QStringLiteral("1"), lgs(QStringLiteral("LitStatusActive"), QStringLiteral("Active"))},
                            {QStringLiteral("2"), lgs(QStringLiteral("LitStatusInactive"), QStringLiteral("Inactive"))}};
    return columns;
}

EnquiryGrid::EnquiryGrid(FlexGrid* grid, DataBindingSource* source, QObject* parent)
    : QObject(parent ? parent : grid), m_grid(grid), m_source(source), m_list(new clsListGrid(grid, this))
{
    grid->setEditable(0);
    grid->setSelectionSetting(FlexGrid::SelectionByRow);
    grid->setMergeCompare(2);
    ApplyColours();
}

ado::RecordsetPtr EnquiryGrid::Recordset() const { return m_source ? m_source->Recordset() : ado::RecordsetPtr(); }

void EnquiryGrid::Bind(const ado::RecordsetPtr& rs, const QString& sort)
{
    m_grid->setRedraw(false);
    // The sort is set before the grid is bound, so the grid takes the rows in their final order.
    if (rs && !sort.isEmpty())
        rs->setSort(sort);
    if (m_source)
        m_source->setRecordset(rs);
    m_grid->setDataSource(rs);
}

void EnquiryGrid::Detach()
{
    // The header row count is read before unbinding and put back after it, with at least one row.
    // The rows are set first because fixed rows must be among the existing ones.
    const int fixed = m_grid->fixedRows();
    m_grid->setDataSource(std::shared_ptr<ado::Recordset>());
    m_grid->setRows(std::max(fixed, 1));
    m_grid->setFixedRows(std::max(fixed, 1));
}

void EnquiryGrid::EndLayout() { m_grid->setRedraw(true); }

void EnquiryGrid::ApplyColours()
{
    const QColor green = modGraphics::ToQColor(modGraphics::GetColourGreen());
    m_grid->setBackColorAlternate(modGraphics::ToQColor(modGraphics::GetColourLightYellow()));
    m_grid->setBackColorFrozen(green);
    m_grid->setBackColorFrozenAlternate(green);
}

int EnquiryGrid::Layout(const std::vector<Column>& columns, const std::vector<Group>& groups)
{
    FlexGrid& g = *m_grid;
    const int headers = g.fixedRows();
    g.setMergeCells(FlexGrid::MergeFixedOnly);
    // No more columns are frozen than exist: 3 wanted with 2 bound gives 2.
    g.setFrozenCols(std::min(m_frozen, g.cols()));
    if (headers > 0)
        g.setMergeRow(0, true);
    const auto groupOf = [&](const QString& id) -> const Group* {
        if (id.isEmpty())
            return nullptr;
        for (const Group& gr : groups)
            if (gr.id == id)
                return gr.shown ? &gr : nullptr;
        return nullptr;
    };
    int pos = 0;
    for (const Column& column : columns) {
        // A key the recordset lacks takes up no position. For A, B and C with B missing, A goes to
        // 0, C to 1, and the result is 1.
        int c = g.colIndex(column.key);
        if (c < 0)
            continue;
        if (!column.placed) {
            g.setColHidden(c, true);
            continue;
        }
        // Moving a column shifts the ones it passes, so each key is looked up afresh and the
        // columns left of pos are final.
        g.setColPosition(c, pos);
        c = pos++;
        g.setMergeCol(c, true);
        const QString caption = lgs(column.captionKey, column.english);
        // The same text in every header row lets the column's header cells merge into one. Group
        // captions overwrite row 0 afterwards.
        for (int r = 0; r < headers; ++r)
            g.setTextMatrix(r, c, caption);
        if (column.alignment >= 0)
            g.setColAlignment(c, column.alignment);
        g.setColFormat(c, column.format);
        g.setColHidden(c, column.hidden);
        if (!column.codeNames.empty())
            g.setColCodeNames(c, column.codeNames);
    }
    // Group captions across their columns, centred.
    if (headers > 1) {
        // Groups need a second header row, or their caption would replace the column's own.
        // Neighbours in one group get equal text in row 0 and so merge; a group not shown leaves
        // the column's caption there.
        for (int c = 0; c < pos; ++c) {
            const Group* gr = groupOf([&] {
                for (const Column& column : columns)
                    if (column.placed && column.key.compare(g.colKey(c), Qt::CaseInsensitive) == 0)
                        return column.group;
                return QString();
            }());
            if (!gr)
                continue;
            g.setTextMatrix(0, c, gr->caption);
            g.setCell(FlexGrid::CellAlignment, 0, c, 0, c, int(FlexGrid::AlignCenterCenter));
        }
    }
    // The placed columns fill 0 to pos - 1, so the rest are fields outside the table and columns
    // not placed.
    for (int c = pos; c < g.cols(); ++c) {
        g.setColHidden(c, true);
        if (headers > 0)
            g.setTextMatrix(0, c, QString());
    }
    return pos - 1;
}

void EnquiryGrid::GroupCollapsed(int lastGroupCol)
{
    FlexGrid& g = *m_grid;
    const QColor green = modGraphics::ToQColor(modGraphics::GetColourLightGreen());
    // Earlier group rows are removed first, so that a repeated call does not add a second set.
    g.subtotal(FlexGrid::SubtotalClear);
    // The group rows come light green in every column.
    g.subtotal(FlexGrid::SubtotalNone, lastGroupCol, -1, green);
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r))
            g.setIsCollapsed(r, FlexGrid::OutlineCollapsed);
}

void EnquiryGrid::MarkDatesBefore(const QString& key, const QDate& today)
{
    FlexGrid& g = *m_grid;
    const int col = g.colIndex(key);
    if (col < 0)
        return;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.isSubtotal(r))
            continue;
        // The stored value, not the text shown.
        const QDate d = QDate::fromString(g.textMatrix(r, col).left(10), Qt::ISODate);
        // Black is written too, so marking again clears an old red. A date equal to today is
        // black.
        if (d.isValid())
            g.setCell(FlexGrid::CellForeColor, r, col, r, col, d < today ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
}

bool EnquiryGrid::ToggleGroupRow(FlexGrid& g, int row)
{
    // Header rows, -1 and rows past the end are refused before the grid is asked about them.
    if (row < g.fixedRows() || row >= g.rows() || !g.isSubtotal(row))
        return false;
    g.setIsCollapsed(row, g.isCollapsed(row) == FlexGrid::OutlineCollapsed ? FlexGrid::OutlineExpanded
                                                                           : FlexGrid::OutlineCollapsed);
    return true;
}

QString EnquiryGrid::ResultText(int records)
{
    if (records > 0)
        return lgs(QStringLiteral("MsgSearchComplete"), QStringLiteral("Search complete, %1 record(s) found."), tsNone,
                   QString::number(records));
    return lgs(QStringLiteral("MsgNoRecords"), QStringLiteral("No records found."));
}
