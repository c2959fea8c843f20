// The services' own parts: the program's random sequence and the clock's texts.

#include "runtime/services.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(StandardRandom, SameSequenceFromEveryStartAndInRange) {
  StandardRandom a, b;
  for (int i = 0; i < 10000; ++i) {
    const float x = a.NextRandom();
    ASSERT_EQ(x, b.NextRandom());
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
  }
}

TEST(ClockTexts, TimeAndDate) {
  EXPECT_EQ(TimeTextOf(0), "00:00:00");
  EXPECT_EQ(TimeTextOf(12 * 3600000LL + 59 * 1000 + 999), "12:00:59");
  EXPECT_EQ(TimeTextOf(86399999), "23:59:59");
  EXPECT_EQ(DateTextOf(2008, 1, 9), "09-01-2008");
}

}  // namespace
}  // namespace tq
