#pragma once

// The column fitting of the enquiry grids, set by a plan per window: every
// shown column fitted to its contents with a common minimum, ranges of
// columns fitted again (equal widths, their own limits), the widths the user
// made kept, then, while the columns do not fit, the give-way columns
// narrowed step by step (each step remembered as the user's width), and at
// last one fall of the grid font to 9 points (from above 9.5 only) with the
// memory dropped. A grid that has become wider gets the window's font back.
// Widths are in twips.

#include "core/modFlexGridUtil.h"

#include <QString>

#include <memory>
#include <vector>

class FlexGrid;

class EnquiryColumnFitter {
public:
    // Columns first..last (last empty: the last shown column).
    struct Range {
        QString first, last;
        bool equal = false;
        int minimum = 0, maximum = 0;
    };
    // A column that gives way: its minimum is m(base) (or base itself when
    // not scaled), it is fitted again between that and the maximum (when
    // one is given), and narrowed by `step` at a time.
    struct GiveWay {
        QString key;
        int base = 0;
        int step = 30;
        int maximum = 0;
        bool scaled = true;
    };
    struct Plan {
        int minimum = 600;           // of every shown column
        std::vector<Range> ranges;   // fitted after all columns, in order
        std::vector<Range> whenNarrow; // fitted again when the columns do not fit
        std::vector<GiveWay> giveWay;
    };

    // What the fitting works on (the grid, or a fake in tests).
    class Target {
    public:
        virtual ~Target() = default;
        virtual int GridWidth() const = 0;
        virtual double FontSize() const = 0;
        virtual void SetFontSize(double points) = 0;
        virtual double WindowFontSize() const = 0;
        virtual int LastVisibleCol() const = 0;
        virtual int ColIndex(const QString& key) const = 0; // -1 when none
        virtual int ColWidth(int col) const = 0;
        virtual void SetColWidth(int col, int width) = 0;
        virtual int RightEdge(int col) const = 0; // its left plus its width
        virtual int VScrollWidth() const = 0;
        virtual void AutoSize(int first, int last, bool equal, int minimum, int maximum) = 0;
        // RetainColumnWidths: refresh (all columns) or the user's width of one.
        virtual void Retain(bool userResize, int col) = 0;
        virtual void DropMemory() = 0;
    };

    // A FlexGrid in its window's font, with the window's width memory.
    class GridTarget : public Target {
    public:
        GridTarget(FlexGrid& grid, double windowFontSize,
                   std::unique_ptr<modFlexGridUtil::ColumnWidthMemory>& memory);
        int GridWidth() const override;
        double FontSize() const override;
        void SetFontSize(double points) override;
        double WindowFontSize() const override { return m_windowFont; }
        int LastVisibleCol() const override;
        int ColIndex(const QString& key) const override;
        int ColWidth(int col) const override;
        void SetColWidth(int col, int width) override;
        int RightEdge(int col) const override;
        int VScrollWidth() const override;
        void AutoSize(int first, int last, bool equal, int minimum, int maximum) override;
        void Retain(bool userResize, int col) override;
        void DropMemory() override { m_memory.reset(); }

    private:
        FlexGrid& m_grid;
        double m_windowFont;
        std::unique_ptr<modFlexGridUtil::ColumnWidthMemory>& m_memory;
    };

    EnquiryColumnFitter();
    explicit EnquiryColumnFitter(Plan plan) : m_plan(std::move(plan)) {}
    void SetPlan(Plan plan) { m_plan = std::move(plan); }
    const Plan& GetPlan() const { return m_plan; }

    // m(W) = 60 x the whole number nearest to (ratio x W / 60 + 0.5), halves to even.
    static int ScaledMinimum(int base, double ratio);

    void Fit(Target& target);
    // The grid width at the last fitting (0 before the first).
    int LastGridWidth() const { return m_lastGridWidth; }

private:
    Plan m_plan;
    int m_lastGridWidth = 0;
};
