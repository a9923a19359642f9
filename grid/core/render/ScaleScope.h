// The renderer's scale on a device context for the length of one draw.
// Inside the renderer only.
#pragma once

#include <algorithm>
#include <cmath>

#include "grid/core/render/CellRenderer.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/EnlargedStrokes.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

namespace render {
// The mapping's window extent: a multiple of 96, so that the scales of the
// usual resolutions (72, 150, 300, 600 dpi) are exact fractions of it.
constexpr int kUnit = 4800;
constexpr double kMinScale = 1.0 / 64, kMaxScale = 64.0;

inline int ScaledExtent(int Extent, double Scale) {
  const double v = std::round(Extent * Scale);
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}
}  // namespace render

// Puts the renderer's scale and block origin on the device context for the
// outermost draw and gives the context its own mapping back after it.
class TCellRenderer::TScaleScope {
 public:
  explicit TScaleScope(TCellRenderer& R) : FR(R) {
    if (FR.FDepth++ != 0) return;
    FDC = FR.FCanvas->GetHandle();
    if (FDC == nullptr || (FR.FScale == 1.0 && FR.FAtX == 0 && FR.FAtY == 0)) {
      FDC = nullptr;
      return;
    }
    FMode = GetMapMode(FDC);
    GetWindowExtEx(FDC, &FWinExt);
    GetViewportExtEx(FDC, &FVpExt);
    GetWindowOrgEx(FDC, &FWinOrg);
    GetViewportOrgEx(FDC, &FVpOrg);
    FEnlarged = GetEnlargedStrokes(FDC);
    if (FR.FScale != 1.0) {
      if (FMode == MM_TEXT) {
        SetMapMode(FDC, MM_ANISOTROPIC);
        SetWindowExtEx(FDC, render::kUnit, render::kUnit, nullptr);
        SetViewportExtEx(FDC, render::ScaledExtent(render::kUnit, FR.FScale),
                         render::ScaledExtent(render::kUnit, FR.FScale), nullptr);
      } else {
        // A device context with a mapping of its own: the scale goes on top.
        SetMapMode(FDC, MM_ANISOTROPIC);
        SetWindowExtEx(FDC, FWinExt.cx, FWinExt.cy, nullptr);
        SetViewportExtEx(FDC, render::ScaledExtent(FVpExt.cx, FR.FScale), render::ScaledExtent(FVpExt.cy, FR.FScale),
                         nullptr);
      }
      SetEnlargedStrokes(FDC, true);
    }
    SetViewportOrgEx(FDC, FVpOrg.X + FR.FAtX, FVpOrg.Y + FR.FAtY, nullptr);
  }
  ~TScaleScope() {
    --FR.FDepth;
    if (FDC == nullptr) return;
    SetEnlargedStrokes(FDC, FEnlarged);
    SetMapMode(FDC, FMode);
    if (FMode != MM_TEXT) {
      SetWindowExtEx(FDC, FWinExt.cx, FWinExt.cy, nullptr);
      SetViewportExtEx(FDC, FVpExt.cx, FVpExt.cy, nullptr);
    }
    SetWindowOrgEx(FDC, FWinOrg.X, FWinOrg.Y, nullptr);
    SetViewportOrgEx(FDC, FVpOrg.X, FVpOrg.Y, nullptr);
  }
  TScaleScope(const TScaleScope&) = delete;
  TScaleScope& operator=(const TScaleScope&) = delete;

 private:
  TCellRenderer& FR;
  HDC FDC = nullptr;
  int FMode = MM_TEXT;
  TSize FWinExt{1, 1}, FVpExt{1, 1};
  TPoint FWinOrg{}, FVpOrg{};
  BOOL FEnlarged = false;
};

}  // namespace kelbox
