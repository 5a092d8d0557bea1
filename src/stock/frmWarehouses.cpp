/*
 * Supplies the parts that turn the shared list-and-edit window into one for warehouses: a grid
 * column, a text box and the overrides that read, number and delete rows. On a save that adds a
 * row, SaveToSource draws the id and sets the status, and AfterSave reads the list again.
 * CanDelete gives an early answer, and DeleteCurrentRow repeats the checks of DeleteRefusal under
 * the stock lock before it writes the status. Current-row lookups go through the recordset behind
 * dbsData, so they must run before a refresh replaces it.
 */
#include "stock/frmWarehouses.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Twips.h"
#include "controls/widgets/ZqForm.h"
#include "core/modAppPublic.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "ledger/clsStockLedger.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>

#include <optional>

namespace {

using Twips::TwipsPerPixel, Twips::Margin, Twips::ButtonHeight, Twips::BoxHeight, Twips::LabelHeight, Twips::px;
// Twips, like the heights SizeToList adds up; px() turns them into pixels where a widget is sized.
constexpr int FormWidth = 7950, MinFormHeight = 4800;

QString own() { return modDatabase::OwnSchema(); }

} // namespace

frmWarehouses::frmWarehouses(QWidget* parent) : frmListEdit(InPlace, parent)
{
    setObjectName(QStringLiteral("frmWarehouses"));
    lblWarehouse = new QLabel(fraDataEntry);
    lblWarehouse->setObjectName(QStringLiteral("lblWarehouse"));
    lblWarehouse->setGeometry(0, 0, px(3600), px(LabelHeight));
    txtWarehouse = new QLineEdit(fraDataEntry);
    txtWarehouse->setObjectName(QStringLiteral("txtWarehouse"));
    txtWarehouse->setProperty("DataField", QStringLiteral("Warehouse_Name"));
    txtWarehouse->setGeometry(0, px(LabelHeight), px(4200), px(BoxHeight));
    setTabOrder(txtWarehouse, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    lblWarehouse->setText(lgs(QStringLiteral("LitWarehouse"), QStringLiteral("Warehouse"), tsColon));
    SetMinimumSizeTwips(FormWidth, MinFormHeight);
    resize(px(FormWidth), px(MinFormHeight));
}

frmListEdit::Caption frmWarehouses::Title() const { return {QStringLiteral("LitWarehouses"), QStringLiteral("Warehouses")}; }

bool frmWarehouses::LoadForm()
{
    // The base class loads first because SizeToList measures the filled grid: its row count, row
    // height and the space around it.
    if (!frmListEdit::LoadForm())
        return false;
    SizeToList();
    return true;
}

// Chrome is the part of the window outside the grid. With 10 grid rows of 300 twips the list part
// comes to (10 + 5) * 300 = 4500 twips, and chrome, a button height and three gaps are added. A
// minimized or maximized window keeps its size.
void frmWarehouses::SizeToList()
{
    if (isMinimized() || isMaximized())
        return;
    const int rowH = std::max(fgData->rowHeight(0), 1) * TwipsPerPixel;
    const int chrome = (height() - fgData->height()) * TwipsPerPixel;
    int h = chrome + ButtonHeight + 3 * int(modAppPublic::GetGapY()) + (fgData->rows() + 5) * rowH;
    // A sum below 4800 is raised to 4800; otherwise the MDI viewport's height, if there is an
    // area, caps it, converted from pixels to twips for the comparison.
    if (h < MinFormHeight)
        h = MinFormHeight;
    else if (QMdiArea* area = modAppPublic::MdiArea(); area && h > area->viewport()->height() * TwipsPerPixel)
        h = area->viewport()->height() * TwipsPerPixel;
    resize(px(FormWidth), px(h));
}

void frmWarehouses::FitColumn()
{
    // The grid may have no column yet when a resize arrives. Room for a vertical scroll bar and
    // four edges is left free, and the column stays at least 1500 twips wide.
    if (fgData->cols() > 0)
        fgData->setColWidth(0, std::max(fgData->width() - px(modAppPublic::GetVScrollWidth() + 4 * modAppPublic::GetEdgeWidth()), px(1500)));
}

void frmWarehouses::resizeEvent(QResizeEvent* event)
{
    // FitColumn measures the grid's width, so it runs after the base class has handled the resize.
    frmListEdit::resizeEvent(event);
    FitColumn();
}

ado::RecordsetPtr frmWarehouses::ListRecordset(bool)
{
    // Read again at every fill, so other windows see a change at their next read.
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Warehouses_Active"), true, false, ado::LockTypeEnum(LockType()));
    // A null result is turned into an error, so a caller gets a recordset or an exception.
    if (!rs)
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmWarehouses.ListRecordset"), QStringLiteral("Warehouses_Active"));
    return rs;
}

std::vector<frmListEdit::ListColumn> frmWarehouses::ListColumns() const
{
    return {{QStringLiteral("Warehouse_Name"), lblWarehouse, 1500}};
}

std::vector<frmListEdit::EntryControl> frmWarehouses::EntryControls() const { return {{txtWarehouse, false, false}}; }

std::vector<frmListEdit::RequiredEntry> frmWarehouses::RequiredEntries() const { return {{txtWarehouse, lblWarehouse}}; }

// Works on one field at a time and acts only while a row is being added, so editing a name leaves
// the stored id and status as they are.
void frmWarehouses::SaveToSource(const QString& field, QVariant& value, bool&)
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    if (!rs || rs->EditMode() != ado::adEditAdd)
        return;
    if (IsField(field, u"Warehouse_Id")) {
        // Numbered over every company, under the table lock (SQLite: the write transaction).
        ado::Connection* cn = modDatabase::GetSharedConnection();
        // The lock must come before Max is read. In PostgreSQL this mode conflicts with itself and
        // with row writes, and it lasts until the transaction ends, so two saves can't draw the
        // same number.
        if (cn->backend() == ado::Backend::PostgreSQL)
            cn->Execute(QStringLiteral("LOCK TABLE ") + own() + QStringLiteral(".Warehouses IN SHARE ROW EXCLUSIVE MODE"));
        // No company condition here: if the highest id in the table is 41, the new warehouse gets
        // 42 whichever company adds it.
        mlngNewId = int(modDatabase::NullToLong(
                        modDatabase::DBGetField(QStringLiteral("Select Max(Warehouse_Id) from ") + own() + QStringLiteral(".Warehouses"))))
                    + 1;
        value = mlngNewId;
    } else if (IsField(field, u"Status")) {
        // A new row is stored as active (1) unless its value is already 2.
        if (modDatabase::NullToLong(value) != 2)
            value = 1;
    }
}

void frmWarehouses::ShowListFailure(int, const QString& description)
{
    QString prompt = QStringLiteral("Unable to display Warehouses list.\r\n\r\n") + description;
    LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
}

// --- delete ------------------------------------------------------------------------------------

int frmWarehouses::CurrentId() const
{
    // Returns 0 when there is no recordset or no current row.
    const ado::RecordsetPtr rs = dbsData->Recordset();
    return rs && !rs->Eof() && !rs->BOF() ? int(modDatabase::NullToLong(rs->Fields(QStringLiteral("Warehouse_Id")).Value())) : 0;
}

QString frmWarehouses::CurrentName() const
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    return rs && !rs->Eof() && !rs->BOF() ? modDatabase::NullToString(rs->Fields(QStringLiteral("Warehouse_Name")).Value()) : QString();
}

// The inner select finds each product's highest ledger id in the warehouse, and the outer one
// counts those rows whose quantity is not zero. A product whose last row there says 0 is not
// counted, whatever earlier rows say; one ending at -3 is. A product without rows there yields
// null and matches nothing.
QString frmWarehouses::StockTestSQL()
{
    return QStringLiteral("Select Count(*) From ") + own() + QStringLiteral(".Stock_Ledger L Where L.Stock_Ledger_Id In"
           " (Select (Select Max(X.Stock_Ledger_Id) From ") + own()
           + QStringLiteral(".Stock_Ledger X Where X.Company = P.Company And X.Warehouse_Id = ?"
                            " And X.Product_Code = P.Product_Code) From ") + own()
           + QStringLiteral(".Products P Where P.Company = ?) And L.Warehouse_Qty <> 0");
}

bool frmWarehouses::HoldsStock(int warehouseId)
{
    // The values follow the order of the placeholders: the warehouse stands in the inner select,
    // before the company.
    return modDatabase::NullToLong(modDatabase::DBGetField(StockTestSQL(), {warehouseId, modSession::SessionCompany()})) > 0;
}

QString frmWarehouses::DeleteRefusal(int warehouseId, const QString& name) const
{
    const QString company = modSession::SessionCompany();
    const qint64 active = modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From ") + own() + QStringLiteral(".Warehouses Where Company = ? And Status = 1"), {company}));
    const bool counted =
        modDatabase::NullToLong(modDatabase::DBGetField(QStringLiteral("Select Count(*) From ") + own()
                                                            + QStringLiteral(".Control Where Company = ? And Stock_Count_Status > 0"
                                                                             " And Stock_Count_Id = ?"),
                                                        {company, warehouseId}))
        > 0;
    // HoldsStock stands last so that the ledger query is skipped when one of the cheaper tests has
    // already refused.
    if (active > 1 && !counted && !HoldsStock(warehouseId))
        return {};
    return lgs(QStringLiteral("MsgCannotDelete"), QStringLiteral("%1 cannot be deleted."), tsNone, name);
}

bool frmWarehouses::CanDelete()
{
    const ado::RecordsetPtr rs = dbsData->Recordset();
    // An empty list returns false without a message. A single listed row is refused straight away,
    // without asking the database.
    if (!rs || rs->RecordCount() == 0)
        return false;
    QString refusal = rs->RecordCount() == 1
                          ? lgs(QStringLiteral("MsgCannotDelete"), QStringLiteral("%1 cannot be deleted."), tsNone, CurrentName())
                          : DeleteRefusal(CurrentId(), CurrentName());
    if (refusal.isEmpty())
        return true;
    ShowWarning(refusal);
    return false;
}

void frmWarehouses::DeleteCurrentRow()
{
    // Id and name are read before the transaction, while the row is still current; the test and
    // the message both use them.
    const int id = CurrentId();
    const QString name = CurrentName();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    QString refusal;
    std::optional<LdxError> failure;
    bool sent = false;
    try {
        clsTransactionGuard transaction(*cn);
        // The stock writers' lock: no movement lands between the test and the status.
        clsStockLedger::LockForWriting();
        refusal = DeleteRefusal(id, name);
        if (refusal.isEmpty()) {
            dbsData->Recordset()->Fields(QStringLiteral("Status")).setValue(2);
            sent = dbsData->Save();
            // Commit is reached only after a successful Save; a refusal, a failed save or an error
            // leaves the scope without it.
            if (sent)
                transaction.Commit();
        }
    } catch (const LdxError& e) {
        failure = e;
        // An error from Commit arrives when sent is already true. Without this reset the pending
        // status change would not be cancelled below.
        sent = false;
    }
    if (!sent && refusal.isEmpty()) {
        // Nothing stays pending: the list is read again afterwards.
        try {
            // An error here is swallowed so that the first failure is the one reported.
            dbsData->Recordset()->CancelBatch();
        } catch (const LdxError&) {
        }
    }
    // The messages wait until the transaction's scope has ended, so it isn't held open while a box
    // is on the screen.
    if (failure)
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_Delete, QString(), QString(), int(failure->number()), failure->description());
    else if (!refusal.isEmpty())
        ShowWarning(refusal);
}

void frmWarehouses::AfterSave()
{
    // The list read again with the new warehouse current.
    AdoptNewKey();
    RefreshList(false, false);
}

void frmWarehouses::AfterDelete()
{
    // The position is taken before the refresh replaces the rows it refers to.
    RememberPosition();
    RefreshList(false, false);
}
