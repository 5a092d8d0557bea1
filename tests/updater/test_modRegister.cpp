/*
 * Checks the steps of an update that go beyond copying: fonts, icon associations, installers and
 * the file kinds that used to be registered. The system tools are replaced by scripts that write
 * down their arguments, and the registry tells the code where to find them, so the tests can
 * compare the calls themselves. Some tests call the functions directly, others go through
 * RunUpdate with a version list. Font and icon functions answer a failure with a warning box and
 * false, while installer functions raise LdxError with the exit code in its text.
 */
#include "UpdaterFixture.h"

#include "updater/modUpdate.h"

#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"

#include <unistd.h>

namespace {

using namespace modRegister;
using Registry::Root;

class Registration : public ldxtest::UpdaterFixture {
protected:
    // A fake tool that appends its arguments to bin/<name>.calls and exits with `code`.
    void fakeTool(const QString& name, int code = 0)
    {
        // $0 is the script's own path, so the calls are noted beside it. They are appended, and
        // setting up the same tool again with another exit code keeps the earlier ones.
        const QString p = script(QStringLiteral("bin/") + name,
                                 QStringLiteral("echo \"$*\" >> \"$0.calls\"\nexit %1\n").arg(code).toUtf8());
        Registry::setValue(Root::LocalMachine, ToolsKey, name, p);
    }
    // Gives one element for each call, with the arguments joined by blanks; one argument with a
    // blank looks like two here.
    QStringList calls(const QString& name) const
    {
        return QString::fromUtf8(read(QStringLiteral("bin/") + name + QStringLiteral(".calls")))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // The expected mode depends on who runs the tests: root installs for the system, others for
    // themselves.
    QString mode() const { return geteuid() == 0 ? QStringLiteral("system") : QStringLiteral("user"); }
};

TEST_F(Registration, ToolsAreFoundByAbsolutePathOnly)
{
    // Without an entry under ToolsKey the tool is taken from /usr/bin; an entry takes its place.
    EXPECT_EQ(ToolPath(QStringLiteral("fc-cache")), QStringLiteral("/usr/bin/fc-cache"));
    fakeTool(QStringLiteral("fc-cache"));
    EXPECT_EQ(ToolPath(QStringLiteral("fc-cache")), path(QStringLiteral("bin/fc-cache")));
}

TEST_F(Registration, FontsAreCopiedOnceAndTheCacheRefreshed)
{
    fakeTool(QStringLiteral("fc-cache"));
    const QString font = write(QStringLiteral("update/Name.ttf"), "font data");
    // The ending of the copy comes from the third argument and not from the source, so Name.ttf is
    // stored as Name.TTF.
    EXPECT_TRUE(InstallFont(run, font, QStringLiteral("TTF")));
    EXPECT_EQ(read(QStringLiteral("fonts/Name.TTF")), QByteArray("font data"));
    EXPECT_EQ(calls(QStringLiteral("fc-cache")), QStringList{QStringLiteral("-f ") + path(QStringLiteral("fonts/"))});
    // Present already: nothing is copied or refreshed.
    EXPECT_TRUE(InstallFont(run, font, QStringLiteral("TTF")));
    EXPECT_EQ(calls(QStringLiteral("fc-cache")).size(), 1);
    EXPECT_TRUE(answers.asked.empty());

    fakeTool(QStringLiteral("fc-cache"), 1);
    // A new name is needed here: Name.TTF is present already, and the failing refresh would not be
    // run for it.
    EXPECT_FALSE(InstallFont(run, write(QStringLiteral("update/Other.otf"), "x"), QStringLiteral("otf")));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(answers.asked[0].prompt.startsWith(QStringLiteral("Failed to install font.\n\nThe font cache could not be refreshed")));
    EXPECT_EQ(answers.asked[0].style, int(MessageRoutine::Exclamation));

    // Here the copy itself fails, and the message names the target and not the missing source.
    EXPECT_FALSE(InstallFont(run, path(QStringLiteral("update/Missing.ttf")), QStringLiteral("ttf")));
    EXPECT_EQ(answers.asked.back().prompt,
              QStringLiteral("Failed to install font.\n\nCopy to \"%1\" failed.").arg(path(QStringLiteral("fonts/Missing.ttf"))));
}

TEST_F(Registration, FontEntriesOfARunAreNeverBackedUpAndFailuresDoNotStopIt)
{
    fakeTool(QStringLiteral("fc-cache"), 1);
    write(QStringLiteral("update/Name.ttf"), "font", QStringLiteral("1.0.0.0"));
    write(QStringLiteral("install/QLA_LDX"), "p");
    // The first letter is the action and the second the kind, F for a font; [Font] stands for the
    // fonts folder.
    writeVersionList("1.0.0.0 F F Name.ttf [Font]Name.TTF\n");
    QStringList status;
    run.StatusLine = [&](const QString& s) { status << s; };
    // The refresh fails and still the run succeeds: a font problem warns and causes no roll-back.
    EXPECT_TRUE(modUpdate::RunUpdate(run));
    EXPECT_TRUE(logLines().contains(QStringLiteral("Register Font \"%1\"").arg(path(QStringLiteral("fonts/Name.TTF")))));
    // As the first status line it also shows that no backup step came before it. value(0) gives an
    // empty text when the list is empty, where an index would be out of range.
    EXPECT_EQ(status.value(0), QStringLiteral("Registering Font Name.TTF..."));
    EXPECT_EQ(read(QStringLiteral("fonts/Name.TTF")), QByteArray("font"));
    EXPECT_EQ(answers.asked.size(), 1u); // the warning of the failed refresh
}

TEST_F(Registration, IconsBecomeAMimeTypeWithADesktopEntry)
{
    fakeTool(QStringLiteral("xdg-mime"));
    fakeTool(QStringLiteral("xdg-desktop-menu"));
    run.ProgramPath = path(QStringLiteral("install/QLA_LDX"));
    const QString icon = write(QStringLiteral("install/icons/doc.png"), "png");
    ASSERT_TRUE(AssociateIcon(run, QStringLiteral(".abc"), icon));
    // The file names join the program's base name in lower case with the extension, and the files
    // lie beside the icon.
    const QString xml = path(QStringLiteral("install/icons/zq-qla_ldx-abc.xml"));
    const QString desktop = path(QStringLiteral("install/icons/zq-qla_ldx-abc.desktop"));
    const QString mimeXml = QString::fromUtf8(read(QStringLiteral("install/icons/zq-qla_ldx-abc.xml")));
    EXPECT_TRUE(mimeXml.contains(QStringLiteral("<mime-type type=\"application/x-zq-abc\">")));
    EXPECT_TRUE(mimeXml.contains(QStringLiteral("<glob pattern=\"*.abc\"/>")));
    EXPECT_TRUE(mimeXml.contains(QStringLiteral("<icon name=\"%1\"/>").arg(icon)));
    const QString entry = QString::fromUtf8(read(QStringLiteral("install/icons/zq-qla_ldx-abc.desktop")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"%1\" %f\n").arg(run.ProgramPath)));
    EXPECT_TRUE(entry.contains(QStringLiteral("Icon=%1\n").arg(icon)));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-zq-abc;\n")));
    // The lists are compared in order: the type is installed first and then gets its default
    // program.
    EXPECT_EQ(calls(QStringLiteral("xdg-mime")),
              QStringList({QStringLiteral("install --mode %1 %2").arg(mode(), xml),
                           QStringLiteral("default zq-qla_ldx-abc.desktop application/x-zq-abc")}));
    EXPECT_EQ(calls(QStringLiteral("xdg-desktop-menu")),
              QStringList{QStringLiteral("install --mode %1 --novendor %2").arg(mode(), desktop)});
    // Unchanged: the tools are not run again.
    ASSERT_TRUE(AssociateIcon(run, QStringLiteral("abc"), icon));
    EXPECT_EQ(calls(QStringLiteral("xdg-mime")).size(), 2);
    EXPECT_TRUE(answers.asked.empty());

    EXPECT_FALSE(AssociateIcon(run, QString(), icon));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("A file extension has not been specified for icon association.")});
    // A failing tool: a warning, and the entry is written again next time.
    fakeTool(QStringLiteral("xdg-desktop-menu"), 2);
    EXPECT_FALSE(AssociateIcon(run, QStringLiteral("xyz"), icon));
    EXPECT_TRUE(answers.asked.back().prompt.startsWith(QStringLiteral("Unable to associate icon.\n\n")));
    // The entry must not stay after the failure. An unchanged entry makes the next call skip the
    // tools, and the association would never be completed.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("install/icons/zq-qla_ldx-xyz.desktop"))));
}

TEST_F(Registration, InstallersRunFromTheUpdateFolderWithTheirExitCode)
{
    // The script ends with its first argument as the exit code, so the text of a case chooses the
    // code: "setup 4" ends with 4.
    script(QStringLiteral("update/setup"), "echo \"$*\" > \"$0.args\"\nexit \"$1\"\n");
    write(QStringLiteral("update/plain.sh"), "exit 0\n"); // a script without the executable bit
    // Coming back without an exception is the sign of success.
    InstallOther(run, QStringLiteral("setup 0 \"a b\""));
    EXPECT_EQ(read(QStringLiteral("update/setup.args")), QByteArray("0 a b\n"));
    InstallOther(run, QStringLiteral("plain.sh"));
    struct Case {
        bool package;
        const char* text;
        const char* error;
    };
    // The exit code of the script is passed on in the text. Code 0 in an error means that nothing
    // could be run, for a missing file as for an empty text. The package function adds "(All
    // users)".
    const Case cases[] = {
        {false, "setup 4", "Error code 4"},
        {true, "setup 5", "Error code 5 (All users)"},
        {true, "missing.sh", "Error code 0 (All users)"},
        {false, "", "Error code 0"},
    };
    for (const Case& c : cases) {
        try {
            if (c.package)
                InstallComponentMsi(run, QString::fromLatin1(c.text));
            else
                InstallOther(run, QString::fromLatin1(c.text));
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.text << ": no error";
        } catch (const LdxError& e) {
            EXPECT_EQ(e.description(), QString::fromLatin1(c.error)) << c.text;
            EXPECT_EQ(e.number(), LdxError::GeneralError);
        }
    }
}

TEST_F(Registration, RegistrationKindsAreCopiedAndSayRegistrationIsNotNeeded)
{
    write(QStringLiteral("install/QLA_LDX"), "p");
    // An installed older com.so makes its row go through the unregister step as well; the other
    // three files are new and are expected with register lines only.
    write(QStringLiteral("install/com.so"), "old", QStringLiteral("1.0.0.0"));
    for (const char* f : {"com.so", "soft.so", "asm.dll", "addin.so"})
        write(QStringLiteral("update/") + QString::fromLatin1(f), "new", QStringLiteral("2.0.0.0"));
    // R and r are standard files, A is a .NET file, and O is a standard file that also brings the
    // line about the mail add-in.
    writeVersionList("2.0.0.0 D R com.so [QLA_LDX]com.so\n"
                     "2.0.0.0 D r soft.so [QLA_LDX]soft.so\n"
                     "2.0.0.0 D A asm.dll [QLA_LDX]asm.dll\n"
                     "2.0.0.0 D O addin.so [QLA_LDX]addin.so\n");
    QStringList status;
    run.StatusLine = [&](const QString& s) { status << s; };
    ASSERT_TRUE(modUpdate::RunUpdate(run));
    const QStringList lines = logLines();
    const QString note = QStringLiteral(": registration not needed on this system");
    // Lines without the note announce a step, and those with it tell its outcome. Only their
    // presence is tested, not their order.
    for (const QString& l : {QStringLiteral("unregister \"%1\"").arg(path(QStringLiteral("install/com.so"))),
                             QStringLiteral("Unregister standard file \"%1\"").arg(path(QStringLiteral("install/com.so"))) + note,
                             QStringLiteral("register new \"%1\"").arg(path(QStringLiteral("install/com.so"))),
                             QStringLiteral("Register standard file \"%1\"").arg(path(QStringLiteral("install/com.so"))) + note,
                             QStringLiteral("Register standard file \"%1\"").arg(path(QStringLiteral("install/soft.so"))) + note,
                             QStringLiteral("register .NET new \"%1\"").arg(path(QStringLiteral("install/asm.dll"))),
                             QStringLiteral("Register .NET file \"%1\"").arg(path(QStringLiteral("install/asm.dll"))) + note,
                             QStringLiteral("Register standard file \"%1\"").arg(path(QStringLiteral("install/addin.so"))) + note,
                             QStringLiteral("Configure the mail add-in") + note})
        EXPECT_TRUE(lines.contains(l)) << l.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Registration not needed on this system: asm.dll")));
    // The missing registration must not keep the files themselves from being replaced.
    for (const char* f : {"com.so", "soft.so", "asm.dll", "addin.so"})
        EXPECT_EQ(read(QStringLiteral("install/") + QString::fromLatin1(f)), QByteArray("new")) << f;
}

} // namespace
