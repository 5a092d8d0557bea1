/*
 * Checks clsCalcVAT from the rounding of single lines up to the rows stored in the database.
 * Recalculate drives the calculator in a fixed order: Clear, then rate, net and VAT for each
 * priced line, then TotalVAT, after which FreightRate, FreightAmount and Clone hold the results.
 * The CalcVATLine tests need no database because LineVAT and IncVAT work on an unbound calculator.
 * The CalcVAT tests bind one with OpenOrder or OpenReturn; Stored reads back through a second
 * calculator, so a comparison with it is with the table and not with what the first one holds in
 * memory.
 */
#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"

#include "ledger/clsCalcVAT.h"
#include "platform/base/LdxError.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using coretest::CoreDatabase;
using modAppPublic::CalcPercentage;

Money M(const char* text) { return Money::fromString(QString::fromLatin1(text)); }

// One document line as the order and return screens see it: a quantity, a
// unit price (net, or gross when the prices include VAT), a discount in
// percent and a VAT rate. A line without a price takes no part in the VAT.
struct Line {
    float rate;
    Money quantity;
    Money price;
    Money discount;
    // Defaulted so that a priced line can be written with four values; when false, Recalculate
    // skips the line.
    bool priced = true;
};

// With quantity 1 and no discount, a value in whole cents is itself the line's net in Recalculate.
Line Net(float rate, const char* value) { return {rate, Money::fromInt(1), M(value), Money()}; }

// The screens' recalculation of the totals: Clear, the lines, TotalVAT.
struct Recalc {
    std::vector<Money> lineVAT; // per priced line
    std::vector<Money> lineNet;
    Money total;
};

// lineNet and lineVAT get entries for priced lines alone, so they can be shorter than lines. With
// VAT in the prices, the rate is divided out before the discount is taken off: 2 x 11.99 at 20% is
// 23.98 / 1.2 = 19.9833, net 19.98, and IncVAT then gives 23.98 - 19.98 = 4.00.
Recalc Recalculate(clsCalcVAT& calc, const std::vector<Line>& lines, Money freight, bool pricesIncVAT)
{
    Recalc r;
    calc.Clear();
    const Money hundred = Money::fromInt(100);
    for (const Line& l : lines) {
        if (!l.priced)
            continue;
        Money net;
        if (pricesIncVAT) {
            const Money divisor = (Money::fromDouble(l.rate) + hundred) / hundred;
            net = ((l.price * l.quantity) / divisor * (hundred - l.discount) / hundred).round(2);
        } else {
            net = (l.quantity * l.price * (hundred - l.discount) / hundred).round(2);
        }
        // setNet has no rate argument, so the rate it belongs to has to be set before it.
        calc.setRate(l.rate);
        calc.setNet(net);
        Money vat;
        if (pricesIncVAT) {
            vat = calc.IncVAT(l.quantity, l.price, l.discount, QVariant::fromValue(net));
            // IncVAT can be called on a const calculator, so its result is handed over here; the
            // LineVAT branch makes no such call.
            calc.setVAT(vat);
        } else {
            vat = calc.LineVAT(net, l.rate);
        }
        r.lineNet.push_back(net);
        r.lineVAT.push_back(vat);
    }
    r.total = calc.TotalVAT(freight, pricesIncVAT, true);
    return r;
}

struct VATRow {
    Money net;
    Money vat;
    // Lets EXPECT_EQ compare whole VATRows maps; both amounts must match exactly.
    bool operator==(const VATRow&) const = default;
};
using VATRows = std::map<float, VATRow>;

void PrintTo(const VATRow& r, std::ostream* os)
{
    *os << "net " << r.net.toString(2).toStdString() << " VAT " << r.vat.toString(2).toStdString();
}

VATRows RowsOf(ado::RecordsetPtr rs)
{
    VATRows rows;
    // A null recordset, which Clone returns on an unbound calculator, and one without rows both
    // give an empty map.
    if (!rs || rs->RecordCount() == 0)
        return rows;
    // The rate is narrowed to float to match the keys the tests write, because 7.7 as a double
    // differs from 7.7f widened to double. Two rows of one rate would fall together, the later one
    // winning.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        rows[float(rs->Fields(QStringLiteral("VAT_Rate")).Value().toDouble())] = {
            Money::fromVariant(rs->Fields(QStringLiteral("Net_Amount")).Value()),
            Money::fromVariant(rs->Fields(QStringLiteral("VAT_Amount")).Value())};
    return rows;
}

// --- without a database ---------------------------------------------------------

TEST(CalcVATLine, LinesOfARateAddUpToTheRoundedVATOfTheRatesTotal)
{
    // LineVAT answers with the growth of the rate's rounded VAT, not with the line's own. At 17.5%
    // the net runs 0.10, 0.20, 0.30; its VAT of 0.0175, 0.035, 0.0525 rounds to 0.02, 0.04, 0.05,
    // so the lines get 0.02, 0.02, 0.01. At 20%, 0.03 gives 0.01, and the following -0.01 leaves a
    // net of 0.02 with VAT 0.00, so that line gets -0.01. At 10%, 0.05 gives 0.01, then a net of
    // -0.05 gives -0.01, a change of -0.02.
    struct Case {
        const char* name;
        std::vector<std::pair<float, const char*>> lines; // rate, net
        std::vector<const char*> expected;
    } cases[] = {
        {"three lines of 0.10 at 17.5%", {{17.5f, "0.10"}, {17.5f, "0.10"}, {17.5f, "0.10"}}, {"0.02", "0.02", "0.01"}},
        {"rates keep their own totals",
         {{17.5f, "0.10"}, {5.0f, "0.10"}, {17.5f, "0.10"}, {5.0f, "0.10"}},
         {"0.02", "0.01", "0.02", "0.00"}},
        {"a line that brings the total down", {{20.0f, "0.03"}, {20.0f, "-0.01"}}, {"0.01", "-0.01"}},
        {"halves away from zero", {{10.0f, "0.05"}, {10.0f, "-0.10"}}, {"0.01", "-0.02"}},
        {"zero rate", {{0.0f, "99.99"}}, {"0.00"}},
        // 5.00 at 7.7 % is 0.385 and 2.50 at 2.6 % is 0.065: the rates are the
        // decimals they stand for, not their single-precision neighbours below.
        {"rates single precision cannot hold", {{7.7f, "5.00"}, {2.6f, "2.50"}}, {"0.39", "0.07"}},
    };
    for (const Case& c : cases) {
        // A new calculator for each case, since LineVAT builds on the lines it was given before.
        clsCalcVAT calc;
        ASSERT_EQ(c.lines.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(calc.LineVAT(M(c.lines[i].second), c.lines[i].first), M(c.expected[i]))
                << c.name << ", line " << i + 1;
    }
}

// The expected VAT is quantity x price less discount, rounded to cents once, minus the net as
// passed. 26.973 becomes 26.97, less 22.48 is 4.49; 1.00495 becomes 1.00, less 0.80 is 0.20, where
// rounding to 1.0050 first would lead to 1.01 and 0.21.
TEST(CalcVATLine, PricesWithVATGiveTheRoundedGrossValueLessTheNetValue)
{
    struct Case {
        const char* quantity;
        const char* gross;
        const char* discount;
        QVariant net;
        const char* expected;
    } cases[] = {
        {"2", "11.99", "0", QVariant::fromValue(M("19.98")), "4.00"},
        // 3 x 9.99 x 90% = 26.973
        {"3", "9.99", "10", QVariant::fromValue(M("22.48")), "4.49"},
        // 1 x 0.125 = 0.125: halves away from zero
        {"1", "0.125", "0", QVariant::fromValue(M("0.10")), "0.03"},
        // a gross value whose fourth decimal decides: 0.0149 x 1 -> 0.01
        {"1", "0.0149", "0", QVariant::fromValue(M("0.01")), "0.00"},
        // the gross value rounded once: 0.5 x 2.0099 = 1.00495, not the four-decimal 1.0050
        {"0.5", "2.0099", "0", QVariant::fromValue(M("0.80")), "0.20"},
        {"0.5", "2.0099", "50", QVariant::fromValue(M("0.40")), "0.10"},
        // a Null line value counts as 0
        {"2", "11.99", "0", QVariant(QMetaType(QMetaType::QString)), "23.98"},
    };
    // One const calculator serves all the cases, so no result may depend on an earlier call.
    const clsCalcVAT calc;
    for (const Case& c : cases)
        EXPECT_EQ(calc.IncVAT(M(c.quantity), M(c.gross), M(c.discount), c.net), M(c.expected))
            << c.quantity << " x " << c.gross << " less " << c.discount << "%";
}

TEST(CalcVATLine, WithoutRowsTheDocumentHasNoVATAndRowMembersDoNothing)
{
    clsCalcVAT calc;
    // RefreshData has not been called, so there are no rows for these setters to write to; they
    // must return without an error.
    calc.setRate(20.0f);
    calc.setNet(M("10.00"));
    calc.setVAT(M("2.00"));
    calc.Clear();
    EXPECT_EQ(calc.TotalVAT(M("10.00"), false, true), Money());
    EXPECT_EQ(calc.FreightRate(), 0.0f);
    EXPECT_EQ(calc.FreightAmount(), Money());
    EXPECT_EQ(calc.Clone(), nullptr);
    // An unbound calculator neither refreshes nor saves.
    ldxtest::ScriptedAnswerer answers;
    EXPECT_FALSE(calc.RefreshData(3, ado::adLockBatchOptimistic, QStringLiteral("001"), {}, 0, {}));
    EXPECT_FALSE(calc.SaveData(QStringLiteral("24000001"), 1, {}));
    // Both refusals are silent, unlike a read or save that fails on the database, which puts up a
    // message.
    EXPECT_TRUE(answers.asked.empty());
}

// --- on the database --------------------------------------------------------------

class CalcVAT : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // GoogleTest makes a new fixture object for each test, so each starts with its own
    // CoreDatabase; the tests that count a whole table rely on that.
    void SetUp() override { s = std::make_unique<CoreDatabase>(GetParam(), false); }

    // An empty number binds the calculator to a new document, which starts without rows.
    static bool OpenOrder(clsCalcVAT& calc, const char* number, int16_t sub = 1)
    {
        return calc.RefreshData(clsCalcVAT::VATOrderSub, ado::adLockBatchOptimistic, QStringLiteral("001"),
                                QString::fromLatin1(number), sub, {});
    }
    static bool OpenReturn(clsCalcVAT& calc, const char* number)
    {
        return calc.RefreshData(clsCalcVAT::VATReturn, ado::adLockBatchOptimistic, QStringLiteral("001"), {}, 0,
                                QString::fromLatin1(number));
    }
    // The stored rows of an order sub (or of a return when sub is negative).
    VATRows Stored(const char* number, int sub = 1) const
    {
        clsCalcVAT reader;
        // EXPECT and not ASSERT, because a fatal ASSERT can be used only in functions that return
        // void.
        EXPECT_TRUE(sub < 0 ? OpenReturn(reader, number) : OpenOrder(reader, number, int16_t(sub)));
        return RowsOf(reader.Clone());
    }
    qlonglong Count(const char* table) const
    {
        return s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + s->db().tableName(QString::fromLatin1(table)))
            .toLongLong();
    }

    std::unique_ptr<CoreDatabase> s;
};

TEST_P(CalcVAT, NewOrderGetsItsRowsStampedWithTheNumberDrawnAtTheSave)
{
    clsCalcVAT calc;
    ASSERT_TRUE(OpenOrder(calc, ""));
    EXPECT_EQ(calc.Clone()->RecordCount(), 0);
    const Recalc r = Recalculate(calc, {Net(17.5f, "0.10"), Net(17.5f, "0.10"), Net(17.5f, "0.10")}, Money(), false);
    EXPECT_EQ(r.lineVAT, (std::vector<Money>{M("0.02"), M("0.02"), M("0.01")}));
    EXPECT_EQ(r.total, M("0.05"));
    ado::RecordsetPtr rows = calc.Clone();
    ASSERT_EQ(rows->RecordCount(), 1);
    rows->MoveFirst();
    // The row has no number until the save; the text is trimmed so that a blank-filled column
    // passes as empty.
    EXPECT_EQ(rows->Fields(QStringLiteral("Order_Number")).Value().toString().trimmed(), QString());
    // Three lines of one rate share one row: 0.30 at 17.5% is 0.0525, rounded to 0.05.
    EXPECT_EQ(RowsOf(rows), (VATRows{{17.5f, {M("0.30"), M("0.05")}}}));

    s->cn().BeginTrans();
    // Saved as sub 2 although opened as sub 1: the keys passed to the save decide where the rows
    // go.
    ASSERT_TRUE(calc.SaveData(QStringLiteral("24000001"), 2, {}));
    s->cn().CommitTrans();
    EXPECT_EQ(Stored("24000001", 2), (VATRows{{17.5f, {M("0.30"), M("0.05")}}}));
    EXPECT_EQ(Count("KVN.Order_Sub_VAT"), 1);
    // The rows are bound to the saved document: a second save changes nothing.
    ASSERT_TRUE(calc.SaveData(QStringLiteral("24000001"), 2, {}));
    EXPECT_EQ(Count("KVN.Order_Sub_VAT"), 1);
}

TEST_P(CalcVAT, FreightBearsTheHighestRateOnTheDocument)
{
    // TotalVAT adds the freight to the net of the highest rate that has a row, even one with net
    // 0.00: there 10.03 at 20% is 2.006, so 2.01, and 0.50 from the 5% row makes 2.51. Without
    // rows the freight bears no VAT, and without freight FreightRate is 0 although a 20% line
    // exists. With VAT in the prices the freight's 2.01 is added to the line's 4.00 for 6.01,
    // while 20% of the whole net of 30.01 would round to 6.00.
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* freight;
        bool pricesIncVAT;
        float freightRate;
        const char* freightVAT;
        const char* total;
        VATRows rows;
    } cases[] = {
        // 20%: 0.03 -> 0.01; with the freight 10.06 -> 2.01: the freight's VAT is the growth, 2.00
        {"rates of 20% and 5%",
         {Net(5.0f, "40.00"), Net(20.0f, "0.03")},
         "10.03", false, 20.0f, "2.00", "4.01",
         {{5.0f, {M("40.00"), M("2.00")}}, {20.0f, {M("10.06"), M("2.01")}}}},
        {"the only rate is 0%", {Net(0.0f, "12.00")}, "10.00", false, 0.0f, "0.00", "0.00",
         {{0.0f, {M("22.00"), M("0.00")}}}},
        {"no lines", {}, "10.00", false, 0.0f, "0.00", "0.00", {}},
        {"lines without a price", {{20.0f, Money::fromInt(1), Money(), Money(), false}}, "10.00", false, 0.0f,
         "0.00", "0.00", {}},
        {"the highest rate has no net", {Net(20.0f, "0.00"), Net(5.0f, "10.00")}, "10.03", false, 20.0f, "2.01",
         "2.51", {{5.0f, {M("10.00"), M("0.50")}}, {20.0f, {M("10.03"), M("2.01")}}}},
        {"no freight", {Net(20.0f, "0.03")}, "0.00", false, 0.0f, "0.00", "0.01",
         {{20.0f, {M("0.03"), M("0.01")}}}},
        // gross 2 x 11.99 at 20%: net 19.98, VAT 4.00; the freight's VAT is its own rounded VAT
        {"prices with VAT", {{20.0f, Money::fromInt(2), M("11.99"), Money()}}, "10.03", true, 20.0f, "2.01", "6.01",
         {{20.0f, {M("30.01"), M("6.01")}}}},
    };
    for (const Case& c : cases) {
        clsCalcVAT calc;
        ASSERT_TRUE(OpenOrder(calc, ""));
        const Recalc r = Recalculate(calc, c.lines, M(c.freight), c.pricesIncVAT);
        // Read after Recalculate, because the freight's rate and VAT are known only once TotalVAT
        // has run.
        EXPECT_EQ(calc.FreightRate(), c.freightRate) << c.name;
        EXPECT_EQ(calc.FreightAmount(), M(c.freightVAT)) << c.name;
        EXPECT_EQ(r.total, M(c.total)) << c.name;
        EXPECT_EQ(RowsOf(calc.Clone()), c.rows) << c.name;
    }
}

// A rate whose lines come to a negative net (a credit line on an order)
// carries its negative VAT into the total, so the document's VAT is the sum
// of its lines' VAT that the invoice posting writes.
TEST_P(CalcVAT, RowsWithANegativeNetCountWithTheirVAT)
{
    // 100.00 at 20% gives 20.00 and -10.00 at 5% gives -0.50, together 19.50. With VAT in the
    // prices, -10.50 / 1.05 is -10.00 net, and -10.50 less -10.00 is again -0.50. Lines that
    // cancel leave their rate's row in place with 0.00 in both amounts.
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool pricesIncVAT;
        const char* total;
        VATRows rows;
    } cases[] = {
        {"prices without VAT", {Net(20.0f, "100.00"), Net(5.0f, "-10.00")}, false, "19.50",
         {{5.0f, {M("-10.00"), M("-0.50")}}, {20.0f, {M("100.00"), M("20.00")}}}},
        {"prices with VAT",
         {{20.0f, Money::fromInt(1), M("120.00"), Money()}, {5.0f, Money::fromInt(1), M("-10.50"), Money()}}, true,
         "19.50", {{5.0f, {M("-10.00"), M("-0.50")}}, {20.0f, {M("100.00"), M("20.00")}}}},
        {"lines of a rate that cancel", {Net(20.0f, "10.00"), Net(20.0f, "-10.00"), Net(5.0f, "1.00")}, false, "0.05",
         {{5.0f, {M("1.00"), M("0.05")}}, {20.0f, {M("0.00"), M("0.00")}}}},
    };
    for (const Case& c : cases) {
        clsCalcVAT calc;
        ASSERT_TRUE(OpenOrder(calc, ""));
        // No freight is passed, so the lines' VAT alone has to make up the total.
        const Recalc r = Recalculate(calc, c.lines, Money(), c.pricesIncVAT);
        Money lines;
        for (Money vat : r.lineVAT)
            lines += vat;
        EXPECT_EQ(r.total, M(c.total)) << c.name;
        EXPECT_EQ(lines, r.total) << c.name;
        EXPECT_EQ(RowsOf(calc.Clone()), c.rows) << c.name;
        // The running totals were reset: a second total gives the same figures.
        EXPECT_EQ(calc.TotalVAT(Money(), c.pricesIncVAT, true), M(c.total)) << c.name;
    }
}

TEST_P(CalcVAT, ReturnRowsTakeTheReturnNumber)
{
    clsCalcVAT calc;
    ASSERT_TRUE(OpenReturn(calc, ""));
    // The freight goes to the 20% row: 55.00 gives 11.00, and 10.00 at 7.7% gives 0.77, together
    // 11.77.
    const Recalc r = Recalculate(calc, {Net(20.0f, "50.00"), Net(7.7f, "10.00")}, M("5.00"), false);
    EXPECT_EQ(r.total, M("11.77"));
    // Both kinds of key are passed, but a calculator bound to a return saves under the return
    // number, and the order table stays empty.
    ASSERT_TRUE(calc.SaveData(QStringLiteral("24000001"), 1, QStringLiteral("000123")));
    EXPECT_EQ(Stored("000123", -1), (VATRows{{7.7f, {M("10.00"), M("0.77")}}, {20.0f, {M("55.00"), M("11.00")}}}));
    EXPECT_EQ(Count("KVN.Order_Sub_VAT"), 0);
    // Order keys do not belong to a return's rows.
    EXPECT_FALSE(calc.UpdateData(QStringLiteral("24000001"), 1));
}

TEST_P(CalcVAT, SavingARecalculatedDocumentReplacesItsStoredRows)
{
    {
        clsCalcVAT calc;
        ASSERT_TRUE(OpenOrder(calc, ""));
        // Stores three rates so that the cases below have rows to change, drop and delete.
        Recalculate(calc, {Net(20.0f, "100.00"), Net(7.7f, "10.00"), Net(5.0f, "1.00")}, M("4.00"), false);
        ASSERT_TRUE(calc.SaveData(QStringLiteral("24000007"), 1, {}));
    }
    ASSERT_EQ(Stored("24000007").size(), 3u);

    // The cases build on one another: each opens the rows the one before it stored, so their order
    // matters. The freight of 4.00 follows the highest rate in use: 50.00 + 4.00 gives 10.80 at
    // 20%, and once 7.7% is the only rate, 24.00 gives 1.848, so 1.85. With no priced line it has
    // no row to go to, and the document ends up without rows.
    struct Case {
        const char* name;
        std::vector<Line> lines;
        VATRows rows;
    } cases[] = {
        {"same rates, new figures", {Net(20.0f, "50.00"), Net(7.7f, "20.00"), Net(5.0f, "2.00")},
         {{5.0f, {M("2.00"), M("0.10")}}, {7.7f, {M("20.00"), M("1.54")}}, {20.0f, {M("54.00"), M("10.80")}}}},
        {"one rate dropped", {Net(7.7f, "20.00")}, {{7.7f, {M("24.00"), M("1.85")}}}},
        // Every priced line removed: the pending deletions still reach the table.
        {"no priced lines", {{20.0f, Money::fromInt(1), Money(), Money(), false}}, {}},
        {"priced again", {Net(20.0f, "1.00")}, {{20.0f, {M("5.00"), M("1.00")}}}},
    };
    for (const Case& c : cases) {
        clsCalcVAT calc;
        ASSERT_TRUE(OpenOrder(calc, "24000007"));
        Recalculate(calc, c.lines, M("4.00"), false);
        // Compared before the save as well, so a failure shows whether the calculation or the
        // storing went wrong.
        EXPECT_EQ(RowsOf(calc.Clone()), c.rows) << c.name;
        s->cn().BeginTrans();
        ASSERT_TRUE(calc.SaveData(QStringLiteral("24000007"), 1, {})) << c.name;
        s->cn().CommitTrans();
        EXPECT_EQ(Stored("24000007"), c.rows) << c.name;
    }
}

TEST_P(CalcVAT, ASaveRolledBackByTheCallerCanBeSentAgain)
{
    clsCalcVAT calc;
    ASSERT_TRUE(OpenOrder(calc, ""));
    Recalculate(calc, {Net(20.0f, "10.00")}, Money(), false);
    s->cn().BeginTrans();
    ASSERT_TRUE(calc.SaveData(QStringLiteral("24000002"), 1, {}));
    // No call tells the calculator of the rollback. Its row must still be sent by the next save,
    // or the table would stay empty; that save also has to replace the number stamped by the
    // first.
    s->cn().RollbackTrans();
    EXPECT_EQ(Count("KVN.Order_Sub_VAT"), 0);
    s->cn().BeginTrans();
    ASSERT_TRUE(calc.SaveData(QStringLiteral("24000003"), 1, {}));
    s->cn().CommitTrans();
    EXPECT_EQ(Stored("24000003"), (VATRows{{20.0f, {M("10.00"), M("2.00")}}}));
    EXPECT_EQ(Count("KVN.Order_Sub_VAT"), 1);
}

TEST_P(CalcVAT, DocumentNumbersAreValuesNotSQL)
{
    {
        clsCalcVAT calc;
        ASSERT_TRUE(OpenOrder(calc, ""));
        Recalculate(calc, {Net(20.0f, "10.00")}, Money(), false);
        ASSERT_TRUE(calc.SaveData(QStringLiteral("24000004"), 1, {}));
        // RefreshData binds the same calculator to another document, here moving it from an order
        // to a return.
        ASSERT_TRUE(OpenReturn(calc, ""));
        Recalculate(calc, {Net(20.0f, "10.00")}, Money(), false);
        ASSERT_TRUE(calc.SaveData({}, 0, QStringLiteral("O'Neil")));
    }
    ldxtest::ScriptedAnswerer answers;
    // Pasted into the statement text, this number would make the condition true for stored rows
    // and find some; as a value it matches none. The quote in O'Neil would likewise end a literal
    // early.
    EXPECT_TRUE(Stored("' OR '1'='1").empty());
    EXPECT_TRUE(Stored("24000004", 2).empty());
    EXPECT_EQ(Stored("24000004", 1).size(), 1u);
    EXPECT_EQ(Stored("O'Neil", -1).size(), 1u);
    EXPECT_TRUE(answers.asked.empty());
}

TEST_P(CalcVAT, FailuresAreReportedAndAnswerFalse)
{
    ldxtest::ScriptedAnswerer answers;
    clsCalcVAT calc;
    ASSERT_TRUE(OpenOrder(calc, ""));
    // The pending row has the same rate as the row inserted next, so company, number, sub and rate
    // collide at the save.
    Recalculate(calc, {Net(20.0f, "10.00")}, Money(), false);
    // Another session stored the row first: the key is taken.
    s->db().insertRow(QStringLiteral("KVN.Order_Sub_VAT"),
                      {{"Company", "001"}, {"Order_Number", "24000005"}, {"Order_Sub_Id", 1}, {"VAT_Rate", 20.0},
                       {"Net_Amount", "1.00"}, {"VAT_Amount", "0.20"}});
    // Inside a transaction the failure is raised, not shown: the caller
    // rolls back before it tells the user.
    s->cn().BeginTrans();
    try {
        calc.SaveData(QStringLiteral("24000005"), 1, {});
        // Reached when SaveData returns, whatever its answer; inside a transaction it has to
        // throw.
        ADD_FAILURE() << "the failure is raised";
    } catch (const LdxError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Unable to update VAT.\r\n\r\nError '"))) << e.description().toStdString();
    }
    EXPECT_TRUE(answers.asked.empty());
    s->cn().RollbackTrans();
    // The other session's 1.00 and 0.20 are still there: the failed save overwrote nothing.
    EXPECT_EQ(Stored("24000005"), (VATRows{{20.0f, {M("1.00"), M("0.20")}}}));
    // Outside one it is shown.
    EXPECT_FALSE(calc.SaveData(QStringLiteral("24000005"), 1, {}));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Unable to update VAT.\r\n\r\nError '")))
        << answers.asked[0].prompt.toStdString();

    // Without a shared connection the read in OpenOrder fails, which adds the second message and
    // answers false.
    modDatabase::SetSharedConnection(nullptr);
    clsCalcVAT unconnected;
    EXPECT_FALSE(OpenOrder(unconnected, "24000005"));
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(answers.asked[1].prompt.startsWith(QStringLiteral("Unable to refresh VAT.\r\n\r\nError '")))
        << answers.asked[1].prompt.toStdString();
    // Rows that could not be read are never saved as if there were none.
    EXPECT_FALSE(unconnected.SaveData(QStringLiteral("24000005"), 1, {}));
    // The refused save adds a message of its own.
    EXPECT_EQ(answers.asked.size(), 3u);
    // The shared connection is state outside this test, so it is set back to the fixture's before
    // the test ends.
    modDatabase::SetSharedConnection(&s->cn());
}

TEST_P(CalcVAT, UpdateDataStampsTheOrderWithoutSaving)
{
    clsCalcVAT calc;
    ASSERT_TRUE(OpenOrder(calc, ""));
    Recalculate(calc, {Net(20.0f, "10.00"), Net(5.0f, "10.00")}, Money(), false);
    // Opened as sub 1 and stamped as sub 3: the keys change on both rows in memory, and the count
    // at the end shows that the table was not touched.
    ASSERT_TRUE(calc.UpdateData(QStringLiteral("24000006"), 3));
    ado::RecordsetPtr rows = calc.Clone();
    ASSERT_EQ(rows->RecordCount(), 2);
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        EXPECT_EQ(rows->Fields(QStringLiteral("Order_Number")).Value().toString(), QStringLiteral("24000006"));
        EXPECT_EQ(rows->Fields(QStringLiteral("Order_Sub_Id")).Value().toInt(), 3);
    }
    EXPECT_EQ(Count("KVN.Order_Sub_VAT"), 0);
}

// Random documents, credit lines among them: the VAT total is the sum of the
// rows and of the lines' VAT; without VAT in the prices each rate's VAT is its
// rounded net, and no line is more than a cent from its own rounded VAT. The
// saved rows read back the same.
TEST_P(CalcVAT, RandomDocumentsAddUp)
{
    // The standard defines the sequence of std::mt19937, so the fixed seed draws the same
    // documents on each run and a failure can be repeated by its document number. Adding or
    // removing a draw changes the documents that follow.
    std::mt19937 random(20261215);
    const float rates[] = {0.0f, 5.0f, 7.7f, 17.5f, 20.0f};
    // A cent is 100 raw units, so amount(20000) draws whole cents from 0.00 to 200.00.
    auto amount = [&](int maxCents) { return Money::fromRaw(qint64(random() % uint32_t(maxCents + 1)) * 100); };
    clsCalcVAT calc; // one calculator bound to one document after another
    const int documents = GetParam() == ldxtest::Backend::SQLite ? 120 : 60;
    for (int d = 0; d < documents; ++d) {
        // Documents 3, 7, 11 and so on have VAT in their prices.
        const bool pricesIncVAT = d % 4 == 3;
        // Draws 0 to 11 lines, so a document without lines is possible too.
        std::vector<Line> lines(random() % 12);
        for (Line& l : lines) {
            l.rate = rates[random() % 5];
            l.quantity = Money::fromInt(1 + random() % 5);
            l.price = amount(20000);
            if (random() % 6 == 0)
                l.price = -l.price; // a credit line
            l.discount = random() % 3 == 0 ? Money::fromInt(random() % 30) : Money();
            l.priced = random() % 8 != 0;
        }
        const Money freight = random() % 2 ? amount(5000) : Money();
        // Document 12 becomes R0000012; with a number of its own, Stored finds the rows of this
        // document and no other.
        const QString number = QStringLiteral("R%1").arg(d, 7, 10, QLatin1Char('0'));
        const std::string where = "document " + std::to_string(d);

        ASSERT_TRUE(OpenOrder(calc, "")) << where;
        const Recalc r = Recalculate(calc, lines, freight, pricesIncVAT);
        const VATRows rows = RowsOf(calc.Clone());
        Money sum, net;
        // Starts below the lowest rate, 0, so that a row at 0% still sets it.
        float highest = -1;
        for (const auto& [rate, row] : rows) {
            sum += row.vat;
            net += row.net;
            highest = std::max(highest, rate);
            // With VAT in the prices, a row's VAT is summed from rounded parts and may differ from
            // the percentage of its net, as 6.01 does on 30.01 at 20%.
            if (!pricesIncVAT) {
                EXPECT_EQ(row.vat, CalcPercentage(row.net, rate)) << where << " rate " << rate;
            }
        }
        EXPECT_EQ(r.total, sum) << where;
        // The document's total includes the freight's VAT, so the sum of the lines starts from it.
        Money lineVATs = calc.FreightAmount();
        for (Money v : r.lineVAT)
            lineVATs += v;
        EXPECT_EQ(lineVATs, r.total) << where << ": the lines' VAT and the freight's make the document's";
        Money lineNets;
        for (Money n : r.lineNet)
            lineNets += n;
        // The freight is part of the nets only where there is a row to take it.
        EXPECT_EQ(net, lineNets + (rows.empty() ? Money() : freight)) << where;
        // The rate is 0 without rows and without freight, which includes a freight drawn as 0.00.
        EXPECT_EQ(calc.FreightRate(), freight > Money() && !rows.empty() ? highest : 0.0f) << where;
        if (!pricesIncVAT) {
            std::map<float, std::pair<Money, Money>> perRate; // net, line VATs
            size_t i = 0;
            for (const Line& l : lines) {
                // r.lineNet and r.lineVAT have no entry for an unpriced line, so i must not
                // advance here.
                if (!l.priced)
                    continue;
                perRate[l.rate].first += r.lineNet[i];
                perRate[l.rate].second += r.lineVAT[i];
                // Carrying the rounding along a rate can shift a line by a cent: the third 0.10 at
                // 17.5% gets 0.01, while its own VAT rounds to 0.02.
                EXPECT_LE((r.lineVAT[i] - CalcPercentage(r.lineNet[i], l.rate)).abs(), M("0.01")) << where;
                ++i;
            }
            // The freight is not in these nets, so the lines' VAT is checked per rate apart from
            // the freight's share.
            for (const auto& [rate, figures] : perRate)
                EXPECT_EQ(figures.second, CalcPercentage(figures.first, rate)) << where << " rate " << rate;
        }
        s->cn().BeginTrans();
        ASSERT_TRUE(calc.SaveData(number, 1, {})) << where;
        s->cn().CommitTrans();
        EXPECT_EQ(Stored(number.toLatin1().constData()), rows) << where;
    }
}

// TEST_P tests run only when they are instantiated; without this line the database tests would not
// run.
LDX_INSTANTIATE_ON_BACKENDS(CalcVAT);

} // namespace
