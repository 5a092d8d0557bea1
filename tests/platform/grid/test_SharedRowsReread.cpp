// A grid on one view of shared rows (a clone of a kept recordset) while the
// rows are read again through another view: the grid shows the rows read,
// never records that are gone, and its last row paints and takes the cursor.
// And while another view writes the rows and a batch is sent: the grid
// repaints the rows that show other values.
#include "RecordsetFixture.h"

#include "platform/grid/FlexGrid.h"

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <map>
#include <set>

using namespace ado;

namespace {

class GridSharedRows : public RecordsetDbTest {
protected:
    void SetUp() override
    {
        RecordsetDbTest::SetUp();
        ASSERT_TRUE(conn);
        exec("CREATE TABLE KVN.GOODS (CODE VARCHAR(20) PRIMARY KEY, NAME VARCHAR(50), STATUS INTEGER)");
        fill();
    }

    void fill()
    {
        exec("DELETE FROM KVN.GOODS");
        exec("INSERT INTO KVN.GOODS (CODE, NAME, STATUS) VALUES ('P1', 'Bolt', 1), ('P2', 'Nut', 2), "
             "('P3', 'Washer', 1), ('P4', 'Screw', 1), ('P5', 'Rivet', 2), ('P6', 'Pin', 1)");
    }

    static QStringList column(const FlexGrid& g, int c)
    {
        QStringList out;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            out << g.textMatrix(r, c);
        return out;
    }
};

TEST_P(GridSharedRows, AReReadThroughAnotherCloneResetsTheGridsRows)
{
    struct Case {
        const char* name;
        const char* filter; // the grid's view
        const char* sort;
        const char* change; // made in the database before the re-read
        QStringList before, after;
        bool async = false; // the re-read runs on a worker thread
    };
    const std::vector<Case> cases = {
        {"fewer rows", "", "", "DELETE FROM KVN.GOODS WHERE CODE > 'P2'",
         {"P1", "P2", "P3", "P4", "P5", "P6"}, {"P1", "P2"}},
        {"fewer rows, sorted", "", "NAME", "DELETE FROM KVN.GOODS WHERE CODE IN ('P1', 'P6', 'P3')",
         {"P1", "P2", "P6", "P5", "P4", "P3"}, {"P2", "P5", "P4"}},
        {"fewer rows, filtered", "STATUS = 1", "", "DELETE FROM KVN.GOODS WHERE CODE IN ('P4', 'P6')",
         {"P1", "P3", "P4", "P6"}, {"P1", "P3"}},
        {"fewer rows, read asynchronously", "", "", "DELETE FROM KVN.GOODS WHERE CODE > 'P2'",
         {"P1", "P2", "P3", "P4", "P5", "P6"}, {"P1", "P2"}, true},
        {"none left", "", "", "DELETE FROM KVN.GOODS", {"P1", "P2", "P3", "P4", "P5", "P6"}, {}},
        {"as many rows, others", "", "", "DELETE FROM KVN.GOODS WHERE CODE = 'P1'; "
                                         "INSERT INTO KVN.GOODS (CODE, NAME, STATUS) VALUES ('P7', 'Nail', 1)",
         {"P1", "P2", "P3", "P4", "P5", "P6"}, {"P2", "P3", "P4", "P5", "P6", "P7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        // The kept rows, a clone of them for the grid, another clone that reads them again.
        auto kept = openRs("SELECT CODE, NAME, STATUS FROM KVN.GOODS ORDER BY CODE");
        RecordsetPtr shown = kept->Clone();
        if (*c.filter)
            shown->setFilter(QString::fromLatin1(c.filter));
        if (*c.sort)
            shown->setSort(QString::fromLatin1(c.sort));
        FlexGrid g;
        g.resize(400, 300);
        g.setDataSource(shown);
        ASSERT_EQ(column(g, 0), c.before);
        g.setRow(g.rows() - 1); // the cursor on the last record
        g.setTopRow(g.rows() - 1);
        (void)g.grab();
        int resets = 0;
        QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });

        for (const QString& statement : QString::fromLatin1(c.change).split(u';'))
            exec(statement);
        RecordsetPtr reader = kept->Clone();
        if (c.async) {
            QEventLoop loop;
            QObject::connect(reader.get(), &Recordset::FetchComplete, &loop, &QEventLoop::quit);
            QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a guard only
            reader->Requery(adAsyncExecute);
            if (reader->State() & (adStateExecuting | adStateFetching))
                loop.exec();
            ASSERT_EQ(reader->State(), adStateOpen);
        } else {
            reader->Requery();
        }

        EXPECT_EQ(resets, 1);
        EXPECT_EQ(g.rows(), g.fixedRows() + c.after.size());
        EXPECT_EQ(column(g, 0), c.after);
        const QImage painted = g.grab().toImage();
        EXPECT_FALSE(painted.isNull());
        if (c.after.isEmpty())
            continue;
        // The last row scrolls into view, paints and moves the grid's recordset.
        g.setTopRow(g.rows() - 1);
        g.setRow(g.rows() - 1);
        (void)g.grab();
        EXPECT_EQ(shown->Fields("CODE").Value().toString(), c.after.back());
        EXPECT_EQ(g.textMatrix(g.row(), 1), shown->Fields("NAME").Value().toString());
    }
}

// The grid's own recordset read again: its own notice brings the grid the rows read.
TEST_P(GridSharedRows, AReReadOfTheGridsOwnCloneShowsTheRowsRead)
{
    auto kept = openRs("SELECT CODE, NAME, STATUS FROM KVN.GOODS ORDER BY CODE");
    RecordsetPtr shown = kept->Clone();
    FlexGrid g;
    g.setDataSource(shown);
    exec("DELETE FROM KVN.GOODS WHERE CODE > 'P3'");
    shown->Requery();
    EXPECT_EQ(column(g, 0), (QStringList{"P1", "P2", "P3"}));
    g.setRow(g.rows() - 1);
    EXPECT_EQ(shown->Fields("CODE").Value().toString(), "P3");
    EXPECT_EQ(kept->RecordCount(), 3);
}

// A batch sent and the recordset moved: every row whose texts changed since
// the grid last painted is repainted (or the rows laid out anew); when none
// did, none is, while the grid lays out no rows of its own and edits no
// cell; with the cell editor open it takes the cell's value again.
TEST_P(GridSharedRows, ASentBatchRepaintsTheRowsThatShowOtherValues)
{
    struct Case {
        const char* name;
        const char* sort;    // the recordset's
        const char* deleted; // deleted through the grid's view before the grid paints
        const char* written; // its NAME written through another view after the grid painted
        bool gridSort = false, editing = false;
        bool repainted; // every row, or none
    };
    const std::vector<Case> cases = {
        {"a row another view wrote", "", "", "P4", false, false, true},
        {"a row another view wrote, sorted", "CODE DESC", "", "P4", false, false, true},
        {"a delete", "", "P2", "", false, false, false},
        {"a delete, sorted", "NAME", "P2", "", false, false, false},
        {"a delete and a row another view wrote", "", "P2", "P5", false, false, true},
        {"a delete, rows sorted by the grid", "", "P2", "", true, false, true},
        {"a delete, a cell being edited", "", "P2", "", false, true, true},
    };
    const auto seek = [](Recordset& rs, const char* code) {
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (rs.Fields("CODE").Value().toString() == QLatin1String(code))
                return true;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        RecordsetPtr shown = openRs("SELECT CODE, NAME, STATUS FROM KVN.GOODS ORDER BY CODE");
        if (*c.sort)
            shown->setSort(QString::fromLatin1(c.sort));
        RecordsetPtr other = shown->Clone();
        FlexGrid g;
        g.resize(400, 300);
        g.setDataSource(shown);
        if (*c.deleted) {
            ASSERT_TRUE(seek(*shown, c.deleted));
            shown->Delete();
        }
        if (c.gridSort)
            g.sort(FlexGrid::SortGenericDescending, 1);
        if (c.editing) {
            g.setEditable(2);
            g.show();
            g.setRow(g.fixedRows());
            g.setCol(1);
            g.editCell();
            ASSERT_TRUE(g.isEditing());
            auto* editor = g.findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            editor->setText(QStringLiteral("typed"));
        }
        (void)g.grab();
        // What each row shows now, by code.
        std::map<QString, QStringList> before;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            before[g.textMatrix(r, 0)] = {g.textMatrix(r, 1), g.textMatrix(r, 2)};
        std::set<QString> repainted;
        bool all = false;
        QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { all = true; });
        QObject::connect(g.model(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            all = all || (from.row() == 0 && to.row() == g.rows() - g.fixedRows() - 1 && to.row() > from.row());
            for (int r = from.row(); r <= to.row(); ++r)
                repainted.insert(g.textMatrix(r + g.fixedRows(), 0));
        });

        if (*c.written) {
            ASSERT_TRUE(seek(*other, c.written));
            other->Fields("NAME").setValue(QStringLiteral("Written"));
            other->Update();
        }
        shown->UpdateBatch();
        shown->MoveLast();

        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            const QString code = g.textMatrix(r, 0);
            SCOPED_TRACE(code.toStdString());
            const auto was = before.find(code);
            ASSERT_NE(was, before.end());
            if (was->second != QStringList{g.textMatrix(r, 1), g.textMatrix(r, 2)}) {
                EXPECT_TRUE(all || repainted.count(code));
            }
        }
        EXPECT_EQ(all, c.repainted);
        if (!c.repainted) {
            EXPECT_TRUE(repainted.empty());
        }
        if (*c.written) {
            RecordsetPtr stored = openRs(QStringLiteral("SELECT NAME FROM KVN.GOODS WHERE CODE = '%1'").arg(QLatin1String(c.written)));
            EXPECT_EQ(stored->Fields("NAME").Value().toString(), QStringLiteral("Written"));
        }
        if (c.editing) {
            EXPECT_EQ(g.editText(), QStringLiteral("Bolt"));
        }
        g.setDataSource(nullptr);
    }
}

LDX_INSTANTIATE_ON_BACKENDS(GridSharedRows);

} // namespace
