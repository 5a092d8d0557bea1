/*
 * Appends events to the trace file and folds identical consecutive messages into a count. Trace
 * compares each message with the last one held in TraceState; a repeat only raises the count, and
 * the next different message writes the repeat line before its own. The file is opened anew for
 * each write, and the message is returned whether or not it was written.
 */
#include "core/modTrace.h"

#include "core/modAppPublicHelpers.h"

#include "platform/base/vbFormat.h"
#include "platform/sysinfo/SysInfo.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTime>

// Only the symbol's address has a meaning; there is no char to read there.
extern "C" char __executable_start; // start of the program's image (GNU linkers)

namespace modTrace {

namespace {

struct TraceState {
    QString path;
    QString lastMessage;
    int32_t repeatCount = 0;
};

TraceState& state()
{
    static TraceState s;
    return s;
}

double secondsSinceMidnight(const QDateTime& now)
{
    return now.time().msecsSinceStartOfDay() / 1000.0;
}

QString oneLine(const QString& message)
{
    QString text = message;
    // Line breaks become two backslashes and a blank, so that an event stays on one line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\\\\ "));
    return text;
}

// Time stamp, thread id and user: the fields every line begins with.
QString linePrefix(const QDateTime& now)
{
    const double seconds = secondsSinceMidnight(now);
    // The time format ends at whole seconds, so the fraction is appended: 12:34:56.78 is 45296.78
    // seconds, which leaves .78.
    const double fraction = seconds - double(qint64(seconds));
    const QChar dec = modAppPublic::RegionalDecimalSeparator();
    // The column holds the process id, padded to at least four digits.
    const QString threadId = vbFormat(QVariant(qlonglong(SysInfo::ProcessId())), QStringLiteral("0000"));
    return vbFormat(now, QStringLiteral("yymmdd hh:nn:ss")) + vbFormat(fraction, QStringLiteral(".00"), dec)
           + u'\t' + threadId + u'\t' + GetWindowsUserName() + u'\t';
}

QString headerLine(const QDateTime& now)
{
    return QString::number(quintptr(&__executable_start)) + u'\t'
           + vbFormat(secondsSinceMidnight(now), QStringLiteral("00000.00")) + u'\t'
           + QStringLiteral("Trace File, started ") + vbFormat(now, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
}

} // namespace

QString Trace(const QString& message, float seconds)
{
    TraceState& s = state();
    // For the messages A, A, A, B the file gets A at once; when B arrives, it gets a line with "2
    // x" and A, then B. The duration of a repeat is not kept.
    if (message == s.lastMessage) {
        ++s.repeatCount;
        return message;
    }
    const QString last = s.lastMessage;
    const int32_t repeats = s.repeatCount;
    // The count is cleared before the file test, so repeats counted while no file is named are not
    // written later.
    s.repeatCount = 0;
    s.lastMessage = message;
    // Without a file (or in a development run) nothing is written: the text is not built.
    if (s.path.isEmpty() || modAppPublic::GetRunMode() == 2)
        return message;

    const QDateTime now = QDateTime::currentDateTime();
    QString text;
    if (repeats > 0)
        text = linePrefix(now) + QString::number(repeats) + QStringLiteral(" x\t") + oneLine(last) + QStringLiteral("\r\n");
    text += linePrefix(now) + oneLine(message);
    if (seconds > 0.1f)
        text += QStringLiteral("\tTime taken: ") + QLocale().toString(double(seconds), 'f', 2);
    const QString folder = modAppPublic::FolderFromPath(s.path);
    if (!folder.isEmpty())
        modAppPublic::FolderExists(folder, true);
    QFile file(s.path);
    if (!file.open(QIODevice::Append))
        return message;
    // A new or empty file gets the header before its first event; Append keeps existing content.
    if (file.size() == 0)
        file.write((headerLine(now) + QStringLiteral("\r\n")).toLocal8Bit());
    file.write((text + QStringLiteral("\r\n")).toLocal8Bit());
    return message;
}

QString GetTraceFilePath()
{
    return state().path;
}

QString SetTraceFilePath(const QString& path)
{
    state().path = path;
    return path;
}

QString GetWindowsUserName()
{
    return SysInfo::UserName();
}

void ResetTraceState()
{
    state().lastMessage.clear();
    state().repeatCount = 0;
}

} // namespace modTrace
