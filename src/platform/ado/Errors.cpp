#include "platform/ado/Errors.h"

#include "platform/ado/AdoTypes.h"

namespace ado {

const Error& Errors::Item(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw LdxError(errors::adErrItemNotFound, QStringLiteral("Errors.Item"),
                       QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    return m_items[index];
}

bool IsDuplicateKey(const LdxError& e)
{
    // The providers' own texts for a unique violation (PostgreSQL 23505, SQLite UNIQUE and PRIMARY KEY).
    if (e.number() != errors::adErrIntegrity)
        return false;
    const QString& d = e.description();
    return d.contains(u"duplicate key value violates unique constraint") || d.contains(u"UNIQUE constraint failed");
}

} // namespace ado
