#pragma once

#include "platform/report/ReportDataSource.h"

#include <memory>

namespace ado {
class Recordset;
}

// The rows of a recordset as a report table: its current filter and sort,
// chapter fields left out. The rows are copied, so the report sees the data
// as it was when bound and the recordset keeps its position.
std::shared_ptr<ReportDataSource> makeReportSource(const ado::Recordset& recordset);

// The rows of a recordset's view (its filter and sort as now) read in place:
// the source shares the recordset's rows and takes its view's order, so
// nothing is copied and the report reads each value from the recordset's
// rows when it lays out its pages.
std::shared_ptr<ReportDataSource> makeReportView(const ado::Recordset& recordset);
