#pragma once

// What the session user may do and the small lookups screens ask before
// they offer something: rights, purchasing buyers and their limits, the stock
// count state and its warning, a product's stock account, group, project and
// service flag, and the company's price bands.

#include "platform/base/Money.h"

#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <exception>
#include <initializer_list>

class ZqForm;

namespace modLDX {

// 1-20 the MAINTAIN_ flags of the session user row, any other number the
// administration right (user type 1); user type 3 holds no right at all.
bool UserHasRight(int32_t number);
// The MAINTAIN_ column of right 1..20.
const QString& RightColumn(int32_t number);
// Several rights read in one look at the session rows: each answer, or the
// error UserHasRight would have raised for it then, given by Has (a right
// not asked for is read when Has asks).
class UserRights {
public:
    explicit UserRights(std::initializer_list<int32_t> numbers);
    bool Has(int32_t number) const;

private:
    struct Answer {
        int32_t number = 0;
        bool has = false;
        std::exception_ptr error;
    };
    QVarLengthArray<Answer, 4> m_answers;
};
// An active (Status 1) PO_Buyers row of the session user.
bool IsPOBuyer();
// The PO_Limit of the user's first PO_Buyers row, whatever its status; an
// empty user id means the session user. 0 when the user is no buyer.
Money GetPOLimit(const QString& userId = QString());
// Whether a stock count is in progress (warehouseId < 1: in any warehouse),
// from a fresh read of the company's Control row.
bool IsStockCountInProgress(int32_t warehouseId = 0);
// Shows "Warning: %1 Stock Count is in progress." through the window's form
// helper when a count is in progress.
void ShowStockCountWarning(ZqForm& formHelper);
// The stock account of the product's account group for the movement type;
// groupId receives the product's Product_Group_Id (untouched when the
// product is unknown).
QString GetStockAccount(int32_t movementType, const QString& productCode, int32_t& groupId);
// Its two steps: the product's account group (its Stock_Accounts_Id, else its
// Product_Group_Id, which groupId receives; false when the product is
// unknown), and the account group's stock account for the movement type
// (empty when it has none).
bool GetStockAccountGroup(const QString& productCode, int32_t& accountGroup, int32_t& groupId);
QString GetGroupStockAccount(int32_t movementType, int32_t accountGroup);
QString GetProductGroupName(int32_t groupId);
QString GetProductGroupCostCentre(int32_t groupId);
QString GetProductProject(const QString& productCode);
bool IsServiceProduct(const QString& productCode);
// The company's price bands; an empty band code counts all of them.
int16_t CountPriceBands(const QString& band = QString());

} // namespace modLDX
