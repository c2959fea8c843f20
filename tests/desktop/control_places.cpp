// tq_control_places: prints where each shown control of the window stands in its client area
// on a 96 DPI screen, one line "NAME X Y WIDTH HEIGHT" in pixels, placed exactly as the main
// widget places it. Tests that drive the real program from outside click at these places.

#include "desktop/twips.h"
#include "form/layout.h"

#include <cstdio>

int main() {
  const double twipsPerPixel = tq::desktop::TwipsPerPixel(96);
  for (const tq::ControlLayout& c : tq::kLayout) {
    if (c.kind == tq::ControlKind::FileList || c.kind == tq::ControlKind::Timer) continue;
    const tq::desktop::PixelRect r = c.kind == tq::ControlKind::Line
                                         ? tq::desktop::LineBandOf(c, twipsPerPixel)
                                         : tq::desktop::PixelRectOf(c, twipsPerPixel);
    std::printf("%.*s %d %d %d %d\n", static_cast<int>(c.name.size()), c.name.data(), r.x, r.y,
                r.width, r.height);
  }
  return 0;
}
