#pragma once

// The check mode of the Debug build (the build the tests run in): where a
// fast path or a cache answers, the plain path works the answer out as well,
// and a difference stops the program with both answers. Release builds
// check nothing.

#include <QDebug>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

namespace checkmode {

#ifdef NDEBUG
inline constexpr bool On = false;
#else
inline constexpr bool On = true;
#endif

// Stops the program, naming what was checked and both answers.
[[noreturn]] void differs(const char* what, const QString& fast, const QString& plain);

// A value as the report of a difference shows it.
template <class T>
QString describe(const T& value)
{
    QString text;
    QDebug(&text).nospace() << value;
    return text;
}
template <class T>
QString describe(const std::optional<T>& value)
{
    return value ? describe(*value) : QStringLiteral("nothing");
}

// The same value: of the same type, Null alike, equal.
bool sameVariant(const QVariant& a, const QVariant& b);

// Checks the fast answer against plain() (called only in the mode).
template <class T, class Plain>
void same(const char* what, const T& fast, Plain&& plain)
{
    if constexpr (On) {
        const T p = std::forward<Plain>(plain)();
        if (!(fast == p))
            differs(what, describe(fast), describe(p));
    }
}

template <class Plain>
void sameValue(const char* what, const QVariant& fast, Plain&& plain)
{
    if constexpr (On) {
        const QVariant p = std::forward<Plain>(plain)();
        if (!sameVariant(fast, p))
            differs(what, describe(fast), describe(p));
    }
}

} // namespace checkmode
