// The grid's own painting of a formatted sheet recorded into a metafile and
// played back gives the picture the grid paints directly: fonts, colours,
// dashed and wide frames, rotated text, a barcode and a picture.
#include <gtest/gtest.h>

#include <QImage>

#include "content/metafile/MetafileEn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// The metafile and both bitmaps share this size, so the playback is drawn at scale one and pixel
// (x, y) means the same spot in both pictures.
constexpr int W = 420, H = 200;

// The counts come first because the cells addressed below reach row 5 and column 4, the last ones
// of a 6 by 5 sheet.
void Format(TKelGrid& g) {
  g.SetRows(6);
  g.SetCols(5);
  TCellInfo* title = CellAt(g, 0, 1);
  title->SetText(u"季度报表 Quarterly");
  TFont bold;
  TFontStyles styles;
  styles.Include(fsBold);
  bold.SetStyle(styles);
  bold.SetColor(clNavy);
  title->SetFont(bold);
  title->SetBackColor(RGB(255, 240, 200));
  for (Integer r = 1; r < 5; ++r)
    for (Integer c = 1; c < 4; ++c) {
      TCellInfo* cell = CellAt(g, r, c);
      cell->SetText(IntToStr(r * 1234 + c * 7));
      cell->SetAlignment(taRightJustify);
      // Tints (1,2), (2,1), (3,3) and (4,2), so filled and unfilled neighbours meet.
      if ((r + c) % 3 == 0) cell->SetBackColor(RGB(220, 240, 255));
    }
  // Each side differs in one property: dashed left, dotted top, red right, bottom three wide. A
  // mix-up of sides in the recording then changes pixels.
  TCellInfo* framed = CellAt(g, 2, 2);
  framed->SetLeftFrame(true);
  framed->SetTopFrame(true);
  framed->SetRightFrame(true);
  framed->SetBottomFrame(true);
  framed->SetLeftFrameStyle(psDash);
  framed->SetTopFrameStyle(psDot);
  framed->SetBottomFrameWidth(3);
  framed->SetRightFrameColor(clRed);
  TCellInfo* turned = CellAt(g, 3, 4);
  turned->SetText(u"up");
  turned->SetFontAngle(90);
  TCellInfo* code = CellAt(g, 4, 4);
  code->SetText(u"4006381333931");
  code->SetValueType(vtBarCode);
  g.SetColWidth(4, 110);
  g.SetRowHeight(4, 40);
  TBitmap pic;
  pic.SetSize(12, 8);
  pic.GetCanvas()->GetBrush()->SetColor(clGreen);
  pic.GetCanvas()->FillRect(TRect{0, 0, 12, 8});
  // The single red corner pixel makes a flipped or shifted picture differ from the original.
  pic.GetCanvas()->SetPixel(0, 0, clRed);
  TPicture p;
  p.SetGraphic(&pic);
  CellAt(g, 5, 1)->SetGraphic(&p);
  g.CalViewRegion();
}

TEST(MetafileGridPaint, RecordedSheetPlaysBackAsPaintedDirectly) {
  TKelGrid g;
  Format(g);
  TBitmap direct;
  direct.SetSize(W, H);
  g.DrawTo(direct.GetCanvas(), 0, 0, false);
  // QImage::copy makes a deep copy, so the comparison does not depend on the bitmap's device
  // context.
  const QImage want = GetDCImage(direct.GetCanvas()->GetHandle())->copy();

  TMetafileEn mf;
  mf.SetSize(W, H);
  {
    // The inner block ends the recording canvas before mf is played back.
    TMetafileCanvasEn rec(&mf, nullptr);
    g.DrawTo(&rec, 0, 0, false);
  }
  TBitmap played;
  played.SetSize(W, H);
  played.GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &mf);
  const QImage got = GetDCImage(played.GetCanvas()->GetHandle())->copy();

  // The mask 0xFFFFFF drops the alpha byte, so only colour is compared.
  int differing = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if ((want.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF)) ++differing;
  EXPECT_EQ(differing, 0);
  // The scene is not blank: the frames and fills are there.
  int titleBack = 0, red = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // RGB(255, 240, 200), the title's background, is 0xFFF0C8 in QImage's red-green-blue order.
      titleBack += (want.pixel(x, y) & 0xFFFFFF) == 0xFFF0C8u;
      red += (want.pixel(x, y) & 0xFFFFFF) == 0xFF0000u;
    }
  EXPECT_GT(titleBack, 100);
  // More than the picture's one red pixel is needed, so the red frame must have been painted.
  EXPECT_GT(red, 10);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
