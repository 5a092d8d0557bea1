/*
 * Forwards the controls' requests for translation, tracing, message boxes and a default font to
 * the shared services. The trace hook and the default font are kept for the life of the program.
 */
#include "ZqHost.h"

#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"

#include <QApplication>

namespace ZqHost {

namespace {

TraceHook& traceHook()
{
    // Built at first use, so the hook can be set however early the call comes.
    static TraceHook h;
    return h;
}

} // namespace

void setTraceHook(TraceHook h) { traceHook() = std::move(h); }

QString GetLanguageString(const QString& StringId, const QString& DefaultString, int Suffix,
                          const QString& SubVar1, const QString& SubVar2)
{
    // The leading :: picks the global function instead of this one of the same name.
    return ::GetLanguageString(StringId, DefaultString, Suffix, SubVar1, SubVar2);
}

void TraceToHost(const QString& TraceString, float TimeTaken)
{
    if (traceHook())
        traceHook()(TraceString, TimeTaken);
}

int ShowMessage(const QString& Prompt, int Buttons, const QString& Title, int ErrNo, const QString& ErrDesc)
{
    QWidget* active = QApplication::activeWindow();
    QString title = Title.trimmed().isEmpty() ? QApplication::applicationName() : Title;
    // A blank title becomes the application name, then " - " and the active window's title if it
    // has one.
    if (Title.trimmed().isEmpty() && active && !active->windowTitle().isEmpty())
        title += QLatin1String(" - ") + active->windowTitle();
    QString prompt = Prompt;
    if (ErrNo != 0 || !ErrDesc.isEmpty()) {
        prompt += QLatin1String("\r\n\r\n");
        // Number 5 with text "Disk full" adds "Error '5' : Disk full"; without a number the text
        // stands alone.
        if (ErrNo != 0)
            prompt += QStringLiteral("Error '%1'").arg(ErrNo) + (ErrDesc.isEmpty() ? QString() : QStringLiteral(" : "));
        prompt += ErrDesc;
    }
    return MessageRoutine::show({prompt, Buttons, title, active});
}

QFont GetDefaultFont()
{
    // Fixed at the first call; later changes to the application font do not show here.
    static const QFont font = QApplication::font();
    return font;
}

} // namespace ZqHost
