#pragma once

// The Add Stock Movement window: one manual increase, decrease, revaluation
// or transfer of one product. One save draws a voucher number, writes the
// ledger rows and, when the company posts stock values, the stock-value
// voucher, in one transaction. The chosen movement type's flags say which
// sides and values the movement may carry.

#include "ledger/IStockLedgerOwner.h"
#include "platform/base/Money.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class clsStockLedger;
class QLineEdit;
class QPushButton;
class ZqDropdown;
class ZqForm;
class ZqFrame;
class ZqLabel;
class ZqLine;
class ZqNumber;

class frmStockMovement : public QWidget, public IStockLedgerOwner {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    explicit frmStockMovement(QWidget* parent = nullptr);
    ~frmStockMovement() override;

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }

    // Fixes the product and selects it as a user's choice would.
    Q_INVOKABLE void Load(const QString& ProductCode);

    Money StockLedgerValue(const QString& ProductCode, Money Quantity) override;
    clsStockLedger* StockLedger() const { return m_stockLedger.get(); }

    bool ValidateMovement();
    bool SaveMovement();
    void Form_Activate();

    QString VoucherNumber() const { return mstrVoucherNumber; }
    bool MultiWarehouse() const { return mblnMultiWarehouse; }
    // The movement type chosen (0 none).
    int MovementType() const;

    // Runs inside the save transaction before the ledger rows are written; a
    // hook that raises makes the save fail (tests).
    static void SetPostingHook(std::function<void()> hook);

    ZqDropdown* zqddProduct;
    ZqDropdown* zqddIssueUnit;
    ZqDropdown* zqddType;
    ZqDropdown* zqddWarehouse[2]; // 0 To, 1 From
    ZqNumber* zqnoStockIn;
    ZqNumber* zqnoStockOut;
    ZqNumber* zqnoValueIn;
    ZqNumber* zqnoValueOut;
    QLineEdit* txtComments;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    ZqFrame* zqfraData;
    ZqLabel* lblProduct;
    ZqLabel* lblUnit;
    ZqLabel* lblType;
    ZqLabel* lblWarehouse[2];
    ZqLabel* lblStockIn;
    ZqLabel* lblStockOut;
    ZqLabel* lblValueIn;
    ZqLabel* lblValueOut;
    ZqLabel* lblComment;
    ZqForm* LDXForm;

public slots:
    void zqddProduct_Click(int Reason);
    void zqddType_Click(int Reason);
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void fillLists();
    void setCaptions();
    void quantityChanged(bool plus);
    void PostMovementValue(Money qtyIn, Money qtyOut);
    bool required(QWidget* focus, ZqLabel* label);
    static bool hasStockAccount(int type, const QString& product);
    int typeFlag(const char* column) const;
    QString lgs(const char* key, const char* text) const;
    void notifyOpener();

    QPointer<QObject> m_parentForm;
    std::unique_ptr<clsStockLedger> m_stockLedger;
    bool mblnActivated = false;
    bool mblnMultiWarehouse = false;
    bool m_valuesEnabled = false;
    bool m_mirroring = false;
    bool m_closingByButton = false;
    bool m_notified = false;
    QString mstrVoucherNumber;
    ZqLine* m_separator;
};
