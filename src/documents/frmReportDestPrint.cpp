// The print run of the Document Destinations window: a saved document of a
// document window printed to every row of its set, the addressee's copy of
// an invoice or credit note mailed as a signed PDF to a customer who
// accepts it, and the window shown instead when a printer is missing.

#include "documents/frmReportDest.h"
#include "documents/DocumentWindowHelpers.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modAppPublic.h"
#include "core/modAppPublicHelpers.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/IDocumentSource.h"
#include "documents/frmReports.h"
#include "documents/modEmail.h"
#include "documents/modLDXEInvoice.h"
#include "documents/modLDXPdf.h"
#include "documents/modLDXPrint.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/printing/Printers.h"
#include "platform/report/ReportDocument.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modSharedInstances.h"
#include "platform/base/MessageText.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

using namespace docwin;

namespace {

// Upper limit of a signed 16-bit integer. OpenDocument holds the number of copies to it.
constexpr int MaxInteger = 32767;

// A document number as "000000"; an empty number stays empty.
QString sixDigits(const QString& number)
{
    // Pads to at least six digits: " 123 " gives "000123", while "1234567" keeps its seven digits.
    // Text that is not a whole number, such as "A12", comes back trimmed but otherwise unchanged,
    // so an empty number shows as empty and not as "000000".
    const QString text = number.trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(value, 6, 10, QChar(u'0')) : text;
}

// Fixed, untranslated words, because BuildReport hands them to frmReports::CreateReport as the
// report's title. The translated words for the job and the file come from DocumentTitle, so the
// two sets must not be merged. An id outside the enum gives an empty string.
QString templateBase(int ReportId)
{
    switch (ReportId) {
    case frmReportDest::RptInvoice:
        return QStringLiteral("Invoice");
    case frmReportDest::RptDeliveryNote:
        return QStringLiteral("Delivery Note");
    case frmReportDest::RptCreditNote:
        return QStringLiteral("Credit Note");
    case frmReportDest::RptPurchaseOrder:
        return QStringLiteral("Purchase Order");
    case frmReportDest::RptPickList:
        return QStringLiteral("Pick List");
    default:
        return {};
    }
}

// The company's Control row as cached.
ado::RecordsetPtr controlRow()
{
    // A missing recordset and an empty one both raise, so callers may read fields from the result
    // without testing it first.
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"), false, false, ado::adLockBatchOptimistic);
    if (!control || control->Eof())
        throw LdxError(LdxError::GeneralError, QStringLiteral("Control"), QStringLiteral("The company has no Control row."));
    return control;
}

// Goes through controlRow at each call, so it raises too when the company has no Control row. The
// value may be Null; callers that need a number pass it through NullToLong.
QVariant controlField(const char* column) { return controlRow()->Fields(QLatin1String(column)).Value(); }

// Document types collected with letterheads whatever the company's setting says.
// PrintToDestinations takes the letterheads out again before paper when the setting is 0.
bool isLetterheadDocument(int ReportId)
{
    return ReportId == frmReportDest::RptInvoice || ReportId == frmReportDest::RptCreditNote;
}

} // namespace

// ---- opening --------------------------------------------------------------------------------

bool frmReportDest::FormOpen(QWidget* ParentForm, int ReportId, int AdditionalCopies)
{
    // A cast across unrelated types: the widget must also implement IDocumentSource. A null widget
    // gives a null source as well and ends in the error below, before any state of this window has
    // changed.
    auto* source = dynamic_cast<IDocumentSource*>(ParentForm);
    if (!source)
        throw LdxError(LdxError::GeneralError, QStringLiteral("FormOpen"),
                       QStringLiteral("Unable to open report: ") + modAppPublic::FormName(ParentForm)
                           + QStringLiteral(" holds no document."));
    return OpenDocument(*source, ParentForm, ReportId, AdditionalCopies);
}

bool frmReportDest::FormOpen(IDocumentSource& ParentForm, int ReportId, int AdditionalCopies)
{
    return OpenDocument(ParentForm, ParentForm.Widget(), ReportId, AdditionalCopies);
}

// Common path of both FormOpen overloads: hold the document, load the window, collect the data,
// compare the set's printers with the installed queues, then either print and release or show the
// window and keep holding. Every way out except the return of true releases the document, because
// the caller waits on CanUnload and would otherwise wait for a document nobody handles.
bool frmReportDest::OpenDocument(IDocumentSource& ParentForm, QWidget* Window, int ReportId, int AdditionalCopies)
{
    const QString n = QString::number(ReportId);
    // A lambda and not a string, so that each trace shows mrptReportId as it is at that moment.
    // The first trace therefore still shows the value from before this call.
    const auto m = [this] { return QString::number(mrptReportId); };
    trace(QStringLiteral("*** ReportDest/FormOpen 00 ; ReportId = ") + n + QStringLiteral("; mrptReportId = ") + m()
          + QStringLiteral(" ***"));
    try {
        // Held before the window loads, so that the load finds a document waiting.
        mrptReportId = ReportId;
        // Two references to the same window: the plain pointer gives access to the document, the
        // QPointer turns null by itself when the widget is destroyed. CanUnload is true only when
        // both are empty.
        mfrmParent = &ParentForm;
        m_parent = Window;
        // Must be read before LoadForm, since the load may change the flag. It decides below
        // whether the list of queues has to be read again.
        const bool loadedBefore = FormLoaded();
        if (!LoadForm()) {
            // The load said why; with no list nothing can print or wait.
            ReleaseDocument();
            return false;
        }
        SetDocumentCaptions();
        // A negative number counts as no additional copies. The limit is tested before the
        // addition below: 32766 additional copies give 32767 in all, while 32767 raises error 6
        // (Overflow).
        const int additional = std::max(0, AdditionalCopies);
        if (additional >= MaxInteger)
            throw LdxError(6, QStringLiteral("FormOpen"), QStringLiteral("Overflow"));
        mintCopies = additional + 1;
        CollectDocumentData(ReportId);
        trace(QStringLiteral("*** ReportDest/FormOpen 06 ; ReportId = ") + n + QStringLiteral("; mrptReportId = ") + m()
              + QStringLiteral("; mblnFormLoaded = ") + (FormLoaded() ? QStringLiteral("True") : QStringLiteral("False"))
              + QStringLiteral(" ***"));
        if (FormLoaded())
            zqddReportType->setBoundValue(mrptReportId);
        // A fresh load has just read the queues.
        if (loadedBefore)
            mInstalled = ::Printers::List();
        // Tests against mInstalled and not a new reading, because PrintToDestinations looks up its
        // printers in the same list. A set without rows fails this test too, so the window is then
        // shown instead of a run that prints nothing.
        if (AllPrintersIn(mInstalled)) {
            trace(QStringLiteral("*** ReportDest/FormOpen 08 ; ReportId = ") + n + QStringLiteral("; mrptReportId = ") + m()
                  + QStringLiteral(" ***"));
            // The result is not needed: LoadReport shows its own message on failure, and the run
            // is over in both cases.
            LoadReport(ReportId, false);
            trace(QStringLiteral("*** ReportDest/FormOpen 10 ; ReportId = ") + n + QStringLiteral("; mrptReportId = ") + m()
                  + QStringLiteral(" ***"));
            ReleaseDocument();
            return false;
        }
        // The waiting document fixes the type, so the user may change the destinations but not
        // switch to another type. The print button takes the place of the export button.
        zqddReportType->setEnabled(false);
        cmdExport->setVisible(false);
        cmdReport->setVisible(true);
        modAppPublic::ShowForm(this);
        yield();
        if (clsPublic* pub = GetSharedPublic())
            pub->SetMousePointer(mpNormal);
        // mfrmParent and m_parent stay set here, which keeps CanUnload false until the document is
        // printed or dropped.
        return true;
    } catch (const LdxError& e) {
        trace(QStringLiteral("*** ReportDest/FormOpen 99 ; ReportId = ") + n + QStringLiteral("; mrptReportId = ") + m()
              + QStringLiteral("; Error = ") + QString::number(e.number()) + QStringLiteral(" - ") + e.description()
              + QStringLiteral(" ***"));
        // Released before the error is raised again, so that the window can unload. Number and
        // source are passed on unchanged and only the text gets its prefix: too many copies reach
        // the caller as error 6, "Unable to open report: Overflow".
        ReleaseDocument();
        throw LdxError(e.number(), e.source(), QStringLiteral("Unable to open report: ") + e.description());
    } catch (const std::exception& e) {
        // A standard exception carries no number, so the trace shows 0 and the caller gets
        // GeneralError.
        const QString description = QString::fromLocal8Bit(e.what());
        trace(QStringLiteral("*** ReportDest/FormOpen 99 ; ReportId = ") + n + QStringLiteral("; mrptReportId = ") + m()
              + QStringLiteral("; Error = 0 - ") + description + QStringLiteral(" ***"));
        ReleaseDocument();
        throw LdxError(LdxError::GeneralError, QStringLiteral("FormOpen"), QStringLiteral("Unable to open report: ") + description);
    }
}

// Needs a held document, as mfrmParent is used without a test. The texts depend on the name of the
// document window; a window with another name leaves title and header as they were.
void frmReportDest::SetDocumentCaptions()
{
    const IDocumentSource& p = *mfrmParent;
    const QString name = p.Name();
    const QString n = QString::number(mrptReportId);
    const QString caption = lgs(QStringLiteral("Report0001"), QStringLiteral("Document Destinations"));
    const QString dash = QStringLiteral(" - ");
    const QString orderLabel = lgs(QStringLiteral("LitOrderNumber"), QStringLiteral("Order Number")) + u' ';
    if (sameName(name, "frmSalesOrders")) {
        const QString point = QStringLiteral("; ReportId = ") + n + QStringLiteral("; Order = ") + p.OrderFormatted()
                              + QStringLiteral("; Invoice = ") + sixDigits(p.InvoiceNumber()) + QStringLiteral(" ***");
        trace(QStringLiteral("*** ReportDest/FormOpen 02 ") + point);
        setWindowTitle(caption + dash + lgs(QStringLiteral("LitSalesOrders"), QStringLiteral("Sales Orders")) + dash
                       + p.ControlText(IDocumentSource::Control::zqddCustomer) + dash + p.OrderFormatted());
        LDXFormHeader->setCaptionLeft(orderLabel + p.OrderFormatted());
        // An order without an invoice number gets the label alone, because sixDigits leaves an
        // empty number empty.
        LDXFormHeader->setCaptionRight(lgs(QStringLiteral("Order0028"), QStringLiteral("Invoice No")) + u' '
                                       + sixDigits(p.InvoiceNumber()));
        trace(QStringLiteral("*** ReportDest/FormOpen 04 ") + point);
    } else if (sameName(name, "frmPurchOrders")) {
        setWindowTitle(caption + dash + lgs(QStringLiteral("LitPurchaseOrders"), QStringLiteral("Purchase Orders")) + dash
                       + p.ControlText(IDocumentSource::Control::zqddSupplier) + dash + p.OrderFormatted());
        LDXFormHeader->setCaptionLeft(orderLabel + p.OrderFormatted());
    } else if (sameName(name, "frmSalesReturns")) {
        setWindowTitle(caption + dash + lgs(QStringLiteral("LitReturns"), QStringLiteral("Returns")) + dash
                       + p.ControlText(IDocumentSource::Control::zqddCustomer) + dash + p.ReturnNumber());
        LDXFormHeader->setCaptionLeft(lgs(QStringLiteral("Return0001"), QStringLiteral("Credit No.")) + u' ' + p.ReturnNumber());
    }
}

void frmReportDest::CollectDocumentData(int ReportId)
{
    // For an invoice or credit note the setting is not read here. Their letterheads are collected
    // even for pre-printed paper, so that a copy mailed before the first paper print carries them.
    // Other types get letterheads only when the setting is 1.
    mblnShowLetterheads =
        isLetterheadDocument(ReportId) || ado::NullToLong(controlField("PRINT_HEADERS_AND_FOOTERS")) == 1;
    modLDXReports::CollectDocumentTables(*mfrmParent, mRptTables, true,
                                         mblnShowLetterheads ? modLDXReports::CompanyLetterheadsFilter()
                                                             : modLDXReports::NoLetterheadsFilter());
    // Number of tables after collecting. PrintToDestinations passes it to ReplaceLetterheads, so
    // it must be taken again whenever the tables are collected anew.
    mirptGraphicsRSIndex = mintRptTableCount();
}

// ---- the report -------------------------------------------------------------------------------

void frmReportDest::BuildReport(int ReportId)
{
    // Raised before anything is built; LoadReport turns it into the message for the user.
    if (!mfrmParent)
        throw LdxError(91, QStringLiteral("LoadReport"), QStringLiteral("Object variable not set"));
    const IDocumentSource& p = *mfrmParent;
    QString suffix;
    modLDX::GetApplicationSetting(QStringLiteral("Document Suffix"), suffix);
    // The pick list takes no suffix. For the others the trim removes the blank left by an empty
    // suffix: "Invoice " becomes "Invoice".
    const QString title =
        ReportId == RptPickList ? templateBase(ReportId) : (templateBase(ReportId) + u' ' + suffix).trimmed();
    std::unique_ptr<ReportDocument> report = frmReports::CreateReport(title);
    modLDXReports::BindReportAndSubreports(*report, p, mRptTables);

    // Line prices can be hidden only for a document of the sales order window. For purchase orders
    // and returns the flag is false.
    const bool hidePrices = sameName(p.Name(), "frmSalesOrders") && p.Hide_Line_Prices();
    const bool credit = ReportId == RptCreditNote;
    clsLanguage* language = GetSharedLanguage();
    // Without a language object, or with a negative language, 0 is used.
    const qlonglong sessionLanguage = language ? qMax(0, language->ActiveLanguage()) : 0;
    // An invoice or delivery note of an external order is printed in the order's language, other
    // documents in that of the session.
    const bool orderLanguage = (ReportId == RptInvoice || ReportId == RptDeliveryNote) && p.mblnExternalOrder();
    const auto is = [](const QString& name, const char* parameter) { return sameName(name, parameter); };
    // Driven by the parameters the report itself declares, so a template may leave out those it
    // does not use. The conditions after the names matter: on a credit note Order_Number matches
    // no branch and stays unset, while Return_Number is filled.
    for (const ReportParameterDefinition& def : report->ParameterFieldDefinitions()) {
        const QString& name = def.name;
        QVariant value;
        if (is(name, "Company"))
            value = modSession::SessionCompany();
        else if (is(name, "Order_Number") && !credit)
            value = p.OrderNumber();
        else if (is(name, "Order_Sub_ID") && !credit)
            value = p.OrderSubId();
        else if (is(name, "Return_Number") && credit)
            value = p.ReturnNumber();
        else if (is(name, "PO_Number") && ReportId == RptPurchaseOrder)
            value = p.PurchOrderNumber();
        else if (is(name, "Lang"))
            value = orderLanguage ? qlonglong(p.mOrderLanguage()) : sessionLanguage;
        else if (is(name, "TitleSuffix"))
            value = QString();
        else if (is(name, "ShowLetterheads"))
            value = mblnShowLetterheads;
        else if (is(name, "HideLinePrices"))
            value = hidePrices;
        // An invalid value means that no branch applied, and the parameter is left alone.
        // TitleSuffix still passes this test, since a QVariant holding an empty string is valid;
        // it is set to empty on purpose.
        if (value.isValid())
            report->SetParameter(name, value);
    }
    // The engine never prompts for parameter values; nothing is read ahead.
    // The job and the file carry the document's number.
    const QString named = DocumentTitle(ReportId);
    // A document without a number falls back to the title used for the template.
    report->Title = named.isEmpty() ? title : named;
    // Handed over as the last step, so an error further up leaves the report built before in
    // place. A second call replaces and frees the earlier one.
    mrptDocument = std::move(report);
}

// No error of building or printing leaves this method; each ends in the message and false. With
// NoPrint the finished report stays in mrptDocument for the caller, although the result is false.
bool frmReportDest::LoadReport(int ReportId, bool NoPrint)
{
    try {
        BuildReport(ReportId);
        yield();
        if (NoPrint)
            return false;
        const bool result = PrintToDestinations(ReportId);
        yield();
        return result;
    } catch (const LdxError& e) {
        modAppPublic::ShowMessage(QStringLiteral("Unable to create report.") + CrLf2 + e.description(), MessageRoutine::Exclamation);
    } catch (const std::exception& e) {
        modAppPublic::ShowMessage(QStringLiteral("Unable to create report.") + CrLf2 + QString::fromLocal8Bit(e.what()),
                                  MessageRoutine::Exclamation);
    }
    return false;
}

void frmReportDest::ReleaseReport()
{
    // The report goes before the tables, because BuildReport bound it to them.
    mrptDocument.reset();
    mRptTables.Release();
    mirptGraphicsRSIndex = 0;
}

// ---- printing ---------------------------------------------------------------------------------

bool frmReportDest::PrintToDestinations(int ReportId)
{
    const int pages = mrptDocument->PageCount();
    // Each row on its own: the addressee gets the document's copies (less the
    // mailed one), an internal row one.
    const int documentCopies = ReportId == RptInvoice ? std::max(1, mintCopies) : 1;
    // A clone has its own position and sort order, so the run can walk the rows without moving the
    // record the list is standing on.
    const ado::RecordsetPtr rows = dbsData->Recordset()->Clone();
    rows->setSort(QStringLiteral("Report_Dest_Id"));
    // The queues the check before the print saw.
    const QList<::Printers::Printer> installed = mInstalled;
    bool paperWithoutLetterheads = false;
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const qlonglong id = ado::NullToLong(rows->Fields(QStringLiteral("Report_Dest_Id")).Value());
        const int destination = int(ado::NullToLong(rows->Fields(QStringLiteral("Destination")).Value()));
        // Mailing comes before printing because its result lowers the paper copies of this row. It
        // also has to use the report as it stands before the letterheads are taken out below.
        const bool mailed = TryAutoEmail(destination, ReportId);
        // An invoice with 2 additional copies has 3: an addressee row prints 3, or 2 when one was
        // mailed, and an internal row prints 1. A mailed credit note gives 1 - 1 = 0, so the row
        // needs no paper at all. When mailing fails nothing is deducted and the copy is printed
        // instead.
        const int copies = destination == DestInternal ? 1 : documentCopies - (mailed ? 1 : 0);
        if (copies <= 0)
            continue;
        // Reached only when a row really needs paper, and carried out once per run. The rows that
        // follow use the same rebuilt report.
        if (!paperWithoutLetterheads && isLetterheadDocument(ReportId)
            && ado::NullToLong(controlField("PRINT_HEADERS_AND_FOOTERS")) == 0) {
            // Pre-printed paper: the report once more without letterheads; a
            // failure ends the run.
            paperWithoutLetterheads = true;
            // The new index must be kept, since the tables have just been changed.
            mirptGraphicsRSIndex =
                modLDXReports::ReplaceLetterheads(mRptTables, mirptGraphicsRSIndex, modLDXReports::NoLetterheadsFilter());
            // Must be set before BuildReport, which passes it to the report as ShowLetterheads.
            mblnShowLetterheads = false;
            BuildReport(ReportId);
            yield();
        }
        const QString device = modDatabase::NullToString(rows->Fields(QStringLiteral("Device_Name")).Value()).trimmed();
        const auto printer = std::find_if(installed.begin(), installed.end(), [&device](const ::Printers::Printer& p) {
            return p.DeviceName.compare(device, Qt::CaseInsensitive) == 0;
        });
        // A row whose queue is not in the list is passed over and the run goes on with the next
        // row.
        if (printer == installed.end())
            continue;
        // No tray: the printer's default.
        const int tray = int(ado::NullToLong(rows->Fields(QStringLiteral("Tray_Id")).Value()));
        const int job = modLDX::PrintReport(*mrptDocument, printer->DeviceName, copies, true, 1, pages, tray);
        trace(QStringLiteral("*** ReportDest/Print ; Report_Dest_Id = %1; Printer = %2; Tray = %3; Copies = %4; Job = %5 ***")
                  .arg(id)
                  .arg(printer->DeviceName)
                  .arg(tray)
                  .arg(copies)
                  .arg(job));
    }
    // The loop has come to its end. Errors do not return false here but leave as exceptions, which
    // LoadReport catches.
    return true;
}

// A chain of conditions, each of which must hold before the mail is made. False means that the
// caller prints this copy on paper, so a refusal here loses no copy.
bool frmReportDest::TryAutoEmail(int Destination, int ReportId)
{
    if (Destination != DestAddressee)
        return false;
    if (ado::NullToLong(controlField("ALLOW_AUTO_EMAILING")) != 1)
        return false;
    const IDocumentSource& p = *mfrmParent;
    const bool sales = sameName(p.Name(), "frmSalesOrders");
    // Only two pairs can be mailed: a credit note from the returns window and an invoice from the
    // sales order window. A delivery note or pick list of the same sales order goes to paper.
    if (!((sameName(p.Name(), "frmSalesReturns") && ReportId == RptCreditNote) || (sales && ReportId == RptInvoice)))
        return false;
    if (!p.CustomerAllowsAutoEmails())
        return false;
    // The number is part of the subject and of the file name, so an invoice without one is printed
    // and the reason goes to the trace.
    if (sales && p.InvoiceNumber().trimmed().isEmpty()) {
        trace(QStringLiteral("*** ReportDest/Mail ; Order = ") + p.OrderFormatted()
              + QStringLiteral("; not mailed: the document has no invoice number ***"));
        return false;
    }
    const QString customer = p.ControlText(IDocumentSource::Control::txtCustEmail).trimmed();
    const QString buyer = p.ControlText(IDocumentSource::Control::txtBuyerEmail).trimmed();
    // The separator is added only when both addresses are filled, so a single address stands
    // without a stray semicolon.
    return EmailDocument(customer + (!customer.isEmpty() && !buyer.isEmpty() ? QStringLiteral(";") : QString()) + buyer);
}

QString frmReportDest::DocumentTitle(int ReportId) const
{
    // Without a held document there is nothing to name, and the result is empty, the same as for a
    // document without a number.
    if (!mfrmParent)
        return QString();
    const IDocumentSource& p = *mfrmParent;
    QString word, number;
    switch (ReportId) {
    case RptInvoice:
        word = lgs(QStringLiteral("LitInvoice"), QStringLiteral("Invoice"));
        number = sixDigits(p.InvoiceNumber());
        break;
    case RptDeliveryNote:
        word = lgs(QStringLiteral("LitDeliveryNote"), QStringLiteral("Delivery Note"));
        // The plain order number decides whether there is one; the formatted text is only taken
        // when it is filled. The pick list does the same.
        number = p.OrderNumber().trimmed().isEmpty() ? QString() : p.OrderFormatted();
        break;
    case RptPickList:
        word = lgs(QStringLiteral("LitPickList"), QStringLiteral("Pick List"));
        number = p.OrderNumber().trimmed().isEmpty() ? QString() : p.OrderFormatted();
        break;
    case RptCreditNote:
        word = lgs(QStringLiteral("LitCreditNote"), QStringLiteral("Credit Note"));
        number = sixDigits(p.ReturnNumber());
        break;
    case RptPurchaseOrder:
        word = lgs(QStringLiteral("LitPurchaseOrder"), QStringLiteral("Purchase Order"));
        // Taken as it stands, without the padding that invoice and credit note numbers get.
        number = p.PurchOrderNumber().trimmed();
        break;
    default:
        return QString();
    }
    number = number.trimmed();
    // A word without a number would be no name for a document, so both are given or neither.
    // Return number 45 gives "Credit Note 000045" when the word is not translated.
    return number.isEmpty() ? QString() : word + u' ' + number;
}

// Makes the PDF from mrptDocument, so the report must have been built before. Every false result
// makes the caller print the copy instead.
bool frmReportDest::EmailDocument(const QString& Recipients)
{
    const IDocumentSource& p = *mfrmParent;
    const bool credit = sameName(p.Name(), "frmSalesReturns");
    if (!credit && !sameName(p.Name(), "frmSalesOrders"))
        return false;
    const QString number = sixDigits(credit ? p.ReturnNumber() : p.InvoiceNumber());
    // Read once and used for both subject and message. Credit notes and invoices have their own
    // pair of columns.
    const ado::RecordsetPtr control = controlRow();
    const QString subject =
        modDatabase::NullToString(
            control->Fields(credit ? QStringLiteral("EMAIL_SUBJECT_NEW_CREDIT_NOTE") : QStringLiteral("EMAIL_SUBJECT_NEW_INVOICE"))
                .Value())
        + u' ' + number;
    const QString message = modDatabase::NullToString(
        control->Fields(credit ? QStringLiteral("EMAIL_MESSAGE_NEW_CREDIT_NOTE") : QStringLiteral("EMAIL_MESSAGE_NEW_INVOICE"))
            .Value());
    // A folder of its own, so that the file carries the document's name.
    QTemporaryDir folder(modAppPublic::GetTempFolder() + QStringLiteral("ffXXXXXX"));
    // QTemporaryDir deletes the folder with its contents when this method ends, also after an
    // error. Whatever has to outlast the call must be copied out of it before then.
    if (!folder.isValid())
        throw LdxError(LdxError::GeneralError, QStringLiteral("EmailDocument"), QStringLiteral("No temporary folder."));
    const QString named = DocumentTitle(credit ? RptCreditNote : RptInvoice);
    // The title becomes the name the recipient sees, such as "Invoice 000123.pdf"; a document
    // without a title is called "Document.pdf".
    QString path = folder.filePath((named.isEmpty() ? QStringLiteral("Document") : named) + QStringLiteral(".pdf"));
    int first = -1, last = -1;
    // Only the result 1 counts as a written file. With anything else no mail is prepared.
    if (modLDX::CrystalReportSaveAsPDF(*mrptDocument, path, first, last, true) != 1)
        return false;
    // Works on the finished PDF, so it belongs after the save and before the mail is prepared. The
    // file name is taken from the path after this step.
    modLDXEInvoice::ApplyEInvoice(modLDXEInvoice::Route::AutoEmail, p, credit, path);
    const QString fileName = modAppPublic::FileNameFromPath(path);
    // One message when the mail cannot be made: why, and where the PDF is kept.
    QString failure;
    const bool prepared = modEmail::PrepareEmail(subject, message, fileName, path, Recipients, failure);
    if (prepared)
        trace(QStringLiteral("*** ReportDest/Mail ; ") + fileName + QStringLiteral(" prepared for ") + Recipients
              + QStringLiteral(" ***"));
    else
        modEmail::KeepUnsentDocument(path, failure);
    // Removed whether the mail was prepared or not, so KeepUnsentDocument must have run by now: it
    // still needs the file.
    QFile::remove(path);
    return prepared;
}

// ---- the calling protocol ------------------------------------------------------------------------

modDocumentForms::RunResult frmReportDest::PrintAfterSave(IDocumentSource& Source, int ReportId, int AdditionalCopies)
{
    if (!modForms::IsFormAvailable(QStringLiteral("frmReportDest")))
        return modDocumentForms::RunResult::NotAvailable;
    // The document window may be destroyed while the run is waiting. The QPointer is then null,
    // and the guard below leaves the window alone.
    QPointer<QWidget> window = Source.Widget();
    // A scope guard, so that the window comes back on a normal return as well as when an error
    // passes through.
    const auto restore = qScopeGuard([&] {
        if (window) {
            QWidget* frame = frameOf(window);
            // Only the minimised flag is cleared and the maximised one added; the other state
            // flags of the frame are kept.
            frame->setWindowState((frame->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            frame->raise();
        }
    });
    // "CanUnload" is looked up by name as a property of the form, so the Q_PROPERTY in the class
    // must keep this name.
    return modDocumentForms::RunDocumentWindow(
        Source, QStringLiteral("frmReportDest"), "CanUnload", [&](QWidget* form, bool& opened) {
            // Called through the meta-object by name: the method name and argument types here must
            // match the Q_INVOKABLE declaration, and a mismatch shows only at run time, as a false
            // result. The direct connection runs the call at once, so opened is filled when it
            // returns.
            return QMetaObject::invokeMethod(form, "FormOpenSource", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                             Q_ARG(IDocumentSource*, &Source), Q_ARG(int, ReportId),
                                             Q_ARG(int, AdditionalCopies));
        });
}
