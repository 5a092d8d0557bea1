/*
 * Looks up and removes a command's parameters by position or by name. Name lookups share one
 * linear search that takes the first match, so while two parameters have the same name the later
 * one can be reached by position alone. A failed lookup raises instead of giving a default.
 */
#include "platform/ado/Parameter.h"

#include "platform/base/LdxError.h"

namespace ado {

namespace {

[[noreturn]] void notFound(const QString& what)
{
    throw LdxError(errors::adErrItemNotFound, QStringLiteral("Parameters.Item"),
                   QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal (%1).")
                       .arg(what));
}

} // namespace

int Parameters::indexOf(const QString& name) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Parameter& Parameters::Item(int index)
{
    if (index < 0 || index >= m_items.size())
        notFound(QString::number(index));
    return m_items[index];
}

const Parameter& Parameters::Item(int index) const
{
    if (index < 0 || index >= m_items.size())
        notFound(QString::number(index));
    return m_items[index];
}

Parameter& Parameters::Item(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        notFound(name);
    return m_items[i];
}

const Parameter& Parameters::Item(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        notFound(name);
    return m_items[i];
}

void Parameters::Delete(int index)
{
    // Called for its range check alone: it raises before removeAt can get a bad index.
    Item(index);
    m_items.removeAt(index);
}

void Parameters::Delete(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        notFound(name);
    m_items.removeAt(i);
}

} // namespace ado
