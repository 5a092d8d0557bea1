/*
 * Declares a line control whose style, colours and flat thickness are stored here, with the two
 * rectangles derived from them. Any change to the style or thickness must be followed by
 * layoutLines, or the rectangles and the visibility flag go stale.
 */
#pragma once

#include "controls/widgets/ZqControlBase.h"

// The etched styles must stay together as 0 to 3: the test for showing the light line is a range
// check on these numbers.
enum ZqLineStylesEnum {
    LS_Horizontal = 0,
    LS_HorizontalInverted = 1,
    LS_Vertical = 2,
    LS_VerticalInverted = 3,
    LS_HorizontalFlat = 4,
    LS_VerticalFlat = 5,
};

// An etched rule of a dark and a light line, or one dark line of a chosen
// thickness in the flat styles.
class ZqLine : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(int LineStyle READ LineStyle WRITE setLineStyle)
    Q_PROPERTY(uint ColourDarkLine READ ColourDarkLine WRITE setColourDarkLine)
    Q_PROPERTY(uint ColourLightLine READ ColourLightLine WRITE setColourLightLine)
    Q_PROPERTY(int FlatLineSize READ FlatLineSize WRITE setFlatLineSize)
public:
    explicit ZqLine(QWidget* parent = nullptr);

    int LineStyle() const { return m_style; }
    void setLineStyle(int v);
    OleColor ColourDarkLine() const { return m_dark; }
    void setColourDarkLine(OleColor v);
    OleColor ColourLightLine() const { return m_light; }
    void setColourLightLine(OleColor v);
    int FlatLineSize() const { return m_flatSize; }
    void setFlatLineSize(int v);

    // The two lines as laid out, in pixels of the control.
    QRect lneDark() const { return m_lneDark; }
    // Holds a rectangle even in the flat styles, so check lightLineVisible() before treating it as
    // drawn.
    QRect lneLight() const { return m_lneLight; }
    bool lightLineVisible() const { return m_lightVisible; }

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void layoutLines();
    bool isFlat() const { return m_style == LS_HorizontalFlat || m_style == LS_VerticalFlat; }

    int m_style = LS_Horizontal;
    OleColor m_dark = SysColor::ButtonShadow;
    OleColor m_light = SysColor::Highlight3D;
    // Kept at 1 or more by setFlatLineSize, and remembered while an etched style ignores it.
    int m_flatSize = 1;
    QRect m_lneDark, m_lneLight;
    bool m_lightVisible = true;
};
