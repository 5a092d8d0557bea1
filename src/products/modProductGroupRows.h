#pragma once

// Row steps the product group windows share.

#include "platform/ado/Recordset.h"

namespace modProductGroupRows {

// Deletes the current row and sends the deletion at once; on a failure the
// pending change is cancelled (the row stays) and the error passes on.
void DeleteCurrentAndSend(ado::Recordset& rs);
// After a delete: the next row, or the last one when the deleted row was last.
void MoveAfterDelete(ado::Recordset& rs);

} // namespace modProductGroupRows
