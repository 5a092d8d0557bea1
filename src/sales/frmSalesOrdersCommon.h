/*
 * Gives the units of the sales order window one spelling for column keys and a pop-up name, and
 * short forms of calls they make often. Everything is inline or constexpr, so several units can
 * include it without clashing at link time. Most helpers only pass a value on, but controlRow
 * throws an LdxError instead of returning an empty recordset, so its callers may read fields
 * without a test.
 */
#pragma once

// Column names and small helpers shared by the units of the sales order
// window.
#include "controls/widgets/Twips.h"
#include "platform/base/MessageText.h"
#include "sales/modSalesLines.h"
#include "core/modCacheLookup.h"
#include "core/modGetRS.h"
#include "platform/base/LdxError.h"
#include "services/modDatabase.h"
#include "core/modGraphics.h"

#include <QColor>

namespace salesform {

inline const QString GroupName = QStringLiteral("Product_Group_Name");
inline const QString Code = QStringLiteral("Product_Code");
inline const QString ProductName = QStringLiteral("Product_Name");
inline const QString Qty = QStringLiteral("Ordered_Qty");
inline const QString AddDesc = QStringLiteral("Product_Add_Desc");
inline const QString AddressLines = QStringLiteral("frmAddressLines");

// Index numbers of the Windows system colours for window text and for greyed text.
constexpr int COLOR_WINDOWTEXT = 8, COLOR_GRAYTEXT = 17;

// Null comes back as an empty string, so callers can trim or compare the result without a Null
// test.
inline QString text(const QVariant& v) { return modDatabase::NullToString(v); }

inline QString translated(const QString& s) { return modCacheLookup::ReadTranslated(s); }

// The company's Control row; raises when there is none.
inline ado::RecordsetPtr controlRow()
{
    ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Control"));
    if (!rs || rs->Eof())
        throw LdxError(LdxError::GeneralError, QStringLiteral("frmSalesOrders"), QStringLiteral("No Control row."));
    return rs;
}

inline QColor colour(modGraphics::Colour c) { return modGraphics::ToQColor(c); }
inline QColor tint() { return colour(modSalesLines::CurrentRowTint()); }
inline int px(int twips) { return Twips::toPixelsX(twips); }

} // namespace salesform
