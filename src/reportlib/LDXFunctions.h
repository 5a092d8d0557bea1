#pragma once

#include "platform/report/ReportDocument.h"

#include <QString>

#include <memory>

// Hands out the report of a document title, opened on the matching template
// of the library's resources. One instance per program (Instance()).
class LDXFunctions {
public:
    static LDXFunctions& Instance();

    // "Invoice", "Delivery Note", "Credit Note", "Purchase Order" or "Pick List",
    // optionally followed by a blank and the document suffix ("BXR"); a trailing
    // ".rpt" is accepted. The caller owns the report. A title that names no
    // template raises LdxError 326.
    std::unique_ptr<ReportDocument> GetCrystalReport(const QString& ReportName);
    std::unique_ptr<ReportDocument> GetReport(const QString& title) { return GetCrystalReport(title); }

    // Upper case, then only "A"-"Z" and "0"-"9" kept.
    static QString CleanReportName(const QString& name);

private:
    LDXFunctions();
};
