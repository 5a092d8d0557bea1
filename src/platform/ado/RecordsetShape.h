#pragma once

// Data shaping: "SHAPE {select} AS chapName [APPEND item, ...]" where an item is
//   (chapOther RELATE parentCol TO childCol) AS alias   a chapter field of the
//                                                        rows of an earlier shape
//   ANY(alias.col) AS name                              the column of a related row
//   CALC(expression) AS name                            an expression of the row
//                                                        (IIf, comparisons, And/Or/Not,
//                                                        + - * / &, literals, fields)
// A shaped recordset registers its rows on the connection under chapName, so
// later shapes can relate to it.

#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ado {

struct ShapeItem {
    enum Kind { Relate, Any, Calc } kind = Calc;
    QString name;       // the field it adds
    QString chapter;    // Relate: the related chapter; Any: the alias
    QString parentCol;  // Relate
    QString childCol;   // Relate; Any: the child column
    QString expression; // Calc
};

struct ShapeSpec {
    QString select;
    QString chapterName;
    std::vector<ShapeItem> items;
};

bool isShapeCommand(const QString& text);
// Raises LdxError for a command that does not parse.
ShapeSpec parseShape(const QString& text);
// Runs the select of a shape command (with the values bound to its
// parameters) and adds the shape's fields.
void openShape(Recordset& rs, const QString& text, const QVariantList& values = {});
// Adds the shape's fields to loaded rows and registers the chapter.
void applyShape(Recordset& rs, const ShapeSpec& spec);
// The child recordset of a chapter field for the current row.
RecordsetPtr chapterOf(Recordset& rs, int col);
// Registers the rows again after a requery.
void reregisterChapter(Recordset& rs);
// The rows registered under a chapter name on a connection (null when none).
std::shared_ptr<RowStore> namedChapter(Connection* connection, const QString& name);

} // namespace ado
