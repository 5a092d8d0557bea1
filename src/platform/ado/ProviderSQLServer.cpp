// The SQL Server provider: recognised in connection strings, but no SQL
// Server driver is installed here, so it never opens.

#include "platform/ado/ProviderBase.h"

namespace ado {

void sqlServerOpenErrors(ado::Errors& errs)
{
    errs.append(Error{errors::adErrProviderGeneral,
                      QStringLiteral("No SQL Server driver is installed on this system; "
                                     "the provider SQLOLEDB cannot open a connection."),
                      QStringLiteral("SQLOLEDB"), {}, 0});
}

} // namespace ado
