/*
 * Checks that clsEmailSettings looks its values up in the registry store at the time of each call.
 * One object is created on an empty store, asked for its defaults, and then gives the values
 * written afterwards. The password also depends on the file permissions of the store.
 */
#include "platform/registry/Registry.h"
#include "services/mail/clsEmailSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using Registry::Root;

// The variable holds for the whole process, so TearDown removes it before dir is destroyed and its
// folder deleted.
class EmailSettingsStore : public ::testing::Test {
protected:
    void SetUp() override { qputenv("LDX_REGISTRY_DIR", dir.path().toLocal8Bit()); }
    void TearDown() override { qunsetenv("LDX_REGISTRY_DIR"); }
    QTemporaryDir dir;
};

TEST_F(EmailSettingsStore, ReadsTheKeysOfTheStore)
{
    clsEmailSettings s;
    EXPECT_EQ(s.sendMethodText(), QString());
    EXPECT_EQ(s.mailClientProgram(), QStringLiteral("xdg-open"));
    EXPECT_EQ(s.smtpSettings().security, SmtpSettings::Security::StartTls);

    const QString mail = QStringLiteral("Software\\Zq Zezaziv\\Email");
    // The send method is the unnamed value of a key of its own, beside the Email key and not
    // inside it.
    ASSERT_TRUE(Registry::setValue(Root::CurrentUser, QStringLiteral("Software\\Zq Zezaziv\\Email Send Method"), {},
                                   QStringLiteral("4")));
    // The default mail program takes two steps: this value names a subkey, and the unnamed value
    // of that subkey is the program. The two differ in the case of the first letter, so the check
    // below shows which one was returned.
    Registry::setValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Clients\\Mail"), {}, QStringLiteral("Affixa"));
    Registry::setValue(Root::LocalMachine, QStringLiteral("SOFTWARE\\Clients\\Mail\\Affixa"), {},
                       QStringLiteral("affixa"));
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("SMTP Server"), QStringLiteral("mail.example.test"));
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("SMTP From"), QStringLiteral("orders@example.test"));
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("SMTP Port"), 2525);
    // "TLS" means encrypted from the first byte (Implicit); with no value the answer was StartTls.
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("SMTP Security"), QStringLiteral("TLS"));
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("SMTP User"), QStringLiteral("orders"));
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("SMTP Password"), QStringLiteral("pw"));
    Registry::setValue(Root::CurrentUser, mail, QStringLiteral("Mail Program"), QStringLiteral("/usr/bin/mailer"));

    EXPECT_EQ(s.sendMethodText(), QStringLiteral("4"));
    EXPECT_EQ(s.defaultMailProgram(), QStringLiteral("affixa"));
    EXPECT_EQ(s.mailClientProgram(), QStringLiteral("/usr/bin/mailer"));
    const QString store = Registry::storePath(Root::CurrentUser);

    // A store others can read gives no password.
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Only the password is held back; host, port and user are still returned.
    SmtpSettings smtp = s.smtpSettings();
    EXPECT_EQ(smtp.host, QStringLiteral("mail.example.test"));
    EXPECT_EQ(s.smtpFromAddress(), QStringLiteral("orders@example.test"));
    EXPECT_EQ(smtp.port, 2525);
    EXPECT_EQ(smtp.security, SmtpSettings::Security::Implicit);
    EXPECT_EQ(smtp.user, QStringLiteral("orders"));
    EXPECT_EQ(smtp.password, QString());

    // With access for the owner alone, the same object returns the password, so the permissions
    // are looked at anew.
    QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(s.smtpSettings().password, QStringLiteral("pw"));
}

} // namespace
