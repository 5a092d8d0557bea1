#pragma once

// The statement of an enquiry search: its text with "?" at each value and
// the values in order, so that no criterion is ever written into the text.
// "Begins with" criteria escape the typed wildcards; date ranges take whole
// days (from the first day's midnight up to, not including, the midnight
// after the last day, so fractions of the last second still count).

#include "platform/ado/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

class EnquirySql {
public:
    EnquirySql() = default;
    explicit EnquirySql(const QString& text) : m_text(text) {}

    // Text without values.
    EnquirySql& Append(const QString& text);
    // Text holding one "?" and its value.
    EnquirySql& Append(const QString& text, const QVariant& value);
    // Text holding a "?" for each value, in order.
    EnquirySql& AppendValues(const QString& text, const QVariantList& values);
    // " And <column> = ?".
    EnquirySql& AndEquals(const QString& column, const QVariant& value);
    // " And <column> LIKE ? ESCAPE '\'" with the typed text followed by "%";
    // the typed "%", "_" and "\" match themselves unless wildcards are kept.
    EnquirySql& AndBeginsWith(const QString& column, const QString& typed, bool keepWildcards = false);
    // " And <column> >= ? And <column> < ?" over the days from..to.
    EnquirySql& AndDateRange(const QString& column, const QDate& from, const QDate& to);

    // The text through the dialect conversion (values untouched).
    void ConvertDialect();

    const QString& Text() const { return m_text; }
    const QVariantList& Values() const { return m_values; }

    // The typed text with "\", "%" and "_" preceded by "\".
    static QString EscapeLike(const QString& typed);
    // The first moment of the range and the first moment after it.
    static QDateTime RangeStart(const QDate& from) { return QDateTime(from, QTime(0, 0)); }
    static QDateTime RangeEnd(const QDate& to) { return QDateTime(to.addDays(1), QTime(0, 0)); }

    // Traces the text (unless not traced) and opens it read-only (a
    // client-side recordset) on the shared connection, the values bound.
    // Errors reach the caller.
    ado::RecordsetPtr Open(bool traced = true) const;

private:
    QString m_text;
    QVariantList m_values;
};
