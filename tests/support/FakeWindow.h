#pragma once

// A stand-in for a window made by form name: registered under the name, it
// records how it was opened (its opener, the properties set on it, the
// arguments of every Load) and, as an opener itself, every PopupHidden it
// hears; it closes with an id as the real pop-ups do. Windows with further
// call-backs derive from it and add them.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ldxtest {

class FakeWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)

public:
    // What the fakes of one registration saw; the answer their Load gives.
    struct Log {
        std::vector<QPointer<FakeWindow>> made;
        std::vector<QVariantList> loads;
        bool loadAnswer = true;
    };

    // `formName` becomes the object name (the name that decides rights and
    // fields for an opener); without a log the fake keeps one of its own.
    explicit FakeWindow(const QString& formName = {}, std::shared_ptr<Log> log = nullptr);

    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* form) { m_parent = form; }
    QObject* PopupForm() const { return m_popup; }
    void setPopupForm(QObject* form) { m_popup = form; }

    // Records its arguments (up to three; unset ones are left out) and answers the log's loadAnswer.
    Q_INVOKABLE bool Load(const QVariant& a = {}, const QVariant& b = {}, const QVariant& c = {});
    // Records the id, adds "PopupHidden(<id as a number>)" to the calls and runs onHidden.
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});

    // Closes as the real pop-ups do: hidden, and the opener hears of it with the id.
    void closeWith(const QVariant& id);
    // A property its opener set on it (declared or not), as text.
    QString text(const char* property) const { return this->property(property).toString(); }
    // The ids PopupHidden received, as numbers.
    std::vector<int> ids() const;
    // ... and as texts.
    std::vector<QString> texts() const;
    Log& log() const { return *m_log; }

    QVariantList hidden;
    // The call-backs received in order, as "Member(arguments)".
    QStringList calls;
    // Run by PopupHidden after it recorded the id (while the pop-up still exists).
    std::function<void(const QVariant&)> onHidden;

private:
    std::shared_ptr<Log> m_log;
    QPointer<QObject> m_parent, m_popup;
};

// Registers a fake under the form name; its windows and loads go to the log.
std::shared_ptr<FakeWindow::Log> RegisterFakeWindow(const QString& formName,
                                                    std::shared_ptr<FakeWindow::Log> log = nullptr);

} // namespace ldxtest
