#include "platform/ado/Connection.h"

#include "platform/ado/ConnectionKept.h"
#include "platform/ado/LoginStore.h"
#include "platform/ado/ProviderBase.h"
#include "platform/ado/RecordsetJournal.h"
#include "platform/ado/RowStore.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementCache.h"
#include "platform/base/CheckMode.h"
#include "platform/base/OwnedText.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <array>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sqlite3.h>

namespace ado {

namespace {

const QString SourceOpen = QStringLiteral("Connection.Open");

QString providerBaseName(const QString& provider)
{
    const qsizetype dot = provider.indexOf(u'.');
    return (dot < 0 ? provider : provider.left(dot)).trimmed();
}

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("ldx_ado_%1").arg(counter.fetchAndAddRelaxed(1));
}

bool isDdl(const QString& sql)
{
    const QStringView head = QStringView(sql).trimmed();
    return head.startsWith(u"CREATE", Qt::CaseInsensitive) || head.startsWith(u"DROP", Qt::CaseInsensitive)
           || head.startsWith(u"ALTER", Qt::CaseInsensitive);
}

// A statement as sent to the back end with its hash, worked out once when
// its rewrite is kept: the caches of prepared statements do not hash the
// text again. The text is the kept rewrite's own.
struct StatementKey {
    QString text;
    size_t hash = 0;
    friend bool operator==(const StatementKey& a, const StatementKey& b) noexcept
    {
        return a.hash == b.hash && a.text == b.text;
    }
};
struct StatementKeyHash {
    size_t operator()(const StatementKey& key) const noexcept { return key.hash; }
};

size_t statementHash(const QString& sql) { return qHash(sql); }

// Queries that return rows: those idle (prepared, finished) by statement,
// and those out with a caller (by their driver result).
struct RowQueries {
    std::unordered_map<StatementKey, QSqlQuery, StatementKeyHash> idle;
    QHash<const QSqlResult*, StatementKey> out;
};
constexpr size_t MaxIdleQueries = 256;
constexpr qsizetype MaxOutQueries = 1024;

// SQLite statements kept on a connection's handle, the idle ones by text:
// the last ones given back are looked for among a few texts first, without
// hashing; the others by a hash of the text.
struct IdleSqliteStatements {
    struct Recent {
        QString text; // owned
        sqlite3_stmt* statement = nullptr;
    };
    std::array<Recent, 8> recent;
    size_t next = 0;
    std::unordered_map<QString, sqlite3_stmt*> byText;

    sqlite3_stmt* take(const QString& sql)
    {
        for (Recent& r : recent)
            if (r.statement && r.text == sql)
                return std::exchange(r.statement, nullptr);
        if (auto it = byText.find(sql); it != byText.end()) {
            sqlite3_stmt* statement = it->second;
            byText.erase(it);
            return statement;
        }
        return nullptr;
    }
    void put(const QString& sql, sqlite3_stmt* statement, size_t most)
    {
        Recent* slot = nullptr;
        for (Recent& r : recent) {
            if (r.text == sql) {
                if (r.statement) {
                    sqlite3_finalize(statement); // a second copy is not kept
                    return;
                }
                r.statement = statement; // back where it was taken from
                return;
            }
            if (!slot && !r.statement)
                slot = &r;
        }
        if (!slot) {
            // The oldest recent one moves to the texts.
            slot = &recent[next];
            next = (next + 1) % recent.size();
            if (byText.size() >= most)
                finalizeTexts();
            if (!byText.emplace(slot->text, slot->statement).second)
                sqlite3_finalize(slot->statement);
        }
        *slot = {ownedText(sql), statement};
    }
    void finalizeTexts()
    {
        for (auto& [text, idle] : byText)
            sqlite3_finalize(idle);
        byText.clear();
    }
    void finalizeAll()
    {
        for (Recent& r : recent) {
            sqlite3_finalize(std::exchange(r.statement, nullptr));
            r.text.clear();
        }
        finalizeTexts();
    }
};

// How the transactions of a connection ended, by serial (0 open, 1
// committed, 2 rolled back, FailedOpen open after a failed statement); the
// recent ones only.
constexpr uint8_t FailedOpen = 3;
struct TransactionEnds {
    quint64 first = 1; // serial of ends.front()
    std::deque<uint8_t> ends;
};

constexpr size_t MaxEmptyShapes = 256;

} // namespace

struct Connection::CachedRewrite {
    RewrittenSql sql; // its texts owned
    std::vector<size_t> hashes; // per statement, as the caches of prepared statements key it
    std::vector<bool> ddl;      // per statement: it changes the schema
};

namespace {

// The last few texts looked up in a cache, compared before the text is
// hashed for the cache itself. Forgotten whenever its cache changes.
template <class Value>
class RecentTexts {
public:
    const Value* find(const QString& text) const
    {
        for (const Entry& e : m_entries)
            if (e.used && e.text == text)
                return &e.value;
        return nullptr;
    }
    // key: the cache's own (owned) copy of the text.
    void remember(const QString& key, Value value)
    {
        Entry& e = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        e = {key, std::move(value), true};
    }
    void forget() { m_entries = {}; }

private:
    struct Entry {
        QString text;
        Value value{};
        bool used = false;
    };
    std::array<Entry, 4> m_entries;
    size_t m_next = 0;
};

} // namespace

// The rewrites, prepared statements and queries a connection keeps between
// runs (their texts owned), and how its transactions ended.
struct Connection::Caches {
    struct Prepared {
        QSqlQuery query;
        bool ready = false; // false while the query is in use
    };
    QHash<QString, CachedRewrite> rewrite;
    RecentTexts<const CachedRewrite*> recentRewrites;
    std::unordered_map<StatementKey, Prepared, StatementKeyHash> prepared;
    QHash<QString, std::shared_ptr<const StatementFields>> fields;
    RecentTexts<std::shared_ptr<const StatementFields>> recentFields;
    // The query the transaction statements run on through Qt's driver.
    std::optional<QSqlQuery> control;
    // PostgreSQL: hashes of the selects without values run once, unprepared.
    std::unordered_set<size_t> selectsSeen;
    void clearFields()
    {
        fields.clear();
        recentFields.forget();
    }

    // Reached from the statement cache's functions, which a recordset's
    // asynchronous open may call on its own thread: under the lock.
    QMutex mutex;
    RowQueries rowQueries;
    IdleSqliteStatements sqliteStatements;
    // The fields of queries that return no rows, by statement.
    std::unordered_map<QString, std::shared_ptr<const RowStore>> emptyShapes;
    TransactionEnds transactionEnds;

    // The queries and statements of the open connection go.
    void forgetQueries()
    {
        QMutexLocker lock(&mutex);
        rowQueries = {};
        emptyShapes.clear();
        sqliteStatements.finalizeAll();
    }
    void noteTransactionBegun(quint64 serial)
    {
        noteTransactionEvent();
        QMutexLocker lock(&mutex);
        TransactionEnds& t = transactionEnds;
        if (t.ends.empty())
            t.first = serial;
        t.ends.push_back(0);
        if (t.ends.size() > 65536) {
            t.ends.pop_front();
            ++t.first;
        }
    }
    void noteTransactionEnd(quint64 serial, uint8_t how)
    {
        noteTransactionEvent();
        QMutexLocker lock(&mutex);
        TransactionEnds& t = transactionEnds;
        if (serial >= t.first && serial - t.first < t.ends.size())
            t.ends[size_t(serial - t.first)] = how;
    }
    // Moves an idle query of the statement into `q`; false when there is none.
    bool takeRowQuery(const StatementKey& sql, QSqlQuery& q)
    {
        QMutexLocker lock(&mutex);
        auto it = rowQueries.idle.find(sql);
        if (it == rowQueries.idle.end())
            return false;
        q = std::move(it->second);
        rowQueries.idle.erase(it);
        return true;
    }
    // Notes who holds the query; a statement that is not kept is forgotten.
    void handOut(const QSqlQuery& q, const StatementKey* sql)
    {
        QMutexLocker lock(&mutex);
        RowQueries& rq = rowQueries;
        if (!sql) {
            rq.out.remove(q.result());
            return;
        }
        if (rq.out.size() >= MaxOutQueries)
            rq.out.clear();
        rq.out.insert(q.result(), *sql);
    }
};

struct CachesOf {
    static Connection::Caches& of(const Connection& c) { return *c.m_caches; }
};

sqlite3_stmt* takeSqliteStatement(Connection& connection, const QString& sql)
{
    {
        auto& c = CachesOf::of(connection);
        QMutexLocker lock(&c.mutex);
        if (sqlite3_stmt* statement = c.sqliteStatements.take(sql)) {
            // Check mode: the kept statement is the text's own.
            checkmode::same("SQLite statement cache", QString::fromUtf8(sqlite3_sql(statement)), [&] { return sql; });
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3* db = connection.sqliteHandle();
    if (!db || sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void giveBackSqliteStatement(Connection& connection, const QString& sql, sqlite3_stmt* statement, bool ok)
{
    if (!statement)
        return;
    // A failed statement or one of a closed connection is not kept.
    if (!ok || connection.State() != adStateOpen) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    auto& c = CachesOf::of(connection);
    QMutexLocker lock(&c.mutex);
    c.sqliteStatements.put(sql, statement, MaxIdleQueries);
}

bool neverReturnsRows(const QString& sql)
{
    // Most statements end otherwise: only those ending in "2" are matched.
    if (!QStringView(sql).trimmed().endsWith(u'2'))
        return false;
    // Plain columns of one table (with an alias at most), nothing after the condition.
    static const QRegularExpression never(
        QStringLiteral("^\\s*select\\s+(?:\\*|(?:(?!\\bfrom\\b)[\\w\\s,.\"])+)\\s+from\\s+[\\w.\"]+(?:\\s+(?!where\\b)\\w+)?"
                       "\\s+where\\s+1\\s*=\\s*2\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return never.match(sql).hasMatch();
}

std::shared_ptr<const RowStore> keptEmptyShape(const Connection& connection, const QString& sql)
{
    if (connection.State() != adStateOpen)
        return nullptr;
    auto& c = CachesOf::of(connection);
    QMutexLocker lock(&c.mutex);
    const auto it = c.emptyShapes.find(sql);
    return it == c.emptyShapes.end() ? nullptr : it->second;
}

void keepEmptyShape(const Connection& connection, const QString& sql, std::shared_ptr<const RowStore> shape)
{
    if (connection.State() != adStateOpen)
        return;
    auto& c = CachesOf::of(connection);
    QMutexLocker lock(&c.mutex);
    if (c.emptyShapes.size() >= MaxEmptyShapes)
        c.emptyShapes.clear();
    c.emptyShapes[ownedText(sql)] = std::move(shape);
}

int transactionEnd(const Connection& connection, quint64 serial)
{
    auto& c = CachesOf::of(connection);
    QMutexLocker lock(&c.mutex);
    const TransactionEnds& t = c.transactionEnds;
    if (serial < t.first)
        return 1;
    if (serial - t.first >= t.ends.size())
        return 0;
    const uint8_t end = t.ends[size_t(serial - t.first)];
    return end == FailedOpen ? 0 : end;
}

bool transactionAborted(const Connection& connection)
{
    if (connection.State() != adStateOpen || !connection.inTransaction() || connection.backend() != Backend::PostgreSQL)
        return false;
    auto& c = CachesOf::of(connection);
    QMutexLocker lock(&c.mutex);
    const TransactionEnds& t = c.transactionEnds;
    const quint64 serial = connection.transactionSerial();
    return serial >= t.first && serial - t.first < t.ends.size() && t.ends[size_t(serial - t.first)] == FailedOpen;
}

void recycleQuery(Connection& connection, QSqlQuery&& query)
{
    QSqlQuery q = std::move(query);
    auto& c = CachesOf::of(connection);
    QMutexLocker lock(&c.mutex);
    // Qt's PostgreSQL driver loses a statement's name once its rows were read
    // row by row: only one read in one piece is kept.
    if (connection.State() != adStateOpen || (connection.backend() != Backend::SQLite && q.isForwardOnly()))
        return;
    RowQueries& rq = c.rowQueries;
    auto out = rq.out.find(q.result());
    if (out == rq.out.end())
        return;
    const StatementKey sql = out.value();
    rq.out.erase(out);
    if (rq.idle.count(sql))
        return;
    if (rq.idle.size() >= MaxIdleQueries)
        rq.idle.clear();
    q.finish();
    rq.idle.emplace(sql, std::move(q));
}

Connection::Connection(QObject* parent)
    : QObject(parent), m_caches(std::make_unique<Caches>()), m_kept(std::make_unique<Kept>())
{
    qRegisterMetaType<ado::Error>();
}

Connection::~Connection()
{
    // A failure to close is told, not raised out of a destructor.
    try {
        Close();
    } catch (const std::exception& e) {
        qWarning("ado::Connection: closing on destruction failed: %s", e.what());
    }
    noteTransactionEvent();
}

QString Connection::ConnectionString() const
{
    if (!m_open)
        return m_connectionString;
    // Once open, the string no longer shows a password.
    QStringList parts = m_connectionString.split(u';', Qt::SkipEmptyParts);
    parts.removeIf([](const QString& p) {
        return p.section(u'=', 0, 0).trimmed().compare(u"Password", Qt::CaseInsensitive) == 0
               || p.section(u'=', 0, 0).trimmed().compare(u"Pwd", Qt::CaseInsensitive) == 0;
    });
    return parts.isEmpty() ? QString() : parts.join(u';') + u';';
}

void Connection::setConnectionString(const QString& text)
{
    if (m_open)
        throw LdxError(errors::adErrObjectOpen, QStringLiteral("Connection.ConnectionString"),
                       QStringLiteral("Operation is not allowed when the object is open."));
    m_connectionString = text;
    m_properties.clear();
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq <= 0)
            continue;
        setProperties(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
}

QString Connection::Provider() const
{
    return m_open && !m_versionedProvider.isEmpty() ? m_versionedProvider : Properties(QStringLiteral("Provider"));
}

QString Connection::Properties(const QString& name) const
{
    // Names equal but for case are of one length (case folding keeps a
    // character in its plane); the same spelling needs no folding.
    for (const auto& kv : m_properties)
        if (kv.first.size() == name.size() && (kv.first == name || kv.first.compare(name, Qt::CaseInsensitive) == 0))
            return kv.second;
    return {};
}

bool Connection::hasProperty(const QString& name) const
{
    for (const auto& kv : m_properties)
        if (kv.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Connection::setProperties(const QString& name, const QString& value)
{
    for (auto& kv : m_properties)
        if (kv.first.compare(name, Qt::CaseInsensitive) == 0) {
            kv.second = value;
            return;
        }
    m_properties.append({name, value});
}

ObjectStateEnum Connection::State() const
{
    return m_open ? adStateOpen : adStateClosed;
}

void Connection::Open()
{
    if (m_open)
        throw LdxError(errors::adErrObjectOpen, SourceOpen, QStringLiteral("Operation is not allowed when the object is open."));
    m_errors.Clear();
    auto failWith = [&](const Error& e) {
        if (!m_errors.Count())
            m_errors.append(e);
        const Error first = m_errors.Item(0);
        throw LdxError(first.Number, first.Source, first.Description);
    };

    const QString provider = Properties(QStringLiteral("Provider"));
    QString dataProvider = providerBaseName(provider);
    if (dataProvider.compare(u"MSDataShape", Qt::CaseInsensitive) == 0)
        dataProvider = providerBaseName(Properties(QStringLiteral("Data Provider")));

    if (dataProvider.compare(u"SQLOLEDB", Qt::CaseInsensitive) == 0) {
        sqlServerOpenErrors(m_errors);
        failWith({});
    }
    if (dataProvider.compare(u"MSDAORA", Qt::CaseInsensitive) != 0)
        failWith(Error{errors::adErrProviderNotFound,
                       QStringLiteral("Provider cannot be found. It may not be properly installed."),
                       QStringLiteral("ADODB.Connection"), {}, 0});

    const QString alias = Properties(QStringLiteral("Data Source"));
    if (alias.isEmpty())
        failWith(Error{errors::adErrProviderGeneral, QStringLiteral("Data Source not specified."),
                       QStringLiteral("ADODB.Connection"), {}, 0});
    DataSource source;
    try {
        source = ConnectionsFile::resolve(alias);
    } catch (const LdxError& e) {
        failWith(Error::fromLdxError(e));
    }
    std::unique_ptr<ProviderBase> backend =
        source.driver == u"sqlite" ? makeSQLiteProvider() : makePostgreSQLProvider();

    const QString name = nextConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(backend->qtDriver(), name);
        if (!db.isValid()) {
            m_errors.append(Error{errors::adErrProviderGeneral,
                                  QStringLiteral("The Qt Sql driver %1 is not installed.").arg(backend->qtDriver()),
                                  backend->name(), {}, 0});
        } else {
            ok = backend->open(db, source, Properties(QStringLiteral("User Id")), Properties(QStringLiteral("Password")),
                               m_errors);
            if (!ok)
                db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        failWith({});
    }
    m_connectionName = name;
    m_provider = std::move(backend);
    m_backend = m_provider->backend();
    m_open = true;
    m_sqliteHandle = m_backend == Backend::SQLite ? sqliteHandleOf(database()) : nullptr;
    m_inTransaction = false;
    m_versionedProvider = provider.contains(u'.') ? provider : provider + QStringLiteral(".1");
}

void Connection::Close()
{
    if (!m_open)
        return;
    if (m_inTransaction) {
        QSqlQuery q(database());
        q.exec(QStringLiteral("ROLLBACK"));
        m_inTransaction = false;
        m_caches->noteTransactionEnd(m_transactionSerial, 2);
    }
    m_caches->prepared.clear();
    m_caches->clearFields();
    m_caches->control.reset();
    m_caches->forgetQueries();
    m_kept->forgetOpen();
    releaseTransactionHooks(m_sqliteHandle);
    {
        QSqlDatabase db = database();
        m_provider->closing(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_open = false;
    m_sqliteHandle = nullptr;
    m_provider.reset();
    m_backend = Backend::None;
    m_versionedProvider.clear();
}

void Connection::requireOpen(const char* member) const
{
    if (!m_open)
        throw LdxError(errors::adErrObjectClosed, QString::fromLatin1(member),
                       QStringLiteral("Operation is not allowed when the object is closed."));
}

QSqlDatabase Connection::database() const
{
    return m_open ? QSqlDatabase::database(m_connectionName, false) : QSqlDatabase();
}

sqlite3* Connection::sqliteHandle() const
{
    return m_open ? m_sqliteHandle : nullptr;
}

const RewrittenSql& Connection::rewrite(const QString& oracleSql)
{
    return cachedRewrite(oracleSql).sql;
}

const Connection::CachedRewrite& Connection::cachedRewrite(const QString& oracleSql)
{
    requireOpen("Connection.Execute");
    // Check mode: a kept rewrite is the text's own.
    const auto checked = [&](const CachedRewrite& kept) -> const CachedRewrite& {
        checkmode::same("Connection rewrite cache", kept.sql.statements,
                        [&] { return rewriteOracleSql(oracleSql, m_provider->dialect()).statements; });
        return kept;
    };
    if (const CachedRewrite* const* recent = m_caches->recentRewrites.find(oracleSql))
        return checked(**recent);
    auto it = m_caches->rewrite.constFind(oracleSql);
    if (it == m_caches->rewrite.constEnd()) {
        // Statements with literal values rarely repeat: keep the cache bounded.
        if (m_caches->rewrite.size() >= 4096)
            m_caches->rewrite.clear();
        CachedRewrite kept;
        kept.sql = rewriteOracleSql(oracleSql, m_provider->dialect());
        for (QString& statement : kept.sql.statements) {
            statement = ownedText(statement); // it may be the caller's text
            kept.hashes.push_back(statementHash(statement));
            kept.ddl.push_back(isDdl(statement));
        }
        // Adding may move the entries the recent texts point to.
        m_caches->recentRewrites.forget();
        it = m_caches->rewrite.insert(ownedText(oracleSql), std::move(kept));
    } else {
        checked(*it);
    }
    m_caches->recentRewrites.remember(it.key(), &*it);
    return *it;
}

QVariant Connection::bindValue(const QVariant& value) const
{
    return m_provider ? m_provider->bindValue(value) : ProviderBase::commonBindValue(value);
}

bool Connection::isConnectionLost(const QSqlError& error) const
{
    return m_provider && m_provider->isConnectionLost(error);
}

LdxError Connection::providerError(const QSqlError& error, const QString& statement)
{
    Q_UNUSED(statement);
    // On PostgreSQL a failed statement leaves its transaction only a rollback.
    if (m_inTransaction && m_backend == Backend::PostgreSQL)
        m_caches->noteTransactionEnd(m_transactionSerial, FailedOpen);
    m_errors.Clear();
    const Error e = m_provider ? m_provider->toError(error, Properties(QStringLiteral("User Id")),
                                                     Properties(QStringLiteral("Password")))
                               : Error{errors::adErrProviderGeneral, error.text(), QStringLiteral("ADODB.Connection"), {}, 0};
    m_errors.append(e);
    return e.toLdxError();
}

void Connection::notifyExecuteComplete(qint64 recordsAffected, const ado::Error& error, const QString& commandText)
{
    emit ExecuteComplete(recordsAffected, error, error.isError() ? adStatusErrorsOccurred : adStatusOK, commandText);
}

void Connection::raise(const Error& error, const QString& commandText, bool notify)
{
    if (notify)
        notifyExecuteComplete(-1, error, commandText);
    throw error.toLdxError();
}

namespace {

// PostgreSQL: whether a select without values ran before (and is worth a
// prepared statement: the server plans it only once). One that holds a
// placeholder sign, even in a literal, is always sent as it stands.
bool repeatedSelect(std::unordered_set<size_t>& seen, const QString& sql, size_t hash)
{
    const QStringView text = QStringView(sql).trimmed();
    if (!text.startsWith(u"select", Qt::CaseInsensitive) || text.contains(u'?') || text.contains(u'$'))
        return false;
    if (seen.count(hash))
        return true;
    // Texts with literal values rarely repeat: the set stays bounded.
    if (seen.size() >= 4096)
        seen.clear();
    seen.insert(hash);
    return false;
}

} // namespace

QSqlQuery Connection::runOne(const QString& sql, size_t hash, const QString& original, const QVariantList& values,
                             bool notify, qint64* affected)
{
    // Statements with values are prepared and kept; on SQLite (no round
    // trips to prepare) those without values too. Literal texts that never
    // repeat only fill the bounded caches.
    const bool keep = !values.isEmpty() || m_backend == Backend::SQLite
                      || (m_backend == Backend::PostgreSQL && repeatedSelect(m_caches->selectsSeen, sql, hash));
    const StatementKey key{keep ? sql : QString(), hash};
    QSqlQuery query;
    bool reused = false;
    auto fail = [&](const QSqlQuery& q) {
        providerError(q.lastError(), original);
        raise(m_errors.Item(0), original, notify);
    };
    // PostgreSQL: Qt's driver keeps a statement's prepared form only when its
    // rows arrive in one piece, not row by row.
    const bool wholeRows = keep && m_backend == Backend::PostgreSQL;
    auto prepareNew = [&]() {
        query = QSqlQuery(database());
        query.setForwardOnly(!wholeRows);
        if (!query.prepare(sql))
            fail(query);
    };
    auto bindAndRun = [&]() {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, m_provider->bindValue(values[i]));
        return query.exec();
    };
    if (!keep) {
        query = QSqlQuery(database());
        // PostgreSQL: Qt's driver reads a forward-only query's rows one result
        // at a time; the whole result in one piece costs a fraction of that.
        query.setForwardOnly(m_backend != Backend::PostgreSQL);
        if (!query.exec(sql))
            fail(query);
    } else {
        // A kept statement is taken out of its cache while in use: one that
        // returns no rows goes back at once, a query's rows belong to the
        // caller (recycleQuery gives it back).
        auto it = m_caches->prepared.find(key);
        if (it != m_caches->prepared.end() && it->second.ready) {
            query = std::move(it->second.query);
            it->second.ready = false;
            reused = true;
        } else {
            reused = m_caches->takeRowQuery(key, query);
        }
        if (!reused)
            prepareNew();
        else
            checkmode::same("Connection statement cache", query.lastQuery(), [&] { return sql; });
        if (!bindAndRun()) {
            // A kept statement may be stale (a schema changed elsewhere): it is
            // prepared again, unless a PostgreSQL transaction is now aborted.
            if (!reused || (m_inTransaction && m_backend != Backend::SQLite))
                fail(query);
            prepareNew();
            if (!bindAndRun())
                fail(query);
        }
    }
    if (query.isSelect()) {
        *affected = -1;
        // A query read in one piece that is not kept must not pass for a kept
        // one that had its result's place before.
        if (keep || !query.isForwardOnly())
            m_caches->handOut(query, keep ? &key : nullptr);
        return query;
    }
    *affected = query.numRowsAffected();
    query.finish();
    if (keep) {
        if (m_caches->prepared.size() >= 512)
            m_caches->prepared.clear();
        Caches::Prepared& slot = m_caches->prepared[key];
        slot.query = std::move(query);
        slot.ready = true;
    }
    return QSqlQuery();
}

std::shared_ptr<const StatementFields> Connection::statementFields(const QString& select) const
{
    if (const auto* recent = m_caches->recentFields.find(select))
        return *recent;
    const auto it = m_caches->fields.constFind(select);
    if (it == m_caches->fields.constEnd())
        return nullptr;
    m_caches->recentFields.remember(it.key(), it.value());
    return it.value();
}

void Connection::keepStatementFields(const QString& select, std::shared_ptr<const StatementFields> fields)
{
    // Texts with literal values rarely repeat: the cache stays bounded.
    if (m_caches->fields.size() >= 512)
        m_caches->clearFields();
    m_caches->recentFields.forget();
    m_caches->fields.insert(ownedText(select), std::move(fields));
}

namespace {

// The text's bytes into out when every character is ASCII; false (out
// partly written) at the first that is not.
bool narrowAscii(QStringView text, char* out)
{
    const char16_t* p = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (p[i] >= 0x80)
            return false;
        out[i] = char(p[i]);
    }
    return true;
}

int bindSqliteText(sqlite3_stmt* stmt, int index, const QString& text, bool kept, char* asciiRoom)
{
    const int units = int(text.size());
    if (kept && asciiRoom) {
        if (narrowAscii(text, asciiRoom))
            return sqlite3_bind_text(stmt, index, asciiRoom, units, SQLITE_STATIC);
    } else if (units <= 256) {
        char bytes[256];
        if (narrowAscii(text, bytes))
            return sqlite3_bind_text(stmt, index, bytes, units, SQLITE_TRANSIENT);
    }
    return sqlite3_bind_text16(stmt, index, text.constData(), units * 2, kept ? SQLITE_STATIC : SQLITE_TRANSIENT);
}

} // namespace

int bindSqliteValue(sqlite3_stmt* stmt, int index, const QVariant& value, bool kept, char* asciiRoom)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(stmt, index);
    // Text and bytes the caller keeps are bound in place, others copied.
    const auto lifetime = kept ? SQLITE_STATIC : SQLITE_TRANSIENT;
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
        return sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), lifetime);
    }
    case QMetaType::QString:
        return bindSqliteText(stmt, index, *static_cast<const QString*>(value.constData()), kept, asciiRoom);
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    default:
        break;
    }
    QString text;
    if (value.metaType().id() == QMetaType::QDateTime)
        text = value.toDateTime().toString(Qt::ISODateWithMs);
    else if (value.metaType().id() == QMetaType::QTime)
        text = value.toTime().toString(u"hh:mm:ss.zzz");
    else
        text = value.toString();
    return bindSqliteText(stmt, index, text, false, nullptr);
}

sqlite3_stmt* Connection::runSqlite(const QString& oracleSql, const QVariantList& values, QString* sql, bool* hasRow)
{
    if (m_backend != Backend::SQLite || !m_open || !m_sqliteHandle)
        return nullptr;
    const RewrittenSql* rw = nullptr;
    try {
        rw = &rewrite(oracleSql);
    } catch (const LdxError&) {
        return nullptr;
    }
    if (rw->statements.size() != 1 || !rw->returnsRows || values.size() != rw->parameterNames.size())
        return nullptr;
    *sql = rw->statements.front();
    sqlite3_stmt* stmt = takeSqliteStatement(*this, *sql);
    if (!stmt)
        return nullptr;
    if (sqlite3_column_count(stmt) == 0) {
        giveBackSqliteStatement(*this, *sql, stmt, true);
        return nullptr;
    }
    int rc = SQLITE_OK;
    for (int i = 0; i < values.size() && rc == SQLITE_OK; ++i)
        rc = bindSqliteValue(stmt, i + 1, bindValue(values[i]), false);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // As Qt's driver reports a statement that fails.
        const QSqlError e(QStringLiteral("Unable to fetch row"),
                          QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_sqliteHandle))),
                          QSqlError::ConnectionError, QString::number(rc));
        giveBackSqliteStatement(*this, *sql, stmt, false);
        providerError(e, oracleSql);
        raise(m_errors.Item(0), oracleSql, true);
    }
    notifyExecuteComplete(-1, Error{}, oracleSql);
    m_lastAffected = -1;
    *hasRow = rc == SQLITE_ROW;
    return stmt;
}

QSqlQuery Connection::run(const QString& oracleSql, const QVariantList& values, bool notify)
{
    requireOpen("Connection.Execute");
    const CachedRewrite* kept = nullptr;
    try {
        kept = &cachedRewrite(oracleSql);
    } catch (const LdxError& e) {
        m_errors.Clear();
        m_errors.append(Error::fromLdxError(e));
        raise(m_errors.Item(0), oracleSql, notify);
    }
    const RewrittenSql* rw = &kept->sql;
    if (values.size() != rw->parameterNames.size()) {
        m_errors.Clear();
        m_errors.append(Error{errors::adErrParameterMissing,
                              QStringLiteral("The statement has %1 parameters but %2 values were given: %3")
                                  .arg(rw->parameterNames.size())
                                  .arg(values.size())
                                  .arg(oracleSql),
                              QStringLiteral("Connection.Execute"), {}, 0});
        raise(m_errors.Item(0), oracleSql, notify);
    }
    QSqlQuery last;
    qint64 total = 0;
    bool any = false;
    int used = 0;
    for (int i = 0; i < rw->statements.size(); ++i) {
        const int count = rw->parameterCounts.value(i);
        qint64 affected = 0;
        const bool all = used == 0 && count == values.size();
        last = runOne(rw->statements[i], kept->hashes[size_t(i)], oracleSql, all ? values : values.mid(used, count), notify,
                      &affected);
        used += count;
        if (affected >= 0) {
            total += affected;
            any = true;
        }
        if (kept->ddl[size_t(i)]) {
            m_caches->prepared.clear();
            m_caches->clearFields();
            m_caches->forgetQueries();
            m_kept->forgetOpen();
        }
    }
    if (notify)
        notifyExecuteComplete(rw->returnsRows || !any ? -1 : total, Error{}, oracleSql);
    m_lastAffected = rw->returnsRows || !any ? -1 : total;
    return last;
}

qint64 Connection::Execute(const QString& commandText, int options)
{
    const QString sql = (options & 0xff) == adCmdTable ? QStringLiteral("SELECT * FROM ") + commandText : commandText;
    run(sql);
    return m_lastAffected;
}

void Connection::execControl(const QString& sql, const char* member)
{
    requireOpen(member);
    // SQLite: the transaction statements are kept prepared on the handle.
    if (m_backend == Backend::SQLite) {
        if (sqlite3_stmt* statement = takeSqliteStatement(*this, sql)) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
                giveBackSqliteStatement(*this, sql, statement, true);
                return;
            }
            sqlite3* db = sqlite3_db_handle(statement);
            const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(db)), QSqlError::StatementError,
                                  QString::number(sqlite3_extended_errcode(db)));
            giveBackSqliteStatement(*this, sql, statement, false);
            const LdxError e = providerError(error, sql);
            notifyExecuteComplete(-1, m_errors.Item(0), sql);
            throw LdxError(e.number(), QString::fromLatin1(member), e.description());
        }
    }
    std::optional<QSqlQuery>& control = m_caches->control;
    if (!control)
        control.emplace(database());
    QSqlQuery& q = *control;
    if (!q.exec(sql)) {
        const LdxError e = providerError(q.lastError(), sql);
        notifyExecuteComplete(-1, m_errors.Item(0), sql);
        throw LdxError(e.number(), QString::fromLatin1(member), e.description());
    }
}

int Connection::BeginTrans()
{
    requireOpen("Connection.BeginTrans");
    if (m_inTransaction)
        throw LdxError(errors::adErrTransactionExists, QStringLiteral("Connection.BeginTrans"),
                       QStringLiteral("Only one transaction can be active on this session."));
    execControl(m_provider->beginStatement(), "Connection.BeginTrans");
    m_inTransaction = true;
    ++m_transactionSerial;
    m_caches->noteTransactionBegun(m_transactionSerial);
    return 1;
}

void Connection::CommitTrans()
{
    requireOpen("Connection.CommitTrans");
    if (!m_inTransaction)
        throw LdxError(errors::adErrNoTransaction, QStringLiteral("Connection.CommitTrans"),
                       QStringLiteral("No transaction is active."));
    // A failed transaction answers COMMIT with a rollback; the caller is told.
    const bool aborted = transactionAborted(*this);
    try {
        execControl(QStringLiteral("COMMIT"), "Connection.CommitTrans");
    } catch (...) {
        m_inTransaction = m_provider->transactionOpenAfterFailedCommit(database());
        if (!m_inTransaction)
            m_caches->noteTransactionEnd(m_transactionSerial, 2);
        throw;
    }
    m_inTransaction = false;
    m_caches->noteTransactionEnd(m_transactionSerial, aborted ? 2 : 1);
    if (aborted)
        throw LdxError(errors::adErrTransactionAborted, QStringLiteral("Connection.CommitTrans"),
                       QStringLiteral("The transaction was rolled back: a statement in it failed."));
}

void Connection::RollbackTrans()
{
    requireOpen("Connection.RollbackTrans");
    if (!m_inTransaction)
        throw LdxError(errors::adErrNoTransaction, QStringLiteral("Connection.RollbackTrans"),
                       QStringLiteral("No transaction is active."));
    m_inTransaction = false;
    m_caches->noteTransactionEnd(m_transactionSerial, 2);
    execControl(QStringLiteral("ROLLBACK"), "Connection.RollbackTrans");
}

std::unique_ptr<Connection> Connection::openSibling() const
{
    auto sibling = std::make_unique<Connection>();
    sibling->m_connectionString = m_connectionString;
    sibling->m_properties = m_properties;
    sibling->m_cursorLocation = m_cursorLocation;
    sibling->Open();
    return sibling;
}

} // namespace ado
