#pragma once

// The window images of the main program: the screenshot of the main window,
// the error report (screenshot and trace file in one archive, mailed to the
// support address) and the printing of a window's image on one page.

#include <QSize>
#include <QSizeF>
#include <QString>

class QWidget;

namespace modAppPublic {

// The main window's image as PNG at the path; raises LdxError when there is
// no main window or the file cannot be written.
void SaveScreenshot(const QString& Path);

// The archive's name in the temporary folder and the machine setting of the
// recipient (no built-in default).
QString ErrorReportArchiveName();
QString ErrorReportRecipient();

// Screenshot, message, archive of screenshot and trace file, and an e-mail
// left for the user. The archive is removed once the mail is made; otherwise
// it is kept and the user told where.
void CreateErrorReport(const QString& ErrorText);

// How a window's image goes onto the page: landscape or not, and the scale.
struct FormImageLayout {
    bool Landscape = false;
    double Factor = 1;
};
// Window: outer size in twips; Printable: the portrait printable size in twips.
FormImageLayout FormImageRule(QSize Window, QSizeF Printable);

// Prints the window's image on one page of the current printer; with
// AskPrinter the print dialog chooses the printer first (cancel: false).
bool PrintFormImage(QWidget* Window, bool AskPrinter);

} // namespace modAppPublic
