/*
 * Prepares a session for ledger tests, books stock movements through clsStockLedger and reads the
 * written rows back as LedgerRow values. The constructor adds its products before it sets the
 * session user, and the destructor clears the session before the database object goes. move
 * commits or rolls back a transaction of its own, so rows and last, which query the same
 * connection, see whole movements. documentLines stands apart and builds its recordset in memory.
 */
#include "LedgerSession.h"

#include "ledger/clsStockLedger.h"

#include "SessionRows.h"

#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/ado/Connection.h"

namespace ledgertest {

Money M(const char* text)
{
    return Money::fromString(QString::fromLatin1(text));
}

LedgerSession::LedgerSession(ldxtest::Backend backend)
    : m_core(std::make_unique<coretest::CoreDatabase>(backend))
{
    cn().Execute(QStringLiteral("Insert Into KVN.Products (Company, Product_Code, Product_Name, Product_Group_Id)"
                                " Values ('001', 'T-SVC', 'Service T-SVC', 7)"));
    // addProducts ends by asking for the Products rows, so T-SVC has to be in the table before
    // this call.
    addProducts(1, 4);
    coretest::setSessionUser(1, 1);
}

LedgerSession::~LedgerSession()
{
    // The body runs before m_core is destroyed, so the session is cleared while its database
    // object still exists.
    modSession::ClearSession();
}

// Builds one Insert with a value list per product: first 5 and count 2 give ('001', 'T-5', 'Test
// product 5', 1),('001', 'T-6', 'Test product 6', 1). The count must be at least 1, since 0 leaves
// nothing after Values.
void LedgerSession::addProducts(int first, int count)
{
    QString values;
    for (int i = first; i < first + count; ++i) {
        if (!values.isEmpty())
            values += u',';
        values += QStringLiteral("('001', 'T-%1', 'Test product %1', 1)").arg(i);
    }
    cn().Execute(QStringLiteral("Insert Into KVN.Products (Company, Product_Code, Product_Name, Product_Group_Id) Values ")
                 + values);
    modCacheLookup::Rows(QStringLiteral("Products"), true);
}

std::vector<LedgerRow> LedgerSession::rows(const QString& product)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("Select * From KVN.Stock_Ledger Where Company = '001' And Product_Code = '") + product
                + QStringLiteral("' Order By Stock_Ledger_Id"),
            &cn(), ado::adOpenStatic, ado::adLockReadOnly);
    std::vector<LedgerRow> out;
    // MoveFirst on an empty ADO recordset is an error, so a product without movements returns here
    // with an empty list.
    if (rs.RecordCount() == 0)
        return out;
    const auto m = [&rs](const char* f) { return Money::fromVariant(rs.Fields(QLatin1String(f)).Value()); };
    const auto t = [&rs](const char* f) { return rs.Fields(QLatin1String(f)).Value().toString(); };
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        LedgerRow r;
        r.id = rs.Fields(QStringLiteral("Stock_Ledger_Id")).Value().toLongLong();
        r.product = t("Product_Code");
        r.type = rs.Fields(QStringLiteral("Adjustment_Type_Id")).Value().toInt();
        r.warehouse = rs.Fields(QStringLiteral("Warehouse_Id")).Value().toInt();
        r.otherWarehouse = rs.Fields(QStringLiteral("OTHER_WAREHOUSE_ID")).Value().toInt();
        r.qtyIn = m("MOVEMENT_QTY_IN");
        r.valueIn = m("MOVEMENT_VALUE_IN");
        r.qtyOut = m("MOVEMENT_QTY_OUT");
        r.valueOut = m("MOVEMENT_VALUE_OUT");
        r.stockQty = m("STOCK_QTY");
        r.stockValue = m("STOCK_VALUE");
        r.wac = m("WAC");
        r.whQty = m("Warehouse_Qty");
        r.whValue = m("WAREHOUSE_VALUE");
        r.orderNumber = t("Order_Number");
        r.voucherNumber = t("Voucher_Number");
        r.delNote = t("DEL_NOTE_NUMBER");
        r.comments = t("Comments");
        out.push_back(r);
    }
    return out;
}

// Takes the last element because rows sorts by ascending id; a product without movements gives a
// default row with id 0.
LedgerRow LedgerSession::last(const QString& product)
{
    const auto all = rows(product);
    return all.empty() ? LedgerRow{} : all.back();
}

void LedgerSession::move(int type, const QString& product, int warehouse, int otherWarehouse, Money qtyIn,
                         Money qtyOut, Money valueIn, Money valueOut)
{
    cn().BeginTrans();
    try {
        clsStockLedger ledger;
        ledger.setMovementType(type);
        ledger.setProductCode(product);
        ledger.setWarehouseId(warehouse);
        ledger.setOtherWhId(otherWarehouse);
        // GetStock takes no arguments, so the product and the warehouses have to be set before it.
        ledger.GetStock();
        ledger.AddNew(qtyIn, qtyOut, valueIn, valueOut);
        cn().CommitTrans();
    } catch (...) {
        // Undoes a half-written movement and leaves the connection free for the next BeginTrans;
        // the rethrow lets the test see the original error.
        cn().RollbackTrans();
        throw;
    }
}

ado::RecordsetPtr documentLines(const std::vector<Line>& lines)
{
    auto rs = std::make_shared<ado::Recordset>();
    // The columns come before Open, since ADO allows no new fields on an open recordset.
    rs->Fields().Append(QStringLiteral("Product_Code"), ado::adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Quantity"), ado::adNumeric, 0, ado::adFldIsNullable);
    rs->Fields().Append(QStringLiteral("Warehouse_Id"), ado::adInteger, 0, ado::adFldIsNullable);
    rs->Fields().Append(QStringLiteral("Stock_Adjustment"), ado::adNumeric, 0, ado::adFldIsNullable);
    rs->Fields().Append(QStringLiteral("Adjustment_Value"), ado::adNumeric, 0, ado::adFldIsNullable);
    rs->Open();
    for (const Line& l : lines) {
        rs->AddNew();
        rs->Fields(QStringLiteral("Product_Code")).setValue(l.product);
        rs->Fields(QStringLiteral("Quantity")).setValue(l.quantity);
        rs->Fields(QStringLiteral("Warehouse_Id")).setValue(l.warehouse);
        rs->Fields(QStringLiteral("Stock_Adjustment")).setValue(l.adjustment);
        rs->Fields(QStringLiteral("Adjustment_Value")).setValue(l.adjustmentValue);
        rs->Update();
    }
    return rs;
}

} // namespace ledgertest
