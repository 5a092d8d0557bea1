/*
 * Links the control library to its host program and gives it helpers for the pointer, required
 * fields, text sizes and regional formats. The host hands over its user, screen and main window
 * through InitZqControls, which stores them in modPublic, where the pointer code looks up the
 * screen. SetMousePointer keeps a stack of busy states and passes the innermost one to
 * showPointer, which maps it to a single Qt override cursor. The date and number formats start
 * from locale settings, and text sizes are given in twips although Qt measures in pixels. The
 * default font and the version number are settled on first use and then kept.
 */
#include "services/clsPublic.h"

#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"
#include "platform/sysinfo/SysInfo.h"
#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMetaProperty>

#include <cmath>

namespace {

using Twips::TwipsPerPixel;

// mpHourglass (11) becomes the wait cursor and mpArrowHourglass (13) the busy one. A code without
// a case of its own, such as 1 or 4, shows the arrow.
Qt::CursorShape cursorOf(int pointer)
{
    switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

// The value a required field holds, read by the control's type name.
QVariant fieldValue(QWidget* control, bool& known)
{
    const QString type = modPublic::TypeName(control);
    const char* property = nullptr;
    // Qt property names are case-sensitive, so the meta-object decides whether this control
    // declares Text or text. For a type not listed here known becomes false, and FieldMissing then
    // treats the field as empty.
    if (type == QLatin1String("TextBox") || type == QLatin1String("QLineEdit")
        || type == QLatin1String("KVNProdCode") || type == QLatin1String("LDXProdCode"))
        property = control->metaObject()->indexOfProperty("Text") >= 0 ? "Text" : "text";
    else if (type == QLatin1String("TDBDate") || type == QLatin1String("TDBNumber") || type == QLatin1String("ZqNumber"))
        property = "Value";
    else if (type == QLatin1String("ZqDropdown"))
        property = "BoundValue";
    known = property != nullptr;
    return property ? control->property(property) : QVariant();
}

} // namespace

clsPublic::clsPublic() { SetSharedPublic(this); }

// Only an override cursor set by this object is taken back, and only while the application object
// still exists.
clsPublic::~clsPublic()
{
    if (m_overrideSet && QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
    ReleaseSharedPublic(this);
}

// A null caption object, or an error while reading it, leaves the text empty, and the check goes
// on in the other overload.
bool clsPublic::FieldMissing(QWidget* ControlToCheck, QObject* Caption, QObject* ZqForm)
{
    QString text;
    try {
        if (auto* label = qobject_cast<QLabel*>(Caption))
            text = label->text();
        else if (Caption)
            text = Caption->property("Caption").toString();
    } catch (...) {
    }
    return FieldMissing(ControlToCheck, text, ZqForm);
}

// Each stage has its own try block, so a failure in one falls back to something simpler and the
// later stages still run. The field counts as missing until its value proves otherwise, so a null
// control or a failed read is reported as missing too.
bool clsPublic::FieldMissing(QWidget* ControlToCheck, const QString& Caption, QObject* ZqForm)
{
    bool missing = true;
    try {
        bool known = false;
        const QVariant value = ControlToCheck ? fieldValue(ControlToCheck, known) : QVariant();
        // The test for blanks is for strings; a value of another type counts as missing only when
        // it is invalid or Null.
        missing = !known || !value.isValid() || modDatabase::IsNull(value)
                  || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
    } catch (...) {
        missing = true;
    }
    if (!missing)
        return false;

    QString message;
    try {
        // RemColon takes the colon off a label's text, so "Name:" gives "Name is required".
        message = GetLanguageString(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required"), tsNone,
                                    RemColon(Caption));
    } catch (...) {
        message = QStringLiteral("%1 is required").arg(RemColon(Caption));
    }
    bool shown = false;
    try {
        int answer = 0;
        // The direct connection runs MsgBoxZq before invokeMethod returns; its answer is not used.
        // If ZqForm has no matching method, invokeMethod returns false and ShowMessage takes over
        // below.
        shown = ZqForm
                && QMetaObject::invokeMethod(ZqForm, "MsgBoxZq", Qt::DirectConnection, Q_RETURN_ARG(int, answer),
                                             Q_ARG(QString, message), Q_ARG(int, 48));
    } catch (...) {
        shown = false;
    }
    try {
        if (!shown)
            modPublic::ShowMessage(message, 48);
        if (ControlToCheck && ControlToCheck->isEnabled())
            ControlToCheck->setFocus();
    } catch (...) {
    }
    return true;
}

// Width is read as the wrapping limit only with WordWrap, and both sizes are overwritten with the
// result. The limit is kept at one pixel or more, so a Width of 0 still gives a usable rectangle.
// A single word longer than the limit is not broken, so Width can come back larger than it went
// in.
void clsPublic::CalcTextSize(const QString& Text, int& Width, int& Height, bool WordWrap, const QFont& font) const
{
    const QFontMetrics fm(font);
    const int widthPx = int(std::lround(double(Width) / TwipsPerPixel));
    const QRect r = WordWrap ? fm.boundingRect(QRect(0, 0, std::max(widthPx, 1), 0), Qt::TextWordWrap, Text)
                             : fm.boundingRect(QRect(0, 0, 0, 0), 0, Text);
    Width = r.width() * TwipsPerPixel;
    Height = r.height() * TwipsPerPixel;
}

// This is the distance to where the next character would start, not the bounding box that
// CalcTextSize uses, so the two widths can differ for the same text.
int clsPublic::GetTextWidth(const QFont& font, const QString& Text) const
{
    return QFontMetrics(font).horizontalAdvance(Text) * TwipsPerPixel;
}

QString clsPublic::GetRegionalSetting(int Index, const QString& DefaultVal) const
{
    return modPublic::ReadLocaleInfo(Index, DefaultVal);
}

void clsPublic::InitZqControls(std::shared_ptr<clsZqUser> objZqUser, QObject* objParentScreen, QObject* objParentMDIForm)
{
    if (objZqUser)
        modPublic::SetHostUser(std::move(objZqUser));
    if (objParentScreen)
        modPublic::SetHostScreen(objParentScreen);
    if (objParentMDIForm)
        modPublic::SetHostMainWindow(objParentMDIForm);
}

// InitZqControls skips null arguments and so cannot clear a reference; this drops all three.
void clsPublic::UninitQLAInvControls()
{
    modPublic::SetHostUser({});
    modPublic::SetHostScreen(nullptr);
    modPublic::SetHostMainWindow(nullptr);
}

// At most one colon is taken off: "Name::" becomes "Name:", and a colon followed by a blank stays.
QString clsPublic::RemColon(const QString& Caption) const
{
    return Caption.endsWith(QLatin1Char(':')) ? Caption.left(Caption.size() - 1) : Caption;
}

// Opening 11 and then 13 gives depth 2 and shows 13; the first mpNormal goes back to depth 1 and
// 11, the second to depth 0 and pointer 0. A further mpNormal leaves the depth at 0. Entries above
// the depth may be stale, but opening a level overwrites its entry before it is read.
void clsPublic::SetMousePointer(int NewState)
{
    int pointer;
    if (NewState == mpNormal || NewState == 0) {
        // Closing never opens a level, whatever code the caller used.
        if (m_depth > 0) {
            --m_depth;
            // The stack shrinks only while more than four levels stay open. After seven levels are
            // opened and closed again, five slots remain for reuse.
            if (m_depth > 4)
                m_stack.resize(size_t(m_depth));
        }
        pointer = m_depth >= 1 ? m_stack[size_t(m_depth - 1)] : 0;
    } else {
        ++m_depth;
        if (int(m_stack.size()) < m_depth)
            m_stack.resize(size_t(m_depth));
        m_stack[size_t(m_depth - 1)] = NewState;
        pointer = NewState;
    }
    showPointer(pointer);
}

// Qt keeps override cursors on a stack of its own. m_overrideSet makes sure that this object has
// at most one entry there: the first pointer pushes it, later ones change it, and pointer 0 pops
// it.
void clsPublic::showPointer(int pointer)
{
    m_shown = pointer;
    // The application's override cursor is the pointer of host and library.
    if (QGuiApplication::instance()) {
        if (pointer == 0) {
            if (m_overrideSet)
                QGuiApplication::restoreOverrideCursor();
            m_overrideSet = false;
        } else if (m_overrideSet) {
            QGuiApplication::changeOverrideCursor(QCursor(cursorOf(pointer)));
        } else {
            QGuiApplication::setOverrideCursor(QCursor(cursorOf(pointer)));
            m_overrideSet = true;
        }
    }
    // The test finds declared properties only; without it, setProperty would add a dynamic
    // property to a screen that has no MousePointer.
    if (QObject* screen = modPublic::HostScreen(); screen && screen->metaObject()->indexOfProperty("MousePointer") >= 0)
        screen->setProperty("MousePointer", pointer);
}

// Takes only the order and the separator from the locale and builds a fixed two-digit pattern from
// them: "M/d/yyyy" gives "mm/dd/yy", and "yyyy-MM-dd" with sdfWithCentury gives "yyyy-mm-dd".
QString clsPublic::GetShortDateFormat(int Settings) const
{
    const QString year = Settings == sdfWithCentury ? QStringLiteral("yyyy") : QStringLiteral("yy");
    QString pattern = GetRegionalSetting(LOCALE_SSHORTDATE);
    // The longer weekday mark goes first, since removing "ddd" from "dddd" would leave a stray d.
    // Leading blanks go too, so that the first character can tell the order.
    pattern.replace(QStringLiteral("dddd"), QString());
    pattern.replace(QStringLiteral("ddd"), QString());
    while (pattern.startsWith(QLatin1Char(' ')))
        pattern.remove(0, 1);
    const QString sep = pattern.contains(QLatin1Char('.'))   ? QStringLiteral(".")
                        : pattern.contains(QLatin1Char('-')) ? QStringLiteral("-")
                                                             : QStringLiteral("/");
    // An empty pattern gives a null character, matches neither test and ends in day, month, year
    // with slashes.
    const QChar first = pattern.isEmpty() ? QChar() : pattern.at(0).toLower();
    if (first == QLatin1Char('m'))
        return QStringLiteral("mm") + sep + QStringLiteral("dd") + sep + year;
    if (first == QLatin1Char('y'))
        return year + sep + QStringLiteral("mm") + sep + QStringLiteral("dd");
    return QStringLiteral("dd") + sep + QStringLiteral("mm") + sep + year;
}

QString clsPublic::GetShortDateTimeFormat(int Settings) const
{
    return GetShortDateFormat(Settings) + QStringLiteral(" HH:mm");
}

// The placeholders keep the two replacements apart. With German separators "#,##0.00" becomes
// "#.##0,00"; swapping the characters directly would turn the new comma back into a point and give
// "#.##0.00".
QString clsPublic::GetRegionalNumberFormat(const QString& FormatString) const
{
    QString f = FormatString;
    f.replace(QLatin1Char('.'), QStringLiteral("[DECIMAL]"));
    f.replace(QLatin1Char(','), QStringLiteral("[THOUSAND]"));
    f.replace(QStringLiteral("[THOUSAND]"), GetRegionalSetting(LOCALE_STHOUSAND, QStringLiteral(",")));
    f.replace(QStringLiteral("[DECIMAL]"), GetRegionalSetting(LOCALE_SDECIMAL, QStringLiteral(".")));
    return f;
}

void clsPublic::InitDateControls(QWidget* f) const
{
    const QString format = GetShortDateFormat(sdfWithoutCentury);
    // Qt's date patterns write the month in capitals.
    QString qtFormat = format;
    // This works because the format has no time part; in the pattern of GetShortDateTimeFormat it
    // would turn the minutes into months as well.
    qtFormat.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    for (QWidget* child : f->findChildren<QWidget*>()) {
        if (modPublic::TypeName(child) == QLatin1String("TDBDate")) {
            child->setProperty("Format", format);
            child->setProperty("DisplayFormat", format);
        } else if (auto* edit = qobject_cast<QDateEdit*>(child)) {
            edit->setDisplayFormat(qtFormat);
        }
    }
}

// Built on the first call and returned by reference, so a caller's change to it changes the
// default. The font database needs the application object, which has to exist by then.
QFont& clsPublic::GetDefaultFont()
{
    if (!m_defaultFont) {
        const int version = WindowsVersionRelative();
        QString family;
        int size = 8;
        if (version >= wvWindowsVista) {
            family = QStringLiteral("Segoe UI");
            size = 9;
        } else {
            family = version == wvWindowsXP ? QStringLiteral("Tahoma") : QStringLiteral("Ms Sans Serif");
        }
        // Without the named family installed, the system's own UI font.
        if (!QFontDatabase::hasFamily(family))
            family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        m_defaultFont = QFont(family, size);
    }
    return *m_defaultFont;
}

// Changes the stored font in place, so references already handed out see it. Just family and point
// size are taken over; weight, italics and the rest stay.
void clsPublic::SetDefaultFont(const QFont& NewFont)
{
    QFont& font = GetDefaultFont();
    font.setFamily(NewFont.family());
    font.setPointSizeF(NewFont.pointSizeF());
}

// A stored 0 means not yet settled. The answer is always wvWindows7, so GetDefaultFont takes its
// first branch and asks for Segoe UI in size 9.
int clsPublic::WindowsVersionRelative()
{
    // Every system this runs on is newer than the last version the
    // enumeration names.
    if (m_windowsVersion == 0)
        m_windowsVersion = wvWindows7;
    return m_windowsVersion;
}

bool clsPublic::WindowsVersionIsNT() const { return false; }

QString clsPublic::GetWindowsVersion() const
{
    const SysInfo::OsVersion v = SysInfo::OperatingSystemVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(LoWord(v.build));
}
