/*
 * Finds rows in cached recordsets by equality and reads their values. A lookup first tries an
 * index on the column and falls back to a textual criterion when the index cannot decide, so both
 * ways have to agree on what counts as equal. Filtering and finding move the recordset they are
 * given, whereas the test for saved rows leaves its position and filter alone.
 */
#include "core/modCacheLookup.h"

#include "core/modGetRS.h"

#include "platform/ado/RecordsetRows.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "services/clsCharTranslation.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"


namespace modCacheLookup {

ado::RecordsetPtr Rows(const QString& key, bool requery, const QString& sharedCompany)
{
    return modGetRS::GetRS(key, requery, false, ado::adLockBatchOptimistic, sharedCompany);
}

ado::Recordset& LookupRows(const QString& key)
{
    return modGetRS::LookupRS(key);
}

QString Criterion(const QString& column, const QVariant& value)
{
    // The recordset's own criteria syntax compares with Null by "="; this text is meant for Filter
    // and Find, not for an SQL statement, where such a comparison never holds.
    if (modDatabase::IsNull(value) || modDatabase::IsEmpty(value))
        return column + QStringLiteral(" = Null");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return column + QStringLiteral(" = ") + value.toString();
    default:
        break;
    }
    // Money is a registered type without a constant id, so it cannot be a case of the switch
    // above.
    if (value.metaType() == QMetaType::fromType<Money>())
        return column + QStringLiteral(" = ") + value.value<Money>().toPlainString();
    return column + QStringLiteral(" = ") + modDatabase::SQLQuote(value.toString());
}

bool FilterEquals(ado::Recordset& rs, const QString& column, const QVariant& value)
{
    // The filter stays on the recordset after the call, also when no row matches; the caller has
    // to clear it to see the other rows again.
    rs.setFilter(Criterion(column, value));
    if (rs.BOF() && rs.Eof())
        return false;
    rs.MoveFirst();
    return true;
}

bool FindEquals(ado::Recordset& rs, const QString& column, const QVariant& value)
{
    // The column found by its name once; an unknown one raises as Fields does.
    const int col = rs.Fields().indexOf(column);
    if (col < 0)
        rs.Fields(column);
    return FindEquals(rs, col, value);
}

bool FindEquals(ado::Recordset& rs, int column, const QVariant& value)
{
    ado::Field& field = rs.Fields(column);
    // The index is requested only when the column has none yet, so repeated lookups do not set the
    // property again.
    if (!ado::RecordsetRows(rs).field(column).optimize)
        field.setProperties(QStringLiteral("Optimize"), true);
    if (rs.BOF() && rs.Eof())
        return false;
    // Find searches from the current row onward, so without this step earlier matches would be
    // missed.
    rs.MoveFirst();
    bool found = false;
    // The return value tells whether the index could answer, and found holds that answer; only an
    // undecided lookup goes on to the criterion.
    if (rs.FindIndexed(column, value, found))
        return found;
    rs.Find(Criterion(field.Name(), value));
    return !rs.Eof();
}

bool HasSavedRowEqual(ado::Recordset& rs, const QString& column, const QVariant& value)
{
    ado::Field& field = rs.Fields(column); // raises for an unknown column
    if (!field.Properties(QStringLiteral("Optimize")).toBool())
        field.setProperties(QStringLiteral("Optimize"), true);
    const ado::RecordsetRows rows(rs);
    // Must come before the index is read, so that hits and row states describe the current rows.
    rows.bringUpToDate();
    const int col = rows.fieldIndex(column);
    const ado::CellKind kind = ado::cellKindForType(rows.field(col).type);
    const std::vector<uint32_t>* hits = nullptr;
    // Variant and chapter columns skip the index. For these, or when the value cannot be converted
    // to the column's type, hits stays null, which differs from an empty list: null means
    // undecided, empty means no match.
    if (kind != ado::CellKind::Variant && kind != ado::CellKind::Chapter) {
        try {
            hits = rows.indexedRows(col, ado::coerceToField(value, rows.field(col)));
        } catch (const LdxError&) {
            // The criteria's own reading decides.
        }
    }
    if (!hits) {
        // Searching a clone keeps the caller's current row where it is.
        ado::RecordsetPtr all = rs.Clone();
        const QString criterion = Criterion(column, value);
        // The 1 skips the row just found; without it Find would stop at the same new row forever.
        for (all->Find(criterion); !all->Eof(); all->Find(criterion, 1))
            if (!(all->Status() & ado::adRecNew))
                return true;
        return false;
    }
    // A matching value is not enough: rows that are gone, deleted or not yet saved do not count.
    for (const uint32_t row : *hits)
        if (!rows.isGone(row) && !(rows.status(row) & (ado::RecDeleted | ado::RecNew)))
            return true;
    return false;
}

bool ReadYesNo(const QVariant& value, const QString& source)
{
    if (modDatabase::IsNull(value) || modDatabase::IsEmpty(value))
        throw LdxError(94, source, QStringLiteral("Invalid use of Null"));
    // Numbers as they come from the database, without a detour through text.
    switch (value.metaType().id()) {
    case QMetaType::Int: return value.toInt() != 0;
    case QMetaType::LongLong: return value.toLongLong() != 0;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Double: return value.toDouble() != 0;
    default: break;
    }
    bool ok = false;
    // Remaining types are judged by their text, read with "." as decimal point whatever the user's
    // region: "0.0" is no, "-1" is yes.
    const double number = value.toString().toDouble(&ok);
    if (ok)
        return number != 0;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw LdxError(LdxError::TypeMismatch, source, QStringLiteral("Type mismatch"));
}

QString ReadTranslated(const QString& text)
{
    const clsCharTranslation* translation = GetSharedCharTranslation();
    // Without a shared translation the text comes back unchanged.
    return translation ? translation->CharTranslateStr(text, false) : text;
}

} // namespace modCacheLookup
