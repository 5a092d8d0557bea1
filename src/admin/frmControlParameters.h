#pragma once

// The system parameters of the session company: its one Control row on
// three pages (LDX system parameters, QLA bookkeeping, documents), bound
// through dbsData. A user with right 18 edits it; anybody else sees it
// read-only (enquiry mode). The counters are shown only and never written.
//
// SaveParameters runs the focused field's check, the required fields and
// the freight analysis rules, then writes the changed columns in one
// transaction after re-reading right 18 from the session user's row inside
// it. A failure rolls back, leaves no pending value in the cached rows and
// keeps the user's entries for a retry.

#include "core/modAppPublic.h"
#include "masters/clsTransactionGuard.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>

class DataBindingSource;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class ZqCheckBox;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqNumber;
class clsNominalAccountBox;

class frmControlParameters : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
public:
    explicit frmControlParameters(QWidget* parent = nullptr);
    ~frmControlParameters() override;

    // --- controls -------------------------------------------------------------
    ZqForm* LDXForm = nullptr;
    ZqFormHeader* LDXFormHeader = nullptr;
    QTabWidget* tabData = nullptr;
    QFrame* fraKVN = nullptr;
    QFrame* fraQLA = nullptr;
    QFrame* fraDocuments = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    DataBindingSource* dbsData = nullptr;

    // Page 0.
    QLabel* lblOrderNo = nullptr;
    ZqNumber* zqnoOrderNo = nullptr;
    QFrame* fraPONo = nullptr;
    QLabel* lblPONo = nullptr;
    ZqNumber* zqnoPONo = nullptr;
    QFrame* fraSales = nullptr;
    QLabel* lblCreditHoldCreditType = nullptr;
    ZqDropdown* zqddCreditHoldCreditType = nullptr;
    QCheckBox* chkMultiDelivOrders = nullptr;
    QLabel* lblProdCodeType = nullptr;
    ZqDropdown* zqddProdCodeType = nullptr;
    QLabel* lblProdCodeMax = nullptr;
    ZqNumber* zqnoProdCodeMax = nullptr;
    QLabel* lblHomeCountry = nullptr;
    ZqDropdown* zqddHomeCountry = nullptr;
    QLabel* lblCurrency = nullptr;
    QLineEdit* txtCurrency = nullptr;
    QFrame* fraSubledgers = nullptr;
    QLabel* lblSubledgersCust = nullptr;
    std::array<ZqCheckBox*, 9> zqchkQLASubledgerCust{};
    QFrame* fraSuppliers = nullptr;
    QLabel* lblSubledgersSupp = nullptr;
    std::array<ZqCheckBox*, 9> zqchkQLASubledgerSupp{};

    // Page 1.
    QLabel* lblVoucherGroup = nullptr;
    QLabel* lblNumber = nullptr;
    QLabel* lblVGInv = nullptr;
    QLineEdit* txtVGInv = nullptr;
    ZqNumber* zqnoInvoiceNo = nullptr;
    QLabel* lblVGCN = nullptr;
    QLineEdit* txtVGCN = nullptr;
    ZqNumber* zqnoReturnNo = nullptr;
    QLabel* lblVGCOS = nullptr;
    QLineEdit* txtVGCOS = nullptr;
    QLabel* lblVGGRNI = nullptr;
    QLineEdit* txtVGGRNI = nullptr;
    ZqNumber* zqnoVNGRNI = nullptr;
    QLabel* lblVGOther = nullptr;
    QLineEdit* txtVGOther = nullptr;
    ZqNumber* zqnoVNOther = nullptr;
    QFrame* fraVAT = nullptr;
    QLabel* lblMixedRateVAT = nullptr;
    std::array<QLabel*, 3> lblVATType{};
    std::array<ZqDropdown*, 3> zqddVATType{};
    QLabel* lblInterCoVAT = nullptr;
    ZqNumber* zqnoInterCoVAT = nullptr;
    QFrame* fraInvoice = nullptr;
    QLabel* lblInvoice = nullptr;
    QLabel* lblCCRule = nullptr;
    ZqDropdown* zqddCCRule = nullptr;
    QLabel* lblDefault = nullptr;
    ZqDropdown* zqddCCC = nullptr;
    QLabel* lblProjectRule = nullptr;
    ZqDropdown* zqddProjectRule = nullptr;
    QFrame* fraFreightRev = nullptr;
    QLabel* lblFreightRevenue = nullptr;
    QLabel* lblFreightRevenueAccount = nullptr;
    QLineEdit* txtFreightRevenueAccount = nullptr;
    QLineEdit* txtFreightRevenueAccountName = nullptr;
    QLabel* lblFreightRevenueCC = nullptr;
    ZqDropdown* zqddFreightRevenueCC = nullptr;
    QLabel* lblFreightRevenueProject = nullptr;
    ZqDropdown* zqddFreightRevenueProject = nullptr;
    QFrame* fraFreightExp = nullptr;
    QLabel* lblFreightExpense = nullptr;
    QLabel* lblFreightExpenseAccount = nullptr;
    QLineEdit* txtFreightExpenseAccount = nullptr;
    QLineEdit* txtFreightExpenseAccountName = nullptr;
    QLabel* lblFreightExpenseCC = nullptr;
    ZqDropdown* zqddFreightExpenseCC = nullptr;
    QLabel* lblFreightExpenseProject = nullptr;
    ZqDropdown* zqddFreightExpenseProject = nullptr;

    // Page 2.
    QFrame* fraTerms = nullptr;
    QLabel* lblTerms = nullptr;
    std::array<QLabel*, 2> lblPayTerms{};
    ZqDropdown* zqddPayTerms = nullptr;
    QLineEdit* txtPayTermsLit = nullptr;
    QFrame* fraEmailOptions = nullptr;
    QLabel* lblEmailOptions = nullptr;
    QCheckBox* chkCombinedInvDelNote = nullptr;
    QCheckBox* chkPrintHeadersAndFooters = nullptr;
    QCheckBox* chkAllowAutoEmails = nullptr;
    QCheckBox* chkZugferd = nullptr;
    QFrame* fraEmail = nullptr;
    QLabel* lblEmail = nullptr;
    std::array<QLabel*, 2> lblEmailSection{};
    std::array<QLabel*, 2> lblEmailSubject{};
    std::array<QLabel*, 2> lblEmailMessage{};
    QLineEdit* txtEmailSubjectInvoice = nullptr;
    QPlainTextEdit* txtEmailMessageInvoice = nullptr;
    QLineEdit* txtEmailSubjectCreditNote = nullptr;
    QPlainTextEdit* txtEmailMessageCreditNote = nullptr;
    QFrame* fraPOAddr = nullptr;
    QLabel* lblPOAddr = nullptr;
    QLabel* lblPODelivAddress = nullptr;
    QPlainTextEdit* txtPODelivAddress = nullptr;

    // --- state ------------------------------------------------------------------
    bool mblnEnquiry = true;
    bool mblnChanged = false;
    bool mblnActivated = false;

    bool LoadForm() override;
    // True when the row has been written and committed.
    bool SaveParameters();
    // The pending check of the focused field (also asked by the binding
    // source before it saves); false when it refused.
    Q_INVOKABLE bool ValidateControls();

    void cmdOK_Click();
    void cmdCancel_Click();

    // The checks on leaving a field; false when refused (message shown).
    bool txtFreightRevenueAccount_Validate();
    bool txtFreightExpenseAccount_Validate();
    bool VoucherGroup_Validate(QLineEdit* box);
    // The dropdown and check box handlers (reasons of ZqDropdown and ZqCheckBox).
    void zqddCCRule_Click(int reason);
    void zqddHomeCountry_Click(int reason);
    void zqchkQLASubledgerCust_Click(int index, int reason);
    void zqchkQLASubledgerSupp_Click(int index, int reason);
    void tabData_Switch();

    // The page of a control (-1: none of the three).
    int PageOf(const QWidget* control) const;
    // A label's caption without its colons.
    static QString CaptionOf(const QLabel* label);
    // Height of the window as designed with purchasing.
    static int FullHeightTwips();

    // Tests: called before BeginTrans and CommitTrans; a hook that raises
    // makes that step fail.
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPage0();
    void BuildPage1();
    void BuildPage2();
    void BuildFooter();
    void ConnectHandlers();
    void FillLists();
    void SetCaptions();
    void EnableFields();
    void HidePurchasing();
    void HideStockValues();
    void onDataReadFromSource(const QString& field, QVariant& value);
    void onDataSaveToSource(const QString& field, QVariant& value);
    bool HasChanges();
    // A refused save check: the page to the front, the focus, the message.
    // message replaces "%1 is required" (errNo and errText are appended).
    void FailCheck(QWidget* control, const QString& caption, const QString& message = {}, int errNo = 0,
                   const QString& errText = {});
    // The freight checks of one section; false when one failed.
    bool CheckFreight(QLineEdit* account, ZqDropdown* cc, ZqDropdown* project, QLabel* heading, QLabel* accountLabel,
                      QLabel* ccLabel, QLabel* projectLabel);
    // The check of the control losing the focus to next (when next causes checks).
    void CheckOnLeave(QWidget* left);
    bool ValidateField(QWidget* field);
    bool WriteRow();
    void ReleaseRow();
    bool m_switchingInCode = false;
    bool m_checking = false;
    bool m_closing = false;
    // The row's values that other readers derive from, as last saved.
    QVariant m_codeType, m_codeMax, m_country;
    std::unique_ptr<clsNominalAccountBox> m_revenueBox, m_expenseBox;
    clsTransactionGuard::Hook m_transactionHook;
};
