#pragma once

// The product entry of the purchase order window: the order kind (a stock
// order, or a non-stock or own-use one) and what it makes of the delivery
// and products pages, the product list, the quick find over the lines and
// the freight box.
//
// Owns the order kind; the widgets stay the window's.

#include <QString>

#include <memory>

class FlexGrid;
class QObject;
class frmPurchOrders;

class clsPurchOrderProducts {
public:
    explicit clsPurchOrderProducts(frmPurchOrders& form);
    ~clsPurchOrderProducts();

    // Connects the entry row's events (once, when the window is built).
    void WireProducts();

    // Applies the Non-Stock and Own Use boxes: the kind, the summary's
    // warehouse line, the totals shown and the entry row.
    void ApplyNonStockMode();
    // 1 for a non-stock or own-use order, else 0.
    int NonStock() const { return mlngNonStock; }
    void setNonStock(int Kind) { mlngNonStock = Kind; }

    void zqddProduct_Click();
    void zqtxtProduct_Change();
    void zqnoFreightCost_KeyDown(int KeyCode);
    void zqnoFreightCost_Validate();

    // The line of the grid the quick find lands on: the whole product code,
    // else the first product code, supplier's code or product name (in this
    // order) that begins with the text, letter case ignored; -1 for none.
    static int FindLine(const FlexGrid& Grid, const QString& Text);

private:
    frmPurchOrders& m_form;
    int mlngNonStock = 0;
    std::unique_ptr<QObject> m_freightWatch;
};
