/*
 * Keeps the session's shared values in one process-wide State behind plain getters and setters.
 * SessionCompany is derived from the user row at each call, so it follows that row's cursor. There
 * is no locking.
 */
#include "core/modSession.h"

namespace modSession {
namespace {
struct State {
    ado::RecordsetPtr userRow;
    ado::RecordsetPtr userTypeRow;
    ado::RecordsetPtr accountingUsers;
    QString companyName;
    // QPointer turns null by itself when the window is destroyed.
    QPointer<QWidget> mainWindow;
    // Not owned; only SetSessionPublic and ClearSession change it.
    ISessionPublic* sessionPublic = nullptr;
};
State& state()
{
    // Built on first use, so callers do not depend on the initialisation order of other static
    // objects.
    static State s;
    return s;
}
} // namespace

ado::RecordsetPtr SessionUserRow() { return state().userRow; }
void SetSessionUserRow(ado::RecordsetPtr row) { state().userRow = std::move(row); }
ado::RecordsetPtr SessionUserTypeRow() { return state().userTypeRow; }
void SetSessionUserTypeRow(ado::RecordsetPtr row) { state().userTypeRow = std::move(row); }
ado::RecordsetPtr AccountingUsers() { return state().accountingUsers; }
void SetAccountingUsers(ado::RecordsetPtr users) { state().accountingUsers = std::move(users); }
QString SessionCompanyName() { return state().companyName; }
void SetSessionCompanyName(const QString& name) { state().companyName = name; }
QWidget* MainWindow() { return state().mainWindow.data(); }
void SetMainWindow(QWidget* window) { state().mainWindow = window; }

ISessionPublic* SessionPublic() { return state().sessionPublic; }
void SetSessionPublic(ISessionPublic* object) { state().sessionPublic = object; }

QString SessionCompany()
{
    const auto& row = state().userRow;
    // Without a row, or with the cursor before or after the rows, there is no current record to
    // read.
    if (!row || row->Eof() || row->BOF())
        return QString();
    return row->Fields(QStringLiteral("Company")).Value().toString();
}

void ClearSession() { state() = State(); }

} // namespace modSession
