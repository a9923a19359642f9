/*
 * Draws barcodes into bitmaps and a metafile and reads single pixels back to compare them with
 * module patterns written out by hand. Most cases start from the same EAN-13 settings and change
 * one or two fields. Bars are one pixel per module there, so a pixel position is also a module
 * number.
 */
#include <gtest/gtest.h>

#include "content/metafile/MetafileEn.h"
#include "grid/cellmodel/CellBarcode.h"
#include "platform/graphics/Bitmap.h"
#include "tests/content/BarcodeTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace bartest;

// The first digit, 4, has no bars of its own in EAN-13; it is carried by the L/G order of the left
// half. The widths add up to 3 + 6 * 7 + 5 + 6 * 7 + 3 = 95 modules.
const std::string kEan = "101" + Digits("006381", "LGLLGG") + "01010" + Digits("333931", "R") + "101";

TBarCodeInfo EanInfo(double angle) {
  TBarCodeInfo info;
  info.Text = u"4006381333931";
  info.Angle = angle;
  info.Height = 30;
  info.Color = clWhite;
  info.ColorBar = clBlack;
  return info;
}

// '1' for the bar colour, '0' for the background, '?' for anything else.
char Mark(TBitmap& bmp, int x, int y) {
  const TColor c = bmp.GetCanvas()->GetPixel(x, y);
  return c == clBlack ? '1' : c == clWhite ? '0' : '?';
}

TEST(CellBarcode, BlankTextFillsOnlyTheBackground) {
  for (const char16_t* text : {u"", u"   "}) {
    TBitmap bmp;
    TBarCodeInfo info = EanInfo(0);
    info.Text = text;
    // Yellow differs from both the white and the black of the default settings, so any bar or text
    // pixel would show up.
    info.Color = clYellow;
    info.ShowText = true;
    DrawBarCode(&bmp, bmp.GetCanvas(), info);
    ASSERT_EQ(bmp.GetWidth(), 95);  // the width of the padded "0000000000000"
    ASSERT_EQ(bmp.GetHeight(), 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 95; ++x) ASSERT_EQ(bmp.GetCanvas()->GetPixel(x, y), clYellow) << x << "," << y;
  }
}

TEST(CellBarcode, BarsAtEveryQuarterTurn) {
  for (double angle : {0.0, 90.0, 180.0, 270.0}) {
    SCOPED_TRACE(angle);
    TBitmap bmp;
    DrawBarCode(&bmp, bmp.GetCanvas(), EanInfo(angle));
    const bool upright = angle == 90 || angle == 270;
    ASSERT_EQ(bmp.GetWidth(), upright ? 30 : 95);
    ASSERT_EQ(bmp.GetHeight(), upright ? 95 : 30);
    std::string along;
    // Each angle is read from where the code then starts: 180 from the right edge, 90 from the
    // bottom up and 270 from the top down. The four strings must therefore all equal the unrotated
    // pattern.
    for (int i = 0; i < 95; ++i) {
      if (angle == 0) along += Mark(bmp, i, 15);
      if (angle == 180) along += Mark(bmp, 94 - i, 15);
      if (angle == 90) along += Mark(bmp, 15, 94 - i);
      if (angle == 270) along += Mark(bmp, 15, i);
    }
    EXPECT_EQ(along, kEan);
    // the bars fill the whole length across the code
    std::string across;
    // The scan crosses the first bar of the code, which lies at row 94 for 90 degrees, row 0 for
    // 270, column 0 for 0 and column 94 for 180.
    for (int j = 0; j < 30; ++j) across += upright ? Mark(bmp, j, angle == 90 ? 94 : 0) : Mark(bmp, angle == 0 ? 0 : 94, j);
    EXPECT_EQ(across, std::string(30, '1'));
  }
}

TEST(CellBarcode, ShowTextShortensTheBarsAndWritesTheText) {
  TBitmap bmp;
  TBarCodeInfo info = EanInfo(0);
  info.Height = 40;
  info.ShowText = true;
  info.ColorBar = clNavy;
  DrawBarCode(&bmp, bmp.GetCanvas(), info);
  TCanvas* c = bmp.GetCanvas();
  // Column 0 is the first guard bar. It ends after row 26 of 40, leaving the rows below for the
  // text.
  EXPECT_EQ(c->GetPixel(0, 26), clNavy);
  EXPECT_EQ(c->GetPixel(0, 27), clWhite);
  int textPixels = 0;
  for (int y = 28; y < 40; ++y)
    for (int x = 0; x < 95; ++x) textPixels += c->GetPixel(x, y) != clWhite;
  // The exact count depends on how the font is rendered, so only a modest minimum is asked for.
  EXPECT_GT(textPixels, 20);
  EXPECT_EQ(c->GetFont()->GetOrientation(), 0);
}

TEST(CellBarcode, PostNetStandsOnTheBaseline) {
  TBitmap bmp;
  TBarCodeInfo info = EanInfo(0);
  info.Typ = bcCodePostNet;
  info.Text = u"1";
  DrawBarCode(&bmp, bmp.GetCanvas(), info);
  // start bar (full), then digit 1 = half half half full full
  EXPECT_EQ(Mark(bmp, 0, 1), '1');
  EXPECT_EQ(Mark(bmp, 0, 29), '1');
  // Bars stand three pixels apart, so x = 3 is the digit's first, half-height bar: empty at rows 1
  // and 16, inked from row 20 or earlier down to the bottom. The digit's fourth bar, at x = 12, is
  // full height.
  EXPECT_EQ(Mark(bmp, 3, 1), '0');
  EXPECT_EQ(Mark(bmp, 3, 16), '0');
  EXPECT_EQ(Mark(bmp, 3, 20), '1');
  EXPECT_EQ(Mark(bmp, 3, 29), '1');
  EXPECT_EQ(Mark(bmp, 12, 1), '1');
}

TEST(CellBarcode, CanvasFallbackAndErrors) {
  TBitmap bmp;
  DrawBarCode(&bmp, nullptr, EanInfo(0));  // draws through the bitmap's own canvas
  EXPECT_EQ(bmp.GetWidth(), 95);
  EXPECT_EQ(Mark(bmp, 0, 10), '1');
  EXPECT_EQ(Mark(bmp, 1, 10), '0');
  EXPECT_THROW(DrawBarCode(nullptr, nullptr, EanInfo(0)), EInvalidGraphicOperation);

  // A metafile graphic is recorded through a metafile canvas of its own
  // and draws what the bitmap shows.
  TMetafileEn mf;
  TBarCodeInfo shown = EanInfo(0);
  shown.ShowText = true;
  DrawBarCode(&mf, nullptr, shown);
  ASSERT_TRUE(mf.HandleAllocated());
  EXPECT_EQ(mf.GetWidth(), 95);
  EXPECT_EQ(mf.GetHeight(), 30);
  TBitmap direct, played;
  DrawBarCode(&direct, nullptr, shown);
  played.SetSize(95, 30);
  // The metafile is played at its own size, since scaling would make a pixel-for-pixel comparison
  // meaningless.
  played.GetCanvas()->StretchDraw(TRect{0, 0, 95, 30}, &mf);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 95; ++x)
      ASSERT_EQ(played.GetCanvas()->GetPixel(x, y), direct.GetCanvas()->GetPixel(x, y)) << x << "," << y;

  TBarCodeInfo info = EanInfo(0);
  info.Text = u"40063x";
  // The exception is caught by hand because its message is checked as well as its type.
  try {
    DrawBarCode(&bmp, bmp.GetCanvas(), info);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Barcode must be numeric");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
