/*
 * Turns the text of a recordset filter or sort into a form bound to a row store's columns, then
 * tests rows against it or puts row numbers in order. A filter text is cut into tokens, parsed
 * into a tree and has its literals converted once, so that testing a row only walks the tree and
 * compares ready values. A sort text becomes a list of column keys, used to sort rows, to fetch an
 * order kept in the store or to find one row's place by binary search. These sort paths read and
 * compare values in different ways but have to agree on one order: Null lowest, text ignoring
 * case, ties left in place.
 */
#include "platform/ado/RecordsetFilter.h"

#include "platform/base/CheckMode.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QDateTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>

namespace ado {

namespace {

// Written as unsigned and cast, because the value is above the largest int32_t and comes out
// negative. Filter and sort errors both carry it.
constexpr int32_t ErrWrongArguments = int32_t(0x800A0BB9u);

// Every syntax error of a filter ends here. Both values go into one arg() call, which fills the
// places in a single pass; with chained calls, a "%1" inside the quoted filter, as in LIKE '%1',
// would be taken for a place to fill.
[[noreturn]] void fail(QStringView text, const QString& why)
{
    throw LdxError(ErrWrongArguments, QStringLiteral("Recordset.Filter"),
                   QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                                  "with one another. (%1: %2)")
                       .arg(why, text.toString()));
}

// The text is held without its quotes, brackets or number signs, so only the kind tells the quoted
// value 'and' or the field [And] from the keyword.
struct Token {
    enum Kind { End, Name, Text, Number, Date, Op, LParen, RParen, And, Or, Like, Null, Is, Not } kind = End;
    QString text;
};

// Hands out one token per call and moves its position past it. At the end of the text it returns
// End however often it is asked. It reads through a view, so the filter text has to outlive it.
class Lexer {
public:
    explicit Lexer(QStringView s) : m_s(s) {}
    Token next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        if (c == u'(') { ++m_i; t.kind = Token::LParen; return t; }
        if (c == u')') { ++m_i; t.kind = Token::RParen; return t; }
        if (c == u'\'' || c == u'"') {
            t.kind = Token::Text;
            ++m_i;
            // Runs up to each quote taken whole; a doubled quote stands for one.
            for (;;) {
                const qsizetype quote = m_s.indexOf(c, m_i);
                if (quote < 0)
                    fail(m_s, QStringLiteral("unterminated text"));
                t.text += m_s.mid(m_i, quote - m_i);
                m_i = quote + 1;
                if (m_i < m_s.size() && m_s[m_i] == c) {
                    t.text += c;
                    ++m_i;
                    continue;
                }
                break;
            }
            return t;
        }
        if (c == u'#') {
            const qsizetype end = m_s.indexOf(u'#', m_i + 1);
            if (end < 0)
                fail(m_s, QStringLiteral("unterminated date"));
            t.kind = Token::Date;
            t.text = m_s.mid(m_i + 1, end - m_i - 1).toString();
            m_i = end + 1;
            return t;
        }
        // A bracketed name is taken up to the next "]" and skips the keyword test further down,
        // which lets a field have blanks in its name or be called Like or Null.
        if (c == u'[') {
            const qsizetype end = m_s.indexOf(u']', m_i + 1);
            if (end < 0)
                fail(m_s, QStringLiteral("unterminated name"));
            t.kind = Token::Name;
            t.text = m_s.mid(m_i + 1, end - m_i - 1).toString();
            m_i = end + 1;
            return t;
        }
        if (c == u'<' || c == u'>' || c == u'=') {
            t.kind = Token::Op;
            t.text = c;
            ++m_i;
            // A second character joins only as "=" or as the ">" of "<>". So "<=5" gives "<=" and
            // then the number 5, while "==" becomes one token that parseComparison refuses as an
            // unknown operator.
            if (m_i < m_s.size() && (m_s[m_i] == u'=' || (c == u'<' && m_s[m_i] == u'>')))
                t.text += m_s[m_i++];
            return t;
        }
        // A sign or a point begins a number only if a digit or a point follows. The loop below is
        // generous: "1.2.3" comes out as one token, and the conversion in parseComparison then
        // reports it as a bad number.
        if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && m_i + 1 < m_s.size() && (m_s[m_i + 1].isDigit() || m_s[m_i + 1] == u'.'))) {
            const qsizetype start = m_i++;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.' || m_s[m_i] == u'e' || m_s[m_i] == u'E'))
                ++m_i;
            t.kind = Token::Number;
            t.text = m_s.mid(start, m_i - start).toString();
            return t;
        }
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_' || m_s[m_i] == u'$'))
                ++m_i;
            const QStringView word = m_s.mid(start, m_i - start);
            // Compares the whole word, in any case, so fields such as Island or Order are not
            // mistaken for keywords.
            const auto is = [word](const char* keyword) {
                return word.compare(QLatin1StringView(keyword), Qt::CaseInsensitive) == 0;
            };
            t.text = word.toString();
            if (is("AND")) t.kind = Token::And;
            else if (is("OR")) t.kind = Token::Or;
            else if (is("LIKE")) t.kind = Token::Like;
            else if (is("NULL")) t.kind = Token::Null;
            else if (is("IS")) t.kind = Token::Is;
            else if (is("NOT")) t.kind = Token::Not;
            else t.kind = Token::Name;
            return t;
        }
        fail(m_s, QStringLiteral("unexpected character '%1'").arg(c));
    }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" (with a blank or a "T"), the usual
// literals, read without the format parser; invalid for other texts.
QDateTime isoDate(QStringView t)
{
    // The two lengths are those of the two layouts, and they make the fixed positions read below
    // lie within the text.
    if (t.size() != 10 && t.size() != 19)
        return QDateTime();
    const auto num = [t](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    if (t[4] != u'-' || t[7] != u'-')
        return QDateTime();
    const QDate day(num(0, 4), num(5, 2), num(8, 2));
    // A ten-character text is finished here, either way, so the positions from 10 on are read only
    // when there are 19 characters.
    if (t.size() == 10 || !day.isValid())
        return day.isValid() ? QDateTime(day, QTime(0, 0)) : QDateTime();
    if ((t[10] != u' ' && t[10] != u'T') || t[13] != u':' || t[16] != u':')
        return QDateTime();
    const QTime time(num(11, 2), num(14, 2), num(17, 2));
    return time.isValid() ? QDateTime(day, time) : QDateTime();
}

// Tries the common layout first, then the formats in order, then ISO with milliseconds. The result
// is invalid if nothing fits, and callers have to check for that.
QDateTime parseDate(const QString& text)
{
    const QString t = text.trimmed();
    if (const QDateTime dt = isoDate(t); dt.isValid())
        return dt;
    // The order settles ambiguous dates: "3/4/2024" is taken by M/d/yyyy as 4 March, while
    // "25/12/2024" fails there, having no month 25, and is read by the last format as 25 December.
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd.MM.yyyy HH:mm:ss",
                                    "dd.MM.yyyy", "M/d/yyyy H:mm:ss", "M/d/yyyy", "dd/MM/yyyy"};
    for (const char* f : formats) {
        // A format is tried for a date with time and then for a date alone, which becomes midnight
        // of that day.
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

constexpr int64_t MillisPerDay = 86400000;
// Counts milliseconds from the calendar day and the clock time as they read, without time zone
// conversion, so a change to summer time cannot shift or reorder values. Literals and edited
// values both pass through here, and criterionMatches compares the result directly with a column's
// integers, so those need the same scale.
int64_t toMs(const QDateTime& dt) { return dt.date().toJulianDay() * MillisPerDay + dt.time().msecsSinceStartOfDay(); }

// A recursive descent parser with one token of lookahead: m_tok is the next token not yet used,
// loaded first by the constructor, and each method leaves it just behind what it has parsed. Field
// names become column indexes at once, so the finished tree fits only a store with the same
// columns in the same places.
class Parser {
public:
    Parser(QStringView text, const RowStore& store) : m_text(text), m_lex(text), m_store(store) { advance(); }

    CompiledFilter::Node parseAll()
    {
        CompiledFilter::Node n = parseOr();
        // Anything left over is an error, so "A = 1)" or "A = 1 B = 2" is refused instead of being
        // cut short. An empty text has already failed in parseComparison, which wants a field
        // name.
        if (m_tok.kind != Token::End)
            fail(m_text, QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    void advance() { m_tok = m_lex.next(); }

    // OR binds loosest because its operands are parsed by parseAnd: "A=1 OR B=2 AND C=3" gives an
    // Or of A=1 and an And of the other two.
    CompiledFilter::Node parseOr()
    {
        CompiledFilter::Node first = parseAnd();
        // A single operand is returned without a group around it, here and in parseAnd.
        // CompiledFilter::single and required rely on this, as they look for a leaf at the root; a
        // group node therefore has at least two kids.
        if (m_tok.kind != Token::Or)
            return first;
        CompiledFilter::Node n;
        n.kind = CompiledFilter::Node::Or;
        n.kids.push_back(std::move(first));
        while (m_tok.kind == Token::Or) {
            advance();
            n.kids.push_back(parseAnd());
        }
        return n;
    }

    CompiledFilter::Node parseAnd()
    {
        CompiledFilter::Node first = parseTerm();
        if (m_tok.kind != Token::And)
            return first;
        CompiledFilter::Node n;
        n.kind = CompiledFilter::Node::And;
        n.kids.push_back(std::move(first));
        while (m_tok.kind == Token::And) {
            advance();
            n.kids.push_back(parseTerm());
        }
        return n;
    }

    CompiledFilter::Node parseTerm()
    {
        // Parentheses leave no node of their own, but a group inside a group of the same kind is
        // not merged: "(A=1 AND B=2) AND C=3" is an And holding an And and a leaf.
        if (m_tok.kind == Token::LParen) {
            advance();
            CompiledFilter::Node n = parseOr();
            if (m_tok.kind != Token::RParen)
                fail(m_text, QStringLiteral("missing ')'"));
            advance();
            return n;
        }
        // The kind is not set here, so a new Node has to start out as a Leaf.
        CompiledFilter::Node n;
        n.leaf = parseComparison();
        return n;
    }

    Criterion parseComparison()
    {
        if (m_tok.kind != Token::Name)
            fail(m_text, QStringLiteral("field name expected"));
        Criterion c;
        c.col = m_store.fieldIndex(m_tok.text);
        if (c.col < 0)
            fail(m_text, QStringLiteral("unknown field '%1'").arg(m_tok.text));
        advance();
        // IS NULL and IS NOT NULL are stored as Eq and Ne with literalNull, the same form that "=
        // Null" and "<> Null" get below, so the matching code knows one kind of Null test.
        if (m_tok.kind == Token::Is) {
            advance();
            bool negate = false;
            if (m_tok.kind == Token::Not) {
                negate = true;
                advance();
            }
            if (m_tok.kind != Token::Null)
                fail(m_text, QStringLiteral("Null expected"));
            advance();
            c.op = negate ? Criterion::Ne : Criterion::Eq;
            c.literalNull = true;
            return c;
        }
        if (m_tok.kind == Token::Like) {
            c.op = Criterion::Like;
        } else if (m_tok.kind == Token::Op) {
            static const std::pair<const char16_t*, Criterion::Op> ops[] = {
                {u"=", Criterion::Eq}, {u"<>", Criterion::Ne}, {u"<", Criterion::Lt},
                {u"<=", Criterion::Le}, {u">", Criterion::Gt}, {u">=", Criterion::Ge}};
            const auto it = std::find_if(std::begin(ops), std::end(ops),
                                         [this](const auto& op) { return m_tok.text == QStringView(op.first); });
            if (it == std::end(ops))
                fail(m_text, QStringLiteral("unknown operator '%1'").arg(m_tok.text));
            c.op = it->second;
        } else {
            fail(m_text, QStringLiteral("operator expected"));
        }
        advance();
        switch (m_tok.kind) {
        case Token::Null:
            c.literalNull = true;
            // Null has no order and no text, so LIKE Null and "< Null" are refused at parse time.
            if (c.op != Criterion::Eq && c.op != Criterion::Ne)
                fail(m_text, QStringLiteral("Null compares only with = or <>"));
            break;
        case Token::Text: c.literal = m_tok.text; break;
        case Token::Number: {
            bool ok = false;
            const double d = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(m_text, QStringLiteral("bad number '%1'").arg(m_tok.text));
            c.literal = d;
            // The number is also kept as it was typed, for prepare: LIKE, Money and text columns
            // work from these digits and not from the double.
            c.text = m_tok.text;
            break;
        }
        case Token::Date: {
            const QDateTime dt = parseDate(m_tok.text);
            if (!dt.isValid())
                fail(m_text, QStringLiteral("bad date '%1'").arg(m_tok.text));
            c.literal = dt;
            break;
        }
        default:
            fail(m_text, QStringLiteral("value expected"));
        }
        advance();
        prepare(c);
        return c;
    }

    // Converts the literal once into what the column's kind is compared by: number for whole
    // numbers, reals and Bool, raw for Money and dates, text for the rest. A literal that cannot
    // be converted is no error; literalUsable stays false and the criterion then matches no row,
    // not even with "<>".
    void prepare(Criterion& c)
    {
        if (c.literalNull)
            return;
        const CellKind kind = cellKindForType(m_store.field(c.col).type);
        // LIKE works on text whatever the column's kind, so the pattern is settled before the kind
        // is looked at. '%son%' sets both flags and leaves "son". A lone '%' sets anyStart and
        // leaves an empty text, which every value that is not Null ends with.
        if (c.op == Criterion::Like) {
            QString p = c.literal.metaType().id() == QMetaType::QString ? c.literal.toString() : c.text;
            if (p.startsWith(u'%') || p.startsWith(u'*')) {
                c.anyStart = true;
                p.remove(0, 1);
            }
            if (p.endsWith(u'%') || p.endsWith(u'*')) {
                c.anyEnd = true;
                p.chop(1);
            }
            // The two flags can express wildcards only at the ends, so 'a%b' is refused here;
            // matched as plain text it would silently find nothing useful.
            if (p.contains(u'%') || p.contains(u'*'))
                fail(m_text, QStringLiteral("wildcards only at the ends of a pattern"));
            c.text = p;
            return;
        }
        const int lit = c.literal.metaType().id();
        switch (kind) {
        // Text is accepted for these kinds too: 'true' and 'false' become 1 and 0, other text has
        // to read as a number. A date literal leaves ok false and so matches nothing.
        case CellKind::Int: case CellKind::Real: case CellKind::Money: case CellKind::Bool: {
            bool ok = false;
            double d = 0;
            if (lit == QMetaType::QString) {
                const QString s = c.literal.toString().trimmed();
                if (s.compare(u"true", Qt::CaseInsensitive) == 0) { d = 1; ok = true; }
                else if (s.compare(u"false", Qt::CaseInsensitive) == 0) { d = 0; ok = true; }
                else d = s.toDouble(&ok);
            } else if (lit == QMetaType::Double) {
                d = c.literal.toDouble();
                ok = true;
            }
            c.literalUsable = ok;
            c.number = d;
            // Any number but zero counts as true, so "Flag = -1" and "Flag = 1" select the same
            // rows.
            if (kind == CellKind::Bool)
                c.number = d != 0 ? 1 : 0;
            c.raw = ok ? Money::fromDouble(d).raw() : 0;
            // Money is compared by its raw integer, taken from the written digits where there are
            // any, so that the double's rounding does not decide whether an amount is equal.
            if (kind == CellKind::Money && ok && lit == QMetaType::QString)
                c.raw = Money::fromString(c.literal.toString().trimmed()).raw();
            else if (kind == CellKind::Money && ok && !c.text.isEmpty())
                c.raw = Money::fromString(c.text).raw();
            break;
        }
        case CellKind::Date: case CellKind::DateTime: {
            QDateTime dt = lit == QMetaType::QDateTime ? c.literal.toDateTime() : parseDate(c.literal.toString());
            c.literalUsable = dt.isValid();
            if (dt.isValid())
                c.raw = toMs(dt);
            break;
        }
        default:
            // A number keeps its typed spelling against text: "Code = 007" looks for "007" and not
            // for "7".
            c.text = lit == QMetaType::QString ? c.literal.toString() : c.text;
            if (lit == QMetaType::QDateTime)
                c.text = c.literal.toDateTime().toString(Qt::ISODate);
            break;
        }
    }

    QStringView m_text;
    Lexer m_lex;
    const RowStore& m_store;
    Token m_tok;
};

template <class T>
bool compareOp(Criterion::Op op, T a, T b)
{
    switch (op) {
    case Criterion::Eq: return a == b;
    case Criterion::Ne: return a != b;
    case Criterion::Lt: return a < b;
    case Criterion::Le: return a <= b;
    case Criterion::Gt: return a > b;
    case Criterion::Ge: return a >= b;
    // Not reached through the matching functions, which turn to likeMatches for LIKE first; it
    // completes the switch.
    case Criterion::Like: return false;
    }
    return false;
}

// The flags name the open end, so each test looks at the other one: '%son' sets anyStart and asks
// whether the value ends with "son", as "Johnson" does. Without wildcards the whole value has to
// be equal. Case is ignored throughout.
bool likeMatches(const Criterion& c, QStringView v)
{
    if (c.anyStart && c.anyEnd)
        return v.contains(c.text, Qt::CaseInsensitive);
    if (c.anyStart)
        return v.endsWith(c.text, Qt::CaseInsensitive);
    if (c.anyEnd)
        return v.startsWith(c.text, Qt::CaseInsensitive);
    return v.compare(c.text, Qt::CaseInsensitive) == 0;
}

bool textMatches(const Criterion& c, QStringView v)
{
    if (c.op == Criterion::Like)
        return likeMatches(c, v);
    // The result of the text compare is itself compared with 0, so one operator switch serves text
    // as well. Digits in text follow character order: '10' < '9' holds.
    return compareOp(c.op, v.compare(c.text, Qt::CaseInsensitive), 0);
}

// A value of a changed row, compared the slow way.
bool variantMatches(const Criterion& c, const QVariant& v, CellKind kind)
{
    if (c.op == Criterion::Like)
        return likeMatches(c, kind == CellKind::Money ? v.value<Money>().toPlainString() : v.toString());
    switch (kind) {
    case CellKind::Int: case CellKind::Real: case CellKind::Bool:
        return c.literalUsable && compareOp(c.op, v.toDouble(), c.number);
    case CellKind::Money:
        return c.literalUsable && compareOp(c.op, v.value<Money>().raw(), c.raw);
    case CellKind::Date:
        return c.literalUsable && compareOp(c.op, toMs(QDateTime(v.toDate(), QTime(0, 0))), c.raw);
    case CellKind::DateTime:
        return c.literalUsable && compareOp(c.op, toMs(v.toDateTime()), c.raw);
    default:
        return textMatches(c, v.toString());
    }
}

// Stops at the first kid that decides the result. Leaves go to criterionMatches, which alone knows
// about Null and edited rows.
bool nodeMatches(const CompiledFilter::Node& n, const RowStore& store, uint32_t row)
{
    switch (n.kind) {
    case CompiledFilter::Node::Leaf:
        return criterionMatches(n.leaf, store, row);
    case CompiledFilter::Node::And:
        for (const auto& k : n.kids)
            if (!nodeMatches(k, store, row))
                return false;
        return true;
    case CompiledFilter::Node::Or:
        for (const auto& k : n.kids)
            if (nodeMatches(k, store, row))
                return true;
        return false;
    }
    return false;
}

} // namespace

bool criterionMatches(const Criterion& c, const RowStore& store, uint32_t row)
{
    const bool isNull = store.isNull(row, c.col);
    // A Null test is the only test a Null cell can pass. For other literals a Null cell matches
    // nothing, so "A <> 5" leaves out the rows where A is Null.
    if (c.literalNull)
        return c.op == Criterion::Eq ? isNull : !isNull;
    if (isNull)
        return false;
    const Row& r = store.row(row);
    const Column& col = store.column(c.col);
    const CellKind kind = col.kind();
    // The columns hold the values as read, found by the row's base position, so a row with an edit
    // has to be asked through the store or its old value would be tested. LIKE, Variant and
    // Chapter take the same way, since they are not compared as the column's plain integers, reals
    // or text.
    if (r.edit() || c.op == Criterion::Like || kind == CellKind::Variant || kind == CellKind::Chapter)
        return variantMatches(c, store.value(row, c.col), kind);
    switch (kind) {
    case CellKind::Int: case CellKind::Bool:
        // Whole numbers are compared as doubles so that a fractional literal keeps its meaning:
        // "Qty > 2.5" accepts 3 and rejects 2, where a rounded literal would change the result.
        return c.literalUsable && compareOp(c.op, double(col.intAt(r.base())), c.number);
    case CellKind::Real:
        return c.literalUsable && compareOp(c.op, col.realAt(r.base()), c.number);
    case CellKind::Money: case CellKind::Date: case CellKind::DateTime:
        return c.literalUsable && compareOp(c.op, col.intAt(r.base()), c.raw);
    case CellKind::Text:
        return textMatches(c, col.textAt(r.base()));
    default:
        return false;
    }
}

std::shared_ptr<const CompiledFilter> CompiledFilter::parse(QStringView text, const RowStore& store)
{
    auto f = std::make_shared<CompiledFilter>();
    Parser p(text, store);
    f->m_root = p.parseAll();
    return f;
}

bool CompiledFilter::matches(const RowStore& store, uint32_t row) const { return nodeMatches(m_root, store, row); }

// Points into this filter, so the result lasts only as long as the filter does. It is null as soon
// as AND or OR joined two conditions.
const Criterion* CompiledFilter::single() const { return m_root.kind == Node::Leaf ? &m_root.leaf : nullptr; }

// Gives conditions that every matching row has to meet, which a caller may use to narrow the rows.
// They need not be all of them: nested groups are left out, so "A=1 AND (B=2 OR C=3)" yields only
// A=1, and an Or at the root yields none. The rows found still have to pass matches().
std::vector<const Criterion*> CompiledFilter::required() const
{
    if (m_root.kind == Node::Leaf)
        return {&m_root.leaf};
    std::vector<const Criterion*> leaves;
    if (m_root.kind == Node::And)
        for (const Node& k : m_root.kids)
            if (k.kind == Node::Leaf)
                leaves.push_back(&k.leaf);
    return leaves;
}

// ---- Sort ----------------------------------------------------------------

std::vector<SortKey> parseSort(QStringView text, const RowStore& store)
{
    std::vector<SortKey> keys;
    for (QStringView part : text.split(u',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        bool desc = false;
        QStringView name = part;
        const qsizetype sp = part.lastIndexOf(u' ');
        // The last word is a direction only outside brackets and only if it is asc or desc. "[Unit
        // Price] desc" splits into name and direction; "[Unit Price]" ends with the bracket around
        // its blank and stays whole, as does an unbracketed "Unit Price", which is looked up with
        // its blank.
        if (sp > 0 && !(part.endsWith(u']') && part.lastIndexOf(u'[') < sp)) {
            const QStringView dir = part.mid(sp + 1);
            if (dir.compare(u"desc", Qt::CaseInsensitive) == 0 || dir.compare(u"asc", Qt::CaseInsensitive) == 0) {
                desc = dir.compare(u"desc", Qt::CaseInsensitive) == 0;
                name = part.left(sp).trimmed();
            }
        }
        if (name.startsWith(u'[') && name.endsWith(u']'))
            name = name.mid(1, name.size() - 2);
        const int col = store.fieldIndex(name);
        if (col < 0)
            throw LdxError(ErrWrongArguments, QStringLiteral("Recordset.Sort"),
                           QStringLiteral("Item cannot be found in the collection corresponding to the requested name "
                                          "or ordinal. (%1)")
                               .arg(name.toString()));
        keys.push_back({col, desc});
    }
    return keys;
}

namespace {

// A row's sort value of one column: numbers as doubles, texts as they read.
struct SortValue {
    bool null = true;
    double num = 0;
    QString text;
};

// Decides whether num or text of a SortValue counts. Each sort path asks here, so they cannot
// differ over a kind.
bool sortsAsNumber(CellKind kind) { return kind != CellKind::Text && kind != CellKind::Variant; }

SortValue sortValue(const RowStore& store, uint32_t row, int col, CellKind kind)
{
    SortValue out;
    const Column& column = store.column(col);
    const Row& r = store.row(row);
    // Edited and unedited rows meet in the same compare, so for one column this number has to be
    // on the same scale as the ones worked out further down.
    if (!r.edit() && column.plainNumber()) {
        // A read number straight from its column.
        out.null = column.isNull(r.base());
        if (!out.null)
            out.num = column.numberAt(r.base(), store.field(col).type);
        return out;
    }
    const QVariant read = r.edit() ? QVariant() : store.value(row, col);
    // Refers to the edited value where it lies, or to the local copy above, which therefore has to
    // live as long as v.
    const QVariant& v = r.edit() ? r.edit()->current.at(col) : read;
    if (v.isNull())
        return out;
    out.null = false;
    // An edited whole number or real as it is held (the field's kind is what it was coerced to).
    const int held = v.metaType().id();
    // The held type is checked first because the pointer casts below are valid only for exactly
    // that type. Values held as another type go through the general conversion at the end.
    if ((kind == CellKind::Int || kind == CellKind::Real)
        && (held == QMetaType::Int || held == QMetaType::LongLong || held == QMetaType::Double)) {
        out.num = held == QMetaType::Int        ? double(*static_cast<const int*>(v.constData()))
                  : held == QMetaType::LongLong ? double(*static_cast<const qlonglong*>(v.constData()))
                                                : *static_cast<const double*>(v.constData());
        return out;
    }
    if (!sortsAsNumber(kind))
        out.text = v.toString();
    else if (kind == CellKind::Money)
        out.num = double(v.value<Money>().raw());
    else if (kind == CellKind::Date)
        out.num = double(v.toDate().toJulianDay());
    else if (kind == CellKind::DateTime)
        out.num = double(toMs(v.toDateTime()));
    else
        out.num = v.toDouble();
    return out;
}

// Each code unit of the text case-folded as a case-insensitive compare folds
// it (a low surrogate by its pair's folded character), so that a plain
// compare of two folded texts orders them as that compare does.
void foldForCompare(char16_t* p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        // ASCII letters are folded by arithmetic, 'A' (65) to 'a' (97), which spares the table
        // lookup for most common text.
        if (u < 0x80) {
            if (u >= u'A' && u <= u'Z')
                p[i] = char16_t(u + 32);
        } else if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(p[i - 1])) {
            // The high unit before it is already folded as itself.
            p[i] = QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(p[i - 1], u)));
        } else if (!QChar::isSurrogate(u)) {
            p[i] = char16_t(QChar::toCaseFolded(char32_t(u)));
        }
    }
}

// The code unit at i folded as foldedForCompare folds it.
char16_t foldedUnit(QStringView text, qsizetype i)
{
    // Has to give the same unit as foldForCompare does, since sortRows compares texts folded
    // beforehand while the order check and sortedPosition fold as they go.
    const char16_t u = text[i].unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    if (QChar::isLowSurrogate(u) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        return QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(text[i - 1].unicode(), u)));
    if (!QChar::isSurrogate(u))
        return char16_t(QChar::toCaseFolded(char32_t(u)));
    return u;
}

// As comparing the two foldedForCompare texts, without making them.
int compareFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // Units that are the same in both texts fold the same: folding starts where they first differ.
    const char16_t* const pa = a.utf16();
    // For "abC" and "abd" the loop starts at index 2 and finds "c" before "d", giving -1. If the
    // texts first differ in a low surrogate, foldedUnit still finds the high one before it,
    // because it is given the whole text and not the rest.
    for (qsizetype i = std::mismatch(pa, pa + n, b.utf16()).first - pa; i < n; ++i) {
        const char16_t x = foldedUnit(a, i), y = foldedUnit(b, i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text begins with the other, the shorter comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether the rows already stand in the order the sort would give them: no
// row sorts before the one ahead of it (a stable sort then keeps them as
// they are). Read texts are compared in their columns.
bool inSortOrder(const std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RowStore& store)
{
    const auto compare = [&](uint32_t a, uint32_t b, const SortKey& key) {
        const Column& column = store.column(key.col);
        const CellKind kind = column.kind();
        const Row& ra = store.row(a);
        const Row& rb = store.row(b);
        if (kind == CellKind::Text && !ra.edit() && !rb.edit()) {
            const bool nullA = column.isNull(ra.base()), nullB = column.isNull(rb.base());
            // Null sorts lowest: with only a Null this is 0 - 1 = -1, with both Null it is 0. The
            // same subtraction stands in the other compares, and a descending key turns it round,
            // so Null then comes last.
            if (nullA || nullB)
                return int(nullB) - int(nullA);
            return compareFolded(column.textAt(ra.base()), column.textAt(rb.base()));
        }
        const SortValue va = sortValue(store, a, key.col, kind), vb = sortValue(store, b, key.col, kind);
        if (va.null || vb.null)
            return int(vb.null) - int(va.null);
        if (sortsAsNumber(kind))
            return va.num < vb.num ? -1 : (va.num > vb.num ? 1 : 0);
        return compareFolded(va.text, vb.text);
    };
    // Checking neighbours is enough, and the first key that differs settles a pair. A pair equal
    // in every key is in order as it stands.
    for (size_t i = 1; i < rows.size(); ++i)
        for (const SortKey& key : keys) {
            const int cmp = compare(rows[i], rows[i - 1], key);
            if (cmp != 0) {
                if (key.descending ? cmp > 0 : cmp < 0)
                    return false;
                break;
            }
        }
    return true;
}

} // namespace

void sortRows(std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RowStore& store)
{
    // The check is one pass over the rows and saves extracting keys for a list that is already
    // sorted. The size test also guarantees that max_element below has an element to point to.
    if (keys.empty() || rows.size() < 2 || inSortOrder(rows, keys, store))
        return;
    // Keys are extracted once per row: numbers as doubles, texts folded into
    // one buffer (a row's text by its offset and length).
    struct KeyData {
        bool numeric = true;
        std::vector<double> num;
        std::vector<char16_t> chars;
        // Places are kept as offsets and not pointers, because chars moves its storage as it
        // grows.
        std::vector<uint32_t> offset, length;
        std::vector<uint8_t> null;
        QStringView text(uint32_t row) const { return QStringView(chars.data() + offset[row], length[row]); }
        void addText(uint32_t row, QStringView t)
        {
            offset[row] = uint32_t(chars.size());
            length[row] = uint32_t(t.size());
            chars.insert(chars.end(), t.utf16(), t.utf16() + t.size());
            // Folding replaces unit by unit and never changes the length stored above. It starts
            // at this text's own offset, so a surrogate at the end of the previous text is not
            // joined to it.
            foldForCompare(chars.data() + offset[row], t.size());
        }
    };
    // The arrays are indexed by row number and not by place in the list, so they reach to the
    // highest row even if few rows are sorted; the compare can then look a row up directly.
    const uint32_t maxRow = *std::max_element(rows.begin(), rows.end());
    std::vector<KeyData> data(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        const int col = keys[k].col;
        const CellKind kind = store.column(col).kind();
        KeyData& d = data[k];
        d.numeric = sortsAsNumber(kind);
        // Each row starts as Null, so the loop below can simply skip a Null cell.
        d.null.assign(maxRow + 1, 1);
        if (d.numeric) {
            d.num.assign(maxRow + 1, 0);
        } else {
            d.offset.assign(maxRow + 1, 0);
            d.length.assign(maxRow + 1, 0);
        }
        const Column& column = store.column(col);
        for (uint32_t row : rows) {
            const Row& r = store.row(row);
            if (kind == CellKind::Text && !r.edit()) {
                // A read text straight from its column.
                if (column.isNull(r.base()))
                    continue;
                d.null[row] = 0;
                d.addText(row, column.textAt(r.base()));
                continue;
            }
            SortValue v = sortValue(store, row, col, kind);
            if (v.null)
                continue;
            d.null[row] = 0;
            if (d.numeric)
                d.num[row] = v.num;
            else
                d.addText(row, v.text);
        }
    }
    // The sort has to be stable: rows with equal keys keep the order they came in. When they come
    // in by ascending row number, ties end up by row number, which is the order sortedPosition
    // searches by.
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const KeyData& d = data[k];
            int cmp;
            if (d.null[a] || d.null[b])
                cmp = int(d.null[b]) - int(d.null[a]);
            else if (d.numeric)
                cmp = d.num[a] < d.num[b] ? -1 : (d.num[a] > d.num[b] ? 1 : 0);
            else
                cmp = d.text(a).compare(d.text(b));
            if (cmp != 0)
                return keys[k].descending ? cmp > 0 : cmp < 0;
        }
        return false;
    });
}

const std::vector<uint32_t>& sortedOrder(const RowStore& store, const std::vector<SortKey>& keys)
{
    // The orders live in the store, and the reference returned points into one of them. A later
    // call may erase or move entries, so a caller should use it at once or copy it.
    auto& kept = store.sortedOrders();
    const auto current = [&store](const RowStore::SortedOrder& o) { return o.version == store.version(); };
    // An order is good only for the store version it was made from. Outdated ones go first, so the
    // search below needs to compare nothing but the keys.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const auto& o) { return !current(o); }), kept.end());
    // Check mode: a kept order is that of a plain sort of every row.
    const auto checked = [&](const std::vector<uint32_t>& rows) -> const std::vector<uint32_t>& {
        // Sorts again to compare, so it is limited to 20000 rows. Only a kept order is checked;
        // one just sorted is returned as it is.
        if constexpr (checkmode::On)
            if (store.rowCount() <= 20000)
                checkmode::same("sorted order (kept)", rows, [&] {
                    std::vector<uint32_t> plain(store.rowCount());
                    std::iota(plain.begin(), plain.end(), 0u);
                    sortRows(plain, keys, store);
                    return plain;
                });
        return rows;
    };
    for (const RowStore::SortedOrder& o : kept)
        if (o.keys == keys)
            return checked(o.rows);
    RowStore::SortedOrder o{keys, store.version(), {}};
    o.rows.resize(store.rowCount());
    // Starting from 0, 1, 2 and so on makes the stable sort leave ties by ascending row number.
    std::iota(o.rows.begin(), o.rows.end(), 0u);
    sortRows(o.rows, keys, store);
    constexpr size_t MaxKept = 4;
    // The entry added first makes room: with four orders kept, a fifth set of keys drops the front
    // one. Using an order does not move it back in the list.
    if (kept.size() >= MaxKept)
        kept.erase(kept.begin());
    kept.push_back(std::move(o));
    return kept.back().rows;
}

namespace {

// One sort key of a row: a number, or a text read in place (in its column,
// in an edited row) or held.
struct KeyValue {
    bool null = true;
    double num = 0;
    QString held;
    // A view into held, the column or the edited row's value, so it may be used only while that
    // source is unchanged.
    QStringView text;
};

void readKey(const RowStore& store, uint32_t row, int col, CellKind kind, KeyValue& out)
{
    if (kind != CellKind::Text) {
        SortValue v = sortValue(store, row, col, kind);
        out.null = v.null;
        out.num = v.num;
        out.held = std::move(v.text);
        // Set after the move, so that it views the text held now owns.
        out.text = out.held;
        return;
    }
    const Column& column = store.column(col);
    const Row& r = store.row(row);
    if (!r.edit()) {
        out.null = column.isNull(r.base());
        if (!out.null)
            out.text = column.textAt(r.base());
        return;
    }
    const QVariant& v = r.edit()->current.at(col);
    out.null = v.isNull();
    if (out.null)
        return;
    // Text is viewed in place without a copy. A value of another type has to be converted, and
    // held keeps the result alive for the view.
    if (v.metaType().id() == QMetaType::QString) {
        out.text = *static_cast<const QString*>(v.constData());
        return;
    }
    out.held = v.toString();
    out.text = out.held;
}

// -1, 0 or 1, ascending (Null first, texts ignoring case).
int compareKeys(const KeyValue& a, const KeyValue& b, bool numeric)
{
    if (a.null || b.null)
        return int(b.null) - int(a.null);
    if (numeric)
        return a.num < b.num ? -1 : (a.num > b.num ? 1 : 0);
    // The order of a compare ignoring case, ASCII folded in place.
    return compareFolded(a.text, b.text);
}

} // namespace

// Finds where the row belongs in a list already sorted by these keys, with ties by row number. If
// the row stands there in its right place, its own index is returned. A row whose values have
// changed has to be taken out of the list first, since a misplaced entry can mislead the binary
// search.
size_t sortedPosition(const std::vector<uint32_t>& rows, const std::vector<SortKey>& keys, const RowStore& store,
                      uint32_t row)
{
    // The row's keys are read once for the whole search.
    QVarLengthArray<KeyValue, 4> probe(qsizetype(keys.size()));
    QVarLengthArray<CellKind, 4> kinds(qsizetype(keys.size()));
    for (size_t k = 0; k < keys.size(); ++k) {
        kinds[k] = store.column(keys[k].col).kind();
        readKey(store, row, keys[k].col, kinds[k], probe[k]);
    }
    // The second argument is the searched row itself, which lower_bound passes each time; its keys
    // are already in probe, so it is not needed.
    const auto before = [&](uint32_t other, uint32_t) {
        const Row& r = store.row(other);
        for (size_t k = 0; k < keys.size(); ++k) {
            const KeyValue& p = probe[k];
            const Column& column = store.column(keys[k].col);
            int cmp;
            // Spares building a KeyValue for each row the search visits. The result has to be the
            // same as that of readKey and compareKeys below, or the search would not follow the
            // order sortRows made.
            if (!r.edit() && (kinds[k] == CellKind::Text || column.plainNumber())) {
                // A read cell straight from its column.
                const bool null = column.isNull(r.base());
                if (null || p.null)
                    cmp = int(p.null) - int(null);
                else if (kinds[k] == CellKind::Text)
                    cmp = compareFolded(column.textAt(r.base()), p.text);
                else if (const double n = column.numberAt(r.base(), store.field(keys[k].col).type); n < p.num)
                    cmp = -1;
                else
                    cmp = n > p.num ? 1 : 0;
            } else {
                KeyValue v;
                readKey(store, other, keys[k].col, kinds[k], v);
                cmp = compareKeys(v, p, sortsAsNumber(kinds[k]));
            }
            if (cmp != 0)
                return keys[k].descending ? cmp > 0 : cmp < 0;
        }
        // Equal keys fall back to the row number: among rows 4, 7 and 9 with the same keys, row 8
        // gets position 2.
        return other < row;
    };
    return size_t(std::lower_bound(rows.begin(), rows.end(), row, before) - rows.begin());
}

} // namespace ado
