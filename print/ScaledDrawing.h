// A mark drawn at its screen size onto a page: while the scope lasts, one
// unit is UnitX x UnitY device pixels from the device point Origin (in the
// DC's own coordinates), and strokes grow with the unit, so the mark comes
// out as the screen's enlarged rather than in hairlines of the printer's
// pixels. The DC's mapping and strokes are as before afterwards.
#pragma once

#include <cmath>

#include "platform/graphics/EnlargedStrokes.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

class TScaledDrawing {
 public:
  TScaledDrawing(HDC DC, TPoint Origin, double UnitX, double UnitY) : FDC(DC) {
    LPtoDP(DC, &Origin, 1);
    TSize window{kUnit, kUnit}, viewport{kUnit, kUnit};
    if (GetMapMode(DC) != MM_TEXT) {
      // A mapping of the DC's own: the unit goes on top of it.
      GetWindowExtEx(DC, &window);
      GetViewportExtEx(DC, &viewport);
    }
    FLevel = SaveDC(DC);
    if (FLevel == 0) return;
    SetMapMode(DC, MM_ANISOTROPIC);
    SetWindowExtEx(DC, window.cx, window.cy, nullptr);
    SetViewportExtEx(DC, Extent(viewport.cx, UnitX), Extent(viewport.cy, UnitY), nullptr);
    SetWindowOrgEx(DC, 0, 0, nullptr);
    SetViewportOrgEx(DC, Origin.X, Origin.Y, nullptr);
    SetEnlargedStrokes(DC, true);
  }
  ~TScaledDrawing() {
    if (FLevel != 0) RestoreDC(FDC, FLevel);
  }
  TScaledDrawing(const TScaledDrawing&) = delete;
  TScaledDrawing& operator=(const TScaledDrawing&) = delete;

 private:
  // A multiple of 96, so the scales of the usual resolutions are exact.
  static constexpr int kUnit = 4800;
  static int Extent(int Base, double Unit) {
    const double v = std::round(Base * Unit);
    return static_cast<int>(std::isfinite(v) ? std::fmax(std::fmin(v, 1e9), -1e9) : Base);
  }
  HDC FDC;
  int FLevel = 0;
};

}  // namespace kelbox
