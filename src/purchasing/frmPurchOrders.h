#pragma once

// The purchase order window: one purchase order raised, authorised,
// received into stock or looked at. An MDI child opened maximised; a
// four-page wizard (OrderWho supplier, OrderWhere delivery, OrderWhat
// products or goods receipt, OrderStatus status) with the task side bar on
// the left, the caption strip on top, the summary strip above the pages and
// View Documents / View Stock / Cancel / Back / Next below them.
//
// The window keeps the navigation, the pages' widgets and the public
// members; the lines and totals (clsPurchOrderLines), the product list
// (clsPurchOrderProducts), the pages' own state and checks
// (clsPurchOrderPages) and the save (clsPurchOrderSave) are parts that own
// their state.
//
// Units: frmPurchOrders.cpp (controls, load, activation, layout, pop-ups,
// documents, closing, binding events), frmPurchOrdersNavigation.cpp (side
// bar, Back, Next, ShowPage, SetupPage), frmPurchOrdersStatus.cpp (status
// list, goods-in history, public members); the parts in
// frmPurchOrdersLines.cpp, frmPurchOrdersPages.cpp (supplier, delivery and
// status pages) and frmPurchOrdersProducts.cpp (product entry).

#include "core/modAppPublic.h"
#include "documents/IDocumentSource.h"
#include "ledger/IStockLedgerOwner.h"
#include "platform/ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class DataBindingSource;
class FlexGrid;
class LDXOrderNo;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Task;
class TasksSideBar;
class TDBDate;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class ZqFrameEx;
class ZqLabel;
class ZqLine;
class ZqNumber;
class ZqText;
class clsPurchOrderLines;
class clsPurchOrderPages;
class clsPurchOrderProducts;
class clsPurchOrderSave;
class clsStockLedger;

class frmPurchOrders : public QWidget,
                       public modAppPublic::LoadableForm,
                       public IStockLedgerOwner,
                       public IDocumentSource {
    Q_OBJECT
    Q_PROPERTY(QWidget* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(ado::RecordsetPtr mrsPurchOrderLines MEMBER mrsPurchOrderLines)
    Q_PROPERTY(QObject* dbsOrder READ dbsOrderObject)
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
    Q_PROPERTY(QString PurchOrderNumber READ PurchOrderNumber)
    Q_PROPERTY(QString OrderFormatted READ OrderFormatted)
    Q_PROPERTY(int PurchOrderStatus READ PurchOrderStatus)

public:
    explicit frmPurchOrders(QWidget* parent = nullptr);
    ~frmPurchOrders() override;

    // --- public members -----------------------------------------------------------
    // Opens a stored order (EditMode 1 read-only; only a Draft or an
    // Authorised order stays editable); false when the window could not
    // open it and closed itself.
    Q_INVOKABLE bool OpenExistingOrder(const QString& PONumber, int EditMode);
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});
    Q_INVOKABLE void PopulateSuppliers(const QString& Account, bool Refresh);
    QString PurchOrderNumber() const override { return mstrPONumber; }
    // The number as "00-000000"; empty for an order without number.
    QString OrderFormatted() const override;
    int PurchOrderStatus() const override { return mlngPOStatus; }
    Q_INVOKABLE int GetOrderStatus_Current() const override;
    Q_INVOKABLE int GetOrderStatus_Original() const override;
    Q_INVOKABLE QString GetStatusName(int StatusId) const;

    ado::RecordsetPtr mrsPurchOrderLines;
    std::unique_ptr<clsStockLedger> StockLedger;
    QWidget* ParentForm() const { return m_parentForm; }
    void setParentForm(QWidget* form) { m_parentForm = form; }
    // The pop-up this window has open (nullptr when none); set by modPopups.
    QObject* PopupForm() const { return mfrmPopup; }
    void setPopupForm(QObject* form) { mfrmPopup = form; }

    // IStockLedgerOwner: the value through StockLedger (raises when unset).
    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override;

    // IDocumentSource.
    QString Name() const override { return QStringLiteral("frmPurchOrders"); }
    ado::RecordsetPtr HeaderRecordset() const override;
    ado::RecordsetPtr LinesRecordset() const override { return mrsPurchOrderLines; }
    QString ControlText(Control control) const override;
    QWidget* Widget() const override { return const_cast<frmPurchOrders*>(this); }

    // --- life cycle ---------------------------------------------------------------
    bool LoadForm() override;
    bool IsLoaded() const { return m_loaded; }
    void Form_Load();
    void Form_Activate();
    // UnloadMode: 0 the user, 1 the program, 2 the desktop, 4 the main window.
    void Form_QueryUnload(bool& Cancel, int UnloadMode);
    void Form_Resize();
    // Closes the window from the program (asks nothing); true when it is gone.
    bool Unload();
    bool IsUnloaded() const { return m_unloaded; }

    // --- navigation (frmPurchOrdersPages.cpp) --------------------------------------------
    void TaskClick(Task* task);
    void cmdBack_Click();
    void cmdNext_Click();
    void ShowPage(const QString& PageKey);
    void SetupPage(const QString& PageKey);
    QString CurrentPage() const { return mstrCurrentPage; }
    QWidget* pageFrame(const QString& PageKey) const;

    // --- the parts' members, by the names the window and other windows use ------
    virtual bool ValidatePage(const QString& PageKey, bool SkipAccrualWarning);
    virtual bool ValidateAllPages(bool SkipAccrualWarning);
    virtual bool SaveOrder(bool CloseAfter);
    // Marks the lines whose price lacks approval red; true when one was marked.
    bool CheckPriceApproval();
    void SetupLinesGrid();
    void RecalcTotals();
    void PopulateContacts();
    void ApplyNonStockMode();
    void SetDeliveryAddress();
    // The check of the control left for one that does not validate (the
    // required date); called by name by dbsOrder before it saves.
    Q_INVOKABLE bool ValidateControls();
    clsPurchOrderLines& Lines() { return *m_lines; }
    clsPurchOrderPages& Pages() { return *m_pages; }
    clsPurchOrderProducts& Products() { return *m_products; }
    clsPurchOrderSave& Saving() { return *m_save; }

    // --- status list and goods-in history (frmPurchOrdersStatus.cpp) ----------------
    // The six statuses (Status_Id, Status_Name in the session language), on the first row.
    ado::RecordsetPtr BuildStatusList() const;
    Q_INVOKABLE void FillStatusGrid();
    Q_INVOKABLE void FormatStatusRow(int Row);
    Q_INVOKABLE void MarkOriginalStatus();
    Q_INVOKABLE void HideAllStatusRows();
    Q_INVOKABLE void ShowStatusRow(int StatusId);
    Q_INVOKABLE void SelectStatus(int StatusId);
    // Fills the goods-in history; an empty code lists every product.
    Q_INVOKABLE void ShowGoodsInHistory(const QString& ProductCode);
    void fgOrderStatus_RowChange(int OldRow, int NewRow);

    // --- handlers --------------------------------------------------------------------------
    void cmdCancel_Click();
    void cmdReport_Click();
    void cmdStock_Click();
    void zqddSuppCurrency_Click();
    void txtOrigRef_Change();
    void txtOrigRef_Validate();
    void dbsOrder_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason);
    void dbsOrder_DataSaveToSource(const QString& DataField, QVariant& Value, bool& Cancel);
    // Places and shows the pop-up held in PopupForm and disables this window.
    void ShowPopup();
    // Opens a pop-up by form name with the arguments of its Load (the
    // properties set on it first); false when it is not registered or
    // refused to load.
    bool OpenPopup(const QString& FormName, const QVariantList& LoadArgs, bool Enquiry = false,
                   const QVariantMap& Properties = {});

    // --- window state read by the parts and tests -------------------------------------
    int EditMode() const { return mlngEditMode; }
    bool Activated() const { return mblnActivated; }
    bool SetupDone(const QString& PageKey) const;
    ado::RecordsetPtr GoodsIn() const { return mrsGoodsIn; }
    ado::RecordsetPtr Buyer() const { return mrsBuyer; }
    // The supplier record of the last choice (the pages' part keeps it).
    ado::RecordsetPtr SupplierAccount() const;
    void setSupplierAccount(ado::RecordsetPtr rs);
    // 1 for a non-stock or own-use order (the product part keeps it).
    int NonStock() const;
    void setNonStock(int v);
    bool FillingStatus() const { return mblnFillingStatus; }

    // --- controls of the window as a whole ---------------------------------------------
    ZqFormHeader* LDXFormHeader = nullptr;
    TasksSideBar* tasksSideBar = nullptr; // objectName "TasksSideBar"
    ZqForm* LDXForm = nullptr;
    DataBindingSource* dbsOrder = nullptr;
    ZqFrameEx* fraxOrder = nullptr;
    ZqFrame* zqfraSummary = nullptr;
    ZqLabel* lblSummary[8] = {};
    ZqLabel* lblSmrySupplier = nullptr;
    ZqLabel* lblSmrySuppAddress = nullptr;
    ZqLabel* lblSmryWarehouse = nullptr;
    ZqLabel* lblSmryBuyer = nullptr;
    ZqLabel* lblSmryContact = nullptr;
    ZqLabel* lblSmryDelivAddress = nullptr;
    ZqLabel* lblSmryRequired = nullptr;
    ZqLabel* lblSmryPODate = nullptr;
    ZqLine* zqlnHeaderSep = nullptr;
    ZqFrameEx* fraxOrderWho = nullptr;
    ZqFrameEx* fraxOrderWhere = nullptr;
    ZqFrameEx* fraxOrderWhat = nullptr;
    ZqFrameEx* fraxOrderStatus = nullptr;
    ZqLine* zqlnFooterSep = nullptr;
    QPushButton* cmdReport = nullptr;
    QPushButton* cmdStock = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;

    // --- supplier page -------------------------------------------------------------------
    ZqLabel* zqlblInfo(int index) const;
    ZqDropdown* zqddSupplier = nullptr;
    QPlainTextEdit* txtSuppAddress = nullptr;
    ZqLabel* lblSuppEdit = nullptr;
    QLineEdit* txtSuppContact = nullptr;
    QLineEdit* txtSuppPhone = nullptr;
    QLineEdit* txtSuppFax = nullptr;
    QLineEdit* txtSuppEmail = nullptr;
    ZqDropdown* zqddSuppCountry = nullptr;
    ZqDropdown* zqddSuppCurrency = nullptr;
    QLineEdit* txtSuppAccrual = nullptr;
    ZqDropdown* zqddContact = nullptr;
    ZqLabel* lblContactAdd = nullptr;
    ZqLabel* lblContactEdit = nullptr;
    QLineEdit* txtContTelephone = nullptr;
    QLineEdit* txtContTelephoneExt = nullptr;
    QLineEdit* txtContMobile = nullptr;
    QLineEdit* txtContFax = nullptr;
    QLineEdit* txtContEmail = nullptr;
    QLineEdit* txtContName = nullptr;
    QLineEdit* txtSuppRef = nullptr;
    QPlainTextEdit* txtSpecInst = nullptr;
    LDXOrderNo* ldxOrderNo = nullptr; // objectName "LDXOrderNo"

    // --- delivery page -------------------------------------------------------------------
    QPlainTextEdit* txtDeliveryAddress = nullptr;
    QPlainTextEdit* txtInvoiceAddress = nullptr;
    ZqFrame* fraUser = nullptr;
    QLineEdit* txtBuyerName = nullptr;
    QLineEdit* txtBuyerTelephone = nullptr;
    QLineEdit* txtBuyerTelephoneExt = nullptr;
    QLineEdit* txtBuyerMobile = nullptr;
    QLineEdit* txtBuyerFax = nullptr;
    QLineEdit* txtBuyerEmail = nullptr;
    QLineEdit* txtBuyerId = nullptr;
    ZqDropdown* zqddWarehouse = nullptr;
    QCheckBox* chkNonStock = nullptr;
    QCheckBox* chkOwnUse = nullptr;

    // --- products page -------------------------------------------------------------------
    ZqLabel* lblOrderProducts = nullptr;
    ZqDropdown* zqddProduct = nullptr;
    ZqText* zqtxtProduct = nullptr;
    ZqLabel* lblSuppCode = nullptr;
    QLineEdit* txtOrigRef = nullptr;
    ZqLabel* lblDescription = nullptr;
    QLineEdit* txtDescription = nullptr;
    ZqLabel* lblDelNoteNo = nullptr;
    QLineEdit* txtDelNoteNo = nullptr;
    QPushButton* cmdAdd = nullptr;
    QCheckBox* chkCompleted = nullptr;
    FlexGrid* fgOrderLines = nullptr;
    FlexGrid* fgGoodsIn = nullptr;
    ZqLabel* lblCurrencyWarning = nullptr;
    ZqLabel* lblTotalValue = nullptr;
    ZqLabel* lblFreight = nullptr;
    ZqNumber* zqnoOrdered = nullptr;
    ZqNumber* zqnoReceived = nullptr;
    ZqNumber* zqnoFreightCost = nullptr;
    ZqLabel* lblOrderTotal = nullptr;
    ZqNumber* zqnoOrderedTotal = nullptr;
    ZqNumber* zqnoReceivedTotal = nullptr;
    ZqLabel* lblOrderHome = nullptr;
    ZqNumber* zqnoOrderedHome = nullptr;
    ZqLabel* lblOrderLimit = nullptr;
    ZqNumber* zqnoOrderLimit = nullptr;

    // --- status page ----------------------------------------------------------------------
    ZqLabel* lblOrderStatus = nullptr;
    FlexGrid* fgOrderStatus = nullptr;
    ZqLabel* zqlblOrderStatus[2] = {};
    ZqLabel* lblRequired = nullptr;
    TDBDate* c1dRequiredDate = nullptr;
    TDBDate* c1dOrderedDate = nullptr;
    TDBDate* c1dUpdatedDate = nullptr;

signals:
    // The window is gone from the program's view.
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The save draws the order's number and takes the saved status.
    friend class clsPurchOrderSave;

    void buildWindow();
    void buildSummary();
    void buildWhoPage();
    void buildWherePage();
    void buildWhatPage();
    void buildStatusPage();
    void wireStatusGrid();
    void addTasks();
    void SetCaptions();
    void trace(const QString& tag) const;
    int message(QString prompt, int buttons);
    void setUpPage(const QString& PageKey);
    void showPage(const QString& PageKey);
    // Leaving the products page of an Authorised order being received; false stops the move.
    bool settleReceipt();
    void offerStatusRows();
    void openEmptyOrder();
    // Reads and shows the stored order; false when the number finds no row.
    bool loadExistingOrder(const QString& PONumber, int EditMode);
    void vetReceipt();
    QWidget* frameWindow() const;
    QDateTime serverNow() const;
    int statusRowOf(int StatusId) const;
    ZqLabel* infoLabel(QWidget* page, const QString& name, const QString& key, const QString& english, int x, int y,
                       int w = 120);

    std::unique_ptr<clsPurchOrderLines> m_lines;
    std::unique_ptr<clsPurchOrderPages> m_pages;
    std::unique_ptr<clsPurchOrderProducts> m_products;
    std::unique_ptr<clsPurchOrderSave> m_save;

    bool m_loaded = false;
    bool m_unloading = false;
    bool m_unloaded = false;
    QPointer<QWidget> m_parentForm;
    QPointer<QObject> mfrmPopup;
    // The pop-up shown, still known when its closing has cleared PopupForm.
    QPointer<QObject> m_shownPopup;
    QString mstrPopupName;
    ZqLabel* m_info[3] = {};

    // Window state (all start empty, 0 or false).
    QString mstrCurrentPage;
    bool mblnSetupWho = false, mblnSetupWhere = false, mblnSetupWhat = false, mblnSetupStatus = false;
    ado::RecordsetPtr mrsBuyer;
    ado::RecordsetPtr mrsGoodsIn;
    QString mstrPONumber;
    int mlngPOStatus = 0;
    bool mblnActivated = false;
    bool mblnFillingStatus = false;
    int mlngEditMode = 0;
    // The edit mode the opener asked for before the load (caption and list tasks follow it).
    int mlngEditModeAtLoad = 0;

    QObject* dbsOrderObject() const;

    // Tests set the window's own state (number, status, edit mode, activation) through it.
    friend class PurchOrderTestAccess;
};
