#include "controls/widgets/ZqFrame.h"

#include "controls/widgets/Twips.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

ZqFrame::ZqFrame(QWidget* parent) : ZqControlBase(parent)
{
    setBorderStyle(bsRaisedLikeAButton);
}

void ZqFrame::setBackStyle(int v)
{
    m_backStyle = v;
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
    case bsRaisedLikeAButton: return 3;
    case bsFlat: return 1;
    case bsSunkLikeAPictureBox: return 2;
    default: return 0;
    }
}

void ZqFrame::drawBorder(QPainter& p, const QRect& r, int style)
{
    const QPalette& pal = QApplication::palette();
    switch (style) {
    case bsRaisedLikeAButton:
        qDrawWinPanel(&p, r, pal, false);
        p.setPen(pal.color(QPalette::Button));
        p.drawRect(r.adjusted(2, 2, -3, -3));
        break;
    case bsFlat: qDrawPlainRect(&p, r, pal.color(QPalette::Dark), 1); break;
    case bsSunkLikeAPictureBox: qDrawWinPanel(&p, r, pal, true); break;
    default: break;
    }
}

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
    if (testAttribute(Qt::WA_SetFont))
        bag.insert("Font", font());
    return bag;
}
