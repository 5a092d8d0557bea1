#pragma once

// Registers accounting users of the company: as system users (any opener;
// the user security window) or as purchasing buyers (an opener named
// "frmPOBuyers"). A pop-up: the opener sets ParentForm, calls Load (false:
// nothing to offer or no right, the window is released), shows it and is
// disabled meanwhile. OK registers the current row in one transaction and
// calls the opener's PopulateUsers or PopulateBuyers (user id) by name;
// every close calls its PopupHidden (-1 after a registration, else 0).
// Right 21 (administration) registers users, right 16 buyers.

#include "masters/clsTransactionGuard.h"
#include "shell/frmListPopup.h"

#include <cstdint>

namespace ado {
class Connection;
}

class frmUsersList : public frmListPopup {
    Q_OBJECT
public:
    explicit frmUsersList(QWidget* parent = nullptr);

    // Buyers mode: the opener is "frmPOBuyers".
    bool BuyersMode() const;
    ado::RecordsetPtr Users() const { return mrsUsers; }
    // The registered user id (0 until a registration succeeded).
    int32_t UserId() const { return mlngUserId; }

    // Reads the accounting users to offer; false (with the message) when
    // there is none or the user lacks the mode's right.
    Q_INVOKABLE bool Load();

    void cmdOK_Click() override;

    // The list statement of the mode ("?": the key pattern).
    static QString UsersSQL(bool buyers, bool sqlServer);
    // Registers one accounting user in one transaction on the connection: a
    // numeric ldxUserId is the user, else a Users row is inserted; buyers
    // mode adds the PO_Buyers row under the user row's lock. Returns the
    // user id; raises on failure (rolled back).
    static int32_t RegisterUser(ado::Connection& connection, bool buyers, const QString& company,
                                const QString& qlaUserId, const QString& ldxUserId,
                                const clsTransactionGuard::Hook& hook = {});

    // Replaces the hook of the transaction steps (tests).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

private:
    bool HasRight() const;
    void ShowNoRight();
    void Register();

    bool mblnBuyers = false;
    ado::RecordsetPtr mrsUsers;
    int32_t mlngUserId = 0;
    clsTransactionGuard::Hook m_transactionHook;
};
