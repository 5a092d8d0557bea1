/*
 * Checks user rights, purchase limits, stock count state, stock accounts, product lookups and
 * price band counts against a demo database, once for each backend. A test builds its own
 * CoreDatabase, puts a user and a type into the session where the functions need one, and compares
 * the answers with a table of cases. The session rows and the cached recordsets are state shared
 * by the tests and the code under test, so the order of the steps inside a test matters. Several
 * tests change those rows or the database between two calls to show which answers follow the
 * change.
 */
#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"
#include "SessionRows.h"

#include "controls/widgets/ZqForm.h"
#include "core/modGetRS.h"
#include "core/modLDXRights.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using coretest::CoreDatabase;
using coretest::SessionGuard;
using coretest::setSessionUser;

// A right's answer as text: yes, no or the error raised.
std::string outcome(const std::function<bool()>& read)
{
    // Turning the answer into text lets a yes, a no and an error number stand side by side in one
    // vector and be compared at once. An exception of another type is not caught here and fails
    // the test.
    try {
        return std::string(read() ? "yes" : "no");
    } catch (const LdxError& e) {
        return "error " + std::to_string(e.number());
    }
}

// The parameter is the backend. It is handed to the CoreDatabase that each test creates first,
// before it touches the session or calls a lookup.
class CoreRights : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // Both values are pasted into the statement as SQL text, so the word NULL stores a real Null
    // and "2" stores the number 2. Pass literals from the test tables only.
    void setCount(CoreDatabase& s, const QString& status, const QString& warehouse)
    {
        s.cn().Execute(QStringLiteral("Update KVN.Control Set Stock_Count_Status = ") + status
                       + QStringLiteral(", Stock_Count_Id = ") + warehouse + QStringLiteral(" Where Company = '001'"));
    }
};

// Demo users of 001: 1 ADM every flag, 2 KMA orders/returns/customers/
// registration/SO prices/freight/price bands, 5 LHO no flag.
TEST_P(CoreRights, UserHasRightByUserTypeAndFlag)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    // The type decides before the flags do. User 1 has every flag, yet type 3 gets no for right 1.
    // User 5 has no flag, yet type 1 gets yes for 21 and even for 99, while right 1 stays no
    // because it depends on a flag. Type 2 gets no for 21 and for 0.
    struct Case {
        int user, type, right;
        bool expected;
    } cases[] = {
        {2, 2, 1, true},   {2, 2, 4, true},   {2, 2, 5, false},  {2, 2, 12, true},  {2, 2, 20, true},
        {2, 2, 21, false}, {2, 2, 0, false},  {2, 1, 21, true},  {2, 1, 5, false},  {2, 1, 1, true},
        {1, 3, 1, false},  {1, 3, 20, false}, {1, 3, 21, false}, {1, 2, 18, true},  {1, 2, 21, false},
        {5, 1, 21, true},  {5, 1, 99, true},  {5, 1, 1, false},  {5, 2, 16, false}, {1, 1, 16, true},
    };
    for (const Case& c : cases) {
        setSessionUser(c.user, c.type);
        EXPECT_EQ(modLDX::UserHasRight(c.right), c.expected)
            << "user " << c.user << " type " << c.type << " right " << c.right;
    }
}

// Covers the two ways the question can fail: no session at all, and a flag that holds Null and so
// is neither yes nor no.
TEST_P(CoreRights, UserHasRightRaisesForANullFlagAndWithoutASession)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    EXPECT_THROW(modLDX::UserHasRight(1), LdxError);
    setSessionUser(2, 2);
    // A QVariant built from the int type alone has a type but no value, so the field becomes Null.
    // A plain 0 would be an ordinary cleared flag and would raise nothing.
    modSession::SessionUserRow()->Fields(QStringLiteral("MAINTAIN_RETURNS")).setValue(QVariant(QMetaType(QMetaType::Int)));
    try {
        modLDX::UserHasRight(2);
        ADD_FAILURE() << "a Null flag read as a right";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), 94);
    }
    // Type 3 answers before the flag is read.
    setSessionUser(2, 3);
    EXPECT_FALSE(modLDX::UserHasRight(2));
}

// Rights read together answer as each read alone, an error included: it
// belongs to its right and is raised when that right is asked for.
TEST_P(CoreRights, UserRightsAnswerAsUserHasRightEach)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    // 7 is missing from this list but is asked for in the loop below, so Has must also agree with
    // UserHasRight for a number the constructor was not given.
    const std::initializer_list<int32_t> asked{2, 5, 12, 21, 0};
    const auto nullFlag = [] {
        modSession::SessionUserRow()->Fields(QStringLiteral("MAINTAIN_RETURNS")).setValue(QVariant(QMetaType(QMetaType::Int)));
    };
    struct Case {
        const char* name;
        std::function<void()> session;
        // The order of the texts must be the order of the numbers in the loop further down,
        // because the vectors are compared position by position.
        std::vector<std::string> expected; // for 2, 5, 12, 21, 0 and 7 (not asked for)
    };
    // The second case shows which answers need the user row: with type 1 and no row, 21 and 0 are
    // still yes, while 2, 5, 12 and 7 raise error 91. In the Null flag case right 2 alone turns
    // into error 94 and its neighbours keep their answers. A Null can be written only once a user
    // row exists, so setSessionUser runs before nullFlag.
    const Case cases[] = {
        {"no session", [] { modSession::ClearSession(); },
         {"error 91", "error 91", "error 91", "error 91", "error 91", "error 91"}},
        {"a type without a user row", [] { setSessionUser(2, 1); modSession::SetSessionUserRow(nullptr); },
         {"error 91", "error 91", "error 91", "yes", "yes", "error 91"}},
        {"user 2 type 2", [] { setSessionUser(2, 2); }, {"yes", "no", "yes", "no", "no", "no"}},
        {"user 2 type 1", [] { setSessionUser(2, 1); }, {"yes", "no", "yes", "yes", "yes", "no"}},
        {"a Null flag", [&] { setSessionUser(2, 2); nullFlag(); }, {"error 94", "no", "yes", "no", "no", "no"}},
        {"type 3 with a Null flag", [&] { setSessionUser(2, 2); nullFlag(); setSessionUser(2, 3); },
         {"no", "no", "no", "no", "no", "no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.session();
        // Built after the session is prepared, since the rights are read here. The constructor
        // must not throw even where right 2 is an error, because nothing around it would catch the
        // exception.
        const modLDX::UserRights rights(asked);
        std::vector<std::string> together, alone;
        for (const int32_t n : {2, 5, 12, 21, 0, 7}) {
            together.push_back(outcome([&] { return rights.Has(n); }));
            alone.push_back(outcome([&] { return modLDX::UserHasRight(n); }));
        }
        EXPECT_EQ(together, c.expected);
        EXPECT_EQ(alone, c.expected);
    }
    // Answers are those of the moment they were read.
    setSessionUser(2, 2);
    // User 2 lacks right 5 and user 1 has it. The object built for user 2 must keep its no after
    // the session has moved on, while a direct call sees user 1.
    const modLDX::UserRights before({5, 12});
    setSessionUser(1, 2);
    EXPECT_FALSE(before.Has(5));
    EXPECT_TRUE(modLDX::UserHasRight(5));
}

// Rights read again answer for the session rows as they are now: a flag
// changed through the session row or another recordset on the same rows,
// the type row moved to another type, another user, the user row moved to
// another user, a flag become Null.
TEST_P(CoreRights, UserRightsReadAgainFollowTheSessionRows)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    // Writes straight into the session's own row and calls no Update, so the steps below rely on a
    // pending value being visible at once.
    const auto userFlag = [](const char* column, const QVariant& value) {
        modSession::SessionUserRow()->Fields(QLatin1String(column)).setValue(value);
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> expected; // for 5, 12 and 21
    };
    // The steps build on one another and cannot be reordered. The purchases flag set in the third
    // step keeps right 5 at yes while the fourth takes away right 12. The type row moved to type 1
    // then turns 21 to yes, and setSessionUser(1, 2) brings it back to no. After the filter on
    // user 5 the last two steps change that user's flag, which is why right 5 alone ends as yes.
    const Step steps[] = {
        {"user 2 type 2", [] { setSessionUser(2, 2); }, {"no", "yes", "no"}},
        {"read again", [] {}, {"no", "yes", "no"}},
        {"a flag set in the session row", [&] { userFlag("MAINTAIN_PURCHASES", 1); }, {"yes", "yes", "no"}},
        {"a flag cleared through other rows",
         [] {
             ado::RecordsetPtr users = modGetRS::GetRS(QStringLiteral("Users"));
             users->setFilter(QStringLiteral("User_Id = 2"));
             users->Fields(QStringLiteral("MAINTAIN_SO_PRICES")).setValue(0);
         },
         {"yes", "no", "no"}},
        {"the type row on another type",
         [] { modSession::SessionUserTypeRow()->setFilter(QStringLiteral("User_Type_Id = 1")); }, {"yes", "no", "yes"}},
        {"another user", [] { setSessionUser(1, 2); }, {"yes", "yes", "no"}},
        {"the session row on another user",
         [] { modSession::SessionUserRow()->setFilter(QStringLiteral("User_Id = 5")); }, {"no", "no", "no"}},
        {"a Null flag", [&] { userFlag("MAINTAIN_PURCHASES", QVariant(QMetaType(QMetaType::Int))); },
         {"error 94", "no", "no"}},
        {"the flag set again", [&] { userFlag("MAINTAIN_PURCHASES", 1); }, {"yes", "no", "no"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // A new object is needed in each step, since an existing one keeps the answers it was
        // built with.
        const modLDX::UserRights rights({5, 12, 21});
        std::vector<std::string> together, alone;
        for (const int32_t n : {5, 12, 21}) {
            together.push_back(outcome([&] { return rights.Has(n); }));
            alone.push_back(outcome([&] { return modLDX::UserHasRight(n); }));
        }
        EXPECT_EQ(together, step.expected);
        EXPECT_EQ(alone, step.expected);
    }
}

// Being a buyer and having a limit are separate answers: user 5 is no buyer but still reports 500,
// and user 2 is no buyer and reports zero.
TEST_P(CoreRights, BuyersAndTheirLimits)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    struct Case {
        int user;
        bool buyer;
        const char* limit;
    } cases[] = {
        {1, true, "999999999.99"}, {3, true, "25000"}, {4, true, "2000"},
        {5, false, "500"}, // inactive buyer keeps its limit
        {2, false, "0"},
    };
    for (const Case& c : cases) {
        setSessionUser(c.user, 2);
        EXPECT_EQ(modLDX::IsPOBuyer(), c.buyer) << c.user;
        EXPECT_EQ(modLDX::GetPOLimit(), Money::fromString(QString::fromLatin1(c.limit))) << c.user;
    }
    setSessionUser(2, 2);
    // With an argument the limit is that of the user named, not of the session. The session user 2
    // has 0, but "4" gives 2000. An unknown user gives zero money and no error.
    EXPECT_EQ(modLDX::GetPOLimit(QStringLiteral("4")), Money::fromInt(2000));
    EXPECT_EQ(modLDX::GetPOLimit(QStringLiteral("99")), Money());
}

TEST_P(CoreRights, StockCountStateIsReadAfreshOnEveryCall)
{
    CoreDatabase s(GetParam());
    // 0 and -1 both ask whether a count runs anywhere. Status 2 with warehouse 1 is yes for any
    // and for warehouse 1, and no for 2. Status 1 with a Null warehouse is yes for any but for
    // neither warehouse. A Null status counts as no count, even with a warehouse filled in.
    struct Case {
        const char* status;
        const char* warehouse;
        bool any, wh1, wh2;
    } cases[] = {
        {"0", "NULL", false, false, false},
        {"2", "1", true, true, false},
        {"4", "2", true, false, true},
        {"1", "NULL", true, false, false},
        {"NULL", "1", false, false, false},
    };
    for (const Case& c : cases) {
        // The row is changed by a direct statement and nothing is reloaded afterwards, so an
        // answer remembered from the previous case would fail here.
        setCount(s, QLatin1String(c.status), QLatin1String(c.warehouse));
        EXPECT_EQ(modLDX::IsStockCountInProgress(0), c.any) << c.status;
        EXPECT_EQ(modLDX::IsStockCountInProgress(-1), c.any) << c.status;
        EXPECT_EQ(modLDX::IsStockCountInProgress(1), c.wh1) << c.status << "/" << c.warehouse;
        EXPECT_EQ(modLDX::IsStockCountInProgress(2), c.wh2) << c.status << "/" << c.warehouse;
    }
}

TEST_P(CoreRights, StockCountWarningNamesTheCountedWarehouse)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    // The window is declared before the ZqForm that is given its address, so it is destroyed after
    // it.
    QWidget window;
    window.setObjectName(QStringLiteral("frmStockMovement"));
    ZqForm form(&window);
    // In the last case no name is found for the warehouse, so the text between "Warning: " and "
    // Stock Count" is empty and the two spaces meet. The message is still shown.
    struct Case {
        const char* status;
        const char* warehouse;
        const char* prompt; // null: no message
    } cases[] = {
        {"0", "1", nullptr},
        {"2", "2", "Warning: Hannover Branch Stock Count is in progress."},
        {"3", "4", "Warning:  Stock Count is in progress."}, // a warehouse of company 002
    };
    for (const Case& c : cases) {
        // A new answerer for each case starts with an empty list, so the count of 1 below covers
        // this case's message alone.
        ldxtest::ScriptedAnswerer answerer;
        setCount(s, QLatin1String(c.status), QLatin1String(c.warehouse));
        modLDX::ShowStockCountWarning(form);
        if (!c.prompt) {
            EXPECT_TRUE(answerer.asked.empty());
            continue;
        }
        ASSERT_EQ(answerer.asked.size(), 1u) << c.status;
        EXPECT_EQ(answerer.asked[0].prompt, QLatin1String(c.prompt));
        EXPECT_EQ(answerer.asked[0].style, 48);
    }
}

TEST_P(CoreRights, StockAccountsFollowTheAccountGroup)
{
    CoreDatabase s(GetParam());
    // The account and the group are found separately. TNR-26A with type 77 has no account, yet its
    // group 5 is still delivered. FIL-LEVER-80 uses the accounts of group 4 but reports its own
    // group 8. An unknown product gives an empty account and leaves the caller's variable alone.
    struct Case {
        int type;
        const char* product;
        const char* account;
        int group; // -7: untouched
    } cases[] = {
        {900, "PAP-A4-80", "3100000", 1},
        {901, "TNR-26A", "5110000", 5},
        {40, "TNR-26A", "", 5},        // a Null account
        {77, "TNR-26A", "", 5},        // no row for the type
        {900, "FIL-LEVER-80", "3100000", 8}, // group 8 takes the accounts of group 4
        {100, "FIL-LEVER-80", "5910000", 8},
        {900, "NO-SUCH", "", -7},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that a group left by the previous product cannot pass for an
        // answer. -7 is none of the expected groups.
        int32_t group = -7;
        EXPECT_EQ(modLDX::GetStockAccount(c.type, QLatin1String(c.product), group), QLatin1String(c.account))
            << c.product << " " << c.type;
        EXPECT_EQ(group, c.group) << c.product;
    }
}

// The lookups read the cached rows as they are now: an edit and a new row
// made through another clone count at once.
TEST_P(CoreRights, StockAccountsFollowEditsOfTheCachedRows)
{
    CoreDatabase s(GetParam());
    int32_t group = 0;
    // This first read comes before the edits, so the later reads prove that nothing found here is
    // kept.
    ASSERT_EQ(modLDX::GetStockAccount(901, QStringLiteral("TNR-26A"), group), QStringLiteral("5110000"));
    ado::RecordsetPtr accounts = modGetRS::GetRS(QStringLiteral("Product_Group_Stk_Accs"));
    accounts->setFilter(QStringLiteral("Product_Group_Id = 5 And Adjustment_Type_Id = 901"));
    ASSERT_FALSE(accounts->Eof());
    accounts->Fields(QStringLiteral("Stock_Account")).setValue(QStringLiteral("5999999"));
    accounts->Update();
    // The filter is lifted before the new row is added, because that row has type 77 and would not
    // match the filter on 901.
    accounts->setFilter(QString());
    accounts->AddNew();
    accounts->Fields(QStringLiteral("Company")).setValue(QStringLiteral("001"));
    accounts->Fields(QStringLiteral("Product_Group_Id")).setValue(5);
    accounts->Fields(QStringLiteral("Adjustment_Type_Id")).setValue(77);
    accounts->Fields(QStringLiteral("Stock_Account")).setValue(QStringLiteral("5777777"));
    accounts->Update();
    EXPECT_EQ(modLDX::GetStockAccount(901, QStringLiteral("TNR-26A"), group), QStringLiteral("5999999"));
    EXPECT_EQ(modLDX::GetStockAccount(77, QStringLiteral("TNR-26A"), group), QStringLiteral("5777777"));
    // PAP-A4-80 is in group 1, so the row just added for group 5 must not answer for it although
    // the type is the same.
    EXPECT_EQ(modLDX::GetStockAccount(77, QStringLiteral("PAP-A4-80"), group), QString()) << "another group";
    // The Updates above left both changes pending in the batch. Cancelling drops them together:
    // 901 returns to 5110000 and the row for type 77 disappears.
    accounts->CancelBatch();
    EXPECT_EQ(modLDX::GetStockAccount(901, QStringLiteral("TNR-26A"), group), QStringLiteral("5110000"));
    EXPECT_EQ(modLDX::GetStockAccount(77, QStringLiteral("TNR-26A"), group), QString());
}

TEST_P(CoreRights, ProductAndGroupLookups)
{
    CoreDatabase s(GetParam());
    // Gives one existing product a Null project, so that a missing value and a missing product can
    // both be seen to read as empty text.
    s.db().exec(QStringLiteral("UPDATE %1 SET Project = NULL WHERE Company = '001' AND Product_Code = 'PAP-A3-80'")
                    .arg(s.db().tableName(QStringLiteral("KVN.Products"))));
    EXPECT_EQ(modLDX::GetProductGroupName(5), QStringLiteral("Printer Supplies"));
    EXPECT_EQ(modLDX::GetProductGroupCostCentre(5), QStringLiteral("300"));
    EXPECT_EQ(modLDX::GetProductGroupName(99), QString());
    EXPECT_EQ(modLDX::GetProductGroupCostCentre(99), QString());
    EXPECT_EQ(modLDX::GetProductProject(QStringLiteral("CAL-DESK-27")), QStringLiteral("SCHUL26"));
    EXPECT_EQ(modLDX::GetProductProject(QStringLiteral("PAP-A4-80")), QStringLiteral("SORTIM"));
    EXPECT_EQ(modLDX::GetProductProject(QStringLiteral("PAP-A3-80")), QString()) << "no project";
    EXPECT_EQ(modLDX::GetProductProject(QStringLiteral("NO-SUCH")), QString());
    EXPECT_TRUE(modLDX::IsServiceProduct(QStringLiteral("SRV-EXPRESS")));
    EXPECT_FALSE(modLDX::IsServiceProduct(QStringLiteral("PAP-A4-80")));
    EXPECT_FALSE(modLDX::IsServiceProduct(QStringLiteral("NO-SUCH")));
    // A code with a quote is a literal, not part of the criterion.
    EXPECT_FALSE(modLDX::IsServiceProduct(QStringLiteral("X' Or Product_Code <> 'X")));
}

TEST_P(CoreRights, PriceBandsAreCountedWithBoundValues)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    EXPECT_EQ(modLDX::CountPriceBands(), 4);
    EXPECT_EQ(modLDX::CountPriceBands(QStringLiteral("B")), 1);
    EXPECT_EQ(modLDX::CountPriceBands(QStringLiteral("Z")), 0);
    // Pasted into the statement, this text would make the condition true for all 4 bands. As a
    // bound value it is merely a band code that no row has, so the count is 0.
    EXPECT_EQ(modLDX::CountPriceBands(QStringLiteral("A' Or 'x'='x")), 0);
}

// Gives the parameterised tests above their backends. A new TEST_P on this fixture is covered
// without further registration.
LDX_INSTANTIATE_ON_BACKENDS(CoreRights);

} // namespace
