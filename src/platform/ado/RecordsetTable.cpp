/*
 * Decides from the text of a SELECT whether it reads one table, and reads that table's columns,
 * key and required columns through the database driver. singleBaseTable works on the text alone
 * and yields the schema and table that tableInfo takes. tableInfo turns them into the back end's
 * spelling, which is also the key of the cache kept with the connection. The cache is locked for
 * the lookup and again for the insert, but not during the read, so two threads may read the same
 * table and the later insert replaces the earlier.
 */
#include "platform/ado/RecordsetTable.h"

#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionKept.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>

namespace ado {

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.' || c == u'"'; }

// The text with string literals blanked and parenthesised parts removed.
QString topLevel(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    int depth = 0;
    bool quoted = false;
    for (QChar c : sql) {
        if (quoted) {
            // A doubled quote closes the literal and opens it again, so 'it''s' leaves two empty
            // literals and none of its text.
            if (c == u'\'')
                quoted = false;
            continue;
        }
        if (c == u'\'') {
            quoted = true;
            if (depth == 0)
                out += QStringLiteral("''");
            continue;
        }
        if (c == u'(') {
            // The outermost pair leaves a mark, so "from (select ...) x" becomes "from () x" and
            // singleBaseTable finds no name after FROM.
            if (depth == 0)
                out += QStringLiteral("() ");
            ++depth;
            continue;
        }
        if (c == u')') {
            --depth;
            continue;
        }
        if (depth == 0)
            out += c;
    }
    return out;
}

QString physicalName(Connection& c, const QString& schema, const QString& table)
{
    // An empty schema counts as KVN. On SQLite KVN.Orders becomes ORDERS and Abc.Orders becomes
    // ABC_ORDERS; elsewhere they are kvn.orders and abc.orders.
    const QString s = schema.isEmpty() ? QStringLiteral("KVN") : schema;
    if (c.backend() == Backend::SQLite)
        return s.compare(u"KVN", Qt::CaseInsensitive) == 0 ? table.toUpper() : (s + u'_' + table).toUpper();
    return s.toLower() + u'.' + table.toLower();
}

} // namespace

// The outputs are written on success alone, so a caller must test the result before using them.
bool singleBaseTable(const QString& select, QString* schema, QString* table)
{
    const QString top = topLevel(select).simplified();
    static const QRegularExpression fromRe(QStringLiteral("\\bfrom\\s+"), QRegularExpression::CaseInsensitiveOption);
    const auto m = fromRe.match(top);
    if (!m.hasMatch() || !top.trimmed().startsWith(u"select", Qt::CaseInsensitive))
        return false;
    qsizetype i = m.capturedEnd();
    const qsizetype start = i;
    while (i < top.size() && isIdentChar(top[i]))
        ++i;
    QString name = top.mid(start, i - start);
    name.remove(u'"');
    if (name.isEmpty())
        return false;
    // What follows the table: an optional alias, then the end or a clause.
    QString rest = top.mid(i).trimmed();
    // "orders o where ..." passes; "orders o, items i" fails because a comma is neither an alias
    // nor a clause.
    static const QRegularExpression tailRe(
        QStringLiteral("^(?:(?:as\\s+)?(?!where\\b|order\\b|group\\b|having\\b|union\\b|for\\b)[A-Za-z_][A-Za-z0-9_]*\\s*)?"
                       "(?:$|;|where\\b|order\\b|group\\b|having\\b|for\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!tailRe.match(rest).hasMatch())
        return false;
    static const QRegularExpression setOrJoinRe(QStringLiteral("\\b(join|union|minus|except|intersect)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The tail test stops at the first clause word, so "orders where x = 1 union select ..." gets
    // past it and is refused here.
    if (rest.contains(setOrJoinRe))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (name.compare(u"dual", Qt::CaseInsensitive) == 0)
        return false;
    *schema = dot > 0 ? name.left(dot) : QString();
    *table = dot > 0 ? name.mid(dot + 1) : name;
    return true;
}

namespace {

// The table's description as the back end gives it now; null for no table.
std::shared_ptr<TableInfo> readTableInfo(Connection& connection, const QString& physical, const QString& schema,
                                         const QString& table)
{
    const QSqlDatabase db = connection.database();
    const QSqlRecord rec = db.record(physical);
    if (rec.isEmpty())
        return nullptr;
    auto info = std::make_shared<TableInfo>();
    info->name = schema.isEmpty() ? table : schema + u'.' + table;
    for (int i = 0; i < rec.count(); ++i) {
        const QString col = rec.fieldName(i).toLower();
        info->columns << col;
        if (rec.field(i).requiredStatus() == QSqlField::Required)
            info->notNull << col;
    }
    const QSqlIndex pk = db.primaryIndex(physical);
    for (int i = 0; i < pk.count(); ++i)
        info->keyColumns << pk.fieldName(i).toLower();
    return info;
}

} // namespace

std::shared_ptr<const TableInfo> tableInfo(Connection& connection, const QString& schema, const QString& table)
{
    const QString physical = physicalName(connection, schema, table);
    Connection::Kept& kept = connection.kept();
    {
        QMutexLocker lock(&kept.mutex);
        if (auto it = kept.tables.constFind(physical); it != kept.tables.constEnd())
            return it.value();
    }
    std::shared_ptr<TableInfo> info = readTableInfo(connection, physical, schema, table);
    // An unknown table is not cached, so a table created later is found by the next call.
    if (!info)
        return nullptr;
    QMutexLocker lock(&kept.mutex);
    kept.tables.insert(physical, info);
    return info;
}

} // namespace ado
