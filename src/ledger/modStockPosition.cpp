/*
 * Builds the SQL for stock positions, taking a product's position from its latest ledger row. That
 * row is found either through the stored ids in Stock_Ledger_Latest or by a correlated seek in the
 * ledger, which is needed once a warehouse or a moment is given. ProductsWithRow chooses between
 * the two and supplies the aliases P, PG and SL that the list queries build on. Except for
 * CurrentStockQuery, which returns text with the values written in, the builders return a
 * Statement whose values must stand in the order of the question marks in its text. Queries are
 * run here only in check mode.
 */
#include "ledger/modStockPosition.h"

#include "core/modDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/base/CheckMode.h"

#include <QSqlQuery>

namespace {

QString own(const QString& table)
{
    return modDatabase::OwnSchema() + u'.' + table;
}

// Latest ledger row of each product (and warehouse) of the row source.
QString latestRows(const QString& groupSource, const QString& groupColumns, const QString& seekCondition)
{
    // groupSource must supply an alias P with Company and Product_Code and may carry its own
    // WHERE. The highest id is sought once for each of its rows; where there is none, Max gives
    // Null and the inner join drops the row.
    const QString ledger = own(QStringLiteral("Stock_Ledger"));
    return QStringLiteral("SELECT SL.* FROM (SELECT ") + groupColumns + QStringLiteral(", (SELECT Max(X.Stock_Ledger_Id) FROM ")
           + ledger + QStringLiteral(" X WHERE X.Company = P.Company") + seekCondition
           + QStringLiteral(" AND X.Product_Code = P.Product_Code) AS Max_SL_Id FROM ") + groupSource
           + QStringLiteral(") SLId JOIN ") + ledger + QStringLiteral(" SL ON SL.Stock_Ledger_Id = SLId.Max_SL_Id");
}

// The latest ledger row SL of each product row P, by the stored position
// (KVN.Stock_Ledger_Latest, kept by the ledger's triggers) and the row's key.
QString storedLatestRow(const QString& join)
{
    // The same join word is used for both steps and needs a space on either side. With " JOIN " a
    // product without ledger rows disappears; with " LEFT JOIN " it stays and its SL columns are
    // Null.
    return join + own(QStringLiteral("Stock_Ledger_Latest"))
           + QStringLiteral(" SLL ON SLL.Company = P.Company AND SLL.Product_Code = P.Product_Code") + join
           + own(QStringLiteral("Stock_Ledger")) + QStringLiteral(" SL ON SL.Stock_Ledger_Id = SLL.Stock_Ledger_Id");
}

// Check mode: the stored latest ids of the company's products (those the
// filter on P lets through) against the seek of the highest id, both read
// in one statement (one snapshot: other sessions may be writing).
void checkStoredLatest(const QString& company, const QString& productFilter)
{
    if constexpr (checkmode::On) {
        // Without an open connection there is nothing to compare, so the query text can still be
        // built.
        ado::Connection* cn = modDatabase::GetSharedConnection();
        if (!cn || cn->State() != ado::adStateOpen)
            return;
        // LatestRowId without a warehouse or moment binds no values and productFilter has its
        // codes written in, so company is the only value. The LEFT JOIN keeps products that have
        // no stored id, so a missing entry is compared as well.
        QSqlQuery q = cn->run(QStringLiteral("SELECT P.Product_Code, SLL.Stock_Ledger_Id, ")
                                  + modStockPosition::LatestRowId(QStringLiteral("P")).text + QStringLiteral(" FROM ")
                                  + own(QStringLiteral("Products")) + QStringLiteral(" P LEFT JOIN ")
                                  + own(QStringLiteral("Stock_Ledger_Latest"))
                                  + QStringLiteral(" SLL ON SLL.Company = P.Company AND SLL.Product_Code = P.Product_Code"
                                                   " WHERE P.Company = ?")
                                  + productFilter + QStringLiteral(" ORDER BY P.Product_Code"),
                              {company}, false);
        QStringList stored, plain;
        while (q.next()) {
            // A Null id becomes an empty text, so a product without ledger rows reads "code=" on
            // both sides and agrees.
            stored << q.value(0).toString() + u'=' + q.value(1).toString();
            plain << q.value(0).toString() + u'=' + q.value(2).toString();
        }
        checkmode::same("the stored latest ledger rows", stored, [&] { return plain; });
    }
}

// The columns every stock list starts with.
const QString ProductColumns = QStringLiteral("PG.Product_Group_Name, P.Product_Code, P.Product_Name, P.Status, P.Issue_Unit_Id");

} // namespace

namespace modStockPosition {

// Splits the codes into IN lists of at most MaxInListCodes, joined by OR. If the limit were 2,
// three codes would give (col IN (a,b) OR col IN (c)). The outer brackets keep the ORs together
// when the filter follows an AND. The list must not be empty, as no IN would then be opened for
// the closing brackets; callers test this first.
QString InListFilter(const QString& column, const QStringList& codes)
{
    QString text = QStringLiteral("(");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i % MaxInListCodes == 0) {
            if (i > 0)
                text += QStringLiteral(") OR ");
            text += column + QStringLiteral(" IN (");
        } else {
            text += u',';
        }
        text += modDatabase::SQLQuote(codes[i]);
    }
    return text + QStringLiteral("))");
}

// With products only, gives the latest row of each product over all warehouses; with warehouses
// only, the latest row of each product in each of them; with both, the two together for the listed
// products. When both lists are empty the result is an empty text, which the caller must not run.
QString CurrentStockQuery(const QString& company, const QStringList& products, const QList<int32_t>& warehouses)
{
    const QString quoted = modDatabase::SQLQuote(company);
    QString byProduct;
    if (!products.isEmpty()) {
        const QString filter = QStringLiteral(" AND ") + InListFilter(QStringLiteral("P.Product_Code"), products);
        checkStoredLatest(company, filter);
        byProduct = QStringLiteral("SELECT SL.* FROM ") + own(QStringLiteral("Products")) + QStringLiteral(" P")
                    + storedLatestRow(QStringLiteral(" JOIN ")) + QStringLiteral(" WHERE P.Company = ") + quoted + filter;
    }
    if (warehouses.isEmpty())
        return byProduct;
    QStringList ids;
    for (int32_t id : warehouses)
        ids << QString::number(id);
    // Pairs each product with each listed warehouse; latestRows then drops the pairs that have no
    // ledger row.
    QString source = own(QStringLiteral("Products")) + QStringLiteral(" P, ") + own(QStringLiteral("Warehouses"))
                     + QStringLiteral(" W WHERE P.Company = ") + quoted + QStringLiteral(" AND W.Warehouse_Id IN (")
                     + ids.join(u',') + u')';
    if (!products.isEmpty())
        source += QStringLiteral(" AND ") + InListFilter(QStringLiteral("P.Product_Code"), products);
    const QString byWarehouse = latestRows(source, QStringLiteral("P.Company, W.Warehouse_Id, P.Product_Code"),
                                           QStringLiteral(" AND X.Warehouse_Id = W.Warehouse_Id"));
    // UNION rather than UNION ALL: a product's overall latest row is also the latest of its own
    // warehouse and would otherwise appear twice.
    return byProduct.isEmpty() ? byWarehouse : byProduct + QStringLiteral(" UNION ") + byWarehouse;
}

Statement LatestRowId(const QString& alias, int32_t warehouse, const QDateTime& before)
{
    const QString ledger = own(QStringLiteral("Stock_Ledger"));
    // Adds the warehouse to values as it writes the question mark, so seek must be called in the
    // order in which its texts appear in the statement. Company and product are tied to the outer
    // alias and need no values.
    const auto seek = [&](const QString& x, QVariantList& values) {
        QString text = x + QStringLiteral(".Company = ") + alias + QStringLiteral(".Company");
        if (warehouse > 0) {
            text += QStringLiteral(" AND ") + x + QStringLiteral(".Warehouse_Id = ?");
            values << warehouse;
        }
        return text + QStringLiteral(" AND ") + x + QStringLiteral(".Product_Code = ") + alias + QStringLiteral(".Product_Code");
    };
    Statement out;
    if (!before.isValid()) {
        // The first row in falling id order, not Max: PostgreSQL adds an IS NOT NULL
        // key to Max's seek and checks it on every index entry of the page it reads.
        out.text = QStringLiteral("(SELECT X.Stock_Ledger_Id FROM ") + ledger + QStringLiteral(" X WHERE ")
                   + seek(QStringLiteral("X"), out.values)
                   + QStringLiteral(" ORDER BY X.Stock_Ledger_Id DESC FETCH FIRST 1 ROWS ONLY)");
        return out;
    }
    // The latest stamp before the moment, then the highest id among its rows.
    out.text = QStringLiteral("(SELECT Max(X.Stock_Ledger_Id) FROM ") + ledger + QStringLiteral(" X WHERE ") + seek(QStringLiteral("X"), out.values);
    // A separate statement from the one above, so that the value for X is certain to be added
    // before the one for Y. For warehouse 3 the values are 3, 3 and then the moment; without a
    // warehouse, the moment alone.
    out.text += QStringLiteral(" AND X.UPDATED_AT = (SELECT Max(Y.UPDATED_AT) FROM ") + ledger + QStringLiteral(" Y WHERE ")
                + seek(QStringLiteral("Y"), out.values) + QStringLiteral(" AND Y.UPDATED_AT < ?))");
    out.values << before;
    return out;
}

// Returns what follows FROM, without a WHERE of its own at the outer level, so callers can add
// joins and conditions. Products without a ledger row are kept, with Null in the SL columns.
Statement ProductsWithRow(const QString& company, int32_t warehouse, const QDateTime& before)
{
    const QString products = QStringLiteral("(SELECT P.Company, P.Product_Code, P.Product_Name, P.Status, P.Issue_Unit_Id, P.Product_Group_Id");
    const QString groups = QStringLiteral(" LEFT JOIN ") + own(QStringLiteral("Product_Groups"))
                           + QStringLiteral(" PG ON PG.Company = P.Company AND PG.Product_Group_Id = P.Product_Group_Id");
    Statement out;
    // The stored ids know only the latest row over all warehouses as of now, so they serve only
    // when neither a warehouse nor a moment is asked for. In this branch P has no Max_SL_Id
    // column.
    if (warehouse <= 0 && !before.isValid()) {
        checkStoredLatest(company, QString());
        out.text = products + QStringLiteral(" FROM ") + own(QStringLiteral("Products")) + QStringLiteral(" P WHERE P.Company = ?) P")
                   + groups + storedLatestRow(QStringLiteral(" LEFT JOIN "));
        out.values << company;
        return out;
    }
    // The seek stands in the select list, ahead of the company condition, so its values come first
    // and company is added last: for warehouse 3 with a moment, the order is 3, 3, moment,
    // company.
    out = LatestRowId(QStringLiteral("P"), warehouse, before);
    out.text = products + QStringLiteral(", ") + out.text + QStringLiteral(" Max_SL_Id FROM ") + own(QStringLiteral("Products"))
               + QStringLiteral(" P WHERE P.Company = ?) P") + groups + QStringLiteral(" LEFT JOIN ")
               + own(QStringLiteral("Stock_Ledger")) + QStringLiteral(" SL ON SL.Stock_Ledger_Id = P.Max_SL_Id");
    out.values << company;
    return out;
}

Statement BalancesQuery(const QString& company, int32_t warehouse, const QDate& asAt)
{
    // Midnight after the day, compared with "less than", takes in the whole of asAt: for 31 March,
    // rows stamped before 1 April 00:00. An invalid date gives an invalid moment and so the
    // current position.
    const QDateTime dayEnd(asAt.addDays(1), QTime(0, 0));
    const Statement source = ProductsWithRow(company, warehouse, dayEnd);
    Statement out;
    // For one warehouse the value is worked out from its own quantity and rounded to 2 places: 12
    // at a WAC of 3.456 gives 41.47. Otherwise the ledger row's own totals are used.
    out.text = QStringLiteral("SELECT ") + ProductColumns + QStringLiteral(", ")
               + (warehouse > 0 ? QStringLiteral("SL.Warehouse_Qty Stock_Qty, Round(SL.Warehouse_Qty * SL.WAC, 2) Stock_Value, ")
                                : QStringLiteral("SL.Stock_Qty, SL.Stock_Value, "))
               + QStringLiteral("SL.WAC FROM ") + source.text
               + QStringLiteral(" WHERE (P.Status = 1 OR SL.Stock_Qty <> 0) AND PG.Service = 0");
    // Leaves out products that had no ledger row in this warehouse by then. P.Max_SL_Id exists
    // here because a warehouse above 0 makes ProductsWithRow use the seek.
    if (warehouse > 0)
        out.text += QStringLiteral(" AND P.Max_SL_Id IS NOT NULL");
    out.values = source.values;
    return out;
}

Statement QuantitiesQuery(const QString& company)
{
    const Statement source = ProductsWithRow(company);
    Statement out;
    // With 100 in stock, 30 in picking and 50 on order, 70 are available and 120 potential. NVL
    // makes a missing picking or order count as 0, but Stock_Qty is not wrapped, so a product
    // without a ledger row gets Null for both. Picking is summed before the join, so several
    // picking rows do not multiply the product.
    out.text = QStringLiteral("SELECT ") + ProductColumns
               + QStringLiteral(", SL.Stock_Qty, SiP.In_Picking, SoO.Qty_On_Order,"
                                " SL.Stock_Qty - NVL(SiP.In_Picking, 0) As Available_Qty,"
                                " SL.Stock_Qty - NVL(SiP.In_Picking, 0) + NVL(SoO.Qty_On_Order, 0) As Potential_Qty FROM ")
               + source.text + QStringLiteral(" LEFT JOIN (SELECT Company, Product_Code, Sum(Quantity) In_Picking FROM ")
               + own(QStringLiteral("Stock_In_Picking"))
               + QStringLiteral(" GROUP BY Company, Product_Code) SiP ON SiP.Company = P.Company AND SiP.Product_Code = P.Product_Code"
                                " LEFT JOIN (SELECT Company, Product_Code, Qty_On_Order FROM ")
               + own(QStringLiteral("Stock_On_Order"))
               + QStringLiteral(") SoO ON SoO.Company = P.Company AND SoO.Product_Code = P.Product_Code"
                                " WHERE (P.Status = 1 OR SL.Stock_Qty <> 0) AND PG.Service = 0");
    // Without a warehouse or moment the source binds just the company, and the joins added here
    // bind nothing.
    out.values = source.values;
    return out;
}

// The same figures as QuantitiesQuery for a single product, but without its conditions on status
// and service, and with the ledger seek in place of the stored id. An existing product without
// ledger rows still gives a row, with Null quantities.
Statement ProductQuantitiesQuery(const QString& company, const QString& product)
{
    Statement out = LatestRowId(QStringLiteral("P"));
    out.text = QStringLiteral("SELECT SL.Stock_Qty, SiP.In_Picking, SoO.Qty_On_Order,"
                              " SL.Stock_Qty - NVL(SiP.In_Picking, 0) As Available_Qty,"
                              " SL.Stock_Qty - NVL(SiP.In_Picking, 0) + NVL(SoO.Qty_On_Order, 0) As Potential_Qty"
                              " FROM (SELECT P.Company, P.Product_Code, ")
               + out.text + QStringLiteral(" Max_SL_Id FROM ") + own(QStringLiteral("Products"))
               + QStringLiteral(" P WHERE P.Company = ? AND P.Product_Code = ?) P LEFT JOIN ")
               + own(QStringLiteral("Stock_Ledger"))
               + QStringLiteral(" SL ON SL.Stock_Ledger_Id = P.Max_SL_Id"
                                " LEFT JOIN (SELECT Company, Product_Code, Sum(Quantity) In_Picking FROM ")
               + own(QStringLiteral("Stock_In_Picking"))
               + QStringLiteral(" WHERE Company = ? AND Product_Code = ? GROUP BY Company, Product_Code) SiP"
                                " ON SiP.Company = P.Company AND SiP.Product_Code = P.Product_Code"
                                " LEFT JOIN (SELECT Company, Product_Code, Qty_On_Order FROM ")
               + own(QStringLiteral("Stock_On_Order"))
               + QStringLiteral(" WHERE Company = ? AND Product_Code = ?) SoO"
                                " ON SoO.Company = P.Company AND SoO.Product_Code = P.Product_Code");
    // One pair for each of the product, picking and order subqueries, in text order. The seek adds
    // no values of its own here, so the list starts empty.
    out.values << company << product << company << product << company << product;
    return out;
}

} // namespace modStockPosition
