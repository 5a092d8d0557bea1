#pragma once

// Column keys and small helpers shared by the units and parts of the
// returns window.

#include "controls/widgets/Twips.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGraphics.h"
#include "sales/modSalesLines.h"
#include "core/modTrace.h"
#include "platform/ado/Command.h"
#include "platform/ado/Recordset.h"
#include "services/modDatabase.h"

#include "core/modAppPublic.h"
#include "core/modSession.h"

#include <QColor>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QString>
#include <QVariant>

namespace returnsform {

// The main window that owns the Returns menu.
inline QObject* mainWindow()
{
    if (QMdiArea* area = modAppPublic::MdiArea())
        return area->window();
    return modSession::MainWindow();
}

// The two steps.
inline const QString Who = QStringLiteral("ReturnWho");
inline const QString What = QStringLiteral("ReturnWhat");

// Columns of the returnable-products list and the return-lines grid (keys compare ignoring case).
inline const QString GroupId = QStringLiteral("Product_Group_Id");
inline const QString GroupName = QStringLiteral("Product_Group_Name");
inline const QString Code = QStringLiteral("Product_Code");
inline const QString ProductName = QStringLiteral("Product_Name");
inline const QString Delivered = QStringLiteral("Available_Qty");
inline const QString Returned = QStringLiteral("Returned_Qty");
inline const QString IncVat = QStringLiteral("Prices_Inc_VAT");
inline const QString Service = QStringLiteral("Is_Service");

inline const QString Comments = QStringLiteral("COMMENTS");
inline const QString Qty = QStringLiteral("QUANTITY");
inline const QString PriceGross = QStringLiteral("UNIT_PRICE_GROSS");
inline const QString Price = QStringLiteral("UNIT_PRICE");
inline const QString LineValue = QStringLiteral("LINE_VALUE");
inline const QString UnitWeight = QStringLiteral("UNIT_WEIGHT");
inline const QString LineWeight = QStringLiteral("LINE_WEIGHT");
inline const QString VatCode = QStringLiteral("VAT_CODE");
inline const QString VatRate = QStringLiteral("VAT_RATE");
inline const QString VatAmount = QStringLiteral("VAT_AMOUNT");
inline const QString Discount = QStringLiteral("DISCOUNT");
inline const QString Reason = QStringLiteral("RETURN_REASON_ID");
inline const QString Warehouse = QStringLiteral("WAREHOUSE_ID");
inline const QString OrderId = QStringLiteral("ORDER_ID");
inline const QString OrderNumberKey = QStringLiteral("ORDER_NUMBER");
inline const QString OrderSubIdKey = QStringLiteral("ORDER_SUB_ID");
inline const QString InvoiceNumberKey = QStringLiteral("INVOICE_NUMBER");
inline const QString InvoiceDate = QStringLiteral("INVOICE_DATE");
inline const QString InvoiceQty = QStringLiteral("INVOICE_QTY");
inline const QString Email = QStringLiteral("Email");

constexpr int COLOR_WINDOWTEXT = 8, COLOR_GRAYTEXT = 17;

inline QString text(const QVariant& v) { return modDatabase::NullToString(v); }
inline QString translated(const QString& s) { return modCacheLookup::ReadTranslated(s); }
inline QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }
// The pale highlight of a current row (the sales windows' tint).
inline QColor tint() { return colour(modSalesLines::CurrentRowTint()); }
inline int px(int twips) { return Twips::toPixelsX(twips); }

// A statement in the Oracle dialect with "?" values, converted for the
// server, traced and opened static and read-only on the shared connection.
inline ado::RecordsetPtr openReadOnly(const QString& sql, const QVariantList& values)
{
    const QString converted = modDatabase::ConvertSQL(sql);
    modTrace::Trace(converted);
    ado::Command command(modDatabase::GetSharedConnection(), converted);
    for (const QVariant& value : values)
        command.Parameters().Append(ado::Command::CreateParameter({}, ado::adVariant, ado::adParamInput, 0, value));
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(command, ado::adOpenStatic, ado::adLockReadOnly);
    return rs;
}

// A multi-line box's text with CR LF between its lines, as addresses are stored.
inline QString crlfText(const QPlainTextEdit* box)
{
    return box->toPlainText().replace(u'\n', QLatin1String("\r\n"));
}

// A table of the own schema.
inline QString ownTable(const char* name) { return modDatabase::OwnSchema() + u'.' + QLatin1String(name); }

// The first 250 characters of an address column, its double line breaks made single.
inline QString addressCut(const QString& column)
{
    return QStringLiteral("Substr(") + modDatabase::SQLRemoveBlankLines(column) + QStringLiteral(", 1, 250)");
}

} // namespace returnsform
