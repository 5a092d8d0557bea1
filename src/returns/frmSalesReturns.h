#pragma once

// The returns window: goods a customer sends back against completed
// invoices, entered as one return (credit note). An MDI child opened
// maximised; a two-step wizard (ReturnWho customer, ReturnWhat products)
// with the task side bar on the left, the caption strip on top, the summary
// strip above the steps and View Documents / View Orders / Cancel / Back /
// Next below them.
//
// The window keeps the navigation (current step, which steps are prepared,
// edit mode, first activation), the widgets of its steps and the public
// members other code calls; the rest is owned by parts, each a class of its
// own in this folder made before anything else:
//   clsSalesReturnLines     the return-lines grid and its totals: the lines
//                           recordset, the VAT calculator, the reason and
//                           warehouse lists, line values, VAT and weights,
//                           the return's currency, invoice type and kind of
//                           price, the changed flag and the round trip to the
//                           product search.
//   clsSalesReturnProducts  the returnable-products list: the delivered and
//                           returned quantities, the customer's invoice
//                           lines, their statements and the product search.
//   clsSalesReturnCustomer  the customer step's state: the account record,
//                           the statements of the address, order and invoice
//                           lists and the one-year window they look back.
//   clsSalesReturnSave      the checks of the steps and the save (written by
//                           the save's own step of the window), and the stock
//                           ledger the save values the return with.
// A public variable the window must keep (mrsReturnLines, CalcVAT,
// StockLedger) is a reference into its part.
//
// Units of the window:
//   frmSalesReturns.cpp          controls, load, activation, closing, public
//                                members, the document source.
//   frmSalesReturnsSteps.cpp     side bar, ShowStep, PrepareStep, Back / Next /
//                                Cancel, ClearCustomerData.
//   frmSalesReturnsLayout.cpp    captions, summary strip and caption, layout,
//                                the binding source's events.
//   frmSalesReturnsCustomer.cpp  customer step: customer, addresses, orders,
//                                invoices, the freight box.
//   frmSalesReturnsProducts.cpp  the returnable products: loading, search,
//                                adding a product.
//   frmSalesReturnsLines.cpp     the return-lines grid's events and the totals.
//
// Controls carry the names other code looks them up by (objectName);
// control arrays are named "zlblInfo(15)". The binding source dbsReturn has
// AutoSaveBatch off.

#include "core/modAppPublic.h"
#include "documents/IDocumentSource.h"
#include "ledger/IStockLedgerOwner.h"
#include "platform/ado/Recordset.h"
#include "returns/clsSalesReturnProducts.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <map>
#include <memory>

class DataBindingSource;
class FlexGrid;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class Task;
class TasksSideBar;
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
class clsSalesReturnCustomer;
class clsSalesReturnLines;
class clsSalesReturnSave;
class clsStockLedger;

class frmSalesReturns : public QWidget,
                        public modAppPublic::LoadableForm,
                        public IStockLedgerOwner,
                        public IDocumentSource {
    Q_OBJECT
    Q_PROPERTY(QString ReturnNumber READ ReturnNumber)
    Q_PROPERTY(bool CustomerAllowsAutoEmails READ CustomerAllowsAutoEmails)
    Q_PROPERTY(ado::RecordsetPtr mrsReturnLines MEMBER mrsReturnLines)
    Q_PROPERTY(QWidget* ParentForm READ ParentForm WRITE setParentForm)

    // The parts, made first: the public variables below refer into them.
    std::unique_ptr<clsSalesReturnLines> m_lines;
    std::unique_ptr<clsSalesReturnProducts> m_products;
    std::unique_ptr<clsSalesReturnCustomer> m_customer;
    std::unique_ptr<clsSalesReturnSave> m_save;

public:
    explicit frmSalesReturns(QWidget* parent = nullptr);
    ~frmSalesReturns() override;

    // --- public members -----------------------------------------------------------
    // The 6-digit credit-note number; empty until the return is saved or opened.
    QString ReturnNumber() const override { return mstrReturnNumber; }
    // "00-000000" of the order number, "-" and "00" of the delivery.
    Q_INVOKABLE QString OrderFormatted(const QString& OrderNumber, int OrderSubId) const;
    using IDocumentSource::OrderFormatted;
    Q_INVOKABLE void PopulateCustomers(const QString& Account, bool Refresh);
    // SEND_AUTO_EMAILS of the customer's account record (read when none is
    // held); false without a record or on any error.
    bool CustomerAllowsAutoEmails() const override;
    // The lines part's recordset and VAT calculator, the save part's stock ledger.
    ado::RecordsetPtr& mrsReturnLines;
    std::unique_ptr<clsCalcVAT>& CalcVAT;
    std::unique_ptr<clsStockLedger>& StockLedger;
    QWidget* ParentForm() const { return m_parentForm; }
    void setParentForm(QWidget* form) { m_parentForm = form; }

    // IStockLedgerOwner: the value through StockLedger (raises when unset).
    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override;

    // IDocumentSource: what the viewer and the document output read.
    QString Name() const override { return QStringLiteral("frmSalesReturns"); }
    ado::RecordsetPtr HeaderRecordset() const override;
    ado::RecordsetPtr LinesRecordset() const override { return mrsReturnLines; }
    ado::RecordsetPtr VATRecordset() const override;
    QString ControlText(Control control) const override;
    QWidget* Widget() const override { return const_cast<frmSalesReturns*>(this); }

    // --- life cycle -------------------------------------------------------------------
    bool LoadForm() override;
    bool IsLoaded() const { return m_loaded; }
    bool IsUnloaded() const { return m_unloaded; }
    void Form_Load();
    void Form_Activate();
    // UnloadMode: 0 the user, 1 the program, 2 the desktop, 4 the main window.
    void Form_QueryUnload(bool& Cancel, int UnloadMode);
    void Form_Unload();
    // Closes the window from the program (asks nothing); true when it is gone.
    bool Unload();

    // --- steps and navigation (frmSalesReturnsSteps.cpp) -------------------------------
    void TaskClick(Task* task);
    void ShowStep(const QString& Key);
    void PrepareStep(const QString& Key);
    void ClearCustomerData();
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancel_Click();
    // The frame of a step: "frax" + its key.
    QWidget* stepFrame(const QString& Key) const;
    // Cancels the binding source's changes and the lines' changed flag.
    void discardChanges();

    // --- checks and save (frmSalesReturnsSave.cpp) -------------------------------------
    // Both steps prepared (not shown) and checked; false at the first failure.
    bool ValidateAll();
    // The step's checks before it is left ("ReturnWho" or "ReturnWhat"); a
    // valid products step ends with the lines recordset rebuilt.
    virtual bool ValidateStep(const QString& Key);
    // The quantity message of the grid's line (Return0021), or empty.
    QString CheckCumulativeQty(int Row);
    // Rebuilds mrsReturnLines from the grid (lines of quantity 0 leave the grid).
    void WriteReturnLines();
    // Saves the return; true when it was saved (and, with UnloadAfterSave, the window closed).
    virtual bool SaveReturn(bool UnloadAfterSave);
    QString CreditNoteBookText();
    // The credit note to the document destinations (3); errors pass on.
    virtual void PrintReturnDocuments(int ReportId);
    void cmdReport_Click();
    void cmdOrders_Click();

    // --- a saved return (frmSalesReturnsOpen.cpp) ----------------------------------------
    // Shows the stored return read-only (every EditMode opens it so); false
    // after the message when it is not there, the window then not to be shown.
    Q_INVOKABLE bool OpenExistingReturn(const QString& ReturnNumber, int EditMode, bool HideOrders);

    // --- captions, summary, layout, binding (frmSalesReturnsLayout.cpp) ----------------
    void SetCaptions();
    void UpdateSummaryAndCaption();
    void Form_Resize();
    void fraxProductsAvail_Resize();
    void fraxProductsInc_Resize();
    void dbsReturn_DataReadFromSource(const QString& DataField, QVariant& Value, int RetrieveDataReason);
    void dbsReturn_DataSaveToSource(const QString& DataField, QVariant& Value, bool& Cancel);

    // --- customer step (frmSalesReturnsCustomer.cpp) ------------------------------------
    // Reason: 1 set by code, 2 chosen by the user.
    void zqddCustomer_Click(int Reason);
    void zqddCustomer_LostFocus();
    void zqddDeliveryAddress_Click(int Reason);
    void zqddOrderNo_Click(int Reason);
    void zqddInvoiceNo_Click(int Reason);
    void txtDeliveryAddress_Change();
    void LoadDeliveryAddresses();
    void LoadOrderAndInvoiceLists();
    void zqnoFreightCost_GotFocus();
    void zqnoFreightCost_LostFocus();
    void zqnoFreightCost_KeyDown(int& KeyCode);
    void zqnoFreightCost_Validate();

    // --- returnable products (frmSalesReturnsProducts.cpp) -------------------------------
    void LoadAvailableProducts();
    // The delivered and returned quantities; false (after the message) when they could not be read.
    bool LoadDeliveredProducts(const QString& Account);
    void LoadInvoiceLines(const QString& Account);
    QString GetReturnDeliveryAddress() const;
    void AddProductToReturn(const QString& ProductCode);
    void cmdAddToReturn_Click();
    void fgProductsAvail_DblClick();
    void fgProductsAvail_RowChange(int OldRow, int NewRow);
    void fgProductsAvail_BeforeScrollTip(int Row);
    void zqtxtProduct_Change();

    // --- return lines and totals (frmSalesReturnsLines.cpp) ------------------------------
    void CalculateTotals();
    bool IsLineCellEditable(int Row, int Col) const;
    void fgProductsReturned_BeforeEdit(int Row, int Col, bool& Cancel);
    void fgProductsReturned_StartEdit(int Row, int Col);
    void fgProductsReturned_KeyPressEdit(int Row, int Col, int& KeyAscii);
    void fgProductsReturned_ValidateEdit(int Row, int Col, bool& Cancel);
    void fgProductsReturned_AfterEdit(int Row, int Col);
    void fgProductsReturned_ComboCloseUp(int Row, int Col);
    void fgProductsReturned_BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool& Cancel);
    void fgProductsReturned_AfterRowColChange(int OldRow, int OldCol, int NewRow, int NewCol);
    void fgProductsReturned_GotFocus();
    void fgProductsReturned_LostFocus();

    // --- state read by the parts and by tests ------------------------------------------
    QString CurrentStep() const { return mstrCurrentStep; }
    int EditMode() const { return mlngEditMode; }
    bool StepReady(const QString& Key) const;
    QString OrderNo() const { return mstrOrderNo; }
    // The return-lines grid's blank last row.
    int BlankRow() const;
    clsSalesReturnLines& Lines() const { return *m_lines; }
    clsSalesReturnProducts& Products() const { return *m_products; }
    clsSalesReturnCustomer& CustomerState() const { return *m_customer; }
    clsSalesReturnSave& Saving() const { return *m_save; }
    // The customer's account (bound value of zqddCustomer), trimmed.
    QString CustomerAccount() const;
    // Shows a message of the window (exclamation and OK unless other buttons are given).
    int message(QString prompt, int buttons = 0);

    // --- controls of the window as a whole ----------------------------------------------
    TasksSideBar* tasksSideBar = nullptr; // objectName "TasksSideBar"
    ZqFormHeader* LDXFormHeader = nullptr;
    ZqForm* LDXForm = nullptr;
    ZqFrameEx* fraxReturn = nullptr;
    ZqFrame* zqfraSummary = nullptr;
    ZqLabel* lblSummary[6] = {};
    ZqLabel* lblSmryCustomer = nullptr;
    ZqLabel* lblSmryOrder = nullptr;
    ZqLabel* lblSmryCustInvoiceAddress = nullptr;
    ZqLabel* lblSmryCustDelivAddress = nullptr;
    ZqLabel* lblSmryReturnedBy = nullptr;
    ZqLabel* lblSmryReturnDate = nullptr;
    ZqLine* zqlnHeaderSep = nullptr;
    ZqFrameEx* fraxReturnWho = nullptr;
    ZqFrameEx* fraxReturnWhat = nullptr;
    ZqLine* zqlnFooterSep = nullptr;
    QPushButton* cmdReport = nullptr;
    QPushButton* cmdOrders = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    DataBindingSource* dbsReturn = nullptr;

    // --- step ReturnWho -----------------------------------------------------------------
    ZqDropdown* zqddCustomer = nullptr;
    QPlainTextEdit* txtInvoiceAddress = nullptr;
    QLineEdit* txtCustContact = nullptr;
    QLineEdit* txtCustPhone = nullptr;
    QLineEdit* txtCustFax = nullptr;
    QLineEdit* txtCustEmail = nullptr;
    ZqDropdown* zqddCustCountry = nullptr;
    QLineEdit* txtCustVATRegNo = nullptr;
    ZqDropdown* zqddDeliveryAddress = nullptr;
    ZqDropdown* zqddOrderNo = nullptr;
    ZqDropdown* zqddInvoiceNo = nullptr;
    QPlainTextEdit* txtDeliveryAddress = nullptr;
    QLineEdit* txtCustRef = nullptr;
    QPlainTextEdit* txtReturnNotes = nullptr;
    // The order e-mail common to all lines (filled by the save; never shown).
    QLineEdit* txtBuyerEmail = nullptr;

    // --- step ReturnWhat ----------------------------------------------------------------
    QSplitter* c1elProducts = nullptr;
    ZqFrameEx* fraxProductsAvail = nullptr;
    FlexGrid* fgProductsAvail = nullptr;
    ZqFrameEx* fraxProductsInc = nullptr;
    ZqText* zqtxtProduct = nullptr;
    QPushButton* cmdAddToReturn = nullptr;
    FlexGrid* fgProductsReturned = nullptr;
    ZqNumber* zqnoTotalValue = nullptr;
    ZqFrame* zqfraWeight = nullptr;
    ZqNumber* zqnoTotalWeight = nullptr;
    ZqNumber* zqnoFreightCost = nullptr;
    ZqNumber* zqnoInvoiceNet = nullptr;
    ZqNumber* zqnoVAT = nullptr;
    ZqNumber* zqnoInvoiceTotal = nullptr;

    // Caption labels by index: zqlblInfo (step headings) and zlblInfo (fields); nullptr when none.
    ZqLabel* zqlblInfo(int index) const;
    ZqLabel* zlblInfo(int index) const;

signals:
    // The window is gone from the program's view (after Form_Unload).
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildSummary();
    void buildWhoStep();
    void buildWhatStep();
    void wireCustomerStep();
    void wireProductsStep();
    void wireLinesGrid();
    void addTasks();
    void trace(const QString& tag) const;
    QString lgs(const QString& key, const QString& english, int suffix = 0, const QString& sub1 = {}) const;
    ZqLabel* infoLabel(QWidget* parent, const QString& name, const QString& key, const QString& english, int x, int y,
                       int width = 120, int suffix = 1);
    QWidget* frameWindow() const;
    // A list or load that failed: "Unable to display %1 list." (List) with the error.
    void listFailed(const QString& List, const QString& Description);
    // The three lists of the customer step emptied and locked.
    void lockCustomerLists();
    // The account details of the record held (or empty boxes).
    void showAccountDetails();
    void setCustomerCountry(const QString& Country);
    // What the products statements read: company, account, address and the order or invoice chosen.
    clsSalesReturnProducts::Customer productsCustomer(const QString& Account) const;
    // The save's steps inside its transaction (frmSalesReturnsSave.cpp).
    void PostCreditNote();
    bool PrepareStockLedger();
    void PostStockValue();
    void WriteStockLedger();
    // Selects and shows a cell of the lines grid.
    void showLineCell(int Row, const QString& Key);
    // The invoice lines of the line's product as the list of its order or
    // invoice cell (Col), the other lists ended; the number of items.
    int setInvoiceLineList(int Row, int Col);
    // The shown totals boxes from the lines part's totals.
    void showTotals();

    bool m_loaded = false;
    bool m_unloading = false;
    bool m_unloaded = false;
    QPointer<QWidget> m_parentForm;
    std::map<int, ZqLabel*> m_zqInfo, m_zInfo;

    // Window state (all start empty, 0 or false).
    QString mstrReturnNumber;
    int mlngEditMode = 0;
    QString mstrCurrentStep;
    bool mblnReturnWhoReady = false, mblnReturnWhatReady = false;
    bool mblnActivated = false;
    bool mblnOpenedExisting = false;
    QString mstrOrderNo;
    // The text of the order or invoice cell whose list is open (kept when nothing is chosen).
    QString m_editOldText;

    friend class SalesReturnTestAccess;
};
