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

} // namespace ado
