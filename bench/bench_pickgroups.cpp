// The pick groups window for a company of 500 product groups in 50 pick
// groups, each pair of sides in turns within one run (sideBySide):
// - opening it as the menu does (modAppPublic::ShowForm: loaded, sized to
//   the client area of a main window of the program's size, shown as a sub
//   window and painted) against a bare QTreeView filled with the same rows
//   from the same cached reads, shown as a sub window of the same size and
//   painted;
// - Move of 200 selected product groups, from OK in the pick group chooser
//   to the end of the click (the allocations batch in one transaction, the
//   outline built again), against the same UPDATE statements sent raw
//   through QtSql in one transaction (on 200 other groups) and a bare tree
//   model of the outline filled again from the same cached reads.

#include "BenchMain.h"
#include "BenchMainWindow.h"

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
#include "stock/frmPickGroupSelect.h"
#include "stock/frmPickGroups.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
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

        // The company's first user as the administrator, with the right to move
        // product groups; the users' cache needs its chapters.
        cn->Execute(QStringLiteral("UPDATE KVN.Users SET MAINTAIN_PICK_GRPS = 1 WHERE Company = '900'"));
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

// The bare side's tree: the same cached reads, the names by product group id.
void fillBareTree(QStandardItemModel& model)
{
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
    model.setHorizontalHeaderLabels({QStringLiteral("Pick Group"), QStringLiteral("Product Group")});
    auto* unassigned = new QStandardItem(QStringLiteral("Unassigned Product Groups"));
    model.appendRow({unassigned, new QStandardItem});
    for (groups->MoveFirst(); !groups->Eof(); groups->MoveNext()) {
        const int id = modDatabase::NullToLong(groups->Fields(QStringLiteral("PRODUCT_GROUP_ID")).Value());
        if (!allocated.contains(id))
            unassigned->appendRow({new QStandardItem, new QStandardItem(names.value(id))});
    }
    for (picks->MoveFirst(); !picks->Eof(); picks->MoveNext()) {
        auto* heading = new QStandardItem(modDatabase::NullToString(picks->Fields(QStringLiteral("PICK_GROUP_NAME")).Value()));
        model.appendRow({heading, new QStandardItem});
        for (int id : byPickGroup.value(modDatabase::NullToLong(picks->Fields(QStringLiteral("PICK_GROUP_ID")).Value())))
            heading->appendRow({new QStandardItem, new QStandardItem(names.value(id))});
    }
}

void BM_PickGroupsOpen(benchmark::State& state)
{
    session();
    ldxbench::MainWindow main;
    QSize size;
    {
        auto* probe = new frmPickGroups;
        modAppPublic::ShowForm(probe);
        ldxbench::showPainted(*probe->parentWidget());
        size = probe->parentWidget()->size();
        delete probe->parentWidget();
    }
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            auto* form = new frmPickGroups;
            span.start();
            modAppPublic::ShowForm(form);
            QWidget* sub = form->parentWidget();
            if (sub)
                ldxbench::showPainted(*sub);
            span.stop();
            const bool shown = sub && form->isVisible() && sub->height() <= main.area->viewport()->height();
            if (sub)
                delete sub; // and the window in it
            else
                delete form;
            return shown || span.fail("the window was not shown in the client area");
        },
        ldxbench::whole([&] {
            auto* view = new QTreeView;
            auto* model = new QStandardItemModel(view);
            fillBareTree(*model);
            view->setModel(model);
            view->expandAll();
            QMdiSubWindow* sub = main.area->addSubWindow(view);
            sub->resize(size);
            ldxbench::showPainted(*sub);
            delete sub;
            return true;
        }));
    state.counters["height"] = size.height();
}
LDX_SIDE_BY_SIDE(BM_PickGroupsOpen);

// Product groups 0, 1, ... of the company not among the unassigned ones,
// moved alternately to the first and the second pick group.
QList<int> movedGroups(int skip)
{
    QList<int> ids;
    int allocated = 0;
    for (int g = 0; ids.size() < Moved; ++g)
        if (g % 10 != 9 && allocated++ >= skip)
            ids << session().firstGroup + g;
    return ids;
}

// The window's rows of the product groups selected, every other row not.
void selectGroups(FlexGrid& g, const QList<int>& ids)
{
    const QSet<int> wanted(ids.begin(), ids.end());
    const int col = g.colIndex(QStringLiteral("PRODUCT_GROUP_ID"));
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        const QString id = g.textMatrix(r, col);
        g.setIsSelected(r, !id.isEmpty() && wanted.contains(id.toInt()));
    }
}

int allocatedTo(const QList<int>& ids, int pickGroup)
{
    QStringList list;
    for (int id : ids)
        list << QString::number(id);
    return int(modDatabase::NullToLong(modDatabase::DBGetField(
        QStringLiteral("Select Count(*) From KVN.Pick_Groups_Detail Where PICK_GROUP_ID = %1 And PRODUCT_GROUP_ID In (%2)")
            .arg(pickGroup)
            .arg(list.join(u',')))));
}

void BM_PickGroupsMove200(benchmark::State& state)
{
    Session& s = session();
    frmPickGroups form;
    form.LoadForm();
    form.show();
    const QList<int> ids = movedGroups(0), bareIds = movedGroups(Moved);
    QSqlDatabase db = s.cn->database();
    {
        // The bare side's groups start in the pick group its first round's statement checks for.
        QSqlQuery start(db);
        start.prepare(QStringLiteral("UPDATE Pick_Groups_Detail SET PICK_GROUP_ID = ? WHERE PRODUCT_GROUP_ID = ?"));
        for (int id : bareIds) {
            start.addBindValue(s.firstPick + 11);
            start.addBindValue(id);
            start.exec();
        }
    }
    int windowRound = 0, bareRound = 0;
    ldxbench::sideBySide(
        state,
        [&](ldxbench::Span& span) {
            const int target = s.firstPick + (windowRound++ % 2);
            selectGroups(*form.fgPickGroups(), ids);
            // The selection is drawn before the user clicks Move.
            ldxbench::showPainted(form);
            bool chosen = false;
            QTimer::singleShot(0, [&] {
                auto* chooser = qobject_cast<frmPickGroupSelect*>(QApplication::activeModalWidget());
                if (!chooser)
                    return;
                // And the chooser before OK.
                ldxbench::showPainted(*chooser);
                FlexGrid& g = *chooser->fgPickGroups();
                const int r = g.findRow(QString::number(target), g.fixedRows(), g.colIndex(QStringLiteral("PICK_GROUP_ID")));
                if (r < g.fixedRows()) {
                    chooser->done(0);
                    return;
                }
                g.setRow(r);
                chosen = true;
                span.start();
                chooser->cmdOK()->click();
            });
            form.cmdMove_Click();
            span.stop();
            return (chosen && allocatedTo(ids, target) == Moved) || span.fail("the groups were not moved");
        },
        [&](ldxbench::Span& span) {
            const int target = s.firstPick + 10 + (bareRound++ % 2);
            const int previous = s.firstPick + 10 + (bareRound % 2);
            return span.time([&] {
                ldxbench::beginWriteTransaction(db);
                QSqlQuery q(db);
                // The window's statement: its stamps stay equal within the
                // second, so only the pick group is set, checked against the old one.
                q.prepare(QStringLiteral("UPDATE Pick_Groups_Detail SET PICK_GROUP_ID = ? "
                                         "WHERE PRODUCT_GROUP_ID = ? AND PICK_GROUP_ID = ?"));
                bool moved = true;
                for (int id : bareIds) {
                    q.addBindValue(target);
                    q.addBindValue(id);
                    q.addBindValue(previous);
                    moved = q.exec() && q.numRowsAffected() == 1 && moved;
                }
                if (!db.commit() || !moved)
                    return false;
                // The outline built again, as the window builds it after a move.
                QStandardItemModel outline;
                fillBareTree(outline);
                return outline.rowCount() > 0;
            }) || span.fail("a raw move failed");
        });
}
LDX_SIDE_BY_SIDE(BM_PickGroupsMove200);

LDX_HEADLINE("pickgroups.open_vs_bare_treeview", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PickGroupsOpen"); });
LDX_HEADLINE("pickgroups.move200_vs_raw_qtsql", "ratio",
             [](const ldxbench::Results& r) { return r.sideRatio("BM_PickGroupsMove200"); });
LDX_HEADLINE("pickgroups.open_ms", "ms", [](const ldxbench::Results& r) { return r.sideMs("BM_PickGroupsOpen", 0); });

} // namespace
