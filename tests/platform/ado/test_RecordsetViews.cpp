// Views of shared rows that others change: after every change each view
// must show the rows, order and positions that a view built afresh with
// the same filter and sort shows.
#include "platform/ado/Recordset.h"

#include "platform/ado/RecordsetInternals.h"
#include "platform/ado/RowStore.h"
#include "platform/base/Money.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace ado;

namespace {

struct ViewSpec {
    QVariant filter;
    QString sort;
};

const std::vector<ViewSpec> Views = {
    {0, QString()},
    {0, "Code"},
    {0, "Qty Desc, Code"},
    {"Qty > 3", "Price"},
    {int(adFilterPendingRecords), QString()},
    {"Code Like 'a%' Or Qty = Null", "Code Desc, Price"},
};

// Letter case and letters beyond ASCII (folded by the sort), one beyond the BMP.
const QStringList Codes = {"a1", "A1", "b", "B2", "c", "a", "d9", "O'N", "Äb", "äB", "ß", "Ωz", "ωZ", "\U00010400", "\U00010428x"};

// Code (text), Qty (integer, Null now and then), Price (money): rows added
// and accepted, or read (their cells kept as a load keeps them) when loaded.
RecordsetPtr store(int rows, std::mt19937& random, bool loaded = false)
{
    auto rs = std::make_shared<Recordset>();
    rs->Fields().Append("Code", adVarChar, 10);
    rs->Fields().Append("Qty", adInteger);
    rs->Fields().Append("Price", adNumeric);
    rs->Open();
    RowStore& s = ado::RecordsetInternals::store(*rs);
    for (int i = 0; i < rows; ++i) {
        const QString code = Codes[int(random() % Codes.size())];
        const QVariant qty = random() % 7 == 0 ? QVariant() : QVariant(int(random() % 10));
        const QVariant price = QVariant::fromValue(Money::fromInt(int(random() % 5)));
        if (loaded) {
            s.appendBaseRow({code, qty, price});
            continue;
        }
        rs->AddNew();
        rs->Fields("Code").setValue(code);
        rs->Fields("Qty").setValue(qty);
        rs->Fields("Price").setValue(price);
        rs->Update();
    }
    for (uint32_t r = 0; r < s.rowCount(); ++r)
        s.acceptRow(r);
    // The views see the rows read.
    s.rowsMoved();
    return rs;
}

RecordsetPtr view(const Recordset& rs, const ViewSpec& spec)
{
    auto v = rs.Clone();
    v->setFilter(spec.filter);
    v->setSort(spec.sort);
    return v;
}

// The bookmarks of a view in its order (the view ends at EOF).
std::vector<double> rowsOf(Recordset& rs)
{
    std::vector<double> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        out.push_back(rs.Bookmark().toDouble());
    return out;
}

// Moves to a random row of the view; false when it has none.
bool moveToRandomRow(Recordset& rs, std::mt19937& random)
{
    const int n = rs.RecordCount();
    if (n == 0)
        return false;
    rs.setAbsolutePosition(int(random() % unsigned(n)) + 1);
    return true;
}

void setRandomValues(Recordset& rs, std::mt19937& random)
{
    switch (random() % 3) {
    case 0: rs.Fields("Code").setValue(Codes[int(random() % Codes.size())]); break;
    case 1: rs.Fields("Qty").setValue(random() % 5 == 0 ? QVariant() : QVariant(int(random() % 10))); break;
    default: rs.Fields("Price").setValue(QVariant::fromValue(Money::fromInt(int(random() % 5)))); break;
    }
}

// Rows appearing and leaving: every view brings itself up to date.
void bump(Recordset& rs)
{
    auto other = rs.Clone();
    other->AddNew();
    other->CancelUpdate();
}

} // namespace

// The long runs on a few rows make many changes between the looks of the
// views looked at only now and then (lagging).
TEST(RecordsetViews, ViewsAfterChangesMatchARebuild)
{
    struct Run {
        unsigned seed;
        int rows, steps;
        int lagEvery; // 0: no lagging views
        bool loaded;  // rows read as a load keeps them (the edits come on top)
    };
    const Run runs[] = {{1, 300, 120, 0, false}, {2, 300, 120, 0, false}, {3, 300, 120, 0, false},
                        {4, 300, 120, 0, false}, {5, 40, 1500, 37, false}, {6, 40, 1500, 53, false},
                        {7, 300, 120, 0, true},  {8, 300, 120, 0, true},   {9, 40, 1500, 41, true}};
    for (const Run& run : runs) {
        const unsigned seed = run.seed;
        std::mt19937 random(seed);
        RecordsetPtr rs = store(run.rows, random, run.loaded);
        std::vector<RecordsetPtr> views, lagging;
        for (const ViewSpec& spec : Views) {
            views.push_back(view(*rs, spec));
            if (run.lagEvery)
                lagging.push_back(view(*rs, spec));
        }
        auto writer = rs->Clone();
        for (int step = 0; step < run.steps; ++step) {
            Recordset& through = random() % 2 ? *writer : *views[random() % views.size()];
            const unsigned op = random() % 10;
            // Edits of a few rows, now and then of many.
            if (op < 4) {
                const int edits = random() % 8 == 0 ? 150 : 1 + int(random() % 4);
                for (int i = 0; i < edits && moveToRandomRow(through, random); ++i) {
                    setRandomValues(through, random);
                    through.Update();
                }
            } else if (op < 6) {
                through.AddNew();
                setRandomValues(through, random);
                setRandomValues(through, random);
                through.Update();
            } else if (op < 8) {
                if (moveToRandomRow(through, random))
                    through.Delete();
            } else if (op == 8) {
                through.AddNew();
                through.Fields("Code").setValue("x");
                through.CancelUpdate();
            } else if (random() % 3 == 0) {
                through.CancelBatch();
            } else {
                // Accepted as a batch would: status changes only.
                for (uint32_t r = 0; r < ado::RecordsetInternals::store(*rs).rowCount(); r += 1 + random() % 40)
                    if (!ado::RecordsetInternals::store(*rs).isGone(r))
                        ado::RecordsetInternals::store(*rs).acceptRow(r);
            }
            // Each view on a row it should keep through the refresh.
            std::vector<QVariant> current(views.size());
            for (size_t v = 0; v < views.size(); ++v)
                if (moveToRandomRow(*views[v], random))
                    current[v] = views[v]->Bookmark();
            bump(*rs);
            for (size_t v = 0; v < views.size(); ++v) {
                Recordset& seen = *views[v];
                const std::vector<double> expected = rowsOf(*view(*rs, Views[v]));
                const auto at = current[v].isValid() ? std::find(expected.begin(), expected.end(), current[v].toDouble())
                                                      : expected.end();
                if (at != expected.end()) {
                    EXPECT_EQ(seen.AbsolutePosition(), int(at - expected.begin()) + 1)
                        << "seed " << seed << " step " << step << " view " << v;
                    EXPECT_EQ(seen.Bookmark(), current[v]);
                }
                ASSERT_EQ(rowsOf(seen), expected) << "seed " << seed << " step " << step << " view " << v;
                // Every row's bookmark leads to its position, asked for from
                // the last row backwards now and then (rows past a change first).
                for (size_t k = 0; k < expected.size(); k += 7) {
                    const size_t i = step % 2 ? expected.size() - 1 - k : k;
                    seen.setBookmark(expected[i]);
                    ASSERT_EQ(seen.AbsolutePosition(), int(i) + 1) << "seed " << seed << " step " << step << " view " << v;
                }
            }
            if (run.lagEvery && step % run.lagEvery == run.lagEvery - 1) {
                for (size_t v = 0; v < lagging.size(); ++v) {
                    ASSERT_EQ(rowsOf(*lagging[v]), rowsOf(*view(*rs, Views[v])))
                        << "seed " << seed << " step " << step << " lagging view " << v;
                }
            }
        }
    }
}

// A view moved before its first row (a dropdown with no choice) stays
// there when another view of the rows adds some: it neither lands on a row
// nor past the last.
TEST(RecordsetViews, BeforeTheFirstRowStaysThroughOthersChanges)
{
    struct Case {
        const char* name;
        ViewSpec spec;
        int added;
    };
    const Case cases[] = {
        {"store order, one row", {0, QString()}, 1},
        {"sorted, one row", {0, "Code"}, 1},
        {"sorted, many rows", {0, "Code"}, 60},
        {"filtered and sorted, many rows", {"Qty > 3", "Price"}, 60},
    };
    for (const Case& c : cases) {
        std::mt19937 random(11);
        RecordsetPtr rs = store(40, random);
        RecordsetPtr seen = view(*rs, c.spec);
        ASSERT_GT(seen->RecordCount(), 0) << c.name;
        seen->MoveFirst();
        seen->MovePrevious();
        ASSERT_TRUE(seen->BOF()) << c.name;
        auto writer = rs->Clone();
        for (int i = 0; i < c.added; ++i) {
            writer->AddNew();
            writer->Fields("Code").setValue(Codes[int(random() % Codes.size())]);
            writer->Fields("Qty").setValue(9);
            writer->Update();
        }
        EXPECT_TRUE(seen->BOF()) << c.name;
        EXPECT_FALSE(seen->Eof()) << c.name;
        EXPECT_EQ(seen->RecordCount(), view(*rs, c.spec)->RecordCount()) << c.name;
        // Moving on from there reaches the view's first row.
        seen->MoveNext();
        EXPECT_EQ(seen->AbsolutePosition(), 1) << c.name;
    }
}

namespace {

// Where a view stands: before its first row, past its last, or the
// position and bookmark of its current row.
std::pair<int, double> standing(Recordset& rs)
{
    const int p = rs.AbsolutePosition();
    return {p, p > 0 ? rs.Bookmark().toDouble() : 0.0};
}

} // namespace

// A clone's view is laid out at its first read. Filtered and sorted
// straight away, it shows the rows, positions and bookmarks of a clone
// that read its view first; read first after other views changed the rows
// (a row leaving or coming back before its first row, rows added to
// none), it stands where a clone that read its view at once stands.
TEST(RecordsetViews, AClonesViewReadLaterIsTheViewItHadAtOnce)
{
    for (const ViewSpec& spec : Views) {
        std::mt19937 random(5);
        RecordsetPtr rs = store(80, random);
        RecordsetPtr later = view(*rs, spec), looked = rs->Clone();
        ASSERT_GT(looked->RecordCount(), 0);
        looked->setFilter(spec.filter);
        looked->setSort(spec.sort);
        const std::string name = spec.filter.toString().toStdString() + " / " + spec.sort.toStdString();
        EXPECT_EQ(standing(*later), standing(*looked)) << name;
        EXPECT_EQ(rowsOf(*later), rowsOf(*looked)) << name;
        // The same positions give the same bookmarks.
        for (int p = 1; p <= looked->RecordCount(); p += 7) {
            later->setAbsolutePosition(p);
            looked->setAbsolutePosition(p);
            EXPECT_EQ(later->Bookmark(), looked->Bookmark()) << name << " at " << p;
        }
    }

    struct Case {
        const char* name;
        int rows;
        std::function<void(Recordset& other)> before, after; // through another clone
    };
    const auto add = [](Recordset& other) {
        other.AddNew();
        other.Fields("Code").setValue(QStringLiteral("n"));
        other.Update();
    };
    const auto removeFirst = [](Recordset& other) {
        other.MoveFirst();
        other.Delete();
    };
    const auto nothing = [](Recordset&) {};
    const Case cases[] = {
        {"no change", 10, nothing, nothing},
        {"its first row deleted", 10, nothing, removeFirst},
        {"a deleted row before its first restored", 10, removeFirst, [](Recordset& other) { other.CancelBatch(); }},
        {"a row added", 10, nothing, add},
        {"rows added to none", 0, nothing, [&](Recordset& other) { add(other); add(other); }},
        {"every row deleted", 3, nothing, [](Recordset& other) { other.Delete(adAffectAll); }},
    };
    for (const Case& c : cases) {
        std::mt19937 random(7);
        RecordsetPtr rs = store(c.rows, random);
        RecordsetPtr other = rs->Clone();
        c.before(*other);
        RecordsetPtr later = rs->Clone(), looked = rs->Clone();
        looked->RecordCount();
        c.after(*other);
        EXPECT_EQ(later->BOF(), looked->BOF()) << c.name;
        EXPECT_EQ(later->Eof(), looked->Eof()) << c.name;
        EXPECT_EQ(standing(*later), standing(*looked)) << c.name;
        EXPECT_EQ(rowsOf(*later), rowsOf(*looked)) << c.name;
    }
}

TEST(RecordsetViews, BatchesSeeOnlyPendingRows)
{
    std::mt19937 random(7);
    RecordsetPtr rs = store(50, random);
    auto clone = rs->Clone();
    clone->setFilter("Qty > 3");
    // A changed row, a deleted one and a new one; the conflict bit on another.
    rs->setAbsolutePosition(3);
    rs->Fields("Qty").setValue(99);
    rs->Update();
    rs->setAbsolutePosition(10);
    const QVariant deleted = rs->Bookmark();
    rs->Delete();
    rs->AddNew();
    rs->Fields("Code").setValue("new");
    rs->Update();
    ado::RecordsetInternals::store(*rs).setStatus(20, ado::RecordsetInternals::store(*rs).status(20) | RecConcurrencyViolation);
    EXPECT_EQ(ado::RecordsetInternals::store(*rs).flaggedRows(), (std::vector<uint32_t>{2, 9, 20, 50}));
    rs->setFilter(int(adFilterPendingRecords));
    EXPECT_EQ(rs->RecordCount(), 3);
    // Cancelling gives every row its state back and clears the conflict.
    rs->CancelBatch();
    EXPECT_TRUE(ado::RecordsetInternals::store(*rs).flaggedRows().empty());
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->setFilter(0);
    EXPECT_EQ(rs->RecordCount(), 50);
    rs->setBookmark(deleted);
    EXPECT_EQ(rs->Status(), adRecUnmodified);
    EXPECT_EQ(clone->RecordCount(), view(*rs, {"Qty > 3", QString()})->RecordCount());
}

namespace {

// Sort keys as the test reads them: field and direction.
using Keys = std::vector<std::pair<QString, bool>>;

// -1, 0 or 1 of two values as a sort orders them (Null first, texts
// ignoring case, money by amount).
int compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    if (a.metaType().id() == QMetaType::QString) {
        const int c = a.toString().compare(b.toString(), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0;
    }
    const auto number = [](const QVariant& v) {
        return v.metaType() == QMetaType::fromType<Money>() ? double(v.value<Money>().raw()) : v.toDouble();
    };
    return number(a) < number(b) ? -1 : number(a) > number(b);
}

bool sortsFirst(const std::vector<QVariant>& a, const std::vector<QVariant>& b, const Keys& keys,
                const QStringList& fields)
{
    for (const auto& [field, descending] : keys) {
        const int i = int(fields.indexOf(field));
        if (const int c = compareValues(a[size_t(i)], b[size_t(i)]))
            return descending ? c > 0 : c < 0;
    }
    return false;
}

// The bookmarks of the rows (those the filter takes) in the order of the
// keys, worked out here.
std::vector<double> expectedSorted(const Recordset& rs, const Keys& keys, const QStringList& fields,
                                   const std::function<bool(const std::vector<QVariant>&)>& filter = {})
{
    std::vector<std::pair<double, std::vector<QVariant>>> rows;
    auto all = rs.Clone();
    for (all->MoveFirst(); !all->Eof(); all->MoveNext()) {
        std::vector<QVariant> values;
        for (const QString& f : fields)
            values.push_back(all->Fields(f).Value());
        if (!filter || filter(values))
            rows.push_back({all->Bookmark().toDouble(), values});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b) { return sortsFirst(a.second, b.second, keys, fields); });
    std::vector<double> out;
    for (const auto& row : rows)
        out.push_back(row.first);
    return out;
}

// The rows of rs in the order "Code, Qty" (Null first, code ignoring case),
// worked out from the values; only rows with Qty > 3 when filtered.
std::vector<double> expectedOrder(const Recordset& rs, bool filtered)
{
    return expectedSorted(rs, {{"Code", false}, {"Qty", false}}, {"Code", "Qty"}, [filtered](const auto& values) {
        return !filtered || (!values[1].isNull() && values[1].toInt() > 3);
    });
}

} // namespace

// Clones sharing rows sort them once; a change through any clone gives the
// next sorted view the order of the changed rows, also when a filter follows.
TEST(RecordsetViews, SortedOrderFollowsChanges)
{
    const std::vector<std::pair<const char*, std::function<void(Recordset&)>>> changes = {
        {"value", [](Recordset& rs) { rs.setAbsolutePosition(5); rs.Fields("Code").setValue("0"); rs.Update(); }},
        {"null", [](Recordset& rs) { rs.setAbsolutePosition(9); rs.Fields("Qty").setValue(QVariant()); rs.Update(); }},
        {"added", [](Recordset& rs) { rs.AddNew(); rs.Fields("Code").setValue("a"); rs.Fields("Qty").setValue(8); rs.Update(); }},
        {"deleted", [](Recordset& rs) { rs.setAbsolutePosition(2); rs.Delete(); }},
        {"accepted", [](Recordset& rs) { ado::RecordsetInternals::store(rs).acceptRow(3); }},
    };
    for (const auto& [name, change] : changes) {
        std::mt19937 random(11);
        RecordsetPtr rs = store(200, random);
        const auto sorted = [&rs](bool filtered) {
            auto v = rs->Clone();
            v->setSort("Code, Qty");
            if (filtered)
                v->setFilter("Qty > 3");
            return rowsOf(*v);
        };
        for (bool filtered : {false, true})
            ASSERT_EQ(sorted(filtered), expectedOrder(*rs, filtered)) << name << " before";
        auto writer = rs->Clone();
        change(*writer);
        for (bool filtered : {false, true})
            EXPECT_EQ(sorted(filtered), expectedOrder(*rs, filtered)) << name << (filtered ? " filtered" : "");
    }
}

// An equality on an indexed whole-number or text field, alone or standing
// in the filter's AND-group, is answered from the index: through edits, new
// and deleted rows, cancels and appended rows it shows what a scan with the
// same meaning shows (text ignoring case, also outside the basic plane).
TEST(RecordsetViews, IndexedEqualityFilterMatchesAScan)
{
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; };
    // A filter with equalities and the same filter with each as a range of one value.
    struct Filter {
        QString indexed, scanned;
    };
    std::vector<Filter> filters;
    for (int qty : {0, 3, 9, 11})
        filters.push_back({QStringLiteral("Qty = %1").arg(qty), QStringLiteral("Qty >= %1 And Qty <= %1").arg(qty)});
    for (const QString& code : {QStringLiteral("A1"), QStringLiteral("äb"), QStringLiteral("O'N"), QStringLiteral("SS"),
                                QStringLiteral("\U00010428"), QStringLiteral("\U00010400X"), QStringLiteral("none")}) {
        const QString q = quoted(code);
        filters.push_back({QStringLiteral("Code = ") + q, QStringLiteral("Code >= %1 And Code <= %1").arg(q)});
        filters.push_back({QStringLiteral("Price > 1 And Code = %1 And Qty <> 2").arg(q),
                           QStringLiteral("Price > 1 And Code >= %1 And Code <= %1 And Qty <> 2").arg(q)});
        filters.push_back({QStringLiteral("Code = %1 And Qty = 4").arg(q),
                           QStringLiteral("Code >= %1 And Code <= %1 And Qty >= 4 And Qty <= 4").arg(q)});
        filters.push_back({QStringLiteral("Code = %1 Or Qty = 4").arg(q),
                           QStringLiteral("(Code >= %1 And Code <= %1) Or (Qty >= 4 And Qty <= 4)").arg(q)});
    }
    for (unsigned seed : {5u, 6u}) {
        std::mt19937 random(seed);
        RecordsetPtr rs = store(200, random);
        rs->Fields("Qty").setProperties("Optimize", true);
        rs->Fields("Code").setProperties("Optimize", true);
        auto writer = rs->Clone();
        for (int step = 0; step < 60; ++step) {
            const unsigned op = random() % 6;
            if (op < 2) {
                for (int i = 0; i < 3 && moveToRandomRow(*writer, random); ++i) {
                    setRandomValues(*writer, random);
                    writer->Update();
                }
            } else if (op == 2) {
                writer->AddNew();
                writer->Fields("Qty").setValue(int(random() % 10));
                writer->Update();
            } else if (op == 3) {
                if (moveToRandomRow(*writer, random))
                    writer->Delete();
            } else if (op == 4) {
                writer->CancelBatch();
            } else {
                ado::RecordsetInternals::store(*rs).appendBaseRow({QStringLiteral("n"), int(random() % 10), QVariant::fromValue(Money::fromInt(1))});
            }
            for (const Filter& f : filters) {
                for (const QString sort : {QString(), QStringLiteral("Code")}) {
                    const std::vector<double> indexed = rowsOf(*view(*rs, {f.indexed, sort}));
                    const std::vector<double> scanned = rowsOf(*view(*rs, {f.scanned, sort}));
                    ASSERT_EQ(indexed, scanned) << "seed " << seed << " step " << step << " " << f.indexed.toStdString();
                }
            }
        }
    }
}

// Read rows that already stand in a sort's order keep it (ties included);
// a row out of place, read or edited, is still sorted in.
TEST(RecordsetViews, RowsAlreadyInOrderAreSortedAsAnyOthers)
{
    const QStringList fields = {"Code", "Qty", "Price", "Rate"};
    const std::vector<std::pair<QString, Keys>> sorts = {
        {"Code, Qty", {{"Code", false}, {"Qty", false}}},
        {"Code Desc, Qty", {{"Code", true}, {"Qty", false}}},
        {"Qty Desc, Price", {{"Qty", true}, {"Price", false}}},
        {"Price, Rate Desc", {{"Price", false}, {"Rate", true}}},
        {"Rate", {{"Rate", false}}},
    };
    for (const auto& [sort, keys] : sorts) {
        SCOPED_TRACE(sort.toStdString());
        std::mt19937 random(17);
        std::vector<std::vector<QVariant>> values;
        for (int i = 0; i < 120; ++i)
            values.push_back({Codes[int(random() % Codes.size())],
                              random() % 7 == 0 ? QVariant() : QVariant(int(random() % 10)),
                              QVariant::fromValue(Money::fromRaw(qint64(random() % 5) * 5000)),
                              random() % 9 == 0 ? QVariant() : QVariant(double(random() % 4) / 4)});
        // The rows are read in the sort's own order.
        std::stable_sort(values.begin(), values.end(),
                         [&](const auto& a, const auto& b) { return sortsFirst(a, b, keys, fields); });
        auto rs = std::make_shared<Recordset>();
        rs->Fields().Append("Code", adVarChar, 10);
        rs->Fields().Append("Qty", adInteger);
        rs->Fields().Append("Price", adNumeric);
        rs->Fields().Append("Rate", adDouble);
        rs->Open();
        for (const auto& row : values)
            ado::RecordsetInternals::store(*rs).appendBaseRow(row);
        std::vector<double> inRowOrder = rowsOf(*rs->Clone());
        ASSERT_EQ(inRowOrder.size(), values.size());
        EXPECT_EQ(rowsOf(*view(*rs, {0, sort})), inRowOrder);
        EXPECT_EQ(rowsOf(*view(*rs, {0, sort})), expectedSorted(*rs, keys, fields));

        // A read row equal to the first one, appended last: it belongs among the first ones.
        ado::RecordsetInternals::store(*rs).appendBaseRow(values.front());
        EXPECT_EQ(rowsOf(*view(*rs, {0, sort})), expectedSorted(*rs, keys, fields)) << "appended";
        EXPECT_NE(rowsOf(*view(*rs, {0, sort})), rowsOf(*rs->Clone()));

        // An edited row in the middle given the first row's values.
        auto writer = rs->Clone();
        writer->setAbsolutePosition(60);
        for (int f = 0; f < fields.size(); ++f)
            writer->Fields(fields[f]).setValue(values.front()[size_t(f)]);
        writer->Update();
        EXPECT_EQ(rowsOf(*view(*rs, {0, sort})), expectedSorted(*rs, keys, fields)) << "edited";
    }
}

// The rows a view hands out as its ordered rows are those a view built
// afresh with its filter and sort walks, after its own adds and deletes as
// well; a view of every row in store order hands them out through those.
TEST(RecordsetViews, OrderedRowsAfterTheViewsOwnAddsAndDeletesAreThoseOfARebuild)
{
    const struct {
        const char* name;
        std::function<void(Recordset&)> change;
    } changes[] = {
        {"add", [](Recordset& rs) { rs.AddNew(); rs.Fields("Code").setValue("new"); rs.Fields("Qty").setValue(5); rs.Update(); }},
        {"delete a saved row", [](Recordset& rs) { if (rs.RecordCount() >= 3) { rs.setAbsolutePosition(3); rs.Delete(); } }},
        {"add and delete the new row", [](Recordset& rs) { rs.AddNew(); rs.Fields("Qty").setValue(4); rs.Update(); rs.Delete(); }},
        {"delete the last row, then add", [](Recordset& rs) { if (rs.RecordCount() > 0) { rs.MoveLast(); rs.Delete(); } rs.AddNew(); rs.Update(); }},
    };
    std::vector<ViewSpec> specs = Views;
    specs.push_back({int(adFilterFetchedRecords), QString()});
    for (const auto& c : changes)
        for (const ViewSpec& spec : specs) {
            SCOPED_TRACE(std::string(c.name) + " / " + spec.filter.toString().toStdString() + " / " + spec.sort.toStdString());
            std::mt19937 random(7);
            RecordsetPtr rs = store(40, random);
            RecordsetPtr v = view(*rs, spec);
            c.change(*v);
            const std::vector<uint32_t>* rows = RecordsetInternals::orderedViewRows(*v);
            const bool everyRowInOrder = spec.sort.isEmpty() && spec.filter.metaType().id() != QMetaType::QString
                                         && spec.filter.toInt() != adFilterPendingRecords;
            if (everyRowInOrder)
                EXPECT_TRUE(rows);
            if (!rows)
                continue;
            RecordsetPtr fresh = view(*rs, spec);
            std::vector<uint32_t> expected;
            for (fresh->MoveFirst(); !fresh->Eof(); fresh->MoveNext())
                expected.push_back(RecordsetInternals::currentRow(*fresh));
            EXPECT_EQ(*rows, expected);
        }
}

// A sort on more keys after one on its last keys (a list sorted by status
// and name after a dropdown on the same rows sorted by name): ties, Nulls,
// directions and edited rows come out as a sort from scratch gives them.
TEST(RecordsetViews, ASortAfterOneOnItsLastKeysEqualsASortFromScratch)
{
    const QStringList fields = {"Code", "Qty", "Price"};
    struct Case {
        QString first, then;
        Keys keys;
    };
    const Case cases[] = {
        {"Code", "Qty, Code", {{"Qty", false}, {"Code", false}}},
        {"Code Desc", "Qty Desc, Code Desc", {{"Qty", true}, {"Code", true}}},
        {"Qty, Price", "Code, Qty, Price", {{"Code", false}, {"Qty", false}, {"Price", false}}},
        {"Price Desc", "Code Desc, Qty, Price Desc", {{"Code", true}, {"Qty", false}, {"Price", true}}},
        // The same field first in one direction and last in the other.
        {"Code", "Code Desc, Code", {{"Code", true}}},
    };
    for (const bool edited : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE((c.first + " then " + c.then + (edited ? " (edited rows)" : "")).toStdString());
            std::mt19937 random(23);
            RecordsetPtr rs = store(240, random);
            if (edited) {
                auto writer = rs->Clone();
                for (int i = 0; i < 30 && moveToRandomRow(*writer, random); ++i) {
                    setRandomValues(*writer, random);
                    writer->Update();
                }
            }
            RecordsetPtr first = view(*rs, {0, c.first});
            ASSERT_EQ(first->RecordCount(), rs->RecordCount());
            EXPECT_EQ(rowsOf(*view(*rs, {0, c.then})), expectedSorted(*rs, c.keys, fields));
        }
}

// A row added to the rows stands in a sorted view where a compare ignoring
// case puts it: ASCII marks between the capitals and the small letters,
// letters that fold into ASCII (Kelvin sign, long s), sharp s, accented
// letters and letters beyond the BMP; rows still being edited and rows
// read back as stored.
TEST(RecordsetViews, AddedRowsStandWhereACompareIgnoringCasePutsThem)
{
    const QStringList texts = {"_a", "Za", "[", "a`", "^", "K",  "k",  "\u212A", "s", "\u017F", "\u00DF", "ss",
                               "SS", "e", "\u00E9", "\u00C9", "E", "\U00010400", "\U00010428", "Ab", "aB", "A", "a",
                               "zz", "Z"};
    for (bool stored : {false, true}) {
        auto rs = std::make_shared<Recordset>();
        rs->Fields().Append("Code", adVarWChar, 10);
        rs->Open();
        auto sorted = rs->Clone();
        sorted->setSort("Code");
        for (const QString& text : texts) {
            rs->AddNew();
            rs->Fields("Code").setValue(text);
            rs->Update();
            if (stored)
                ado::RecordsetInternals::store(*rs).acceptRow(uint32_t(ado::RecordsetInternals::store(*rs).rowCount() - 1));
            ASSERT_EQ(rowsOf(*sorted), expectedSorted(*rs, {{"Code", false}}, {"Code"}))
                << (stored ? "stored, " : "edited, ") << "after " << text.toStdString();
        }
    }
}
