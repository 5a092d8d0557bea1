#pragma once

#include "updater/UpdaterRun.h"

// Registration and installation of updated files on this system.
//
// Component, ActiveX, assembly and add-in registration has no meaning here:
// such files are only copied, and the log and the status line say so.
// Installers ("^", "@") are run from the update folder by absolute path and
// waited for; fonts are copied into the font folder and the font cache
// refreshed; icons become the icon of a MIME type for the extension, with a
// desktop entry of the program, through the desktop's xdg tools.
//
// Tools are started by absolute path only: the per-machine settings under
// ToolsKey name them ("fc-cache", "xdg-mime", "xdg-desktop-menu"), by
// default in /usr/bin.
namespace modRegister {

inline const QString ToolsKey = QStringLiteral("SOFTWARE\\Zq Zezaziv\\Zq Update\\Tools");
enum Action : int { RegisterAction = 1, UnregisterAction = 2 };

// The absolute path of a tool (settings, else /usr/bin/<name>).
QString ToolPath(const QString& name);

void RegisterFile(UpdaterRun& run, int action, const QString& path, int fileType);
void RegisterDotNetFile(UpdaterRun& run, int action, const QString& path);
// Raise "Error code n" (with " (All users)" for packages) when the installer
// fails or cannot be started.
void InstallComponentMsi(UpdaterRun& run, const QString& installerText);
void InstallOther(UpdaterRun& run, const QString& installerText);
// Warning box and false on failure.
bool InstallFont(UpdaterRun& run, const QString& newFontPath, const QString& extension);
bool AssociateIcon(UpdaterRun& run, const QString& extension, const QString& iconPath);
bool ConfigureOutlookAddin(UpdaterRun& run);

} // namespace modRegister
