/*
 * Answers settings questions from two cached tables and one direct query. applicationRow finds an
 * Application row by its Property for GetSystemType and GetApplicationSetting, and controlValue
 * reads one column of the first Control row for the product code getters. Both helpers move the
 * cursor of a lookup view, so a value has to be taken before the next lookup. GetProductCodeWidth
 * keeps its result in a process-wide variable until ResetProductCodeWidth sets it back to 0.
 */
#include "core/modLDXSettings.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QFont>
#include <QFontMetrics>
#include <QSqlDatabase>

namespace modLDX {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kEdgePixels = 2; // a three-dimensional window edge
int32_t g_productCodeWidth = 0;

// The switch row of the property in the cache's lookup view (read it at
// once), or null when there is none.
ado::Recordset* applicationRow(const QString& property)
{
    ado::Recordset& rs = modCacheLookup::LookupRows(QStringLiteral("Application"));
    return modCacheLookup::FindEquals(rs, QStringLiteral("Property"), property) ? &rs : nullptr;
}

bool toBoolean(const QVariant& value)
{
    return modCacheLookup::ReadYesNo(value, QStringLiteral("GetApplicationSetting"));
}

// A column of the company's control row, read in the cache's lookup view
// (it shares the cached rows, so a requery or a saved change shows at once;
// no clone of the cached rows at every read).
QVariant controlValue(const QString& column)
{
    ado::Recordset& rs = modCacheLookup::LookupRows(QStringLiteral("Control"));
    // An earlier lookup may have left the cursor on another row, so it goes back to row 1; an
    // empty recordset is not moved.
    if (!(rs.BOF() && rs.Eof()) && rs.AbsolutePosition() != 1)
        rs.MoveFirst();
    return rs.Fields(column).Value();
}

} // namespace

int32_t GetSystemType()
{
    ado::Recordset* rs = applicationRow(QStringLiteral("System Type"));
    if (!rs)
        return 0;
    const QVariant value = rs->Fields(QStringLiteral("Value")).Value();
    // A Null Value raises error 94, while a missing row has already answered 0.
    if (modDatabase::IsNull(value))
        throw LdxError(94, QStringLiteral("GetSystemType"), QStringLiteral("Invalid use of Null"));
    return modDatabase::NullToLong(value);
}

bool GetApplicationSetting(const QString& property, QString& info)
{
    ado::Recordset* rs = applicationRow(property);
    if (!rs)
        return false;
    const bool value = toBoolean(rs->Fields(QStringLiteral("Value")).Value());
    info = modDatabase::NullToString(rs->Fields(QStringLiteral("Info")).Value());
    return value;
}

bool GetApplicationSetting(const QString& property)
{
    QString info;
    return GetApplicationSetting(property, info);
}

int32_t GetProductCodeType()
{
    return modDatabase::NullToLong(controlValue(QStringLiteral("Product_Code_Type")));
}

int32_t GetProductCodeMax()
{
    return modDatabase::NullToLong(controlValue(QStringLiteral("Product_Code_Max")));
}

int32_t GetProductCodeWidth(const QFont& font)
{
    // 0 stands for not yet computed. Once a width is kept, it is returned whatever font is passed.
    if (g_productCodeWidth != 0)
        return g_productCodeWidth;
    const int32_t type = GetProductCodeType();
    if (type != 0 && type != 1)
        throw LdxError(LdxError::InvalidArgument, QStringLiteral("GetProductCodeWidth"),
                       QStringLiteral("Invalid procedure call or argument"));
    // Type 0 is measured with zeros, type 1 with the letter A. If the maximum is 10 and ten zeros
    // take 70 pixels, the result is 70 * 15 + 4 * 2 * 15 = 1170 twips.
    const QString sample(GetProductCodeMax(), type == 0 ? u'0' : u'A');
    const QFontMetrics metrics(font);
    g_productCodeWidth = metrics.horizontalAdvance(sample) * kTwipsPerPixel + 4 * kEdgePixels * kTwipsPerPixel;
    return g_productCodeWidth;
}

void ResetProductCodeWidth() { g_productCodeWidth = 0; }

bool ZugferdSupported()
{
    QVariant count;
    try {
        count = modDatabase::DBGetField(QStringLiteral("SELECT COUNT(*) FROM ") + modDatabase::OwnSchema()
                                        + QStringLiteral(".VERSION WHERE VERSION_NUMBER = 125"));
    } catch (const LdxError&) {
        // The failed count is explained by the table list: if a VERSION table exists, the error
        // had another cause and goes on to the caller. Otherwise the answer is false, also without
        // a connection. Taking the part after the last dot lets a schema-qualified name match.
        const ado::Connection* cn = modDatabase::GetSharedConnection();
        const QStringList tables = cn ? cn->database().tables() : QStringList();
        for (const QString& table : tables)
            if (table.section(u'.', -1).compare(QLatin1String("VERSION"), Qt::CaseInsensitive) == 0)
                throw;
        return false;
    }
    const QString text = modDatabase::NullToString(count).trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Exactly one matching row gives true; a Null count becomes an empty text and gives false.
    return !text.isEmpty() && ok && value == 1;
}

} // namespace modLDX
