// The delivery address and buyer pop-ups on a generated company of 500
// customers with 50,000 delivery addresses and 5,000 buyers, on SQLite and
// on PostgreSQL: OK of a new address and of a new buyer (the checks, the
// table lock, highest id, INSERT and commit, the pop-up closed), the pop-up
// made, loaded and filled untimed before, against the same statements
// through QSqlQuery in one transaction, in turns within one run
// (sideBySide); and opening the address pop-up on an address of that cache
// (Load, shown), in ms.

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "controls/binding/ZqDropdown.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "customers/frmAddressLines.h"
#include "customers/frmBuyerContact.h"
#include "services/clsPublic.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>

#include <memory>

namespace {

constexpr int Customers = 500, Addresses = 50000, Buyers = 5000;
const QString Account = QStringLiteral("1000001");

struct Company {
    std::unique_ptr<ldxbench::GeneratedCompany> generated;
    QWidget salesOrders; // the opener whose right (orders) the address pop-up checks
    QWidget customers;
    int saved = 0;
};

// Kept to the end of the process (the windows' library outlives main's objects).
std::unique_ptr<Company>& slot(bool pg)
{
    static auto* made = new std::unique_ptr<Company>[2];
    static clsPublic* pub = new clsPublic;
    (void)pub;
    return made[pg ? 1 : 0];
}

Company& company(bool pg)
{
    static Company* inUse = nullptr;
    auto& c = slot(pg);
    if (!c) {
        GeneratorOptions o;
        o.products = 10;
        o.customers = Customers;
        o.ledgerRows = 0;
        o.warehouses = 1;
        o.deliveryAddresses = Addresses;
        o.buyers = Buyers;
        c = std::make_unique<Company>();
        c->generated = ldxbench::makeGeneratedCompany(pg, o, QStringLiteral("popups"));
        // The first user keeps customers too (buyers need right 3).
        c->generated->cn->Execute(QStringLiteral("UPDATE KVN.Users SET MAINTAIN_CUSTOMERS = 1 WHERE Company = '900'"));
        c->salesOrders.setObjectName(QStringLiteral("frmSalesOrders"));
        c->customers.setObjectName(QStringLiteral("frmCustomerData"));
    }
    if (inUse != c.get()) {
        ldxbench::useGeneratedCompany(*c->generated, 2);
        // The caches are read once, as a session would have them.
        modGetRS::GetRS(QStringLiteral("Delivery_Addresses"));
        modGetRS::GetRS(QStringLiteral("Buyers"));
        inUse = c.get();
    }
    return *c;
}

bool skipWithoutPostgres(benchmark::State& state, bool pg)
{
    if (!pg || ldxbench::havePostgres())
        return false;
    state.SkipWithError("no PostgreSQL cluster");
    for (auto _ : state) {
    }
    return true;
}

// --- saving through the pop-ups ---------------------------------------------------------

// The pop-ups as the window benchmarks save them: made, loaded and filled.
std::unique_ptr<frmPopupEditor> filledAddress(Company& c)
{
    auto w = std::make_unique<frmAddressLines>();
    w->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(&c.salesOrders)));
    w->Load(Account, 0);
    w->txtDeliveryName->setText(QStringLiteral("Window address %1").arg(++c.saved));
    w->zqddCountries->setBoundValue(QStringLiteral("DE"));
    w->txtAddress[1]->setText(QStringLiteral("Gate 1"));
    w->txtPostcode->setText(QStringLiteral("20095"));
    w->txtTown->setText(QStringLiteral("Hamburg"));
    return w;
}

std::unique_ptr<frmPopupEditor> filledBuyer(Company& c)
{
    auto w = std::make_unique<frmBuyerContact>();
    w->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(&c.customers)));
    w->Load(1, Account);
    w->txtName->setText(QStringLiteral("Window buyer %1").arg(++c.saved));
    w->txtTelephone->setText(QStringLiteral("+49 40 123456"));
    return w;
}

// The rows of the customer in the pop-up's table.
qint64 rowsOf(bool buyer)
{
    return modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("SELECT COUNT(*) FROM KVN.%1 WHERE Company = '900' AND Account = ?")
            .arg(buyer ? QStringLiteral("Buyers") : QStringLiteral("Delivery_Addresses")),
        {Account}));
}

// OK of the filled pop-up (its validation, SaveRecord and its close)
// against the bare statements: lock (PostgreSQL), highest id, INSERT,
// commit.
void save(benchmark::State& state, bool pg, bool buyer)
{
    if (skipWithoutPostgres(state, pg))
        return;
    Company& c = company(pg);
    QSqlDatabase db = c.generated->cn->database();
    const QString table = buyer ? QStringLiteral("Buyers") : QStringLiteral("Delivery_Addresses");
    QSqlQuery lock(db), highest(db), insert(db);
    highest.prepare(QStringLiteral("SELECT MAX(%1) FROM %2").arg(buyer ? QStringLiteral("Buyer_Id") : QStringLiteral("Delivery_Id"), table));
    if (buyer)
        insert.prepare(QStringLiteral("INSERT INTO Buyers (Buyer_Id, Company, Account, Buyer_Name, Telephone, Status) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"));
    else
        insert.prepare(QStringLiteral("INSERT INTO Delivery_Addresses (Delivery_Id, Company, Account, Delivery_Name, "
                                      "Country_Code, Address_1, Postcode, Town, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            QPointer<frmPopupEditor> w(buyer ? filledBuyer(c).release() : filledAddress(c).release());
            const qint64 before = rowsOf(buyer);
            span.time([&] {
                w->cmdOK_Click();
                return true;
            });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete w.data();
            return rowsOf(buyer) == before + 1 || span.fail("the save failed");
        },
        [&](ldxbench::Span& span) {
            return span.time([&] {
                ldxbench::beginWriteTransaction(db);
                if (pg)
                    lock.exec(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
                highest.exec();
                highest.next();
                const qint64 id = highest.value(0).toLongLong() + 1;
                highest.finish();
                insert.addBindValue(id);
                insert.addBindValue(QStringLiteral("900"));
                insert.addBindValue(Account);
                if (buyer) {
                    insert.addBindValue(QStringLiteral("Raw buyer %1").arg(++c.saved));
                    insert.addBindValue(QStringLiteral("+49 40 123456"));
                } else {
                    insert.addBindValue(QStringLiteral("Raw address %1").arg(++c.saved));
                    insert.addBindValue(QStringLiteral("DE"));
                    insert.addBindValue(QStringLiteral("Gate 1"));
                    insert.addBindValue(QStringLiteral("20095"));
                    insert.addBindValue(QStringLiteral("Hamburg"));
                }
                insert.addBindValue(1);
                const bool ok = insert.exec();
                return db.commit() && ok;
            }) || span.fail("the insert failed");
        });
}

// --- opening the address pop-up ---------------------------------------------------------

void openAddress(benchmark::State& state, bool pg)
{
    if (skipWithoutPostgres(state, pg))
        return;
    Company& c = company(pg);
    // The customer's last generated address: the search runs through the cache.
    QSqlQuery q(c.generated->cn->database());
    q.exec(QStringLiteral("SELECT MAX(Delivery_Id) FROM Delivery_Addresses WHERE Account = '1000001' AND Delivery_Name LIKE '900 Depot%'"));
    q.next();
    const int last = q.value(0).toInt();
    for (auto _ : state) {
        auto w = std::make_unique<frmAddressLines>();
        w->setProperty("ParentForm", QVariant::fromValue(static_cast<QObject*>(&c.salesOrders)));
        if (!w->Load(Account, last))
            state.SkipWithError("the address did not open");
        w->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w->txtDeliveryName->text());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_SaveAddress_SQLite(benchmark::State& s) { save(s, false, false); }
void BM_SaveBuyer_SQLite(benchmark::State& s) { save(s, false, true); }
void BM_OpenAddress50k_SQLite(benchmark::State& s) { openAddress(s, false); }
void BM_SaveAddress_PostgreSQL(benchmark::State& s) { save(s, true, false); }
void BM_SaveBuyer_PostgreSQL(benchmark::State& s) { save(s, true, true); }
void BM_OpenAddress50k_PostgreSQL(benchmark::State& s) { openAddress(s, true); }
LDX_SIDE_BY_SIDE(BM_SaveAddress_SQLite);
LDX_SIDE_BY_SIDE(BM_SaveBuyer_SQLite);
BENCHMARK(BM_OpenAddress50k_SQLite)->Unit(benchmark::kMillisecond);
LDX_SIDE_BY_SIDE(BM_SaveAddress_PostgreSQL);
LDX_SIDE_BY_SIDE(BM_SaveBuyer_PostgreSQL);
BENCHMARK(BM_OpenAddress50k_PostgreSQL)->Unit(benchmark::kMillisecond);

LDX_HEADLINE("customer_popups.save_address.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveAddress_SQLite"); });
LDX_HEADLINE("customer_popups.save_buyer.sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveBuyer_SQLite"); });
LDX_HEADLINE("customer_popups.save_address.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveAddress_PostgreSQL"); });
LDX_HEADLINE("customer_popups.save_buyer.postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_SaveBuyer_PostgreSQL"); });
LDX_HEADLINE("customer_popups.open_address_50k.sqlite", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_OpenAddress50k_SQLite") * 1e3; });
LDX_HEADLINE("customer_popups.open_address_50k.postgresql", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_OpenAddress50k_PostgreSQL") * 1e3; });

} // namespace
