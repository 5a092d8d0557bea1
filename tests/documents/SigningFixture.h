#pragma once

// A session on a fresh demo database (company 001 as ADM), a private
// TMPDIR that must be empty again after every test, and a signing secrets
// file of the test's own.

#include "CoreDatabase.h"
#include "PdfTestSupport.h"
#include "ScriptedAnswerer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace doctest {

// Test secrets: the key of the stored passwords is built from them.
inline QString secret1() { return QStringLiteral("Sehr-geheim-Schluessel-1"); }
inline QString secret2() { return QStringLiteral("k9#Lm2@xQ7"); }
inline QString ownerPassword() { return QStringLiteral("Eigentuemer-Kennwort"); }

// The stored form of a password, worked out here byte by byte.
QString scramble(const QString& plain);

void writeSecretsFile(const QString& path, const QString& s1, const QString& s2, const QString& owner,
                      QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner);

class SigningTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the company's row of VOLMAR.QLA_CERT (a Null password when invalid).
    void setCertificate(const QString& company, const QByteArray& pkcs12, const QVariant& storedPassword);
    void removeCertificates();
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QStringList tempEntries() const;

    std::unique_ptr<coretest::CoreDatabase> m_session;
    QTemporaryDir m_dir;
    QString m_tmp;
    QString m_secrets;
    ldxtest::ScriptedAnswerer m_answers;
};

} // namespace doctest
