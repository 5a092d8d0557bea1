/*
 * Turns windows of the running program into images and sends them out in two ways.
 * CreateErrorReport saves the main window as a temporary PNG through SaveScreenshot, packs it with
 * the trace file into one archive in a folder of the user's own and hands that to the mail module.
 * PrintFormImage grabs a window, lets FormImageRule choose orientation and scale, draws the image
 * on a one-page PDF in a temporary folder and passes the PDF to the current printer. Failures
 * found here are raised as LdxError; the temporary picture and the print folder are removed by
 * scope guards on either way out.
 */
#include "documents/modAppPublicOutput.h"

#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmPrint.h"
#include "documents/modEmail.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/printing/Printers.h"
#include "platform/registry/Registry.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"
#include "shell/modForms.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QTemporaryDir>

#include <zip.h>

#include <unistd.h>

#include <algorithm>

namespace modAppPublic {

namespace {

// Twips per millimetre, about 56.69; A4 paper of 210 x 297 mm becomes about 11906 x 16838 twips.
constexpr double TwipsPerMm = 1440.0 / 25.4;

// A zip archive of the files, each under its own name.
void writeArchive(const QString& path, const QStringList& files, const QString& source)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("Unable to create %1: %2").arg(path, why));
    }
    // libzip reads the added files only in zip_close, which means each of them must still exist
    // when this loop is over.
    for (const QString& file : files) {
        zip_source_t* data = zip_source_file(zip, QFile::encodeName(file).constData(), 0, -1);
        if (!data || zip_file_add(zip, QFileInfo(file).fileName().toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add takes over the source; after a failed one it still belongs
            // to the caller and has to be freed here.
            if (data)
                zip_source_free(data);
            // The error text belongs to the archive handle and must be copied before zip_discard
            // frees it.
            const QString why = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            QFile::remove(path);
            throw LdxError(LdxError::GeneralError, source, QStringLiteral("Unable to add %1 to %2: %3").arg(file, path, why));
        }
    }
    // A failed zip_close leaves the handle open, hence the zip_discard on this path too.
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        QFile::remove(path);
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("Unable to write %1: %2").arg(path, why));
    }
}

// Removes the file when the scope ends.
struct FileGuard {
    QString path;
    ~FileGuard()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

// The user's own folder for kept error reports in the temporary folder:
// made owner-only on first use; one that is not the user's own, or that
// others may enter, is refused.
QString reportFolder(const QString& source)
{
    const uint uid = ::getuid();
    const QString path = GetTempFolder() + ProgramTitle() + QStringLiteral(" Error Reports ") + QString::number(uid);
    // The result of mkdir is not looked at, because it is also false when the folder exists
    // already, as it does after a kept report. The checks below decide.
    QDir().mkdir(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // isDir follows a symbolic link to its target, therefore the link itself is tested separately.
    // The permissions are read after setPermissions, which catches a folder where that call had no
    // effect.
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uid || (info.permissions() & others))
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("The folder %1 is not the user's own.").arg(path));
    return path;
}

} // namespace

void SaveScreenshot(const QString& Path)
{
    const QString source = QStringLiteral("SaveScreenshot");
    QWidget* main = modSession::MainWindow();
    if (!main)
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("There is no main window."));
    if (!main->grab().save(Path, "PNG"))
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("Unable to write the screenshot to %1").arg(Path));
}

QString ErrorReportArchiveName() { return ProgramTitle() + QStringLiteral(" Error Report.zq"); }

QString ErrorReportRecipient()
{
    return Registry::readString(Registry::Root::LocalMachine, ProgramKey(ProgramTitle()),
                                QStringLiteral("ErrorReportRecipient"));
}

void CreateErrorReport(const QString& ErrorText)
{
    const QString source = QStringLiteral("CreateErrorReport");
    // The guard stands before the first step that can fail, which removes the picture also when a
    // later step raises. It must outlive writeArchive, which still reads the file.
    FileGuard shot{GetTempFileNameFF()};
    if (shot.path.isEmpty())
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("No temporary file for the screenshot."));
    // Taken before the message, to show the window as it was when the report began and not after
    // the user's answer.
    SaveScreenshot(shot.path);
    ShowMessage(ErrorText + QStringLiteral("\r\n\r\n")
                    + QStringLiteral("An error report to Zq Zezaziv will be created automatically."),
                MessageRoutine::Critical);
    const QString folder = reportFolder(source);
    const QString archive = folder + u'/' + ErrorReportArchiveName();
    // The name is fixed: a report kept from an earlier run gives way to the new one.
    if (FileExists(archive))
        QFile::remove(archive);
    QStringList files{shot.path};
    // The trace file is optional; without one the archive holds the screenshot alone.
    const QString trace = modTrace::GetTraceFilePath();
    if (!trace.isEmpty() && FileExists(trace))
        files.append(trace);
    writeArchive(archive, files, source);
    QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
    const bool made = modEmail::SendEmail(QStringLiteral("Automated ") + ProgramTitle() + QStringLiteral(" Error Report"),
                                          ErrorText, ErrorReportArchiveName(), archive, QString(),
                                          ErrorReportRecipient(), false);
    if (made) {
        QFile::remove(archive);
        // rmdir removes only an empty folder; other files in it keep it in place.
        QDir().rmdir(folder);
        return;
    }
    ShowMessage(lgs(QStringLiteral("MsgErrorReportKept"), QStringLiteral("The error report has been kept as %1"), tsNone, archive),
                MessageRoutine::Exclamation);
}

FormImageLayout FormImageRule(QSize Window, QSizeF Printable)
{
    FormImageLayout layout;
    // Landscape needs both: clearly wider than high, and too wide for the portrait page. A window
    // of 6000 x 4000 twips stays portrait on A4 because it fits the width of 11906.
    if (Window.width() > 1.1 * Window.height() && Window.width() > Printable.width()) {
        layout.Landscape = true;
        Printable.transpose();
    }
    const double ratio = std::min(Printable.width() / Window.width(), Printable.height() / Window.height());
    // Windows are never enlarged. Others get a tenth less than the exact fit: 15000 x 12000 twips
    // on a printable 11906 x 16838 turns to landscape, the ratios are 1.12 and 0.99, and Factor
    // becomes about 0.89.
    layout.Factor = ratio > 1 ? 1 : ratio - 0.1;
    return layout;
}

bool PrintFormImage(QWidget* Window, bool AskPrinter)
{
    const QString source = QStringLiteral("PrintFormImage");
    if (AskPrinter) {
        frmPrint dialog(modSession::MainWindow());
        dialog.FormOpen(1, 1, false, false, false, false);
        dialog.exec();
        const Printers::Printer* chosen = dialog.ChosenPrinter();
        if (dialog.cboPrinter->currentIndex() < 0 || !chosen)
            return false;
        // The choice travels through the current printer, which is read again below, and it stays
        // set after this call.
        Printers::SetCurrentPrinter(chosen->DeviceName);
    }
    // Lets queued events run first, to have pending changes of the window in its image.
    QApplication::processEvents();
    // An MDI child's image with its frame and caption.
    QWidget* target = modForms::FrameOf(Window);
    const QImage image = target->grab().toImage();
    // 15 twips per pixel, that is 1440 / 96: a width of 800 pixels counts as 12000 twips.
    const QSize window(target->width() * 15, target->height() * 15);

    const QString printer = Printers::CurrentPrinter();
    if (printer.isEmpty())
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("There is no printer."));
    const Printers::Media media = Printers::DefaultMedia(printer);
    QSizeF paper = media.Paper * TwipsPerMm;
    QRectF printable(media.Printable.topLeft() * TwipsPerMm, media.Printable.size() * TwipsPerMm);
    const FormImageLayout layout = FormImageRule(window, printable.size());
    if (layout.Landscape) {
        paper.transpose();
        // The page is turned by a quarter: the old top margin becomes the left one and the old
        // right margin the top one. The paper must be transposed before this line, since
        // paper.height() then is the old width; with 210 mm and a right edge at 200 mm the new top
        // is 10 mm.
        printable = QRectF(printable.top(), paper.height() - printable.right(), printable.height(), printable.width());
    }

    // The folder and the PDF in it go when the function returns; PrintPdf must have finished with
    // the file by then.
    QTemporaryDir dir(GetTempFolder() + QStringLiteral("ldxprint-XXXXXX"));
    if (!dir.isValid())
        throw LdxError(LdxError::GeneralError, source, QStringLiteral("No temporary folder for the print job."));
    const QString title = Window->windowTitle().isEmpty() ? FormName(Window) : Window->windowTitle();
    const QString pdf = dir.filePath(QStringLiteral("window.pdf"));
    {
        // The inner scope ends the painter and then the writer, which completes the PDF before it
        // is printed.
        QPdfWriter writer(pdf);
        // At 1440 dots per inch one painter unit is one twip, and the sizes computed above apply
        // unchanged.
        writer.setResolution(1440);
        writer.setTitle(title);
        // The size is given upright and the turn comes from the orientation; passing the
        // transposed paper as well would turn it twice.
        writer.setPageSize(QPageSize(media.Paper, QPageSize::Millimeter));
        writer.setPageOrientation(layout.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Without margins the origin is the corner of the paper, which is what the printable
        // rectangle is measured from.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        if (!painter.isActive())
            throw LdxError(LdxError::GeneralError, source, QStringLiteral("Unable to write %1").arg(pdf));
        const QRectF place(printable.left(), printable.top() + (paper.height() - printable.height()) / 2,
                           window.width() * layout.Factor, window.height() * layout.Factor);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, image);
    }
    Printers::PrintPdf(printer, pdf, 1, true, QString(), 0, title);
    return true;
}

} // namespace modAppPublic
