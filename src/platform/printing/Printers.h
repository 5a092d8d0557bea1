#pragma once

// The CUPS server's print queues in place of the system's printer
// collection: queues, their trays (paper sources) and PDF print jobs.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace Printers {

struct Printer {
    QString DeviceName;  // the queue's name
    QString DriverName;  // make and model
    QString Port;        // device URI
    QString Description; // printer-info
    bool Local = true;   // false for instances and discovered-only queues
    bool Default = false; // the server's default queue
};

// A tray: Id is its 1-based position on the queue; Choice is the value sent
// with a job (InputSlot choice or media-source keyword).
struct Tray {
    int Id = 0;
    QString Name;
    QString Choice;
};

// Every queue the server lists, in its order. An unreachable server gives an
// empty list.
QList<Printer> List();

// "|a|b|" of the local queues (no instances, no discovered-only queues);
// empty when there is none.
QString GetLocalPrinterNames();
// The same of a list that List() gave.
QString GetLocalPrinterNames(const QList<Printer>& Printers);

// Why the queue cannot take a job, in the server's words ("The printer or
// class does not exist.", a stopped queue's state message); empty when it can.
QString QueueProblem(const QString& DeviceName);

// The server's default queue; empty without one.
QString DefaultPrinter();

// The program's current printer: the default until set.
QString CurrentPrinter();
// The same, the default taken from a list that List() gave.
QString CurrentPrinter(const QList<Printer>& Printers);
void SetCurrentPrinter(const QString& DeviceName);

// The queue's trays in order: the PPD's InputSlot choices, else the IPP
// media-source-supported values. Empty when the queue names none.
QList<Tray> Trays(const QString& DeviceName);

// The queue's default media: its name, the paper size and the printable
// area on it (portrait, millimetres from the top left corner).
struct Media {
    QString Name;
    QSizeF Paper;
    QRectF Printable;
};

// The default media of the queue; A4 with the whole sheet printable when the
// server names none.
Media DefaultMedia(const QString& DeviceName);

// Submits a PDF file; Pages is a page range ("2-3", empty for all), TrayId
// the tray's position (0 = the queue's default). Returns the job id once
// the server accepted the job; a refused job raises LdxError 0x80040000
// with the server's reason.
int PrintPdf(const QString& DeviceName, const QString& PdfPath, int Copies, bool Collate,
             const QString& Pages, int TrayId, const QString& Title);

} // namespace Printers
