// The sales order window's credit checks: credit hold (the warning and the
// override question) and the credit limit against the projected balance,
// and which change of status runs which check.

#include "sales/frmSalesOrders.h"
#include "sales/frmSalesOrdersCommon.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"

using namespace salesform;

namespace {

// The two statuses at which CheckCreditForStatus looks at credit; the first is also the line below
// which the limit is still to be checked.
constexpr int StatusInPicking = 20;
constexpr int StatusCompleted = 100;

// Null (or empty) as 0.
Money orZero(const QVariant& v)
{
    // An invalid QVariant, which is what cachedValue returns without a row, counts as 0 as well.
    return modDatabase::IsNull(v) || modDatabase::IsEmpty(v) || !v.isValid() ? Money() : Money::fromVariant(v);
}

// A column of the first row of a cached key; Null without a row.
QVariant cachedValue(const QString& key, const QString& column)
{
    ado::RecordsetPtr rs = modGetRS::GetRS(key);
    if (!rs || rs->BOF() || rs->Eof())
        return QVariant();
    return rs->Fields(column).Value();
}

} // namespace

bool frmSalesOrders::customerOnHold()
{
    // With nothing chosen in the list the answer is no, and the hold flag of the customer record
    // is not read.
    return zqddCustomer->ListIndex() != -1 && m_customer->onHold();
}

QVariant frmSalesOrders::customerLimit() const { return m_customer->creditLimit(); }

// The result tells whether the customer is on hold; Warn only decides whether the user hears of
// it. Outside edit mode 0 the warning is left out but the answer is still true.
// CheckCreditForStatus asks with false, as it shows its own messages.
bool frmSalesOrders::IsOnCreditHold(bool Warn)
{
    if (!customerOnHold())
        return false;
    if (mintEditMode != 0 || !Warn)
        return true;
    message(lgs(QStringLiteral("Order0009"), QStringLiteral("This Customer's Account is currently on \"Credit Hold\".")) + u' '
            + lgs(QStringLiteral("Order0044"), QStringLiteral("This Order will require special authorisation before despatch.")));
    return true;
}

// Reads column 1 of the grid's current row. A row in the headings or out of range, or a grid with
// fewer than two columns, gives an empty name, which the messages then show as empty quotes.
QString frmSalesOrders::chosenStatusName() const
{
    const int row = fgOrderStatus->row();
    if (row < fgOrderStatus->fixedRows() || row >= fgOrderStatus->rows() || fgOrderStatus->cols() < 2)
        return QString();
    return fgOrderStatus->textMatrix(row, 1);
}

void frmSalesOrders::waitForBalance()
{
    // Starts the query only if there is none yet, then waits for it below. An LdxError at the
    // start is traced and goes no further, so callers need no try of their own.
    if (!m_customer->balanceQuery()) {
        try {
            openAccountBalance();
        } catch (const LdxError& e) {
            // Kept as the balance error; the check reports it.
            modTrace::Trace(windowTitle() + QStringLiteral(": balance query - ") + e.description());
        }
    }
    m_customer->waitForBalance();
}

// True means the balance has been filled in. False means it could not be read and the user has
// already been told, so callers simply refuse.
bool frmSalesOrders::balanceReady(Money& balance)
{
    waitForBalance();
    // No row, or a Null balance, counts as a balance of 0.
    if (m_customer->balance(balance))
        return true;
    // The query failed: the check cannot pass on a balance it never read.
    const QString error = m_customer->balanceError();
    // Without an error text the query is reported as not completed, so the box always gives a
    // reason.
    QString prompt = QStringLiteral("The customer's account balance could not be read.") + CrLf2
                     + (error.isEmpty() ? QStringLiteral("The balance query did not complete.") : error);
    modTrace::Trace(windowTitle() + QStringLiteral(": CCL - ") + prompt);
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Critical);
    return false;
}

// Builds the three paragraphs shared by the hold and limit questions: the reason, the figures and
// the question about the chosen status. A limit of 5000 and a projected balance of 5250.5 appear
// as 5,000 and 5,250.50, each after the company's currency.
QString frmSalesOrders::creditMessage(const QString& firstParagraph, const QVariant& limit, Money projected)
{
    const QString currency = text(cachedValue(QStringLiteral("QLA_Company"), QStringLiteral("QLA_Co_Currency"))).trimmed();
    // A Null limit must stay Null. CheckCreditHold can come here for a customer without a limit,
    // and turning Null into 0 would show a limit that is not there.
    const QVariant l = modDatabase::IsNull(limit) ? QVariant() : QVariant::fromValue(orZero(limit));
    const QVariant p = QVariant::fromValue(projected);
    const QString second = lgs(QStringLiteral("MsgCreditLimitAndBalance"),
                               QStringLiteral("Credit Limit ") + currency + u' ' + vbFormat(l, QStringLiteral("#,###"))
                                   + QStringLiteral("     Projected Balance") + currency + u' '
                                   + vbFormat(p, QStringLiteral("#,###.00")),
                               tsNone, currency + u' ' + vbFormat(l, QStringLiteral("#,##0")),
                               currency + u' ' + vbFormat(p, QStringLiteral("#,###.00")));
    const QString status = chosenStatusName();
    const QString third = lgs(QStringLiteral("Order0042"),
                              QStringLiteral("Are you sure you want to amend the Order Status to  '") + status + QStringLiteral("'?"),
                              tsNone, status);
    return firstParagraph + CrLf2 + second + CrLf2 + third;
}

// True lets the status change go on. A customer on hold is refused quietly when Ask is false,
// refused with a message when the user lacks the override right, and otherwise left to the user's
// answer.
bool frmSalesOrders::CheckCreditHold(bool Ask)
{
    if (!customerOnHold())
        return true;
    if (!Ask)
        return false;
    const QString hold = lgs(QStringLiteral("Order0009"), QStringLiteral("This Customer's Account is currently on \"Credit Hold\"."));
    ado::RecordsetPtr user = modSession::SessionUserRow();
    // Without a session user row there is no override right.
    const bool overrideRight = user && !user->BOF() && !user->Eof()
                               && modDatabase::NullToLong(user->Fields(QStringLiteral("CREDIT_HOLD_OVERRIDE")).Value()) != 0;
    if (!overrideRight) {
        const QString status = chosenStatusName();
        message(hold + QStringLiteral("  ")
                + lgs(QStringLiteral("Order0041"), QStringLiteral("Order Status '") + status + QStringLiteral("' requires special authorisation."),
                      tsNone, status));
        return false;
    }
    Money balance;
    // The override does not help when the balance cannot be read: the question would have no
    // figures to show.
    if (!balanceReady(balance))
        return false;
    // The order's invoice total is added to the account balance: 1,200 on top of 3,900 gives
    // 5,100. An empty total counts as 0.
    const Money projected = orZero(zqnoInvoiceTotal->Value()) + balance;
    // The second button is the default, so pressing Enter without reading answers No.
    return message(creditMessage(hold, customerLimit(), projected),
                   MessageRoutine::YesNo | MessageRoutine::Exclamation | MessageRoutine::DefaultButton2)
           != MessageRoutine::No;
}

// True when the projected balance stays within the limit, when there is no limit, or when the user
// accepts going over it. The balance is awaited before the limit is read, so the wait also happens
// for a customer without a limit.
bool frmSalesOrders::CheckCreditLimit(bool Ask)
{
    waitForBalance();
    const QVariant limitValue = customerLimit();
    // A Null limit is no limit; a limit of 0 is one only with the switch on.
    if (modDatabase::IsNull(limitValue))
        return true;
    const Money limit = Money::fromVariant(limitValue);
    // With the switch off, a limit of 0 passes here. With it on, 0 is compared like other limits,
    // and a projected balance of 0.01 is already over it.
    if (limit == Money() && !modLDX::GetApplicationSetting(QStringLiteral("Credit Limit Zero Enabled")))
        return true;
    Money balance;
    if (!balanceReady(balance))
        return false;
    const Money projected = orZero(zqnoInvoiceTotal->Value()) + balance;
    // Reaching the limit exactly is allowed: with a limit of 5,000, a balance of 4,000 and a total
    // of 1,000 pass, and one hundredth more brings the question.
    if (projected <= limit)
        return true;
    if (!Ask)
        return false;
    const QString first = lgs(QStringLiteral("MsgCreditLimitExceeded"),
                              QStringLiteral("Warning: This Order may cause the Customer's Account to exceed its Credit Limit!"));
    return message(creditMessage(first, limitValue, projected),
                   MessageRoutine::YesNo | MessageRoutine::Exclamation | MessageRoutine::DefaultButton2)
           == MessageRoutine::Yes;
}

// Decides which credit check a status change needs; true means none is needed or it passed.
// Statuses other than 20 and 100 pass unchecked.
bool frmSalesOrders::CheckCreditForStatus(int StoredStatus, int ChosenStatus)
{
    const bool toWarehouse = ChosenStatus == StatusInPicking || ChosenStatus == StatusCompleted;
    if (!toWarehouse)
        return true;
    const bool onHold = IsOnCreditHold(false);
    // Hold is checked on every step up to 20 or 100, so 10 to 20 asks and 20 to 100 asks again. An
    // order on hold that stays at 20 falls through to the end and passes.
    if (onHold && ChosenStatus > StoredStatus)
        return CheckCreditHold(true);
    // The limit is checked once, on the way in from below 20. From 10 to 100 it is checked; from
    // 20 to 100 it is not checked again.
    if (!onHold && StoredStatus < StatusInPicking)
        return CheckCreditLimit(true);
    return true;
}
