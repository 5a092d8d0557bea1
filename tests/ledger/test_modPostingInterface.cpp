/*
 * Pins down the values the posting interface writes for a voucher: analysis codes, reference,
 * date, book text, identifier and amount. The plain tests feed fixed inputs to functions that need
 * no database. The parameterised ones first build a PostingSession, because the functions they
 * call take no connection or user and depend on the state that session sets up. One of them
 * switches the connection's provider name to reach the SQL Server rules, then puts it back.
 */
#include "PostingSession.h"

#include "core/modDatabase.h"
#include "ledger/modPostingInterface.h"

#include "core/modSession.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <gtest/gtest.h>

using namespace modPostingInterface;

namespace {

// An empty literal gives an empty but non-null string, so text("") and a null are different inputs
// in the cases below.
QVariant text(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(PostingInterface, AnalysisCodesByCostCentreAndProject)
{
    const QVariant null = posttest::null();
    struct Case {
        QVariant costCentre, project;
        // B when both codes are present, C for a cost centre alone, P for a project alone, a blank
        // for neither. Presence means not null: an empty string still counts.
        const char* vCode;
        // Project first, then cost centre. A null project becomes 7 blanks and a null cost centre
        // 5, but a present value goes in at its own length. So SCHUL26 and 100 give 10 characters,
        // and an empty cost centre without a project gives just the 7 blanks.
        const char* aCodes;
    } cases[] = {
        {text("CC001"), text("PRJ0001"), "B", "PRJ0001CC001"},
        {text("CC001"), null, "C", "       CC001"},
        {null, text("PRJ0001"), "P", "PRJ0001     "},
        {null, null, " ", "            "},
        {text(""), null, "C", "       "},
        {null, text(""), "P", "     "},
        {text("100"), text("SCHUL26"), "B", "SCHUL26100"},
        {QVariant(), QVariant(), " ", "            "},
    };
    for (const Case& c : cases) {
        const AnalysisCodes codes = MakeAnalysisCodes(c.costCentre, c.project);
        EXPECT_EQ(codes.vCode.toStdString(), c.vCode) << c.aCodes;
        EXPECT_EQ(codes.aCodes.toStdString(), c.aCodes) << c.vCode;
    }
}

TEST(PostingInterface, ReferenceDateAndBookTextCuts)
{
    EXPECT_EQ(PostingReference(QString()), QString(12, u' '));
    // The reference is cut at 12 but not padded; only a null one becomes 12 blanks. PadOrCut12
    // below does both.
    EXPECT_EQ(PostingReference(QStringLiteral("ABC")), QStringLiteral("ABC"));
    EXPECT_EQ(PostingReference(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
    EXPECT_EQ(PostingReference(QStringLiteral("123456789012345")), QStringLiteral("123456789012"));
    EXPECT_EQ(PostingDateYMD(QDate(2027, 3, 5)), QStringLiteral("270305"));
    EXPECT_EQ(PostingDateYMD(QDate(2026, 12, 14)), QStringLiteral("261214"));
    EXPECT_EQ(PadOrCut12(QStringLiteral("AB-100")), QStringLiteral("AB-100      "));
    EXPECT_EQ(PadOrCut12(QStringLiteral("ABCDEFGHIJKLMNOP")), QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(modDatabase::SQLQuote(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
}

// Cuts fall between characters: never inside a surrogate pair or between a
// letter and its combining mark; twelve characters are twelve code points.
TEST(PostingInterface, CutsFallBetweenCharacters)
{
    const QString pair = QString::fromUcs4(U"\U0001F4E6");   // one character, two UTF-16 units
    const QString accented = QStringLiteral("e\u0301");       // e and its combining acute
    const struct {
        const char* name;
        QString text, reference, bookText;
    } cases[] = {
        {"umlauts count once", QStringLiteral("Müller-Lüdenscheidt"), QStringLiteral("Müller-Lüden"), QStringLiteral("Müller-Lüden")},
        {"a pair at the end", QStringLiteral("Paket 12345") + pair + QStringLiteral("X"), QStringLiteral("Paket 12345") + pair,
         QStringLiteral("Paket 12345") + pair},
        {"a pair across the end", QStringLiteral("Paket 123456") + pair, QStringLiteral("Paket 123456"), QStringLiteral("Paket 123456")},
        {"a pair that fits, padded", QStringLiteral("Box") + pair, QStringLiteral("Box") + pair, QStringLiteral("Box") + pair + QString(8, u' ')},
        {"a mark across the end", QStringLiteral("Cafe Creme ") + accented, QStringLiteral("Cafe Creme "), QStringLiteral("Cafe Creme  ")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PostingReference(c.text), c.reference) << c.name;
        EXPECT_EQ(PadOrCut12(c.text), c.bookText) << c.name;
        // Counted in code points, since size() would give 13 for eleven letters and a surrogate
        // pair.
        EXPECT_LE(PadOrCut12(c.text).toUcs4().size(), 12) << c.name;
    }
}

TEST(PostingInterface, SQLServerIdentifierFormula)
{
    struct Case {
        const char* company;
        int typeTerm;
        const char* voucher;
        // Company * 10,000,000 + term * 1,000,000 + voucher number: 099, 2 and 999999 give
        // 990,000,000 + 2,000,000 + 999,999 = 992,999,999. A blank voucher counts as 0 and leading
        // blanks are ignored.
        int32_t id;
    } cases[] = {
        {"001", 1, "000123", 11000123},
        {"001", 2, "000045", 12000045},
        {"012", 0, "000007", 120000007},
        {"001", 0, "999998", 10999998},
        {"099", 2, "999999", 992999999},
        {"002", 1, "", 21000000},
        {"001", 1, " 12", 11000012},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SQLServerVoucherId(QString::fromLatin1(c.company), c.typeTerm, QString::fromLatin1(c.voucher)), c.id)
            << c.company << " " << c.typeTerm << " " << c.voucher;
    // 990,000,000 + 2,000,000,000 + 1 exceeds the int32_t maximum of 2,147,483,647, so it must
    // throw instead of wrapping.
    EXPECT_THROW(SQLServerVoucherId(QStringLiteral("099"), 2000, QStringLiteral("000001")), LdxError);
}

class PostingInterfaceDb : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(PostingInterfaceDb, IdentifiersComeFromTheirSequencesInTurn)
{
    posttest::PostingSession s(GetParam());
    const int32_t a = NextVoucherId(QStringLiteral("Invoice_Id_Seq"), 1, QStringLiteral("000123"));
    // The same voucher number again yields the next value, so here the identifier comes from the
    // sequence and not from the number.
    const int32_t b = NextVoucherId(QStringLiteral("Invoice_Id_Seq"), 1, QStringLiteral("000123"));
    const int32_t g = NextVoucherId(QStringLiteral("GPV_Id_Seq"), 1, QStringLiteral("000123"));
    EXPECT_EQ(b, a + 1);
    // Still 1 after two draws from the other sequence: each name has its own counter.
    EXPECT_EQ(g, 1);
    EXPECT_EQ(SessionUserCompany(), QStringLiteral("001"));
    EXPECT_EQ(SessionQLAUserId(), QStringLiteral("ADM"));
    EXPECT_EQ(CompanyCurrency(), QStringLiteral("EUR"));
    EXPECT_EQ(ActualAmountColumn(), QStringLiteral("Net_Amount_Actual"));
    EXPECT_EQ(Scaled(Money::fromString(u"12.34")).value<Money>(), Money::fromString(u"12.34"));
}

TEST_P(PostingInterfaceDb, OnSQLServerTheIdentifierIsComputedAndAmountsAreHundredths)
{
    posttest::PostingSession s(GetParam());
    const QString provider = s.cn().Properties(QStringLiteral("Data Provider"));
    // Only the provider name changes; the connection stays on the test's back end.
    s.cn().setProperties(QStringLiteral("Data Provider"), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(NextVoucherId(QStringLiteral("Invoice_Id_Seq"), 1, QStringLiteral("000123")), 11000123);
    EXPECT_EQ(NextVoucherId(QStringLiteral("Invoice_Id_Seq"), 2, QStringLiteral("000045")), 12000045);
    EXPECT_EQ(NextVoucherId(QStringLiteral("GRNI_Id_Seq"), 0, QStringLiteral("000007")), 10000007);
    EXPECT_EQ(ActualAmountColumn(), QStringLiteral("Net_Amount_Act"));
    // 12.34 becomes 1234 here, while the test above gets it back unscaled.
    EXPECT_EQ(Scaled(Money::fromString(u"12.34")).value<Money>(), Money::fromInt(1234));
    // Restored before the last check, which has to draw from the real sequence: a result of 1
    // shows that the calls above left it untouched.
    s.cn().setProperties(QStringLiteral("Data Provider"), provider);
    // No sequence was drawn.
    EXPECT_EQ(NextVoucherId(QStringLiteral("Invoice_Id_Seq"), 1, QStringLiteral("000123")), 1);
}

TEST_P(PostingInterfaceDb, WithoutASessionUserNothingIsWritten)
{
    posttest::PostingSession s(GetParam());
    // Must follow the session's construction, which supplies the user; clearing the row makes the
    // company lookup throw instead of returning an empty code.
    modSession::SetSessionUserRow(nullptr);
    EXPECT_THROW(SessionUserCompany(), LdxError);
}

LDX_INSTANTIATE_ON_BACKENDS(PostingInterfaceDb);
