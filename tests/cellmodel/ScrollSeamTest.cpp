// A scroll by lines moves the pixels and paints only what the move leaves
// to paint: line by line, down and up, through sheets whose rows and
// columns carry frames where they meet the frozen edge and the uncovered
// strip, the picture is the one a full repaint gives.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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

// The number of pixels that differ, the first few of them in Where. Whole
// lines are compared first: nearly all are equal.
int Differ(const QImage& A, const QImage& B, std::string& Where) {
  int n = 0;
  std::ostringstream at;
  const auto bytes = static_cast<size_t>(A.bytesPerLine());
  for (int y = 0; y < A.height(); ++y) {
    if (std::memcmp(A.constScanLine(y), B.constScanLine(y), bytes) == 0) continue;
    for (int x = 0; x < A.width(); ++x)
      if (A.pixel(x, y) != B.pixel(x, y) && n++ < 8) at << " (" << x << "," << y << ")";
  }
  Where = at.str();
  return n;
}

// What the window shows (as ScrollSheet::Painted), into an image kept from
// step to step: a new image of the window's size for every picture would
// cost more than the paints compared.
void ShownInto(ScrollSheet& S, QImage& Into) {
  UpdateWindow(S.Handle());
  const QImage& grid = *GetWindowImage(S.Handle());
  if (Into.size() != grid.size() || Into.format() != grid.format()) Into = QImage(grid.size(), grid.format());
  std::memcpy(Into.bits(), grid.constBits(), static_cast<size_t>(grid.sizeInBytes()));
  QPainter painter(&Into);
  for (TInnerPanel* p : S.Strips()) {
    UpdateWindow(p->GetHandle());
    painter.drawImage(p->GetLeft(), p->GetTop(), *GetWindowImage(p->GetHandle()));
  }
}

struct TStep {
  Boolean Vertical;
  WORD Code;
  int Times;
};

struct TSheet {
  Boolean Frozen;
  Integer MaxWidth;
  Boolean Merged;
};

// Runs Steps through every sheet of grid type Type, in windows of each of
// the sizes, comparing after every step the picture with a full repaint.
// One grid of each sheet is sized to one window after another.
void ScrollThrough(TGridType Type, const std::vector<QSize>& Windows, std::initializer_list<TStep> Steps) {
  const TSheet sheets[] = {{false, 3, false}, {true, 1, false}, {true, 3, false},
                           {false, 3, true},  {true, 1, true},  {true, 3, true}};
  QImage scrolled, full;
  for (const TSheet& sheet : sheets) {
    ScrollSheet s(Type, 60, 20, 330, 250);
    Dressed(*s.G, sheet.Frozen, sheet.MaxWidth, sheet.Merged);
    for (const QSize& window : Windows) {
      s.G->SetBounds(0, 0, window.width(), window.height());
      ProcessMessages();
      s.G->UpdateScrollRange();
      s.V(SB_TOP);
      s.H(SB_TOP);
      InvalidateRect(s.Handle(), nullptr, 0);
      ShownInto(s, full);
      int n = 0;
      for (const TStep& step : Steps)
        for (int i = 0; i < step.Times; ++i, ++n) {
          if (step.Vertical) s.V(step.Code);
          else s.H(step.Code);
          ShownInto(s, scrolled);
          InvalidateRect(s.Handle(), nullptr, 0);
          ShownInto(s, full);
          std::string where;
          EXPECT_EQ(Differ(scrolled, full, where), 0)
              << window.width() << "x" << window.height() << (sheet.Frozen ? ", frozen" : "") << ", frames up to "
              << sheet.MaxWidth << (sheet.Merged ? ", merged" : "") << ", step " << n << " (vpos " << s.VPos()
              << ", hpos " << s.HPos() << "):" << where;
        }
    }
  }
}

struct TTypeCase {
  const char* Name;
  TGridType Type;
};
void PrintTo(const TTypeCase& C, std::ostream* Os) { *Os << C.Name; }

class ScrollSeamType : public ::testing::TestWithParam<TTypeCase> {};

// Heights over a row's height and more (rows are 18 pixels high, and the
// grid types begin them at different offsets) put the far edge on every
// pixel near a row's edge in every grid type: where the moved pixels
// beside the uncovered strip need painting again with the row before, and
// where painting them would cut through a row beside the lines of the one
// before. The moves sideways between bring the frozen columns' edge across
// the scrolled rows.
TEST_P(ScrollSeamType, LineScrollsDownAndUpShowWhatAFullRepaintShowsAtEveryWindowHeight) {
  std::vector<QSize> windows;
  for (int height = 250; height <= 259; ++height) windows.emplace_back(330, height);
  ScrollThrough(GetParam().Type, windows,
                {{true, SB_LINEDOWN, 16}, {false, SB_LINEDOWN, 9}, {true, SB_LINEUP, 8}, {false, SB_LINEUP, 5}});
}

// Widths that put the far edge on the first pixels of a column (columns
// are 60 pixels wide), and where the column titles' strip, which reaches a
// few pixels past the sheet, would bring into view what it never painted.
TEST_P(ScrollSeamType, LineScrollsSidewaysShowWhatAFullRepaintShowsAtWindowWidths) {
  std::vector<QSize> windows;
  for (int width : {297, 298, 299, 300, 356, 357, 358, 359, 360}) windows.emplace_back(width, 250);
  ScrollThrough(GetParam().Type, windows,
                {{true, SB_LINEDOWN, 3}, {false, SB_LINEDOWN, 9}, {true, SB_LINEUP, 1}, {false, SB_LINEUP, 5}});
}

INSTANTIATE_TEST_SUITE_P(GridTypes, ScrollSeamType,
                         ::testing::Values(TTypeCase{"Excel", gtExcel}, TTypeCase{"Grid", gtGrid},
                                           TTypeCase{"Invoice", gtInvoice}),
                         [](const auto& info) { return std::string(info.param.Name); });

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
