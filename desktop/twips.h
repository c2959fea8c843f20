#pragma once
// Twips (1/1440 inch) against device-independent pixels: the screen's logical DPI sets the
// scale (15 twips a pixel at 96 DPI). Pure arithmetic, so the rounding rules are tested alone.

#include "form/layout.h"

namespace tq::desktop {

inline constexpr double kTwipsPerInch = 1440;

// A rectangle in whole pixels.
struct PixelRect {
  int x, y, width, height;
  bool operator==(const PixelRect&) const = default;
};

double TwipsPerPixel(double logicalDpi);

// The nearest whole pixel of a length or position in twips.
int NearestPixel(double twips, double twipsPerPixel);

// The whole-pixel position for a position in twips that a handler set, from the pixel the
// window stands at now: rounded in the direction of the move, so that any move of a fraction
// of a pixel still moves the window by at least one pixel, and a move toward a limit never
// stops short of it.
int PixelToward(double twips, int currentPixel, double twipsPerPixel);

// A control's place in the client area; each edge goes to its nearest pixel, so controls that
// touch or overlap in twips do so in pixels too.
PixelRect PixelRectOf(const ControlLayout& control, double twipsPerPixel);

// The band the line Line1 fills: from its start to its end, kLineThicknessPixels thick,
// centred on its y.
PixelRect LineBandOf(const ControlLayout& line, double twipsPerPixel);

}  // namespace tq::desktop
