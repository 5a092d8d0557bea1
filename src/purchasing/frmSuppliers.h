#pragma once

// Suppliers: the purchasing record of each supplier of the company, one at
// a time, chosen from the list above the pages. The PO Address page shows
// the supplier's own Suppliers row through the binding, where a Null column
// follows the accounting account (shown from the Account Address page) and
// a value equal to the account's (ignoring case) is saved as Null; country
// and currency are fixed at the first save. The row changes only through
// the address editor (frmAddressEdit) and the reset link, each saved at
// once. The contacts page lists the supplier's contacts from the cached
// "Supplier_Contacts", edited in their pop-up (frmBuyerContact mode 3) and
// deleted here; the link registers accounting accounts as suppliers
// (frmAccountsList). A supplier without contacts and purchase orders can be
// removed: the counts and the delete run in one transaction under the
// company's Control row lock.
//
// Rights: 6 to save, remove and delete contacts (checked where it writes;
// without it the window is an enquiry), 7 to register.

#include "core/modAppPublic.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class DataBindingSource;
class FlexGrid;
class LDXTabControl;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqLabel;
class clsListGrid;

class frmSuppliers : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
    Q_PROPERTY(QString Account READ Account)
public:
    enum Pages { POAddressPage = 0, ContactsPage = 1, AccountPage = 2 };
    // Index of the control arrays of the two address pages.
    enum Side { PO = 0, Acc = 1 };

    explicit frmSuppliers(QWidget* parent = nullptr);
    ~frmSuppliers() override;

    // --- controls ----------------------------------------------------------------------
    ZqForm* LDXForm = nullptr;
    ZqFormHeader* LDXFormHeader = nullptr;
    ZqDropdown* zqddSuppliers = nullptr;
    QFrame* fraAddSupp = nullptr;
    ZqLabel* lblSuppAdd = nullptr;
    QLabel* lblStatus = nullptr;
    ZqDropdown* zqddStatus = nullptr;
    LDXTabControl* tabSuppliers = nullptr;
    QFrame* fraPage[3] = {};
    QLabel* lblAddress[2] = {};
    QPlainTextEdit* txtAddress[2] = {};
    QLabel* lblContact[2] = {};
    QLineEdit* txtContact[2] = {};
    QLabel* lblPhone[2] = {};
    QLineEdit* txtPhone[2] = {};
    QLabel* lblFax[2] = {};
    QLineEdit* txtFax[2] = {};
    QLabel* lblEmail[2] = {};
    QLineEdit* txtEmail[2] = {};
    QLabel* lblCountry[2] = {};
    ZqDropdown* zqddCountries[2] = {};
    QLabel* lblCurrency[2] = {};
    QLineEdit* txtCurrency[2] = {};
    QLabel* lblAccrual[2] = {};
    QLineEdit* txtAccrual[2] = {};
    ZqLabel* lblAddressEdit = nullptr;
    ZqLabel* lblResetPOAddress = nullptr;
    QPushButton* cmdRemoveSupp = nullptr;
    FlexGrid* fgData = nullptr;
    clsListGrid* ListGrid = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;
    DataBindingSource* dbsData = nullptr;

    // --- state ---------------------------------------------------------------------------
    QString Account() const { return mstrAccount; }
    QObject* PopupForm() const { return m_popupForm; }
    void setPopupForm(QObject* form) { m_popupForm = form; }
    bool EnquiryMode() const { return mblnEnquiry; }
    bool CheckAccrual() const { return mblnCheckAccrual; }
    ado::RecordsetPtr ContactsRecordset() const { return mrsContacts; }
    // The Contact_Id of the current contact row (0: none).
    int CurrentContactId() const;

    // --- routines ------------------------------------------------------------------------
    bool LoadForm() override;
    void ApplyCaptions();
    Q_INVOKABLE void PopulateSuppliers(const QString& Account, bool Refresh);
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});
    void New_Supplier();
    void FillContactsGrid(int ContactId);
    void ShowPopupForm(QWidget* popup);
    // The supplier's row written through the binding in one transaction
    // (right 6 checked); false with the message shown.
    bool SaveRecord();
    // At each activation: the accrual check after a registration.
    void Form_Activate();

    // --- user actions ----------------------------------------------------------------------
    void lblAddressEdit_Click();
    void lblResetPOAddress_Click();
    void cmdRemoveSupp_Click();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdExport_Click();
    void cmdClose_Click();

    // Replaces the hook of the transaction steps (tests make begin or commit fail).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildAddressPage(int side, QFrame* page);
    void BuildContactsPage(QFrame* page);
    void ArrangeControls();
    void zqddSuppliers_Click(int reason);
    void ShowSupplier();
    void tabSuppliers_BeforeSwitch(int oldTab, int newTab, bool& cancel);
    void fgData_AfterRowColChange(int newRow);
    void fgData_AfterSort();
    void onDataReadFromSource(const QString& field, QVariant& value, int reason);
    void onDataSaveToSource(const QString& field, QVariant& value, bool& cancel);
    void TakeContacts();
    bool HasContactRow() const;
    void SetDefaultButton(QPushButton* button);
    void UpdateResetLink();
    // The counts that refuse a removal (empty: none).
    QString RemovalRefusal() const;
    template <class F>
    void guarded(const char* action, F&& f);
    bool CheckRight(int right, int failStyle);
    bool queryUnload();
    QString CaptionText() const;

    QString mstrAccount;
    QPointer<QObject> m_popupForm;
    QPointer<QWidget> m_shownPopup; // the pop-up shown, kept for its call-back
    bool mblnEnquiry = false;
    bool mblnCheckAccrual = false;
    bool m_loaded = false;
    int mlngLockType = ado::adLockBatchOptimistic;
    ado::RecordsetPtr mrsContacts;
    QPointer<QPushButton> m_defaultButton;
    clsTransactionGuard::Hook m_transactionHook;
};
