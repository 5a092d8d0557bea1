#pragma once

// Documents as PDF files: the report rendered, protected (and signed) in one
// write, and put at its path by rename.

#include <QString>

class ReportDocument;

namespace modLDX {

// Writes the pages StartPage..StopPage of the report to PdfPath. A blank
// path asks with the Save As dialog (the chosen path is written back); -1
// pages mean 1 and the report's number of pages (written back). Missing
// folder levels are created. Title is the file name without folder and
// extension, Author "QLA-LDX". With Sign, the session company's signature
// and the signed profile go into the same write; else the document profile.
// Returns 1 when the PDF is complete, 2 when the dialog was cancelled
// (nothing written); 0 is kept in the contract and does not occur. Errors
// raise LdxError 0x80040000 with the source "CrystalReportSaveAsPDF"; the
// file at the path is then as it was.
int CrystalReportSaveAsPDF(ReportDocument& Report, QString& PdfPath, int& StartPage, int& StopPage, bool Sign);

} // namespace modLDX
