/*
 * Checks the geometry of rotated text, the fonts made for an angle and the text output of a
 * canvas. The geometry tests are plain arithmetic on a width, a height and an angle, while the
 * canvas tests draw through a device context into a QImage and read single pixels back.
 * RotatedTextExtent changes its width and height in place, so callers here pass fresh copies each
 * time.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <utility>
#include <vector>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/TextDraw.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// The x and y results are the point inside the turned box where drawing starts. At 90 degrees the
// text runs upwards, so a 100 x 20 text fills a 20 x 100 box from its bottom left, (0, 100).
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
    // RotatedTextOrigin must give the same point from the unturned size, without changing any
    // size.
    Integer ox = -1, oy = -1;
    RotatedTextOrigin(100, 20, c.angle, ox, oy);
    EXPECT_EQ(ox, c.x);
    EXPECT_EQ(oy, c.y);
  }
  // A text without width has nothing to turn, so all four values stay as they were, even at 45
  // degrees.
  Integer w = 0, h = 7, x = 3, y = 4;
  RotatedTextExtent(w, h, 45, x, y);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

// The box follows the angle, not how it is written (150 and 510 degrees are
// one angle), and a product that is exactly half way rounds to even: the
// sine of 30 degrees is one half, not a neighbour of it.
TEST(TextDraw, RotatedTextExtentOfOneAngleWrittenAnyWay) {
  struct Case {
    Integer W, H, Angle, Width, Height, X, Y;
  };
  // Each product is rounded before the sums are formed. For 100 x 5 at 150 degrees, cos x 100 goes
  // to -87 and sin x 5 = 2.5 to 2, giving a width of 89; sin x 100 = 50 and cos x 5, rounded to
  // -4, give a height of 54.
  const Case halves[] = {
      {1, 5, 60, 5, 3, 0, 1},   // -cos 60 x 5 = -2.5 goes to -2
      {1, 5, 150, 3, 5, 1, 5},  // sin 150 x 5 = 2.5 goes to 2; cos 150 x 1 to -1
      {100, 5, 150, 89, 54, 87, 54},
      {3, 1, 30, 3, 3, 0, 2},  // sin 30 x 3 = 1.5 goes to 2
  };
  for (const Case& c : halves)
    for (Integer turns : {-2, -1, 0, 1, 2}) {
      const Integer angle = c.Angle + 360 * turns;
      Integer w = c.W, h = c.H, x = -1, y = -1;
      RotatedTextExtent(w, h, angle, x, y);
      EXPECT_EQ((std::vector<Integer>{w, h, x, y}), (std::vector<Integer>{c.Width, c.Height, c.X, c.Y}))
          << c.W << "x" << c.H << " at " << angle;
    }
  // Every angle and a spread of sizes: a whole turn more or less changes
  // nothing.
  for (Integer angle = -360; angle < 360; ++angle)
    for (Integer size : {1, 2, 3, 5, 7, 10, 13, 20, 33, 100}) {
      // Takes copies of the size for each call, because the function overwrites its arguments. The
      // height is fixed at 5 so that odd halves occur.
      auto box = [&](Integer A) {
        Integer w = size, h = 5, x = 0, y = 0;
        RotatedTextExtent(w, h, A, x, y);
        return std::vector<Integer>{w, h, x, y};
      };
      const auto once = box(angle);
      EXPECT_EQ(box(angle + 360), once) << size << " at " << angle;
      EXPECT_EQ(box(angle + 720), once) << size << " at " << angle;
    }
}

TEST(TextDraw, CreateAngleFont) {
  TFont f;
  // The name is matched without regard to case and replaced by a real face, as the check below
  // shows.
  f.SetName(u"dEfAuLt");
  f.SetStyle(TFontStyles{fsBold, fsStrikeOut});
  f.SetPitch(fpFixed);
  f.SetCharset(GB2312_CHARSET);
  HFONT h = CreateAngleFont(&f, 30);
  ASSERT_NE(h, nullptr);
  LOGFONT lf;
  GetObject(h, sizeof(lf), &lf);
  EXPECT_EQ(GetLogFontFaceName(lf), u"MS Sans Serif");
  // The escapement is in tenths of a degree, so 30 becomes 300, while the orientation stays 0.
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
    // Whole turns are dropped before the factor of ten, which would otherwise overflow 32 bits:
    // 1023410176 leaves 16 degrees, hence 160. The sign is kept, so -400 leaves -40 degrees.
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
  // The canvas lets go of the context before it is deleted. The platform flag is global and is
  // changed by a test, so it is put back here, which happens even when an assertion fails.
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
  // KelDrawText works on the bare context, so the canvas must first select its font there, or the
  // text would be measured in another one.
  canvas.RequiredState(csHandleValid | csFontValid);
  const Char text[] = u"ab中文";
  for (bool wide : {true, false}) {
    Win32PlatformIsUnicode = wide;
    TRect whole{0, 0, 1000, 0}, counted{0, 0, 1000, 0};
    EXPECT_GT(KelDrawText(dc, text, -1, whole, DT_CALCRECT | DT_SINGLELINE), 0);
    // The count is in characters on both paths. In code page 936 this text takes 6 bytes, so a 4
    // passed on as bytes would lose the last character, and the two rectangles would differ.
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
  // The handlers are attached after the measuring calls, so the counts below come from the one
  // CanvasTextOut alone.
  canvas.SetOnChanging([&](TObject*) { ++changing; });
  canvas.SetOnChange([&](TObject*) { ++changed; });
  CanvasTextOut(&canvas, 10, 5, u"Hello");
  EXPECT_EQ(canvas.GetPenPos(), (TPoint{10 + w, 5}));
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
  canvas.GetBrush()->SetColor(clRed);
  CanvasTextRect(&canvas, TRect{100, 0, 150, 30}, 102, 2, u"x");
  // The right and bottom edges of the rectangle are exclusive: column 149 is the last one filled
  // and column 150 stays white.
  EXPECT_EQ(GetPixel(dc, 149, 29), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 150, 29), RGB(255, 255, 255));
  canvas.GetBrush()->SetStyle(bsClear);
  CanvasTextRect(&canvas, TRect{160, 0, 190, 30}, 162, 2, u"x");
  // With a clear brush only the glyph is drawn, so the far corner of the rectangle keeps the white
  // of the image.
  EXPECT_EQ(GetPixel(dc, 189, 29), RGB(255, 255, 255));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
