#pragma once

// The save of the purchase order window: header, lines, receipt and
// postings in one transaction on the shared connection; after the commit the
// purchase order printed on its first authorisation and the window closed.
//
// Owns the GRNI voucher number a save draws (given up again when its
// transaction rolls back, as is a new order's number). No message box is
// shown while the transaction is open.

#include "platform/base/Money.h"

#include <QMap>
#include <QString>

class frmPurchOrders;

class clsPurchOrderSave {
public:
    explicit clsPurchOrderSave(frmPurchOrders& form) : m_form(form) {}

    // Validates all pages and saves; true when the order was saved (or a
    // read-only window had nothing to save). CloseAfter closes the window.
    bool SaveOrder(bool CloseAfter);
    // Copies the line grid into the window's line recordset.
    void WriteOrderLines();
    // The GRNI voucher number of the last save (empty when none was drawn).
    QString GRNIVoucher() const { return mstrGRNIVoucher; }
    // Takes the received quantities of the window's lines as stored; a save
    // finding others in the database (another window saved the order) refuses.
    void RememberStored();

private:
    // The checks of the save path against what the database holds now:
    // the purchases right, the status allowed, the buyer's limit and the
    // price right; false after their message.
    bool saveAllowed();
    // Inside the transaction: number or lock, header, lines, postings.
    void writeOrder(bool& DrewNumber);
    // With the order's row locked: false when its status or a line's
    // received quantity is no longer what the window loaded.
    bool storedAsLoaded() const;
    void PostGRNI();
    void PostStockReceipt();
    void PrintOrder();
    // After the commit: the window closed into its opener or a new order.
    void afterSave(bool CloseAfter, int Status);
    int message(const QString& prompt) const;

    frmPurchOrders& m_form;
    QString mstrGRNIVoucher;
    // Received_Qty by PO_Line_Id as last read or saved.
    QMap<int, Money> m_storedReceived;
    bool m_changedElsewhere = false;
};
