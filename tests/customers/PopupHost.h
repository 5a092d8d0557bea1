#pragma once

// The opener of a pop-up in the tests: a window named as the real opener
// (its name decides rights and enabled fields) that records every
// PopupHidden it receives.

#include "customers/frmPopupEditor.h"
#include "shell/modPopups.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <vector>

namespace customerstest {

class PopupHost : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
public:
    explicit PopupHost(const QString& formName) { setObjectName(formName); }
    QObject* PopupForm() const { return m_popup; }
    void setPopupForm(QObject* p) { m_popup = p; }
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {}) { hidden.push_back(Id); }
    // The ids received, as numbers.
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const QVariant& v : hidden)
            out.push_back(v.toInt());
        return out;
    }

    std::vector<QVariant> hidden;

private:
    QPointer<QObject> m_popup;
};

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
