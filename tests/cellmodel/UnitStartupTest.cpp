/*
 * Checks the state the grid unit keeps for the whole process: the list of live grids, the fixed
 * number, date and time settings, and the platform flag that decides how window text is set. The
 * tests share these globals, so a test that changes them has to bring them back before it ends.
 */
#include <gtest/gtest.h>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/WindowText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/windows/WindowTestUtil.h"

using namespace kelbox;

TEST(UnitStartup, SettingsAndLiveGridListBeforeMain) {
  ASSERT_NE(GridList, nullptr);
  EXPECT_TRUE(Win32PlatformIsUnicode);
  EXPECT_TRUE(Win32PlatformIsXP);
  EXPECT_TRUE(Win32PlatformIs2003);
  const TFormatSettings& fs = FormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, u'.');
  EXPECT_EQ(fs.DateSeparator, u'-');
  EXPECT_EQ(fs.TimeSeparator, u':');
  EXPECT_EQ(fs.ShortDateFormat, u"yyyy-MM-dd");
  EXPECT_EQ(fs.ShortTimeFormat, u"hh:mm:ss");
  EXPECT_EQ(fs.LongTimeFormat, u"hh:mm:ss");
}

TEST(UnitStartup, StartUpOverridesTheUserSettingsAndIsCounted) {
  // Run the unit's life once more with a user's locale in place.
  FinalizeGridUnit();
  EXPECT_EQ(GridList, nullptr);
  TFormatSettings& fs = FormatSettings();
  fs.DecimalSeparator = u',';
  fs.DateSeparator = u'/';
  fs.ShortDateFormat = u"dd/MM/yyyy";
  InitializeGridUnit();
  ASSERT_NE(GridList, nullptr);
  // With the separators and format planted above, these would read 1,5 and 05/03/2024.
  EXPECT_EQ(FloatToStr(1.5), u"1.5");
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), u"2024-03-05");
  EXPECT_EQ(TimeToStr(EncodeTime(9, 5, 7, 0)), u"09:05:07");

  // A nested start-up only counts: its end keeps the list.
  TObjList* list = GridList;
  InitializeGridUnit();
  FinalizeGridUnit();
  EXPECT_EQ(GridList, list);
}

TEST(UnitStartup, WindowTextFollowsThePlatformFlag) {
  test::Recorder r;
  PlatformSetWindowText(r.Handle, u"合计 한");
  EXPECT_EQ(GetWindowText(r.Handle), u"合计 한");
  Win32PlatformIsUnicode = false;
  PlatformSetWindowText(r.Handle, u"合计 한");
  // The flag is on again before the text is read, so the question mark can only come from the
  // setting.
  Win32PlatformIsUnicode = true;
  EXPECT_EQ(GetWindowText(r.Handle), u"合计 ?");  // Hangul is not in code page 936
}
