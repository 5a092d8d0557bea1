// The enquiry kit without a database: the scaled minimum widths, the column
// fitting on fake metrics, the statement's escaping and date bounds, and the
// coupled date boxes.

#include "controls/widgets/TDBDate.h"
#include "shell/EnquiryColumnFitter.h"
#include "shell/EnquiryDateRange.h"
#include "shell/EnquirySql.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include <map>

namespace {

// --- m(W) ---------------------------------------------------------------------

struct MinimumCase {
    // An unscaled minimum width, the font ratio it is multiplied by, and the width expected after
    // rounding to a multiple of 60.
    int base;
    double ratio;
    int expected;
};

class ScaledMinimumTest : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(ScaledMinimumTest, SixtiesOfTheScaledBaseHalvesToEven)
{
    // The rule is: scale the base, divide by 60, add a half, round with ties going to the even
    // number, multiply by 60. So 2700 at 1.0 gives 45.5, then 46, then 2760, while 2400 gives
    // 40.5, then 40, and stays 2400.
    const MinimumCase& c = GetParam();
    EXPECT_EQ(EnquiryColumnFitter::ScaledMinimum(c.base, c.ratio), c.expected) << c.base << " x " << c.ratio;
}

const MinimumCase minimumCases[] = {
    {2400, 1.0, 2400}, // 40 + 0.5 = 40.5 -> 40
    {2700, 1.0, 2760}, // 45.5 -> 46
    {3000, 1.0, 3000}, // 50.5 -> 50
    {1200, 1.0, 1200}, // 20.5 -> 20
    {2400, 9.0 / 9.75, 2220}, // 36.92 + 0.5 -> 37
    {2400, 0.9, 2160},  // 36.5 -> 36
    {2700, 0.9, 2460},  // 40.5 + 0.5 = 41 -> 41
};
INSTANTIATE_TEST_SUITE_P(Kit, ScaledMinimumTest, ::testing::ValuesIn(minimumCases));

// --- the fitter on fake metrics ---------------------------------------------------

// Columns whose contents are a width at 10 points that scales with the font;
// the width memory as RetainColumnWidths keeps it; every narrowing logged.
class FakeGrid : public EnquiryColumnFitter::Target {
public:
    // The content width holds at 10 points. Hidden columns keep an index and a width but take no
    // room in the grid.
    struct Col {
        QString key;
        int content;
        bool hidden = false;
    };
    FakeGrid(std::vector<Col> cols, int gridWidth) : cols(std::move(cols)), gridWidth(gridWidth)
    {
        // The parameter of the same name has just been moved from, so the member has to be named
        // through this to get the real column count.
        widths.assign(this->cols.size(), 0);
    }

    int GridWidth() const override { return gridWidth; }
    double FontSize() const override { return font; }
    void SetFontSize(double points) override
    {
        // Only real changes are logged; setting the current size again leaves no entry, so the log
        // shows each fall and each return.
        if (points != font)
            fonts.push_back(points);
        font = points;
    }
    double WindowFontSize() const override { return 10; }
    int LastVisibleCol() const override
    {
        // Searches from the right and skips hidden columns: with the movement columns it finds
        // Comment at index 5, not Hidden at 6.
        for (int c = int(cols.size()) - 1; c >= 0; --c)
            if (!cols[size_t(c)].hidden)
                return c;
        return -1;
    }
    int ColIndex(const QString& key) const override
    {
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c].key.compare(key, Qt::CaseInsensitive) == 0)
                return int(c);
        return -1;
    }
    int ColWidth(int col) const override { return widths[size_t(col)]; }
    void SetColWidth(int col, int width) override
    {
        // Compared before the new width is stored. AutoSize and Retain write the widths directly,
        // so the log holds just the narrowing done through this call.
        if (width < widths[size_t(col)])
            narrowed.push_back(cols[size_t(col)].key);
        widths[size_t(col)] = width;
    }
    int RightEdge(int col) const override
    {
        int edge = 0;
        for (int c = 0; c <= col; ++c)
            if (!cols[size_t(c)].hidden)
                edge += widths[size_t(c)];
        return edge;
    }
    int VScrollWidth() const override { return 255; }
    void AutoSize(int first, int last, bool equal, int minimum, int maximum) override
    {
        for (int c = first; c <= last; ++c)
            ++measured[cols[size_t(c)].key];
        int widest = 0;
        for (int c = first; c <= last; ++c)
            widest = std::max(widest, content(c));
        for (int c = first; c <= last; ++c) {
            // With equal set, each column of the range gets the widest content. A limit of 0 means
            // no limit, and the minimum is tested before the maximum.
            int w = equal ? widest : content(c);
            if (minimum > 0 && w < minimum)
                w = minimum;
            else if (maximum > 0 && w > maximum)
                w = maximum;
            widths[size_t(c)] = w;
        }
    }
    void Retain(bool userResize, int col) override
    {
        // A width set by the user is remembered as it is, even if narrower. Otherwise columns only
        // grow back to their memory: one remembered at 1500 and now at 1200 returns to 1500, and
        // the result becomes the new memory.
        if (userResize) {
            memory[col] = widths[size_t(col)];
            return;
        }
        for (size_t c = 0; c < widths.size(); ++c) {
            auto it = memory.find(int(c));
            if (it != memory.end() && widths[c] < it->second)
                widths[c] = it->second;
            memory[int(c)] = widths[c];
        }
    }
    void DropMemory() override
    {
        memory.clear();
        ++drops;
    }
    // Scales with the current font and drops fractions: 700 at 9 points is 630.
    int content(int c) const { return int(cols[size_t(c)].content * font / 10.0); }
    // Expects a key the grid has; a missing one would give index -1.
    int width(const char* key) const { return widths[size_t(ColIndex(QString::fromLatin1(key)))]; }

    std::vector<Col> cols;
    std::vector<int> widths;
    std::map<int, int> memory;
    int gridWidth;
    double font = 10;
    std::vector<double> fonts;
    std::vector<QString> narrowed;
    std::map<QString, int> measured; // times each column was fitted to its contents
    int drops = 0;
};

EnquiryColumnFitter::Plan namesPlan()
{
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 600;
    // From In to Balance, equal widths, at least 900, no maximum.
    plan.ranges = {{QStringLiteral("In"), QStringLiteral("Balance"), true, 900, 0}};
    // Columns that yield when the grid is too narrow, each with its unscaled minimum and its step:
    // Name gives 30 at a time, Comment 240.
    plan.giveWay = {{QStringLiteral("Name"), 3000, 30}, {QStringLiteral("Comment"), 3000, 240}};
    return plan;
}

std::vector<FakeGrid::Col> movementColumns()
{
    // The hidden column is far wider than the rest, so counting it by mistake would upset the
    // fitting results.
    return {{"Date", 1500}, {"Name", 4000}, {"In", 700}, {"Out", 850}, {"Balance", 1000}, {"Comment", 4200},
            {"Hidden", 9000, true}};
}

TEST(KitFitter, WideGridFitsToContentsWithTheLimits)
{
    FakeGrid g(movementColumns(), 20000);
    EnquiryColumnFitter fitter(namesPlan());
    fitter.Fit(g);
    EXPECT_EQ(g.width("Date"), 1500);
    EXPECT_EQ(g.width("Name"), 4000);
    EXPECT_EQ(g.width("In"), 1000) << "equal widths of the range: its widest";
    EXPECT_EQ(g.width("Out"), 1000);
    EXPECT_EQ(g.width("Balance"), 1000);
    // Visible columns and scroll bar need 1500 + 4000 + 3000 + 4200 + 255 = 12955, well inside
    // 20000, so nothing has to yield.
    EXPECT_TRUE(g.narrowed.empty());
    EXPECT_TRUE(g.fonts.empty());
    EXPECT_EQ(fitter.LastGridWidth(), 20000);
}

TEST(KitFitter, NarrowGridNarrowsTheGiveWayColumnsInTurnAndRemembersEachStep)
{
    // 1500 + 4000 + 3 x 1000 + 4200 + 255 = 12955: 240 too wide.
    FakeGrid g(movementColumns(), 12715);
    EnquiryColumnFitter fitter(namesPlan());
    fitter.Fit(g);
    // Name -30, Comment -240 (= 270 >= 240): one round, then it fits (grid > edge + scroll).
    EXPECT_EQ(g.narrowed, (std::vector<QString>{QStringLiteral("Name"), QStringLiteral("Comment")}));
    EXPECT_EQ(g.width("Name"), 3970);
    EXPECT_EQ(g.width("Comment"), 3960);
    EXPECT_EQ(g.memory[g.ColIndex(QStringLiteral("Name"))], 3970) << "each step remembered as the user's width";
    EXPECT_TRUE(g.fonts.empty());
}

TEST(KitFitter, ColumnsThatCannotFitFallToNinePointsOnceAndDropTheMemory)
{
    FakeGrid g(movementColumns(), 8000);
    EnquiryColumnFitter fitter(namesPlan());
    fitter.Fit(g);
    // Both give-way columns reached their minimum (one step below at most) before the fall.
    EXPECT_EQ(g.fonts, std::vector<double>{9}) << "one fall, to 9";
    EXPECT_EQ(g.drops, 1);
    // 3000 x 0.9 / 60 is 45; with the half 45.5, which goes to 46, so the minimum is 2760. A step
    // may cross it once, so Name ends above 2730 and Comment above 2520.
    const int nameMin = EnquiryColumnFitter::ScaledMinimum(3000, 0.9);
    EXPECT_LE(g.width("Name"), nameMin);
    EXPECT_GT(g.width("Name"), nameMin - 30);
    EXPECT_LE(g.width("Comment"), nameMin);
    EXPECT_GT(g.width("Comment"), nameMin - 240);
    // The narrowing alternates Name and Comment while both are above their minimum.
    ASSERT_GE(g.narrowed.size(), 4u);
    EXPECT_EQ(g.narrowed[0], QStringLiteral("Name"));
    EXPECT_EQ(g.narrowed[1], QStringLiteral("Comment"));
    EXPECT_EQ(g.narrowed[2], QStringLiteral("Name"));

    // Still too narrow at 9 points: no second fall.
    fitter.Fit(g);
    // Even narrowed, the columns need more than 1350 + 2700 + 2730 + 2520 + 255 = 9555, against a
    // grid of 8000. Repeated fits must accept that instead of shrinking the font again.
    EXPECT_EQ(g.fonts, std::vector<double>{9});
    EXPECT_EQ(g.drops, 1);

    // A wider grid brings the window's font back.
    g.gridWidth = 30000;
    fitter.Fit(g);
    EXPECT_EQ(g.fonts, (std::vector<double>{9, 10}));
    EXPECT_EQ(g.width("Name"), 4000) << "the remembered narrow width was dropped with the fall";
}

TEST(KitFitter, NoFallFromNineAndAHalf)
{
    struct Window : FakeGrid {
        using FakeGrid::FakeGrid;
        double WindowFontSize() const override { return 9.5; }
    } w(movementColumns(), 8000);
    // The grid starts at the window's own size, so restoring that size is no change and the font
    // log can stay empty.
    w.font = 9.5;
    EnquiryColumnFitter fitter(namesPlan());
    fitter.Fit(w);
    EXPECT_TRUE(w.fonts.empty()) << "9.5 is not above 9.5";
    EXPECT_EQ(w.drops, 0);
}

TEST(KitFitter, TooNarrowRefitsTheRangeToItsContents)
{
    EnquiryColumnFitter::Plan plan = namesPlan();
    // With no column left to give way, the refit of the range is the step that remains to be seen.
    plan.giveWay.clear();
    plan.whenNarrow = {{QStringLiteral("In"), QStringLiteral("Balance"), false, 600, 0}};
    // At the window's 9 points: no fall either way.
    struct Nine : FakeGrid {
        using FakeGrid::FakeGrid;
        // At 9 points the contents need 1350 + 3600 + 3 x 900 + 3780 + 255 = 11685, more than the
        // grid's 11000, so the rule for narrow grids applies.
        double WindowFontSize() const override { return 9; }
    } n(movementColumns(), 11000);
    n.font = 9;
    EnquiryColumnFitter fitter(plan);
    fitter.Fit(n);
    EXPECT_EQ(n.width("In"), 630) << "700 at 9 points: each to its own contents";
    EXPECT_EQ(n.width("Out"), 765);
    EXPECT_EQ(n.width("Balance"), 900);
}

TEST(KitFitter, GiveWayMaximumHoldsAWideColumn)
{
    EnquiryColumnFitter::Plan plan;
    plan.minimum = 360;
    // The fourth value is a maximum. Name needs 4000 but is held at 3900, although the grid has
    // plenty of room.
    plan.giveWay = {{QStringLiteral("Name"), 2400, 30, 3900}};
    FakeGrid g(movementColumns(), 40000);
    EnquiryColumnFitter fitter(plan);
    fitter.Fit(g);
    EXPECT_EQ(g.width("Name"), 3900);
}

// A column fitted again after the first pass (in a range, or giving way
// with a maximum) is measured once, in that fit, and ends as wide as when
// the first pass measured it too; the others are measured in the first pass.
TEST(KitFitter, EachColumnIsMeasuredOnceBeforeTheNarrowing)
{
    EnquiryColumnFitter::Plan plan = namesPlan();
    plan.giveWay = {{QStringLiteral("Name"), 3000, 30, 3900}, {QStringLiteral("Comment"), 3000, 240}};
    FakeGrid g(movementColumns(), 40000);
    EnquiryColumnFitter fitter(plan);
    fitter.Fit(g);
    // Hidden is absent from the map: the passes end at the last visible column, and measuring it
    // even once would break the comparison.
    const std::map<QString, int> once{{QStringLiteral("Date"), 1},    {QStringLiteral("Name"), 1},
                                      {QStringLiteral("In"), 1},      {QStringLiteral("Out"), 1},
                                      {QStringLiteral("Balance"), 1}, {QStringLiteral("Comment"), 1}};
    EXPECT_EQ(g.measured, once);
    EXPECT_EQ(g.width("Date"), 1500);
    EXPECT_EQ(g.width("Name"), 3900) << "its maximum";
    EXPECT_EQ(g.width("In"), 1000) << "the range's widest";
    EXPECT_EQ(g.width("Balance"), 1000);
    EXPECT_EQ(g.width("Comment"), 4200) << "no maximum: the first pass's width";
}

// --- the statement ------------------------------------------------------------------

TEST(KitSql, BeginsWithEscapesTheTypedWildcards)
{
    // What the user types and the value bound for it. The wildcards and the escape character get a
    // backslash, and the closing % is added afterwards. The quote stays as typed, because the
    // value is bound and does not become part of the statement's text.
    const struct {
        const char* typed;
        const char* value;
    } cases[] = {{"AB", "AB%"}, {"A%B", "A\\%B%"}, {"A_B", "A\\_B%"}, {"A\\B", "A\\\\B%"}, {"", "%"}, {"'x", "'x%"}};
    for (const auto& c : cases) {
        EnquirySql sql(QStringLiteral("Select * From T Where 1 = 1"));
        sql.AndBeginsWith(QStringLiteral("T.Code"), QString::fromLatin1(c.typed));
        // The same text for each input: the typed characters travel in the value list alone.
        EXPECT_EQ(sql.Text(), QStringLiteral("Select * From T Where 1 = 1 And T.Code LIKE ? ESCAPE '\\'"));
        ASSERT_EQ(sql.Values().size(), 1);
        EXPECT_EQ(sql.Values().at(0).toString(), QString::fromLatin1(c.value)) << c.typed;
    }
    EnquirySql kept;
    kept.AndBeginsWith(QStringLiteral("C"), QStringLiteral("A%B"), true);
    // The last argument keeps a typed % as a wildcard, so it goes through without a backslash.
    EXPECT_EQ(kept.Values().at(0).toString(), QStringLiteral("A%B%"));
}

TEST(KitSql, DateRangeTakesWholeDays)
{
    EnquirySql sql;
    // The calls can be chained, and the values are listed in the order of their question marks:
    // company first, then the two bounds.
    sql.AndEquals(QStringLiteral("SL.Company"), QStringLiteral("001"))
        .AndDateRange(QStringLiteral("SL.Updated_At"), QDate(2026, 2, 28), QDate(2026, 3, 1));
    EXPECT_EQ(sql.Text(), QStringLiteral(" And SL.Company = ? And SL.Updated_At >= ? And SL.Updated_At < ?"));
    ASSERT_EQ(sql.Values().size(), 3);
    EXPECT_EQ(sql.Values().at(1).toDateTime(), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    // The upper bound is the midnight after the last day, compared with "less than". That way 1
    // March is covered to its end without naming a last instant.
    EXPECT_EQ(sql.Values().at(2).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    // The last second of the last day (and its fractions) is inside, the next midnight is not.
    const QDateTime end = EnquirySql::RangeEnd(QDate(2026, 3, 1));
    EXPECT_LT(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999)), end);
    EXPECT_FALSE(QDateTime(QDate(2026, 3, 2), QTime(0, 0)) < end);
    EXPECT_EQ(EnquirySql::RangeEnd(QDate(2024, 2, 28)).date(), QDate(2024, 2, 29)) << "leap day";
}

// --- the coupled date boxes -------------------------------------------------------------

QDate valueOf(const TDBDate& box) { return box.Value().toDateTime().date(); }

TEST(KitDates, BoxesFollowEachOtherWithinTheirRange)
{
    TDBDate from, to;
    QCheckBox check;
    // Links the two boxes and the check box by pointer. It is declared after them, so it is gone
    // before they are destroyed.
    EnquiryDateRange range(&from, &to, &check);
    range.SetDefaults(QDate(2026, 3, 9));
    EXPECT_EQ(valueOf(from), QDate(2025, 12, 8)) << "today minus 91 days";
    EXPECT_EQ(valueOf(to), QDate(2026, 3, 9));
    EXPECT_FALSE(from.isEnabled()) << "unticked";
    EXPECT_FALSE(range.InUse());
    check.setChecked(true);
    EXPECT_TRUE(from.isEnabled());
    EXPECT_TRUE(range.InUse());

    // An earlier To date takes the From date with it.
    to.setValue(QDateTime(QDate(2025, 11, 1), QTime(0, 0)));
    // The From date stood at 8 December 2025, later than the new To date, so it is drawn back to
    // the same day.
    EXPECT_EQ(valueOf(from), QDate(2025, 11, 1));
    // A later From date takes the To date, but no later than the To box allows.
    from.setValue(QDateTime(QDate(2026, 1, 5), QTime(0, 0)));
    EXPECT_EQ(valueOf(to), QDate(2026, 1, 5));
    to.setMaxDate(QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    // A null maximum lifts the From box's own limit, so 20 February can be entered even though the
    // To box now ends at 1 February.
    from.setMaxDate(QVariant());
    from.setValue(QDateTime(QDate(2026, 2, 20), QTime(0, 0)));
    EXPECT_EQ(valueOf(to), QDate(2026, 2, 1)) << "held by the To box's latest date";

    EnquirySql sql;
    range.AppendTo(sql, QStringLiteral("D"));
    ASSERT_EQ(sql.Values().size(), 2);
    // The bound follows the From box as it stands, at midnight, even though the To box was held at
    // an earlier date.
    EXPECT_EQ(sql.Values().at(0).toDateTime(), QDateTime(QDate(2026, 2, 20), QTime(0, 0)));
    check.setChecked(false);
    EnquirySql none;
    range.AppendTo(none, QStringLiteral("D"));
    // Unticked, the range adds no condition, whatever dates the boxes still show.
    EXPECT_TRUE(none.Values().isEmpty());
}

} // namespace
