#pragma once

// The stock adjustments kept from an older release: the products with a
// movements figure above, the archived adjustments of the current product
// below, newest first. Read only; both lists re-sort in memory. One shared
// window, shown by the menu only while the archive holds rows.

#include "core/modAppPublic.h"
#include "platform/ado/Recordset.h"

#include <QWidget>

class DataBindingSource;
class EnquiryGrid;
class FlexGrid;
class QPushButton;
class ZqForm;
class ZqFormHeader;
class ZqFrame;

class frmStockAdjustmentsArchive : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
public:
    explicit frmStockAdjustmentsArchive(QWidget* parent = nullptr);
    ~frmStockAdjustmentsArchive() override;

    // Captions, the product list and the layout; false (reported) when the
    // product list fails or is empty: the window is not shown.
    bool LoadForm() override;

    // The product list: the first call reads it, SortOnly re-sorts it.
    bool LoadProducts(bool SortOnly);
    // The movements of the current product (read anew when none are held,
    // else re-sorted).
    bool LoadMovements();

    int MinWidthTwips() const { return mlngMinWidth; }
    int MinHeightTwips() const { return mlngMinHeight; }
    ado::RecordsetPtr Products() const { return mrsProducts; }
    ado::RecordsetPtr Movements() const;
    EnquiryGrid* ListGrid() const { return m_list; }
    EnquiryGrid* DataGrid() const { return m_data; }

    ZqForm* LDXForm = nullptr;
    ZqFormHeader* LDXFormHeader = nullptr;
    ZqFrame* zqfraList = nullptr;
    FlexGrid* fgList = nullptr;
    ZqFrame* zqfraData = nullptr;
    FlexGrid* fgData = nullptr;
    QPushButton* cmdClose = nullptr;
    DataBindingSource* dbsData = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormatListColumns();
    void FormatMovementColumns();
    void layoutAtLoad();
    void layoutControls();
    QString currentProduct() const;

    EnquiryGrid* m_list = nullptr;
    EnquiryGrid* m_data = nullptr;
    ado::RecordsetPtr mrsProducts;
    int mlngMinWidth = 9885, mlngMinHeight = 7455;
    bool m_loaded = false;
};
