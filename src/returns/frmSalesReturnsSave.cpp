// The returns window's checks of its steps and the save of the return: the
// number, the Returns, Return_Lines and Return_VAT rows, the credit-note
// and stock-value vouchers and the stock receipts in one transaction on the
// shared connection; after the commit the credit note is output. View
// Documents and View Orders.
//
// No message box is shown while the transaction is open: every failure
// inside it raises, the save rolls back, then reports it.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/clsSalesReturnSave.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modLDXAddresses.h"
#include "core/modLDXNumbers.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "documents/frmReportDest.h"
#include "documents/frmReports.h"
#include "ledger/clsCalcVAT.h"
#include "ledger/clsStockLedger.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsBusyPointer.h"
#include "shell/modActionGuard.h"
#include "shell/modForms.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include <optional>

using namespace returnsform;

namespace {

const QString CrLf2 = QStringLiteral("\r\n\r\n");

QString withoutDashes(QString s) { return s.remove(u'-'); }

bool allDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

// --- validation ------------------------------------------------------------------------------

bool frmSalesReturns::ValidateAll()
{
    trace(QStringLiteral(": VA"));
    PrepareStep(Who);
    if (!ValidateStep(Who))
        return false;
    PrepareStep(What);
    return ValidateStep(What);
}

void frmSalesReturns::showLineCell(int Row, const QString& Key)
{
    FlexGrid& fg = *fgProductsReturned;
    const int col = Key.isEmpty() ? 0 : fg.colIndex(Key);
    fg.select(Row, col);
    fg.showCell(Row, col);
}

bool frmSalesReturns::ValidateStep(const QString& Key)
{
    trace(QStringLiteral(": VS - ") + Key);
    if (mlngEditMode != 0)
        return true;
    const QString required = QStringLiteral("MsgFieldReqd");
    const QString requiredText = QStringLiteral("%1 is required.");
    if (Key == Who) {
        if (modDatabase::IsNull(zqddCustomer->BoundValue())) {
            message(lgs(required, requiredText, 0, lgs(QStringLiteral("LitCustomer"), QStringLiteral("Customer"))));
            return false;
        }
        if (modDatabase::IsNull(zqddDeliveryAddress->BoundValue())) {
            message(lgs(required, requiredText, 0, lgs(QStringLiteral("LitDeliveryAddress"), QStringLiteral("Delivery Address"))));
            return false;
        }
        if (!m_products->delivered() && !LoadDeliveredProducts(CustomerAccount()))
            return false;
        if (m_products->delivered()->RecordCount() > 0) {
            dbsReturn->Save();
            return true;
        }
        message(lgs(QStringLiteral("Return0003"), QStringLiteral("This Customer has no Products to Return.")));
        return false;
    }
    if (Key != What)
        return true;
    const int blank = BlankRow();
    const QString noLines = lgs(QStringLiteral("Return0034"), QStringLiteral("You must enter at least one Return line."));
    if (blank <= 1) {
        message(noLines);
        return false;
    }
    bool warningPending = false;
    std::optional<bool> gross;
    Money total;
    for (int r = 1; r < blank; ++r) {
        if (m_lines->text(r, Qty) == QLatin1String("0"))
            continue;
        QString failing, caption;
        if (m_lines->text(r, Reason).trimmed().isEmpty()) {
            failing = Reason;
            caption = lgs(QStringLiteral("Return0009"), QStringLiteral("Reason for Return"));
        } else if (m_lines->text(r, OrderId).trimmed().isEmpty()) {
            failing = OrderId;
            caption = lgs(QStringLiteral("LitSalesOrder"), QStringLiteral("Sales Order"));
        }
        if (!failing.isEmpty()) {
            showLineCell(r, failing);
            message(lgs(required, requiredText, 0, caption));
            return false;
        }
        const QString cumulative = CheckCumulativeQty(r);
        if (!cumulative.isEmpty()) {
            showLineCell(r, Qty);
            message(cumulative);
            return false;
        }
        const bool lineGross = !m_lines->text(r, PriceGross).trimmed().isEmpty();
        if (!gross) {
            gross = lineGross;
        } else if (*gross != lineGross) {
            showLineCell(r, QString());
            if (modLDX::IsECCountry(modLDX::GetHomeCountryCode()))
                message(lgs(QStringLiteral("Order0071"),
                            QStringLiteral("If \"VAT-inclusive Price\" applies to one line on the Order, it must apply to all.")));
            else
                message(lgs(QStringLiteral("Order0072"),
                            QStringLiteral("If \"Tax-inclusive Price\" applies to one line on the Order, it must apply to all.")));
            return false;
        }
        if (!warningPending && m_lines->text(r, Service) == QLatin1String("0") && m_lines->text(r, Warehouse).trimmed().isEmpty())
            warningPending = true;
        total += modDatabase::BlankToCurrency(m_lines->text(r, Qty));
    }
    if (total.isZero()) {
        message(noLines);
        return false;
    }
    if (!modDatabase::NullToCurrency(zqnoFreightCost->Value()).isZero()) {
        const QString account = modDatabase::NullToString(modDatabase::DBGetField(
            QStringLiteral("Select Freight_Revenue_Account From ") + ownTable("Control") + QStringLiteral(" Where Company = ?"),
            {modSession::SessionCompany()}));
        if (account.trimmed().isEmpty()) {
            message(lgs(required, requiredText, 0,
                        lgs(QStringLiteral("LitFreight"), QStringLiteral("Freight")) + QStringLiteral(" - ")
                            + lgs(QStringLiteral("LitRevenueAccount"), QStringLiteral("Revenue Account")))
                    + QStringLiteral(" (") + lgs(QStringLiteral("mnu0041"), QStringLiteral("&Control Parameters")).remove(u'&')
                    + QStringLiteral(")."));
            return false;
        }
    }
    if (warningPending
        && message(lgs(QStringLiteral("Return0020"), QStringLiteral("Warning: Product(s) are not being returned to stock.")),
                   MessageRoutine::OKCancel | MessageRoutine::Exclamation | MessageRoutine::DefaultButton2)
               == MessageRoutine::Cancel)
        return false;
    WriteReturnLines();
    return true;
}

QString frmSalesReturns::CheckCumulativeQty(int Row)
{
    const Money remainder = clsSalesReturnSave::remainingQuantity(*m_lines, Row, m_products->invoiceLines().get(),
                                                                  m_products->returned().get());
    if (remainder < Money())
        return lgs(QStringLiteral("Return0021"), QStringLiteral("Cumulative Quantity Returned would exceed the Quantity Supplied."));
    return {};
}

void frmSalesReturns::WriteReturnLines()
{
    trace(QStringLiteral(": WRL"));
    clsBusyPointer busy;
    QString email = txtBuyerEmail->text();
    email.clear();
    clsSalesReturnSave::writeReturnLines(*m_lines, *fgProductsAvail, modSession::SessionCompany(), mstrReturnNumber, email);
    txtBuyerEmail->setText(email);
}

QString frmSalesReturns::CreditNoteBookText()
{
    return clsSalesReturnSave::creditNoteBookText(*mrsReturnLines, lgs(QStringLiteral("LitReturns"), QStringLiteral("Returns")),
                                                  lgs(QStringLiteral("LitReturnShort"), QStringLiteral("Ret")));
}

// --- save --------------------------------------------------------------------------------------

bool frmSalesReturns::SaveReturn(bool UnloadAfterSave)
{
    trace(QStringLiteral(": SR - ") + QString::number(UnloadAfterSave));
    if (!ValidateAll())
        return false;
    std::optional<clsBusyPointer> busy(std::in_place);
    if (mlngEditMode == 0) {
        cmdNext->setEnabled(false);
        try {
            modTrace::Trace(QStringLiteral("*** Saving a Return"));
            m_save->beginTransaction();
            if (mstrReturnNumber.isEmpty()) {
                modTrace::Trace(QStringLiteral("Obtain an Credit Note Number..."));
                QDateTime drawnAt;
                modLDX::AllocateReturnNumber(mstrReturnNumber, drawnAt, true);
            }
            // The company's Control row is held: no other save changes what was returned.
            clsStockLedger::LockForWriting();
            modTrace::Trace(QStringLiteral("Return Number ") + mstrReturnNumber);
            modTrace::Trace(QStringLiteral("Save Order Header..."));
            if (!dbsReturn->Save() || !dbsReturn->SaveBatch())
                throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesReturns.SaveReturn"),
                               lgs(QStringLiteral("ReturnSave001"), QStringLiteral("The Returns row could not be written.")));
            WriteReturnLines();
            if (!clsSalesReturnSave::linesStillReturnable(modSession::SessionCompany(), *mrsReturnLines))
                throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesReturns.SaveReturn"),
                               lgs(QStringLiteral("Return0021"),
                                   QStringLiteral("Cumulative Quantity Returned would exceed the Quantity Supplied.")));
            modTrace::Trace(QStringLiteral("Save Returns_Lines..."));
            mrsReturnLines->UpdateBatch(ado::adAffectAll);
            modTrace::Trace(QStringLiteral("Save Order_Sub_VAT..."));
            if (!CalcVAT->SaveData(QString(), 0, mstrReturnNumber))
                throw LdxError(LdxError::GeneralError, QStringLiteral("SaveReturn_Lines.CalcVAT"),
                               QStringLiteral("Failed to save VAT information."));
            PostCreditNote();
            if (PrepareStockLedger()) {
                PostStockValue();
                WriteStockLedger();
            }
            m_save->commitTransaction();
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const LdxError*>(&e);
            const QString prompt = QStringLiteral("Unable to update Return.") + CrLf2
                                   + QString::number(error ? error->number() : LdxError::GeneralError) + QStringLiteral(": ")
                                   + (error ? error->description() : QString::fromLocal8Bit(e.what()));
            m_save->rollbackTransaction();
            busy.reset();
            message(prompt);
            cmdNext->setEnabled(true);
            mstrReturnNumber.clear();
            return false;
        }
        modTrace::Trace(QStringLiteral("RETURN SAVED..."));
        // The return is saved: an output failure is told and the window goes on.
        try {
            PrintReturnDocuments(3);
        } catch (const std::exception& e) {
            const auto* error = dynamic_cast<const LdxError*>(&e);
            busy.reset();
            LDXForm->MsgBoxZqStd(ZqMsg_Fail_Print, lgs(QStringLiteral("Return0001"), QStringLiteral("Credit No.")) + u' ' + mstrReturnNumber,
                                 {}, error ? error->number() : LdxError::GeneralError,
                                 error ? error->description() : QString::fromLocal8Bit(e.what()));
        }
        modTrace::Trace(QStringLiteral("...And documents printed"));
    }
    if (UnloadAfterSave) {
        m_lines->setChanged(false);
        dbsReturn->setRecordset(nullptr);
        const bool openedExisting = mblnOpenedExisting;
        Unload();
        if (!openedExisting)
            if (QObject* main = mainWindow())
                QMetaObject::invokeMethod(main, "mnuReturnsSub_Click", Q_ARG(int, 0));
    } else {
        cmdNext->setEnabled(true);
    }
    return true;
}

void frmSalesReturns::PostCreditNote()
{
    trace(QStringLiteral(": PCN"));
    ado::Recordset& header = *dbsReturn->Recordset();
    clsSalesReturnSave::CreditNote note;
    note.account = CustomerAccount();
    note.bookText = CreditNoteBookText();
    note.date = header.Fields(QStringLiteral("Return_Date")).Value().toDateTime().date();
    note.number = text(header.Fields(QStringLiteral("Return_Number")).Value()).trimmed();
    note.reference = txtCustRef->text();
    note.gross = modDatabase::NullToCurrency(zqnoInvoiceTotal->Value());
    note.vat = modDatabase::NullToCurrency(zqnoVAT->Value());
    note.freight = modDatabase::NullToCurrency(zqnoFreightCost->Value());
    note.freightRate = CalcVAT->FreightRate();
    note.freightVAT = CalcVAT->FreightAmount();
    note.destinationType = modLDX::GetDestinationType(text(zqddDeliveryAddress->ColValue(QStringLiteral("Country_Code"))).trimmed(),
                                                      txtCustVATRegNo->text());
    m_save->postCreditNote(note, m_products->invoiceLines().get(), mrsReturnLines);
}

bool frmSalesReturns::PrepareStockLedger() { return m_save->prepareStockLedger(mrsReturnLines); }

void frmSalesReturns::PostStockValue()
{
    ado::Recordset& header = *dbsReturn->Recordset();
    m_save->postStockValue(this, header.Fields(QStringLiteral("Return_Date")).Value().toDateTime().date(),
                           text(header.Fields(QStringLiteral("Return_Number")).Value()).trimmed(),
                           m_products->invoiceLines().get(), mrsReturnLines);
}

void frmSalesReturns::WriteStockLedger() { m_save->writeStockLedger(mstrReturnNumber, mrsReturnLines); }

void frmSalesReturns::PrintReturnDocuments(int ReportId)
{
    trace(QStringLiteral(": PRD"));
    if (frmReportDest::PrintAfterSave(*this, ReportId, 0) == modDocumentForms::RunResult::NotAvailable)
        trace(QStringLiteral(": PRD - frmReportDest is not available"));
}

// --- View Documents, View Orders ------------------------------------------------------------------

void frmSalesReturns::cmdReport_Click()
{
    trace(QStringLiteral(": cmdReport_Click"));
    modActionGuard::Run(*this, "cmdReport_Click", [this] {
        if (!ValidateAll())
            return;
        frmReports::ViewDocuments(*this);
    });
}

void frmSalesReturns::cmdOrders_Click()
{
    trace(QStringLiteral(": cmdOrders_Click"));
    modActionGuard::Run(*this, "cmdOrders_Click", [this] {
        const QString orderNoRequired =
            lgs(QStringLiteral("MsgFieldReqd"), QStringLiteral("%1 is required."), 0, lgs(QStringLiteral("LitOrderNo"), QStringLiteral("Order No.")));
        QString order;
        int sub = 0;
        const auto fromText = [&](const QString& formatted) {
            order = withoutDashes(formatted).left(8);
            sub = formatted.right(2).toInt();
        };
        const QString chosen = zqddOrderNo->Text();
        if (!chosen.isEmpty() && allDigits(withoutDashes(chosen))) {
            fromText(chosen);
        } else if (!mstrOrderNo.isEmpty() && allDigits(withoutDashes(mstrOrderNo))) {
            fromText(mstrOrderNo);
        } else if (!mstrOrderNo.isEmpty()) {
            const int r = fgProductsReturned->row();
            if (BlankRow() <= 1 || r < 1 || r >= BlankRow() || m_lines->text(r, OrderNumberKey).trimmed().isEmpty()) {
                message(orderNoRequired);
                return;
            }
            order = m_lines->text(r, OrderNumberKey).trimmed();
            sub = m_lines->text(r, OrderSubIdKey).toInt();
        } else {
            message(orderNoRequired);
            return;
        }
        if (order.trimmed().isEmpty() || sub < 1)
            return;
        std::optional<clsBusyPointer> busy(std::in_place);
        QWidget* form = modForms::NewForm(QStringLiteral("frmSalesOrders"));
        if (!form)
            return;
        bool opened = false;
        const bool called = QMetaObject::invokeMethod(form, "OpenExistingOrder", Qt::DirectConnection, Q_RETURN_ARG(bool, opened),
                                                      Q_ARG(QString, order), Q_ARG(int, sub), Q_ARG(int, 1));
        busy.reset();
        if (called && opened)
            modAppPublic::ShowForm(form);
        else
            delete form;
    });
}
