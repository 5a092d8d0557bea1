/*
 * Compares values, Null and type included, and stops the program with both answers on stderr when
 * they differ.
 */
#include "platform/base/CheckMode.h"

#include <cstdio>
#include <cstdlib>

namespace checkmode {

void differs(const char* what, const QString& fast, const QString& plain)
{
    std::fprintf(stderr, "check mode: %s differs from its plain answer\n  fast:  %s\n  plain: %s\n", what,
                 qUtf8Printable(fast), qUtf8Printable(plain));
    std::fflush(stderr);
    std::abort();
}

bool sameVariant(const QVariant& a, const QVariant& b)
{
    // Types are compared first, since == may convert between number types.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    return a.isNull() || a == b;
}

} // namespace checkmode
