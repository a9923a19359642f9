// The parts of a box that drawing on a DC's image can reach, and whether
// they hold one colour: what copying remembered pixels in place of drawing
// must keep to.
#pragma once

#include <QImage>
#include <QRect>
#include <QVarLengthArray>
#include <cstdint>
#include <cstring>

#include "platform/graphics/GdiInternal.h"

namespace kelbox::gdi {

// The parts of Box that can be seen: inside the image, Clip (when given)
// and the DC's clip region, whose rectangles do not overlap. False when
// there are more of them than Parts holds.
inline bool VisibleParts(const DC* dc, const QRect& Box, const QRect* Clip, QVarLengthArray<QRect, 8>& Parts) {
  QRect seen = Box.intersected(QRect(0, 0, dc->image->width(), dc->image->height()));
  if (Clip != nullptr) seen = seen.intersected(*Clip);
  if (seen.isEmpty()) return true;
  if (!dc->st.hasClip) {
    Parts.append(seen);
    return true;
  }
  for (const QRect& r : dc->st.clip) {
    const QRect part = r.intersected(seen);
    if (part.isEmpty()) continue;
    if (Parts.size() == 8) return false;
    Parts.append(part);
  }
  return true;
}

// A colour as far from C as a channel goes: drawn once on the back colour
// and once on this one, glyphs show every pixel they touch by their edges'
// blend into one or the other.
inline QRgb Probe(QRgb C) {
  auto far = [](int v) { return v < 128 ? 255 : 0; };
  return qRgb(far(qRed(C)), far(qGreen(C)), far(qBlue(C)));
}

// Whether every pixel of Part holds Colour. Two pixels are compared at a
// time and a row's differences gathered before the test, so the loop runs
// without branches (and in vector registers).
inline bool PlainIs(const QImage& Image, const QRect& Part, QRgb Colour) {
  const uint64_t pair = uint64_t{Colour} | (uint64_t{Colour} << 32);
  const int pairs = Part.width() / 2;
  const uchar* const bits = Image.constBits();
  const qsizetype bpl = Image.bytesPerLine();
  for (int y = Part.top(); y <= Part.bottom(); ++y) {
    const uchar* row = bits + y * bpl + qsizetype{Part.left()} * 4;
    uint64_t differ = 0;
    for (int i = 0; i < pairs; ++i) {
      uint64_t two;
      std::memcpy(&two, row + qsizetype{i} * 8, sizeof two);
      differ |= two ^ pair;
    }
    if (Part.width() % 2 != 0) {
      QRgb last;
      std::memcpy(&last, row + qsizetype{Part.width() - 1} * 4, sizeof last);
      differ |= last ^ Colour;
    }
    if (differ != 0) return false;
  }
  return true;
}

}  // namespace kelbox::gdi
