#pragma once

#include "controls/widgets/ZqFrame.h"

#include <QImage>

class QScrollBar;

// A container that scrolls its controls with its own scroll bars and paints
// its background as one colour or a four-corner gradient.
class ZqFrameEx : public ZqControlBase {
    Q_OBJECT
    Q_PROPERTY(bool AllowScrollHoriz READ AllowScrollHoriz WRITE setAllowScrollHoriz)
    Q_PROPERTY(bool AllowScrollVert READ AllowScrollVert WRITE setAllowScrollVert)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint BackColorTR READ BackColorTR WRITE setBackColorTR)
    Q_PROPERTY(uint BackColorBL READ BackColorBL WRITE setBackColorBL)
    Q_PROPERTY(uint BackColorBR READ BackColorBR WRITE setBackColorBR)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int OffSetX READ OffSetX)
    Q_PROPERTY(int OffSetY READ OffSetY)
public:
    explicit ZqFrameEx(QWidget* parent = nullptr);

    bool AllowScrollHoriz() const { return m_allowH; }
    void setAllowScrollHoriz(bool v);
    bool AllowScrollVert() const { return m_allowV; }
    void setAllowScrollVert(bool v);
    OleColor BackColor() const { return m_back; }
    void setBackColor(OleColor v);
    OleColor BackColorTR() const { return m_tr; }
    void setBackColorTR(OleColor v);
    OleColor BackColorBL() const { return m_bl; }
    void setBackColorBL(OleColor v);
    OleColor BackColorBR() const { return m_br; }
    void setBackColorBR(OleColor v);
    int BorderStyle() const { return m_border; }
    void setBorderStyle(int v);
    // Scroll offsets now applied to the contained controls, in twips.
    int OffSetX() const { return m_offX; }
    int OffSetY() const { return m_offY; }

    QScrollBar* hsc() const { return m_hsc; }
    QScrollBar* vsc() const { return m_vsc; }
    ZqFrame* zqfraCorner() const { return m_corner; }
    // The controls placed inside the frame (not its own bars and corner).
    QList<QWidget*> containedControls() const;
    // The background image (null when all four corners are one colour).
    const QImage& background();

    void ReadProperties(const QVariantMap& bag) override;
    QVariantMap WriteProperties() const override;

signals:
    void Resize();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void UpdateScrollBars();
    void ApplyScroll();
    void PaintBackground();

    bool m_allowH = false, m_allowV = false;
    OleColor m_back = SysColor::ButtonFace, m_tr = SysColor::ButtonFace, m_bl = SysColor::ButtonFace,
             m_br = SysColor::ButtonFace;
    int m_border = bsSunkLikeAPictureBox;
    int m_offX = 0, m_offY = 0;
    QScrollBar* m_hsc;
    QScrollBar* m_vsc;
    ZqFrame* m_corner;
    QImage m_gradient; // cached background for the current size and colours
};
