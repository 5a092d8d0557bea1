#pragma once

#include "core/MainWindowHost.h"

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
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
// The menus come from one table of items (name, caption, the form an item
// opens and how). Items keep the names of their control arrays
// ("mnuStockSub(9)"); an item whose screen is not available (modForms) is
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

    // --- Menus, status bar and kept list windows ---------------------------------
    // An item by its name: "mnuFilePrint", or a control array's item
    // "mnuStockSub(9)" (also as the array's name and index); a menu's own
    // item for a menu. Null for a name the menus do not have.
    QAction* MenuItem(const QString& name) const;
    QAction* MenuItem(const char* array, int index) const;
    // A menu or sub-menu by its name ("mnuStock", "mnuStockSub(10)").
    QMenu* Menu(const QString& name) const;
    // The per-warehouse items of mnuStockSub(10).
    const std::vector<QAction*>& StockCountItems() const { return mnuStockCount; }

    // The warehouse id an item's tag names; 0 when it names none.
    static int TagWarehouseId(const QAction* item);

    QWidget* StatusArea() const { return picStatus; }
    QLabel* StatusPanel(int index) const override;
    ZqProgress* ProgressBar() const { return zqprgStatus; }

    // The list window kept for a menu item ("mfDraft", "mfIntraSales", ...);
    // null while none is made.
    QWidget* KeptWindow(const QString& name) const;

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
    struct MenuRow;
    static const std::vector<MenuRow>& menuRows();
    const MenuRow* findRow(const QString& name) const;
    // Runs the command of a table item; false when the table has none for it
    // or it opened no window.
    bool runItem(const char* array, int index);
    QAction*& item(const char* array, int index);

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
    // The Window menu's arrangements inside the client area; the windows
    // they place are the visible ones not minimised, restored from maximised.
    QList<QMdiSubWindow*> arrangedWindows(QMdiArea::WindowOrder order);
    void tileWindows(bool oneAboveAnother);
    void cascadeWindows();
    QWidget* frontOrShared(const QString& FormName);
    void showKept(const QString& slot, const QString& FormName, const char* property, const QVariant& value);
    void unloadKept(QPointer<QMdiSubWindow> frame);
    void placePanels();
    void placeProgressBar();

    QMenu* mnuFile = nullptr;
    QAction* mnuFilePrint = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuStock = nullptr;
    QMenu* mnuWindow = nullptr;
    std::vector<QAction*> mnuStockCount;
    // Every item and menu by its name.
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QPointer<QWidget>> m_kept;

    QWidget* picStatus = nullptr;
    QLabel* c1elStatus[4] = {};
    ZqProgress* zqprgStatus = nullptr;

    QMdiArea* m_area = nullptr;
    // Holds the kept list windows while they are closed (not loaded).
    QWidget* m_keptHolder = nullptr;
    QMenu* m_stockCountMenu = nullptr;
    QList<QAction*> m_windowList;
    bool m_unloaded = false;
};
