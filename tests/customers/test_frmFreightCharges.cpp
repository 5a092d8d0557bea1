// The Freight Charges window, driven offscreen through its members and the
// scripted answerer on a session of the demo database (company 001 has the
// bands 5, 10, 31.5, 100, 500 and 99999.99 kg; 002 two bands of its own).

#include "ListEditFixture.h"
#include "HostileTexts.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqNumber.h"
#include "customers/frmFreightCharges.h"
#include "customers/modCustomerForms.h"
#include "platform/ado/Connection.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modExcel.h"
#include "DemoUsers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// These are in ascending order and in the plain form that amount() returns, so they can be
// compared directly with weights(). The position matters too: the hostile text test replaces entry
// 1 because "10" stands there.
const QStringList DemoWeights = {"5", "10", "31.5", "100", "500", "99999.99"};

// The parameter type is left open so that tests run per backend and tests run per backend and text
// share the same helpers. The base class depends on Param, so its members are not found by plain
// name inside the template; the using declarations make them visible.
template <class Param>
class FreightChargesFixture : public ldxtest::ListEditFixture<frmFreightCharges, Param> {
public:
    using Base = ldxtest::ListEditFixture<frmFreightCharges, Param>;
    using Base::db, Base::open, Base::session, Base::w, Base::answers, Base::lastPrompt;
    QString table() const { return Base::table("FREIGHT_CHARGES"); }
    // Reads text with a decimal point and comma grouping and returns the plain form, so
    // "99,999.99" and "99999.99" compare equal. Every weight taken from the grid goes through
    // here, which keeps the tests independent of the display format.
    static QString amount(const QString& text) { return Money::fromString(text.trimmed(), u'.', u',').toPlainString(); }
    // The weights of the list in grid order, as amounts.
    QStringList weights() const
    {
        QStringList out;
        // The column is looked up by key, and the loop starts after the fixed rows so that the
        // header is never parsed as an amount. An empty list gives an empty QStringList.
        const int c = w->fgData->colIndex(QStringLiteral("Weight"));
        for (int r = w->fgData->fixedRows(); r < w->fgData->rows(); ++r)
            out << amount(w->fgData->textMatrix(r, c));
        return out;
    }
    QString currentWeight() const
    {
        // A current row inside the fixed rows means that no band is current, and the result is
        // then a null string instead of the header's text.
        const int r = w->fgData->row();
        return r < w->fgData->fixedRows() ? QString()
                                          : amount(w->fgData->textMatrix(r, w->fgData->colIndex(QStringLiteral("Weight"))));
    }
    void select(const QString& weight)
    {
        // weights() starts at the first data row, so the index has to be moved by the fixed rows:
        // "31.5" has index 2 and, below the one header row, is grid row 3. The ASSERT leaves only
        // this helper; the calling test runs on with the row that was current before.
        const int i = weights().indexOf(weight);
        ASSERT_GE(i, 0) << weight.toStdString();
        w->fgData->setRow(w->fgData->fixedRows() + i);
    }
    // The band's two charges ("6.9/16.5"); empty when there is no band.
    QString band(const QString& weight, const char* company = "001")
    {
        // Reads the database and not the grid, so a test can tell what was stored from what is
        // displayed. The weight is bound as Money, which spares the callers from matching the
        // column's number format.
        const QVariant internal = db().scalar(
            QStringLiteral("SELECT FREIGHT_COST_INTERNAL FROM %1 WHERE COMPANY = ? AND WEIGHT = ?").arg(table()),
            {QString::fromLatin1(company), QVariant::fromValue(Money::fromString(weight))});
        // An invalid variant means that no row matched. This is kept apart from a band with
        // charges of zero, which gives "0/0".
        if (!internal.isValid())
            return {};
        const QVariant exported = db().scalar(
            QStringLiteral("SELECT FREIGHT_COST_EXPORT FROM %1 WHERE COMPANY = ? AND WEIGHT = ?").arg(table()),
            {QString::fromLatin1(company), QVariant::fromValue(Money::fromString(weight))});
        return Money::fromVariant(internal).toPlainString() + u'/' + Money::fromVariant(exported).toPlainString();
    }
    int bandCount()
    {
        // Counts company 001 only, so the bands of company 002 never enter the expected numbers.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE COMPANY = '001'").arg(table())).toInt();
    }
    static void enter(ZqNumber* box, const char* value)
    {
        // Sets the value directly, without key handling or focus. Tests about what a user can type
        // use typeKeys() instead.
        box->setValue(QVariant::fromValue(Money::fromString(QString::fromLatin1(value))));
    }
    void typeNew(const char* weight, const char* internal, const char* exported)
    {
        // Leaves the window in adding mode with nothing saved; the caller finishes with
        // cmdSave_Click() or cmdCancel_Click(). If the mode is wrong, the ASSERT returns before
        // any box is filled.
        w->cmdAdd_Click();
        ASSERT_EQ(w->mode(), frmListEdit::AddingMode);
        enter(w->zqnoWeight, weight);
        enter(w->zqnoInternal, internal);
        enter(w->zqnoExport, exported);
    }
    // The check for an empty list is needed because back() on an empty container is undefined, and
    // this is also called to build failure messages when no prompt is expected.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // The grid's three columns with captions, widths and formats, the rest hidden.
    void expectLayout() const
    {
        const FlexGrid& g = *w->fgData;
        const char* keys[] = {"weight", "freight_cost_internal", "freight_cost_export"};
        const char* captions[] = {"Under Kg", "Inland", "Export"};
        // Works in units of a fifteenth of a pixel and shares the remaining width equally among
        // the three columns. With a grid 402 pixels wide, (6030 - 330) / 3 is 1900.
        const int width = (g.width() * 15 - 330) / 3;
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            // The key is lowered first, so the check does not depend on the case in which the
            // column names arrive.
            EXPECT_EQ(g.colKey(c).toLower(), QLatin1String(keys[c]));
            EXPECT_EQ(g.textMatrix(0, c), QLatin1String(captions[c]));
            EXPECT_EQ(g.colFormat(c), QStringLiteral("###,###,##0.00"));
            EXPECT_EQ(g.colAlignment(c), int(FlexGrid::AlignRightCenter));
            EXPECT_FALSE(g.colHidden(c));
            // Adding 7 before the division rounds to the nearest pixel instead of cutting off:
            // 1900 gives 1907 / 15 = 127, where 1900 / 15 would give 126.
            EXPECT_EQ(g.colWidth(c), (width + 7) / 15);
        }
        for (int c = 3; c < g.cols(); ++c)
            EXPECT_TRUE(g.colHidden(c)) << g.colKey(c).toStdString();
    }
    // Keys to the focused widget, as the user types them.
    static void typeKeys(const QString& text)
    {
        // The focus widget is asked for again at each key, so the text follows the focus if a key
        // moves it. The text has to be Latin-1, because toLatin1() turns any other character into
        // 0.
        for (const QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }

};

using FreightChargesTest = FreightChargesFixture<Backend>;

TEST_P(FreightChargesTest, LoadListsTheCompanysBandsByWeightInThreeColumns)
{
    frmFreightCharges& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Freight Charges"));
    EXPECT_EQ(f.LDXFormHeader->CaptionLeft(), QStringLiteral("Freight Charges"));
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QString());
    EXPECT_EQ(weights(), DemoWeights) << "company 002's bands are not listed";
    EXPECT_EQ(currentWeight(), QStringLiteral("5"));
    FlexGrid& g = *f.fgData;
    expectLayout();
    // Row 0 is the header, so the sixth band is in row 6. textDisplay() gives the formatted text,
    // while weights() compares plain amounts.
    EXPECT_EQ(g.textDisplay(6, 0), QStringLiteral("99,999.99"));
    // Row 3 is the 31.5 kg band, whose stored charge of 14.5 is shown with two decimals.
    EXPECT_EQ(g.textDisplay(3, 1), QStringLiteral("14.50"));
    EXPECT_EQ(f.lblUnderKg->text(), QStringLiteral("Under Kg:"));
    EXPECT_EQ(f.ListGrid->SortCol(), 0);
    EXPECT_EQ(f.ListGrid->SortOrder(), 1);
    // The number boxes show the current band.
    EXPECT_EQ(Money::fromVariant(f.zqnoInternal->Value()).toPlainString(), QStringLiteral("6.9"));
    EXPECT_TRUE(session->core().traceLines().filter(QStringLiteral("FREIGHT_CHARGES WHERE")).size() >= 1);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(f.ListGrid->KeyKind(), clsListGrid::DecimalKey);
}

// A band typed and saved, an edit and an addition cancelled: the grid keeps
// its layout after every step, and "7.5" typed over the boxes' 0.00 is 7.5.
TEST_P(FreightChargesTest, TypedBandAndCancelledEditsKeepTheGridsLayout)
{
    frmFreightCharges& f = open();
    // The keys below go to QApplication::focusWidget(), which is only set while a window of the
    // application is active.
    QApplication::setActiveWindow(&f);
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    QApplication::processEvents();
    // Stops here if the focus is elsewhere, since all the typing that follows would land in the
    // wrong widget. The focus is held by a child inside the number box, hence isAncestorOf().
    ASSERT_TRUE(f.zqnoWeight->isAncestorOf(QApplication::focusWidget()));
    // A click into the selected "0.00" puts the cursor before it.
    QTest::mouseClick(QApplication::focusWidget(), Qt::LeftButton, {}, QPoint(3, 5));
    typeKeys(QStringLiteral("7.5"));
    // Tab takes the entry from the weight to the inland charge and then to the export charge, so
    // this test also depends on the tab order of the three boxes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeKeys(QStringLiteral("3.25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    typeKeys(QStringLiteral("9"));
    QTest::mouseClick(f.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(band(QStringLiteral("7.5")), QStringLiteral("3.25/9"));
    EXPECT_EQ(currentWeight(), QStringLiteral("7.5"));
    expectLayout();
    // The stored 7.5 is displayed as 7.50, which shows that the column format survived the reload
    // after the save.
    EXPECT_EQ(f.fgData->textDisplay(f.fgData->row(), 0), QStringLiteral("7.50"));
    // An edit cancelled.
    QTest::mouseClick(f.cmdEdit, Qt::LeftButton);
    // Typed without a click into a box first: Edit itself has to put the focus into one. Cancel
    // must then drop the 4, so the stored band remains 3.25/9.
    typeKeys(QStringLiteral("4"));
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    expectLayout();
    EXPECT_EQ(band(QStringLiteral("7.5")), QStringLiteral("3.25/9"));
    // An addition cancelled.
    QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    QTest::mouseClick(f.cmdCancel, Qt::LeftButton);
    expectLayout();
    // The first data row is still the 5 kg band, because 7.5 sorts after it.
    EXPECT_EQ(f.fgData->textDisplay(f.fgData->fixedRows(), 1), QStringLiteral("6.90"));
}

// The button states of the window, one row per state.
TEST_P(FreightChargesTest, ButtonStatesFollowTheStateTable)
{
    // The cases fill this by position, so the order of the members must not change. True for
    // weight and charges means that the box can be edited, the opposite of ReadOnly(). A null
    // defaultButton skips the check of the default button.
    struct Controls {
        bool grid, add, edit, del, exp, close, save, cancel, weight, charges;
        QPushButton* frmListEdit::*defaultButton;
    };
    // An empty function is skipped. The before step runs after the sign-in as ADM, so it can
    // change the data or sign in another user before the window reads either.
    struct Case {
        const char* state;
        std::function<void(FreightChargesTest&)> before; // before the window opens
        std::function<void(frmFreightCharges&)> action;  // after
        Controls on;
    } cases[] = {
        {"browse with rows", {}, {}, {true, true, true, true, true, true, false, false, false, false, &frmListEdit::cmdEdit}},
        {"browse, no rows",
         [](FreightChargesTest& t) { t.db().exec(QStringLiteral("DELETE FROM %1 WHERE COMPANY = '001'").arg(t.table())); },
         {},
         {true, true, false, false, true, true, false, false, false, false, &frmListEdit::cmdAdd}},
        {"browse, read-only", [](FreightChargesTest& t) { t.session->SignIn(LHO, 3); }, {},
         {true, false, false, false, true, true, false, false, false, false, nullptr}},
        {"adding", {}, [](frmFreightCharges& f) { f.cmdAdd_Click(); },
         {false, false, false, false, false, false, true, true, true, true, &frmListEdit::cmdSave}},
        {"editing", {}, [](frmFreightCharges& f) { f.cmdEdit_Click(); },
         {false, false, false, false, false, false, true, true, false, true, &frmListEdit::cmdSave}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case gets a new session, so rows deleted by one case are not missing in the next.
        // The old one is destroyed before the new one is built, so the two never exist together.
        session.reset();
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        if (c.before)
            c.before(*this);
        frmFreightCharges& f = open();
        if (c.action)
            c.action(f);
        const Controls& e = c.on;
        EXPECT_EQ(f.fgData->isEnabled(), e.grid);
        EXPECT_EQ(f.cmdAdd->isEnabled(), e.add);
        EXPECT_EQ(f.cmdEdit->isEnabled(), e.edit);
        EXPECT_EQ(f.cmdDelete->isEnabled(), e.del);
        EXPECT_EQ(f.cmdExport->isEnabled(), e.exp);
        EXPECT_EQ(f.cmdClose->isEnabled(), e.close);
        EXPECT_EQ(f.cmdSave->isEnabled(), e.save);
        EXPECT_EQ(f.cmdCancel->isEnabled(), e.cancel);
        EXPECT_EQ(!f.zqnoWeight->ReadOnly(), e.weight);
        EXPECT_EQ(!f.zqnoInternal->ReadOnly(), e.charges);
        EXPECT_EQ(!f.zqnoExport->ReadOnly(), e.charges);
        if (e.defaultButton)
            EXPECT_TRUE((f.*e.defaultButton)->isDefault()) << (f.*e.defaultButton)->objectName().toStdString();
        if (e.save) {
            // Compares a truth value with e.weight: when adding, the focus must be in the weight
            // box; when editing, it must be outside, since the weight is read-only then.
            EXPECT_EQ(QApplication::focusWidget() == f.zqnoWeight || f.zqnoWeight->isAncestorOf(QApplication::focusWidget()),
                      e.weight)
                << "adding: the weight first; editing: the inland charge";
            // Escape is Cancel while editing.
            QTest::keyClick(&f, Qt::Key_Escape);
            EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
        }
        // The window has to go before the next round replaces the session it was opened on.
        delete w.data();
    }
}

TEST_P(FreightChargesTest, AddingAnExistingWeightIsRefusedAndTheEntryStays)
{
    frmFreightCharges& f = open();
    typeNew("31.5", "20", "50");
    f.cmdSave_Click();
    // An ASSERT, because the lines below read the last entry of the list.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Charges have already been setup for this Weight."));
    // The mask keeps only the icon bits of the message box style, so the choice of buttons does
    // not affect the comparison; 48 is 0x30, the exclamation icon.
    EXPECT_EQ(answers.asked.back().style & 0x70, 48) << "exclamation";
    EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
    EXPECT_TRUE(f.cmdSave->isEnabled());
    EXPECT_TRUE(QApplication::focusWidget() == f.zqnoWeight || f.zqnoWeight->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(Money::fromVariant(f.zqnoWeight->Value()).toPlainString(), QStringLiteral("31.5"));
    EXPECT_EQ(Money::fromVariant(f.zqnoInternal->Value()).toPlainString(), QStringLiteral("20"));
    EXPECT_EQ(band(QStringLiteral("31.5")), QStringLiteral("14.5/42")) << "the stored band is untouched";
    EXPECT_EQ(bandCount(), 6);
    // Corrected, it saves.
    answers.asked.clear();
    // Only the weight is changed. The charges 20 and 50 have to come from the refused entry, which
    // proves that the boxes were not reset.
    enter(f.zqnoWeight, "32");
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(band(QStringLiteral("32")), QStringLiteral("20/50"));
    EXPECT_EQ(band(QStringLiteral("32"), "002"), QString());
}

TEST_P(FreightChargesTest, SaveMakesTheSavedBandCurrent)
{
    frmFreightCharges& f = open();
    // The three weights land in different places of the sorted list: 0 before all others, 42.25
    // between 31.5 and 100, and 250 between 100 and 500.
    struct Case {
        const char* weight;
        const char* internal;
        const char* exported;
    } cases[] = {{"0", "3.5", "9"}, {"42.25", "19.9", "55"}, {"250", "60", "150.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        // Starts each round from a band other than the one to be saved, so the check of the
        // current weight cannot pass merely because the row never moved.
        select(QStringLiteral("100"));
        f.cmdAdd_Click();
        // A new band starts at 0, 0 and 0.
        EXPECT_EQ(Money::fromVariant(f.zqnoWeight->Value()).toPlainString(), QStringLiteral("0"));
        EXPECT_EQ(Money::fromVariant(f.zqnoExport->Value()).toPlainString(), QStringLiteral("0"));
        enter(f.zqnoWeight, c.weight);
        enter(f.zqnoInternal, c.internal);
        enter(f.zqnoExport, c.exported);
        f.cmdSave_Click();
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
        EXPECT_EQ(band(QLatin1String(c.weight)), QString(amount(QLatin1String(c.internal)) + u'/' + amount(QLatin1String(c.exported))));
        EXPECT_EQ(currentWeight(), amount(QLatin1String(c.weight))) << "the saved band is current";
        EXPECT_TRUE(weights().contains(amount(QLatin1String(c.weight))));
    }
    EXPECT_EQ(weights().first(), QStringLiteral("0"));
    // Each of the three saves has to read the list again, so at least three such lines are in the
    // trace.
    EXPECT_TRUE(session->core().traceLines().filter(QStringLiteral("Requery rs: frmFreightCharges.dbsData.Recordset")).size() >= 3);
    // Editing keeps the weight and the row.
    select(QStringLiteral("10"));
    f.cmdEdit_Click();
    ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
    // Only the export charge is changed; the expected 8.9 is the inland charge already stored.
    enter(f.zqnoExport, "26.4");
    f.cmdSave_Click();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(band(QStringLiteral("10")), QStringLiteral("8.9/26.4"));
    EXPECT_EQ(currentWeight(), QStringLiteral("10"));
    // Cancel after Add leaves the list as it was, at the band current before.
    select(QStringLiteral("500"));
    typeNew("777", "1", "2");
    f.cmdCancel_Click();
    EXPECT_EQ(currentWeight(), QStringLiteral("500"));
    EXPECT_EQ(band(QStringLiteral("777")), QString());
    // A new band left at 0, 0 and 0 is no change: Save acts as Cancel.
    f.cmdAdd_Click();
    // The first case above has already stored a band of weight 0. If Save tried to add this one,
    // it would be refused as a duplicate with a prompt, so the empty list of prompts shows that
    // nothing was attempted.
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(currentWeight(), QStringLiteral("500"));
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // The six demo bands and the three saved by the cases; neither 777 nor the untouched entry was
    // added.
    EXPECT_EQ(bandCount(), 9);
}

TEST_P(FreightChargesTest, DeleteOfABandAnotherConnectionChangedIsReportedAndTheListReopens)
{
    frmFreightCharges& f = open();
    // The band is made current before the other connection changes it, so the window still holds
    // the old weight when Delete runs.
    select(QStringLiteral("31.5"));
    auto other = session->core().openOther();
    other->Execute(QStringLiteral("UPDATE KVN.FREIGHT_CHARGES SET WEIGHT = 32 WHERE COMPANY = '001' AND WEIGHT = 31.5"));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    // Two prompts are expected: the question, answered with Yes from the script, and then the
    // failure report.
    ASSERT_EQ(answers.asked.size(), 2u) << lastPrompt().toStdString();
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Are you sure you want to delete this item?"));
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item."))) << lastPrompt().toStdString();
    EXPECT_GT(lastPrompt().size(), QStringLiteral("Unable to delete item.").size() + 4) << "with the conflict's text";
    EXPECT_EQ(band(QStringLiteral("32")), QStringLiteral("14.5/42")) << "nothing deleted";
    // 32 stands where 31.5 was, which only a fresh read of the table can show.
    EXPECT_EQ(weights(), (QStringList{"5", "10", "32", "100", "500", "99999.99"})) << "re-opened";
    EXPECT_EQ(currentWeight(), QStringLiteral("5"));
    EXPECT_FALSE(f.HasPendingChanges());
    // The failed delete must not leave its transaction open, as the same connection goes on being
    // used.
    EXPECT_FALSE(session->core().cn().inTransaction());
    // A band removed by the other connection: the same report.
    select(QStringLiteral("100"));
    other->Execute(QStringLiteral("DELETE FROM KVN.FREIGHT_CHARGES WHERE COMPANY = '001' AND WEIGHT = 100"));
    answers.asked.clear();
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item.")));
    EXPECT_EQ(weights(), (QStringList{"5", "10", "32", "500", "99999.99"}));
}

TEST_P(FreightChargesTest, DeleteReopensByWeightAndTheLastBandLeavesOnlyAdd)
{
    frmFreightCharges& f = open();
    int order = 1;
    // Emitting the signal stands in for a click on a column header. Column 0 is already sorted
    // ascending, so this click reverses it and 99999.99 comes first.
    emit f.fgData->beforeSort(0, order);
    EXPECT_EQ(weights().first(), QStringLiteral("99999.99")) << "the sorted column's click: descending";
    // Leaves the list sorted by the inland charge, so the later check for column 0 proves that the
    // delete restored the order by weight.
    emit f.fgData->beforeSort(1, order);
    EXPECT_EQ(f.ListGrid->SortCol(), 1);
    select(QStringLiteral("500"));
    answers.answers = {Answer::No};
    f.cmdDelete_Click();
    EXPECT_EQ(bandCount(), 6) << "No deletes nothing";
    // Each round scripts one Yes and deletes the current band. The ASSERT on the count also
    // guarantees an end: without it, a delete that fails would repeat forever.
    while (bandCount() > 0) {
        answers.answers = {Answer::Yes};
        const int before = bandCount();
        f.cmdDelete_Click();
        ASSERT_EQ(bandCount(), before - 1) << lastPrompt().toStdString();
        if (bandCount() > 0) {
            EXPECT_EQ(f.ListGrid->SortCol(), 0) << "re-opened by weight";
            // The expected order is built by comparing amounts. Compared as text, "10" would come
            // before "5".
            QStringList sorted = weights();
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
                return Money::fromString(a) < Money::fromString(b);
            });
            EXPECT_EQ(weights(), sorted);
            EXPECT_TRUE(f.cmdEdit->isEnabled());
        }
    }
    EXPECT_TRUE(weights().isEmpty());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
    EXPECT_TRUE(f.cmdAdd->isDefault());
    EXPECT_EQ(band(QStringLiteral("10"), "002"), QStringLiteral("9.5/25")) << "the other company keeps its bands";
}

TEST_P(FreightChargesTest, WithoutRight19TheWindowIsAnEnquiryAndAForcedSaveIsRefused)
{
    {
        session->SignIn(LHO, 3);
        frmFreightCharges& f = open();
        EXPECT_TRUE(f.ReadOnly());
        EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QStringLiteral("Enquiry"));
        EXPECT_EQ(weights(), DemoWeights);
        emit f.fgData->dblClick();
        EXPECT_EQ(f.mode(), frmListEdit::ViewMode) << "a double click does not edit";
        QString exported;
        // Replaces the step that opens the exported workbook with one that notes the file name and
        // reports success, so no outside program starts during the test.
        SetWorkbookOpener([&exported](const QString& file) {
            exported = file;
            return true;
        });
        f.cmdExport_Click();
        EXPECT_FALSE(exported.isEmpty()) << lastPrompt().toStdString();
        delete w.data();
    }
    // The right went away while the window was open: the buttons still show.
    session->SignIn(ADM, 1);
    frmFreightCharges& f = open();
    // Signs in another user while the window stays open. Its buttons keep the state from ADM, so
    // the refusal has to come from a check made when the change is saved.
    session->SignIn(JBE, 2);
    typeNew("60", "30", "70");
    f.cmdSave_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update Freight Charges.")));
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("You do not have the right to make this change.")));
    EXPECT_EQ(band(QStringLiteral("60")), QString());
    // Leaves adding mode, which the refused save kept, so that a band can be selected and deleted.
    f.cmdCancel_Click();
    answers.asked.clear();
    select(QStringLiteral("500"));
    answers.answers = {Answer::Yes};
    f.cmdDelete_Click();
    // One prompt only: the refusal comes without the question whether to delete, unlike the
    // conflict with another connection, which gives two.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to delete item.")));
    EXPECT_EQ(band(QStringLiteral("500")), QStringLiteral("89/240"));
}

// A German session (/Language 1): the caption, the labels, the list headers
// and every button come from the language file.
TEST_P(FreightChargesTest, GermanSessionShowsGermanCaptionsAndButtons)
{
    // The language is loaded before open(), so the window is built with the German texts.
    clsLanguage german;
    german.LanguageInitialise(langGerman, DefaultLanguageFile());
    frmFreightCharges& f = open();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Frachtkosten"));
    EXPECT_EQ(f.lblUnderKg->text(), QStringLiteral("Unter kg:"));
    EXPECT_EQ(f.lblInternal->text(), QStringLiteral("Inland:"));
    // The texts hold umlauts and a sharp s as several bytes in UTF-8, so they are read with
    // fromUtf8(); a Latin-1 conversion would turn each of those letters into two characters.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {f.cmdAdd, "&Neu"}, {f.cmdEdit, "&Bearbeiten"}, {f.cmdDelete, "&L\u00f6schen"}, {f.cmdSave, "Speichern"},
        {f.cmdCancel, "Abbrechen"}, {f.cmdExport, "Exportieren"}, {f.cmdClose, "Schlie\u00dfen"}};
    for (const auto& [button, text] : buttons)
        EXPECT_EQ(button->text(), QString::fromUtf8(text)) << button->objectName().toStdString();
    // Only the caption is translated. The column key stays "Weight", and the helpers that look the
    // column up by key work in either language.
    EXPECT_EQ(f.fgData->textMatrix(0, f.fgData->colIndex(QStringLiteral("Weight"))), QStringLiteral("Unter kg"));
}

TEST_P(FreightChargesTest, FreightChargesScreenshot)
{
    // The test is instantiated for each backend, but one run is enough, and others would write the
    // same file again.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmFreightCharges& f = open();
    select(QStringLiteral("31.5"));
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("customers/freight-charges.png")), QString());
}

// A TEST_P runs only once it is instantiated, so tests added to this suite need no further
// registration.
LDX_INSTANTIATE_ON_BACKENDS(FreightChargesTest);

// Hostile text typed into the number boxes of an edited band: the boxes
// take only what makes a number, and the save stores the boxes' values or
// refuses with a message; the band's weight and the other bands stay.
class FreightHostileTexts : public FreightChargesFixture<std::tuple<Backend, ldxtest::HostileText>> {};

TEST_P(FreightHostileTexts, NumberBoxesTakeOnlyANumber)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    frmFreightCharges& f = open();
    // Takes the charges of all bands in the order of DemoWeights, so entry 1 belongs to the 10 kg
    // band that is edited below.
    QStringList before;
    for (const QString& weight : DemoWeights)
        before << band(weight);
    select(QStringLiteral("10"));
    f.cmdEdit_Click();
    ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
    for (ZqNumber* box : {f.zqnoInternal, f.zqnoExport})
        ldxtest::TypeHostile(box, c.For(12));
    // Read before the save, because the boxes follow the current band afterwards and would no
    // longer show what the typing left in them.
    const QVariant internal = f.zqnoInternal->Value(), exported = f.zqnoExport->Value();
    f.cmdSave_Click();
    if (answers.asked.empty()) {
        // Holds as well when the typing changed nothing, since the boxes then still show the
        // stored charges.
        EXPECT_EQ(band(QStringLiteral("10")),
                  Money::fromVariant(internal).toPlainString() + u'/' + Money::fromVariant(exported).toPlainString());
        // Only the edited band may differ. After a refusal this entry is left alone, so the
        // comparison at the end covers all six bands.
        before[1] = band(QStringLiteral("10"));
    } else {
        EXPECT_FALSE(lastPrompt().isEmpty());
        f.cmdCancel_Click();
    }
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    QStringList after;
    for (const QString& weight : DemoWeights)
        after << band(weight);
    EXPECT_EQ(after, before) << "the weight and the other bands stay";
    // The comparison above looks only at known weights; the count also excludes a band added under
    // some other weight.
    EXPECT_EQ(bandCount(), 6);
}

LDX_INSTANTIATE_HOSTILE(FreightHostileTexts);

} // namespace
