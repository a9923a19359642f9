// Rectangle arithmetic and clip-region keeping shared by the grid's painting
// files.
#pragma once

#include <algorithm>

#include "grid/core/GridLimits.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Types.h"

namespace kelbox::paint {

// The common part of A and B; empty (all zero) when they do not meet.
inline TRect Intersect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

// R grown by D on every side, held inside the 32-bit range.
inline TRect Inflate(const TRect& R, Integer D) {
  return TRect{SaturatedSum(R.Left, -int64_t{D}), SaturatedSum(R.Top, -int64_t{D}), SaturatedSum(R.Right, D),
               SaturatedSum(R.Bottom, D)};
}

// R moved by (DX, DY) for painting (a cell's client rectangle onto a
// canvas): the edges are held within +-MaxPaintCoord, so the painting
// arithmetic on them cannot overflow. The steps are 64-bit so that a
// caller's -Offset cannot overflow either.
inline TRect Offset(const TRect& R, int64_t DX, int64_t DY) {
  return TRect{PaintCoord(R.Left + DX), PaintCoord(R.Top + DY), PaintCoord(R.Right + DX), PaintCoord(R.Bottom + DY)};
}

// Keeps the clip region of a DC while a routine narrows it, and puts it back
// (or removes the clipping when there was none) when it goes, exceptions
// included.
class TSavedClip {
 public:
  explicit TSavedClip(HDC DC) : FDC(DC) {
    if (!FDC) return;
    FRgn = CreateRectRgn(0, 0, 0, 0);
    FHad = GetClipRgn(FDC, FRgn);
  }
  ~TSavedClip() {
    if (!FDC) return;
    if (!FDone) SelectClipRgn(FDC, FHad > 0 ? FRgn : nullptr);
    DeleteObject(FRgn);
  }
  // Puts the saved clipping back now; it stays saved.
  void Restore() {
    if (FDC) SelectClipRgn(FDC, FHad > 0 ? FRgn : nullptr);
  }
  // Leave the clipping as it is when going (the caller has dealt with it).
  void Keep() { FDone = true; }
  TSavedClip(const TSavedClip&) = delete;
  TSavedClip& operator=(const TSavedClip&) = delete;

 private:
  HDC FDC = nullptr;
  HRGN FRgn = nullptr;
  int FHad = 0;
  bool FDone = false;
};

}  // namespace kelbox::paint
