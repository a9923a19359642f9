/*
 * Prepares the process-wide settings and the list of grids, and frees that list again. A static
 * object makes the first initializing call and the last matching one, so further pairs in between
 * merely move the counter.
 */
#include "grid/cellmodel/GridUnit.h"

#include "content/metafile/MetafileEn.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

Boolean Win32PlatformIsUnicode = true;
Boolean Win32PlatformIsXP = true;
Boolean Win32PlatformIs2003 = true;
TObjList* GridList = nullptr;

namespace {

int InitCount = 0;

// Whatever the user's locale: the grid's stored texts, formulas and value
// types are written with these.
void FixFormatSettings() {
  TFormatSettings& fs = FormatSettings();
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u':';
  fs.DecimalSeparator = u'.';
  fs.ShortDateFormat = u"yyyy-MM-dd";
  fs.ShortTimeFormat = u"hh:mm:ss";
  fs.LongTimeFormat = u"hh:mm:ss";
}

struct GridUnitLifetime {
  GridUnitLifetime() { InitializeGridUnit(); }
  ~GridUnitLifetime() { FinalizeGridUnit(); }
};

}  // namespace

void InitializeGridUnit() {
  // The counter goes up even when the work is already done, so each call needs its own
  // FinalizeGridUnit.
  if (InitCount++ != 0) return;
  Win32PlatformIsUnicode = true;
  Win32PlatformIsXP = true;
  Win32PlatformIs2003 = true;
  FixFormatSettings();
  RegisterMetafileFormats();
  GridList = new TObjList();
}

void FinalizeGridUnit() {
  // A surplus call is ignored and does not take the count below 0.
  if (InitCount <= 0 || --InitCount != 0) return;
  delete GridList;
  GridList = nullptr;
}

namespace {
GridUnitLifetime TheGridUnit;
}  // namespace

}  // namespace kelbox
