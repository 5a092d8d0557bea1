#pragma once

// Products: the company's products with their group, main attributes, the
// latest price of every sales price band (future prices included) and the
// new flag, a list-and-edit window of the pop-up kind. The list is one
// statement of its own (not cached), filtered by status on the rows already
// read and sorted with the status first. Add and Edit/View open the product
// editor "frmProductsPopup" (disabled while that form is not registered);
// Delete refuses active products and products on orders, purchase orders or
// the stock ledger, and deletes prices and product in one transaction under
// the company's Control row lock. Right 11 to change anything.

#include "masters/frmListEdit.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QFrame;
class QLabel;
class ZqDropdown;

class frmProducts : public frmListEdit {
    Q_OBJECT
public:
    explicit frmProducts(QWidget* parent = nullptr);
    ~frmProducts() override;

    QFrame* fraStatus = nullptr;
    QLabel* lblStatus = nullptr;
    ZqDropdown* zqddStatus = nullptr;

    bool LoadForm() override;
    // First build, sort only, filter only ("Status=n"), or a full reload
    // that keeps the sort and the status filter. False when the list could
    // not be shown (reported).
    Q_INVOKABLE bool RefreshData(bool SortOnly = false, bool FilterOnly = false);
    // The editor's call-back: enables the window; a code it added becomes current.
    Q_INVOKABLE void PopupHidden(const QVariant& NewRowId = {}) override;

    // A header click on a grid column (as the grid reports it).
    void HeaderClick(int col);
    void SetButtons();

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdExport_Click();

    // --- the list statement -----------------------------------------------------
    struct ListQuery {
        QString sql;
        QVariantList values;
    };
    // Products of the company with their group, every product column,
    // Project again as Project_Title, IsNew (Available_Date after the
    // threshold) and one PP_n_Price per band code, in order: the price of
    // the band's latest start date. Every value is bound.
    static ListQuery BuildListQuery(const QStringList& bandCodes, const QString& company, const QDateTime& newThreshold);
    // The days a product counts as new: Info of "Product New Days" when its
    // Value is 1 (a whole number, else 0); 0 without the switch.
    static int NewDays();
    // Products newer than this are new: server time - N days + 1 second.
    static QDateTime NewThreshold(const QDateTime& serverNow, int days);
    // The sort after a header click on `field` with the order (Status first).
    static QString SortExpression(const QString& currentSort, const QString& field, int sortOrder);

    QStringList BandCodes() const { return m_bandCodes; }
    QString SortText() const;
    int SortCol() const { return m_sortCol; }
    int SortOrder() const { return m_sortOrder; }
    QString CurrentProductCode() const;

    // Tests: called before each delete statement (1 prices, 2 product); a
    // hook that raises makes that statement fail.
    using DeleteHook = std::function<void(int statement)>;
    void SetDeleteHook(DeleteHook hook) { m_deleteHook = std::move(hook); }

protected:
    Caption Title() const override;
    int RightNumber() const override { return 11; }
    ado::RecordsetPtr ListRecordset(bool requery) override;
    QString KeyField() const override { return QStringLiteral("Product_Code"); }
    QString DefaultSort() const override;
    std::vector<ListColumn> ListColumns() const override { return {}; }
    void OpenEditor(bool adding) override;

    void ArrangeControls() override;
    void showEvent(QShowEvent* event) override;

private:
    struct Column;
    void LayoutGrid();
    void ApplySeparators();
    void ApplyOwnCaptions();
    void OnStatusClick(int reason);
    // The first refusal of the delete rules for the product (empty: none).
    QString DeleteRefusal(const QString& code, int status) const;
    int ColumnOf(const QString& field) const;
    bool EditorAvailable() const;

    QStringList m_bandCodes, m_bandNames;
    int m_sortCol = 0, m_sortOrder = 1;
    bool m_maximised = false;
    DeleteHook m_deleteHook;
};
