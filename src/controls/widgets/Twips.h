#pragma once

#include <cmath>

// Positions and sizes of the classic layout rules are in twips; the screen
// has 15 twips per pixel on both axes.
namespace Twips {

constexpr int PerPixelX = 15;
constexpr int PerPixelY = 15;

// Whole number nearest to v, halves to the even number.
inline int roundEven(double v) { return int(std::nearbyint(v)); }

inline int toPixelsX(double twips) { return roundEven(twips / PerPixelX); }
inline int toPixelsY(double twips) { return roundEven(twips / PerPixelY); }
inline int fromPixelsX(double pixels) { return roundEven(pixels * PerPixelX); }
inline int fromPixelsY(double pixels) { return roundEven(pixels * PerPixelY); }

// The short names the windows lay out with, and the usual metrics.
constexpr int TwipsPerPixel = PerPixelX;
constexpr int Margin = 120, ButtonWidth = 1215, ButtonHeight = 375, BoxHeight = 315, LabelHeight = 255;
inline int px(double twips) { return toPixelsX(twips); }
inline int tw(double pixels) { return fromPixelsX(pixels); }

} // namespace Twips
