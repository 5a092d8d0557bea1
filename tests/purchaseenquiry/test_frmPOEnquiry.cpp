// The purchase order lists and enquiries on the demo database with orders of
// their own in 2001 and 2002: the modes, the criteria and the orders they
// find, home-currency values, status names, the detail outline, overdue
// required dates, opening an order, the re-query after a save, the export's
// title block and the Purchases menu.

#include "CoreDatabase.h"
#include "DemoPictureSession.h"
#include "ScriptedAnswerer.h"
#include "Screenshot.h"
#include "SessionRows.h"

#include "controls/binding/ZqDropdown.h"
#include "controls/widgets/TDBDate.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "platform/grid/FlexGrid.h"
#include "purchaseenquiry/frmPOEnquiry.h"
#include "purchaseenquiry/modPurchaseEnquiryForms.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "shell/LDXOrderNo.h"
#include "shell/clsListGrid.h"
#include "shell/frmMDI.h"
#include "shell/modForms.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

// googletest finds a PrintTo overload by looking in the namespace of the printed type. QStringList
// lives in Qt's namespace, which these macros open when Qt is built with one and leave empty
// otherwise. A failed comparison then prints {a, b} with its order numbers.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

// The purchase order window of these tests: records what it was asked to
// open, answers as told and may call its opener back.
class POWindowDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
public:
    // Static because each View click creates another window while the tests look at one common
    // log. An entry is the number, a space and the edit mode, for example "01000002 1".
    static inline QStringList calls;
    static inline bool answer = true;
    // Puts this class behind the form name the enquiry opens. The statics outlive a test, so they
    // are reset here; TearDown drops the registration again through ClearForms.
    static void Register()
    {
        modForms::RegisterForm(QStringLiteral("frmPurchOrders"), [] {
            auto* d = new POWindowDouble;
            // The name is how ViewOpensANewWindowEachTimeInTheModesEditMode counts the order
            // windows still alive.
            d->setObjectName(QStringLiteral("frmPurchOrders"));
            return static_cast<QWidget*>(d);
        });
        calls.clear();
        answer = true;
    }
    QObject* ParentForm() const { return m_parent; }
    void setParentForm(QObject* p) { m_parent = p; }
    // Q_INVOKABLE makes the method callable by name through the meta-object, so an opener needs no
    // knowledge of this class. The return value is set by the test and does not depend on the
    // number.
    Q_INVOKABLE bool OpenExistingOrder(const QString& number, int editMode)
    {
        calls << number + u' ' + QString::number(editMode);
        return answer;
    }

private:
    // A QPointer reads null once the opener is deleted, so an order window that outlives its
    // enquiry holds no dangling pointer.
    QPointer<QObject> m_parent;
};

// Fills the two parts of the order number box. "01" and "000002" together are the stored key
// 01000002, shown as 01-000002; an empty counter leaves just the year.
void setNumber(frmPOEnquiry& f, const char* year, const char* counter)
{
    f.orderNo->part(0)->setText(QString::fromLatin1(year));
    f.orderNo->part(1)->setText(QString::fromLatin1(counter));
}

class POEnquiryTest : public ::testing::TestWithParam<ldxtest::Backend> {
public: // the case tables' setters reach the window and the fixture's rows

    void SetUp() override
    {
        // The variable belongs to the whole process and not to this test, which is why TearDown
        // unsets it again.
        qputenv("LDX_REGISTRY_DIR", m_settings.path().toLocal8Bit());
        modForms::ClearForms();
        m_db = std::make_unique<coretest::CoreDatabase>(GetParam());
        coretest::setSessionUser(1, 1);
        auto& db = m_db->db();
        // The tests compare complete result lists, so the company's own orders must go. Lines are
        // deleted before orders, so no line is ever left without its order.
        for (const char* t : {"KVN.Purch_Order_Lines", "KVN.Purch_Orders"})
            db.exec("DELETE FROM " + db.tableName(QString::fromLatin1(t)) + " WHERE Company = '001'");
        const QString suppliers = db.tableName("KVN.Suppliers"), accounts = db.tableName("VOLMAR.KRTG01");
        // Finds the next account above the given one that also has a ledger row, whose key is
        // company, account and "00" joined together. Starting from "0" and then from the first
        // result gives two different suppliers. MIN over no rows is NULL, which becomes an empty
        // string.
        const auto supplierAfter = [&](const QString& after) {
            return db.scalar("SELECT MIN(S.Account) FROM " + suppliers + " S INNER JOIN " + accounts
                                 + " K ON K.G01_DBKey = S.Company || S.Account || '00' WHERE S.Company = '001' AND S.Account > ?",
                             {after})
                .toString();
        };
        supplierA = supplierAfter(QStringLiteral("0"));
        supplierB = supplierAfter(supplierA);
        // Without a second supplier the orders below could not be told apart by supplier, so the
        // setup stops here.
        ASSERT_FALSE(supplierB.isEmpty());
        nameA = db.scalar("SELECT Account_Name FROM " + accounts + " WHERE G01_DBKey = ?", {"001" + supplierA + "00"}).toString();
        buyer = db.scalar("SELECT MIN(User_Id) FROM " + db.tableName("KVN.PO_Buyers") + " WHERE Company = '001'").toInt();
        // Contact 990001 belongs to supplier A and 990002 to supplier B. The contact tests rely on
        // this pairing and on the ids.
        db.insertRow("KVN.Supplier_Contacts", {{"Contact_Id", 990001}, {"Company", "001"}, {"Account", supplierA},
                                               {"Contact_Name", "Anna Apfel"}, {"Status", 1}});
        db.insertRow("KVN.Supplier_Contacts", {{"Contact_Id", 990002}, {"Company", "001"}, {"Account", supplierB},
                                               {"Contact_Name", "Bert Birne"}, {"Status", 1}});
        // Taken from the database server's clock rather than the local one. Required dates and the
        // expected default range are all counted from this value.
        today = modDatabase::GetServerDateTime().date();
        // Typed null variants: the value is NULL but the column's type is still known when it is
        // bound.
        const QVariant noDate(QMetaType(QMetaType::QDateTime));
        const QVariant none(QMetaType(QMetaType::Int));
        // Order dates carry nine o'clock on purpose, so a range ending at midnight of the same day
        // finds them only if the last day counts as a whole. Required dates use day, which is
        // midnight.
        const auto at = [](int y, int m, int d) { return QVariant(QDateTime(QDate(y, m, d), QTime(9, 0))); };
        const auto day = [](const QDate& d) { return QVariant(QDateTime(d, QTime(0, 0))); };
        // The six orders differ where the criteria need it. Status 0 is found by the draft list
        // and 10 by goods received, while 100, -100 and 55 are completed, cancelled and unknown.
        // Required dates are yesterday, today or absent. Each currency but EUR appears once, and
        // the references AB%_1 and ABx1 separate a typed wildcard from plain text.
        order("01000001", 0, supplierA, buyer, 990001, "O'Brien 1", "DE", "EUR", 100, 0, at(2001, 3, 1), day(today.addDays(-1)));
        order("01000002", 10, supplierA, buyer, none, "AB%_1", "DE", "USD", 100, 50, at(2001, 3, 2), day(today));
        order("01000003", 100, supplierB, 0, 990002, "ABx1", "FR", "GBP", 100, 100, at(2001, 3, 3), noDate);
        order("02000004", -100, supplierB, 0, none, "", "DE", "CHF", 200, 0, at(2002, 1, 1), noDate);
        order("02000005", 0, supplierB, 0, none, "", "DE", "SEK", 100, 0, at(2002, 1, 2), noDate);
        order("02000006", 55, supplierB, 0, none, "", "DE", "EUR", 1, 0, at(2002, 1, 3), noDate);
        // Two, three and one lines for three of the orders; 01000003, 02000005 and 02000006 stay
        // without any. The lines of 01000002 add up to its totals: 40 + 30 + 30 = 100 ordered and
        // 40 + 10 = 50 received.
        line("01000001", 1, 201, 10, 0);
        line("01000001", 2, 201, 20, 0);
        line("01000002", 1, 200, 40, 40);
        line("01000002", 2, 201, 30, 10);
        line("01000002", 3, 202, 30, 0);
        line("02000004", 1, 20, 200, 0);
        // Comes after the inserts, so nothing cached before them can answer a query of the test.
        modGetRS::ClearRecordsetCache();
    }
    void TearDown() override
    {
        // The window goes first, while its database and session still exist. Deleting a null
        // pointer does nothing, so tests that already deleted the window need no special case.
        delete w.data();
        modForms::ClearForms();
        m_db.reset();
        modSession::ClearSession();
        qunsetenv("LDX_REGISTRY_DIR");
    }
    // Totals are stored as given and not summed from lines, so an order may have totals and no
    // lines. Updated_At simply repeats the order date.
    void order(const char* number, int status, const QString& account, const QVariant& buyerId, const QVariant& contact,
               const char* ref, const char* country, const char* currency, double ordered, double received,
               const QVariant& date, const QVariant& required) const
    {
        m_db->db().insertRow("KVN.Purch_Orders",
                             {{"Company", "001"}, {"PO_Number", number}, {"PO_Status", status}, {"Account", account},
                              {"Buyer_Id", buyerId}, {"Contact_Id", contact}, {"Supplier_Ref", QString::fromUtf8(ref)},
                              {"Supplier_Country", country}, {"Supplier_Currency", currency}, {"Ordered_Total", ordered},
                              {"Received_Total", received}, {"PO_Date", date}, {"Required_Date", required},
                              {"Updated_At", date}, {"Warehouse_Id", 1}});
    }
    void line(const char* number, int id, int status, double ordered, double received) const
    {
        m_db->db().insertRow("KVN.Purch_Order_Lines",
                             {{"Company", "001"}, {"PO_Number", number}, {"PO_Line_Id", id}, {"Description", "Teil"},
                              {"Ordered_Qty", 1}, {"Ordered_Value", ordered}, {"Received_Value", received},
                              {"PO_Line_Status", status}});
    }
    // Uses EXPECT because the fatal ASSERT macros need a function returning void. The new window
    // replaces the pointer in w, so a test that opens a second one deletes the first beforehand;
    // otherwise nothing would delete it.
    frmPOEnquiry& open(int mode)
    {
        w = new frmPOEnquiry;
        w->setOrderMenu(mode);
        EXPECT_TRUE(w->LoadForm());
        w->resize(1500, 700);
        w->show();
        // Lets the show events run, so that visibility and layout are settled before a test asks
        // for them.
        QApplication::processEvents();
        return *w;
    }
    // Open with the date range switched off (the fixture's orders are old).
    frmPOEnquiry& search(int mode)
    {
        // The lists already load with the date range off, so the click below happens just in the
        // enquiries.
        open(mode);
        if (w->chkDates->isChecked())
            w->chkDates->click();
        EXPECT_TRUE(w->SearchNow());
        return *w;
    }
    // Looks columns up by key, so the tests do not depend on the column order.
    int col(const char* key) const { return w->fgData->colIndex(QString::fromLatin1(key)); }
    // The order numbers of the data rows (group rows left out).
    QStringList numbers() const
    {
        // Kept in grid order, so comparing the result checks the sorting as well as the selection.
        // In the detail enquiry an order appears once for each of its lines.
        QStringList out;
        const FlexGrid& g = *w->fgData;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (!g.isSubtotal(r))
                out << g.textMatrix(r, col("PO_Number")).trimmed();
        return out;
    }
    // Returns the first matching data row, or -1 if the order is not listed. In the detail enquiry
    // this is the order's first line, with its group row directly above.
    int rowOf(const QString& number) const
    {
        const FlexGrid& g = *w->fgData;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (!g.isSubtotal(r) && g.textMatrix(r, col("PO_Number")).trimmed() == number)
                return r;
        return -1;
    }
    // Reads the text as displayed, formatting included, so a total of 100 compares as "100.00".
    QString shown(const QString& number, const char* key) const { return w->fgData->textDisplay(rowOf(number), col(key)); }
    QColor foreOf(const QString& number) const
    {
        return w->fgData->cell(FlexGrid::CellForeColor, rowOf(number), col("Required_Date")).value<QColor>();
    }

    // Members are destroyed in reverse order, so the directory declared first is removed after the
    // other members are gone.
    QTemporaryDir m_settings;
    clsPublic m_pub;
    std::unique_ptr<coretest::CoreDatabase> m_db;
    // Collects the messages the window puts to the user. Many tests end by checking that the list
    // is empty, which proves that no error box appeared on the way.
    ldxtest::ScriptedAnswerer answerer;
    // Becomes null by itself when the window is deleted, whether by a test or by Qt.
    QPointer<frmPOEnquiry> w;
    QString supplierA, supplierB, nameA;
    int buyer = 0;
    QDate today;
};

TEST_P(POEnquiryTest, ModesTable)
{
    // One row per mode. The lists, 2 and 4, search while loading and hide the status dropdown; the
    // enquiries, 5 and 6, wait for criteria and start with the date range on. The draft list is
    // the one with a single header row.
    const struct {
        int mode;
        const char *caption, *button;
        bool enquiry;
        int headerRows;
        const char* found; // at load; empty for the enquiries
    } modes[] = {
        {2, "Purchase Orders - Draft", "Open", false, 1, "02000005,01000001"},
        {4, "Purchase Orders - Goods Received", "Open", false, 2, "01000002"},
        {5, "Purchase Orders - Enquiry", "&View", true, 2, ""},
        {6, "Purchase Orders - Detail Enquiry", "&View", true, 2, ""},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.caption);
        open(m.mode);
        EXPECT_EQ(w->windowTitle(), m.caption);
        EXPECT_EQ(w->cmdView()->text(), m.button);
        EXPECT_EQ(w->zqddStatus->isVisible(), m.enquiry);
        EXPECT_EQ(w->zqddStatus->ListCount(), m.enquiry ? 6 : 0);
        EXPECT_EQ(w->zqddDates->ListCount(), 2);
        EXPECT_EQ(w->chkDates->isChecked(), m.enquiry);
        EXPECT_EQ(w->c1DateFrom->Value().toDateTime().date(), today.addDays(-91));
        EXPECT_EQ(w->c1DateTo->Value().toDateTime().date(), today);
        EXPECT_EQ(w->fgData->fixedRows(), m.headerRows);
        EXPECT_EQ(w->Searched(), !m.enquiry) << "the lists search at load";
        EXPECT_EQ(w->picData->isVisible(), m.enquiry);
        EXPECT_EQ(w->cmdExport->isEnabled(), !m.enquiry);
        EXPECT_TRUE(w->chkHomeCurrency->isVisible());
        if (!m.enquiry)
            EXPECT_EQ(numbers().join(u','), QString::fromLatin1(m.found));
        // SetUp cleared the form registrations and this test adds none, so the button stays
        // disabled even in lists that have found orders.
        EXPECT_FALSE(w->cmdView()->isEnabled()) << "no purchase order window registered";
        delete w.data();
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, CriteriaFindTheirOrders)
{
    // Each case gets a window of its own, so no criterion carries over. The expected numbers are
    // joined in grid order, which after a search is descending by number.
    const struct {
        const char* name;
        int mode;
        // Receives the fixture as an argument, so the lambdas in the table need no capture and can
        // still reach the window and the supplier accounts.
        std::function<void(POEnquiryTest&)> set;
        const char* expected;
    } cases[] = {
        {"every order", 5, [](POEnquiryTest&) {}, "02000006,02000005,02000004,01000003,01000002,01000001"},
        {"complete number in the draft list finds any status", 2, [](POEnquiryTest& t) { setNumber(*t.w, "01", "000003"); },
         "01000003"},
        {"complete number ignores the other criteria", 5,
         [](POEnquiryTest& t) {
             // Two digits of year and six of counter make the number complete. The reference and
             // the status set next would each exclude this order, whose status is 10, so finding
             // it shows they were left out.
             setNumber(*t.w, "01", "000002");
             t.w->txtSuppRef->setText("nothing");
             t.w->zqddStatus->setBoundValue(0);
         },
         "01000002"},
        {"one or two digits: the year", 5, [](POEnquiryTest& t) { setNumber(*t.w, "02", ""); },
         "02000006,02000005,02000004"},
        {"the year with another criterion", 5,
         [](POEnquiryTest& t) {
             // The criteria are combined: the year leaves 01000001 to 01000003, and the reference
             // AB then removes 01000001.
             setNumber(*t.w, "01", "");
             t.w->txtSuppRef->setText("AB");
         },
         "01000003,01000002"},
        {"three to seven unpadded digits find nothing", 5,
         [](POEnquiryTest& t) {
             // Together the parts give the three digits 011, which are neither a bare year nor a
             // complete number. The counter is not padded to 000001, so that order is not found.
             t.w->orderNo->part(0)->setText("01");
             t.w->orderNo->part(1)->setText("1");
         },
         ""},
        {"buyer", 5, [](POEnquiryTest& t) { t.w->zqddUser->setBoundValue(t.buyer); }, "01000002,01000001"},
        {"supplier", 5, [](POEnquiryTest& t) { t.w->zqddSupplier->setBoundValue(t.supplierA); }, "01000002,01000001"},
        {"supplier and its contact", 5,
         [](POEnquiryTest& t) {
             t.w->zqddSupplier->setBoundValue(t.supplierA);
             // Runs the step that follows a user's choice and narrows the contacts to this
             // supplier. It has to come before the contact is set, because choosing a supplier
             // clears the contact.
             t.w->zqddSupplier_Click();
             t.w->zqddContact->setBoundValue(990001);
         },
         "01000001"},
        {"a contact without a supplier adds nothing", 5,
         [](POEnquiryTest& t) {
             // With signals blocked nothing reacts to the new contact, so the supplier stays empty
             // and the search sees a contact on its own.
             t.w->zqddContact->blockSignals(true);
             t.w->zqddContact->setBoundValue(990002);
             t.w->zqddContact->blockSignals(false);
         },
         "02000006,02000005,02000004,01000003,01000002,01000001"},
        {"reference with an apostrophe", 5, [](POEnquiryTest& t) { t.w->txtSuppRef->setText("O'Brien"); }, "01000001"},
        {"typed wildcards keep their meaning", 5, [](POEnquiryTest& t) { t.w->txtSuppRef->setText("AB_1"); },
         "01000003"},
        {"country", 5, [](POEnquiryTest& t) { t.w->zqddCountries->setBoundValue("FR"); }, "01000003"},
        {"status", 5, [](POEnquiryTest& t) { t.w->zqddStatus->setBoundValue(-100); }, "02000004"},
        {"goods received lists status 10", 4, [](POEnquiryTest&) {}, "01000002"},
        {"required date range", 5,
         [](POEnquiryTest& t) {
             // The loop below has unticked the range before calling this, so the click turns it on
             // again.
             t.w->chkDates->click();
             // "1" selects the required date; the default "0" selects the order date.
             t.w->zqddDates->setBoundValue("1");
             // To still has its default, today, so the range is one day. Order 01000002 is
             // required today and fits, 01000001 was required yesterday, and orders without a
             // required date drop out.
             t.w->c1DateFrom->setValue(QDateTime(t.today, QTime(0, 0)));
         },
         "01000002"},
        {"order date range, its last day whole", 5,
         [](POEnquiryTest& t) {
             t.w->chkDates->click();
             t.w->c1DateFrom->setValue(QDateTime(QDate(2001, 3, 2), QTime(0, 0)));
             // Midnight at the start of 3 March, while 01000003 is dated nine o'clock that day. It
             // is found because the whole last day belongs to the range.
             t.w->c1DateTo->setValue(QDateTime(QDate(2001, 3, 3), QTime(0, 0)));
         },
         "01000003,01000002"},
        {"an order without lines once in the detail enquiry", 6,
         [](POEnquiryTest& t) { t.w->zqddSupplier->setBoundValue(t.supplierB); },
         "02000006,02000005,02000004,01000003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.mode);
        // The same steps as search(), written out because the criteria have to be set between
        // unticking the range and searching.
        if (w->chkDates->isChecked())
            w->chkDates->click();
        c.set(*this);
        ASSERT_TRUE(w->SearchNow());
        EXPECT_EQ(numbers().join(u','), QString::fromLatin1(c.expected));
        EXPECT_EQ(w->staInfo->currentMessage(),
                  *c.expected ? QStringLiteral("Search complete, %1 record(s) found.").arg(numbers().size())
                              : QStringLiteral("No records found."));
        // An empty expected string begins with the terminating zero, so this reads as: the grid is
        // enabled exactly when orders are expected.
        EXPECT_EQ(w->fgData->isEnabled(), *c.expected != 0);
        delete w.data();
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, TheShownColumnsAndStatusNames)
{
    search(5);
    // PONumber is the column for the eye, with the hyphen. PO_Number holds the plain key and is
    // checked as hidden below, yet the helpers still read it.
    EXPECT_EQ(shown("01000001", "PONumber"), "01-000001");
    EXPECT_EQ(shown("01000001", "Account_Name"), nameA);
    EXPECT_EQ(shown("01000001", "Contact_Name"), "Anna Apfel");
    EXPECT_EQ(shown("01000001", "Supplier_Ref"), "O'Brien 1");
    EXPECT_EQ(shown("01000002", "Ordered_Total"), "100.00");
    EXPECT_EQ(shown("01000002", "Supplier_Currency"), "USD");
    EXPECT_EQ(shown("01000003", "POStatus"), "Completed");
    EXPECT_EQ(shown("02000004", "POStatus"), "Cancelled");
    EXPECT_EQ(shown("02000006", "POStatus"), "55") << "an unknown code shows its number";
    // The enquiry has two header rows: a group title above and the column's own title below it.
    EXPECT_EQ(w->fgData->textMatrix(0, col("Ordered_Total")), "Total Value");
    EXPECT_EQ(w->fgData->textMatrix(1, col("Ordered_Total")), "Ordered");
    EXPECT_EQ(w->fgData->textMatrix(0, col("POStatus")), "Last Updated");
    for (const char* hidden : {"PO_Number", "Contact_Id", "PO_Status"})
        EXPECT_TRUE(w->fgData->colHidden(col(hidden))) << hidden;
    // The window must be built anew to show the other texts; search(6) below does that once the
    // language is loaded.
    delete w.data();

    // A translation with an apostrophe is a bound value, not statement text.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Language.csv"));
    {
        // The inner block closes the file, which writes its contents to disk before
        // LanguageInitialise reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Key,English,German,French,American,Dutch\n"
                "POrder0028,Compl'eted,,,,\n"
                "POrder0026,Un'fulfilled,,,,\n");
    }
    clsLanguage language;
    language.LanguageInitialise(0, file);
    search(6);
    EXPECT_EQ(shown("01000003", "POStatus"), "Compl'eted");
    // Both lines of this order have status 201, so it does not matter that shown() reads the first
    // one.
    EXPECT_EQ(shown("01000001", "POLineStatus"), "Un'fulfilled");
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, HomeCurrencyValues)
{
    auto& db = m_db->db();
    const auto par = [&](const QString& key, const QString& data) {
        db.exec("INSERT INTO " + db.tableName("VOLMAR.KRTPAR") + " (PAR_DBKEY, PAR_DATA) VALUES (?, ?)", {key, data});
    };
    // The key is "000156", the currency, "0" and the entry, so the second USD rate is stored under
    // 000156USD002. The data is positional: the rate fills nine characters and its start date
    // follows as ddMMyy, padded to twenty. Changing a width would move the date away from its
    // place.
    const auto rate = [&](const char* cur, const char* entry, const char* value, const QDate& start) {
        par(QStringLiteral("000156") + QString::fromLatin1(cur) + u'0' + QString::fromLatin1(entry),
            QString::fromLatin1(value).leftJustified(9) + start.toString(QStringLiteral("ddMMyy")).leftJustified(20));
    };
    // Removes the rates already in the database, so that the first check below really runs without
    // any.
    db.exec("DELETE FROM " + db.tableName("VOLMAR.KRTPAR") + " WHERE PAR_DBKEY LIKE '000156%'");
    // A multiplying currency of its own.
    par(QStringLiteral("0001550MUL00"), QStringLiteral("Test MUL").leftJustified(25) + QStringLiteral("M").leftJustified(39) + "20");
    order("02000007", 10, supplierA, 0, QVariant(QMetaType(QMetaType::Int)), "", "DE", "MUL", 100, 10,
          QDateTime(QDate(2002, 2, 1), QTime(9, 0)), QVariant(QMetaType(QMetaType::QDateTime)));
    // The rates were deleted and a currency and an order added since SetUp last cleared the cache.
    modGetRS::ClearRecordsetCache();
    const QString home = QStringLiteral("EUR");

    search(5);
    w->chkHomeCurrency->click(); // searches at once
    EXPECT_EQ(shown("01000002", "Ordered_Total"), "100.00") << "no rates: stored values";
    EXPECT_EQ(shown("01000002", "Supplier_Currency"), "USD") << "never labelled home currency";
    EXPECT_EQ(shown("01000001", "Supplier_Currency"), home);

    // Of the two USD entries the one starting tomorrow must be passed over. Using it would show
    // 50.00 for order 01000002 instead of 80.00.
    rate("USD", "01", "2", today.addDays(1));    // not started
    rate("USD", "02", "1.25", today.addMonths(-1)); // today's
    rate("GBP", "01", "0,8", today);               // decimal comma
    rate("MUL", "01", "1.5", today);               // multiplies
    // Dividing by a zero rate is impossible, so the order has to keep its stored value together
    // with its own currency.
    rate("CHF", "01", "0", today);                 // no usable rate
    ASSERT_TRUE(w->SearchNow()) << "the rates are read again";
    // USD 100 / 1.25 = 80 and 50 / 1.25 = 40; GBP 100 / 0.8 = 125; MUL 100 * 1.5 = 150 and 10 *
    // 1.5 = 15. CHF has only the zero rate and SEK none, so both stay unconverted, and EUR needs
    // no conversion.
    const struct {
        const char *number, *ordered, *received, *currency;
    } cases[] = {
        {"01000002", "80.00", "40.00", "EUR"},  {"01000003", "125.00", "125.00", "EUR"},
        {"02000007", "150.00", "15.00", "EUR"}, {"02000004", "200.00", "0.00", "CHF"},
        {"02000005", "100.00", "0.00", "SEK"},  {"01000001", "100.00", "0.00", "EUR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(c.number, "Ordered_Total"), c.ordered) << c.number;
        EXPECT_EQ(shown(c.number, "Received_Total"), c.received) << c.number;
        EXPECT_EQ(shown(c.number, "Supplier_Currency"), c.currency) << c.number;
    }
    w->chkHomeCurrency->click();
    EXPECT_EQ(shown("01000002", "Ordered_Total"), "100.00") << "unticked: stored values again";
    delete w.data();

    // The line values of the detail enquiry by their order's currency.
    search(6);
    w->chkHomeCurrency->click();
    const FlexGrid& g = *w->fgData;
    // Collected by a loop because the order has three lines and rowOf() would give just the first.
    // At 1.25 the stored pairs 40/40, 30/10 and 30/0 become 32/32, 24/8 and 24/0.
    QStringList values;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (!g.isSubtotal(r) && g.textMatrix(r, col("PO_Number")).trimmed() == "01000002")
            values << g.textDisplay(r, col("Ordered_Value")) + u'/' + g.textDisplay(r, col("Received_Value"));
    EXPECT_EQ(values, (QStringList{"32.00/32.00", "24.00/8.00", "24.00/0.00"}));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, DetailOutlineOnePerOrderCollapsed)
{
    // Must come before the window opens, since without a registered order window the View button
    // stays disabled.
    POWindowDouble::Register();
    search(6);
    const FlexGrid& g = *w->fgData;
    int groups = 0;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        if (g.isSubtotal(r)) {
            ++groups;
            EXPECT_EQ(g.isCollapsed(r), FlexGrid::OutlineCollapsed);
        }
    EXPECT_EQ(groups, 6);
    // The lines give 2 + 3 + 1 = 6 rows, and each of the three orders without lines still has one,
    // which makes 9.
    EXPECT_EQ(numbers().size(), 9) << "two, three and one lines, three orders without";
    EXPECT_EQ(numbers().count("01000002"), 3);
    // Double click and the keypad toggle a group row; View opens the order below it.
    const int group = rowOf("01000002") - 1;
    ASSERT_TRUE(g.isSubtotal(group));
    w->fgData->setRow(group);
    // Stands in for the double click, by emitting the list grid's own signal.
    emit w->ListGrid()->EditRequested();
    EXPECT_EQ(g.isCollapsed(group), FlexGrid::OutlineExpanded);
    // The signal passes the key by reference, so it needs a variable. The handler sets it to 0 to
    // keep the grid from acting on the key too, as checked below.
    int key = 107;
    emit w->fgData->keyDown(key, 0);
    EXPECT_EQ(g.isCollapsed(group), FlexGrid::OutlineCollapsed);
    EXPECT_EQ(key, 0) << "swallowed";
    w->fgData->setRow(group);
    w->cmdView()->click();
    EXPECT_EQ(POWindowDouble::calls, (QStringList{"01000002 1"}));
    // Opening from the group row also moves the current row down to the order's first line.
    EXPECT_EQ(w->fgData->row(), group + 1);
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, OverdueRequiredDates)
{
    // The lists mark overdue dates while loading, with no further call. The date must lie before
    // today: yesterday turns red, today does not.
    open(2);
    EXPECT_EQ(foreOf("01000001"), QColor(255, 0, 0)) << "required yesterday";
    EXPECT_NE(foreOf("02000005"), QColor(255, 0, 0)) << "no date: left alone";
    delete w.data();
    open(4);
    EXPECT_EQ(foreOf("01000002"), QColor(0, 0, 0)) << "required today";
    // A re-sort marks again.
    w->ListGrid()->SetSort(col("Required_Date"), clsListGrid::SortAscending);
    // Refilling the rows could lose their colours, so the marking has to run again after the
    // refresh.
    ASSERT_TRUE(w->RefreshData(true));
    EXPECT_EQ(foreOf("01000002"), QColor(0, 0, 0));
    delete w.data();
    // Enquiries mark after PopupHidden only, a dateless row never failing it.
    search(5);
    // Straight after a search an enquiry has not coloured anything, although this order is
    // overdue.
    EXPECT_NE(foreOf("01000001"), QColor(255, 0, 0));
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(0))));
    EXPECT_EQ(foreOf("01000001"), QColor(255, 0, 0));
    EXPECT_EQ(foreOf("01000002"), QColor(0, 0, 0));
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, DateRangeRules)
{
    open(5);
    // A From date after the To date moves it, and the reverse.
    w->c1DateTo->setValue(QDateTime(today.addDays(-10), QTime(0, 0)));
    // To stands at ten days ago, so a From of five days ago would turn the range round. To is
    // pulled along to the same day.
    w->c1DateFrom->setValue(QDateTime(today.addDays(-5), QTime(0, 0)));
    EXPECT_EQ(w->c1DateTo->Value().toDateTime().date(), today.addDays(-5));
    // The other direction: twenty days ago lies before From, so From follows it back.
    w->c1DateTo->setValue(QDateTime(today.addDays(-20), QTime(0, 0)));
    EXPECT_EQ(w->c1DateFrom->Value().toDateTime().date(), today.addDays(-20));
    EXPECT_EQ(w->c1DateTo->MaxDate().toDateTime().date(), today) << "no date after today";
    // Moved away from the default, so that the reset by the next click can be seen.
    w->zqddDates->setBoundValue("1");
    w->chkDates->click(); // unticked: the defaults again
    EXPECT_EQ(w->zqddDates->BoundValue().toString(), "0");
    EXPECT_EQ(w->c1DateFrom->Value().toDateTime().date(), today.addDays(-91));
    EXPECT_EQ(w->c1DateTo->Value().toDateTime().date(), today);
    // The two kinds of control are locked in different ways: the dropdown becomes read-only, the
    // date box is disabled.
    EXPECT_TRUE(w->zqddDates->ReadOnly());
    EXPECT_FALSE(w->c1DateFrom->isEnabled());
}

TEST_P(POEnquiryTest, CompleteNumberLocksTheOtherInputsOut)
{
    open(4);
    setNumber(*w, "01", "000002");
    ASSERT_TRUE(w->orderNo->FullOrderNo());
    // Dropdowns lock through their ReadOnly property and plain widgets by being disabled, so
    // either one counts here.
    for (QWidget* c : std::initializer_list<QWidget*>{w->zqddUser, w->zqddSupplier, w->zqddContact, w->zqddCountries,
                                                      w->zqddDates, w->txtSuppRef, w->c1DateFrom, w->chkDates,
                                                      w->chkHomeCurrency})
        EXPECT_TRUE(!c->isEnabled() || c->property("ReadOnly").toBool()) << c->objectName().toStdString();
    EXPECT_TRUE(w->cmdSearchNow->isEnabled());
    // Two digits and five make seven, one short of a complete number, which must unlock the other
    // inputs.
    w->orderNo->part(1)->setText("00000");
    ASSERT_FALSE(w->orderNo->FullOrderNo());
    EXPECT_TRUE(w->zqddUser->isEnabled() && !w->zqddUser->ReadOnly());
    EXPECT_TRUE(w->chkDates->isEnabled());
    // Unlocking must not override the date range box: while that is unticked, the date type stays
    // locked.
    EXPECT_TRUE(w->zqddDates->ReadOnly()) << "Date Range On unticked in a list";
}

TEST_P(POEnquiryTest, SupplierAndContact)
{
    open(5);
    // With no supplier chosen the dropdown offers every contact of the company, and the account
    // name column is shown to tell them apart.
    EXPECT_EQ(w->zqddContact->ListCount(),
              m_db->db().scalar("SELECT COUNT(*) FROM " + m_db->db().tableName("KVN.Supplier_Contacts") + " WHERE Company = '001'").toInt());
    EXPECT_FALSE(w->zqddContact->ColHidden("Account_Name"));
    // A contact chosen without a supplier chooses its supplier and stays chosen.
    w->zqddContact->setBoundValue(990002);
    // Called directly to run what follows a user's choice. It sets the supplier, which narrows the
    // contact list, and the chosen contact must survive that.
    w->zqddContact_Click();
    EXPECT_EQ(w->zqddSupplier->BoundValue().toString().trimmed(), supplierB);
    EXPECT_EQ(w->zqddContact->BoundValue().toInt(), 990002);
    EXPECT_TRUE(w->zqddContact->ColHidden("Account_Name"));
    const int ofB = w->zqddContact->ListCount();
    EXPECT_GE(ofB, 1);
    // Another supplier: its contacts only, none chosen.
    w->zqddSupplier->setBoundValue(supplierA);
    w->zqddSupplier_Click();
    // Nothing chosen may come back as a null or as an invalid value, and both are accepted.
    EXPECT_TRUE(w->zqddContact->BoundValue().isNull() || !w->zqddContact->BoundValue().isValid());
    bool found = false;
    // Reading an entry means selecting it, so this walk changes the choice and has to follow the
    // check that none was made. Each entry must belong to supplier A, and the fixture's contact
    // must be among them.
    for (int i = 0; i < w->zqddContact->ListCount(); ++i) {
        w->zqddContact->setListIndex(i);
        found = found || w->zqddContact->BoundValue().toInt() == 990001;
        EXPECT_EQ(w->zqddContact->ColValue("Account").toString().trimmed(), supplierA);
    }
    EXPECT_TRUE(found);
}

TEST_P(POEnquiryTest, HeaderSortAndNewSearch)
{
    search(5);
    clsListGrid& list = *w->ListGrid();
    EXPECT_EQ(list.SortCol(), col("PONumber"));
    EXPECT_EQ(list.SortOrder(), clsListGrid::SortDescending);
    // Emits the signal of a header click. The order goes by reference, hence the local variable;
    // the tests read the resulting direction from the list grid instead.
    const auto click = [&](const char* key) {
        int order = 0;
        emit w->fgData->beforeSort(col(key), order);
    };
    click("PONumber");
    EXPECT_EQ(numbers().first(), "01000001") << "ascending after the search's descending";
    click("PONumber");
    EXPECT_EQ(numbers().first(), "02000006");
    // A different column starts ascending again, whatever the last direction was. Order 02000006
    // has a total of 1, so it comes first.
    click("Ordered_Total");
    EXPECT_EQ(list.SortOrder(), clsListGrid::SortAscending);
    EXPECT_EQ(numbers().first(), "02000006") << "the smallest total";

    // Goes back to empty criteria, but not wholly to the state after loading: Export stays enabled
    // and picData stays hidden, while ModesTable finds the opposite in a newly loaded enquiry.
    w->cmdNewSearch->click();
    EXPECT_EQ(w->fgData->rows(), w->fgData->fixedRows());
    EXPECT_FALSE(w->fgData->isEnabled());
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_TRUE(w->staInfo->currentMessage().isEmpty());
    EXPECT_TRUE(w->cmdExport->isEnabled()) << "Export stays";
    // search() had unticked the range, so the tick shows that the default was restored.
    EXPECT_TRUE(w->chkDates->isChecked());
    EXPECT_FALSE(w->picData->isVisible());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, ViewOpensANewWindowEachTimeInTheModesEditMode)
{
    POWindowDouble::Register();
    // Pairs of mode and expected edit mode: the lists open orders with 0, the enquiry with 1.
    for (const auto& [mode, edit] : {std::pair{2, 0}, std::pair{4, 0}, std::pair{5, 1}}) {
        POWindowDouble::calls.clear();
        // The enquiry needs a search with the dates off to find the old orders; the lists are
        // filled by loading.
        if (mode == 5)
            search(mode);
        else
            open(mode);
        ASSERT_TRUE(w->cmdView()->isEnabled());
        w->fgData->setRow(0); // a header row: the first data row
        w->cmdView()->click();
        // The second click must open a further window instead of reusing the first, so the log
        // holds two equal entries.
        w->cmdView()->click();
        const QString first = numbers().first();
        EXPECT_EQ(POWindowDouble::calls, (QStringList{first + u' ' + QString::number(edit), first + u' ' + QString::number(edit)}));
        EXPECT_EQ(w->fgData->row(), w->fgData->fixedRows());
        EXPECT_TRUE(w->cmdView()->isEnabled());
        delete w.data();
    }
    // A window that could not open the order is dropped, not shown.
    const auto orderWindows = [] {
        // No MDI frame exists in this test, so order windows are top-level widgets and can be
        // counted by object name.
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            n += top->objectName() == "frmPurchOrders" ? 1 : 0;
        return n;
    };
    // Clears away the windows opened by the loop above, so the count can start from zero.
    // topLevelWidgets returns a copy, so deleting does not disturb the list being walked.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmPurchOrders")
            delete top;
    POWindowDouble::answer = false;
    POWindowDouble::calls.clear();
    open(2);
    w->cmdView()->click();
    QApplication::processEvents();
    // One call and no window left: the order was asked for, refused, and the new window dropped.
    EXPECT_EQ(POWindowDouble::calls.size(), 1);
    EXPECT_EQ(orderWindows(), 0);
    EXPECT_TRUE(w->cmdView()->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, PopupHiddenRunsTheLastStatementAgainAndKeepsItsPlace)
{
    open(2);
    ASSERT_EQ(numbers(), (QStringList{"02000005", "01000001"}));
    // Makes the order the current one, so the checks below can tell whether the position follows
    // the order or the row number.
    w->fgData->setRow(rowOf("01000001"));
    // Criteria changed since: the last statement runs, not the shown criteria.
    w->txtSuppRef->setText("nothing");
    // Turns a completed order into a draft behind the window's back, so running the statement
    // again must add it to the list.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Purch_Orders") + " SET PO_Status = 0 WHERE PO_Number = '01000003'");
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(0))));
    EXPECT_EQ(numbers(), (QStringList{"02000005", "01000003", "01000001"}));
    EXPECT_EQ(w->fgData->row(), rowOf("01000001")) << "the current order found again";
    EXPECT_EQ(w->staInfo->currentMessage(), "Search complete, 3 record(s) found.");
    // The trace names the re-query, which separates it from a new search that happened to find the
    // same orders.
    EXPECT_TRUE(m_db->traceLines().join(u'\n').contains("Requery rs: frmPOEnquiry.PopupHidden.dbsData.Recordset"));
    // The current order has left the list: the last row.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Purch_Orders") + " SET PO_Status = 10 WHERE PO_Number = '01000001'");
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(10))));
    EXPECT_EQ(numbers(), (QStringList{"02000005", "01000003"}));
    EXPECT_EQ(w->fgData->row(), w->fgData->rows() - 1);
    // Every order gone: no records, Open disabled.
    m_db->db().exec("UPDATE " + m_db->db().tableName("KVN.Purch_Orders") + " SET PO_Status = 10");
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(10))));
    EXPECT_EQ(w->staInfo->currentMessage(), "No records found.");
    EXPECT_FALSE(w->cmdView()->isEnabled());
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, AFailedRequeryIsTheListsOwnMessage)
{
    open(2);
    // The table goes away under the held statement.
    m_db->db().execDdl("ALTER TABLE " + m_db->db().tableName("KVN.Purch_Orders") + " RENAME TO Purch_Orders_Gone");
    ASSERT_TRUE(QMetaObject::invokeMethod(w.data(), "PopupHidden", Q_ARG(QVariant, QVariant(0))));
    // Exactly one message, since a failure reported at two levels would ask the user twice.
    ASSERT_EQ(answerer.asked.size(), 1u);
    EXPECT_TRUE(answerer.asked[0].prompt.startsWith("Unable to display Purchase Orders - Draft list."))
        << answerer.asked[0].prompt.toStdString();
    // A failure must not leave the grid with painting switched off, or it would stay frozen after
    // the message.
    EXPECT_TRUE(w->fgData->redraw()) << "painting resumed";
}

TEST_P(POEnquiryTest, ExportTitleBlockShapes)
{
    // Joins the cells of each row with bars, so a row of n columns contains n - 1 of them and its
    // width can be checked by counting.
    const auto titles = [this] {
        std::vector<QStringList> rows = w->ExportTitles();
        QStringList out;
        for (const QStringList& r : rows)
            out << r.join(u'|');
        return out;
    };
    open(5);
    // Unticks the range the enquiry starts with, so no date criterion takes part in the title
    // block.
    w->chkDates->click();
    {
        const QStringList t = titles();
        ASSERT_EQ(t.size(), 3) << "caption, empty row, created on";
        EXPECT_EQ(t[0], "Purchase Orders - Enquiry");
        EXPECT_TRUE(t[1].isEmpty());
        EXPECT_TRUE(t[2].startsWith("Created on "));
    }
    // As in the search, a complete number makes the other criteria irrelevant, so the reference X
    // must not appear in the block.
    setNumber(*w, "01", "000001");
    w->txtSuppRef->setText("X");
    {
        const QStringList t = titles();
        ASSERT_EQ(t.size(), 5);
        EXPECT_EQ(t[2], "Order Number: 01-000001") << "the number alone";
    }
    w->cmdNewSearch->click();
    // New Search has ticked the range again, so it has to be switched off once more.
    w->chkDates->click();
    w->orderNo->part(0)->setText("01");
    w->orderNo->part(1)->setText("0");
    w->zqddSupplier->setBoundValue(supplierA);
    w->zqddSupplier_Click();
    w->zqddContact->setBoundValue(990001);
    {
        const QStringList t = titles();
        ASSERT_EQ(t.size(), 7);
        EXPECT_EQ(t[2], "Order Number: 01-0**||||") << "every row five columns wide";
        // Supplier and contact share a row. The four bars put the contact into the fifth column,
        // which is what makes the block five columns wide.
        EXPECT_EQ(t[4], "Supplier: " + w->zqddSupplier->Text() + "||||Contact: " + w->zqddContact->Text());
        EXPECT_EQ(t[6].count(u'|'), 4) << "five columns with a contact";
    }
    // The note on home currency goes into the eighth column and widens each row to match, so the
    // last row now has seven bars.
    w->chkHomeCurrency->click();
    {
        const QStringList t = titles();
        EXPECT_EQ(t.last().count(u'|'), 7) << "eight columns with home currency";
        EXPECT_TRUE(t.last().endsWith("|Show all values in the home currency"));
    }
    EXPECT_TRUE(answerer.asked.empty());
}

TEST_P(POEnquiryTest, PurchasesMenuKeepsOneWindowPerMode)
{
    modPurchaseEnquiryForms::RegisterPurchaseEnquiryForms();
    frmMDI mdi;
    mdi.Load();
    mdi.Show();
    // The menu's item numbers are not quite the modes used elsewhere: item 3 opens the goods
    // received list, which open() reaches as mode 4.
    for (int item : {2, 3, 5, 6}) {
        QAction* a = mdi.MenuItem("mnuPurchOrdersSub", item);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    // Item 2 is chosen twice, yet four windows are expected: the second choice must bring back the
    // draft list already open.
    for (int item : {2, 3, 5, 6, 2})
        mdi.mnuPurchOrdersSub_Click(item);
    QApplication::processEvents();
    QStringList titles;
    for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
        titles << sub->widget()->windowTitle();
    // Sorted so that the comparison does not depend on the order in which the area lists its
    // windows.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Purchase Orders - Detail Enquiry", "Purchase Orders - Draft", "Purchase Orders - Enquiry",
                                   "Purchase Orders - Goods Received"}));
    // Closed and chosen again: the same object, a clean start.
    QPointer<frmPOEnquiry> enquiry;
    for (QMdiSubWindow* sub : mdi.mdiArea()->subWindowList())
        if (sub->widget()->windowTitle() == "Purchase Orders - Enquiry")
            enquiry = qobject_cast<frmPOEnquiry*>(sub->widget());
    ASSERT_NE(enquiry, nullptr);
    // This and the next two steps leave the enquiry with an unticked range, a reference and a
    // result, so that a clean start can be told from a kept state.
    enquiry->chkDates->click();
    enquiry->txtSuppRef->setText("AB");
    ASSERT_TRUE(enquiry->SearchNow());
    modForms::CloseForm(enquiry);
    QApplication::processEvents();
    mdi.mnuPurchOrdersSub_Click(5);
    QApplication::processEvents();
    // The QPointer would be null if closing had deleted the window. Still set, it shows that the
    // menu used the old object again, so the resets checked below are the window's own work.
    ASSERT_FALSE(enquiry.isNull());
    EXPECT_FALSE(enquiry->Searched());
    EXPECT_TRUE(enquiry->picData->isVisible());
    EXPECT_TRUE(enquiry->chkDates->isChecked());
    EXPECT_TRUE(enquiry->txtSuppRef->text().isEmpty());
    EXPECT_TRUE(answerer.asked.empty());
    // Closes the enquiries while the frame and its area still exist, before mdi goes out of scope.
    mdi.mdiArea()->closeAllSubWindows();
}

// Runs the whole fixture once for each database backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Db, POEnquiryTest, ::testing::ValuesIn(ldxtest::backends()), ldxtest::BackendParamName{});

// The draft list and the detail enquiry on the demo company's purchase orders.
TEST(POEnquiryPicture, DraftsAndDetailScreenshot)
{
    coretest::DemoPictureSession session;
    for (const auto& [mode, file] : {std::pair{2, "purchaseenquiry/purchase-orders-draft.png"},
                                     std::pair{6, "purchaseenquiry/purchase-orders-detail.png"}}) {
        frmPOEnquiry w;
        // The window lives on the stack, so Qt must not delete it when it is closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setOrderMenu(mode);
        ASSERT_TRUE(w.LoadForm());
        w.resize(1500, 640);
        w.show();
        QApplication::processEvents();
        // The draft list is filled by loading, but the detail enquiry needs a search, with the
        // range off so that older orders appear too.
        if (mode == 6) {
            w.chkDates->click();
            ASSERT_TRUE(w.SearchNow());
            // Opens the first group with at least two lines, so the picture shows an expanded
            // order. Row r is the group and r + 1 its first line; if r + 2 is not a group row
            // either, there is a second line. The bound on r + 2 keeps the test inside the grid.
            for (int r = w.fgData->fixedRows(); r < w.fgData->rows(); ++r)
                if (w.fgData->isSubtotal(r) && r + 2 < w.fgData->rows() && !w.fgData->isSubtotal(r + 2)) {
                    w.fgData->setIsCollapsed(r, FlexGrid::OutlineExpanded);
                    break;
                }
        }
        EXPECT_GT(w.fgData->rows(), w.fgData->fixedRows());
        QApplication::processEvents();
        // SaveScreenshot returns an empty string on success, so comparing with one makes any
        // returned text appear in the failure output.
        ASSERT_EQ(ldxtest::SaveScreenshot(w, QString::fromLatin1(file)), QString());
    }
    EXPECT_TRUE(session.answerer.asked.empty());
}

} // namespace

#include "test_frmPOEnquiry.moc"
