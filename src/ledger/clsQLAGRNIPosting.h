#pragma once

// Writes one goods-received-not-invoiced voucher when goods are received
// against a purchase order: the header with buyer and accrual account, a
// product row per received line, the freight row, the debits per stock
// account (in order of first appearance) and the freight expense, and one
// accrual credit that balances them in both currencies.

#include "ledger/modPostingInterface.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class clsQLAGRNIPosting {
public:
    void WriteHeader(const QString& SuppAccount, const QString& SuppCurrency, const QString& SuppAccrual,
                     const QString& Reference, const QString& Buyer, const QString& PONumber,
                     const QString& VoucherNumber, const QDate& VoucherDate);
    // PurchOrderLines: the order's lines with the new received quantities not
    // yet saved (OriginalValue of Received_Qty is what was received before).
    void WriteDetail(ado::Recordset* PurchOrderLines, Money Freight);

    int32_t VoucherId() const { return m_voucherId; }

    // "PO " + the order number as "00-000000".
    static QString BookText(const QString& poNumber);

private:
    struct AccountTotal {
        QString account;
        Money supplierAmount;
        Money homeAmount;
    };
    void WriteLine(const QString& debitOrCredit, const QString& account, Money supplierAmount, Money homeAmount,
                   const QVariant& costCentre, const QVariant& project);
    void WriteProductLine(const QString& productCode, const QString& description, Money unitPrice,
                          const QString& unitName, Money quantity, Money lineCost);
    Money ToHomeAmount(Money amount);

    QString m_suppAccount;
    QString m_suppAccrual;
    QString m_suppCurrency;
    QString m_poNumber;
    int32_t m_voucherId = 0;
    bool m_firstConversion = true;
    ado::RecordsetPtr m_detail;
    modPostingInterface::DetailColumns m_detailColumns;
    ado::RecordsetPtr m_products;
    int m_detailId = 0;
    int m_productId = 0;
};
