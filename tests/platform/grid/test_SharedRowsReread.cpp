// A grid on one view of shared rows (a clone of a kept recordset) while the
// rows are read again through another view: the grid shows the rows read,
// never records that are gone, and its last row paints and takes the cursor.
#include "RecordsetFixture.h"

#include "platform/grid/FlexGrid.h"

#include <QAbstractItemModel>
#include <QEventLoop>
#include <QTimer>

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

LDX_INSTANTIATE_ON_BACKENDS(GridSharedRows);

} // namespace
