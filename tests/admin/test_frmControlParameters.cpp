// The system parameters window on the demo company 001 (System Type 2, stock
// values posted, schema version 125; ledger 1 customers, ledger 7
// suppliers; freight revenue 4400000 with cost centre 100, expense 5200000
// with cost centre 900), driven through its public members, QTest input,
// the scripted answerer and, on PostgreSQL, a second connection.

#include "DemoUsers.h"
#include "LockWaiter.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "admin/frmControlParameters.h"
#include "admin/modAdminForms.h"
#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "shell/frmMDI.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QSemaphore>
#include <QThread>

#include <functional>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;
using namespace ldxtest::demo_users;

// Base of the window's tests, run once per database backend. setSwitch and setControl change
// tables underneath the program, open() then loads a window that sees them, and stored() and
// cached() tell what a save left in the table and in the program's recordset cache. Prompts
// collect in answers and beeps in a counter; both keep growing until a test clears them.
class ControlParametersTest : public ::testing::TestWithParam<Backend> {
protected:
    // The session comes first because the other steps and the helpers work on its database and
    // signed-in user. Registering the forms is what enables the menu item that
    // TheMenuItemOpensOneSharedWindow triggers.
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(ADM, 1);
        modAdminForms::RegisterAdminForms();
        modAppPublic::SetBeepHandler([this] { ++beeps; });
    }
    // The window goes before the session whose database it uses; deleting it is harmless when it
    // has already closed, since w is then null. The beep handler captures this fixture and has to
    // be removed before the fixture ends.
    void TearDown() override
    {
        delete w.data();
        modAppPublic::SetBeepHandler({});
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QLatin1String(name)); }
    frmControlParameters& open()
    {
        // Without this the window could be filled from recordsets read before a test changed the
        // tables by SQL.
        modGetRS::ClearRecordsetCache();
        // An earlier window is not deleted here, it would just be lost from w. Tests that open
        // several windows delete or close the previous one first.
        w = new frmControlParameters;
        EXPECT_TRUE(w->LoadForm());
        w->show();
        QApplication::processEvents();
        return *w;
    }
    // Changes the table alone. A window that is already open is not told; the new value counts
    // from the next open(), which empties the cache.
    void setSwitch(const char* property, int value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET Value = ? WHERE Company = '001' AND Property = ?").arg(table("KVN.Application")),
                  {value, QLatin1String(property)});
    }
    void setControl(const char* column, const QVariant& value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE Company = '001'").arg(table("KVN.Control"), QLatin1String(column)),
                  {value});
    }
    // Reads the table itself, past the cache. Compare cached(), which asks the recordset the
    // program works with: a difference between the two shows an unsaved or an outdated value.
    QVariant stored(const char* column)
    {
        return db().scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001'").arg(QLatin1String(column), table("KVN.Control")));
    }
    QString storedText(const char* column) { return stored(column).toString().trimmed(); }
    QVariant cached(const char* column)
    {
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Control"));
        // Goes to the first row explicitly, so the result does not depend on where an earlier
        // reader left the recordset.
        rs->MoveFirst();
        return rs->Fields(QLatin1String(column)).Value();
    }
    // A user's click on a subledger box.
    static void click(ZqCheckBox* box) { QTest::mouseClick(box->findChild<QCheckBox*>(), Qt::LeftButton); }
    // Leaves the focused field for the next one (which validates).
    void leaveTo(QWidget* next)
    {
        next->setFocus();
        QApplication::processEvents();
    }
    // Gives an empty string when nothing was asked, so a comparison fails with a readable message
    // and does not read past an empty list.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // Lines of the trace written since the last mark.
    int traceCount(const char* text)
    {
        // Cuts the trace at the mark and counts the lines that contain the text. The mark starts
        // at 0, so a test that never calls markTrace counts from the start of the session.
        return int(session->core().traceLines().mid(traceMark).filter(QLatin1String(text)).size());
    }
    void markTrace() { traceMark = int(session->core().traceLines().size()); }
    // A connection of its own stands for another user's session. The caller has to give up its
    // copies before removing the name again.
    QSqlDatabase secondConnection(const QString& name)
    {
        return QSqlDatabase::database(db().openQtConnection(name));
    }

    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answers;
    // Becomes null as soon as the window is destroyed, which is how the tests check that it
    // closed.
    QPointer<frmControlParameters> w;
    int beeps = 0;
    int traceMark = 0;
    // Released by the holder thread in SaveWaitsForDocumentTransaction once it has the row lock;
    // the main thread waits on it before saving.
    QSemaphore held;
};

// --- loading ---------------------------------------------------------------------------------

TEST_P(ControlParametersTest, LoadMatrixDecidesFieldsButtonsAndHeight)
{
    // The rows hold inputs alone; the expected state is worked out from them below. Editing
    // depends on the user, the product code fields also on the absence of products, the purchasing
    // frames on System Type 2, and the e-invoice box on the schema version.
    struct Case {
        int user;           // ADM holds right 18, KMA not
        bool products;      // the company has products
        int systemType;
        int stockValues;    // "Stock Values Posting"
        bool version125;
    } cases[] = {
        {ADM, true, 2, 1, true},  {ADM, false, 2, 1, true}, {ADM, true, 1, 1, true},  {ADM, true, 2, 0, true},
        {ADM, true, 1, 0, false}, {KMA, false, 2, 1, true}, {KMA, true, 1, 0, false},
    };
    const int fullHeight = Twips::px(frmControlParameters::FullHeightTwips());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " products " << c.products << " type " << c.systemType
                                        << " stock values " << c.stockValues << " version " << c.version125);
        // The table is emptied in each round, so a row without version 125 means no version number
        // at all, not an older one.
        db().exec(QStringLiteral("DELETE FROM %1").arg(table("KVN.VERSION")));
        if (c.version125)
            db().exec(QStringLiteral("INSERT INTO %1 (VERSION_NUMBER) VALUES (125)").arg(table("KVN.VERSION")));
        // The products are parked under company 009 and not deleted, so the end of the round can
        // bring them back for the next row.
        if (!c.products)
            db().exec(QStringLiteral("UPDATE %1 SET Company = '009' WHERE Company = '001'").arg(table("KVN.Products")));
        setSwitch("System Type", c.systemType);
        setSwitch("Stock Values Posting", c.stockValues);
        // The switches were just changed by SQL, so the cache is emptied before the sign-in, not
        // merely before the window opens.
        modGetRS::ClearRecordsetCache();
        session->SignIn(c.user, 1);
        open();
        const bool edit = c.user == ADM;
        EXPECT_EQ(w->mblnEnquiry, !edit);
        EXPECT_EQ(w->LDXFormHeader->CaptionLeft(), QStringLiteral("Control Parameters"));
        EXPECT_EQ(w->LDXFormHeader->CaptionRight(), edit ? QString() : QStringLiteral("Enquiry"));
        EXPECT_EQ(!w->cmdOK->isHidden(), edit);
        EXPECT_EQ(w->cmdCancel->text(), edit ? QStringLiteral("Cancel") : QStringLiteral("Close"));
        EXPECT_EQ(w->cmdCancel->isDefault(), !edit);
        // Both conditions have to hold before the fields open. ADM without products may edit them;
        // ADM with products and KMA without products both find them read-only.
        EXPECT_EQ(w->zqddProdCodeType->ReadOnly(), !(edit && !c.products));
        EXPECT_EQ(w->zqnoProdCodeMax->ReadOnly(), !(edit && !c.products));
        EXPECT_EQ(w->txtVGInv->isReadOnly(), !edit);
        EXPECT_EQ(w->zqddHomeCountry->ReadOnly(), !edit);
        EXPECT_EQ(w->zqchkQLASubledgerCust[2]->isEnabled(), edit);
        EXPECT_TRUE(w->zqnoOrderNo->ReadOnly()) << "counters are display only";
        const bool purchasing = c.systemType == 2;
        for (QWidget* p : std::initializer_list<QWidget*>{w->fraPONo, w->fraPOAddr, w->fraSuppliers, w->fraFreightExp})
            EXPECT_EQ(!p->isHidden(), purchasing) << p->objectName().toStdString();
        // GRNI needs purchasing and posted stock values, cost of sales just the latter. System
        // Type 1 with stock values therefore hides the first and shows the second.
        EXPECT_EQ(!w->txtVGGRNI->isHidden(), purchasing && c.stockValues == 1);
        EXPECT_EQ(!w->txtVGCOS->isHidden(), c.stockValues == 1);
        // The height follows the System Type alone; hiding the voucher groups when stock values
        // are off does not shorten the window.
        EXPECT_EQ(w->height(), purchasing ? fullHeight : fullHeight - Twips::px(1560));
        // The buttons have to move up with the lower edge, or OK would be cut off in the shorter
        // window.
        EXPECT_EQ(w->cmdOK->geometry().bottom() < w->height(), true);
        EXPECT_GT(w->cmdCancel->y(), w->tabData->geometry().bottom());
        // A hidden box still reports its position, so GRNI's place can serve as the mark here.
        if (c.stockValues == 0)
            EXPECT_LT(w->txtVGOther->y(), w->txtVGGRNI->y()) << "other movements moved up";
        EXPECT_EQ(!w->chkZugferd->isHidden(), c.version125);
        // Hiding the box is not enough: with an empty DataField it is also cut off from the
        // column.
        EXPECT_EQ(w->chkZugferd->property("DataField").toString().isEmpty(), !c.version125);
        // Has to happen before the next round, because open() overwrites w.
        delete w.data();
        if (!c.products)
            db().exec(QStringLiteral("UPDATE %1 SET Company = '001' WHERE Company = '009'").arg(table("KVN.Products")));
    }
}

TEST_P(ControlParametersTest, ListsCaptionsAndTracedQueries)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Control Parameters"));
    EXPECT_EQ(w->tabData->count(), 3);
    EXPECT_EQ(w->tabData->tabText(0), QStringLiteral("LDX System Parameters"));
    EXPECT_EQ(w->tabData->tabText(1), QStringLiteral("QLA Bookkeeping"));
    EXPECT_EQ(w->tabData->tabText(2), QStringLiteral("Documents"));
    // No "XE" among the countries; the demo's home country is shown.
    ASSERT_TRUE(w->zqddHomeCountry->RowSourceRecordset());
    // The clone has a position of its own, so walking it does not move the dropdown's list. A
    // clone does not take over the filter, which is therefore set again; otherwise rows the list
    // hides would be counted.
    ado::RecordsetPtr countries = w->zqddHomeCountry->RowSourceRecordset()->Clone();
    countries->setFilter(w->zqddHomeCountry->RowSourceRecordset()->Filter());
    int xe = 0;
    for (countries->MoveFirst(); !countries->Eof(); countries->MoveNext())
        xe += countries->Fields(QStringLiteral("Code")).Value().toString() == u"XE" ? 1 : 0;
    EXPECT_EQ(xe, 0);
    // Guards the check above, which an empty list would pass as well.
    EXPECT_GT(w->zqddHomeCountry->ListCount(), 0);
    EXPECT_EQ(w->zqddHomeCountry->BoundValue().toString().trimmed(), QStringLiteral("DE"));
    EXPECT_EQ(w->txtCurrency->text(), QStringLiteral("EUR"));
    // The company's cost centres, projects and credit types.
    for (ZqDropdown* cc : {w->zqddCCC, w->zqddFreightRevenueCC, w->zqddFreightExpenseCC})
        EXPECT_EQ(cc->ListCount(), 5);
    for (ZqDropdown* p : {w->zqddFreightRevenueProject, w->zqddFreightExpenseProject})
        EXPECT_EQ(p->ListCount(), 4);
    EXPECT_EQ(w->zqddCreditHoldCreditType->ListCount(), 3);
    EXPECT_EQ(w->zqddCreditHoldCreditType->BoundValue().toString().trimmed(), QStringLiteral("99"));
    EXPECT_FALSE(w->zqddCreditHoldCreditType->ReadOnly());
    EXPECT_EQ(w->zqddCCRule->ListCount(), 3);
    EXPECT_EQ(w->zqddPayTerms->ListCount(), 3);
    EXPECT_EQ(w->zqddFreightRevenueCC->BoundValue().toString().trimmed(), QStringLiteral("100"));
    EXPECT_EQ(w->txtFreightRevenueAccountName->text(), QStringLiteral("Freight Revenue"));
    EXPECT_EQ(w->txtFreightExpenseAccountName->text(), QStringLiteral("Freight Expense"));
    // Counters with their leading zeros.
    EXPECT_EQ(w->zqnoInvoiceNo->DisplayText(), QStringLiteral("000000"));
    EXPECT_EQ(w->zqnoOrderNo->DisplayText(), QStringLiteral("26000000"));
    // Three dropdowns show cost centres and two show projects, yet one query for each list is
    // expected: the recordset is shared. The mark is still 0 here, so the sign-in's part of the
    // trace is included.
    EXPECT_EQ(traceCount("frmControlParameters: Select Cost_Centre_Title, Cost_Centre From"), 1);
    EXPECT_EQ(traceCount("frmControlParameters: Select Project_Title, Project_Code From"), 1);
    EXPECT_EQ(traceCount("frmControlParameters: Select T51_CREDIT_TYPE, T51_DESCRIPTION From"), 1);
    // The payment-terms list follows its label.
    EXPECT_GT(w->zqddPayTerms->x(), w->lblPayTerms[0]->geometry().right());
    EXPECT_LT(w->lblPayTerms[1]->geometry().right(), w->txtPayTermsLit->x());
    delete w.data();

    // Without credit types the dropdown is empty and read-only.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE T51_CO = '001'").arg(table("QLAVIEW.T51_VIEW_ALL_CO")));
    open();
    EXPECT_EQ(w->zqddCreditHoldCreditType->ListCount(), 0);
    EXPECT_TRUE(w->zqddCreditHoldCreditType->ReadOnly());
}

// --- the binding's conversions -------------------------------------------------------------------

TEST_P(ControlParametersTest, LedgerTicksAndVoucherNumbersConvertBothWays)
{
    // The nulls carry a type, text and integer, to suit their columns. With the version table
    // emptied as well, the e-invoice box is unbound and the save has to deal with the null on its
    // own.
    setControl("VOUCHER_NUMBER_GRNI", QVariant(QMetaType(QMetaType::QString)));
    setControl("ZUGFERD_INVOICES", QVariant(QMetaType(QMetaType::Int)));
    db().exec(QStringLiteral("DELETE FROM %1").arg(table("KVN.VERSION")));
    open();
    // The index is the ledger number less one. Ledger 1 holds 1 in the table and ticks the
    // customer side, ledger 7 holds 2 and ticks the supplier side; a tick on one side locks the
    // other, so a ledger cannot be both.
    EXPECT_EQ(w->zqchkQLASubledgerCust[0]->Value(), 1);
    EXPECT_FALSE(w->zqchkQLASubledgerSupp[0]->isEnabled());
    EXPECT_EQ(w->zqchkQLASubledgerSupp[6]->Value(), 1);
    EXPECT_FALSE(w->zqchkQLASubledgerCust[6]->isEnabled());
    EXPECT_TRUE(w->zqchkQLASubledgerCust[2]->isEnabled());
    EXPECT_EQ(w->zqnoVNGRNI->DisplayText(), QStringLiteral("000000"));
    // Showing a null voucher number as 000000 must not count as an edit, or an untouched window
    // would ask to save on closing.
    EXPECT_FALSE(w->mblnChanged);
    EXPECT_FALSE(w->dbsData->DataChanged());

    // Clicks: ledger 3 customers, ledger 1 cleared, ledger 2 suppliers.
    click(w->zqchkQLASubledgerCust[2]);
    EXPECT_FALSE(w->zqchkQLASubledgerSupp[2]->isEnabled());
    EXPECT_TRUE(w->mblnChanged);
    click(w->zqchkQLASubledgerCust[0]);
    // Clearing the customer tick has to free the supplier box again; otherwise a ledger could
    // never change sides.
    EXPECT_TRUE(w->zqchkQLASubledgerSupp[0]->isEnabled());
    click(w->zqchkQLASubledgerSupp[1]);
    EXPECT_FALSE(w->zqchkQLASubledgerCust[1]->isEnabled());
    // The binding's comparisons read the row again: the ticks stay the user's.
    w->dbsData->DataChanged();
    EXPECT_EQ(w->zqchkQLASubledgerCust[0]->Value(), 0);
    EXPECT_EQ(w->zqchkQLASubledgerCust[2]->Value(), 1);

    ASSERT_TRUE(w->SaveParameters());
    // One column carries both boxes of a ledger: 0 for no tick, 1 for customers, 2 for suppliers.
    // Ledger 1 was cleared, 2 went to suppliers, 3 to customers, and 7 was left as it was.
    EXPECT_EQ(stored("Ledger1_Cust_Supp").toInt(), 0);
    EXPECT_EQ(stored("Ledger2_Cust_Supp").toInt(), 2);
    EXPECT_EQ(stored("Ledger3_Cust_Supp").toInt(), 1);
    EXPECT_EQ(stored("Ledger7_Cust_Supp").toInt(), 2);
    EXPECT_TRUE(stored("VOUCHER_NUMBER_GRNI").isNull()) << "written back as null, never 0";
    EXPECT_EQ(stored("ZUGFERD_INVOICES").toInt(), 0) << "an unbound null e-invoice flag becomes 0";
    EXPECT_FALSE(stored("ZUGFERD_INVOICES").isNull());
    EXPECT_EQ(storedText("VOUCHER_NUMBER_OTHER"), QStringLiteral("000000"));
    EXPECT_EQ(cached("Ledger3_Cust_Supp").toInt(), 1) << "the cache holds the saved row";
}

// --- field checks ----------------------------------------------------------------------------------

TEST_P(ControlParametersTest, FreightAccountIsCleanedOnLeaving)
{
    open();
    w->tabData->setCurrentIndex(1);
    // Non-digits are dropped with a beep apiece and the rest is filled with zeros on the left to
    // seven digits: "44-0a00" loses two characters, becomes 44000 and is kept as 0044000. Empty
    // text is not filled up and is accepted.
    struct Case {
        const char* pasted;
        int beeps;
        const char* kept;
        const char* name;
        const char* prompt;
    } cases[] = {
        {"12-345", 1, "0012345", "", "Freight Revenue  / Account is not a valid QLA Nominal Account."},
        {"44-0a00", 2, "0044000", "", "Freight Revenue  / Account is not a valid QLA Nominal Account."},
        {"4400000", 0, "4400000", "Freight Revenue", nullptr},
        {"", 0, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Beeps and prompts pile up over the rounds, so both are reset for the counts to belong to
        // this row.
        beeps = 0;
        answers.asked.clear();
        w->txtFreightRevenueAccount->setFocus();
        w->txtFreightRevenueAccount->clear();
        // insert() puts the text in at once, like a paste, and so gets round the key filter. That
        // is why the cleaning with its beeps shows here, while the typed keys at the end stay
        // silent.
        w->txtFreightRevenueAccount->insert(QLatin1String(c.pasted));
        leaveTo(w->zqddFreightRevenueCC);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(w->txtFreightRevenueAccount->text(), QLatin1String(c.kept));
        EXPECT_EQ(w->txtFreightRevenueAccountName->text(), QLatin1String(c.name));
        if (c.prompt) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(lastPrompt(), QLatin1String(c.prompt));
            // leaveTo has already moved the focus on; the refused check has to bring it back to
            // the account.
            EXPECT_EQ(QApplication::focusWidget(), w->txtFreightRevenueAccount);
        } else {
            EXPECT_TRUE(answers.asked.empty());
        }
    }
    // Typed keys other than digits are dropped without a sound.
    beeps = 0;
    w->txtFreightRevenueAccount->setFocus();
    w->txtFreightRevenueAccount->clear();
    // Real key events pass the filter, which swallows "x" and "-" before they reach the text.
    QTest::keyClicks(w->txtFreightRevenueAccount, QStringLiteral("4x4-"));
    EXPECT_EQ(w->txtFreightRevenueAccount->text(), QStringLiteral("44"));
    EXPECT_EQ(beeps, 0);
}

TEST_P(ControlParametersTest, VoucherGroupsAreUpperCaseAndChecked)
{
    open();
    w->tabData->setCurrentIndex(1);
    w->txtVGInv->setFocus();
    // The selection makes the first typed key replace the demo value; otherwise the two-character
    // limit would block the typing.
    w->txtVGInv->selectAll();
    QTest::keyClicks(w->txtVGInv, QStringLiteral("ab"));
    EXPECT_EQ(w->txtVGInv->text(), QStringLiteral("AB"));
    QTest::keyClicks(w->txtVGInv, QStringLiteral("c"));
    EXPECT_EQ(w->txtVGInv->text(), QStringLiteral("AB")) << "two characters at most";
    // The rows run in one window, so their order matters. Empty text is refused for invoices and
    // accepted for other movements, and a single character or a blank is refused.
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* refused; // the prompt, or nothing when accepted
    } cases[] = {
        {w->txtVGInv, "A", "Voucher Group / Invoices is invalid."},
        {w->txtVGInv, "", "Voucher Group / Invoices is invalid."},
        {w->txtVGCOS, " ", "Voucher Group / Cost of Sales is invalid."},
        {w->txtVGInv, "IV", nullptr},
        {w->txtVGOther, "", nullptr},
        {w->txtVGOther, "S", "Voucher Group / Other Movements is invalid."},
        {w->txtVGGRNI, "G", "Voucher Group / GRNI is invalid."},
        {w->txtVGGRNI, "GR", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        answers.asked.clear();
        c.box->setFocus();
        c.box->setText(QLatin1String(c.text));
        // The credit note group is the place to leave to, as its own demo value is valid and
        // raises no prompt when the next row takes the focus away.
        leaveTo(w->txtVGCN);
        if (c.refused) {
            ASSERT_EQ(answers.asked.size(), 1u);
            EXPECT_EQ(lastPrompt(), QLatin1String(c.refused));
            EXPECT_EQ(QApplication::focusWidget(), c.box);
            // Puts a valid value into the refused box. Without it the next row's focus change
            // would check this box again and add a second prompt; other movements are emptied, the
            // rest get XX.
            c.box->setText(c.box == w->txtVGOther ? QString() : QStringLiteral("XX"));
        } else {
            EXPECT_TRUE(answers.asked.empty());
            EXPECT_EQ(QApplication::focusWidget(), w->txtVGCN);
        }
    }
    // Leaving for Cancel checks nothing.
    answers.asked.clear();
    answers.answers = {Answer::No};
    w->txtVGInv->setFocus();
    w->txtVGInv->setText(QStringLiteral("A"));
    // "A" would be refused on the way to another field. The way to Cancel has to stay open, or a
    // user with a bad entry could not give up the edit.
    leaveTo(w->cmdCancel);
    EXPECT_TRUE(answers.asked.empty());
}

TEST_P(ControlParametersTest, DeliveryAddressTakesSixLinesAndFreesEnter)
{
    open();
    w->tabData->setCurrentIndex(2);
    EXPECT_TRUE(w->cmdOK->isDefault());
    w->txtPODelivAddress->setFocus();
    QApplication::processEvents();
    // While the address has the focus, OK must not be the default button, because Enter has to
    // start a new line there. Leaving the field gives the role back, as the end of the test
    // checks.
    EXPECT_FALSE(w->cmdOK->isDefault());
    w->txtPODelivAddress->setPlainText(QStringLiteral("1"));
    // setPlainText leaves the cursor at the start, so the typed lines would land in front of the
    // 1.
    w->txtPODelivAddress->moveCursor(QTextCursor::End);
    // The returns before 2 to 6 make six lines. The one before 7 would make a seventh, so it is
    // refused with the one expected beep, and the 7 lands behind the 6 as "67".
    for (int line = 2; line <= 7; ++line) {
        QTest::keyClick(w->txtPODelivAddress, Qt::Key_Return);
        QTest::keyClicks(w->txtPODelivAddress, QString::number(line));
    }
    EXPECT_EQ(w->txtPODelivAddress->toPlainText(), QStringLiteral("1\n2\n3\n4\n5\n67"));
    EXPECT_EQ(beeps, 1);
    leaveTo(w->txtPayTermsLit);
    EXPECT_TRUE(w->cmdOK->isDefault());
}

TEST_P(ControlParametersTest, CostCentreRuleAndHomeCountryArrangeFields)
{
    open();
    // The demo rule is 1 (per product group): no default cost centre.
    EXPECT_TRUE(w->zqddCCC->ReadOnly());
    // Rule 3 is the per-customer rule, the one that opens the default cost centre.
    w->zqddCCRule->setBoundValue(3);
    EXPECT_FALSE(w->zqddCCC->ReadOnly());
    w->zqddCCC->setBoundValue(QStringLiteral("300"));
    // Leaving the rule has to clear the 300 as well as lock the field, or a cost centre the user
    // can no longer change would be saved.
    w->zqddCCRule->setBoundValue(0);
    EXPECT_TRUE(w->zqddCCC->ReadOnly());
    EXPECT_TRUE(modDatabase::IsNull(w->zqddCCC->BoundValue()) || w->zqddCCC->BoundValue().toString().isEmpty());

    // Positions and the code are noted before the country changes, as the marks for the way there
    // and back.
    const int intraY = w->zqddVATType[1]->y(), exportY = w->zqddVATType[2]->y();
    const QString intraCode = w->zqddVATType[1]->BoundValue().toString();
    EXPECT_TRUE(!w->zqddVATType[1]->isHidden());
    EXPECT_EQ(w->lblVATType[2]->text(), QStringLiteral("Non-EC:"));
    EXPECT_EQ(w->lblMixedRateVAT->text().trimmed(), QStringLiteral("Mixed Rate VAT Codes"));
    // Switzerland is outside the EC: the intra-EC row disappears and the export row moves up into
    // its place. The labels change from VAT to tax as well, and France afterwards has to undo the
    // move.
    w->zqddHomeCountry->setBoundValue(QStringLiteral("CH"));
    EXPECT_FALSE(!w->zqddVATType[1]->isHidden());
    EXPECT_EQ(w->zqddVATType[2]->y(), intraY);
    EXPECT_EQ(w->lblVATType[2]->text(), QStringLiteral("Export:"));
    EXPECT_EQ(w->lblMixedRateVAT->text().trimmed(), QStringLiteral("Mixed Rate Tax Codes"));
    EXPECT_EQ(w->lblInterCoVAT->text(), QStringLiteral("Inter-Company Tax Code:"));
    w->zqddHomeCountry->setBoundValue(QStringLiteral("FR"));
    EXPECT_TRUE(!w->zqddVATType[1]->isHidden());
    EXPECT_EQ(w->zqddVATType[2]->y(), exportY);
    EXPECT_EQ(w->zqddVATType[1]->BoundValue().toString(), intraCode) << "the hidden code keeps its value";
}

// --- the save ---------------------------------------------------------------------------------------

TEST_P(ControlParametersTest, SaveChecksReportTheFirstFailure)
{
    // One row breaks one thing in an otherwise valid window and names the prompt, the page and the
    // field that must come up. The last two members default to purchasing with posted stock
    // values, so just a row that differs has to give them.
    struct Case {
        const char* what;
        std::function<void(frmControlParameters&)> set;
        const char* prompt;
        int page;
        std::function<QWidget*(frmControlParameters&)> focus;
        int systemType = 2;
        int stockValues = 1;
    };
    // The accounts choose the rule: 4400000 asks for a cost centre, 4200000 for a cost centre and
    // a project. Where both are missing, the cost centre is reported because it is checked first.
    const std::vector<Case> cases = {
        {"blank delivery address", [](frmControlParameters& f) { f.txtPODelivAddress->setPlainText(QStringLiteral("\r\n  \r\n ")); },
         "Delivery Address is required", 2, [](frmControlParameters& f) { return f.txtPODelivAddress; }},
        {"no invoice group", [](frmControlParameters& f) { f.txtVGInv->clear(); }, "Voucher Group / Invoices is required", 1,
         [](frmControlParameters& f) { return f.txtVGInv; }},
        {"no cost of sales group", [](frmControlParameters& f) { f.txtVGCOS->clear(); },
         "Voucher Group / Cost of Sales is required", 1, [](frmControlParameters& f) { return f.txtVGCOS; }},
        {"no GRNI group", [](frmControlParameters& f) { f.txtVGGRNI->clear(); }, "Voucher Group / GRNI is required", 1,
         [](frmControlParameters& f) { return f.txtVGGRNI; }},
        {"per customer without default",
         [](frmControlParameters& f) {
             // The rule is set before the default is emptied, as changing it rearranges the
             // default's field.
             f.zqddCCRule->setBoundValue(3);
             f.zqddCCC->setBoundValue(QVariant());
         },
         "Default Customer Cost Centre is required", 1, [](frmControlParameters& f) { return f.zqddCCC; }},
        {"cost centre without account", [](frmControlParameters& f) { f.txtFreightRevenueAccount->clear(); },
         "Freight Revenue  / Account is required", 1, [](frmControlParameters& f) { return f.txtFreightRevenueAccount; }},
        {"rule C without cost centre", [](frmControlParameters& f) { f.zqddFreightRevenueCC->setBoundValue(QVariant()); },
         "Freight Revenue  / Cost Centre is required", 1, [](frmControlParameters& f) { return f.zqddFreightRevenueCC; }},
        {"rule B without either",
         [](frmControlParameters& f) {
             // The demo's freight revenue has no project, so changing the account and emptying the
             // cost centre leaves both parts missing.
             f.txtFreightRevenueAccount->setText(QStringLiteral("4200000"));
             f.zqddFreightRevenueCC->setBoundValue(QVariant());
         },
         "Freight Revenue  / Cost Centre is required", 1, [](frmControlParameters& f) { return f.zqddFreightRevenueCC; }},
        {"rule B without project", [](frmControlParameters& f) { f.txtFreightRevenueAccount->setText(QStringLiteral("4200000")); },
         "Freight Revenue  / Project Number is required", 1,
         [](frmControlParameters& f) { return f.zqddFreightRevenueProject; }},
        {"hidden expense: cost centre without account", [](frmControlParameters& f) { f.txtFreightExpenseAccount->clear(); },
         "Freight Expense  / Account is required", 1, [](frmControlParameters& f) { return f.txtFreightExpenseAccount; }, 1},
        {"rule B expense", [](frmControlParameters& f) { f.txtFreightExpenseAccount->setText(QStringLiteral("4200000")); },
         "Freight Expense  / Project Number is required", 1,
         [](frmControlParameters& f) { return f.zqddFreightExpenseProject; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setSwitch("System Type", c.systemType);
        setSwitch("Stock Values Posting", c.stockValues);
        open();
        c.set(*w);
        // Starts on the first page with the focus on a neutral box, so the page and focus found
        // afterwards are the work of the failed save. The rows expect page 1 or 2, never this one.
        w->tabData->setCurrentIndex(0);
        w->chkMultiDelivOrders->setFocus();
        answers.asked.clear();
        markTrace();
        EXPECT_FALSE(w->SaveParameters());
        // Exactly one prompt: the checks stop at the first failure.
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(lastPrompt(), QLatin1String(c.prompt));
        EXPECT_EQ(w->tabData->currentIndex(), c.page);
        EXPECT_EQ(QApplication::focusWidget(), c.focus(*w));
        // The checks have to finish before the transaction begins, so that no lock is held while a
        // prompt waits for an answer.
        EXPECT_EQ(traceCount("*Begin Transaction at "), 0);
        delete w.data();
    }
    // After the whole list of refused saves the table still has to hold the demo values.
    EXPECT_EQ(storedText("FREIGHT_REVENUE_ACCOUNT"), QStringLiteral("4400000"));
    EXPECT_EQ(storedText("VOUCHER_GROUP_INV"), QStringLiteral("IV"));

    // Hidden groups may stay empty; other movements always.
    setSwitch("System Type", 1);
    // With System Type 1 and stock values off, the cost of sales and GRNI boxes are hidden, and a
    // user could not fill them. The delivery address is not required either without purchasing.
    setSwitch("Stock Values Posting", 0);
    open();
    w->txtVGCOS->clear();
    w->txtVGGRNI->clear();
    w->txtVGOther->clear();
    w->txtPODelivAddress->clear();
    answers.asked.clear();
    EXPECT_TRUE(w->SaveParameters());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // An emptied group is stored as null, not as blank text.
    EXPECT_TRUE(stored("VOUCHER_GROUP_COS").isNull());
    EXPECT_TRUE(stored("VOUCHER_GROUP_OTHER").isNull());
}

TEST_P(ControlParametersTest, FailedAnalysisRuleLookupSavesNothing)
{
    open();
    // 5200000 has no rule of its own: the class default is read, and fails.
    const QString gone = GetParam() == Backend::SQLite ? QStringLiteral("VOLMAR_KRTPAR_GONE") : QStringLiteral("KRTPAR_GONE");
    // Renaming the table makes the lookup fail with a database error, which must not be taken for
    // "no rule found". PostgreSQL expects the new name without a schema, hence the two spellings.
    db().execDdl(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table("VOLMAR.KRTPAR"), gone));
    w->txtVGCN->setText(QStringLiteral("CX"));
    w->chkMultiDelivOrders->setFocus();
    EXPECT_FALSE(w->SaveParameters());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("The analysis rule of account 5200000 could not be read.")))
        << lastPrompt().toStdString();
    // The focus goes to the account whose rule could not be read, although the edit was made in
    // another field.
    EXPECT_EQ(QApplication::focusWidget(), w->txtFreightExpenseAccount);
    // The edit to CX was valid in itself, but the failed lookup has to stop the save as a whole.
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("CN"));
}

TEST_P(ControlParametersTest, FailingSaveRollsBackKeepsEntriesAndLeavesCacheAlone)
{
    // The hook throws once before the transaction begins and once before it commits, when the
    // update has already been sent. Both have to end the same way for the user: nothing stored,
    // entries kept.
    struct Case {
        const char* what;
        clsTransactionGuard::Step failing;
    } cases[] = {{"begin", clsTransactionGuard::BeforeBegin}, {"commit", clsTransactionGuard::BeforeCommit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        markTrace();
        // The hook holds a reference to c; it is replaced before the retry and the window is
        // deleted at the end of the round, so it does not outlive the row.
        w->SetTransactionHook([&c](clsTransactionGuard::Step step) {
            if (step == c.failing)
                throw LdxError(LdxError::GeneralError, QStringLiteral("test"), QStringLiteral("refused"));
        });
        w->txtVGInv->setText(QStringLiteral("ZZ"));
        w->txtPayTermsLit->setText(QStringLiteral("Net 10"));
        answers.asked.clear();
        EXPECT_FALSE(w->SaveParameters());
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_TRUE(lastPrompt().contains(QLatin1String("refused"))) << lastPrompt().toStdString();
        const bool began = c.failing == clsTransactionGuard::BeforeCommit;
        // The Begin line is in the trace even when the begin is refused, but a rollback may appear
        // just where a transaction was really open: none in the first round, one in the second.
        EXPECT_EQ(traceCount("*Begin Transaction at "), 1);
        EXPECT_EQ(traceCount("*Rollback Transaction at "), began ? 1 : 0);
        EXPECT_EQ(storedText("VOUCHER_GROUP_INV"), QStringLiteral("IV"));
        EXPECT_EQ(cached("VOUCHER_GROUP_INV").toString().trimmed(), QStringLiteral("IV")) << "no unsaved value in the cache";
        // The window must not be filled again from the table after the failure, or the user's
        // typing would be lost.
        EXPECT_EQ(w->txtVGInv->text(), QStringLiteral("ZZ"));
        EXPECT_EQ(w->txtPayTermsLit->text(), QStringLiteral("Net 10"));
        // The binding still has to see the entries as unsaved; otherwise the retry would find
        // nothing to write.
        EXPECT_TRUE(w->dbsData->DataChanged());
        // The retry writes.
        w->SetTransactionHook({});
        EXPECT_TRUE(w->SaveParameters());
        EXPECT_EQ(storedText("VOUCHER_GROUP_INV"), QStringLiteral("ZZ"));
        EXPECT_EQ(storedText("PAYMENT_TERMS_LITERAL"), QStringLiteral("Net 10"));
        EXPECT_EQ(storedText("Order_Number"), QStringLiteral("26000000")) << "counters are never written";
        EXPECT_GE(traceCount("*Commit Transaction at "), 1);
        delete w.data();
        // The retry has stored ZZ, while the next round expects to start from IV.
        setControl("VOUCHER_GROUP_INV", QStringLiteral("IV"));
    }
}

TEST_P(ControlParametersTest, RowRemovedMeanwhileFailsTheSaveWithoutACommit)
{
    open();
    // The row disappears after the window has read it, so the update of the save meets no row.
    // That has to be an error with a rollback, neither a silent success nor a new row.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001'").arg(table("KVN.Control")));
    markTrace();
    // An edit is needed for the save to have something to write.
    w->txtVGCN->setText(QStringLiteral("CR"));
    EXPECT_FALSE(w->SaveParameters());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QLatin1String("Another user has removed this record whilst you were editing it!")))
        << lastPrompt().toStdString();
    EXPECT_EQ(traceCount("*Rollback Transaction at "), 1);
    EXPECT_EQ(traceCount("*Commit Transaction at "), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001'").arg(table("KVN.Control"))).toInt(), 0)
        << "no row is created";
    // The pointer is still set: the error must not close the window and take the entry with it.
    EXPECT_TRUE(w) << "the window stays open";
}

TEST_P(ControlParametersTest, SaveRefusedOnceRightIsWithdrawn)
{
    open();
    // Makes sure the window was opened for editing, so the refusal below comes from the save and
    // not from enquiry mode.
    ASSERT_FALSE(w->mblnEnquiry);
    // The right is taken away in the table while the window is open. The save has to read it again
    // and must not rely on what was found on loading.
    db().exec(QStringLiteral("UPDATE %1 SET MAINTAIN_CONTROL = 0 WHERE User_Id = 1").arg(table("KVN.Users")));
    w->txtVGCN->setText(QStringLiteral("CY"));
    EXPECT_FALSE(w->SaveParameters());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().contains(QLatin1String("You do not have the right to make this change."))) << lastPrompt().toStdString();
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("CN"));
    EXPECT_EQ(w->txtVGCN->text(), QStringLiteral("CY"));
}

TEST_P(ControlParametersTest, CodeFormatChangeResetsTheKeptWidth)
{
    // The code length can be edited just for a company without products, so they are parked under
    // another company.
    db().exec(QStringLiteral("UPDATE %1 SET Company = '009' WHERE Company = '001'").arg(table("KVN.Products")));
    open();
    const QFont font = w->font();
    // Asking for the width now makes the program keep it. After the save it has to be worked out
    // anew from the length of 20, or columns would stay too narrow for the new codes.
    const int before = modLDX::GetProductCodeWidth(font);
    ASSERT_FALSE(w->zqnoProdCodeMax->ReadOnly());
    w->zqnoProdCodeMax->setValue(20);
    ASSERT_TRUE(w->SaveParameters());
    EXPECT_EQ(stored("Product_Code_Max").toInt(), 20);
    EXPECT_GT(modLDX::GetProductCodeWidth(font), before);
    // The countries follow a new home country.
    w->zqddHomeCountry->setBoundValue(QStringLiteral("AT"));
    ASSERT_TRUE(w->SaveParameters());
    ado::RecordsetPtr countries = modGetRS::GetRS(QStringLiteral("Countries"));
    countries->MoveFirst();
    EXPECT_EQ(countries->Fields(QStringLiteral("Home_Country")).Value().toString().trimmed(), QStringLiteral("AT"));
    // The kept width lives outside the fixture, so it is dropped here lest the length of 20 reach
    // into later tests.
    modLDX::ResetProductCodeWidth();
}

TEST_P(ControlParametersTest, CountriesKeptWithoutACountryChangeMatchAFreshRead)
{
    // Gives the countries as sorted text lines, so two reads compare equal whatever order the rows
    // come in.
    const auto countryRows = [] {
        QStringList rows;
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Countries"));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows << rs->Fields(QStringLiteral("Code")).Value().toString() + u' '
                        + rs->Fields(QStringLiteral("Home_Country")).Value().toString() + u' '
                        + rs->Fields(QStringLiteral("Sort")).Value().toString();
        rows.sort();
        return rows;
    };
    open();
    w->txtVGCN->setText(QStringLiteral("CK"));
    ASSERT_TRUE(w->SaveParameters());
    // Has to be taken before the next line, which reads the countries anew and replaces the cached
    // ones. The save changed no country, so both results must agree.
    const QStringList kept = countryRows();
    modGetRS::GetRS(QStringLiteral("Countries"), true);
    EXPECT_EQ(kept, countryRows()) << "the cached countries are what a fresh read gives";
    // A new country: the cache follows at once.
    w->zqddHomeCountry->setBoundValue(QStringLiteral("FR"));
    ASSERT_TRUE(w->SaveParameters());
    const QStringList followed = countryRows();
    modGetRS::GetRS(QStringLiteral("Countries"), true);
    EXPECT_EQ(followed, countryRows());
    // "FR FR 1" is the code, the home country and the sort value of one row: the new home country
    // itself carries 1.
    EXPECT_TRUE(followed.filter(QStringLiteral("FR FR 1")).size() == 1) << followed.join(u',').toStdString();
}

// --- leaving the window ---------------------------------------------------------------------------

TEST_P(ControlParametersTest, CancelAndClosePrompts)
{
    // Cancel after a tick only asks; No keeps the window and the tick.
    open();
    click(w->zqchkQLASubledgerCust[4]);
    answers.answers = {Answer::No};
    w->cmdCancel_Click();
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure you want to cancel these changes?"));
    ASSERT_TRUE(w);
    // The No has to leave the tick alone as well as the window.
    EXPECT_EQ(w->zqchkQLASubledgerCust[4]->Value(), 1);
    answers.answers = {Answer::Yes};
    w->cmdCancel_Click();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    // The table and the cache are both checked, as a tick that was cancelled may not linger in
    // either.
    EXPECT_EQ(stored("Ledger5_Cust_Supp").toInt(), 0);
    EXPECT_EQ(cached("Ledger5_Cust_Supp").toInt(), 0);

    // Closing after a change asks to save; Yes with a refused check stays open.
    open();
    w->txtVGInv->clear();
    answers.asked.clear();
    // Yes starts a save, which the empty invoice group stops with a second prompt. The close has
    // to be given up then, or the entries would be lost after the user chose to save them.
    answers.answers = {Answer::Yes};
    w->close();
    QApplication::processEvents();
    ASSERT_TRUE(w);
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Do you want to save these changes?"));
    EXPECT_EQ(answers.asked[1].prompt, QStringLiteral("Voucher Group / Invoices is required"));
    // No discards and closes.
    answers.answers = {Answer::No};
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    // The emptied group was discarded, so the stored value is unchanged.
    EXPECT_EQ(storedText("VOUCHER_GROUP_INV"), QStringLiteral("IV"));

    // A change seen on a page switch counts even when undone by hand.
    open();
    w->txtPayTermsLit->setText(QStringLiteral("changed"));
    w->tabData->setCurrentIndex(2);
    // The text is back at its stored value, so a comparison with the row finds no difference. What
    // keeps the question coming is mblnChanged, which the page switch set and which is not taken
    // back.
    w->txtPayTermsLit->setText(modDatabase::NullToString(cached("PAYMENT_TERMS_LITERAL")));
    EXPECT_TRUE(w->mblnChanged);
    answers.asked.clear();
    // Cancel is the third answer: neither saved nor discarded, the window stays with its entries.
    answers.answers = {Answer::Cancel};
    w->close();
    QApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_EQ(answers.asked.size(), 1u);
    // OK saves and closes.
    w->txtVGCN->setText(QStringLiteral("CQ"));
    w->cmdOK_Click();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("CQ"));

    // Enquiry mode never asks.
    session->SignIn(KMA, 1);
    open();
    answers.asked.clear();
    w->close();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_TRUE(answers.asked.empty());
}

// OK with three typed values writes those three columns alone: values put
// into other columns behind the window's back stay, and the one update sets
// nothing else.
TEST_P(ControlParametersTest, OkWritesTheChangedColumnsAlone)
{
    open();
    // These columns change after the window has read its row, so the window holds outdated values
    // for them. A save that wrote the full row would put the old ones back.
    setControl("VOUCHER_GROUP_INV", QStringLiteral("BH"));
    setControl("VOUCHER_GROUP_OTHER", QStringLiteral("BO"));
    setControl("Order_Number", QStringLiteral("26000099"));
    QStringList sent;
    // Collects the text of the statements that complete on the shared connection. The handler
    // refers to the local list and so is disconnected right after the click, before further reads
    // can add to it.
    const auto recording = QObject::connect(modDatabase::GetSharedConnection(), &ado::Connection::ExecuteComplete,
                                            [&sent](qint64, const ado::Error&, int, const QString& text) { sent << text; });
    w->txtVGCN->setText(QStringLiteral("CX"));
    w->txtPayTermsLit->setText(QStringLiteral("Net 9 days"));
    w->txtEmailSubjectInvoice->setText(QStringLiteral("Your invoice 9"));
    w->cmdOK_Click();
    QObject::disconnect(recording);
    QApplication::processEvents();
    EXPECT_FALSE(w) << "the window closed";
    // Anchored at the start, so a statement that merely mentions an update further on is not
    // counted.
    const QStringList updates = sent.filter(QRegularExpression(QStringLiteral("^\\s*Update "), QRegularExpression::CaseInsensitiveOption));
    ASSERT_EQ(updates.size(), 1) << sent.join(u'\n').toStdString();
    const QString& sql = updates.front();
    const qsizetype set = sql.indexOf(QLatin1String(" Set "), 0, Qt::CaseInsensitive);
    const qsizetype where = sql.indexOf(QLatin1String(" Where "), 0, Qt::CaseInsensitive);
    ASSERT_TRUE(set > 0 && where > set) << sql.toStdString();
    QStringList columns;
    // " Set " has five characters, so set + 5 is the first assignment and where - set - 5 the
    // length up to the condition. Splitting at commas relies on no value holding one, which is
    // true of the three typed texts.
    for (const QString& assignment : sql.mid(set + 5, where - set - 5).split(u','))
        columns << assignment.section(u'=', 0, 0).trimmed().toUpper();
    // The order is that of the statement, not of the typing: the credit note group was entered
    // first but comes second.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("PAYMENT_TERMS_LITERAL"), QStringLiteral("VOUCHER_GROUP_CN"),
                                    QStringLiteral("EMAIL_SUBJECT_NEW_INVOICE")}))
        << sql.toStdString();
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("CX"));
    EXPECT_EQ(storedText("PAYMENT_TERMS_LITERAL"), QStringLiteral("Net 9 days"));
    EXPECT_EQ(storedText("EMAIL_SUBJECT_NEW_INVOICE"), QStringLiteral("Your invoice 9"));
    EXPECT_EQ(storedText("VOUCHER_GROUP_INV"), QStringLiteral("BH"));
    EXPECT_EQ(storedText("VOUCHER_GROUP_OTHER"), QStringLiteral("BO"));
    EXPECT_EQ(storedText("Order_Number"), QStringLiteral("26000099"));
}

// --- PostgreSQL: another session on the same row -------------------------------------------------

class ControlParametersConcurrencyTest : public ControlParametersTest {};

TEST_P(ControlParametersConcurrencyTest, OtherColumnsKeptSameColumnLastSaveWins)
{
    open();
    QSqlDatabase other = secondConnection(QStringLiteral("ctrl_other"));
    {
        // The query ends with this block, before the connection is closed. No transaction is
        // opened, so the update is committed at once and the save below does not have to wait for
        // it.
        QSqlQuery q(other);
        // A document drew an order and an other-movements voucher meanwhile.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE kvn.control SET voucher_group_inv = 'OT', order_number = '26000042', "
                                          "voucher_number_other = '000001' WHERE company = '001'")));
    }
    w->txtVGCN->setText(QStringLiteral("MY"));
    ASSERT_TRUE(w->SaveParameters());
    // The window still shows the invoice group it read at the start; the column survives because
    // it was not edited here.
    EXPECT_EQ(storedText("VOUCHER_GROUP_INV"), QStringLiteral("OT")) << "the other change is kept";
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("MY"));
    EXPECT_EQ(storedText("Order_Number"), QStringLiteral("26000042"));
    EXPECT_EQ(storedText("VOUCHER_NUMBER_OTHER"), QStringLiteral("000001")) << "a voucher drawn meanwhile is kept";
    {
        QSqlQuery q(other);
        // This time the other session changes the very column that is edited next. There is no
        // conflict message: ME simply replaces OC.
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE kvn.control SET voucher_group_cn = 'OC' WHERE company = '001'")));
    }
    w->txtVGCN->setText(QStringLiteral("ME"));
    ASSERT_TRUE(w->SaveParameters());
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("ME")) << "the later save wins";
    EXPECT_EQ(storedText("Order_Number"), QStringLiteral("26000042"));
    other.close();
    // Qt wants the last copy of a connection gone before its name is removed, so the variable is
    // emptied as well as closed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("ctrl_other"));
}

TEST_P(ControlParametersConcurrencyTest, SaveWaitsForDocumentTransaction)
{
    open();
    // Written by the holder thread and read after holder->wait(), so the two threads do not touch
    // it at the same time.
    bool waited = false;
    w->txtVGCN->setText(QStringLiteral("WT"));
    // A document save holds the row and draws a number meanwhile.
    QThread* holder = QThread::create([this, &waited] {
        {
            // Qt allows a connection to be used just in the thread that opened it, so both are
            // opened here. The inner braces end them and the query before their names are removed.
            QSqlDatabase cn = secondConnection(QStringLiteral("ctrl_holder"));
            QSqlDatabase watch = secondConnection(QStringLiteral("ctrl_watch"));
            QSqlQuery q(cn);
            q.exec(QStringLiteral("BEGIN"));
            // The update locks the row until the COMMIT below; a save that writes the same row has
            // to queue behind it.
            q.exec(QStringLiteral("UPDATE kvn.control SET order_number = '26000077' WHERE company = '001'"));
            const qint64 holderPid = ldxtest::BackendPid(cn);
            // Released after the update, not before: otherwise the save could reach the row first
            // and there would be nothing to wait for.
            held.release();
            // Holds the COMMIT back until another session is seen waiting for this one, which
            // proves that the save really met the lock.
            waited = ldxtest::WaitForLockWaiter(watch, holderPid);
            q.exec(QStringLiteral("COMMIT"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("ctrl_holder"));
        QSqlDatabase::removeDatabase(QStringLiteral("ctrl_watch"));
    });
    holder->start();
    held.acquire();
    // Runs on the main thread, where the window belongs, and blocks there until the holder
    // commits.
    const bool saved = w->SaveParameters();
    holder->wait();
    delete holder;
    EXPECT_TRUE(waited) << "the save waited for the row";
    EXPECT_TRUE(saved);
    EXPECT_EQ(storedText("VOUCHER_GROUP_CN"), QStringLiteral("WT"));
    // The save waited with a window that still held the old order number; had it written that
    // column, the number drawn meanwhile would be handed out again.
    EXPECT_EQ(storedText("Order_Number"), QStringLiteral("26000077")) << "the counter drawn meanwhile is intact";
}

// --- the menu and the pictures -------------------------------------------------------------------------

TEST_P(ControlParametersTest, TheMenuItemOpensOneSharedWindow)
{
    // The window here is made by the menu and not by open(), so w stays null and TearDown has
    // nothing to delete.
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    QAction* item = mdi.MenuItem("mnuAdminSub", 0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled()) << "the form is registered";
    item->trigger();
    QApplication::processEvents();
    QWidget* shown = nullptr;
    ASSERT_TRUE(modAppPublic::FindLoadedForm(QStringLiteral("frmControlParameters"), shown));
    auto* window = qobject_cast<frmControlParameters*>(shown);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->mblnEnquiry);
    EXPECT_EQ(window->txtVGInv->text(), QStringLiteral("IV"));
    // The second click has to bring back the loaded window; a second one could hold other unsaved
    // entries for the same row.
    item->trigger();
    QApplication::processEvents();
    QWidget* again = nullptr;
    modAppPublic::FindLoadedForm(QStringLiteral("frmControlParameters"), again);
    EXPECT_EQ(again, shown) << "one shared window";
    // In the main window the form sits inside a frame, which is its parent widget and carries the
    // window buttons.
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    window->cmdCancel_Click();
    QApplication::processEvents();
    // The form and its frame are separate widgets, so an empty frame could stay behind if just the
    // form were closed.
    EXPECT_TRUE(mdi.mdiArea()->subWindowList().isEmpty()) << "Cancel closes the frame";
}

TEST_P(ControlParametersTest, PagesScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    open();
    const char* names[] = {"admin/control-parameters-system.png", "admin/control-parameters-bookkeeping.png",
                           "admin/control-parameters-documents.png"};
    for (int page = 0; page < 3; ++page) {
        w->tabData->setCurrentIndex(page);
        QApplication::processEvents();
        // An empty result means the picture was saved; otherwise the returned text appears in the
        // failure message.
        EXPECT_EQ(ldxtest::SaveScreenshot(*w, QLatin1String(names[page])), QString());
    }
}

LDX_INSTANTIATE_ON_BACKENDS(ControlParametersTest);
// The second session's row lock and conflicts need PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Db, ControlParametersConcurrencyTest, ::testing::ValuesIn([] {
                             // Keeps PostgreSQL from the backends of this run. The list is empty
                             // when the run has none.
                             std::vector<Backend> pg;
                             for (Backend b : ldxtest::backends())
                                 if (b == Backend::PostgreSQL)
                                     pg.push_back(b);
                             return pg;
                         }()),
                         ldxtest::BackendParamName());
// With an empty list the suite has no tests, which GoogleTest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ControlParametersConcurrencyTest);

} // namespace
