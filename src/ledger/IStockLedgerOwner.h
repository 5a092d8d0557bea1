#pragma once

// What the stock-value posting needs of the window that calls it: the value
// of a quantity through the window's stock ledger (StockLedger.Value), the
// stock value at the product's current weighted average cost, rounded to 2
// decimals, 0 when the product has no ledger row. The sales-order,
// sales-returns and stock-movement windows implement it; the stock-count
// window does not and never needs it.

#include "platform/base/Money.h"

#include <QString>

class IStockLedgerOwner {
public:
    virtual ~IStockLedgerOwner() = default;
    // Raises when the window's stock ledger is not set.
    virtual Money StockLedgerValue(const QString& ProductCode, Money Quantity) = 0;
};
