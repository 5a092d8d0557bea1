/*
 * Draws one caption with its rings onto the given device or the owner window. Paint works out the
 * rectangle from the tracked control or the stored position, then draws the rings first and the
 * caption over them. With a background picture and BackStyle 1 both go into a copy of the picture,
 * which reaches the device in one step; otherwise they are drawn directly.
 */
#include "shell/clsDrawEffect.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

// MulDiv: a * b / c rounded to the nearest whole number, halves away from zero.
int mulDiv(int a, int b, int c)
{
    // The product is taken in 64 bits so that it cannot overflow. 10 points at 96 dpi: (960 + 36)
    // / 72 gives 13 pixels.
    const long long n = (long long)a * b;
    return int((n >= 0 ? n + c / 2 : n - c / 2) / c);
}

} // namespace

QFont clsDrawEffect::FontHandle()
{
    // Font, FontAntiAliased and the device have to be set before the first caption is drawn; later
    // changes do not alter the kept font.
    if (m_fontHandle)
        return *m_fontHandle;
    QPaintDevice* device = m_hdc ? m_hdc : static_cast<QPaintDevice*>(m_hWnd);
    const int dpi = device ? device->logicalDpiY() : 96;
    QFont f(Font.family().left(31));
    f.setPixelSize(std::max(1, mulDiv(int(std::nearbyint(Font.pointSizeF())), dpi, 72)));
    f.setWeight(Font.weight());
    f.setItalic(Font.italic());
    f.setUnderline(Font.underline());
    f.setStrikeOut(Font.strikeOut());
    f.setStyleStrategy(FontAntiAliased == 1   ? QFont::PreferAntialias
                       : FontAntiAliased == 2 ? QFont::NoAntialias
                                              : QFont::PreferDefault);
    m_fontHandle = f;
    return f;
}

void clsDrawEffect::SetSizeFromControl(const QWidget* SizeControl)
{
    const QRect g = SizeControl->geometry();
    Left = g.left();
    Top = g.top();
    Width = g.width();
    Height = g.height();
}

// Ring 0 lies on the inner edge of work, rings 1 to BorderThickness lie outside it. With a
// thickness of 2, ring 1 is dark shadow and face and ring 2 is shadow and highlight; with 1, the
// single outer ring is shadow and highlight.
void clsDrawEffect::drawRings(QPainter& p, const QRect& work) const
{
    const int t = BorderThickness;
    // right and bottom are one past the last pixel, unlike QRect::right() and bottom().
    const int left = work.left(), top = work.top(), right = work.left() + work.width(),
              bottom = work.top() + work.height();
    for (int i = 0; i <= t; ++i) {
        Colour tl, br;
        bool drawTl = true, drawBr = true;
        if (i == 0) {
            tl = br = BackColor;
            drawTl = InsideBorderTopLeft != 0;
            drawBr = InsideBorderBottomRight != 0;
        } else if (i == 1 && t >= 2) {
            tl = Colour3dDkShadow;
            br = ColourBtnFace;
        } else {
            tl = ColourBtnShadow;
            br = ColourBtnHighlight;
        }
        const int y0 = top - i, y1 = bottom + i - 1, x0 = left - i, x1 = right + i - 1;
        const int rowWidth = x1 - x0 + 1, colHeight = y1 - y0 + 1;
        // Ring 0 has the colour BackColor, so this test lets it show only when BackStyle is 0.
        if (drawTl && !(tl == BackColor && BackStyle != 0)) {
            const QColor c = modGraphics::ToQColor(tl);
            p.fillRect(QRect(x0, y0, 1, colHeight), c);
            p.fillRect(QRect(x0, y0, rowWidth, 1), c);
        }
        // Drawn second, so the bottom-right colour takes the shared top-right and bottom-left
        // corners.
        if (drawBr && !(br == BackColor && BackStyle != 0)) {
            const QColor c = modGraphics::ToQColor(br);
            p.fillRect(QRect(x1, y0, 1, colHeight), c);
            p.fillRect(QRect(x0, y1, rowWidth, 1), c);
        }
    }
}

int clsDrawEffect::CaptionOffset(int alignment, int width, int textWidth)
{
    // A remaining space of 5 gives 2.5 and thus 2, a space of 7 gives 3.5 and thus 4.
    if (alignment == 2)
        return int(std::nearbyint((width - textWidth) / 2.0));
    if (alignment == 1)
        return width - textWidth;
    return 0;
}

void clsDrawEffect::drawCaption(QPainter& p, const QRect& work, const QRect& outer, bool fillOpaque)
{
    // Leaving here also skips the opaque fill below.
    if (Caption.isEmpty() || (m_foreColor == BackColor && BackStyle != 0))
        return;
    const QFont f = FontHandle();
    p.setFont(f);
    const QFontMetrics fm(f, p.device());
    const int textWidth = fm.horizontalAdvance(Caption);
    const int offset = CaptionOffset(Alignment, Width, textWidth);
    if (fillOpaque)
        p.fillRect(outer, modGraphics::ToQColor(BackColor));
    p.setPen(modGraphics::ToQColor(m_foreColor));
    const int x = work.left() + InsideBorderTopLeft + offset;
    const int y = work.top() + InsideBorderTopLeft;
    // drawText takes the baseline, so the ascent is added to the top edge.
    p.drawText(QPoint(x, y + fm.ascent()), Caption);
}

void clsDrawEffect::Paint()
{
    if (!m_hWnd)
        return;
    QPaintDevice* device = m_hdc ? m_hdc : static_cast<QPaintDevice*>(m_hWnd);
    const int tl = InsideBorderTopLeft, br = InsideBorderBottomRight;
    QRect rect;
    if (TrackControlPosition && TrackControl) {
        // mapTo requires the owner window to be an ancestor of the tracked control.
        const QPoint at = TrackControl->mapTo(m_hWnd, QPoint(0, 0));
        // The second corner is inclusive, hence the - 1: a control at x 10, 50 wide, with inside
        // borders of 2 spans 8 to 61, which is 54 pixels.
        rect = QRect(QPoint(at.x() - tl, at.y() - tl),
                     QPoint(at.x() + TrackControl->width() + br - 1, at.y() + TrackControl->height() + br - 1));
    } else {
        rect = QRect(QPoint(Left - tl, Top - tl), QPoint(Left + Width + tl + br - 1, Top + Height + tl + br - 1));
    }
    const int t = BorderThickness;
    if (BackgroundDC && BackStyle == 1) {
        // Compose over a copy of the background, then copy it back in one go.
        const QRect area(rect.left() - t, rect.top() - t, rect.width() + 2 * t, rect.height() + 2 * t);
        QImage work = BackgroundDC->copy(area).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Gives the image the device's resolution in dots per metre (96 dpi becomes 3779), so that
        // text is measured alike on both.
        work.setDotsPerMeterX(device->logicalDpiX() * 10000 / 254);
        work.setDotsPerMeterY(device->logicalDpiY() * 10000 / 254);
        {
            // The block ends this painter before the image is drawn.
            QPainter p(&work);
            const QRect inner(t, t, rect.width(), rect.height());
            drawRings(p, inner);
            // No fill here, as it would hide the copied background.
            drawCaption(p, inner, inner, false);
        }
        QPainter out(device);
        out.drawImage(area.topLeft(), work);
        return;
    }
    QPainter p(device);
    drawRings(p, rect);
    drawCaption(p, rect, rect, BackStyle == 1);
}
