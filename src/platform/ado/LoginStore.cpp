/*
 * Reads and writes the two database logins kept in one ini file. Both readers go through one
 * helper, which checks the file's mode before it parses anything, so a file open to other users is
 * refused even when the wanted section is not in it. Writing replaces the whole file with both
 * sections, and failures surface as LdxError with the source LoginStore.
 */
#include "platform/ado/LoginStore.h"

#include "platform/ado/IniText.h"
#include "platform/base/LdxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace ado {

namespace {

const QString LoginSource = QStringLiteral("LoginStore");

[[noreturn]] void loginFail(const QString& text)
{
    throw LdxError(LdxError::GeneralError, LoginSource, text);
}

DatabaseLogin readLogin(const QString& file, const QString& section)
{
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return {};
    // Group and other bits both count: mode 0640 leaves 0040 here and is refused, while 0600 and
    // 0400 leave 0.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        loginFail(QStringLiteral("The database login file %1 may be read or changed by other users. "
                            "Make it readable by its owner only (chmod 600 \"%1\").")
                 .arg(file));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        loginFail(QStringLiteral("The database login file %1 cannot be read: %2").arg(file, f.errorString()));
    // The first section of that name wins, in any letter case; a key it lacks gives empty text for
    // that part.
    for (const IniSection& s : parseIniText(QString::fromUtf8(f.readAll()), file, LoginSource))
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return {s.value(QStringLiteral("User Id")), s.value(QStringLiteral("Password"))};
    return {};
}

} // namespace

QString LoginStore::defaultPath()
{
    const QByteArray env = qgetenv("LDX_LOGIN_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Zq Zezaziv/database-login.ini");
}

DatabaseLogin LoginStore::oracleLogin(const QString& file)
{
    return readLogin(file, QStringLiteral("Oracle"));
}

DatabaseLogin LoginStore::sqlServerLogin(const QString& file)
{
    return readLogin(file, QStringLiteral("SQLServer"));
}

void LoginStore::write(const DatabaseLogin& oracle, const DatabaseLogin& sqlServer, const QString& file)
{
    const QList<IniSection> sections{
        {QStringLiteral("Oracle"), {{QStringLiteral("User Id"), oracle.userId}, {QStringLiteral("Password"), oracle.password}}},
        {QStringLiteral("SQLServer"),
         {{QStringLiteral("User Id"), sqlServer.userId}, {QStringLiteral("Password"), sqlServer.password}}}};
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so a failed
    // write leaves the old logins in place.
    QSaveFile out(file);
    // Owner-only before anything is written.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(formatIniText(sections).toUtf8()) < 0 || !out.commit())
        loginFail(QStringLiteral("The database login file %1 cannot be written: %2").arg(file, out.errorString()));
}

} // namespace ado
