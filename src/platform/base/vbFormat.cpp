/*
 * Turns a value into text by a pattern of digit, text or date places. vbFormat first offers value
 * and pattern to formatPlainNumber, which must write what the general path would. Otherwise it
 * swaps named formats for patterns, splits the pattern at its semicolons and lets the first
 * section decide the kind: text, then number, then date. Numbers travel as a Decimal, two strings
 * of digits, so scaling and rounding move and carry digits without binary error. A value that a
 * number or date pattern cannot read comes back as its own text.
 */
#include "platform/base/vbFormat.h"

#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// A number as decimal digits: exact for text and Money, 15 significant digits for doubles.
struct Decimal {
    // Kept apart from the digits, so "-0" is a zero marked negative; isZero has to be asked before
    // a sign is shown.
    bool negative = false;
    QString intDigits; // no leading zeros ("" for zero)
    QString fracDigits;

    bool isZero() const
    {
        for (QChar c : intDigits + fracDigits)
            if (c != u'0')
                return false;
        return true;
    }
};

// Reads text with '.' as its point, whatever separators the output uses, and gives nothing for
// group separators, inner blanks or empty text, so that the caller can fall back to the text
// itself. An exponent is worked into the digits: "1.25e1" comes out as "12" and "5".
std::optional<Decimal> parseDecimal(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    Decimal d;
    int i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        d.negative = text[0] == u'-';
        ++i;
    }
    bool dot = false, any = false;
    int exponent = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit()) {
            (dot ? d.fracDigits : d.intDigits).append(c);
            any = true;
        } else if (c == u'.' && !dot) {
            dot = true;
        } else if ((c == u'e' || c == u'E') && any) {
            // All the rest of the text has to be the exponent, so "1e" and "1e5x" are no numbers.
            bool ok = false;
            exponent = text.mid(i + 1).toInt(&ok);
            if (!ok)
                return std::nullopt;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    // Beyond the range of a Double the text is no number (and is not
    // written out digit by digit).
    if (exponent > 308 - int(d.intDigits.size()) || exponent < -400)
        return std::nullopt;
    // Shift by the exponent.
    while (exponent > 0) {
        // Moves the point one place right: the first decimal, or a zero when none is left, becomes
        // the last whole digit. The limits above keep both loops to a few hundred steps.
        d.intDigits.append(d.fracDigits.isEmpty() ? QChar(u'0') : d.fracDigits[0]);
        if (!d.fracDigits.isEmpty())
            d.fracDigits.remove(0, 1);
        --exponent;
    }
    while (exponent < 0) {
        // Moves the point left: "12e-3" ends with no whole digits and the decimals "012".
        d.fracDigits.prepend(d.intDigits.isEmpty() ? QChar(u'0') : d.intDigits.back());
        if (!d.intDigits.isEmpty())
            d.intDigits.chop(1);
        ++exponent;
    }
    // Keeps the rule that zero has no whole digits, on which "#" places rely to show nothing for
    // it.
    while (!d.intDigits.isEmpty() && d.intDigits[0] == u'0')
        d.intDigits.remove(0, 1);
    return d;
}

// Whole numbers are read through their digits.
bool isWholeNumber(const QVariant& value)
{
    // Used by toDecimal and by formatPlainNumber, which both go on with the value's toString, so a
    // type added here must write itself as plain digits there.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

std::optional<Decimal> toDecimal(const QVariant& value)
{
    if (isWholeNumber(value))
        return parseDecimal(value.toString());
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        // Fifteen digits drop the binary noise: 0.1 + 0.2 reads as 0.3.
        return parseDecimal(QString::number(v, 'g', 15));
    }
    case QMetaType::Bool:
        // True counts as -1, so a number pattern treats it as a negative.
        return parseDecimal(value.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
    case QMetaType::QString:
        return parseDecimal(value.toString());
    default:
        // Money's type id is known only at run time, so it cannot be a case of the switch.
        if (value.canConvert<Money>() && value.userType() == qMetaTypeId<Money>())
            return parseDecimal(value.value<Money>().toPlainString());
        return std::nullopt;
    }
}

// Rounds to `places` decimals, halves away from zero.
void roundDecimal(Decimal& d, int places)
{
    // The result has exactly `places` decimals, with zeros added where there were fewer.
    if (d.fracDigits.size() <= places) {
        d.fracDigits = d.fracDigits.leftJustified(places, u'0');
        return;
    }
    const bool up = d.fracDigits[places] >= u'5';
    // Whole digits and kept decimals are joined so that a carry can cross the point: 9.995 to 2
    // places is "999", the nines turn to zeros, a 1 goes in front, and "1000" splits into "10" and
    // "00". 0.5 to no places starts from an empty string and gives "1".
    QString digits = d.intDigits + d.fracDigits.left(places);
    if (up) {
        int i = digits.size() - 1;
        while (i >= 0 && digits[i] == u'9') {
            digits[i] = u'0';
            --i;
        }
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    d.intDigits = digits.left(digits.size() - places);
    d.fracDigits = digits.right(places);
    while (!d.intDigits.isEmpty() && d.intDigits[0] == u'0')
        d.intDigits.remove(0, 1);
}

// Pattern split into ";" sections, quotes and backslash escapes respected.
QStringList splitSections(const QString& pattern)
{
    // Quotes and backslashes stay in the sections for their readers to interpret. Even an empty
    // pattern gives one section, so sections[0] can be used without a test.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"')
            quoted = !quoted;
        if (c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// One element of a number section. `ch` matters for literals; the other kinds are told by `kind`
// alone.
struct Token {
    enum Kind { Literal, Zero, Hash, Dot, Comma, Percent } kind;
    QChar ch;
};

QList<Token> tokenizeNumber(const QString& section)
{
    QList<Token> out;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // Up to the closing quote everything is literal, a 0 or # included; an unclosed quote
            // runs to the end of the section.
            for (++i; i < section.size() && section[i] != u'"'; ++i)
                out.append({Token::Literal, section[i]});
        } else if (c == u'\\' && i + 1 < section.size()) {
            out.append({Token::Literal, section[++i]});
        } else if (c == u'0') {
            out.append({Token::Zero, c});
        } else if (c == u'#') {
            out.append({Token::Hash, c});
        } else if (c == u'.') {
            out.append({Token::Dot, c});
        } else if (c == u',') {
            out.append({Token::Comma, c});
        } else if (c == u'%') {
            out.append({Token::Percent, c});
        } else {
            out.append({Token::Literal, c});
        }
    }
    return out;
}

QString groupDigits(const QString& digits, QChar sep)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A separator goes before a digit when the digits from there on are a multiple of three:
        // "1234567" gives "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

// Formats the absolute value of d with one number section.
QString formatNumberSection(Decimal d, const QString& section, QChar decSep, QChar grpSep)
{
    const QList<Token> tokens = tokenizeNumber(section);
    int dotAt = -1;
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::Dot) {
            dotAt = i;
            break;
        }
    const int intEnd = dotAt < 0 ? int(tokens.size()) : dotAt;

    bool grouping = false;
    int scaleCommas = 0;
    int lastPlaceholder = -1;
    // The last whole place decides what a comma means, so it is found first. In "#,##0," the first
    // comma stands before it and asks for grouping; the last one stands after it and divides by
    // 1000, so 1234567 shows as "1,235".
    for (int i = 0; i < intEnd; ++i)
        if (tokens[i].kind == Token::Zero || tokens[i].kind == Token::Hash)
            lastPlaceholder = i;
    for (int i = 0; i < intEnd; ++i)
        if (tokens[i].kind == Token::Comma) {
            if (i < lastPlaceholder)
                grouping = true;
            else
                ++scaleCommas;
        }
    int fracPlaces = 0, fracZeros = 0;
    if (dotAt >= 0)
        for (int i = dotAt + 1; i < tokens.size(); ++i) {
            if (tokens[i].kind == Token::Zero) {
                ++fracPlaces;
                // The last "0" fixes how many decimals keep their zeros: "0.0##" has three places,
                // of which one does.
                fracZeros = fracPlaces;
            } else if (tokens[i].kind == Token::Hash) {
                ++fracPlaces;
            }
        }
    bool percent = false;
    for (const Token& t : tokens)
        percent = percent || t.kind == Token::Percent;

    // Scale: "%" multiplies by 100, commas left of the point divide by 1000 each.
    auto shift = [&d](int places) {
        // Scales by moving digits across the point, so no digit is lost before the rounding. `d`
        // is this function's own copy.
        if (places > 0) {
            for (int k = 0; k < places; ++k) {
                d.intDigits.append(d.fracDigits.isEmpty() ? QChar(u'0') : d.fracDigits[0]);
                if (!d.fracDigits.isEmpty())
                    d.fracDigits.remove(0, 1);
            }
        } else {
            for (int k = 0; k < -places; ++k) {
                d.fracDigits.prepend(d.intDigits.isEmpty() ? QChar(u'0') : d.intDigits.back());
                if (!d.intDigits.isEmpty())
                    d.intDigits.chop(1);
            }
        }
        while (!d.intDigits.isEmpty() && d.intDigits[0] == u'0')
            d.intDigits.remove(0, 1);
    };
    if (percent)
        shift(2);
    if (scaleCommas)
        shift(-3 * scaleCommas);
    // Has to follow the scaling: 0.005 with "0%" is 0.5 after the shift and gives "1%", where
    // rounding first would leave 0.
    roundDecimal(d, fracPlaces);

    // Integer part: digits fill the placeholders from the right; surplus digits
    // go in front of the leftmost one; "0" places left of the digits give zeros.
    QList<int> places;
    int firstZero = -1;
    for (int i = 0; i < intEnd; ++i)
        if (tokens[i].kind == Token::Zero || tokens[i].kind == Token::Hash) {
            if (tokens[i].kind == Token::Zero && firstZero < 0)
                firstZero = int(places.size());
            places.append(i);
        }
    QString digits = d.intDigits;
    // The leftmost "0" and the places right of it all show a digit: "#,##0" has one such place,
    // "000" and "0##" have three.
    const int minDigits = firstZero < 0 ? 0 : int(places.size()) - firstZero;
    if (digits.size() < minDigits)
        digits = digits.rightJustified(minDigits, u'0');

    QString intOut;
    // Without whole places, as in ".00", the whole digits are written all the same: 12.5 gives
    // "12.50" and 0.5 gives ".50".
    if (places.isEmpty()) {
        for (int i = 0; i < intEnd; ++i)
            if (tokens[i].kind == Token::Literal)
                intOut += tokens[i].ch;
        intOut = digits + intOut;
    } else {
        // Assign digits right-to-left.
        QList<QString> slot(places.size());
        int di = int(digits.size()) - 1;
        for (int p = int(places.size()) - 1; p >= 0; --p) {
            if (di >= 0)
                slot[p] = QString(digits[di--]);
        }
        // Digits left over go in front, so a short pattern does not cut the number: "0" with 123
        // has 3 in its slot and gets "12" before it.
        if (di >= 0)
            slot[0] = digits.left(di + 1) + slot[0];
        // Literals right of the leftmost filled place are written; grouping
        // applies to the digit run as a whole.
        int firstFilled = -1;
        for (int p = 0; p < places.size(); ++p)
            if (!slot[p].isEmpty()) {
                firstFilled = p;
                break;
            }
        // A literal among the places rules out grouping: the digits are then no single run, and
        // the commas are passed over.
        bool literalsInside = false;
        for (int i = places.first(); i < places.last(); ++i)
            if (tokens[i].kind == Token::Literal)
                literalsInside = true;
        if (grouping && !literalsInside) {
            QString run;
            for (const QString& s : slot)
                run += s;
            QString lead, trail;
            for (int i = 0; i < places.first(); ++i)
                if (tokens[i].kind == Token::Literal)
                    lead += tokens[i].ch;
            for (int i = places.last() + 1; i < intEnd; ++i)
                if (tokens[i].kind == Token::Literal)
                    trail += tokens[i].ch;
            intOut = lead + groupDigits(run, grpSep) + trail;
        } else {
            for (int i = 0; i < intEnd; ++i) {
                const Token& t = tokens[i];
                if (t.kind == Token::Zero || t.kind == Token::Hash) {
                    intOut += slot[places.indexOf(i)];
                } else if (t.kind == Token::Literal) {
                    const bool beforeAll = i < places.first();
                    const bool afterAll = i > places.last();
                    // A literal between places shows once a digit stands left of it.
                    int leftPlace = -1;
                    for (int p = 0; p < places.size(); ++p)
                        if (places[p] < i)
                            leftPlace = p;
                    // In "##-##" the value 12 fills the last two places and the dash has only
                    // empty places to its left, so "12" comes out; 123 gives "1-23".
                    if (beforeAll || afterAll || (firstFilled >= 0 && leftPlace >= firstFilled))
                        intOut += t.ch;
                }
            }
        }
    }

    QString fracOut;
    if (dotAt >= 0) {
        QString frac = d.fracDigits;
        // Trailing "#" places drop their zeros.
        while (frac.size() > fracZeros && frac.endsWith(u'0'))
            frac.chop(1);
        int fi = 0;
        for (int i = dotAt + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Zero || t.kind == Token::Hash) {
                // Places whose zeros were dropped above have no digit left and write nothing.
                if (fi < frac.size())
                    fracOut += frac[fi];
                ++fi;
            } else if (t.kind == Token::Literal) {
                fracOut += t.ch;
            } else if (t.kind == Token::Percent) {
                fracOut += u'%';
            }
        }
        // The separator depends on the pattern alone, so 5 with "0.##" gives "5.".
        fracOut = QString(decSep) + fracOut;
    }
    QString out = intOut + fracOut;
    // Without a point the whole part has passed the sign over, so it goes at the end; right of a
    // point it was written in its place.
    if (percent && dotAt < 0)
        out += u'%';
    return out;
}

bool isDateToken(QChar c)
{
    // Shared by formatDate and isDatePattern, so the letters that mark a pattern as a date are
    // those that formatDate replaces.
    const QChar l = c.toLower();
    return l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's';
}

QString formatDate(const QDateTime& dt, const QString& pattern)
{
    // Month and day names are English whatever the user's locale.
    static const QLocale english(QLocale::English);
    QString out;
    // Set by an hour and cleared by the next run of another date letter. Literals leave it alone,
    // so in "hh:mm" the colon does not part the minutes from their hour.
    bool lastWasHour = false;
    const QString lower = pattern.toLower();
    for (int i = 0; i < pattern.size();) {
        const QChar c = lower[i];
        if (pattern[i] == u'"') {
            int j = pattern.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            if (j < 0)
                j = int(pattern.size());
            out += pattern.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
            out += pattern[i + 1];
            i += 2;
            continue;
        }
        // Read before the single letters, or its "m" would be taken for a month.
        if (lower.mid(i, 5) == u"am/pm") {
            out += dt.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (!isDateToken(c)) {
            out += pattern[i];
            ++i;
            continue;
        }
        int n = 1;
        // The length of the run, in either case of the letter, chooses the form: for the 5th "d"
        // gives 5 and "dd" gives 05, while "ddd" and "dddd" give the name of the day.
        while (i + n < pattern.size() && lower[i + n] == c)
            ++n;
        const QDate d = dt.date();
        const QTime t = dt.time();
        auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        bool hour = false;
        switch (c.unicode()) {
        case 'y':
            // Three letters or more give the four-digit year, fewer its last two digits: "yy" of
            // 2005 is "05".
            out += n >= 3 ? QString::number(d.year()).rightJustified(4, u'0') : two(d.year() % 100);
            break;
        case 'm': {
            // "m"/"mm" right after an hour (literals between) are minutes.
            bool minutes = lastWasHour && n <= 2;
            if (!minutes && n <= 2) {
                // ... or right before seconds.
                int j = i + n;
                // Looks past the literals to the next date letter: in "mm:ss" it is an s, so these
                // are minutes; in "mm/dd" it is a d, so this is the month.
                while (j < lower.size() && !isDateToken(lower[j]))
                    ++j;
                minutes = j < lower.size() && lower[j] == u's';
            }
            if (minutes)
                out += n == 2 ? two(t.minute()) : QString::number(t.minute());
            else if (n >= 4)
                out += english.monthName(d.month(), QLocale::LongFormat);
            else if (n == 3)
                out += english.monthName(d.month(), QLocale::ShortFormat);
            else
                out += n == 2 ? two(d.month()) : QString::number(d.month());
            break;
        }
        case 'd':
            if (n >= 4)
                out += english.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 3)
                out += english.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += n == 2 ? two(d.day()) : QString::number(d.day());
            break;
        case 'h':
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
            hour = true;
            break;
        case 'n':
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
            break;
        case 's':
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
            break;
        }
        lastWasHour = hour;
        i += n;
    }
    return out;
}

QString formatText(const QString& text, const QString& pattern)
{
    bool leftToRight = false;
    int caseMode = 0; // 1 lower, 2 upper
    QString pat;
    pat.reserve(pattern.size());
    qsizetype places = 0;
    for (QChar c : pattern) {
        // The modifiers count wherever they stand and are left out of the output; of "<" and ">"
        // the last one wins.
        if (c == u'!')
            leftToRight = true;
        else if (c == u'<')
            caseMode = 1;
        else if (c == u'>')
            caseMode = 2;
        else {
            pat += c;
            places += c == u'@' || c == u'&';
        }
    }
    const QString src = caseMode == 1 ? text.toLower() : caseMode == 2 ? text.toUpper() : text;
    if (places == 0)
        return pat + src;
    // Place p takes character first + p of the text; a place without one is a
    // space for '@' and nothing for '&'. The characters beyond the places go
    // before the first place (right to left) or after the last (left to right).
    const qsizetype n = src.size();
    // Negative when there are more places than characters: "@@@@@" with "abc" starts at -2, so two
    // spaces come first. Positive when the text is longer: "@@-@@" with "12345" starts at 1 and
    // the "1" goes before the first place, giving "123-45". With "!" it starts at 0 and the
    // surplus follows, giving "12-345".
    const qsizetype first = leftToRight ? 0 : n - places;
    QString out;
    out.reserve(pat.size() + std::max<qsizetype>(n - places, 0));
    qsizetype p = 0;
    for (QChar c : pat) {
        if (c != u'@' && c != u'&') {
            out += c;
            continue;
        }
        if (p == 0 && !leftToRight && first > 0)
            out += QStringView(src).left(first);
        const qsizetype at = first + p;
        if (at >= 0 && at < n)
            out += src[at];
        else if (c == u'@')
            out += u' ';
        if (++p == places && leftToRight && n > places)
            out += QStringView(src).mid(places);
    }
    return out;
}

bool isTextPattern(const QString& pattern)
{
    return pattern.contains(u'@') || pattern.contains(u'&');
}

bool isNumberPattern(const QString& pattern)
{
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'0' || c == u'#'))
            return true;
    }
    return false;
}

bool isDatePattern(const QString& pattern)
{
    // vbFormat asks this after the text and number tests, so a pattern with a 0 or # outside
    // quotes is not read as a date, whatever letters it holds.
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && isDateToken(c))
            return true;
    }
    return false;
}

std::optional<QDateTime> toDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone needs some day to make a QDateTime; date letters in the pattern would show
        // this one.
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        // Text is tried as ISO, then with a blank between date and time, then as a date alone,
        // which counts as midnight. Text that none of these reads gives nothing, and vbFormat
        // returns it as it came.
        QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid())
            return dt;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString plainNumber(const Decimal& d, QChar decSep)
{
    QString frac = d.fracDigits;
    while (frac.endsWith(u'0'))
        frac.chop(1);
    // Decimal keeps no digit for a zero whole part, so it is put back here: ".50" is written
    // "0.5".
    QString out = d.intDigits.isEmpty() ? QStringLiteral("0") : d.intDigits;
    if (!frac.isEmpty())
        out += decSep + frac;
    // A negative zero, such as "-0.00", is written "0".
    if (d.negative && !d.isZero())
        out.prepend(u'-');
    return out;
}

// A number text through a pattern of only digit places, grouping commas and
// one point (a trailing "(" for parentheses): written from the digits into
// `out`, as the general path writes it. False when the text or the pattern
// is not that plain.
bool formatPlainNumberTo(QStringView text, const QString& pattern, QChar decSep, QChar grpSep, QString& out)
{
    // Every refusal returns before `out` is touched, so after false the caller's string is as it
    // was.
    if (pattern.isEmpty())
        return false;
    QStringView pat(pattern);
    const bool parens = pat.endsWith(u'(');
    if (parens)
        pat.chop(1);
    // These have to follow the rules of formatNumberSection, or the two paths would differ:
    // firstZero is the index of the leftmost "0" among the whole places, fracZeros the number of
    // decimals up to the last "0".
    int dot = -1, intPlaces = 0, firstZero = -1, fracPlaces = 0, fracZeros = 0, lastComma = -1, lastIntPlace = -1;
    for (int i = 0; i < pat.size(); ++i) {
        const char16_t c = pat[i].unicode();
        const bool place = c == u'0' || c == u'#';
        if (c == u'.') {
            if (dot >= 0)
                return false;
            dot = i;
        } else if (c == u',') {
            if (dot >= 0)
                return false;
            lastComma = i;
        } else if (!place) {
            return false;
        } else if (dot < 0) {
            if (c == u'0' && firstZero < 0)
                firstZero = intPlaces;
            ++intPlaces;
            lastIntPlace = i;
        } else {
            ++fracPlaces;
            if (c == u'0')
                fracZeros = fracPlaces;
        }
    }
    // Commas right of the last place scale the number; no place at all is no number pattern.
    if ((lastComma >= 0 && lastComma > lastIntPlace) || intPlaces + fracPlaces == 0)
        return false;
    // A comma still here stands left of a whole place, so it can only mean grouping.
    const bool grouping = lastComma >= 0;

    // The text: an optional sign, ASCII digits and at most one point.
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (n > 0 && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        ++i;
    }
    QVarLengthArray<char16_t, 32> digits; // whole digits, then the decimals
    // How many of `digits` are whole ones; a carry that adds a digit in front has to raise it as
    // well.
    qsizetype point = -1;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        else if (c == u'.' && point < 0)
            point = digits.size();
        else
            return false;
    }
    if (digits.isEmpty())
        return false;
    if (point < 0)
        point = digits.size();
    // Rounded to the places, halves away from zero, on the digits themselves.
    const qsizetype have = digits.size() - point;
    if (have > fracPlaces) {
        // 9.995 in "0.00" is 9995 with one whole digit: the last 5 rounds up, the kept 999 turns
        // to 000, and the 1 put in front makes 1000 with two whole digits.
        const bool up = digits[point + fracPlaces] >= u'5';
        digits.resize(point + fracPlaces);
        if (up) {
            qsizetype k = digits.size() - 1;
            while (k >= 0 && digits[k] == u'9')
                digits[k--] = u'0';
            if (k < 0) {
                digits.insert(digits.begin(), u'1');
                ++point;
            } else {
                ++digits[k];
            }
        }
    } else {
        for (qsizetype k = have; k < fracPlaces; ++k)
            digits.append(u'0');
    }
    // Leading zeros of the text are skipped, then as many as the pattern asks for are written
    // again through minDigits.
    qsizetype lead = 0;
    while (lead < point && digits[lead] == u'0')
        ++lead;
    // Judged after the rounding, so -0.004 in "0.00" gives "0.00" without a sign.
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c == u'0'; });

    // The length first, then the characters written in place.
    const bool sign = negative && !zero;
    // A view into `digits`, which therefore must not change from here on.
    QStringView whole(digits.constData() + lead, point - lead);
    const qsizetype minDigits = firstZero < 0 ? 0 : intPlaces - firstZero;
    const qsizetype width = std::max(whole.size(), minDigits);
    qsizetype shown = fracPlaces;
    while (dot >= 0 && shown > fracZeros && digits[point + shown - 1] == u'0')
        --shown;
    // For -1234.5 in "#,##0.00(" this is 1 for the bracket, 4 digits, (4 - 1) / 3 = 1 separator, 3
    // for point and decimals and 1 to close: 10, the length of "(1,234.50)". The writing below has
    // to match this count exactly, as it goes through a bare pointer.
    const qsizetype length = (sign ? 1 : 0) + width + (grouping && width > 0 ? (width - 1) / 3 : 0)
                             + (dot >= 0 ? 1 + shown : 0) + (sign && parens ? 1 : 0);
    out.resize(length);
    QChar* o = out.data();
    if (sign)
        *o++ = QChar(parens ? u'(' : u'-');
    for (qsizetype k = 0; k < width; ++k) {
        if (grouping && k > 0 && (width - k) % 3 == 0)
            *o++ = grpSep;
        // Negative inside the padding: 7 in "000" has width 3, so the first two positions come out
        // as -2 and -1 and give zeros.
        const qsizetype from = k - (width - whole.size());
        *o++ = from < 0 ? QChar(u'0') : whole[from];
    }
    if (dot >= 0) {
        *o++ = decSep;
        for (qsizetype k = 0; k < shown; ++k)
            *o++ = QChar(digits[point + k]);
    }
    if (sign && parens)
        *o++ = QChar(u')');
    return true;
}

std::optional<QString> formatPlainNumber(const QVariant& value, const QString& pattern, QChar decSep, QChar grpSep)
{
    // Other types, doubles among them, need toDecimal to bring them to digits first, so they take
    // the general path.
    if (value.typeId() != QMetaType::QString && !isWholeNumber(value))
        return std::nullopt;
    QString out;
    if (!formatPlainNumberTo(value.toString(), pattern, decSep, grpSep, out))
        return std::nullopt;
    return out;
}

} // namespace

bool vbFormatPlainNumber(QStringView text, const QString& pattern, QString& out, QChar decimalSeparator,
                         QChar groupSeparator)
{
    // Serves callers that already hold the text and a string to write into, without a QVariant.
    // After false, vbFormat can still format the value.
    return formatPlainNumberTo(text, pattern, decimalSeparator, groupSeparator, out);
}

QString vbFormat(const QVariant& value, const QString& patternIn, QChar decSep, QChar grpSep)
{
    // Can come before the named formats and the sections, because letters, semicolons and quotes
    // in a pattern make it decline.
    if (auto plain = formatPlainNumber(value, patternIn, decSep, grpSep))
        return *plain;
    QString pattern = patternIn;
    const QString named = pattern.trimmed().toLower();
    if (named == u"general number")
        pattern.clear();
    else if (named == u"fixed")
        pattern = QStringLiteral("0.00");
    else if (named == u"standard")
        pattern = QStringLiteral("#,##0.00");
    else if (named == u"percent")
        pattern = QStringLiteral("0.00%");

    const QStringList sections = splitSections(pattern);
    if (value.isNull() || !value.isValid())
        return sections.size() >= 4 ? sections[3] : QString();

    // "General number" ends up here too: text is returned unchanged, a number without trailing
    // zeros.
    if (pattern.isEmpty()) {
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        if (auto d = toDecimal(value))
            return plainNumber(*d, decSep);
        return value.toString();
    }

    if (isTextPattern(sections[0]))
        return formatText(value.toString(), sections[0]);

    if (isNumberPattern(sections[0])) {
        auto d = toDecimal(value);
        if (!d)
            return value.toString();
        QString first = sections[0];
        // Grid convention: a trailing "(" shows negatives in parentheses.
        bool parens = false;
        // Only for a pattern of one section; where there are more, the bracket stays an ordinary
        // literal.
        if (sections.size() == 1 && first.endsWith(u'(')) {
            first.chop(1);
            parens = true;
        }
        // formatNumberSection writes no sign, so it gets the size alone and the branches below
        // show the sign.
        Decimal abs = *d;
        abs.negative = false;
        if (d->negative) {
            // A negative that rounds to zero is written by the zero rule.
            const QString shown = formatNumberSection(abs, first, decSep, grpSep);
            Decimal check = abs;
            int places = 0;
            if (int dot = int(first.indexOf(u'.')); dot >= 0)
                for (int i = dot + 1; i < first.size(); ++i)
                    places += first[i] == u'0' || first[i] == u'#';
            roundDecimal(check, places);
            if (check.isZero())
                return sections.size() >= 3 && !sections[2].isEmpty()
                           ? formatNumberSection(abs, sections[2], decSep, grpSep)
                           : shown;
            // The second section shows the sign in its own way: -5 with "0;(0)" gives "(5)". An
            // empty one, as in "0;;x", falls back to the minus.
            if (sections.size() >= 2 && !sections[1].isEmpty())
                return formatNumberSection(abs, sections[1], decSep, grpSep);
            if (parens)
                return u'(' + shown + u')';
            return u'-' + shown;
        }
        // For values not marked negative only an exact zero uses the third section; 0.001 in
        // "0.00;;x" still gives "0.00".
        if (d->isZero() && sections.size() >= 3 && !sections[2].isEmpty())
            return formatNumberSection(abs, sections[2], decSep, grpSep);
        return formatNumberSection(abs, first, decSep, grpSep);
    }

    if (isDatePattern(sections[0])) {
        if (auto dt = toDateTime(value))
            return formatDate(*dt, sections[0]);
        return value.toString();
    }
    // Literal-only pattern.
    return sections[0];
}
