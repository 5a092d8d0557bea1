#pragma once

// Stock buying advice: one product's stock position, its sales issues over
// the last 7, 28 and 91 days of this year and of last year and over the next
// 28 and 91 days as they went last year, per-day rates and the days the
// available and the projected stock last at this year's rates, the same for
// a date range the user picks, two planning cells for the user's own
// expected sales, and the product's open purchase order lines (View opens
// one read-only). The menu shows one shared window without a product; the
// stock quantities window opens a new one for its current product.

#include "core/modAppPublic.h"
#include "core/modFlexGridUtil.h"
#include "platform/ado/Recordset.h"
#include "shell/EnquirySql.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class FlexGrid;
class QLabel;
class QPushButton;
class TDBDate;
class ZqDropdown;
class ZqForm;
class ZqFormHeader;
class ZqFrame;
class ZqLabel;
class ZqLine;

class frmStockAdvice : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(bool blnEnquiry READ blnEnquiry WRITE setBlnEnquiry)
public:
    // The grids of fgData.
    enum Grid { StockGrid = 0, SalesGrid = 1, RangeGrid = 2, OrdersGrid = 3 };
    // Rows and columns of the sales grid and the date range grid.
    static constexpr int SalesHeaderRows = 2, Next28Row = 5, Next91Row = 6, ThisYearTotalCol = 3;
    static constexpr int RangeRow = 1, DaysCol = 0, FromCol = 1, ToCol = 2, SalesCol = 3, RateCol = 4,
                         AvailableCol = 5, ProjectedCol = 6;

    explicit frmStockAdvice(QWidget* parent = nullptr);
    ~frmStockAdvice() override;

    // The window load: captions, the product and unit lists, the curtain.
    // Once per window; true.
    bool LoadForm() override;
    // Shows the product's advice. A code the product list lacks raises the
    // list's "Item not found." and loads nothing.
    Q_INVOKABLE void Load(const QString& ProductCode);
    // A window opened from here has closed (the read-only purchase order
    // window never calls it).
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    bool blnEnquiry() const { return m_enquiry; }
    void setBlnEnquiry(bool on) { m_enquiry = on; }

    // View: the current open order read-only in a new purchase order window.
    void View();
    // Export: the grids and the title block to a spreadsheet.
    bool Export();
    // The grids Export hands over (each titled by its Tag) and its title block.
    std::vector<FlexGrid*> ExportGrids();
    std::vector<QStringList> ExportTitles() const;
    // The cell buttons of the date range grid.
    void FromDateButton();
    void ToDateButton();

    // --- the figures, as pure functions -----------------------------------------
    struct SalesWindow {
        QDate first, last;
    };
    // The eight windows for yesterday Y (0-2 last year's Last 7/28/91, 3-4
    // last year's Next 28/91, 5-7 this year's Last 7/28/91).
    static std::array<SalesWindow, 8> SalesWindows(const QDate& yesterday);
    // Whole days of stock at the rate: quantity / rate, halves to even;
    // empty for a quotient beyond 32 bits.
    static QString DaysText(double quantity, double rate);
    // A total as a whole number, halves to even; Null counts as 0.
    static QString WholeText(const QVariant& total);

    // The statements, with the values bound.
    static EnquirySql SalesHistoryQuery(const QString& company, const QString& product, const QDate& yesterday);
    static EnquirySql DateRangeQuery(const QString& company, const QString& product, const QDate& from, const QDate& to);
    static EnquirySql StockPositionQuery(const QString& company, const QString& product);
    static EnquirySql OpenOrdersQuery(const QString& company, const QString& product);

    // The date in a date range cell (invalid when empty).
    QDate RangeDate(int col) const;

    ZqForm* LDXForm = nullptr;
    ZqFormHeader* LDXFormHeader = nullptr;
    ZqFrame* zqfraData = nullptr;
    ZqLabel *lblProduct = nullptr, *lblUnitIssue = nullptr, *lblSales = nullptr, *lblPO = nullptr;
    ZqDropdown *zqddProduct = nullptr, *zqddIssueUnit = nullptr;
    std::array<FlexGrid*, 4> fgData{};
    std::array<ZqLine*, 2> zqlinData{};
    TDBDate *c1dFromDate = nullptr, *c1dToDate = nullptr;
    QLabel* picData = nullptr;
    QPushButton *cmdView = nullptr, *cmdExport = nullptr, *cmdClose = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void SetCaptions();
    void zqddProduct_Click(int reason);
    // The refresh: sales history, stock position, sales grid, open orders.
    // False after a failure (reported).
    bool LoadOpenOrders();
    void LoadSalesHistory();
    void LoadStockPosition();
    void LoadSalesGrid();
    void FormatOpenOrdersGrid();
    void FormatSalesGrid();
    void FormatRangeGrid();
    void CalcPerDay(int Row, int Col);
    QString DaysRemaining(double Rate, bool UseAvailable) const;
    void CalcDateRangeSales();
    // CalcDateRangeSales under the busy pointer, a failure reported.
    void RunDateRangeSales();
    void ReportListFailure(const QString& description);
    QString productCode() const;

    // Sales grid input.
    void salesBeforeRowColChange(int newRow, int newCol, bool& cancel);
    void salesKeyDown(int& key);
    void salesKeyDownEdit(int row, int& key);
    void salesValidateEdit(int row, int col, bool& cancel);
    void clearPlanningCell(int row);
    void setTabBehaviourFor(FlexGrid& grid, int row);
    // Date range grid input.
    void rangeBeforeRowColChange(int newRow, int newCol, bool& cancel);
    void setRangeDate(int col, const QDate& date);
    void fromDateChosen(const QDate& date);
    void toDateChosen(const QDate& date);
    void placeCalendar(TDBDate* box, int col);
    void setCalendarLimits();
    QDate yesterday() const;

    QPointer<QObject> m_parentForm;
    bool m_enquiry = false;
    bool m_loaded = false;
    bool m_activated = false;
    bool m_notified = false;
    bool m_ordersLaidOut = false;
    ado::RecordsetPtr mrsSalesHistory;
    ado::RecordsetPtr mrsOpenOrders;
    std::unique_ptr<modFlexGridUtil::ColumnWidthMemory> m_orderWidths;
};
