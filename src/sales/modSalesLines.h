#pragma once

// The rules of the sales order window's product catalogue and lines grid
// that need no widgets: the catalogue's sort keys, the three-pass product
// search, the checks of a typed line value and the nearest editable cell.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace modSalesLines {

// The back colour of the current row of both grids (&H00BBGGRR): 35 % of
// the system highlight colour and 65 % of the window colour.
uint32_t CurrentRowTint();

// The catalogue's sort keys for sort column `sortBy`: pick group name,
// product group name, then the product code or the product name (the code
// never breaks ties of names).
QStringList CatalogueSortKeys(const QString& sortBy);

// The first row in [first, end) whose code equals the text, else whose code
// begins with it, else whose name begins with it, all ignoring case; -1
// when none (or for an empty text).
template <class Code, class Name>
int FindProduct(int first, int end, const QString& text, Code code, Name name)
{
    if (text.isEmpty())
        return -1;
    for (int r = first; r < end; ++r)
        if (code(r).compare(text, Qt::CaseInsensitive) == 0)
            return r;
    for (int r = first; r < end; ++r)
        if (code(r).startsWith(text, Qt::CaseInsensitive))
            return r;
    for (int r = first; r < end; ++r)
        if (name(r).startsWith(text, Qt::CaseInsensitive))
            return r;
    return -1;
}

// The check of a typed line value, by column key.
struct LineCheck {
    bool ok = true;
    QString messageKey, messageText; // "MsgFieldInvalid" / "MsgFieldRange" with their English
    QString captionKey, captionText; // the field's caption
};
// Checks `text` of column `key` (Ordered_Qty, Unit_Price_Net, Discount,
// Comments); a price or discount that is valid or out of range is rounded
// to 2 decimals, halves to even, in `text` (decimal separator `sep`).
LineCheck CheckLineText(const QString& key, QString& text, QChar sep);

// The maximum length of the editor of column `key` (0: no limit).
int LineEditMaxLength(const QString& key);
// A key typed into the editor of column `key` after the column's filter;
// 0 when it is dropped.
int FilterLineKey(const QString& key, int keyAscii);

// The column the cursor goes to when a move to (newRow, newCol) from
// (oldRow, oldCol) lands on a cell that cannot be edited; -1 when it stays.
int RedirectColumn(int oldRow, int oldCol, int newRow, int newCol, int cols,
                   const std::function<bool(int col)>& editable);

// The line numbers 1..n of lines with these product codes: by code as the
// catalogue sorts them (numbers by value before texts, texts ignoring
// case), lines of one product in their given order.
std::vector<int> LineNumbers(const QStringList& codes);

} // namespace modSalesLines
