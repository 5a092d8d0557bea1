#pragma once

// The document behind a stock ledger movement, opened read-only in a new
// window: the purchase order of a goods receipt (System Type 2 only), the
// sales order of a sales issue, the credit note of a sales return.

#include <QString>
#include <QVariantList>

class EnquiryWindow;
class EnquirySql;

namespace modStockDocuments {

struct MovementDocument {
    QString form, member; // empty form: nothing to view
    QVariantList args;
};

// The window and member for a movement of the type (as text), with its
// order number text ("YY-NNNNNN-SS", hyphens or not) and voucher number.
MovementDocument DocumentOf(const QString& adjustmentTypeId, const QString& orderNumber, const QString& voucherNumber,
                            int systemType);

// Opens the document of the window's grid row (nothing for a header row):
// a new window of the form with the window as its ParentForm, its member
// called by name and the window shown beside this one when it answered
// true; "Nothing to view for this Product Movement Type." for any other
// type. Failures are reported through the window's LDXForm.
void ViewMovementDocument(EnquiryWindow& window, int row);

// The left joins of the ledger rows SL to their movement type AT, user U and
// warehouses W1 (the row's) and W2 (the other of a transfer), appended.
void AppendMovementJoins(EnquirySql& sql);

} // namespace modStockDocuments
