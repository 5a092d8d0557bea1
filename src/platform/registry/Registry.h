#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Settings store with registry-style key paths ("SOFTWARE\Zq Zezaziv\...").
// Two stores: per user and per machine, each a QSettings INI file under the
// XDG configuration folders. Key paths and value names are matched without
// regard to case and keep the spelling they were first written with. The
// value name "" is the key's default value. A key exists while it holds a
// value or a subkey.
//
// LDX_REGISTRY_DIR, when set, puts both stores into that folder (tests,
// portable installations).
namespace Registry {

enum class Root { CurrentUser, LocalMachine };

// The file that holds a store.
QString storePath(Root root);

bool keyExists(Root root, const QString& keyPath);
bool valueExists(Root root, const QString& keyPath, const QString& name);
// The value, or an invalid QVariant when the key or the value is missing.
// Values read back from the file come as text unless they are lists.
QVariant value(Root root, const QString& keyPath, const QString& name);
// The value as text; empty when missing.
QString readString(Root root, const QString& keyPath, const QString& name);

// Writes take effect in the file at once; false when the file cannot be
// written (a per-machine store without write access, for one).
bool setValue(Root root, const QString& keyPath, const QString& name, const QVariant& value);
// True when the value is gone afterwards (also when it never existed).
bool deleteValue(Root root, const QString& keyPath, const QString& name);
// Removes the key with its values and subkeys.
bool deleteKey(Root root, const QString& keyPath);

QStringList subKeys(Root root, const QString& keyPath);
QStringList valueNames(Root root, const QString& keyPath);

} // namespace Registry
