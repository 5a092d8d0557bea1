// A saved return shown read-only: its header bound to the window, its lines
// in the lines grid as stored, its VAT rows in the calculator; nothing is
// recalculated.

#include "returns/frmSalesReturns.h"
#include "returns/clsSalesReturnLines.h"
#include "returns/frmSalesReturnsCommon.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/Tasks.h"
#include "controls/widgets/TasksSideBar.h"
#include "controls/widgets/ZqForm.h"
#include "controls/widgets/ZqFormHeader.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "shell/clsBusyPointer.h"

#include <QHash>
#include <QPushButton>

using namespace returnsform;

namespace {

ado::RecordsetPtr readReturn(const char* table, const QString& ReturnNumber)
{
    auto rs = std::make_shared<ado::Recordset>();
    const QString sql = QStringLiteral("Select * From ") + ownTable(table)
                        + QStringLiteral(" Where Company = ? And Return_Number = ?");
    modTrace::Trace(sql);
    ado::Command command(modDatabase::GetSharedConnection(), sql);
    for (const QVariant& value : {QVariant(modSession::SessionCompany()), QVariant(ReturnNumber)})
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    rs->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
    return rs;
}

} // namespace

bool frmSalesReturns::OpenExistingReturn(const QString& ReturnNumber, int EditMode, bool HideOrders)
{
    trace(QStringLiteral(": OER - ") + ReturnNumber + u' ' + QString::number(EditMode));
    clsBusyPointer busy;
    // A saved return is never written again: it always opens read-only.
    mstrReturnNumber = ReturnNumber.trimmed();
    mlngEditMode = 1;
    cmdOrders->setVisible(!HideOrders);
    if (!m_loaded)
        Form_Load();

    ado::RecordsetPtr header;
    try {
        header = readReturn("Returns", mstrReturnNumber);
        if (header->RecordCount() == 0) {
            LDXForm->MsgBoxZqStd(ZqMsg_SelectedItemDeletedElsewhere, lgs(QStringLiteral("LitReturn"), QStringLiteral("Return")));
            return false;
        }
        // A recordset not opened yet keeps the step from opening an empty one.
        dbsReturn->setRecordset(std::make_shared<ado::Recordset>());
        PrepareStep(Who);
        dbsReturn->setRecordset(header);

        ado::RecordsetPtr lines = readReturn("Return_Lines", mstrReturnNumber);
        lines->setSort(QStringLiteral("Return_Line_Id"));
        mrsReturnLines = lines;
        PrepareStep(What);
    } catch (const LdxError& e) {
        LDXForm->MsgBoxZqStd(ZqMsg_Fail_List, lgs(QStringLiteral("LitReturn"), QStringLiteral("Return")), {}, e.number(), e.description());
        return false;
    }

    QHash<QString, QString> names;
    {
        ado::RecordsetPtr products = modGetRS::GetRS(QStringLiteral("Products"))->Clone();
        for (products->MoveFirst(); !products->Eof(); products->MoveNext())
            names.insert(text(products->Fields(QStringLiteral("Product_Code")).Value()),
                         text(products->Fields(QStringLiteral("Product_Name")).Value()));
    }
    FlexGrid& fg = *fgProductsReturned;
    ado::Recordset& rs = *mrsReturnLines;
    const auto value = [&](const char* name) { return rs.Fields(QString::fromLatin1(name)).Value(); };
    const auto plain = [&](const char* name) {
        const QVariant v = value(name);
        if (modDatabase::IsNull(v))
            return QString();
        if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>())
            return v.value<Money>().toPlainString();
        return v.toString();
    };
    mstrOrderNo.clear();
    bool multi = false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const int r = BlankRow();
        fg.addItem(QString(), r);
        const QString code = text(value("Product_Code"));
        m_lines->setText(r, Code, translated(code));
        m_lines->setText(r, ProductName, translated(names.value(code)));
        m_lines->setText(r, Comments, text(value("Comments")));
        for (const auto& [key, name] : {std::pair{Qty, "Quantity"}, {PriceGross, "Unit_Price_Gross"}, {Price, "Unit_Price"},
                                        {LineValue, "Line_Value"}, {LineWeight, "Line_Weight"}, {VatCode, "VAT_Code"},
                                        {VatRate, "VAT_Rate"}, {Discount, "Discount"}, {Reason, "Return_Reason_Id"},
                                        {Warehouse, "Warehouse_Id"}, {OrderNumberKey, "Order_Number"},
                                        {OrderSubIdKey, "Order_Sub_Id"}, {InvoiceNumberKey, "Invoice_Number"}})
            m_lines->setText(r, key, plain(name).trimmed());
        m_lines->setText(r, VatAmount, modDatabase::NullToCurrency(value("VAT_Amount")).toPlainString());
        const QVariant date = value("Invoice_Date");
        m_lines->setText(r, InvoiceDate, modDatabase::IsNull(date) ? QString() : date.toDateTime().date().toString(Qt::ISODate));
        const QString orderId = OrderFormatted(text(value("Order_Number")).trimmed(), int(modDatabase::NullToLong(value("Order_Sub_Id"))));
        m_lines->setText(r, OrderId, orderId);
        if (mstrOrderNo.isEmpty() && !multi)
            mstrOrderNo = orderId;
        else if (mstrOrderNo != orderId)
            multi = true;
    }
    if (multi)
        mstrOrderNo = QStringLiteral("Multi Order");
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
    fg.autoSize(0, fg.cols() - 1);
    const int codeWidth = fg.colWidth(fg.colIndex(Code));
    fg.setColWidth(fg.colIndex(ProductName), codeWidth);
    fg.setColWidth(fg.colIndex(Warehouse), codeWidth / 2);

    UpdateSummaryAndCaption();
    LDXFormHeader->setCaptionLeft(lgs(QStringLiteral("LitReturn"), QStringLiteral("Return")) + QStringLiteral(" - ") + mstrReturnNumber);
    LDXFormHeader->setCaptionRight(lgs(QStringLiteral("LitEnquiry"), QStringLiteral("Enquiry")));
    Tasks* tasks = tasksSideBar->tasks();
    for (int i = tasks->Item(Who)->Index(); i <= tasks->Item(What)->Index(); ++i)
        tasks->Item(i)->setState(tsMenuItem);
    Task* task = tasks->Item(QStringLiteral("NewReturn"));
    task->setState(tsActiveItem);
    task->setCaption(lgs(QStringLiteral("ReturnTask0003"), QStringLiteral("Enquire on a Return")));
    ShowStep(Who);
    mblnOpenedExisting = true;
    return true;
}
