// The returns window's checks and its save: the checks of both steps, the
// cumulative quantities, the lines recordset, the rows, vouchers and stock
// receipts of a saved return, the failure path with its rollback and
// retry, the check again under the company's lock, and the output after
// the commit.

#include "FakeDocumentForms.h"
#include "LocaleGuard.h"
#include "ReturnsFixture.h"
#include "SalesSave.h"

#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXRights.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Recordset.h"
#include "platform/dialogs/MessageRoutine.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/modReturnsForms.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QMetaType>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace returnstest;
using salestest::count;

// Tests written with TEST_P run once for each backend value, and each opens its SalesSession with
// GetParam(), so SQL in this file has to work on all the backends instantiated here.
class SalesReturnsSave : public ::testing::TestWithParam<ldxtest::Backend> {};
LDX_INSTANTIATE_ON_BACKENDS(SalesReturnsSave);

// Turns a column key into its index at the moment of use, so the tests do not depend on the order
// of the grid's columns.
int lineCol(frmSalesReturns& w, const char* key) { return w.fgProductsReturned->colIndex(QString::fromLatin1(key)); }

// Sets the cell's text directly, without opening the cell editor. Tests that need the new figures
// in the totals call CalculateTotals afterwards.
void put(frmSalesReturns& w, int row, const char* key, const QString& value)
{
    w.fgProductsReturned->setTextMatrix(row, lineCol(w, key), value);
}

// Chooses the line's invoice line by its formatted order, as the user does in the cell's list.
void chooseInvoiceLine(frmSalesReturns& w, int row, const QString& order)
{
    FlexGrid& fg = *w.fgProductsReturned;
    // The cell must be selected and in edit mode before its combo box exists for cellEditor to
    // find.
    fg.select(row, lineCol(w, "Order_Id"));
    fg.editCell();
    auto* combo = cellEditor<QComboBox>(fg);
    // A fatal assertion in a helper leaves the helper only. The calling test is marked as failed
    // but runs on.
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(order);
    ASSERT_GE(i, 0) << order.toStdString();
    combo->setCurrentIndex(i);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal is
    // sent by hand to set off what hangs on a real choice.
    emit combo->activated(i);
    QApplication::processEvents();
}

// The counter in the control row of company 001. After a save it equals the number of the new
// return, and after a rollback it must be the value read before. Trimmed so that it compares equal
// to ReturnNumber().
QString returnCounter(SalesSession& s)
{
    return s.db()
        .scalar(QStringLiteral("SELECT Return_Number FROM %1 WHERE Company = '001'").arg(kvn(s, "Control")))
        .toString()
        .trimmed();
}

// The first row of the statement, read on a connection of its own.
QSqlRecord firstRow(SalesSession& s, const QString& sql)
{
    // The inner block ends the query and its database handle before removeDatabase, which Qt
    // requires: a connection still in use cannot be removed properly. The record is a copy and
    // outlives both. If the statement fails or finds no row, the record stays empty, and its
    // values then read as null.
    const QString connection = s.db().openQtConnection(QStringLiteral("row"));
    QSqlRecord row;
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        if (q.exec(sql) && q.next())
            row = q.record();
    }
    QSqlDatabase::removeDatabase(connection);
    return row;
}

// An empty string when nothing has been asked, so it can be streamed into any failure message.
QString lastPrompt(SalesSession& s) { return s.answerer.asked.empty() ? QString() : s.answerer.asked.back().prompt; }

// Staples on two invoices, a fountain pen on the first: the pen goes back
// to warehouse 1, two staples of the second invoice are not returned to
// stock; freight 10. Lines: 1 staples, 2 pen.
struct TwoInvoiceReturn {
    // Leaves the window on the products step, ready to save. Net values are 2 x 2.4 = 4.8 for the
    // staples and 30 for the pen. The tests rely on these figures, on the line order and on the
    // one line without a warehouse.
    TwoInvoiceReturn(SalesSession& s, frmSalesReturns& w)
    {
        // Several tests count whole tables, such as one row in KVN.Returns after a save, so
        // earlier rows have to go before the deliveries are added.
        clearHistory(s);
        addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"),
                        .lines = {{"DSK-STAPLES", "4", "2.5"}, {"PEN-FOUNT", "1", "30"}}});
        addDelivery(s, {.order = QStringLiteral("26000102"), .invoice = QStringLiteral("000502"),
                        .lines = {{"DSK-STAPLES", "6", "2.4", nullptr, "7"}}});
        w.show();
        productsStep(w, Stadtwerke);
        addProduct(w, QStringLiteral("PEN-FOUNT"));
        addProduct(w, QStringLiteral("DSK-STAPLES"));
        // Staples were delivered on both invoices, so the line is tied to the second one by its
        // order. The price 2.4 then applies instead of 2.5.
        chooseInvoiceLine(w, 1, QStringLiteral("26-000102-01"));
        put(w, 1, "Quantity", QStringLiteral("2"));
        put(w, 1, "Return_Reason_Id", QStringLiteral("2"));
        // The pen keeps the quantity it was added with, which the receipt later shows as 1. The
        // staples line above gets no warehouse, and that is what raises the stock warning on
        // saving.
        put(w, 2, "Return_Reason_Id", QStringLiteral("1"));
        put(w, 2, "Warehouse_Id", QStringLiteral("1"));
        // The outer blanks are deliberate: the first test expects the comment to be stored with
        // them.
        put(w, 2, "Comments", QStringLiteral("  scratched  "));
        w.zqnoFreightCost->setValue(QVariant::fromValue(Money::fromInt(10)));
        w.CalculateTotals();
        // Read before any save, so a test can tell an advanced counter from one that was rolled
        // back.
        counter = returnCounter(s);
    }
    QString counter;
};

// Everything a return writes, for a failure that must leave none of it.
QString returnRows(SalesSession& s)
{
    // Gives five counts in a fixed order: returns, lines, VAT rows, credit notes and stock
    // receipts. A complete TwoInvoiceReturn reads "1 2 2 1 1" and a rolled back one "0 0 0 0 0".
    // The cost-of-sales vouchers are not among them, so tests compare KVN.TRANS_GPV_HEADER with a
    // count taken earlier.
    QStringList n;
    for (const char* t : {"KVN.Returns", "KVN.Return_Lines", "KVN.Return_VAT"})
        n << QString::number(count(s.db(), t));
    // Limited to the voucher type of credit notes, so other vouchers in the same table do not
    // disturb the count.
    n << QString::number(count(s.db(), "KVN.TRANS_INVOICE_HEADER", QStringLiteral("Voucher_Type = 'CD'")));
    n << QString::number(count(s.db(), "KVN.Stock_Ledger", QStringLiteral("Adjustment_Type_Id = 90")));
    return n.join(u' ');
}

// Follows one complete save through each table it writes, then checks the document output and the
// trace. The expected figures come from TwoInvoiceReturn.
TEST_P(SalesReturnsSave, FinishWritesTheReturnTheCreditNoteTheStockValueAndTheReceipts)
{
    SalesSession s(GetParam());
    auto log = salestest::registerDocumentFakes();
    // The table may hold vouchers already, so the check further down is for one more than this
    // count.
    const int gpvBefore = count(s.db(), "KVN.TRANS_GPV_HEADER");
    frmSalesReturns w;
    TwoInvoiceReturn r(s, w);
    // Taken before the save, so the stored total is compared with what the window showed to the
    // user.
    const Money gross = Money::fromVariant(w.zqnoInvoiceTotal->Value());
    ASSERT_TRUE(w.SaveReturn(false)) << lastPrompt(s).toStdString();
    // The stock warning of the staples, answered OK; nothing else.
    ASSERT_EQ(s.answerer.asked.size(), 1u) << lastPrompt(s).toStdString();
    EXPECT_EQ(s.answerer.asked[0].prompt, QStringLiteral("Warning: Product(s) are not being returned to stock."));

    const QString number = w.ReturnNumber();
    // Fatal, because the number is built into the WHERE clause of the queries that follow.
    ASSERT_EQ(number.size(), 6);
    // The counter holds the last number given out, so it equals the new return's number and no
    // longer the value read before the save.
    EXPECT_EQ(returnCounter(s), number);
    EXPECT_NE(number, r.counter);
    const QString ofReturn = QStringLiteral("Return_Number = '%1'").arg(number);
    EXPECT_EQ(count(s.db(), "KVN.Returns", ofReturn + QStringLiteral(" AND Account = '1000120' AND Returned_By IS NOT NULL")), 1);
    EXPECT_EQ(Money::fromVariant(s.db().scalar(QStringLiteral("SELECT Return_Total FROM %1 WHERE %2").arg(kvn(s, "Returns"), ofReturn))),
              gross);
    EXPECT_EQ(Money::fromVariant(s.db().scalar(QStringLiteral("SELECT Freight_Cost FROM %1 WHERE %2").arg(kvn(s, "Returns"), ofReturn))),
              Money::fromInt(10));

    // Lines numbered in the order of the products list (Desk Accessories before Writing Instruments).
    const QSqlRecord staples = firstRow(s, 
        QStringLiteral("SELECT * FROM %1 WHERE %2 AND Return_Line_Id = 1").arg(kvn(s, "Return_Lines"), ofReturn));
    // Also proves that a row was found: with an empty record the null checks below would pass
    // without meaning anything.
    EXPECT_EQ(staples.value(QStringLiteral("Product_Code")).toString().trimmed(), QStringLiteral("DSK-STAPLES"));
    EXPECT_EQ(staples.value(QStringLiteral("Invoice_Number")).toString().trimmed(), QStringLiteral("000502"));
    EXPECT_EQ(staples.value(QStringLiteral("Order_Number")).toString().trimmed(), QStringLiteral("26000102"));
    EXPECT_EQ(Money::fromVariant(staples.value(QStringLiteral("Quantity"))), Money::fromInt(2));
    // A line that does not go back to stock is stored with a null warehouse, and a missing gross
    // price or comment is stored as null too, not as zero or an empty string.
    EXPECT_TRUE(staples.value(QStringLiteral("Warehouse_Id")).isNull());
    EXPECT_TRUE(staples.value(QStringLiteral("Unit_Price_Gross")).isNull());
    EXPECT_TRUE(staples.value(QStringLiteral("Comments")).isNull());
    EXPECT_EQ(staples.value(QStringLiteral("Return_Reason")).toString(), QStringLiteral("Faulty"));
    // 2 x 2.4 = 4.8, the price of the second invoice. The first invoice's price would give 5.
    EXPECT_EQ(Money::fromVariant(staples.value(QStringLiteral("Line_Value"))), Money::fromString(u"4.8"));
    const QSqlRecord pen = firstRow(s, 
        QStringLiteral("SELECT * FROM %1 WHERE %2 AND Return_Line_Id = 2").arg(kvn(s, "Return_Lines"), ofReturn));
    EXPECT_EQ(pen.value(QStringLiteral("Product_Code")).toString().trimmed(), QStringLiteral("PEN-FOUNT"));
    EXPECT_EQ(pen.value(QStringLiteral("Warehouse_Id")).toInt(), 1);
    // The comment is stored as typed, with its outer blanks.
    EXPECT_EQ(pen.value(QStringLiteral("Comments")).toString(), QStringLiteral("  scratched  "));
    EXPECT_EQ(pen.value(QStringLiteral("Return_Reason")).toString(), QStringLiteral("Damaged in Transit"));
    EXPECT_EQ(count(s.db(), "KVN.Return_Lines", ofReturn), 2);
    EXPECT_EQ(count(s.db(), "KVN.Return_VAT", ofReturn), 2);

    // The credit note: two lines and the freight, book text of two invoices.
    const QString cd = QStringLiteral("Voucher_Number = '%1' AND Voucher_Type = 'CD'").arg(number);
    ASSERT_EQ(count(s.db(), "KVN.TRANS_INVOICE_HEADER", cd), 1);
    EXPECT_EQ(s.db().scalar(QStringLiteral("SELECT Book_Text FROM %1 WHERE %2").arg(kvn(s, "TRANS_INVOICE_HEADER"), cd)).toString().trimmed(),
              QStringLiteral("Returns"));
    // Detail and totals rows carry the invoice id and not the voucher number, so the id is looked
    // up from the header first.
    const QString invoiceId =
        s.db().scalar(QStringLiteral("SELECT Invoice_Id FROM %1 WHERE %2").arg(kvn(s, "TRANS_INVOICE_HEADER"), cd)).toString();
    EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_DETAIL", QStringLiteral("Invoice_Id = ") + invoiceId), 3);
    EXPECT_EQ(count(s.db(), "KVN.TRANS_INVOICE_TOTALS", QStringLiteral("Invoice_Id = ") + invoiceId), 1);

    // The stock value: a pair for every valued line, with or without a warehouse.
    ASSERT_TRUE(w.StockLedger);
    // Counts the products for which the ledger gives a value other than zero. The expected number
    // of detail rows follows from it: 4 when both are valued, 2 when one is. The test thus does
    // not depend on which of them the demo data values.
    int valued = 0;
    for (const char* code : {"DSK-STAPLES", "PEN-FOUNT"})
        valued += w.StockLedger->Value(QString::fromLatin1(code), Money::fromInt(1)).isZero() ? 0 : 1;
    // Without a valued product there would be no posting to look at, and the checks below would
    // prove nothing.
    ASSERT_GT(valued, 0) << "the demo ledger values the products";
    EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER"), gpvBefore + 1);
    const QString gpvId = s.db()
                              .scalar(QStringLiteral("SELECT GPV_Id FROM %1 WHERE Voucher_Number = '%2'").arg(kvn(s, "TRANS_GPV_HEADER"), number))
                              .toString();
    EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_DETAIL", QStringLiteral("GPV_Id = ") + gpvId), 2 * valued);

    // One receipt: the pen into warehouse 1.
    const QString receipts = QStringLiteral("Adjustment_Type_Id = 90 AND Voucher_Number = '%1'").arg(number);
    // The first count shows that there is one receipt in all, the second that it is the pen's. The
    // staples have no warehouse and so get none.
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger", receipts), 1);
    EXPECT_EQ(count(s.db(), "KVN.Stock_Ledger",
                    receipts + QStringLiteral(" AND Product_Code = 'PEN-FOUNT' AND Warehouse_Id = 1 AND Movement_Qty_In = 1")),
              1);

    // The credit note went to the document destinations after the commit.
    ASSERT_EQ(log->opens.size(), 1u);
    EXPECT_EQ(log->opens[0].reportId, 3);
    EXPECT_EQ(log->opens[0].copies, 0);
    // The window was disabled while the document was being opened; the last check of the test
    // finds its button enabled again.
    EXPECT_TRUE(log->opens[0].parentDisabled);
    // Each stage must appear in the trace exactly once, so a stage that is skipped or run twice is
    // noticed.
    for (const char* line : {"*** Saving a Return", "Obtain an Credit Note Number...", "Save Order Header...",
                             "Save Returns_Lines...", "Save Order_Sub_VAT...", "Write QLA Postings...",
                             "Write QLA GPV Postings...", "Writing to Stock Ledger...", "RETURN SAVED...",
                             "...And documents printed"})
        EXPECT_EQ(s.traced(QString::fromLatin1(line)).size(), 1u) << line;
    EXPECT_TRUE(w.cmdNext->isEnabled());
}

// The cost-of-sales accounts of the two products' account groups, taken
// away and put back.
struct CostOfSalesAccounts {
    // Remembers the account of each product group before anything is changed. Nothing is put back
    // on destruction: the user of the struct has to call set(true).
    explicit CostOfSalesAccounts(SalesSession& s) : s(s)
    {
        for (const char* code : {"DSK-STAPLES", "PEN-FOUNT"}) {
            int32_t accountGroup = 0, groupId = 0;
            EXPECT_TRUE(modLDX::GetStockAccountGroup(QString::fromLatin1(code), accountGroup, groupId)) << code;
            // Both products may belong to the same group, which is then read and saved once.
            if (!saved.contains(accountGroup))
                saved.insert(accountGroup, s.db().scalar(select(), {accountGroup}));
        }
    }
    QString select() const
    {
        // The group is left as a placeholder for the caller to bind; the table name is filled in
        // here.
        return QStringLiteral("SELECT Stock_Account FROM %1 WHERE Company = '001' AND Product_Group_Id = ? AND Adjustment_Type_Id = 901")
            .arg(kvn(s, "Product_Group_Stk_Accs"));
    }
    // With false the account of each remembered group becomes null, with true it gets its saved
    // value back.
    void set(bool present)
    {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            // A group that had no account to begin with would make the mended state fail as well,
            // so this is checked before each update.
            EXPECT_FALSE(it.value().toString().trimmed().isEmpty()) << "group " << it.key() << " has a cost-of-sales account";
            s.db().exec(QStringLiteral("UPDATE %1 SET Stock_Account = ? WHERE Company = '001' AND Product_Group_Id = ? "
                                       "AND Adjustment_Type_Id = 901")
                            .arg(kvn(s, "Product_Group_Stk_Accs")),
                        {present ? it.value() : QVariant(QMetaType(QMetaType::QString)), it.key()});
        }
        // Recordsets already in the cache could still answer with the old account, both after it
        // is taken away and after it is put back.
        modGetRS::ClearRecordsetCache();
    }
    // A reference, so the session must outlive this object.
    SalesSession& s;
    // Product group to its original account, filled once by the constructor and not changed by
    // set.
    QMap<int32_t, QVariant> saved;
};

// A failure at any stage leaves no row and the counter as it was; once its
// cause is mended the retry writes the complete return once.
TEST_P(SalesReturnsSave, AFailureAtAnyStageRollsBackAndTheRetryWritesTheReturnOnce)
{
    using Step = std::function<void(SalesSession&, frmSalesReturns&)>;
    // Builds the two steps for a refused table: the first makes inserts into it fail, the second
    // lifts the refusal. The table name is captured as a pointer, which is sound here because
    // string literals are passed.
    const auto refusing = [](const char* table) {
        return std::pair<Step, Step>{[table](SalesSession& s, frmSalesReturns&) { salestest::refuseInserts(s.db(), table); },
                                     [table](SalesSession& s, frmSalesReturns&) { salestest::dropRefusal(s.db(), table); }};
    };
    const QString failed = QStringLiteral("Unable to update Return.\r\n\r\n");
    struct Stage {
        const char* name;
        std::pair<Step, Step> failAndMend;
        QString prompt; // the whole message; only its beginning for a database error
        bool exact = false;
    };
    // Lives outside the stage table because the failing step and the mending step share it: the
    // first saves and removes the accounts, the second needs the saved values.
    std::optional<CostOfSalesAccounts> accounts;
    // The refused tables cover the header, lines, VAT, credit note, stock value and stock ledger.
    // The last two stages fail without a refused insert, on a lookup that finds nothing, so their
    // message is known in full.
    const std::vector<Stage> stages = {
        {"header", refusing("KVN.Returns"), failed},
        {"lines", refusing("KVN.Return_Lines"), failed},
        {"VAT", refusing("KVN.Return_VAT"), failed},
        {"credit note", refusing("KVN.TRANS_INVOICE_DETAIL"), failed},
        {"stock value", refusing("KVN.TRANS_GPV_DETAIL"), failed},
        {"stock ledger", refusing("KVN.Stock_Ledger"), failed},
        // The staples at 25 % with nothing returned: the freight takes the
        // highest rate, which no line left to write has.
        {"missing tax code",
         {[](SalesSession&, frmSalesReturns& w) {
              put(w, 1, "VAT_Rate", QStringLiteral("25"));
              put(w, 1, "Quantity", QStringLiteral("0"));
              w.CalculateTotals();
          },
          // The save dropped the empty line; the staples are entered again.
          [](SalesSession&, frmSalesReturns& w) {
              // One line is left, the pen, now in row 1. Adding the staples again puts them back
              // in row 1 and the pen in row 2, which the following entries rely on.
              ASSERT_EQ(w.BlankRow(), 2);
              addProduct(w, QStringLiteral("DSK-STAPLES"));
              chooseInvoiceLine(w, 1, QStringLiteral("26-000102-01"));
              put(w, 1, "Quantity", QStringLiteral("2"));
              put(w, 1, "Return_Reason_Id", QStringLiteral("2"));
              w.CalculateTotals();
          }},
         failed + QStringLiteral("-2147221504: Unable to locate the Tax Code for Rate 25."),
         true},
        {"missing stock account",
         {[&accounts](SalesSession& s, frmSalesReturns&) {
              // Constructed here, while the accounts are still present, so that their values are
              // saved before set(false) removes them.
              accounts.emplace(s);
              accounts->set(false);
          },
          [&accounts](SalesSession&, frmSalesReturns&) { accounts->set(true); }},
         failed + QStringLiteral("-2147221504: Missing Product Group Account."),
         true},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        // Each stage gets its own session and window, so nothing from one failure reaches the
        // next.
        SalesSession s(GetParam());
        salestest::registerDocumentFakes();
        frmSalesReturns w;
        TwoInvoiceReturn r(s, w);
        const int gpvBefore = count(s.db(), "KVN.TRANS_GPV_HEADER");
        stage.failAndMend.first(s, w);
        EXPECT_FALSE(w.SaveReturn(false));
        // The text after the prefix comes from the database when an insert is refused and may
        // differ between backends, so just the beginning is compared there.
        if (stage.exact)
            EXPECT_EQ(lastPrompt(s), stage.prompt);
        else
            EXPECT_TRUE(lastPrompt(s).startsWith(stage.prompt)) << lastPrompt(s).toStdString();
        // A partly written return would show here as a count other than zero. The vouchers of the
        // stock value are compared separately on the next line.
        EXPECT_EQ(returnRows(s), QStringLiteral("0 0 0 0 0"));
        EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER"), gpvBefore);
        // The number taken for the failed return is given back with the rollback, so the numbering
        // gets no gap.
        EXPECT_EQ(returnCounter(s), r.counter);
        // The window must not keep the number that was rolled back, and its button must work for
        // another try.
        EXPECT_EQ(w.ReturnNumber(), QString());
        EXPECT_TRUE(w.cmdNext->isEnabled());
        EXPECT_EQ(s.traced(QStringLiteral("*Rollback Transaction at ")).size(), 1u);

        // The retry uses the same window, so it also shows that the failed save left the entered
        // lines usable.
        stage.failAndMend.second(s, w);
        EXPECT_TRUE(w.SaveReturn(false)) << lastPrompt(s).toStdString();
        EXPECT_NE(w.ReturnNumber(), r.counter);
        EXPECT_EQ(w.ReturnNumber(), returnCounter(s));
        // One complete return and not two: rows left over from the first attempt would raise these
        // counts.
        EXPECT_EQ(returnRows(s), QStringLiteral("1 2 2 1 1"));
        EXPECT_EQ(count(s.db(), "KVN.Return_Lines", QStringLiteral("Return_Number = '%1'").arg(w.ReturnNumber())), 2);
        EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER"), gpvBefore + 1);
        // Drops the reference to this stage's session before the session ends.
        accounts.reset();
    }
}

// The rate in the missing tax code's message is written as the user's locale writes numbers.
TEST_P(SalesReturnsSave, TheRateOfAMissingTaxCodeIsShownInTheUsersLocale)
{
    SalesSession s(GetParam());
    salestest::registerDocumentFakes();
    frmSalesReturns w;
    TwoInvoiceReturn r(s, w);
    // The freight takes the highest rate, which no line left to write has.
    put(w, 1, "VAT_Rate", QStringLiteral("25.5"));
    put(w, 1, "Quantity", QStringLiteral("0"));
    w.CalculateTotals();
    // Switched after the entries, because the rate was put into the cell as "25.5" with a point.
    // The save then runs under the German locale, and the message shows 25,5.
    ldxtest::LocaleGuard german("de_DE");
    EXPECT_FALSE(w.SaveReturn(false));
    EXPECT_EQ(lastPrompt(s), QStringLiteral("Unable to update Return.\r\n\r\n-2147221504: Unable to locate the Tax Code for Rate 25,5."));
    EXPECT_EQ(returnRows(s), QStringLiteral("0 0 0 0 0"));
    EXPECT_EQ(returnCounter(s), r.counter);
}

// Another save returned the pen after this window read the quantities: the
// check under the lock refuses, nothing is written.
TEST_P(SalesReturnsSave, QuantitiesReturnedMeanwhileAreCheckedAgainUnderTheLock)
{
    SalesSession s(GetParam());
    salestest::registerDocumentFakes();
    frmSalesReturns w;
    TwoInvoiceReturn r(s, w);
    // Written straight to the database after the window has read its quantities. One pen was
    // invoiced and is now returned, so the window's own pen would make it 2 of 1.
    addReturn(s, QStringLiteral("000900"), Stadtwerke, Works, {{QStringLiteral("000501"), QStringLiteral("26000101"), 1, "PEN-FOUNT", "1"}});
    EXPECT_FALSE(w.SaveReturn(false));
    // The prefix and error number show that the refusal came from inside the save. The check made
    // before the save gives the bare sentence, as in the OverInvoiced case below.
    EXPECT_EQ(lastPrompt(s), QStringLiteral("Unable to update Return.\r\n\r\n-2147221504: "
                                            "Cumulative Quantity Returned would exceed the Quantity Supplied."));
    // The one return and its one line are those added above; the window has written none.
    EXPECT_EQ(count(s.db(), "KVN.Returns"), 1);
    EXPECT_EQ(count(s.db(), "KVN.Return_Lines"), 1);
    EXPECT_EQ(returnCounter(s), r.counter);
}

// The credit note cannot be output: the return stays saved with its number.
TEST_P(SalesReturnsSave, AnOutputFailureKeepsTheSavedReturn)
{
    SalesSession s(GetParam());
    auto log = salestest::registerDocumentFakes();
    // Makes the fake document window fail when it is opened, which happens after the commit.
    log->raise = true;
    frmSalesReturns w;
    TwoInvoiceReturn r(s, w);
    // The save still counts as successful. Reporting failure here would invite a second save of a
    // return that is already stored.
    EXPECT_TRUE(w.SaveReturn(false));
    EXPECT_EQ(log->opens.size(), 1u);
    EXPECT_TRUE(lastPrompt(s).contains(QStringLiteral("No printer."))) << lastPrompt(s).toStdString();
    // The message must be about the output and must not claim that the return was not updated.
    EXPECT_FALSE(lastPrompt(s).startsWith(QStringLiteral("Unable to update Return."))) << lastPrompt(s).toStdString();
    EXPECT_EQ(returnRows(s), QStringLiteral("1 2 2 1 1"));
    EXPECT_EQ(returnCounter(s), w.ReturnNumber());
    // The window is disabled while a document opens, so it has to be enabled again on the failure
    // path too.
    EXPECT_TRUE(w.isEnabled());
}

// Finish closes the window and opens a new return from the main window.
TEST_P(SalesReturnsSave, FinishClosesTheWindowWithoutAQuestion)
{
    SalesSession s(GetParam());
    salestest::registerDocumentFakes();
    // Created on the heap because WA_DeleteOnClose makes Qt delete the window, which must not
    // happen to a local object.
    auto* w = new frmSalesReturns;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null by itself once the window is deleted, so the test can ask about it afterwards.
    QPointer<frmSalesReturns> alive(w);
    TwoInvoiceReturn r(s, *w);
    w->cmdNext_Click();
    QApplication::processEvents();
    // The deletion may still be pending after processEvents, so a window that is unloaded but not
    // yet deleted is accepted as well.
    EXPECT_TRUE(!alive || alive->IsUnloaded());
    // The one message is the stock warning of the staples; closing the window added no question of
    // its own.
    EXPECT_EQ(s.answerer.asked.size(), 1u) << lastPrompt(s).toStdString();
    EXPECT_EQ(count(s.db(), "KVN.Returns"), 1);
    // Removes the window if it is still there; deleting a null pointer does nothing.
    delete alive.data();
}

// A return of nothing worth (gross 0) writes no credit note; lines without
// a warehouse write no receipt and no stock value.
TEST_P(SalesReturnsSave, NoCreditNoteForNothingWorthAndNoStockWithoutAWarehouse)
{
    SalesSession s(GetParam());
    salestest::registerDocumentFakes();
    clearHistory(s);
    // Four staples at price 0 and no freight, so the gross total is 0 although the quantity is
    // not.
    addDelivery(s, {.lines = {{"DSK-STAPLES", "4", "0"}}});
    const int gpv = count(s.db(), "KVN.TRANS_GPV_HEADER");
    frmSalesReturns w;
    w.show();
    productsStep(w, Stadtwerke);
    addProduct(w, QStringLiteral("DSK-STAPLES"));
    // The checks require a reason on the line. The warehouse is left empty on purpose.
    put(w, 1, "Return_Reason_Id", QStringLiteral("3"));
    w.CalculateTotals();
    ASSERT_TRUE(Money::fromVariant(w.zqnoInvoiceTotal->Value()).isZero());
    ASSERT_TRUE(w.SaveReturn(false)) << lastPrompt(s).toStdString();
    // The return, its line and its VAT row are still written; the credit note and the receipt are
    // the parts left out.
    EXPECT_EQ(returnRows(s), QStringLiteral("1 1 1 0 0"));
    EXPECT_EQ(count(s.db(), "KVN.TRANS_GPV_HEADER"), gpv);
    // The stock ledger stage is not even entered, so its trace line is missing.
    EXPECT_EQ(s.traced(QStringLiteral("Writing to Stock Ledger...")).size(), 0u);
}

// --- checks ---------------------------------------------------------------------------------------

TEST_P(SalesReturnsSave, ChecksOfTheCustomerStep)
{
    SalesSession s(GetParam());
    clearHistory(s);
    addDelivery(s, {.lines = {{"DSK-STAPLES"}}});
    // A completed delivery without lines: an address, but nothing delivered.
    addDelivery(s, {.order = QStringLiteral("26000777"), .account = Gymnasium, .invoice = QStringLiteral("000777"), .lines = {}});
    frmSalesReturns w;
    newReturn(w);
    // No customer has been chosen yet, so the first step is refused.
    EXPECT_FALSE(w.ValidateStep(QStringLiteral("ReturnWho")));
    EXPECT_EQ(lastPrompt(s), QStringLiteral("Customer is required."));
    chooseCustomer(w, InactiveAccount);
    // An inactive customer does not get past the first step; the wording of the message is not
    // checked here.
    w.cmdNext_Click();
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWho"));
    chooseCustomer(w, Gymnasium);
    w.cmdNext_Click();
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWho"));
    EXPECT_EQ(lastPrompt(s), QStringLiteral("This Customer has no Products to Return."));
    chooseCustomer(w, Stadtwerke);
    w.cmdNext_Click();
    EXPECT_EQ(w.CurrentStep(), QStringLiteral("ReturnWhat"));
    // The products step has just been reached and has no lines yet.
    EXPECT_FALSE(w.ValidateStep(QStringLiteral("ReturnWhat")));
    EXPECT_EQ(lastPrompt(s), QStringLiteral("You must enter at least one Return line."));
}

// One change to an otherwise valid TwoInvoiceReturn that must make the save refuse.
struct CheckCase {
    const char* name;
    // Runs after the return has been entered and before it is saved. It gets the session too, for
    // cases that change the database instead of the window.
    std::function<void(frmSalesReturns&, SalesSession&)> change;
    std::deque<int> answers;
    const char* prompt; // the last message; the start of it when ending in "*"
    // Column numbers are known only once a window exists, so -2 stands for the reason column and
    // -3 for the quantity column. A row that is not positive turns off both position checks.
    int row, column;    // the cell selected (-1: not looked at)
};

TEST_P(SalesReturnsSave, ChecksOfTheProductsStepRefuseBeforeAnythingIsWritten)
{
    const CheckCase cases[] = {
        {"NoReason", [](frmSalesReturns& w, SalesSession&) { put(w, 2, "Return_Reason_Id", {}); }, {},
         "Reason for Return is required*", 2, -2},
        {"OverInvoiced", [](frmSalesReturns& w, SalesSession&) { put(w, 2, "Quantity", QStringLiteral("2")); }, {},
         "Cumulative Quantity Returned would exceed the Quantity Supplied.", 2, -3},
        {"AllZero",
         [](frmSalesReturns& w, SalesSession&) {
             // Both lines are set to 0, since a single line with a quantity would be enough for a
             // return.
             put(w, 1, "Quantity", QStringLiteral("0"));
             put(w, 2, "Quantity", QStringLiteral("0"));
         },
         {}, "You must enter at least one Return line.", -1, 0},
        {"MixedPrices", [](frmSalesReturns& w, SalesSession&) { put(w, 2, "Unit_Price_Gross", QStringLiteral("35.70")); }, {},
         "If \"VAT-inclusive Price\" applies to one line on the Order, it must apply to all.", 2, -1},
        {"FreightWithoutRevenueAccount",
         [](frmSalesReturns&, SalesSession& s) {
             // The entered return has freight of 10, which needs this account for its posting.
             s.db().exec(QStringLiteral("UPDATE %1 SET Freight_Revenue_Account = NULL WHERE Company = '001'").arg(kvn(s, "Control")));
         },
         {}, "Freight - Revenue Account is required*(Control Parameters).", -1, 0},
        {"NotBackToStockCancelled", [](frmSalesReturns&, SalesSession&) {}, {MessageRoutine::Cancel},
         "Warning: Product(s) are not being returned to stock.", -1, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSession s(GetParam());
        salestest::registerDocumentFakes();
        frmSalesReturns w;
        TwoInvoiceReturn r(s, w);
        c.change(w, s);
        // Set after the return has been entered, so that the answers are there for the messages of
        // the save.
        s.answerer.answers = c.answers;
        EXPECT_FALSE(w.SaveReturn(false));
        QString expected = QString::fromUtf8(c.prompt);
        const QString got = lastPrompt(s);
        // A star stands for any text in the middle, as in "is required*(Control Parameters).".
        // With the star at the end the second part is empty, and each text ends with an empty
        // string, so just the beginning counts.
        if (expected.contains(u'*')) {
            const QStringList parts = expected.split(u'*');
            EXPECT_TRUE(got.startsWith(parts[0]) && got.endsWith(parts.value(1))) << got.toStdString();
        } else {
            EXPECT_EQ(got, expected);
        }
        if (c.row > 0)
            EXPECT_EQ(w.fgProductsReturned->row(), c.row);
        if (c.row > 0 && c.column != -1) {
            // Turns the marks -2 and -3 into the real columns of this window.
            const int expectedCol = c.column == -2 ? lineCol(w, "Return_Reason_Id") : c.column == -3 ? lineCol(w, "Quantity") : c.column;
            EXPECT_EQ(w.fgProductsReturned->col(), expectedCol);
        }
        // The refusal comes before anything is written, so no row exists and the counter has not
        // moved.
        EXPECT_EQ(returnRows(s), QStringLiteral("0 0 0 0 0"));
        EXPECT_EQ(returnCounter(s), r.counter);
    }
}

// The first line of an invoice and product carries the check of the later
// ones; earlier returns count; the invoiced quantity is that of all the
// invoice's lines of the product.
TEST_P(SalesReturnsSave, CumulativeQuantityPerInvoiceAndProduct)
{
    SalesSession s(GetParam());
    clearHistory(s);
    // The invoice has 2 + 3 = 5 staples on two lines, and 6 pens.
    addDelivery(s, {.order = QStringLiteral("26000101"), .invoice = QStringLiteral("000501"),
                    .lines = {{"DSK-STAPLES", "2", "2.5"}, {"DSK-STAPLES", "3", "2.5"}, {"PEN-FOUNT", "6", "30"}}});
    // Two pens have been returned already, which leaves 4 of the 6.
    addReturn(s, QStringLiteral("000900"), Stadtwerke, Works, {{QStringLiteral("000501"), QStringLiteral("26000101"), 1, "PEN-FOUNT", "2"}});
    frmSalesReturns w;
    productsStep(w, Stadtwerke);
    // Pens 3 + 2 plus the earlier 2 make 7 of 6, so the first line is refused; 2 + 2 + 2 make 6
    // and fit. Staples 5 of 5 fit, 4 + 2 = 6 do not. The second line of a group is not refused
    // again.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> lines; // product, quantity (grid order)
        std::vector<bool> refused;
    } cases[] = {
        {"GroupWithinTheInvoice", {{"PEN-FOUNT", "3"}, {"PEN-FOUNT", "2"}}, {true, false}},
        {"GroupFits", {{"PEN-FOUNT", "2"}, {"PEN-FOUNT", "2"}}, {false, false}},
        {"ProductTwiceOnTheInvoice", {{"DSK-STAPLES", "5"}}, {false}},
        {"BeyondBothInvoiceLines", {{"DSK-STAPLES", "4"}, {"DSK-STAPLES", "2"}}, {true, false}},
    };
    FlexGrid& fg = *w.fgProductsReturned;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // BlankRow is the row after the last line, so 1 means that no line is left.
        while (w.BlankRow() > 1)
            fg.removeItem(1);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            fg.addItem(QString(), int(i) + 1);
            put(w, int(i) + 1, "Product_Code", QString::fromLatin1(c.lines[i].first));
            put(w, int(i) + 1, "Quantity", QString::fromLatin1(c.lines[i].second));
            put(w, int(i) + 1, "Invoice_Number", QStringLiteral("000501"));
            // Set to 2 on each line although 5 or 6 were invoiced. Five staples still pass, so the
            // check cannot be taking its limit from this cell.
            put(w, int(i) + 1, "Invoice_Qty", QStringLiteral("2"));
        }
        // An empty result means that the line is accepted; any text is the refusal.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(!w.CheckCumulativeQty(int(i) + 1).isEmpty(), bool(c.refused[i])) << "line " << i + 1;
    }
}

// The order e-mail common to the lines; lines of quantity 0 leave the grid.
TEST_P(SalesReturnsSave, LinesRecordsetTheBuyersEMailAndTheBookText)
{
    SalesSession s(GetParam());
    frmSalesReturns w;
    TwoInvoiceReturn r(s, w);
    // Sets the addresses of both lines, rebuilds the recordset and returns the buyer's address
    // that results.
    const auto rebuild = [&](const char* first, const char* second) {
        put(w, 1, "Email", QString::fromLatin1(first));
        put(w, 2, "Email", QString::fromLatin1(second));
        // A leftover value, so that an empty result proves the field was cleared and not simply
        // left alone.
        w.txtBuyerEmail->setText(QStringLiteral("stale@example.com"));
        w.WriteReturnLines();
        return w.txtBuyerEmail->text();
    };
    // Two different addresses give none. A line without an address does not count against the
    // other one, and outer blanks are trimmed.
    EXPECT_EQ(rebuild("a@example.com", "b@example.com"), QString());
    EXPECT_EQ(rebuild("", " b@example.com "), QStringLiteral("b@example.com"));
    EXPECT_EQ(rebuild("a@example.com", "a@example.com"), QStringLiteral("a@example.com"));
    EXPECT_EQ(w.mrsReturnLines->RecordCount(), 2);
    // The lines come from two invoices, so the text is general. With one invoice left, it names
    // that invoice, as checked below.
    EXPECT_EQ(w.CreditNoteBookText(), QStringLiteral("Returns"));

    put(w, 1, "Quantity", QStringLiteral("0"));
    w.WriteReturnLines();
    // The line with quantity 0 has left the grid itself, not just the recordset.
    EXPECT_EQ(w.BlankRow(), 2);
    EXPECT_EQ(w.mrsReturnLines->RecordCount(), 1);
    EXPECT_EQ(w.CreditNoteBookText(), QStringLiteral("Ret-000501"));
    w.mrsReturnLines->MoveFirst();
    EXPECT_EQ(w.mrsReturnLines->Fields(QStringLiteral("Return_Line_Id")).Value().toInt(), 1);
}

// --- the viewer ---------------------------------------------------------------------------------------

TEST_P(SalesReturnsSave, ASavedReturnOpensReadOnlyAsStored)
{
    SalesSession s(GetParam());
    salestest::registerDocumentFakes();
    QString number;
    Money stored;
    {
        // The window that saved the return is gone before the viewer opens, so the viewer can show
        // only what was stored.
        frmSalesReturns w;
        TwoInvoiceReturn r(s, w);
        ASSERT_TRUE(w.SaveReturn(false)) << lastPrompt(s).toStdString();
        number = w.ReturnNumber();
    }
    // A stored figure that recalculating would not give.
    s.db().exec(QStringLiteral("UPDATE %1 SET Line_Value = 99.99 WHERE Return_Number = '%2' AND Return_Line_Id = 2")
                    .arg(kvn(s, "Return_Lines"), number));
    // The pen went into this warehouse. Its status is changed afterwards to see that the viewer
    // still finds its name.
    s.db().exec(QStringLiteral("UPDATE %1 SET Status = 2 WHERE Warehouse_Id = 1").arg(kvn(s, "Warehouses")));
    // The viewer must read the changed rows and not recordsets cached during the save.
    modGetRS::ClearRecordsetCache();
    // Forgets the stock warning of the save, so that later checks count the viewer's messages
    // alone.
    s.answerer.asked.clear();

    frmSalesReturns v;
    // Edit mode 0 would post it again: a saved return always opens read-only.
    ASSERT_TRUE(v.OpenExistingReturn(number, 0, true));
    EXPECT_EQ(v.EditMode(), 1);
    // The third argument is true here and the orders button is hidden; the same return opened with
    // false below shows it.
    EXPECT_TRUE(v.cmdOrders->isHidden());
    EXPECT_EQ(v.CurrentStep(), QStringLiteral("ReturnWho"));
    EXPECT_EQ(v.LDXFormHeader->CaptionLeft(), QStringLiteral("Return - ") + number);
    EXPECT_EQ(v.LDXFormHeader->CaptionRight(), QStringLiteral("Enquiry"));
    EXPECT_EQ(v.tasksSideBar->tasks()->Item(QStringLiteral("NewReturn"))->Caption(), QStringLiteral("Enquire on a Return"));
    EXPECT_EQ(taskState(v, "ReturnWhat"), tsMenuItem);
    // The lines belong to two orders, so no single order number can be shown.
    EXPECT_EQ(v.OrderNo(), QStringLiteral("Multi Order"));
    EXPECT_EQ(v.BlankRow(), 3);
    EXPECT_EQ(cell(v, 1, "Product_Code"), QStringLiteral("DSK-STAPLES"));
    EXPECT_EQ(cell(v, 2, "Product_Code"), QStringLiteral("PEN-FOUNT"));
    // The stored value is shown. Calculating it again would give 30 for the pen.
    EXPECT_EQ(Money::fromString(cell(v, 2, "Line_Value")), Money::fromString(u"99.99"));
    EXPECT_EQ(cell(v, 1, "Warehouse_Id"), QString());
    // The closed warehouse still shows its name.
    EXPECT_EQ(v.fgProductsReturned->textDisplay(2, lineCol(v, "Warehouse_Id")), QStringLiteral("Hamburg Central Warehouse"));
    EXPECT_EQ(cell(v, 2, "Order_Id"), QStringLiteral("26-000101-01"));
    EXPECT_EQ(v.CalcVAT->Clone()->RecordCount(), 2);
    v.TaskClick(v.tasksSideBar->tasks()->Item(QStringLiteral("ReturnWhat")));
    EXPECT_EQ(v.CurrentStep(), QStringLiteral("ReturnWhat"));
    EXPECT_TRUE(v.fraxProductsAvail->isHidden());
    // The viewer writes nothing.
    EXPECT_TRUE(v.SaveReturn(false));
    EXPECT_EQ(count(s.db(), "KVN.Returns"), 1);
    EXPECT_TRUE(s.answerer.asked.empty()) << lastPrompt(s).toStdString();

    frmSalesReturns shown;
    ASSERT_TRUE(shown.OpenExistingReturn(number, 1, false));
    EXPECT_FALSE(shown.cmdOrders->isHidden());

    frmSalesReturns missing;
    // No return has this number: opening it fails with a single message.
    EXPECT_FALSE(missing.OpenExistingReturn(QStringLiteral("999990"), 1, false));
    ASSERT_EQ(s.answerer.asked.size(), 1u);
}

// View Orders: the order chosen on the customer step, else the return's
// one order, else (several orders) the current line's.
TEST_P(SalesReturnsSave, ViewOrdersOpensTheOrderOfTheReturnReadOnly)
{
    SalesSession s(GetParam());
    // The document and order fakes write to the same log, in separate lists.
    auto log = salestest::registerDocumentFakes();
    salestest::registerSalesOrderFake(log);
    QString number;
    {
        frmSalesReturns w;
        TwoInvoiceReturn r(s, w);
        ASSERT_TRUE(w.SaveReturn(false)) << lastPrompt(s).toStdString();
        number = w.ReturnNumber();
        // View Documents shows the viewer for the return as entered.
        w.cmdReport_Click();
        // The first opening is the credit note from the save, the second the one asked for here.
        ASSERT_EQ(log->opens.size(), 2u);
        EXPECT_EQ(log->opens[1].reportId, 0);
        EXPECT_TRUE(log->opens[1].parentDisabled);
    }
    frmSalesReturns v;
    ASSERT_TRUE(v.OpenExistingReturn(number, 1, false));
    ASSERT_EQ(v.OrderNo(), QStringLiteral("Multi Order"));
    v.TaskClick(v.tasksSideBar->tasks()->Item(QStringLiteral("ReturnWhat")));
    // With several orders in the return the current line decides. Row 2 is the pen, delivered with
    // order 26000101.
    v.fgProductsReturned->setRow(2);
    v.cmdOrders_Click();
    ASSERT_EQ(log->orders.size(), 1u);
    EXPECT_EQ(log->orders[0].number, QStringLiteral("26000101"));
    // The sub number and the order number match the line's formatted order, 26-000101-01.
    EXPECT_EQ(log->orders[0].sub, 1);
    EXPECT_EQ(log->orders[0].mode, 1);
    s.answerer.asked.clear();
    // Without an order number on the current line there is nothing to open: the user gets a
    // message and the log stays at one order.
    put(v, 2, "Order_Number", QString());
    v.cmdOrders_Click();
    EXPECT_EQ(log->orders.size(), 1u);
    EXPECT_EQ(lastPrompt(s), QStringLiteral("Order No. is required."));
    modForms::ClearForms();
}

// A plain TEST, because creating the window by name takes no session and so no backend.
TEST(SalesReturnsForms, TheReturnsWindowIsRegisteredByName)
{
    // Registration has to come first, since NewForm is given nothing but the name.
    modReturnsForms::RegisterReturnsForms();
    std::unique_ptr<QWidget> form(modForms::NewForm(QStringLiteral("frmSalesReturns")));
    // The cast gives null both for a missing form and for one of another class, so this one check
    // covers both.
    EXPECT_NE(qobject_cast<frmSalesReturns*>(form.get()), nullptr);
}

} // namespace
