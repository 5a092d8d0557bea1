#include "core/modLDXNumbers.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"

#include "platform/base/LdxError.h"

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

QString yearDigits()
{
    return QString::number(modDatabase::GetServerDateTime().date().year() % 100).rightJustified(2, u'0');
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

ado::RecordsetPtr rereadControl()
{
    return checkedControl(modGetRS::GetRS(QStringLiteral("Control"), true, false, ado::adLockBatchOptimistic));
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
// assignments). When the guard stops it, the row is locked all the same and
// a counter of the current year fails; one of an earlier year restarts later.
ado::RecordsetPtr incrementYearCounter(const QString& column, const QString& assignments, const QStringList& counters,
                                       const QString& others, const QString& prefix, const char* source, const QString& what)
{
    qint64 changed = 0;
    ado::RecordsetPtr rs = updateAndReread(assignments, counters, notFull(column), &changed);
    if (changed != 0)
        return rs;
    rs.reset();
    modDatabase::ExecuteSQL(shared(), controlUpdate(QStringLiteral("Update_To_Lock = Update_To_Lock")));
    if (currentValue(column).left(2) == prefix)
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

template <class F>
bool guarded(bool raiseErrors, F&& work)
{
    if (raiseErrors) {
        work();
        return true;
    }
    try {
        work();
        return true;
    } catch (...) {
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
    return guarded(raiseErrors, [&] {
        const bool sqlServer = modDatabase::IsSQLServer();
        const QString prefix = wantOrder ? OrderNumberPrefix(yearDigits(), GetSystemType()) : QString();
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
        if (wantOrder)
            rs = incrementYearCounter(QStringLiteral("Order_Number"), wantInvoice ? order + QStringLiteral(", ") + invoice : order,
                                      wantInvoice ? QStringList{QStringLiteral("Order_Number"), QStringLiteral("Invoice_Number")}
                                                  : QStringList{QStringLiteral("Order_Number")},
                                      invoice, prefix, "AllocateOrderNumber", QStringLiteral("order"));
        else if (wantInvoice)
            rs = updateAndReread(invoice, {QStringLiteral("Invoice_Number")});
        else
            return;
        QStringList resets;
        if (wantOrder) {
            const QString counter = text(*rs, "Order_Number");
            if (counter.left(2) == prefix) {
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
    return guarded(raiseErrors, [&] {
        const bool sqlServer = modDatabase::IsSQLServer();
        const QString digits = yearDigits();
        ado::RecordsetPtr rs = incrementYearCounter(QStringLiteral("PO_Number"), yearIncrement(QStringLiteral("PO_Number"), sqlServer),
                                                    {QStringLiteral("PO_Number")}, QString(), digits, "AllocatePONumber",
                                                    QStringLiteral("purchase order"));
        const QString counter = text(*rs, "PO_Number");
        QString resetSql;
        if (counter.left(2) != digits) {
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
    return guarded(raiseErrors, [&] {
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
    modDatabase::ExecuteSQL(shared(), QStringLiteral("Update ") + modDatabase::OwnSchema()
                                          + QStringLiteral(".Control Set Update_To_Lock = (Update_To_Lock * -1) Where Company = ")
                                          + modDatabase::SQLQuote(modGetRS::GetRSCompany()));
}

} // namespace modLDX
