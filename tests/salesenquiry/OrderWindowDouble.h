#pragma once

// The order window of the sales enquiry tests: records what it was asked to
// open and answers the order number it shows.

#include "shell/modForms.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class OrderWindowDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    static inline QStringList calls;
    // Registered as "frmSalesOrders", no calls yet.
    static void Register()
    {
        modForms::RegisterForm(QStringLiteral("frmSalesOrders"), [] {
            auto* d = new OrderWindowDouble;
            d->setObjectName(QStringLiteral("frmSalesOrders"));
            return static_cast<QWidget*>(d);
        });
        calls.clear();
    }
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    Q_INVOKABLE bool OpenExistingOrder(const QString& number, int sub, int mode)
    {
        calls << number + u' ' + QString::number(sub) + u' ' + QString::number(mode);
        setProperty("OrderNumber", number);
        return true;
    }

private:
    QPointer<QObject> m_parent;
};
