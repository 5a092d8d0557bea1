// The schema creates on both back ends through the data layer, with its fixed
// rows, defaults, keys, sequences and the three derived views.
#include "DbTestSupport.h"
#include "SchemaBuilder.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace {

using dbtest::count;
using dbtest::value;

// Fixture of the schema tests. The inherited connection c is open on the back end that GetParam
// names. The two helpers turn a whole result into a list of strings, so that one comparison covers
// the values, their number and their order; a query passed to them therefore needs an ORDER BY as
// soon as it can give more than one row.
class Schema : public dbtest::SchemaDatabaseTest {
protected:
    // "code=quantity" per row of a query giving a code and an amount.
    QStringList amounts(const QString& sql)
    {
        // Builds strings such as "A=5". The code is trimmed, so padding from the database does not
        // matter, and the amount goes through Money, rounded to four places, so that both back
        // ends are compared in the same decimal form.
        QStringList list;
        QSqlQuery q = c->run(sql, {}, false);
        while (q.next())
            list << q.value(0).toString().trimmed() + u'=' + Money::fromVariant(q.value(1)).round(4).toPlainString();
        return list;
    }
    QStringList column(const QString& sql)
    {
        // Reads the first column only and as text, so numeric ids are expected as strings such as
        // "10".
        QStringList list;
        QSqlQuery q = c->run(sql, {}, false);
        while (q.next())
            list << q.value(0).toString().trimmed();
        return list;
    }
};

TEST_P(Schema, CreatesOnAnEmptyDatabaseThroughTheDataLayer)
{
    // A database of its own, made without contents. The fixture's connection c is not used here,
    // because this test has to run createSchema itself.
    auto empty = ldxtest::makeDatabase(GetParam());
    // Ends the test here if no database could be made, since the next line dereferences the
    // pointer.
    ASSERT_TRUE(empty);
    auto conn = dbtest::openAdo(*empty);
    SchemaBuilder::createSchema(*conn);
    // Ten types, the same ten whose ids the lookup test lists one by one.
    EXPECT_EQ(count(*conn, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Adjustment_Types")), 10);
    // This table is created but gets no rows from the schema.
    EXPECT_EQ(count(*conn, QStringLiteral("SELECT COUNT(*) FROM VOLMAR.KRTPAR")), 0);
    // A second run fails on the existing objects and leaves the database as it was.
    EXPECT_THROW(SchemaBuilder::createSchema(*conn), LdxError);
    // Still three rows: the failed second run has neither inserted the fixed rows again nor taken
    // the existing ones away.
    EXPECT_EQ(count(*conn, QStringLiteral("SELECT COUNT(*) FROM KVN.User_Types")), 3);
}

TEST_P(Schema, HoldsTheFixedLookupRows)
{
    // ORDER BY 1 sorts by the first selected column, not by a constant.
    EXPECT_EQ(column(QStringLiteral("SELECT User_Type_Id FROM KVN.User_Types ORDER BY 1")),
              (QStringList{"1", "2", "3"}));
    // The order also shows that the ids are numbers: sorted as text, 100 would come straight after
    // 10 instead of after 90.
    EXPECT_EQ(column(QStringLiteral("SELECT ADJUSTMENT_TYPE_ID FROM KVN.Stock_Adjustment_Types ORDER BY 1")),
              (QStringList{"10", "40", "50", "60", "70", "80", "90", "100", "900", "901"}));
    // Id and name are joined into one string to check both at once. The sort has to name
    // STATUS_ID, since ORDER BY 1 would sort the joined text and put "10 On Hold" before "5
    // Quotation".
    EXPECT_EQ(column(QStringLiteral("SELECT STATUS_ID || ' ' || STATUS_NAME_0 FROM KVN.Sales_Order_Statuses ORDER BY STATUS_ID")),
              (QStringList{"-100 Cancelled", "0 Draft", "5 Quotation", "10 On Hold", "20 In Picking", "100 Completed"}));
    EXPECT_EQ(column(QStringLiteral("SELECT LANGUAGE_NAME_0 FROM KVN.Languages ORDER BY LANGUAGE_ID")),
              (QStringList{"English", "German"}));
    // Movement types whose rows are valued at the weighted average cost take no values.
    EXPECT_EQ(column(QStringLiteral("SELECT ADJUSTMENT_TYPE_ID FROM KVN.Stock_Adjustment_Types"
                                    " WHERE Value_In_Enabled = 0 AND Value_Out_Enabled = 0 ORDER BY 1")),
              (QStringList{"40", "70", "80", "90", "100", "900", "901"}));

    // Each entry is a query giving one number and the number expected. The country row XE is
    // checked by itself, which is why the count of the other rows with status 0 leaves it out. A
    // NULL address format would not show in the NOT IN check, because SQL does not treat that
    // comparison as true.
    dbtest::expectCounts(*c, {
        {"SELECT COUNT(*) FROM KVN.Issue_Units WHERE ISSUE_UNIT_ID = 1", 1},
        {"SELECT COUNT(*) FROM KVN.Order_Methods WHERE ORDER_METHOD_ID = 999", 1},
        {"SELECT COUNT(*) FROM KVN.Return_Reasons", 6},
        {"SELECT COUNT(*) FROM KVN.Countries WHERE Code = 'XE' AND Status = 0", 1},
        {"SELECT COUNT(*) FROM KVN.Countries WHERE Status = 1", 12},
        {"SELECT COUNT(*) FROM KVN.Countries WHERE Status = 0 AND Code <> 'XE'", 4},
        {"SELECT COUNT(*) FROM KVN.Countries WHERE Address_Format NOT IN (0, 1)", 0},
        {"SELECT COUNT(*) FROM KVN.VERSION WHERE VERSION_NUMBER = 125", 1},
        // Untranslated names stay NULL so that lookups fall back to English.
        {"SELECT COUNT(*) FROM KVN.Sales_Order_Statuses WHERE STATUS_NAME_1 IS NOT NULL", 0},
        {"SELECT COUNT(*) FROM User_Tables WHERE Table_Name = 'STOCK_ADJUSTMENTS'", 1},
        {"SELECT COUNT(*) FROM KVN.STOCK_ADJUSTMENTS", 0},
        {"SELECT COUNT(*) FROM KVN.Control", 0},
    });
}

TEST_P(Schema, InsertsThatOmitColumnsGetTheirDefaults)
{
    // Rows as the registration and first-use inserts write them.
    c->Execute(QStringLiteral("INSERT INTO KVN.Customers (Company, Account, Price_Band) VALUES ('001', '1000100', 'A')"));
    // Names only the key, the company and the accounting user id. Status and the rights are left
    // out, to be read back below. The buyer inserted next refers to this user by id 1 and company
    // 001.
    c->Execute(QStringLiteral("INSERT INTO KVN.Users (User_Id, Company, QLA_USER_ID) VALUES (1, '001', 'ADM')"));
    c->Execute(QStringLiteral("INSERT INTO KVN.PO_Buyers (Company, User_Id) VALUES ('001', 1)"));
    // No issue unit and no sales or purchase flag is given. The unit expected below is 1, an id
    // that the fixed rows contain.
    c->Execute(QStringLiteral("INSERT INTO KVN.Products (Company, Product_Code, Product_Name, Product_Group_Id)"
                              " VALUES ('001', 'P1', 'Paper', 1)"));
    // The destination is given, while tray and copies are left to their defaults.
    c->Execute(QStringLiteral("INSERT INTO KVN.Report_Dest (Report_Dest_Id, Company, User_Id, Report_Id, Destination)"
                              " VALUES (1, '001', 0, 1, 1)"));
    // The number columns are written as quoted text, which keeps the leading zeros of '000000'.
    c->Execute(QStringLiteral("INSERT INTO KVN.Control (Company, Order_Number, Invoice_Number, PO_Number, Return_Number)"
                              " VALUES ('001', '26000000', '000000', '26000000', '000000')"));
    // With one row in each of these tables, a query without a condition gives the single value to
    // check. Flags are added up to test several at once: For_Sale + For_Purchase makes 2 when both
    // default to 1, and the four user rights make 0 when none is granted.
    dbtest::expectCounts(*c, {
        {"SELECT Invoice_Copies FROM KVN.Customers", 0},
        {"SELECT Send_Auto_Emails FROM KVN.Customers", 1},
        {"SELECT Status FROM KVN.Users", 1},
        {"SELECT MAINTAIN_ORDERS + MAINTAIN_CONTROL + MAINTAIN_PRICE_BANDS + CREDIT_HOLD_OVERRIDE FROM KVN.Users", 0},
        {"SELECT Status FROM KVN.PO_Buyers", 1},
        {"SELECT PO_Limit FROM KVN.PO_Buyers", 0},
        {"SELECT Issue_Unit_Id FROM KVN.Products", 1},
        {"SELECT For_Sale + For_Purchase FROM KVN.Products", 2},
        {"SELECT Webshop_Product + Allow_Order_Price FROM KVN.Products", 0},
        {"SELECT Tray_Id FROM KVN.Report_Dest", 0},
        {"SELECT Copies FROM KVN.Report_Dest", 1},
        {"SELECT Update_To_Lock FROM KVN.Control", 1},
        {"SELECT Stock_Count_Status FROM KVN.Control", 0},
    });
}

TEST_P(Schema, KeysRejectDuplicatesAndNullsWhereRequired)
{
    // The accepted row that the first rejected statement collides with. It also shows that these
    // three columns are enough for a warehouse, so the second rejected statement can only fail for
    // its missing name.
    c->Execute(QStringLiteral("INSERT INTO KVN.Warehouses (Warehouse_Id, Company, Warehouse_Name) VALUES (1, '001', 'A')"));
    // Statements that must fail, each for a reason of its own. The first repeats warehouse id 1
    // under another company. The second uses the free id 2 but leaves out the name. The last two
    // leave out further columns of their tables. Keep a new entry to a single cause, or the test
    // no longer tells which rule rejected it.
    const char* rejected[] = {
        // Warehouse ids are unique over all companies.
        "INSERT INTO KVN.Warehouses (Warehouse_Id, Company, Warehouse_Name) VALUES (1, '002', 'B')",
        "INSERT INTO KVN.Warehouses (Warehouse_Id, Company) VALUES (2, '001')",
        "INSERT INTO KVN.Application (Company, Property) VALUES ('001', 'Picking Enabled')",
        "INSERT INTO VOLMAR.KRTPAR (PAR_DBKEY) VALUES ('000190000000')",
    };
    // The statement is added to the failure message, as the loop would otherwise not show which
    // one was accepted.
    for (const char* sql : rejected)
        EXPECT_THROW(c->Execute(QString::fromLatin1(sql)), LdxError) << sql;
    // Unlike the warehouse ids, the pick group name is unique per company: 'Paper' is accepted in
    // 001 and again in 002.
    c->Execute(QStringLiteral("INSERT INTO KVN.Pick_Groups (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (1, '001', 'Paper')"));
    c->Execute(QStringLiteral("INSERT INTO KVN.Pick_Groups (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (2, '002', 'Paper')"));
    // Id 3 is unused, so the rejection comes from the name 'Paper' being taken in company 001
    // already.
    EXPECT_THROW(c->Execute(QStringLiteral(
                     "INSERT INTO KVN.Pick_Groups (PICK_GROUP_ID, COMPANY, PICK_GROUP_NAME) VALUES (3, '001', 'Paper')")),
                 LdxError);
}

TEST_P(Schema, SequencesCountFromOneInTheDefaultSchema)
{
    // The names carry no schema prefix, so they are found only if the sequences are in the default
    // schema.
    for (const char* seq : {"Stock_Ledger_Id_Seq", "Invoice_Id_Seq", "GPV_Id_Seq", "GRNI_Id_Seq", "Report_Dest_Id_Seq",
                            "PICK_GROUP_ID_SEQ"}) {
        const QString sql = QStringLiteral("Select %1.NextVal From DUAL").arg(QLatin1String(seq));
        // Reading NextVal uses the number up, so the same query gives 1 and then 2. The two checks
        // depend on this order and on nothing having drawn from the sequence before.
        EXPECT_EQ(count(*c, sql), 1) << seq;
        EXPECT_EQ(count(*c, sql), 2) << seq;
    }
    // The sequence stands at 2 after the loop. The number passed is the next one handed out, so
    // 501 is returned itself and not 502.
    SchemaBuilder::restartSequence(*c, QStringLiteral("Stock_Ledger_Id_Seq"), 501);
    EXPECT_EQ(count(*c, QStringLiteral("Select Stock_Ledger_Id_Seq.NextVal From DUAL")), 501);
}

TEST_P(Schema, TaxPercentDividesWithoutLosingTheFraction)
{
    // The percentage is stored in thousandths: 10700 stands for 10.7 percent.
    c->Execute(QStringLiteral("INSERT INTO QLAView.T91_View_All_Co (T91_Co, T91_Tax_Type, T91_Tax_Type_Name,"
                              " T91_Tax_Percent, T91_USAGE) VALUES ('001', '06', 'Flat Rate', 10700, ' ')"));
    // Dividing two integers would cut 10700 / 1000 down to 10 on a back end that keeps integer
    // arithmetic. The result is compared as Money, so that no floating-point comparison is
    // involved.
    EXPECT_EQ(Money::fromVariant(value(*c, QStringLiteral("SELECT T91_Tax_Percent / 1000 FROM QLAView.T91_View_All_Co"))),
              Money::fromString(u"10.7"));
}

TEST_P(Schema, StockInPickingHoldsTheLinesOfSubsInPicking)
{
    // Four subs, of which two have status 20, In Picking: sub 1 of order 26000001 in warehouse 1
    // and sub 1 of 26000002 in warehouse 2. The subs with status 10 and 100 carry product A as
    // well, with 7 and 11, so that counting them by mistake would change the sums below.
    const char* rows[] = {
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
        " VALUES ('001', '26000001', 1, 20, 1)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
        " VALUES ('001', '26000001', 2, 10, 1)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
        " VALUES ('001', '26000002', 1, 20, 2)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Warehouse_Id)"
        " VALUES ('001', '26000003', 1, 100, 1)",
        "INSERT INTO KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
        " VALUES ('001', '26000001', 1, 1, 'A', 5)",
        "INSERT INTO KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
        " VALUES ('001', '26000001', 1, 2, 'B', 2)",
        "INSERT INTO KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
        " VALUES ('001', '26000001', 2, 1, 'A', 7)",
        "INSERT INTO KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
        " VALUES ('001', '26000002', 1, 1, 'A', 3)",
        "INSERT INTO KVN.Order_Sub_Lines (Company, Order_Number, Order_Sub_Id, Order_Line_Id, Product_Code, Quantity)"
        " VALUES ('001', '26000003', 1, 1, 'A', 11)",
    };
    // Runs in array order, so the subs are there before their lines.
    for (const char* sql : rows)
        c->Execute(QString::fromLatin1(sql));
    // The reader's statement: per warehouse, grouped by product.
    EXPECT_EQ(amounts(QStringLiteral("SELECT Product_Code, Sum(Quantity) FROM KVN.STOCK_IN_PICKING"
                                     " Where Company = '001' And Warehouse_Id = 1 Group By Product_Code ORDER BY 1")),
              (QStringList{"A=5", "B=2"}));
    // Without the warehouse condition, A adds up over both warehouses: 5 + 3 = 8. The 7 on hold
    // and the 11 completed stay out.
    EXPECT_EQ(Money::fromVariant(value(*c, QStringLiteral("SELECT Sum(Quantity) FROM KVN.Stock_In_Picking"
                                                          " WHERE Company = '001' AND Product_Code = 'A'"))),
              Money::fromInt(8));
}

TEST_P(Schema, StockOnOrderHoldsWhatAuthorisedOrdersStillExpect)
{
    // Orders 1 and 2 have status 10, order 3 has status 0. The lines cover a part delivery, a line
    // received in full, an untouched line, one without a product, one with status 202 and one on
    // the order with status 0. Only the first and the third are to add to the result.
    const char* rows[] = {
        "INSERT INTO KVN.Purch_Orders (Company, PO_Number, PO_Status, Account) VALUES ('001', '26000001', 10, '7000100')",
        "INSERT INTO KVN.Purch_Orders (Company, PO_Number, PO_Status, Account) VALUES ('001', '26000002', 10, '7000100')",
        "INSERT INTO KVN.Purch_Orders (Company, PO_Number, PO_Status, Account) VALUES ('001', '26000003', 0, '7000100')",
        "INSERT INTO KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
        " PO_Line_Status) VALUES ('001', '26000001', 1, 'A', 10, 4, 201)",
        "INSERT INTO KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
        " PO_Line_Status) VALUES ('001', '26000001', 2, 'A', 5, 5, 200)",
        "INSERT INTO KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
        " PO_Line_Status) VALUES ('001', '26000002', 1, 'A', 20, 0, 201)",
        "INSERT INTO KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
        " PO_Line_Status) VALUES ('001', '26000002', 2, NULL, 3, 0, 201)",
        "INSERT INTO KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
        " PO_Line_Status) VALUES ('001', '26000002', 3, 'B', 8, 0, 202)",
        "INSERT INTO KVN.Purch_Order_Lines (Company, PO_Number, PO_Line_Id, Product_Code, Ordered_Qty, Received_Qty,"
        " PO_Line_Status) VALUES ('001', '26000003', 1, 'A', 99, 0, 201)",
    };
    for (const char* sql : rows)
        c->Execute(QString::fromLatin1(sql));
    // A is (10 - 4) + (20 - 0) = 26. The view is read without a condition, so a row for B, for the
    // line without a product or for the 99 of order 3 would make the lists differ.
    EXPECT_EQ(amounts(QStringLiteral("SELECT Product_Code, Qty_On_Order FROM KVN.Stock_On_Order ORDER BY 1")),
              (QStringList{"A=26"}));
}

TEST_P(Schema, CustomerBalanceIsInvoicedLessCreditedPerCustomer)
{
    // Customer 1000100 exists in two companies with the same order number, to show that the view
    // keeps the companies apart. Customer 1000110 has no orders at all. Of the four subs in
    // company 001, the one with status 20 and the one with Payment_Status 1 must not count.
    const char* rows[] = {
        "INSERT INTO KVN.Customers (Company, Account) VALUES ('001', '1000100')",
        "INSERT INTO KVN.Customers (Company, Account) VALUES ('001', '1000110')",
        "INSERT INTO KVN.Customers (Company, Account) VALUES ('002', '1000100')",
        "INSERT INTO KVN.Orders (Company, Order_Number, Account, Order_Date, Ordered_By)"
        " VALUES ('001', '26000001', '1000100', SYSDATE, 1)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Invoice_Total)"
        " VALUES ('001', '26000001', 1, 100, 119.50)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Invoice_Total)"
        " VALUES ('001', '26000001', 2, 100, 20.25)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Invoice_Total)"
        " VALUES ('001', '26000001', 3, 20, 1000)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Invoice_Total, Payment_Status)"
        " VALUES ('001', '26000001', 4, 100, 500, 1)",
        "INSERT INTO KVN.Returns (Company, Return_Number, Return_Date, Returned_By, Account, Return_Total)"
        " VALUES ('001', '000001', SYSDATE, 1, '1000100', 19.50)",
        "INSERT INTO KVN.Orders (Company, Order_Number, Account, Order_Date, Ordered_By)"
        " VALUES ('002', '26000001', '1000100', SYSDATE, 1)",
        "INSERT INTO KVN.Order_Sub (Company, Order_Number, Order_Sub_Id, Order_Sub_Status, Invoice_Total)"
        " VALUES ('002', '26000001', 1, 100, 7)",
    };
    for (const char* sql : rows)
        c->Execute(QString::fromLatin1(sql));
    // Looks up one customer's balance. The values are bound in the order of the question marks,
    // company first, because an account number alone does not identify a customer.
    auto balance = [&](const char* company, const char* account) {
        return Money::fromVariant(value(*c, QStringLiteral("Select ACCOUNTBALANCE From KVN.CUSTOMER_ACCOUNT_BALANCE"
                                                           " Where COMPANY_NUMBER = ? and ACCOUNT_NUMBER = ?"),
                                        {QString::fromLatin1(company), QString::fromLatin1(account)}));
    };
    // 119.50 + 20.25 - 19.50 = 120.25. The 1000 of the sub in picking and the 500 with
    // Payment_Status 1 are not in it.
    EXPECT_EQ(balance("001", "1000100"), Money::fromString(u"120.25"));
    // A customer without orders or returns has a balance of zero. The row count below shows that
    // the view does hold a row for it.
    EXPECT_EQ(balance("001", "1000110"), Money());
    // The 7 of company 002 alone, nothing from the like-numbered account in 001.
    EXPECT_EQ(balance("002", "1000100"), Money::fromInt(7));
    // One row per customer: several subs must not multiply the rows, and a customer without orders
    // must not drop out.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.CUSTOMER_ACCOUNT_BALANCE")), 3);
}

// TEST_P only defines the tests. They run once they are instantiated with the back ends as
// parameters.
LDX_INSTANTIATE_ON_BACKENDS(Schema);

} // namespace
