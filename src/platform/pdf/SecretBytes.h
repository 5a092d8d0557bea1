#pragma once

#include <QByteArray>
#include <QString>

// Secret texts (passwords, keys) are wiped from memory once used.
namespace pdf {

// Overwrites the bytes or characters of an own copy with zeros in place (the
// object keeps its size); a shared or read-only text is only let go (empty).
void Wipe(QByteArray& bytes);
void Wipe(QString& text);

// Bytes wiped when the object goes.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(QByteArray bytes) : m_bytes(std::move(bytes)) { m_bytes.detach(); }
    ~SecretBytes() { Wipe(m_bytes); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    SecretBytes& operator=(SecretBytes&& other) noexcept
    {
        if (this != &other) {
            Wipe(m_bytes);
            m_bytes = std::move(other.m_bytes);
        }
        return *this;
    }

    const QByteArray& bytes() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }

private:
    QByteArray m_bytes;
};

} // namespace pdf
