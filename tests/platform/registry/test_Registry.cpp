/*
 * Tests a registry kept in files, with one store for the user and one for the machine, and the
 * lock that shows whether a program is running. The fixture points LDX_REGISTRY_DIR at a new
 * temporary folder, so each of its tests starts with empty stores and leaves the real ones alone.
 * The path test works without that variable and sets the XDG ones for its own duration.
 * Environment variables belong to the whole process, so both put them back when done.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Registry::Root;

// Three levels deep, so that the tests can also ask for the parents, which are never written
// themselves.
const QString Key = QStringLiteral("SOFTWARE\\Zq Zezaziv\\Zq Update");

// The variable is set before a test's first Registry call and removed in TearDown, while the
// folder still exists; dir deletes it afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("LDX_REGISTRY_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("LDX_REGISTRY_DIR"); }
    QTemporaryDir dir;
};

TEST_F(RegistryTest, StoresLiveInTheOverrideFolder)
{
    EXPECT_EQ(Registry::storePath(Root::CurrentUser), dir.path() + QStringLiteral("/CurrentUser.conf"));
    EXPECT_EQ(Registry::storePath(Root::LocalMachine), dir.path() + QStringLiteral("/LocalMachine.conf"));
    // Writing to one store must create that store's file and leave the other's uncreated.
    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, Key, QStringLiteral("x"), 1));
    EXPECT_TRUE(QFile::exists(Registry::storePath(Root::CurrentUser)));
    EXPECT_FALSE(QFile::exists(Registry::storePath(Root::LocalMachine)));
}

TEST_F(RegistryTest, ValuesRoundTripAndKeysAreCaseInsensitive)
{
    const QString name = QStringLiteral("QLA_LDX.exe - Updated At");
    EXPECT_FALSE(Registry::keyExists(Root::CurrentUser, Key));
    // A value that isn't there reads as an invalid QVariant, or as an empty string through
    // readString.
    EXPECT_FALSE(Registry::value(Root::CurrentUser, Key, name).isValid());
    EXPECT_EQ(Registry::readString(Root::CurrentUser, Key, name), QString());

    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, Key, name, QStringLiteral("2024-03-05 14:07:09")));
    EXPECT_TRUE(Registry::keyExists(Root::CurrentUser, Key));
    // A parent exists as soon as something below it does, here found through another spelling.
    EXPECT_TRUE(Registry::keyExists(Root::CurrentUser, QStringLiteral("software\\ZQ ZEZAZIV")));
    EXPECT_EQ(Registry::readString(Root::CurrentUser, QStringLiteral("Software\\zq zezaziv\\zq update"),
                                   QStringLiteral("qla_ldx.EXE - updated at")),
              QStringLiteral("2024-03-05 14:07:09"));
    // The other store is separate.
    EXPECT_FALSE(Registry::keyExists(Root::LocalMachine, Key));

    // Writing through another spelling replaces the value and keeps the first spelling.
    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, QStringLiteral("software\\zq zezaziv\\ZQ UPDATE"),
                                   QStringLiteral("QLA_LDX.EXE - UPDATED AT"), QStringLiteral("later")));
    // A single name in the list shows that the write above replaced the value and did not add a
    // second one differing only in case.
    EXPECT_EQ(Registry::valueNames(Root::CurrentUser, Key), QStringList{name});
    EXPECT_EQ(Registry::readString(Root::CurrentUser, Key, name), QStringLiteral("later"));
    EXPECT_EQ(Registry::subKeys(Root::CurrentUser, QStringLiteral("SOFTWARE\\Zq Zezaziv")),
              QStringList{QStringLiteral("Zq Update")});

    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, Key, QStringLiteral("Count"), 3));
    EXPECT_EQ(Registry::value(Root::CurrentUser, Key, QStringLiteral("Count")).toInt(), 3);
}

// Names with the characters the file format uses itself survive, and the
// empty name is the key's default value.
TEST_F(RegistryTest, AwkwardNamesAndTheDefaultValue)
{
    // QString() is the default value's name; the others hold separators, a percent sign, brackets,
    // an equals sign and a semicolon.
    const QStringList names = {QStringLiteral("a/b"), QStringLiteral("c\\d"), QStringLiteral("100%"),
                               QStringLiteral("@home"), QStringLiteral("[x] = y; z"), QString()};
    for (const QString& n : names)
        ASSERT_TRUE(Registry::setValue(Root::LocalMachine, Key, n, QStringLiteral("v:") + n));
    // Both lists are sorted before the comparison, so the test does not depend on the order in
    // which names are stored.
    QStringList listed = Registry::valueNames(Root::LocalMachine, Key);
    listed.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (const QString& n : names)
        EXPECT_EQ(Registry::readString(Root::LocalMachine, Key, n), QStringLiteral("v:") + n) << n.toStdString();
    // The slash in "a/b" and the backslash in "c\d" are part of the names and must not turn into
    // subkeys.
    EXPECT_TRUE(Registry::subKeys(Root::LocalMachine, Key).isEmpty());
}

TEST_F(RegistryTest, DeleteValuesAndKeys)
{
    const QString sub = Key + QStringLiteral("\\Folders");
    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, Key, QStringLiteral("a"), 1));
    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, sub, QStringLiteral("b"), 2));
    // Deletes "a" by the name "A": deletion ignores case as reading does.
    EXPECT_TRUE(Registry::deleteValue(Root::CurrentUser, Key, QStringLiteral("A")));
    EXPECT_FALSE(Registry::valueExists(Root::CurrentUser, Key, QStringLiteral("a")));
    EXPECT_TRUE(Registry::keyExists(Root::CurrentUser, Key)); // its subkey keeps it
    // Deleting a value that does not exist counts as success, since the wanted state is already
    // there.
    EXPECT_TRUE(Registry::deleteValue(Root::CurrentUser, Key, QStringLiteral("never there")));
    // Deletes a parent, and everything below it has to go: the key, its Folders subkey and the
    // value in there.
    EXPECT_TRUE(Registry::deleteKey(Root::CurrentUser, QStringLiteral("SOFTWARE\\ZQ ZEZAZIV")));
    EXPECT_FALSE(Registry::keyExists(Root::CurrentUser, sub));
    EXPECT_FALSE(Registry::keyExists(Root::CurrentUser, QStringLiteral("SOFTWARE\\Zq Zezaziv")));
    EXPECT_TRUE(Registry::subKeys(Root::CurrentUser, QStringLiteral("SOFTWARE")).isEmpty());
}

TEST_F(RegistryTest, UnwritableStoreReportsFailure)
{
    // A folder where the store file should be makes every write fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("LocalMachine.conf")));
    EXPECT_FALSE(Registry::setValue(Root::LocalMachine, Key, QStringLiteral("x"), 1));
    // After a failed write the value must not be readable either, for instance from memory.
    EXPECT_FALSE(Registry::valueExists(Root::LocalMachine, Key, QStringLiteral("x")));
}

// Not a test of the fixture, whose override variable would hide the XDG folders.
TEST(RegistryPaths, XdgFoldersWithoutOverride)
{
    qunsetenv("LDX_REGISTRY_DIR");
    const QByteArray home = qgetenv("XDG_CONFIG_HOME"), dirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg-home");
    // The XDG rules ignore relative paths, so "relative" is skipped and the first absolute entry,
    // /etc/site, is taken.
    qputenv("XDG_CONFIG_DIRS", "relative:/etc/site:/etc/xdg");
    EXPECT_EQ(Registry::storePath(Root::CurrentUser), QStringLiteral("/tmp/cfg-home/Zq Zezaziv/registry-user.conf"));
    EXPECT_EQ(Registry::storePath(Root::LocalMachine), QStringLiteral("/etc/site/Zq Zezaziv/registry-machine.conf"));
    // A null array means the variable was not set before, so it is removed instead of being left
    // empty. The checks above are EXPECT and not ASSERT, so this also runs after a mismatch.
    const auto restore = [](const char* name, const QByteArray& v) {
        if (v.isNull())
            qunsetenv(name);
        else
            qputenv(name, v);
    };
    restore("XDG_CONFIG_HOME", home);
    restore("XDG_CONFIG_DIRS", dirs);
}

} // namespace

#include "platform/registry/ProgramLock.h"

#include <QCoreApplication>
#include <QLockFile>

namespace {

// Follows one lock from free to held to free, then puts a stale lock file in its place. The
// programs named here are just paths; neither file is created.
TEST(ProgramLockTest, HeldWhileAcquiredAndStaleLocksDoNotCount)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/QLA_LDX");
    const QString other = dir.path() + QStringLiteral("/sub/QLA_LDX");
    EXPECT_NE(ProgramLock::lockPath(program), ProgramLock::lockPath(other)); // per installed copy
    EXPECT_TRUE(ProgramLock::heldBy(program).isEmpty());
    {
        // The lock lasts as long as this object, so the end of the block releases it.
        auto lock = ProgramLock::acquire(program);
        ASSERT_TRUE(lock);
        EXPECT_EQ(ProgramLock::heldBy(program),
                  QStringLiteral("the lock file %1 is held by process %2")
                      .arg(ProgramLock::lockPath(program))
                      .arg(QCoreApplication::applicationPid()));
        // Even the process that holds the lock cannot take it a second time.
        EXPECT_FALSE(ProgramLock::acquire(program));
        EXPECT_TRUE(ProgramLock::heldBy(other).isEmpty());
    }
    EXPECT_TRUE(ProgramLock::heldBy(program).isEmpty());

    // A lock file left by a process that no longer runs.
    {
        QFile f(ProgramLock::lockPath(program));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The layout QLockFile writes: process id, program name, host name. The id is above any
        // that Linux gives out, so no such process runs. The host name has to be this machine's,
        // because a process id says nothing about another host. The end of the block closes the
        // file, so the text is on disk before the check.
        f.write("2147483000\nQLA_LDX\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    EXPECT_TRUE(ProgramLock::heldBy(program).isEmpty());
    // Acquiring has to succeed over the stale file, with no need to delete it first.
    EXPECT_TRUE(ProgramLock::acquire(program));
}

} // namespace
