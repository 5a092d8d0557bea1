/*
 * Checks how addresses are split, formatted and offered in lists, mostly against a database whose
 * backend is the test parameter. The address tests compare returned text, country codes and
 * destination types with tables of cases. The list tests insert orders or returns, choose a
 * customer in a small window, call a fill routine and read the dropdowns back. Country and control
 * rows come through a shared cache, so a test that changes those tables by SQL clears the cache
 * before it asks again. The one-line address test needs no database and runs once.
 */
#include "CoreDatabase.h"
#include "SessionRows.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modAppPublicQLA.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modLDXAddresses.h"
#include "core/modQLANameAddress.h"
#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using coretest::CoreDatabase;
using coretest::SessionGuard;
using coretest::setSessionUser;

const QString CRLF = QStringLiteral("\r\n");

// Joins the lines with CRLF and puts no break after the last one, so an expected text with a
// trailing line break would not match. The literals are read as UTF-8, which keeps umlauts and ß
// intact.
QString block(std::initializer_list<const char*> lines)
{
    QStringList l;
    for (const char* line : lines)
        l << QString::fromUtf8(line);
    return l.join(CRLF);
}

class CoreAddresses : public ::testing::TestWithParam<ldxtest::Backend> {};

TEST_P(CoreAddresses, SplitNameAddressIntoLines)
{
    CoreDatabase s(GetParam());
    // Two kinds of missing value are tried: an invalid QVariant and a null QVariant that still has
    // the string type. Both must count as "not given" for the PO box, the postcode and the
    // country.
    const QVariant none;
    const QVariant null(QMetaType(QMetaType::QString));
    struct Case {
        const char* text;
        QVariant poBox, postcode, country;
        QString expected;
        int lines; // pieces written to the out lines
    } cases[] = {
        // Trailing colons leave no empty lines; the postcode becomes the last line.
        {"Hansa KG:Weg 1:Hamburg::", none, QStringLiteral("20095"), QStringLiteral("DE"),
         block({"Hansa KG", "Weg 1", "Hamburg", "20095"}), 4},
        // A postcode the text holds already, in any case, is not added.
        {"Hansa KG:Weg 1:se10 9jb London", none, QStringLiteral("SE10 9JB"), none,
         block({"Hansa KG", "Weg 1", "se10 9jb London"}), 3},
        {"Hansa KG:Weg 1", null, null, null, block({"Hansa KG", "Weg 1"}), 2},
        // A PO box goes after the name, without leading zeros.
        {"Hansa KG:Weg 1", QStringLiteral("001234"), QStringLiteral("20095"), none,
         block({"Hansa KG", "P.O. BOX 1234", "Weg 1", "20095"}), 4},
        // A text of the name alone: the PO box still follows the name.
        {"Hansa KG", QStringLiteral("77"), none, none, block({"Hansa KG", "P.O. BOX 77"}), 2},
        {"Hansa KG::", 77, QStringLiteral("20095"), none, block({"Hansa KG", "P.O. BOX 77", "20095"}), 3},
        {"Hansa KG:Weg 1", QStringLiteral("000000"), none, none, block({"Hansa KG", "Weg 1"}), 2},
        {"Hansa KG:Weg 1", QStringLiteral("  "), none, none, block({"Hansa KG", "Weg 1"}), 2},
        // A foreign country adds its accounting name; the home country in another case does not.
        {"Alpen Büro:Mariahilfer Straße 88:Wien", none, QStringLiteral("1070"), QStringLiteral("AT"),
         block({"Alpen Büro", "Mariahilfer Straße 88", "Wien", "1070", "Austria"}), 4},
        {"A:B", none, none, QStringLiteral("de"), block({"A", "B"}), 2},
        {"A:B", none, none, QStringLiteral(""), block({"A", "B"}), 2},
        {"A:B", none, none, QStringLiteral("XX"), block({"A", "B"}), 2}, // no accounting name
        // Nine pieces give seven lines: the appended postcode is lost.
        {"1:2:3:4:5:6:7:8", none, QStringLiteral("99999"), none, block({"1", "2", "3", "4", "5", "6", "7"}), 7},
        // Empty pieces stay as empty lines.
        {"A::C", none, none, none, block({"A", "", "C"}), 3},
    };
    for (const Case& c : cases) {
        // Each slot starts with a marker text, so the test can tell a slot the call left alone
        // from one it set to an empty line. For "A::C" slot 2 must become empty, while slots 4 to
        // 7 must still read "kept".
        std::array<QString, 7> lines;
        lines.fill(QStringLiteral("kept"));
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(modQLANameAddress::SplitNameAddress(text, c.poBox, c.postcode, lines, QStringLiteral(":"), c.country),
                  c.expected)
            << c.text;
        // The returned text can hold more lines than the out array receives, so only the first
        // c.lines pieces are compared. In the Austrian case the text has five lines, ending in
        // "Austria", but the count is 4: the country name is in the returned text and the fifth
        // slot stays "kept".
        const QStringList expectedLines = c.expected.split(CRLF).mid(0, c.lines);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(lines[size_t(i)], i < c.lines ? expectedLines[i] : QStringLiteral("kept")) << c.text << " line " << i + 1;
    }
}

TEST_P(CoreAddresses, AddressTextByTheCountrysFormat)
{
    CoreDatabase s(GetParam());
    struct Case {
        // The country name and the country code are separate inputs: the name is what gets
        // printed, the code only picks the layout. So the "DE" cases with an empty name print no
        // country line, and "ZZ" still prints "Norway".
        const char *a1, *a2, *a3, *town, *postcode, *country, *code;
        QString expected;
    } cases[] = {
        // DE: format 1, postcode and town on one line.
        {"Halle 7", " Barkhausenstraße 20 ", "", "Bremerhaven", "27568", "", "DE",
         block({"Halle 7", "Barkhausenstraße 20", "27568 Bremerhaven"})},
        {"Halle 7", "", "", "Bremerhaven", "  ", "", "DE", block({"Halle 7", "Bremerhaven"})},
        {"Halle 7", "", "", "", "27568", "", "DE", block({"Halle 7", "27568"})},
        // GB: format 0, the town before the postcode; the country name last.
        {"Harbour Books", "5 Nelson Road", "Greenwich", "London", "SE10 9JB", "United Kingdom", "GB",
         block({"Harbour Books", "5 Nelson Road", "Greenwich", "London", "SE10 9JB", "United Kingdom"})},
        // A code not in the list reads as format 0.
        {"Box 1", "", "", "Oslo", "0150", "Norway", "ZZ", block({"Box 1", "Oslo", "0150", "Norway"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::BuildAddressText(QString::fromUtf8(c.a1), QString::fromUtf8(c.a2), QString::fromUtf8(c.a3),
                                           QString::fromUtf8(c.town), QString::fromUtf8(c.postcode),
                                           QString::fromUtf8(c.country), QString::fromUtf8(c.code)),
                  c.expected)
            << c.a1 << " " << c.code;

    // A blank line adds neither text nor a line break. The break goes in only between two lines
    // and each line is trimmed, so " x " followed by "y" gives "x", CRLF, "y".
    QString b;
    modLDX::AppendAddressLine(b, QStringLiteral("  "));
    EXPECT_EQ(b, QString());
    modLDX::AppendAddressLine(b, QStringLiteral(" x "));
    modLDX::AppendAddressLine(b, QStringLiteral("y"));
    EXPECT_EQ(b, QStringLiteral("x\r\ny"));
}

TEST_P(CoreAddresses, DeliveryAddressRows)
{
    CoreDatabase s(GetParam());
    ado::Recordset rs;
    // The sort order matters, because the first check reads whichever row the recordset opens on,
    // here the one with the lowest Delivery_Id.
    rs.Open(QStringLiteral("Select * From KVN.Delivery_Addresses Where Company = '001' Order By Delivery_Id"), &s.cn(),
            ado::adOpenStatic, ado::adLockReadOnly);
    EXPECT_EQ(modLDX::FormatDeliveryAddress(rs), block({"Betriebshof Ost", "Bockelmannstraße 5", "21337 Lüneburg"}));
    // The filter moves the recordset to the matching row. The formatter works on the current row
    // and does not move it, so a single MoveNext then reaches the end, where the result must be an
    // empty text and not an error.
    rs.setFilter(QStringLiteral("Delivery_Id = 8"));
    EXPECT_EQ(modLDX::FormatDeliveryAddress(rs),
              block({"Harbour Books Greenwich", "5 Nelson Road", "Greenwich", "London", "SE10 9JB", "United Kingdom"}));
    rs.MoveNext();
    EXPECT_EQ(modLDX::FormatDeliveryAddress(rs), QString()); // EOF
}

TEST_P(CoreAddresses, CountriesAndDestinationTypes)
{
    CoreDatabase s(GetParam());
    EXPECT_EQ(modLDX::GetHomeCountryCode(), QStringLiteral("DE"));
    // Also after another look-up left the shared cached rows past their end.
    ado::Recordset& control = modCacheLookup::LookupRows(QStringLiteral("Control"));
    // MoveLast followed by MoveNext leaves the cached recordset at EOF. Since the rows are shared,
    // GetHomeCountryCode has to position them itself and cannot rely on where the last reader
    // stopped.
    control.MoveLast();
    control.MoveNext();
    ASSERT_TRUE(control.Eof());
    EXPECT_EQ(modLDX::GetHomeCountryCode(), QStringLiteral("DE"));
    EXPECT_EQ(modLDX::GetAddressFormat(QStringLiteral("GB")), 0);
    EXPECT_EQ(modLDX::GetAddressFormat(QStringLiteral("AT")), 1);
    EXPECT_EQ(modLDX::GetAddressFormat(QStringLiteral("ZZ")), 0);
    EXPECT_TRUE(modLDX::IsECCountry(QStringLiteral("FR")));
    EXPECT_FALSE(modLDX::IsECCountry(QStringLiteral("CH")));
    EXPECT_FALSE(modLDX::IsECCountry(QStringLiteral("ZZ")));
    EXPECT_EQ(modLDX::GetCountryName(QStringLiteral("NL")), QStringLiteral("Netherlands"));
    EXPECT_EQ(modLDX::GetCountryName(QStringLiteral("SE")), QString()); // no accounting name

    // The expected types follow from the country first and the VAT number second. With home DE,
    // the home country gives 0 whatever the number. Another EC country gives 1 with a VAT number,
    // but 0 when the number is empty or begins with DE. Countries outside the EC, unknown ones and
    // an empty code give 2, and a VAT number does not change that.
    struct Case {
        const char* country;
        const char* vat;
        int type;
    } cases[] = {
        {"DE", "", 0}, {"DE", "ATU600160", 0},
        {"AT", "", 0}, {"AT", "DE287331456", 0}, {"AT", "ATU600160", 1}, {"NL", "8000170B01", 1},
        {"CH", "", 2}, {"CH", "CHE123", 2}, {"US", "DE1", 2},
        {"", "", 2}, {"ZZ", "ZZ1", 2}, // no country, an unknown country
    };
    // The VAT number needs no country prefix to count: NL with "8000170B01" still gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(modLDX::GetDestinationType(QLatin1String(c.country), QLatin1String(c.vat)), c.type)
            << c.country << " " << c.vat;

    // A home country outside the EC: everything abroad is export.
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Country_Code = 'CH' Where Company = '001'"));
    // The update bypasses the cache, so without this call the next look-ups could still see DE as
    // the home country. Afterwards CH is home and gives 0, while DE and AT, though in the EC, both
    // turn into 2.
    modGetRS::ClearRecordsetCache();
    EXPECT_EQ(modLDX::GetDestinationType(QStringLiteral("CH"), QString()), 0);
    EXPECT_EQ(modLDX::GetDestinationType(QStringLiteral("AT"), QStringLiteral("ATU1")), 2);
    EXPECT_EQ(modLDX::GetDestinationType(QStringLiteral("DE"), QString()), 2);
}

TEST_P(CoreAddresses, CompaniesSharingTheCountryTableReadTheOwnersNames)
{
    CoreDatabase s(GetParam());
    modGetRS::ClearRecordsetCache();
    // From here on look-ups run for company 002 instead of 001. The cache is emptied first so that
    // no rows read earlier for another company can answer.
    modGetRS::SetGetRSCompany(QStringLiteral("002"));
    EXPECT_EQ(modLDX::GetCountryName(QStringLiteral("CH")), QStringLiteral("Switzerland"));
    std::array<QString, 7> lines;
    // The same name must also arrive through SplitNameAddress, which looks it up itself when it
    // appends the foreign country after the postcode. Only the returned text is checked here.
    EXPECT_EQ(modQLANameAddress::SplitNameAddress(QStringLiteral("Swiss Desk AG:Güterstrasse 90:Basel"), QVariant(),
                                                  QStringLiteral("4053"), lines, QStringLiteral(":"), QStringLiteral("CH")),
              block({"Swiss Desk AG", "Güterstrasse 90", "Basel", "4053", "Switzerland"}));
}

// The second argument chooses what comes back: false gives the resolved code, true gives that
// country's address format as text. An unknown code such as "QQ" falls back to "XE" with format 0,
// whereas a blank or empty code goes straight to the home country, DE with format 1.
TEST_P(CoreAddresses, ResolveCountryCodeFallsBackToOtherThenHome)
{
    CoreDatabase s(GetParam());
    struct Case {
        const char* code;
        const char* resolved;
        const char* format;
    } cases[] = {{"AT", "AT", "1"}, {"GB", "GB", "0"}, {"QQ", "XE", "0"}, {"  ", "DE", "1"}, {"", "DE", "1"}};
    for (const Case& c : cases) {
        EXPECT_EQ(modLDX::ResolveCountryCode(QLatin1String(c.code), false), QLatin1String(c.resolved)) << c.code;
        EXPECT_EQ(modLDX::ResolveCountryCode(QLatin1String(c.code), true), QLatin1String(c.format)) << c.code;
    }
    // The fallbacks are removed one after the other. Without the XE row an unknown code resolves
    // to the home country DE. Then the home country itself is set to "QQ", which has no row, so
    // nothing is left to fall back to and the call must raise an error.
    s.cn().Execute(QStringLiteral("Delete From KVN.Countries Where Code = 'XE'"));
    modGetRS::ClearRecordsetCache();
    EXPECT_EQ(modLDX::ResolveCountryCode(QStringLiteral("QQ"), false), QStringLiteral("DE"));
    s.cn().Execute(QStringLiteral("Update KVN.Control Set Country_Code = 'QQ' Where Company = '001'"));
    modGetRS::ClearRecordsetCache();
    // Reaching the line after the call is the failure. The error must carry ADO's "no current
    // record" number and its exact wording, not just be some LdxError.
    try {
        modLDX::ResolveCountryCode(QStringLiteral("QR"), false);
        ADD_FAILURE() << "resolved without a home-country row";
    } catch (const LdxError& e) {
        EXPECT_EQ(e.number(), ado::errors::adErrNoCurrentRecord);
        EXPECT_EQ(e.description(), QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                                  "Requested operation requires a current record."));
    }
}

// The first argument selects the part: 0 the first line, 1 the remaining lines joined by ", ", 2
// all lines joined the same way. Another number such as 3 gives an empty text, and so does part 1
// of a one-line address. Spaces around the whole address are dropped.
TEST(CoreAddressToOneLine, Parts)
{
    const QString address = QStringLiteral("  Halle 7\r\nBarkhausenstraße 20\r\n27568 Bremerhaven ");
    EXPECT_EQ(modAppPublic::AddressToOneLine(0, address), QStringLiteral("Halle 7"));
    EXPECT_EQ(modAppPublic::AddressToOneLine(1, address), QStringLiteral("Barkhausenstraße 20, 27568 Bremerhaven"));
    EXPECT_EQ(modAppPublic::AddressToOneLine(2, address), QStringLiteral("Halle 7, Barkhausenstraße 20, 27568 Bremerhaven"));
    EXPECT_EQ(modAppPublic::AddressToOneLine(3, address), QString());
    EXPECT_EQ(modAppPublic::AddressToOneLine(0, QStringLiteral("One line")), QStringLiteral("One line"));
    EXPECT_EQ(modAppPublic::AddressToOneLine(1, QStringLiteral("One line")), QString());
}

// An enquiry window with the dropdowns the fill routines reach by name.
struct EnquiryWindow {
    // This member must stay ahead of the dropdowns: members are initialised in declaration order,
    // and the dropdowns take the window as their parent.
    QWidget window;
    ZqDropdown* customers = new ZqDropdown(&window);
    ZqDropdown* addresses = new ZqDropdown(&window);
    ZqDropdown* buyers = new ZqDropdown(&window);
    EnquiryWindow()
    {
        customers->setObjectName(QStringLiteral("zqddCustomers"));
        addresses->setObjectName(QStringLiteral("zqddDeliveryAddress"));
        buyers->setObjectName(QStringLiteral("zqddBuyer"));
        customers->setColumns(1);
        // One account is listed with a dot, so a test can choose "1000.130" and still expect the
        // orders stored under "1000130".
        for (const char* account : {"1000120", "1000.130", "1000150", "1000230"})
            customers->AddItem(QLatin1String(account));
        customers->setBoundColumn(QStringLiteral("0"));
    }
    // A null pointer sets an invalid QVariant, which stands for no customer chosen.
    void choose(const char* account)
    {
        customers->setBoundValue(account ? QVariant(QLatin1String(account)) : QVariant());
    }
    // The rows of a dropdown, their columns joined by "|".
    static QStringList rows(ZqDropdown* dd)
    {
        // A dropdown without a recordset yields an empty list. Otherwise the walk runs on a clone,
        // so reading the rows does not move the dropdown's own position.
        QStringList out;
        if (!dd->boundRecordset())
            return out;
        ado::RecordsetPtr rs = modDatabase::CloneRecordsetView(*dd->boundRecordset());
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            QStringList cols;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                cols << rs->Fields(i).Value().toString();
            out << cols.join(u'|');
        }
        return out;
    }
};

class CoreDeliveryLists : public ::testing::TestWithParam<ldxtest::Backend> {
protected:
    // The delivery texts are compared with the order's invoice address as whole strings. In the
    // lists the first line becomes column 0, the other lines joined by ", " become column 1, and
    // the full text with its CRLFs is column 2.
    const QString inv120 = QStringLiteral("Stadtwerke Lüneburg GmbH\r\nAm Alten Eisenwerk 2\r\n21339 Lüneburg");
    const QString hof = QStringLiteral("Betriebshof Ost\r\nBockelmannstraße 5\r\n21337 Lüneburg");
    const QString kz = QStringLiteral("Kundenzentrum\r\nAm Sande 8\r\n21335 Lüneburg");
    const QString inv130 = QStringLiteral("Gymnasium am Stadtpark\r\nStadtparkweg 4\r\n30175 Hannover");

    // Inserts one order and a sub-row for each delivery, numbered from 1. A null QVariant stores a
    // sub-order with no delivery address.
    void order(CoreDatabase& s, const char* number, const char* account, const QString& invoice,
               std::initializer_list<QVariant> deliveries)
    {
        s.db().insertRow(QStringLiteral("KVN.Orders"),
                         {{"Company", "001"}, {"Order_Number", number}, {"Account", account}, {"Invoice_Address", invoice},
                          {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(9, 0))}, {"Ordered_By", 2}});
        int sub = 1;
        for (const QVariant& d : deliveries)
            s.db().insertRow(QStringLiteral("KVN.Order_Sub"), {{"Company", "001"}, {"Order_Number", number},
                                                               {"Order_Sub_Id", sub++}, {"Delivery_Address", d}});
    }
    // Inserts one return with the given number of lines. The line contents are fixed, since the
    // tests vary only how many there are; 0 leaves a return header with no lines at all.
    void returned(CoreDatabase& s, const char* number, const char* account, const QString& invoice,
                  const QVariant& delivery, int lines)
    {
        s.db().insertRow(QStringLiteral("KVN.Returns"),
                         {{"Company", "001"}, {"Return_Number", number}, {"Account", account}, {"Invoice_Address", invoice},
                          {"Delivery_Address", delivery}, {"Return_Date", QDateTime(QDate(2026, 3, 9), QTime(9, 0))},
                          {"Returned_By", 2}});
        for (int line = 1; line <= lines; ++line)
            s.db().insertRow(QStringLiteral("KVN.Return_Lines"),
                             {{"Company", "001"}, {"Return_Number", number}, {"Return_Line_Id", line},
                              {"Product_Code", "PAP-A4-80"}, {"Quantity", 1}, {"Invoice_Number", "000001"},
                              {"Order_Number", "26000001"}, {"Order_Sub_Id", 1}, {"Unit_Price", 3}, {"Line_Value", 3},
                              {"Return_Reason_Id", 1}});
    }
};

TEST_P(CoreDeliveryLists, OrderAddressesOfTheChosenCustomer)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(2, 2);
    const QVariant null(QMetaType(QMetaType::QString));
    // The two orders of 1000120 hold five deliveries: the invoice address, kz, a null, hof and kz
    // again. Three rows are expected: the invoice address becomes one fixed entry with the value
    // -1, the null is skipped, and kz appears once. That entry comes first and hof precedes kz
    // although it was inserted later.
    order(s, "26000001", "1000120", inv120, {inv120, kz, null});
    order(s, "26000002", "1000120", inv120, {hof, kz});
    order(s, "26000003", "1000130", inv130, {inv130, inv130});
    EnquiryWindow w;

    w.choose("1000120");
    // The flag asks for the buyers to be filled too. With false, as in the next calls, the buyer
    // list keeps its earlier state.
    modLDX::PopulateOrderDeliveryAddresses(&w.window, true);
    EXPECT_EQ(EnquiryWindow::rows(w.addresses),
              (QStringList{QStringLiteral("[Invoice Address]| |-1"),
                           QStringLiteral("Betriebshof Ost|Bockelmannstraße 5, 21337 Lüneburg|") + hof,
                           QStringLiteral("Kundenzentrum|Am Sande 8, 21335 Lüneburg|") + kz}));
    EXPECT_EQ(w.addresses->Columns(), 3);
    // The bound column is the hidden third one, so choosing a row yields the full address text or
    // -1, not the shortened text the user sees.
    EXPECT_EQ(w.addresses->BoundColumn(), QStringLiteral("2"));
    EXPECT_TRUE(w.addresses->ColHidden(QStringLiteral("2")));
    EXPECT_TRUE(w.addresses->isEnabledFlag());
    EXPECT_EQ(w.buyers->ListCount(), 3); // every buyer of the account, by name
    EXPECT_EQ(w.buyers->ColumnList(), QStringLiteral("Buyer_Name"));
    EXPECT_TRUE(w.buyers->isEnabledFlag());
    // The order by name is checked at both ends only, on a clone so that the dropdown's own
    // position does not change.
    ado::RecordsetPtr b = modDatabase::CloneRecordsetView(*w.buyers->boundRecordset());
    b->MoveFirst();
    EXPECT_EQ(b->Fields(QStringLiteral("Buyer_Name")).Value().toString(), QStringLiteral("Holger Brandes"));
    b->MoveLast();
    EXPECT_EQ(b->Fields(QStringLiteral("Buyer_Name")).Value().toString(), QStringLiteral("Monika Rehder"));

    // Every order to the invoice address: the one entry; the "." is dropped from the account.
    w.choose("1000.130");
    modLDX::PopulateOrderDeliveryAddresses(&w.window, false);
    EXPECT_EQ(EnquiryWindow::rows(w.addresses), QStringList{QStringLiteral("[Invoice Address]| |-1")});
    EXPECT_TRUE(w.buyers->isEnabledFlag()); // left alone without buyers

    // An address holding the list separator keeps its three columns and its whole text.
    const QString gate = QStringLiteral("Lager Nord; Tor 3\r\nHafenweg 1; Rampe 2\r\n21339 Lüneburg");
    order(s, "26000004", "1000150", inv120, {gate});
    w.choose("1000150");
    modLDX::PopulateOrderDeliveryAddresses(&w.window, false);
    // There is no invoice entry here, because the only delivery of this account differs from its
    // invoice address. The entry appears only when some delivery uses that address.
    EXPECT_EQ(EnquiryWindow::rows(w.addresses),
              QStringList{QStringLiteral("Lager Nord; Tor 3|Hafenweg 1; Rampe 2, 21339 Lüneburg|") + gate});
    EXPECT_EQ(w.addresses->ListSeparator(), QStringLiteral(";"));

    // No orders, or no customer: an empty, disabled list; no buyers.
    for (const char* account : {"1000230", static_cast<const char*>(nullptr)}) {
        w.choose(account);
        // Both lists still hold rows from the calls above, so this also proves that old entries
        // are removed and the dropdowns disabled. The flag must be true, or the buyers would be
        // left as they were.
        modLDX::PopulateOrderDeliveryAddresses(&w.window, true);
        EXPECT_EQ(w.addresses->ListCount(), 0);
        EXPECT_FALSE(w.addresses->isEnabledFlag());
        EXPECT_EQ(w.buyers->ListCount(), 0);
        EXPECT_FALSE(w.buyers->isEnabledFlag());
    }
}

TEST_P(CoreDeliveryLists, ReturnAddressesOfTheChosenCustomer)
{
    CoreDatabase s(GetParam());
    SessionGuard guard;
    setSessionUser(2, 2);
    // The kz address occurs on two returns, one of them with two lines, yet must be listed once.
    // Neither the number of returns nor the number of lines may multiply the entries.
    returned(s, "000001", "1000120", inv120, kz, 2);
    returned(s, "000002", "1000120", inv120, inv120, 1);
    returned(s, "000003", "1000120", inv120, kz, 1);
    returned(s, "000004", "1000150", inv120, kz, 0); // no lines: not listed
    EnquiryWindow w;

    w.choose("1000120");
    modLDX::PopulateReturnDeliveryAddresses(&w.window);
    EXPECT_EQ(EnquiryWindow::rows(w.addresses),
              (QStringList{QStringLiteral("[Invoice Address]| |-1"),
                           QStringLiteral("Kundenzentrum|Am Sande 8, 21335 Lüneburg|") + kz}));
    EXPECT_TRUE(w.addresses->isEnabledFlag());

    // Account 1000150 does have a return, but one without lines, so it must end up like no
    // customer at all: an empty, disabled list.
    for (const char* account : {"1000150", static_cast<const char*>(nullptr)}) {
        w.choose(account);
        modLDX::PopulateReturnDeliveryAddresses(&w.window);
        EXPECT_EQ(w.addresses->ListCount(), 0) << (account ? account : "none");
        EXPECT_FALSE(w.addresses->isEnabledFlag());
    }

    // A window without the named dropdowns must raise an LdxError instead of being skipped
    // silently.
    QWidget bare;
    EXPECT_THROW(modLDX::PopulateReturnDeliveryAddresses(&bare), LdxError);
}

// The parameterised tests run only through these instantiations, so a new fixture of this kind
// needs its own line here. The plain TEST above needs none.
LDX_INSTANTIATE_ON_BACKENDS(CoreAddresses);
LDX_INSTANTIATE_ON_BACKENDS(CoreDeliveryLists);

} // namespace
