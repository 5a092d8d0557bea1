/*
 * Turns an Oracle statement, or a Begin ... End block of them, into statements for SQLite or
 * PostgreSQL, plus the parameter names and the number of parameters per statement. The text is
 * first cut into tokens. Rewriter then works on half-open index ranges of that list: run() strips
 * the closing ';' and splits a block, statement() treats CREATE, DROP and ALTER specially, and the
 * rest goes through conv(), which calls itself for parenthesised parts and function arguments.
 * Constructs it recognises as having no equivalent end in an LdxError that quotes the statement.
 * The date helpers at the end serve TO_DATE and TO_CHAR.
 */
#include "platform/ado/SqlRewrite.h"

#include "platform/ado/AdoTypes.h"
#include "platform/base/LdxError.h"
#include "platform/base/SqlText.h"

#include <QDateTime>
#include <QList>
#include <QSet>

namespace ado {

namespace {

// Quoted is a name in double quotes and String a literal in single quotes; Param covers both "?"
// and ":name".
enum class T { Space, Comment, Word, Quoted, String, Number, Param, Punct };

// The text is kept exactly as written, quotes and blanks included, so joining all tokens in order
// gives the source again.
struct SqlToken {
    T kind;
    QString text;
};

const QString RewriteSource = QStringLiteral("SqlRewrite");

QString dialectName(Dialect d)
{
    return d == Dialect::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// tokenize() calls this directly, before there is a usable Rewriter; the class goes through
// unsupported(). The three-argument arg() replaces all markers in one pass, so a "%1" inside the
// quoted SQL, as in LIKE '%1', is not taken for a marker.
[[noreturn]] void fail(Dialect d, const QString& what, const QString& sql)
{
    throw LdxError(errors::adErrCommandText, RewriteSource,
                   QStringLiteral("The %1 provider cannot convert %2 in the statement: %3").arg(dialectName(d), what, sql));
}

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
// '$' and '#' may occur inside a word but not begin one, so V$SESSION is a single Word token.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

QList<SqlToken> tokenize(const QString& s, Dialect d)
{
    QList<SqlToken> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](T kind, qsizetype from, qsizetype to) { out.append(SqlToken{kind, s.mid(from, to - from)}); };
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(T::Space, start, i);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // The line break is not part of the comment. It becomes a Space token, so the text
            // after it stays outside the comment in the output.
            while (i < n && s[i] != u'\n')
                ++i;
            push(T::Comment, start, i);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                fail(d, QStringLiteral("an unterminated comment"), s);
            i = end + 2;
            push(T::Comment, start, i);
        } else if (c == u'\'' || c == u'"') {
            ++i;
            for (;;) {
                if (i >= n)
                    fail(d, c == u'\'' ? QStringLiteral("an unterminated string literal")
                                       : QStringLiteral("an unterminated quoted name"),
                         s);
                if (s[i] == c) {
                    // A doubled quote is one quote character inside the literal, not its end:
                    // 'it''s' stays a single String token. The same rule holds for names in double
                    // quotes.
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == u'\'' ? T::String : T::Quoted, start, i);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(T::Word, start, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && s[i].isDigit())
                ++i;
            if (i < n && s[i] == u'.')
                for (++i; i < n && s[i].isDigit(); ++i) {
                }
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                // The exponent is taken only if a digit follows it. "1e5" and "1e-5" are one
                // Number, while "1e" gives the Number "1" and the Word "e".
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            push(T::Number, start, i);
        } else if (c == u'?') {
            ++i;
            push(T::Param, start, i);
        } else if (c == u':' && i + 1 < n && isWordStart(s[i + 1])) {
            for (++i; i < n && isWordChar(s[i]); ++i) {
            }
            push(T::Param, start, i);
        } else {
            // Pairs in this table become one token, other characters a token each. The later tests
            // for "||", ":=" and "=>" compare whole token texts, so a pair missing here would
            // reach them as two separate tokens.
            static const char* const two[] = {"||", "<>", "<=", ">=", "!=", ":=", "=>"};
            qsizetype len = 1;
            for (const char* op : two)
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1]))
                    len = 2;
            i += len;
            push(T::Punct, start, i);
        }
    }
    return out;
}

// Expects a whole String token: it cuts one character at each end and halves doubled quotes, so
// 'it''s' gives it's.
QString unquote(const QString& literal)
{
    QString s = literal.mid(1, literal.size() - 2);
    s.replace(QStringLiteral("''"), QStringLiteral("'"));
    return s;
}

// Schemas whose name turns into a table name prefix on SQLite. qualified() compares in upper case,
// and the USER_TABLES query in emitWord() hides the same prefixes, so both have to change
// together.
const QSet<QString>& prefixedSchemas()
{
    static const QSet<QString> s{QStringLiteral("VOLMAR"), QStringLiteral("QLAVIEW"), QStringLiteral("LOGS")};
    return s;
}

// Words that follow a table and are not its alias.
const QSet<QString>& clauseWords()
{
    static const QSet<QString> s{
        QStringLiteral("WHERE"),  QStringLiteral("ORDER"), QStringLiteral("GROUP"),     QStringLiteral("UNION"),
        QStringLiteral("MINUS"),  QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),     QStringLiteral("FULL"),
        QStringLiteral("CROSS"),  QStringLiteral("ON"),    QStringLiteral("HAVING"),    QStringLiteral("FOR"),
        QStringLiteral("NATURAL"), QStringLiteral("OUTER"), QStringLiteral("FETCH")};
    return s;
}

// Words that may stand before '(' without being a function.
const QSet<QString>& operatorWords()
{
    static const QSet<QString> s{QStringLiteral("AND"),   QStringLiteral("OR"),     QStringLiteral("NOT"),
                                 QStringLiteral("WHEN"),  QStringLiteral("THEN"),   QStringLiteral("ELSE"),
                                 QStringLiteral("SELECT"), QStringLiteral("IN"),    QStringLiteral("EXISTS"),
                                 QStringLiteral("AS"),    QStringLiteral("BY"),     QStringLiteral("VALUES"),
                                 QStringLiteral("SET"),   QStringLiteral("CASE"),   QStringLiteral("FROM"),
                                 QStringLiteral("ANY"),   QStringLiteral("ALL"),    QStringLiteral("SOME"),
                                 QStringLiteral("DISTINCT"), QStringLiteral("IS"),  QStringLiteral("LIKE"),
                                 QStringLiteral("BETWEEN"), QStringLiteral("RETURN")};
    return s;
}

// Matched against bare words only. A dotted name such as t.RAW leaves emitWord() before this test,
// and a name in double quotes is not a Word token at all.
const QSet<QString>& unsupportedWords()
{
    static const QSet<QString> s{QStringLiteral("ROWID"),   QStringLiteral("PRIOR"),
                                 QStringLiteral("SYSTIMESTAMP"), QStringLiteral("DECLARE"), QStringLiteral("MERGE"),
                                 QStringLiteral("NVL2"),        QStringLiteral("ADD_MONTHS"), QStringLiteral("TRUNC"),
                                 QStringLiteral("INSTR"),       QStringLiteral("LONG"),    QStringLiteral("RAW"),
                                 QStringLiteral("NCHAR"),       QStringLiteral("NVARCHAR2"), QStringLiteral("FLOAT"),
                                 QStringLiteral("BINARY_FLOAT"), QStringLiteral("BINARY_DOUBLE"),
                                 QStringLiteral("DBMS_OUTPUT"), QStringLiteral("CURSOR")};
    return s;
}

// Holds the state of one conversion. run() appends to m_result and never clears it, so an object
// is good for a single call.
class Rewriter {
public:
    Rewriter(const QString& sql, Dialect dialect) : m_sql(sql), m_d(dialect), m_t(tokenize(sql, dialect)) {}

    RewrittenSql run();

private:
    bool sqlite() const { return m_d == Dialect::SQLite; }
    [[noreturn]] void unsupported(const QString& what) const { fail(m_d, what, m_sql); }

    // Returns e when only blanks and comments are left. isWord() and isPunct() check an index
    // against the whole token list and not against e, so a result of e can still name a real token
    // behind the range; compare with e where that matters.
    int sig(int i, int e) const
    {
        while (i < e && (m_t[i].kind == T::Space || m_t[i].kind == T::Comment))
            ++i;
        return i;
    }
    bool isWord(int i, const char* w) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].kind == T::Word && m_t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(int i, const char* p) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].kind == T::Punct && m_t[i].text == QLatin1String(p);
    }
    // Gives an empty string past the end or for a token that is not a word. Unlike isWord() it
    // does not accept a negative index, so a result of prevSig() must be checked first.
    QString upper(int i) const { return i < m_t.size() && m_t[i].kind == T::Word ? m_t[i].text.toUpper() : QString(); }

    // Expects open to be the index of a "(" and returns the index of its partner. The search stops
    // at e, so a parenthesis closed only behind the range counts as unbalanced.
    int matchParen(int open, int e) const
    {
        int depth = 0;
        for (int i = open; i < e; ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")") && --depth == 0)
                return i;
        }
        unsupported(QStringLiteral("unbalanced parentheses"));
    }
    // Returns one half-open range per argument, blanks included. Only commas at depth 0 separate:
    // (a, f(b, c), d) gives three ranges, not four.
    QList<QPair<int, int>> splitArgs(int open, int close) const
    {
        QList<QPair<int, int>> args;
        int depth = 0, from = open + 1;
        for (int i = open + 1; i < close; ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")"))
                --depth;
            else if (depth == 0 && isPunct(i, ",")) {
                args.append({from, i});
                from = i + 1;
            }
        }
        // An empty or blank pair of parentheses gives no arguments, but after a comma the last
        // range is added even if it is blank, so "(a,)" counts as two.
        if (sig(from, close) < close || !args.isEmpty())
            args.append({from, close});
        return args;
    }
    // The only significant token of a range, or -1.
    int single(QPair<int, int> r) const
    {
        const int a = sig(r.first, r.second);
        if (a >= r.second || sig(a + 1, r.second) < r.second)
            return -1;
        return a;
    }
    // End of a dotted chain of words starting at i (index after its last word).
    int chainEnd(int i, int e, QStringList* parts) const
    {
        parts->append(m_t[i].text);
        int j = i;
        while (j + 2 < e && isPunct(j + 1, ".") && m_t[j + 2].kind == T::Word) {
            parts->append(m_t[j + 2].text);
            j += 2;
        }
        return j + 1;
    }
    // SQLite gets the schema folded into the name: KVN.ORDERS becomes ORDERS, and logs.Entry.ID
    // becomes LOGS_Entry.ID. With any other first part, such as a table alias in a.ID, the name
    // stays as it is, and PostgreSQL keeps the full chain.
    QString qualified(const QStringList& parts) const
    {
        if (!sqlite() || parts.size() < 2)
            return parts.join(u'.');
        const QString schema = parts[0].toUpper();
        if (schema == u"KVN")
            return parts.mid(1).join(u'.');
        if (prefixedSchemas().contains(schema))
            return (QStringList{schema + u'_' + parts[1]} + parts.mid(2)).join(u'.');
        return parts.join(u'.');
    }
    // On SQLite the name is a text key in the sequence table, so CREATE, DROP, NEXTVAL and CURRVAL
    // must all arrive at the same spelling; upper case makes them independent of how the statement
    // writes it.
    QString sequenceName(const QStringList& parts) const
    {
        return sqlite() ? qualified(parts).toUpper() : parts.join(u'.');
    }
    QString sysdate() const
    {
        // The statement's time, as on Oracle (LOCALTIMESTAMP stays at the transaction's start).
        return sqlite() ? QStringLiteral("datetime('now','localtime')") : QStringLiteral("CAST(statement_timestamp() AS TIMESTAMP(0))");
    }
    // SQLite has no date type and takes the plain text; PostgreSQL needs the typed literal. The
    // text must already be in year-month-day order, because it is not converted here.
    QString timestampLiteral(const QString& text) const
    {
        return sqlite() ? sqltext::Quote(text) : QStringLiteral("TIMESTAMP ") + sqltext::Quote(text);
    }

    // The operands of one run of '||' as token ranges from left to right: a || b || c is one chain
    // with three operands.
    struct ConcatChain {
        QList<QPair<int, int>> operands;
    };
    int matchParenBack(int close, int b) const;
    int prevSig(int i, int b) const;
    int operandStart(int j, int b) const;
    int operandEnd(int j, int e) const;
    QList<ConcatChain> concatChains(int b, int e) const;
    QString conv(int b, int e);
    QString convClauses(int b, int e);
    QString conv(QPair<int, int> r) { return conv(r.first, r.second); }
    QString arg(QPair<int, int> r) { return conv(r.first, r.second).trimmed(); }
    int emitWord(int i, int e, QString& out);
    int emitFunction(int i, int open, int e, QString& out);
    void statement(int b, int e);
    void createSequence(int k, int e);
    // Catches the error about the format and raises it again through unsupported(), so that the
    // message also names the statement.
    QString dateFormat(const QString& oracle) const
    {
        try {
            return oracleToQtDateFormat(oracle);
        } catch (const LdxError& err) {
            unsupported(err.description());
        }
    }

    QString m_sql;
    Dialect m_d;
    QList<SqlToken> m_t;
    // Set while CREATE TABLE or ALTER is converted. It turns on the column type names for
    // PostgreSQL and the parentheses around SYSDATE for SQLite, and turns off SYSDATE plus or
    // minus days.
    bool m_ddlTypes = false;
    QString m_clause; // the last clause keyword of the current part
    // statements and parameterCounts grow in step, one count per statement. parameterNames runs
    // through all statements in order.
    RewrittenSql m_result;
};

int Rewriter::matchParenBack(int close, int b) const
{
    int depth = 0;
    for (int i = close; i >= b; --i) {
        if (isPunct(i, ")"))
            ++depth;
        else if (isPunct(i, "(") && --depth == 0)
            return i;
    }
    unsupported(QStringLiteral("unbalanced parentheses"));
}

// Returns b - 1 when nothing significant stands before i, so callers have to compare the result
// with b.
int Rewriter::prevSig(int i, int b) const
{
    --i;
    while (i >= b && (m_t[i].kind == T::Space || m_t[i].kind == T::Comment))
        --i;
    return i;
}

// Start of the operand that ends at token j: a literal, parameter, (dotted)
// name, function call or parenthesised expression.
int Rewriter::operandStart(int j, int b) const
{
    if (j < b)
        unsupported(QStringLiteral("'||' without a left operand"));
    const SqlToken& t = m_t[j];
    if (t.kind == T::String || t.kind == T::Number || t.kind == T::Param)
        return j;
    if (t.kind == T::Word || t.kind == T::Quoted) {
        if (isWord(j, "END"))
            unsupported(QStringLiteral("CASE ... END as an operand of '||' (put it in parentheses)"));
        // Steps back over a dotted name two tokens at a time, so for s.t.c the operand starts at s
        // and not at c.
        while (j - 2 >= b && isPunct(j - 1, ".") && (m_t[j - 2].kind == T::Word || m_t[j - 2].kind == T::Quoted))
            j -= 2;
        return j;
    }
    if (isPunct(j, ")")) {
        const int open = matchParenBack(j, b);
        const int name = prevSig(open, b);
        // A word before the parenthesis makes it a call, and the operand then starts at the
        // function's name, or at its qualifier for pkg.f(x). After a keyword, as in WHERE (a) ||
        // b, the parenthesis itself is the operand.
        if (name >= b && m_t[name].kind == T::Word && !clauseWords().contains(upper(name))
            && !operatorWords().contains(upper(name)))
            return operandStart(name, b);
        return open;
    }
    unsupported(QStringLiteral("'%1' before '||' (write parentheses)").arg(t.text));
}

// Index after the operand that starts at token j.
int Rewriter::operandEnd(int j, int e) const
{
    if (j >= e)
        unsupported(QStringLiteral("'||' without a right operand"));
    const SqlToken& t = m_t[j];
    if (t.kind == T::String || t.kind == T::Number || t.kind == T::Param)
        return j + 1;
    if (isPunct(j, "("))
        return matchParen(j, e) + 1;
    if (t.kind == T::Word || t.kind == T::Quoted) {
        if (isWord(j, "CASE"))
            unsupported(QStringLiteral("CASE ... END as an operand of '||' (put it in parentheses)"));
        // t still refers to the first token after j has moved along the dotted name, so the test
        // for a call below looks at how the name began.
        while (j + 2 < e && isPunct(j + 1, ".") && (m_t[j + 2].kind == T::Word || m_t[j + 2].kind == T::Quoted))
            j += 2;
        const int open = sig(j + 1, e);
        return isPunct(open, "(") && t.kind == T::Word ? matchParen(open, e) + 1 : j + 1;
    }
    unsupported(QStringLiteral("'%1' after '||' (write parentheses)").arg(t.text));
}

// The '||' chains at the top level of [b, e): Oracle reads a Null operand as
// empty text, so a chain becomes NULLIF(CONCAT(...), '') (empty is Null there).
QList<Rewriter::ConcatChain> Rewriter::concatChains(int b, int e) const
{
    QList<ConcatChain> chains;
    for (int i = b; i < e; ++i) {
        if (isPunct(i, "(")) {
            // Parentheses are skipped as a whole: a '||' inside them is found when conv() runs on
            // their content.
            i = matchParen(i, e);
            continue;
        }
        if (!isPunct(i, "||"))
            continue;
        const int leftEnd = prevSig(i, b);
        const int leftStart = operandStart(leftEnd, b);
        const int rightStart = sig(i + 1, e);
        const int rightEnd = operandEnd(rightStart, e);
        // In a || b || c the second '||' finds b as its left operand, and b is also the last
        // operand of the open chain, so c joins it. Otherwise a new chain begins.
        if (!chains.isEmpty() && chains.last().operands.last().first == leftStart) {
            chains.last().operands.append({rightStart, rightEnd});
        } else {
            chains.append(ConcatChain{{{leftStart, leftEnd + 1}, {rightStart, rightEnd}}});
        }
        // The loop's own ++i then continues right behind the operand, so the tokens of the right
        // operand are not searched again.
        i = rightEnd - 1;
    }
    // An operand is one single term, so in a + b || c the chain would take only b and c and the
    // sum would be formed around the CONCAT. Such a mix is refused; with parentheses, as in (a +
    // b) || c, it is clear. A sign before the first operand is refused as well.
    for (const ConcatChain& c : chains) {
        const int before = prevSig(c.operands.first().first, b), after = sig(c.operands.last().second, e);
        for (int k : {before, after})
            if (k >= b && k < e && m_t[k].kind == T::Punct && QStringLiteral("+-*/").contains(m_t[k].text))
                unsupported(QStringLiteral("'||' next to '%1' (write parentheses)").arg(m_t[k].text));
    }
    return chains;
}

// Converts the tokens [b, e) and returns their text. Parameters met on the way are added to
// m_result, so converting a range twice would record its parameters twice.
QString Rewriter::conv(int b, int e)
{
    // Each parenthesised part (a subquery) has its own clauses.
    const QString outerClause = m_clause;
    // The clause starts out empty for function arguments and '||' operands too, so ROWNUM inside
    // UPPER(...) is refused even in a select list.
    m_clause.clear();
    QString out = convClauses(b, e);
    m_clause = outerClause;
    return out;
}

QString Rewriter::convClauses(int b, int e)
{
    QString out;
    const QList<ConcatChain> chains = concatChains(b, e);
    qsizetype nextChain = 0;
    int i = b;
    while (i < e) {
        // The chains come in the order of the text, so looking at the next one is enough. This
        // relies on i stopping exactly at a chain's first token; if an earlier step ran past it,
        // that chain and the ones after it would never be converted.
        if (nextChain < chains.size() && chains[nextChain].operands.first().first == i) {
            QStringList parts;
            for (const auto& op : chains[nextChain].operands) {
                // CONCAT takes any type: a parameter needs one (|| converts to text).
                const int only = single(op);
                parts.append(only >= 0 && m_t[only].kind == T::Param ? QStringLiteral("CAST(") + arg(op) + QStringLiteral(" AS TEXT)")
                                                                      : arg(op));
            }
            // a || b comes out as NULLIF(CONCAT(a, b), ''). CONCAT skips Null operands, and NULLIF
            // turns a result without any text back into Null.
            out += QStringLiteral("NULLIF(CONCAT(") + parts.join(QStringLiteral(", ")) + QStringLiteral("), '')");
            i = chains[nextChain].operands.last().second;
            ++nextChain;
            continue;
        }
        const SqlToken& t = m_t[i];
        switch (t.kind) {
        case T::Word:
            i = emitWord(i, e, out);
            continue;
        case T::Param:
            // Both forms come out as "?", and the name list says what belongs to each place. A
            // name used twice is listed twice: a = :id OR b = :id gives id, id. A positional
            // parameter gets an empty name.
            m_result.parameterNames.append(t.text == u"?" ? QString() : t.text.mid(1));
            out += u'?';
            break;
        case T::Punct:
            if (t.text == u"(") {
                // Recognises Oracle's outer join mark, as in a.id = b.id (+), with or without
                // blanks inside the parentheses.
                const int a = sig(i + 1, e);
                if (isPunct(a, "+") && isPunct(sig(a + 1, e), ")"))
                    unsupported(QStringLiteral("the outer join (+) (write LEFT JOIN)"));
                // Each parenthesised part is converted on its own (its '||' chains).
                const int close = matchParen(i, e);
                out += u'(' + conv(i + 1, close) + u')';
                i = close + 1;
                continue;
            } else if (t.text == u":=" || t.text == u"=>") {
                unsupported(QStringLiteral("'%1'").arg(t.text));
            } else if (t.text == u"%") {
                // Only %TYPE and %ROWTYPE, written without a blank, are refused; another '%' is
                // copied.
                const QString next = upper(i + 1);
                if (next == u"TYPE" || next == u"ROWTYPE")
                    unsupported(u'%' + next);
            } else if (t.text == u";") {
                // run() has already taken off the closing ';' and split a block at its own, so one
                // that turns up here is surplus.
                unsupported(QStringLiteral("more than one statement outside a Begin ... End; block"));
            } else if (t.text == u"{") {
                // Accepts the ODBC escapes {ts '...'} and {d '...'}. {ts '2024-03-05 10:00:00'}
                // becomes TIMESTAMP '2024-03-05 10:00:00' on PostgreSQL and the bare literal on
                // SQLite.
                const int k = sig(i + 1, e), s = sig(k + 1, e), c = sig(s + 1, e);
                const QString kind = upper(k);
                if ((kind == u"TS" || kind == u"D") && s < e && m_t[s].kind == T::String && isPunct(c, "}")) {
                    out += timestampLiteral(unquote(m_t[s].text));
                    i = c + 1;
                    continue;
                }
                unsupported(QStringLiteral("the escape '{'"));
            }
            out += t.text;
            break;
        // Blanks, comments, literals, numbers and names in double quotes are copied unchanged.
        default:
            out += t.text;
            break;
        }
        ++i;
    }
    return out;
}

// Converts the word at i, together with the tokens that belong to it, appends the result to out
// and returns the index where the caller goes on. The special words must be tested before the
// general copy at the end.
int Rewriter::emitWord(int i, int e, QString& out)
{
    QStringList parts;
    const int end = chainEnd(i, e, &parts);
    // Inside a dotted name ROWID and ROWNUM are refused here, because such names never reach the
    // tests for single words below.
    for (const QString& p : parts)
        if (p.toUpper().startsWith(u"DBMS_") || (parts.size() > 1 && (p.toUpper() == u"ROWID" || p.toUpper() == u"ROWNUM")))
            unsupported(p);
    if (parts.size() > 1) {
        const QString last = parts.last().toUpper();
        if (last == u"NEXTVAL" || last == u"CURRVAL") {
            // kvn.Seq.NEXTVAL becomes nextval('kvn.Seq') on PostgreSQL and nextval('SEQ') on
            // SQLite. SQLite has no such function built in, so the connection has to provide it.
            out += last.toLower() + QStringLiteral("(") + sqltext::Quote(sequenceName(parts.mid(0, parts.size() - 1))) + u')';
            return end;
        }
        out += qualified(parts);
        return end;
    }
    const QString w = parts[0].toUpper();
    const int next = sig(i + 1, e);
    if (unsupportedWords().contains(w))
        unsupported(w);
    static const QSet<QString> clauses{QStringLiteral("SELECT"), QStringLiteral("FROM"),  QStringLiteral("WHERE"),
                                       QStringLiteral("HAVING"), QStringLiteral("ON"),    QStringLiteral("GROUP"),
                                       QStringLiteral("ORDER"),  QStringLiteral("SET"),   QStringLiteral("VALUES")};
    // Recorded for the ROWNUM test below: the word is allowed only while SELECT is the last clause
    // seen at this level.
    if (clauses.contains(w))
        m_clause = w;
    if (w == u"ROWNUM") {
        // The row number as a selected column; as a condition it has no equivalent.
        if (m_clause != u"SELECT")
            unsupported(QStringLiteral("ROWNUM outside the select list"));
        out += QStringLiteral("ROW_NUMBER() OVER ()");
        // The column gets its name only where it stands alone, as in SELECT ROWNUM, Name. In
        // ROWNUM + 1 or ROWNUM AS Nr an added alias would be a syntax error.
        if (next >= e || isPunct(next, ",") || isWord(next, "FROM"))
            out += QStringLiteral(" AS ROWNUM");
        return i + 1;
    }
    if ((w == u"CONNECT" && isWord(next, "BY")) || (w == u"EXECUTE" && isWord(next, "IMMEDIATE"))
        || (w == u"START" && isWord(next, "WITH")))
        unsupported(w + u' ' + m_t[next].text.toUpper());
    if (w == u"SYSDATE" && !m_ddlTypes && (isPunct(next, "+") || isPunct(next, "-"))) {
        // The date a number of days on: date arithmetic, as on Oracle.
        const int days = sig(next + 1, e);
        // In SYSDATE + 2 * 3 the 2 is only part of a product, so a following '*' or '/' keeps this
        // branch from taking it as the number of days.
        const int after = sig(days + 1, e);
        if (days < e && (m_t[days].kind == T::Number || m_t[days].kind == T::Param) && !isPunct(after, "*")
            && !isPunct(after, "/")) {
            const bool param = m_t[days].kind == T::Param;
            // The token is consumed here and does not pass through convClauses(), so its name must
            // be recorded at this point.
            if (param)
                m_result.parameterNames.append(m_t[days].text == u"?" ? QString() : m_t[days].text.mid(1));
            const QString n = param ? QStringLiteral("?") : m_t[days].text;
            const QString sign = m_t[next].text;
            // SYSDATE - 7 becomes datetime(julianday('now','localtime') - 7) on SQLite. On
            // PostgreSQL the number multiplies an interval of one day, so fractions of a day work
            // as well.
            out += sqlite() ? QStringLiteral("datetime(julianday('now','localtime') ") + sign + u' ' + n + u')'
                            : QStringLiteral("CAST(statement_timestamp() ") + sign + QStringLiteral(" CAST(") + n
                                  + QStringLiteral(" AS DOUBLE PRECISION) * INTERVAL '1 day' AS TIMESTAMP(0))");
            return days + 1;
        }
    }
    if (w == u"SYSDATE") {
        // SQLite takes an expression as a column default only in parentheses.
        out += m_ddlTypes && sqlite() ? u'(' + sysdate() + u')' : sysdate();
        return i + 1;
    }
    if (w == u"MINUS") {
        out += QStringLiteral("EXCEPT");
        return i + 1;
    }
    if (w == u"FETCH") {
        // FETCH FIRST n ROWS ONLY: LIMIT n on SQLite, as written on PostgreSQL.
        const int n = sig(next + 1, e), rows = sig(n + 1, e), only = sig(rows + 1, e);
        if (!(isWord(next, "FIRST") || isWord(next, "NEXT")) || n >= e || m_t[n].kind != T::Number
            || !(isWord(rows, "ROWS") || isWord(rows, "ROW")) || !isWord(only, "ONLY"))
            unsupported(QStringLiteral("FETCH other than FETCH FIRST n ROWS ONLY"));
        if (sqlite()) {
            out += QStringLiteral("LIMIT ") + m_t[n].text;
        } else {
            for (int k = i; k <= only; ++k)
                out += m_t[k].text;
        }
        return only + 1;
    }
    // Both databases accept a SELECT without FROM. The test for a dot leaves a table in a schema
    // called DUAL alone.
    if (w == u"FROM" && isWord(next, "DUAL") && !isPunct(next + 1, ".")) {
        // Drop "FROM DUAL" (and the blank before it).
        if (out.endsWith(u' '))
            out.chop(1);
        return next + 1;
    }
    if (w == u"USER_TABLES") {
        // A subquery stands in for Oracle's view. On SQLite a table such as VOLMAR_ORDERS belongs
        // to another schema, so the prefixed names are left out; '_' is a wildcard in LIKE and is
        // escaped with '!' to mean itself.
        out += sqlite() ? QStringLiteral("(SELECT UPPER(name) AS TABLE_NAME FROM sqlite_master WHERE type = 'table'"
                                         " AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"
                                         " AND UPPER(name) NOT LIKE 'VOLMAR!_%' ESCAPE '!'"
                                         " AND UPPER(name) NOT LIKE 'QLAVIEW!_%' ESCAPE '!'"
                                         " AND UPPER(name) NOT LIKE 'LOGS!_%' ESCAPE '!'"
                                         " AND UPPER(name) <> 'LDX_SEQUENCES')")
                        : QStringLiteral("(SELECT UPPER(table_name) AS TABLE_NAME FROM information_schema.tables"
                                         " WHERE table_schema = 'kvn' AND table_type = 'BASE TABLE')");
        // A subquery gets the view's name as its alias unless the statement gives one, so
        // User_Tables.TABLE_NAME still resolves. A keyword that can follow a table but is missing
        // in clauseWords() would be taken for an alias here.
        const bool hasAlias = next < e && m_t[next].kind == T::Word && !clauseWords().contains(upper(next));
        if (!hasAlias)
            out += QStringLiteral(" User_Tables");
        return i + 1;
    }
    // Only PostgreSQL needs other type names, since SQLite accepts any. Just the word is replaced:
    // for VARCHAR2(20) the caller's loop adds "(20)" afterwards. An Oracle DATE includes the time
    // of day, hence TIMESTAMP(0).
    if (m_ddlTypes && !sqlite()) {
        static const QHash<QString, QString> types{{QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR")},
                                                   {QStringLiteral("NUMBER"), QStringLiteral("NUMERIC")},
                                                   {QStringLiteral("DATE"), QStringLiteral("TIMESTAMP(0)")},
                                                   {QStringLiteral("BLOB"), QStringLiteral("BYTEA")},
                                                   {QStringLiteral("CLOB"), QStringLiteral("TEXT")}};
        const auto it = types.constFind(w);
        if (it != types.constEnd()) {
            out += *it;
            return i + 1;
        }
    }
    if (isPunct(next, "("))
        return emitFunction(i, next, e, out);
    out += m_t[i].text;
    return i + 1;
}

// Returning i + 1 replaces only the name and leaves the parentheses to the loop in convClauses().
// Returning close + 1 means the arguments are already in out. A branch must not mix the two, or
// the arguments would appear twice or not at all.
int Rewriter::emitFunction(int i, int open, int e, QString& out)
{
    const QString w = m_t[i].text.toUpper();
    if (w == u"NVL") {
        out += QStringLiteral("COALESCE");
        return i + 1;
    }
    const bool caseFunction = w == u"NLS_UPPER" || w == u"NLS_LOWER" || w == u"UPPER" || w == u"LOWER";
    if (caseFunction && sqlite()) {
        // The connection's own UPPER/LOWER know every alphabet.
        out += m_t[i].text;
        return i + 1;
    }
    if (!caseFunction && w != u"DECODE" && w != u"TO_DATE" && w != u"TO_CHAR" && w != u"TO_NUMBER") {
        out += m_t[i].text;
        return i + 1;
    }
    const int close = matchParen(open, e);
    const auto args = splitArgs(open, close);
    if (caseFunction) {
        // Letter case by Unicode rules whatever the database's locale.
        if (args.size() != 1)
            unsupported(w + QStringLiteral(" with more than one argument"));
        // The last five letters are the plain name: NLS_UPPER gives UPPER, and UPPER stays itself.
        out += w.right(5) + QStringLiteral("(") + arg(args[0]) + QStringLiteral(" COLLATE \"und-x-icu\")");
    } else if (w == u"TO_NUMBER") {
        if (args.size() != 1)
            unsupported(QStringLiteral("TO_NUMBER with a format"));
        out += QStringLiteral("CAST(") + arg(args[0]) + QStringLiteral(" AS NUMERIC)");
    } else if (w == u"DECODE") {
        if (args.size() < 3)
            unsupported(QStringLiteral("DECODE with fewer than three arguments"));
        // The subject's text is repeated in each WHEN, but its parameters are recorded once. With
        // three or four arguments there is one WHEN and the numbers agree; from five on there
        // would be more "?" than names.
        const qsizetype before = m_result.parameterNames.size();
        const QString subject = arg(args[0]);
        if (m_result.parameterNames.size() != before && args.size() > 4)
            unsupported(QStringLiteral("a parameter as the first argument of DECODE"));
        // DECODE treats two Nulls as equal. These operators do so too, whereas '=' would give Null
        // and skip the branch.
        const QString op = sqlite() ? QStringLiteral(" IS ") : QStringLiteral(" IS NOT DISTINCT FROM ");
        out += QStringLiteral("CASE");
        // DECODE(x, 1, 'a', 2, 'b', 'c') has six arguments: k = 1 and k = 3 give the WHEN pairs,
        // and the argument left at k = 5 becomes ELSE. With five arguments nothing is left and the
        // result without a match is Null.
        int k = 1;
        for (; k + 1 < args.size(); k += 2)
            out += QStringLiteral(" WHEN (") + subject + u')' + op + u'(' + arg(args[k]) + QStringLiteral(") THEN ")
                   + arg(args[k + 1]);
        if (k < args.size())
            out += QStringLiteral(" ELSE ") + arg(args[k]);
        out += QStringLiteral(" END");
    } else if (w == u"TO_DATE") {
        if (args.size() != 2)
            unsupported(QStringLiteral("TO_DATE without a format"));
        // If value and format are both literals, the date is worked out here:
        // TO_DATE('05.03.2024', 'DD.MM.YYYY') becomes a literal with 2024-03-05 00:00:00. A value
        // that does not fit its format fails now and not in the database.
        const int v = single(args[0]), f = single(args[1]);
        if (f >= 0 && m_t[f].kind == T::String) {
            const QString fmt = dateFormat(unquote(m_t[f].text));
            if (v >= 0 && m_t[v].kind == T::String) {
                const QString text = unquote(m_t[v].text);
                const QDateTime d = parseOracleDate(text, fmt);
                if (!d.isValid())
                    unsupported(QStringLiteral("TO_DATE('%1') that does not match its format").arg(text));
                out += timestampLiteral(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                return close + 1;
            }
            // PostgreSQL reads a two-digit year as the one nearest 2020, Oracle in the current century.
            if (fmt.contains(u"yy") && !fmt.contains(u"yyyy"))
                unsupported(QStringLiteral("TO_DATE with a two-digit year of a value that is not a literal"));
        }
        // The format goes through in Oracle's notation. SQLite has no TO_DATE of its own, so the
        // connection must supply one; PostgreSQL's to_timestamp reads the pattern itself.
        if (sqlite())
            out += QStringLiteral("TO_DATE(") + arg(args[0]) + QStringLiteral(", ") + arg(args[1]) + u')';
        else
            out += QStringLiteral("CAST(to_timestamp(") + arg(args[0]) + QStringLiteral(", ") + arg(args[1])
                   + QStringLiteral(") AS TIMESTAMP(0))");
    } else { // TO_CHAR
        if (args.size() == 1) {
            out += QStringLiteral("CAST(") + arg(args[0]) + QStringLiteral(" AS TEXT)");
        } else if (args.size() == 2) {
            const int f = single(args[1]);
            // Called only for its check: a literal format with an unknown element throws here, and
            // the converted format is dropped. A format of digits and punctuation, such as
            // '990.00', has no letters and passes.
            if (f >= 0 && m_t[f].kind == T::String)
                dateFormat(unquote(m_t[f].text));
            out += (sqlite() ? QStringLiteral("TO_CHAR(") : QStringLiteral("to_char(")) + arg(args[0])
                   + QStringLiteral(", ") + arg(args[1]) + u')';
        } else {
            unsupported(QStringLiteral("TO_CHAR with more than two arguments"));
        }
    }
    return close + 1;
}

// k is the index of the sequence name. Options may come in any order, and one that is not listed,
// such as CYCLE, is refused. The resulting statements carry no parameters.
void Rewriter::createSequence(int k, int e)
{
    if (k >= e || m_t[k].kind != T::Word)
        unsupported(QStringLiteral("CREATE SEQUENCE without a name"));
    QStringList parts;
    int i = chainEnd(k, e, &parts);
    qint64 start = 0, increment = 1;
    bool hasStart = false;
    QString pgOptions;
    // Reads an optional minus and a number from token at, and sets *after to the index behind it.
    // The callers pass i itself as after, which moves the option loop forward.
    auto number = [&](int at, int* after) {
        int j = sig(at, e);
        bool negative = false;
        if (isPunct(j, "-")) {
            negative = true;
            j = sig(j + 1, e);
        }
        if (j >= e || m_t[j].kind != T::Number)
            unsupported(QStringLiteral("a CREATE SEQUENCE option without its number"));
        *after = j + 1;
        const qint64 v = m_t[j].text.toLongLong();
        return negative ? -v : v;
    };
    for (i = sig(i, e); i < e; i = sig(i, e)) {
        const QString w = upper(i);
        if (w == u"START" && isWord(sig(i + 1, e), "WITH")) {
            start = number(sig(i + 1, e) + 1, &i);
            hasStart = true;
        } else if (w == u"INCREMENT" && isWord(sig(i + 1, e), "BY")) {
            increment = number(sig(i + 1, e) + 1, &i);
            if (increment == 0)
                unsupported(QStringLiteral("INCREMENT BY 0"));
        } else if (w == u"MINVALUE" || w == u"MAXVALUE" || w == u"CACHE") {
            // These limits are only added to the PostgreSQL statement; the row kept for SQLite has
            // no column for them.
            pgOptions += u' ' + w + u' ' + QString::number(number(i + 1, &i));
        } else if (w == u"NOCACHE" || w == u"NOORDER" || w == u"NOCYCLE" || w == u"NOMAXVALUE" || w == u"NOMINVALUE") {
            ++i;
        } else {
            unsupported(QStringLiteral("the CREATE SEQUENCE option %1").arg(m_t[i].text));
        }
    }
    // Without START WITH an ascending sequence begins at 1 and a descending one at -1.
    if (!hasStart)
        start = increment > 0 ? 1 : -1;
    if (sqlite()) {
        // SQLite has no sequences, so each one is a row in a table. The table has to come first,
        // and IF NOT EXISTS lets every CREATE SEQUENCE repeat this step.
        m_result.statements.append(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (NAME VARCHAR(128) NOT NULL PRIMARY KEY, "
                                                  "NEXT_VALUE BIGINT NOT NULL, INCREMENT_BY BIGINT NOT NULL)")
                                       .arg(QLatin1String(SequenceTable)));
        m_result.parameterCounts.append(0);
        m_result.statements.append(QStringLiteral("INSERT INTO %1 (NAME, NEXT_VALUE, INCREMENT_BY) VALUES (%2, %3, %4)")
                                       .arg(QLatin1String(SequenceTable), sqltext::Quote(sequenceName(parts)))
                                       .arg(start)
                                       .arg(increment));
    } else {
        m_result.statements.append(QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY %3%4")
                                       .arg(parts.join(u'.'))
                                       .arg(start)
                                       .arg(increment)
                                       .arg(pgOptions));
    }
    m_result.parameterCounts.append(0);
}

// Converts one statement in [b, e), which must not include its ';'. It can add no statement, one,
// or two.
void Rewriter::statement(int b, int e)
{
    const qsizetype before = m_result.parameterNames.size();
    const int k = sig(b, e);
    const QString kw = upper(k);
    // Each statement of a block sets this anew, so the last one decides whether the block returns
    // rows.
    m_result.returnsRows = kw == u"SELECT" || kw == u"WITH";
    auto add = [&](const QString& sql) {
        m_result.statements.append(sql.trimmed());
        // Counts only the names added since this statement began: if the first statement of a
        // block uses two parameters and the second one, the counts are 2 and 1.
        m_result.parameterCounts.append(int(m_result.parameterNames.size() - before));
    };
    if (kw == u"BEGIN")
        unsupported(QStringLiteral("a nested Begin block"));
    if (kw == u"CREATE") {
        int w = sig(k + 1, e);
        bool orReplace = false;
        // w moves over OR REPLACE and UNIQUE to the word that says what is created.
        if (isWord(w, "OR") && isWord(sig(w + 1, e), "REPLACE")) {
            orReplace = true;
            w = sig(sig(w + 1, e) + 1, e);
        }
        if (isWord(w, "UNIQUE"))
            w = sig(w + 1, e);
        const QString what = upper(w);
        if (what == u"SCHEMA") {
            // On SQLite schemas exist only as name prefixes, so nothing is emitted and the result
            // can have no statement at all.
            if (!sqlite())
                add(conv(b, e));
            return;
        }
        if (what == u"SEQUENCE")
            return createSequence(sig(w + 1, e), e);
        if (what == u"TABLE") {
            m_ddlTypes = true;
            add(conv(b, e));
            m_ddlTypes = false;
            return;
        }
        if (what == u"INDEX") {
            const int n = sig(w + 1, e);
            QStringList parts;
            if (!sqlite() && n < e && m_t[n].kind == T::Word) {
                // PostgreSQL puts an index in its table's schema: the name is not qualified.
                const int after = chainEnd(n, e, &parts);
                // CREATE INDEX kvn.Ix ON kvn.T (C) keeps kvn.T but names the index just Ix. The
                // parts before and after the name are converted separately, so the name itself
                // skips qualified().
                add(conv(b, n) + parts.last() + conv(after, e));
            } else {
                add(conv(b, e));
            }
            return;
        }
        if (what == u"VIEW") {
            // SQLite has no CREATE OR REPLACE VIEW, so the old view is dropped first. The
            // conversion then starts at the view's name, because the words before it are written
            // anew.
            if (orReplace && sqlite()) {
                const int n = sig(w + 1, e);
                QStringList parts;
                if (n >= e || m_t[n].kind != T::Word)
                    unsupported(QStringLiteral("CREATE VIEW without a name"));
                chainEnd(n, e, &parts);
                m_result.statements.append(QStringLiteral("DROP VIEW IF EXISTS ") + qualified(parts));
                m_result.parameterCounts.append(0);
                add(QStringLiteral("CREATE VIEW ") + conv(sig(w + 1, e), e));
            } else {
                add(conv(b, e));
            }
            return;
        }
        unsupported(QStringLiteral("CREATE %1").arg(what.isEmpty() ? QStringLiteral("?") : what));
    }
    // Removes the row that createSequence() inserted, found by the same sequenceName() spelling.
    // On PostgreSQL the statement takes the general path below.
    if (kw == u"DROP" && isWord(sig(k + 1, e), "SEQUENCE") && sqlite()) {
        const int n = sig(sig(k + 1, e) + 1, e);
        if (n >= e || m_t[n].kind != T::Word)
            unsupported(QStringLiteral("DROP SEQUENCE without a name"));
        QStringList parts;
        chainEnd(n, e, &parts);
        add(QStringLiteral("DELETE FROM %1 WHERE NAME = %2").arg(QLatin1String(SequenceTable), sqltext::Quote(sequenceName(parts))));
        return;
    }
    // ALTER can add or change columns, so type names are converted as in CREATE TABLE.
    if (kw == u"ALTER")
        m_ddlTypes = true;
    add(conv(b, e));
    m_ddlTypes = false;
}

RewrittenSql Rewriter::run()
{
    const int n = int(m_t.size());
    const int first = sig(0, n);
    if (first >= n)
        unsupported(QStringLiteral("an empty statement"));
    // The last significant token, without a closing ';'.
    int last = n - 1;
    while (last >= 0 && (m_t[last].kind == T::Space || m_t[last].kind == T::Comment))
        --last;
    int end = last + 1;
    // Takes off one closing ';' and the blanks and comments before it. In "SELECT 1;;" the first
    // ';' stays and convClauses() refuses it.
    if (isPunct(last, ";")) {
        end = last;
        while (end > 0 && (m_t[end - 1].kind == T::Space || m_t[end - 1].kind == T::Comment))
            --end;
    }
    if (isWord(first, "BEGIN")) {
        const int second = sig(first + 1, end);
        if (isWord(second, "TRANSACTION") || isWord(second, "WORK") || isWord(second, "TRAN"))
            unsupported(QStringLiteral("BEGIN TRANSACTION (use BeginTrans)"));
        // end - 1 is the last significant token, so the End of the block must be the very last
        // word before the optional ';'.
        if (!isWord(end - 1, "END"))
            unsupported(QStringLiteral("a Begin block without End"));
        // Splits the block at each ';' outside parentheses. Begin A; B; End; gives the statements
        // A and B. Blank parts are skipped, and the check after the loop picks up a last statement
        // written without its ';'.
        int from = first + 1, depth = 0;
        for (int i = first + 1; i < end - 1; ++i) {
            if (isPunct(i, "("))
                ++depth;
            else if (isPunct(i, ")"))
                --depth;
            else if (depth == 0 && isPunct(i, ";")) {
                if (sig(from, i) < i)
                    statement(from, i);
                from = i + 1;
            }
        }
        if (sig(from, end - 1) < end - 1)
            statement(from, end - 1);
    } else {
        statement(first, end);
    }
    // Looks at the names of all statements together, so a block may not mix the two forms even
    // across its statements.
    bool named = false, positional = false;
    for (const QString& p : m_result.parameterNames)
        (p.isEmpty() ? positional : named) = true;
    if (named && positional)
        unsupported(QStringLiteral("positional and named parameters in one statement"));
    return m_result;
}

} // namespace

RewrittenSql rewriteOracleSql(const QString& sql, Dialect dialect)
{
    return Rewriter(sql, dialect).run();
}

// Reads text by a Qt format and puts a two-digit year into the century of referenceYear; 0 stands
// for the current year. The result is invalid if the text does not fit.
QDateTime parseOracleDate(const QString& text, const QString& qtFormat, int referenceYear)
{
    const bool twoDigitYear = qtFormat.contains(u"yy") && !qtFormat.contains(u"yyyy");
    if (!twoDigitYear)
        return QDateTime::fromString(text, qtFormat);
    if (referenceYear == 0)
        referenceYear = QDate::currentDate().year();
    // 2024 gives 2000, the first year of the century.
    const int century = referenceYear - referenceYear % 100;
    // Every element of such a format is two characters wide: the year's digits
    // stand where "yy" stands, and get the century in front (29 February of
    // year 00 is valid in 2000, not in 1900).
    const qsizetype at = qtFormat.indexOf(u"yy");
    // Equal lengths are needed for the position of "yy" to hold in the text too, and the range
    // keeps century / 100 at two digits. With the year 2024, "29.02.00" and "dd.MM.yy" become
    // "29.02.2000" and "dd.MM.yyyy".
    if (text.size() == qtFormat.size() && century >= 1000 && century <= 9900)
        return QDateTime::fromString(text.left(at) + QString::number(century / 100) + text.mid(at),
                                     qtFormat.left(at) + QStringLiteral("yyyy") + qtFormat.mid(at + 2));
    QDateTime d = QDateTime::fromString(text, qtFormat);
    // Qt has chosen a century of its own here; the difference moves the date over. If it reads 24
    // as 1924 and the century is 2000, that is 2000 + 24 - 1924 = 100 years.
    if (d.isValid())
        d = d.addYears(century + d.date().year() % 100 - d.date().year());
    return d;
}

// Translates element by element and copies digits and punctuation: DD.MM.YYYY HH24:MI:SS becomes
// dd.MM.yyyy HH:mm:ss. Throws on an element that is not in the table.
QString oracleToQtDateFormat(const QString& oracle)
{
    // Oracle ignores the case of an element but Qt does not: MM is the month and mm the minute.
    // The right-hand spellings must stay exactly as they are.
    static const QList<QPair<QString, QString>> elements{
        {QStringLiteral("YYYY"), QStringLiteral("yyyy")}, {QStringLiteral("HH24"), QStringLiteral("HH")},
        {QStringLiteral("YY"), QStringLiteral("yy")},     {QStringLiteral("MM"), QStringLiteral("MM")},
        {QStringLiteral("MI"), QStringLiteral("mm")},     {QStringLiteral("DD"), QStringLiteral("dd")},
        {QStringLiteral("SS"), QStringLiteral("ss")}};
    QString out;
    qsizetype i = 0;
    while (i < oracle.size()) {
        const QChar c = oracle[i];
        if (!c.isLetter()) {
            // A single quote starts literal text in a Qt format, so copying it would change the
            // meaning of what follows.
            if (c == u'\'' || c == u'"')
                throw LdxError(errors::adErrCommandText, RewriteSource,
                               QStringLiteral("The date format '%1' uses quoted text, which is not supported.").arg(oracle));
            out += c;
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& el : elements)
            if (oracle.mid(i, el.first.size()).compare(el.first, Qt::CaseInsensitive) == 0) {
                out += el.second;
                i += el.first.size();
                matched = true;
                break;
            }
        // Names of months, HH12 and the like end here; for DD.MON.YYYY the message points at
        // "MON.YYYY".
        if (!matched)
            throw LdxError(errors::adErrCommandText, RewriteSource,
                           QStringLiteral("The date format '%1' has an element that is not supported at '%2'.")
                               .arg(oracle, oracle.mid(i)));
    }
    return out;
}

} // namespace ado
