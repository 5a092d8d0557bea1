/*
 * Turns a SHAPE command into a recordset with extra columns: chapters that relate to rows already
 * open on the same connection, values fetched from such related rows, and computed values.
 * openShape() parses the text, runs the inner select, loads its rows and lets applyShape() append
 * the columns one by one. The finished rows are then registered on the connection under their
 * chapter name, where a later SHAPE command finds them to relate to. chapterOf() uses the stored
 * relation afterwards to open the child rows of the current parent row. The name table on the
 * connection is shared state and is used under its mutex.
 */
#include "platform/ado/RecordsetShape.h"

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionKept.h"
#include "platform/ado/RecordsetHelpers.h"

#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/ado/StatementCache.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <QSqlQuery>
#include <functional>

namespace ado {

namespace {

// Being noreturn, it can end a branch of a function that has a value to return, as parsePrimary()
// does.
[[noreturn]] void shapeError(const QString& text, const QString& why)
{
    // Both texts go in with one arg() call, so a %1 or %2 inside the command text is not taken for
    // a place to fill.
    throw LdxError(errors::adErrCommandText, QStringLiteral("Recordset.Open"),
                   QStringLiteral("Shape command: %1: %2").arg(why, text));
}

// Splits at top-level commas (outside parentheses, braces and quotes).
QStringList splitTop(const QString& s)
{
    QStringList parts;
    int depth = 0;
    QChar quote;
    QString cur;
    for (QChar c : s) {
        if (!quote.isNull()) {
            // Quoted characters are copied untouched, commas and brackets included. A doubled
            // quote closes and reopens at once, which leaves the text whole.
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(' || c == u'{')
            ++depth;
        else if (c == u')' || c == u'}')
            --depth;
        else if (c == u',' && depth == 0) {
            parts << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    // An empty last piece is dropped, but one between commas is kept: "a,,b" gives three parts,
    // and parseShape() refuses the empty one as an unknown item.
    if (!cur.trimmed().isEmpty())
        parts << cur.trimmed();
    return parts;
}

// Index of the parenthesis closing the one at open.
qsizetype closing(const QString& s, qsizetype open)
{
    // The character at open has to be the parenthesis itself, which brings the depth to 1. In
    // "(a(b)c)" with open 0, the one at 4 lowers the depth from 2 to 1 and the one at 6 to 0, so 6
    // is returned; -1 means it is never closed.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i;
    }
    return -1;
}

// "... ) AS name" -> name
QString aliasAfter(const QString& item, qsizetype close)
{
    // Anchored at both ends: anything besides "AS name" after the parenthesis is an error, not
    // ignored.
    static const QRegularExpression re(QStringLiteral("^\\s*as\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(item.mid(close + 1));
    if (!m.hasMatch())
        shapeError(item, QStringLiteral("\"AS name\" expected"));
    return m.captured(1);
}

// ---- CALC expressions ------------------------------------------------------

struct Expr {
    // The kind tells which members count: value for a Literal, field (a column number) for a
    // FieldRef, op and args for Unary and Binary. An IIf has three args: condition, result when
    // true, result when false.
    enum Kind { Literal, FieldRef, Unary, Binary, IIf } kind = Literal;
    QVariant value;
    int field = -1;
    QString op;
    std::vector<Expr> args;
};

// A recursive descent parser with one method for each level of precedence, from loosest to
// tightest: or, and, not, comparison, &, + and -, * and /, unary minus. Each level reads its
// operands through the next tighter one, so 1 + 2 * 3 becomes 1 + (2 * 3). Field names are looked
// up while parsing, so an unknown one fails before a row is computed. The store is held by
// reference and must outlive the parser.
class ExprParser {
public:
    ExprParser(const QString& text, const RowStore& store) : m_s(text), m_store(store) {}
    Expr parse()
    {
        Expr e = parseOr();
        skip();
        // The levels stop at the first text they can't use; without this test the rest of the
        // expression would be dropped silently.
        if (m_i < m_s.size())
            shapeError(m_s, QStringLiteral("unexpected text in CALC"));
        return e;
    }

private:
    void skip()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    bool word(const char* w)
    {
        skip();
        const QString ww = QString::fromLatin1(w);
        if (m_s.mid(m_i, ww.size()).compare(ww, Qt::CaseInsensitive) != 0)
            return false;
        // The word has to end here, or a name such as "order" would be read as the operator "or"
        // followed by "der".
        const qsizetype end = m_i + ww.size();
        if (end < m_s.size() && (m_s[end].isLetterOrNumber() || m_s[end] == u'_'))
            return false;
        m_i = end;
        return true;
    }
    bool sym(const char* w)
    {
        // Spaces are passed over even when the symbol does not match; m_i otherwise moves only on
        // a match, so callers can try one symbol after another.
        skip();
        const QString ww = QString::fromLatin1(w);
        if (m_s.mid(m_i, ww.size()) != ww)
            return false;
        m_i += ww.size();
        return true;
    }
    Expr bin(const QString& op, Expr a, Expr b)
    {
        Expr e;
        e.kind = Expr::Binary;
        e.op = op;
        e.args.push_back(std::move(a));
        e.args.push_back(std::move(b));
        return e;
    }
    Expr parseOr()
    {
        Expr e = parseAnd();
        while (word("or"))
            e = bin(QStringLiteral("or"), std::move(e), parseAnd());
        return e;
    }
    Expr parseAnd()
    {
        Expr e = parseNot();
        while (word("and"))
            e = bin(QStringLiteral("and"), std::move(e), parseNot());
        return e;
    }
    Expr parseNot()
    {
        // Stands above the comparison, so "not a = b" means not (a = b).
        if (word("not")) {
            Expr e;
            e.kind = Expr::Unary;
            e.op = QStringLiteral("not");
            e.args.push_back(parseNot());
            return e;
        }
        return parseCompare();
    }
    Expr parseCompare()
    {
        Expr e = parseConcat();
        // The two-character operators come first: with "<" ahead of "<=", the "=" would be left
        // over and fail as an operand. One comparison is read at most, so "a = b = c" ends in an
        // error.
        for (const char* op : {"<=", ">=", "<>", "=", "<", ">"})
            if (sym(op))
                return bin(QString::fromLatin1(op), std::move(e), parseConcat());
        return e;
    }
    Expr parseConcat()
    {
        // Joining binds looser than adding: 'a' & 1 + 2 adds first and then joins the 3 to the
        // text.
        Expr e = parseAdd();
        while (sym("&"))
            e = bin(QStringLiteral("&"), std::move(e), parseAdd());
        return e;
    }
    Expr parseAdd()
    {
        Expr e = parseMul();
        // The loop groups from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5, where recursion on the
        // right side would give 9.
        for (;;) {
            if (sym("+"))
                e = bin(QStringLiteral("+"), std::move(e), parseMul());
            else if (sym("-"))
                e = bin(QStringLiteral("-"), std::move(e), parseMul());
            else
                return e;
        }
    }
    Expr parseMul()
    {
        Expr e = parseUnary();
        for (;;) {
            if (sym("*"))
                e = bin(QStringLiteral("*"), std::move(e), parseUnary());
            else if (sym("/"))
                e = bin(QStringLiteral("/"), std::move(e), parseUnary());
            else
                return e;
        }
    }
    Expr parseUnary()
    {
        if (sym("-")) {
            Expr e;
            e.kind = Expr::Unary;
            e.op = QStringLiteral("-");
            e.args.push_back(parseUnary());
            return e;
        }
        return parsePrimary();
    }
    Expr parsePrimary()
    {
        skip();
        if (m_i >= m_s.size())
            shapeError(m_s, QStringLiteral("value expected in CALC"));
        const QChar c = m_s[m_i];
        if (c == u'(') {
            ++m_i;
            Expr e = parseOr();
            if (!sym(")"))
                shapeError(m_s, QStringLiteral("missing ')' in CALC"));
            return e;
        }
        if (c == u'"' || c == u'\'') {
            QString text;
            ++m_i;
            while (m_i < m_s.size()) {
                if (m_s[m_i] == c) {
                    // A doubled quote stands for one quote in the text: 'it''s' gives it's. The
                    // other kind of quote needs no doubling.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
                        text += c;
                        m_i += 2;
                        continue;
                    }
                    break;
                }
                text += m_s[m_i++];
            }
            ++m_i;
            Expr e;
            e.value = text;
            return e;
        }
        if (c.isDigit() || c == u'.') {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == u'.'))
                ++m_i;
            const QString num = m_s.mid(start, m_i - start);
            Expr e;
            // The point decides the type, and with it the column type that applyShape() picks:
            // CALC(2) makes an adInteger column, CALC(2.0) an adDouble one. A sign is not read
            // here but by parseUnary().
            if (num.contains(u'.'))
                e.value = num.toDouble();
            else
                e.value = num.toInt();
            return e;
        }
        if (c.isLetter() || c == u'_' || c == u'[') {
            QString name;
            if (c == u'[') {
                const qsizetype end = m_s.indexOf(u']', m_i);
                name = m_s.mid(m_i + 1, end - m_i - 1);
                m_i = end + 1;
            } else {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'_'))
                    ++m_i;
                name = m_s.mid(start, m_i - start);
            }
            // Only a following parenthesis makes this the function; without one the name is looked
            // up as a field.
            if (name.compare(u"iif", Qt::CaseInsensitive) == 0 && sym("(")) {
                Expr e;
                e.kind = Expr::IIf;
                e.args.push_back(parseOr());
                for (int k = 0; k < 2; ++k) {
                    if (!sym(","))
                        shapeError(m_s, QStringLiteral("IIf takes three arguments"));
                    e.args.push_back(parseOr());
                }
                if (!sym(")"))
                    shapeError(m_s, QStringLiteral("missing ')' after IIf"));
                return e;
            }
            // The three constants are tested ahead of the field names, so they win over a column
            // called the same.
            if (name.compare(u"null", Qt::CaseInsensitive) == 0)
                return Expr{Expr::Literal, nullVariant(), -1, {}, {}};
            if (name.compare(u"true", Qt::CaseInsensitive) == 0)
                return Expr{Expr::Literal, true, -1, {}, {}};
            if (name.compare(u"false", Qt::CaseInsensitive) == 0)
                return Expr{Expr::Literal, false, -1, {}, {}};
            Expr e;
            e.kind = Expr::FieldRef;
            // Keeps the column number, not the name, so eval() needs no lookup for each row.
            // Columns added by earlier items of the same command are found too.
            e.field = m_store.fieldIndex(name);
            if (e.field < 0)
                shapeError(m_s, QStringLiteral("unknown field '%1' in CALC").arg(name));
            return e;
        }
        shapeError(m_s, QStringLiteral("unexpected '%1' in CALC").arg(c));
    }

    QString m_s;
    qsizetype m_i = 0;
    const RowStore& m_store;
};

// Also converts text that reads as a number, so "12" gives 12; the return value says whether the
// conversion worked. True counts as -1, as in Visual Basic, so arithmetic on a comparison's result
// yields -1 or 0.
bool asNumber(const QVariant& v, double* d)
{
    if (v.metaType().id() == qMetaTypeId<Money>()) {
        *d = v.value<Money>().toDouble();
        return true;
    }
    if (v.metaType().id() == QMetaType::Bool) {
        *d = v.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    *d = v.toDouble(&ok);
    return ok;
}

// Goes by the type alone: the text "12" is not numeric here although asNumber() can convert it.
// eval() needs this difference to tell adding from joining.
bool isNumericValue(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Double || id == qMetaTypeId<Money>()
           || id == QMetaType::Bool;
}

QVariant numberResult(double d)
{
    // Whole results go back to int so that a sum of whole numbers stays an integer column: 2.5 * 2
    // gives the int 5. The bound of 2e9 lies below the largest int (2147483647), so the cast can't
    // overflow; larger, infinite and NaN results stay double.
    if (d == std::floor(d) && std::abs(d) < 2e9)
        return int(d);
    return d;
}

// Computes the expression for one row by walking the tree. Both sides of a binary operator are
// evaluated, also for "and" and "or", while IIf evaluates just the branch it takes.
QVariant eval(const Expr& e, const RowStore& s, uint32_t row)
{
    switch (e.kind) {
    case Expr::Literal:
        return e.value;
    case Expr::FieldRef:
        return s.value(row, e.field);
    case Expr::IIf: {
        const QVariant cond = eval(e.args[0], s, row);
        double d = 0;
        // A Null condition, or a text that is no number, counts as false and takes the third
        // argument. The branch not taken can't raise an error, so IIf can keep arithmetic away
        // from unfit rows.
        const bool truth = !cond.isNull() && asNumber(cond, &d) && d != 0;
        return eval(e.args[truth ? 1 : 2], s, row);
    }
    case Expr::Unary: {
        const QVariant a = eval(e.args[0], s, row);
        if (a.isNull())
            return nullVariant();
        double d = 0;
        asNumber(a, &d);
        if (e.op == u"not")
            return d == 0;
        return numberResult(-d);
    }
    case Expr::Binary: {
        const QVariant a = eval(e.args[0], s, row);
        const QVariant b = eval(e.args[1], s, row);
        // Stands before the Null test below, so a Null on one side does not lose the text on the
        // other.
        if (e.op == u"&")
            return NullToString(a) + NullToString(b);
        if (e.op == u"and" || e.op == u"or") {
            double x = 0, y = 0;
            // Null counts as false here instead of making the result Null: Null or true is true,
            // Null and true is false.
            const bool ta = !a.isNull() && asNumber(a, &x) && x != 0;
            const bool tb = !b.isNull() && asNumber(b, &y) && y != 0;
            return e.op == u"and" ? (ta && tb) : (ta || tb);
        }
        if (a.isNull() || b.isNull())
            return nullVariant();
        double x = 0, y = 0;
        // One side must be of a number type and both must convert. So 1 + '2' is 3, '1' + '2'
        // joins to "12", and 1 + 'a' joins to "1a".
        const bool numeric = (isNumericValue(a) || isNumericValue(b)) && asNumber(a, &x) && asNumber(b, &y);
        if (e.op == u"+" && !numeric)
            return a.toString() + b.toString();
        if (e.op == u"+" || e.op == u"-" || e.op == u"*" || e.op == u"/") {
            // For the other operators there is no joining to fall back on: '3' * 4 is 12, but '3'
            // * '4' stops the whole command, as neither side is of a number type.
            if (!numeric)
                shapeError(e.op, QStringLiteral("CALC arithmetic on text"));
            if (e.op == u"+") return numberResult(x + y);
            if (e.op == u"-") return numberResult(x - y);
            if (e.op == u"*") return numberResult(x * y);
            // Division by zero gives Null for that row instead of failing the command.
            if (y == 0)
                return nullVariant();
            // Not passed through numberResult(): 6 / 3 stays the double 2, so a quotient's column
            // does not turn into integers when the rows happen to divide evenly.
            return x / y;
        }
        int cmp;
        // Numbers compare by value, other pairs as text with case counting. So 10 > 9 holds, but
        // '10' > '9' does not, because "1" sorts before "9".
        if (numeric)
            cmp = x < y ? -1 : (x > y ? 1 : 0);
        else
            cmp = a.toString().compare(b.toString());
        if (e.op == u"=") return cmp == 0;
        if (e.op == u"<>") return cmp != 0;
        if (e.op == u"<") return cmp < 0;
        if (e.op == u">") return cmp > 0;
        if (e.op == u"<=") return cmp <= 0;
        return cmp >= 0;
    }
    }
    return nullVariant();
}

// ---- named chapters of a connection ---------------------------------------

void registerChapter(Connection* c, const QString& name, const std::shared_ptr<RowStore>& store)
{
    if (!c)
        return;
    Connection::Kept& kept = c->kept();
    QMutexLocker lock(&kept.mutex);
    // The table holds weak references (namedChapter() locks them), so an entry does not keep rows
    // alive. A later chapter of the same name, ignoring case, takes the place of the earlier one.
    kept.chapters[name.toCaseFolded()] = store;
}

// A column built for every base row of a freshly loaded store.
void fillColumn(RowStore& s, const FieldInfo& info, const std::function<QVariant(uint32_t)>& valueOf)
{
    Column col(cellKindForType(info.type));
    col.reserve(s.baseRows());
    std::vector<QVariant> byBase(s.baseRows());
    // A column is stored in base order, which can differ from row order: a row 0 that lies on base
    // 2 puts its value in slot 2. The values are therefore collected first and appended
    // afterwards. Each row's base must be below baseRows().
    for (uint32_t row = 0; row < s.rowCount(); ++row)
        byBase[s.row(row).base()] = valueOf(row);
    for (const QVariant& v : byBase)
        col.append(v);
    s.addField(info, std::move(col));
}

// True when every row is a read row without changes, row i on base row i
// (a store just loaded): its columns are then its rows' values in order.
bool freshRows(const RowStore& s)
{
    // Equal counts alone prove nothing about the order, hence the test of every row below.
    if (s.rowCount() != s.baseRows())
        return false;
    for (uint32_t r = 0; r < uint32_t(s.rowCount()); ++r)
        if (s.row(r).base() != r || s.row(r).edit())
            return false;
    return true;
}

// For every row of the parent, the first child row of the relation with
// the same key (-1: none, or a Null key).
std::vector<int> firstRelatedRows(const RowStore& parent, const ChapterRelation& rel)
{
    const RowStore& child = *rel.child;
    // The first related row wins (insert keeps the last: walk backwards).
    QHash<QString, uint32_t> first;
    first.reserve(qsizetype(child.rowCount()));
    // Counts down from rowCount() - 1 to 0; the test before the decrement ends the loop without
    // the unsigned number wrapping below zero, also when the child has no rows. Deleted rows are
    // left out, so the first row still present wins.
    for (uint32_t r = uint32_t(child.rowCount()); r-- > 0;)
        if (!(child.status(r) & (RecGone | RecDeleted)))
            first.insert(RowStore::indexKey(child.value(r, rel.childCol)), r);
    std::vector<int> related(parent.rowCount(), -1);
    // Whole-number keys repeat: each read value is looked up once.
    const Column& keys = parent.column(rel.parentCol);
    const bool whole = keys.kind() == CellKind::Int;
    QHash<int64_t, int> seen;
    for (uint32_t row = 0; row < parent.rowCount(); ++row) {
        const Row& r = parent.row(row);
        // An edited row's key may differ from the one in the column, so it takes the longer way
        // through value() and is not remembered in seen.
        const bool plain = whole && !r.edit();
        if (plain) {
            // The entry stays at -1: a Null key relates to nothing.
            if (keys.isNull(r.base()))
                continue;
            const auto known = seen.constFind(keys.intAt(r.base()));
            if (known != seen.constEnd()) {
                related[row] = known.value();
                continue;
            }
        }
        const QVariant key = parent.value(row, rel.parentCol);
        if (key.isNull())
            continue;
        const auto hit = first.constFind(RowStore::indexKey(key));
        if (hit != first.constEnd())
            related[row] = int(hit.value());
        // Misses are remembered as well. With parent keys 7, 7, 9 and a child row 3 keyed 7, the
        // result is 3, 3, -1; the second 7 comes from seen, and another 9 would too.
        if (plain)
            seen.insert(keys.intAt(r.base()), related[row]);
    }
    return related;
}

} // namespace

// Looks at the leading word only; whether the rest is well formed shows in parseShape().
bool isShapeCommand(const QString& text) { return text.trimmed().startsWith(u"shape", Qt::CaseInsensitive); }

// Takes the text apart without touching the connection: whether the named chapters and columns
// exist is checked in applyShape(). For example, SHAPE {select * from t} AS p APPEND (c RELATE id
// TO pid) AS r, ANY(r.price) AS x, CALC(qty * 2) AS y gives the select, the chapter name p and
// three items of the kinds Relate, Any and Calc, in that order.
ShapeSpec parseShape(const QString& text)
{
    ShapeSpec spec;
    // From the first opening brace to the last closing one, so braces inside the select stay part
    // of it. The APPEND list can't hold a closing brace for the same reason.
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    if (open < 0 || close < open)
        shapeError(text, QStringLiteral("{select} expected"));
    spec.select = text.mid(open + 1, close - open - 1).trimmed();
    const QString rest = text.mid(close + 1).trimmed();
    // The dot matches line breaks too, so the APPEND list may run over several lines. Without
    // APPEND the second capture is empty and the command has no items.
    static const QRegularExpression head(
        QStringLiteral("^as\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:append\\s+(.*))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = head.match(rest);
    if (!m.hasMatch())
        shapeError(text, QStringLiteral("\"AS chapter [APPEND ...]\" expected"));
    spec.chapterName = m.captured(1);
    static const QRegularExpression relate(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+relate\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+to\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyRef(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    for (const QString& item : splitTop(m.captured(2))) {
        ShapeItem it;
        if (item.startsWith(u'(')) {
            const qsizetype c = closing(item, 0);
            const auto r = relate.match(item.mid(1, c - 1));
            // An unclosed item is refused by the test on c, whatever the pattern made of its text.
            if (c < 0 || !r.hasMatch())
                shapeError(text, QStringLiteral("\"(chapter RELATE a TO b)\" expected in '%1'").arg(item));
            it.kind = ShapeItem::Relate;
            it.chapter = r.captured(1);
            it.parentCol = r.captured(2);
            it.childCol = r.captured(3);
            it.name = aliasAfter(item, c);
        } else if (item.startsWith(u"any", Qt::CaseInsensitive) || item.startsWith(u"calc", Qt::CaseInsensitive)) {
            const bool any = item.startsWith(u"any", Qt::CaseInsensitive);
            const qsizetype o = item.indexOf(u'(');
            const qsizetype c = o < 0 ? -1 : closing(item, o);
            // The comparison of the whole word turns down names that merely begin like one, such
            // as "anything(...)", and still allows a space before the parenthesis.
            if (c < 0 || item.left(o).trimmed().compare(any ? u"any" : u"calc", Qt::CaseInsensitive) != 0)
                shapeError(text, QStringLiteral("bad item '%1'").arg(item));
            const QString inner = item.mid(o + 1, c - o - 1);
            it.name = aliasAfter(item, c);
            if (any) {
                const auto r = anyRef.match(inner);
                if (!r.hasMatch())
                    shapeError(text, QStringLiteral("ANY(alias.column) expected in '%1'").arg(item));
                it.kind = ShapeItem::Any;
                it.chapter = r.captured(1);
                it.childCol = r.captured(2);
            } else {
                it.kind = ShapeItem::Calc;
                // Kept as text, since it can be parsed only against the loaded rows and the
                // columns that earlier items add.
                it.expression = inner.trimmed();
            }
        } else {
            shapeError(text, QStringLiteral("unknown item '%1'").arg(item));
        }
        spec.items.push_back(it);
    }
    return spec;
}

// rs must have an active connection. The order matters: loadQuery() needs the query's result, so
// the query is handed back for reuse only after the load, and applyShape() needs the loaded rows.
void openShape(Recordset& rs, const QString& text, const QVariantList& values)
{
    const ShapeSpec spec = parseShape(text);
    Connection* conn = rs.ActiveConnection();
    QSqlQuery q = conn->run(spec.select, values);
    ado::RecordsetInternals::loadQuery(rs, q, conn, conn->backend(), spec.select);
    recycleQuery(*conn, std::move(q));
    applyShape(rs, spec);
}

// Works in two passes. The first resolves the relations, so an ANY item may stand before the
// RELATE item it names. The second adds the columns in the order of the command, so a CALC item
// can use columns of the items before it but not of those after it.
void applyShape(Recordset& rs, const ShapeSpec& spec)
{
    RowStore& s = ado::RecordsetInternals::store(rs);
    Connection* conn = rs.ActiveConnection();
    // Relations first: ANY items name their aliases.
    QHash<QString, ChapterRelation> relations;
    for (const ShapeItem& it : spec.items) {
        if (it.kind != ShapeItem::Relate)
            continue;
        // The related chapter has to be open already. The relation takes a share in its rows, so
        // they stay available after the recordset that loaded them is gone.
        auto child = namedChapter(conn, it.chapter);
        if (!child)
            shapeError(spec.chapterName, QStringLiteral("no chapter named %1 is open on the connection").arg(it.chapter));
        // Looked up before any item adds a column, so the parent key must come from the select
        // itself.
        ChapterRelation rel{child, s.fieldIndex(it.parentCol), child->fieldIndex(it.childCol), nullptr};
        if (rel.parentCol < 0 || rel.childCol < 0)
            shapeError(spec.chapterName, QStringLiteral("unknown column in %1 RELATE %2 TO %3")
                                             .arg(it.chapter, it.parentCol, it.childCol));
        // Filed under the item's alias, not the chapter's name: ANY refers to the alias.
        relations.insert(it.name.toCaseFolded(), rel);
    }
    QHash<QString, std::vector<int>> matches;
    // Tested once for all items, which relies on addField() changing neither the order of the rows
    // nor their edits.
    const bool fresh = freshRows(s);
    for (const ShapeItem& it : spec.items) {
        if (it.kind == ShapeItem::Relate) {
            FieldInfo f;
            f.name = it.name;
            f.type = adChapter;
            f.definedSize = 8;
            f.writable = false;
            f.attributes = adFldUnknownUpdatable;
            s.addField(f);
            // The relation belongs to the column just added, hence the last number. The field gets
            // no cells; chapterOf() finds its rows on demand.
            s.setChapter(s.fieldCount() - 1, relations.value(it.name.toCaseFolded()));
        } else if (it.kind == ShapeItem::Any) {
            const auto rel = relations.constFind(it.chapter.toCaseFolded());
            if (rel == relations.constEnd())
                shapeError(spec.chapterName, QStringLiteral("ANY names an unknown relation %1").arg(it.chapter));
            const RowStore& child = *rel->child;
            const int childCol = child.fieldIndex(it.childCol);
            if (childCol < 0)
                shapeError(spec.chapterName, QStringLiteral("unknown column %1.%2").arg(it.chapter, it.childCol));
            // Each row's related row, found once for all the relation's items.
            auto found = matches.find(it.chapter.toCaseFolded());
            if (found == matches.end())
                found = matches.insert(it.chapter.toCaseFolded(), firstRelatedRows(s, *rel));
            const std::vector<int>& related = found.value();
            // Type and size come from the child's field. The attributes are set anew because the
            // value can be Null even where the child's own column allows none, namely for parent
            // rows without a related row.
            FieldInfo f = child.field(childCol);
            f.name = it.name;
            f.writable = false;
            f.optimize = false;
            f.attributes = adFldUnknownUpdatable | adFldIsNullable | adFldMayBeNull;
            // On fresh rows, row order is base order, so cells can be appended directly. A cell is
            // copied as stored only if the child row has no edit and both columns are of the same
            // kind; other values go through value().
            if (fresh) {
                // The related cells copied as they are read.
                const Column& from = child.column(childCol);
                Column col(cellKindForType(f.type));
                col.reserve(s.baseRows());
                for (uint32_t row = 0; row < uint32_t(s.rowCount()); ++row) {
                    const int c = related[row];
                    if (c < 0)
                        col.appendNull();
                    else if (!child.row(uint32_t(c)).edit() && from.kind() == col.kind())
                        col.appendCell(from, child.row(uint32_t(c)).base());
                    else
                        col.append(child.value(uint32_t(c), childCol));
                }
                s.addField(f, std::move(col));
                continue;
            }
            // Each related row's value read once.
            std::vector<QVariant> childValues(child.rowCount());
            // A flag of its own for each child row, so that a value which is Null is not read
            // again.
            std::vector<uint8_t> childRead(child.rowCount(), 0);
            fillColumn(s, f, [&](uint32_t row) {
                if (related[row] < 0)
                    return nullVariant();
                const auto c = size_t(related[row]);
                if (!childRead[c]) {
                    childValues[c] = child.value(uint32_t(c), childCol);
                    childRead[c] = 1;
                }
                return childValues[c];
            });
        } else {
            const Expr expr = ExprParser(it.expression, s).parse();
            // At least 0 only if the whole expression is the name of a column, as in CALC(qty);
            // CALC(qty * 2) gives -1. The parsed form must agree below, as a name like "true"
            // parses as a constant.
            const int src = s.fieldIndex(it.expression);
            if (fresh && src >= 0 && expr.kind == Expr::FieldRef && expr.field == src) {
                // A plain column copy: the column as it was read, with its type.
                FieldInfo f;
                f.name = it.name;
                f.writable = false;
                f.attributes = adFldUpdatable | adFldIsNullable | adFldMayBeNull;
                f.type = s.field(src).type;
                f.definedSize = s.field(src).definedSize;
                f.precision = s.field(src).precision;
                f.numericScale = s.field(src).numericScale;
                // Copied before the call, so addField() does not read from a column of the store
                // it is extending.
                Column copy = s.column(src);
                s.addField(f, std::move(copy));
                continue;
            }
            // The column's type depends on its values, so every row is computed before the field
            // is described.
            std::vector<QVariant> values(s.rowCount());
            // Nulls leave the flags alone. The values 1, Null, 2.5 clear allInt but not allNum and
            // give adDouble; a number among texts gives adVariant. With no rows, or Nulls alone,
            // allInt stays true and the column is adInteger.
            bool allInt = true, allNum = true, allText = true;
            // Starts at 1 so that a column of empty texts does not get a size of 0.
            int longest = 1;
            for (uint32_t row = 0; row < s.rowCount(); ++row) {
                values[row] = eval(expr, s, row);
                const QVariant& v = values[row];
                if (v.isNull())
                    continue;
                const int id = v.metaType().id();
                allInt &= id == QMetaType::Int;
                allNum &= isNumericValue(v);
                allText &= id == QMetaType::QString;
                if (id == QMetaType::QString)
                    longest = std::max(longest, int(v.toString().size()));
            }
            FieldInfo f;
            f.name = it.name;
            f.writable = false;
            f.attributes = adFldUpdatable | adFldIsNullable | adFldMayBeNull;
            // A plain column copy keeps the column's type.
            if (src >= 0) {
                f.type = s.field(src).type;
                f.definedSize = s.field(src).definedSize;
                f.precision = s.field(src).precision;
                f.numericScale = s.field(src).numericScale;
            } else if (allInt) {
                f.type = adInteger;
                f.definedSize = 4;
            } else if (allNum) {
                f.type = adDouble;
                f.definedSize = 8;
            } else if (allText) {
                f.type = adVarWChar;
                f.definedSize = longest;
            } else {
                f.type = adVariant;
            }
            fillColumn(s, f, [&](uint32_t row) { return values[row]; });
        }
    }
    // The name stays with the rows so that reregisterChapter() can find it. Both steps come last:
    // an item that fails throws before the chapter becomes visible on the connection.
    s.setShapeName(spec.chapterName);
    registerChapter(conn, spec.chapterName, ado::RecordsetInternals::sharedStore(rs));
}

std::shared_ptr<RowStore> namedChapter(Connection* connection, const QString& name)
{
    if (!connection)
        return nullptr;
    Connection::Kept& kept = connection->kept();
    QMutexLocker lock(&kept.mutex);
    // Null for an unknown name and also for a chapter whose rows are gone. The pointer returned
    // keeps the rows alive from here on.
    return kept.chapters.value(name.toCaseFolded()).lock();
}

// Points the connection's entry at the rows rs holds now. The name is read from those rows, so a
// store that replaced another must carry it already; without a name nothing happens.
void reregisterChapter(Recordset& rs)
{
    if (!ado::RecordsetInternals::store(rs).shapeName().isEmpty())
        registerChapter(rs.ActiveConnection(), ado::RecordsetInternals::store(rs).shapeName(), ado::RecordsetInternals::sharedStore(rs));
}

// Opens the child rows of the current parent row as a new recordset over the shared child store,
// limited to the matching rows. Returns null if col is no chapter field; rs must stand on a row.
RecordsetPtr chapterOf(Recordset& rs, int col)
{
    const RowStore& s = ado::RecordsetInternals::store(rs);
    const auto it = s.chapters().constFind(col);
    if (it == s.chapters().constEnd())
        return nullptr;
    const ChapterRelation& rel = it.value();
    QString key = RowStore::indexKey(s.value(ado::RecordsetInternals::currentRow(rs), rel.parentCol));
    const RowStore& from = *rel.child;
    const RowStore::Version version = from.version();
    const bool indexed = from.isIndexed(rel.childCol);
    // The same key over the same child rows (a row shown again) finds the same rows.
    std::vector<uint32_t> rows;
    // One result is kept for each relation, so going from key 5 to 6 and back to 5 searches three
    // times. A change to the child rows alters their version and makes the kept result void, as
    // does a change in whether the key column is indexed.
    if (const ChapterRows* f = rel.found.get(); f && f->version == version && f->indexed == indexed && f->key == key) {
        rows = f->rows;
    } else {
        if (const auto* hits = from.indexLookup(rel.childCol, key)) {
            // Copied before sorting, since the list belongs to the index. Sorting puts the rows in
            // the same ascending order that the scan below yields.
            rows = *hits;
            std::sort(rows.begin(), rows.end());
        } else {
            for (uint32_t r = 0; r < from.rowCount(); ++r)
                if (!from.isGone(r) && RowStore::indexKey(from.value(r, rel.childCol)) == key)
                    rows.push_back(r);
        }
        if (!rel.found)
            rel.found = std::make_shared<ChapterRows>();
        *rel.found = ChapterRows{std::move(key), version, indexed, rows};
    }
    auto child = std::make_shared<Recordset>();
    child->setLockType(rs.LockType());
    child->setActiveConnection(rs.ActiveConnection());
    ado::RecordsetInternals::attachStore(*child, rel.child, std::move(rows), true);
    return child;
}

} // namespace ado
