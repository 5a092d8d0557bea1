/*
 * Deletes a row and sends the deletion, undoing the pending change on an LdxError, then finds the
 * row to stand on.
 */
#include "products/modProductGroupRows.h"

#include "platform/base/LdxError.h"

namespace modProductGroupRows {

void DeleteCurrentAndSend(ado::Recordset& rs)
{
    rs.Delete();
    try {
        rs.UpdateBatch();
    } catch (const LdxError&) {
        rs.CancelBatch();
        throw;
    }
}

void MoveAfterDelete(ado::Recordset& rs)
{
    if (rs.RecordCount() == 0)
        return;
    if (!rs.Eof())
        rs.MoveNext();
    if (rs.Eof())
        rs.MoveLast();
}

} // namespace modProductGroupRows
