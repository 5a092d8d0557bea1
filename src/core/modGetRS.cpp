/*
 * Keeps the program's reference tables in memory, one recordset per key, and hands out clones of
 * them. GetRS looks a key up ignoring case; if it is missing, it loads the chapters the key
 * relates to, builds a SHAPE command from the key's statement, filter and shape clause, and stores
 * the opened recordset. Later calls clone the stored one, after a requery or after rereading rows
 * marked by RefreshRowsOnRead. The cache belongs to one shared connection and is emptied when that
 * changes. The company must be set before the first load, because it is written into the
 * statements.
 */
#include "core/modGetRS.h"

#include "core/clsDBTable.h"
#include "core/modDatabase.h"
#include "core/modTrace.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetHelpers.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RecordsetRows.h"
#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"
#include "services/clsLanguage.h"
#include "services/modSharedInstances.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace modGetRS {

namespace {

// Rows of a key to read again at its next read (RefreshRowsOnRead).
struct StaleRows {
    // Columns and values pair up by position. Two marks are equal only if both lists are, in the
    // same order, which is how RefreshRowsOnRead spots a repeat.
    QStringList columns;
    QVariantList values;
    bool operator==(const StaleRows&) const = default;
};

struct Cache {
    // Owns the entries; byKey only points at them, so both must change together. The pointers stay
    // valid when the vector grows, since it moves the unique_ptr and not the object behind it.
    std::vector<std::unique_ptr<clsDBTable>> entries;
    QHash<QString, clsDBTable*> byKey; // upper-case key
    QHash<QString, std::vector<StaleRows>> stale; // upper-case key
    ado::Connection* connection = nullptr; // the connection the entries were opened on
};

Cache& cache()
{
    static Cache c;
    return c;
}

// The key as the cache holds it.
QString upperKey(const QString& key) { return key.toUpper(); }

// Written into statements as they are built, so a change does not reach recordsets that are
// already loaded.
QString g_company;
// When set, GetRS treats every asynchronous request as a synchronous one.
bool g_forceSynchronous = false;

QString lang(const QString& column)
{
    return GetSharedLanguage()->LGSDB(column);
}

QString own()
{
    return modDatabase::OwnSchema();
}

// The session company inside the statements' literals.
QString company()
{
    return modDatabase::EscapeSQLText(g_company);
}

// The statement already has its Where, which is why CUSTOMERSACTIVE can simply add an And, and why
// filterFor has nothing for these keys. The || operators are Oracle's and are changed by
// ConvertSQL later.
QString accountsJoin(const QString& table)
{
    return QStringLiteral("SELECT ") + table + QStringLiteral(".*, Account_Name, Status From ") + own() + u'.' + table
           + QStringLiteral(" INNER JOIN VOLMAR.KRTG01 ON G01_DBKey = Company || Account || '00' Where Company = '")
           + company() + u'\'';
}

// Gives one row per product and price band with the price now in force: of the start dates before
// now the latest counts, so of prices that started ten days ago and that start tomorrow the first
// is taken. Max settles two prices with the same start date, and a band whose prices all lie ahead
// shows NULL. The current time is chosen here because ConvertSQL has no replacement for it.
QString productPrices()
{
    const QString now = modDatabase::IsSQLServer() ? QStringLiteral("getdate()") : QStringLiteral("sysdate");
    const QString table = own() + QStringLiteral(".Product_Prices");
    return QStringLiteral("Select Company, Product_Code, Price_Band,"
                          " (Select Max(P1.Price) From ") + table + QStringLiteral(" P1"
                          " Where P1.Company = PP.Company And P1.Product_Code = PP.Product_Code"
                          " And P1.Price_Band = PP.Price_Band And P1.Start_Date ="
                          " (Select Max(P2.Start_Date) From ") + table + QStringLiteral(" P2"
                          " Where P2.Company = PP.Company And P2.Product_Code = PP.Product_Code"
                          " And P2.Price_Band = PP.Price_Band"
                          "        And P2.Start_Date < ") + now + QStringLiteral(")) as Sales_Price"
                          " From ") + table + QStringLiteral(" PP"
                          "         Where Company='") + company() + QStringLiteral("'"
                          "         Group By Company, Product_Code, Price_Band"
                          "         Order By Product_Code, Price_Band");
}

// Matching uses the upper-case key, while the last line uses the key as the caller spelled it. A
// key that is not listed is taken for a table of the own schema and goes into the SQL text
// unchecked, so it must be a real table name.
QString baseStatement(const QString& key, const QString& upper)
{
    // The company is selected as a constant, because the shape clause of this key relates Company
    // to the Control chapter.
    if (upper == u"COUNTRIES")
        return QStringLiteral("Select ") + lang(QStringLiteral("Name")) + QStringLiteral(", Code, Status, Address_Format, '")
               + company() + QStringLiteral("' as Company From ") + own() + QStringLiteral(".COUNTRIES");
    if (upper == u"CUSTOMERS")
        return accountsJoin(QStringLiteral("Customers"));
    if (upper == u"CUSTOMERSACTIVE")
        return accountsJoin(QStringLiteral("Customers")) + QStringLiteral(" And Status = 1");
    if (upper == u"SUPPLIERS")
        return accountsJoin(QStringLiteral("Suppliers"));
    struct Lookup {
        const char* key;
        const char* id;
        const char* column;
        const char* table;
    };
    // These tables differ only in names, so one pattern serves them all: the id, then the name
    // column as lang returns it for the language in use.
    static const Lookup lookups[] = {
        {"LANGUAGES", "LANGUAGE_ID", "LANGUAGE_NAME", "LANGUAGES"},
        {"ISSUE_UNITS", "ISSUE_UNIT_ID", "ISSUE_UNIT_NAME", "ISSUE_UNITS"},
        {"ORDER_METHODS", "ORDER_METHOD_ID", "ORDER_METHOD_NAME", "ORDER_METHODS"},
        {"SALES_ORDER_STATUSES", "STATUS_ID", "STATUS_NAME", "SALES_ORDER_STATUSES"},
        {"RETURN_REASONS", "RETURN_REASON_ID", "RETURN_REASON", "RETURN_REASONS"},
    };
    for (const Lookup& l : lookups)
        if (upper == QLatin1String(l.key)) {
            QString sql = QStringLiteral("Select ") + QLatin1String(l.id) + QStringLiteral(", ")
                          + lang(QLatin1String(l.column)) + QStringLiteral(" From ") + own() + u'.' + QLatin1String(l.table);
            if (upper == u"SALES_ORDER_STATUSES")
                sql += QStringLiteral(" Order By STATUS_ID");
            return sql;
        }
    if (upper == u"STOCK_ADJUSTMENT_TYPES")
        return QStringLiteral("Select ADJUSTMENT_TYPE_ID, ") + lang(QStringLiteral("ADJUSTMENT_TYPE"))
               + QStringLiteral(", Stock_In_Enabled, Stock_Out_Enabled, Value_In_Enabled, Value_Out_Enabled  From ")
               + own() + QStringLiteral(".STOCK_ADJUSTMENT_TYPES");
    if (upper == u"PRODUCT_PRICES")
        return productPrices();
    // This and most of the QLA_ keys below read the same table, VOLMAR.KRTPAR, and cut their
    // columns out of fixed positions. What sets them apart is the PAR_DBKEY prefix that filterFor
    // adds, so a Substr here and its prefix there have to be changed together.
    if (upper == u"QLA_SHARED_TABLES")
        return QStringLiteral("Select Substr(PAR_DBKEY, 9, 2) as QLA_TABLE_ID, RTrim(Substr(PAR_DATA, 1, 3)) as QLA_COMPANY From VOLMAR.KRTPAR");
    if (upper == u"QLA_USERS")
        return QStringLiteral("Select Substr(PAR_DBKEY, 8, 3) as QLA_USER_ID, RTrim(Substr(PAR_DATA, 1, 24)) as QLA_USER_NAME From VOLMAR.KRTPAR");
    if (upper == u"QLA_COMPANY")
        return QStringLiteral("Select Substr(PAR_DATA, 50, 3) as QLA_CO_CURRENCY, RTrim(Substr(PAR_DATA, 26, 1)) as QLA_CO_COMPLEX,"
                              " SUBSTR(PAR_DATA,47,1) AS QLA_DECIMAL_POINT, SUBSTR(PAR_DATA,58,1) AS QLA_DATE_FORMAT From VOLMAR.KRTPAR");
    if (upper == u"QLA_COUNTRIES")
        return QStringLiteral("Select Substr(PAR_DBKEY, 9, 2) as QLA_COUNTRY, RTrim(Substr(PAR_DATA, 1, 32)) as QLA_COUNTRY_NAME From VOLMAR.KRTPAR");
    if (upper == u"QLA_CURRENCIES")
        return QStringLiteral("Select Substr(PAR_DBKEY, 8, 3) as QLA_CURRENCY, Substr(PAR_DATA,1,24) as QLA_CURRENCY_NAME,"
                              " RTrim(Substr(PAR_DATA, 65, 2)) as QLA_CURRENCY_CODE,"
                              " Substr(PAR_DATA, 26, 1) as QLA_CURRENCY_CONV_FACTOR From VOLMAR.KRTPAR");
    if (upper == u"QLA_EXCHANGE_RATES")
        return QStringLiteral("Select Substr(PAR_DBKEY, 7, 3) as QLA_CURRENCY, RTrim(Substr(PAR_DATA, 1, 7)) as QLA_EXCHANGE_RATE,"
                              " RTrim(Substr(PAR_DATA, 10, 6)) as QLA_START_DATE,"
                              " RTrim(Substr(PAR_DBKEY, 11, 2)) as QLA_ENTRY_CODE From VOLMAR.KRTPAR");
    if (upper == u"QLA_PAYMENT_TERMS")
        return QStringLiteral("Select LTrim(RTrim(Substr(PAR_DBKEY, 8, 3))) as QLA_PAY_TERMS_CODE,"
                              " RTrim(Substr(PAR_DATA, 22, 3)) as QLA_PAY_TERMS_DAYS,"
                              " RTrim(Substr(PAR_DATA, 1, 20)) as QLA_PAY_TERMS_NAME,"
                              " Substr(PAR_DATA, 26, 1) as QLA_PAY_TERMS_MONTHS From VOLMAR.KRTPAR");
    if (upper == u"QLA_TAX_TYPES") {
        QString sql = QStringLiteral("Select T91_Tax_Type as Tax_Code, T91_Tax_Type_Name as Tax_Name, T91_Tax_Percent / 1000 as Tax_Rate"
                                     " From QLAView.T91_View_All_Co");
        // SQL Server drops the fraction when it divides integers, so an integer 17500 / 1000 would
        // give 17; cast to MONEY first, it gives 17.5. The search text has a blank on both sides,
        // so it fits only the operand of the division.
        if (modDatabase::IsSQLServer())
            sql.replace(QStringLiteral(" T91_Tax_Percent "), QStringLiteral(" CAST(T91_Tax_Percent as MONEY) "));
        return sql;
    }
    if (upper == u"QLA_COST_CENTRES")
        return QStringLiteral("Select Cost_Centre_Title, Cost_Centre from QLAView.Cost_Centre_Master");
    if (upper == u"QLA_PROJECTS")
        return QStringLiteral("Select Project_Title, Project from QLAView.VL_PROJECTS");
    if (upper == u"QLA_NOMINAL_NAMES")
        return QStringLiteral("Select Account_Name, Substr(G01_DBKey, 4, 7) as Account from VOLMAR.KRTG01N");
    // Not a table of its own: it reads WAREHOUSES, and filterFor limits it to Status 1.
    if (upper == u"WAREHOUSES_ACTIVE")
        return QStringLiteral("Select * From ") + own() + QStringLiteral(".WAREHOUSES");
    return QStringLiteral("Select * From ") + own() + u'.' + key;
}

// Returns the Where clause with its leading blank, or an empty string for a key without a filter.
// Only countries, currencies, exchange rates and payment terms use the shared company; the other
// filters take the session's company, whatever was passed.
QString filterFor(const QString& upper, const QString& sharedCompany)
{
    static const QStringList companyKeys = {
        QStringLiteral("APPLICATION"), QStringLiteral("BUYERS"), QStringLiteral("CONTROL"),
        QStringLiteral("DELIVERY_ADDRESSES"), QStringLiteral("FREIGHT_CHARGES"), QStringLiteral("PICK_GROUPS"),
        QStringLiteral("PO_BUYERS"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCT_GROUPS"),
        QStringLiteral("PRODUCT_GROUP_STK_ACCS"), QStringLiteral("PRODUCT_PRICE_BANDS"), QStringLiteral("STOCK_LEDGER"),
        QStringLiteral("SUPPLIER_CONTACTS"), QStringLiteral("WAREHOUSES")};
    const QString co = company();
    const QString shared = modDatabase::EscapeSQLText(sharedCompany);
    if (companyKeys.contains(upper))
        return QStringLiteral(" Where Company='") + co + u'\'';
    if (upper == u"WAREHOUSES_ACTIVE")
        return QStringLiteral(" Where Company='") + co + QStringLiteral("' AND STATUS = 1");
    if (upper == u"USERS")
        return QStringLiteral(" Where Company='") + co + QStringLiteral("' And Status = '1'");
    if (upper == u"QLA_SHARED_TABLES")
        return QStringLiteral(" Where PAR_DBKEY Like '0") + co + QStringLiteral("T1%'");
    if (upper == u"QLA_USERS")
        return QStringLiteral(" Where PAR_DBKEY Like '0") + co + QStringLiteral("T4%'");
    if (upper == u"QLA_COMPANY")
        return QStringLiteral(" Where PAR_DBKEY = '0") + co + QStringLiteral("90000000'");
    if (upper == u"QLA_COUNTRIES")
        return QStringLiteral(" Where PAR_DBKEY Like '0") + shared + QStringLiteral("TA%'");
    if (upper == u"QLA_CURRENCIES")
        return QStringLiteral(" Where PAR_DBKEY Like '0") + shared + QStringLiteral("55%'");
    if (upper == u"QLA_EXCHANGE_RATES")
        return QStringLiteral(" Where PAR_DBKEY Like '0") + shared + QStringLiteral("56%'");
    if (upper == u"QLA_PAYMENT_TERMS")
        return QStringLiteral(" Where PAR_DBKEY Like '0") + shared + QStringLiteral("93%'");
    if (upper == u"QLA_TAX_TYPES")
        return QStringLiteral(" Where T91_USAGE <> 'N' And T91_Co = '") + co + u'\'';
    if (upper == u"QLA_COST_CENTRES")
        return QStringLiteral(" Where Company_Number = '") + co + u'\'';
    if (upper == u"QLA_PROJECTS")
        return QStringLiteral(" Where Company = '") + co + u'\'';
    // The pattern fits the join in accountsJoin: company, account and "00". With a three-character
    // company, the seven underscores cover positions 4 to 10, the ones baseStatement cuts out with
    // Substr(G01_DBKey, 4, 7).
    if (upper == u"QLA_NOMINAL_NAMES")
        return QStringLiteral(" Where G01_DBKey Like '") + co + QStringLiteral("_______00'");
    // Detail rows are limited through their pick group, whose Company decides.
    if (upper == u"PICK_GROUPS_DETAIL")
        return QStringLiteral(" Where PICK_GROUP_ID In   (Select PICK_GROUP_ID From ") + own()
               + QStringLiteral(".PICK_GROUPS Where COMPANY = '") + co + QStringLiteral("')");
    return QString();
}

// The keys whose shape relates to chapters of other keys, with those keys in loading order.
struct KeyChapters {
    // The list must match the RELATE clauses in shapeClause: a chapter named there can be related
    // to only after its key has been loaded. The spelling matters as well, since "chap" plus this
    // text is the name used there. Order counts for PO_BUYERS: Users relates to QLA_Users itself,
    // so QLA_Users comes first.
    const char* key; // upper case
    std::array<const char*, 2> chapters;
};
constexpr KeyChapters keyChapters[] = {
    {"PO_BUYERS", {"QLA_Users", "Users"}},        {"USERS", {"QLA_Users", nullptr}},
    {"PRODUCTS", {"Product_Groups", nullptr}},    {"PICK_GROUPS_DETAIL", {"Pick_Groups", "Product_Groups"}},
    {"PRODUCT_GROUP_STK_ACCS", {"Stock_Adjustment_Types", nullptr}}, {"COUNTRIES", {"Control", nullptr}},
};

std::array<const char*, 2> chaptersOf(const QString& upper)
{
    for (const KeyChapters& k : keyChapters)
        if (upper == QLatin1StringView(k.key))
            return k.chapters;
    return {nullptr, nullptr};
}

// Adds columns on the client side. RELATE ties each row to the rows of another cached key, ANY
// fetches one value through that chapter, and CALC computes a value from the row's own columns. An
// empty result means that the key is loaded just as its statement returns it.
QString shapeClause(const QString& upper)
{
    if (upper == u"PICK_GROUPS_DETAIL")
        return QStringLiteral(" APPEND ANY(PickG.Pick_Group_Name) as PICK_GROUP_NAME,"
                              " (chapPick_Groups RELATE Pick_Group_Id TO Pick_Group_Id) as PickG,"
                              " ANY(ProdG.Product_Group_Name) as PRODUCT_GROUP_NAME,"
                              " (chapProduct_Groups RELATE Product_Group_Id TO Product_Group_Id) as ProdG");
    if (upper == u"PRODUCT_GROUPS")
        return QStringLiteral(" APPEND CALC(Revenue_Account) as Account_Name, CALC(Cost_Centre) as Cost_Centre_Title,"
                              " CALC(VAT_Code_Internal) as VAT_Type_Inland, CALC(VAT_Code_Intra_EC) as VAT_Type_EC,"
                              " CALC(VAT_Code_Non_EC) as VAT_Type_Non_EC");
    if (upper == u"PRODUCT_GROUP_STK_ACCS")
        return QStringLiteral(" APPEND CALC(Stock_Account) as Account_Name, ANY(SAT.Adjustment_Type) as Adjustment_Type,"
                              " ANY(SAT.Sort) as Sort,"
                              " (chapStock_Adjustment_Types RELATE Adjustment_Type_Id TO Adjustment_Type_Id) as SAT");
    // Ids from 900 up sort first: 900 gets 1 and 899 gets 2. PRODUCT_GROUP_STK_ACCS picks up this
    // Sort through its chapter.
    if (upper == u"STOCK_ADJUSTMENT_TYPES")
        return QStringLiteral(" APPEND CALC(IIf(ADJUSTMENT_TYPE_ID<900, 2, 1)) as Sort");
    if (upper == u"PRODUCTS")
        return QStringLiteral(" APPEND ANY(PG.Product_Group_Name) as PRODUCT_GROUP_NAME, ANY(PG.Service) as SERVICE,"
                              " ANY(PG.Stock_Accounts_Id) as Stock_Accounts_Id,"
                              " (chapProduct_Groups RELATE Product_Group_Id TO Product_Group_Id) as PG");
    // The home country, taken from the Control row of the company, gets 1, other countries with
    // Status 1 get 2 and the rest 3. Home_Country has to be appended before Sort, which uses it.
    if (upper == u"COUNTRIES")
        return QStringLiteral(" APPEND ANY(CP.Country_Code) as Home_Country,"
                              " CALC(IIf(Code=Home_Country, 1, IIf(Status=1, 2, 3))) as Sort,"
                              " (chapControl RELATE Company TO Company) as CP");
    if (upper == u"USERS")
        return QStringLiteral(" APPEND ANY(QLAU.QLA_USER_NAME) as QLA_User_Name,"
                              " (chapQLA_Users RELATE QLA_User_Id TO QLA_User_Id) as QLAU");
    if (upper == u"PO_BUYERS")
        return QStringLiteral(" APPEND ANY(U.QLA_User_Id) as QLA_User_Id, ANY(U.QLA_User_Name) as QLA_User_Name,"
                              " (chapUsers RELATE User_Id TO User_Id) as U");
    return QString();
}

// Untimed entries are traced with 0 seconds, as nothing was read for them.
void traceTag(const char* tag, const QString& key, const QElapsedTimer& timer, bool timed = true)
{
    modTrace::Trace(QLatin1String(tag) + key, timed ? float(timer.nsecsElapsed() / 1e9) : 0.0f);
}

// Takes the key out of all three containers. The pointer is removed from byKey before the entry is
// destroyed, so no lookup can find a dead one. A key that is not cached leaves the entries alone.
void removeEntry(const QString& upper)
{
    Cache& c = cache();
    c.stale.remove(upper);
    clsDBTable* entry = c.byKey.take(upper);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
        if (it->get() == entry) {
            c.entries.erase(it);
            break;
        }
}

// The state is a set of flags, so it is tested by bits: an open recordset may still be fetching.
bool isBusy(const ado::Recordset& rs)
{
    return (rs.State() & (ado::adStateExecuting | ado::adStateFetching)) != 0;
}

// The key's entry, loaded (or waited for) first, so that it is open and idle.
clsDBTable* idleEntry(const QString& key)
{
    clsDBTable* entry = cache().byKey.value(upperKey(key));
    if (!entry || isBusy(*entry->rs) || cache().connection != modDatabase::GetSharedConnection()) {
        // Called for its effect only, so the clone is dropped at once. The entry is looked up
        // again because GetRS may have removed it or emptied the whole cache, which would leave
        // the old pointer dangling.
        GetRS(key, false, false).reset();
        entry = cache().byKey.value(upperKey(key));
    }
    return entry;
}

// The rows marked stale are read before the key is read; a requery of the
// whole key drops the marks.
void readStaleRows(const QString& key, const QString& upper)
{
    Cache& c = cache();
    const auto it = c.stale.find(upper);
    if (it == c.stale.end())
        return;
    // The marks are taken out before any row is read. RefreshRows can come back to GetRS through
    // idleEntry, and marks still in place would then be read a second time.
    std::vector<StaleRows> marks = std::move(*it);
    c.stale.erase(it);
    for (size_t i = 0; i < marks.size(); ++i) {
        try {
            RefreshRows(key, marks[i].columns, marks[i].values);
        } catch (...) {
            // Kept for the next read.
            auto& left = c.stale[upper];
            // Marks already read are not kept. If the second of three fails, the second and third
            // go back, ahead of any added in the meantime, and the error goes on to the caller.
            left.insert(left.begin(), marks.begin() + qsizetype(i), marks.end());
            throw;
        }
    }
}

} // namespace

// An empty shared company stands for the session's company. The result is still in the Oracle
// dialect; callers convert it.
QString StatementForKey(const QString& key, const QString& sharedCompany)
{
    const QString upper = upperKey(key);
    const QString shared = sharedCompany.isEmpty() ? g_company : sharedCompany;
    return baseStatement(key, upper) + filterFor(upper, shared);
}

// Only the statement in the braces is converted, since the shape clause is not sent to the server
// as SQL. The key Control gives "SHAPE {Select * From ...} as chapControl", the name by which
// COUNTRIES relates to it, so the caller's spelling of the key becomes part of the chapter name.
QString ShapeCommandForKey(const QString& key, const QString& sharedCompany)
{
    return QStringLiteral("SHAPE {") + modDatabase::ConvertSQL(StatementForKey(key, sharedCompany))
           + QStringLiteral("} as chap") + key + shapeClause(upperKey(key));
}

// Lock type and shared company count only when the key is loaded; later calls get a clone of the
// entry as it was opened, whatever they pass. An asynchronous call may return null, which means
// that the rows are still on their way and the caller has to ask again.
ado::RecordsetPtr GetRS(const QString& key, bool requery, bool asynchronous, ado::LockTypeEnum lockType,
                        const QString& sharedCompany)
{
    QElapsedTimer timer;
    timer.start();
    Cache& c = cache();
    ado::Connection* cn = modDatabase::GetSharedConnection();
    // Entries opened on another connection must not outlive it.
    if (c.connection != cn && !c.entries.empty())
        ClearRecordsetCache();
    c.connection = cn;

    const QString upper = upperKey(key);
    const bool synchronous = !asynchronous || g_forceSynchronous;
    clsDBTable* entry = c.byKey.value(upper);
    // A synchronous caller must not be handed a half-filled recordset, so it waits for a load that
    // an earlier asynchronous call started.
    if (entry && synchronous) {
        modDatabase::WaitForRecordset(*entry->rs);
        // A first load that failed in the background is loaded again.
        if (entry->rs->State() == ado::adStateClosed) {
            removeEntry(upper);
            entry = nullptr;
        }
    }

    if (!entry) {
        // The chapters its shape relates to, whoever asks first.
        for (const char* chapter : chaptersOf(upper))
            if (chapter && !c.byKey.contains(upperKey(QLatin1String(chapter))))
                GetRS(QLatin1String(chapter));
        // Owned locally until the open succeeds, so an exception frees the recordset and leaves
        // the cache without a broken entry.
        auto table = std::make_unique<clsDBTable>();
        table->Name = key;
        table->rs = std::make_shared<ado::Recordset>();
        const QString command = ShapeCommandForKey(key, sharedCompany);
        if (synchronous) {
            // On the shared connection itself: it sees the caller's own transaction.
            table->rs->Open(command, cn, ado::adOpenStatic, lockType, ado::adCmdText);
        } else {
            table->rs->Open(command, cn, ado::adOpenStatic, lockType, 81);
            // Kept at once, so later requests wait for this load.
            c.byKey.insert(upper, table.get());
            c.entries.push_back(std::move(table));
            traceTag("GetRS (DBGet/Async) - ", key, timer);
            return nullptr;
        }
        // Kept only once the open has succeeded.
        ado::RecordsetPtr clone = table->rs->Clone();
        c.byKey.insert(upper, table.get());
        c.entries.push_back(std::move(table));
        traceTag("GetRS (DBAccess)    - ", key, timer);
        return clone;
    }

    if (requery) {
        // Every row is read: the stale marks go with the requery.
        if (synchronous) {
            // On the shared connection itself, so the caller's own transaction is seen.
            c.stale.remove(upper);
            entry->rs->Requery(-1);
            traceTag("GetRS (Requery)     - ", key, timer);
        } else {
            // A load or requery still running is not started again, and the stale marks stay,
            // since that run may have read the rows before they changed.
            if (!isBusy(*entry->rs)) {
                c.stale.remove(upper);
                entry->rs->Requery(16);
            }
            traceTag("GetRS (Reqry/Async) - ", key, timer);
        }
    } else {
        // While a load runs the marks wait for the next read.
        if (!isBusy(*entry->rs))
            readStaleRows(key, upper);
        traceTag("GetRS (Cached)      - ", key, timer, false);
    }
    // A first load still running in the background has nothing to clone yet.
    if (!(entry->rs->State() & ado::adStateOpen))
        return nullptr;
    // Each caller gets its own clone, with its own position over the shared rows, so that moving
    // through one does not disturb another.
    return entry->rs->Clone();
}

// Returns the one clone kept with the entry and so spares a new clone for each lookup. All callers
// share its position, so none may rely on where it stood before. The reference ends with the
// entry, for instance at ClearRecordsetCache, and should not be stored.
ado::Recordset& LookupRS(const QString& key, const QString& sharedCompany)
{
    Cache& c = cache();
    const QString upper = upperKey(key);
    clsDBTable* entry = c.byKey.value(upper);
    // The kept clone shares the entry's rows (a requery refills them in place);
    // a busy, closed or foreign entry goes through GetRS, which waits or reloads.
    if (!entry || !entry->lookup || c.connection != modDatabase::GetSharedConnection() || isBusy(*entry->rs)
        || !(entry->rs->State() & ado::adStateOpen)) {
        // GetRS reads the stale rows too.
        ado::RecordsetPtr clone = GetRS(key, false, false, ado::adLockBatchOptimistic, sharedCompany);
        // GetRS may have replaced the entry, so the earlier pointer cannot be used any more. A
        // null clone means that there is nothing open to look in.
        entry = c.byKey.value(upper);
        if (!entry || !clone)
            throw LdxError(91, QStringLiteral("LookupRS"), QStringLiteral("Object variable or With block variable not set"));
        entry->lookup = std::move(clone);
    } else {
        readStaleRows(key, upper);
    }
    return *entry->lookup;
}

// Runs a statement whose returned rows are taken into the cached recordset, which saves reading
// the whole key. The caller gets a clone, and the number of rows returned if it asks for it.
ado::RecordsetPtr ResyncFrom(const QString& key, const QString& statement, qint64* rowsReturned)
{
    clsDBTable* entry = idleEntry(key);
    QElapsedTimer timer;
    timer.start();
    qint64 returned = 0;
    const qint64 taken = entry->rs->ResyncFrom(statement, {}, &returned);
    modTrace::Trace(QStringLiteral("Execute SQL: ") + statement, float(timer.nsecsElapsed() / 1e9));
    if (rowsReturned)
        *rowsReturned = returned;
    // The whole key is read again unless every returned row was taken: 5 of 5 needs no requery, 4
    // of 5 does, and so does a statement that returned nothing.
    if (taken == 0 || taken < returned)
        entry->rs->Requery(-1);
    traceTag("GetRS (Requery)     - ", key, timer);
    return entry->rs->Clone();
}

// Replaces the cached rows that have the given values by what the database holds now, without
// reading the rest of the key. If three cached rows match and the query returns two, three leave
// and two are appended; if it returns none, the rows just disappear. Clones share these rows and
// see the change.
void RefreshRows(const QString& key, const QStringList& columns, const QVariantList& values)
{
    clsDBTable* entry = idleEntry(key);
    QElapsedTimer timer;
    timer.start();
    ado::RowStore& s = ado::RecordsetInternals::store(*entry->rs);
    if (columns.size() != values.size() || columns.isEmpty())
        throw LdxError(ado::errors::adErrItemNotFound, QStringLiteral("RefreshRows"),
                       QStringLiteral("One value is needed for each column"));
    std::vector<int> cols;
    for (const QString& column : columns) {
        // A column name cannot be bound as a parameter and goes into the SQL text, so only names
        // found among the key's own writable fields are let through. The values themselves are
        // bound.
        const int c = s.fieldIndex(column);
        if (c < 0 || !s.field(c).writable)
            throw LdxError(ado::errors::adErrItemNotFound, QStringLiteral("RefreshRows"),
                           QStringLiteral("The key has no column ") + column);
        cols.push_back(c);
    }
    // The key's own statement narrowed to the values, shaped as the key is.
    const QString upper = upperKey(key);
    QString statement = StatementForKey(key);
    QStringList conditions;
    for (const QString& column : columns)
        conditions << column + QStringLiteral(" = ?");
    statement += (filterFor(upper, g_company).isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" And "))
                 + conditions.join(QStringLiteral(" And "));
    // The new rows are read before a cached one is touched, so a failing query leaves the cache as
    // it was.
    ado::Recordset fresh;
    modDatabase::OpenWithValues(fresh,
                                QStringLiteral("SHAPE {") + modDatabase::ConvertSQL(statement) + QStringLiteral("} as chap")
                                    + key + QStringLiteral("_Rows") + shapeClause(upper),
                                values);

    // The cached rows of the values leave (pending changes of theirs with
    // them), found through an index on one of the columns (the first one is
    // indexed when none is, as a lookup by it would do).
    std::vector<QVariant> wanted;
    // Converted to the type of each field first, so that the index lookup and the comparison set
    // like against like, for example when a number was passed as text.
    for (size_t i = 0; i < cols.size(); ++i)
        wanted.push_back(ado::coerceToField(values.value(qsizetype(i)), s.field(cols[i])));
    auto indexed = std::find_if(cols.begin(), cols.end(), [&s](int c) { return s.isIndexed(c); });
    if (indexed == cols.end()) {
        indexed = cols.begin();
        s.setIndexed(*indexed, true);
    }
    // A copy of the index entry, because the loop below changes rows while it walks the list. The
    // offset of the chosen column picks the wanted value that belongs to it.
    const std::vector<uint32_t> candidates =
        *s.indexLookup(*indexed, ado::RowStore::indexKey(wanted[size_t(indexed - cols.begin())]));
    for (const uint32_t row : candidates) {
        if (s.isGone(row))
            continue;
        // The index covers one column only, so the candidates are compared on all of them. With a
        // product and a price band given, rows of the product in other bands stay.
        bool same = true;
        for (size_t i = 0; same && i < cols.size(); ++i)
            same = ado::ValuesEqual(s.value(row, cols[i]), wanted[i]);
        if (!same)
            continue;
        // A row added in memory and not yet saved is undone instead of deleted, as the server has
        // nothing to delete.
        if (s.status(row) & ado::RecNew) {
            s.revertRow(row);
            continue;
        }
        // Accepted straight away, so that the deletion does not stay behind as a pending change to
        // be sent to the server.
        s.setStatus(row, ado::RecDeleted);
        s.acceptRow(row);
    }
    // The rows read take their place, as read.
    const ado::RecordsetRows f(fresh);
    // Maps each cached column to the column of the same name in the rows read; -1 marks one
    // without a counterpart. Chapters stay at -1, since they are relations and not values to copy.
    std::vector<int> from(size_t(s.fieldCount()), -1);
    for (int c = 0; c < s.fieldCount(); ++c)
        if (s.field(c).type != ado::adChapter)
            from[size_t(c)] = f.fieldIndex(s.field(c).name);
    for (uint32_t row = 0; row < uint32_t(f.rowCount()); ++row) {
        if (f.isGone(row))
            continue;
        const uint32_t added = s.appendNewRow();
        for (int c = 0; c < s.fieldCount(); ++c)
            if (from[size_t(c)] >= 0)
                s.setValue(added, c, ado::coerceToField(f.value(row, from[size_t(c)]), s.field(c)));
        // Accepting makes the row count as read from the database; otherwise it would remain a new
        // row waiting to be inserted.
        s.acceptRow(added);
    }
    // The rows were changed directly in the store, past the recordset, which therefore has to be
    // brought into line with them.
    ado::RecordsetRows(*entry->rs).bringUpToDate();
    traceTag("GetRS (Rows)        - ", key, timer);
}

// Only notes the rows and reads nothing, so many changes between two reads cost one refresh for
// each distinct mark. The lists are checked here as well, so that a mismatch shows up at the call
// that made it and not at some later read. Column names are not checked until then.
void RefreshRowsOnRead(const QString& key, const QStringList& columns, const QVariantList& values)
{
    if (columns.size() != values.size() || columns.isEmpty())
        throw LdxError(ado::errors::adErrItemNotFound, QStringLiteral("RefreshRowsOnRead"),
                       QStringLiteral("One value is needed for each column"));
    const QString upper = upperKey(key);
    Cache& c = cache();
    // A key not loaded reads every row at its first read.
    if (!c.byKey.contains(upper))
        return;
    std::vector<StaleRows>& marks = c.stale[upper];
    const StaleRows mark{columns, values};
    // The same rows may be reported many times before the next read; a repeated mark would only
    // read them again.
    if (std::find(marks.begin(), marks.end(), mark) == marks.end())
        marks.push_back(mark);
}

// Does not touch the cache: keys loaded before keep the former company's rows until
// ClearRecordsetCache drops them.
QString SetGetRSCompany(const QString& company)
{
    g_company = company;
    return company;
}

QString GetRSCompany()
{
    return g_company;
}

// Entries go from the last stored to the first. A key's chapters are normally stored before the
// key, so the key is closed before the chapters it relates to. References obtained from LookupRS
// are invalid afterwards. Marks and connection are reset too, and the next GetRS starts afresh.
void ClearRecordsetCache()
{
    Cache& c = cache();
    while (!c.entries.empty()) {
        clsDBTable* entry = c.entries.back().get();
        if (entry->rs && entry->rs->State() != ado::adStateClosed)
            entry->rs->Close();
        entry->rs.reset();
        c.entries.pop_back();
    }
    c.byKey.clear();
    c.stale.clear();
    c.connection = nullptr;
}

// Applies to later requests only; a load already running in the background goes on, and the next
// request for its key waits for it.
void SetForceSynchronous(bool on)
{
    g_forceSynchronous = on;
}

bool ForceSynchronous()
{
    return g_forceSynchronous;
}

// True as well for a key whose first load is still running, since an asynchronous load is entered
// at once; it does not promise that rows are there.
bool IsCached(const QString& key)
{
    return cache().byKey.contains(upperKey(key));
}

} // namespace modGetRS
