#include "form/form.h"

#include <gtest/gtest.h>

#include "runtime/codes.h"

namespace tq {
namespace {

TEST(Layout, TableRowsFollowTheControlOrder) {
  for (size_t i = 0; i < kLayout.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(kLayout[i].id), i) << kLayout[i].name;
    EXPECT_EQ(ControlByName(kLayout[i].name), kLayout[i].id);
  }
  EXPECT_FALSE(ControlByName("Text9"));
  // The rows stand in tab order; the line and the timer, which have none, come last.
  for (size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].tabIndex >= 0)
      EXPECT_EQ(kLayout[i].tabIndex, static_cast<int>(i)) << kLayout[i].name;
    else
      EXPECT_GE(i, kLayout.size() - 2) << kLayout[i].name;
  }
}

// A new Form holds every row's text in Windows-1251 and its enabled flag, no box ticked, and an
// outer size of the client area plus the frame.
TEST(Layout, ANewFormHoldsTheTable) {
  const Form form;
  for (const ControlLayout& c : kLayout) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(form.Text(c.id), Cp1251(c.text));
    EXPECT_EQ(form.Enabled(c.id), c.enabled);
    EXPECT_EQ(form.Value(c.id), 0);
  }
  // One byte a character, as the files hold them.
  EXPECT_EQ(form.Caption(ControlId::Label4), "\xC8\xED\xEA\xEE\xE3\xED\xE8\xF2\xEE");
  EXPECT_EQ(form.Width(), kClientWidth + 90);
  EXPECT_EQ(form.Height(), kClientHeight + 480);
}

TEST(Layout, ColoursAreBlueGreenRedFromTheTop) {
  const Rgb orange = RgbOf(0x000080FF);
  EXPECT_EQ(orange.red, 255);
  EXPECT_EQ(orange.green, 128);
  EXPECT_EQ(orange.blue, 0);
}

}  // namespace
}  // namespace tq
