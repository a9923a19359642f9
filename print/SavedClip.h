// The clip region of a device context kept while a drawing step narrows it,
// and given back (or none, when there was none) however the step ends.
#pragma once

#include "platform/graphics/GDI.h"

namespace kelbox {

class TSavedClip {
 public:
  explicit TSavedClip(HDC DC) : FDC(DC), FRegion(CreateRectRgn(0, 0, 0, 0)) {
    FHad = FRegion && GetClipRgn(FDC, FRegion) == 1;
  }
  ~TSavedClip() {
    SelectClipRgn(FDC, FHad ? FRegion : nullptr);
    if (FRegion) DeleteObject(FRegion);
  }
  TSavedClip(const TSavedClip&) = delete;
  TSavedClip& operator=(const TSavedClip&) = delete;

 private:
  HDC FDC;
  HRGN FRegion;
  bool FHad = false;
};

}  // namespace kelbox
