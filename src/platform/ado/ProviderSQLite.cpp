// SQLite beneath a Connection: one file, WAL journal, a busy timeout,
// BEGIN IMMEDIATE transactions, and the functions the Oracle dialect needs
// registered on every connection (nextval/currval over the sequence table,
// TO_CHAR, TO_DATE, NLS_UPPER, NLS_LOWER, LPAD, RPAD, CHR, CONCAT, and UPPER
// and LOWER for every alphabet).

#include "platform/ado/ProviderBase.h"

#include "platform/base/LdxError.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <limits>

namespace ado {

namespace {

// Per-connection state of the registered functions.
struct FunctionState {
    QHash<QString, qint64> currentValues;
    // The sequence step, prepared once per connection (SQLite prepares it
    // again by itself after a schema change).
    sqlite3_stmt* nextval = nullptr;
    ~FunctionState() { sqlite3_finalize(nextval); }
};

QString argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char16_t*>(sqlite3_value_text16(v));
    return p ? QString::fromUtf16(p, sqlite3_value_bytes16(v) / 2) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<FunctionState*>(sqlite3_user_data(ctx));
    const QString name = argText(argv[0]).toUpper();
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (!state->nextval) {
        const QByteArray sql = QByteArray("UPDATE ") + SequenceTable
                               + " SET NEXT_VALUE = NEXT_VALUE + INCREMENT_BY WHERE NAME = ?1"
                                 " RETURNING NEXT_VALUE - INCREMENT_BY";
        if (sqlite3_prepare_v3(db, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &state->nextval, nullptr)
            != SQLITE_OK) {
            resultError(ctx,
                        QStringLiteral("sequence %1 does not exist (%2)").arg(name, QString::fromUtf8(sqlite3_errmsg(db))));
            sqlite3_finalize(state->nextval);
            state->nextval = nullptr;
            return;
        }
    }
    sqlite3_stmt* stmt = state->nextval;
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    const qint64 value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    const QString why = rc == SQLITE_ROW    ? QString()
                        : rc == SQLITE_DONE ? QStringLiteral("sequence %1 does not exist").arg(name)
                                            : QString::fromUtf8(sqlite3_errmsg(db));
    // Reset at once: a statement left running would keep the table busy.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_ROW)
        return resultError(ctx, why);
    state->currentValues.insert(name, value);
    sqlite3_result_int64(ctx, value);
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<FunctionState*>(sqlite3_user_data(ctx));
    const QString name = argText(argv[0]).toUpper();
    const auto it = state->currentValues.constFind(name);
    if (it == state->currentValues.constEnd())
        resultError(ctx, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(name));
    else
        sqlite3_result_int64(ctx, *it);
}

void fnUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLower(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

// LPAD / RPAD (text, length [, pad]): Oracle cuts a longer text to the length.
void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString text = argText(argv[0]);
    const qint64 length = sqlite3_value_int64(argv[1]);
    const QString fill = argc > 2 ? argText(argv[2]) : QStringLiteral(" ");
    if (length <= 0 || fill.isEmpty())
        return sqlite3_result_null(ctx);
    if (text.size() >= length)
        return resultText(ctx, text.left(length));
    QString padding;
    while (padding.size() < length - text.size())
        padding += fill;
    padding.truncate(length - text.size());
    resultText(ctx, left ? padding + text : text + padding);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

void fnChr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, QString(QChar(char16_t(sqlite3_value_int(argv[0])))));
}

// Stored dates are "yyyy-MM-dd HH:mm:ss" (or the date alone).
QDateTime storedDate(const QString& s)
{
    QDateTime d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
}

QString qtFormatOrError(sqlite3_context* ctx, const QString& oracle, bool* ok)
{
    try {
        *ok = true;
        return oracleToQtDateFormat(oracle);
    } catch (const LdxError& e) {
        *ok = false;
        resultError(ctx, e.description());
        return {};
    }
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    bool ok = false;
    const QString fmt = qtFormatOrError(ctx, argText(argv[1]), &ok);
    if (!ok)
        return;
    const QDateTime d = storedDate(argText(argv[0]));
    if (!d.isValid())
        return resultError(ctx, QStringLiteral("TO_CHAR: '%1' is not a date").arg(argText(argv[0])));
    resultText(ctx, d.toString(fmt));
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString oracle = argText(argv[1]);
    bool ok = false;
    const QString fmt = qtFormatOrError(ctx, oracle, &ok);
    if (!ok)
        return;
    const QString text = argText(argv[0]);
    const QDateTime d = parseOracleDate(text, fmt);
    if (!d.isValid())
        return resultError(ctx, QStringLiteral("TO_DATE: '%1' does not match the format '%2'").arg(text, oracle));
    resultText(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// CONCAT(...): the texts of the arguments that are not Null.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void destroyState(void* p) { delete static_cast<FunctionState*>(p); }

// The state is owned by the connection; `*out` points at it on success.
bool registerFunctions(sqlite3* db, QString* error, FunctionState** out)
{
    auto* state = new FunctionState;
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static const Fn fns[] = {
        {"nextval", 1, fnNextval, false}, {"currval", 1, fnCurrval, false},
        {"nls_upper", 1, fnUpper, true},  {"nls_lower", 1, fnLower, true},
        {"upper", 1, fnUpper, true},      {"lower", 1, fnLower, true},
        {"lpad", 2, fnLpad, true},        {"lpad", 3, fnLpad, true},
        {"rpad", 2, fnRpad, true},        {"rpad", 3, fnRpad, true},
        {"chr", 1, fnChr, true},          {"to_char", 2, fnToChar, true},
        {"to_date", 2, fnToDate, true},
        {"concat", -1, fnConcat, true},
    };
    bool first = true;
    for (const Fn& f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The first registration owns the shared state and frees it with the connection.
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, state, f.fn, nullptr, nullptr,
                                                  first ? destroyState : nullptr);
        if (rc != SQLITE_OK) {
            if (first)
                delete state;
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        first = false;
    }
    *out = state;
    return true;
}

class ProviderSQLite final : public ProviderBase {
public:
    Backend backend() const override { return Backend::SQLite; }
    Dialect dialect() const override { return Dialect::SQLite; }
    QString name() const override { return QStringLiteral("SQLite Provider"); }
    QString qtDriver() const override { return QStringLiteral("QSQLITE"); }
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    bool open(QSqlDatabase& db, const DataSource& source, const QString&, const QString&,
              ado::Errors& errs) override
    {
        auto fail = [&](const QString& text) {
            errs.append(Error{errors::adErrProviderGeneral, text, name(), {}, 0});
            return false;
        };
        // A missing file would silently become a new, empty database.
        if (!QFileInfo(source.path).isFile())
            return fail(QStringLiteral("The database file %1 does not exist.").arg(source.path));
        db.setDatabaseName(source.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            return fail(toError(db.lastError()).Description);
        sqlite3* handle = sqliteHandle(db);
        QString error;
        if (!handle || !registerFunctions(handle, &error, &m_functions))
            return fail(QStringLiteral("Cannot register the SQL functions: %1").arg(error));
        QSqlQuery q(db);
        // A page cache of up to 64 MiB, not SQLite's 2 MB: the latest-row
        // seeks of one stock list over a million ledger rows touch about
        // 12 MB of pages, which were read from the file again at every list.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA cache_size=-65536"})
            if (!q.exec(QString::fromLatin1(pragma)))
                return fail(toError(q.lastError()).Description);
        return true;
    }

    QVariant bindValue(const QVariant& value) const override
    {
        // Numbers of every width as the whole numbers and doubles SQLite
        // stores (Qt's driver would bind the narrower ones as text); an
        // unsigned one beyond a 64-bit integer keeps its digits.
        switch (value.isNull() ? QMetaType::UnknownType : value.metaType().id()) {
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
        case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
            return QVariant(value.toLongLong());
        case QMetaType::ULongLong: {
            const qulonglong n = value.toULongLong();
            return n <= qulonglong(std::numeric_limits<qlonglong>::max()) ? QVariant(qlonglong(n))
                                                                           : QVariant(QString::number(n));
        }
        case QMetaType::Float:
            return QVariant(value.toDouble());
        default:
            return commonBindValue(value);
        }
    }

    // The driver's close fails while a statement of the connection is open.
    void closing(const QSqlDatabase&) override
    {
        if (m_functions) {
            sqlite3_finalize(m_functions->nextval);
            m_functions->nextval = nullptr;
        }
    }

    bool isConnectionLost(const QSqlError& error) const override
    {
        // Qt reports every failed step as a ConnectionError: only the code tells.
        const int code = error.nativeErrorCode().toInt() & 0xff;
        return code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    }

    bool isIntegrityError(const QSqlError& error) const override
    {
        return (error.nativeErrorCode().toInt() & 0xff) == SQLITE_CONSTRAINT;
    }

    bool transactionOpenAfterFailedCommit(const QSqlDatabase& db) const override
    {
        sqlite3* h = sqliteHandle(db);
        return h && !sqlite3_get_autocommit(h);
    }

    static sqlite3* sqliteHandle(const QSqlDatabase& db)
    {
        const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
        if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
            return nullptr;
        return *static_cast<sqlite3* const*>(v.data());
    }

private:
    FunctionState* m_functions = nullptr; // owned by the SQLite connection
};

} // namespace

std::unique_ptr<ProviderBase> makeSQLiteProvider() { return std::make_unique<ProviderSQLite>(); }

sqlite3* sqliteHandleOf(const QSqlDatabase& db) { return ProviderSQLite::sqliteHandle(db); }

} // namespace ado
