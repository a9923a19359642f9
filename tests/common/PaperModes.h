// Page settings a test's page set-up dialog answers with.
#pragma once

#include "platform/printing/Printers.h"

namespace kelbox::test {

// Mode on A5 paper lying down (148 x 210 mm across).
inline TDeviceMode A5Across(TDeviceMode Mode) {
  Mode.PaperSize = 11;
  Mode.PaperWidth = 1480;
  Mode.PaperLength = 2100;
  Mode.Orientation = 2;
  return Mode;
}

}  // namespace kelbox::test
