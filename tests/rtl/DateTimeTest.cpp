/*
 * Checks the conversions between calendar fields, text and TDateTime, a count of days from
 * 1899-12-30 whose fraction is the time of day. Expected values are mostly built with EncodeDate
 * and EncodeTime, which the first test pins to plain day numbers. Formatting and parsing read the
 * process-wide FormatSettings() unless a call passes its own, so a test that edits them holds a
 * SettingsGuard. Tests on short dates take the current year from Date(), so their expected values
 * move with the clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

TDateTime Sample() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); }

// Restores the process-wide settings after a test changes them.
class SettingsGuard {
 public:
  // FSaved is a full copy, so later edits through FormatSettings() do not reach it.
  SettingsGuard() : FSaved(FormatSettings()) {}
  ~SettingsGuard() { FormatSettings() = FSaved; }

 private:
  TFormatSettings FSaved;
};

TEST(DateTime, EncodeAndDecodeAroundTheEpoch) {
  struct Case {
    uint16_t Y, M, D;
    double Days;
  } cases[] = {{1899, 12, 30, 0},      {1899, 12, 31, 1},     {1899, 12, 29, -1},   {1900, 1, 1, 2},
               {1900, 3, 1, 61},       {2000, 2, 29, 36585},  {2024, 3, 5, 45356}, {1, 1, 1, -693593},
               {9999, 12, 31, 2958465}, {1800, 1, 1, -36522}};
  for (const auto& c : cases) {
    // Whole days are exact in a double, so plain equality is enough here.
    EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Days) << c.Y << "-" << c.M << "-" << c.D;
    uint16_t y, m, d;
    DecodeDate(c.Days, y, m, d);
    EXPECT_EQ(y, c.Y);
    EXPECT_EQ(m, c.M);
    EXPECT_EQ(d, c.D);
  }
  // 1900 is no leap year, April has 30 days, and years run from 1 to 9999.
  for (auto [y, m, d] : {std::tuple{2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}}) {
    // The 7 is a marker: a failed call must leave the caller's value alone.
    TDateTime out = 7;
    EXPECT_FALSE(TryEncodeDate(uint16_t(y), uint16_t(m), uint16_t(d), out));
    EXPECT_EQ(out, 7);
  }
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
}

TEST(DateTime, NegativeValuesCountTheTimeForward) {
  // 1899-12-29 06:00 is -1.25: the day is -1 and the fraction .25 is 06:00
  uint16_t y, m, d, h, n, s, ms;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ((std::tuple{y, m, d, h, n}), (std::tuple{1899, 12, 29, 6, 0}));
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn", -1.75), u"1899-12-29 18:00");
  // The whole part of -0.5 is 0, so the date is the epoch itself and .5 is noon.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn", -0.5), u"1899-12-30 12:00");
  // Before the epoch the time is subtracted from the day: -1 - 0.25 = -1.25. Adding it would give
  // -0.75, which is 18:00 on 1899-12-30.
  EXPECT_EQ(StrToDateTime(u"1899-12-29 06:00:00"), -1.25);
  EXPECT_EQ(StrToDateTime(u"1899-12-31 06:00:00"), 1.25);
}

TEST(DateTime, DecodeTimeRoundsToTheMillisecondAndRollsOver) {
  uint16_t h, n, s, ms, y, m, d;
  TDateTime t = Sample();
  // The sum of date and time is not exact in binary, so cutting off instead of rounding could show
  // 44 ms.
  DecodeTime(t, h, n, s, ms);
  EXPECT_EQ((std::tuple{h, n, s, ms}), (std::tuple{14, 7, 9, 45}));
  // a hair before midnight is midnight of the next day, for date and time alike
  TDateTime late = EncodeDate(2024, 3, 5) + 0.99999999999;
  // The value is 1e-11 of a day, under a microsecond, short of midnight. The time rounds up to
  // 24:00, so the date has to move on with it.
  DecodeDate(late, y, m, d);
  DecodeTime(late, h, n, s, ms);
  EXPECT_EQ((std::tuple{y, m, d, h, n, s, ms}), (std::tuple{2024, 3, 6, 0, 0, 0, 0}));
}

TEST(DateTime, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);    // Tuesday
  // This is day -6, so the weekday calculation must also wrap correctly for negative days.
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);       // Monday
}

TEST(FormatDateTime, SpecifiersWithTheProcessSettings) {
  const TDateTime t = Sample();
  // An m after an hour means minutes, even with quoted text between them, so "hh:mm" gives 14:07
  // while "mm/dd" starts with the month. The slash stands for the date separator, here a dash. An
  // am/pm marker switches the hour before it to the 12-hour clock.
  struct Case {
    const char* Format;
    const char* Expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
      {"c", "2024-03-05 14:07:09"},
      {"", "2024-03-05 14:07:09"},
      {"y yy yyyy", "24 24 2024"},
      {"m mm mmm mmmm", "3 03 Mar March"},
      {"d dd ddd dddd", "5 05 Tue Tuesday"},
      {"ddddd", "2024-03-05"},
      {"h hh n nn s ss z zzz", "14 14 7 07 9 09 45 045"},
      {"hh:mm", "14:07"},
      {"h 'x' m", "14 x 7"},
      {"mm/dd", "03-05"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"t|tt", "14:07:09|14:07:09"},
      {"\"yyyy\" 'mm' yyyy", "yyyy mm 2024"},
      {"yyyy.mm.dd", "2024.03.05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDateTime(Utf8ToString(c.Format), t), Utf8ToString(c.Expected)) << c.Format;
  // With a time of exactly midnight, "c" writes the date alone.
  EXPECT_EQ(FormatDateTime(u"c", EncodeDate(2024, 3, 5)), u"2024-03-05");
  // On the 12-hour clock both hour 0 and hour 12 are written as 12; the marker tells them apart.
  EXPECT_EQ(FormatDateTime(u"h:nn am/pm", EncodeTime(0, 5, 0, 0)), u"12:05 am");
  EXPECT_EQ(FormatDateTime(u"h:nn am/pm", EncodeTime(12, 5, 0, 0)), u"12:05 pm");
}

TEST(FormatDateTime, FollowsChangedSettings) {
  TFormatSettings fs;
  fs.DateSeparator = u'/';
  fs.TimeSeparator = u'.';
  fs.ShortDateFormat = u"dd/mm/yyyy";
  // The slashes in the short format and the colon in the pattern are placeholders, replaced by the
  // separators in fs.
  EXPECT_EQ(FormatDateTime(u"ddddd h:nn", Sample(), fs), u"05/03/2024 14.07");
  EXPECT_EQ(FormatDateTime(u"dddddd", Sample()), u"2024年3月5日");
  fs.ShortDateFormat = u"c";  // a self-reference does not recurse forever
  EXPECT_EQ(FormatDateTime(u"yy", Sample(), fs), u"24");
  // No text is expected here; the call just has to return.
  FormatDateTime(u"c", Sample(), fs);
}

TEST(StrToDate, RoundTripsAndFollowsTheShortFormatsOrder) {
  for (TDateTime d : {EncodeDate(2024, 3, 5), EncodeDate(1899, 12, 29), EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31)})
    EXPECT_EQ(StrToDate(DateToStr(d)), d);
  EXPECT_EQ(StrToDate(u" 2024-3-5 "), EncodeDate(2024, 3, 5));
  // The text carries no milliseconds, so the 45 ms of the sample are lost on the way.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(Sample())), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime(u"2024-03-05"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime(u"14:07"), EncodeTime(14, 7, 0, 0));

  // Declared before the first change, so its destructor puts the settings back however the test
  // ends.
  SettingsGuard guard;
  FormatSettings().ShortDateFormat = u"dd/mm/yyyy";
  FormatSettings().DateSeparator = u'/';
  EXPECT_EQ(StrToDate(u"05/03/2024"), EncodeDate(2024, 3, 5));
  uint16_t cy, cm, cd;
  DecodeDate(Date(), cy, cm, cd);
  // Two parts follow the day and month order of the format, and the current year is filled in.
  EXPECT_EQ(StrToDate(u"5/3"), EncodeDate(cy, 3, 5));
  TDateTime v = 0;
  // The dash is no longer the date separator, so the text is refused.
  EXPECT_FALSE(TryStrToDate(u"2024-03-05", v));
  FormatSettings().ShortDateFormat = u"mm/dd/yy";
  // Now the month comes first, and four year digits are accepted although the format has yy.
  EXPECT_EQ(StrToDate(u"03/05/2024"), EncodeDate(2024, 3, 5));
}

TEST(StrToDate, TwoDigitYearsAndTwoPartDates) {
  uint16_t cy, cm, cd;
  DecodeDate(Date(), cy, cm, cd);
  uint16_t y, m, d;
  DecodeDate(StrToDate(u"3-5"), y, m, d);
  EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{cy, 3, 5}));
  // a two-digit year falls in the 100 years from 50 years ago
  for (int offset : {1, -49, -51, 0}) {
    int yy = (cy + offset + 100) % 100;
    DecodeDate(StrToDate(Format(u"%.2d-1-1", {yy})), y, m, d);
    // In 2024 the window is 1974 to 2073. Offset -51 gives 1973, written 73, which is read as
    // 2073, or cy + 49.
    EXPECT_EQ(y, offset == -51 ? cy + 49 : cy + offset) << yy;
  }
  DecodeDate(StrToDate(u"0024-1-1"), y, m, d);  // four digits are taken as written
  EXPECT_EQ(y, 24);
}

TEST(StrToDate, ErrorsRaiseConvertError) {
  for (const char* s : {"", "2024", "2024-02-30", "2024-13-01", "2024/03/05", "x-1-1", "2024-03-05 zz", "2024--5"}) {
    TDateTime v = 7;
    EXPECT_FALSE(TryStrToDate(Utf8ToString(s), v)) << s;
    EXPECT_EQ(v, 7);
  }
  EXPECT_THROW(StrToDate(u"2024-02-30"), EConvertError);
  EXPECT_EQ(StrToDateDef(u"bad", -3), -3);
  EXPECT_THROW(StrToDateTime(u"2024-03-05 25:00"), EConvertError);
  EXPECT_EQ(StrToDateTimeDef(u"bad", 2), 2);
}

TEST(StrToTime, FormsAndAmPm) {
  struct Case {
    const char* Text;
    int H, N, S, Ms;
  } cases[] = {{"14:07", 14, 7, 0, 0},      {"14:07:09", 14, 7, 9, 0}, {"14:07:09.5", 14, 7, 9, 500},
               {"2:07 PM", 14, 7, 0, 0},    {"12:00 am", 0, 0, 0, 0},  {"12:30 PM", 12, 30, 0, 0},
               {"7 pm", 19, 0, 0, 0},       {" 0:00 ", 0, 0, 0, 0}};
  // The parsed and the encoded time may be computed by different steps, so a few units in the last
  // place are tolerated.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(StrToTime(Utf8ToString(c.Text)),
                     EncodeTime(uint16_t(c.H), uint16_t(c.N), uint16_t(c.S), uint16_t(c.Ms)))
        << c.Text;
  // A lone hour needs an am/pm marker, and with one the hour must be 1 to 12.
  for (const char* s : {"", "14", "24:00", "12:60", "13:00 PM", "0:00 AM", "1:2:3:4", "ab"}) {
    TDateTime v = 7;
    EXPECT_FALSE(TryStrToTime(Utf8ToString(s), v)) << s;
  }
  EXPECT_THROW(StrToTime(u"x"), EConvertError);
}

TEST(DateTime, NowDateAndTimeAgree) {
  TDateTime now = Now();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  // Date() reads the clock after Now(), so midnight may pass between them and a difference of one
  // day is allowed.
  EXPECT_LT(std::fabs(Date() - std::trunc(now)), 1.0 + 1e-9);
  EXPECT_GE(Time(), 0.0);
  EXPECT_LT(Time(), 1.0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
