#pragma once

// The pages' own state and checks of the purchase order window: whether a
// page may be left, the supplier and contact lists.

#include <QString>

class frmPurchOrders;

class clsPurchOrderPages {
public:
    explicit clsPurchOrderPages(frmPurchOrders& form) : m_form(form) {}

    // True when the page may be left; shows its own messages.
    bool ValidatePage(const QString& PageKey, bool SkipAccrualWarning);
    // Prepares and checks the four pages in order; true when all may be left.
    bool ValidateAllPages(bool SkipAccrualWarning);
    void PopulateSuppliers(const QString& Account, bool Refresh);
    void PopulateContacts();

private:
    frmPurchOrders& m_form;
};
