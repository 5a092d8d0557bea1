// The connections file on any bytes: read, or refused with the provider
// error; its sections written out read back the same, and every alias it
// lists either resolves to a complete entry or is refused.

#include "FuzzSupport.h"

#include "platform/ado/ConnectionsFile.h"
#include "platform/ado/IniText.h"


using namespace ado;

// The input is tried twice, first as text through the parser and then as a file through
// ConnectionsFile. A refused text skips only the round trip, so the file part still runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::text(data, size);
    const int32_t provider = LdxError::ProviderError;

    QList<IniSection> sections;
    if (fuzz::refusedOnlyWith({provider},
                              [&] { sections = parseIniText(text, QStringLiteral("fuzz.ini"), QStringLiteral("fuzz")); })) {
        const QString written = formatIniText(sections);
        QList<IniSection> again;
        // With no error number allowed, even the provider error ends the run here: what
        // formatIniText wrote must be accepted.
        fuzz::check(fuzz::refusedOnlyWith({}, [&] {
                        again = parseIniText(written, QStringLiteral("fuzz.ini"), QStringLiteral("fuzz"));
                    }),
                    "written sections do not read back", written);
        // Equal counts have to be settled first, because the loop indexes again by the size of
        // sections.
        fuzz::check(again.size() == sections.size(), "written sections read back as others", written);
        for (qsizetype i = 0; i < sections.size(); ++i) {
            fuzz::check(again[i].name == sections[i].name, "a section name changed", sections[i].name);
            fuzz::check(again[i].values == sections[i].values, "a section's values changed", sections[i].name);
        }
    }

    const QString path = fuzz::inputFile("connections.ini", data, size);
    QList<DataSource> sources;
    if (!fuzz::refusedOnlyWith({provider}, [&] { sources = ConnectionsFile::read(path); }))
        return 0;
    for (const DataSource& listed : std::as_const(sources)) {
        // Each alias has its own guard, so a provider error ends only that alias and the loop goes
        // on. A failed check aborts instead of throwing and so can't pass for a refusal.
        fuzz::refusedOnlyWith({provider}, [&] {
            const DataSource s = ConnectionsFile::resolve(listed.alias, path);
            fuzz::check(s.driver == QLatin1String("sqlite") || s.driver == QLatin1String("postgresql"),
                        "an alias resolved to an unknown driver", s.driver);
            if (s.driver == QLatin1String("sqlite"))
                fuzz::check(!s.path.isEmpty(), "a SQLite alias without a path", s.alias);
        });
    }
    return 0;
}
