/*
 * Builds one complete benchmark company in a single transaction, so that a failure leaves nothing
 * of it behind. After the options are checked, new ids are taken from just above the highest ones
 * in use, and accounting records, users, masters, products and prices are written in that order.
 * The stock ledger comes last, either from the history generator or from a simple loop that keeps
 * running stock figures per product and warehouse. Nearly every value is computed from a row's
 * index with remainders, so the same options give the same mix of cases, apart from dates that
 * follow the current day.
 */
#include "DataGenerator.h"

#include "BulkInsert.h"
#include "HistoryGenerator.h"
#include "SchemaBuilder.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace DataGenerator {

namespace {

const QString Source = QStringLiteral("ldx-db generate");

// Serves for bad options before the transaction starts and for an existing company inside it;
// there the exception reaches the catch block of generate(), which rolls back.
[[noreturn]] void fail(const QString& text)
{
    throw LdxError(LdxError::InvalidArgument, Source, text);
}

// A statement of the back end's own dialect.
void native(ado::Connection& c, const QString& sql)
{
    // Opens the query on the database itself instead of going through c.run, so the statement
    // reaches the driver exactly as written. Used for the ALTER TABLE statements on the ledger's
    // trigger.
    QSqlQuery q(c.database());
    if (!q.exec(sql))
        throw LdxError(LdxError::GeneralError, Source, q.lastError().text() + QStringLiteral("\nStatement: ") + sql);
}

// Null and a missing row both read as 0. MAX over an empty table is null, so the callers'
// "scalar(...) + 1" gives 1 as the first id.
qint64 scalar(ado::Connection& c, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = c.run(sql, values, false);
    return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
}

// Keeps the amount typed as Money inside the variant, which is how BulkInsert recognises it and
// binds it exactly instead of as some other number or text.
QVariant mv(Money m) { return QVariant::fromValue(m); }

// Accounting users besides the administrator, and suppliers, of a company with a history.
const char* const ClerkIds[] = {"KMA", "JBE", "SWE"};
// The history's suppliers take the indexes 0 to 19 of supplierAccount(); suppliers made from the
// other options start at index 20 or later.
constexpr int Suppliers = 20;
// Turns an index counted from 0 into a seven-digit account: 0 gives "7000001", 19 gives "7000020".
// Customer accounts are built the same way behind a leading 1.
QString supplierAccount(int j) { return u'7' + QStringLiteral("%1").arg(j + 1, 6, 10, QChar(u'0')); }

// The suppliers abroad of a history with a purchase order count: three in
// currencies with dated rates, one in a currency without a rate.
struct ForeignSupplier {
    // The currency is the three-letter name used in parameter keys, while code is the two-digit
    // value that the supplier's Currency_Code and the currency's parameter record share. Names,
    // streets and towns may hold umlauts and are therefore read as UTF-8.
    const char *account, *name, *street, *town, *postcode, *country, *currency, *currencyName, *code;
};
constexpr ForeignSupplier Abroad[] = {
    {"7990001", "Lakeside Office Supply Inc.", "400 N Michigan Ave", "Chicago IL", "60611", "US", "USD", "US Dollar", "01"},
    {"7990002", "Pennine Paper Ltd", "Canal Wharf 3", "Leeds", "LS11 5PS", "GB", "GBP", "Pound Sterling", "02"},
    {"7990003", "Bürotechnik Aare AG", "Bundesgasse 20", "Bern", "3011", "CH", "CHF", "Swiss Franc", "03"},
    {"7990004", "Kontorsvaror Göta AB", "Avenyn 12", "Göteborg", "41136", "SE", "SEK", "Swedish Krona", "04"},
};
// Rates of the currencies: entry, rate, start in months from the end. The
// rate used is that of the first entry by code that has started.
struct DatedRate {
    const char *currency, *entry, *rate;
    int startMonths;
};
// Each currency shows a different case at the end date. USD entry 01 starts a month later, so
// entry 02 with 1.0850 applies. GBP entry 01 has been running for three months and wins with
// 0.8610; before that, entry 02 applied. CHF has a single rate, and SEK has none at all.
constexpr DatedRate Rates[] = {{"USD", "01", "1.0950", 1},  {"USD", "02", "1.0850", -2}, {"GBP", "01", "0.8610", -3},
                               {"GBP", "02", "0.8420", -12}, {"CHF", "01", "0.9380", -12}};

// Pads with zeros on the left, so digits(7, 6) is "000007". A number with more digits than the
// width is not cut, which would shift everything behind it in a key; the limits at the start of
// generate() bound the counts used here.
QString digits(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QChar(u'0')); }

// Builds a fixed-width record: a line of blanks with each text written over it at a position
// counted from 1, so position 47 is index 46. A text replaces as many blanks as it has characters,
// which keeps later positions in place as long as it ends within the width.
QString fixed(std::initializer_list<std::pair<int, QString>> fields, int width)
{
    QString s(width, u' ');
    for (const auto& [pos, text] : fields)
        s.replace(pos - 1, text.size(), text);
    return s;
}

// Company and warehouse running figures of one product.
struct ProductStock {
    // Each ledger row changes these company figures and one warehouse's figures by the same
    // quantity and value, so the warehouses of a product add up to its company stock. The cost is
    // set once with the product and does not follow wac.
    Money qty, value, wac;
    std::vector<Money> whQty, whValue;
    Money cost;
};

// Changes the SQLite settings for the life of the object and puts them back in the destructor.
// generate() creates it ahead of the transaction and outside the try block, so the settings return
// after the commit or the rollback, on an exception too. On PostgreSQL it does nothing.
class BulkLoadCache {
public:
    explicit BulkLoadCache(ado::Connection& c) : m_c(c)
    {
        if (m_c.backend() == ado::Backend::SQLite) {
            QSqlQuery size(m_c.database());
            // Remembers the size to restore; if the query gives no row, the initial -2000 of
            // m_size is what the destructor sets.
            if (size.exec(QStringLiteral("PRAGMA cache_size")) && size.next())
                m_size = size.value(0).toLongLong();
            // A negative cache_size counts KiB instead of pages, so this allows 1,048,576 KiB,
            // which is 1 GiB, whatever the page size.
            QSqlQuery(m_c.database()).exec(QStringLiteral("PRAGMA cache_size = -1048576"));
            // Statement journals in memory: on disk each multi-row insert spills its journal to a temporary file.
            QSqlQuery(m_c.database()).exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        }
    }
    ~BulkLoadCache()
    {
        if (m_c.backend() == ado::Backend::SQLite) {
            QSqlQuery(m_c.database()).exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_size));
            QSqlQuery(m_c.database()).exec(QStringLiteral("PRAGMA temp_store = DEFAULT"));
        }
    }

private:
    ado::Connection& m_c;
    qint64 m_size = -2000; // the connection's own, given back
};

// Pick groups of the company and the allocation of its product groups.
qint64 writePickGroups(ado::Connection& c, const QVariant& vco, qint64 firstGroup, int productGroups, int pickGroups,
                       qint64 userId, const QDateTime& at)
{
    // Also keeps the remainder by pickGroups below from dividing by zero.
    if (pickGroups == 0)
        return 0;
    const qint64 firstPick = scalar(c, QStringLiteral("SELECT MAX(PICK_GROUP_ID) FROM KVN.Pick_Groups")) + 1;
    BulkInsert pick(c, QStringLiteral("KVN.Pick_Groups"),
                    {QStringLiteral("PICK_GROUP_ID"), QStringLiteral("COMPANY"), QStringLiteral("PICK_GROUP_NAME")});
    for (int k = 0; k < pickGroups; ++k)
        pick.add({firstPick + k, vco, QStringLiteral("Pick Group %1").arg(k + 1, 3, 10, QChar(u'0'))});
    pick.flush();
    BulkInsert detail(c, QStringLiteral("KVN.Pick_Groups_Detail"),
                      {QStringLiteral("PRODUCT_GROUP_ID"), QStringLiteral("PICK_GROUP_ID"), QStringLiteral("UPDATED_BY"),
                       QStringLiteral("UPDATED_AT")});
    // Every tenth product group stays without a pick group, and the others go round the pick
    // groups by index. With 4 pick groups, index 8 goes to the first, 9 is left out and 10 goes to
    // the third.
    for (int g = 0; g < productGroups; ++g)
        if (g % 10 != 9)
            detail.add({firstGroup + g, firstPick + g % pickGroups, userId, at});
    detail.flush();
    // The rows above were given their ids explicitly, so the sequence is handed the first id that
    // is still free.
    SchemaBuilder::restartSequence(c, QStringLiteral("PICK_GROUP_ID_SEQ"), firstPick + pickGroups);
    return pick.rowsSent() + detail.rowsSent();
}

// Delivery addresses and buyers of the customers, in turn; every third
// buyer delivers to the invoice address, the others to an address of theirs.
qint64 writeAddressesAndBuyers(ado::Connection& c, const QVariant& vco, int customers, int addresses, int buyers)
{
    if (addresses == 0 && buyers == 0)
        return 0;
    const QString co = vco.toString();
    // Ids count on from the highest in the whole table, not just this company's, because other
    // companies' rows share it.
    const qint64 firstAddress = scalar(c, QStringLiteral("SELECT MAX(Delivery_Id) FROM KVN.Delivery_Addresses")) + 1;
    const qint64 firstBuyer = scalar(c, QStringLiteral("SELECT MAX(Buyer_Id) FROM KVN.Buyers")) + 1;
    BulkInsert da(c, QStringLiteral("KVN.Delivery_Addresses"),
                  {QStringLiteral("Delivery_Id"), QStringLiteral("Company"), QStringLiteral("Account"),
                   QStringLiteral("Delivery_Name"), QStringLiteral("Address_1"), QStringLiteral("Town"),
                   QStringLiteral("Postcode"), QStringLiteral("Country_Code"), QStringLiteral("Status")});
    // Addresses go round the customers: with 10 customers, addresses 0, 10 and 20 belong to
    // account 1000001. Every twentieth one gets status 2 instead of 1.
    for (int k = 0; k < addresses; ++k)
        da.add({firstAddress + k, vco, u'1' + digits(k % customers + 1, 6),
                QStringLiteral("%1 Depot %2").arg(co).arg(k + 1, 7, 10, QChar(u'0')),
                QStringLiteral("Gate %1").arg(k % 9 + 1), QStringLiteral("Hamburg"), digits(20000 + k % 9000, 5),
                QStringLiteral("DE"), k % 20 == 19 ? 2 : 1});
    da.flush();
    BulkInsert buy(c, QStringLiteral("KVN.Buyers"),
                   {QStringLiteral("Buyer_Id"), QStringLiteral("Company"), QStringLiteral("Account"),
                    QStringLiteral("Buyer_Name"), QStringLiteral("Telephone"), QStringLiteral("Delivery_Id"),
                    QStringLiteral("Status")});
    for (int k = 0; k < buyers; ++k) {
        const int customer = k % customers;
        // The customer's addresses are customer, customer + customers, ...
        const bool own = addresses > customer && k % 3 != 0;
        // The delivery id is -1 for the invoice address. With 10 customers and 5 addresses, buyer
        // 3 gets -1 as a third buyer, buyer 4 gets address firstAddress + 4, and buyer 7 gets -1
        // because customer 7 has no address. The address at index customer is that customer's own,
        // since the loop above starts with one address for each customer in turn.
        buy.add({firstBuyer + k, vco, u'1' + digits(customer + 1, 6), QStringLiteral("Buyer %1").arg(k + 1),
                 QStringLiteral("+49 40 %1").arg(100000 + k), own ? QVariant(firstAddress + customer) : QVariant(-1), 1});
    }
    buy.flush();
    return da.rowsSent() + buy.rowsSent();
}

// The purchasing masters: suppliers (accounts from index `first` of the
// supplier subledger) with their contacts, and buyers from user id `firstUser`.
qint64 writePurchasingMasters(ado::Connection& c, const QVariant& vco, int first, int suppliers, int contacts, int buyers,
                              qint64 firstUser)
{
    // Contacts are not tested here: generate() refuses contacts without suppliers, so with no
    // suppliers the contact loop below does not run and its remainder by suppliers is not reached.
    if (suppliers == 0 && buyers == 0)
        return 0;
    const QString co = vco.toString();
    BulkInsert krtg01(c, QStringLiteral("VOLMAR.KRTG01"),
                      {QStringLiteral("G01_DBKey"), QStringLiteral("Account_Name"), QStringLiteral("Name_Address"),
                       QStringLiteral("Postcode"), QStringLiteral("Country"), QStringLiteral("Contact_Name"),
                       QStringLiteral("Telephone"), QStringLiteral("Status"), QStringLiteral("Currency_Code"),
                       QStringLiteral("Payment_Terms")});
    BulkInsert tovir(c, QStringLiteral("VOLMAR.TOVIR"),
                     {QStringLiteral("G01_DBKEY"), QStringLiteral("TOVIR_REC_NUMBER"), QStringLiteral("Tovir_Data")});
    BulkInsert supp(c, QStringLiteral("KVN.Suppliers"), {QStringLiteral("Company"), QStringLiteral("Account")});
    for (int j = 0; j < suppliers; ++j) {
        const QString account = supplierAccount(first + j);
        const QString key = co + account + QStringLiteral("00");
        krtg01.add({key, QStringLiteral("Vendor %1").arg(account),
                    QStringLiteral("Vendor %1:Industrieweg %2:Hannover").arg(account).arg(j % 300 + 1),
                    QStringLiteral("3%1").arg(j % 10000, 4, 10, QChar(u'0')), QStringLiteral("DE"),
                    QStringLiteral("Sales desk %1").arg(j + 1), QStringLiteral("+49 511 %1").arg(200000 + j), 1,
                    QStringLiteral("00"), QStringLiteral("30")});
        // The value is held to 20 characters. The fixed parts take 16, so the address is whole up
        // to supplier number 9999.
        tovir.add({key, QStringLiteral("88"), QStringLiteral("orders%1@vendor.de").arg(j + 1).left(20)});
        // Every tenth supplier goes without the accrual account record, so the generated data
        // holds both cases.
        if (j % 10 != 9)
            tovir.add({key, QStringLiteral("60"), QStringLiteral("        3900000")});
        supp.add({vco, account});
    }
    krtg01.flush();
    tovir.flush();
    supp.flush();
    // Read after any earlier contacts of this run were flushed, so these ids follow on from them.
    const qint64 firstContact = scalar(c, QStringLiteral("SELECT MAX(Contact_Id) FROM KVN.Supplier_Contacts")) + 1;
    BulkInsert sc(c, QStringLiteral("KVN.Supplier_Contacts"),
                  {QStringLiteral("Contact_Id"), QStringLiteral("Company"), QStringLiteral("Account"),
                   QStringLiteral("Contact_Name"), QStringLiteral("Telephone"), QStringLiteral("Email"),
                   QStringLiteral("Status")});
    // Contacts are dealt round the suppliers, so the first supplier gets contacts 0, suppliers, 2
    // * suppliers and so on; every tenth contact has status 2.
    for (int k = 0; k < contacts; ++k)
        sc.add({firstContact + k, vco, supplierAccount(first + k % suppliers), QStringLiteral("Contact %1").arg(k + 1),
                QStringLiteral("+49 511 %1").arg(300000 + k), QStringLiteral("contact%1@vendor.de").arg(k + 1),
                k % 10 == 9 ? 2 : 1});
    sc.flush();
    BulkInsert par(c, QStringLiteral("VOLMAR.KRTPAR"), {QStringLiteral("PAR_DBKEY"), QStringLiteral("PAR_DATA")});
    BulkInsert users(c, QStringLiteral("KVN.Users"),
                     {QStringLiteral("User_Id"), QStringLiteral("Company"), QStringLiteral("QLA_USER_ID"), QStringLiteral("Status")});
    BulkInsert pob(c, QStringLiteral("KVN.PO_Buyers"),
                   {QStringLiteral("Company"), QStringLiteral("User_Id"), QStringLiteral("Telephone"), QStringLiteral("Email"),
                    QStringLiteral("PO_Limit"), QStringLiteral("Status")});
    // The id is Q and the index as two base-36 digits: 0 gives "Q00", 35 "Q0Z", 36 "Q10" and 1295
    // "QZZ". That is why generate() allows at most 1296 buyers.
    for (int k = 0; k < buyers; ++k) {
        // Accounting user ids "Q00" to "QZZ".
        const QString id = u'Q' + QString::number(k / 36, 36).toUpper() + QString::number(k % 36, 36).toUpper();
        // The id ties three rows together: it is part of this accounting key, it is the
        // QLA_USER_ID of the user, and the user's number then names the buyer.
        par.add({u'0' + co + QStringLiteral("T40") + id + QStringLiteral("00"),
                 fixed({{1, QStringLiteral("Buyer %1").arg(k + 1, 4, 10, QChar(u'0'))}}, 30)});
        users.add({firstUser + k, vco, id, 1});
        // Purchase limits run from 1,000 to 50,000 in steps of 1,000 and start again after 50
        // buyers; every fifth buyer has status 2.
        pob.add({vco, firstUser + k, QStringLiteral("+49 40 %1").arg(400000 + k), QStringLiteral("buyer%1@example.de").arg(k + 1),
                 mv(Money::fromInt(1000 * (k % 50 + 1))), k % 5 == 4 ? 2 : 1});
    }
    par.flush();
    users.flush();
    pob.flush();
    return krtg01.rowsSent() + tovir.rowsSent() + supp.rowsSent() + sc.rowsSent() + par.rowsSent() + users.rowsSent()
           + pob.rowsSent();
}

// Band codes: A to Z, then 1 to 9.
QString bandCode(int b) { return b < 26 ? QString(QChar(u'A' + b)) : QString::number(b - 25); }

} // namespace

// Throws LdxError for options it cannot serve and for a company that exists already. The checks
// come first, before the timer, the cache settings or the database are touched, and the later code
// relies on them instead of testing again. The result counts rows as they are sent; it is returned
// only after the commit.
GeneratorResult generate(ado::Connection& c, const GeneratorOptions& o)
{
    // Keys are built by joining company, account and suffix without separators, so the company
    // must fill exactly three characters: "ABC" with account 1000001 gives "ABC100000100".
    if (!QRegularExpression(QStringLiteral("^[0-9A-Za-z]{3}$")).match(o.company).hasMatch())
        fail(QStringLiteral("The company \"%1\" is not three letters or digits.").arg(o.company));
    // Products and warehouses must be at least 1 because the ledger loop takes remainders by both.
    if (o.products < 1 || o.customers < 0 || o.ledgerRows < 0 || o.warehouses < 1 || o.warehouses > 99)
        fail(QStringLiteral("--products must be at least 1, --warehouses 1 to 99, the other counts not negative."));
    if (o.productGroups < 1 || o.pickGroups < 0)
        fail(QStringLiteral("--product-groups must be at least 1, --pick-groups not negative."));
    if (o.deliveryAddresses < 0 || o.buyers < 0 || ((o.deliveryAddresses > 0 || o.buyers > 0) && o.customers < 1))
        fail(QStringLiteral("--delivery-addresses and --buyers must not be negative and need customers."));
    // Accounts to register are numbered on from the customers in the same six digits behind the
    // leading 1. The sum is taken in 64 bits, so two large counts cannot overflow before the
    // comparison.
    if (o.accounts < 0 || qint64(o.customers) + o.accounts > 999000)
        fail(QStringLiteral("--accounts must not be negative, --customers and --accounts together below 999,000."));
    // Adds up the supplier indexes in use: the history's 20, one in five of the accounts to
    // register, one index left free, then the option's own suppliers. The total must fit the six
    // digits that supplierAccount() pads to.
    if (o.suppliers < 0 || o.contacts < 0 || o.poBuyers < 0 || o.poBuyers > 1296 || (o.contacts > 0 && o.suppliers < 1)
        || Suppliers + o.accounts / 5 + 1 + qint64(o.suppliers) > 999999)
        fail(QStringLiteral("--suppliers and --contacts must not be negative (contacts need suppliers), --po-buyers 0 to 1296."));
    // 10 * 36 * 36 is the number of three-character ids that start with a digit. The
    // administrator, the clerks and the purchasing buyers all start with a letter.
    if (o.accountingUsers < 0 || o.accountingUsers > 10 * 36 * 36)
        fail(QStringLiteral("--accounting-users must be 0 to 12,960."));
    // bandCode() has 26 letters and 9 digits, which makes 35 codes; a 36th band would get the
    // two-character code "10".
    if (o.priceBands < 0 || o.priceBands > 35 || o.pricesPerBand < 1)
        fail(QStringLiteral("--price-bands must be 0 to 35, --prices-per-band at least 1."));
    if (o.purchaseOrders < 0 || o.creditNoteLines < 1)
        fail(QStringLiteral("--purchase-orders must not be negative, --credit-note-lines at least 1."));

    // Started after the option checks and read after the commit, so the time covers all the
    // writing, including the commit itself.
    QElapsedTimer timer;
    timer.start();
    GeneratorResult result;
    const QString co = o.company;
    const QVariant vco(co);

    // SQLite: a page cache that holds the whole transaction, so that the
    // indexes of a large ledger are not spilled to the log again and again.
    BulkLoadCache cache(c);
    // Begun outside the try block: when this call itself throws, there is no transaction of this
    // function to roll back.
    c.BeginTrans();
    try {
        // The Control row stands for the whole company. This function writes that row in the same
        // transaction as everything else, so a run that was rolled back does not block the next
        // attempt.
        if (scalar(c, QStringLiteral("SELECT COUNT(*) FROM KVN.Control WHERE Company = ?"), {vco}) > 0)
            fail(QStringLiteral("The company %1 exists already.").arg(co));
        // PostgreSQL: each batch of ledger rows would update the stored latest
        // rows of its products again, and in one transaction every lookup walks
        // all the versions before it; the new company's are stored at the end.
        const bool storeLatestAtEnd = c.backend() == ado::Backend::PostgreSQL;
        // PostgreSQL treats this as part of the transaction, so a rollback brings the trigger back
        // without further code. Until the transaction ends, the table's lock makes other sessions
        // that write to the ledger wait.
        if (storeLatestAtEnd)
            native(c, QStringLiteral("ALTER TABLE KVN.Stock_Ledger DISABLE TRIGGER Stock_Ledger_Latest_Insert"));
        // Ids are given out in blocks from these starting points, and related rows work out the id
        // from an index: warehouse w is firstWarehouse + w, product group g is firstGroup + g. No
        // id has to be read back after an insert.
        const qint64 userId = scalar(c, QStringLiteral("SELECT MAX(User_Id) FROM KVN.Users")) + 1;
        const qint64 firstWarehouse = scalar(c, QStringLiteral("SELECT MAX(Warehouse_Id) FROM KVN.Warehouses")) + 1;
        const qint64 firstGroup = scalar(c, QStringLiteral("SELECT MAX(Product_Group_Id) FROM KVN.Product_Groups")) + 1;
        const qint64 firstLedgerId = scalar(c, QStringLiteral("SELECT MAX(Stock_Ledger_Id) FROM KVN.Stock_Ledger")) + 1;
        const int groups = o.productGroups;
        // Decides which of the two ledger writers runs further down. Order lines, a large invoice
        // or purchase orders ask for a history; a number of credit notes alone does not.
        const bool history = o.orderLines > 0 || o.largeInvoiceLines > 0 || o.purchaseOrders > 0;
        const bool abroad = history && o.purchaseOrders > 0;
        // The ledger covers the 16 months up to its end, as the history does.
        const QDateTime end = o.end.isValid() ? o.end : QDateTime::currentDateTime();
        const QDateTime start = end.addMonths(-16);
        // One hour shorter than the period, so the last movement lies at least an hour before the
        // end.
        const qint64 spanMs = start.msecsTo(end) - 3600000;

        // Accounting records: company, user, nominal accounts, tax types.
        {
            // Customers, suppliers and the company itself share this table and are told apart by
            // the key: company, seven-digit account, two-digit suffix.
            BulkInsert krtg01(c, QStringLiteral("VOLMAR.KRTG01"),
                              {QStringLiteral("G01_DBKey"), QStringLiteral("Account_Name"), QStringLiteral("Name_Address"),
                               QStringLiteral("Postcode"), QStringLiteral("Country"), QStringLiteral("Status"),
                               QStringLiteral("Currency_Code"), QStringLiteral("Payment_Terms"),
                               QStringLiteral("CREDIT_LIMIT"), QStringLiteral("POSTINGS_LCP_LY")});
            // The company's own record has nothing but zeros for account and suffix.
            krtg01.add({co + QStringLiteral("000000000"), QStringLiteral("Benchmark Company %1").arg(co),
                        QStringLiteral("Benchmark Company %1:Teststraße 1:Hamburg").arg(co), QStringLiteral("20095"),
                        QStringLiteral("DE"), 1, QStringLiteral("00"), QStringLiteral(" "), QVariant(), QVariant()});
            // Credit limits run from 50 to 275 in steps of 25 over each ten customers. With a
            // history, the eighth of each ten is in Austria and the tenth in Switzerland, so there
            // are sales inside Germany, within the EU and outside it, matching the three VAT codes
            // that each product group carries.
            for (int j = 0; j < o.customers; ++j) {
                const QString account = u'1' + digits(j + 1, 6);
                krtg01.add({co + account + QStringLiteral("00"), QStringLiteral("Customer %1").arg(account),
                            QStringLiteral("Customer %1:Hauptstraße %2:Hamburg").arg(account).arg(j % 200 + 1),
                            QStringLiteral("2%1").arg(j % 10000, 4, 10, QChar(u'0')),
                            history && j % 10 == 7 ? QStringLiteral("AT") : history && j % 10 == 9 ? QStringLiteral("CH") : QStringLiteral("DE"), 1,
                            QStringLiteral("00"), QStringLiteral("30"), mv(Money::fromInt(50 + j % 10 * 25)),
                            QStringLiteral("00")});
            }
            // Suppliers of the purchase orders.
            for (int j = 0; history && j < Suppliers; ++j)
                krtg01.add({co + supplierAccount(j) + QStringLiteral("00"), QStringLiteral("Supplier %1").arg(j + 1),
                            QStringLiteral("Supplier %1:Lieferweg %2:Bremen").arg(j + 1).arg(j + 1), QStringLiteral("28199"),
                            QStringLiteral("DE"), 1, QStringLiteral("00"), QStringLiteral("30"), QVariant(), QVariant()});
            // The address is one text with name, street and town separated by colons, as in the
            // other records of this table.
            for (const ForeignSupplier& f : Abroad)
                if (abroad)
                    krtg01.add({co + QLatin1String(f.account) + QStringLiteral("00"), QString::fromUtf8(f.name),
                                QString::fromUtf8(f.name) + u':' + QString::fromUtf8(f.street) + u':' + QString::fromUtf8(f.town),
                                QLatin1String(f.postcode), QLatin1String(f.country), 1, QLatin1String(f.code), QStringLiteral("30"),
                                QVariant(), QVariant()});
            // Accounts to register: after the customers and the history's suppliers.
            for (int j = 0; j < o.accounts; ++j) {
                // Every fifth account is a supplier. With 100 customers, j = 0 to 3 gives 1000101
                // to 1000104, j = 4 gives supplier 7000021, and j = 5 goes on with 1000106: the
                // customer number follows j, so the supplier's turn leaves a gap.
                const bool supplier = j % 5 == 4;
                const QString account = supplier ? supplierAccount(Suppliers + j / 5) : u'1' + digits(o.customers + j + 1, 6);
                const QString name = (supplier ? QStringLiteral("Supplier to register %1") : QStringLiteral("Customer to register %1"))
                                         .arg(account);
                krtg01.add({co + account + QStringLiteral("00"), name, name + QStringLiteral(":Neuer Weg 1:Hamburg"),
                            QStringLiteral("20095"), QStringLiteral("DE"), 1, QStringLiteral("00"), QStringLiteral("30"),
                            QVariant(), QVariant()});
                // The tenth of each ten is also a fifth, so the sub-account always belongs to a
                // supplier: for j = 9 that is 7000022 with the suffix "01" instead of "00". The
                // inactive account is numbered after all accounts to register; with 100 customers
                // and 50 accounts the first is 1000151.
                if (j % 10 != 9)
                    continue;
                // One inactive account and one sub-account key per ten.
                const QString other = u'1' + digits(o.customers + o.accounts + j / 10 + 1, 6);
                krtg01.add({co + other + QStringLiteral("00"), QStringLiteral("Closed account %1").arg(other), QVariant(),
                            QVariant(), QStringLiteral("DE"), 2, QStringLiteral("00"), QStringLiteral("30"), QVariant(), QVariant()});
                krtg01.add({co + account + QStringLiteral("01"), QStringLiteral("Sub-account %1").arg(account), QVariant(),
                            QVariant(), QStringLiteral("DE"), 1, QStringLiteral("00"), QStringLiteral("30"), QVariant(), QVariant()});
            }
            // The flush has to come before rowsSent(), which does not count waiting rows, and
            // before the end of the block, since the destructor would drop them.
            krtg01.flush();
            result.rows += krtg01.rowsSent();

            // The suppliers' accrual account, which their goods-received vouchers credit.
            BulkInsert tovir(c, QStringLiteral("VOLMAR.TOVIR"),
                             {QStringLiteral("G01_DBKEY"), QStringLiteral("TOVIR_REC_NUMBER"), QStringLiteral("Tovir_Data")});
            for (int j = 0; history && j < Suppliers; ++j)
                tovir.add({co + supplierAccount(j) + QStringLiteral("00"), QStringLiteral("60"), QStringLiteral("        3900000")});
            for (const ForeignSupplier& f : Abroad)
                if (abroad)
                    tovir.add({co + QLatin1String(f.account) + QStringLiteral("00"), QStringLiteral("60"),
                               QStringLiteral("        3900000")});
            tovir.flush();
            result.rows += tovir.rowsSent();

            BulkInsert par(c, QStringLiteral("VOLMAR.KRTPAR"), {QStringLiteral("PAR_DBKEY"), QStringLiteral("PAR_DATA")});
            par.add({u'0' + co + QStringLiteral("90000000"),
                     fixed({{1, QStringLiteral("Benchmark %1").arg(co)}, {47, QStringLiteral("1")},
                            {50, QStringLiteral("EUR")}, {58, QStringLiteral("E")}}, 66)});
            par.add({u'0' + co + QStringLiteral("T40ADM00"), fixed({{1, QStringLiteral("Administrator")}}, 30)});
            for (int u = 0; history && u < int(std::size(ClerkIds)); ++u)
                par.add({u'0' + co + QStringLiteral("T40") + QLatin1String(ClerkIds[u]) + QStringLiteral("00"),
                         fixed({{1, QStringLiteral("Clerk %1").arg(QLatin1String(ClerkIds[u]))}}, 30)});
            par.add({u'0' + co + QStringLiteral("550EUR00"),
                     fixed({{1, QStringLiteral("Euro")}, {26, QStringLiteral("D")}, {65, QStringLiteral("00")}}, 66)});
            // Position 65 holds the two-digit code by which an account's Currency_Code finds its
            // currency: "00" for the euro record above, "01" to "04" for the suppliers abroad.
            for (const ForeignSupplier& f : Abroad)
                if (abroad)
                    par.add({u'0' + co + QStringLiteral("550") + QLatin1String(f.currency) + QStringLiteral("00"),
                             fixed({{1, QLatin1String(f.currencyName)}, {26, QStringLiteral("D")}, {65, QLatin1String(f.code)}}, 66)});
            // The entry number is part of the key, so the entries of a currency sort in the order
            // in which they are tried. The start date is counted from the end of the period and
            // stands at position 10 as day, month and two-digit year.
            for (const DatedRate& r : Rates)
                if (abroad)
                    par.add({u'0' + co + QStringLiteral("56") + QLatin1String(r.currency) + u'0' + QLatin1String(r.entry),
                             fixed({{1, QLatin1String(r.rate)}, {10, end.date().addMonths(r.startMonths).toString(QStringLiteral("ddMMyy"))}},
                                   30)});
            par.add({u'0' + co + QStringLiteral("93030 00"),
                     fixed({{1, QStringLiteral("30 days net")}, {22, QStringLiteral(" 30")}}, 30)});
            par.add({u'0' + co + QStringLiteral("TA00DE00"), fixed({{1, QStringLiteral("Germany")}}, 32)});
            par.flush();
            result.rows += par.rowsSent();

            BulkInsert nominal(c, QStringLiteral("VOLMAR.KRTG01N"),
                               {QStringLiteral("G01_DBKey"), QStringLiteral("Account_Name"), QStringLiteral("Analysis_Rule")});
            // These accounts are named again by other rows: 4000000 is the revenue account of each
            // product group, 3900000 stands in the suppliers' accrual records, and 4900000 and
            // 6900000 are the freight accounts of the Control row. A number changed here has to
            // change there too.
            for (const auto& [account, name] : {std::pair{"3100000", "Stock"}, std::pair{"4000000", "Sales"},
                                                std::pair{"5100000", "Cost of Sales"}, std::pair{"3900000", "Goods Received Accrual"},
                                                std::pair{"4900000", "Freight Revenue"}, std::pair{"6900000", "Freight Expense"},
                                                std::pair{"5900000", "Stock Adjustments"}, std::pair{"5910000", "Stock Count Differences"},
                                                std::pair{"5920000", "Stock Write-Offs"}})
                nominal.add({co + QLatin1String(account) + QStringLiteral("00"), QLatin1String(name), QStringLiteral(" ")});
            nominal.flush();
            result.rows += nominal.rowsSent();

            BulkInsert tax(c, QStringLiteral("QLAView.T91_View_All_Co"),
                           {QStringLiteral("T91_Co"), QStringLiteral("T91_Tax_Type"), QStringLiteral("T91_Tax_Type_Name"),
                            QStringLiteral("T91_Tax_Percent"), QStringLiteral("T91_USAGE")});
            // The percentage is stored in thousandths, so 19000 means 19 percent. The codes 01, 03
            // and 04 are the ones the product groups name for domestic, intra-EC and other sales.
            tax.add({vco, QStringLiteral("01"), QStringLiteral("Standard Rate 19%"), 19000, QStringLiteral(" ")});
            tax.add({vco, QStringLiteral("03"), QStringLiteral("Intra-EC Supply 0%"), 0, QStringLiteral(" ")});
            tax.add({vco, QStringLiteral("04"), QStringLiteral("Export 0%"), 0, QStringLiteral(" ")});
            tax.flush();
            result.rows += tax.rowsSent();

            BulkInsert credit(c, QStringLiteral("QLAView.T51_VIEW_ALL_CO"),
                              {QStringLiteral("T51_CO"), QStringLiteral("T51_CREDIT_TYPE"), QStringLiteral("T51_DESCRIPTION")});
            credit.add({vco, QStringLiteral("00"), QStringLiteral("Standard Credit")});
            credit.add({vco, QStringLiteral("99"), QStringLiteral("Credit Hold")});
            credit.flush();
            result.rows += credit.rowsSent();
        }

        // Own parameter rows, the administrator and the masters.
        c.run(QStringLiteral("INSERT INTO KVN.Control (Company, Order_Number, Invoice_Number, PO_Number, Return_Number, "
                             "VOUCHER_NUMBER_GRNI, VOUCHER_NUMBER_OTHER, Product_Code_Type, Product_Code_Max, "
                             "Ledger1_Cust_Supp, Ledger7_Cust_Supp, Country_Code, VOUCHER_GROUP_INV, VOUCHER_GROUP_CN, "
                             "VOUCHER_GROUP_COS, VOUCHER_GROUP_GRNI, VOUCHER_GROUP_OTHER, PAYMENT_TERMS_RULE, "
                             "FREIGHT_REVENUE_ACCOUNT, FREIGHT_EXPENSE_ACCOUNT) "
                             "VALUES (?, '25000000', '000000', '25000000', '000000', '000000', '000000', 1, 10, "
                             "1, 2, 'DE', 'IV', 'CN', 'CS', 'GR', 'ST', 2, '4900000', '6900000')"),
              {vco}, false);
        // The id ADM matches the accounting record written above with the key part "T40ADM". The
        // clerks below pair up with their records in the same way.
        c.run(QStringLiteral("INSERT INTO KVN.Users (User_Id, Company, QLA_USER_ID, Status, MAINTAIN_ORDERS, "
                             "MAINTAIN_PRODUCTS, MAINTAIN_STK_MOVES, MAINTAIN_CONTROL, MAINTAIN_SO_PRICES, "
                             "MAINTAIN_PO_PRICES, MAINTAIN_PROD_GRPS, MAINTAIN_PRICE_BANDS, MAINTAIN_CUSTOMERS, MAINTAIN_CUST_REG) "
                             "VALUES (?, ?, 'ADM', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"),
              {userId, vco}, false);
        result.rows += 2;
        for (int u = 0; history && u < int(std::size(ClerkIds)); ++u) {
            c.run(QStringLiteral("INSERT INTO KVN.Users (User_Id, Company, QLA_USER_ID, Status, MAINTAIN_ORDERS, "
                                 "MAINTAIN_STK_MOVES) VALUES (?, ?, ?, 1, 1, 1)"),
                  {userId + 1 + u, vco, QLatin1String(ClerkIds[u])}, false);
            ++result.rows;
        }
        // Every user of the history buys too: its purchase orders name a buyer.
        for (int u = 0; history && u <= int(std::size(ClerkIds)); ++u) {
            // The loop includes its upper bound because index 0 is the administrator and 1 to 3
            // are the clerks, whose ids follow directly on userId.
            c.run(QStringLiteral("INSERT INTO KVN.PO_Buyers (Company, User_Id, PO_Limit, Status) VALUES (?, ?, 100000, 1)"),
                  {vco, userId + u}, false);
            ++result.rows;
        }
        if (o.accountingUsers > 0) {
            const qint64 first = scalar(c, QStringLiteral("SELECT MAX(User_Id) FROM KVN.Users")) + 1;
            BulkInsert par(c, QStringLiteral("VOLMAR.KRTPAR"), {QStringLiteral("PAR_DBKEY"), QStringLiteral("PAR_DATA")});
            BulkInsert users(c, QStringLiteral("KVN.Users"),
                             {QStringLiteral("User_Id"), QStringLiteral("Company"), QStringLiteral("QLA_USER_ID"),
                              QStringLiteral("Status"), QStringLiteral("MAINTAIN_ORDERS"), QStringLiteral("MAINTAIN_CUSTOMERS"),
                              QStringLiteral("MAINTAIN_PRODUCTS"), QStringLiteral("MAINTAIN_BUYERS"),
                              QStringLiteral("CREDIT_HOLD_OVERRIDE")});
            BulkInsert buyers(c, QStringLiteral("KVN.PO_Buyers"),
                              {QStringLiteral("Company"), QStringLiteral("User_Id"), QStringLiteral("PO_Limit"), QStringLiteral("Status")});
            // The index in base 36, padded to three characters, is the id: 0 gives "000", 35
            // "00Z", 36 "010" and the highest, 12959, "9ZZ".
            for (int i = 0; i < o.accountingUsers; ++i) {
                // Base 36 with a leading digit: never one of the letter ids.
                const QString id = QString::number(i, 36).toUpper().rightJustified(3, u'0');
                par.add({u'0' + co + QStringLiteral("T40") + id + QStringLiteral("00"),
                         fixed({{1, QStringLiteral("Accounting user %1").arg(id)}}, 30)});
                // Accounting users with an odd index end here: they have an accounting record but
                // no row in KVN.Users, so half of them are still unknown to the application.
                if (i % 2 != 0)
                    continue;
                // Halving the even index gives ids without gaps. Inside this loop the name hides
                // the administrator's userId of the enclosing block.
                const qint64 userId = first + i / 2;
                // The five rights switch at different intervals, after every 1, 2, 3, 4 and 5
                // users, which mixes their combinations. For i = 12 they are 0, 1, 0, 1, 1.
                users.add({userId, vco, id, 1, (i / 2) % 2, (i / 4) % 2, (i / 6) % 2, (i / 8) % 2, (i / 10) % 2});
                // Every second of these users may buy as well, each with the same limit of 1,000.
                if (i % 4 == 0)
                    buyers.add({vco, userId, 1000, 1});
            }
            par.flush();
            users.flush();
            buyers.flush();
            result.rows += par.rowsSent() + users.rowsSent() + buyers.rowsSent();
        }
        {
            BulkInsert app(c, QStringLiteral("KVN.Application"),
                           {QStringLiteral("Company"), QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Info")});
            for (const char* p : {"Picking Enabled", "Warehouses Enabled", "Stock Values Enabled", "Stock Values Posting"})
                app.add({vco, QLatin1String(p), 1, QVariant()});
            app.add({vco, QStringLiteral("System Type"), 2, QVariant()});
            app.add({vco, QStringLiteral("Product New Days"), 1, QStringLiteral("30")});
            app.flush();
            result.rows += app.rowsSent();

            BulkInsert wh(c, QStringLiteral("KVN.Warehouses"),
                          {QStringLiteral("Warehouse_Id"), QStringLiteral("Company"), QStringLiteral("Warehouse_Name"),
                           QStringLiteral("Status")});
            for (int w = 0; w < o.warehouses; ++w)
                wh.add({firstWarehouse + w, vco, QStringLiteral("Warehouse %1").arg(w + 1), 1});
            wh.flush();
            result.rows += wh.rowsSent();

            BulkInsert grp(c, QStringLiteral("KVN.Product_Groups"),
                           {QStringLiteral("Company"), QStringLiteral("Product_Group_Id"), QStringLiteral("Product_Group_Name"),
                            QStringLiteral("Revenue_Account"), QStringLiteral("VAT_Code_Internal"),
                            QStringLiteral("VAT_Code_Intra_EC"), QStringLiteral("VAT_Code_Non_EC")});
            BulkInsert acc(c, QStringLiteral("KVN.Product_Group_Stk_Accs"),
                           {QStringLiteral("Company"), QStringLiteral("Product_Group_Id"),
                            QStringLiteral("Adjustment_Type_Id"), QStringLiteral("Stock_Account")});
            // Each group gets one account row per movement type, nine in all. Products are spread
            // over the groups by their index, so group g holds the products g, g + groups, g + 2 *
            // groups and so on.
            for (int g = 0; g < groups; ++g) {
                grp.add({vco, firstGroup + g, QStringLiteral("Group %1").arg(g + 1), QStringLiteral("4000000"),
                         QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04")});
                // The movement types' accounts as the demo gives them (transfers post nothing).
                for (const auto& [type, account] : {std::pair{40, ""}, std::pair{50, "5900000"}, std::pair{60, "5920000"},
                                                    std::pair{70, "5900000"}, std::pair{80, "5900000"}, std::pair{90, "5100000"},
                                                    std::pair{100, "5910000"}, std::pair{900, "3100000"}, std::pair{901, "5100000"}})
                    acc.add({vco, firstGroup + g, type, *account ? QVariant(QLatin1String(account)) : QVariant()});
            }
            grp.flush();
            acc.flush();
            result.rows += grp.rowsSent() + acc.rowsSent();
            result.rows += writePickGroups(c, vco, firstGroup, groups, o.pickGroups, userId, start);

            BulkInsert bands(c, QStringLiteral("KVN.Product_Price_Bands"),
                             {QStringLiteral("Company"), QStringLiteral("Price_Band"), QStringLiteral("Band_Name")});
            for (int b = 0; b < o.priceBands; ++b)
                bands.add({vco, bandCode(b), b == 0 ? QStringLiteral("Retail") : b == 1 ? QStringLiteral("Trade")
                                                                                         : QStringLiteral("Band %1").arg(bandCode(b))});
            bands.flush();
            result.rows += bands.rowsSent();

            BulkInsert cust(c, QStringLiteral("KVN.Customers"),
                            {QStringLiteral("Company"), QStringLiteral("Account"), QStringLiteral("Price_Band")});
            // With at least two price bands, every third customer, starting with the first, is put
            // in band B and the rest in A. With fewer bands all are in A.
            for (int j = 0; j < o.customers; ++j)
                cust.add({vco, u'1' + digits(j + 1, 6), j % 3 || o.priceBands < 2 ? QStringLiteral("A") : QStringLiteral("B")});
            cust.flush();
            result.rows += cust.rowsSent();

            BulkInsert supp(c, QStringLiteral("KVN.Suppliers"),
                            {QStringLiteral("Company"), QStringLiteral("Account"), QStringLiteral("COUNTRY_CODE"),
                             QStringLiteral("CURRENCY")});
            for (int j = 0; history && j < Suppliers; ++j)
                supp.add({vco, supplierAccount(j), QStringLiteral("DE"), QStringLiteral("EUR")});
            for (const ForeignSupplier& f : Abroad)
                if (abroad)
                    supp.add({vco, QLatin1String(f.account), QLatin1String(f.country), QLatin1String(f.currency)});
            supp.flush();
            result.rows += supp.rowsSent();
            if (abroad) {
                // A contact for the suppliers abroad and the first five at home.
                const qint64 firstContact = scalar(c, QStringLiteral("SELECT MAX(Contact_Id) FROM KVN.Supplier_Contacts")) + 1;
                BulkInsert sc(c, QStringLiteral("KVN.Supplier_Contacts"),
                              {QStringLiteral("Contact_Id"), QStringLiteral("Company"), QStringLiteral("Account"),
                               QStringLiteral("Contact_Name"), QStringLiteral("Telephone"), QStringLiteral("Status")});
                QStringList accounts;
                for (const ForeignSupplier& f : Abroad)
                    accounts << QLatin1String(f.account);
                for (int j = 0; j < 5; ++j)
                    accounts << supplierAccount(j);
                // Nine contacts: one for each of the four suppliers abroad and one for each of the
                // first five at home.
                for (int k = 0; k < accounts.size(); ++k)
                    sc.add({firstContact + k, vco, accounts[k], QStringLiteral("Order desk %1").arg(k + 1),
                            QStringLiteral("+49 421 %1").arg(500000 + k), 1});
                // Must be sent before writePurchasingMasters() runs, which reads MAX(Contact_Id)
                // again; with these rows still waiting it would give out the same ids a second
                // time.
                sc.flush();
                result.rows += sc.rowsSent();
            }
            result.rows += writeAddressesAndBuyers(c, vco, o.customers, o.deliveryAddresses, o.buyers);
            // The first supplier index lies past those already used. With 50 accounts to register,
            // the indexes 20 to 29 are taken, and 20 + 10 + 1 starts the new suppliers at index
            // 31, account 7000032.
            result.rows += writePurchasingMasters(c, vco, Suppliers + o.accounts / 5 + 1, o.suppliers, o.contacts, o.poBuyers,
                                                  userId + 1 + qint64(std::size(ClerkIds)));
        }

        // Products and prices; the cost price sets the opening value.
        std::vector<ProductStock> stock(o.products);
        // Holds the code of each product at the same index as its figures in stock, so the ledger
        // loop needs no lookup.
        QStringList codes;
        codes.reserve(o.products);
        {
            BulkInsert prod(c, QStringLiteral("KVN.Products"),
                            {QStringLiteral("Company"), QStringLiteral("Product_Code"), QStringLiteral("Product_Name"),
                             QStringLiteral("Product_Group_Id"), QStringLiteral("Language_Id"),
                             QStringLiteral("Unit_Weight"), QStringLiteral("PO_Currency"),
                             QStringLiteral("PO_Unit_Price"), QStringLiteral("Available_Date"), QStringLiteral("Status"),
                             QStringLiteral("For_Sale"), QStringLiteral("Issue_Unit_Id"), QStringLiteral("Project"),
                             QStringLiteral("Commodity_Code")});
            BulkInsert price(c, QStringLiteral("KVN.Product_Prices"),
                             {QStringLiteral("Company"), QStringLiteral("Product_Code"), QStringLiteral("Price_Band"),
                              QStringLiteral("Start_Date"), QStringLiteral("Price"), QStringLiteral("UPDATED_BY"),
                              QStringLiteral("UPDATED_AT")});
            const QDateTime priceDate(QDate(2025, 1, 1), QTime(0, 0));
            // Projects for every seventh product.
            BulkInsert proj(c, QStringLiteral("QLAView.Project_Master"),
                            {QStringLiteral("Company_Number"), QStringLiteral("Project_Code"), QStringLiteral("Project_Title")});
            // Five projects are enough because products choose theirs with p % 5 + 1: product
            // index 6 gets PRJ2, index 13 gets PRJ4.
            for (int j = 1; j <= 5; ++j)
                proj.add({vco, QStringLiteral("PRJ%1").arg(j), QStringLiteral("Project %1").arg(j)});
            proj.flush();
            result.rows += proj.rowsSent();
            const QDate today = QDate::currentDate();
            for (int p = 0; p < o.products; ++p) {
                const QString code = u'P' + digits(p + 1, 7);
                codes << code;
                ProductStock& s = stock[p];
                // Money counts in ten-thousandths here, so 10000 is 1.00. Index 0 costs 1.00 and
                // index 1 costs 1.37; since 37 and 9900 have no common factor, a cost comes up
                // again only after 9,900 products.
                s.cost = Money::fromRaw((100 + (p * 37) % 9900) * 100);  // 1.00 to 99.99
                // One zero entry per warehouse; the ledger loop takes a zero quantity and value as
                // the sign that a warehouse has had no opening stock yet.
                s.whQty.assign(o.warehouses, Money());
                s.whValue.assign(o.warehouses, Money());
                // One in twenty inactive, one in fifteen not for sale; available
                // from a day within 60 days either side of today (none for every
                // eleventh); three units of issue, two languages; a commodity code of
                // one of 40 for all but every thirteenth.
                const QVariant available = p % 11 == 10 ? QVariant() : QVariant(QDateTime(today.addDays(p % 121 - 60), QTime(0, 0)));
                // Weights run from 0.1 to 5.0 in steps of 0.1. The remainders use different
                // divisors, so the special cases fall on different products and also overlap:
                // index 14 is not for sale, index 19 is inactive, and index 59 is both.
                prod.add({vco, code, QStringLiteral("Product %1").arg(code), firstGroup + p % groups, 1 + p % 2,
                          mv(Money::fromRaw((p % 50 + 1) * 1000)), QStringLiteral("EUR"), mv(s.cost), available,
                          p % 20 == 19 ? 2 : 1, p % 15 == 14 ? 0 : 1, 1 + p % 3,
                          p % 7 == 6 ? QVariant(QStringLiteral("PRJ%1").arg(p % 5 + 1)) : QVariant(),
                          p % 13 == 12 ? QVariant() : QVariant(QString::number(48200000 + 1000 * (p % 40)))});
                for (int b = 0; b < o.priceBands; ++b) {
                    // The factor on the cost is 1.8 for the first band, 1.5 for the second and
                    // between 1.45 and 1.7 for the others. A cost of 10.00 sells at 18.00 in band
                    // A, 15.00 in B and 16.00 in C.
                    const Money base = (s.cost * Money::fromRaw(b == 0 ? 18000 : b == 1 ? 15000 : 17000 - 500 * (b % 6))).round(2);
                    for (int k = 0; k < o.pricesPerBand; ++k) {
                        // The older prices a year apart before priceDate; the last one
                        // next month for every tenth product when there are several.
                        const bool future = k == o.pricesPerBand - 1 && o.pricesPerBand > 1 && p % 10 == 9;
                        // With three prices, they start two years before priceDate, one year
                        // before it and on it. For a tenth product the third starts a month from
                        // today instead, so the price in force and the coming one differ. A single
                        // price is not moved to the future, which would leave the product with no
                        // earlier price.
                        const QDateTime startDate = future ? QDateTime(today.addMonths(1), QTime(0, 0))
                                                           : priceDate.addYears(k - (o.pricesPerBand - 1));
                        // Each later price is 0.10 higher than the one before, so the prices of
                        // one band can be told apart: 18.00, 18.10, 18.20.
                        price.add({vco, code, bandCode(b), startDate,
                                   mv((base + Money::fromRaw(k * 1000)).round(2)), userId, priceDate});
                    }
                }
            }
            prod.flush();
            price.flush();
            result.rows += prod.rowsSent() + price.rowsSent();
        }

        // The history writes its own ledger rows, so the loop further down is skipped. It is given
        // the company, the counts and the shares, but none of the ids or stock figures held here,
        // and it works on the same connection inside the open transaction.
        if (history) {
            HistoryOptions h;
            h.company = co;
            h.orderLines = o.orderLines;
            h.orders = o.orders;
            h.largeInvoiceLines = o.largeInvoiceLines;
            h.ledgerRows = o.ledgerRows;
            h.receiptShare = 0.15;
            h.transferShare = 0.25;
            h.manualShare = 0.3;
            h.countShare = 0.15;
            h.openPurchaseOrders = 20;
            h.purchaseOrders = o.purchaseOrders;
            h.creditNotes = o.creditNotes;
            h.creditNoteLines = o.creditNoteLines;
            // The same end that the dated currency rates were counted from, which keeps the rates
            // in step with the purchase orders.
            h.end = end;
            const HistoryResult r = HistoryGenerator::write(c, h);
            result.ledgerRows = r.ledgerRows;
            result.orderLines = r.orderLines;
            result.creditNotes = r.creditNotes;
            result.purchaseOrders = r.purchaseOrders;
            result.rows += r.rows;
        }
        // The ledger: receipts and issues in turn over products and
        // warehouses, each row carrying the running figures after it.
        if (!history) {
            BulkInsert ledger(c, QStringLiteral("KVN.Stock_Ledger"),
                              {QStringLiteral("Stock_Ledger_Id"), QStringLiteral("Company"), QStringLiteral("Product_Code"),
                               QStringLiteral("Adjustment_Type_Id"), QStringLiteral("Warehouse_Id"),
                               QStringLiteral("MOVEMENT_QTY_IN"), QStringLiteral("MOVEMENT_VALUE_IN"),
                               QStringLiteral("MOVEMENT_QTY_OUT"), QStringLiteral("MOVEMENT_VALUE_OUT"),
                               QStringLiteral("STOCK_QTY"), QStringLiteral("STOCK_VALUE"), QStringLiteral("WAC"),
                               QStringLiteral("Warehouse_Qty"), QStringLiteral("WAREHOUSE_VALUE"),
                               QStringLiteral("UPDATED_AT"), QStringLiteral("UPDATED_BY")},
                              250);
            // Each movement fills either the in columns or the out columns; the other pair gets
            // this zero, not null.
            const QVariant zero = mv(Money());
            // One list is reused for all rows, with room for the 16 columns; its values must
            // follow the order of the column names above.
            QVariantList row;
            row.reserve(16);
            for (qint64 i = 0; i < o.ledgerRows; ++i) {
                // Goes through all products in one warehouse before moving on to the next
                // warehouse. With 2,000 products and 3 warehouses, row 4500 is product 500 in the
                // third warehouse, and row 6500 is the same product back in the first.
                const int p = int(i % o.products);
                const int w = int((i / o.products) % o.warehouses);
                ProductStock& s = stock[p];
                // True once per product and warehouse. An issue needs at least twice its own
                // quantity in stock, so it leaves something behind and the quantity does not
                // return to zero.
                const bool first = s.whQty[w].isZero() && s.whValue[w].isZero();
                const Money issueQty = Money::fromInt(1 + i % 9);
                // Goods are received whenever the warehouse holds less than twice the quantity to
                // issue, which keeps stock from going negative and makes sure that wac has a value
                // before the first issue uses it.
                const bool receipt = first || s.whQty[w] < issueQty * 2;
                Money qty, value;
                int type;
                if (receipt) {
                    type = first ? 50 : 10;
                    // Receipts bring 40 to 100 units and issues take 1 to 9, so several issues
                    // follow each receipt.
                    qty = Money::fromInt(40 + (i % 7) * 10);
                    // Purchase prices drift by up to 2 % either way.
                    const Money price = (s.cost * Money::fromRaw(10000 + (i % 5 - 2) * 100)).round(2);
                    // Rounded to two decimals before it is added, so the running value is the
                    // exact sum of the values shown on the rows. A cost of 1.00 in row 0 gives a
                    // price of 0.98 and 40 units worth 39.20.
                    value = (qty * price).round(2);
                    s.qty += qty;
                    s.value += value;
                    s.whQty[w] += qty;
                    s.whValue[w] += value;
                } else {
                    type = 901;
                    qty = issueQty;
                    // Issues go out at the company's average cost, not the warehouse's. Three of
                    // those 40 units at 0.98 are worth 2.94 and leave 37 units worth 36.26, still
                    // 0.98 each.
                    value = (qty * s.wac).round(2);
                    s.qty -= qty;
                    s.value -= value;
                    s.whQty[w] -= qty;
                    s.whValue[w] -= value;
                }
                // Keeps the last average when there is nothing to divide by, or when quantity and
                // value have opposite signs and would give a negative cost.
                if (!s.qty.isZero() && !s.value.isZero() && s.value.sign() == s.qty.sign())
                    s.wac = s.value / s.qty;
                row.clear();
                // The stock figures are read after the movement was applied, so the last row of a
                // product holds its present stock. Times are spread evenly and rise with the id.
                // The time product stays far inside 64 bits: 16 months are about 42 billion
                // milliseconds, and a million rows make that about 4 * 10^16.
                row << firstLedgerId + i << vco << codes[p] << type << firstWarehouse + w
                    << (receipt ? mv(qty) : zero) << (receipt ? mv(value) : zero)
                    << (receipt ? zero : mv(qty)) << (receipt ? zero : mv(value))
                    << mv(s.qty) << mv(s.value) << mv(s.wac) << mv(s.whQty[w])
                    << mv(s.whValue[w]) << start.addMSecs(spanMs * i / std::max<qint64>(1, o.ledgerRows)) << userId;
                ledger.add(row);
            }
            ledger.flush();
            result.ledgerRows = ledger.rowsSent();
            result.rows += ledger.rowsSent();
            // The ledger ids were set by hand, so the sequence has to go on at the first one after
            // the last row written.
            SchemaBuilder::restartSequence(c, QStringLiteral("Stock_Ledger_Id_Seq"), firstLedgerId + o.ledgerRows);
        }
        if (storeLatestAtEnd) {
            // Switched on again before the commit, so that no other session sees the ledger with
            // its trigger off.
            native(c, QStringLiteral("ALTER TABLE KVN.Stock_Ledger ENABLE TRIGGER Stock_Ledger_Latest_Insert"));
            // Does in one pass what the trigger would have done batch by batch: one row per
            // product, pointing to its highest ledger id. It reads the ledger table itself and so
            // serves both ledger writers. The rows must be complete by now, as must the flush
            // above.
            c.run(QStringLiteral("INSERT INTO KVN.Stock_Ledger_Latest (Company, Product_Code, Stock_Ledger_Id)"
                                 " SELECT Company, Product_Code, Max(Stock_Ledger_Id) FROM KVN.Stock_Ledger"
                                 " WHERE Company = ? GROUP BY Company, Product_Code"),
                  {vco}, false);
        }
        // Stands inside the try block, so a commit that fails also reaches the rollback below.
        c.CommitTrans();
    } catch (...) {
        // A failed commit may have closed the transaction already, hence the test. The exception
        // is passed on unchanged, so the caller sees the first cause.
        if (c.inTransaction())
            c.RollbackTrans();
        throw;
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    // The rate divides by the time of the whole run, masters and commit included, and is 0 when no
    // time was measured.
    result.ledgerRowsPerSecond = result.seconds > 0 ? result.ledgerRows / result.seconds : 0;
    return result;
}

} // namespace DataGenerator
