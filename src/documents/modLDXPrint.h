#pragma once

// Documents on a printer: the report rendered to a temporary PDF and
// submitted to the print queue.

#include <QString>

class ReportDocument;

namespace modLDX {

// Prints the pages StartPage..StopPage (0 and 0 for all) of the report on
// the queue with Copies, Collate and the tray's id (0 = the queue's
// default) and returns the job id once the server accepted the job; the
// temporary PDF is removed. A refused job raises LdxError 0x80040000 with
// the source "PrintReport" and the server's reason; its PDF is then kept in
// the unprinted documents folder, and the message says where.
int PrintReport(ReportDocument& Report, const QString& DeviceName, int Copies, bool Collate, int StartPage,
                int StopPage, int TrayId);

} // namespace modLDX
