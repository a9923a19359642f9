#include <gtest/gtest.h>

#include <QImage>
#include <utility>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/TextDraw.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(TextDraw, RotatedTextExtent) {
  struct Case { int angle, w, h, x, y; };
  const Case cases[] = {{0, 100, 20, 0, 0}, {90, 20, 100, 0, 100}, {180, 100, 20, 100, 20}, {270, 20, 100, 20, 0}};
  for (const Case& c : cases) {
    Integer w = 100, h = 20, x = -1, y = -1;
    RotatedTextExtent(w, h, c.angle, x, y);
    EXPECT_EQ(w, c.w) << c.angle;
    EXPECT_EQ(h, c.h) << c.angle;
    EXPECT_EQ(x, c.x) << c.angle;
    EXPECT_EQ(y, c.y) << c.angle;
    Integer ox = -1, oy = -1;
    RotatedTextOrigin(100, 20, c.angle, ox, oy);
    EXPECT_EQ(ox, c.x);
    EXPECT_EQ(oy, c.y);
  }
  Integer w = 0, h = 7, x = 3, y = 4;
  RotatedTextExtent(w, h, 45, x, y);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(TextDraw, CreateAngleFont) {
  TFont f;
  f.SetName(u"dEfAuLt");
  f.SetStyle(TFontStyles{fsBold, fsStrikeOut});
  f.SetPitch(fpFixed);
  f.SetCharset(GB2312_CHARSET);
  HFONT h = CreateAngleFont(&f, 30);
  ASSERT_NE(h, nullptr);
  LOGFONT lf;
  GetObject(h, sizeof(lf), &lf);
  EXPECT_EQ(GetLogFontFaceName(lf), u"MS Sans Serif");
  EXPECT_EQ(lf.lfEscapement, 300);
  EXPECT_EQ(lf.lfOrientation, 0);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
  EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
  EXPECT_EQ(lf.lfHeight, f.GetHeight());
  EXPECT_TRUE(DeleteObject(h));
  EXPECT_EQ(CreateAngleFont(nullptr, 0), nullptr);
  // an angle read from a file, far past a whole turn, is the same turn
  for (auto [angle, escapement] : {std::pair{1023410176, 160}, {-400, -400}, {720, 0}}) {
    h = CreateAngleFont(&f, angle);
    GetObject(h, sizeof(lf), &lf);
    EXPECT_EQ(lf.lfEscapement, escapement) << angle;
    DeleteObject(h);
  }
}

class TextDrawCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    img = QImage(200, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    dc = CreateDCOnImage(&img);
    canvas.SetHandle(dc);
    canvas.GetFont()->SetName(u"宋体");
    canvas.GetFont()->SetSize(9);
  }
  void TearDown() override {
    canvas.SetHandle(nullptr);
    Win32PlatformIsUnicode = true;
    DeleteDC(dc);
  }
  QImage img;
  HDC dc = nullptr;
  TCanvas canvas;
};

TEST_F(TextDrawCanvas, KelDrawTextWholeTextOnBothPaths) {
  canvas.RequiredState(csHandleValid | csFontValid);
  const Char text[] = u"ab中文";
  for (bool wide : {true, false}) {
    Win32PlatformIsUnicode = wide;
    TRect whole{0, 0, 1000, 0}, counted{0, 0, 1000, 0};
    EXPECT_GT(KelDrawText(dc, text, -1, whole, DT_CALCRECT | DT_SINGLELINE), 0);
    KelDrawText(dc, text, 4, counted, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(whole, counted) << wide;
    TRect two{0, 0, 1000, 0};
    KelDrawText(dc, text, 2, two, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_LT(two.Right, whole.Right);
  }
}

TEST_F(TextDrawCanvas, TextOutMovesPenAndTextRectFillsUnlessClear) {
  const Integer w = CanvasTextWidth(&canvas, u"Hello");
  EXPECT_GT(w, 0);
  EXPECT_GT(CanvasTextHeight(&canvas, u"Hello"), 8);
  int changing = 0, changed = 0;
  canvas.SetOnChanging([&](TObject*) { ++changing; });
  canvas.SetOnChange([&](TObject*) { ++changed; });
  CanvasTextOut(&canvas, 10, 5, u"Hello");
  EXPECT_EQ(canvas.GetPenPos(), (TPoint{10 + w, 5}));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  canvas.GetBrush()->SetColor(clRed);
  CanvasTextRect(&canvas, TRect{100, 0, 150, 30}, 102, 2, u"x");
  EXPECT_EQ(GetPixel(dc, 149, 29), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 150, 29), RGB(255, 255, 255));
  canvas.GetBrush()->SetStyle(bsClear);
  CanvasTextRect(&canvas, TRect{160, 0, 190, 30}, 162, 2, u"x");
  EXPECT_EQ(GetPixel(dc, 189, 29), RGB(255, 255, 255));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
