#pragma once

// The pop-up convention of the program's windows.
//
// A pop-up is a window registered with modForms under its form name and made
// anew for each use (NewPopup). Its public variables are Qt properties
// (`ParentForm`, `blnEnquiry`, `LockType`, ...), its `Load` is Q_INVOKABLE
// with the arguments of its own Part. The opener:
//   - carries `Q_PROPERTY(QObject* PopupForm ...)`, read by the main window to
//     bring an open pop-up to the front;
//   - offers `Q_INVOKABLE void PopupHidden(const QVariant& Id = {})`, the one
//     call-back every pop-up makes when it hides or unloads (with its id: a
//     status, a row id, a voucher number, or with nothing);
//   - may offer further call-backs by name (`PopulateCustomers`, `RefreshData`).
// Calls by name go through CallBack: a member the target lacks is traced,
// never fatal.

#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;
class QWidget;

namespace modPopups {

// A new window of the registered form with its `ParentForm` property set to
// the opener, kept as the opener's `PopupForm`; nullptr when the form is not
// registered (traced).
QWidget* NewPopup(const QString& FormName, QWidget* opener);

// Calls the member of that name whose parameter count equals the arguments'
// (each argument converted to the parameter's type; a trailing default
// parameter may be left out). True when it was called; the member's return
// value goes to `result` when given. A missing member or an argument that
// does not convert is traced with the target's name and gives false.
bool CallBack(QObject* target, const char* member, const QVariantList& args = {}, QVariant* result = nullptr);

// Runs the pop-up's `Load` with the arguments: true when it answered true (or
// returns nothing). False when it refused or has no such `Load`; the pop-up is
// then deleted and the opener's `PopupForm` cleared. An error that `Load`
// raises deletes the pop-up the same way and reaches the caller.
bool LoadPopup(QWidget* popup, const QVariantList& args = {});

// Shows the pop-up modeless over its opener, placed at the opener's left plus
// its outer minus inner width and its top plus its outer minus inner height
// (its client area's corner), in the opener's coordinate space, and disables
// the opener until PopupClosed.
void ShowPopup(QWidget* popup);

// Called by a pop-up as it hides or unloads: enables the opener again, makes
// it the active window, clears
// its `PopupForm` and calls its `PopupHidden` with the id (nothing when the id
// is invalid).
void PopupClosed(QWidget* popup, const QVariant& Id = {});

// The opener of a pop-up (its `ParentForm` property), nullptr when none.
QWidget* ParentOf(const QObject* popup);

} // namespace modPopups
