/*
 * Writes a page range of a report as a protected PDF. Path and pages are settled first, then the
 * pages are rendered in memory, modDigitalSig turns those bytes into the protected and perhaps
 * signed file, and only the last step touches the target. An error in rendering or protecting
 * therefore leaves an existing file alone.
 */
#include "documents/modLDXPdf.h"

#include "core/modAppPublicHelpers.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/modDigitalSig.h"
#include "platform/base/LdxError.h"
#include "platform/report/ReportDocument.h"

namespace modLDX {

namespace {

const QString Source = QStringLiteral("CrystalReportSaveAsPDF");

} // namespace

int CrystalReportSaveAsPDF(ReportDocument& Report, QString& PdfPath, int& StartPage, int& StopPage, bool Sign)
{
    using namespace modAppPublic;
    try {
        if (PdfPath.trimmed().isEmpty()) {
            PdfPath = GetPDFSaveAsPath(modSession::MainWindow(), QString());
            // The path is still blank after the dialog, which means that it was cancelled.
            if (PdfPath.trimmed().isEmpty())
                return 2;
        }
        FolderExists(FolderFromPath(PdfPath), true);
        const QString title = RemoveExtension(FileNameFromPath(PdfPath));
        if (StartPage == -1)
            StartPage = 1;
        // The page count is asked for only when needed, and the result goes back to the caller
        // through the reference.
        if (StopPage == -1)
            StopPage = Report.PageCount();
        modTrace::Trace(QStringLiteral("CrystalReportSaveAsPDF: pages %1 to %2 to %3").arg(StartPage).arg(StopPage).arg(PdfPath));
        const QByteArray pages = Report.RenderPdfData(StartPage, StopPage);
        const QByteArray file = modDigitalSig::ProtectDocument(pages, PdfPath, modSession::SessionCompany(), Sign, title,
                                                               QStringLiteral("QLA-LDX"), Source);
        modDigitalSig::ReplaceFile(PdfPath, file, Source);
        return 1;
    } catch (const LdxError& e) {
        // Helpers raise with sources of their own; callers get one source and number, with the
        // description kept.
        throw LdxError(LdxError::GeneralError, Source, e.description());
    } catch (const std::exception& e) {
        throw LdxError(LdxError::GeneralError, Source, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace modLDX
