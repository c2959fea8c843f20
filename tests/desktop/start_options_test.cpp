// Which Qt platforms the program tries, from the displays the session names.

#include "desktop/start_options.h"

#include <gtest/gtest.h>

#include <string>

namespace tq::desktop {
namespace {

TEST(StartOptions, TriesXOnlyWhereThereIsAnXDisplay) {
  const struct {
    bool x, wayland;
    const char* platforms;  // nullptr: left to Qt
  } cases[] = {
      {true, false, "xcb;wayland"},
      {true, true, "xcb;wayland"},  // a Wayland session with its XWayland
      {false, true, "wayland"},     // no X server: no X connection tried
      {false, false, nullptr},
  };
  for (const auto& c : cases) {
    const auto platforms = PlatformsFor(c.x, c.wayland);
    EXPECT_EQ(platforms ? std::string(*platforms) : "(none)", c.platforms ? c.platforms : "(none)")
        << "X " << c.x << ", Wayland " << c.wayland;
  }
}

}  // namespace
}  // namespace tq::desktop
