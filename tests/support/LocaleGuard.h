#pragma once

#include <QLocale>
#include <QString>

namespace ldxtest {

// Makes the named locale the default locale for the object's lifetime.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* name) : m_saved(QLocale()) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale m_saved;
};

} // namespace ldxtest
