/*
 * Gives the shared LDX_VERSION_TEXT as the version of the report library.
 */
#include "LDXReports/LDXReports.h"

#include "LdxVersion.h"

namespace LDXReports {
QString LibraryVersion() { return QStringLiteral(LDX_VERSION_TEXT); }
}
