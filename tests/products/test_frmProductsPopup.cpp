// The product editor, opened through the pop-up convention by a host that
// records RefreshData and PopupHidden, on a session of the demo database
// (company 001: alphanumeric codes of at most 12 characters, project rule
// 1, home country DE, currency EUR, weights on; group 6 has prices with VAT,
// group 7 is a service group; projects SCHUL26, MESSE26, WEBSHOP).

#include "FakeWindow.h"
#include "DemoUsers.h"
#include "HostileTexts.h"
#include "MainWindowSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "controls/widgets/ZqCheckBox.h"
#include "controls/widgets/ZqNumber.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modGraphics.h"
#include "masters/clsTransactionGuard.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/grid/FlexGrid.h"
#include "products/frmProductsPopup.h"
#include "products/modProductForms.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "shell/LDXProdCode.h"
#include "shell/modExcel.h"
#include "shell/modPopups.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <functional>


namespace {

using ldxtest::Backend;
using Answer = MessageRoutine::Answer;

using namespace ldxtest::demo_users;

// The opener: records RefreshData (and PopupHidden as every fake window does).
class ProductListHost : public ldxtest::FakeWindow {
    Q_OBJECT
public:
    ProductListHost() : FakeWindow(QStringLiteral("frmProducts")) {}
    // Q_INVOKABLE puts the method into the meta-object, so a caller that knows the opener only as
    // a QWidget can still call it by name. The two arguments do not matter here: a call counts the
    // same with or without them.
    Q_INVOKABLE bool RefreshData(bool SortOnly = false, bool FilterOnly = false)
    {
        (void)SortOnly;
        (void)FilterOnly;
        ++refreshes;
        return true;
    }

    // Nothing resets this count. Each test gets its own host from SetUp, so a test that opens
    // several editors in a row checks the running total.
    int refreshes = 0;
};

// The parameter is either a bare Backend or a tuple that starts with one, so the plain tests and
// the hostile text tests share the same helpers. Members of the template base are reached through
// this-> in SetUp because the base depends on Param.
template <class Param>
class ProductEditorFixture : public ::testing::TestWithParam<Param> {
protected:
    // A Backend argument matches this overload exactly and the compiler prefers it to the
    // template. A tuple parameter falls to the template below, which takes its first element.
    static Backend backendOf(Backend b) { return b; }
    template <class T>
    static Backend backendOf(const T& t) { return std::get<0>(t); }
    // The order counts: the session brings the database and the signed-in user, the forms are
    // registered before open() asks for one by name, and the host is shown before an editor is
    // opened over it.
    void SetUp() override
    {
        session = std::make_unique<shelltest::MainWindowSession>(backendOf(this->GetParam()));
        session->SignIn(ADM, 1);
        modProductForms::RegisterProductForms();
        host = std::make_unique<ProductListHost>();
        host->show();
    }
    // Taken down in reverse order of use: the editor works on the session's data and has the host
    // as its opener, so it goes first. If the editor has already closed, w is null and the delete
    // does nothing. Only the editor last stored in w is covered; a test with two editors has to
    // delete the other one itself.
    void TearDown() override
    {
        delete w.data();
        host.reset();
        session.reset();
    }
    ldxtest::TestDatabase& db() { return session->db(); }
    // Gives the name to paste into raw SQL on the current backend. insertRow takes the "KVN." name
    // itself, so table() is for the hand-written statements only.
    QString table(const char* name) const { return session->db().tableName(QStringLiteral("KVN.") + QLatin1String(name)); }

    // Opens the editor as the list does; null when Load refused.
    frmProductsPopup* open(const QString& code = QString(), bool enquiry = false, QWidget* opener = nullptr)
    {
        // Without an opener of its own the editor belongs to the fixture's host. A test that needs
        // two editors at once passes a second list for the later one.
        QWidget* popup = modPopups::NewPopup(QStringLiteral("frmProductsPopup"), opener ? opener : host.get());
        EXPECT_NE(popup, nullptr);
        if (!popup)
            return nullptr;
        // Both properties are set between creation and load, so that they are in place when the
        // load settles the mode. The pair goes together: enquiry with lock type 1, otherwise 4.
        popup->setProperty("blnEnquiry", enquiry);
        popup->setProperty("LockType", enquiry ? 1 : 4);
        // Events run between here and the end, and the popup may be deleted meanwhile. The guard
        // then turns null and open() returns null instead of a dangling pointer.
        QPointer<QWidget> guard(popup);
        // An empty code passes no argument at all, not an empty string. That is how the tests ask
        // for Add mode.
        QVariantList args;
        if (!code.isEmpty())
            args << code;
        if (!modPopups::LoadPopup(popup, args))
            return nullptr;
        modPopups::ShowPopup(popup);
        // QApplication::focusWidget() reports a widget only inside the active window, so the focus
        // checks of the tests need the popup activated and its pending show and focus events
        // handled.
        QApplication::setActiveWindow(popup);
        QApplication::processEvents();
        // Each successful open overwrites w, and the helpers below work on w. A test that keeps
        // two editors must hold its own pointers and switch w between them.
        w = qobject_cast<frmProductsPopup*>(guard.data());
        return w;
    }
    // Carries out posted deletions at once. processEvents leaves deleteLater events waiting at
    // this level, so a test calls flush() before it takes w.isNull() as the sign that the editor
    // has closed.
    void flush() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The reason argument marks the choice as made by the user, so that what the editor does in
    // answer to a choice, such as the group's effect on weight and commodity code, is exercised as
    // well.
    void choose(ZqDropdown* list, const QVariant& value) { list->SetGridFromValue(value, ddcrChangedByUser); }
    // A complete new product typed into an Add editor.
    void fill(const QString& code, int group = 1)
    {
        // The name has surplus spaces on purpose: the tests expect "  Test   product  NEW-1" to be
        // stored as "Test product NEW-1". The project is chosen because rule 1 of the demo company
        // refuses a product without one.
        w->ldxProdCode->setText(code);
        w->txtShortDesc->setText(QStringLiteral("  Test   product  ") + code);
        choose(w->zqddGroup, group);
        choose(w->zqddProject, QStringLiteral("SCHUL26"));
    }
    // The rule is read from a cached Control row, so the update is followed by a forced reread.
    // Call it before open(), so that the editor starts with the new rule.
    void setProjectRule(int rule)
    {
        db().exec(QStringLiteral("UPDATE %1 SET QLA_Project_Rule = ? WHERE Company = '001'").arg(table("Control")), {rule});
        modGetRS::GetRS(QStringLiteral("Control"), true);
    }
    // The tests use type 1 for alphanumeric codes with at least two characters, and type 0 for
    // numeric codes with exactly max digits, for example 6. As with the project rule, the cached
    // Control row is reread, and the call belongs before open().
    void setCodeType(int type, int max)
    {
        db().exec(QStringLiteral("UPDATE %1 SET Product_Code_Type = ?, Product_Code_Max = ? WHERE Company = '001'")
                      .arg(table("Control")),
                  {type, max});
        modGetRS::GetRS(QStringLiteral("Control"), true);
    }
    // Writes the right, rereads the cached user rows and signs ADM in again, so that the session
    // works with the new value. It also works while an editor is open, which is how the tests
    // revoke a right halfway. The column name goes into the SQL text, so pass a literal.
    void setRight(const char* column, int value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE User_Id = ?").arg(table("Users"), QLatin1String(column)),
                  {value, ADM});
        modGetRS::GetRS(QStringLiteral("Users"), true);
        session->SignIn(ADM, 1);
    }
    // Inserts straight into the table, past the editor and its checks. Later tests rely on these
    // values: price 2.5 in EUR and weight 1.5 must survive certain saves, and the project lets the
    // product be saved under rule 1. Status 1 is active, 2 inactive.
    void addProduct(const QString& code, int status = 1, int forSale = 1)
    {
        db().insertRow(QStringLiteral("KVN.Products"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("Product_Name"), QStringLiteral("Test ") + code},
                        {QStringLiteral("Product_Group_Id"), 1}, {QStringLiteral("Status"), status},
                        {QStringLiteral("Issue_Unit_Id"), 1}, {QStringLiteral("For_Sale"), forSale},
                        {QStringLiteral("Project"), QStringLiteral("SCHUL26")},
                        {QStringLiteral("PO_Currency"), QStringLiteral("EUR")}, {QStringLiteral("PO_Unit_Price"), 2.5},
                        {QStringLiteral("Unit_Weight"), 1.5}, {QStringLiteral("Language_Id"), 1},
                        {QStringLiteral("Available_Date"), QDateTime(QDate(2025, 6, 1), QTime(0, 0))}});
    }
    // Reads the table itself and not the cached rows, so a test sees what the save has written. A
    // stored null stays a null QVariant, which matters where null and 0 mean different things.
    QVariant column(const QString& code, const char* name)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Company = '001' AND Product_Code = ?")
                               .arg(QLatin1String(name), table("Products")),
                           {code});
    }
    // Counting tells a missing row from an empty column, and it would also show a retry that had
    // inserted the row twice.
    qlonglong products(const QString& code)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Product_Code = ?").arg(table("Products")),
                           {code})
            .toLongLong();
    }
    // The questions and messages in the order they came, since the last clear of answers.asked.
    // Comparing the whole list also proves that nothing further was asked.
    std::vector<QString> prompts() const
    {
        std::vector<QString> out;
        for (const auto& r : answers.asked)
            out.push_back(r.prompt);
        return out;
    }
    // Empty when nothing was asked. Most tests print it beside a failed check, because an
    // unexpected message usually tells why a save was refused.
    QString lastPrompt() const { return answers.asked.empty() ? QString() : answers.asked.back().prompt; }
    // Puts the product on a line of a new order sub of the status.
    void putOnOrder(const QString& code, int status)
    {
        // The counter outlives a single test, so the calls of a run give T0000001, T0000002 and so
        // on. Several products in one test can be put on orders without a clash of order numbers.
        static int orders = 0;
        const QString order = QStringLiteral("T%1").arg(++orders, 7, 10, QLatin1Char('0'));
        db().insertRow(QStringLiteral("KVN.Order_Sub"), {{QStringLiteral("Company"), QStringLiteral("001")},
                                                          {QStringLiteral("Order_Number"), order},
                                                          {QStringLiteral("Order_Sub_Id"), 1},
                                                          {QStringLiteral("Order_Sub_Status"), status}});
        db().insertRow(QStringLiteral("KVN.Order_Sub_Lines"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Order_Number"), order},
                        {QStringLiteral("Order_Sub_Id"), 1}, {QStringLiteral("Order_Line_Id"), 1},
                        {QStringLiteral("Product_Code"), code}, {QStringLiteral("Quantity"), 1}});
    }
    // Two ledger rows of the product, the latest with the quantity.
    void putInStock(const QString& code, double qty)
    {
        // The id follows the highest one in use, and COALESCE makes it 1 in an empty table. With
        // 40 as the highest id the two rows get 41 and 42.
        const qlonglong next =
            db().scalar(QStringLiteral("SELECT COALESCE(MAX(Stock_Ledger_Id), 0) + 1 FROM %1").arg(table("Stock_Ledger"))).toLongLong();
        // Both rows carry the same time, so only the higher id marks the latest. With a quantity
        // of 5 the rows hold 0 and 5, and a stock check that read the earlier row would find
        // nothing in stock.
        for (int i = 0; i < 2; ++i)
            db().insertRow(QStringLiteral("KVN.Stock_Ledger"),
                           {{QStringLiteral("Stock_Ledger_Id"), next + i}, {QStringLiteral("Company"), QStringLiteral("001")},
                            {QStringLiteral("Product_Code"), code}, {QStringLiteral("Adjustment_Type_Id"), 1},
                            {QStringLiteral("Warehouse_Id"), 1}, {QStringLiteral("STOCK_QTY"), i == 0 ? 0.0 : qty},
                            {QStringLiteral("STOCK_VALUE"), 0}, {QStringLiteral("WAC"), 0}, {QStringLiteral("Warehouse_Qty"), 0},
                            {QStringLiteral("WAREHOUSE_VALUE"), 0},
                            {QStringLiteral("UPDATED_AT"), QDateTime(QDate(2026, 1, 1), QTime(9, 0))},
                            {QStringLiteral("UPDATED_BY"), 1}});
    }
    // The fields the binding source counts as changed.
    QStringList changedFields()
    {
        // Used for failure texts: when HasChanges() is unexpectedly true, the list names the
        // fields as "Name=current/original". Without a recordset the loop does not run and the
        // list is empty.
        QStringList out;
        ado::RecordsetPtr rs = w->dbsData->Recordset();
        for (int i = 0; rs && i < rs->Fields().Count(); ++i) {
            QVariant cur, orig;
            if (w->dbsData->DataFieldChanged(rs->Fields(i).Name(), &cur, &orig))
                out << rs->Fields(i).Name() + u'=' + cur.toString() + u'/' + orig.toString();
        }
        return out;
    }
    // The controls lock in different ways, so isEnabled() alone would call a locked control
    // editable. The Locked and ReadOnly properties are asked first; a control that has no such
    // property returns an invalid QVariant and goes on to the Qt checks.
    bool editable(QWidget* control) const
    {
        const QVariant locked = control->property("Locked");
        if (locked.isValid() && locked.toBool())
            return false;
        const QVariant readOnly = control->property("ReadOnly");
        if (readOnly.isValid() && readOnly.toBool())
            return false;
        if (auto* line = qobject_cast<QLineEdit*>(control))
            return !line->isReadOnly() && line->isEnabled();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            return !memo->isReadOnly() && memo->isEnabled();
        return control->isEnabled();
    }
    // Asks the connection that is shared with the code under test. A save that ended in an error
    // or a refusal must leave no transaction open there, or the next statements would run inside
    // it.
    bool transactionOpen() const { return modDatabase::GetSharedConnection()->inTransaction(); }

    std::unique_ptr<shelltest::MainWindowSession> session;
    std::unique_ptr<ProductListHost> host;
    // Replaces the user at message boxes: answers holds the replies to give in order, asked
    // records each request with prompt and style, and onAsk runs while a question is open.
    ldxtest::ScriptedAnswerer answers;
    // Turns null by itself when the editor is deleted, so the tests read w.isNull() as "the editor
    // has closed" and a closed editor cannot be used by mistake.
    QPointer<frmProductsPopup> w;
};

using ProductEditorTest = ProductEditorFixture<Backend>;

// --- modes ---------------------------------------------------------------------------------

TEST_P(ProductEditorTest, ModesSetCaptionFieldsFocusAndButtons)
{
    // keyEditable stands for the code and the group, which can be chosen for a new product only;
    // fieldsEditable stands for the rest. In Edit mode the two differ, which is why they are
    // separate.
    struct Case {
        const char* name;
        QString code;
        bool enquiry;
        QString caption;
        frmProductsPopup::Mode mode;
        bool keyEditable, fieldsEditable, okVisible;
        QString cancelText;
    };
    const Case cases[] = {
        {"add", QString(), false, QStringLiteral("Product - Add"), frmProductsPopup::AddMode, true, true, true,
         QStringLiteral("Cancel")},
        {"edit", QStringLiteral("PAP-A4-80"), false, QStringLiteral("Product - Edit"), frmProductsPopup::EditMode, false, true,
         true, QStringLiteral("Cancel")},
        {"view", QStringLiteral("PAP-A4-80"), true, QStringLiteral("Product - View"), frmProductsPopup::ViewMode, false, false,
         false, QStringLiteral("Close")},
    };
    // The three editors are opened one after the other on the same host, and each is closed before
    // the next. A value left behind by one mode would therefore show in the following one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmProductsPopup* f = open(c.code, c.enquiry);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(f->CurrentMode(), c.mode);
        EXPECT_EQ(editable(f->ldxProdCode), c.keyEditable);
        EXPECT_EQ(editable(f->zqddGroup), c.keyEditable);
        EXPECT_EQ(editable(f->txtShortDesc), c.fieldsEditable);
        EXPECT_EQ(editable(f->zqddStatus), c.fieldsEditable);
        EXPECT_EQ(editable(f->txtOrigRef), c.fieldsEditable);
        EXPECT_EQ(editable(f->zqddPurchaseCurrency), c.fieldsEditable) << "ADM holds right 13";
        EXPECT_EQ(f->zqchkForSale->isEnabled(), c.fieldsEditable);
        // The webshop box is expected to be disabled in Add and Edit mode too, unlike its
        // neighbours.
        EXPECT_FALSE(f->chkWebshopProduct->isEnabled());
        EXPECT_EQ(f->cmdOK->isVisible(), c.okVisible);
        EXPECT_EQ(f->cmdCancel->text(), c.cancelText);
        // In View mode OK is hidden, so the close button takes over as the default button and
        // Enter still does something.
        EXPECT_EQ(f->cmdCancel->isDefault(), !c.okVisible);
        // May be null when no widget has the focus. The Add branch checks for that before it asks
        // isAncestorOf, because the code control may hold the focus in a child widget.
        QWidget* focus = QApplication::focusWidget();
        if (c.mode == frmProductsPopup::AddMode) {
            EXPECT_TRUE(focus && (focus == f->ldxProdCode || f->ldxProdCode->isAncestorOf(focus)));
            // Compared with the date of the database server, since the default comes from there
            // and the clock of the test machine may differ.
            EXPECT_EQ(f->c1dAvailableFrom->Value().toDateTime().date(), modDatabase::GetServerDateTime().date());
            EXPECT_EQ(f->zqddStatus->Text(), QStringLiteral("Active"));
            EXPECT_EQ(f->zqddLanguage->Text(), QStringLiteral("English"));
            EXPECT_EQ(f->zqchkForSale->Value(), 1);
            EXPECT_EQ(f->zqddPurchaseCurrency->Text(), QStringLiteral("EUR"));
        } else if (c.mode == frmProductsPopup::EditMode) {
            EXPECT_EQ(focus, f->txtShortDesc);
            EXPECT_EQ(f->ldxProdCode->Text(), QStringLiteral("PAP-A4-80"));
            EXPECT_EQ(f->zqddGroup->Text(), QStringLiteral("Copy Paper"));
        } else {
            EXPECT_EQ(focus, f->cmdCancel);
        }
        // The host's list of closed popups grows over the three rounds. Comparing with the length
        // before the close proves that this editor reported itself exactly once.
        const int before = int(host->hidden.size());
        // In Add mode the date, status, language, sale flag and currency are already filled in,
        // and these defaults must not count as changes. Otherwise Cancel below would ask about an
        // untouched form.
        EXPECT_FALSE(f->HasChanges()) << changedFields().join(u',').toStdString();
        answers.asked.clear();
        f->cmdCancel_Click();
        flush();
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        ASSERT_EQ(int(host->hidden.size()), before + 1);
        EXPECT_EQ(host->texts().back(), QString()) << "nothing added";
        EXPECT_TRUE(host->isEnabled());
        EXPECT_EQ(host->refreshes, 0);
    }
}

TEST_P(ProductEditorTest, ViewModeCloseAsksNothingAfterAChange)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-80"), true), nullptr);
    // Set from the program, which a locked control allows. The close must still ask nothing and
    // leave the stored date of 1 June 2025, because View mode does not save.
    w->c1dAvailableFrom->setValue(QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
    w->close();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(column(QStringLiteral("PAP-A4-80"), "Available_Date").toDateTime().date(), QDate(2025, 6, 1));
}

TEST_P(ProductEditorTest, ACodeDeletedElsewhereClosesAndReloadsTheList)
{
    addProduct(QStringLiteral("GONE-1"), 2);
    // The cached rows are reread while the product still exists, and the row is then deleted
    // behind the cache. The list thus still offers a code that the table no longer has.
    modCacheLookup::Rows(QStringLiteral("Products"), true);
    db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001' AND Product_Code = 'GONE-1'").arg(table("Products")));
    EXPECT_EQ(open(QStringLiteral("GONE-1")), nullptr) << "never Add mode with the old code";
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Another user has deleted this item!")});
    EXPECT_EQ(host->refreshes, 1);
    // The refused load must also undo what opening does to the opener: the list is enabled again
    // and no longer has a popup form.
    EXPECT_TRUE(host->isEnabled());
    EXPECT_EQ(host->PopupForm(), nullptr);
}

TEST_P(ProductEditorTest, AFailingLoadIsReportedAndTheEditorCloses)
{
    {
        // A connection of its own drops the table. The inner block ends the query and the database
        // handle before removeDatabase is called, because Qt requires that nothing uses a
        // connection when it is removed.
        QSqlQuery drop(QSqlDatabase::database(db().openQtConnection(QStringLiteral("drop"))));
        // The projects view goes with it on PostgreSQL.
        const QString cascade = GetParam() == Backend::PostgreSQL ? QStringLiteral(" CASCADE") : QString();
        ASSERT_TRUE(drop.exec(QStringLiteral("DROP TABLE %1").arg(db().tableName(QStringLiteral("QLAView.Project_Master"))) + cascade))
            << drop.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    EXPECT_EQ(open(), nullptr);
    // One message only: the load stops at the first failure and does not report follow-up errors
    // for the lists that come after it.
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to display Product list."))) << lastPrompt().toStdString();
    EXPECT_EQ(host->PopupForm(), nullptr);
}

TEST_P(ProductEditorTest, WeightSwitchOffHidesTheUnitWeightAndKeepsTheStoredOne)
{
    // The switch is a row of the Application table that is read through the cache, hence the
    // forced reread before the editor opens.
    db().exec(QStringLiteral("UPDATE %1 SET Value = 0 WHERE Company = '001' AND Property = 'Product Weight Enabled'")
                  .arg(table("Application")));
    modGetRS::GetRS(QStringLiteral("Application"), true);
    addProduct(QStringLiteral("WT-1")); // 1.5 kg
    ASSERT_NE(open(QStringLiteral("WT-1")), nullptr);
    EXPECT_FALSE(w->zqnoUnitWeight->isVisible());
    EXPECT_FALSE(w->lblUnitWeight->isVisible());
    EXPECT_FALSE(w->HasChanges()) << "the hidden weight is no change";
    // Some real change is needed here. Without one a save has nothing to write, and the test would
    // not show whether the hidden weight box overwrites the stored 1.5.
    w->txtShortDesc->setText(QStringLiteral("Renamed"));
    ASSERT_TRUE(w->SaveProduct());
    EXPECT_EQ(column(QStringLiteral("WT-1"), "Product_Name").toString(), QStringLiteral("Renamed"));
    EXPECT_DOUBLE_EQ(column(QStringLiteral("WT-1"), "Unit_Weight").toDouble(), 1.5) << "a saved change keeps the weight";
}

// --- the group choice --------------------------------------------------------------------------

TEST_P(ProductEditorTest, GroupChoiceSetsWeightCommodityAndTheTaxNote)
{
    // The groups are chosen in the order 1, 7, 6 in the same editor, so each step starts from what
    // the previous one left. That shows both what a change of group clears and what it leaves
    // alone.
    ASSERT_NE(open(), nullptr);
    choose(w->zqddGroup, 1);
    EXPECT_TRUE(editable(w->zqnoUnitWeight));
    EXPECT_TRUE(editable(w->txtCommodity));
    EXPECT_FALSE(w->lblIncVAT->isVisible());
    // These three entries give the service group something to clear. It must empty the weight and
    // the commodity code but leave the order price box checked; only group 6 then clears and
    // disables that box.
    w->zqnoUnitWeight->setValue(1.25);
    w->txtCommodity->setText(QStringLiteral("48025620"));
    w->chkAllowOrderPrice->setChecked(true);
    choose(w->zqddGroup, 7); // service
    EXPECT_FALSE(editable(w->zqnoUnitWeight));
    // Null and not 0: a service has no weight at all, while goods without an entry are stored with
    // 0.
    EXPECT_TRUE(w->zqnoUnitWeight->ValueIsNull());
    EXPECT_FALSE(editable(w->txtCommodity));
    EXPECT_EQ(w->txtCommodity->text(), QString());
    EXPECT_TRUE(w->chkAllowOrderPrice->isChecked());
    choose(w->zqddGroup, 6); // prices with VAT
    EXPECT_TRUE(w->lblIncVAT->isVisible());
    EXPECT_EQ(w->lblIncVAT->text(), QStringLiteral("Sales Price includes V.A.T.")) << "home country DE";
    EXPECT_FALSE(w->chkAllowOrderPrice->isChecked());
    EXPECT_FALSE(w->chkAllowOrderPrice->isEnabled());
}

// --- the checks of the save ---------------------------------------------------------------------

TEST_P(ProductEditorTest, AnEmptyFormGivesOnlyTheGroupMessage)
{
    // Code, name and project are missing as well, or at least not entered. A single prompt proves
    // that the first failed check ends the save and that the group is checked first.
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(w->SaveProduct());
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Product Group is required")});
    // The focus goes to the field that was refused, or to a child widget inside the dropdown
    // control.
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == w->zqddGroup || w->zqddGroup->isAncestorOf(focus));
}

TEST_P(ProductEditorTest, RequiredFieldsInTheirOrderWithTheCodeMessageByCodeType)
{
    // Each case fills in just enough to reach the check it is about: the code comes before the
    // name and the name before the project. The last case omits the project like the one before
    // it, but passes because rule 0 does not ask for one.
    struct Case {
        const char* name;
        int codeType, codeMax;
        QString code, productName;
        int projectRule;
        QString message;
    };
    const Case cases[] = {
        {"alphanumeric, one character", 1, 12, QStringLiteral("A"), QStringLiteral("Name"), 1,
         QStringLiteral("Product is required and must contain at least 2 characters.")},
        {"numeric, empty", 0, 6, QString(), QStringLiteral("Name"), 1, QStringLiteral("Product is required and must be 6 digits.")},
        {"no name", 1, 12, QStringLiteral("AB"), QString(), 1, QStringLiteral("Product Name is required")},
        {"no project under rule 1", 1, 12, QStringLiteral("AB"), QStringLiteral("Name"), 1,
         QStringLiteral("Project Number is required")},
        {"no project under rule 0", 1, 12, QStringLiteral("AB"), QStringLiteral("Name"), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written before the editor opens, and in each round, so that no case
        // depends on what the previous one left in the Control row.
        setCodeType(c.codeType, c.codeMax);
        setProjectRule(c.projectRule);
        answers.asked.clear();
        ASSERT_NE(open(), nullptr);
        choose(w->zqddGroup, 1);
        w->ldxProdCode->setText(c.code);
        w->txtShortDesc->setText(c.productName);
        const bool saved = w->SaveProduct();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(saved) << lastPrompt().toStdString();
            EXPECT_EQ(products(c.code), 1);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(prompts(), std::vector<QString>{c.message});
        }
        // Deleted directly instead of closed: a close would ask about the unsaved entries of a
        // refused case.
        delete w.data();
        flush();
    }
}

TEST_P(ProductEditorTest, CommodityCodesOfEightOrTenDigitsPass)
{
    // The lengths run from 7 to 10 so that both sides of each allowed length are tried. The code
    // is optional, so an empty one passes too.
    const struct {
        QString commodity;
        bool passes;
    } cases[] = {{QStringLiteral("1234567"), false},
                 {QStringLiteral("12345678"), true},
                 {QStringLiteral("123456789"), false},
                 {QStringLiteral("1234567890"), true},
                 {QString(), true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commodity.toStdString());
        answers.asked.clear();
        ASSERT_NE(open(), nullptr);
        // Every round uses a fresh code, COM-1, COM-2 and so on. With a fixed one the second saved
        // case would fail as a duplicate instead of testing the commodity code.
        const QString code = QStringLiteral("COM-%1").arg(++n);
        fill(code);
        w->txtCommodity->setText(c.commodity);
        EXPECT_EQ(w->SaveProduct(), c.passes);
        if (c.passes) {
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            EXPECT_EQ(column(code, "Commodity_Code").toString(), c.commodity);
        } else {
            EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Commodity Code must be 8 digits for goods moving within "
                                                                     "the EC or 10 digits for importing from outside the EC.")});
            EXPECT_EQ(products(code), 0);
        }
        delete w.data();
        flush();
    }
}

TEST_P(ProductEditorTest, CommodityCodeTakesDigitsOnly)
{
    ASSERT_NE(open(), nullptr);
    choose(w->zqddGroup, 1);
    w->txtCommodity->setFocus();
    // Typed as single key events, as a user would. Of the nine characters "48a-0 2/5" the letter,
    // the hyphen, the blank and the slash are dropped and 48025 remains.
    QTest::keyClicks(w->txtCommodity, QStringLiteral("48a-0 2/5"));
    EXPECT_EQ(w->txtCommodity->text(), QStringLiteral("48025"));
    w->txtOrigRef->setFocus();
    // The neighbouring box treats keys differently: it lets letters and hyphens through and turns
    // the letters into capitals.
    QTest::keyClicks(w->txtOrigRef, QStringLiteral("kp80-a4"));
    EXPECT_EQ(w->txtOrigRef->text(), QStringLiteral("KP80-A4"));
}

TEST_P(ProductEditorTest, WithdrawalFromSaleDecisionTable)
{
    const QString Inactive = QStringLiteral("Are you sure that you want to set this Product to \"Inactive\"?");
    const QString Picking = QStringLiteral("This Product is on Order(s) that are In Picking.  Are you sure that you want to set "
                                           "it to be not \"For Sale\" or to be \"Inactive\"?");
    const QString Stock = QStringLiteral("This Product is in Stock.  Are you sure that you want to set it to be not \"For "
                                         "Sale\" or to be \"Inactive\"?");
    const QString Open = QStringLiteral("Setting a Product to be not \"For Sale\" or to \"Inactive\", when it is on an "
                                        "\"Open\" Order, is not allowed.");
    // The rules go by severity and only the first that applies speaks. An open order (status 0 or
    // 10) refuses outright, picking (20) asks, then stock asks, then a change to inactive alone
    // asks. Taking an unused product off sale asks nothing, and a completed order (90) does not
    // count.
    struct Case {
        const char* name;
        int orderStatus; // -1 none
        double stock;    // 0 none
        bool inactive, offSale;
        // The replies for the message boxes of the case. It is empty where the message offers no
        // choice or where nothing is asked.
        std::deque<int> script;
        std::vector<QString> asked;
        std::vector<int> styles;
        bool saved;
    };
    // The graver questions have the second button, No, as the default, so a careless Enter leaves
    // the product on sale. The plain question about "Inactive" keeps the first button, Yes.
    const int YesNoNo = MessageRoutine::Exclamation | MessageRoutine::YesNo | MessageRoutine::DefaultButton2;
    const int YesNoYes = MessageRoutine::Exclamation | MessageRoutine::YesNo;
    // Two rows show the precedence: "on hold order" and "in picking, yes" both have a stock of 5,
    // yet the stock question does not appear, because the order rule has already spoken.
    const Case cases[] = {
        {"draft order", 0, 0, true, false, {}, {Open}, {MessageRoutine::Exclamation}, false},
        {"on hold order", 10, 5, false, true, {}, {Open}, {MessageRoutine::Exclamation}, false},
        {"in picking, yes", 20, 5, true, false, {Answer::Yes}, {Picking}, {YesNoNo}, true},
        {"in picking, no", 20, 0, false, true, {Answer::No}, {Picking}, {YesNoNo}, false},
        {"in stock, yes", -1, 5, true, false, {Answer::Yes}, {Stock}, {YesNoNo}, true},
        {"in stock, no", -1, 5, false, true, {Answer::No}, {Stock}, {YesNoNo}, false},
        {"inactive only", -1, 0, true, false, {Answer::Yes}, {Inactive}, {YesNoYes}, true},
        {"inactive, no", -1, 0, true, false, {Answer::No}, {Inactive}, {YesNoYes}, false},
        {"for sale only", -1, 0, false, true, {}, {}, {}, true},
        {"completed order only", 90, 0, false, true, {}, {}, {}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A product of its own for each case, so that the orders and stock of one case do not
        // influence the next.
        const QString code = QStringLiteral("WD-%1").arg(++n);
        addProduct(code);
        if (c.orderStatus >= 0)
            putOnOrder(code, c.orderStatus);
        if (c.stock > 0)
            putInStock(code, c.stock);
        answers.asked.clear();
        answers.answers = c.script;
        ASSERT_NE(open(code), nullptr);
        if (c.inactive)
            choose(w->zqddStatus, 2);
        if (c.offSale)
            w->zqchkForSale->setValue(0);
        EXPECT_EQ(w->SaveProduct(), c.saved) << lastPrompt().toStdString();
        EXPECT_EQ(prompts(), c.asked);
        std::vector<int> styles;
        // The masks keep the bits for buttons, icon and default button and drop the rest of the
        // style, so that other flags of a request do not disturb the comparison.
        for (const auto& r : answers.asked)
            styles.push_back(r.style & (0x7 | 0x70 | 0x300));
        EXPECT_EQ(styles, c.styles);
        // Status and sale flag change only if the save went through and the case asked for that
        // change. After a refusal both must still hold the 1 that addProduct stored.
        EXPECT_EQ(column(code, "Status").toInt(), c.saved && c.inactive ? 2 : 1);
        EXPECT_EQ(column(code, "For_Sale").toInt(), c.saved && c.offSale ? 0 : 1);
        EXPECT_FALSE(transactionOpen());
        delete w.data();
        flush();
    }
}

TEST_P(ProductEditorTest, ANewProductNeverMeetsTheWithdrawalChecks)
{
    // The same two changes that are questioned for a stored product, made here in an Add editor,
    // where no order or stock can refer to the code yet.
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("NEW-OFF"));
    choose(w->zqddStatus, 2);
    w->zqchkForSale->setValue(0);
    EXPECT_TRUE(w->SaveProduct());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(column(QStringLiteral("NEW-OFF"), "Status").toInt(), 2);
}

TEST_P(ProductEditorTest, ADuplicateCodeIsRefused)
{
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("PAP-A4-80"));
    EXPECT_FALSE(w->SaveProduct());
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Product already exists.")});
    // The answer follows the code that is in the box at the moment, not the one of the refused
    // save: with PAP-A4-81 typed in, it is false again.
    EXPECT_TRUE(w->ProductExists());
    w->ldxProdCode->setText(QStringLiteral("PAP-A4-81"));
    EXPECT_FALSE(w->ProductExists());
}

TEST_P(ProductEditorTest, ANewProductIsStoredWithItsDefaultsAndAdjustments)
{
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("NEW-1"));
    // The memo goes through the same tidying as the name: outer blanks are cut and inner runs
    // become one blank, giving "A long text".
    w->txtFullDesc->setPlainText(QStringLiteral("  A   long    text "));
    // OK saves and then closes the editor, so flush() must run before the test can see that w is
    // null.
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(host->refreshes, 1);
    // For a new product the list is told the code, so it can find the new row. An edited product
    // reports an empty text instead.
    EXPECT_EQ(host->texts(), std::vector<QString>{QStringLiteral("NEW-1")});
    const QString code = QStringLiteral("NEW-1");
    EXPECT_EQ(column(code, "Product_Name").toString(), QStringLiteral("Test product NEW-1"));
    EXPECT_EQ(column(code, "Product_Desc").toString(), QStringLiteral("A long text"));
    EXPECT_EQ(column(code, "Status").toInt(), 1);
    EXPECT_EQ(column(code, "Language_Id").toInt(), 1);
    EXPECT_EQ(column(code, "Issue_Unit_Id").toInt(), 1);
    EXPECT_EQ(column(code, "For_Sale").toInt(), 1);
    EXPECT_EQ(column(code, "For_Purchase").toInt(), 1);
    EXPECT_TRUE(column(code, "PO_Currency").isNull()) << "a currency without a price is stored empty";
    EXPECT_EQ(column(code, "Unit_Weight").toDouble(), 0.0) << "goods with the weight switch on";
    EXPECT_FALSE(column(code, "Unit_Weight").isNull());
    EXPECT_EQ(column(code, "Available_Date").toDateTime().date(), modDatabase::GetServerDateTime().date());
    EXPECT_EQ(column(code, "Project").toString(), QStringLiteral("SCHUL26"));
}

TEST_P(ProductEditorTest, APurchasePriceWithoutCurrencyTakesTheCompanyCurrency)
{
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("NEW-2"), 7);
    // The Add editor starts with EUR, so the currency has to be cleared to reach the case. The
    // price of 12.5 then brings the company's currency back at the save.
    choose(w->zqddPurchaseCurrency, QVariant());
    w->zqnoPurchasePrice->setValue(12.5);
    EXPECT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
    // Trimmed so that blanks from a fixed-width column on one of the backends do not matter.
    EXPECT_EQ(column(QStringLiteral("NEW-2"), "PO_Currency").toString().trimmed(), QStringLiteral("EUR"));
    EXPECT_EQ(column(QStringLiteral("NEW-2"), "PO_Unit_Price").toDouble(), 12.5);
    EXPECT_TRUE(column(QStringLiteral("NEW-2"), "Unit_Weight").isNull()) << "a service has no weight";
}

TEST_P(ProductEditorTest, WithoutRight13ThePurchaseFieldsKeepTheirStoredValues)
{
    addProduct(QStringLiteral("PO-1"));
    // The right is withdrawn before the editor opens, so the two controls are locked from the
    // start. The next test covers a right that goes later.
    setRight("MAINTAIN_PO_PRICES", 0);
    ASSERT_NE(open(QStringLiteral("PO-1")), nullptr);
    EXPECT_FALSE(editable(w->zqnoPurchasePrice));
    EXPECT_FALSE(editable(w->zqddPurchaseCurrency));
    // Changed by mistake: the save writes the stored values.
    w->zqnoPurchasePrice->setValue(99);
    w->zqddPurchaseCurrency->setBoundValue(QVariant());
    w->txtShortDesc->setText(QStringLiteral("Renamed"));
    EXPECT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
    // The new name proves that the save did write the row. The unchanged 2.5 and EUR below are
    // therefore the result of the protection and not of a skipped save.
    EXPECT_EQ(column(QStringLiteral("PO-1"), "Product_Name").toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(column(QStringLiteral("PO-1"), "PO_Unit_Price").toDouble(), 2.5);
    EXPECT_EQ(column(QStringLiteral("PO-1"), "PO_Currency").toString().trimmed(), QStringLiteral("EUR"));
}

// The rights are read once a save, and again when a question let other
// events run before the write: a right revoked between two saves or while
// the withdrawal question is open is honoured by the write.
TEST_P(ProductEditorTest, ARightRevokedBeforeTheWriteIsHonoured)
{
    // In the first round a save with the right writes 7, the right goes, and a second save with 9
    // must leave 7. In the second round the right goes while the stock question is open, and the
    // 2.5 from addProduct must stay.
    struct Case {
        const char* name;
        bool duringQuestion;
    };
    int n = 0;
    for (const Case& c : {Case{"between two saves", false}, Case{"while the question is open", true}}) {
        SCOPED_TRACE(c.name);
        const QString code = QStringLiteral("RV-%1").arg(++n);
        addProduct(code);
        putInStock(code, 3);
        // The previous round ended with the right withdrawn, so it is granted again before the
        // next editor opens. The hook is emptied for the same reason.
        setRight("MAINTAIN_PO_PRICES", 1);
        answers.asked.clear();
        answers.onAsk = {};
        ASSERT_NE(open(code), nullptr);
        if (!c.duringQuestion) {
            w->zqnoPurchasePrice->setValue(7);
            ASSERT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
            EXPECT_EQ(column(code, "PO_Unit_Price").toDouble(), 7.0);
            setRight("MAINTAIN_PO_PRICES", 0);
        } else {
            // Withdrawn from sale: the stock question comes before the write.
            w->zqchkForSale->setValue(0);
            answers.answers = {Answer::Yes};
            // Runs inside the message box call, between the checks of the save and its write. That
            // is the moment at which a right read earlier would be out of date.
            answers.onAsk = [this](const MessageRoutine::Request&) { setRight("MAINTAIN_PO_PRICES", 0); };
        }
        // Read after the first save and before the next entry, so it is 7 in the first round and
        // 2.5 in the second.
        const double stored = column(code, "PO_Unit_Price").toDouble();
        w->zqnoPurchasePrice->setValue(9);
        w->txtShortDesc->setText(QStringLiteral("Renamed ") + code);
        EXPECT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
        EXPECT_EQ(answers.asked.size(), c.duringQuestion ? 1u : 0u);
        EXPECT_EQ(column(code, "Product_Name").toString(), QStringLiteral("Renamed ") + code);
        EXPECT_EQ(column(code, "PO_Unit_Price").toDouble(), stored) << "written without the right";
        EXPECT_EQ(column(code, "For_Sale").toInt(), c.duringQuestion ? 0 : 1);
        answers.onAsk = {};
        delete w.data();
        flush();
    }
}

TEST_P(ProductEditorTest, AForcedSaveWithoutRight11IsRefused)
{
    addProduct(QStringLiteral("R11-1"));
    ASSERT_NE(open(QStringLiteral("R11-1")), nullptr);
    // Withdrawn after the editor was opened in Edit mode, so its fields and OK button still belong
    // to a user who may save. The save itself has to notice the loss of the right.
    setRight("MAINTAIN_PRODUCTS", 0);
    w->txtShortDesc->setText(QStringLiteral("Renamed"));
    EXPECT_FALSE(w->SaveProduct());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update"))) << lastPrompt().toStdString();
    EXPECT_EQ(column(QStringLiteral("R11-1"), "Product_Name").toString(), QStringLiteral("Test R11-1"));
}

// --- the project rules ---------------------------------------------------------------------------

TEST_P(ProductEditorTest, ProjectRuleTwoTakesTheProjectFromTheCode)
{
    // Under rule 2 the project's code is the product code with a leading 0: product AB12 belongs
    // to project 0AB12. The project is inserted before the editor opens, so that its list can
    // offer it.
    db().insertRow(QStringLiteral("QLAView.Project_Master"), {{QStringLiteral("Company_Number"), QStringLiteral("001")},
                                                               {QStringLiteral("Project_Code"), QStringLiteral("0AB12")},
                                                               {QStringLiteral("Project_Title"), QStringLiteral("Project AB12")}});
    setProjectRule(2);
    ASSERT_NE(open(), nullptr);
    choose(w->zqddGroup, 1);
    w->ldxProdCode->setText(QStringLiteral("AB13"));
    // The return value follows the Validate convention: true cancels the move, and the focus stays
    // in the field. The later false lets the user go on.
    EXPECT_TRUE(w->LDXProdCode_Validate()) << "no project 0AB13: the focus stays";
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("There is no QLA Project for this code.")});
    EXPECT_TRUE(modDatabase::IsNull(w->zqddProject->BoundValue()));
    answers.asked.clear();
    w->ldxProdCode->setText(QStringLiteral("AB12"));
    EXPECT_FALSE(w->LDXProdCode_Validate());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(w->zqddProject->BoundValue().toString(), QStringLiteral("0AB12"));
    // The name box was empty, and the validation filled it with the project's title. Together with
    // the group this makes the product complete enough to save.
    EXPECT_EQ(w->txtShortDesc->text(), QStringLiteral("Project AB12"));
    EXPECT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
    EXPECT_EQ(column(QStringLiteral("AB12"), "Project").toString(), QStringLiteral("0AB12"));
}

TEST_P(ProductEditorTest, SaveRunsTheValidationOfTheFocusedCode)
{
    setProjectRule(2);
    ASSERT_NE(open(), nullptr);
    choose(w->zqddGroup, 1);
    w->ldxProdCode->setText(QStringLiteral("XY99"));
    w->txtShortDesc->setText(QStringLiteral("Name"));
    // With the focus still in the code box its validation has not run yet, as when OK is triggered
    // from the keyboard. The save must run it first, or XY99 would get past the project check.
    w->ldxProdCode->setFocus();
    EXPECT_FALSE(w->SaveProduct());
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("There is no QLA Project for this code.")});
    EXPECT_EQ(products(QStringLiteral("XY99")), 0);
}

// --- OK, Cancel and closing -----------------------------------------------------------------------

TEST_P(ProductEditorTest, OKWithoutAChangeClosesWithoutSaving)
{
    addProduct(QStringLiteral("NC-1"));
    // Kept for comparison: the stored name must be the same after an OK that found nothing to
    // save.
    const QVariant before = column(QStringLiteral("NC-1"), "Product_Name");
    ASSERT_NE(open(QStringLiteral("NC-1")), nullptr);
    EXPECT_FALSE(w->HasChanges()) << changedFields().join(u',').toStdString();
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    // No reload of the list: nothing was written, so the rows it shows are still right.
    EXPECT_EQ(host->refreshes, 0);
    EXPECT_EQ(host->texts(), std::vector<QString>{QString()});
    EXPECT_EQ(column(QStringLiteral("NC-1"), "Product_Name"), before);
}

TEST_P(ProductEditorTest, EditSavesTheChangedRowAndReportsNoNewCode)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-80")), nullptr);
    // A project is chosen along with the new name, so that the edited row meets rule 1 whatever
    // project was stored before.
    choose(w->zqddProject, QStringLiteral("MESSE26"));
    w->txtShortDesc->setText(QStringLiteral("Copy Paper A4 80 g"));
    EXPECT_TRUE(w->HasChanges());
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(host->refreshes, 1);
    EXPECT_EQ(host->texts(), std::vector<QString>{QString()});
    EXPECT_EQ(column(QStringLiteral("PAP-A4-80"), "Product_Name").toString(), QStringLiteral("Copy Paper A4 80 g"));
    // Fetched without the forced reread, so this is the cached set itself. The filter picks the
    // one product, and its new name shows that the save went through the shared rows.
    ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Products"));
    cached->setFilter(QStringLiteral("Product_Code = 'PAP-A4-80'"));
    ASSERT_EQ(cached->RecordCount(), 1);
    EXPECT_EQ(cached->Fields(QStringLiteral("Product_Name")).Value().toString(), QStringLiteral("Copy Paper A4 80 g"))
        << "the cache shares the saved row";
}

// A second editor re-reads the shared product rows at its opening: the first
// editor's pending row (a new one, or one whose save was rolled back) stays
// its current row, and both editors save afterwards.
TEST_P(ProductEditorTest, ASecondEditorLeavesTheFirstEditorsPendingRowInPlace)
{
    // Each case opens a first editor with an unsaved row, opens a second beside it, then saves the
    // first and afterwards the second. firstSaveFailsOnce puts a rolled back save in between,
    // after which the first row is pending again.
    struct Case {
        const char* name;
        QString firstCode; // empty: a new product
        bool firstSaveFailsOnce;
        QString secondCode; // empty: a new product
    };
    const Case cases[] = {
        {"add, then an add", QString(), false, QString()},
        {"add, then an edit", QString(), false, QStringLiteral("TWO-F")},
        {"edit, then an add", QStringLiteral("TWO-E"), false, QString()},
        {"add rolled back, then an add", QString(), true, QString()},
        {"edit rolled back, then an edit", QStringLiteral("TWO-E"), true, QStringLiteral("TWO-F")},
    };
    addProduct(QStringLiteral("TWO-E"));
    addProduct(QStringLiteral("TWO-F"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // New products get a code of the round, such as TWO-A1 and TWO-B1, since the cases share
        // one database. Edited ones reuse TWO-E and TWO-F, and the names "First 1" and "Second 1"
        // tell which round wrote last.
        const QString firstCode = c.firstCode.isEmpty() ? QStringLiteral("TWO-A%1").arg(n) : c.firstCode;
        const QString secondCode = c.secondCode.isEmpty() ? QStringLiteral("TWO-B%1").arg(n) : c.secondCode;
        const QString firstName = QStringLiteral("First %1").arg(n), secondName = QStringLiteral("Second %1").arg(n);
        answers.asked.clear();
        // Emptied in each round because the host's whole list of closing texts is compared below.
        host->hidden.clear();
        // Held separately because the second open() overwrites w. As a QPointer it also shows when
        // the first editor has closed.
        QPointer<frmProductsPopup> first = open(c.firstCode);
        ASSERT_NE(first, nullptr);
        if (c.firstCode.isEmpty())
            fill(firstCode);
        w->txtShortDesc->setText(firstName);
        if (c.firstSaveFailsOnce) {
            // Throwing just before the commit is the latest possible failure: the row has been
            // sent and everything must be taken back. The hook is removed right after, so that the
            // later OK succeeds.
            w->SetTransactionHook([](clsTransactionGuard::Step step) {
                if (step == clsTransactionGuard::BeforeCommit)
                    throw LdxError(-2147467259, QStringLiteral("test"), QStringLiteral("commit refused"));
            });
            EXPECT_FALSE(w->SaveProduct());
            w->SetTransactionHook({});
            ASSERT_EQ(answers.asked.size(), 1u);
            answers.asked.clear();
        }

        // A list of its own for the second editor, so each list's closing text can be checked
        // separately. It is destroyed at the end of the round, and the second editor must be gone
        // by then.
        ProductListHost otherList;
        QPointer<frmProductsPopup> second = open(c.secondCode, false, &otherList);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->CurrentMode(), c.secondCode.isEmpty() ? frmProductsPopup::AddMode : frmProductsPopup::EditMode);

        // OK saves the editor's product, closes it and tells its list.
        const auto saveWithOK = [&](QPointer<frmProductsPopup>& editor, const QString& code, const QString& name) {
            // The editor comes in by reference to the test's own QPointer, so the isNull() check
            // sees the real pointer turn null after the deletion.
            editor->cmdOK_Click();
            flush();
            EXPECT_TRUE(editor.isNull()) << lastPrompt().toStdString();
            EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
            EXPECT_EQ(products(code), 1);
            EXPECT_EQ(column(code, "Product_Name").toString(), name);
        };
        // fill() and the other helpers work on w, so it has to point at the editor whose turn it
        // is. The first editor is saved while the second is still open on the same shared rows.
        w = first;
        EXPECT_TRUE(first->HasChanges());
        saveWithOK(first, firstCode, firstName);
        EXPECT_EQ(host->texts(), std::vector<QString>{c.firstCode.isEmpty() ? firstCode : QString()});

        w = second;
        ASSERT_FALSE(second.isNull());
        if (c.secondCode.isEmpty())
            fill(secondCode);
        second->txtShortDesc->setText(secondName);
        saveWithOK(second, secondCode, secondName);
        EXPECT_EQ(column(firstCode, "Product_Name").toString(), firstName) << "the second save leaves the first row";
        EXPECT_EQ(otherList.texts(), std::vector<QString>{c.secondCode.isEmpty() ? secondCode : QString()});
        // Both pointers are null when the round went well and the deletes do nothing. After a
        // failed check they remove the leftover editors before otherList goes out of scope.
        delete second.data();
        delete first.data();
        ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Products"));
        // This filter shows rows that were changed but not yet written. After both saves there
        // must be none, since another editor on the shared rows could otherwise pick them up.
        cached->setFilter(int(ado::adFilterPendingRecords));
        EXPECT_EQ(cached->RecordCount(), 0) << "nothing left pending in the shared rows";
    }
}

TEST_P(ProductEditorTest, CloseBoxYesWithAFailingSaveStaysOpenAndKeepsTheEntries)
{
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("FAIL-1"));
    w->SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeCommit)
            throw LdxError(-2147467259, QStringLiteral("test"), QStringLiteral("commit refused"));
    });
    // The Yes answers the question whether to save. The message about the failed commit comes
    // second and offers no choice that the test has to script.
    answers.answers = {Answer::Yes};
    w->close();
    flush();
    ASSERT_FALSE(w.isNull()) << "a failed save keeps the window";
    ASSERT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(answers.asked[0].prompt, QStringLiteral("Do you want to save these changes?"));
    EXPECT_TRUE(answers.asked[1].prompt.contains(QStringLiteral("commit refused"))) << answers.asked[1].prompt.toStdString();
    EXPECT_FALSE(transactionOpen());
    EXPECT_EQ(products(QStringLiteral("FAIL-1")), 0);
    // The entries must survive the rollback, so that the user can correct the cause and press OK
    // again without typing anything twice.
    EXPECT_EQ(w->ldxProdCode->Text(), QStringLiteral("FAIL-1"));
    EXPECT_EQ(w->txtShortDesc->text(), QStringLiteral("Test product FAIL-1"));
    EXPECT_TRUE(host->hidden.empty());
    EXPECT_EQ(host->refreshes, 0);
    // The retry writes the row once.
    w->SetTransactionHook({});
    answers.asked.clear();
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(w.isNull()) << lastPrompt().toStdString();
    // Exactly one row: the failed attempt left nothing behind, and the retry inserted the product
    // once and not a second time.
    EXPECT_EQ(products(QStringLiteral("FAIL-1")), 1);
    EXPECT_EQ(host->texts(), std::vector<QString>{QStringLiteral("FAIL-1")});
}

TEST_P(ProductEditorTest, ARaisedErrorOfTheSaveRollsBackAndIsReported)
{
    addProduct(QStringLiteral("RAISE-1"));
    ASSERT_NE(open(QStringLiteral("RAISE-1")), nullptr);
    w->txtShortDesc->setText(QStringLiteral("Renamed"));
    // Raises in the save itself, earlier than the commit hook of the test before. The outcome must
    // be the same: no open transaction, one message, and the entries still in the form.
    w->SetBeforeSaveHook([] { throw LdxError(5, QStringLiteral("test"), QStringLiteral("save raised")); });
    EXPECT_FALSE(w->SaveProduct());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("Unable to update"))) << lastPrompt().toStdString();
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("save raised")));
    EXPECT_FALSE(transactionOpen());
    EXPECT_EQ(w->txtShortDesc->text(), QStringLiteral("Renamed"));
    // The editor must still count as changed. If the failed save had marked the row as written,
    // the next OK would close without saving and lose the new name.
    EXPECT_TRUE(w->HasChanges());
}

TEST_P(ProductEditorTest, CloseBoxAnswersNoAndCancel)
{
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("ASK-1"));
    // Two closes of the same editor: Cancel keeps it open with its entries, and No then closes it
    // and drops them.
    answers.answers = {Answer::Cancel};
    w->close();
    flush();
    ASSERT_FALSE(w.isNull());
    answers.answers = {Answer::No};
    w->close();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(products(QStringLiteral("ASK-1")), 0);
    EXPECT_EQ(host->texts(), std::vector<QString>{QString()});
    ado::RecordsetPtr cached = modGetRS::GetRS(QStringLiteral("Products"));
    // The abandoned new product had already been added to the shared rows. It must be taken out
    // there, or it could be written along with a later save.
    cached->setFilter(int(ado::adFilterPendingRecords));
    EXPECT_EQ(cached->RecordCount(), 0) << "nothing left pending in the shared rows";
}

TEST_P(ProductEditorTest, CancelOfAChangedEditorAsks)
{
    addProduct(QStringLiteral("CAN-1"));
    ASSERT_NE(open(QStringLiteral("CAN-1")), nullptr);
    w->txtShortDesc->setText(QStringLiteral("Changed"));
    // The button's question is the reverse of the one from the close box: it asks whether to
    // discard. No therefore keeps the editor open, and Yes closes it without saving.
    answers.answers = {Answer::No};
    w->cmdCancel_Click();
    flush();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Are you sure you want to cancel these changes?")});
    answers.answers = {Answer::Yes};
    w->cmdCancel_Click();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(column(QStringLiteral("CAN-1"), "Product_Name").toString(), QStringLiteral("Test CAN-1"));
}

TEST_P(ProductEditorTest, ProductEditorScreenshot)
{
    // One backend is enough, since all of them would write the same picture file.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    ASSERT_NE(open(QStringLiteral("PAP-A4-80")), nullptr);
    QApplication::processEvents();
    // The helper returns an error text, so an empty string means that the picture was saved.
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, QStringLiteral("products/product-editor.png")), QString());
}

LDX_INSTANTIATE_ON_BACKENDS(ProductEditorTest);

// Hostile text typed into every free text box of an edited and of a new
// product: the row holds it as typed (cut to the columns' widths), the
// reopened editor shows it, and the product's other columns stay.
class ProductHostileTexts : public ProductEditorFixture<std::tuple<Backend, ldxtest::HostileText>> {};

TEST_P(ProductHostileTexts, EveryTextBoxStoresTheTypedText)
{
    const ldxtest::HostileText& c = std::get<1>(GetParam());
    // One row for each free text box: how to reach it, the column it is stored in and the width
    // the text is cut to. The function pointer is used because the boxes are members of an editor
    // that does not exist yet.
    struct Box {
        QWidget* (*box)(frmProductsPopup&);
        const char* column;
        int limit; // 0: a memo without one
        bool upper = false; // the box writes capitals
    };
    const Box boxes[] = {
        {[](frmProductsPopup& f) -> QWidget* { return f.txtShortDesc; }, "Product_Name", 50},
        {[](frmProductsPopup& f) -> QWidget* { return f.txtFullDesc; }, "Product_Desc", 0},
        {[](frmProductsPopup& f) -> QWidget* { return f.txtAddInfo; }, "Product_Add_Desc", 0},
        {[](frmProductsPopup& f) -> QWidget* { return f.txtSize; }, "Unit_Size", 20},
        {[](frmProductsPopup& f) -> QWidget* { return f.txtOrigRef; }, "Orig_Ref", 20, true},
    };
    auto expected = [&](const Box& b) {
        // Turning text into capitals can lengthen it, for example "ß" becomes "SS". The result is
        // therefore cut to the limit a second time.
        return b.upper ? c.Stored(b.limit).toUpper().left(b.limit) : c.Stored(b.limit);
    };
    auto textIn = [&](const Box& b) {
        // The boxes are of two kinds with different ways to read the text. Whatever is not a memo
        // is taken to be a line edit, which holds for the five boxes above.
        QWidget* box = b.box(*w);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            return memo->toPlainText();
        return qobject_cast<QLineEdit*>(box)->text();
    };
    const char* kept[] = {"Product_Group_Id", "Status", "Issue_Unit_Id", "For_Sale", "For_Purchase", "Language_Id",
                          "Commodity_Code", "Unit_Weight"};
    auto rest = [&](const QString& code) {
        // A snapshot of what the hostile text must not touch: the number of products, the columns
        // without free text, and the name of a neighbouring product. A statement broken by the
        // text would be likely to show in one of them.
        QStringList out{db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table("Products"))).toString()};
        for (const char* k : kept)
            out << column(code, k).toString();
        out << column(QStringLiteral("PAP-A4-100"), "Product_Name").toString();
        return out;
    };
    for (const QString& code : {QStringLiteral("PAP-A4-80"), QStringLiteral("HOSTILE-1")}) {
        SCOPED_TRACE(code.toStdString());
        const bool adding = code != QStringLiteral("PAP-A4-80");
        // When a product is added there is no row of its own to compare yet, so the snapshot
        // watches PAP-A4-80 instead. The one difference allowed is the product count, which is
        // raised by one here.
        QStringList before = rest(adding ? QStringLiteral("PAP-A4-80") : code);
        if (adding)
            before[0] = QString::number(before[0].toInt() + 1);
        ASSERT_NE(open(adding ? QString() : code), nullptr);
        if (adding)
            fill(code);
        else
            choose(w->zqddProject, QStringLiteral("SCHUL26"));
        for (const Box& b : boxes) {
            // The text is typed into the box and read back at once, before the save. A difference
            // at this point comes from the box and not from the database.
            ldxtest::TypeHostile(b.box(*w), c.For(b.limit));
            EXPECT_EQ(textIn(b), expected(b)) << b.column;
        }
        w->cmdOK_Click();
        flush();
        ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
        EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
        for (const Box& b : boxes)
            EXPECT_EQ(column(code, b.column).toString(), expected(b)) << b.column;
        EXPECT_EQ(rest(adding ? QStringLiteral("PAP-A4-80") : code), before) << "nothing else changes";
        // Without this the reopened editor could show the text from memory. With an empty cache it
        // has to come from the table.
        modGetRS::ClearRecordsetCache();
        ASSERT_NE(open(code), nullptr);
        for (const Box& b : boxes)
            EXPECT_EQ(textIn(b), expected(b)) << b.column;
        // A text that changed on its way from the table into a box would count as an edit here,
        // although nobody touched the form.
        EXPECT_FALSE(w->HasChanges());
        delete w.data();
    }
}

LDX_INSTANTIATE_HOSTILE(ProductHostileTexts);

// --- the price rows ------------------------------------------------------------------------
// Demo product PAP-A4-100: bands A-D of company 001, each with a started
// price from 1 Jan 2026 and a future one from 1 Jan 2027 (the rows come by
// band, latest start first, then the blank row).

class ProductPricesTest : public ProductEditorTest {
protected:
    // The base fixture must run first, because the update needs the session's database. Nothing is
    // open yet, so the editor will load the product with its project.
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        // Project rule 1: a product without project cannot be saved.
        db().exec(QStringLiteral("UPDATE %1 SET Project = 'SCHUL26' WHERE Company = '001' AND Product_Code = 'PAP-A4-100'")
                      .arg(table("Products")));
    }
    void TearDown() override
    {
        // The opener is set for the whole process and may hold references to local variables of
        // the export test. It is removed before anything else is taken down.
        SetWorkbookOpener({});
        ProductEditorTest::TearDown();
    }
    FlexGrid& grid() { return *w->fgData; }
    // Columns are looked up by key, because their positions depend on the state of the editor: the
    // row-mark column, for example, is missing when prices cannot be edited.
    int col(const char* key) { return grid().colIndex(QLatin1String(key)); }
    // In an editor that allows prices this is the blank row. Once a new price is entered a further
    // blank row follows, so the entry is then found at lastRow() - 1.
    int lastRow() { return grid().rows() - 1; }
    // The text as displayed, with format and rounding. textMatrix gives the cell's own value,
    // which may have more digits.
    QString shown(int row, const char* key) { return grid().textDisplay(row, col(key)); }
    // A new price typed into the blank row as the grid writes cells.
    void enterPrice(const QString& band, const QDateTime& start, const QString& price)
    {
        // Remembered before the first cell is written, since entering a value can add a further
        // blank row and lastRow() would then point one too far.
        const int row = lastRow();
        if (!band.isEmpty())
            grid().setTextMatrix(row, col("Price_Band"), band);
        grid().setTextMatrix(row, col("Start_Date"), start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        grid().setTextMatrix(row, col("Price"), price);
        w->RefreshPriceRowMarks();
    }
    // Finds a price by band and start year, because row numbers shift when prices are added or
    // deleted. The band must match in case, the first match from the top wins, and -1 means there
    // is none.
    int rowOf(const QString& band, int year)
    {
        for (int r = grid().fixedRows(); r < grid().rows(); ++r) {
            // Reads the row as the editor's own rules read it. The blank row has no valid start
            // and is passed over.
            const PriceRow p = w->PriceRowAt(r);
            if (p.band == band && p.start.isValid() && p.start.date().year() == year)
                return r;
        }
        return -1;
    }
    // Takes the whole year from 1 January up to but not including the next, because starts carry
    // different times, such as 00:00:00 or 00:00:01. Null can mean an empty price or no such row;
    // priceRows() tells which.
    QVariant storedPrice(const QString& code, const QString& band, int year)
    {
        return db().scalar(QStringLiteral("SELECT Price FROM %1 WHERE Company = '001' AND Product_Code = ? AND Price_Band = ? "
                                          "AND Start_Date >= ? AND Start_Date < ?")
                               .arg(table("Product_Prices")),
                           {code, band, QDateTime(QDate(year, 1, 1), QTime(0, 0)), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))});
    }
    qlonglong priceRows(const QString& code)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Product_Code = ?").arg(table("Product_Prices")),
                           {code})
            .toLongLong();
    }
    // Replaces all bands of the company and rereads the cached ones. Call it before open(),
    // because the editor's columns and its band list depend on it.
    void setBands(const std::vector<std::pair<QString, QString>>& bands)
    {
        db().exec(QStringLiteral("DELETE FROM %1 WHERE Company = '001'").arg(table("Product_Price_Bands")));
        for (const auto& [code, name] : bands)
            db().insertRow(QStringLiteral("KVN.Product_Price_Bands"), {{QStringLiteral("Company"), QStringLiteral("001")},
                                                                       {QStringLiteral("Price_Band"), code},
                                                                       {QStringLiteral("Band_Name"), name}});
        modGetRS::GetRS(QStringLiteral("Product_Price_Bands"), true);
    }
    // Stores a price with both stamps, so the editor reads it as a saved row. Rows that should
    // count as new although they come from the table are inserted without the stamps in the tests
    // concerned.
    void addPrice(const QString& code, const QString& band, const QDateTime& start, double price)
    {
        db().insertRow(QStringLiteral("KVN.Product_Prices"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("Price_Band"), band}, {QStringLiteral("Start_Date"), start},
                        {QStringLiteral("Price"), price}, {QStringLiteral("UPDATED_BY"), 1},
                        {QStringLiteral("UPDATED_AT"), QDateTime(QDate(2026, 1, 1), QTime(9, 0))}});
    }
    // Every row as the rules read it.
    std::vector<QString> rowTexts()
    {
        // Gives a text for each row, such as "B|2027-03-01T00:00:01|8.25|N|1": band, start, price,
        // S for saved or N for new, and the row mark. Two such lists compared show whether a
        // rollback or a click changed anything.
        std::vector<QString> out;
        for (int r = grid().fixedRows(); r < grid().rows(); ++r) {
            const PriceRow p = w->PriceRowAt(r);
            out.push_back(p.band + u'|' + p.start.toString(Qt::ISODate) + u'|'
                          + (p.price.isNull() || !p.price.isValid() ? QStringLiteral("null") : p.price.value<Money>().toString(2))
                          + u'|' + (p.saved ? u'S' : u'N') + u'|' + grid().rowData(r).toString());
        }
        return out;
    }
    // Uses the date format of the running session, so the expected texts fit whatever format is
    // set there.
    QString dateText(const QDate& day) { return TDBDate::FormatDate(day, GetSharedPublic()->GetShortDateFormat()); }
};

TEST_P(ProductPricesTest, TheGridShowsTheRowsWithMarksCaptionsAndTheBlankRow)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    ASSERT_TRUE(w->PricesEditable());
    // Two heading rows, four bands with two prices each, and the blank row make 11. The count at
    // load below is 9, since it leaves out the headings.
    EXPECT_EQ(grid().rows(), 2 + 8 + 1);
    EXPECT_EQ(w->PriceRowsAtLoad(), 9);
    EXPECT_EQ(grid().fixedCols(), 1) << "the row-mark column";
    EXPECT_EQ(grid().textMatrix(0, col("Price_Band")), QStringLiteral("Sales Price Band"));
    EXPECT_EQ(grid().textMatrix(1, col("Price_Band")), QStringLiteral("Code"));
    EXPECT_EQ(grid().textMatrix(1, col("Band_Name")), QStringLiteral("Description"));
    EXPECT_EQ(grid().textMatrix(0, col("Start_Date")), QStringLiteral("Effective From"));
    EXPECT_EQ(grid().textMatrix(1, col("Price")), QStringLiteral("Sales Price"));
    EXPECT_TRUE(grid().colHidden(col("UPDATED_BY")));
    EXPECT_TRUE(grid().colHidden(col("Product_Code")));
    const int future = rowOf(QStringLiteral("A"), 2027), started = rowOf(QStringLiteral("A"), 2026);
    // Row 2 is the first below the headings. Band A comes first and its later start before its
    // earlier one, so 2027 is at 2 and 2026 at 3.
    ASSERT_EQ(future, 2);
    ASSERT_EQ(started, 3);
    EXPECT_EQ(shown(future, "Band_Name"), QStringLiteral("Retail"));
    EXPECT_EQ(shown(future, "Price"), QStringLiteral("9.73"));
    EXPECT_EQ(shown(started, "Start_Date"), dateText(QDate(2026, 1, 1)) + QStringLiteral(" 00:00"));
    // The row marks used in these tests: 1 is a price that can be deleted, 2 is one that has
    // started, and 0 is the blank row.
    EXPECT_EQ(grid().rowData(future).toInt(), 1);
    EXPECT_EQ(grid().rowData(started).toInt(), 2);
    EXPECT_EQ(grid().rowData(lastRow()).toInt(), 0);
    const QColor readOnly = modGraphics::ToQColor(modGraphics::GetColourReadOnly());
    // The colour must agree with the editing rules: a started price is shown as read-only
    // throughout, while a future one keeps its price cell open but not its start date.
    EXPECT_EQ(grid().cell(FlexGrid::CellBackColor, started, col("Price")).value<QColor>(), readOnly);
    EXPECT_NE(grid().cell(FlexGrid::CellBackColor, future, col("Price")).value<QColor>(), readOnly);
    EXPECT_EQ(grid().cell(FlexGrid::CellBackColor, future, col("Start_Date")).value<QColor>(), readOnly);
    // Editable cells: the future price, every cell of the blank row but the name.
    EXPECT_TRUE(w->IsPriceCellEditable(col("Price"), future));
    EXPECT_FALSE(w->IsPriceCellEditable(col("Start_Date"), future));
    EXPECT_FALSE(w->IsPriceCellEditable(col("Price"), started));
    EXPECT_TRUE(w->IsPriceCellEditable(col("Price_Band"), lastRow()));
    EXPECT_FALSE(w->IsPriceCellEditable(col("Band_Name"), lastRow()));
    EXPECT_FALSE(w->IsPriceCellEditable(0, future));
    EXPECT_TRUE(w->cmdAddPrice->isVisible());
    EXPECT_TRUE(w->cmdAddPrice->isEnabled());
    EXPECT_FALSE(w->HasChanges());
}

TEST_P(ProductPricesTest, ANewProductsPricesAreStoredUnderItsTypedCode)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(grid().rows(), 3) << "only the blank row";
    fill(QStringLiteral("NEWP-1"));
    // The start one second after midnight is the form the calendar gives to a day other than the
    // load day.
    enterPrice(QStringLiteral("C"), QDateTime(QDate(2027, 2, 1), QTime(0, 0, 1)), QStringLiteral("5.5"));
    EXPECT_EQ(grid().rows(), 4) << "a further blank row";
    EXPECT_EQ(grid().rowData(2).toInt(), 1);
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    EXPECT_EQ(priceRows(QStringLiteral("NEWP-1")), 1);
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("NEWP-1"), QStringLiteral("C"), 2027).toDouble(), 5.5);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT UPDATED_BY FROM %1 WHERE Product_Code = ?").arg(table("Product_Prices")),
                          {QStringLiteral("NEWP-1")})
                  .toInt(),
              ADM);
    // The price rows exist in the grid before the product is stored. None of them may be written
    // under an empty product code.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TRIM(Product_Code) = ''").arg(table("Product_Prices")))
                  .toLongLong(),
              0);
}

// In an existing product the rows without a stamp take one, a row read
// without a stamp too; a load-day start becomes the time of the save; the
// saved rows keep theirs.
TEST_P(ProductPricesTest, TheSaveStampsTheRowsWithoutAStamp)
{
    const QString code = QStringLiteral("PAP-A4-100");
    // Inserted without UPDATED_BY and UPDATED_AT, so the editor reads a row from the table that
    // has no stamp yet.
    db().insertRow(QStringLiteral("KVN.Product_Prices"),
                   {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                    {QStringLiteral("Price_Band"), QStringLiteral("D")},
                    {QStringLiteral("Start_Date"), QDateTime(QDate(2027, 6, 1), QTime(0, 0, 1))},
                    {QStringLiteral("Price"), 4.0}});
    // The stamps and start of the band's rows on a day.
    const auto stored = [&](const char* band, const QDate& day) {
        // The range covers one day, whatever the time of the start, and the count check makes sure
        // that the three values read after it come from a single row.
        const QString where = QStringLiteral(" FROM %1 WHERE Company = '001' AND Product_Code = ? AND Price_Band = ? AND Start_Date >= ? "
                                             "AND Start_Date < ?")
                                  .arg(table("Product_Prices"));
        const QVariantList values{code, QString::fromLatin1(band), QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*)") + where, values).toLongLong(), 1);
        return std::tuple(db().scalar(QStringLiteral("SELECT UPDATED_BY") + where, values),
                          db().scalar(QStringLiteral("SELECT UPDATED_AT") + where, values).toDateTime(),
                          db().scalar(QStringLiteral("SELECT Start_Date") + where, values).toDateTime());
    };
    const auto savedBefore = stored("A", QDate(2027, 1, 1));
    ASSERT_NE(open(code), nullptr);
    // The load time is kept because a price entered with it counts as starting on the load day.
    // Its start is expected to move on to the time of the save.
    const QDateTime load = w->PriceLoadTime();
    const QDate today = load.date();
    enterPrice(QStringLiteral("B"), load, QStringLiteral("3"));
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    for (const auto& [band, day] : {std::pair("B", today), std::pair("D", QDate(2027, 6, 1))}) {
        SCOPED_TRACE(band);
        const auto [by, at, start] = stored(band, day);
        EXPECT_EQ(by.toInt(), ADM);
        EXPECT_EQ(at.date(), today);
        if (day == today) {
            // The load-day price starts at the save, not at the load.
            EXPECT_GE(start, load);
            // Start and stamp must be the same moment, so the save has to use one time for both
            // instead of asking the clock twice.
            EXPECT_EQ(start, at);
        }
    }
    EXPECT_EQ(stored("A", QDate(2027, 1, 1)), savedBefore);
}

TEST_P(ProductPricesTest, OKWithoutAChangeInsertsNothing)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    // Moving onto the blank row may put defaults into it or prepare it for entry. That alone must
    // not make the product count as changed.
    grid().select(lastRow(), col("Price"));
    EXPECT_FALSE(w->HasChanges()) << "the blank row is no change";
    w->cmdOK_Click();
    flush();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 8);
    EXPECT_EQ(host->refreshes, 0);
}

// The price rows' change test, asked after each step: an answer of no change
// holds only until the rows change again.
TEST_P(ProductPricesTest, PriceRowsChangedFollowsEveryStep)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("C"), 2027);
    // The cell's own value, not the displayed one, so that typing it back restores exactly what
    // was loaded.
    const QString stored = grid().textMatrix(future, col("Price"));
    // The steps build on each other in one editor, so their order matters: changed is the expected
    // answer after all steps up to that point.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool changed;
    };
    const std::vector<Step> steps = {
        {"as loaded", [] {}, false},
        {"asked again", [] {}, false},
        {"a future price typed", [&] { grid().setTextMatrix(future, col("Price"), QStringLiteral("10.00")); }, true},
        {"its stored price typed back", [&] { grid().setTextMatrix(future, col("Price"), stored); }, false},
        {"asked again", [] {}, false},
        {"a price entered", [&] { enterPrice(QStringLiteral("B"), QDateTime(QDate(2027, 3, 1), QTime(0, 0, 1)), QStringLiteral("8.25")); },
         true},
        {"a save whose price batch fails",
         [&] {
             // The failing batch takes the save back. The new price is still unsaved afterwards,
             // so a remembered "no change" must not survive the attempt.
             w->SetPriceBatchHook([](int) { throw LdxError(-2147217864, QStringLiteral("test"), QStringLiteral("row changed")); });
             EXPECT_FALSE(w->SaveProduct());
             w->SetPriceBatchHook({});
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(w->PriceRowsChanged(), step.changed);
    }
}

TEST_P(ProductPricesTest, DeleteEmptiesAFuturePriceAndLeavesAStartedOne)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int started = rowOf(QStringLiteral("B"), 2026), future = rowOf(QStringLiteral("B"), 2027);
    grid().select(started, col("Price"));
    // The key goes to a price that has already started. It must stay at 7.68, and the refused key
    // must not mark the product as changed.
    QTest::keyClick(&grid(), Qt::Key_Delete);
    EXPECT_EQ(shown(started, "Price"), QStringLiteral("7.68"));
    EXPECT_FALSE(w->HasChanges());
    grid().select(future, col("Price"));
    QTest::keyClick(&grid(), Qt::Key_Delete);
    // Only the price cell is emptied and the row stays in the grid; removing the whole row takes
    // Shift+Delete.
    EXPECT_EQ(shown(future, "Price"), QString());
    EXPECT_TRUE(w->HasChanges());
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    EXPECT_TRUE(storedPrice(QStringLiteral("PAP-A4-100"), QStringLiteral("B"), 2027).isNull());
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("PAP-A4-100"), QStringLiteral("B"), 2026).toDouble(), 7.68);
}

TEST_P(ProductPricesTest, ShiftDeleteAsksOnlyForARowWithTheDeleteMark)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("A"), 2027), started = rowOf(QStringLiteral("A"), 2026);
    // The started price and the blank row are tried first, while no answer is scripted, so a wrong
    // question would show up in answers.asked.
    for (int row : {started, lastRow()}) {
        grid().select(row, col("Price"));
        QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ShiftModifier);
    }
    EXPECT_TRUE(answers.asked.empty()) << "marks 2 and 0 ask nothing";
    EXPECT_EQ(grid().rows(), 11);
    grid().select(future, col("Price"));
    answers.answers = {Answer::No};
    QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(prompts(), std::vector<QString>{QStringLiteral("Are you sure you want to delete this item?")});
    EXPECT_EQ(grid().rows(), 11);
    answers.answers = {Answer::Yes};
    QTest::keyClick(&grid(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(grid().rows(), 10);
    EXPECT_EQ(rowOf(QStringLiteral("A"), 2027), -1);
    // The cursor keeps its row number. The row below has moved up into that place, so what was row
    // 3 is now row 2.
    EXPECT_EQ(grid().row(), future) << "the following row";
    EXPECT_EQ(grid().rowData(future).toInt(), 2) << "A 2026 is now first and current";
    EXPECT_TRUE(w->HasChanges());
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 7);
    EXPECT_TRUE(storedPrice(QStringLiteral("PAP-A4-100"), QStringLiteral("A"), 2027).isNull());
}

TEST_P(ProductPricesTest, AClickOnAHeaderOrAStartedPriceMovesNothing)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("C"), 2027), started = rowOf(QStringLiteral("C"), 2026);
    grid().select(future, col("Price"));
    const std::vector<QString> before = rowTexts();
    QHeaderView* header = grid().horizontalHeader();
    // A point five pixels inside the price column's heading, halfway down, so that the click lands
    // on the heading and not on the border used for resizing.
    const QPoint atPrice(header->sectionViewportPosition(col("Price")) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, atPrice);
    EXPECT_EQ(grid().row(), future);
    EXPECT_EQ(grid().col(), col("Price"));
    EXPECT_FALSE(grid().selectionModel()->isColumnSelected(col("Price"), {}));
    EXPECT_EQ(rowTexts(), before) << "not sorted";
    // The model leaves out the heading rows, so a grid row becomes a model row by taking off
    // fixedRows(): grid row 3 is model row 1.
    const QRect cell = grid().visualRect(grid().model()->index(started - grid().fixedRows(), col("Price")));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid().row(), future);
}

TEST_P(ProductPricesTest, AClickOnADeleteMarkAsks)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("D"), 2027);
    // The cursor is put on another row first, the 2027 price of band A. The click on D's mark must
    // then act on the row that was clicked and not on the current one.
    grid().select(2, col("Price"));
    // The fixed columns are drawn by a table view of their own inside the grid, so the click has
    // to go to that view's viewport and use its cell rectangle.
    auto* marks = grid().findChildren<QTableView*>().value(0);
    ASSERT_NE(marks, nullptr) << "the row marks' fixed part";
    const QRect cell = marks->visualRect(grid().model()->index(future - grid().fixedRows(), 0));
    answers.answers = {Answer::Yes};
    QTest::mouseClick(marks->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(prompts(), std::vector<QString>{QStringLiteral("Are you sure you want to delete this item?")});
    EXPECT_EQ(rowOf(QStringLiteral("D"), 2027), -1);
}

TEST_P(ProductPricesTest, TheCalendarAndTypedDatesFollowTheLoadDayRules)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const QDateTime load = w->PriceLoadTime();
    const int row = lastRow();
    grid().setTextMatrix(row, col("Price_Band"), QStringLiteral("B"));
    w->RefreshPriceRowMarks();
    // Moving into the empty start cell is what opens the calendar. The band was entered before, as
    // a user would do it from left to right.
    grid().select(row, col("Start_Date"));
    EXPECT_TRUE(w->c1dStartDate->IsDroppedDown()) << "an empty start date opens the calendar";
    EXPECT_EQ(w->PriceRowAt(row).start, load) << "with the load time";
    EXPECT_EQ(w->c1dStartDate->MinDate().toDateTime().date(), load.date());
    w->c1dStartDate->CloseUp();
    // Calls the handler with a chosen day, as if it had been clicked. A day after the load day
    // starts at 00:00:01, while the load day itself, chosen further down, keeps the time of the
    // load.
    w->c1dStartDate_CloseUp(load.date().addDays(10));
    EXPECT_EQ(w->PriceRowAt(row).start, QDateTime(load.date().addDays(10), QTime(0, 0, 1)));
    EXPECT_EQ(grid().col(), col("Price"));
    // The cell's button opens it again.
    emit grid().cellButtonClick(row, col("Start_Date"));
    EXPECT_TRUE(w->c1dStartDate->IsDroppedDown());
    w->c1dStartDate->CloseUp();
    w->c1dStartDate_CloseUp(load.date());
    EXPECT_EQ(w->PriceRowAt(row).start, QDateTime(load.date(), load.time()));
    // Typed: in the shown format, never before the load day.
    grid().select(row, col("Start_Date"));
    grid().setEditable(1);
    grid().editCell();
    ASSERT_TRUE(grid().isEditing());
    EXPECT_EQ(grid().editText(), dateText(load.date()));
    // One day too early: finishEditing() returns false and the editor stays open, so the next text
    // can be typed straight away.
    grid().setEditText(dateText(load.date().addDays(-1)));
    EXPECT_FALSE(grid().finishEditing());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Effective From beyond acceptable range."));
    // There is no 31 February, so the text is refused as invalid before the range of dates comes
    // into play.
    grid().setEditText(QStringLiteral("31/02/27"));
    EXPECT_FALSE(grid().finishEditing());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Effective From is invalid."));
    grid().setEditText(dateText(QDate(2027, 4, 2)));
    EXPECT_TRUE(grid().finishEditing());
    EXPECT_EQ(w->PriceRowAt(row).start, QDateTime(QDate(2027, 4, 2), QTime(0, 0, 1)));
}

// Keys go where the user's keys go: to the focused widget (the grid, then its editor).
static void typeKeys(QWidget& fallback, const QString& text)
{
    for (const QChar ch : text) {
        // Asked again for each character, because the first key opens the cell's editor and the
        // focus moves there. With the grid as a fixed target the remaining keys would miss the
        // editor.
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : &fallback, ch.toLatin1());
    }
}

static void pressKey(QWidget& fallback, Qt::Key key)
{
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : &fallback, key);
}

TEST_P(ProductPricesTest, TypingOverAPriceKeepsTheFirstKey)
{
    // typed is what the editor must contain, shown is the cell after Enter with two decimals, so
    // "7" becomes "7.00". The cases work on the same cell one after the other.
    struct Case {
        const char* typed;
        const char* shown;
        bool f2; // F2 first: the editor opens on the value, wholly selected
    };
    const Case cases[] = {{"9.99", "9.99", false}, {"12.5", "12.50", false}, {"7", "7.00", false}, {"8.25", "8.25", true}};
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("A"), 2027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        grid().select(future, col("Price"));
        grid().setFocus();
        if (c.f2) {
            pressKey(grid(), Qt::Key_F2);
            ASSERT_TRUE(grid().isEditing());
        }
        typeKeys(grid(), QString::fromLatin1(c.typed));
        ASSERT_TRUE(grid().isEditing());
        // If the key that opens the editor were lost, "9.99" would arrive as ".99". In the F2 case
        // the old value is selected and typing must replace it, not add to it.
        EXPECT_EQ(grid().editText(), QString::fromLatin1(c.typed));
        pressKey(grid(), Qt::Key_Return);
        EXPECT_FALSE(grid().isEditing());
        EXPECT_EQ(shown(future, "Price"), QString::fromLatin1(c.shown));
    }
    // The price editor's key filter sees the first key too.
    grid().select(future, col("Price"));
    grid().setFocus();
    // The letter opens the editor but is filtered out, so only the 5 is left. Escape then brings
    // back 8.25, the price of the last case.
    typeKeys(grid(), QStringLiteral("x5"));
    EXPECT_EQ(grid().editText(), QStringLiteral("5"));
    pressKey(grid(), Qt::Key_Escape);
    EXPECT_EQ(shown(future, "Price"), QStringLiteral("8.25"));
}

TEST_P(ProductPricesTest, AddPriceThenKeysEnterANewPrice)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int row = lastRow();
    // From here on the test goes the way a user does, with mouse and keys alone where it can:
    // band, start date, price, then OK.
    QTest::mouseClick(w->cmdAddPrice, Qt::LeftButton);
    ASSERT_EQ(grid().row(), row);
    ASSERT_EQ(grid().col(), col("Price_Band"));
    // The band: a key on the blank row opens the band list and chooses by
    // it, which acts as Tab.
    typeKeys(grid(), QStringLiteral("B"));
    EXPECT_EQ(w->PriceRowAt(row).band, QStringLiteral("B"));
    // The start date: the load time and the calendar; Escape keeps the load time.
    EXPECT_EQ(grid().col(), col("Start_Date"));
    EXPECT_TRUE(w->c1dStartDate->IsDroppedDown());
    w->c1dStartDate->CloseUp();
    // An invalid date stands for a calendar that was left without a choice. The load time that was
    // put in when the cell was entered must stay.
    w->c1dStartDate_CloseUp(QDate());
    EXPECT_EQ(w->PriceRowAt(row).start, w->PriceLoadTime());
    grid().setFocus();
    pressKey(grid(), Qt::Key_Tab);
    EXPECT_EQ(grid().col(), col("Price"));
    typeKeys(grid(), QStringLiteral("12.5"));
    ASSERT_TRUE(grid().isEditing());
    pressKey(grid(), Qt::Key_Tab);
    EXPECT_EQ(shown(row, "Price"), QStringLiteral("12.50"));
    EXPECT_EQ(lastRow(), row + 1) << "a further blank row";
    // F2 and a double click open the editor of the new blank row's band too.
    grid().select(lastRow(), col("Price_Band"));
    grid().setFocus();
    pressKey(grid(), Qt::Key_F2);
    EXPECT_TRUE(grid().isEditing());
    pressKey(grid(), Qt::Key_Escape);
    EXPECT_FALSE(grid().isEditing());
    // Two kinds of cell are tried: the price of a stored future row and the band of the blank row.
    // A single click comes before each double click, as it does with a real mouse, and must not
    // spoil it.
    for (int r : {rowOf(QStringLiteral("A"), 2027), lastRow()}) {
        const int c = r == lastRow() ? col("Price_Band") : col("Price");
        const QRect cell = grid().visualRect(grid().model()->index(r - grid().fixedRows(), c));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(grid().isEditing()) << r;
        pressKey(grid(), Qt::Key_Escape);
    }
    // OK stores the new price.
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(answers.asked.empty()) << lastPrompt().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Company = '001' AND Product_Code = 'PAP-A4-100' "
                                         "AND Price_Band = 'B' AND Price = 12.5")
                              .arg(table("Product_Prices")))
                  .toInt(),
              1);
}

TEST_P(ProductPricesTest, ThePriceCheckKeepsTheEditorOpenOnABadPrice)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("A"), 2027);
    grid().select(future, col("Price"));
    grid().setEditable(1);
    grid().editCell();
    ASSERT_TRUE(grid().isEditing());
    EXPECT_EQ(grid().editText(), QStringLiteral("9.73"));
    // A refused price leaves the editor open with its text, so the next value can be set without
    // opening it again.
    grid().setEditText(QStringLiteral("1000000"));
    EXPECT_FALSE(grid().finishEditing());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Sales Price beyond acceptable range."));
    grid().setEditText(QStringLiteral("12.3456"));
    EXPECT_TRUE(grid().finishEditing());
    // The entry has four decimals and is shown rounded to two: 12.3456 becomes 12.35.
    EXPECT_EQ(shown(future, "Price"), QStringLiteral("12.35"));
}

TEST_P(ProductPricesTest, TwoNewPricesOfABandOnOneDayAreRefused)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const QDateTime day(QDate(2027, 6, 1), QTime(0, 0, 1));
    enterPrice(QStringLiteral("B"), day, QStringLiteral("8"));
    // The lower case "b" means the same band, so this is a second price of band B on the same day.
    enterPrice(QStringLiteral("b"), day, QStringLiteral("9"));
    const int second = lastRow() - 1;
    w->cmdOK_Click();
    flush();
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(lastPrompt(), QStringLiteral("Price Band effective from this date already exists."));
    // The cursor is placed on the later of the two entries, in the start column, which is where
    // the user can resolve the clash.
    EXPECT_EQ(grid().row(), second);
    EXPECT_EQ(grid().col(), col("Start_Date"));
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 8);
    EXPECT_FALSE(transactionOpen());
}

// Rows that passed the check pass again while unchanged; a change to them
// (a new row, an edited start) is checked again.
TEST_P(ProductPricesTest, TheRowCheckIsMadeAgainAfterTheRowsChange)
{
    const QString code = QStringLiteral("PAP-A4-100");
    const QString duplicate = QStringLiteral("Price Band effective from this date already exists.");
    const QDateTime day(QDate(2027, 6, 1), QTime(0, 0, 1));
    ASSERT_NE(open(code), nullptr);
    enterPrice(QStringLiteral("B"), day, QStringLiteral("8"));
    EXPECT_TRUE(w->ValidatePriceRows());
    EXPECT_TRUE(w->ValidatePriceRows());
    // The check passed twice just before. A result remembered from then would let this duplicate
    // through.
    enterPrice(QStringLiteral("B"), day, QStringLiteral("9"));
    const int second = lastRow() - 1;
    answers.asked.clear();
    EXPECT_FALSE(w->ValidatePriceRows());
    EXPECT_EQ(lastPrompt(), duplicate);
    // The second row moved to a day of its own passes and is saved with the first.
    grid().setTextMatrix(second, col("Start_Date"), day.addDays(1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    w->RefreshPriceRowMarks();
    const qlonglong before = priceRows(code);
    ASSERT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
    // Both new prices are stored: the one that passed from the beginning and the one that was
    // moved to 2 June.
    EXPECT_EQ(priceRows(code), before + 2);
    // Unchanged since, the saved rows pass.
    answers.asked.clear();
    EXPECT_TRUE(w->ValidatePriceRows());
    EXPECT_EQ(lastPrompt(), QString());
    answers.answers = {Answer::Yes};
    w->cmdCancel_Click();
    flush();
    EXPECT_TRUE(w.isNull());
}

// A new price against the saved ones: refused on the day of a saved price of
// its band (the band in any case), taken on another day; the other bands'
// prices are no obstacle.
TEST_P(ProductPricesTest, ANewPriceOnTheDayOfASavedPriceOfItsBandIsRefused)
{
    struct Case {
        const char* band;
        QDate day;
        bool refused;
    };
    // A refused save leaves its editor open: that case comes last.
    for (const Case& c : {Case{"C", QDate(2027, 1, 2), false}, Case{"c", QDate(2027, 1, 1), true}}) {
        SCOPED_TRACE(std::string(c.band) + ' ' + c.day.toString(Qt::ISODate).toStdString());
        answers.asked.clear();
        // Taken anew in each round, because the accepted case adds two rows that the refused case
        // then starts with.
        const qlonglong before = priceRows(QStringLiteral("PAP-A4-100"));
        ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
        // A new price of another band first (a day of its own in each case).
        enterPrice(QStringLiteral("A"), QDateTime(c.day.addDays(150), QTime(0, 0, 1)), QStringLiteral("9.9"));
        enterPrice(QString::fromLatin1(c.band), QDateTime(c.day, QTime(0, 0, 1)), QStringLiteral("7.1"));
        // Two prices were entered, so the row above the blank one is the second, the one that can
        // clash.
        const int entered = lastRow() - 1;
        w->cmdOK_Click();
        flush();
        if (c.refused) {
            ASSERT_FALSE(w.isNull());
            EXPECT_EQ(lastPrompt(), QStringLiteral("Price Band effective from this date already exists."));
            EXPECT_EQ(grid().row(), entered);
            EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), before);
        } else {
            EXPECT_TRUE(w.isNull()) << lastPrompt().toStdString();
            // Both entries count. The extra price for band A starts 150 days later, on 1 June 2027
            // for the first case and on 31 May for the second, so the second round does not clash
            // with what the first one saved.
            EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), before + 2);
        }
    }
}

// The row check before the save finds the row at fault among the rows that
// matter: a band without a start; a new price on the day of a saved one of
// its band at any time of that day, a changed future one too; not two bands
// on one day, nor a new price on the load day of a saved one.
TEST_P(ProductPricesTest, TheRowCheckFindsTheRowAtFault)
{
    const QString code = QStringLiteral("PAP-A4-100");
    const QDate today = modDatabase::GetServerDateTime().date();
    // enter makes the entries in the open editor, before stores rows while none is open. atFault
    // is asked after enter, because the row numbers are not settled until then.
    struct Case {
        const char* name;
        std::function<void()> enter;
        QString prompt; // empty: the rows pass
        // The row at fault; the last entered one when not given.
        std::function<int()> atFault = {};
        // Rows stored before the editor opens.
        std::function<void()> before = {};
    };
    const QString required = QStringLiteral("Effective From is required");
    const QString duplicate = QStringLiteral("Price Band effective from this date already exists.");
    const Case cases[] = {
        {"a band without a start",
         [&] {
             grid().setTextMatrix(lastRow(), col("Price_Band"), QStringLiteral("C"));
             w->RefreshPriceRowMarks();
         },
         required},
        {"late on the day of a changed future price",
         [&] {
             // Changing the stored price first makes it one of the pending rows. The entry for "a"
             // at 23:59:59 must still be found to fall on its day, while the entry for B in
             // between is harmless.
             grid().setTextMatrix(rowOf(QStringLiteral("A"), 2027), col("Price"), QStringLiteral("10.00"));
             enterPrice(QStringLiteral("B"), QDateTime(QDate(2027, 5, 5), QTime(0, 0, 1)), QStringLiteral("9"));
             enterPrice(QStringLiteral("a"), QDateTime(QDate(2027, 1, 1), QTime(23, 59, 59)), QStringLiteral("9"));
         },
         duplicate},
        {"two bands on a day of their own",
         [&] {
             enterPrice(QStringLiteral("A"), QDateTime(QDate(2027, 5, 5), QTime(0, 0, 1)), QStringLiteral("9"));
             enterPrice(QStringLiteral("B"), QDateTime(QDate(2027, 5, 5), QTime(0, 0, 1)), QStringLiteral("9"));
         },
         QString()},
        {"the load day of a saved price",
         [&] { enterPrice(QStringLiteral("D"), w->PriceLoadTime(), QStringLiteral("9")); },
         QString()},
        // A row read without a stamp counts as new, whatever its day.
        {"a past row without a stamp below a saved one of its day",
         [] {},
         duplicate,
         [&] {
             // The faulty row came from the table and is not the last one, so it is looked up as
             // the row of band C that has no stamp.
             for (int r = grid().fixedRows(); r < grid().rows(); ++r)
                 if (!w->PriceRowAt(r).saved && w->PriceRowAt(r).band == QLatin1String("C"))
                     return r;
             return -1;
         },
         [&] {
             // Within a band the later start comes first, so the stamped price of 12:00 stands
             // above the unstamped one of 00:00:01, and the fault is the lower row.
             addPrice(code, QStringLiteral("C"), QDateTime(QDate(2025, 6, 1), QTime(12, 0)), 3.0);
             db().insertRow(QStringLiteral("KVN.Product_Prices"),
                            {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                             {QStringLiteral("Price_Band"), QStringLiteral("C")},
                             {QStringLiteral("Start_Date"), QDateTime(QDate(2025, 6, 1), QTime(0, 0, 1))},
                             {QStringLiteral("Price"), 2.0}});
         }},
    };
    // Stored before the first editor opens, for the case of the load day. A new price for D on the
    // same day is allowed, because a price that started earlier today may be replaced.
    addPrice(code, QStringLiteral("D"), QDateTime(today, QTime(0, 0, 1)), 5.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            c.before();
        ASSERT_NE(open(code), nullptr);
        c.enter();
        const int atFault = c.atFault ? c.atFault() : lastRow() - 1;
        ASSERT_GE(atFault, grid().fixedRows());
        answers.asked.clear();
        EXPECT_EQ(w->ValidatePriceRows(), c.prompt.isEmpty());
        EXPECT_EQ(lastPrompt(), c.prompt);
        if (!c.prompt.isEmpty()) {
            EXPECT_EQ(grid().row(), atFault);
            EXPECT_EQ(grid().col(), col("Start_Date"));
        }
        // Rows entered by a case make the editor ask before it cancels. The Yes discards them, so
        // the next case starts from the stored rows.
        answers.answers = {Answer::Yes};
        w->cmdCancel_Click();
        flush();
        ASSERT_TRUE(w.isNull());
    }
}

// The row check where no row has a stamp (a new product's rows, rows read
// without one) and where rows without a stamp come before stamped ones.
TEST_P(ProductPricesTest, TheRowCheckOfRowsWithoutAStamp)
{
    const QString required = QStringLiteral("Effective From is required");
    const QString duplicate = QStringLiteral("Price Band effective from this date already exists.");
    const QDateTime day(QDate(2027, 6, 1), QTime(0, 0, 1));
    // Leaves out both stamps, so the editor treats the row as new although it comes from the
    // table, the opposite of addPrice().
    const auto unstampedPrice = [this](const QString& code, const QString& band, const QDateTime& start) {
        db().insertRow(QStringLiteral("KVN.Product_Prices"),
                       {{QStringLiteral("Company"), QStringLiteral("001")}, {QStringLiteral("Product_Code"), code},
                        {QStringLiteral("Price_Band"), band}, {QStringLiteral("Start_Date"), start},
                        {QStringLiteral("Price"), 2.0}});
    };
    struct Case {
        const char* name;
        QString code; // empty: a new product
        std::function<void()> before;
        std::function<void()> enter;
        QString prompt; // empty: the rows pass; else at the last row entered
    };
    const Case cases[] = {
        {"new: two prices of a band on one day", {}, {},
         [&] {
             // Two starts a minute apart and the band in different case: neither makes them
             // different, since the check goes by band and day.
             enterPrice(QStringLiteral("B"), day, QStringLiteral("8"));
             enterPrice(QStringLiteral("b"), day.addSecs(60), QStringLiteral("9"));
         },
         duplicate},
        {"new: a band without a start", {}, {},
         [&] {
             enterPrice(QStringLiteral("A"), day, QStringLiteral("8"));
             grid().setTextMatrix(lastRow(), col("Price_Band"), QStringLiteral("C"));
             w->RefreshPriceRowMarks();
         },
         required},
        {"new: two bands on one day", {}, {},
         [&] {
             enterPrice(QStringLiteral("A"), day, QStringLiteral("8"));
             enterPrice(QStringLiteral("B"), day, QStringLiteral("9"));
         },
         QString()},
        {"read without stamps: two of a band on a past day", QStringLiteral("NS-1"),
         [&] {
             // Both rows come from the table and nothing is entered. The day is long past and
             // there is no stamped row to compare with, yet the two must still be found to clash.
             unstampedPrice(QStringLiteral("NS-1"), QStringLiteral("C"), QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
             unstampedPrice(QStringLiteral("NS-1"), QStringLiteral("C"), QDateTime(QDate(2025, 6, 1), QTime(0, 0, 1)));
         },
         [] {}, duplicate},
        {"a row without a stamp before stamped ones", QStringLiteral("NS-2"),
         [&] {
             // Band A sorts before B, so the row without a stamp comes first and the stamped price
             // follows it. The new entry an hour later on the stamped price's day must be compared
             // with that later row as well.
             unstampedPrice(QStringLiteral("NS-2"), QStringLiteral("A"), QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
             addPrice(QStringLiteral("NS-2"), QStringLiteral("B"), day, 4.0);
         },
         [&] { enterPrice(QStringLiteral("B"), day.addSecs(3600), QStringLiteral("9")); },
         duplicate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.code.isEmpty())
            addProduct(c.code);
        if (c.before)
            c.before();
        ASSERT_NE(open(c.code), nullptr);
        c.enter();
        answers.asked.clear();
        EXPECT_EQ(w->ValidatePriceRows(), c.prompt.isEmpty());
        EXPECT_EQ(lastPrompt(), c.prompt);
        if (!c.prompt.isEmpty()) {
            // The fault is in the row above the blank one in every refused case, including the
            // rows read from the table, where the lower of the two is reported.
            EXPECT_EQ(grid().row(), lastRow() - 1);
            EXPECT_EQ(grid().col(), col("Start_Date"));
        }
        answers.answers = {Answer::Yes};
        w->cmdCancel_Click();
        flush();
        ASSERT_TRUE(w.isNull());
    }
}

TEST_P(ProductPricesTest, AFuturePriceChangedMeanwhileTakesThisEditorsPrice)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    const int future = rowOf(QStringLiteral("C"), 2027);
    grid().setTextMatrix(future, col("Price"), QStringLiteral("10.00"));
    // Stands for another user who changes the same price while this editor is open. The date
    // condition leaves the started price of band C alone.
    db().exec(QStringLiteral("UPDATE %1 SET Price = 11 WHERE Company = '001' AND Product_Code = 'PAP-A4-100' AND Price_Band = 'C' "
                             "AND Start_Date > ?")
                  .arg(table("Product_Prices")),
              {QDateTime(QDate(2026, 12, 31), QTime(0, 0))});
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    // The editor's 10 replaces the 11 written in between, without a message: for a future price
    // the last save wins.
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("PAP-A4-100"), QStringLiteral("C"), 2027).toDouble(), 10.0);
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 8);
}

TEST_P(ProductPricesTest, AFailedCommitRollsBackAndRestoresTheRowsExactly)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    w->txtShortDesc->setText(QStringLiteral("Renamed paper"));
    grid().setTextMatrix(rowOf(QStringLiteral("D"), 2027), col("Price"), QStringLiteral("7.77"));
    enterPrice(QStringLiteral("B"), QDateTime(QDate(2027, 3, 1), QTime(0, 0, 1)), QStringLiteral("8.25"));
    // Taken with the changes still unsaved: a changed price, a new row and their marks. After the
    // rollback the rows must match this, so the new row must again count as new or the retry would
    // not insert it.
    const std::vector<QString> before = rowTexts();
    w->SetTransactionHook([](clsTransactionGuard::Step step) {
        if (step == clsTransactionGuard::BeforeCommit)
            throw LdxError(-2147467259, QStringLiteral("test"), QStringLiteral("commit refused"));
    });
    w->cmdOK_Click();
    flush();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(lastPrompt().contains(QStringLiteral("commit refused"))) << lastPrompt().toStdString();
    EXPECT_FALSE(transactionOpen());
    EXPECT_EQ(rowTexts(), before);
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 8);
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("PAP-A4-100"), QStringLiteral("D"), 2027).toDouble(), 7.49);
    EXPECT_EQ(column(QStringLiteral("PAP-A4-100"), "Product_Name").toString(), QStringLiteral("Premium Paper A4 100 g, 500 sheets"));
    // The retry writes every row once.
    w->SetTransactionHook({});
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    // Eight stored prices and the new one. A price inserted twice would give ten, and a lost one
    // would leave eight.
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 9);
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("PAP-A4-100"), QStringLiteral("D"), 2027).toDouble(), 7.77);
    EXPECT_EQ(column(QStringLiteral("PAP-A4-100"), "Product_Name").toString(), QStringLiteral("Renamed paper"));
}

TEST_P(ProductPricesTest, AFailingPriceBatchIsRetriedOnceThenReported)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    w->txtShortDesc->setText(QStringLiteral("Renamed paper"));
    enterPrice(QStringLiteral("A"), QDateTime(QDate(2027, 3, 1), QTime(0, 0, 1)), QStringLiteral("9.9"));
    std::vector<int> attempts;
    // The hook is told the number of the attempt. Failing each time must give the attempts 1 and 2
    // and then the message, not an endless repetition.
    w->SetPriceBatchHook([&](int attempt) {
        attempts.push_back(attempt);
        throw LdxError(-2147217864, QStringLiteral("test"), QStringLiteral("row changed"));
    });
    const std::vector<QString> before = rowTexts();
    EXPECT_FALSE(w->SaveProduct());
    EXPECT_EQ(attempts, (std::vector<int>{1, 2}));
    EXPECT_EQ(lastPrompt(), QStringLiteral("Error '-2147217864':\n\nrow changed\n\nOperation cancelled."));
    EXPECT_FALSE(transactionOpen());
    EXPECT_EQ(rowTexts(), before);
    // The product row belongs to the same transaction as its prices, so the new name must be taken
    // back too when the prices cannot be written.
    EXPECT_EQ(column(QStringLiteral("PAP-A4-100"), "Product_Name").toString(), QStringLiteral("Premium Paper A4 100 g, 500 sheets"));
    // A second attempt that succeeds saves.
    attempts.clear();
    // Only the first attempt fails now. The retry inside the same save must succeed, so the user
    // sees no message and the new price is stored once.
    w->SetPriceBatchHook([&](int attempt) {
        attempts.push_back(attempt);
        if (attempt == 1)
            throw LdxError(-2147217864, QStringLiteral("test"), QStringLiteral("row changed"));
    });
    EXPECT_TRUE(w->SaveProduct()) << lastPrompt().toStdString();
    EXPECT_EQ(attempts, (std::vector<int>{1, 2}));
    EXPECT_EQ(priceRows(QStringLiteral("PAP-A4-100")), 9);
}

TEST_P(ProductPricesTest, WithoutRight12TheGridIsDisabledAndThePriceSaveRefuses)
{
    setRight("MAINTAIN_SO_PRICES", 0);
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    EXPECT_FALSE(w->PricesEditable());
    EXPECT_FALSE(grid().isEnabled());
    // Two heading rows and the eight prices. Without the right to edit prices there is no blank
    // row to type into, and the column with the row marks is missing as well.
    EXPECT_EQ(grid().rows(), 2 + 8) << "no blank row";
    EXPECT_EQ(grid().fixedCols(), 0);
    EXPECT_FALSE(w->cmdAddPrice->isEnabled());
    EXPECT_TRUE(w->cmdExport->isEnabled());
    // Called directly, past the disabled grid: the price save checks the right by itself and does
    // not rely on the controls being locked.
    EXPECT_FALSE(w->SaveProductPrices()) << "even when reached";
}

TEST_P(ProductPricesTest, ExportFromAReadOnlyEditorHoldsTheTitlesAndRestoresTheGrid)
{
    ASSERT_NE(open(QStringLiteral("PAP-A4-100"), true), nullptr);
    EXPECT_FALSE(w->cmdAddPrice->isVisible());
    EXPECT_FALSE(grid().isEnabled());
    QString strings;
    // Takes the place of the program that would show the workbook. An xlsx file is a zip archive,
    // so its texts can be printed with unzip, which has to be installed on the test machine. The
    // file is read here, while the export is still handing it over.
    SetWorkbookOpener([&](const QString& file) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
        p.waitForFinished();
        strings = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    });
    w->cmdExport_Click();
    ASSERT_FALSE(strings.isEmpty()) << lastPrompt().toStdString();
    for (const char* text : {"Product Prices", "Product: PAP-A4-100", "Sales Price Band", "Effective From", "Sales Price"})
        EXPECT_TRUE(strings.contains(QLatin1String(text))) << text;
    // A column that is hidden in the grid must not appear in the workbook either.
    EXPECT_FALSE(strings.contains(QStringLiteral("UPDATED_BY")));
    // The export may change the grid's format and switch off its drawing while it works. Both must
    // be back as they were afterwards.
    EXPECT_EQ(grid().colFormat(col("Price")), QStringLiteral("#,0.00"));
    EXPECT_TRUE(grid().redraw());
}

TEST_P(ProductPricesTest, WithOneBandANewRowTakesThatBandsCode)
{
    setBands({{QStringLiteral("K"), QStringLiteral("Kiosk")}});
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("ONE-1"));
    // With a single band there is nothing to choose, so both band columns are hidden and Add goes
    // straight to the start date.
    EXPECT_TRUE(grid().colHidden(col("Price_Band")));
    EXPECT_TRUE(grid().colHidden(col("Band_Name")));
    w->cmdAddPrice_Click();
    EXPECT_EQ(grid().col(), col("Start_Date"));
    // Row 2 is the first below the headings and here the blank row. Its band has to come from the
    // band table, because the user cannot see or correct it.
    EXPECT_EQ(w->PriceRowAt(2).band, QStringLiteral("K")) << "never \"A\"";
    w->c1dStartDate->CloseUp();
    w->c1dStartDate_CloseUp(QDate(2027, 5, 1));
    grid().setTextMatrix(2, col("Price"), QStringLiteral("3"));
    w->RefreshPriceRowMarks();
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("ONE-1"), QStringLiteral("K"), 2027).toDouble(), 3.0);
}

TEST_P(ProductPricesTest, ASavedRowOfBandThreeKeepsItsCode)
{
    // The code "3" can also be read as a place. In code order the bands are 3, A, B, so a stored
    // "3" taken as the third band would turn into B, "Beta".
    setBands({{QStringLiteral("3"), QStringLiteral("Third")}, {QStringLiteral("A"), QStringLiteral("Alpha")},
              {QStringLiteral("B"), QStringLiteral("Beta")}});
    addProduct(QStringLiteral("BAND-3"));
    addPrice(QStringLiteral("BAND-3"), QStringLiteral("3"), QDateTime(QDate(2027, 8, 1), QTime(0, 0, 1)), 4.0);
    ASSERT_NE(open(QStringLiteral("BAND-3")), nullptr);
    EXPECT_EQ(shown(2, "Price_Band"), QStringLiteral("3"));
    EXPECT_EQ(shown(2, "Band_Name"), QStringLiteral("Third")) << "not the third band";
    grid().setTextMatrix(2, col("Price"), QStringLiteral("4.5"));
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    // The row is looked up under band "3" after the save, so a changed code would give no price
    // here, and the count below would show an extra row.
    EXPECT_DOUBLE_EQ(storedPrice(QStringLiteral("BAND-3"), QStringLiteral("3"), 2027).toDouble(), 4.5);
    EXPECT_EQ(priceRows(QStringLiteral("BAND-3")), 1);
}

// A band entered as a number is the band at that place in code order; a
// code in another case is that band; anything else leaves the band empty.
TEST_P(ProductPricesTest, ANumberEnteredAsBandIsTheBandAtThatPlace)
{
    setBands({{QStringLiteral("R"), QStringLiteral("Retail")}, {QStringLiteral("K"), QStringLiteral("Kiosk")},
              {QStringLiteral("W"), QStringLiteral("Wholesale")}});
    ASSERT_NE(open(), nullptr);
    fill(QStringLiteral("ORD-1"));
    // In code order the bands are K, R, W, although they were stored as R, K, W. So "2" means R
    // and "1" means K, "w" is W in another case, and "7" has no band at that place.
    const struct {
        const char* entered;
        const char* band;
        const char* name;
    } cases[] = {{"2", "R", "Retail"}, {"w", "W", "Wholesale"}, {"1", "K", "Kiosk"}, {"7", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        const int row = lastRow();
        grid().setTextMatrix(row, col("Price_Band"), QLatin1String(c.entered));
        EXPECT_EQ(w->PriceRowAt(row).band, QLatin1String(c.band));
        EXPECT_EQ(shown(row, "Price_Band"), QLatin1String(c.band));
        EXPECT_EQ(shown(row, "Band_Name"), QLatin1String(c.name));
        // The unknown band leaves its cells empty, so no start or price is added. The row stays
        // blank and must not be stored, which leaves three prices.
        if (*c.band == 0)
            continue;
        grid().setTextMatrix(row, col("Start_Date"), QStringLiteral("2027-03-01 00:00:01"));
        grid().setTextMatrix(row, col("Price"), QStringLiteral("2"));
        w->RefreshPriceRowMarks();
    }
    w->cmdOK_Click();
    flush();
    ASSERT_TRUE(w.isNull()) << lastPrompt().toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Product_Code = 'ORD-1' AND Price_Band IN ('K', 'R', 'W')")
                              .arg(table("Product_Prices")))
                  .toLongLong(),
              3);
    EXPECT_EQ(priceRows(QStringLiteral("ORD-1")), 3) << "no row of an ordinal or of an unknown band";
}

TEST_P(ProductPricesTest, ProductPricesScreenshot)
{
    // Like the other picture, made on one backend only, because the file name is the same for
    // each.
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "one picture";
    ASSERT_NE(open(QStringLiteral("PAP-A4-100")), nullptr);
    grid().select(rowOf(QStringLiteral("A"), 2027), col("Price"));
    QApplication::processEvents();
    EXPECT_EQ(ldxtest::SaveScreenshot(*w, QStringLiteral("products/product-prices.png")), QString());
}

LDX_INSTANTIATE_ON_BACKENDS(ProductPricesTest);

} // namespace

#include "test_frmProductsPopup.moc"
