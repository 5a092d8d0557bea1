// The Sales Price Bands window, driven offscreen through its members and the
// scripted answerer on a session of the demo database (company 001 has the
// bands A to D, A the default customer band, all of them used).

#include "ListEditFixture.h"
#include "HostileTexts.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublicHelpers.h"
#include "customers/frmProductPriceBands.h"
#include "customers/modCustomerForms.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "DemoUsers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// Param is what one run of a test receives: a Backend for the plain tests, a tuple of Backend and
// text for the name tests further down. Because Base depends on Param, its members are not found
// by plain name, hence the using-declarations. The helpers act through w, the window under test,
// and not on the reference a test holds, so a test with two windows must point w at the right one
// before calling them.
template <class Param>
class PriceBandsFixture : public ldxtest::ListEditFixture<frmProductPriceBands, Param> {
protected:
    using Base = ldxtest::ListEditFixture<frmProductPriceBands, Param>;
    using Base::db, Base::open, Base::session, Base::w, Base::answers, Base::lastPrompt, Base::table, Base::beeps;
    // The codes of the list in grid order.
    QStringList codes() const
    {
        // Reading starts below the fixed heading rows. The column is looked up by its key, which
        // has to match on PostgreSQL too, where the field names arrive in lower case.
        QStringList out;
        const int c = w->fgData->colIndex(QStringLiteral("Price_Band"));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << w->fgData->textMatrix(r, c);
        return out;
    }
    QString currentCode() const
    {
        // A current row inside the heading means that nothing is selected. That gives a null
        // string instead of the heading's text.
        const int r = w->fgData->row();
        return r < w->fgData->fixedRows() ? QString() : w->fgData->textMatrix(r, w->fgData->colIndex(QStringLiteral("Price_Band")));
    }
    void select(const QString& code)
    {
        // The search starts at row 1, below the heading, so a code that is found has a row above
        // 0. The assertion ends this helper and not the calling test: after a miss the test is
        // marked as failed but runs on with the row that was current before.
        const int r = w->fgData->findRow(code, 1, w->fgData->colIndex(QStringLiteral("Price_Band")), true);
        ASSERT_GT(r, 0) << code.toStdString();
        // This makes the row current without a mouse click. Edit and Delete work on the current
        // row, so tests call this helper before them.
        w->fgData->setRow(r);
    }
    QVariant bandName(const QString& code, const char* company = "001")
    {
        // The value is read from the table and not from the window, so it shows what was really
        // stored. Tests use isValid() on the result to tell whether the band exists. The table
        // name is put into the text because SQL cannot bind it as a parameter; the company and the
        // code are bound.
        return db().scalar(QStringLiteral("SELECT Band_Name FROM %1 WHERE Company = ? AND Price_Band = ?").arg(table("Product_Price_Bands")),
                           {QString::fromLatin1(company), code});
    }
    qlonglong bandCount()
    {
        // Counting company 001 alone keeps the bands of other companies out of the result, so the
        // demo data gives 4.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'").arg(table("Product_Price_Bands"))).toLongLong();
    }
    void addBand(const QString& code, const QString& name, const char* company = "001")
    {
        // The row goes straight into the table. A window that is already open does not show it
        // until its list is read again, which is why tests that add a band after open() usually
        // call RefreshList next.
        db().insertRow(QStringLiteral("KVN.Product_Price_Bands"),
                       {{QStringLiteral("Company"), QString::fromLatin1(company)}, {QStringLiteral("Price_Band"), code},
                        {QStringLiteral("Band_Name"), name}});
    }
    // Adds a band through the window: Add, the code typed, the name set.
    void typeNew(const QString& code, const QString& name)
    {
        // Add has to come first, because it unlocks the code box and puts the window into adding
        // mode.
        w->cmdAdd_Click();
        ASSERT_EQ(w->mode(), frmListEdit::AddingMode);
        w->txtBand->setFocus();
        // The code is sent as key presses so that the box's own key filter takes part. An empty
        // code sends no keys and leaves the box empty, which the required-entry test relies on.
        QTest::keyClicks(w->txtBand, code);
        w->txtName->setText(name);
    }
    std::vector<QString> prompts() const
    {
        // The prompts are copied in the order they were asked, so one comparison checks wording,
        // number and sequence together.
        std::vector<QString> out;
        for (const auto& r : answers.asked)
            out.push_back(r.prompt);
        return out;
    }
};

using PriceBandsTest = PriceBandsFixture<Backend>;

TEST_P(PriceBandsTest, LoadShowsTheBandsByCodeWithTheirColumns)
{
    frmProductPriceBands& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Sales Price Bands"));
    EXPECT_EQ(f.LDXFormHeader->CaptionLeft(), QStringLiteral("Sales Price Bands"));
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QString());
    // At 15 twips to the pixel, 6150 / 15 gives 410 and 4515 / 15 gives 301.
    EXPECT_EQ(f.size(), QSize(410, 301)) << "6150 x 4515 twips";
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    // Nothing was selected by the test: loading itself makes the first row current, and the name
    // box follows it, which is why Retail is expected below.
    EXPECT_EQ(currentCode(), QStringLiteral("A"));
    FlexGrid& g = *f.fgData;
    // PostgreSQL gives the field names in lower case.
    EXPECT_EQ(g.colKey(0).toLower(), QStringLiteral("price_band"));
    EXPECT_EQ(g.colKey(1).toLower(), QStringLiteral("band_name"));
    EXPECT_EQ(g.textMatrix(0, 0), QStringLiteral("Code"));
    EXPECT_EQ(g.textMatrix(0, 1), QStringLiteral("Description"));
    EXPECT_EQ(g.colWidth(0), f.txtName->x()) << "the code column reaches the name box";
    EXPECT_EQ(g.colWidth(1), f.txtName->width());
    // Whatever columns the list carries beyond code and name must stay out of sight.
    for (int c = 2; c < g.cols(); ++c)
        EXPECT_TRUE(g.colHidden(c)) << g.colKey(c).toStdString();
    // Column 0 with order 1 is the state for codes ascending. The delete test further down expects
    // a return to the same pair.
    EXPECT_EQ(f.ListGrid->SortCol(), 0);
    EXPECT_EQ(f.ListGrid->SortOrder(), 1);
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Retail"));
    EXPECT_TRUE(answers.asked.empty());
}

// The enabled state of the window's controls per mode.
TEST_P(PriceBandsTest, SetEditModeSwitchesTheControls)
{
    frmProductPriceBands& f = open();
    struct Case {
        // The first two values are the arguments of SetEditMode, the rest what it must produce.
        // The value add stands for all the buttons outside editing, Close included, and save for
        // both Save and Cancel. bandOn and nameOn mean that the box accepts typing.
        bool editing, existing;
        bool grid, add, save, bandOn, nameOn;
    } cases[] = {
        {false, false, true, true, false, false, false},
        {true, true, false, false, true, false, true},
        {true, false, false, false, true, true, true},
        {false, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The method is called directly, without Add or Edit, so the switching is checked apart
        // from any row handling. The last case shows that existing has no effect when editing is
        // false: its results equal those of the first case.
        f.SetEditMode(c.editing, c.existing);
        SCOPED_TRACE(testing::Message() << c.editing << c.existing);
        EXPECT_EQ(f.fgData->isEnabled(), c.grid);
        for (QPushButton* b : {f.cmdAdd, f.cmdEdit, f.cmdDelete, f.cmdExport, f.cmdClose})
            EXPECT_EQ(b->isEnabled(), c.add) << b->objectName().toStdString();
        EXPECT_EQ(f.cmdSave->isEnabled(), c.save);
        EXPECT_EQ(f.cmdCancel->isEnabled(), c.save);
        // The code is open to typing just while a new band is added. For an existing band it is
        // the key of the row and stays locked.
        EXPECT_EQ(!f.txtBand->isReadOnly(), c.bandOn);
        EXPECT_EQ(!f.txtName->isReadOnly(), c.nameOn);
        EXPECT_EQ(f.cmdSave->isDefault(), c.editing);
        // The default button is the one Enter presses, so it moves from Edit to Save as editing
        // begins and back afterwards.
        EXPECT_EQ(f.cmdEdit->isDefault(), !c.editing) << "rows listed: Edit is the default";
    }
    f.SetEditMode(true, false);
    EXPECT_EQ(QApplication::focusWidget(), f.txtBand) << "adding: the code first";
    f.SetEditMode(true, true);
    EXPECT_EQ(QApplication::focusWidget(), f.txtName) << "editing: the name";
    f.SetEditMode(false, false);
}

TEST_P(PriceBandsTest, EmptyListOffersOnlyAdd)
{
    // The rows must be gone before open(), since the window reads its list while opening.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001'").arg(table("Product_Price_Bands")));
    frmProductPriceBands& f = open();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
    // With no row to edit, Enter falls to Add instead of Edit.
    EXPECT_TRUE(f.cmdAdd->isDefault());
    f.RememberPosition();
    // With no current row the remembered key is the text 0, not an empty string.
    EXPECT_EQ(f.ListGrid->CurrentRowKey(), QStringLiteral("0"));
    typeNew(QStringLiteral("K"), QStringLiteral("Kiosk"));
    f.cmdSave_Click();
    EXPECT_EQ(codes(), QStringList{QStringLiteral("K")});
    EXPECT_EQ(currentCode(), QStringLiteral("K")) << "the first row becomes current";
}

TEST_P(PriceBandsTest, AddSavesTheBandTrimmedAndMakesItCurrent)
{
    frmProductPriceBands& f = open();
    // The spaces are on both sides, so the stored name shows whether both ends were trimmed.
    typeNew(QStringLiteral("e"), QStringLiteral("  Online shop  "));
    EXPECT_EQ(f.txtBand->text(), QStringLiteral("e")) << "lower case kept";
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(bandName(QStringLiteral("e")).toString(), QStringLiteral("Online shop"));
    // The demo's 4 bands and the new one.
    EXPECT_EQ(bandCount(), 5);
    EXPECT_TRUE(codes().contains(QStringLiteral("e")));
    EXPECT_EQ(currentCode(), QStringLiteral("e"));
    EXPECT_TRUE(f.NewKey().isEmpty()) << "the new key is used once";
    EXPECT_TRUE(f.txtBand->isReadOnly());
}

TEST_P(PriceBandsTest, CodeKeysAndPastedCodes)
{
    frmProductPriceBands& f = open();
    f.cmdAdd_Click();
    f.txtBand->setFocus();
    struct Key {
        const char* typed;
        // What the box must hold after the key: 0, the hyphen and the space are refused, 9 is
        // accepted.
        const char* shown;
    } keys[] = {{"0", ""}, {"-", ""}, {" ", ""}, {"9", "9"}};
    for (const Key& k : keys) {
        // The box takes one character. Without clearing it, a key could be refused because the box
        // is full and not because of the key itself.
        f.txtBand->clear();
        QTest::keyClicks(f.txtBand, QString::fromLatin1(k.typed));
        EXPECT_EQ(f.txtBand->text(), QString::fromLatin1(k.shown)) << k.typed;
    }
    // The loop's last key left 9 in the box, so x is an acceptable key that meets a full box.
    QTest::keyClicks(f.txtBand, QStringLiteral("x"));
    EXPECT_EQ(f.txtBand->text(), QStringLiteral("9")) << "one character only";
    EXPECT_EQ(beeps, 0) << "refused keys drop silently";
    // Pasted texts are cleaned when the box is left.
    struct Paste {
        const char* text;
        const char* clean;
        // The number of beeps that cleaning must cause. A pasted 0 vanishes silently, while a
        // percent sign vanishes with one beep.
        int beeps;
    } pastes[] = {{"0", "", 0}, {"%", "", 1}, {"b", "b", 0}};
    for (const Paste& p : pastes) {
        beeps = 0;
        f.txtBand->setFocus();
        // setText sends no key events, so the text passes the key filter just as a paste would.
        f.txtBand->setText(QString::fromLatin1(p.text));
        // Moving the focus away is what starts the cleaning; the checks below would see the raw
        // text without it.
        f.txtName->setFocus();
        EXPECT_EQ(f.txtBand->text(), QString::fromLatin1(p.clean)) << p.text;
        EXPECT_EQ(beeps, p.beeps) << p.text;
    }
    // The 0 and the percent sign drop out, while a, B, the space and 7 stay. A space inside a text
    // thus survives cleaning although the space key is refused, and the result is not cut to one
    // character here.
    EXPECT_EQ(frmProductPriceBands::CleanBandCode(QStringLiteral("a0%B 7")), QStringLiteral("aB 7"));
    f.cmdCancel_Click();
}

TEST_P(PriceBandsTest, RequiredEntriesAndDuplicateCodes)
{
    frmProductPriceBands& f = open();
    // This band belongs to company 002 and uses the code that company 001 adds at the end of the
    // test.
    addBand(QStringLiteral("E"), QStringLiteral("Export 2"), "002");
    struct Case {
        const char* code;
        const char* name;
        const char* prompt;
        // A pointer to a member of the window class: it names the box that must get the focus
        // back, and f.*c.focus below reads that box from the open window.
        QLineEdit* frmProductPriceBands::*focus;
    } cases[] = {
        {"", "Name", "Code is required", &frmProductPriceBands::txtBand},
        {"F", "   ", "Description is required", &frmProductPriceBands::txtName},
        {"a", "Other retail", "Code already exists.", &frmProductPriceBands::txtBand},
        {"B", "Trade 2", "Code already exists.", &frmProductPriceBands::txtBand},
    };
    for (const Case& c : cases) {
        answers.asked.clear();
        typeNew(QString::fromLatin1(c.code), QString::fromLatin1(c.name));
        f.cmdSave_Click();
        // One prompt per failed save. Case a shows that the duplicate check ignores upper and
        // lower case, since the list holds A; the name of three spaces shows that blanks count as
        // no description.
        ASSERT_EQ(answers.asked.size(), 1u) << c.code;
        EXPECT_TRUE(lastPrompt().startsWith(QString::fromLatin1(c.prompt))) << lastPrompt().toStdString();
        EXPECT_EQ(f.mode(), frmListEdit::AddingMode) << "stays in editing";
        EXPECT_EQ(QApplication::focusWidget(), f.*c.focus) << c.code;
        // A refused save leaves the window in adding mode, so it has to be cancelled before the
        // next case presses Add.
        f.cmdCancel_Click();
    }
    // None of the refused saves may have left a row behind.
    EXPECT_EQ(bandCount(), 4);
    // A code of another company is no obstacle.
    answers.asked.clear();
    typeNew(QStringLiteral("E"), QStringLiteral("Export"));
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(bandName(QStringLiteral("E")).toString(), QStringLiteral("Export"));
    EXPECT_EQ(bandName(QStringLiteral("E"), "002").toString(), QStringLiteral("Export 2"));
}

TEST_P(PriceBandsTest, EditChangesOnlyTheNameAndSaveWithoutChangeIsCancel)
{
    frmProductPriceBands& f = open();
    select(QStringLiteral("C"));
    f.cmdEdit_Click();
    ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
    EXPECT_TRUE(f.txtBand->isReadOnly());
    // Nothing changed: Save acts as Cancel.
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(currentCode(), QStringLiteral("C"));
    f.cmdEdit_Click();
    // The spaces around the text show that an edited name is trimmed in the same way as a new one.
    f.txtName->setText(QStringLiteral(" Key Accounts North "));
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(bandName(QStringLiteral("C")).toString(), QStringLiteral("Key Accounts North"));
    EXPECT_EQ(currentCode(), QStringLiteral("C"));
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    // Add without typing anything: nothing to save, the new row goes.
    f.cmdAdd_Click();
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    // The row that Add had put into the list must be gone again, not left behind empty.
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(bandCount(), 4);
}

TEST_P(PriceBandsTest, CancelDiscardsTheEntries)
{
    frmProductPriceBands& f = open();
    select(QStringLiteral("B"));
    f.cmdEdit_Click();
    f.txtName->setText(QStringLiteral("changed"));
    f.cmdCancel_Click();
    // The box returns to the stored name, which the list still holds.
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Trade"));
    EXPECT_EQ(currentCode(), QStringLiteral("B"));
    typeNew(QStringLiteral("Z"), QStringLiteral("Zone"));
    f.cmdCancel_Click();
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    // B was current when Add was pressed, so cancelling the new row leads back to B and not to the
    // first row.
    EXPECT_EQ(currentCode(), QStringLiteral("B"));
    EXPECT_EQ(bandCount(), 4);
}

TEST_P(PriceBandsTest, HeaderClicksSortAndDeleteSortsAscendingAgain)
{
    frmProductPriceBands& f = open();
    // Band E is added after the list was loaded. The sorted lists below are expected without it,
    // so sorting must work without showing new rows.
    addBand(QStringLiteral("E"), QStringLiteral("Unused"));
    int order = 1;
    // The grid's signal is emitted directly in place of a click on a heading. Column 0 is already
    // sorted ascending, so this click turns it round.
    emit f.fgData->beforeSort(0, order);
    EXPECT_EQ(codes(), (QStringList{"D", "C", "B", "A"})) << "the sorted column's click: descending";
    emit f.fgData->beforeSort(0, order);
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    // A click on another column starts ascending again, whatever the order of the previous column
    // was.
    emit f.fgData->beforeSort(1, order);
    EXPECT_EQ(codes(), (QStringList{"D", "C", "A", "B"})) << "by name: Export, Key Accounts, Retail, Trade";
    EXPECT_EQ(currentCode(), QStringLiteral("D")) << "the first row current";
    // A second click on the name column leaves the list sorted by name descending. The return to
    // column 0 ascending after the delete can thus be told apart from a sort that was simply left
    // alone.
    emit f.fgData->beforeSort(1, order);
    // The band added meanwhile shows after a delete re-reads everything.
    f.RefreshList(false, false);
    select(QStringLiteral("E"));
    // The answer is laid down before the click, because the question is put while cmdDelete_Click
    // is still running.
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to delete this item?"));
    EXPECT_FALSE(bandName(QStringLiteral("E")).isValid());
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(currentCode(), QStringLiteral("A"));
    EXPECT_EQ(f.ListGrid->SortCol(), 0);
    EXPECT_EQ(f.ListGrid->SortOrder(), 1);
}

TEST_P(PriceBandsTest, DeleteRefusalsComeBeforeTheQuestion)
{
    addBand(QStringLiteral("F"), QStringLiteral("Many customers"));
    // The recursive query counts i from 1 to 1234 and inserts accounts 8000001 to 8001234, all
    // with band F. A number above 999 also brings out the thousands separator in the message.
    db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                             "INSERT INTO %1 (Company, Account, Price_Band) "
                             "SELECT '001', CAST(8000000 + i AS VARCHAR(7)), 'F' FROM n")
                  .arg(table("Customers")));
    frmProductPriceBands& f = open();
    // Each band meets a different refusal: A is the default, B has product prices and F has
    // customers. A is in use as well, yet the message about the default is the one given.
    struct Case {
        const char* code;
        const char* prompt;
    } cases[] = {
        {"A", "Deletion of the Default Sales Price Band is not allowed."},
        {"B", "Deletion of a Sales Price Band that has Product prices is not allowed."},
        {"F", "This Sales Price Band has been assigned to 1,234 Customer(s), deletion is not allowed."},
    };
    for (const Case& c : cases) {
        answers.asked.clear();
        select(QString::fromLatin1(c.code));
        f.cmdDelete_Click();
        // Exactly one prompt means that the refusal came without the question being asked first.
        ASSERT_EQ(answers.asked.size(), 1u) << c.code;
        EXPECT_EQ(lastPrompt(), QString::fromLatin1(c.prompt));
        EXPECT_TRUE(bandName(QString::fromLatin1(c.code)).isValid());
    }
    // Answering No deletes nothing.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Price_Band = 'F'").arg(table("Customers")));
    answers.asked.clear();
    answers.answers = {Answer::No};
    select(QStringLiteral("F"));
    f.cmdDelete_Click();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to delete this item?"));
    EXPECT_TRUE(bandName(QStringLiteral("F")).isValid());
}

// A band given to a customer while "Are you sure?" is open is not deleted:
// the in-use check runs again inside the delete's transaction.
TEST_P(PriceBandsTest, ABandTakenIntoUseWhileTheQuestionIsOpenIsKept)
{
    addBand(QStringLiteral("F"), QStringLiteral("Unused"));
    frmProductPriceBands& f = open();
    // A second connection plays the other user. Its changes do not belong to the transaction of
    // the session's own connection.
    auto other = session->core().openOther();
    std::vector<bool> inTransaction;
    answers.onAsk = [&](const MessageRoutine::Request& r) {
        // The callback notes for each prompt whether the session's connection is inside a
        // transaction. Both entries must be false: a box waiting for the user must not hold locks
        // on the database.
        inTransaction.push_back(session->core().cn().inTransaction());
        // The callback runs for the refusal as well. The condition ties the insert to the
        // question, at which point the first in-use check has already passed.
        if (r.prompt == QStringLiteral("Are you sure you want to delete this item?"))
            other->Execute(QStringLiteral("INSERT INTO KVN.Customers (Company, Account, Price_Band) VALUES ('001', '8000001', 'F')"));
    };
    answers.answers = {Answer::Yes};
    select(QStringLiteral("F"));
    f.cmdDelete_Click();
    EXPECT_EQ(prompts(), (std::vector<QString>{QStringLiteral("Are you sure you want to delete this item?"),
                                               QStringLiteral("This Sales Price Band has been assigned to 1 Customer(s), deletion is not allowed.")}));
    EXPECT_EQ(inTransaction, (std::vector<bool>{false, false}));
    EXPECT_TRUE(bandName(QStringLiteral("F")).isValid());
    EXPECT_TRUE(codes().contains(QStringLiteral("F")));
    // The row must no longer be marked for deletion, or a later save could send the delete after
    // all.
    EXPECT_FALSE(f.HasPendingChanges());
}

// A delete the database refuses: the message after the rollback, the row
// still listed and no longer pending, so the next save does not send it.
TEST_P(PriceBandsTest, ADeleteTheDatabaseRefusesIsNoLongerPending)
{
    addBand(QStringLiteral("F"), QStringLiteral("Kept by the database"));
    // In PostgreSQL a trigger calls a separate function, while SQLite takes the statement in the
    // trigger itself. Both raise the text delete refused, which the message is searched for below.
    if (GetParam() == Backend::PostgreSQL) {
        db().execDdl(QStringLiteral("CREATE FUNCTION kvn.refuse_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'delete refused'; END $$"
                                 " LANGUAGE plpgsql"));
        db().execDdl(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION kvn.refuse_delete()")
                      .arg(table("Product_Price_Bands")));
    } else {
        db().execDdl(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'delete refused'); END")
                      .arg(table("Product_Price_Bands")));
    }
    frmProductPriceBands& f = open();
    std::vector<bool> inTransaction;
    answers.onAsk = [&](const MessageRoutine::Request&) { inTransaction.push_back(session->core().cn().inTransaction()); };
    answers.answers = {Answer::Yes};
    select(QStringLiteral("F"));
    f.cmdDelete_Click();
    // The question comes first, then the error. Both must appear outside a transaction, as the
    // recorded flags check.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("delete refused"))) << lastPrompt().toStdString();
    EXPECT_EQ(inTransaction, (std::vector<bool>{false, false}));
    EXPECT_TRUE(bandName(QStringLiteral("F")).isValid());
    EXPECT_TRUE(codes().contains(QStringLiteral("F")));
    EXPECT_FALSE(f.HasPendingChanges());
    // The next save writes its own row only.
    answers.asked.clear();
    // If the refused delete were still pending, this save would send it too and fail on the
    // trigger, so G would not be stored without a prompt.
    typeNew(QStringLiteral("G"), QStringLiteral("Garden centres"));
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(bandName(QStringLiteral("G")).isValid());
    EXPECT_TRUE(bandName(QStringLiteral("F")).isValid());
}

// A duplicate code written by another user after the check: the unique
// key refuses it; the box comes after the rollback, with the duplicate
// message instead of the constraint's text.
TEST_P(PriceBandsTest, ADuplicateRefusedByTheKeyIsToldAfterTheRollback)
{
    frmProductPriceBands& f = open();
    auto other = session->core().openOther();
    // The window's own duplicate check is over when the transaction is about to begin. Inserting
    // at this step puts the foreign row between the check and the write, where just the unique key
    // can catch it.
    f.SetTransactionHook([&](clsTransactionGuard::Step s) {
        // The hook is called for other steps too; without the condition the insert would be
        // repeated.
        if (s == clsTransactionGuard::BeforeBegin)
            other->Execute(QStringLiteral("INSERT INTO KVN.Product_Price_Bands (Company, Price_Band, Band_Name) VALUES ('001', 'G', 'Theirs')"));
    });
    std::vector<bool> inTransaction;
    answers.onAsk = [&](const MessageRoutine::Request&) { inTransaction.push_back(session->core().cn().inTransaction()); };
    typeNew(QStringLiteral("G"), QStringLiteral("Mine"));
    f.cmdSave_Click();
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Code already exists.")});
    EXPECT_EQ(inTransaction, std::vector<bool>{false});
    EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
    // The other user's row must stay untouched, neither replaced nor renamed by the failed save.
    EXPECT_EQ(bandName(QStringLiteral("G")).toString().trimmed(), QStringLiteral("Theirs"));
    EXPECT_FALSE(session->core().cn().inTransaction());
}

// A refresh lets pending events run before the list is read again; a
// refresh one of them starts follows the running one, which reads again.
TEST_P(PriceBandsTest, ARefreshStartedDuringARefreshFollowsIt)
{
    frmProductPriceBands& f = open();
    int nested = 0;
    // A timer of 0 ms fires as soon as events are processed, which first happens inside the
    // RefreshList call below. Giving f as the context drops the call if the window is gone.
    QTimer::singleShot(0, &f, [&] {
        addBand(QStringLiteral("H"), QStringLiteral("Hotels"));
        // The inner call reports success although the outer refresh is still running. Band H in
        // the final list proves that the list was read after this point.
        EXPECT_TRUE(f.RefreshList(false, false));
        ++nested;
    });
    EXPECT_TRUE(f.RefreshList(false, false));
    EXPECT_EQ(nested, 1) << "the events ran inside the refresh";
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D", "H"}));
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
}

TEST_P(PriceBandsTest, RowDeletedByAnotherConnection)
{
    frmProductPriceBands& f = open();
    addBand(QStringLiteral("E"), QStringLiteral("Short lived"));
    // E has to be in the list before it can be selected; the other connection then removes it
    // behind the window's back.
    f.RefreshList(false, false);
    select(QStringLiteral("E"));
    auto other = session->core().openOther();
    other->Execute(QStringLiteral("DELETE FROM KVN.Product_Price_Bands WHERE Company = '001' AND Price_Band = 'E'"));
    // The list still shows E, so Edit must look the row up in the database before it lets the user
    // type.
    f.cmdEdit_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Another user has deleted this item!"));
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"})) << "the list is read again";
    // Delete of a row gone meanwhile: the same message, nothing asked.
    addBand(QStringLiteral("E"), QStringLiteral("Again"));
    f.RefreshList(false, false);
    select(QStringLiteral("E"));
    other->Execute(QStringLiteral("DELETE FROM KVN.Product_Price_Bands WHERE Company = '001' AND Price_Band = 'E'"));
    // Clearing the record lets the count below cover the delete alone.
    answers.asked.clear();
    f.cmdDelete_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Another user has deleted this item!"));
}

TEST_P(PriceBandsTest, FailingBeginOrCommitStaysInEditingAndARetrySavesOnce)
{
    // A failure before the begin means that no transaction was started. A failure before the
    // commit means that the work inside the transaction has to be undone. The user must see the
    // same outcome in both cases.
    for (auto step : {clsTransactionGuard::BeforeBegin, clsTransactionGuard::BeforeCommit}) {
        SCOPED_TRACE(int(step));
        // On the second pass the window of the first is still open. It goes, along with the G it
        // saved, so that both passes start from the same state.
        if (w)
            delete w.data();
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Price_Band = 'G'").arg(table("Product_Price_Bands")));
        frmProductPriceBands& f = open();
        int failures = 1;
        f.SetTransactionHook([&failures, step](clsTransactionGuard::Step s) {
            // The first time the chosen step is reached, failures is 1: the test holds, the count
            // drops to 0 and the hook throws. The next time 0 > 0 is false and the step goes
            // through. Other steps leave the count alone, because the left side is tested first.
            if (s == step && failures-- > 0)
                throw LdxError(0x80004005, QStringLiteral("Test"), QStringLiteral("the server went away"));
        });
        answers.asked.clear();
        typeNew(QStringLiteral("G"), QStringLiteral("Garden centres"));
        f.cmdSave_Click();
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update Sales Price Bands.")))
            << lastPrompt().toStdString();
        EXPECT_TRUE(lastPrompt().contains(QStringLiteral("the server went away")));
        EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
        EXPECT_TRUE(f.cmdSave->isEnabled());
        EXPECT_FALSE(bandName(QStringLiteral("G")).isValid()) << "nothing written";
        EXPECT_FALSE(session->core().cn().inTransaction());
        answers.asked.clear();
        // The entries are not typed again: the failed save must have kept them in the window.
        f.cmdSave_Click();
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
        // The count must be 1, so the first attempt left nothing behind and the retry did not
        // insert the row twice.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Price_Band = 'G'")
                                  .arg(table("Product_Price_Bands")))
                      .toInt(),
                  1);
        EXPECT_EQ(currentCode(), QStringLiteral("G"));
    }
}

TEST_P(PriceBandsTest, SaveAndDeleteRefusedWithoutTheRightEvenWithButtonsOn)
{
    frmProductPriceBands& f = open();
    addBand(QStringLiteral("E"), QStringLiteral("Unused"));
    f.RefreshList(false, false);
    // The right is gone (another session changed it); the buttons still show.
    session->SignIn(JBE, 2);
    typeNew(QStringLiteral("H"), QStringLiteral("Hotels"));
    f.cmdSave_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update Sales Price Bands.")));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right to make this change.")));
    EXPECT_FALSE(bandName(QStringLiteral("H")).isValid());
    // The refused save left the window in adding mode, which has to end before a row can be chosen
    // for the delete.
    f.cmdCancel_Click();
    answers.asked.clear();
    select(QStringLiteral("E"));
    // The button is switched on by hand so that its state cannot be what stops the delete.
    f.cmdDelete->setEnabled(true);
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    // The only prompt is the refusal: the question was not asked, although a Yes stood ready for
    // it.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item.")));
    EXPECT_TRUE(bandName(QStringLiteral("E")).isValid());
}

TEST_P(PriceBandsTest, ReadOnlyUserSeesTheListAsEnquiry)
{
    // The sign-in comes before open() here, so the window is built for the limited rights from the
    // start.
    session->SignIn(LHO, 3);
    frmProductPriceBands& f = open();
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QStringLiteral("Enquiry"));
    EXPECT_TRUE(f.ReadOnly());
    EXPECT_EQ(codes(), (QStringList{"A", "B", "C", "D"}));
    for (QPushButton* b : {f.cmdAdd, f.cmdEdit, f.cmdDelete})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Exporting changes no data and stays available to a user who may only look.
    EXPECT_TRUE(f.cmdExport->isEnabled());
    // A double click does not edit.
    emit f.fgData->dblClick();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    QString exported;
    // The opener is replaced by one that notes the file name and reports success, so no
    // spreadsheet program is started. A name that stays empty shows that the export did not get as
    // far as opening its file.
    SetWorkbookOpener([&exported](const QString& file) {
        exported = file;
        return true;
    });
    f.cmdExport_Click();
    EXPECT_FALSE(exported.isEmpty()) << (answers.asked.empty() ? "" : lastPrompt().toStdString());
}

TEST_P(PriceBandsTest, ClosePromptKeepsTheWindowWhenTheSaveFails)
{
    frmProductPriceBands& f = open();
    typeNew(QStringLiteral("J"), QString()); // the name is missing: the save fails
    answers.answers = {Answer::Yes};
    // The scripted Yes starts the save. The save fails on the missing name, so the close must be
    // called off.
    f.close();
    QApplication::processEvents();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
    // The question about saving, followed by the message about the missing description.
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Do you want to save these changes?"));
    // Cancel keeps it open.
    answers.asked.clear();
    answers.answers = {Answer::Cancel};
    f.close();
    EXPECT_TRUE(f.isVisible());
    // Yes with a valid entry saves and closes.
    f.txtName->setText(QStringLiteral("Jewellers"));
    answers.answers = {Answer::Yes};
    f.close();
    // The closed window is deleted by a posted event. It is delivered here by hand, since the test
    // does not return to an event loop before it checks w.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "the window is deleted when it closes";
    EXPECT_EQ(bandName(QStringLiteral("J")).toString(), QStringLiteral("Jewellers"));
}

// A second bands window reads the shared bands again at its opening: the
// first window's band being added stays its row and is saved; the second
// window adds its own afterwards.
TEST_P(PriceBandsTest, ASecondWindowLeavesTheBandTheFirstIsAdding)
{
    frmProductPriceBands& first = open();
    typeNew(QStringLiteral("H"), QStringLiteral("Hotels"));
    // The next open() makes w point to the new window, so the first one is kept aside. A QPointer
    // turns null by itself should the window be deleted.
    const QPointer<frmProductPriceBands> firstWindow = w;
    frmProductPriceBands& second = open();
    EXPECT_EQ(second.mode(), frmListEdit::ViewMode);
    // currentCode() reads the list through w, so w has to point to the first window for the checks
    // that follow.
    w = firstWindow;
    first.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(first.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(bandName(QStringLiteral("H")).toString(), QStringLiteral("Hotels"));
    EXPECT_EQ(currentCode(), QStringLiteral("H"));
    delete firstWindow.data();
    // typeNew works on w and not on a reference, so the second window has to be put there before
    // it adds its band.
    w = &second;
    typeNew(QStringLiteral("I"), QStringLiteral("Inns"));
    second.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(bandName(QStringLiteral("I")).toString(), QStringLiteral("Inns"));
    EXPECT_EQ(bandName(QStringLiteral("H")).toString(), QStringLiteral("Hotels"));
    EXPECT_EQ(bandCount(), 6);
}

TEST_P(PriceBandsTest, ClosePromptNoDiscards)
{
    frmProductPriceBands& f = open();
    select(QStringLiteral("B"));
    f.cmdEdit_Click();
    f.txtName->setText(QStringLiteral("not kept"));
    answers.answers = {Answer::No};
    f.close();
    // The deletion is posted, so w would still be set without this call.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(bandName(QStringLiteral("B")).toString(), QStringLiteral("Trade"));
}

TEST_P(PriceBandsTest, TwoConnectionsRenameOneBandLastOneWins)
{
    frmProductPriceBands& f = open();
    select(QStringLiteral("D"));
    // The window enters editing before the other connection writes, so it still holds the old name
    // when it saves.
    f.cmdEdit_Click();
    auto other = session->core().openOther();
    other->Execute(QStringLiteral("UPDATE KVN.Product_Price_Bands SET Band_Name = 'Export (other)' "
                                  "WHERE Company = '001' AND Price_Band = 'D'"));
    f.txtName->setText(QStringLiteral("Export (window)"));
    f.cmdSave_Click();
    // The save goes through without a prompt: a name changed by someone else in the meantime is
    // overwritten, not reported.
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(bandName(QStringLiteral("D")).toString(), QStringLiteral("Export (window)"));
    // And the other way round: the other connection saves last.
    other->Execute(QStringLiteral("UPDATE KVN.Product_Price_Bands SET Band_Name = 'Export (last)' "
                                  "WHERE Company = '001' AND Price_Band = 'D'"));
    f.RefreshList(false, false);
    // The refresh keeps D as the current row and fills the name box from the table again.
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Export (last)"));
}

TEST_P(PriceBandsTest, PriceBandsScreenshot)
{
    // One backend is enough, as each run would write to the same picture file.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmProductPriceBands& f = open();
    select(QStringLiteral("B"));
    QApplication::processEvents();
    // An empty result is taken as success; any text returned would appear in the failure message.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("customers/price-bands.png")), QString());
}

// TEST_P just defines the tests. They run once they are instantiated, here with a Backend as the
// value of GetParam().
LDX_INSTANTIATE_ON_BACKENDS(PriceBandsTest);

// A hostile band name typed into the name box of a new and of an edited
// band: the row holds it as typed (cut to the box's 50 characters), the
// reopened list and name box show it, and the other bands keep theirs.
class PriceBandHostileNames : public PriceBandsFixture<std::tuple<Backend, ldxtest::HostileText>> {};

// The test runs for an existing band C and then for a new band Z, so the text travels through both
// an update and an insert.
TEST_P(PriceBandHostileNames, AddAndEditStoreTheTypedName)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    // The expected value is worked out for a limit of 50 characters, the length of the name box,
    // so a longer text is compared in its cut form.
    const QString stored = c.Stored(50);
    // This takes a snapshot of everything the save must leave alone: the band count at index 0,
    // the names of the demo bands except the one under test, and the name of A in company 002. A
    // name that affected more than its own row would show up as a difference.
    auto others = [&](const QString& code) {
        QStringList out{QString::number(bandCount())};
        for (const char* other : {"A", "B", "C", "D"})
            if (code != QLatin1String(other))
                out << bandName(QLatin1String(other)).toString();
        out << bandName(QStringLiteral("A"), "002").toString();
        return out;
    };
    for (const QString& code : {QStringLiteral("C"), QStringLiteral("Z")}) {
        SCOPED_TRACE(code.toStdString());
        frmProductPriceBands& f = open();
        QStringList before = others(code);
        if (code == QStringLiteral("Z")) {
            typeNew(code, QString());
            // Adding Z raises the count by one, so the expected snapshot is adjusted from 4 to 5.
            // Renaming C leaves it as it was.
            before[0] = QString::number(before[0].toInt() + 1);
        } else {
            select(code);
            f.cmdEdit_Click();
            ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
        }
        ldxtest::TypeHostile(f.txtName, c.For(50));
        // The box is checked before the save, so a text changed while typing is told apart from
        // one changed on its way through the database.
        EXPECT_EQ(f.txtName->text(), stored);
        f.cmdSave_Click();
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
        EXPECT_EQ(bandName(code).toString(), stored);
        EXPECT_EQ(others(code), before) << "the other bands keep their names";
        // A new window has to read the name from the database. The old one might still show what
        // was typed.
        delete w.data();
        open();
        select(code);
        EXPECT_EQ(w->txtName->text(), stored);
        EXPECT_EQ(w->fgData->textMatrix(w->fgData->row(), w->fgData->colIndex(QStringLiteral("Band_Name"))), stored);
        // Each pass ends without a window, so the next code starts with a newly opened one.
        delete w.data();
    }
}

LDX_INSTANTIATE_HOSTILE(PriceBandHostileNames);

} // namespace
