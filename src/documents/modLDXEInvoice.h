#pragma once

// The e-invoice step of the document output: the accounting client embeds
// the structured invoice data into a finished PDF of an invoice (with an
// invoice number) or credit note, when the schema knows it and the company
// has switched it on. Each route words its failures its own way.

#include <QString>

class IDocumentSource;

namespace modLDXEInvoice {

enum class Route {
    SaveAsPdf, // viewer, "Save as PDF"
    Email,     // viewer, "Send as Email"
    AutoEmail, // automatic output after a save
};

// The key of the document: company, order number and two-digit sub for an
// invoice, company and six-digit return number for a credit note; empty
// when the document gets no e-invoice data (other documents, an invoice
// without a number).
QString EInvoiceKey(const IDocumentSource& Source, bool CreditNote);

// Runs the step for the PDF at Path when the document has a key,
// ZugferdSupported() and ZUGFERD_INVOICES (read again) are on; shows the
// route's messages; no error of the client's call leaves it. True when the
// data was embedded.
bool ApplyEInvoice(Route Route, const IDocumentSource& Source, bool CreditNote, QString& Path);

} // namespace modLDXEInvoice
