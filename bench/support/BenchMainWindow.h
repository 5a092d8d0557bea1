#pragma once

// A main window of the program's size (1024 x 640, as its screenshot shows
// it) with a menu bar, a status bar and the client area the windows open
// in, made the program's client area while it lives: a window that sizes
// itself to its client area gets the size it has in the program. For
// benchmarks that link the core.

#include "BenchMain.h"

#include "core/modAppPublic.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

#include <memory>

namespace ldxbench {

struct MainWindow {
    QMainWindow window;
    QMdiArea* area = new QMdiArea;
    MainWindow()
    {
        window.setCentralWidget(area);
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.resize(1024, 640);
        window.show();
        QCoreApplication::processEvents();
        modAppPublic::SetMdiArea(area);
    }
    ~MainWindow() { modAppPublic::SetMdiArea(nullptr); }
};

// One main window for the whole run, made on first use (gone before Qt is).
inline MainWindow& mainWindow()
{
    static MainWindow* made = [] {
        static std::unique_ptr<MainWindow> kept = std::make_unique<MainWindow>();
        atExit([] { kept.reset(); });
        return kept.get();
    }();
    return *made;
}

} // namespace ldxbench
