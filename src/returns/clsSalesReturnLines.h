#pragma once

// The lines of a return and their totals: the return-lines grid (26 keyed
// columns over a blank last row), the reason and warehouse lists of its
// cells, each line's value, VAT (per rate through the VAT calculator) and
// weight, and the lines recordset the save writes.
//
// Owns: the VAT calculator, the lines recordset, the reasons and warehouses
// offered, the return's currency, invoice type and kind of price, the
// changed flag and the round trip to the product search. Knows no other
// widget than its grid: what the totals show is the window's.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>

#include <memory>

class FlexGrid;
class clsCalcVAT;

class clsSalesReturnLines {
public:
    clsSalesReturnLines();
    ~clsSalesReturnLines();
    clsSalesReturnLines(const clsSalesReturnLines&) = delete;
    clsSalesReturnLines& operator=(const clsSalesReturnLines&) = delete;

    // The lines grid, once the window has made it.
    void setGrid(FlexGrid* grid) { m_grid = grid; }
    FlexGrid& grid() const { return *m_grid; }

    // --- the grid -----------------------------------------------------------------------
    static constexpr int Columns = 26;
    bool hasColumns() const;
    // The blank last row; lines are the rows 1 .. blank - 1.
    int blankRow() const;
    // Lays the grid out once (nothing when it has its 26 columns already).
    void setUp();
    // The cell text of a line by column key.
    QString text(int Row, const QString& Key) const;
    void setText(int Row, const QString& Key, const QString& Text);
    // Quantity, comment, reason, order and invoice; the warehouse of goods.
    bool isCellEditable(int Row, int Col) const;
    // The nearest editable column of the row: left of Col, else right of it; -1 when none.
    int nearestEditableColumn(int Row, int Col) const;
    // Grey text for a quantity of exactly "0", else window text.
    void paintLineText(int Row);
    // The current line's tint (its current cell untinted), or none.
    void tintLine(int Row, bool On);
    // The first line of the product (exact code), -1 when none.
    int findLine(const QString& ProductCode) const;

    // --- reasons and warehouses -----------------------------------------------------------
    // The cached reasons by id and warehouses by id (only active ones
    // unless AllWarehouses), for the cells' lists.
    void loadLookups(bool AllWarehouses);
    const ado::RecordsetPtr& reasons() const { return m_reasons; }
    const ado::RecordsetPtr& warehouses() const { return m_warehouses; }

    // --- the invoice line of a line -------------------------------------------------------
    // Fills the line from the invoice line on the recordset's current row
    // (OrderFormatted its formatted order) and takes its currency and
    // invoice type for the return.
    void fillFromInvoiceLine(int Row, ado::Recordset& InvoiceLine, const QString& OrderFormatted);

    // --- totals --------------------------------------------------------------------------
    struct Totals {
        Money value, weight;
        // Valued lines with a VAT rate, with and without a gross price.
        bool grossLines = false, netLines = false;
        // The rate rows' VAT is the sum of the lines' inclusive VAT: every
        // valued line with a rate carries a gross price.
        bool vatIncluded() const { return grossLines && !netLines; }
    };
    // Works out and writes every line's value, VAT and weight; the VAT rows
    // are rebuilt from the lines.
    Totals calculate();
    // The return's VAT with the freight, after calculate.
    Money totalVAT(Money Freight, const Totals& Lines);
    // Rounds to 2 decimals, halves away from zero (see the unit).
    static Money round2(long double Value);
    // A line's value: inclusive from the gross price and the rate, else from the net price.
    static Money lineValue(Money Quantity, Money Price, Money Discount, const QVariant& Rate, Money Gross);

    // --- VAT calculator and the lines recordset --------------------------------------------
    clsCalcVAT& vat();
    std::unique_ptr<clsCalcVAT>& vatHolder() { return m_vat; }
    // Binds the calculator to the return's stored VAT rows (none for a new one).
    void refreshVAT(const QString& Company, const QString& ReturnNumber);
    ado::RecordsetPtr& recordsHolder() { return m_records; }
    const ado::RecordsetPtr& records() const { return m_records; }
    // An empty lines recordset for a new return.
    void openEmptyRecords();

    // --- the return's state ------------------------------------------------------------------
    bool pricesIncVAT() const { return m_pricesIncVAT; }
    void setPricesIncVAT(bool On) { m_pricesIncVAT = On; }
    QString currency() const { return m_currency; }
    int invoiceType() const { return m_invoiceType; }
    bool changed() const { return m_changed; }
    void setChanged(bool On) { m_changed = On; }
    // A product added from the search box: its committed quantity hands the focus back.
    bool addedFromSearch() const { return m_addedFromSearch; }
    void setAddedFromSearch(bool On) { m_addedFromSearch = On; }
    // The grid hands the focus on to the search box once it gets it.
    bool backToSearch() const { return m_backToSearch; }
    void setBackToSearch(bool On) { m_backToSearch = On; }

private:
    FlexGrid* m_grid = nullptr;
    std::unique_ptr<clsCalcVAT> m_vat;
    ado::RecordsetPtr m_records;
    ado::RecordsetPtr m_reasons, m_warehouses;
    QString m_currency;
    int m_invoiceType = 0;
    bool m_pricesIncVAT = false;
    bool m_changed = false;
    bool m_addedFromSearch = false;
    bool m_backToSearch = false;
};
