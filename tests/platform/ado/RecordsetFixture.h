#pragma once

// A fresh test database reached through a Connection (alias "RSTEST" in a
// connections file of the test's own folder), with helpers to run SQL.

#include "TestDatabase.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <memory>

class RecordsetDbTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        db = ldxtest::makeDatabase(GetParam());
        ASSERT_TRUE(db);
        const QString file = db->workFolder() + "/connections.ini";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (GetParam() == ldxtest::Backend::SQLite) {
            QFile touch(db->name()); // an empty file is an empty SQLite database
            ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
        }
        if (GetParam() == ldxtest::Backend::SQLite)
            f.write(QStringLiteral("[RSTEST]\ndriver=sqlite\npath=%1\n").arg(db->name()).toUtf8());
        else
            f.write(QStringLiteral("[RSTEST]\ndriver=postgresql\nhost=%1\nport=%2\ndbname=%3\n")
                        .arg(db->host())
                        .arg(db->port())
                        .arg(db->name())
                        .toUtf8());
        f.close();
        setenv("LDX_CONNECTIONS_FILE", file.toLocal8Bit().constData(), 1);
        conn = open();
        conn->Execute("CREATE SCHEMA KVN");
    }

    std::unique_ptr<ado::Connection> open() const
    {
        auto c = std::make_unique<ado::Connection>();
        QString cs = QStringLiteral("Provider=MSDataShape;Data Provider=MSDAORA;Data Source=RSTEST;");
        if (GetParam() == ldxtest::Backend::PostgreSQL)
            cs += QStringLiteral("User Id=%1;").arg(db->user());
        c->setConnectionString(cs);
        c->Open();
        c->setCursorLocation(ado::adUseClient);
        return c;
    }

    void exec(const QString& sql) { conn->Execute(sql); }

    ado::RecordsetPtr openRs(const QString& sql, ado::LockTypeEnum lock = ado::adLockBatchOptimistic,
                             ado::Connection* c = nullptr)
    {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(sql, c ? c : conn.get(), ado::adOpenStatic, lock);
        return rs;
    }

    // Statements run on the connection from now on (its execute-complete texts).
    QStringList* recordStatements()
    {
        statements.clear();
        QObject::connect(conn.get(), &ado::Connection::ExecuteComplete,
                         [this](qint64, const ado::Error&, int, const QString& text) { statements << text; });
        return &statements;
    }

    bool sqlite() const { return GetParam() == ldxtest::Backend::SQLite; }

    std::unique_ptr<ldxtest::TestDatabase> db;
    std::unique_ptr<ado::Connection> conn;
    QStringList statements;
};
