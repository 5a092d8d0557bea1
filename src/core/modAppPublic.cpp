/*
 * Carries the application-wide window services (opening, finding, placing and closing forms), the
 * message box, command line and server name lookups, and the per-user settings in the registry.
 * Much of it goes through the MDI area handed to SetMdiArea; until that is set, the list of loaded
 * forms is empty and ShowForm treats a form as a top-level window. A form put into the area is
 * wrapped in a QMdiSubWindow, so the helpers take care to ask either the form or its frame.
 * PositionControl and the stored window positions work in twips while Qt geometry is in pixels,
 * with toPixels and toTwips converting between them.
 */
#include "core/modAppPublic.h"

#include "core/modRegFunctions.h"
#include "core/modSession.h"
#include "core/modTraceHook.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/ado/Connection.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"
#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <optional>

namespace modAppPublic {

namespace {

using Twips::TwipsPerPixel;
constexpr int GapPixels = 8;
constexpr int ButtonHeightPixels = 25;
constexpr int SalesOrderLimit = 10;
// Dynamic property that marks a form loaded by ShowForm while there is no MDI area; with an area,
// the sub-window around the form is the mark.
const char* const LoadedMark = "ldxLoadedByShowForm";

// The QPointer turns null when the area is destroyed, so a test of area() stays meaningful while
// the main window is being torn down.
QPointer<QMdiArea>& area()
{
    static QPointer<QMdiArea> a;
    return a;
}

// Halves go to the even number in the default rounding mode: 2.5 pixels become 2, 3.5 become 4.
int toPixels(double twips) { return int(std::nearbyint(twips / TwipsPerPixel)); }
int toTwips(int pixels) { return pixels * TwipsPerPixel; }

// Null for a null form, for a form that is not wrapped, and for one wrapped in a sub-window of
// some other area.
QMdiSubWindow* subWindowOf(const QWidget* form)
{
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    return sub && sub->mdiArea() == area() ? sub : nullptr;
}

// The main window first, then the MDI children in load order.
QList<QWidget*> loadedForms()
{
    QList<QWidget*> forms;
    if (!area())
        return forms;
    // CascadeChildForm relies on the main window being at index 0 and on the newest child being
    // last.
    forms.append(area()->window());
    for (QMdiSubWindow* sub : area()->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            forms.append(sub->widget());
    return forms;
}

// The widget that carries the window's frame: its MDI sub-window, or itself.
QWidget* frameOf(QWidget* form)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        return sub;
    return form;
}

// For a child this asks whether it would show together with its window, so the answer does not
// depend on the main window being on screen yet.
bool formVisible(const QWidget* form)
{
    if (form->isWindow())
        return form->isVisible();
    // A minimised MDI child hides its widget but is still a visible window.
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(form->parentWidget()))
        return sub->isVisibleTo(sub->window()) && (sub->isMinimized() || !form->isHidden());
    return form->isVisibleTo(form->window());
}

// 0 normal, 1 minimised, 2 maximised.
int formState(QWidget* form)
{
    const Qt::WindowStates s = frameOf(form)->windowState();
    // Tested first because a minimised window may keep its maximised flag; such a window counts as
    // minimised.
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

// Both flags are cleared first, so 0 or an unknown value gives a normal window, while unrelated
// flags such as full screen stay as they are.
void setFormState(QWidget* form, int state)
{
    QWidget* f = frameOf(form);
    Qt::WindowStates s = f->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1)
        s |= Qt::WindowMinimized;
    else if (state == 2)
        s |= Qt::WindowMaximized;
    f->setWindowState(s);
}

// Outer rectangle in pixels: an MDI child's frame; for a top-level window the
// frame's position with the client size, since the window manager's frame is
// only known once a window is shown.
QRect outerRect(QWidget* form)
{
    QWidget* f = frameOf(form);
    return f->isWindow() ? QRect(f->frameGeometry().topLeft(), f->size()) : f->geometry();
}

// Counterpart of outerRect: a top-level window takes the position for its frame but the size for
// its client area, so a rectangle read there can be given back without the window growing by its
// frame.
void moveOuter(QWidget* form, const QRect& r)
{
    QWidget* f = frameOf(form);
    if (!f->isWindow()) {
        f->setGeometry(r);
        return;
    }
    f->move(r.topLeft());
    f->resize(r.size());
}

// Decides which of the two layouts RestoreWindowPosition and SaveWindowPosition use: with a
// position, or with a size only.
bool isMdiParent(const QWidget* form)
{
    if (qobject_cast<const QMdiArea*>(form))
        return true;
    if (auto* main = qobject_cast<const QMainWindow*>(form))
        return qobject_cast<QMdiArea*>(main->centralWidget()) != nullptr;
    return false;
}

QScreen* screenOf(QWidget* form)
{
    QScreen* s = frameOf(form)->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

// Number 0 stands for an exception that has none; ShowMessage then shows the description alone.
void reportLoadFailure(QWidget* form, int number, const QString& description)
{
    ShowMessage(QStringLiteral("The window %1 could not be opened.").arg(FormName(form)), MessageRoutine::Exclamation,
                QString(), number, description.isEmpty() ? QStringLiteral("Unknown error") : description);
}

// Sets a property of one of the program's own controls by name.
void setOwnProperty(QWidget* control, const char* name, const QVariant& value)
{
    // The lookup is case-sensitive, so QWidget's own "enabled" does not answer to "Enabled". A
    // control that declares the property itself gets the value; otherwise only the two names below
    // have a substitute, and other names have no effect.
    const int index = control->metaObject()->indexOfProperty(name);
    if (index >= 0) {
        control->metaObject()->property(index).write(control, value);
        return;
    }
    const QByteArray n(name);
    if (n == "Enabled")
        control->setEnabled(value.toBool());
    else if (n == "TabStop")
        control->setFocusPolicy(value.toBool() ? Qt::StrongFocus : Qt::NoFocus);
}

} // namespace

QString ProgramTitle() { return QStringLiteral("QLA-LDX"); }

void SetMdiArea(QMdiArea* mdiArea) { area() = mdiArea; }
QMdiArea* MdiArea() { return area(); }

// The object name wins over the type name. The form searches and WindowKey build on this result,
// so a changed object name also moves the place where the window's position is stored.
QString FormName(const QWidget* form)
{
    if (!form)
        return {};
    return form->objectName().isEmpty() ? modPublic::TypeName(form) : form->objectName();
}

// While the main window is active, its active MDI child stands in for it; a dialog or other
// separate window is returned itself. Null when no window of the program is active.
QWidget* ActiveForm()
{
    QWidget* top = QApplication::activeWindow();
    if (top && area() && top == area()->window())
        if (QMdiSubWindow* sub = area()->activeSubWindow(); sub && sub->widget())
            return sub->widget();
    return top;
}

int ShowMessage(const QString& Prompt, int Style, const QString& Title, int ErrNumber, const QString& ErrText)
{
    QWidget* active = ActiveForm();
    QString title = Title;
    QString windowName;
    // With a title from the caller, windowName stays empty and the trace entry below starts with
    // an empty field.
    if (title.trimmed().isEmpty()) {
        title = ProgramTitle();
        if (active) {
            windowName = FormName(active);
            if (windowName != QLatin1String("frmPrint") && windowName != QLatin1String("frmMDI")
                && windowName != QLatin1String("frmPrintForm"))
                title += QStringLiteral(" - ") + active->windowTitle();
        }
    }
    QString prompt = Prompt;
    const bool hasText = !ErrText.trimmed().isEmpty();
    // Number 438 with the text "No member" adds "Error '438' : No member"; number 0 with that text
    // adds the text alone, and 438 without a text ends after the number.
    if (ErrNumber > 0 || hasText) {
        prompt += QStringLiteral("\r\n\r\n");
        if (ErrNumber > 0)
            prompt += QStringLiteral("Error '%1'").arg(ErrNumber) + (hasText ? QStringLiteral(" : ") : QString());
        prompt += ErrText;
    }
    // Traced ahead of the box, with line breaks turned into "::" so that the entry stays on one
    // line.
    modTraceHook::Trace(windowName + QStringLiteral("\tMsgBox\t\"") + title + QStringLiteral("\"\t\"")
                        + QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("::")) + u'"');
    return MessageRoutine::show({prompt, Style, title, active ? active->window() : nullptr});
}

// Loads a form on its first call and brings it to the front on later ones. Loading comes before
// the form enters the area or gets its mark, so after a refused or failed load the next call tries
// again.
void ShowForm(QWidget* form)
{
    if (!form) {
        ShowMessage(QStringLiteral("Nothing has been allocated to this menu!"), MessageRoutine::Exclamation);
        return;
    }
    QMdiSubWindow* sub = subWindowOf(form);
    const bool loaded = sub || (!area() && form->property(LoadedMark).toBool());
    if (!loaded) {
        try {
            // False from LoadForm means the form declined to open: the mouse pointer is set back
            // and nothing is shown or reported. A form that is no LoadableForm skips this step.
            if (auto* loadable = dynamic_cast<LoadableForm*>(form); loadable && !loadable->LoadForm()) {
                if (clsPublic* pub = GetSharedPublic())
                    pub->SetMousePointer(mpNormal);
                return;
            }
        } catch (const LdxError& e) {
            reportLoadFailure(form, e.number(), e.description());
            return;
        } catch (const std::exception& e) {
            reportLoadFailure(form, 0, QString::fromLocal8Bit(e.what()));
            return;
        }
        if (area()) {
            // The area wraps the form in a new sub-window and makes that its parent, which is how
            // subWindowOf recognises it from now on.
            sub = area()->addSubWindow(form);
        } else {
            form->setProperty(LoadedMark, true);
        }
    }
    if (formVisible(form)) {
        QWidget* frame = frameOf(form);
        // Only a minimised window is restored; a maximised one keeps its state when it comes to
        // the front.
        if (formState(form) == 1)
            frame->showNormal();
        if (sub)
            area()->setActiveSubWindow(sub);
        frame->raise();
        frame->activateWindow();
        return;
    }
    if (sub) {
        // A child takes the main window's icon unless an icon was set on it or on its frame.
        if (!form->testAttribute(Qt::WA_SetWindowIcon) && !sub->testAttribute(Qt::WA_SetWindowIcon))
            sub->setWindowIcon(area()->window()->windowIcon());
        // Placed while still hidden, so that it does not appear in one spot and then jump.
        CascadeChildForm(form);
        sub->show();
    }
    form->show();
}

// Puts a child one step down and to the right of the newest visible child in normal state. Does
// nothing for a form outside the area.
void CascadeChildForm(QWidget* form)
{
    QMdiSubWindow* sub = subWindowOf(form);
    if (!sub)
        return;
    const QList<QWidget*> forms = loadedForms();
    QWidget* anchor = nullptr;
    // Newest first; the main window (the oldest) is never the anchor.
    for (qsizetype i = forms.size() - 1; i >= 1 && !anchor; --i) {
        QWidget* f = forms[i];
        if (f != form && formVisible(f) && formState(f) == 0)
            anchor = f;
    }
    // With no other normal child to step from, the cascade starts at the top left corner.
    if (!anchor) {
        sub->move(0, 0);
        return;
    }
    QWidget* anchorFrame = frameOf(anchor);
    // The frame's extra height, mostly the title bar, is the step, which keeps the older title
    // readable: a 430 high frame around a 400 high form gives 30, so a frame at (60, 60) puts the
    // new one at (90, 90).
    const int step = anchorFrame->height() - anchor->height();
    int left = anchorFrame->x() + step;
    int top = anchorFrame->y() + step;
    const QSize inner = area()->viewport()->size();
    // Each axis is checked by itself. In an area 1000 wide, left 90 and width 950 would reach
    // 1040, so left returns to 0 while top may keep its offset.
    if (left < 0 || left + sub->width() > inner.width())
        left = 0;
    if (top < 0 || top + sub->height() > inner.height())
        top = 0;
    sub->move(left, top);
}

// The first match in load order wins, and form is written only when there is one.
bool FindLoadedForm(const QString& FormName_, QWidget*& form)
{
    for (QWidget* f : loadedForms())
        if (FormName(f).compare(FormName_, Qt::CaseInsensitive) == 0) {
            form = f;
            return true;
        }
    return false;
}

// Searches separate top-level windows as well. The first window of that name decides: when it is
// hidden, the answer is false and form stays untouched.
bool FindVisibleForm(const QString& FormName_, QWidget*& form)
{
    for (QWidget* f : LoadedWindows())
        if (FormName(f).compare(FormName_, Qt::CaseInsensitive) == 0) {
            if (!formVisible(f))
                return false;
            form = f;
            return true;
        }
    return false;
}

QList<QWidget*> LoadedWindows()
{
    QList<QWidget*> windows = loadedForms();
    // Before the area is set, the session's main window does not count as loaded and is left out;
    // afterwards loadedForms already lists it.
    QWidget* unloadedMain = area() ? nullptr : modSession::MainWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        // Menus, tooltips and other pop-ups are top-level widgets to Qt too, so the window type
        // sorts them out.
        const bool window = type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool
                            || type == Qt::SplashScreen;
        if (window && w != unloadedMain && !windows.contains(w) && !w->testAttribute(Qt::WA_DontShowOnScreen))
            windows.append(w);
    }
    return windows;
}

// Closes and destroys the form, which must not be null. False means that the close was refused and
// the form lives on.
bool UnloadForm(QWidget* form)
{
    // Closing may already delete a widget, and deleting the sub-window deletes the form inside it.
    // The guarded pointers turn null in both cases, so nothing is deleted twice.
    QPointer<QWidget> guard(form);
    QMdiSubWindow* sub = subWindowOf(form);
    QPointer<QWidget> frame = sub ? static_cast<QWidget*>(sub) : form;
    if (!frame->close())
        return false;
    delete frame.data();
    if (guard && guard != frame)
        delete guard.data();
    return true;
}

namespace {
// Optional, so that an override with an empty command line differs from no override.
std::optional<QString>& commandLineOverride()
{
    static std::optional<QString> c;
    return c;
}
} // namespace

QString CommandLine()
{
    if (commandLineOverride())
        return *commandLineOverride();
    const QStringList args = QCoreApplication::arguments();
    // The program's own path is dropped and the rest joined with single blanks; an argument that
    // contains a blank can no longer be told from two arguments.
    return args.mid(1).join(u' ');
}

void SetCommandLine(const QString& commandLine) { commandLineOverride() = commandLine; }
void ResetCommandLine() { commandLineOverride().reset(); }

// Returns the word after the name: for "/S main /U me" and the name "/S" it is "main". A blank
// name gives an empty string, not the default.
QString GetCommandLineArg(const QString& Name, const QString& Default)
{
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return QString();
    // The blank belongs to the search key, so a name at the very end of the line, with nothing
    // after it, yields the default.
    const QString key = name + u' ';
    const QString line = CommandLine();
    const qsizetype at = line.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return Default;
    const QString rest = line.mid(at + key.size()).trimmed();
    const qsizetype blank = rest.indexOf(u' ');
    return blank < 0 ? rest : rest.left(blank);
}

// Takes the data source from the shared connection's string: "Data Source=main;" gives "main",
// while a descriptor containing "(HOST=db1)" gives "db1". Empty without a connection or a data
// source.
QString GetServerName()
{
    ado::Connection* cn = modDatabase::GetSharedConnection();
    if (!cn)
        return QString();
    const QString text = cn->ConnectionString();
    static const QString source = QStringLiteral("Data Source=");
    const qsizetype at = text.indexOf(source);
    if (at < 0)
        return QString();
    const qsizetype start = at + source.size();
    // Without a closing semicolon the value runs to the end of the string; the host and its
    // bracket are treated alike below.
    const qsizetype end = text.indexOf(u';', start);
    const QString value = end < 0 ? text.mid(start) : text.mid(start, end - start);
    static const QString host = QStringLiteral("(HOST=");
    const qsizetype h = value.indexOf(host);
    if (h < 0)
        return value;
    const qsizetype hostStart = h + host.size();
    const qsizetype close = value.indexOf(u')', hostStart);
    return close < 0 ? value.mid(hostStart) : value.mid(hostStart, close - hostStart);
}

// A form lacking the property reads as an empty order number, so callers should pass a real number
// to get a meaningful match.
bool FindSalesOrderForm(const QString& OrderNumber, QWidget*& form)
{
    for (QWidget* f : loadedForms())
        if (FormName(f).compare(QLatin1String("frmSalesOrders"), Qt::CaseInsensitive) == 0
            && f->property("OrderNumber").toString() == OrderNumber) {
            form = f;
            return true;
        }
    return false;
}

// Only the sales order form is limited. Minimised forms count too: with nine open the answer is
// false, with ten the user gets the message and the answer is true.
bool TooManyFormsOpen(const QString& FormName_)
{
    if (FormName_ != QLatin1String("frmSalesOrders"))
        return false;
    int count = 0;
    for (QWidget* f : loadedForms())
        if (formVisible(f) && FormName(f) == FormName_)
            ++count;
    if (count < SalesOrderLimit)
        return false;
    ShowMessage(QStringLiteral("Maximum number of ") + QStringLiteral("Sales Orders")
                    + QStringLiteral(" forms already open.") + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("Please close one of the existing forms before trying again."),
                MessageRoutine::Exclamation);
    return true;
}

void EnableControl(QWidget* control, bool Enable, bool ForceDisable)
{
    const QString type = modPublic::TypeName(control);
    const bool prodCode = type == QLatin1String("LDXProdCode");
    if (!prodCode && type != QLatin1String("ZqDropdown")) {
        // The library knows every other type the same way.
        modPublic::EnableControl(control, Enable, ForceDisable);
        return;
    }
    // A forced disable leaves the tab stop alone, since a disabled widget takes no focus anyway.
    if (!ForceDisable)
        setOwnProperty(control, "TabStop", Enable);
    if (prodCode) {
        constexpr uint Window = 0x80000005u, WindowText = 0x80000008u, ButtonFace = 0x8000000Fu,
                       GrayText = 0x80000011u, ButtonText = 0x80000012u;
        setOwnProperty(control, "BackColor", Enable ? Window : ButtonFace);
        // Disabled text is greyed only when forced; a merely locked control keeps the readable
        // button text colour.
        setOwnProperty(control, "ForeColor", Enable ? WindowText : (ForceDisable ? GrayText : ButtonText));
        setOwnProperty(control, "Locked", !Enable);
    } else {
        setOwnProperty(control, "ReadOnly", !Enable);
    }
    // Without ForceDisable the control stays enabled to Qt and is only locked or read-only, set
    // just above.
    setOwnProperty(control, "Enabled", Enable || !ForceDisable);
}

// Edges are in twips, and -1 means that the edge is not given. Two edges stretch the control
// between them, one edge aligns it at its present size, and without either it goes to 0 on that
// axis.
void PositionControl(QWidget* control, int Left, int Top, int Right, int Bottom, bool LeftGap, bool TopGap,
                     bool RightGap, bool BottomGap)
{
    struct Axis {
        int start, end;
        bool startGap, endGap;
        int gap, size;
    };
    auto place = [](const Axis& a, int& pos, int& size) {
        // A gap counts only beside an edge that is given.
        const int g1 = a.start != -1 && a.startGap ? a.gap : 0;
        const int g2 = a.end != -1 && a.endGap ? a.gap : 0;
        pos = 0;
        if (a.start != -1)
            pos = a.start + g1;
        else if (a.end != -1)
            pos = a.end - (a.size + g2);
        // With a gap of 100 on both sides, start 100 and end 1000 give position 200 and size 700.
        // With the end alone and a size of 300, the position is 1000 - (300 + 100) = 600.
        size = a.start != -1 && a.end != -1 ? a.end - g2 - pos : a.size;
    };
    const QRect g = control->geometry();
    int x, w, y, h;
    place({Left, Right, LeftGap, RightGap, int(std::lround(GetGapX())), toTwips(g.width())}, x, w);
    place({Top, Bottom, TopGap, BottomGap, int(std::lround(GetGapY())), toTwips(g.height())}, y, h);
    control->setGeometry(toPixels(x), toPixels(y), toPixels(w), toPixels(h));
}

float GetGapX() { return float(GapPixels * TwipsPerPixel); }
float GetGapY() { return float(GapPixels * TwipsPerPixel); }
float GetButtonHeight() { return float(ButtonHeightPixels * TwipsPerPixel); }
int GetEdgeWidth() { return modPublic::GetEdgeWidth(); }
int GetEdgeHeight() { return modPublic::GetEdgeHeight(); }
int GetVScrollWidth() { return modPublic::GetVScrollWidth(); }
// Qt has one extent for both directions: the width of a vertical bar and the height of a
// horizontal one.
int GetHScrollHeight() { return toTwips(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)); }

int GetTextWidthTwips(const QFont& font, const QString& Text)
{
    // The advance rather than the inked bounds, so trailing blanks count.
    return toTwips(QFontMetrics(font).horizontalAdvance(Text));
}

// --- Per-user settings ------------------------------------------------------

using namespace modRegFunctions;

QString ProgramKey(const QString& title) { return QStringLiteral("SOFTWARE\\Zq Zezaziv\\") + title; }

// The first three characters of the form's name are cut off: "frmSalesOrders" is stored under
// "SalesOrders".
QString WindowKey(const QWidget* form, const QString& title)
{
    return ProgramKey(title) + u'\\' + FormName(form).mid(3);
}

void RestoreWindowPosition(QWidget* form, const QString& title)
{
    RegKey key;
    OpenRegKey(Registry::Root::CurrentUser, WindowKey(form, title), KEY_READ, key);
    const std::optional<int32_t> state = ReadRegDword(key, QStringLiteral("State"));
    // Measured before anything moves the window, as it supplies the fallback and minimum sizes
    // below.
    const QRect current = outerRect(form);
    if (isMdiParent(form)) {
        const std::optional<int32_t> left = ReadRegDword(key, QStringLiteral("Left"));
        const std::optional<int32_t> top = ReadRegDword(key, QStringLiteral("Top"));
        // A missing Top, or one of these two particular values, counts as no stored position.
        if (!top || left.value_or(0) == 105 || *top == -180) {
            // Centred at four fifths of the screen.
            const QSize screen = screenOf(form)->geometry().size();
            const double sw = toTwips(screen.width()), sh = toTwips(screen.height());
            const double w = sw * 4 / 5, h = sh * 4 / 5;
            // On a screen 1920 pixels wide the window becomes 1536 wide and starts at (1920 -
            // 1536) / 2 = 192.
            const int x = int(std::nearbyint(sw - w)) / 2, y = int(std::nearbyint(sh - h)) / 2;
            moveOuter(form, QRect(toPixels(x), toPixels(y), toPixels(w), toPixels(h)));
            // Without a stored state the main window starts maximised. The geometry is set first,
            // so that restoring it later leads back to the centred size.
            setFormState(form, state.value_or(2));
        } else {
            const std::optional<int32_t> width = ReadRegDword(key, QStringLiteral("Width"));
            const std::optional<int32_t> height = ReadRegDword(key, QStringLiteral("Height"));
            // A size that was never stored keeps the window's own.
            moveOuter(form, QRect(toPixels(left.value_or(0)), toPixels(*top),
                                  width ? toPixels(*width) : current.width(),
                                  height ? toPixels(*height) : current.height()));
            setFormState(form, state.value_or(0));
        }
        return;
    }
    // Other windows restore their size only. Height is looked up only when a width is stored;
    // otherwise both stay 0 and the present size wins.
    int width = 0, height = 0;
    if (const auto w = ReadRegDword(key, QStringLiteral("Width"))) {
        width = *w;
        height = ReadRegDword(key, QStringLiteral("Height")).value_or(0);
    }
    // Never smaller than the design size.
    width = std::max(width, toTwips(current.width()));
    height = std::max(height, toTwips(current.height()));
    // The position is left as it is, because none is stored for these windows; ShowForm cascades
    // the children.
    moveOuter(form, QRect(current.left(), current.top(), toPixels(width), toPixels(height)));
    setFormState(form, state.value_or(0));
}

// Hidden and minimised windows write nothing, so the values of an earlier save remain.
void SaveWindowPosition(QWidget* form, const QString& title)
{
    if (!formVisible(form))
        return;
    const int state = formState(form);
    if (state == 1)
        return;
    RegKey key;
    OpenOrCreateRegKey(Registry::Root::CurrentUser, WindowKey(form, title), KEY_ALL_ACCESS_USED, key);
    SetRegDword(key, QStringLiteral("State"), state);
    // A maximised window stores its state alone. The last normal position and size stay in the
    // registry and are not overwritten with the full-screen measures.
    if (state != 0)
        return;
    const QRect r = outerRect(form);
    // Must match the branch in RestoreWindowPosition, which reads Left and Top only for an MDI
    // parent.
    if (isMdiParent(form)) {
        SetRegDword(key, QStringLiteral("Left"), toTwips(r.left()));
        SetRegDword(key, QStringLiteral("Top"), toTwips(r.top()));
    }
    SetRegDword(key, QStringLiteral("Width"), toTwips(r.width()));
    SetRegDword(key, QStringLiteral("Height"), toTwips(r.height()));
}

// Printer and tray lie directly under the program's key, so one choice serves all windows of the
// user.
QString GetLastPrinter()
{
    RegKey key;
    OpenRegKey(Registry::Root::CurrentUser, ProgramKey(ProgramTitle()), KEY_ALL_ACCESS_USED, key);
    return ReadRegString(key, QStringLiteral("Printer"));
}

void SaveLastPrinter(const QString& PrinterName)
{
    RegKey key;
    OpenOrCreateRegKey(Registry::Root::CurrentUser, ProgramKey(ProgramTitle()), KEY_ALL_ACCESS_USED, key);
    SetRegString(key, QStringLiteral("Printer"), PrinterName);
}

int32_t GetLastPrintTray()
{
    RegKey key;
    OpenRegKey(Registry::Root::CurrentUser, ProgramKey(ProgramTitle()), KEY_ALL_ACCESS_USED, key);
    // A tray that was never stored reads as 0.
    return ReadRegDword(key, QStringLiteral("Print Tray Id")).value_or(0);
}

// Stored apart from the printer name: saving another printer leaves the tray id as it was.
void SaveLastPrintTray(int32_t TrayId)
{
    RegKey key;
    OpenOrCreateRegKey(Registry::Root::CurrentUser, ProgramKey(ProgramTitle()), KEY_ALL_ACCESS_USED, key);
    SetRegDword(key, QStringLiteral("Print Tray Id"), TrayId);
}

} // namespace modAppPublic
