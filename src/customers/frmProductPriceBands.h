#pragma once

// Sales Price Bands: the company's one-character band codes with a name, an
// in-place list-and-edit window over the cached "Product_Price_bands" rows
// (re-read at every fill). Codes are letters (kept as typed) or the digits
// 1 to 9, unique per company whatever their letter case; a band's code never
// changes. A band is not deleted while it is the default customer band, has
// product prices or customers. Right 20 (price bands) to change anything.

#include "masters/frmListEdit.h"

class QLabel;
class QLineEdit;

class frmProductPriceBands : public frmListEdit {
    Q_OBJECT
public:
    explicit frmProductPriceBands(QWidget* parent = nullptr);

    QLabel* lblBand = nullptr;
    QLineEdit* txtBand = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;

    // The code after the leave-validation of the code box: each "0" dropped
    // silently, each other character that is not a letter, a digit or a
    // blank dropped with a beep.
    static QString CleanBandCode(const QString& text);

protected:
    Caption Title() const override;
    int RightNumber() const override { return 20; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Price_Band"); }
    QString DefaultSort() const override { return QStringLiteral("[Price_Band] Asc"); }
    std::vector<ListColumn> ListColumns() const override;
    std::vector<EntryControl> EntryControls() const override;
    std::vector<RequiredEntry> RequiredEntries() const override;
    bool CheckRecord(QString& message, QWidget*& focus) override;
    bool ValidateControl(QWidget* control) override;
    bool CanDelete() override;
    QString DeleteRefusal() override;
    void SaveToSource(const QString& field, QVariant& value, bool& cancel) override;
    void AfterSave() override;
    void ShowListFailure(int errNumber, const QString& description) override;
    bool RelayoutOnRefresh() const override { return true; }
    int EntryPanelHeightTwips() const override { return 810; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyOwnCaptions();
};
