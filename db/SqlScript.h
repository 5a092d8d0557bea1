#pragma once

#include <QString>
#include <QStringList>

// A file of SQL statements separated by semicolons, as the schema and demo
// files are written: line comments ("--") are dropped, and semicolons or
// dashes inside quoted literals and identifiers are kept.
namespace SqlScript {

QStringList split(const QString& text);

// The statements of a resource file (":/db/schema/01_schemas.sql").
QStringList load(const QString& resourcePath);

} // namespace SqlScript
