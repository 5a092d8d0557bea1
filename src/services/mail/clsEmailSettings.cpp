#include "clsEmailSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

const QString Organisation = QStringLiteral("Zq Zezaziv");

// A registry-style value: key path with back slashes, "" for the default value.
QString regString(QSettings::Scope scope, const QString& keyPath, const QString& valueName)
{
    QSettings s(QSettings::IniFormat, scope, Organisation, QStringLiteral("Registry"));
    QString key = keyPath;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s.value(key + QLatin1Char('/') + (valueName.isEmpty() ? QStringLiteral("Default") : valueName))
        .toString();
}

std::unique_ptr<QSettings> mailSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, Organisation,
                                       QStringLiteral("Mail"));
}

} // namespace

QString clsEmailSettings::sendMethodText()
{
    return regString(QSettings::UserScope, QStringLiteral("Software\\Zq Zezaziv\\Email Send Method"), {});
}

QString clsEmailSettings::defaultMailProgram()
{
    const QString key = QStringLiteral("SOFTWARE\\Clients\\Mail");
    const QString name = regString(QSettings::SystemScope, key, {});
    return name.isEmpty() ? QString() : regString(QSettings::SystemScope, key + QLatin1Char('\\') + name, {});
}

SmtpSettings clsEmailSettings::smtpSettings()
{
    const auto settings = mailSettings();
    QSettings& s = *settings;
    s.beginGroup(QStringLiteral("SMTP"));
    SmtpSettings r;
    r.port = s.value(QStringLiteral("Port"), 0).toInt();
    const QString sec = s.value(QStringLiteral("Security"), QStringLiteral("starttls")).toString().toLower();
    r.security = sec == QLatin1String("none") ? SmtpSettings::Security::None
                 : sec == QLatin1String("tls") ? SmtpSettings::Security::Implicit
                                               : SmtpSettings::Security::StartTls;
    r.user = s.value(QStringLiteral("User")).toString();
    r.caFile = s.value(QStringLiteral("CaFile")).toString();
    r.timeoutSeconds = s.value(QStringLiteral("TimeoutSeconds"), 30).toInt();
    // Like the database login: a secret only in a file its owner alone can read.
    const QFile::Permissions p = QFileInfo(s.fileName()).permissions();
    if (!(p & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)))
        r.password = s.value(QStringLiteral("Password")).toString();
    return r;
}

QString clsEmailSettings::mailClientProgram()
{
    return mailSettings()->value(QStringLiteral("MailClientProgram"), QStringLiteral("xdg-open")).toString();
}

QString clsEmailSettings::descriptionFileProgram()
{
    return mailSettings()->value(QStringLiteral("DescriptionFileProgram"), QStringLiteral("ZqMAPIEmail")).toString();
}

QString clsEmailSettings::mailFolder()
{
    const QString f = mailSettings()->value(QStringLiteral("MailFolder")).toString();
    if (!f.isEmpty())
        return f;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/") +
           Organisation + QStringLiteral("/Mail");
}
