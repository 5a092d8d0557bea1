#pragma once

// The accounting client object of an in-process session, as far as the
// program calls it. The automation layer sets it when the client's host
// offers one; a stand-alone start has none.

#include <QString>

#include <memory>

class IAccountingClient {
public:
    virtual ~IAccountingClient() = default;
    // Embeds the e-invoice data of the document (key: company and order
    // number and two-digit sub, or company and six-digit return number)
    // into the PDF at Path; true when it was embedded. May raise LdxError.
    virtual bool ApplyZUGFeRDtoLDXInvoice(QString& Path, const QString& Key) = 0;
};

namespace modAccountingClient {

// The session's client object; null when there is none.
IAccountingClient* QLACApp();
void SetQLACApp(std::shared_ptr<IAccountingClient> client);

// ApplyZUGFeRDtoLDXInvoice on the session's client; without one it raises
// LdxError 438 (the object has no such member).
bool ApplyZUGFeRDtoLDXInvoice(QString& Path, const QString& Key);

} // namespace modAccountingClient
