// The credit checks of the sales order window: credit hold (warning,
// refusal, the override question), the credit limit against the projected
// balance, their messages, the balance query's failure, and which change of
// status runs which check.

#include "SalesPages.h"
#include "SalesSession.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modGetRS.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

namespace {

using namespace salestest;

// Runs the sales order window's credit checks against a session database on the test's backend,
// and compares the returned verdict with the message boxes that were raised. A test opens a
// session, then a window, lets prepare choose customer and status, and replaces the customer
// record or balance where it needs fixed amounts. Answers queued in the session's answerer stand
// in for the user, and its asked list keeps prompt and style of what was shown. Choosing the
// customer already loads a real record and balance, so replacements have to come after prepare.
// Switches and company settings are changed before the window is created.
class SalesOrderCredit : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesOrderCredit);

const QString Exceeded = QStringLiteral("Warning: This Order may cause the Customer's Account to exceed its Credit Limit!");
const QString OnHold = QStringLiteral("This Customer's Account is currently on \"Credit Hold\".");
// The style of a question the user can override: Yes and No with a warning icon, the second
// button, No, being the default. Plain warnings and errors use a single icon flag instead, so
// comparing styles tells a question from a notice.
constexpr int Style308 = MessageRoutine::YesNo | MessageRoutine::Exclamation | MessageRoutine::DefaultButton2;

// Turns a table's text into an amount; nullptr becomes an empty optional, which the record
// builders store as Null. Callers that dereference the result directly must pass a text.
std::optional<Money> m(const char* text)
{
    if (!text)
        return std::nullopt;
    return Money::fromString(QString::fromLatin1(text));
}

// The customer record as GetAccount reads it with the credit columns.
ado::RecordsetPtr customerRecord(std::optional<Money> limit, const QVariant& creditType)
{
    // Built in memory with just the fields set here, so a test decides limit and credit type
    // without touching the customer's row in the database.
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("Account"), ado::adVarChar, 7);
    rs->Fields().Append(QStringLiteral("Status"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("Credit_Limit"), ado::adNumeric);
    rs->Fields().Append(QStringLiteral("Credit_Type"), ado::adVarChar, 2);
    rs->Open();
    rs->AddNew();
    rs->Fields(QStringLiteral("Account")).setValue(Stadtwerke);
    rs->Fields(QStringLiteral("Status")).setValue(1);
    // A field that is not set stays Null. An empty limit is therefore different from Money(),
    // which stores a real 0; the two lead to different results in the checks.
    if (limit)
        rs->Fields(QStringLiteral("Credit_Limit")).setValue(limit->toVariant());
    if (creditType.isValid())
        rs->Fields(QStringLiteral("Credit_Type")).setValue(creditType);
    rs->Update();
    return rs;
}

// The balance query's result: one row (Null balance when none given), or no row.
ado::RecordsetPtr balanceRows(std::optional<Money> balance, bool row = true)
{
    auto rs = std::make_shared<ado::Recordset>();
    rs->Fields().Append(QStringLiteral("ACCOUNTBALANCE"), ado::adNumeric);
    rs->Open();
    // Without a row the recordset is open but empty, which is a different case from a row whose
    // balance is Null. Both have to count as a balance of 0.
    if (row) {
        rs->AddNew();
        if (balance)
            rs->Fields(QStringLiteral("ACCOUNTBALANCE")).setValue(balance->toVariant());
        rs->Update();
        rs->MoveFirst();
    }
    return rs;
}

// A new order of the demo customer, the status of that name chosen.
void prepare(frmSalesOrders& w, const QString& account, const QString& statusName = QStringLiteral("Completed"))
{
    // The order matters: the customer is set first, then the status grid is filled, and only then
    // can a status be found in it. The search starts below the fixed rows so that a heading is not
    // matched. The chosen row supplies the status name quoted in the messages.
    newOrderWindow(w);
    w.zqddCustomer->setBoundValue(account);
    w.InitOrderStatuses();
    w.fgOrderStatus->setRow(w.fgOrderStatus->findRow(statusName, w.fgOrderStatus->fixedRows(), 1, true, true));
}

// Expected messages are built with the company's own currency text, trimmed as read, so they do
// not depend on a currency written into the test. It needs a running session, because the company
// record comes from that session's database.
QString currency()
{
    ado::RecordsetPtr company = modGetRS::GetRS(QStringLiteral("QLA_Company"));
    return modDatabase::NullToString(company->Fields(QStringLiteral("QLA_Co_Currency")).Value()).trimmed();
}

TEST_P(SalesOrderCredit, CreditLimitTable)
{
    struct Case {
        const char* name;
        const char* limit;   // nullptr: Null
        const char* balance; // nullptr: Null
        bool balanceRow;
        const char* total;
        bool zeroSwitch, ask;
        int answer;
        bool expected, asked;
    };
    // A limit of 0 means no limit while the switch is off; with it on, 0 is a real limit, so 0 +
    // 0.01 asks but 0 + 0 does not. A Null limit passes even with 9000 owed. With a Null balance
    // or no row, 0 + 100 exceeds a limit of 50 but not one of 150.
    const Case cases[] = {
        {"inside the limit", "500", "100", true, "399.99", false, true, 0, true, false},
        {"equal to the limit", "500", "100", true, "400", false, true, 0, true, false},
        {"over, answered Yes", "500", "100", true, "400.01", false, true, MessageRoutine::Yes, true, true},
        {"over, answered No", "500", "100", true, "400.01", false, true, MessageRoutine::No, false, true},
        {"over, not asked", "500", "100", true, "400.01", false, false, 0, false, false},
        {"zero limit, switch off", "0", "9000", true, "100", false, true, 0, true, false},
        {"zero limit, switch on", "0", "0", true, "0.01", true, true, MessageRoutine::Yes, true, true},
        {"zero limit, switch on, nothing owed", "0", "0", true, "0", true, true, 0, true, false},
        {"Null limit is no limit", nullptr, "9000", true, "100", false, true, 0, true, false},
        {"Null balance counts as 0", "50", nullptr, true, "100", false, true, MessageRoutine::No, false, true},
        {"Null balance, total inside", "150", nullptr, true, "100", false, true, 0, true, false},
        {"no balance row counts as 0", "50", nullptr, false, "100", false, true, MessageRoutine::No, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        setSwitch(s.db(), "Credit Limit Zero Enabled", c.zeroSwitch ? 1 : 0);
        // The switch was changed after the session had started, so the Application record is
        // fetched again before a window relies on it.
        modGetRS::GetRS(QStringLiteral("Application"), true);
        frmSalesOrders w;
        prepare(w, Stadtwerke);
        w.CustomerState().setRecord(customerRecord(m(c.limit), QStringLiteral("00")));
        w.CustomerState().setBalanceQuery(balanceRows(m(c.balance), c.balanceRow));
        w.zqnoInvoiceTotal->setValue(m(c.total)->toVariant());
        // An answer of 0 means that none is queued, because no question is expected. "Over, not
        // asked" is such a case: the check refuses silently.
        if (c.answer)
            s.answerer.answers.push_back(c.answer);
        EXPECT_EQ(w.CheckCreditLimit(c.ask), c.expected);
        // Stops the test here if the count is wrong, since the lines below read the first entry.
        ASSERT_EQ(s.answerer.asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // Only the start is compared; the amounts and the closing question are covered by the
            // message text test.
            EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(Exceeded + QStringLiteral("\r\n\r\n")));
            EXPECT_EQ(s.answerer.asked[0].style, Style308);
        }
    }
}

TEST_P(SalesOrderCredit, CreditMessageTextsByDefaultAndByPlaceholders)
{
    SalesSession s(GetParam());
    // With the switch on, a limit of 0 is enforced, which gives a message where the limit itself
    // is 0 and the two number formats differ visibly.
    setSwitch(s.db(), "Credit Limit Zero Enabled", 1);
    modGetRS::GetRS(QStringLiteral("Application"), true);
    const QString cur = currency();
    frmSalesOrders w;
    prepare(w, Stadtwerke, QStringLiteral("In Picking"));
    w.CustomerState().setRecord(customerRecord(Money(), QStringLiteral("00")));
    // Set once and used by all four checks of this test: 1234.50 + 10 gives the 1,244.50 expected
    // in each message, so a check must leave the balance readable for the next one.
    w.CustomerState().setBalanceQuery(balanceRows(m("1234.5")));
    w.zqnoInvoiceTotal->setValue(m("10")->toVariant());
    // One No for the default text and one for the test's own language file. The asked list is not
    // cleared between them, so the second message is entry 1.
    s.answerer.answers = {MessageRoutine::No, MessageRoutine::No};
    EXPECT_FALSE(w.CheckCreditLimit(true));
    // The default text: a limit of 0 formatted "#,###" shows nothing.
    EXPECT_EQ(s.answerer.asked.at(0).prompt,
              Exceeded + QStringLiteral("\r\n\r\n") + QStringLiteral("Credit Limit ") + cur + QStringLiteral("      Projected Balance")
                  + cur + QStringLiteral(" 1,244.50") + QStringLiteral("\r\n\r\n")
                  + QStringLiteral("Are you sure you want to amend the Order Status to  'In Picking'?"));

    // A language file's text takes the placeholders: "#,##0" shows "0".
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Language.csv"));
    {
        // The inner block closes the file, and so writes out its contents, before the language
        // service reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the English column is filled, so the expected message can only come from there.
        f.write("Key,English,German,French,American,Dutch\n"
                "MsgCreditLimitAndBalance,Limit %1 - Balance %2,,,,\n"
                "Order0042,Change the status to %1?,,,,\n");
    }
    {
        // A translation service of the test's own: the shared one while it lives.
        clsLanguage language;
        language.LanguageInitialise(0, file);
        EXPECT_FALSE(w.CheckCreditLimit(true));
    }
    // Here the limit shows as 0 where the default text left a gap, and the status name appears
    // without quotes because the file's text has none around its placeholder.
    EXPECT_EQ(s.answerer.asked.at(1).prompt, Exceeded + QStringLiteral("\r\n\r\nLimit ") + cur + QStringLiteral(" 0 - Balance ")
                                                 + cur + QStringLiteral(" 1,244.50\r\n\r\nChange the status to In Picking?"));

    // The program's own language file: every amount after its blank, in English and in German.
    const struct {
        int language;
        const char* balance;
    } shipped[] = {{langEnglish, "Credit Limit %1 0     Projected Balance %1 1,244.50"},
                   {langGerman, "Kreditlimit %1 0     Voraussichtlicher Saldo %1 1,244.50"}};
    for (const auto& c : shipped) {
        clsLanguage language;
        language.LanguageInitialise(c.language, DefaultLanguageFile());
        // Clears the earlier messages so that entry 0 belongs to the language being tested.
        s.answerer.asked.clear();
        s.answerer.answers = {MessageRoutine::No};
        EXPECT_FALSE(w.CheckCreditLimit(true));
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        // The currency stands twice in the pattern under the same placeholder, and a single arg
        // call fills both places.
        EXPECT_TRUE(s.answerer.asked[0].prompt.contains(QString::fromUtf8(c.balance).arg(cur)))
            << s.answerer.asked[0].prompt.toStdString();
    }
}

// A customer is on hold when its credit type equals the company's hold type; a Null on either side
// means not on hold. The verdict and the message are separate: without the warn flag, or with edit
// mode 1, the result is still true but nothing is shown.
TEST_P(SalesOrderCredit, CreditHoldWarningAndNullTypes)
{
    const struct {
        const char* name;
        QVariant customerType;      // invalid: Null
        const char* companyType;    // nullptr: Null
        int editMode;
        bool warn;
        bool onHold, warned;
    } cases[] = {
        {"on hold, warned", QStringLiteral("99"), "99", 0, true, true, true},
        {"on hold, not warned", QStringLiteral("99"), "99", 0, false, true, false},
        {"on hold, read-only window", QStringLiteral("99"), "99", 1, true, true, false},
        {"another type", QStringLiteral("00"), "99", 0, true, false, false},
        {"Null credit type", QVariant(), "99", 0, true, false, false},
        {"Null company type", QStringLiteral("99"), nullptr, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        // A missing company type is bound as an invalid QVariant, which writes Null to the column.
        s.db().exec(QStringLiteral("UPDATE %1 SET CREDIT_HOLD_CREDIT_TYPE = ? WHERE Company = '001'")
                        .arg(s.db().tableName(QStringLiteral("KVN.Control"))),
                    {c.companyType ? QVariant(QString::fromLatin1(c.companyType)) : QVariant()});
        // Fetched again after the update, before the window exists, so that the comparison uses
        // the hold type just written.
        modGetRS::GetRS(QStringLiteral("Control"), true);
        frmSalesOrders w;
        prepare(w, Stadtwerke);
        w.CustomerState().setRecord(customerRecord(m("500"), c.customerType));
        SalesOrderTestAccess(w).setEditMode(c.editMode);
        EXPECT_EQ(w.IsOnCreditHold(c.warn), c.onHold);
        ASSERT_EQ(s.answerer.asked.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(s.answerer.asked[0].prompt,
                      OnHold + QStringLiteral(" This Order will require special authorisation before despatch."));
            EXPECT_EQ(s.answerer.asked[0].style, int(MessageRoutine::Exclamation));
        }
    }
}

// The warning is not remembered per customer: two lost focuses give two messages, and a read-only
// dropdown gives none. The count of 2 also proves that neither the check without a customer nor
// setting the value in code raises one.
TEST_P(SalesOrderCredit, TheWarningFollowsEveryLostFocusAndNoCustomerIsNeverOnHold)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    newOrderWindow(w);
    EXPECT_FALSE(w.IsOnCreditHold(true)); // no customer chosen
    w.zqddCustomer->setBoundValue(PetersenOnHold); // the demo's customer on hold
    w.zqddCustomer_LostFocus();
    w.zqddCustomer_LostFocus();
    EXPECT_EQ(s.answerer.asked.size(), 2u);
    w.zqddCustomer->setReadOnly(true);
    w.zqddCustomer_LostFocus();
    EXPECT_EQ(s.answerer.asked.size(), 2u);
}

// Without the override the user gets a plain warning and the status is refused. With it the same
// situation becomes a Yes/No question, and the answer is the result. If asking is not allowed, the
// check refuses silently even for a user with the override.
TEST_P(SalesOrderCredit, CreditHoldRefusesWithoutTheOverrideAndAsksWithIt)
{
    const struct {
        const char* name;
        int user, type; // ADM holds the override, LHO does not
        bool ask;
        int answer;
        bool expected;
        const char* firstPrompt; // start of the message; nullptr: none
    } cases[] = {
        {"no override", 5, 3, true, 0, false, "This Customer's Account is currently on \"Credit Hold\".  Order Status 'Completed' requires special authorisation."},
        {"override, Yes", 1, 1, true, MessageRoutine::Yes, true, "This Customer's Account is currently on \"Credit Hold\".\r\n\r\nCredit Limit"},
        {"override, No, well inside the limit", 1, 1, true, MessageRoutine::No, false, "This Customer's Account is currently on \"Credit Hold\".\r\n\r\nCredit Limit"},
        {"not asked", 1, 1, false, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam(), c.user, c.type);
        frmSalesOrders w;
        prepare(w, PetersenOnHold);
        // Keeps the projected balance at 0 + 10, so the credit limit is no reason to ask and the
        // question comes from the hold alone.
        w.CustomerState().setBalanceQuery(balanceRows(m("0")));
        w.zqnoInvoiceTotal->setValue(m("10")->toVariant());
        if (c.answer)
            s.answerer.answers.push_back(c.answer);
        EXPECT_EQ(w.CheckCreditHold(c.ask), c.expected);
        ASSERT_EQ(s.answerer.asked.size(), c.firstPrompt ? 1u : 0u);
        if (c.firstPrompt) {
            EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(QString::fromLatin1(c.firstPrompt)))
                << s.answerer.asked[0].prompt.toStdString();
            // User 1 is the one with the override in this table, hence the question style; the
            // other user only has a notice to acknowledge.
            EXPECT_EQ(s.answerer.asked[0].style,
                      c.user == 1 ? Style308 : int(MessageRoutine::Exclamation));
        }
    }
    // A customer not on hold passes whatever is asked.
    SalesSession s(GetParam());
    frmSalesOrders w;
    prepare(w, Stadtwerke);
    // True with an empty asked list shows that the hold check returns before any question when the
    // customer is not on hold.
    EXPECT_TRUE(w.CheckCreditHold(true));
    EXPECT_TRUE(s.answerer.asked.empty());
}

// Shows which check a change of status runs. For a customer on hold, moving to 20 or 100 runs the
// hold check, also from 20 to 100. For others, the limit is checked on the way from 0, 5 or 10 to
// 20 or 100, but not again from 20 to 100. Staying at a status, or moving to 10, 5 or -100 as
// listed, runs neither.
TEST_P(SalesOrderCredit, TransitionTable)
{
    const struct {
        const char* name;
        bool onHold;
        int stored, chosen;
        const char* check; // "hold", "limit" or nullptr
    } cases[] = {
        {"draft to in picking, on hold", true, 0, 20, "hold"},
        {"draft to completed, on hold", true, 0, 100, "hold"},
        {"in picking to completed, on hold", true, 20, 100, "hold"},
        {"in picking to in picking, on hold", true, 20, 20, nullptr},
        {"draft to on hold, on hold", true, 0, 10, nullptr},
        {"draft to in picking", false, 0, 20, "limit"},
        {"quotation to completed", false, 5, 100, "limit"},
        {"on hold to completed", false, 10, 100, "limit"},
        {"in picking to completed", false, 20, 100, nullptr},
        {"draft to quotation", false, 0, 5, nullptr},
        {"draft to cancelled", false, 0, -100, nullptr},
        {"draft to draft", false, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        frmSalesOrders w;
        prepare(w, c.onHold ? PetersenOnHold : Stadtwerke);
        // Over the limit, so the limit check asks as well.
        w.CustomerState().setRecord(customerRecord(m("100"), c.onHold ? QStringLiteral("99") : QStringLiteral("00")));
        // 100 owed plus the order's 50 makes 150 against a limit of 100. Customers on hold are
        // over the limit too, so a single message also shows that a refused hold check is not
        // followed by the limit question.
        w.CustomerState().setBalanceQuery(balanceRows(m("100")));
        w.zqnoInvoiceTotal->setValue(m("50")->toVariant());
        // With No queued, a check that runs must fail, so a passed result means that no check ran.
        // Cases without a check leave the answer unused.
        s.answerer.answers.push_back(MessageRoutine::No);
        // The stored and chosen statuses are passed as arguments; the grid keeps 'Completed' from
        // prepare in all cases.
        const bool passed = w.CheckCreditForStatus(c.stored, c.chosen);
        EXPECT_EQ(passed, c.check == nullptr);
        if (!c.check) {
            EXPECT_TRUE(s.answerer.asked.empty());
            continue;
        }
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        EXPECT_TRUE(s.answerer.asked[0].prompt.startsWith(QString::fromLatin1(c.check) == QLatin1String("hold") ? OnHold : Exceeded));
    }
}

// Makes the balance query fail for real by removing the view it reads. It returns void because
// ASSERT_TRUE needs that in a helper.
void dropBalanceView(const ldxtest::TestDatabase& db)
{
    const QString name = db.openQtConnection(QStringLiteral("sales_credit_ddl"));
    {
        // The query and its database handle must be gone before removeDatabase, since Qt expects
        // no open use of a connection that is being removed; the block ends their lifetime.
        QSqlQuery q(QSqlDatabase::database(name));
        const QString sql = QStringLiteral("DROP VIEW %1").arg(db.tableName(QStringLiteral("KVN.CUSTOMER_ACCOUNT_BALANCE")));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// A failed query must not pass for a balance of 0, as an empty result does. Both ways of running
// the query have to report the error and refuse.
TEST_P(SalesOrderCredit, AFailedBalanceQueryIsReportedAndRefuses)
{
    for (const bool synchronous : {false, true}) {
        SCOPED_TRACE(synchronous ? "synchronous" : "asynchronous");
        SalesSession s(GetParam());
        // Dropped before the window chooses a customer, so the balance can no longer be read at
        // any point of the check.
        dropBalanceView(s.db());
        modGetRS::SetForceSynchronous(synchronous);
        frmSalesOrders w;
        prepare(w, Stadtwerke);
        w.CustomerState().setRecord(customerRecord(m("100"), QStringLiteral("00")));
        // A total of 1 against a limit of 100 would pass with nothing owed, so the refusal can
        // only come from the failed query.
        w.zqnoInvoiceTotal->setValue(m("1")->toVariant());
        const bool passed = w.CheckCreditLimit(true);
        // The setting outlives the window, so it is reset before the assertions; a failing ASSERT
        // would leave the test and carry it into the next one.
        modGetRS::SetForceSynchronous(false);
        EXPECT_FALSE(passed);
        ASSERT_EQ(s.answerer.asked.size(), 1u);
        const QString prompt = s.answerer.asked[0].prompt;
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("The customer's account balance could not be read.\r\n\r\n")))
            << prompt.toStdString();
        // The message must name the view, in whatever case the backend reports it.
        EXPECT_TRUE(prompt.contains(QStringLiteral("CUSTOMER_ACCOUNT_BALANCE"), Qt::CaseInsensitive)) << prompt.toStdString();
        EXPECT_EQ(s.answerer.asked[0].style, int(MessageRoutine::Critical));
    }
}

// Uses the record and balance that choosing the customer loads, with no replacements, and compares
// them with the balance read directly from the view for that account.
TEST_P(SalesOrderCredit, TheBalanceQueryIsReadForTheChosenAccount)
{
    SalesSession s(GetParam());
    frmSalesOrders w;
    prepare(w, Stadtwerke);
    const Money owed = Money::fromVariant(
        s.db().scalar(QStringLiteral("SELECT ACCOUNTBALANCE FROM %1 WHERE COMPANY_NUMBER = '001' AND ACCOUNT_NUMBER = ?")
                          .arg(s.db().tableName(QStringLiteral("KVN.CUSTOMER_ACCOUNT_BALANCE"))),
                      {Stadtwerke}));
    // The demo limit is 500 x 100; an order just over what is left asks.
    const Money limit = Money::fromVariant(w.CustomerState().record()->Fields(QStringLiteral("Credit_Limit")).Value());
    EXPECT_EQ(limit, Money::fromString(u"50000"));
    // One cent more than what is left of the limit: if 1,200 were owed, the total would be
    // 48,800.01 and the projected balance 50,000.01, which asks. Without the cent it equals the
    // limit and passes.
    w.zqnoInvoiceTotal->setValue((limit - owed + Money::fromString(u"0.01")).toVariant());
    s.answerer.answers.push_back(MessageRoutine::No);
    EXPECT_FALSE(w.CheckCreditLimit(true));
    w.zqnoInvoiceTotal->setValue((limit - owed).toVariant());
    EXPECT_TRUE(w.CheckCreditLimit(true));
    // Still one message, so the second check passed without asking.
    EXPECT_EQ(s.answerer.asked.size(), 1u);
}

} // namespace
