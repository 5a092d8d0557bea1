#pragma once

#include "controls/binding/ZqDropdownCore.h"

#include "controls/widgets/ZqControlBase.h"

#include <QHash>
#include <QPalette>

class QFrame;
class QLineEdit;
class QToolButton;
class ZqDropdownHeader;

enum ZqDropdownButtonStyles { ddbsButtonNotVisible = -1, ddbsButtonRightAligned = 0, ddbsButtonLeftAligned = 1 };
enum ZqDropdownFilterModes { ddfmStartsWith = 0, ddfmEndsWith = 1 };

// The multi-column combo: a closed box showing the selected row, a drop
// button, and an open list floating as its own top-level window with an
// optional header strip (sorting) and filter box. While the list is open an
// application event filter watches every press and key: a press outside the
// list closes it and is swallowed.
class ZqDropdown : public ZqControlBase, public ZqDropdownCore {
    Q_OBJECT
    // The members a binding source and EnableControl reach by name.
    Q_PROPERTY(QString DataField READ DataField WRITE setDataField)
    Q_PROPERTY(QVariant BoundValue READ BoundValue WRITE setBoundValue)
    Q_PROPERTY(QString Text READ Text)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool Enabled READ isEnabledFlag WRITE setEnabledFlag)
public:
    explicit ZqDropdown(QWidget* parent = nullptr);
    ~ZqDropdown() override;

    bool AllowFilter() const { return m_allowFilter; }
    void setAllowFilter(bool on);
    bool AllowSorting() const { return m_allowSorting; }
    void setAllowSorting(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool isEnabledFlag() const { return m_enabled; }
    void setEnabledFlag(bool on);
    int ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(int style);
    int FilterMode() const { return m_filterMode; }
    void setFilterMode(int mode) { m_filterMode = mode; }
    QVariant SelectableItemsFilter() const { return m_selectableFilter; }
    void setSelectableItemsFilter(const QVariant& filter);
    void setSort(const QString& sort) override;
    void setColumnCaptions(const QString& c) override;
    void setColumnCaptionsLGS(const QString& c) override;
    void Clear() override;

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

    bool IsDropdownOpen() const { return m_open; }
    void DropdownShow();
    void DropdownHide();
    int MsgBoxFromDropDown(const QString& prompt, int buttons = 0, const QString& title = {});

    // The typed filter: the target filter for a text, and applying it.
    QString BuildFilterText(const QString& typed) const;
    void ApplyFilterText(const QString& typed);
    QString SortText(int k) const;
    void SortByHeader(int k);
    int CursorCol() const { return m_cursorCol; }

    // Where the open list goes: below the control when it fits, else above
    // when it fits there, else in the larger room; width likewise.
    static QRect PlaceList(const QRect& control, const QRect& work, int height, int width);

    QFrame* listWindow() const { return m_frame; }
    ZqDropdownHeader* header() const { return m_header; }
    // Made when the list first needs it: most lists never open.
    QLineEdit* filterBox() const;
    QToolButton* dropButton() const { return m_button; }

signals:
    void Click(int reason);
    void Changed(int reason, const QVariant& oldValue, const QVariant& newValue);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void rebindList() override;
    void raiseClick(int reason) override { emit Click(reason); }
    QWidget* formContainer() const override { return parentWidget(); }
    void raiseChanged(int reason, const QVariant& o, const QVariant& n) override { emit Changed(reason, o, n); }
    void redrawBox() override { update(); }
    void columnsArranged() override
    {
        forgetLayout();
        update();
    }
    FlexGrid* createListGrid() override;

private:
    QList<int> visibleColumns() const; // from the first visible one, in display order
    void optimizeFilterColumns();
    QFont containerFont() const;
    void applyFont(const QFont& f);
    void positionDropdownList();
    void forgetLayout();
    // A list column's width as the list sizes it: from the list's own grid
    // once it is built, else measured without building it.
    int listColWidth(int c);
    int measuredColWidth(int c) const;
    int calcListHeight(int available);
    int calcListWidth();
    void placeButton();
    void applyEnabledColours();
    void updateFilterBoxVisibility();
    bool insideList(QObject* target) const;
    void gridKeyDown(int& key, int shift);
    void gridClicked();
    void gridMouseMoved(int button, int shift, int x, int y);
    void gridBeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void gridFilterData(int row, int col, QString& value, int direction, bool& changed);
    void formatListText(const FlexGrid& g, int col, QString& value, int direction, bool& changed) const;
    void installWatch();
    void removeWatch();

    QFrame* m_frame;
    ZqDropdownHeader* m_header;
    mutable QLineEdit* m_filterBox = nullptr;
    QToolButton* m_button;
    bool m_allowFilter = false, m_allowSorting = false, m_readOnly = false, m_enabled = true;
    bool m_open = false, m_hasFocus = false, m_laidOut = false, m_committing = false, m_watching = false;
    // Whether the open list shows the filter box.
    bool filterBoxShown() const { return m_allowFilter && !m_readOnly; }
    // The palette white and grey (applyEnabledColours).
    QPalette m_colourings[2];
    bool m_colouringsMade = false;
    // The palette the box had after it last took a colouring, and which one.
    qint64 m_colouredKey = 0;
    int m_coloured = -1;
    int m_buttonStyle = ddbsButtonRightAligned, m_filterMode = ddfmStartsWith, m_visibleRows = 1;
    QVariant m_lastMouse;
    QHash<int, int> m_measuredWidths;
};
