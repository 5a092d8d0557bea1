#pragma once

// The session's automation object of the main program: the three session
// steps (InitialiseLDX, InitialiseUser, DisplayMDI), the event-log row of the
// session number, the Unload event and the rule that ends the session when
// the database connection is lost. Every new instance becomes the session's
// object (modSession::SessionPublic).
//
// The class lives in the namespace QLA_LDX (the automation library's name);
// the control library's public helpers keep the global name ::clsPublic.

#include "core/MainWindowHost.h"
#include "core/modSession.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

namespace ado {
class Connection;
struct Error;
}

namespace QLA_LDX {

enum LDXAppLanguages : int { ldxlangEnglish = 0, ldxlangGerman = 1 };

class clsPublic : public QObject, public modSession::ISessionPublic {
    Q_OBJECT
public:
    clsPublic();
    ~clsPublic() override;

    // True when any window of the program is loaded.
    bool IsRunning() const;
    // Shows the main window, or else the splash window.
    void ShowKVN();
    // Translation, splash window, trace banner, connection and the hand-over
    // to the control library. Reports its own failures; never raises. A user
    // shorter than three characters comes back padded with blanks.
    void InitialiseLDX(int Language, QString& Company, QString& QLAUser, QString& ConnectString);
    // User type from the second character of Params, the session user row
    // (created on first use) and the user-type row. Raises 0x80040000.
    void InitialiseUser(QString& Company, QString& QLAUser, const QString& Params = QString());
    // Preload, the company's parameter row and the main window. Errors of the
    // main window's load reach the caller.
    void DisplayMDI(QString& Company);
    int32_t ProcessId() const;
    // Writes the session's event-log row (after InitialiseUser).
    void setSessionNumber(const QString& value);

    // A stand-alone start admits only a user of the company's accounting
    // user list; a driven start trusts its client's login.
    void setRequireListedUser(bool on) { m_requireListedUser = on; }

    // Ends a start that cannot go on: the main window unloaded, or else the
    // connection closed; the splash window unloaded.
    void AbandonStart();

    // An accounting user id padded with blanks to three characters.
    static QString PadUser(const QString& user);

    // The user-type code of a parameter text: its second character.
    static int16_t UserTypeFromParams(const QString& Params);

    void RaiseUnload() override;

signals:
    void Unload();

private:
    void InitRecordsets();
    void LoadSessionUser(const QString& company, const QString& user, int16_t userType);
    void addSessionUser(const QString& company, const QString& user);
    void onExecuteComplete(qint64 recordsAffected, const ado::Error& error, int status, const QString& command);
    void failStart(int32_t number, const QString& description);

    QPointer<ado::Connection> mcn;
    bool m_requireListedUser = false;
    bool m_connectionLost = false;
};

// The session connection (owned by the start-up): clears the recordset cache
// and the letterheads read on it, closes and releases it and clears the
// shared connection.
void ReleaseSessionConnection();

// The main window object of the session, created by InitialiseLDX; null
// before it or once the window is gone.
MainWindowHost::IMainWindow* SessionMainWindow();

} // namespace QLA_LDX
