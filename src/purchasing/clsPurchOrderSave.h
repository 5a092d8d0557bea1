#pragma once

// The save of the purchase order window: header, lines, receipt and
// postings in one transaction.

class frmPurchOrders;

class clsPurchOrderSave {
public:
    explicit clsPurchOrderSave(frmPurchOrders& form) : m_form(form) {}

    // Validates all pages and saves; true on success. CloseAfter closes the window.
    bool SaveOrder(bool CloseAfter);
    // Copies the line grid into the window's line recordset.
    void WriteOrderLines();

private:
    frmPurchOrders& m_form;
};
