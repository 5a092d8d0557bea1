// The purchasing masters side by side with bare Qt, each pair of sides in
// turns within one run (sideBySide), on a generated company of 500 buyers,
// 2,000 suppliers and 10,000 contacts:
//   - Our Buyers refilled as a registration calls it back (its cache key
//     read again, then PopulateBuyers, painted) against a QTableView of the
//     window's size on a QSqlQueryModel of the key's SQL (all rows fetched,
//     painted);
//   - the Suppliers window showing a supplier and its contacts page (the
//     account record, the own row, the contacts filtered in memory and the
//     grid painted) against the raw statements (the account with its
//     extension records, the own row, the supplier's contacts by index) and
//     a bare QTableView of the contacts of the grid's size, painted.
// On SQLite and on PostgreSQL.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "DataGenerator.h"

#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "controls/binding/ZqDropdown.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/grid/FlexGrid.h"
#include "purchasing/frmPOBuyers.h"
#include "purchasing/frmSuppliers.h"
#include "shell/LDXTabControl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>

#include <memory>

namespace {

constexpr int Buyers = 500, SupplierCount = 2000, Contacts = 10000;
const QString Company = QStringLiteral("900");

// A generated company 900 of 500 buyers, 2,000 suppliers and 10,000
// contacts; the session is an administrator's; every cache load synchronous.
struct Database {
    ldxbench::GeneratedCompany& company;
    ado::Connection* cn;
    bool postgres;
    QStringList accounts;

    explicit Database(ldxbench::GeneratedCompany& c, bool pg) : company(c), cn(c.cn.get()), postgres(pg)
    {
        QSqlQuery q(cn->database());
        q.exec(QStringLiteral("SELECT Account FROM %1 WHERE Company = '900' ORDER BY Account").arg(table("Suppliers")));
        while (q.next())
            accounts << q.value(0).toString();
    }
    QString table(const char* name) const
    {
        return postgres ? QStringLiteral("kvn.") + QString::fromLatin1(name).toLower() : QString::fromLatin1(name);
    }
    QString volmar(const char* name) const
    {
        return (postgres ? QStringLiteral("volmar.") : QStringLiteral("VOLMAR_")) + QLatin1String(name);
    }
};

Database& database(bool postgres)
{
    GeneratorOptions options;
    options.company = Company;
    options.products = 10;
    options.customers = 0;
    options.ledgerRows = 0;
    options.suppliers = SupplierCount;
    options.contacts = Contacts;
    options.poBuyers = Buyers;
    ldxbench::GeneratedCompany& c = ldxbench::windowCompany(postgres, options, QStringLiteral("purchasing"));
    modGetRS::SetForceSynchronous(true);
    static std::unique_ptr<Database> db[2];
    std::unique_ptr<Database>& kept = db[postgres ? 1 : 0];
    if (!kept)
        kept = std::make_unique<Database>(c, postgres);
    return *kept;
}

// --- Our Buyers ----------------------------------------------------------------------------

void buyers(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    auto w = std::make_unique<frmPOBuyers>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return;
    }
    // Without a main window nothing caps its height: the bare view's size.
    w->resize(800, 500);
    ldxbench::showPainted(*w);
    const QString text = ldxbench::keyStatement(*db.cn, QStringLiteral("PO_Buyers"));
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            span.time([&] {
                modGetRS::GetRS(QStringLiteral("PO_Buyers"), true);
                w->PopulateBuyers(0);
                ldxbench::showPainted(*w);
                return true;
            });
            return w->fgData->rows() - w->fgData->fixedRows() == Buyers || span.fail("the list does not show every buyer");
        },
        ldxbench::whole([&] { return ldxbench::bareView(*db.cn, text, {}, w->size()) == Buyers; }));
}

// --- showing a supplier --------------------------------------------------------------------

void supplier(benchmark::State& state, bool postgres)
{
    Database& db = database(postgres);
    auto w = std::make_unique<frmSuppliers>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return;
    }
    ldxbench::showPainted(*w);
    // The bare view paints the area of the window's contacts grid.
    w->tabSuppliers->SwitchTo(frmSuppliers::ContactsPage);
    QApplication::processEvents();
    const QSize gridSize = w->fgData->size();
    QSqlDatabase qdb = db.cn->database();
    // The account with its extension records, as the window reads it.
    QString joins;
    for (const char* record : {"11", "12", "50", "60", "80", "88", "89", "90"})
        joins += QStringLiteral(" LEFT JOIN %1 T%2 ON T%2.G01_DBKEY = E.G01_DBKey AND T%2.TOVIR_REC_NUMBER = '%2'")
                     .arg(db.volmar("TOVIR"), QLatin1String(record));
    QSqlQuery account(qdb), own(qdb);
    account.prepare(QStringLiteral("SELECT C.*, E.Account_Name, E.Postcode, E.Country, E.Contact_Name, E.Telephone, E.Status,"
                                   " E.Currency_Code, E.Payment_Terms, E.Name_Address || COALESCE(T11.Tovir_Data, '')"
                                   " || COALESCE(T12.Tovir_Data, '') AS Name_Address, SUBSTR(T50.Tovir_Data, 1, 20),"
                                   " SUBSTR(T60.Tovir_Data, 9, 7), SUBSTR(T80.Tovir_Data, 1, 20), COALESCE(T88.Tovir_Data, '')"
                                   " || COALESCE(T89.Tovir_Data, '') || COALESCE(T90.Tovir_Data, '') FROM %1 C"
                                   " LEFT JOIN %2 E ON E.G01_DBKey = C.Company || C.Account || '00'%3"
                                   " WHERE C.Company = ? AND C.Account = ?")
                        .arg(db.table("Suppliers"), db.volmar("KRTG01"), joins));
    own.prepare(QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND Account = ?").arg(db.table("Suppliers")));
    const QString contactsSql = QStringLiteral("SELECT * FROM %1 WHERE Company = ? AND Account = ? ORDER BY Contact_Name")
                                    .arg(db.table("Supplier_Contacts"));
    int windowAt = 0, bareAt = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const QString a = db.accounts.at(windowAt);
            windowAt = (windowAt + 97) % int(db.accounts.size());
            span.time([&] {
                w->zqddSuppliers->setBoundValue(a);
                w->tabSuppliers->SwitchTo(frmSuppliers::ContactsPage);
                ldxbench::showPainted(*w->fgData);
                return true;
            });
            return (w->Account() == a && w->fgData->rows() > w->fgData->fixedRows())
                   || span.fail("no supplier with contacts was shown");
        },
        ldxbench::whole([&] {
            const QString a = db.accounts.at(bareAt);
            bareAt = (bareAt + 97) % int(db.accounts.size());
            for (QSqlQuery* q : {&account, &own}) {
                q->bindValue(0, Company);
                q->bindValue(1, a);
                if (!q->exec() || !q->next())
                    return false;
                benchmark::DoNotOptimize(q->record());
                q->finish();
            }
            return ldxbench::bareView(*db.cn, contactsSql, {Company, a}, gridSize) > 0;
        }));
}

void BM_Buyers_SQLite(benchmark::State& s) { buyers(s, false); }
void BM_Supplier_SQLite(benchmark::State& s) { supplier(s, false); }
LDX_SIDE_BY_SIDE(BM_Buyers_SQLite);
LDX_SIDE_BY_SIDE(BM_Supplier_SQLite);

void BM_Buyers_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, buyers); }
void BM_Supplier_PostgreSQL(benchmark::State& s) { ldxbench::postgresOnly(s, supplier); }
LDX_SIDE_BY_SIDE(BM_Buyers_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_Supplier_PostgreSQL);

LDX_HEADLINE("po_buyers_list.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Buyers_SQLite"); });
LDX_HEADLINE("po_buyers_list.postgresql", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Buyers_PostgreSQL"); });
LDX_HEADLINE("suppliers_show.sqlite", "ratio", [](const ldxbench::Results& r) { return r.sideRatio("BM_Supplier_SQLite"); });
LDX_HEADLINE("suppliers_show.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_Supplier_PostgreSQL"); });

} // namespace
