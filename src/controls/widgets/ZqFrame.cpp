/*
 * Paints a filled or see-through container with a window-style border. The border style decides
 * the thickness, which drives both the contents margins and the inner size reported in twips.
 * drawBorder is static, so other widgets can paint the same edges; it uses plain rectangle fills
 * where they give the same pixels as line drawing and otherwise falls back to Qt's helpers.
 */
#include "controls/widgets/ZqFrame.h"

#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <initializer_list>

ZqFrame::ZqFrame(QWidget* parent) : ZqControlBase(parent)
{
    setBorderStyle(bsRaisedLikeAButton);
    // The initial back style does not pass through setBackStyle, so the matching attribute is set
    // here.
    setAttribute(Qt::WA_OpaquePaintEvent, m_backStyle == 1);
}

void ZqFrame::setBackStyle(int v)
{
    m_backStyle = v;
    // An opaque frame fills all of itself: what lies under it is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, v == 1);
    update();
    propertyChanged("BackStyle");
}

void ZqFrame::setBackColor(OleColor v)
{
    m_backColor = v;
    update();
    propertyChanged("BackColor");
}

void ZqFrame::setBorderStyle(int v)
{
    // Only one border kind at a time: the old one goes before the new one comes.
    m_borderStyle = v;
    const int t = borderThickness(v);
    setContentsMargins(t, t, t, t);
    update();
    propertyChanged("BorderStyle");
}

int ZqFrame::borderThickness(int style)
{
    switch (style) {
    // Two pixels of 3-D edge plus the one-pixel ring of button colour that drawBorder paints
    // inside it.
    case bsRaisedLikeAButton: return 3;
    case bsFlat: return 1;
    case bsSunkLikeAPictureBox: return 2;
    default: return 0;
    }
}

namespace {

// Whether one-pixel lines drawn by the painter cover the same pixels, in the
// same colours, as one-pixel rectangles filled in their place: whole device
// pixels, no smoothing, each pixel written once at full strength.
bool linesAsRects(const QPainter& p, const QRect& r, std::initializer_list<QColor> colours)
{
    // Very small rectangles could leave fills without length or let the rings overlap, so they
    // take the slower way.
    if (r.width() < 8 || r.height() < 8 || p.device()->devicePixelRatio() != 1)
        return false;
    // A shift by whole pixels keeps edges on the pixel grid; scaling, rotation or a half-pixel
    // shift would not.
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()))
        return false;
    if (p.testRenderHint(QPainter::Antialiasing) || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.brush().style() != Qt::NoBrush)
        return false;
    return std::all_of(colours.begin(), colours.end(), [](const QColor& c) { return c.alpha() == 255; });
}

// The one-pixel outline of r.
void fillOutline(QPainter& p, const QRect& r, const QColor& c)
{
    // The side columns skip the top and bottom rows, so corner pixels are not written twice.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
}

// A two-pixel window panel edge: outer top-left, outer bottom-right, inner
// top-left, inner bottom-right.
void fillPanel(QPainter& p, const QRect& r, const QColor& c1, const QColor& c2, const QColor& c3, const QColor& c4)
{
    // For a 10 by 10 rectangle at 0,0, c1 takes rows 0-8 of the left column and columns 1-8 of the
    // top row, c2 the whole bottom row and rows 0-8 of the right column. That is 9+8+10+9 = 36
    // pixels, the full outer ring with no pixel written twice. The inner ring works the same way
    // one pixel further in.
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    p.fillRect(QRect(x, y, 1, h - 1), c1);
    p.fillRect(QRect(x + 1, y, w - 2, 1), c1);
    p.fillRect(QRect(x, y + h - 1, w, 1), c2);
    p.fillRect(QRect(x + w - 1, y, 1, h - 1), c2);
    p.fillRect(QRect(x + 1, y + 1, 1, h - 3), c3);
    p.fillRect(QRect(x + 2, y + 1, w - 4, 1), c3);
    p.fillRect(QRect(x + 1, y + h - 2, w - 2, 1), c4);
    p.fillRect(QRect(x + w - 2, y + 1, 1, h - 3), c4);
}

} // namespace

void ZqFrame::drawBorder(QPainter& p, const QRect& r, int style)
{
    const QPalette& pal = QApplication::palette();
    switch (style) {
    case bsRaisedLikeAButton: {
        const QColor button = pal.color(QPalette::Button);
        if (linesAsRects(p, r, {pal.light().color(), pal.shadow().color(), pal.midlight().color(), pal.dark().color(), button})) {
            fillPanel(p, r, pal.light().color(), pal.shadow().color(), pal.midlight().color(), pal.dark().color());
            fillOutline(p, r.adjusted(2, 2, -2, -2), button);
            // Leaves the painter with the same pen as the slower path below.
            p.setPen(button);
            break;
        }
        qDrawWinPanel(&p, r, pal, false);
        p.setPen(button);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width, hence -3
        // here and -2 for the fill above. With r 10 pixels wide from 0, both cover columns 2 to 7.
        p.drawRect(r.adjusted(2, 2, -3, -3));
        break;
    }
    case bsFlat:
        if (linesAsRects(p, r, {pal.color(QPalette::Dark)}))
            fillOutline(p, r, pal.color(QPalette::Dark));
        else
            qDrawPlainRect(&p, r, pal.color(QPalette::Dark), 1);
        break;
    case bsSunkLikeAPictureBox:
        if (linesAsRects(p, r, {pal.dark().color(), pal.light().color(), pal.shadow().color(), pal.midlight().color()}))
            fillPanel(p, r, pal.dark().color(), pal.light().color(), pal.shadow().color(), pal.midlight().color());
        else
            qDrawWinPanel(&p, r, pal, true);
        break;
    default: break;
    }
}

// A raised frame 100 pixels wide loses 3 on each side, so 94 pixels are converted to twips.
int ZqFrame::ScaleWidth() const { return Twips::fromPixelsX(width() - 2 * borderThickness(m_borderStyle)); }
int ZqFrame::ScaleHeight() const { return Twips::fromPixelsY(height() - 2 * borderThickness(m_borderStyle)); }

void ZqFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_backStyle == 1)
        p.fillRect(rect(), modGraphics::toQColor(m_backColor));
    drawBorder(p, rect(), m_borderStyle);
}

void ZqFrame::ReadProperties(const QVariantMap& bag)
{
    // Keep these defaults equal to the ones passed to PropertyBag::write in WriteProperties.
    setBackColor(PropertyBag::read(bag, "BackColor", SysColor::ButtonFace).toUInt());
    setBackStyle(PropertyBag::read(bag, "BackStyle", 1).toInt());
    setBorderStyle(PropertyBag::read(bag, "BorderStyle", 1).toInt());
    if (bag.contains("Font"))
        setFont(bag.value("Font").value<QFont>());
}

QVariantMap ZqFrame::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "BackColor", m_backColor, SysColor::ButtonFace);
    PropertyBag::write(bag, "BackStyle", m_backStyle, 1);
    PropertyBag::write(bag, "BorderStyle", m_borderStyle, 1);
    // An inherited font is left out, so after loading it can still follow the parent.
    if (testAttribute(Qt::WA_SetFont))
        bag.insert("Font", font());
    return bag;
}
