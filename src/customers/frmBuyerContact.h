#pragma once

// Buyer and contact editor: one person record as a pop-up, by mode
//   1 a buyer of a customer (Buyers; customers window, sales order window),
//   2 one of our purchasing buyers (PO_Buyers; the our-buyers list),
//   3 a contact of a supplier (Supplier_Contacts; suppliers, purchase orders).
// Telephone, mobile and fax take digits, blanks, brackets and "+" only; an
// e-mail address is checked on OK; a buyer's default delivery address is the
// invoice address (-1) or an active address of the customer. New buyers and
// contacts are numbered over the whole table. Rights to save: mode 1 right 3,
// mode 2 right 16, mode 3 right 6 (5 from the purchase order window).

#include "customers/frmPopupEditor.h"

#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class ZqDropdown;
class ZqNumber;

class frmBuyerContact : public frmPopupEditor {
    Q_OBJECT
public:
    explicit frmBuyerContact(QWidget* parent = nullptr);

    QFrame* fraData = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblTelephone = nullptr;
    QLineEdit* txtTelephone = nullptr;
    QLabel* lblExt = nullptr;
    QLineEdit* txtTelephoneExt = nullptr;
    QLabel* lblMobile = nullptr;
    QLineEdit* txtMobile = nullptr;
    QLabel* lblFax = nullptr;
    QLineEdit* txtFax = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* txtEmail = nullptr;
    QLabel* lblDelivery = nullptr;
    ZqDropdown* zqddDeliveries = nullptr;
    QLabel* lblPOLimit = nullptr;
    ZqNumber* zqnoPOLimit = nullptr;
    QLabel* lblStatus = nullptr;
    ZqDropdown* zqddStatus = nullptr;

    // Mode 1, 2 or 3; Account: the customer or supplier (not in mode 2); Id:
    // the key to show, 0 adds; UserName and EditAdd: mode 2 only.
    Q_INVOKABLE bool Load(int Mode, const QString& Account = QString(), int Id = 0, const QString& UserName = QString(),
                          bool EditAdd = false);

    int Mode() const { return mintMode; }
    bool EditAdd() const { return mblnEditAdd; }

    void SetCaptions();
    void FillDeliveryList();
    void SetFieldsEnabled(bool Enable);
    bool ValidateData();
    // A phone box's text rebuilt through its key filter (each refused
    // character dropped with a beep), as when the box is left.
    static QString FilterPhoneText(const QString& text);

protected:
    QString TableName() const override;
    QString KeyField() const override { return mstrKeyField; }
    int RightNumber() const override;
    bool ValidateEntries() override { return ValidateData(); }
    void SaveToSource(const QString& field, QVariant& value) override;
    void ReadFromSource(const QString& field, QVariant& value, int reason) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString captionFor(int Id) const;
    bool isPhoneBox(QObject* o) const;

    int mintMode = 1;
    int mlngId = 0;
    QString mstrKeyField = QStringLiteral("Buyer_Id");
    QString mstrAccount;
    bool mblnEditAdd = false;
};
