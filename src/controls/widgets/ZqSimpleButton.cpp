/*
 * Draws a button by hand and turns mouse events into its signals. A left press starts a capture;
 * moves and the release are reported only while it lasts, and the release ends it and raises Click
 * if the pointer is still over the button. The pressed look follows the pointer in the meantime
 * and is what paintEvent reads to sink the edges and shift the glyph. The property setters store a
 * value, ask for a repaint and notify.
 */
#include "controls/widgets/ZqSimpleButton.h"

#include "controls/widgets/InnerEvents.h"
#include "controls/widgets/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

ZqSimpleButton::ZqSimpleButton(QWidget* parent) : ZqControlBase(parent)
{
    setFont(QFont(QStringLiteral("Segoe UI"), 10));
    // The size is in twips, 1440 to the inch, so the button starts one inch wide.
    resize(Twips::toPixelsX(1440), Twips::toPixelsY(450));
}

void ZqSimpleButton::setButtonStyle(int v)
{
    m_style = v;
    update();
    propertyChanged("ButtonStyle");
}

void ZqSimpleButton::setCaption(const QString& v)
{
    m_caption = v;
    // A hidden button needs no request here, since showing it paints it with the new caption.
    if (isVisible())
        update();
    propertyChanged("Caption");
}

void ZqSimpleButton::setCornerCaption(const QString& v)
{
    m_corner = v;
    if (isVisible())
        update();
    propertyChanged("CornerCaption");
}

void ZqSimpleButton::setEnabled(bool v)
{
    // QWidget::setEnabled is not virtual, so a call through a QWidget pointer skips the
    // notification below.
    QWidget::setEnabled(v);
    update();
    propertyChanged("Enabled");
}

void ZqSimpleButton::resizeEvent(QResizeEvent*)
{
    // At 96 dots an inch 195 twips are 13 pixels, so a button 96 wide has its corner square start
    // at x 83. Qt delivers a resize made while hidden before the widget is shown, so the square is
    // set by the first paint.
    const int cw = Twips::toPixelsX(195), ch = Twips::toPixelsY(195);
    m_cornerRect = QRect(width() - cw, height() - ch, cw, ch);
}

void ZqSimpleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyle* st = style();
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.features = QStyleOptionButton::Flat;
    opt.state |= m_pressedLook ? QStyle::State_Sunken : QStyle::State_Raised;
    if (!isEnabled())
        opt.state &= ~QStyle::State_Enabled;
    const QRect r = rect();
    // A style outside 0 to 3 gets no face or edge, but its captions are still drawn.
    if (m_style >= sbsButton && m_style <= sbsCloseButton) {
        p.fillRect(r, opt.palette.button());
        qDrawShadePanel(&p, r, opt.palette, m_pressedLook, 1);
    }
    // Three pixels stay free on either side of the shorter dimension: a 96 by 30 button has a 24
    // pixel glyph.
    const int glyph = std::min(r.width(), r.height()) - 6;
    const QRect g(r.center().x() - glyph / 2 + (m_pressedLook ? 1 : 0), r.center().y() - glyph / 2 + (m_pressedLook ? 1 : 0),
                  glyph, glyph);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    if (m_style == sbsComboBoxButton) {
        QStyleOption arrow = opt;
        arrow.rect = g;
        st->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    } else if (m_style == sbsHelpButton) {
        st->standardIcon(QStyle::SP_TitleBarContextHelpButton, &opt, this).paint(&p, g, Qt::AlignCenter, mode);
    } else if (m_style == sbsCloseButton) {
        st->standardIcon(QStyle::SP_TitleBarCloseButton, &opt, this).paint(&p, g, Qt::AlignCenter, mode);
    }
    // Caption: word-wrapped, centred as a block inside the 3-D edges.
    QRect text = r.adjusted(2, 2, -2, -2);
    const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
    const int th = p.fontMetrics().boundingRect(text, flags, m_caption).height();
    // Only the top edge moves. At height 30 the rectangle runs from 2 to 27, its middle is 14, and
    // a block 16 high starts at 6.
    text.setTop((text.top() + text.bottom()) / 2 - th / 2);
    p.setPen(isEnabled() ? opt.palette.color(QPalette::ButtonText) : opt.palette.color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(text, flags, m_caption);
    if (!m_corner.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() - 2);
        p.setFont(small);
        p.setPen(modGraphics::toQColor(SysColor::DarkShadow3D));
        p.drawText(m_cornerRect, Qt::AlignCenter | Qt::TextSingleLine, m_corner);
    }
}

// Button 1 is Qt::LeftButton. A move passes the mask of held buttons, so left and right together
// give 3 and count as not over; a release passes the one button let go. The far edges, x equal to
// width() and y equal to height(), still count as inside.
bool ZqSimpleButton::over(int button, const QPointF& p) const
{
    return button == 1 && p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
}

void ZqSimpleButton::setPressedLook(bool v)
{
    if (m_pressedLook == v)
        return;
    m_pressedLook = v;
    // A repaint at once, not a queued update, shows the sunken look before a Click handler runs;
    // in a double click, queued updates would merge and the press would never be seen.
    repaint();
}

void ZqSimpleButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_capturing = true;
        setPressedLook(true);
    }
    emit MouseDown(int(e->button()), InnerEvents::shiftOf(e->modifiers()), float(e->position().x()),
                   float(e->position().y()));
}

void ZqSimpleButton::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_capturing)
        return;
    setPressedLook(over(int(e->buttons()), e->position()));
    emit MouseMove(int(e->buttons()), InnerEvents::shiftOf(e->modifiers()), float(e->position().x()),
                   float(e->position().y()));
}

void ZqSimpleButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_capturing)
        return;
    // The capture ends before Click is raised, so moves that arrive while a handler runs are
    // ignored. Click comes before MouseUp, with the button still drawn pressed.
    m_capturing = false;
    if (over(int(e->button()), e->position()))
        emit Click();
    setPressedLook(false);
    emit MouseUp(int(e->button()), InnerEvents::shiftOf(e->modifiers()), float(e->position().x()),
                 float(e->position().y()));
}

// Qt reports the second press of a quick pair as a double click, so a whole click is played here.
// m_capturing stays false, and the release that follows therefore raises nothing more.
void ZqSimpleButton::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_pressedLook)
        return;
    setPressedLook(true);
    emit Click();
    setPressedLook(false);
}

void ZqSimpleButton::ReadProperties(const QVariantMap& bag)
{
    setButtonStyle(PropertyBag::read(bag, "ButtonStyle", 0).toInt());
    setCaption(PropertyBag::read(bag, "Caption", QString()).toString());
    setCornerCaption(PropertyBag::read(bag, "CornerCaption", QString()).toString());
    setEnabled(PropertyBag::read(bag, "Enabled", true).toBool());
}

QVariantMap ZqSimpleButton::WriteProperties() const
{
    QVariantMap bag;
    // The defaults must match those in ReadProperties, so that a value missing from the bag reads
    // back the same.
    PropertyBag::write(bag, "ButtonStyle", m_style, 0);
    PropertyBag::write(bag, "Caption", m_caption, QString());
    PropertyBag::write(bag, "CornerCaption", m_corner, QString());
    PropertyBag::write(bag, "Enabled", isEnabled(), true);
    return bag;
}
