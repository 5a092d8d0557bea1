/*
 * Tests how window positions, the last printer and other values are saved to and read from the
 * registry store, and how special folders are found. The fixture points the store at a temporary
 * folder, so tests neither see each other's values nor touch the user's. Window tests write or
 * save values, restore a window and compare its pixels with the stored twips, 15 to a pixel. The
 * folder test works without the fixture and swaps the environment itself.
 */
#include "core/modAppPublic.h"
#include "core/modRegFunctions.h"
#include "core/modUpdates.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace modAppPublic;
using namespace modRegFunctions;

namespace {

// A private settings store for each test.
struct SettingsFixture : ::testing::Test {
    // Googletest builds a new fixture object for each test, so dir is a new, empty folder each
    // time. The variable has to be set before the test's first registry access.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("LDX_REGISTRY_DIR", dir.path().toLocal8Bit());
    }
    // Runs before dir is destroyed, so the variable does not outlive the folder it names.
    void TearDown() override { qunsetenv("LDX_REGISTRY_DIR"); }

    // A failed assertion here leaves this helper but not the calling test, which goes on with the
    // failure recorded.
    void store(const QString& window, const QString& name, int value)
    {
        ASSERT_TRUE(Registry::setValue(Registry::Root::CurrentUser,
                                       QStringLiteral("SOFTWARE\\Zq Zezaziv\\QLA-LDX\\") + window, name, value));
    }
    // A value that is not stored comes back as an invalid QVariant, which the tests use to show
    // that nothing was written.
    QVariant stored(const QString& window, const QString& name)
    {
        return Registry::value(Registry::Root::CurrentUser, QStringLiteral("SOFTWARE\\Zq Zezaziv\\QLA-LDX\\") + window,
                               name);
    }

    std::unique_ptr<QMainWindow> mainWindow()
    {
        auto w = std::make_unique<QMainWindow>();
        // The settings key is the object name without "frm", so this window's values lie under
        // "MDI".
        w->setObjectName(QStringLiteral("frmMDI"));
        w->setCentralWidget(new QMdiArea);
        return w;
    }

    QTemporaryDir dir;
};

// Twips to whole pixels, for example 6000 / 15 = 400.
int px(double twips) { return int(std::nearbyint(twips / 15)); }

// Where a main window without a usable stored position goes.
QRect defaultPlacement(const QWidget& w)
{
    const QSize s = w.screen()->geometry().size();
    const double sw = s.width() * 15.0, sh = s.height() * 15.0;
    // Four fifths of the full screen, centred. On a 1920 x 1080 screen the width is 28800 twips,
    // of which 23040 are used; half of the remaining 5760 is 2880, so left is 192 and width 1536.
    // Top and height become 108 and 864 in the same way. The margin is halved as an integer, so an
    // odd twip is dropped before the conversion.
    return QRect(px(int(std::nearbyint(sw - sw * 4 / 5)) / 2), px(int(std::nearbyint(sh - sh * 4 / 5)) / 2),
                 px(sw * 4 / 5), px(sh * 4 / 5));
}

} // namespace

TEST_F(SettingsFixture, MainWindowWithoutUsablePositionIsCentredAtFourFifthsAndMaximised)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> values;
        int state;
    };
    // A refused Left or Top discards the stored size too: the last two rows would otherwise give
    // 400 x 300 pixels. The state is judged apart from that: a stored 0 keeps the window normal,
    // and a missing State means maximised.
    const Case cases[] = {
        {"first start", {}, 2},
        {"saved maximised only", {{"State", 2}}, 2},
        {"left 105", {{"Left", 105}, {"Top", 300}, {"Width", 6000}, {"Height", 4500}, {"State", 0}}, 0},
        {"top -180", {{"Left", 300}, {"Top", -180}, {"Width", 6000}, {"Height", 4500}}, 2},
    };
    for (const Case& c : cases) {
        // Clears the values of the previous case, which would otherwise count for rows that store
        // fewer.
        Registry::deleteKey(Registry::Root::CurrentUser, QStringLiteral("SOFTWARE"));
        for (const auto& [name, value] : c.values)
            store(QStringLiteral("MDI"), QString::fromLatin1(name), value);
        auto w = mainWindow();
        RestoreWindowPosition(w.get(), QStringLiteral("QLA-LDX"));
        EXPECT_EQ(w->geometry(), defaultPlacement(*w)) << c.what;
        EXPECT_EQ(bool(w->windowState() & Qt::WindowMaximized), c.state == 2) << c.what;
    }
}

TEST_F(SettingsFixture, MainWindowReturnsExactlyWhereItWasSaved)
{
    {
        auto w = mainWindow();
        w->setGeometry(30, 45, 600, 400);
        w->show();
        // The window must be visible before saving, since a hidden one saves nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        SaveWindowPosition(w.get(), QStringLiteral("QLA-LDX"));
    }
    const QRect outer = [&] {
        return QRect(stored("MDI", "Left").toInt(), stored("MDI", "Top").toInt(), stored("MDI", "Width").toInt(),
                     stored("MDI", "Height").toInt());
    }();
    EXPECT_EQ(stored("MDI", "State").toInt(), 0);
    // The stored size is the 600 x 400 that was set, without any frame: 9000 by 6000 twips.
    EXPECT_EQ(outer.width(), 600 * 15);
    EXPECT_EQ(outer.height(), 400 * 15);
    EXPECT_EQ(outer.left() % 15, 0);

    // A new window, so its position can come only from the store.
    auto w = mainWindow();
    RestoreWindowPosition(w.get(), QStringLiteral("QLA-LDX"));
    EXPECT_EQ(w->frameGeometry(), QRect(outer.left() / 15, outer.top() / 15, 600, 400));
    EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);

    // A position off the screen is used as it is.
    store("MDI", "Left", -30000);
    RestoreWindowPosition(w.get(), QStringLiteral("QLA-LDX"));
    EXPECT_EQ(w->pos().x(), -2000);
}

TEST_F(SettingsFixture, HiddenMinimisedAndMaximisedWindowsSaveLittleOrNothing)
{
    auto w = mainWindow();
    w->setGeometry(30, 45, 600, 400);
    SaveWindowPosition(w.get(), QStringLiteral("QLA-LDX")); // hidden
    // Not even the key may be created for a hidden window.
    EXPECT_FALSE(Registry::keyExists(Registry::Root::CurrentUser, QStringLiteral("SOFTWARE\\Zq Zezaziv\\QLA-LDX\\MDI")));

    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->setWindowState(Qt::WindowMinimized);
    SaveWindowPosition(w.get(), QStringLiteral("QLA-LDX"));
    EXPECT_FALSE(stored("MDI", "State").isValid());

    // Only the state is written, which gives the same store as the "saved maximised only" case
    // above.
    w->setWindowState(Qt::WindowMaximized);
    SaveWindowPosition(w.get(), QStringLiteral("QLA-LDX"));
    EXPECT_EQ(stored("MDI", "State").toInt(), 2);
    EXPECT_FALSE(stored("MDI", "Top").isValid());
    EXPECT_FALSE(stored("MDI", "Width").isValid());
}

TEST_F(SettingsFixture, OtherWindowsNeverShrinkBelowTheirDesignSize)
{
    // Stored sizes are in twips, expected ones in pixels. The design size is 300 x 200, and width
    // and height are compared separately: 3000 x 2250 twips are 200 x 150 pixels and lose on both
    // sides, while the last row takes 400 from the store and 200 from the design.
    struct Case {
        int storedWidth, storedHeight;
        QSize expected;
    };
    const Case cases[] = {
        {3000, 2250, {300, 200}},  // smaller than designed: design size
        {6000, 4500, {400, 300}},  // larger: the stored size
        {6000, -1, {400, 200}},    // no stored height counts as 0
    };
    for (const Case& c : cases) {
        Registry::deleteKey(Registry::Root::CurrentUser, QStringLiteral("SOFTWARE"));
        store("CustomerEdit", "Width", c.storedWidth);
        // -1 marks a case that stores no height.
        if (c.storedHeight >= 0)
            store("CustomerEdit", "Height", c.storedHeight);
        QDialog d;
        d.setObjectName(QStringLiteral("frmCustomerEdit"));
        d.setGeometry(70, 80, 300, 200);
        RestoreWindowPosition(&d, QStringLiteral("QLA-LDX"));
        // The position stays at 70, 80, because for such a window only the size is restored.
        EXPECT_EQ(d.geometry(), QRect(QPoint(70, 80), c.expected)) << c.storedWidth;
        EXPECT_EQ(d.windowState(), Qt::WindowNoState);
    }

    // Saving a normal dialog writes its size, but no position.
    QDialog d;
    d.setObjectName(QStringLiteral("frmCustomerEdit"));
    d.setGeometry(70, 80, 320, 210);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The last case above left a Width of 6000 in the store, so the 4800 expected next also proves
    // that saving overwrites it.
    SaveWindowPosition(&d, QStringLiteral("QLA-LDX"));
    EXPECT_EQ(stored("CustomerEdit", "Width").toInt(), 320 * 15);
    EXPECT_EQ(stored("CustomerEdit", "Height").toInt(), 210 * 15);
    EXPECT_FALSE(stored("CustomerEdit", "Left").isValid());
}

TEST_F(SettingsFixture, LastPrinterAndTray)
{
    // With nothing stored the defaults are an empty name and tray 0.
    EXPECT_EQ(GetLastPrinter(), QString());
    EXPECT_EQ(GetLastPrintTray(), 0);
    SaveLastPrinter(QStringLiteral("Office Laser"));
    SaveLastPrintTray(259);
    EXPECT_EQ(GetLastPrinter(), QStringLiteral("Office Laser"));
    EXPECT_EQ(GetLastPrintTray(), 259);
    // The printer lies directly under the application's key and not under a window's.
    EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, QStringLiteral("SOFTWARE\\Zq Zezaziv\\QLA-LDX"),
                                   QStringLiteral("Printer")),
              QStringLiteral("Office Laser"));
}

TEST_F(SettingsFixture, RegistryRoutines)
{
    const QString path = QStringLiteral("SOFTWARE\\Zq Zezaziv\\QLA-LDX");
    RegKey key;
    // Opening does not create a missing key, and reading through the unopened key gives empty
    // text, not an error.
    EXPECT_EQ(OpenRegKey(Registry::Root::CurrentUser, path, KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadRegString(key, QStringLiteral("Products Sort By")), QString());
    EXPECT_EQ(OpenOrCreateRegKey(Registry::Root::CurrentUser, path, KEY_ALL_ACCESS_USED, key), ERROR_SUCCESS);
    EXPECT_EQ(SetRegString(key, QStringLiteral("Products Sort By"), QStringLiteral("Code")), ERROR_SUCCESS);
    // The closing null character must not come back: the read below expects plain "Text".
    EXPECT_EQ(SetRegString(key, QStringLiteral("Zero"), QStringLiteral("Text") + QChar(0)), ERROR_SUCCESS);
    EXPECT_EQ(SetRegString(key, QStringLiteral("Empty"), QString()), ERROR_SUCCESS);

    RegKey reader;
    EXPECT_EQ(OpenRegKey(Registry::Root::CurrentUser, path, KEY_READ, reader), ERROR_SUCCESS);
    // Value names ignore case.
    EXPECT_EQ(ReadRegString(reader, QStringLiteral("products sort by")), QStringLiteral("Code"));
    EXPECT_EQ(ReadRegString(reader, QStringLiteral("Zero")), QStringLiteral("Text"));
    // An empty value and a missing one both read as empty text, so a caller cannot tell them apart
    // here.
    EXPECT_EQ(ReadRegString(reader, QStringLiteral("Empty")), QString());
    EXPECT_EQ(ReadRegString(reader, QStringLiteral("Missing")), QString());
    // A key opened for reading does not write.
    EXPECT_EQ(SetRegString(reader, QStringLiteral("Products Sort By"), QStringLiteral("Name")), ERROR_ACCESS_DENIED);
    // Read once more to show that the refused write left the value as it was.
    EXPECT_EQ(ReadRegString(reader, QStringLiteral("Products Sort By")), QStringLiteral("Code"));

    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/tmp/out")), QStringLiteral("/tmp/out/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/tmp/out/")), QStringLiteral("/tmp/out/"));
    // Empty text becomes "/", the root folder, so a caller must check for an empty path first.
    EXPECT_EQ(AddTrailingBackslash(QString()), QStringLiteral("/"));
}

TEST(SpecialFolders, KnownIdsWithTrailingSeparatorMissingFoldersEmpty)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Kept for the end of the test, since the environment belongs to the whole process.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // By the XDG rules the user's configuration can name another desktop folder, so it is moved
    // into the temporary home too.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());

    EXPECT_EQ(modUpdates::GetSpecialFolderPath(0), QStringLiteral("/usr/"));
    EXPECT_EQ(modUpdates::GetSpecialFolderPath(1), QStringLiteral("/usr/bin/"));
    EXPECT_EQ(modUpdates::GetSpecialFolderPath(11), QStringLiteral("/usr/lib/"));
    EXPECT_EQ(modUpdates::GetSpecialFolderPath(110), QString()); // no desktop folder: empty, not "/"
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Desktop")));
    // The same id gives a path as soon as the folder exists, so the earlier empty result is not
    // remembered.
    EXPECT_EQ(modUpdates::GetSpecialFolderPath(110), home.path() + QStringLiteral("/Desktop/"));
    for (int undefined : {2, 10, 100, 150, -1})
        EXPECT_EQ(modUpdates::GetSpecialFolderPath(undefined), QString()) << undefined;

    qputenv("HOME", oldHome);
    // An empty old value is taken as not set, and the variable is removed rather than set to empty
    // text.
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}
