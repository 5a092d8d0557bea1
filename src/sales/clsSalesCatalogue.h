#pragma once

// The product catalogue of a sales order delivery: every product that may
// be sold with the price of the customer's band, by pick group and product
// group, in the catalogue grid; its sorting and the user's sort preference,
// the row painted as current and the scroll tip.
//
// Owns: the sort key chosen in this window, the painted current row, and
// the texts a load keeps for the next one while the cached rows they come
// from stay unchanged. Knows no other widget than its grid.

#include <QString>

#include <functional>

class FlexGrid;

namespace ado {
class Recordset;
}

class clsSalesCatalogue {
public:
    using Trace = std::function<void(const QString&)>;
    explicit clsSalesCatalogue(Trace TraceLine);
    clsSalesCatalogue(const clsSalesCatalogue&) = delete;
    clsSalesCatalogue& operator=(const clsSalesCatalogue&) = delete;

    void setGrid(FlexGrid* grid) { m_grid = grid; }
    FlexGrid& grid() const { return *m_grid; }

    // Fills the grid with the products for sale at the prices of Band; with
    // EveryProduct also the inactive and unsaleable ones, hidden. Sorts by
    // the stored preference (the product code when none).
    void load(const QString& Band, bool EveryProduct);
    // What a load reads once (prices of the band, product groups, the
    // products' texts, field positions).
    struct Lookups;
    // Writes data row Row from the current product; PickGroup is the
    // product's pick-group detail row or nothing.
    void writeRow(int Row, ado::Recordset& Products, Lookups& Lookups, ado::Recordset* PickGroup);

    void sort(const QString& Key);
    // A header click: sorts by the product code or name (and takes it as the
    // window's key); false for another column.
    bool sortByColumn(int Col);
    // The key chosen in this window (empty until a header click).
    QString sortBy() const { return m_sortBy; }
    void setSortBy(const QString& Key) { m_sortBy = Key; }
    // The user's stored preference.
    static QString storedSortBy();
    static void storeSortBy(const QString& Key);

    // Moves the current row's tint; the product code of the new row (empty when none).
    QString rowChange(int OldRow, int NewRow);
    int currentRow() const { return m_currentRow; }
    // The visible texts up to the product code, " - " between them.
    QString scrollTip(int Row) const;

private:
    FlexGrid* m_grid = nullptr;
    Trace m_trace;
    QString m_sortBy;
    int m_currentRow = -1;
};
