// The parts of the purchase order window whose work lands later: until
// then a page may always be left and the others change nothing.

#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/clsPurchOrderProducts.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"

bool clsPurchOrderPages::ValidatePage(const QString&, bool) { return true; }

bool clsPurchOrderPages::ValidateAllPages(bool) { return true; }

void clsPurchOrderPages::PopulateSuppliers(const QString&, bool) {}

void clsPurchOrderPages::PopulateContacts() {}

void clsPurchOrderProducts::ApplyNonStockMode() {}

bool clsPurchOrderSave::SaveOrder(bool) { return false; }

void clsPurchOrderSave::WriteOrderLines() {}
