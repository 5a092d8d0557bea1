/*
 * Finds the order or credit note behind a stock ledger row and opens it beside the list.
 * DocumentOf is a plain lookup from movement type and numbers to a form name, a member name and
 * its arguments. ViewMovementDocument feeds it from the grid row, opens the form and calls the
 * member by name. AppendMovementJoins is separate: it extends a ledger statement that must already
 * use the alias SL.
 */
#include "stockenquiry/modStockDocuments.h"

#include "controls/widgets/ZqForm.h"
#include "core/modLDXSettings.h"
#include "platform/base/LdxError.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "services/clsLanguage.h"
#include "services/modDatabase.h"
#include "shell/EnquirySql.h"
#include "shell/EnquiryWindow.h"
#include "shell/clsBusyPointer.h"
#include "shell/modPopups.h"

#include <QPointer>

#include <exception>

namespace modStockDocuments {

MovementDocument DocumentOf(const QString& adjustmentTypeId, const QString& orderNumber, const QString& voucherNumber,
                            int systemType)
{
    const QString type = adjustmentTypeId.trimmed();
    QString number = orderNumber;
    // The cuts below count characters without hyphens: "24-000123-02" becomes "2400012302".
    number.remove(u'-');
    number = number.trimmed();
    // Under any other system type a type 10 movement matches nothing further down and ends as an
    // empty document.
    if (type.compare(QStringLiteral("10"), Qt::CaseInsensitive) == 0 && systemType == 2)
        return {QStringLiteral("frmPurchOrders"), QStringLiteral("OpenExistingOrder"), {number, 1}};
    if (type.compare(QStringLiteral("901"), Qt::CaseInsensitive) == 0) {
        // More than 8 characters means a suffix follows: "2400012302" gives order "24000123" and
        // suffix 2. A shorter number is passed whole with suffix 1.
        if (number.size() > 8)
            return {QStringLiteral("frmSalesOrders"), QStringLiteral("OpenExistingOrder"),
                    {number.left(8), number.right(2).toInt(), 1}};
        return {QStringLiteral("frmSalesOrders"), QStringLiteral("OpenExistingOrder"), {number, 1, 1}};
    }
    if (type.compare(QStringLiteral("90"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("frmSalesReturns"), QStringLiteral("OpenExistingReturn"), {voucherNumber, 1, true}};
    return {};
}

void ViewMovementDocument(EnquiryWindow& window, int row)
{
    FlexGrid& g = *window.fgData;
    if (row < g.fixedRows() || row >= g.rows())
        return;
    try {
        const auto cell = [&](const char* key) {
            // A column the grid lacks reads as empty text; without a movement type, the user gets
            // the "Nothing to view" message.
            const int c = g.colIndex(QString::fromLatin1(key));
            return c < 0 ? QString() : g.textMatrix(row, c);
        };
        const MovementDocument doc = DocumentOf(cell("Adjustment_Type_Id"), cell("Order_Number"), cell("Voucher_Number"),
                                                int(modLDX::GetSystemType()));
        if (doc.form.isEmpty()) {
            QString prompt = lgs(QStringLiteral("Stock0054"), QStringLiteral("Nothing to view for this Product Movement Type."));
            window.LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation);
            return;
        }
        clsBusyPointer busy;
        // The pointer turns null if the window is deleted while its member runs, so it is tested
        // again before each later use.
        QPointer<QWidget> opened = window.OpenDocument(doc.form);
        if (!opened)
            return;
        QVariant answer;
        const bool called = modPopups::CallBack(opened, doc.member.toLatin1().constData(), doc.args, &answer);
        // An invalid answer counts as a yes. After a false answer or a failed call the new window
        // is deleted, unless it is already visible.
        if (opened && called && (!answer.isValid() || answer.toBool()))
            window.ShowDocument(opened);
        else if (opened && !opened->isVisible())
            delete opened.data();
    } catch (const std::exception& e) {
        // Only an LdxError carries a number; other exceptions are reported with 0 and their what()
        // text.
        const auto* l = dynamic_cast<const LdxError*>(&e);
        QString prompt = lgs(QStringLiteral("MsgFailAction"), QStringLiteral("Unable to complete the action."));
        window.LDXForm->MsgBoxZq(prompt, MessageRoutine::Exclamation, {}, l ? int(l->number()) : 0,
                                 l ? l->description() : QString::fromLocal8Bit(e.what()));
    }
}

void AppendMovementJoins(EnquirySql& sql)
{
    const QString own = modDatabase::OwnSchema();
    // Left joins keep a movement whose type, user or warehouse row is missing. Users and
    // warehouses are matched within the company, movement types by id alone.
    sql.Append(QStringLiteral(" Left Join ") + own
               + QStringLiteral(".Stock_Adjustment_Types AT On SL.ADJUSTMENT_TYPE_ID = AT.ADJUSTMENT_TYPE_ID "));
    sql.Append(QStringLiteral(" Left Join ") + own + QStringLiteral(".Users U On SL.Company = U.Company And SL.Updated_By = U.User_Id "));
    sql.Append(QStringLiteral(" Left Join ") + own
               + QStringLiteral(".Warehouses W1 On SL.Company = W1.Company And SL.Warehouse_Id = W1.Warehouse_Id "));
    sql.Append(QStringLiteral(" Left Join ") + own
               + QStringLiteral(".Warehouses W2 On SL.Company = W2.Company And SL.Other_Warehouse_Id = W2.Warehouse_Id"));
}

} // namespace modStockDocuments
