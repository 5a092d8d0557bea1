/*
 * Fits the columns of an enquiry grid to its width. Fit works against the Target interface in
 * twips, and GridTarget carries the calls out on a real FlexGrid, which counts in pixels. A pass
 * sizes columns to their content, then fits the special ranges, then takes width from the columns
 * that may give way, and as a last resort restarts with a smaller font. The grid width seen last
 * is kept between calls, so that the font returns to the window's size only after the grid has
 * grown.
 */
#include "shell/EnquiryColumnFitter.h"

#include "controls/widgets/Twips.h"
#include "core/modAppPublic.h"
#include "platform/grid/FlexGrid.h"

#include <cmath>

EnquiryColumnFitter::EnquiryColumnFitter() = default;

int EnquiryColumnFitter::ScaledMinimum(int base, double ratio)
{
    // Gives a multiple of 60 twips, which is four pixels. A base of 1000 at ratio 1 gives 16.67 +
    // 0.5 = 17.17, rounded to 17, so 1020.
    return 60 * Twips::roundEven(ratio * base / 60.0 + 0.5);
}

void EnquiryColumnFitter::Fit(Target& t)
{
    for (;;) {
        const int last = t.LastVisibleCol();
        if (last < 0)
            return;
        const int gridWidth = t.GridWidth();
        if (gridWidth > m_lastGridWidth)
            t.SetFontSize(t.WindowFontSize());
        // Stored before any restart of the loop, so the pass after a font reduction does not see a
        // grown grid and put the large font back.
        m_lastGridWidth = gridWidth;
        const double ratio = t.WindowFontSize() > 0 ? t.FontSize() / t.WindowFontSize() : 1.0;

        struct Yielding {
            int col, minimum, step;
        };
        // Minimums are worked out once per pass from the current font ratio; columns the grid does
        // not have are left out.
        std::vector<Yielding> yielding;
        for (const GiveWay& g : m_plan.giveWay) {
            const int col = t.ColIndex(g.key);
            if (col >= 0)
                yielding.push_back({col, g.scaled ? ScaledMinimum(g.base, ratio) : g.base, g.step});
        }
        const auto fitRange = [&](const Range& r) {
            // A range without a last key reaches to the last visible column. It is skipped when
            // either end is missing or the ends are reversed.
            const int first = t.ColIndex(r.first);
            const int to = r.last.isEmpty() ? last : t.ColIndex(r.last);
            if (first >= 0 && to >= first)
                t.AutoSize(first, to, r.equal, r.minimum, r.maximum);
        };
        // The vertical scroll bar's width is always reserved, and an exact fit still counts as too
        // narrow.
        const auto tooNarrow = [&] { return t.GridWidth() <= t.RightEdge(last) + t.VScrollWidth(); };

        // Columns fitted again right after the first pass (in a range, or
        // a give-way column with a maximum) are measured there only.
        std::vector<char> fittedLater(size_t(last) + 1, 0);
        for (const Range& r : m_plan.ranges) {
            const int first = t.ColIndex(r.first);
            const int to = r.last.isEmpty() ? last : t.ColIndex(r.last);
            // Capped at the last visible column, because a range may end on a hidden column beyond
            // it and the vector has no entry there.
            for (int c = std::max(first, 0); first >= 0 && c <= std::min(to, last); ++c)
                fittedLater[size_t(c)] = 1;
        }
        for (const GiveWay& g : m_plan.giveWay)
            if (const int col = t.ColIndex(g.key); col >= 0 && col <= last && g.maximum > 0)
                fittedLater[size_t(col)] = 1;
        // Joins neighbouring unmarked columns into one AutoSize call. With last 5 and columns 2
        // and 3 marked, the calls cover 0 to 1 and 4 to 5.
        for (int c = 0; c <= last;) {
            if (fittedLater[size_t(c)]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < last && !fittedLater[size_t(end) + 1])
                ++end;
            t.AutoSize(c, end, false, m_plan.minimum, 0);
            c = end + 1;
        }
        for (const Range& r : m_plan.ranges)
            fitRange(r);
        for (size_t i = 0; i < m_plan.giveWay.size(); ++i) {
            const GiveWay& g = m_plan.giveWay[i];
            const int col = t.ColIndex(g.key);
            if (col >= 0 && g.maximum > 0) {
                const int minimum = g.scaled ? ScaledMinimum(g.base, ratio) : g.base;
                t.AutoSize(col, col, false, minimum, g.maximum);
            }
        }
        if (tooNarrow())
            for (const Range& r : m_plan.whenNarrow)
                fitRange(r);
        t.Retain(false, -1);
        while (tooNarrow()) {
            bool narrowed = false;
            // Each round takes one step from every column still above its minimum, so the loss is
            // spread. Widths 1200 and 900 with minimums 1000 and 900 and steps of 100 become 1100
            // and 900, then 1000 and 900; a further round narrows nothing and ends the loop.
            for (const Yielding& y : yielding) {
                const int w = t.ColWidth(y.col);
                if (w > y.minimum) {
                    t.SetColWidth(y.col, w - y.step);
                    t.Retain(true, y.col);
                    narrowed = true;
                }
            }
            if (!narrowed)
                break;
        }
        // Runs at most once per call in practice, as the new size of 9 is below the 9.5 limit. The
        // memory is dropped because its widths belong to the larger font.
        if (t.GridWidth() < t.RightEdge(last) + t.VScrollWidth() && t.FontSize() > 9.5) {
            t.SetFontSize(9);
            t.DropMemory();
            continue;
        }
        return;
    }
}

// --- the grid ---------------------------------------------------------------

using Twips::px;
using Twips::tw;

// Holds references to the grid and to the caller's memory pointer, so both must outlive the
// target.
EnquiryColumnFitter::GridTarget::GridTarget(FlexGrid& grid, double windowFontSize,
                                            std::unique_ptr<modFlexGridUtil::ColumnWidthMemory>& memory)
    : m_grid(grid), m_windowFont(windowFontSize), m_memory(memory)
{
}

int EnquiryColumnFitter::GridTarget::GridWidth() const { return tw(m_grid.width()); }

double EnquiryColumnFitter::GridTarget::FontSize() const { return m_grid.font().pointSizeF(); }

void EnquiryColumnFitter::GridTarget::SetFontSize(double points)
{
    // Skips setFont when the size is already right, sparing the grid a needless font change.
    if (std::abs(m_grid.font().pointSizeF() - points) < 0.01)
        return;
    QFont f = m_grid.font();
    f.setPointSizeF(points);
    m_grid.setFont(f);
}

int EnquiryColumnFitter::GridTarget::LastVisibleCol() const
{
    for (int c = m_grid.cols() - 1; c >= 0; --c)
        if (!m_grid.colHidden(c))
            return c;
    // Tells Fit that no column is visible, and it then returns without touching anything.
    return -1;
}

int EnquiryColumnFitter::GridTarget::ColIndex(const QString& key) const { return m_grid.colIndex(key); }

int EnquiryColumnFitter::GridTarget::ColWidth(int col) const { return tw(m_grid.colWidth(col)); }

void EnquiryColumnFitter::GridTarget::SetColWidth(int col, int width) { m_grid.setColWidth(col, px(width)); }

int EnquiryColumnFitter::GridTarget::RightEdge(int col) const
{
    // Hidden columns add nothing, so this is the edge as the user sees it with the grid scrolled
    // fully left.
    int edge = 0;
    for (int c = 0; c <= col; ++c)
        if (!m_grid.colHidden(c))
            edge += m_grid.colWidth(c);
    return tw(edge);
}

int EnquiryColumnFitter::GridTarget::VScrollWidth() const { return modAppPublic::GetVScrollWidth(); }

void EnquiryColumnFitter::GridTarget::AutoSize(int first, int last, bool equal, int minimum, int maximum)
{
    modFlexGridUtil::AutoSizeColumns(m_grid, first, last, equal, 0, minimum > 0 ? px(minimum) : 0,
                                     maximum > 0 ? px(maximum) : 0);
}

void EnquiryColumnFitter::GridTarget::Retain(bool userResize, int col)
{
    modFlexGridUtil::RetainColumnWidths(m_grid, m_memory, userResize, col);
}
