/*
 * Paints a progress bar as a filled and an empty strip, with the caption drawn over both in
 * contrasting colours. A new value repaints only the strip between the old and new filled widths,
 * while other changes repaint everything. Both paths take their geometry from filledWidth and
 * strips and share m_lastFilled, the filled width last drawn or queued. Nothing is drawn before
 * the show event.
 */
#include "controls/widgets/ZqProgress.h"

#include "controls/widgets/Twips.h"

#include <QFontMetrics>
#include <QPainter>

ZqProgress::ZqProgress(QWidget* parent) : ZqControlBase(parent)
{
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    resize(Twips::toPixelsX(3135), Twips::toPixelsY(315));
}

void ZqProgress::fullRepaint() { update(); }

void ZqProgress::setAlignment(int v)
{
    m_alignment = v;
    resetCaption();
    fullRepaint();
    propertyChanged("Alignment");
}

void ZqProgress::setCaption(const QString& v)
{
    m_caption = v;
    resetCaption();
    fullRepaint();
    propertyChanged("Caption");
}

void ZqProgress::setButtonFace(OleColor v)
{
    m_face = v;
    fullRepaint();
    propertyChanged("ButtonFace");
}

void ZqProgress::setButtonText(OleColor v)
{
    m_text = v;
    fullRepaint();
    propertyChanged("ButtonText");
}

void ZqProgress::setHighlightBackground(OleColor v)
{
    m_hiBack = v;
    fullRepaint();
    propertyChanged("HighlightBackground");
}

void ZqProgress::setHighlightText(OleColor v)
{
    m_hiText = v;
    fullRepaint();
    propertyChanged("HighlightText");
}

void ZqProgress::setMax(int v)
{
    m_max = v;
    fullRepaint();
    propertyChanged("Max");
}

void ZqProgress::setValue(int v)
{
    m_value = v;
    // While hidden, only the value is stored; showing the bar repaints it in full and brings
    // m_lastFilled up to date.
    if (m_shown) {
        // Only the strip between the old and the new filled width is redrawn.
        const int c = filledWidth(m_value, m_max, width());
        const bool anyFill = m_max != 0 && double(m_value) / double(m_max) > 0;
        for (const Strip& s : strips(m_lastFilled, c, width(), false, anyFill))
            update(QRect(std::min(s.x0, s.x1), 0, std::abs(s.x1 - s.x0), height()));
        // Moved on at once, so a second change before the repaint queues the next strip and the
        // two areas add up.
        m_lastFilled = c;
    }
    propertyChanged("Value");
}

int ZqProgress::filledWidth(int value, int max, int width)
{
    // A maximum of 0 counts as empty and avoids the division. 25 of 100 on a width of 209 is
    // 52.25, so 52. Nothing is clamped: 150 of 100 on a width of 200 gives 300.
    const double f = max == 0 ? 0.0 : double(value) / double(max);
    return Twips::roundEven(width * f);
}

// Moving from 50 to 80 gives one filled strip 50 to 80, moving back gives one empty strip over the
// same pixels, and equal widths give none. A full pass gives the empty strip from the filled width
// to the right edge and, if there is any fill, the filled strip from 0.
std::vector<ZqProgress::Strip> ZqProgress::strips(int lastFilled, int filled, int width, bool full, bool anyFill)
{
    std::vector<Strip> out;
    if (full || filled < lastFilled)
        out.push_back({filled, full ? width : lastFilled, false});
    if (anyFill && (full || filled > lastFilled))
        out.push_back({full ? 0 : lastFilled, filled, true});
    return out;
}

void ZqProgress::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter p(this);
    p.setFont(font());
    const int W = width(), H = height();
    const bool anyFill = m_max != 0 && double(m_value) / double(m_max) > 0;
    const int c = filledWidth(m_value, m_max, W);
    // A null point, which is (0, 0), means the position has yet to be worked out. It is kept
    // between paints, so whatever moves the text must call resetCaption.
    if (m_captionPos.isNull() && !m_caption.isEmpty()) {
        const QFontMetrics fm(font());
        const int tw = fm.horizontalAdvance(m_caption), th = fm.height();
        // With a width of 200 and a text of 60, alignment 0 gives 2, 1 gives 138 and 2 gives 70;
        // other numbers start at 0.
        const int left = m_alignment == 0 ? 2 : m_alignment == 1 ? W - tw - 2 : m_alignment == 2 ? (W - tw) / 2 : 0;
        m_captionPos = QPoint(left, (H - th) / 2);
    }
    // The whole layout; the paint system clips it to the strip that changed.
    for (const Strip& s : strips(c, c, W, true, anyFill)) {
        // An overfull bar has its strip ends reversed, so the smaller one is taken as the left
        // edge.
        const QRect r(std::min(s.x0, s.x1), 0, std::abs(s.x1 - s.x0), H);
        if (r.isEmpty())
            continue;
        // The caption is drawn once per strip at the same position, and the clip keeps each copy
        // to its own strip, so a letter on the boundary changes colour partway.
        p.setClipRect(r);
        p.fillRect(r, modGraphics::toQColor(s.filled ? m_hiBack : m_face));
        p.setPen(modGraphics::toQColor(s.filled ? m_hiText : m_text));
        if (!m_caption.isEmpty())
            p.drawText(QRect(m_captionPos, QSize(W * 2, H)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
    }
    m_lastFilled = c;
}

void ZqProgress::resizeEvent(QResizeEvent*)
{
    // The caption position depends on the control's size, so it must be worked out again.
    resetCaption();
    fullRepaint();
}

void ZqProgress::showEvent(QShowEvent*)
{
    m_shown = true;
    fullRepaint();
}

void ZqProgress::hideEvent(QHideEvent*) { m_shown = false; }

void ZqProgress::ReadProperties(const QVariantMap& bag)
{
    // Fields are set directly, so loading ends in one repaint request from here and not one per
    // property.
    m_max = PropertyBag::read(bag, "Max", 100).toInt();
    m_value = PropertyBag::read(bag, "Value", 0).toInt();
    m_face = PropertyBag::read(bag, "ButtonFace", SysColor::ButtonFace).toUInt();
    m_text = PropertyBag::read(bag, "ButtonText", SysColor::ButtonText).toUInt();
    m_hiBack = PropertyBag::read(bag, "HighlightBackground", SysColor::Highlight).toUInt();
    m_hiText = PropertyBag::read(bag, "HighlightText", SysColor::HighlightText).toUInt();
    m_caption = PropertyBag::read(bag, "Caption", QString()).toString();
    m_alignment = PropertyBag::read(bag, "Alignment", 0).toInt();
    // Falls back to the parent's font. The caption position is reset afterwards because it is
    // measured with this font.
    setFont(PropertyBag::read(bag, "Font", parentWidget() ? parentWidget()->font() : font()).value<QFont>());
    resetCaption();
    fullRepaint();
}

QVariantMap ZqProgress::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "Max", m_max, 100);
    PropertyBag::write(bag, "Value", m_value, 0);
    PropertyBag::write(bag, "ButtonFace", m_face, SysColor::ButtonFace);
    PropertyBag::write(bag, "ButtonText", m_text, SysColor::ButtonText);
    PropertyBag::write(bag, "HighlightBackground", m_hiBack, SysColor::Highlight);
    PropertyBag::write(bag, "HighlightText", m_hiText, SysColor::HighlightText);
    PropertyBag::write(bag, "Caption", m_caption, QString());
    PropertyBag::write(bag, "Alignment", m_alignment, 0);
    bag.insert("Font", font());
    return bag;
}
