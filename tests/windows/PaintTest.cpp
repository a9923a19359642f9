// Update regions, WM_PAINT, drawing outside painting and scrolling pixels.
#include <QImage>
#include <QPaintEvent>

#include "tests/common/StoreShown.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QRgb Px(HWND h, int x, int y) { return GetWindowImage(h)->pixel(x, y) & 0xFFFFFF; }

// Widget paints asked for while messages are processed arrive at a later
// turn of the loop, and a paint may leave more to show at the turn after.
void Settle() {
  for (int i = 0; i < 5; ++i) ProcessMessages();
}

// What the window's widget is asked to paint: the part of the image shown
// anew on the screen.
class Shown : public QObject {
 public:
  explicit Shown(HWND h) : FWidget(Widget(h)) { FWidget->installEventFilter(this); }
  ~Shown() override { FWidget->removeEventFilter(this); }
  QRegion Region;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) Region += static_cast<QPaintEvent*>(e)->region();
    return false;
  }

 private:
  QWidget* FWidget;
};

void Fill(HDC dc, TRect r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

TEST(Paint, TwoInvalidationsGiveOneWmPaintClippedToTheUnion) {
  Recorder r;
  ProcessMessages();  // the first paint of the new window
  int paints = 0;
  QRegion clip;
  TRect rcPaint;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg != WM_PAINT) return;
    ++paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(r.Handle, &ps);
    rcPaint = ps.rcPaint;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, rgn), 1);
    GetQRegion(rgn, &clip);
    DeleteObject(rgn);
    Fill(dc, Rect(0, 0, 200, 200), RGB(255, 0, 0));  // lands only inside the clip
    EndPaint(r.Handle, &ps);
  };
  TRect a = Rect(10, 10, 20, 20), b = Rect(50, 40, 60, 45);
  InvalidateRect(r.Handle, &a, 0);
  InvalidateRect(r.Handle, &b, 0);
  ProcessMessages();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(clip, QRegion(10, 10, 10, 10).united(QRegion(50, 40, 10, 5)));
  EXPECT_EQ(rcPaint, Rect(10, 10, 60, 45));
  EXPECT_EQ(Px(r.Handle, 15, 15), 0xFF0000u);
  EXPECT_EQ(Px(r.Handle, 55, 42), 0xFF0000u);
  EXPECT_EQ(Px(r.Handle, 30, 30), 0xFFFFFFu);
  // Painted: nothing more is pending.
  ProcessMessages();
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(GetUpdateRect(r.Handle, nullptr, 0));
}

TEST(Paint, ValidatedAreaIsNotPaintedAndUpdateWindowPaintsNow) {
  Recorder r;
  ProcessMessages();
  int paints = 0;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) ++paints;
  };
  TRect a = Rect(0, 0, 10, 10);
  InvalidateRect(r.Handle, &a, 0);
  ValidateRect(r.Handle, &a);
  ProcessMessages();
  EXPECT_EQ(paints, 0);
  InvalidateRect(r.Handle, &a, 0);
  UpdateWindow(r.Handle);
  EXPECT_EQ(paints, 1);
  ProcessMessages();
  EXPECT_EQ(paints, 1);
}

// Windows made due together are painted in the order they became due, a
// window made due by another's paint is painted too, and each is painted
// again when it is invalidated again.
TEST(Paint, WindowsDueTogetherArePaintedInTurnAndAgainLater) {
  Recorder a, b, c;
  ProcessMessages();
  std::vector<HWND> order;
  auto record = [&](Recorder& r) {
    r.OnMessage = [&order, &r](TMessage& m) {
      if (m.Msg == WM_PAINT) order.push_back(r.Handle);
    };
  };
  record(b);
  record(c);
  a.OnMessage = [&](TMessage& m) {
    if (m.Msg != WM_PAINT) return;
    order.push_back(a.Handle);
    InvalidateRect(c.Handle, nullptr, 0);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    order.clear();
    InvalidateRect(b.Handle, nullptr, 0);
    InvalidateRect(a.Handle, nullptr, 0);
    ProcessMessages();
    EXPECT_EQ(order, (std::vector<HWND>{b.Handle, a.Handle, c.Handle}));
    for (HWND h : {a.Handle, b.Handle, c.Handle}) EXPECT_FALSE(GetUpdateRect(h, nullptr, 0));
  }
  // One destroyed while due leaves the others' paints as they were.
  order.clear();
  InvalidateRect(b.Handle, nullptr, 0);
  InvalidateRect(c.Handle, nullptr, 0);
  DestroyWindow(b.Handle);
  ProcessMessages();
  EXPECT_EQ(order, (std::vector<HWND>{c.Handle}));
}

TEST(Paint, RedrawOffHoldsPaintingUntilSwitchedOn) {
  Recorder r;
  ProcessMessages();
  int paints = 0;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_PAINT) ++paints;
  };
  SendMessage(r.Handle, WM_SETREDRAW, 0, 0);
  InvalidateRect(r.Handle, nullptr, 0);
  ProcessMessages();
  EXPECT_EQ(paints, 0);
  SendMessage(r.Handle, WM_SETREDRAW, 1, 0);
  ProcessMessages();
  EXPECT_EQ(paints, 1);
}

TEST(Paint, GetDcOutsidePaintingDrawsIntoTheWindowImage) {
  Recorder r;
  ProcessMessages();
  HDC dc = GetDC(r.Handle);
  ASSERT_NE(dc, nullptr);
  SetROP2(dc, R2_NOT);
  MoveToEx(dc, 5, 20, nullptr);
  LineTo(dc, 50, 20);  // an XOR drag line over white gives black
  ReleaseDC(r.Handle, dc);
  EXPECT_EQ(Px(r.Handle, 5, 20), 0x000000u);
  EXPECT_EQ(Px(r.Handle, 49, 20), 0x000000u);
  EXPECT_EQ(Px(r.Handle, 50, 20), 0xFFFFFFu);
  EXPECT_FALSE(GetUpdateRect(r.Handle, nullptr, 0));  // nothing became invalid
  EXPECT_EQ(ReleaseDC(r.Handle, dc), 0);              // released once only
}

// A cell drawn on its own must cost a cell on the screen, not the window.
TEST(Paint, DrawingThroughGetDcShowsOnlyThePartDrawn) {
  Recorder r(200, 150);
  Settle();
  Shown shown(r.Handle);
  HDC dc = GetDC(r.Handle);
  ASSERT_NE(dc, nullptr);
  Fill(dc, Rect(10, 10, 30, 20), RGB(255, 0, 0));
  Settle();  // shown at the next turn of the loop, the DC still held
  EXPECT_EQ(shown.Region, QRegion(10, 10, 20, 10));

  // A line through a clip rectangle, shown at once: only the clipped run.
  {
    TStoreShown store(Widget(r.Handle));
    ASSERT_TRUE(store.Watching());
    IntersectClipRect(dc, 40, 40, 60, 50);
    MoveToEx(dc, 0, 45, nullptr);
    LineTo(dc, 200, 45);
    PresentDrawing(r.Handle, dc);
    EXPECT_EQ(store.Take(), QRegion(40, 45, 20, 1));
  }
  EXPECT_EQ(Px(r.Handle, 45, 45), 0x000000u);
  EXPECT_EQ(Px(r.Handle, 65, 45), 0xFFFFFFu);

  // Text clipped to its box, then nothing drawn before the release.
  shown.Region = QRegion();
  SelectClipRgn(dc, nullptr);
  TRect box = Rect(100, 100, 140, 120);
  ExtTextOut(dc, 100, 100, ETO_CLIPPED | ETO_OPAQUE, &box, u"Wide text here", 14, nullptr);
  ReleaseDC(r.Handle, dc);
  Settle();
  EXPECT_EQ(shown.Region, QRegion(100, 100, 40, 20));
  EXPECT_EQ(ScreenDiffers(r.Handle), 0);
}

// Drawing through a DC held past the turn that showed it is not lost: the
// next paint of the widget takes it along.
TEST(Paint, DrawingThroughAHeldDcGoesOutWithTheNextPaint) {
  Recorder r(200, 150);
  Settle();
  HDC dc = GetDC(r.Handle);
  Settle();  // nothing drawn yet: nothing shown
  Shown shown(r.Handle);
  Fill(dc, Rect(50, 60, 70, 65), RGB(0, 255, 0));
  TRect other = Rect(0, 0, 5, 5);
  InvalidateRect(r.Handle, &other, 0);
  Settle();
  EXPECT_TRUE(shown.Region.contains(QRect(50, 60, 20, 5)));
  EXPECT_TRUE(shown.Region.contains(QRect(0, 0, 5, 5)));
  EXPECT_FALSE(shown.Region.intersects(QRect(100, 100, 50, 30)));
  EXPECT_EQ(ScreenDiffers(r.Handle), 0);
  ReleaseDC(r.Handle, dc);
}

TEST(Paint, DcsOfADestroyedWindowDieWithIt) {
  auto* r = new Recorder();
  HDC dc = GetDC(r->Handle);
  ASSERT_NE(dc, nullptr);
  delete r;
  // The handle is refused, nothing is drawn into freed memory.
  TRect box = Rect(0, 0, 5, 5);
  EXPECT_EQ(FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
}

TEST(Paint, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredBand) {
  Recorder r(100, 100, nullptr, WS_VISIBLE);
  ProcessMessages();
  HDC dc = GetDC(r.Handle);
  Fill(dc, Rect(0, 30, 100, 40), RGB(0, 0, 255));  // a blue band at rows 30..39
  ReleaseDC(r.Handle, dc);
  int paints = 0;
  QRegion clip;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg != WM_PAINT) return;
    ++paints;
    PAINTSTRUCT ps;
    HDC pdc = BeginPaint(r.Handle, &ps);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(pdc, rgn);
    GetQRegion(rgn, &clip);
    DeleteObject(rgn);
    EndPaint(r.Handle, &ps);
  };
  ScrollWindow(r.Handle, 0, -20, nullptr, nullptr);
  EXPECT_EQ(Px(r.Handle, 50, 10), 0x0000FFu);
  EXPECT_EQ(Px(r.Handle, 50, 19), 0x0000FFu);
  EXPECT_EQ(Px(r.Handle, 50, 20), 0xFFFFFFu);
  TRect upd;
  ASSERT_TRUE(GetUpdateRect(r.Handle, &upd, 0));
  EXPECT_EQ(upd, Rect(0, 80, 100, 100));
  ProcessMessages();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(clip, QRegion(0, 80, 100, 20));
}

TEST(Paint, ScrollWindowExInsideARectangleCarriesPendingInvalidation) {
  Recorder r(100, 100);
  ProcessMessages();
  TRect pending = Rect(10, 10, 20, 20);
  InvalidateRect(r.Handle, &pending, 0);
  TRect area = Rect(0, 0, 50, 100);
  TRect uncovered;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  int kind = ScrollWindowEx(r.Handle, 15, 0, &area, &area, rgn, &uncovered, 0);
  EXPECT_EQ(kind, SIMPLEREGION);
  EXPECT_EQ(uncovered, Rect(0, 0, 15, 100));
  DeleteObject(rgn);
  // The part that lay in the scrolled pixels moved with them; the part left
  // in the uncovered band stays; the band itself was not invalidated.
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(r.Handle, upd, 0);
  QRegion q;
  GetQRegion(upd, &q);
  DeleteObject(upd);
  EXPECT_EQ(q, QRegion(10, 10, 5, 10).united(QRegion(25, 10, 10, 10)));
}

// The pixels move in place, so the order rows and pixels are copied in must
// read each before it is overwritten, in every direction; only the scrolled
// area is shown anew.
TEST(Paint, ScrollWindowExMovesEveryPixelOnceInEveryDirection) {
  struct Case {
    int dx, dy;
  };
  const Case cases[] = {{0, 7}, {0, -7}, {5, 0}, {-5, 0}, {3, -4}, {-3, 4}, {1, 1}, {0, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
    Recorder r(100, 100);
    ProcessMessages();
    HDC dc = GetDC(r.Handle);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) SetPixel(dc, x, y, RGB(x, y, (x * 7 + y) & 0xFF));
    ReleaseDC(r.Handle, dc);
    Settle();
    const QImage before = GetWindowImage(r.Handle)->copy();
    Shown shown(r.Handle);
    const TRect area = Rect(10, 5, 90, 95);
    ScrollWindowEx(r.Handle, c.dx, c.dy, &area, nullptr, nullptr, nullptr, 0);
    Settle();
    const QRect s(10, 5, 80, 90);
    const QRect dest = s.translated(c.dx, c.dy).intersected(s);
    const QImage& after = *GetWindowImage(r.Handle);
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const QPoint from = dest.contains(x, y) ? QPoint(x - c.dx, y - c.dy) : QPoint(x, y);
        if (after.pixel(x, y) != before.pixel(from)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    // Only the scrolled area is shown anew, and the screen shows the image.
    EXPECT_TRUE(QRegion(s).contains(shown.Region.boundingRect()));
    EXPECT_EQ(ScreenDiffers(r.Handle), 0);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
