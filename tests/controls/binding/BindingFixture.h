/*
 * Gives each test a fresh database with two known rows and a window whose controls name their
 * fields through DataField. SetUp builds connection, table, shared services and window in that
 * order, but binds nothing, so a test can still change fields or settings before bind() opens the
 * rows and hands them to the source. From then on rs and the source work on the same recordset.
 * Results are checked from outside: value() reads through a second connection, pendingRows()
 * counts unsent rows, record() collects the SQL sent and answerer keeps the prompts.
 */
#pragma once

// A fresh database with one table, a window with bound controls and a
// binding source on it, the shared connection, the current user and a
// scripted message answerer.

#include "ConnectionFixture.h"
#include "ScriptedAnswerer.h"
#include "TestDatabase.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqNumber.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "services/clsCharTranslation.h"
#include "services/clsDatabase.h"
#include "services/clsZqUser.h"
#include "services/modDatabase.h"
#include "services/modPublic.h"
#include "services/modSharedInstances.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSqlQuery>
#include <QWidget>

#include <memory>

namespace bindingtest {

struct TestUser : clsZqUser {
    // The saves stamp UPDATED_BY with this number, and the tests compare the column with 42.
    QVariant UserId() const override { return 42; }
};

// A product code box stand-in, recognised by its type name: text-like, not a
// plain text box.
class LDXProdCode : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(bool Locked MEMBER Locked)
    Q_PROPERTY(QString DataField MEMBER DataField)
public:
    using QWidget::QWidget;
    QString Text, DataField;
    bool Locked = false;
};

// A window that refuses its controls' validation when asked to.
class ValidatingForm : public QWidget {
    Q_OBJECT
public:
    bool refuse = false;
    // While refuse is set the error makes Save answer false and leaves the edit mode as it was.
    Q_INVOKABLE void ValidateControls()
    {
        if (refuse)
            throw LdxError(380, QStringLiteral("Form.ValidateControls"), QStringLiteral("Invalid property value"));
    }
};

class BindingTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    void SetUp() override
    {
        db = ldxtest::makeDatabase(GetParam());
        // A fatal assertion only returns from SetUp, which is enough to keep the null db from
        // being dereferenced below.
        ASSERT_TRUE(db);
        conn = adotest::openConnection(*db);
        conn->setCursorLocation(ado::adUseClient);
        conn->Execute("CREATE SCHEMA KVN");
        conn->Execute("CREATE TABLE KVN.ORDERS (ORDER_ID INTEGER PRIMARY KEY, CODE VARCHAR(20) NOT NULL, "
                      "NOTE VARCHAR(50), QTY INTEGER NOT NULL, PRICE NUMERIC(19,4), DONE SMALLINT, "
                      "UPDATED_BY INTEGER, UPDATED_AT DATE)");
        // The trailing blanks matter: a text box shows "first" while the field keeps "first   ",
        // so tests can tell display from stored value. The stamp columns start as Null.
        conn->Execute("INSERT INTO KVN.ORDERS (ORDER_ID, CODE, NOTE, QTY, PRICE, DONE) VALUES (1, 'A1', 'first   ', 5, 1.5, 1)");
        conn->Execute("INSERT INTO KVN.ORDERS (ORDER_ID, CODE, NOTE, QTY, PRICE, DONE) VALUES (2, 'B2', NULL, 7, NULL, 0)");
        database = std::make_unique<clsDatabase>();
        database->setGcn(conn.get());
        translation = std::make_unique<clsCharTranslation>();
        translation->CharTranslateSetMode(ctmNoTranslation);
        modPublic::SetHostUser(std::make_shared<TestUser>());

        form = std::make_unique<ValidatingForm>();
        dbs = new DataBindingSource(form.get());
        dbs->setObjectName("dbsOrder");
        id = addText("txtId", "ORDER_ID");
        code = addText("txtCode", "CODE");
        note = addText("txtNote", "NOTE");
        qty = new ZqNumber(form.get());
        qty->setObjectName("numQty");
        qty->setDataField("QTY");
        qty->setDecimalPlaces(0);
        // A value above the maximum is displayed as the limit and raises a message, so the limit
        // must stay above the seeded quantities 5 and 7.
        qty->setMaxValue(QVariant::fromValue(Money::fromInt(100000)));
        price = new ZqNumber(form.get());
        price->setObjectName("numPrice");
        price->setDataField("PRICE");
        price->setMaxValue(QVariant::fromValue(Money::fromInt(100000)));
        done = new ZqCheckBox(form.get());
        done->setObjectName("chkDone");
        done->setDataField("DONE");
    }

    void TearDown() override
    {
        // The window goes first, taking the source and controls with it while the user,
        // translation and database they may use still exist.
        form.reset();
        modPublic::SetHostUser({});
        translation.reset();
        database.reset();
    }

    QLineEdit* addText(const char* name, const char* field, QWidget* parent = nullptr)
    {
        auto* t = new QLineEdit(parent ? parent : form.get());
        t->setObjectName(name);
        t->setProperty("DataField", QString::fromLatin1(field));
        return t;
    }

    ado::RecordsetPtr openRs(const QString& sql = "Select * From KVN.ORDERS Order By ORDER_ID",
                             ado::Connection* c = nullptr)
    {
        auto rs = std::make_shared<ado::Recordset>();
        // Batch locking keeps changes pending in the recordset until a batch is sent, which
        // pendingRows() relies on.
        rs->Open(sql, c ? c : conn.get(), ado::adOpenStatic, ado::adLockBatchOptimistic);
        return rs;
    }

    // Binds a fresh recordset of the table.
    ado::RecordsetPtr bind()
    {
        rs = openRs();
        dbs->setRecordset(rs);
        return rs;
    }

    QVariant value(const QString& sql)
    {
        // A separate connection sees what the database holds, not values still pending in rs.
        auto other = adotest::openConnection(*db);
        return adotest::firstValue(*other, sql);
    }

    int pendingRows()
    {
        // The filter is set on a clone, so the position and filter of rs stay as they are. Needs
        // rs to be set.
        auto view = rs->Clone();
        view->setFilter(ado::adFilterPendingRecords);
        return view->RecordCount();
    }

    // Statements sent on the connection from now on.
    QStringList* record()
    {
        // Call once per test: a second call connects again and each statement would be listed
        // twice. Earlier entries are not cleared.
        QObject::connect(conn.get(), &ado::Connection::ExecuteComplete,
                         [this](qint64, const ado::Error&, int, const QString& text) { statements << text; });
        return &statements;
    }

    bool askedContains(const QString& text) const
    {
        for (const auto& r : answerer.asked)
            if (r.prompt.contains(text))
                return true;
        return false;
    }

    // Declared before conn so that it is destroyed after it.
    std::unique_ptr<ldxtest::TestDatabase> db;
    std::unique_ptr<ado::Connection> conn;
    std::unique_ptr<clsDatabase> database;
    std::unique_ptr<clsCharTranslation> translation;
    ldxtest::ScriptedAnswerer answerer;
    std::unique_ptr<ValidatingForm> form;
    // This and the control pointers below are owned by form and dangle once it is reset.
    DataBindingSource* dbs = nullptr;
    QLineEdit *id = nullptr, *code = nullptr, *note = nullptr;
    ZqNumber *qty = nullptr, *price = nullptr;
    ZqCheckBox* done = nullptr;
    // A test that assigns another recordset here must also pass it to the source, or pendingRows()
    // counts rows the source does not edit.
    ado::RecordsetPtr rs;
    QStringList statements;
};

} // namespace bindingtest
