// The sales order window's mouse pointer, through the session's public object.

#include "sales/frmSalesOrders.h"

#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

void frmSalesOrders::BusyPointer()
{
    if (clsPublic* pub = GetSharedPublic())
        pub->SetMousePointer(mpHourglass);
}

void frmSalesOrders::NormalPointer()
{
    if (clsPublic* pub = GetSharedPublic())
        pub->SetMousePointer(mpNormal);
}
