#pragma once

// A stand-in for the pop-up windows the sales order window opens (account
// registration, buyer and address editors): registered under a form name,
// it records how it was loaded and closes with an id as the real ones do.

#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <vector>

namespace salestest {

class FakePopup : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm MEMBER ParentForm)
    Q_PROPERTY(QString mstrVATRegNo MEMBER mstrVATRegNo)
    Q_PROPERTY(QString mstrCustCC MEMBER mstrCustCC)

public:
    // What every fake of the test saw; the answer its Load gives.
    struct Log {
        std::vector<QPointer<FakePopup>> made;
        std::vector<QVariantList> loads;
        bool loadAnswer = true;
    };

    explicit FakePopup(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    Q_INVOKABLE bool Load(const QVariant& a = {}, const QVariant& b = {}, const QVariant& c = {})
    {
        QVariantList args;
        for (const QVariant& v : {a, b, c})
            if (v.isValid())
                args << v;
        m_log->loads.push_back(args);
        return m_log->loadAnswer;
    }

    // Closes as the real pop-ups do: the opener hears of it with the id.
    void closeWith(const QVariant& id)
    {
        hide();
        modPopups::PopupClosed(this, id);
    }

    QObject* ParentForm = nullptr;
    QString mstrVATRegNo, mstrCustCC;

private:
    std::shared_ptr<Log> m_log;
};

// Registers a fake under the form name; its windows and loads go to the log.
inline std::shared_ptr<FakePopup::Log> registerFake(const QString& formName,
                                                    std::shared_ptr<FakePopup::Log> log = nullptr)
{
    if (!log)
        log = std::make_shared<FakePopup::Log>();
    modForms::RegisterForm(formName, [log] {
        auto* p = new FakePopup(log);
        log->made.push_back(p);
        return p;
    });
    return log;
}

} // namespace salestest
