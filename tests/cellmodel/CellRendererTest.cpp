// The cell renderer draws the screen's cells onto any device context at any
// scale: a formatted sheet drawn at 96 dpi matches the grid's own window at
// marked points, drawn at a whole-number scale it is the 96 dpi picture
// enlarged pixel for pixel outside the text, and drawn at 600 dpi and
// brought back down to 96 dpi it still shows the same fills, frames and
// text in the same places.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/core/render/CellRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "platform/windows/Paint.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::FrameAround;

constexpr Integer kRows = 6, kCols = 5;
constexpr TColor kYellow = 0x00FFFF, kGreen = 0x90EE90, kCyan = 0xFFFF00, kBlue = 0xFF0000, kRed = 0x0000FF,
                 kOlive = 0x008080;

TColor ColorAt(const QImage& Img, int X, int Y) {
  const QRgb p = Img.pixel(X, Y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// Each channel within Tol.
bool Near(TColor A, TColor B, int Tol) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(((A >> shift) & 0xFF) - ((B >> shift) & 0xFF)) > Tol) return false;
  return true;
}

// Whether some pixel of R (in from its edges by 2) is dark: text or a mark.
bool HasInk(const QImage& Img, const TRect& R, int Gray = 110) {
  for (int y = R.Top + 2; y < R.Bottom - 1; ++y)
    for (int x = R.Left + 2; x < R.Right - 1; ++x)
      if (x >= 0 && y >= 0 && x < Img.width() && y < Img.height() && qGray(Img.pixel(x, y)) < Gray) return true;
  return false;
}

// A formatted sheet: fills, frames of three widths and a dashed one, a
// merged block, a right-aligned number, a money cell with its ruled digits,
// bold text, a ticked check box, vertical text, and a column whose cells
// have no cell object but a colour.
struct RenderedSheet : ::testing::Test {
  test::ScrollSheet S{gtGrid, kRows, kCols, 620, 320};
  TKelGrid& G = *S.G;

  void SetUp() override {
    for (Integer c = 0; c < kCols; ++c) G.SetColWidth(c, 96);
    for (Integer r = 0; r < kRows; ++r) G.SetRowHeight(r, 30);
    G.Columns(4)->SetBackColor(kCyan);
    G.Cells(0, 0)->SetBackColor(kYellow);
    FrameAround(G.Cells(0, 1), 1, kBlue);
    FrameAround(G.Cells(0, 2), 2, kRed);
    FrameAround(G.Cells(0, 3), 3, kOlive);
    FrameAround(G.Cells(2, 3), 1, kBlue, psDash);
    G.Cells(1, 0)->SetText(u"Bold");
    TFont bold;
    bold.Assign(*G.GetFont());
    TFontStyles styles = bold.GetStyle();
    styles.Include(fsBold);
    bold.SetStyle(styles);
    G.Cells(1, 0)->SetFont(bold);
    G.Cells(1, 1)->SetCellType(ctCheckBox);
    G.Cells(1, 1)->SetChecked(true);
    G.Cells(1, 2)->SetValueType(vtFloat);
    G.Cells(1, 2)->SetText(u"1234.5");
    G.Cells(1, 2)->SetAlignment(taRightJustify);
    G.Cells(1, 3)->SetValueType(vtCurrency);
    G.Cells(1, 3)->SetShowCurrencyLine(true);
    G.Cells(1, 3)->SetText(u"12.5");
    G.MergeCells(3, 0, 4, 1);
    G.Cells(3, 0)->SetBackColor(kGreen);
    G.Cells(3, 0)->SetText(u"Merged");
    G.Cells(5, 2)->SetVerticalText(true);
    G.Cells(5, 2)->SetText(u"ABC");
    // No current cell: the window shows no focus or selection.
    GridAccess::Row(G) = -1;
    GridAccess::Col(G) = -1;
  }

  TRect First() { return G.GetCellRect(0, 0); }
  // The cell's rectangle in the block's own coordinates (screen pixels).
  TRect Cell(Integer Row, Integer Col) {
    const TRect r = G.GetCellRect(Row, Col), f = First();
    return TRect{r.Left - f.Left, r.Top - f.Top, r.Right - f.Left, r.Bottom - f.Top};
  }
  TRect Block(Integer Row1, Integer Col1, Integer Row2, Integer Col2) {
    const TRect a = Cell(Row1, Col1), b = Cell(Row2, Col2);
    return TRect{a.Left, a.Top, b.Right, b.Bottom};
  }
  // The window's picture of the sheet.
  QImage Screen() {
    InvalidateRect(G.GetHandle(), nullptr, 0);
    UpdateWindow(G.GetHandle());
    const TSize size = TCellRenderer(G, G.GetCanvas()).BlockSize(0, 0, kRows - 1, kCols - 1);
    return GetWindowImage(G.GetHandle())->copy(First().Left, First().Top, size.cx, size.cy);
  }
  // The sheet drawn by the renderer on a bitmap of its size at Scale.
  QImage Render(double Scale) {
    TBitmap bmp;
    const TSize size = TCellRenderer(G, bmp.GetCanvas(), Scale).BlockSize(0, 0, kRows - 1, kCols - 1);
    bmp.SetSize(size.cx, size.cy);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(TRect{0, 0, size.cx, size.cy});
    TCellRenderer renderer(G, bmp.GetCanvas(), Scale);
    renderer.SetCellButtons(false);
    renderer.DrawBlock(0, 0, kRows - 1, kCols - 1);
    return bmp.GetImage().convertToFormat(QImage::Format_RGB32);
  }
};

// The pixels of a frame: those in Color across the middle of the cell's
// left edge, as the window shows them.
std::vector<int> FrameColumns(const QImage& Img, const TRect& R, TColor Color) {
  std::vector<int> xs;
  const int y = (R.Top + R.Bottom) / 2;
  for (int x = std::max(R.Left - 3, 0); x <= R.Left + 4; ++x)
    if (ColorAt(Img, x, y) == Color) xs.push_back(x);
  return xs;
}

TEST_F(RenderedSheet, DrawnAt96And600DpiMatchesTheWindowAtMarkedPoints) {
  const QImage screen = Screen();
  const QImage at96 = Render(1.0);
  const QImage at600 = Render(600.0 / 96.0);
  ASSERT_EQ(at96.size(), screen.size());
  EXPECT_NEAR(at600.width(), screen.width() * 6.25, 1.0);
  EXPECT_NEAR(at600.height(), screen.height() * 6.25, 1.0);
  const QImage down = at600.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  struct TFill {
    std::string Name;
    TRect R;
    TColor Color;
  };
  const TRect merged = Block(3, 0, 4, 1);
  const std::vector<TFill> fills{
      {"cell fill", Cell(0, 0), kYellow},
      {"merged block away from its text", TRect{merged.Right - 12, merged.Bottom - 10, merged.Right, merged.Bottom},
       kGreen},
      {"column fill of a cell without an object", Cell(4, 4), kCyan},
      {"white cell inside a wide frame", Cell(0, 3), clWhite},
  };
  for (const TFill& f : fills) {
    const int x = (f.R.Left + f.R.Right) / 2, y = (f.R.Top + f.R.Bottom) / 2;
    EXPECT_EQ(ColorAt(screen, x, y), f.Color) << f.Name << ": the window";
    EXPECT_EQ(ColorAt(at96, x, y), f.Color) << f.Name << ": 96 dpi";
    EXPECT_TRUE(Near(ColorAt(down, x, y), f.Color, 6)) << f.Name << ": 600 dpi brought down";
  }

  struct TFrame {
    std::string Name;
    TRect R;
    TColor Color;
  };
  for (const TFrame& f : {TFrame{"1 pixel frame", Cell(0, 1), kBlue}, TFrame{"2 pixel frame", Cell(0, 2), kRed},
                          TFrame{"3 pixel frame", Cell(0, 3), kOlive}}) {
    const std::vector<int> xs = FrameColumns(screen, f.R, f.Color);
    ASSERT_FALSE(xs.empty()) << f.Name << ": the window shows the frame";
    const int y = (f.R.Top + f.R.Bottom) / 2;
    for (int x : xs) {
      EXPECT_EQ(ColorAt(at96, x, y), f.Color) << f.Name << " at x " << x << ": 96 dpi";
      EXPECT_TRUE(Near(ColorAt(down, x, y), f.Color, 48)) << f.Name << " at x " << x << ": 600 dpi brought down";
    }
  }
  // The dashed frame: dashes somewhere along the left edge in all three.
  auto dashes = [&](const QImage& Img, int Tol) {
    const TRect r = Cell(2, 3);
    int n = 0;
    for (int y = r.Top + 1; y < r.Bottom; ++y)
      for (int x = r.Left - 1; x <= r.Left + 1; ++x) n += Near(ColorAt(Img, x, y), kBlue, Tol);
    return n;
  };
  EXPECT_GT(dashes(screen, 0), 0);
  EXPECT_GT(dashes(at96, 0), 0);
  EXPECT_GT(dashes(down, 60), 0);

  struct TText {
    std::string Name;
    TRect R;
  };
  const std::vector<TText> texts{
      {"bold text", Cell(1, 0)},    {"check mark", Cell(1, 1)}, {"number", Cell(1, 2)},
      {"money digits", Cell(1, 3)}, {"merged text", merged},    {"vertical text", Cell(5, 2)},
  };
  for (const TText& t : texts) {
    EXPECT_TRUE(HasInk(screen, t.R)) << t.Name << ": the window";
    EXPECT_TRUE(HasInk(at96, t.R)) << t.Name << ": 96 dpi";
    EXPECT_TRUE(HasInk(down, t.R, 150)) << t.Name << ": 600 dpi brought down";
  }
  // The number sits at the right of its cell in every picture.
  const TRect number = Cell(1, 2);
  const TRect leftPart{number.Left, number.Top, number.Left + number.Width() / 3, number.Bottom};
  for (const QImage* img : {&screen, &at96, &down}) EXPECT_FALSE(HasInk(*img, leftPart, 150)) << "right-aligned";
  // Nothing dark where no text is.
  for (const QImage* img : {&screen, &at96, &down}) EXPECT_FALSE(HasInk(*img, Cell(4, 4), 150));
}

TEST_F(RenderedSheet, AtAWholeScaleFillsAndFramesAreThe96DpiPictureEnlarged) {
  // Text is laid out anew for its larger font; everything else scales
  // exactly: each 96 dpi pixel becomes a 4 x 4 square of its colour.
  const QImage at96 = Render(1.0);
  const QImage at384 = Render(4.0);
  ASSERT_EQ(at384.width(), at96.width() * 4);
  ASSERT_EQ(at384.height(), at96.height() * 4);
  const std::vector<TRect> textCells{Cell(1, 0), Cell(1, 1), Cell(1, 2), Cell(1, 3), Block(3, 0, 4, 1), Cell(5, 2)};
  auto inText = [&](int X, int Y) {
    for (const TRect& r : textCells)
      if (X > r.Left && X < r.Right && Y > r.Top && Y < r.Bottom) return true;
    return false;
  };
  int compared = 0, differ = 0;
  std::string first;
  for (int y = 0; y < at96.height(); ++y)
    for (int x = 0; x < at96.width(); ++x) {
      if (inText(x, y)) continue;
      ++compared;
      const TColor want = ColorAt(at96, x, y);
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          if (ColorAt(at384, 4 * x + dx, 4 * y + dy) != want) {
            if (differ++ == 0)
              first = std::to_string(x) + "," + std::to_string(y) + "+" + std::to_string(dx) + "," + std::to_string(dy);
          }
    }
  EXPECT_GT(compared, at96.width() * at96.height() / 2);
  EXPECT_EQ(differ, 0) << "first at " << first;
}

TEST_F(RenderedSheet, ABlockStartsAtTheGivenDevicePointAndLeavesTheDeviceMappingAsItWas) {
  TBitmap bmp;
  bmp.SetSize(400, 200);
  bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect{0, 0, 400, 200});
  TCellRenderer renderer(G, bmp.GetCanvas(), 2.0);
  renderer.DrawBlock(0, 0, 0, 0, 50, 20);
  const QImage img = bmp.GetImage().convertToFormat(QImage::Format_RGB32);
  const TRect c = Cell(0, 0);
  EXPECT_EQ(ColorAt(img, 50 + c.Width(), 20 + c.Height()), kYellow) << "the cell's middle, scaled, moved";
  EXPECT_EQ(ColorAt(img, 48, 18), clWhite) << "nothing before the block's corner";
  EXPECT_EQ(ColorAt(img, 50 + 2 * c.Width() + 4, 20 + c.Height()), clWhite) << "one cell only";
  HDC dc = bmp.GetCanvas()->GetHandle();
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  TPoint org{};
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org.X, 0);
  EXPECT_EQ(org.Y, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
