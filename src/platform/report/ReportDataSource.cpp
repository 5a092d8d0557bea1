/*
 * Finds a field by a linear scan, so the first of duplicate names wins.
 */
#include "platform/report/ReportDataSource.h"

int ReportDataSource::fieldIndex(const QString& name) const
{
    const int n = fieldCount();
    for (int i = 0; i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
