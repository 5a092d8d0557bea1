// The Oracle-dialect rewrite on any text, for both back ends: a statement is
// rewritten or refused with the command-text error naming the statement; a
// rewrite never changes a string literal (date literals of TO_DATE and the
// formats of TO_CHAR/TO_DATE are converted on purpose and left out).

#include "FuzzSupport.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/SqlRewrite.h"

#include <QHash>

using namespace ado;

namespace {

// The string literals of a statement, read on their own: '…' with '' for a
// quote; comments and double-quoted names skipped. Null when a literal,
// name or comment is left open.
std::optional<QHash<QString, int>> literals(const QString& s)
{
    QHash<QString, int> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return std::nullopt;
            i = end + 2;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt;
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += s.at(i++);
            }
            if (c == u'\'')
                ++out[text];
        } else {
            ++i;
        }
    }
    return out;
}

void rewriteKeepsLiterals(const QString& sql, Dialect dialect)
{
    RewrittenSql r;
    const bool rewritten = fuzz::refusedOnlyWith({errors::adErrCommandText}, [&] { r = rewriteOracleSql(sql, dialect); });
    if (!rewritten) {
        try {
            (void)rewriteOracleSql(sql, dialect);
        } catch (const LdxError& e) {
            fuzz::check(e.description().endsWith(sql), "a refusal does not name the statement", e.description());
        }
        return;
    }
    int parameters = 0;
    for (int c : r.parameterCounts)
        parameters += c;
    fuzz::check(parameters == r.parameterNames.size(), "parameter counts do not add up");
    fuzz::check(r.parameterCounts.size() == r.statements.size(), "a statement without its parameter count");

    if (sql.contains(QLatin1String("TO_DATE"), Qt::CaseInsensitive)
        || sql.contains(QLatin1String("TO_CHAR"), Qt::CaseInsensitive))
        return;
    const auto in = literals(sql);
    if (!in)
        return;
    QHash<QString, int> out;
    for (const QString& statement : r.statements) {
        const auto lits = literals(statement);
        fuzz::check(lits.has_value(), "the rewrite left a literal or comment open", statement);
        for (auto it = lits->cbegin(); it != lits->cend(); ++it)
            out[it.key()] += it.value();
    }
    for (auto it = in->cbegin(); it != in->cend(); ++it)
        fuzz::check(out.value(it.key()) >= it.value(), "a string literal was changed",
                    QStringLiteral("'%1' in: %2\nout: %3").arg(it.key(), sql, r.statements.join(QStringLiteral(" ; "))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = fuzz::text(data, size);
    rewriteKeepsLiterals(sql, Dialect::SQLite);
    rewriteKeepsLiterals(sql, Dialect::PostgreSQL);
    return 0;
}
