/*
 * Converts twips to whole pixels by dividing by the scale from TwipsPerPixel, then rounding to
 * nearest for layout or in the direction of travel for moves.
 */
#include "desktop/twips.h"

#include <algorithm>
#include <cmath>

namespace tq::desktop {
namespace {
// Positions come from single-precision twips; a quotient this close to a whole pixel is it.
constexpr double kSlack = 1e-6;
}  // namespace

double TwipsPerPixel(double logicalDpi) {
  // A zero, negative or NaN DPI falls back to 15 twips a pixel, so callers never divide by zero.
  return logicalDpi > 0 ? kTwipsPerInch / logicalDpi : kTwipsPerInch / 96;
}

int NearestPixel(double twips, double twipsPerPixel) {
  // Halves round away from zero: at 15, 22.5 twips give 2 and -22.5 give -2.
  return static_cast<int>(std::lround(twips / twipsPerPixel));
}

int PixelToward(double twips, int currentPixel, double twipsPerPixel) {
  const double pixels = twips / twipsPerPixel;
  if (std::abs(pixels - currentPixel) <= kSlack) return currentPixel;
  // At 15 twips a pixel, from pixel 10, 149 twips give 9 and 151 give 11; the slack keeps
  // 12.0000001 from becoming 13.
  if (pixels < currentPixel)
    return std::min(static_cast<int>(std::floor(pixels + kSlack)), currentPixel - 1);
  return std::max(static_cast<int>(std::ceil(pixels - kSlack)), currentPixel + 1);
}

PixelRect PixelRectOf(const ControlLayout& control, double twipsPerPixel) {
  const int x = NearestPixel(control.left, twipsPerPixel);
  const int y = NearestPixel(control.top, twipsPerPixel);
  // Size comes from rounded edges: left 20, width 20 at 15 spans pixels 1 to 3, so 2 wide, though
  // 20 alone rounds to 1.
  const int right = NearestPixel(static_cast<double>(control.left) + control.width, twipsPerPixel);
  const int bottom = NearestPixel(static_cast<double>(control.top) + control.height, twipsPerPixel);
  return {x, y, right - x, bottom - y};
}

PixelRect LineBandOf(const ControlLayout& line, double twipsPerPixel) {
  const int x = NearestPixel(line.left, twipsPerPixel);
  const int y = NearestPixel(line.top, twipsPerPixel);
  const int right = NearestPixel(static_cast<double>(line.left) + line.width, twipsPerPixel);
  // The line's height is ignored.
  return {x, y - kLineThicknessPixels / 2, right - x, kLineThicknessPixels};
}

}  // namespace tq::desktop
