#include "shell/frmAbout2004.h"
#include "ModalWindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The two texts default to empty, so a table row names just the fields it is about.
frmAbout2004::VersionInfo version(int major, int minor, int revision, const QString& comments = {},
                                  const QString& copyright = {})
{
    frmAbout2004::VersionInfo v;
    v.Major = major;
    v.Minor = minor;
    v.Revision = revision;
    v.Comments = comments;
    v.LegalCopyright = copyright;
    return v;
}

TEST(AboutBox, Texts)
{
    struct Case {
        frmAbout2004::VersionInfo version;
        const char* productLine;
        const char* comments;
        const char* copyright;
    };
    const Case cases[] = {
        {version(4, 9, 12), "QLA-LDX, Version 4.9.12", "", ""},
        // Labels show an ampersand as written (no mnemonics in the box).
        {version(10, 0, 7, QStringLiteral("Orders & Stock <Lager>")), "QLA-LDX, Version 10.0.7",
         "Orders & Stock <Lager>", ""},
        {version(1, 2, 3, {}, QStringLiteral("Copyright 2004-2026 Zq Zezaziv")), "QLA-LDX, Version 1.2.3", "",
         "Copyright 2004-2026 Zq Zezaziv Software GmbH"},
        // The short name is replaced only where it is written exactly so.
        {version(1, 2, 3, {}, QStringLiteral("(c) zq zezaziv, Zq Zezaziv; Zq Zezaziv")), "QLA-LDX, Version 1.2.3", "",
         "(c) zq zezaziv, Zq Zezaziv Software GmbH; Zq Zezaziv Software GmbH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productLine);
        frmAbout2004 about(nullptr, c.version);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About QLA-LDX"));
        EXPECT_EQ(about.lblProductNameVersion->text(), QString::fromLatin1(c.productLine));
        EXPECT_EQ(about.lblComments->text(), QString::fromLatin1(c.comments));
        // With plain text the "<Lager>" of the second case is shown as written; automatic
        // detection might take it for a tag.
        for (QLabel* label : {about.lblProductNameVersion, about.lblComments, about.lblCopyright})
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(about.CopyrightNotice(), QString::fromLatin1(c.copyright));
        EXPECT_EQ(about.lblCopyright->text(), about.CopyrightNotice());
        EXPECT_TRUE(about.lblDatabaseVersion->text().isEmpty()) << "set by the main window";
    }
}

TEST(AboutBox, ProgramVersionAndLayout)
{
    frmAbout2004 about;
    EXPECT_TRUE(about.lblProductNameVersion->text().startsWith(QStringLiteral("QLA-LDX, Version ")));
    EXPECT_TRUE(about.CopyrightNotice().contains(frmAbout2004::FullCompanyName()));
    EXPECT_EQ(about.size(), QSize(515, 417));
    EXPECT_EQ(about.cmdOK->geometry(), QRect(418, 384, 89, 25));
    EXPECT_TRUE(about.cmdOK->isDefault());
    for (QLabel* label : {about.lblAddress, about.lblContactInfo[0], about.lblContactInfo[1], about.lblContactInfo[2],
                          about.lblDevelopedWith, about.lblInfo})
        EXPECT_FALSE(label->text().isEmpty());
}

TEST(AboutBox, EnterEscapeAndOkClose)
{
    // Key 0 stands for a click on OK, so the three passes expect Accepted, Rejected and Accepted.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape), 0}) {
        SCOPED_TRACE(key);
        frmAbout2004 about;
        bool wasShown = false;
        // Fails the test and closes the box if a key does not.
        ldxtest::WhenModal<frmAbout2004> box([&](frmAbout2004* shown) {
            // The address is compared, so another box of the same type would not count.
            wasShown = shown == &about;
            if (key)
                QTest::keyClick(&about, Qt::Key(key));
            else
                about.cmdOK->click();
        });
        // exec() blocks until the box closes, so the handler that presses the key must already be
        // in place.
        const int result = about.exec();
        EXPECT_EQ(result, key == int(Qt::Key_Escape) ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_TRUE(wasShown);
        EXPECT_FALSE(about.isVisible());
    }
}

} // namespace
