/*
 * Collects a statement's text and its values side by side. Each append must add as many question
 * marks as values, in the same order, because Open passes the two on together. The append methods
 * return the object, so criteria can be chained.
 */
#include "shell/EnquirySql.h"

#include "core/modDatabase.h"
#include "core/modTrace.h"

EnquirySql& EnquirySql::Append(const QString& text)
{
    m_text += text;
    return *this;
}

EnquirySql& EnquirySql::Append(const QString& text, const QVariant& value)
{
    m_text += text;
    m_values.append(value);
    return *this;
}

EnquirySql& EnquirySql::AppendValues(const QString& text, const QVariantList& values)
{
    m_text += text;
    m_values += values;
    return *this;
}

EnquirySql& EnquirySql::AndEquals(const QString& column, const QVariant& value)
{
    return Append(QStringLiteral(" And ") + column + QStringLiteral(" = ?"), value);
}

QString EnquirySql::EscapeLike(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + 4);
    for (const QChar ch : typed) {
        // The escape sign is escaped as well: 5%_a becomes 5\%\_a.
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            out += u'\\';
        out += ch;
    }
    return out;
}

EnquirySql& EnquirySql::AndBeginsWith(const QString& column, const QString& typed, bool keepWildcards)
{
    // The closing % is added after the escaping and stays a wildcard, so an empty text matches
    // every value but null.
    return Append(QStringLiteral(" And ") + column + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                  (keepWildcards ? typed : EscapeLike(typed)) + u'%');
}

EnquirySql& EnquirySql::AndDateRange(const QString& column, const QDate& from, const QDate& to)
{
    Append(QStringLiteral(" And ") + column + QStringLiteral(" >= ?"), RangeStart(from));
    return Append(QStringLiteral(" And ") + column + QStringLiteral(" < ?"), RangeEnd(to));
}

// Text appended after this call stays unconverted.
void EnquirySql::ConvertDialect() { m_text = modDatabase::ConvertSQL(m_text); }

ado::RecordsetPtr EnquirySql::Open(bool traced) const
{
    if (traced)
        modTrace::Trace(m_text);
    auto rs = std::make_shared<ado::Recordset>();
    modDatabase::OpenWithValues(*rs, m_text, m_values);
    return rs;
}
