/*
 * Gives the shared LDX_VERSION_TEXT as the version of the control library.
 */
#include "ZqControls2/ZqControls2.h"

#include "LdxVersion.h"

namespace ZqControls2 {
QString LibraryVersion() { return QStringLiteral(LDX_VERSION_TEXT); }
}
