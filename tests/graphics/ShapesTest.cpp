#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

using Shapes = GdiImage;

TEST_F(Shapes, FillRectAndRectangleLeaveRightAndBottomEdges) {
  TRect r{10, 10, 20, 15};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(FillRect(dc, &r, black));
  EXPECT_TRUE(Black(10, 10) && Black(19, 14));
  EXPECT_TRUE(White(20, 10) && White(10, 15) && White(9, 10) && White(10, 9));

  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(Rectangle(dc, 30, 30, 40, 36));
  EXPECT_TRUE(Black(30, 30) && Black(39, 30) && Black(39, 35) && Black(30, 35));
  EXPECT_TRUE(White(40, 30) && White(30, 36) && White(35, 33));  // outside right/bottom, hollow inside
}

TEST_F(Shapes, RectangleWithoutPenFillsOnePixelShort) {
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Rectangle(dc, 5, 5, 10, 10);
  EXPECT_TRUE(Black(5, 5) && Black(8, 8));
  EXPECT_TRUE(White(9, 5) && White(5, 9));
}

TEST_F(Shapes, LineToLeavesEndPointAndIsOnePixelWide) {
  MoveToEx(dc, 5, 20, nullptr);
  EXPECT_TRUE(LineTo(dc, 25, 20));
  EXPECT_TRUE(Black(5, 20) && Black(24, 20));
  EXPECT_TRUE(White(25, 20) && White(15, 19) && White(15, 21));
  TPoint p;
  GetCurrentPositionEx(dc, &p);
  EXPECT_EQ(p, (TPoint{25, 20}));
  // vertical and diagonal too
  MoveToEx(dc, 40, 5, nullptr);
  LineTo(dc, 40, 15);
  EXPECT_TRUE(Black(40, 14) && White(40, 15));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 4, 4);
  EXPECT_TRUE(Black(3, 3) && White(4, 4));
}

TEST_F(Shapes, HugeLinesAreCutToTheImageAndKeepTheirDashPhase) {
  // far beyond the image: drawn in no time, the visible part exactly as a short line
  MoveToEx(dc, -2000000000, 10, nullptr);
  EXPECT_TRUE(LineTo(dc, 2000000000, 10));
  for (int x = 0; x < 64; ++x) EXPECT_TRUE(Black(x, 10)) << x;
  EXPECT_TRUE(White(5, 9) && White(5, 11));
  MoveToEx(dc, 30, -2000000000, nullptr);
  EXPECT_TRUE(LineTo(dc, 30, 2000000000));
  EXPECT_TRUE(Black(30, 0) && Black(30, 63));
  // a long dotted line entering the image has the phase of the uncut line
  SetBkMode(dc, TRANSPARENT);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, -600001, 40, nullptr);  // 600001 pixels before x = 0; the dot period is 6
  LineTo(dc, 64, 40);
  MoveToEx(dc, -1, 50, nullptr);
  LineTo(dc, 64, 50);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(Black(x, 40), Black(x, 50)) << x;
  SelectObject(dc, old);
  DeleteObject(pen);
}

TEST_F(Shapes, CosmeticDashes) {
  struct Case { int style; std::vector<bool> pattern; };
  // first pixels of each style: on runs then off runs
  const Case cases[] = {
      {PS_DOT, {1, 1, 1, 0, 0, 0, 1}},
      {PS_DASH, std::vector<bool>(18, true)},
      {PS_DASHDOT, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}},
  };
  int y = 2;
  SetBkMode(dc, TRANSPARENT);
  for (const Case& c : cases) {
    HPEN pen = CreatePen(c.style, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 60, y);
    for (size_t i = 0; i < c.pattern.size(); ++i) EXPECT_EQ(Black(static_cast<int>(i), y), c.pattern[i]) << c.style << " " << i;
    if (c.style == PS_DASH) {
      EXPECT_TRUE(White(18, y));
    }
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(pen));
    y += 3;
  }
  // an opaque background fills the gaps with the background colour
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 0, 0));
  HPEN pen = CreatePen(PS_DOT, 1, 0);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, 0, 40, nullptr);
  LineTo(dc, 10, 40);
  EXPECT_EQ(At(4, 40), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteObject(pen);
}

TEST_F(Shapes, GeometricPenWidthAndCaps) {
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &lb, 0, nullptr);
  HPEN square = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 5, &lb, 0, nullptr);
  ASSERT_TRUE(flat && square);
  HGDIOBJ old = SelectObject(dc, flat);
  MoveToEx(dc, 20, 10, nullptr);
  LineTo(dc, 40, 10);
  int rows = 0;
  for (int y = 0; y < 20; ++y) rows += Black(30, y);

  EXPECT_EQ(rows, 5);
  EXPECT_TRUE(Black(20, 10) && Black(39, 10) && White(19, 10) && White(40, 10));
  SelectObject(dc, square);
  MoveToEx(dc, 20, 40, nullptr);
  LineTo(dc, 40, 40);
  EXPECT_TRUE(Black(18, 40) && Black(42, 40));  // square caps reach half the width beyond the ends
  EXPECT_TRUE(White(15, 40));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(flat));
  EXPECT_TRUE(DeleteObject(square));
  // cosmetic pens are one pixel only; bad dash arrays are refused
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 3, &lb, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 0, nullptr), nullptr);
  DWORD dashes[2] = {6, 3};
  HPEN user = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, &lb, 2, dashes);
  ASSERT_NE(user, nullptr);
  SelectObject(dc, user);
  MoveToEx(dc, 0, 55, nullptr);
  LineTo(dc, 60, 55);
  EXPECT_TRUE(Black(1, 55) && White(7, 55) && Black(10, 55));
  SelectObject(dc, old);
  DeleteObject(user);
}

TEST_F(Shapes, XorAndNotXorTwiceRestore) {
  // a picture with several colours
  HBRUSH red = CreateSolidBrush(RGB(200, 30, 60));
  TRect r{0, 0, 32, 64};
  FillRect(dc, &r, red);
  const QImage before = Snapshot();
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(90, 160, 20));
  LOGBRUSH lb{BS_SOLID, RGB(10, 200, 250), 0};
  HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 4, &lb, 0, nullptr);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(1, 2, 3));
  for (int mode : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    SetROP2(dc, mode);
    for (int pass = 0; pass < 2; ++pass) {
      SelectObject(dc, pen);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      MoveToEx(dc, 2, 2, nullptr);
      LineTo(dc, 60, 50);
      Rectangle(dc, 10, 10, 50, 40);
      SelectObject(dc, wide);
      MoveToEx(dc, 5, 60, nullptr);
      LineTo(dc, 60, 5);
      SelectObject(dc, GetStockObject(NULL_PEN));
      SelectObject(dc, hatch);
      Ellipse(dc, 20, 20, 44, 44);
    }
    if (mode != R2_NOT) EXPECT_EQ(Snapshot(), before) << mode;
    else EXPECT_EQ(Snapshot(), before);
  }
  TRect fr{5, 5, 40, 30};
  SetROP2(dc, R2_COPYPEN);
  DrawFocusRect(dc, &fr);
  EXPECT_NE(Snapshot(), before);
  DrawFocusRect(dc, &fr);
  EXPECT_EQ(Snapshot(), before);
  InvertRect(dc, &fr);
  InvertRect(dc, &fr);
  EXPECT_EQ(Snapshot(), before);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  for (HGDIOBJ o : {HGDIOBJ(red), HGDIOBJ(pen), HGDIOBJ(wide), HGDIOBJ(hatch)}) EXPECT_TRUE(DeleteObject(o));
}

TEST_F(Shapes, XorPenPixelValue) {
  SetROP2(dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x0F, 0xF0, 0x55));
  SelectObject(dc, pen);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 3, 0);
  EXPECT_EQ(At(1, 0), RGB(0xF0, 0x0F, 0xAA));
  SetROP2(dc, R2_NOTXORPEN);
  LineTo(dc, 0, 0);  // back over the same pixels: not (pen xor (pen xor white)) is black
  EXPECT_EQ(At(1, 0), RGB(0, 0, 0));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST_F(Shapes, HatchBrushes) {
  // one 16x16 square per style, opaque on a red background colour
  SetBkColor(dc, RGB(255, 0, 0));
  for (int s = HS_HORIZONTAL; s <= HS_DIAGCROSS; ++s) {
    HBRUSH b = CreateHatchBrush(s, RGB(0, 0, 0));
    TRect r{(s % 3) * 16, (s / 3) * 16, (s % 3) * 16 + 16, (s / 3) * 16 + 16};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  auto lineAt = [&](int style, int x, int y) { return Black((style % 3) * 16 + x, (style / 3) * 16 + y); };
  int horizontalRows = 0;
  for (int y = 0; y < 16; ++y) horizontalRows += lineAt(HS_HORIZONTAL, 3, y) && lineAt(HS_HORIZONTAL, 9, y);
  EXPECT_EQ(horizontalRows, 2);  // one line every 8 pixels
  int verticalCols = 0;
  for (int x = 0; x < 16; ++x) verticalCols += lineAt(HS_VERTICAL, x, 3) && lineAt(HS_VERTICAL, x, 9);
  EXPECT_EQ(verticalCols, 2);
  // gaps show the background colour in opaque mode
  int red = 0;
  for (int x = 16; x < 32; ++x) red += At(x, 4) == RGB(255, 0, 0);
  EXPECT_EQ(red, 14);
  // forward diagonal runs down to the right: (x, y) and (x+1, y+1) match
  for (int style : {HS_FDIAGONAL, HS_BDIAGONAL}) {
    int same = 0, total = 0;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 7; ++x)
        if (lineAt(style, x, y)) {
          ++total;
          same += style == HS_FDIAGONAL ? lineAt(style, x + 1, y + 1) : lineAt(style, x + 1, y == 0 ? 0 : y - 1);
        }
    EXPECT_GT(total, 0);
    EXPECT_GE(same, total - 2) << style;
  }
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
}

TEST_F(Shapes, MaskedTransparentBlit) {
  // an 8x8 sprite: a red square in the middle, the rest is the key colour (green)
  HDC sprite = CreateCompatibleDC(dc);
  HBITMAP sbmp = CreateCompatibleBitmap(dc, 8, 8);
  HGDIOBJ oldS = SelectObject(sprite, sbmp);
  TRect all{0, 0, 8, 8}, mid{2, 2, 6, 6};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0)), red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(sprite, &all, green);
  FillRect(sprite, &mid, red);
  // mask: 1 where the sprite has its background (key) colour
  HDC mask = CreateCompatibleDC(dc);
  HBITMAP mbmp = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ oldM = SelectObject(mask, mbmp);
  SetBkColor(sprite, RGB(0, 255, 0));
  ASSERT_TRUE(BitBlt(mask, 0, 0, 8, 8, sprite, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(mask, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mask, 3, 3), RGB(0, 0, 0));
  // sprite key pixels to black, then the destination: AND the mask, OR the sprite
  SetBkColor(sprite, RGB(0, 0, 0));
  SetTextColor(sprite, RGB(255, 255, 255));
  BitBlt(sprite, 0, 0, 8, 8, mask, 0, 0, SRCAND);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  TRect back{0, 0, 64, 64};
  FillRect(dc, &back, blue);
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  BitBlt(dc, 10, 10, 8, 8, mask, 0, 0, SRCAND);
  BitBlt(dc, 10, 10, 8, 8, sprite, 0, 0, SRCPAINT);
  EXPECT_EQ(At(10, 10), RGB(0, 0, 255));  // transparent
  EXPECT_EQ(At(13, 13), RGB(255, 0, 0));  // sprite
  EXPECT_EQ(At(18, 13), RGB(0, 0, 255));
  // SRCINVERT twice restores; NOTSRCCOPY, PATCOPY, DSTINVERT
  const QImage before = Snapshot();
  BitBlt(dc, 0, 0, 8, 8, sprite, 0, 0, SRCINVERT);
  BitBlt(dc, 0, 0, 8, 8, sprite, 0, 0, SRCINVERT);
  EXPECT_EQ(Snapshot(), before);
  BitBlt(dc, 30, 30, 8, 8, sprite, 0, 0, NOTSRCCOPY);
  EXPECT_EQ(At(33, 33), RGB(0, 255, 255));
  SelectObject(dc, red);
  PatBlt(dc, 40, 40, 4, 4, PATCOPY);
  EXPECT_EQ(At(43, 43), RGB(255, 0, 0));
  EXPECT_EQ(At(44, 44), RGB(0, 0, 255));
  PatBlt(dc, 40, 40, 4, 4, DSTINVERT);
  EXPECT_EQ(At(41, 41), RGB(0, 255, 255));
  // stretching doubles each pixel
  ASSERT_TRUE(StretchBlt(dc, 0, 40, 16, 16, sprite, 0, 0, 8, 8, SRCCOPY));
  EXPECT_EQ(At(4, 44), RGB(255, 0, 0));
  EXPECT_EQ(At(3, 43), RGB(0, 0, 0));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(sprite, oldS);
  SelectObject(mask, oldM);
  DeleteDC(sprite);
  DeleteDC(mask);
  for (HGDIOBJ o : {HGDIOBJ(sbmp), HGDIOBJ(mbmp), HGDIOBJ(green), HGDIOBJ(red), HGDIOBJ(blue)})
    EXPECT_TRUE(DeleteObject(o));
}

TEST_F(Shapes, PlainCopiesKeepTheClipTheSourceOffsetAndOverlap) {
  // A 16x16 source whose pixel (x, y) is RGB(x * 10, y * 10, 7).
  HDC src = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ old = SelectObject(src, bmp);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixel(src, x, y, RGB(x * 10, y * 10, 7));
  // The destination is clipped to two boxes with a gap between them.
  HRGN a = CreateRectRgn(0, 0, 6, 20), b = CreateRectRgn(10, 0, 20, 20);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  ASSERT_TRUE(BitBlt(dc, 2, 3, 12, 12, src, 4, 1, SRCCOPY));
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(At(2, 3), RGB(40, 10, 7));
  EXPECT_EQ(At(5, 14), RGB(70, 120, 7));
  EXPECT_EQ(At(13, 8), RGB(150, 60, 7));
  EXPECT_TRUE(White(7, 5) && White(9, 5));    // the gap
  EXPECT_TRUE(White(14, 5) && White(5, 15));  // beyond the box
  // A source rectangle reaching past the source reads black there.
  ASSERT_TRUE(BitBlt(dc, 30, 30, 8, 8, src, 12, 12, SRCCOPY));
  EXPECT_EQ(At(31, 31), RGB(130, 130, 7));
  EXPECT_TRUE(Black(36, 36));
  // Copying a picture onto itself shifted keeps the pixels it moves.
  ASSERT_TRUE(BitBlt(src, 3, 0, 13, 16, src, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(src, 3, 5), RGB(0, 50, 7));
  EXPECT_EQ(GetPixel(src, 15, 5), RGB(120, 50, 7));
  SelectObject(src, old);
  DeleteDC(src);
  DeleteObject(bmp);
  DeleteObject(a);
  DeleteObject(b);
}

TEST_F(Shapes, FrameControlsAndEdgesDraw) {
  TRect r{2, 2, 18, 18};
  EXPECT_TRUE(DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  EXPECT_EQ(At(2, 2), GetSysColor(COLOR_BTNSHADOW));
  TRect e{20, 2, 40, 20};
  EXPECT_TRUE(DrawEdge(dc, &e, EDGE_RAISED, BF_RECT | BF_ADJUST));
  EXPECT_EQ(e, (TRect{22, 4, 38, 18}));
  EXPECT_EQ(At(39, 10), GetSysColor(COLOR_3DDKSHADOW));
  TRect s{40, 40, 56, 56};
  EXPECT_TRUE(DrawFrameControl(dc, &s, DFC_SCROLL, DFCS_SCROLLDOWN));
  EXPECT_TRUE(DrawFrameControl(dc, &s, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
}

TEST_F(Shapes, GrayedCheckBoxAndRadioMask) {
  // The grayed box: a grey tick in a button-face well, nothing in text ink.
  TRect g{2, 2, 18, 18};
  EXPECT_TRUE(DrawFrameControl(dc, &g, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_BUTTON3STATE));
  EXPECT_EQ(At(5, 5), GetSysColor(COLOR_BTNFACE));
  int grey = 0, ink = 0;
  for (int y = 4; y < 16; ++y)
    for (int x = 4; x < 16; ++x) {
      grey += At(x, y) == GetSysColor(COLOR_GRAYTEXT);
      ink += At(x, y) == GetSysColor(COLOR_BTNTEXT);
    }
  EXPECT_GT(grey, 5);
  EXPECT_EQ(ink, 0);
  // The radio mask: black where the button is, white around it.
  TRect m{30, 2, 46, 18};
  EXPECT_TRUE(DrawFrameControl(dc, &m, DFC_BUTTON, DFCS_BUTTONRADIOMASK));
  EXPECT_EQ(At(30, 2), RGB(255, 255, 255));
  EXPECT_EQ(At(38, 10), RGB(0, 0, 0));
  EXPECT_EQ(At(31, 10), RGB(0, 0, 0));
}

}  // namespace kelbox::test
