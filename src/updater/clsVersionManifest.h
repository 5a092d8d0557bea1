#pragma once

#include "updater/clsFileVersion.h"

#include <QMap>
#include <QString>

#include <optional>

// Executables carry no version resource here: each installed folder holds a
// manifest, "ZqVersions.manifest", one "file name=major.minor.build.revision"
// line per versioned file ("#" starts a comment). The build writes it for
// the deliverables; the updater rewrites it after each file it replaces.
namespace VersionManifest {

inline constexpr const char* FileName = "ZqVersions.manifest";

QString manifestPath(const QString& folder);
// The entries of a folder's manifest (empty when there is none).
QMap<QString, FileVersion> read(const QString& folder);
// The version of a file from the manifest beside it; none when the file is
// missing or not listed.
std::optional<FileVersion> versionOf(const QString& filePath);
// Sets (or, with none, removes) the file's line. The manifest is replaced
// atomically; raises LdxError when it cannot be written.
void setVersion(const QString& filePath, const std::optional<FileVersion>& version);

} // namespace VersionManifest
