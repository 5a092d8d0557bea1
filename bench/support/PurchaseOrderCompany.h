#pragma once

// The generated company of the purchase order window's benchmarks: 2,000
// products, a ledger of 1,000,000 rows and 10,000 purchase orders, one per
// back end for the run, the session's user allowed to buy.

#include "GeneratedCompany.h"

#include <QString>

namespace ldxbench {

GeneratedCompany& purchaseOrderCompany(bool pg);

// The first authorised stock order of `lines` lines with nothing received;
// empty when the company has none.
QString authorisedOrderWithoutReceipts(GeneratedCompany& company, int lines);

} // namespace ldxbench
