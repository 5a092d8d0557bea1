#pragma once

#include <QString>

namespace ZqControls2 {
// Version of the control library as "major.minor.revision".
QString LibraryVersion();
}
