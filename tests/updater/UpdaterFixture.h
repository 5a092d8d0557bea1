/*
 * Gives each updater test its own directory tree, settings store and UpdaterRun, so that tests
 * share no files or settings. SetUp points the settings store into the temporary root, registers
 * the special folders there and fills `run` with paths under the same root. A test then lays out
 * files with write or script, calls the updater code, and checks the outcome through read,
 * prompts, logLines and `waits`. The environment variable and the loaded language texts are
 * process-wide, so TearDown resets both.
 */
#pragma once

#include "ScriptedAnswerer.h"

#include "updater/clsVersionManifest.h"
#include "updater/modLanguage.h"
#include "updater/modRegFunctions.h"
#include "updater/modRegister.h"
#include "updater/UpdaterRun.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ldxtest {

// A temporary world for the updater: its own settings stores, an update
// folder, an installation folder, the special folders, and a message
// answerer that records every box.
class UpdaterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Must come before the first Registry::setValue below, or the values would go to a store
        // outside the temporary root.
        qputenv("LDX_REGISTRY_DIR", path(QStringLiteral("registry")).toLocal8Bit());
        for (const char* f : {"update", "install", "system", "windows", "fonts", "common", "bin"})
            QDir().mkpath(path(QString::fromLatin1(f)));
        using Registry::Root;
        const QString key = modRegFunctions::FoldersKey;
        Registry::setValue(Root::LocalMachine, key, QStringLiteral("System"), path(QStringLiteral("system")));
        Registry::setValue(Root::LocalMachine, key, QStringLiteral("Windows"), path(QStringLiteral("windows")));
        Registry::setValue(Root::LocalMachine, key, QStringLiteral("Fonts"), path(QStringLiteral("fonts")));
        Registry::setValue(Root::LocalMachine, key, QStringLiteral("CommonFiles"), path(QStringLiteral("common")));
        // Unlike the other special folders, "opt" is not created above, so this setting names a
        // folder that does not exist yet.
        Registry::setValue(Root::LocalMachine, key, QStringLiteral("ProgramFiles"), path(QStringLiteral("opt")));
        modLanguage::Reset();

        // The folder paths end in a slash, which path() keeps, so a file name can be appended
        // directly.
        run.UpdateFolder = path(QStringLiteral("update/"));
        run.ProgramPath = path(QStringLiteral("install/QLA_LDX"));
        run.ProgramFolder = path(QStringLiteral("install/"));
        run.ProgramName = QStringLiteral("QLA_LDX");
        // Records the requested milliseconds and returns at once, so no test really sleeps.
        run.WaitUntil = [this](int ms) { waits.push_back(ms); };
    }
    void TearDown() override
    {
        qunsetenv("LDX_REGISTRY_DIR");
        modLanguage::Reset();
    }

    QString path(const QString& relative) const { return root.path() + u'/' + relative; }

    // Writes a file (creating its folder), optionally with a manifest
    // version, and gives it a modification time when asked.
    QString write(const QString& relative, const QByteArray& content, const QString& version = QString(),
                  const QDateTime& modified = QDateTime())
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
        f.write(content);
        f.close();
        // Without a version the manifest is not touched, so an entry from an earlier write to the
        // same path stays.
        if (!version.isEmpty())
            VersionManifest::setVersion(p, FileVersion::parse(version));
        // Done last, because writing the content would set the time again; ReadWrite reopens the
        // file without truncating it.
        if (modified.isValid()) {
            f.open(QIODevice::ReadWrite);
            f.setFileTime(modified, QFileDevice::FileModificationTime);
            f.close();
        }
        return p;
    }
    QByteArray read(const QString& relative) const
    {
        QFile f(path(relative));
        // The marker tells a file that cannot be opened from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // An executable shell script.
    QString script(const QString& relative, const QByteArray& body)
    {
        const QString p = write(relative, "#!/bin/sh\n" + body);
        QFile::setPermissions(p, QFile::permissions(p) | QFileDevice::ExeOwner);
        return p;
    }
    void writeVersionList(const QByteArray& text) { write(QStringLiteral("update/QLA_LDX.version"), text); }
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& r : answers.asked)
            out << r.prompt;
        return out;
    }
    QStringList logLines() const { return run.LogText.split(u'\n', Qt::SkipEmptyParts); }

    // Declared first and therefore destroyed last, so the folder outlives the other members.
    QTemporaryDir root;
    ScriptedAnswerer answers;
    UpdaterRun run;
    std::vector<int> waits;
};

} // namespace ldxtest
