/*
 * Checks the recordset cache behind modGetRS and the modLDX settings read from it, once per
 * backend. GetRS loads a key on first use and afterwards hands out clones over one shared row
 * store, while LookupRS returns a single kept view of it. The tests write to the tables behind the
 * cache's back and check whether a hit, a requery, a row refresh or a clear lets the change
 * through. Trace lines show which route a call took. Company, shared connection and synchronous
 * mode outlive a call, so the tests that change them set them back.
 */
#include "CoreDatabase.h"

#include "core/modDatabase.h"
#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/base/LdxError.h"

#include <QFont>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using coretest::CoreDatabase;

// Carries nothing but the backend. The cache is reached through free functions and does not belong
// to the fixture, so a test that depends on an empty one has to see to that itself.
class CoreRecordsetCache : public ::testing::TestWithParam<ldxtest::Backend> {};

// Loads the keys in the start-up's order, so every chapter exists before it is related to.
TEST_P(CoreRecordsetCache, EveryKeyOpensWithTheColumnsItsUsersRead)
{
    CoreDatabase s(GetParam());
    // Pairs a key with columns its recordset must contain. The list need not be complete, and an
    // empty one, as for User_Types, checks just that the key opens.
    struct Key {
        const char* key;
        QStringList columns;
    } keys[] = {
        {"QLA_Users", {"QLA_USER_ID", "QLA_USER_NAME"}},
        {"Users", {"User_Id", "QLA_User_Name", "MAINTAIN_ORDERS"}},
        {"Control", {"Order_Number", "Invoice_Number", "Product_Code_Type"}},
        {"Application", {"Property", "Value", "Info"}},
        {"Product_Groups", {"Product_Group_Name", "Account_Name", "VAT_Type_Inland", "VAT_Type_EC", "VAT_Type_Non_EC"}},
        {"PO_Buyers", {"User_Id", "QLA_User_Id", "QLA_User_Name"}},
        {"Warehouses", {"Warehouse_Id"}},
        {"Products", {"Product_Code", "PRODUCT_GROUP_NAME", "SERVICE", "Stock_Accounts_Id"}},
        {"Customers", {"Account", "Account_Name", "Status"}},
        {"CustomersActive", {"Account", "Account_Name"}},
        {"Suppliers", {"Account", "Account_Name"}},
        {"Countries", {"Name", "Code", "Home_Country", "Sort"}},
        {"Languages", {"LANGUAGE_ID", "LANGUAGE_NAME"}},
        {"Issue_Units", {"ISSUE_UNIT_ID", "ISSUE_UNIT_NAME"}},
        {"Stock_Adjustment_Types", {"ADJUSTMENT_TYPE_ID", "ADJUSTMENT_TYPE", "Sort"}},
        {"Product_Group_Stk_Accs", {"Account_Name", "Adjustment_Type", "Sort"}},
        {"Order_Methods", {"ORDER_METHOD_ID", "ORDER_METHOD_NAME"}},
        {"Sales_Order_Statuses", {"STATUS_ID", "STATUS_NAME"}},
        {"Return_Reasons", {"RETURN_REASON_ID", "RETURN_REASON"}},
        {"Product_Prices", {"Product_Code", "Price_Band", "Sales_Price"}},
        {"Product_Price_Bands", {"Price_Band"}},
        {"Pick_Groups_Detail", {"PICK_GROUP_NAME", "PRODUCT_GROUP_NAME"}},
        {"Buyers", {"Buyer_Id", "Buyer_Name"}},
        {"Delivery_Addresses", {"Company"}},
        {"Freight_Charges", {"Company"}},
        {"Supplier_Contacts", {"Company"}},
        {"User_Types", {}},
        {"Warehouses_Active", {"Warehouse_Id"}},
        {"QLA_COMPANY", {"QLA_CO_CURRENCY", "QLA_DECIMAL_POINT", "QLA_DATE_FORMAT"}},
        {"QLA_SHARED_TABLES", {"QLA_TABLE_ID", "QLA_COMPANY"}},
        {"QLA_COST_CENTRES", {"Cost_Centre_Title", "Cost_Centre"}},
        {"QLA_COUNTRIES", {"QLA_COUNTRY", "QLA_COUNTRY_NAME"}},
        {"QLA_CURRENCIES", {"QLA_CURRENCY", "QLA_CURRENCY_NAME", "QLA_CURRENCY_CODE", "QLA_CURRENCY_CONV_FACTOR"}},
        {"QLA_EXCHANGE_RATES", {"QLA_CURRENCY", "QLA_EXCHANGE_RATE", "QLA_START_DATE", "QLA_ENTRY_CODE"}},
        {"QLA_NOMINAL_NAMES", {"Account_Name", "Account"}},
        {"QLA_PAYMENT_TERMS", {"QLA_PAY_TERMS_CODE", "QLA_PAY_TERMS_DAYS", "QLA_PAY_TERMS_NAME"}},
        {"QLA_PROJECTS", {"Project_Title", "Project"}},
        {"QLA_TAX_TYPES", {"Tax_Code", "Tax_Name", "Tax_Rate"}},
    };
    for (const Key& k : keys) {
        ado::RecordsetPtr rs;
        // A key that fails to open is reported by name and skipped, so one run shows all failing
        // keys instead of stopping at the first.
        try {
            rs = modGetRS::GetRS(QLatin1String(k.key), false, false,
                                 QLatin1String(k.key) == u"QLA_TAX_TYPES" ? ado::adLockReadOnly : ado::adLockBatchOptimistic);
        } catch (const LdxError& e) {
            ADD_FAILURE() << k.key << ": " << e.description().toStdString();
            continue;
        }
        ASSERT_TRUE(rs) << k.key;
        for (const QString& c : k.columns)
            EXPECT_GE(rs->Fields().indexOf(c), 0) << k.key << " lacks " << c.toStdString();
        // Loading a key must also leave it in the cache, as the keys further down the list rely on
        // the chapters loaded before them.
        EXPECT_TRUE(modGetRS::IsCached(QLatin1String(k.key)));
    }
    // Company filtering: company rows of 001 only.
    for (const char* key : {"Control", "Application", "Products", "Customers", "Warehouses"}) {
        ado::RecordsetPtr rs = modGetRS::GetRS(QLatin1String(key));
        // Without a row the loop below would pass without having compared anything.
        ASSERT_GT(rs->RecordCount(), 0) << key;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            EXPECT_EQ(modDatabase::NullToString(rs->Fields(QStringLiteral("Company")).Value()).trimmed(), QStringLiteral("001")) << key;
    }
    // The home country sorts first.
    ado::RecordsetPtr countries = modGetRS::GetRS(QStringLiteral("countries"));
    // Sort has the value 1 for the home country alone, so the filter must leave exactly one row.
    countries->setFilter(QStringLiteral("Sort = 1"));
    ASSERT_EQ(countries->RecordCount(), 1);
    EXPECT_EQ(modDatabase::NullToString(countries->Fields(QStringLiteral("Code")).Value()).trimmed(), QStringLiteral("DE"));
}

// A key whose shape relates to other keys opens first on an empty cache too:
// its chapters are loaded before it, whoever asks.
TEST_P(CoreRecordsetCache, AShapedKeyReadFirstLoadsItsChapters)
{
    // Gives a key, a column that reaches it through a relation, and the keys that must have been
    // loaded along the way. PO_Buyers needs two levels: it relates to Users, which in turn relates
    // to QLA_Users.
    const struct {
        const char* key;
        const char* column; // read through the chapter
        std::vector<const char*> chapters;
    } cases[] = {
        {"Products", "PRODUCT_GROUP_NAME", {"Product_Groups"}},
        {"Product_Group_Stk_Accs", "Adjustment_Type", {"Stock_Adjustment_Types"}},
        {"Users", "QLA_User_Name", {"QLA_Users"}},
        {"PO_Buyers", "QLA_User_Name", {"QLA_Users", "Users"}},
        {"countries", "Home_Country", {"Control"}},
        {"Pick_Groups_Detail", "PRODUCT_GROUP_NAME", {"Pick_Groups", "Product_Groups"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CoreDatabase s(GetParam());
        // Chapters left from the case before would make IsCached true although this key had not
        // loaded them, so every case starts from an empty cache.
        modGetRS::ClearRecordsetCache();
        ado::RecordsetPtr rs;
        try {
            rs = modGetRS::GetRS(QLatin1String(c.key));
        } catch (const LdxError& e) {
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        ASSERT_TRUE(rs);
        ASSERT_GT(rs->RecordCount(), 0);
        // The column comes from the chapter, so finding it shows that the relation was built and
        // not just that the chapter was loaded.
        EXPECT_GE(rs->Fields().indexOf(QLatin1String(c.column)), 0);
        for (const char* chapter : c.chapters)
            EXPECT_TRUE(modGetRS::IsCached(QLatin1String(chapter))) << chapter;
    }
}

TEST_P(CoreRecordsetCache, HitsClonesRequeryAndTheirTraceLines)
{
    CoreDatabase s(GetParam());
    ado::RecordsetPtr a = modGetRS::GetRS(QStringLiteral("Control"));
    // The other spelling must hit the same entry. The trace keeps the caller's spelling, which
    // lets the counts at the end tell this hit from the others.
    ado::RecordsetPtr b = modGetRS::GetRS(QStringLiteral("control"));
    ASSERT_TRUE(a && b);
    // The two recordsets are separate clones with their own filter and position; equal ids show
    // that the rows beneath them are shared.
    EXPECT_EQ(ado::RecordsetRows(*a).id(), ado::RecordsetRows(*b).id()) << "one cached row store";
    EXPECT_TRUE(modGetRS::ShapeCommandForKey(QStringLiteral("Control")).contains(QStringLiteral("} as chapControl")));
    // A filter on one clone does not reach the next caller; an edit does.
    a->setFilter(QStringLiteral("Company = 'XXX'"));
    // The filter leaves this clone without rows, while the next clone still counts its one row.
    EXPECT_TRUE(a->Eof());
    ado::RecordsetPtr c = modGetRS::GetRS(QStringLiteral("Control"));
    EXPECT_EQ(c->RecordCount(), 1);
    c->Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).setValue(QStringLiteral("edited"));
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Control"))->Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).Value().toString(),
              QStringLiteral("edited"));
    // The edit sits in the shared rows, so it has to be dropped here or the later reads of the key
    // would still carry it.
    c->CancelBatch();

    // Writes to the table directly, which the cache does not notice. The next read therefore still
    // gives 000000, and only the read with the requery argument gives 000042.
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Invoice_Number = '000042' Where Company = '001'"));
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Control"))->Fields(QStringLiteral("Invoice_Number")).Value().toString(),
              QStringLiteral("000000")) << "served from the cache";
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Control"), true)->Fields(QStringLiteral("Invoice_Number")).Value().toString(),
              QStringLiteral("000042"));
    const QStringList lines = s.traceLines();
    EXPECT_EQ(lines.filter(QStringLiteral("\tGetRS (DBAccess)    - Control")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("\tGetRS (Cached)      - control")).size(), 1);
    // At least one instead of an exact number, because equal trace lines that follow each other
    // are folded into one line with a repeat count.
    EXPECT_GE(lines.filter(QStringLiteral("GetRS (Cached)      - Control")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("\tGetRS (Requery)     - Control")).size(), 1);
}

// The lookup view is one clone kept with the entry: it follows edits and
// requeries of the cached rows, and goes with the entry.
TEST_P(CoreRecordsetCache, TheLookupViewIsKeptWithTheEntryAndFollowsItsRows)
{
    CoreDatabase s(GetParam());
    ado::Recordset& view = modGetRS::LookupRS(QStringLiteral("Control"));
    // Compares addresses: a second lookup must return the very same object and not another clone.
    EXPECT_EQ(&modGetRS::LookupRS(QStringLiteral("control")), &view);
    ado::RecordsetPtr clone = modGetRS::GetRS(QStringLiteral("Control"));
    EXPECT_EQ(ado::RecordsetRows(*clone).id(), ado::RecordsetRows(view).id());
    clone->Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).setValue(QStringLiteral("edited"));
    // Finishes the edit in the cached rows. Under batch locking it stays pending there, so
    // CancelBatch below can still take it back.
    clone->Update();
    // The view has a position of its own that lookups may have moved, so it is set to the first
    // row before reading.
    view.MoveFirst();
    EXPECT_EQ(view.Fields(QStringLiteral("PAYMENT_TERMS_LITERAL")).Value().toString(), QStringLiteral("edited"));
    clone->CancelBatch();

    s.cn().Execute(QStringLiteral("Update KVN.Control Set Invoice_Number = '000042' Where Company = '001'"));
    // The returned clone is ignored. What counts is that the requery refreshes the shared rows, so
    // the reference taken earlier shows the new number.
    modGetRS::GetRS(QStringLiteral("Control"), true);
    view.MoveFirst();
    EXPECT_EQ(view.Fields(QStringLiteral("Invoice_Number")).Value().toString(), QStringLiteral("000042"));

    // A cleared cache loads the key again for the next lookup.
    modGetRS::ClearRecordsetCache();
    ado::Recordset& fresh = modGetRS::LookupRS(QStringLiteral("Control"));
    EXPECT_TRUE(modGetRS::IsCached(QStringLiteral("Control")));
    EXPECT_EQ(fresh.RecordCount(), 1);
    // One line for the first load and one for the reload after the clear; the requery in between
    // is traced under another text.
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("GetRS (DBAccess)    - Control")).size(), 2);
}

// A key names one entry in any letter case, as QString::toUpper folds it
// (a dotless i folds to I); other spellings are other keys.
TEST_P(CoreRecordsetCache, AKeyInAnyCaseNamesOneEntry)
{
    CoreDatabase s(GetParam());
    ado::Recordset& view = modGetRS::LookupRS(QStringLiteral("Application"));
    // Upper-casing turns the dotless i into a plain I, so that spelling names the same entry. The
    // i with two dots stays a different letter, and a trailing blank or a missing letter also
    // makes another key.
    const struct {
        QString key;
        bool same;
    } cases[] = {
        {QStringLiteral("Application"), true},       {QStringLiteral("application"), true},
        {QStringLiteral("APPLICATION"), true},       {QStringLiteral("aPPLICATIOn"), true},
        {QString::fromUtf8("Appl\u0131cat\u0131on"), true}, {QString::fromUtf8("Appl\u00efcation"), false},
        {QStringLiteral("Application "), false},     {QStringLiteral("Applicatio"), false},
    };
    for (const auto& c : cases) {
        // Asked before any read of the spelling, as a read could itself create an entry.
        EXPECT_EQ(modGetRS::IsCached(c.key), c.same) << c.key.toStdString();
        // The other spellings name no loaded key, and reading them would send a query for a table
        // of that name.
        if (!c.same)
            continue;
        EXPECT_EQ(&modGetRS::LookupRS(c.key), &view) << c.key.toStdString();
        ado::RecordsetPtr clone = modGetRS::GetRS(c.key);
        ASSERT_TRUE(clone) << c.key.toStdString();
        EXPECT_EQ(ado::RecordsetRows(*clone).id(), ado::RecordsetRows(view).id()) << c.key.toStdString();
    }
    // The filter text stops at the letters the matching spellings have in common, so a second load
    // under a different spelling would be counted too.
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("GetRS (DBAccess)    - Appl")).size(), 1);
}

// An update that returns its rows refreshes only what it returned; one that
// matched no cached row is followed by a requery.
TEST_P(CoreRecordsetCache, ResyncFromTakesReturnedRowsAndRequeriesWhenNoneMatched)
{
    CoreDatabase s(GetParam());
    // Takes a new clone for each question, so it reads the cached rows as they stand at that
    // moment and from their first row.
    const auto cached = [](const char* column) {
        return modGetRS::GetRS(QStringLiteral("Control"))->Fields(QLatin1String(column)).Value().toString().trimmed();
    };
    modGetRS::GetRS(QStringLiteral("Control"));
    // Serves as a marker: the statements below do not return Order_Number, so the new value can
    // reach the cache only through a requery of the key.
    s.openOther()->Execute(QStringLiteral("Update KVN.Control Set Order_Number = '77000001' Where Company = '001'"));
    // Starts at a value that is no row count, so that the 1 below must have been written by the
    // call.
    qint64 matched = -1;
    modGetRS::ResyncFrom(QStringLiteral("Control"),
                         QStringLiteral("Update KVN.Control Set Invoice_Number = '000042' Where Company = '001' Returning Company, Invoice_Number"),
                         &matched);
    EXPECT_EQ(matched, 1);
    EXPECT_EQ(cached("Invoice_Number"), QStringLiteral("000042"));
    EXPECT_NE(cached("Order_Number"), QStringLiteral("77000001")) << "only the returned columns are read";
    // Returned values are stored as if they had been read. A modified flag would make a later
    // batch update write them a second time.
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Control"))->Status() & ado::adRecModified, 0) << "taken as read, not as an edit";

    // No row has company XXX, so nothing is returned and matched becomes 0. The call then
    // requeries the key, which brings in 77000001, while the invoice number stays 000042 because
    // this update changed no row.
    modGetRS::ResyncFrom(QStringLiteral("Control"),
                         QStringLiteral("Update KVN.Control Set Invoice_Number = '000043' Where Company = 'XXX' Returning Company, Invoice_Number"),
                         &matched);
    EXPECT_EQ(matched, 0);
    EXPECT_EQ(cached("Order_Number"), QStringLiteral("77000001")) << "requeried";
    EXPECT_EQ(cached("Invoice_Number"), QStringLiteral("000042"));
    const QStringList lines = s.traceLines();
    EXPECT_EQ(lines.filter(QStringLiteral("Execute SQL: Update KVN.Control Set Invoice_Number")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("\tGetRS (Requery)     - Control")).size(), 2);
}

// Reading one group's rows again: added, changed and removed rows reach every
// view of the key, taken as read; the other groups keep what was cached.
// Twice, the second time through the index the first one built.
TEST_P(CoreRecordsetCache, RefreshRowsReadsOnlyTheRowsOfTheValues)
{
    CoreDatabase s(GetParam());
    const QString key = QStringLiteral("Product_Group_Stk_Accs");
    // The key relates to Stock_Adjustment_Types, so that chapter is loaded first.
    modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types"));
    ado::RecordsetPtr before = modGetRS::GetRS(key);
    // A round adds one row and deletes one in its group, so this count must hold in all views
    // after either refresh.
    const int rows = before->RecordCount();
    ado::Recordset& lookup = modGetRS::LookupRS(key);
    // The account of a group's type as one view of the key sees it; "gone" without the row.
    const auto account = [](ado::Recordset& rs, int group, int type) {
        rs.setFilter(QStringLiteral("Product_Group_Id = %1 And Adjustment_Type_Id = %2").arg(group).arg(type));
        const QString text = rs.RecordCount() == 1 ? rs.Fields(QStringLiteral("Stock_Account")).Value().toString()
                                                   : QStringLiteral("gone");
        rs.setFilter(0);
        return text;
    };
    const std::unique_ptr<ado::Connection> other = s.openOther();
    // The condition is put together first with its group and type, and then takes the place of the
    // statement's single %1.
    const auto change = [&other](const QString& statement, int group, int type) {
        other->Execute(statement.arg(QStringLiteral("Company = '001' And Product_Group_Id = %1 And Adjustment_Type_Id = %2")
                                         .arg(group)
                                         .arg(type)));
    };
    for (const int group : {1, 12}) {
        SCOPED_TRACE(group);
        // The changes go through another connection, so the cache can learn of them only by
        // reading.
        other->Execute(QStringLiteral("Insert Into KVN.Product_Group_Stk_Accs (Company, Product_Group_Id, Adjustment_Type_Id, "
                                      "Stock_Account) Values ('001', %1, 10, '3999999')")
                           .arg(group));
        change(QStringLiteral("Update KVN.Product_Group_Stk_Accs Set Stock_Account = '5555555' Where %1"), group, 50);
        change(QStringLiteral("Delete From KVN.Product_Group_Stk_Accs Where %1"), group, 60);
        // This row really changes in the table, but its group is not among the refreshed ones. The
        // old 5900000 below shows that it was not read.
        change(QStringLiteral("Update KVN.Product_Group_Stk_Accs Set Stock_Account = '5555555' Where %1"), 2, 50);

        // Columns and values are two parallel lists, here Product_Group_Id with the group of this
        // round.
        modGetRS::RefreshRows(key, {QStringLiteral("Product_Group_Id")}, {group});

        ado::RecordsetPtr after = modGetRS::GetRS(key);
        // Covers a clone taken before the refresh, one taken after it and the kept lookup view, as
        // all three stand on the same rows.
        for (ado::Recordset* rs : {before.get(), after.get(), &lookup}) {
            EXPECT_EQ(account(*rs, group, 10), QStringLiteral("3999999"));
            EXPECT_EQ(account(*rs, group, 50), QStringLiteral("5555555"));
            EXPECT_EQ(account(*rs, group, 60), QStringLiteral("gone"));
            // A row of the refreshed group that did not change must come through the refresh with
            // its value.
            EXPECT_EQ(account(*rs, group, 900), QStringLiteral("3100000"));
            EXPECT_EQ(account(*rs, 2, 50), QStringLiteral("5900000")) << "another group's row is not read";
            EXPECT_EQ(rs->RecordCount(), rows);
        }
        // The added row carries the shape's columns, and nothing is pending for a batch.
        after->setFilter(QStringLiteral("Product_Group_Id = %1 And Adjustment_Type_Id = 10").arg(group));
        ASSERT_EQ(after->RecordCount(), 1);
        EXPECT_EQ(after->Fields(QStringLiteral("Account_Name")).Value().toString(), QStringLiteral("3999999"));
        EXPECT_FALSE(after->Fields(QStringLiteral("Adjustment_Type")).Value().toString().isEmpty());
        // Refreshed rows count as unmodified, and the filter for pending records finds none. A
        // later batch update would otherwise try to insert or delete rows the table has already
        // changed.
        EXPECT_EQ(after->Status(), int(ado::adRecUnmodified));
        after->setFilter(int(ado::adFilterPendingRecords));
        EXPECT_EQ(after->RecordCount(), 0);
    }

    // An unknown column and an empty list of values both raise an error, and neither leaves a
    // trace line: the count below stays at the two refreshes.
    EXPECT_THROW(modGetRS::RefreshRows(key, {QStringLiteral("No_Such_Column")}, {1}), LdxError);
    EXPECT_THROW(modGetRS::RefreshRows(key, {QStringLiteral("Product_Group_Id")}, {}), LdxError);
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("GetRS (Rows)        - Product_Group_Stk_Accs")).size(), 2);
}

// Rows marked stale are read at the key's next read, by whichever reader
// comes first, once for marks repeated; a requery of the key drops them.
TEST_P(CoreRecordsetCache, RefreshRowsOnReadReadsTheRowsAtTheNextRead)
{
    const QString key = QStringLiteral("Product_Group_Stk_Accs");
    // Couples a way of reading the key with the number of row reads it should cause. A requery
    // reads the whole key, so the marked rows need no read of their own.
    struct Reader {
        const char* name;
        std::function<void()> read;
        int rowReads; // "GetRS (Rows)" lines the read leaves
    } readers[] = {
        {"GetRS", [&key] { modGetRS::GetRS(key); }, 1},
        {"LookupRS", [&key] { modGetRS::LookupRS(key); }, 1},
        {"GetRS requery", [&key] { modGetRS::GetRS(key, true); }, 0},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        // A database of its own for each reader, so that neither the marks nor the changed account
        // of the round before carry over.
        CoreDatabase s(GetParam());
        modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types"));
        ado::RecordsetPtr before = modGetRS::GetRS(key);
        modGetRS::LookupRS(key);
        // Looks at the clone taken earlier without calling GetRS or LookupRS. Asking the cache
        // here would itself be the next read and use up the marks.
        const auto account = [&before] {
            before->setFilter(QStringLiteral("Product_Group_Id = 1 And Adjustment_Type_Id = 50"));
            const QString text = before->RecordCount() == 1 ? before->Fields(QStringLiteral("Stock_Account")).Value().toString()
                                                            : QStringLiteral("gone");
            before->setFilter(0);
            return text;
        };
        const QString cached = account();
        modDatabase::GetSharedConnection()->Execute(QStringLiteral(
            "Update KVN.Product_Group_Stk_Accs Set Stock_Account = '5555555' Where Product_Group_Id = 1 And Adjustment_Type_Id = 50"));
        modGetRS::RefreshRowsOnRead(key, {QStringLiteral("Product_Group_Id")}, {1});
        // The same mark is set twice on purpose; the read that follows must fetch the rows once.
        modGetRS::RefreshRowsOnRead(key, {QStringLiteral("Product_Group_Id")}, {1});
        EXPECT_EQ(account(), cached) << "nothing is read before the next read";

        reader.read();
        EXPECT_EQ(account(), QStringLiteral("5555555"));
        // Both readers are called again because the marks must be gone after the first read. An
        // extra row read here would show in the count below.
        modGetRS::GetRS(key);
        modGetRS::LookupRS(key);
        EXPECT_EQ(s.traceLines().filter(QStringLiteral("GetRS (Rows)        - Product_Group_Stk_Accs")).size(), reader.rowReads);
    }
}

// A key not loaded has nothing to mark: its first read reads every row.
TEST_P(CoreRecordsetCache, RefreshRowsOnReadOfAKeyNotLoaded)
{
    CoreDatabase s(GetParam());
    const QString key = QStringLiteral("Product_Group_Stk_Accs");
    // With the key not loaded this neither fails nor loads it.
    modGetRS::RefreshRowsOnRead(key, {QStringLiteral("Product_Group_Id")}, {1});
    // The empty list is refused although there is nothing to mark, so the arguments are checked
    // even for a key that is not loaded.
    EXPECT_THROW(modGetRS::RefreshRowsOnRead(key, {QStringLiteral("Product_Group_Id")}, {}), LdxError);
    modGetRS::GetRS(QStringLiteral("Stock_Adjustment_Types"));
    EXPECT_GT(modGetRS::GetRS(key)->RecordCount(), 0);
    modGetRS::GetRS(key);
    // The first read fetched the whole table and the second was a hit, so no read of single rows
    // may appear.
    EXPECT_TRUE(s.traceLines().filter(QStringLiteral("GetRS (Rows)        - Product_Group_Stk_Accs")).isEmpty());
}

// A company text with quotes stays one literal in every company filter.
TEST_P(CoreRecordsetCache, ACompanyWithQuotesMatchesNothing)
{
    CoreDatabase s(GetParam());
    // Pasted into a filter as it is, this text would end the literal early and add 'a'='a', which
    // is true for all rows. With the quotes kept inside the literal no company matches, so the
    // counts must be 0.
    modGetRS::SetGetRSCompany(QStringLiteral("x'OR'a'='a"));
    for (const char* key : {"Control", "QLA_Users", "Users", "QLA_Company", "Customers", "Product_Prices", "Warehouses_Active",
                            "QLA_Exchange_Rates", "Product_Groups", "Pick_Groups_Detail"}) {
        ado::RecordsetPtr rs = modGetRS::GetRS(QLatin1String(key));
        ASSERT_TRUE(rs) << key;
        EXPECT_EQ(rs->RecordCount(), 0) << key;
    }
    // The company stays set for later GetRS calls, so it goes back to 001 before the test ends.
    modGetRS::SetGetRSCompany(QStringLiteral("001"));
}

TEST_P(CoreRecordsetCache, AsynchronousFirstLoadAndForcedSynchronous)
{
    CoreDatabase s(GetParam());
    // Products relates to this key, so it is loaded first and the asynchronous open below concerns
    // Products alone.
    ASSERT_TRUE(modGetRS::GetRS(QStringLiteral("Product_Groups")));
    // The third argument asks for an asynchronous open. On a first load there is nothing to hand
    // out yet, so the result is null and not an empty recordset.
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Products"), false, true), nullptr);
    // An ordinary call afterwards returns the complete rows and is traced as a cache hit, so the
    // key is loaded once.
    ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"));
    ASSERT_TRUE(products);
    EXPECT_GT(products->RecordCount(), 0);
    const QStringList lines = s.traceLines();
    EXPECT_EQ(lines.filter(QStringLiteral("\tGetRS (DBGet/Async) - Products")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("\tGetRS (Cached)      - Products")).size(), 1);

    // With this switch on, the same asynchronous request returns a filled recordset at once.
    // Warehouses has not been read in this test, so this is a first load as well.
    modGetRS::SetForceSynchronous(true);
    ado::RecordsetPtr w = modGetRS::GetRS(QStringLiteral("Warehouses"), false, true);
    ASSERT_TRUE(w) << "forced synchronous opens return the recordset";
    EXPECT_GT(w->RecordCount(), 0);
    // The switch stays on until it is reset, and later asynchronous requests would then no longer
    // return null.
    modGetRS::SetForceSynchronous(false);
}

TEST_P(CoreRecordsetCache, SharedCompanyFailedKeysAndANewConnection)
{
    CoreDatabase s(GetParam());
    // The company number is part of the key prefix: 002 gives 000255% and the default 001 gives
    // 000155%.
    EXPECT_TRUE(modGetRS::StatementForKey(QStringLiteral("QLA_CURRENCIES"), QStringLiteral("002"))
                    .endsWith(QStringLiteral(" Where PAR_DBKEY Like '000255%'")));
    EXPECT_TRUE(modGetRS::StatementForKey(QStringLiteral("QLA_CURRENCIES")).endsWith(QStringLiteral(" Where PAR_DBKEY Like '000155%'")));
    ado::RecordsetPtr cur = modGetRS::GetRS(QStringLiteral("QLA_CURRENCIES"), false, false, ado::adLockBatchOptimistic,
                                            QStringLiteral("002"));
    ASSERT_TRUE(cur);

    // A key that names no table fails, and is not kept: once the table exists it opens.
    EXPECT_THROW(modGetRS::GetRS(QStringLiteral("No_Such_Table")), LdxError);
    // Keeping the failed key would block it for good. As it is not kept, the same call works once
    // the table has been created.
    EXPECT_FALSE(modGetRS::IsCached(QStringLiteral("No_Such_Table")));
    s.cn().Execute(QStringLiteral("Create Table KVN.No_Such_Table (Company CHAR(3))"));
    EXPECT_TRUE(modGetRS::GetRS(QStringLiteral("No_Such_Table")));

    // A new shared connection starts a new cache.
    modGetRS::GetRS(QStringLiteral("Control"));
    std::unique_ptr<ado::Connection> other = s.openOther();
    // The entries of the old connection must not be served any more: the next read runs on the new
    // connection, and a key loaded before counts as not cached.
    modDatabase::SetSharedConnection(other.get());
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    EXPECT_EQ(control->ActiveConnection(), other.get());
    EXPECT_FALSE(modGetRS::IsCached(QStringLiteral("QLA_CURRENCIES")));
    // The cached recordsets now hang on the other connection, which is destroyed before s when the
    // test ends. They are dropped while it still exists, and then the shared connection is put
    // back.
    modGetRS::ClearRecordsetCache();
    modDatabase::SetSharedConnection(&s.cn());
}

TEST_P(CoreRecordsetCache, SwitchesAndProductCodeRules)
{
    CoreDatabase s(GetParam());
    s.cn().Execute(QStringLiteral("Update KVN.Application Set Value = 0, Info = 'B' Where Company = '001' And Property = 'Default Customer Price Band'"));
    // A property without a row must leave this text alone, so it starts with a value that no row
    // supplies.
    QString info = QStringLiteral("unchanged");
    EXPECT_FALSE(modLDX::GetApplicationSetting(QStringLiteral("No Such Switch"), info));
    EXPECT_EQ(info, QStringLiteral("unchanged"));
    // False has two meanings: no such row, or a row whose Value is 0. In the second case Info is
    // still filled in, here with B.
    EXPECT_FALSE(modLDX::GetApplicationSetting(QStringLiteral("Default Customer Price Band"), info));
    EXPECT_EQ(info, QStringLiteral("B"));
    EXPECT_TRUE(modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info));
    EXPECT_EQ(info, QStringLiteral("5"));
    EXPECT_TRUE(modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"), info));
    EXPECT_EQ(info, QString()) << "a null Info gives an empty text";

    const int32_t systemType = modLDX::GetSystemType();
    s.cn().Execute(QStringLiteral("Delete From KVN.Application Where Property = 'System Type'"));
    // The deletion becomes visible only through this requery, as the setting is answered from the
    // cached rows. Without a row the system type is 0.
    modGetRS::GetRS(QStringLiteral("Application"), true);
    EXPECT_EQ(modLDX::GetSystemType(), 0);
    EXPECT_GE(systemType, 0);

    EXPECT_EQ(modLDX::GetProductCodeType(), 1);
    EXPECT_EQ(modLDX::GetProductCodeMax(), 12);
    // The rules come from the cached control row, wherever its kept lookup
    // view stands, and follow a requery of it.
    modGetRS::LookupRS(QStringLiteral("Control")).MoveLast();
    // Leaves the kept view behind its last row, where no field can be read. The rules must still
    // be found, so they cannot depend on where the view stands.
    modGetRS::LookupRS(QStringLiteral("Control")).MoveNext();
    EXPECT_EQ(modLDX::GetProductCodeType(), 1);
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Product_Code_Type = 0, Product_Code_Max = 8 Where Company = '001'"));
    // The table already says 8, but the cached row still says 12 until the requery.
    EXPECT_EQ(modLDX::GetProductCodeMax(), 12) << "the cached row until a requery";
    modGetRS::GetRS(QStringLiteral("Control"), true);
    EXPECT_EQ(modLDX::GetProductCodeType(), 0);
    EXPECT_EQ(modLDX::GetProductCodeMax(), 8);
    // Puts the row back to 1 and 12, since the checks further down expect 12 again.
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Product_Code_Type = 1, Product_Code_Max = 12 Where Company = '001'"));
    modGetRS::GetRS(QStringLiteral("Control"), true);
    QFont font(QStringLiteral("Sans"), 10);
    const int32_t width = modLDX::GetProductCodeWidth(font);
    EXPECT_GT(width, 4 * 30);
    // A font three times as large gives the same width, so the first call in the process decides
    // it and later fonts have no effect.
    EXPECT_EQ(modLDX::GetProductCodeWidth(QFont(QStringLiteral("Sans"), 30)), width) << "kept for the process";
    // The rules are the control row's wherever the cache's lookup view
    // stands, and its new values after a requery.
    ado::Recordset& lookup = modCacheLookup::LookupRows(QStringLiteral("Control"));
    lookup.MoveLast();
    lookup.MoveNext();
    ASSERT_TRUE(lookup.Eof());
    EXPECT_EQ(modLDX::GetProductCodeMax(), 12);
    // Repeats the check with other values after the view was moved off its rows, to show that a
    // requery is followed from there too.
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Product_Code_Max = 10, Product_Code_Type = 0 Where Company = '001'"));
    modGetRS::GetRS(QStringLiteral("Control"), true);
    EXPECT_EQ(modLDX::GetProductCodeMax(), 10);
    EXPECT_EQ(modLDX::GetProductCodeType(), 0);

    EXPECT_TRUE(modLDX::ZugferdSupported());
    // No requery is needed after this statement, so the answer comes from the version table and
    // not from a cached row.
    s.cn().Execute(QStringLiteral("Delete From KVN.VERSION Where VERSION_NUMBER = 125"));
    EXPECT_FALSE(modLDX::ZugferdSupported());
    // With the table gone the query itself fails, and the function has to turn that into false
    // instead of letting the error out.
    s.cn().Execute(QStringLiteral("Drop Table KVN.VERSION"));
    EXPECT_FALSE(modLDX::ZugferdSupported()) << "a missing version table answers false";
}

// A switch read once is answered again without a lookup only while its rows
// stay as they were: each change of the rows gives the new answer at once.
TEST_P(CoreRecordsetCache, SwitchesFollowEveryChangeOfTheirRows)
{
    // Names a way of changing the switch's row, the step that does it, and the answer and Info
    // text expected right afterwards.
    struct Case {
        const char* change;
        std::function<void(CoreDatabase&)> apply;
        bool value;
        QString info;
    };
    // Returns a new clone filtered down to the switch's row, so an edit or a delete on it hits
    // that row in the shared store.
    const auto cloneRow = [] {
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Application"));
        rs->setFilter(QStringLiteral("Property = 'Stock Limit Warning'"));
        return rs;
    };
    const std::vector<Case> cases = {
        {"requeried after an update",
         [](CoreDatabase& s) {
             // Value 0 makes the switch false, yet its Info still has to arrive as 7.
             s.cn().Execute(QStringLiteral("Update KVN.Application Set Value = 0, Info = '7' Where Property = 'Stock Limit Warning'"));
             modGetRS::GetRS(QStringLiteral("Application"), true);
         },
         false, QStringLiteral("7")},
        {"read again after the cache was cleared",
         [](CoreDatabase& s) {
             // Value is left alone here, so the switch stays true and Info alone changes.
             s.cn().Execute(QStringLiteral("Update KVN.Application Set Info = '8' Where Property = 'Stock Limit Warning'"));
             modGetRS::ClearRecordsetCache();
         },
         true, QStringLiteral("8")},
        {"changed through a clone, not yet saved",
         [&](CoreDatabase&) {
             // Nothing is sent to the database. The edit lives in the shared cached rows, and the
             // setting must follow it already in that state.
             ado::RecordsetPtr rs = cloneRow();
             rs->Fields(QStringLiteral("Value")).setValue(0);
             rs->Fields(QStringLiteral("Info")).setValue(QStringLiteral("9"));
         },
         false, QStringLiteral("9")},
        {"deleted through a clone, not yet saved",
         [&](CoreDatabase&) { cloneRow()->Delete(); },
         false, QStringLiteral("unread")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CoreDatabase s(GetParam());
        QString info;
        ASSERT_TRUE(modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info));
        ASSERT_EQ(info, QStringLiteral("5"));
        // The first call stores the answer and this one is served from it. The change comes after
        // that, so a stale stored answer would be caught.
        ASSERT_TRUE(modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info)) << "asked again unchanged";
        c.apply(s);
        // A text that no row contains. It survives only if the call does not write Info, which is
        // expected for the deleted row.
        info = QStringLiteral("unread");
        EXPECT_EQ(modLDX::GetApplicationSetting(QStringLiteral("Stock Limit Warning"), info), c.value);
        EXPECT_EQ(info, c.info);
        EXPECT_TRUE(modLDX::GetApplicationSetting(QStringLiteral("Picking Enabled"))) << "the other switches keep theirs";
    }
}

// A cache hit is a clone of the kept rows, not a query: rows written since
// the load are not in it until a requery. (What a hit costs against a load
// is measured by the core benchmark, core.cache_hit_share_of_load.)
TEST_P(CoreRecordsetCache, AHitIsACloneOfTheKeptRowsNotAQuery)
{
    CoreDatabase s(GetParam(), false);
    s.cn().Execute(QStringLiteral("Create Table KVN.Many_Rows (Id INTEGER NOT NULL PRIMARY KEY, Company CHAR(3), Name VARCHAR(40))"));
    // One transaction around the 50 inserts spares a commit for each of them.
    s.cn().BeginTrans();
    for (int block = 0; block < 50; ++block) {
        QStringList values;
        for (int i = 0; i < 100; ++i) {
            // Numbers the rows without gaps from 0 to 4999: block 49 with i at 99 gives 4999. The
            // row added later can therefore take 5000.
            const int id = block * 100 + i;
            // Both %1 markers are replaced by the one arg call, so id 7 gives (7, '001', 'Row 7').
            values << QStringLiteral("(%1, '001', 'Row %1')").arg(id);
        }
        s.cn().Execute(QStringLiteral("Insert Into KVN.Many_Rows (Id, Company, Name) Values ") + values.join(u','));
    }
    s.cn().CommitTrans();
    const ado::RecordsetPtr loaded = modGetRS::GetRS(QStringLiteral("Many_Rows"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->RecordCount(), 5000);
    // Written after the load, so the hits must still count 5000 rows and the requery at the end
    // 5001.
    s.cn().Execute(QStringLiteral("Insert Into KVN.Many_Rows (Id, Company, Name) Values (5000, '001', 'Row 5000')"));

    // With an empty path the hits are not written to the trace file; their repeats are still
    // counted.
    modTrace::SetTraceFilePath(QString());
    constexpr int Hits = 10000;
    for (int i = 0; i < Hits; ++i) {
        const ado::RecordsetPtr hit = modGetRS::GetRS(QStringLiteral("Many_Rows"));
        ASSERT_TRUE(hit);
        // Checked on the first hit alone, as the others go the same way and the loop is about
        // their number.
        if (i == 0) {
            EXPECT_NE(hit, loaded) << "each caller gets a clone of its own";
            EXPECT_EQ(hit->RecordCount(), 5000) << "the row written after the load is not read";
        }
    }
    modTrace::SetTraceFilePath(s.tracePath());
    modTrace::Trace(QStringLiteral("marker")); // writes the repeat count of the hits
    modGetRS::GetRS(QStringLiteral("Many_Rows"));
    // Of 10000 equal lines the first counts as the line itself and the other 9999 as its repeats.
    // The count is written when a different line follows, which is what the marker is for.
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("\t9999 x\tGetRS (Cached)      - Many_Rows")).size(), 1);
    EXPECT_TRUE(s.traceLines().last().endsWith(QStringLiteral("\tGetRS (Cached)      - Many_Rows")));
    EXPECT_EQ(s.traceLines().filter(QStringLiteral("GetRS (DBAccess)    - Many_Rows")).size(), 1) << "loaded once";

    // A requery reads the table again.
    EXPECT_EQ(modGetRS::GetRS(QStringLiteral("Many_Rows"), true)->RecordCount(), 5001);
}

LDX_INSTANTIATE_ON_BACKENDS(CoreRecordsetCache);

} // namespace
