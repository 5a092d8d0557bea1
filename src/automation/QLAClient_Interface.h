#pragma once

// The automation object the accounting client drives a session through:
// Initialise with its host object, Communicate to show the main window, the
// polling properties, and Quit.

#include "automation/clsPublic.h"
#include "core/IAccountingClient.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace QLA_LDX {

// The accounting client's host object, as far as the program reads it.
class IQLAHost {
public:
    virtual ~IQLAHost() = default;
    // 0: the client's database type is not supported.
    virtual int HostType() = 0;
    // CurrentQLAUser.Company.Number, .Company.Language and .UserId.
    virtual QString CompanyNumber() = 0;
    virtual int CompanyLanguage() = 0;
    virtual QString UserId() = 0;
    virtual QString QLATraceFileName() = 0;
    virtual QString DBConnectString() = 0;
    virtual QString SessionNumber() = 0;
    // The client object that embeds e-invoice data; null when the host has none.
    virtual std::shared_ptr<IAccountingClient> AccountingClient() { return nullptr; }
};

// The host object kept for the process (null before the first Initialise).
IQLAHost* HostApp();

class QLAClient_Interface {
public:
    QLAClient_Interface() = default;
    ~QLAClient_Interface();
    QLAClient_Interface(const QLAClient_Interface&) = delete;
    QLAClient_Interface& operator=(const QLAClient_Interface&) = delete;

    int32_t ProcessId() const;
    bool IsRunning() const;
    bool IsActive() const;
    // Closes every window and the connection; raises 0x80040000 when a
    // window refuses to close.
    void Quit();
    // Starts or restarts the session for the host's company and user.
    void Initialise(std::shared_ptr<IQLAHost> QLACApp);
    // Sets up the user and shows the main window: "1" shown, "0" not, when
    // ResponseReqd; an empty text otherwise.
    QString Communicate(bool ResponseReqd, QString& Parameters);

    // The trace file of the program from the client's own.
    static QString TraceFileName(const QString& clientTraceFile);

private:
    std::unique_ptr<clsPublic> m_public;
};

} // namespace QLA_LDX
