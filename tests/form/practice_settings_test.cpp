#include "form/practice_settings.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

// The view reads the window at each call, numbers as the fields' texts read, and a box only
// when it is ticked, never when greyed.
TEST(PracticeSettings, ReadsTheWindowLiveAndAGreyedBoxIsNotTicked) {
  Form form;
  const PracticeSettings settings(form);
  EXPECT_EQ(settings.Digits(), 2);
  EXPECT_EQ(settings.Pairs(), 4);
  EXPECT_EQ(settings.Problems(), 10);
  EXPECT_EQ(settings.Places(), 0);  // Text1 starts empty
  form.PupilTypes(ControlId::Text7, " 3x");
  form.PupilTypes(ControlId::Text1, "2.5");
  EXPECT_EQ(settings.Problems(), 3);
  EXPECT_EQ(settings.ProblemsAsTyped(), " 3x");
  EXPECT_EQ(settings.Places(), 2.5);
  const struct {
    int16_t value;
    bool ticked;
  } boxes[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& b : boxes) {
    form.PupilSetsValue(ControlId::Check2, b.value);
    form.PupilSetsValue(ControlId::Check3, b.value);
    EXPECT_EQ(settings.MinusAllowed(), b.ticked) << b.value;
    EXPECT_EQ(settings.DivisionAllowed(), b.ticked) << b.value;
  }
}

}  // namespace
}  // namespace tq
