#pragma once

// The main window as the start-up sees it. The window lives above the core
// (shell); the program's main registers the factory that creates it.

#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;

namespace MainWindowHost {

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The top-level window (a QMainWindow).
    virtual QWidget* widget() = 0;
    // Loads the window: reads the company's accounting record, sets the
    // session company name and the caption. Errors are thrown.
    virtual void Load() = 0;
    // Shows the loaded window as the visible main window.
    virtual void Show() = 0;
    // A panel of the status bar (0 the first); null when there is none.
    virtual QLabel* StatusPanel(int index) const
    {
        (void)index;
        return nullptr;
    }
};

// Creates the main window without loading it; null when no factory is set.
using Factory = std::function<IMainWindow*()>;
void SetFactory(Factory factory);
IMainWindow* Create();

// The main window around the program's MDI area; null when there is none.
IMainWindow* Current();
// The program's icon (windows of their own take it).
QIcon ProgramIcon();

} // namespace MainWindowHost
