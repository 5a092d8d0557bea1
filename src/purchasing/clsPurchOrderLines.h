#pragma once

// The lines and totals of the purchase order window: the line grid's layout
// and content, the recalculation of the totals and of a goods receipt, and
// what that recalculation found (ReceiptStatus 200 every line fulfilled,
// 201 some quantity to follow; GoodsReceived a quantity received now).

class frmPurchOrders;

class clsPurchOrderLines {
public:
    explicit clsPurchOrderLines(frmPurchOrders& form) : m_form(form) {}

    // Lays out and empties the line grid.
    void SetupLinesGrid();
    // Totals, receipt status and the flags the save follows.
    void RecalcTotals();
    // Data rows of the line grid.
    int LineCount() const;

    int ReceiptStatus() const { return mlngReceiptStatus; }
    void setReceiptStatus(int status) { mlngReceiptStatus = status; }
    bool GoodsReceived() const { return mblnGoodsReceived; }
    void setGoodsReceived(bool on) { mblnGoodsReceived = on; }
    bool PostGRNI() const { return mblnPostGRNI; }
    bool StockReceipt() const { return mblnStockReceipt; }
    bool NoInventoryAccount() const { return mblnNoInventoryAccount; }
    void setNoInventoryAccount(bool on) { mblnNoInventoryAccount = on; }
    bool FirstReceipt() const { return mblnFirstReceipt; }
    // Lines, receipt or completion box changed since the last save or cancel.
    bool OrderChanged() const { return mblnOrderChanged; }
    void setOrderChanged(bool on) { mblnOrderChanged = on; }

private:
    frmPurchOrders& m_form;
    int mlngReceiptStatus = 0;
    bool mblnGoodsReceived = false;
    bool mblnPostGRNI = false;
    bool mblnStockReceipt = false;
    bool mblnNoInventoryAccount = false;
    bool mblnFirstReceipt = false;
    bool mblnOrderChanged = false;
};
