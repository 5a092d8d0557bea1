/*
 * Runs the main window around one table of menu rows, which drives building, captioning, enabling
 * and running the items. The constructor builds menus and status bar without session data; Load
 * needs the session and its database connection, because company values, rights and settings
 * decide what shows. A chosen item usually passes through runItem, which finds its row and opens a
 * new, shared or kept window in the MDI area. On closing, documents and child windows can refuse
 * first; then MDIForm_Unload ends the session, with m_unloaded keeping it to one run.
 */
#include "shell/frmMDI.h"

#include "shell/clsBusyPointer.h"
#include "shell/frmAbout2004.h"
#include "shell/modCutCopyPasteDelete.h"
#include "shell/modForms.h"
#include "shell/modSessionCompany.h"

#include "controls/widgets/ZqProgress.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXAccounts.h"
#include "core/modLDXRights.h"
#include "core/modLDXSettings.h"
#include "core/modQLANameAddress.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsCharTranslation.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"
#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <optional>

namespace {

using Twips::TwipsPerPixel;
// The layout constants are in twips and are divided by TwipsPerPixel where they are used. At 15
// twips to the pixel the bar is 21 pixels high and the panels start at 297, 120, 200 and 140
// pixels.
constexpr int StatusHeightTwips = 315;
constexpr int PanelWidthTwips[4] = {4455, 1800, 3000, 2100};
constexpr int PanelGapTwips = 30;
constexpr int MinimumHeightTwips = 6000;
// Marks the frame of a kept list window.
constexpr const char* KeptFrame = "ldxKeptFrame";

// Without a shared translation object the text comes back unchanged, so callers need no check of
// their own.
QString charTranslate(const QString& text)
{
    clsCharTranslation* translation = GetSharedCharTranslation();
    return translation ? translation->CharTranslateStr(text) : text;
}

// Gives null both when there is no area and when no child window is active; the Edit and Print
// commands rely on that to do nothing.
QWidget* activeChild(QMdiArea* area)
{
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

// A form inside the MDI area is activated through its frame, since the area tracks frames and not
// the forms in them. A form without such a frame is treated as a top-level window.
void bringToFront(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    form->raise();
    form->activateWindow();
}

// The window's image on one page of the chosen printer, scaled down to fit.
bool printWindowImage(QWidget* window, bool askPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter) {
        QPrintDialog dialog(&printer, window->window());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    const QPixmap image = window->grab();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // The grabbed pixels are taken as 96 to the inch. A window 960 pixels wide on a 1200 dpi
    // printer becomes 960 * 12.5 = 12000 dots, or 10 inches; if that exceeds the page, the image
    // shrinks with its proportions kept.
    QSize size = image.size() * (printer.resolution() / 96.0);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), size), image);
    return true;
}

// The function sits in a local static, so it is set up on first use and one replacement applies to
// the whole program.
frmMDI::PrintImageFunction& printImageFunction()
{
    static frmMDI::PrintImageFunction f = printWindowImage;
    return f;
}

} // namespace

QIcon frmMDI::ProgramIcon() { return MainWindowHost::ProgramIcon(); }

frmMDI::frmMDI(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMDI"));
    setWindowTitle(QStringLiteral("KVN"));
    setWindowIcon(ProgramIcon());
    m_area = new QMdiArea(this);
    m_area->setBackground(palette().brush(QPalette::Dark));
    // Each window keeps its own state: a pop-up or a small window activated
    // over a maximised one opens at its own size, and the maximised one stays.
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_area);
    // Hidden parent for kept list windows while they are closed. As a child of the main window it
    // also deletes them when the main window goes.
    m_keptHolder = new QWidget(this);
    m_keptHolder->hide();
    buildMenus();
    buildStatusBar();
}

frmMDI::~frmMDI()
{
    // The widget's own close in ~QWidget moves the focus: the menus are gone by then.
    disconnect(qApp, nullptr, this, nullptr);
    // The shared pointer is cleared only while it still names this window's area, so a newer main
    // window's area is left in place. MDIForm_Unload makes the same check; this one covers a
    // window destroyed without being closed.
    if (modAppPublic::MdiArea() == m_area)
        modAppPublic::SetMdiArea(nullptr);
}

MainWindowHost::IMainWindow* frmMDI::createForHost() { return new frmMDI(); }

// An empty function restores the built-in printing, so the stored function can be called without a
// check.
void frmMDI::SetPrintFormImage(PrintImageFunction function)
{
    printImageFunction() = function ? std::move(function) : PrintImageFunction(printWindowImage);
}

// --- The menu table ------------------------------------------------------------------

namespace {

// A Menu row becomes a QMenu and is entered in both maps, while Item and Separator rows are
// entered among the items alone.
enum class Kind : quint8 { Menu, Item, Separator };

// What an item's command does with its form.
enum class Opens : quint8 {
    Nothing,       // the array's command handles it
    NewForm,       // a new window per choice
    NewSalesOrder, // a new window, at most the allowed number open
    Shared,        // the form's shared window
    FrontOrShared, // a visible window (or its pop-up) to the front, else the shared one
    Kept,          // the list window kept for the item, with its mode property
    StockCount,    // the shared count window for the item's warehouse
};

// Builds the key used by the item and menu maps: ("mnuStockSub", 10) gives "mnuStockSub(10)", and
// an index of -1 gives the bare name.
QString indexed(const char* array, int index)
{
    return index < 0 ? QString::fromLatin1(array) : QString::fromLatin1(array) + u'(' + QString::number(index) + u')';
}

} // namespace

// One line of the menu table. The rows are filled by position, so a new field belongs at the end,
// or every row that sets a later field has to be changed with it.
struct frmMDI::MenuRow {
    const char* parent; // the menu the row is in; nullptr: the menu bar
    const char* name;   // the item's name, or its control array's
    int index;          // the index in its control array; -1 for a single item
    Kind kind;
    // The caption: language key and English text; no key: the English text
    // as it stands; neither: captioned elsewhere.
    const char* key = nullptr;
    const char* english = nullptr;
    // The form name serves twice: enableAvailableItems greys the item when the form is not
    // available, and runItem opens it.
    const char* form = nullptr; // what the item opens and is enabled by
    Opens opens = Opens::Nothing;
    const char* kept = nullptr;     // Kept: the window's slot
    const char* property = nullptr; // Kept: the mode property and its value
    QVariant value = {};
    bool pointerWhileShowing = false; // the busy pointer around the showing only, not the whole command
    // Passed to the language lookup with the caption, for example the ellipsis after Print.
    int suffix = tsNone;
    // A combined Qt key code; 0 means no shortcut.
    int shortcut = 0;
};

// The table is built once and its order is the order on screen. A menu's row must stand before the
// rows inside it, because buildMenus looks up each parent among the menus it has already made.
const std::vector<frmMDI::MenuRow>& frmMDI::menuRows()
{
    using K = Kind;
    using O = Opens;
    const char* sales = "mnuSalesOrders";
    const char* purch = "mnuPurchOrders";
    const char* stock = "mnuStock";
    const char* master = "mnuMasterData";
    const char* admin = "mnuAdministration";
    // A sub-menu is named as a parent by its indexed key, so this text has to match the array name
    // and index of the row that creates it.
    const char* returns = "mnuReturns(1)";
    const char* intrastat = "mnuIntrastat(1)";
    const char* salesList = "frmSalesOrderEnquiry";
    const char* poList = "frmPOEnquiry";
    static const std::vector<MenuRow> rows = {
        {nullptr, "mnuFile", -1, K::Menu, "mnuFile", "&File"},
        {"mnuFile", "mnuFilePrint", -1, K::Item, "mnuFilePrint", "&Print", nullptr, O::Nothing, nullptr, nullptr, {}, false, tsEllipsis},
        {"mnuFile", "mnuFileBar1", -1, K::Separator},
        {"mnuFile", "mnuFileExit", -1, K::Item, "mnuFileExit", "E&xit"},

        {nullptr, "mnuEdit", -1, K::Menu, "mnuEdit", "&Edit"},
        {"mnuEdit", "mnuEditSub", 0, K::Item, "mnuEditCut", "Cu&t", nullptr, O::Nothing, nullptr, nullptr, {}, false, tsNone, (Qt::CTRL | Qt::Key_X).toCombined()},
        {"mnuEdit", "mnuEditSub", 1, K::Item, "mnuEditCopy", "&Copy", nullptr, O::Nothing, nullptr, nullptr, {}, false, tsNone, (Qt::CTRL | Qt::Key_C).toCombined()},
        {"mnuEdit", "mnuEditSub", 2, K::Item, "mnuEditPaste", "&Paste", nullptr, O::Nothing, nullptr, nullptr, {}, false, tsNone, (Qt::CTRL | Qt::Key_V).toCombined()},
        {"mnuEdit", "mnuEditSub", 3, K::Item, "mnuEditDelete", "&Delete"},

        {nullptr, sales, -1, K::Menu, "mnu0060", "&Sales"},
        {sales, "mnuSalesOrdersSub", 0, K::Item, "mnu0010", "&Orders", "frmSalesOrders", O::NewSalesOrder},
        {sales, "mnuSalesOrdersSub", 1, K::Separator},
        {sales, "mnuSalesOrdersSub", 2, K::Item, "mnu0072", "&Draft Orders", salesList, O::Kept, "mfDraft", "OrderMenu", 2},
        {sales, "mnuSalesOrdersSub", 3, K::Item, "mnu0075", "&Quotations", salesList, O::Kept, "mfQuotation", "OrderMenu", 8},
        {sales, "mnuSalesOrdersSub", 4, K::Item, "mnu0013", "Orders On &Hold", salesList, O::Kept, "mfOnHold", "OrderMenu", 3},
        {sales, "mnuSalesOrdersSub", 5, K::Item, "mnu0015", "Orders In &Picking", salesList, O::Kept, "mfInPicking", "OrderMenu", 4},
        {sales, "mnuSalesOrdersSub", 6, K::Separator},
        {sales, "mnuSalesOrdersSub", 7, K::Item, "mnu0012", "En&quiry", salesList, O::Kept, "mfEnquiry", "OrderMenu", 6},
        {sales, "mnuSalesOrdersSub", 8, K::Item, "mnu0014", "De&tail Enquiry", salesList, O::Kept, "mfDetailed", "OrderMenu", 7},
        {sales, "mnuSalesOrdersSub", 9, K::Separator},
        {sales, "mnuSalesOrdersSub", 10, K::Item, "mnu0074", "Sales Statistics", "frmSalesStatistics", O::Kept, "mfSalesStatistics"},
        {sales, "mnuSalesOrdersSub", 11, K::Item, "mnu0017", "Prod&uct Sales Analysis", "frmProductSalesEnquiry", O::Kept, "mfProducts"},
        {sales, "mnuReturns", 0, K::Separator},
        {sales, "mnuReturns", 1, K::Menu, "mnu0050", "&Returns"},
        {returns, "mnuReturnsSub", 0, K::Item, "mnu0051", "&New", "frmSalesReturns", O::NewForm},
        {returns, "mnuReturnsSub", 1, K::Separator},
        {returns, "mnuReturnsSub", 2, K::Item, "mnu0052", "En&quiry", "frmReturnsEnquiry", O::Shared},
        {sales, "mnuIntrastat", 0, K::Separator},
        {sales, "mnuIntrastat", 1, K::Menu, "mnu0016", "&Intrastat"},
        {intrastat, "mnuIntrastatSub", 1, K::Item, "mnu0060", "&Sales", "frmIntrastat", O::Kept, "mfIntraSales", "ForSales", true},
        {intrastat, "mnuIntrastatSub", 2, K::Separator},
        {intrastat, "mnuIntrastatSub", 3, K::Item, "mnu0050", "&Returns", "frmIntrastat", O::Kept, "mfIntraReturns", "ForSales", false},

        {nullptr, purch, -1, K::Menu, "mnu0070", "&Purchases"},
        {purch, "mnuPurchOrdersSub", 0, K::Item, "mnu0010", "&Orders", "frmPurchOrders", O::NewForm},
        {purch, "mnuPurchOrdersSub", 1, K::Separator},
        {purch, "mnuPurchOrdersSub", 2, K::Item, "mnu0072", "&Draft Orders", poList, O::Kept, "mfPODrafts", "OrderMenu", 2},
        {purch, "mnuPurchOrdersSub", 3, K::Item, "mnu0073", "A&waiting Fulfilment", poList, O::Kept, "mfPOAuthorised", "OrderMenu", 4},
        {purch, "mnuPurchOrdersSub", 4, K::Separator},
        {purch, "mnuPurchOrdersSub", 5, K::Item, "mnu0012", "En&quiry", poList, O::Kept, "mfPOEnquiry", "OrderMenu", 5},
        {purch, "mnuPurchOrdersSub", 6, K::Item, "mnu0014", "De&tail Enquiry", poList, O::Kept, "mfPODetailed", "OrderMenu", 6},

        {nullptr, stock, -1, K::Menu, "mnu0020", "S&tock"},
        {stock, "mnuStockSub", 0, K::Item, "mnu0023", "Stock &Balances", "frmStockBalances", O::FrontOrShared},
        {stock, "mnuStockSub", 1, K::Item, "mnu0024", "Stock &Ledger", "frmStockLedger", O::Shared},
        {stock, "mnuStockSub", 2, K::Separator},
        {stock, "mnuStockSub", 3, K::Item, "mnu0025", "Add Stock &Movement", "frmStockMovement", O::Shared},
        {stock, "mnuStockSub", 4, K::Item, "mnu0028", "Stock Movement &Enquiry", "frmStockEnquiry", O::Shared},
        {stock, "mnuStockSub", 5, K::Separator},
        {stock, "mnuStockSub", 6, K::Item, "mnu0026", "Stock &Quantities", "frmStockQuantities", O::Shared},
        {stock, "mnuStockSub", 7, K::Item, "mnu0027", "Stock Buying &Advice", "frmStockAdvice", O::Shared},
        {stock, "mnuStockSub", 8, K::Separator},
        {stock, "mnuStockSub", 9, K::Item, "mnu0022", "Stock &Count", "frmStockCount", O::StockCount},
        {stock, "mnuStockSub", 10, K::Menu, "mnu0022", "Stock &Count"},
        {stock, "mnuStockSub", 11, K::Separator},
        // Captioned with the archive check.
        {stock, "mnuStockSub", 12, K::Item, nullptr, nullptr, "frmStockAdjustmentsArchive", O::Shared},

        {nullptr, master, -1, K::Menu, "mnu0030", "&Master Data"},
        {master, "mnuMasterDataSub", 0, K::Item, "mnu0031", "Product &Groups", "frmProductGroups", O::FrontOrShared},
        {master, "mnuMasterDataSub", 1, K::Item, "mnu0032", "&Products", "frmProducts", O::FrontOrShared},
        {master, "mnuMasterDataSubPick", 0, K::Separator},
        {master, "mnuMasterDataSubPick", 1, K::Item, "LitPickGroups", "Pick Groups", "frmPickGroups", O::Shared, nullptr, nullptr, {}, true},
        {master, "mnuMasterDataSubCust", 0, K::Separator},
        {master, "mnuMasterDataSubCust", 1, K::Item, "mnu0033", "&Customers", "frmCustomerData", O::FrontOrShared, nullptr, nullptr, {}, true},
        // Suppliers and Our Buyers follow Customers without separators of their own.
        {master, "mnuMasterDataSubSupp", 1, K::Item, "mnu0034", "&Suppliers", "frmSuppliers", O::FrontOrShared, nullptr, nullptr, {}, true},
        {master, "mnuMasterDataSubBuyers", 1, K::Item, "mnu0035", "Our &Buyers", "frmPOBuyers", O::FrontOrShared, nullptr, nullptr, {}, true},
        {master, "mnuMasterDataSubWare", 0, K::Separator},
        {master, "mnuMasterDataSubWare", 1, K::Item, "mnu0036", "&Warehouses", "frmWarehouses", O::Shared, nullptr, nullptr, {}, true},

        {nullptr, admin, -1, K::Menu, "mnu0040", "&Administration"},
        {admin, "mnuAdminSub", 0, K::Item, "mnu0041", "&Control Parameters", "frmControlParameters", O::Shared},
        {admin, "mnuAdminSub", 1, K::Separator},
        {admin, "mnuAdminSub", 2, K::Item, "mnu0042", "&Freight Charges", "frmFreightCharges", O::Shared},
        {admin, "mnuAdminSub", 3, K::Separator},
        {admin, "mnuAdminSub", 4, K::Item, "mnu0043", "&Document Destinations", "frmReportDest", O::Shared},
        {admin, "mnuAdminSub", 5, K::Separator},
        {admin, "mnuAdminSub", 6, K::Item, "mnu0044", "&Sales Price Bands", "frmProductPriceBands", O::Shared},
        {admin, "mnuAdminSub", 7, K::Separator},
        {admin, "mnuAdminSub", 8, K::Item, "mnu0045", "&User Security", "frmUserSecurity", O::Shared},

        {nullptr, "mnuWindow", -1, K::Menu, "mnuWindow", "&Window"},
        {"mnuWindow", "mnuWindowSub", 0, K::Item, "mnuWindowCascade", "&Cascade"},
        {"mnuWindow", "mnuWindowSub", 1, K::Item, "mnuWindowArrange", "&Arrange Icons"},

        {nullptr, "mnuHelp", -1, K::Menu, "mnuHelp", "&Help"},
        // Captioned with the program's title.
        {"mnuHelp", "mnuHelpSub", 2, K::Item},
    };
    return rows;
}

// Compares the built key of each row in turn, and gives null for a name that is not in the table;
// runItem depends on that for unknown indexes.
const frmMDI::MenuRow* frmMDI::findRow(const QString& name) const
{
    for (const MenuRow& row : menuRows())
        if (indexed(row.name, row.index) == name)
            return &row;
    return nullptr;
}

QAction* frmMDI::MenuItem(const QString& name) const { return m_items.value(name); }

// An unknown name gives null here, whereas the private item() asserts that the name exists.
QAction* frmMDI::MenuItem(const char* array, int index) const { return m_items.value(indexed(array, index)); }

QMenu* frmMDI::Menu(const QString& name) const { return m_menus.value(name); }

QLabel* frmMDI::StatusPanel(int index) const { return index >= 0 && index < 4 ? c1elStatus[index] : nullptr; }

// Null when the slot was never used or its window has since been deleted, as the map holds guarded
// pointers.
QWidget* frmMDI::KeptWindow(const QString& name) const { return m_kept.value(name).data(); }

// Returns a reference into m_items, so it should not be held across an insertion. buildMenus makes
// all the insertions, and the later callers use the reference at once.
QAction*& frmMDI::item(const char* array, int index)
{
    // Only names of the table are asked for.
    const auto it = m_items.find(indexed(array, index));
    Q_ASSERT(it != m_items.end());
    return *it;
}

void frmMDI::buildMenus()
{
    QMenuBar* bar = menuBar();
    // First pass: creates the menus, items and separators, still without captions, since the
    // language texts are set by Load. Rows without a parent go to the menu bar and have to be
    // menus, because the other kinds are added through the parent.
    for (const MenuRow& row : menuRows()) {
        const QString name = indexed(row.name, row.index);
        QMenu* parent = row.parent ? m_menus.value(QString::fromLatin1(row.parent)) : nullptr;
        QAction* action = nullptr;
        if (row.kind == Kind::Menu) {
            QMenu* menu = parent ? parent->addMenu(QString()) : bar->addMenu(QString());
            menu->setObjectName(name);
            m_menus.insert(name, menu);
            // The menu's own action is stored under the same name, so a whole menu can be hidden
            // or captioned with item() like a single entry.
            action = menu->menuAction();
        } else {
            action = row.kind == Kind::Separator ? parent->addSeparator() : parent->addAction(QString());
            if (row.shortcut)
                action->setShortcut(QKeySequence(row.shortcut));
        }
        action->setObjectName(name);
        m_items.insert(name, action);
    }

    // Each item of an array calls its array's command with the item's index.
    struct Command {
        const char* array;
        // A pointer to the member that receives the index; an array missing from the list below
        // gets no click handler.
        void (frmMDI::*command)(int);
    };
    static const Command commands[] = {
        {"mnuEditSub", &frmMDI::mnuEditSub_Click},
        {"mnuSalesOrdersSub", &frmMDI::mnuSalesOrdersSub_Click},
        {"mnuReturnsSub", &frmMDI::mnuReturnsSub_Click},
        {"mnuIntrastatSub", &frmMDI::mnuIntrastatSub_Click},
        {"mnuPurchOrdersSub", &frmMDI::mnuPurchOrdersSub_Click},
        {"mnuStockSub", &frmMDI::mnuStockSub_Click},
        {"mnuMasterDataSub", &frmMDI::mnuMasterDataSub_Click},
        {"mnuMasterDataSubPick", &frmMDI::mnuMasterDataSubPick_Click},
        {"mnuMasterDataSubCust", &frmMDI::mnuMasterDataSubCust_Click},
        {"mnuMasterDataSubSupp", &frmMDI::mnuMasterDataSubSupp_Click},
        {"mnuMasterDataSubBuyers", &frmMDI::mnuMasterDataSubBuyers_Click},
        {"mnuMasterDataSubWare", &frmMDI::mnuMasterDataSubWare_Click},
        {"mnuAdminSub", &frmMDI::mnuAdminSub_Click},
        {"mnuWindowSub", &frmMDI::mnuWindowSub_Click},
        {"mnuHelpSub", &frmMDI::mnuHelpSub_Click},
    };
    for (const MenuRow& row : menuRows()) {
        // Single items, with index -1, are connected one by one further down. Menus and separators
        // have no command.
        if (row.kind != Kind::Item || row.index < 0)
            continue;
        for (const Command& c : commands)
            if (qstrcmp(c.array, row.name) == 0)
                connect(m_items.value(indexed(row.name, row.index)), &QAction::triggered, this,
                        [this, command = c.command, i = row.index] { (this->*command)(i); });
    }

    mnuFile = Menu(QStringLiteral("mnuFile"));
    mnuFilePrint = MenuItem(QStringLiteral("mnuFilePrint"));
    mnuEdit = Menu(QStringLiteral("mnuEdit"));
    mnuStock = Menu(QStringLiteral("mnuStock"));
    mnuWindow = Menu(QStringLiteral("mnuWindow"));
    m_stockCountMenu = Menu(QStringLiteral("mnuStockSub(10)"));
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMDI::mnuFile_Click);
    connect(mnuFilePrint, &QAction::triggered, this, &frmMDI::mnuFilePrint_Click);
    connect(MenuItem(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &frmMDI::mnuFileExit_Click);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMDI::mnuEdit_Click);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMDI::fillWindowList);
    // The handler for index 10 refreshes the warehouse items each time the sub-menu opens, so a
    // count started meanwhile is taken into account.
    connect(m_stockCountMenu, &QMenu::aboutToShow, this, [this] { mnuStockSub_Click(10); });
    // Hidden until setUpStockCountItems finds several warehouses to choose from. One item is made
    // in advance, so the sub-menu has an entry from the start.
    item("mnuStockSub", 10)->setVisible(false);
    addStockCountItem();
}

// The new item's index is the current length of mnuStockCount and is captured by its click
// handler. Items must therefore be appended and never removed or reordered, or a click would pick
// another warehouse.
QAction* frmMDI::addStockCountItem()
{
    const int index = int(mnuStockCount.size());
    QAction* added = m_stockCountMenu->addAction(QString());
    added->setObjectName(indexed("mnuStockCount", index));
    connect(added, &QAction::triggered, this, [this, index] { mnuStockCount_Click(index); });
    mnuStockCount.push_back(added);
    return added;
}

void frmMDI::buildStatusBar()
{
    const int height = StatusHeightTwips / TwipsPerPixel;
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: 0px; }"));
    setStatusBar(bar);

    picStatus = new QWidget(bar);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->setFixedHeight(height);
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(picStatus);
        panel->setObjectName(indexed("c1elStatus", i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A starting size; placePanels sets the real positions as soon as picStatus is resized.
        panel->setGeometry(0, 0, PanelWidthTwips[i] / TwipsPerPixel, height);
        c1elStatus[i] = panel;
    }
    // Two filters form a chain: a resize of picStatus places the panels, and the resulting resize
    // of panel 0 places the progress bar inside it.
    picStatus->installEventFilter(this);
    bar->addWidget(picStatus, 1);

    zqprgStatus = new ZqProgress(c1elStatus[0]);
    zqprgStatus->setObjectName(QStringLiteral("zqprgStatus"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    zqprgStatus->setFont(font);
    zqprgStatus->setValue(100);
    zqprgStatus->setGeometry(1, 1, 3435 / TwipsPerPixel, 285 / TwipsPerPixel);
    zqprgStatus->hide();
    c1elStatus[0]->installEventFilter(this);
}

bool frmMDI::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the close request before the window has handled it, so whether it will
    // succeed is not yet known. The zero timer defers the check to the next turn of the event
    // loop, and the guarded pointer covers a frame deleted in between. The cast holds because
    // showKept sets this property on MDI frames.
    if (event->type() == QEvent::Close && watched->property(KeptFrame).toBool()) {
        // Settled once the close has run.
        QTimer::singleShot(0, this, [this, frame = QPointer<QMdiSubWindow>(static_cast<QMdiSubWindow*>(watched))] {
            unloadKept(frame);
        });
    } else if (watched == picStatus && event->type() == QEvent::Resize)
        placePanels();
    else if (watched == c1elStatus[0] && event->type() == QEvent::Resize)
        placeProgressBar();
    // The filter watches without consuming: the event still reaches the widget.
    return QMainWindow::eventFilter(watched, event);
}

void frmMDI::placePanels()
{
    // Panels 1 to 3 keep their widths at the right; panel 0 (the status text)
    // takes the rest of the bar.
    const int gap = PanelGapTwips / TwipsPerPixel;
    const int height = picStatus->height();
    // Works from the right edge inwards. On a bar 1000 pixels wide, panel 3 starts at 860, panel 2
    // at 658 and panel 1 at 536, with gaps of 2, which leaves 534 pixels for panel 0.
    int right = picStatus->width();
    for (int i = 3; i >= 1; --i) {
        const int width = PanelWidthTwips[i] / TwipsPerPixel;
        c1elStatus[i]->setGeometry(right - width, 0, width, height);
        right -= width + gap;
    }
    // On a narrow bar the remainder can be negative; panel 0 then gets width 0.
    c1elStatus[0]->setGeometry(0, 0, std::max(0, right), height);
}

void frmMDI::placeProgressBar()
{
    // 15 twips in from each edge of panel 0.
    const int inset = 15 / TwipsPerPixel;
    const QSize panel = c1elStatus[0]->size();
    zqprgStatus->setGeometry(inset, inset, panel.width() - 2 * inset, panel.height() - 2 * inset);
}

// --- Load ---------------------------------------------------------------------------

void frmMDI::Load()
{
    const QString title = modAppPublic::ProgramTitle();
    // The area is published first, so that shared code that asks for it finds this window's area
    // during the rest of the loading.
    modAppPublic::SetMdiArea(m_area);
    modAppPublic::RestoreWindowPosition(this, title);
    // Comes before the title, which shows the company name that this call stores in the session.
    loadCompanyValues();
    setWindowTitle(title + QStringLiteral(" - ") + modSession::SessionCompany() + u' '
                   + modSession::SessionCompanyName());
    setCaptions();
    // The item's visibility depends on the database and not on rights, so it is settled apart from
    // the rules that follow. Captions, visibility and enabling are three separate steps: a hidden
    // item may still be enabled.
    settleArchiveItem();
    applyVisibilityRules();
    enableAvailableItems();
    // The Edit items follow the focused control, so that their shortcuts
    // act only where the command is available.
    mnuEdit_Click();
    // Focus changes still arrive while the window is being torn down; after the unload they are
    // ignored.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (!m_unloaded)
            mnuEdit_Click();
    });
}

void frmMDI::Show()
{
    show();
    raise();
    activateWindow();
}

// Copies the company record into the session-wide values that other windows read. Null columns
// become empty strings, and the name, address and postcode pass through the character translation.
void frmMDI::loadCompanyValues()
{
    const ado::RecordsetPtr company = modLDX::GetCompany();
    auto text = [&](const char* column) { return modDatabase::NullToString(company->Fields(QString::fromLatin1(column)).Value()); };
    modSessionCompany::SetCompanyVATRegNo(modLDX::FormatVATRegNo(text("VAT_Reg_No")));
    std::array<QString, 7> lines;
    modSessionCompany::SetCompanyAddress(modQLANameAddress::SplitNameAddress(
        charTranslate(text("Name_Address")), QVariant(), charTranslate(text("Postcode")), lines, QStringLiteral(":")));
    modSessionCompany::SetCompanyCountry(text("Country"));
    modSession::SetSessionCompanyName(text("Account_Name"));
}

void frmMDI::setCaptions()
{
    // Rows without an English text are skipped, and those items get their captions elsewhere: the
    // archive item in settleArchiveItem and the About item below.
    for (const MenuRow& row : menuRows()) {
        if (row.kind == Kind::Separator || !row.english)
            continue;
        const QString english = QString::fromUtf8(row.english);
        const QString text = row.key ? lgs(QString::fromLatin1(row.key), english, row.suffix) : english;
        if (row.kind == Kind::Menu)
            m_menus.value(indexed(row.name, row.index))->setTitle(text);
        else
            item(row.name, row.index)->setText(text);
    }
    item("mnuHelpSub", 2)->setText(lgs(QStringLiteral("mnuHelpAbout"), QStringLiteral("&About")) + u' '
                                   + modAppPublic::ProgramTitle());
}

// Shows the archive of stock adjustments only where there is something in it. It asks the
// catalogue for the table first, because counting rows in a table that does not exist would fail.
void frmMDI::settleArchiveItem()
{
    const QString exists = modDatabase::IsSQLServer()
                               ? QStringLiteral("Select Count(*) from sys.objects Where name = 'STOCK_ADJUSTMENTS'")
                               : QStringLiteral("Select Count(*) from User_Tables Where Table_Name = 'STOCK_ADJUSTMENTS'");
    bool visible = modDatabase::NullToLong(modDatabase::DBGetField(exists)) != 0;
    if (visible) {
        // The second query counts this company's rows alone; a table filled by other companies
        // leaves the item hidden. The company is passed as a parameter and not built into the
        // text.
        visible = modDatabase::NullToLong(modDatabase::DBGetField(
                      QStringLiteral("Select Count(*) from ") + modDatabase::OwnSchema()
                          + QStringLiteral(".Stock_Adjustments Where Company = ?"),
                      {modSession::SessionCompany()}))
                  != 0;
        item("mnuStockSub", 12)->setText(lgs(QStringLiteral("mnu0021"), QStringLiteral("Movements")) + QStringLiteral(" - ")
                                 + lgs(QStringLiteral("LitArchive"), QStringLiteral("Archive")));
    }
    item("mnuStockSub", 12)->setVisible(visible);
    // Item 11 is the separator above the archive item and has to follow it, or the menu would end
    // in a line.
    item("mnuStockSub", 11)->setVisible(visible);
}

// Applies the rules in order, mostly by hiding items that start out visible. The two early returns
// matter: whatever stands below them is skipped for a system without stock or a user who may not
// count, so a rule for another menu belongs above them.
void frmMDI::applyVisibilityRules()
{
    using modLDX::GetApplicationSetting;
    using modLDX::UserHasRight;
    const bool picking = GetApplicationSetting(QStringLiteral("Picking Enabled"));
    const bool warehouses = GetApplicationSetting(QStringLiteral("Warehouses Enabled"));
    const int systemType = modLDX::GetSystemType();

    if (UserHasRight(1) && !picking) // a
        item("mnuSalesOrdersSub", 5)->setVisible(false);
    // Without this right the order entry and work lists go, together with their separators. Items
    // 7 to 11, the enquiries and statistics, stay.
    if (!UserHasRight(1)) // b
        for (int i = 0; i <= 6; ++i)
            item("mnuSalesOrdersSub", i)->setVisible(false);
    if (!UserHasRight(2)) { // c
        // The separator goes with its sub-menu; hiding the sub-menu takes the items in it out of
        // reach as well.
        item("mnuReturnsSub", 0)->setVisible(false);
        item("mnuReturnsSub", 1)->setVisible(false);
    }
    // Both the right and being a registered buyer are needed. Otherwise items 0 to 4 are hidden,
    // which leaves the two enquiries.
    if (!UserHasRight(5) || !modLDX::IsPOBuyer()) // d
        for (int i = 0; i <= 4; ++i)
            item("mnuPurchOrdersSub", i)->setVisible(false);
    if (!UserHasRight(21)) { // e
        item("mnuAdminSub", 7)->setVisible(false);
        item("mnuAdminSub", 8)->setVisible(false);
    }
    // Index 0 is the separator and index 1 the item, so each pair appears or disappears together.
    for (int i = 0; i < 2; ++i) {
        item("mnuMasterDataSubPick", i)->setVisible(picking); // f
        item("mnuMasterDataSubWare", i)->setVisible(warehouses); // g
    }
    // Index -1 addresses the top-level menu itself, so the whole Purchases menu appears or goes
    // regardless of the items hidden in it above.
    item("mnuPurchOrders", -1)->setVisible(systemType == 2); // h
    item("mnuMasterDataSubSupp", 1)->setVisible(systemType == 2);
    item("mnuMasterDataSubBuyers", 1)->setVisible(systemType == 2);
    item("mnuStockSub", 6)->setVisible(picking || systemType == 2); // i
    item("mnuStockSub", 7)->setVisible(systemType == 2);
    // The separator stays while at least one of the two items below it is visible, so this line
    // has to follow the two that settle them.
    item("mnuStockSub", 5)->setVisible(item("mnuStockSub", 6)->isVisible() || item("mnuStockSub", 7)->isVisible());
    if (systemType == 1) { // j
        item("mnuStock", -1)->setVisible(false);
        // With the Stock menu gone, the remaining rules, which deal with its items, have nothing
        // left to settle.
        return;
    }
    item("mnuStock", -1)->setVisible(true); // k
    if (!UserHasRight(8)) // l
        item("mnuStockSub", 3)->setVisible(false);
    if (!GetApplicationSetting(QStringLiteral("Stock Count Enabled")) || !UserHasRight(10)) { // m
        // Covers the separator and both forms of Stock Count, the single item and the sub-menu.
        for (int i = 8; i <= 10; ++i)
            item("mnuStockSub", i)->setVisible(false);
        return;
    }
    setUpStockCountItems(); // n
}

// Chooses between the single Stock Count item and the sub-menu, from the number of active
// warehouses. One active warehouse, or warehouses switched off, gives the single item; several
// give one entry each.
void frmMDI::setUpStockCountItems()
{
    const ado::RecordsetPtr rs =
        modGetRS::GetRS(QStringLiteral("Warehouses"), false, false, ado::adLockBatchOptimistic, modSession::SessionCompany());
    rs->setFilter(QStringLiteral("Status = 1"));
    rs->setSort(QStringLiteral("Warehouse_Id"));
    const int active = rs->RecordCount();
    if (active == 0) {
        // Nothing to count: the count items stay hidden.
        for (int i = 8; i <= 10; ++i)
            item("mnuStockSub", i)->setVisible(false);
        return;
    }
    rs->MoveFirst();
    if (modLDX::GetApplicationSetting(QStringLiteral("Warehouses Enabled")) && active != 1) {
        item("mnuStockSub", 9)->setVisible(false);
        item("mnuStockSub", 10)->setVisible(true);
        // Sorted by name for the menu. Changing the sort is followed by MoveFirst so that the loop
        // starts at the first name.
        rs->setSort(QStringLiteral("Warehouse_Name"));
        rs->MoveFirst();
        for (int n = 0; !rs->Eof(); ++n, rs->MoveNext()) {
            // Items that already exist are reused and more are added as needed; with three
            // warehouses the item made in buildMenus takes the first and two are created.
            QAction* item = n < int(mnuStockCount.size()) ? mnuStockCount[n] : addStockCountItem();
            item->setText(charTranslate(modDatabase::NullToString(rs->Fields(QStringLiteral("Warehouse_Name")).Value())));
            // The id travels as text in the item's data, where TagWarehouseId reads it back when
            // the item is chosen.
            item->setData(QString::number(modDatabase::NullToLong(rs->Fields(QStringLiteral("Warehouse_Id")).Value())));
        }
        return;
    }
    // The recordset is still sorted by Warehouse_Id and stands on its first row, so with
    // warehouses switched off the lowest active id is used.
    item("mnuStockSub", 9)->setData(QString::number(modDatabase::NullToLong(rs->Fields(QStringLiteral("Warehouse_Id")).Value())));
}

void frmMDI::enableAvailableItems()
{
    // Items without a form, such as those of the Edit and Window menus, are not touched here.
    for (const MenuRow& row : menuRows())
        if (row.form && row.kind == Kind::Item)
            item(row.name, row.index)->setEnabled(modForms::IsFormAvailable(QString::fromLatin1(row.form)));
    for (QAction* item : mnuStockCount)
        item->setEnabled(modForms::IsFormAvailable(QStringLiteral("frmStockCount")));
}

// Gives 0 for a null item, for missing data and for text that is not a number, and callers treat 0
// as no warehouse. Data of " 12 " gives 12.
int frmMDI::TagWarehouseId(const QAction* item)
{
    bool ok = false;
    const int id = item ? item->data().toString().trimmed().toInt(&ok) : 0;
    return ok ? id : 0;
}

// --- Window policies ---------------------------------------------------------------

QWidget* frmMDI::frontOrShared(const QString& FormName)
{
    QWidget* open = nullptr;
    if (modAppPublic::FindVisibleForm(FormName, open)) {
        // A window may name its open pop-up in a PopupForm property. The pop-up then comes to the
        // front in its place; without the property the value converts to null and the window
        // itself is used.
        QWidget* popup = qobject_cast<QWidget*>(open->property("PopupForm").value<QObject*>());
        QWidget* form = popup ? popup : open;
        bringToFront(form);
        return form;
    }
    return modForms::SharedForm(FormName);
}

// Each slot keeps its own window, so the same form can be open in several modes at once: Draft
// Orders and Quotations both use frmSalesOrderEnquiry but have separate slots.
void frmMDI::showKept(const QString& slot, const QString& FormName, const char* property, const QVariant& value)
{
    // The entry is a guarded pointer held by reference, so a window that has been deleted reads as
    // null and the new one is stored directly in the map.
    QPointer<QWidget>& kept = m_kept[slot];
    if (!kept)
        kept = modForms::NewForm(FormName);
    QWidget* form = kept.data();
    if (!form)
        return;
    // The mode is set before the window is shown, and again on every choice, so the window has it
    // when it appears.
    if (property)
        form->setProperty(property, value);
    modAppPublic::ShowForm(form);
    // Closing a kept window unloads it but keeps the object: the next choice
    // loads and shows the same window again.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && !sub->property(KeptFrame).toBool()) {
        // The frame must survive its own close, because deleting it would delete the form inside
        // it; unloadKept removes it later. The property marks a frame as prepared, so the filter
        // is installed once per frame.
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
        sub->setProperty(KeptFrame, true);
        sub->installEventFilter(this);
    }
}

void frmMDI::unloadKept(QPointer<QMdiSubWindow> frame)
{
    // Only a close that went through (the window may have refused it).
    if (!frame || !frame->isHidden())
        return;
    if (QWidget* form = frame->widget()) {
        // The form is taken out and given to the hidden holder before the frame is deleted, since
        // a Qt parent deletes its children. The next choice finds the form in its slot, and its
        // new frame is prepared again by showKept.
        frame->setWidget(nullptr);
        form->setParent(m_keptHolder);
        form->hide();
    }
    delete frame.data();
}

// --- Commands -------------------------------------------------------------------------

bool frmMDI::runItem(const char* array, int index)
{
    // Returns false when there is nothing to open or no window came back. It returns true when the
    // choice was dealt with, even if no window was shown because the limit was reached or no
    // warehouse is set.
    const MenuRow* row = findRow(indexed(array, index));
    if (!row || row->kind != Kind::Item || row->opens == Opens::Nothing)
        return false;
    // The busy pointer lasts as long as this object, so it ends on every way out of the method.
    // Rows with pointerWhileShowing start it later, after the window has been obtained.
    std::optional<clsBusyPointer> busy;
    if (!row->pointerWhileShowing)
        busy.emplace();
    const QString form = QString::fromLatin1(row->form);
    QWidget* window = nullptr;
    switch (row->opens) {
    case Opens::NewSalesOrder:
        // The limit is checked before the window is created, so a refused choice leaves no unused
        // window behind.
        if (modAppPublic::TooManyFormsOpen(form))
            return true;
        window = modForms::NewForm(form);
        break;
    case Opens::NewForm: window = modForms::NewForm(form); break;
    case Opens::Shared: window = modForms::SharedForm(form); break;
    case Opens::FrontOrShared: window = frontOrShared(form); break;
    case Opens::Kept: showKept(QString::fromLatin1(row->kept), form, row->property, row->value); return true;
    case Opens::StockCount: {
        // The id was stored on the item by setUpStockCountItems; without one, the count window is
        // not opened.
        const int warehouse = TagWarehouseId(item(row->name, row->index));
        if (warehouse == 0)
            return true;
        window = modForms::SharedForm(form);
        if (window)
            window->setProperty("Warehouse_Id", warehouse);
        break;
    }
    case Opens::Nothing: break;
    }
    if (!window)
        return false;
    if (!busy)
        busy.emplace();
    modAppPublic::ShowForm(window);
    return true;
}

void frmMDI::mnuSalesOrdersSub_Click(int Index) { runItem("mnuSalesOrdersSub", Index); }

void frmMDI::mnuPurchOrdersSub_Click(int Index) { runItem("mnuPurchOrdersSub", Index); }

void frmMDI::mnuReturnsSub_Click(int Index)
{
    // An index with nothing to open gets the "nothing allocated" message.
    if (!runItem("mnuReturnsSub", Index))
        modAppPublic::ShowForm(nullptr);
}

void frmMDI::mnuIntrastatSub_Click(int Index) { runItem("mnuIntrastatSub", Index); }

void frmMDI::mnuMasterDataSub_Click(int Index) { runItem("mnuMasterDataSub", Index); }

void frmMDI::mnuMasterDataSubPick_Click(int Index) { runItem("mnuMasterDataSubPick", Index); }

void frmMDI::mnuMasterDataSubCust_Click(int Index) { runItem("mnuMasterDataSubCust", Index); }

void frmMDI::mnuMasterDataSubSupp_Click(int Index) { runItem("mnuMasterDataSubSupp", Index); }

void frmMDI::mnuMasterDataSubBuyers_Click(int Index) { runItem("mnuMasterDataSubBuyers", Index); }

void frmMDI::mnuMasterDataSubWare_Click(int Index) { runItem("mnuMasterDataSubWare", Index); }

void frmMDI::mnuAdminSub_Click(int Index) { runItem("mnuAdminSub", Index); }

void frmMDI::mnuStockSub_Click(int Index)
{
    if (Index != 10) {
        runItem("mnuStockSub", Index);
        return;
    }
    // The sub-menu opens: while a count runs only its warehouse's item is enabled.
    clsBusyPointer busy;
    const ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), true, false, ado::adLockBatchOptimistic);
    // 0 means that no count is running, which is also the reading when the control record is
    // missing.
    const int counting = control && !control->Eof() && !control->BOF()
                             ? modDatabase::NullToLong(control->Fields(QStringLiteral("Stock_Count_Id")).Value())
                             : 0;
    const bool available = modForms::IsFormAvailable(QStringLiteral("frmStockCount"));
    // With 3 as the running count, the item whose data is "3" stays enabled and the others are
    // greyed; with 0 all of them are enabled, provided the form is available.
    for (QAction* item : mnuStockCount)
        item->setEnabled(available && (counting == 0 || counting == TagWarehouseId(item)));
}

void frmMDI::mnuStockCount_Click(int Index)
{
    clsBusyPointer busy;
    if (Index < 0 || Index >= int(mnuStockCount.size()))
        return;
    QWidget* open = nullptr;
    // A count window that is already visible comes to the front as it is. Its warehouse is not
    // changed, whichever item was chosen.
    if (modAppPublic::FindVisibleForm(QStringLiteral("frmStockCount"), open)) {
        bringToFront(open);
        modAppPublic::ShowForm(open);
        return;
    }
    const int warehouse = TagWarehouseId(mnuStockCount[Index]);
    QWidget* form = warehouse ? modForms::SharedForm(QStringLiteral("frmStockCount")) : nullptr;
    if (!form)
        return;
    // Both properties are set before showing, so the window knows its warehouse when it appears.
    form->setProperty("Warehouse_Id", warehouse);
    form->setProperty("Warehouse_Name", mnuStockCount[Index]->text());
    modAppPublic::ShowForm(form);
}

void frmMDI::mnuWindowSub_Click(int Index)
{
    // The second item is captioned Arrange Icons; it tiles the windows.
    if (Index == 0)
        cascadeWindows();
    else if (Index == 1 || Index == 2)
        tileWindows(Index == 1);
}

// Collects the visible, unminimised windows and returns maximised ones to normal size, as tiling
// and cascading both set positions and sizes that a maximised window would not keep.
QList<QMdiSubWindow*> frmMDI::arrangedWindows(QMdiArea::WindowOrder order)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_area->subWindowList(order))
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    for (QMdiSubWindow* sub : std::as_const(windows))
        if (sub->isMaximized())
            sub->showNormal();
    return windows;
}

// The windows are placed inside the client area and never made smaller than
// their minimum: where they do not fit they overlap (the client area scrolls),
// and the main window keeps its size.
void frmMDI::tileWindows(bool oneAboveAnother)
{
    const QList<QMdiSubWindow*> windows = arrangedWindows(QMdiArea::CreationOrder);
    const QRect inner = m_area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // Each edge is computed from the whole size, so rounding leaves no gap and the last cell
        // ends at the border: a height of 100 for three windows gives tops of 0, 33 and 66 and
        // heights of 33, 33 and 34.
        QRect cell = oneAboveAnother
                         ? QRect(0, inner.height() * i / n, inner.width(), inner.height() * (i + 1) / n - inner.height() * i / n)
                         : QRect(inner.width() * i / n, 0, inner.width() * (i + 1) / n - inner.width() * i / n, inner.height());
        cell.setSize(cell.size().expandedTo(windows[i]->minimumSizeHint()));
        windows[i]->setGeometry(cell);
    }
}

void frmMDI::cascadeWindows()
{
    // Stacking order runs from the back to the front, so raising each window in turn keeps the
    // front one in front.
    const QList<QMdiSubWindow*> windows = arrangedWindows(QMdiArea::StackingOrder);
    const QSize inner = m_area->viewport()->size();
    QPoint at(0, 0);
    for (QMdiSubWindow* sub : windows) {
        const QSize minimum = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        // When even the minimum size no longer fits at this point, the cascade starts again at the
        // corner.
        if (at.x() + minimum.width() > inner.width() || at.y() + minimum.height() > inner.height())
            at = QPoint(0, 0);
        // The window keeps its size where it fits, else takes the room left, at least its minimum.
        const QSize size = sub->size().boundedTo(inner - QSize(at.x(), at.y())).expandedTo(minimum);
        sub->setGeometry(QRect(at, size));
        sub->raise();
        // The step is the height the frame adds to its content, mostly the title bar, so each
        // title stays visible: with 30 pixels the windows start at (0, 0), (30, 30) and (60, 60).
        // A frame without content steps by 20.
        const int step = sub->widget() ? std::max(sub->height() - sub->widget()->height(), 1) : 20;
        at += QPoint(step, step);
    }
}

// Rebuilds the list each time the menu opens, so titles, check marks and closed windows are
// current.
void frmMDI::fillWindowList()
{
    // The separator is in m_windowList too, so it goes with the old entries while Cascade and
    // Arrange Icons stay.
    for (QAction* item : std::as_const(m_windowList)) {
        mnuWindow->removeAction(item);
        delete item;
    }
    m_windowList.clear();
    const QList<QMdiSubWindow*> windows = m_area->subWindowList(QMdiArea::CreationOrder);
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        if (!sub->isVisible() && !sub->isMinimized())
            continue;
        // The separator is added with the first listed window, so an empty list leaves none
        // behind.
        if (n == 0)
            m_windowList.append(mnuWindow->addSeparator());
        ++n;
        QAction* item = mnuWindow->addAction(u'&' + QString::number(n) + u' ' + sub->windowTitle());
        item->setCheckable(true);
        item->setChecked(sub == m_area->activeSubWindow());
        // The entry outlives the opening of the menu, and the guarded pointer makes a choice
        // harmless if its window has closed since. A minimised window is restored before it is
        // activated.
        connect(item, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(sub)] {
            if (window) {
                if (window->isMinimized())
                    window->showNormal();
                m_area->setActiveSubWindow(window);
            }
        });
        m_windowList.append(item);
    }
}

void frmMDI::mnuHelpSub_Click(int Index)
{
    if (Index != 2)
        return;
    frmAbout2004 about(this);
    // The back end the session's connection runs on.
    const ado::Connection* cn = modDatabase::GetSharedConnection();
    // A missing connection counts as no back end, and the text then ends with the server name
    // unless the SQL Server test applies.
    const ado::Backend backend = cn ? cn->backend() : ado::Backend::None;
    const QString server = modDatabase::IsSQLServer()                ? QStringLiteral(" (SQL Server)")
                           : backend == ado::Backend::PostgreSQL ? QStringLiteral(" (PostgreSQL)")
                           : backend == ado::Backend::SQLite     ? QStringLiteral(" (SQLite)")
                                                                 : QString();
    about.lblDatabaseVersion->setText(QStringLiteral("Connected to ") + modAppPublic::GetServerName() + server);
    about.exec();
}

// Print needs more than one loaded window and at least one that is visible; this is worked out
// each time the File menu opens.
void frmMDI::mnuFile_Click()
{
    const QList<QWidget*> forms = modAppPublic::LoadedWindows();
    const bool anyVisible = std::any_of(forms.begin(), forms.end(), [](QWidget* f) { return f->isVisible(); });
    mnuFilePrint->setEnabled(forms.size() > 1 && anyVisible);
}

void frmMDI::mnuFilePrint_Click()
{
    QWidget* child = activeChild(m_area);
    if (!child)
        return;
    try {
        // A window that offers PrintData to Qt's meta-object system prints itself, and any other
        // is printed as an image. The name lookup needs the method to be a slot or marked
        // invokable. The direct connection runs it within this call.
        if (child->metaObject()->indexOfMethod("PrintData()") >= 0)
            QMetaObject::invokeMethod(child, "PrintData", Qt::DirectConnection);
        else
            printImageFunction()(child, true);
    } catch (const LdxError& e) {
        // A program error keeps its own number and description in the message; the handler below
        // reports other exceptions with number 0.
        modAppPublic::ShowMessage(lgs(QStringLiteral("ZqMsg_Fail_Print"), QStringLiteral("Unable to print %1."), tsNone,
                                      lgs(QStringLiteral("LitWindow"), QStringLiteral("Window"))),
                                  MessageRoutine::OKOnly, QString(), e.number(), e.description());
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(lgs(QStringLiteral("ZqMsg_Fail_Print"), QStringLiteral("Unable to print %1."), tsNone,
                                      lgs(QStringLiteral("LitWindow"), QStringLiteral("Window"))),
                                  MessageRoutine::OKOnly, QString(), 0, QString::fromLocal8Bit(e.what()));
    }
}

void frmMDI::mnuFileExit_Click() { close(); }

void frmMDI::mnuEdit_Click()
{
    // All four are disabled first, so the early return without an active child leaves none
    // enabled.
    for (int i = 0; i < 4; ++i)
        item("mnuEditSub", i)->setEnabled(false);
    QWidget* child = activeChild(m_area);
    if (!child)
        return;
    // This is the child's own focus widget, which it remembers while the menu has the keyboard
    // focus. It can be null, and that is passed on to the checks.
    QWidget* control = child->focusWidget();
    item("mnuEditSub", 0)->setEnabled(modCutCopyPasteDelete::CanCut(control));
    item("mnuEditSub", 1)->setEnabled(modCutCopyPasteDelete::CanCopy(control));
    item("mnuEditSub", 2)->setEnabled(modCutCopyPasteDelete::CanPaste(control));
    item("mnuEditSub", 3)->setEnabled(modCutCopyPasteDelete::CanDelete(control));
}

void frmMDI::mnuEditSub_Click(int Index)
{
    QWidget* child = activeChild(m_area);
    if (!child)
        return;
    QWidget* control = child->focusWidget();
    try {
        switch (Index) {
        case 0: modCutCopyPasteDelete::EditCut(control); break;
        case 1: modCutCopyPasteDelete::EditCopy(control); break;
        case 2: modCutCopyPasteDelete::EditPaste(control); break;
        case 3: modCutCopyPasteDelete::EditDelete(control); break;
        default: break;
        }
    } catch (const std::exception& e) {
        // Errors of the action are ignored; the trace keeps them.
        modTrace::Trace(QStringLiteral("Edit menu: ") + QString::fromLocal8Bit(e.what()));
    }
}

// Forwards a trace line with its time to the program's trace; the returned string is always empty.
QString frmMDI::TraceFromZqControls2(const QString& TraceString, float TimeTaken)
{
    modTrace::Trace(TraceString, TimeTaken);
    return QString();
}

// --- Closing ---------------------------------------------------------------------------

void frmMDI::MDIForm_QueryUnload(bool& Cancel)
{
    // Looks through the loaded windows and stops at the first one that prevents closing. Cancel is
    // set in that case and otherwise left as the caller passed it.
    const QList<QWidget*> forms = modAppPublic::LoadedWindows();
    for (QWidget* form : forms) {
        const QString name = modAppPublic::FormName(form);
        if (name.compare(QLatin1String("frmReports"), Qt::CaseInsensitive) == 0) {
            Cancel = true;
            modAppPublic::ShowMessage(
                lgs(QStringLiteral("MsgCloseDoc"), QStringLiteral("LDX cannot be closed whilst a document is open.")),
                MessageRoutine::Exclamation);
            return;
        }
        if (name.compare(QLatin1String("frmReportDest"), Qt::CaseInsensitive) == 0) {
            // A window without the CanUnload property gives an invalid value and does not block;
            // closing is refused when the property exists and is false.
            const QVariant canUnload = form->property("CanUnload");
            if (canUnload.isValid() && !canUnload.toBool()) {
                Cancel = true;
                modAppPublic::ShowMessage(lgs(QStringLiteral("Report0008"),
                                              QStringLiteral("Cannot close whilst a document is waiting to be printed.")),
                                          MessageRoutine::Exclamation);
                return;
            }
        }
    }
}

void frmMDI::closeEvent(QCloseEvent* event)
{
    // After the unload a further close is accepted at once, without asking the windows again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    bool cancel = false;
    MDIForm_QueryUnload(cancel);
    if (!cancel) {
        // Each child window runs its own closing first; one that refuses keeps the session.
        for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::StackingOrder))
            if (!sub->close()) {
                // The loop ends at the first refusal, so the windows after it are not asked to
                // close.
                cancel = true;
                break;
            }
    }
    if (cancel) {
        event->ignore();
        return;
    }
    // Runs after every child window has closed, so their closing code still finds the session and
    // the connection.
    MDIForm_Unload();
    event->accept();
}

void frmMDI::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    // Set before the work starts, so a close or focus change caused by the steps below finds the
    // unload already marked.
    m_unloaded = true;
    if (clsPublic* pub = GetSharedPublic())
        pub->UninitQLAInvControls();
    modTrace::Trace(QStringLiteral("===== LDX Closing down at ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
                    + QStringLiteral(" ====="));
    modAppPublic::SaveWindowPosition(this, modAppPublic::ProgramTitle());
    // Cached recordsets are dropped before the connection they came from is closed.
    modGetRS::ClearRecordsetCache();
    if (ado::Connection* cn = modDatabase::GetSharedConnection())
        cn->Close();
    // Listeners are told after the connection has closed but before the session values are
    // cleared, so they can still read the session.
    if (modSession::ISessionPublic* session = modSession::SessionPublic())
        session->RaiseUnload();
    modDatabase::SetSharedConnection(nullptr);
    modSessionCompany::ClearCompanyValues();
    modSession::ClearSession();
    if (modAppPublic::MdiArea() == m_area)
        modAppPublic::SetMdiArea(nullptr);
}

// --- Size ------------------------------------------------------------------------------

void frmMDI::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // In these states the window system sets the size, and correcting it here would work against
    // that state.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // Panels 1 to 3 keep their widths: the client area is never narrower.
    // The status bar's own margins come on top of the client width.
    const int minimum = PanelWidthTwips[1] + PanelWidthTwips[2] + PanelWidthTwips[3];
    const int statusWidth = picStatus->width() * TwipsPerPixel;
    if (statusWidth < minimum) {
        // The three panels need 6900 twips, or 460 pixels. A status area of 440 pixels is 300
        // twips short, so the window grows by 20 pixels. That resize brings another event, which
        // goes on to check the height.
        resize(width() + (minimum - statusWidth) / TwipsPerPixel, height());
        return;
    }
    // The minimum of 6000 twips, or 400 pixels, includes the frame while resize() sets the inner
    // height, so the frame's share is subtracted: with a frame of 30 pixels the inner height
    // becomes 370.
    const int frameHeight = frameGeometry().height() - height();
    if ((frameGeometry().height()) * TwipsPerPixel < MinimumHeightTwips)
        resize(width(), MinimumHeightTwips / TwipsPerPixel - frameHeight);
}
