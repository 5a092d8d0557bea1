/*
 * Draws order, invoice, purchase, return and voucher numbers from the counters in the company's
 * KVN.Control row and checks the number handed out, the counter left in the table, the cached copy
 * of the row and the lock on it. A test typically writes a counter with set, opens a transaction,
 * draws through modLDX, ends the transaction and reads the table with get. The transaction has to
 * be open before a draw, because the row lock that keeps two sessions from drawing the same number
 * lasts only until it ends. Year-prefixed counters and plain six-digit counters follow different
 * rules at their upper end.
 */
#include "CoreDatabase.h"
#include "ConnectionFixture.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using coretest::CoreDatabase;

// The year comes from the server's clock, not the local one, and is padded to two digits: 2026
// gives 26, 2105 would give 05.
QString yy()
{
    return QString::number(modDatabase::GetServerDateTime().date().year() % 100).rightJustified(2, u'0');
}

class CoreNumbers : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // Writes straight to the table, past the cached recordset, so a draw that relied on the cache
    // would work from an old counter. A null QString writes NULL; an empty but non-null one would
    // write an empty text.
    void set(CoreDatabase& s, const QString& column, const QString& value)
    {
        s.cn().Execute(QStringLiteral("Update KVN.Control Set ") + column + QStringLiteral(" = ")
                       + (value.isNull() ? QStringLiteral("NULL") : u'\'' + value + u'\'')
                       + QStringLiteral(" Where Company = '001'"));
    }
    // Reads the table, not the cache. Blanks are trimmed so that column padding does not matter,
    // and NULL comes back as an empty text.
    QString get(CoreDatabase& s, const QString& column)
    {
        return adotest::firstValue(s.cn(), QStringLiteral("Select ") + column + QStringLiteral(" From KVN.Control Where Company = '001'"))
            .toString()
            .trimmed();
    }
};

TEST_P(CoreNumbers, OrderAndInvoiceNumbersWithYearChangeAndWrap)
{
    CoreDatabase s(GetParam());
    // Loads the row into the cache before the counters are changed behind it: the draws below must
    // count from the table's values.
    modGetRS::GetRS(QStringLiteral("Control"));
    const QString year = yy();
    // 19000123 carries an earlier year, so the order counter restarts at 000001 under the current
    // one, and 19999999 does the same even though its range is full. An invoice counter has no
    // year: 999998 is followed by 000001. A counter that is not asked for keeps its value.
    struct Case {
        QString orderBefore, invoiceBefore;
        bool order, invoice;
        QString orderNumber, invoiceNumber, orderAfter, invoiceAfter;
    } cases[] = {
        {year + "000005", "000010", true, true, year + "000006", "000011", year + "000006", "000011"},
        {"19000123", "000010", true, false, year + "000001", "", year + "000001", "000010"},
        {year + "000005", "999998", false, true, "", "000001", year + "000005", "000001"},
        {"19999999", "000001", true, true, year + "000001", "000002", year + "000001", "000002"},
    };
    for (const Case& c : cases) {
        set(s, QStringLiteral("Order_Number"), c.orderBefore);
        set(s, QStringLiteral("Invoice_Number"), c.invoiceBefore);
        // An optional that holds a value asks for that number, whatever the text; an empty one
        // leaves its counter alone, as nullptr does in other tests.
        std::optional<QString> order, invoice;
        if (c.order)
            order = QStringLiteral("0");
        if (c.invoice)
            invoice = QStringLiteral("0");
        s.cn().BeginTrans();
        ASSERT_TRUE(modLDX::AllocateOrderNumber(&order, &invoice, true));
        s.cn().CommitTrans();
        if (c.order)
            EXPECT_EQ(order.value_or(QString()), c.orderNumber) << c.orderBefore.toStdString();
        if (c.invoice)
            EXPECT_EQ(invoice.value_or(QString()), c.invoiceNumber) << c.invoiceBefore.toStdString();
        EXPECT_EQ(get(s, QStringLiteral("Order_Number")), c.orderAfter);
        EXPECT_EQ(get(s, QStringLiteral("Invoice_Number")), c.invoiceAfter);
    }
    // Of these three pairs only 06 with 1 is changed, to 05; the other two come back as given.
    EXPECT_EQ(modLDX::OrderNumberPrefix(QStringLiteral("06"), 1), QStringLiteral("05"));
    EXPECT_EQ(modLDX::OrderNumberPrefix(QStringLiteral("06"), 2), QStringLiteral("06"));
    EXPECT_EQ(modLDX::OrderNumberPrefix(QStringLiteral("07"), 1), QStringLiteral("07"));
}

// Within the current year a full range has nowhere to go: a restart at 000001 would issue the
// year's first number a second time. The order draw raises with the full number in its text, and
// the purchase draw, told not to raise, answers false.
TEST_P(CoreNumbers, AFullYearRangeFailsTheSaveInsteadOfIssuingANumberAgain)
{
    CoreDatabase s(GetParam());
    set(s, QStringLiteral("Order_Number"), yy() + QStringLiteral("999999"));
    set(s, QStringLiteral("PO_Number"), yy() + QStringLiteral("999999"));
    std::optional<QString> order = QStringLiteral("0");
    s.cn().BeginTrans();
    try {
        modLDX::AllocateOrderNumber(&order, nullptr, true);
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("999999"))) << e.description().toStdString();
    }
    QString po;
    EXPECT_FALSE(modLDX::AllocatePONumber(po, false));
    s.cn().RollbackTrans();
    EXPECT_EQ(get(s, QStringLiteral("Order_Number")), yy() + QStringLiteral("999999"));
}

TEST_P(CoreNumbers, PurchaseReturnAndVoucherNumbers)
{
    CoreDatabase s(GetParam());
    set(s, QStringLiteral("PO_Number"), QStringLiteral("19000044"));
    set(s, QStringLiteral("Return_Number"), QStringLiteral("999998"));
    set(s, QStringLiteral("VOUCHER_NUMBER_OTHER"), QString());
    set(s, QStringLiteral("VOUCHER_NUMBER_GRNI"), QStringLiteral("ABC"));
    s.cn().BeginTrans();
    QString po, ret;
    QDateTime date;
    // Two draws in one transaction must give successive numbers, so the second has to see the
    // first one's uncommitted increment. 19000044 restarts for the new year and then counts on to
    // 000002.
    ASSERT_TRUE(modLDX::AllocatePONumber(po, true));
    EXPECT_EQ(po, yy() + QStringLiteral("000001"));
    ASSERT_TRUE(modLDX::AllocatePONumber(po, true));
    EXPECT_EQ(po, yy() + QStringLiteral("000002"));
    ASSERT_TRUE(modLDX::AllocateReturnNumber(ret, date, true));
    EXPECT_EQ(ret, QStringLiteral("000001"));
    EXPECT_TRUE(date.isValid());
    ASSERT_TRUE(modLDX::AllocateReturnNumber(ret, date, true));
    EXPECT_EQ(ret, QStringLiteral("000002"));
    // The argument picks the counter: true draws from VOUCHER_NUMBER_OTHER, set to NULL above, and
    // false from VOUCHER_NUMBER_GRNI, set to ABC.
    EXPECT_EQ(modLDX::AllocateVoucherNumber(true), QStringLiteral("000001")) << "a null counter restarts";
    EXPECT_EQ(modLDX::AllocateVoucherNumber(true), QStringLiteral("000002"));
    EXPECT_EQ(modLDX::AllocateVoucherNumber(false), QStringLiteral("000001")) << "a counter that is no number restarts";
    // Read after the draws and directly before the lock, so that the comparison covers the lock's
    // own change alone: it flips the sign, 1 becoming -1.
    const int lock = adotest::firstValue(s.cn(), QStringLiteral("Select Update_To_Lock From KVN.Control Where Company = '001'")).toInt();
    modLDX::LockControlRow();
    EXPECT_EQ(adotest::firstValue(s.cn(), QStringLiteral("Select Update_To_Lock From KVN.Control Where Company = '001'")).toInt(), -lock);
    s.cn().CommitTrans();
    EXPECT_EQ(get(s, QStringLiteral("PO_Number")), yy() + QStringLiteral("000002"));
    EXPECT_EQ(get(s, QStringLiteral("VOUCHER_NUMBER_GRNI")), QStringLiteral("000001"));
    // The cache shows the row after the last increment.
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Control"))->Fields(QStringLiteral("Return_Number")).Value().toString().trimmed(),
              QStringLiteral("000002"));
}

// A pending change of the cached Control row (a window editing the
// company's parameters) stays pending while numbers are drawn, and is
// written later without undoing the counters.
TEST_P(CoreNumbers, PendingChangesOfTheCachedControlRowSurviveDrawnNumbers)
{
    CoreDatabase s(GetParam());
    set(s, QStringLiteral("VOUCHER_NUMBER_GRNI"), QStringLiteral("ABC")); // read again whole, not by its increment
    set(s, QStringLiteral("PO_Number"), QStringLiteral("19000044"));
    // With batch-optimistic locking an edit stays in the recordset until UpdateBatch. That is how
    // the test gets a pending change into the cached row.
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), false, false, ado::adLockBatchOptimistic);
    ASSERT_EQ(control->RecordCount(), 1);
    control->MoveFirst();
    control->Fields(QStringLiteral("Credit_Hold_Credit_Type")).setValue(77);
    // Ends the edit of this row in memory only; the table still has the old value.
    control->Update();
    s.cn().BeginTrans();
    QString po;
    ASSERT_TRUE(modLDX::AllocatePONumber(po, true));
    EXPECT_EQ(modLDX::AllocateVoucherNumber(false), QStringLiteral("000001"));
    s.cn().CommitTrans();
    // The row fetched again must show both sides: the pending 77, still marked as modified, and
    // the purchase number drawn in between.
    ado::RecordsetPtr again = modGetRS::GetRS(QStringLiteral("Control"), false, false, ado::adLockBatchOptimistic);
    again->MoveFirst();
    EXPECT_EQ(again->Fields(QStringLiteral("Credit_Hold_Credit_Type")).Value().toInt(), 77);
    EXPECT_TRUE(again->Status() & ado::adRecModified);
    EXPECT_EQ(again->Fields(QStringLiteral("PO_Number")).Value().toString().trimmed(), yy() + QStringLiteral("000001"));
    s.cn().BeginTrans();
    // Must write the edited column without putting back the counters as they were when the row was
    // first read. With 19000044 written back, the next draw would issue number 000001 again.
    again->UpdateBatch(ado::adAffectAll);
    s.cn().CommitTrans();
    EXPECT_EQ(get(s, QStringLiteral("Credit_Hold_Credit_Type")), QStringLiteral("77"));
    EXPECT_EQ(get(s, QStringLiteral("PO_Number")), yy() + QStringLiteral("000001"));
    EXPECT_EQ(get(s, QStringLiteral("VOUCHER_NUMBER_GRNI")), QStringLiteral("000001"));
}

TEST_P(CoreNumbers, ARolledBackSaveGivesItsNumberBackAndTheLockHoldsUntilTheEnd)
{
    CoreDatabase s(GetParam());
    set(s, QStringLiteral("Invoice_Number"), QStringLiteral("000100"));
    std::optional<QString> invoice = QStringLiteral("0");
    s.cn().BeginTrans();
    ASSERT_TRUE(modLDX::AllocateOrderNumber(nullptr, &invoice, true));
    EXPECT_EQ(*invoice, QStringLiteral("000101"));

    // Another session cannot take the row (or, on SQLite, the database) meanwhile.
    const QString name = QStringLiteral("core-numbers-other");
    {
        // A connection of its own is a separate session, which the open transaction on s.cn() can
        // lock out. The inner block ends the handle and the query before removeDatabase, which Qt
        // requires to be called with no user of the connection left.
        QSqlDatabase other = QSqlDatabase::database(s.db().openQtConnection(name));
        QSqlQuery q(other);
        if (GetParam() == ldxtest::Backend::PostgreSQL) {
            // Without a time limit the update would wait for a transaction that this same thread
            // holds open, and the test would hang.
            ASSERT_TRUE(q.exec(QStringLiteral("SET lock_timeout = '50ms'")));
            EXPECT_FALSE(q.exec(QStringLiteral("UPDATE kvn.control SET update_to_lock = update_to_lock WHERE company = '001'")));
            EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("lock"), Qt::CaseInsensitive)) << q.lastError().text().toStdString();
        } else {
            // SQLite then reports the lock at once. BEGIN IMMEDIATE asks for the write lock
            // without changing anything.
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA busy_timeout = 0")));
            EXPECT_FALSE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            EXPECT_TRUE(q.lastError().text().contains(QStringLiteral("locked"), Qt::CaseInsensitive)) << q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // The rollback takes the increment back with everything else, so the counter is at 000100
    // again and no gap is left in the invoice numbers.
    s.cn().RollbackTrans();
    EXPECT_EQ(get(s, QStringLiteral("Invoice_Number")), QStringLiteral("000100"));
    s.cn().BeginTrans();
    ASSERT_TRUE(modLDX::AllocateOrderNumber(nullptr, &invoice, true));
    s.cn().CommitTrans();
    EXPECT_EQ(*invoice, QStringLiteral("000101")) << "the next save draws the same number";
}

TEST_P(CoreNumbers, NoControlRowDrawsNoNumber)
{
    CoreDatabase s(GetParam());
    modGetRS::SetGetRSCompany(QStringLiteral("999"));
    std::optional<QString> order = QStringLiteral("0");
    s.cn().BeginTrans();
    // The same missing row is reported in both ways: raised when the last argument is true,
    // answered with false otherwise.
    EXPECT_THROW(modLDX::AllocateOrderNumber(&order, nullptr, true), LdxError);
    EXPECT_FALSE(modLDX::AllocateOrderNumber(&order, nullptr, false));
    s.cn().RollbackTrans();
}

TEST_P(CoreNumbers, ARowTheCacheDidNotHoldYetIsNumberedNormally)
{
    // The cache was loaded while the company had no Control row; the row
    // appears afterwards. The increment changes it all the same.
    CoreDatabase s(GetParam());
    modGetRS::SetGetRSCompany(QStringLiteral("999"));
    ASSERT_TRUE(modGetRS::GetRS(QStringLiteral("Control"))->Eof());
    set(s, QStringLiteral("PO_Number"), yy() + QStringLiteral("000041"));
    set(s, QStringLiteral("Order_Number"), yy() + QStringLiteral("000007"));
    set(s, QStringLiteral("Invoice_Number"), QStringLiteral("000020"));
    // Renaming the row makes it appear for company 999 after the cache has stored an empty result
    // for that company.
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Company = '999' Where Company = '001'"));
    s.cn().BeginTrans();
    QString po;
    ASSERT_TRUE(modLDX::AllocatePONumber(po, true));
    EXPECT_EQ(po, yy() + QStringLiteral("000042"));
    modGetRS::SetGetRSCompany(QStringLiteral("998"));
    std::optional<QString> order = QStringLiteral("0"), invoice = QStringLiteral("0");
    // Emptied so that the next GetRS loads company 998, again without a row, before the row is
    // renamed a second time. This happens inside the open transaction, on the connection that also
    // draws.
    modGetRS::ClearRecordsetCache();
    ASSERT_TRUE(modGetRS::GetRS(QStringLiteral("Control"))->Eof());
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Company = '998' Where Company = '999'"));
    // Order and invoice are drawn in one call: 000007 becomes 000008 and 000020 becomes 000021. An
    // increment repeated because the cache has no row would show as 000022.
    ASSERT_TRUE(modLDX::AllocateOrderNumber(&order, &invoice, true));
    s.cn().CommitTrans();
    EXPECT_EQ(*order, yy() + QStringLiteral("000008"));
    EXPECT_EQ(*invoice, QStringLiteral("000021")) << "the invoice counter is incremented once";
    // get reads company 001, which has no row any more, so the counter is selected directly.
    EXPECT_EQ(adotest::firstValue(s.cn(), QStringLiteral("Select Invoice_Number From KVN.Control Where Company = '998'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("000021"));
}

// A six-digit counter written as 999999 elsewhere restarts: its increment
// must not be cut to six digits ("100000"), a number issued before.
TEST_P(CoreNumbers, ASixDigitCounterAt999999Restarts)
{
    CoreDatabase s(GetParam());
    // Each entry pairs a counter with the routine that draws from it. The lambdas can ignore the
    // returned bool because they ask for errors to be raised, and a raised error fails the test.
    const struct {
        const char* column;
        std::function<QString()> draw;
    } cases[] = {
        {"Invoice_Number", [] { std::optional<QString> n = QStringLiteral("0"); modLDX::AllocateOrderNumber(nullptr, &n, true); return *n; }},
        {"Return_Number", [] { QString n; QDateTime d; modLDX::AllocateReturnNumber(n, d, true); return n; }},
        {"VOUCHER_NUMBER_OTHER", [] { return modLDX::AllocateVoucherNumber(true); }},
        {"VOUCHER_NUMBER_GRNI", [] { return modLDX::AllocateVoucherNumber(false); }},
    };
    for (const auto& c : cases) {
        set(s, QLatin1String(c.column), QStringLiteral("999999"));
        s.cn().BeginTrans();
        EXPECT_EQ(c.draw(), QStringLiteral("000001")) << c.column;
        s.cn().CommitTrans();
        EXPECT_EQ(get(s, QLatin1String(c.column)), QStringLiteral("000001")) << c.column;
    }
}

// Outside a transaction the row lock would end with the statement: every
// routine raises (or answers false), and nothing is counted.
TEST_P(CoreNumbers, EveryAllocationAndTheLockRaiseOutsideATransaction)
{
    CoreDatabase s(GetParam());
    set(s, QStringLiteral("Invoice_Number"), QStringLiteral("000100"));
    // AllocateVoucherNumber and LockControlRow have no switch for raising, so their lambdas ignore
    // the argument and return true just to fit the common signature.
    const struct {
        const char* name;
        std::function<bool(bool)> call; // raise errors → result
    } cases[] = {
        {"AllocateOrderNumber", [](bool raise) { std::optional<QString> o = QStringLiteral("0"), i = QStringLiteral("0");
                                                 return modLDX::AllocateOrderNumber(&o, &i, raise); }},
        {"AllocatePONumber", [](bool raise) { QString n; return modLDX::AllocatePONumber(n, raise); }},
        {"AllocateReturnNumber", [](bool raise) { QString n; QDateTime d; return modLDX::AllocateReturnNumber(n, d, raise); }},
        {"AllocateVoucherNumber", [](bool) { modLDX::AllocateVoucherNumber(true); return true; }},
        {"LockControlRow", [](bool) { modLDX::LockControlRow(); return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(true), LdxError);
        // The voucher number and the lock always raise; the others answer false when asked to.
        const QLatin1String name(c.name);
        if (name != u"AllocateVoucherNumber" && name != u"LockControlRow") {
            // Starts as true so that the false expected below can only come from the call.
            bool result = true;
            EXPECT_NO_THROW(result = c.call(false));
            EXPECT_FALSE(result);
        }
    }
    EXPECT_EQ(get(s, QStringLiteral("Invoice_Number")), QStringLiteral("000100"));
    // What a routine swallows is traced with its name, number and text.
    const QStringList trace = s.traceLines();
    for (const char* name : {"AllocateOrderNumber", "AllocatePONumber", "AllocateReturnNumber"}) {
        const QString prefix = QLatin1String(name) + QStringLiteral(": ");
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [&](const QString& l) { return l.contains(prefix); }))
            << name << " swallowed an error without a trace line:\n" << trace.join(QLatin1Char('\n')).toStdString();
    }
}

// In SQL an update that matches no row is not an error, so a company without a Control row could
// seem locked when nothing is. The lock has to notice this itself and name the company, here 999.
TEST_P(CoreNumbers, TheLockTakesExactlyTheCompanysControlRowOrRaises)
{
    CoreDatabase s(GetParam());
    s.cn().BeginTrans();
    EXPECT_NO_THROW(modLDX::LockControlRow());
    s.cn().RollbackTrans();
    modGetRS::SetGetRSCompany(QStringLiteral("999"));
    s.cn().BeginTrans();
    try {
        modLDX::LockControlRow();
        ADD_FAILURE() << "no lock was taken and nothing raised";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.source(), QStringLiteral("LockControlRow"));
        EXPECT_TRUE(e.description().contains(QStringLiteral("999"))) << e.description().toStdString();
    }
    s.cn().RollbackTrans();
}

// The year of year-prefixed numbers comes from the database's clock with the
// row locked; only a counter of an earlier year restarts.
TEST_P(CoreNumbers, TheYearIsDecidedUnderTheLockAndANewerCounterContinues)
{
    CoreDatabase s(GetParam());
    // The lambda below captures this by reference, so the loop sets the time of each case without
    // installing a new clock.
    QDateTime clock;
    bool lockedWhenAsked = false;
    const QString name = QStringLiteral("core-numbers-clock");
    QSqlDatabase other = QSqlDatabase::database(s.db().openQtConnection(name));
    // The clock doubles as a probe: whenever numbering asks for the time, the second session tries
    // to take the lock, and its failure proves that the row is already held. Were the year read
    // before the lock, a session waiting across midnight on 31 December could number with the old
    // year.
    modLDX::SetNumberingClock([&] {
        // The Control row must be locked when the year is decided.
        QSqlQuery q(other);
        if (GetParam() == ldxtest::Backend::PostgreSQL) {
            q.exec(QStringLiteral("SET lock_timeout = '10ms'"));
            lockedWhenAsked = !q.exec(QStringLiteral("UPDATE kvn.control SET update_to_lock = update_to_lock WHERE company = '001'"));
        } else {
            q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
            lockedWhenAsked = !q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            // If the lock was free, the second session has just taken it and must give it up, or
            // it would block the draw it is probing.
            if (!lockedWhenAsked)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        return clock;
    });
    // Two-digit years cannot be compared as plain numbers: from 2100, 99 is the year before 00, so
    // 99000042 restarts as 00000001. From 2026, 27 is a later year, and the counter goes on to
    // 27000006 instead of falling back to 26.
    const struct {
        const char* column;
        const char* before;
        QDateTime now;
        const char* number;
        const char* after;
    } cases[] = {
        {"Order_Number", "27000005", {{2026, 6, 1}, {12, 0}}, "27000006", "27000006"}, // a counter of a later year continues
        {"Order_Number", "26000005", {{2026, 12, 31}, {23, 59, 59}}, "26000006", "26000006"},
        {"Order_Number", "26000006", {{2027, 1, 1}, {0, 0, 0}}, "27000001", "27000001"},
        {"Order_Number", "99000042", {{2100, 1, 1}, {0, 0, 1}}, "00000001", "00000001"}, // across the century
        {"PO_Number", "27000005", {{2026, 6, 1}, {12, 0}}, "27000006", "27000006"},
        {"PO_Number", "25000099", {{2026, 1, 1}, {0, 0, 1}}, "26000001", "26000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.before);
        set(s, QLatin1String(c.column), QLatin1String(c.before));
        clock = c.now;
        // Reset for each case, so a draw that never asks the clock fails too.
        lockedWhenAsked = false;
        s.cn().BeginTrans();
        QString number;
        if (QLatin1String(c.column) == u"Order_Number") {
            std::optional<QString> order = QStringLiteral("0");
            ASSERT_TRUE(modLDX::AllocateOrderNumber(&order, nullptr, true));
            number = *order;
        } else {
            ASSERT_TRUE(modLDX::AllocatePONumber(number, true));
        }
        s.cn().CommitTrans();
        EXPECT_TRUE(lockedWhenAsked) << "the clock was read without the lock";
        EXPECT_EQ(number, QLatin1String(c.number));
        EXPECT_EQ(get(s, QLatin1String(c.column)), QLatin1String(c.after));
    }
    // The installed clock refers to locals of this test, so it is taken out before they go.
    modLDX::SetNumberingClock({});
    // Drops the last handle to the second connection, which has to happen before removeDatabase.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// The backend given here also selects the lock probe: PostgreSQL locks the single row, SQLite the
// whole database.
LDX_INSTANTIATE_ON_BACKENDS(CoreNumbers);

} // namespace
