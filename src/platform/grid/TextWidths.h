#pragma once

// Text widths in one font, for fitting columns to their texts. The exact
// width is the shaped width of the widest line. A plain text (characters
// below U+0250, no controls) also gets a cheap estimate from cached metrics:
// the sum of its characters' advances plus the adjustment shaping gives each
// pair of neighbours (kerning is by pairs), which is the shaped width itself
// unless a pair forms a ligature; a text with a ligature gets the advances
// plus only the widening adjustments, which shaping does not exceed.
// The metrics of a font are kept for the process (GUI thread only).

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <memory>

class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    // The widest line's shaped width.
    int exact(const QString& text) const;
    // The estimate of a plain text; -1 when the text needs shaping.
    qreal estimate(const QString& text);
    // Whether a text of that estimate may be wider than `width` (the exact
    // width is the shaped width rounded).
    static bool mayExceed(qreal estimate, int width);
    // Whether a plain text is known to fit in `width` on the screen without
    // shaping it; false when it may not (or needs shaping to tell).
    static bool fits(const QFont& font, const QString& text, qreal width);

    struct Metrics;

private:
    QFont m_font;
    QFontMetrics m_fm;
    std::shared_ptr<Metrics> m_metrics;
};
