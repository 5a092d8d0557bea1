#pragma once

// VAT of an order sub or a return per VAT rate, kept as the document's VAT
// rows (Order_Sub_VAT or Return_VAT). Without VAT in the prices, VAT is
// rounded per rate: a line's VAT is the growth of the rounded VAT of its
// rate's running net, so the lines of a rate add up to the VAT of the rate's
// total. The freight bears the highest rate on the document.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class clsCalcVAT {
public:
    // TypeOfVAT values; other values leave the calculator inactive.
    static constexpr int32_t VATOrderSub = 1;
    static constexpr int32_t VATReturn = 2;

    // Binds the calculator to a document and opens its stored VAT rows on the
    // shared connection with the lock type. False (after a message) on an
    // error or an unknown type.
    bool RefreshData(int32_t TypeOfVAT, int32_t LockType, const QString& Company, const QString& OrderNumber,
                     int16_t OrderSubId, const QString& ReturnNumber);
    // Stamps the document's keys on every row and sends the rows' pending
    // changes (deletions included) within the caller's transaction.
    bool SaveData(const QString& OrderNumber, int16_t OrderSubId, const QString& ReturnNumber);
    // Stamps the order keys on every row without saving; false on an error.
    bool UpdateData(const QString& OrderNumber, int16_t OrderSubId);
    // Deletes every row (pending until SaveData) and resets the running
    // totals, the freight rate and the freight VAT.
    void Clear();
    // The document's VAT: the VAT of every row, plus the freight's VAT at the
    // highest rate.
    Money TotalVAT(Money Freight, bool PricesIncVAT, bool ClearTempFirst);
    // The VAT of an amount at a rate as the growth of the rate's rounded
    // running VAT.
    Money LineVAT(Money Net, float Rate);
    // The VAT part of a line priced with VAT: the rounded gross value minus
    // the line's net value (Null counts as 0).
    Money IncVAT(Money Quantity, Money Unit_Price_Gross, Money Discount, const QVariant& Line_Value) const;

    // Makes the row of the rate current, adding it when missing.
    void setRate(float NewRate);
    // Add to the current row's Net_Amount and VAT_Amount.
    void setNet(Money NewNet);
    void setVAT(Money NewVAT);

    float FreightRate() const { return msngFreightRate; }
    Money FreightAmount() const { return mcurFreightAmount; }
    // A clone of the VAT rows (null before RefreshData).
    ado::RecordsetPtr Clone() const;

private:
    struct RateTotal {
        float Rate;
        Money Net;
        Money VAT;
    };

    void ResetRateTotals();

    int32_t mlngTypeOfVAT = 0;
    ado::RecordsetPtr mrsVAT;
    // Running net and rounded VAT per rate, in order of first appearance.
    std::vector<RateTotal> mrsRateTotals;
    QString mstrReturnNumber;
    QString mstrOrderNumber;
    int16_t mintOrderSubId = 0;
    float msngFreightRate = 0;
    Money mcurFreightAmount;
    QString mstrCompany;
};
