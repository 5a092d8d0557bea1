#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

// A file's four-part version, compared as (major, minor, build, revision).
struct FileVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;

    auto operator<=>(const FileVersion&) const = default;
    bool isZero() const { return *this == FileVersion{}; }
    QString toString() const;
    // "1.2.3.4": exactly four dot-separated numbers of 0-65535.
    static std::optional<FileVersion> parse(const QString& text);
};

// The legacy version number: major, minor with two digits, then build and
// revision as laid down for old version lists (third part 0: the fourth with
// at least four digits; fourth part 0: the third with at least four digits;
// both non-zero: both without padding). It is lossy: 1.2.3.45 and 1.2.34.5
// give the same number. Raises an overflow error beyond 15 digits.
int64_t legacyVersionNumber(const FileVersion& v);
// The four digit texts of the legacy number (revision empty unless both
// build and revision are non-zero).
void legacyVersionParts(const FileVersion& v, QString& major, QString& minor, QString& build, QString& revision);

// A version as a version list writes it: a dotted four-part version, or the
// legacy digit string in which every "." is dropped ("4.08.0123").
struct ListedVersion {
    QString text;              // as written, dots included
    bool fourPart = false;
    FileVersion version;       // when fourPart
    int64_t legacy = 0;        // otherwise

    // Raises a type mismatch when the text is not a version.
    static ListedVersion parse(const QString& text);
    bool isZero() const { return fourPart ? version.isZero() : legacy == 0; }
    // Against an installed file's version (none: no version information).
    // Four-part versions compare as tuples, legacy ones as legacy numbers.
    std::strong_ordering compareTo(const std::optional<FileVersion>& installed) const;
    // The version as shown in messages.
    QString display() const;
};
