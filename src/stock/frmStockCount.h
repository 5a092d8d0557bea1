#pragma once

// The stock count window: one warehouse of the company is counted in phases
// kept in the company's Control row (0 none, 1 waiting for orders in
// picking, 2 ready, 3 entering figures, 4 review). Starting freezes the book
// stock into Stock_Count; the figures are entered on the count sheet (a
// shaped recordset over the cached product list, saved in batches); applying
// writes the adjustments as type-100 ledger rows and a stock-value voucher in
// one transaction. One user of a company at a time holds the window.

#include "core/modAppPublic.h"
#include "platform/ado/Recordset.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class clsListGrid;
class clsStockLedger;
class FlexGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class Task;
class TasksSideBar;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class ZqLabel;
class ZqLine;

class frmStockCount : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(int Warehouse_Id READ Warehouse_Id WRITE setWarehouse_Id)
    Q_PROPERTY(QString Warehouse_Name READ Warehouse_Name WRITE setWarehouse_Name)
public:
    explicit frmStockCount(QWidget* parent = nullptr);
    ~frmStockCount() override;

    int Warehouse_Id() const { return m_warehouseId; }
    void setWarehouse_Id(int id) { m_warehouseId = id; }
    QString Warehouse_Name() const { return m_warehouseName; }
    void setWarehouse_Name(const QString& name) { m_warehouseName = name; }

    // Captions, the group list, the lock, then the sheet or the start panel;
    // false when the window closed itself (lock held, sheet not shown).
    bool LoadForm() override;
    // The first activation: the focus and the cursor.
    void Form_Activate();

    // One step of the count (0 texts, 1-2 start or re-check, 3 entry, 4
    // review, 5 apply, 6 cancel); true when carried out.
    bool MoveToPhase(int Step);
    bool LoadCountList(int Row = 0);
    void ShowPhaseState();
    // Takes (false) or releases (true) the one-user lock; true when this
    // window holds it afterwards (taking) or gave it back (releasing).
    bool SetCountLock(bool Release);

    int CountStatus() const { return mlngCountStatus; }
    bool IsLocked() const { return mblnLocked; }
    const ado::RecordsetPtr& StockCountSheet() const { return mrsStockCount; }
    QString VoucherNumber() const { return mstrVoucherNumber; }
    int SortCol() const { return mlngSortCol; }
    int SortOrder() const { return mlngSortOrder; }
    QColor BandColour() const { return mlngBandColour; }
    QColor BandKeyColour() const { return mlngBandKeyColour; }
    QStringList PanelTexts() const;
    // The title block of the export.
    std::vector<QStringList> ExportTitles() const;

    // The grid row of a product on the sheet (-1 when not shown).
    int RowOfProduct(const QString& code) const;
    // Runs before the stock-value voucher is written inside the apply
    // transaction; a hook that raises makes the posting fail (tests).
    static void SetPostingHook(std::function<void()> hook);

    FlexGrid* fgData() const { return m_grid; }
    clsListGrid* ListGrid() const { return m_listGrid; }
    ZqFormHeader* LDXFormHeader() const { return m_header; }
    TasksSideBar* tasksSideBar() const { return m_sideBar; }
    ZqDropdown* zqddGroup() const { return m_ddGroup; }
    ZqLabel* lblGroup() const { return m_lblGroup; }
    QCheckBox* chkStockOnly() const { return m_chkStockOnly; }
    QCheckBox* chkAdjustOnly() const { return m_chkAdjustOnly; }
    QPushButton* cmdExport() const { return m_cmdExport; }
    QPushButton* cmdRefresh() const { return m_cmdRefresh; }
    QPushButton* cmdClose() const { return m_cmdClose; }
    QPushButton* cmdBack() const { return m_cmdBack; }
    QPushButton* cmdNext() const { return m_cmdNext; }
    QWidget* picData() const { return m_picData; }
    ZqFrame* zqfraData() const { return m_frame; }

public slots:
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdRefresh_Click();
    void cmdClose_Click();
    void cmdExport_Click();
    void chkStockOnly_Click();
    void chkAdjustOnly_Click();
    void zqddGroup_Click(int Reason);
    void TaskClick(Task* task);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildControls();
    void SetCaptions();
    void fillGroups();
    void layoutControls();
    void sizeToMainArea();
    QString headerCaption() const;
    QString lgs(const char* key, const char* text) const;
    int askBox(const QString& prompt, int buttons);
    void failBox(const QString& prompt, const QString& description);

    // Engine.
    int ordersInPicking() const;
    void setStartTexts(int inPicking);
    void SaveCountStatus();
    void TakeStockSnapshot();
    int startCount(int step);
    bool applyCount();
    QString PostCountToLedger(clsStockLedger& ledger);
    void PostCountValues();
    void adoptRunningCount(int warehouse);
    QString holderText(int userId) const;

    // Sheet.
    void FormatCountGrid();
    bool saveSheet();
    bool hasFigure(int row) const;
    enum RowPaint { Layout, Highlight, Restore };
    void paintRow(int row, int how);
    void afterPhysicalEntry(int row);
    void moveToEntryCell(bool backwards, bool tab);
    void onBeforeEdit(int row, int col, bool& cancel);
    void onEditorShown(int row, int col);
    void onKeyPressEdit(int row, int col, int& key);
    void onKeyDownEdit(int row, int col, int& key, int shift);
    void onKeyDown(int& key, int shift);
    void onValidateEdit(int row, int col, bool& cancel);
    void onAfterEdit(int row, int col);
    void onAfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void onBeforeSort(int col, int& order);
    void onSortRequested();
    int col(int position) const; // grid column of a sheet position

    int m_warehouseId = 0;
    QString m_warehouseName;
    int mlngCountStatus = 0;
    ado::RecordsetPtr mrsStockCount;
    std::unique_ptr<clsStockLedger> mclsStockLedger;
    QString mstrVoucherNumber;
    bool mblnLocked = false;
    bool mblnActivated = false;
    int mlngSortCol = -1, mlngSortOrder = 1;
    QColor mlngBandColour, mlngBandKeyColour, m_readOnly, m_highlight;
    bool m_laidOut = false;
    bool m_shown = false;
    std::vector<int> m_widths;
    QString m_texts[4];

    ZqForm* LDXForm;
    ZqFormHeader* m_header;
    TasksSideBar* m_sideBar;
    ZqFrame* m_frame;
    ZqLabel* m_lblGroup;
    ZqDropdown* m_ddGroup;
    QCheckBox *m_chkStockOnly, *m_chkAdjustOnly;
    QPushButton *m_cmdExport, *m_cmdRefresh, *m_cmdClose, *m_cmdBack, *m_cmdNext;
    ZqLine* m_footerSep;
    QWidget* m_picData;
    QLabel* m_lblData[4];
    FlexGrid* m_grid;
    clsListGrid* m_listGrid;
};
