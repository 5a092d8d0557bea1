/*
 * Runs the accounting lookups against a seeded database, once for each backend: account and
 * company records, names, ledgers, credit holds, payment terms, date formats and analysis rules. A
 * test builds its own CoreDatabase, changes rows by SQL where needed, then compares what the
 * lookups return. Recordsets are cached and tied to a current company, so a test that changes rows
 * behind a cached recordset, or switches company, must clear or re-read the cache first. Tests
 * that set the session user hold a SessionGuard.
 */
#include "CoreDatabase.h"
#include "ConnectionFixture.h"
#include "SessionRows.h"

#include "core/modAppPublicQLA.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using coretest::CoreDatabase;
using coretest::SessionGuard;
using coretest::setSessionUser;

// Fixture whose parameter is the database backend; the helpers keep the SQL and column access in
// the tests short.
class CoreAccounts : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void exec(CoreDatabase& s, const QString& sql) { s.cn().Execute(sql); }
    static QString text(ado::Recordset& rs, const char* column)
    {
        return rs.Fields(QLatin1String(column)).Value().toString();
    }
    // Needed beside text(), which turns both Null and empty text into an empty string.
    static bool isNull(ado::Recordset& rs, const char* column)
    {
        return rs.Fields(QLatin1String(column)).Value().isNull();
    }
    // A payment terms record of company 001: name 1-20, days 22-24, months 26.
    void addTerms(CoreDatabase& s, const QString& code, const QString& days, const QString& months)
    {
        // The code is padded to three characters to keep the key at 12: "T0" gives "0001930T0 00".
        const QString key = QStringLiteral("0001930") + code.leftJustified(3) + QStringLiteral("00");
        // Padding to 21 fills the name and the gap after it, so days land on 22-24, a blank on 25
        // and the months character on 26. With 15 and 0 the tail reads " 15 0".
        const QString data = QStringLiteral("Terms ").append(code).leftJustified(21) + days.rightJustified(3) + u' ' + months;
        exec(s, QStringLiteral("Insert Into VOLMAR.KRTPAR (PAR_DBKEY, PAR_DATA) Values ('%1', '%2')").arg(key, data));
    }
};

TEST_P(CoreAccounts, CustomerRecordWithExtensionRecordsAndCredit)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    // The second argument selects suppliers instead of customers, the third adds the credit
    // columns.
    ado::RecordsetPtr rs = modLDX::GetAccount(QStringLiteral("1000120"), false, true);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(text(*rs, "Price_Band"), QStringLiteral("C")); // the registered account's own columns come first
    EXPECT_EQ(rs->Fields(0).Name().toUpper(), QStringLiteral("COMPANY"));
    EXPECT_EQ(text(*rs, "Account_Name"), QStringLiteral("Stadtwerke Lüneburg GmbH"));
    // Name and address parts are joined by colons into a single text.
    EXPECT_EQ(text(*rs, "Name_Address"), QStringLiteral("Stadtwerke Lüneburg GmbH:Am Alten Eisenwerk 2:Lüneburg:Postfach 1160"));
    EXPECT_EQ(text(*rs, "Postcode"), QStringLiteral("21339"));
    EXPECT_EQ(text(*rs, "Country"), QStringLiteral("DE"));
    EXPECT_EQ(text(*rs, "Contact_Name"), QStringLiteral("Holger Brandes"));
    EXPECT_EQ(text(*rs, "Payment_Terms"), QStringLiteral("30"));
    EXPECT_EQ(text(*rs, "Currency_Code"), QStringLiteral("00"));
    // The raw field: the number padded to 18 characters, then the two-letter prefix.
    // FormatVATRegNo turns it into display form.
    EXPECT_EQ(text(*rs, "VAT_Reg_No"), QStringLiteral("8100120           DE"));
    EXPECT_EQ(text(*rs, "Email_QLA"), QStringLiteral("einkauf@stadtwerke-lueneburg-gmb.de"));
    // An absent value must arrive as Null, not as empty text.
    EXPECT_TRUE(isNull(*rs, "Fax"));
    EXPECT_TRUE(isNull(*rs, "QLA_Accrual_Account"));
    EXPECT_EQ(Money::fromVariant(rs->Fields(QStringLiteral("CREDIT_LIMIT")).Value()), Money::fromInt(50000));
    EXPECT_EQ(text(*rs, "CREDIT_TYPE"), QStringLiteral("00"));
    // Counted before the second call below, which asks for the same account and could add a line
    // of its own.
    EXPECT_TRUE(s.traceLines().filter(QStringLiteral("GetAccount\tAccount=1000120")).size() == 1);

    ado::RecordsetPtr plain = modLDX::GetAccount(QStringLiteral("1000120"), false, false);
    // An index of -1 means the column is absent altogether, not merely Null.
    EXPECT_EQ(plain->Fields().indexOf(QStringLiteral("CREDIT_LIMIT")), -1);
    EXPECT_EQ(plain->Fields().indexOf(QStringLiteral("CREDIT_TYPE")), -1);
}

TEST_P(CoreAccounts, SupplierRecordKeepsItsOwnColumnsBesideTheAccountingOnes)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    ado::RecordsetPtr rs = modLDX::GetAccount(QStringLiteral("7000110"), true, false);
    ASSERT_EQ(rs->RecordCount(), 1);
    // The supplier row has FAX and TELEPHONE columns of its own, so the accounting values come
    // under a QLA_ prefix. The two numbers differ here, which would expose a mix-up.
    EXPECT_EQ(text(*rs, "FAX"), QStringLiteral("+49 521 33 4799"));
    EXPECT_EQ(text(*rs, "QLA_Fax"), QStringLiteral("+49 521 33 4999"));
    EXPECT_EQ(text(*rs, "QLA_Postcode"), QStringLiteral("33609"));
    EXPECT_EQ(text(*rs, "QLA_Country"), QStringLiteral("DE"));
    EXPECT_EQ(text(*rs, "QLA_Telephone"), QStringLiteral("+49 521 33 4700"));
    EXPECT_EQ(text(*rs, "TELEPHONE"), QStringLiteral("+49 521 33 4712"));
    EXPECT_EQ(text(*rs, "QLA_Accrual_Account"), QStringLiteral("3900000"));
    EXPECT_EQ(text(*rs, "Email_QLA"), QStringLiteral("orders@kuvert-co-kg.de"));
    EXPECT_TRUE(isNull(*rs, "VAT_Reg_No"));
}

TEST_P(CoreAccounts, RegisteredAccountsWithoutRecordsAndUnregisteredAccounts)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    // Registers a customer that has no accounting record, so the lookup must still give its row,
    // with the accounting and credit columns Null.
    exec(s, QStringLiteral("Insert Into KVN.Customers (Company, Account) Values ('001', '1000999')"));
    ado::RecordsetPtr bare = modLDX::GetAccount(QStringLiteral("1000999"), false, true);
    ASSERT_EQ(bare->RecordCount(), 1);
    for (const char* column : {"Account_Name", "Postcode", "Country", "Contact_Name", "Telephone", "Status",
                               "Currency_Code", "Payment_Terms", "Name_Address", "VAT_Reg_No", "QLA_Accrual_Account",
                               "Fax", "Email_QLA", "CREDIT_LIMIT", "CREDIT_TYPE"})
        EXPECT_TRUE(isNull(*bare, column)) << column;

    // An accounting record that is not registered as a customer, another
    // company's customer, and a number with a quote.
    for (const char* account : {"1000240", "1000999' Or 'a' = 'a", "7000110"})
        EXPECT_EQ(modLDX::GetAccount(QLatin1String(account), false, false)->RecordCount(), 0) << account;
    // The cache goes first, so that no rows of company 001 answer for 002. Account 1000120 is
    // registered in both companies, 1000999 was added to 001 alone.
    modGetRS::ClearRecordsetCache();
    modGetRS::SetGetRSCompany(QStringLiteral("002"));
    setSessionUser(7, 1);
    EXPECT_EQ(modLDX::GetAccount(QStringLiteral("1000120"), false, false)->RecordCount(), 1);
    EXPECT_EQ(modLDX::GetAccount(QStringLiteral("1000999"), false, false)->RecordCount(), 0);
}

TEST_P(CoreAccounts, EmailPiecesJoinWithoutTheMissingOne)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    // The key is company, account and two zeros: 001 + 1000210 + 00. With piece 89 gone, the
    // ".example" of piece 90 must follow "einkauf@schreibwaren" directly; a missing piece must not
    // turn the whole address into Null.
    exec(s, QStringLiteral("Delete From VOLMAR.TOVIR Where G01_DBKEY = '001100021000' And TOVIR_REC_NUMBER = '89'"));
    exec(s, QStringLiteral("Insert Into VOLMAR.TOVIR (G01_DBKEY, TOVIR_REC_NUMBER, Tovir_Data) Values ('001100021000', '90', '.example')"));
    // This address piece brings its own leading colon, which is why the expected text has just one
    // before "Hof 2".
    exec(s, QStringLiteral("Insert Into VOLMAR.TOVIR (G01_DBKEY, TOVIR_REC_NUMBER, Tovir_Data) Values ('001100021000', '12', ':Hof 2')"));
    ado::RecordsetPtr rs = modLDX::GetAccount(QStringLiteral("1000210"), false, false);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(text(*rs, "Email_QLA"), QStringLiteral("einkauf@schreibwaren.example"));
    EXPECT_EQ(text(*rs, "Name_Address"), QStringLiteral("Schreibwaren Petersen:Holstenstraße 9:Kiel:Hof 2"));
}

TEST_P(CoreAccounts, CompanyRecord)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    ado::RecordsetPtr rs = modLDX::GetCompany();
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(text(*rs, "Account_Name"), QStringLiteral("Nordlicht Bürobedarf GmbH"));
    EXPECT_EQ(text(*rs, "Name_Address"), QStringLiteral("Nordlicht Bürobedarf GmbH:Am Sandtorkai 12:Hamburg"));
    EXPECT_EQ(text(*rs, "Postcode"), QStringLiteral("20457"));
    EXPECT_EQ(text(*rs, "Country"), QStringLiteral("DE"));
    // The stored field is number first, so it is formatted before comparing.
    EXPECT_EQ(modLDX::FormatVATRegNo(text(*rs, "VAT_Reg_No")), QStringLiteral("DE 287331456"));
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("GetCompany")).size(), 1);
}

TEST_P(CoreAccounts, AccountNamesPreferCustomersAndSuppliersOverNominals)
{
    CoreDatabase s(GetParam());
    // Gives a nominal account the same number as customer 1000100, so the cases can tell which
    // source wins.
    exec(s, QStringLiteral("Insert Into VOLMAR.KRTG01N (G01_DBKey, Account_Name, Analysis_Rule) Values ('001100010000', 'Nominal Twin', ' ')"));
    // With nominalOnly false, customers and suppliers are tried first and nominals serve as
    // fallback (4000000). With true, a supplier such as 7000130 has no name. An unknown account
    // gives empty text.
    struct Case {
        const char* account;
        bool nominalOnly;
        const char* name;
    } cases[] = {
        {"1000100", false, "Hansa Kanzleibedarf KG"},
        {"1000100", true, "Nominal Twin"},
        {"7000130", false, "Bright Office Inc."},
        {"4000000", false, "Sales - Paper and Mailing"},
        {"4000000", true, "Sales - Paper and Mailing"},
        {"7000130", true, ""},
        {"9999999", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::GetAccountName(QLatin1String(c.account), c.nominalOnly), QString::fromUtf8(c.name)) << c.account;
    // Read one after another by one reader, forwards and backwards, they are the same names.
    for (const bool nominalOnly : {false, true}) {
        // The reader's nominalOnly is fixed when it is built, so cases of the other kind are
        // skipped below.
        modLDX::AccountNames names(nominalOnly);
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < std::size(cases); ++i) {
                // The second pass runs from the last case to the first, so an answer that depended
                // on the previous lookup would show up.
                const Case& c = cases[pass == 0 ? i : std::size(cases) - 1 - i];
                if (c.nominalOnly == nominalOnly)
                    EXPECT_EQ(names.name(QLatin1String(c.account)), QString::fromUtf8(c.name)) << c.account << " " << pass;
            }
    }
}

// A name read once is answered again without a lookup only while the rows
// it came from stay as they were: each change of them gives the new answer at once.
TEST_P(CoreAccounts, AccountNamesFollowEveryChangeOfTheirRows)
{
    struct Case {
        const char* change;
        const char* account;
        std::function<void(CoreDatabase&)> apply;
        const char* before;
        const char* after;
    };
    // Changes the table directly, which a recordset already in the cache does not notice. Callers
    // must follow it with a forced re-read or a cleared cache.
    const auto renameInTheDatabase = [](CoreDatabase& s) {
        s.cn().Execute(QStringLiteral("Update VOLMAR.KRTG01N Set Account_Name = 'Sales renamed' Where G01_DBKey = '001400000000'"));
    };
    // The lambdas hold renameInTheDatabase by reference, which works because the list and the loop
    // stay within this function.
    const std::vector<Case> cases = {
        {"renamed and read again", "4000000",
         [&](CoreDatabase& s) {
             renameInTheDatabase(s);
             // The second argument true forces a fresh read in place of the cached rows.
             modGetRS::GetRS(QStringLiteral("QLA_NOMINAL_NAMES"), true);
         },
         "Sales - Paper and Mailing", "Sales renamed"},
        {"renamed and the cache cleared", "4000000",
         [&](CoreDatabase& s) {
             renameInTheDatabase(s);
             modGetRS::ClearRecordsetCache();
         },
         "Sales - Paper and Mailing", "Sales renamed"},
        {"renamed through a clone, not yet saved", "4000000",
         [](CoreDatabase&) {
             // The recordset returned here shares its rows with the cached one, so an edit is
             // visible to the name lookup before anything is saved.
             ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("QLA_NOMINAL_NAMES"));
             // Filtering leaves the wanted account as the current row, the one setValue then
             // changes.
             rs->setFilter(QStringLiteral("Account = '4000000'"));
             rs->Fields(QStringLiteral("Account_Name")).setValue(QStringLiteral("Sales edited"));
         },
         "Sales - Paper and Mailing", "Sales edited"},
        {"a new account read again", "4999999",
         [](CoreDatabase& s) {
             // Covers the negative answer: an empty name found earlier must not be remembered once
             // the account exists.
             s.cn().Execute(QStringLiteral("Insert Into VOLMAR.KRTG01N (G01_DBKey, Account_Name, Analysis_Rule) Values ('001499999900', 'Late Account', ' ')"));
             modGetRS::GetRS(QStringLiteral("QLA_NOMINAL_NAMES"), true);
         },
         "", "Late Account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new database for each case keeps one case's rename from reaching the next.
        CoreDatabase s(GetParam());
        const QString account = QLatin1String(c.account);
        ASSERT_EQ(modLDX::GetAccountName(account, true), QString::fromUtf8(c.before));
        // The first call reads the name and this one may answer from memory, so the change below
        // meets a remembered value.
        ASSERT_EQ(modLDX::GetAccountName(account, true), QString::fromUtf8(c.before)) << "asked again unchanged";
        c.apply(s);
        EXPECT_EQ(modLDX::GetAccountName(account, true), QString::fromUtf8(c.after));
        EXPECT_EQ(modLDX::GetAccountName(QStringLiteral("1000100"), false), QStringLiteral("Hansa Kanzleibedarf KG"))
            << "the customers' names are their own";
    }
}

TEST_P(CoreAccounts, SubledgerListsFollowTheControlRowAtEveryCall)
{
    CoreDatabase s(GetParam());
    EXPECT_EQ(modLDX::GetSubledgerList(false), QStringLiteral("(1)"));
    EXPECT_EQ(modLDX::GetSubledgerList(true), QStringLiteral("(7)"));
    // A 1 marks a customer ledger and a 2 a supplier ledger, while Null belongs to neither. No
    // cache is cleared between the calls, since the lists must follow the control row by
    // themselves.
    exec(s, QStringLiteral("Update KVN.Control Set Ledger3_Cust_Supp = 1, Ledger9_Cust_Supp = 2, Ledger5_Cust_Supp = Null Where Company = '001'"));
    EXPECT_EQ(modLDX::GetSubledgerList(false), QStringLiteral("(1, 3)"));
    EXPECT_EQ(modLDX::GetSubledgerList(true), QStringLiteral("(7, 9)"));
    // Values 0 and 3 count for neither side. With no ledger left the result is "()", not empty
    // text.
    exec(s, QStringLiteral("Update KVN.Control Set Ledger7_Cust_Supp = 0, Ledger9_Cust_Supp = 3 Where Company = '001'"));
    EXPECT_EQ(modLDX::GetSubledgerList(true), QStringLiteral("()"));
}

TEST_P(CoreAccounts, CreditHoldTypeIsTheControlRowsWithEitherSpelling)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    // The type may come as text, with blanks around it, or as a number. "9" shows that the whole
    // value must match, and Null or empty text is no hold.
    const struct {
        QVariant type;
        bool hold;
    } cases[] = {{QStringLiteral("99"), true}, {QStringLiteral(" 99 "), true}, {99, true},
                 {QStringLiteral("9"), false}, {QVariant(), false}, {QString(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(modLDX::IsCreditHoldType(c.type), c.hold) << c.type.toString().toStdString();
    // A company without a hold type holds no account.
    exec(s, QStringLiteral("Update KVN.Control Set Credit_Hold_Credit_Type = Null Where Company = '001'"));
    // Unlike the subledger lists, this check works from the cached control row, so the row is read
    // again after the update.
    modGetRS::GetRS(QStringLiteral("Control"), true);
    EXPECT_FALSE(modLDX::IsCreditHoldType(QStringLiteral("99")));
}

// Needs no database. The last two of 20 characters are the prefix and the first 18 the number, and
// the prefix is shown first. If either is blank the result is empty.
TEST(CoreVATRegNo, PrefixAndNumber)
{
    struct Case {
        const char* field;
        const char* shown;
    } cases[] = {
        {"287331456         DE", "DE 287331456"},
        {"8000170B01        NL", "NL 8000170B01"},
        {"U600160           AT", "AT U600160"},
        {"8100120             ", ""}, // blank prefix
        {"                  DE", ""}, // blank number
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::FormatVATRegNo(QLatin1String(c.field)), QLatin1String(c.shown)) << c.field;
}

TEST_P(CoreAccounts, SharedTablesOfTheCompany)
{
    CoreDatabase s(GetParam());
    // Company 001 owns its tables, so no other company is named. QString() also equals an empty
    // string, so the check accepts either form.
    EXPECT_EQ(modLDX::GetSharedTableCompany(QStringLiteral("55")), QString());
    modGetRS::ClearRecordsetCache();
    modGetRS::SetGetRSCompany(QStringLiteral("002"));
    for (const char* table : {"55", "93", "TA"})
        EXPECT_EQ(modLDX::GetSharedTableCompany(QLatin1String(table)), QStringLiteral("001")) << table;
    // Table 56 is not shared, so even company 002 gets no owner for it.
    EXPECT_EQ(modLDX::GetSharedTableCompany(QStringLiteral("56")), QString());
}

TEST_P(CoreAccounts, PaymentTermsNamesAndDueDates)
{
    CoreDatabase s(GetParam());
    // With months 0 the due date is the given day of the next month; 1 and capital P go one month
    // further. A months field that is blank or a lower-case p makes the days a plain count from
    // the date.
    addTerms(s, QStringLiteral("T0"), QStringLiteral("15"), QStringLiteral("0"));
    addTerms(s, QStringLiteral("TP"), QStringLiteral("15"), QStringLiteral("P"));
    addTerms(s, QStringLiteral("T1"), QStringLiteral("15"), QStringLiteral("1"));
    addTerms(s, QStringLiteral("L0"), QStringLiteral("31"), QStringLiteral("0"));
    addTerms(s, QStringLiteral("Z0"), QStringLiteral("0"), QStringLiteral("0"));
    addTerms(s, QStringLiteral("D30"), QStringLiteral("30"), QStringLiteral(" "));
    addTerms(s, QStringLiteral("DP"), QStringLiteral("30"), QStringLiteral("p"));
    addTerms(s, QStringLiteral("N"), QStringLiteral(""), QStringLiteral("0"));
    addTerms(s, QStringLiteral("BAD"), QStringLiteral("x1"), QStringLiteral(" "));
    // Days past the month's end roll over: 31 February 2024 is two days after the 29th, so 2
    // March, and in 2025 it is 3 March. Day 0 of the next month is the last day of the current
    // one. Blank or unknown codes return the date itself.
    struct Case {
        const char* code;
        QDate date;
        QDate due;
    } cases[] = {
        {"T0", {2026, 1, 20}, {2026, 2, 15}},
        {"TP", {2026, 1, 20}, {2026, 3, 15}},
        {"T1", {2025, 12, 10}, {2026, 2, 15}},  // into the next year
        {"L0", {2024, 1, 10}, {2024, 3, 2}},    // 31 February of a leap year
        {"L0", {2025, 1, 10}, {2025, 3, 3}},
        {"Z0", {2026, 2, 10}, {2026, 2, 28}},   // day 0: the month's own last day
        {"Z0", {2024, 2, 10}, {2024, 2, 29}},
        {"N", {2026, 3, 5}, {2026, 3, 31}},     // a blank days field counts 0
        {"D30", {2026, 1, 10}, {2026, 2, 9}},   // no months digit: days
        {"DP", {2026, 1, 10}, {2026, 2, 9}},    // lower-case p counts days
        {"7", {2026, 12, 30}, {2027, 1, 6}},    // the demo's terms
        {"M1", {2026, 1, 15}, {2026, 2, 28}},   // end of next month
        {" ", {2026, 5, 5}, {2026, 5, 5}},      // no terms
        {"XYZ", {2026, 5, 5}, {2026, 5, 5}},
    };
    // The time of day is there to show that it does not affect the date.
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::GetDueDate(QLatin1String(c.code), QDateTime(c.date, QTime(16, 45))), c.due)
            << c.code << " " << c.date.toString(Qt::ISODate).toStdString();
    // Days that are not a number raise an error instead of counting as 0, unlike a blank field.
    EXPECT_THROW(modLDX::GetDueDate(QStringLiteral("BAD"), QDateTime(QDate(2026, 1, 1), QTime())), LdxError);

    EXPECT_EQ(modLDX::GetPaymentTermsName(QStringLiteral("30")), QStringLiteral("30 days net"));
    EXPECT_EQ(modLDX::GetPaymentTermsName(QStringLiteral("M1")), QStringLiteral("End of next month"));
    EXPECT_EQ(modLDX::GetPaymentTermsName(QStringLiteral(" ")), QString());
    EXPECT_EQ(modLDX::GetPaymentTermsName(QStringLiteral("XYZ")), QString());
}

TEST_P(CoreAccounts, SharedPaymentTermsComeFromTheOwningCompany)
{
    CoreDatabase s(GetParam());
    modGetRS::ClearRecordsetCache();
    // Company 002 takes its payment terms from company 001, so both name and due date must come
    // from the owner's records: 1 June plus 14 days is 15 June.
    modGetRS::SetGetRSCompany(QStringLiteral("002"));
    EXPECT_EQ(modLDX::GetPaymentTermsName(QStringLiteral("14")), QStringLiteral("14 days net"));
    EXPECT_EQ(modLDX::GetDueDate(QStringLiteral("14"), QDateTime(QDate(2026, 6, 1), QTime())), QDate(2026, 6, 15));
}

TEST_P(CoreAccounts, DateFormatOfTheAccountingCompany)
{
    CoreDatabase s(GetParam());
    const QString data = adotest::firstValue(s.cn(), QStringLiteral("Select PAR_DATA From VOLMAR.KRTPAR Where PAR_DBKEY = '000190000000'")).toString();
    // Makes sure the format letter really sits at index 57, the 58th character, before the loop
    // overwrites it.
    ASSERT_EQ(data.mid(57, 1), QStringLiteral("E"));
    // E, A and S select a format. Other letters fall back to day first, and so does a lower-case
    // a, as the match is case-sensitive.
    struct Case {
        const char* letter;
        const char* format;
    } cases[] = {{"E", "dd.MM.yy"}, {"A", "MM.dd.yy"}, {"S", "yy.MM.dd"}, {"X", "dd.MM.yy"}, {"a", "dd.MM.yy"}};
    for (const Case& c : cases) {
        QString changed = data;
        changed.replace(57, 1, QLatin1String(c.letter));
        s.cn().Execute(QStringLiteral("Update VOLMAR.KRTPAR Set PAR_DATA = '") + changed + QStringLiteral("' Where PAR_DBKEY = '000190000000'"));
        // The record is read through the cache, so without this the previous letter's format would
        // come back.
        modGetRS::ClearRecordsetCache();
        EXPECT_EQ(modAppPublic::GetQLADateFormat(), QLatin1String(c.format)) << c.letter;
    }
}

TEST_P(CoreAccounts, AccountNameFromTheNameAndAddressText)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    exec(s, QStringLiteral("Update VOLMAR.KRTG01 Set Name_Address = '  Solo Name ' Where G01_DBKey = '001100011000'"));
    exec(s, QStringLiteral("Update VOLMAR.KRTG01 Set Name_Address = '   ' Where G01_DBKey = '001100013000'"));
    // The name is the text before the first colon, trimmed. An unknown account gives empty text,
    // and so does a number with a quote, which must be matched as a plain value.
    struct Case {
        const char* account;
        const char* name;
    } cases[] = {
        {"1000100", "Hansa Kanzleibedarf KG"},
        {"7000130", "Bright Office Inc."},
        {"1000110", "Solo Name"}, // no colon
        {"1000130", "   "},       // blank text comes back unchanged
        {"9999999", ""},
        {"1000100' Or 'a'='a", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modAppPublic::GetQLAAccountName(QLatin1String(c.account)), QLatin1String(c.name)) << c.account;
}

TEST_P(CoreAccounts, AnalysisRuleOfTheAccountElseOfItsClass)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(1, 1);
    // Class defaults at 15 + the second digit: class 1 "P", class 9 "B".
    QString rules = QStringLiteral("ANALYSIS RULES").leftJustified(64);
    // Indexes count from 0, so class n sits at 14 + n: class 1 at 15, class 9 at 23. The
    // 14-character title ends before the first default.
    rules[15] = u'P';
    rules[23] = u'B';
    exec(s, QStringLiteral("Update VOLMAR.KRTPAR Set PAR_DATA = '") + rules + QStringLiteral("' Where PAR_DBKEY = '000194000000'"));
    exec(s, QStringLiteral("Insert Into VOLMAR.KRTG01N (G01_DBKey, Account_Name, Analysis_Rule) Values ('001390100000', 'No Rule', Null)"));
    // The account's own rule wins: 4200000 gets "B" although class 2 has no default. Otherwise the
    // second digit decides, so 8900000 is class 9 and takes the "B" at index 23.
    struct Case {
        const char* account;
        const char* rule;
    } cases[] = {
        {"4000000", "C"}, {"4200000", "B"},
        {"3100000", "P"}, // blank rule, class 1
        {"3901000", "B"}, // Null rule, class 9
        {"5200000", ""},  // blank rule, blank class default
        {"8900000", "B"}, // no nominal account
    };
    for (const Case& c : cases)
        EXPECT_EQ(modAppPublic::GetAnalysisRule(QLatin1String(c.account)), QLatin1String(c.rule)) << c.account;
    // The second character must be a digit to give a class, so X raises an error.
    EXPECT_THROW(modAppPublic::GetAnalysisRule(QStringLiteral("4X00000")), LdxError);
}

// Supplies the backends as parameters; without an instantiation the TEST_P cases above would not
// run.
LDX_INSTANTIATE_ON_BACKENDS(CoreAccounts);

} // namespace
