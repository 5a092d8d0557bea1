// The Add Stock Movement window on the demo database (company 001: System
// Type 2, stock values enabled and posted; warehouses 1 "Hamburg Central
// Warehouse" and 2 "Hannover Branch"), driven through its public members and
// the scripted answerer: the types offered, the validation with its messages
// and focus, the saves as ledger and voucher rows, a failed save and the
// voucher number handed to the opener.

#include "FakeWindow.h"
#include "StockSession.h"

#include "DemoUsers.h"
#include "Screenshot.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/ZqLabel.h"
#include "controls/widgets/ZqNumber.h"
#include "ledger/clsStockLedger.h"
#include "core/modGetRS.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"
#include "stock/frmStockMovement.h"
#include "stock/modStockForms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using namespace ldxtest::demo_users;
// Short names for the button codes that the tests queue in session->answerer.answers before a step
// that raises a prompt.
constexpr int Yes = MessageRoutine::Yes, No = MessageRoutine::No, OK = MessageRoutine::OK;

// Runs each test once per database backend. A test normally calls open(), then type(), then fills
// the fields, and finally validates and saves. The type comes first because choosing it locks and
// empties fields: picking 60 after 40 clears the quantity typed under 40.
class StockMovementTest : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // Signs in as ADM before each test. A test that needs another user calls start() again, which
    // throws this session away and builds a new one.
    void SetUp() override { start(ADM, 1); }
    void start(int user, int type)
    {
        // The window goes before the session it was opened under. The old session is also released
        // before the new one is built; assigning from make_unique alone would leave both alive for
        // a moment.
        w.reset();
        session.reset();
        session = std::make_unique<stocktest::StockSession>(GetParam());
        session->SignIn(user, type);
    }
    void TearDown() override
    {
        // The hook is static and so outlives the window. Without this reset, the throwing hook of
        // one test would still be in place for the next.
        frmStockMovement::SetPostingHook({});
        w.reset();
        session.reset();
    }
    QString t(const char* table) const { return session->table(table); }
    void exec(const QString& sql, const QVariantList& values = {}) { session->db().exec(sql, values); }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return session->db().scalar(sql, values); }
    // Changes one application setting for company 001. Call it before open(), as the tests do. It
    // only updates, so a property without a row stays missing and the test would run on unchanged
    // settings without any error here.
    void setting(const char* property, int value)
    {
        exec("UPDATE " + t("KVN.Application") + " SET Value = ? WHERE Company = '001' AND Property = ?",
             {value, QLatin1String(property)});
        // The UPDATE goes straight to the database, past modGetRS, so the recordset is requested
        // again with true before a window reads the setting.
        modGetRS::GetRS(QStringLiteral("Application"), true);
    }
    // Replaces the current window with a new one and loads the product. An empty product skips
    // Load, which leaves the window in its state before a product is chosen. References to the
    // previous window's controls dangle after this call.
    frmStockMovement& open(const QString& product = QStringLiteral("PAP-A4-80"))
    {
        w = std::make_unique<frmStockMovement>();
        // The unique_ptr owns the window. If closing it also deleted it, the later reset would
        // delete it a second time, and checks made after close() would read freed memory.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!product.isEmpty())
            w->Load(product);
        return *w;
    }
    void type(int id) { w->zqddType->setBoundValue(id); }
    // A null pointer empties the box, while "0" enters a real zero. Validation tells the two
    // apart: for type 50 with quantity 2, an empty value is refused as missing.
    static void set(ZqNumber* box, const char* value) { box->setValue(value ? QVariant(QString::fromLatin1(value)) : QVariant()); }
    // Reads a whole result set through a separate Qt connection and copies it out as plain values.
    // A failing statement is reported as a test failure and gives an empty list. The SQL takes no
    // bound values, so callers build their conditions into the text.
    std::vector<QVariantList> rows(const QString& sql)
    {
        std::vector<QVariantList> out;
        const QString name = session->db().openQtConnection(QStringLiteral("movement_rows"));
        {
            // The query and its database handle live in this inner block so that both are gone
            // before removeDatabase; Qt requires that no query is still using a connection when it
            // is removed.
            QSqlQuery q(QSqlDatabase::database(name));
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
            while (q.next()) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                out.push_back(r);
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }
    // Formats with two decimals, so amounts compare as text no matter how many decimals the
    // database returns: 4 and 4.0000 both read 4.00.
    static QString money(const QVariant& v) { return Money::fromVariant(v).toString(2); }
    // The ledger rows of a voucher, in id order: type, warehouse, other, qty in, value in, qty out, value out, comment.
    QStringList ledger(const QString& voucher)
    {
        // An increase of 4 worth 20 into warehouse 1 reads "50 wh1/0 +4.00 20.00 -0.00 0.00 c".
        // The 0 after the slash stands for a null other warehouse. The last five values go into
        // one arg call, so a percent sign in a comment is not taken for a placeholder.
        QStringList out;
        for (const QVariantList& r :
             rows("SELECT Adjustment_Type_Id, Warehouse_Id, OTHER_WAREHOUSE_ID, MOVEMENT_QTY_IN, MOVEMENT_VALUE_IN,"
                  " MOVEMENT_QTY_OUT, MOVEMENT_VALUE_OUT, Comments FROM " + t("KVN.Stock_Ledger")
                  + " WHERE Company = '001' AND Voucher_Number = '" + voucher + "' ORDER BY Stock_Ledger_Id"))
            out << QStringLiteral("%1 wh%2/%3 +%4 %5 -%6 %7 %8")
                       .arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].isNull() ? 0 : r[2].toInt())
                       .arg(money(r[3]), money(r[4]), money(r[5]), money(r[6]), r[7].toString());
        return out;
    }
    // The voucher's detail rows: account, side, amount.
    QStringList voucherRows(const QString& voucher)
    {
        // The voucher number is on the header, so the details are reached through GPV_Id. The
        // order by Detail_Id lets tests compare whole lists, and a voucher without postings gives
        // an empty list. Accounts are trimmed because the column may return them padded.
        QStringList out;
        for (const QVariantList& r : rows("SELECT D.Account, D.Debit_Or_Credit, D.Net_Amount_Home FROM " + t("KVN.TRANS_GPV_DETAIL")
                                          + " D JOIN " + t("KVN.TRANS_GPV_HEADER") + " H ON H.GPV_Id = D.GPV_Id WHERE H.Voucher_Number = '"
                                          + voucher + "' ORDER BY D.Detail_Id"))
            out << r[0].toString().trimmed() + u' ' + r[1].toString() + u' ' + money(r[2]);
        return out;
    }
    // The company's stored voucher counter. After a successful save it equals the window's
    // VoucherNumber(); after a refused or failed one it must still hold its earlier value.
    QString counter() { return scalar("SELECT VOUCHER_NUMBER_OTHER FROM " + t("KVN.Control") + " WHERE Company = '001'").toString(); }
    // Takes the WAC from the product's newest ledger row, whichever warehouse that row belongs to.
    // A save adds rows, so a test must decide whether it needs the figure from before or after the
    // save.
    Money wac(const char* product)
    {
        return Money::fromVariant(scalar("SELECT WAC FROM " + t("KVN.Stock_Ledger") + " WHERE Company = '001' AND Product_Code = ? "
                                         "ORDER BY Stock_Ledger_Id DESC LIMIT 1", {QLatin1String(product)}));
    }
    // Lists the prompts in the order they were raised. The list keeps growing until a test clears
    // session->answerer.asked, so loops clear it before the step they check.
    QStringList prompts() const
    {
        QStringList out;
        for (const auto& a : session->answerer.asked)
            out << a.prompt;
        return out;
    }
    // Reads the ids by selecting each entry in turn, which leaves the last type chosen in the
    // window. Do not call it in the middle of filling in a movement.
    QList<int> offeredTypes()
    {
        QList<int> out;
        for (int i = 0; i < w->zqddType->ListCount(); ++i) {
            w->zqddType->setListIndex(i);
            out << w->zqddType->BoundValue().toInt();
        }
        return out;
    }

    // Members are destroyed in reverse order, so declaring the session first makes the window go
    // first even without TearDown.
    std::unique_ptr<stocktest::StockSession> session;
    std::unique_ptr<frmStockMovement> w;
};

// The two conditions act independently: system type 1 adds type 10, and a single active warehouse
// removes type 40. With system type 1 and both warehouses, the list is therefore 10, 40, 50, 60,
// 70, 80.
TEST_P(StockMovementTest, TypesOfferedFollowSystemTypeAndWarehouses)
{
    struct Case {
        int systemType;
        bool oneWarehouse;
        QList<int> types;
    } cases[] = {
        {2, false, {40, 50, 60, 70, 80}},
        {1, false, {10, 40, 50, 60, 70, 80}},
        {1, true, {10, 50, 60, 70, 80}},
        {2, true, {50, 60, 70, 80}},
    };
    for (const Case& c : cases) {
        setting("System Type", c.systemType);
        // Status 2 takes warehouse 2 out of both dropdowns and status 1 brings it back. Each pass
        // writes the setting and the status afresh, so no case depends on the one before.
        exec("UPDATE " + t("KVN.Warehouses") + " SET Status = ? WHERE Warehouse_Id = 2", {c.oneWarehouse ? 2 : 1});
        modGetRS::GetRS(QStringLiteral("WAREHOUSES"), true);
        open();
        EXPECT_EQ(offeredTypes(), c.types) << c.systemType << " " << c.oneWarehouse;
        EXPECT_EQ(w->MultiWarehouse(), !c.oneWarehouse);
        EXPECT_EQ(w->zqddWarehouse[0]->ListCount(), c.oneWarehouse ? 1 : 2);
        EXPECT_EQ(w->zqddWarehouse[1]->ListCount(), c.oneWarehouse ? 1 : 2);
    }
}

TEST_P(StockMovementTest, CaptionsProductAndTypeFlags)
{
    // No product is loaded, so OK is disabled and the type is locked until the product dropdown is
    // set further down.
    open(QString());
    EXPECT_EQ(w->windowTitle(), "Add Stock Movement");
    EXPECT_EQ(w->lblValueIn->Caption(), "EUR Plus:");
    EXPECT_EQ(w->lblWarehouse[0]->Caption(), "Warehouse - To:");
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->zqddType->ReadOnly());
    w->zqddProduct->setBoundValue(QStringLiteral("PAP-A4-80"));
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_FALSE(w->zqddType->ReadOnly());
    ASSERT_NE(w->StockLedger(), nullptr);
    // The expected value is the product's WAC times 2, rounded to two decimals.
    EXPECT_EQ(w->StockLedger()->Value(QStringLiteral("PAP-A4-80"), Money::fromInt(2)),
              Money::multiplyRound({wac("PAP-A4-80"), Money::fromInt(2)}, 2));

    // For a transfer one quantity serves both sides: entering 7 as stock in also sets stock out to
    // 7 and values it at 7 times the WAC. The value in box stays locked.
    type(40);
    EXPECT_FALSE(w->zqnoStockIn->ReadOnly());
    EXPECT_FALSE(w->zqnoStockOut->ReadOnly());
    EXPECT_TRUE(w->zqnoValueIn->ReadOnly());
    set(w->zqnoStockIn, "7");
    EXPECT_EQ(Money::fromVariant(w->zqnoStockOut->Value()), Money::fromInt(7));
    EXPECT_EQ(Money::fromVariant(w->zqnoValueOut->Value()), Money::multiplyRound({wac("PAP-A4-80"), Money::fromInt(7)}, 2));

    // Switching from a transfer to a decrease must drop what was entered on the receiving side, or
    // the 7 from above would remain in a locked box.
    type(60);
    EXPECT_TRUE(w->zqnoStockIn->ReadOnly());
    EXPECT_TRUE(w->zqnoStockIn->ValueIsNull());
    // Either a null bound value or an empty text counts as no warehouse.
    EXPECT_TRUE(w->zqddWarehouse[0]->BoundValue().isNull() || w->zqddWarehouse[0]->Text().isEmpty());
    EXPECT_FALSE(w->zqnoStockOut->ReadOnly());
    EXPECT_FALSE(w->zqnoValueOut->ReadOnly());
}

// Each case stops at one expected message, and the focus must land on the field it names. The
// cases leave out or spoil one thing at a time, so a change in the order of checks shows up as a
// different prompt.
TEST_P(StockMovementTest, ValidationMessagesInOrder)
{
    struct Case {
        const char* name;
        int type; // 0 none
        int to, from;
        // Null leaves a box alone, except that for types 50 and 60 the value boxes are always set
        // and null empties them. Thus "50 value only" passes with quantity 0 and value 10, while
        // "50 nothing" with 0 and 0 is refused for its quantity.
        const char *qtyIn, *qtyOut, *valueIn, *valueOut, *comment;
        const char* prompt; // null: valid
        const char* focus;
    } cases[] = {
        {"no type", 0, 0, 0, nullptr, nullptr, nullptr, nullptr, "", "Movement Type is required.", "zqddType"},
        {"no warehouse", 70, 0, 0, "1", nullptr, nullptr, nullptr, "x", "Warehouse - To is required.", "zqddWarehouse0"},
        {"qty 0", 70, 1, 0, "0", nullptr, nullptr, nullptr, "x", "Quantity Plus is required.", "zqnoStockIn"},
        {"50 value only", 50, 1, 0, "0", nullptr, "10", nullptr, "x", nullptr, nullptr},
        {"50 nothing", 50, 1, 0, "0", nullptr, "0", nullptr, "x", "Quantity Plus is required.", "zqnoStockIn"},
        {"50 value empty", 50, 1, 0, "2", nullptr, nullptr, nullptr, "x", "EUR Plus is required.", "zqnoValueIn"},
        {"from missing", 80, 0, 0, nullptr, "1", nullptr, nullptr, "x", "Warehouse - From is required.", "zqddWarehouse1"},
        {"60 nothing", 60, 0, 2, nullptr, "0", nullptr, "0", "x", "Quantity Minus is required.", "zqnoStockOut"},
        {"60 comment", 60, 0, 2, nullptr, "1", nullptr, "3", "  ", "Comment is required.", "txtComments"},
        {"70 comment", 70, 1, 0, "1", nullptr, nullptr, nullptr, "", "Comment is required.", "txtComments"},
        {"transfer same", 40, 2, 2, "1", "1", nullptr, nullptr, "", "Warehouse - From is invalid.", "zqddWarehouse1"},
        {"transfer", 40, 1, 2, "1", "1", nullptr, nullptr, "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        open();
        w->show();
        if (c.type)
            type(c.type);
        if (c.to)
            w->zqddWarehouse[0]->setBoundValue(c.to);
        if (c.from)
            w->zqddWarehouse[1]->setBoundValue(c.from);
        if (c.qtyIn)
            set(w->zqnoStockIn, c.qtyIn);
        if (c.qtyOut)
            set(w->zqnoStockOut, c.qtyOut);
        // The quantities set their value defaults; the case's values come after.
        if (c.type == 50 || c.type == 60) {
            set(w->zqnoValueIn, c.valueIn);
            set(w->zqnoValueOut, c.valueOut);
        }
        w->txtComments->setText(QLatin1String(c.comment));
        session->answerer.asked.clear();
        session->answerer.answers = {OK};
        EXPECT_EQ(w->ValidateMovement(), c.prompt == nullptr) << c.name;
        if (c.prompt) {
            EXPECT_EQ(prompts(), QStringList{QLatin1String(c.prompt)}) << c.name;
            // The focus may sit on an inner editor of a composite control, so the search climbs
            // the parents until the expected name turns up. It stops at the window, which makes a
            // wrong focus fail the check below.
            QWidget* focus = w->focusWidget();
            while (focus && focus->objectName() != QLatin1String(c.focus) && focus != w.get())
                focus = focus->parentWidget();
            EXPECT_TRUE(focus && focus->objectName() == QLatin1String(c.focus)) << c.name;
        } else {
            EXPECT_TRUE(prompts().isEmpty()) << c.name << prompts().join('|').toStdString();
        }
        w->hide();
    }
}

// Crosses two types with posting on and off. The missing account blocks the movement while values
// are posted; with posting off the same entries pass without a prompt.
TEST_P(StockMovementTest, MissingAccountIsRefusedForEveryTypeWithPostingOn)
{
    // The demo's transfer rows carry no account: the row alone lets a transfer through.
    exec("DELETE FROM " + t("KVN.Product_Group_Stk_Accs") + " WHERE Company = '001' AND Adjustment_Type_Id IN (70, 40)");
    modGetRS::GetRS(QStringLiteral("Product_Group_Stk_Accs"), true);
    for (int type : {70, 40}) {
        for (bool posting : {true, false}) {
            setting("Stock Values Posting", posting ? 1 : 0);
            open();
            // The loop variable hides the fixture's type(), hence the explicit this.
            this->type(type);
            w->zqddWarehouse[0]->setBoundValue(1);
            if (type == 40)
                w->zqddWarehouse[1]->setBoundValue(2);
            set(w->zqnoStockIn, "1");
            w->txtComments->setText(QStringLiteral("x"));
            session->answerer.asked.clear();
            session->answerer.answers = {OK};
            EXPECT_EQ(w->ValidateMovement(), !posting) << type;
            EXPECT_EQ(prompts(), posting ? QStringList{"Product Group Account has not been defined for this Movement Type."}
                                         : QStringList{})
                << type;
        }
    }
}

// The cases run in sequence on the same database, so each starts from the ledger the previous one
// left. That is why the expected figures are worked out inside the loop.
TEST_P(StockMovementTest, SavesWriteLedgerRowsAndVoucher)
{
    struct Case {
        const char* name;
        int type, to, from;
        const char *qtyIn, *qtyOut, *valueIn, *valueOut;
        // W3 is replaced before comparing by the WAC times 3, rounded to two decimals. A WAC of
        // 2.50 would give 7.50.
        QStringList ledger; // W3: three at the WAC
        bool voucher;
    } cases[] = {
        {"increase", 50, 1, 0, "4", nullptr, "20", nullptr, {"50 wh1/0 +4.00 20.00 -0.00 0.00 c"}, true},
        {"value only", 50, 2, 0, "0", nullptr, "10", nullptr, {"50 wh2/0 +0.00 10.00 -0.00 0.00 c"}, true},
        {"transfer", 40, 2, 1, "3", "3", nullptr, nullptr, {"40 wh1/2 +0.00 0.00 -3.00 W3 c", "40 wh2/1 +3.00 W3 -0.00 0.00 c"}, false},
    };
    for (const Case& c : cases) {
        // Must be read before the save, and again for each case: the increase and the value-only
        // movement before the transfer can both shift the average.
        const Money w80 = wac("PAP-A4-80");
        open();
        type(c.type);
        w->zqddWarehouse[0]->setBoundValue(c.to);
        if (c.from)
            w->zqddWarehouse[1]->setBoundValue(c.from);
        set(w->zqnoStockIn, c.qtyIn);
        if (c.qtyOut)
            set(w->zqnoStockOut, c.qtyOut);
        // The value is set after the quantity because entering a quantity fills in a default
        // value, which would overwrite 20 or 10.
        if (c.valueIn)
            set(w->zqnoValueIn, c.valueIn);
        w->txtComments->setText(QStringLiteral("c"));
        session->answerer.asked.clear();
        ASSERT_TRUE(w->ValidateMovement()) << c.name << prompts().join('|').toStdString();
        ASSERT_TRUE(w->SaveMovement()) << c.name << prompts().join('|').toStdString();
        const QString voucher = w->VoucherNumber();
        EXPECT_EQ(voucher, counter()) << c.name;
        QStringList expected;
        for (QString line : c.ledger)
            expected << line.replace(QStringLiteral("W3"), Money::multiplyRound({w80, Money::fromInt(3)}, 2).toString(2));
        // A transfer writes two rows under one voucher number, the issue first: 3 out of warehouse
        // 1, then 3 into warehouse 2, both at the same value and each naming the other warehouse.
        EXPECT_EQ(ledger(voucher), expected) << c.name;
        // An increase credits 5900000 and debits 3100000 with the entered value. The transfer must
        // leave no voucher details at all.
        if (c.voucher)
            EXPECT_EQ(voucherRows(voucher), (QStringList{QStringLiteral("5900000 C ") + QLatin1String(c.valueIn) + ".00",
                                                         QStringLiteral("3100000 D ") + QLatin1String(c.valueIn) + ".00"}))
                << c.name;
        else
            EXPECT_TRUE(voucherRows(voucher).isEmpty()) << c.name;
    }
}

// Issuing more than the warehouse holds is allowed. The quantity goes negative and the whole
// issue, including the part not in stock, is valued at the WAC.
TEST_P(StockMovementTest, DecreaseBelowZeroPostsAtTheWac)
{
    const Money held = Money::fromVariant(scalar("SELECT Warehouse_Qty FROM " + t("KVN.Stock_Ledger")
                                                 + " WHERE Company = '001' AND Product_Code = 'ENV-DL-1000' AND Warehouse_Id = 1"
                                                   " ORDER BY Stock_Ledger_Id DESC LIMIT 1"));
    open(QStringLiteral("ENV-DL-1000"));
    type(80);
    w->zqddWarehouse[1]->setBoundValue(1);
    // Five more than the stock held, so the result is -5 whatever the demo data contains: with 12
    // held, 17 are issued.
    const Money qty = held + Money::fromInt(5);
    w->zqnoStockOut->setValue(qty.toVariant());
    w->txtComments->setText(QStringLiteral("broken"));
    ASSERT_TRUE(w->ValidateMovement());
    ASSERT_TRUE(w->SaveMovement()) << prompts().join('|').toStdString();
    // The WAC is read after the save here, so the check also relies on the new row carrying the
    // same average the issue was valued at.
    const QString value = Money::multiplyRound({wac("ENV-DL-1000"), qty}, 2).toString(2);
    EXPECT_EQ(Money::fromVariant(scalar("SELECT Warehouse_Qty FROM " + t("KVN.Stock_Ledger") + " WHERE Voucher_Number = ?",
                                        {w->VoucherNumber()})),
              Money::fromInt(-5));
    // The sides are the reverse of an increase: 5900000 is debited and 3100000 credited.
    EXPECT_EQ(voucherRows(w->VoucherNumber()), (QStringList{"5900000 D " + value, "3100000 C " + value}));
}

// This user finds the value box locked for an increase, so nothing is typed there and the ledger
// must show the default, 2 times the WAC.
TEST_P(StockMovementTest, UserWithoutValueRightSavesTheDefault)
{
    start(SWE, 2);
    open();
    type(50);
    EXPECT_TRUE(w->zqnoValueIn->ReadOnly());
    w->zqddWarehouse[0]->setBoundValue(1);
    set(w->zqnoStockIn, "2");
    w->txtComments->setText(QStringLiteral("c"));
    ASSERT_TRUE(w->ValidateMovement());
    ASSERT_TRUE(w->SaveMovement()) << prompts().join('|').toStdString();
    const QString value = Money::multiplyRound({wac("PAP-A4-80"), Money::fromInt(2)}, 2).toString(2);
    EXPECT_EQ(ledger(w->VoucherNumber()), QStringList{"50 wh1/0 +2.00 " + value + " -0.00 0.00 c"});
}

// The right is checked inside SaveMovement: the window opens and takes the entries, and the save
// then returns false with one error prompt. The unchanged counter shows that no voucher number was
// used up.
TEST_P(StockMovementTest, UserWithoutMovementRightIsRefusedOnSave)
{
    start(LHO, 2);
    const QString before = counter();
    open();
    type(70);
    w->zqddWarehouse[0]->setBoundValue(1);
    set(w->zqnoStockIn, "2");
    w->txtComments->setText(QStringLiteral("c"));
    session->answerer.answers = {OK};
    EXPECT_FALSE(w->SaveMovement());
    EXPECT_EQ(counter(), before);
    ASSERT_EQ(prompts().size(), 1);
    // Checks just the start of the message, so the wording after the error number may change.
    EXPECT_TRUE(prompts()[0].startsWith("Error '70':  ")) << prompts()[0].toStdString();
}

TEST_P(StockMovementTest, ValuesDisabledHidesTheBoxesAndSavesZeroOrTheWac)
{
    setting("Stock Values Enabled", 0);
    open();
    EXPECT_TRUE(w->zqnoValueIn->isHidden());
    EXPECT_TRUE(w->lblValueOut->isHidden());
    type(50);
    w->zqddWarehouse[0]->setBoundValue(1);
    set(w->zqnoStockIn, "2");
    w->txtComments->setText(QStringLiteral("c"));
    ASSERT_TRUE(w->ValidateMovement()) << prompts().join('|').toStdString();
    ASSERT_TRUE(w->SaveMovement()) << prompts().join('|').toStdString();
    // With values disabled the quantity is still recorded, but the increase is stored with value
    // 0.00 instead of the WAC default.
    EXPECT_EQ(ledger(w->VoucherNumber()), QStringList{"50 wh1/0 +2.00 0.00 -0.00 0.00 c"});
}

// Follows a save that breaks during posting: the counter and the ledger must be as before, the
// window must stay usable, and the number it had drawn must still reach the opener when the window
// closes.
TEST_P(StockMovementTest, FailedPostingLeavesNothingAndTheOpenerStillGetsTheVoucher)
{
    ldxtest::FakeWindow opener; // the stock ledger screen: records what the window hands back
    const QString before = counter();
    const qint64 rowsBefore = scalar("SELECT COUNT(*) FROM " + t("KVN.Stock_Ledger")).toLongLong();
    // Built by hand instead of through open(), because the opener is attached before the product
    // is loaded.
    w = std::make_unique<frmStockMovement>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setParentForm(&opener);
    w->Load(QStringLiteral("PAP-A4-80"));
    type(50);
    w->zqddWarehouse[0]->setBoundValue(1);
    set(w->zqnoStockIn, "2");
    set(w->zqnoValueIn, "5");
    w->txtComments->setText(QStringLiteral("c"));
    // Makes the save throw from its posting hook. cmdOK_Click has to catch the error and show it
    // as a prompt with its number and text.
    frmStockMovement::SetPostingHook([] { throw LdxError(-5, QStringLiteral("test"), QStringLiteral("voucher refused")); });
    session->answerer.answers = {OK};
    w->cmdOK_Click();
    EXPECT_EQ(prompts(), QStringList{"Error '-5':  voucher refused"});
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_EQ(counter(), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM " + t("KVN.Stock_Ledger")).toLongLong(), rowsBefore);
    // The window keeps the number it drew although the stored counter did not move on.
    const QString drawn = w->VoucherNumber();
    EXPECT_FALSE(drawn.isEmpty());
    // Closing by the close box asks; No closes without saving.
    session->answerer.answers = {No};
    w->show();
    EXPECT_TRUE(w->close());
    // The opener is told exactly once, and with the drawn number, not an empty one.
    ASSERT_EQ(opener.hidden.size(), 1);
    EXPECT_EQ(opener.hidden.back().toString(), drawn);
}

TEST_P(StockMovementTest, RunningCountIsWarnedOfOnceAndTheMovementStillSaves)
{
    exec("UPDATE " + t("KVN.Control") + " SET Stock_Count_Status = 3, Stock_Count_Id = 2 WHERE Company = '001'");
    open();
    session->answerer.answers = {OK};
    // The second activation must stay silent; the single prompt expected below covers both calls.
    w->Form_Activate();
    w->Form_Activate();
    EXPECT_EQ(prompts(), QStringList{"Warning: Hannover Branch Stock Count is in progress."});
    // The movement goes into warehouse 2, the very one named in the warning, to show that the
    // warning does not block the save.
    type(70);
    w->zqddWarehouse[0]->setBoundValue(2);
    set(w->zqnoStockIn, "1");
    w->txtComments->setText(QStringLiteral("c"));
    ASSERT_TRUE(w->ValidateMovement());
    EXPECT_TRUE(w->SaveMovement());
    EXPECT_EQ(ledger(w->VoucherNumber()).size(), 1);
}

// Without a type, Cancel closes with no question. Once a type is chosen it asks, and No keeps the
// window open while Yes closes it. In the close box prompt of the failed posting test, No closes
// the window instead.
TEST_P(StockMovementTest, CancelAsksOnlyOnceATypeIsChosen)
{
    open();
    w->show();
    w->cmdCancel_Click();
    EXPECT_TRUE(prompts().isEmpty());
    open();
    w->show();
    type(70);
    session->answerer.answers = {No};
    w->cmdCancel_Click();
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_TRUE(w->isVisible());
    session->answerer.answers = {Yes};
    w->cmdCancel_Click();
    EXPECT_FALSE(w->isVisible());
}

TEST_P(StockMovementTest, TransferScreenshot)
{
    // The picture goes to one fixed path, so further backends would only overwrite it.
    if (GetParam() != ldxtest::Backend::SQLite)
        GTEST_SKIP() << "one picture";
    open();
    type(40);
    w->zqddWarehouse[0]->setBoundValue(2);
    w->zqddWarehouse[1]->setBoundValue(1);
    set(w->zqnoStockIn, "12");
    w->txtComments->setText(QStringLiteral("Restock Hannover"));
    w->show();
    // Lets Qt handle the pending show, layout and paint events before the window is captured.
    QApplication::processEvents();
    ASSERT_EQ(ldxtest::SaveScreenshot(*w, "stock/stock-movement.png"), "");
}

// Instantiates the suite for the backends that ldxtest::backends() returns, with BackendParamName
// supplying the suffix of each test name.
INSTANTIATE_TEST_SUITE_P(Db, StockMovementTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName());

} // namespace

