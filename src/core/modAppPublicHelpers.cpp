/*
 * Supplies the small services that forms and SQL builders lean on: splitting paths, creating
 * folders and temporary files, judging keys and typed numbers, and writing SQL literals. Typed
 * numbers take one path: the numeric key filter, the validator and the SQL number literal read the
 * same regional separators, so text accepted at the keyboard is parsed by the same rules later.
 * Two values live for the whole process without a lock, the beep replacement and the run mode, and
 * the first run mode request settles the answer for later ones.
 */
#include "core/modAppPublicHelpers.h"

#include "platform/base/LdxError.h"
#include "platform/base/SqlText.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/sysinfo/SysInfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace modAppPublic {

namespace {

std::function<void()>& beepHandler()
{
    // Built at first use, so a handler can be set or read at any point of program start without
    // depending on initialization order.
    static std::function<void()> handler;
    return handler;
}

void beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

bool isControlCode(int code)
{
    // The character codes of Ctrl+C, Backspace, Tab, Enter, Ctrl+V, Ctrl+X, Ctrl+Z and Esc; a key
    // press filter has to let them through or editing and the clipboard stop working in the field.
    switch (code) {
    case 3: case 8: case 9: case 13: case 22: case 24: case 26: case 27:
        return true;
    default:
        return false;
    }
}

qsizetype lastSeparator(const QString& path)
{
    // A separator that is missing counts as -1, so the result is negative only when the path has
    // neither kind.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

// The development environment's executable; a module of that name runs inside it.
const QString kDevelopmentHost = QStringLiteral("qtcreator");

// 0 means not decided yet; GetRunMode stores 1 or 2.
int g_runMode = 0;

} // namespace

QString RemoveDoubleSpaces(const QString& text)
{
    // One pass replaces pairs without looking back at its own output, so longer runs need several:
    // five blanks become three, then two, then one.
    QString result = text;
    while (result.contains(QStringLiteral("  ")))
        result.replace(QStringLiteral("  "), QStringLiteral(" "));
    return result;
}

QString FileNameFromPath(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    // A path without a separator gives an empty text, not the path itself; GetRunMode depends on
    // telling the two apart.
    return at < 0 ? QString() : path.mid(at + 1);
}

QString FolderFromPath(const QString& path)
{
    const qsizetype at = lastSeparator(path);
    // The final separator stays, so a file name can be appended directly.
    return at < 0 ? QString() : path.left(at + 1);
}

QString RemoveExtension(const QString& fileName)
{
    const qsizetype at = fileName.lastIndexOf(u'.');
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". Pass a bare file name, as a dot in
    // a folder name would count too.
    return at < 0 ? fileName : fileName.left(at);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden();
}

bool FolderExists(const QString& path, bool create)
{
    QString native = path;
    native.replace(u'\\', u'/');
    if (!native.isEmpty() && QFileInfo::exists(native))
        return true;
    if (!create)
        return false;
    // The deepest existing level, then every deeper one in turn.
    QStringList prefixes;
    // Collects the path's levels, shortest first: "C:/a/b" gives "C:", "C:/a" and, added after the
    // loop, "C:/a/b". Starting at 2 keeps a leading "/" or "//" from producing an empty or
    // root-only level.
    for (qsizetype i = 2; i < native.size(); ++i)
        if (native[i] == u'/')
            prefixes << native.left(i);
    prefixes << native;
    int deepest = -1;
    // The search starts one level above the full path, which is already known to be missing.
    for (int i = int(prefixes.size()) - 2; i >= 0; --i)
        if (QFileInfo(prefixes[i]).isDir()) {
            deepest = i;
            break;
        }
    int error = 0;
    // An absolute path always has its root.
    bool ok = deepest >= 0 || native.startsWith(u'/');
    // Without an existing level or a root, ok is false from the start and nothing is created; the
    // error then falls back to ENOENT.
    for (int i = deepest + 1; ok && i < prefixes.size(); ++i) {
        // Covers a path ending in a separator, whose last level is the folder created just before,
        // and a folder that another process made meanwhile.
        if (QFileInfo(prefixes[i]).isDir())
            continue;
        // mkdir answers only true or false, so errno is cleared first; otherwise the message could
        // show the code of an earlier, unrelated failure.
        errno = 0;
        if (!QDir().mkdir(prefixes[i])) {
            error = errno ? errno : ENOENT;
            ok = false;
        }
    }
    if (ok)
        return true;
    if (!error)
        error = ENOENT;
    MessageRoutine::Request request;
    request.prompt = QStringLiteral("Unable to open the folder:\r\n") + path + QStringLiteral("\r\n\r\nError '")
                     + QString::number(error) + QStringLiteral("': ") + QString::fromLocal8Bit(std::strerror(error));
    request.style = MessageRoutine::Exclamation;
    MessageRoutine::show(request);
    return false;
}

QString GetTempFolder()
{
    return SysInfo::WithTrailingSeparator(SysInfo::FolderPath(SysInfo::Folder::Temp));
}

QString GetTempFileNameFF()
{
    const QString folder = GetTempFolder();
    if (folder.isEmpty())
        return QString();
    QTemporaryFile file(folder + QStringLiteral("ffXXXXXX.tmp"));
    // Without this the file would be deleted when the object goes out of scope, and the name
    // handed back would no longer be reserved.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

void SetEnvironmentValue(const QString& name, const QString& value)
{
    qputenv(name.toLocal8Bit().constData(), value.toLocal8Bit());
}

bool IsWindowsNT()
{
    return true; // every supported system has the protected, multi-user kernel
}

int GetRunMode(const QString& modulePath)
{
    // Once decided, modulePath is ignored, so a later call with another module gets the first
    // answer.
    if (g_runMode != 0)
        return g_runMode;
    QString name = modulePath.isEmpty() ? SysInfo::ProgramPath() : modulePath;
    name = name.left(255);
    // A bare name has no folder part to strip and is compared as it is.
    const QString file = FileNameFromPath(name).isEmpty() ? name : FileNameFromPath(name);
    g_runMode = file.compare(kDevelopmentHost, Qt::CaseInsensitive) == 0 ? 2 : 1;
    return g_runMode;
}

QString GetPDFSaveAsPath(QWidget* owner, const QString& proposedName)
{
    QFileDialog dialog(owner, QStringLiteral("Save As"), QString(),
                       QStringLiteral("PDF files (*.pdf);;All files (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself asks before an existing file is chosen; the caller gets no separate sign
    // that the file exists.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QChar RegionalDecimalSeparator()
{
    const QString s = SysInfo::LocaleValue(SysInfo::LocaleItem::DecimalSeparator);
    return s.isEmpty() ? QChar(u'.') : s[0];
}

QChar RegionalThousandSeparator()
{
    const QString s = SysInfo::LocaleValue(SysInfo::LocaleItem::ThousandSeparator);
    return s.isEmpty() ? QChar(u',') : s[0];
}

// Tests run from the permitted characters to the refusals. Outside a key press an unlisted code is
// refused silently; in a key press the editing codes pass and the rest beep. Only the single
// character is judged, so "1--2" passes key by key and is left to ValidateNumber.
int FilterNumericKey(int keyCode, bool inKeyPress, bool allowMinus, bool allowDecimal, bool allowThousands)
{
    if (keyCode >= '0' && keyCode <= '9')
        return keyCode;
    if (allowThousands && keyCode == RegionalThousandSeparator().unicode())
        return keyCode;
    if (allowDecimal && keyCode == RegionalDecimalSeparator().unicode())
        return keyCode;
    if (allowMinus && keyCode == '-')
        return keyCode;
    if (!inKeyPress)
        return 0;
    if (isControlCode(keyCode))
        return keyCode;
    beep();
    return 0;
}

int FilterTextKey(int keyCode, bool inKeyPress, bool allowLetters, bool allowDigits, bool allowSpace,
                  bool allowMinus, bool allowSlash, bool allowPhone, bool upperCase)
{
    // allowPhone adds the blank, parentheses and plus sign; digits and the minus sign still need
    // their own flags.
    if (keyCode == ' ' && (allowSpace || allowPhone))
        return keyCode;
    if ((keyCode == '(' || keyCode == ')' || keyCode == '+') && allowPhone)
        return keyCode;
    if ((keyCode == '-' && allowMinus) || (keyCode == '/' && allowSlash))
        return keyCode;
    if (keyCode >= '0' && keyCode <= '9' && allowDigits)
        return keyCode;
    if (keyCode >= 'A' && keyCode <= 'Z' && allowLetters)
        return keyCode;
    // Lower and upper case ASCII letters lie 32 apart: 97 ("a") becomes 65 ("A"). Accented letters
    // match no range here and are not accepted as letters.
    if (keyCode >= 'a' && keyCode <= 'z' && allowLetters)
        return upperCase ? keyCode - 32 : keyCode;
    if (!inKeyPress) {
        beep();
        return 0;
    }
    return isControlCode(keyCode) ? keyCode : 0;
}

int ValidateNumber(const QString& text, bool allowDecimal, Money minimum, Money maximum)
{
    if (text.isEmpty())
        return 1;
    const QChar dec = RegionalDecimalSeparator();
    const QChar sep = RegionalThousandSeparator();
    const auto value = Money::tryFromString(text, dec, sep);
    if (!value)
        return 2;
    const qsizetype decAt = text.indexOf(dec);
    if (decAt >= 0 && !allowDecimal)
        return 2;
    // Grouping belongs before the decimal separator: with "." as decimal and "," as thousands
    // separator, "1.234,5" is refused.
    if (decAt >= 0 && text.lastIndexOf(sep) > decAt)
        return 2;
    // Both limits are themselves valid values.
    return (*value >= minimum && *value <= maximum) ? 0 : 3;
}

bool IsValidEmailAddress(const QString& text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at < 0 || at == 0)
        return false;
    if (text.startsWith(u'.'))
        return false;
    // The character before "@" exists, because a leading "@" was refused above.
    if (text[at - 1] == u'.')
        return false;
    if (text.indexOf(u'@', at + 1) >= 0)
        return false;
    return text.indexOf(u'.', at + 1) >= 0;
}

void Beep() { beep(); }

void SetBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}

Money CalcPercentage(Money amount, float rate)
{
    // The rate as the decimal it stands for (7.7 held in single precision is
    // 7.69999981), and the product rounded once: no double arithmetic.
    return Money::multiplyRound({amount, Money::fromDouble(double(rate))}, 2, 100);
}

QString SQLToDate(const QString& dateText, const QString& format)
{
    return QStringLiteral("TO_DATE(") + sqltext::Quote(dateText) + u','
           + sqltext::Quote(format.isEmpty() ? QStringLiteral("yyyymmdd") : format) + u')';
}

QString SQLNumber(const QVariant& value)
{
    Money m;
    // Text is read with the user's separators, other types by their value; the literal has "." in
    // either case. With "," as decimal and "." as thousands separator, "1.234,5" is read as
    // 1234.5.
    if (value.typeId() == QMetaType::QString)
        m = Money::fromString(value.toString(), RegionalDecimalSeparator(), RegionalThousandSeparator());
    else
        m = Money::fromVariant(value);
    return m.toPlainString(u'.');
}

QString GetWeekdayNames()
{
    const QLocale locale;
    QStringList names;
    // QLocale numbers the days from Monday = 1 to Sunday = 7, so Sunday is taken first and the
    // loop adds the other six.
    names << locale.dayName(7, QLocale::ShortFormat);
    for (int day = 1; day <= 6; ++day)
        names << locale.dayName(day, QLocale::ShortFormat);
    return names.join(u',');
}

} // namespace modAppPublic
