// The process-wide format settings, with English month and day names.
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// Fills the name tables, which count from zero: January is at index 0, so month m is at m - 1, and
// the week starts with Sunday at index 0.
TFormatSettings::TFormatSettings() {
  static const char16_t* const kShortMonths[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  static const char16_t* const kLongMonths[12] = {u"January", u"February", u"March",     u"April",
                                                  u"May",     u"June",     u"July",      u"August",
                                                  u"September", u"October", u"November", u"December"};
  static const char16_t* const kShortDays[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  static const char16_t* const kLongDays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                               u"Thursday", u"Friday", u"Saturday"};
  for (int i = 0; i < 12; ++i) {
    ShortMonthNames[i] = kShortMonths[i];
    LongMonthNames[i] = kLongMonths[i];
  }
  for (int i = 0; i < 7; ++i) {
    ShortDayNames[i] = kShortDays[i];
    LongDayNames[i] = kLongDays[i];
  }
}

TFormatSettings& FormatSettings() {
  // Built on the first call, once even if several threads arrive together. Callers get the one
  // shared object, so a change to it reaches every later conversion that uses the default
  // settings; such changes are not synchronised.
  static TFormatSettings settings;
  return settings;
}

}  // namespace kelbox
