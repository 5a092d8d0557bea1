#pragma once

#include "platform/report/ReportDataSource.h"

#include <QString>

#include <map>
#include <memory>

class ReportDocument;

// The tables a document window hands to its templates, filled with one
// document of the demo company.
namespace DocumentSamples {

using Tables = std::map<QString, std::shared_ptr<TableDataSource>>;

// lines: the number of order or return lines.
Tables salesOrder(int lines);
Tables salesReturn(int lines);
Tables purchaseOrder(int lines);

// Binds every table of the report and its subreports by name, and sets the
// parameters every document window sets.
void bind(ReportDocument& report, const Tables& tables, int lang, const QString& titleSuffix,
          bool showLetterheads, bool hideLinePrices);

} // namespace DocumentSamples
