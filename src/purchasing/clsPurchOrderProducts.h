#pragma once

// The product list of the purchase order window: the products a line can be
// added from and the entry row of a non-stock or own-use order.

class frmPurchOrders;

class clsPurchOrderProducts {
public:
    explicit clsPurchOrderProducts(frmPurchOrders& form) : m_form(form) {}

    // The entry row for the order kind (product list, or supplier's code and description).
    void ApplyNonStockMode();

private:
    frmPurchOrders& m_form;
};
