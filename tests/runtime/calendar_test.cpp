// Dates as whole days, both ways.

#include "runtime/calendar.h"

#include <gtest/gtest.h>

namespace tq::test {
namespace {

TEST(Calendar, DaysGoBothWays) {
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
  for (const int32_t day : {-1000, 0, 11016, 11017, 13887, 20000}) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    EXPECT_EQ(DaysFromCivil(y, m, d), day);
  }
}

}  // namespace
}  // namespace tq::test
