/*
 * Opens the session's database connection, reports failures to open it, and runs the reads,
 * statements and recordset restores that go through it. OpenConnection rewrites the connection
 * string, applies the stored login and notes the own schema; when the open itself fails it leaves
 * the error in g_lastError, which ShowConnectionError uses for its message. The reading routines
 * fall back to the shared connection when none is passed, whereas ExecuteSQL insists on one.
 * IsSQLServer settles the dialect, the interface names and the scale of amounts from the shared
 * connection, so that connection must be in place before any of these is asked for.
 */
#include "core/modDatabase.h"

#include "core/modTrace.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/LoginStore.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetShape.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>

namespace modDatabase {

namespace {

const QString kProgramTitle = QStringLiteral("QLA-LDX");
const QString kBreak = QStringLiteral("\r\n");

// Empty until OpenConnection or SetOwnSchema fills it. A connection string that names neither
// known provider leaves the former value in place.
QString g_ownSchema;
// The error of the last failed open, for the standard connection message.
LdxError g_lastError(0, QString(), QString());

// Traced before the dialog is requested, so the text is on record even if showing the message
// fails.
void showCritical(const QString& text)
{
    modTrace::Trace(text);
    MessageRoutine::Request request;
    request.prompt = text;
    request.style = MessageRoutine::Critical;
    request.title = kProgramTitle;
    MessageRoutine::show(request);
}

// The result is false on every call, which lets OpenConnection report a reason and leave in one
// statement.
bool failStart(const QString& reason)
{
    showCritical(QStringLiteral("Unable to start ") + kProgramTitle + QStringLiteral(".") + kBreak + kBreak + reason);
    return false;
}

// Puts the shaping provider in front and turns the real one into its data provider:
// "Provider=MSDAORA;Data Source=X" becomes "Provider=MSDataShape;Data Provider=MSDAORA;Data
// Source=X". The replacement must come before the new prefix is added, or the prefix would be
// renamed as well.
QString replaceProviderKeys(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("Provider="), QStringLiteral("Data Provider="), Qt::CaseInsensitive);
    return QStringLiteral("Provider=MSDataShape;") + result;
}

// Counts in nanoseconds so that short statements do not show as zero: 2,500,000 ns gives 0.0025 s.
float elapsedSeconds(const QElapsedTimer& timer)
{
    return float(timer.nsecsElapsed() / 1e9);
}

// An empty member means that the name has not been decided yet; keptName fills each one
// separately.
struct InterfaceNames {
    QString schema, invoiceHeader, invoiceDetail, invoiceTotals, grniDetail, grniProduct, grniFreight;
};

InterfaceNames& interfaceNames()
{
    static InterfaceNames names;
    return names;
}

// The server is asked only while the slot is empty, so a later connection to another kind of
// server does not change a name already given out. If IsSQLServer throws, the slot stays empty and
// the next request tries again.
QString keptName(QString& slot, const char* sqlServer, const char* oracle)
{
    if (slot.isEmpty())
        slot = QString::fromLatin1(IsSQLServer() ? sqlServer : oracle);
    return slot;
}

} // namespace

const QString& OwnSchema()
{
    return g_ownSchema;
}

void SetOwnSchema(const QString& schema)
{
    g_ownSchema = schema;
}

// Steps run in a fixed order: close the old connection, rewrite the string, check the source, set
// the login, open. A false result still leaves the new, unopened connection in the variable, so
// callers must go by the result and not by the pointer.
bool OpenConnection(std::unique_ptr<ado::Connection>& connection, const QString& connectionString)
{
    if (connection && connection->State() != ado::adStateClosed)
        connection->Close();
    connection = std::make_unique<ado::Connection>();

    QString text = connectionString;
    // The provider is matched in exactly this spelling. A string spelled otherwise is passed on as
    // it stands, without the shaping provider and without a change of own schema.
    if (text.contains(QStringLiteral("Provider=MSDAORA"), Qt::CaseSensitive)) {
        text = replaceProviderKeys(text);
        g_ownSchema = QStringLiteral("KVN");
    } else if (text.contains(QStringLiteral("Provider=SQLOLEDB"), Qt::CaseSensitive)) {
        // Each underscore in the string becomes a space, in values as well as in keywords:
        // "Initial_Catalog=Main_Data" is read as "Initial Catalog=Main Data".
        text.replace(u'_', u' ');
        text = replaceProviderKeys(text);
        g_ownSchema = QStringLiteral("LDX");
    }
    connection->setConnectionString(text);
    const QString provider = connection->Provider();
    // Rewritten strings go to the else branch, as does a string that named MSDataShape itself. The
    // others are opened with whatever login they carry, and only SQLOLEDB among them is checked,
    // for its catalog.
    if (provider != QLatin1String("MSDataShape")) {
        if (provider == QLatin1String("SQLOLEDB") && connection->Properties(QStringLiteral("Initial Catalog")).isEmpty())
            return failStart(QStringLiteral("Initial Catalog not specified."));
    } else {
        if (connection->Properties(QStringLiteral("Data Source")).isEmpty())
            return failStart(QStringLiteral("Data Source not specified."));
        try {
            const bool sqlServer = connection->Properties(QStringLiteral("Data Provider"))
                                       .compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0;
            // The data provider chooses which stored login applies. An empty user or password is
            // not set, so the value from the connection string, if there is one, stays in force.
            // Both must be set before Open, which uses them to log in.
            const ado::DatabaseLogin login =
                sqlServer ? ado::LoginStore::sqlServerLogin() : ado::LoginStore::oracleLogin();
            if (!login.userId.isEmpty())
                connection->setProperties(QStringLiteral("User Id"), login.userId);
            if (!login.password.isEmpty())
                connection->setProperties(QStringLiteral("Password"), login.password);
        } catch (const LdxError& e) {
            return failStart(e.description());
        }
    }
    try {
        connection->Open();
    } catch (const LdxError& e) {
        // Kept before the message is built, because ShowConnectionError falls back on this error
        // when the connection's own error list is empty.
        g_lastError = e;
        QString message;
        ShowConnectionError(message, connection.get());
        return false;
    }
    // Recordsets take their cursor location from the connection they are opened on, so this has to
    // be set before the first one is opened.
    connection->setCursorLocation(ado::adUseClient);
    return true;
}

// A text passed in is shown unchanged; an empty one is filled with the message built here, so the
// caller gets the wording back. The message depends on how far the attempt came: no connection
// object, a connection that is open all the same, or one that did not open, where catalog, source
// or provider are named.
void ShowConnectionError(QString& text, ado::Connection* connection)
{
    if (text.isEmpty()) {
        const QString head = QStringLiteral("Unable to initiate connection to the database at this time.");
        if (!connection) {
            text = head + kBreak + kBreak
                   + QStringLiteral("Failed to create a connection object.  Microsoft Data Access Components "
                                    "version 2.5 or newer may not be installed on your machine.");
        } else if (connection->State() == ado::adStateOpen) {
            text = head + kBreak + kBreak + QStringLiteral("Error '") + QString::number(g_lastError.number())
                   + QStringLiteral("':  ") + g_lastError.description();
        } else {
            const QString provider = connection->Provider();
            if (provider == QLatin1String("SQLOLEDB"))
                text = QStringLiteral("Unable to connect to the ") + connection->Properties(QStringLiteral("Initial Catalog"))
                       + QStringLiteral(" database on \"") + connection->Properties(QStringLiteral("Data Source"))
                       + QStringLiteral("\".") + kBreak + kBreak;
            else if (!provider.startsWith(QLatin1String("MSDataShape")))
                text = QStringLiteral("Unable to connect to the ") + provider + QStringLiteral(" database.") + kBreak + kBreak;
            else
                text = QStringLiteral("Unable to connect to the database.") + kBreak
                       + connection->Properties(QStringLiteral("Data Source")) + kBreak + kBreak;
            const ado::Errors& errors = connection->Errors();
            // No entry gives the description in g_lastError and one entry gives its own
            // description, both without a dash.
            if (errors.Count() <= 1) {
                text += errors.Count() == 1 ? errors.Item(0).Description : g_lastError.description();
            } else {
                // Several errors are listed from the last to the first: with three entries the
                // lines show items 2, 1 and 0, and only the final line goes without a break.
                for (int i = errors.Count() - 1; i >= 0; --i) {
                    text += QStringLiteral(" - ") + errors.Item(i).Description;
                    if (i != 0)
                        text += kBreak;
                }
            }
        }
    }
    showCritical(text);
}

namespace {

// True when the statement's markers are all "?", one per value: the values
// bind in their order, as a command's unnamed parameters would.
bool positionalOnly(ado::Connection& cn, const QString& sql, qsizetype count)
{
    const ado::RewrittenSql& rw = cn.rewrite(sql);
    if (rw.parameterNames.size() != count)
        return false;
    for (const QString& name : rw.parameterNames)
        if (!name.isEmpty())
            return false;
    return true;
}

} // namespace

QVariant DBGetField(const QString& sql, ado::Connection* connection)
{
    return DBGetField(sql, QVariantList(), connection);
}

// Chooses the cheapest way that can run the statement: directly, through a command that arranges
// the values, or through a recordset. The result starts out invalid and stays so when the
// recordset has no row, which is how callers tell "no row" from a NULL. The trace line is written
// only when nothing has thrown.
QVariant DBGetField(const QString& sql, const QVariantList& values, ado::Connection* connection)
{
    QElapsedTimer timer;
    timer.start();
    ado::Connection* cn = connection ? connection : GetSharedConnection();
    QVariant result;
    if (cn && cn->State() == ado::adStateOpen && !ado::isShapeCommand(sql)) {
        // One value: read from the statement's row, without a recordset.
        if (values.isEmpty() || positionalOnly(*cn, sql, values.size())) {
            result = ado::firstFieldValue(*cn, sql, values);
        } else {
            // Reached when the markers are named or their number differs from the number of
            // values. The command is never executed here; it only turns the values into the list
            // that the statement is then run with.
            ado::Command command(cn, sql);
            for (const QVariant& value : values)
                command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
            result = ado::firstFieldValue(*cn, sql, command.boundValues());
        }
    } else {
        // Shape commands need a recordset. A missing or closed connection takes this path too, so
        // it is the open that has to deal with it.
        ado::Recordset rs;
        if (values.isEmpty())
            rs.Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdText);
        else
            OpenWithValues(rs, sql, values, cn);
        // An empty recordset stands at both ends at once, so there is no current row to read a
        // field from.
        if (!rs.BOF() && !rs.Eof())
            result = rs.Fields(0).Value();
        rs.Close();
    }
    modTrace::Trace(QStringLiteral("DBGetField: ") + sql, elapsedSeconds(timer));
    return result;
}

// One statement draws all the values, which saves a round trip for each. A count of 0 or less
// returns before any connection is looked for. The sequence name goes into the SQL text, since an
// identifier cannot be bound, so it must be a plain name; only the count is a parameter. Sequences
// may be used by other sessions meanwhile, so the values rise but need not be consecutive.
QList<qint64> NextSequenceValues(const QString& sequence, int count, ado::Connection* connection)
{
    QList<qint64> values;
    if (count <= 0)
        return values;
    QElapsedTimer timer;
    timer.start();
    ado::Connection* cn = connection ? connection : GetSharedConnection();
    if (!cn)
        throw LdxError(91, QStringLiteral("NextSequenceValues"), QStringLiteral("Object variable or With block variable not set"));
    // PostgreSQL counts the rows out with generate_series; SQLite has no such
    // function built in, a recursive count does the same.
    const QString sql = cn->backend() == ado::Backend::PostgreSQL
                            ? QStringLiteral("Select %1.NextVal From generate_series(1, CAST(? AS INTEGER))").arg(sequence)
                            : QStringLiteral("With Recursive Counted (N) As (Select 1 Union All Select N + 1 From Counted"
                                             " Where N < ?) Select %1.NextVal From Counted")
                                  .arg(sequence);
    const QVariantList drawn = ado::firstFieldValues(*cn, sql, {count});
    values.reserve(drawn.size());
    for (const QVariant& v : drawn)
        values << v.toLongLong();
    // Callers give out the values by position, one per record, so a short or long list is refused
    // instead of being returned.
    if (values.size() != count)
        throw LdxError(LdxError::GeneralError, QStringLiteral("NextSequenceValues"),
                       QStringLiteral("%1 values of %2 were drawn, %3 asked for.").arg(values.size()).arg(sequence).arg(count));
    // The rows come in the order the values were drawn, but nothing promises it.
    std::sort(values.begin(), values.end());
    modTrace::Trace(QStringLiteral("NextSequenceValues: ") + sql, elapsedSeconds(timer));
    return values;
}

// The parameters have no names and are matched to the markers by position, so the order of
// appending must be the order of the values.
void OpenWithValues(ado::Recordset& rs, const QString& sql, const QVariantList& values, ado::Connection* connection)
{
    ado::Command command(connection ? connection : GetSharedConnection(), sql);
    for (const QVariant& value : values)
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    rs.Open(command, ado::adOpenForwardOnly, ado::adLockReadOnly);
}

// Takes no shared connection in place of a null one, so that a write cannot land on a connection
// the caller did not choose. Options of 0 mean plain statement text. A statement that throws
// leaves no trace line.
qint64 ExecuteSQL(ado::Connection* connection, const QString& sql, int options)
{
    QElapsedTimer timer;
    timer.start();
    if (!connection)
        throw LdxError(91, QStringLiteral("ExecuteSQL"), QStringLiteral("Object variable or With block variable not set"));
    const qint64 affected = connection->Execute(sql, options == 0 ? ado::adCmdText : options);
    modTrace::Trace(QStringLiteral("Execute SQL: ") + sql, elapsedSeconds(timer));
    return affected;
}

// An idle recordset returns at once, without running events or touching the pointer. Otherwise
// user input and timers are handled during the wait, so the caller's own state may have changed by
// the time this returns.
void WaitForRecordset(ado::Recordset& rs, bool busyPointer)
{
    const auto busy = [&rs] { return (rs.State() & (ado::adStateExecuting | ado::adStateFetching)) != 0; };
    if (!busy())
        return;
    clsPublic* pub = busyPointer ? GetSharedPublic() : nullptr;
    if (pub)
        pub->SetMousePointer(11);
    // A handler run by the event loop may delete the recordset. The guard then turns null and is
    // tested first, so busy() does not read through a dead reference.
    QPointer<ado::Recordset> guard(&rs);
    while (guard && busy()) {
        QEventLoop loop;
        QObject::connect(&rs, &ado::Recordset::FetchComplete, &loop, &QEventLoop::quit);
        // Asked again after connecting: if the fetch has ended by now, its signal will not come
        // again and the loop would wait for ever.
        if (busy())
            loop.exec();
    }
    if (pub)
        pub->SetMousePointer(-1);
}

namespace {

// Closes the recordset, reopens it as `open` does and resynchronises the
// underlying values on the shared connection.
template <typename Open>
void reopenAndResync(ado::Recordset* rs, Open open)
{
    // A recordset must be closed before it can be opened again. Events are handled while it is
    // closed, so a handler that runs at this point must not count on its rows.
    if (rs->State() != ado::adStateClosed)
        rs->Close();
    QCoreApplication::processEvents();
    open();
    // Resync reads from the server and so needs the active connection first. Only the underlying
    // values are refreshed; the pending changes restored with the recordset survive.
    rs->setActiveConnection(GetSharedConnection());
    rs->Resync(ado::adAffectAll, ado::adResyncUnderlyingValues);
}

} // namespace

void RestoreRecordsetFromStream(ado::Recordset* rs, const QByteArray* stream)
{
    if (!rs || !stream)
        return;
    reopenAndResync(rs, [&] { rs->OpenStream(*stream); });
}

void RestoreRecordsetFromCopy(ado::Recordset* rs, const ado::RecordsetCopy& copy)
{
    if (!rs)
        return;
    reopenAndResync(rs, [&] { rs->OpenCopy(copy); });
}

// The server makes a single pass, so a run of three line breaks shrinks to two, not to one. The
// expression is inserted as it stands and must be valid SQL.
QString SQLRemoveBlankLines(const QString& expression)
{
    return QStringLiteral("Replace(") + expression
           + QStringLiteral(", Chr(13)||Chr(10)||Chr(13)||Chr(10), Chr(13)||Chr(10))");
}

// Reads the property at every call, so the answer follows the shared connection when that is
// replaced. The property is looked for first, so that a connection without it raises an error
// instead of passing for Oracle.
bool IsSQLServer()
{
    ado::Connection* cn = GetSharedConnection();
    if (!cn)
        throw LdxError(91, QStringLiteral("IsSQLServer"), QStringLiteral("Object variable or With block variable not set"));
    if (!cn->hasProperty(QStringLiteral("Data Provider")))
        throw LdxError(ado::errors::adErrItemNotFound, QStringLiteral("IsSQLServer"),
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return cn->Properties(QStringLiteral("Data Provider")).compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0;
}

// Works on the bare text without parsing it, so string literals and names that contain a pattern
// change as well; bound values are out of its reach. "NVL(A, B)||CHR(13)" becomes "ISNULL(A,
// B)+CHAR(13)". No replacement contains one of the search texts, so their order does not matter.
QString ConvertSQLForSQLServer(const QString& sql)
{
    static const std::pair<QString, QString> replacements[] = {
        {QStringLiteral("SUBSTR("), QStringLiteral("SUBSTRING(")},
        {QStringLiteral("NLS_UPPER("), QStringLiteral("UPPER(")},
        {QStringLiteral("||"), QStringLiteral("+")},
        {QStringLiteral("NVL"), QStringLiteral("ISNULL")},
        {QStringLiteral("LENGTH("), QStringLiteral("LEN(")},
        {QStringLiteral("TO_CHAR("), QStringLiteral("CONVERT(varchar,")},
        {QStringLiteral("CHR("), QStringLiteral("CHAR(")},
    };
    QString result = sql;
    for (const auto& [from, to] : replacements)
        result.replace(from, to, Qt::CaseInsensitive);
    return result;
}

QString ConvertSQL(const QString& sql)
{
    return IsSQLServer() ? ConvertSQLForSQLServer(sql) : sql;
}

QString GetInterfaceSchema() { return keptName(interfaceNames().schema, "ZAROV", "KVN"); }
QString GetInvoiceHeaderTable() { return keptName(interfaceNames().invoiceHeader, "TRANS_INV_HEADER", "TRANS_INVOICE_HEADER"); }
QString GetInvoiceDetailTable() { return keptName(interfaceNames().invoiceDetail, "TRANS_INV_DETAIL", "TRANS_INVOICE_DETAIL"); }
QString GetInvoiceTotalsTable() { return keptName(interfaceNames().invoiceTotals, "TRANS_INV_TOTALS", "TRANS_INVOICE_TOTALS"); }
QString GetGRNIDetailTable() { return keptName(interfaceNames().grniDetail, "TRANS_GRN_DETAIL", "TRANS_GRNI_DETAIL"); }
QString GetGRNIProductTable() { return keptName(interfaceNames().grniProduct, "TRANS_GRN_PRODUCT", "TRANS_GRNI_PRODUCT"); }
QString GetGRNIFreightTable() { return keptName(interfaceNames().grniFreight, "TRANS_GRN_FRGHT", "TRANS_GRNI_FREIGHT"); }

// The factor is chosen from the shared connection at each call, unlike the interface names, which
// are kept: 12.34 gives 1234 on SQL Server and stays 12.34 elsewhere.
Money ScaleInterfaceAmount(Money amount)
{
    return IsSQLServer() ? amount * int64_t(100) : amount;
}

} // namespace modDatabase
