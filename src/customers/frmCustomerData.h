#pragma once

// Customers: the company's registered customers, one at a time, chosen from
// the list above the tabs. The account tab shows the customer's accounting
// data read-only and edits the four own columns of its Customers row
// (invoice copies, price band, cost centre under cost-centre rule 3,
// automatic e-mails); the link registers accounting accounts as customers
// (frmAccountsList); a customer without addresses, buyers and orders can be
// removed. The other two tabs list the customer's delivery addresses and
// buyers from the cached recordsets, edited in their pop-ups
// (frmAddressLines, frmBuyerContact), deleted and exported here.
//
// Rights: 3 to save, remove and delete list rows (checked where it writes;
// without it the window is an enquiry), 4 to register. The removal's counts
// and its delete run in one transaction after the company's Control row lock
// that every numbered save takes, so an order saved meanwhile is seen or
// waits.

#include "core/modAppPublic.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>

class DataBindingSource;
class LDXTabControl;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ZqCheckBox;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqLabel;
class ZqNumber;
class clsListGrid;

class frmCustomerData : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
    Q_PROPERTY(QString Account READ Account)
public:
    enum Tabs { AccountTab = 0, AddressTab = 1, BuyerTab = 2 };

    explicit frmCustomerData(QWidget* parent = nullptr);
    ~frmCustomerData() override;

    // --- controls ----------------------------------------------------------------
    ZqForm* LDXForm = nullptr;
    ZqFormHeader* LDXFormHeader = nullptr;
    QLabel* lblCustomer = nullptr;
    ZqDropdown* zqddCustomers = nullptr;
    QLabel* lblStatus = nullptr;
    ZqDropdown* zqddStatus = nullptr;
    QFrame* fraAddCust = nullptr;
    ZqLabel* lblAddCust = nullptr;
    LDXTabControl* tabCustomers = nullptr;
    QFrame* fraInvoice = nullptr;
    QLabel* lblAddress = nullptr;
    QPlainTextEdit* txtAddress = nullptr;
    QLabel* lblContact = nullptr;
    QLineEdit* txtContact = nullptr;
    QLabel* lblPhone = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLabel* lblFax = nullptr;
    QLineEdit* txtFax = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLabel* lblVATRegNo = nullptr;
    QLineEdit* txtVATRegNo = nullptr;
    QLabel* lblCountry = nullptr;
    ZqDropdown* zqddCountries = nullptr;
    QLabel* lblInvoices = nullptr;
    ZqNumber* zqnoInvoices = nullptr;
    QLabel* lblPriceBands = nullptr;
    ZqDropdown* zqddPriceBands = nullptr;
    QLabel* lblCC = nullptr;
    ZqDropdown* zqddCC = nullptr;
    ZqCheckBox* chkSendAutoEmails = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdRemoveCust = nullptr;
    QPushButton* cmdClose = nullptr;
    QFrame* fraDelivery = nullptr;
    QFrame* fraBuyers = nullptr;
    // Control arrays by tab: index 0 is the account tab's Edit only.
    QPushButton* cmdEdit[3] = {};
    QPushButton* cmdAdd[3] = {};
    QPushButton* cmdDelete[3] = {};
    QPushButton* cmdExport[3] = {};
    FlexGrid* fgData[3] = {};
    clsListGrid* ListGrid[3] = {};
    DataBindingSource* dbsData = nullptr;

    // --- state -----------------------------------------------------------------------
    QString Account() const { return m_account; }
    QObject* PopupForm() const { return m_popupForm; }
    void setPopupForm(QObject* form) { m_popupForm = form; }
    bool EnquiryMode() const { return mblnEnquiry; }
    bool Editing() const { return mblnEditing; }
    int CostCentreRule() const { return mlngCostCentreRule; }
    QString DefaultCostCentre() const { return mstrCustCC; }
    ado::RecordsetPtr AddressRecordset() const { return mrsAddresses; }
    ado::RecordsetPtr BuyerRecordset() const { return mrsBuyers; }

    // --- routines ------------------------------------------------------------------
    // The row written in one transaction (right 3 checked); false with the message shown.
    bool SaveRecord();
    bool LoadForm() override;
    Q_INVOKABLE void PopulateCustomers(const QString& Account, bool Refresh);
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});
    void New_Customer();
    void SetEditMode(bool Editing);
    void PopulateDeliveryAddressGrid(int Id);
    void PopulateBuyerGrid(int Id);
    // The customer's delivery addresses (all when Account is empty) as code
    // and name pairs, "[Invoice Address]" -1 first.
    FlexGrid::CodeNames GetDeliveryAddressComboList(const QString& Account) const;
    // Places and shows the pop-up held in PopupForm; the window is disabled until it closes.
    void ShowPopup();

    // The address text of an address row in the address format: Address_1
    // always, Address_2 and Address_3 when not empty, by format 0 the town and
    // the postcode on lines of their own, by format 1 "postcode town" when
    // there is a postcode, then the country; joined by line feeds, untrimmed.
    static QString AddressText(const QString& address1, const QString& address2, const QString& address3,
                               const QString& town, const QString& postcode, const QString& country, int format);
    // A grid row's height in twips for a text of that many lines.
    static int RowHeightTwips(int lines) { return 240 + 200 * std::max(lines - 1, 0); }

    // --- user actions ------------------------------------------------------------
    void cmdEdit_Click(int Index);
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdRemoveCust_Click();
    void cmdClose_Click();
    void cmdAdd_Click(int Index);
    void cmdDelete_Click(int Index);
    void cmdExport_Click(int Index);

    // Replaces the hook of the transaction steps (tests make begin or commit fail).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildAccountTab();
    void BuildListTab(int Index, QFrame* frame);
    void ApplyCaptions();
    void ArrangeControls();
    void zqddCustomers_Click(int reason);
    void zqddCC_Click(int reason);
    void ChooseCustomer();
    void ClearAccountData();
    void OpenCustomerRow();
    void tabCustomers_BeforeSwitch(int oldTab, int newTab, bool& cancel);
    void fgData_AfterRowColChange(int Index, int newRow);
    void fgData_AfterSort(int Index);
    void fgData_FilterData(int Index, int row, int col, QString& value, int direction, bool& changed);
    void onDataReadFromSource(const QString& field, QVariant& value, int reason);
    void onDataSaveToSource(const QString& field, QVariant& value, bool& cancel);
    void TakeListRecordsets();
    void FinishGridFill(int Index, int Id, const QString& keyField);
    bool HasCurrentDataRow(int Index) const;
    QString CurrentCell(int Index, const QString& field) const;
    void SetDefaultButton(QPushButton* button);
    // The removal inside its transaction: false (with the message) when a
    // count refuses; raises on a database error.
    bool RemoveCustomer(bool ask);
    int RemovalRefusal(); // 0: none, else 42 or 43
    void ShowRemovalRefusal(int refusal);
    bool CheckRight(int right, int failStyle);
    // The tab's pop-up for its row Id (0: a new row).
    void OpenRowPopup(int Index, int Id);
    bool queryUnload();
    QString CaptionText() const;

    QString m_account;
    QPointer<QObject> m_popupForm;
    bool mblnEnquiry = false;
    bool mblnEditing = false;
    bool m_loaded = false;
    int mlngLockType = ado::adLockBatchOptimistic;
    int mlngCostCentreRule = 0;
    QString mstrCustCC;
    QString mstrHomeCountry;
    ado::RecordsetPtr mrsAddresses, mrsBuyers;
    // Address texts shown in the address column, by Delivery_Id.
    QHash<QString, QString> m_addressTexts;
    QPushButton* m_cancelButton = nullptr;
    QPointer<QPushButton> m_defaultButton;
    clsTransactionGuard::Hook m_transactionHook;
    bool m_unsavedRows = false; // a failed commit left the row pending
};
