#pragma once

#include "platform/ado/Recordset.h"

#include <QString>

// One entry of the named recordset cache.
class clsDBTable {
public:
    QString Name;
    ado::RecordsetPtr rs;
    // A clone kept for lookups of single rows (modGetRS::LookupRS).
    ado::RecordsetPtr lookup;
};
