// The box that drawing left on a white picture, for tests that check where
// text or graphics landed.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox::test {

// The bounding box of the non-white pixels of Img with x in [X1, X2) and y in
// [Y1, Y2); empty when there is none.
inline TRect InkBounds(const QImage& Img, int X1, int Y1, int X2, int Y2) {
  TRect r{INT32_MAX, INT32_MAX, -1, -1};
  for (int y = Y1; y < Y2; ++y)
    for (int x = X1; x < X2; ++x)
      if ((Img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r.Right < 0 ? TRect{} : r;
}

// The same over the whole picture.
inline TRect InkBounds(const QImage& Img) { return InkBounds(Img, 0, 0, Img.width(), Img.height()); }

}  // namespace kelbox::test
