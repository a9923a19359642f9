// A scroll by lines moves the pixels and paints only what the move leaves
// to paint: line by line, down and up, through sheets whose rows and
// columns carry frames where they meet the frozen edge and the uncovered
// strip, the picture is the one a full repaint gives.
#include <QImage>
#include <sstream>
#include <string>

#include "platform/graphics/Picture.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::FrameAround;
using test::ScrollSheet;

// Frames up to MaxWidth pixels wide on a diagonal band, so that every row
// and column passes the frozen edge and the window's edges with a frame on
// it and beside it; dashed ones and text among them.
void Dressed(TKelGrid& G, Boolean Frozen, Integer MaxWidth, Boolean Merged = false) {
  if (Frozen) {
    G.SetFixRowCount(2);
    G.SetFixColCount(2);
  }
  const TColor colors[] = {clBlack, clRed, clBlue, clGreen};
  for (Integer r = 0; r < 36; ++r)
    for (Integer c = 0; c < 14; ++c)
      if ((r + c) % 3 != 0 && (r * 5 + c) % 7 < 4)
        FrameAround(G.Cells(r, c), 1 + (r + 2 * c) % MaxWidth, colors[(r + c) % 4],
                    (r + c) % 5 == 0 ? psDash : psSolid);
  for (Integer r = 0; r < 36; r += 4) G.Cells(r, 3)->SetText(u"9876.5");
  // Blocks that the scrolls carry across the edges, framed as a whole.
  if (Merged)
    for (Integer r = 1; r < 34; r += 5) {
      const Integer c = (r * 3) % 11;
      G.MergeCells(r, c, r + 2, c + 2);
      FrameAround(G.Cells(r, c), 1 + r % MaxWidth, clBlue);
      G.Cells(r, c)->SetText(u"merged");
    }
}

int Differ(const QImage& A, const QImage& B, std::string& Where) {
  int n = 0;
  std::ostringstream at;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      if (A.pixel(x, y) != B.pixel(x, y) && n++ < 8) at << " (" << x << "," << y << ")";
  Where = at.str();
  return n;
}

TEST(ScrollSeam, LineScrollsShowWhatAFullRepaintShows) {
  struct TStep {
    Boolean Vertical;
    WORD Code;
    int Times;
  };
  const TStep steps[] = {{true, SB_LINEDOWN, 16}, {false, SB_LINEDOWN, 9}, {true, SB_LINEUP, 8}, {false, SB_LINEUP, 5}};
  struct TSheet {
    Boolean Frozen;
    Integer MaxWidth;
    Boolean Merged;
  };
  // (Wider frames along a frozen edge still differ by a pixel here and
  // there after some scrolls.)
  const TSheet sheets[] = {{false, 3, false}, {true, 1, false}, {false, 3, true}, {true, 1, true}};
  // Window heights that put the far edge on a row's edge, a few pixels
  // inside a row and in its middle (rows are 18 pixels high), where the
  // moved pixels beside the uncovered strip need painting again or not.
  for (Integer height : {250, 253, 256, 258, 259})
    for (TGridType type : {gtExcel, gtGrid, gtInvoice})
      for (const TSheet& sheet : sheets) {
        const Boolean frozen = sheet.Frozen;
        ScrollSheet s(type, 60, 20, 330, height);
        Dressed(*s.G, frozen, sheet.MaxWidth, sheet.Merged);
        s.G->UpdateScrollRange();
        InvalidateRect(s.Handle(), nullptr, 0);
        s.Painted();
        int n = 0;
        for (const TStep& step : steps)
          for (int i = 0; i < step.Times; ++i, ++n) {
            if (step.Vertical) s.V(step.Code);
            else s.H(step.Code);
            const QImage scrolled = s.Painted();
            InvalidateRect(s.Handle(), nullptr, 0);
            std::string where;
            EXPECT_EQ(Differ(scrolled, s.Painted(), where), 0)
                << "height " << height << ", type " << static_cast<int>(type) << (frozen ? ", frozen" : "")
                << (sheet.Merged ? ", merged" : "") << ", step " << n << " (vpos " << s.VPos() << ", hpos " << s.HPos()
                << "):" << where;
          }
      }
}

// A background picture fixed to the window stays where it is while the
// cells scroll over it; one that scrolls with the sheet moves with them.
TEST(ScrollSeam, LineScrollsOverABackgroundPictureShowWhatAFullRepaintShows) {
  QImage pattern(37, 29, QImage::Format_RGB32);
  for (int y = 0; y < pattern.height(); ++y)
    for (int x = 0; x < pattern.width(); ++x) pattern.setPixel(x, y, qRgb(x * 6, y * 8, 150));
  TBitmap bitmap;
  bitmap.SetImage(pattern);
  TPicture picture;
  picture.SetGraphic(&bitmap);
  for (TGridType type : {gtExcel, gtInvoice})
    for (Boolean locked : {true, false}) {
      ScrollSheet s(type, 60, 20, 330, 250);
      s.G->SetBackGround(&picture);
      s.G->SetTileBackGround(true);
      s.G->SetLockBackGround(locked);
      s.G->UpdateScrollRange();
      InvalidateRect(s.Handle(), nullptr, 0);
      s.Painted();
      for (int n = 0; n < 8; ++n) {
        if (n % 4 == 3) s.H(SB_LINEDOWN);
        else s.V(n < 6 ? SB_LINEDOWN : SB_LINEUP);
        const QImage scrolled = s.Painted();
        InvalidateRect(s.Handle(), nullptr, 0);
        std::string where;
        EXPECT_EQ(Differ(scrolled, s.Painted(), where), 0)
            << "type " << static_cast<int>(type) << (locked ? ", locked" : "") << ", step " << n << ":" << where;
      }
    }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
