#include <QCoreApplication>
#include <QTextStream>

#include "LdxVersion.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << "ZqUpdate " << LDX_VERSION_TEXT << Qt::endl;
        return 0;
    }
    QTextStream(stderr) << "ZqUpdate " << LDX_VERSION_TEXT
                        << ": the updater is not built yet; only --version works." << Qt::endl;
    return 2;
}
