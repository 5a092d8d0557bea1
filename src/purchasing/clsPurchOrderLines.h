#pragma once

// The lines and totals of the purchase order window: the line grid's layout
// and content, the recalculation of the totals and of a goods receipt, and
// what that recalculation found (ReceiptStatus 200 every line fulfilled,
// 201 some quantity to follow; GoodsReceived a quantity received now).

#include "purchasing/modPurchOrderLines.h"

#include <QString>

#include <memory>

class FlexGrid;
class QObject;
class frmPurchOrders;

class clsPurchOrderLines {
public:
    explicit clsPurchOrderLines(frmPurchOrders& form);
    ~clsPurchOrderLines();

    // Connects the grid's events and the Add button (once, when the window is built).
    void WireGrid();

    // Lays out and empties the line grid.
    void SetupLinesGrid();
    // Totals, receipt status and the flags the save follows.
    void RecalcTotals();
    // Data rows of the line grid.
    int LineCount() const;

    // Adds the entry row's product or free text as a line.
    void cmdAdd_Click();
    bool CanEditCell(int Row, int Col) const;
    // Selects the first editable cell from StartCol of Row on, then from the
    // start of each following line.
    void MoveToNextEditableCell(int StartCol, int Row);
    // Removes the current line (no recalculation).
    void DeleteCurrentLine();
    // Checks the editor's text of a cell; may rewrite it (the price rounded).
    bool ValidateLineCell(int Row, int Col, bool ShowMessages);

    // --- grid events ---------------------------------------------------------------
    void BeforeEdit(int Row, int Col, bool& Cancel);
    void StartEdit(int Row, int Col);
    void KeyPressEdit(int Col, int& KeyAscii);
    void KeyDownEdit(int Row, int Col, int& KeyCode, int Shift);
    void ValidateEdit(int Row, int Col, bool& Cancel);
    void AfterEdit(int Row, int Col);
    void KeyDown(int& KeyCode, int Shift);
    void BeforeRowColChange(int NewRow, int NewCol, bool& Cancel);
    void AfterRowColChange(int OldRow, int NewRow);
    void GotFocus();
    void LostFocus();
    // Tints the line (its current cell untinted unless read-only), or clears it.
    void HighlightLine(int Row, bool On);

    // The layout the grid was last set up with.
    const purchlines::LinesLayout& Layout() const { return m_layout; }
    // A cell by column key, and its number (regional format, empty as 0).
    QString Cell(int Row, const QString& Key) const;
    void setCell(int Row, const QString& Key, const QString& Text);
    Money CellAmount(int Row, const QString& Key) const;
    // An amount as the cells hold it (regional format, no trailing zeros).
    QString AmountText(Money m) const { return amountText(m); }

    int ReceiptStatus() const { return mlngReceiptStatus; }
    void setReceiptStatus(int status) { mlngReceiptStatus = status; }
    bool GoodsReceived() const { return mblnGoodsReceived; }
    void setGoodsReceived(bool on) { mblnGoodsReceived = on; }
    bool PostGRNI() const { return mblnPostGRNI; }
    bool StockReceipt() const { return mblnStockReceipt; }
    bool NoInventoryAccount() const { return mblnNoInventoryAccount; }
    void setNoInventoryAccount(bool on) { mblnNoInventoryAccount = on; }
    bool FirstReceipt() const { return mblnFirstReceipt; }
    void setFirstReceipt(bool on) { mblnFirstReceipt = on; }
    // Lines, receipt or completion box changed since the last save or cancel.
    bool OrderChanged() const { return mblnOrderChanged; }
    void setOrderChanged(bool on) { mblnOrderChanged = on; }

private:
    FlexGrid& grid() const;
    // setCell by column index (none for -1).
    void writeCell(int Row, int Col, const QString& Text);
    bool nonStock() const;
    bool readOnly() const;
    struct Separators {
        QChar decimal, group;
    };
    static Separators separators();
    QString amountText(Money m) const;
    static QString amountText(Money m, QChar decimal);
    Money amountOf(const QString& text) const;
    static Money amountOf(const QString& text, Separators sep);
    int message(const QString& prompt, int buttons) const;

    // Tab moves between cells, or leaves the grid, by the current cell.
    void setTabBehaviour();

    frmPurchOrders& m_form;
    purchlines::LinesLayout m_layout;
    std::unique_ptr<QObject> m_focusWatch;
    int mlngReceiptStatus = 0;
    bool mblnGoodsReceived = false;
    bool mblnPostGRNI = false;
    bool mblnStockReceipt = false;
    bool mblnNoInventoryAccount = false;
    bool mblnFirstReceipt = false;
    bool mblnOrderChanged = false;
};
