// What reaches the screen after scrolls that move pixels instead of
// painting them: the window's backing store (which a scroll moves as well)
// must show exactly the grid's image and its header strips' images, and a
// grid drawn at a zoom after another zoom draws what a fresh grid draws.
#include <QBackingStore>
#include <QCoreApplication>
#include <QWidget>
#include <sstream>
#include <string>

#include "grid/core/KelGridTextMeasure.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/TextRuns.h"
#include "platform/windows/Window.h"
#include "tests/cellmodel/ScrollSheet.h"
#include "tests/common/StoreShown.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;
using test::TStoreShown;

// Pixels where the top-level backing store differs from what the grid's
// window shows (its image with the header strips' images on top); -1 when
// the store is no image.
int ScreenDiffers(ScrollSheet& S, std::string& Where) {
  const QImage shown = S.Painted();
  // The widget that presents the image: the hosting widget or one inside it.
  QWidget* host = GetWindowWidget(S.Handle());
  QWidget* client = host->size() == shown.size() ? host : nullptr;
  for (QWidget* w : host->findChildren<QWidget*>())
    if (client == nullptr && WindowFromWidget(w) == S.Handle() && w->size() == shown.size()) client = w;
  if (client == nullptr) return -1;
  QBackingStore* store = client->window()->backingStore();
  if (store == nullptr || store->paintDevice()->devType() != QInternal::Image) return -1;
  const QImage screen = static_cast<QImage*>(store->paintDevice())->convertToFormat(QImage::Format_RGB32);
  const QPoint at = client->mapTo(client->window(), QPoint(0, 0));
  int differ = 0;
  std::ostringstream out;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QPoint p(at.x() + x, at.y() + y);
      if (!screen.rect().contains(p)) continue;
      if ((screen.pixel(p) & 0xFFFFFF) != (shown.pixel(x, y) & 0xFFFFFF) && differ++ < 6)
        out << " (" << x << "," << y << ")";
    }
  Where = out.str();
  return differ;
}

// Runs the loop until the windows' posted paints and Qt's repaint requests
// are all delivered.
void Settle() {
  for (int i = 0; i < 4; ++i) {
    ProcessMessages();
    QCoreApplication::sendPostedEvents();
  }
}

void Content(TKelGrid& G) {
  G.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    const std::string s = std::to_string(Row * 37 + Col * 1001);
    Text.assign(s.begin(), s.end());
  });
  G.SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* D) {
    if (Row % 10 == 0) D->SetFontBold(true);
    if ((Row + Col) % 7 == 0) D->SetBackColor(0xCCF2FF);
  });
}

// Scrolls in every direction by lines, pages and the thumb; after each the
// events are delivered as the application's loop would, and the screen
// shows what the windows' images show. Frozen rows and columns keep a part of each strip
// still.
TEST(PaintCacheScreen, TheScreenShowsTheImagesAfterEveryScroll) {
  for (bool frozen : {false, true}) {
    ScrollSheet s(gtExcel, 300, 30, 500, 320);
    Content(*s.G);
    if (frozen) {
      s.G->SetFixRowCount(2);
      s.G->SetFixColCount(1);
    }
    s.G->UpdateScrollRange();
    Settle();
    {
      std::string where;
      EXPECT_EQ(ScreenDiffers(s, where), 0) << "frozen " << frozen << ", before scrolling:" << where;
    }
    const struct {
      bool Vertical;
      WORD Code, Pos;
    } steps[] = {{true, SB_LINEDOWN, 0}, {true, SB_LINEDOWN, 0},        {false, SB_LINEDOWN, 0},
                 {true, SB_PAGEDOWN, 0}, {false, SB_PAGEDOWN, 0},       {true, SB_LINEUP, 0},
                 {false, SB_LINEUP, 0},  {true, SB_THUMBPOSITION, 400}, {true, SB_LINEDOWN, 0},
                 {true, SB_BOTTOM, 0},   {true, SB_LINEUP, 0},          {true, SB_TOP, 0}};
    int i = 0;
    for (const auto& step : steps) {
      if (step.Vertical) s.V(step.Code, step.Pos);
      else s.H(step.Code, step.Pos);
      // Two steps without a turn of the loop between them, as fast scrolling
      // does: what the first asked to show is moved by the second.
      if (i % 3 != 1) Settle();
      ++i;
      if (i % 3 == 2) continue;
      std::string where;
      EXPECT_EQ(ScreenDiffers(s, where), 0) << "frozen " << frozen << ", step " << i << ":" << where;
    }
  }
}

// The grid drawn onto a bitmap through a scaling map mode (as a zoomed
// preview draws it): drawn at one zoom and then at another, it matches a
// grid that was drawn at the second zoom only, with nothing remembered.
QImage DrawZoomed(TKelGrid& G, Integer Percent) {
  TBitmap bitmap;
  bitmap.SetSize(700, 500);
  TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetBrush()->SetColor(clWhite);
  canvas->FillRect(TRect{0, 0, 700, 500});
  HDC dc = canvas->GetHandle();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, Percent, Percent, nullptr);
  G.DrawTo(canvas, 0, 0, false);
  SetMapMode(dc, MM_TEXT);
  return bitmap.GetImage().copy();
}

TEST(PaintCacheScreen, AChangedZoomDrawsAsAFreshGrid) {
  for (Integer zoom : {150, 75, 200}) {
    ForgetTextRuns();
    paint::ForgetTextMeasures();
    ScrollSheet fresh(gtExcel, 30, 8, 520, 360);
    Content(*fresh.G);
    const QImage reference = DrawZoomed(*fresh.G, zoom);

    ForgetTextRuns();
    paint::ForgetTextMeasures();
    ScrollSheet zoomed(gtExcel, 30, 8, 520, 360);
    Content(*zoomed.G);
    const QImage before = DrawZoomed(*zoomed.G, 100);
    const QImage after = DrawZoomed(*zoomed.G, zoom);
    EXPECT_FALSE(before == after) << zoom;
    EXPECT_TRUE(after == reference) << zoom;
  }
}

// A cell repainted on its own (its value changed) is on the screen after the
// one delivery of posted events that follows, as a widget's own update() is,
// and only what the repaint drew is shown anew: the cell with the lines it
// draws round itself, and the outline of the selected block it redraws.
TEST(PaintCacheScreen, ARepaintedCellIsOnTheScreenAfterOneDelivery) {
  ScrollSheet s(gtExcel, 40, 8, 520, 360);
  int bump = 0;
  s.G->SetOnGetText([&bump](TObject*, Integer Row, Integer Col, WideString& Text) {
    const std::string t = std::to_string(Row * 37 + Col * 1001 + bump);
    Text.assign(t.begin(), t.end());
  });
  Settle();
  QWidget* host = GetWindowWidget(s.Handle());
  QWidget* client = host;
  for (QWidget* w : host->findChildren<QWidget*>())
    if (WindowFromWidget(w) == s.Handle() && w->size() == GetWindowImage(s.Handle())->size()) client = w;
  auto around = [&](Integer Row1, Integer Col1, Integer Row2, Integer Col2) {
    const TRect a = s.G->GetCellRect(Row1, Col1), b = s.G->GetCellRect(Row2, Col2);
    return QRect(QPoint(a.Left - 3, a.Top - 3), QPoint(b.Right + 2, b.Bottom + 2));
  };
  auto repaint = [&](Integer Row, Integer Col, const QRect& Reach) {
    bump += 1111;
    TStoreShown shown(client);
    ASSERT_TRUE(shown.Watching());
    s.G->RefreshCell(Row, Col);
    QCoreApplication::sendPostedEvents();
    const QRegion region = shown.Take();
    std::string where;
    EXPECT_EQ(ScreenDiffers(s, where), 0) << Row << "," << Col << where;
    EXPECT_FALSE(region.isEmpty()) << Row << "," << Col;
    EXPECT_TRUE(Reach.contains(region.boundingRect())) << Row << "," << Col;
  };
  repaint(3, 2, around(3, 2, 3, 2));
  s.G->SetFocusCell(2, 1);
  Settle();
  repaint(2, 1, around(2, 1, 2, 1));
  s.G->SelectCells(5, 4, 7, 6);
  Settle();
  repaint(6, 5, around(5, 4, 7, 6));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
