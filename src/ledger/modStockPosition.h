#pragma once

// Where each product's stock stands: the statements that find a product's
// latest stock ledger row, company-wide or in one warehouse, now or as at a
// moment. Every latest row is found by a key or a correlated seek per
// product, never by grouping the whole ledger:
//   now                     KVN.Stock_Ledger_Latest (Company, Product_Code); one
//                           product alone: (Company, Product_Code, Stock_Ledger_Id)
//   now, in a warehouse     (Company, Warehouse_Id, Product_Code, Stock_Ledger_Id)
//   before a moment         (Company, Product_Code, UPDATED_AT, Stock_Ledger_Id)
//   before, in a warehouse  (Company, Warehouse_Id, Product_Code, UPDATED_AT, Stock_Ledger_Id)
// KVN.Stock_Ledger_Latest holds the highest id of each company and product,
// kept by the ledger's triggers; the Debug build's check mode compares it
// with the seek of the highest id at each statement built on it.
// Before a moment, a product's row is the one with the latest UPDATED_AT
// before it and the highest id among equal stamps; the ledger stamps rows
// from the database clock under the company's write lock, so stamps never
// fall as ids rise and this is also the highest id up to the moment.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

namespace modStockPosition {

// Most codes one IN list holds.
inline constexpr int MaxInListCodes = 999;

// A statement with "?" at each value and the values in order.
struct Statement {
    QString text;
    QVariantList values;
};

// "(column IN (a,b) OR column IN (c))": at most MaxInListCodes codes per list.
QString InListFilter(const QString& column, const QStringList& codes);

// The latest rows (SL.*) of the listed products of the company (company
// figures), and of the listed products (all products when none are listed)
// in each listed warehouse (warehouse figures). UNION drops a row found by
// both. Oracle dialect, values quoted into the text.
QString CurrentStockQuery(const QString& company, const QStringList& products, const QList<int32_t>& warehouses);

// The id of the latest ledger row of the product row `alias` (its Company
// and Product_Code): in `warehouse` when it is above 0, and among the rows
// stamped before `before` when that is valid. Null without such a row.
Statement LatestRowId(const QString& alias, int32_t warehouse = 0, const QDateTime& before = {});

// The source of a list of the company's products: P (Company, Product_Code,
// Product_Name, Status, Issue_Unit_Id, Product_Group_Id), its group PG and
// LatestRowId's ledger row SL, both left joined; for "FROM ". With a
// warehouse or a moment P also has Max_SL_Id, the id of that row. The latest
// rows now come from the stored positions (SLL), joined by key.
Statement ProductsWithRow(const QString& company, int32_t warehouse = 0, const QDateTime& before = {});

// Each stock product of the company with its quantity, value and average
// cost at the end of the day asAt: Product_Group_Name, Product_Code,
// Product_Name, Status, Issue_Unit_Id, Stock_Qty, Stock_Value, WAC. With a
// warehouse (above 0) the quantity is the warehouse's, the value that
// quantity at the row's WAC to 2 decimals, and only products with a row in
// the warehouse by then are listed. Inactive products are listed while the
// company quantity of their row is not 0; service groups never.
Statement BalancesQuery(const QString& company, int32_t warehouse, const QDate& asAt);

// Each stock product of the company with its present quantity (A), the
// quantity in picking (B), available (C = A - B), on order (D) and
// projected (E = C + D): Product_Group_Name, Product_Code, Product_Name,
// Status, Issue_Unit_Id, Stock_Qty, In_Picking, Qty_On_Order,
// Available_Qty, Potential_Qty. Oracle dialect (NVL).
Statement QuantitiesQuery(const QString& company);

// The same figures for one product of the company, one row when the product
// exists: Stock_Qty (its latest row's), In_Picking, Qty_On_Order,
// Available_Qty, Potential_Qty. Each view is read for the product alone.
// Oracle dialect (NVL).
Statement ProductQuantitiesQuery(const QString& company, const QString& product);

} // namespace modStockPosition
