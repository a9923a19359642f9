#include <gtest/gtest.h>

#include "content/KelBarcode.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A red 40x40 bitmap; the barcode paints bars black and spaces white.
class BarcodeDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(40, 40);
    C()->GetBrush()->SetColor(clRed);
    C()->FillRect(Rect(0, 0, 40, 40));
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  // 'B' bar, 'w' space colour, '.' untouched, along a row or a column.
  std::string Row(int y, int x0, int x1) {
    std::string s;
    for (int x = x0; x < x1; ++x) s += Mark(C()->GetPixel(x, y));
    return s;
  }
  std::string Column(int x, int y0, int y1) {
    std::string s;
    for (int y = y0; y < y1; ++y) s += Mark(C()->GetPixel(x, y));
    return s;
  }
  static char Mark(TColor c) { return c == clBlack ? 'B' : c == clWhite ? 'w' : c == clRed ? '.' : '?'; }
  TBitmap bmp;
};

// Bar 1, space 2, bar 2 (module 1, ratio 2): five pixels along the code,
// drawn 8 pixels long from (10, 5).
TEST_F(BarcodeDraw, QuarterTurnsPutTheBarsInPlace) {
  const struct {
    double angle;
    bool alongRows;     // the code runs along a row (0, 180) or a column
    const char* along;  // from the lower coordinate up
  } cases[] = {{0, true, "BwwBB"}, {90, false, "BBwwB"}, {180, true, "BBwwB"}, {270, false, "BwwBB"}};
  for (const auto& c : cases) {
    SetUp();
    TKelBarcode b;
    b.SetLeft(10);
    b.SetTop(5);
    b.SetHeight(8);
    b.SetAngle(c.angle);
    b.DoLines("516", C());
    SCOPED_TRACE(c.angle);
    if (c.alongRows) {
      EXPECT_EQ(Row(9, 9, 16), "." + std::string(c.along) + ".");
      // the bars run from Top over Height + 1 rows
      EXPECT_EQ(Column(10 + (c.angle == 0 ? 0 : 4), 3, 16), "..BBBBBBBBB..");
    } else {
      EXPECT_EQ(Column(14, 4, 11), "." + std::string(c.along) + ".");
      EXPECT_EQ(Row(5 + (c.angle == 90 ? 4 : 0), 8, 21), "..BBBBBBBBB..");
    }
  }
}

TEST_F(BarcodeDraw, HalfBarsAndColours) {
  TKelBarcode b;
  b.SetLeft(2);
  b.SetTop(2);
  b.SetHeight(10);
  b.SetColorBar(clBlue);
  b.SetColor(clYellow);
  b.DoLines("A05", C());
  // half bar: two fifths of the height, from the top edge
  EXPECT_EQ(C()->GetPixel(2, 2), clBlue);
  EXPECT_EQ(C()->GetPixel(2, 6), clBlue);
  EXPECT_EQ(C()->GetPixel(2, 8), clRed);
  EXPECT_EQ(C()->GetPixel(3, 8), clYellow);  // spaces cover the background
  EXPECT_EQ(C()->GetPixel(4, 11), clBlue);

  // negative heights draw upward from Top
  SetUp();
  b.SetTop(20);
  b.SetHeight(-10);
  b.DoLines("A05", C());
  EXPECT_EQ(C()->GetPixel(2, 20), clBlue);
  EXPECT_EQ(C()->GetPixel(2, 16), clBlue);
  EXPECT_EQ(C()->GetPixel(2, 14), clRed);
  EXPECT_EQ(C()->GetPixel(4, 10), clBlue);
}

TEST_F(BarcodeDraw, DrawBarcodeRestoresTheCanvasObjects) {
  C()->GetPen()->SetColor(clLime);
  C()->GetPen()->SetWidth(3);
  C()->GetBrush()->SetColor(clAqua);
  C()->GetFont()->SetName(u"Arial");
  TKelBarcode b;
  b.SetTyp(bcCode39);
  b.SetText("1");
  b.SetHeight(10);
  b.DrawBarcode(C());
  EXPECT_EQ(C()->GetPixel(0, 5), clBlack);  // the start character's first bar
  EXPECT_EQ(C()->GetPen()->GetColor(), clLime);
  EXPECT_EQ(C()->GetPen()->GetWidth(), 3);
  EXPECT_EQ(C()->GetBrush()->GetColor(), clAqua);
  EXPECT_EQ(C()->GetFont()->GetName(), u"Arial");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
