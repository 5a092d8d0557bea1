#include "shell/modActionGuard.h"

#include "controls/widgets/ZqForm.h"
#include "core/modTrace.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QString>

#include <exception>

void modActionGuard::Run(ZqForm& form, const QString& windowName, const char* action,
                         const std::function<void()>& body)
{
    const auto failText = [] { return lgs(QStringLiteral("MsgFailAction"), QStringLiteral("Unable to complete the action.")); };
    try {
        body();
    } catch (const LdxError& e) {
        modTrace::Trace(windowName + u'\t' + QLatin1String(action) + QStringLiteral("\tError ")
                        + QString::number(e.number()) + QStringLiteral(": ") + e.description());
        QString prompt = failText();
        form.MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), int(e.number()), e.description());
    } catch (const std::exception& e) {
        QString prompt = failText();
        form.MsgBoxZq(prompt, MessageRoutine::Exclamation, QString(), 0, QString::fromLocal8Bit(e.what()));
    }
}
