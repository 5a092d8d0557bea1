/*
 * Builds a company's trading history from its master data: sales, returns, purchase orders and
 * stock movements. write() hands the options to a Writer, whose run() plans the documents in
 * memory, numbers them, plays the stock events in time order through a Ledger and then
 * bulk-inserts the documents. The plans refer to one another by vector index, so entries must keep
 * their places once referenced. Numbering comes before the ledger, whose rows carry document
 * numbers. The random draws are seeded, so an added or moved draw changes what follows in its
 * stream. writeDemo() fills two companies in one transaction.
 */
#include "HistoryGenerator.h"

#include "BulkInsert.h"
#include "HistoryPostings.h"
#include "SchemaBuilder.h"
#include "SqlScript.h"

#include "platform/ado/Connection.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace HistoryGenerator {

namespace {

const QString Source = QStringLiteral("HistoryGenerator");
const QString Crlf = QStringLiteral("\r\n");
const QString HomeCurrency = QStringLiteral("EUR");

[[noreturn]] void fail(const QString& text)
{
    throw LdxError(LdxError::InvalidArgument, Source, text);
}

QVariant mv(Money m) { return QVariant::fromValue(m); }
// A null column counts as zero, so sums and comparisons need no null test of their own.
Money money(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v).round(4); }
// Pads with zeros on the left but cuts nothing: 42 at width 6 gives 000042, while a longer number
// keeps its digits.
QString digits(qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QChar(u'0')); }
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// --- masters ------------------------------------------------------------------

struct Product {
    QString code, name, origRef;
    bool service = false, active = true, forSale = true;
    Money cost, weight;
    QString revenueAccount, vatHome, vatEc, vatExport;
    // The approved purchase price and its currency.
    Money poPrice;
    QString poCurrency;
    QVariant costCentre, project;
    int issueUnit = 1;
    QHash<QString, Money> prices;  // by price band
    // Taken from the options' code lists. Such products stay out of the trading lists; process()
    // uses manual movements to give the inactive ones their stock.
    bool untouched = false, inactiveIn = false, inactiveOut = false;
};

struct Customer {
    QString account, name, country, band;
    QString postcodeTown;  // the last line of a goods-in address
    // As the sales window shows them on choosing the customer.
    QString invoiceAddress, vatRegNo;
    // Runs parallel to buyerContacts: the same index means the same person, and Order::buyerIndex
    // points into both.
    QStringList buyers;
    // Per buyer: telephone, extension, mobile, fax and e-mail.
    std::vector<QVariantList> buyerContacts;
    // Parallel to deliveryCountries. An address without a country code has an empty entry there,
    // so the indexes stay aligned.
    QStringList deliveryAddresses;
    QStringList deliveryCountries;
};

// A supplier as the purchase order window takes it over.
struct Supplier {
    // Filled from the purchasing headers; an account without a header leaves these empty and the
    // flags false, which keeps the supplier out of the receivable ones.
    QString account, country, currency, address, accrual;
    bool active = false;
    // Its currency is the home currency or has an exchange rate.
    bool rate = false;
    // Its goods can be received: an active account with an accrual account
    // and a currency with a rate.
    bool receivable = false;
    // Active contacts: id and name.
    std::vector<std::pair<int, QString>> contacts;
};

struct PoBuyer {
    QString name;
    QVariantList contact;  // telephone, extension, mobile, fax, e-mail
    Money limit;
};

// Read once at the start of a run and then left unchanged, because plans and ledger hold positions
// in these vectors instead of codes.
struct Masters {
    std::vector<Product> products;
    std::vector<Customer> customers;
    std::vector<Supplier> suppliers;
    // Suppliers of the receipts of one order each: an account, an accrual
    // account and the home currency or none of their own, in account order.
    std::vector<int> homeSuppliers;
    std::vector<int> warehouses;
    std::vector<int> users;
    std::vector<int> poBuyers;
    QHash<int, PoBuyer> buyerHeaders;
    // A new purchase order's invoice and delivery address, and the country
    // the delivery address names when the supplier's differs.
    QString invoiceAddress, poDeliveryAddress, companyCountry;
    QHash<QString, Money> vatRates;
    QHash<QString, int> countryStatus;
    QString homeCountry;
    bool picking = true;
    // Positions in products. A service can be sellable but is not among the goods; goods that are
    // not for sale can still be bought, moved and counted.
    std::vector<int> sellable, goods;
};

Masters readMasters(ado::Connection& c, const HistoryOptions& o)
{
    // The queries that fill vectors are ordered, so that a given seed meets the same products,
    // customers and suppliers at the same positions.
    Masters m;
    const QVariant co(o.company);
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT Country_Code FROM KVN.Control WHERE Company = ?"), {co}, false);
        if (!q.next())
            fail(QStringLiteral("The company %1 has no Control row.").arg(o.company));
        m.homeCountry = q.value(0).toString().trimmed();
        if (m.homeCountry.isEmpty())
            m.homeCountry = QStringLiteral("DE");
    }
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT Value FROM KVN.Application WHERE Company = ? AND Property = 'Picking Enabled'"),
                            {co}, false);
        // A missing property row leaves picking switched on; a stored 0 switches it off.
        m.picking = !q.next() || q.value(0).toInt() != 0;
    }
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT T91_Tax_Type, T91_Tax_Percent FROM QLAView.T91_View_All_Co WHERE T91_Co = ?"),
                            {co}, false);
        // The percentage is stored in thousandths: 19000 becomes a rate of 19.
        while (q.next())
            m.vatRates.insert(q.value(0).toString().trimmed(), Money::fromInt(q.value(1).toLongLong()) / 1000);
    }
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT Code, Status FROM KVN.Countries"), {}, false);
        while (q.next())
            m.countryStatus.insert(q.value(0).toString().trimmed(), q.value(1).toInt());
    }
    // The rows come in ledger order and each insert replaces the one before, so the last average
    // cost of a product is what remains.
    QHash<QString, Money> latestWac;
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT Product_Code, WAC FROM KVN.Stock_Ledger WHERE Company = ? ORDER BY Stock_Ledger_Id"),
                            {co}, false);
        while (q.next())
            latestWac.insert(q.value(0).toString(), money(q.value(1)));
    }
    {
        QSqlQuery q = c.run(
            QStringLiteral("SELECT P.Product_Code, P.Product_Name, P.Status, G.Service, P.For_Sale, P.PO_Unit_Price, P.PO_Currency,"
                           " P.Unit_Weight, G.Revenue_Account, G.Cost_Centre, P.Project, G.VAT_Code_Internal,"
                           " G.VAT_Code_Intra_EC, G.VAT_Code_Non_EC, P.Issue_Unit_Id, P.Orig_Ref FROM KVN.Products P"
                           " JOIN KVN.Product_Groups G ON G.Company = P.Company AND G.Product_Group_Id = P.Product_Group_Id"
                           " WHERE P.Company = ? ORDER BY P.Product_Code"),
            {co}, false);
        while (q.next()) {
            Product p;
            p.code = q.value(0).toString();
            p.name = q.value(1).toString();
            p.active = q.value(2).toInt() == 1;
            p.service = q.value(3).toInt() == 1;
            // Null counts as for sale; so does 1, and other values do not.
            p.forSale = q.value(4).isNull() || q.value(4).toInt() == 1;
            const QString currency = q.value(6).toString().trimmed();
            // The cost comes from the last average cost if that is not zero, else from a purchase
            // price in the home currency, else it is 5. A product without ledger rows and priced
            // at 8.40 USD therefore costs 5, since a foreign price must not be taken as euros.
            if (latestWac.contains(p.code) && !latestWac[p.code].isZero())
                p.cost = latestWac[p.code].round(2);
            else if (!q.value(5).isNull() && (currency.isEmpty() || currency == HomeCurrency))
                p.cost = money(q.value(5)).round(2);
            else
                p.cost = Money::fromInt(5);
            p.weight = money(q.value(7));
            p.revenueAccount = q.value(8).toString();
            p.costCentre = q.value(9);
            p.project = q.value(10);
            p.vatHome = q.value(11).toString().trimmed();
            p.vatEc = q.value(12).toString().trimmed();
            p.vatExport = q.value(13).toString().trimmed();
            p.issueUnit = q.value(14).isNull() ? 1 : q.value(14).toInt();
            p.origRef = q.value(15).toString();
            p.poPrice = money(q.value(5));
            p.poCurrency = currency;
            p.untouched = o.untouched.contains(p.code);
            p.inactiveIn = o.inactiveWithStock.contains(p.code);
            p.inactiveOut = o.inactiveNegative.contains(p.code);
            m.products.push_back(p);
        }
    }
    QHash<QString, int> productIndex;
    // Built after the vector is complete. Codes found in later queries are resolved through this
    // map, and unknown ones are passed over.
    for (int i = 0; i < int(m.products.size()); ++i)
        productIndex.insert(m.products[i].code, i);
    {
        // Prices are read by ascending start date up to the history's end, so within a band the
        // latest valid price overwrites the earlier ones. Prices starting after the end are left
        // out.
        QSqlQuery q = c.run(QStringLiteral("SELECT Product_Code, Price_Band, Price FROM KVN.Product_Prices WHERE Company = ?"
                                           " AND Start_Date <= ? ORDER BY Start_Date"),
                            {co, o.end}, false);
        while (q.next()) {
            const auto it = productIndex.constFind(q.value(0).toString());
            if (it != productIndex.constEnd())
                m.products[*it].prices.insert(q.value(1).toString().trimmed(), money(q.value(2)));
        }
    }
    // Sorts the tradable products into the two lists. The specially marked ones are skipped here,
    // which keeps them out of orders, receipts, transfers and counts.
    for (int i = 0; i < int(m.products.size()); ++i) {
        const Product& p = m.products[i];
        if (p.untouched || p.inactiveIn || p.inactiveOut || !p.active)
            continue;
        if (p.forSale)
            m.sellable.push_back(i);
        if (!p.service)
            m.goods.push_back(i);
    }
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT C.Account, G.Account_Name, G.Name_Address, G.Postcode, G.Country, C.Price_Band"
                                           " FROM KVN.Customers C JOIN VOLMAR.KRTG01 G ON G.G01_DBKey = C.Company || C.Account || '00'"
                                           " WHERE C.Company = ? ORDER BY C.Account"),
                            {co}, false);
        while (q.next()) {
            Customer cu;
            cu.account = q.value(0).toString();
            cu.name = q.value(1).toString();
            // The address is one text with colons between its parts: Name:Street:Hamburg gives the
            // town Hamburg. A text without a colon gives no town, and the final trim removes the
            // space that is left over.
            const QStringList parts = q.value(2).toString().split(u':');
            const QString town = parts.size() > 1 ? parts.last() : QString();
            cu.postcodeTown = (q.value(3).toString() + u' ' + town).trimmed();
            cu.country = q.value(4).toString().trimmed();
            if (cu.country.isEmpty())
                cu.country = m.homeCountry;
            cu.band = q.value(5).toString().trimmed();
            m.customers.push_back(cu);
        }
        const QHash<QString, HistoryPostings::CustomerHeader> headers = HistoryPostings::customerHeaders(c, o.company);
        // An account without a header gets a default one, so its invoice address and VAT number
        // are empty and are written as null later.
        for (Customer& cu : m.customers) {
            const HistoryPostings::CustomerHeader h = headers.value(cu.account);
            cu.invoiceAddress = h.invoiceAddress;
            cu.vatRegNo = h.vatRegNo;
        }
    }
    QHash<QString, int> customerIndex;
    for (int i = 0; i < int(m.customers.size()); ++i)
        customerIndex.insert(m.customers[i].account, i);
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT Account, Buyer_Name, Telephone, Telephone_Ext, Mobile, Fax, Email FROM KVN.Buyers"
                                           " WHERE Company = ? AND Status = 1 ORDER BY Buyer_Id"),
                            {co}, false);
        while (q.next())
            if (const auto it = customerIndex.constFind(q.value(0).toString()); it != customerIndex.constEnd()) {
                // Name and contact are added together to keep both lists in step. The contact
                // holds exactly five values, the number writeDocuments() reads by position.
                m.customers[*it].buyers << q.value(1).toString();
                QVariantList contact;
                for (int i = 2; i < 7; ++i)
                    contact << textOrNull(q.value(i).toString());
                m.customers[*it].buyerContacts.push_back(contact);
            }
    }
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT Account, Address_1, Address_2, Address_3, Town, Postcode, Country, Country_Code"
                                           " FROM KVN.Delivery_Addresses WHERE Company = ? AND Status = 1 ORDER BY Delivery_Id"),
                            {co}, false);
        while (q.next()) {
            const auto it = customerIndex.constFind(q.value(0).toString());
            if (it == customerIndex.constEnd())
                continue;
            QStringList lines;
            for (int i = 1; i <= 3; ++i)
                if (!q.value(i).toString().isEmpty())
                    lines << q.value(i).toString();
            // Postcode before town, after the address lines that are not empty. The parts are
            // joined with CR LF to the multi-line text an order stores.
            lines << q.value(5).toString() + u' ' + q.value(4).toString();
            if (!q.value(6).toString().isEmpty())
                lines << q.value(6).toString();
            m.customers[*it].deliveryAddresses << lines.join(Crlf);
            m.customers[*it].deliveryCountries << q.value(7).toString().trimmed();
        }
    }
    {
        const HistoryPostings::PurchasingHeaders headers = HistoryPostings::purchasingHeaders(c, o.company);
        m.invoiceAddress = headers.invoiceAddress;
        m.poDeliveryAddress = headers.deliveryAddress;
        m.companyCountry = headers.country;
        // The header map is kept by user id, so an order's user finds name, contact data and limit
        // directly.
        for (auto it = headers.buyers.constBegin(); it != headers.buyers.constEnd(); ++it)
            m.buyerHeaders.insert(int(it.key()), {it->name, it->contact, it->limit});
        QSqlQuery q = c.run(QStringLiteral("SELECT Account, CURRENCY FROM KVN.Suppliers WHERE Company = ? ORDER BY Account"), {co},
                            false);
        while (q.next()) {
            const HistoryPostings::SupplierHeader h = headers.suppliers.value(q.value(0).toString());
            Supplier s;
            s.account = q.value(0).toString();
            s.country = h.country;
            s.currency = h.currency;
            s.address = h.address;
            s.accrual = h.accrual;
            s.active = h.active;
            s.rate = h.hasRate;
            s.receivable = h.active && !h.accrual.isEmpty() && h.hasRate;
            // A receipt's voucher needs the account and its accrual account.
            const QString own = q.value(1).toString().trimmed();
            // Null or the home currency in the supplier's own row qualifies, provided that an
            // account, an accrual account and a header currency exist too. The index is taken
            // before the push below, so it is the place this supplier is about to get.
            if (h.hasAccount && !h.accrual.isEmpty() && !s.currency.isEmpty() && (q.value(1).isNull() || own == HomeCurrency))
                m.homeSuppliers.push_back(int(m.suppliers.size()));
            m.suppliers.push_back(s);
        }
    }
    {
        QHash<QString, int> supplierIndex;
        for (int i = 0; i < int(m.suppliers.size()); ++i)
            supplierIndex.insert(m.suppliers[size_t(i)].account, i);
        QSqlQuery q = c.run(QStringLiteral("SELECT Contact_Id, Account, Contact_Name FROM KVN.Supplier_Contacts"
                                           " WHERE Company = ? AND Status = 1 ORDER BY Contact_Id"),
                            {co}, false);
        while (q.next())
            if (const auto it = supplierIndex.constFind(q.value(1).toString()); it != supplierIndex.constEnd())
                m.suppliers[size_t(*it)].contacts.push_back({q.value(0).toInt(), q.value(2).toString()});
    }
    {
        // The lowest active id gets index 0, which the plan treats as the main warehouse: opening
        // stock goes there and about three deliveries in four leave from it.
        QSqlQuery q = c.run(QStringLiteral("SELECT Warehouse_Id FROM KVN.Warehouses WHERE Company = ? AND Status = 1 ORDER BY Warehouse_Id"),
                            {co}, false);
        while (q.next())
            m.warehouses.push_back(q.value(0).toInt());
    }
    {
        QSqlQuery q = c.run(QStringLiteral("SELECT User_Id FROM KVN.Users WHERE Company = ? AND Status = 1 ORDER BY User_Id"), {co}, false);
        while (q.next())
            m.users.push_back(q.value(0).toInt());
    }
    {
        // May stay empty; the planners then fall back on the ordinary users.
        QSqlQuery q = c.run(QStringLiteral("SELECT User_Id FROM KVN.PO_Buyers WHERE Company = ? AND Status = 1 ORDER BY User_Id"), {co}, false);
        while (q.next())
            m.poBuyers.push_back(q.value(0).toInt());
    }
    // These checks guard the random picks further on, which need lists that are not empty. They
    // fail here with a clear text, before anything has been written.
    if (m.goods.empty() || m.sellable.empty())
        fail(QStringLiteral("The company %1 has no active products to trade.").arg(o.company));
    if (m.customers.empty() && (o.orderLines > 0 || o.largeInvoiceLines > 0))
        fail(QStringLiteral("The company %1 has no customers to sell to.").arg(o.company));
    // Needed when each receipt gets an order of its own. With a set number of purchase orders the
    // suppliers are chosen by planPurchaseOrders(), which does its own check.
    if (m.homeSuppliers.empty() && o.purchaseOrders == 0)
        fail(QStringLiteral("The company %1 has no supplier in its own currency with an accrual account.").arg(o.company));
    if (m.warehouses.empty())
        fail(QStringLiteral("The company %1 has no active warehouse.").arg(o.company));
    if (m.users.empty())
        fail(QStringLiteral("The company %1 has no active user.").arg(o.company));
    return m;
}

// --- the plan -------------------------------------------------------------------

struct Line {
    // A position in Masters::products. Since products are loaded by code, ordering by it is
    // ordering by product code.
    int product = 0;
    Money qty, price, discount, value, weight, rate, vat;
    QString vatCode;
};

// One delivery of an order, with an invoice of its own once it is completed. The amounts are
// filled by priceSub(), the invoice number by numberDocuments().
struct Sub {
    int order = 0;
    int subId = 1;
    int status = 0;
    qint64 time = 0;         // entered
    qint64 invoiceTime = 0;  // completed: invoiced and despatched
    int warehouse = 0;       // index into the warehouses
    QString country, deliveryAddress, invoiceNumber;
    Money freight, freightVat, net, vat, total, lineValue, lineWeight;
    std::vector<Line> lines;
    // Ordered by rate, so the last entry has the highest one. priceSub() puts the freight there,
    // and the writer reads the freight rate from the same place.
    std::map<qint64, std::pair<Money, Money>> vatRows;  // rate (raw) -> net, VAT
    qint64 holdReview = 0;
    int user = 0;
    // Lines that are not services, which is the number of ledger rows the delivery causes when it
    // is issued.
    int stockLines = 0;
};

struct Order {
    QString number, account, buyer, poRef;
    qint64 time = 0;
    int customer = 0;
    int buyerIndex = -1;  // into the customer's buyers
    // 0 marks a web order, which no user entered; the deliveries then get a user of their own.
    int orderedBy = 0;
    std::vector<int> subs;
};

struct ReturnLine {
    int line = 0;  // index into the sub's lines
    Money qty;
    // -1 means the goods do not go back to stock, so the line appears on the credit note but not
    // in the ledger.
    int warehouse = -1;
    // Counts from 1 and is stored as the reason's id; the text is Reasons[reason - 1].
    int reason = 1;
};

struct Return {
    QString number;
    int sub = 0;
    qint64 time = 0;
    int user = 0;
    std::vector<ReturnLine> lines;
};

struct PoLine {
    int product = -1;     // -1: a free-text line of a non-stock or own-use order
    QString description;  // of a free-text line
    Money ordered, received, price;  // the price in the order's currency
};

// Orders of the last two kinds have free-text lines and no warehouse, and their receipts cause no
// ledger rows.
enum class PoKind { Stock, NonStock, OwnUse };

struct PurchaseOrder {
    QString number, reference;
    bool goneAccount = false;  // of an account gone from accounting
    qint64 date = 0, updated = 0;
    // 0: a week after the order date; -1: never; else the time.
    qint64 required = 0;
    // Supplier and warehouse are positions in the masters, with a warehouse of -1 for orders that
    // are not for stock. In contrast, user is a real user id.
    int supplier = 0, warehouse = 0, status = 100, user = 0;
    int contact = -1;  // into the supplier's contacts
    PoKind kind = PoKind::Stock;
    Money freight;
    // One receipt of its own: some lines stay to follow (a receipt of the last weeks).
    bool partial = false;
    // The lines its receipts take their products from, at the first receipt.
    int lineTarget = 0;
    std::vector<int> receipts;  // in time order
    std::vector<PoLine> lines;
    // After the receipts: lines that stay short, and lines never received.
    int shortLines = 0, unreceivedLines = 0;
};

// One goods receipt: its rows in the ledger, all of one order.
struct Receipt {
    int po = 0;
    qint64 time = 0;
    // How many lines the receipt books at most. planFiller() counted these rows towards the
    // ledger's size.
    int rows = 0;
    QString voucher, delNote;
};

// The order of the values matters: process() uses it to break ties, so at one moment opening stock
// comes before issues.
enum class Kind { Opening, Issue, Return, Receipt, Transfer, Manual, Count };

// For opening stock the index is the product. For transfers, manual movements and counts, which
// have no plan record, it is the number of ledger rows to write.
struct Event {
    qint64 time;
    Kind kind;
    int index;  // sub, return or receipt; rows for the movements
};

// Stock that ran low, per product and warehouse, in the order it did.
struct Needy {
    // The queue keeps the order in which stock ran low, and the set stops a pair from being queued
    // twice. receive() takes a pair out of both, after which it can be listed again.
    std::deque<std::pair<int, int>> queue;
    std::set<std::pair<int, int>> listed;
};

class Random {
public:
    // The seed fixes the engine's sequence. How the distributions turn it into numbers is left to
    // the standard library, so a different library may give a different history for the same seed.
    explicit Random(quint32 seed) : m_engine(seed) {}
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(m_engine); }
    bool chance(double p) { return unit() < p; }
    // The vector must not be empty: between() includes both ends, and an upper end of -1 would be
    // no valid range.
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(between(0, int(v.size()) - 1))]; }

private:
    std::mt19937 m_engine;
};

constexpr qint64 Day = 86400;

// Net and rounded VAT per rate (raw), as clsCalcVAT keeps them.
using RateTotals = std::map<qint64, std::pair<Money, Money>>;

// The rate is a percentage: 100.00 at 19 gives 19.00. The product is rounded to cents once, at the
// end.
Money vatOf(Money net, Money rate) { return (net * rate / 100).round(2); }

// Adds a line's net to its rate; the line's VAT is what the rate's rounded VAT grew by.
Money addAtRate(RateTotals& totals, Money rate, Money net)
{
    // Rounding the rate's total instead of the line keeps the line amounts adding up to it. At 19
    // percent a first line of 0.13 gets 0.02; a second brings the net to 0.26 and the total to
    // 0.05, so it gets 0.03.
    auto& t = totals[rate.raw()];
    const Money before = t.second;
    t.first += net;
    t.second = vatOf(t.first, rate);
    return t.second - before;
}

// The position matters, since the reason number written with a return line is this index plus one.
// New texts belong at the end, together with a wider draw in planReturns().
const char* const Reasons[] = {"Damaged in Transit", "Faulty", "Wrong Item Delivered", "Ordered in Error",
                               "Surplus to Requirements", "Price Dispute"};
const char* const ManualComments[] = {"Damaged in the warehouse", "Samples for a trade fair", "Found during a tidy-up",
                                      "Back from the showroom", "Written off: water damage", "Correction of a receipt",
                                      "Own use in the office", "Repacked from broken cartons"};

// The running figures of the ledger, and every row through them.
class Ledger {
public:
    // Keeps a reference to the masters, which must outlive the ledger. firstId has to lie above
    // the ids already in the table, because the rows are numbered here and not by the database.
    Ledger(ado::Connection& c, const HistoryOptions& o, const Masters& m, qint64 firstId)
        : m_m(m),
          m_nextId(firstId),
          m_co(o.company),
          m_insert(c, QStringLiteral("KVN.Stock_Ledger"),
                   {QStringLiteral("Stock_Ledger_Id"), QStringLiteral("Company"), QStringLiteral("Product_Code"),
                    QStringLiteral("Adjustment_Type_Id"), QStringLiteral("Warehouse_Id"), QStringLiteral("OTHER_WAREHOUSE_ID"),
                    QStringLiteral("MOVEMENT_QTY_IN"), QStringLiteral("MOVEMENT_VALUE_IN"), QStringLiteral("MOVEMENT_QTY_OUT"),
                    QStringLiteral("MOVEMENT_VALUE_OUT"), QStringLiteral("STOCK_QTY"), QStringLiteral("STOCK_VALUE"),
                    QStringLiteral("WAC"), QStringLiteral("Warehouse_Qty"), QStringLiteral("WAREHOUSE_VALUE"),
                    QStringLiteral("Order_Number"), QStringLiteral("Voucher_Number"), QStringLiteral("DEL_NOTE_NUMBER"),
                    QStringLiteral("Comments"), QStringLiteral("UPDATED_AT"), QStringLiteral("UPDATED_BY")},
                   200)
    {
        // One running balance per product for the company and one per product and warehouse,
        // starting at zero until seed() or row() changes them.
        m_company.resize(m.products.size());
        m_wh.assign(m.products.size() * m.warehouses.size(), {});
        // One value for each of the 21 columns named above; row() must supply them in that order.
        m_row.reserve(21);
    }

    // The average cost is kept for the company as a whole; in the warehouse balances wac plays no
    // part.
    struct Figures {
        Money qty, value, wac;
    };

    // Starting figures from rows already in the ledger.
    void seed(int product, int warehouse, const Figures& company, const Figures& wh)
    {
        // Overwrites instead of adding, so when seeds come in ledger order the last one holds. A
        // warehouse of -1, one that is not active, updates the company's figures alone.
        m_company[product] = company;
        if (warehouse >= 0)
            m_wh[slot(product, warehouse)] = wh;
    }
    Money whQty(int product, int warehouse) const { return m_wh[slot(product, warehouse)].qty; }
    Money wac(int product) const { return m_company[product].wac; }
    // The value clsStockLedger gives a quantity valued at the current WAC.
    Money atWac(int product, Money qty) const { return (qty * m_company[product].wac).round(2); }

    struct Text {
        QString orderNumber, voucher, delNote, comment;
        int otherWarehouse = -1;
    };

    // One row; the figures move as clsStockLedger::WriteRow moves them.
    void row(int product, int warehouse, int type, bool receipt, Money qty, Money value, const Text& t, const QDateTime& at,
             int user)
    {
        Figures& co = m_company[product];
        Figures& wh = m_wh[slot(product, warehouse)];
        if (receipt) {
            co.qty += qty;
            co.value += value;
            wh.qty += qty;
            wh.value += value;
        } else {
            co.qty -= qty;
            co.value -= value;
            wh.qty -= qty;
            wh.value -= value;
        }
        // The average changes when quantity and value are both non-zero and of the same sign. 10
        // pieces worth 20.00 plus 10 worth 40.00 give 60.00 / 20 = 3.00. At zero stock or with
        // opposite signs the last average is kept, so later issues still have a cost and nothing
        // is divided by zero.
        if (!co.qty.isZero() && !co.value.isZero() && co.value.sign() == co.qty.sign())
            co.wac = co.value / co.qty;
        static const QVariant zero = mv(Money());
        m_row.clear();
        // The balances written are those after the movement. Quantity and value go into either the
        // in or the out columns, and the other pair gets zeros.
        m_row << m_nextId++ << m_co << m_m.products[product].code << type << m_m.warehouses[warehouse]
              << (t.otherWarehouse >= 0 ? QVariant(m_m.warehouses[t.otherWarehouse]) : QVariant())
              << (receipt ? mv(qty) : zero) << (receipt ? mv(value) : zero) << (receipt ? zero : mv(qty))
              << (receipt ? zero : mv(value)) << mv(co.qty) << mv(co.value) << mv(co.wac) << mv(wh.qty) << mv(wh.value)
              << textOrNull(t.orderNumber) << textOrNull(t.voucher) << textOrNull(t.delNote) << textOrNull(t.comment) << at
              << user;
        m_insert.add(m_row);
    }
    void flush() { m_insert.flush(); }
    // Counts what has been sent, so it is read after flush().
    qint64 rows() const { return m_insert.rowsSent(); }
    qint64 nextId() const { return m_nextId; }

private:
    // Row by row layout: with three warehouses, product 2 in warehouse 1 is at 2 * 3 + 1 = 7.
    size_t slot(int product, int warehouse) const { return size_t(product) * m_m.warehouses.size() + size_t(warehouse); }

    const Masters& m_m;
    qint64 m_nextId;
    QVariant m_co;
    BulkInsert m_insert;
    std::vector<Figures> m_company;
    std::vector<Figures> m_wh;
    QVariantList m_row;
};

class Writer {
public:
    // The purchase orders' own draws come from a second stream, so that the
    // rest of the history is drawn as without them.
    Writer(ado::Connection& c, const HistoryOptions& o) : m_c(c), m_o(o), m_rnd(o.seed), m_poRnd(o.seed ^ 0x5eedu), m_co(o.company) {}

    HistoryResult run();

private:
    void planSales();
    void sampleInvoice();
    // lineCount 0: 1 to maxLines lines; else that many distinct products (as far as there are).
    void planSub(Sub& s, const Customer& cu, int lineCount = 0);
    void priceSub(Sub& s);
    void planReturns();
    void planFiller(qint64 rows);
    // Purchase orders (HistoryOptions::purchaseOrders): the receipts shared
    // among orders, and the orders that never reached the ledger.
    void planPurchaseOrders();
    // The demo's rare purchase orders, from its receipts and as orders of their own.
    void planDemoPurchaseOrders();
    PurchaseOrder openOrder(int status, PoKind kind, int supplier, qint64 date, int lines);
    // The supplier of an order of the status: one whose goods can be
    // received for orders that were authorised, any for drafts.
    int supplierFor(int status);
    Money purchasePrice(Random& rnd, int product, const QString& currency);
    void numberDocuments();
    void process(Ledger& ledger);
    // One goods receipt: at the order's first its products, stock that ran
    // low first, into the warehouse it ran low in; the rows in the order's
    // currency converted as the stock ledger converts them.
    void receive(Ledger& ledger, Needy& needy, Receipt& r, const QDateTime& when);
    void finishPurchaseOrders();
    void writeDocuments();
    void writePurchaseOrders();
    void advanceCounters();

    QDateTime at(qint64 t) const { return QDateTime::fromSecsSinceEpoch(t); }
    int user() { return m_rnd.pick(m_m.users); }
    QString yearNumber(qint64 t, std::map<int, int>& counters, int width = 6)
    {
        // The two-digit year picks its own counter, so numbering restarts each year: the first
        // document of 2024 gets 24000001. Callers pass documents by date if the numbers are to
        // follow the dates.
        const int yy = at(t).date().year() % 100;
        return digits(yy, 2) + digits(++counters[yy], width);
    }
    // Splits the year from the counter for display in the ledger: 24000001 becomes 24-000001.
    static QString hyphened(const QString& number) { return number.left(2) + u'-' + number.mid(2); }
    QString nextCounter(qint64& counter)
    {
        // Wraps within six digits and leaves out zero: 41 becomes 42, and 999999 becomes 1.
        counter = counter % 999999 + 1;
        return digits(counter, 6);
    }
    // The column name is put into the statement as text, so it must be a fixed name from the code.
    qint64 controlCounter(const char* column);

    ado::Connection& m_c;
    const HistoryOptions& m_o;
    Random m_rnd, m_poRnd;
    QVariant m_co;
    Masters m_m;
    qint64 m_start = 0, m_end = 0;
    std::vector<Order> m_orders;
    std::vector<Sub> m_subs;
    std::vector<Return> m_returns;
    std::vector<PurchaseOrder> m_pos;
    std::vector<Receipt> m_receipts;
    // Created in run() before the receipts and purchase orders are planned, since purchasePrice()
    // and receive() convert through it.
    std::unique_ptr<HistoryPostings::Currencies> m_currencies;
    bool m_apostropheWritten = false;
    std::vector<Event> m_events;
    // Goods without a ledger row so far. They get opening stock at the start, so that sales have
    // something to draw on.
    std::vector<std::pair<int, int>> m_openingRows;  // product, warehouse
    qint64 m_existingRows = 0;
    qint64 m_salesRows = 0;
    qint64 m_invoiceCounter = 0, m_returnCounter = 0, m_grniCounter = 0, m_otherCounter = 0;
    QString m_lastOrder, m_lastPo;
    HistoryResult m_result;
};

qint64 Writer::controlCounter(const char* column)
{
    QSqlQuery q = m_c.run(QStringLiteral("SELECT %1 FROM KVN.Control WHERE Company = ?").arg(QLatin1String(column)), {m_co}, false);
    if (!q.next())
        return 0;
    bool ok = false;
    // A missing row, a null or a text that is no number gives 0, from which nextCounter() goes on
    // to 1.
    const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// A delivery's lines, prices, VAT per rate (rounded per rate, the line's VAT
// the growth of its rate's rounded VAT) and totals; the freight bears the
// highest rate.
void Writer::priceSub(Sub& s)
{
    // Needs the order to be in m_orders and the delivery's country and lines to be final, because
    // VAT and prices follow from them.
    const Customer& cu = m_m.customers[size_t(m_orders[size_t(s.order)].customer)];
    const int countryStatus = m_m.countryStatus.value(s.country, 0);
    const bool home = s.country == m_m.homeCountry;
    // A country missing from the table has status 0 and is treated as outside the EC, which
    // selects the export VAT code.
    const bool ec = !home && countryStatus == 1;
    RateTotals running;
    for (Line& l : s.lines) {
        const Product& p = m_m.products[size_t(l.product)];
        // The customer's price band comes first, then band A; without either the price is derived
        // from the cost. With a Money scale of 10000 the factor is 1.8, so a cost of 5.00 gives
        // 9.00.
        Money price = p.prices.value(cu.band, p.prices.value(QStringLiteral("A")));
        if (price.isZero())
            price = (p.cost * Money::fromRaw(18000)).round(2);
        l.price = price;
        // About 15 lines in 100 get a discount, of 5 or 10 percent.
        l.discount = m_rnd.chance(0.15) ? Money::fromInt(m_rnd.chance(0.5) ? 5 : 10) : Money();
        // The discount is applied before the one rounding: 3 pieces at 4.99 less 10 percent are
        // 13.473, stored as 13.47.
        l.value = (l.qty * l.price * (Money::fromInt(100) - l.discount) / 100).round(2);
        l.weight = (l.qty * p.weight).round(2);
        l.vatCode = home ? p.vatHome : ec ? p.vatEc : p.vatExport;
        // A code without a rate gives zero, so the line then bears no VAT.
        l.rate = m_m.vatRates.value(l.vatCode);
        l.vat = addAtRate(running, l.rate, l.value);
        // The totals are added to, not reset, so a delivery may pass through here once.
        s.lineValue += l.value;
        s.lineWeight += l.weight;
        if (!p.service)
            ++s.stockLines;
    }
    // The freight's VAT is what the highest rate's rounded VAT grows by. With 100.00 net at 19
    // percent, a freight of 6.90 lifts the VAT from 19.00 to 20.31, so the freight bears 1.31.
    if (!s.freight.isZero() && !running.empty()) {
        auto& top = *running.rbegin();
        const Money rate = Money::fromRaw(top.first);
        const Money before = vatOf(top.second.first, rate);
        top.second.first += s.freight;
        top.second.second = vatOf(top.second.first, rate);
        s.freightVat = top.second.second - before;
    }
    s.vatRows = running;
    s.net = s.lineValue + s.freight;
    // The VAT is the sum of the amounts rounded per rate, the same figures that go into the VAT
    // table, so the invoice total agrees with its breakdown.
    for (const auto& [rate, r] : running)
        s.vat += r.second;
    s.total = s.net + s.vat;
}

void Writer::planSub(Sub& s, const Customer& cu, int lineCount)
{
    const int lines = lineCount > 0 ? lineCount : m_rnd.between(1, std::max(1, m_o.maxLines));
    // The set drops repeated picks, so the number of tries is bounded: a request for 500 lines
    // ends after 4040 tries at the latest. With few products the delivery simply has fewer lines.
    const int maxTries = lineCount > 0 ? 40 + 8 * lines : 40;
    std::set<int> chosen;
    // Mostly goods; a service now and then.
    for (int tries = 0; int(chosen.size()) < lines && tries < maxTries; ++tries)
        chosen.insert(m_rnd.pick(m_m.sellable));
    for (int p : chosen) {
        Line l;
        l.product = p;
        // Seven lines in ten are small, 1 to 6 pieces; the rest run from 7 to 40.
        l.qty = Money::fromInt(m_rnd.chance(0.7) ? m_rnd.between(1, 6) : m_rnd.between(7, 40));
        s.lines.push_back(l);
    }
    // Lines in product-code order, as the screen numbers them.
    std::sort(s.lines.begin(), s.lines.end(), [](const Line& a, const Line& b) { return a.product < b.product; });
    s.country = cu.country;
    // Of ten equally likely draws, 0 to 3 mean the invoice address and 4 to 7 one of the
    // customer's delivery addresses, or the invoice address if there are none. 8 and 9 make up a
    // goods-in address.
    const int addressKind = m_rnd.between(0, 9);
    if (addressKind < 4 || (cu.deliveryAddresses.isEmpty() && addressKind < 8)) {
        s.deliveryAddress = cu.invoiceAddress;
    } else if (addressKind < 8) {
        const int i = m_rnd.between(0, int(cu.deliveryAddresses.size()) - 1);
        s.deliveryAddress = cu.deliveryAddresses[i];
        // The country of the chosen address decides the VAT treatment in priceSub(); an empty code
        // leaves the customer's country in force.
        if (!cu.deliveryCountries[i].isEmpty())
            s.country = cu.deliveryCountries[i];
    } else {
        s.deliveryAddress = QStringList{cu.name, QStringLiteral("Goods In, Gate %1").arg(m_rnd.between(1, 9)),
                                        QStringLiteral("Industriestraße %1").arg(m_rnd.between(1, 120)),
                                        cu.postcodeTown}
                                .join(Crlf);
    }
    // Three deliveries in four, and all of them where there is one warehouse, leave from the
    // first; the others from a random further one.
    s.warehouse = m_m.warehouses.size() > 1 && m_rnd.chance(0.25) ? m_rnd.between(1, int(m_m.warehouses.size()) - 1) : 0;
    // One delivery in ten has freight. With a Money scale of 10000 that is 6.90 or 8.90 at home
    // and 16.50 or 24.00 abroad.
    if (m_rnd.chance(0.1))
        s.freight = s.country == m_m.homeCountry ? Money::fromRaw(m_rnd.chance(0.5) ? 69000 : 89000)
                                                 : Money::fromRaw(m_rnd.chance(0.5) ? 165000 : 240000);
}

void Writer::planSales()
{
    if (m_o.orderLines <= 0 && m_o.largeInvoiceLines <= 0)
        return;
    const qint64 span = m_end - m_start;
    qint64 lines = 0;
    const bool large = m_o.largeInvoiceLines > 0;
    // The invoice with many lines is planned first, so it is order 0 and delivery 0; the block
    // marked large further down finds it there.
    if (large) {
        Order o;
        o.customer = 0;
        const Customer& cu = m_m.customers.front();
        o.account = cu.account;
        o.orderedBy = user();
        o.poRef = QStringLiteral("PO-4711");
        Sub s;
        s.order = 0;
        s.subId = 1;
        planSub(s, cu, m_o.largeInvoiceLines);
        // The index is taken before the delivery is pushed, so it is the place the delivery is
        // about to get. The same pattern recurs for the other plan records.
        o.subs.push_back(int(m_subs.size()));
        m_subs.push_back(std::move(s));
        m_orders.push_back(std::move(o));
    }
    const qint64 extra = large ? 1 : 0;
    // With an order count: the lines each order's deliveries share.
    const qint64 perOrder = m_o.orders > 0 ? std::max<qint64>(1, m_o.orderLines / m_o.orders) : 0;
    // With an order count the loop makes that many orders besides the large one. Without it,
    // orders are added until the planned lines reach the wanted number, so the last order may go
    // over it.
    while (m_o.orders > 0 ? qint64(m_orders.size()) - extra < m_o.orders : lines < m_o.orderLines) {
        Order o;
        o.customer = m_rnd.between(0, int(m_m.customers.size()) - 1);
        const Customer& cu = m_m.customers[size_t(o.customer)];
        o.account = cu.account;
        o.orderedBy = m_rnd.chance(0.08) ? 0 : user();
        if (!cu.buyers.isEmpty() && m_rnd.chance(0.7))
        {
            o.buyerIndex = m_rnd.between(0, int(cu.buyers.size()) - 1);
            o.buyer = cu.buyers[o.buyerIndex];
        }
        if (m_rnd.chance(0.6))
            o.poRef = QStringLiteral("PO-%1").arg(m_rnd.between(1000, 99999));
        int deliveries = m_rnd.between(1, std::max(1, m_o.maxDeliveries));
        // The fourth order gets ten deliveries, so that two-digit delivery numbers occur.
        if (m_o.edgeCases && m_orders.size() == 3)
            deliveries = 10;
        // No more deliveries than lines to share, so that each has a share of at least one. With
        // seven lines and three deliveries the shares are 2, 2 and 3.
        if (perOrder > 0)
            deliveries = int(std::min<qint64>(deliveries, perOrder));
        for (int d = 1; d <= deliveries; ++d) {
            Sub s;
            s.order = int(m_orders.size());
            s.subId = d;
            // The last delivery takes what the even split leaves.
            const int share = perOrder > 0 ? int(d < deliveries ? perOrder / deliveries
                                                               : perOrder - (deliveries - 1) * (perOrder / deliveries))
                                           : 0;
            planSub(s, cu, share);
            lines += qint64(s.lines.size());
            o.subs.push_back(int(m_subs.size()));
            m_subs.push_back(std::move(s));
        }
        m_orders.push_back(std::move(o));
    }
    // Order dates spread over the span, in number order.
    std::vector<qint64> times;
    times.reserve(m_orders.size());
    // The draws run from a day after the start to two days before the end. After sorting they are
    // dealt to the orders by position, so dates rise with the order numbers.
    for (size_t i = 0; i < m_orders.size(); ++i)
        times.push_back(m_start + Day + qint64(m_rnd.unit() * double(span - 3 * Day)));
    std::sort(times.begin(), times.end());
    if (m_o.edgeCases && m_orders.size() > 3)
        times[3] = std::min(times[3], m_end - 200 * Day);  // the ten deliveries fit before today
    for (size_t i = 0; i < m_orders.size(); ++i) {
        Order& o = m_orders[i];
        o.time = times[i];
        qint64 t = o.time;
        for (int si : o.subs) {
            Sub& s = m_subs[size_t(si)];
            // A further delivery follows 2 to 14 days after the one before. For the ten deliveries
            // moved back by 200 days that is at most 9 * 14 = 126 days, so the last is still well
            // before the end.
            if (s.subId > 1)
                t += m_rnd.between(2, 14) * Day;
            // Capped an hour before the end, so that no delivery is entered in the future.
            s.time = std::min(t, m_end - 3600);
            s.user = o.orderedBy > 0 ? o.orderedBy : user();
            const qint64 age = m_end - s.time;
            // The draw is read as cumulative shares. Beyond 45 days 90 percent are completed and 5
            // percent cancelled; of the recent ones 45 percent are completed and 20 percent in
            // picking, with the rest spread over the remaining statuses.
            const double r = m_rnd.unit();
            if (age > 45 * Day)
                s.status = r < 0.90 ? 100 : r < 0.95 ? -100 : r < 0.97 ? 5 : r < 0.99 ? 0 : 10;
            else
                s.status = r < 0.45 ? 100 : r < 0.65 ? 20 : r < 0.75 ? 10 : r < 0.85 ? 0 : r < 0.95 ? 5 : -100;
            // The invoice follows one to three days and up to six hours after entry. If that falls
            // into the last half hour or beyond, the delivery is not completed yet and goes back
            // to picking.
            if (s.status == 100) {
                s.invoiceTime = s.time + m_rnd.between(1, 3) * Day + m_rnd.between(0, 6) * 3600;
                if (s.invoiceTime >= m_end - 1800)
                    s.status = 20;
            }
            // Comes after the fallback above, because that too can set status 20, which is not
            // wanted where picking is switched off.
            if (s.status == 20 && !m_m.picking)
                s.status = 0;
            // The review date of a held delivery may lie before its entry by up to 20 days or
            // after it by up to 40, so some are overdue and some are still to come.
            if (s.status == 10)
                s.holdReview = s.time + m_rnd.between(-20, 40) * Day;
        }
    }
    if (large) {
        // The first order, long invoiced.
        Sub& s = m_subs[size_t(m_orders.front().subs.front())];
        s.status = 100;
        s.invoiceTime = std::min(s.time + Day, m_end - 3600);
        s.holdReview = 0;
    }
    if (m_o.edgeCases && m_subs.size() > 8) {
        // Every status, a repeated product on one invoice, an address with an
        // apostrophe and umlauts, a country left out of the intra-EC list, a
        // customer whose accounting account is gone, hold reviews past and due.
        const int statuses[] = {-100, 0, 5, 10, 20, 100, 10};
        // The list is laid over the last seven deliveries from the end backwards. The entry at k =
        // 3 gets a review date five days past, the one at k = 6 a date twelve days ahead; invoice
        // times are reset to match the new status.
        for (size_t k = 0; k < std::size(statuses) && k + 1 < m_subs.size(); ++k) {
            Sub& s = m_subs[m_subs.size() - 1 - k];
            s.status = statuses[k];
            s.invoiceTime = s.status == 100 ? std::min(s.time + Day, m_end - 3600) : 0;
            s.holdReview = s.status == 10 ? (k == 3 ? m_end - 5 * Day : m_end + 12 * Day) : 0;
        }
        // The first completed delivery older than 60 days whose first line is no service gets that
        // product a second time, with a quantity of 2. The loop stops after one.
        for (Sub& s : m_subs) {
            const Product& p = m_m.products[size_t(s.lines.front().product)];
            if (s.status == 100 && s.invoiceTime < m_end - 60 * Day && !p.service) {
                Line twice = s.lines.front();
                twice.qty = Money::fromInt(2);
                s.lines.insert(s.lines.begin() + 1, twice);
                break;
            }
        }
        m_subs[1].deliveryAddress = QStringLiteral("Café O'Brien & Söhne\r\nz. Hd. Frau Jürgens\r\nÖlmühlenweg 3\r\n21335 Lüneburg");
        // Changing the country here still affects the VAT, as the pricing runs further down.
        m_subs[2].country = QStringLiteral("XI");
        m_subs[2].deliveryAddress = QStringLiteral("Harbour Books Belfast\r\n12 Donegall Quay\r\nBelfast BT1 3EA\r\nNorthern Ireland");
        // The account text is changed but not the customer index, so prices and addresses still
        // come from the customer.
        m_orders[size_t(m_subs[4].order)].account = QStringLiteral("1000990");
        sampleInvoice();
    }
    // Runs after the edge cases, which can set deliveries to picking as well.
    if (m_o.pickingInFirstWarehouse)
        for (Sub& s : m_subs)
            if (s.status == 20)
                s.warehouse = 0;
    // Pricing waits until lines, countries and freight have stopped changing; priced earlier, the
    // totals would not fit the edge cases.
    for (Sub& s : m_subs)
        priceSub(s);
    for (const Sub& s : m_subs)
        m_result.orderLines += qint64(s.lines.size());
}

// The document sample: one invoice at home of twelve goods lines at two VAT
// rates (the first completed delivery old enough whose lines are distinct).
void Writer::sampleInvoice()
{
    // The map is ordered by rate, so its last entry holds the goods at the highest home rate and
    // its first those at the lowest. Rates in between are not used.
    std::map<qint64, std::vector<int>> byRate;  // rate (raw) -> goods
    for (int p : m_m.sellable) {
        const Product& pr = m_m.products[size_t(p)];
        if (!pr.service && pr.active && !pr.untouched && !pr.inactiveIn && !pr.inactiveOut)
            byRate[m_m.vatRates.value(pr.vatHome).raw()].push_back(p);
    }
    if (byRate.size() < 2)
        return;
    const std::vector<int>& standard = byRate.rbegin()->second;
    const std::vector<int>& reduced = byRate.begin()->second;
    // Nine products at the higher rate and three at the lower are needed. With fewer, the history
    // goes on without the sample.
    if (standard.size() < 9 || reduced.size() < 3)
        return;
    // Leaves out the first five deliveries, which carry the special addresses and account, and the
    // last eight, among them those with the set statuses.
    for (size_t i = 5; i + 8 < m_subs.size(); ++i) {
        Sub& s = m_subs[i];
        if (s.status != 100 || s.country != m_m.homeCountry || s.invoiceTime >= m_end - 30 * Day)
            continue;
        std::set<int> distinct;
        for (const Line& l : s.lines)
            distinct.insert(l.product);
        // Lines that repeat a product mark the delivery with the doubled line, which must keep its
        // content.
        if (distinct.size() != s.lines.size())
            continue;
        std::vector<int> chosen(standard.begin(), standard.begin() + 9);
        chosen.insert(chosen.end(), reduced.begin(), reduced.begin() + 3);
        std::sort(chosen.begin(), chosen.end());
        s.lines.clear();
        for (size_t k = 0; k < chosen.size(); ++k) {
            Line l;
            l.product = chosen[k];
            // A fixed pattern instead of draws: the quantities run 1, 4, 7, 3, 6, 2, 5 and then
            // start over.
            l.qty = Money::fromInt(qint64(1 + (k * 3) % 7));
            s.lines.push_back(l);
        }
        s.freight = Money();
        return;
    }
}

void Writer::planReturns()
{
    // Deliveries invoiced at least two days before the end. This leaves room for a return that is
    // later than the invoice even when its time is capped.
    std::vector<int> completed;
    for (int i = 0; i < int(m_subs.size()); ++i)
        if (m_subs[size_t(i)].status == 100 && m_subs[size_t(i)].invoiceTime < m_end - 2 * Day)
            completed.push_back(i);
    if (completed.empty())
        return;
    auto addReturn = [&](int si, std::vector<int> lines) {
        const Sub& s = m_subs[size_t(si)];
        Return r;
        r.sub = si;
        // One to 30 days and up to eight hours after the invoice, but not later than an hour
        // before the end.
        r.time = std::min(s.invoiceTime + m_rnd.between(1, 30) * Day + m_rnd.between(0, 8) * 3600, m_end - 3600);
        r.user = user();
        for (int li : lines) {
            const Line& l = s.lines[size_t(li)];
            ReturnLine rl;
            rl.line = li;
            // From one piece up to the whole invoiced quantity; dividing the raw value by the
            // scale gives the number of pieces.
            rl.qty = Money::fromInt(m_rnd.between(1, int(l.qty.raw() / Money::Scale)));
            const bool service = m_m.products[size_t(l.product)].service;
            // Goods go back to the warehouse they left in 85 cases of 100. Services and the
            // remaining goods get -1 and so no ledger row.
            rl.warehouse = !service && m_rnd.chance(0.85) ? s.warehouse : -1;
            rl.reason = m_rnd.between(1, 6);
            r.lines.push_back(rl);
        }
        m_returns.push_back(std::move(r));
    };
    if (m_o.creditNotes >= 0) {
        std::set<int> used;
        // The second condition stops the loop when every completed delivery has been used, which
        // also guarantees that the inner search for an unused one can end.
        for (int n = 0; n < m_o.creditNotes && used.size() < completed.size(); ++n) {
            int si = m_rnd.pick(completed);
            while (used.count(si))
                si = m_rnd.pick(completed);
            used.insert(si);
            // The note covers the first lines of the delivery, up to the drawn number or as many
            // as there are.
            const int count = std::min<int>(int(m_subs[size_t(si)].lines.size()), m_rnd.between(1, std::max(1, m_o.creditNoteLines)));
            std::vector<int> lines;
            for (int k = 0; k < count; ++k)
                lines.push_back(k);
            addReturn(si, lines);
        }
        // A line that does not go back to stock (most others do).
        if (m_o.edgeCases && !m_returns.empty())
            m_returns.front().lines.front().warehouse = -1;
    } else {
        // Without a set number of notes, each invoiced line has a chance of 2 in 100 of coming
        // back, and a delivery with no such line gets no note.
        for (int si : completed) {
            std::vector<int> lines;
            for (int li = 0; li < int(m_subs[size_t(si)].lines.size()); ++li)
                if (m_rnd.chance(0.02))
                    lines.push_back(li);
            if (!lines.empty())
                addReturn(si, lines);
        }
    }
    // Each delivery is returned at most once, so no line is returned beyond
    // what was invoiced; credit notes are numbered in date order.
    std::sort(m_returns.begin(), m_returns.end(), [](const Return& a, const Return& b) { return a.time < b.time; });
}

// The movements that fill the ledger to its size, planned as events with
// their row counts and spread evenly over the span.
void Writer::planFiller(qint64 rows)
{
    // Relative weights, which need not add up to 1. Transfers drop out when there is a single
    // warehouse to move goods in.
    const double shares[] = {m_o.receiptShare, m_m.warehouses.size() > 1 ? m_o.transferShare : 0, m_o.manualShare,
                             m_o.countShare};
    const double total = shares[0] + shares[1] + shares[2] + shares[3];
    struct Planned {
        Kind kind;
        int rows;
    };
    std::vector<Planned> planned;
    qint64 left = rows;
    while (left > 0) {
        // Walks through the shares until the draw falls into one. With 0.035, 0.3, 0.5 and 0.2 a
        // draw of 0.5 leaves 0.465 after receipts and 0.165 after transfers, so it is a manual
        // movement.
        double r = m_rnd.unit() * (total > 0 ? total : 1);
        int k = 0;
        while (k < 3 && r >= shares[k]) {
            r -= shares[k];
            ++k;
        }
        // With all shares at zero the filler consists of manual movements.
        if (total <= 0)
            k = 2;
        int n = 1;
        Kind kind = Kind::Manual;
        if (k == 0) {
            kind = Kind::Receipt;
            n = std::min(m_rnd.between(3, 10), int(m_m.goods.size()));
        } else if (k == 1 && left >= 2) {
            // A transfer takes two rows, one out and one in. When a single row is left the entry
            // stays a manual movement.
            kind = Kind::Transfer;
            n = 2;
        } else if (k == 3) {
            kind = Kind::Count;
            n = std::min(m_rnd.between(1, 6), int(m_m.goods.size()));
        }
        // Cut to the rows still missing, so that the planned rows add up exactly to the number
        // asked for.
        n = int(std::min<qint64>(n, left));
        planned.push_back({kind, n});
        left -= n;
    }
    const qint64 span = m_end - m_start - 2 * Day;
    for (size_t j = 0; j < planned.size(); ++j) {
        // The span is divided into as many slots as there are entries, and entry j falls at a
        // random point in slot j. The times therefore rise in the order of planning, which the
        // receipts rely on when they are dealt to orders.
        const qint64 t = m_start + Day + qint64(double(span) * (double(j) + m_rnd.unit()) / double(planned.size()));
        if (planned[j].kind == Kind::Receipt) {
            Receipt r;
            r.time = t;
            r.rows = planned[j].rows;
            // Here each receipt gets its own order, pushed in the same step, so receipt and order
            // have the same index. planDemoPurchaseOrders() depends on this pairing.
            if (m_o.purchaseOrders == 0) {
                // An order of its own.
                PurchaseOrder po;
                po.date = std::max(m_start - 20 * Day, t - m_rnd.between(2, 21) * Day);
                po.supplier = m_m.homeSuppliers[size_t(m_rnd.between(0, int(m_m.homeSuppliers.size()) - 1))];
                po.warehouse = m_m.warehouses.size() > 1 && m_rnd.chance(0.2) ? 1 : 0;
                po.lineTarget = r.rows;
                // Of the receipts in the last 75 days about 35 in 100 leave lines to follow. Their
                // orders stay at status 10, the others are complete at 100.
                po.partial = m_end - t < 75 * Day && m_rnd.chance(0.35);
                po.status = po.partial ? 10 : 100;
                po.user = m_m.poBuyers.empty() ? user() : m_rnd.pick(m_m.poBuyers);
                po.receipts.push_back(int(m_receipts.size()));
                r.po = int(m_pos.size());
                m_pos.push_back(std::move(po));
            }
            m_events.push_back({t, Kind::Receipt, int(m_receipts.size())});
            m_receipts.push_back(r);
        } else {
            m_events.push_back({t, planned[j].kind, planned[j].rows});
        }
    }
    if (m_o.purchaseOrders > 0)
        return;
    // Orders that have not reached the ledger: drafts and authorised ones.
    for (int n = 0; n < m_o.openPurchaseOrders; ++n) {
        PurchaseOrder po;
        po.date = m_end - m_rnd.between(1, 30) * Day;
        po.supplier = m_m.homeSuppliers[size_t(m_rnd.between(0, int(m_m.homeSuppliers.size()) - 1))];
        // Alternates: even ones are drafts with status 0, odd ones are authorised with status 10.
        po.status = n % 2 ? 10 : 0;
        po.user = m_m.poBuyers.empty() ? user() : m_rnd.pick(m_m.poBuyers);
        std::set<int> chosen;
        for (int k = m_rnd.between(1, 5); int(chosen.size()) < k;)
            chosen.insert(m_rnd.pick(m_m.goods));
        for (int p : chosen)
            po.lines.push_back({p, {}, Money::fromInt(m_rnd.between(10, 100)), Money(), m_m.products[size_t(p)].cost});
        m_pos.push_back(std::move(po));
    }
}

// Free-text lines of non-stock and own-use orders.
const char* const FreeTextLines[] = {"Office chairs, ergonomic", "Shelving for the goods-in area", "Service of the packing machine",
                                     "Safety shoes, pair", "Coffee machine descaling", "Forklift battery check",
                                     "Pallet wrapping film, roll", "Printer maintenance visit"};

// The account of the orders of a supplier gone from accounting.
const QString GoneSupplier = QStringLiteral("7999990");

Money Writer::purchasePrice(Random& rnd, int product, const QString& currency)
{
    // The product's cost varied by up to 3 percent in whole steps: with a Money scale of 10000, a
    // cost of 10.00 gives 9.70 to 10.30. The stream is a parameter, since receive() draws from the
    // main one and the planners from the second.
    const Money home = (m_m.products[size_t(product)].cost * Money::fromRaw(10000 + rnd.between(-3, 3) * 100)).round(2);
    return currency == HomeCurrency ? home : m_currencies->fromHome(home, currency);
}

int Writer::supplierFor(int status)
{
    // Drafts and aborted drafts: any supplier with a currency; orders
    // authorised once need a currency with a rate, and those received an
    // account to post to.
    std::vector<int> fit;
    for (int i = 0; i < int(m_m.suppliers.size()); ++i) {
        const Supplier& su = m_m.suppliers[size_t(i)];
        if (su.currency.isEmpty())
            continue;
        if (status == 0 || status == -10 || (status == 10 || status == -100 ? su.rate : su.receivable))
            fit.push_back(i);
    }
    // With no supplier that fits, the first one in the home currency stands in.
    if (fit.empty())
        return m_m.homeSuppliers.empty() ? 0 : m_m.homeSuppliers.front();
    return m_poRnd.pick(fit);
}

PurchaseOrder Writer::openOrder(int status, PoKind kind, int supplier, qint64 date, int lineCount)
{
    Random& rnd = m_poRnd;
    PurchaseOrder po;
    po.status = status;
    po.kind = kind;
    po.supplier = supplier;
    po.date = date;
    po.updated = date;
    // Orders that are not for stock have no warehouse, and -1 is written as null.
    po.warehouse = kind != PoKind::Stock ? -1 : m_m.warehouses.size() > 1 && rnd.chance(0.2) ? 1 : 0;
    po.user = m_m.poBuyers.empty() ? rnd.pick(m_m.users) : rnd.pick(m_m.poBuyers);
    const Supplier& su = m_m.suppliers[size_t(supplier)];
    if (!su.contacts.empty() && rnd.chance(0.6))
        po.contact = rnd.between(0, int(su.contacts.size()) - 1);
    if (kind == PoKind::Stock) {
        std::set<int> chosen;
        // Bounded, because repeated picks do not enlarge the set. A count of 0 gives an order
        // without lines, which the plans use on purpose.
        for (int tries = 0; int(chosen.size()) < lineCount && tries < 40 + 8 * lineCount; ++tries)
            chosen.insert(rnd.pick(m_m.goods));
        for (int p : chosen)
            po.lines.push_back({p, {}, Money::fromInt(rnd.between(1, 20) * 5), Money(), purchasePrice(rnd, p, su.currency)});
    } else {
        for (int k = 0; k < lineCount; ++k) {
            const Money home = Money::fromInt(rnd.between(20, 900)) + Money::fromRaw(rnd.between(0, 99) * 100);
            po.lines.push_back({-1, QLatin1String(FreeTextLines[(k + rnd.between(0, 7)) % int(std::size(FreeTextLines))]),
                                Money::fromInt(rnd.between(1, 12)), Money(), m_currencies->fromHome(home, su.currency)});
        }
        // What came of a non-stock order is entered without movements.
        for (size_t k = 0; k < po.lines.size(); ++k) {
            // A completed order has received everything. At status 10 or 20 the first line gets
            // half its pieces, at least one: of 7 ordered 3 have come.
            PoLine& l = po.lines[k];
            if (status == 100)
                l.received = l.ordered;
            else if ((status == 10 || status == 20) && k == 0)
                l.received = Money::fromInt(std::max<qint64>(1, l.ordered.raw() / Money::Scale / 2));
        }
    }
    return po;
}

void Writer::planPurchaseOrders()
{
    Random& rnd = m_poRnd;
    const qint64 total = m_o.purchaseOrders;
    std::vector<int> receivable;
    for (int i = 0; i < int(m_m.suppliers.size()); ++i)
        if (m_m.suppliers[size_t(i)].receivable)
            receivable.push_back(i);
    const qint64 receipts = qint64(m_receipts.size());
    if (receipts > 0 && receivable.empty())
        fail(QStringLiteral("The company %1 has no supplier to receive goods from (an active account with an accrual account"
                            " and a currency with a rate).")
                 .arg(m_o.company));
    // Up to three in five orders received goods, each at least once, about
    // three receipts to two orders (so that some are received in parts).
    const qint64 received =
        receipts == 0 ? 0 : std::min<qint64>(receipts, std::max<qint64>(1, std::min(total * 3 / 5, (receipts * 2 + 2) / 3)));
    // The first received orders are one of each supplier abroad, so that every
    // currency with a rate has receipts; the last one is an authorised order
    // of twenty lines received twenty times, at home (the longest to open).
    std::vector<int> abroad, home;
    // The suppliers are split by currency, not by country, so abroad means a currency other than
    // the home one.
    for (int i : receivable)
        (m_currencies->isHome(m_m.suppliers[size_t(i)].currency) ? home : abroad).push_back(i);
    // The long order takes the last place, which must not belong to one of the suppliers abroad,
    // and needs 19 receipts beyond the one each order has. Otherwise it is left out and longest is
    // -1.
    const qint64 longest = received > qint64(abroad.size()) + 1 && receipts - received >= 19 && !home.empty() ? received - 1 : -1;
    // The receipts per order; in the end they add up to the number of receipts. For example, 40
    // orders and 30 receipts give 20 received orders with one receipt each, and the other 10
    // receipts are dealt out below.
    std::vector<int> count(size_t(received), 1);
    if (longest >= 0)
        count[size_t(longest)] = 20;
    for (qint64 k = received + (longest >= 0 ? 19 : 0); k < receipts; ++k) {
        qint64 i = rnd.between(0, int(received) - 1);
        // A hit on the long order goes to order 0 instead, so the long one stays at twenty
        // receipts.
        if (i == longest)
            i = 0;
        ++count[size_t(i)];
    }
    // planFiller() added no orders in this mode, so order k gets index k, and the arrays here can
    // be read with the same number.
    for (qint64 k = 0; k < received; ++k) {
        PurchaseOrder po;
        po.supplier = k < qint64(abroad.size()) ? abroad[size_t(k)] : k == longest ? home.front() : rnd.pick(receivable);
        po.warehouse = m_m.warehouses.size() > 1 && rnd.chance(0.2) ? 1 : 0;
        po.user = m_m.poBuyers.empty() ? rnd.pick(m_m.users) : rnd.pick(m_m.poBuyers);
        const Supplier& su = m_m.suppliers[size_t(po.supplier)];
        if (!su.contacts.empty() && rnd.chance(0.6))
            po.contact = rnd.between(0, int(su.contacts.size()) - 1);
        if (rnd.chance(0.2))
            po.freight = Money::fromInt(rnd.between(15, 150));
        m_pos.push_back(std::move(po));
    }
    // The receipts in time order, dealt in turn among eight orders at a time,
    // so that an order's receipts lie a few receipts apart.
    size_t next = 0;
    for (qint64 b = 0; b < received; b += 8) {
        const qint64 e = std::min(b + 8, received);
        std::vector<int> left(count.begin() + b, count.begin() + e);
        // Each round gives one receipt to every order in the group that still wants one. Orders
        // wanting 2, 1 and 3 get the receipts in the order A B C A C C. As the receipts are in
        // time order, so are those of each order.
        for (bool any = true; any;) {
            any = false;
            for (qint64 k = b; k < e; ++k)
                if (left[size_t(k - b)] > 0) {
                    --left[size_t(k - b)];
                    m_receipts[next].po = int(k);
                    m_pos[size_t(k)].receipts.push_back(int(next));
                    ++next;
                    any = true;
                }
        }
    }
    for (qint64 k = 0; k < received; ++k) {
        PurchaseOrder& po = m_pos[size_t(k)];
        int rows = 0;
        for (int r : po.receipts)
            rows = std::max(rows, m_receipts[size_t(r)].rows);
        // More lines than one receipt brings when there are several.
        po.lineTarget = std::min({20, int(m_m.goods.size()), rows + (po.receipts.size() > 1 ? rnd.between(0, 4) : 0)});
        const qint64 first = m_receipts[size_t(po.receipts.front())].time, last = m_receipts[size_t(po.receipts.back())].time;
        // Ordered 2 to 21 days before the first receipt, but not more than 20 days before the
        // history starts.
        po.date = std::max(m_start - 20 * Day, first - rnd.between(2, 21) * Day);
        po.updated = last;
        const double r = rnd.unit();
        // If the last receipt is less than 60 days old, six in ten orders are still open at status
        // 10. Older ones are complete in 85 cases of 100 and lapsed at status 20 in the others.
        if (m_end - last < 60 * Day)
            po.status = r < 0.6 ? 10 : r < 0.8 ? 100 : 20;
        else
            po.status = r < 0.85 ? 100 : 20;
        // These two counts are only noted here. finishPurchaseOrders() applies them after the
        // receipts, because the lines do not exist until then.
        po.shortLines = po.status == 100 ? int(rnd.chance(0.2)) : po.status == 10 ? rnd.between(1, 2) : 1;
        po.unreceivedLines = int(rnd.chance(po.status == 20 ? 0.5 : po.status == 100 ? 0.25 : 0.3));
        // Overrides the draws for the long order: open, up to twenty lines, one of them short.
        if (k == longest) {
            po.lineTarget = std::min(20, int(m_m.goods.size()));
            po.status = 10;
            po.shortLines = 1;
            po.unreceivedLines = 0;
        }
    }
    // The orders that never reached the ledger; the first ones are the rare kinds.
    struct Rare {
        int status;
        PoKind kind;
        int required;  // -2: the default; -1 never; 0 yesterday; 1 today
        int lines;
    };
    // The positions have a meaning below: entry 1 gets the reference with an apostrophe, entry 4
    // the currency without a rate and entry 5 the account that is gone. Additions belong at the
    // end.
    static const Rare rare[] = {{0, PoKind::Stock, -2, 0},      {0, PoKind::Stock, 0, 3},       {10, PoKind::Stock, 1, 4},
                                {10, PoKind::Stock, -1, 2},     {0, PoKind::Stock, -2, 2},      {10, PoKind::Stock, -2, 1},
                                {-100, PoKind::Stock, -2, 3},   {-10, PoKind::Stock, -2, 2},    {10, PoKind::NonStock, -2, 2},
                                {100, PoKind::OwnUse, -2, 2},   {20, PoKind::NonStock, -2, 2},  {0, PoKind::Stock, 1, 2},
                                {0, PoKind::Stock, -1, 2},      {10, PoKind::Stock, 0, 3}};
    const qint64 span = std::max<qint64>(Day, m_end - m_start - Day);
    const qint64 today = at(m_end).date().startOfDay().toSecsSinceEpoch();
    for (qint64 k = received; k < total; ++k) {
        const qint64 j = k - received;
        // The number of lines is drawn here even when a rare entry replaces it, so removing the
        // draw would shift the rest of the stream.
        Rare kind{0, PoKind::Stock, -2, rnd.between(1, 20)};
        if (j < qint64(std::size(rare))) {
            kind = rare[j];
        } else {
            const double r = rnd.unit();
            // Cumulative shares: 30 percent drafts, 25 authorised, 20 with -100, 15 with -10, then
            // 5 authorised non-stock orders and 5 completed own-use orders.
            kind.status = r < 0.3 ? 0 : r < 0.55 ? 10 : r < 0.75 ? -100 : r < 0.9 ? -10 : r < 0.95 ? 10 : 100;
            if (r >= 0.9)
                kind.kind = r < 0.95 ? PoKind::NonStock : PoKind::OwnUse;
            if (kind.kind != PoKind::Stock)
                kind.lines = rnd.between(1, 4);
            // Of the orders still open, one in eight was due yesterday, one is due today and one
            // has no date; the rest keep the default of a week after the order.
            if (kind.status == 0 || kind.status == 10) {
                const int d = rnd.between(0, 7);
                kind.required = d == 0 ? 0 : d == 1 ? 1 : d == 2 ? -1 : -2;
            }
        }
        const qint64 date = std::min(m_end - 3600, m_start + qint64(rnd.unit() * double(span)));
        // The rare ones: a draft in a currency without a rate, an order
        // authorised before its account went from accounting.
        int supplier = supplierFor(kind.status);
        // If there is no supplier with a currency but no rate, the one already drawn stays.
        if (j == 4)
            for (int i = 0; i < int(m_m.suppliers.size()); ++i)
                if (!m_m.suppliers[size_t(i)].rate && !m_m.suppliers[size_t(i)].currency.isEmpty())
                    supplier = i;
        if (j == 5 && !m_m.homeSuppliers.empty())
            supplier = m_m.homeSuppliers.front();
        PurchaseOrder po = openOrder(kind.status, kind.kind, supplier, date, kind.lines);
        po.goneAccount = j == 5;
        // Translates the codes of the table into the stored form, where -1 means no date and 0 the
        // default.
        po.required = kind.required == -1 ? -1 : kind.required == 0 ? today - Day : kind.required == 1 ? today : 0;
        if (j == 1)
            po.reference = QStringLiteral("O'Brien 4711");
        m_pos.push_back(std::move(po));
    }
}

void Writer::planDemoPurchaseOrders()
{
    Random& rnd = m_poRnd;
    const int receipts = int(m_receipts.size());
    // Too few receipts to carry the special cases leave the plan as it is.
    if (receipts < 8 || m_m.homeSuppliers.empty())
        return;
    // Gives -1 if no receivable supplier has the currency. The caller then keeps the order's
    // supplier, or own() takes the home one.
    auto supplierIn = [&](const QString& currency) {
        for (int i = 0; i < int(m_m.suppliers.size()); ++i)
            if (m_m.suppliers[size_t(i)].currency == currency && m_m.suppliers[size_t(i)].receivable)
                return i;
        return -1;
    };
    // The last receipt is the second one of the order before it: part
    // receipts of its lines, the freight posted with the first, lines to follow.
    const int last = receipts - 1, before = receipts - 2;
    // Relies on receipt and order sharing an index. The last order loses its receipt to the one
    // before and stays empty until it is replaced further down.
    m_receipts[size_t(last)].po = before;
    PurchaseOrder& parts = m_pos[size_t(before)];
    parts.receipts.push_back(last);
    parts.status = 10;
    parts.shortLines = 1;
    parts.freight = Money::fromInt(35);
    // Completed receipts in dollars, pounds and francs, a lapsed order and a
    // completed one with a line short and one never received.
    const QString currencies[] = {QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF")};
    int converted = 0, lapsed = 0, abandoned = 0;
    // Goes from the newest order back and considers completed ones alone. The first three get the
    // foreign currencies, the fourth lapses and the fifth is given a short and an unreceived line.
    // A currency without a supplier still uses up its turn.
    for (int i = before - 1; i >= 0; --i) {
        PurchaseOrder& po = m_pos[size_t(i)];
        if (po.status != 100)
            continue;
        if (converted < 3) {
            const int s = supplierIn(currencies[converted++]);
            if (s >= 0)
                po.supplier = s;
        } else if (lapsed == 0) {
            ++lapsed;
            po.status = 20;
            po.shortLines = 1;
            po.unreceivedLines = 1;
        } else if (abandoned == 0) {
            ++abandoned;
            po.shortLines = 1;
            po.unreceivedLines = 1;
            break;
        }
    }
    // Orders of their own, dated from the history's end; some a year before.
    const int home = m_m.homeSuppliers.front();
    // The second home supplier if there is one, else the first again.
    const int otherHome = m_m.homeSuppliers[size_t(std::min<qint64>(1, qint64(m_m.homeSuppliers.size()) - 1))];
    const qint64 today = at(m_end).date().startOfDay().toSecsSinceEpoch();
    // The first of December of the previous year at nine; the orders below are dated up to ten
    // days later, so they keep that year's number prefix.
    const qint64 lastYear = QDate(at(m_end).date().year() - 1, 12, 1).startOfDay().toSecsSinceEpoch() + 9 * 3600;
    // Days before the end, but in its year (the numbers' year prefix).
    const qint64 yearStart = QDate(at(m_end).date().year(), 1, 1).startOfDay().toSecsSinceEpoch();
    // Not before the first of January of the end's year and not later than a minute before the
    // end. An end on 5 January would pull an order of 20 days ago to New Year.
    auto recent = [&](int days) { return std::min(m_end - 60, std::max(m_end - days * Day, yearStart)); };
    // The reference returned is valid until the next order is pushed, so callers use it in the
    // same statement.
    auto own = [&](int status, PoKind kind, int supplier, qint64 date, int lines, qint64 required = 0) -> PurchaseOrder& {
        PurchaseOrder po = openOrder(status, kind, supplier < 0 ? home : supplier, date, lines);
        po.required = required;
        m_pos.push_back(std::move(po));
        return m_pos.back();
    };
    {
        // A draft over the limit of every buyer but the one with the highest,
        // one of its prices above the approved price; it takes the place of
        // the order the last receipt had.
        std::vector<std::pair<Money, int>> limits;
        // Sorted from the highest limit down, so entry 1 is the second highest. The draft is given
        // to that buyer and sized above that limit.
        for (int u : m_m.poBuyers)
            limits.push_back({m_m.buyerHeaders.value(u).limit, u});
        std::sort(limits.rbegin(), limits.rend());
        PurchaseOrder po = openOrder(0, PoKind::Stock, home, recent(2), 0);
        po.required = today;
        if (limits.size() > 1)
            po.user = limits[1].second;
        const Money limit = limits.size() > 1 ? limits[1].first : Money::fromInt(10000);
        std::vector<int> approved;
        for (int p : m_m.goods) {
            const Product& pr = m_m.products[size_t(p)];
            if (pr.poCurrency == HomeCurrency && pr.poPrice > Money())
                approved.push_back(p);
        }
        for (size_t k = 0; k < approved.size() && k < 3; ++k) {
            const Product& pr = m_m.products[size_t(approved[k])];
            PoLine l{approved[k], {}, Money::fromInt(rnd.between(2, 6) * 10), Money(), pr.poPrice};
            // The first line alone passes the limit by a fifth. With a limit of 1000, a price of 4
            // and a Money scale of 10000, 1000 * 1.2 / 4 + 1 gives 301 pieces, worth 1204.
            if (k == 0)
                l.ordered = Money::fromInt((limit * Money::fromRaw(12000) / pr.poPrice).round(0).raw() / Money::Scale + 1);
            // The second line is priced a little above the approved price, which is the other case
            // this draft shows.
            if (k == 1)
                l.price = pr.poPrice + Money::fromRaw(1500);
            po.lines.push_back(l);
        }
        // Put into the place left empty above instead of being appended, so no order remains
        // without lines or purpose and the other indexes do not move.
        m_pos[size_t(last)] = std::move(po);
    }
    own(0, PoKind::Stock, otherHome, recent(6), 4, today - Day);
    own(0, PoKind::Stock, -1, recent(9), 2, -1).reference = QStringLiteral("O'Connor & Söhne 12/7");
    own(0, PoKind::Stock, -1, recent(1), 0);
    for (int i = 0; i < int(m_m.suppliers.size()); ++i)
        if (!m_m.suppliers[size_t(i)].rate && !m_m.suppliers[size_t(i)].currency.isEmpty()) {
            own(0, PoKind::Stock, i, recent(4), 2);
            break;
        }
    own(10, PoKind::Stock, -1, recent(12), 1).goneAccount = true;
    own(-10, PoKind::Stock, -1, recent(20), 2);
    own(-100, PoKind::Stock, supplierIn(QStringLiteral("GBP")), recent(15), 3);
    own(10, PoKind::Stock, otherHome, recent(8), 3, today - Day).freight = Money::fromInt(45);
    own(10, PoKind::Stock, supplierIn(QStringLiteral("USD")), recent(5), 2, today);
    own(10, PoKind::Stock, supplierIn(QStringLiteral("CHF")), recent(10), 2, -1);
    own(10, PoKind::NonStock, -1, recent(7), 3);
    own(100, PoKind::OwnUse, otherHome, recent(25), 2);
    own(20, PoKind::NonStock, otherHome, recent(18), 2);
    // The same statuses a year before.
    own(0, PoKind::Stock, -1, lastYear, 2);
    own(10, PoKind::Stock, otherHome, lastYear + 2 * Day, 3, lastYear + 9 * Day);
    own(-100, PoKind::Stock, -1, lastYear + 4 * Day, 2);
    own(-10, PoKind::Stock, otherHome, lastYear + 6 * Day, 1);
    own(20, PoKind::NonStock, -1, lastYear + 8 * Day, 2);
    own(100, PoKind::NonStock, otherHome, lastYear + 10 * Day, 2);
}

void Writer::numberDocuments()
{
    std::map<int, int> orderCounters, poCounters;
    for (Order& o : m_orders)
        m_lastOrder = o.number = yearNumber(o.time, orderCounters);
    // The positions are sorted and not the orders themselves, because the receipts refer to orders
    // by index. The stable sort keeps the planned order for equal dates.
    std::vector<int> byDate(m_pos.size());
    for (size_t i = 0; i < byDate.size(); ++i)
        byDate[i] = int(i);
    std::stable_sort(byDate.begin(), byDate.end(), [&](int a, int b) { return m_pos[size_t(a)].date < m_pos[size_t(b)].date; });
    for (int i : byDate)
        m_lastPo = m_pos[size_t(i)].number = yearNumber(m_pos[size_t(i)].date, poCounters);
    // These counters go on from the company's stored values and end up there again through
    // advanceCounters(). Order numbers, in contrast, start from 1 for each year.
    m_invoiceCounter = controlCounter("Invoice_Number");
    m_returnCounter = controlCounter("Return_Number");
    m_grniCounter = controlCounter("VOUCHER_NUMBER_GRNI");
    m_otherCounter = controlCounter("VOUCHER_NUMBER_OTHER");
    // Invoices and credit notes in date order.
    std::vector<int> invoiced;
    for (int i = 0; i < int(m_subs.size()); ++i)
        if (m_subs[size_t(i)].status == 100)
            invoiced.push_back(i);
    std::stable_sort(invoiced.begin(), invoiced.end(),
                     [&](int a, int b) { return m_subs[size_t(a)].invoiceTime < m_subs[size_t(b)].invoiceTime; });
    // Completed deliveries alone have an invoice number. The returns below were already sorted by
    // time in planReturns().
    for (int i : invoiced)
        m_subs[size_t(i)].invoiceNumber = nextCounter(m_invoiceCounter);
    for (Return& r : m_returns)
        r.number = nextCounter(m_returnCounter);
}

void Writer::process(Ledger& ledger)
{
    // The ledger's running balances are right only if movements are applied in time order. Ties
    // are decided by kind, and the stable sort leaves the rest as planned.
    std::stable_sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time < b.time : int(a.kind) < int(b.kind);
    });
    Needy needy;
    // Stock below 8 pieces after an outgoing movement puts product and warehouse on the waiting
    // list, from which the next orders' receipts are filled.
    auto watch = [&](int p, int w) {
        if (ledger.whQty(p, w) < Money::fromInt(8) && needy.listed.insert({p, w}).second)
            needy.queue.push_back({p, w});
    };
    const int nWh = int(m_m.warehouses.size());
    // An id 90 above the highest active user, so it belongs to none of them. The first manual
    // movement of an edge-case history is booked under it.
    const int goneUser = *std::max_element(m_m.users.begin(), m_m.users.end()) + 90;
    // Starting as true when there are no edge cases means the special row counts as already
    // written and is left out.
    bool goneUserWritten = !m_o.edgeCases;
    m_apostropheWritten = !m_o.edgeCases;
    std::vector<int> inactiveIn, inactiveOut;
    for (int i = 0; i < int(m_m.products.size()); ++i) {
        if (m_m.products[size_t(i)].inactiveIn)
            inactiveIn.push_back(i);
        if (m_m.products[size_t(i)].inactiveOut)
            inactiveOut.push_back(i);
    }
    using Text = Ledger::Text;
    for (const Event& e : m_events) {
        const QDateTime when = at(e.time);
        switch (e.kind) {
        case Kind::Opening: {
            const Product& p = m_m.products[size_t(e.index)];
            // 40 to 200 pieces in tens, valued at the product's cost, which also sets its first
            // average cost.
            const Money qty = Money::fromInt(m_rnd.between(4, 20) * 10);
            ledger.row(e.index, 0, 50, true, qty, qty * p.cost, Text{{}, {}, {}, QStringLiteral("Opening stock")}, when,
                       m_m.users.front());
            break;
        }
        case Kind::Issue: {
            const Sub& s = m_subs[size_t(e.index)];
            // The form is year, counter and delivery: order 24000001 with delivery 2 becomes
            // 24-000001-02.
            const QString orderNumber = hyphened(m_orders[size_t(s.order)].number) + u'-' + digits(s.subId, 2);
            for (const Line& l : s.lines) {
                if (m_m.products[size_t(l.product)].service)
                    continue;
                // Valued at the average cost at this moment, not at the sales price. The stock may
                // go negative here; a later receipt adds the missing pieces.
                ledger.row(l.product, s.warehouse, 901, false, l.qty, ledger.atWac(l.product, l.qty),
                           Text{orderNumber, s.invoiceNumber, {}, {}}, when, s.user);
                watch(l.product, s.warehouse);
            }
            break;
        }
        case Kind::Return: {
            const Return& r = m_returns[size_t(e.index)];
            const Sub& s = m_subs[size_t(r.sub)];
            for (const ReturnLine& rl : r.lines) {
                if (rl.warehouse < 0)
                    continue;
                const int p = s.lines[size_t(rl.line)].product;
                // Returned goods come in at the current average cost, so they leave that average
                // as it is apart from rounding.
                ledger.row(p, rl.warehouse, 90, true, rl.qty, ledger.atWac(p, rl.qty), Text{{}, r.number, {}, {}}, when,
                           r.user);
            }
            break;
        }
        case Kind::Receipt:
            receive(ledger, needy, m_receipts[size_t(e.index)], when);
            break;
        case Kind::Transfer: {
            int p = -1, from = 0;
            // Looks for a product with at least two pieces somewhere. The tries are bounded, since
            // the whole stock may be too low.
            for (int tries = 0; tries < 30 && p < 0; ++tries) {
                const int c = m_rnd.pick(m_m.goods);
                const int w = m_rnd.between(0, nWh - 1);
                if (ledger.whQty(c, w) >= Money::fromInt(2))
                    p = c, from = w;
            }
            const QString voucher = nextCounter(m_otherCounter);
            if (p < 0) {
                // Nothing to move: two receipts found in the warehouse instead.
                for (int k = 0; k < e.index; ++k) {
                    // Writes as many rows as the transfer would have, so the ledger still reaches
                    // its planned size.
                    const int c = m_rnd.pick(m_m.goods);
                    const Money qty = Money::fromInt(m_rnd.between(1, 5));
                    ledger.row(c, 0, 70, true, qty, ledger.atWac(c, qty),
                               Text{{}, voucher, {}, QStringLiteral("Found during a tidy-up")}, when, user());
                }
                break;
            }
            // Adding 1 up to one less than the number of warehouses and wrapping round cannot end
            // at the start: from warehouse 2 of three, a draw of 2 leads to (2 + 2) % 3 = 1.
            const int to = (from + m_rnd.between(1, nWh - 1)) % nWh;
            const int available = int(ledger.whQty(p, from).raw() / Money::Scale);
            // At most half of what is there and at most 20 pieces: with 9 available, 1 to 4 are
            // moved.
            const Money qty = Money::fromInt(m_rnd.between(1, std::max(1, std::min(20, available / 2))));
            // The same value goes out and comes in, so the company's totals are unchanged after
            // both rows.
            const Money value = ledger.atWac(p, qty);
            const int by = user();
            Text issue{{}, {}, {}, {}, to};
            ledger.row(p, from, 40, false, qty, value, issue, when, by);
            Text receipt{{}, {}, {}, {}, from};
            ledger.row(p, to, 40, true, qty, value, receipt, when, by);
            watch(p, from);
            break;
        }
        case Kind::Manual: {
            const QString voucher = nextCounter(m_otherCounter);
            int by = user();
            if (!goneUserWritten) {
                by = goneUser;
                goneUserWritten = true;
            }
            // The marked products use up manual movements until both lists are empty, those sold
            // off first. An issue of 5 from a product without stock leaves it at -5.
            if (!inactiveOut.empty()) {
                const int p = inactiveOut.back();
                inactiveOut.pop_back();
                const Money qty = Money::fromInt(5);
                ledger.row(p, 0, 80, false, qty, ledger.atWac(p, qty), Text{{}, voucher, {}, QStringLiteral("Sold off before listing")},
                           when, by);
                break;
            }
            if (!inactiveIn.empty()) {
                const int p = inactiveIn.back();
                inactiveIn.pop_back();
                const Money qty = Money::fromInt(40);
                ledger.row(p, 0, 50, true, qty, qty * m_m.products[size_t(p)].cost,
                           Text{{}, voucher, {}, QStringLiteral("Remaining stock of a former line")}, when, by);
                break;
            }
            const int p = m_rnd.pick(m_m.goods);
            const int w = m_rnd.between(0, nWh - 1);
            const Money qty = Money::fromInt(m_rnd.between(1, 10));
            // 50 and 70 are incoming, 60 and 80 outgoing. Where the stock does not cover an
            // outgoing quantity, taking 10 off turns the movement into the incoming type below it.
            int type = 50 + 10 * m_rnd.between(0, 3);
            if ((type == 60 || type == 80) && ledger.whQty(p, w) < qty)
                type -= 10;
            const QString comment = QLatin1String(ManualComments[m_rnd.between(0, int(std::size(ManualComments)) - 1)]);
            const bool in = type == 50 || type == 70;
            Money value = ledger.atWac(p, qty);
            // Type 50 is valued at the product's cost varied by up to 5 percent and so moves the
            // average; the other types use the current average.
            if (type == 50)
                value = (qty * m_m.products[size_t(p)].cost * Money::fromRaw(10000 + m_rnd.between(-5, 5) * 100)).round(2);
            ledger.row(p, w, type, in, qty, value, Text{{}, voucher, {}, comment}, when, by);
            if (!in)
                watch(p, w);
            break;
        }
        case Kind::Count: {
            const QString voucher = nextCounter(m_otherCounter);
            const int w = m_rnd.between(0, nWh - 1);
            std::set<int> chosen;
            for (int tries = 0; int(chosen.size()) < e.index && tries < 200; ++tries)
                chosen.insert(m_rnd.pick(m_m.goods));
            const int by = user();
            for (int p : chosen) {
                Money adj = Money::fromInt(m_rnd.between(1, 3));
                // A difference is booked as found in 40 cases of 100, and also whenever the stock
                // is smaller than the difference, so a count does not push it below zero.
                const bool in = m_rnd.chance(0.4) || ledger.whQty(p, w) < adj;
                ledger.row(p, w, 100, in, adj, ledger.atWac(p, adj), Text{{}, voucher, {}, QStringLiteral("Stock count")}, when, by);
                if (!in)
                    watch(p, w);
            }
            break;
        }
        }
    }
    // Sends the rows still held back; run() reads the row count right after this.
    ledger.flush();
}

void Writer::receive(Ledger& ledger, Needy& needy, Receipt& r, const QDateTime& when)
{
    PurchaseOrder& po = m_pos[size_t(r.po)];
    // An order without lines has not had a receipt yet: this one decides its products and prices.
    // Later receipts add to the lines made here.
    const bool first = po.lines.empty();
    // The products in the order chosen: those received now first.
    std::vector<int> chosen;
    if (first) {
        std::set<int> taken;
        // The pair that has waited longest decides the order's warehouse, in place of the one
        // planned, so that the goods arrive where they are short.
        if (!needy.queue.empty())
            po.warehouse = needy.queue.front().second;
        std::deque<std::pair<int, int>> others;
        // Takes the waiting products of this warehouse up to the number of lines. Pairs of other
        // warehouses are set aside and put back at the front in their old order, so they lose no
        // priority.
        while (!needy.queue.empty() && int(taken.size()) < po.lineTarget) {
            const std::pair<int, int> pw = needy.queue.front();
            needy.queue.pop_front();
            if (pw.second == po.warehouse) {
                if (taken.insert(pw.first).second)
                    chosen.push_back(pw.first);
                needy.listed.erase(pw);
            } else {
                others.push_back(pw);
            }
        }
        needy.queue.insert(needy.queue.begin(), others.begin(), others.end());
        // Fills the remaining lines with random goods; the limit on tries ends this when there are
        // too few different ones.
        for (int tries = 0; int(taken.size()) < po.lineTarget && tries < 200; ++tries) {
            const int p = m_rnd.pick(m_m.goods);
            if (taken.insert(p).second)
                chosen.push_back(p);
        }
    }
    r.voucher = nextCounter(m_grniCounter);
    r.delNote = !m_apostropheWritten ? QStringLiteral("O'Neill 4711") : QStringLiteral("LS-%1").arg(m_rnd.between(10000, 99999));
    m_apostropheWritten = true;
    const QString currency = m_m.suppliers[size_t(po.supplier)].currency;
    const bool home = currency == HomeCurrency || m_currencies->isHome(currency);
    const Ledger::Text text{hyphened(po.number), r.voucher, r.delNote, {}};
    // The pieces by which the stock is below zero, or zero: a balance of -12 gives 12. Added to
    // the receipt, they bring the stock back above zero.
    auto shortfall = [&](int p) { return std::max(Money(), -ledger.whQty(p, po.warehouse)); };
    auto book = [&](PoLine& l, Money qty) {
        l.received += qty;
        // As the stock ledger values a receipt: the quantity at the order's price, in the home currency.
        const Money value = home ? qty * l.price : m_currencies->toHome(qty * l.price, currency);
        ledger.row(l.product, po.warehouse, 10, true, qty, value, text, when, po.user);
    };
    if (first) {
        // Of the chosen products the first ones, up to the planned rows, arrive now; the others
        // become lines that wait for a later receipt. Since the waiting products were chosen
        // first, they are also received first. The sets put the lines in product-code order.
        const std::set<int> now(chosen.begin(), chosen.begin() + std::min<qint64>(r.rows, qint64(chosen.size())));
        const std::set<int> lines(chosen.begin(), chosen.end());
        bool open = false;
        for (int p : lines) {
            PoLine l;
            l.product = p;
            const bool in = now.count(p) > 0;
            const Money qty = in ? Money::fromInt(m_rnd.between(2, 12) * 10) + shortfall(p) : Money();
            l.price = purchasePrice(m_rnd, p, currency);
            // A line to come with a later receipt: ordered as much as a receipt brings.
            l.ordered = in ? qty : Money::fromInt(m_rnd.between(2, 12) * 10);
            // In a partial order each line has an even chance of staying open. If none has by the
            // last line, that one is forced, so at least one line is left to follow.
            if (po.partial && (m_rnd.chance(0.5) || (!open && po.lines.size() + 1 == lines.size()))) {
                l.ordered += Money::fromInt(m_rnd.between(1, 4) * 10);
                open = true;
            }
            if (in)
                book(l, qty);
            po.lines.push_back(l);
        }
    } else {
        // A later receipt: some of the order's lines, (more of) their quantities.
        std::vector<int> pick(po.lines.size());
        // A partial shuffle: after n swaps the first n entries are distinct random lines. Sorted
        // again, they are booked in line order.
        std::iota(pick.begin(), pick.end(), 0);
        const int n = std::min(r.rows, int(pick.size()));
        for (int i = 0; i < n; ++i)
            std::swap(pick[size_t(i)], pick[size_t(m_rnd.between(i, int(pick.size()) - 1))]);
        pick.resize(size_t(n));
        std::sort(pick.begin(), pick.end());
        for (int i : pick) {
            PoLine& l = po.lines[size_t(i)];
            const Money qty = Money::fromInt(m_rnd.between(2, 12) * 10) + shortfall(l.product);
            // Ordered at least what came.
            l.ordered = std::max(l.ordered, l.received + qty);
            book(l, qty);
        }
    }
    // The order shows the time of its latest receipt as its last change.
    po.updated = r.time;
}

void Writer::writeDocuments()
{
    const QVariant none;
    auto add = [&](BulkInsert& b, const QVariantList& row) { b.add(row); };
    {
        BulkInsert orders(m_c, QStringLiteral("KVN.Orders"),
                          {QStringLiteral("Company"), QStringLiteral("Order_Number"), QStringLiteral("Account"),
                           QStringLiteral("Invoice_Address"), QStringLiteral("VAT_Reg_No"), QStringLiteral("Buyer_Name"),
                           QStringLiteral("Telephone"), QStringLiteral("Telephone_ext"), QStringLiteral("Mobile"),
                           QStringLiteral("Fax"), QStringLiteral("Email"), QStringLiteral("PO_Ref"), QStringLiteral("PO_Date"),
                           QStringLiteral("Order_Method"), QStringLiteral("Order_Date"), QStringLiteral("Ordered_By"),
                           QStringLiteral("Ext_Order_Number"), QStringLiteral("Language_Id"), QStringLiteral("Country_Code"),
                           QStringLiteral("UPDATED_BY"), QStringLiteral("UPDATED_AT")});
        for (const Order& o : m_orders) {
            const Customer& cu = m_m.customers[size_t(o.customer)];
            // A web order comes through the external order interface, which writes the
            // order's language and country; the window writes neither.
            const bool web = o.orderedBy == 0;
            // The header as the window writes it: the customer's address and VAT number, the chosen
            // buyer with the buyer's contact data, and no order method chosen.
            const QVariantList contact = o.buyerIndex >= 0 ? cu.buyerContacts[size_t(o.buyerIndex)] : QVariantList(5);
            // The order reference is dated the day before the order, and without a reference there
            // is no date. Web orders have 0 as the ordering user and are therefore booked as
            // updated by the first active user.
            add(orders, {m_co, o.number, o.account, textOrNull(cu.invoiceAddress), textOrNull(cu.vatRegNo), textOrNull(o.buyer),
                         contact[0], contact[1], contact[2], contact[3], contact[4], textOrNull(o.poRef),
                         o.poRef.isEmpty() ? none : QVariant(at(o.time - Day).date().startOfDay()), 999, at(o.time),
                         o.orderedBy, web ? QVariant(QStringLiteral("WEB-") + o.number) : none,
                         web ? QVariant(cu.country == m_m.homeCountry ? 2 : 1) : none, web ? QVariant(cu.country) : none,
                         o.orderedBy > 0 ? o.orderedBy : m_m.users.front(), at(o.time)});
        }
        // The remaining rows must be sent before rowsSent() is read, or the result would be too
        // low.
        orders.flush();
        m_result.rows += orders.rowsSent();
        m_result.orders = orders.rowsSent();
    }
    {
        BulkInsert subs(m_c, QStringLiteral("KVN.Order_Sub"),
                        {QStringLiteral("Company"), QStringLiteral("Order_Number"), QStringLiteral("Order_Sub_Id"),
                         QStringLiteral("Order_Sub_Status"), QStringLiteral("Delivery_Type"), QStringLiteral("FAO"),
                         QStringLiteral("Delivery_Address"),
                         QStringLiteral("Warehouse_Id"), QStringLiteral("Despatch_Date"), QStringLiteral("Hold_Review_Date"),
                         QStringLiteral("Total_Line_Weight"), QStringLiteral("Total_Line_Value"), QStringLiteral("Freight_Cost"),
                         QStringLiteral("Invoice_Net"), QStringLiteral("VAT"), QStringLiteral("Invoice_Total"),
                         QStringLiteral("Country_Code"), QStringLiteral("Currency"), QStringLiteral("Invoice_Type"),
                         QStringLiteral("Invoice_Number"), QStringLiteral("Invoice_Date"), QStringLiteral("Due_Date"),
                         QStringLiteral("Payment_Terms"), QStringLiteral("FREIGHT_VAT_RATE"), QStringLiteral("FREIGHT_VAT_AMOUNT"),
                         QStringLiteral("Cancelled_By"), QStringLiteral("Cancelled_At"), QStringLiteral("UPDATED_BY"),
                         QStringLiteral("UPDATED_AT")},
                        100);
        BulkInsert lines(m_c, QStringLiteral("KVN.Order_Sub_Lines"),
                         {QStringLiteral("Company"), QStringLiteral("Order_Number"), QStringLiteral("Order_Sub_Id"),
                          QStringLiteral("Order_Line_Id"), QStringLiteral("Product_Code"), QStringLiteral("Quantity"),
                          QStringLiteral("Discount"), QStringLiteral("Unit_Price"), QStringLiteral("Line_Value"),
                          QStringLiteral("Unit_Weight"), QStringLiteral("Line_Weight"), QStringLiteral("VAT_Code"),
                          QStringLiteral("VAT_Rate"), QStringLiteral("VAT_Amount"), QStringLiteral("Revenue_Account"),
                          QStringLiteral("Cost_Centre"), QStringLiteral("Project")});
        BulkInsert vat(m_c, QStringLiteral("KVN.Order_Sub_VAT"),
                       {QStringLiteral("Company"), QStringLiteral("Order_Number"), QStringLiteral("Order_Sub_Id"),
                        QStringLiteral("VAT_Rate"), QStringLiteral("Net_Amount"), QStringLiteral("VAT_Amount")});
        for (const Sub& s : m_subs) {
            const QString number = m_orders[size_t(s.order)].number;
            const bool done = s.status == 100;
            const bool cancelled = s.status == -100;
            // A completed delivery left when it was invoiced; for the others a date two days after
            // entry is shown, and cancelled ones get none.
            const qint64 despatch = done ? s.invoiceTime : s.time + 2 * Day;
            // The last entry has the highest rate, the same one priceSub() charged the freight at.
            const double freightRate = s.freight.isZero() || s.vatRows.empty() ? 0.0 : Money::fromRaw(s.vatRows.rbegin()->first).toDouble();
            // The buyer is the delivery's "for the attention of", as the window fills it.
            add(subs, {m_co, number, s.subId, s.status, 0, textOrNull(m_orders[size_t(s.order)].buyer), s.deliveryAddress, m_m.warehouses[size_t(s.warehouse)],
                       cancelled ? none : QVariant(at(despatch)), s.status == 10 ? QVariant(at(s.holdReview).date().startOfDay()) : none,
                       mv(s.lineWeight), mv(s.lineValue), mv(s.freight), mv(s.net), mv(s.vat), mv(s.total), s.country,
                       HomeCurrency, 1, done ? QVariant(s.invoiceNumber) : none, done ? QVariant(at(s.invoiceTime)) : none,
                       none, none, s.freight.isZero() ? none : QVariant(freightRate), // terms: writePaymentTerms
                       s.freight.isZero() ? none : mv(s.freightVat), cancelled ? QVariant(s.user) : none,
                       cancelled ? QVariant(at(s.time + Day)) : none, s.user, at(done ? s.invoiceTime : s.time)});
            // Line numbers start at 1 in each delivery and follow the order of the lines vector.
            int id = 0;
            for (const Line& l : s.lines) {
                const Product& p = m_m.products[size_t(l.product)];
                add(lines, {m_co, number, s.subId, ++id, p.code, mv(l.qty), mv(l.discount), mv(l.price), mv(l.value),
                            mv(p.weight), mv(l.weight), textOrNull(l.vatCode), mv(l.rate), mv(l.vat),
                            textOrNull(p.revenueAccount), p.costCentre, p.project});
            }
            for (const auto& [rate, r] : s.vatRows)
                add(vat, {m_co, number, s.subId, Money::fromRaw(rate).toDouble(), mv(r.first), mv(r.second)});
        }
        subs.flush();
        lines.flush();
        vat.flush();
        m_result.rows += subs.rowsSent() + lines.rowsSent() + vat.rowsSent();
    }
    {
        BulkInsert returns(m_c, QStringLiteral("KVN.Returns"),
                           {QStringLiteral("Company"), QStringLiteral("Return_Number"), QStringLiteral("Return_Date"),
                            QStringLiteral("Returned_By"), QStringLiteral("Account"), QStringLiteral("Invoice_Address"),
                            QStringLiteral("Delivery_Address"), QStringLiteral("Cust_Ref"), QStringLiteral("Currency"),
                            QStringLiteral("Invoice_Type"), QStringLiteral("Freight_Cost"), QStringLiteral("Total_Line_Value"),
                            QStringLiteral("Total_Line_Weight"), QStringLiteral("Return_Net"), QStringLiteral("VAT"),
                            QStringLiteral("Return_Total")});
        BulkInsert lines(m_c, QStringLiteral("KVN.Return_Lines"),
                         {QStringLiteral("Company"), QStringLiteral("Return_Number"), QStringLiteral("Return_Line_Id"),
                          QStringLiteral("Product_Code"), QStringLiteral("Quantity"), QStringLiteral("Invoice_Number"),
                          QStringLiteral("Invoice_Date"), QStringLiteral("Order_Number"), QStringLiteral("Order_Sub_Id"),
                          QStringLiteral("Unit_Price"), QStringLiteral("Discount"), QStringLiteral("Line_Value"),
                          QStringLiteral("Line_Weight"), QStringLiteral("VAT_Code"), QStringLiteral("VAT_Rate"),
                          QStringLiteral("VAT_Amount"), QStringLiteral("Return_Reason_Id"), QStringLiteral("Return_Reason"),
                          QStringLiteral("Warehouse_Id")});
        BulkInsert vat(m_c, QStringLiteral("KVN.Return_VAT"),
                       {QStringLiteral("Company"), QStringLiteral("Return_Number"), QStringLiteral("VAT_Rate"),
                        QStringLiteral("Net_Amount"), QStringLiteral("VAT_Amount")});
        for (const Return& r : m_returns) {
            const Sub& s = m_subs[size_t(r.sub)];
            const Order& o = m_orders[size_t(s.order)];
            // The VAT is worked out afresh for the note with the same rounding per rate as on
            // invoices, so its lines too add up to its totals.
            RateTotals rates;
            Money value, weight;
            int id = 0;
            for (const ReturnLine& rl : r.lines) {
                const Line& l = s.lines[size_t(rl.line)];
                const Product& p = m_m.products[size_t(l.product)];
                // The same formula as on the invoice, for the returned pieces: one piece at 4.99
                // less 10 percent is 4.491, stored as 4.49.
                const Money lineValue = (rl.qty * l.price * (Money::fromInt(100) - l.discount) / 100).round(2);
                const Money lineVat = addAtRate(rates, l.rate, lineValue);
                const Money lineWeight = (rl.qty * p.weight).round(2);
                value += lineValue;
                weight += lineWeight;
                // Invoice number and date can be read without a test, because planReturns() takes
                // completed deliveries alone.
                add(lines, {m_co, r.number, ++id, p.code, mv(rl.qty), s.invoiceNumber, at(s.invoiceTime), o.number, s.subId,
                            mv(l.price), mv(l.discount), mv(lineValue), mv(lineWeight), textOrNull(l.vatCode), mv(l.rate),
                            mv(lineVat), rl.reason, QLatin1String(Reasons[rl.reason - 1]),
                            rl.warehouse < 0 ? none : QVariant(m_m.warehouses[size_t(rl.warehouse)])});
            }
            Money totalVat;
            for (const auto& [rate, t] : rates) {
                add(vat, {m_co, r.number, Money::fromRaw(rate).toDouble(), mv(t.first), mv(t.second)});
                totalVat += t.second;
            }
            // The head comes after the lines because its totals are summed from them. No freight
            // is credited, so the net amount equals the line value.
            add(returns, {m_co, r.number, at(r.time), r.user, o.account, textOrNull(m_m.customers[size_t(o.customer)].invoiceAddress),
                          s.deliveryAddress, textOrNull(o.poRef), HomeCurrency, 1, mv(Money()), mv(value), mv(weight), mv(value),
                          mv(totalVat), mv(value + totalVat)});
        }
        returns.flush();
        lines.flush();
        vat.flush();
        m_result.rows += returns.rowsSent() + lines.rowsSent() + vat.rowsSent();
        m_result.creditNotes = returns.rowsSent();
    }
    writePurchaseOrders();
}

// A line's status as the save decides it from the order's status.
int lineStatus(int orderStatus, Money received, Money ordered)
{
    // A line fully received is 200 whatever the order's status. Otherwise, of 50 ordered and 30
    // received: 200 on a completed order, 20 on a lapsed one and 201 on one in another status.
    // With nothing received the first two give 202.
    if (received >= ordered)
        return 200;
    if (orderStatus == 100)
        return received > Money() ? 200 : 202;
    if (orderStatus != 20)
        return 201;
    return received > Money() ? 20 : 202;
}

// The line naming the company's country that a delivery address from abroad ends with.
const QString HomeCountryLine = QStringLiteral("GERMANY");

void Writer::finishPurchaseOrders()
{
    Random& rnd = m_poRnd;
    for (PurchaseOrder& po : m_pos) {
        // Runs after the ledger, when the lines exist. Orders without receipts already got their
        // final lines when they were planned.
        if (po.receipts.empty() || po.kind != PoKind::Stock)
            continue;
        const QString& currency = m_m.suppliers[size_t(po.supplier)].currency;
        // Lines that stay short: of the fully received ones, from the last.
        for (int k = 0; k < po.shortLines; ++k)
            for (auto it = po.lines.rbegin(); it != po.lines.rend(); ++it)
                if (it->received > Money() && it->received >= it->ordered) {
                    // Raises the ordered quantity and leaves the received one alone, so the ledger
                    // still agrees. The line no longer counts as fully received, so the next pass
                    // finds a different one.
                    it->ordered += Money::fromInt(rnd.between(1, 4) * 10);
                    break;
                }
        // Lines never received.
        for (int k = 0; k < po.unreceivedLines && po.lines.size() < 20; ++k) {
            // A product already on the order is not added again. After 40 tries without a new one
            // the line is left out, and an order of twenty lines gets none.
            std::set<int> on;
            for (const PoLine& l : po.lines)
                on.insert(l.product);
            for (int tries = 0; tries < 40; ++tries) {
                const int p = rnd.pick(m_m.goods);
                if (on.count(p))
                    continue;
                po.lines.push_back({p, {}, Money::fromInt(rnd.between(1, 10) * 10), Money(), purchasePrice(rnd, p, currency)});
                break;
            }
        }
    }
}

void Writer::writePurchaseOrders()
{
    const QVariant none;
    BulkInsert orders(m_c, QStringLiteral("KVN.Purch_Orders"),
                      {QStringLiteral("Company"), QStringLiteral("PO_Number"), QStringLiteral("PO_Status"),
                       QStringLiteral("PO_Date"), QStringLiteral("Required_Date"), QStringLiteral("Account"),
                       QStringLiteral("Supplier_Address"), QStringLiteral("Supplier_Country"),
                       QStringLiteral("Supplier_Currency"), QStringLiteral("Supplier_Ref"), QStringLiteral("Contact_Id"),
                       QStringLiteral("Contact_Name"), QStringLiteral("Delivery_Address"), QStringLiteral("Invoice_Address"),
                       QStringLiteral("Warehouse_Id"), QStringLiteral("Non_Stock"), QStringLiteral("Own_Use"),
                       QStringLiteral("Buyer_Id"), QStringLiteral("Buyer_Name"), QStringLiteral("Telephone"),
                       QStringLiteral("Telephone_Ext"), QStringLiteral("Mobile"), QStringLiteral("Fax"), QStringLiteral("Email"),
                       QStringLiteral("TOTAL_ORDERED_VAL"), QStringLiteral("Ordered_Total"), QStringLiteral("TOTAL_RECEIVED_VAL"),
                       QStringLiteral("Received_Total"), QStringLiteral("Freight_Cost"), QStringLiteral("Updated_At"),
                       QStringLiteral("Updated_By")},
                      100);
    BulkInsert lines(m_c, QStringLiteral("KVN.Purch_Order_Lines"),
                     {QStringLiteral("Company"), QStringLiteral("PO_Number"), QStringLiteral("PO_Line_Id"),
                      QStringLiteral("Product_Code"), QStringLiteral("Issue_Unit_Id"), QStringLiteral("Supplier_Code"),
                      QStringLiteral("Description"), QStringLiteral("Unit_Price"), QStringLiteral("Ordered_Qty"),
                      QStringLiteral("Ordered_Value"), QStringLiteral("Received_Qty"), QStringLiteral("Received_Value"),
                      QStringLiteral("PO_Line_Status")});
    for (const PurchaseOrder& po : m_pos) {
        const Supplier& su = m_m.suppliers[size_t(po.supplier)];
        // The supplier's values as the order took them; those of an account
        // gone from accounting as they were then.
        const QString account = po.goneAccount ? GoneSupplier : su.account;
        const QString address = po.goneAccount ? QStringLiteral("Büro Schulte KG\r\nGewerbering 9\r\n30159 Hannover") : su.address;
        const QString country = po.goneAccount ? m_m.companyCountry : su.country;
        const QString currency = po.goneAccount ? HomeCurrency : su.currency;
        Money ordered, received;
        int id = 0;
        for (const PoLine& l : po.lines) {
            const bool stock = l.product >= 0;
            const Product* p = stock ? &m_m.products[size_t(l.product)] : nullptr;
            // Values stay in the order's currency; the conversion to the home currency took place
            // for the ledger alone.
            const Money orderedValue = l.ordered * l.price;
            const Money receivedValue = l.received > Money() ? l.received * l.price : Money();
            ordered += orderedValue;
            received += receivedValue;
            // Free-text lines have no product, unit or supplier code and bring their own
            // description. A product's name is cut to 50 characters.
            lines.add({m_co, po.number, ++id, stock ? QVariant(p->code) : none, stock ? QVariant(p->issueUnit) : none,
                       stock ? textOrNull(p->origRef) : none, stock ? p->name.left(50) : l.description, mv(l.price),
                       mv(l.ordered), mv(orderedValue), mv(l.received), mv(receivedValue),
                       lineStatus(po.status, l.received, l.ordered)});
        }
        // The comparison ignores case, and an empty supplier country counts as home. A supplier
        // from abroad needs the country named in the delivery address, so a line is added.
        const bool abroad = !country.isEmpty() && country.compare(m_m.companyCountry, Qt::CaseInsensitive) != 0;
        const QString delivery = m_m.poDeliveryAddress + (abroad ? Crlf + HomeCountryLine : QString());
        const PoBuyer buyer = m_m.buyerHeaders.value(po.user);
        // A user without a buyer header has an empty contact; five nulls take its place, so the
        // reads by position below stay in range.
        const QVariantList contact = buyer.contact.size() == 5 ? buyer.contact : QVariantList(5);
        const bool hasContact = po.contact >= 0 && !po.goneAccount;
        // Negative means no date, zero a week after the order date, and a positive value is the
        // time itself. The time of day is dropped.
        const QVariant required = po.required < 0 ? none
                                                  : QVariant(at(po.required > 0 ? po.required : po.date + 7 * Day).date().startOfDay());
        // Without a reference of its own the order gets one from its number's last five digits:
        // 24000017 gives AB-00017. Freight is part of the received total as soon as goods worth
        // something have come.
        orders.add({m_co, po.number, po.status, at(po.date).date().startOfDay(), required, account, textOrNull(address),
                    textOrNull(country), textOrNull(currency),
                    po.reference.isEmpty() ? QStringLiteral("AB-%1").arg(po.number.right(5)) : po.reference,
                    hasContact ? QVariant(su.contacts[size_t(po.contact)].first) : none,
                    hasContact ? QVariant(su.contacts[size_t(po.contact)].second) : none, textOrNull(delivery),
                    textOrNull(m_m.invoiceAddress), po.warehouse < 0 ? none : QVariant(m_m.warehouses[size_t(po.warehouse)]),
                    int(po.kind == PoKind::NonStock), int(po.kind == PoKind::OwnUse),
                    m_m.poBuyers.empty() ? none : QVariant(po.user), textOrNull(buyer.name), contact[0], contact[1], contact[2],
                    contact[3], contact[4], mv(ordered), mv(ordered + po.freight), mv(received),
                    mv(received > Money() ? received + po.freight : Money()), mv(po.freight), at(po.updated ? po.updated : po.date),
                    po.user});
    }
    orders.flush();
    lines.flush();
    m_result.rows += orders.rowsSent() + lines.rowsSent();
    m_result.purchaseOrders = orders.rowsSent();
}

void Writer::advanceCounters()
{
    QStringList sets;
    QVariantList values;
    // Column and value are added in the same step, so the placeholders and the bound values stay
    // in the same order; the company comes last, for the WHERE clause.
    auto set = [&](const char* column, const QString& value) {
        sets << QLatin1String(column) + QStringLiteral(" = ?");
        values << value;
    };
    // With no order made there is no last number, and the stored one is left alone. The counters
    // further down were read from the row and can be written back even if unchanged.
    if (!m_lastOrder.isEmpty())
        set("Order_Number", m_lastOrder);
    if (!m_lastPo.isEmpty())
        set("PO_Number", m_lastPo);
    set("Invoice_Number", digits(m_invoiceCounter, 6));
    set("Return_Number", digits(m_returnCounter, 6));
    set("VOUCHER_NUMBER_GRNI", digits(m_grniCounter, 6));
    set("VOUCHER_NUMBER_OTHER", digits(m_otherCounter, 6));
    values << m_co;
    m_c.run(QStringLiteral("UPDATE KVN.Control SET %1 WHERE Company = ?").arg(sets.join(QStringLiteral(", "))), values, false);
}

HistoryResult Writer::run()
{
    m_m = readMasters(m_c, m_o);
    // Cut to the full minute, so that times capped at the end carry no odd seconds.
    m_end = (m_o.end.isValid() ? m_o.end : QDateTime::currentDateTime()).toSecsSinceEpoch() / 60 * 60;
    m_start = QDateTime::fromSecsSinceEpoch(m_end).addMonths(-m_o.months).toSecsSinceEpoch();

    // Rows already in the ledger become the history's first movements.
    QHash<QString, int> productIndex;
    for (int i = 0; i < int(m_m.products.size()); ++i)
        productIndex.insert(m_m.products[size_t(i)].code, i);
    QHash<int, int> warehouseIndex;
    for (int i = 0; i < int(m_m.warehouses.size()); ++i)
        warehouseIndex.insert(m_m.warehouses[size_t(i)], i);
    // The highest id is taken over all companies, because the ids come from one sequence for the
    // whole table. An empty table starts at 1.
    const qint64 firstId = [&] {
        QSqlQuery q = m_c.run(QStringLiteral("SELECT MAX(Stock_Ledger_Id) FROM KVN.Stock_Ledger"), {}, false);
        return q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() + 1 : 1;
    }();
    struct Seeded {
        int product, warehouse;
        Ledger::Figures company, wh;
    };
    std::vector<Seeded> seeded;
    std::set<int> moved;
    {
        QSqlQuery q = m_c.run(QStringLiteral("SELECT Product_Code, Warehouse_Id, STOCK_QTY, STOCK_VALUE, WAC, Warehouse_Qty,"
                                             " WAREHOUSE_VALUE FROM KVN.Stock_Ledger WHERE Company = ? ORDER BY Stock_Ledger_Id"),
                              {m_co}, false);
        while (q.next()) {
            // Counted before the product is looked up, since rows of unknown products take up room
            // in the ledger as well.
            ++m_existingRows;
            const auto p = productIndex.constFind(q.value(0).toString());
            if (p == productIndex.constEnd())
                continue;
            moved.insert(*p);
            // The rows are read in ledger order, so when they are seeded later the last row of a
            // product sets its figures. A warehouse that is not active gives -1.
            seeded.push_back({*p, warehouseIndex.value(q.value(1).toInt(), -1),
                              {money(q.value(2)), money(q.value(3)), money(q.value(4))},
                              {money(q.value(5)), money(q.value(6)), Money()}});
        }
    }
    // Moves the existing rows to the start of the history, so that the generated movements do not
    // come before them.
    if (m_existingRows > 0)
        m_c.run(QStringLiteral("UPDATE KVN.Stock_Ledger SET UPDATED_AT = ? WHERE Company = ?"), {at(m_start), m_co}, false);
    // Goods that already have a row keep their stock; the others are put down for an opening row.
    for (int p : m_m.goods)
        if (!moved.count(p))
            m_openingRows.push_back({p, 0});

    planSales();
    planReturns();
    for (int i = 0; i < int(m_subs.size()); ++i) {
        const Sub& s = m_subs[size_t(i)];
        // Only completed deliveries with goods reach the ledger; a delivery of services alone
        // causes no event.
        if (s.status == 100 && s.stockLines > 0) {
            m_events.push_back({s.invoiceTime, Kind::Issue, i});
            m_salesRows += s.stockLines;
        }
    }
    for (int i = 0; i < int(m_returns.size()); ++i) {
        int rows = 0;
        for (const ReturnLine& rl : m_returns[size_t(i)].lines)
            rows += rl.warehouse >= 0;
        if (rows) {
            m_events.push_back({m_returns[size_t(i)].time, Kind::Return, i});
            m_salesRows += rows;
        }
    }
    // The rows that are needed in any case. If 2500 are asked for and 20 exist, 40 open the stock
    // and 1800 come from sales, the filler gets 640.
    const qint64 fixedRows = m_existingRows + qint64(m_openingRows.size()) + m_salesRows;
    qint64 filler = 0;
    // A negative setting means no fixed size and so no filler. If the fixed rows alone exceed the
    // size, the run stops here, before documents are written.
    if (m_o.ledgerRows >= 0) {
        filler = m_o.ledgerRows - fixedRows;
        if (filler < 0)
            fail(QStringLiteral("%1 ledger rows cannot hold the history: its sales alone need %2 rows (%3 issues and returns, "
                                "%4 opening rows, %5 rows already there). Give more ledger rows or fewer order lines.")
                     .arg(m_o.ledgerRows)
                     .arg(fixedRows)
                     .arg(m_salesRows)
                     .arg(m_openingRows.size())
                     .arg(m_existingRows));
    }
    for (const auto& [p, w] : m_openingRows)
        m_events.push_back({m_start, Kind::Opening, p});
    // Receipts in the suppliers' currencies are converted as the program converts them.
    m_currencies = std::make_unique<HistoryPostings::Currencies>(m_c, m_o.company);
    planFiller(filler);
    if (m_o.purchaseOrders > 0)
        planPurchaseOrders();
    else if (m_o.edgeCases)
        planDemoPurchaseOrders();
    numberDocuments();

    // Created after the numbering. The figures of the existing rows must be seeded before the
    // first event, or the balances would start from zero.
    Ledger ledger(m_c, m_o, m_m, firstId);
    for (const Seeded& s : seeded)
        ledger.seed(s.product, s.warehouse, s.company, s.wh);
    process(ledger);
    m_result.ledgerRows = ledger.rows();
    m_result.rows += ledger.rows();
    // Needs the lines that process() created and must come before the documents are written.
    finishPurchaseOrders();
    writeDocuments();
    m_currencies.reset();
    advanceCounters();
    // The ids were given out here without the sequence, so it is moved past them; otherwise the
    // next row from the program would collide.
    SchemaBuilder::restartSequence(m_c, QStringLiteral("Stock_Ledger_Id_Seq"), ledger.nextId());
    return m_result;
}

} // namespace

HistoryResult write(ado::Connection& connection, const HistoryOptions& options)
{
    // Checked before anything is read or written. At least one month is needed to give the plans a
    // span.
    if (options.orderLines < 0 || options.orders < 0 || options.purchaseOrders < 0 || options.months < 1)
        fail(QStringLiteral("The order lines and orders must not be negative and the history must cover a month at least."));
    // The end is bound in statements: never an invalid time.
    HistoryOptions o = options;
    if (!o.end.isValid())
        o.end = QDateTime::currentDateTime();
    // The writer keeps a reference to the options, so the local copy must live until run() has
    // returned.
    Writer writer(connection, o);
    HistoryResult result = writer.run();
    // Both work on the stored documents and so follow the run, which leaves the payment terms of
    // its deliveries null.
    HistoryPostings::writePaymentTerms(connection, o.company);
    result.vouchers = HistoryPostings::write(connection, o.company).total();
    return result;
}

void writeDemo(ado::Connection& connection, const QDateTime& end)
{
    HistoryOptions big;
    big.company = QStringLiteral("001");
    big.orderLines = 1000;
    big.maxDeliveries = 2;
    big.maxLines = 4;
    big.ledgerRows = 2500;
    big.creditNotes = 25;
    // About 30 receipts among the manual movements, transfers and counts.
    big.receiptShare = 0.035;
    // The four shares add up to 1.035, which does no harm because planFiller() treats them as
    // relative weights.
    big.transferShare = 0.3;
    big.manualShare = 0.5;
    big.countShare = 0.2;
    big.openPurchaseOrders = 4;
    big.seed = 1;
    big.end = end;
    big.edgeCases = true;
    big.untouched = {QStringLiteral("DSK-CLIP")};
    big.inactiveWithStock = {QStringLiteral("XMAS-CARD")};
    big.inactiveNegative = {QStringLiteral("PAP-A4-75")};
    // The branch (and any later warehouse) can be counted through at once.
    big.pickingInFirstWarehouse = true;

    HistoryOptions small;
    small.company = QStringLiteral("002");
    small.orderLines = 30;
    small.ledgerRows = 60;
    small.creditNotes = 2;
    small.receiptShare = 0.1;
    small.manualShare = 0.6;
    small.countShare = 0.3;
    small.openPurchaseOrders = 2;
    small.seed = 2;
    small.end = end;

    // Both companies and the enquiry script share one transaction, so a failure in a later step
    // takes back the earlier ones too.
    connection.BeginTrans();
    try {
        write(connection, big);
        write(connection, small);
        for (const QString& statement : SqlScript::load(SchemaBuilder::demoEnquiryScript()))
            connection.Execute(statement);
    } catch (...) {
        // Undoes everything and passes the original error on, so the caller learns the cause.
        connection.RollbackTrans();
        throw;
    }
    connection.CommitTrans();
}

} // namespace HistoryGenerator
