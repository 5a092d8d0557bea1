/*
 * Prints a report by way of a PDF in a temporary folder that disappears when the routine ends. If
 * the queue refuses the job, the PDF is moved to the unprinted documents first and the error
 * raised names its new place. Errors before the submission, such as a failed export, pass through
 * as they are and keep no document.
 */
#include "documents/modLDXPrint.h"

#include "core/modAppPublicHelpers.h"
#include "core/modTrace.h"
#include "documents/modEmail.h"
#include "platform/base/LdxError.h"
#include "platform/printing/Printers.h"
#include "platform/report/ReportDocument.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace modLDX {

int PrintReport(ReportDocument& Report, const QString& DeviceName, int Copies, bool Collate, int StartPage,
                int StopPage, int TrayId)
{
    const QString source = QStringLiteral("PrintReport");
    // A folder of its own, so that a kept document keeps the report's title as its name.
    QTemporaryDir dir(modAppPublic::GetTempFolder() + QStringLiteral("ldxprint-XXXXXX"));
    if (!dir.isValid())
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("No temporary folder for the print job."));
    QString pages;
    // An open end is filled in: 0 and 5 give "1-5", 3 and 0 give "3-", and 0 and 0 leave the range
    // empty for all pages.
    if (StartPage > 0 || StopPage > 0) {
        const int first = StartPage > 0 ? StartPage : 1;
        pages = StopPage > 0 ? QStringLiteral("%1-%2").arg(first).arg(StopPage) : QStringLiteral("%1-").arg(first);
    }
    const QString title = Report.Title.isEmpty() ? Report.Name() : Report.Title;
    QString fileName = title;
    // These characters are not allowed in Windows file names, and a slash would point into another
    // folder: "Order 12/3" becomes "Order 12_3". The job itself keeps the unchanged title.
    fileName.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("_"));
    const QString pdf = dir.filePath((fileName.trimmed().isEmpty() ? QStringLiteral("Document") : fileName.trimmed())
                                     + QStringLiteral(".pdf"));
    Report.ExportToPdf(pdf);
    // A tray the printer lacks: the printer's own default takes the job, and the trace says so.
    if (TrayId > 0 && TrayId > Printers::Trays(DeviceName).size())
        modTrace::Trace(QStringLiteral("PrintReport: %1 has no tray %2; printed from its default tray").arg(DeviceName).arg(TrayId));
    int job = 0;
    try {
        job = Printers::PrintPdf(DeviceName, pdf, Copies, Collate, pages, TrayId, title);
    } catch (const LdxError& e) {
        QString kept;
        try {
            // The move must happen here, while dir still exists: its destructor deletes the folder
            // with everything left in it.
            kept = modEmail::KeepDocument(pdf, modEmail::UnprintedDocuments());
        } catch (const LdxError& k) {
            // When keeping fails as well, the message carries both reasons, the printer's first.
            throw LdxError(LdxError::GeneralError, source, e.description() + QStringLiteral("\r\n") + k.description());
        }
        throw LdxError(LdxError::GeneralError, source,
                       e.description() + QStringLiteral("\r\n\r\nThe document has been kept as ") + kept);
    }
    modTrace::Trace(QStringLiteral("PrintReport: %1 on %2, job %3").arg(title, DeviceName).arg(job));
    return job;
}

} // namespace modLDX
