#include "platform/pdf/SecretBytes.h"

#include <openssl/crypto.h>

namespace pdf {

void Wipe(QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Only a copy of its own is wiped; a shared copy would be changed for others.
    if (!bytes.isDetached()) {
        bytes = QByteArray();
        return;
    }
    OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
}

void Wipe(QString& text)
{
    if (text.isEmpty())
        return;
    if (!text.isDetached()) {
        text = QString();
        return;
    }
    OPENSSL_cleanse(text.data(), size_t(text.size()) * sizeof(QChar));
}

} // namespace pdf
