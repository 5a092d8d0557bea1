#pragma once

// Registers accounting accounts as customers (or suppliers): lists the
// active accounts of the company's customer (supplier) subledgers whose key
// ends in "00" and that have no Customers (Suppliers) row yet, and inserts
// a row for each account the user picks, in one transaction. A pop-up: the
// opener sets ParentForm, calls Load (false: nothing to offer, the window
// is released), shows it and is disabled meanwhile. After a registration
// the opener's PopulateCustomers or PopulateSuppliers (account, True) is
// called by name; every close calls its PopupHidden (-1 after suppliers
// were registered, else 0). Right 4 (customers) or 7 (suppliers) to register.

#include "masters/clsTransactionGuard.h"
#include "shell/frmListPopup.h"

#include <QString>
#include <QStringList>

#include <functional>

// The opener may set fgData's selection mode.
class frmAccountsList : public frmListPopup {
    Q_OBJECT
public:
    explicit frmAccountsList(QWidget* parent = nullptr);

    bool Suppliers() const { return mblnSuppliers; }
    ado::RecordsetPtr Accounts() const { return mrsAccounts; }
    // Whether the user may extend a selection (list-box mode), set at each activation.
    bool ExtendSelection() const;

    // Reads the accounts to offer; false (with the message) when there is none.
    Q_INVOKABLE bool Load(bool Suppliers = false);

    void cmdOK_Click() override;

    // The list statement of the mode ("?": the key pattern), with the
    // subledger list as GetSubledgerList gives it ("(1, 7)").
    static QString AccountsSQL(bool suppliers, const QString& subledgers);
    // The 7-character account of a grid text ("1.000240" -> "1000240").
    static QString AccountOf(const QString& gridText);
    // Registers the accounts in one transaction on the connection, in blocks
    // of up to ten rows per INSERT; progress after each full block ("10 / 23").
    // The band is written into each customer row (empty: Null). Raises on failure.
    static void RegisterAccounts(ado::Connection& connection, bool suppliers, const QString& company,
                                 const QStringList& accounts, const QString& priceBand,
                                 const std::function<void(const QString&)>& progress = {},
                                 const clsTransactionGuard::Hook& hook = {});

    // Replaces the hook of the transaction steps (tests).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }
    // Receives every progress text as it is shown (tests).
    void SetProgressHook(std::function<void(const QString&)> hook) { m_progressHook = std::move(hook); }

protected:
    bool event(QEvent* event) override;

private:
    void ShowAccounts();
    void ApplySelectionOption();
    void Register();
    void SetStatusText(const QString& text);

    bool mblnSuppliers = false;
    ado::RecordsetPtr mrsAccounts;
    clsTransactionGuard::Hook m_transactionHook;
    std::function<void(const QString&)> m_progressHook;
};
