// The state of the customer and delivery pages of a sales order window.

#include "sales/clsSalesOrderCustomer.h"
#include "sales/frmSalesOrdersCommon.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXAddresses.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Errors.h"
#include "platform/ado/RecordsetAsync.h"
#include "platform/base/LdxError.h"

using namespace salesform;

namespace {

// Null (or empty) as 0.
Money zeroForNull(const QVariant& v)
{
    return modDatabase::IsNull(v) || modDatabase::IsEmpty(v) || !v.isValid() ? Money() : Money::fromVariant(v);
}

} // namespace

// --- the customer record ------------------------------------------------------------------

bool clsSalesOrderCustomer::hasRow() const
{
    // The order of the tests matters: an ADO recordset raises an error when BOF or Eof is read
    // while it is closed, so State comes first. An open result with no records has both BOF and
    // Eof set and counts as no row.
    return m_customer && m_customer->State() != ado::adStateClosed && !m_customer->BOF() && !m_customer->Eof();
}

QVariant clsSalesOrderCustomer::field(const QString& Column) const
{
    // Without a row the column name is not looked up at all, so an unknown column raises only
    // while a record is loaded.
    return hasRow() ? m_customer->Fields(Column).Value() : QVariant();
}

void clsSalesOrderCustomer::take(const QString& Account, bool Editable)
{
    // record() hands out the same shared pointer, so a caller still holding the previous record
    // sees it closed from here on.
    if (m_customer && m_customer->State() != ado::adStateClosed)
        m_customer->Close();
    // The stored account may carry padding: "C100" matches an opening account of "C100  ". On a
    // match Editable has no effect, because the lock was already chosen in readOpeningRecord().
    const bool opened = m_openingCustomer && Account == m_openingAccount.trimmed();
    m_customer = opened ? m_openingCustomer : modLDX::GetAccount(Account, false, Editable);
    // Dropped even when another account was taken, so the kept record serves one choice at most
    // and later ones read the database again.
    m_openingCustomer.reset();
}

bool clsSalesOrderCustomer::ensure(const QString& Account, bool Editable)
{
    // An open record is kept whatever account it belongs to; changing the account is the work of
    // take().
    if (!m_customer || m_customer->State() == ado::adStateClosed) {
        if (Account.isEmpty())
            return false;
        m_customer = modLDX::GetAccount(Account, false, Editable);
    }
    return hasRow();
}

QString clsSalesOrderCustomer::priceBand() const
{
    return m_customer && !m_customer->Eof() ? text(m_customer->Fields(QStringLiteral("Price_Band")).Value()) : QString();
}

bool clsSalesOrderCustomer::onHold() const
{
    // No loaded customer counts as not on hold.
    if (!hasRow())
        return false;
    return modLDX::IsCreditHoldType(m_customer->Fields(QStringLiteral("Credit_Type")).Value());
}

QVariant clsSalesOrderCustomer::creditLimit() const
{
    if (!hasRow())
        return QVariant();
    // The position is looked up first because the record may lack this column; a missing one gives
    // an empty QVariant instead of an error.
    const int index = m_customer->Fields().indexOf(QStringLiteral("Credit_Limit"));
    return index < 0 ? QVariant() : m_customer->Fields(index).Value();
}

QString clsSalesOrderCustomer::paymentTerms() const
{
    return m_customer && !m_customer->Eof() ? text(m_customer->Fields(QStringLiteral("Payment_Terms")).Value()).trimmed()
                                            : QString();
}

int clsSalesOrderCustomer::invoiceCopies() const
{
    // The value is narrowed to 16 bits before it is widened again, so a stored 70000 would come
    // back as 4464. Null gives 0.
    return hasRow() ? int(int16_t(modDatabase::NullToLong(m_customer->Fields(QStringLiteral("Invoice_Copies")).Value())))
                    : 0;
}

bool clsSalesOrderCustomer::allowsAutoEmails() const
{
    // Just the value 1 allows them; Null, 0 and -1 all mean no.
    return hasRow() && modDatabase::NullToLong(m_customer->Fields(QStringLiteral("SEND_AUTO_EMAILS")).Value()) == 1;
}

// --- opening a stored order ------------------------------------------------------------------

void clsSalesOrderCustomer::endOpening()
{
    // Clearing the account turns opening() false, and dropping the record makes the next take()
    // read afresh.
    m_openingAccount.clear();
    m_openingCustomer.reset();
}

ado::RecordsetPtr clsSalesOrderCustomer::readOpeningRecord(bool Editable)
{
    // Needs beginOpening() first, which supplies the account. The caller gets the same recordset
    // that take() later adopts, so closing it or moving it off its row affects both.
    m_openingCustomer = modLDX::GetAccount(m_openingAccount, false, Editable);
    return m_openingCustomer;
}

// --- delivery ------------------------------------------------------------------------------------

void clsSalesOrderCustomer::refreshDestinationType(const QString& VATRegNo)
{
    // Setting the country does not update the type by itself, so call this after
    // setDeliveryCountry().
    m_destinationType = modLDX::GetDestinationType(m_deliveryCountry, VATRegNo);
}

// --- the account balance ------------------------------------------------------------------------

void clsSalesOrderCustomer::openBalance(const QString& Company, const QVariant& Account)
{
    // The two placeholders are filled by position, so the parameters below must be appended
    // company first, account second.
    const QString sql = QStringLiteral("Select ACCOUNTBALANCE From ") + modDatabase::OwnSchema()
                        + QStringLiteral(".CUSTOMER_ACCOUNT_BALANCE Where COMPANY_NUMBER = ? and ACCOUNT_NUMBER = ?");
    // An earlier query may still be running on its worker thread; it is waited for before it is
    // closed and released.
    if (m_balance) {
        modDatabase::WaitForRecordset(*m_balance);
        if (m_balance->State() != ado::adStateClosed)
            m_balance->Close();
        m_balance.reset();
    }
    modTrace::Trace(sql);
    auto rs = std::make_shared<ado::Recordset>();
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVarChar, ado::adParamInput, 0, Company));
    command.Parameters().Append(ado::Command::CreateParameter(
        {}, ado::adVarChar, ado::adParamInput, 0, modDatabase::IsNull(Account) ? QVariant(QString()) : Account));
    // Stored before the query starts, because the failure handler below accepts an error only for
    // the recordset that m_balance holds at that moment. The old error text is cleared for the
    // same reason: it belonged to the previous query.
    m_balance = rs;
    m_balanceError.clear();
    if (modGetRS::ForceSynchronous()) {
        try {
            rs->Open(command, ado::adOpenForwardOnly, ado::adLockReadOnly);
        } catch (const LdxError& e) {
            // The text is kept for balanceError() and the error still reaches the caller.
            m_balanceError = QString::number(e.number()) + QStringLiteral(": ") + e.description();
            throw;
        }
        return;
    }
    // The data layer's asynchronous open (a worker thread on its own
    // connection) with the command's bound values. A failure reaches the
    // shared connection's ExecuteComplete; the credit checks report it.
    ado::Recordset* pending = rs.get();
    // The recordset is the connection's context object, so Qt drops the handler when it is
    // destroyed. The lambda holds a raw pointer, as a shared one would keep the recordset alive.
    // The shared connection also reports other statements, hence the test for the table name in
    // the text.
    QObject::connect(command.ActiveConnection(), &ado::Connection::ExecuteComplete, pending,
                     [this, pending](qint64, const ado::Error& error, int, const QString& text) {
                         if (pending == m_balance.get() && error.isError()
                             && text.contains(QLatin1String("CUSTOMER_ACCOUNT_BALANCE"), Qt::CaseInsensitive))
                             m_balanceError = QString::number(error.Number) + QStringLiteral(": ") + error.Description;
                     });
    rs->setActiveConnection(command.ActiveConnection());
    rs->setCursorType(ado::adOpenForwardOnly);
    rs->setLockType(ado::adLockReadOnly);
    ado::AsyncOpen::start(*rs, command.CommandText(), command.boundValues());
}

void clsSalesOrderCustomer::waitForBalance() const
{
    if (m_balance)
        modDatabase::WaitForRecordset(*m_balance);
}

bool clsSalesOrderCustomer::balance(Money& Balance) const
{
    // Call waitForBalance() first, as nothing here waits. A closed or absent query returns false
    // and leaves Balance untouched, so a caller can tell a failure from a real zero.
    if (!m_balance || m_balance->State() == ado::adStateClosed)
        return false;
    Balance = Money();
    if (!m_balance->BOF() && !m_balance->Eof())
        Balance = zeroForNull(m_balance->Fields(QStringLiteral("ACCOUNTBALANCE")).Value());
    return true;
}
