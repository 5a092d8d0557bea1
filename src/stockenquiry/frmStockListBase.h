#pragma once

// The frame the stock balances and the stock quantities share: one list of
// the company's stock products (group, code, name, status, unit, then the
// window's figures), first sorted by status, group and code; every header
// click re-sorts in memory with the status in front; Refresh reads a new
// statement; the row action opens a pop-up by form name for the current
// product, and a pop-up that comes back with an id re-reads the held
// statement and finds the top and current product again.

#include "shell/EnquiryWindow.h"

#include <QVariantList>

#include <vector>

class frmStockListBase : public EnquiryWindow {
    Q_OBJECT
public:
    explicit frmStockListBase(QWidget* parent = nullptr);

    // The frame, then the first load; false when that fails (reported).
    bool LoadForm() override;

    QPushButton* cmdRefresh() const { return cmdSearchNow; }
    bool blnEnquiry() const { return mblnEnquiry; }

    // The product codes of the top visible row and the current row ("0"
    // for an empty list), and finding them again.
    void StoreGridPosition();
    void RestoreGridPosition();
    // Busy: the grid, the row action and Close disabled. Else the grid and
    // Close enabled, the row action exactly with rows, the default button
    // while the user may move stock and the list has rows.
    void EnableControls(bool Busy);
    // The product group separators, the key colours and the alternate rows.
    void DrawGroupLine();
    void ColourRows();
    void SizeColumns();

    // Column of a field (-1 when none).
    int Col(const char* key) const;

protected:
    // Traces "<name>: Form_Unload" once the window closes.
    void closeEvent(QCloseEvent* event) override;
    static QString Text(const char* key, const char* english);

    // What a twin gives.
    virtual QString PopupFormName() const = 0;
    virtual QVariantList PopupLoadArgs(const QString& productCode) const = 0;
    // The figure columns after the five product columns.
    virtual std::vector<EnquiryGrid::Column> FigureColumns() const = 0;
    // Whether the row action is there at all (shown).
    virtual bool RowActionShown() const { return true; }
    // Whether the row action can be used with rows (its window registered).
    virtual bool ActionAvailable() const { return true; }
    // After the columns are placed and captioned.
    virtual void AfterLayout() {}

    QString DefaultSort() const override;
    QString DefaultSortKey() const override { return QStringLiteral("Product_Group_Name"); }
    int DefaultSortOrder() const override { return 1; }
    void SetupGrid() override { FormatGrid(); }
    void FormatGrid();
    void RowAction() override;
    void OnPopupHidden(const QVariant& Id) override;
    void AfterSearch(int records) override;
    void FirstActivation() override;
    void BeforeRefresh(bool SortOnly) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Called by the twins' BuildCriteria: grid keys, sort rule, frozen columns.
    void SetupList(const EnquiryColumnFitter::Plan& plan);

    bool mblnEnquiry = false;

private:
    bool hasRows() const;
};
