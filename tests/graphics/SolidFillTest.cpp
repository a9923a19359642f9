// A solid brush filled through a DC leaves exactly what the painter's fill
// leaves, over both 32-bit formats, with no clip, a clip of one rectangle
// and one of several, and rectangles partly or wholly off the image.
#include <QPainter>

#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(SolidFill, PixelsMatchThePaintersFill) {
  const TRect rects[] = {{10, 10, 50, 30}, {-20, -5, 15, 12}, {70, 40, 200, 90}, {90, 5, 120, 20}, {30, 30, 30, 60}};
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (int clipKind = 0; clipKind < 3; ++clipKind) {
      QRegion clip;
      if (clipKind == 1) clip = QRegion(5, 8, 40, 20);
      if (clipKind == 2) clip = QRegion(0, 0, 25, 25) + QRegion(27, 15, 40, 40) + QRegion(60, 0, 20, 10);
      for (const TRect& r : rects) {
        SCOPED_TRACE(::testing::Message() << "format " << format << ", clip " << clipKind << ", rect " << r.Left << ","
                                          << r.Top << "," << r.Right << "," << r.Bottom);
        QImage expected(100, 64, format);
        expected.fill(QColor(200, 210, 220));
        QImage actual = expected.copy();
        {
          QPainter p(&expected);
          if (clipKind != 0) p.setClipRegion(clip);
          p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), QColor(12, 34, 56));
        }
        HDC dc = CreateDCOnImage(&actual);
        if (clipKind != 0) {
          HRGN rgn = CreateRectRgn(0, 0, 0, 0);
          for (const QRect& c : clip) {
            HRGN part = CreateRectRgn(c.left(), c.top(), c.right() + 1, c.bottom() + 1);
            CombineRgn(rgn, rgn, part, RGN_OR);
            DeleteObject(part);
          }
          SelectClipRgn(dc, rgn);
          DeleteObject(rgn);
        }
        HBRUSH brush = CreateSolidBrush(RGB(12, 34, 56));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        DeleteDC(dc);
        EXPECT_EQ(actual, expected);
      }
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
