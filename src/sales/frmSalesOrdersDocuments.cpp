// The sales order window's documents: one document type after a save
// through the document destinations, "View Documents" through the document
// viewer (both by the document route), "View Returns..." through the returns
// windows (by form name), and what the document windows read of this window.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "documents/frmReportDest.h"
#include "documents/frmReports.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "shell/modForms.h"
#include "shell/modActionGuard.h"

#include <QLineEdit>
#include <QPointer>


namespace {

// A missing Control row and a Null column both give 0. The callers test for 1, so a setting that
// cannot be read counts as switched off.
int controlValue(const char* field)
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    if (!control || control->Eof())
        return 0;
    return int(modDatabase::NullToLong(control->Fields(QLatin1String(field)).Value()));
}

// Closes a window made by form name and lets it go (with its MDI frame).
void release(QPointer<QWidget>& form)
{
    // Takes the pointer by reference and leaves it null; a null pointer on entry is allowed and
    // does nothing.
    if (!form)
        return;
    // The frame is looked up before closing, because the form may be gone afterwards and could not
    // be asked for it. As a QPointer it turns null if closing destroys the frame too, which
    // prevents a second delete. deleteLater waits for the event loop, so events still under way
    // can finish.
    QPointer<QWidget> frame = modForms::FrameOf(form);
    modForms::CloseForm(form);
    if (frame)
        frame->deleteLater();
    form = nullptr;
}

} // namespace

// --- documents after a save ------------------------------------------------------------

void frmSalesOrders::PrintDocument(int ReportId)
{
    trace(QStringLiteral(": PD"));
    // Type 2 has two reasons to be left out: system type 1, or the merge setting together with
    // identical addresses. Mailing overrides the second. With MERGE_INV_DEL_NOTE at 1 and equal
    // addresses, nothing is output if ALLOW_AUTO_EMAILING is 0, but output goes ahead if it is 1
    // and the customer allows automatic emails.
    if (ReportId == 2) {
        if (modLDX::GetSystemType() == 1)
            return;
        const bool mailed = controlValue("ALLOW_AUTO_EMAILING") == 1 && CustomerAllowsAutoEmails();
        // The addresses are compared as plain text, so a difference of one space or one capital
        // makes them different.
        if (!mailed && controlValue("MERGE_INV_DEL_NOTE") == 1 && txtDeliveryAddress->text() == txtInvoiceAddress->text())
            return;
    }
    const QString skipped = QStringLiteral(": PD - document type ") + QString::number(ReportId)
                            + QStringLiteral(" not output: frmReportDest");
    const int copies = m_customer->invoiceCopies();
    // The two failure results are only traced: the caller gets no return value and the user no
    // message from here.
    switch (frmReportDest::PrintAfterSave(*this, ReportId, copies)) {
    case modDocumentForms::RunResult::NotAvailable:
        trace(skipped + QStringLiteral(" is not available"));
        break;
    case modDocumentForms::RunResult::CannotOpen:
        trace(skipped + QStringLiteral(" cannot open it"));
        break;
    default:
        break;
    }
}

// --- View Documents -----------------------------------------------------------------------

void frmSalesOrders::cmdReport_Click()
{
    trace(QStringLiteral(": cmdReport_Click"));
    if (!ValidateOrder())
        return;
    modActionGuard::Run(*this, "cmdReport_Click", [this] { frmReports::ViewDocuments(*this); });
}

// --- View Returns -------------------------------------------------------------------------

void frmSalesOrders::cmdReturns_Click()
{
    trace(QStringLiteral(": cmdReturns_Click"));
    // Exactly one return opens directly; none or several open the enquiry window instead.
    modActionGuard::Run(*this, "cmdReturns_Click", [this] {
        QStringList numbers;
        // A closed recordset cannot be read, and MoveFirst on an empty one is an error in ADO,
        // hence both tests before the loop. An absent or closed recordset leaves the list empty
        // and leads to the enquiry.
        if (mrsReturns && mrsReturns->State() != ado::adStateClosed) {
            if (mrsReturns->RecordCount() > 0)
                mrsReturns->MoveFirst();
            for (; !mrsReturns->Eof(); mrsReturns->MoveNext())
                numbers << modDatabase::NullToString(mrsReturns->Fields(QStringLiteral("Return_Number")).Value()).trimmed();
        }
        if (numbers.size() == 1) {
            BusyPointer();
            QWidget* form = modForms::NewForm(QStringLiteral("frmSalesReturns"));
            bool opened = false;
            // The member is found by name at run time, so the compiler does not check it: its
            // name, argument types and bool result must match this call. The direct connection
            // makes it run at once, so opened is filled in when the call returns. A null form
            // skips the call.
            const bool called = form
                                && QMetaObject::invokeMethod(form, "OpenExistingReturn", Qt::DirectConnection,
                                                             Q_RETURN_ARG(bool, opened), Q_ARG(QString, numbers.front()),
                                                             Q_ARG(int, 1), Q_ARG(bool, true));
            NormalPointer();
            // A return not there (or no such member) leaves no window behind.
            if (called && opened)
                modAppPublic::ShowForm(form);
            else if (form)
                delete form;
            // Ends here even when the return could not be opened; the enquiry is not used as a
            // fallback.
            return;
        }
        // An earlier enquiry is closed first, so the window keeps hold of one at a time. release
        // clears only the local pointer, which is why the member is cleared separately; it then
        // stays null if no new form can be made.
        QPointer<QWidget> previous = mfrmReturnsEnquiry;
        release(previous);
        mfrmReturnsEnquiry = nullptr;
        QWidget* enquiry = modForms::NewForm(QStringLiteral("frmReturnsEnquiry"));
        if (!enquiry)
            return;
        // Both values are set before the form is shown, so that it has them when it appears.
        enquiry->setProperty("OrderNo", OrderFormatted());
        enquiry->setProperty("InvoiceNo", InvoiceNumber());
        mfrmReturnsEnquiry = enquiry;
        modAppPublic::ShowForm(enquiry);
    });
}

// --- the document source ---------------------------------------------------------------------

int frmSalesOrders::GetOrderStatus_Current() const { return const_cast<frmSalesOrders*>(this)->GetOrderStatus_Current(); }

// The cast selects the non-const overload of the same name. Without it this function would call
// itself without end.
int frmSalesOrders::GetOrderStatus_Original() const
{
    return const_cast<frmSalesOrders*>(this)->GetOrderStatus_Original();
}

// Can be null or closed, so callers must test it as Hide_Line_Prices does.
ado::RecordsetPtr frmSalesOrders::HeaderRecordset() const { return dbsOrder->Recordset(); }

ado::RecordsetPtr frmSalesOrders::SubRecordset() const { return dbsOrderSub->Recordset(); }

// Null when the window has no CalcVAT.
ado::RecordsetPtr frmSalesOrders::VATRecordset() const { return CalcVAT ? CalcVAT->Clone() : nullptr; }

// Without a current header row, or with Null in the column, the answer is false and line prices
// are shown.
bool frmSalesOrders::Hide_Line_Prices() const
{
    ado::RecordsetPtr rs = dbsOrder->Recordset();
    if (!rs || rs->State() == ado::adStateClosed || rs->BOF() || rs->Eof())
        return false;
    return modDatabase::NullToLong(rs->Fields(QStringLiteral("Hide_Line_Prices")).Value()) != 0;
}

// Gives the document windows text without access to the controls themselves. This window has no
// supplier dropdown, so zqddSupplier yields an empty string. With no default branch, compilers can
// warn when a new Control value is not handled.
QString frmSalesOrders::ControlText(Control control) const
{
    switch (control) {
    case Control::zqddCustomer: return zqddCustomer->Text();
    case Control::txtInvoiceAddress: return txtInvoiceAddress->text();
    case Control::txtDeliveryAddress: return txtDeliveryAddress->text();
    case Control::txtCustEmail: return txtCustEmail->text();
    case Control::txtBuyerEmail: return txtBuyerEmail->text();
    case Control::zqddSupplier: break;
    }
    return {};
}
