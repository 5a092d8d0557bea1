// The price rows of the product editor: the product's sales prices by price
// band and start date.

#include "products/frmProductsPopup.h"

// The editor shows no price grid yet: the rows are always valid, nothing is
// saved and nothing has changed.
bool frmProductsPopup::ValidatePriceRows() { return true; }

bool frmProductsPopup::SaveProductPrices() { return true; }

bool frmProductsPopup::PriceRowsChanged() const { return false; }

void frmProductsPopup::StorePriceRows() {}

void frmProductsPopup::RestorePriceRows() {}
