// The window on a screen of 192 DPI (run by CTest with such an offscreen screen, once with
// Qt's scaling to device-independent pixels and once without; on any other screen the test is
// skipped): it keeps its proportions, twice the size in device pixels.

#include "tests/desktop/desktop_fixture.h"

#include <QScreen>

namespace tq::desktop::test {
namespace {

TEST_F(DesktopTest, HiDpiWindowKeepsItsProportions) {
  QScreen* screen = widget().screen();
  const double ratio = screen->devicePixelRatio();
  if (screen->logicalDotsPerInch() * ratio != 192) {
    GTEST_SKIP() << "skipped: the screen has " << screen->logicalDotsPerInch() * ratio
                 << " DPI, not 192; desktop.hidpi_scaling0 and desktop.hidpi_scaling1 run this "
                    "test on a 192 DPI screen";
  }
  EXPECT_EQ(widget().twipsPerPixel(), 1440 / screen->logicalDotsPerInch());
  // In device pixels: 7.5 twips a pixel.
  EXPECT_EQ(widget().size() * ratio, QSize(996, 438));
  const QRect command1 = control(ControlId::Command1)->geometry();
  EXPECT_EQ(QRect(command1.topLeft() * ratio, command1.size() * ratio), QRect(288, 64, 210, 66));
  EXPECT_EQ(control(ControlId::Text8)->size() * ratio, QSize(962, 162));
  // The screen of 1920 x 1200 device pixels is 10 x 6.25 inches.
  EXPECT_EQ(form().ScreenWidth(), 14400);
  EXPECT_EQ(form().ScreenHeight(), 9000);
  EXPECT_EQ(form().Width(),
            static_cast<float>(widget().frameGeometry().width() * widget().twipsPerPixel()));
}

}  // namespace
}  // namespace tq::desktop::test
