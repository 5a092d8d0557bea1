#include "core/modLDXNumbers.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/YearWindow.h"

#include <functional>

namespace modLDX {

namespace {

QString controlUpdate(const QString& assignments)
{
    return QStringLiteral("Update ") + modDatabase::OwnSchema() + QStringLiteral(".Control Set ") + assignments
           + QStringLiteral(" Where Company = ") + modDatabase::SQLQuote(modGetRS::GetRSCompany());
}

ado::Connection* shared()
{
    return modDatabase::GetSharedConnection();
}

std::function<QDateTime()>& clockOverride()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The database's clock, read afresh (not the cached server time): called with
// the Control row locked, so the year is decided by the session that holds it.
int serverYearUnderLock()
{
    QDateTime now;
    if (clockOverride())
        now = clockOverride()();
    else {
        const QVariant v = modDatabase::DBGetField(QStringLiteral("Select SysDate From Dual"));
        now = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                 : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!now.isValid())
        throw LdxError(LdxError::GeneralError, QStringLiteral("modLDX"), QStringLiteral("The database did not give its date."));
    return now.date().year();
}

QString yearDigits(int year)
{
    return QString::number(year % 100).rightJustified(2, u'0');
}

// A counter of an earlier year than the prefix restarts; one of the prefix's
// year or of a later one (a session that decided the year after midnight)
// continues. A counter without year digits restarts.
bool counterYearOlder(const QString& counter, const QString& prefix, int serverYear)
{
    bool ok = false;
    const int digits = counter.left(2).toInt(&ok);
    if (!ok || counter.size() < 2)
        return true;
    return WindowedYear(digits, serverYear) < WindowedYear(prefix.toInt(), serverYear);
}

void requireTransaction(const char* source)
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    if (!cn || !cn->inTransaction())
        throw LdxError(LdxError::GeneralError, QLatin1String(source),
                       QStringLiteral("Document numbers are drawn and the company row is locked only inside a transaction."));
}

// Increment forms (SQL Server and Oracle) of a 6-digit counter. The Oracle
// forms convert explicitly, as PostgreSQL adds no text to number casts. A
// counter at 999999 stays there (and restarts): padding its successor to six
// digits would cut it to a number issued before.
QString sixDigitIncrement(const QString& column, bool sqlServer)
{
    const QString full = QStringLiteral(" = Case When Substr(") + column + QStringLiteral(", 1, 6) = '999999' Then '999999' Else ");
    if (sqlServer)
        return column + full + QStringLiteral("RIGHT(REPLICATE('0', 6) + CAST(CAST(Substr(") + column
               + QStringLiteral(", 1, 6) AS INTEGER) + 1 AS VARCHAR), 6) End");
    return column + full + QStringLiteral("LPad(To_Char(To_Number(Substr(") + column + QStringLiteral(", 1, 6)) + 1), 6, '0') End");
}

QString yearIncrement(const QString& column, bool sqlServer)
{
    if (sqlServer)
        return column + QStringLiteral(" = RIGHT(REPLICATE('0', 2) + Substr(") + column
               + QStringLiteral(", 1, 2), 2) || RIGHT(REPLICATE('0', 6) + CAST(CAST(Substr(") + column
               + QStringLiteral(", 3, 6) AS INTEGER) + 1 AS VARCHAR), 6)");
    return column + QStringLiteral(" = LPad(Substr(") + column + QStringLiteral(", 1, 2), 2, '0') || LPad(To_Char(To_Number(Substr(")
           + column + QStringLiteral(", 3, 6)) + 1), 6, '0')");
}

QString reset(const QString& column, const QString& value, int width, bool sqlServer)
{
    if (sqlServer)
        return column + QStringLiteral(" = RIGHT(REPLICATE('0', ") + QString::number(width) + QStringLiteral(") + '")
               + value + QStringLiteral("', ") + QString::number(width) + u')';
    return column + QStringLiteral(" = LPad('") + value + QStringLiteral("', ") + QString::number(width)
           + QStringLiteral(", '0')");
}

[[noreturn]] void rangeExhausted(const char* source, const QString& what);

// Guards the increment of a year-prefixed counter: at 999999 the increment
// forms would cut the counter and issue a number again.
QString notFull(const QString& column)
{
    return QStringLiteral(" And Substr(") + column + QStringLiteral(", 3, 6) <> '999999'");
}

QString currentValue(const QString& column)
{
    return modDatabase::NullToString(modDatabase::DBGetField(QStringLiteral("Select ") + column + QStringLiteral(" From ")
                                                             + modDatabase::OwnSchema() + QStringLiteral(".Control Where Company = ")
                                                             + modDatabase::SQLQuote(modGetRS::GetRSCompany())))
        .trimmed();
}

void rangeExhausted(const char* source, const QString& what)
{
    throw LdxError(LdxError::GeneralError, QLatin1String(source),
                   QStringLiteral("No more ") + what
                       + QStringLiteral(" numbers can be issued this year: the range up to 999999 is used up."));
}

ado::RecordsetPtr checkedControl(ado::RecordsetPtr rs)
{
    if (rs->BOF() || rs->Eof())
        throw LdxError(ado::errors::adErrNoCurrentRecord, QStringLiteral("Control"),
                       QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return rs;
}

// The cached row read again in place: pending changes of the row (a window
// editing the company's parameters) stay pending.
ado::RecordsetPtr rereadControl()
{
    if (modDatabase::IsSQLServer())
        return checkedControl(modGetRS::GetRS(QStringLiteral("Control"), true, false, ado::adLockBatchOptimistic));
    return checkedControl(modGetRS::ResyncFrom(QStringLiteral("Control"),
                                               modDatabase::ConvertSQL(QStringLiteral("Select * From ") + modDatabase::OwnSchema()
                                                                       + QStringLiteral(".Control Where Company = ")
                                                                       + modDatabase::SQLQuote(modGetRS::GetRSCompany()))));
}

// Runs an update of the company's Control row and re-reads the changed
// counters into the cached row. On the Oracle-path back ends the update
// returns them itself, so the row lock is held for one round trip less.
ado::RecordsetPtr updateAndReread(const QString& assignments, const QStringList& counters, const QString& guard = QString(),
                                  qint64* changed = nullptr)
{
    const QString sql = modDatabase::ConvertSQL(controlUpdate(assignments) + guard);
    qint64 n = 0;
    ado::RecordsetPtr rs;
    if (modDatabase::IsSQLServer()) {
        n = modDatabase::ExecuteSQL(shared(), sql);
        rs = modGetRS::GetRS(QStringLiteral("Control"), true, false, ado::adLockBatchOptimistic);
    } else {
        rs = modGetRS::ResyncFrom(QStringLiteral("Control"),
                                  sql + QStringLiteral(" Returning Company, ") + counters.join(QStringLiteral(", ")), &n);
    }
    if (changed)
        *changed = n;
    return checkedControl(std::move(rs));
}

// Runs the guarded increment of a year-prefixed counter (with further
// assignments) and then, with the row locked, decides the prefix from the
// database's year (prefixOf). When the guard stops the increment, the row is
// locked all the same and a counter of this or a later year fails; one of an
// earlier year restarts later.
ado::RecordsetPtr incrementYearCounter(const QString& column, const QString& assignments, const QStringList& counters,
                                       const QString& others, const std::function<QString(int)>& prefixOf,
                                       QString& prefix, int& year, const char* source, const QString& what)
{
    qint64 changed = 0;
    ado::RecordsetPtr rs = updateAndReread(assignments, counters, notFull(column), &changed);
    if (changed != 0) {
        year = serverYearUnderLock();
        prefix = prefixOf(year);
        return rs;
    }
    rs.reset();
    modDatabase::ExecuteSQL(shared(), controlUpdate(QStringLiteral("Update_To_Lock = Update_To_Lock")));
    year = serverYearUnderLock();
    prefix = prefixOf(year);
    if (!counterYearOlder(currentValue(column), prefix, year))
        rangeExhausted(source, what);
    return others.isEmpty() ? rereadControl() : updateAndReread(others, counters);
}

QString text(ado::Recordset& rs, const char* column)
{
    return modDatabase::NullToString(rs.Fields(QLatin1String(column)).Value()).trimmed();
}

// A 6-digit counter's number after the increment: "000001" once it reached 999999.
bool belowWrap(const QString& value, bool* numeric = nullptr)
{
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (numeric)
        *numeric = ok;
    return ok && n < 999999;
}

// With raiseErrors false the system's own errors answer false (traced);
// anything else still reaches the caller.
template <class F>
bool guarded(const char* source, bool raiseErrors, F&& work)
{
    if (raiseErrors) {
        work();
        return true;
    }
    try {
        work();
        return true;
    } catch (const LdxError& e) {
        modTrace::Trace(QLatin1String(source) + QStringLiteral(": ") + QString::number(e.number()) + QStringLiteral(" ")
                        + e.description());
        return false;
    }
}

} // namespace

QString OrderNumberPrefix(const QString& digits, int32_t systemType)
{
    return (systemType != 2 && digits == QLatin1String("06")) ? QStringLiteral("05") : digits;
}

bool AllocateOrderNumber(std::optional<QString>* orderNumber, std::optional<QString>* invoiceNumber, bool raiseErrors)
{
    const bool wantOrder = orderNumber && orderNumber->has_value();
    const bool wantInvoice = invoiceNumber && invoiceNumber->has_value();
    return guarded("AllocateOrderNumber", raiseErrors, [&] {
        requireTransaction("AllocateOrderNumber");
        const bool sqlServer = modDatabase::IsSQLServer();
        QString order, invoice;
        if (wantOrder) {
            if (sqlServer)
                order = QStringLiteral("Order_Number = RIGHT(REPLICATE('0', 2) + SUBSTR(Order_Number, 1, 2), 2) + "
                                       "RIGHT(REPLICATE('0', 6) + CAST(CAST(SUBSTR(Order_Number, 3, 6) AS INTEGER) + 1 AS VARCHAR), 6)");
            else
                order = yearIncrement(QStringLiteral("Order_Number"), false);
        }
        if (wantInvoice)
            invoice = sixDigitIncrement(QStringLiteral("Invoice_Number"), sqlServer);
        ado::RecordsetPtr rs;
        QString prefix;
        int year = 0;
        if (wantOrder)
            rs = incrementYearCounter(QStringLiteral("Order_Number"), wantInvoice ? order + QStringLiteral(", ") + invoice : order,
                                      wantInvoice ? QStringList{QStringLiteral("Order_Number"), QStringLiteral("Invoice_Number")}
                                                  : QStringList{QStringLiteral("Order_Number")},
                                      invoice, [](int y) { return OrderNumberPrefix(yearDigits(y), GetSystemType()); },
                                      prefix, year, "AllocateOrderNumber", QStringLiteral("order"));
        else if (wantInvoice)
            rs = updateAndReread(invoice, {QStringLiteral("Invoice_Number")});
        else
            return;
        QStringList resets;
        if (wantOrder) {
            const QString counter = text(*rs, "Order_Number");
            if (!counterYearOlder(counter, prefix, year)) {
                *orderNumber = counter;
            } else {
                *orderNumber = prefix + QStringLiteral("000001");
                resets << reset(QStringLiteral("Order_Number"), **orderNumber, 8, sqlServer);
            }
        }
        if (wantInvoice) {
            const QString counter = text(*rs, "Invoice_Number");
            if (belowWrap(counter)) {
                *invoiceNumber = counter;
            } else {
                *invoiceNumber = QStringLiteral("000001");
                resets << reset(QStringLiteral("Invoice_Number"), **invoiceNumber, 6, sqlServer);
            }
        }
        rs.reset(); // the clone is closed, the cached row stays
        if (!resets.isEmpty())
            modDatabase::ExecuteSQL(shared(), controlUpdate(resets.join(QStringLiteral(", "))));
    });
}

bool AllocatePONumber(QString& poNumber, bool raiseErrors)
{
    return guarded("AllocatePONumber", raiseErrors, [&] {
        requireTransaction("AllocatePONumber");
        const bool sqlServer = modDatabase::IsSQLServer();
        QString digits;
        int year = 0;
        ado::RecordsetPtr rs = incrementYearCounter(QStringLiteral("PO_Number"), yearIncrement(QStringLiteral("PO_Number"), sqlServer),
                                                    {QStringLiteral("PO_Number")}, QString(), yearDigits, digits, year,
                                                    "AllocatePONumber", QStringLiteral("purchase order"));
        const QString counter = text(*rs, "PO_Number");
        QString resetSql;
        if (counterYearOlder(counter, digits, year)) {
            poNumber = digits + QStringLiteral("000001");
            resetSql = reset(QStringLiteral("PO_Number"), poNumber, 8, sqlServer);
        } else {
            poNumber = counter;
        }
        rs.reset(); // the clone is closed, the cached row stays
        if (!resetSql.isEmpty())
            modDatabase::ExecuteSQL(shared(), controlUpdate(resetSql));
    });
}

bool AllocateReturnNumber(QString& returnNumber, QDateTime& returnDate, bool raiseErrors)
{
    return guarded("AllocateReturnNumber", raiseErrors, [&] {
        requireTransaction("AllocateReturnNumber");
        const bool sqlServer = modDatabase::IsSQLServer();
        ado::RecordsetPtr rs = updateAndReread(sixDigitIncrement(QStringLiteral("Return_Number"), sqlServer), {QStringLiteral("Return_Number")});
        const QString counter = text(*rs, "Return_Number");
        const bool wrap = !belowWrap(counter);
        returnNumber = wrap ? QStringLiteral("000001") : counter;
        rs.reset(); // the clone is closed, the cached row stays
        if (wrap)
            modDatabase::ExecuteSQL(shared(), controlUpdate(reset(QStringLiteral("Return_Number"), returnNumber, 6, sqlServer)));
        returnDate = modDatabase::GetServerDateTime();
    });
}

QString AllocateVoucherNumber(bool other)
{
    requireTransaction("AllocateVoucherNumber");
    const QString column = other ? QStringLiteral("VOUCHER_NUMBER_OTHER") : QStringLiteral("VOUCHER_NUMBER_GRNI");
    const bool sqlServer = modDatabase::IsSQLServer();
    QString result;
    // Lock first; a counter that is not a number is not incremented but restarts.
    modDatabase::ExecuteSQL(shared(), controlUpdate(QStringLiteral("Update_To_Lock = Update_To_Lock")));
    bool numeric = false;
    belowWrap(currentValue(column), &numeric);
    bool needsReset = !numeric;
    ado::RecordsetPtr rs = numeric ? updateAndReread(sixDigitIncrement(column, sqlServer), {column}) : rereadControl();
    const QString counter = text(*rs, column.toLatin1().constData());
    if (!needsReset && belowWrap(counter))
        result = counter;
    else {
        result = QStringLiteral("000001");
        needsReset = true;
    }
    rs.reset(); // the clone is closed, the cached row stays
    if (needsReset)
        modDatabase::ExecuteSQL(shared(), controlUpdate(column + QStringLiteral(" = '000001'")));
    return result;
}

void LockControlRow()
{
    requireTransaction("LockControlRow");
    const qint64 locked = modDatabase::ExecuteSQL(
        shared(), QStringLiteral("Update ") + modDatabase::OwnSchema()
                      + QStringLiteral(".Control Set Update_To_Lock = (Update_To_Lock * -1) Where Company = ")
                      + modDatabase::SQLQuote(modGetRS::GetRSCompany()));
    if (locked != 1)
        throw LdxError(ado::errors::adErrNoCurrentRecord, QStringLiteral("LockControlRow"),
                       QStringLiteral("The company %1 has %2 Control rows; the write lock takes exactly one.")
                           .arg(modGetRS::GetRSCompany())
                           .arg(locked));
}

void SetNumberingClock(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}

} // namespace modLDX
