// The demo companies load on both back ends and are consistent: every
// reference resolves, the ledger's running figures follow from its
// movements, each company has one Control row, and the companies are apart.
#include "DbTestSupport.h"
#include "DemoFixture.h"

#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSqlQuery>

namespace {

using dbtest::count;
using dbtest::value;

// Each test gets a fresh demo database from the base class, so a test that draws from a sequence
// changes nothing for the next one.
class Demo : public dbtest::DemoDatabase {};

TEST_P(Demo, EveryReferenceResolves)
{
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
}

TEST_P(Demo, EachCompanyHasExactlyOneControlRow)
{
    EXPECT_NO_FAULTS(dbtest::controlFaults(*c));
    // The helper looks at companies that have data; the total also catches a Control row that
    // belongs to none of them.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Control")), 2);
}

TEST_P(Demo, LedgerRunningFiguresFollowFromTheMovements)
{
    for (const char* company : {"001", "002"}) {
        SCOPED_TRACE(company);
        // A company without ledger rows would have no faults to show, so rows must be there before
        // the check means anything.
        EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = ?"),
                        {QString::fromLatin1(company)}),
                  0);
        EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, QString::fromLatin1(company)));
    }
    // The latest row of each product holds the sums of all its movements.
    EXPECT_EQ(count(*c, QStringLiteral(
                            "SELECT COUNT(*) FROM KVN.Stock_Ledger L WHERE L.Stock_Ledger_Id = (SELECT MAX(M.Stock_Ledger_Id)"
                            " FROM KVN.Stock_Ledger M WHERE M.Company = L.Company AND M.Product_Code = L.Product_Code)"
                            " AND (ROUND(L.STOCK_QTY - (SELECT SUM(S.MOVEMENT_QTY_IN - S.MOVEMENT_QTY_OUT) FROM KVN.Stock_Ledger S"
                            " WHERE S.Company = L.Company AND S.Product_Code = L.Product_Code), 4) <> 0"
                            " OR ROUND(L.STOCK_VALUE - (SELECT SUM(S.MOVEMENT_VALUE_IN - S.MOVEMENT_VALUE_OUT) FROM KVN.Stock_Ledger S"
                            " WHERE S.Company = L.Company AND S.Product_Code = L.Product_Code), 4) <> 0)")),
              0);
    // Transfers come as pairs of an issue and a receipt.
    const qint64 transferRows = count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Adjustment_Type_Id = 40"
                                                         " AND OTHER_WAREHOUSE_ID IS NOT NULL"));
    // Without this, 0 = 2 * 0 would let a demo without transfers pass the next check.
    EXPECT_GT(transferRows, 0);
    // Of each pair only the receipt has a quantity in, so 10 transfers must give 20 rows and 10
    // receipts.
    EXPECT_EQ(transferRows, 2 * count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Adjustment_Type_Id = 40"
                                                         " AND MOVEMENT_QTY_IN > 0")));
}

TEST_P(Demo, ScreensHaveRowsToShow)
{
    // The figures are lower limits, so the demo may grow without a change here; removing rows can
    // break a case. In the last case an accounting key is the company, a seven-character account
    // and '00', twelve characters in all, and the account must begin with 1. The NOT EXISTS builds
    // the same key from the Customers row to leave out the accounts already registered.
    const struct {
        const char* sql;
        qint64 atLeast;
    } cases[] = {
        {"SELECT COUNT(*) FROM KVN.Products WHERE Company = '001' AND Status = 1", 30},
        {"SELECT COUNT(*) FROM KVN.Customers WHERE Company = '001'", 12},
        {"SELECT COUNT(*) FROM KVN.Suppliers WHERE Company = '001'", 6},
        {"SELECT COUNT(*) FROM KVN.Buyers WHERE Company = '001'", 15},
        {"SELECT COUNT(*) FROM KVN.Delivery_Addresses WHERE Company = '001'", 8},
        {"SELECT COUNT(*) FROM KVN.Supplier_Contacts WHERE Company = '001'", 8},
        {"SELECT COUNT(DISTINCT Price_Band) FROM KVN.Product_Prices WHERE Company = '001'", 4},
        {"SELECT COUNT(DISTINCT Start_Date) FROM KVN.Product_Prices WHERE Company = '001'", 3},
        {"SELECT COUNT(*) FROM KVN.Users WHERE Company = '001' AND Status = 1", 5},
        {"SELECT COUNT(*) FROM KVN.PO_Buyers WHERE Company = '001' AND Status = 1", 3},
        {"SELECT COUNT(*) FROM KVN.Warehouses WHERE Company = '001' AND Status = 1", 2},
        {"SELECT COUNT(*) FROM KVN.FREIGHT_CHARGES WHERE COMPANY = '001'", 5},
        {"SELECT COUNT(*) FROM KVN.Report_Dest WHERE Company = '001'", 7},
        {"SELECT COUNT(DISTINCT T91_Tax_Percent) FROM QLAView.T91_View_All_Co WHERE T91_Co = '001'", 4},
        {"SELECT COUNT(*) FROM QLAView.Cost_Centre_Master WHERE Company_Number = '001'", 4},
        {"SELECT COUNT(*) FROM QLAView.VL_PROJECTS WHERE Company = '001'", 3},
        {"SELECT COUNT(*) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY LIKE '0001T4%'", 5},
        {"SELECT COUNT(*) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY LIKE '000156%'", 4},
        // The demo signing certificate (PKCS#12 bytes) with its stored password.
        {"SELECT COUNT(*) FROM VOLMAR.QLA_CERT WHERE Company = '001' AND Signature IS NOT NULL AND Password IS NOT NULL", 1},
        // Accounts in the subledgers that are not registered yet, for the registration screens.
        {"SELECT COUNT(*) FROM VOLMAR.KRTG01 G WHERE G01_DBKey LIKE '001_______00' AND SUBSTR(G01_DBKey, 4, 1) = '1'"
         " AND Status = '1' AND NOT EXISTS (SELECT 1 FROM KVN.Customers X WHERE X.Company = '001'"
         " AND G.G01_DBKey = X.Company || X.Account || '00')", 2},
    };
    // The statement is the message, since the cases have no names.
    for (const auto& t : cases)
        EXPECT_GE(count(*c, QString::fromLatin1(t.sql)), t.atLeast) << t.sql;
    // One administrator with every right and the credit-hold override.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Users WHERE Company = '001' AND QLA_USER_ID = 'ADM'"
                                       " AND MAINTAIN_CONTROL = 1 AND MAINTAIN_ORDERS = 1 AND CREDIT_HOLD_OVERRIDE = 1")),
              1);
}

TEST_P(Demo, ParameterRecordsReadAtTheirPositions)
{
    // These records are fixed-position text, and Substr counts from 1: positions 50 to 52 hold the
    // three letters EUR. A value moved by one position fails here. Some cases join two fields with
    // ||, such as position 47 with 1 and position 58 with E, which gives 1E. RTrim takes off the
    // blanks that fill a field, as with Netherlands in its 32 positions.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT Substr(PAR_DATA, 50, 3) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY = '000190000000'", "EUR"},
        {"SELECT Substr(PAR_DATA, 47, 1) || Substr(PAR_DATA, 58, 1) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY = '000190000000'", "1E"},
        {"SELECT RTrim(Substr(PAR_DATA, 1, 24)) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY LIKE '0001T4%'"
         " AND Substr(PAR_DBKEY, 8, 3) = 'KMA'", "Katrin Mahler"},
        {"SELECT RTrim(Substr(PAR_DATA, 1, 3)) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY LIKE '0002T1%'"
         " AND Substr(PAR_DBKEY, 9, 2) = '55'", "001"},
        {"SELECT RTrim(Substr(PAR_DATA, 65, 2)) || Substr(PAR_DATA, 26, 1) FROM VOLMAR.KRTPAR"
         " WHERE PAR_DBKEY LIKE '000155%' AND Substr(PAR_DBKEY, 8, 3) = 'USD'", "01D"},
        {"SELECT RTrim(Substr(PAR_DATA, 1, 7)) || '/' || RTrim(Substr(PAR_DATA, 10, 6)) FROM VOLMAR.KRTPAR"
         " WHERE PAR_DBKEY = '000156USD002'", "1.0850/010726"},
        {"SELECT LTrim(RTrim(Substr(PAR_DATA, 22, 3))) || Substr(PAR_DATA, 26, 1) FROM VOLMAR.KRTPAR"
         " WHERE PAR_DBKEY LIKE '000193%' AND LTrim(RTrim(Substr(PAR_DBKEY, 8, 3))) = 'M1'", "01"},
        {"SELECT RTrim(Substr(PAR_DATA, 1, 32)) FROM VOLMAR.KRTPAR WHERE PAR_DBKEY LIKE '0001TA%'"
         " AND Substr(PAR_DBKEY, 9, 2) = 'NL'", "Netherlands"},
        {"SELECT Substr(Tovir_Data, 19, 2) FROM VOLMAR.TOVIR WHERE G01_DBKEY = '001100016000' AND TOVIR_REC_NUMBER = '50'", "AT"},
        {"SELECT Substr(Tovir_Data, 9, 7) FROM VOLMAR.TOVIR WHERE G01_DBKEY = '001700010000' AND TOVIR_REC_NUMBER = '60'", "3900000"},
        {"SELECT T90_VAT_NUMBER FROM QLAView.T90_VIEW WHERE T90_CO = '001'", "DE287331456"},
    };
    // The results are compared as text, because leading zeros count: 01 is not 1.
    for (const auto& t : cases)
        EXPECT_EQ(value(*c, QString::fromLatin1(t.sql)).toString(), QString::fromUtf8(t.expected)) << t.sql;
}

TEST_P(Demo, CompaniesAreApart)
{
    // The same product code and account number mean different things per company.
    EXPECT_NE(value(*c, QStringLiteral("SELECT Product_Name FROM KVN.Products WHERE Company = '001' AND Product_Code = 'PAP-A4-80'")),
              value(*c, QStringLiteral("SELECT Product_Name FROM KVN.Products WHERE Company = '002' AND Product_Code = 'PAP-A4-80'")));
    // The accounting key joins company, account and '00', here 002100010000, so the same account
    // number in company 001 leads to another record.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT G.Account_Name FROM KVN.Customers X JOIN VOLMAR.KRTG01 G"
                                       " ON G.G01_DBKey = X.Company || X.Account || '00'"
                                       " WHERE X.Company = '002' AND X.Account = '1000100'")).toString(),
              QStringLiteral("Bremer Druckhaus GmbH"));
    // Rows of one company never point at another's.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger L JOIN KVN.Warehouses W"
                                       " ON W.Warehouse_Id = L.Warehouse_Id WHERE W.Company <> L.Company")),
              0);
    // The join is on the id alone. With the company in the join condition, a group of the other
    // company would drop out of the result and the fault would stay hidden.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Products P JOIN KVN.Product_Groups G"
                                       " ON G.Product_Group_Id = P.Product_Group_Id WHERE G.Company <> P.Company")),
              0);
}

TEST_P(Demo, SequencesContinueAfterTheDemoRows)
{
    const struct {
        const char* sequence;
        const char* maxSql;
    } cases[] = {
        {"Stock_Ledger_Id_Seq", "SELECT MAX(Stock_Ledger_Id) FROM KVN.Stock_Ledger"},
        {"Report_Dest_Id_Seq", "SELECT MAX(Report_Dest_Id) FROM KVN.Report_Dest"},
        {"PICK_GROUP_ID_SEQ", "SELECT MAX(PICK_GROUP_ID) FROM KVN.Pick_Groups"},
    };
    // NextVal uses up a number, so each sequence is read once. The expected value is exact: with a
    // highest id of 7 the sequence must give 8, which rules out both a clash with a demo row and a
    // gap after it.
    for (const auto& t : cases)
        EXPECT_EQ(count(*c, QStringLiteral("Select %1.NextVal From DUAL").arg(QLatin1String(t.sequence))),
                  count(*c, QString::fromLatin1(t.maxSql)) + 1)
            << t.sequence;
}

TEST_P(Demo, LetterheadsOfTheFourDocumentTypes)
{
    // The ORDER BY fixes the order of the texts gathered in seen, which are compared as a whole
    // list at the end.
    QSqlQuery q = c->run(QStringLiteral("SELECT DOCUMENT_TYPE, DOCUMENT_HEADER, DOCUMENT_LANGUAGE, GRAPHIC FROM KVN.DOCUMENT_GRAPHICS"
                                        " WHERE Company = '001' ORDER BY DOCUMENT_TYPE, DOCUMENT_HEADER"));
    QStringList seen;
    while (q.next()) {
        // Document type and header as one text, such as 1/0.
        seen << QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
        EXPECT_EQ(q.value(2).toInt(), -1) << "any language";
        QImage picture;
        // An unreadable picture ends the test here, as its pixels could not be read below.
        ASSERT_TRUE(picture.loadFromData(q.value(3).toByteArray(), "PNG"));
        // Three pixels to the point: 517 * 3 = 1551 and 58 * 3 = 174.
        EXPECT_EQ(picture.size(), QSize(1551, 174)) << "drawn for 517 x 58 points";
        bool drawn = false;
        // The bottom left pixel stands for the background. Every third pixel in both directions is
        // compared with it, and the search stops at the first one that differs: at most 517 * 58 =
        // 29986 pixels are compared instead of 269874.
        for (int y = 0; y < picture.height() && !drawn; y += 3)
            for (int x = 0; x < picture.width() && !drawn; x += 3)
                drawn = picture.pixel(x, y) != picture.pixel(0, picture.height() - 1);
        EXPECT_TRUE(drawn) << "not blank";
    }
    // Four document types with header 0 and 1 each, and no others.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1/0"), QStringLiteral("1/1"), QStringLiteral("2/0"), QStringLiteral("2/1"),
                                 QStringLiteral("3/0"), QStringLiteral("3/1"), QStringLiteral("4/0"), QStringLiteral("4/1")}));
    // Company 002 has no letterheads, so a letterhead can't be taken for granted.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.DOCUMENT_GRAPHICS WHERE Company = '002'")), 0);
}

LDX_INSTANTIATE_ON_BACKENDS(Demo);

} // namespace
