#pragma once

#include "core/MainWindowHost.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class ZqProgress;

// The main window: the MDI frame every screen opens in. Its load sets the
// company's session values, captions the window and builds the menus from
// the user's rights, the company's switches and the System Type; its menu
// commands open the screens with their window policies (a new window per
// document, the shared window of a form, or the window kept per list mode);
// its close refuses while a document is open or waits to be printed, and
// its unload ends the session.
//
// Menu items keep the names of their control arrays ("mnuStockSub(9)" is
// mnuStockSub[9]); an item whose screen is not available (modForms) is
// disabled.
class frmMDI : public QMainWindow, public MainWindowHost::IMainWindow {
    Q_OBJECT
public:
    explicit frmMDI(QWidget* parent = nullptr);
    ~frmMDI() override;

    // The program's icon (child windows without one take it).
    static QIcon ProgramIcon();

    // The factory the start-up registers (MainWindowHost::SetFactory).
    static MainWindowHost::IMainWindow* createForHost();

    QWidget* widget() override { return this; }
    void Load() override;
    void Show() override;

    QMdiArea* mdiArea() const { return m_area; }
    bool IsUnloaded() const { return m_unloaded; }

    // --- Menus ----------------------------------------------------------------
    QMenu* mnuFile = nullptr;
    QAction* mnuFilePrint = nullptr;
    QAction* mnuFileBar1 = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditSub[4] = {};
    QMenu* mnuSalesOrders = nullptr;
    QAction* mnuSalesOrdersSub[12] = {};
    QAction* mnuReturns[2] = {};
    QAction* mnuReturnsSub[3] = {};
    QAction* mnuIntrastat[2] = {};
    QAction* mnuIntrastatSub[4] = {}; // items 1 to 3
    QMenu* mnuPurchOrders = nullptr;
    QAction* mnuPurchOrdersSub[7] = {};
    QMenu* mnuStock = nullptr;
    QAction* mnuStockSub[13] = {};
    std::vector<QAction*> mnuStockCount; // the per-warehouse items of mnuStockSub(10)
    QMenu* mnuMasterData = nullptr;
    QAction* mnuMasterDataSub[2] = {};
    QAction* mnuMasterDataSubPick[2] = {};
    QAction* mnuMasterDataSubCust[2] = {};
    QAction* mnuMasterDataSubSupp[2] = {};
    QAction* mnuMasterDataSubBuyers[2] = {};
    QAction* mnuMasterDataSubWare[2] = {};
    QMenu* mnuAdministration = nullptr;
    QAction* mnuAdminSub[9] = {};
    QMenu* mnuWindow = nullptr;
    QAction* mnuWindowSub[2] = {};
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpSub[3] = {}; // item 2

    // The warehouse id an item's tag names; 0 when it names none.
    static int TagWarehouseId(const QAction* item);

    // --- Status bar -----------------------------------------------------------
    QWidget* picStatus = nullptr;
    QLabel* c1elStatus[4] = {};
    ZqProgress* zqprgStatus = nullptr;

    // --- The list windows kept per mode ---------------------------------------
    QPointer<QWidget> mfDraft, mfQuotation, mfOnHold, mfInPicking, mfEnquiry, mfDetailed;
    QPointer<QWidget> mfSalesStatistics, mfProducts;
    QPointer<QWidget> mfPODrafts, mfPOAuthorised, mfPOEnquiry, mfPODetailed;
    QPointer<QWidget> mfIntraSales, mfIntraReturns;

    // Prints an image of a window (the ask flag asks for the printer first);
    // false when the print was cancelled. Replaceable (tests).
    using PrintImageFunction = std::function<bool(QWidget* window, bool AskPrinter)>;
    static void SetPrintFormImage(PrintImageFunction function);

public slots:
    void mnuSalesOrdersSub_Click(int Index);
    void mnuPurchOrdersSub_Click(int Index);
    void mnuReturnsSub_Click(int Index);
    // The control library's trace hook: writes the line; returns empty text.
    QString TraceFromZqControls2(const QString& TraceString, float TimeTaken);

    // Menu events.
    void mnuFile_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuEdit_Click();
    void mnuEditSub_Click(int Index);
    void mnuIntrastatSub_Click(int Index);
    void mnuMasterDataSub_Click(int Index);
    void mnuMasterDataSubPick_Click(int Index);
    void mnuMasterDataSubCust_Click(int Index);
    void mnuMasterDataSubSupp_Click(int Index);
    void mnuMasterDataSubBuyers_Click(int Index);
    void mnuMasterDataSubWare_Click(int Index);
    void mnuStockSub_Click(int Index);
    void mnuStockCount_Click(int Index);
    void mnuAdminSub_Click(int Index);
    void mnuWindowSub_Click(int Index);
    void mnuHelpSub_Click(int Index);

public:
    // The closing check: Cancel is set when a document is open or waits to
    // be printed (with the message).
    void MDIForm_QueryUnload(bool& Cancel);
    // Ends the session (once).
    void MDIForm_Unload();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void loadCompanyValues();
    void setCaptions();
    void settleArchiveItem();
    void applyVisibilityRules();
    void setUpStockCountItems();
    QAction* addStockCountItem();
    void enableAvailableItems();
    void fillWindowList();
    QWidget* frontOrShared(const QString& FormName);
    QWidget* kept(QPointer<QWidget>& slot, const QString& FormName);
    void showKept(QPointer<QWidget>& slot, const QString& FormName, const char* property, const QVariant& value);
    void unloadKept(QPointer<QMdiSubWindow> frame);
    void placePanels();
    void placeProgressBar();

    QMdiArea* m_area = nullptr;
    // Holds the kept list windows while they are closed (not loaded).
    QWidget* m_keptHolder = nullptr;
    QMenu* m_stockCountMenu = nullptr;
    QMenu* m_returnsMenu = nullptr;
    QMenu* m_intrastatMenu = nullptr;
    QList<QAction*> m_windowList;
    // The form each item opens, for enabling by availability.
    std::vector<std::pair<QAction*, QString>> m_itemForms;
    bool m_unloaded = false;
};
