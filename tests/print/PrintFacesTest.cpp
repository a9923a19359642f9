// What the cell printing lays under a cell's text: the background picture
// and the raised face; and the characters vertical text turns.
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "print/PrintDraw.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class PrintFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(60, 60);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 60, 60));
    // A 4x4 picture: red with a blue top-left pixel.
    tile.SetSize(4, 4);
    tile.GetCanvas()->GetBrush()->SetColor(clRed);
    tile.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    tile.GetCanvas()->SetPixel(0, 0, clBlue);
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  TBitmap bmp, tile;
};

TEST_F(PrintFaces, Ctl3DFaceIsLitTopLeftAndShadedBottomRight) {
  C()->GetPen()->SetColor(clLime);
  C()->GetBrush()->SetColor(clYellow);
  DrawCtl3DFace(C(), Rect(10, 10, 30, 30), clSilver);
  EXPECT_EQ(C()->GetPixel(20, 20), clSilver);
  EXPECT_EQ(C()->GetPixel(10, 20), clWhite);
  EXPECT_EQ(C()->GetPixel(20, 10), clWhite);
  EXPECT_EQ(C()->GetPixel(30, 20), static_cast<TColor>(0x808080));
  EXPECT_EQ(C()->GetPixel(20, 30), static_cast<TColor>(0x808080));
  EXPECT_EQ(C()->GetPixel(10, 30), static_cast<TColor>(0x808080));  // the shade ends over the light
  EXPECT_EQ(C()->GetPen()->GetColor(), clLime);
  EXPECT_EQ(C()->GetBrush()->GetColor(), clYellow);
}

TEST_F(PrintFaces, AnUntiledPictureCoversOnlyItsOwnSize) {
  C()->GetBrush()->SetColor(clYellow);
  DrawBackGroundTiles(false, C(), &tile, 4, 4, Rect(0, 0, 10, 10), Rect(20, 20, 30, 30));
  EXPECT_EQ(C()->GetPixel(20, 20), clBlue);
  EXPECT_EQ(C()->GetPixel(23, 23), clRed);
  EXPECT_EQ(C()->GetPixel(24, 20), clYellow);  // past the picture: the brush
  EXPECT_EQ(C()->GetPixel(29, 29), clYellow);
  EXPECT_EQ(C()->GetPixel(30, 30), clWhite);  // nothing outside Dest
  // the clip region is given back
  C()->SetPixel(5, 5, clLime);
  EXPECT_EQ(C()->GetPixel(5, 5), clLime);
}

TEST_F(PrintFaces, TiledPictureRepeatsFromWhereverTheSourceStarts) {
  // Picture point (2, 2) lands on Dest's corner; tile corners follow every
  // 4 pixels.
  DrawBackGroundTiles(true, C(), &tile, 4, 4, Rect(2, 2, 14, 14), Rect(10, 10, 22, 22));
  EXPECT_EQ(C()->GetPixel(12, 12), clBlue);
  EXPECT_EQ(C()->GetPixel(16, 16), clBlue);
  EXPECT_EQ(C()->GetPixel(10, 10), clRed);
  EXPECT_EQ(C()->GetPixel(22, 22), clWhite);
  // A source left of and above the picture's origin: no gap at the start.
  C()->FillRect(Rect(0, 0, 60, 60));
  DrawBackGroundTiles(true, C(), &tile, 4, 4, Rect(-6, -6, 6, 6), Rect(30, 30, 42, 42));
  EXPECT_EQ(C()->GetPixel(30, 30), clRed);
  EXPECT_EQ(C()->GetPixel(32, 32), clBlue);  // picture point (-4, -4) is a tile corner
  EXPECT_EQ(C()->GetPixel(36, 36), clBlue);
  for (int x = 30; x < 42; ++x) EXPECT_NE(C()->GetPixel(x, 31), clWhite) << x;
}

TEST_F(PrintFaces, WithoutAPictureToTileTheCellShowsTheBrush) {
  // A picture of no size would divide by zero when tiled.
  C()->GetBrush()->SetColor(clYellow);
  TBitmap empty;
  DrawBackGroundTiles(true, C(), &empty, 0, 0, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10));
  EXPECT_EQ(C()->GetPixel(5, 5), clYellow);
  DrawBackGroundTiles(true, C(), &tile, 0, 4, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10));
  EXPECT_EQ(C()->GetPixel(15, 5), clYellow);
  DrawBackGroundTiles(false, C(), nullptr, 4, 4, Rect(0, 0, 10, 10), Rect(20, 0, 30, 10));
  EXPECT_EQ(C()->GetPixel(25, 5), clYellow);
}

TEST(PrintDraw, BracketsAndColonsAreTurnedInVerticalText) {
  for (Char c : String(u"()[]{}<>:\xFF1A")) EXPECT_TRUE(IsRotatedChar(c)) << static_cast<int>(c);
  for (Char c : String(u"aZ0-. \x4E00\xFF08")) EXPECT_FALSE(IsRotatedChar(c)) << static_cast<int>(c);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
