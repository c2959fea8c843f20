/*
 * Drives a Window over a test harness the way a pupil would, through Tab, clicks, Enter and direct
 * focus moves, then checks the form's focus, values and text and the dialogs shown. The fixture
 * tests each get a fresh harness and window, and call Start first because it places the focus they
 * begin from. The last test needs no window and checks the event table itself.
 */
#include "window/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/rig.h"

namespace tq {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  test::Harness h;
  // Declared after h because Window keeps a reference to h.services: members are built in order
  // and destroyed in reverse, so the harness outlives the window.
  Window window{h.services};
};

TEST_F(WindowTest, StartsWithTheFocusInText5) {
  window.Start();
  EXPECT_EQ(window.form().Focus(), ControlId::Text5);
  EXPECT_EQ(window.form().SignedIn, 0);
}

// From the start, Tab and Shift+Tab each visit every control that takes the focus once, in the
// tab order one way and the other, and come back to Text5.
TEST(WindowTabOrder, TabAndBackTabGoRoundTheFocusableControls) {
  const struct {
    const char* key;
    void (Window::*press)();
    std::vector<ControlId> focus;  // after each press
  } cases[] = {
      {"Tab",
       &Window::Tab,
       {ControlId::Text6, ControlId::Text7, ControlId::Command1, ControlId::Command2,
        ControlId::Text1, ControlId::Text8, ControlId::Check2, ControlId::Check3,
        ControlId::Text5}},
      {"Shift+Tab",
       &Window::BackTab,
       {ControlId::Check3, ControlId::Check2, ControlId::Text8, ControlId::Text1,
        ControlId::Command2, ControlId::Command1, ControlId::Text7, ControlId::Text6,
        ControlId::Text5}},
  };
  for (const auto& c : cases) {
    test::Harness h;
    Window window{h.services};
    window.Start();
    for (ControlId id : c.focus) {
      (window.*c.press)();
      EXPECT_EQ(window.form().Focus(), id) << c.key << " to " << LayoutOf(id).name;
    }
  }
}

TEST_F(WindowTest, TabSkipsDisabledButtonsAndDisablingMovesTheFocusOn) {
  window.Start();
  window.FocusTo(ControlId::Command1);
  window.form().SetEnabled(ControlId::Command1, false);
  EXPECT_EQ(window.form().Focus(), ControlId::Command2);
  window.form().SetEnabled(ControlId::Command2, false);
  EXPECT_EQ(window.form().Focus(), ControlId::Text1);
  // Both buttons are still disabled here, so Tab from Text7 passes over them and lands on Text1.
  window.FocusTo(ControlId::Text7);
  window.Tab();
  EXPECT_EQ(window.form().Focus(), ControlId::Text1);
}

TEST_F(WindowTest, ControlsThatCannotTakeTheFocus) {
  window.Start();
  for (ControlId id : {ControlId::Text2, ControlId::Text3, ControlId::Text4, ControlId::Label1,
                       ControlId::Label5, ControlId::Line1, ControlId::File1, ControlId::Timer1}) {
    EXPECT_FALSE(window.FocusTo(id)) << LayoutOf(id).name;
    // Timer1 has a row in the event table, but for Tick, so a click cannot reach its handler.
    window.Click(id);
    EXPECT_EQ(window.form().Focus(), ControlId::Text5);
  }
  EXPECT_TRUE(h.dialogs.shown.empty()) << "an inert control ran a handler";
  // The sign-in labels run their handler on a click but never take the focus.
  h.dialogs.texts.push_back(std::nullopt);         // cancel the name prompt
  h.dialogs.buttons.push_back(MessageAnswer::Ok);  // and close the refusal
  EXPECT_FALSE(window.FocusTo(ControlId::Label3));
  window.Click(ControlId::Label3);
  EXPECT_EQ(window.form().Focus(), ControlId::Text5);
  EXPECT_EQ(h.dialogs.shown.size(), 2u);
}

TEST_F(WindowTest, ClickOnACheckBoxTogglesAndAGreyedBoxBecomesTicked) {
  window.Start();
  Form& form = window.form();
  window.Click(ControlId::Check2);
  EXPECT_EQ(form.Value(ControlId::Check2), 1);
  EXPECT_EQ(form.Focus(), ControlId::Check2);
  window.Click(ControlId::Check2);
  EXPECT_EQ(form.Value(ControlId::Check2), 0);
  // Click clears a box only when its value is exactly 1, so the greyed value 2 becomes 1 and not
  // 0.
  form.PupilSetsValue(ControlId::Check3, 2);
  window.Click(ControlId::Check3);
  EXPECT_EQ(form.Value(ControlId::Check3), 1);
}

TEST_F(WindowTest, EnterAddsALineBreakOnlyInTheDisplay) {
  window.Start();
  // The focus is still in Text5, so this Enter must leave the starting text as it is.
  window.PressEnter();
  EXPECT_EQ(window.form().Text(ControlId::Text5), "2");
  window.FocusTo(ControlId::Text8);
  window.PressEnter();
  EXPECT_EQ(window.form().Text(ControlId::Text8), "\r\n");
}

// Dispatch stops at the first row that matches, so a second row for the same control and event
// would never run.
TEST(EventTable, EveryEventHasOneHandler) {
  for (size_t i = 0; i < kEventTable.size(); ++i)
    for (size_t j = i + 1; j < kEventTable.size(); ++j)
      EXPECT_FALSE(kEventTable[i].control == kEventTable[j].control &&
                   kEventTable[i].event == kEventTable[j].event)
          << "rows " << i << " and " << j;
}

}  // namespace
}  // namespace tq
