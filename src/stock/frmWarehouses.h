#pragma once

// Warehouses: the company's active warehouses, an in-place list-and-edit
// window over the cached "Warehouses_Active" (read again at every fill).
// A new warehouse is numbered over the whole table inside the save's
// transaction, under the table lock (SQLite: the write transaction).
// Warehouses are never removed: Delete sets the status to 2, refused for
// the company's only active warehouse, for one that holds stock now and for
// the warehouse of a running stock count; its checks and the status write
// run in one transaction under the company's write lock. Right 17 to change
// anything.

#include "masters/frmListEdit.h"

class QLabel;
class QLineEdit;

class frmWarehouses : public frmListEdit {
    Q_OBJECT
public:
    explicit frmWarehouses(QWidget* parent = nullptr);

    QLabel* lblWarehouse = nullptr;
    QLineEdit* txtWarehouse = nullptr;

    bool LoadForm() override;
    // The id a save that added a warehouse drew (0: none).
    int NewWarehouseId() const { return mlngNewId; }
    // The delete refusal of a warehouse now ("%1 cannot be deleted."), empty
    // when it may go: the only active one, holding stock (the latest ledger
    // row of any product there with a quantity), or being counted.
    QString DeleteRefusal(int warehouseId, const QString& name) const;
    // Whether the warehouse holds stock now (one query of its latest rows).
    static bool HoldsStock(int warehouseId);
    // That query: the count of the company's products whose latest row in
    // the warehouse has a quantity (by index); "?" the warehouse, then the company.
    static QString StockTestSQL();

protected:
    Caption Title() const override;
    int RightNumber() const override { return 17; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Warehouse_Id"); }
    bool NumericKey() const override { return true; }
    QString DefaultSort() const override { return QStringLiteral("[Warehouse_Name] Asc"); }
    std::vector<ListColumn> ListColumns() const override;
    std::vector<EntryControl> EntryControls() const override;
    std::vector<RequiredEntry> RequiredEntries() const override;
    void SaveToSource(const QString& field, QVariant& value, bool& cancel) override;
    bool CanDelete() override;
    void DeleteCurrentRow() override;
    void AfterSave() override;
    void AfterDelete() override;
    void ShowListFailure(int errNumber, const QString& description) override;
    int EntryPanelHeightTwips() const override { return 900; }
    bool RelayoutOnRefresh() const override { return true; }
    void GridLaidOut() override { FitColumn(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeToList();
    // The one column fills the list's width.
    void FitColumn();
    int CurrentId() const;
    QString CurrentName() const;

    int mlngNewId = 0;
};
