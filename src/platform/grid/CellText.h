#pragma once

// One-line cell texts drawn from layouts kept by the grid, so that a text
// drawn again in the same font (the same code name down a column, a page
// painted again) is not shaped again. A text is kept from its second drawing
// on; a text seen once is remembered by its hash only. The drawing is that
// of QPainter::drawText(rect, flags, text): the same layout placed the same
// way. Texts it does not keep (wrapping, several lines, controls,
// right-to-left scripts, decorated fonts, painters other than the raster
// one, flags other than the alignments) go to drawText itself. In check
// mode a sample of the drawings from kept layouts is drawn by drawText as
// well, and the two must come out alike. GUI thread only.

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
        QHash<QString, std::shared_ptr<Laid>> texts; // keys owned
        QSet<size_t> seen;
        unsigned drawn = 0; // from kept layouts
    };
    Font& fontOf(const QPainter* p);
    // Draws a kept layout where drawText would draw its text.
    static void drawLaid(QPainter* p, const QRect& rect, int flags, const Laid& laid);
    // Check mode: the kept layout's drawing against drawText's.
    static void checkDrawing(const QPainter* p, const QRect& rect, int flags, const QString& text, const Laid& laid);
    std::vector<std::unique_ptr<Font>> m_fonts;
};
