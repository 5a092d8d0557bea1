/*
 * Parses the formulas of a report and works them out. Lexer cuts the text into tokens, Parser
 * builds a tree of nodes by recursive descent, and evalNode() walks that tree, asking an
 * ExpressionContext for fields, parameters, other formulas, page numbers and totals. The tree
 * holds no results, so one expression can be evaluated again and again in different contexts.
 * Values travel as QVariant: arithmetic is done in Money, and null passes through it. The
 * ReportValue functions at the end set the conversion rules that operators and built-in functions
 * share.
 */
#include "platform/report/ReportExpression.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QDate>
#include <QDateTime>

namespace {

[[noreturn]] void expressionFail(const QString& text)
{
    throw LdxError(LdxError::GeneralError, QStringLiteral("ReportExpression"), text);
}

enum class Tok { End, Number, String, Ident, Ref, Op, LParen, RParen, Comma };

struct Token {
    Tok kind = Tok::End;
    QString text;
    int pos = 0;
};

class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        t.pos = int(m_i);
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        // A point starts a number only before a digit, as in .5. The scan also takes 1.2.3 as one
        // token and leaves the verdict to Money::tryFromString() in the parser. A minus sign is
        // never part of the number.
        if (c.isDigit() || (c == u'.' && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
                ++m_i;
            t.kind = Tok::Number;
            t.text = m_s.mid(start, m_i - start);
        } else if (c == u'"' || c == u'\'') {
            ++m_i;
            QString v;
            for (;;) {
                if (m_i >= m_s.size())
                    expressionFail(QStringLiteral("Unterminated text at %1 in: %2").arg(t.pos).arg(m_s));
                if (m_s[m_i] == c) {
                    // A doubled quote stands for the quote itself: 'it''s' gives it's. The other
                    // kind of quote needs no doubling.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
                        v += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                v += m_s[m_i++];
            }
            t.kind = Tok::String;
            t.text = v;
        } else if (c == u'{') {
            // The reference ends at the first closing brace, so names cannot contain one; blanks
            // inside the name are kept.
            const qsizetype end = m_s.indexOf(u'}', m_i);
            if (end < 0)
                expressionFail(QStringLiteral("Unterminated reference at %1 in: %2").arg(t.pos).arg(m_s));
            t.kind = Tok::Ref;
            t.text = m_s.mid(m_i + 1, end - m_i - 1).trimmed();
            m_i = end + 1;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_'))
                ++m_i;
            t.kind = Tok::Ident;
            t.text = m_s.mid(start, m_i - start);
        } else if (c == u'(') {
            ++m_i;
            t.kind = Tok::LParen;
        } else if (c == u')') {
            ++m_i;
            t.kind = Tok::RParen;
        } else if (c == u',') {
            ++m_i;
            t.kind = Tok::Comma;
        } else {
            static const QStringList two{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            // Pairs are tried first, or <= would come out as < followed by a lone =. On the last
            // character mid() gives a single character, which matches no pair.
            const QString pair = m_s.mid(m_i, 2);
            t.kind = Tok::Op;
            if (two.contains(pair)) {
                t.text = pair;
                m_i += 2;
            } else if (QStringLiteral("+-*/&=<>").contains(c)) {
                t.text = c;
                ++m_i;
            } else {
                expressionFail(QStringLiteral("Unexpected '%1' at %2 in: %3").arg(c).arg(t.pos).arg(m_s));
            }
        }
        return t;
    }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

} // namespace

// What the members mean depends on kind: a Literal uses value, a Field has its table in a and its
// field in b, and the other kinds keep their name or operator in a. args holds operands or call
// arguments in reading order.
struct ReportExpression::Node {
    enum Kind { Literal, Field, Param, Formula, Unary, Binary, Call } kind = Literal;
    QVariant value;
    QString a;  // table, name, operator or function
    QString b;  // field
    std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = ReportExpression::Node;

// Each method handles one level of precedence and calls the next tighter one: or, and, not,
// comparison, &, + and -, * and /, unary minus, primary. On return m_tok is the first token the
// method did not use. 1 + 2 * 3 thus becomes 1 + (2 * 3), as parseAdd() gets the whole product
// from parseMul().
class Parser {
public:
    Parser(const QString& text, bool& usesTotalPages) : m_text(text), m_lex(text), m_usesTotalPages(usesTotalPages)
    {
        advance();
    }

    std::unique_ptr<Node> parseAll()
    {
        auto n = parseOr();
        // Text left over is an error: 1 2 parses the 1 and then stops at position 2.
        if (m_tok.kind != Tok::End)
            expressionFail(QStringLiteral("Unexpected text at %1 in: %2").arg(m_tok.pos).arg(m_text));
        return n;
    }

private:
    void advance() { m_tok = m_lex.next(); }
    bool isKeyword(const char* word) const
    {
        return m_tok.kind == Tok::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return m_tok.kind == Tok::Op && m_tok.text == QLatin1String(op); }

    static std::unique_ptr<Node> binary(QString op, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->a = std::move(op);
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto l = parseAnd();
        // The loop groups from the left: a or b or c becomes (a or b) or c.
        while (isKeyword("or")) {
            advance();
            l = binary(QStringLiteral("or"), std::move(l), parseAnd());
        }
        return l;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto l = parseNot();
        while (isKeyword("and")) {
            advance();
            l = binary(QStringLiteral("and"), std::move(l), parseNot());
        }
        return l;
    }
    std::unique_ptr<Node> parseNot()
    {
        // Looser than a comparison, so not a = b negates the whole comparison. The recursion
        // allows not not a.
        if (isKeyword("not")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->a = QStringLiteral("not");
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<Node> parseCompare()
    {
        auto l = parseConcat();
        // Takes one comparison at most: a = b = c leaves the second = behind, which parseAll()
        // rejects.
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) {
            if (isOp(op)) {
                advance();
                return binary(QString::fromLatin1(op), std::move(l), parseConcat());
            }
        }
        return l;
    }
    std::unique_ptr<Node> parseConcat()
    {
        auto l = parseAdd();
        // Looser than + and -, so "A" & 1 + 2 joins A with the sum.
        while (isOp("&")) {
            advance();
            l = binary(QStringLiteral("&"), std::move(l), parseAdd());
        }
        return l;
    }
    std::unique_ptr<Node> parseAdd()
    {
        auto l = parseMul();
        while (isOp("+") || isOp("-")) {
            // Copied because advance() overwrites m_tok. Grouping from the left matters here: 10 -
            // 4 - 3 is 3, not 9.
            const QString op = m_tok.text;
            advance();
            l = binary(op, std::move(l), parseMul());
        }
        return l;
    }
    std::unique_ptr<Node> parseMul()
    {
        auto l = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = m_tok.text;
            advance();
            l = binary(op, std::move(l), parseUnary());
        }
        return l;
    }
    std::unique_ptr<Node> parseUnary()
    {
        // Binds tighter than * and /: -2 * 3 is (-2) * 3. There is no unary plus, so +1 is
        // refused.
        if (isOp("-")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Unary;
            n->a = QStringLiteral("-");
            n->args.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }
    std::unique_ptr<Node> parsePrimary()
    {
        auto n = std::make_unique<Node>();
        switch (m_tok.kind) {
        case Tok::Number: {
            const auto number = Money::tryFromString(m_tok.text);
            if (!number)
                expressionFail(QStringLiteral("Number out of range at %1 in: %2").arg(m_tok.pos).arg(m_text));
            n->value = QVariant::fromValue(*number);
            advance();
            return n;
        }
        case Tok::String:
            n->value = m_tok.text;
            advance();
            return n;
        case Tok::LParen: {
            advance();
            n = parseOr();
            expect(Tok::RParen, ")");
            return n;
        }
        case Tok::Ref: {
            const QString ref = m_tok.text;
            advance();
            if (ref.startsWith(u'?')) {
                n->kind = Node::Param;
                n->a = ref.mid(1).trimmed();
            } else if (ref.startsWith(u'@')) {
                n->kind = Node::Formula;
                n->a = ref.mid(1).trimmed();
            } else {
                const qsizetype dot = ref.indexOf(u'.');
                // Rejects both {Total}, which has no point, and {.Total}, whose table is empty.
                // The first point splits, so {Orders.Ship.City} is field Ship.City of table
                // Orders.
                if (dot <= 0)
                    expressionFail(QStringLiteral("A field reference needs a table: {%1} in: %2").arg(ref, m_text));
                n->kind = Node::Field;
                n->a = ref.left(dot).trimmed();
                n->b = ref.mid(dot + 1).trimmed();
            }
            return n;
        }
        case Tok::Ident: {
            const QString name = m_tok.text;
            advance();
            if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                n->value = true;
                return n;
            }
            if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->value = false;
                return n;
            }
            n->kind = Node::Call;
            n->a = name.toLower();
            // Recorded while parsing, even when the call sits in a branch that is never taken, so
            // the need for the page total is known before evaluation.
            if (n->a == QLatin1String("totalpagecount"))
                m_usesTotalPages = true;
            // Parentheses are optional: PageNumber and PageNumber() give the same node. A misspelt
            // word therefore parses as a call without arguments and comes up only when evaluated.
            if (m_tok.kind == Tok::LParen) {
                advance();
                if (m_tok.kind != Tok::RParen) {
                    for (;;) {
                        n->args.push_back(parseOr());
                        if (m_tok.kind == Tok::Comma) {
                            advance();
                            continue;
                        }
                        break;
                    }
                }
                expect(Tok::RParen, ")");
            }
            return n;
        }
        default:
            expressionFail(QStringLiteral("Expression expected at %1 in: %2").arg(m_tok.pos).arg(m_text));
        }
    }
    void expect(Tok kind, const char* what)
    {
        if (m_tok.kind != kind)
            expressionFail(QStringLiteral("'%1' expected at %2 in: %3").arg(QLatin1String(what)).arg(m_tok.pos).arg(m_text));
        advance();
    }

    const QString& m_text;
    Lexer m_lex;
    Token m_tok;
    bool& m_usesTotalPages;
};

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

QVariant evalNode(const Node& n, const ExpressionContext& ctx);

// Evaluates an argument at the moment it is asked for. A missing one is noticed only then: iif
// with two arguments fails only when its condition is false.
QVariant arg(const Node& n, size_t i, const ExpressionContext& ctx)
{
    if (i >= n.args.size())
        expressionFail(QStringLiteral("%1 needs more arguments").arg(n.a));
    return evalNode(*n.args[i], ctx);
}

// Both sides must be non-null, which evalBinary() sees to. Two numbers compare by amount, so 10 is
// above 9; a number against text compares as text, where 10 comes before 9.
int compareValues(const QVariant& l, const QVariant& r)
{
    if (ReportValue::isNumber(l) && ReportValue::isNumber(r)) {
        const Money a = ReportValue::toMoney(l), b = ReportValue::toMoney(r);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    if (l.typeId() == QMetaType::QDate || l.typeId() == QMetaType::QDateTime) {
        // A plain date counts as its midnight, so it is below the same day at 08:00.
        const QDateTime a = l.toDateTime(), b = r.toDateTime();
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    if (l.typeId() == QMetaType::Bool && r.typeId() == QMetaType::Bool)
        return int(l.toBool()) - int(r.toBool());
    return ReportValue::toText(l).compare(ReportValue::toText(r));
}

// Built-in names are tried first, so a user function of the same name is not reached. Comparing
// with lower-case names is enough because the parser has lowered n.a.
QVariant callFunction(const Node& n, const ExpressionContext& ctx)
{
    const QString& f = n.a;
    // Only the chosen branch is evaluated: iif({T.Qty} = 0, 0, {T.Sum} / {T.Qty}) does not divide
    // when Qty is 0.
    if (f == QLatin1String("iif"))
        return ReportValue::toBool(arg(n, 0, ctx)) ? arg(n, 1, ctx) : arg(n, 2, ctx);
    if (f == QLatin1String("isnull"))
        return ReportValue::isNull(arg(n, 0, ctx));
    if (f == QLatin1String("pagenumber"))
        return QVariant::fromValue(Money::fromInt(ctx.pageNumber()));
    if (f == QLatin1String("totalpagecount"))
        return QVariant::fromValue(Money::fromInt(ctx.totalPageCount()));
    if (f == QLatin1String("sum") || f == QLatin1String("count") || f == QLatin1String("maximum")
        || f == QLatin1String("minimum")) {
        // The context is given the names of table and field, not a value, so sum({T.A} * 2) is
        // refused.
        if (n.args.size() != 1 || n.args[0]->kind != Node::Field)
            expressionFail(QStringLiteral("%1 takes one field reference").arg(f));
        return ctx.aggregate(f, n.args[0]->a, n.args[0]->b);
    }
    if (f == QLatin1String("totext")) {
        const QVariant v = arg(n, 0, ctx);
        // For dates the second argument is a Qt date pattern, and the time of day is dropped; for
        // numbers it is the count of decimals. Other types ignore it.
        if (n.args.size() > 1 && (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime))
            return v.toDate().toString(ReportValue::toText(arg(n, 1, ctx)));
        if (n.args.size() > 1 && ReportValue::isNumber(v))
            return ReportValue::toMoney(v).toString(int(ReportValue::toMoney(arg(n, 1, ctx)).round(0).raw()
                                                        / Money::Scale));
        return ReportValue::toText(v);
    }
    if (f == QLatin1String("trim"))
        return ReportValue::toText(arg(n, 0, ctx)).trimmed();
    if (f == QLatin1String("uppercase"))
        return ReportValue::toText(arg(n, 0, ctx)).toUpper();
    if (f == QLatin1String("lowercase"))
        return ReportValue::toText(arg(n, 0, ctx)).toLower();
    if (f == QLatin1String("replace"))
        return ReportValue::toText(arg(n, 0, ctx)).replace(ReportValue::toText(arg(n, 1, ctx)), ReportValue::toText(arg(n, 2, ctx)));
    if (f == QLatin1String("len"))
        return QVariant::fromValue(Money::fromInt(ReportValue::toText(arg(n, 0, ctx)).size()));
    // Turns a Money into a whole number: raw() is the amount times Money::Scale. Rounding comes
    // first, since the division alone would cut 1.9 down to 1.
    auto count = [&](size_t i) { return int(ReportValue::toMoney(arg(n, i, ctx)).round(0).raw() / Money::Scale); };
    if (f == QLatin1String("left"))
        return ReportValue::toText(arg(n, 0, ctx)).left(count(1));
    if (f == QLatin1String("right"))
        return ReportValue::toText(arg(n, 0, ctx)).right(count(1));
    if (f == QLatin1String("mid")) {
        const QString s = ReportValue::toText(arg(n, 0, ctx));
        // Positions start at 1 in formulas and at 0 in Qt: mid("ABCDE", 2, 3) becomes s.mid(1, 3)
        // and gives BCD.
        return n.args.size() > 2 ? s.mid(count(1) - 1, count(2)) : s.mid(count(1) - 1);
    }
    if (f == QLatin1String("round")) {
        const QVariant v = arg(n, 0, ctx);
        // Null has to be caught here, because toMoney() would turn it into a number.
        if (ReportValue::isNull(v))
            return {};
        return ReportValue::fromMoney(ReportValue::toMoney(v).round(n.args.size() > 1 ? count(1) : 0));
    }
    QVariantList values;
    for (size_t i = 0; i < n.args.size(); ++i)
        values << evalNode(*n.args[i], ctx);
    return ctx.userFunction(n.a, values);
}

// The order of the tests matters: the logical operators come before both operands are fetched,
// joining text comes before the null test, and comparison comes last.
QVariant evalBinary(const Node& n, const ExpressionContext& ctx)
{
    const QString& op = n.a;
    // The right side is not evaluated when the left one decides.
    if (op == QLatin1String("and"))
        return ReportValue::toBool(arg(n, 0, ctx)) && ReportValue::toBool(arg(n, 1, ctx));
    if (op == QLatin1String("or"))
        return ReportValue::toBool(arg(n, 0, ctx)) || ReportValue::toBool(arg(n, 1, ctx));
    const QVariant l = arg(n, 0, ctx);
    const QVariant r = arg(n, 1, ctx);
    if (op == QLatin1String("&"))
        return ReportValue::toText(l) + ReportValue::toText(r);
    // One text side is enough to join: "5" + 3 puts the two side by side instead of giving 8.
    if (op == QLatin1String("+") && (isText(l) || isText(r)) && !(ReportValue::isNumber(l) && ReportValue::isNumber(r)))
        return ReportValue::toText(l) + ReportValue::toText(r);
    // Null makes arithmetic null and every comparison false, <> included: with a null field, {T.A}
    // = 5 and {T.A} <> 5 are both false. A formula needs isnull() to test for it.
    if (ReportValue::isNull(l) || ReportValue::isNull(r))
        return op.size() == 1 && QStringLiteral("+-*/").contains(op) ? QVariant() : QVariant(false);
    if (op == QLatin1String("+"))
        return ReportValue::fromMoney(ReportValue::toMoney(l) + ReportValue::toMoney(r));
    if (op == QLatin1String("-"))
        return ReportValue::fromMoney(ReportValue::toMoney(l) - ReportValue::toMoney(r));
    if (op == QLatin1String("*"))
        return ReportValue::fromMoney(ReportValue::toMoney(l) * ReportValue::toMoney(r));
    if (op == QLatin1String("/"))
        return ReportValue::fromMoney(ReportValue::toMoney(l) / ReportValue::toMoney(r));
    const int c = compareValues(l, r);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

QVariant evalNode(const Node& n, const ExpressionContext& ctx)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Field:
        return ctx.field(n.a, n.b);
    case Node::Param:
        return ctx.parameter(n.a);
    case Node::Formula:
        return ctx.formula(n.a);
    case Node::Unary: {
        const QVariant v = arg(n, 0, ctx);
        // The negation of null is true, because toBool() takes null as false; minus null stays
        // null.
        if (n.a == QLatin1String("not"))
            return !ReportValue::toBool(v);
        if (ReportValue::isNull(v))
            return {};
        return ReportValue::fromMoney(-ReportValue::toMoney(v));
    }
    case Node::Binary:
        return evalBinary(n, ctx);
    case Node::Call:
        return callFunction(n, ctx);
    }
    return {};
}

} // namespace

// Defaulted here, where Node is complete, since destroying the tree needs its full definition.
ReportExpression::ReportExpression() = default;
ReportExpression::~ReportExpression() = default;
ReportExpression::ReportExpression(ReportExpression&&) noexcept = default;
ReportExpression& ReportExpression::operator=(ReportExpression&&) noexcept = default;

ReportExpression ReportExpression::parse(const QString& text)
{
    ReportExpression e;
    e.m_text = text;
    // Blank text gives an expression without a tree, which evaluates to an invalid QVariant
    // instead of raising an error.
    if (text.trimmed().isEmpty())
        return e;
    Parser p(text, e.m_usesTotalPages);
    e.m_root = p.parseAll();
    return e;
}

QVariant ReportExpression::evaluate(const ExpressionContext& context) const
{
    return m_root ? evalNode(*m_root, context) : QVariant();
}

namespace ReportValue {

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Goes by the stored type: text such as "12" and Booleans do not count as numbers.
bool isNumber(const QVariant& v)
{
    if (isNull(v))
        return false;
    if (v.metaType() == QMetaType::fromType<Money>())
        return true;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Null comes out as a plain Money(), so callers that must keep null test for it first.
Money toMoney(const QVariant& v)
{
    if (isNull(v))
        return Money();
    if (v.typeId() == QMetaType::Bool)
        return Money::fromInt(v.toBool() ? 1 : 0);
    return Money::fromVariant(v);
}

QVariant fromMoney(const Money& m) { return QVariant::fromValue(m); }

bool toBool(const QVariant& v)
{
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return !toMoney(v).isZero();
    // Text is true only as 1, -1 or the word true in whatever case: "yes" and "2" are false,
    // though the number 2 is true.
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
           || s == QLatin1String("-1");
}

QString toText(const QVariant& v)
{
    if (isNull(v))
        return {};
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toPlainString();
    // Qt's number types pass through Money, so that an integer 5 and a Money of 5 give the same
    // text when joined or compared.
    if (isNumber(v))
        return toMoney(v).toPlainString();
    // Dates are written year first with fixed width, so comparing them as text follows the
    // calendar.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

} // namespace ReportValue
