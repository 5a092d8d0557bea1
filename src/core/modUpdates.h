#pragma once

#include <QString>

// Paths of the few system folders the program asks for.
namespace modUpdates {

enum SpecialFolderIds : int {
    sfWindows = 0,             // the operating system's folder
    sfWindowsSystem = 1,       // the system's programs
    sfCommonProgramFiles = 11, // shared program files
    sfDesktop = 110,           // the user's desktop folder
};

// The folder's path with a trailing "/"; empty for ids 11 and 110 when the
// folder does not exist, and for any other id.
QString GetSpecialFolderPath(int folderId);

} // namespace modUpdates
