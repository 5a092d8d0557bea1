// The pick groups window on the demo database: the outline, the buttons, the
// name box with its checks, deletion, moves through the chooser, the
// allocation member the product groups screen calls, and the rollback rule.

#include "HostileTexts.h"
#include "QtPrinters.h"
#include "StockSession.h"

#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modDatabase.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "services/modDatabase.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"
#include "stock/frmPickGroupSelect.h"
#include "stock/frmPickGroups.h"
#include "stock/modStockForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using stocktest::ADM;
using stocktest::LHO;

// The helpers of every suite here; each suite starts the session with its back end.
class PickGroupsFixture : public ::testing::Test {
public:
    // The session comes first, since it creates the database and names the settings folder; the
    // sign-in then sets the user on top of it. Suites that give no user run as ADM with type 1.
    void start(ldxtest::Backend backend, int userId = ADM, int userType = 1)
    {
        session = std::make_unique<stocktest::StockSession>(backend);
        session->SignIn(userId, userType);
    }
    void TearDown() override
    {
        // The window goes before the session, because it works on the database that the session
        // owns.
        w.reset();
        session.reset();
    }
    frmPickGroups& open()
    {
        // A second call replaces the window of the first, so a test can reopen it to see what a
        // fresh read of the database shows.
        w = std::make_unique<frmPickGroups>();
        // The window belongs to the unique_ptr. Were it deleted on close as well, a test that
        // closes it with Escape would leave w pointing at a freed object.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(w->LoadForm());
        return *w;
    }
    // Writes to the database past the window. Called after open(), it plays another user whose
    // change the window has not read.
    void exec(const QString& sql, const QVariantList& values = {}) { session->db().exec(sql, values); }
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        return session->db().scalar(sql, values);
    }
    QString detail() const { return session->table("KVN.Pick_Groups_Detail"); }
    QString groups() const { return session->table("KVN.Pick_Groups"); }
    // The pick group of a product group in the database, 0 without a row.
    int allocationOf(int productGroup)
    {
        // An unassigned product group has no row in the detail table, so 0 here answers to the -1
        // that the outline shows for it.
        const QVariant v = scalar("SELECT PICK_GROUP_ID FROM " + detail() + " WHERE PRODUCT_GROUP_ID = ?", {productGroup});
        return v.isValid() && !v.isNull() ? v.toInt() : 0;
    }
    // The outline, one line per data row: "H id name" for a heading, "  id pgid name" for a product group
    // (" red" when drawn red).
    QStringList outline() const
    {
        QStringList out;
        FlexGrid& g = *w->fgPickGroups();
        auto t = [&g](int r, const char* k) { return g.textMatrix(r, g.colIndex(QString::fromLatin1(k))); };
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            // A heading is told by its subtotal flag and gives id and name alone; its product
            // group columns stay out of the text.
            if (g.isSubtotal(r)) {
                out << "H " + t(r, "PICK_GROUP_ID") + ' ' + t(r, "PICK_GROUP_NAME");
                continue;
            }
            const int c = g.colIndex("PRODUCT_GROUP_NAME");
            // The colour is read from the name cell of the product group, so " red" speaks for
            // that cell and not for the whole row.
            const bool red = g.cell(FlexGrid::CellForeColor, r, c).value<QColor>() == QColor(255, 0, 0);
            out << "  " + t(r, "PICK_GROUP_ID") + ' ' + t(r, "PRODUCT_GROUP_ID") + ' ' + t(r, "PRODUCT_GROUP_NAME")
                       + (red ? " red" : "");
        }
        return out;
    }
    // The key picks the column to search. It matters because "Books and Calendars" and "Printer
    // Supplies" each name both a pick group and a product group. A negative result means that no
    // row matched.
    int rowOf(const QString& text, const char* key) const
    {
        FlexGrid& g = *w->fgPickGroups();
        return g.findRow(text, g.fixedRows(), g.colIndex(QString::fromLatin1(key)));
    }
    void selectRows(const QStringList& names)
    {
        // The old selection is cleared first, so the names given are the whole selection
        // afterwards and an empty list selects nothing.
        FlexGrid& g = *w->fgPickGroups();
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            g.setIsSelected(r, false);
        for (const QString& n : names) {
            // Pick group names are tried first. "Printer Supplies" therefore selects the heading,
            // never the product group of the same name, while "Copy Paper" falls through to the
            // second search.
            int r = rowOf(n, "PICK_GROUP_NAME");
            if (r < 0)
                r = rowOf(n, "PRODUCT_GROUP_NAME");
            ASSERT_GE(r, 0) << n.toStdString();
            g.setIsSelected(r, true);
        }
    }
    // The messages in the order they were asked, gathered since the session began or since the
    // test last cleared asked.
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& r : session->answerer.asked)
            out << r.prompt;
        return out;
    }
    // Picks the row of the chooser holding the id once it is shown (0 cancels).
    void chooseOnChooser(int id, bool* ran)
    {
        // Has to be called before the move that opens the chooser: the move blocks in the modal
        // loop, and the timer fires there. An id of -1 picks the unassigned heading.
        QTimer::singleShot(0, [id, ran] {
            auto* d = qobject_cast<frmPickGroupSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            *ran = true;
            if (id == 0) {
                d->cmdCancel()->click();
                return;
            }
            FlexGrid& g = *d->fgPickGroups();
            // The row is found by the id's text in the hidden column, so a test does not depend on
            // where the chooser lists the pick group.
            const int r = g.findRow(QString::number(id), g.fixedRows(), g.colIndex("PICK_GROUP_ID"));
            ASSERT_GE(r, 0);
            g.setRow(r);
            d->cmdOK()->click();
        });
    }

    // Declared before the window, so that even without TearDown the members would be destroyed in
    // the right order, the window first.
    std::unique_ptr<stocktest::StockSession> session;
    std::unique_ptr<frmPickGroups> w;
};

// The unassigned heading stands first, then the pick groups by name and not by id (4, 1, 3, 2).
// Unassigned product groups are sorted by name, while allocated ones are not: Writing Instruments
// (3) precedes Desk Accessories (4).
const QStringList demoOutline = {
    "H -1 Unassigned Product Groups",
    "  -1 12 Coffee and Catering red",
    "  -1 9 Seasonal Items red",
    "  -1 7 Services red",
    "H 4 Books and Calendars",
    "  4 6 Books and Calendars",
    "H 1 Paper and Mailing",
    "  1 1 Copy Paper",
    "  1 2 Envelopes and Mailing",
    "H 3 Printer Supplies",
    "  3 5 Printer Supplies",
    "H 2 Writing and Desk",
    "  2 3 Writing Instruments",
    "  2 4 Desk Accessories",
    "  2 8 Filing and Archiving",
};

struct OutlineCase {
    const char* name;
    // Changes the database before the window is opened; left empty when the case runs on the demo
    // rows as they are.
    std::function<void(PickGroupsFixture&)> setUp;
    QStringList expected;
};

class PickGroupsTest : public PickGroupsFixture, public ::testing::WithParamInterface<ldxtest::Backend> {
protected:
    void SetUp() override { start(GetParam()); }
};

// The second parameter is an index into outlineCases(), which serves both to fetch the case and to
// name the test.
class PickGroupsOutline : public PickGroupsFixture,
                          public ::testing::WithParamInterface<std::tuple<ldxtest::Backend, int>> {
protected:
    void SetUp() override { start(std::get<0>(GetParam())); }
};

} // namespace

// The table's cases need the fixture's helpers.
namespace {
const std::vector<OutlineCase>& outlineCases()
{
    // Built at the first call and shared from then on, so an index means the same case in the
    // test, in the range and in the test's name.
    static const std::vector<OutlineCase> cases = {
        {"Demo", {}, demoOutline},
        {"NoPickGroups",
         [](PickGroupsFixture& t) {
             // With the allocations gone and no pick group left for the company, the ten product
             // groups all fall under the unassigned heading, which is shown even so.
             t.session->db().exec("DELETE FROM " + t.session->table("KVN.Pick_Groups_Detail"));
             t.session->db().exec("DELETE FROM " + t.session->table("KVN.Pick_Groups") + " WHERE COMPANY = '001'");
         },
         {"H -1 Unassigned Product Groups", "  -1 6 Books and Calendars red", "  -1 12 Coffee and Catering red", "  -1 1 Copy Paper red",
          "  -1 4 Desk Accessories red", "  -1 2 Envelopes and Mailing red", "  -1 8 Filing and Archiving red",
          "  -1 5 Printer Supplies red", "  -1 9 Seasonal Items red", "  -1 7 Services red",
          "  -1 3 Writing Instruments red"}},
        {"VanishedProductGroupHasAnEmptyName",
         [](PickGroupsFixture& t) {
             // Product group 99 has an allocation but no product group of its own to name it. The
             // window must still list it under pick group 3, as "  3 99 " with nothing after the
             // last blank.
             t.session->db().exec("INSERT INTO " + t.session->table("KVN.Pick_Groups_Detail")
                                  + " (PRODUCT_GROUP_ID, PICK_GROUP_ID, UPDATED_BY) VALUES (99, 3, 1)");
         },
         [] {
             // Starts from the demo outline and adds the one line after product group 5, so the
             // rest of the window is checked to be unchanged.
             QStringList l = demoOutline;
             l.insert(l.indexOf("  3 5 Printer Supplies") + 1, "  3 99 ");
             return l;
         }()},
    };
    return cases;
}
} // namespace

TEST_P(PickGroupsOutline, Rows)
{
    const OutlineCase& c = outlineCases()[size_t(std::get<1>(GetParam()))];
    // An empty std::function throws when called, so the demo case has to skip this step. The
    // set-up must also come before open(), which reads the rows.
    if (c.setUp)
        c.setUp(*this);
    frmPickGroups& f = open();
    EXPECT_EQ(outline(), c.expected);
    FlexGrid& g = *f.fgPickGroups();
    EXPECT_EQ(g.row(), g.fixedRows()) << "the unassigned heading is current";
    const int pgName = g.colIndex("PRODUCT_GROUP_NAME");
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r)) {
            // The tint is checked in the product group column, which holds no product group on a
            // heading row: the colour has to reach beyond the name's own cell.
            EXPECT_EQ(g.cell(FlexGrid::CellBackColor, r, pgName).value<QColor>(), QColor(230, 255, 230));
            EXPECT_EQ(g.rowOutlineLevel(r), 0);
        } else {
            EXPECT_EQ(g.rowOutlineLevel(r), 1);
        }
    EXPECT_TRUE(g.colHidden(g.colIndex("PICK_GROUP_ID")));
    EXPECT_TRUE(g.colHidden(g.colIndex("PRODUCT_GROUP_ID")));
    EXPECT_EQ(g.textMatrix(0, g.colIndex("PICK_GROUP_NAME")), "Pick Group");
    EXPECT_EQ(g.textMatrix(0, pgName), "Product Group");
    EXPECT_EQ(f.windowTitle(), "Pick Groups");
    // The sizes are scaled by 15, so the window must be at least 530 wide (7950 / 15) and 320 high
    // (4800 / 15).
    EXPECT_GE(f.width() * 15, 7950);
    EXPECT_GE(f.height() * 15, 4800);
}

// Each back end runs each case. The range ends before size(), so its last index is the last case.
INSTANTIATE_TEST_SUITE_P(Db, PickGroupsOutline,
                         ::testing::Combine(::testing::ValuesIn(ldxtest::backends()),
                                            ::testing::Range(0, int(outlineCases().size()))),
                         [](const auto& info) {
                             return ldxtest::backendName(std::get<0>(info.param)) + "_"
                                    + outlineCases()[size_t(std::get<1>(info.param))].name;
                         });

TEST_P(PickGroupsTest, CurrentRowShowsItsPickGroupInTheNameBox)
{
    frmPickGroups& f = open();
    EXPECT_EQ(f.txtPickGroup()->text(), "") << "the unassigned heading matches no pick group";
    // Setting the current row is enough to move the name box; no click or selection is needed.
    f.fgPickGroups()->setRow(rowOf("Paper and Mailing", "PICK_GROUP_NAME"));
    EXPECT_EQ(f.txtPickGroup()->text(), "Paper and Mailing");
    // A product group row shows the name of the pick group it belongs to: Desk Accessories is in
    // 2, so the box reads "Writing and Desk".
    f.fgPickGroups()->setRow(rowOf("Desk Accessories", "PRODUCT_GROUP_NAME"));
    EXPECT_EQ(f.txtPickGroup()->text(), "Writing and Desk");
    // Services is unassigned. Its row carries -1, which matches no pick group, so the box is
    // emptied rather than left on the last name.
    f.fgPickGroups()->setRow(rowOf("Services", "PRODUCT_GROUP_NAME"));
    EXPECT_EQ(f.txtPickGroup()->text(), "");
}

// Add, Edit, Delete, Move, Save, Cancel, Export, Close, name box.
struct ButtonCase {
    const char* name;
    int userId;
    // The value EditMode() must have: 0 while browsing, 1 while editing a name, 2 while adding
    // one.
    int mode;
    QStringList selected;
    const char* enabled; // one letter per button: AEDMSCXL and T for the name box
};
// GoogleTest prints the parameter through this function when a test fails; without it the output
// would be the raw bytes of the struct.
inline void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }


class PickGroupButtons : public PickGroupsFixture,
                         public ::testing::WithParamInterface<std::tuple<ldxtest::Backend, ButtonCase>> {
protected:
    // Both users sign in with type 2, so the difference between the ADM and LHO cases comes from
    // the user's rights and not from the type.
    void SetUp() override { start(std::get<0>(GetParam()), std::get<1>(GetParam()).userId, 2); }
};

TEST_P(PickGroupButtons, States)
{
    const ButtonCase& c = std::get<1>(GetParam());
    frmPickGroups& f = open();
    // A real pick group is made current first, because Edit on the unassigned heading is refused
    // and mode 1 would not be reached.
    f.fgPickGroups()->setRow(rowOf("Paper and Mailing", "PICK_GROUP_NAME"));
    if (c.mode == 1)
        f.cmdEdit_Click();
    else if (c.mode == 2)
        f.cmdAdd_Click();
    ASSERT_EQ(f.EditMode(), c.mode);
    // Selected after the mode is set, so the cases also show that a selection made while editing
    // or adding switches no button back on.
    selectRows(c.selected);
    // The letters are collected in this order, so each expected string has to follow it: Move
    // before Save, and the name box last.
    const std::pair<char, QWidget*> controls[] = {
        {'A', f.cmdAdd()},  {'E', f.cmdEdit()},   {'D', f.cmdDelete()}, {'M', f.cmdMove()},   {'S', f.cmdSave()},
        {'C', f.cmdCancel()}, {'X', f.cmdExport()}, {'L', f.cmdClose()},  {'T', f.txtPickGroup()}};
    QString got;
    for (const auto& [letter, control] : controls) {
        // The name box counts as usable when it can be typed in, which is told by its read-only
        // flag; the buttons are judged by being enabled.
        const bool on = control == f.txtPickGroup() ? !f.txtPickGroup()->isReadOnly() : control->isEnabled();
        if (on)
            got += letter;
    }
    EXPECT_EQ(got, QString::fromLatin1(c.enabled));
    EXPECT_EQ(f.zqfhHeader()->CaptionRight(), c.userId == LHO ? "Enquiry" : "");
}

// While browsing, Edit needs exactly one heading selected. A selected product group turns Move on
// and Delete off, even beside a heading. With nothing selected Delete stays on. The unassigned
// heading enables Edit and Delete too; the refusal comes on the click. While editing or adding,
// just Save, Cancel and the name box are left.
const ButtonCase buttonCases[] = {
    {"BrowsingNothingSelected", ADM, 0, {}, "ADXL"},
    {"BrowsingOneHeading", ADM, 0, {"Paper and Mailing"}, "AEDXL"},
    {"BrowsingUnassignedHeading", ADM, 0, {"Unassigned Product Groups"}, "AEDXL"},
    {"BrowsingTwoHeadings", ADM, 0, {"Paper and Mailing", "Printer Supplies"}, "ADXL"},
    {"BrowsingOneProductGroup", ADM, 0, {"Copy Paper"}, "AMXL"},
    {"BrowsingHeadingAndProductGroup", ADM, 0, {"Printer Supplies", "Copy Paper"}, "AMXL"},
    {"EditingOneHeading", ADM, 1, {"Paper and Mailing"}, "SCT"},
    {"AddingProductGroups", ADM, 2, {"Copy Paper"}, "SCT"},
    {"NoRightNothingSelected", LHO, 0, {}, "XL"},
    {"NoRightOneHeading", LHO, 0, {"Paper and Mailing"}, "XL"},
    {"NoRightProductGroup", LHO, 0, {"Copy Paper"}, "XL"},
};

// Combine pairs each back end with each case, and the generated name joins the two so that a
// failure shows both.
INSTANTIATE_TEST_SUITE_P(Db, PickGroupButtons,
                         ::testing::Combine(::testing::ValuesIn(ldxtest::backends()), ::testing::ValuesIn(buttonCases)),
                         [](const auto& info) {
                             return ldxtest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(PickGroupsTest, AddSavesWithTheSequenceAndTheCompanyAndSelectsTheHeading)
{
    frmPickGroups& f = open();
    f.cmdAdd_Click();
    // Save is the default button while a name is being edited and gives that up after the save;
    // Return depends on this.
    EXPECT_TRUE(f.cmdSave()->isDefault());
    f.txtPickGroup()->setText("Bulk Goods");
    f.cmdSave_Click();
    EXPECT_EQ(prompts(), QStringList());
    EXPECT_EQ(f.EditMode(), 0);
    EXPECT_FALSE(f.cmdSave()->isDefault());
    // Read from the table, not the window, so the test sees what was really written.
    const QVariant id = scalar("SELECT PICK_GROUP_ID FROM " + groups() + " WHERE PICK_GROUP_NAME = 'Bulk Goods'");
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(id.toInt(), 6) << "the demo's sequence starts at 6";
    EXPECT_EQ(scalar("SELECT COMPANY FROM " + groups() + " WHERE PICK_GROUP_ID = 6").toString(), "001");
    FlexGrid& g = *f.fgPickGroups();
    // After the save the outline is filled again and the new heading is made current, found by its
    // id or name rather than left at the old row.
    EXPECT_EQ(g.row(), rowOf("Bulk Goods", "PICK_GROUP_NAME"));
    EXPECT_TRUE(g.isSubtotal(g.row()));
    EXPECT_EQ(g.textMatrix(g.row(), g.colIndex("PICK_GROUP_ID")), "6");
    // "Books and Calendars" has one product group line below it, so the next heading by name,
    // "Bulk Goods", stands two lines further down.
    EXPECT_EQ(outline().indexOf("H 6 Bulk Goods"), outline().indexOf("H 4 Books and Calendars") + 2)
        << "sorted by name";
}

TEST_P(PickGroupsTest, RenameSavesTheName)
{
    frmPickGroups& f = open();
    f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
    f.cmdEdit_Click();
    ASSERT_EQ(f.EditMode(), 1);
    f.txtPickGroup()->setText("Toner and Ink");
    f.cmdSave_Click();
    EXPECT_EQ(prompts(), QStringList());
    // The row is looked up by its id, 3: a rename has to change the existing row and not write a
    // new one.
    EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 3").toString(), "Toner and Ink");
    EXPECT_TRUE(outline().contains("H 3 Toner and Ink"));
    EXPECT_EQ(f.fgPickGroups()->row(), rowOf("Toner and Ink", "PICK_GROUP_NAME"));
}

// Another user saved the same name meanwhile: the unique index refuses the
// row, the window reports it, stays in its mode, and a retry saves the new
// row without touching any other.
TEST_P(PickGroupsTest, FailedSaveKeepsTheModeAndARetryWritesTheSameRow)
{
    frmPickGroups& f = open();
    // Inserted after the window has read its rows, so the window's own check for a used name finds
    // nothing and the refusal comes from the database.
    exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (30, '001', 'Bulk Goods')");
    f.cmdAdd_Click();
    f.txtPickGroup()->setText("Bulk Goods");
    f.cmdSave_Click();
    ASSERT_EQ(prompts().size(), 1);
    // Just the start is compared, since the rest is the database's own message and differs between
    // back ends.
    EXPECT_TRUE(prompts()[0].startsWith("Unable to save the Pick Group.\r\n\r\n")) << prompts()[0].toStdString();
    EXPECT_EQ(f.EditMode(), 2);
    EXPECT_EQ(f.txtPickGroup()->text(), "Bulk Goods");
    EXPECT_EQ(outline(), demoOutline) << "the refused row is not shown";

    // The window is still in add mode with its row pending, so a new name and a second Save are
    // all the retry takes.
    f.txtPickGroup()->setText("Bulk Goods 2");
    f.cmdSave_Click();
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_EQ(f.EditMode(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_NAME = 'Bulk Goods 2'").toInt(), 1);
    // Six rows: the four of the demo, the other user's row 30 and the retried one. A seventh would
    // mean that the refused row had been written as well.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE COMPANY = '001'").toInt(), 6);
    // Pick group 1 would show it if the retry had written its name over an existing row.
    EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 1").toString(),
              "Paper and Mailing");

    // The same for a rename.
    session->answerer.asked.clear();
    f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
    f.cmdEdit_Click();
    f.txtPickGroup()->setText("Bulk Goods");
    f.cmdSave_Click();
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(f.EditMode(), 1);
    f.txtPickGroup()->setText("Toner");
    f.cmdSave_Click();
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 3").toString(), "Toner");
    // The other user's row keeps its name: neither the refused rename nor the retry may touch it.
    EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 30").toString(), "Bulk Goods");
}

// The commit of the save fails: nothing is written, the window stays in
// its mode with the row pending, and the retry writes that row once.
TEST_P(PickGroupsTest, FailedCommitKeepsTheRowForOneRetry)
{
    // Added first, then the rename of another pick group.
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "rename" : "add");
        session->answerer.asked.clear();
        frmPickGroups& f = open();
        bool failCommit = true;
        // The hook is told of each step of the window's transaction. Throwing at BeforeCommit
        // fails the save after its rows were sent but before they are final. The flag is held by
        // reference, so clearing it later lets the same window commit.
        f.SetTransactionHook([&failCommit](clsTransactionGuard::Step step) {
            if (step == clsTransactionGuard::BeforeCommit && failCommit)
                throw LdxError(LdxError::GeneralError, "test", "commit refused");
        });
        if (rename) {
            f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
            f.cmdEdit_Click();
        } else {
            f.cmdAdd_Click();
        }
        const int mode = f.EditMode();
        const QString typed = rename ? "Toner" : "Bulk Goods";
        // Queries the table anew at each call, so it can be compared before and after the retry.
        const auto named = [&] {
            return scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_NAME = ?", {typed}).toInt();
        };
        // The trace grows over both passes of the loop, so the rollbacks so far are counted first
        // and one more is expected after the failure.
        const qsizetype rollbacks = session->core().traceLines().filter("*Rollback Transaction at ").size();
        f.txtPickGroup()->setText(typed);
        f.cmdSave_Click();
        const QStringList failure{"Unable to save the Pick Group.\r\n\r\ncommit refused"};
        ASSERT_EQ(prompts(), failure);
        EXPECT_EQ(f.EditMode(), mode);
        EXPECT_EQ(f.txtPickGroup()->text(), typed);
        // The rollback has taken the row back out of the database, while the window still holds
        // the typed name and its mode.
        EXPECT_EQ(named(), 0);
        EXPECT_EQ(session->core().traceLines().filter("*Rollback Transaction at ").size(), rollbacks + 1);

        // Nothing is typed again before the second Save: what is written now is the change that
        // stayed pending from the first try.
        failCommit = false;
        f.cmdSave_Click();
        // Still the one message of the failed try, so the retry reported nothing.
        EXPECT_EQ(prompts(), failure);
        EXPECT_EQ(f.EditMode(), 0);
        EXPECT_EQ(named(), 1);
        // The four of the demo and the one added.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE COMPANY = '001'").toInt(), 5);
        if (rename) {
            EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 3").toString(), "Toner");
        }
        EXPECT_TRUE(outline().contains(rename ? "H 3 Toner" : "H 6 Bulk Goods"));
        // The window is dropped here because its hook refers to failCommit, which ends with this
        // pass of the loop.
        w.reset();
    }
}

// Return saves an edit, Escape cancels it; in view mode Escape closes.
TEST_P(PickGroupsTest, KeysEndTheEditAndClose)
{
    frmPickGroups& f = open();
    // The window has to be shown, since the test tells a cancelled edit from a closed window by
    // its visibility.
    f.show();
    f.cmdAdd_Click();
    f.txtPickGroup()->setText("Bulk Goods");
    // The key goes to the window and not to the name box; it saves because Save is the default
    // button during the edit.
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(f.EditMode(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_NAME = 'Bulk Goods'").toInt(), 1);
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_EQ(f.EditMode(), 0) << "no default button in view mode";

    f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
    f.cmdEdit_Click();
    f.txtPickGroup()->setText("Toner");
    // The first Escape is used up by the edit: the typed name is dropped and the window stays. The
    // next one finds view mode and closes it.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_EQ(f.EditMode(), 0);
    EXPECT_TRUE(f.isVisible()) << "Escape cancelled the edit only";
    EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 3").toString(), "Printer Supplies");
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible()) << "Escape closes in view mode";
    EXPECT_EQ(prompts(), QStringList());
}

// Without the right to maintain pick groups, the actions write nothing even
// when they are called past their disabled buttons.
TEST_P(PickGroupsTest, WritesWithoutTheRightAreRefused)
{
    // The fixture has signed in ADM, so the user is changed before the window is opened and reads
    // the rights.
    session->SignIn(LHO, 2);
    frmPickGroups& f = open();
    ASSERT_FALSE(f.cmdAdd()->isEnabled());
    const struct {
        const char* name;
        std::function<void()> act;
        const char* message;
    } cases[] = {
        {"add",
         [&] {
             // The handlers are called directly, which a disabled button does not prevent; the
             // refusal therefore has to come from the actions themselves.
             f.cmdAdd_Click();
             f.txtPickGroup()->setText("Bulk Goods");
             f.cmdSave_Click();
             // The refused save leaves the window in add mode, so the mode is ended before the
             // next case uses the same window.
             f.cmdCancel_Click();
         },
         "Unable to save the Pick Group."},
        {"move",
         [&] {
             selectRows({"Copy Paper"});
             // No choice is queued for the chooser: the move has to be refused before it would
             // open.
             f.cmdMove_Click();
         },
         "Unable to move the selected Product Groups."},
        {"delete",
         [&] {
             selectRows({"Printer Supplies"});
             f.cmdDelete_Click();
         },
         "Unable to delete the selected Pick Groups."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->answerer.asked.clear();
        // A Yes is kept ready for the delete case. As the refusal is the one message expected, the
        // question is not even asked.
        session->answerer.answers = {6};
        c.act();
        EXPECT_EQ(prompts(), QStringList(QString::fromLatin1(c.message)
                                         + "\r\n\r\nYou do not have the right to make this change."));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE COMPANY = '001'").toInt(), 4);
    EXPECT_EQ(allocationOf(1), 1);
    EXPECT_EQ(outline(), demoOutline);
    // The refusal comes before any transaction is begun, so there was nothing to roll back either.
    EXPECT_EQ(session->core().traceLines().filter("*Begin Transaction at ").size(), 0);
}

struct NameCase {
    const char* name;
    bool edit;            // rename "Printer Supplies", else add
    const char* typed;
    const char* message;  // empty: saved
};
inline void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }


class PickGroupNames : public PickGroupsFixture,
                       public ::testing::WithParamInterface<std::tuple<ldxtest::Backend, NameCase>> {
protected:
    void SetUp() override
    {
        start(std::get<0>(GetParam()));
        // The name is bound as a parameter because it holds an apostrophe and double quotes. It is
        // inserted before the window opens, so the window's check can find it.
        exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (20, '001', ?)",
             {QString::fromUtf8("O'Brien's \"Best\"")});
    }
};

TEST_P(PickGroupNames, Checks)
{
    const NameCase& c = std::get<1>(GetParam());
    frmPickGroups& f = open();
    if (c.edit) {
        f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
        f.cmdEdit_Click();
    } else {
        f.cmdAdd_Click();
    }
    // Kept so that a refusal can be checked to leave the mode as it was, 1 for a rename and 2 for
    // an add.
    const int mode = f.EditMode();
    // Counted after the extra row of SetUp, so the number must be the same again after a refusal.
    const QVariant before = scalar("SELECT COUNT(*) FROM " + groups());
    f.txtPickGroup()->setText(QString::fromUtf8(c.typed));
    f.cmdSave_Click();
    if (*c.message) {
        ASSERT_EQ(prompts(), QStringList(QString::fromUtf8(c.message)));
        EXPECT_EQ(session->answerer.asked[0].style & 0x70, 48);
        EXPECT_EQ(f.EditMode(), mode) << "a refusal keeps the mode";
        // Pick group 3 is the one the rename cases edit; for the add cases this shows that the
        // refused name did not land on it.
        EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 3").toString(),
                  "Printer Supplies");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups()).toInt(), before.toInt());
    } else {
        EXPECT_EQ(prompts(), QStringList());
        EXPECT_EQ(f.EditMode(), 0);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_NAME = ?", {QString::fromUtf8(c.typed)})
                      .toInt(),
                  1);
    }
}

// Blanks count as empty, and letter case does not make a name new. Saving a pick group under its
// own name is refused as well. Double quotes are doubled in the message, as in \"\"Best\"\". The
// last case types the beginning of the seeded name, which is no match, so it is saved.
const NameCase nameCases[] = {
    {"EmptyIsRequired", false, "   ", "Pick Group is required."},
    {"UnchangedNameRefused", true, "Printer Supplies", "\"Printer Supplies\" already exists."},
    {"OtherGroupsNameRefused", true, "Paper and Mailing", "\"Paper and Mailing\" already exists."},
    {"LetterCaseIgnored", false, "paper AND mailing", "\"paper AND mailing\" already exists."},
    {"QuotesComparedAndReported", false, "O'Brien's \"Best\"", "\"O'Brien's \"\"Best\"\"\" already exists."},
    {"QuotesInANewName", false, "Mike's \"Own\"", ""},
    {"ApostropheNoMatch", true, "O'Brien's", ""},
};

INSTANTIATE_TEST_SUITE_P(Db, PickGroupNames,
                         ::testing::Combine(::testing::ValuesIn(ldxtest::backends()), ::testing::ValuesIn(nameCases)),
                         [](const auto& info) {
                             return ldxtest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(PickGroupsTest, CancelLeavesTheNameAndTheModes)
{
    frmPickGroups& f = open();
    f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
    f.cmdEdit_Click();
    // Typed but not saved: the text must survive the row change that follows and be gone after the
    // cancel.
    f.txtPickGroup()->setText("Changed");
    // A row change while editing keeps the binding on the edited pick group.
    f.fgPickGroups()->setRow(rowOf("Paper and Mailing", "PICK_GROUP_NAME"));
    EXPECT_EQ(f.txtPickGroup()->text(), "Changed");
    f.cmdCancel_Click();
    EXPECT_EQ(f.EditMode(), 0);
    // After the cancel the box follows the current row again, which is now "Paper and Mailing" and
    // not the pick group that was edited.
    EXPECT_EQ(f.txtPickGroup()->text(), "Paper and Mailing");
    EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = 3").toString(),
              "Printer Supplies");
    // The second half cancels an add: its new row must disappear from both the database and the
    // outline.
    f.cmdAdd_Click();
    f.txtPickGroup()->setText("Never Saved");
    f.cmdCancel_Click();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE COMPANY = '001'").toInt(), 4);
    EXPECT_EQ(outline(), demoOutline);
}

TEST_P(PickGroupsTest, EditOfTheUnassignedHeadingIsRefused)
{
    frmPickGroups& f = open();
    // No row is set first, because the window opens with the unassigned heading current and that
    // is the row Edit takes.
    f.cmdEdit_Click();
    EXPECT_EQ(prompts(), QStringList("\"Unassigned Product Groups\" cannot be edited"));
    EXPECT_EQ(f.EditMode(), 0);
}

TEST_P(PickGroupsTest, DeleteRefusalsDeleteNothingAndNameTheFirstFromTheTop)
{
    // An empty pick group that could be deleted on its own. It is selected in both cases to show
    // that one refusal stops the whole deletion.
    exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (20, '001', 'Aa Empty')");
    frmPickGroups& f = open();
    const struct {
        QStringList selected;
        QString message;
    } cases[] = {
        {{"Aa Empty", "Printer Supplies", "Paper and Mailing"},
         "\"Paper and Mailing\" cannot be deleted because it has Product Groups allocated to it."},
        {{"Aa Empty", "Unassigned Product Groups"}, "\"Unassigned Product Groups\" cannot be deleted."},
    };
    for (const auto& c : cases) {
        session->answerer.asked.clear();
        selectRows(c.selected);
        f.cmdDelete_Click();
        EXPECT_EQ(prompts(), QStringList(c.message)) << "no confirmation after a refusal";
        // Five rows are the demo's four and the empty one, so "Aa Empty" was not deleted ahead of
        // the refusal.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE COMPANY = '001'").toInt(), 5);
    }
    EXPECT_TRUE(outline().contains("H 20 Aa Empty")) << "the marked deletion was cancelled";
}

TEST_P(PickGroupsTest, DeleteAfterTheConfirmationInOneTransaction)
{
    // Two empty pick groups, so that the single transaction checked at the end covers more than
    // one deletion.
    exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (20, '001', 'Aa Empty')");
    exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (21, '001', 'Zz Empty')");
    frmPickGroups& f = open();
    selectRows({"Aa Empty", "Zz Empty"});
    session->answerer.answers = {7}; // No
    f.cmdDelete_Click();
    ASSERT_EQ(prompts(), QStringList("Are you sure you want to delete this item?"));
    // After No both rows are still in the database, and the outline still lists them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_ID IN (20, 21)").toInt(), 2);
    EXPECT_TRUE(outline().contains("H 21 Zz Empty"));

    session->answerer.asked.clear();
    session->answerer.answers = {6}; // Yes
    // Selected anew, so the second attempt does not depend on what the first one left of the
    // selection.
    selectRows({"Aa Empty", "Zz Empty"});
    f.cmdDelete_Click();
    EXPECT_EQ(prompts(), QStringList("Are you sure you want to delete this item?"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_ID IN (20, 21)").toInt(), 0);
    EXPECT_EQ(outline(), demoOutline);
    const QStringList trace = session->core().traceLines();
    // The trace covers both attempts: the one begin and one commit belong to the confirmed
    // deletion, so the answer No started no transaction.
    EXPECT_EQ(trace.filter("*Begin Transaction at ").size(), 1);
    EXPECT_EQ(trace.filter("*Commit Transaction at ").size(), 1);
}

TEST_P(PickGroupsTest, DeleteRechecksAllocationsMadeMeanwhile)
{
    // "Aa Empty" stays free of product groups to the end. It comes first in the outline, so it
    // shows whether a deletion made before the refusal is taken back.
    exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (20, '001', 'Aa Empty')");
    exec("INSERT INTO " + groups() + " (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (21, '001', 'Ab Empty')");
    frmPickGroups& f = open();
    // Another user allocates Services to the second one after the window read its rows.
    exec("INSERT INTO " + detail() + " (PRODUCT_GROUP_ID, PICK_GROUP_ID, UPDATED_BY) VALUES (7, 21, 2)");
    selectRows({"Aa Empty", "Ab Empty"});
    session->answerer.answers = {6};
    f.cmdDelete_Click();
    // The question comes first because the rows the window has read show both pick groups empty.
    // The allocation is found by the check made after the Yes.
    EXPECT_EQ(prompts(), QStringList({"Are you sure you want to delete this item?",
                                      "\"Ab Empty\" cannot be deleted because it has Product Groups allocated to it."}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + groups() + " WHERE PICK_GROUP_ID IN (20, 21)").toInt(), 2)
        << "nothing is deleted";
    EXPECT_TRUE(outline().contains("  21 7 Services")) << "the outline shows what the database holds";
}

TEST_P(PickGroupsTest, MoveSelectedProductGroupsThroughTheChooser)
{
    frmPickGroups& f = open();
    // A heading in the selection is ignored.
    selectRows({"Copy Paper", "Services", "Writing and Desk"});
    bool ran = false;
    // Queued before the click, because cmdMove_Click does not return until the chooser has been
    // answered.
    chooseOnChooser(3, &ran);
    f.cmdMove_Click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(prompts(), QStringList());
    EXPECT_EQ(allocationOf(1), 3);
    EXPECT_EQ(allocationOf(7), 3);
    // Writing Instruments belongs to the selected heading but was not selected itself, so it stays
    // in pick group 2.
    EXPECT_EQ(allocationOf(3), 2);
    // Services had no row before, so the one written now has to carry the signed-in user.
    EXPECT_EQ(scalar("SELECT UPDATED_BY FROM " + detail() + " WHERE PRODUCT_GROUP_ID = 7").toInt(), ADM);
    QStringList expected = demoOutline;
    // The two old lines are removed first and put back under pick group 3: Copy Paper above
    // Printer Supplies, Services below it.
    expected.removeAll("  -1 7 Services red");
    expected.removeAll("  1 1 Copy Paper");
    // In read order: the moved row where it was read, the new one last.
    expected.insert(expected.indexOf("  3 5 Printer Supplies"), "  3 1 Copy Paper");
    expected.insert(expected.indexOf("  3 5 Printer Supplies") + 1, "  3 7 Services");
    EXPECT_EQ(outline(), expected);
    const QStringList trace = session->core().traceLines();
    // Two product groups were moved with a single commit, so they are written together or not at
    // all.
    EXPECT_EQ(trace.filter("*Commit Transaction at ").size(), 1);
}

TEST_P(PickGroupsTest, MoveToUnassignedDeletesTheRowsAndCancelChangesNothing)
{
    frmPickGroups& f = open();
    selectRows({"Copy Paper", "Envelopes and Mailing"});
    bool ran = false;
    // The chooser's cancel gives 0, which the move takes as no choice at all; it must be kept
    // apart from -1, the unassigned heading.
    chooseOnChooser(0, &ran);
    f.cmdMove_Click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(allocationOf(1), 1);
    EXPECT_EQ(outline(), demoOutline);
    EXPECT_EQ(session->core().traceLines().filter("frmPickGroups.cmdMove"), QStringList()) << "no transaction";

    // Selected again for the second move, so it does not rest on the selection surviving the
    // cancelled one.
    selectRows({"Copy Paper", "Envelopes and Mailing"});
    ran = false;
    chooseOnChooser(-1, &ran);
    f.cmdMove_Click();
    ASSERT_TRUE(ran);
    // Moving to the unassigned heading removes the allocation rows instead of storing -1, so both
    // lookups find no row and give 0.
    EXPECT_EQ(allocationOf(1), 0);
    EXPECT_EQ(allocationOf(2), 0);
    // The two moved product groups take their places by name among the unassigned ones, Copy Paper
    // after Coffee and Catering, and turn red.
    EXPECT_EQ(outline().mid(0, 6), QStringList({"H -1 Unassigned Product Groups", "  -1 12 Coffee and Catering red",
                                                "  -1 1 Copy Paper red", "  -1 2 Envelopes and Mailing red",
                                                "  -1 9 Seasonal Items red", "  -1 7 Services red"}));
    // The pick group has lost both its product groups but keeps its heading.
    EXPECT_TRUE(outline().contains("H 1 Paper and Mailing"));
}

// MoveDetailRecord: product group without a row (Services, 7), in another pick
// group (Copy Paper, 1 in 1, moved towards 2) or already in the target (1 to 1).
struct MoveCase {
    const char* name;
    int productGroup;
    // A pick group's id, -1 to remove the allocation, or 0, which changes nothing.
    int target;
    int expected;     // pick group afterwards, 0 without a row
    bool stamped;     // UPDATED_AT written
};
inline void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }


class PickGroupMoveDetail : public PickGroupsFixture,
                            public ::testing::WithParamInterface<std::tuple<ldxtest::Backend, MoveCase, bool>> {
protected:
    void SetUp() override { start(std::get<0>(GetParam())); }
};

TEST_P(PickGroupMoveDetail, Rows)
{
    // The third parameter decides whether the move is written at once or left pending in the
    // cached allocations.
    const MoveCase& c = std::get<1>(GetParam());
    const bool apply = std::get<2>(GetParam());
    frmPickGroups& f = open();
    const int before = allocationOf(c.productGroup);
    f.MoveDetailRecord(c.productGroup, c.target, apply);
    // Unapplied, the database must still show what it held before the call, whatever the target.
    EXPECT_EQ(allocationOf(c.productGroup), apply ? c.expected : before);
    if (apply && c.expected != 0) {
        const QDateTime at =
            scalar("SELECT UPDATED_AT FROM " + detail() + " WHERE PRODUCT_GROUP_ID = ?", {c.productGroup}).toDateTime();
        // The demo's rows carry this date and user 1. A stamped row has a later date and ADM; a
        // row that was not moved keeps both, so a move to the same pick group leaves no trace.
        EXPECT_EQ(at.date() != QDate(2026, 1, 2), c.stamped);
        EXPECT_EQ(scalar("SELECT UPDATED_BY FROM " + detail() + " WHERE PRODUCT_GROUP_ID = ?", {c.productGroup}).toInt(),
                  c.stamped ? ADM : 1);
    }
    // Unapplied, the change waits in the allocations for the caller's batch.
    ado::RecordsetPtr cached = modGetRS::GetRS("Pick_Groups_Detail");
    cached->setFilter("PRODUCT_GROUP_ID = " + QString::number(c.productGroup));
    // No row under the filter stands for unassigned, so it is counted as 0 like in allocationOf.
    EXPECT_EQ(cached->RecordCount() == 0 ? 0 : modDatabase::NullToLong(cached->Fields("PICK_GROUP_ID").Value()),
              c.expected);
    if (!apply) {
        // The filter is lifted before the batch, so that the write is not limited to the rows it
        // lets through.
        cached->setFilter(QVariant());
        cached->UpdateBatch(ado::adAffectAll);
        EXPECT_EQ(allocationOf(c.productGroup), c.expected);
    }
}

// Product group 7 starts without a row and 1 starts in pick group 1. A target of 0 differs from
// -1: it leaves product group 1 in pick group 1, where -1 removes the row.
const MoveCase moveCases[] = {
    {"NoRowToAPickGroup", 7, 2, 2, true},      {"NoRowToUnassigned", 7, -1, 0, false},
    {"NoRowToZero", 7, 0, 0, false},            {"OtherToAPickGroup", 1, 2, 2, true},
    {"OtherToUnassigned", 1, -1, 0, false},     {"OtherToZero", 1, 0, 1, false},
    {"SameGroup", 1, 1, 1, false},
};

// Seven cases, each applied and pending, make 14 tests on each back end.
INSTANTIATE_TEST_SUITE_P(Db, PickGroupMoveDetail,
                         ::testing::Combine(::testing::ValuesIn(ldxtest::backends()), ::testing::ValuesIn(moveCases),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return ldxtest::backendName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name
                                    + (std::get<2>(info.param) ? "_Applied" : "_Pending");
                         });

// A write at once sends its own row only; pending moves after it (which
// leaves its product group's filter) reach every row: groups allocated,
// moved, unallocated and moved twice in one batch, a row added earlier in
// the same batch included.
TEST_P(PickGroupsTest, PendingMovesAfterAnAppliedOneWriteOneRowEach)
{
    frmPickGroups& f = open();
    f.MoveDetailRecord(1, 3, false); // Copy Paper: 1 -> 3
    // Written at once while the move of Copy Paper is still pending; the next two checks tell the
    // two apart.
    f.MoveDetailRecord(7, 2, true);
    EXPECT_EQ(allocationOf(7), 2);
    EXPECT_EQ(allocationOf(1), 1) << "a pending move was written with the applied one";
    f.MoveDetailRecord(9, 2, false);  // Seasonal Items: a new row ...
    f.MoveDetailRecord(9, 4, false);  // ... moved again before it is written
    f.MoveDetailRecord(7, -1, false); // Services: the row written above goes
    f.MoveDetailRecord(3, 1, false);  // Writing Instruments: 2 -> 1 ...
    f.MoveDetailRecord(3, 2, false);  // ... and back
    // Sends the pending changes of all five calls and the first one together; each product group
    // must end with its last target.
    modGetRS::GetRS("Pick_Groups_Detail")->UpdateBatch(ado::adAffectAll);

    // Product groups 2 and 12 were not moved and must come out as they were. 3 went to 1 and back,
    // so it ends in 2.
    const struct {
        int productGroup, pickGroup;
    } expected[] = {{1, 3}, {2, 1}, {3, 2}, {7, 0}, {9, 4}, {12, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(allocationOf(e.productGroup), e.pickGroup) << "product group " << e.productGroup;
    // Product group 9 was added and then changed before the write; this must result in one insert
    // with the final target and not in two rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + detail() + " WHERE PRODUCT_GROUP_ID = 9", {}).toInt(), 1);
    // Fills the outline again from the allocations, since MoveDetailRecord was called without the
    // window's own Move.
    f.LoadPickGroupGrid();
    EXPECT_TRUE(outline().contains("  4 9 Seasonal Items"));
    EXPECT_TRUE(outline().contains("  -1 7 Services red"));
}

// The product groups screen allocates inside its own transaction and rolls back.
TEST_P(PickGroupsTest, RolledBackAllocationIsDiscarded)
{
    frmPickGroups& f = open();
    // The window writes on this shared connection, so its applied move falls inside the
    // transaction begun here and goes with the rollback.
    ado::Connection* cn = modDatabase::GetSharedConnection();
    cn->BeginTrans();
    f.MoveDetailRecord(7, 2, true);
    cn->RollbackTrans();
    // The database has lost the row, but the cached allocations are not part of the transaction
    // and still hold it.
    EXPECT_EQ(allocationOf(7), 0);
    f.LoadPickGroupGrid();
    EXPECT_TRUE(outline().contains("  2 7 Services")) << "the pending allocation shows before the discard";

    // Has to follow the rollback: it brings the cached allocations and the outline back to what
    // the database holds.
    f.DiscardPendingAllocations();
    EXPECT_EQ(outline(), demoOutline);
    ado::RecordsetPtr cached = modGetRS::GetRS("Pick_Groups_Detail");
    cached->setFilter("PRODUCT_GROUP_ID = 7");
    EXPECT_EQ(cached->RecordCount(), 0);
    // A change still pending would be sent with the next batch, so the row must be gone from the
    // pending ones too and not just from the outline.
    cached->setFilter(ado::adFilterPendingRecords);
    EXPECT_EQ(cached->RecordCount(), 0) << "nothing left pending";
    // A later move of the same group works.
    selectRows({"Services"});
    bool ran = false;
    chooseOnChooser(4, &ran);
    f.cmdMove_Click();
    EXPECT_EQ(prompts(), QStringList());
    EXPECT_EQ(allocationOf(7), 4);
}

TEST_P(PickGroupsTest, FailedMoveReportsRollsBackAndRereads)
{
    frmPickGroups& f = open();
    // Another user has taken Services meanwhile: the insert hits the primary key.
    exec("INSERT INTO " + detail() + " (PRODUCT_GROUP_ID, PICK_GROUP_ID, UPDATED_BY) VALUES (7, 1, 2)");
    // Seasonal Items could be moved without trouble. It is selected so that the failure of
    // Services shows whether the whole move is undone.
    selectRows({"Services", "Seasonal Items"});
    bool ran = false;
    chooseOnChooser(3, &ran);
    f.cmdMove_Click();
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith("Unable to move the selected Product Groups.\r\n\r\n")) << prompts()[0].toStdString();
    EXPECT_EQ(allocationOf(9), 0) << "rolled back";
    // Services stays with the other user's pick group 1 and not with the target 3.
    EXPECT_EQ(allocationOf(7), 1);
    EXPECT_TRUE(outline().contains("  1 7 Services")) << "re-read from the database";
    EXPECT_TRUE(outline().contains("  -1 9 Seasonal Items red"));
    EXPECT_EQ(session->core().traceLines().filter("*Rollback Transaction at ").size(), 1);
}

TEST_P(PickGroupsTest, RegisteredAsTheSharedWindow)
{
    modForms::ClearForms();
    modStockForms::RegisterStockForms();
    EXPECT_TRUE(modForms::IsFormAvailable("frmPickGroups"));
    QWidget* form = modForms::SharedForm("frmPickGroups");
    EXPECT_NE(qobject_cast<frmPickGroups*>(form), nullptr);
    // Asked a second time, the registry gives the same window and does not build another.
    EXPECT_EQ(modForms::SharedForm("frmPickGroups"), form);
    modForms::ClearForms();
}

// The item opens the window (tests/shell's table of menu windows) only while
// picking is enabled: else it is hidden and disabled.
TEST_P(PickGroupsTest, MasterDataMenuHidesTheItemWhilePickingIsDisabled)
{
    modForms::ClearForms();
    modStockForms::RegisterStockForms();
    // Picking is switched on first and then off, so the second pass also shows that the menu
    // follows a changed setting.
    for (int picking : {1, 0}) {
        exec("UPDATE " + session->table("KVN.Application")
                 + " SET Value = ? WHERE Company = '001' AND Property = 'Picking Enabled'",
             {picking});
        // The cached recordsets could still hold the old value, so they are dropped after the
        // update and before the sign-in and the menu read the setting.
        modGetRS::ClearRecordsetCache();
        session->SignIn(ADM, 1);
        // A new main window for each value, as the menu's state is checked right after Load and
        // Show.
        frmMDI mdi;
        mdi.Load();
        mdi.Show();
        QAction* item = mdi.MenuItem("mnuMasterDataSubPick", 1);
        EXPECT_EQ(item->isVisible(), picking == 1);
        EXPECT_EQ(item->isEnabled(), picking == 1) << "a hidden item is disabled too";
    }
    EXPECT_EQ(prompts(), QStringList());
    modForms::ClearForms();
}

TEST_P(PickGroupsTest, ScreenshotOfTheWindowAndTheChooser)
{
    // The pictures do not depend on the back end, so the test runs on SQLite and is skipped
    // elsewhere.
    if (GetParam() != ldxtest::Backend::SQLite)
        GTEST_SKIP() << "one picture is enough";
    frmPickGroups& f = open();
    f.resize(f.width() + 60, f.height());
    f.show();
    f.fgPickGroups()->setRow(rowOf("Writing and Desk", "PICK_GROUP_NAME"));
    selectRows({"Copy Paper", "Envelopes and Mailing"});
    // Lets the pending paint and layout events run, so the picture shows the selection and the new
    // width.
    QApplication::processEvents();
    // The result is compared with an empty text; anything else is printed by the failed check.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, "stock/pick-groups.png"), "");

    bool ran = false;
    // chooseOnChooser would end the dialog at once, so this test queues its own action, which
    // takes the picture before it cancels.
    QTimer::singleShot(0, [&ran] {
        auto* d = qobject_cast<frmPickGroupSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ran = true;
        // Row 3 of the data is Printer Supplies: the unassigned heading, Books and Calendars and
        // Paper and Mailing come before it.
        d->fgPickGroups()->setRow(d->fgPickGroups()->fixedRows() + 3);
        QApplication::processEvents();
        EXPECT_EQ(ldxtest::SaveScreenshot(*d, "stock/pick-group-chooser.png"), "");
        d->cmdCancel()->click();
    });
    f.cmdMove_Click();
    EXPECT_TRUE(ran);
}

// Runs the PickGroupsTest cases above once for each back end.
LDX_INSTANTIATE_ON_BACKENDS(PickGroupsTest);

// Hostile names typed into the name box, added and renamed: the row holds
// them as typed (cut to the box's 50 characters), the reopened outline shows
// them, and no other pick group changes.
namespace {
class PickGroupHostileNames : public PickGroupsFixture,
                              public ::testing::WithParamInterface<std::tuple<ldxtest::Backend, ldxtest::HostileText>> {
protected:
    void SetUp() override { start(std::get<0>(GetParam())); }
    // The names of the demo's pick groups but `id`, and the number of rows.
    QStringList othersThan(int id)
    {
        // The count goes first, so an extra or missing row is noticed even when the names all
        // agree. With id 6 the list has the count and five names, with id 3 the count and four.
        QStringList out{scalar("SELECT COUNT(*) FROM " + groups()).toString()};
        for (int other = 1; other <= 5; ++other)
            if (other != id)
                out << scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = ?", {other}).toString();
        return out;
    }
};
} // namespace

TEST_P(PickGroupHostileNames, AddAndRenameStoreTheTypedText)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    // The text for a box of 50 characters and the part of it that the box is expected to keep.
    const QString typed = c.For(50), stored = c.Stored(50);
    for (const bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "rename" : "add");
        frmPickGroups& f = open();
        f.show();
        if (rename) {
            f.fgPickGroups()->setRow(rowOf("Printer Supplies", "PICK_GROUP_NAME"));
            f.cmdEdit_Click();
        } else {
            f.cmdAdd_Click();
        }
        // The rename edits pick group 3, and the add gets 6, the first number of the demo's
        // sequence.
        const int id = rename ? 3 : 6;
        QStringList others = othersThan(id);
        // The list is taken before the save, so an add must raise its count by one while the names
        // stay the same.
        if (!rename)
            others[0] = QString::number(others[0].toInt() + 1);
        // The first pass has already stored the typed name, so the rename needs another one.
        // Cutting to 49 characters and adding "2" makes it differ and still fit the box.
        ldxtest::TypeHostile(f.txtPickGroup(), rename ? typed.left(49) + u'2' : typed);
        const QString expected = rename ? typed.left(49) + u'2' : stored;
        // Checked before the save, so a change made by the name box is told apart from one made on
        // the way to the database.
        EXPECT_EQ(f.txtPickGroup()->text(), expected);
        f.cmdSave_Click();
        EXPECT_EQ(prompts(), QStringList());
        EXPECT_EQ(f.EditMode(), 0);
        EXPECT_EQ(scalar("SELECT PICK_GROUP_NAME FROM " + groups() + " WHERE PICK_GROUP_ID = ?", {id}).toString(), expected);
        EXPECT_EQ(othersThan(id), others) << "no other pick group changes";
        // A new window reads the name back from the database, so the outline cannot just be
        // showing what was typed.
        w.reset();
        open();
        EXPECT_TRUE(outline().contains("H " + QString::number(id) + ' ' + expected));
        // Finds the row by the full name and makes it current, so the name has to pass the grid's
        // search and reach the name box unchanged.
        const int r = rowOf(expected, "PICK_GROUP_NAME");
        ASSERT_GE(r, 0);
        w->fgPickGroups()->setRow(r);
        EXPECT_EQ(w->txtPickGroup()->text(), expected);
        w.reset();
    }
}

LDX_INSTANTIATE_HOSTILE(PickGroupHostileNames);
