/*
 * Turns the text of a version list into update entries and then decides for the file entries
 * whether they are to be replaced. ReadVersionFile decodes the bytes, splits them into lines and
 * hands the lines to ParseVersionLine, which picks the fields by position; CompareFileVersions
 * runs afterwards on run.Entries and also depends on run.ForceUpdate. Failures travel as LdxError
 * to a catch that shows run.StepText, so the step text has to be set before the work it describes.
 */
#include "updater/modVersionList.h"

#include "updater/modAppPublic.h"
#include "updater/modRegFunctions.h"
#include "updater/modUpdate.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace modVersionList {

namespace {

[[noreturn]] void raise(const QString& description)
{
    throw LdxError(LdxError::GeneralError, QStringLiteral("ReadVersionFile"), description);
}

// Bounds-checked access, so a short line ends in a readable error. The message counts from 1:
// index 7 on a line of 7 characters reports character 8 as missing.
QChar at(const QString& line, qsizetype i)
{
    if (i < 0 || i >= line.size())
        raise(QStringLiteral("The line ends early (character %1 is missing).").arg(i + 1));
    return line[i];
}

QString decode(const QByteArray& bytes)
{
    // UTF-8 is tried first because it can fail; Latin-1 accepts every byte and so has to come
    // last. A lone byte FC, for example, is no valid UTF-8, and the whole text is then read as
    // Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder latin(QStringDecoder::Latin1);
    return latin.decode(bytes);
}

// The codes are read by CompareFileVersions: 1 also installs an older version, 2 replaces
// regardless, 3 goes by version alone and ignores dates, 4 leaves an installed file that has a
// version, 0 takes newer files. A forced run turns "D" and the default into 2, while "R" and "N"
// keep their meaning.
void setModeCodes(UpdateEntry& e, QChar letter)
{
    switch (letter.unicode()) {
    case 'D':
        e.Mode = 1;
        e.ForcedMode = 2;
        break;
    case 'F':
        e.Mode = 2;
        e.ForcedMode = 2;
        break;
    case 'R':
        e.Mode = 3;
        e.ForcedMode = 3;
        break;
    case 'N':
        e.Mode = 4;
        e.ForcedMode = 4;
        break;
    default:
        e.Mode = 0;
        e.ForcedMode = 2;
        break;
    }
}

// Case matters here: "R" and "r" are different kinds. An unknown letter becomes a plain copy and
// raises nothing.
int fileKind(QChar letter)
{
    switch (letter.unicode()) {
    case 'R':
        return KindRegistered;
    case 'r':
        return KindRegisteredSoft;
    case 'A':
        return KindAssembly;
    case 'F':
        return KindFont;
    case 'I':
        return KindIcon;
    case 'O':
        return KindAddIn;
    default:
        return KindCopy;
    }
}

} // namespace

QString ReplacePlaceholders(const UpdaterRun& run, const QString& destination)
{
    using namespace modRegFunctions;
    QString d = destination;
    // The program folder gets its trailing slash here, so a file name can follow the bracket
    // directly.
    d.replace(u'[' + run.ProgramName + u']', AddTrailingSlash(run.ProgramFolder), Qt::CaseInsensitive);
    d.replace(QStringLiteral("[System]"), GetSpecialFolder(SystemFolder), Qt::CaseInsensitive);
    d.replace(QStringLiteral("[Windows]"), GetSpecialFolder(WindowsFolder), Qt::CaseInsensitive);
    d.replace(QStringLiteral("[Font]"), GetSpecialFolder(FontsFolder), Qt::CaseInsensitive);
    d.replace(QStringLiteral("[CommonFiles]"), GetSpecialFolder(CommonFilesFolder), Qt::CaseInsensitive);
    return d;
}

UpdateEntry ParseVersionLine(UpdaterRun& run, const QString& line)
{
    UpdateEntry e;
    // The first blank anchors the other positions. In "1.2 D R a.dll [System]a.dll" p is 3, the
    // mode is at 4, the kind at 6 and the source starts at 8.
    const qsizetype p = line.indexOf(u' ');
    if (p < 0)
        raise(QStringLiteral("The line has no blank."));
    e.UpdateVersion = ListedVersion::parse(line.left(p));
    setModeCodes(e, at(line, p + 1));
    const QChar kind = at(line, p + 3);
    // An installer entry ends here without a destination; its non-zero UpdateType makes
    // CompareFileVersions pass over it.
    if (kind == u'^' || kind == u'@') {
        e.UpdateType = kind == u'^' ? 1 : 2;
        e.UpdatePath = line.mid(p + 4).trimmed();
        run.StepText = QStringLiteral("Update path \"%1\"").arg(e.UpdatePath);
        return e;
    }
    e.FileType = fileKind(kind);
    qsizetype source = p + 5;
    // The quoted extension starts right after the kind. Its text begins at p + 5, and close + 2
    // steps over the closing quote and the blank to the source.
    if (e.FileType == KindIcon && p + 4 < line.size() && line[p + 4] == u'"') {
        const qsizetype close = line.indexOf(u'"', p + 5);
        if (close < 0)
            raise(QStringLiteral("The extension has no closing double quote."));
        e.Extension = line.mid(p + 5, close - p - 5);
        source = close + 2;
    }
    qsizetype destination;
    // Quotes let the source hold blanks; without them it ends at the first blank. The destination
    // is the rest of the line and may hold blanks either way.
    if (at(line, source) == u'"') {
        const qsizetype close = line.indexOf(u'"', source + 1);
        if (close < 0)
            raise(QStringLiteral("The source has no closing double quote."));
        e.UpdatePath = line.mid(source + 1, close - source - 1);
        destination = close + 2;
    } else {
        const qsizetype blank = line.indexOf(u' ', source);
        if (blank < 0)
            raise(QStringLiteral("The source is not followed by a blank and a destination."));
        e.UpdatePath = line.mid(source, blank - source);
        destination = blank + 1;
    }
    run.StepText = QStringLiteral("Update path \"%1\"").arg(e.UpdatePath);
    e.DestinationPath = ReplacePlaceholders(run, line.mid(destination));
    return e;
}

bool ReadVersionFile(UpdaterRun& run, const QString& path)
{
    run.StepText = QStringLiteral("Opening the version file.");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString programFile = modAppPublic::StripFolder(run.ProgramPath);
    try {
        const QByteArray bytes = f.readAll();
        if (bytes.isEmpty())
            raise(QStringLiteral("The version file is empty."));
        QStringList lines = decode(bytes).split(u'\n');
        if (lines.size() > 1 && lines.back().isEmpty())
            lines.removeLast();
        int number = 0;
        for (QString line : lines) {
            // Skipped lines are counted too, so the number in the message matches the line in a
            // text editor.
            ++number;
            run.StepText = QStringLiteral("Reading line %1").arg(number);
            // This has to come before the test for an empty line: a line holding just a carriage
            // return would otherwise be parsed and refused for lacking a blank.
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            UpdateEntry e = ParseVersionLine(run, line);
            // The program's own line: the attempt is recorded now, the
            // version once the run succeeded.
            if (e.UpdateType == 0 && modAppPublic::StripFolder(e.DestinationPath) == programFile) {
                const QString spelt = modAppPublic::StripFolder(e.DestinationPath);
                modUpdate::RecordUpdateAttempt(spelt);
                run.ProgramVersionText = e.UpdateVersion.text;
            }
            // The entry is moved away here, so its use for the program's own line has to come
            // first.
            run.Entries.push_back(std::move(e));
        }
    } catch (const LdxError& err) {
        modAppPublic::ShowMessage(QStringLiteral("Unable to read %1 version file.\n\nError: %2\n\n%3")
                                      .arg(run.ProgramName, err.description(), run.StepText),
                                  MessageRoutine::Exclamation);
        return false;
    }
    return true;
}

bool CompareFileVersions(UpdaterRun& run)
{
    // Taken by reference, because the decision is stored in run.Entries itself.
    for (UpdateEntry& e : run.Entries) {
        if (e.UpdateType != 0)
            continue;
        try {
            run.StepText = QStringLiteral("Getting destination file version for \"%1\"").arg(e.DestinationPath);
            e.DestinationVersion = modAppPublic::GetFileVersion(e.DestinationPath);
            const int m = run.ForceUpdate ? e.ForcedMode : e.Mode;
            // A missing or zero version does not count as installed, so mode 4 goes on to the
            // comparison for such a file.
            const bool installedVersioned = e.DestinationVersion && !e.DestinationVersion->isZero();
            if (installedVersioned && m == 4) {
                e.Update = false;
                continue;
            }
            // With 2.0 installed, a listed 2.1 is taken in every mode that gets here; a listed 1.9
            // needs mode 1 or 2.
            const auto order = e.UpdateVersion.compareTo(e.DestinationVersion);
            if (order > 0 || (order < 0 && m == 1) || m == 2) {
                e.Update = true;
                continue;
            }
            if (m != 3 && modAppPublic::PathExists(e.DestinationPath)) {
                run.StepText = QStringLiteral("Destination file exists for ") + e.DestinationPath;
                // The new file is looked up even when the listed version is not zero, so a missing
                // one stops the whole comparison.
                const QFileInfo fresh(run.NewFilePath(e));
                if (!fresh.exists())
                    throw LdxError(LdxError::GeneralError, QStringLiteral("CompareFileVersions"),
                                   QStringLiteral("The new file %1 is missing.").arg(fresh.filePath()));
                const QDateTime t1 = fresh.lastModified();
                const QDateTime t2 = QFileInfo(e.DestinationPath).lastModified();
                // Dates decide just for a listed version of zero: a newer file wins, and in mode 1
                // an older one does too. Equal dates leave Update as it was.
                if (e.UpdateVersion.isZero() && (t1 > t2 || (m == 1 && t1 < t2)))
                    e.Update = true;
            }
        } catch (const LdxError& err) {
            modAppPublic::ShowMessage(
                QStringLiteral("An error occurred while checking file versions.\n\nError: %1\n\n%2\n\n"
                               "Destination path: %3\nDestination version: %4\nUpdate path: %5\n"
                               "Update version: %6\nUpdate mode: %7\nUpdate type: %8")
                    .arg(err.description(), run.StepText, e.DestinationPath,
                         e.DestinationVersion ? e.DestinationVersion->toString() : QStringLiteral("0"),
                         e.UpdatePath, e.UpdateVersion.display())
                    .arg(e.Mode)
                    .arg(e.UpdateType),
                MessageRoutine::Exclamation);
            return false;
        }
    }
    return true;
}

} // namespace modVersionList
