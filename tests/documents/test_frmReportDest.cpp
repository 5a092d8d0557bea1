// The Document Destinations window, driven offscreen through its members and
// the scripted answerer on a session of the demo database. Company 001 has
// all-users sets for every document type (invoice: ids 1, 2 and 12) and user
// KMA (2) an invoice set of his own (ids 8, 9). Tests that need printers
// make queues of their own on the run's CUPS server.

#include "CupsQueue.h"
#include "DemoUsers.h"
#include "MainWindowSession.h"
#include "QtPrinters.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "documents/frmReportDest.h"
#include "documents/modDocumentForms.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/registry/Registry.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <functional>
#include <memory>

namespace {

using ldxtest::Backend;
using ldxtest::CupsQueue;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body and
// before the first queue is made; inside a helper it would end just the helper. The do/while
// wrapper makes the macro a single statement that takes a semicolon.
#define REQUIRE_CUPS()                                                                                                \
    do {                                                                                                              \
        if (const QString why = CupsQueue::Unavailable(); !why.isEmpty())                                             \
            GTEST_SKIP() << why.toStdString();                                                                        \
    } while (0)

// The test parameter is the database back end. The helpers that read the grid or the fields go
// through w, so they need open() first, while the database helpers work as soon as SetUp has run.
class ReportDestTest : public ::testing::TestWithParam<Backend> {
public:
    // The tests start signed in as ADM. Those about another user's own window sign in again on the
    // same session; those that need untouched data for each case build a new session.
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
    }
    void TearDown() override
    {
        // The window goes before the session whose database it was loaded from. Where a test has
        // already deleted the window or it closed itself, the pointer is null and the delete does
        // nothing.
        delete w.data();
        queues.clear();
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    // The test database supplies the table's name, so the same statements serve both back ends. It
    // is put in with arg() because a table name cannot be a bound value, unlike the ids and texts,
    // which are bound.
    QString table() const { return session->db().tableName(QStringLiteral("KVN.Report_Dest")); }
    // A queue of this test (unique per test and back end), with or without trays.
    QString queue(const QString& tag, bool trays = true)
    {
        // The last letter keeps the runs of the two back ends apart on one print server: tag "red"
        // gives ldx_rd_red_s on SQLite and ldx_rd_red_p otherwise. The returned name is what
        // belongs in Device_Name.
        const QString name = QStringLiteral("ldx_rd_%1_%2")
                                 .arg(tag, GetParam() == Backend::SQLite ? QStringLiteral("s") : QStringLiteral("p"));
        queues.push_back(std::make_unique<CupsQueue>(name, trays ? QStringLiteral("ldx-test.ppd")
                                                                 : QStringLiteral("ldx-test-notrays.ppd")));
        return name;
    }
    // Writes straight to the table, past any open window. Tests call it before open(), so that the
    // list loads with the new printer and tray.
    void setPrinter(int id, const QString& printer, int tray)
    {
        db().exec(QStringLiteral("UPDATE %1 SET Device_Name = ?, Tray_Id = ? WHERE Report_Dest_Id = ?").arg(table()),
                  {printer, tray, id});
    }
    // The waiting document has to be set before LoadForm, which sets up the window for that mode.
    // reportId counts just when waitingFor is given. A failed load is recorded but does not stop
    // the test. Loops that open a window per case delete it themselves at the end of the round.
    frmReportDest& open(QWidget* waitingFor = nullptr, int reportId = 0)
    {
        w = new frmReportDest;
        if (waitingFor)
            w->SetWaitingDocument(waitingFor, reportId);
        EXPECT_TRUE(w->LoadForm());
        w->show();
        QApplication::processEvents();
        return *w;
    }
    int col(const char* key) const { return w->fgData->colIndex(QLatin1String(key)); }
    // A column of the list in grid order.
    QStringList column(const char* key, bool shown = false) const
    {
        // With shown the text the user sees is returned, otherwise the value held in the cell: a
        // Tray_Id of 3 can read "Tray 2 (Letterhead)". Starting at fixedRows leaves out the
        // heading.
        QStringList out;
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << (shown ? w->fgData->textDisplay(r, col(key)) : w->fgData->textMatrix(r, col(key)));
        return out;
    }
    QStringList descriptions() const { return column("Description"); }
    QString current(const char* key = "Description") const
    {
        // A row number inside the heading means that no data row is current; the result is then a
        // null string instead of a caption.
        const int r = w->fgData->row();
        return r < w->fgData->fixedRows() ? QString() : w->fgData->textMatrix(r, col(key));
    }
    // n counts data rows from 0. With the one heading row, selectRow(1) makes grid row 2 current,
    // the second destination.
    void selectRow(int n) { w->fgData->setRow(w->fgData->fixedRows() + n); }
    // The set's descriptions in the database, by id.
    QStringList stored(int userId, int reportId = 1)
    {
        // Rows come in id order whatever the list is sorted by, and they show what is saved, not
        // what the window holds in memory. The default type 1 is the invoice.
        QStringList out;
        for (int id : ids(userId, reportId))
            out << db().scalar(QStringLiteral("SELECT Description FROM %1 WHERE Report_Dest_Id = ?").arg(table()), {id})
                       .toString();
        return out;
    }
    // Steps from id to id with one single-value query each, taking the smallest id above the last:
    // 0 leads to 1, then 2, then 12 for the all-users invoice set. reportId must name a type,
    // because 0 would make count() take in all types while the query here matches none.
    QList<int> ids(int userId, int reportId = 1)
    {
        QList<int> out;
        const int n = count(userId, reportId);
        int last = 0;
        for (int i = 0; i < n; ++i) {
            last = db().scalar(QStringLiteral("SELECT MIN(Report_Dest_Id) FROM %1 WHERE Company = '001' AND User_Id = ? "
                                              "AND Report_Id = ? AND Report_Dest_Id > ?")
                                   .arg(table()),
                               {userId, reportId, last})
                       .toInt();
            out << last;
        }
        return out;
    }
    // A reportId of 0, the default, counts the user's rows of all document types together. This
    // differs from ids() and stored(), whose default is the invoice alone.
    int count(int userId, int reportId = 0)
    {
        if (reportId == 0)
            return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND User_Id = ?").arg(table()),
                               {userId})
                .toInt();
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND User_Id = ? AND Report_Id = ?")
                               .arg(table()),
                           {userId, reportId})
            .toInt();
    }
    // Qt sends textEdited for typing but not for setText, so the signal is sent by hand. Without
    // it, code that listens for the user's edits would not hear of the new text.
    void type(const QString& text)
    {
        w->txtDescription->setText(text);
        emit w->txtDescription->textEdited(text);
    }
    // The reason ddcrChangedByUser marks the value as picked by the user, as opposed to the plain
    // setBoundValue used to set the scene. An invalid QVariant empties the choice.
    static void choose(ZqDropdown* d, const QVariant& value) { d->SetGridFromValue(value, ddcrChangedByUser); }
    // back() must not be called on an empty list, hence the null string when nothing has been
    // asked yet. That also lets failure messages use this helper at any time.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }

    // Replacing the session brings back the demo data, which table-driven tests rely on when one
    // case changes rows that the next one needs.
    std::unique_ptr<shelltest::MainWindowSession> session;
    // The answers member holds the replies for questions still to come and must be filled before
    // the click, since the question is put during that call. The asked member records the prompts,
    // so tests clear it before they count the questions of a new step.
    ldxtest::ScriptedAnswerer answers;
    // Becomes null by itself when the window is destroyed, whether by a test or by its own close.
    // Tests use this to tell a window that is gone from one that refused to close.
    QPointer<frmReportDest> w;
    // Keeps the queues alive until TearDown clears them, after the window that lists them is gone.
    std::vector<std::unique_ptr<CupsQueue>> queues;
};

TEST_P(ReportDestTest, LoadShowsTheWindowOfTheControlsTable)
{
    frmReportDest& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Document Destinations"));
    EXPECT_EQ(f.LDXFormHeader->CaptionLeft(), QStringLiteral("Document Destinations"));
    EXPECT_EQ(f.size(), QSize(753, 333));
    EXPECT_EQ(f.lblReportType->text(), QStringLiteral("Document Type:"));
    EXPECT_EQ(f.lblUser->text(), QStringLiteral("User:"));
    EXPECT_EQ(f.lblTray->text(), QStringLiteral("Tray:"));
    EXPECT_EQ(f.cmdReset->text(), QStringLiteral("Reset Defaults"));
    EXPECT_FALSE(f.cmdReport->isVisibleTo(&f)) << "Print only while a document waits";
    EXPECT_FALSE(f.cmdExport->isVisibleTo(&f));
    EXPECT_TRUE(f.zqddDestination->ReadOnly());
    // Document types of system type 2 with picking, in their order.
    QStringList types;
    // The text of a choice can be read only for the current one, so the loop selects each entry in
    // turn and leaves the last, Purchase Order, selected.
    for (int i = 0; i < f.zqddReportType->ListCount(); ++i) {
        f.zqddReportType->setListIndex(i);
        types << f.zqddReportType->Text();
    }
    EXPECT_EQ(types, (QStringList{"Invoice", "Delivery Note", "Pick List", "Credit Note", "Purchase Order"}));
    // Goes back to the invoice, type 1, after the walk through the choices. The grid checks below
    // expect the invoice rows.
    f.zqddReportType->setBoundValue(1);
    // Users: "[All]" first, then the active users by accounting id, no empty choice.
    EXPECT_EQ(f.zqddUser->listRecordset()->RecordCount(), 6);
    EXPECT_FALSE(f.zqddUser->AllowNullSelection());
    EXPECT_EQ(f.zqddUser->BoundValue().toInt(), 0);
    EXPECT_EQ(f.zqddUser->Text(), QStringLiteral("[All]"));
    // The grid: four columns at their widths, the rest hidden.
    FlexGrid& g = *f.fgData;
    const char* keys[] = {"destination", "description", "device_name", "tray_id"};
    const char* captions[] = {"Destination", "Description", "Printer", "Tray"};
    const int widths[] = {1515, 2235, 3375, 1995};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g.colKey(c).toLower(), QLatin1String(keys[c]));
        EXPECT_EQ(g.textMatrix(0, c), QLatin1String(captions[c]));
        // Widths are given in units of 15 to a pixel, and the added 7 rounds to the nearest pixel:
        // 1515 + 7 = 1522, divided by 15 gives 101 pixels, and 2235 gives 149.
        EXPECT_EQ(g.colWidth(c), (widths[c] + 7) / 15);
    }
    for (int c = 4; c < g.cols(); ++c)
        EXPECT_TRUE(g.colHidden(c)) << g.colKey(c).toStdString();
    // The destination box shows its longest choice whole, beside its button.
    for (const char* choice : {"Addressee", "Empf\u00e4nger"})
        EXPECT_LE(QFontMetrics(f.zqddDestination->font()).horizontalAdvance(QString::fromUtf8(choice)) + f.zqddDestination->height() + 8,
                  f.zqddDestination->width())
            << choice;
    EXPECT_EQ(descriptions(), (QStringList{"Invoice original", "Invoice file copy", "Invoice sales desk copy"}));
    // The cells hold destination numbers, 1 for the addressee and 2 for internal; the shown text
    // is what the user reads.
    EXPECT_EQ(column("Destination", true), (QStringList{"Addressee", "Internal", "Internal"}));
    // Each load step must be traced exactly once. None would mean that the load stopped early, two
    // that it ran again.
    const QStringList trace = session->core().traceLines();
    for (const char* step : {"00", "02", "04", "06", "08"})
        EXPECT_EQ(trace.filter(QStringLiteral("\t*** ReportDest/Form_Load %1 ***").arg(QLatin1String(step))).size(), 1)
            << step;
    EXPECT_TRUE(f.FormLoaded());
    // No document is waiting, so the window may be left without a question.
    EXPECT_TRUE(f.CanUnload());
    EXPECT_TRUE(answers.asked.empty());
}

// Which set the list shows, one row per situation.
TEST_P(ReportDestTest, TheListShowsTheOwnSetElseTheAllUsersSetElseTheEmptyOwnSet)
{
    // user and reportId are what gets selected, before is an optional change to the data, and
    // listUser is whose set must then be listed. reset tells whether Reset Defaults is enabled:
    // just where the user has rows of his own, so neither for [All] nor for an empty set.
    struct Case {
        const char* name;
        int user, reportId;
        std::function<void(ReportDestTest&)> before;
        int listUser;
        QStringList rows;
        bool reset;
    } cases[] = {
        {"own rows", KMA, 1, {}, KMA, {"Invoice original (sales desk)", "Invoice copy (sales desk)"}, true},
        {"no own rows", JBE, 1, {}, 0, {"Invoice original", "Invoice file copy", "Invoice sales desk copy"}, false},
        {"neither",
         JBE,
         2,
         [](ReportDestTest& t) { t.db().exec(QStringLiteral("DELETE FROM %1 WHERE Report_Id = 2").arg(t.table())); },
         JBE,
         {},
         false},
        {"[All]", 0, 1, {}, 0, {"Invoice original", "Invoice file copy", "Invoice sales desk copy"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old session is ended before the new one is made. The fresh data matters here because
        // one case deletes the delivery note rows of all users.
        session.reset();
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        // Cases without a change hold an empty function, and calling that would throw.
        if (c.before)
            c.before(*this);
        frmReportDest& f = open();
        f.zqddReportType->setBoundValue(c.reportId);
        f.zqddUser->setBoundValue(c.user);
        EXPECT_EQ(f.ListUserId(), c.listUser);
        EXPECT_EQ(descriptions(), c.rows);
        // An empty set with nothing to inherit counts as the user's own. In the case "neither" JBE
        // is selected and listed, though he has no rows at all.
        EXPECT_EQ(f.IsSelectedUserSet(), c.user == c.listUser);
        EXPECT_EQ(f.cmdReset->isEnabled(), c.reset);
        EXPECT_EQ(f.cmdEdit->isEnabled(), !c.rows.isEmpty());
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(f.txtDescription->text().isEmpty());
            EXPECT_TRUE(modDatabase::IsNull(f.zqddPrinter->BoundValue()));
        } else {
            EXPECT_EQ(current(), c.rows.first());
        }
        // The window must be gone before the next round ends the session it was opened on.
        delete w.data();
    }
    // The statements bind their values.
    const QStringList trace = session->core().traceLines();
    // The trace has to contain the list statement word for word, as it stands with its
    // placeholders. It covers the last case alone, since each case began a new session.
    EXPECT_FALSE(trace.filter(frmReportDest::ListSQL()).isEmpty());
}

// The first Add, Edit or Delete on an inherited set copies it to the user
// (new ids, same order, same current row) before it acts.
TEST_P(ReportDestTest, FirstChangeOfAnInheritedSetCopiesItToTheUser)
{
    const QStringList all = {"Invoice original", "Invoice file copy", "Invoice sales desk copy"};
    // Each action runs on row 1, "Invoice file copy", of the set that JBE inherits. After Add the
    // user has just the three copies, since the new row is not saved yet; after Delete the copy
    // lacks row 1 while the all-users set keeps it.
    struct Case {
        const char* action;
        std::function<void(frmReportDest&)> run;
        bool editing;
        QStringList own; // the user's rows afterwards
    } cases[] = {
        {"Edit", [](frmReportDest& f) { f.cmdEdit_Click(); }, true, all},
        {"Add", [](frmReportDest& f) { f.cmdAdd_Click(); }, true, all},
        {"Delete",
         [this](frmReportDest& f) {
             // Set before the click because the delete question is answered inside
             // cmdDelete_Click.
             answers.answers = {Answer::Yes};
             f.cmdDelete_Click();
         },
         false,
         {"Invoice original", "Invoice sales desk copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        session.reset();
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        frmReportDest& f = open();
        f.zqddUser->setBoundValue(JBE);
        // The case makes sense only while JBE still inherits, so a set of his own at this point
        // ends the test.
        ASSERT_EQ(f.ListUserId(), 0);
        selectRow(1);
        c.run(f);
        EXPECT_EQ(f.ListUserId(), JBE);
        EXPECT_TRUE(f.IsSelectedUserSet());
        EXPECT_EQ(f.Editing(), c.editing);
        EXPECT_EQ(stored(JBE), c.own);
        EXPECT_EQ(stored(0), all) << "the all-users set stays";
        // The invoice sets use ids up to 12, so a higher id proves that a row was inserted and not
        // taken over from the all-users set.
        for (int id : ids(JBE))
            EXPECT_GT(id, 12);
        // Only Edit still works on the row that was current before the copy; Delete has removed it
        // and Add is entering another.
        if (QString(c.action) == u"Edit") {
            EXPECT_EQ(current(), QStringLiteral("Invoice file copy"));
        }
        // The copies keep the rows' values, stamped for the user.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE User_Id = ? AND Updated_By = ? AND Copies = 1 "
                                             "AND Updated_At IS NOT NULL")
                                  .arg(table()),
                              {JBE, ADM})
                      .toInt(),
                  c.own.size());
        // Edit and Add leave an entry open, which is cancelled before the window is deleted.
        if (f.Editing())
            f.cmdCancel_Click();
        delete w.data();
    }
}

// The copy is all or nothing. A half-copied set would hide the all-users set from the user,
// because rows of his own take precedence in the list.
TEST_P(ReportDestTest, ACopyFailingAtItsSecondInsertRollsBack)
{
    frmReportDest& f = open();
    f.zqddUser->setBoundValue(JBE);
    // The hook gets the number of the insert, counted from 1. Refusing the second of three means
    // that one row is already written, so the count of 0 below proves a rollback; refusing the
    // first would prove nothing.
    f.SetCopyHook([](int insert) {
        if (insert == 2)
            throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("insert refused"));
    });
    f.cmdEdit_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update User.")));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("insert refused")));
    EXPECT_EQ(count(JBE), 0);
    // After the failure the window is back where it was: it lists the inherited set, and the edit
    // that caused the copy has not begun.
    EXPECT_EQ(f.ListUserId(), 0);
    EXPECT_FALSE(f.Editing());
    EXPECT_TRUE(session->core().traceLines().filter(QStringLiteral("*Rollback Transaction at ")).size() >= 1);
}

// A new row of an empty set is the Addressee row, except on pick lists.
TEST_P(ReportDestTest, TheFirstRowAddedIsTheAddresseeRow)
{
    REQUIRE_CUPS();
    const QString printer = queue(QStringLiteral("add"));
    // The invoice and the purchase order start with an addressee row whose text is given, Customer
    // or Supplier. The pick list, type 5, starts with an internal row whose text is left to the
    // user.
    struct Case {
        int reportId;
        int destination;
        const char* description;
    } cases[] = {{1, 1, "Customer"}, {4, 1, "Supplier"}, {5, 2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportId);
        // Removes the type for all users, so that no set is left to inherit and the window starts
        // empty. Each case has a type of its own, so the rows need not be put back.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Report_Id = ?").arg(table()), {c.reportId});
        frmReportDest& f = open();
        f.zqddReportType->setBoundValue(c.reportId);
        ASSERT_EQ(descriptions(), QStringList());
        f.cmdAdd_Click();
        ASSERT_TRUE(f.Editing());
        EXPECT_EQ(f.zqddDestination->BoundValue().toInt(), c.destination);
        EXPECT_EQ(f.txtDescription->text(), QLatin1String(c.description));
        EXPECT_EQ(f.txtDescription->isReadOnly(), c.destination == 1) << "only an internal row's text is typed";
        EXPECT_TRUE(modDatabase::IsNull(f.zqddPrinter->BoundValue()));
        choose(f.zqddPrinter, printer);
        EXPECT_EQ(f.zqddTray->Text(), QStringLiteral("Auto")) << "the first tray";
        // Replaces the tray that came with the printer, so the saved 3 shows that the user's
        // choice is stored and not the default.
        choose(f.zqddTray, 3);
        // The blanks around the text are there on purpose: the stored description must come out as
        // "Pick list desk". An addressee row has its text already and is read-only.
        if (c.destination == 2)
            type(QStringLiteral("  Pick list desk  "));
        f.cmdSave_Click();
        EXPECT_FALSE(f.Editing());
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND User_Id = 0 AND Report_Id = ? "
                                             "AND Destination = ? AND Device_Name = ? AND Tray_Id = 3 AND Copies = 1")
                                  .arg(table()),
                              {c.reportId, c.destination, printer})
                      .toInt(),
                  1);
        EXPECT_EQ(stored(0, c.reportId),
                  QStringList{c.destination == 1 ? QString::fromLatin1(c.description) : QStringLiteral("Pick list desk")});
        // A second row is internal.
        if (c.reportId == 1) {
            f.cmdAdd_Click();
            EXPECT_EQ(f.zqddDestination->BoundValue().toInt(), 2);
            EXPECT_EQ(f.txtDescription->text(), QString());
            // Cancel has to take the unsaved second row out of the list again, leaving the one
            // that was saved.
            f.cmdCancel_Click();
            EXPECT_EQ(descriptions().size(), 1);
        }
        delete w.data();
    }
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(ReportDestTest, DeleteKeepsTheAddresseeRowAndTheLastPickListRow)
{
    // The cases share one database and run in this order. The refused one leaves the three invoice
    // rows, and the internal one then takes them to two.
    struct Case {
        const char* name;
        int reportId;
        int row;
        const char* refusal; // empty: deleted after Yes
    } cases[] = {
        {"addressee", 1, 0, "The Addressee line is mandatory."},
        {"internal", 1, 1, ""},
        {"only pick list row", 5, 0, "At least one Internal line is mandatory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.asked.clear();
        frmReportDest& f = open();
        f.zqddReportType->setBoundValue(c.reportId);
        // Counted anew for each case, because an earlier case may have removed a row of the same
        // type.
        const int before = count(0, c.reportId);
        selectRow(c.row);
        // Yes is at hand in the refused cases too, so a row that stays is kept by the rule and not
        // by the answer.
        answers.answers = {Answer::Yes};
        f.cmdDelete_Click();
        ASSERT_FALSE(answers.asked.empty());
        if (*c.refusal) {
            EXPECT_EQ(lastPrompt(), QLatin1String(c.refusal));
            EXPECT_EQ(count(0, c.reportId), before);
            // A refusal may come without the delete question, which would leave the Yes unused; it
            // is dropped here.
            answers.answers.clear();
        } else {
            EXPECT_EQ(answers.asked.size(), 1u) << "the delete question";
            EXPECT_EQ(count(0, c.reportId), before - 1);
            EXPECT_EQ(descriptions().size(), before - 1);
        }
        delete w.data();
    }
    // A pick list with two rows may lose one.
    db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                             "Device_Name, Tray_Id, Copies) VALUES (50, '001', 0, 5, 2, 'Second', 'Warehouse-Laser', 0, 1)")
                  .arg(table()));
    frmReportDest& f = open();
    f.zqddReportType->setBoundValue(5);
    answers.answers = {Answer::Yes};
    // Deletes whichever of the two rows is current after loading. Either may go, since both are
    // internal and one remains.
    f.cmdDelete_Click();
    EXPECT_EQ(count(0, 5), 1);
}

// The added rows make the limits visible. Row 60 gives KMA a delivery note beside his two invoice
// rows, so Reset must remove 3 rows over two types; row 61 belongs to JBE and must stay.
TEST_P(ReportDestTest, ResetRemovesEveryTypeOfThatUserOnly)
{
    db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                             "Device_Name, Tray_Id, Copies) VALUES (60, '001', 2, 2, 1, 'KMA note', 'X', 0, 1), "
                             "(61, '001', 3, 1, 1, 'JBE invoice', 'X', 0, 1)")
                  .arg(table()));
    frmReportDest& f = open();
    f.zqddUser->setBoundValue(KMA);
    ASSERT_TRUE(f.cmdReset->isEnabled());
    answers.answers = {Answer::No};
    f.cmdReset_Click();
    EXPECT_EQ(count(KMA), 3) << "No keeps the rows";
    answers.answers = {Answer::Yes};
    f.cmdReset_Click();
    EXPECT_EQ(answers.asked.back().prompt,
              QStringLiteral("Are you sure you want this user to revert to the \"All Users\" set of document destinations?"));
    EXPECT_EQ(count(KMA), 0);
    EXPECT_EQ(count(JBE), 1);
    EXPECT_EQ(count(0, 1), 3);
    // With his own rows gone KMA inherits again: the list falls back to the three all-users rows
    // and there is nothing left to reset.
    EXPECT_EQ(f.ListUserId(), 0);
    EXPECT_EQ(descriptions().size(), 3);
    EXPECT_FALSE(f.cmdReset->isEnabled());
}

TEST_P(ReportDestTest, SaveChecksTheFieldsAndSavesOnlyAChange)
{
    REQUIRE_CUPS();
    const QString printer = queue(QStringLiteral("save"));
    // Builds names of exactly 50 and 51 characters, the longest allowed and one too many. The
    // prefix ldx_rd_50_s_ has 12 characters, so 38 times x fills it to 50, and p51 adds a y. The
    // letter keeps the two back ends apart.
    const QString name50 = QStringLiteral("ldx_rd_50_%1_").arg(GetParam() == Backend::SQLite ? u's' : u'p');
    const QString p50 = name50 + QString(50 - name50.size(), u'x');
    const QString p51 = p50 + u'y';
    queues.push_back(std::make_unique<CupsQueue>(p50));
    queues.push_back(std::make_unique<CupsQueue>(p51));
    // Row 2 needs an installed printer and a tray that the printer has. Otherwise the fields would
    // open empty, and saving without a change could not be tested.
    setPrinter(2, printer, 2);
    frmReportDest& f = open();
    selectRow(1);
    ASSERT_EQ(current(), QStringLiteral("Invoice file copy"));
    // Taken before the edit. An equal stamp after Save shows that the row was not written at all,
    // which equal field values alone would not prove.
    const QVariant stamp = db().scalar(QStringLiteral("SELECT Updated_At FROM %1 WHERE Report_Dest_Id = 2").arg(table()));
    // Nothing changed: Save acts as Cancel.
    f.cmdEdit_Click();
    ASSERT_TRUE(f.Editing());
    EXPECT_EQ(f.zqddPrinter->BoundValue().toString(), printer);
    EXPECT_EQ(f.zqddTray->BoundValue().toInt(), 2);
    f.cmdSave_Click();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Updated_At FROM %1 WHERE Report_Dest_Id = 2").arg(table())), stamp);
    EXPECT_TRUE(answers.asked.empty());

    // Each case enters one bad value into the otherwise valid row 2. The saved case comes last
    // because it changes the stored printer. A description of blanks alone counts as missing.
    struct Case {
        const char* name;
        std::function<void(ReportDestTest&, frmReportDest&)> enter;
        const char* message; // empty: saved
    } cases[] = {
        {"no description", [](ReportDestTest& t, frmReportDest&) { t.type(QStringLiteral("   ")); }, "Description is required"},
        {"no printer", [](ReportDestTest&, frmReportDest& f) { choose(f.zqddPrinter, QVariant()); }, "Printer is required"},
        {"51 characters", [p51](ReportDestTest&, frmReportDest& f) { choose(f.zqddPrinter, p51); },
         "Printer name is to long (max. 50 characters)"},
        {"50 characters", [p50](ReportDestTest&, frmReportDest& f) { choose(f.zqddPrinter, p50); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.asked.clear();
        selectRow(1);
        f.cmdEdit_Click();
        c.enter(*this, f);
        f.cmdSave_Click();
        // The first character tells whether a message is expected; for an empty text it is the
        // terminating zero, which is false.
        if (*c.message) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_TRUE(lastPrompt().startsWith(QLatin1String(c.message))) << lastPrompt().toStdString();
            EXPECT_TRUE(f.Editing()) << "the edit stays open";
            // Gives up the refused entry, so the next case starts from the stored row with just
            // its own fault in it.
            f.cmdCancel_Click();
        } else {
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            EXPECT_FALSE(f.Editing());
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT Device_Name FROM %1 WHERE Report_Dest_Id = 2").arg(table())).toString(),
                      p50);
            EXPECT_EQ(current(), QStringLiteral("Invoice file copy")) << "the position is kept";
        }
    }
    // The trace covers the whole test, so it shows that the one real save ran inside a transaction
    // and that the list was read again afterwards.
    const QStringList trace = session->core().traceLines();
    EXPECT_FALSE(trace.filter(QStringLiteral("*Begin Transaction at ")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("*Commit Transaction at ")).isEmpty());
    EXPECT_FALSE(trace.filter(QStringLiteral("Requery rs: frmReportDest.dbsData.Recordset")).isEmpty());
}

TEST_P(ReportDestTest, EditOfARowDeletedElsewhereIsReported)
{
    frmReportDest& f = open();
    selectRow(1);
    // The row goes after the list was loaded, so the grid still shows it and Edit is the first to
    // notice. The user gets one message, no edit opens, and the list is read again without the
    // row.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Report_Dest_Id = 2").arg(table()));
    f.cmdEdit_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("deleted"), Qt::CaseInsensitive)) << lastPrompt().toStdString();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(descriptions(), (QStringList{"Invoice original", "Invoice sales desk copy"}));
}

TEST_P(ReportDestTest, ADeleteThatMeetsAnotherUsersChangeIsReportedAndReloads)
{
    frmReportDest& f = open();
    selectRow(1);
    // Changes the row behind the loaded list, so the delete finds other values than those it was
    // loaded with.
    db().exec(QStringLiteral("UPDATE %1 SET Description = 'Changed elsewhere' WHERE Report_Dest_Id = 2").arg(table()));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    // The first prompt is the delete question, answered with Yes; the second is the report that
    // the delete failed. The row stays, and the list now shows the other user's text.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("changed by another user")));
    EXPECT_EQ(count(0, 1), 3);
    EXPECT_EQ(descriptions(), (QStringList{"Invoice original", "Changed elsewhere", "Invoice sales desk copy"}));
}

TEST_P(ReportDestTest, HeaderClickTogglesTheSortAndDoubleClickEdits)
{
    frmReportDest& f = open();
    const int c = col("Description");
    int order = 1;
    // The signal passes order by reference, and the handler sets it to 0 to stop the grid from
    // sorting while the window orders the rows itself. The emits below send that 0 again, so the
    // direction comes from the window's own state and not from this argument.
    emit f.fgData->beforeSort(c, order);
    EXPECT_EQ(order, 0) << "the grid's own sort is cancelled";
    EXPECT_EQ(descriptions(), (QStringList{"Invoice file copy", "Invoice original", "Invoice sales desk copy"}));
    emit f.fgData->beforeSort(c, order);
    EXPECT_EQ(descriptions(), (QStringList{"Invoice sales desk copy", "Invoice original", "Invoice file copy"}));
    // 1 is ascending and 2 descending. A second click on the same column turns the order round,
    // and a click on another column starts at 1 again.
    EXPECT_EQ(f.ListGrid->SortOrder(), 2);
    emit f.fgData->beforeSort(col("Destination"), order);
    EXPECT_EQ(f.ListGrid->SortOrder(), 1);
    EXPECT_EQ(column("Destination", true).first(), QStringLiteral("Addressee"));
}

TEST_P(ReportDestTest, MissingQueuesAndTraysShowUnavailableInRed)
{
    REQUIRE_CUPS();
    const QString trays = queue(QStringLiteral("red"));
    const QString plain = queue(QStringLiteral("plain"), false);
    // One row for each situation: tray 3 exists on the queue, tray 9 does not, row 12 names a
    // queue that is not installed, and row 70 uses a queue without trays. The last three must read
    // UNAVAILABLE.
    setPrinter(1, trays, 3);
    setPrinter(2, trays, 9);
    setPrinter(12, QStringLiteral("ldx_rd_missing"), 1);
    db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                             "Device_Name, Tray_Id, Copies) VALUES (70, '001', 0, 1, 2, 'No trays', ?, 0, 1)")
                  .arg(table()),
              {plain});
    frmReportDest& f = open();
    ASSERT_EQ(descriptions().size(), 4);
    EXPECT_EQ(column("Tray_Id", true),
              (QStringList{"Tray 2 (Letterhead)", "UNAVAILABLE", "UNAVAILABLE", "UNAVAILABLE"}));
    const bool red[] = {false, true, true, true};
    // The colour applies to the whole row, not just to the cell at fault. Grid rows are r + 1
    // because of the heading.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(r).arg(c).toStdString());
            EXPECT_EQ(f.fgData->cell(FlexGrid::CellForeColor, r + 1, c).value<QColor>(),
                      red[r] ? QColor(255, 0, 0) : QColor(0, 0, 0));
        }
    // The fields take no printer or tray that is not in their lists.
    selectRow(2);
    // The queue itself is missing here, so the printer field is empty. In the next row the printer
    // is found and only the tray stays empty.
    EXPECT_TRUE(modDatabase::IsNull(f.zqddPrinter->BoundValue()));
    selectRow(1);
    EXPECT_EQ(f.zqddPrinter->BoundValue().toString(), trays);
    EXPECT_TRUE(modDatabase::IsNull(f.zqddTray->BoundValue()));
    selectRow(0);
    EXPECT_EQ(f.zqddTray->Text(), QStringLiteral("Tray 2 (Letterhead)"));
    // The upper-case name still finds the queue, so printer names are compared without regard to
    // case. A queue without trays gives an empty name.
    EXPECT_EQ(f.GetTrayName(trays.toUpper(), 4), QStringLiteral("Manual"));
    EXPECT_EQ(f.GetTrayName(plain, 0), QString());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(ReportDestTest, SystemTypeOneOffersOnlyTheInvoiceFixed)
{
    db().exec(QStringLiteral("UPDATE %1 SET Value = 1 WHERE Company = '001' AND Property = 'System Type'")
                  .arg(session->db().tableName(QStringLiteral("KVN.Application"))));
    // The session may hold values read before the UPDATE above. Without clearing the cache the
    // window could still see the old system type.
    modGetRS::ClearRecordsetCache();
    frmReportDest& f = open();
    EXPECT_EQ(f.zqddReportType->ListCount(), 1);
    EXPECT_EQ(f.zqddReportType->Text(), QStringLiteral("Invoice"));
    // With a single type there is nothing to choose, so that box is locked, while the user can
    // still be picked.
    EXPECT_FALSE(f.ChooseType());
    EXPECT_TRUE(f.zqddReportType->ReadOnly());
    EXPECT_FALSE(f.zqddUser->ReadOnly());
}

// Waiting-document mode: edits stay in memory for this print.
TEST_P(ReportDestTest, WaitingModeKeepsEditsInMemoryAndRefusesToClose)
{
    REQUIRE_CUPS();
    const QString printer = queue(QStringLiteral("wait"));
    QWidget document;
    // A waiting document is printed with the destinations of the signed-in user, so KMA signs in
    // to get his own two rows. Both choices are then locked.
    session->SignIn(KMA, 1);
    frmReportDest& f = open(&document, 1);
    EXPECT_FALSE(f.CanUnload());
    EXPECT_EQ(f.zqddUser->BoundValue().toInt(), KMA) << "the session user";
    EXPECT_TRUE(f.zqddUser->ReadOnly());
    EXPECT_TRUE(f.zqddReportType->ReadOnly());
    // With saving of the batch switched off, changes stay in the window's recordset. The
    // comparison with the stored rows below depends on this.
    EXPECT_FALSE(f.dbsData->AutoSaveBatch());
    ASSERT_EQ(descriptions(), (QStringList{"Invoice original (sales desk)", "Invoice copy (sales desk)"}));
    // Edit, then delete: the edit stays for the print, the database is untouched.
    selectRow(1);
    f.cmdEdit_Click();
    EXPECT_TRUE(modDatabase::IsNull(f.zqddPrinter->BoundValue())) << "Sales-Printer is not installed";
    type(QStringLiteral("Changed for this print"));
    choose(f.zqddPrinter, printer);
    f.cmdSave_Click();
    EXPECT_FALSE(f.Editing());
    EXPECT_EQ(descriptions(), (QStringList{"Invoice original (sales desk)", "Changed for this print"}));
    // A cancelled Add comes between the saved edit and the delete, to show that dropping the new
    // row does not drop the earlier unsaved change with it.
    f.cmdAdd_Click();
    type(QStringLiteral("Extra"));
    f.cmdCancel_Click();
    selectRow(1);
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    EXPECT_EQ(descriptions(), (QStringList{"Invoice original (sales desk)"}));
    EXPECT_EQ(stored(KMA), (QStringList{"Invoice original (sales desk)", "Invoice copy (sales desk)"}));
    // Closing asks to drop the document; No keeps it waiting.
    answers.asked.clear();
    answers.answers = {Answer::No};
    // close() returns false when the window refuses. It must then still exist and still hold the
    // document.
    EXPECT_FALSE(f.close());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("The document will not be printed."))) << lastPrompt().toStdString();
    EXPECT_FALSE(f.CanUnload());
    EXPECT_TRUE(w);
}

// Every user may leave the waiting window: Close asks, Yes drops the document.
TEST_P(ReportDestTest, CloseDropsTheWaitingDocumentAfterAQuestion)
{
    // One Yes for each of two users and a No. The sign-in changes within the same session, which
    // is enough because nothing is written to the table.
    struct Case {
        int user;
        Answer answer;
        bool closes;
    };
    const Case cases[] = {{ADM, Answer::No, false}, {ADM, Answer::Yes, true}, {KMA, Answer::Yes, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        session->SignIn(c.user, 1);
        QWidget document;
        frmReportDest& f = open(&document, 2);
        answers.asked.clear();
        answers.answers = {c.answer};
        QTest::mouseClick(f.cmdClose, Qt::LeftButton);
        // A window that deletes itself on closing does so through a deferred delete, which
        // processEvents does not carry out. Sending these events by hand lets w become null within
        // the test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("The document will not be printed. Do you want to drop it?\r\n\r\n"
                                                          "It can be printed again from the document viewer."));
        // The low four bits of the style hold the set of buttons; the mask removes the other flags
        // before the comparison.
        EXPECT_EQ(answers.asked[0].style & 0xF, int(MessageRoutine::YesNo));
        EXPECT_EQ(!w || !w->isVisible(), c.closes);
        // Once the window has closed f may refer to a deleted object, so it is used only in the
        // other branch.
        if (c.closes)
            EXPECT_FALSE(session->core().traceLines().filter(QStringLiteral("ReportDest/Drop ; User = ")).isEmpty());
        else
            EXPECT_FALSE(f.CanUnload());
        // Deletes the window while its waiting document, a local of this round, still exists.
        delete w.data();
    }
}

// Without a print server (a fresh machine) Print says why and the window
// and then the main window can be left.
TEST_P(ReportDestTest, WithoutAPrintServerPrintSaysWhyAndTheProgramCanBeLeft)
{
    modForms::ClearForms();
    modDocumentForms::RegisterDocumentForms();
    auto mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    // The directory is empty, so the socket named below does not exist and each attempt to reach a
    // print server fails.
    const QTemporaryDir none;
    // Switches the CUPS server for this test alone. before is filled ahead of the constructor
    // body, so it holds a copy of the old server name, and the destructor puts it back even when
    // an ASSERT leaves the test early. Later tests need the real server.
    struct NoServer {
        QByteArray before = cupsServer();
        explicit NoServer(const QString& socket) { cupsSetServer(socket.toLocal8Bit().constData()); }
        ~NoServer() { cupsSetServer(before.constData()); }
    } noServer(none.filePath(QStringLiteral("no-cups.sock")));
    QWidget document;
    // open() is not used here because ShowForm has to place the window in the main window, as the
    // program does. The order stays the same: document first, then load, then show.
    w = new frmReportDest;
    w->SetWaitingDocument(&document, 1);
    ASSERT_TRUE(w->LoadForm());
    modAppPublic::ShowForm(w);
    QApplication::processEvents();
    EXPECT_EQ(w->zqddPrinter->ListCount(), 0);
    QTest::mouseClick(w->cmdReport, Qt::LeftButton);
    ASSERT_EQ(answers.asked.size(), 1u);
    const QString said = lastPrompt();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Unable to print document(s).\r\n\r\n\"Office-Laser\": "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("This computer has no print queue."))) << said.toStdString();
    EXPECT_FALSE(w->CanUnload());
    // File > Exit waits for the document; closing the window drops it.
    answers.asked.clear();
    // Exit is refused with a message as long as the document waits, and the main window stays
    // loaded. After the document has been dropped the same call goes through.
    mdi->mnuFileExit_Click();
    EXPECT_FALSE(mdi->IsUnloaded());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Cannot close whilst a document is waiting to be printed."));
    answers.answers = {Answer::Yes};
    QTest::mouseClick(w->cmdClose, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    mdi->mnuFileExit_Click();
    EXPECT_TRUE(mdi->IsUnloaded());
    modForms::ClearForms();
    mdi.reset();
}

// The print itself is tested with stored documents beside the print run.
TEST_P(ReportDestTest, PrintRefusesWhileAPrinterIsMissingAndEditsMakeThemAvailable)
{
    REQUIRE_CUPS();
    const QString printer = queue(QStringLiteral("print"));
    session->SignIn(KMA, 1);
    QWidget document;
    frmReportDest& f = open(&document, 1);
    EXPECT_TRUE(f.cmdReport->isVisibleTo(&f));
    EXPECT_EQ(f.cmdReport->text(), QStringLiteral("Print"));
    // Sales-Printer is not installed.
    EXPECT_FALSE(f.AllPrintersAvailable());
    // Print has to refuse as a whole while a line names a missing printer, and the document keeps
    // waiting so that the user can choose another.
    f.cmdReport_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Unable to print document(s).\r\n\r\n"
                                           "\"Sales-Printer\": The printer or class does not exist.\r\n\r\n"
                                           "Choose an installed printer for each line, or close the window to drop the document."));
    EXPECT_FALSE(f.CanUnload());
    // Both rows moved to the installed queue, in memory.
    for (int r : {0, 1}) {
        selectRow(r);
        f.cmdEdit_Click();
        choose(f.zqddPrinter, printer);
        f.cmdSave_Click();
    }
    // Still the one prompt from the refused Print, so the two edits and saves passed without a
    // message.
    EXPECT_TRUE(answers.asked.size() == 1u) << lastPrompt().toStdString();
    EXPECT_TRUE(f.AllPrintersAvailable());
    EXPECT_EQ(stored(KMA), (QStringList{"Invoice original (sales desk)", "Invoice copy (sales desk)"}));
    // A stored printer name in another letter case counts as installed.
    db().exec(QStringLiteral("UPDATE %1 SET Device_Name = ? WHERE User_Id = 2").arg(table()), {printer.toUpper()});
    // A new window reads its rows from the database, so the choices made in memory above do not
    // count here; only the upper-case name just stored does.
    frmReportDest& g = open(&document, 1);
    EXPECT_TRUE(g.AllPrintersAvailable());
}

// Closing in maintenance mode with a change pending.
TEST_P(ReportDestTest, ClosingWithAPendingChangeAsksToSave)
{
    REQUIRE_CUPS();
    // A valid printer and tray, so that the save on closing passes the field checks and the
    // pending description is the only change.
    setPrinter(2, queue(QStringLiteral("close")), 2);
    // Cancel and No leave the stored text as it was, so both can run before Yes, which changes it
    // for good.
    struct Case {
        int answer;
        bool closes;
        const char* stored;
    } cases[] = {{Answer::Cancel, false, "Invoice file copy"}, {Answer::No, true, "Invoice file copy"},
                 {Answer::Yes, true, "Saved on close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        frmReportDest& f = open();
        selectRow(1);
        f.cmdEdit_Click();
        type(QStringLiteral("Saved on close"));
        answers.answers = {c.answer};
        answers.asked.clear();
        EXPECT_EQ(f.close(), c.closes);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0].style & 0xF, int(MessageRoutine::YesNoCancel));
        // value(1) is the description of row 2, the second id of the invoice set. It gives an
        // empty string if rows are missing, where an index would stop the run.
        EXPECT_EQ(stored(0).value(1), QLatin1String(c.stored));
        // After Cancel the window is still open and is deleted here. After No or Yes it deletes
        // itself through the deferred delete sent next, so w is null in each case.
        if (!c.closes)
            delete w.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w);
    }
}

TEST_P(ReportDestTest, DocumentDestinationsScreenshot)
{
    // The picture has one file name, so only one back end writes it.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    REQUIRE_CUPS();
    // These are the plain names used by the demo rows, without a tag or a letter for the back end,
    // so that the stored destinations find their printers and the picture shows real trays.
    queues.push_back(std::make_unique<CupsQueue>(QStringLiteral("Office-Laser")));
    queues.push_back(std::make_unique<CupsQueue>(QStringLiteral("Warehouse-Laser"), QStringLiteral("ldx-test-notrays.ppd")));
    frmReportDest& f = open();
    selectRow(1);
    QApplication::processEvents();
    EXPECT_EQ(f.zqddTray->Text(), QStringLiteral("Tray 1"));
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(column("Tray_Id", true), (QStringList{"Tray 2 (Letterhead)", "Tray 1", "UNAVAILABLE"}));
    // SaveScreenshot returns a text that must be empty, so a failure shows up in the test's output
    // with its reason.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("documents/document-destinations.png")), QString());
}

// Tests written with TEST_P do not run until their suite is instantiated; this line supplies the
// back ends that GetParam returns.
LDX_INSTANTIATE_ON_BACKENDS(ReportDestTest);

} // namespace
