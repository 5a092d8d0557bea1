// The updater's readers on any text: each line of a version list is read as
// an entry or refused with the updater's errors; version texts read back
// from what they write; the start options are read from a command line (the
// first line) and a "ZqUpdate.cfg" (the rest) or refused.

#include "FuzzSupport.h"

#include "updater/clsFileVersion.h"
#include "updater/modMain.h"
#include "updater/modVersionList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::text(data, size);
    static QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const std::initializer_list<int32_t> own = {LdxError::GeneralError, LdxError::TypeMismatch, LdxError::Overflow};

    UpdaterRun run;
    run.ProgramPath = folder + QStringLiteral("QLA_LDX");
    run.ProgramFolder = folder;
    run.ProgramName = QStringLiteral("QLA_LDX");
    run.UpdateFolder = folder;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        fuzz::refusedOnlyWith(own, [&] {
            const UpdateEntry e = modVersionList::ParseVersionLine(run, line);
            fuzz::check(e.UpdateType >= 0 && e.UpdateType <= 2, "an entry of no update type", line);
        });
    }

    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (const auto v = FileVersion::parse(word))
            fuzz::check(FileVersion::parse(v->toString()) == v, "a version does not read back", word);
        fuzz::refusedOnlyWith(own, [&] {
            const ListedVersion l = ListedVersion::parse(word);
            fuzz::check(l.text == word, "a listed version lost its text", word);
            if (l.fourPart)
                fuzz::check(FileVersion::parse(l.version.toString()) == l.version, "a listed version does not read back",
                            word);
        });
    }

    QString commandLine, config;
    fuzz::splitFirstLine(text, commandLine, config);
    {
        QFile f(folder + QStringLiteral("ZqUpdate.cfg"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::fail("cannot write the configuration", f.fileName());
        f.write(config.toUtf8());
    }
    fuzz::refusedOnlyWith(own, [&] { (void)modMain::ParseStart(commandLine, folder); });
    return 0;
}
