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

// A trigger refusing every statement of the kind ("INSERT", "UPDATE") on
// the table; dropped by dropRefusal with the same kind.
inline void refuseWrites(const TestDatabase& db, const char* table, const char* kind)
{
    const QString name = db.tableName(QString::fromLatin1(table));
    const QString event = QString::fromLatin1(kind);
    const QString trigger = QStringLiteral("refuse_") + event.toLower();
    if (db.backend() == Backend::PostgreSQL)
        ddl(db, {QStringLiteral("CREATE OR REPLACE FUNCTION kvn.%1() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                "'%2 refused'; END $$ LANGUAGE plpgsql")
                     .arg(trigger, event.toLower()),
                 QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION kvn.%1()").arg(trigger, event, name)});
    else
        ddl(db, {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4 refused'); END")
                     .arg(trigger, event, name, event.toLower())});
}

// A trigger refusing every insert into the table.
inline void refuseInserts(const TestDatabase& db, const char* table) { refuseWrites(db, table, "INSERT"); }

inline void dropRefusal(const TestDatabase& db, const char* table, const char* kind = "INSERT")
{
    const QString trigger = QStringLiteral("refuse_") + QString::fromLatin1(kind).toLower();
    ddl(db, {db.backend() == Backend::PostgreSQL
                 ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(trigger, db.tableName(QString::fromLatin1(table)))
                 : QStringLiteral("DROP TRIGGER ") + trigger});
}

} // namespace ldxtest
