// The returns window's checks of its steps and the save of the return.

#include "returns/frmSalesReturns.h"

// The customer step reads the delivered and returned quantities its choice
// offers, when they are not held.
bool frmSalesReturns::ValidateStep(const QString& Key)
{
    trace(QStringLiteral(": VS - ") + Key);
    if (Key == QLatin1String("ReturnWho") && !m_products->delivered())
        return LoadDeliveredProducts(CustomerAccount());
    return true;
}

// Not written yet: nothing is saved, the window stays open with its entries.
bool frmSalesReturns::SaveReturn(bool UnloadAfterSave)
{
    trace(QStringLiteral(": SR - ") + QString::number(UnloadAfterSave));
    return false;
}
