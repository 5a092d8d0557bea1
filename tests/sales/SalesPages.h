#pragma once

// Helpers of the customer, delivery and credit tests of the sales order
// window: a new order on the customer page, a user's choice in a dropdown
// and the demo customers the cases use.

#include "SalesSession.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modDatabase.h"
#include "platform/ado/Recordset.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>

namespace salestest {

// Demo customers of company 001.
inline const QString HansaNoAddresses = QStringLiteral("1000100");   // buyers 1 (invoice address) and 2
inline const QString Gymnasium = QStringLiteral("1000130");          // one address, buyer 7 defaults to it
inline const QString Stadtwerke = QStringLiteral("1000120");         // addresses 1 and 2, buyers 4, 5 (6 inactive)
inline const QString KanzleiZeroLimit = QStringLiteral("1000140");   // limit 0, no automatic e-mails
inline const QString WeserOneActive = QStringLiteral("1000150");     // address 4 active, 5 inactive
inline const QString PetersenOnHold = QStringLiteral("1000210");     // credit type 99 = the company's hold type

inline void newOrderWindow(frmSalesOrders& w)
{
    w.Form_Load();
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
}

// The user picks the row whose column holds the value in the open list:
// the list row becomes the selection with the user's reason.
inline void userChooses(ZqDropdown* dd, const QString& column, const QString& value)
{
    ado::RecordsetPtr list = dd->listRecordset();
    ASSERT_TRUE(list) << value.toStdString();
    int position = 0;
    for (list->MoveFirst(); !list->Eof(); list->MoveNext()) {
        ++position;
        if (modDatabase::NullToString(list->Fields(column).Value()).trimmed() == value)
            break;
    }
    ASSERT_FALSE(list->Eof()) << value.toStdString();
    dd->grid()->setRow(position - 1);
    dd->CommitListSelection(ddcrChangedByUser);
}

// The user chooses the empty entry.
inline void userClears(ZqDropdown* dd)
{
    ado::RecordsetPtr list = dd->listRecordset();
    ASSERT_TRUE(list);
    if (list->RecordCount() > 0) {
        list->MoveFirst();
        list->MovePrevious();
    }
    dd->CommitListSelection(ddcrChangedByUser);
}

// The values of one column of a dropdown's list, in list order.
inline QStringList listColumn(ZqDropdown* dd, const QString& column)
{
    QStringList values;
    ado::RecordsetPtr list = dd->listRecordset();
    if (!list)
        return values;
    for (list->MoveFirst(); !list->Eof(); list->MoveNext())
        values << modDatabase::NullToString(list->Fields(column).Value()).trimmed();
    return values;
}

// A new order's window at the size of the pictures in docs/.
inline void pictureWindow(frmSalesOrders& w)
{
    w.Form_Load();
    w.Form_Activate(); // maximised once, on the small offscreen screen
    w.showNormal();
    w.resize(1180, 760);
    w.TaskClick(w.tasksSideBar->tasks()->Item(QStringLiteral("NewOrder")));
    w.Form_Resize();
}

// The side bar draws its tasks in a deferred pass: waits for it.
inline void waitForSideBar(frmSalesOrders& w)
{
    auto* timer = w.tasksSideBar->findChild<QTimer*>(QStringLiteral("tmrDisplayTasks"));
    ASSERT_NE(timer, nullptr);
    if (timer->isActive()) {
        QSignalSpy pass(timer, &QTimer::timeout);
        ASSERT_TRUE(pass.wait(5000));
    }
    QCoreApplication::processEvents();
}

} // namespace salestest
