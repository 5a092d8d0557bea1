// Our Buyers, driven offscreen through its public members and the scripted
// answerer on a session of the demo database (company 001: buyers ADM, JBE,
// SWE active and LHO inactive; purchase orders only as a test adds them).

#include "ListEditFixture.h"
#include "FakeWindow.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "ExportedWorkbook.h"
#include "DemoUsers.h"

#include "controls/widgets/ZqFormHeader.h"
#include "core/modGetRS.h"
#include "customers/modCustomerForms.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/frmPOBuyers.h"
#include "purchasing/modPurchasingForms.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "shell/modForms.h"
#include "shell/modPopups.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;
using namespace ldxtest::demo_users;

// The user list as its opener sees it: Load answers as scripted; Register
// adds the buyer as the real list does (row, cache, PopulateBuyers, close with -1).
class FakeUsersList : public ldxtest::FakeWindow {
    Q_OBJECT
public:
    // Static because the window under test creates the list itself, so a test can only choose the
    // result of Load beforehand. The value outlasts a test, which is why SetUp puts it back to
    // true.
    static inline bool answer = true;
    // Set by the constructor, so it names the newest list opened. As a QPointer it turns null when
    // that list is destroyed.
    static inline QPointer<FakeUsersList> last;
    FakeUsersList() { last = this; }
    // Q_INVOKABLE makes Load callable by name through the meta-object, without this class being
    // known to the caller.
    Q_INVOKABLE bool Load() { return answer; }
    // The order matters: the row must be stored before the cache is read again, and the cache must
    // hold it before PopulateBuyers is asked to show the new buyer.
    void Register(ldxtest::TestDatabase& db, int userId)
    {
        db.exec(QStringLiteral("INSERT INTO %1 (Company, User_Id, PO_Limit, Status) VALUES ('001', ?, 0, 1)")
                    .arg(db.tableName(QStringLiteral("KVN.PO_Buyers"))),
                {userId});
        modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
        modPopups::CallBack(ParentForm(), "PopulateBuyers", {userId});
        modPopups::PopupClosed(this, -1);
        // Deferred, because the object is still running its own member function here; TearDown
        // removes an instance that is left over.
        deleteLater();
    }
};

// Fixture for the buyers window. Each test signs in first, then calls open(), and works through w,
// which the helpers below dereference; they must not be called after the window has been deleted
// and before the next open().
class POBuyersTest : public ldxtest::ListEditFixture<frmPOBuyers> {
protected:
    void SetUp() override
    {
        ListEditFixture::SetUp();
        session->SignIn(JBE, 2);
        modCustomerForms::RegisterCustomerForms();
        // A test that ended with false would otherwise stop the list from opening in the next one.
        FakeUsersList::answer = true;
    }
    void TearDown() override
    {
        // Pop-ups are recognised by class name through the meta-object, so their headers are not
        // needed. The window under test is passed over here and the base TearDown runs last.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.data() && (top->inherits("frmPopupEditor") || top->inherits("FakeUsersList")))
                delete top;
        ListEditFixture::TearDown();
    }
    void registerUsersList()
    {
        // The factory makes a new list at each opening, and its constructor updates
        // FakeUsersList::last.
        modForms::RegisterForm(QStringLiteral("frmUsersList"), [] { return static_cast<QWidget*>(new FakeUsersList); });
    }
    FlexGrid& grid() const { return *w->fgData; }
    // The displayed texts of one column from top to bottom, without the header rows, so that a
    // whole sort order can be compared at once.
    QStringList shown(const char* field) const
    {
        QStringList out;
        const int c = grid().colIndex(QLatin1String(field));
        for (int r = grid().fixedRows(); r < grid().rows(); ++r)
            out << grid().textDisplay(r, c);
        return out;
    }
    // Searches the User_Id column and not the visible user column, which is blank for a buyer
    // whose user row is inactive. Returns -1 when the buyer is not listed.
    int rowOfUser(int userId) const
    {
        const int c = grid().colIndex(QStringLiteral("User_Id"));
        for (int r = grid().fixedRows(); r < grid().rows(); ++r)
            if (grid().textMatrix(r, c).trimmed().toInt() == userId)
                return r;
        return -1;
    }
    // The buyer must be listed, since otherwise -1 is passed on as the row.
    void select(int userId) { grid().setRow(rowOfUser(userId)); }
    // Counts in the database itself, so the result does not depend on the cached recordset or on
    // what the grid shows: 1 while the buyer exists, 0 once deleted.
    int buyers(int userId)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND User_Id = ?").arg(table("PO_Buyers")),
                           {userId})
            .toInt();
    }
    // A purchase order of the company (status given) names the buyer.
    void nameOnOrder(int userId, const char* company, int status)
    {
        db().insertRow(QStringLiteral("KVN.Purch_Orders"), {{QStringLiteral("Company"), QString::fromLatin1(company)},
                                                            {QStringLiteral("PO_Number"), QStringLiteral("26000901")},
                                                            {QStringLiteral("PO_Status"), status},
                                                            {QStringLiteral("Account"), QStringLiteral("7000100")},
                                                            {QStringLiteral("Buyer_Id"), userId}});
    }
};

// Shows that two conditions act separately: Register needs both a maintaining user and a
// registered user list, while Delete needs only the maintaining user. Edit stays enabled
// throughout and merely turns into View.
TEST_P(POBuyersTest, ReadOnlyAgainstMaintainMode)
{
    struct Case {
        const char* what;
        int user, type;
        bool usersList;
        bool readOnly, registerOn, deleteOn;
        const char* editText;
        const char* header;
    } cases[] = {
        {"JBE, user list registered", JBE, 2, true, false, true, true, "&Edit...", ""},
        {"JBE, no user list", JBE, 2, false, false, false, true, "&Edit...", ""},
        {"LHO without right 16", LHO, 3, true, true, false, false, "&View...", "Enquiry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Registrations outlast a case. The empty factory takes away the list registered by the
        // first case, so that the second really runs without one.
        modForms::RegisterForm(QStringLiteral("frmUsersList"), {});
        if (c.usersList)
            registerUsersList();
        // The user and the registered forms must be settled before open(), as the window is
        // checked straight after opening.
        session->SignIn(c.user, c.type);
        frmPOBuyers& f = open();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Our Buyers"));
        EXPECT_EQ(f.LDXFormHeader->CaptionLeft(), QStringLiteral("Our Buyers"));
        EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QLatin1String(c.header));
        EXPECT_EQ(f.ReadOnly(), c.readOnly);
        EXPECT_EQ(f.cmdRegister()->text(), QStringLiteral("Register..."));
        EXPECT_EQ(f.cmdEdit->text(), QLatin1String(c.editText));
        EXPECT_EQ(f.cmdDelete->text(), QStringLiteral("&Delete"));
        EXPECT_EQ(f.cmdExport->text(), QStringLiteral("Export"));
        EXPECT_EQ(f.cmdClose->text(), QStringLiteral("Close"));
        EXPECT_EQ(f.cmdRegister()->isEnabled(), c.registerOn);
        EXPECT_EQ(f.cmdDelete->isEnabled(), c.deleteOn);
        EXPECT_TRUE(f.cmdEdit->isEnabled());
        if (c.readOnly) {
            EXPECT_TRUE(f.cmdEdit->isDefault()) << "View is the default button";
        }
        EXPECT_GE(f.width(), f.minimumWidth());
        EXPECT_GT(f.minimumHeight(), 0);
        // The next case needs a window opened for its own user; f is not valid after this.
        delete w.data();
    }
    // Opening the window asked nothing in any of the cases.
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

TEST_P(POBuyersTest, ListShowsStatusLimitsAndStrikesInactiveBuyers)
{
    // SWE's user row is no longer active: the buyer stays, without name and user.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE User_Id = 4").arg(table("Users")));
    // The UPDATE went past the cache, so a user list read earlier would still show SWE as active.
    modGetRS::ClearRecordsetCache();
    frmPOBuyers& f = open();
    FlexGrid& g = grid();
    const QStringList captions = {"Name", "User", "Telephone", "Mobile", "Fax", "E-mail", "PO Limit", "Status"};
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_EQ(g.textMatrix(0, c), captions[c]) << c;
    const QStringList fields = {"QLA_User_Name", "QLA_User_Id", "Telephone", "Mobile", "Fax", "Email", "PO_Limit", "Status"};
    // Fixes the visible columns at positions 0 to 7, which the literal column numbers further down
    // rely on: 0 is the name, 5 the e-mail, 6 the limit and 7 the status.
    for (int c = 0; c < fields.size(); ++c)
        EXPECT_EQ(g.colIndex(fields[c]), c) << fields[c].toStdString();
    // Whatever follows the eight visible columns is hidden, including User_Id, which rowOfUser
    // searches.
    for (int c = fields.size(); c < g.cols(); ++c)
        EXPECT_TRUE(g.colHidden(c)) << g.colKey(c).toStdString();
    // Four buyers: three active and LHO inactive. Setting SWE's user row to inactive must not drop
    // the buyer.
    ASSERT_EQ(g.rows() - g.fixedRows(), 4);
    EXPECT_EQ(shown("QLA_User_Id"), (QStringList{"", "ADM", "JBE", "LHO"})) << "by name ascending, the empty name first";
    const int lho = rowOfUser(LHO), jbe = rowOfUser(JBE), swe = rowOfUser(SWE);
    EXPECT_EQ(g.textDisplay(swe, 0), QString());
    EXPECT_EQ(g.textDisplay(lho, 7), QStringLiteral("Inactive"));
    EXPECT_EQ(g.textDisplay(jbe, 7), QStringLiteral("Active"));
    // The first and the last visible column are tested, to show that the strike-through spans the
    // row.
    EXPECT_TRUE(g.cell(FlexGrid::CellFontStrikethru, lho, 0).toBool());
    EXPECT_TRUE(g.cell(FlexGrid::CellFontStrikethru, lho, 7).toBool());
    EXPECT_FALSE(g.cell(FlexGrid::CellFontStrikethru, jbe, 0).toBool());
    EXPECT_EQ(g.textDisplay(rowOfUser(ADM), 6), QStringLiteral("999,999,999.99"));
    EXPECT_EQ(g.textDisplay(jbe, 6), QStringLiteral("25,000.00"));
    EXPECT_EQ(g.colAlignment(6), int(FlexGrid::AlignRightCenter));
    // The division gives 160, the smallest width accepted.
    EXPECT_GE(g.colWidth(5), 2400 / 15) << "E-mail at least its minimum width";
    EXPECT_EQ(g.row(), g.fixedRows()) << "the first buyer is current";
    EXPECT_EQ(f.SortCol(), 0);
    EXPECT_EQ(f.SortOrder(), 1);
}

TEST_P(POBuyersTest, UserSortSurvivesARefill)
{
    frmPOBuyers& f = open();
    const int limit = grid().colIndex(QStringLiteral("PO_Limit"));
    int order = 0;
    // Emitting the signal stands in for a click on the column header. A newly chosen column starts
    // at order 1, ascending; the same column again changes to 2, descending.
    emit grid().beforeSort(limit, order);
    EXPECT_EQ(f.SortCol(), limit);
    EXPECT_EQ(f.SortOrder(), 1);
    EXPECT_EQ(shown("QLA_User_Id"), (QStringList{"LHO", "SWE", "JBE", "ADM"}));
    emit grid().beforeSort(limit, order);
    EXPECT_EQ(f.SortOrder(), 2);
    EXPECT_EQ(shown("QLA_User_Id"), (QStringList{"ADM", "JBE", "SWE", "LHO"}));
    EXPECT_EQ(grid().row(), grid().fixedRows()) << "the first buyer after a sort";
    // The sort left ADM current in the first row. The refill must move to SWE, third in descending
    // order of limit, without going back to the sort by name.
    f.PopulateBuyers(SWE);
    EXPECT_EQ(shown("QLA_User_Id"), (QStringList{"ADM", "JBE", "SWE", "LHO"})) << "the sort is kept";
    EXPECT_EQ(grid().row(), rowOfUser(SWE));
    // A refill writes the rows anew, so the strike-through has to be applied again each time.
    EXPECT_TRUE(grid().cell(FlexGrid::CellFontStrikethru, rowOfUser(LHO), 0).toBool()) << "struck through after the refill";
}

// Follows the chain of two pop-ups: the user list closes with a new buyer, and the window then
// opens that buyer's own pop-up. The window is disabled while a pop-up is open and enabled again
// when it goes.
TEST_P(POBuyersTest, RegisterOpensTheNewBuyersPopupWithItsAddCaption)
{
    registerUsersList();
    frmPOBuyers& f = open();
    f.cmdRegister_Click();
    ASSERT_TRUE(FakeUsersList::last);
    EXPECT_EQ(f.PopupForm(), FakeUsersList::last.data());
    EXPECT_FALSE(f.isEnabled());
    // KMA becomes a buyer: the list shows it current, then its pop-up opens.
    FakeUsersList::last->Register(db(), KMA);
    // Lets queued events run before the second pop-up is looked for.
    QApplication::processEvents();
    EXPECT_EQ(f.CurrentUserId(), KMA);
    // PopupForm now has to be the buyer's pop-up, no longer the user list.
    auto* popup = qobject_cast<QWidget*>(f.PopupForm());
    ASSERT_TRUE(popup) << "the buyer pop-up";
    EXPECT_TRUE(popup->inherits("frmBuyerContact"));
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Our Buyer - Add"));
    EXPECT_FALSE(f.EditAdd()) << "cleared once the pop-up is open";
    // Destroying the pop-up is enough to give the window back to the user.
    delete popup;
    EXPECT_TRUE(f.isEnabled());

    // The list has nobody to offer: nothing opens and the window stays enabled.
    FakeUsersList::answer = false;
    // The list is created, but its Load returns false, so it must not remain as the current
    // pop-up.
    f.cmdRegister_Click();
    EXPECT_EQ(f.PopupForm(), nullptr);
    EXPECT_TRUE(f.isEnabled());
}

TEST_P(POBuyersTest, EditOpensTheBuyerAndNothingOnAnEmptyList)
{
    // The same click opens the same pop-up for both kinds of user; only the caption and the
    // blnEnquiry property differ.
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        session->SignIn(readOnly ? LHO : JBE, readOnly ? 3 : 2);
        frmPOBuyers& f = open();
        select(SWE);
        f.cmdEdit_Click();
        auto* popup = qobject_cast<QWidget*>(f.PopupForm());
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->windowTitle(), readOnly ? QStringLiteral("Our Buyer - View") : QStringLiteral("Our Buyer - Edit"));
        EXPECT_EQ(popup->property("blnEnquiry").toBool(), readOnly);
        delete popup;
        delete w.data();
    }
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("PO_Buyers")));
    // Without this the window could still list the deleted buyers from the cache.
    modGetRS::ClearRecordsetCache();
    session->SignIn(JBE, 2);
    frmPOBuyers& f = open();
    EXPECT_EQ(grid().rows(), grid().fixedRows());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    // Called directly, past the disabled button, so the handler itself has to cope with having no
    // current buyer.
    f.cmdEdit_Click();
    EXPECT_EQ(f.PopupForm(), nullptr);
    EXPECT_TRUE(f.isEnabled());
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->inherits("frmBuyerContact")) << "no pop-up left behind";
}

// The sequence of the cases counts: LHO must survive the refusal in the second to be deleted in
// the third. A cancelled order still counts as history, whereas an order of another company does
// not.
TEST_P(POBuyersTest, DeleteRefusalsAndADeletion)
{
    struct Case {
        const char* what;
        int user;
        const char* orderCompany; // a purchase order naming the buyer (nullptr: none)
        int orderStatus;
        const char* message;      // nullptr: deleted
    } cases[] = {
        {"active buyer", JBE, nullptr, 0, "Deletion of an active Buyer is not allowed."},
        {"named on a cancelled order", LHO, "001", -100, "Deletion of a Buyer that has purchase history is not allowed."},
        {"named on another company's order", LHO, "002", 100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.orderCompany)
            nameOnOrder(c.user, c.orderCompany, c.orderStatus);
        frmPOBuyers& f = open();
        select(c.user);
        // Kept from before the deletion, to work out which row should be current afterwards.
        const int row = grid().row();
        answers.asked.clear();
        answers.answers = {Answer::Yes};
        f.cmdDelete_Click();
        if (c.message) {
            // A single message means that the refusal came without the question whether to delete.
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(lastPrompt(), QLatin1String(c.message));
            EXPECT_EQ(buyers(c.user), 1);
            // Drops a scripted Yes that may be left, so that it cannot answer a question of the
            // next case.
            answers.answers.clear();
        } else {
            ASSERT_EQ(answers.asked.size(), 1u) << "the confirmation only";
            EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Are you sure you want to delete this item?"))
                << lastPrompt().toStdString();
            EXPECT_EQ(buyers(c.user), 0);
            EXPECT_EQ(rowOfUser(c.user), -1);
            EXPECT_EQ(grid().rows() - grid().fixedRows(), 3);
            // With one header row, deleting the last of four buyers at row 4 leaves rows() at 4,
            // so min(4, 3) gives row 3. A buyer deleted higher up leaves the following one at the
            // same row.
            EXPECT_EQ(grid().row(), std::min(row, grid().rows() - 1)) << "the buyer at its position, else the last";
        }
        delete w.data();
        // The cases share one database. The order of company 001 from the second case would
        // otherwise still block the deletion in the third.
        db().exec(QStringLiteral("DELETE FROM %1").arg(table("Purch_Orders")));
    }
}

TEST_P(POBuyersTest, NoForDeleteAndAReadOnlyDeleteChangeNothing)
{
    frmPOBuyers& f = open();
    // LHO is inactive and on no order, so nothing but the answer No, and later the missing right,
    // can prevent the deletion.
    select(LHO);
    answers.answers = {Answer::No};
    f.cmdDelete_Click();
    EXPECT_EQ(buyers(LHO), 1);
    delete w.data();
    session->SignIn(LHO, 3);
    frmPOBuyers& r = open();
    select(LHO);
    answers.asked.clear();
    // The button is disabled for this user; the direct call shows that the handler checks the
    // right as well.
    r.cmdDelete_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right"))) << lastPrompt().toStdString();
    EXPECT_EQ(buyers(LHO), 1);
}

// Another user deleted or changed the buyer: the message, the list as the database has it.
TEST_P(POBuyersTest, BuyerGoneOrChangedElsewhere)
{
    frmPOBuyers& f = open();
    select(LHO);
    // Deleted behind the open window, which still lists the buyer and so lets the deletion start.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE User_Id = 5").arg(table("PO_Buyers")));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    // The confirmation comes first, then the message that the row is gone.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Another user has deleted this item!")) << lastPrompt().toStdString();
    EXPECT_EQ(rowOfUser(LHO), -1) << "the cache read again";

    // A failed send: nothing stays pending, the row is listed again.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE User_Id = 4").arg(table("PO_Buyers")));
    f.PopupHidden(SWE);
    // SWE was just made inactive in the database. The cache has to learn this, or the deletion
    // would be refused as that of an active buyer before reaching the hook.
    modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
    f.PopulateBuyers(SWE);
    // The exception stands in for a send that fails, with the database itself still working.
    f.SetDeleteHook([] { throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("lost")); });
    answers.asked.clear();
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    EXPECT_EQ(buyers(SWE), 1);
    EXPECT_GE(rowOfUser(SWE), 0);
    // Takes the recordset without the forced re-read used above, because a deletion left unsent
    // would sit in the cached rows. The filter leaves only rows with unsent changes, so a count of
    // 0 shows that the deletion was taken back.
    ado::RecordsetPtr pending = modGetRS::GetRS(QStringLiteral("PO_Buyers"));
    pending->setFilter(int(ado::adFilterPendingRecords));
    EXPECT_EQ(pending->RecordCount(), 0);
}

TEST_P(POBuyersTest, ExportHeading)
{
    frmPOBuyers& f = open();
    // Must exist before the click: it is not handed to the export, yet its strings are read
    // afterwards.
    ldxtest::ExportedWorkbook book;
    f.cmdExport_Click();
    ASSERT_FALSE(book.strings.isEmpty()) << lastPrompt().toStdString();
    // One text each from the title, the creation line, the column captions and a buyer's row; the
    // date itself is not compared.
    for (const char* text : {"Our Buyers", "Created on ", "PO Limit", "j.berger@nordlicht-buero.de"})
        EXPECT_TRUE(book.strings.contains(QLatin1String(text))) << text;
}

TEST_P(POBuyersTest, OurBuyersScreenshot)
{
    // The file name is the same for every backend, so a further run would only write the same
    // picture again.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmPOBuyers& f = open();
    // The offscreen screen is 800 pixels wide, which caps the window: wider, every column shows.
    f.resize(1000, f.height());
    select(JBE);
    // Lets the resize and the new selection take effect before the picture is taken.
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/our-buyers.png")), QString());
}

// Runs every TEST_P above once for each backend; GetParam() tells a test which one it is on.
LDX_INSTANTIATE_ON_BACKENDS(POBuyersTest);

} // namespace

#include "test_frmPOBuyers.moc"
