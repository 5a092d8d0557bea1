#pragma once

// Triggers that make a table refuse writes, so that a save fails at a
// chosen statement and rolls back; and the DDL to set them up.

#include "TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace ldxtest {

// Runs DDL statements unprepared on a connection of their own.
inline void ddl(const TestDatabase& db, const QStringList& statements)
{
    const QString name = db.openQtConnection(QStringLiteral("ddl"));
    {
        QSqlQuery q(QSqlDatabase::database(name));
        for (const QString& statement : statements)
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// A trigger refusing every insert into the table; dropped by dropRefusal.
inline void refuseInserts(const TestDatabase& db, const char* table)
{
    const QString name = db.tableName(QString::fromLatin1(table));
    if (db.backend() == Backend::PostgreSQL)
        ddl(db, {QStringLiteral("CREATE OR REPLACE FUNCTION kvn.refuse_insert() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                "'insert refused'; END $$ LANGUAGE plpgsql"),
                 QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION kvn.refuse_insert()")
                     .arg(name)});
    else
        ddl(db, {QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'insert refused'); END")
                     .arg(name)});
}

inline void dropRefusal(const TestDatabase& db, const char* table)
{
    ddl(db, {db.backend() == Backend::PostgreSQL
                 ? QStringLiteral("DROP TRIGGER refuse_insert ON %1").arg(db.tableName(QString::fromLatin1(table)))
                 : QStringLiteral("DROP TRIGGER refuse_insert")});
}

} // namespace ldxtest
