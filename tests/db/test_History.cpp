// The trading history of the demo companies and of a generated company is
// consistent: every ledger row follows from the movements before it and is
// valued as the stock ledger values it, each sales issue, return and receipt
// row has its document line and each document line its row, the numbers are
// unique and the counters past them, and the rare rows the enquiries need are
// there.
#include "DbTestSupport.h"
#include "DemoFixture.h"

#include "DataGenerator.h"
#include "HistoryGenerator.h"
#include "SchemaBuilder.h"

#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSet>
#include <QSqlRecord>

#include <map>

namespace {

using dbtest::count;

// The rows of a query as sorted texts (numbers in their plain form).
QStringList rowsOf(ado::Connection& c, const QString& sql, const QString& company)
{
    // The company is bound as the only parameter, so each statement passed in must have exactly
    // one placeholder. Two results can be compared only if both statements give their columns in
    // the same order, since a row becomes one text with | between its fields.
    QStringList rows;
    QSqlQuery q = c.run(sql, {company}, false);
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // NUMERIC arrives as a number (SQLite) or as its exact text (PostgreSQL);
            // codes such as "000123" stay text.
            bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                          || v.typeId() == QMetaType::Double;
            if (!number && v.toString().contains(u'.'))
                v.toString().toDouble(&number);
            // Null becomes a dash, so that it differs from an empty text. Numbers pass through
            // Money and are rounded to 4 places, so that the forms of the two back ends and of
            // different columns give one text for one amount; other texts lose the blanks around
            // them.
            fields << (v.isNull() ? QStringLiteral("-") : number ? Money::fromVariant(v).round(4).toPlainString() : v.toString().trimmed());
        }
        rows << fields.join(u'|');
    }
    // Sorted here, so the statements need no ORDER BY and two results from different tables can be
    // compared directly.
    rows.sort();
    return rows;
}

// Rows valued at the WAC of the product's row before them (issues, returns,
// transfers, movements without an entered value, count corrections) whose
// value is not that; a transfer's receipt must carry its issue's value; the
// stamps never fall as the ids rise.
QStringList valuationFaults(ado::Connection& c, const QString& company)
{
    // One pass over the company's ledger in id order. The row order is essential: wac, stamp and
    // lastTransferIssue hold what earlier rows left behind, and each row is judged by them before
    // it replaces them.
    QStringList faults;
    // The average cost after each product's latest row read so far, whichever warehouse that row
    // was for. A product seen for the first time has no entry yet, and operator[] then puts in a
    // default Money.
    std::map<QString, Money> wac;
    std::map<QString, QDateTime> stamp;
    // One value for all products, as a transfer's receipt is expected to follow its own issue
    // before the next transfer's issue comes.
    Money lastTransferIssue;
    QSqlQuery q = c.run(QStringLiteral("SELECT Stock_Ledger_Id, Product_Code, Adjustment_Type_Id, MOVEMENT_QTY_IN,"
                                       " MOVEMENT_VALUE_IN, MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, WAC, UPDATED_AT"
                                       " FROM KVN.Stock_Ledger WHERE Company = ? ORDER BY Stock_Ledger_Id"),
                        {company}, false);
    // Stops once there are 20 faults, so that a broken ledger does not flood the output. A row can
    // add two, one for its value and one for its stamp, so the list ends at 21 at the most.
    while (q.next() && faults.size() < 20) {
        const QString product = q.value(1).toString();
        const int type = q.value(2).toInt();
        const Money qin = Money::fromVariant(q.value(3)).round(4), vin = Money::fromVariant(q.value(4)).round(4);
        const Money qout = Money::fromVariant(q.value(5)).round(4), vout = Money::fromVariant(q.value(6)).round(4);
        // The direction comes from the quantity and not from the type, since type 40 stands for
        // both sides of a transfer.
        const bool receipt = !qin.isZero();
        // Quantity times the average cost before this row, in whole cents: 3 pieces at 3.3333 make
        // 9.9999, so 10.00 is expected.
        const Money expected = ((receipt ? qin : qout) * wac[product]).round(2);
        const Money actual = receipt ? vin : vout;
        // Types 10 and 50 are not in the list, so their values are not held against the average
        // cost. Of a transfer only the issue is; its receipt is compared with the issue further
        // down. A new movement type that is valued at the WAC has to be added here, or its rows go
        // unchecked.
        const bool atWac = type == 901 || type == 90 || type == 70 || type == 80 || type == 100 || type == 60
                           || (type == 40 && !receipt);
        if (atWac && actual != expected)
            faults << QStringLiteral("row %1 (%2, type %3): value %4, at WAC %5")
                          .arg(q.value(0).toLongLong())
                          .arg(product)
                          .arg(type)
                          .arg(actual.toPlainString(), expected.toPlainString());
        // Kept for the receipt that follows. The receipt must take over exactly this value, or a
        // transfer would change the company's stock value.
        if (type == 40 && !receipt)
            lastTransferIssue = vout;
        if (type == 40 && receipt && vin != lastTransferIssue)
            faults << QStringLiteral("row %1: a transfer receipt of %2 after an issue of %3")
                          .arg(q.value(0).toLongLong())
                          .arg(vin.toPlainString(), lastTransferIssue.toPlainString());
        // Equal stamps are accepted; only an earlier one is a fault. count() is asked first, as a
        // product's first row has no stamp to compare with.
        const QDateTime at = q.value(8).toDateTime();
        if (stamp.count(product) && at < stamp[product])
            faults << QStringLiteral("row %1 (%2): stamped before the row before it").arg(q.value(0).toLongLong()).arg(product);
        // Replaced only now, after all checks of the row, so that the next row of the product
        // finds this one as the row before it. The WAC is taken as stored, rounded to 4 places.
        stamp[product] = at;
        wac[product] = Money::fromVariant(q.value(7)).round(4);
    }
    return faults;
}

// Rows in one list and not the other, a few of each.
QStringList differences(const QStringList& ledger, const QStringList& documents)
{
    // The limits keep a failure readable: up to 10 texts for the ledger side, then more up to 20
    // in all, so the document side has room for at least 10 whatever the first loop found.
    QStringList out;
    // Sets make the lookups fast on long lists, but they merge equal texts. The comparison of the
    // sizes at the end is there for that: with A, A on one side and A on the other, both loops
    // find nothing, and the sizes 2 and 1 give the fault.
    const QSet<QString> a(ledger.begin(), ledger.end()), b(documents.begin(), documents.end());
    for (const QString& s : ledger)
        if (!b.contains(s) && out.size() < 10)
            out << QStringLiteral("ledger only: ") + s;
    for (const QString& s : documents)
        if (!a.contains(s) && out.size() < 20)
            out << QStringLiteral("documents only: ") + s;
    if (out.isEmpty() && ledger.size() != documents.size())
        out << QStringLiteral("%1 ledger rows, %2 document rows").arg(ledger.size()).arg(documents.size());
    return out;
}

// Documents against their ledger rows, both ways.
void expectDocumentsMatchTheLedger(ado::Connection& c, const QString& company)
{
    // Each completed stock line has its issue row, and each issue row its line.
    const QStringList issues = rowsOf(c, QStringLiteral("SELECT Order_Number, Product_Code, MOVEMENT_QTY_OUT, Warehouse_Id, Voucher_Number"
                                                        " FROM KVN.Stock_Ledger WHERE Company = ? AND Adjustment_Type_Id = 901"),
                                      company);
    // The delivery lines are put together by hand and not with rowsOf, because the ledger names
    // the delivery in one text: order 26000123 with delivery 1 is 26-000123-01 there. The fields
    // must come in the order of the statement above, with the same separator.
    QStringList lines;
    {
        // Status 100 is a completed delivery, the kind that has issue rows. Lines of service
        // products (Service = 1) are left out, as the ledger is not expected to hold a row for
        // them.
        QSqlQuery q = c.run(QStringLiteral("SELECT S.Order_Number, S.Order_Sub_Id, L.Product_Code, L.Quantity, S.Warehouse_Id,"
                                           " S.Invoice_Number FROM KVN.Order_Sub S JOIN KVN.Order_Sub_Lines L ON L.Company = S.Company"
                                           " AND L.Order_Number = S.Order_Number AND L.Order_Sub_Id = S.Order_Sub_Id"
                                           " JOIN KVN.Products P ON P.Company = L.Company AND P.Product_Code = L.Product_Code"
                                           " JOIN KVN.Product_Groups G ON G.Company = P.Company AND G.Product_Group_Id = P.Product_Group_Id"
                                           " WHERE S.Company = ? AND S.Order_Sub_Status = 100 AND G.Service = 0"),
                            {company}, false);
        while (q.next()) {
            const QString number = q.value(0).toString();
            // The quantity takes the same way through Money as in rowsOf, or equal amounts could
            // differ as texts. The last arg() call fills four places at once, so a product code
            // that itself contains a percent sign and a digit is not taken for a place to fill.
            lines << QStringLiteral("%1-%2-%3|%4|%5|%6|%7")
                         .arg(number.left(2), number.mid(2, 6))
                         .arg(q.value(1).toInt(), 2, 10, QChar(u'0'))
                         .arg(q.value(2).toString(), Money::fromVariant(q.value(3)).round(4).toPlainString(),
                              q.value(4).toString(), q.value(5).toString());
        }
        lines.sort();
    }
    // Two empty lists would show no differences, so a history without issues must fail here.
    EXPECT_FALSE(issues.isEmpty());
    EXPECT_NO_FAULTS(differences(issues, lines));

    // Each return row has its line with that warehouse, and each such line its row.
    EXPECT_NO_FAULTS(differences(rowsOf(c, QStringLiteral("SELECT Voucher_Number, Product_Code, MOVEMENT_QTY_IN, Warehouse_Id FROM KVN.Stock_Ledger"
                                       " WHERE Company = ? AND Adjustment_Type_Id = 90"),
                     company),
              rowsOf(c, QStringLiteral("SELECT Return_Number, Product_Code, Quantity, Warehouse_Id FROM KVN.Return_Lines"
                                       " WHERE Company = ? AND Warehouse_Id IS NOT NULL"),
                     company)));

    // The receipt rows of each order and product add up to its received stock
    // line (over part receipts), and so do their values in the home currency.
    EXPECT_NO_FAULTS(differences(rowsOf(c, QStringLiteral("SELECT REPLACE(Order_Number, '-', ''), Product_Code, SUM(MOVEMENT_QTY_IN)"
                                       " FROM KVN.Stock_Ledger WHERE Company = ? AND Adjustment_Type_Id = 10"
                                       " GROUP BY Order_Number, Product_Code"),
                     company),
              rowsOf(c, QStringLiteral("SELECT PO_Number, Product_Code, Received_Qty FROM KVN.Purch_Order_Lines"
                                       " WHERE Company = ? AND Received_Qty <> 0 AND Product_Code IS NOT NULL"),
                     company)));
    // The ledger side adds up part receipts: 40.00 and 60.00 stand against a Received_Value of
    // 100.00. REPLACE takes the dashes out of the ledger's order number, which the purchase order
    // is stored without. Only orders in EUR are compared, since the ledger is kept in the home
    // currency and the order lines in the supplier's.
    EXPECT_NO_FAULTS(differences(rowsOf(c, QStringLiteral("SELECT P.PO_Number, L.Product_Code, SUM(L.MOVEMENT_VALUE_IN) FROM KVN.Stock_Ledger L"
                                       " JOIN KVN.Purch_Orders P ON P.Company = L.Company AND P.PO_Number = REPLACE(L.Order_Number, '-', '')"
                                       " WHERE L.Company = ? AND L.Adjustment_Type_Id = 10 AND P.Supplier_Currency = 'EUR'"
                                       " GROUP BY P.PO_Number, L.Product_Code"),
                     company),
              rowsOf(c, QStringLiteral("SELECT L.PO_Number, L.Product_Code, L.Received_Value FROM KVN.Purch_Order_Lines L"
                                       " JOIN KVN.Purch_Orders P ON P.Company = L.Company AND P.PO_Number = L.PO_Number"
                                       " WHERE L.Company = ? AND L.Received_Qty <> 0 AND L.Product_Code IS NOT NULL"
                                       " AND P.Supplier_Currency = 'EUR'"),
                     company)));
}

// Purchase orders whose totals, line statuses, receipts or kind do not fit.
void expectNoPurchaseOrderFaults(ado::Connection& c, const QString& company)
{
    // Each statement counts the rows that break one rule, takes the company as its only parameter
    // and must give 0. Differences are rounded to 4 places before they are compared, as SQLite may
    // hold amounts as floating-point numbers. COALESCE is needed for orders without lines: their
    // SUM is Null, and a comparison with Null would let a wrong total pass. With lines of 200 and
    // freight of 15, Ordered_Total is 215; Received_Total is 0 until something is received and
    // then includes the whole freight.
    static const char* const faults[] = {
        // Totals against the lines and the freight (received totals 0 while nothing is received).
        "SELECT COUNT(*) FROM KVN.Purch_Orders P WHERE P.Company = ? AND (ROUND(P.Ordered_Total - P.TOTAL_ORDERED_VAL"
        " - P.Freight_Cost, 4) <> 0 OR ROUND(P.TOTAL_ORDERED_VAL - COALESCE((SELECT SUM(L.Ordered_Value) FROM KVN.Purch_Order_Lines L"
        " WHERE L.Company = P.Company AND L.PO_Number = P.PO_Number), 0), 4) <> 0 OR ROUND(P.TOTAL_RECEIVED_VAL"
        " - COALESCE((SELECT SUM(L.Received_Value) FROM KVN.Purch_Order_Lines L WHERE L.Company = P.Company"
        " AND L.PO_Number = P.PO_Number), 0), 4) <> 0 OR ROUND(P.Received_Total - CASE WHEN P.TOTAL_RECEIVED_VAL = 0 THEN 0"
        " ELSE P.TOTAL_RECEIVED_VAL + P.Freight_Cost END, 4) <> 0)",
        "SELECT COUNT(*) FROM KVN.Purch_Order_Lines WHERE Company = ? AND (ROUND(Ordered_Value - Ordered_Qty * Unit_Price, 4) <> 0"
        " OR ROUND(Received_Value - Received_Qty * Unit_Price, 4) <> 0 OR Ordered_Qty <= 0 OR Received_Qty < 0)",
        // A line status that its order's status and its quantities do not give.
        "SELECT COUNT(*) FROM KVN.Purch_Order_Lines L JOIN KVN.Purch_Orders P ON P.Company = L.Company AND P.PO_Number = L.PO_Number"
        " WHERE L.Company = ? AND L.PO_Line_Status <> CASE WHEN L.Received_Qty >= L.Ordered_Qty THEN 200"
        " WHEN P.PO_Status = 100 THEN CASE WHEN L.Received_Qty > 0 THEN 200 ELSE 202 END"
        " WHEN P.PO_Status <> 20 THEN 201 WHEN L.Received_Qty > 0 THEN 20 ELSE 202 END",
        // Goods received on an order that was never authorised, or that was cancelled.
        "SELECT COUNT(*) FROM KVN.Purch_Order_Lines L JOIN KVN.Purch_Orders P ON P.Company = L.Company AND P.PO_Number = L.PO_Number"
        " WHERE L.Company = ? AND L.Received_Qty <> 0 AND P.PO_Status NOT IN (10, 20, 100)",
        "SELECT COUNT(*) FROM KVN.Stock_Ledger L JOIN KVN.Purch_Orders P ON P.Company = L.Company"
        " AND P.PO_Number = REPLACE(L.Order_Number, '-', '') WHERE L.Company = ? AND L.Adjustment_Type_Id = 10"
        " AND (P.PO_Status NOT IN (10, 20, 100) OR P.Non_Stock <> 0 OR P.Own_Use <> 0"
        " OR L.Warehouse_Id <> P.Warehouse_Id)",
        // Stock orders go to a warehouse with products; non-stock and own-use orders to none, in free text.
        "SELECT COUNT(*) FROM KVN.Purch_Orders P WHERE P.Company = ? AND ((P.Non_Stock = 0 AND P.Own_Use = 0)"
        " = (P.Warehouse_Id IS NULL) OR P.Non_Stock + P.Own_Use > 1)",
        "SELECT COUNT(*) FROM KVN.Purch_Order_Lines L JOIN KVN.Purch_Orders P ON P.Company = L.Company AND P.PO_Number = L.PO_Number"
        " WHERE L.Company = ? AND (P.Warehouse_Id IS NULL) <> (L.Product_Code IS NULL)",
        // A receipt's freight: posted with the order's first receipt only, at the order's freight.
        "SELECT COUNT(*) FROM (SELECT H.PO_Number FROM KVN.TRANS_GRNI_HEADER H JOIN KVN.TRANS_GRNI_FREIGHT F ON F.GRNI_ID = H.GRNI_ID"
        " WHERE H.Company = ? GROUP BY H.PO_Number HAVING COUNT(*) > 1) X",
        "SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER H JOIN KVN.TRANS_GRNI_FREIGHT F ON F.GRNI_ID = H.GRNI_ID"
        " JOIN KVN.Purch_Orders P ON P.Company = H.Company AND P.PO_Number = H.PO_Number WHERE H.Company = ?"
        " AND (ROUND(F.Amount - P.Freight_Cost, 4) <> 0 OR H.Voucher_Number <> (SELECT MIN(G.Voucher_Number)"
        " FROM KVN.TRANS_GRNI_HEADER G WHERE G.Company = H.Company AND G.PO_Number = H.PO_Number))",
        // Orders in a currency without a rate were never authorised.
        "SELECT COUNT(*) FROM KVN.Purch_Orders P WHERE P.Company = ? AND P.PO_Status NOT IN (0, -10) AND P.Supplier_Currency <> 'EUR'"
        " AND NOT EXISTS (SELECT 1 FROM VOLMAR.KRTPAR R WHERE R.PAR_DBKEY LIKE '0' || P.Company || '56' || P.Supplier_Currency || '%')",
    };
    // An example for the line status: of 10 ordered, 4 are received. On an order with status 10
    // the line must have 201, with status 20 it must have 20, and with status 100 it must have
    // 200; with nothing received, statuses 20 and 100 both give 202. In the warehouse rule two
    // truth values are compared: a stock order without a warehouse and a non-stock or own-use
    // order with one both make them equal, which is the fault.
    for (const char* sql : faults)
        EXPECT_EQ(count(c, QString::fromLatin1(sql), {company}), 0) << sql;
}

// Queries that count faults of one company (bound as the only parameter).
void expectNoDocumentFaults(ado::Connection& c, const QString& company)
{
    // Here too a row counted is a fault. A return is held against the invoiced quantity of its own
    // delivery, product and invoice; when no completed delivery fits, COALESCE gives 0 and a
    // positive quantity returned counts as too much. Totals build on each other: lines of 100 and
    // freight of 10 make a net of 110, and VAT of 20.90 makes a total of 130.90. The counters may
    // stand past the highest number used but not below it; for a company without returns, say, MAX
    // is Null and the comparison finds nothing.
    static const char* const faults[] = {
        // Returned more than invoiced, or against a delivery that is not invoiced.
        "SELECT COUNT(*) FROM KVN.Return_Lines R WHERE R.Company = ? AND R.Quantity > COALESCE((SELECT SUM(L.Quantity)"
        " FROM KVN.Order_Sub_Lines L JOIN KVN.Order_Sub S ON S.Company = L.Company AND S.Order_Number = L.Order_Number"
        " AND S.Order_Sub_Id = L.Order_Sub_Id WHERE L.Company = R.Company AND L.Order_Number = R.Order_Number"
        " AND L.Order_Sub_Id = R.Order_Sub_Id AND L.Product_Code = R.Product_Code AND S.Order_Sub_Status = 100"
        " AND S.Invoice_Number = R.Invoice_Number), 0)",
        // Invoice numbers used twice, completed deliveries without one, others with one.
        "SELECT COUNT(*) FROM (SELECT Invoice_Number FROM KVN.Order_Sub WHERE Company = ? AND Invoice_Number IS NOT NULL"
        " GROUP BY Invoice_Number HAVING COUNT(*) > 1) X",
        "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = ? AND ((Order_Sub_Status = 100 AND (Invoice_Number IS NULL"
        " OR Invoice_Date IS NULL OR Despatch_Date IS NULL)) OR (Order_Sub_Status <> 100 AND Invoice_Number IS NOT NULL))",
        "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = ? AND Order_Sub_Status = -100 AND Cancelled_At IS NULL",
        // Totals that do not follow from the lines, the VAT rows and the freight.
        "SELECT COUNT(*) FROM KVN.Order_Sub S WHERE S.Company = ? AND (ROUND(S.Invoice_Total - S.Invoice_Net - S.VAT, 4) <> 0"
        " OR ROUND(S.Invoice_Net - S.Total_Line_Value - S.Freight_Cost, 4) <> 0"
        " OR ROUND(S.Total_Line_Value - (SELECT SUM(L.Line_Value) FROM KVN.Order_Sub_Lines L WHERE L.Company = S.Company"
        " AND L.Order_Number = S.Order_Number AND L.Order_Sub_Id = S.Order_Sub_Id), 4) <> 0"
        " OR ROUND(S.VAT - (SELECT SUM(V.VAT_Amount) FROM KVN.Order_Sub_VAT V WHERE V.Company = S.Company"
        " AND V.Order_Number = S.Order_Number AND V.Order_Sub_Id = S.Order_Sub_Id), 4) <> 0"
        " OR ROUND(S.Invoice_Net - (SELECT SUM(V.Net_Amount) FROM KVN.Order_Sub_VAT V WHERE V.Company = S.Company"
        " AND V.Order_Number = S.Order_Number AND V.Order_Sub_Id = S.Order_Sub_Id), 4) <> 0)",
        "SELECT COUNT(*) FROM KVN.Returns R WHERE R.Company = ? AND (ROUND(R.Return_Total - R.Return_Net - R.VAT, 4) <> 0"
        " OR ROUND(R.VAT - (SELECT SUM(V.VAT_Amount) FROM KVN.Return_VAT V WHERE V.Company = R.Company"
        " AND V.Return_Number = R.Return_Number), 4) <> 0)",
        // Counters at or past every number used.
        "SELECT COUNT(*) FROM KVN.Control C WHERE C.Company = ? AND (C.Invoice_Number < (SELECT MAX(Invoice_Number)"
        " FROM KVN.Order_Sub S WHERE S.Company = C.Company) OR C.Order_Number < (SELECT MAX(Order_Number) FROM KVN.Orders O"
        " WHERE O.Company = C.Company) OR C.Return_Number < (SELECT MAX(Return_Number) FROM KVN.Returns R"
        " WHERE R.Company = C.Company) OR C.PO_Number < (SELECT MAX(PO_Number) FROM KVN.Purch_Orders P"
        " WHERE P.Company = C.Company) OR C.VOUCHER_NUMBER_GRNI < (SELECT MAX(Voucher_Number) FROM KVN.Stock_Ledger L"
        " WHERE L.Company = C.Company AND L.Adjustment_Type_Id = 10) OR C.VOUCHER_NUMBER_OTHER < (SELECT MAX(Voucher_Number)"
        " FROM KVN.Stock_Ledger L WHERE L.Company = C.Company AND L.Adjustment_Type_Id IN (50, 60, 70, 80, 100)))",
        // Received more than ordered (the line statuses: expectNoPurchaseOrderFaults).
        "SELECT COUNT(*) FROM KVN.Purch_Order_Lines WHERE Company = ? AND Received_Qty > Ordered_Qty",
    };
    for (const char* sql : faults)
        EXPECT_EQ(count(c, QString::fromLatin1(sql), {company}), 0) << sql;
    // The one check here that asks for rows and not for their absence, so a company passed to this
    // function must have goods on order.
    EXPECT_GT(count(c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_On_Order WHERE Company = ?"), {company}), 0);
}

// Deliveries in picking hold stock of the company (when picking is on).
void expectStockInPicking(ado::Connection& c, const QString& company)
{
    // Kept apart from the other checks because it holds only for a company that works with
    // picking; the caller has to know which does.
    EXPECT_GT(count(c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_In_Picking WHERE Company = ?"), {company}), 0);
}

void expectSequenceAfterTheLedger(ado::Connection& c)
{
    // Reading NextVal uses up a number. A second call on the same database, with no ledger row
    // added in between, would find the sequence one too far and fail, so a test calls this once,
    // after its last ledger rows. The highest id is taken over all companies, as they share the
    // sequence.
    EXPECT_EQ(count(c, QStringLiteral("Select Stock_Ledger_Id_Seq.NextVal From DUAL")),
              count(c, QStringLiteral("SELECT MAX(Stock_Ledger_Id) FROM KVN.Stock_Ledger")) + 1);
}

// Every completed invoice, credit note and goods receipt has its voucher,
// written as the posting classes write it, and every voucher balances: the
// invoice totals against their lines, debits against credits, the cost of
// sales against the ledger's issue value, the accrual against the receipt.
void expectVouchersOfTheDocuments(ado::Connection& c, const QString& company, bool valuePosting)
{
    // Not static like the lists above, because the last entry depends on valuePosting: with it
    // each receipt row needs a voucher, without it the number of goods receipt and GPV vouchers
    // together must be 0. An invoice has a voucher of type ID and a credit note one of type CD,
    // each under the document's own number; documents with a total of 0 need none. Amounts may
    // differ by up to 0.005, half a cent, so that floating-point sums do not count as faults.
    const char* const faults[] = {
        // Documents without exactly one voucher, vouchers without a document.
        "SELECT COUNT(*) FROM KVN.Order_Sub S WHERE S.Company = ? AND S.Order_Sub_Status = 100 AND S.Invoice_Total <> 0"
        " AND (SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER H WHERE H.Company = S.Company AND H.Voucher_Type = 'ID'"
        " AND H.Voucher_Number = S.Invoice_Number) <> 1",
        "SELECT COUNT(*) FROM KVN.Returns R WHERE R.Company = ? AND R.Return_Total <> 0"
        " AND (SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER H WHERE H.Company = R.Company AND H.Voucher_Type = 'CD'"
        " AND H.Voucher_Number = R.Return_Number) <> 1",
        "SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER H WHERE H.Company = ? AND NOT EXISTS (SELECT 1 FROM KVN.Order_Sub S"
        " WHERE S.Company = H.Company AND S.Invoice_Number = H.Voucher_Number AND H.Voucher_Type = 'ID') AND NOT EXISTS"
        " (SELECT 1 FROM KVN.Returns R WHERE R.Company = H.Company AND R.Return_Number = H.Voucher_Number AND H.Voucher_Type = 'CD')",
        // Totals: the document's total, and the detail rows' net and VAT.
        "SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER H JOIN KVN.TRANS_INVOICE_TOTALS T ON T.Invoice_Id = H.Invoice_Id"
        " WHERE H.Company = ? AND ABS(T.Gross_Home - (SELECT SUM(D.Net_Amount_Home + D.VAT_Home) FROM KVN.TRANS_INVOICE_DETAIL D"
        " WHERE D.Invoice_Id = H.Invoice_Id)) > 0.005",
        "SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER H JOIN KVN.TRANS_INVOICE_TOTALS T ON T.Invoice_Id = H.Invoice_Id"
        " JOIN KVN.Order_Sub S ON S.Company = H.Company AND S.Invoice_Number = H.Voucher_Number"
        " WHERE H.Company = ? AND H.Voucher_Type = 'ID' AND (ABS(T.Gross_Home - S.Invoice_Total) > 0.005"
        " OR ABS(T.VAT_Home - S.VAT) > 0.005)",
        "SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER H JOIN KVN.TRANS_INVOICE_TOTALS T ON T.Invoice_Id = H.Invoice_Id"
        " JOIN KVN.Returns R ON R.Company = H.Company AND R.Return_Number = H.Voucher_Number"
        " WHERE H.Company = ? AND H.Voucher_Type = 'CD' AND ABS(T.Gross_Home - R.Return_Total) > 0.005",
        // Debits against credits.
        "SELECT COUNT(*) FROM KVN.TRANS_GPV_HEADER H WHERE H.Company = ? AND ABS((SELECT SUM(CASE WHEN D.Debit_Or_Credit = 'D'"
        " THEN D.Net_Amount_Home ELSE -D.Net_Amount_Home END) FROM KVN.TRANS_GPV_DETAIL D WHERE D.GPV_Id = H.GPV_Id)) > 0.005",
        "SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER H WHERE H.Company = ? AND ABS((SELECT SUM(CASE WHEN D.Debit_Or_Credit = 'D'"
        " THEN D.Net_Amount_Home ELSE -D.Net_Amount_Home END) FROM KVN.TRANS_GRNI_DETAIL D WHERE D.GRNI_ID = H.GRNI_ID)) > 0.005",
        // The cost of sales of an invoice is what the ledger issued; the accrual what it received.
        "SELECT COUNT(*) FROM KVN.TRANS_GPV_HEADER H JOIN KVN.Control C ON C.Company = H.Company AND C.Voucher_Group_COS ="
        " H.Voucher_Group WHERE H.Company = ? AND ABS((SELECT SUM(D.Net_Amount_Home) FROM KVN.TRANS_GPV_DETAIL D"
        " WHERE D.GPV_Id = H.GPV_Id AND D.Debit_Or_Credit = 'D') - (SELECT SUM(L.MOVEMENT_VALUE_OUT) FROM KVN.Stock_Ledger L"
        " WHERE L.Company = H.Company AND L.Adjustment_Type_Id = 901 AND L.Voucher_Number = H.Voucher_Number)) > 0.005",
        "SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER H JOIN KVN.Control C ON C.Company = H.Company WHERE H.Company = ?"
        " AND ABS((SELECT SUM(D.Net_Amount_Home) FROM KVN.TRANS_GRNI_DETAIL D WHERE D.GRNI_ID = H.GRNI_ID"
        " AND D.Debit_Or_Credit = 'C') - COALESCE((SELECT SUM(D.Net_Amount_Home) FROM KVN.TRANS_GRNI_DETAIL D"
        " WHERE D.GRNI_ID = H.GRNI_ID AND D.Debit_Or_Credit = 'D' AND D.Account = C.FREIGHT_EXPENSE_ACCOUNT), 0) - (SELECT"
        " SUM(L.MOVEMENT_VALUE_IN) FROM KVN.Stock_Ledger L WHERE L.Company = H.Company AND L.Adjustment_Type_Id = 10"
        " AND L.Voucher_Number = H.Voucher_Number)) > 0.005",
        // A receipt's freight is debited to the freight expense account.
        "SELECT COUNT(*) FROM KVN.TRANS_GRNI_FREIGHT F JOIN KVN.TRANS_GRNI_HEADER H ON H.GRNI_ID = F.GRNI_ID"
        " JOIN KVN.Control C ON C.Company = H.Company WHERE H.Company = ? AND NOT EXISTS (SELECT 1"
        " FROM KVN.TRANS_GRNI_DETAIL D WHERE D.GRNI_ID = H.GRNI_ID AND D.Debit_Or_Credit = 'D'"
        " AND D.Account = C.FREIGHT_EXPENSE_ACCOUNT)",
        // Receipts without their voucher (with the value posting), or any stock-value voucher without it.
        valuePosting ? "SELECT COUNT(*) FROM KVN.Stock_Ledger L WHERE L.Company = ? AND L.Adjustment_Type_Id = 10 AND NOT EXISTS"
                       " (SELECT 1 FROM KVN.TRANS_GRNI_HEADER H WHERE H.Company = L.Company AND H.Voucher_Number = L.Voucher_Number)"
                     : "SELECT (SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER H WHERE H.Company = C.Company) + (SELECT COUNT(*)"
                       " FROM KVN.TRANS_GPV_HEADER H WHERE H.Company = C.Company) FROM KVN.Control C WHERE C.Company = ?",
    };
    // The accrual check in numbers: a first receipt of goods for 200.00 with freight of 15.00 has
    // credits of 215.00. Less the 15.00 debited to the freight expense account that leaves 200.00,
    // which must be the sum of the ledger's receipt rows under the same voucher number. COALESCE
    // covers receipts without freight, where there is no such debit row.
    for (const char* sql : faults)
        EXPECT_EQ(count(c, QString::fromLatin1(sql), {company}), 0) << sql;
    // The rules above hold for an empty set too, so credit notes have to exist. A company checked
    // here therefore needs at least one return.
    EXPECT_GT(count(c, QStringLiteral("SELECT COUNT(*) FROM KVN.TRANS_INVOICE_HEADER WHERE Company = ? AND Voucher_Type = 'CD'"),
                    {company}),
              0);
    // Without value posting the list above has already shown that there are no such vouchers.
    if (valuePosting) {
        EXPECT_GT(count(c, QStringLiteral("SELECT COUNT(*) FROM KVN.TRANS_GPV_HEADER WHERE Company = ?"), {company}), 0);
        EXPECT_GT(count(c, QStringLiteral("SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER WHERE Company = ?"), {company}), 0);
    }
}

// A generated company's history with sales and value posting: consistent throughout.
void expectAConsistentHistory(ado::Connection& c, const QString& company)
{
    // Ledger first: if its running figures are wrong, the checks of the documents and vouchers
    // that read it are likely to fail as well. EXPECT lets them run all the same, so one test
    // shows everything that does not fit. Company 002 can't use this function, since the last call
    // demands value posting.
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(c, company));
    EXPECT_NO_FAULTS(valuationFaults(c, company));
    expectDocumentsMatchTheLedger(c, company);
    expectNoDocumentFaults(c, company);
    expectNoPurchaseOrderFaults(c, company);
    expectVouchersOfTheDocuments(c, company, true);
}

// Each test starts with a database that already holds the demo companies and their history, and
// generated companies are added beside them. Their ledger ids therefore continue after existing
// rows and do not start from nothing.
class History : public dbtest::DemoDatabase {};

TEST_P(History, DemoCompaniesAreConsistent)
{
    // SCOPED_TRACE names the company in a failure, since the messages of the shared checks show
    // the statement with a placeholder and not the company bound to it.
    for (const char* company : {"001", "002"}) {
        SCOPED_TRACE(company);
        const QString co = QString::fromLatin1(company);
        EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, co));
        EXPECT_NO_FAULTS(valuationFaults(*c, co));
        expectDocumentsMatchTheLedger(*c, co);
        expectNoDocumentFaults(*c, co);
        expectNoPurchaseOrderFaults(*c, co);
        // Company 002 posts no stock values.
        expectVouchersOfTheDocuments(*c, co, co == u"001");
    }
    expectStockInPicking(*c, QStringLiteral("001"));
    // Company 002 works without picking.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '002' AND Order_Sub_Status = 20")), 0);
    // Called once and after the loop, as it draws from the sequence that both companies share.
    expectSequenceAfterTheLedger(*c);
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
    // Only company 001 has the archive of the old release.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.STOCK_ADJUSTMENTS WHERE COMPANY <> '001'")), 0);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.STOCK WHERE COMPANY <> '001'")), 0);
    // Exact sizes of the demo's history. Whoever changes how much of it is written has to change
    // these two figures as well.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '001'")), 2500);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Returns WHERE Company = '001'")), 25);
    // The history ends before now, at its last movement (the day the
    // template was made), with invoices up to then, and reaches back 16 months.
    const QDate last = dbtest::value(*c, QStringLiteral("SELECT MAX(UPDATED_AT) FROM KVN.Stock_Ledger")).toDateTime().date();
    // MAX over an empty ledger is Null and gives no valid date, and the date texts below would be
    // empty. The limits are counted from this day and not from today, because the template may
    // have been made on an earlier day than the test runs.
    ASSERT_TRUE(last.isValid());
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE UPDATED_AT > SYSDATE")), 0);
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = 100"
                                       " AND Invoice_Date > TO_DATE('%1', 'YYYYMMDD')")
                                    .arg(last.addDays(-91).toString(QStringLiteral("yyyyMMdd")))),
              0);
    // Sixteen months are about 487 days, so 500 days leave some room. Together with the next check
    // the oldest movement lies between 15 months and 500 days before the last one.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE UPDATED_AT < TO_DATE('%1', 'YYYYMMDD')")
                                    .arg(last.addDays(-500).toString(QStringLiteral("yyyyMMdd")))),
              0);
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE UPDATED_AT < TO_DATE('%1', 'YYYYMMDD')")
                                    .arg(last.addMonths(-15).toString(QStringLiteral("yyyyMMdd")))),
              0);
}

TEST_P(History, DemoHoldsTheRowsTheEnquiriesShow)
{
    // Each entry names a situation and counts the rows that show it. Where the situation is made
    // of several parts, such as all four manual movement types, CASE turns the count into 1 or 0,
    // so that one rule, more than 0, fits all entries. In a pattern like '%''%' the doubled
    // apostrophe is a single one within SQL text. Stock now on hand is read from the row with the
    // product's highest Stock_Ledger_Id, since STOCK_QTY is a running figure; older rows would
    // show stock that is long gone.
    static const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"cancelled", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = -100 AND Despatch_Date IS NULL"},
        {"draft", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = 0"},
        {"quotation", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = 5"},
        {"on hold, review past", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = 10 AND Hold_Review_Date < SYSDATE"},
        {"on hold, review due", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = 10 AND Hold_Review_Date > SYSDATE"},
        {"in picking", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Order_Sub_Status = 20"},
        {"web order", "SELECT COUNT(*) FROM KVN.Orders WHERE Company = '001' AND Ordered_By = 0"},
        {"buyer and PO reference", "SELECT COUNT(*) FROM KVN.Orders WHERE Company = '001' AND Buyer_Name IS NOT NULL AND PO_Ref IS NOT NULL"},
        {"delivery to the invoice address", "SELECT COUNT(*) FROM KVN.Order_Sub S JOIN KVN.Orders O ON O.Company = S.Company"
                                            " AND O.Order_Number = S.Order_Number WHERE S.Company = '001' AND S.Delivery_Address = O.Invoice_Address"},
        {"delivery elsewhere", "SELECT COUNT(*) FROM KVN.Order_Sub S JOIN KVN.Orders O ON O.Company = S.Company"
                               " AND O.Order_Number = S.Order_Number WHERE S.Company = '001' AND S.Delivery_Address <> O.Invoice_Address"},
        {"address with an apostrophe and umlauts", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001'"
                                                   " AND Delivery_Address LIKE '%''%' AND Delivery_Address LIKE '%ü%'"},
        {"home country", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Country_Code = 'DE'"},
        {"EC country", "SELECT COUNT(*) FROM KVN.Order_Sub S JOIN KVN.Countries C ON C.Code = S.Country_Code"
                       " WHERE S.Company = '001' AND C.Status = 1 AND C.Code <> 'DE'"},
        {"outside the EC", "SELECT COUNT(*) FROM KVN.Order_Sub S JOIN KVN.Countries C ON C.Code = S.Country_Code"
                           " WHERE S.Company = '001' AND C.Status = 0"},
        {"country left out of the EC list", "SELECT COUNT(*) FROM KVN.Order_Sub S JOIN KVN.Countries C ON C.Code = S.Country_Code"
                                            " WHERE S.Company = '001' AND C.Status = 2"},
        {"freight", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '001' AND Freight_Cost > 0 AND FREIGHT_VAT_AMOUNT IS NOT NULL"},
        {"ten deliveries", "SELECT COUNT(*) FROM (SELECT Order_Number FROM KVN.Order_Sub WHERE Company = '001'"
                           " GROUP BY Order_Number HAVING COUNT(*) >= 10) X"},
        {"a product twice on one invoice", "SELECT COUNT(*) FROM (SELECT L.Order_Number FROM KVN.Order_Sub_Lines L JOIN KVN.Order_Sub S"
                                           " ON S.Company = L.Company AND S.Order_Number = L.Order_Number AND S.Order_Sub_Id = L.Order_Sub_Id"
                                           " WHERE L.Company = '001' AND S.Order_Sub_Status = 100"
                                           " GROUP BY L.Order_Number, L.Order_Sub_Id, L.Product_Code HAVING COUNT(*) > 1) X"},
        {"an invoice of twelve lines at two VAT rates",
         "SELECT COUNT(*) FROM (SELECT L.Order_Number FROM KVN.Order_Sub_Lines L JOIN KVN.Order_Sub S"
         " ON S.Company = L.Company AND S.Order_Number = L.Order_Number AND S.Order_Sub_Id = L.Order_Sub_Id"
         " WHERE L.Company = '001' AND S.Order_Sub_Status = 100 GROUP BY L.Order_Number, L.Order_Sub_Id"
         " HAVING COUNT(*) = 12 AND COUNT(DISTINCT L.VAT_Rate) = 2) X"},
        {"return line to stock", "SELECT COUNT(*) FROM KVN.Return_Lines WHERE Company = '001' AND Warehouse_Id IS NOT NULL"},
        {"return line not to stock", "SELECT COUNT(*) FROM KVN.Return_Lines WHERE Company = '001' AND Warehouse_Id IS NULL"},
        {"draft purchase order", "SELECT COUNT(*) FROM KVN.Purch_Orders WHERE Company = '001' AND PO_Status = 0"},
        {"authorised order with lines to follow", "SELECT COUNT(*) FROM KVN.Purch_Orders P JOIN KVN.Purch_Order_Lines L"
                                                  " ON L.Company = P.Company AND L.PO_Number = P.PO_Number"
                                                  " WHERE P.Company = '001' AND P.PO_Status = 10 AND L.PO_Line_Status = 201"},
        {"completed purchase order", "SELECT COUNT(*) FROM KVN.Purch_Orders WHERE Company = '001' AND PO_Status = 100"},
        {"receipt with an apostrophe in the note", "SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '001'"
                                                   " AND Adjustment_Type_Id = 10 AND DEL_NOTE_NUMBER LIKE '%''%'"},
        {"transfer", "SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '001' AND Adjustment_Type_Id = 40"
                     " AND OTHER_WAREHOUSE_ID IS NOT NULL"},
        {"manual movements of each type with vouchers and comments",
         "SELECT CASE WHEN COUNT(*) = 4 THEN 1 ELSE 0 END FROM (SELECT Adjustment_Type_Id FROM KVN.Stock_Ledger"
         " WHERE Company = '001' AND Adjustment_Type_Id IN (50, 60, 70, 80) AND Voucher_Number IS NOT NULL"
         " AND Comments IS NOT NULL GROUP BY Adjustment_Type_Id) X"},
        {"count correction", "SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '001' AND Adjustment_Type_Id = 100"},
        {"row of a user that is gone", "SELECT COUNT(*) FROM KVN.Stock_Ledger L WHERE L.Company = '001'"
                                       " AND NOT EXISTS (SELECT 1 FROM KVN.Users U WHERE U.User_Id = L.UPDATED_BY)"},
        {"three users or more", "SELECT CASE WHEN COUNT(*) >= 3 THEN 1 ELSE 0 END FROM (SELECT UPDATED_BY"
                                " FROM KVN.Stock_Ledger WHERE Company = '001' GROUP BY UPDATED_BY) X"},
        {"inactive product with stock", "SELECT COUNT(*) FROM KVN.Stock_Ledger L JOIN KVN.Products P ON P.Company = L.Company"
                                        " AND P.Product_Code = L.Product_Code WHERE L.Company = '001' AND P.Status = 2 AND L.STOCK_QTY > 0"
                                        " AND L.Stock_Ledger_Id = (SELECT MAX(M.Stock_Ledger_Id) FROM KVN.Stock_Ledger M"
                                        " WHERE M.Company = L.Company AND M.Product_Code = L.Product_Code)"},
        {"inactive product below zero", "SELECT COUNT(*) FROM KVN.Stock_Ledger L JOIN KVN.Products P ON P.Company = L.Company"
                                        " AND P.Product_Code = L.Product_Code WHERE L.Company = '001' AND P.Status = 2 AND L.STOCK_QTY < 0"
                                        " AND L.Stock_Ledger_Id = (SELECT MAX(M.Stock_Ledger_Id) FROM KVN.Stock_Ledger M"
                                        " WHERE M.Company = L.Company AND M.Product_Code = L.Product_Code)"},
        {"active product never moved", "SELECT COUNT(*) FROM KVN.Products P JOIN KVN.Product_Groups G ON G.Company = P.Company"
                                       " AND G.Product_Group_Id = P.Product_Group_Id WHERE P.Company = '001' AND P.Status = 1"
                                       " AND G.Service = 0 AND NOT EXISTS (SELECT 1 FROM KVN.Stock_Ledger L"
                                       " WHERE L.Company = P.Company AND L.Product_Code = P.Product_Code)"},
        {"service product sold", "SELECT COUNT(*) FROM KVN.Order_Sub_Lines L JOIN KVN.Products P ON P.Company = L.Company"
                                 " AND P.Product_Code = L.Product_Code JOIN KVN.Product_Groups G ON G.Company = P.Company"
                                 " AND G.Product_Group_Id = P.Product_Group_Id WHERE L.Company = '001' AND G.Service = 1"},
        {"orders of an account gone from accounting", "SELECT COUNT(*) FROM KVN.Orders O WHERE O.Company = '001'"
                                                      " AND NOT EXISTS (SELECT 1 FROM VOLMAR.KRTG01 G WHERE G.G01_DBKey = O.Company || O.Account || '00')"},
        {"commodity code with an apostrophe", "SELECT COUNT(*) FROM KVN.Products WHERE Company = '001' AND Commodity_Code LIKE '%''%'"},
        {"goods without a commodity code", "SELECT COUNT(*) FROM KVN.Products WHERE Company = '001' AND Commodity_Code IS NULL"},
        {"e-mail address in three records", "SELECT COUNT(*) FROM VOLMAR.TOVIR T WHERE T.G01_DBKEY LIKE '0011%'"
                                            " AND T.TOVIR_REC_NUMBER = '90' AND EXISTS (SELECT 1 FROM VOLMAR.TOVIR A"
                                            " WHERE A.G01_DBKEY = T.G01_DBKEY AND A.TOVIR_REC_NUMBER = '88')"
                                            " AND EXISTS (SELECT 1 FROM VOLMAR.TOVIR B WHERE B.G01_DBKEY = T.G01_DBKEY"
                                            " AND B.TOVIR_REC_NUMBER = '89')"},
        {"e-mail record 88 alone", "SELECT COUNT(*) FROM VOLMAR.TOVIR T WHERE T.G01_DBKEY LIKE '0011%' AND T.TOVIR_REC_NUMBER = '88'"
                                   " AND NOT EXISTS (SELECT 1 FROM VOLMAR.TOVIR B WHERE B.G01_DBKEY = T.G01_DBKEY"
                                   " AND B.TOVIR_REC_NUMBER IN ('89', '90'))"},
        {"e-mail record 89 without 88", "SELECT COUNT(*) FROM VOLMAR.TOVIR T WHERE T.G01_DBKEY LIKE '0011%'"
                                        " AND T.TOVIR_REC_NUMBER = '89' AND NOT EXISTS (SELECT 1 FROM VOLMAR.TOVIR A"
                                        " WHERE A.G01_DBKEY = T.G01_DBKEY AND A.TOVIR_REC_NUMBER = '88')"},
        {"customer with orders and no e-mail", "SELECT COUNT(*) FROM KVN.Customers C WHERE C.Company = '001'"
                                               " AND EXISTS (SELECT 1 FROM KVN.Orders O WHERE O.Company = C.Company AND O.Account = C.Account)"
                                               " AND NOT EXISTS (SELECT 1 FROM VOLMAR.TOVIR T WHERE T.G01_DBKEY = C.Company || C.Account || '00'"
                                               " AND T.TOVIR_REC_NUMBER IN ('88', '89', '90'))"},
        {"blank German name of a movement type", "SELECT COUNT(*) FROM KVN.Stock_Adjustment_Types WHERE ADJUSTMENT_TYPE_1 IS NOT NULL"
                                                 " AND TRIM(ADJUSTMENT_TYPE_1) = ''"},
        {"blank German name of a country", "SELECT COUNT(*) FROM KVN.Countries WHERE Name_1 IS NOT NULL AND TRIM(Name_1) = ''"},
        {"distinct voucher groups", "SELECT COUNT(*) FROM KVN.Control WHERE Company = '001' AND VOUCHER_GROUP_INV <> VOUCHER_GROUP_CN"
                                    " AND VOUCHER_GROUP_CN <> VOUCHER_GROUP_COS AND VOUCHER_GROUP_COS <> VOUCHER_GROUP_GRNI"
                                    " AND VOUCHER_GROUP_GRNI <> VOUCHER_GROUP_OTHER AND VOUCHER_GROUP_INV <> VOUCHER_GROUP_OTHER"},
        {"orders in German", "SELECT COUNT(*) FROM KVN.Orders O JOIN KVN.Languages L ON L.LANGUAGE_ID = O.Language_Id"
                             " WHERE O.Company = '001' AND L.LANGUAGE_ID = 2"},
        {"archive row without adjustments", "SELECT COUNT(*) FROM KVN.STOCK WHERE COMPANY = '001' AND Adjustments IS NULL"},
        {"archive row of a product that is gone", "SELECT COUNT(*) FROM KVN.STOCK S WHERE S.COMPANY = '001' AND NOT EXISTS"
                                                  " (SELECT 1 FROM KVN.Products P WHERE P.Company = S.COMPANY AND P.Product_Code = S.PRODUCT_CODE)"},
        {"archive adjustment of an unknown type", "SELECT COUNT(*) FROM KVN.STOCK_ADJUSTMENTS A WHERE A.COMPANY = '001' AND NOT EXISTS"
                                                  " (SELECT 1 FROM KVN.Stock_Adjustment_Types T WHERE T.ADJUSTMENT_TYPE_ID = A.ADJUSTMENT_TYPE_ID)"},
        {"archive adjustment of an unknown user", "SELECT COUNT(*) FROM KVN.STOCK_ADJUSTMENTS A WHERE A.COMPANY = '001' AND NOT EXISTS"
                                                  " (SELECT 1 FROM KVN.Users U WHERE U.User_Id = A.Updated_By)"},
        {"company 002 has a history too", "SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '002' AND Order_Sub_Status = 100"},
    };
    // fromUtf8 is needed here, as one of the patterns contains an umlaut: fromLatin1 would turn
    // its two bytes into two other characters, and the address would not be found.
    for (const auto& t : cases)
        EXPECT_GT(count(*c, QString::fromUtf8(t.sql)), 0) << t.what;
}

TEST_P(History, DemoHoldsThePurchaseOrdersTheWindowsShow)
{
    // The demo written afresh up to a known end: its days are the history's,
    // whatever day the template was made.
    c.reset();
    // The assignment destroys the database of SetUp, which is why the connection into it was given
    // up first. The members end in the same order, c before db, because c is declared after it.
    db = ldxtest::makeDatabase(GetParam(), ldxtest::Contents::Schema);
    ASSERT_TRUE(db);
    c = dbtest::openAdo(*db);
    // loadDemo goes first: the history is written for companies that it has put there.
    SchemaBuilder::loadDemo(*c);
    // Taken once, so that the generator and the dates in the statements below speak of the same
    // day even if midnight passes during the test.
    const QDateTime end = QDateTime::currentDateTime();
    HistoryGenerator::writeDemo(*c, end);
    const QDate today = end.date();
    // Gives a piece of SQL text, to be put into a statement with arg(): 4 March 2026 becomes
    // TO_DATE('20260304', 'YYYYMMDD'). It stands for the start of that day.
    auto day = [](const QDate& d) { return QStringLiteral("TO_DATE('%1', 'YYYYMMDD')").arg(d.toString(QStringLiteral("yyyyMMdd"))); };
    // Purchase order numbers begin with two digits of the year. 2026 gives 26, and 2005 would give
    // 05. In the pattern '%1%' only %1 is replaced, so LIKE receives '26%'.
    auto year = [](const QDate& d) { return QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0')); };
    // From the start of one day up to, not including, the start of the next, so a time of day in
    // Required_Date makes no difference.
    const QString yesterday = QStringLiteral("Required_Date >= %1 AND Required_Date < %2").arg(day(today.addDays(-1)), day(today));
    const QString onToday = QStringLiteral("Required_Date >= %1 AND Required_Date < %2").arg(day(today), day(today.addDays(1)));
    // Ends with AND, so each use has to add a condition. The alias P is what the added subqueries
    // refer to.
    const QString orders = QStringLiteral("SELECT COUNT(*) FROM KVN.Purch_Orders P WHERE P.Company = '001' AND ");
    // The statements are QStrings here, unlike in the lists before, because days and years are put
    // in while the test runs. For the statuses the number of different ones is compared: 6 for
    // orders, and 4 for lines, which are the 20, 200, 201 and 202 that expectNoPurchaseOrderFaults
    // derives. A seventh order status in the demo would make the entries for it fail.
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        {"every status this year", QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT PO_Status) = 6 THEN 1 ELSE 0 END"
                                                  " FROM KVN.Purch_Orders WHERE Company = '001' AND PO_Number LIKE '%1%'")
                                       .arg(year(today))},
        {"every status last year", QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT PO_Status) = 6 THEN 1 ELSE 0 END"
                                                  " FROM KVN.Purch_Orders WHERE Company = '001' AND PO_Number LIKE '%1%'")
                                       .arg(year(today.addYears(-1)))},
        {"every line status", QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT PO_Line_Status) = 4 THEN 1 ELSE 0 END"
                                             " FROM KVN.Purch_Order_Lines WHERE Company = '001'")},
        {"part receipts of one line", QStringLiteral("SELECT COUNT(*) FROM (SELECT Order_Number, Product_Code FROM KVN.Stock_Ledger"
                                                     " WHERE Company = '001' AND Adjustment_Type_Id = 10"
                                                     " GROUP BY Order_Number, Product_Code HAVING COUNT(*) > 1) X")},
        {"partly received with its freight posted and lines to follow",
         orders + QStringLiteral("P.PO_Status = 10 AND P.Freight_Cost > 0 AND P.TOTAL_RECEIVED_VAL > 0 AND EXISTS (SELECT 1"
                                 " FROM KVN.Purch_Order_Lines L WHERE L.Company = P.Company AND L.PO_Number = P.PO_Number"
                                 " AND L.PO_Line_Status = 201) AND EXISTS (SELECT 1 FROM KVN.TRANS_GRNI_HEADER H"
                                 " JOIN KVN.TRANS_GRNI_FREIGHT F ON F.GRNI_ID = H.GRNI_ID WHERE H.Company = P.Company"
                                 " AND H.PO_Number = P.PO_Number)")},
        {"authorised with freight, nothing received", orders + QStringLiteral("P.PO_Status = 10 AND P.Freight_Cost > 0"
                                                                              " AND P.TOTAL_RECEIVED_VAL = 0 AND P.Ordered_Total > 0")},
        {"draft over JBE's limit with a price above the approved one",
         orders + QStringLiteral("P.PO_Status = 0 AND P.Ordered_Total > (SELECT B.PO_Limit FROM KVN.PO_Buyers B JOIN KVN.Users U"
                                 " ON U.User_Id = B.User_Id WHERE B.Company = P.Company AND U.QLA_USER_ID = 'JBE')"
                                 " AND EXISTS (SELECT 1 FROM KVN.Purch_Order_Lines L JOIN KVN.Products R ON R.Company = L.Company"
                                 " AND R.Product_Code = L.Product_Code WHERE L.Company = P.Company AND L.PO_Number = P.PO_Number"
                                 " AND L.Unit_Price > R.PO_Unit_Price)")},
        {"non-stock order", orders + QStringLiteral("P.Non_Stock = 1 AND P.PO_Status = 10 AND P.Warehouse_Id IS NULL")},
        {"own-use order", orders + QStringLiteral("P.Own_Use = 1 AND P.Warehouse_Id IS NULL")},
        {"received in dollars, pounds and francs",
         QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT Supplier_Currency) = 3 THEN 1 ELSE 0 END FROM KVN.Purch_Orders"
                        " WHERE Company = '001' AND Supplier_Currency IN ('USD', 'GBP', 'CHF') AND TOTAL_RECEIVED_VAL > 0")},
        {"authorised in dollars", orders + QStringLiteral("P.PO_Status = 10 AND P.Supplier_Currency = 'USD' AND P.TOTAL_RECEIVED_VAL = 0")},
        {"draft in a currency without a rate", orders + QStringLiteral("P.PO_Status = 0 AND P.Supplier_Currency = 'SEK'")},
        {"draft required yesterday", orders + QStringLiteral("P.PO_Status = 0 AND ") + yesterday},
        {"draft required today", orders + QStringLiteral("P.PO_Status = 0 AND ") + onToday},
        {"draft required never", orders + QStringLiteral("P.PO_Status = 0 AND P.Required_Date IS NULL")},
        {"authorised required yesterday", orders + QStringLiteral("P.PO_Status = 10 AND ") + yesterday},
        {"authorised required today", orders + QStringLiteral("P.PO_Status = 10 AND ") + onToday},
        {"authorised required never", orders + QStringLiteral("P.PO_Status = 10 AND P.Required_Date IS NULL")},
        {"order without lines", orders + QStringLiteral("NOT EXISTS (SELECT 1 FROM KVN.Purch_Order_Lines L"
                                                        " WHERE L.Company = P.Company AND L.PO_Number = P.PO_Number)")},
        {"supplier contact", orders + QStringLiteral("P.Contact_Id IS NOT NULL AND P.Contact_Name IS NOT NULL")},
        {"three buyers with their telephones", QStringLiteral("SELECT CASE WHEN COUNT(DISTINCT Buyer_Id) >= 3 THEN 1 ELSE 0 END"
                                                              " FROM KVN.Purch_Orders WHERE Company = '001'"
                                                              " AND Buyer_Name IS NOT NULL AND Telephone IS NOT NULL")},
        {"reference with an apostrophe", orders + QStringLiteral("P.Supplier_Ref LIKE '%''%'")},
        {"supplier without accounting account", orders + QStringLiteral("NOT EXISTS (SELECT 1 FROM VOLMAR.KRTG01 G"
                                                                        " WHERE G.G01_DBKey = P.Company || P.Account || '00')")},
        {"delivery from abroad names our country", orders + QStringLiteral("P.Supplier_Country <> 'DE'"
                                                                          " AND P.Delivery_Address LIKE '%GERMANY'")},
        {"buyer who may order but not approve prices",
         QStringLiteral("SELECT COUNT(*) FROM KVN.Users U JOIN KVN.PO_Buyers B ON B.User_Id = U.User_Id WHERE U.Company = '001'"
                        " AND U.Status = 1 AND B.Status = 1 AND U.MAINTAIN_PURCHASES = 1 AND U.MAINTAIN_PO_PRICES = 0")},
        {"buyer who may do both", QStringLiteral("SELECT COUNT(*) FROM KVN.Users WHERE Company = '001' AND QLA_USER_ID = 'JBE'"
                                                 " AND MAINTAIN_PURCHASES = 1 AND MAINTAIN_PO_PRICES = 1")},
    };
    // Both the name and the statement are shown, as the dates in the statement can't be read from
    // the source.
    for (const auto& t : cases)
        EXPECT_GT(count(*c, t.sql), 0) << t.what << ": " << t.sql.toStdString();
    // The counter stands at the last number.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Control C WHERE C.Company = '001' AND C.PO_Number = (SELECT"
                                       " MAX(PO_Number) FROM KVN.Purch_Orders P WHERE P.Company = C.Company)")),
              1);
    // A receipt in dollars is valued in euros at today's rate of the dollar (1.0420, the first entry started).
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Purch_Orders WHERE Company = '001' AND Supplier_Currency = 'USD'"
                                       " AND TOTAL_RECEIVED_VAL > 0")),
              0);
    // In numbers: 10 pieces at 5.21 dollars are 52.10 dollars, and divided by 1.042 they must
    // stand in the ledger as 50.00. A value rounded to cents may be up to half a cent away from
    // the exact quotient; 0.006 leaves a little more than that for floating-point arithmetic. The
    // check before makes sure that there are dollar receipts at all.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger L JOIN KVN.Purch_Orders P ON P.Company = L.Company"
                                       " AND P.PO_Number = REPLACE(L.Order_Number, '-', '') JOIN KVN.Purch_Order_Lines PL"
                                       " ON PL.Company = P.Company AND PL.PO_Number = P.PO_Number AND PL.Product_Code = L.Product_Code"
                                       " WHERE L.Company = '001' AND L.Adjustment_Type_Id = 10 AND P.Supplier_Currency = 'USD'"
                                       " AND ABS(L.MOVEMENT_VALUE_IN - L.MOVEMENT_QTY_IN * PL.Unit_Price / 1.042) > 0.006")),
              0);
}

TEST_P(History, GeneratedCompanyIsConsistentAndHoldsExactlyItsLedgerRows)
{
    // Options that are not set keep the defaults of GeneratorOptions, so a changed default can
    // change what this test covers.
    GeneratorOptions o;
    o.company = QStringLiteral("778");
    o.products = 40;
    o.customers = 15;
    o.ledgerRows = 3000;
    o.orderLines = 600;
    o.warehouses = 2;
    const GeneratorResult r = DataGenerator::generate(*c, o);
    // The two sizes are kept differently: the ledger gets exactly the number of rows asked for,
    // while the order lines may go over theirs. So the line count in the database is compared with
    // the result and not with the option.
    EXPECT_EQ(r.ledgerRows, 3000);
    EXPECT_GE(r.orderLines, 600);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '778'")), 3000);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub_Lines WHERE Company = '778'")), r.orderLines);
    // No number of credit notes was asked for, and some must be there all the same; the voucher
    // checks below need at least one.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Returns WHERE Company = '778'")), 0);
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, o.company));
    EXPECT_NO_FAULTS(valuationFaults(*c, o.company));
    expectDocumentsMatchTheLedger(*c, o.company);
    expectNoDocumentFaults(*c, o.company);
    expectNoPurchaseOrderFaults(*c, o.company);
    expectVouchersOfTheDocuments(*c, o.company, true);
    expectStockInPicking(*c, o.company);
    expectSequenceAfterTheLedger(*c);
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
    EXPECT_NO_FAULTS(dbtest::controlFaults(*c));
    // The demo is untouched.
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, QStringLiteral("001")));
}

TEST_P(History, AnOrderCountSharesTheLinesEvenly)
{
    // 1200 lines over 12 orders come to 100 for each. With the number of orders set, the number of
    // lines is expected to be exact; in the test before it was a lower limit.
    GeneratorOptions o;
    o.company = QStringLiteral("781");
    o.products = 150;
    o.customers = 10;
    o.ledgerRows = 6000;
    o.orders = 12;
    o.orderLines = 1200;
    const GeneratorResult r = DataGenerator::generate(*c, o);
    EXPECT_EQ(r.orderLines, 1200);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Orders WHERE Company = '781'")), 12);
    // Every order holds its hundred lines, over one or more deliveries.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM (SELECT Order_Number FROM KVN.Order_Sub_Lines WHERE Company = '781'"
                                       " GROUP BY Order_Number HAVING COUNT(*) = 100) T")),
              12);
    // The orders may be split into deliveries, but at least one must keep its hundred lines
    // together in a single one.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM (SELECT Order_Number, Order_Sub_Id FROM KVN.Order_Sub_Lines"
                                       " WHERE Company = '781' GROUP BY Order_Number, Order_Sub_Id HAVING COUNT(*) = 100) T")),
              0);
    // An order count must not flatten the history into deliveries of a single status.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(DISTINCT Order_Sub_Status) FROM KVN.Order_Sub WHERE Company = '781'")), 1);
    // Each delivery has its VAT rows.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub S WHERE S.Company = '781' AND NOT EXISTS"
                                       " (SELECT 1 FROM KVN.Order_Sub_VAT V WHERE V.Company = S.Company"
                                       " AND V.Order_Number = S.Order_Number AND V.Order_Sub_Id = S.Order_Sub_Id)")),
              0);
    expectDocumentsMatchTheLedger(*c, o.company);
    expectNoDocumentFaults(*c, o.company);
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, o.company));
}

TEST_P(History, ALargeInvoiceIsTheFirstOrderInOneInvoicedDelivery)
{
    // The two cases differ in what surrounds the large invoice: with 0 order lines it is the
    // company's only order, and with 200 there must be further orders. Its 100 lines come on top
    // of the number asked for, so at least 100 and 300 lines are expected.
    struct Case {
        const char* company;
        qint64 orderLines;
    };
    for (const Case& k : {Case{"782", 0}, Case{"783", 200}}) {
        SCOPED_TRACE(k.company);
        GeneratorOptions o;
        o.company = QString::fromLatin1(k.company);
        o.products = 150;
        o.customers = 5;
        o.ledgerRows = 3000;
        o.orderLines = k.orderLines;
        o.largeInvoiceLines = 100;
        const GeneratorResult r = DataGenerator::generate(*c, o);
        EXPECT_GE(r.orderLines, 100 + k.orderLines);
        // Begins with a blank and ends after the closing quote, as in WHERE Company = '782', so
        // that further conditions can follow directly. It serves both the outer statements and the
        // subquery for the first order.
        const QString where = QStringLiteral(" WHERE Company = '") + o.company + u'\'';
        const qint64 orders = count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Orders") + where);
        if (k.orderLines == 0)
            EXPECT_EQ(orders, 1);
        else
            EXPECT_GT(orders, 1);
        // The first order: one delivery of a hundred lines, invoiced.
        const QString first = QStringLiteral("(SELECT MIN(Order_Number) FROM KVN.Orders") + where + u')';
        // The first order is the one with the smallest number. The company is part of both the
        // subquery and the outer statement, since another company may use the same order number.
        EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub") + where + QStringLiteral(" AND Order_Number = ")
                                + first),
                  1);
        EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub_Lines") + where
                                + QStringLiteral(" AND Order_Sub_Id = 1 AND Order_Number = ") + first),
                  100);
        // A status of 100 alone would not do: the delivery must also have been given its invoice
        // number.
        EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub") + where
                                + QStringLiteral(" AND Order_Sub_Status = 100 AND Invoice_Number IS NOT NULL AND Order_Number = ")
                                + first),
                  1);
        EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub_VAT") + where + QStringLiteral(" AND Order_Number = ")
                                + first),
                  0);
        // These checks cover the other orders as well, and the ledger must hold an issue row for
        // each stock line of the large invoice.
        expectDocumentsMatchTheLedger(*c, o.company);
        expectNoDocumentFaults(*c, o.company);
        EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, o.company));
    }
}

TEST_P(History, APurchaseOrderCountGivesOrdersOfEveryKindAroundTheLedgersReceipts)
{
    // Both sales and purchase orders are asked for, and the 4000 ledger rows have to hold the
    // movements of the two together.
    GeneratorOptions o;
    o.company = QStringLiteral("784");
    o.products = 60;
    o.customers = 10;
    o.ledgerRows = 4000;
    o.orderLines = 300;
    o.purchaseOrders = 150;
    o.warehouses = 2;
    // Set here and not left to the generator, so that the queries for yesterday and today further
    // down use the same day as the history.
    o.end = QDateTime::currentDateTime();
    const GeneratorResult r = DataGenerator::generate(*c, o);
    EXPECT_EQ(r.purchaseOrders, 150);
    EXPECT_EQ(r.ledgerRows, 4000);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '784'")), 4000);
    // Complete as it stands, unlike the text of the same name in the demo test, so each condition
    // added below begins with AND.
    const QString orders = QStringLiteral("SELECT COUNT(*) FROM KVN.Purch_Orders P WHERE P.Company = '784'");
    EXPECT_EQ(count(*c, orders), 150);
    expectAConsistentHistory(*c, o.company);
    expectSequenceAfterTheLedger(*c);
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
    EXPECT_NO_FAULTS(dbtest::controlFaults(*c));

    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(DISTINCT PO_Status) FROM KVN.Purch_Orders WHERE Company = '784'")), 6);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(DISTINCT PO_Line_Status) FROM KVN.Purch_Order_Lines WHERE Company = '784'")), 4);
    // 1 to 20 lines, one order without any.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT MAX(N) FROM (SELECT COUNT(*) AS N FROM KVN.Purch_Order_Lines WHERE Company = '784'"
                                       " GROUP BY PO_Number) X")),
              20);
    // The groups above are formed from lines, so an order without lines has no group there and is
    // looked for on its own.
    EXPECT_EQ(count(*c, orders + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM KVN.Purch_Order_Lines L WHERE L.Company = P.Company"
                                                " AND L.PO_Number = P.PO_Number)")),
              1);
    // Orders received more than once, a line of them in parts.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM (SELECT PO_Number FROM KVN.TRANS_GRNI_HEADER WHERE Company = '784'"
                                       " GROUP BY PO_Number HAVING COUNT(*) > 1) X")),
              0);
    // A second receipt of an order may bring other lines; here the same product of one order must
    // appear in two receipt rows or more.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM (SELECT Order_Number, Product_Code FROM KVN.Stock_Ledger"
                                       " WHERE Company = '784' AND Adjustment_Type_Id = 10 GROUP BY Order_Number, Product_Code"
                                       " HAVING COUNT(*) > 1) X")),
              0);
    // An authorised order of twenty lines received twenty times.
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.PO_Status = 10 AND (SELECT COUNT(*) FROM KVN.Purch_Order_Lines L"
                                                " WHERE L.Company = P.Company AND L.PO_Number = P.PO_Number) = 20"
                                                " AND (SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER H WHERE H.Company = P.Company"
                                                " AND H.PO_Number = P.PO_Number) = 20")),
              0);
    // Drafts and authorised orders required yesterday, today and never (the history's end).
    const QDate today = o.end.date();
    auto day = [](const QDate& d) { return QStringLiteral("TO_DATE('%1', 'YYYYMMDD')").arg(d.toString(QStringLiteral("yyyyMMdd"))); };
    // 0 is a draft and 10 an authorised order. Each of the two must be found required on the day
    // before the history's end, on its last day and without a date, which makes six combinations.
    for (int status : {0, 10}) {
        SCOPED_TRACE(status);
        const QString of = orders + QStringLiteral(" AND P.PO_Status = %1 AND ").arg(status);
        EXPECT_GT(count(*c, of + QStringLiteral("P.Required_Date >= %1 AND P.Required_Date < %2").arg(day(today.addDays(-1)), day(today))), 0);
        EXPECT_GT(count(*c, of + QStringLiteral("P.Required_Date >= %1 AND P.Required_Date < %2").arg(day(today), day(today.addDays(1)))), 0);
        EXPECT_GT(count(*c, of + QStringLiteral("P.Required_Date IS NULL")), 0);
    }
    // Suppliers abroad: receipts valued at the rate that has started, and a
    // currency without a rate only on drafts.
    const struct {
        const char* currency;
        // Units of the currency for one euro, so amounts are divided by it. Kept as text, since it
        // is put into the SQL as it stands.
        const char* rate;
    } rates[] = {{"USD", "1.085"}, {"GBP", "0.861"}, {"CHF", "0.938"}};
    for (const auto& k : rates) {
        SCOPED_TRACE(k.currency);
        // The shared end of two statements: the receipts in one currency, each with its order
        // line. The line supplies the price in that currency and is found by order and product
        // code.
        const QString foreign = QStringLiteral(" FROM KVN.Stock_Ledger L JOIN KVN.Purch_Orders P ON P.Company = L.Company"
                                               " AND P.PO_Number = REPLACE(L.Order_Number, '-', '') JOIN KVN.Purch_Order_Lines PL"
                                               " ON PL.Company = P.Company AND PL.PO_Number = P.PO_Number"
                                               " AND PL.Product_Code = L.Product_Code WHERE L.Company = '784'"
                                               " AND L.Adjustment_Type_Id = 10 AND P.Supplier_Currency = '%1'")
                                    .arg(QLatin1String(k.currency));
        // Receipts must exist in each currency, or the comparison below would have nothing to
        // compare and pass.
        EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*)") + foreign), 0);
        // For USD: 10 pieces at 5.425 are 54.25, and divided by 1.085 they must be 50.00 in the
        // ledger. The limit of 0.006 allows for the rounding to cents.
        EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*)") + foreign
                                + QStringLiteral(" AND ABS(L.MOVEMENT_VALUE_IN - L.MOVEMENT_QTY_IN * PL.Unit_Price / %1) > 0.006")
                                      .arg(QLatin1String(k.rate))),
                  0);
    }
    // SEK is the currency without a rate. Such orders must exist, and the next check then allows
    // them the statuses 0 and -10 alone, as a receipt could not be valued in the home currency.
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.Supplier_Currency = 'SEK'")), 0);
    EXPECT_EQ(count(*c, orders + QStringLiteral(" AND P.Supplier_Currency = 'SEK' AND P.PO_Status NOT IN (0, -10)")), 0);
    // The rare ones.
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.Supplier_Ref LIKE '%''%'")), 0);
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM VOLMAR.KRTG01 G WHERE G.G01_DBKey = P.Company"
                                                " || P.Account || '00')")),
              0);
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.Contact_Id IS NOT NULL")), 0);
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.Non_Stock = 1")), 0);
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.Own_Use = 1")), 0);
    // Received and with freight, so that the rules for posting freight in
    // expectNoPurchaseOrderFaults have had orders to work on.
    EXPECT_GT(count(*c, orders + QStringLiteral(" AND P.Freight_Cost > 0 AND P.TOTAL_RECEIVED_VAL > 0")), 0);
}

TEST_P(History, PurchaseOrdersAloneMakeAHistoryWithoutSales)
{
    // No order lines are set, and the result must be a history without any: the purchase orders
    // alone have to be reason enough to write one.
    GeneratorOptions o;
    o.company = QStringLiteral("785");
    o.products = 30;
    o.ledgerRows = 800;
    o.purchaseOrders = 40;
    const GeneratorResult r = DataGenerator::generate(*c, o);
    EXPECT_EQ(r.purchaseOrders, 40);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '785'")), 800);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub_Lines WHERE Company = '785'")), 0);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Purch_Orders WHERE Company = '785'")), 40);
    // The document and voucher checks are left out, because they ask for rows that come with
    // sales: issue rows and credit notes.
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, o.company));
    EXPECT_NO_FAULTS(valuationFaults(*c, o.company));
    expectNoPurchaseOrderFaults(*c, o.company);
    EXPECT_NO_FAULTS(dbtest::referenceFaults(*c));
}

TEST_P(History, ReceiptsLeaveOutSuppliersWithoutAccrualAccount)
{
    // Every tenth generated supplier has no accrual account: a receipt of
    // theirs could not be posted, so the history receives from the others.
    GeneratorOptions o;
    o.company = QStringLiteral("788");
    o.products = 30;
    o.customers = 8;
    o.ledgerRows = 1500;
    o.orderLines = 200;
    // By the rule of one in ten, 40 suppliers include four without an accrual account, so the case
    // is sure to arise.
    o.suppliers = 40;
    DataGenerator::generate(*c, o);
    // Shows that the case is there: a supplier lacks the account when accounting has no record 60
    // under its key. If the generator gave one to all suppliers, the rest of the test would prove
    // nothing.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Suppliers S WHERE S.Company = '788' AND NOT EXISTS (SELECT 1"
                                       " FROM VOLMAR.TOVIR T WHERE T.G01_DBKEY = S.Company || S.Account || '00'"
                                       " AND T.TOVIR_REC_NUMBER = '60')")),
              0);
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.TRANS_GRNI_HEADER WHERE Company = '788'")), 0);
    // With value posting each receipt row needs its goods receipt voucher, so a receipt from a
    // supplier that can't be posted would fail here.
    expectAConsistentHistory(*c, o.company);
}

TEST_P(History, ACreditNoteCountReturnsThatManyInvoicedDeliveries)
{
    // 60 credit notes of up to 5 lines each, against the deliveries that 600 order lines give.
    // They have to fit into the same 3000 ledger rows, so the ledger's size must not change with
    // them.
    GeneratorOptions o;
    o.company = QStringLiteral("786");
    o.products = 40;
    o.customers = 10;
    o.ledgerRows = 3000;
    o.orderLines = 600;
    o.creditNotes = 60;
    o.creditNoteLines = 5;
    const GeneratorResult r = DataGenerator::generate(*c, o);
    EXPECT_EQ(r.creditNotes, 60);
    EXPECT_EQ(r.ledgerRows, 3000);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Returns WHERE Company = '786'")), 60);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '786'")), 3000);
    // 1 to 5 lines each, some with more than two.
    const QString perReturn = QStringLiteral("SELECT %1(N) FROM (SELECT COUNT(*) AS N FROM KVN.Return_Lines WHERE Company = '786'"
                                             " GROUP BY Return_Number) X");
    EXPECT_GE(count(*c, perReturn.arg(QStringLiteral("MIN"))), 1);
    EXPECT_LE(count(*c, perReturn.arg(QStringLiteral("MAX"))), 5);
    // Shows that creditNoteLines has an effect; returns with one or two lines each would pass the
    // two checks before.
    EXPECT_GT(count(*c, perReturn.arg(QStringLiteral("MAX"))), 2);
    // Each against its own invoiced delivery.
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM (SELECT Order_Number, Order_Sub_Id FROM KVN.Return_Lines"
                                       " WHERE Company = '786' GROUP BY Order_Number, Order_Sub_Id) X")),
              60);
    expectAConsistentHistory(*c, o.company);
}

TEST_P(History, ALedgerEndingYesterdayHoldsNothingOfToday)
{
    GeneratorOptions o;
    o.company = QStringLiteral("787");
    o.products = 20;
    o.customers = 8;
    o.ledgerRows = 900;
    o.orderLines = 150;
    o.purchaseOrders = 30;
    // Read once, so that the end and both dates below belong together even if the test runs past
    // midnight.
    const QDate day = QDate::currentDate();
    // One minute before midnight, so 23:59:00 of yesterday. Since the end lies outside today, a
    // row dated today would point to a step that reads the clock and not this option.
    o.end = day.startOfDay().addSecs(-60);
    DataGenerator::generate(*c, o);
    const QString today = QStringLiteral("TO_DATE('%1', 'YYYYMMDD')").arg(day.toString(QStringLiteral("yyyyMMdd")));
    const QString yesterday = QStringLiteral("TO_DATE('%1', 'YYYYMMDD')").arg(day.addDays(-1).toString(QStringLiteral("yyyyMMdd")));
    // The last statement has %1 twice, and arg() fills both with the same date. Each table is
    // asked for its own date column, as a right stamp in the ledger says nothing about the dates
    // of the documents.
    for (const QString& sql : {QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '787' AND UPDATED_AT >= %1"),
                               QStringLiteral("SELECT COUNT(*) FROM KVN.Orders WHERE Company = '787' AND Order_Date >= %1"),
                               QStringLiteral("SELECT COUNT(*) FROM KVN.Order_Sub WHERE Company = '787' AND Invoice_Date >= %1"),
                               QStringLiteral("SELECT COUNT(*) FROM KVN.Returns WHERE Company = '787' AND Return_Date >= %1"),
                               QStringLiteral("SELECT COUNT(*) FROM KVN.Purch_Orders WHERE Company = '787' AND (PO_Date >= %1"
                                              " OR Updated_At >= %1)")})
        EXPECT_EQ(count(*c, sql.arg(today)), 0) << sql.toStdString();
    // It reaches yesterday.
    EXPECT_GT(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Stock_Ledger WHERE Company = '787' AND UPDATED_AT >= %1").arg(yesterday)),
              0);
    EXPECT_NO_FAULTS(dbtest::ledgerFaults(*c, o.company));
    expectNoPurchaseOrderFaults(*c, o.company);
}

TEST_P(History, RefusesALedgerTooSmallForItsSalesAndWritesNothing)
{
    // 400 order lines need far more movements than 50 ledger rows can hold, so the generator must
    // refuse.
    GeneratorOptions o;
    o.company = QStringLiteral("779");
    o.products = 10;
    o.customers = 5;
    o.ledgerRows = 50;
    o.orderLines = 400;
    // Written as try and catch and not as EXPECT_THROW, because the message is checked too: it
    // must name the reason, not just any failure. An exception of another type is not caught here
    // and fails the test through googletest.
    try {
        DataGenerator::generate(*c, o);
        ADD_FAILURE() << "no error";
    } catch (const LdxError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("cannot hold the history"))) << e.description().toStdString();
    }
    // The refusal must leave no transaction open on the connection; if one stayed open, the counts
    // below would read inside it.
    EXPECT_FALSE(c->inTransaction());
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Control WHERE Company = '779'")), 0);
    EXPECT_EQ(count(*c, QStringLiteral("SELECT COUNT(*) FROM KVN.Orders WHERE Company = '779'")), 0);
}

// Not part of the History fixture and without a back end parameter: both runs are on SQLite, in
// two databases made here.
TEST(HistoryGenerator, SameSeedAndEndMakeTheSameHistory)
{
    // Two builds of one company to one end time give the same ledger.
    QStringList ledgers;
    // Each run has a database of its own, so the second does not find the ids and numbers of the
    // first. No option differs between the runs.
    for (int run = 0; run < 2; ++run) {
        auto db = ldxtest::makeDatabase(ldxtest::Backend::SQLite, ldxtest::Contents::Demo);
        ASSERT_TRUE(db);
        auto c = dbtest::openAdo(*db);
        GeneratorOptions o;
        o.company = QStringLiteral("780");
        o.products = 20;
        o.customers = 8;
        o.ledgerRows = 900;
        o.orderLines = 150;
        DataGenerator::generate(*c, o);
        // Ids and stamps are not among the columns, so the comparison covers what was moved, at
        // which value and for which order. The running STOCK_VALUE and WAC are included, so a
        // different order of a product's movements can still show although rowsOf sorts the rows.
        ledgers << rowsOf(*c, QStringLiteral("SELECT Product_Code, Adjustment_Type_Id, Warehouse_Id, MOVEMENT_QTY_IN,"
                                             " MOVEMENT_QTY_OUT, STOCK_VALUE, WAC, Order_Number FROM KVN.Stock_Ledger WHERE Company = ?"),
                          o.company)
                       .join(u'\n');
    }
    // Two empty texts would be equal as well.
    EXPECT_FALSE(ledgers[0].isEmpty());
    EXPECT_EQ(ledgers[0], ledgers[1]);
}

// Gives the TEST_P tests above their back ends; without it they would not run. The plain TEST
// needs no such line.
LDX_INSTANTIATE_ON_BACKENDS(History);

} // namespace
