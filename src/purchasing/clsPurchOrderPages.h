#pragma once

// The supplier, delivery and status pages of the purchase order window:
// the supplier and contact lists and choices (the supplier record, read by
// the window's activation check, is kept here until the next choice), the
// links to the contact and address editors, the delivery address, the
// Non-Stock and Own Use boxes, "All goods received as ordered", the status
// description and the required date; and whether a page may be left.
//
// Owns the supplier record and the date check left pending; the widgets
// stay the window's.

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

class QObject;
class frmPurchOrders;

class clsPurchOrderPages {
public:
    explicit clsPurchOrderPages(frmPurchOrders& form);
    ~clsPurchOrderPages();

    // Connects the pages' events (once, when the window is built).
    void WirePages();

    // True when the page may be left; shows its own messages.
    bool ValidatePage(const QString& PageKey, bool SkipAccrualWarning);
    // Marks the lines whose price lacks approval red; true when one was marked.
    bool CheckPriceApproval();
    // The order's total in the home currency and the buyer's limit; none
    // when either is not known (no exchange rate).
    std::optional<std::pair<Money, Money>> AuthorisationTotals() const;

    // --- supplier page ------------------------------------------------------------------
    // The supplier list (the order's own supplier once it has a number) and
    // the currency list; a non-empty Account is chosen.
    void PopulateSuppliers(const QString& Account, bool Refresh);
    // The active contacts of the chosen supplier, of every supplier without one.
    void PopulateContacts();
    // Reason: 1 changed by the program, 2 by the user.
    void zqddSupplier_Click(int Reason);
    void zqddContact_Click();
    void lblContactAdd_Click();
    void lblContactEdit_Click();
    void lblSuppEdit_Click();
    // The supplier record of the last choice (null before one).
    const ado::RecordsetPtr& Supplier() const { return mrsSupplier; }
    void setSupplier(ado::RecordsetPtr Record) { mrsSupplier = std::move(Record); }

    // --- delivery page -------------------------------------------------------------------
    // The company's delivery address, with the home country's line for a foreign supplier.
    void SetDeliveryAddress();
    void zqddWarehouse_Click();
    void chkNonStock_Click();
    void chkOwnUse_Click();

    // --- products page --------------------------------------------------------------------
    void chkCompleted_Click();

    // --- status page ----------------------------------------------------------------------
    // The description of the chosen status in both labels (not before the
    // first activation nor while the list fills).
    void ShowStatusDescription();
    void c1dRequiredDate_Change();
    void c1dRequiredDate_DropDownOpen();
    void c1dRequiredDate_CloseUp();
    void c1dRequiredDate_Validate(bool& Cancel);
    // The date check when the date box has the focus, or was left for a
    // control that does not validate; false when it refused.
    bool ValidateControls();

private:
    QString chosenSupplier() const;
    // The supplier's details shown, from the record's row.
    void showSupplier(bool ChosenByUser);
    // The currency dropdown opened for a choice, or locked.
    void openCurrency(bool Open);
    int message(const QString& prompt) const;
    bool openLink(const QString& FormName, const QVariantList& LoadArgs, const QString& FullAddress = {});

    frmPurchOrders& m_form;
    ado::RecordsetPtr mrsSupplier;
    // The supplier last taken, to go back to when a choice fails.
    QString m_account;
    bool m_restoring = false;
    // The date box was left for a control that does not validate.
    bool m_dateUnchecked = false;
    // The required date the summary shows (none at first).
    QVariant m_requiredShown;
    std::unique_ptr<QObject> m_watch;
};
