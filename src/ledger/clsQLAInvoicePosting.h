#pragma once

// Writes one sales voucher, an invoice or a credit note, into the accounting
// product's invoice interface tables: a header naming the customer, a detail
// row per valued line plus one for freight, and one totals row.

#include "ledger/modPostingInterface.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <cstdint>

class clsQLAInvoicePosting {
public:
    // PostingType 1 invoice, 2 credit note. Checks, fixes the identifier and
    // sends the header row.
    void WriteHeader(int PostingType, const QString& Account, const QString& BookText, const QDate& BookDate,
                     const QString& VoucherNumber, const QString& Reference);
    // Invoice: a row per valued line of OrderLines. Credit note: a row per
    // valued line of ReturnLines (from its current row), on the revenue
    // account and analysis codes of the matching invoiced line of OrderLines.
    // Then the freight row; all rows sent in one batch.
    void WriteDetail(ado::Recordset* OrderLines, Money FreightAmountNet, const QString& FreightVATCode,
                     Money FreightVATAmount, ado::Recordset* ReturnLines);
    // DestinationType 0 inland, 1 another EC country, 2 outside the EC.
    void WriteTotals(int DestinationType, Money TotalGross, Money TotalVATAmount);

    int32_t VoucherId() const { return m_voucherId; }

private:
    void WriteLine(ado::Recordset& rs, const QString& account, Money netAmount, const QString& vatCode, Money vatAmount,
                   const QVariant& costCentre, const QVariant& project);
    QString TotalsVatCode(int destinationType);

    int m_postingType = 0;
    int32_t m_voucherId = 0;
    QString m_headerBookText;
    QString m_bookText;
    QString m_currency;
    int m_detailId = 0;
    ado::RecordsetPtr m_detail;
    modPostingInterface::DetailColumns m_detailColumns;
};
