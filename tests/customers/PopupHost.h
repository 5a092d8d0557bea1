#pragma once

// Opening a pop-up in the tests as its opener does.

#include "FakeWindow.h"

#include "customers/frmPopupEditor.h"
#include "shell/modPopups.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <vector>

namespace customerstest {

// The opener of a pop-up: named as the real opener (its name decides rights
// and enabled fields), recording every PopupHidden it receives.
using PopupHost = ldxtest::FakeWindow;

// Opens the registered pop-up as an opener does: ParentForm, the public
// variables, Load with the arguments, shown and active. Null when Load refused.
inline frmPopupEditor* OpenPopup(const QString& formName, PopupHost& host, const QVariantMap& variables,
                                 const QVariantList& args)
{
    host.show();
    QWidget* popup = modPopups::NewPopup(formName, &host);
    if (!popup)
        return nullptr;
    for (auto it = variables.begin(); it != variables.end(); ++it)
        popup->setProperty(it.key().toLatin1().constData(), it.value());
    QPointer<QWidget> guard(popup);
    if (!modPopups::LoadPopup(popup, args))
        return nullptr;
    modPopups::ShowPopup(popup);
    QApplication::setActiveWindow(popup);
    QApplication::processEvents();
    return qobject_cast<frmPopupEditor*>(guard.data());
}

// OK or Cancel, and the window's deletion done.
inline void ClickAndFlush(frmPopupEditor* popup, bool ok)
{
    if (ok)
        popup->cmdOK_Click();
    else
        popup->cmdCancel_Click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace customerstest
