#pragma once

#include <QFont>
#include <QString>

#include <functional>

// What the controls use of the library's shared services: translation,
// the trace hook, the library's own message box and its default font.
namespace ZqHost {

// Suffixes the translation appends to a text.
enum TextSuffixes { tsNone = 0, tsColon = 1, tsEllipsis = 2, tsSpace = 3 };

QString GetLanguageString(const QString& StringId, const QString& DefaultString, int Suffix = tsNone,
                          const QString& SubVar1 = {}, const QString& SubVar2 = {});
void TraceToHost(const QString& TraceString, float TimeTaken);
int ShowMessage(const QString& Prompt, int Buttons, const QString& Title = {}, int ErrNo = 0,
                const QString& ErrDesc = {});
QFont GetDefaultFont();

// Replaces the lookup, the trace hook or the default font (the program's
// start-up and tests); an empty function restores the built-in one.
using LanguageLookup = std::function<QString(const QString&, const QString&, int, const QString&, const QString&)>;
using TraceHook = std::function<void(const QString&, float)>;
void setLanguageLookup(LanguageLookup lookup);
void setTraceHook(TraceHook hook);

} // namespace ZqHost
