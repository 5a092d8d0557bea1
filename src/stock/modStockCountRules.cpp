/*
 * Turns the count sheet's status, sort choice, filters and cell position into sort and filter
 * text, the next entry cell and a yes or no for header presses. Nothing is kept between calls.
 * SheetKeys is indexed by grid column, so its order must match SheetColumn.
 */
#include "stock/modStockCountRules.h"

namespace modStockCountRules {

const char* const SheetKeys[8] = {"Product_Group_Name", "Product_Code", "Product_Name",     "Book_Stock",
                                  "Physical_Stock",     "Stock_Adjustment", "Adjustment_Value", "Comments"};

// Status 4 with column 5 and order 2 gives "[Stock_Adjustment] Desc, [Product_Group_Name] Asc,
// [Product_Code] Asc".
QString SortText(int status, int& sortCol, int sortOrder)
{
    QString sort;
    const bool descending = sortOrder == 2;
    if (status == 4) {
        if (descending) {
            if (sortCol >= 1 && sortCol <= ColComments)
                sort = u'[' + QLatin1String(SheetKeys[sortCol]) + QStringLiteral("] Desc");
            else if (sortCol == 0)
                sort = QStringLiteral("[Product_Group_Name] Desc, [Product_Code] Asc");
        } else if (sortCol < 0) {
            // Written back before the test below, so the default sort also gets the group and code
            // fallback.
            sortCol = ColAdjustment;
            sort = QStringLiteral("Stock_Adjustment Asc");
        } else if (sortCol <= ColComments) {
            sort = u'[' + QLatin1String(SheetKeys[sortCol]) + QStringLiteral("] Asc");
        }
    }
    // Figure columns fall back to group and code; the group column descending has its own.
    if (status == 3 || sortCol > 2 || (sortCol == 0 && !descending)) {
        if (!sort.isEmpty())
            sort += QStringLiteral(", ");
        sort += QStringLiteral("[Product_Group_Name] Asc, [Product_Code] Asc");
    }
    return sort;
}

QString FilterText(int groupId, int status, bool adjustOnly, bool stockOnly)
{
    QString filter;
    if (groupId != 0)
        filter = QStringLiteral("Product_Group_Id = ") + QString::number(groupId);
    if (status == 4 && adjustOnly)
        filter += filter.isEmpty() ? QStringLiteral("Stock_Adjustment <> 0") : QStringLiteral(" And Stock_Adjustment <> 0");
    // The filter so far is repeated in both Or branches; group 7 gives "(Product_Group_Id = 7 And
    // Book_Stock <> 0) Or (Product_Group_Id = 7 And Physical_Stock <> 0)".
    if (stockOnly) {
        if (filter.isEmpty())
            filter = QStringLiteral("Book_Stock <> 0 Or Physical_Stock <> 0");
        else
            filter = u'(' + filter + QStringLiteral(" And Book_Stock <> 0) Or (") + filter
                     + QStringLiteral(" And Physical_Stock <> 0)");
    }
    return filter;
}

// Comments is a stop only in rows with a figure: Tab enters it from Physical, and moving back
// enters it from the row below.
EntryMove NextEntryCell(int row, int col, bool backwards, bool tab, int firstDataRow, int lastRow,
                        const std::function<bool(int row)>& hasFigure)
{
    EntryMove m;
    if (!backwards) {
        if (row >= lastRow) {
            m.toClose = true;
            return m;
        }
        if (tab && col == ColPhysical && hasFigure(row)) {
            m.row = row;
            m.col = ColComments;
            return m;
        }
        m.row = row + 1;
        m.col = ColPhysical;
        return m;
    }
    if (col == ColComments) {
        m.row = row;
        m.col = ColPhysical;
        return m;
    }
    if (row <= firstDataRow) {
        m.toClose = true;
        return m;
    }
    m.row = row - 1;
    m.col = hasFigure(m.row) ? ColComments : ColPhysical;
    return m;
}

// Columns 0 to 2 accept both header rows; 3 to 6 accept only the lower one.
bool HeaderPressAccepted(int status, int row, int col)
{
    if (status == 3 || col < 0 || col >= ColComments)
        return false;
    return col <= ColName || row == 1;
}

} // namespace modStockCountRules
