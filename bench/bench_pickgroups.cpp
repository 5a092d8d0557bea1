// The pick groups window for a company of 500 product groups in 50 pick
// groups: opening it (outline built, sized to a client area of the main
// window and painted) against a bare QTreeView as tall, filled with the same
// rows from the same cached reads, and moving
// 200 product groups (the allocations batch in one transaction) against the
// same UPDATE statements sent raw through QtSql.

#include "BenchMain.h"

#include "DataGenerator.h"
#include "SchemaBuilder.h"

#include "core/modAppPublic.h"
#include "core/modCacheLookup.h"
#include "core/modDatabase.h"
#include "core/modGetRS.h"
#include "core/modSession.h"
#include "core/modTrace.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionsFile.h"
#include "platform/dialogs/MessageRoutine.h"
#include "services/clsLanguage.h"
#include "services/clsPublic.h"
#include "services/modDatabase.h"
#include "services/modSharedInstances.h"
#include "stock/frmPickGroups.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QMdiArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

constexpr int ProductGroups = 500, PickGroups = 50, Moved = 200;
const QString Company = QStringLiteral("900");

struct Session {
    QTemporaryDir dir;
    std::unique_ptr<ado::Connection> cn;
    std::unique_ptr<clsPublic> pub;
    int firstGroup = 0, firstPick = 0;

    Session()
    {
        MessageRoutine::setAnswerer([](const MessageRoutine::Request& r) {
            std::fprintf(stderr, "%s\n", r.prompt.toLocal8Bit().constData());
            return int(MessageRoutine::OK);
        });
        ado::DataSource source;
        source.alias = QStringLiteral("BENCHPG");
        source.driver = QStringLiteral("sqlite");
        source.path = dir.path() + QStringLiteral("/bench.db");
        QFile(source.path).open(QIODevice::WriteOnly);
        const QString file = dir.path() + QStringLiteral("/connections.ini");
        ado::ConnectionsFile::registerAlias(source, file);
        qputenv("LDX_CONNECTIONS_FILE", QFile::encodeName(file));
        qputenv("LDX_LOGIN_FILE", QFile::encodeName(dir.path() + QStringLiteral("/no-login.ini")));
        qputenv("LDX_REGISTRY_DIR", QFile::encodeName(dir.path()));
        modDatabase::OpenConnection(cn, QStringLiteral("Provider=MSDAORA;Data Source=BENCHPG;"));
        SchemaBuilder::createSchema(*cn);
        SchemaBuilder::loadDemo(*cn);
        GeneratorOptions o;
        o.company = Company;
        o.products = 1;
        o.customers = 0;
        o.ledgerRows = 0;
        o.warehouses = 1;
        o.productGroups = ProductGroups;
        o.pickGroups = PickGroups;
        DataGenerator::generate(*cn, o);
        modDatabase::SetSharedConnection(cn.get());
        modGetRS::SetGetRSCompany(Company);
        GetSharedLanguage()->LanguageInitialise(0, QString());
        modTrace::SetTraceFilePath(QString());
        pub = std::make_unique<clsPublic>();

        // The company's first user as the administrator; the users' cache needs its chapters.
        ado::RecordsetPtr users = modCacheLookup::Rows(QStringLiteral("Users"));
        users->setFilter(QStringLiteral("Company = '") + Company + u'\'');
        modSession::SetSessionUserRow(users);
        ado::RecordsetPtr types = modGetRS::GetRS(QStringLiteral("User_Types"));
        types->setFilter(QStringLiteral("User_Type_Id = 1"));
        modSession::SetSessionUserTypeRow(types);
        firstGroup = modDatabase::NullToLong(modDatabase::DBGetField(
            QStringLiteral("Select Min(Product_Group_Id) From KVN.Product_Groups Where Company = '900'")));
        firstPick = modDatabase::NullToLong(
            modDatabase::DBGetField(QStringLiteral("Select Min(PICK_GROUP_ID) From KVN.Pick_Groups Where Company = '900'")));
    }
};

Session& session()
{
    static Session s;
    return s;
}

// The main window's client area the window sizes itself to (at most its
// height), as tall as the bare view below.
constexpr int AreaHeight = 600;

void BM_PickGroupsOpen(benchmark::State& state)
{
    session();
    QMdiArea area;
    area.resize(1000, AreaHeight);
    area.viewport()->resize(1000, AreaHeight);
    modAppPublic::SetMdiArea(&area);
    for (auto _ : state) {
        frmPickGroups form;
        form.LoadForm();
        if (form.height() > AreaHeight) {
            state.SkipWithError("the window is taller than the client area");
            break;
        }
        benchmark::DoNotOptimize(form.grab());
    }
    modAppPublic::SetMdiArea(nullptr);
}
BENCHMARK(BM_PickGroupsOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same reads: the cached recordsets, the names by product group id.
void BM_BareTreeViewOpen(benchmark::State& state)
{
    session();
    for (auto _ : state) {
        ado::RecordsetPtr picks = modGetRS::GetRS(QStringLiteral("Pick_Groups"));
        picks->setSort(QStringLiteral("PICK_GROUP_NAME"));
        ado::RecordsetPtr detail = modGetRS::GetRS(QStringLiteral("Pick_Groups_Detail"));
        ado::RecordsetPtr groups = modGetRS::GetRS(QStringLiteral("PRODUCT_GROUPS"));
        groups->setSort(QStringLiteral("PRODUCT_GROUP_NAME"));
        QHash<int, QString> names;
        for (groups->MoveFirst(); !groups->Eof(); groups->MoveNext())
            names.insert(modDatabase::NullToLong(groups->Fields(QStringLiteral("PRODUCT_GROUP_ID")).Value()),
                         modDatabase::NullToString(groups->Fields(QStringLiteral("PRODUCT_GROUP_NAME")).Value()));
        QSet<int> allocated;
        QHash<int, QList<int>> byPickGroup;
        for (detail->MoveFirst(); !detail->Eof(); detail->MoveNext()) {
            const int id = modDatabase::NullToLong(detail->Fields(QStringLiteral("PRODUCT_GROUP_ID")).Value());
            allocated.insert(id);
            byPickGroup[modDatabase::NullToLong(detail->Fields(QStringLiteral("PICK_GROUP_ID")).Value())].append(id);
        }
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({QStringLiteral("Pick Group"), QStringLiteral("Product Group")});
        auto* unassigned = new QStandardItem(QStringLiteral("Unassigned Product Groups"));
        model.appendRow({unassigned, new QStandardItem});
        for (groups->MoveFirst(); !groups->Eof(); groups->MoveNext()) {
            const int id = modDatabase::NullToLong(groups->Fields(QStringLiteral("PRODUCT_GROUP_ID")).Value());
            if (!allocated.contains(id))
                unassigned->appendRow({new QStandardItem, new QStandardItem(names.value(id))});
        }
        for (picks->MoveFirst(); !picks->Eof(); picks->MoveNext()) {
            auto* heading =
                new QStandardItem(modDatabase::NullToString(picks->Fields(QStringLiteral("PICK_GROUP_NAME")).Value()));
            model.appendRow({heading, new QStandardItem});
            for (int id : byPickGroup.value(modDatabase::NullToLong(picks->Fields(QStringLiteral("PICK_GROUP_ID")).Value())))
                heading->appendRow({new QStandardItem, new QStandardItem(names.value(id))});
        }
        QTreeView view;
        view.setModel(&model);
        view.expandAll();
        view.resize(530, AreaHeight);
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_BareTreeViewOpen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Product groups 0, 1, ... of the company not among the unassigned ones,
// moved alternately to the first and the second pick group.
QList<int> movedGroups()
{
    QList<int> ids;
    for (int g = 0; ids.size() < Moved; ++g)
        if (g % 10 != 9)
            ids << session().firstGroup + g;
    return ids;
}

void BM_PickGroupsMove200(benchmark::State& state)
{
    Session& s = session();
    frmPickGroups form;
    form.LoadForm();
    const QList<int> ids = movedGroups();
    int round = 0;
    for (auto _ : state) {
        const int target = s.firstPick + (round++ % 2);
        for (int id : ids)
            form.MoveDetailRecord(id, target, false);
        s.cn->BeginTrans();
        ado::RecordsetPtr detail = modGetRS::GetRS(QStringLiteral("Pick_Groups_Detail"));
        detail->UpdateBatch(ado::adAffectAll);
        s.cn->CommitTrans();
    }
}
BENCHMARK(BM_PickGroupsMove200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RawQtSqlMove200(benchmark::State& state)
{
    Session& s = session();
    const QList<int> ids = movedGroups();
    QSqlDatabase db = s.cn->database();
    int round = 0;
    for (auto _ : state) {
        const int target = s.firstPick + 10 + (round++ % 2);
        ldxbench::beginWriteTransaction(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Pick_Groups_Detail SET PICK_GROUP_ID = ?, UPDATED_BY = ?, UPDATED_AT = ? "
                                 "WHERE PRODUCT_GROUP_ID = ?"));
        const QDateTime now = QDateTime::currentDateTime();
        for (int id : ids) {
            q.addBindValue(target);
            q.addBindValue(1);
            q.addBindValue(now);
            q.addBindValue(id);
            if (!q.exec())
                state.SkipWithError(q.lastError().text().toStdString().c_str());
        }
        db.commit();
    }
}
BENCHMARK(BM_RawQtSqlMove200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

LDX_HEADLINE("pickgroups.open_vs_bare_treeview", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_PickGroupsOpen/min_time:1.000") / r.seconds("BM_BareTreeViewOpen/min_time:1.000");
});
LDX_HEADLINE("pickgroups.move200_vs_raw_qtsql", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_PickGroupsMove200/min_time:1.000") / r.seconds("BM_RawQtSqlMove200/min_time:1.000");
});
LDX_HEADLINE("pickgroups.open_ms", "ms", [](const ldxbench::Results& r) {
    return r.seconds("BM_PickGroupsOpen/min_time:1.000") * 1000.0;
});

} // namespace
