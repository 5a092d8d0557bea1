#include "ZqHost.h"

#include "platform/dialogs/MessageRoutine.h"

#include <QApplication>

namespace ZqHost {

namespace {

LanguageLookup& lookup()
{
    static LanguageLookup l;
    return l;
}

TraceHook& traceHook()
{
    static TraceHook h;
    return h;
}

const char* suffixText(int suffix)
{
    switch (suffix) {
    case tsColon: return ":";
    case tsEllipsis: return "...";
    case tsSpace: return " ";
    default: return "";
    }
}

} // namespace

void setLanguageLookup(LanguageLookup l) { lookup() = std::move(l); }
void setTraceHook(TraceHook h) { traceHook() = std::move(h); }

QString GetLanguageString(const QString& StringId, const QString& DefaultString, int Suffix,
                          const QString& SubVar1, const QString& SubVar2)
{
    if (lookup())
        return lookup()(StringId, DefaultString, Suffix, SubVar1, SubVar2);
    // No language table: the default text with its suffix and substitutions.
    QString text = DefaultString + QLatin1String(suffixText(Suffix));
    if (!SubVar1.isEmpty()) {
        text.replace(QLatin1String("%1"), SubVar1);
        if (!SubVar2.isEmpty())
            text.replace(QLatin1String("%2"), SubVar2);
    }
    return text;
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
    if (Title.trimmed().isEmpty() && active && !active->windowTitle().isEmpty())
        title += QLatin1String(" - ") + active->windowTitle();
    QString prompt = Prompt;
    if (ErrNo != 0 || !ErrDesc.isEmpty()) {
        prompt += QLatin1String("\r\n\r\n");
        if (ErrNo != 0)
            prompt += QStringLiteral("Error '%1'").arg(ErrNo) + (ErrDesc.isEmpty() ? QString() : QStringLiteral(" : "));
        prompt += ErrDesc;
    }
    return MessageRoutine::show({prompt, Buttons, title, active});
}

QFont GetDefaultFont()
{
    static const QFont font = QApplication::font();
    return font;
}

} // namespace ZqHost
