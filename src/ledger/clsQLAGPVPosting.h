#pragma once

// Writes one stock-value voucher into the accounting product's interface
// tables: balanced pairs of rows, cost of sales (type 901) against stock
// (type 900) for an invoice or credit note, or a movement type's account
// against stock for a stock count or a manual movement.

#include "ledger/modPostingInterface.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>

class clsQLAGPVPosting {
public:
    // Parent: the calling window (an IStockLedgerOwner where values are
    // needed). GPVPostingType 1 cost of sales, 2 stock movement; PostingType
    // 1 invoice side, 2 credit-note side.
    void WriteHeader(QObject* Parent, int GPVPostingType, const QDate& BookDate, const QString& VoucherNumber,
                     const QString& BookText, int PostingType);
    // The cost-of-sales pairs of an invoice (OrderLines) or of a credit note
    // (ReturnLines, matched to the customer's invoiced OrderLines).
    void WriteCostOfSales(ado::Recordset* OrderLines, ado::Recordset* ReturnLines);
    // A stock count (empty ProductCode, count lines in rs) or one movement.
    void WriteStockMovement(int MoveType, const QString& ProductCode, Money QtyIn, Money QtyOut, Money ValueIn,
                            Money ValueOut, ado::Recordset* rs);
    // One pair: movement-type account on the current side, stock on the other.
    void PostStockMovement(int MoveType, const QString& ProductCode, Money Value);

    int32_t VoucherId() const { return m_voucherId; }

private:
    void WriteLine(const QString& account, Money value, const QVariant& costCentre, const QVariant& project);
    Money StockValue(const QString& productCode, Money quantity);
    void OpenDetail();
    void SendDetail();
    QString AnalysisRule(const QString& account);

    QPointer<QObject> m_parent;
    bool m_hasParent = false;
    int m_gpvPostingType = 0;
    int m_postingType = 0;  // after the header also the side of the next row: 1 "D", 2 "C"
    int32_t m_voucherId = 0;
    QString m_bookText;
    QString m_currency;
    int m_detailId = 0;
    ado::RecordsetPtr m_detail;
    modPostingInterface::DetailColumns m_detailColumns;
    // Each account's analysis rule, read once for the lines of this posting
    // (one object per save, inside its transaction).
    QHash<QString, QString> m_analysisRules;
};
