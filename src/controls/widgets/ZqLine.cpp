/*
 * Lays out two thin rectangles from the style, the flat size and the control's size, and fills
 * them when painting. Whatever affects geometry (style, flat size, a resize) goes through
 * layoutLines, which also asks for a repaint; the colour setters need only the repaint. Painting
 * does no arithmetic, so the rectangles must be current before it runs.
 */
#include "controls/widgets/ZqLine.h"

#include <QPainter>

ZqLine::ZqLine(QWidget* parent) : ZqControlBase(parent)
{
    layoutLines();
}

void ZqLine::setLineStyle(int v)
{
    m_style = v;
    layoutLines();
    propertyChanged("LineStyle");
}

void ZqLine::setColourDarkLine(OleColor v)
{
    m_dark = v;
    update();
    propertyChanged("ColourDarkLine");
}

void ZqLine::setColourLightLine(OleColor v)
{
    m_light = v;
    update();
    propertyChanged("ColourLightLine");
}

void ZqLine::setFlatLineSize(int v)
{
    // Keeps the low 16 bits and then at least 1: 0 becomes 1, and 65541 becomes 5.
    m_flatSize = std::max(1, v & 0xFFFF);
    layoutLines();
    propertyChanged("FlatLineSize");
}

void ZqLine::layoutLines()
{
    // The chosen thickness counts only in the flat styles; the etched pairs are one pixel each.
    const int darkSize = isFlat() ? m_flatSize : 1;
    const int w = width(), h = height();
    switch (m_style) {
    case LS_Horizontal:
        m_lneDark = QRect(0, 0, w, darkSize);
        m_lneLight = QRect(0, 1, w, 1);
        break;
    case LS_HorizontalInverted:
        m_lneDark = QRect(0, 1, w, darkSize);
        m_lneLight = QRect(0, 0, w, 1);
        break;
    case LS_HorizontalFlat:
        m_lneDark = QRect(0, 0, w, darkSize);
        m_lneLight = QRect(0, 0, w, 1);
        break;
    case LS_Vertical:
        m_lneDark = QRect(0, 0, darkSize, h);
        m_lneLight = QRect(1, 0, 1, h);
        break;
    case LS_VerticalInverted:
        m_lneDark = QRect(1, 0, darkSize, h);
        m_lneLight = QRect(0, 0, 1, h);
        break;
    // Takes LS_VerticalFlat and also any unknown number, which gives a single one-pixel vertical
    // line.
    default:
        m_lneDark = QRect(0, 0, darkSize, h);
        m_lneLight = QRect(0, 0, 1, h);
        break;
    }
    // Relies on the etched styles being numbered 0 to 3 without a gap. The light rectangle is set
    // in the flat styles too, but this flag keeps it from covering the dark one.
    m_lightVisible = !isFlat() && m_style >= LS_Horizontal && m_style <= LS_VerticalInverted;
    update();
}

void ZqLine::resizeEvent(QResizeEvent*) { layoutLines(); }

void ZqLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(m_lneDark, modGraphics::toQColor(m_dark));
    if (m_lightVisible)
        p.fillRect(m_lneLight, modGraphics::toQColor(m_light));
}

void ZqLine::ReadProperties(const QVariantMap& bag)
{
    // The setters are used so that the size limit and the layout apply to loaded values as well.
    setColourDarkLine(PropertyBag::read(bag, "ColourDarkLine", SysColor::ButtonShadow).toUInt());
    setColourLightLine(PropertyBag::read(bag, "ColourLightLine", SysColor::Highlight3D).toUInt());
    setLineStyle(PropertyBag::read(bag, "LineStyle", 0).toInt());
    setFlatLineSize(PropertyBag::read(bag, "FlatLineSize", 1).toInt());
}

QVariantMap ZqLine::WriteProperties() const
{
    QVariantMap bag;
    PropertyBag::write(bag, "ColourDarkLine", m_dark, SysColor::ButtonShadow);
    PropertyBag::write(bag, "ColourLightLine", m_light, SysColor::Highlight3D);
    PropertyBag::write(bag, "LineStyle", m_style, 0);
    PropertyBag::write(bag, "FlatLineSize", m_flatSize, 1);
    return bag;
}
