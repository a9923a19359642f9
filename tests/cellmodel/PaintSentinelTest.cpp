// Every client pixel is painted by every full repaint: the backing image is
// filled with a colour the grid never uses, the whole client area is
// invalidated and repainted, and no pixel may keep that colour. Run over a
// table of sheets (each grid type, frozen rows and columns, merged blocks
// across the frozen edges, wide frames, hidden rows and columns) and again
// after each step of a scroll sequence (lines, pages, the thumb).
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::FrameAround;
using test::ScrollSheet;

constexpr COLORREF kSentinel = RGB(0x13, 0xFE, 0x7A);

// Fills the whole backing image with the sentinel colour, repaints the whole
// client area and answers how many client pixels still show the sentinel;
// Where lists the first few of them.
int UntouchedAfterFullRepaint(ScrollSheet& S, std::string& Where) {
  // The grid and its header strips alike.
  std::vector<HWND> windows{S.Handle()};
  for (TInnerPanel* p : S.Strips()) windows.push_back(p->GetHandle());
  for (HWND h : windows) {
    UpdateWindow(h);  // nothing pending may be painted over the sentinel later
    const QImage* image = GetWindowImage(h);
    const TRect all{0, 0, image->width(), image->height()};
    HDC dc = GetDC(h);
    HBRUSH brush = CreateSolidBrush(kSentinel);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(h, dc);
    InvalidateRect(h, nullptr, 0);
  }
  const QImage img = S.Painted();
  const int w = std::min(img.width(), S.G->GetClientWidth()), hgt = std::min(img.height(), S.G->GetClientHeight());
  const QRgb sentinel = qRgb(GetRValue(kSentinel), GetGValue(kSentinel), GetBValue(kSentinel));
  int count = 0;
  std::ostringstream at;
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (sentinel & 0xFFFFFF)) {
        if (count < 12) at << " (" << x << "," << y << ")";
        ++count;
      }
  Where = at.str();
  return count;
}

struct TScrollStep {
  bool Vertical;
  WORD Code;
  WORD Pos = 0;
};

struct TSheetCase {
  std::string Name;
  TGridType Type;
  std::function<void(TKelGrid&)> Setup;
  std::vector<TScrollStep> Scrolls;
  Integer Rows = 40, Cols = 15;
};

// A sheet with a little of everything that draws lines: frames of each
// width (some where the frozen edges run), a cell without some grid lines,
// dashed frames, a diagonal and text.
void Lines(TKelGrid& G) {
  FrameAround(G.Cells(1, 1), 2);
  FrameAround(G.Cells(3, 3), 3, clRed);
  FrameAround(G.Cells(2, 0), 2, clBlue);  // on the frozen column's edge
  FrameAround(G.Cells(0, 4), 3);          // on the frozen row's edge
  FrameAround(G.Cells(6, 2), 1, clGreen);
  FrameAround(G.Cells(6, 3), 2);
  FrameAround(G.Cells(7, 3), 3, clBlue);
  FrameAround(G.Cells(12, 5), 2);
  G.Cells(5, 5)->SetRightLine(false);
  G.Cells(5, 5)->SetBottomLine(false);
  G.Cells(9, 1)->SetLeftFrame(true);
  G.Cells(9, 1)->SetLeftFrameStyle(psDash);
  G.Cells(9, 1)->SetTopFrame(true);
  G.Cells(9, 1)->SetTopFrameStyle(psDot);
  G.Cells(10, 2)->SetLeftText(u"a");
  G.Cells(10, 2)->SetRightText(u"b");
  for (Integer r = 0; r < 20; r += 3) G.Cells(r, 6)->SetText(u"12345.5");
  // Frames given per paint to cells without an object, right of the cell
  // objects: each line is given the same width from both its cells.
  auto v = [](Integer Row, Integer Col) { return Col >= 8 && (Row + Col) % 5 == 0 ? 2 + Row % 2 : 0; };
  auto h = [](Integer Row, Integer Col) { return Col >= 8 && (Row + Col) % 4 == 0 ? 3 - Col % 2 : 0; };
  G.SetOnGetCellData([v, h](TObject*, Integer Row, Integer Col, TCellData* D) {
    if (Integer w = v(Row, Col)) {
      D->SetRightFrame(true);
      D->SetRightFrameWidth(w);
    }
    if (Integer w = v(Row, Col - 1)) {
      D->SetLeftFrame(true);
      D->SetLeftFrameWidth(w);
    }
    if (Integer w = h(Row, Col)) {
      D->SetBottomFrame(true);
      D->SetBottomFrameWidth(w);
    }
    if (Integer w = h(Row - 1, Col)) {
      D->SetTopFrame(true);
      D->SetTopFrameWidth(w);
    }
  });
}

// Texts of positions without a cell object, set against every edge of
// their cells in a font that fills the rows, among the frames above, with a
// selection and the current cell in it: a cell painted again only for the
// sliver along a scrolled edge shows what a full repaint shows of its text.
void Texts(TKelGrid& G) {
  Lines(G);
  G.GetFont()->SetSize(13);
  for (Integer c = 0; c < G.GetCols(); ++c) {
    TKelColumn* col = G.Columns(c);
    switch (c % 4) {
      case 0:
        col->SetVerAlignment(vtaTop);
        col->SetTextTMargin(0);
        break;
      case 1:
        col->SetVerAlignment(vtaBottom);
        col->SetTextBMargin(0);
        break;
      case 2:
        col->SetAlignment(taRightJustify);
        col->SetTextRMargin(0);
        break;
      default:
        col->SetTextLMargin(0);
        col->SetVerAlignment(vtaCenter);
        break;
    }
  }
  G.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    if ((Row + Col) % 3 == 0) return;
    Text = Col % 4 == 2 ? u"Wgjy|Q 9,876,543.21 longer than its cell" : u"Wgjy|Q";
  });
  G.SelectCells(3, 1, 6, 4);
  G.SetRow(4);
  G.SetCol(2);
}

void Frozen(TKelGrid& G) {
  G.SetFixRowCount(2);
  G.SetFixColCount(2);
  // Blocks across the frozen-row edge, the frozen-column edge and both.
  G.MergeCells(1, 3, 3, 4);
  G.MergeCells(4, 1, 5, 3);
  G.MergeCells(1, 1, 2, 2);
  FrameAround(G.Cells(4, 1), 2);
  FrameAround(G.Cells(1, 3), 3, clRed);
}

void Hidden(TKelGrid& G) {
  G.SetRowVisible(2, false);
  G.SetRowVisible(3, false);
  G.SetRowVisible(11, false);
  G.SetColVisible(1, false);
  G.SetColVisible(4, false);
}

const std::vector<TScrollStep> kScrolls = {
    {true, SB_LINEDOWN},
    {true, SB_LINEDOWN},
    {false, SB_LINEDOWN},
    {true, SB_PAGEDOWN},
    {false, SB_PAGEDOWN},
    {true, SB_LINEUP},
    {false, SB_LINEUP},
    {true, SB_THUMBPOSITION, 97},
    {false, SB_THUMBTRACK, 75},
    {false, SB_THUMBPOSITION, 130},
    {true, SB_BOTTOM},
    {false, SB_BOTTOM},
    {true, SB_PAGEUP},
    {true, SB_TOP},
    {false, SB_TOP},
};

std::vector<TSheetCase> Cases() {
  std::vector<TSheetCase> cases;
  for (TGridType type : {gtExcel, gtInvoice, gtGrid}) {
    const char* names[] = {"excel", "invoice", "grid"};
    const std::string base = names[type];
    auto name = [&](const char* what) { return base + " " + what; };
    cases.push_back({name("plain"), type, [](TKelGrid&) {}, kScrolls});
    cases.push_back({name("lines"), type, Lines, kScrolls});
    cases.push_back({name("texts"), type, Texts, kScrolls});
    cases.push_back({name("frozen texts"), type,
                     [](TKelGrid& G) {
                       Frozen(G);
                       Texts(G);
                     },
                     kScrolls});
    cases.push_back({name("frozen"), type,
                     [](TKelGrid& G) {
                       Frozen(G);
                       Lines(G);
                     },
                     kScrolls});
    cases.push_back({name("hidden"), type,
                     [](TKelGrid& G) {
                       Hidden(G);
                       Frozen(G);
                       Lines(G);
                     },
                     kScrolls});
    // The whole sheet in the window: its right and bottom edges show.
    cases.push_back({name("small"), type,
                     [](TKelGrid& G) {
                       FrameAround(G.Cells(1, 1), 3);
                       FrameAround(G.Cells(4, 3), 2, clRed);
                     },
                     kScrolls, 5, 4});
  }
  return cases;
}

TEST(PaintSentinel, EveryClientPixelIsPaintedByAFullRepaint) {
  for (const TSheetCase& c : Cases()) {
    ScrollSheet s(c.Type, c.Rows, c.Cols, 400, 300);
    c.Setup(*s.G);
    s.G->UpdateScrollRange();
    std::string where;
    EXPECT_EQ(UntouchedAfterFullRepaint(s, where), 0) << c.Name << ", before scrolling:" << where;
    for (size_t i = 0; i < c.Scrolls.size(); ++i) {
      const TScrollStep& step = c.Scrolls[i];
      if (step.Vertical) s.V(step.Code, step.Pos);
      else s.H(step.Code, step.Pos);
      EXPECT_EQ(UntouchedAfterFullRepaint(s, where), 0)
          << c.Name << ", after scroll step " << i << " (vpos " << s.VPos() << ", hpos " << s.HPos() << "):" << where;
    }
  }
}

// A scroll moves the pixels and paints only what it uncovers (and the seam
// along the frozen edge): the picture is the one a full repaint gives.
TEST(PaintSentinel, AScrollShowsWhatAFullRepaintShows) {
  for (const TSheetCase& c : Cases()) {
    ScrollSheet s(c.Type, c.Rows, c.Cols, 400, 300);
    c.Setup(*s.G);
    s.G->UpdateScrollRange();
    InvalidateRect(s.Handle(), nullptr, 0);
    s.Painted();
    for (size_t i = 0; i < c.Scrolls.size(); ++i) {
      const TScrollStep& step = c.Scrolls[i];
      if (step.Vertical) s.V(step.Code, step.Pos);
      else s.H(step.Code, step.Pos);
      const QImage scrolled = s.Painted();
      InvalidateRect(s.Handle(), nullptr, 0);
      const QImage full = s.Painted();
      int differ = 0;
      std::ostringstream at;
      for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
          if (scrolled.pixel(x, y) != full.pixel(x, y) && differ++ < 8) at << " (" << x << "," << y << ")";
      EXPECT_EQ(differ, 0) << c.Name << ", scroll step " << i << ":" << at.str();
    }
  }
}

// A one-line scroll of a large sheet paints the new row and the seam along
// the header strips' room, not the window.
TEST(PaintSentinel, AOneLineScrollPaintsTheNewStrip) {
  ScrollSheet s(gtExcel, 200, 12, 600, 400);
  std::vector<TPoint> painted;
  s.G->SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData*) { painted.push_back({Col, Row}); });
  InvalidateRect(s.Handle(), nullptr, 0);
  s.Painted();
  const size_t full = painted.size();
  painted.clear();
  s.V(SB_LINEDOWN);
  s.Painted();
  ASSERT_GT(full, 100u);
  EXPECT_LT(painted.size() * 5, full) << "a fifth of a full repaint at most";
}

// The grid's line routine covers both points of a line, whatever its width,
// as the corner offsets expect.
TEST(PaintSentinel, GridLinesCoverBothTheirPoints) {
  TKelGrid g;
  TBitmap bmp;
  bmp.SetSize(40, 40);
  TCanvas* c = bmp.GetCanvas();
  auto reset = [&](Integer Width) {
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 40, 40));
    c->GetPen()->SetColor(clBlue);
    c->GetPen()->SetWidth(Width);
  };
  // Pixels of row Y (column X when Vertical) from From to To painted blue.
  auto run = [&](bool Vertical, Integer At, Integer From, Integer To) {
    std::string s;
    for (Integer i = From; i <= To; ++i)
      s += (Vertical ? c->GetPixel(At, i) : c->GetPixel(i, At)) == clBlue ? '#' : '.';
    return s;
  };
  reset(1);
  g.LineTo(c, {10, 5}, {14, 5}, 2);
  EXPECT_EQ(run(false, 5, 9, 15), ".#####.");
  g.LineTo(c, {14, 8}, {10, 8}, 4);  // drawn backwards
  EXPECT_EQ(run(false, 8, 9, 15), ".#####.");
  g.LineTo(c, {20, 10}, {20, 13}, 3);
  EXPECT_EQ(run(true, 20, 9, 14), ".####.");
  g.LineTo(c, {30, 30}, {30, 30}, 1);  // a single point
  EXPECT_EQ(run(true, 30, 29, 31), ".#.");
  g.LineTo(c, {2, 20}, {8, 23}, 1);  // slanted: both ends
  EXPECT_EQ(c->GetPixel(2, 20), clBlue);
  EXPECT_EQ(c->GetPixel(8, 23), clBlue);

  // A wide line pulled in to one point is its cap's square.
  reset(2);
  g.LineTo(c, {10, 10}, {11, 10}, 2);
  EXPECT_EQ(run(false, 10, 8, 12), "..##.");
  EXPECT_EQ(run(false, 9, 8, 12), "..##.");
  EXPECT_EQ(run(false, 11, 8, 12), ".....");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
