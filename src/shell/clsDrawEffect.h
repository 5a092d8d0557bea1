#pragma once

#include "core/modGraphics.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <optional>

class QImage;
class QPaintDevice;
class QPainter;
class QWidget;

// One caption effect drawn straight onto a paint device: the caption in its
// font and font quality, an optional opaque background, optional sunken
// rings around it, optionally composed off-screen over a copy of a
// background picture. Colours are RGB values &H00BBGGRR.
class clsDrawEffect {
public:
    using Colour = modGraphics::Colour;

    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    int16_t BorderThickness = 0;
    QString Caption;
    QFont Font;
    // 1 anti-aliased, 2 not anti-aliased, otherwise the default quality.
    int32_t FontAntiAliased = 0;
    bool TrackControlPosition = false;
    QWidget* TrackControl = nullptr;
    // 0 left, 1 right, 2 centred.
    int32_t Alignment = 0;
    // 1 opaque, 0 transparent.
    int16_t BackStyle = 0;
    Colour BackColor = 0;
    int16_t InsideBorderTopLeft = 0, InsideBorderBottomRight = 0;
    bool AnimationInclude = false;
    int32_t AnimationDelay = 0;
    // The background picture, read for the off-screen composition (nullptr: none).
    const QImage* BackgroundDC = nullptr;
    bool AnimationIncludesCaption = false;
    Colour Colour3dDkShadow = 0, ColourBtnShadow = 0, ColourBtnFace = 0, ColourBtnHighlight = 0;

    // The font drawn with, built on first use and kept from then on.
    QFont FontHandle();
    Colour ForeColor() const { return m_foreColor; }
    void setForeColor(Colour lColor) { m_foreColor = lColor; }
    // The device to draw on; nullptr draws on the owner window itself, which
    // is only possible while that window paints.
    QPaintDevice* hdc() const { return m_hdc; }
    void sethdc(QPaintDevice* device) { m_hdc = device; }
    // The owner window; without one the effect draws nothing.
    QWidget* hWnd() const { return m_hWnd; }
    void sethWnd(QWidget* window) { m_hWnd = window; }

    void Paint();

    // Horizontal offset of a caption textWidth pixels wide within width:
    // centred halves round to the even number.
    static int CaptionOffset(int alignment, int width, int textWidth);
    // Left, Top, Width and Height become the control's (pixels).
    void SetSizeFromControl(const QWidget* SizeControl);

private:
    void drawRings(QPainter& p, const QRect& work) const;
    void drawCaption(QPainter& p, const QRect& work, const QRect& outer, bool fillOpaque);

    Colour m_foreColor = 0;
    QPaintDevice* m_hdc = nullptr;
    QWidget* m_hWnd = nullptr;
    std::optional<QFont> m_fontHandle;
};
