#pragma once

// One-line cell texts drawn from layouts kept by the grid, so that a text
// drawn again in the same font (the same code name down a column, a page
// painted again) is not shaped again. A text is kept from its second drawing
// on; a text seen once is remembered by its hash only. The drawing is that
// of QPainter::drawText(rect, flags, text): the same layout placed the same
// way. Texts it does not keep (wrapping, several lines, controls,
// right-to-left scripts, decorated fonts, painters other than the raster
// one, flags other than the alignments) go to drawText itself. GUI thread
// only.

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QRect;
class QTextLayout;

class CellText {
public:
    CellText();
    ~CellText();
    CellText(const CellText&) = delete;
    CellText& operator=(const CellText&) = delete;

    void draw(QPainter* p, const QRect& rect, int flags, const QString& text);

    // Whether a text in `flags` is drawn from a kept layout (else by drawText).
    static bool keeps(const QPainter* p, int flags, const QString& text);

    // Layouts and fonts kept (a font in each resolution and direction).
    int keptTexts() const;
    int keptFonts() const { return int(m_fonts.size()); }

    // Kept layouts (and texts seen once) of one font at most, and fonts at most.
    static constexpr int MaxTexts = 512, MaxFonts = 8;

private:
    struct Laid;
    struct Font {
        QFont font;
        int dpiX = 0, dpiY = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QHash<QString, std::shared_ptr<Laid>> texts;
        QSet<size_t> seen;
    };
    Font& fontOf(const QPainter* p);
    std::vector<std::unique_ptr<Font>> m_fonts;
};
