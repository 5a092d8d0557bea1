/*
 * Keeps the VAT of one order or return as a recordset with a row per rate. RefreshData comes
 * first, as it opens the rows and sets the document type that SaveData and setRate branch on.
 * setRate then makes a rate's row current, and setNet and setVAT add to it. TotalVAT sums the rows
 * and puts freight on one of them, and SaveData stamps the keys and sends the changes. LineVAT
 * keeps running totals per rate between calls, which TotalVAT, SaveData and Clear reset.
 */
#include "ledger/clsCalcVAT.h"

#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/modPublic.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Rates are single precision wherever they are compared.
float RateOf(ado::Recordset& rs)
{
    // The cast lets a stored double such as 8.1 compare equal to the float 8.1; as doubles the two
    // differ.
    return float(rs.Fields(QStringLiteral("VAT_Rate")).Value().toDouble());
}

Money MoneyOf(ado::Recordset& rs, const QString& field)
{
    return modDatabase::NullToCurrency(rs.Fields(field).Value());
}

void SetMoney(ado::Recordset& rs, const QString& field, Money value)
{
    rs.Fields(field).setValue(QVariant::fromValue(value));
}

// Sets the key columns of a document on every row: the order keys when
// there is an order number to set, else the return number.
void StampKeys(ado::Recordset& rows, bool orderKeys, const QString& orderNumber, int16_t orderSubId,
               const QString& returnNumber)
{
    // MoveFirst raises an error on an empty recordset. The loop below ends past the last row, so
    // setRate must run again before setNet or setVAT.
    if (rows.RecordCount() == 0)
        return;
    rows.MoveFirst();
    while (!rows.Eof()) {
        if (orderKeys) {
            rows.Fields(QStringLiteral("Order_Number")).setValue(orderNumber);
            rows.Fields(QStringLiteral("Order_Sub_Id")).setValue(int(orderSubId));
        } else {
            rows.Fields(QStringLiteral("Return_Number")).setValue(returnNumber);
        }
        rows.Update();
        rows.MoveNext();
    }
}

// Shown, or raised while a transaction is open (the caller reports it after its rollback).
void ShowFailure(const QString& head, const LdxError& e)
{
    modPublic::ShowOrRaise(head + QStringLiteral("\r\n\r\nError '") + QString::number(e.number()) + QStringLiteral("': ")
                               + e.description(),
                           MessageRoutine::Exclamation, e.number(), QStringLiteral("clsCalcVAT"));
}

} // namespace

// With a batch LockType, edits and deletions wait in memory until SaveData sends them. An unknown
// type returns false and leaves the earlier rows in place.
bool clsCalcVAT::RefreshData(int32_t TypeOfVAT, int32_t LockType, const QString& Company,
                             const QString& OrderNumber, int16_t OrderSubId, const QString& ReturnNumber)
{
    mlngTypeOfVAT = TypeOfVAT;
    mstrCompany = Company;
    QString sql;
    QVariantList values{Company};
    if (TypeOfVAT == VATOrderSub) {
        mstrOrderNumber = OrderNumber;
        mintOrderSubId = OrderSubId;
        sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema()
              + QStringLiteral(".Order_Sub_VAT Where Company = ? And Order_Number = ? And Order_Sub_Id = ?");
        values << OrderNumber << int(OrderSubId);
    } else if (TypeOfVAT == VATReturn) {
        mstrReturnNumber = ReturnNumber;
        sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema()
              + QStringLiteral(".Return_VAT Where Company = ? And Return_Number = ?");
        values << ReturnNumber;
    } else {
        return false;
    }
    try {
        mrsVAT = std::make_shared<ado::Recordset>();
        ado::Command command(modDatabase::GetSharedConnection(), sql);
        // The ? marks are filled by position, so values must follow the order of the statement:
        // company, then the document's keys.
        for (const QVariant& value : values)
            command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
        QStringList shown;
        for (const QVariant& value : values)
            shown << value.toString();
        modTrace::Trace(sql + QStringLiteral(" [") + shown.join(QStringLiteral(", ")) + u']');
        mrsVAT->Open(command, ado::adOpenKeyset, ado::LockTypeEnum(LockType));
    } catch (const LdxError& e) {
        ShowFailure(QStringLiteral("Unable to refresh VAT."), e);
        return false;
    }
    return true;
}

bool clsCalcVAT::SaveData(const QString& OrderNumber, int16_t OrderSubId, const QString& ReturnNumber)
{
    if (mlngTypeOfVAT == VATOrderSub) {
        mstrOrderNumber = OrderNumber;
        mintOrderSubId = OrderSubId;
    } else if (mlngTypeOfVAT == VATReturn) {
        mstrReturnNumber = ReturnNumber;
    } else {
        return false;
    }
    try {
        if (mrsVAT) {
            StampKeys(*mrsVAT, mlngTypeOfVAT == VATOrderSub, mstrOrderNumber, mintOrderSubId, mstrReturnNumber);
            // Sent even without rows left: the deletions of Clear must reach
            // the table, or a document without priced lines keeps old rows.
            mrsVAT->UpdateBatch(ado::adAffectAll);
        }
        ResetRateTotals();
    } catch (const LdxError& e) {
        ShowFailure(QStringLiteral("Unable to update VAT."), e);
        return false;
    }
    return true;
}

// Stamps the order keys without sending the batch. The key members stay as they were, so setRate
// gives new rows the former keys until SaveData. Failure shows in the result alone, without a
// message.
bool clsCalcVAT::UpdateData(const QString& OrderNumber, int16_t OrderSubId)
{
    try {
        // A return's rows have no order keys: that is an error like any other.
        if (mrsVAT)
            StampKeys(*mrsVAT, true, OrderNumber, OrderSubId, QString());
        QCoreApplication::processEvents();
    } catch (const LdxError&) {
        return false;
    }
    return true;
}

void clsCalcVAT::Clear()
{
    if (mrsVAT) {
        ResetRateTotals();
        while (mrsVAT->RecordCount() > 0) {
            // A deleted row stays current until the cursor moves, so each pass first moves to a
            // remaining row.
            mrsVAT->MoveLast();
            mrsVAT->Delete();
        }
    }
    msngFreightRate = 0;
    mcurFreightAmount = Money();
}

// ClearTempFirst starts the rate totals empty and leaves them filled; without it they are built on
// and emptied at the end. Starting empty with net prices, rows of 100.00 at 20 and 50.00 at 10
// give 20.00 + 5.00, and freight of 10.00 adds 2.00: 27.00. Freight goes into the stored row, so
// each call on the same rows adds it again.
Money clsCalcVAT::TotalVAT(Money Freight, bool PricesIncVAT, bool ClearTempFirst)
{
    Money total;
    if (ClearTempFirst)
        ResetRateTotals();
    if (mrsVAT) {
        // The clone shares the data but has its own position and sort, so edits reach mrsVAT while
        // its current row stays put.
        ado::RecordsetPtr rows = mrsVAT->Clone();
        const bool hasRows = rows->RecordCount() > 0;
        if (hasRows) {
            rows->MoveFirst();
            // Every row counts, a rate whose net is negative too: the total is
            // the sum of the lines' VAT that the invoice posting writes.
            while (!rows->Eof()) {
                if (!PricesIncVAT) {
                    SetMoney(*rows, QStringLiteral("VAT_Amount"),
                             LineVAT(MoneyOf(*rows, QStringLiteral("Net_Amount")), RateOf(*rows)));
                    rows->Update();
                }
                total += MoneyOf(*rows, QStringLiteral("VAT_Amount"));
                rows->MoveNext();
            }
        }
        // Freight is taxed at the highest rate present. Without rows, or when it is not above
        // zero, it adds nothing and the freight members keep their last values.
        if (hasRows && Freight > Money()) {
            rows->setSort(QStringLiteral("VAT_Rate DESC"));
            rows->MoveFirst();
            msngFreightRate = RateOf(*rows);
            // With net prices the loop has already put this row's net in the rate totals, so
            // LineVAT works on top of it; otherwise the freight is calculated alone.
            mcurFreightAmount = PricesIncVAT ? modAppPublic::CalcPercentage(Freight, msngFreightRate)
                                             : LineVAT(Freight, msngFreightRate);
            SetMoney(*rows, QStringLiteral("Net_Amount"), MoneyOf(*rows, QStringLiteral("Net_Amount")) + Freight);
            SetMoney(*rows, QStringLiteral("VAT_Amount"),
                     MoneyOf(*rows, QStringLiteral("VAT_Amount")) + mcurFreightAmount);
            rows->Update();
            total += mcurFreightAmount;
        }
    }
    if (!ClearTempFirst)
        ResetRateTotals();
    return total;
}

// Returns the amount by which this line raises the rate's VAT, so the lines add up to the VAT of
// their summed net. With percentages rounded to cents, two lines of 0.14 at 10 give 0.01, then
// 0.02, because 0.28 gives 0.03.
Money clsCalcVAT::LineVAT(Money Net, float Rate)
{
    auto it = std::find_if(mrsRateTotals.begin(), mrsRateTotals.end(),
                           [Rate](const RateTotal& t) { return t.Rate == Rate; });
    if (it == mrsRateTotals.end()) {
        mrsRateTotals.push_back({Rate, Money(), Money()});
        // push_back can move the vector's storage, so the iterator is taken again.
        it = mrsRateTotals.end() - 1;
    }
    it->Net += Net;
    const Money vat = modAppPublic::CalcPercentage(it->Net, Rate);
    const Money line = vat - it->VAT;
    it->VAT = vat;
    return line;
}

Money clsCalcVAT::IncVAT(Money Quantity, Money Unit_Price_Gross, Money Discount, const QVariant& Line_Value) const
{
    // Quantity 3 at 12.00 with discount 10 gives 3 * 12.00 * 90 / 100 = 32.40; a Line_Value of
    // 27.00 leaves 5.40 VAT.
    const Money gross = Money::multiplyRound({Quantity, Unit_Price_Gross, Money::fromInt(100) - Discount}, 2, 100);
    return gross - modDatabase::NullToCurrency(Line_Value);
}

void clsCalcVAT::setRate(float NewRate)
{
    if (!mrsVAT)
        return;
    if (mrsVAT->RecordCount() > 0) {
        mrsVAT->MoveFirst();
        while (!mrsVAT->Eof()) {
            // Returning here leaves the matching row current for setNet and setVAT; a new rate
            // gets a zeroed row instead.
            if (RateOf(*mrsVAT) == NewRate)
                return;
            mrsVAT->MoveNext();
        }
    }
    mrsVAT->AddNew();
    mrsVAT->Fields(QStringLiteral("Company")).setValue(mstrCompany);
    if (mlngTypeOfVAT == VATOrderSub) {
        mrsVAT->Fields(QStringLiteral("Order_Number")).setValue(mstrOrderNumber);
        mrsVAT->Fields(QStringLiteral("Order_Sub_Id")).setValue(int(mintOrderSubId));
    } else if (mlngTypeOfVAT == VATReturn) {
        mrsVAT->Fields(QStringLiteral("Return_Number")).setValue(mstrReturnNumber);
    }
    mrsVAT->Fields(QStringLiteral("VAT_Rate")).setValue(NewRate);
    SetMoney(*mrsVAT, QStringLiteral("Net_Amount"), Money());
    SetMoney(*mrsVAT, QStringLiteral("VAT_Amount"), Money());
    mrsVAT->Update();
}

// Adds to the current row, so setRate must come first: 100.00 and then 50.00 leave 150.00.
void clsCalcVAT::setNet(Money NewNet)
{
    if (!mrsVAT)
        return;
    SetMoney(*mrsVAT, QStringLiteral("Net_Amount"), MoneyOf(*mrsVAT, QStringLiteral("Net_Amount")) + NewNet);
    mrsVAT->Update();
}

// Adds like setNet. TotalVAT recalculates this amount from the net unless PricesIncVAT is set.
void clsCalcVAT::setVAT(Money NewVAT)
{
    if (!mrsVAT)
        return;
    SetMoney(*mrsVAT, QStringLiteral("VAT_Amount"), MoneyOf(*mrsVAT, QStringLiteral("VAT_Amount")) + NewVAT);
    mrsVAT->Update();
}

// Null until RefreshData has created a recordset. Edits through the clone reach this object's
// rows.
ado::RecordsetPtr clsCalcVAT::Clone() const
{
    return mrsVAT ? mrsVAT->Clone() : nullptr;
}

void clsCalcVAT::ResetRateTotals()
{
    mrsRateTotals.clear();
}
