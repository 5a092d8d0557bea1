/*
 * Implements a data-bound dropdown: a closed box that paints the chosen row, and a separate
 * top-level frame that stacks an optional sort header, an optional filter box and the list grid.
 * Typing and header clicks change the filter and sort of the recordset m_rsList, after which
 * SyncListPosition is called to place the grid row again. DropdownShow lays the list out, moves
 * the focus into it and starts watching the application's events; DropdownHide reverses this.
 * CommitListSelection has to run before DropdownHide, because hiding clears the typed filter and
 * so changes the rows. The filter box and the grid are created at first use, so code that should
 * not create them tests m_filterBox or hasGrid() first. Measured widths and the layout stay cached
 * until forgetLayout.
 */
#include "controls/binding/ZqDropdown.h"

#include "controls/binding/ZqDropdownHeader.h"

#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/LdxError.h"
#include "platform/base/vbFormat.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modCodePage.h"
#include "services/modPublic.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

using modPublic::FitTextWithEllipsis;
using modPublic::GetVScrollWidth;
using ado::NullToString;

namespace {
constexpr int kButtonWidth = 17;

// A character above 127 in the ANSI code page.
bool HasNonAsciiChar(const QString& text)
{
    // The bytes are compared as unsigned because char may be signed: the byte 0xE9 would then read
    // as -23 and pass for ASCII.
    const QByteArray bytes = modCodePage::ToAnsi(text);
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) >= 128; });
}
// Lists whose grid is not built yet are measured on one hidden grid that the
// dropdowns share; built at the first measure, it lasts until the
// application ends (windows with dropdowns come and go).
FlexGrid* measuringGrid = nullptr;
} // namespace

ZqDropdown::ZqDropdown(QWidget* parent) : ZqControlBase(parent), ZqDropdownCore(QStringLiteral("ZqDropdown"), nullptr)
{
    setFocusPolicy(Qt::StrongFocus);
    // A tool window of its own, not a plain child, so the list can reach beyond the edges of the
    // window that holds the control.
    m_frame = new QFrame(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_frame->setLineWidth(1);
    m_frame->hide();
    m_header = new ZqDropdownHeader(m_frame);
    m_header->hide();
    m_button = new QToolButton(this);
    m_button->setArrowType(Qt::DownArrow);
    // Without a focus policy the button leaves the focus where it is when pressed, so a click on
    // it does not take the focus from the control.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::pressed, this, &ZqDropdown::DropdownShow);
    connect(m_header, &ZqDropdownHeader::ColumnChosen, this, &ZqDropdown::SortByHeader);
    resize(160, 21);
    applyEnabledColours();
}

// Creates the box on the first call, so asking for it has a side effect although the method is
// const; the const_cast is there because the signal connection and the event filter need a
// non-const receiver. Code that only wants to know whether a box exists tests m_filterBox instead.
QLineEdit* ZqDropdown::filterBox() const
{
    if (!m_filterBox) {
        auto* self = const_cast<ZqDropdown*>(this);
        // In the list window's font, which it takes from its parent.
        m_filterBox = new QLineEdit(m_frame);
        m_filterBox->hide();
        // Placed when the list opens; sized now, showing it does not measure it each time.
        m_filterBox->resize(160, 21);
        if (m_allowFilter)
            m_filterBox->setPlaceholderText(
                GetLanguageString(QStringLiteral("zqdd0002"), QStringLiteral("Type to filter results")));
        m_filterBox->setVisible(filterBoxShown());
        connect(m_filterBox, &QLineEdit::textChanged, self, &ZqDropdown::ApplyFilterText);
        // Lets eventFilter see the box's keys, so that the arrow and page keys move the list row
        // while the text keeps the focus.
        m_filterBox->installEventFilter(self);
    }
    return m_filterBox;
}

// The list grid is built when the list is first shown or measured: most
// dropdowns of a window are filled and read without ever opening.
FlexGrid* ZqDropdown::createListGrid()
{
    auto* grid = new FlexGrid(m_frame);
    grid->setFrameStyle(QFrame::NoFrame);
    grid->setGridLines(0);
    // Typed characters serve either the filter box or the grid's own search, so turning one on
    // turns the other off. setAllowFilter keeps the same pairing for a grid that already exists.
    grid->setAutoSearch(m_allowFilter ? FlexGrid::AutoSearchOff : FlexGrid::AutoSearchFromTop);
    grid->setExtendLastCol(true);
    connect(grid, &FlexGrid::keyDown, this, &ZqDropdown::gridKeyDown);
    connect(grid, &FlexGrid::click, this, &ZqDropdown::gridClicked);
    connect(grid, &FlexGrid::mouseMoved, this, &ZqDropdown::gridMouseMoved);
    connect(grid, &FlexGrid::beforeRowColChange, this, &ZqDropdown::gridBeforeRowColChange);
    connect(grid, &FlexGrid::filterData, this, &ZqDropdown::gridFilterData);
    // With filtering on, a character typed in the grid moves the focus to the filter box and is
    // inserted there; the insertion fires textChanged and so runs ApplyFilterText. Setting ascii
    // to 0 tells the grid that the key is used up. Codes below 32 are control keys and stay with
    // the grid.
    connect(grid, &FlexGrid::keyPress, this, [this](int& ascii) {
        if (m_allowFilter && !m_readOnly && ascii >= 32) {
            filterBox()->setFocus();
            filterBox()->insert(QString(QChar(ascii)));
            ascii = 0;
        }
    });
    return grid;
}

ZqDropdown::~ZqDropdown()
{
    // A control destroyed while its list is open would still be registered as a filter on the
    // application, so the watch ends here first.
    removeWatch();
}

// --- properties ---------------------------------------------------------------------------

void ZqDropdown::setAllowFilter(bool on)
{
    m_allowFilter = on;
    if (on && m_filterBox)
        m_filterBox->setPlaceholderText(
            GetLanguageString(QStringLiteral("zqdd0002"), QStringLiteral("Type to filter results")));
    if (hasGrid())
        m_grid->setAutoSearch(on ? FlexGrid::AutoSearchOff : FlexGrid::AutoSearchFromTop);
    updateFilterBoxVisibility();
    propertyChanged("AllowFilter");
}

void ZqDropdown::setAllowSorting(bool on)
{
    m_allowSorting = on;
    m_header->setVisible(on);
    propertyChanged("AllowSorting");
}

void ZqDropdown::setReadOnly(bool on)
{
    m_readOnly = on;
    applyEnabledColours();
    updateFilterBoxVisibility();
    update();
    propertyChanged("ReadOnly");
}

void ZqDropdown::setEnabledFlag(bool on)
{
    // The flag is kept apart from QWidget::isEnabled(), which also turns false when a parent is
    // disabled. The saved property and the colours follow this flag alone.
    m_enabled = on;
    m_button->setEnabled(on);
    setEnabled(on);
    applyEnabledColours();
    update();
    propertyChanged("Enabled");
}

void ZqDropdown::setButtonStyle(int style)
{
    if (style == m_buttonStyle)
        return;
    m_buttonStyle = style;
    // Hiding the button also stops the list from opening by mouse or key, since DropdownShow
    // returns at once in that style.
    m_button->setVisible(style != ddbsButtonNotVisible);
    placeButton();
    update();
    propertyChanged("ButtonStyle");
}

void ZqDropdown::updateFilterBoxVisibility()
{
    if (m_filterBox)
        m_filterBox->setVisible(filterBoxShown());
}

namespace {

// A colour change repaints the whole list, so only a real change is passed on.
void applyListColours(FlexGrid* grid, const QPalette& p)
{
    if (grid->backColor() != p.color(QPalette::Base))
        grid->setBackColor(p.color(QPalette::Base));
    if (grid->foreColor() != p.color(QPalette::Text))
        grid->setForeColor(p.color(QPalette::Text));
}

} // namespace

void ZqDropdown::applyEnabledColours()
{
    // Disabled and read-only share the grey colouring at index 1; index 0 is the white one. The
    // choice also goes into m_coloured, which together with the palette's cache key lets repeated
    // calls skip the palette comparison.
    const bool grey = !m_enabled || m_readOnly;
    // This has to stay a reference: the block below may fill m_colourings for the first time or
    // make it again, and the later uses of p must see the new palette.
    const QPalette& p = m_colourings[grey ? 1 : 0];
    // Nothing to compare while the palette is the one the box took with this colouring.
    if (m_coloured != int(grey) || palette().cacheKey() != m_colouredKey) {
        const QPalette current = palette();
        // Both colourings are made once from the palette the box has; a palette
        // set from outside makes them again.
        if (!m_colouringsMade || (current != m_colourings[0] && current != m_colourings[1])) {
            for (int g = 0; g < 2; ++g) {
                QPalette made = current;
                made.setColor(QPalette::Base, g ? made.color(QPalette::Button) : QColor(Qt::white));
                made.setColor(QPalette::Text, g ? made.color(QPalette::ButtonText) : QColor(Qt::black));
                m_colourings[g] = made;
            }
            m_colouringsMade = true;
        }
        if (p != current)
            setPalette(p);
        // Read back after setPalette, because the key must be that of the palette the widget
        // really holds; a key taken earlier would make the next call compare again.
        m_colouredKey = palette().cacheKey();
        m_coloured = int(grey);
    }
    // A closed list takes its colours when it opens.
    if (m_open)
        applyListColours(m_grid, p);
}

void ZqDropdown::setColumnCaptions(const QString& c)
{
    ZqDropdownCore::setColumnCaptions(c);
    // An empty caption string leaves the header with the columns it had.
    if (!c.isEmpty())
        m_header->SetColumns(c.split(m_separator));
    propertyChanged("ColumnCaptions");
}

void ZqDropdown::setColumnCaptionsLGS(const QString& c)
{
    ZqDropdownCore::setColumnCaptionsLGS(c);
    if (c.isEmpty())
        return;
    QStringList parts = c.split(m_separator);
    // Here the parts are keys of language strings, not captions: the header gets the looked-up
    // texts, while the core is given the string of keys.
    for (QString& part : parts)
        part = GetLanguageString(part.trimmed(), QString());
    m_header->SetColumns(parts);
}

void ZqDropdown::setSelectableItemsFilter(const QVariant& filter)
{
    if (m_rsList)
        m_rsList->setFilter(filter);
    // An invalid, null or empty value and the number 0 all mean no filter; 0 is the value ADO uses
    // for that.
    const bool none = !filter.isValid() || filter.isNull() || filter.toString().isEmpty() || filter.toString() == u"0";
    // Kept as text so that rebindList can put the filter on the recordset again after a rebind.
    m_selectableFilter = none ? QString() : filter.toString();
}

void ZqDropdown::setSort(const QString& sort)
{
    // With AllowSorting on, the order belongs to SortByHeader, and a Sort set from outside would
    // compete with it.
    if (m_allowSorting)
        fail(QStringLiteral("Sort [PropertyLet]"), QStringLiteral("Sort may not be specified if AllowSorting is True."));
    ZqDropdownCore::setSort(sort);
    // No header column stands for an order given as text, so the index is set to -1, which matches
    // no column.
    m_header->setSortedColIndex(-1);
}

QFont ZqDropdown::containerFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void ZqDropdown::applyFont(const QFont& f)
{
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_frame)})
        w->setFont(f);
    if (m_filterBox)
        m_filterBox->setFont(f);
    // A grid built later takes the list window's font.
    if (hasGrid())
        m_grid->setFont(f);
    // Column widths depend on the font, so the widths measured in the old one must go.
    forgetLayout();
    update();
}

// The names and defaults must stay in step with those in WriteProperties; changing a default on
// one side alone could make a saved control read back differently.
void ZqDropdown::ReadProperties(const QVariantMap& bag)
{
    setAllowFilter(PropertyBag::read(bag, "AllowFilter", false).toBool());
    setAllowNullSelection(PropertyBag::read(bag, "AllowNullSelection", false).toBool());
    setAllowSorting(PropertyBag::read(bag, "AllowSorting", false).toBool());
    setBoundColumn(PropertyBag::read(bag, "BoundColumn", QString()).toString());
    setButtonStyle(PropertyBag::read(bag, "ButtonStyle", int(ddbsButtonRightAligned)).toInt());
    setDataField(PropertyBag::read(bag, "DataField", QString()).toString());
    setEnabledFlag(PropertyBag::read(bag, "Enabled", true).toBool());
    setReadOnly(PropertyBag::read(bag, "ReadOnly", false).toBool());
    readSharedProperties(bag);
    setFilterMode(PropertyBag::read(bag, "FilterMode", int(ddfmStartsWith)).toInt());
    // When no font is stored, the control takes its container's font; WriteProperties compares
    // against the same fallback.
    applyFont(PropertyBag::read(bag, "Font", containerFont()).value<QFont>());
}

QVariantMap ZqDropdown::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "AllowFilter", m_allowFilter, false);
    PropertyBag::write(bag, "AllowNullSelection", AllowNullSelection(), false);
    PropertyBag::write(bag, "AllowSorting", m_allowSorting, false);
    PropertyBag::write(bag, "BoundColumn", BoundColumn(), QString());
    PropertyBag::write(bag, "ButtonStyle", m_buttonStyle, int(ddbsButtonRightAligned));
    PropertyBag::write(bag, "DataField", DataField(), QString());
    PropertyBag::write(bag, "Enabled", m_enabled, true);
    PropertyBag::write(bag, "ReadOnly", m_readOnly, false);
    writeSharedProperties(bag);
    PropertyBag::write(bag, "FilterMode", m_filterMode, int(ddfmStartsWith));
    PropertyBag::write(bag, "Font", font(), containerFont());
    return bag;
}

void ZqDropdown::Clear()
{
    ZqDropdownCore::Clear();
    update();
}

void ZqDropdown::rebindList()
{
    if (!m_rsBound)
        return;
    ZqDropdownCore::rebindList();
    if (!m_selectableFilter.isEmpty())
        m_rsList->setFilter(m_selectableFilter);
    // Laid out when it opens or is painted: sizing the columns reads every row.
    if (m_open)
        positionDropdownList();
    // Index 0 is the first visible column, so a list with a sort header starts out ordered by it
    // after a rebind.
    if (m_allowSorting)
        SortByHeader(0);
    // Comes last because positionDropdownList above marks the layout as valid, and widths measured
    // on the earlier rows must not survive into the next paint.
    forgetLayout();
}

// --- the open list ---------------------------------------------------------------------------------

void ZqDropdown::DropdownShow()
{
    if (!m_enabled || m_buttonStyle == ddbsButtonNotVisible)
        return;
    if (!m_open) {
        // Set before the focus moves: focusOutEvent uses it to see that the focus went into the
        // list, and otherwise it would clear m_hasFocus and the control would not get the focus
        // back on closing.
        m_open = true;
        // The call to grid() creates the grid if needed, so m_grid can be used directly in the
        // lines after it. The colours are applied here because applyEnabledColours passes over a
        // closed list.
        applyListColours(grid(), palette());
        positionDropdownList();
        SyncListPosition();
        m_frame->show();
        m_frame->raise();
        m_grid->setFocus();
        installWatch();
    }
    update();
}

void ZqDropdown::DropdownHide()
{
    if (m_open) {
        removeWatch();
        m_header->setMenuVisible(false);
        m_header->menu()->hide();
        m_frame->hide();
        // Clearing the text fires textChanged, so ApplyFilterText puts the base filter back and
        // the next opening starts from the unfiltered list. The selection must be committed by
        // then, since the rows change here.
        if (m_filterBox)
            m_filterBox->setText(QString());
        m_open = false;
    }
    // m_hasFocus stays true while the focus is inside the list, so the control takes it back. When
    // the focus went elsewhere, focusOutEvent has already cleared the flag and nothing is pulled
    // back.
    if (m_hasFocus)
        setFocus();
    update();
}

int ZqDropdown::MsgBoxFromDropDown(const QString& prompt, int buttons, const QString& title)
{
    const bool watched = m_watching;
    // With the watch on, a click in the message box would count as a press outside the list: it
    // would close the list and be swallowed, and the box would never get it.
    removeWatch();
    MessageRoutine::Request r;
    r.prompt = prompt;
    r.style = buttons;
    r.title = title;
    r.owner = this;
    const int answer = MessageRoutine::show(r);
    // The list may have closed while the message was up; watching again without an open list would
    // leave the filter on the application with nothing to end it.
    if (watched && m_open)
        installWatch();
    return answer;
}

void ZqDropdown::installWatch()
{
    if (!m_watching) {
        // A filter on qApp sees events before their targets do, which is what lets a press outside
        // the list be swallowed. The flag keeps install and remove paired, so both may be called
        // repeatedly.
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

void ZqDropdown::removeWatch()
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

bool ZqDropdown::insideList(QObject* target) const
{
    // Climbs from the target to its parents, so a press on a child deep inside the list counts
    // too. The header's menu is tested by itself because it is a popup window that may not lie
    // below the frame. A null target gives false.
    for (QObject* o = target; o; o = o->parent())
        if (o == m_frame || o == m_header->menu())
            return true;
    return false;
}

bool ZqDropdown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filterBox && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
            k->key() == Qt::Key_PageDown) {
            // If the watch is on, the forwarded key passes through this filter a second time with
            // the grid as its target; none of the cases below takes it, so it reaches the grid.
            // Returning true keeps it from the text box.
            QApplication::sendEvent(grid(), event);
            return true;
        }
    }
    if (!m_open || !m_watching)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Qt hands a press first to the QWindow and then to the widget under the mouse. The
        // QWindow has no place in the widget tree, so judging it would close the list on a press
        // inside it.
        if (!watched->isWidgetType())
            break;
        if (insideList(watched)) {
            if (m_header->MenuVisible() && !watched->parent() /* the menu */ == false &&
                watched != m_header && watched->parent() != m_header)
                m_header->setMenuVisible(false);
            break;
        }
        if (watched == this || watched == m_button) // the control itself toggles
            break;
        DropdownHide();
        return true; // swallowed: the window under the mouse never sees it
    }
    case QEvent::KeyPress: {
        if (!watched->isWidgetType() || !insideList(watched))
            break;
        auto* k = static_cast<QKeyEvent*>(event);
        // A held key keeps sending presses; the repeats are left out so that one long press of
        // Enter or Escape does not act again and again.
        if (k->isAutoRepeat())
            break;
        if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // An open column menu takes the first Escape or Enter: the menu closes and the list
            // stays open for the next one.
            if (m_header->MenuVisible()) {
                m_header->setMenuVisible(false);
                break;
            }
            // Committing can run code that processes events, such as a message box, and a second
            // Enter may arrive before the first is done. The flag has that key swallowed without a
            // second commit.
            if (!m_committing) {
                m_committing = true;
                if (k->key() != Qt::Key_Escape && !m_readOnly)
                    CommitListSelection(ddcrChangedByUser);
                DropdownHide();
                m_committing = false;
            }
            return true;
        }
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            if (!m_readOnly)
                CommitListSelection(ddcrChangedByUser);
            DropdownHide();
            // The list is closed and the watch removed by now, so the key goes straight to the
            // control and Tab moves on from there, as if the focus had never entered the list.
            QApplication::sendEvent(this, event);
            return true;
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        // The frame stays on top of other windows, so left open it would float above the
        // application the user switched to.
        DropdownHide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Places a list of the wanted size next to the control r within the work area w. It goes below if
// it fits there, else above, cut to the larger of the two spaces. With w 1920 by 1080 at the
// origin and a control at 1700,1000 sized 160 by 21, 59 pixels remain below, so a list 200 high
// starts at 800. Only 220 pixels remain to the right, so a width of 300 is aligned to the
// control's right edge and starts at 1560.
QRect ZqDropdown::PlaceList(const QRect& r, const QRect& w, int height, int width)
{
    // QRect's bottom() and right() name the last pixel inside the rectangle, hence the + 1 to get
    // the edge just after it.
    const int below = w.bottom() + 1 - (r.bottom() + 1), above = r.top() - w.top();
    const int right = w.right() + 1 - r.left(), left = r.right() + 1 - w.left();
    const int h = std::min(height, std::max(below, above));
    const int top = h <= below ? r.bottom() + 1 : r.top() - h;
    int x = r.left(), wd = width;
    if (wd <= right)
        x = r.left();
    else if (wd <= left)
        x = r.right() + 1 - wd;
    else if (right > left)
        wd = right;
    else {
        wd = left;
        x = r.right() + 1 - wd;
    }
    return QRect(x, top, wd, h);
}

// Adds up rows, border, header and filter box, and cuts the sum to the space given. It also sets
// m_visibleRows, which calcListWidth reads. Three rows of 17 pixels with a limit of 8 and a border
// of 1 give 51 + 2 = 53 before the header and filter box.
int ZqDropdown::calcListHeight(int available)
{
    const int border = m_frame->frameWidth();
    int rowH = 0, body = 0;
    FlexGrid* g = grid();
    const int rows = g->rows();
    if (rows > 0) {
        rowH = g->rowHeight(0);
        if (rows < m_maxItems) {
            m_visibleRows = rows;
            body = rows * rowH;
        } else {
            m_visibleRows = m_maxItems;
            body = m_maxItems * rowH + 1;
        }
    } else {
        // An empty list still shows the height of one row, estimated from the font because there
        // is no row to ask.
        rowH = g->fontMetrics().height() + 4;
        m_visibleRows = 1;
        body = rowH;
    }
    int h = body + 2 * border;
    if (m_allowSorting)
        h += m_header->height();
    if (filterBoxShown())
        h += filterBox()->sizeHint().height();
    if (h > available) {
        m_visibleRows = rowH > 0 ? (available - 2 * border) / rowH : 0;
        h = available;
    }
    return h;
}

int ZqDropdown::calcListWidth()
{
    int sum = 0;
    m_firstVisible = -1;
    FlexGrid* g = grid();
    for (int c = 0; c < g->cols(); ++c) {
        if (g->colHidden(c))
            continue;
        if (m_firstVisible < 0)
            m_firstVisible = c;
        g->autoSize(c);
        sum += g->colWidth(c);
    }
    int w = sum + 2 * m_frame->frameWidth();
    // Fewer visible rows than list rows means a vertical scroll bar, and its width is added so
    // that it does not cover the last column.
    if (m_visibleRows < ListCount())
        w += TwipsToPixels(GetVScrollWidth());
    // A list less than 6 pixels wider than the control is drawn at the control's width so that the
    // edges line up: for a control of 160, 165 becomes 160 and 166 stays.
    return w >= width() + 6 ? w : width();
}

void ZqDropdown::positionDropdownList()
{
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen->availableGeometry();
    const int below = work.bottom() - r.bottom(), above = r.top() - work.top();
    // The height must come before the width, because calcListWidth needs the m_visibleRows set
    // here.
    const int h = calcListHeight(std::max(below, above));
    const QRect g = PlaceList(r, work, h, calcListWidth());
    m_frame->setGeometry(g);
    const int b = m_frame->frameWidth();
    int y = b;
    if (m_allowSorting) {
        m_header->setGeometry(b, y, g.width() - 2 * b, m_header->height());
        y += m_header->height();
    }
    if (filterBoxShown()) {
        const int fh = filterBox()->sizeHint().height();
        m_filterBox->setGeometry(b, y, g.width() - 2 * b, fh);
        y += fh;
    }
    // The grid takes what the header and filter box leave over, less the bottom border.
    grid()->setGeometry(b, y, g.width() - 2 * b, g.height() - y - b);
    m_laidOut = true;
}

void ZqDropdown::forgetLayout()
{
    m_laidOut = false;
    m_measuredWidths.clear();
}

int ZqDropdown::listColWidth(int c)
{
    // Once a grid exists, or when there is no recordset to measure, the width comes from the
    // list's own grid. Otherwise it is measured once for a column and kept, since paintEvent asks
    // for it and measuring reads the rows.
    if (hasGrid() || !m_rsList) {
        if (!m_laidOut)
            positionDropdownList();
        return grid()->colWidth(c);
    }
    auto it = m_measuredWidths.constFind(c);
    if (it == m_measuredWidths.constEnd())
        it = m_measuredWidths.insert(c, measuredColWidth(c));
    return it.value();
}

// The column auto-sized on the shared grid bound to the list for the while,
// in the list window's font and with the list's column formats.
int ZqDropdown::measuredColWidth(int c) const
{
    if (!measuringGrid) {
        // Widgets end with the application, before the statics do.
        qAddPostRoutine([] {
            delete measuringGrid;
            measuringGrid = nullptr;
        });
        measuringGrid = new FlexGrid;
        // Never shown: no window of the program.
        measuringGrid->setAttribute(Qt::WA_DontShowOnScreen);
        measuringGrid->setFrameStyle(QFrame::NoFrame);
        measuringGrid->setGridLines(0);
        measuringGrid->setExtendLastCol(true);
        // Bound for a measure only: no rows laid out, nothing drawn.
        measuringGrid->setRedraw(false);
    }
    FlexGrid& g = *measuringGrid;
    g.setFont(m_frame->font());
    g.setFixedRows(0);
    g.setFixedCols(0);
    // Connected before the binding so that auto-sizing measures the formatted text. The grid is
    // shared, so the connection must end with this measure, or the next dropdown's values would go
    // through this one's formats.
    const QMetaObject::Connection formats = connect(
        &g, &FlexGrid::filterData, this,
        [this, &g](int, int col, QString& value, int direction, bool& changed) {
            formatListText(g, col, value, direction, changed);
        });
    g.setDataSource(m_rsList);
    // Found by key, not by number; a column the shared grid does not have gives -1 and the width
    // 0.
    const int col = g.colIndex(listColKey(c));
    int width = 0;
    if (col >= 0) {
        g.autoSize(col);
        width = g.colWidth(col);
    }
    // The shared grid outlives this dropdown and must not hold on to its recordset. The cast picks
    // the overload, which a bare nullptr would not tell.
    g.setDataSource(static_cast<FlexDataSource*>(nullptr));
    disconnect(formats);
    return width;
}

// --- typed filter and header sort --------------------------------------------------------------------

QList<int> ZqDropdown::visibleColumns() const
{
    QList<int> cols;
    for (int c = std::max(FirstVisibleColumn(), 0); c < listCols(); ++c)
        if (!listColHidden(c))
            cols.append(c);
    return cols;
}

// Builds one Like term for each visible column and pattern, joined by OR, with the base filter
// repeated inside the terms so that it holds for each alternative. For the typed text ab, the base
// filter Active=1 and the columns Name and City, the result in starts-with mode is (Active=1 AND
// Name Like 'ab%') OR (Active=1 AND City Like 'ab%').
QString ZqDropdown::BuildFilterText(const QString& typed) const
{
    if (typed.isEmpty())
        return m_filter;
    const QString pattern = QuoteText(typed.toLower());
    QString bare = pattern;
    bare.remove(u'%').remove(u'*');
    // Text made up of nothing but wildcards would match any value, so it counts as nothing typed.
    if (bare.isEmpty())
        return m_filter;
    // A translated character set may not match case-insensitively: the
    // translated upper-case form gets its own term.
    QStringList patterns{pattern};
    if (HasNonAsciiChar(typed)) {
        const QString upper = translateValue(pattern.toUpper(), true).toString();
        if (upper.compare(translateValue(pattern, true).toString(), Qt::CaseInsensitive) != 0)
            patterns << upper;
    }
    QString result;
    for (int c : visibleColumns()) {
        for (const QString& p : patterns) {
            const QString value = m_filterMode == ddfmEndsWith ? QStringLiteral("'%") + p + u'\''
                                                               : u'\'' + p + QStringLiteral("%'");
            QString term = listColKey(c) + QStringLiteral(" Like ") + value;
            if (!m_filter.isEmpty())
                term = u'(' + m_filter + QStringLiteral(" AND ") + term + u')';
            if (!result.isEmpty())
                result += QStringLiteral(" OR ");
            result += term;
        }
    }
    return result.isEmpty() ? m_filter : result;
}

void ZqDropdown::optimizeFilterColumns()
{
    for (int c : visibleColumns()) {
        try {
            ado::Field& f = m_rsList->Fields(listColKey(c));
            // In ADO, Optimize builds a local index on the field; it is read first so that further
            // keystrokes do not set it again.
            if (!f.Properties(QStringLiteral("Optimize")).toBool())
                f.setProperties(QStringLiteral("Optimize"), true);
        } catch (const LdxError&) {
            // a column without a field of its own has no index
        }
    }
}

void ZqDropdown::ApplyFilterText(const QString& typed)
{
    if (!m_rsBound || !m_rsList)
        return;
    if (!typed.isEmpty())
        optimizeFilterColumns();
    const QString target = BuildFilterText(typed);
    const QVariant current = m_rsList->Filter();
    // A recordset without a filter reports 0, which is turned into an empty string here so that it
    // compares equal to an empty target.
    const QString currentText = (!current.isValid() || current.isNull() || current.toString() == u"0")
                                    ? QString()
                                    : current.toString();
    // Setting a filter walks the rows and moves the position, so a text that leads to the same
    // filter, such as a lone wildcard, stops here.
    if (currentText == target)
        return;
    FlexGrid* g = grid();
    g->setRedraw(false);
    try {
        m_rsList->setFilter(target.isEmpty() ? QVariant(0) : QVariant(target));
    } catch (const LdxError&) {
        // A pattern the recordset refuses (a wildcard inside the text):
        // the list falls back to the base filter.
        m_rsList->setFilter(m_filter.isEmpty() ? QVariant(0) : QVariant(m_filter));
    }
    SyncListPosition();
    // The row that was current may have been filtered out; the first data row then takes its
    // place, so that Enter has a row to commit.
    if (ListCount() > 0 && !g->currentIndex().isValid())
        g->setRow(g->fixedRows());
    g->setRedraw(true);
}

// Puts the k-th visible column first and adds up to two other visible ones, in column order, to
// break ties. With A, B, C and D visible, k = 2 gives C, A, B and k = 0 gives A, B, C. A k beyond
// the visible columns gives an empty text.
QString ZqDropdown::SortText(int k) const
{
    QStringList keys;
    QString first;
    int n = 0;
    for (int c = std::max(FirstVisibleColumn(), 0); c < listCols(); ++c) {
        if (listColHidden(c))
            continue;
        if (n++ == k)
            first = listColKey(c);
        else if (keys.size() < 2)
            keys << listColKey(c);
    }
    if (first.isEmpty())
        return {};
    keys.prepend(first);
    return keys.join(QStringLiteral(", "));
}

void ZqDropdown::SortByHeader(int k)
{
    if (!m_rsBound) {
        // Without a bound list there is nothing to sort yet, but the header still marks the chosen
        // column.
        m_header->setSortedColIndex(k);
        return;
    }
    const QString sort = SortText(k);
    if (sort.isEmpty())
        return;
    // A list already in this order (a row source sorted so before) is not
    // sorted again, but its header still names the column.
    if (m_rsList->Sort() != sort) {
        m_rsList->setSort(sort);
        SyncListPosition();
    }
    m_header->setSortedColIndex(k);
    int n = 0;
    for (int c = std::max(FirstVisibleColumn(), 0); c < listCols(); ++c)
        if (!listColHidden(c) && n++ == k)
            m_cursorCol = c;
    if (hasGrid() && m_grid->currentIndex().isValid() && m_grid->col() != m_cursorCol)
        m_grid->setCol(m_cursorCol);
}

// --- grid handlers -----------------------------------------------------------------------------------

void ZqDropdown::gridKeyDown(int& key, int shift)
{
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && shift == 4) { // Alt alone
        CommitListSelection(ddcrChangedByUser);
        DropdownHide();
        // Setting key to 0 keeps the grid from handling a key that has been dealt with here.
        key = 0;
        return;
    }
    // With text in the filter box these keys do not clear the selection; they do so only when the
    // box is empty or absent and null is allowed.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && m_allowNull && (!m_filterBox || m_filterBox->text().isEmpty())) {
        clearGridRow();
        CommitListSelection(ddcrChangedByUser);
        key = 0;
        return;
    }
    // Also drops the keys that would move the row, so a read-only list keeps its row on the
    // current value.
    if (!m_enabled || m_readOnly)
        key = 0;
}

void ZqDropdown::gridClicked()
{
    if (!m_enabled || m_readOnly)
        return;
    CommitListSelection(ddcrChangedByUser);
    DropdownHide();
}

void ZqDropdown::gridMouseMoved(int button, int shift, int x, int y)
{
    if (!m_enabled || m_readOnly)
        return;
    const QVariant state = QVariantList{button, shift, x, y};
    // A move event that repeats the last buttons and position is dropped; otherwise a mouse
    // resting over the list would pull the row back after the arrow keys had moved it.
    if (state == m_lastMouse)
        return;
    m_lastMouse = state;
    const int r = m_grid->mouseRow();
    if (r >= m_grid->fixedRows() && ListCount() > 0 && r != m_grid->row())
        m_grid->setRow(r);
}

void ZqDropdown::gridBeforeRowColChange(int, int, int newRow, int newCol, bool& cancel)
{
    keepCursorColumn(newRow, newCol, m_enabled && !m_readOnly, cancel);
}

void ZqDropdown::gridFilterData(int, int col, QString& value, int direction, bool& changed)
{
    formatListText(*m_grid, col, value, direction, changed);
}

void ZqDropdown::formatListText(const FlexGrid& g, int col, QString& value, int direction, bool& changed) const
{
    // Only text on its way to the display is formatted; values in the other direction stay as they
    // are.
    if (direction != FlexGrid::ToDisplay)
        return;
    if (col >= 0 && col < g.cols()) {
        // The formats are stored by field position, so the column is matched through its key. This
        // also holds for the shared measuring grid, whose columns need not be numbered like the
        // list's.
        const int field = m_rsList ? m_rsList->Fields().indexOf(g.colKey(col)) : -1;
        if (field >= 0 && field < m_colFormats.size() && !m_colFormats[field].isEmpty()) {
            value = vbFormat(value, m_colFormats[field]);
            changed = true;
        }
    }
}

// --- the closed box ---------------------------------------------------------------------------------

void ZqDropdown::placeButton()
{
    if (m_buttonStyle == ddbsButtonRightAligned)
        m_button->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
    else if (m_buttonStyle == ddbsButtonLeftAligned)
        m_button->setGeometry(0, 0, kButtonWidth, height());
}

void ZqDropdown::resizeEvent(QResizeEvent*)
{
    placeButton();
}

void ZqDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The text area lies inside the border and stops short of the button. At a width of 160 with
    // the button on the right, the button covers 143 to 159 and the area ends at 141.
    QRect area(1, 1, width() - 2, height() - 2);
    if (m_buttonStyle == ddbsButtonLeftAligned)
        area.setLeft(kButtonWidth + 1);
    else if (m_buttonStyle == ddbsButtonRightAligned)
        area.setRight(width() - kButtonWidth - 2);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // While the list is open, the highlight belongs to its row, so the box is drawn in its plain
    // colours even though m_hasFocus is still true.
    const bool focused = m_hasFocus && !m_open;
    const QColor back = focused ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base);
    const QColor fore = focused ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text);
    p.fillRect(area, back);
    p.setPen(fore);
    const bool selected = !BoundValue().isNull() && BoundValue().isValid();
    const int first = FirstVisibleColumn();
    QString text = Text();
    if (selected && first >= 0 && first < m_colFormats.size() && !m_colFormats[first].isEmpty())
        text = vbFormat(text, m_colFormats[first]);
    QRect firstCell = area.adjusted(1, 0, 0, 0);
    // A second cell: the bound column when visible and not the first, else
    // the first visible column after it.
    int second = -1;
    const int bound = BoundColumnIndex();
    if (selected && bound >= 0) {
        if (!listColHidden(bound) && bound != first)
            second = bound;
        else
            for (int c = bound + 1; c < listCols(); ++c)
                if (!listColHidden(c)) {
                    second = c;
                    break;
                }
        // With a hidden bound column 0 and a first visible column 1, the search ends on column 1
        // again; the box then shows one cell instead of the same text twice.
        if (second == first)
            second = -1;
    }
    const QFontMetrics fm(font());
    if (second >= 0) {
        QString t2 = NullToString(ColValue(QString::number(second)));
        if (second < m_colFormats.size() && !m_colFormats[second].isEmpty())
            t2 = vbFormat(t2, m_colFormats[second]);
        QRect cell2;
        if (second == bound) {
            // A visible bound column sits at the right edge in its full list width, and the first
            // cell's text is shortened to what remains.
            const int w2 = listColWidth(second);
            cell2 = QRect(area.right() - w2, area.top(), w2, area.height());
            firstCell.setRight(cell2.left() - 1);
            p.drawText(cell2.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, t2);
            p.drawText(firstCell, Qt::AlignVCenter | Qt::AlignLeft,
                       FitTextWithEllipsis(font(), text, firstCell.width()));
        } else {
            // Here the second cell starts where the first column ends in the list, so the closed
            // box lines up with the open rows. If a right-hand button leaves no room past that
            // point, the second text is not drawn.
            const int x = area.left() + listColWidth(first);
            cell2 = QRect(x, area.top(), area.right() - x, area.height());
            firstCell.setRight(x - 1);
            p.drawText(firstCell, Qt::AlignVCenter | Qt::AlignLeft, text);
            if (!(m_buttonStyle == ddbsButtonRightAligned && x >= area.right()))
                p.drawText(cell2, Qt::AlignVCenter | Qt::AlignLeft, FitTextWithEllipsis(font(), t2, cell2.width()));
        }
    } else {
        p.drawText(firstCell, Qt::AlignVCenter | Qt::AlignLeft, FitTextWithEllipsis(font(), text, firstCell.width()));
    }
    Q_UNUSED(fm);
    if (focused) {
        p.setPen(QPen(fore, 1, Qt::DotLine));
        p.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

// --- keys and mouse on the control -----------------------------------------------------------------------

void ZqDropdown::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        if (m_open)
            DropdownHide();
        return;
    }
    // While the list is open its own widgets handle the keys, so the box changes nothing itself.
    if (m_open || !m_enabled || m_readOnly)
        return;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        DropdownShow();
        return;
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Puts the grid on the row of the current value first, so that the comparison below can
        // tell whether Home or End changes anything. The list does not open for this.
        SyncListPosition();
        if (ListCount() == 0)
            return;
        FlexGrid* g = grid();
        const int target = key == Qt::Key_Home ? g->fixedRows() : g->rows() - 1;
        // Without a current row, row() may happen to equal the target, so the index is tested too;
        // otherwise Home on an empty selection might choose nothing.
        if (target != g->row() || !g->currentIndex().isValid()) {
            g->setRow(target);
            CommitListSelection(ddcrChangedByUser);
        }
        return;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (m_allowNull)
            SetGridFromValue(QVariant(), ddcrChangedByUser);
        return;
    default:
        break;
    }
    const QString t = event->text();
    // A character outside the BMP comes as a surrogate pair.
    if (!t.isEmpty() && QChar::isPrint(t.toUcs4().value(0))) {
        DropdownShow();
        // DropdownShow may have refused to open, and the character then has nowhere to go.
        if (!m_open)
            return;
        if (m_allowFilter) {
            filterBox()->setFocus();
            // Inserting fires textChanged, so the list is already filtered by the key that opened
            // it.
            filterBox()->insert(t);
        } else {
            for (const QChar ch : t)
                grid()->typeAhead(ch);
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZqDropdown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DropdownShow();
}

void ZqDropdown::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends a press before a double click: that press has opened a closed list, and the double
    // click closes it again.
    if (m_open)
        DropdownHide();
    else
        DropdownShow();
}

void ZqDropdown::focusInEvent(QFocusEvent*)
{
    m_hasFocus = true;
    update();
}

void ZqDropdown::focusOutEvent(QFocusEvent*)
{
    // Focus moving into the open list keeps it open.
    if (m_open && QApplication::focusWidget() && insideList(QApplication::focusWidget()))
        return;
    // Cleared before the list closes; DropdownHide would otherwise take the focus back from the
    // widget the user moved to.
    m_hasFocus = false;
    if (m_open)
        DropdownHide();
    update();
}
