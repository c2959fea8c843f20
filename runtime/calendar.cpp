/*
 * Converts dates to day counts and back by way of 400-year eras of 146097 days, with years counted
 * from March so that the leap day comes last.
 */
#include "runtime/calendar.h"

#include <ctime>

namespace tq {

// Howard Hinnant's days-from-civil, on the proleptic Gregorian calendar.
int32_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  // Division cuts toward zero, so negative years are shifted first: -1 gives era -1, not 0.
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int32_t days, int& year, int& month, int& day) {
  days += 719468;
  const int era = (days >= 0 ? days : days - 146096) / 146097;
  const int doe = days - era * 146097;
  // Takes out the leap days, leaving 365 days to each year.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp + (mp < 10 ? 3 : -9);
  year = yoe + era * 400 + (month <= 2);
}

int32_t Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace tq
