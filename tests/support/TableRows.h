#pragma once

// The rows a table holds, as texts that compare across back ends.

#include "TestDatabase.h"

#include "platform/base/Money.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace ldxtest {

// The rows of a table that match the condition, each as "column=value|..."
// in column order, the rows sorted; the columns named in `skip` left out.
inline QStringList tableRows(const ldxtest::TestDatabase& db, const char* table, const QString& where,
                             const QStringList& skip = {})
{
    const QString connection = db.openQtConnection(QStringLiteral("rows"));
    QStringList rows;
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2").arg(db.tableName(QString::fromLatin1(table)), where);
        if (!q.exec(sql))
            return {QStringLiteral("failed: ") + sql};
        while (q.next()) {
            QStringList cells;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                if (skip.contains(r.fieldName(i), Qt::CaseInsensitive))
                    continue;
                const QVariant v = r.value(i);
                QString text;
                if (v.isNull())
                    text = QStringLiteral("<null>");
                else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
                    text = Money::fromDouble(v.toDouble()).toPlainString();
                else if (v.metaType().id() == QMetaType::QDateTime)
                    text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else
                    text = v.toString().trimmed();
                cells << r.fieldName(i).toLower() + u'=' + text;
            }
            rows << cells.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(connection);
    rows.sort();
    return rows;
}

} // namespace ldxtest
