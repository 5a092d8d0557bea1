// The sales order window's documents: one document type after a save
// through a new document-destination window, "View Documents" through the
// document viewer, "View Returns..." through the returns windows (all
// reached by form name), and what the document windows read of this window.

#include "sales/frmSalesOrders.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modLDXSettings.h"
#include "core/modTrace.h"
#include "ledger/clsCalcVAT.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "shell/modForms.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

int controlValue(const char* field)
{
    ado::RecordsetPtr control = modGetRS::GetRS(QStringLiteral("Control"));
    if (!control || control->Eof())
        return 0;
    return int(modDatabase::NullToLong(control->Fields(QLatin1String(field)).Value()));
}

// Runs a local event loop until the window's property is true or the
// window is gone; the property is looked at on each pass of a short timer
// and at once on the window's change signal, when it has one.
void waitForProperty(QWidget* form, const char* property, const char* changeSignal)
{
    QPointer<QWidget> guard(form);
    const auto done = [&guard, property] { return !guard || guard->property(property).toBool(); };
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (changeSignal && form->metaObject()->indexOfSignal(changeSignal + 1) >= 0)
        QObject::connect(form, changeSignal, &loop, SLOT(quit()));
    poll.start();
    loop.exec();
}

// Closes a window made by form name and lets it go (with its MDI frame).
void release(QPointer<QWidget>& form)
{
    if (!form)
        return;
    QWidget* frame = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        frame = sub;
    form->close();
    if (form)
        frame->deleteLater();
    form = nullptr;
}

// Disables the window, makes a window of the form and opens it through
// `open`; when that answers true, waits until the form's property is true.
// Then, also when an error passes through (it is raised again), the form is
// closed and released, the window enabled and `restore` run. False when the
// form could not be made or opened.
bool runDocumentWindow(QWidget* window, const QString& formName, const std::function<bool(QWidget*, bool&)>& open,
                       const char* property, const char* changeSignal, const std::function<void()>& restore)
{
    QPointer<QWidget> form;
    const auto finish = [&] {
        release(form);
        window->setEnabled(true);
        restore();
    };
    bool called = false;
    try {
        window->setEnabled(false);
        form = modForms::NewForm(formName);
        bool opened = false;
        called = form && open(form, opened);
        if (called && opened)
            waitForProperty(form, property, changeSignal);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return called;
}

} // namespace

// --- documents after a save ------------------------------------------------------------

void frmSalesOrders::PrintDocument(int ReportId)
{
    trace(QStringLiteral(": PD"));
    if (ReportId == 2) {
        if (modLDX::GetSystemType() == 1)
            return;
        const bool mailed = controlValue("ALLOW_AUTO_EMAILING") == 1 && CustomerAllowsAutoEmails();
        if (!mailed && controlValue("MERGE_INV_DEL_NOTE") == 1 && txtDeliveryAddress->text() == txtInvoiceAddress->text())
            return;
    }
    const QString formName = QStringLiteral("frmReportDest");
    const QString skipped = QStringLiteral(": PD - document type ") + QString::number(ReportId) + QStringLiteral(" not output: ") + formName;
    if (!modForms::IsFormAvailable(formName)) {
        trace(skipped + QStringLiteral(" is not available"));
        return;
    }
    int copies = 0;
    if (mrsCustomer && mrsCustomer->State() != ado::adStateClosed && !mrsCustomer->BOF() && !mrsCustomer->Eof())
        copies = int(int16_t(modDatabase::NullToLong(mrsCustomer->Fields(QStringLiteral("Invoice_Copies")).Value())));
    const auto open = [this, ReportId, copies](QWidget* dest, bool& opened) {
        return QMetaObject::invokeMethod(dest, "FormOpen", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                         Q_ARG(QWidget*, this), Q_ARG(int, ReportId), Q_ARG(int, copies));
    };
    const auto restore = [this] {
        frameWindow()->showMaximized();
        frameWindow()->raise();
    };
    if (!runDocumentWindow(this, formName, open, "CanUnload", SIGNAL(CanUnloadChanged()), restore))
        trace(skipped + QStringLiteral(" cannot open it"));
}

// --- View Documents -----------------------------------------------------------------------

void frmSalesOrders::cmdReport_Click()
{
    trace(QStringLiteral(": cmdReport_Click"));
    if (!ValidateOrder())
        return;
    guarded(QStringLiteral("cmdReport_Click"), [this] {
        const auto open = [this](QWidget* viewer, bool& opened) {
            return QMetaObject::invokeMethod(viewer, "FormOpen", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                             Q_ARG(QWidget*, this));
        };
        runDocumentWindow(this, QStringLiteral("frmReports"), open, "ReadyToClose", SIGNAL(ReadyToCloseChanged()), [] {});
    });
}

// --- View Returns -------------------------------------------------------------------------

void frmSalesOrders::cmdReturns_Click()
{
    trace(QStringLiteral(": cmdReturns_Click"));
    guarded(QStringLiteral("cmdReturns_Click"), [this] {
        QStringList numbers;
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
            const bool called = form
                                && QMetaObject::invokeMethod(form, "OpenExistingReturn", Qt::DirectConnection,
                                                             Q_RETURN_ARG(bool, opened), Q_ARG(QString, numbers.front()),
                                                             Q_ARG(int, 1), Q_ARG(bool, true));
            NormalPointer();
            if (called && opened)
                modAppPublic::ShowForm(form);
            else if (form && !called)
                delete form;
            return;
        }
        QPointer<QWidget> previous = mfrmReturnsEnquiry;
        release(previous);
        mfrmReturnsEnquiry = nullptr;
        QWidget* enquiry = modForms::NewForm(QStringLiteral("frmReturnsEnquiry"));
        if (!enquiry)
            return;
        enquiry->setProperty("OrderNo", OrderFormatted());
        enquiry->setProperty("InvoiceNo", InvoiceNumber());
        mfrmReturnsEnquiry = enquiry;
        modAppPublic::ShowForm(enquiry);
    });
}

// --- the document source ---------------------------------------------------------------------

int frmSalesOrders::GetOrderStatus_Current() const { return const_cast<frmSalesOrders*>(this)->GetOrderStatus_Current(); }

int frmSalesOrders::GetOrderStatus_Original() const
{
    return const_cast<frmSalesOrders*>(this)->GetOrderStatus_Original();
}

ado::RecordsetPtr frmSalesOrders::HeaderRecordset() const { return dbsOrder->Recordset(); }

ado::RecordsetPtr frmSalesOrders::SubRecordset() const { return dbsOrderSub->Recordset(); }

ado::RecordsetPtr frmSalesOrders::VATRecordset() const { return CalcVAT ? CalcVAT->Clone() : nullptr; }

bool frmSalesOrders::Hide_Line_Prices() const
{
    ado::RecordsetPtr rs = dbsOrder->Recordset();
    if (!rs || rs->State() == ado::adStateClosed || rs->BOF() || rs->Eof())
        return false;
    return modDatabase::NullToLong(rs->Fields(QStringLiteral("Hide_Line_Prices")).Value()) != 0;
}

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
