/*
 * Adds the e-invoice data to a finished PDF through the accounting client and tells the user when
 * that did not work. ApplyEInvoice first asks EInvoiceKey for the document's key and then checks
 * the switches; if either says no, it returns false without a message. A failed call is noted as
 * raised, with its number, and the route decides from these which text is shown.
 */
#include "documents/modLDXEInvoice.h"

#include "core/IAccountingClient.h"
#include "core/modAppPublic.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/IDocumentSource.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"

namespace {

QString notAttached(bool creditNote)
{
    return creditNote ? QStringLiteral("ZUGFeRD Data could not be attached to the credit note")
                      : QStringLiteral("ZUGFeRD Data could not be attached to the invoice");
}

QString upgrade() { return QStringLiteral("ZUGFeRD Data could not be attached to the invoice - upgrade QLA Client"); }

void say(const QString& text) { modAppPublic::ShowMessage(text, MessageRoutine::OKOnly); }

bool switchedOn()
{
    // The schema is asked first, so the ZUGFERD_INVOICES field is not read where it is not
    // supported.
    if (!modLDX::ZugferdSupported())
        return false;
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), true);
    return control && !control->Eof()
           && ado::NullToLong(control->Fields(QStringLiteral("ZUGFERD_INVOICES")).Value()) != 0;
}

} // namespace

namespace modLDXEInvoice {

QString EInvoiceKey(const IDocumentSource& Source, bool CreditNote)
{
    const QString company = modSession::SessionCompany();
    // Company "ABC" and return number 123 give "ABC000123". The width only pads: a longer number
    // is kept whole, and text that is no number counts as 0.
    if (CreditNote)
        return company + QStringLiteral("%1").arg(Source.ReturnNumber().trimmed().toLongLong(), 6, 10, QChar(u'0'));
    if (Source.InvoiceNumber().trimmed().isEmpty())
        return {};
    // The sub is padded to two digits: company "ABC", order "4711" and sub 3 give "ABC471103".
    return company + Source.OrderNumber() + QStringLiteral("%1").arg(Source.OrderSubId(), 2, 10, QChar(u'0'));
}

bool ApplyEInvoice(Route Route, const IDocumentSource& Source, bool CreditNote, QString& Path)
{
    const QString key = EInvoiceKey(Source, CreditNote);
    if (key.isEmpty() || !switchedOn())
        return false;
    bool embedded = false;
    bool raised = false;
    int number = 0;
    try {
        embedded = modAccountingClient::ApplyZUGFeRDtoLDXInvoice(Path, key);
    } catch (const LdxError& e) {
        raised = true;
        number = e.number();
        modTrace::Trace(QStringLiteral("ApplyZUGFeRDtoLDXInvoice: %1 %2").arg(e.number()).arg(e.description()));
    } catch (const std::exception& e) {
        raised = true;
        // Such an error has no number of its own; 1 counts as positive, so AutoEmail shows the
        // upgrade text for it.
        number = 1;
        modTrace::Trace(QStringLiteral("ApplyZUGFeRDtoLDXInvoice: ") + QString::fromLocal8Bit(e.what()));
    }
    if (embedded)
        return true;
    switch (Route) {
    case Route::SaveAsPdf:
        say(raised ? upgrade() : notAttached(CreditNote));
        break;
    case Route::Email:
        say(notAttached(CreditNote));
        if (raised)
            say(upgrade());
        break;
    case Route::AutoEmail:
        // Only positive numbers lead to the upgrade text. A general LdxError, 0x80040000, is
        // negative in an int and gives the plain one.
        say(raised && number > 0 ? upgrade() : notAttached(CreditNote));
        break;
    }
    return false;
}

} // namespace modLDXEInvoice
