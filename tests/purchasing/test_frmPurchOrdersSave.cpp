// The purchase order window's page checks, authorisation rules and save,
// offscreen on a session of the demo database as JBE (buyer of company 001,
// limit 25,000 EUR, with the purchases and the purchase price rights). The
// demo supplier 7000100 buys in EUR, the company's currency; 7000130 in USD.

#include "CupsQueue.h"
#include "MainWindowSession.h"
#include "RefusingTrigger.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "DemoUsers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "documents/frmReportDest.h"
#include "documents/modDocumentForms.h"
#include "FakeDocumentForms.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderSave.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/modPurchOrderLines.h"
#include "shell/LDXOrderNo.h"
#include "shell/modSessionCompany.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace posave {

using ldxtest::Backend;
using namespace ldxtest::demo_users;

// Purchase price approvals of the demo's products.
const QString Paper = QStringLiteral("PAP-A4-80");   // 3.10 EUR
// The expected totals below are worked out from these two prices: 5 of the paper make 15.50, 2 of
// the envelopes 37.00.
const QString Envelopes = QStringLiteral("ENV-DL-1000"); // 18.50 EUR

// The main window's Purchases menu and an opener's PopupHidden, as called by name.
class MenuHost : public QWidget {
    Q_OBJECT
public:
    QList<int> items;
    QVariantList hidden;
public slots:
    // A slot in a class with Q_OBJECT, so that it can be found by its name at run time. It notes
    // the index it was called with, which lets a test check both that the menu was used and which
    // entry.
    void mnuPurchOrdersSub_Click(int Index) { items << Index; }
    void PopupHidden(const QVariant& Id) { hidden << Id; }
};

// An opener whose PopupHidden fails after it was told.
class FailingOpener : public QWidget {
    Q_OBJECT
public:
    QVariantList hidden;
public slots:
    void PopupHidden(const QVariant& Id)
    {
        // Noted before the throw, so that a test can tell an opener that was told and failed from
        // one that was not told.
        hidden << Id;
        // The number and the text come back in the message to the user as "7: The list could not
        // be filled."
        throw LdxError(7, QStringLiteral("FailingOpener"), QStringLiteral("The list could not be filled."));
    }
};

// The fixture for a purchase order window driven through its own controls. created, add and
// toStatus take an order from the supplier to the status page; a test then saves it and compares
// the prompts collected by the answerer and the rows in the database with what it expects.
class POSaveTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The tests count purchase orders from zero: this session starts without stored ones, so
        // "no order written" can be checked as a count of 0.
        session = std::make_unique<shelltest::MainWindowSession>(GetParam());
        session->SignIn(JBE, 2);
        // Kept outside the session object, so TearDown has to clear it again for the tests that
        // follow.
        modSessionCompany::SetCompanyAddress(QStringLiteral("Nordlicht Büro GmbH\nHafenstraße 12\n20457 Hamburg"));
    }
    void TearDown() override
    {
        // The window goes before the session whose database it uses. If it has already destroyed
        // itself, the QPointer is null and the delete does nothing.
        delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modSessionCompany::SetCompanyAddress(QString());
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }
    int count(const char* name, const QString& where = QStringLiteral("1=1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table(name), where)).toInt();
    }
    QString poCounter()
    {
        return db().scalar(QStringLiteral("SELECT PO_Number FROM %1 WHERE Company = '001'").arg(table("Control"))).toString().trimmed();
    }
    void setLimit(const QString& limit)
    {
        // The limit is pasted in as a number, so "15.49" reaches the database exactly as written.
        // This is an UPDATE: without a buyer row it changes nothing.
        db().exec(QStringLiteral("UPDATE %1 SET PO_Limit = %2 WHERE Company = '001' AND User_Id = 3").arg(table("PO_Buyers"), limit));
        // The program works with its own copy of the buyers, which is read again here. A test that
        // wants the window to hold an outdated limit updates the table without this call.
        modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
    }
    void setRight(const char* column, int on)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE User_Id = 3").arg(table("Users"), QLatin1String(column)).arg(on));
        modGetRS::GetRS(QStringLiteral("Users"), true);
        // The rights are read when signing in, so the changed right counts for the session only
        // after a new sign-in. Call this before the window is created.
        session->SignIn(JBE, 2);
    }
    QStringList prompts() const
    {
        // The prompts in the order they were asked since answerer.asked was last cleared.
        // Comparing the whole list also catches a message too many.
        QStringList p;
        for (const auto& r : answerer.asked)
            p << r.prompt;
        return p;
    }

    // A new order of the supplier on its products page.
    frmPurchOrders& created(const QString& supplier = QStringLiteral("7000100"))
    {
        // The window is held by the guarded pointer w alone and TearDown deletes just the last
        // one. A test that calls this more than once deletes the previous window first.
        w = new frmPurchOrders;
        EXPECT_TRUE(w->LoadForm());
        w->TaskClick(w->tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
        // Set as a change by the user, so that the window reacts as it does to a choice in the
        // list; the click after it does the same for the currency.
        w->zqddSupplier->SetGridFromValue(supplier, ddcrChangedByUser);
        w->zqddSuppCurrency_Click();
        // Two steps forward, past the supplier and the warehouse page. Each must accept what is
        // entered, otherwise the page check below fails.
        w->cmdNext_Click();
        w->cmdNext_Click();
        EXPECT_EQ(w->CurrentPage(), QStringLiteral("OrderWhat"));
        return *w;
    }
    // A line of the product at its approved price, or at Price.
    void add(frmPurchOrders& f, const QString& code, const QString& qty, const QString& price = {})
    {
        ZqDropdown& dd = *f.zqddProduct;
        int i = 0;
        for (; i < dd.ListCount(); ++i) {
            // ColValue reads the selected entry, so the search has to select one after the other.
            // On a match the loop leaves with that product selected, which is what the Add button
            // then takes.
            dd.setListIndex(i);
            if (dd.ColValue(QStringLiteral("Product_Code")).toString() == code)
                break;
        }
        // A failure here returns from this helper only; the calling test goes on without the line.
        ASSERT_LT(i, dd.ListCount()) << code.toStdString();
        f.txtDescription->setText(dd.ColValue(QStringLiteral("Product_Name")).toString());
        f.Lines().cmdAdd_Click();
        // A new line is appended at the end. Row 0 is the heading, so the first order line is row
        // 1.
        const int row = f.fgOrderLines->rows() - 1;
        f.Lines().setCell(row, QStringLiteral("Ordered_Qty"), qty);
        if (!price.isEmpty())
            f.Lines().setCell(row, QStringLiteral("Unit_Price"), price);
        // The cells were set by code, so the totals are worked out explicitly before a page or the
        // limit is checked against them.
        f.RecalcTotals();
    }
    // On the status page with the status chosen.
    void toStatus(frmPurchOrders& f, int status)
    {
        f.cmdNext_Click();
        // Next may be refused by the products page; choosing a status makes sense only once the
        // status page is reached.
        ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
        f.SelectStatus(status);
    }
    bool redLine(frmPurchOrders& f, int row)
    {
        // The first cell's text colour stands for the whole row, as the price check marks a line
        // in red.
        return f.fgOrderLines->cell(FlexGrid::CellForeColor, row, 0).value<QColor>() == QColor(255, 0, 0);
    }

    std::unique_ptr<shelltest::MainWindowSession> session;
    ldxtest::ScriptedAnswerer answerer;
    // A guarded pointer, because the window can close and destroy itself during a save; it then
    // reads as null.
    QPointer<frmPurchOrders> w;
};

// --- the rules as tables ----------------------------------------------------------------------------

TEST(POSaveRules, LineStatusAtSave)
{
    using purchlines::LineStatusAtSave;
    const auto m = [](int v) { return Money::fromInt(v); };
    // The table as rules: with at least the ordered quantity received, a line gets 200 at the
    // statuses tried here. With less, it gets 201 while the order is at 0, 10 or -100. At 100 a
    // part delivery gives 200 and no delivery 202; at 20 a part delivery gives 20 and no delivery
    // 202. So 3 of 5 received gives 201 at 10, but 200 at 100.
    const struct {
        int received, ordered, status, expected;
    } cases[] = {
        {5, 5, 10, 200}, {6, 5, 10, 200}, {3, 5, 10, 201}, {0, 5, 0, 201}, {3, 5, 100, 200}, {0, 5, 100, 202},
        {3, 5, 20, 20},  {0, 5, 20, 202}, {5, 5, 20, 200}, {0, 5, -100, 201},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineStatusAtSave(m(c.received), m(c.ordered), c.status), c.expected)
            << c.received << "/" << c.ordered << " at " << c.status;
}

TEST(POSaveRules, StatusesALoadedOrderMayBeSavedWith)
{
    // A new order can be a Draft or Authorised; once a Draft has a number it can be aborted as
    // well. An Authorised order can't go back to Draft, and a Completed one stays Completed.
    const struct {
        int loaded;
        bool numbered;
        std::initializer_list<int> allowed;
    } cases[] = {
        {0, false, {0, 10}}, {0, true, {0, 10, -10}}, {10, true, {10, 20, 100, -100}}, {100, true, {100}},
    };
    // The six statuses are tried against each of the four rows, so the forbidden combinations are
    // checked along with the allowed ones, 24 in all.
    for (const auto& c : cases)
        for (int chosen : {-100, -10, 0, 10, 20, 100})
            EXPECT_EQ(purchlines::StatusAllowed(c.loaded, c.numbered, chosen),
                      std::find(c.allowed.begin(), c.allowed.end(), chosen) != c.allowed.end())
                << c.loaded << (c.numbered ? " numbered" : " new") << " -> " << chosen;
}

// --- the pages ---------------------------------------------------------------------------------------

TEST_P(POSaveTest, RequiredFieldsOfThePages)
{
    // The prompts are gathered over the whole test and compared once at the end: four refusals
    // give four messages in page order, and the two checks that pass add none.
    w = new frmPurchOrders;
    ASSERT_TRUE(w->LoadForm());
    frmPurchOrders& f = *w;
    f.TaskClick(f.tasksSideBar->tasks()->Item(QStringLiteral("CreateNew")));
    EXPECT_FALSE(f.ValidatePage(QStringLiteral("OrderWho"), false));
    f.zqddSupplier->SetGridFromValue(QStringLiteral("7000220"), ddcrChangedByUser); // no currency
    EXPECT_FALSE(f.ValidatePage(QStringLiteral("OrderWho"), false));
    f.zqddSupplier->SetGridFromValue(QStringLiteral("7000100"), ddcrChangedByUser);
    EXPECT_TRUE(f.ValidatePage(QStringLiteral("OrderWho"), false));
    // An empty value takes the warehouse out again, so that the stock order is refused and the
    // non-stock order after it is not.
    f.zqddWarehouse->setBoundValue(QVariant());
    EXPECT_FALSE(f.ValidatePage(QStringLiteral("OrderWhere"), false));
    f.setNonStock(1);
    EXPECT_TRUE(f.ValidatePage(QStringLiteral("OrderWhere"), false)) << "a non-stock order needs no warehouse";
    // Back to a stock order, so that the products page is checked under the usual rules.
    f.setNonStock(0);
    f.SetupPage(QStringLiteral("OrderWhat"));
    EXPECT_FALSE(f.ValidatePage(QStringLiteral("OrderWhat"), false));
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("Supplier is required."), QStringLiteral("Currency is required."),
                                      QStringLiteral("Warehouse is required."),
                                      QStringLiteral("You must enter at least one Order line.")}));
}

TEST_P(POSaveTest, ValidateAllPagesStopsAtTheFirstRefusal)
{
    frmPurchOrders& f = created();
    // Two things are wrong now: the warehouse is missing and there is no order line. Only the
    // first may be reported.
    f.zqddWarehouse->setBoundValue(QVariant());
    EXPECT_FALSE(f.ValidateAllPages(false));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Warehouse is required.")}) << "no later page checked";
    // The products page was not passed, so the status page has not been set up either.
    EXPECT_FALSE(f.SetupDone(QStringLiteral("OrderStatus")));
}

TEST_P(POSaveTest, TheLimitWarningOnLeavingTheProductsPageNotOnSave)
{
    // The two lines come to 34.00, 4.00 over this limit, while the first alone would be within it.
    setLimit(QStringLiteral("30"));
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5")); // 15.50
    add(f, Envelopes, QStringLiteral("1")); // 34.00 in all
    // Over the limit the new order is preset to Draft; Authorised chosen again.
    f.SelectStatus(10);
    // Cancel at the warning keeps the user on the products page; OK, further down, lets him go on
    // with the order unchanged.
    answerer.answers = {MessageRoutine::Cancel};
    f.cmdNext_Click();
    EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat"));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Warning: You have exceeded your PO Limit.")});
    answerer.asked.clear();
    answerer.answers = {MessageRoutine::OK};
    f.cmdNext_Click();
    EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    answerer.asked.clear();
    // Chosen again on the status page, so that the save meets an Authorised order over the limit.
    // It is then refused outright and not just warned about, and the warning is not repeated.
    f.SelectStatus(10);
    EXPECT_FALSE(f.SaveOrder(false));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("This order cannot be authorised because you have exceeded your PO Limit.")});
    EXPECT_EQ(count("Purch_Orders"), 0);
}

// The authorisation rules on the status page: limit, exchange rate, prices.
TEST_P(POSaveTest, AuthorisationRules)
{
    const QString exceeded = QStringLiteral("This order cannot be authorised because you have exceeded your PO Limit.");
    const QString noRate =
        QStringLiteral("This order cannot be authorised because no exchange rate can be found for this Supplier's currency.");
    const QString prices =
        QStringLiteral("One or more of the Purchase Prices do not have prior approval.  See highlighted line(s).");
    // Five pieces at the approved 3.10 make 15.50. A limit of 15.50 passes and 15.49 doesn't, so
    // the limit itself is still allowed. The price cases use a limit of 1000 to keep that rule out
    // of the way.
    const struct {
        const char* name;
        QString limit;      // PO_Limit of JBE; empty: no PO_Buyers row
        QString price;      // of the paper line (5 pieces); empty: the approved 3.10
        int status;
        bool priceRight;
        QString refusal;    // empty: passes
        bool red;
    } cases[] = {
        {"total equal to the limit", QStringLiteral("15.5"), {}, 10, true, {}, false},
        {"one cent over the limit", QStringLiteral("15.49"), {}, 10, true, exceeded, false},
        {"no buyer row: limit 0", {}, {}, 10, true, exceeded, false},
        {"price above approval without the right", QStringLiteral("1000"), QStringLiteral("3.11"), 10, false, prices, true},
        {"the same as Draft: no price check", QStringLiteral("1000"), QStringLiteral("3.11"), 0, false, {}, false},
        {"the right passes unmarked", QStringLiteral("1000"), QStringLiteral("3.11"), 10, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A user without a buyer row counts as having the limit 0, so any order with a value is
        // over it.
        if (c.limit.isEmpty()) {
            db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND User_Id = 3").arg(table("PO_Buyers")));
            modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
        } else {
            setLimit(c.limit);
        }
        setRight("MAINTAIN_PO_PRICES", c.priceRight ? 1 : 0);
        frmPurchOrders& f = created();
        add(f, Paper, QStringLiteral("5"), c.price);
        toStatus(f, c.status);
        // Drops whatever was asked on the way to the status page, so that the prompts below come
        // from this one check.
        answerer.asked.clear();
        EXPECT_EQ(f.ValidatePage(QStringLiteral("OrderStatus"), true), c.refusal.isEmpty());
        EXPECT_EQ(prompts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        EXPECT_EQ(redLine(f, 1), c.red);
        if (c.red)
            EXPECT_EQ(f.CurrentPage(), QStringLiteral("OrderWhat")) << "the marked lines shown";
        // The window must be gone before the next round creates its own and overwrites w.
        delete w.data();
        // The deleted buyer row is put back, because setLimit in the next round only updates and
        // would find no row.
        if (c.limit.isEmpty())
            db().exec(QStringLiteral("INSERT INTO %1 (Company, User_Id, PO_Limit, Status) VALUES ('001', 3, 25000, 1)")
                          .arg(table("PO_Buyers")));
    }
    // A currency without rate: the limit cannot be worked out.
    setLimit(QStringLiteral("25000"));
    setRight("MAINTAIN_PO_PRICES", 1);
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    // The currency list is replaced by one entry that has no exchange rate in the demo data. Click
    // and RecalcTotals then carry the choice into the order, as the total can't be converted from
    // here on.
    f.zqddSuppCurrency->Clear();
    f.zqddSuppCurrency->setColumns(1);
    f.zqddSuppCurrency->AddItem(QStringLiteral("XTS"));
    f.zqddSuppCurrency->setListIndex(0);
    f.zqddSuppCurrency_Click();
    f.RecalcTotals();
    toStatus(f, 10);
    answerer.asked.clear();
    // The limit of 25,000 is far above the order; the refusal comes from the missing rate alone,
    // since the total can't be compared with a limit in the company's currency.
    EXPECT_FALSE(f.ValidatePage(QStringLiteral("OrderStatus"), true));
    EXPECT_EQ(prompts(), QStringList{noRate});
}

TEST_P(POSaveTest, PricesInAnotherCurrencyThanApprovedAreUnapproved)
{
    setRight("MAINTAIN_PO_PRICES", 0);
    frmPurchOrders& f = created(QStringLiteral("7000130")); // USD; the paper is approved in EUR
    add(f, Paper, QStringLiteral("1"), QStringLiteral("1"));
    // The price of 1 is below the approved 3.10, yet it counts as unapproved, because the approval
    // is in EUR and the order in USD. The amounts are not compared across currencies.
    EXPECT_TRUE(f.CheckPriceApproval());
    EXPECT_TRUE(redLine(f, 1));
    // Non-stock orders are not checked, and change nothing.
    f.setNonStock(1);
    // For a non-stock order the check returns before it touches the grid, so the red mark from the
    // call above is still there.
    EXPECT_FALSE(f.CheckPriceApproval());
    EXPECT_TRUE(redLine(f, 1));
}

TEST_P(POSaveTest, TheAccrualWarningOnceOnSaveNotOnViewDocuments)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("2"));
    toStatus(f, 0);
    // Emptied after the page was reached, so that nothing on the way fills the account in again
    // before the check.
    f.txtSuppAccrual->clear();
    const QString warning = QStringLiteral("Warning: Supplier does not have an associated Accrual account.\n\nThis Order is "
                                           "Authorised but an Accrual account will be needed when the goods are received.");
    answerer.asked.clear();
    // Checking the pages asks nothing although the account is empty. The warning belongs to the
    // save, where it appears once and doesn't stop the order from being written.
    EXPECT_TRUE(f.ValidateAllPages(true));
    EXPECT_TRUE(answerer.asked.empty());
    EXPECT_TRUE(f.SaveOrder(false));
    EXPECT_EQ(prompts(), QStringList{warning});
}

TEST_P(POSaveTest, CancelAbortAndLapseAreConfirmed)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("2"));
    toStatus(f, 0);
    // Given by hand, since this order is not saved: the lapse prompt quotes the number, shown with
    // its hyphen as 26-000042.
    f.ldxOrderNo->setOrderNo(QStringLiteral("26000042"));
    // One window serves the five cases, as checking the page writes nothing. The last case leaves
    // its prompt empty because the case before it has compared the same text.
    const struct {
        int status;
        int answer;
        bool passes;
        QString prompt;
    } cases[] = {
        {-100, MessageRoutine::No, false, QStringLiteral("Are you sure you want to cancel this Order?")},
        {-100, MessageRoutine::Yes, true, QStringLiteral("Are you sure you want to cancel this Order?")},
        {-10, MessageRoutine::No, false, QStringLiteral("Are you sure you want to abort this order?")},
        {20, MessageRoutine::Cancel, false,
         QStringLiteral("This action should only be applied if you are confident that there will be no further deliveries "
                        "forthcoming in relation to this Purchase Order.\n\nPlease confirm Lapsed Notification for Purchase "
                        "Order: 26-000042")},
        {20, MessageRoutine::OK, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The row has to be shown before it can be chosen, as the list doesn't offer these
        // statuses to a new order.
        f.ShowStatusRow(c.status);
        f.SelectStatus(c.status);
        answerer.asked.clear();
        answerer.answers = {c.answer};
        EXPECT_EQ(f.ValidatePage(QStringLiteral("OrderStatus"), true), c.passes);
        // One question per choice, and the guard for front() below.
        ASSERT_EQ(answerer.asked.size(), 1u);
        if (!c.prompt.isEmpty())
            EXPECT_EQ(answerer.asked.front().prompt, c.prompt);
    }
}

// --- saving ------------------------------------------------------------------------------------------

TEST_P(POSaveTest, ANewDraftGetsANumberAndItsLinesAndIsNotPrinted)
{
    // Read before the save, to tell afterwards that a number was drawn from the counter.
    const QString before = poCounter();
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    add(f, Envelopes, QStringLiteral("2"));
    toStatus(f, 0);
    EXPECT_TRUE(f.SaveOrder(false));
    EXPECT_TRUE(answerer.asked.empty()) << prompts().join(u'|').toStdString();
    const QString number = f.PurchOrderNumber();
    // Eight characters without the hyphen, which is the form in which the number is stored.
    ASSERT_EQ(number.size(), 8);
    EXPECT_NE(poCounter(), before);
    EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Number = '%1' AND PO_Status = 0 AND Account = '7000100'").arg(number)), 1);
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1'").arg(number)), 2);
    // One query checks both lines: each half of the OR describes one of them, and just a count of
    // 2 shows that both are right. The values are 5 x 3.10 = 15.50 and 2 x 18.50 = 37.00; both
    // lines are at 201, as nothing has been received.
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND PO_Line_Status = 201 AND Received_Qty = 0 "
                                                        "AND ((PO_Line_Id = 1 AND Product_Code = '%2' AND Ordered_Qty = 5 "
                                                        "AND Ordered_Value = 15.5) OR (PO_Line_Id = 2 AND Product_Code = '%3' "
                                                        "AND Ordered_Qty = 2 AND Ordered_Value = 37))")
                                              .arg(number, Paper, Envelopes)),
              2);
    // Ordering moves no stock. The ledger is searched with the hyphenated number, which is how it
    // stores orders.
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(f.OrderFormatted())), 0);
    EXPECT_FALSE(f.IsUnloaded());
    EXPECT_TRUE(f.cmdNext->isEnabled());
}

TEST_P(POSaveTest, WriteOrderLinesTwiceGivesTheSameRows)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    add(f, Envelopes, QStringLiteral("2"));
    // Turns the window's line recordset into texts that can be compared. An empty recordset has no
    // first row to move to, hence the early return.
    const auto rows = [&f] {
        QStringList out;
        ado::Recordset& rs = *f.mrsPurchOrderLines;
        if (rs.RecordCount() == 0)
            return out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(rs.Fields(QStringLiteral("PO_Line_Id")).Value().toString(),
                            rs.Fields(QStringLiteral("Product_Code")).Value().toString(),
                            rs.Fields(QStringLiteral("Ordered_Qty")).Value().toString(),
                            rs.Fields(QStringLiteral("PO_Line_Status")).Value().toString());
        return out;
    };
    f.Saving().WriteOrderLines();
    const QStringList once = rows();
    // The second call has to replace the rows of the first. If it appended them there would be
    // four, and a save repeated after a failure would write the lines twice.
    f.Saving().WriteOrderLines();
    EXPECT_EQ(rows(), once);
    EXPECT_EQ(once.size(), 2);
}

TEST_P(POSaveTest, WithoutThePurchasesRightNothingIsWritten)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 0);
    // Withdrawn after the session read the rights.
    db().exec(QStringLiteral("UPDATE %1 SET MAINTAIN_PURCHASES = 0 WHERE User_Id = 3").arg(table("Users")));
    // Compared again after the refusal, to show that the right is checked without using up an
    // order number.
    const QString before = poCounter();
    // The session still holds the right it read at sign-in, so a refusal shows that the save looks
    // into the database again.
    EXPECT_FALSE(f.SaveOrder(false));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("You do not have the right to make this change.")});
    EXPECT_EQ(count("Purch_Orders"), 0);
    EXPECT_EQ(poCounter(), before);
}

TEST_P(POSaveTest, AStatusTheLoadedOrderDoesNotAllowIsRefused)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 0);
    // The list offers no Completed row to a new order; the save refuses it all the same.
    f.ShowStatusRow(100);
    // Shown by force, to get past the list and reach the rule in the save itself: a new order may
    // be stored as 0 or 10.
    f.SelectStatus(100);
    EXPECT_FALSE(f.SaveOrder(false));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("This order cannot be given the status Completed.")});
    EXPECT_EQ(count("Purch_Orders"), 0);
}

TEST_P(POSaveTest, TheLimitIsReadAgainWhenSaving)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 10);
    // Makes sure the order is still Authorised with the old limit. Had it been preset to Draft,
    // the limit would play no part in the save.
    ASSERT_EQ(f.GetOrderStatus_Current(), 10);
    // Lowered by the administrator after the window read it.
    db().exec(QStringLiteral("UPDATE %1 SET PO_Limit = 10 WHERE Company = '001' AND User_Id = 3").arg(table("PO_Buyers")));
    // The order comes to 15.50 against the new limit of 10. The window's own copy of the limit is
    // out of date on purpose.
    EXPECT_FALSE(f.SaveOrder(false));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("This order cannot be authorised because you have exceeded your PO Limit.")});
    EXPECT_EQ(count("Purch_Orders"), 0);
}

TEST_P(POSaveTest, ARollbackLeavesEverythingAsBeforeAndTheRetryWritesOnce)
{
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    add(f, Envelopes, QStringLiteral("2"));
    toStatus(f, 0);
    const QString before = poCounter();
    // From here the database rejects inserts into the order lines, so the save fails midway and
    // has to take back the header and the counter too.
    ldxtest::refuseInserts(db(), "KVN.Purch_Order_Lines");
    EXPECT_FALSE(f.SaveOrder(false));
    // Lifted before the checks, so that the retry further down meets a working table.
    ldxtest::dropRefusal(db(), "KVN.Purch_Order_Lines");
    ASSERT_EQ(answerer.asked.size(), 1u);
    // Just the beginning is compared, as the rest of the message is the database's own error and
    // differs between the backends.
    EXPECT_TRUE(answerer.asked.front().prompt.startsWith(QStringLiteral("Unable to update PO.\n\n")))
        << answerer.asked.front().prompt.toStdString();
    EXPECT_EQ(count("Purch_Orders"), 0);
    EXPECT_EQ(count("Purch_Order_Lines"), 0);
    EXPECT_EQ(poCounter(), before);
    EXPECT_TRUE(f.PurchOrderNumber().isEmpty()) << "the number drawn is given up";
    EXPECT_TRUE(f.cmdNext->isEnabled());
    EXPECT_EQ(f.Lines().LineCount(), 2) << "the entries stay in the window";

    answerer.asked.clear();
    // The same window saves again without anything being entered anew. One header and two lines
    // show that the failed attempt left neither rows nor doubled entries behind.
    EXPECT_TRUE(f.SaveOrder(false));
    EXPECT_TRUE(answerer.asked.empty()) << prompts().join(u'|').toStdString();
    EXPECT_EQ(count("Purch_Orders"), 1);
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1'").arg(f.PurchOrderNumber())), 2);
}

TEST_P(POSaveTest, AWindowWithoutOpenerIsReplacedByANewOrder)
{
    MenuHost main;
    modSession::SetMainWindow(&main);
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 0);
    QPointer<frmPurchOrders> window = &f;
    EXPECT_TRUE(f.SaveOrder(true));
    modSession::SetMainWindow(nullptr);
    // Closing may destroy the window at once or just unload it; both count as closed.
    EXPECT_TRUE(!window || window->IsUnloaded());
    EXPECT_EQ(main.items, QList<int>{0}) << "a new purchase order through the menu";
    EXPECT_EQ(count("Purch_Orders"), 1);
}

TEST_P(POSaveTest, AWindowWithAnOpenerTellsItTheStatus)
{
    MenuHost opener;
    frmPurchOrders& f = created();
    f.setParentForm(&opener);
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 0);
    QPointer<frmPurchOrders> window = &f;
    EXPECT_TRUE(f.SaveOrder(true));
    EXPECT_TRUE(!window || window->IsUnloaded());
    // The opener is given the status the order was saved with, here 0 for a Draft, and no new
    // order is opened through the menu.
    EXPECT_EQ(opener.hidden, QVariantList{0});
    EXPECT_TRUE(opener.items.isEmpty());
}

TEST_P(POSaveTest, AuthorisingANewOrderPrintsItOnce)
{
    SKIP_WITHOUT_CUPS();
    // A queue name per backend keeps the runs from counting each other's print jobs.
    const QString suffix = GetParam() == Backend::SQLite ? QStringLiteral("s") : QStringLiteral("p");
    ldxtest::CupsQueue queue(QStringLiteral("ldx_po_") + suffix);
    const QString dest = table("Report_Dest");
    // Removes the company's other destinations for this report, so that the one inserted next
    // accounts for exactly one job.
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Report_Id = 4").arg(dest));
    db().exec(QStringLiteral("INSERT INTO %1 (Report_Dest_Id, Company, User_Id, Report_Id, Destination, Description, "
                             "Device_Name, Tray_Id, Copies, Updated_At, Updated_By) VALUES (901, '001', 0, 4, ?, 'Copy', ?, "
                             "0, 1, CURRENT_TIMESTAMP, 1)")
                  .arg(dest),
              {int(frmReportDest::DestInternal), queue.Name()});
    // The real document forms are registered here, because the test follows the order as far as
    // the printed text.
    modDocumentForms::RegisterDocumentForms();
    frmPurchOrders& f = created();
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 10);
    EXPECT_TRUE(f.SaveOrder(false));
    EXPECT_TRUE(answerer.asked.empty()) << prompts().join(u'|').toStdString();
    const QList<int> jobs = queue.Jobs();
    // Fatal, as first() below needs a job to wait for.
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_TRUE(queue.WaitForJob(jobs.first()));
    EXPECT_TRUE(queue.OutputText().contains(f.OrderFormatted())) << queue.OutputText().left(600).toStdString();
    EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Status = 10")), 1);
    // Saved again as Authorised: no second first authorisation.
    EXPECT_TRUE(f.SaveOrder(false));
    EXPECT_EQ(queue.Jobs().size(), 1);
}

// The output run raises after the commit: the order stays saved, the
// message says so, and the window goes on as after a save.
TEST_P(POSaveTest, AnErrorOutOfTheOutputRunKeepsTheOrderSaved)
{
    // The documents window is replaced by one that logs each opening and, with raise set, fails
    // with the error quoted in the message below.
    std::shared_ptr<salestest::DocumentLog> log = salestest::registerDocumentFakes();
    log->raise = true;
    const QString saved = QStringLiteral("Purchase order %1 has been saved, but a following step failed.\n\n5: No printer.");
    {
        SCOPED_TRACE("closed into its opener");
        MenuHost opener;
        frmPurchOrders& f = created();
        f.setParentForm(&opener);
        add(f, Paper, QStringLiteral("5"));
        toStatus(f, 10);
        QPointer<frmPurchOrders> window = &f;
        // The save still reports success: the order was committed before the output failed, and a
        // false here would suggest to the caller that nothing was stored.
        EXPECT_TRUE(f.SaveOrder(true));
        ASSERT_EQ(log->opens.size(), 1u);
        EXPECT_EQ(log->opens.front().reportId, int(frmReportDest::RptPurchaseOrder));
        // The number is taken from the log, because the window may no longer exist after a closing
        // save.
        const QString formatted = log->opens.front().sourceOrder;
        EXPECT_EQ(prompts(), QStringList{saved.arg(formatted)});
        EXPECT_TRUE(!window || window->IsUnloaded()) << "closed as saved";
        EXPECT_EQ(opener.hidden, QVariantList{10});
        EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Status = 10")), 1);
        // Leaves no window behind for the second block, which creates its own and overwrites w.
        delete w.data();
    }
    {
        SCOPED_TRACE("kept open: saved again, no second first authorisation");
        answerer.asked.clear();
        // Emptied together with the prompts, so that the counts in this block start from nothing.
        log->opens.clear();
        frmPurchOrders& f = created();
        add(f, Paper, QStringLiteral("3"));
        toStatus(f, 10);
        EXPECT_TRUE(f.SaveOrder(false));
        ASSERT_EQ(log->opens.size(), 1u);
        EXPECT_EQ(prompts(), QStringList{saved.arg(f.OrderFormatted())});
        EXPECT_FALSE(f.IsUnloaded());
        EXPECT_TRUE(f.cmdNext->isEnabled());
        answerer.asked.clear();
        // The order is Authorised already, so this save starts no output run. With raise still
        // set, a second run would show up as a message and as another entry in the log.
        EXPECT_TRUE(f.SaveOrder(false));
        EXPECT_TRUE(answerer.asked.empty()) << prompts().join(u'|').toStdString();
        EXPECT_EQ(log->opens.size(), 1u) << "not printed again";
        // Two orders, one from each block; saving the second one again has not added a third.
        EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Status = 10")), 2);
        EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1'").arg(f.PurchOrderNumber())), 1);
    }
}

// The opener fails when it is told: the order stays saved and the window closes.
TEST_P(POSaveTest, AFailingOpenerAfterTheCommitKeepsTheOrderSaved)
{
    FailingOpener opener;
    frmPurchOrders& f = created();
    f.setParentForm(&opener);
    add(f, Paper, QStringLiteral("5"));
    toStatus(f, 0);
    QPointer<frmPurchOrders> window = &f;
    const QString before = poCounter();
    EXPECT_TRUE(f.SaveOrder(true));
    EXPECT_EQ(opener.hidden, QVariantList{0});
    ASSERT_EQ(answerer.asked.size(), 1u);
    // Read without a condition, since this test stores a single order, and from the table because
    // the window may be gone.
    const QString number = db().scalar(QStringLiteral("SELECT PO_Number FROM %1").arg(table("Purch_Orders"))).toString();
    EXPECT_EQ(prompts().front(), QStringLiteral("Purchase order %1-%2 has been saved, but a following step failed.\n\n7: The list "
                                                "could not be filled.")
                                     .arg(number.left(2), number.mid(2)));
    // The opener's error must not keep the window open: the order is stored, and saving it again
    // from there would be a second save of the same entries.
    EXPECT_TRUE(!window || window->IsUnloaded()) << "closed as saved";
    EXPECT_NE(poCounter(), before);
    EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Status = 0")), 1);
    EXPECT_EQ(count("Purch_Order_Lines"), 1);
}

// Buyers in processes of their own save new orders at once: every order
// gets a number of its own, and the counter ends at the highest.
TEST_P(POSaveTest, BuyersInProcessesOfTheirOwnNeverShareANumber)
{
    // Five orders per buyer, so 40 on PostgreSQL and 20 on SQLite, which lets one writer in at a
    // time.
    const int buyers = GetParam() == Backend::PostgreSQL ? 8 : 4, each = 5;
    std::vector<std::unique_ptr<QProcess>> probes;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int i = 0; i < buyers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // The probe signs in, prints R, waits for a line on its input and then saves the given
        // number of orders, printing one S line with the number for each.
        p->start(QStringLiteral(PURCH_ORDER_PROBE), {QString::number(each)});
        probes.push_back(std::move(p));
    }
    // All are signed in before any saves.
    for (auto& p : probes) {
        ASSERT_TRUE(p->waitForReadyRead(120000)) << p->readAllStandardError().toStdString();
        ASSERT_EQ(p->readLine().trimmed(), QByteArray("R"));
    }
    // Released one right after the other, so that the saves overlap and compete for the counter.
    for (auto& p : probes)
        p->write("go\n");
    QStringList numbers;
    for (auto& p : probes) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            // Splitting at the line ends leaves an empty piece after the last line.
            if (line.trimmed().isEmpty())
                continue;
            EXPECT_TRUE(line.startsWith("S ")) << line.toStdString() << ": " << p->readAllStandardError().toStdString();
            numbers << QString::fromLatin1(line.mid(2).trimmed());
        }
    }
    ASSERT_EQ(numbers.size(), buyers * each);
    // A set keeps equal texts once, so a number given out twice makes it smaller than the list.
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size()) << numbers.join(u' ').toStdString();
    EXPECT_EQ(count("Purch_Orders"), buyers * each);
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Line_Id = 1")), buyers * each);
    // The numbers have the same length, so sorting them as texts puts the highest one last. The
    // list is not empty, as its size was asserted above.
    std::sort(numbers.begin(), numbers.end());
    // The counter stands at the highest number in use, so no buyer drew a number that didn't end
    // in an order.
    EXPECT_EQ(poCounter(), numbers.last());
}

// The status page of an order JBE raised, authorised and saved (the
// output run by the stand-in destinations window).
TEST_P(POSaveTest, ASavedOrdersStatusPageScreenshot)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    std::shared_ptr<salestest::DocumentLog> log = salestest::registerDocumentFakes();
    frmPurchOrders& f = created();
    f.resize(1200, 650);
    f.show();
    // 40 x 3.10 and 6 x 18.50 make 235.00, well within the buyer's limit, so the order can be
    // authorised without a question.
    add(f, Paper, QStringLiteral("40"));
    add(f, Envelopes, QStringLiteral("6"));
    f.txtSuppRef->setText(QStringLiteral("BO-2026-118"));
    toStatus(f, 10);
    ASSERT_TRUE(f.SaveOrder(false));
    EXPECT_TRUE(answerer.asked.empty()) << prompts().join(u'|').toStdString();
    EXPECT_EQ(log->opens.size(), 1u);
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    EXPECT_FALSE(f.PurchOrderNumber().isEmpty());
    // The output run maximised the window: back to the picture's size.
    f.showNormal();
    f.resize(1200, 650);
    // Waits until the window's delayed drawing is done; a picture taken earlier could show it half
    // painted.
    ASSERT_TRUE(ldxtest::WaitForTimers(f, {QStringLiteral("tmrDisplayTasks"), QStringLiteral("ZqRedrawLater")}));
    // An empty text means the picture was saved; otherwise the reason appears in the failure.
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("purchasing/purchase-order-saved.png")), QString());
    f.hide();
}

// Runs the TEST_P cases of this fixture once per backend. The fixture derived from it below needs
// a line of its own, and doesn't run these cases again.
LDX_INSTANTIATE_ON_BACKENDS(POSaveTest);

// --- opening stored orders and receiving goods -------------------------------------------------------

// Stored orders: a Draft of the paper (5) and the envelopes (2) saved
// through the window, then given their status in the database.
class POOpenTest : public POSaveTest {
protected:
    // Saves through the window as a Draft whatever status is wanted, then writes the status
    // straight into the table. That gets round the rules of the save and the printing; the lines
    // stay at 201 with nothing received.
    QString stored(int status)
    {
        frmPurchOrders& f = created();
        add(f, Paper, QStringLiteral("5"));
        add(f, Envelopes, QStringLiteral("2"));
        toStatus(f, 0);
        EXPECT_TRUE(f.SaveOrder(false));
        const QString number = f.PurchOrderNumber();
        // Closed before the status is changed, so that no window with the old state is left and w
        // is free for the next one.
        delete w.data();
        db().exec(QStringLiteral("UPDATE %1 SET PO_Status = %2 WHERE PO_Number = ?").arg(table("Purch_Orders")).arg(status),
                  {number});
        answerer.asked.clear();
        return number;
    }
    // Mode 0 asks for editing and mode 1 for an enquiry; the order's status can still turn an edit
    // into an enquiry.
    frmPurchOrders& opened(const QString& number, int mode)
    {
        w = new frmPurchOrders;
        EXPECT_TRUE(w->OpenExistingOrder(number, mode));
        return *w;
    }
    QString formatted(const QString& number) { return number.left(2) + u'-' + number.mid(2); }
};

TEST_P(POOpenTest, AStoredOrderOpensAsItsStatusAllows)
{
    // An Authorised order opens for receiving goods: on the products page and without the product
    // list, as no lines are added any more. A Completed order opens as an enquiry even when
    // editing was asked for, but its button stays Cancel, because the caption follows the mode
    // asked for.
    const struct {
        int status, mode;
        int editMode;
        const char* page;
        const char* left;
        const char* right;
        const char* task;
        const char* cancel;
        bool productEntry; // the product list shown and filled
    } cases[] = {
        {0, 0, 0, "OrderWho", "Purchase Order - Draft, ", "", "Edit an Existing Order", "Cancel", true},
        {0, 1, 1, "OrderWho", "Purchase Order - Draft, ", "Enquiry", "Enquire on an Order", "Close", false},
        {10, 0, 0, "OrderWhat", "Purchase Order - Goods Received, ", "", "Edit an Existing Order", "Cancel", false},
        {100, 0, 1, "OrderWho", "Purchase Order - Completed, ", "Enquiry", "Enquire on an Order", "Cancel", false},
        {-100, 1, 1, "OrderWho", "Purchase Order - Cancelled, ", "Enquiry", "Enquire on an Order", "Close", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.status << " mode " << c.mode);
        // Each case stores an order of its own, so no case meets what an earlier one left.
        const QString number = stored(c.status);
        frmPurchOrders& f = opened(number, c.mode);
        EXPECT_EQ(f.EditMode(), c.editMode);
        EXPECT_EQ(f.PurchOrderStatus(), c.status);
        EXPECT_EQ(f.CurrentPage(), QLatin1String(c.page));
        EXPECT_EQ(f.LDXFormHeader->CaptionLeft(), QLatin1String(c.left) + formatted(number));
        EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QLatin1String(c.right));
        EXPECT_EQ(f.tasksSideBar->tasks()->Item(QStringLiteral("CreateNew"))->Caption(), QLatin1String(c.task));
        EXPECT_EQ(f.cmdCancel->text(), QLatin1String(c.cancel));
        EXPECT_EQ(f.Lines().LineCount(), 2);
        EXPECT_EQ(f.OrderFormatted(), formatted(number));
        EXPECT_EQ(!f.zqddProduct->isHidden(), c.productEntry);
        EXPECT_EQ(f.zqddProduct->ListCount() > 0, c.productEntry);
        EXPECT_TRUE(answerer.asked.empty()) << prompts().join(u'|').toStdString();
        delete w.data();
    }
}

TEST_P(POOpenTest, LineRowsShowWhatWasReceivedAndWhatIsToFollow)
{
    const QString number = stored(10);
    const QString lines = table("Purch_Order_Lines");
    db().exec(QStringLiteral("UPDATE %1 SET Received_Qty = 3, Received_Value = 9.3 WHERE PO_Number = ? AND PO_Line_Id = 1").arg(lines),
              {number});
    db().exec(QStringLiteral("UPDATE %1 SET Received_Qty = 2, PO_Line_Status = 200 WHERE PO_Number = ? AND PO_Line_Id = 2").arg(lines),
              {number});
    frmPurchOrders& f = opened(number, 0);
    clsPurchOrderLines& l = f.Lines();
    EXPECT_EQ(l.Cell(1, QStringLiteral("Received_Qty")), QStringLiteral("3"));
    // What had been received when the order was opened is kept apart from Qty_In, which starts at
    // 0 and takes just the new delivery.
    EXPECT_EQ(l.Cell(1, QStringLiteral("Original_Qty")), QStringLiteral("3"));
    EXPECT_EQ(l.Cell(1, QStringLiteral("Qty_In")), QStringLiteral("0"));
    EXPECT_EQ(l.Cell(1, QStringLiteral("To_Follow")), QStringLiteral("2"));
    EXPECT_EQ(l.Cell(2, QStringLiteral("To_Follow")), QStringLiteral("0")) << "only an unfulfilled line has some to follow";
    EXPECT_EQ(l.Cell(1, QStringLiteral("Line_Status")), QStringLiteral("201"));
    EXPECT_EQ(l.Cell(1, QStringLiteral("PO_Line_Id")), QStringLiteral("1"));
    EXPECT_TRUE(l.Layout().receipt);
    // While receiving, the delivered quantity is the one thing that can be changed; the ordered
    // quantities and prices are fixed.
    EXPECT_EQ(l.Layout().editable, QStringList{QStringLiteral("Qty_In")});
    // Something received before: the completion box is hidden.
    EXPECT_TRUE(f.chkCompleted->isHidden());
}

TEST_P(POOpenTest, ANumberWithoutRowIsReportedAndNotShown)
{
    w = new frmPurchOrders;
    // Refused with one message, and the window isn't left open without an order.
    EXPECT_FALSE(w->OpenExistingOrder(QStringLiteral("26999999"), 0));
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(!w || w->IsUnloaded());
}

TEST_P(POOpenTest, APartialReceiptKeepsTheOrderAuthorisedAndPostsOnlyWhatCameNow)
{
    const QString number = stored(10);
    frmPurchOrders& f = opened(number, 0);
    // 2 of the 5 ordered, so the line stays unfulfilled and leaving the page raises the question
    // about further deliveries.
    f.Lines().setCell(1, QStringLiteral("Qty_In"), QStringLiteral("2"));
    f.RecalcTotals();
    answerer.answers = {MessageRoutine::Yes}; // further deliveries expected
    f.cmdNext_Click();
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    EXPECT_EQ(f.GetOrderStatus_Current(), 10);
    answerer.asked.clear();
    EXPECT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    EXPECT_EQ(count("Purch_Orders", QStringLiteral("PO_Number = '%1' AND PO_Status = 10").arg(number)), 1);
    // At status 10 a line with 2 of 5 received keeps 201, as in the table of line statuses above.
    EXPECT_EQ(count("Purch_Order_Lines",
                    QStringLiteral("PO_Number = '%1' AND PO_Line_Id = 1 AND Received_Qty = 2 AND PO_Line_Status = 201").arg(number)),
              1);
    const QString order = formatted(number);
    // One row for two order lines: the envelopes had nothing delivered and post nothing.
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(order)), 1);
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1' AND MOVEMENT_QTY_IN = 2 AND Adjustment_Type_Id = 10")
                                        .arg(order)),
              1);
    EXPECT_FALSE(f.Saving().GRNIVoucher().isEmpty());
}

TEST_P(POOpenTest, TwoWindowsReceivingOneOrderTheSecondIsRefused)
{
    const QString number = stored(10);
    frmPurchOrders& first = opened(number, 0);
    QPointer<frmPurchOrders> one = &first;
    // Created by hand, because opened() would overwrite w and the first window would be lost to
    // TearDown. This one is deleted at the end of the test.
    auto* second = new frmPurchOrders;
    ASSERT_TRUE(second->OpenExistingOrder(number, 0));
    // Both windows have loaded the order before either saves, so the second works with a state
    // that is outdated once the first is stored. The answer is set anew for each, as each asks its
    // own question.
    for (frmPurchOrders* f : {one.data(), second}) {
        f->Lines().setCell(1, QStringLiteral("Qty_In"), QStringLiteral("1"));
        f->RecalcTotals();
        answerer.answers = {MessageRoutine::Yes};
        f->cmdNext_Click();
    }
    answerer.asked.clear();
    EXPECT_TRUE(one->SaveOrder(false));
    const QString order = formatted(number);
    // Read between the two saves: the first has drawn its number, and the refused one must leave
    // the counter where it is.
    const QString counter =
        db().scalar(QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = '001'").arg(table("Control"))).toString();
    EXPECT_FALSE(second->SaveOrder(false));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral(
                             "This order has been changed by another user since you opened it. Close it and open it again.")});
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(order)), 1);
    // Both entered 1; a received quantity of 2 would mean that the second had been added after
    // all.
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND PO_Line_Id = 1 AND Received_Qty = 1").arg(number)), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = '001'").arg(table("Control"))).toString(),
              counter)
        << "no voucher number for the refused save";
    delete second;
}

TEST_P(POOpenTest, AReceiptRefusedByTheLedgerLeavesEverythingAndTheRetryPostsOnce)
{
    const QString number = stored(10);
    frmPurchOrders& f = opened(number, 0);
    f.Lines().setCell(1, QStringLiteral("Qty_In"), QStringLiteral("2"));
    f.RecalcTotals();
    answerer.answers = {MessageRoutine::Yes};
    f.cmdNext_Click();
    ASSERT_EQ(f.CurrentPage(), QStringLiteral("OrderStatus"));
    const QString control = table("Control");
    const QString voucher =
        db().scalar(QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = '001'").arg(control)).toString();
    // Counted before the refusal is set up, to serve both checks: unchanged after the failure and
    // one more after the retry.
    const int ledger = count("Stock_Ledger");
    answerer.asked.clear();
    // The receipt fails where the stock is posted, so the received quantities and the voucher
    // number drawn in the same save have to be taken back.
    ldxtest::refuseInserts(db(), "KVN.Stock_Ledger");
    EXPECT_FALSE(f.SaveOrder(false));
    ldxtest::dropRefusal(db(), "KVN.Stock_Ledger");
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked.front().prompt.startsWith(QStringLiteral("Unable to update PO.")));
    EXPECT_EQ(count("Stock_Ledger"), ledger);
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND Received_Qty = 0").arg(number)), 2);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT VOUCHER_NUMBER_GRNI FROM %1 WHERE Company = '001'").arg(control)).toString(),
              voucher);
    EXPECT_TRUE(f.Saving().GRNIVoucher().isEmpty()) << "the voucher number drawn is given up";

    answerer.asked.clear();
    // Saved from the same window, where the 2 pieces are still entered. One new ledger row and a
    // received quantity of 2, not 4, show that the failed attempt is not counted.
    EXPECT_TRUE(f.SaveOrder(false)) << prompts().join(u'|').toStdString();
    EXPECT_EQ(count("Stock_Ledger", QStringLiteral("Order_Number = '%1'").arg(formatted(number))), 1);
    EXPECT_EQ(count("Stock_Ledger"), ledger + 1);
    EXPECT_EQ(count("Purch_Order_Lines", QStringLiteral("PO_Number = '%1' AND PO_Line_Id = 1 AND Received_Qty = 2").arg(number)), 1);
}

LDX_INSTANTIATE_ON_BACKENDS(POOpenTest);

} // namespace posave

#include "test_frmPurchOrdersSave.moc"
