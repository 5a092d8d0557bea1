// The Format function on any pattern (first line) and value (the rest, taken
// as text, as an amount where it reads as one, and as a date): it answers
// without failing, in a length bounded by its input.

#include "FuzzSupport.h"

#include "platform/base/Money.h"
#include "platform/base/vbFormat.h"

#include <QDateTime>

namespace {

void formatBounded(const QVariant& value, const QString& pattern)
{
    const QString out = vbFormat(value, pattern);
    // Month and day names are the longest expansions of a pattern character;
    // a double writes up to 309 digits with their grouping.
    const qsizetype bound = 16 * (pattern.size() + 1) + 4 * value.toString().size() + 512;
    fuzz::check(out.size() <= bound, "an output out of proportion to its input",
                pattern + QStringLiteral(" / ") + value.toString());
    QString plain;
    if (value.typeId() == QMetaType::QString && vbFormatPlainNumber(value.toString(), pattern, plain))
        fuzz::check(plain == out, "the plain-number path and the general one differ",
                    pattern + QStringLiteral(" / ") + value.toString() + QStringLiteral(": ") + plain
                        + QStringLiteral(" <> ") + out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString pattern, value;
    fuzz::splitFirstLine(fuzz::text(data, size), pattern, value);
    formatBounded(value, pattern);
    if (const auto m = Money::tryFromString(value))
        formatBounded(QVariant::fromValue(*m), pattern);
    bool isNumber = false;
    const double d = value.toDouble(&isNumber);
    if (isNumber)
        formatBounded(d, pattern);
    formatBounded(QVariant(), pattern);
    formatBounded(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)), pattern);
    return 0;
}
