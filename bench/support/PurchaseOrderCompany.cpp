/*
 * Prepares the generated company for purchase order benchmarks and picks an order in it that can
 * still be received in full.
 */
#include "PurchaseOrderCompany.h"

#include "DataGenerator.h"

#include <QSqlQuery>

namespace ldxbench {

GeneratedCompany& purchaseOrderCompany(bool pg)
{
    GeneratorOptions o;
    o.products = 2000;
    o.ledgerRows = 1000000;
    o.purchaseOrders = 10000;
    GeneratedCompany& c = windowCompany(pg, o, QStringLiteral("po_receipt"));
    // The session's user buys: the purchases right, read again with the session.
    c.cn->run(QStringLiteral("Update KVN.Users Set MAINTAIN_PURCHASES = 1, MAINTAIN_PO_PRICES = 1 Where Company = ?"), {c.company});
    // Comes after the Update, so that the session picks up the two rights just set.
    useGeneratedCompany(c, 1);
    return c;
}

QString authorisedOrderWithoutReceipts(GeneratedCompany& company, int lines)
{
    const bool pg = company.cn->backend() == ado::Backend::PostgreSQL;
    // This query goes to Qt directly, so the table name is written for the back end:
    // kvn.Purch_Orders on PostgreSQL, plain Purch_Orders otherwise.
    const auto t = [pg](const char* name) { return (pg ? QStringLiteral("kvn.") : QString()) + QLatin1String(name); };
    QSqlQuery find(company.cn->database());
    find.prepare(QStringLiteral("SELECT MIN(P.PO_Number) FROM %1 P WHERE P.Company = ? AND P.PO_Status = 10 AND"
                                " P.Non_Stock = 0 AND P.Own_Use = 0 AND P.Received_Total = 0 AND (SELECT COUNT(*) FROM %2 L"
                                " WHERE L.Company = P.Company AND L.PO_Number = P.PO_Number) = ?")
                     .arg(t("Purch_Orders"), t("Purch_Order_Lines")));
    find.addBindValue(company.company);
    find.addBindValue(lines);
    // MIN without a grouping yields a row even when nothing matches; its null turns into the same
    // empty string that a failed query returns.
    if (!find.exec() || !find.next())
        return QString();
    return find.value(0).toString();
}

} // namespace ldxbench
