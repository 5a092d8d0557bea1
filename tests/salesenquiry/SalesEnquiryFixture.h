/*
 * Sets up and takes down what a sales enquiry window needs, and offers helpers to fill the
 * database with orders and returns. A test derives from the fixture with its window class, inserts
 * its rows, then calls open() and works on the window it returns. The helpers write straight to
 * the tables through m_db and share company 001, so a test knows exactly which orders exist. SetUp
 * and TearDown mirror each other, so the process-wide state they touch (forms, session and
 * environment variable) doesn't reach the next test.
 */
#pragma once

// A sales enquiry window's test on one back end: a registry folder of its
// own, a fresh demo database without company 001's orders and returns, user
// 1 in session and a scripted answerer; the window under test (w) deleted
// at the end.

#include "CoreDatabase.h"
#include "ScriptedAnswerer.h"
#include "SessionRows.h"

#include "core/modSession.h"
#include "services/clsPublic.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

// Window has to be a QWidget that can be made without arguments and has a LoadForm() whose result
// converts to bool, since open() uses it that way.
template <class Window>
class SalesEnquiryFixture : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        // The variable is set before the database, the session and the window come up, so settings
        // they look for are taken from the temporary folder.
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        auto& db = m_db->db();
        // Lines go before deliveries and deliveries before orders, so no row is deleted while
        // others still refer to it.
        for (const char* t : {"KVN.Order_Sub_Lines", "KVN.Order_Sub", "KVN.Orders", "KVN.Return_Lines", "KVN.Returns"})
            db.exec("DELETE FROM " + db.tableName(QString::fromLatin1(t)) + " WHERE Company = '001'");
    }
    void TearDown() override
    {
        // The window goes first, while the database and the session it may use in its destructor
        // are still there. If it has already been deleted, w is null and the delete does nothing.
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }

    // The first `count` registered customers of company 001 with an
    // accounting account, in account order.
    QStringList customerAccounts(int count) const
    {
        auto& db = m_db->db();
        QStringList out;
        QString after = QStringLiteral("0");
        // Each query takes the smallest account above the last one found, so the accounts come out
        // ascending and without repeats.
        while (out.size() < count) {
            after = db.scalar("SELECT MIN(C.Account) FROM " + db.tableName("KVN.Customers") + " C INNER JOIN "
                                  + db.tableName("VOLMAR.KRTG01")
                                  + " K ON K.G01_DBKey = C.Company || C.Account || '00' WHERE C.Company = '001' AND C.Account > ?",
                              {after})
                        .toString();
            // MIN over no rows is NULL, which arrives here as an empty text. The list may then be
            // shorter than count, so a test should check its size before using it.
            if (after.isEmpty())
                break;
            out << after;
        }
        return out;
    }
    // An order of company 001, one of its deliveries and a line of that.
    void insertOrder(const QString& number, const QString& account, const QDateTime& ordered) const
    {
        m_db->db().insertRow("KVN.Orders", {{"Company", "001"}, {"Order_Number", number}, {"Account", account},
                                            {"Invoice_Address", "Kunde AG"}, {"Order_Date", ordered}, {"Ordered_By", 1}});
    }
    // The order is not made here: insertOrder has to be called with the same number, and
    // insertLine with the same number and sub.
    void insertSub(const QString& number, int sub, int status, const QString& country, const QVariant& despatched) const
    {
        m_db->db().insertRow("KVN.Order_Sub", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", sub},
                                               {"Order_Sub_Status", status}, {"Delivery_Address", "Kunde AG"},
                                               {"Country_Code", country}, {"Despatch_Date", despatched}, {"Invoice_Total", 1}});
    }
    void insertLine(const QString& number, int sub, int line, const QString& product, double quantity, double value) const
    {
        m_db->db().insertRow("KVN.Order_Sub_Lines", {{"Company", "001"}, {"Order_Number", number}, {"Order_Sub_Id", sub},
                                                     {"Order_Line_Id", line}, {"Product_Code", product},
                                                     {"Quantity", quantity}, {"Line_Value", value}});
    }

    // A return of company 001 and one of its lines, against an order's delivery.
    void insertReturn(const QString& number, const QString& account, const QDateTime& returned) const
    {
        m_db->db().insertRow("KVN.Returns", {{"Company", "001"}, {"Return_Number", number}, {"Account", account},
                                             {"Invoice_Address", "Kunde AG"}, {"Delivery_Address", "Kunde AG"},
                                             {"Return_Date", returned}, {"Returned_By", 1}});
    }
    // The value goes into both Unit_Price and Line_Value and isn't multiplied by the quantity, so
    // the two agree only for a quantity of 1.
    void insertReturnLine(const QString& number, int line, const QString& product, double quantity, double value,
                          const QString& invoice, const QString& order, int sub) const
    {
        m_db->db().insertRow("KVN.Return_Lines", {{"Company", "001"}, {"Return_Number", number}, {"Return_Line_Id", line},
                                                  {"Product_Code", product}, {"Quantity", quantity},
                                                  {"Invoice_Number", invoice}, {"Order_Number", order},
                                                  {"Order_Sub_Id", sub}, {"Unit_Price", value}, {"Line_Value", value},
                                                  {"Return_Reason_Id", 1}});
    }
    // The window under test, loaded and shown.
    Window& open()
    {
        // Call this once in a test: TearDown deletes only the window that w points to at the end.
        w = new Window;
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a reference.
        EXPECT_TRUE(w->LoadForm());
        w->resize(1500, 700);
        w->show();
        // Showing and resizing leave events in the queue; they are handled here so that the test
        // gets a window already laid out.
        QApplication::processEvents();
        return *w;
    }

    // Declared first and so destroyed last: the folder is removed only after the other members are
    // gone.
    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    ldxtest::ScriptedAnswerer answerer;
    // A QPointer becomes null when the window is deleted elsewhere, which keeps TearDown from
    // deleting it twice.
    QPointer<Window> w;
};
