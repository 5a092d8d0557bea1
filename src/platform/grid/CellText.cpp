/*
 * Draws single-line texts from stored layouts, falling back to drawText wherever a layout would
 * not serve. A drawing first passes the keeps test, then finds the entry for the painter's font,
 * resolution and direction, and there looks up the text. Each entry has its own layouts and its
 * own hashes of texts met once. Both stores, and the list of entries, are bounded by being emptied
 * when full, so a dropped text has to earn its place again.
 */
#include "platform/grid/CellText.h"

#include "platform/base/CheckMode.h"
#include "platform/base/OwnedText.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int Alignments = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom
                           | Qt::AlignVCenter;

// Characters laid out left to right without controls: below the first
// right-to-left block, no C0 or C1 controls (U+009C splits length variants).
bool plainText(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Tab and line feed fall below 0x20. Surrogates lie above 0x590, so a text with characters
        // outside the basic plane goes to drawText too.
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u >= 0x590)
            return false;
    }
    return true;
}

} // namespace

// A text laid out as one line the way drawText lays it out, with what its
// placement needs.
struct CellText::Laid {
    Laid(const QString& text, const QFont& font, Qt::LayoutDirection direction) : layout(text, font)
    {
        QTextOption option = layout.textOption();
        option.setTextDirection(direction);
        // Left here whatever the caller's flags, because drawLaid adds the offset for right and
        // centre itself; one layout thus serves all alignments.
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        // Without this QTextLayout drops most of its shaping at endLayout, and each draw would
        // have to redo it.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        line = layout.createLine();
        // Wide enough that width does not wrap the text.
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0., 0.));
        height = line.ascent() + line.descent();
        width = line.naturalTextWidth();
        advance = line.horizontalAdvance();
        // A text that takes a second line is drawn by drawText.
        single = !layout.createLine().isValid();
        layout.endLayout();
    }
    QTextLayout layout;
    // Refers into `layout`, so it is usable only as long as that member lives.
    QTextLine line;
    qreal height = 0, width = 0, advance = 0;
    bool single = true;
};

CellText::CellText() = default;
CellText::~CellText() = default;

bool CellText::keeps(const QPainter* p, int flags, const QString& text)
{
    if (text.isEmpty() || (flags & ~Alignments))
        return false;
    const QFont& f = p->font();
    if (f.underline() || f.strikeOut() || f.overline())
        return false;
    const QPaintEngine* engine = p->paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && p->layoutDirection() != Qt::RightToLeft
           && plainText(text);
}

int CellText::keptTexts() const
{
    int n = 0;
    for (const auto& f : m_fonts)
        n += int(f->texts.size());
    return n;
}

// The reference stays good while the list grows, as entries are held by pointer, but a later call
// that empties the full list ends it. Don't hold it across calls.
CellText::Font& CellText::fontOf(const QPainter* p)
{
    const QPaintDevice* device = p->device();
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    const QFont& font = p->font();
    const Qt::LayoutDirection direction = p->layoutDirection();
    for (auto& f : m_fonts)
        if (f->dpiX == dpiX && f->dpiY == dpiY && f->direction == direction && f->font == font)
            return *f;
    if (int(m_fonts.size()) >= MaxFonts)
        m_fonts.clear();
    auto f = std::make_unique<Font>();
    f->font = font;
    f->dpiX = dpiX;
    f->dpiY = dpiY;
    f->direction = direction;
    m_fonts.push_back(std::move(f));
    return *m_fonts.back();
}

void CellText::draw(QPainter* p, const QRect& rect, int flags, const QString& text)
{
    if (!keeps(p, flags, text)) {
        p->drawText(rect, flags, text);
        return;
    }
    if (p->pen().style() == Qt::NoPen)
        return;
    Font& font = fontOf(p);
    std::shared_ptr<Laid> laid = font.texts.value(text);
    if (!laid) {
        const size_t hash = qHash(text);
        // Two texts with equal hashes do no harm: the second is merely laid out at its first
        // drawing.
        if (!font.seen.contains(hash)) {
            if (font.seen.size() >= MaxTexts)
                font.seen.clear();
            font.seen.insert(hash);
            p->drawText(rect, flags, text);
            return;
        }
        if (font.texts.size() >= MaxTexts)
            font.texts.clear();
        laid = std::make_shared<Laid>(text, p->font(), p->layoutDirection());
        // The map outlives this call, hence a key with its own characters.
        font.texts.insert(ownedText(text), laid);
    }
    // Such a layout stays in the map, so the next drawing learns from it at once that drawText is
    // needed.
    if (!laid->single) {
        p->drawText(rect, flags, text);
        return;
    }
    // Checks the 1st, 17th, 33rd drawing and so on, counted per font entry.
    if constexpr (checkmode::On)
        if (font.drawn++ % 16 == 0)
            checkDrawing(p, rect, flags, text, *laid);
    drawLaid(p, rect, flags, *laid);
}

void CellText::checkDrawing(const QPainter* p, const QRect& rect, int flags, const QString& text, const Laid& laid)
{
    // Both into images of the cell at the painter's resolution, its font
    // and pen, the cell at the same place within a pixel.
    const QPaintDevice* device = p->device();
    const QRect cell(QPoint(0, 0), rect.size());
    const auto drawn = [&](bool kept) {
        // At least one pixel each way, since an empty cell would give a null image that can't be
        // painted on.
        QImage image(cell.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, because font sizes in points resolve against the device:
        // 96 dpi gives 3780 dots per metre, which reads back as 96.
        image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        image.fill(Qt::transparent);
        QPainter q(&image);
        q.setFont(p->font());
        q.setPen(p->pen());
        q.setLayoutDirection(p->layoutDirection());
        if (kept)
            drawLaid(&q, cell, flags, laid);
        else
            q.drawText(cell, flags, text);
        return image;
    };
    if (drawn(true) != drawn(false))
        checkmode::differs("CellText::draw", QStringLiteral("the kept layout of \"%1\"").arg(text),
                           QStringLiteral("drawText, which draws it otherwise"));
}

void CellText::drawLaid(QPainter* p, const QRect& rect, int flags, const Laid& laid)
{
    // Placed as drawText places it (on fractions of pixels as they come).
    const QRectF r(rect);
    qreal yoff = 0, xoff = 0;
    // Bottom wins over centre, and neither means top. With a cell 20 high and a text 14 high, yoff
    // is 6 for bottom and 3 for centre.
    if (flags & Qt::AlignBottom)
        yoff = r.height() - laid.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - laid.height) / 2;
    if (flags & Qt::AlignRight)
        xoff = r.width() - laid.width;
    else if (flags & Qt::AlignHCenter)
        xoff = (r.width() - laid.width) / 2;
    const QRectF bounds(r.x() + xoff, r.y() + yoff, laid.width, laid.height);
    // Texts that fit skip the cost of saving and restoring the painter.
    const bool clip = !r.contains(bounds);
    if (clip) {
        p->save();
        p->setClipRect(r, Qt::IntersectClip);
    }
    // The clip test above uses the natural width, the drawing position the advance. In a cell 100
    // wide, an advance of 40 starts at 60 for right and 30 for centre.
    qreal x = 0;
    if (flags & Qt::AlignRight)
        x = r.width() - laid.advance;
    else if (flags & Qt::AlignHCenter)
        x = (r.width() - laid.advance) / 2;
    laid.line.draw(p, QPointF(r.x() + x, r.y() + yoff));
    if (clip)
        p->restore();
}
