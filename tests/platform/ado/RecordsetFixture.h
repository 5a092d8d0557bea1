#pragma once

// A fresh test database reached through a Connection, with the own schema
// and helpers to open recordsets and record the statements sent.

#include "ConnectionFixture.h"
#include "TestDatabase.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

class RecordsetDbTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        db = ldxtest::makeDatabase(GetParam());
        ASSERT_TRUE(db);
        conn = open();
        conn->Execute("CREATE SCHEMA KVN");
    }

    std::unique_ptr<ado::Connection> open() const
    {
        auto c = adotest::openConnection(*db);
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
