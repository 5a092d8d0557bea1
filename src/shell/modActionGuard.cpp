/*
 * Runs a window's action inside a catch and turns an error into a trace line and a message box.
 * The failure settings live in one static table keyed by the window's address, which SetFailure
 * fills and report reads. An entry goes when its window is destroyed, and a window without one
 * gets the defaults of Failure.
 */
#include "shell/modActionGuard.h"

#include "controls/widgets/ZqForm.h"
#include "core/modTrace.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QHash>
#include <QWidget>

#include <exception>

namespace modActionGuard {

namespace {

QHash<const QObject*, Failure>& failures()
{
    static QHash<const QObject*, Failure> f;
    return f;
}

void report(QWidget& window, const char* action, int number, const QString& description)
{
    // A copy, so the settings hold even if before() calls SetFailure for this window; with no
    // entry, value() gives a default Failure.
    const Failure failure = failures().value(&window);
    if (failure.before)
        failure.before();
    modTrace::Trace(window.objectName() + u'\t' + QLatin1String(action) + QStringLiteral("\tError ") + QString::number(number)
                    + QStringLiteral(": ") + description);
    QString prompt = failure.prompt.isEmpty()
                         ? lgs(QStringLiteral("MsgFailAction"), QStringLiteral("Unable to complete the action."))
                         : failure.prompt;
    if (auto* form = window.findChild<ZqForm*>(QString(), Qt::FindDirectChildrenOnly)) {
        form->MsgBoxZq(prompt, failure.buttons, QString(), number, description);
        return;
    }
    prompt += ZqForm::ErrorSuffix(number, description);
    MessageRoutine::show({prompt, failure.buttons, QString(), &window});
}

} // namespace

void Run(QWidget& window, const char* action, const std::function<void()>& body)
{
    try {
        body();
    } catch (const LdxError& e) {
        report(window, action, int(e.number()), e.description());
    } catch (const std::exception& e) {
        report(window, action, 0, QString::fromLocal8Bit(e.what()));
    }
}

void SetFailure(QWidget& window, Failure failure)
{
    // Connects only for a window's first entry: later calls just replace it. The removal keeps a
    // new window at the same address from inheriting old settings.
    if (!failures().contains(&window))
        QObject::connect(&window, &QObject::destroyed, [key = static_cast<const QObject*>(&window)] { failures().remove(key); });
    failures().insert(&window, std::move(failure));
}

} // namespace modActionGuard
