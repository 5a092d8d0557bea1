#pragma once

// Delivery address editor: adds, edits or shows one delivery address of a
// customer (a row of Delivery_Addresses) as a pop-up of the customers window
// or the sales order window. The description is unique over the whole table,
// a new address is numbered over the whole table; the postcode and town lines
// follow the home country's address format until the user picks a country.
// Under cost-centre rule 3 the address may carry its own cost centre (Null
// means the customer's own). Right 3 (customers) to save, right 1 (orders)
// when opened by the sales order window.

#include "customers/frmPopupEditor.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class ZqDropdown;

class frmAddressLines : public frmPopupEditor {
    Q_OBJECT
    Q_PROPERTY(QString mstrCustCC MEMBER mstrCustCC)
    Q_PROPERTY(QString mstrVATRegNo MEMBER mstrVATRegNo)
public:
    explicit frmAddressLines(QWidget* parent = nullptr);

    // Public variables set by the opener before Load.
    QString mstrCustCC;   // the customer's cost centre (cost-centre rule 3)
    QString mstrVATRegNo; // the customer's VAT registration number

    QLabel* lblDescription = nullptr;
    QLineEdit* txtDeliveryName = nullptr;
    QLabel* lblCountryCode = nullptr;
    ZqDropdown* zqddCountries = nullptr;
    QLabel* lblAddress[4] = {}; // 1 to 3
    QLineEdit* txtAddress[4] = {};
    QLabel* lblPostcode = nullptr;
    QLineEdit* txtPostcode = nullptr;
    QLabel* lblTown = nullptr;
    QLineEdit* txtTown = nullptr;
    QLabel* lblCountry = nullptr;
    QLineEdit* txtCountry = nullptr;
    QLabel* lblDeliveryInstructions = nullptr;
    QPlainTextEdit* txtDeliveryNotes = nullptr;
    QLabel* lblStatus = nullptr;
    ZqDropdown* zqddStatus = nullptr;
    QLabel* lblCostCentre = nullptr;
    ZqDropdown* zqddCC = nullptr;

    // Account: the customer; Id: the Delivery_Id to edit or show, 0 adds.
    Q_INVOKABLE bool Load(const QString& Account, int Id = 0);
    // Orders the postcode and town lines by an address format (0 town
    // first, 1 postcode first; other values change nothing).
    Q_INVOKABLE void swapPostcodeTown(int destCode);

    bool PostcodeFirst() const { return mintPostcodeFirst == 1; }
    int CostCentreRule() const { return mintCostCentreRule; }
    int Id() const { return mlngId; }

    void EnableAddressControls(bool Enable);
    // The checks of OK in their order (false: refused with the message).
    bool ValidateAddress();
    // Leaving the country list: the VAT information for a customer without
    // a VAT number who chose another EC country.
    void zqddCountries_Validate();
    // Leaving the description: it fills an empty first address line.
    void txtDeliveryName_Validate();

protected:
    QString TableName() const override { return QStringLiteral("Delivery_Addresses"); }
    QString KeyField() const override { return QStringLiteral("Delivery_Id"); }
    int RightNumber() const override;
    bool ValidateEntries() override { return ValidateAddress(); }
    QString DuplicateMessage() const override;
    void SaveToSource(const QString& field, QVariant& value) override;
    void ReadFromSource(const QString& field, QVariant& value, int reason) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCaptions();
    void zqddCountries_Click(int reason);
    void zqddCC_Click(int reason);
    void applyTabOrder();
    bool isHomeCountry(const QString& code) const;

    int mlngId = 0;
    QString mstrAccount;
    QString mstrKeyField = QStringLiteral("Delivery_Id");
    int mintCostCentreRule = 0;
    QString mstrHomeCountry;
    int mintCountryClickReason = 0;
    int mintPostcodeFirst = 1;
};
