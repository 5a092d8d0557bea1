#include <QCoreApplication>
#include <QTextStream>

#include "LdxVersion.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QLA_LDX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LDX_VERSION_TEXT));
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    if (args.contains(QStringLiteral("--version"))) {
        out << "QLA_LDX " << LDX_VERSION_TEXT << Qt::endl;
        return 0;
    }
    QTextStream(stderr) << "QLA_LDX " << LDX_VERSION_TEXT
                        << ": the interactive program is not built yet; only --version works."
                        << Qt::endl;
    return 2;
}
