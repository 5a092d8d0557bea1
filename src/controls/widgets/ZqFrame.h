#pragma once

#include "controls/widgets/ZqControlBase.h"
#include "services/ZqBorderStyles.h"

// A container with a window-frame border that reports the room inside it.
class ZqFrame : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int ScaleWidth READ ScaleWidth)
    Q_PROPERTY(int ScaleHeight READ ScaleHeight)
public:
    explicit ZqFrame(QWidget* parent = nullptr);

    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int v);
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor v);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    // Room inside the border, in twips.
    int ScaleWidth() const;
    int ScaleHeight() const;

    // Border thickness per side in pixels (3-D edge 2, thin border 1).
    static int borderThickness(int style);
    static void drawBorder(QPainter& p, const QRect& r, int style);

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_backStyle = 1;
    OleColor m_backColor = SysColor::ButtonFace;
    int m_borderStyle = bsRaisedLikeAButton;
};
