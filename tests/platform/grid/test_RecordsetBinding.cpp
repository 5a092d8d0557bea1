// The grid bound to a fabricated recordset: rows follow its view, the cursor
// moves its record, and edits reach its rows.
#include "platform/ado/Recordset.h"
#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/base/LdxError.h"
#include "platform/base/Money.h"
#include "platform/grid/FlexGrid.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <functional>

using namespace ado;

namespace {

RecordsetPtr products()
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Product_Code", adVarChar, 20);
    rs->Fields().Append("Product_Name", adVarChar, 50);
    rs->Fields().Append("Price", adNumeric);
    rs->Fields().Append("Status", adInteger);
    rs->Open();
    const std::vector<std::tuple<const char*, const char*, const char*, int>> rows{
        {"P1", "Bolt", "1.5", 1}, {"P2", "Nut", "0.25", 2}, {"P3", "Washer", "12", 1}, {"P4", "Screw", "", 1}};
    for (const auto& [code, name, price, status] : rows) {
        rs->AddNew();
        rs->Fields("Product_Code").setValue(QString::fromLatin1(code));
        rs->Fields("Product_Name").setValue(QString::fromLatin1(name));
        if (*price)
            rs->Fields("Price").setValue(QString::fromLatin1(price));
        rs->Fields("Status").setValue(status);
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

QStringList boundColumn(const FlexGrid& g, int c)
{
    QStringList out;
    for (int r = g.fixedRows(); r < g.rows(); ++r)
        out << g.textDisplay(r, c);
    return out;
}

TEST(FlexGridRecordset, RowsFollowTheViewAndTheCursorMovesTheRecord)
{
    RecordsetPtr rs = products();
    FlexGrid g;
    g.setDataSource(rs);
    ASSERT_EQ(g.rows(), 5);
    EXPECT_EQ(g.colIndex("price"), 2);
    g.setColFormat(2, ",0.00");
    g.setColComboList(3, "#1;Active|#2;Inactive");
    EXPECT_EQ(boundColumn(g, 0), (QStringList{"P1", "P2", "P3", "P4"}));
    EXPECT_EQ(boundColumn(g, 2), (QStringList{"1.50", "0.25", "12.00", ""})); // Null shows empty
    EXPECT_EQ(boundColumn(g, 3), (QStringList{"Active", "Inactive", "Active", "Active"}));
    EXPECT_EQ(g.row(), 1);

    g.setRow(3);
    EXPECT_EQ(rs->Fields("Product_Code").Value().toString(), "P3");
    rs->MoveLast();
    EXPECT_EQ(g.row(), 4);

    rs->setSort("Product_Name");
    EXPECT_EQ(boundColumn(g, 1), (QStringList{"Bolt", "Nut", "Screw", "Washer"}));
    rs->setFilter("Status = 1");
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(boundColumn(g, 0), (QStringList{"P1", "P4", "P3"}));
    g.setRow(3);
    EXPECT_EQ(rs->Fields("Product_Code").Value().toString(), "P3");

    rs->setFilter(0);
    rs->setSort("");
    rs->AddNew();
    rs->Fields("Product_Code").setValue("P5");
    rs->Update();
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(5, 0), "P5");
}

TEST(FlexGridRecordset, EditsReachTheRecordAndStayPending)
{
    RecordsetPtr rs = products();
    FlexGrid g;
    g.setDataSource(rs);
    g.setTextMatrix(2, 1, "Hex nut");
    rs->setFilter(adFilterPendingRecords);
    // The grid follows the filter: the new rows and the edited one are pending.
    EXPECT_EQ(g.rows() - 1, rs->RecordCount());
    rs->setFilter(0);
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Product_Name").Value().toString(), "Hex nut");
    EXPECT_EQ(g.textMatrix(2, 1), "Hex nut");
    EXPECT_EQ(rs->RecordCount(), 4);
}

// A value the bound field cannot take ends the edit unwritten, whether the
// editor's Return ends it or the program does: the error reaches the program
// (signal or exception) and no further than the grid's own frames, and the
// next edit still reaches its record.
TEST(FlexGridRecordset, AValueTheFieldRefusesEndsTheEditUnwrittenAndTheNextEditIsWritten)
{
    for (const bool byReturn : {true, false}) {
        SCOPED_TRACE(byReturn ? "Return in the editor" : "finishEditing");
        RecordsetPtr rs = products();
        FlexGrid g;
        g.setDataSource(rs);
        g.setEditable(2);
        g.resize(400, 200);
        g.show();
        const int price = g.colIndex(QStringLiteral("Price"));
        std::vector<QString> events;
        QObject::connect(&g, &FlexGrid::afterEdit, [&](int r, int c) { events.push_back(QStringLiteral("after %1,%2").arg(r).arg(c)); });
        QObject::connect(&g, &FlexGrid::editError, [&](int r, int c, int number, const QString&) {
            events.push_back(QStringLiteral("error %1,%2 %3").arg(r).arg(c).arg(quint32(number), 0, 16));
        });
        const auto edit = [&](int row, const char* text) {
            g.select(row, price);
            g.editCell();
            auto* editor = g.findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            editor->setText(QString::fromLatin1(text));
            if (byReturn) {
                QTest::keyClick(editor, Qt::Key_Return);
                QApplication::processEvents(); // the editor commits on a queued call
            } else if (row == 1) {
                EXPECT_THROW(g.finishEditing(), LdxError);
            } else {
                EXPECT_TRUE(g.finishEditing());
            }
            EXPECT_FALSE(g.isEditing());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        ASSERT_NO_FATAL_FAILURE(edit(1, "abc"));
        EXPECT_EQ(g.textMatrix(1, price), "1.5");
        rs->MoveFirst();
        EXPECT_EQ(rs->Fields("Price").Value().value<Money>(), Money::fromString(u"1.5"));

        ASSERT_NO_FATAL_FAILURE(edit(3, "7.25"));
        EXPECT_EQ(g.textMatrix(3, price), "7.25");
        rs->MoveFirst();
        rs->Move(2);
        EXPECT_EQ(rs->Fields("Price").Value().value<Money>(), Money::fromString(u"7.25"));
        const QString after3 = QStringLiteral("after 3,%1").arg(price);
        EXPECT_EQ(events, byReturn ? (std::vector<QString>{QStringLiteral("error 1,%1 80040e21").arg(price), after3})
                                   : std::vector<QString>{after3});
    }
}

// The recordset's own order of a field, walked on a clone with its filter and sort.
QStringList viewOrder(const Recordset& rs, const char* field)
{
    RecordsetPtr walk = rs.Clone();
    walk->setFilter(rs.Filter());
    walk->setSort(rs.Sort());
    QStringList out;
    for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext())
        out << walk->Fields(field).Value().toString();
    return out;
}

void addProduct(Recordset& rs, const char* code, int status)
{
    rs.AddNew();
    rs.Fields("Product_Code").setValue(QString::fromLatin1(code));
    rs.Fields("Product_Name").setValue(QStringLiteral("Added ") + QLatin1String(code));
    rs.Fields("Status").setValue(status);
    rs.Update();
}

TEST(FlexGridRecordset, AddedRecordsJoinTheRowsShownAndKeepTheirStyles)
{
    RecordsetPtr rs = products();
    FlexGrid g;
    g.setDataSource(rs);
    g.setRow(2);
    g.setCell(FlexGrid::CellBackColor, 3, 0, 3, 1, QColor(Qt::yellow));
    int resets = 0, inserted = 0;
    QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(g.model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        inserted += last - first + 1;
    });

    addProduct(*rs, "P5", 1);
    EXPECT_EQ(boundColumn(g, 0), viewOrder(*rs, "Product_Code"));
    EXPECT_EQ(g.textMatrix(5, 1), "Added P5");
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(g.row(), 2); // the cursor stays on the row it was on
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 3, 1).value<QColor>(), QColor(Qt::yellow));

    addProduct(*rs, "P6", 2);
    addProduct(*rs, "P7", 1);
    EXPECT_EQ(boundColumn(g, 0), viewOrder(*rs, "Product_Code"));
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(resets, 0);
}

TEST(FlexGridRecordset, AnAddedRecordSortedAmongTheOthersMovesTheRowsBelowIt)
{
    int resets = 0;
    RecordsetPtr rs = products();
    rs->setSort("Product_Name DESC"); // Washer, Screw, Nut, Bolt
    FlexGrid g;
    g.setDataSource(rs);
    ASSERT_EQ(boundColumn(g, 1), (QStringList{"Washer", "Screw", "Nut", "Bolt"}));
    g.setRow(3);
    g.setCell(FlexGrid::CellBackColor, 3, 0, 3, 0, QColor(Qt::yellow)); // Nut
    g.setRowHidden(4, true);                                           // Bolt
    QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    // Added on a clone: the grid's recordset sees it in its sorted place.
    RecordsetPtr writer = rs->Clone();
    writer->AddNew();
    writer->Fields("Product_Code").setValue("P5");
    writer->Fields("Product_Name").setValue("Rivet");
    writer->Update();
    rs->MoveFirst(); // the view learns of the new record at its next move
    EXPECT_EQ(boundColumn(g, 1), (QStringList{"Washer", "Screw", "Rivet", "Nut", "Bolt"}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(g.cell(FlexGrid::CellBackColor, 4, 0).value<QColor>(), QColor(Qt::yellow)); // still Nut
    EXPECT_NE(g.cell(FlexGrid::CellBackColor, 3, 0).value<QColor>(), QColor(Qt::yellow)); // Rivet
    EXPECT_TRUE(g.rowHidden(5)); // still Bolt
    EXPECT_FALSE(g.rowHidden(4));
}

// Deleting records removes their rows without laying the grid out anew: the
// other rows keep their styles and hidden flags, the cursor its row number
// while that row exists.
TEST(FlexGridRecordset, DeletedRecordsLeaveTheRowsShownAndTheOthersKeepTheirStyles)
{
    struct Case {
        const char* name;
        const char* sort;
        const char* deleted;  // the record deleted (the cursor is on it)
        int cursorRow;        // where the grid's cursor is before the delete
        const char* styled;   // a record with a yellow first cell
        const char* hidden;   // a record whose row is hidden
        int cursorAfter;      // -1: no current row
    };
    const Case cases[] = {
        {"last", "", "P4", 4, "P1", "P3", -1},
        {"middle", "", "P2", 2, "P3", "P4", 2},
        {"sorted", "Product_Name DESC", "Screw", 2, "Nut", "Bolt", 2},
        {"added then deleted", "", "P5", 5, "P2", "P1", -1},
        {"last and styled", "", "P4", 4, "P4", "P3", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsetPtr rs = products();
        if (*c.sort)
            rs->setSort(QString::fromLatin1(c.sort));
        if (QLatin1String(c.name) == QLatin1String("added then deleted"))
            addProduct(*rs, "P5", 1);
        FlexGrid g;
        g.setDataSource(rs);
        const char* key = *c.sort ? "Product_Name" : "Product_Code";
        const int keyCol = g.colIndex(QString::fromLatin1(key));
        auto rowOf = [&](const char* value) {
            for (int r = g.fixedRows(); r < g.rows(); ++r)
                if (g.textMatrix(r, keyCol) == QLatin1String(value))
                    return r;
            return -1;
        };
        g.setCell(FlexGrid::CellBackColor, rowOf(c.styled), 0, rowOf(c.styled), 0, QColor(Qt::yellow));
        g.setRowHidden(rowOf(c.hidden), true);
        g.setRow(c.cursorRow);
        ASSERT_EQ(rs->Fields(key).Value().toString(), QLatin1String(c.deleted));
        int resets = 0, removed = 0;
        QObject::connect(g.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(g.model(), &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
            removed += last - first + 1;
        });

        rs->Delete();

        EXPECT_EQ(resets, 0);
        EXPECT_EQ(removed, 1);
        EXPECT_EQ(boundColumn(g, keyCol), viewOrder(*rs, key));
        EXPECT_EQ(rowOf(c.deleted), -1);
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            SCOPED_TRACE(g.textMatrix(r, keyCol).toStdString());
            const bool styled = g.textMatrix(r, keyCol) == QLatin1String(c.styled);
            EXPECT_EQ(g.cell(FlexGrid::CellBackColor, r, 0).value<QColor>() == QColor(Qt::yellow), styled);
            EXPECT_EQ(g.rowHidden(r), g.textMatrix(r, keyCol) == QLatin1String(c.hidden));
        }
        EXPECT_EQ(g.row(), c.cursorAfter);
        // The deleted record's styles went with it: a record added later has none.
        addProduct(*rs, "P9", 1);
        const int codeCol = g.colIndex(QStringLiteral("Product_Code"));
        int added = -1;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, codeCol) == QLatin1String("P9"))
                added = r;
        ASSERT_GE(added, g.fixedRows());
        EXPECT_NE(g.cell(FlexGrid::CellBackColor, added, 0).value<QColor>(), QColor(Qt::yellow));
    }
}

// A deleted record's row goes from a grid on the screen: the cursor passes
// over the rows as the views move it, ends on the row number it had (or on
// none after the last row), nothing stays selected, the frozen part follows,
// the view scrolls to the row the cursor passed to, and the window hears of
// no row change.
TEST(FlexGridRecordset, ADeletedRowOnTheScreenMovesTheCursorAsTheViewsDo)
{
    struct Case {
        const char* name;
        int selection;     // FlexGrid::SelectionSetting
        int frozen;        // frozen columns
        int deleted;       // grid row of the deleted record, the cursor on it
        int hidden;        // grid row hidden before the delete, or -1
        bool scrolledAway; // the list scrolled to its top, the cursor out of sight
        const char* trail; // the rows the cursor passes to during the delete
        int rowAfter;
        int rowFocused; // after the focus comes back
    };
    const Case cases[] = {
        {"by row, middle", FlexGrid::SelectionByRow, 0, 5, -1, false, "6", 5, 5},
        {"by row, first", FlexGrid::SelectionByRow, 0, 1, -1, false, "2", 1, 1},
        {"by row, last", FlexGrid::SelectionByRow, 0, 16, -1, false, "15 -1", -1, -1},
        {"by row, next row hidden", FlexGrid::SelectionByRow, 0, 5, 6, false, "7 5", 5, 5},
        {"by row, last but one, last hidden", FlexGrid::SelectionByRow, 0, 15, 16, false, "14 15", 15, 15},
        {"by row, frozen columns", FlexGrid::SelectionByRow, 2, 5, -1, false, "6", 5, 5},
        {"by row, out of sight", FlexGrid::SelectionByRow, 1, 14, -1, true, "15", 14, 14},
        {"free, middle", FlexGrid::SelectionFree, 0, 5, -1, false, "4 5", 5, 5},
        // No view took the cursor over: the focus puts it on the first row.
        {"free, last, frozen columns", FlexGrid::SelectionFree, 2, 16, -1, false, "15 -1", -1, 1},
        {"list box, middle", FlexGrid::SelectionListBox, 1, 5, -1, false, "4 5", 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsetPtr rs = products();
        for (int i = 5; i <= 16; ++i)
            addProduct(*rs, QByteArray("P" + QByteArray::number(i)).constData(), 1);
        FlexGrid g;
        g.setSelectionSetting(c.selection);
        g.setDataSource(rs);
        g.setFrozenCols(c.frozen);
        g.resize(320, 120);
        g.show();
        ASSERT_EQ(g.rows(), 17);
        if (c.hidden >= 0)
            g.setRowHidden(c.hidden, true);
        g.setRow(c.deleted);
        g.setCol(2);
        QApplication::processEvents();
        if (c.scrolledAway)
            g.verticalScrollBar()->setValue(0);
        const QString code = g.textMatrix(c.deleted, 0);
        ASSERT_EQ(rs->Fields("Product_Code").Value().toString(), code);
        QStringList trail;
        int changes = 0;
        QObject::connect(g.selectionModel(), &QItemSelectionModel::currentChanged, &g,
                         [&](const QModelIndex& now) { trail << QString::number(now.isValid() ? now.row() + 1 : -1); });
        QObject::connect(&g, &FlexGrid::afterRowColChange, &g, [&] { ++changes; });

        rs->Delete();

        EXPECT_EQ(trail.join(u' '), QLatin1String(c.trail));
        EXPECT_EQ(g.row(), c.rowAfter);
        if (c.rowAfter >= 0) {
            EXPECT_EQ(g.col(), 2);
            EXPECT_EQ(g.textMatrix(c.rowAfter, 0), "P" + QString::number(c.rowAfter + 1));
        }
        EXPECT_EQ(changes, 0);
        EXPECT_FALSE(g.selectionModel()->hasSelection());
        EXPECT_EQ(g.rows(), 16);
        for (QTableView* v : g.findChildren<QTableView*>()) {
            EXPECT_EQ(v->selectionModel(), g.selectionModel());
            EXPECT_EQ(v->model()->rowCount(), 15);
        }
        // The view brought the row the cursor passed to into sight.
        if (c.scrolledAway)
            EXPECT_GT(g.verticalScrollBar()->value(), 0);
        QApplication::processEvents();
        // The focus coming back leaves the cursor where the delete left it, unless
        // no row is current and no view ever took the cursor over.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&g, &in);
        EXPECT_EQ(g.row(), c.rowFocused);
        EXPECT_EQ(changes, c.rowFocused == c.rowAfter ? 0 : 1);
    }
}

// A sorted recordset keeps a record added through it at the end of its
// positions until it is sorted again: each row of the grid shows the record
// at the recordset's position of that row, so an edit in a row reaches the
// record the row shows.
TEST(FlexGridRecordset, RowsShowTheRecordsAtTheRecordsetsPositionsAfterItsOwnAddNew)
{
    for (const char* sort : {"", "Product_Name", "Product_Name DESC"}) {
        SCOPED_TRACE(sort);
        RecordsetPtr rs = products();
        rs->setSort(QString::fromLatin1(sort));
        FlexGrid g;
        g.setDataSource(rs);
        addProduct(*rs, "P0", 1); // "Added P0" sorts first by name
        const int code = g.colIndex(QStringLiteral("Product_Code"));
        const int name = g.colIndex(QStringLiteral("Product_Name"));
        ASSERT_EQ(g.rows() - g.fixedRows(), rs->RecordCount());
        for (int r = g.fixedRows(); r < g.rows(); ++r) {
            rs->setAbsolutePosition(r - g.fixedRows() + 1);
            EXPECT_EQ(g.textMatrix(r, code), rs->Fields("Product_Code").Value().toString()) << "row " << r;
        }
        int added = -1;
        for (int r = g.fixedRows(); r < g.rows(); ++r)
            if (g.textMatrix(r, code) == QLatin1String("P0"))
                added = r;
        ASSERT_GE(added, g.fixedRows());
        g.setTextMatrix(added, name, QStringLiteral("Edited"));
        QStringList edited;
        RecordsetPtr walk = rs->Clone();
        for (walk->MoveFirst(); !walk->Eof(); walk->MoveNext())
            if (walk->Fields("Product_Name").Value().toString() == QLatin1String("Edited"))
                edited << walk->Fields("Product_Code").Value().toString();
        EXPECT_EQ(edited, QStringList{QStringLiteral("P0")});
    }
}

TEST(FlexGridRecordset, ARowBackInTheMiddleLaysTheRowsOutAnew)
{
    RecordsetPtr rs = products();
    FlexGrid g;
    g.setDataSource(rs);
    rs->MoveFirst();
    rs->MoveNext();
    rs->Delete(); // P2
    rs->MoveNext();
    EXPECT_EQ(boundColumn(g, 0), (QStringList{"P1", "P3", "P4"}));
    rs->CancelBatch(); // P2 comes back between P1 and P3
    rs->MoveFirst();
    EXPECT_EQ(boundColumn(g, 0), viewOrder(*rs, "Product_Code"));
    EXPECT_EQ(g.rows() - 1, rs->RecordCount());
}

} // namespace

// A whole number in a bound recordset's column is found at the row whose
// text reads as that number: in the view's sort and filter, past Nulls,
// rows edited and rows added but not yet sent among them.
TEST(FlexGridRecordset, FindRowNumberMatchesTheRowsText)
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Id", adInteger);
    rs->Fields().Append("Name", adVarChar, 20);
    rs->Open();
    const std::vector<std::pair<QVariant, const char*>> rows{{7, "g"}, {QVariant(), "f"}, {12, "e"}, {7, "d"},
                                                             {40, "c"}, {12, "b"}, {3, "a"}};
    // As read from a database: the values in the store's columns, no row edited.
    for (const auto& [id, name] : rows)
        RecordsetInternals::store(*rs).appendBaseRow({id, QString::fromLatin1(name)});
    RecordsetInternals::store(*rs).rowsMoved();
    ASSERT_EQ(rs->RecordCount(), int(rows.size()));
    rs->MoveFirst();
    FlexGrid g;
    g.setFixedRows(2);
    g.setDataSource(rs);
    const int id = g.colIndex("Id");
    // The first row from `start` whose text reads as n, as a reader of the grid sees it.
    auto byText = [&](qlonglong n, int start) {
        for (int r = start < 0 ? g.fixedRows() : start; r < g.rows(); ++r) {
            bool ok = false;
            if (g.textMatrix(r, id).trimmed().toLongLong(&ok) == n && ok)
                return r;
        }
        return -1;
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"store order", [] {}},
        {"a row added", [&] {
             rs->AddNew();
             rs->Fields("Id").setValue(99);
             rs->Fields("Name").setValue("z");
             rs->Update();
         }},
        {"sorted by name", [&] { rs->setSort("Name Desc"); }},
        {"filtered", [&] { rs->setFilter("Name <> 'e'"); }},
        {"an edited row", [&] {
             rs->MoveFirst();
             rs->MoveNext();
             rs->Fields("Id").setValue(40);
             rs->Update();
         }},
    };
    for (const Step& step : steps) {
        step.change();
        for (qlonglong n : {3LL, 7LL, 12LL, 40LL, 99LL, 0LL, -7LL})
            for (int start : {-1, 2, 3, 5, 8})
                EXPECT_EQ(g.findRowNumber(n, start, id), byText(n, start)) << step.name << ": " << n << " from " << start;
    }
    // Found at all: the table above is not one of misses only.
    EXPECT_EQ(g.textMatrix(g.findRowNumber(99, -1, id), id), "99");
}

// --- fitting a bound grid ---------------------------------------------------------------

namespace {

// What measuring every shown cell gives: the widest shown line plus padding.
int measuredWidth(const FlexGrid& g, int c)
{
    int w = 0;
    for (int r = 0; r < g.rows(); ++r) {
        if (r < g.fixedRows() && g.mergedRange(r, c).width() > 1)
            continue;
        QString t = g.textDisplay(r, c);
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        for (const QString& line : t.split(u'\n'))
            w = std::max(w, g.fontMetrics().horizontalAdvance(line));
    }
    return w + 8;
}

} // namespace

TEST(FlexGridRecordset, FittingByCandidatesGivesTheWidthsOfMeasuringEveryCell)
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Name", adVarChar, 60);
    rs->Fields().Append("Qty", adInteger);
    rs->Fields().Append("Amount", adNumeric);
    rs->Fields().Append("Rate", adDouble);
    rs->Fields().Append("At", adDBTimeStamp);
    rs->Fields().Append("Unit", adInteger);
    rs->Fields().Append("Note", adVarChar, 60);
    rs->Open();
    const QStringList names{"Bolt", "Hexagon head screw M8", "AVAVAVAV", "WAWAWAWA", "office AV", "Toffee",
                            "iiiiiiiiiiiiiiiiiiiiiiiiiiii", "WWWWWWWWWWW", "Ωμέγα σίγμα", "Привет мир", "fiAVfl"};
    for (int i = 0; i < 3000; ++i) {
        rs->AddNew();
        rs->Fields("Name").setValue(names[i % names.size()] + (i % 7 == 0 ? QStringLiteral(" %1").arg(i) : QString()));
        rs->Fields("Qty").setValue(i % 11 == 0 ? -(i * 37) : i * 13);
        rs->Fields("Amount").setValue(QVariant::fromValue(Money::fromRaw((i % 5 == 0 ? -1 : 1) * qint64(i) * 98765)));
        rs->Fields("Rate").setValue(i % 3 == 0 ? 0.123456 : 1000.0 + i);
        rs->Fields("At").setValue(QDateTime(QDate(2026, 1, 1).addDays(i % 400), QTime(i % 24, i % 60)));
        rs->Fields("Unit").setValue(1 + i % 3);
        if (i % 4)
            rs->Fields("Note").setValue(i % 9 == 0 ? QStringLiteral("Zero") : QStringLiteral("n%1").arg(i));
        rs->Update();
    }
    rs->MoveFirst();
    FlexGrid g;
    g.setDataSource(rs);
    g.setColFormat(1, QStringLiteral("###,###,##0("));
    g.setColFormat(2, QStringLiteral("###,###,##0.00("));
    g.setColFormat(4, QStringLiteral("dd/MM/yy HH:mm"));
    g.setColCodeNames(5, {{QStringLiteral("1"), QStringLiteral("Each")}, {QStringLiteral("2"), QStringLiteral("Box of twelve")},
                          {QStringLiteral("3"), QStringLiteral("Kg")}});
    // A window's display rewrite: "Zero" notes shown empty, the rest as they are.
    QObject::connect(&g, &FlexGrid::filterData, [](int, int col, QString& value, int direction, bool&) {
        if (col == 6 && direction == FlexGrid::ToDisplay && value == QStringLiteral("Zero"))
            value.clear();
    });
    for (const bool sorted : {false, true}) {
        if (sorted)
            rs->setSort(QStringLiteral("[Qty] Desc"));
        g.autoSize(0, g.cols() - 1);
        for (int c = 0; c < g.cols(); ++c)
            EXPECT_EQ(g.colWidth(c), measuredWidth(g, c)) << g.colKey(c).toStdString() << (sorted ? " sorted" : "");
    }
    // With a row style the grid measures every cell: the same widths.
    std::vector<int> byCandidates;
    for (int c = 0; c < g.cols(); ++c)
        byCandidates.push_back(g.colWidth(c));
    g.setRowData(g.fixedRows() + 5, 42);
    g.autoSize(0, g.cols() - 1);
    for (int c = 0; c < g.cols(); ++c)
        EXPECT_EQ(g.colWidth(c), byCandidates[size_t(c)]) << g.colKey(c).toStdString();
}

TEST(FlexGridRecordset, FittingTextsWithLineBreaksGivesTheWidthsOfMeasuringEveryCell)
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Joined", adVarChar, 200);
    rs->Fields().Append("Lines", adVarChar, 200);
    rs->Fields().Append("Blanked", adVarChar, 200);
    rs->Open();
    // The longest line is not in the longest text; joined, the longest text wins.
    const QStringList texts{"1 High Street\r\nBath", "Flat 2\r\nWWWWWWWWWWWW\r\nLeeds", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii\r\nYork",
                            "Mühlweg 3\rKöln", "Unit 7\nAVAVAV Park\nCardiff", "Ωμέγα\r\nAthens", "Plain line"};
    for (int i = 0; i < 2000; ++i) {
        const QString t = texts[i % texts.size()] + (i % 97 == 0 ? QStringLiteral(" %1").arg(i) : QString());
        rs->AddNew();
        rs->Fields("Joined").setValue(t);
        rs->Fields("Lines").setValue(t);
        rs->Fields("Blanked").setValue(t);
        rs->Update();
    }
    rs->MoveFirst();
    FlexGrid g;
    g.setDataSource(rs);
    // A window's rewrite: lines joined by ", " in the first column, line-break texts blanked in the third.
    QObject::connect(&g, &FlexGrid::filterData, [](int, int col, QString& value, int direction, bool&) {
        if (direction != FlexGrid::ToDisplay)
            return;
        if (col == 0)
            value.replace(QLatin1String("\r\n"), QLatin1String(", ")).replace(u'\r', QLatin1String(", ")).replace(u'\n', QLatin1String(", "));
        else if (col == 2 && (value.contains(u'\n') || value.contains(u'\r')))
            value.clear();
    });
    for (const bool sorted : {false, true}) {
        if (sorted)
            rs->setSort(QStringLiteral("[Joined] Desc"));
        g.autoSize(0, g.cols() - 1);
        for (int c = 0; c < g.cols(); ++c)
            EXPECT_EQ(g.colWidth(c), measuredWidth(g, c)) << g.colKey(c).toStdString() << (sorted ? " sorted" : "");
    }
    // The joined texts are wider than their longest lines.
    EXPECT_GT(g.colWidth(0), g.colWidth(1));
}

// --- groups over a bound grid ----------------------------------------------------------

TEST(FlexGridRecordset, SubtotalGroupsBoundRowsByTheirTexts)
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("At", adDBTimeStamp);
    rs->Fields().Append("Name", adVarChar, 20);
    rs->Fields().Append("Rate", adDouble);
    rs->Fields().Append("Line", adInteger);
    rs->Open();
    const QDateTime at(QDate(2026, 3, 1), QTime(9, 30, 0));
    struct Line {
        QDateTime at;
        QVariant name;
        double rate;
        bool startsGroup; // as the texts of At, Name and Rate say
    };
    const Line lines[] = {
        {at, QStringLiteral("A"), 1.5, true},
        {at, QStringLiteral("A"), 1.5, false},
        {at.addMSecs(5), QStringLiteral("A"), 1.5, false}, // the same second: the same text
        {at, QVariant(), 1.5, true},
        {at, QString(""), 1.5, false}, // empty as the null above
        {at, QString(""), 0.25, true},
        {at, QString(""), 0.25, false},
        {at.addSecs(1), QString(""), 0.25, true},
        {at.addSecs(1), QStringLiteral("a"), 0.25, true},
    };
    int line = 0;
    for (const Line& l : lines) {
        rs->AddNew();
        rs->Fields("At").setValue(l.at);
        rs->Fields("Name").setValue(l.name);
        rs->Fields("Rate").setValue(l.rate);
        rs->Fields("Line").setValue(line++);
        rs->Update();
    }
    rs->MoveFirst();
    FlexGrid g;
    g.setDataSource(rs);
    g.subtotal(FlexGrid::SubtotalNone, 2);
    const int lineCol = g.colIndex("Line");
    std::vector<bool> starts;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
        if (g.isSubtotal(r))
            continue;
        const bool afterNode = g.isSubtotal(r - 1);
        starts.push_back(afterNode);
        EXPECT_EQ(g.textMatrix(r, lineCol).toInt(), int(starts.size()) - 1);
    }
    ASSERT_EQ(starts.size(), std::size(lines));
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], lines[i].startsGroup) << "line " << i;
}
