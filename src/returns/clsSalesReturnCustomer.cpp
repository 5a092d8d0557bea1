// The customer step's state of a return.

#include "returns/clsSalesReturnCustomer.h"
#include "returns/frmSalesReturnsCommon.h"

#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"

using namespace returnsform;

namespace {


} // namespace

// --- the account record ------------------------------------------------------------------------

void clsSalesReturnCustomer::take(const QString& Account, bool WithCredit)
{
    // Replaces whatever record was held. The credit flag is stored beside it because onHold may
    // only look at the credit type of a record that was read with credit data.
    m_customer = modLDX::GetAccount(Account, false, WithCredit);
    m_withCredit = WithCredit;
}

bool clsSalesReturnCustomer::ensure(const QString& Account)
{
    // Only the presence of a record counts, not whose it is: after a change of customer, call take
    // or clear first, or the former customer's row goes on answering. A record that was read but
    // came back empty is not read again.
    if (!m_customer)
        take(Account, false);
    return hasRow();
}

bool clsSalesReturnCustomer::hasRow() const
{
    // The order of the tests matters: the pointer first, then the open state, and only then the
    // position, which a closed recordset does not have.
    return m_customer && m_customer->State() != ado::adStateClosed && !m_customer->BOF() && !m_customer->Eof();
}

QVariant clsSalesReturnCustomer::field(const QString& Column) const
{
    return hasRow() ? m_customer->Fields(Column).Value() : QVariant();
}

int clsSalesReturnCustomer::status() const { return modDatabase::NullToLong(field(QStringLiteral("Status"))); }

bool clsSalesReturnCustomer::onHold() const
{
    // Without credit data the answer is no, even if the customer is on hold; take the record with
    // WithCredit before relying on this.
    if (!m_withCredit || !hasRow())
        return false;
    return modLDX::IsCreditHoldType(field(QStringLiteral("Credit_Type")));
}

bool clsSalesReturnCustomer::allowsAutoEmails() const
{
    return hasRow() && modDatabase::NullToLong(field(QStringLiteral("SEND_AUTO_EMAILS"))) == 1;
}

void clsSalesReturnCustomer::clear()
{
    // The recordset is shared, so closing it also closes it for anyone who kept a copy of the
    // pointer from record().
    if (m_customer && m_customer->State() != ado::adStateClosed)
        m_customer->Close();
    m_customer.reset();
}

// --- the step's lists ------------------------------------------------------------------------------

QDateTime clsSalesReturnCustomer::cutoff() { return modDatabase::GetServerDateTime().addYears(-1); }

ado::RecordsetPtr clsSalesReturnCustomer::openDeliveryAddresses(const QString& Company, const QString& Account)
{
    // The same cut expression is selected and grouped by, so addresses that are equal after the
    // cut give one row per country.
    const QString address = addressCut(QStringLiteral("OS.Delivery_Address"));
    return openReadOnly(QStringLiteral("Select OS.Country_Code, ") + address + QStringLiteral(" as Delivery_Address From ")
                            + ownTable("Orders") + QStringLiteral(" O, ") + ownTable("Order_Sub")
                            + QStringLiteral(" OS Where OS.Company = O.Company And OS.Order_Number = O.Order_Number"
                                             " And OS.Order_Sub_Status = 100 And O.Company = ? and O.Account = ?"
                                             " And O.Order_Date > ? Group By OS.Country_Code, ")
                            + address + QStringLiteral(" Order By Delivery_Address"),
                        {Company, Account, cutoff()});
}

ado::RecordsetPtr clsSalesReturnCustomer::openOrdersAndInvoices(const QString& Company, const QString& Account)
{
    // The formatted number is built as two characters, six characters and a two-digit delivery
    // number: order 12345678 with delivery 3 reads 12-345678-03. The bound values must follow the
    // order of the question marks.
    return openReadOnly(
        QStringLiteral("Select O.Order_Date, O.Company, O.Order_Number, OS.Invoice_Number,"
                       " Substr(O.Order_Number, 1, 2) || '-' || Substr(O.Order_Number, 3, 6) || '-' ||"
                       " LPAD(TO_CHAR(OS.Order_Sub_Id), 2, '0') as Order_No_Formatted, ")
            + addressCut(QStringLiteral("OS.Delivery_Address")) + QStringLiteral(" as Delivery_Address From ")
            + ownTable("Orders") + QStringLiteral(" O Inner Join ") + ownTable("Order_Sub")
            + QStringLiteral(" OS On O.Company = OS.Company and O.Order_Number = OS.Order_Number"
                             " Where O.Company = ? and O.Account = ? and O.Order_Date > ? and OS.Order_Sub_Status = 100"),
        {Company, Account, cutoff()});
}
