// The fixed map modes' scales, shared by the device contexts, the metafile
// writer and the metafile player so that all three map a logical unit to
// the same number of device units.
#pragma once

#include <optional>

#include "platform/graphics/GDI.h"

namespace kelbox {

// Logical units per inch of a fixed map mode (MM_LOMETRIC 254 ... MM_TWIPS
// 1440); 0 for MM_TEXT, the two scalable modes and anything else.
constexpr int MapModeUnitsPerInch(int Mode) {
  switch (Mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

// Whether SetMapMode accepts the mode at all.
constexpr bool IsMapMode(int Mode) { return Mode >= MM_TEXT && Mode <= MM_ANISOTROPIC; }

// Whether the mode takes its extents from SetWindowExtEx and
// SetViewportExtEx (MM_ISOTROPIC, MM_ANISOTROPIC).
constexpr bool IsScalableMapMode(int Mode) { return Mode == MM_ISOTROPIC || Mode == MM_ANISOTROPIC; }

// The window and viewport extents that choosing a mode sets on a device of
// DpiX by DpiY dots per inch: one to one for MM_TEXT, and for a fixed mode
// its units per inch against the device's dots with y growing upwards. The
// scalable modes keep the extents they had (no value).
struct TMapModeExtents {
  TSize Window;
  TSize Viewport;
};
constexpr std::optional<TMapModeExtents> MapModeExtents(int Mode, int DpiX, int DpiY) {
  if (Mode == MM_TEXT) return TMapModeExtents{TSize{1, 1}, TSize{1, 1}};
  const int units = MapModeUnitsPerInch(Mode);
  if (units == 0) return std::nullopt;
  return TMapModeExtents{TSize{units, units}, TSize{DpiX, -DpiY}};
}

}  // namespace kelbox
