/*
 * Answers --version when it is the sole argument, and otherwise runs modMain::UpdateMain with a
 * hook that opens a status window and returns the function that closes it.
 */
#include "updater/frmLogin.h"
#include "updater/modMain.h"

#include <QApplication>
#include <QTextStream>

#include "LdxVersion.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args == QStringList{QStringLiteral("--version")}) {
        QTextStream(stdout) << "ZqUpdate " << LDX_VERSION_TEXT << Qt::endl;
        return 0;
    }
    modMain::Hooks hooks;
    hooks.showWindow = [](UpdaterRun& run) -> std::function<void()> {
        auto* window = new frmLogin(run.LanguageNo, run.UpdateFolder, run.GetProgramBaseName());
        run.StatusLine = [window](const QString& text) { window->SetStatus(text); };
        window->show();
        // Handles the window's pending events now, as no event loop has been started here.
        QCoreApplication::processEvents();
        return [window, &run] {
            // Cleared before the window goes, because StatusLine holds a raw pointer to it.
            run.StatusLine = nullptr;
            delete window;
        };
    };
    return modMain::UpdateMain(modMain::CommandLineFromArguments(args), QCoreApplication::applicationDirPath(), hooks);
}
