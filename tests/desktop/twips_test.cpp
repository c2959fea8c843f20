// Twips against pixels: the scale by the screen's logical DPI, the rounding of a handler's move
// toward where it heads, and a control's place at a DPI where twips are no whole pixels.

#include "desktop/twips.h"

#include <gtest/gtest.h>

namespace tq::desktop {
namespace {

TEST(Twips, ScaleFollowsTheLogicalDpi) {
  EXPECT_EQ(TwipsPerPixel(96), 15);
  EXPECT_EQ(TwipsPerPixel(120), 12);
  EXPECT_EQ(TwipsPerPixel(192), 7.5);
  EXPECT_EQ(TwipsPerPixel(0), 15);  // a screen that reports nothing is taken at 96 DPI
}

TEST(Twips, AMoveIsRoundedToWholePixelsInItsDirection) {
  struct Case {
    const char* name;
    double twips;
    int current;
    double twipsPerPixel;
    int expected;
  };
  const Case cases[] = {
      {"no move", 1500, 100, 15, 100},
      {"a fraction left still moves a pixel", 1498.4, 100, 15, 99},
      {"a keeper step of 1.04 twips", 1500 - 1.04, 100, 15, 99},
      {"more than a pixel left", 1470.5, 100, 15, 98},
      {"onto a whole pixel", 1485, 100, 15, 99},
      {"a fraction right", 1500.2, 100, 15, 101},
      {"right onto a whole pixel", 1530, 100, 15, 102},
      {"float noise on the spot", 1500.0000001, 100, 15, 100},
      {"negative side", -20, 0, 15, -2},
      {"half pixels of a 192 DPI screen", 748.5, 100, 7.5, 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PixelToward(c.twips, c.current, c.twipsPerPixel), c.expected) << c.name;
}

TEST(Twips, ControlsKeepTheirEdgesAtAnyScale) {
  const ControlLayout& label3 = LayoutOf(ControlId::Label3);
  const ControlLayout& label4 = LayoutOf(ControlId::Label4);
  EXPECT_EQ(PixelRectOf(label3, 15), (PixelRect{256, 80, 33, 17}));
  // At 120 DPI (12 twips a pixel) each edge goes to its nearest pixel: 3840 / 12 = 320,
  // (3840 + 495) / 12 = 361.25.
  EXPECT_EQ(PixelRectOf(label3, 12), (PixelRect{320, 100, 41, 21}));
  // Label3 still ends inside Label4, as the twips say.
  const PixelRect a = PixelRectOf(label3, 12), b = PixelRectOf(label4, 12);
  EXPECT_GT(a.x + a.width, b.x);
  EXPECT_EQ(PixelRectOf(LayoutOf(ControlId::Text8), 7.5), (PixelRect{16, 240, 962, 162}));
  EXPECT_EQ(LineBandOf(LayoutOf(ControlId::Line1), 15), (PixelRect{8, 110, 480, 5}));
  EXPECT_EQ(LineBandOf(LayoutOf(ControlId::Line1), 7.5), (PixelRect{16, 222, 960, 5}));
}

}  // namespace
}  // namespace tq::desktop
