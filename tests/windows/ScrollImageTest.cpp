// Scrolling a window's image by moving where it begins in a taller block:
// every pixel lands where an in-place move puts it, through many moves one
// way and back, and a copy of the image someone keeps never changes.
#include <QImage>
#include <QRegion>
#include <cstring>

#include "platform/windows/ScrollImage.h"
#include "platform/windows/WindowObject.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using wnd::ImageInStore;
using wnd::MoveInPlace;
using wnd::MoveInStore;
using wnd::TImageStore;

// Every pixel different from its neighbours, so that any misplaced pixel
// shows.
QImage Pattern(int W, int H) {
  QImage image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF));
  return image;
}

// The move as ScrollWindowEx defines it, pixel by pixel: Dest takes the
// pixels (Dx, Dy) before it, everything else stays.
QImage Moved(const QImage& Before, const QRect& Dest, int Dx, int Dy) {
  QImage after = Before.copy();
  for (int y = Dest.top(); y <= Dest.bottom(); ++y)
    for (int x = Dest.left(); x <= Dest.right(); ++x) after.setPixel(x, y, Before.pixel(x - Dx, y - Dy));
  return after;
}

// The pixels that differ, those of Ignored aside.
int Differ(const QImage& A, const QImage& B, const QRegion& Ignored = QRegion()) {
  int n = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      if ((A.pixel(x, y) & 0xFFFFFF) != (B.pixel(x, y) & 0xFFFFFF) && !Ignored.contains(QPoint(x, y))) ++n;
  return n;
}

struct TMove {
  int Dx, Dy, Times;
};

// Many moves one way run out of spare rows and move the image to the
// block's other end; moves of the whole area, of the area less a margin at
// the top (a frozen band), and of one inset on every side (pixels that stay
// on both sides of the moved ones in a row), and sideways too. Where the
// part a move uncovers is to be painted again, only its pixels may differ.
TEST(ScrollImage, MovesInTheBlockLandEveryPixelWhereAnInPlaceMoveDoes) {
  const int W = 128, H = 96;
  const TMove moves[] = {{0, -5, 20}, {0, 7, 20}, {0, -1, 3}, {-9, 0, 6}, {4, 0, 9}, {3, -2, 12}, {-2, 6, 8}};
  for (const bool repainted : {false, true})
    for (const QRect& area : {QRect(0, 0, W, H), QRect(0, 4, W, H - 4), QRect(3, 2, W - 7, H - 5)}) {
      QImage image = Pattern(W, H);
      std::shared_ptr<TImageStore> store;
      int step = 0;
      for (const TMove& m : moves)
        for (int i = 0; i < m.Times; ++i, ++step) {
          SCOPED_TRACE(testing::Message() << (repainted ? "repainted, " : "") << "area at (" << area.x() << ", "
                                          << area.y() << "), step " << step << " (" << m.Dx << ", " << m.Dy << ")");
          const QRect dest = area.translated(m.Dx, m.Dy).intersected(area);
          const QRegion uncovered = repainted ? QRegion(area).subtracted(QRegion(dest)) : QRegion();
          QImage expected = Moved(image, dest, m.Dx, m.Dy);
          ASSERT_TRUE(MoveInStore(store, image, dest, m.Dx, m.Dy, uncovered));
          ASSERT_EQ(Differ(image, expected, uncovered), 0);
          // The part painted again, then drawing anywhere, lands in the image.
          for (const QRect& r : uncovered)
            for (int y = r.top(); y <= r.bottom(); ++y)
              for (int x = r.left(); x <= r.right(); ++x) image.setPixel(x, y, expected.pixel(x, y));
          image.setPixel(step % W, (step * 5) % H, qRgb(1, 2, step & 0xFF));
        }
    }
}

// A copy of the image that a caller keeps shares its pixels: the image is
// then moved in place (after taking pixels of its own), and the copy stays
// as it was; the next move takes a new block, since the copy still lives in
// the old one.
TEST(ScrollImage, AKeptCopyOfTheImageNeverChanges) {
  const int W = 40, H = 30;
  QImage image = Pattern(W, H);
  std::shared_ptr<TImageStore> store;
  const QRect all(0, 0, W, H);
  ASSERT_TRUE(MoveInStore(store, image, all.translated(0, -3).intersected(all), 0, -3));
  const QImage kept = image;  // shares the block
  const QImage keptPixels = image.copy();
  const QRect dest = all.translated(0, -4).intersected(all);
  EXPECT_FALSE(MoveInStore(store, image, dest, 0, -4));
  const QImage expected = Moved(image, dest, 0, -4);
  MoveInPlace(image, dest, 0, -4);
  EXPECT_EQ(Differ(image, expected), 0);
  EXPECT_EQ(Differ(kept, keptPixels), 0);
  const QImage expected2 = Moved(image, dest, 0, -4);
  EXPECT_TRUE(MoveInStore(store, image, dest, 0, -4));
  EXPECT_EQ(Differ(image, expected2), 0);
  EXPECT_EQ(Differ(kept, keptPixels), 0);
}

// Where most pixels stay, or the move is longer than the spare rows, the
// block is no gain: nothing is changed and the caller moves in place.
TEST(ScrollImage, TheBlockIsUsedOnlyWhereItGains) {
  const int W = 40, H = 100;
  const QImage original = Pattern(W, H);
  struct TCase {
    QRect Dest;
    int Dx, Dy;
  } cases[] = {
      {QRect(0, 0, 20, 100), 0, 0},   // half the window stays
      {QRect(0, 0, 40, 40), 0, -60},  // farther than the spare rows (50)
      {QRect(10, 10, 20, 80), 3, 0},  // a small area inside the window
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Dest.x() << "," << c.Dest.y() << " " << c.Dest.width() << "x"
                                    << c.Dest.height());
    QImage image = original.copy();
    const uchar* bits = image.constBits();
    std::shared_ptr<TImageStore> store;
    EXPECT_FALSE(MoveInStore(store, image, c.Dest, c.Dx, c.Dy));
    EXPECT_EQ(image.constBits(), bits);
    EXPECT_EQ(Differ(image, original), 0);
  }
}

void Settle() {
  for (int i = 0; i < 5; ++i) ProcessMessages();
}

// A window image of a megabyte or more is made in a block of its own, a
// smaller one on the heap. The first scroll of one made in a block moves
// where it begins by the scroll, copying nothing; scrolls past the spare
// rows on one side, and back, still land every pixel where an in-place
// move does. A window that size with a scroll bar has its image so made,
// after a resize too; one without keeps the heap's memory until it
// scrolls.
TEST(ScrollImage, ALargeImageIsMadeInItsBlockAndItsFirstScrollCopiesNothing) {
  std::shared_ptr<TImageStore> store;
  EXPECT_TRUE(ImageInStore(store, QSize(200, 150)).isNull());
  EXPECT_EQ(store, nullptr);
  const int W = 640, H = 480;
  QImage image = ImageInStore(store, QSize(W, H));
  ASSERT_FALSE(image.isNull());
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Holds(image));
  const QImage pattern = Pattern(W, H);
  for (int y = 0; y < H; ++y) std::memcpy(image.scanLine(y), pattern.constScanLine(y), static_cast<size_t>(W) * 4);
  const TImageStore* block = store.get();
  const QRect all(0, 0, W, H);
  for (int step = 0; step < 9; ++step) {
    SCOPED_TRACE(step);
    const int dy = step < 6 ? -24 : 40;
    const QRect dest = all.translated(0, dy).intersected(all);
    const QImage expected = Moved(image, dest, 0, dy);
    const uchar* before = image.constBits();
    ASSERT_TRUE(MoveInStore(store, image, dest, 0, dy));
    EXPECT_EQ(store.get(), block);
    if (step == 0) {
      EXPECT_EQ(image.constBits(), before - static_cast<qsizetype>(dy) * image.bytesPerLine());
    }
    ASSERT_EQ(Differ(image, expected), 0);
  }

  Recorder plain(W, H, nullptr, WS_VISIBLE);
  Recorder r(W, H, nullptr, WS_VISIBLE | WS_VSCROLL);
  Settle();
  auto held = [](HWND H) {
    const std::shared_ptr<wnd::Window> w = wnd::Find(H);
    return w && w->Store && w->Store->Holds(w->Image);
  };
  EXPECT_FALSE(held(plain.Handle));
  EXPECT_TRUE(held(r.Handle));
  SetWindowPos(r.Handle, nullptr, 0, 0, W + 20, H + 20, SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  EXPECT_TRUE(held(r.Handle));
}

// Through the window: the screen shows the image after each scroll, and a
// device context held across the scrolls draws into the image as it is now.
TEST(ScrollImage, AScrolledWindowShowsItsImageAndItsDcDrawsIntoIt) {
  Recorder r(160, 120, nullptr, WS_VISIBLE);
  Settle();
  HDC dc = GetDC(r.Handle);
  const QImage pattern = Pattern(160, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const QRgb p = pattern.pixel(x, y);
      SetPixel(dc, x, y, RGB(qRed(p), qGreen(p), qBlue(p)));
    }
  Settle();
  const TRect area = Rect(0, 8, 160, 120);  // a band at the top stays
  const QRect a(0, 8, 160, 112);
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    const int dy = i < 20 ? -6 : 9;
    const QImage expected = Moved(GetWindowImage(r.Handle)->copy(), a.translated(0, dy).intersected(a), 0, dy);
    ScrollWindowEx(r.Handle, 0, dy, &area, &area, nullptr, nullptr, 0);
    ASSERT_EQ(Differ(*GetWindowImage(r.Handle), expected), 0);
    Settle();
    EXPECT_EQ(ScreenDiffers(r.Handle), 0);
  }
  const TRect box = Rect(20, 30, 25, 35);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &box, blue);
  DeleteObject(blue);
  EXPECT_EQ(GetWindowImage(r.Handle)->pixel(22, 32) & 0xFFFFFF, 0x0000FFu);
  ReleaseDC(r.Handle, dc);
  Settle();
  EXPECT_EQ(ScreenDiffers(r.Handle), 0);
}

// The pixel the screen shows at (X, Y) of a window's client area.
QRgb OnScreen(HWND H, int X, int Y) {
  QWidget* client = Widget(H);
  const QImage* screen = static_cast<QImage*>(client->window()->backingStore()->paintDevice());
  return screen->pixel(client->mapTo(client->window(), QPoint(X, Y))) & 0xFFFFFF;
}

void Fill(HWND H, int W, int Ht, COLORREF Color) {
  HDC dc = GetDC(H);
  const TRect all = Rect(0, 0, W, Ht);
  HBRUSH brush = CreateSolidBrush(Color);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(H, dc);
}

// Child windows over a scrolled area stay where they are: one over a band
// along the whole scroll at the area's side, one inside the area and one
// across its leading edge. After each scroll, each shows its own pixels and
// the rest of the area shows the parent's image. The band scrolls its own
// pixels too, as a header strip does, under the one across the edge.
TEST(ScrollImage, ChildWindowsOverTheAreaShowTheirOwnPixels) {
  Recorder r(160, 120, nullptr, WS_VISIBLE);
  Recorder band(20, 120, r.Handle, WS_VISIBLE | WS_CHILD);
  Recorder right(16, 120, r.Handle, WS_VISIBLE | WS_CHILD);
  Recorder inside(30, 20, r.Handle, WS_VISIBLE | WS_CHILD);
  Recorder top(160, 10, r.Handle, WS_VISIBLE | WS_CHILD);
  const UINT place = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(band.Handle, nullptr, 0, 0, 20, 120, place);
  SetWindowPos(right.Handle, nullptr, 144, 4, 16, 116, place);
  SetWindowPos(inside.Handle, nullptr, 60, 50, 30, 20, place);
  SetWindowPos(top.Handle, nullptr, 0, 0, 160, 10, place);
  // Shaped: the parent shows below its upper half, so its band is moved.
  SetWindowRgn(right.Handle, CreateRectRgn(0, 0, 16, 58), 1);
  Settle();
  HDC dc = GetDC(r.Handle);
  const QImage pattern = Pattern(160, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const QRgb p = pattern.pixel(x, y);
      SetPixel(dc, x, y, RGB(qRed(p), qGreen(p), qBlue(p)));
    }
  ReleaseDC(r.Handle, dc);
  struct TChild {
    HWND Handle;
    QRect At, Shown;
  };
  // Topmost first.
  const TChild children[] = {{top.Handle, QRect(0, 0, 160, 10), QRect(0, 0, 160, 10)},
                             {inside.Handle, QRect(60, 50, 30, 20), QRect(60, 50, 30, 20)},
                             {right.Handle, QRect(144, 4, 16, 116), QRect(144, 4, 16, 58)},
                             {band.Handle, QRect(0, 0, 20, 120), QRect(0, 0, 20, 120)}};
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200)};
  for (int i = 0; i < 3; ++i) Fill(children[i].Handle, children[i].At.width(), children[i].At.height(), colours[i]);
  HDC bandDc = GetDC(band.Handle);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 20; ++x) SetPixel(bandDc, x, y, RGB(x * 9, y * 2, 255 - y));
  ReleaseDC(band.Handle, bandDc);
  Settle();
  const TRect bandArea = Rect(0, 0, 20, 120);
  const TRect area = Rect(0, 8, 160, 120);
  const TMove moves[] = {{0, -5, 4}, {0, 7, 3}, {-6, 0, 3}, {4, 0, 2}};
  int step = 0;
  for (const TMove& m : moves)
    for (int i = 0; i < m.Times; ++i, ++step) {
      ScrollWindowEx(r.Handle, m.Dx, m.Dy, &area, &area, nullptr, nullptr, 0);
      if (m.Dy != 0) ScrollWindowEx(band.Handle, 0, m.Dy, &bandArea, &bandArea, nullptr, nullptr, 0);
      Settle();
      const QImage& image = *GetWindowImage(r.Handle);
      int differ = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
          QRgb want = image.pixel(x, y) & 0xFFFFFF;
          for (const TChild& c : children)
            if (c.Shown.contains(x, y)) {
              want = GetWindowImage(c.Handle)->pixel(x - c.At.left(), y - c.At.top()) & 0xFFFFFF;
              break;
            }
          if (OnScreen(r.Handle, x, y) != want) ++differ;
        }
      EXPECT_EQ(differ, 0) << "step " << step;
    }
}

// What a window asked to show and the screen has not taken yet.
QRegion LeftToShow(HWND H) { return wnd::Find(H)->ToShow; }

// A window with header strips over its top and left edges and a window
// over some of its cells, painted whole
// and scrolled line by line below the top strip as a sheet is: what was
// asked to be shown is forgotten once shown, the parts under the strips
// included (the screen never shows them there, so they would be kept and
// carried through every paint and scroll), and after every scroll the
// screen shows what a full repaint would.
TEST(ScrollImage, AShownPartIsForgottenAndScrollsShowWhatAFullRepaintWould) {
  Recorder r(160, 120, nullptr, WS_VISIBLE);
  Recorder top(160, 10, r.Handle, WS_VISIBLE | WS_CHILD);
  Recorder left(20, 110, r.Handle, WS_VISIBLE | WS_CHILD);
  Recorder inside(30, 20, r.Handle, WS_VISIBLE | WS_CHILD);  // an editor over some cells
  const UINT place = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(top.Handle, nullptr, 0, 0, 160, 10, place);
  SetWindowPos(left.Handle, nullptr, 0, 10, 20, 110, place);
  SetWindowPos(inside.Handle, nullptr, 60, 50, 30, 20, place);
  const QRect insideAt(60, 50, 30, 20);
  Fill(top.Handle, 160, 10, RGB(200, 0, 0));
  Fill(left.Handle, 20, 110, RGB(0, 0, 200));
  Fill(inside.Handle, 30, 20, RGB(0, 200, 0));
  Settle();
  const QImage pattern = Pattern(160, 128);
  const auto paintRows = [&](int From, int To, int Shift) {
    HDC dc = GetDC(r.Handle);
    for (int y = From; y < To; ++y)
      for (int x = 0; x < 160; ++x) {
        const QRgb p = pattern.pixel(x, (y + Shift) & 0x7F);
        SetPixel(dc, x, y, RGB(qRed(p), qGreen(p), qBlue(p)));
      }
    ReleaseDC(r.Handle, dc);
  };
  const auto screenShowsImage = [&] {
    const QImage& image = *GetWindowImage(r.Handle);
    int differ = 0;
    for (int y = 10; y < 120; ++y)
      for (int x = 20; x < 160; ++x)
        if (!insideAt.contains(x, y) && OnScreen(r.Handle, x, y) != (image.pixel(x, y) & 0xFFFFFF)) ++differ;
    return differ;
  };
  paintRows(0, 120, 0);
  InvalidateRect(r.Handle, nullptr, 0);
  Settle();
  EXPECT_TRUE(LeftToShow(r.Handle).isEmpty());
  EXPECT_EQ(screenShowsImage(), 0);

  const TRect area = Rect(0, 10, 160, 120);
  int shift = 0;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const int dy = i < 8 ? -6 : 6;
    ScrollWindowEx(r.Handle, 0, dy, &area, &area, nullptr, nullptr, 0);
    shift -= dy;
    // The rows the scroll uncovered, drawn as the sheet draws its new line.
    if (dy < 0) paintRows(120 + dy, 120, shift);
    else paintRows(10, 10 + dy, shift);
    Settle();
    EXPECT_TRUE(LeftToShow(r.Handle).isEmpty());
    EXPECT_EQ(screenShowsImage(), 0);
  }
  // Drawn across the strips and shown at once: nothing stays to be shown.
  HDC dc = GetDC(r.Handle);
  const TRect corner = Rect(0, 0, 60, 60);
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  FillRect(dc, &corner, green);
  DeleteObject(green);
  PresentDrawing(r.Handle, dc);
  EXPECT_TRUE(LeftToShow(r.Handle).isEmpty());
  ReleaseDC(r.Handle, dc);
  Settle();
  EXPECT_TRUE(LeftToShow(r.Handle).isEmpty());
  EXPECT_EQ(screenShowsImage(), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
