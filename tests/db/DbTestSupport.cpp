/*
 * Gives database tests an open connection, short ways to read one figure, and consistency checks
 * over the stored data. Single figures go through value, and count builds on it to turn them into
 * whole numbers; expectCounts and referenceFaults both run their statements through count. The
 * three fault listers return readable messages instead of failing the test themselves, so an empty
 * list means that nothing was found. ledgerFaults looks at one company, while referenceFaults and
 * controlFaults cover every company in the database at once. All of them work on the caller's
 * connection, which has to be open already, as openAdo returns it.
 */
#include "DbTestSupport.h"

#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSqlQuery>

#include <map>

namespace dbtest {

// Returns a connection that is already open and belongs to the caller. The name TEST ties two
// steps together: it is the entry written to the connections file and the Data Source in the
// connection string, so both must change together.
std::unique_ptr<ado::Connection> openAdo(const ldxtest::TestDatabase& db)
{
    // The variable is set before Open so that the file is in place when the data source is looked
    // up. It holds for the whole process: a second call with another database replaces the path
    // for whatever reads it later.
    qputenv("LDX_CONNECTIONS_FILE", db.writeConnectionsFile(QStringLiteral("TEST")).toLocal8Bit());
    auto c = std::make_unique<ado::Connection>();
    c->setConnectionString(QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=TEST;"));
    // Only the PostgreSQL backend gets its user from the test database here, and it must be set
    // before Open to have an effect on the login.
    if (db.backend() == ldxtest::Backend::PostgreSQL)
        c->setProperties(QStringLiteral("User Id"), db.user());
    c->Open();
    return c;
}

// Gives the first column of the first row and ignores any further rows or columns. A null QVariant
// can mean either that no row came back or that the column was NULL, so a caller that must tell
// these apart needs another query. The values fill the ? placeholders in order.
QVariant value(ado::Connection& c, const QString& sql, const QVariantList& values)
{
    QSqlQuery q = c.run(sql, values, false);
    return q.next() ? q.value(0) : QVariant();
}

// Reads a figure through value and returns it as an integer, going through Money so that numbers
// and exact decimal text are treated alike.
qint64 count(ado::Connection& c, const QString& sql, const QVariantList& values)
{
    // PostgreSQL gives NUMERIC results as exact text ("8.0000").
    const QVariant v = value(c, sql, values);
    // No row and a NULL result, such as a SUM over nothing, both count as 0.
    if (v.isNull())
        return 0;
    // Money keeps a scaled integer, so a whole number leaves no remainder when raw is divided by
    // Scale. "8.0000" gives 8 * Scale and returns 8. "8.5" leaves a remainder, which marks the
    // test as failed. Rounding to four places first means that 8.00001 still passes as 8.
    const Money m = Money::fromVariant(v).round(4);
    if (m.raw() % Money::Scale != 0)
        ADD_FAILURE() << "not a whole number: " << m.toPlainString().toStdString() << " from " << sql.toStdString();
    // ADD_FAILURE does not stop the function, so this is reached for a fractional figure too and
    // drops the fraction: 8.5 returns 8.
    return m.raw() / Money::Scale;
}

// EXPECT_EQ lets the loop go on after a mismatch, so one run shows every wrong count, each with
// its statement. No values are passed, so each statement must be complete without placeholders.
void expectCounts(ado::Connection& c, std::initializer_list<CountCase> cases)
{
    for (const CountCase& t : cases)
        EXPECT_EQ(count(c, QString::fromLatin1(t.sql)), t.expected) << t.sql;
}

// Replays the company's stock movements in id order and compares the balances stored on each row
// with the totals reached so far. Expected figures come from the movements alone, never from an
// earlier row's stored balance. A single wrong balance is therefore reported on its own row only,
// while a wrong movement shows up on the later rows it affects too. Afterwards the table of latest
// rows is checked against the ledger.
QStringList ledgerFaults(ado::Connection& c, const QString& company)
{
    // Running totals after the rows read so far. The average cost has to be remembered between
    // rows because some movements leave it unchanged.
    struct Figures {
        Money qty, value, wac;
    };
    // Company-wide totals are kept per product, and separate ones per product and warehouse,
    // because each ledger row stores both balances. An entry is created when its key is first met.
    std::map<QString, Figures> products;
    std::map<std::pair<QString, int>, Figures> warehouses;
    QStringList faults;
    // The running totals are only right if rows arrive in the order in which they were booked,
    // hence the ORDER BY. The columns are read by position below, so a column added anywhere but
    // at the end shifts the indexes.
    QSqlQuery q = c.run(QStringLiteral("SELECT Stock_Ledger_Id, Product_Code, Warehouse_Id, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN,"
                                       " MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty,"
                                       " WAREHOUSE_VALUE FROM KVN.Stock_Ledger WHERE Company = ? ORDER BY Stock_Ledger_Id"),
                        {company}, false);
    // Reads from whichever row q stands on. Rounding to four places lets stored figures be
    // compared exactly, however the backend delivers them.
    auto money = [&](int i) { return Money::fromVariant(q.value(i)).round(4); };
    // The limit is tested once per row, and one row can add up to five messages, so a list at 19
    // can still grow to 24. It keeps a badly broken ledger from flooding the test output.
    while (q.next() && faults.size() < 20) {
        const qint64 id = q.value(0).toLongLong();
        const QString product = q.value(1).toString();
        Figures& p = products[product];
        Figures& w = warehouses[{product, q.value(2).toInt()}];
        const Money in = money(3), vin = money(4), out = money(5), vout = money(6);
        // The movement is applied before the comparison because a row stores the balances as they
        // stand after it. For example, 10 in at value 50 gives quantity 10, value 50 and cost 5; 4
        // out at value 20 gives 6, 30 and still 5; 6 out at value 30 gives 0 and 0, and the cost
        // stays at 5.
        p.qty += in - out;
        p.value += vin - vout;
        w.qty += in - out;
        w.value += vin - vout;
        // The weighted average cost follows the company figures when both are
        // non-zero and of one sign, and stays as it was otherwise.
        if (!p.qty.isZero() && !p.value.isZero() && p.qty.sign() == p.value.sign())
            p.wac = p.value / p.qty;
        // Built afresh for every row, as it pairs the totals just updated with that row's stored
        // columns 7 to 11. The names appear in the messages only.
        const struct {
            const char* name;
            Money expected, actual;
        } checks[] = {{"STOCK_QTY", p.qty, money(7)},        {"STOCK_VALUE", p.value, money(8)},
                      {"WAC", p.wac, money(9)},              {"Warehouse_Qty", w.qty, money(10)},
                      {"WAREHOUSE_VALUE", w.value, money(11)}};
        // Every figure is compared, so one row can report several faults. The id fills %1 first,
        // then the four texts fill %2 to %5 in a single pass, so a percent sign in a product code
        // is not taken for a placeholder.
        for (const auto& check : checks)
            if (check.expected != check.actual)
                faults << QStringLiteral("row %1 (%2): %3 is %4, the movements give %5")
                              .arg(id)
                              .arg(product, QLatin1String(check.name), check.actual.toPlainString(),
                                   check.expected.toPlainString());
    }
    // The stored latest row of each product is its highest id, and only products with rows have one.
    QSqlQuery stored = c.run(QStringLiteral("SELECT NVL(L.Product_Code, M.Product_Code), L.Stock_Ledger_Id, M.Id FROM"
                                            " (SELECT Product_Code, Stock_Ledger_Id FROM KVN.Stock_Ledger_Latest WHERE Company = ?) L"
                                            " FULL JOIN (SELECT Product_Code, Max(Stock_Ledger_Id) Id FROM KVN.Stock_Ledger"
                                            " WHERE Company = ? GROUP BY Product_Code) M ON M.Product_Code = L.Product_Code"
                                            " WHERE L.Stock_Ledger_Id IS NULL OR M.Id IS NULL OR L.Stock_Ledger_Id <> M.Id"),
                             {company, company}, false);
    // The full join returns a product missing on either side as well as one whose ids differ, such
    // as 41 stored against 42 in the ledger. A missing side appears as empty text in the message.
    // The company is filtered inside each subquery, hence bound twice; a filter outside would drop
    // the one-sided rows. Nothing is added here if the replay already reached the limit.
    while (stored.next() && faults.size() < 20)
        faults << QStringLiteral("product %1: the stored latest row is %2, the highest id %3")
                      .arg(stored.value(0).toString(), stored.value(1).toString(), stored.value(2).toString());
    return faults;
}

// Runs a fixed table of statements and returns one message for each that finds something, with its
// count. Besides references, the table covers company rules, such as a project being required, and
// the shape of keys. Optional columns are tested for NULL first, and markers such as Delivery_Id
// -1 or User_Id 0 are left out, so that "none given" is not reported. Where UNION ALL gathers a
// code from several columns, each use counts: one missing cost centre used twice adds 2.
QStringList referenceFaults(ado::Connection& c)
{
    // Each statement counts the rows whose reference does not resolve.
    static const struct {
        // Becomes the start of the message, so it should describe the faulty row, not the rule. It
        // is read as Latin-1, like the statement.
        const char* what;
        // Must return one number, 0 when all is well, and take no placeholders. Accounting records
        // are matched by position in their key: in '0___55%' the company is characters 2 to 4 and
        // the currency 8 to 10. The currency check first looks for a T1 record of the company,
        // whose data can name another company to search, and falls back to the company itself. For
        // stock accounts, a group may point to another group only if that one points nowhere: with
        // A to B and B to C, A is counted.
        const char* sql;
    } checks[] = {
        {"user without its company's Control row",
         "SELECT COUNT(*) FROM KVN.Users U WHERE NOT EXISTS (SELECT 1 FROM KVN.Control C WHERE C.Company = U.Company)"},
        {"active user without an accounting user record",
         "SELECT COUNT(*) FROM KVN.Users U WHERE U.Status = 1 AND NOT EXISTS (SELECT 1 FROM VOLMAR.KRTPAR P"
         " WHERE P.PAR_DBKEY LIKE '0' || U.Company || 'T4%' AND SUBSTR(P.PAR_DBKEY, 8, 3) = U.QLA_USER_ID)"},
        {"customer without its accounting account",
         "SELECT COUNT(*) FROM KVN.Customers X WHERE NOT EXISTS (SELECT 1 FROM VOLMAR.KRTG01 G"
         " WHERE G.G01_DBKey = X.Company || X.Account || '00')"},
        {"customer outside the customer subledgers",
         "SELECT COUNT(*) FROM KVN.Customers X JOIN KVN.Control C ON C.Company = X.Company"
         " WHERE NOT (SUBSTR(X.Account, 1, 1) = '1' AND C.Ledger1_Cust_Supp = 1)"
         " AND NOT (SUBSTR(X.Account, 1, 1) = '7' AND C.Ledger7_Cust_Supp = 1)"},
        {"supplier without its accounting account",
         "SELECT COUNT(*) FROM KVN.Suppliers X WHERE NOT EXISTS (SELECT 1 FROM VOLMAR.KRTG01 G"
         " WHERE G.G01_DBKey = X.Company || X.Account || '00')"},
        {"customer price band without its band",
         "SELECT COUNT(*) FROM KVN.Customers X WHERE X.Price_Band IS NOT NULL AND NOT EXISTS (SELECT 1"
         " FROM KVN.Product_Price_Bands B WHERE B.Company = X.Company AND B.Price_Band = X.Price_Band)"},
        {"cost centre without its master row",
         "SELECT COUNT(*) FROM (SELECT Company, Cost_Centre FROM KVN.Customers UNION ALL"
         " SELECT Company, Cost_Centre FROM KVN.Product_Groups UNION ALL"
         " SELECT Company, Cost_Centre FROM KVN.Delivery_Addresses UNION ALL"
         " SELECT Company, CUSTOMER_COST_CENTRE FROM KVN.Control UNION ALL"
         " SELECT Company, FREIGHT_REVENUE_COST_CENTRE FROM KVN.Control UNION ALL"
         " SELECT Company, FREIGHT_EXPENSE_COST_CENTRE FROM KVN.Control) X WHERE X.Cost_Centre IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM QLAView.Cost_Centre_Master M"
         " WHERE M.Company_Number = X.Company AND M.Cost_Centre = X.Cost_Centre)"},
        {"delivery address without its customer",
         "SELECT COUNT(*) FROM KVN.Delivery_Addresses D WHERE NOT EXISTS (SELECT 1 FROM KVN.Customers X"
         " WHERE X.Company = D.Company AND X.Account = D.Account)"},
        {"country code without its country",
         "SELECT COUNT(*) FROM (SELECT Country_Code AS Code FROM KVN.Delivery_Addresses UNION ALL"
         " SELECT Country_Code FROM KVN.Control UNION ALL SELECT COUNTRY_CODE FROM KVN.Suppliers UNION ALL"
         " SELECT Country FROM VOLMAR.KRTG01) X WHERE X.Code IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM KVN.Countries N WHERE N.Code = X.Code)"},
        {"buyer without its customer",
         "SELECT COUNT(*) FROM KVN.Buyers B WHERE NOT EXISTS (SELECT 1 FROM KVN.Customers X"
         " WHERE X.Company = B.Company AND X.Account = B.Account)"},
        {"buyer's delivery address not of the buyer's customer",
         "SELECT COUNT(*) FROM KVN.Buyers B WHERE B.Delivery_Id IS NOT NULL AND B.Delivery_Id <> -1"
         " AND NOT EXISTS (SELECT 1 FROM KVN.Delivery_Addresses D WHERE D.Delivery_Id = B.Delivery_Id"
         " AND D.Company = B.Company AND D.Account = B.Account)"},
        {"supplier contact without its supplier",
         "SELECT COUNT(*) FROM KVN.Supplier_Contacts S WHERE NOT EXISTS (SELECT 1 FROM KVN.Suppliers X"
         " WHERE X.Company = S.Company AND X.Account = S.Account)"},
        {"purchasing buyer without a user of the company",
         "SELECT COUNT(*) FROM KVN.PO_Buyers B WHERE NOT EXISTS (SELECT 1 FROM KVN.Users U"
         " WHERE U.User_Id = B.User_Id AND U.Company = B.Company)"},
        {"warehouse without its company's Control row",
         "SELECT COUNT(*) FROM KVN.Warehouses W WHERE NOT EXISTS (SELECT 1 FROM KVN.Control C WHERE C.Company = W.Company)"},
        {"pick group allocation across companies or to a missing group",
         "SELECT COUNT(*) FROM KVN.Pick_Groups_Detail D WHERE NOT EXISTS (SELECT 1 FROM KVN.Pick_Groups P"
         " JOIN KVN.Product_Groups G ON G.Company = P.COMPANY WHERE P.PICK_GROUP_ID = D.PICK_GROUP_ID"
         " AND G.Product_Group_Id = D.PRODUCT_GROUP_ID)"},
        {"product group account without its nominal account",
         "SELECT COUNT(*) FROM (SELECT Company, Revenue_Account AS Account FROM KVN.Product_Groups UNION ALL"
         " SELECT Company, Stock_Account FROM KVN.Product_Group_Stk_Accs UNION ALL"
         " SELECT Company, FREIGHT_REVENUE_ACCOUNT FROM KVN.Control UNION ALL"
         " SELECT Company, FREIGHT_EXPENSE_ACCOUNT FROM KVN.Control) X WHERE X.Account IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM VOLMAR.KRTG01N N WHERE N.G01_DBKey = X.Company || X.Account || '00')"},
        {"VAT code without its tax type",
         "SELECT COUNT(*) FROM (SELECT Company, VAT_Code_Internal AS Code FROM KVN.Product_Groups UNION ALL"
         " SELECT Company, VAT_Code_Intra_EC FROM KVN.Product_Groups UNION ALL"
         " SELECT Company, VAT_Code_Non_EC FROM KVN.Product_Groups UNION ALL"
         " SELECT Company, VAT_CODE_MIXED_INLAND FROM KVN.Control UNION ALL"
         " SELECT Company, VAT_CODE_MIXED_INTRA_EC FROM KVN.Control UNION ALL"
         " SELECT Company, VAT_CODE_MIXED_EXPORT FROM KVN.Control) X WHERE X.Code IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM QLAView.T91_View_All_Co T WHERE T.T91_Co = X.Company"
         " AND T.T91_Tax_Type = X.Code AND T.T91_USAGE <> 'N')"},
        {"stock accounts taken from a missing group or a chain",
         "SELECT COUNT(*) FROM KVN.Product_Groups G WHERE G.Stock_Accounts_Id IS NOT NULL AND (G.Stock_Accounts_Id ="
         " G.Product_Group_Id OR NOT EXISTS (SELECT 1 FROM KVN.Product_Groups S WHERE S.Company = G.Company"
         " AND S.Product_Group_Id = G.Stock_Accounts_Id AND S.Stock_Accounts_Id IS NULL))"},
        {"stock account row of a missing group or movement type",
         "SELECT COUNT(*) FROM KVN.Product_Group_Stk_Accs A WHERE NOT EXISTS (SELECT 1 FROM KVN.Product_Groups G"
         " WHERE G.Company = A.Company AND G.Product_Group_Id = A.Product_Group_Id) OR NOT EXISTS (SELECT 1"
         " FROM KVN.Stock_Adjustment_Types T WHERE T.ADJUSTMENT_TYPE_ID = A.Adjustment_Type_Id)"},
        {"product without its group, unit or language",
         "SELECT COUNT(*) FROM KVN.Products P WHERE NOT EXISTS (SELECT 1 FROM KVN.Product_Groups G"
         " WHERE G.Company = P.Company AND G.Product_Group_Id = P.Product_Group_Id)"
         " OR NOT EXISTS (SELECT 1 FROM KVN.Issue_Units I WHERE I.ISSUE_UNIT_ID = P.Issue_Unit_Id)"
         " OR (P.Language_Id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KVN.Languages L"
         " WHERE L.LANGUAGE_ID = P.Language_Id))"},
        {"product project without its project",
         "SELECT COUNT(*) FROM KVN.Products P WHERE P.Project IS NOT NULL AND NOT EXISTS (SELECT 1"
         " FROM QLAView.Project_Master M WHERE M.Company_Number = P.Company AND M.Project_Code = P.Project)"},
        {"product without a project where the project rule asks for one",
         "SELECT COUNT(*) FROM KVN.Products P JOIN KVN.Control C ON C.Company = P.Company"
         " WHERE C.QLA_Project_Rule = 1 AND P.Project IS NULL"},
        {"order line without a project where the project rule asks for one",
         "SELECT COUNT(*) FROM KVN.Order_Sub_Lines L JOIN KVN.Control C ON C.Company = L.Company"
         " WHERE C.QLA_Project_Rule = 1 AND L.Project IS NULL"},
        {"delivery whose payment terms do not follow the company's rule",
         "SELECT COUNT(*) FROM KVN.Order_Sub S JOIN KVN.Control C ON C.Company = S.Company"
         " WHERE (C.PAYMENT_TERMS_RULE = 2 AND (S.Payment_Terms IS NULL OR S.Payment_Terms NOT LIKE 'Payment Terms: %'"
         " OR S.Due_Date IS NOT NULL)) OR (C.PAYMENT_TERMS_RULE = 0 AND (S.Payment_Terms <> C.PAYMENT_TERMS_LITERAL"
         " OR S.Due_Date IS NOT NULL))"},
        {"currency without its accounting currency record",
         "SELECT COUNT(*) FROM (SELECT Company, PO_Currency AS Currency FROM KVN.Products UNION ALL"
         " SELECT Company, CURRENCY FROM KVN.Suppliers) X WHERE X.Currency IS NOT NULL AND NOT EXISTS (SELECT 1"
         " FROM VOLMAR.KRTPAR P WHERE P.PAR_DBKEY LIKE '0___55%' AND SUBSTR(P.PAR_DBKEY, 8, 3) = X.Currency"
         " AND SUBSTR(P.PAR_DBKEY, 2, 3) = NVL((SELECT RTRIM(SUBSTR(T.PAR_DATA, 1, 3)) FROM VOLMAR.KRTPAR T"
         " WHERE T.PAR_DBKEY LIKE '0' || X.Company || 'T1__55%'), X.Company))"},
        {"account currency code without its currency",
         "SELECT COUNT(*) FROM VOLMAR.KRTG01 G WHERE G.Currency_Code NOT IN ('00', '99') AND NOT EXISTS (SELECT 1"
         " FROM VOLMAR.KRTPAR P WHERE P.PAR_DBKEY LIKE '0___55%' AND RTRIM(SUBSTR(P.PAR_DATA, 65, 2)) = G.Currency_Code)"},
        {"account payment terms without their terms record",
         "SELECT COUNT(*) FROM VOLMAR.KRTG01 G WHERE RTRIM(G.Payment_Terms) IS NOT NULL AND RTRIM(G.Payment_Terms) <> ''"
         " AND NOT EXISTS (SELECT 1 FROM VOLMAR.KRTPAR P WHERE P.PAR_DBKEY LIKE '0___93%'"
         " AND LTRIM(RTRIM(SUBSTR(P.PAR_DBKEY, 8, 3))) = RTRIM(G.Payment_Terms))"},
        {"credit type without its accounting credit type",
         "SELECT COUNT(*) FROM (SELECT SUBSTR(G01_DBKey, 1, 3) AS Company, POSTINGS_LCP_LY AS Code FROM VOLMAR.KRTG01"
         " UNION ALL SELECT Company, CREDIT_HOLD_CREDIT_TYPE FROM KVN.Control) X WHERE X.Code IS NOT NULL"
         " AND NOT EXISTS (SELECT 1 FROM QLAView.T51_VIEW_ALL_CO T WHERE T.T51_CO = X.Company"
         " AND T.T51_CREDIT_TYPE = X.Code)"},
        {"price without its product or band",
         "SELECT COUNT(*) FROM KVN.Product_Prices X WHERE NOT EXISTS (SELECT 1 FROM KVN.Products P"
         " WHERE P.Company = X.Company AND P.Product_Code = X.Product_Code) OR NOT EXISTS (SELECT 1"
         " FROM KVN.Product_Price_Bands B WHERE B.Company = X.Company AND B.Price_Band = X.Price_Band)"},
        {"document destination of a user of another company",
         "SELECT COUNT(*) FROM KVN.Report_Dest D WHERE D.User_Id <> 0 AND NOT EXISTS (SELECT 1 FROM KVN.Users U"
         " WHERE U.User_Id = D.User_Id AND U.Company = D.Company)"},
        {"freight band of a company without Control row",
         "SELECT COUNT(*) FROM KVN.FREIGHT_CHARGES F WHERE NOT EXISTS (SELECT 1 FROM KVN.Control C"
         " WHERE C.Company = F.COMPANY)"},
        // A user whose row is gone is allowed (the enquiries show such rows);
        // a user of another company is not.
        {"ledger row without its product, warehouse or movement type, or of another company's user",
         "SELECT COUNT(*) FROM KVN.Stock_Ledger L WHERE NOT EXISTS (SELECT 1 FROM KVN.Products P"
         " WHERE P.Company = L.Company AND P.Product_Code = L.Product_Code) OR NOT EXISTS (SELECT 1"
         " FROM KVN.Warehouses W WHERE W.Company = L.Company AND W.Warehouse_Id = L.Warehouse_Id)"
         " OR NOT EXISTS (SELECT 1 FROM KVN.Stock_Adjustment_Types T WHERE T.ADJUSTMENT_TYPE_ID = L.Adjustment_Type_Id)"
         " OR EXISTS (SELECT 1 FROM KVN.Users U WHERE U.User_Id = L.UPDATED_BY AND U.Company <> L.Company)"
         " OR (L.OTHER_WAREHOUSE_ID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KVN.Warehouses W2"
         " WHERE W2.Company = L.Company AND W2.Warehouse_Id = L.OTHER_WAREHOUSE_ID))"},
        {"ledger row of a service product",
         "SELECT COUNT(*) FROM KVN.Stock_Ledger L JOIN KVN.Products P ON P.Company = L.Company"
         " AND P.Product_Code = L.Product_Code JOIN KVN.Product_Groups G ON G.Company = P.Company"
         " AND G.Product_Group_Id = P.Product_Group_Id WHERE G.Service <> 0"},
        {"parameter record key not 12 characters",
         "SELECT COUNT(*) FROM VOLMAR.KRTPAR WHERE LENGTH(PAR_DBKEY) <> 12"},
        {"sequence behind the ids in use",
         "SELECT COUNT(*) FROM DUAL WHERE (SELECT NVL(MAX(Stock_Ledger_Id), 0) FROM KVN.Stock_Ledger) >="
         " (SELECT Stock_Ledger_Id_Seq.NEXTVAL FROM DUAL)"},
    };
    QStringList faults;
    // All statements run even after one has found something, and there is no limit on messages, as
    // each adds one at most.
    for (const auto& check : checks) {
        // The last statement draws NEXTVAL, so each run uses up a sequence value and the function
        // is not purely a read. It counts the single row of DUAL when the highest ledger id is at
        // or above the drawn value: highest 50 and drawn 50 gives 1, drawn 51 gives 0.
        const qint64 n = count(c, QString::fromLatin1(check.sql));
        if (n != 0)
            faults << QStringLiteral("%1: %2").arg(QLatin1String(check.what)).arg(n);
    }
    return faults;
}

// Checks that every company in use has exactly one Control row. This complements referenceFaults,
// where NOT EXISTS is satisfied by two rows just as well as by one, and where a second row would
// make the joins to Control count twice.
QStringList controlFaults(ado::Connection& c)
{
    QStringList faults;
    // UNION without ALL removes duplicates, so a company is reported once however many tables name
    // it. Control itself is included so that doubled rows are found even for a company that
    // nothing else uses. From the accounts, only keys with nine zeros after the company add one:
    // '001000000000' adds 001.
    QSqlQuery q = c.run(QStringLiteral(
                            "SELECT X.Company, (SELECT COUNT(*) FROM KVN.Control C WHERE C.Company = X.Company)"
                            " FROM (SELECT Company FROM KVN.Users UNION SELECT Company FROM KVN.Warehouses"
                            " UNION SELECT Company FROM KVN.Products UNION SELECT Company FROM KVN.Control"
                            " UNION SELECT SUBSTR(G01_DBKey, 1, 3) FROM VOLMAR.KRTG01"
                            " WHERE SUBSTR(G01_DBKey, 4, 9) = '000000000') X"),
                        {}, false);
    // Both 0 and 2 or more are faults, so the test is for anything other than 1.
    while (q.next())
        if (q.value(1).toInt() != 1)
            faults << QStringLiteral("company %1 has %2 Control rows").arg(q.value(0).toString()).arg(q.value(1).toInt());
    return faults;
}

} // namespace dbtest
