// Rectangle arithmetic and clip-region keeping shared by the grid's painting
// files.
#pragma once

#include <algorithm>

#include "platform/graphics/GDI.h"
#include "platform/rtl/Types.h"

namespace kelbox::paint {

// The common part of A and B; empty (all zero) when they do not meet.
inline TRect Intersect(const TRect& A, const TRect& B) {
  TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  return r.IsEmpty() ? TRect{} : r;
}

inline TRect Inflate(const TRect& R, Integer D) { return TRect{R.Left - D, R.Top - D, R.Right + D, R.Bottom + D}; }

inline TRect Offset(const TRect& R, Integer DX, Integer DY) {
  return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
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
