#pragma once

// The lines of a sales order delivery and their totals: the lines grid (22
// keyed columns over a filler row), each line's value, VAT (per rate
// through the VAT calculator) and weight, the freight of the weight from
// the freight bands, the delivery's total VAT code, and the lines recordset
// the save writes.
//
// Owns: the VAT calculator, the lines recordset, the freight bands and the
// flags of the lines (prices with VAT, freight typed by the user, lines
// changed since the last save, the round trip to the product search).
// Knows no other widget than its grid: what the totals show is the window's.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>

#include <functional>
#include <memory>

class FlexGrid;
class clsCalcVAT;

class clsSalesOrderLines {
public:
    clsSalesOrderLines();
    ~clsSalesOrderLines();
    clsSalesOrderLines(const clsSalesOrderLines&) = delete;
    clsSalesOrderLines& operator=(const clsSalesOrderLines&) = delete;

    // The lines grid, once the window has made it.
    void setGrid(FlexGrid* grid) { m_grid = grid; }
    FlexGrid& grid() const { return *m_grid; }

    // --- the grid -----------------------------------------------------------------------
    // The filler row (the grid's last row); lines are the rows 1 .. filler - 1.
    int fillerRow() const;
    bool hasColumns() const;
    // The cell text of a line by column key.
    QString text(int Row, const QString& Key) const;
    // Quantity, discount and comments; the price of a line that allows an order price.
    bool isCellEditable(int Row, int Col) const;
    // Grey text for a quantity of exactly "0", else window text.
    void paintLineText(int Row);
    // The current line's tint (its current cell untinted).
    void tintLine(int Row, bool On);

    // --- totals --------------------------------------------------------------------------
    struct Totals {
        Money lines, weight, freight;
        bool freightWorkedOut = false; // the freight comes from a weight (0 included)
    };
    // Works out and writes every line's value, VAT and weight; with
    // AutoFreight, the freight of the running weight after each weighed line.
    Totals calculate(const std::function<Money(Money)>& AutoFreight);
    // The document's VAT with the freight, after calculate.
    Money totalVAT(Money Freight);
    // The freight of a weight by the bands (0 above the highest or without bands).
    Money bandFreight(Money Weight, bool Internal) const;
    // The company's bands, sorted by weight.
    void loadFreightCharges();
    void setFreightCharges(ado::RecordsetPtr Bands) { m_freightCharges = std::move(Bands); }
    ado::RecordsetPtr freightCharges() const { return m_freightCharges; }
    // The one VAT code of the lines with a quantity; empty when they differ.
    QString commonVATCode() const;

    // --- VAT calculator and the lines recordset --------------------------------------------
    // The calculator (made on first use); the window's CalcVAT refers to it.
    clsCalcVAT& vat();
    std::unique_ptr<clsCalcVAT>& vatHolder() { return m_vat; }
    // Binds the calculator to the delivery's stored VAT rows.
    void refreshVAT(const QString& Company, const QString& OrderNumber, int OrderSubId);
    // The lines recordset; the window's mrsOrderSubLines refers to it.
    ado::RecordsetPtr& recordsHolder() { return m_records; }
    const ado::RecordsetPtr& records() const { return m_records; }
    void setRecords(ado::RecordsetPtr Records) { m_records = std::move(Records); }
    // An empty lines recordset for a new delivery.
    void openEmptyRecords();

    // --- flags ---------------------------------------------------------------------------------
    bool pricesIncVAT() const { return m_pricesIncVAT; }
    void setPricesIncVAT(bool On) { m_pricesIncVAT = On; }
    bool freightEdited() const { return m_freightEdited; }
    void setFreightEdited(bool On) { m_freightEdited = On; }
    bool linesChanged() const { return m_linesChanged; }
    void setLinesChanged(bool On) { m_linesChanged = On; }
    // A product added from the search box: Return in its quantity goes back there.
    bool addedFromSearch() const { return m_addedFromSearch; }
    void setAddedFromSearch(bool On) { m_addedFromSearch = On; }
    // The grid hands the focus back to the search box once it gets it.
    bool returnToSearch() const { return m_returnToSearch; }
    void setReturnToSearch(bool On) { m_returnToSearch = On; }

private:
    FlexGrid* m_grid = nullptr;
    std::unique_ptr<clsCalcVAT> m_vat;
    ado::RecordsetPtr m_records;
    ado::RecordsetPtr m_freightCharges;
    bool m_pricesIncVAT = false;
    bool m_freightEdited = false;
    bool m_linesChanged = false;
    bool m_addedFromSearch = false;
    bool m_returnToSearch = false;
};
