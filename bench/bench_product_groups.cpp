// The Product Groups window and the stock accounts of a group on a generated
// company of 1,000 product groups with 9 stock accounts each (20 pick
// groups, picking on), side by side with bare Qt in one run, on SQLite and
// on PostgreSQL:
// - opening the window to its first painted page (its list's cache key read
//   again, the other keys it reads warm) against a QTableView on a
//   QSqlQueryModel of the cache's SQL with every row fetched;
// - saving a new group with its pick group (SaveProductGroup: the checks and
//   the transaction with the pick group) against the raw lock, highest id,
//   the two INSERTs and commit through QSqlQuery, timed in turns in one
//   run; the whole Save button (the save and the list after it: view mode,
//   the position) in ms;
// - saving and deleting one stock account row (the save's checks,
//   transaction and row; the delete's re-read of the row, confirmation and
//   transaction) against the raw INSERT / DELETE and commit (the delete
//   after the same re-read of the row); the whole Save and Delete clicks
//   (with the list's position and the switch back to view mode after the
//   write) in ms; the re-read of the whole "Product_Group_Stk_Accs" key,
//   in ms (a save or delete marks the group's cached rows, read again at
//   the cache's next read).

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
const QSize WindowSize(1400, 700);
// The cache keys the window reads besides its list (warm while it opens).
const char* const OtherKeys[] = {"Control",           "Application",           "Users",
                                 "Countries",         "QLA_COST_CENTRES",      "QLA_TAX_TYPES",
                                 "QLA_NOMINAL_NAMES", "Stock_Adjustment_Types", "Product_Group_Stk_Accs"};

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

void warmOtherKeys()
{
    modGetRS::ClearRecordsetCache();
    for (const char* key : OtherKeys)
        modGetRS::GetRS(QLatin1String(key));
}

void BM_GroupsOpen(benchmark::State& state, bool pg)
{
    company(pg);
    for (auto _ : state) {
        state.PauseTiming();
        warmOtherKeys();
        state.ResumeTiming();
        auto w = std::make_unique<frmProductGroups>();
        if (!w->LoadForm() || w->fgData->rows() - w->fgData->fixedRows() != Groups) {
            state.SkipWithError("the window did not open with every group");
            break;
        }
        w->resize(WindowSize);
        w->show();
        benchmark::DoNotOptimize(w->grab());
    }
}

void BM_GroupsOpenBare(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const QString text = sql(c, modDatabase::ConvertSQL(modGetRS::StatementForKey(QStringLiteral("Product_Groups"))));
    for (auto _ : state) {
        QTableView view;
        view.resize(WindowSize);
        QSqlQueryModel model;
        model.setQuery(text, c.cn->database());
        while (model.canFetchMore())
            model.fetchMore();
        if (model.rowCount() < Groups) {
            state.SkipWithError("the bare query did not give every group");
            break;
        }
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}

// --- a new group with its pick group -------------------------------------------------------------

int newGroups = 0;

// The window with the Save button's steps after a successful save at hand.
class GroupsWindow : public frmProductGroups {
public:
    using frmProductGroups::AfterSave;
};

// The window opened on the list, the other keys warm; null when it did not open.
std::unique_ptr<GroupsWindow> openGroups(benchmark::State& state)
{
    warmOtherKeys();
    auto w = std::make_unique<GroupsWindow>();
    if (!w->LoadForm()) {
        state.SkipWithError("the window did not open");
        return nullptr;
    }
    w->resize(WindowSize);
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

// New groups saved one after another in the window: `timed` on the clock
// (true when saved), `after` off it.
template <class Timed, class After>
void saveNewGroups(benchmark::State& state, bool pg, Timed timed, After after)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const int last = highestGroupId();
    if (auto w = openGroups(state)) {
        for (auto _ : state) {
            state.PauseTiming();
            typeNewGroup(*w, ++newGroups);
            state.ResumeTiming();
            const bool saved = timed(*w);
            state.PauseTiming();
            if (!saved) {
                state.SkipWithError("the save failed");
                break;
            }
            after(*w);
            state.ResumeTiming();
        }
    }
    dropAddedGroups(c, last);
}

// The whole Save button: the save and the list after it.
void BM_GroupsSaveButton(benchmark::State& state, bool pg)
{
    saveNewGroups(
        state, pg,
        [](GroupsWindow& w) {
            w.cmdSave_Click();
            return w.mode() == frmListEdit::ViewMode;
        },
        [](GroupsWindow&) {});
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

// SaveProductGroup (way 0) against the raw statements (way 1), timed in
// turns in one run, each right after the same untimed step (Add with the
// new group typed): after the window's save the Save button's steps after
// it, after the raw statements the Add dropped, so that both ways meet the
// process in the same state. The window's work between two saves leaves
// the caches cold, which makes the same statements slower than in a tight
// loop (BM_GroupsSaveRawLoop).
void BM_GroupsSaveNewPaired(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const int last = highestGroupId();
    if (auto w = openGroups(state)) {
        RawGroupSave raw(c, pg);
        QString error;
        ldxbench::Paired paired;
        for (auto _ : state) {
            const bool ok = paired.iteration(state, [&](int way) {
                typeNewGroup(*w, ++newGroups);
                if (way == 1) {
                    const bool saved = paired.time(1, [&] {
                        error = raw.save();
                        return error.isEmpty();
                    });
                    w->cmdCancel_Click();
                    return saved;
                }
                const bool saved = paired.time(0, [&] { return w->SaveProductGroup(); });
                if (saved)
                    w->AfterSave();
                return saved;
            });
            if (!ok) {
                state.SkipWithError(error.isEmpty() ? "the save failed" : error.toStdString().c_str());
                break;
            }
        }
        paired.finish(state);
    }
    dropAddedGroups(c, last);
}

// The same raw statements in a tight loop (no ratio: the figure beside
// the paired run shows what the warm caches give).
void BM_GroupsSaveRawLoop(benchmark::State& state, bool pg)
{
    ldxbench::GeneratedCompany& c = company(pg);
    const int last = highestGroupId();
    {
        RawGroupSave raw(c, pg);
        for (auto _ : state) {
            const QString error = raw.save();
            if (!error.isEmpty()) {
                state.SkipWithError(error.toStdString().c_str());
                break;
            }
        }
    }
    dropAddedGroups(c, last);
}

// --- the stock accounts of a group -----------------------------------------------------------------

// The window with the steps of its buttons after the write reachable, so
// that the write alone can be timed.
class StockAccountsWindow : public frmProductGroupStkAccs {
public:
    using frmProductGroupStkAccs::AfterDelete;
    using frmProductGroupStkAccs::AfterSave;
};

// The stock accounts window on the company's first group, without its
// warehouse transfer (40) row, which the runs add and delete.
struct StockAccounts {
    QWidget opener;
    std::unique_ptr<StockAccountsWindow> w;
    int group = 0;
    explicit StockAccounts(ldxbench::GeneratedCompany& c)
    {
        group = firstGroupId(c);
        c.cn->Execute(QStringLiteral("DELETE FROM KVN.Product_Group_Stk_Accs WHERE Product_Group_Id = %1 AND Adjustment_Type_Id = 40")
                          .arg(group));
        warmOtherKeys();
        w = std::make_unique<StockAccountsWindow>();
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
    // The row's save (the checks, the transaction) and the rest of the click.
    bool saveRow() { return w->SaveStockAccount(); }
    void afterSave() { w->AfterSave(); }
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
    // Delete as the button does it; the check of the row follows outside the clock.
    void clickDelete() { w->cmdDelete_Click(); }
    // The row's delete (the re-read, the confirmation, the transaction) and the rest of the click.
    bool deleteRow() { return w->DeleteRecord(); }
    void afterDelete() { w->AfterDelete(); }
    bool removed() const { return stored() == 0; }
    bool remove()
    {
        if (!selectRow())
            return false;
        clickDelete();
        return removed();
    }
};

// One timed step per iteration between the window's untimed steps: before
// it a new row typed (saving) or a row saved through the window and made
// current (deleting); after it the rest, untimed, whose false ends the run.
template <class Timed, class After>
void stockAccountRuns(benchmark::State& state, StockAccounts& s, bool saving, Timed timed, After after)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (saving) {
            s.typeNew();
        } else if (!s.add() || !s.selectRow()) {
            state.SkipWithError("the save failed");
            break;
        }
        state.ResumeTiming();
        const bool ok = timed();
        state.PauseTiming();
        if (!after(ok)) {
            state.SkipWithError(saving ? "the save failed" : "the delete failed");
            break;
        }
        state.ResumeTiming();
    }
}

// The row's save for the ratio: what the Save button does up to the commit.
void BM_StockAccountSave(benchmark::State& state, bool pg)
{
    StockAccounts s(company(pg));
    stockAccountRuns(state, s, true, [&] { return s.saveRow(); }, [&](bool ok) {
        s.afterSave();
        return ok && s.saved() && s.remove();
    });
}

// The whole Save click, in ms.
void BM_StockAccountSaveClick(benchmark::State& state, bool pg)
{
    StockAccounts s(company(pg));
    stockAccountRuns(state, s, true, [&] {
        s.save();
        return true;
    }, [&](bool) { return s.saved() && s.remove(); });
}

// The row's delete for the ratio: what the Delete button does up to the commit.
void BM_StockAccountDelete(benchmark::State& state, bool pg)
{
    StockAccounts s(company(pg));
    stockAccountRuns(state, s, false, [&] { return s.deleteRow(); }, [&](bool ok) {
        s.afterDelete();
        return ok && s.removed();
    });
}

// The whole Delete click, in ms.
void BM_StockAccountDeleteClick(benchmark::State& state, bool pg)
{
    StockAccounts s(company(pg));
    stockAccountRuns(state, s, false, [&] {
        s.clickDelete();
        return true;
    }, [&](bool) { return s.removed(); });
}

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

// The bare side of the ratios: the raw INSERT or DELETE and commit, each
// timed at the point of the window's own run, right after the same
// untimed steps of the window (Add with the entries typed; a row saved
// through the window and made current) and followed by the same steps
// (the list read again, the row deleted through the window), so that both
// sides meet the process in the same state. The window's work between two
// writes leaves the caches cold, which makes the same statements several
// times slower than in a tight loop (BM_StockAccountRawLoop).
void BM_StockAccountRaw(benchmark::State& state, bool pg, bool insertTimed)
{
    ldxbench::GeneratedCompany& c = company(pg);
    StockAccounts s(c);
    RawStockAccount raw(c, s.group);
    // Afterwards the Add dropped (saving) and the list read again.
    if (insertTimed)
        stockAccountRuns(state, s, true, [&] { return raw.insert(); }, [&](bool ok) {
            s.w->cmdCancel_Click();
            return ok && s.remove();
        });
    else
        stockAccountRuns(state, s, false, [&] { return raw.remove(); }, [&](bool ok) {
            s.w->cmdCancel_Click();
            return ok && s.removed();
        });
}

// The same raw statements in a tight loop, the other half untimed (no
// ratio: the figure beside BM_StockAccountRaw shows what the warm caches give).
void BM_StockAccountRawLoop(benchmark::State& state, bool pg, bool insertTimed)
{
    ldxbench::GeneratedCompany& c = company(pg);
    RawStockAccount raw(c, firstGroupId(c));
    raw.run(raw.del);
    for (auto _ : state) {
        if (!insertTimed)
            state.PauseTiming();
        const bool inserted = raw.insert();
        if (insertTimed)
            state.PauseTiming();
        else
            state.ResumeTiming();
        const bool deleted = raw.remove();
        if (insertTimed)
            state.ResumeTiming();
        if (!inserted || !deleted) {
            state.SkipWithError("the raw statement failed");
            break;
        }
    }
}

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
BENCHMARK_CAPTURE(BM_GroupsOpen, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_GroupsOpenBare, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_GroupsSaveNewPaired, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3000);
BENCHMARK_CAPTURE(BM_GroupsSaveRawLoop, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_GroupsSaveButton, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountSave, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountDelete, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountSaveClick, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountDeleteClick, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRaw, insert_sqlite, false, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRaw, delete_sqlite, false, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRawLoop, insert_sqlite, false, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRawLoop, delete_sqlite, false, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountsReread, sqlite, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_GroupsOpen, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_GroupsOpenBare, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_GroupsSaveNewPaired, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2000);
BENCHMARK_CAPTURE(BM_GroupsSaveRawLoop, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_GroupsSaveButton, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountSave, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountDelete, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountSaveClick, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountDeleteClick, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRaw, insert_postgresql, true, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRaw, delete_postgresql, true, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRawLoop, insert_postgresql, true, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountRawLoop, delete_postgresql, true, false)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_StockAccountsReread, postgresql, true)->Unit(benchmark::kMillisecond)->MinTime(1.0);

LDX_HEADLINE("product_groups.open_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_GroupsOpen/sqlite/min_time:2.000", "BM_GroupsOpenBare/sqlite/min_time:2.000");
});
LDX_HEADLINE("product_groups.open_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_GroupsOpen/postgresql/min_time:2.000", "BM_GroupsOpenBare/postgresql/min_time:2.000");
});
// Median over median of the paired runs (the counters give the means' ratio too).
LDX_HEADLINE("product_groups.save_new_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_GroupsSaveNewPaired/sqlite/iterations:3000/manual_time", "ratio");
});
LDX_HEADLINE("product_groups.save_new_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.counter("BM_GroupsSaveNewPaired/postgresql/iterations:2000/manual_time", "ratio");
});
LDX_HEADLINE("product_groups.save_button_sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_GroupsSaveButton/sqlite/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_groups.save_button_postgresql", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_GroupsSaveButton/postgresql/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_group_stock_accounts.save_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_StockAccountSave/sqlite/min_time:1.000", "BM_StockAccountRaw/insert_sqlite/min_time:1.000");
});
LDX_HEADLINE("product_group_stock_accounts.save_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_StockAccountSave/postgresql/min_time:1.000", "BM_StockAccountRaw/insert_postgresql/min_time:1.000");
});
LDX_HEADLINE("product_group_stock_accounts.delete_sqlite", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_StockAccountDelete/sqlite/min_time:1.000", "BM_StockAccountRaw/delete_sqlite/min_time:1.000");
});
LDX_HEADLINE("product_group_stock_accounts.delete_postgresql", "ratio", [](const ldxbench::Results& r) {
    return r.ratio("BM_StockAccountDelete/postgresql/min_time:1.000", "BM_StockAccountRaw/delete_postgresql/min_time:1.000");
});
LDX_HEADLINE("product_group_stock_accounts.save_click_sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountSaveClick/sqlite/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_group_stock_accounts.save_click_postgresql", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountSaveClick/postgresql/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_group_stock_accounts.delete_click_sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountDeleteClick/sqlite/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_group_stock_accounts.delete_click_postgresql", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountDeleteClick/postgresql/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_group_stock_accounts.cache_reread_sqlite", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountsReread/sqlite/min_time:1.000") * 1000.0;
});
LDX_HEADLINE("product_group_stock_accounts.cache_reread_postgresql", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_StockAccountsReread/postgresql/min_time:1.000") * 1000.0;
});

} // namespace
