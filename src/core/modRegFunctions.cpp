/*
 * Offers registry-style calls over the settings store, with Win32-style result codes. OpenRegKey
 * or OpenOrCreateRegKey fills a RegKey, and the read and write routines check its open flag before
 * they touch the store. The handle holds no system resource, so there is nothing to close.
 */
#include "core/modRegFunctions.h"

namespace modRegFunctions {

namespace {

QVariant readValue(const RegKey& key, const QString& valueName)
{
    if (!key.open)
        return {};
    return Registry::value(key.root, key.path, valueName);
}

int write(const RegKey& key, const QString& valueName, const QVariant& value)
{
    // The write bit must be in the access the key was opened with: KEY_ALL_ACCESS_USED contains
    // 0x0002, KEY_READ does not and is refused.
    if (!key.open || !(key.access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    return Registry::setValue(key.root, key.path, valueName, value) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace

QString ReadRegString(const RegKey& key, const QString& valueName)
{
    const QVariant v = readValue(key, valueName);
    if (!v.isValid())
        return {};
    QString text = v.toString();
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

std::optional<int32_t> ReadRegDword(const RegKey& key, const QString& valueName)
{
    const QVariant v = readValue(key, valueName);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    // Both signed and unsigned notations are accepted, so -1 and 4294967295 both read back as -1.
    // Numbers outside the two ranges give nullopt.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return std::nullopt;
    return int32_t(uint32_t(n)); // a DWORD above 2^31 reads back as the negative 32-bit value
}

int SetRegString(const RegKey& key, const QString& valueName, const QString& text)
{
    return write(key, valueName, text);
}

int SetRegDword(const RegKey& key, const QString& valueName, int32_t value)
{
    return write(key, valueName, value);
}

QString AddTrailingBackslash(const QString& text)
{
    return text.endsWith(u'/') ? text : text + u'/';
}

int OpenRegKey(Registry::Root root, const QString& subKey, int access, RegKey& key)
{
    // The caller's key is replaced even when the open fails. It then stays closed: reads give
    // nothing and writes are denied.
    key = RegKey{root, subKey, access, false};
    if (!Registry::keyExists(root, subKey))
        return ERROR_FILE_NOT_FOUND;
    key.open = true;
    return ERROR_SUCCESS;
}

int OpenOrCreateRegKey(Registry::Root root, const QString& subKey, int access, RegKey& key)
{
    const int result = OpenRegKey(root, subKey, access, key);
    // Only a missing key goes on to creation. That writes nothing to the store, and the handle
    // gets full access whatever access was asked for.
    if (result != ERROR_FILE_NOT_FOUND)
        return result;
    // Created keys get the default (full) access.
    key = RegKey{root, subKey, KEY_ALL_ACCESS_USED, true};
    return ERROR_SUCCESS;
}

} // namespace modRegFunctions
