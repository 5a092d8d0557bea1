#pragma once

// E-mail of documents through the library's e-mail service, and the folders
// where documents wait whose delivery failed.

#include <QString>

namespace modEmail {

// One e-mail with an optional attachment (both AttachmentName and
// AttachmentPath given), sent at once with AutoSend and a recipient, else
// left for the user; Prompt is shown after a mail left for the user where
// the service's send method shows one. An empty body is one blank. The
// caller's file stays where it is. Every failure is reported by the service
// and gives False; no error leaves the routine.
bool SendEmail(const QString& Subject, const QString& Body, const QString& AttachmentName,
               const QString& AttachmentPath, const QString& Prompt, const QString& SendTo, bool AutoSend);

// The same, left for the user, without any message: false with the reason
// in Failure (the automatic mail of a document tells the user once).
bool PrepareEmail(const QString& Subject, const QString& Body, const QString& AttachmentName,
                  const QString& AttachmentPath, const QString& SendTo, QString& Failure);

// Folders under "<Documents>/QLA-LDX".
inline QString UnsentDocuments() { return QStringLiteral("Unsent documents"); }
inline QString UnprintedDocuments() { return QStringLiteral("Unprinted documents"); }

// Moves the document to "<Documents>/QLA-LDX/<Folder>" under its own name,
// or "name (2).pdf" and so on when that is taken, and returns the new path.
// Raises LdxError 0x80040000 with the source "KeepDocument" when it cannot.
QString KeepDocument(const QString& Path, const QString& Folder);
// The document of a mail that was not prepared: kept among the unsent
// documents, and the user told where. Nothing when the file is gone.
void KeepUnsentDocument(const QString& Path);
// The same, the one message saying why the mail was not prepared.
void KeepUnsentDocument(const QString& Path, const QString& Reason);

} // namespace modEmail
