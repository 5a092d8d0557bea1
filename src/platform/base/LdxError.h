#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// The one error type of the system: an automation-style error with a number,
// the object and member that raised it, and a description.
class LdxError : public std::runtime_error {
public:
    // Numbers the system raises itself.
    static constexpr int32_t GeneralError = int32_t(0x80040000u);
    static constexpr int32_t ProviderError = int32_t(0x80004005u);
    static constexpr int32_t Overflow = 6;
    static constexpr int32_t TypeMismatch = 13;
    static constexpr int32_t InvalidArgument = 5;

    LdxError(int32_t number, QString source, QString description);

    int32_t number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }

private:
    int32_t m_number;
    QString m_source;
    QString m_description;
};
