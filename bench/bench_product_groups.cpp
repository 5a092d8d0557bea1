// The Product Groups window and the stock accounts of a group on a generated
// company of 1,000 product groups with 9 stock accounts each (20 pick
// groups, picking on), side by side with bare Qt, each pair of sides in
// turns within one run (sideBySide), on SQLite and on PostgreSQL:
// - opening the window (LoadForm, shown and painted at its own size) at the
//   first open of a session and at later opens, against a bare QTableView
//   of the window's size on a model of the groups the bare side keeps in
//   memory (the window's list comes from the cache, read at the session's
//   start), with, at the first open, the statements of the keys the window
//   reads beyond the session's;
// - Save of a new group with its pick group (the checks, the transaction
//   with the pick group, the list after it), the group typed untimed before,
//   against the raw lock, highest id, the two INSERTs and commit through
//   QSqlQuery;
// - Save and Delete of one stock account row (the checks, the transaction,
//   the list and the cache after it; the delete's re-read of the row and
//   confirmation), the row typed or saved and made current untimed before,
//   against the raw INSERT, and the raw re-read of the row, DELETE and
//   commit;
// - the re-read of the whole "Product_Group_Stk_Accs" key, in ms (a save or
//   delete marks the group's cached rows, read again at the cache's next read).

#include "BenchMain.h"
#include "GeneratedCompany.h"

#include "controls/binding/DataBindingSource.h"
#include "controls/binding/ZqDropdown.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/dialogs/MessageRoutine.h"
#include "platform/grid/FlexGrid.h"
#include "products/frmProductGroupStkAccs.h"
#include "products/frmProductGroups.h"
#include "products/modProductGroupPicking.h"
#include "stock/frmPickGroups.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cstdio>
#include <memory>

namespace {

constexpr int Groups = 1000, PickGroups = 20;

std::unique_ptr<ldxbench::GeneratedCompany>& current()
{
    static std::unique_ptr<ldxbench::GeneratedCompany> company;
    return company;
}

// The pick group windows' allocation as the program wires it, with the pick
// groups window open (loaded once) and the chooser answered with the first
// pick group.
struct PickGroups_ {
    std::unique_ptr<frmPickGroups> form;
    int first = 0;
};
PickGroups_& pickGroups()
{
    static PickGroups_ p;
    return p;
}

class OpenWindowAllocation : public IPickGroupAllocation {
public:
    int SelectPickGroup() override { return pickGroups().first; }
    void MoveDetailRecord(int ProductGroup, int NewPickGroup) override
    {
        pickGroups().form->MoveDetailRecord(ProductGroup, NewPickGroup, true);
    }
    void DiscardPendingAllocations() override { pickGroups().form->DiscardPendingAllocations(); }
};

QString sql(const ldxbench::GeneratedCompany& c, const QString& oracle) { return c.cn->rewrite(oracle).statements.first(); }

int firstGroupId(const ldxbench::GeneratedCompany& c)
{
    return int(modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("SELECT MIN(Product_Group_Id) FROM KVN.Product_Groups WHERE Company = ?"), {c.company})));
}

ldxbench::GeneratedCompany& company(bool pg)
{
    auto& c = current();
    const bool isPg = c && c->target.kind == DbTarget::Kind::PostgreSQL;
    if (!c || isPg != pg) {
        pickGroups().form.reset();
        c.reset();
        GeneratorOptions options;
        options.company = QStringLiteral("960");
        options.products = 100;
        options.customers = 10;
        options.ledgerRows = 0;
        options.productGroups = Groups;
        options.pickGroups = PickGroups;
        static const bool cleanup = (qAddPostRoutine([] {
                                         pickGroups().form.reset();
                                         modProductGroupPicking::SetPickGroupAllocation({});
                                         current().reset();
                                     }),
                                     true);
        (void)cleanup;
        c = ldxbench::makeGeneratedCompany(pg, options, QStringLiteral("product_groups"));
        // The generator gives each group the stock and cost of sales accounts;
        // the other seven movement types (10 is never kept) as well.
        QSqlQuery q(c->cn->database());
        if (!q.exec(sql(*c, QStringLiteral("INSERT INTO KVN.Product_Group_Stk_Accs (Company, Product_Group_Id, "
                                           "Adjustment_Type_Id, Stock_Account) SELECT G.Company, G.Product_Group_Id, "
                                           "T.Adjustment_Type_Id, '3100000' FROM KVN.Product_Groups G, "
                                           "KVN.Stock_Adjustment_Types T WHERE G.Company = '960' AND "
                                           "T.Adjustment_Type_Id NOT IN (10, 900, 901)"))))
            std::fprintf(stderr, "%s\n", q.lastError().text().toLocal8Bit().constData());
        ldxbench::useGeneratedCompany(*c, 1);
        // After the generated company's own answerer: Yes to every question
        // (the delete confirmations), the text of any other message on the
        // error output.
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            const int buttons = r.style & 7;
            if (buttons == MessageRoutine::YesNo || buttons == MessageRoutine::YesNoCancel)
                return int(MessageRoutine::Yes);
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        pickGroups().form = std::make_unique<frmPickGroups>();
        pickGroups().form->LoadForm();
        pickGroups().first = int(modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("SELECT MIN(Pick_Group_Id) FROM KVN.Pick_Groups WHERE Company = ?"), {c->company})));
        modProductGroupPicking::SetPickGroupAllocation([] { return std::make_unique<OpenWindowAllocation>(); });
    }
    return *c;
}

// --- opening the window ---------------------------------------------------------------------

// The cache keys the window reads.
const QStringList WindowKeys = {
    QStringLiteral("Control"),           QStringLiteral("Application"),      QStringLiteral("Users"),
    QStringLiteral("Countries"),         QStringLiteral("QLA_COST_CENTRES"), QStringLiteral("QLA_TAX_TYPES"),
    QStringLiteral("QLA_NOMINAL_NAMES"), QStringLiteral("Product_Groups"),   QStringLiteral("Stock_Adjustment_Types"),
    QStringLiteral("Product_Group_Stk_Accs")};

void groupsOpen(benchmark::State& state, bool pg, bool first)
{
    ldxbench::GeneratedCompany& c = company(pg);
    QSize size;
    const std::vector<ldxbench::BareStatement> keys = ldxbench::keysLoadedBy(*c.cn, WindowKeys, [&] {
        frmProductGroups probe;
        probe.LoadForm();
        ldxbench::showPainted(probe);
        size = probe.size();
    });
    const auto groups = ldxbench::keptModel(*c.cn, ldxbench::keyStatement(*c.cn, QStringLiteral("Product_Groups")));
    // Each key's statement prepared once and kept, as the window's connection keeps it.
    ldxbench::KeptBareStatements kept(*c.cn);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (first)
                ldxbench::startOfSessionCache();
            std::unique_ptr<frmProductGroups> w;
            span.start();
            w = std::make_unique<frmProductGroups>();
            const bool loaded = w->LoadForm();
            if (loaded)
                ldxbench::showPainted(*w);
            span.stop();
            return (loaded && w->fgData->rows() - w->fgData->fixedRows() == Groups)
                   || span.fail("the window did not open with every group");
        },
        ldxbench::whole([&] {
            if (first && kept.rows(keys) < 0)
                return false;
            return groups && ldxbench::bareView(*groups, size) >= Groups;
        }));
    state.counters["keys_read"] = first ? double(keys.size()) : 0.0;
}

void BM_GroupsOpenFirst(benchmark::State& state, bool pg) { groupsOpen(state, pg, true); }
void BM_GroupsOpenLater(benchmark::State& state, bool pg) { groupsOpen(state, pg, false); }

// --- a new group with its pick group -------------------------------------------------------------

int newGroups = 0;

// The window opened on the list; null when it did not open.
std::unique_ptr<frmProductGroups> openGroups(benchmark::State& state)
{
    auto w = std::make_unique<frmProductGroups>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return nullptr;
    }
    w->show();
    return w;
}

// Add with a new group's name, account and tax codes typed.
void typeNewGroup(frmProductGroups& w, int number)
{
    w.cmdAdd_Click();
    w.txtGroup->setText(QStringLiteral("Bench group %1").arg(number));
    w.txtAccount->setText(QStringLiteral("4000000"));
    w.zqddVATType[0]->setBoundValue(QStringLiteral("01"));
    w.zqddVATType[1]->setBoundValue(QStringLiteral("03"));
    w.zqddVATType[2]->setBoundValue(QStringLiteral("04"));
}

int highestGroupId()
{
    return int(modDatabase::NullToLong(modDatabase::DBGetField(QStringLiteral("SELECT MAX(Product_Group_Id) FROM KVN.Product_Groups"))));
}

// The groups a run added (ids above `last`) deleted again with their pick
// group rows, and the pick groups window loaded afresh: every run starts
// from the generated groups.
void dropAddedGroups(ldxbench::GeneratedCompany& c, int last)
{
    c.cn->Execute(QStringLiteral("DELETE FROM KVN.Pick_Groups_Detail WHERE PRODUCT_GROUP_ID > %1").arg(last));
    c.cn->Execute(QStringLiteral("DELETE FROM KVN.Product_Groups WHERE Product_Group_Id > %1").arg(last));
    pickGroups().form = std::make_unique<frmPickGroups>();
    pickGroups().form->LoadForm();
}

// The raw lock, highest id, the two INSERTs and commit through QSqlQuery,
// prepared once as the window keeps its prepared statements.
struct RawGroupSave {
    ldxbench::GeneratedCompany& c;
    bool pg;
    QSqlDatabase db;
    QSqlQuery q, highest, ins, det;
    QString lock;
    RawGroupSave(ldxbench::GeneratedCompany& c_, bool pg_)
        : c(c_), pg(pg_), db(c_.cn->database()), q(db), highest(db), ins(db), det(db)
    {
        // LOCK cannot be a prepared statement on PostgreSQL; it goes as text.
        lock = sql(c, QStringLiteral("LOCK TABLE KVN.Product_Groups IN SHARE ROW EXCLUSIVE MODE"));
        highest.prepare(sql(c, QStringLiteral("SELECT MAX(Product_Group_Id) FROM KVN.Product_Groups")));
        ins.prepare(sql(c, QStringLiteral(
            "INSERT INTO KVN.Product_Groups (Company, Product_Group_Id, Product_Group_Name, Service, Prices_Inc_VAT, Status, "
            "Revenue_Account, Cost_Centre, VAT_Code_Internal, VAT_Code_Intra_EC, VAT_Code_Non_EC, Stock_Accounts_Id) "
            "VALUES (?, ?, ?, 0, 0, 1, '4000000', NULL, '01', '03', '04', NULL)")));
        det.prepare(sql(c, QStringLiteral(
            "INSERT INTO KVN.Pick_Groups_Detail (PRODUCT_GROUP_ID, PICK_GROUP_ID, UPDATED_BY, UPDATED_AT) VALUES (?, ?, ?, ?)")));
    }
    ~RawGroupSave()
    {
        highest.finish();
        ins.finish();
        det.finish();
    }
    // An empty text when saved, else the error.
    QString save()
    {
        ldxbench::beginWriteTransaction(db);
        if (pg && !q.exec(lock)) {
            db.rollback();
            return q.lastError().text();
        }
        if (!highest.exec() || !highest.next()) {
            db.rollback();
            return highest.lastError().text();
        }
        const int id = highest.value(0).toInt() + 1;
        highest.finish();
        ins.addBindValue(c.company);
        ins.addBindValue(id);
        ins.addBindValue(QStringLiteral("Raw group %1").arg(++newGroups));
        det.addBindValue(id);
        det.addBindValue(pickGroups().first);
        det.addBindValue(1);
        det.addBindValue(c.cn->bindValue(QDateTime::currentDateTime()));
        if (!ins.exec() || !det.exec()) {
            db.rollback();
            return ins.lastError().text() + det.lastError().text();
        }
        db.commit();
        return QString();
    }
};

// Save (cmdSave_Click), the new group typed untimed before, against the raw
// statements; each side's groups stay until the run ends.
void BM_GroupsSaveNew(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const int last = highestGroupId();
    if (auto w = openGroups(state)) {
        RawGroupSave raw(c, pg);
        const auto groupCount = [&] {
            return modDatabase::NullToLong(
                modDatabase::DBGetField(QStringLiteral("SELECT COUNT(*) FROM KVN.Product_Groups WHERE Company = ?"), {c.company}));
        };
        ldxbench::sideBySide(
            state,
            [&](ldxbench::Span& span) {
                typeNewGroup(*w, ++newGroups);
                const qint64 before = groupCount();
                span.time([&] {
                    w->cmdSave_Click();
                    return true;
                });
                return (w->mode() == frmListEdit::ViewMode && groupCount() == before + 1) || span.fail("the save failed");
            },
            [&](ldxbench::Span& span) {
                QString error;
                span.time([&] {
                    error = raw.save();
                    return true;
                });
                return error.isEmpty() || span.fail(error.toStdString());
            });
    }
    dropAddedGroups(c, last);
}

// --- the stock accounts of a group -----------------------------------------------------------------

// The stock accounts window on the company's first group, without its
// warehouse transfer (40) row, which the runs add and delete.
struct StockAccounts {
    QWidget opener;
    std::unique_ptr<frmProductGroupStkAccs> w;
    int group = 0;
    explicit StockAccounts(ldxbench::GeneratedCompany& c)
    {
        group = firstGroupId(c);
        c.cn->Execute(QStringLiteral("DELETE FROM KVN.Product_Group_Stk_Accs WHERE Product_Group_Id = %1 AND Adjustment_Type_Id = 40")
                          .arg(group));
        w = std::make_unique<frmProductGroupStkAccs>();
        w->setParentForm(&opener);
        w->setBlnEnquiry(false);
        w->setLockType(ado::adLockBatchOptimistic);
        w->Load(group, QStringLiteral("Group 1"));
        w->show();
    }
    // The group's warehouse transfer rows in the database.
    int stored() const
    {
        return int(modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("SELECT COUNT(*) FROM KVN.Product_Group_Stk_Accs WHERE Product_Group_Id = ? AND Adjustment_Type_Id = 40"),
            {group})));
    }
    // Add with the warehouse transfer account on the screen.
    void typeNew()
    {
        w->cmdAdd_Click();
        w->zqddTypes->setBoundValue(40);
        w->txtAccount->setText(QStringLiteral("3100000"));
    }
    // Save as the button does it (the checks, the transaction, the list and the cache after it).
    void save() { w->cmdSave_Click(); }
    // The benchmark's own check of a save, outside the clock.
    bool saved() const { return w->mode() == frmListEdit::ViewMode && stored() == 1; }
    bool add()
    {
        typeNew();
        save();
        return saved();
    }
    // The warehouse transfer row made current, as a click on it does, and
    // the window's pending events (the paint after the save) done.
    bool selectRow()
    {
        const int r = w->fgData->findRow(QStringLiteral("40"), w->fgData->fixedRows(),
                                         w->fgData->colIndex(QStringLiteral("Adjustment_Type_Id")), true);
        if (r < w->fgData->fixedRows())
            return false;
        w->fgData->setRow(r);
        QApplication::processEvents();
        return true;
    }
    // Delete as the button does it (the re-read, the confirmation, the
    // transaction, the list after it); the check of the row follows untimed.
    void clickDelete() { w->cmdDelete_Click(); }
    bool removed() const { return stored() == 0; }
    bool remove()
    {
        if (!selectRow())
            return false;
        clickDelete();
        return removed();
    }
};

// The raw INSERT, and the raw re-read of the row, DELETE and commit,
// through QSqlQuery, prepared once as the window keeps its prepared statements.
struct RawStockAccount {
    QSqlDatabase db;
    QSqlQuery ins, del, row;
    QString company;
    int group = 0;
    RawStockAccount(ldxbench::GeneratedCompany& c, int group_)
        : db(c.cn->database()), ins(db), del(db), row(db), company(c.company), group(group_)
    {
        ins.prepare(sql(c, QStringLiteral("INSERT INTO KVN.Product_Group_Stk_Accs (Company, Product_Group_Id, "
                                          "Adjustment_Type_Id, Stock_Account) VALUES (?, ?, 40, '3100000')")));
        del.prepare(sql(c, QStringLiteral("DELETE FROM KVN.Product_Group_Stk_Accs WHERE Company = ? AND "
                                          "Product_Group_Id = ? AND Adjustment_Type_Id = 40")));
        row.prepare(sql(c, QStringLiteral("SELECT Company, Product_Group_Id, Adjustment_Type_Id, Stock_Account FROM "
                                          "KVN.Product_Group_Stk_Accs WHERE Company = ? AND Product_Group_Id = ? "
                                          "AND Adjustment_Type_Id = 40")));
    }
    void bind(QSqlQuery& q)
    {
        q.addBindValue(company);
        q.addBindValue(group);
    }
    bool run(QSqlQuery& q)
    {
        ldxbench::beginWriteTransaction(db);
        bind(q);
        const bool ok = q.exec() && q.numRowsAffected() == 1;
        db.commit();
        return ok;
    }
    bool insert() { return run(ins); }
    bool remove()
    {
        bind(row);
        if (!row.exec() || !row.next())
            return false;
        row.finish();
        return run(del);
    }
};

// Save (the row typed untimed before) against the raw INSERT and commit,
// the raw row deleted again untimed after; Delete (the row saved through
// the window and made current untimed before) against the raw re-read of
// the row, DELETE and commit, the raw row inserted untimed before.
void stockAccount(benchmark::State& state, bool pg, bool saving)
{
    ldxbench::GeneratedCompany& c = company(pg);
    StockAccounts s(c);
    RawStockAccount raw(c, s.group);
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            if (saving) {
                s.typeNew();
                span.time([&] {
                    s.save();
                    return true;
                });
                return (s.saved() && s.remove()) || span.fail("the save failed");
            }
            if (!s.add() || !s.selectRow())
                return span.fail("the row was not saved for the delete");
            span.time([&] {
                s.clickDelete();
                return true;
            });
            return s.removed() || span.fail("the delete failed");
        },
        [&](ldxbench::Span& span) {
            if (saving) {
                const bool inserted = span.time([&] { return raw.insert(); });
                return (inserted && raw.remove()) || span.fail("the raw insert failed");
            }
            if (!raw.insert())
                return span.fail("the raw insert failed");
            return span.time([&] { return raw.remove(); }) || span.fail("the raw delete failed");
        });
}

void BM_StockAccountSave(benchmark::State& state, bool pg) { stockAccount(state, pg, true); }
void BM_StockAccountDelete(benchmark::State& state, bool pg) { stockAccount(state, pg, false); }

// The cache key the window reads again after a save or a delete: 1,000 groups x 9 types.
void BM_StockAccountsReread(benchmark::State& state, bool pg)
{
    company(pg);
    for (auto _ : state) {
        ado::RecordsetPtr rs = modGetRS::GetRS(QStringLiteral("Product_Group_Stk_Accs"), true);
        if (!rs || rs->RecordCount() < Groups * 9 - 1) {
            state.SkipWithError("the key did not give every row");
            break;
        }
    }
}

// SQLite first, then PostgreSQL: each back end's company is generated once.
LDX_SIDE_BY_SIDE_CAPTURE(BM_GroupsOpenFirst, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_GroupsOpenLater, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_GroupsSaveNew, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockAccountSave, sqlite, false);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockAccountDelete, sqlite, false);
BENCHMARK_CAPTURE(BM_StockAccountsReread, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(0.3);
LDX_SIDE_BY_SIDE_CAPTURE(BM_GroupsOpenFirst, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_GroupsOpenLater, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_GroupsSaveNew, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockAccountSave, postgresql, true);
LDX_SIDE_BY_SIDE_CAPTURE(BM_StockAccountDelete, postgresql, true);
BENCHMARK_CAPTURE(BM_StockAccountsReread, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(0.3);

// The first open of a session under the old name; the later opens beside it.
LDX_HEADLINE("product_groups.open_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_GroupsOpenFirst/sqlite"); });
LDX_HEADLINE("product_groups.open_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_GroupsOpenFirst/postgresql"); });
LDX_HEADLINE("product_groups.open_later_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_GroupsOpenLater/sqlite"); });
LDX_HEADLINE("product_groups.open_later_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_GroupsOpenLater/postgresql"); });
LDX_HEADLINE("product_groups.save_new_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_GroupsSaveNew/sqlite"); });
LDX_HEADLINE("product_groups.save_new_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_GroupsSaveNew/postgresql"); });
// The Save button's median, the program side of save_new.
LDX_HEADLINE("product_groups.save_button_sqlite", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_GroupsSaveNew/sqlite", 0); });
LDX_HEADLINE("product_groups.save_button_postgresql", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_GroupsSaveNew/postgresql", 0); });
LDX_HEADLINE("product_group_stock_accounts.save_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockAccountSave/sqlite"); });
LDX_HEADLINE("product_group_stock_accounts.save_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockAccountSave/postgresql"); });
LDX_HEADLINE("product_group_stock_accounts.delete_sqlite", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockAccountDelete/sqlite"); });
LDX_HEADLINE("product_group_stock_accounts.delete_postgresql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_StockAccountDelete/postgresql"); });
// The clicks' medians, the program sides of save and delete.
LDX_HEADLINE("product_group_stock_accounts.save_click_sqlite", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_StockAccountSave/sqlite", 0); });
LDX_HEADLINE("product_group_stock_accounts.save_click_postgresql", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_StockAccountSave/postgresql", 0); });
LDX_HEADLINE("product_group_stock_accounts.delete_click_sqlite", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_StockAccountDelete/sqlite", 0); });
LDX_HEADLINE("product_group_stock_accounts.delete_click_postgresql", "ms",
             [](const ldxbench::Results& r) { return r.sideMs("BM_StockAccountDelete/postgresql", 0); });
LDX_HEADLINE("product_group_stock_accounts.cache_reread_sqlite", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_StockAccountsReread/sqlite") * 1000.0; });
LDX_HEADLINE("product_group_stock_accounts.cache_reread_postgresql", "ms",
             [](const ldxbench::Results& r) { return r.seconds("BM_StockAccountsReread/postgresql") * 1000.0; });

} // namespace
