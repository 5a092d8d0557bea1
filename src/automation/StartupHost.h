#pragma once

// What the start-up needs of the units above it: the splash window (shell)
// and the letterhead recordset of the documents (their preload and release).
// The program's main registers them; a missing hook does nothing.

#include <QWidget>

#include <functional>

namespace StartupHost {

// Creates the splash window "frmLogin" (not shown).
using SplashFactory = std::function<QWidget*()>;
void SetSplashFactory(SplashFactory factory);
QWidget* CreateSplash();

struct Letterheads {
    std::function<void()> load;    // opens the session's letterhead recordset
    std::function<void()> release; // drops it when the main window unloads
};
void SetLetterheads(Letterheads hooks);
void LoadLetterheads();
void ReleaseLetterheads();

} // namespace StartupHost
