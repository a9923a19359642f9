// Drawing shown at once by copying it into the top-level backing store: the
// copy writes what a painter writes, and a part that another widget covers
// keeps that widget's pixels.
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <memory>

#include "platform/windows/ShowInStore.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QImage Pattern(int W, int H) {
  QImage image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, (x * 7 + y * 3) & 0xFF));
  return image;
}

TEST(ShowInStore, TheCopyWritesWhatAPainterDrawingTheImageWrites) {
  const QImage from = Pattern(16, 12);
  const QRect part(3, 2, 10, 6);
  const QPoint at(5, 4);
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(format);
    ASSERT_TRUE(wnd::CopiesOpaque(format));
    QImage copied(20, 15, format);
    copied.fill(QColor(200, 100, 50, 90));  // translucent where the store has alpha
    QImage painted = copied.copy();
    wnd::CopyOpaque(from, part, copied, at);
    {
      QPainter p(&painted);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(at, from, part);
    }
    EXPECT_TRUE(copied == painted);
  }
  EXPECT_FALSE(wnd::CopiesOpaque(QImage::Format_RGB16));
}

QRgb StorePx(HWND h, int x, int y) {
  QWidget* client = Widget(h);
  QPaintDevice* device = client->window()->backingStore()->paintDevice();
  if (device->devType() != QInternal::Image) return 0xDEADBEEF;
  return static_cast<QImage*>(device)->pixel(client->mapTo(client->window(), QPoint(x, y))) & 0xFFFFFF;
}

// A widget over the drawn part, inside the window's widget (an editor) or
// above it among its siblings, still shows there once the part is shown at
// once; the rest of the part shows the drawing.
TEST(ShowInStore, AWidgetOverTheDrawnPartKeepsItsPixels) {
  for (bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside the window" : "above the window");
    Recorder r(200, 150);
    QWidget* client = Widget(r.Handle);
    auto cover = std::make_unique<QWidget>(inside ? client : client->parentWidget());
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    cover->setPalette(palette);
    const QPoint origin = inside ? QPoint(20, 20) : client->mapTo(client->parentWidget(), QPoint(20, 20));
    cover->setGeometry(QRect(origin, QSize(30, 30)));
    cover->show();
    cover->raise();
    for (int i = 0; i < 5; ++i) ProcessMessages();
    ASSERT_EQ(StorePx(r.Handle, 30, 30), 0x00FF00u);

    HDC dc = GetDC(r.Handle);
    const TRect box = Rect(10, 10, 100, 100);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &box, red);
    DeleteObject(red);
    PresentDrawing(r.Handle, dc);
    EXPECT_EQ(StorePx(r.Handle, 30, 30), 0x00FF00u);
    EXPECT_EQ(StorePx(r.Handle, 80, 80), 0xFF0000u);
    ReleaseDC(r.Handle, dc);
    cover.reset();
    for (int i = 0; i < 5; ++i) ProcessMessages();
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
