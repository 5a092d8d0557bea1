/*
 * Makes databases filled with generated company data, switches the session between them, and runs
 * the plain-query sides that a window's work is timed against. A company is created or copied,
 * registered under an alias and opened; useGeneratedCompany must then make it the session's before
 * a step reads through the shared connection or the recordset cache. The bare side runs back-end
 * statements directly with QSqlQuery, copies their values into flat vectors and, for the grid
 * variants, paints them in a QTableView. Row counts travel back as results, with -1 for failure,
 * and the paired and side-by-side runners compare them with the expected count.
 */
#include "GeneratedCompany.h"

#include "BenchMain.h"
#include "DatabaseCache.h"
#include "SchemaBuilder.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/ado/StatementCache.h"
#include "platform/ado/LoginStore.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <map>
#include <utility>
#include <vector>

namespace ldxbench {

namespace {
// Goes up once for each company made in this process and ends up in its database name, alias and
// ini files, so two companies made under the same name, say one per back end, do not share them.
int counter = 0;

// Rows copied out of a query, as a table model.
class CopiedRows : public QAbstractTableModel {
public:
    // The values lie row after row in one vector, so its size must be a multiple of the column
    // count.
    CopiedRows(std::vector<QVariant> values, int columns) : m_values(std::move(values)), m_columns(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The test for no columns also keeps the division from dividing by zero.
        return parent.isValid() || m_columns == 0 ? 0 : int(m_values.size() / size_t(m_columns));
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    // With 3 columns, row 2 and column 1 read element 2 * 3 + 1 = 7. The position is not checked
    // against the vector, so the index must be a valid one of this model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_values[size_t(index.row()) * size_t(m_columns) + size_t(index.column())];
    }

private:
    std::vector<QVariant> m_values;
    int m_columns;
};
} // namespace

QString generatorKey(const GeneratorOptions& o)
{
    // Two option sets that differ only in a field left out of the key would share one database.
    // When the assert fires, add the new field to the parts below first, then change the number.
    static_assert(sizeof(GeneratorOptions) == 144, "a new generator option belongs in the key");
    QStringList parts{QStringLiteral("generated company"), o.company};
    // The casts give the list one element type. The order is part of the key, and the separator
    // added at the end keeps neighbours apart: 1 and 23 would otherwise read the same as 12 and 3.
    for (const qint64 n : {qint64(o.products), qint64(o.customers), o.ledgerRows, qint64(o.warehouses), o.orderLines, o.orders,
                           qint64(o.largeInvoiceLines), qint64(o.productGroups), qint64(o.pickGroups),
                           qint64(o.deliveryAddresses), qint64(o.buyers), qint64(o.suppliers), qint64(o.contacts),
                           qint64(o.poBuyers), qint64(o.accounts), qint64(o.accountingUsers), qint64(o.priceBands),
                           qint64(o.pricesPerBand), o.purchaseOrders, qint64(o.creditNotes),
                           qint64(o.creditNoteLines)})
        parts << QString::number(n);
    parts << o.end.toString(Qt::ISODateWithMs);
    return parts.join(u'|');
}

std::unique_ptr<GeneratedCompany> makeGeneratedCompany(bool pg, const GeneratorOptions& options, const QString& name)
{
    // The answerer stays set after this function returns, so a message raised later by a
    // benchmark's step is also answered with OK at once instead of waiting for a user.
    MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
        std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
        return int(MessageRoutine::OK);
    });
    auto c = std::make_unique<GeneratedCompany>();
    c->company = options.company;
    const QString folder = QString::fromStdString(scratchFolder());
    ++counter;
    // The four-string arg fills %1 to %4; the next two calls each take the lowest marker left, so
    // %5 is the process id and %6 the counter. The id keeps processes on one cluster apart. For
    // the name "stock", process 4711 and the second company, this gives ldx_bench_stock_4711_2, or
    // stock2.db on SQLite.
    c->target = pg ? DbTarget::postgresql(QStringLiteral("host=%1 port=%2 user=%3 dbname=ldx_bench_%4_%5_%6")
                                              .arg(qEnvironmentVariable("LDX_TEST_PGHOST"),
                                                   qEnvironmentVariable("LDX_TEST_PGPORT"),
                                                   qEnvironmentVariable("LDX_TEST_PGUSER"), name)
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(counter))
                   : DbTarget::sqlite(folder + QStringLiteral("/%1%2.db").arg(name).arg(counter));
    // The order inside the callback matters: the tables must exist before the rows go in, and
    // ANALYZE comes last so that the planner's statistics describe the full tables.
    makeOrCopyDatabase(c->target, generatorKey(options), [&options](ado::Connection& cn) {
        SchemaBuilder::createSchema(cn);
        DataGenerator::generate(cn, options);
        QSqlQuery(cn.database()).exec(QStringLiteral("ANALYZE"));
    });
    const QString alias = name.toUpper() + QString::number(counter);
    const QString file = folder + QStringLiteral("/connections-%1.ini").arg(counter);
    ado::ConnectionsFile::registerAlias(c->target.dataSource(alias), file);
    // The environment belongs to the whole process: once another company is made, this variable
    // and the login one below name that company's files.
    qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
    const QString login = folder + QStringLiteral("/login-%1.ini").arg(counter);
    ado::LoginStore::write({qEnvironmentVariable("LDX_TEST_PGUSER"), QString()}, {QStringLiteral("sa"), QString()}, login);
    qputenv("LDX_LOGIN_FILE", QFile::encodeName(login));
    modDatabase::OpenConnection(c->cn, QStringLiteral("Provider=MSDAORA;Data Source=") + alias + u';');
    return c;
}

// The old session and its cached recordsets go first, so that the lookups below read the new
// company's rows through the new connection. The session gets a plain pointer to that connection;
// the company still owns it and must outlive its use here.
void useGeneratedCompany(GeneratedCompany& company, int userType)
{
    modSession::ClearSession();
    modGetRS::ClearRecordsetCache();
    modDatabase::SetSharedConnection(company.cn.get());
    modGetRS::SetGetRSCompany(company.company);
    GetSharedLanguage()->LanguageInitialise(0, QString());
    modTrace::SetTraceFilePath(QString());
    ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
    users->setFilter(QStringLiteral("Company = '") + company.company + u'\'');
    modSession::SetSessionUserRow(users);
    // ClearSession ran above, so with 0 this function sets no user type row.
    if (userType > 0) {
        ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
        types->setFilter(QStringLiteral("User_Type_Id = ") + QString::number(userType));
        modSession::SetSessionUserTypeRow(types);
    }
}

void pairedCompanies(benchmark::State& state, GeneratedCompany* const (&companies)[2],
                     const std::function<bool(int way)>& step, const char* why)
{
    Paired paired;
    for (auto _ : state) {
        // The switch of company sits inside the iteration but outside paired.time, which keeps its
        // cost out of the measurement. Way is the index into the two companies, so it must be 0 or
        // 1.
        const bool ok = paired.iteration(state, [&](int way) {
            useGeneratedCompany(*companies[way], 1);
            return paired.time(way, [&] { return step(way); });
        });
        if (!ok) {
            // SkipWithError does not leave the loop by itself; the break does, and finish still
            // runs afterwards.
            state.SkipWithError(why);
            break;
        }
    }
    paired.finish(state);
}

GeneratedCompany& windowCompany(bool pg, const GeneratorOptions& options, const QString& name, int userType)
{
    // Kept until the process ends: the windows' shared objects outlive the benchmarks.
    static auto* made = new std::map<std::pair<QString, bool>, std::unique_ptr<GeneratedCompany>>;
    // Made at the first call, before any company, and never deleted.
    static clsPublic* pub = new clsPublic;
    (void)pub;
    // A new entry starts as a null pointer, which marks the company as still to be made. The
    // options count only then: a later call with the same name and back end gets the first company
    // whatever options it passes, so a name must stand for one set of options. Map entries do not
    // move, so the reference stays good when others are added.
    auto& slot = (*made)[{name, pg}];
    if (!slot) {
        slot = makeGeneratedCompany(pg, options, name);
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(QString::fromStdString(scratchFolder())));
    }
    useGeneratedCompany(*slot, userType);
    return *slot;
}

void startOfSessionCache()
{
    modGetRS::ClearRecordsetCache();
    // The reads below must be complete when this function returns, so synchronous reading is
    // forced for them and the caller's setting is put back afterwards.
    const bool wasSynchronous = modGetRS::ForceSynchronous();
    modGetRS::SetForceSynchronous(true);
    for (const char* key : {"Users", "User_Types", "QLA_Users", "Control", "Application", "Product_Groups", "PO_Buyers",
                            "Warehouses", "Products", "Customers", "CustomersActive"})
        modGetRS::GetRS(QLatin1String(key), false, false, ado::adLockBatchOptimistic);
    modGetRS::GetRS(QStringLiteral("QLA_Tax_Types"), false, false, ado::adLockReadOnly);
    modGetRS::SetForceSynchronous(wasSynchronous);
}

QString keyStatement(ado::Connection& cn, const QString& key)
{
    // The key's text passes through the program's own conversion and then the connection's
    // rewrite. Only the first resulting statement is used; if there is none, value(0) gives an
    // empty string.
    return cn.rewrite(modDatabase::ConvertSQL(modGetRS::StatementForKey(key))).statements.value(0);
}

QStringList statementsOf(ado::Connection& cn, const std::function<void()>& f)
{
    QStringList texts;
    // The connection to the signal lives as long as this object. When it goes out of scope the
    // lambda is disconnected, so a statement run later cannot write to the list that was local
    // here.
    QObject context;
    QObject::connect(&cn, &ado::Connection::ExecuteComplete, &context,
                     [&texts](qint64, const ado::Error&, int, const QString& text) { texts << text; });
    f();
    return texts;
}

std::vector<BareStatement> keysLoadedBy(ado::Connection& cn, const QStringList& keys, const std::function<void()>& step)
{
    startOfSessionCache();
    return keysLoadedNow(cn, keys, step);
}

std::vector<BareStatement> keysLoadedNow(ado::Connection& cn, const QStringList& keys, const std::function<void()>& step)
{
    // Must be taken before the step, since afterwards a key cached earlier looks the same as one
    // the step loaded. With keys A, B and C, A cached and a step that loads B, the result holds B
    // alone. A key the step loads that is not in the list is not returned.
    QStringList cold;
    for (const QString& key : keys)
        if (!modGetRS::IsCached(key))
            cold << key;
    const QStringList ran = statementsOf(cn, step);
    std::vector<BareStatement> loaded;
    for (const QString& key : cold)
        if (modGetRS::IsCached(key))
            loaded.push_back({keyStatement(cn, key), {}});
    // For a benchmark's author: what the step sent, and which keys are replayed.
    if (qEnvironmentVariableIsSet("LDX_BENCH_VERBOSE")) {
        for (const QString& text : ran)
            std::fprintf(stderr, "step sent: %s\n", qPrintable(text));
        for (const BareStatement& st : loaded)
            std::fprintf(stderr, "key replayed: %s\n", qPrintable(st.sql));
    }
    return loaded;
}

void insertRows(ado::Connection& cn, const QString& head, const QString& tuple, int rows,
                const std::function<QVariantList(int)>& row)
{
    // The batch's bounds: at most 500 rows and 30,000 values a statement (on
    // SQLite at most the handle's number of variables), counted by columns.
    const int columns = int(tuple.count(u',')) + 1;
    int maxValues = 30000;
    // The -1 asks SQLite for the current limit without changing it.
    if (cn.backend() == ado::Backend::SQLite)
        maxValues = std::min(maxValues, sqlite3_limit(cn.sqliteHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    // With 30,000 values, 40 columns would allow 750 rows and are held to 500, while 100 columns
    // give 300. The lower bound of 1 keeps the loop below moving forward even for a tuple wider
    // than the limit. 1,200 rows at 500 a statement go out as 500, 500 and 200; no rows send
    // nothing.
    const int perStatement = std::max(1, std::min(500, maxValues / columns));
    for (int first = 0; first < rows; first += perStatement) {
        const int last = std::min(rows, first + perStatement);
        QString sql = head;
        QVariantList values;
        for (int i = first; i < last; ++i) {
            sql += (i > first ? QStringLiteral(", ") : QString()) + tuple;
            // Appends the row's values one by one to the flat list, so they must come in the order
            // of the tuple's placeholders.
            values += row(i);
        }
        cn.run(sql, values);
    }
}

void keptSelect(ado::Connection& cn, const QString& sql, const QVariantList& values,
                const std::function<void(QSqlQuery&)>& read)
{
    QSqlQuery q = cn.run(sql, values);
    read(q);
    // The query is handed over here, so the callback must take what it needs and keep no reference
    // to it.
    ado::recycleQuery(cn, std::move(q));
}

QString nextValuesStatement(ado::Connection& cn, const char* sequence)
{
    // Both forms yield one row per id. For 3, the recursive count starts at 1, adds 2 and 3, and
    // stops because 3 < 3 is false. It gives its first row before testing the bound, so the number
    // must be at least 1. The cast settles the parameter's type, as generate_series exists for
    // several.
    return cn.backend() == ado::Backend::PostgreSQL
               ? QStringLiteral("Select %1.NextVal From generate_series(1, CAST(? AS INTEGER))").arg(QLatin1String(sequence))
               : QStringLiteral("With Recursive Counted (N) As (Select 1 Union All Select N + 1 From Counted"
                                " Where N < ?) Select %1.NextVal From Counted")
                     .arg(QLatin1String(sequence));
}

std::vector<int> nextValues(ado::Connection& cn, const char* sequence, int n)
{
    std::vector<int> values;
    keptSelect(cn, nextValuesStatement(cn, sequence), {n}, [&](QSqlQuery& q) {
        while (q.next())
            values.push_back(q.value(0).toInt());
    });
    return values;
}

int nextValue(ado::Connection& cn, const char* sequence)
{
    // Stays 0 when the query gives no row.
    int value = 0;
    keptSelect(cn, QStringLiteral("Select %1.NextVal From Dual").arg(QLatin1String(sequence)), {}, [&](QSqlQuery& q) {
        if (q.next())
            value = q.value(0).toInt();
    });
    return value;
}

namespace {
// Every value of every row of a query that ran, copied (room for
// `expected` rows made first).
std::vector<QVariant> copiedValues(QSqlQuery& q, size_t expected)
{
    const int n = q.record().count();
    std::vector<QVariant> copied;
    // The expected count only saves reallocations; a result with more rows is still copied whole.
    copied.reserve(expected * size_t(n));
    while (q.next())
        for (int i = 0; i < n; ++i)
            copied.push_back(q.value(i));
    return copied;
}

// The same; the number of rows.
qint64 copiedRows(QSqlQuery& q, size_t expected)
{
    const int n = q.record().count();
    // A statement without result columns would otherwise divide by zero. Eight values over four
    // columns are two rows.
    return n == 0 ? 0 : qint64(copiedValues(q, expected).size() / size_t(n));
}

// The rows of a query that ran, added to those of the statements before
// it, which one grid shows together: the first one's columns (`columns`
// is -1 until then); shorter rows are filled up, longer ones cut.
void appendRows(QSqlQuery& q, int& columns, std::vector<QVariant>& copied, size_t expected)
{
    const int n = q.record().count();
    // The first statement fixes the width for all that follow, so the vector keeps whole rows.
    // After one of 3 columns, a row of 2 gets an empty value added and a row of 5 loses its last
    // two.
    if (columns < 0) {
        columns = n;
        copied.reserve(expected * size_t(n));
    }
    while (q.next())
        for (int i = 0; i < columns; ++i)
            copied.push_back(i < n ? q.value(i) : QVariant());
}
} // namespace

qint64 bareRows(ado::Connection& cn, const QString& sql, const QVariantList& values, size_t expected)
{
    QSqlQuery q(cn.database());
    // Has to be set before the query runs to take effect. The result of prepare is not looked at,
    // because a statement that could not be prepared also fails in exec and gives -1.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(cn.bindValue(v));
    return q.exec() ? copiedRows(q, expected) : -1;
}

qint64 countRows(ado::Connection& cn, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(cn.database());
    // The statement becomes a subquery, so it must be a single Select without a closing semicolon.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM (%1) counted").arg(sql));
    for (const QVariant& v : values)
        q.addBindValue(cn.bindValue(v));
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

QSqlQuery keptBareQuery(ado::Connection& cn, const QString& sql)
{
    QSqlQuery q(cn.database());
    // Forward-only makes Qt's PostgreSQL driver fetch row by row, so it is left off there to get
    // the result in one piece.
    q.setForwardOnly(cn.backend() != ado::Backend::PostgreSQL);
    q.prepare(sql);
    return q;
}

namespace {
// A kept query run again with these values bound in place of the last ones.
bool runKept(ado::Connection& cn, QSqlQuery& query, const QVariantList& values)
{
    // Positions count from 0. A placeholder that gets no new value keeps the one from the run
    // before, so the list must cover them all.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, cn.bindValue(values[i]));
    return query.exec();
}
} // namespace

qint64 keptBareRows(ado::Connection& cn, QSqlQuery& query, const QVariantList& values, size_t expected)
{
    return runKept(cn, query, values) ? copiedRows(query, expected) : -1;
}

qint64 keptBareGrid(ado::Connection& cn, QSqlQuery& query, const QVariantList& values, const QSize& size, size_t expected)
{
    if (!runKept(cn, query, values))
        return -1;
    std::vector<QVariant> copied;
    int columns = -1;
    appendRows(query, columns, copied, expected);
    // Ends the result but keeps the statement prepared for the next run; the values are already
    // copied, so painting does not need it.
    query.finish();
    CopiedRows model(std::move(copied), std::max(columns, 0));
    return bareView(model, size);
}

qint64 KeptBareStatements::rows(const std::vector<BareStatement>& statements, size_t expected)
{
    qint64 rows = 0;
    for (const BareStatement& st : statements) {
        // Queries are found by their text alone, so two entries with the same text and different
        // values share one prepared query. That works because each run's rows are copied before
        // the next run binds its values.
        auto it = m_queries.find(st.sql);
        if (it == m_queries.end())
            it = m_queries.emplace(st.sql, keptBareQuery(m_cn, st.sql)).first;
        const qint64 n = keptBareRows(m_cn, it->second, st.values, expected);
        if (n < 0)
            return -1;
        rows += n;
    }
    return rows;
}

BareSearch::BareSearch(ado::Connection& cn, const QString& sql, const QSize& size) : BareSearch(cn, {{sql, {}}}, size) {}

BareSearch::BareSearch(ado::Connection& cn, const std::vector<BareStatement>& statements, const QSize& size)
    : m_cn(cn), m_view(std::make_unique<QTableView>())
{
    for (const BareStatement& st : statements) {
        m_queries.push_back(keptBareQuery(cn, st.sql));
        m_values.push_back(st.values);
    }
    m_view->resize(size);
    // The empty view is shown and painted once here, so its first appearance does not fall into a
    // search.
    showPainted(*m_view);
}

// Defined here because the header only declares QTableView, and destroying the unique_ptr needs
// the complete type.
BareSearch::~BareSearch() = default;

// One list of values fits just one statement; with several, runAll answers -1 without running any.
qint64 BareSearch::run(const QVariantList& values, size_t expected) { return runAll({values}, expected); }

qint64 BareSearch::run(size_t expected) { return runAll(m_values, expected); }

qint64 BareSearch::runAll(const std::vector<QVariantList>& values, size_t expected)
{
    if (values.size() != m_queries.size())
        return -1;
    std::vector<QVariant> copied;
    int columns = -1;
    for (size_t k = 0; k < m_queries.size(); ++k) {
        QSqlQuery& q = m_queries[k];
        // A failure returns before the view is touched, so it goes on showing the last search's
        // rows.
        if (!runKept(m_cn, q, values[k]))
            return -1;
        appendRows(q, columns, copied, expected);
        q.finish();
    }
    auto rows = std::make_unique<CopiedRows>(std::move(copied), std::max(columns, 0));
    // The view does not own its model. It must be given the new one before the assignment below
    // deletes the old one, which it would otherwise still be showing.
    m_view->setModel(rows.get());
    m_rows = std::move(rows);
    showPainted(*m_view);
    return m_rows->rowCount();
}

qint64 bareGrid(ado::Connection& cn, const std::vector<BareStatement>& statements, const QSize& size, size_t expected)
{
    std::vector<QVariant> copied;
    int columns = -1;
    for (const BareStatement& st : statements) {
        // A fresh query for each statement, prepared again at every call, unlike the kept ones of
        // BareSearch.
        QSqlQuery q(cn.database());
        q.setForwardOnly(true);
        q.prepare(st.sql);
        for (const QVariant& v : st.values)
            q.addBindValue(cn.bindValue(v));
        if (!q.exec())
            return -1;
        appendRows(q, columns, copied, expected);
    }
    CopiedRows model(std::move(copied), std::max(columns, 0));
    return bareView(model, size);
}

qint64 bareGrid(ado::Connection& cn, const QString& sql, const QVariantList& values, const QSize& size, size_t expected)
{
    return bareGrid(cn, {{sql, values}}, size, expected);
}

qint64 bareRows(ado::Connection& cn, const std::vector<BareStatement>& statements, size_t expected)
{
    qint64 rows = 0;
    for (const BareStatement& st : statements) {
        const qint64 n = bareRows(cn, st.sql, st.values, expected);
        if (n < 0)
            return -1;
        rows += n;
    }
    return rows;
}

std::unique_ptr<QSqlQueryModel> keptModel(ado::Connection& cn, const QString& sql, const QVariantList& values)
{
    // Not set to forward-only, because QSqlQueryModel needs a query it can move about in.
    QSqlQuery q(cn.database());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(cn.bindValue(v));
    if (!q.exec())
        return nullptr;
    auto model = std::make_unique<QSqlQueryModel>();
    model->setQuery(std::move(q));
    // Where the driver cannot tell the size of a result, as on SQLite, the model loads rows in
    // blocks and rowCount covers only those loaded; the loop brings in the rest.
    while (model->canFetchMore())
        model->fetchMore();
    return model;
}

qint64 bareView(QAbstractItemModel& model, const QSize& size)
{
    QTableView view;
    view.resize(size);
    view.setModel(&model);
    showPainted(view);
    return model.rowCount();
}

qint64 bareView(ado::Connection& cn, const QString& sql, const QVariantList& values, const QSize& size)
{
    const std::unique_ptr<QSqlQueryModel> model = keptModel(cn, sql, values);
    return model ? bareView(*model, size) : -1;
}

void sideBySideSearch(benchmark::State& state, qint64 rows, const std::function<qint64()>& window,
                      const std::function<qint64()>& bare)
{
    // The returned function refers to f instead of copying it. This holds because window and bare
    // are this function's parameters and outlive the call to sideBySide.
    const auto side = [rows](const std::function<qint64()>& f) {
        return [rows, &f](Span& span) {
            qint64 found = -1;
            span.time([&] {
                found = f();
                return true;
            });
            // Checked outside the timed part. A failed search gives -1, which can never equal a
            // real row count, so failures and wrong counts end in the same message.
            return found == rows || span.fail("the search failed or found " + std::to_string(found) + " rows, not "
                                              + std::to_string(rows));
        };
    };
    sideBySide(state, side(window), side(bare));
    state.counters["rows"] = double(rows);
}

void pairedSearch(benchmark::State& state, qint64 rows, const std::function<qint64()>& window,
                  const std::function<qint64()>& bare)
{
    Paired paired;
    for (auto _ : state) {
        const bool ok = paired.iteration(state, [&](int way) {
            qint64 found = -1;
            paired.time(way, [&] {
                // Way 0 is the window and the other way the bare statements; the count is compared
                // only after the clock has stopped.
                found = way == 0 ? window() : bare();
                return true;
            });
            return found == rows;
        });
        if (!ok) {
            state.SkipWithError("a search failed or the counts differ");
            break;
        }
    }
    paired.finish(state);
    state.counters["rows"] = double(rows);
}

} // namespace ldxbench
