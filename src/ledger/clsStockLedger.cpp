/*
 * Appends stock ledger rows whose running quantities, values and average cost each build on the
 * latest row before them. GetStock turns a document or the preset lists into a query, loads the
 * rows and indexes the latest figures per product and per product and warehouse. UpdateFromRs and
 * AddNew take the lock, make sure those figures are current, open a batch, let WriteRow compute
 * the rows and then send them. WriteRow puts its results back into the index, so the next row
 * needs no new read. The movement type must be set first, because it decides which lines count and
 * how they are valued.
 */
#include "ledger/clsStockLedger.h"

#include "ledger/modStockPosition.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXNumbers.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlDatabase>

namespace {

// The constant lies above the range of int, so the cast wraps it to the negative code -2147221504.
constexpr int BusinessError = int(0x80040000u);

// The transaction whose Control row this process locked: the connection's
// Qt name (new with every open) and the transaction's serial on it.
struct LockState {
    // Both parts are compared: a serial counts on one connection only, so a reopened connection
    // could reach the same number without holding the lock.
    QString connection;
    quint64 serial = 0;
};

LockState& lockState()
{
    // One state serves the whole process, so several ledger objects working in the same
    // transaction lock the Control row once.
    static LockState state;
    return state;
}

ado::Connection* shared()
{
    return modDatabase::GetSharedConnection();
}

bool inTransaction()
{
    // No connection counts as no transaction; GetStock then reads without the lock.
    ado::Connection* cn = shared();
    return cn && cn->inTransaction();
}

// The company of the cache and of the write lock (the Control row locked).
QString sessionCompany()
{
    return modGetRS::GetRSCompany();
}

int32_t sessionUserId()
{
    // Without a session row the write fails here, so no ledger row is stored without its user.
    const ado::RecordsetPtr row = modSession::SessionUserRow();
    if (!row)
        throw LdxError(91, QStringLiteral("clsStockLedger"), QStringLiteral("Object variable or With block variable not set"));
    return modDatabase::NullToLong(row->Fields(QStringLiteral("User_Id")).Value());
}

Money money(ado::Recordset& rs, const char* field)
{
    return Money::fromVariant(rs.Fields(QLatin1String(field)).Value());
}

} // namespace

clsStockLedger::clsStockLedger() = default;
clsStockLedger::~clsStockLedger() = default;

// Cheap to call repeatedly: after the first call in a transaction, the name and serial match and
// it returns at once. Nothing resets the state when the transaction ends; the next transaction has
// another serial, which makes the comparison fail and the row be locked again.
void clsStockLedger::LockForWriting()
{
    ado::Connection* cn = shared();
    if (!cn || !cn->inTransaction())
        throw LdxError(BusinessError, QStringLiteral("clsStockLedger"),
                       QStringLiteral("The stock ledger is written only inside a transaction."));
    LockState& state = lockState();
    const QString name = cn->database().connectionName();
    if (state.connection == name && state.serial == cn->transactionSerial())
        return;
    modLDX::LockControlRow();
    // Recorded only after the lock call has returned, so a lock that raises is tried again on the
    // next call.
    state.connection = name;
    state.serial = cn->transactionSerial();
}

QDateTime clsStockLedger::stampUnderLock()
{
    // Read from the database clock once the company's lock is held, once per
    // transaction: a later save stamps later, so stamps never fall as ids rise.
    LockForWriting();
    const quint64 serial = shared()->transactionSerial();
    if (m_stampTransaction != serial || !m_stamp.isValid()) {
        m_stamp = modDatabase::ReadServerDateTime();
        m_stampTransaction = serial;
    }
    return m_stamp;
}

// --- properties ---------------------------------------------------------------

void clsStockLedger::setMovementType(int32_t MoveType)
{
    // The type also settles how a movement without a value is priced. If either value flag of the
    // type is 1, m_valuesEntered is set and WriteRow leaves the missing value at 0; otherwise it
    // prices the quantity at the average cost.
    m_movementType = MoveType;
    m_stockStale = true;
    ado::RecordsetPtr types = modCacheLookup::Rows(QStringLiteral("Stock_Adjustment_Types"));
    if (!types)
        throw LdxError(91, QStringLiteral("clsStockLedger.MovementType"), QStringLiteral("Object variable or With block variable not set"));
    types->MoveFirst();
    types->Find(QStringLiteral("Adjustment_Type_Id = ") + QString::number(MoveType));
    // Past the last row for an unknown type: the data layer's no-current-row error.
    m_valuesEntered = modDatabase::NullToLong(types->Fields(QStringLiteral("Value_Out_Enabled")).Value()) == 1
                      || modDatabase::NullToLong(types->Fields(QStringLiteral("Value_In_Enabled")).Value()) == 1;
}

// Replaces the whole product list, including one built by ForAllProducts. AddNew depends on this:
// it passes no document, so the list set here is what gets loaded.
void clsStockLedger::setProductCode(const QString& ProdCode)
{
    m_productCode = ProdCode;
    m_productList = QStringList{ProdCode};
    m_stockStale = true;
}

// The warehouse list is left alone here; GetStock rebuilds it from this id when the id is above 0.
void clsStockLedger::setWarehouseId(int32_t Warehouse)
{
    m_warehouseId = Warehouse;
    m_stockStale = true;
}

void clsStockLedger::setOtherWhId(int32_t Warehouse)
{
    m_otherWhId = Warehouse;
    m_stockStale = true;
}

// --- lists --------------------------------------------------------------------

void clsStockLedger::ForAllProducts()
{
    // Emptied before the cache is consulted, so a missing or empty cache leaves an empty list and
    // not the previous one.
    m_productList.clear();
    m_stockStale = true;
    ado::RecordsetPtr products = modCacheLookup::Rows(QStringLiteral("Products"));
    if (!products)
        return;
    // Filter 0 lifts any filter on the rows, which would otherwise shorten the list.
    products->setFilter(0);
    if (products->RecordCount() == 0)
        return;
    // The field is looked up once and read again on each row, as it follows the current record.
    ado::Field& code = products->Fields(QStringLiteral("Product_Code"));
    for (products->MoveFirst(); !products->Eof(); products->MoveNext())
        m_productList << code.Value().toString();
}

void clsStockLedger::ForAllWarehouses()
{
    // The list built here lasts only while WarehouseId is 0: with an id set, GetStock overwrites
    // it with that warehouse and the other one.
    m_warehouseList.clear();
    m_stockStale = true;
    ado::RecordsetPtr warehouses = modCacheLookup::Rows(QStringLiteral("Warehouses"));
    if (!warehouses)
        return;
    warehouses->setFilter(0);
    if (warehouses->RecordCount() == 0)
        return;
    ado::Field& id = warehouses->Fields(QStringLiteral("Warehouse_Id"));
    for (warehouses->MoveFirst(); !warehouses->Eof(); warehouses->MoveNext())
        m_warehouseList << modDatabase::NullToLong(id.Value());
}

// --- current stock --------------------------------------------------------------

QString clsStockLedger::currentStockQuery() const
{
    return modStockPosition::CurrentStockQuery(sessionCompany(), m_productList, m_warehouseList);
}

// Order matters here: the document is scanned first because it fills the lists, the lock comes
// before any read inside a transaction, and only then is it decided whether the loaded stock can
// be reused.
ado::RecordsetPtr clsStockLedger::GetStock(ado::Recordset* rs)
{
    // Service flags are kept only as long as the stock they were looked up with; a read that
    // cannot be reused starts them afresh.
    if (!stockReadUnderLock())
        m_services.clear();
    m_linesWarehouseList = false;
    if (rs) {
        ScanDocument(*rs, true);
        m_linesWarehouseList = m_movementType == 90;
    }
    // A return's lines name their own warehouses: keep the list they built.
    if (m_warehouseId > 0 && !m_linesWarehouseList) {
        // A transfer needs both warehouses loaded, since it writes one row in each.
        m_warehouseList = {m_warehouseId};
        if (m_otherWhId > 0)
            m_warehouseList << m_otherWhId;
    }
    // Current stock read inside a transaction rests on the company's write lock.
    if (inTransaction())
        LockForWriting();
    // Compared as sets, so the order of the codes and repeats do not force a new read. Equal lists
    // that are both empty still answer null, as a first call would.
    if (stockReadUnderLock() && m_loadedProducts == QSet<QString>(m_productList.begin(), m_productList.end())
        && m_loadedWarehouses == QSet<int32_t>(m_warehouseList.begin(), m_warehouseList.end()))
        return m_productList.isEmpty() && m_warehouseList.isEmpty() ? nullptr : m_rsStock;
    // A new recordset is made instead of reopening the old one, so a caller still holding the
    // earlier result keeps it unchanged.
    m_rsStock = std::make_shared<ado::Recordset>();
    m_stockSet = true;
    m_stockStale = false;
    // 0 marks stock read outside a transaction. Neither stockReadUnderLock nor ensureFreshStock
    // accepts it for later use, because another process may have written since.
    m_stockTransaction = inTransaction() ? shared()->transactionSerial() : 0;
    m_written = false;
    m_latest.clear();
    m_latestWh.clear();
    m_loadedProducts = QSet<QString>(m_productList.begin(), m_productList.end());
    m_loadedWarehouses = QSet<int32_t>(m_warehouseList.begin(), m_warehouseList.end());
    // With nothing to load, m_rsStock stays unopened, and requireStock raises for members that
    // need the figures.
    if (m_productList.isEmpty() && m_warehouseList.isEmpty())
        return nullptr;
    loadStock();
    return m_rsStock;
}

void clsStockLedger::loadStock()
{
    const QString sql = currentStockQuery();
    QElapsedTimer timer;
    timer.start();
    m_rsStock->Open(sql, shared(), ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdText);
    modTrace::Trace(QStringLiteral("clsStockLedger.GetStock: ") + sql, float(timer.nsecsElapsed() / 1e9));
    m_rsStock->setSort(QStringLiteral("Stock_Ledger_Id Desc"));
    indexStock();
}

// One pass over the rows, latest first: the first row of a product holds the
// company figures, the first row of a product in a warehouse that warehouse's.
void clsStockLedger::indexStock()
{
    m_latest.clear();
    m_latestWh.clear();
    // The walk uses a clone, so the position of the recordset handed to callers does not move.
    ado::RecordsetPtr rows = m_rsStock->Clone();
    rows->setSort(QStringLiteral("Stock_Ledger_Id Desc"));
    if (rows->RecordCount() == 0)
        return;
    ado::Field& product = rows->Fields(QStringLiteral("Product_Code"));
    ado::Field& warehouse = rows->Fields(QStringLiteral("Warehouse_Id"));
    ado::Field& stockQty = rows->Fields(QStringLiteral("STOCK_QTY"));
    ado::Field& stockValue = rows->Fields(QStringLiteral("STOCK_VALUE"));
    ado::Field& wac = rows->Fields(QStringLiteral("WAC"));
    ado::Field& warehouseQty = rows->Fields(QStringLiteral("Warehouse_Qty"));
    ado::Field& warehouseValue = rows->Fields(QStringLiteral("WAREHOUSE_VALUE"));
    const auto money = [](const ado::Field& f) { return Money::fromVariant(f.Value()); };
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QString code = product.Value().toString();
        // Example: rows 9 (warehouse 2), 7 (warehouse 1) and 4 (warehouse 2) of one product. Row 9
        // gives the company figures and those of warehouse 2, row 7 gives warehouse 1, and row 4
        // is passed over. Without the descending sort, older figures would win.
        if (!m_latest.contains(code))
            m_latest.insert(code, {money(stockQty), money(stockValue), money(wac)});
        const QPair<QString, int32_t> key{code, modDatabase::NullToLong(warehouse.Value())};
        if (!m_latestWh.contains(key))
            m_latestWh.insert(key, {money(warehouseQty), money(warehouseValue), Money()});
    }
}

// Covers both stock never loaded and a load that found both lists empty. Without it, missing stock
// would pass for a quantity of 0.
void clsStockLedger::requireStock(const char* member) const
{
    if (!m_rsStock || m_rsStock->State() == ado::adStateClosed)
        throw LdxError(ado::errors::adErrObjectClosed, QString::fromLatin1(member),
                       QStringLiteral("Operation is not allowed when the object is closed."));
}

// Stricter than the test in ensureFreshStock: a written row ends it, because the recordset itself
// lacks that row even though the index has it.
bool clsStockLedger::stockReadUnderLock() const
{
    return m_stockSet && !m_stockStale && !m_written && m_stockTransaction != 0 && inTransaction()
           && m_stockTransaction == shared()->transactionSerial();
}

bool clsStockLedger::StockHasMoved(ado::Recordset& rs)
{
    // Null stands for no movement because ScanDocument, finding no counting line, empties both
    // lists and sets the warehouse to 0, so GetStock has nothing to load.
    return GetStock(&rs) != nullptr;
}

bool clsStockLedger::StockHasValue(ado::Recordset& rs)
{
    if (rs.RecordCount() == 0)
        return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const QString code = rs.Fields(QStringLiteral("Product_Code")).Value().toString();
        // A product without ledger rows is worth 0 here and does not end the search.
        if (!Value(code, money(rs, "Quantity")).isZero())
            return true;
    }
    return false;
}

Money clsStockLedger::InStock(const QString& ProductCode)
{
    requireStock("clsStockLedger.InStock");
    // A product with no row in this warehouse starts from 0, so the result can be negative.
    // Example: 12 in stock and 5 in picking give 7; none in stock gives -5.
    Money quantity = m_latestWh.value({ProductCode, m_warehouseId}).qty;
    auto picking = m_picking.find(m_warehouseId);
    // The picking quantities of a warehouse are read for all its products at once and kept as long
    // as this object lives. Later changes to picking are not seen by the same object.
    if (picking == m_picking.end()) {
        const QString sql = QStringLiteral("SELECT Product_Code, Sum(Quantity) as Qty_In_Picking FROM ")
                            + modDatabase::OwnSchema() + QStringLiteral(".STOCK_IN_PICKING Where Company = ")
                            + modDatabase::SQLQuote(sessionCompany()) + QStringLiteral(" And Warehouse_Id = ")
                            + QString::number(m_warehouseId) + QStringLiteral(" Group By Product_Code");
        QElapsedTimer timer;
        timer.start();
        ado::Recordset rs;
        rs.Open(sql, shared(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        modTrace::Trace(QStringLiteral("clsStockLedger.InStock: ") + sql, float(timer.nsecsElapsed() / 1e9));
        QHash<QString, Money> quantities;
        if (rs.RecordCount() > 0) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                quantities.insert(rs.Fields(0).Value().toString(), modDatabase::NullToCurrency(rs.Fields(1).Value()));
        }
        // Stored even when empty, so a warehouse with nothing in picking is not queried again.
        picking = m_picking.insert(m_warehouseId, quantities);
    }
    return quantity - picking->value(ProductCode);
}

Money clsStockLedger::Value(const QString& ProductCode, Money Quantity)
{
    requireStock("clsStockLedger.Value");
    auto latest = m_latest.constFind(ProductCode);
    if (latest == m_latest.constEnd())
        return Money();
    // Example: an average cost of 2.3456 and a quantity of 3 make 7.0368, returned as 7.04.
    return Money::multiplyRound({latest->wac, Quantity}, 2);
}

ado::RecordsetPtr clsStockLedger::Clone() const
{
    requireStock("clsStockLedger.Clone");
    return m_rsStock->Clone();
}

// --- writing ----------------------------------------------------------------------

// Takes the write lock and makes sure the figures the rows start from are the
// latest of their products and warehouses in this transaction: the stock read
// under the lock in this transaction, with the rows written since carried
// into it, for the same type, products and warehouses; otherwise reads it again.
void clsStockLedger::ensureFreshStock(ado::Recordset* rs)
{
    LockForWriting();
    // Rows written earlier in the transaction do not matter here, since WriteRow carried them into
    // the index. A second document can therefore follow the first without a read, provided its
    // products are loaded.
    if (m_stockSet && !m_stockStale && m_stockTransaction == shared()->transactionSerial() && stockCovers(rs))
        return;
    GetStock(rs);
}

// The loaded stock holds every product (and, for returns, every warehouse) the
// write moves.
bool clsStockLedger::stockCovers(ado::Recordset* rs)
{
    // The warehouse needs no test here: its setters mark the stock stale, which already rules out
    // reuse.
    if (!rs)
        return m_loadedProducts.contains(m_productCode);
    if (rs->RecordCount() == 0)
        return true;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const QString code = rs->Fields(QStringLiteral("Product_Code")).Value().toString();
        LineMovement m;
        if (!ReadLine(*rs, code, m))
            continue;
        // Only returns are tested for warehouses, because their lines name their own; the other
        // types use the warehouse property.
        if (!m_loadedProducts.contains(code) || (m_movementType == 90 && !m_loadedWarehouses.contains(m.warehouse)))
            return false;
    }
    return true;
}

void clsStockLedger::UpdateFromRs(ado::Recordset& rs)
{
    // Runs before OpenBatch because it may scan the document itself; the second scan then starts
    // again from the first line and writes.
    ensureFreshStock(&rs);
    OpenBatch();
    ScanDocument(rs, false);
    CloseBatch();
}

// An issue comes first, then a receipt, each with its own row. Example of a transfer of 5 from
// warehouse 2 into 1: the ids are swapped, the issue is written in 2 naming 1 as the other, the
// ids are swapped back, and the receipt is written in 1 naming 2.
void clsStockLedger::AddNew(Money QtyIn, Money QtyOut, Money ValueIn, Money ValueOut)
{
    ensureFreshStock(nullptr);
    OpenBatch();
    bool exchanged = false;
    Money issued;
    if (QtyOut > Money() || ValueOut > Money()) {
        if (m_otherWhId > 0) {
            std::swap(m_warehouseId, m_otherWhId);
            exchanged = true;
        }
        issued = WriteRow(m_productCode, Money(), QtyOut, Money(), ValueOut);
    }
    if (QtyIn > Money() || ValueIn > Money()) {
        // A transfer's goods arrive with the value they left with, so that the
        // company value is what it was (valuing at the re-read WAC rounds).
        std::optional<Money> carried;
        // Example: 3 pieces worth 10.00 cost 3.3333 each, so issuing 1 takes 3.33 and leaves 6.67.
        // Receiving it at the same 3.33 restores 10.00. A receipt value given by the caller takes
        // precedence.
        if (exchanged && !(ValueIn > Money()))
            carried = issued;
        if (exchanged) {
            // The receipt starts from the totals that include the issue row.
            WriteBatch();
            // The issue row has to be sent, with its id, before this: the index takes the highest
            // id as the latest row.
            m_rsStock->Requery();
            m_rsStock->setSort(QStringLiteral("Stock_Ledger_Id Desc"));
            indexStock();
            std::swap(m_warehouseId, m_otherWhId);
            exchanged = false;
        }
        WriteRow(m_productCode, QtyIn, Money(), ValueIn, Money(), carried);
    }
    // Reached with the ids still swapped when a transfer had an issue but no receipt; this puts
    // the properties back as the caller set them.
    if (exchanged)
        std::swap(m_warehouseId, m_otherWhId);
    CloseBatch();
}

void clsStockLedger::OpenBatch()
{
    // The condition is never true, so the query brings the columns for AddNew but no existing
    // rows.
    const QString sql = QStringLiteral("Select * From ") + modDatabase::OwnSchema() + QStringLiteral(".Stock_Ledger Where 1=2");
    QElapsedTimer timer;
    timer.start();
    m_rsBatch = std::make_shared<ado::Recordset>();
    m_rsBatch->Open(sql, shared(), ado::adOpenStatic, ado::adLockBatchOptimistic, ado::adCmdText);
    modTrace::Trace(QStringLiteral("clsStockLedger.OpenBatch: ") + sql, float(timer.nsecsElapsed() / 1e9));
    // The columns a row sets, looked up once for the rows of the batch.
    static const QString names[] = {
        QStringLiteral("Stock_Ledger_Id"), QStringLiteral("Product_Code"),   QStringLiteral("Adjustment_Type_Id"),
        QStringLiteral("MOVEMENT_QTY_IN"), QStringLiteral("MOVEMENT_VALUE_IN"), QStringLiteral("MOVEMENT_QTY_OUT"),
        QStringLiteral("MOVEMENT_VALUE_OUT"), QStringLiteral("STOCK_QTY"),   QStringLiteral("STOCK_VALUE"),
        QStringLiteral("WAC"),             QStringLiteral("Warehouse_Id"),   QStringLiteral("Warehouse_Qty"),
        QStringLiteral("WAREHOUSE_VALUE"), QStringLiteral("OTHER_WAREHOUSE_ID"), QStringLiteral("Order_Number"),
        QStringLiteral("Voucher_Number"),  QStringLiteral("DEL_NOTE_NUMBER"), QStringLiteral("Comments"),
        QStringLiteral("Company"),         QStringLiteral("UPDATED_AT"),     QStringLiteral("UPDATED_BY")};
    // This checks the number of names only. Their order must follow BatchColumn as well, since the
    // loop pairs them by position; a name out of place would send values to the wrong column.
    static_assert(std::size(names) == size_t(BatchColumn::Count));
    for (size_t i = 0; i < m_batchColumns.size(); ++i)
        m_batchColumns[i] = &m_rsBatch->Fields(names[i]);
    // Only the first currency conversion of a batch is made with this flag set; WriteRow clears
    // it, so the remaining rows use the same setting.
    m_requeryRates = true;
}

void clsStockLedger::WriteBatch()
{
    // The new rows' ids, drawn for all of them by one statement, in the
    // order the rows were written (SQL Server numbers them itself).
    if (!modDatabase::IsSQLServer()) {
        ado::Recordset& b = *m_rsBatch;
        ado::Field& id = *m_batchColumns[size_t(BatchColumn::Id)];
        int unnumbered = 0;
        // Only rows without an id are counted, because a transfer sends the batch twice. On the
        // second send the issue row already has its id, and one new id is drawn for the receipt.
        for (b.MoveFirst(); !b.Eof(); b.MoveNext())
            if (id.Value().isNull())
                ++unnumbered;
        const QList<qint64> ids = modDatabase::NextSequenceValues(QStringLiteral("Stock_Ledger_Id_Seq"), unnumbered);
        qsizetype next = 0;
        for (b.MoveFirst(); next < ids.size() && !b.Eof(); b.MoveNext())
            if (id.Value().isNull())
                id.setValue(ids[next++]);
    }
    m_rsBatch->UpdateBatch();
}

void clsStockLedger::CloseBatch()
{
    WriteBatch();
    // From here the pointers in m_batchColumns are no longer usable until OpenBatch fills them
    // again.
    m_rsBatch->Close();
    m_rsBatch.reset();
}

// Fills m for one line without writing anything, so the same rule serves listing, checking and
// writing. Movement types without a case of their own never count.
bool clsStockLedger::ReadLine(ado::Recordset& rs, const QString& code, LineMovement& m)
{
    switch (m_movementType) {
    case 10: {
        ado::Field& received = rs.Fields(QStringLiteral("Received_Qty"));
        // Only what was received since the stored value counts. Example: 4 stored and 10 entered
        // give 6, at a price of 2.50 a value of 15. An unchanged or lowered quantity gives no
        // movement. The line must still carry its unsaved change, or the difference is 0.
        const Money increase = Money::fromVariant(received.Value()) - Money::fromVariant(received.OriginalValue());
        if (!(increase > Money()))
            return false;
        m.qtyIn = increase;
        m.valueIn = increase * money(rs, "Unit_Price");
        return true;
    }
    case 90:
        m.warehouse = modDatabase::NullToLong(rs.Fields(QStringLiteral("Warehouse_Id")).Value());
        // A return line without a warehouse does not move stock and is left out of both lists.
        if (m.warehouse <= 0)
            return false;
        m.qtyIn = money(rs, "Quantity");
        return true;
    case 901: {
        // A document is scanned several times under one read; each product is looked up once.
        auto service = m_services.constFind(code);
        if (service == m_services.constEnd())
            service = m_services.insert(code, modLDX::IsServiceProduct(code));
        if (*service)
            return false;
        m.qtyOut = money(rs, "Quantity");
        return true;
    }
    case 100: {
        // The sign chooses the direction: above 0 is a receipt, below 0 an issue with the quantity
        // turned positive. At 0 the line does not count.
        const Money adjustment = modDatabase::NullToCurrency(rs.Fields(QStringLiteral("Stock_Adjustment")).Value());
        if (adjustment > Money()) {
            m.qtyIn = adjustment;
            m.valueIn = money(rs, "Adjustment_Value");
        } else if (adjustment < Money()) {
            m.qtyOut = -adjustment;
            m.valueOut = -money(rs, "Adjustment_Value");
        }
        return !adjustment.isZero();
    }
    default:
        return false;
    }
}

// One loop with two uses: in list mode it collects the products, and for returns the warehouses,
// to load; otherwise it writes a row per counting line. Both uses share ReadLine, so the stock
// loaded matches the stock moved.
void clsStockLedger::ScanDocument(ado::Recordset& rs, bool listMode)
{
    if (listMode) {
        m_productList.clear();
        if (m_movementType == 90)
            m_warehouseList.clear();
    }
    m_stockAdjusted = false;
    QSet<QString> listed;
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const QString code = rs.Fields(QStringLiteral("Product_Code")).Value().toString();
            LineMovement m;
            const bool counts = ReadLine(rs, code, m);
            if (m_movementType == 100 && (m.valueIn > Money() || m.valueOut > Money()))
                m_stockAdjusted = true;
            if (!counts)
                continue;
            if (listMode) {
                // The set keeps the list free of repeats while the list keeps the order of the
                // document.
                if (!listed.contains(code)) {
                    listed.insert(code);
                    m_productList << code;
                }
                if (m_movementType == 90 && !m_warehouseList.contains(m.warehouse))
                    m_warehouseList << m.warehouse;
            } else {
                // Assigned directly and not through setWarehouseId, which would mark the stock
                // stale in the middle of the batch.
                if (m_movementType == 90)
                    m_warehouseId = m.warehouse;
                WriteRow(code, m.qtyIn, m.qtyOut, m.valueIn, Money());
            }
        }
    }
    if (listMode && m_productList.isEmpty()) {
        // With no product to look for, a warehouse left in place would make GetStock load stock
        // and StockHasMoved answer true. An object used again must have its warehouse set anew.
        m_warehouseList.clear();
        m_warehouseId = 0;
    }
}

// One call books one direction; if a receipt quantity or value is above 0, the row is a receipt.
// The value comes from homeValue if given, then from the entered value converted to home currency,
// then from the average cost.
Money clsStockLedger::WriteRow(const QString& product, Money QtyIn, Money QtyOut, Money ValueIn, Money ValueOut,
                               std::optional<Money> homeValue)
{
    requireStock("clsStockLedger.WriteRow");
    m_written = true;
    // Starting figures: the current stock with the rows written so far.
    Money stockQty, stockValue, wac, whQty, whValue;
    // A product or warehouse without earlier rows starts from zero figures.
    if (auto latest = m_latest.constFind(product); latest != m_latest.constEnd()) {
        stockQty = latest->qty;
        stockValue = latest->value;
        wac = latest->wac;
    }
    if (auto wh = m_latestWh.constFind({product, m_warehouseId}); wh != m_latestWh.constEnd()) {
        whQty = wh->qty;
        whValue = wh->value;
    }
    const Money quantity = QtyIn > Money() ? QtyIn : QtyOut;
    Money value;
    if (homeValue) {
        value = *homeValue;
    } else if (ValueIn > Money() || ValueOut > Money()) {
        value = modLDX::ConvertToHomeCurrency(ValueIn > Money() ? ValueIn : ValueOut, m_currencyCode, m_requeryRates);
        m_requeryRates = false;
    } else if (!m_valuesEntered) {
        value = Money::multiplyRound({quantity, wac}, 2);
    }
    // Nothing moves: no row.
    if (quantity.isZero() && value.isZero())
        return value;
    // A value alone also makes a movement. Example: 10 pieces worth 20 with a receipt of value 10
    // and no quantity become 10 pieces worth 30, and the average cost rises from 2 to 3.
    const bool receipt = QtyIn > Money() || ValueIn > Money();
    if (receipt) {
        stockQty += quantity;
        stockValue += value;
        whQty += quantity;
        whValue += value;
    } else {
        stockQty -= quantity;
        stockValue -= value;
        whQty -= quantity;
        whValue -= value;
    }
    // Example: 10 pieces worth 20 plus 5 worth 25 give 15 worth 45, a cost of 3. When quantity or
    // value is 0, or their signs differ, the previous cost stays: this avoids a division by zero
    // and a negative cost, and keeps a price for the next movement once stock runs out.
    if (!stockQty.isZero() && !stockValue.isZero() && stockValue.sign() == stockQty.sign())
        wac = stockValue / stockQty;

    ado::Recordset& b = *m_rsBatch;
    const auto field = [this](BatchColumn c) -> ado::Field& { return *m_batchColumns[size_t(c)]; };
    b.AddNew();
    field(BatchColumn::Product).setValue(product);
    field(BatchColumn::Type).setValue(m_movementType);
    const QVariant zero = QVariant::fromValue(Money());
    field(BatchColumn::QtyIn).setValue(receipt ? QVariant::fromValue(quantity) : zero);
    field(BatchColumn::ValueIn).setValue(receipt ? QVariant::fromValue(value) : zero);
    // An issue always shows what it took, so the running figures add up.
    field(BatchColumn::QtyOut).setValue(receipt ? zero : QVariant::fromValue(quantity));
    field(BatchColumn::ValueOut).setValue(receipt ? zero : QVariant::fromValue(value));
    field(BatchColumn::StockQty).setValue(QVariant::fromValue(stockQty));
    field(BatchColumn::StockValue).setValue(QVariant::fromValue(stockValue));
    field(BatchColumn::Wac).setValue(QVariant::fromValue(wac));
    field(BatchColumn::Warehouse).setValue(m_warehouseId);
    field(BatchColumn::WarehouseQty).setValue(QVariant::fromValue(whQty));
    field(BatchColumn::WarehouseValue).setValue(QVariant::fromValue(whValue));
    // Left unset when the movement has no second warehouse.
    if (m_otherWhId > 0)
        field(BatchColumn::OtherWarehouse).setValue(m_otherWhId);
    const auto optionalText = [&field](BatchColumn c, const QString& text) {
        // Blank text leaves the column untouched; other text is stored as given, with its outer
        // spaces.
        if (!text.trimmed().isEmpty())
            field(c).setValue(text);
    };
    optionalText(BatchColumn::OrderNumber, m_orderNumber);
    optionalText(BatchColumn::VoucherNumber, m_voucherNumber);
    optionalText(BatchColumn::DelNoteNumber, m_delNoteNumber);
    optionalText(BatchColumn::Comments, m_comments);
    field(BatchColumn::Company).setValue(sessionCompany());
    field(BatchColumn::UpdatedAt).setValue(stampUnderLock());
    field(BatchColumn::UpdatedBy).setValue(sessionUserId());
    b.Update();

    // Two lines of one product in a document depend on this: the second starts from the totals of
    // the first, though neither has been sent yet.
    m_latest.insert(product, {stockQty, stockValue, wac});
    m_latestWh.insert({product, m_warehouseId}, {whQty, whValue, Money()});
    return value;
}
