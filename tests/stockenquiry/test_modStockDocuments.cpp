// The document behind a movement: the form, its member and the arguments by
// movement type, System Type and order number text.

#include "stockenquiry/modStockDocuments.h"

#include <gtest/gtest.h>

namespace {

// Purchase and sales order numbers lose the dash after the year, and a suffix gives the delivery:
// "24-000123-02" becomes "24000123" and 2. Spaces around the number are ignored. A return is
// opened by its voucher number, whatever its order number says.
TEST(StockDocuments, DocumentOfAMovement)
{
    const struct {
        const char* type;
        const char* order;
        const char* voucher;
        int systemType;
        const char* form;
        QVariantList args;
    } cases[] = {
        {"10", "24-000017", "", 2, "frmPurchOrders", {"24000017", 1}},
        {"10", "24-000017", "", 1, "", {}}, // goods receipts only with System Type 2
        {"901", "24-000123-02", "", 1, "frmSalesOrders", {"24000123", 2, 1}},
        {"901", "24000123-03", "", 2, "frmSalesOrders", {"24000123", 3, 1}},
        {"901", " 24-000123 ", "", 2, "frmSalesOrders", {"24000123", 1, 1}}, // 8 characters: delivery 1
        {"90", "24-000123-01", "000045", 2, "frmSalesReturns", {"000045", 1, true}},
        {"50", "", "", 2, "", {}},
        {"40", "24-000001", "", 2, "", {}},
    };
    for (const auto& c : cases) {
        const auto doc = modStockDocuments::DocumentOf(QString::fromLatin1(c.type), QString::fromLatin1(c.order),
                                                       QString::fromLatin1(c.voucher), c.systemType);
        EXPECT_EQ(doc.form, QString::fromLatin1(c.form)) << c.type << " " << c.order;
        // An empty form means there is no document to open, so member and arguments are left
        // unchecked.
        if (!doc.form.isEmpty()) {
            EXPECT_EQ(doc.member, doc.form == QStringLiteral("frmSalesReturns") ? QStringLiteral("OpenExistingReturn")
                                                                                 : QStringLiteral("OpenExistingOrder"));
            // Stops the test on a different count, since the loop below indexes both lists.
            ASSERT_EQ(doc.args.size(), c.args.size()) << c.type << " " << c.order;
            // Compared as text, so the number 1 and the text "1" count as equal.
            for (qsizetype i = 0; i < c.args.size(); ++i)
                EXPECT_EQ(doc.args[i].toString(), c.args[i].toString()) << c.type << " " << c.order << " arg " << i;
        }
    }
}

} // namespace
