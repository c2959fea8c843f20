#pragma once
// Dates as whole days: days since 1 January 1970 of a date on the Gregorian calendar (also
// before 1582), and the date of such a day. The cards' dates and the report's periods count in
// these days; the clock gives the date of today.

#include <cstdint>

namespace tq {

int32_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int32_t days, int& year, int& month, int& day);
// Today, by the machine's local time.
int32_t Today();

}  // namespace tq
