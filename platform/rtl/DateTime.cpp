// Dates and times as days since 1899-12-30. Before that day the value is
// negative while its fraction is still the time of day counted forward from
// midnight: -1.25 is 1899-12-29 06:00.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/rtl/DateTimeInternal.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Int64 so that the products and quotients in Split are done in 64 bits: a day number times this
// constant soon exceeds 32.
constexpr int64_t kMSecsPerDay = 86400000;
constexpr int32_t kDateDelta = 693594;  // days from 0001-01-01 to 1899-12-30

const uint16_t kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Whole milliseconds of the value, split into a day (towards zero) and the
// milliseconds of the day (counted forward). false when out of range.
bool Split(TDateTime dt, int64_t& day, int64_t& msec) {
  // The negated comparison also turns away NaN, for which every ordered comparison is false. The
  // bound keeps the product below about 2.6e14, which fits int64_t and which a double still
  // resolves to whole milliseconds.
  if (!(std::fabs(dt) < 3.0e6)) return false;
  int64_t total = std::llround(dt * static_cast<double>(kMSecsPerDay));
  day = total / kMSecsPerDay;
  // The magnitude is taken before the remainder, so the time counts forward for negative values
  // too: -1.25 is -108000000 ms, which gives day -1 and 21600000 ms, or 06:00.
  msec = (total < 0 ? -total : total) % kMSecsPerDay;
  return true;
}

}  // namespace

bool IsLeapYear(uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime& date) {
  // The month must be checked before it indexes kMonthDays. On false, date is left as it was.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  const uint16_t* days = kMonthDays[IsLeapYear(year) ? 1 : 0];
  if (day > days[month - 1]) return false;
  int32_t d = day;
  for (int i = 0; i < month - 1; ++i) d += days[i];
  int32_t y = year - 1;
  // The leap days of the full years before this one are added, then the epoch is taken off. For
  // 1899-12-30, y is 1898 and d is 364: 692770 + 474 - 18 + 4 + 364 - 693594 = 0.
  date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + d - kDateDelta);
  return true;
}

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec, TDateTime& time) {
  // A second of 60 is refused, so the largest result is 86399999 ms and stays below one whole day.
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  time = static_cast<double>(hour * 3600000 + min * 60000 + sec * 1000 + msec) / static_cast<double>(kMSecsPerDay);
  return true;
}

TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDate(TDateTime date, uint16_t& year, uint16_t& month, uint16_t& day) {
  // The outputs stay zero when the value is out of range or the year falls outside 1 to 9999, and
  // no exception is raised.
  year = month = day = 0;
  int64_t d, ms;
  if (!Split(date, d, ms)) return;
  int64_t t = d + kDateDelta - 1;  // 0 is 0001-01-01
  if (t < 0) return;
  const int64_t D1 = 365, D4 = 1461, D100 = 36524, D400 = 146097;
  int64_t y = 1 + (t / D400) * 400;
  t %= D400;
  int64_t i = t / D100;
  t %= D100;
  // The last day of a 400-year cycle divides into a fifth century that does not exist, so it goes
  // back to the fourth. 2000-12-31 has t = 146096 here, giving i = 4 and t = 0, corrected to i = 3
  // and t = 36524.
  if (i == 4) {
    --i;
    t += D100;
  }
  y += i * 100;
  y += (t / D4) * 4;
  t %= D4;
  i = t / D1;
  t %= D1;
  // The same correction for day 366 of a leap year, which would otherwise open a fifth year of the
  // four-year group.
  if (i == 4) {
    --i;
    t += D1;
  }
  y += i;
  if (y > 9999) return;
  const uint16_t* days = kMonthDays[IsLeapYear(static_cast<uint16_t>(y)) ? 1 : 0];
  int m = 0;
  while (t >= days[m]) t -= days[m++];
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m + 1);
  day = static_cast<uint16_t>(t + 1);
}

void DecodeTime(TDateTime time, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
  hour = min = sec = msec = 0;
  int64_t d, ms;
  if (!Split(time, d, ms)) return;
  hour = static_cast<uint16_t>(ms / 3600000);
  min = static_cast<uint16_t>(ms / 60000 % 60);
  sec = static_cast<uint16_t>(ms / 1000 % 60);
  msec = static_cast<uint16_t>(ms % 1000);
}

int32_t DayOfWeek(TDateTime date) {
  int64_t d, ms;
  if (!Split(date, d, ms)) return 0;
  int64_t t = d + kDateDelta;  // 1 is 0001-01-01, a Monday
  int64_t r = t % 7;
  // The remainder of a negative day number is negative in C++, so dates before year 1 are shifted
  // back into 0..6.
  if (r < 0) r += 7;
  // Sunday is 1 and Saturday 7, with 0 left for values out of range. For 1899-12-30, 693594 % 7 is
  // 6, so the result is 7.
  return static_cast<int32_t>(r + 1);
}

namespace detail {

TDateTime ComposeDateTime(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

}  // namespace detail

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  // Date and time come from one clock reading, so they cannot fall on different sides of midnight.
  // Callers that need both parts should split one Now() instead of calling Date() and Time().
  TDateTime date = EncodeDate(static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                              static_cast<uint16_t>(local.tm_mday));
  // tm_sec can be 60 in a leap second, which EncodeTime would reject with an exception.
  TDateTime time = EncodeTime(static_cast<uint16_t>(local.tm_hour), static_cast<uint16_t>(local.tm_min),
                              static_cast<uint16_t>(std::min(local.tm_sec, 59)),
                              static_cast<uint16_t>(ts.tv_nsec / 1000000));
  return detail::ComposeDateTime(date, time);
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() { return Frac(Now()); }

}  // namespace kelbox
