// The text helpers of printed pages (shrinking a font to a width, clipped
// text, the box of turned text) and the font a printed cell is drawn in.
#include <gtest/gtest.h>

#include "print/KelPrint.h"
#include "print/PrintText.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

LOGFONT FontOf(TCanvas* Canvas) {
  LOGFONT lf;
  GetObject(Canvas->GetFont()->GetHandle(), sizeof lf, &lf);
  return lf;
}

TEST(PrintText, RotatedTextExtentTurnsTheBoxAndRoundsHalvesAway) {
  struct Case {
    Integer W, H, Angle;
    Integer Width, Height, OffsetY, OffsetX;
  };
  const Case cases[] = {
      {100, 20, 0, 100, 20, 0, 0},
      {100, 20, 90, 20, 100, 100, 0},
      {100, 20, 180, 100, 20, 20, 100},
      {100, 20, 270, 20, 100, 0, 20},
      {100, 20, 360, 100, 20, 0, 0},
      // cos 60 x 5 is 2.5: away from zero, where halves to even would give 2
      {5, 0, 60, 3, 4, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Angle);
    Integer w = c.W, h = c.H, offY = -1, offX = -1;
    RotatedTextExtent(w, h, c.Angle, offY, offX);
    EXPECT_EQ(w, c.Width);
    EXPECT_EQ(h, c.Height);
    EXPECT_EQ(offY, c.OffsetY);
    EXPECT_EQ(offX, c.OffsetX);
    Integer gy = -1, gx = -1;
    GetRotatedTextExtent(c.W, c.H, c.Angle, gy, gx);
    EXPECT_EQ(gy, c.OffsetY);
    EXPECT_EQ(gx, c.OffsetX);
  }
  // An empty text keeps its sizes and still answers its offsets.
  Integer w = 0, h = 17, offY = 99, offX = 99;
  RotatedTextExtent(w, h, 90, offY, offX);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 17);
  EXPECT_EQ(offY, 0);
  EXPECT_EQ(offX, 0);
}

class PrintTextCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(200, 60);
    C()->GetBrush()->SetColor(clRed);
    C()->FillRect(Rect(0, 0, 200, 60));
    C()->GetFont()->SetHeight(-20);
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  // Pixels of colour Color in the columns [X1, X2).
  int Count(int X1, int X2, TColor Color) {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = X1; x < X2; ++x) n += C()->GetPixel(x, y) == Color;
    return n;
  }
  TBitmap bmp;
};

TEST_F(PrintTextCanvas, ShrinkFontToWidthFitsAndKeepsTheRestOfTheFont) {
  const String text = u"Shrink this text";
  C()->GetFont()->SetStyle({fsBold});
  C()->GetFont()->SetOrientation(900);
  const Integer wide = C()->TextWidth(text);
  ShrinkFontToWidth(C(), text, Rect(0, 0, wide + 2, 20));  // fits already
  EXPECT_EQ(FontOf(C()).lfHeight, -20);

  ShrinkFontToWidth(C(), text, Rect(0, 0, wide / 2, 20));
  EXPECT_LE(C()->TextWidth(text), wide / 2);
  const LOGFONT lf = FontOf(C());
  EXPECT_LT(lf.lfHeight, 0);
  EXPECT_GT(lf.lfHeight, -20);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfEscapement, 900);
}

TEST_F(PrintTextCanvas, ShrinkFontToWidthNeverAsksForTheDefaultSize) {
  // A height of 0 means the device's default size, larger than the font
  // shrunk: a cell too narrow for any text gets the smallest font instead.
  for (const TRect& r : {Rect(0, 0, 2, 20), Rect(0, 0, 1, 20), Rect(0, 0, 0, 20), Rect(10, 0, 0, 20)}) {
    C()->GetFont()->SetHeight(-20);
    ShrinkFontToWidth(C(), u"WWWWWWWWWW", r);
    EXPECT_EQ(FontOf(C()).lfHeight, -1);
  }
}

TEST_F(PrintTextCanvas, TextOutClippedStaysInsideItsRectangle) {
  C()->GetFont()->SetColor(clBlack);
  C()->GetBrush()->SetColor(clWhite);
  TextOutClipped(C(), Rect(0, 0, 40, 60), 0, 0, u"WWWWWWWWWWWW");
  EXPECT_GT(Count(0, 40, clBlack), 0);
  EXPECT_GT(Count(0, 40, clWhite), 0);         // the background filled
  EXPECT_EQ(Count(40, 200, clRed), 160 * 60);  // nothing past the right edge

  // A clear brush leaves the background as it was.
  C()->GetBrush()->SetStyle(bsClear);
  TextOutClipped(C(), Rect(100, 0, 200, 60), 100, 0, u"i");
  EXPECT_GT(Count(100, 200, clRed), 0);
  EXPECT_EQ(Count(100, 200, clWhite), 0);
}

class AssignFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(2);
    grid.SetCols(2);
    print.SetKelGrid(&grid);
    font.SetName(u"Arial");
    font.SetSize(9);
    font.SetColor(clBlue);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }
  TKelGrid grid;
  TKelPrint print{nullptr};
  TFont font;
  TBitmap bmp;
};

TEST_F(AssignFontTest, PointsAtTheScreenResolutionAndThePrintZoom) {
  print.AssignFont(bmp.GetCanvas(), &font, nullptr);
  TFont* f = bmp.GetCanvas()->GetFont();
  EXPECT_EQ(f->GetHeight(), -12);  // 9 pt at 96 dpi
  EXPECT_EQ(f->GetName(), u"Arial");
  EXPECT_EQ(f->GetColor(), clBlue);

  print.SetPrintZoom(150);
  print.AssignFont(bmp.GetCanvas(), &font, nullptr);
  EXPECT_EQ(f->GetHeight(), -18);
  EXPECT_EQ(FontOf(bmp.GetCanvas()).lfHeight, -18);  // the handle drawn with
}

TEST_F(AssignFontTest, TheHandlersAssignedAttributesWin) {
  font.SetStyle({fsBold, fsUnderline});
  TPrintCellData data;
  data.SetFontSize(12);
  data.SetFontBold(false);
  data.SetFontItalic(true);
  data.SetFontName("Courier New");
  data.SetFontColor(clGreen);
  print.AssignFont(bmp.GetCanvas(), &font, &data);
  TFont* f = bmp.GetCanvas()->GetFont();
  EXPECT_EQ(f->GetHeight(), -16);
  EXPECT_EQ(f->GetStyle(), (TFontStyles{fsItalic, fsUnderline}));  // underline not assigned: kept
  EXPECT_EQ(f->GetName(), u"Courier New");
  EXPECT_EQ(f->GetColor(), clGreen);
  EXPECT_EQ(font.GetSize(), 9);  // the cell's own font is left alone
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
