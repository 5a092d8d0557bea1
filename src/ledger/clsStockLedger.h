#pragma once

// The stock ledger: reads the current stock of products (the latest row of a
// product for the company figures and WAC, the latest row of the product in a
// warehouse for the warehouse figures) and appends movement rows with their
// running quantities, values and weighted average cost. One instance serves
// one document or one movement; rows are written inside the caller's
// transaction on the shared connection, under the company's write lock.

#include "ledger/modStockPosition.h"
#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class clsStockLedger {
public:
    clsStockLedger();
    ~clsStockLedger();
    clsStockLedger(const clsStockLedger&) = delete;
    clsStockLedger& operator=(const clsStockLedger&) = delete;

    // True at the first row (Product_Code, Quantity) whose Value is not 0.
    // Moves rs; needs the current stock of those products loaded.
    bool StockHasValue(ado::Recordset& rs);
    // True when at least one line moves stock under the movement type; leaves
    // that stock loaded.
    bool StockHasMoved(ado::Recordset& rs);
    // Loads the current stock of the document's counting lines (or, without
    // rs, of the lists set before) and returns it; null when both lists are empty.
    // The stock read under the lock earlier in the open transaction, for the
    // same type, warehouse and lists and with no row written since, is
    // returned as it stands rather than read again.
    ado::RecordsetPtr GetStock(ado::Recordset* rs = nullptr);
    // Appends the rows of a document (its lines; the screens pass a clone).
    void UpdateFromRs(ado::Recordset& rs);
    // Appends the rows of one movement of ProductCode (a transfer when
    // OtherWhId is set: issue from OtherWhId, then receipt into WarehouseId).
    void AddNew(Money QtyIn, Money QtyOut, Money ValueIn, Money ValueOut);
    // Quantity in WarehouseId less the quantity in picking there.
    Money InStock(const QString& ProductCode);
    // Quantity at the product's current WAC, to 2 decimals.
    Money Value(const QString& ProductCode, Money Quantity);
    void ForAllProducts();
    void ForAllWarehouses();
    // A clone of the current stock (own position and filter).
    ado::RecordsetPtr Clone() const;

    // Every change of type, product, product list or warehouse invalidates
    // the loaded stock for writing: the next write reads it again.
    void setMovementType(int32_t MoveType);
    void setCurrencyCode(const QString& CurrCode) { m_currencyCode = CurrCode; }
    void setOrderNumber(const QString& OrderNo) { m_orderNumber = OrderNo; }
    void setVoucherNumber(const QString& VoucherNo) { m_voucherNumber = VoucherNo; }
    void setDelNoteNumber(const QString& DelNoteNo) { m_delNoteNumber = DelNoteNo; }
    void setComments(const QString& Comment) { m_comments = Comment; }
    void setProductCode(const QString& ProdCode);
    void setWarehouseId(int32_t Warehouse);
    void setOtherWhId(int32_t Warehouse);
    bool StockAdjusted() const { return m_stockAdjusted; }

    // The lists the next current-stock query is built from.
    const QStringList& productList() const { return m_productList; }
    const QList<int32_t>& warehouseList() const { return m_warehouseList; }
    int32_t warehouseId() const { return m_warehouseId; }
    // The current-stock statement for the lists as they stand (Oracle dialect).
    QString currentStockQuery() const;
    // The stock is loaded, was read under the write lock in the open
    // transaction and nothing changed it since (no property, no row written).
    bool stockReadUnderLock() const;

    // Most codes one IN list of the current-stock query holds.
    static constexpr int MaxInListCodes = modStockPosition::MaxInListCodes;

    // Takes the company's write lock (the Control row) for the shared
    // connection's transaction unless this process already holds it there.
    // Raises when no transaction is active.
    static void LockForWriting();

private:
    struct Figures {
        Money qty;
        Money value;
        Money wac; // company figures only
    };

    // Appends one row and returns its home-currency value; homeValue, when
    // given, is that value as it stands (a transfer's receipt).
    Money WriteRow(const QString& product, Money QtyIn, Money QtyOut, Money ValueIn, Money ValueOut,
                   std::optional<Money> homeValue = std::nullopt);
    void OpenBatch();
    // Sends the rows written since the last send.
    void WriteBatch();
    void CloseBatch();
    // What one line of a document moves under the movement type; false when it does not count.
    struct LineMovement {
        Money qtyIn, qtyOut, valueIn, valueOut;
        int32_t warehouse = 0; // type 90: the line's own warehouse
    };
    bool ReadLine(ado::Recordset& rs, const QString& code, LineMovement& m);
    void ScanDocument(ado::Recordset& rs, bool listMode);
    void loadStock();
    void indexStock();
    void requireStock(const char* member) const;
    void ensureFreshStock(ado::Recordset* rs);
    bool stockCovers(ado::Recordset* rs);

    ado::RecordsetPtr m_rsBatch;
    // The batch's fields WriteRow sets, looked up by OpenBatch (valid while the batch is open).
    enum class BatchColumn {
        Id, Product, Type, QtyIn, ValueIn, QtyOut, ValueOut, StockQty, StockValue, Wac, Warehouse, WarehouseQty,
        WarehouseValue, OtherWarehouse, OrderNumber, VoucherNumber, DelNoteNumber, Comments, Company, UpdatedAt,
        UpdatedBy, Count
    };
    std::array<ado::Field*, size_t(BatchColumn::Count)> m_batchColumns{};
    ado::RecordsetPtr m_rsStock;
    // Quantities in picking per warehouse, loaded at the first InStock for it.
    QHash<int32_t, QHash<QString, Money>> m_picking;
    // The current stock indexed: latest row per product (company figures and
    // WAC), per (product, warehouse) (warehouse 0 is a warehouse too). Every
    // row written is carried into it, so the next row starts from it.
    QHash<QString, Figures> m_latest;
    QHash<QPair<QString, int32_t>, Figures> m_latestWh;
    // Whether a product is a service, as looked up since the stock was last
    // read afresh (a sales issue skips services).
    QHash<QString, bool> m_services;
    // What the loaded stock covers.
    QSet<QString> m_loadedProducts;
    QSet<int32_t> m_loadedWarehouses;

    int32_t m_movementType = 0;
    QString m_currencyCode;
    QString m_orderNumber;
    QString m_voucherNumber;
    QString m_delNoteNumber;
    QString m_comments;
    int32_t m_warehouseId = 0;
    int32_t m_otherWhId = 0;
    QString m_productCode;
    QStringList m_productList;
    QList<int32_t> m_warehouseList;
    bool m_requeryRates = false;
    bool m_stockAdjusted = false;
    bool m_valuesEntered = false;

    bool m_stockSet = false;
    // A row was written since the stock was read.
    bool m_written = false;
    // A property changed since the stock was loaded.
    bool m_stockStale = false;
    // Transaction (serial of the shared connection) the stock was read in; 0 outside one.
    quint64 m_stockTransaction = 0;
    // The stamp of the rows written in a transaction (its serial).
    QDateTime stampUnderLock();
    QDateTime m_stamp;
    quint64 m_stampTransaction = 0;
    // The type-90 scan built the warehouse list from the lines.
    bool m_linesWarehouseList = false;
};
