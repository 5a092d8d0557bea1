#pragma once

// Freight Charges: the company's freight bands (an upper weight limit in kg,
// inclusive, with a charge inside the home country and one abroad), an
// in-place list-and-edit window over FREIGHT_CHARGES. The weight is the
// band's key: unique per company, never changed once saved. A delete goes
// to the database at once; one refused because another user changed or
// removed the band is reported. Right 19 (freight) to change anything.

#include "masters/frmListEdit.h"

class QLabel;
class ZqNumber;

class frmFreightCharges : public frmListEdit {
    Q_OBJECT
public:
    explicit frmFreightCharges(QWidget* parent = nullptr);

    QLabel* lblUnderKg = nullptr;
    ZqNumber* zqnoWeight = nullptr;
    QLabel* lblInternal = nullptr;
    ZqNumber* zqnoInternal = nullptr;
    QLabel* lblExport = nullptr;
    ZqNumber* zqnoExport = nullptr;

    // The statement of the list (the company bound).
    static QString ListSQL();

protected:
    Caption Title() const override;
    int RightNumber() const override { return 19; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Weight"); }
    bool DecimalKey() const override { return true; }
    QString DefaultSort() const override { return QStringLiteral("[Weight] Asc"); }
    std::vector<ListColumn> ListColumns() const override;
    void FormatListColumn(int col, const QString& field) override;
    std::vector<EntryControl> EntryControls() const override;
    bool CheckRecord(QString& message, QWidget*& focus) override;
    void NewRowDefault(const QString& field, QVariant& value) override;
    void AfterSave() override;
    void AfterDelete() override;
    bool ResyncBeforeDelete() const override { return false; }
    void DeleteCurrentRow() override;
    void ShowListFailure(int errNumber, const QString& description) override;
    int EntryPanelHeightTwips() const override { return 810; }

private:
    void ApplyOwnCaptions();
    bool m_reopen = false; // the next list read opens afresh (after a delete)
};
