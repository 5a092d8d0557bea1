#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <optional>

// A 64-bit fixed-point amount with four decimals: the type of every amount,
// price, quantity and rate the program computes with. Arithmetic that leaves
// the range raises LdxError::Overflow instead of wrapping around.
class Money {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Money() noexcept = default;

    // The raw value is the amount times 10,000.
    static constexpr Money fromRaw(int64_t raw) noexcept { return Money(raw, RawTag{}); }
    static Money fromInt(int64_t units);
    // Rounded to four decimals, halves away from zero.
    static Money fromDouble(double value);
    // Text such as "-1234.5" or, with separators, "1.234,50". Surrounding blanks
    // are allowed; digits past the fourth decimal round halves away from zero.
    // Raises LdxError::TypeMismatch for text that is not a number and
    // LdxError::Overflow for a number out of range; tryFromString gives no
    // value for either.
    static Money fromString(QStringView text, QChar decimalSeparator = u'.',
                            QChar groupSeparator = QChar());
    static std::optional<Money> tryFromString(QStringView text, QChar decimalSeparator = u'.',
                                              QChar groupSeparator = QChar());
    // Integers, doubles, text (database NUMERIC values) and Money itself.
    // Null raises "Invalid use of Null" (94), other types a type mismatch.
    static Money fromVariant(const QVariant& value);

    constexpr int64_t raw() const noexcept { return m_raw; }
    double toDouble() const noexcept { return double(m_raw) / double(Scale); }
    // The amount with exactly `decimals` places (0-4), rounded halves away from zero.
    QString toString(int decimals = Decimals, QChar decimalSeparator = u'.') const;
    // The shortest text that reads back to the same amount ("12.5", "-3", "0.0001").
    QString toPlainString(QChar decimalSeparator = u'.') const;
    // The amount as a database parameter (exact text of four decimals).
    QVariant toVariant() const { return QVariant(toString()); }

    // Rounding to 0-4 decimals: halves away from zero, or halves to even.
    Money round(int decimals) const;
    Money roundBankers(int decimals) const;

    constexpr bool isZero() const noexcept { return m_raw == 0; }
    constexpr int sign() const noexcept { return (m_raw > 0) - (m_raw < 0); }
    Money abs() const;

    Money operator-() const;
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    // Product of two amounts, taken to four decimals (halves away from zero).
    Money operator*(Money other) const;
    Money operator*(int64_t factor) const;
    // The exact product of the factors, divided by divisor (> 0), rounded once
    // to 0-4 decimals, halves away from zero: (2.0099 x 0.5) to 2 decimals is
    // 1.00 (from 1.00495), where rounding the four-decimal product gives 1.01.
    // Use it wherever a product is rounded. Raises Overflow when the exact
    // product leaves 128 bits or the result leaves the range.
    static Money multiplyRound(std::initializer_list<Money> factors, int decimals, int64_t divisor = 1);
    // Quotient taken to four decimals (halves away from zero); raises
    // "Division by zero" (11) for a zero divisor.
    Money operator/(Money divisor) const;
    Money operator/(int64_t divisor) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money& operator*=(Money other) { return *this = *this * other; }

    constexpr auto operator<=>(const Money&) const noexcept = default;

private:
    struct RawTag {};
    constexpr Money(int64_t raw, RawTag) noexcept : m_raw(raw) {}
    Money roundTo(int decimals, bool bankers) const;

    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Money)
