// The parts of the purchase order window whose work lands later: until
// then a page may always be left and the save saves nothing.

#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"

bool clsPurchOrderPages::ValidatePage(const QString&, bool) { return true; }

bool clsPurchOrderPages::ValidateAllPages(bool) { return true; }

bool clsPurchOrderSave::SaveOrder(bool) { return false; }

void clsPurchOrderSave::WriteOrderLines() {}
