#pragma once

// The sales order window: one delivery (order sub) of one sales order,
// entered, looked at, moved through its statuses and saved. An MDI child
// opened maximised; a four-page wizard (OrderWho customer, OrderWhere
// delivery, OrderWhat products, OrderStatus status) with the task side bar
// on the left, the caption strip on top, the summary strip above the pages
// and Cancel / Back / Next below them.
//
// The shape (the returns and purchase order windows follow it): a wizard
// window over parts that own their state. The window keeps the navigation
// (current page, which pages are set up, edit mode, stored status), the
// widgets of its pages and the public members other code calls; each part
// is a class of its own in this folder with a narrow interface, made by the
// window before anything else, and knows at most the one grid it fills. The
// window's units read a part's state through its members and change it only
// through them; a public variable the window must keep (mrsOrderSubLines,
// CalcVAT, StockLedger) is a reference into its part.
//
// Parts (what each owns):
//   clsSalesOrderLines     the lines grid's rows and their totals: the lines
//                          recordset, the VAT calculator, line values, VAT,
//                          weights, the freight bands and the freight of a
//                          weight, the common VAT code, the lines' flags.
//   clsSalesCatalogue      the product catalogue grid: loading it for a price
//                          band, its rows, sorting and sort preference, the
//                          painted current row, the texts kept between loads.
//   clsSalesOrderCustomer  the customer and delivery pages' state: the
//                          customer record, the buyer memory, the delivery
//                          country and destination type, the balance query.
//   clsSalesOrderSave      the save and its page checks: it runs SaveOrder's
//                          steps (pages, stock, numbers, rows, lines, VAT rows,
//                          note, vouchers, stock issue, commit, documents) and
//                          owns what it keeps between them: its transaction,
//                          the order, delivery and invoice numbers (drawn and
//                          given up again), the stock ledger and the lines'
//                          stock check, payment terms and due date, external
//                          notes. It reads and asks the window only through
//                          ISalesOrderSaveWindow (which the window implements);
//                          the window's members of the save's steps delegate.
//
// Units of the window (what each writes of the window's own state):
//   frmSalesOrders.cpp           controls, load, activation, closing, public
//                                members; the parts are made here (load and
//                                unload flags, opener, analysis-code rules,
//                                activation).
//   frmSalesOrdersPages.cpp      pages and navigation, Back / Next / Cancel,
//                                P.O. options (current page, pages set up,
//                                the copy of the previous delivery).
//   frmSalesOrdersLayout.cpp     side bar, captions, summary, layout.
//   frmSalesOrdersCustomer.cpp   customer page, buyers, pop-ups, PO date
//                                (the open pop-up).
//   frmSalesOrdersDelivery.cpp   delivery page.
//   frmSalesOrdersCredit.cpp     credit hold and credit limit checks.
//   frmSalesOrdersProducts.cpp   the catalogue's loading and events.
//   frmSalesOrdersLines.cpp      the lines grid's columns, edits and focus.
//   frmSalesOrdersAdd.cpp        adding a product, a line's VAT code and rate.
//   frmSalesOrdersTotals.cpp     the totals boxes and the freight box.
//   frmSalesOrdersStatus.cpp     status page.
//   frmSalesOrdersHandlers.cpp   the binding sources' read and save handlers,
//                                the invoice type of the delivery row.
//   frmSalesOrdersSave.cpp       the save handed to the save part: the members
//                                of its steps, what it reads of the window
//                                and asks of it, what follows a save.
//   frmSalesOrdersOpen.cpp       opening a stored delivery (edit mode, stored
//                                status, external-order flags, the loaded
//                                lines' value, returns, opened-existing).
//   frmSalesOrdersDocuments.cpp  the documents after a save, View Documents,
//                                View Returns (the returns enquiry), the
//                                document source.
//   frmSalesOrdersPointer.cpp    the busy and the normal mouse pointer.
//
// Controls carry the names other code looks them up by (objectName);
// control arrays are named "lblSummary(3)". Both binding sources have
// AutoSaveBatch off; their controls' DataField names the source
// ("dbsOrder.Account", "dbsOrderSub.FAO"). The stored status of an editable
// window is the one a stored delivery was opened with (Draft for a new order).

#include "core/modAppPublic.h"
#include "documents/IDocumentSource.h"
#include "ledger/IStockLedgerOwner.h"
#include "sales/ISalesOrderSaveWindow.h"
#include "platform/ado/Recordset.h"
#include "sales/clsSalesCatalogue.h"
#include "sales/clsSalesOrderCustomer.h"
#include "sales/clsSalesOrderSave.h"
#include "sales/clsSalesOrderLines.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>
#include <memory>

class DataBindingSource;
class FlexGrid;
class LdxError;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class Task;
class TasksSideBar;
class TDBDate;
class ZqCheckBox;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class ZqFrameEx;
class ZqLabel;
class ZqLine;
class ZqNumber;
class ZqText;
class clsCalcVAT;
class clsStockLedger;

// The document source's external-order members under the interface's
// names (the window keeps variables of those names).
class SalesOrderDocumentFields : public IDocumentSource {
public:
    bool mblnExternalOrder() const override { return documentExternalOrder(); }
    int mOrderLanguage() const override { return documentOrderLanguage(); }

protected:
    virtual bool documentExternalOrder() const = 0;
    virtual int documentOrderLanguage() const = 0;
};

class frmSalesOrders : public QWidget,
                       public modAppPublic::LoadableForm,
                       public IStockLedgerOwner,
                       public SalesOrderDocumentFields,
                       private ISalesOrderSaveWindow {
    Q_OBJECT
    Q_PROPERTY(QString InvoiceNumber READ InvoiceNumber)
    Q_PROPERTY(QString OrderFormatted READ OrderFormatted)
    Q_PROPERTY(QString OrderNumber READ OrderNumber)
    Q_PROPERTY(int OrderSubId READ OrderSubId)
    Q_PROPERTY(bool CustomerAllowsAutoEmails READ CustomerAllowsAutoEmails)
    Q_PROPERTY(ado::RecordsetPtr mrsOrderSubLines MEMBER mrsOrderSubLines)
    Q_PROPERTY(QWidget* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(bool mblnExternalOrder MEMBER mblnExternalOrder)
    Q_PROPERTY(bool mblnExtOrderNonQLA MEMBER mblnExtOrderNonQLA)
    Q_PROPERTY(int mOrderLanguage MEMBER mOrderLanguage)
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)

    // The parts that own the window's state, made first: the public
    // variables below refer into them.
    std::unique_ptr<clsSalesOrderLines> m_lines;
    std::unique_ptr<clsSalesCatalogue> m_catalogue;
    std::unique_ptr<clsSalesOrderCustomer> m_customer;
    std::unique_ptr<clsSalesOrderSave> m_save;

public:
    explicit frmSalesOrders(QWidget* parent = nullptr);
    ~frmSalesOrders() override;

    // --- public members, in the order of the window's interface --------------
    Q_INVOKABLE int GetOrderStatus_Current();
    Q_INVOKABLE int GetOrderStatus_Original();
    QString InvoiceNumber() const { return m_save->invoiceNumber(); }
    // "00-000000" of the order number, "-", "00" of the delivery number.
    QString OrderFormatted() const;
    Q_INVOKABLE bool OpenExistingOrder(const QString& OrderNumber, int OrderSubId, int EditMode);
    QString OrderNumber() const { return m_save->orderNumber(); }
    int OrderSubId() const { return m_save->orderSubId(); }
    Q_INVOKABLE void PopulateCustomers(const QString& Account, bool Refresh);
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});
    bool CustomerAllowsAutoEmails() const;

    // --- public variables --------------------------------------------------------
    // The lines part's recordset and VAT calculator.
    ado::RecordsetPtr& mrsOrderSubLines;
    std::unique_ptr<clsCalcVAT>& CalcVAT;
    // The save part's stock ledger.
    std::unique_ptr<clsStockLedger>& StockLedger;
    QWidget* ParentForm() const { return m_parentForm; }
    // Follows the opener: its unload (an accepted close) or destruction
    // clears ParentForm.
    void setParentForm(QWidget* form);
    bool mblnExternalOrder = false;
    bool mblnExtOrderNonQLA = false;
    int mOrderLanguage = 0;

    // IStockLedgerOwner: the value through StockLedger.
    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override;

    // The busy and the normal mouse pointer of the session.
    static void BusyPointer();
    static void NormalPointer();

    // --- life cycle ------------------------------------------------------------------
    // LoadableForm: runs Form_Load once; true (the window stays).
    bool LoadForm() override;
    bool IsLoaded() const { return m_loaded; }
    void Form_Load();
    void Form_Activate();
    // UnloadMode: vbFormControlMenu 0 (the user), vbFormCode 1 (the program),
    // vbAppWindows 2, vbFormMDIForm 4 (the main window closes).
    void Form_QueryUnload(bool& Cancel, int UnloadMode);
    void Form_Unload();
    // Closes the window from the program: the close request asks nothing.
    // True when the window is gone.
    bool Unload();

    // --- pages and navigation ----------------------------------------------------------
    void GoToPage(const QString& Page);
    void InitialisePage(const QString& Page, bool IsDraft, bool NewDelivery);
    bool ValidateOrder();
    // The checks of one page and the save (the save part's); virtual so a
    // window can be driven through them in tests.
    virtual bool ValidateOrderPage(const QString& Page);
    virtual bool SaveOrder(bool CloseAfterSave);
    // The save's stock work: a new StockLedger for the sales issue of Lines
    // from the delivery's warehouse, true when they hold a stock product;
    // the stock check of the lines being saved (Message: the text to show).
    bool PrepareStockIssue(const ado::RecordsetPtr& Lines);
    bool CheckStockAvailability(QString& Message);
    // The completion's vouchers and ledger rows, inside the save's transaction.
    void WriteInvoicePostings();
    void WriteCostOfSalesVoucher();
    void WriteStockIssue();
    // One document after the commit (5 pick list, 1 invoice, 2 delivery
    // note); virtual so tests can observe it.
    void PrintDocument(int ReportId) override;
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click() override;
    void SetPORefControls();
    void fraxProductsAvail_Resize();
    void fraxProductsInc_Resize();
    // The frame of a page: "frax" + its key.
    QWidget* pageFrame(const QString& Page) const;
    // The balance query of the status page (null before it is first opened).
    ado::RecordsetPtr AccountBalance() const { return m_customer->balanceQuery(); }

    // --- side bar, captions, summary, layout -----------------------------------------------
    void TaskClick(Task* task);
    void LoadCaptions();
    void UpdateSummary();
    void Form_Resize();

    // --- customer page -------------------------------------------------------------------------
    // Reason: ddcrChangedByCode 1, ddcrChangedByUser 2.
    void zqddCustomer_Click(int Reason);
    // The credit-hold warning when the customer dropdown loses the focus.
    void zqddCustomer_LostFocus();
    void LoadBuyers();
    void zqddBuyer_Click(int Reason);
    void lblCustAdd_Click();
    void lblBuyerAdd_Click();
    void lblBuyerEdit_Click();
    // Places and shows the pop-up held in PopupForm and disables this window.
    void ShowPopup();
    // The pop-up this window has open (nullptr when none); set by modPopups.
    QObject* PopupForm() const { return mfrmPopup; }
    void setPopupForm(QObject* form);
    void c1PODate_DropDownOpen(bool& Cancel);
    void c1PODate_CalendarDateChosen(const QDate& Date, bool& Cancel);
    void c1PODate_Validate(bool& Cancel);

    // --- delivery page -------------------------------------------------------------------------
    void LoadDeliveryAddresses();
    void zqddDeliveryAddress_Click(int Reason);
    void lblDelivAdd_Click();
    void lblDelivEdit_Click();
    void zqddDeliveryMethod_Click(int Reason);
    void zqddWarehouse_Click(int Reason);
    void txtDeliveryAddress_Change();
    // The delivery country the chosen address gives.
    QString DeliveryCountry() const { return m_customer->deliveryCountry(); }

    // --- credit checks ----------------------------------------------------------------------------
    bool IsOnCreditHold(bool Warn);
    bool CheckCreditHold(bool Ask);
    bool CheckCreditLimit(bool Ask);
    // The check a change of status runs, by the stored and the chosen status
    // (the status page's validation calls it); true lets the change through.
    bool CheckCreditForStatus(int StoredStatus, int ChosenStatus) override;

    // --- product catalogue (frmSalesOrdersProducts.cpp) -------------------------------------
    void LoadProductsAvail();
    // What a load reads once (prices of the band, product groups, the
    // products' texts, field positions).
    using CatalogueLookups = clsSalesCatalogue::Lookups;
    // Writes data row Row from the current product (its texts as the load
    // read them); PickGroup is the product's pick-group detail row or nothing.
    void WriteProductsAvailRow(int Row, ado::Recordset& Products, CatalogueLookups& Lookups,
                               ado::Recordset* PickGroup);
    void SortProductsAvail(const QString& Key);
    QString GetProductsSortBy();
    void SaveProductsSortBy(const QString& Key);
    // Header click on column Col (sorts only by code or name).
    void fgProductsAvail_AfterSort(int Col);
    void fgProductsAvail_RowChange(int OldRow, int NewRow);
    void fgProductsAvail_KeyPress(int& KeyAscii);
    void fgProductsAvail_DblClick();
    void fgProductsAvail_BeforeScrollTip(int Row);
    void zqtxtProduct_Change();

    // --- adding a product (frmSalesOrdersAdd.cpp) ---------------------------------------------
    void cmdAddToOrder_Click();
    void AddProductToOrder(const QString& ProductCode);
    // The line's VAT code and rate for a product group; raises when the rate is missing.
    void AddProductLine(int ProductGroupId, QString& VATCode, Money& VATRate);
    QString GetTotalVATCode() override;

    // --- totals, VAT and freight (frmSalesOrdersTotals.cpp) ------------------------------------
    Money CalcFreight(Money Weight);
    void zqnoFreightCost_Change();
    void zqnoFreightCost_GotFocus();
    void zqnoFreightCost_LostFocus();
    void zqnoFreightCost_KeyDown(int& KeyCode);
    void zqnoFreightCost_Validate();
    bool PricesIncVAT() const;
    bool FreightEdited() const;

    // --- ordered lines grid (frmSalesOrdersLines.cpp) ---------------------------------------
    void InitProductsOrdered(bool ClearLines);
    void ResizeProductsOrdered(bool HasComments);
    bool IsCellEditable(int Row, int Col);
    void fgProductsOrdered_BeforeEdit(int Row, int Col, bool& Cancel);
    void fgProductsOrdered_StartEdit(int Row, int Col, bool& Cancel);
    void fgProductsOrdered_KeyPressEdit(int Row, int Col, int& KeyAscii);
    void fgProductsOrdered_KeyDownEdit(int Row, int Col, int& KeyCode, int Shift);
    // The typed text is the editor's (EditText); Cancel keeps the editor open.
    void fgProductsOrdered_ValidateEdit(int Row, int Col, bool& Cancel);
    // The check of a typed text with its rounding; true passes it.
    bool ValidateLineText(int Col, QString& Text);
    void fgProductsOrdered_AfterEdit(int Row, int Col);
    // Button 1 left; Cancel is always set (the grid's own handling is replaced).
    void fgProductsOrdered_BeforeMouseDown(int Button, int X, int Y, bool& Cancel);
    void fgProductsOrdered_BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool& Cancel);
    void fgProductsOrdered_AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol);
    void fgProductsOrdered_KeyDown(int& KeyCode, int Shift);
    void fgProductsOrdered_GotFocus();
    void fgProductsOrdered_LostFocus();
    // The first line of the product at the top of the lines grid, or no current line.
    void SelectOrderedLine(const QString& ProductCode);

    // --- status page (frmSalesOrdersStatus.cpp) -----------------------------------------------
    void InitOrderStatuses();
    void SelectOrderSubStatus();
    void FormatStatusRow(int Row);
    QString GetOrderStatusName(int StatusId) override;
    void fgOrderStatus_RowChange(int OldRow, int NewRow);
    void c1dDespatchDate_Validate(bool& Cancel);
    void c1dReviewDate_DropDownOpen(bool& Cancel);
    void c1dReviewDate_CalendarDateChosen(const QDate& Date, bool& Cancel);
    void c1dReviewDate_Validate(bool& Cancel);

    virtual void CalcTotals();

    // --- rows written at save (the save part's; frmSalesOrdersSave.cpp) --------------------------
    // Rebuilds mrsOrderSubLines from the lines grid (zero lines leave the grid) and numbers them.
    void SaveOrder_Lines();
    void SetPaymentTermsAndDueDate();
    // Adds the typed note of an external order (nothing when blank) and sends it.
    void SaveOrder_Notes();
    // The invoice type of the delivery row (frmSalesOrdersHandlers.cpp).
    int GetInvoiceType();
    QVariant DueDate() const { return m_save->dueDate(); }
    QVariant PaymentTermsText() const { return m_save->paymentTermsText(); }

    // --- binding-source handlers (frmSalesOrdersHandlers.cpp) -----------------------------------
    void dbsOrder_DataSaveToSource(const QString& DataField, QVariant& Value, bool& Cancel);
    void dbsOrder_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason);
    void dbsOrderSub_DataSaveToSource(const QString& DataField, QVariant& Value, bool& Cancel);
    void dbsOrderSub_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason);

    // --- state read by the other parts and by tests -----------------------------------------------
    QString CurrentPage() const { return mstrCurrentPage; }
    int EditMode() const override { return mintEditMode; }
    bool PageReady(const QString& Page) const;
    int CostCentreRule() const override { return mlngCostCentreRule; }
    int ProjectRule() const override { return mlngProjectRule; }
    bool LinesChanged() const;
    void setLinesChanged(bool v);

    // --- the parts -------------------------------------------------------------------------------
    clsSalesOrderLines& OrderLines() const { return *m_lines; }
    clsSalesCatalogue& Catalogue() const { return *m_catalogue; }
    clsSalesOrderCustomer& CustomerState() const { return *m_customer; }
    clsSalesOrderSave& OrderSave() const { return *m_save; }

    // --- controls of the window as a whole ---------------------------------------------------
    TasksSideBar* tasksSideBar = nullptr; // objectName "TasksSideBar"
    ZqFormHeader* LDXFormHeader = nullptr;
    ZqForm* LDXForm = nullptr;
    ZqFrameEx* fraxOrder = nullptr;
    ZqFrame* zqfraSummary = nullptr;
    ZqLabel* lblSummary[8] = {};
    ZqLabel* lblSmryCustomer = nullptr;
    ZqLabel* lblSmryCustInvoiceAddress = nullptr;
    ZqLabel* lblSmryBuyer = nullptr;
    ZqLabel* lblSmryCustDelivAddress = nullptr;
    ZqLabel* lblSmryWarehouse = nullptr;
    ZqLabel* lblSmryDespatchDate = nullptr;
    ZqLabel* lblSmryOrderedBy = nullptr;
    ZqLabel* lblSmryOrderDate = nullptr;
    ZqLine* zqlnHeaderSep = nullptr;
    ZqFrameEx* fraxOrderWho = nullptr;
    ZqFrameEx* fraxOrderWhere = nullptr;
    ZqFrameEx* fraxOrderWhat = nullptr;
    ZqFrameEx* fraxOrderStatus = nullptr;
    ZqLine* zqlnFooterSep = nullptr;
    QPushButton* cmdReport = nullptr;
    QPushButton* cmdReturns = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    DataBindingSource* dbsOrder = nullptr;
    DataBindingSource* dbsOrderSub = nullptr;

    // --- page OrderWho -----------------------------------------------------------------------
    ZqDropdown* zqddCustomer = nullptr;
    ZqLabel* lblCustAdd = nullptr;
    QLineEdit* txtInvoiceAddress = nullptr;
    QLineEdit* txtCustContact = nullptr;
    QLineEdit* txtCustPhone = nullptr;
    QLineEdit* txtCustFax = nullptr;
    QLineEdit* txtCustVATRegNo = nullptr;
    QLineEdit* txtCustEmail = nullptr;
    ZqDropdown* zqddCustCountry = nullptr;
    ZqDropdown* zqddBuyer = nullptr;
    ZqLabel* lblBuyerAdd = nullptr;
    ZqLabel* lblBuyerEdit = nullptr;
    QLineEdit* txtBuyerName = nullptr;
    QLineEdit* txtBuyerTelephone = nullptr;
    QLineEdit* txtBuyerTelephoneExt = nullptr;
    QLineEdit* txtBuyerMobile = nullptr;
    QLineEdit* txtBuyerFax = nullptr;
    QLineEdit* txtBuyerEmail = nullptr;
    QLineEdit* txtPORef = nullptr;
    QRadioButton* optPOReference = nullptr;
    QRadioButton* optPORefBlank = nullptr;
    TDBDate* c1PODate = nullptr;
    ZqDropdown* zqddOrderMethod = nullptr;
    QLineEdit* txtInvoiceNotes = nullptr;

    // --- page OrderWhere ---------------------------------------------------------------------
    ZqDropdown* zqddDeliveryAddress = nullptr;
    ZqLabel* lblDelivAdd = nullptr;
    ZqLabel* lblDelivEdit = nullptr;
    QLineEdit* txtDeliveryAddress = nullptr;
    QLineEdit* txtFAO = nullptr;
    QLineEdit* txtDeliveryNotes = nullptr;
    ZqDropdown* zqddDeliveryMethod = nullptr;
    ZqFrame* zqfraWarehouse = nullptr;
    ZqDropdown* zqddWarehouse = nullptr;

    // --- page OrderWhat ----------------------------------------------------------------------
    QSplitter* c1elProducts = nullptr;
    ZqFrameEx* fraxProductsAvail = nullptr;
    ZqText* zqtxtProduct = nullptr;
    QPushButton* cmdAddToOrder = nullptr;
    FlexGrid* fgProductsAvail = nullptr;
    ZqFrameEx* fraxProductsInc = nullptr;
    FlexGrid* fgProductsOrdered = nullptr;
    ZqCheckBox* zqchkShowLinePrices = nullptr;
    ZqNumber* zqnoTotalValue = nullptr;
    ZqNumber* zqnoTotalWeight = nullptr;
    ZqNumber* zqnoFreightCost = nullptr;
    ZqNumber* zqnoInvoiceNet = nullptr;
    ZqNumber* zqnoVAT = nullptr;
    ZqNumber* zqnoInvoiceTotal = nullptr;

    // --- page OrderStatus --------------------------------------------------------------------
    FlexGrid* fgOrderStatus = nullptr;
    TDBDate* c1dDespatchDate = nullptr;
    TDBDate* c1dReviewDate = nullptr;
    ZqLabel* zqlblOrderStatus[2] = {};
    QCheckBox* chkAddDelivery = nullptr;
    ZqFrame* fraOrderSubNotes = nullptr;
    ZqFrame* fraReviewDate = nullptr;
    ZqFrame* fraAddNote = nullptr;
    QLineEdit* txtAddNote = nullptr;

    // The caption labels of the pages by index ("zlblInfo(15)"); nullptr when none.
    ZqLabel* zlblInfo(int index) const;

    // --- stored orders, documents and returns (frmSalesOrdersOpen.cpp,
    // frmSalesOrdersDocuments.cpp) --------------------------------------------------
    ZqFrame* fraOrigCustName = nullptr;
    QLineEdit* txtOrigCustName = nullptr;
    QPlainTextEdit* txtOrderSubNotes = nullptr;
    // "View Documents" and "View Returns...".
    void cmdReport_Click();
    void cmdReturns_Click();
    bool OpenedExisting() const { return mlngOpenedExisting != 0; }
    Money LoadedLinesValue() const { return mcurLoadedLinesValue; }
    ado::RecordsetPtr Returns() const { return mrsReturns; }
    QWidget* ReturnsEnquiry() const { return mfrmReturnsEnquiry; }
    // The document source the viewer and the document destinations read.
    QString Name() const override { return QStringLiteral("frmSalesOrders"); }
    int GetOrderStatus_Current() const override;
    int GetOrderStatus_Original() const override;
    ado::RecordsetPtr HeaderRecordset() const override;
    ado::RecordsetPtr SubRecordset() const override;
    ado::RecordsetPtr LinesRecordset() const override { return mrsOrderSubLines; }
    ado::RecordsetPtr VATRecordset() const override;
    bool Hide_Line_Prices() const override;
    QString ControlText(Control control) const override;
    QWidget* Widget() const override { return const_cast<frmSalesOrders*>(this); }

signals:
    // The window is gone from the program's view (after Form_Unload).
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildWhoPage();
    void buildWherePage();
    void buildWhatPage();
    void buildStatusPage();
    ZqLabel* infoLabel(QWidget* page, int index, const QString& key, const QString& english, int left, int top,
                       int width = 1800);
    void addTasks();
    void trace(const QString& tag) const override;
    QString lgs(const QString& key, const QString& english, int suffix = 0, const QString& sub1 = {},
                const QString& sub2 = {}) const;
    // A page set up again when next shown; every page.
    void resetPage(const QString& Page);
    void resetPages();
    // InitialisePage without its own error handling (errors reach the caller).
    void setUpPage(const QString& Page, bool IsDraft, bool NewDelivery);
    void openEmpty(DataBindingSource* source, const QString& table);
    void openAccountBalance();
    void wireCustomerPage();
    void wireDeliveryPage();
    void wireProductsPage();
    void wireLinesGrid();
    void wireTotals();
    void wireStatusPage();
    void wireBindingSources();
    // COMPANY, ORDER_NUMBER, ORDER_SUB_ID of either row; false for another field.
    bool saveKeyField(const QString& Field, QVariant& Value) const;
    // The new row of another delivery: the value from mrsPrevOrderSub, or the
    // reset of the status, dates and invoice.
    void copyPreviousDelivery(const QString& DataField, QVariant& Value);
    // The date typed into the box (invalid when none or read-only); a text
    // that is no date shows "MsgDateInvalid" and sets Cancel.
    QDate typedDate(TDBDate* Box, bool& Cancel);
    // The delivery's destination type again while the order has no lines.
    void refreshDestinationType();
    // A new line that could not be completed: removed, "OrderErr001" with the error.
    void addFailed(int Line, const QString& Description);
    // The filler row of the lines grid (its last row).
    int fillerRow() const;
    // Shows a message of the window (exclamation unless other buttons are given).
    int message(QString prompt, int buttons = 0);
    QString customerAccount() const override;
    void setCustomerCountry(const QString& code);
    // The customer's credit type equals the company's credit-hold type.
    bool customerOnHold();
    // Waits for the balance query (opened when it never was); false with
    // the query's error reported when it failed.
    bool balanceReady(Money& balance);
    void waitForBalance();
    QString chosenStatusName() const;
    // The customer's credit limit (Null when none or not read).
    QVariant customerLimit() const;
    QString creditMessage(const QString& firstParagraph, const QVariant& limit, Money projected);
    QString popupCostCentre();
    void parentUnloaded();
    bool windowIsMinimised() const;
    QWidget* frameWindow() const;
    // Stored orders and documents.
    void buildOpenControls();
    void loadExistingOrder(const QString& OrderNumber, int OrderSubId, int EditMode);
    void fillOrderedLines();
    // The stored lines' value has been checked against the totals.
    void forgetLoadedLinesValue();
    bool documentExternalOrder() const override { return mblnExternalOrder; }
    int documentOrderLanguage() const override { return mOrderLanguage; }

    // --- what the save reads of the window and asks of it (frmSalesOrdersSave.cpp) ------------
    ZqForm& form() const override { return *LDXForm; }
    void setBusy(bool Busy) override;
    void enableFinish(bool On) override;
    bool externalOrder() const override { return mblnExternalOrder; }
    bool checkPage(const QString& Page) override;
    // What follows a save (or a read-only window's Finish).
    void afterSave(bool CloseAfterSave) override;
    bool customerChosen() const override;
    QString poReference() const override;
    bool poReferenceBlank() const override;
    QVariant orderMethod() const override;
    void setOrderMethod(int Method) override;
    const clsSalesOrderCustomer& customer() const override { return *m_customer; }
    QVariant warehouse() const override;
    bool reviewDateEmpty() const override;
    bool despatchDateEmpty() const override;
    QString typedNote() const override;
    clsSalesOrderLines& lines() const override { return *m_lines; }
    Money invoiceTotal() const override;
    Money invoiceVAT() const override;
    Money freightCharged() const override;
    QString customerCostCentre() const override;
    DataBindingSource& headerSource() const override { return *dbsOrder; }
    DataBindingSource& deliverySource() const override { return *dbsOrderSub; }
    QString orderFormatted() const override { return OrderFormatted(); }
    void reportStockShortage(const QString& Prompt) override;
    QObject* ledgerOwner() override { return this; }

    bool m_loaded = false;
    bool m_unloading = false;
    bool m_unloaded = false;
    QPointer<QWidget> m_parentForm;
    std::unique_ptr<QObject> m_parentWatch;
    std::map<int, ZqLabel*> m_info;

    // Window state (all start zero, empty or null).
    int mintEditMode = 0;
    QString mstrCurrentPage;
    bool mblnWhoReady = false, mblnWhereReady = false, mblnWhatReady = false, mblnStatusReady = false;
    QPointer<QObject> mfrmPopup;
    QString mstrPopupName; // the form name of the last pop-up, until PopupHidden
    ado::RecordsetPtr mrsReturns;
    QPointer<QWidget> mfrmReturnsEnquiry;
    ado::RecordsetPtr mrsPrevOrderSub;
    int mlngCostCentreRule = 0;
    int mlngProjectRule = 0;
    Money mcurLoadedLinesValue;
    int mlngOpenedExisting = 0;
    int mintOrderStatusOriginal = 0;
    bool mblnActivated = false;

    // Tests set the window's own state (edit mode, stored status, ...) through it.
    friend class SalesOrderTestAccess;
};
