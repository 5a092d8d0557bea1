#pragma once

// The pick groups window: one outline of the company's pick groups with the
// product groups allocated to them (the unassigned ones first), a bound name
// box for adding and renaming pick groups, deletion of empty pick groups,
// moving any selection of product groups, and export.

#include "core/modAppPublic.h"
#include "masters/clsEditModes.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>

class DataBindingSource;
class FlexGrid;
class QLineEdit;
class QPushButton;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class ZqLabel;

class frmPickGroups : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
public:
    explicit frmPickGroups(QWidget* parent = nullptr);
    ~frmPickGroups() override;

    // Captions, recordsets, outline and size; false never (errors reach ShowForm).
    bool LoadForm() override;
    bool IsLoaded() const { return m_loaded; }

    // Allocates, moves (NewPickGroup > 0) or unallocates (-1) one product
    // group in the allocations recordset; ApplyUpdate writes that row at
    // once, inside whatever transaction the caller holds. Errors reach the caller.
    Q_INVOKABLE void MoveDetailRecord(int ProductGroup, int NewPickGroup, bool ApplyUpdate);
    // After a caller's rollback: cancels the pending allocation changes and
    // re-reads the allocations.
    Q_INVOKABLE void DiscardPendingAllocations();

    void LoadPickGroupGrid();
    void SetButtonStates();
    void SetEditMode(clsEditModes::Mode Mode);
    // 0 view, 1 editing a pick group, 2 adding one.
    int EditMode() const { return int(m_modes->mode()); }

    FlexGrid* fgPickGroups() const { return m_grid; }
    QLineEdit* txtPickGroup() const { return m_txtPickGroup; }
    ZqLabel* lblPickGroup() const { return m_lblPickGroup; }
    ZqFormHeader* zqfhHeader() const { return m_header; }
    DataBindingSource* dbsData() const { return m_dbs; }
    QPushButton* cmdAdd() const { return m_cmdAdd; }
    QPushButton* cmdEdit() const { return m_cmdEdit; }
    QPushButton* cmdDelete() const { return m_cmdDelete; }
    QPushButton* cmdMove() const { return m_cmdMove; }
    QPushButton* cmdSave() const { return m_cmdSave; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }
    QPushButton* cmdExport() const { return m_cmdExport; }
    QPushButton* cmdClose() const { return m_cmdClose; }

    // Replaces the hook of the transaction steps (tests make begin or commit fail).
    void SetTransactionHook(clsTransactionGuard::Hook hook) { m_transactionHook = std::move(hook); }

public slots:
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdMove_Click();
    void cmdExport_Click();
    void cmdClose_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setCaptions();
    void sizeWindow();
    void layoutControls();
    void onRowChange();
    void filterBindingToRow(int row);
    void onDataSaveToSource(const QString& DataField, QVariant& Value, bool& Cancel);
    void rereadRecordsets();
    void rebuildAfterFailure();
    // A data row's PICK_GROUP_ID and name, PRODUCT_GROUP_ID.
    int rowPickGroupId(int row) const;
    QString rowText(int row, const char* key) const;
    bool isProductGroupRow(int row) const;
    QString lgs(const char* key, const char* text) const;
    void failed(const char* text, const QString& description);
    // Refuses a write without the right to maintain pick groups: false with the message.
    bool checkRight(const char* text);
    bool saveName();

    ZqForm* m_zqForm;
    ZqFormHeader* m_header;
    ZqFrame* m_frame;
    FlexGrid* m_grid;
    ZqLabel* m_lblPickGroup;
    QLineEdit* m_txtPickGroup;
    DataBindingSource* m_dbs;
    QPushButton *m_cmdAdd, *m_cmdEdit, *m_cmdDelete, *m_cmdMove, *m_cmdSave, *m_cmdCancel, *m_cmdExport,
        *m_cmdClose;
    std::unique_ptr<clsEditModes> m_modes;
    clsTransactionGuard::Hook m_transactionHook;
    bool m_unsavedRows = false; // a save failed after its write: the row is pending

    ado::RecordsetPtr m_rsPickGroups; // sorted by name
    ado::RecordsetPtr m_rsDetail;     // the allocations
    struct DetailColumns {
        int productGroup = -1, pickGroup = -1, updatedBy = -1, updatedAt = -1;
    } m_detailCols; // field indexes of m_rsDetail, found at the first move
    ado::RecordsetPtr m_stampUser; // the session user's row and its User_Id field
    int m_stampUserIdCol = -1;
    bool m_loaded = false;
    bool m_canMaintain = false;
};
