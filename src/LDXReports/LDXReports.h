#pragma once

#include <QString>

namespace LDXReports {
// Version of the report library as "major.minor.revision".
QString LibraryVersion();
}
