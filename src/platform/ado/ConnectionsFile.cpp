/*
 * Turns the sections of an INI-style text file into database descriptions and writes such sections
 * back. Lookups read the whole file afresh at each call, parse it into sections and then check and
 * convert a section into a DataSource. Registering goes the other way: it parses the sections
 * there are, replaces or appends one and rewrites the file from the result. Nothing is cached
 * between calls, and failures are raised as LdxError.
 */
#include "platform/ado/ConnectionsFile.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/IniText.h"
#include "platform/base/LdxError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ado {

namespace {

const QString Source = QStringLiteral("ConnectionsFile");

// Being noreturn, it lets resolve() end on a call to it without a return value.
[[noreturn]] void fail(const QString& text)
{
    throw LdxError(errors::adErrProviderGeneral, Source, text);
}

// With mustExist false a missing file counts as an empty list, which lets registerAlias() create
// the first one; a file that exists but cannot be opened or parsed raises either way.
QList<IniSection> readSections(const QString& file, bool mustExist)
{
    QFile f(file);
    if (!f.exists()) {
        if (mustExist)
            fail(QStringLiteral("The connections file %1 does not exist.").arg(file));
        return {};
    }
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("The connections file %1 cannot be read: %2").arg(file, f.errorString()));
    return parseIniText(QString::fromUtf8(f.readAll()), file, Source);
}

DataSource toDataSource(const IniSection& s, const QString& file)
{
    DataSource d;
    d.alias = s.name;
    d.driver = s.value(QStringLiteral("driver")).toLower();
    auto incomplete = [&](const QString& what) {
        fail(QStringLiteral("The entry [%1] of the connections file %2 %3.").arg(s.name, file, what));
    };
    if (d.driver == u"sqlite") {
        const QString path = s.value(QStringLiteral("path"));
        // Checked before the path is resolved, since an empty one would resolve to the folder of
        // the connections file.
        if (path.isEmpty())
            incomplete(QStringLiteral("has no path"));
        // A relative path counts from the connections file, not the working directory:
        // "../data/demo.db" in /etc/ldx/connections.ini gives /etc/data/demo.db.
        d.path = QDir::cleanPath(QFileInfo(path).isAbsolute()
                                     ? path
                                     : QFileInfo(file).absoluteDir().filePath(path));
    } else if (d.driver == u"postgresql") {
        d.host = s.value(QStringLiteral("host"));
        const QString port = s.value(QStringLiteral("port"));
        bool ok = true;
        // An empty port leaves ok true and takes 5432; "abc" clears ok, and "0" or "70000" fails
        // the range check.
        d.port = port.isEmpty() ? 5432 : port.toInt(&ok);
        if (!ok || d.port <= 0 || d.port > 65535)
            incomplete(QStringLiteral("has an invalid port"));
        d.dbname = s.value(QStringLiteral("dbname"));
        if (d.dbname.isEmpty())
            incomplete(QStringLiteral("has no dbname"));
        d.options = s.value(QStringLiteral("options"));
    } else {
        incomplete(d.driver.isEmpty() ? QStringLiteral("has no driver")
                                      : QStringLiteral("names the unknown driver '%1'").arg(d.driver));
    }
    return d;
}

} // namespace

QString ConnectionsFile::defaultPath()
{
    const QByteArray env = qgetenv("LDX_CONNECTIONS_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Zq Zezaziv/connections.ini");
}

DataSource ConnectionsFile::resolve(const QString& alias, const QString& file)
{
    // Only the matching section is converted, so an incomplete entry elsewhere does not stop this
    // alias, whereas read() raises on it. Of sections with the same name the first wins.
    for (const IniSection& s : readSections(file, true))
        if (s.name.compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return toDataSource(s, file);
    fail(QStringLiteral("The data source '%1' is not listed in the connections file %2.").arg(alias, file));
}

QList<DataSource> ConnectionsFile::read(const QString& file)
{
    QList<DataSource> list;
    for (const IniSection& s : readSections(file, true))
        list.append(toDataSource(s, file));
    return list;
}

void ConnectionsFile::registerAlias(const DataSource& source, const QString& file)
{
    QList<IniSection> sections = readSections(file, false);
    IniSection entry{source.alias, {{QStringLiteral("driver"), source.driver}}};
    if (source.driver == u"sqlite") {
        entry.values.append({QStringLiteral("path"), source.path});
    } else {
        entry.values.append({QStringLiteral("host"), source.host});
        // Port 0 stands for unset and is written empty, which reads back as 5432.
        entry.values.append({QStringLiteral("port"), source.port ? QString::number(source.port) : QString()});
        entry.values.append({QStringLiteral("dbname"), source.dbname});
        if (!source.options.isEmpty())
            entry.values.append({QStringLiteral("options"), source.options});
    }
    bool replaced = false;
    // No break: every section whose name matches without letter case is replaced.
    for (IniSection& s : sections)
        if (s.name.compare(source.alias, Qt::CaseInsensitive) == 0) {
            s = entry;
            replaced = true;
        }
    if (!replaced)
        sections.append(entry);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves the former file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(formatIniText(sections).toUtf8()) < 0
        || !out.commit())
        fail(QStringLiteral("The connections file %1 cannot be written: %2").arg(file, out.errorString()));
}

} // namespace ado
