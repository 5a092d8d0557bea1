/*
 * Gives the library's controls their common helpers and holds the references to the host's user,
 * screen and main window. Most helpers stand alone; the host references feed TraceToHost, and the
 * application's display name feeds the default title of ShowMessage. ShowOrRaise goes through
 * ShowMessage unless the shared connection of modDatabase is in a transaction, in which case it
 * throws. EnableControl sorts a control by its TypeName and then sets properties by name through
 * setByName and setColours, so one call serves both the library's own controls and plain Qt
 * widgets.
 */
#include "services/modPublic.h"

#include "services/clsZqUser.h"
#include "services/modDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/sysinfo/SysInfo.h"
#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QFrame>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace modPublic {

namespace {

using Twips::TwipsPerPixel;

// The user is kept alive by shared ownership, while the screen and main window belong to others
// and read as null once they are destroyed.
struct HostReferences {
    std::shared_ptr<clsZqUser> user;
    QPointer<QObject> screen;
    QPointer<QObject> mainWindow;
};

HostReferences& host()
{
    static HostReferences h;
    return h;
}

// OLE system colour codes the controls take for their colour properties.
constexpr uint ColWindow = 0x80000005u;
constexpr uint ColWindowText = 0x80000008u;
constexpr uint ColButtonFace = 0x8000000Fu;
constexpr uint ColGrayText = 0x80000011u;
constexpr uint ColButtonText = 0x80000012u;

QColor systemColour(uint code)
{
    // The palette is fetched on each call, so a changed application palette shows the next time a
    // control is coloured. A code without a case of its own, ColButtonText among them, gets the
    // button text colour.
    const QPalette p = QApplication::palette();
    switch (code) {
    case ColWindow:
        return p.color(QPalette::Base);
    case ColWindowText:
        return p.color(QPalette::Text);
    case ColButtonFace:
        return p.color(QPalette::Button);
    case ColGrayText:
        return p.color(QPalette::Disabled, QPalette::Text);
    default:
        return p.color(QPalette::ButtonText);
    }
}

bool hasProperty(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0;
}

// Sets a property by its name; Qt's own widgets get their equivalent.
void setByName(QWidget* w, const char* name, const QVariant& value)
{
    // A property the widget declares under exactly this name wins. The lookup is case-sensitive,
    // so Qt's own "enabled" does not answer to "Enabled" and such widgets reach the branches
    // below.
    const int index = w->metaObject()->indexOfProperty(name);
    if (index >= 0) {
        const QMetaProperty prop = w->metaObject()->property(index);
        // A QColor property needs the resolved colour; a property of another type, such as a
        // number, receives the system colour code itself.
        if (prop.metaType() == QMetaType::fromType<QColor>())
            prop.write(w, systemColour(value.toUInt()));
        else
            prop.write(w, value);
        return;
    }
    // A name without a branch here, such as "Editable", does nothing on a widget that lacks the
    // property.
    const QByteArray n(name);
    if (n == "Enabled") {
        w->setEnabled(value.toBool());
    } else if (n == "TabStop") {
        // NoFocus takes away focus by mouse click as well as by Tab.
        w->setFocusPolicy(value.toBool() ? Qt::StrongFocus : Qt::NoFocus);
    } else if (n == "Locked" || n == "ReadOnly") {
        // The order goes from the plain line edit to widgets with a readOnly property, such as
        // QPlainTextEdit, and then to the line edit inside an editable combo box. A combo box that
        // is not editable has no line edit and stays as it is.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setReadOnly(value.toBool());
        else if (hasProperty(w, "readOnly"))
            w->setProperty("readOnly", value);
        else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->setReadOnly(value.toBool());
    } else if (n == "BackColor" || n == "ForeColor") {
        QPalette p = w->palette();
        p.setColor(n == "BackColor" ? QPalette::Base : QPalette::Text, systemColour(value.toUInt()));
        w->setPalette(p);
    }
}

// The back and fore colour of a control. A control without colour
// properties gets both in one palette change, and none when it has them
// already: resolving a palette costs more than the rest of enabling it.
void setColours(QWidget* w, uint back, uint fore)
{
    const bool ownBack = hasProperty(w, "BackColor"), ownFore = hasProperty(w, "ForeColor");
    if (ownBack)
        setByName(w, "BackColor", back);
    if (ownFore)
        setByName(w, "ForeColor", fore);
    if (ownBack && ownFore)
        return;
    QPalette p = w->palette();
    bool changed = false;
    // Setting a colour without naming a group sets it for all three groups, so the first group
    // that differs settles the matter and the lambda returns. A role that is merely inherited
    // counts as different even when its colour matches, because it would otherwise follow later
    // changes of the parent's palette.
    const auto put = [&](QPalette::ColorRole role, const QColor& c) {
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            if (!p.isBrushSet(group, role) || p.color(group, role) != c) {
                p.setColor(role, c);
                changed = true;
                return;
            }
    };
    if (!ownBack)
        put(QPalette::Base, systemColour(back));
    if (!ownFore)
        put(QPalette::Text, systemColour(fore));
    if (changed)
        w->setPalette(p);
}

// The style answers in pixels and callers expect twips: a frame width of 2 pixels gives 30.
int metricTwips(QStyle::PixelMetric metric)
{
    return QApplication::style()->pixelMetric(metric) * TwipsPerPixel;
}

} // namespace

void SetHostUser(std::shared_ptr<clsZqUser> user) { host().user = std::move(user); }
void SetHostScreen(QObject* screen) { host().screen = screen; }
void SetHostMainWindow(QObject* mainWindow) { host().mainWindow = mainWindow; }
std::shared_ptr<clsZqUser> HostUser() { return host().user; }
QObject* HostScreen() { return host().screen; }
QObject* HostMainWindow() { return host().mainWindow; }

QString ProgramTitle() { return QGuiApplication::applicationDisplayName(); }

QString GetSpecialFolder(int folderCode)
{
    using SysInfo::Folder;
    Folder folder;
    switch (folderCode) {
    case 0: folder = Folder::OperatingSystem; break;
    case 1: folder = Folder::SystemPrograms; break;
    case 2: folder = Folder::Fonts; break;
    case 10: folder = Folder::Programs; break;
    case 11: folder = Folder::CommonPrograms; break;
    case 100: folder = Folder::Documents; break;
    case 110: folder = Folder::Desktop; break;
    case 150: folder = Folder::AppData; break;
    default: return {};
    }
    return SysInfo::WithTrailingSeparator(SysInfo::FolderPath(folder));
}

void TraceToHost(const QString& TraceString, float TimeTaken)
{
    QObject* window = host().mainWindow;
    if (!window)
        return;
    try {
        // The direct connection runs the host's method in this thread before invokeMethod returns,
        // which is what lets the catch below see its exceptions. The method is found at run time
        // by name and argument types; when there is none, the call returns false, and that result
        // is ignored.
        QMetaObject::invokeMethod(window, "TraceFromZqControls2", Qt::DirectConnection, Q_ARG(QString, TraceString),
                                  Q_ARG(float, TimeTaken));
    } catch (...) {
        // The host's trace failing must not disturb the control that traced.
    }
}

QString FitTextWithEllipsis(const QFont& font, const QString& Text, int MaxWidth)
{
    const QFontMetrics fm(font);
    const QString ellipsis = QStringLiteral("...");
    QString text = Text;
    bool cut = false;
    // The bare text is measured first, so a text that fits is returned without dots. After a cut
    // each attempt is measured with the dots included. Cutting ends at five characters: "abcdefgh"
    // shrinks at most to "abcde...", even if that is still wider than MaxWidth.
    int width = fm.horizontalAdvance(text);
    while (width > MaxWidth && text.size() >= 6) {
        text.chop(1);
        cut = true;
        width = fm.horizontalAdvance(text + ellipsis);
    }
    return cut ? text + ellipsis : Text;
}

QWidget* GetParentForm(QObject* object)
{
    // The search starts with the object itself and steps over parents that are not widgets.
    for (QObject* o = object; o; o = o->parent()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A window of the main window ends at its MDI frame.
        if (w && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())))
            return w;
    }
    return nullptr;
}

QString ReadLocaleInfo(int LCType, const QString& Default)
{
    using SysInfo::LocaleItem;
    LocaleItem item;
    switch (LCType) {
    case 14: item = LocaleItem::DecimalSeparator; break;
    case 15: item = LocaleItem::ThousandSeparator; break;
    case 31: item = LocaleItem::ShortDatePattern; break;
    case 4112: item = LocaleItem::NegativeNumberMode; break;
    case 1: item = LocaleItem::LanguageId; break;
    default: return Default;
    }
    const QString value = SysInfo::LocaleValue(item);
    // An item the system has no text for also gives Default, just like a code that is not in the
    // list.
    return value.isEmpty() ? Default : value;
}

void SetLineCoordinates(QObject* line, int X1, int Y1, int X2, int Y2)
{
    line->setProperty("X1", X1);
    line->setProperty("X2", X2);
    line->setProperty("Y1", Y1);
    line->setProperty("Y2", Y2);
}

// A thin window border is one pixel on every style.
int GetBorderWidth() { return TwipsPerPixel; }
int GetBorderHeight() { return TwipsPerPixel; }
int GetEdgeWidth() { return metricTwips(QStyle::PM_DefaultFrameWidth); }
int GetEdgeHeight() { return metricTwips(QStyle::PM_DefaultFrameWidth); }
int GetVScrollWidth() { return metricTwips(QStyle::PM_ScrollBarExtent); }
// Qt reports no swapped mouse buttons; the window system maps them itself.
bool MouseButtonsSwapped() { return false; }

void SetWindowBorderStyle(QWidget* window, int Style, bool Remove)
{
    // A window that is not a QFrame is left alone, since frame styles exist only there.
    auto* frame = qobject_cast<QFrame*>(window);
    if (!frame)
        return;
    if (Remove) {
        frame->setFrameStyle(QFrame::NoFrame);
    } else {
        switch (Style) {
        case 1: frame->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
        case 2: frame->setFrameStyle(QFrame::Box | QFrame::Plain); break;
        case 1001: frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); break;
        // An unknown style leaves the present frame as it is and skips the repaint.
        default: return;
        }
    }
    frame->update();
}

QString GetEnvironmentValue(const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); }

int CountOccurrences(const QString& text, const QString& find, Qt::CaseSensitivity mode)
{
    // An empty search text has to be ruled out here, because indexOf would find it at every
    // position.
    if (text.isEmpty() || find.isEmpty())
        return 0;
    int count = 0;
    // The search goes on one character after the start of the last match, not after its end. "aa"
    // in "aaaa" is therefore found at 0, 1 and 2 and counts 3.
    for (qsizetype at = text.indexOf(find, 0, mode); at >= 0; at = text.indexOf(find, at + 1, mode))
        ++count;
    return count;
}

// Only the ASCII digits 0 to 9 pass, unlike with QChar::isDigit, which accepts digits of other
// scripts too. An empty text gives true, so a caller that needs at least one digit must test for
// that itself.
bool IsAllDigits(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void ShowOrRaise(const QString& Prompt, int Style, int32_t Number, const QString& Source)
{
    const ado::Connection* cn = modDatabase::GetSharedConnection();
    // A message box waits for the user, and the transaction would stay open for all that time.
    // When raising, Style is not used; when showing, Number and Source are not.
    if (cn && cn->inTransaction())
        throw LdxError(Number, Source, Prompt);
    ShowMessage(Prompt, Style);
}

int ShowMessage(const QString& Prompt, int Style, const QString& Title, int ErrNo, const QString& ErrDesc)
{
    QWidget* active = QApplication::activeWindow();
    QString title = Title;
    // A title of blanks counts as missing. With the program title "Orders" and an active window
    // titled "Customers" the default becomes "Orders - Customers"; the three form names below keep
    // the program title alone.
    if (title.trimmed().isEmpty()) {
        title = ProgramTitle();
        if (active) {
            const QString name = active->objectName().isEmpty() ? TypeName(active) : active->objectName();
            if (name != QLatin1String("frmPrint") && name != QLatin1String("frmMDI")
                && name != QLatin1String("frmPrintForm"))
                title += QStringLiteral(" - ") + active->windowTitle();
        }
    }
    QString prompt = Prompt;
    // "Save failed" with number 5 and description "Disk full" gets a blank line and then "Error
    // '5' : Disk full". A number of zero or below is not shown, and the description then stands
    // alone.
    if (ErrNo > 0 || !ErrDesc.trimmed().isEmpty()) {
        prompt += QStringLiteral("\r\n\r\n");
        if (ErrNo > 0) {
            prompt += QStringLiteral("Error '%1'").arg(ErrNo);
            if (!ErrDesc.trimmed().isEmpty())
                prompt += QStringLiteral(" : ");
        }
        prompt += ErrDesc;
    }
    return MessageRoutine::show({prompt, Style, title, active});
}

// "ui::ZqCombo" gives "ZqCombo". The name comes from the meta-object, so a subclass declared
// without Q_OBJECT reports the name of its nearest base that has it, and EnableControl treats it
// as that base.
QString TypeName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

void EnableControl(QWidget* control, bool enable, bool forceDisable)
{
    const uint back = enable ? ColWindow : ColButtonFace;
    const uint fore = enable ? ColWindowText : (forceDisable ? ColGrayText : ColButtonText);
    // A forced call leaves the tab stop as it was, whichever way enable points.
    if (!forceDisable)
        setByName(control, "TabStop", enable);

    enum class Kind { Text, Combo, DateNumber, Number, List, Grid, Other };
    // Types are matched by their exact name, not by inheritance. A derived control with a name of
    // its own falls under Other and gets neither colours nor a lock, only the tab stop and
    // Enabled.
    const QString type = TypeName(control);
    Kind kind = Kind::Other;
    if (type == QLatin1String("TextBox") || type == QLatin1String("QLineEdit") || type == QLatin1String("QPlainTextEdit"))
        kind = Kind::Text;
    else if (type == QLatin1String("ComboBox") || type == QLatin1String("TDBCombo") || type == QLatin1String("ZqCombo")
             || type == QLatin1String("QComboBox"))
        kind = Kind::Combo;
    else if (type == QLatin1String("TDBNumber") || type == QLatin1String("TDBDate"))
        kind = Kind::DateNumber;
    else if (type == QLatin1String("ZqNumber"))
        kind = Kind::Number;
    else if (type == QLatin1String("ListView") || type == QLatin1String("QListView")
             || type == QLatin1String("QTreeView") || type == QLatin1String("QListWidget")
             || type == QLatin1String("QTreeWidget"))
        kind = Kind::List;
    else if (type == QLatin1String("VSFlexGrid") || type == QLatin1String("FlexGrid"))
        kind = Kind::Grid;

    // Number, grid and other controls keep their colours.
    if (kind == Kind::Text || kind == Kind::Combo || kind == Kind::DateNumber || kind == Kind::List)
        setColours(control, back, fore);
    // Kinds that break out of the switch go on to the Enabled line at the end; grids and lists
    // return before it.
    switch (kind) {
    case Kind::Text:
    case Kind::Combo:
        setByName(control, "Locked", !enable);
        break;
    case Kind::DateNumber:
    case Kind::Number:
        setByName(control, "ReadOnly", !enable);
        break;
    case Kind::Grid:
        setByName(control, "Editable", enable ? 2 : 0);
        // Returning here leaves the grid's Enabled state untouched; only its editing is switched.
        return;
    case Kind::List:
        // Lists have no lock step here, so Enabled follows enable directly and forceDisable makes
        // no difference to it.
        setByName(control, "Enabled", enable);
        return;
    case Kind::Other:
        break;
    }
    // Turned off only by a forced disable. With enable false and forceDisable false this sets
    // true, so a text control stays enabled but locked and its content can still be selected and
    // copied.
    setByName(control, "Enabled", enable || !forceDisable);
}

} // namespace modPublic
