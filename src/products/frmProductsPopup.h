#pragma once

// The product editor: adds, edits or shows one product of the session
// company, a pop-up of the Products list. One Products row through the
// binding source dbsData over the cached "Products" (read afresh at every
// opening, so the list and other windows see the saved row), with the
// product's sales prices by band and start date (frmProductsPopupPrices.cpp).
//
// Modes, fixed by Load: Add (no product of the code), Edit, View
// (blnEnquiry: nothing can be saved, Close asks nothing). SaveProduct checks
// the entries in a fixed order, asks before a product that may still be
// ordered, picked or stocked is withdrawn from sale (before the transaction),
// and writes the row and the prices in one transaction on the shared
// connection; a failure rolls back, reports and keeps every entry. Right 11
// to save, 12 for the prices, 13 for the purchase currency and price.
//
// The opener offers RefreshData (called after every committed save) and
// PopupHidden(NewRowId) (called at unload with the code of a product added
// here, else empty). Discard, cancel, the close question and the unload are
// the pop-up editor's (frmPopupEditor).

#include "core/modLDXRights.h"
#include "customers/frmPopupEditor.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Recordset.h"
#include "products/clsPriceRows.h"

#include <QByteArray>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class DataBindingSource;
class FlexGrid;
class clsBusyPointer;
class LDXProdCode;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDBDate;
class ZqCheckBox;
class ZqDropdown;
class ZqForm;
class ZqNumber;

class frmProductsPopup : public frmPopupEditor {
    Q_OBJECT
    Q_PROPERTY(int LockType READ LockType WRITE setLockType)
public:
    explicit frmProductsPopup(QWidget* parent = nullptr);
    ~frmProductsPopup() override;

    // --- public variables, set by the opener before Load -----------------------
    // The lock type of the price rows: 1 read-only, 4 batch optimistic.
    int LockType() const { return m_lockType; }
    void setLockType(int lockType) { m_lockType = lockType; }

    // --- controls ----------------------------------------------------------------
    QFrame* zqfraData = nullptr;
    QFrame* zqlinData[2] = {};
    QLabel* lblProduct = nullptr;
    LDXProdCode* ldxProdCode = nullptr; // "LDXProdCode"
    QLabel* lblProductName = nullptr;
    QLineEdit* txtShortDesc = nullptr;
    QLabel* lblGroup = nullptr;
    ZqDropdown* zqddGroup = nullptr;
    QLabel* lblDescription = nullptr;
    QPlainTextEdit* txtFullDesc = nullptr;
    QLabel* lblLanguage = nullptr;
    ZqDropdown* zqddLanguage = nullptr;
    QLabel* lblStatus = nullptr;
    ZqDropdown* zqddStatus = nullptr;
    QLabel* lblAddInfo = nullptr;
    QPlainTextEdit* txtAddInfo = nullptr;
    QLabel* lblIssueUnit = nullptr;
    ZqDropdown* zqddIssueUnit = nullptr;
    QLabel* lblSize = nullptr;
    QLineEdit* txtSize = nullptr;
    QLabel* lblUnitWeight = nullptr;
    ZqNumber* zqnoUnitWeight = nullptr;
    QLabel* lblOriginatorsReference = nullptr;
    QLineEdit* txtOrigRef = nullptr;
    QLabel* lblPurchasePrice = nullptr;
    ZqDropdown* zqddPurchaseCurrency = nullptr;
    ZqNumber* zqnoPurchasePrice = nullptr;
    ZqCheckBox* zqchkForSale = nullptr;
    ZqCheckBox* zqchkForPurchase = nullptr;
    QLabel* lblProject = nullptr;
    ZqDropdown* zqddProject = nullptr;
    QLabel* lblCommodity = nullptr;
    QLineEdit* txtCommodity = nullptr;
    QCheckBox* chkWebshopProduct = nullptr;
    QLabel* lblAvailableFrom = nullptr;
    TDBDate* c1dAvailableFrom = nullptr;
    QCheckBox* chkAllowOrderPrice = nullptr;
    QLabel* lblIncVAT = nullptr;
    // The price rows (frmProductsPopupPrices.cpp).
    FlexGrid* fgData = nullptr;
    TDBDate* c1dStartDate = nullptr;
    QPushButton* cmdAddPrice = nullptr;
    QPushButton* cmdExport = nullptr;

    // --- opening -------------------------------------------------------------------
    // Empty code: a new product. A code no product has any more (deleted by
    // another user): "Another user has deleted this item!" and false (the
    // opener drops the window and reloads). False after a reported failure.
    Q_INVOKABLE bool Load(const QString& ProductCode = QString());

    // --- state ---------------------------------------------------------------------
    enum Mode { AddMode, EditMode, ViewMode };
    Mode CurrentMode() const { return m_mode; }
    // The code being edited (20 blanks for a new product).
    QString KeptCode() const { return m_code; }
    // The code of a product added here, once the binding source took it.
    QString NewProductCode() const { return m_newCode; }
    int ProjectRule() const { return m_projectRule; }
    // The window counts as changed: the row or the price rows.
    bool HasChanges() override;
    // OK's save: SaveProduct, then the opener's RefreshData.
    SaveResult SaveRecord() override;

    // --- user actions --------------------------------------------------------------
    // Enables the fields by mode.
    void EnableFields(bool enabled);
    // The group dropdown's Click.
    void zqddGroup_Click(int reason);
    // Leaving the product code; true when the focus must stay in it.
    bool LDXProdCode_Validate();

    // --- saving (true when committed) -----------------------------------------------
    bool SaveProduct();
    // The window's copy of the company's products holds the trimmed code.
    bool ProductExists() const;
    // The checks before a product is withdrawn from sale, with the company
    // and the code bound: lines on open orders (draft, quotation, on hold),
    // lines in picking, the quantity of the product's latest ledger row.
    enum WithdrawalQuery { OpenOrderLines, PickingOrderLines, StockQuantity };
    static QString WithdrawalStatement(WithdrawalQuery query);

    // --- the price rows (frmProductsPopupPrices.cpp) --------------------------------
    // The rows of the product by band, latest start first; the grid is bound
    // to them. With right 12 in an editor that is not read-only the grid ends
    // with a blank row and has the row-mark column first.
    ado::RecordsetPtr PriceRows() const { return m_prices; }
    // The price part of Load: the rows, the bands and the grid on them.
    void LoadPrices();
    bool PricesEditable() const { return m_pricesEditable; }
    int PriceRowsAtLoad() const { return m_priceRowsAtLoad; }
    QDateTime PriceLoadTime() const { return m_priceLoadTime; }
    // The company's band codes in code order (a band's ordinal is its place).
    const QStringList& PriceBands() const { return m_bandCodes; }
    // One grid row as the rules see it (row -1: the current row).
    PriceRow PriceRowAt(int row = -1) const;
    void AddBlankPriceRow();
    void SetPriceGridColumns();
    void RefreshPriceRowMarks();
    bool IsPriceCellEditable(int col, int row = -1) const;
    bool LastPriceRowHasEntry() const;
    void MoveToNextEditableCell(int col, int row);
    void ConfirmDeletePriceRow();
    bool DeletePriceRow();
    void cmdAddPrice_Click();
    void cmdExport_Click();
    // The start-date calendar closed with a day (invalid: the choice was cancelled).
    void c1dStartDate_CloseUp(const QDate& chosen);
    bool ValidatePriceRows();
    // The first problem of the price rows the check reads (at: its row in
    // bookmarks), with no message.
    clsPriceRows::RowProblem PriceRowsProblem(std::vector<QVariant>& bookmarks, int& at) const;
    bool SaveProductPrices();
    bool PriceRowsChanged() const;
    // A copy of the price rows taken before their save, and put back after a rollback.
    void StorePriceRows();
    void RestorePriceRows();
    // Tests: called before each price batch with its attempt (1, 2); a hook
    // that raises makes that batch fail.
    void SetPriceBatchHook(std::function<void(int)> hook) { m_priceBatchHook = std::move(hook); }

    // Tests: a hook called before the binding source's Save (a hook that
    // raises makes the save fail); the transaction's is the base's.
    void SetBeforeSaveHook(std::function<void()> hook) { m_beforeSave = std::move(hook); }

protected:
    QString TableName() const override { return QStringLiteral("Products"); }
    QString KeyField() const override { return QStringLiteral("Product_Code"); }
    int RightNumber() const override { return 11; }
    // The checks are SaveProduct's own.
    bool ValidateEntries() override { return true; }
    // Also lets the busy pointer go.
    void DiscardEdit() override;
    QVariant OpenerResult() const override { return m_newCode; }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void SetCaptions();
    void FillLists();
    void ArrangeButtons();
    void Activate();
    // Runs the validation handler of the control that has the focus; false
    // when it refused.
    bool ValidateFocusedControl();
    // The withdrawal checks of the save (none for a new row): false when
    // refused or declined; questioned tells whether a question was asked.
    bool CheckWithdrawal(bool newRecord, bool& questioned);
    bool WriteProduct(const modLDX::UserRights& rights);
    QVariant GroupValue(const char* column) const;
    bool GroupSelected() const;
    QString CompanyCurrency() const;

    void BuildPriceControls();
    void ArrangePriceControls(int topTwips);
    int PriceCol(const char* field) const;
    void SetPriceValue(int row, const char* field, const QVariant& value);
    // The bookmarks of the rows a filter of the price rows picks (every row
    // for an empty one) in grid order, and when asked the rows as the rules
    // see them (no price). With unstampedOnly false (the rows left part
    // read) at the first row with a stamp.
    bool ReadPriceRows(const QString& filter, std::vector<QVariant>& bookmarks, std::vector<PriceRow>* rows = nullptr,
                       bool unstampedOnly = false) const;
    // The filter of the rows without a stamp; empty (every row) when the
    // stamp is no number, as a blank text counts as none.
    QString UnstampedPriceFilter() const;
    int PriceGridRow(const QVariant& bookmark) const;
    void RebindPriceGrid();
    void OpenStartCalendar(int row);
    void PriceMessage(const QString& prompt);
    void fgData_KeyDown(int& key, int shift);
    void fgData_KeyDownEdit(int row, int col, int& key, int shift);
    void fgData_KeyPressEdit(int row, int col, int& keyAscii);
    void fgData_BeforeEdit(int row, int col, bool& cancel);
    void fgData_ValidateEdit(int row, int col, bool& cancel);
    void fgData_AfterEdit(int row, int col);
    void fgData_AfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void fgData_BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void fgData_MouseMove();
    void fgData_FilterData(int row, int col, QString& value, int direction, bool& changed);
    // Mouse, focus and calendar events of the price part; true when consumed.
    bool PriceEventFilter(QObject* watched, QEvent* event);

    void onDataReadFromSource(const QString& field, QVariant& value, int reason);
    void onDataSaveToSource(const QString& field, QVariant& value, bool& cancel);
    // The fields onDataSaveToSource treats apart (the binding source calls
    // it for these alone), by name in any case.
    enum class SavedField { Other, Company, UnitWeight, ProductCode, PurchaseCurrency, PurchasePrice, AvailableDate };
    static std::span<const std::pair<QLatin1StringView, SavedField>> SavedFields();
    static SavedField SavedFieldOf(const QString& field);

    int m_lockType = 4;
    Mode m_mode = AddMode;
    QString m_code, m_newCode;
    int m_projectRule = 0;
    bool m_weightEnabled = false;
    bool m_activated = false;
    bool m_loaded = false;
    std::optional<bool> m_poRight; // right 13 while a save writes the row
    std::unique_ptr<clsBusyPointer> m_busyPointer;
    ado::RecordsetPtr m_products;
    QDateTime m_loadTime;
    std::function<void()> m_beforeSave;

    ado::RecordsetPtr m_prices;
    QStringList m_bandCodes, m_bandNames;
    int m_priceRowsAtLoad = 0;
    bool m_pricesEditable = false;
    QDateTime m_priceLoadTime;
    std::unique_ptr<clsPriceRows> m_priceRules;
    struct PriceFields {
        int band = -1, start = -1, price = -1, updatedBy = -1;
    } m_priceFields;
    // The rows as they were before a price save, for a rollback.
    ado::RecordsetCopy m_priceCopy;
    // A save gave the rows a code other than the one they were read by.
    bool m_pricesRecoded = false;
    QPixmap m_markPictures[3];
    std::function<void(int)> m_priceBatchHook;
    int m_calendarRow = -1;      // the row whose start date the calendar sets
    QString m_editStartText;     // the cell's text when its edit began
    QDateTime m_typedStart;      // the start a finished edit writes
    bool m_gridHasFocus = false;
};
