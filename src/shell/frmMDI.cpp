#include "shell/frmMDI.h"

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

namespace {

constexpr int TwipsPerPixel = 15;
constexpr int StatusHeightTwips = 315;
constexpr int PanelWidthTwips[4] = {4455, 1800, 3000, 2100};
constexpr int PanelGapTwips = 30;
constexpr int MinimumHeightTwips = 6000;
// Marks the frame of a kept list window.
constexpr const char* KeptFrame = "ldxKeptFrame";

QString lgs(const QString& key, const QString& english, int suffix = tsNone, const QString& sub1 = {})
{
    return GetSharedLanguage()->LGS(key, english, suffix, sub1);
}

QString charTranslate(const QString& text)
{
    clsCharTranslation* translation = GetSharedCharTranslation();
    return translation ? translation->CharTranslateStr(text) : text;
}

// The busy pointer for the lifetime of the object.
class BusyPointer {
public:
    BusyPointer()
    {
        if (clsPublic* pub = GetSharedPublic()) {
            pub->SetMousePointer(mpHourglass);
            m_pub = pub;
        }
    }
    ~BusyPointer()
    {
        if (m_pub)
            m_pub->SetMousePointer(mpNormal);
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    clsPublic* m_pub = nullptr;
};

QWidget* activeChild(QMdiArea* area)
{
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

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
    QSize size = image.size() * (printer.resolution() / 96.0);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), size), image);
    return true;
}

frmMDI::PrintImageFunction& printImageFunction()
{
    static frmMDI::PrintImageFunction f = printWindowImage;
    return f;
}

} // namespace

QIcon frmMDI::ProgramIcon()
{
    // The splash window's greens: a dark tile with the short name.
    QPixmap tile(64, 64);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(92, 118, 93));
    p.setPen(QPen(QColor(0, 73, 0), 2));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(22);
    p.setFont(font);
    p.setPen(QColor(213, 244, 212));
    p.drawText(tile.rect(), Qt::AlignCenter, QStringLiteral("LDX"));
    p.end();
    return QIcon(tile);
}

frmMDI::frmMDI(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMDI"));
    setWindowTitle(QStringLiteral("KVN"));
    setWindowIcon(ProgramIcon());
    m_area = new QMdiArea(this);
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    m_keptHolder = new QWidget(this);
    m_keptHolder->hide();
    buildMenus();
    buildStatusBar();
}

frmMDI::~frmMDI()
{
    if (modAppPublic::MdiArea() == m_area)
        modAppPublic::SetMdiArea(nullptr);
}

MainWindowHost::IMainWindow* frmMDI::createForHost() { return new frmMDI(); }

void frmMDI::SetPrintFormImage(PrintImageFunction function)
{
    printImageFunction() = function ? std::move(function) : PrintImageFunction(printWindowImage);
}

// --- Building ---------------------------------------------------------------------

namespace {

QAction* addItem(QMenu* menu, const QString& name)
{
    QAction* item = menu->addAction(QString());
    item->setObjectName(name);
    return item;
}

QAction* addSeparator(QMenu* menu, const QString& name)
{
    QAction* item = menu->addSeparator();
    item->setObjectName(name);
    return item;
}

QString indexed(const char* array, int index) { return QString::fromLatin1(array) + u'(' + QString::number(index) + u')'; }

} // namespace

void frmMDI::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto addMenu = [&](const char* name) {
        QMenu* menu = bar->addMenu(QString());
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    auto subMenu = [](QMenu* parent, const QString& name) {
        QMenu* menu = parent->addMenu(QString());
        menu->setObjectName(name);
        menu->menuAction()->setObjectName(name);
        return menu;
    };
    auto indexedItems = [](QMenu* menu, const char* array, QAction** items, int count,
                           std::initializer_list<int> separators) {
        for (int i = 0; i < count; ++i) {
            const bool sep = std::find(separators.begin(), separators.end(), i) != separators.end();
            items[i] = sep ? addSeparator(menu, indexed(array, i)) : addItem(menu, indexed(array, i));
        }
    };

    mnuFile = addMenu("mnuFile");
    mnuFilePrint = addItem(mnuFile, QStringLiteral("mnuFilePrint"));
    mnuFileBar1 = addSeparator(mnuFile, QStringLiteral("mnuFileBar1"));
    mnuFileExit = addItem(mnuFile, QStringLiteral("mnuFileExit"));
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMDI::mnuFile_Click);
    connect(mnuFilePrint, &QAction::triggered, this, &frmMDI::mnuFilePrint_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMDI::mnuFileExit_Click);

    mnuEdit = addMenu("mnuEdit");
    indexedItems(mnuEdit, "mnuEditSub", mnuEditSub, 4, {});
    mnuEditSub[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditSub[1]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditSub[2]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMDI::mnuEdit_Click);

    mnuSalesOrders = addMenu("mnuSalesOrders");
    indexedItems(mnuSalesOrders, "mnuSalesOrdersSub", mnuSalesOrdersSub, 12, {1, 6, 9});
    mnuReturns[0] = addSeparator(mnuSalesOrders, indexed("mnuReturns", 0));
    m_returnsMenu = subMenu(mnuSalesOrders, indexed("mnuReturns", 1));
    mnuReturns[1] = m_returnsMenu->menuAction();
    indexedItems(m_returnsMenu, "mnuReturnsSub", mnuReturnsSub, 3, {1});
    mnuIntrastat[0] = addSeparator(mnuSalesOrders, indexed("mnuIntrastat", 0));
    m_intrastatMenu = subMenu(mnuSalesOrders, indexed("mnuIntrastat", 1));
    mnuIntrastat[1] = m_intrastatMenu->menuAction();
    mnuIntrastatSub[1] = addItem(m_intrastatMenu, indexed("mnuIntrastatSub", 1));
    mnuIntrastatSub[2] = addSeparator(m_intrastatMenu, indexed("mnuIntrastatSub", 2));
    mnuIntrastatSub[3] = addItem(m_intrastatMenu, indexed("mnuIntrastatSub", 3));

    mnuPurchOrders = addMenu("mnuPurchOrders");
    indexedItems(mnuPurchOrders, "mnuPurchOrdersSub", mnuPurchOrdersSub, 7, {1, 4});

    mnuStock = addMenu("mnuStock");
    for (int i = 0; i < 13; ++i) {
        if (i == 2 || i == 5 || i == 8 || i == 11) {
            mnuStockSub[i] = addSeparator(mnuStock, indexed("mnuStockSub", i));
        } else if (i == 10) {
            m_stockCountMenu = subMenu(mnuStock, indexed("mnuStockSub", 10));
            mnuStockSub[10] = m_stockCountMenu->menuAction();
            mnuStockSub[10]->setVisible(false);
            addStockCountItem();
        } else {
            mnuStockSub[i] = addItem(mnuStock, indexed("mnuStockSub", i));
        }
    }
    connect(m_stockCountMenu, &QMenu::aboutToShow, this, [this] { mnuStockSub_Click(10); });

    mnuMasterData = addMenu("mnuMasterData");
    indexedItems(mnuMasterData, "mnuMasterDataSub", mnuMasterDataSub, 2, {});
    indexedItems(mnuMasterData, "mnuMasterDataSubPick", mnuMasterDataSubPick, 2, {0});
    indexedItems(mnuMasterData, "mnuMasterDataSubCust", mnuMasterDataSubCust, 2, {0});
    // Suppliers and Our Buyers follow Customers without separators of their own.
    mnuMasterDataSubSupp[1] = addItem(mnuMasterData, indexed("mnuMasterDataSubSupp", 1));
    mnuMasterDataSubBuyers[1] = addItem(mnuMasterData, indexed("mnuMasterDataSubBuyers", 1));
    indexedItems(mnuMasterData, "mnuMasterDataSubWare", mnuMasterDataSubWare, 2, {0});

    mnuAdministration = addMenu("mnuAdministration");
    indexedItems(mnuAdministration, "mnuAdminSub", mnuAdminSub, 9, {1, 3, 5, 7});

    mnuWindow = addMenu("mnuWindow");
    indexedItems(mnuWindow, "mnuWindowSub", mnuWindowSub, 2, {});
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMDI::fillWindowList);

    mnuHelp = addMenu("mnuHelp");
    mnuHelpSub[2] = addItem(mnuHelp, indexed("mnuHelpSub", 2));

    // Each item of an array calls its array's command with the item's index.
    auto wire = [this](QAction** items, int count, void (frmMDI::*command)(int)) {
        for (int i = 0; i < count; ++i)
            if (items[i] && !items[i]->isSeparator() && !items[i]->menu())
                connect(items[i], &QAction::triggered, this, [this, command, i] { (this->*command)(i); });
    };
    wire(mnuEditSub, 4, &frmMDI::mnuEditSub_Click);
    wire(mnuSalesOrdersSub, 12, &frmMDI::mnuSalesOrdersSub_Click);
    wire(mnuReturnsSub, 3, &frmMDI::mnuReturnsSub_Click);
    wire(mnuIntrastatSub, 4, &frmMDI::mnuIntrastatSub_Click);
    wire(mnuPurchOrdersSub, 7, &frmMDI::mnuPurchOrdersSub_Click);
    wire(mnuStockSub, 13, &frmMDI::mnuStockSub_Click);
    wire(mnuMasterDataSub, 2, &frmMDI::mnuMasterDataSub_Click);
    wire(mnuMasterDataSubPick, 2, &frmMDI::mnuMasterDataSubPick_Click);
    wire(mnuMasterDataSubCust, 2, &frmMDI::mnuMasterDataSubCust_Click);
    wire(mnuMasterDataSubSupp, 2, &frmMDI::mnuMasterDataSubSupp_Click);
    wire(mnuMasterDataSubBuyers, 2, &frmMDI::mnuMasterDataSubBuyers_Click);
    wire(mnuMasterDataSubWare, 2, &frmMDI::mnuMasterDataSubWare_Click);
    wire(mnuAdminSub, 9, &frmMDI::mnuAdminSub_Click);
    wire(mnuWindowSub, 2, &frmMDI::mnuWindowSub_Click);
    wire(mnuHelpSub, 3, &frmMDI::mnuHelpSub_Click);

    const QString salesList = QStringLiteral("frmSalesOrderEnquiry");
    const QString poList = QStringLiteral("frmPOEnquiry");
    m_itemForms = {
        {mnuSalesOrdersSub[0], QStringLiteral("frmSalesOrders")},
        {mnuSalesOrdersSub[2], salesList},
        {mnuSalesOrdersSub[3], salesList},
        {mnuSalesOrdersSub[4], salesList},
        {mnuSalesOrdersSub[5], salesList},
        {mnuSalesOrdersSub[7], salesList},
        {mnuSalesOrdersSub[8], salesList},
        {mnuSalesOrdersSub[10], QStringLiteral("frmSalesStatistics")},
        {mnuSalesOrdersSub[11], QStringLiteral("frmProductSalesEnquiry")},
        {mnuReturnsSub[0], QStringLiteral("frmSalesReturns")},
        {mnuReturnsSub[2], QStringLiteral("frmReturnsEnquiry")},
        {mnuIntrastatSub[1], QStringLiteral("frmIntrastat")},
        {mnuIntrastatSub[3], QStringLiteral("frmIntrastat")},
        {mnuPurchOrdersSub[0], QStringLiteral("frmPurchOrders")},
        {mnuPurchOrdersSub[2], poList},
        {mnuPurchOrdersSub[3], poList},
        {mnuPurchOrdersSub[5], poList},
        {mnuPurchOrdersSub[6], poList},
        {mnuStockSub[0], QStringLiteral("frmStockBalances")},
        {mnuStockSub[1], QStringLiteral("frmStockLedger")},
        {mnuStockSub[3], QStringLiteral("frmStockMovement")},
        {mnuStockSub[4], QStringLiteral("frmStockEnquiry")},
        {mnuStockSub[6], QStringLiteral("frmStockQuantities")},
        {mnuStockSub[7], QStringLiteral("frmStockAdvice")},
        {mnuStockSub[9], QStringLiteral("frmStockCount")},
        {mnuStockSub[12], QStringLiteral("frmStockAdjustmentsArchive")},
        {mnuMasterDataSub[0], QStringLiteral("frmProductGroups")},
        {mnuMasterDataSub[1], QStringLiteral("frmProducts")},
        {mnuMasterDataSubPick[1], QStringLiteral("frmPickGroups")},
        {mnuMasterDataSubCust[1], QStringLiteral("frmCustomerData")},
        {mnuMasterDataSubSupp[1], QStringLiteral("frmSuppliers")},
        {mnuMasterDataSubBuyers[1], QStringLiteral("frmPOBuyers")},
        {mnuMasterDataSubWare[1], QStringLiteral("frmWarehouses")},
        {mnuAdminSub[0], QStringLiteral("frmControlParameters")},
        {mnuAdminSub[2], QStringLiteral("frmFreightCharges")},
        {mnuAdminSub[4], QStringLiteral("frmReportDest")},
        {mnuAdminSub[6], QStringLiteral("frmProductPriceBands")},
        {mnuAdminSub[8], QStringLiteral("frmUserSecurity")},
    };
}

QAction* frmMDI::addStockCountItem()
{
    const int index = int(mnuStockCount.size());
    QAction* item = addItem(m_stockCountMenu, indexed("mnuStockCount", index));
    connect(item, &QAction::triggered, this, [this, index] { mnuStockCount_Click(index); });
    mnuStockCount.push_back(item);
    return item;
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
        panel->setGeometry(0, 0, PanelWidthTwips[i] / TwipsPerPixel, height);
        c1elStatus[i] = panel;
    }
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
    if (event->type() == QEvent::Close && watched->property(KeptFrame).toBool()) {
        // Settled once the close has run.
        QTimer::singleShot(0, this, [this, frame = QPointer<QMdiSubWindow>(static_cast<QMdiSubWindow*>(watched))] {
            unloadKept(frame);
        });
    } else if (watched == picStatus && event->type() == QEvent::Resize)
        placePanels();
    else if (watched == c1elStatus[0] && event->type() == QEvent::Resize)
        placeProgressBar();
    return QMainWindow::eventFilter(watched, event);
}

void frmMDI::placePanels()
{
    // Panels 1 to 3 keep their widths at the right; panel 0 (the status text)
    // takes the rest of the bar.
    const int gap = PanelGapTwips / TwipsPerPixel;
    const int height = picStatus->height();
    int right = picStatus->width();
    for (int i = 3; i >= 1; --i) {
        const int width = PanelWidthTwips[i] / TwipsPerPixel;
        c1elStatus[i]->setGeometry(right - width, 0, width, height);
        right -= width + gap;
    }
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
    modAppPublic::SetMdiArea(m_area);
    modAppPublic::RestoreWindowPosition(this, title);
    loadCompanyValues();
    setWindowTitle(title + QStringLiteral(" - ") + modSession::SessionCompany() + u' '
                   + modSession::SessionCompanyName());
    setCaptions();
    settleArchiveItem();
    applyVisibilityRules();
    enableAvailableItems();
    // The Edit items follow the focused control, so that their shortcuts
    // act only where the command is available.
    mnuEdit_Click();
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
    mnuFile->setTitle(lgs(QStringLiteral("mnuFile"), QStringLiteral("&File")));
    mnuFilePrint->setText(lgs(QStringLiteral("mnuFilePrint"), QStringLiteral("&Print"), tsEllipsis));
    mnuFileExit->setText(lgs(QStringLiteral("mnuFileExit"), QStringLiteral("E&xit")));
    mnuEdit->setTitle(lgs(QStringLiteral("mnuEdit"), QStringLiteral("&Edit")));
    mnuEditSub[0]->setText(lgs(QStringLiteral("mnuEditCut"), QStringLiteral("Cu&t")));
    mnuEditSub[1]->setText(lgs(QStringLiteral("mnuEditCopy"), QStringLiteral("&Copy")));
    mnuEditSub[2]->setText(lgs(QStringLiteral("mnuEditPaste"), QStringLiteral("&Paste")));
    mnuEditSub[3]->setText(lgs(QStringLiteral("mnuEditDelete"), QStringLiteral("&Delete")));
    mnuWindow->setTitle(lgs(QStringLiteral("mnuWindow"), QStringLiteral("&Window")));
    mnuWindowSub[0]->setText(lgs(QStringLiteral("mnuWindowCascade"), QStringLiteral("&Cascade")));
    mnuWindowSub[1]->setText(lgs(QStringLiteral("mnuWindowArrange"), QStringLiteral("&Arrange Icons")));
    mnuHelp->setTitle(lgs(QStringLiteral("mnuHelp"), QStringLiteral("&Help")));
    mnuHelpSub[2]->setText(lgs(QStringLiteral("mnuHelpAbout"), QStringLiteral("&About")) + u' '
                           + modAppPublic::ProgramTitle());

    struct Caption {
        QAction* item;
        const char* key;
        const char* english;
    };
    const Caption captions[] = {
        {mnuSalesOrders->menuAction(), "mnu0060", "&Sales"},
        {mnuSalesOrdersSub[0], "mnu0010", "&Orders"},
        {mnuSalesOrdersSub[2], "mnu0072", "&Draft Orders"},
        {mnuSalesOrdersSub[3], "mnu0075", "&Quotations"},
        {mnuSalesOrdersSub[4], "mnu0013", "Orders On &Hold"},
        {mnuSalesOrdersSub[5], "mnu0015", "Orders In &Picking"},
        {mnuSalesOrdersSub[7], "mnu0012", "En&quiry"},
        {mnuSalesOrdersSub[8], "mnu0014", "De&tail Enquiry"},
        {mnuSalesOrdersSub[10], "mnu0074", "Sales Statistics"},
        {mnuSalesOrdersSub[11], "mnu0017", "Prod&uct Sales Analysis"},
        {mnuReturns[1], "mnu0050", "&Returns"},
        {mnuReturnsSub[0], "mnu0051", "&New"},
        {mnuReturnsSub[2], "mnu0052", "En&quiry"},
        {mnuIntrastat[1], "mnu0016", "&Intrastat"},
        {mnuIntrastatSub[1], "mnu0060", "&Sales"},
        {mnuIntrastatSub[3], "mnu0050", "&Returns"},
        {mnuPurchOrders->menuAction(), "mnu0070", "&Purchases"},
        {mnuPurchOrdersSub[0], "mnu0010", "&Orders"},
        {mnuPurchOrdersSub[2], "mnu0072", "&Draft Orders"},
        {mnuPurchOrdersSub[3], "mnu0073", "A&waiting Fulfilment"},
        {mnuPurchOrdersSub[5], "mnu0012", "En&quiry"},
        {mnuPurchOrdersSub[6], "mnu0014", "De&tail Enquiry"},
        {mnuStock->menuAction(), "mnu0020", "S&tock"},
        {mnuStockSub[0], "mnu0023", "Stock &Balances"},
        {mnuStockSub[1], "mnu0024", "Stock &Ledger"},
        {mnuStockSub[3], "mnu0025", "Add Stock &Movement"},
        {mnuStockSub[4], "mnu0028", "Stock Movement &Enquiry"},
        {mnuStockSub[6], "mnu0026", "Stock &Quantities"},
        {mnuStockSub[7], "mnu0027", "Stock Buying &Advice"},
        {mnuStockSub[9], "mnu0022", "Stock &Count"},
        {mnuStockSub[10], "mnu0022", "Stock &Count"},
        {mnuMasterData->menuAction(), "mnu0030", "&Master Data"},
        {mnuMasterDataSub[0], "mnu0031", "Product &Groups"},
        {mnuMasterDataSub[1], "mnu0032", "&Products"},
        {mnuMasterDataSubCust[1], "mnu0033", "&Customers"},
        {mnuMasterDataSubSupp[1], "mnu0034", "&Suppliers"},
        {mnuMasterDataSubBuyers[1], "mnu0035", "Our &Buyers"},
        {mnuMasterDataSubWare[1], "mnu0036", "&Warehouses"},
        {mnuAdministration->menuAction(), "mnu0040", "&Administration"},
        {mnuAdminSub[0], "mnu0041", "&Control Parameters"},
        {mnuAdminSub[2], "mnu0042", "&Freight Charges"},
        {mnuAdminSub[4], "mnu0043", "&Document Destinations"},
        {mnuAdminSub[6], "mnu0044", "&Sales Price Bands"},
        {mnuAdminSub[8], "mnu0045", "&User Security"},
    };
    for (const Caption& c : captions)
        c.item->setText(lgs(QString::fromLatin1(c.key), QString::fromUtf8(c.english)));
    mnuMasterDataSubPick[1]->setText(QStringLiteral("Pick Groups"));
}

void frmMDI::settleArchiveItem()
{
    const QString exists = modDatabase::IsSQLServer()
                               ? QStringLiteral("Select Count(*) from sys.objects Where name = 'STOCK_ADJUSTMENTS'")
                               : QStringLiteral("Select Count(*) from User_Tables Where Table_Name = 'STOCK_ADJUSTMENTS'");
    bool visible = modDatabase::NullToLong(modDatabase::DBGetField(exists)) != 0;
    if (visible) {
        visible = modDatabase::NullToLong(modDatabase::DBGetField(
                      QStringLiteral("Select Count(*) from ") + modDatabase::OwnSchema()
                          + QStringLiteral(".Stock_Adjustments Where Company = ?"),
                      {modSession::SessionCompany()}))
                  != 0;
        mnuStockSub[12]->setText(lgs(QStringLiteral("mnu0021"), QStringLiteral("Movements")) + QStringLiteral(" - ")
                                 + lgs(QStringLiteral("LitArchive"), QStringLiteral("Archive")));
    }
    mnuStockSub[12]->setVisible(visible);
    mnuStockSub[11]->setVisible(visible);
}

void frmMDI::applyVisibilityRules()
{
    using modLDX::GetApplicationSetting;
    using modLDX::UserHasRight;
    const bool picking = GetApplicationSetting(QStringLiteral("Picking Enabled"));
    const bool warehouses = GetApplicationSetting(QStringLiteral("Warehouses Enabled"));
    const int systemType = modLDX::GetSystemType();

    if (UserHasRight(1) && !picking) // a
        mnuSalesOrdersSub[5]->setVisible(false);
    if (!UserHasRight(1)) // b
        for (int i = 0; i <= 6; ++i)
            mnuSalesOrdersSub[i]->setVisible(false);
    if (!UserHasRight(2)) { // c
        mnuReturnsSub[0]->setVisible(false);
        mnuReturnsSub[1]->setVisible(false);
    }
    if (!UserHasRight(5) || !modLDX::IsPOBuyer()) // d
        for (int i = 0; i <= 4; ++i)
            mnuPurchOrdersSub[i]->setVisible(false);
    if (!UserHasRight(21)) { // e
        mnuAdminSub[7]->setVisible(false);
        mnuAdminSub[8]->setVisible(false);
    }
    for (QAction* item : mnuMasterDataSubPick) // f
        item->setVisible(picking);
    for (QAction* item : mnuMasterDataSubWare) // g
        item->setVisible(warehouses);
    mnuPurchOrders->menuAction()->setVisible(systemType == 2); // h
    mnuMasterDataSubSupp[1]->setVisible(systemType == 2);
    mnuMasterDataSubBuyers[1]->setVisible(systemType == 2);
    mnuStockSub[6]->setVisible(picking || systemType == 2); // i
    mnuStockSub[7]->setVisible(systemType == 2);
    mnuStockSub[5]->setVisible(mnuStockSub[6]->isVisible() || mnuStockSub[7]->isVisible());
    if (systemType == 1) { // j
        mnuStock->menuAction()->setVisible(false);
        return;
    }
    mnuStock->menuAction()->setVisible(true); // k
    if (!UserHasRight(8)) // l
        mnuStockSub[3]->setVisible(false);
    if (!GetApplicationSetting(QStringLiteral("Stock Count Enabled")) || !UserHasRight(10)) { // m
        for (int i = 8; i <= 10; ++i)
            mnuStockSub[i]->setVisible(false);
        return;
    }
    setUpStockCountItems(); // n
}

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
            mnuStockSub[i]->setVisible(false);
        return;
    }
    rs->MoveFirst();
    if (modLDX::GetApplicationSetting(QStringLiteral("Warehouses Enabled")) && active != 1) {
        mnuStockSub[9]->setVisible(false);
        mnuStockSub[10]->setVisible(true);
        rs->setSort(QStringLiteral("Warehouse_Name"));
        rs->MoveFirst();
        for (int n = 0; !rs->Eof(); ++n, rs->MoveNext()) {
            QAction* item = n < int(mnuStockCount.size()) ? mnuStockCount[n] : addStockCountItem();
            item->setText(charTranslate(modDatabase::NullToString(rs->Fields(QStringLiteral("Warehouse_Name")).Value())));
            item->setData(QString::number(modDatabase::NullToLong(rs->Fields(QStringLiteral("Warehouse_Id")).Value())));
        }
        return;
    }
    mnuStockSub[9]->setData(QString::number(modDatabase::NullToLong(rs->Fields(QStringLiteral("Warehouse_Id")).Value())));
}

void frmMDI::enableAvailableItems()
{
    for (const auto& [item, form] : m_itemForms)
        item->setEnabled(modForms::IsFormAvailable(form));
    for (QAction* item : mnuStockCount)
        item->setEnabled(modForms::IsFormAvailable(QStringLiteral("frmStockCount")));
}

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
        QWidget* popup = qobject_cast<QWidget*>(open->property("PopupForm").value<QObject*>());
        QWidget* form = popup ? popup : open;
        bringToFront(form);
        return form;
    }
    return modForms::SharedForm(FormName);
}

QWidget* frmMDI::kept(QPointer<QWidget>& slot, const QString& FormName)
{
    if (!slot)
        slot = modForms::NewForm(FormName);
    return slot.data();
}

void frmMDI::showKept(QPointer<QWidget>& slot, const QString& FormName, const char* property, const QVariant& value)
{
    QWidget* form = kept(slot, FormName);
    if (!form)
        return;
    if (property)
        form->setProperty(property, value);
    modAppPublic::ShowForm(form);
    // Closing a kept window unloads it but keeps the object: the next choice
    // loads and shows the same window again.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()); sub && !sub->property(KeptFrame).toBool()) {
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
        frame->setWidget(nullptr);
        form->setParent(m_keptHolder);
        form->hide();
    }
    delete frame.data();
}

// --- Commands -------------------------------------------------------------------------

void frmMDI::mnuSalesOrdersSub_Click(int Index)
{
    BusyPointer busy;
    const char* menu = "OrderMenu";
    const QString list = QStringLiteral("frmSalesOrderEnquiry");
    switch (Index) {
    case 0:
        if (!modAppPublic::TooManyFormsOpen(QStringLiteral("frmSalesOrders")))
            if (QWidget* form = modForms::NewForm(QStringLiteral("frmSalesOrders")))
                modAppPublic::ShowForm(form);
        break;
    case 2: showKept(mfDraft, list, menu, 2); break;
    case 3: showKept(mfQuotation, list, menu, 8); break;
    case 4: showKept(mfOnHold, list, menu, 3); break;
    case 5: showKept(mfInPicking, list, menu, 4); break;
    case 7: showKept(mfEnquiry, list, menu, 6); break;
    case 8: showKept(mfDetailed, list, menu, 7); break;
    case 10: showKept(mfSalesStatistics, QStringLiteral("frmSalesStatistics"), nullptr, {}); break;
    case 11: showKept(mfProducts, QStringLiteral("frmProductSalesEnquiry"), nullptr, {}); break;
    default: break;
    }
}

void frmMDI::mnuPurchOrdersSub_Click(int Index)
{
    BusyPointer busy;
    const char* menu = "OrderMenu";
    const QString list = QStringLiteral("frmPOEnquiry");
    switch (Index) {
    case 0:
        if (QWidget* form = modForms::NewForm(QStringLiteral("frmPurchOrders")))
            modAppPublic::ShowForm(form);
        break;
    case 2: showKept(mfPODrafts, list, menu, 2); break;
    case 3: showKept(mfPOAuthorised, list, menu, 4); break;
    case 5: showKept(mfPOEnquiry, list, menu, 5); break;
    case 6: showKept(mfPODetailed, list, menu, 6); break;
    default: break;
    }
}

void frmMDI::mnuReturnsSub_Click(int Index)
{
    BusyPointer busy;
    QWidget* form = nullptr;
    if (Index == 0)
        form = modForms::NewForm(QStringLiteral("frmSalesReturns"));
    else if (Index == 2)
        form = modForms::SharedForm(QStringLiteral("frmReturnsEnquiry"));
    // Any other index gets the "nothing allocated" message.
    modAppPublic::ShowForm(form);
}

void frmMDI::mnuIntrastatSub_Click(int Index)
{
    BusyPointer busy;
    if (Index == 1)
        showKept(mfIntraSales, QStringLiteral("frmIntrastat"), "ForSales", true);
    else if (Index == 3)
        showKept(mfIntraReturns, QStringLiteral("frmIntrastat"), "ForSales", false);
}

void frmMDI::mnuMasterDataSub_Click(int Index)
{
    BusyPointer busy;
    QWidget* form = nullptr;
    if (Index == 0)
        form = frontOrShared(QStringLiteral("frmProductGroups"));
    else if (Index == 1)
        form = frontOrShared(QStringLiteral("frmProducts"));
    if (form)
        modAppPublic::ShowForm(form);
}

namespace {

// Shows the window with the busy pointer around the showing alone.
void showWithPointer(QWidget* form)
{
    if (!form)
        return;
    BusyPointer busy;
    modAppPublic::ShowForm(form);
}

} // namespace

void frmMDI::mnuMasterDataSubPick_Click(int Index)
{
    if (Index == 1)
        showWithPointer(modForms::SharedForm(QStringLiteral("frmPickGroups")));
}

void frmMDI::mnuMasterDataSubCust_Click(int Index)
{
    if (Index == 1)
        showWithPointer(frontOrShared(QStringLiteral("frmCustomerData")));
}

void frmMDI::mnuMasterDataSubSupp_Click(int Index)
{
    if (Index == 1)
        showWithPointer(frontOrShared(QStringLiteral("frmSuppliers")));
}

void frmMDI::mnuMasterDataSubBuyers_Click(int Index)
{
    if (Index == 1)
        showWithPointer(frontOrShared(QStringLiteral("frmPOBuyers")));
}

void frmMDI::mnuMasterDataSubWare_Click(int Index)
{
    if (Index == 1)
        showWithPointer(modForms::SharedForm(QStringLiteral("frmWarehouses")));
}

void frmMDI::mnuStockSub_Click(int Index)
{
    BusyPointer busy;
    QWidget* form = nullptr;
    switch (Index) {
    case 0: form = frontOrShared(QStringLiteral("frmStockBalances")); break;
    case 1: form = modForms::SharedForm(QStringLiteral("frmStockLedger")); break;
    case 3: form = modForms::SharedForm(QStringLiteral("frmStockMovement")); break;
    case 4: form = modForms::SharedForm(QStringLiteral("frmStockEnquiry")); break;
    case 6: form = modForms::SharedForm(QStringLiteral("frmStockQuantities")); break;
    case 7: form = modForms::SharedForm(QStringLiteral("frmStockAdvice")); break;
    case 9: {
        const int warehouse = TagWarehouseId(mnuStockSub[9]);
        if (warehouse == 0)
            return;
        form = modForms::SharedForm(QStringLiteral("frmStockCount"));
        if (form)
            form->setProperty("Warehouse_Id", warehouse);
        break;
    }
    case 10: {
        // The sub-menu opens: while a count runs only its warehouse's item is enabled.
        const ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), true, false, ado::adLockBatchOptimistic);
        const int counting = control && !control->Eof() && !control->BOF()
                                 ? modDatabase::NullToLong(control->Fields(QStringLiteral("Stock_Count_Id")).Value())
                                 : 0;
        const bool available = modForms::IsFormAvailable(QStringLiteral("frmStockCount"));
        for (QAction* item : mnuStockCount)
            item->setEnabled(available && (counting == 0 || counting == TagWarehouseId(item)));
        return;
    }
    case 12: form = modForms::SharedForm(QStringLiteral("frmStockAdjustmentsArchive")); break;
    default: return;
    }
    if (form)
        modAppPublic::ShowForm(form);
}

void frmMDI::mnuStockCount_Click(int Index)
{
    BusyPointer busy;
    if (Index < 0 || Index >= int(mnuStockCount.size()))
        return;
    QWidget* open = nullptr;
    if (modAppPublic::FindVisibleForm(QStringLiteral("frmStockCount"), open)) {
        bringToFront(open);
        modAppPublic::ShowForm(open);
        return;
    }
    const int warehouse = TagWarehouseId(mnuStockCount[Index]);
    QWidget* form = warehouse ? modForms::SharedForm(QStringLiteral("frmStockCount")) : nullptr;
    if (!form)
        return;
    form->setProperty("Warehouse_Id", warehouse);
    form->setProperty("Warehouse_Name", mnuStockCount[Index]->text());
    modAppPublic::ShowForm(form);
}

void frmMDI::mnuAdminSub_Click(int Index)
{
    BusyPointer busy;
    static const QHash<int, QString> forms = {
        {0, QStringLiteral("frmControlParameters")}, {2, QStringLiteral("frmFreightCharges")},
        {4, QStringLiteral("frmReportDest")},        {6, QStringLiteral("frmProductPriceBands")},
        {8, QStringLiteral("frmUserSecurity")}};
    const auto it = forms.constFind(Index);
    if (it == forms.constEnd())
        return;
    if (QWidget* form = modForms::SharedForm(*it))
        modAppPublic::ShowForm(form);
}

void frmMDI::mnuWindowSub_Click(int Index)
{
    // The second item is captioned Arrange Icons; it tiles the windows.
    if (Index == 0)
        m_area->cascadeSubWindows();
    else if (Index == 1 || Index == 2)
        m_area->tileSubWindows();
}

void frmMDI::fillWindowList()
{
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
        if (n == 0)
            m_windowList.append(mnuWindow->addSeparator());
        ++n;
        QAction* item = mnuWindow->addAction(u'&' + QString::number(n) + u' ' + sub->windowTitle());
        item->setCheckable(true);
        item->setChecked(sub == m_area->activeSubWindow());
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
    about.lblDatabaseVersion->setText(QStringLiteral("Connected to ") + modAppPublic::GetServerName()
                                      + (modDatabase::IsSQLServer() ? QStringLiteral(" (SQL Server)")
                                                                    : QStringLiteral(" (Oracle)")));
    about.exec();
}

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
        if (child->metaObject()->indexOfMethod("PrintData()") >= 0)
            QMetaObject::invokeMethod(child, "PrintData", Qt::DirectConnection);
        else
            printImageFunction()(child, true);
    } catch (const LdxError& e) {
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
    for (QAction* item : mnuEditSub)
        item->setEnabled(false);
    QWidget* child = activeChild(m_area);
    if (!child)
        return;
    QWidget* control = child->focusWidget();
    mnuEditSub[0]->setEnabled(modCutCopyPasteDelete::CanCut(control));
    mnuEditSub[1]->setEnabled(modCutCopyPasteDelete::CanCopy(control));
    mnuEditSub[2]->setEnabled(modCutCopyPasteDelete::CanPaste(control));
    mnuEditSub[3]->setEnabled(modCutCopyPasteDelete::CanDelete(control));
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

QString frmMDI::TraceFromZqControls2(const QString& TraceString, float TimeTaken)
{
    modTrace::Trace(TraceString, TimeTaken);
    return QString();
}

// --- Closing ---------------------------------------------------------------------------

void frmMDI::MDIForm_QueryUnload(bool& Cancel)
{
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
                cancel = true;
                break;
            }
    }
    if (cancel) {
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

void frmMDI::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (clsPublic* pub = GetSharedPublic())
        pub->UninitQLAInvControls();
    modTrace::Trace(QStringLiteral("===== LDX Closing down at ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
                    + QStringLiteral(" ====="));
    modAppPublic::SaveWindowPosition(this, modAppPublic::ProgramTitle());
    modGetRS::ClearRecordsetCache();
    if (ado::Connection* cn = modDatabase::GetSharedConnection())
        cn->Close();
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
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // Panels 1 to 3 keep their widths: the client area is never narrower.
    // The status bar's own margins come on top of the client width.
    const int minimum = PanelWidthTwips[1] + PanelWidthTwips[2] + PanelWidthTwips[3];
    const int statusWidth = picStatus->width() * TwipsPerPixel;
    if (statusWidth < minimum) {
        resize(width() + (minimum - statusWidth) / TwipsPerPixel, height());
        return;
    }
    const int frameHeight = frameGeometry().height() - height();
    if ((frameGeometry().height()) * TwipsPerPixel < MinimumHeightTwips)
        resize(width(), MinimumHeightTwips / TwipsPerPixel - frameHeight);
}
