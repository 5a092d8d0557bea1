#pragma once

#include <QFont>
#include <QString>

#include <functional>

// What the controls use of the library's shared services: translation,
// the trace hook, the library's own message box and its default font.
namespace ZqHost {

// The shared translation service's lookup (Suffix: tsNone, tsColon, tsEllipsis, tsSpace).
QString GetLanguageString(const QString& StringId, const QString& DefaultString, int Suffix = 0,
                          const QString& SubVar1 = {}, const QString& SubVar2 = {});
void TraceToHost(const QString& TraceString, float TimeTaken);
int ShowMessage(const QString& Prompt, int Buttons, const QString& Title = {}, int ErrNo = 0,
                const QString& ErrDesc = {});
QFont GetDefaultFont();

// Replaces the trace hook (the program's start-up and tests); an empty
// function drops trace lines.
using TraceHook = std::function<void(const QString&, float)>;
void setTraceHook(TraceHook hook);

} // namespace ZqHost
