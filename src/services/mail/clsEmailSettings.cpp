/*
 * Answers each question of the mail service with a fresh read of the settings store, so a changed
 * setting takes effect at the next call. Most values go through mailValue, which supplies a
 * fallback. The send method and the machine's mail program have keys of their own and are read
 * directly.
 */
#include "services/mail/clsEmailSettings.h"

#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

using Registry::Root;

const QString MailKey = QStringLiteral("Software\\Zq Zezaziv\\Email");

// An empty value counts as not set, so storing a blank cannot switch a fallback off.
QString mailValue(const QString& name, const QString& fallback = QString())
{
    const QString v = Registry::readString(Root::CurrentUser, MailKey, name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

QString clsEmailSettings::sendMethodText()
{
    return Registry::readString(Root::CurrentUser, QStringLiteral("Software\\Zq Zezaziv\\Email Send Method"), {});
}

// The first read gives a client name, the second that client's own entry: for "Foo" it reads
// "SOFTWARE\Clients\Mail\Foo". An empty name stops here, as the second key would otherwise end in
// a bare backslash.
QString clsEmailSettings::defaultMailProgram()
{
    const QString key = QStringLiteral("SOFTWARE\\Clients\\Mail");
    const QString name = Registry::readString(Root::LocalMachine, key, {});
    return name.isEmpty() ? QString() : Registry::readString(Root::LocalMachine, key + QLatin1Char('\\') + name, {});
}

SmtpSettings clsEmailSettings::smtpSettings()
{
    SmtpSettings r;
    r.host = mailValue(QStringLiteral("SMTP Server"));
    // An unset or non-numeric port becomes 0.
    r.port = mailValue(QStringLiteral("SMTP Port")).toInt();
    // Case does not matter, and any text other than "none" or "tls" selects StartTls. A mistyped
    // value such as "non" therefore does not turn encryption off.
    const QString sec = mailValue(QStringLiteral("SMTP Security"), QStringLiteral("starttls")).toLower();
    r.security = sec == QLatin1String("none") ? SmtpSettings::Security::None
                 : sec == QLatin1String("tls") ? SmtpSettings::Security::Implicit
                                               : SmtpSettings::Security::StartTls;
    r.user = mailValue(QStringLiteral("SMTP User"));
    r.caFile = mailValue(QStringLiteral("SMTP CA File"));
    // The fallback replaces only an empty value; text that is not a number gives 0, not 30.
    r.timeoutSeconds = mailValue(QStringLiteral("SMTP Timeout"), QStringLiteral("30")).toInt();
    // Like the database login: a secret only from a store its owner alone can read.
    const QFile::Permissions p = QFileInfo(Registry::storePath(Root::CurrentUser)).permissions();
    // One group or other bit is enough to skip the password: mode 0600 passes, 0640 does not. The
    // remaining settings are still returned and nothing is reported, so the effect shows up only
    // as a login without a password.
    if (!(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)))
        r.password = mailValue(QStringLiteral("SMTP Password"));
    return r;
}

QString clsEmailSettings::smtpFromAddress() { return mailValue(QStringLiteral("SMTP From")); }

// xdg-open passes the file to whatever program the desktop has registered for its type.
QString clsEmailSettings::mailClientProgram()
{
    return mailValue(QStringLiteral("Mail Program"), QStringLiteral("xdg-open"));
}

QString clsEmailSettings::descriptionFileProgram()
{
    return mailValue(QStringLiteral("MAPI Program"), QStringLiteral("ZqMAPIEmail"));
}

// Common parent of the "Drafts" and "Outbox" folders, which the senders create themselves when
// they write.
QString clsEmailSettings::mailFolder()
{
    return mailValue(QStringLiteral("Mail Folder"),
                     QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Zq Zezaziv/Mail"));
}
