/*
 * Does fixed-point arithmetic on a 64-bit count of ten-thousandths. Sums, products and quotients
 * are worked out in 128 bits and come back through `checked`, which raises Overflow for a result
 * that does not fit. Products and quotients share divideRounded; roundTo rounds by itself because
 * it can also take halves to even. Text is read by one routine, readAmount, whose failures
 * tryFromString turns into no value and fromString into errors. Both ways of writing split the
 * size of the amount into whole and fraction and share writeDecimal.
 */
#include "platform/base/Money.h"

#include "platform/base/LdxError.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void raiseOverflow()
{
    throw LdxError(LdxError::Overflow, QStringLiteral("Money"), QStringLiteral("Overflow"));
}

int64_t checked(__int128 value)
{
    if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
        raiseOverflow();
    return int64_t(value);
}

// numerator / denominator rounded halves away from zero (denominator > 0).
__int128 divideRounded(__int128 numerator, __int128 denominator)
{
    // Division cuts towards zero, so a remainder of half or more moves the quotient one step
    // outwards: -7 / 2 gives -3, remainder 1 once its sign is dropped, then -4. The step follows
    // the numerator because a quotient of 0 has no sign.
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    if (r < 0)
        r = -r;
    if (r * 2 >= denominator)
        q += numerator < 0 ? -1 : 1;
    return q;
}

constexpr int64_t pow10(int n)
{
    int64_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

void checkDecimals(int decimals)
{
    // Has to run before pow10(Decimals - decimals): for 5 decimals the exponent would be -1 and
    // pow10 would answer 1.
    if (decimals < 0 || decimals > Money::Decimals)
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("Money"),
                       QStringLiteral("Invalid procedure call or argument"));
}

} // namespace

Money Money::fromInt(int64_t units)
{
    return fromRaw(checked(__int128(units) * Scale));
}

Money Money::fromDouble(double value)
{
    // NaN has to be caught here: its comparisons are false, so it would pass both range tests
    // below.
    if (!std::isfinite(value))
        raiseOverflow();
    const double scaled = value * double(Scale);
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        raiseOverflow();
    return fromRaw(std::llround(scaled));
}

namespace {

enum class TextRead { Number, NotANumber, OutOfRange };

// The amount of a number text, or why there is none.
TextRead readAmount(QStringView text, QChar decimalSeparator, QChar groupSeparator, int64_t& out)
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The amount without its point: "12.5" gives 125 with fraction 1, and the padding after the
    // loop makes it 125000.
    __int128 raw = 0;
    int fraction = 0;        // decimals taken into raw
    bool digits = false;     // at least one digit seen
    bool inFraction = false;
    bool roundUp = false;    // first dropped decimal was 5 or more
    bool dropped = false;
    bool tooLarge = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            const int d = c.unicode() - u'0';
            // Past the fourth decimal only the first digit counts: "1.00005" keeps 10000 and
            // rounds up to 10001, "1.00004999" stays at 10000.
            if (inFraction && fraction == Money::Decimals) {
                if (!dropped)
                    roundUp = d >= 5;
                dropped = true;
                continue;
            }
            if (tooLarge)
                continue;
            raw = raw * 10 + d;
            // Stops the growth long before 128 bits are full. The loop still goes on, since a
            // wrong character further right makes the text NotANumber rather than OutOfRange.
            if (raw > (__int128(1) << 64))
                tooLarge = true;
            if (inFraction)
                ++fraction;
        } else if (c == decimalSeparator && !inFraction) {
            inFraction = true;
        } else if (!groupSeparator.isNull() && c == groupSeparator && !inFraction && digits) {
            // Group separators are skipped anywhere between the first digit and the decimal
            // separator, not only at thousands: with ',' the text "1,2" reads as 12.
            continue;
        } else {
            return TextRead::NotANumber;
        }
    }
    // A sign or a point alone is no number, while ".5" and "5." are.
    if (!digits)
        return TextRead::NotANumber;
    if (tooLarge)
        return TextRead::OutOfRange;
    for (; fraction < Money::Decimals; ++fraction)
        raw *= 10;
    if (roundUp)
        raw += 1;
    if (negative)
        raw = -raw;
    // Comes after the rounding and the sign, because rounding can push the amount past the limit
    // and the negative side reaches one raw unit further.
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        return TextRead::OutOfRange;
    out = int64_t(raw);
    return TextRead::Number;
}

} // namespace

std::optional<Money> Money::tryFromString(QStringView text, QChar decimalSeparator,
                                          QChar groupSeparator)
{
    int64_t raw = 0;
    if (readAmount(text, decimalSeparator, groupSeparator, raw) != TextRead::Number)
        return std::nullopt;
    return fromRaw(raw);
}

Money Money::fromString(QStringView text, QChar decimalSeparator, QChar groupSeparator)
{
    int64_t raw = 0;
    switch (readAmount(text, decimalSeparator, groupSeparator, raw)) {
    case TextRead::Number:
        return fromRaw(raw);
    case TextRead::OutOfRange:
        // Does not return, so control cannot run on into the next case.
        raiseOverflow();
    case TextRead::NotANumber:
        break;
    }
    throw LdxError(LdxError::TypeMismatch, QStringLiteral("Money"),
                   QStringLiteral("Type mismatch: '%1' is not a number").arg(text.toString()));
}

Money Money::fromVariant(const QVariant& value)
{
    // Tested before the types: a Null still has a type and would be converted like a value below.
    if (value.isNull())
        throw LdxError(94, QStringLiteral("Money"), QStringLiteral("Invalid use of Null"));
    if (value.metaType() == QMetaType::fromType<Money>())
        return *static_cast<const Money*>(value.constData());
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return fromInt(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<int64_t>::max()))
            raiseOverflow();
        return fromInt(int64_t(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::QString:
        return fromString(value.toString());
    case QMetaType::QByteArray:
        return fromString(QString::fromLatin1(value.toByteArray()));
    default:
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>();
        throw LdxError(LdxError::TypeMismatch, QStringLiteral("Money"),
                       QStringLiteral("Type mismatch"));
    }
}

Money Money::roundTo(int decimals, bool bankers) const
{
    checkDecimals(decimals);
    const int64_t factor = pow10(Decimals - decimals);
    if (factor == 1)
        return *this;
    // To 2 decimals the factor is 100: 1.235 is 12350, so q is 123 and r is 50, an exact half. As
    // 123 is odd it goes to 124 either way; 1.225 gives q 122, which bankers rounding leaves alone
    // and plain rounding takes to 123.
    int64_t q = m_raw / factor;
    const int64_t r = m_raw % factor;
    const int64_t twice = (r < 0 ? -r : r) * 2;
    // Taken from the amount and not from q, which is 0 for -0.5 to no decimals.
    const int step = m_raw < 0 ? -1 : 1;
    if (twice > factor || (twice == factor && (!bankers || (q % 2) != 0)))
        q += step;
    return fromRaw(checked(__int128(q) * factor));
}

Money Money::round(int decimals) const { return roundTo(decimals, false); }
Money Money::roundBankers(int decimals) const { return roundTo(decimals, true); }

namespace {

// Writes sign, whole digits and `decimals` fraction digits into buf; returns the length.
int writeDecimal(char16_t* buf, bool negative, uint64_t whole, uint64_t frac, int decimals, QChar separator)
{
    // Checks no room and writes no terminator. The callers' 32 characters hold the longest amount:
    // a sign, 15 whole digits, the separator and 4 decimals.
    int n = 0;
    if (negative)
        buf[n++] = u'-';
    char16_t digits[20];
    int k = 0;
    do {
        digits[k++] = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (k)
        buf[n++] = digits[--k];
    if (decimals > 0) {
        buf[n++] = separator.unicode();
        for (int i = decimals - 1; i >= 0; --i, frac /= 10)
            buf[n + i] = char16_t(u'0' + frac % 10);
        n += decimals;
    }
    return n;
}

} // namespace

QString Money::toString(int decimals, QChar decimalSeparator) const
{
    // Also checks `decimals` before pow10 uses it. Rounding first means the division below drops
    // only zeros: 12.3456 to 2 places becomes 12.3500, so whole is 12 and the fraction 3500 / 100
    // = 35.
    const Money r = round(decimals);
    const __int128 v = r.m_raw;
    // Negated in 128 bits, because the lowest int64_t has no positive counterpart.
    const unsigned __int128 a = v < 0 ? -v : v;
    char16_t buf[32];
    const int n = writeDecimal(buf, v < 0, uint64_t(a / Scale), uint64_t(a % Scale) / uint64_t(pow10(Decimals - decimals)),
                               decimals, decimalSeparator);
    return QString(reinterpret_cast<const QChar*>(buf), n);
}

QString Money::toPlainString(QChar decimalSeparator) const
{
    const __int128 v = m_raw;
    const unsigned __int128 a = v < 0 ? -v : v;
    char16_t buf[32];
    // With all four decimals written, the separator is there to stop the trimming: "100.0000"
    // loses its decimals and point but keeps the zeros of 100.
    int n = writeDecimal(buf, v < 0, uint64_t(a / Scale), uint64_t(a % Scale), Decimals, decimalSeparator);
    // Trailing zeros of the fraction go, and the separator with them when nothing is left.
    while (n > 1 && buf[n - 1] == u'0')
        --n;
    if (buf[n - 1] == decimalSeparator.unicode())
        --n;
    return QString(reinterpret_cast<const QChar*>(buf), n);
}

Money Money::abs() const { return m_raw < 0 ? -*this : *this; }

Money Money::operator-() const { return fromRaw(checked(-__int128(m_raw))); }
Money Money::operator+(Money o) const { return fromRaw(checked(__int128(m_raw) + o.m_raw)); }
Money Money::operator-(Money o) const { return fromRaw(checked(__int128(m_raw) - o.m_raw)); }

Money Money::operator*(Money o) const
{
    // Both raw values carry Scale, so one is divided out: 2.0099 x 0.5 is 20099 x 5000 =
    // 100495000, giving 10050, or 1.0050.
    return fromRaw(checked(divideRounded(__int128(m_raw) * o.m_raw, Scale)));
}

Money Money::operator*(int64_t factor) const
{
    return fromRaw(checked(__int128(m_raw) * factor));
}

Money Money::multiplyRound(std::initializer_list<Money> factors, int decimals, int64_t divisor)
{
    checkDecimals(decimals);
    if (divisor <= 0)
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("Money"), QStringLiteral("Invalid procedure call or argument"));
    __int128 product = 1;
    __int128 scale = 1; // Scale for every factor but the first
    bool first = true;
    for (Money f : factors) {
        if (__builtin_mul_overflow(product, __int128(f.m_raw), &product))
            raiseOverflow();
        if (!first && __builtin_mul_overflow(scale, __int128(Scale), &scale))
            raiseOverflow();
        first = false;
    }
    if (first)
        return Money();
    const int64_t unit = pow10(Decimals - decimals);
    __int128 denominator = 0;
    // Counts the result in steps of `unit`, so one division does scaling, divisor and rounding
    // together. For 2.0099 x 0.5 to 2 decimals: 100495000 / (10000 x 1 x 100) is 100.495, rounded
    // to 100, and times 100 gives raw 10000, or 1.00.
    if (__builtin_mul_overflow(scale, __int128(divisor) * unit, &denominator))
        raiseOverflow();
    return fromRaw(checked(__int128(checked(divideRounded(product, denominator))) * unit));
}

Money Money::operator/(Money divisor) const
{
    if (divisor.m_raw == 0)
        throw LdxError(11, QStringLiteral("Money"), QStringLiteral("Division by zero"));
    // The Scales of the two amounts cancel out, so one is put back first: 1 / 3 is 100000000 /
    // 30000, giving 3333, or 0.3333.
    __int128 n = __int128(m_raw) * Scale;
    __int128 d = divisor.m_raw;
    // divideRounded needs a positive denominator, so the sign moves to the numerator.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromRaw(checked(divideRounded(n, d)));
}

Money Money::operator/(int64_t divisor) const
{
    if (divisor == 0)
        throw LdxError(11, QStringLiteral("Money"), QStringLiteral("Division by zero"));
    __int128 n = m_raw;
    __int128 d = divisor;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromRaw(checked(divideRounded(n, d)));
}
