// Opening a stored purchase order in the purchase order window: the header
// and lines read and bound, the edit mode the stored status leaves (only a
// Draft or an Authorised order stays editable), the line grid, the totals,
// the side bar, the first page and the captions. An order that cannot be
// read closes the new window after a message.

#include "purchasing/clsPurchOrderLines.h"
#include "purchasing/clsPurchOrderPages.h"
#include "purchasing/frmPurchOrders.h"
#include "purchasing/frmPurchOrdersCommon.h"
#include "purchasing/modPurchOrderLines.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "controls/widgets/ZqFrame.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modDatabase.h"
#include "core/modLDXCurrencies.h"
#include "core/modLDXRights.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsCharTranslation.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsBusyPointer.h"

#include <QCheckBox>
#include <QPushButton>

using purchform::lgs;
using namespace purchlines;

namespace {

// The lines of an order with what is still to follow of an unfulfilled one.
QString linesStatement()
{
    // To_Follow is worked out by the database: a line with status 201, 10 ordered and 4 received
    // gives 6, and any other status gives 0. loadExistingOrder reads these columns by name, so a
    // field it needs must be listed here. The schema is joined into the text because a name cannot
    // be bound as a parameter, unlike the company and the number.
    return QStringLiteral("Select Product_Code, Supplier_Code, Description, Issue_Unit_Id, Ordered_Qty, Unit_Price,"
                          " Ordered_Value, Received_Qty, Received_Value,"
                          " CASE WHEN PO_Line_Status = 201 THEN Ordered_Qty - Received_Qty ELSE 0 END AS To_Follow,"
                          " PO_Line_Status, PO_Line_Id, Company, PO_Number From ")
           + modDatabase::OwnSchema()
           + QStringLiteral(".Purch_Order_Lines Where Company = ? And PO_Number = ? Order By PO_Line_Id");
}

// A statement with "?" values bound in order, static cursor, opened with
// the lock type; the text is traced first.
ado::RecordsetPtr openRows(const QString& sql, const QVariantList& values, ado::LockTypeEnum lock)
{
    modTrace::Trace(sql);
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    // The parameters have no names and are matched by position alone, so the list must hold one
    // value for each "?" in the order of the text.
    for (const QVariant& value : values)
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(command, ado::adOpenStatic, lock);
    return rs;
}

} // namespace

// Returns true with the window filled. On false the user has seen a message and the window has
// been unloaded, so the caller should not go on with this order.
bool frmPurchOrders::OpenExistingOrder(const QString& PONumber, int EditMode)
{
    trace(QStringLiteral(": OEO - ") + PONumber);
    // The loading below fills controls and the line grid, so the form itself has to be loaded
    // first.
    if (!m_loaded)
        LoadForm();
    QString failure;
    try {
        // False means only that no header was found, and the user is told that the order was
        // deleted elsewhere. Other trouble arrives as an exception and gets the message with the
        // number and text.
        if (loadExistingOrder(PONumber.trimmed(), EditMode))
            return true;
        LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere, lgs("LitPurchaseOrder", "Purchase Order"));
    } catch (const std::exception& e) {
        // An LdxError supplies its own number and description; any other exception is reported
        // under the general number with its what() text. Both become "number: text" for the trace
        // and the message.
        const auto* error = dynamic_cast<const LdxError*>(&e);
        failure = QString::number(error ? error->number() : LdxError::GeneralError) + QStringLiteral(": ")
                  + (error ? error->description() : QString::fromLocal8Bit(e.what()));
        modTrace::Trace(QStringLiteral("frmPurchOrders: OEO failed: ") + failure);
        message(QStringLiteral("Unable to open Purchase Order ") + PONumber.trimmed() + QStringLiteral(".\n\n") + failure,
                MessageRoutine::Exclamation);
    }
    // Both kinds of failure end here, so a half-filled window is not left open.
    Unload();
    return false;
}

// Fills the window in an order the pages depend on: header read, status and mode settled, pages
// prepared around the binding, lines copied into the grid, and only then totals, side bar and
// captions. Returns false, before a control has been filled, if the order is not there.
bool frmPurchOrders::loadExistingOrder(const QString& PONumber, int EditMode)
{
    clsBusyPointer busy;
    const QString company = modSession::SessionCompany();
    mstrPONumber = PONumber;
    mlngEditMode = EditMode;
    // The mode asked for is kept beside the mode in force, because the status can turn editing
    // into viewing further down while the Cancel button follows what was asked for.
    mlngEditModeAtLoad = EditMode;
    // Only edit mode 0 opens the rows for batch changes; in other modes they are read-only.
    ado::LockTypeEnum lock = EditMode != 0 ? ado::adLockReadOnly : ado::adLockBatchOptimistic;
    ado::RecordsetPtr header = openRows(QStringLiteral("Select * From ") + modDatabase::OwnSchema()
                                            + QStringLiteral(".Purch_Orders Where Company = ? And PO_Number = ?"),
                                        {company, PONumber}, lock);
    // A recordset that stands at both its beginning and its end holds no rows.
    if (header->BOF() && header->Eof())
        return false;
    ldxOrderNo->setOrderNo(modDatabase::NullToString(header->Fields(QStringLiteral("PO_Number")).Value()).trimmed());
    mlngPOStatus = int(modDatabase::NullToLong(header->Fields(QStringLiteral("PO_Status")).Value()));
    // If nothing has been received up to now, the next receipt is the order's first. The lines
    // object is told before the grid is filled.
    m_lines->setFirstReceipt(modDatabase::NullToCurrency(header->Fields(QStringLiteral("Received_Total")).Value()).isZero());
    // An order in another status can only be viewed, even if editing was asked for. The header is
    // already open, so the changed lock type affects only the lines read further down.
    if (mlngEditMode == 0 && mlngPOStatus != Draft && mlngPOStatus != Authorised) {
        mlngEditMode = 1;
        lock = ado::adLockReadOnly;
    }
    const bool readOnly = mlngEditMode == 1;

    // A binding source with a recordset prepares the pages of a stored order.
    dbsOrder->setRecordset(std::make_shared<ado::Recordset>());
    setUpPage(QStringLiteral("OrderWho"));
    setUpPage(QStringLiteral("OrderWhere"));
    // The header is bound between the pages on purpose. The delivery page sets its amounts to
    // zero, so it must be prepared before; the status page proposes a required date if there is
    // none, so it must come after and see the stored one.
    dbsOrder->setRecordset(header);
    setUpPage(QStringLiteral("OrderStatus"));
    fraUser->show();
    cmdReport->setEnabled(true);

    // The lines must be in place before the products page is prepared, or setUpPage would open an
    // empty recordset for them. That page also compares the supplier's currency, which is there
    // because the header is already bound.
    mrsPurchOrderLines = openRows(linesStatement(), {company, PONumber}, lock);
    setUpPage(QStringLiteral("OrderWhat"));
    FlexGrid& g = *fgOrderLines;
    const bool stockOrder = NonStock() != 1;
    // Accounts matter only where stock is about to be received: a stock order, open for editing,
    // in the status that takes deliveries.
    const bool checkAccounts = stockOrder && !readOnly && mlngPOStatus == Authorised;
    const clsCharTranslation* ct = GetSharedCharTranslation();
    // Texts stored in the database pass the character translation in the reading direction;
    // without a shared translation object they are used as they are.
    const auto fromDb = [ct](const QVariant& v) {
        const QString s = modDatabase::NullToString(v);
        return ct ? ct->CharTranslateStr(s, false) : s;
    };
    ado::Recordset& rs = *mrsPurchOrderLines;
    Money receivedSoFar;
    // The test keeps MoveFirst away from an empty recordset, where ADO raises an error. An order
    // without lines simply leaves the grid with its headings.
    if (!(rs.BOF() && rs.Eof())) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const auto field = [&rs](const char* name) { return rs.Fields(QString::fromLatin1(name)).Value(); };
            // The new row's index is the old row count: a grid with one heading row gets its first
            // line in row 1.
            const int row = g.rows();
            g.setRows(row + 1);
            const auto set = [&](const char* key, const QString& text) { m_lines->setCell(row, QString::fromLatin1(key), text); };
            // A null amount becomes an empty cell rather than a zero, so "not stored" and "0" look
            // different in the grid.
            const auto amount = [&](const char* name) {
                const QVariant v = field(name);
                return modDatabase::IsNull(v) ? QString() : m_lines->AmountText(modDatabase::NullToCurrency(v));
            };
            const QString code = fromDb(field("Product_Code"));
            // On a non-stock order the product code and unit cells stay empty.
            if (stockOrder) {
                set("Product_Code", code);
                set("Issue_Unit_Id", modDatabase::NullToString(field("Issue_Unit_Id")));
            }
            set("Supplier_Code", fromDb(field("Supplier_Code")));
            set("Product_Name", fromDb(field("Description")));
            set("Ordered_Qty", amount("Ordered_Qty"));
            set("Unit_Price", amount("Unit_Price"));
            set("Ordered_Val", amount("Ordered_Value"));
            set("Qty_In", QStringLiteral("0"));
            // An empty stored quantity counts as nothing received.
            const QString received = m_lines->AmountText(modDatabase::NullToCurrency(field("Received_Qty")));
            set("Received_Qty", received);
            set("Original_Qty", received);
            set("Received_Val", amount("Received_Value"));
            set("To_Follow", amount("To_Follow"));
            // The status goes into two cells, as the received quantity did above. The "Original_"
            // cells keep what the database held, so later code can tell it from what this session
            // changes; chkCompleted_Click works out the outstanding quantity from Original_Qty.
            const QString status = modDatabase::NullToString(field("PO_Line_Status"));
            set("Line_Status", status);
            set("Original_Status", status);
            set("PO_Line_Id", modDatabase::NullToString(field("PO_Line_Id")));
            // Summed over all lines to decide below whether the order may still be cancelled or
            // only lapse.
            receivedSoFar += modDatabase::NullToCurrency(field("Received_Qty"));
            if (checkAccounts) {
                int32_t group = 0;
                // One line without a stock account is enough to set the flag for the whole order,
                // and no later line takes it back. The group is filled by the call but not used
                // here.
                if (modLDX::GetStockAccount(900, code, group).trimmed().isEmpty())
                    m_lines->setNoInventoryAccount(true);
            }
        }
        rs.MoveFirst();
    }
    // Called when the grid holds exactly what was read and before the recalculation below can
    // alter it.
    m_save->RememberStored();

    const QString currency = zqddSuppCurrency->Text().trimmed();
    const Money total = zqnoOrderedTotal->ValueIsNull() ? Money() : Money::fromVariant(zqnoOrderedTotal->Value());
    // An order in the home currency keeps its total unchanged; only another currency goes through
    // the conversion. A missing total counts as zero.
    zqnoOrderedHome->setValue((currency.compare(purchform::HomeCurrency(), Qt::CaseInsensitive) == 0
                                   ? total
                                   : modLDX::ConvertToHomeCurrency(total, currency))
                                  .toVariant());
    // Only an editable draft is measured against the order limit, in home currency. With a limit
    // of 500, a total of 500 stays black and 500.01 turns red, since 255 sets just the red byte of
    // an OLE colour. A missing limit counts as zero, so any positive total is then red.
    if (mlngPOStatus != Authorised && !readOnly) {
        const Money limit = zqnoOrderLimit->ValueIsNull() ? Money() : Money::fromVariant(zqnoOrderLimit->Value());
        const OleColor c = Money::fromVariant(zqnoOrderedHome->Value()) > limit ? 255 : 0;
        zqnoOrderedTotal->setForeColor(c);
        zqnoOrderedHome->setForeColor(c);
    }
    // Both calls apply to a draft in either mode. The delivery address is put together anew from
    // the control record and the supplier's country.
    if (mlngPOStatus == Draft) {
        CheckPriceApproval();
        SetDeliveryAddress();
    }
    // How an order can be closed early depends on its receipts. Once something has come in it can
    // only lapse, and the box for receiving everything as ordered is hidden; with nothing received
    // it can still be cancelled. The status page was prepared above, so the list has its rows by
    // now.
    if (mlngPOStatus == Authorised && !readOnly) {
        if (!receivedSoFar.isZero()) {
            chkCompleted->hide();
            ShowStatusRow(Lapsed);
        } else {
            ShowStatusRow(Cancelled);
        }
        FormatStatusRow(0);
    }
    // An order that is only viewed keeps the totals it was stored with.
    if (!readOnly)
        RecalcTotals();
    ShowGoodsInHistory(QString());

    Tasks* tasks = tasksSideBar->tasks();
    // All pages of a stored order can be reached at once, unlike those of a new one. This comes
    // before showPage, which then marks one of them as active.
    for (const char* key : {"OrderWho", "OrderWhere", "OrderWhat", "OrderStatus"})
        tasks->Item(QString::fromLatin1(key))->setState(tsMenuItem);
    Task* first = tasks->Item(QStringLiteral("CreateNew"));
    first->setState(tsActiveItem);
    first->setCaption(readOnly ? lgs("OrderTask0003", "Enquire on an Order") : lgs("OrderTask0002", "Edit an Existing Order"));
    // The button says Close only if the order was opened for viewing. One that was meant to be
    // edited and became read-only through its status still says Cancel.
    cmdCancel->setText(mlngEditModeAtLoad == 1 ? lgs("cmdClose", "Close") : lgs("cmdCancel", "Cancel"));
    // An order waiting for goods opens on its products, where the receipt is entered; the others
    // start with the supplier.
    showPage(!readOnly && mlngPOStatus == Authorised ? QStringLiteral("OrderWhat") : QStringLiteral("OrderWho"));

    const QString order = lgs("LitPurchaseOrder", "Purchase Order");
    setWindowTitle(order + QStringLiteral(" - ") + zqddSupplier->Text() + QStringLiteral(", ") + ldxOrderNo->Formatted());
    QString left = order + QStringLiteral(" - ");
    if (readOnly) {
        LDXFormHeader->setCaptionRight(lgs("LitEnquiry", "Enquiry"));
        left += GetStatusName(mlngPOStatus);
    } else {
        // An editable order has one of two statuses at this point, so a single test tells goods
        // received from a draft.
        left += mlngPOStatus == Authorised ? lgs("POrder0024", "Goods Received") : lgs("POrder0006", "Draft");
    }
    LDXFormHeader->setCaptionLeft(left + QStringLiteral(", ") + OrderFormatted());
    return true;
}
