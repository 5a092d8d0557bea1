#pragma once

// A calling window with a stock ledger for the stock-value posting: values
// quantities at a weighted average cost per product (2 decimals; 0 for a
// product without ledger rows) and records what it was asked.

#include "ledger/IStockLedgerOwner.h"

#include "platform/base/LdxError.h"

#include <QMap>
#include <QObject>
#include <QStringList>

namespace posttest {

class StockLedgerWindow : public QObject, public IStockLedgerOwner {
public:
    QMap<QString, Money> wac;
    QStringList asked;
    bool ledgerSet = true;

    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override
    {
        if (!ledgerSet)
            throw LdxError(91, QStringLiteral("StockLedger"), QStringLiteral("Object variable or With block variable not set"));
        asked << ProductCode + u' ' + Quantity.toPlainString();
        const auto it = wac.constFind(ProductCode);
        return it == wac.constEnd() ? Money() : Money::multiplyRound({Quantity, *it}, 2);
    }
};

} // namespace posttest
