#pragma once

// The purchase order window's own state that only opening a stored order,
// its activation or a later step writes, set directly for a test.

#include "purchasing/frmPurchOrders.h"

#include <QString>

class PurchOrderTestAccess {
public:
    explicit PurchOrderTestAccess(frmPurchOrders& window) : w(window) {}
    void setPONumber(const QString& number) { w.mstrPONumber = number; }
    void setPOStatus(int status) { w.mlngPOStatus = status; }
    void setEditMode(int mode) { w.mlngEditMode = mode; }
    void setActivated(bool on) { w.mblnActivated = on; }

private:
    frmPurchOrders& w;
};
