#pragma once

#include "platform/registry/Registry.h"

#include <QString>

#include <cstdint>
#include <optional>

// Registry and path routines over the settings store. A key "handle" is the
// store, the key path and the access it was opened with.
namespace modRegFunctions {

constexpr int ERROR_SUCCESS = 0;
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_ACCESS_DENIED = 5;
constexpr int KEY_READ = 0x20019;
constexpr int KEY_ALL_ACCESS_USED = 0x2001F; // read and write
constexpr int KEY_SET_VALUE = 0x0002;

struct RegKey {
    Registry::Root root = Registry::Root::CurrentUser;
    QString path;
    int access = 0;
    bool open = false;
};

// The value's text; empty when the key or the value is missing or empty.
// A terminating zero character stored with the text is removed.
QString ReadRegString(const RegKey& key, const QString& valueName);

// The value as a 32-bit number; nullopt when missing or not a number.
std::optional<int32_t> ReadRegDword(const RegKey& key, const QString& valueName);

// Writes through a key opened with write access; the registry result code.
int SetRegString(const RegKey& key, const QString& valueName, const QString& text);
int SetRegDword(const RegKey& key, const QString& valueName, int32_t value);

// The text with the path separator appended unless it already ends with one.
// Paths here use "/" where the original used "\"; an empty text gives "/".
QString AddTrailingBackslash(const QString& text);

// Opens the key; ERROR_FILE_NOT_FOUND when it does not exist.
int OpenRegKey(Registry::Root root, const QString& subKey, int access, RegKey& key);

// Opens the key, creating it when it does not exist; the result code (0 = success).
// The store makes a created key visible with its first value.
int OpenOrCreateRegKey(Registry::Root root, const QString& subKey, int access, RegKey& key);

} // namespace modRegFunctions
