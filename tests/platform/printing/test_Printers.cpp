/*
 * Tests the Printers functions against real queues on the private CUPS server: trays and media
 * from the test drivers, the list of queues, the current printer, and printing itself. Each test
 * makes its own CupsQueue, which vanishes at the end of its scope, and is skipped when there is no
 * server. The printing tests send the fixture's three-page PDF, wait for the job and read the page
 * numbers back from the output file. Queue names differ between tests because tests may share the
 * server at the same time.
 */
#include "CupsQueue.h"

#include "platform/base/LdxError.h"
#include "platform/printing/Printers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ldxtest::CupsQueue;

// SetUp writes a fresh PDF with "Page 1" to "Page 3" before each test. The numbers let a test see
// which pages were printed and in what order.
struct PrintersTest : ::testing::Test {
    QTemporaryDir dir;
    QString pdf;
    void SetUp() override
    {
        pdf = dir.filePath(QStringLiteral("doc.pdf"));
        ldxtest::WriteNumberedPdf(pdf, 3);
    }
};

TEST_F(PrintersTest, TraysOfBothTestDrivers)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue withTrays(QStringLiteral("ldx_trays"));
    CupsQueue without(QStringLiteral("ldx_notrays"), QStringLiteral("ldx-test-notrays.ppd"));

    const QList<Printers::Tray> trays = Printers::Trays(withTrays.Name());
    // ASSERT, since the loop below indexes the list up to 3.
    ASSERT_EQ(trays.size(), 4);
    const QStringList names{"Auto", "Tray 1", "Tray 2 (Letterhead)", "Manual"};
    const QStringList choices{"Auto", "Tray1", "Tray2", "Manual"};
    for (int i = 0; i < 4; ++i) {
        // Ids count from 1 in the driver's order, which leaves 0 free to mean no tray in PrintPdf.
        EXPECT_EQ(trays[i].Id, i + 1);
        EXPECT_EQ(trays[i].Name, names[i]);
        EXPECT_EQ(trays[i].Choice, choices[i]);
    }
    // A driver without trays must give an empty list; any entry fails the test under its name.
    for (const Printers::Tray& t : Printers::Trays(without.Name()))
        ADD_FAILURE() << "unexpected tray " << t.Name.toStdString();
}

TEST_F(PrintersTest, DefaultMediaWithItsPrintableArea)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue queue(QStringLiteral("ldx_media"));
    const Printers::Media media = Printers::DefaultMedia(queue.Name());
    // The test driver: A4 with the imageable area 18 36 577 806 (points, from the bottom left).
    const double pt = 25.4 / 72;
    // A4 in whole points, 595 by 842, is 209.9 by 297.04 mm, so half a millimetre allows for that
    // rounding.
    EXPECT_NEAR(media.Paper.width(), 210, 0.5);
    EXPECT_NEAR(media.Paper.height(), 297, 0.5);
    EXPECT_NEAR(media.Printable.left(), 18 * pt, 0.1);
    // The driver measures upwards from the bottom edge, Printable downwards from the top. The area
    // ends at 806 of 842 points, which leaves 36 points or 12.7 mm above it.
    EXPECT_NEAR(media.Printable.top(), (842 - 806) * pt, 0.1);
    EXPECT_NEAR(media.Printable.width(), (577 - 18) * pt, 0.1);
    // The height is the same in both directions: 806 - 36 = 770 points, about 271.6 mm.
    EXPECT_NEAR(media.Printable.height(), (806 - 36) * pt, 0.1);
}

TEST_F(PrintersTest, QueuesWithDriverPortAndLocalNames)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue a(QStringLiteral("ldx_list_a"));
    CupsQueue b(QStringLiteral("ldx_list_b"), QStringLiteral("ldx-test-notrays.ppd"));
    // Counts matches rather than noting them, so a queue listed twice fails too.
    int found = 0;
    for (const Printers::Printer& p : Printers::List()) {
        if (p.DeviceName == a.Name()) {
            ++found;
            EXPECT_EQ(p.Port, a.DeviceUri());
            EXPECT_EQ(p.DriverName, QStringLiteral("LDX Test Printer"));
            EXPECT_TRUE(p.Local);
        }
        if (p.DeviceName == b.Name())
            ++found;
    }
    EXPECT_EQ(found, 2);
    const QString names = Printers::GetLocalPrinterNames();
    // With a bar on both sides a search for "|name|" finds whole names only: "|ldx_list_a|" does
    // not match inside "|ldx_list_ab|".
    EXPECT_TRUE(names.startsWith(QLatin1Char('|')) && names.endsWith(QLatin1Char('|'))) << names.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("|ldx_list_a|")));
    EXPECT_TRUE(names.contains(QStringLiteral("|ldx_list_b|")));
}

TEST_F(PrintersTest, CurrentPrinterIsTheDefaultUntilSet)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue a(QStringLiteral("ldx_current"));
    // The current printer outlasts a single call, so the test clears it first, and again at the
    // end for whatever runs next in the process.
    Printers::SetCurrentPrinter(QString());
    EXPECT_EQ(Printers::CurrentPrinter(), Printers::DefaultPrinter());
    // Taken once and passed to the overloads that accept a list, which must agree with those
    // called without one.
    const QList<Printers::Printer> list = Printers::List();
    EXPECT_EQ(Printers::CurrentPrinter(list), Printers::DefaultPrinter());
    // Other tests add and remove queues on the same server meanwhile: only this
    // test's queue is sure to be in both lists.
    const QString names = Printers::GetLocalPrinterNames(list);
    EXPECT_TRUE(names.startsWith(QLatin1Char('|')) && names.endsWith(QLatin1Char('|'))) << names.toStdString();
    EXPECT_TRUE(names.contains(u'|' + a.Name() + u'|')) << names.toStdString();
    Printers::SetCurrentPrinter(a.Name());
    EXPECT_EQ(Printers::CurrentPrinter(), a.Name());
    EXPECT_EQ(Printers::CurrentPrinter(list), a.Name());
    Printers::SetCurrentPrinter(QString());
}

TEST_F(PrintersTest, PageRangeReachesTheOutput)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue q(QStringLiteral("ldx_pages"));
    // One collated copy of pages 2-3, with tray 0. The result is the job's id.
    const int job = Printers::PrintPdf(q.Name(), pdf, 1, true, QStringLiteral("2-3"), 0, QStringLiteral("doc"));
    ASSERT_GT(job, 0);
    ASSERT_TRUE(q.WaitForJob(job));
    EXPECT_EQ(q.OutputPages(), 2);
    // The count alone would also fit pages 1 and 2.
    EXPECT_EQ(ldxtest::PageNumbers(q.OutputText()), (QList<int>{2, 3}));
}

// Prints two copies of three pages each way. Collated gives whole sets, 1 2 3 1 2 3; uncollated
// repeats each page, 1 1 2 2 3 3.
TEST_F(PrintersTest, CopiesCollatedAndNot)
{
    SKIP_WITHOUT_CUPS();
    struct Case {
        bool collate;
        QList<int> pages;
    };
    const Case cases[] = {{true, {1, 2, 3, 1, 2, 3}}, {false, {1, 1, 2, 2, 3, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collate ? "collated" : "not collated");
        // A queue for each case, so the second case can't read the first one's output.
        CupsQueue q(c.collate ? QStringLiteral("ldx_collated") : QStringLiteral("ldx_uncollated"));
        const int job = Printers::PrintPdf(q.Name(), pdf, 2, c.collate, QString(), 0, QStringLiteral("doc"));
        ASSERT_TRUE(q.WaitForJob(job));
        EXPECT_EQ(ldxtest::PageNumbers(q.OutputText()), c.pages);
    }
}

TEST_F(PrintersTest, TrayIdBecomesTheInputSlot)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue q(QStringLiteral("ldx_slot"));
    // Tray id 3 is the driver's third choice, after Auto and Tray1, so the job has to carry
    // "Tray2", the choice and not the displayed name.
    const int withTray = Printers::PrintPdf(q.Name(), pdf, 1, true, QString(), 3, QStringLiteral("doc"));
    ASSERT_TRUE(q.WaitForJob(withTray));
    EXPECT_EQ(q.JobAttributes(withTray).value(QStringLiteral("InputSlot")), QStringLiteral("Tray2"));

    const int noTray = Printers::PrintPdf(q.Name(), pdf, 1, true, QString(), 0, QStringLiteral("doc"));
    ASSERT_TRUE(q.WaitForJob(noTray));
    // Without a tray the option must be absent altogether, which leaves the slot to the queue's
    // own default.
    EXPECT_FALSE(q.JobAttributes(noTray).contains(QStringLiteral("InputSlot")));
}

TEST_F(PrintersTest, RefusedJobRaisesTheServersReason)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue q(QStringLiteral("ldx_reject"));
    q.Reject(QStringLiteral("out of paper"));
    try {
        Printers::PrintPdf(q.Name(), pdf, 1, true, QString(), 0, QStringLiteral("doc"));
        FAIL() << "a refused job must raise";
    } catch (const LdxError& e) {
        // The constant does not fit a signed 32-bit number; the cast gives the same bits as a
        // negative one, -2147221504.
        EXPECT_EQ(e.number(), static_cast<int32_t>(0x80040000u));
        EXPECT_TRUE(e.description().contains(QStringLiteral("ldx_reject"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("not accepting"), Qt::CaseInsensitive))
            << e.description().toStdString();
    }
    // The queue's constructor removed any older file, so one found here would come from the
    // refused job.
    EXPECT_FALSE(QFile::exists(q.OutputPath()));
}

// An empty text means the queue takes jobs. Otherwise the server's own wording comes back
// unchanged, for an unknown queue as for one that rejects jobs with a reason.
TEST_F(PrintersTest, QueueProblemInTheServersWords)
{
    SKIP_WITHOUT_CUPS();
    CupsQueue q(QStringLiteral("ldx_problem"));
    EXPECT_EQ(Printers::QueueProblem(q.Name()), QString()) << "a queue that takes jobs";
    EXPECT_EQ(Printers::QueueProblem(QStringLiteral("ldx_never_installed")), QStringLiteral("The printer or class does not exist."));
    q.Reject(QStringLiteral("out of paper"));
    EXPECT_EQ(Printers::QueueProblem(q.Name()), QStringLiteral("out of paper"));
}

} // namespace
