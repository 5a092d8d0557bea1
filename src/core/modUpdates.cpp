#include "core/modUpdates.h"

#include "core/modRegFunctions.h"
#include "platform/sysinfo/SysInfo.h"

#include <QFileInfo>

namespace modUpdates {

QString GetSpecialFolderPath(int folderId)
{
    using SysInfo::Folder;
    QString path;
    switch (folderId) {
    case sfWindows:
        path = SysInfo::FolderPath(Folder::OperatingSystem);
        break;
    case sfWindowsSystem:
        path = SysInfo::FolderPath(Folder::SystemPrograms);
        break;
    case sfCommonProgramFiles:
    case sfDesktop:
        // Like the shell's folder call without its create flag: a folder
        // that is not there gives nothing.
        path = SysInfo::FolderPath(folderId == sfDesktop ? Folder::Desktop : Folder::CommonPrograms);
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            path.clear();
        break;
    default:
        return {};
    }
    return path.isEmpty() ? QString() : modRegFunctions::AddTrailingBackslash(path);
}

} // namespace modUpdates
