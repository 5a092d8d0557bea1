/*
 * Finds the lowest-numbered invoiced order with an exact line count, adds the company's demo
 * letterheads and returns the order number.
 */
#include "InvoiceOrder.h"

#include "DemoLetterheads.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QSqlQuery>

namespace ldxbench {

QString invoicedOrder(ado::Connection& cn, const QString& company, int Lines)
{
    // The join gives one row per line of order sub 1, so Count(*) is its number of lines and the
    // match is exact; the sort makes the choice repeatable when several orders qualify.
    QSqlQuery q = cn.run(QStringLiteral("Select s.Order_Number From KVN.Order_Sub s Join KVN.Order_Sub_Lines l "
                                        "On l.Company = s.Company And l.Order_Number = s.Order_Number "
                                        "And l.Order_Sub_Id = s.Order_Sub_Id "
                                        "Where s.Company = ? And s.Order_Sub_Id = 1 And s.Order_Sub_Status = 100 "
                                        "Group By s.Order_Number Having Count(*) = ? Order By s.Order_Number"),
                         {company, Lines});
    if (!q.next())
        throw LdxError(LdxError::GeneralError, QStringLiteral("invoicedOrder"),
                       QStringLiteral("The history of %1 has no invoiced order of %2 lines.").arg(company).arg(Lines));
    const QString order = q.value(0).toString();
    DemoLetterheads::add(cn, company);
    return order;
}

} // namespace ldxbench
