/*
 * Gives each test a database of its own, as a file in a temporary folder or as a database on a
 * PostgreSQL cluster named by environment variables. makeDatabase copies a prepared template; on
 * PostgreSQL that template is first built from the database tool when the cluster lacks it, and
 * its name is remembered for the process. The statements a test runs then share one helper
 * connection, opened at first use. The destructor closes that connection before it drops the
 * database, and the folder goes last. Failures are reported to the running test and not thrown.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include "platform/base/Money.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <unistd.h>

namespace ldxtest {

namespace {

// Unset and empty variables both come back as an empty string, so callers test with isEmpty().
QString env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? QString::fromLocal8Bit(v) : QString();
}

// Runs `work` (a query on the cluster's maintenance database -> success) on
// a connection of its own; `error` gets the text of a failure.
template <class Work>
bool withMaintenanceDb(QString* error, Work work)
{
    // Each call gets its own connection name, since addDatabase under a name in use would replace
    // that connection.
    static QAtomicInt counter;
    const QString conn = QStringLiteral("ldxtest_admin_%1").arg(counter.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The inner block ends the life of the handle and the query before removeDatabase, which
        // warns and breaks queries when a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(env("LDX_TEST_PGHOST"));
        db.setPort(env("LDX_TEST_PGPORT").toInt());
        db.setUserName(env("LDX_TEST_PGUSER"));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = work(q);
            // A text that `work` has already put in the error, such as the tool's output, is kept;
            // the query's own error fills it only when it is empty.
            if (!ok && error->isEmpty())
                *error = q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// Runs one statement on the cluster's maintenance database.
bool adminExec(const QString& sql, QString* error)
{
    return withMaintenanceDb(error, [&](QSqlQuery& q) { return q.exec(sql); });
}

const char* contentsName(Contents contents)
{
    // Everything but Demo maps to "schema", Empty included, so makeDatabase takes a separate path
    // for Empty before it picks a template.
    return contents == Contents::Demo ? "demo" : "schema";
}

// The SQLite template of the contents, made by ldx-db at build time.
QString templateFile(Contents contents)
{
    return QStringLiteral(LDX_TEST_TEMPLATE_DIR "/%1.db").arg(QLatin1String(contentsName(contents)));
}

// Runs the database tool; false (with its output in `error`) when it fails.
bool runTool(const QStringList& args, QString* error)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(LDX_DB_TOOL), args);
    // Waits up to 300000 ms, five minutes. A tool that cannot start also ends here, because
    // waitForFinished then returns false.
    if (!tool.waitForFinished(300000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QStringLiteral("ldx-db %1 failed: %2").arg(args.join(u' '), QString::fromLocal8Bit(tool.readAll()));
        return false;
    }
    return true;
}

// The PostgreSQL template database of the contents: built once per cluster by
// the first process that asks (under an advisory lock, so parallel test
// processes wait for it), then reused. Its name carries a hash of the SQLite
// template, so a changed schema gets a new template.
QString postgresTemplate(Contents contents, QString* error)
{
    // The lock and the table serve the threads of this process; the advisory lock below serves
    // other processes. Only a success is entered in the table, so a failed build is tried again at
    // the next call.
    static QMutex mutex;
    static QHash<int, QString> known;
    QMutexLocker lock(&mutex);
    if (known.contains(int(contents)))
        return known.value(int(contents));

    QFile file(templateFile(contents));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the template %1 is missing (build ldx-db first)").arg(file.fileName());
        return {};
    }
    // The first 12 hex digits of the hash end the name, as in ldxt_tpl_demo_0123456789ab.
    // Lower-case letters, digits and underscores need no quoting in the statements below.
    const QString name = QStringLiteral("ldxt_tpl_%1_%2")
                             .arg(QLatin1String(contentsName(contents)),
                                  QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                                          .toHex()
                                                          .left(12)));
    const bool ok = withMaintenanceDb(error, [&](QSqlQuery& q) {
        // The lock belongs to this session, so it must be taken, held during the build and
        // released on the same connection. If the process dies, the server frees it with the
        // session.
        if (!q.exec(QStringLiteral("SELECT pg_advisory_lock(7340501)")))
            return false;
        // `built` first says that the lookup ran; with no row found it goes on to say whether the
        // build worked. A process that waited for the lock finds the row here and skips the build.
        bool built = q.exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name));
        if (built && !q.next()) {
            // The template is filled under a second name and renamed as the last step, so a build
            // broken off halfway never carries the final name. What such a build left behind is
            // dropped first.
            const QString building = name + QStringLiteral("_build");
            built = q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building))
                    && runTool({QLatin1String(contents == Contents::Demo ? "demo" : "create"),
                                QStringLiteral("--postgresql"),
                                QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                                    .arg(env("LDX_TEST_PGHOST"), env("LDX_TEST_PGPORT"), env("LDX_TEST_PGUSER"),
                                         building)},
                               error)
                    && q.exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, name));
        }
        // The error is read before the unlock, since running another statement on the same query
        // replaces its last error.
        if (!built && error->isEmpty())
            *error = q.lastError().text();
        q.exec(QStringLiteral("SELECT pg_advisory_unlock(7340501)"));
        return built;
    });
    if (!ok)
        return {};
    known.insert(int(contents), name);
    return name;
}

// Brings a value into a form both back ends take: invalid or null becomes a null of string type,
// Money becomes text, true becomes 1. A date gets midnight added, so 5 March 2024 is bound as
// "2024-03-05 00:00:00", the same shape as a date with time.
QVariant boundValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

} // namespace

// Looks at the port setting alone and does not connect; a cluster that is down shows up later as a
// failure in makeDatabase.
bool postgresAvailable()
{
    return !env("LDX_TEST_PGPORT").isEmpty();
}

// SQLite is in the list on every run, so suites built from it have at least one case without a
// cluster.
std::vector<Backend> backends()
{
    std::vector<Backend> list{Backend::SQLite};
    if (postgresAvailable())
        list.push_back(Backend::PostgreSQL);
    return list;
}

std::string backendName(Backend backend)
{
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// Returns null after reporting a failure to the test, so callers must check the pointer before
// using it.
std::unique_ptr<TestDatabase> makeDatabase(Backend backend, Contents contents)
{
    std::unique_ptr<TestDatabase> db(new TestDatabase);
    db->m_backend = backend;
    db->m_contents = contents;
    // PostgreSQL tests get the folder too, for workFolder() and the connections file. It is
    // deleted with the object, and the SQLite file in it.
    db->m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ldxtest-XXXXXX"));
    if (!db->m_dir->isValid()) {
        ADD_FAILURE() << "cannot create a temporary folder";
        return nullptr;
    }
    if (backend == Backend::SQLite) {
        db->m_name = db->m_dir->filePath(QStringLiteral("test.db"));
        // An empty database is an empty file (the data layer opens existing files only).
        if (contents == Contents::Empty ? !QFile(db->m_name).open(QIODevice::WriteOnly)
                                        : !QFile::copy(templateFile(contents), db->m_name)) {
            ADD_FAILURE() << "cannot copy the template " << templateFile(contents).toStdString();
            return nullptr;
        }
        return db;
    }
    if (!postgresAvailable()) {
        ADD_FAILURE() << "PostgreSQL test settings are not exported (run ./run test)";
        return nullptr;
    }
    db->m_host = env("LDX_TEST_PGHOST");
    db->m_port = env("LDX_TEST_PGPORT").toInt();
    db->m_user = env("LDX_TEST_PGUSER");
    // The process number and 12 random hex digits keep parallel tests apart, as in
    // ldxt_4711_0123456789ab. The name is set before the database exists, so the destructor may
    // run its drop after a failed creation; IF EXISTS lets that pass.
    db->m_name = QStringLiteral("ldxt_%1_%2")
                     .arg(::getpid())
                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    QString error;
    // An empty database is copied from template0, the server's untouched template, so nothing
    // added to template1 gets in.
    QString source = QStringLiteral("template0");
    if (contents != Contents::Empty) {
        source = postgresTemplate(contents, &error);
        if (source.isEmpty()) {
            ADD_FAILURE() << "cannot build the PostgreSQL template: " << error.toStdString();
            return nullptr;
        }
    }
    // The server copies the template as a whole, without running the schema again. It refuses
    // while another session is connected to the template, so do not open connections to one.
    if (!adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db->m_name, source), &error)) {
        ADD_FAILURE() << "CREATE DATABASE failed: " << error.toStdString();
        return nullptr;
    }
    return db;
}

TestDatabase::~TestDatabase()
{
    if (!m_helperConnection.isEmpty()) {
        // The `false` fetches the connection without opening it again. The handle is a temporary
        // that is gone before the next line removes the connection.
        QSqlDatabase::database(m_helperConnection, false).close();
        QSqlDatabase::removeDatabase(m_helperConnection);
    }
    if (m_backend == Backend::PostgreSQL && !m_name.isEmpty()) {
        QString error;
        // FORCE ends sessions the test left open, which would otherwise block the drop. The error
        // is not reported.
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), &error);
    }
}

QString TestDatabase::connectionInfo() const
{
    if (m_backend == Backend::SQLite)
        return m_name;
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4").arg(m_host).arg(m_port).arg(m_user, m_name);
}

QString TestDatabase::workFolder() const { return m_dir->path(); }

QString TestDatabase::openQtConnection(const QString& connectionName) const
{
    // A name already in use would have its connection replaced. The caller removes the connection
    // when done with it, after its own queries and handles are gone, and uses it in the thread
    // that opened it.
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_backend == Backend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), connectionName);
    db.setDatabaseName(m_name);
    if (m_backend == Backend::PostgreSQL) {
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_user);
    }
    if (!db.open())
        ADD_FAILURE() << "cannot open test database: " << db.lastError().text().toStdString();
    // The name is returned even when opening failed; the test has been marked as failed by then,
    // but it runs on.
    return connectionName;
}

// The file name is fixed, so a second call replaces the section written by the first.
QString TestDatabase::writeConnectionsFile(const QString& alias) const
{
    const QString path = m_dir->filePath(QStringLiteral("connections.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    QString text = QStringLiteral("[%1]\n").arg(alias);
    if (m_backend == Backend::SQLite)
        text += QStringLiteral("driver=sqlite\npath=%1\n").arg(m_name);
    else
        text += QStringLiteral("driver=postgresql\nhost=%1\nport=%2\ndbname=%3\n").arg(m_host).arg(m_port).arg(m_name);
    f.write(text.toUtf8());
    return path;
}

QString TestDatabase::tableName(const QString& qualified) const
{
    // PostgreSQL keeps the schema as it is. SQLite gets flat names: "KVN.Control" becomes
    // "Control" and "VOLMAR.KRTPAR" becomes "VOLMAR_KRTPAR". The schema is compared in upper case,
    // so "kvn.Users" gives "Users"; a name without a dot is unchanged.
    const qsizetype dot = qualified.indexOf(u'.');
    if (m_backend == Backend::PostgreSQL || dot < 0)
        return qualified;
    const QString schema = qualified.left(dot).toUpper();
    return schema == u"KVN" ? qualified.mid(dot + 1) : schema + u'_' + qualified.mid(dot + 1);
}

QString TestDatabase::helperConnection() const
{
    // Opened at the first statement and kept until the destructor. The counter is shared by all
    // objects in the process, so two databases alive at once do not take each other's connection.
    if (m_helperConnection.isEmpty()) {
        static QAtomicInt counter;
        m_helperConnection = openQtConnection(QStringLiteral("ldxtest_helper_%1").arg(counter.fetchAndAddRelaxed(1)));
    }
    return m_helperConnection;
}

// Binds the values in order to the ? marks. The text goes out as given, so table names in it must
// have passed through tableName() already.
void TestDatabase::exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(QSqlDatabase::database(helperConnection()));
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(boundValue(v));
    // Skips running a statement that failed to prepare, so the message below shows the first
    // error.
    ok = ok && q.exec();
    if (!ok)
        ADD_FAILURE() << "statement failed: " << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

void TestDatabase::execDdl(const QString& sql) const
{
    // Runs the text without preparing it, because PostgreSQL's PREPARE does not take DDL such as
    // CREATE TABLE.
    QSqlQuery q(QSqlDatabase::database(helperConnection()));
    if (!q.exec(sql))
        ADD_FAILURE() << "statement failed: " << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

QVariant TestDatabase::scalar(const QString& sql, const QVariantList& values) const
{
    QSqlQuery q(QSqlDatabase::database(helperConnection()));
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(boundValue(v));
    ok = ok && q.exec();
    if (!ok) {
        ADD_FAILURE() << "query failed: " << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        return {};
    }
    // The first column of the first row; further rows are ignored. No row gives an invalid
    // variant, as a failed query does, but the failed query also marks the test.
    return q.next() ? q.value(0) : QVariant();
}

void TestDatabase::insertRow(const QString& table, const QVariantMap& values) const
{
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    // keys() and values() of a map both follow the key order, so each value meets its own column.
    // Two entries give "(?,?)".
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(tableName(table), values.keys().join(u','), marks.join(u',')),
         values.values());
}

void TestDatabase::addCompany(const QString& company, const QString& name, int userId) const
{
    // Two digits with a leading zero: 2005 gives "05", 2025 gives "25" and so the order number
    // "25000000".
    const QString year = QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QChar(u'0'));
    insertRow(QStringLiteral("KVN.Control"),
              {{QStringLiteral("Company"), company},
               {QStringLiteral("Order_Number"), year + QStringLiteral("000000")},
               {QStringLiteral("Invoice_Number"), QStringLiteral("000000")},
               {QStringLiteral("PO_Number"), year + QStringLiteral("000000")},
               {QStringLiteral("Return_Number"), QStringLiteral("000000")},
               {QStringLiteral("Product_Code_Type"), 1},
               {QStringLiteral("Product_Code_Max"), 10},
               {QStringLiteral("Ledger1_Cust_Supp"), 1},
               {QStringLiteral("Ledger7_Cust_Supp"), 2},
               {QStringLiteral("Country_Code"), QStringLiteral("DE")}});
    insertRow(QStringLiteral("VOLMAR.KRTG01"),
              {{QStringLiteral("G01_DBKey"), company + QStringLiteral("000000000")},
               {QStringLiteral("Account_Name"), name},
               {QStringLiteral("Name_Address"), name},
               {QStringLiteral("Country"), QStringLiteral("DE")},
               {QStringLiteral("Status"), 1},
               {QStringLiteral("Currency_Code"), QStringLiteral("00")}});
    // Company record: decimal point '1' at 47, currency at 50-52, date format at 58.
    QString data(66, u' ');
    // Removes as many blanks as it puts in, at most 24, so the record keeps its 66 characters and
    // the later positions hold. Those count from 1 in the comment above and from 0 in the calls:
    // 47 is index 46.
    data.replace(0, qMin<qsizetype>(name.size(), 24), name.left(24));
    data.replace(46, 1, QStringLiteral("1"));
    data.replace(49, 3, QStringLiteral("EUR"));
    data.replace(57, 1, QStringLiteral("E"));
    insertRow(QStringLiteral("VOLMAR.KRTPAR"),
              {{QStringLiteral("PAR_DBKEY"), u'0' + company + QStringLiteral("90000000")}, {QStringLiteral("PAR_DATA"), data}});
    insertRow(QStringLiteral("VOLMAR.KRTPAR"), {{QStringLiteral("PAR_DBKEY"), u'0' + company + QStringLiteral("T40ADM00")},
                                                {QStringLiteral("PAR_DATA"), QStringLiteral("Administrator").leftJustified(30)}});
    QVariantMap user{{QStringLiteral("User_Id"), userId},
                     {QStringLiteral("Company"), company},
                     {QStringLiteral("QLA_USER_ID"), QStringLiteral("ADM")},
                     {QStringLiteral("Status"), 1},
                     {QStringLiteral("CREDIT_HOLD_OVERRIDE"), 1}};
    // Each listed right is set to 1 in the same row. A right column added to the table later stays
    // at its default until it is listed here.
    for (const char* right :
         {"MAINTAIN_ORDERS", "MAINTAIN_RETURNS", "MAINTAIN_CUSTOMERS", "MAINTAIN_CUST_REG", "MAINTAIN_PURCHASES",
          "MAINTAIN_SUPPLIERS", "MAINTAIN_SUPP_REG", "MAINTAIN_STK_MOVES", "MAINTAIN_STK_VALUE", "MAINTAIN_STK_COUNT",
          "MAINTAIN_PRODUCTS", "MAINTAIN_SO_PRICES", "MAINTAIN_PO_PRICES", "MAINTAIN_PROD_GRPS", "MAINTAIN_PICK_GRPS",
          "MAINTAIN_BUYERS", "MAINTAIN_WAREHOUSES", "MAINTAIN_CONTROL", "MAINTAIN_FREIGHT", "MAINTAIN_PRICE_BANDS"})
        user.insert(QLatin1String(right), 1);
    insertRow(QStringLiteral("KVN.Users"), user);
}

} // namespace ldxtest
