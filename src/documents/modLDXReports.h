#pragma once

// The report data feed of the document windows: the company's letterhead
// graphics, kept for the program run.

#include "platform/ado/Recordset.h"

#include <QString>

namespace modLDXReports {

// The letterhead recordset (columns of DOCUMENT_GRAPHICS), opened on the
// shared connection for the session company at the first request and then
// handed to every caller, who sets only its filter. Errors reach the caller.
ado::RecordsetPtr GetLetterheads();
// Releases the letterhead recordset (main window unload).
void ReleaseLetterheads();

// The SQL Server statement over the accounting letterhead table
// VOLMAR.QLA_LETTERHEADS for the company.
QString AccountingLetterheadsSQL(const QString& company);

} // namespace modLDXReports
