#pragma once

// The frame every enquiry window shares: the title strip LDXFormHeader, the
// selection frame (criteria at the left, the buttons Search Now, New Search
// and the row action at its right edge, GetGapY apart), the result grid
// fgData with its list behaviour, the foot strip with Export and Close (the
// cancel button), the status bar staInfo and the curtain picData over the
// grid until the first search. The window opens maximised, keeps its
// minimum size in the normal state and lays nothing out while minimised or
// while maximised below that size. LDXForm traces its load and unload.
//
// A window is its criteria, its query and its columns: it builds its
// criteria controls into fraSelection, answers Query, DefaultSort and
// SetupGrid (the column table and the fitting), and may add a row action,
// export lines and a first-activation step. The search and the re-sort, the
// result message, the failure message, the busy pointer and the export are
// the frame's.
//
// Pop-ups: the window carries ParentForm and PopupForm and the call-back
// PopupHidden; document windows are made by form name (OpenDocument).

#include "core/modAppPublic.h"
#include "core/modFlexGridUtil.h"
#include "platform/ado/Recordset.h"
#include "shell/EnquiryColumnFitter.h"
#include "shell/EnquiryGrid.h"
#include "shell/EnquirySql.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

class DataBindingSource;
class FlexGrid;
class QLabel;
class QPushButton;
class QStatusBar;
class ZqForm;
class ZqFormHeader;
class ZqDropdown;
class ZqLabel;
class ZqLine;
class ZqNumber;
class clsListGrid;

class EnquiryWindow : public QWidget, public modAppPublic::LoadableForm {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
    Q_PROPERTY(QObject* PopupForm READ PopupForm WRITE setPopupForm)
public:
    // Minimum size in twips (normal state).
    explicit EnquiryWindow(int minWidthTwips = 15300, int minHeightTwips = 7455, QWidget* parent = nullptr);
    ~EnquiryWindow() override;

    // Builds the frame and the criteria, captions, the window's own load
    // step; the busy pointer is pushed here and popped at the first
    // activation. False (the window's own message shown) when the window
    // cannot open: ShowForm then shows nothing and pops the load's pointer.
    bool LoadForm() override;

    // A new search (SortOnly false, or no result yet) or a re-sort of the
    // held result by the sort column and order. False after a failure
    // (reported with ZqMsg_Fail_List).
    virtual bool RefreshData(bool SortOnly);
    // The held result read again by its own statement and values (a new
    // search when nothing is held), its sort kept; pending events are
    // processed once. False after a failure (reported as by RefreshData).
    bool RequeryData();
    // Search Now: the busy pointer, a new search; the first success lifts
    // the curtain and enables Export.
    virtual bool SearchNow();
    // New Search: the window's criteria back to their defaults.
    void NewSearch();
    // The grid and its title block to a spreadsheet.
    bool Export();
    // The row action of a double click or of Enter on the grid, when enabled.
    void RowActionRequested();

    QObject* ParentForm() const { return m_parentForm; }
    void setParentForm(QObject* form) { m_parentForm = form; }
    QObject* PopupForm() const { return m_popupForm; }
    void setPopupForm(QObject* form) { m_popupForm = form; }
    // A pop-up or document window has closed: the window is enabled and
    // raised, then OnPopupHidden.
    Q_INVOKABLE void PopupHidden(const QVariant& Id = {});

    // A new window of the registered form with this window as its
    // ParentForm; nullptr with "Nothing has been allocated to this menu!"
    // when the form is not registered.
    QWidget* OpenDocument(const QString& FormName);
    // Shows a document window one frame step right of and below this one.
    void ShowDocument(QWidget* document);

    bool Searched() const { return m_searched; }
    // The description of a caught error as the failure message shows it.
    static QString Describe(const std::exception& e);
    int MinWidthTwips() const { return m_minWidth; }
    int MinHeightTwips() const { return m_minHeight; }

    ZqForm* LDXForm = nullptr;
    ZqFormHeader* LDXFormHeader = nullptr;
    QWidget* fraSelection = nullptr;
    ZqLine* zqlnSectionH = nullptr;
    QPushButton* cmdSearchNow = nullptr;
    QPushButton* cmdNewSearch = nullptr;
    QPushButton* cmdAction = nullptr; // only when the window has a row action
    FlexGrid* fgData = nullptr;
    QLabel* picData = nullptr;
    QWidget* fraFoot = nullptr;
    ZqLine* zqlnFootH = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;
    QStatusBar* staInfo = nullptr;
    DataBindingSource* dbsData = nullptr;

    EnquiryGrid* ResultGrid() const { return m_grid; }
    clsListGrid* ListGrid() const;
    ado::RecordsetPtr Result() const { return m_grid->Recordset(); }
    EnquiryColumnFitter& Fitter() { return m_fitter; }

protected:
    // --- what a window gives --------------------------------------------------
    virtual QString FormCaption() const = 0;
    // The fixed English name LDXForm traces (the class name when empty).
    virtual QString TraceName() const { return {}; }
    // Makes the criteria controls in fraSelection; the frame's height in twips.
    virtual void BuildCriteria() {}
    virtual int SelectionHeightTwips() const { return 1695; }
    // Places the criteria in a selection frame of that width (pixels).
    virtual void LayoutCriteria(int /*width*/) {}
    // The window's own load step (captions, lists, defaults); false refuses.
    virtual bool OnLoad() { return true; }
    virtual EnquirySql Query() = 0;
    // The recordset's sort at a new search and the column marked with it.
    virtual QString DefaultSort() const = 0;
    virtual QString DefaultSortKey() const;
    virtual int DefaultSortOrder() const;
    // Places, captions and fits the columns (new search and every re-sort).
    virtual void SetupGrid() = 0;
    // The row action's caption (empty: none) and the action itself.
    virtual QString RowActionCaption() const { return {}; }
    virtual void RowAction() {}
    virtual void ClearCriteria() {}
    // Export lines below the caption (label and value cells).
    virtual std::vector<QStringList> ExportLines() const { return {}; }
    // The whole title block: the caption, the export lines and the line of
    // the server's date and time, each followed by an empty row.
    virtual std::vector<QStringList> ExportTitles() const;
    // After PopupHidden: a non-empty id searches again and finds the rows again.
    virtual void OnPopupHidden(const QVariant& Id);
    // The object name of the row action's button.
    virtual QString RowActionName() const { return QStringLiteral("cmdAction"); }
    // Once, at the window's first activation.
    virtual void FirstActivation() {}
    // After a search: the grid, the row action and the focus.
    virtual void AfterSearch(int records);
    // At the start of every new search or re-sort.
    virtual void BeforeRefresh(bool /*SortOnly*/) {}
    // A search, re-sort or re-query failed: ZqMsg_Fail_List with the caption
    // and the error's description.
    virtual void ReportFailure(const std::exception& e);

    // A box for a typed document number, 0 to 999999: no decimals or
    // separators, leading zeros kept, blank when zero, may be empty.
    static ZqNumber* NewDocumentNumberBox(QWidget* parent, const QString& name);
    // A label and a dropdown of the criteria (in fraSelection), by name.
    ZqLabel* NewLabel(const char* name);
    ZqDropdown* NewDropdown(const char* name, bool allowNull = true);

    // Back to a window not yet searched: no rows, the curtain over the grid,
    // Export off and no remembered widths (the next search sets its sort).
    void ResetSearch();

    // Fits the columns by the fitter's plan in the window's font.
    void FitColumns();
    // A window not shown yet takes the size of the main window's client area
    // (never less than its own) and lays its controls out, so that a search
    // of its load fits the columns to the width they will have.
    void FitToClientArea();
    std::unique_ptr<modFlexGridUtil::ColumnWidthMemory>& WidthMemory() { return m_widths; }
    // Pops the busy pointer the load pushed, once, when it is still pushed.
    void popLoadPointer();
    // Pushes the load's busy pointer again (a kept window's next load).
    void pushLoadPointer();
    // The row action is the default button while the grid has the focus
    // (false: the window sets its default button itself).
    virtual bool DefaultFollowsFocus() const { return true; }
    // The first search has run: the curtain lifted and Export enabled, once.
    void MarkSearched();
    // A load that fails after the frame's own: ShowForm pops the pointer.
    void LeaveLoadPointerToCaller() { m_loadPointer = false; }

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void layoutControls();
    void switchDefault(bool gridHasFocus);
    QWidget* outerFrame();

    EnquiryGrid* m_grid = nullptr;
    EnquiryColumnFitter m_fitter;
    std::unique_ptr<modFlexGridUtil::ColumnWidthMemory> m_widths;
    QPointer<QObject> m_parentForm, m_popupForm;
    QPointer<QWidget> m_maximisedFrame;
    int m_minWidth, m_minHeight;
    bool m_loaded = false, m_searched = false, m_activated = false;
    bool m_loadPointer = false; // the load's busy pointer is still pushed
    bool m_searching = false;
};
