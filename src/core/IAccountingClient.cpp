/*
 * Keeps the session's one shared accounting client in a function-local static and forwards the
 * e-invoice call to it, turning an absent client into LdxError 438.
 */
#include "core/IAccountingClient.h"

#include "platform/base/LdxError.h"

namespace {

std::shared_ptr<IAccountingClient>& client()
{
    static std::shared_ptr<IAccountingClient> c;
    return c;
}

} // namespace

namespace modAccountingClient {

// The pointer is borrowed: replacing the client through SetQLACApp may destroy the object behind
// it.
IAccountingClient* QLACApp() { return client().get(); }

void SetQLACApp(std::shared_ptr<IAccountingClient> c) { client() = std::move(c); }

bool ApplyZUGFeRDtoLDXInvoice(QString& Path, const QString& Key)
{
    IAccountingClient* c = QLACApp();
    if (!c)
        throw LdxError(438, QStringLiteral("ApplyZUGFeRDtoLDXInvoice"),
                       QStringLiteral("Object doesn't support this property or method"));
    return c->ApplyZUGFeRDtoLDXInvoice(Path, Key);
}

} // namespace modAccountingClient
