// The grid's cursors, drawn here and registered by name once per process.
#include "grid/core/GridCursors.h"

#include <QImage>

#include "platform/windows/Cursor.h"

namespace kelbox {

namespace {

constexpr int kSize = 32;

// A fat white plus with a black outline, the cursor over the cells; the hot
// spot is its centre.
QImage CrossImage() {
  QImage img(kSize, kSize, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  auto inside = [](int x, int y) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return false;
    return (x >= 13 && x <= 19 && y >= 5 && y <= 27) || (y >= 13 && y <= 19 && x >= 5 && x <= 27);
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (!inside(x, y)) continue;
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      img.setPixel(x, y, edge ? qRgba(0, 0, 0, 255) : qRgba(255, 255, 255, 255));
    }
  }
  return img;
}

// A thin black plus with a white rim, so it shows on dark cells too.
QImage BlackCrossImage() {
  QImage img(kSize, kSize, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  auto line = [](int x, int y) {
    return ((x == 15 || x == 16) && y >= 6 && y <= 25) || ((y == 15 || y == 16) && x >= 6 && x <= 25);
  };
  for (int y = 1; y < kSize - 1; ++y) {
    for (int x = 1; x < kSize - 1; ++x) {
      if (line(x, y)) {
        img.setPixel(x, y, qRgba(0, 0, 0, 255));
      } else if (line(x - 1, y) || line(x + 1, y) || line(x, y - 1) || line(x, y + 1)) {
        img.setPixel(x, y, qRgba(255, 255, 255, 255));
      }
    }
  }
  return img;
}

}  // namespace

void RegisterGridCursors() {
  static bool done = false;
  if (done) return;
  // Named cursors belong to the window layer for the whole process.
  RegisterNamedCursor(u"CROSS", CrossImage(), 16, 16);
  RegisterNamedCursor(u"CUR_BLACKCROSS", BlackCrossImage(), 15, 15);
  done = true;
}

HCURSOR GridCrossCursor() {
  RegisterGridCursors();
  return LoadCursor(nullptr, String(u"CROSS"));
}

HCURSOR GridCopyCursor() {
  RegisterGridCursors();
  return LoadCursor(nullptr, String(u"CUR_BLACKCROSS"));
}

}  // namespace kelbox
