/*
 * Gives a signing test its surroundings: a database session, a secrets file and a temporary
 * directory, the last two announced through environment variables. The file is written from the
 * same two secrets that scramble() builds its key from, so passwords stored through setCertificate
 * fit it.
 */
#include "SigningFixture.h"

#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/ado/Recordset.h"
#include "services/modCodePage.h"

namespace doctest {

QString scramble(const QString& plain)
{
    const QByteArray s1 = modCodePage::ToAnsi(secret1());
    const QByteArray s2 = modCodePage::ToAnsi(secret2());
    QByteArray key(17, '\0');
    // The first secret is read backwards and the second repeats after ten bytes: key byte 12 is
    // s1[4] ^ s2[2]. They need at least 17 and 10 bytes.
    for (int i = 0; i < 17; ++i)
        key[i] = char(s1[16 - i] ^ s2[i % 10]);
    QByteArray bytes = modCodePage::ToAnsi(plain);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = char(bytes[i] ^ key[i % 17]);
        // A plain byte equal to its key byte gives 0 under XOR.
        EXPECT_NE(bytes[i], '\0') << "choose another test password: a NUL cannot be stored";
    }
    return modCodePage::FromAnsi(bytes);
}

// An empty owner leaves out the whole Protection section.
void writeSecretsFile(const QString& path, const QString& s1, const QString& s2, const QString& owner,
                      QFile::Permissions permissions)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = QStringLiteral("[Certificate]\nSecret1=%1\nSecret2=%2\n").arg(s1, s2);
    if (!owner.isEmpty())
        text += QStringLiteral("[Protection]\nOwner Password=%1\n").arg(owner);
    f.write(text.toUtf8());
    f.close();
    ASSERT_TRUE(QFile::setPermissions(path, permissions));
}

void SigningTest::SetUp()
{
    m_session = std::make_unique<coretest::CoreDatabase>(GetParam());
    modGetRS::GetRS(QStringLiteral("QLA_Users"));
    auto users = modGetRS::GetRS(QStringLiteral("Users"));
    users->setFilter(QStringLiteral("QLA_USER_ID = 'ADM'"));
    modSession::SetSessionUserRow(users);
    m_secrets = path(QStringLiteral("pdf-signing.ini"));
    writeSecretsFile(m_secrets, secret1(), secret2(), ownerPassword());
    qputenv("LDX_SIGNING_FILE", QFile::encodeName(m_secrets));
    m_tmp = path(QStringLiteral("tmp"));
    QDir().mkpath(m_tmp);
    qputenv("TMPDIR", QFile::encodeName(m_tmp));
}

void SigningTest::TearDown()
{
    // Checked while m_tmp is still in place, and with EXPECT so that the cleanup below runs even
    // after a failure.
    EXPECT_TRUE(tempEntries().isEmpty()) << tempEntries().join(QLatin1Char(' ')).toStdString();
    qunsetenv("TMPDIR");
    qunsetenv("LDX_SIGNING_FILE");
    modSession::ClearSession();
    m_session.reset();
}

QStringList SigningTest::tempEntries() const
{
    return QDir(m_tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void SigningTest::removeCertificates()
{
    m_session->db().exec(QStringLiteral("DELETE FROM ") + m_session->db().tableName(QStringLiteral("VOLMAR.QLA_CERT")));
}

void SigningTest::setCertificate(const QString& company, const QByteArray& pkcs12, const QVariant& storedPassword)
{
    // Deleting first leaves one row for the company, however often a test calls this.
    m_session->db().exec(QStringLiteral("DELETE FROM ") + m_session->db().tableName(QStringLiteral("VOLMAR.QLA_CERT"))
                             + QStringLiteral(" WHERE Company = ?"),
                         {company});
    m_session->db().insertRow(QStringLiteral("VOLMAR.QLA_CERT"), {{QStringLiteral("Company"), company},
                                                                  {QStringLiteral("Signature"), pkcs12},
                                                                  {QStringLiteral("Password"), storedPassword}});
}

} // namespace doctest
