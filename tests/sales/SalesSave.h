#pragma once

// Helpers of the save tests: a window whose documents are recorded (and can
// fail), an order taken to its status page, and the rows a save left in a
// table, column by column.

#include "RefusingTrigger.h"
#include "TableRows.h"
#include "SalesLines.h"
#include "QtPrinters.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/TDBDate.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/base/LdxError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace salestest {

// Records each document it is asked for; a set failure raises at that document.
class SavingWindow : public frmSalesOrders {
public:
    void PrintDocument(int ReportId) override
    {
        documents << ReportId;
        if (ReportId == failAt)
            throw LdxError(LdxError::GeneralError, QStringLiteral("frmReportDest.FormOpen"),
                           QStringLiteral("The printer is out of paper."));
    }
    QList<int> documents;
    int failAt = 0;
};

// One line of an order: product, quantity, net unit price, VAT code and rate.
struct Line {
    const char* code;
    const char* qty;
    const char* price;
    const char* vatCode = "01";
    const char* vatRate = "19";
};

inline void chooseStatus(frmSalesOrders& w, int id)
{
    FlexGrid& fg = *w.fgOrderStatus;
    const int r = fg.findRow(QString::number(id), fg.fixedRows(), fg.colIndex(QStringLiteral("Id")), true, true);
    ASSERT_GE(r, 0) << id;
    fg.setRow(r);
}

// A new order of the customer with the lines, on its status page at the
// status (a despatch date of tomorrow).
inline void orderAtStatus(frmSalesOrders& w, std::initializer_list<Line> lines, int status,
                          const QString& account = HansaNoAddresses)
{
    newOrderWindow(w);
    userChooses(w.zqddCustomer, QStringLiteral("Account"), account);
    w.txtPORef->setText(QStringLiteral("PO-4711"));
    w.cmdNext_Click();
    w.cmdNext_Click();
    for (const Line& l : lines)
        addLine(w, QString::fromLatin1(l.code),
                {{"Ordered_Qty", QString::fromLatin1(l.qty)}, {"Unit_Price_Net", QString::fromLatin1(l.price)},
                 {"VAT_Code", QString::fromLatin1(l.vatCode)}, {"VAT_Rate", QString::fromLatin1(l.vatRate)},
                 {"Discount", "0"}});
    w.CalcTotals();
    w.cmdNext_Click();
    ASSERT_EQ(w.CurrentPage(), QStringLiteral("OrderStatus"));
    w.c1dDespatchDate->setValue(QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    chooseStatus(w, status);
}

using ldxtest::tableRows;
using ldxtest::ddl;
using ldxtest::dropRefusal;
using ldxtest::refuseInserts;

// The company's order and invoice counters.
inline QString counters(const ldxtest::TestDatabase& db)
{
    const QString control = db.tableName(QStringLiteral("KVN.Control"));
    return db.scalar(QStringLiteral("SELECT Order_Number FROM %1 WHERE Company = '001'").arg(control)).toString().trimmed()
           + u'/'
           + db.scalar(QStringLiteral("SELECT Invoice_Number FROM %1 WHERE Company = '001'").arg(control)).toString().trimmed();
}

inline int count(const ldxtest::TestDatabase& db, const char* table, const QString& where = QStringLiteral("1=1"))
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(db.tableName(QString::fromLatin1(table)), where))
        .toInt();
}

} // namespace salestest
