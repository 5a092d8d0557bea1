#pragma once

// A session of company 001 on a fresh demo database with a few products of
// its own that have never moved (T-1 … T-4, and T-SVC of the service group),
// the session user ADM, and helpers to write movements and read ledger rows.

#include "CoreDatabase.h"

#include "platform/ado/Recordset.h"
#include "platform/base/Money.h"

#include <QString>

#include <memory>
#include <vector>

#include <ostream>

inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }

namespace ledgertest {

struct LedgerRow {
    qint64 id = 0;
    QString product;
    int type = 0;
    int warehouse = 0;
    int otherWarehouse = 0;
    Money qtyIn, valueIn, qtyOut, valueOut;
    Money stockQty, stockValue, wac, whQty, whValue;
    QString orderNumber, voucherNumber, delNote, comments;
};

class LedgerSession {
public:
    explicit LedgerSession(ldxtest::Backend backend);
    ~LedgerSession();

    ado::Connection& cn() { return m_core->cn(); }
    coretest::CoreDatabase& core() { return *m_core; }
    // Rows of the product written after the fixture was made, in id order.
    std::vector<LedgerRow> rows(const QString& product);
    LedgerRow last(const QString& product);
    // One movement of a product through AddNew, in a transaction of its own.
    void move(int type, const QString& product, int warehouse, int otherWarehouse, Money qtyIn, Money qtyOut,
              Money valueIn = Money(), Money valueOut = Money());
    // Adds products T-<first> … T-<first+count-1> of group 1.
    void addProducts(int first, int count);

private:
    std::unique_ptr<coretest::CoreDatabase> m_core;
};

// A document's lines as the screens pass them: Product_Code, Quantity,
// Warehouse_Id, Stock_Adjustment, Adjustment_Value (Null where not given).
struct Line {
    QString product;
    QVariant quantity;
    QVariant warehouse = {};
    QVariant adjustment = {};
    QVariant adjustmentValue = {};
};
ado::RecordsetPtr documentLines(const std::vector<Line>& lines);

Money M(const char* text);

} // namespace ledgertest
