// The frame of the returns window: tasks and steps, the empty records of a
// new return, the buttons, the close questions, activation, captions, the
// summary strip, the binding source's fields and the document source.

#include "ReturnsFixture.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqFrameEx.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "platform/base/LdxError.h"
#include "core/modDatabase.h"
#include "core/modSession.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "returns/clsSalesReturnLines.h"
#include "services/clsLanguage.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace returnstest;

// Each TEST_P below runs once for each database backend, and GetParam() hands that backend to the
// test's SalesSession. The session is declared before the window everywhere, so the window is
// destroyed first, while its database is still there.
class SalesReturnsWindow : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesReturnsWindow);

using salestest::prompts;

TEST_P(SalesReturnsWindow, LoadShowsTheTwoTasksAndTheFirstTaskPreparesTheCustomerStep)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    w.Form_Load();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Returns - New"));
    // After loading, only the two top-level tasks can be seen. The two steps are already in the
    // task list, since their state can be looked up, but they stay invisible until the task they
    // belong to is clicked.
    EXPECT_EQ(taskState(w, "NewReturn"), tsMenuItem);
    EXPECT_EQ(taskState(w, "ReturnWho"), tsNotVisible);
    EXPECT_EQ(taskState(w, "ReturnWhat"), tsNotVisible);
    EXPECT_EQ(taskState(w, "Enquiry"), tsMenuItem);
    EXPECT_EQ(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn"))->Caption(), QStringLiteral("New Sales Return"));
    EXPECT_EQ(w.tasksSideBar->tasks()->Item(QStringLiteral("Enquiry"))->Caption(), QStringLiteral("Returns Enquiry"));
    EXPECT_TRUE(w.fraxReturn->isHidden());
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("Cancel"));

    // Clicking the task does more than move a marker: it shows the frame, makes ReturnWho the
    // current step and prepares its record. ReturnWhat becomes visible but inactive, which agrees
    // with StepReady answering false for it further down.
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWho"));
    EXPECT_EQ(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn"))->BulletType(), tbtDown);
    EXPECT_EQ(taskState(w, "NewReturn"), tsActiveItem);
    EXPECT_EQ(taskState(w, "ReturnWho"), tsActiveItem);
    EXPECT_EQ(taskState(w, "ReturnWhat"), tsInactive);
    EXPECT_FALSE(w.fraxReturn->isHidden());
    EXPECT_FALSE(w.fraxReturnWho->isHidden());
    EXPECT_TRUE(w.fraxReturnWhat->isHidden());
    EXPECT_FALSE(w.cmdBack->isEnabled());
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Next >"));
    // An empty header record in adding mode, read with a condition never true.
    ASSERT_TRUE(w.dbsReturn->Recordset());
    EXPECT_EQ(w.dbsReturn->EditMode(), ado::adEditAdd);
    // Counting the traced statement shows that the empty record is read exactly once across
    // Form_Load and TaskClick together.
    EXPECT_EQ(s.traced(QStringLiteral("Select * From KVN.Returns Where 1=2")).size(), 1);
    // No customer has been chosen yet, so the three dropdowns must be locked in both ways,
    // disabled and read-only. The object name in the failure text tells which of them broke the
    // rule.
    for (ZqDropdown* dd : {w.zqddDeliveryAddress, w.zqddOrderNo, w.zqddInvoiceNo}) {
        EXPECT_FALSE(dd->isEnabledFlag()) << dd->objectName().toStdString();
        EXPECT_TRUE(dd->ReadOnly()) << dd->objectName().toStdString();
    }
    // The values are turned into Money first, so the comparison is between amounts and not between
    // variant types.
    for (ZqNumber* n : {w.zqnoTotalValue, w.zqnoFreightCost, w.zqnoInvoiceNet, w.zqnoVAT, w.zqnoInvoiceTotal})
        EXPECT_EQ(Money::fromVariant(n->Value()), Money()) << n->objectName().toStdString();
    EXPECT_TRUE(w.StepReady(QStringLiteral("ReturnWho")));
    EXPECT_FALSE(w.StepReady(QStringLiteral("ReturnWhat")));
    // The answerer records each prompt, so an empty list proves that loading and preparing the
    // first step ran without a question or message.
    EXPECT_TRUE(s.answerer.asked.empty());
}

TEST_P(SalesReturnsWindow, NextPreparesTheProductsStepOnceAndBackReturnsWithoutChecks)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // The delivery is written before the window exists, so it is there whenever the window reads
    // what the customer has received.
    addDelivery(s, {.lines = {{"DSK-STAPLES", "4"}}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
    // The step left behind becomes a menu item and not an inactive one, which keeps it clickable;
    // the task clicks at the end of this test depend on that.
    EXPECT_EQ(taskState(w, "ReturnWho"), tsMenuItem);
    EXPECT_EQ(taskState(w, "ReturnWhat"), tsActiveItem);
    EXPECT_TRUE(w.fraxReturnWho->isHidden());
    EXPECT_FALSE(w.fraxReturnWhat->isHidden());
    EXPECT_TRUE(w.cmdBack->isEnabled());
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Finish"));
    EXPECT_EQ(s.traced(QStringLiteral("Select * From KVN.Return_Lines Where 1=2")).size(), 1);
    ASSERT_TRUE(w.mrsReturnLines);
    ASSERT_TRUE(w.CalcVAT);
    EXPECT_EQ(w.fgProductsReturned->cols(), 26);
    // This trace text serves as evidence that the customer step's checks ran. The count goes 1
    // after the first Next, still 1 after Back, and 2 after the second Next.
    EXPECT_EQ(s.traced(QStringLiteral(": VS - ReturnWho")).size(), 1);

    w.cmdBack_Click();
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWho"));
    EXPECT_EQ(taskState(w, "ReturnWhat"), tsMenuItem);
    EXPECT_EQ(w.cmdNext->text(), QStringLiteral("&Next >"));
    EXPECT_EQ(s.traced(QStringLiteral(": VS - ReturnWho")).size(), 1); // Back checks nothing
    w.cmdNext_Click();
    EXPECT_EQ(s.traced(QStringLiteral(": VS - ReturnWho")).size(), 2);
    // A second read here would mean that going back and forth replaced the lines recordset with a
    // new empty one, so entering the step again has to reuse the first.
    EXPECT_EQ(s.traced(QStringLiteral("Select * From KVN.Return_Lines Where 1=2")).size(), 1); // prepared once
    // The Products task leads there as well, the Customer task back.
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("ReturnWho")));
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWho"));
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("ReturnWhat")));
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
}

TEST_P(SalesReturnsWindow, ViewerHasNoEnquiryTaskAClosingButtonAndNoFinish)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    // Mode 1 makes the window a viewer. It is set before Form_Load because the load already
    // decides on the task list and the Cancel button's text, both checked straight afterwards.
    SalesReturnTestAccess(w).setEditMode(1);
    w.Form_Load();
    // The task collection counts from 1, so the loop includes Count() itself. It walks all the
    // keys because the point is that none of them is Enquiry.
    for (int i = 1; i <= w.tasksSideBar->tasks()->Count(); ++i)
        EXPECT_NE(w.tasksSideBar->tasks()->Item(i)->Key(), QStringLiteral("Enquiry"));
    EXPECT_EQ(w.cmdCancel->text(), QStringLiteral("Close"));
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
    // A viewer may page forward from the first step, but Next is disabled on the last one, where
    // it would otherwise finish the return.
    EXPECT_TRUE(w.cmdNext->isEnabled());
    EXPECT_TRUE(w.zqddCustomer->ReadOnly());
    EXPECT_TRUE(w.zqnoFreightCost->ReadOnly());
    // No customer was chosen in this test, yet the step still changes, so a missing customer does
    // not hold a viewer back.
    w.cmdNext_Click();
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
    EXPECT_FALSE(w.cmdNext->isEnabled());
    EXPECT_TRUE(w.cmdAddToReturn->isHidden());
    EXPECT_TRUE(w.fraxProductsAvail->isHidden());
    EXPECT_EQ(w.fgProductsReturned->editable(), 0);
    EXPECT_EQ(w.fgProductsAvail->cols(), 0); // never loaded
    // Changes or not, the viewer closes without a question.
    w.Lines().setChanged(true);
    w.cmdCancel_Click();
    EXPECT_TRUE(w.IsUnloaded());
    EXPECT_TRUE(s.answerer.asked.empty());
}

// The main window's Returns menu, reached by its slot's name.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The call is resolved at run time through Qt's meta-object, so the name and the int parameter
    // must stay exactly as they are; a mismatch would compile and only show as an empty list.
    // Q_OBJECT in a .cpp file is also why the .moc file is included at the end.
    Q_INVOKABLE void mnuReturnsSub_Click(int Index) { menus << Index; }
    QList<int> menus;
};

TEST_P(SalesReturnsWindow, EnquiryTaskOpensTheReturnsEnquiryOfTheMainWindow)
{
    SalesSession s(GetParam());
    MainWindow main;
    modSession::SetMainWindow(&main);
    frmSalesReturns w;
    w.Form_Load();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("Enquiry")));
    // The registration outlives this test while the main window is a local variable, so it is
    // withdrawn before later tests could meet a pointer to a destroyed widget.
    modSession::SetMainWindow(nullptr);
    // One entry with index 2 means one call for that menu item. The current step stays empty
    // because the enquiry is an action and not a step of this window.
    EXPECT_EQ(main.menus, QList<int>{2});
    EXPECT_EQ(w.CurrentStep(), QString());
    EXPECT_TRUE(s.answerer.asked.empty());
}

// --- closing -------------------------------------------------------------------------------------

struct CloseCase {
    // Becomes part of the generated test name, so it may hold only letters, digits and underscores
    // and must be unique among the cases.
    const char* name;
    bool prepared;     // the customer step was shown
    bool changed;      // lines were added or edited
    bool saved;        // the window holds a saved return
    bool byProgram;    // the program unloads the window
    // Replies in the order the prompts appear; left empty where no question is expected.
    std::deque<int> answers;
    const char* asked; // the question, or empty
    // Expected both as the result of the close call and as the window's IsUnloaded() afterwards.
    bool closes;
    const char* then = ""; // the message after the question, or empty
};

// The parameter pairs a backend with a case, so all eight cases run on each backend.
class SalesReturnsClosing : public ::testing::TestWithParam<std::tuple<ldxtest::Backend, CloseCase>> {};

TEST_P(SalesReturnsClosing, CloseBoxAsksOnlyWhenTheReturnChanged)
{
    const auto& [backend, c] = GetParam();
    SalesSession s(backend);
    // QPointer turns null if the window is destroyed elsewhere, and deleting null does nothing, so
    // the delete at the end cannot free the window twice.
    QPointer<frmSalesReturns> w = new frmSalesReturns;
    w->Form_Load();
    if (c.prepared)
        w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
    if (c.saved)
        SalesReturnTestAccess(*w).setReturnNumber(QStringLiteral("000042"));
    // This sets only the flag of the lines. The header record has changes of its own, which is why
    // StepShownOnly expects a question although the flag is false here.
    w->Lines().setChanged(c.changed);
    s.answerer.answers = c.answers;
    // The user's way goes through QWidget::close(), which sends a close event and returns whether
    // it was accepted. The program's way calls Unload() directly and must not ask, even with
    // changes pending.
    const bool closed = c.byProgram ? w->Unload() : w->close();
    EXPECT_EQ(closed, c.closes);
    EXPECT_EQ(w->IsUnloaded(), c.closes);
    // An empty string in the case means that no prompt may appear at all. With a follow-up message
    // two prompts are expected, otherwise one: SavedYesSaveFails first gets the save question and
    // then "Customer is required."
    if (*c.asked) {
        ASSERT_EQ(s.answerer.asked.size(), *c.then ? 2u : 1u) << prompts(s).join(u'|').toStdString();
        EXPECT_EQ(s.answerer.asked[0].prompt, QString::fromUtf8(c.asked));
        if (*c.then)
            EXPECT_EQ(s.answerer.asked[1].prompt, QString::fromUtf8(c.then));
    } else {
        EXPECT_TRUE(s.answerer.asked.empty()) << prompts(s).join(u'|').toStdString();
    }
    // Closing after a question must also clear the changed flag. ByProgram is left out of this
    // check because its question is empty.
    if (c.closes && *c.asked) {
        EXPECT_FALSE(w->Lines().changed());
    }
    delete w;
}


// The two questions read their answers differently: for a new return Yes discards and closes,
// while for a saved one No discards and closes, and Cancel keeps the window. NothingPrepared has
// the changed flag set and still closes silently, because the customer step was never shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesReturnsClosing,
    ::testing::Combine(
        ::testing::ValuesIn(ldxtest::backends()),
        ::testing::Values(
            CloseCase{"NothingPrepared", false, true, false, false, {}, "", true},
            // The customer step's zeroed freight box is an entry of the new record.
            CloseCase{"StepShownOnly", true, false, false, false, {MessageRoutine::Yes},
                      "Are you sure you want to cancel this Return?", true},
            CloseCase{"NewChangedNo", true, true, false, false, {MessageRoutine::No},
                      "Are you sure you want to cancel this Return?", false},
            CloseCase{"NewChangedYes", true, true, false, false, {MessageRoutine::Yes},
                      "Are you sure you want to cancel this Return?", true},
            CloseCase{"ByProgram", true, true, false, true, {}, "", true},
            CloseCase{"SavedCancel", true, true, true, false, {MessageRoutine::Cancel}, "Do you want to save these changes?",
                      false},
            CloseCase{"SavedNo", true, true, true, false, {MessageRoutine::No}, "Do you want to save these changes?", true},
            // The save's checks refuse (no customer chosen): the window stays.
            CloseCase{"SavedYesSaveFails", true, true, true, false, {MessageRoutine::Yes},
                      "Do you want to save these changes?", false, "Customer is required."})),
    [](const auto& info) {
        return ldxtest::backendName(std::get<0>(info.param)) + std::string("_") + std::get<1>(info.param).name;
    });

TEST_P(SalesReturnsWindow, CancelConfirmsOnlyAChangedReturn)
{
    SalesSession s(GetParam());
    {
        // The inner scope destroys this first window before the second one is built, so the two do
        // not share any state of the form.
        frmSalesReturns w;
        w.Form_Load();
        w.Lines().setChanged(false);
        w.cmdCancel_Click();
        EXPECT_TRUE(w.IsUnloaded());
        EXPECT_TRUE(s.answerer.asked.empty());
    }
    frmSalesReturns w;
    newReturn(w);
    w.Lines().setChanged(true);
    // No must leave both the window and the changed flag as they were, so that the second click
    // asks again.
    s.answerer.answers = {MessageRoutine::No};
    w.cmdCancel_Click();
    EXPECT_FALSE(w.IsUnloaded());
    EXPECT_TRUE(w.Lines().changed());
    s.answerer.answers = {MessageRoutine::Yes};
    w.cmdCancel_Click();
    EXPECT_TRUE(w.IsUnloaded());
    EXPECT_FALSE(w.Lines().changed());
    // Exactly two prompts for two clicks also shows that Yes unloads directly, without the close
    // box's differently worded question following it.
    EXPECT_EQ(prompts(s), QStringList(2, QStringLiteral("Are you sure you want to cancel these changes?")));
}

// --- activation ---------------------------------------------------------------------------------

TEST_P(SalesReturnsWindow, FirstActivationWarnsOfAStockCountOnceInANewReturn)
{
    SalesSession s(GetParam());
    // The stock count is entered in the control table before either window loads, so both the new
    // return and the viewer below meet the same state.
    salestest::sql(s, QStringLiteral("UPDATE %1 SET Stock_Count_Status = 1, Stock_Count_Id = 2 WHERE Company = '001'"), "KVN.Control");
    frmSalesReturns w;
    w.Form_Load();
    w.Form_Activate();
    w.Form_Activate();
    // Two activations but one prompt: the warning belongs to the first activation only.
    ASSERT_EQ(s.answerer.asked.size(), 1u);
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Warning: Hannover Branch Stock Count is in progress."));
    EXPECT_TRUE(SalesReturnTestAccess(w).activated());

    frmSalesReturns viewer;
    SalesReturnTestAccess(viewer).setEditMode(1);
    viewer.Form_Load();
    viewer.Form_Activate();
    // The total is still 1, so the viewer added no warning although the stock count is still in
    // progress.
    EXPECT_EQ(s.answerer.asked.size(), 1u);
}

TEST_P(SalesReturnsWindow, SavedReturnOfAnInactiveAccountIsReportedAtEachActivation)
{
    SalesSession s(GetParam());
    for (const int mode : {1, 0}) {
        // Both rounds share one session, so the prompts of the first would otherwise count in the
        // second.
        s.answerer.asked.clear();
        QPointer<frmSalesReturns> w = new frmSalesReturns;
        SalesReturnTestAccess(*w).setEditMode(mode);
        w->Form_Load();
        w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("NewReturn")));
        w->PopulateCustomers(ClosedAccount, false); // set by code: accepted
        SalesReturnTestAccess(*w).setReturnNumber(QStringLiteral("000042"));
        w->Form_Activate();
        // This has to be an ASSERT, because calling back() on an empty container is undefined
        // behaviour.
        ASSERT_FALSE(s.answerer.asked.empty()) << mode;
        EXPECT_EQ(s.answerer.asked.back().prompt, QStringLiteral("The customer account is not active."));
        // The message has different results: mode 0 unloads the window, while the viewer stays
        // open. Only the viewer can therefore be activated again, which brings the count to 2.
        EXPECT_EQ(w->IsUnloaded(), mode == 0);
        if (mode == 1) {
            w->Form_Activate();
            EXPECT_EQ(prompts(s).count(QStringLiteral("The customer account is not active.")), 2);
        }
        delete w;
    }
}

// --- captions and the summary strip ----------------------------------------------------------------

TEST_P(SalesReturnsWindow, SummaryShowsTextsLiterallyAndTheCaptionFollowsTheCustomer)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // The new name holds an ampersand and umlauts on purpose, and is written before the customer
    // is chosen so that the window reads it.
    s.db().exec(QStringLiteral("UPDATE %1 SET Account_Name = 'Müller & Söhne' WHERE G01_DBKey = '001100012000'")
                    .arg(s.db().tableName(QStringLiteral("VOLMAR.KRTG01"))));
    addDelivery(s, {.lines = {{"DSK-STAPLES"}}});
    frmSalesReturns w;
    newReturn(w);
    chooseCustomer(w, Stadtwerke);
    // In a label a single ampersand would mark a shortcut letter and vanish, so the caption
    // doubles it. The dropdown's text, and with it the window title, keep the single one.
    EXPECT_EQ(w.lblSmryCustomer->Caption(), QStringLiteral("Müller && Söhne"));
    EXPECT_EQ(w.lblSmryCustDelivAddress->Caption(), QStringLiteral("Stadtwerke Lüneburg GmbH, Am Alten Eisenwerk 2, 21339 Lüneburg"));
    // The summary strip has one line per entry, so the parts of an address are joined by commas
    // and no line break may remain.
    EXPECT_FALSE(w.lblSmryCustInvoiceAddress->Caption().contains(u'\n'));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Returns - ") + w.zqddCustomer->Text());
    EXPECT_TRUE(w.zqddCustomer->Text().contains(QStringLiteral("Müller & Söhne")));
    // Clearing the customer leaves the plain title "Returns", not the "Returns - New" seen after
    // loading, and also empties the address taken from that customer.
    salestest::userClears(w.zqddCustomer);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Returns"));
    EXPECT_EQ(w.lblSmryCustDelivAddress->Caption(), QString());
    SalesReturnTestAccess(w).setReturnNumber(QStringLiteral("000042"));
    // The number was set through the test access, so the caption is refreshed explicitly. A number
    // then takes the place of the customer and follows a comma instead of a dash.
    w.UpdateSummaryAndCaption();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Returns, 000042"));
}

TEST_P(SalesReturnsWindow, HomeCountryOutsideTheECShowsTaxAndNoVATNumber)
{
    SalesSession s(GetParam());
    for (const char* country : {"DE", "CH"}) {
        salestest::sql(s, QStringLiteral("UPDATE %1 SET Country_Code = '") + QLatin1String(country)
                              + QStringLiteral("' WHERE Company = '001'"),
                       "KVN.Control");
        // A new window is built for each country because these captions and fields are settled
        // while the form loads. DE gives "VAT:" with the registration number showing, CH gives
        // "Tax:" with it hidden.
        frmSalesReturns w;
        w.Form_Load();
        const bool ec = QLatin1String(country) == QLatin1String("DE");
        EXPECT_EQ(w.zlblInfo(30)->Caption(), ec ? QStringLiteral("VAT:") : QStringLiteral("Tax:")) << country;
        EXPECT_EQ(w.zlblInfo(15)->isHidden(), !ec) << country;
        EXPECT_EQ(w.txtCustVATRegNo->isHidden(), !ec) << country;
    }
}

// --- the binding source ---------------------------------------------------------------------------

TEST_P(SalesReturnsWindow, BindingSourceWritesTheFieldsNoControlHolds)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    newReturn(w);
    SalesReturnTestAccess(w).setReturnNumber(QStringLiteral("000077"));
    // The value is passed by copy and returned as the handler leaves it. Getting "typed" back
    // therefore means the handler did not touch the field, and anything else means it supplied its
    // own value.
    auto saved = [&](const char* field, QVariant value = QStringLiteral("typed")) {
        bool cancel = false;
        w.dbsReturn_DataSaveToSource(QString::fromLatin1(field), value, cancel);
        EXPECT_FALSE(cancel);
        return value;
    };
    EXPECT_EQ(modDatabase::NullToString(saved("COMPANY")).trimmed(), QStringLiteral("001"));
    EXPECT_EQ(saved("RETURN_NUMBER").toString(), QStringLiteral("000077"));
    EXPECT_EQ(modDatabase::NullToLong(saved("RETURNED_BY")), 1);
    const QDateTime stamp = saved("RETURN_DATE").toDateTime();
    // The stamp is compared with the database server's clock and not the local one, and five
    // seconds allow for the time between the two readings.
    EXPECT_LT(std::abs(stamp.secsTo(modDatabase::GetServerDateTime())), 5);
    // An empty text is a real result here: the handler replaced "typed" with nothing, as no
    // currency applies to this new record.
    EXPECT_EQ(saved("CURRENCY").toString(), QString());
    EXPECT_EQ(modDatabase::NullToLong(saved("INVOICE_TYPE")), 0);
    EXPECT_EQ(saved("FREIGHT_VAT_RATE").toFloat(), 0.0f);
    // Lower-case names are compared upper-case; the others keep their control's value.
    EXPECT_EQ(saved("return_number").toString(), QStringLiteral("000077"));
    EXPECT_EQ(saved("Cust_Ref").toString(), QStringLiteral("typed"));

    QVariant by = 1;
    // The opposite direction: on reading, the stored user number 1 is shown as that user's
    // QLA_User_Id. The expected text is fetched from the users table directly, so the test does
    // not depend on fixed sample data.
    w.dbsReturn_DataReadFromSource(QStringLiteral("RETURNED_BY"), by, RDR_DisplayData);
    const QString qlaUser = modDatabase::NullToString(
                                s.db().scalar(QStringLiteral("SELECT QLA_User_Id FROM %1 WHERE Company = '001' AND User_Id = 1")
                                                  .arg(s.db().tableName(QStringLiteral("KVN.Users")))))
                                .trimmed();
    EXPECT_EQ(w.lblSmryReturnedBy->Caption(), qlaUser);
    QVariant date = QDateTime(QDate(2026, 3, 9), QTime(14, 5));
    w.dbsReturn_DataReadFromSource(QStringLiteral("RETURN_DATE"), date, RDR_DisplayData);
    // Only the day is looked for, which leaves the date format open. In 9 March 2026, 14:05, "09"
    // can come from nothing but the day when the month is written as 03.
    EXPECT_TRUE(w.lblSmryReturnDate->Caption().contains(QStringLiteral("09"))) << w.lblSmryReturnDate->Caption().toStdString();
    QVariant number = QStringLiteral("000123");
    w.dbsReturn_DataReadFromSource(QStringLiteral("RETURN_NUMBER"), number, RDR_DisplayData);
    // Reading the number updates the window itself and not just a label: 000123 replaces the
    // 000077 set at the start.
    EXPECT_EQ(w.ReturnNumber(), QStringLiteral("000123"));
}

// --- public members ------------------------------------------------------------------------------

TEST_P(SalesReturnsWindow, PublicMembersAndTheDocumentSource)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES"}}});
    salestest::sql(s, QStringLiteral("UPDATE %1 SET Send_Auto_Emails = 1 WHERE Company = '001' AND Account = '1000120'"),
                   "KVN.Customers");
    frmSalesReturns w;
    // The first two digits are split off and the line number is padded to two: 26000101 and 3 give
    // 26, 000101 and 03. This works before Form_Load.
    EXPECT_EQ(w.OrderFormatted(QStringLiteral("26000101"), 3), QStringLiteral("26-000101-03"));
    EXPECT_FALSE(w.CustomerAllowsAutoEmails()); // no customer chosen
    productsStep(w, Stadtwerke);
    // The const interface reference limits the checks below to what a document can reach, and each
    // answer is compared with the window's own member.
    const IDocumentSource& doc = w;
    EXPECT_EQ(doc.Name(), QStringLiteral("frmSalesReturns"));
    EXPECT_EQ(doc.HeaderRecordset(), w.dbsReturn->Recordset());
    EXPECT_EQ(doc.LinesRecordset(), w.mrsReturnLines);
    EXPECT_TRUE(doc.VATRecordset());
    EXPECT_EQ(doc.Widget(), &w);
    EXPECT_EQ(doc.ControlText(IDocumentSource::Control::zqddCustomer), w.zqddCustomer->Text());
    EXPECT_EQ(doc.ControlText(IDocumentSource::Control::txtDeliveryAddress), Works);
    // The account record was dropped by the address choice: it is read again.
    w.ClearCustomerData();
    // The same call returned false before a customer was chosen. True after the clearing shows
    // that the flag comes from the database again and not from a record kept in the window.
    EXPECT_TRUE(w.CustomerAllowsAutoEmails());
    EXPECT_THROW(w.StockLedgerValue(QStringLiteral("DSK-STAPLES"), Money::fromInt(1)), LdxError);
}

} // namespace

#include "test_frmSalesReturns.moc"
