/*
 * Answers what the session user may do and looks up buyers, stock counts, stock accounts, product
 * facts and price bands. A right is decided by the user type first and then, for the numbered
 * flags, by a column of the user row; UserRights takes the same path but keeps answers and errors
 * for later. The table lookups move a recordset to the first matching row and read its fields from
 * there, so the search must come before the read. A missing session row raises error 91, while an
 * unknown product, group or buyer gives an empty, zero or false answer.
 */
#include "core/modLDXRights.h"

#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modSession.h"

#include "controls/widgets/ZqForm.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <array>
#include <exception>

namespace modLDX {

namespace {

using modCacheLookup::FindEquals;
using modCacheLookup::LookupRows;
using modCacheLookup::Rows;

// The position is the right's number less one: MAINTAIN_CONTROL at index 17 is right 18. Moving or
// inserting a name changes what the numbers passed by callers mean.
const char* const kRightColumns[20] = {
    "MAINTAIN_ORDERS",     "MAINTAIN_RETURNS",    "MAINTAIN_CUSTOMERS", "MAINTAIN_CUST_REG",
    "MAINTAIN_PURCHASES",  "MAINTAIN_SUPPLIERS",  "MAINTAIN_SUPP_REG",  "MAINTAIN_STK_MOVES",
    "MAINTAIN_STK_VALUE",  "MAINTAIN_STK_COUNT",  "MAINTAIN_PRODUCTS",  "MAINTAIN_SO_PRICES",
    "MAINTAIN_PO_PRICES",  "MAINTAIN_PROD_GRPS",  "MAINTAIN_PICK_GRPS", "MAINTAIN_BUYERS",
    "MAINTAIN_WAREHOUSES", "MAINTAIN_CONTROL",    "MAINTAIN_FREIGHT",   "MAINTAIN_PRICE_BANDS",
};

// The column of right 1..20, made once: a right check allocates no name.
const QString& rightColumn(int32_t number)
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid.
    static const std::array<QString, 20> names = [] {
        std::array<QString, 20> made;
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = QLatin1String(kRightColumns[i]);
        return made;
    }();
    // The number must already be within 1 to 20; right 1 reads index 0 and right 20 index 19.
    return names[size_t(number - 1)];
}

} // namespace

const QString& RightColumn(int32_t number) { return rightColumn(number); }

namespace {

// The field of right 1..20 in the user row.
ado::Field& rightField(ado::Recordset& user, int32_t number) { return user.Fields(rightColumn(number)); }

// The current row of a session row, or the missing-object error.
ado::Recordset& sessionRow(const ado::RecordsetPtr& rs, const char* member)
{
    // The null test comes first so that BOF and Eof are asked only of an existing recordset;
    // either one being true means there is no current row.
    if (!rs || rs->BOF() || rs->Eof())
        throw LdxError(91, QLatin1String(member), QStringLiteral("Object variable or With block variable not set"));
    return *rs;
}

QVariant sessionUserId(const char* member)
{
    return sessionRow(modSession::SessionUserRow(), member).Fields(QStringLiteral("User_Id")).Value();
}

// Control re-read from the database.
QVariant freshControlValue(const char* column)
{
    return Rows(QStringLiteral("Control"), true)->Fields(QLatin1String(column)).Value();
}

// A text column of the first cached row whose column equals the value; empty when none.
QString cachedText(const QString& key, const QString& column, const QVariant& value, const QString& wanted)
{
    ado::Recordset& rs = LookupRows(key);
    if (!FindEquals(rs, column, value))
        return QString();
    return modDatabase::NullToString(rs.Fields(wanted).Value());
}

// The error carries the name UserHasRight even when UserRights asks, so a stored error matches
// that of a direct check.
int32_t sessionUserType()
{
    ado::Recordset& type = sessionRow(modSession::SessionUserTypeRow(), "UserHasRight");
    return modDatabase::NullToLong(type.Fields(QStringLiteral("User_Type_Id")).Value());
}

bool isFlagRight(int32_t number) { return number >= 1 && number <= 20; }

ado::Recordset& sessionUser() { return sessionRow(modSession::SessionUserRow(), "UserHasRight"); }

bool readFlag(ado::Recordset& user, int32_t number)
{
    return modCacheLookup::ReadYesNo(rightField(user, number).Value(), QStringLiteral("UserHasRight"));
}

} // namespace

// Type 3 is refused before the user row is touched. Type 1 does not override the flags: right 5
// still depends on MAINTAIN_PURCHASES, while right 21 is granted to type 1 alone.
bool UserHasRight(int32_t number)
{
    const int32_t userType = sessionUserType();
    if (userType == 3)
        return false;
    if (isFlagRight(number))
        return readFlag(sessionUser(), number);
    return userType == 1;
}

// Errors from reading the session rows are stored with the rights they affect instead of leaving
// the constructor, so a right nobody asks about cannot fail the caller.
UserRights::UserRights(std::initializer_list<int32_t> numbers)
{
    std::exception_ptr typeError, userError;
    int32_t userType = 0;
    try {
        userType = sessionUserType();
    } catch (...) {
        typeError = std::current_exception();
    }
    // Fetched at the first flag right that needs it. A failure is remembered in userError, so
    // later flag rights share it without another attempt.
    ado::Recordset* user = nullptr;
    for (const int32_t number : numbers) {
        Answer& a = m_answers.emplace_back();
        a.number = number;
        if (typeError) {
            a.error = typeError;
        } else if (userType == 3) {
            a.has = false;
        } else if (!isFlagRight(number)) {
            a.has = userType == 1;
        } else {
            if (!user && !userError) {
                try {
                    user = &sessionUser();
                } catch (...) {
                    userError = std::current_exception();
                }
            }
            if (userError) {
                a.error = userError;
            } else {
                try {
                    a.has = readFlag(*user, number);
                } catch (...) {
                    // A column that cannot be read spoils only its own right; the loop goes on
                    // with the next number.
                    a.error = std::current_exception();
                }
            }
        }
    }
}

// A stored error is thrown again each time its right is asked for. If a number was listed twice,
// the first answer counts.
bool UserRights::Has(int32_t number) const
{
    for (const Answer& a : m_answers)
        if (a.number == number) {
            if (a.error)
                std::rethrow_exception(a.error);
            return a.has;
        }
    return UserHasRight(number);
}

bool IsPOBuyer()
{
    // Read before the filter is set, so a missing session user raises an error instead of
    // answering false.
    const QVariant userId = sessionUserId("IsPOBuyer");
    ado::RecordsetPtr rs = Rows(QStringLiteral("PO_Buyers"));
    rs->setFilter(modCacheLookup::Criterion(QStringLiteral("USER_ID"), userId) + QStringLiteral(" And Status = 1"));
    // An empty recordset has BOF and Eof both true, so one remaining row is enough.
    return !(rs->BOF() && rs->Eof());
}

Money GetPOLimit(const QString& userId)
{
    // The session row is needed only for an empty id.
    const QVariant id = userId.isEmpty() ? sessionUserId("GetPOLimit") : QVariant(userId);
    ado::RecordsetPtr rs = Rows(QStringLiteral("PO_Buyers"));
    if (!FindEquals(*rs, QStringLiteral("USER_ID"), id))
        return Money();
    return modDatabase::NullToCurrency(rs->Fields(QStringLiteral("PO_Limit")).Value());
}

bool IsStockCountInProgress(int32_t warehouseId)
{
    const int32_t status = modDatabase::NullToLong(freshControlValue("Stock_Count_Status"));
    // Settles two cases without reading the warehouse: no count is running, or the caller named no
    // warehouse. With status 1, warehouse 0 gives true; with status 0, warehouse 5 gives false.
    if (warehouseId < 1 || status < 1)
        return status > 0;
    return modDatabase::NullToLong(freshControlValue("Stock_Count_Id")) == warehouseId;
}

void ShowStockCountWarning(ZqForm& formHelper)
{
    // Warehouse 0 asks about a count in any warehouse; the one being counted is read afterwards
    // for the text.
    if (!IsStockCountInProgress(0))
        return;
    const int32_t warehouse = modDatabase::NullToLong(freshControlValue("Stock_Count_Id"));
    const QVariant name = modDatabase::DBGetField(
        QStringLiteral("Select Warehouse_Name From Warehouses Where Warehouse_Id = ? And Company = ?"),
        {warehouse, modSession::SessionCompany()});
    const QString text = modCacheLookup::ReadTranslated(modDatabase::NullToString(name));
    // Placed here, not by LGS: an empty name must replace the placeholder too.
    QString prompt = GetSharedLanguage()
                         ->LGS(QStringLiteral("MsgStockCount"), QStringLiteral("Warning: %1 Stock Count is in progress."))
                         .replace(QStringLiteral("%1"), text);
    formHelper.MsgBoxZq(prompt, 48);
}

QString GetStockAccount(int32_t movementType, const QString& productCode, int32_t& groupId)
{
    int32_t accountGroup = 0;
    // An unknown product leaves groupId as the caller set it; a known one sets it even if no
    // account is found afterwards.
    if (!GetStockAccountGroup(productCode, accountGroup, groupId))
        return QString();
    return GetGroupStockAccount(movementType, accountGroup);
}

bool GetStockAccountGroup(const QString& productCode, int32_t& accountGroup, int32_t& groupId)
{
    ado::Recordset& product = LookupRows(QStringLiteral("Products"));
    if (!FindEquals(product, QStringLiteral("Product_Code"), productCode))
        return false;
    groupId = modDatabase::NullToLong(product.Fields(QStringLiteral("Product_Group_Id")).Value());
    const QVariant accounts = product.Fields(QStringLiteral("Stock_Accounts_Id")).Value();
    // With product group 12, a Null Stock_Accounts_Id gives account group 12, while 40 gives 40
    // and groupId stays 12. Only Null falls back; a stored 0 is used as it is.
    accountGroup = modDatabase::IsNull(accounts) ? groupId : modDatabase::NullToLong(accounts);
    return true;
}

QString GetGroupStockAccount(int32_t movementType, int32_t accountGroup)
{
    // The first row of the group with the movement type, in the cached order:
    // the group's rows through the index on the group.
    ado::Recordset& rs = LookupRows(QStringLiteral("Product_Group_Stk_Accs"));
    const QString group = modCacheLookup::Criterion(QStringLiteral("Product_Group_Id"), accountGroup);
    // The 1 makes Find start after the current row; without it the same row would match again and
    // the loop would not end. When no further row matches, Eof stops the loop.
    for (bool found = FindEquals(rs, QStringLiteral("Product_Group_Id"), accountGroup); found && !rs.Eof();
         rs.Find(group, 1)) {
        const QVariant type = rs.Fields(QStringLiteral("Adjustment_Type_Id")).Value();
        // Null is ruled out before the conversion, so a row without a type cannot match a movement
        // type by its converted value.
        if (!modDatabase::IsNull(type) && modDatabase::NullToLong(type) == movementType)
            return modDatabase::NullToString(rs.Fields(QStringLiteral("Stock_Account")).Value());
    }
    return QString();
}

QString GetProductGroupName(int32_t groupId)
{
    return cachedText(QStringLiteral("PRODUCT_GROUPS"), QStringLiteral("PRODUCT_GROUP_ID"), groupId,
                      QStringLiteral("PRODUCT_GROUP_NAME"));
}

QString GetProductGroupCostCentre(int32_t groupId)
{
    return cachedText(QStringLiteral("PRODUCT_GROUPS"), QStringLiteral("PRODUCT_GROUP_ID"), groupId,
                      QStringLiteral("COST_CENTRE"));
}

QString GetProductProject(const QString& productCode)
{
    return cachedText(QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCT_CODE"), productCode, QStringLiteral("PROJECT"));
}

bool IsServiceProduct(const QString& productCode)
{
    ado::Recordset& rs = LookupRows(QStringLiteral("Products"));
    if (!FindEquals(rs, QStringLiteral("Product_Code"), productCode))
        return false;
    // Only the value 1 marks a service; an unknown product has already answered false.
    return modDatabase::NullToLong(rs.Fields(QStringLiteral("SERVICE")).Value()) == 1;
}

int16_t CountPriceBands(const QString& band)
{
    QString sql = QStringLiteral("Select Count(*) From ") + modDatabase::OwnSchema()
                  + QStringLiteral(".Product_Price_Bands Where Company = ?");
    // Values are bound by position, so the company must stay first and the band is added together
    // with its own placeholder.
    QVariantList values{modSession::SessionCompany()};
    if (!band.isEmpty()) {
        sql += QStringLiteral(" And Price_Band = ?");
        values.append(band);
    }
    return int16_t(modDatabase::NullToLong(modDatabase::DBGetField(sql, values)));
}

} // namespace modLDX
