#pragma once

// The demo company's signing certificate: a self-signed certificate with its
// key as a PKCS#12 file, made fresh for each demo database, its password
// stored scrambled with the demo signing secrets.

#include <QString>

namespace ado {
class Connection;
}

namespace DemoCertificate {

// Adds the company's row to VOLMAR.QLA_CERT.
void add(ado::Connection& connection, const QString& company);

// Writes the demo signing secrets file (mode 600) unless a file is there.
// True when it was written.
bool writeSecretsFile(const QString& path);

} // namespace DemoCertificate
