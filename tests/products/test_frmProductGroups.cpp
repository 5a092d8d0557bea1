// The Product Groups window, driven offscreen through its members, the
// scripted answerer and a recording pick group double on a session of the
// demo database (company 001, home country DE, cost centre rule 1, picking
// and stock value postings on: groups 1 to 9, 7 a service, 8 "same as" 4,
// 9 inactive; company 002 has groups 10 and 11).

#include "ListEditFixture.h"
#include "DemoUsers.h"
#include "HostileTexts.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "masters/frmListEdit.h"
#include "platform/grid/FlexGrid.h"
#include "products/clsNominalAccountBox.h"
#include "products/frmProductGroups.h"
#include "products/modProductForms.h"
#include "products/modProductGroupPicking.h"
#include "services/modDatabase.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// Stands in for the pick group windows: records what the window asks and
// writes the allocation row on the shared connection as they do.
struct PickRecord {
    // Counts how often the window asked for a pick group. A test can compare it across several
    // saves, since the record outlives each double that writes to it.
    int chooserShown = 0;
    // Pairs of product group and pick group in call order. A move that is then refused is in here
    // as well, because the double records before it throws.
    std::vector<std::pair<int, int>> moves;
    int discarded = 0;
    // What the chooser answers. The default 2 gives a new group an allocation row under pick group
    // 2; a test sets -1 for "unassigned", which leaves the allocation table alone.
    int choice = 2;
    // Makes the next moves throw, to show what the save does when the allocation fails after the
    // group's own row.
    bool failMove = false;
};

// The factory set in SetUp makes a new double each time it is called, so the double holds no state
// of its own. It keeps only a reference to the fixture's record, which must live longer than any
// double.
class RecordingPick : public IPickGroupAllocation {
public:
    explicit RecordingPick(PickRecord& r) : m_r(r) {}
    int SelectPickGroup() override
    {
        ++m_r.chooserShown;
        return m_r.choice;
    }
    void MoveDetailRecord(int ProductGroup, int NewPickGroup) override
    {
        // Recorded before the failure switch is looked at, so that the attempt stays visible even
        // when the call throws.
        m_r.moves.emplace_back(ProductGroup, NewPickGroup);
        // The text has to reach the user: the rollback test searches the last prompt for
        // "allocation refused".
        if (m_r.failMove)
            throw LdxError(-1, QStringLiteral("MoveDetailRecord"), QStringLiteral("allocation refused"));
        // Zero and negative pick groups write no row. The insert runs on the shared connection,
        // not on the test's own db(), so that it falls under the transaction of the save; the
        // rollback test depends on that when it expects the row to be gone after a refused commit.
        if (NewPickGroup > 0)
            modDatabase::GetSharedConnection()->Execute(
                QStringLiteral("INSERT INTO KVN.Pick_Groups_Detail (PRODUCT_GROUP_ID, PICK_GROUP_ID, UPDATED_BY) VALUES (%1, %2, 1)")
                    .arg(ProductGroup)
                    .arg(NewPickGroup));
    }
    void DiscardPendingAllocations() override { ++m_r.discarded; }

private:
    PickRecord& m_r;
};

// Param is the plain backend for the ordinary tests and a pair of backend and text for the name
// tests, so both suites share these helpers. The using declarations are needed because the base
// depends on a template parameter, and its members would not be found by their bare names.
template <class Param>
class ProductGroupsFixture : public ldxtest::ListEditFixture<frmProductGroups, Param> {
protected:
    using Base = ldxtest::ListEditFixture<frmProductGroups, Param>;
    using Base::db, Base::session, Base::w, Base::answers, Base::lastPrompt, Base::table, Base::beeps;
    void SetUp() override
    {
        Base::SetUp();
        // The lambda captures this fixture and hands out doubles that write into its record. It
        // must therefore be taken out again in TearDown, before the fixture is destroyed.
        modProductGroupPicking::SetPickGroupAllocation([this] { return std::make_unique<RecordingPick>(pick); });
    }
    void TearDown() override
    {
        // Some tests close the window themselves; w then has to read as null here, and deleting
        // null does nothing.
        delete w.data(); // before the allocation goes
        // An empty function removes the factory, which would otherwise keep a pointer to a fixture
        // that is about to end.
        modProductGroupPicking::SetPickGroupAllocation({});
        Base::TearDown();
    }
    frmProductGroups& open()
    {
        // Tests change rows straight in the database before they open the window. Without clearing
        // the cache the window could show rows read earlier. A change made while the window is
        // open needs its own reload, as the tests do with GetRS(..., true).
        modGetRS::ClearRecordsetCache();
        return Base::open(QSize(1200, 600));
    }
    FlexGrid& grid() const { return *w->fgData; }
    int col(const char* field) const { return grid().colIndex(QLatin1String(field)); }
    // Reads one column from the first data row to the last, in the order now shown. With shown set
    // it gives the text as displayed, such as a name for a code; without it, the value stored in
    // the cell.
    QStringList column(const char* field, bool shown = true) const
    {
        QStringList out;
        for (int r = grid().fixedRows(); r < grid().rows(); ++r)
            out << (shown ? grid().textDisplay(r, col(field)) : grid().textMatrix(r, col(field)));
        return out;
    }
    void select(int id)
    {
        // The search starts below the header rows and compares the hidden id column, so it does
        // not depend on the sort order or on the names.
        const int r = grid().findRow(QString::number(id), grid().fixedRows(), col("Product_Group_Id"), true);
        // ASSERT leaves only this helper, not the test that called it. The failure is reported,
        // but the test goes on with the row that was current before.
        ASSERT_GE(r, grid().fixedRows()) << id;
        grid().setRow(r);
        // Gives the window the chance to handle whatever the row change has queued before the test
        // looks at its fields and buttons.
        QApplication::processEvents();
    }
    // Returns 0 when the current row is a header or there is none. Group ids start at 1, so 0
    // cannot be mistaken for a group.
    int currentId() const
    {
        const int r = grid().row();
        return r < grid().fixedRows() ? 0 : grid().textMatrix(r, col("Product_Group_Id")).toInt();
    }
    void setSwitch(const char* property, int value)
    {
        // Deleting first makes this work whether or not the switch already has a row, and leaves
        // exactly one. Call it before open(), or reload the cached Application rows afterwards, as
        // the pick group test does.
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Property = ?").arg(table("Application")),
                  {QLatin1String(property)});
        db().insertRow(QStringLiteral("KVN.Application"), {{QStringLiteral("Company"), QStringLiteral("001")},
                                                           {QStringLiteral("Property"), QLatin1String(property)},
                                                           {QStringLiteral("Value"), value}});
    }
    // Writes a group that is complete under the demo rules, so that a test fails only on what it
    // sets up itself. A null sameAs means that the group names no other one. The company is a
    // parameter because ids are counted over all companies.
    void addGroup(int id, const QString& name, int status, const QVariant& sameAs = QVariant(), const char* company = "001")
    {
        db().insertRow(QStringLiteral("KVN.Product_Groups"),
                       {{QStringLiteral("Company"), QLatin1String(company)}, {QStringLiteral("Product_Group_Id"), id},
                        {QStringLiteral("Product_Group_Name"), name}, {QStringLiteral("Status"), status},
                        {QStringLiteral("Revenue_Account"), QStringLiteral("4000000")},
                        {QStringLiteral("VAT_Code_Internal"), QStringLiteral("01")},
                        {QStringLiteral("VAT_Code_Intra_EC"), QStringLiteral("03")},
                        {QStringLiteral("VAT_Code_Non_EC"), QStringLiteral("04")},
                        {QStringLiteral("Cost_Centre"), QStringLiteral("100")},
                        {QStringLiteral("Stock_Accounts_Id"), sameAs}});
    }
    // Always adds to company 001. The status decides the use: 1 blocks setting the group inactive,
    // while 2 still counts as use of the group when it is to be deleted.
    void addProduct(const QString& code, int group, int status)
    {
        db().insertRow(QStringLiteral("KVN.Products"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("Product_Name"), QStringLiteral("Test ") + code},
                        {QStringLiteral("Product_Group_Id"), group}, {QStringLiteral("Status"), status},
                        {QStringLiteral("Issue_Unit_Id"), 1}});
    }
    // Looks up by id alone, without the company, which is enough because a group id belongs to one
    // company only. The column name becomes part of the SQL text and must come from the test
    // itself; the id is bound as a value.
    QVariant groupValue(int id, const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Product_Group_Id = ?").arg(QLatin1String(column), table("Product_Groups")),
                           {id});
    }
    // Without a condition this counts the whole table over all companies. For Product_Groups the
    // demo data gives 12: the ten listed for company 001 and the two of company 002.
    qlonglong rows(const char* tableName, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table(tableName), where), values).toLongLong();
    }
    // Add with a complete new group on the screen.
    void typeNew(const QString& name)
    {
        // Leaves the window in adding mode with every required field filled and nothing saved. A
        // test can then spoil a single field and know that any refusal comes from that one.
        w->cmdAdd_Click();
        // As in select(), a failure here ends the helper but not the calling test.
        ASSERT_EQ(w->mode(), frmListEdit::AddingMode);
        w->txtGroup->setText(name);
        w->txtAccount->setText(QStringLiteral("4000000"));
        w->zqddCC->setBoundValue(QStringLiteral("100"));
        w->zqddVATType[0]->setBoundValue(QStringLiteral("01"));
        w->zqddVATType[1]->setBoundValue(QStringLiteral("03"));
        w->zqddVATType[2]->setBoundValue(QStringLiteral("04"));
    }
    void clickHeader(int c)
    {
        int order = 1;
        // Raises the grid's signal directly, so the window's sort handling runs without a mouse
        // event and without the column having to be scrolled into view.
        emit grid().beforeSort(c, order);
    }

    // Lives in the fixture, so the counts add up over all doubles of one test and begin at zero
    // for the next test.
    PickRecord pick;
};

using ProductGroupsTest = ProductGroupsFixture<Backend>;

TEST_P(ProductGroupsTest, LoadListsTheCompanysGroupsByStatusWithTheirColumns)
{
    frmProductGroups& f = open();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Product Groups"));
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QString());
    FlexGrid& g = grid();
    EXPECT_EQ(g.fixedRows(), 2);
    EXPECT_EQ(g.frozenCols(), 1);
    // The two header rows are taken off. The groups of company 002 would make it 12.
    EXPECT_EQ(g.rows() - 2, 10) << "company 001 only";
    const char* order[] = {"Product_Group_Name", "Service", "Prices_Inc_VAT", "Status", "Revenue_Account",
                           "Account_Name", "Cost_Centre_Title", "Cost_Centre", "VAT_Type_Inland", "VAT_Code_Internal",
                           "VAT_Type_EC", "VAT_Code_Intra_EC", "VAT_Type_Non_EC", "VAT_Code_Non_EC"};
    // Compared in lower case because the backends differ in the case of the field names they
    // return.
    for (int c = 0; c < int(std::size(order)); ++c)
        EXPECT_EQ(g.colKey(c).toLower(), QString::fromLatin1(order[c]).toLower()) << c;
    // Hidden but still loaded: select() and currentId() find the group through the hidden id
    // column.
    for (const char* hidden : {"Company", "Product_Group_Id", "Stock_Accounts_Id"})
        EXPECT_TRUE(g.colHidden(col(hidden))) << hidden;
    // Active groups by name, then the inactive one.
    EXPECT_EQ(column("Product_Group_Name").last(), QStringLiteral("Seasonal Items"));
    EXPECT_EQ(column("Product_Group_Name").first(), QStringLiteral("Books and Calendars"));
    EXPECT_EQ(f.ListGrid->SortCol(), 0);
    // Codes shown as names; the account with its point.
    select(1);
    const int r = g.row();
    // The stored account is 4000000; only the display puts the point after the first digit.
    EXPECT_EQ(g.textDisplay(r, col("Revenue_Account")), QStringLiteral("4.000000"));
    EXPECT_EQ(g.textDisplay(r, col("Account_Name")), QStringLiteral("Sales - Paper and Mailing"));
    EXPECT_EQ(g.textDisplay(r, col("Status")), QStringLiteral("Active"));
    EXPECT_EQ(g.textDisplay(r, col("VAT_Code_Internal")), QStringLiteral("01"));
    EXPECT_FALSE(g.textDisplay(r, col("VAT_Type_Inland")).isEmpty());
    EXPECT_NE(g.textDisplay(r, col("VAT_Type_Inland")), QStringLiteral("01")) << "the tax type's name";
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Sales - Paper and Mailing"));
    // The widths of the code columns: W2 and W5 plus the margin.
    EXPECT_EQ(g.colWidth(col("VAT_Code_Internal")) * 15 - 180,
              modAppPublic::GetTextWidthTwips(g.font(), QStringLiteral("00")) + 4 * modAppPublic::GetEdgeWidth())
        << "within a pixel's rounding";
    EXPECT_TRUE(answers.asked.empty());
}

// The wording and columns of an EC and of a non-EC home country.
TEST_P(ProductGroupsTest, HomeCountryDecidesWordingAndIntraEcColumns)
{
    struct Case {
        const char* country;
        bool ec;
        const char* incVAT;
        const char* inland;
        const char* third;
        const char* nonECBand;
    } cases[] = {
        {"DE", true, "inc. V.A.T.:", "VAT Inland:", "VAT Non-EC:", "VAT Non-EC"},
        {"CH", false, "inc. Tax:", "Tax Inland:", "Tax Export:", "Tax Export"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        // Changed before the window opens, so each pass sees one country from the start. The
        // window is deleted at the end of the pass and built anew for the next.
        db().exec(QStringLiteral("UPDATE %1 SET Country_Code = ? WHERE Company = '001'").arg(table("Control")), {QLatin1String(c.country)});
        frmProductGroups& f = open();
        f.Form_Activate();
        EXPECT_EQ(f.lblIncVAT->text(), QLatin1String(c.incVAT));
        EXPECT_EQ(f.lblVATType[0]->text(), QLatin1String(c.inland));
        EXPECT_EQ(f.lblVATType[2]->text(), QLatin1String(c.third));
        // isVisibleTo asks whether the control would show if the window did, so the result does
        // not depend on the window being on the screen.
        EXPECT_EQ(f.zqddVATType[1]->isVisibleTo(&f), c.ec);
        EXPECT_EQ(f.lblVATType[1]->isVisibleTo(&f), c.ec);
        EXPECT_EQ(grid().colHidden(col("VAT_Type_EC")), !c.ec);
        EXPECT_EQ(grid().colHidden(col("VAT_Code_Intra_EC")), !c.ec);
        // The type and the key column carry the same text in the upper header row and so form one
        // band; the lower row tells them apart.
        EXPECT_EQ(grid().textMatrix(0, col("VAT_Type_Non_EC")), QLatin1String(c.nonECBand));
        EXPECT_EQ(grid().textMatrix(0, col("VAT_Code_Non_EC")), QLatin1String(c.nonECBand));
        EXPECT_EQ(grid().textMatrix(1, col("VAT_Code_Non_EC")), QStringLiteral("Key"));
        EXPECT_EQ(grid().textMatrix(0, col("Revenue_Account")), QStringLiteral("Revenue Account"));
        EXPECT_EQ(grid().textMatrix(1, col("Revenue_Account")), QStringLiteral("Account"));
        // The header is made from the label without its colon: "inc. V.A.T.:" becomes "Price", a
        // line break and "inc. V.A.T.".
        EXPECT_EQ(grid().textMatrix(0, col("Prices_Inc_VAT")),
                  QStringLiteral("Price\r\n") + QString::fromLatin1(c.incVAT).remove(u':'));
        // The third tax code sits next to the one before it.
        QWidget* before = c.ec ? static_cast<QWidget*>(f.zqddVATType[1]) : f.zqddVATType[0];
        EXPECT_EQ(f.zqddVATType[2]->x(), before->x() + before->width() + 8);
        EXPECT_EQ(f.lblVATType[2]->x(), f.zqddVATType[2]->x());
        delete w.data();
    }
}

TEST_P(ProductGroupsTest, HeaderClicksSortOnlyTheFirstFourColumnsStatusFirst)
{
    frmProductGroups& f = open();
    // Taken once and kept: the clicks must sort this same recordset, not replace it with another.
    const ado::RecordsetPtr rs = f.dbsData->Recordset();
    const QStringList ascending = column("Product_Group_Name");
    // The name column is already sorted: the first click goes descending, inactive first.
    clickHeader(col("Product_Group_Name"));
    EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[status] desc, [product_group_name] desc"));
    EXPECT_EQ(column("Product_Group_Name").first(), QStringLiteral("Seasonal Items"));
    // A plain reversal of the whole list is right here because the click turns both keys, status
    // and name.
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(column("Product_Group_Name"), reversed);
    clickHeader(col("Product_Group_Name"));
    EXPECT_EQ(column("Product_Group_Name"), ascending);
    clickHeader(col("Service"));
    EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[status] asc, [service] asc")) << "PostgreSQL names the fields in lower case";
    // Ten groups are listed and one is inactive, so the active ones fill positions 0 to 8. The
    // service group sorts last among them, because its Service value is higher than that of the
    // others.
    EXPECT_EQ(column("Product_Group_Name").at(8), QStringLiteral("Services")) << "the last active group";
    clickHeader(col("Status"));
    // Status is already the leading key, so it is not added a second time as the clicked column.
    EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[status] asc"));
    for (const char* later : {"Revenue_Account", "Account_Name", "Cost_Centre", "VAT_Code_Non_EC"}) {
        clickHeader(col(later));
        // A click on a later column changes neither the sort nor the remembered column, so the
        // state left by the Status click must still be there.
        EXPECT_EQ(rs->Sort().toLower(), QStringLiteral("[status] asc")) << later;
        EXPECT_EQ(f.ListGrid->SortCol(), col("Status")) << later;
    }
}

// Which fields Edit opens: references by "same as" or stock accounts close
// "same as" and Service; a service group has no "same as".
TEST_P(ProductGroupsTest, EditKeepsSameAsAndServiceClosedForReferencedGroups)
{
    // Added before the window opens, as a group with no references, no stock accounts and no
    // service mark; both fields should open for it.
    addGroup(20, QStringLiteral("Loose Goods"), 1);
    frmProductGroups& f = open();
    struct Case {
        int id;
        bool serviceOn, sameAsOn;
    } cases[] = {
        {4, false, false},  // named by group 8
        {1, false, false},  // has stock accounts
        {7, true, false},   // a service group
        {20, true, true},   // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        select(c.id);
        f.cmdEdit_Click();
        ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
        EXPECT_EQ(f.zqchkService->isEnabled(), c.serviceOn);
        // The "same as" box is closed by making it read-only rather than disabling it, unlike the
        // Service box, so the two need different questions.
        EXPECT_EQ(!f.zqddGroup->ReadOnly(), c.sameAsOn);
        // Group 1 has this button enabled while it is only viewed; during an edit it is off for
        // each of these groups.
        EXPECT_FALSE(f.cmdAccounts->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f.txtGroup);
        f.cmdCancel_Click();
        // Cancelling has to close both fields again, or the next group would start with what the
        // last one was allowed.
        EXPECT_FALSE(f.zqchkService->isEnabled());
        EXPECT_TRUE(f.zqddGroup->ReadOnly());
    }
    // A new group may get a "same as" group; ticking Service closes and clears it.
    f.cmdAdd_Click();
    EXPECT_FALSE(f.zqddGroup->ReadOnly());
    EXPECT_EQ(f.zqchkService->Value(), 0);
    EXPECT_EQ(f.zqchkIncVAT->Value(), 0);
    EXPECT_EQ(f.zqddStatus->BoundValue().toInt(), 1);
    f.zqddGroup->setBoundValue(1);
    // Clicks the button inside the check box, so that the window reacts as it does for a user,
    // instead of only setting the value.
    f.zqchkService->findChild<QAbstractButton*>()->click();
    EXPECT_EQ(f.zqchkService->Value(), 1);
    EXPECT_TRUE(f.zqddGroup->ReadOnly());
    EXPECT_TRUE(modDatabase::IsNull(f.zqddGroup->BoundValue()));
    f.zqchkService->findChild<QAbstractButton*>()->click();
    EXPECT_FALSE(f.zqddGroup->ReadOnly());
    EXPECT_TRUE(modDatabase::IsNull(f.zqddGroup->BoundValue())) << "clearing Service does not bring it back";
    f.cmdCancel_Click();
}

TEST_P(ProductGroupsTest, AccountsButtonFollowsServiceAndSameAs)
{
    frmProductGroups& f = open();
    struct Case {
        int id;
        // Group 7 is a service and group 8 uses the accounts of group 4, so neither has stock
        // accounts of its own to open. Group 4 keeps the button although another group names it.
        bool on;
    } cases[] = {{1, true}, {7, false}, {8, false}, {4, true}};
    for (const Case& c : cases) {
        select(c.id);
        EXPECT_EQ(f.cmdAccounts->isEnabled(), c.on) << c.id;
    }
    EXPECT_EQ(f.cmdAccounts->text(), QStringLiteral("Accounts..."));
}

TEST_P(ProductGroupsTest, StockValuesPostingOffHidesSameAsAndAccounts)
{
    // Set before open(), because the test expects the controls to be hidden from the start.
    setSwitch("Stock Values Posting", 0);
    frmProductGroups& f = open();
    EXPECT_FALSE(f.zqddGroup->isVisibleTo(&f));
    EXPECT_FALSE(f.lblGroupAs->isVisibleTo(&f));
    EXPECT_FALSE(f.cmdAccounts->isVisibleTo(&f));
}

// The save's checks in their order: the first that fails names its field.
TEST_P(ProductGroupsTest, SaveChecksRunInOrderWithTheirMessagesAndFocus)
{
    frmProductGroups& f = open();
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* prompt;
        QWidget* focus;
        // What the account box holds after the refused save. Only the pasted letters change it: no
        // digit is left of "ab", so the box ends up empty.
        const char* accountAfter = "4000000";
    };
    const std::vector<Case> cases = {
        {"blank name", [&] { f.txtGroup->setText(QStringLiteral("   ")); }, "Product Group is required", f.txtGroup},
        {"letters pasted as account",
         [&] { f.txtAccount->setText(QStringLiteral("ab")); }, "Revenue Account is required", f.txtAccount, ""},
        {"cost centre under rule 1", [&] { f.zqddCC->setBoundValue(QVariant()); }, "Cost Centre is required", f.zqddCC},
        {"inland tax", [&] { f.zqddVATType[0]->setBoundValue(QVariant()); }, "VAT Inland is required", f.zqddVATType[0]},
        {"intra-EC tax", [&] { f.zqddVATType[1]->setBoundValue(QVariant()); }, "VAT EC is required", f.zqddVATType[1]},
        {"non-EC tax", [&] { f.zqddVATType[2]->setBoundValue(QVariant()); }, "VAT Non-EC is required", f.zqddVATType[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a complete entry and spoils one field, so one prompt and no more
        // is expected.
        typeNew(QStringLiteral("Checked"));
        c.set();
        answers.asked.clear();
        // The focus starts in the account box, so in the other cases its final place shows that
        // the save moved it to the field named in the message.
        f.txtAccount->setFocus();
        EXPECT_FALSE(f.SaveProductGroup());
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_TRUE(lastPrompt().startsWith(QLatin1String(c.prompt))) << lastPrompt().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
        // A refused save must keep the entry open, with the typed values in place, so that the
        // user can correct it.
        EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
        EXPECT_EQ(f.txtAccount->text(), QLatin1String(c.accountAfter));
        f.cmdCancel_Click();
    }
    // Still the 12 demo groups: none of the refused entries reached the table.
    EXPECT_EQ(rows("Product_Groups"), 12);
}

TEST_P(ProductGroupsTest, CostCentreAndIntraEcCodeAreOptionalWhereTheRulesSaySo)
{
    // Rule 2 lifts the need for a cost centre, and a home country outside the EC the need for the
    // intra-EC code, so both can be left empty in one entry.
    db().exec(QStringLiteral("UPDATE %1 SET QLA_Cost_Centre_Rule = 2, Country_Code = 'CH' WHERE Company = '001'").arg(table("Control")));
    // With picking off the save does not ask for a pick group, which leaves the checks as the only
    // thing tested here.
    setSwitch("Picking Enabled", 0);
    frmProductGroups& f = open();
    typeNew(QStringLiteral("No Centre"));
    f.zqddCC->setBoundValue(QVariant());
    f.zqddVATType[1]->setBoundValue(QVariant());
    EXPECT_TRUE(f.SaveProductGroup());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
}

// The home country as it is at the save decides whether the intra-EC code is
// required: a change after the window opened counts, and a given intra-EC
// code passes in either country.
TEST_P(ProductGroupsTest, TheIntraEcCodeIsRequiredByTheHomeCountryAtTheSave)
{
    setSwitch("Picking Enabled", 0);
    frmProductGroups& f = open();
    const struct {
        const char* country;
        bool intraGiven, nonEcGiven;
        // With both codes missing, CH is refused at box 2, since the intra-EC code is not asked
        // for, while DE is refused at box 1, which is checked first.
        int refused; // the tax box named, -1: saved
        const char* prompt;
    } cases[] = {
        {"CH", false, false, 2, "VAT Non-EC is required"}, {"DE", false, false, 1, "VAT EC is required"},
        {"CH", true, false, 2, "VAT Non-EC is required"},  {"DE", true, false, 2, "VAT Non-EC is required"},
        {"CH", false, true, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + (c.intraGiven ? " intra-EC" : "") + (c.nonEcGiven ? " non-EC" : ""));
        db().exec(QStringLiteral("UPDATE %1 SET Country_Code = '%2' WHERE Company = '001'").arg(table("Control"), QLatin1String(c.country)));
        // Reloads the cached Control row while the window stays open. The database change alone
        // would not show that the open window follows the new country.
        modGetRS::GetRS(QStringLiteral("Control"), true);
        typeNew(QStringLiteral("Country check"));
        if (!c.intraGiven)
            f.zqddVATType[1]->setBoundValue(QVariant());
        if (!c.nonEcGiven)
            f.zqddVATType[2]->setBoundValue(QVariant());
        answers.asked.clear();
        if (c.refused < 0) {
            EXPECT_TRUE(f.SaveProductGroup());
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            // The successful case has to be the last one, because the loop ends here and there is
            // no entry left to cancel.
            break;
        }
        EXPECT_FALSE(f.SaveProductGroup());
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_TRUE(lastPrompt().startsWith(QLatin1String(c.prompt))) << lastPrompt().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), f.zqddVATType[size_t(c.refused)]);
        f.cmdCancel_Click();
    }
    // The 12 demo groups and the one that was saved.
    EXPECT_EQ(rows("Product_Groups"), 13);
}

TEST_P(ProductGroupsTest, SettingInactiveIsRefusedWithActiveProductsAndAskedOtherwise)
{
    addGroup(20, QStringLiteral("Closing Down"), 1);
    // One active product is enough for an outright refusal, before any question is asked.
    addProduct(QStringLiteral("CLOSE-1"), 20, 1);
    frmProductGroups& f = open();
    select(20);
    f.cmdEdit_Click();
    f.zqddStatus->setBoundValue(2);
    EXPECT_FALSE(f.SaveProductGroup());
    EXPECT_TRUE(lastPrompt().startsWith(QLatin1String("Setting a Product Group to \"inactive\"")));
    EXPECT_EQ(QApplication::focusWidget(), f.zqddStatus);
    f.cmdCancel_Click();
    // Only inactive products: the question; No keeps editing with the focus on Status.
    db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE Product_Code = 'CLOSE-1'").arg(table("Products")));
    // Selected again after the cancel, so that the second half does not depend on the row the
    // window went back to.
    select(20);
    f.cmdEdit_Click();
    f.zqddStatus->setBoundValue(2);
    // The scripted answer is used by the question during the save. Here it is No, so the save
    // reports failure and the edit stays open.
    answers.answers = {Answer::No};
    EXPECT_FALSE(f.SaveProductGroup());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Are you sure that you want to set this Product Group to \"inactive\"?"));
    // The mask keeps the low four bits of the style, which name the set of buttons; the bits above
    // them do not matter for this check.
    EXPECT_EQ(answers.asked.back().style & 0xF, int(MessageRoutine::YesNo));
    EXPECT_EQ(QApplication::focusWidget(), f.zqddStatus);
    EXPECT_EQ(f.mode(), frmListEdit::EditingMode);
    // No new Edit is needed, since the No above left the same edit open with Status still at 2.
    answers.answers = {Answer::Yes};
    EXPECT_TRUE(f.SaveProductGroup());
    EXPECT_EQ(groupValue(20, "Status").toInt(), 2);
}

// A group that shares no stock accounts keeps "same as" empty while the
// cached groups gain a row (another window saved one) during its edit.
TEST_P(ProductGroupsTest, EmptySameAsStaysEmptyWhenTheCachedGroupsGainARow)
{
    frmProductGroups& f = open();
    select(1);
    // The test only means something if the group starts with no "same as"; group 1 has stock
    // accounts of its own.
    ASSERT_TRUE(modDatabase::IsNull(f.zqddGroup->BoundValue()));
    f.cmdEdit_Click();
    ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
    f.txtGroup->setText(QStringLiteral("Renamed"));
    // First by name, so that a dropdown that lost its empty choice would land on it.
    addGroup(30, QStringLiteral("AAA First"), 1);
    // Puts the inserted row into the cached groups that the open window uses. The row has to be in
    // the database before this call.
    modGetRS::RefreshRows(QStringLiteral("Product_Groups"), {QStringLiteral("Product_Group_Id")}, {30});
    EXPECT_TRUE(modDatabase::IsNull(f.zqddGroup->BoundValue()));
    f.cmdSave_Click();
    ASSERT_EQ(f.mode(), frmListEdit::ViewMode) << lastPrompt().toStdString();
    EXPECT_EQ(groupValue(1, "Product_Group_Name").toString(), QStringLiteral("Renamed"));
    // Checked in the table as well, because an empty box on the screen would not prove that the
    // save wrote a null.
    EXPECT_TRUE(modDatabase::IsNull(groupValue(1, "Stock_Accounts_Id")));
}

TEST_P(ProductGroupsTest, SameAsMayNotNameItselfOrAChainedGroup)
{
    frmProductGroups& f = open();
    struct Case {
        int id, sameAs;
        const char* prompt;
    } cases[] = {
        {3, 3, "Stock Accounts can only be the same as a different Product Group."},
        {3, 8, "Stock Accounts cannot be the same as a Product whose accounts are also \"same as\"."},
    };
    for (const Case& c : cases) {
        // Group 3 naming itself is the first case. In the second it names group 8, which itself
        // points to group 4, and such a chain from 3 over 8 to 4 is refused.
        select(c.id);
        f.cmdEdit_Click();
        f.zqddGroup->setBoundValue(c.sameAs);
        answers.asked.clear();
        EXPECT_FALSE(f.SaveProductGroup());
        EXPECT_EQ(lastPrompt(), QLatin1String(c.prompt));
        EXPECT_EQ(QApplication::focusWidget(), f.zqddGroup);
        f.cmdCancel_Click();
    }
    // Group 8 names 4 as its "same as": clearing the choice passes.
    select(8);
    f.cmdEdit_Click();
    f.zqddGroup->setBoundValue(QVariant());
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    // The reference must be null in the table afterwards, not 0 or the old 4.
    EXPECT_TRUE(groupValue(8, "Stock_Accounts_Id").isNull());
}

TEST_P(ProductGroupsTest, AccountBoxTakesDigitsAndPadsPastedText)
{
    frmProductGroups& f = open();
    select(1);
    f.cmdEdit_Click();
    f.txtAccount->setFocus();
    f.txtAccount->clear();
    // Real key events, so the box can refuse the letter as it arrives: 4, a, 0, 1 leaves 401.
    QTest::keyClicks(f.txtAccount, QStringLiteral("4a01"));
    EXPECT_EQ(f.txtAccount->text(), QStringLiteral("401")) << "the letter dropped silently";
    EXPECT_EQ(beeps, 0);
    // Pasted with the letter: one beep, the digits padded, the unknown account refused.
    f.txtAccount->setText(QStringLiteral("4a01"));
    EXPECT_FALSE(f.SaveProductGroup());
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(f.txtAccount->text(), QStringLiteral("0000401"));
    EXPECT_EQ(lastPrompt(), QStringLiteral("Revenue Account is not a valid QLA Nominal Account."));
    EXPECT_EQ(QApplication::focusWidget(), f.txtAccount);
    // A known account shows its name and saves.
    f.txtAccount->setText(QStringLiteral("4010000"));
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode);
    EXPECT_EQ(f.txtName->text(), QStringLiteral("Sales - Writing and Desk"));
    EXPECT_EQ(groupValue(1, "Revenue_Account").toString(), QStringLiteral("4010000"));
    // Leading zeros beyond the needed length are dropped, but digits are not cut: eleven
    // characters become the eight digits 12345678, although an account is filled up only to seven.
    EXPECT_EQ(clsNominalAccountBox::CleanAccount(QStringLiteral("00012345678")), QStringLiteral("12345678"));
}

TEST_P(ProductGroupsTest, NewGroupTakesIdAboveAllCompaniesAndItsPickGroup)
{
    // Another company holds the highest id.
    addGroup(20, QStringLiteral("Workshop Tools"), 1, QVariant(), "002");
    frmProductGroups& f = open();
    typeNew(QStringLiteral("Gift Wrap"));
    f.cmdSave_Click();
    ASSERT_EQ(f.mode(), frmListEdit::ViewMode) << lastPrompt().toStdString();
    EXPECT_EQ(groupValue(21, "Product_Group_Name").toString(), QStringLiteral("Gift Wrap")) << "20 is company 002's";
    EXPECT_EQ(groupValue(21, "Company").toString(), QStringLiteral("001"));
    EXPECT_EQ(groupValue(21, "Service").toInt(), 0);
    EXPECT_EQ(groupValue(21, "Status").toInt(), 1);
    EXPECT_EQ(currentId(), 21) << "the new group is current";
    EXPECT_EQ(pick.chooserShown, 1);
    ASSERT_EQ(pick.moves.size(), 1u);
    // The new id is known by the time the allocation is made, and the chosen pick group 2 is
    // passed on unchanged.
    EXPECT_EQ(pick.moves[0], std::make_pair(21, 2));
    EXPECT_EQ(rows("Pick_Groups_Detail", QStringLiteral("PRODUCT_GROUP_ID = 21 AND PICK_GROUP_ID = 2")), 1);
    // Unassigned writes nothing.
    pick.choice = -1;
    typeNew(QStringLiteral("Loose"));
    f.cmdSave_Click();
    EXPECT_EQ(groupValue(22, "Product_Group_Name").toString(), QStringLiteral("Loose"));
    EXPECT_EQ(rows("Pick_Groups_Detail", QStringLiteral("PRODUCT_GROUP_ID = 22")), 0);
    // Picking off: no chooser.
    setSwitch("Picking Enabled", 0);
    // The window is already open, so the changed switch must be reloaded into the cache to take
    // effect for the next save.
    modGetRS::GetRS(QStringLiteral("Application"), true);
    typeNew(QStringLiteral("Unpicked"));
    f.cmdSave_Click();
    EXPECT_EQ(groupValue(23, "Product_Group_Name").toString(), QStringLiteral("Unpicked"));
    // One call each for the first two groups, and none for the third.
    EXPECT_EQ(pick.chooserShown, 2);
}

TEST_P(ProductGroupsTest, FirstGroupOfAnEmptyTableIsOne)
{
    // The tables that hold group ids are emptied before the groups themselves, so no row is left
    // pointing to a deleted group.
    for (const char* t : {"Product_Group_Stk_Accs", "Pick_Groups_Detail", "Products", "Product_Groups"})
        db().exec(QStringLiteral("DELETE FROM %1").arg(table(t)));
    frmProductGroups& f = open();
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
    EXPECT_FALSE(f.cmdAccounts->isEnabled());
    // With no group to edit or delete, Add is the button that the Enter key reaches.
    EXPECT_TRUE(f.cmdAdd->isDefault());
    typeNew(QStringLiteral("First"));
    f.cmdSave_Click();
    // There is no highest id to count up from in an empty table, and the numbering must then start
    // at 1.
    EXPECT_EQ(groupValue(1, "Product_Group_Name").toString(), QStringLiteral("First"));
}

// A failing pick group write or commit rolls the whole save back, drops the
// pending allocation and keeps editing; a retry saves once.
TEST_P(ProductGroupsTest, FailedPickGroupWriteOrCommitRollsTheSaveBack)
{
    frmProductGroups& f = open();
    // Fails inside the save, at the allocation, so the rollback has to take back the group's row
    // as well.
    pick.failMove = true;
    typeNew(QStringLiteral("Refused"));
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
    EXPECT_NE(lastPrompt().indexOf(QLatin1String("allocation refused")), -1) << lastPrompt().toStdString();
    // The pending allocation must be dropped once for each failed save, or it could be carried
    // into the retry.
    EXPECT_EQ(pick.discarded, 1);
    EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Name = 'Refused'")), 0);
    pick.failMove = false;
    // Throws at the last moment before the commit, when both the group and its allocation have
    // been written. This shows that the two rows share one transaction.
    f.SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeCommit)
            throw LdxError(-1, QStringLiteral("Commit"), QStringLiteral("commit refused"));
    });
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::AddingMode);
    EXPECT_EQ(pick.discarded, 2);
    EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Name = 'Refused'")), 0);
    // The demo ids end at 12, so any allocation from 12 upwards could only come from this test.
    EXPECT_EQ(rows("Pick_Groups_Detail", QStringLiteral("PRODUCT_GROUP_ID >= 12")), 0);
    f.SetTransactionHook({});
    // The same entry is saved again without retyping, which works only if the failures left the
    // fields and the adding mode alone.
    f.cmdSave_Click();
    EXPECT_EQ(f.mode(), frmListEdit::ViewMode) << lastPrompt().toStdString();
    EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Name = 'Refused'")), 1);
    // Exactly one row: the two failed attempts must not have left an allocation behind under an id
    // that was then used again.
    EXPECT_EQ(rows("Pick_Groups_Detail", QStringLiteral("PICK_GROUP_ID = 2 AND PRODUCT_GROUP_ID >= 12")), 1);
}

TEST_P(ProductGroupsTest, DeleteRefusesUsedGroupsAndDeletesWithTheAllocation)
{
    // 30: orders; 31: purchase orders only; 32: stock accounts; 33: products;
    // 34: named as "same as"; 35: free, allocated to a pick group.
    for (int id = 30; id <= 35; ++id)
        addGroup(id, QStringLiteral("Old %1").arg(id), 2);
    addGroup(36, QStringLiteral("Follower"), 2, 34);
    // Groups 30 and 31 need a product to have order history at all. They would fail the product
    // check too, so the message expected for them also shows that order history is checked first.
    addProduct(QStringLiteral("OLD-30"), 30, 2);
    addProduct(QStringLiteral("OLD-31"), 31, 2);
    addProduct(QStringLiteral("OLD-33"), 33, 2);
    db().insertRow(QStringLiteral("KVN.Order_Sub_Lines"),
                   {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Order_Number"), QStringLiteral("99000001")},
                    {QStringLiteral("Order_Sub_Id"), 1}, {QStringLiteral("Order_Line_Id"), 1},
                    {QStringLiteral("Product_Code"), QStringLiteral("OLD-30")}});
    // A purchase order line without any sales order line, so that purchase orders are shown to
    // count as order history by themselves.
    db().insertRow(QStringLiteral("KVN.Purch_Order_Lines"),
                   {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("PO_Number"), QStringLiteral("99000001")},
                    {QStringLiteral("PO_Line_Id"), 1}, {QStringLiteral("Product_Code"), QStringLiteral("OLD-31")},
                    {QStringLiteral("PO_Line_Status"), 202}});
    db().insertRow(QStringLiteral("KVN.Product_Group_Stk_Accs"),
                   {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Group_Id"), 32},
                    {QStringLiteral("Adjustment_Type_Id"), 900}, {QStringLiteral("Stock_Account"), QStringLiteral("3100000")}});
    db().insertRow(QStringLiteral("KVN.Pick_Groups_Detail"),
                   {{QStringLiteral("PRODUCT_GROUP_ID"), 35}, {QStringLiteral("PICK_GROUP_ID"), 1}});
    frmProductGroups& f = open();
    struct Case {
        int id;
        const char* prompt;
    } cases[] = {
        {1, "Deletion of an \"active\" Product Group is not allowed."},
        {30, "Deletion of a Product Group that has Order history is not allowed."},
        {31, "Deletion of a Product Group that has Order history is not allowed."},
        {32, "Deletion of a Product Group that has Stock Accounts defined is not allowed."},
        {33, "Deletion of a Product Group that is used by Products or by another Product Group is not allowed."},
        {34, "Deletion of a Product Group that is used by Products or by another Product Group is not allowed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        select(c.id);
        answers.asked.clear();
        f.DeleteProductGroup();
        // A single prompt means that the refusal came instead of the question, not after it.
        ASSERT_EQ(answers.asked.size(), 1u) << "refused before the question";
        EXPECT_EQ(lastPrompt(), QLatin1String(c.prompt));
        EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Id = ?"), {c.id}), 1);
    }
    select(35);
    answers.asked.clear();
    answers.answers = {Answer::Yes};
    f.DeleteProductGroup();
    // The first prompt is the one compared, so a message that followed the question would not hide
    // it.
    EXPECT_EQ(answers.asked.front().prompt, QStringLiteral("Are you sure you want to delete this item?"));
    EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Id = 35")), 0);
    EXPECT_EQ(rows("Pick_Groups_Detail", QStringLiteral("PRODUCT_GROUP_ID = 35")), 0);
    // The deleted row was the current one. The window must move to another group that still exists
    // and must not be left without one.
    EXPECT_NE(currentId(), 35);
    EXPECT_GT(currentId(), 0);
}

// A second user's change between the question and the delete refuses it with a message.
TEST_P(ProductGroupsTest, DeleteAfterAnotherUsersChangeIsReportedAndTheRowKept)
{
    addGroup(40, QStringLiteral("Contested"), 2);
    frmProductGroups& f = open();
    select(40);
    answers.answers = {Answer::Yes};
    // The other user uses the group while the question is open.
    MessageRoutine::setAnswerer([this](const MessageRoutine::Request& r) {
        answers.asked.push_back(r);
        if (r.prompt.startsWith(QLatin1String("Are you sure")))
            addProduct(QStringLiteral("LATE-1"), 40, 2);
        return int(Answer::Yes);
    });
    f.DeleteProductGroup();
    EXPECT_EQ(lastPrompt(), QStringLiteral("Deletion of a Product Group that is used by Products or by another Product Group is not allowed."));
    EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Id = 40")), 1);
    // The refused group stays current, so the user still sees what the message is about.
    EXPECT_EQ(currentId(), 40);
}

TEST_P(ProductGroupsTest, WithoutRight14TheWindowIsAnEnquiryAndRefusesAForcedSave)
{
    // Signed in before the window opens, because the caption and the buttons are expected to
    // follow the user's rights from the start.
    session->SignIn(LHO, 1);
    frmProductGroups& f = open();
    EXPECT_EQ(f.LDXFormHeader->CaptionRight(), QStringLiteral("Enquiry"));
    EXPECT_FALSE(f.cmdAdd->isEnabled());
    EXPECT_FALSE(f.cmdEdit->isEnabled());
    EXPECT_FALSE(f.cmdDelete->isEnabled());
    // The value 1 is the read-only lock type in ADO.
    EXPECT_EQ(f.LockType(), 1);
    select(1);
    EXPECT_TRUE(f.cmdAccounts->isEnabled()) << "the stock accounts open read-only";
    // Forced through the members: nothing is written.
    f.dbsData->Add();
    f.SetEditMode(true, false);
    f.txtGroup->setText(QStringLiteral("Forced"));
    EXPECT_FALSE(f.SaveProductGroup());
    EXPECT_NE(lastPrompt().indexOf(QLatin1String("You do not have the right")), -1);
    f.cmdCancel_Click();
    // Called directly as well, past the disabled button. The total of 12 below covers both
    // attempts.
    f.DeleteProductGroup();
    EXPECT_EQ(rows("Product_Groups", QStringLiteral("Product_Group_Name = 'Forced'")), 0);
    EXPECT_EQ(rows("Product_Groups"), 12);
}

// The main window in the normal state on a 1280 x 760 screen area, with the product windows registered.
std::unique_ptr<frmMDI> mainWindow()
{
    // Forms left in the registry by an earlier test are dropped before the main window and its
    // menu are set up.
    modForms::ClearForms();
    modProductForms::RegisterProductForms();
    auto mdi = std::make_unique<frmMDI>();
    mdi->Load();
    mdi->Show();
    // Set after Show, so that the size given next applies to a normal window and not to a
    // maximised one.
    mdi->setWindowState(Qt::WindowNoState);
    mdi->resize(1280, 760);
    mdi->show();
    return mdi;
}

TEST_P(ProductGroupsTest, OpenedBesideAMaximisedWindowShowsEveryButtonInsideTheMainWindow)
{
    auto mdi = mainWindow();
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("frmOther"));
    modAppPublic::ShowForm(other);
    // The MDI area passes the maximised state on to the next window that is activated, which is
    // the situation this test needs before the menu opens the second window.
    mdi->mdiArea()->activeSubWindow()->showMaximized();
    QApplication::processEvents();

    mdi->MenuItem("mnuMasterDataSub", 0)->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = mdi->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* f = qobject_cast<frmProductGroups*>(sub->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    QWidget* viewport = mdi->mdiArea()->viewport();
    for (QPushButton* b : {f->cmdAdd, f->cmdEdit, f->cmdDelete, f->cmdSave, f->cmdCancel, f->cmdAccounts, f->cmdExport, f->cmdClose}) {
        // The button's corner is mapped into the viewport of the MDI area, so the check covers the
        // part that is really visible and not just the form's own area.
        const QRect at(b->mapTo(viewport, QPoint()), b->size());
        EXPECT_TRUE(viewport->rect().contains(at)) << b->objectName().toStdString() << " at " << at.x() << "," << at.y();
    }
    // The forms go before the main window that holds them; the same order ends the next test.
    modForms::ClearForms();
    mdi.reset();
}

// The stock accounts pop-up over the maximised window, opened and closed by
// clicks: at its own size in front, without a maximise button, the window
// maximised behind it and active again afterwards.
TEST_P(ProductGroupsTest, StockAccountsInFrontOfTheMaximisedWindowScreenshot)
{
    auto mdi = mainWindow();
    mdi->MenuItem("mnuMasterDataSub", 0)->trigger();
    QApplication::processEvents();
    QMdiSubWindow* frame = mdi->mdiArea()->activeSubWindow();
    ASSERT_NE(frame, nullptr);
    auto* f = qobject_cast<frmProductGroups*>(frame->widget());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(frame->isMaximized());
    FlexGrid& g = *f->fgData;
    // The window was opened through the menu and not by open(), so the fixture's helpers, which
    // work on w, cannot be used here.
    const int r = g.findRow(QStringLiteral("1"), g.fixedRows(), g.colIndex(QStringLiteral("Product_Group_Id")), true);
    ASSERT_GE(r, g.fixedRows());
    g.setRow(r);
    QApplication::processEvents();
    QTest::mouseClick(f->cmdAccounts, Qt::LeftButton);
    QApplication::processEvents();
    // The window keeps its open pop-up in this property. It must be null again once the pop-up is
    // closed.
    auto* popup = qobject_cast<frmListEdit*>(f->property("PopupForm").value<QObject*>());
    ASSERT_NE(popup, nullptr);
    QMdiSubWindow* popupFrame = mdi->mdiArea()->activeSubWindow();
    ASSERT_NE(popupFrame, nullptr);
    EXPECT_EQ(popupFrame->widget(), popup);
    EXPECT_FALSE(popupFrame->isMaximized());
    EXPECT_FALSE(popupFrame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_LT(popupFrame->width(), frame->width());
    EXPECT_TRUE(frame->isMaximized());
    // One backend is enough for the picture; the other would only write the same file again.
    if (GetParam() == Backend::SQLite)
        EXPECT_EQ(ldxtest::SaveScreenshot(*mdi, QStringLiteral("shell/popup-over-maximised-window.png")), QString());

    QTest::mouseClick(popup->cmdClose, Qt::LeftButton);
    // A plain processEvents() does not carry out deferred deletes outside a running event loop, so
    // they are sent explicitly. Otherwise the closed pop-up could still exist when the property is
    // read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(f->property("PopupForm").value<QObject*>(), nullptr);
    EXPECT_TRUE(f->isEnabled());
    // Closing the pop-up must give the focus back to the window it belongs to, still maximised.
    EXPECT_EQ(mdi->mdiArea()->activeSubWindow(), frame);
    EXPECT_TRUE(frame->isMaximized());
    modForms::ClearForms();
    mdi.reset();
}

TEST_P(ProductGroupsTest, Screenshot)
{
    // The picture has one file name, so only one backend writes it.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    frmProductGroups& f = open();
    f.resize(1240, 520);
    select(1);
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(f, QStringLiteral("products/product-groups.png")), QString());
}

// Parameterised tests do not run until they are instantiated; this creates them for the backends.
LDX_INSTANTIATE_ON_BACKENDS(ProductGroupsTest);

} // namespace

// Hostile names typed into the name box of a new group and of a renamed
// one: the row holds them as typed (cut to the box's 50 characters), the
// reopened list and name box show them, and no other group changes.
class ProductGroupHostileNames : public ProductGroupsFixture<std::tuple<Backend, ldxtest::HostileText>> {};

TEST_P(ProductGroupHostileNames, AddAndRenameStoreTheTypedText)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    // The expected text after the cut to 50 characters, used for the box, the table and the
    // reopened list alike.
    const QString stored = c.Stored(50);
    // Takes a picture of everything but the edited group: the row count first, then the names of
    // the demo groups 1 to 12. Comparing it before and after the save shows a change to any other
    // of those rows.
    auto others = [&](int id) {
        QStringList out{QString::number(rows("Product_Groups"))};
        for (int other = 1; other <= 12; ++other)
            if (other != id)
                out << groupValue(other, "Product_Group_Name").toString();
        return out;
    };
    // 13 is the id a new group gets, since the demo ids end at 12. The rename of group 1 runs
    // second, with the new group already in the table.
    for (const int id : {13, 1}) {
        SCOPED_TRACE(id);
        frmProductGroups& f = open();
        QStringList before = others(id);
        if (id == 1) {
            select(1);
            f.cmdEdit_Click();
            ASSERT_EQ(f.mode(), frmListEdit::EditingMode);
        } else {
            typeNew(QString());
            // Only the count may differ after an add, so the expected first entry goes up by one,
            // from 12 to 13, while the names must stay the same.
            before[0] = QString::number(before[0].toInt() + 1);
        }
        f.txtGroup->clear();
        // Typed into the emptied box rather than set by setText, so that the limit on the length
        // applies as it does for a user.
        ldxtest::TypeHostile(f.txtGroup, c.For(50));
        EXPECT_EQ(f.txtGroup->text(), stored);
        f.cmdSave_Click();
        ASSERT_EQ(f.mode(), frmListEdit::ViewMode) << lastPrompt().toStdString();
        EXPECT_EQ(groupValue(id, "Product_Group_Name").toString(), stored);
        EXPECT_EQ(others(id), before) << "no other group changes";
        // The window is closed and opened again, and open() clears the cache, so the name shown
        // afterwards has been read back from the database.
        delete w.data();
        open();
        EXPECT_TRUE(column("Product_Group_Name").contains(stored));
        select(id);
        EXPECT_EQ(w->txtGroup->text(), stored);
        // Closed at the end of the pass so that the next one starts with a window of its own.
        delete w.data();
    }
}

// Runs the test for the combinations of backend and text.
LDX_INSTANTIATE_HOSTILE(ProductGroupHostileNames);
