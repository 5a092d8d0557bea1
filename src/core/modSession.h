#pragma once

// The session values of the process: set by the start-up and the main
// window, read by every subsystem.

#include "platform/ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace modSession {

// What the rest of the program needs of the session's automation object
// (the main program's clsPublic implements it).
class ISessionPublic {
public:
    virtual ~ISessionPublic() = default;
    // Raises the object's Unload event; called by the main window's unload.
    virtual void RaiseUnload() = 0;
};

// The session's automation object; every new one makes itself this value.
ISessionPublic* SessionPublic();
void SetSessionPublic(ISessionPublic* object);

// The cached Users recordset of the session company, filtered to the
// session user's row (Company, User_Id, QLA_USER_ID, Status, MAINTAIN_ flags,
// CREDIT_HOLD_OVERRIDE, QLA_User_Name). Null outside a session.
ado::RecordsetPtr SessionUserRow();
void SetSessionUserRow(ado::RecordsetPtr row);

// The User_Types row of the session's user type (disconnected).
ado::RecordsetPtr SessionUserTypeRow();
void SetSessionUserTypeRow(ado::RecordsetPtr row);

// The company's accounting users (disconnected).
ado::RecordsetPtr AccountingUsers();
void SetAccountingUsers(ado::RecordsetPtr users);

// The session company's name, set by the main window's load.
QString SessionCompanyName();
void SetSessionCompanyName(const QString& name);

// The main window as handed to the control library; owner of dialogs.
QWidget* MainWindow();
void SetMainWindow(QWidget* window);

// The session company: Company of SessionUserRow, empty outside a session.
QString SessionCompany();

// Clears every value (main window unload, Quit).
void ClearSession();

} // namespace modSession
