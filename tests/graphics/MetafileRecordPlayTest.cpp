// Drawing through a metafile (record, then play) gives the picture that
// drawing directly gives: exactly for lines, shapes, fills, bitmaps and
// clipping, and for text too when the picture is played at its own size
// (the tolerance is there for scenes that need one).
#include <gtest/gtest.h>

#include <QImage>
#include <functional>

#include "platform/graphics/Metafile.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// The helpers use this size by default, and ClipsAndMapping and the tests below use it directly,
// so scenes are laid out for 160 x 120.
constexpr int W = 160, H = 120;
using Scene = std::function<void(HDC)>;

// Gives the reference picture: the scene runs on an ordinary DC over a white image, with no
// metafile involved.
QImage Direct(const Scene& scene, int w = W, int h = H) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  scene(dc);
  GetDCImage(dc);
  DeleteDC(dc);
  return img;
}

// Runs the same scene on a recording DC. The caller owns the returned handle and deletes it.
// EXPECT is used because ASSERT works only in functions that return void.
HENHMETAFILE Record(const Scene& scene, int w = W, int h = H) {
  // The frame is in hundredths of a millimetre, 2540 to the inch, at 96 pixels to the inch. 160
  // pixels become 4233 units and 120 become 3175, and 4233 units come back to 160 pixels after
  // rounding.
  const TRect frame{0, 0, MulDiv(w, 2540, 96), MulDiv(h, 2540, 96)};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  EXPECT_NE(rec, nullptr);
  scene(rec);
  return CloseEnhMetaFile(rec);
}

// Plays into dest on a white w x h image. before runs on the target DC ahead of playback, so a
// clip it sets is in force while the records play; left empty, it is skipped.
QImage Played(HENHMETAFILE emf, const TRect& dest, int w = W, int h = H, const Scene& before = {}) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  if (before) before(dc);
  EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &dest));
  GetDCImage(dc);
  DeleteDC(dc);
  return img;
}

// Pixels whose colour differs by more than tolerance in any channel.
int Differing(const QImage& a, const QImage& b, int tolerance = 0) {
  int n = 0;
  // The loops follow a's size, so b must be at least as large. A pixel counts once however many of
  // its channels differ.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > tolerance)
        ++n;
    }
  return n;
}

void Shapes(HDC dc) {
  HPEN dash = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 180));
  HBRUSH solid = CreateSolidBrush(RGB(30, 160, 60));
  // The first pen and brush are kept so they can be selected again at the end; GDI objects should
  // be out of the DC before they are deleted.
  HGDIOBJ oldPen = SelectObject(dc, dash);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  Rectangle(dc, 5, 5, 60, 40);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, solid);
  Ellipse(dc, 70, 5, 120, 45);
  RoundRect(dc, 125, 5, 155, 45, 10, 10);
  const TPoint tri[3] = {{10, 110}, {40, 60}, {70, 110}};
  // A triangle fills the same in either mode, so this only puts a fill mode change among the
  // records.
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, tri, 3);
  const TPoint zig[4] = {{80, 60}, {90, 100}, {100, 60}, {110, 100}};
  Polyline(dc, zig, 4);
  MoveToEx(dc, 120, 60, nullptr);
  LineTo(dc, 155, 115);
  // The selected pen is black, and XOR with black leaves the pixels alone. The next line is
  // therefore invisible, and would turn up black if the mode were lost on the way.
  SetROP2(dc, R2_XORPEN);
  LineTo(dc, 120, 115);
  SetROP2(dc, R2_COPYPEN);
  const TRect fill{115, 70, 150, 80};
  // FillRect and FrameRect take their brush as an argument, so the recording has to carry a brush
  // that is not the selected one.
  FillRect(dc, &fill, hatch);
  FrameRect(dc, &fill, solid);
  SetPixel(dc, 2, 2, RGB(255, 0, 255));
  // The DC brush takes its colour from the DC, also after it is selected.
  SelectObject(dc, GetStockObject(DC_BRUSH));
  SetDCBrushColor(dc, RGB(90, 0, 90));
  const TRect dcFill{2, 45, 12, 55};
  PatBlt(dc, dcFill.Left, dcFill.Top, 10, 10, PATCOPY);
  // The stock brush stays selected while its colour changes, so the second square has to come out
  // in the new colour without another SelectObject.
  SetDCBrushColor(dc, RGB(0, 90, 90));
  PatBlt(dc, 14, 45, 10, 10, PATCOPY);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(dash);
  DeleteObject(hatch);
  DeleteObject(solid);
}

void ClipsAndMapping(HDC dc) {
  const int saved = SaveDC(dc);
  // Leaves a 90 x 70 clip with a 20 x 20 hole in it, so the fill of the whole picture below shows
  // exactly where clipping applied.
  IntersectClipRect(dc, 10, 10, 100, 80);
  ExcludeClipRect(dc, 30, 30, 50, 50);
  HBRUSH b = CreateSolidBrush(RGB(250, 180, 0));
  const TRect all{0, 0, W, H};
  FillRect(dc, &all, b);
  RestoreDC(dc, saved);
  SetViewportOrgEx(dc, 40, 20, nullptr);
  // The mode comes before the extents, because SetWindowExtEx and SetViewportExtEx have no effect
  // in MM_TEXT. With extents 3 over 2 and origin (40, 20), the 50 x 40 rectangle spans pixels (40,
  // 20) to (115, 80).
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 2, 2, nullptr);
  SetViewportExtEx(dc, 3, 3, nullptr);
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 90, 200));
  SelectObject(dc, wide);
  Rectangle(dc, 0, 0, 50, 40);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
  DeleteObject(b);
  SetMapMode(dc, MM_TEXT);
  // Going back to MM_TEXT resets the extents but not the origin, so the origin needs its own call
  // before the region work.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  HRGN r = CreateEllipticRgn(100, 60, 150, 110);
  // Selecting a clip region copies it, so r can still be inverted and deleted afterwards.
  SelectClipRgn(dc, r);
  PatBlt(dc, 90, 50, 70, 70, BLACKNESS);
  SelectClipRgn(dc, nullptr);
  // Inverts the ellipse just blackened, leaving it white. A lost clip would show as black left
  // outside it.
  InvertRgn(dc, r);
  DeleteObject(r);
}

void Bitmaps(HDC dc) {
  QImage pic(8, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) pic.setPixel(x, y, qRgb(x * 30, y * 40, 255 - x * 20));
  HBITMAP bmp = CreateBitmapFromImage(pic);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(dc, 4, 4, 8, 6, mem, 0, 0, SRCCOPY);
  StretchBlt(dc, 20, 4, 32, 24, mem, 0, 0, 8, 6, SRCCOPY);
  // This copy overlaps the stretched one before it, so the XOR works on picture pixels as well as
  // on white.
  StretchBlt(dc, 60, 4, -32, 24, mem, 0, 0, 8, 6, SRCINVERT);  // mirrored
  // bmp leaves the memory DC before it is used as a brush pattern and later deleted.
  SelectObject(mem, old);
  // A monochrome source takes the destination's text and background colours.
  HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
  QImage* m = GetBitmapImage(mono);
  for (int i = 0; i < 8; ++i) m->setPixel(i, i, 0xFFFFFFFFu);
  SelectObject(mem, mono);
  SetTextColor(dc, RGB(200, 0, 0));
  SetBkColor(dc, RGB(0, 0, 200));
  StretchBlt(dc, 70, 40, 32, 32, mem, 0, 0, 8, 8, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  HBRUSH pattern = CreatePatternBrush(bmp);
  // The area is 40 x 40 and the pattern 8 x 6, so it repeats 5 times across and is cut off partway
  // through its seventh row of tiles.
  const TRect area{110, 40, 150, 80};
  FillRect(dc, &area, pattern);
  DeleteObject(pattern);
  DeleteObject(bmp);
  DeleteObject(mono);
  const TRect focus{10, 80, 60, 110};
  DrawFocusRect(dc, &focus);
  TRect check{70, 85, 83, 98};
  DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  TRect edge{90, 85, 130, 110};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
}

void Texts(HDC dc) {
  LOGFONT lf;
  // A negative height asks for the character height, without internal leading, rather than the
  // cell height.
  lf.lfHeight = -14;
  SetLogFontFaceName(lf, u"DejaVu Sans");
  HFONT f = CreateFontIndirect(&lf);
  // Escapement is in tenths of a degree, so 900 runs the text straight up; the height and face are
  // shared with the first font.
  lf.lfEscapement = 900;
  HFONT up = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, f);
  SetTextColor(dc, RGB(0, 0, 120));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 5, 5, u"Kelbox 表格 123");
  TRect box{5, 30, 110, 80};
  DrawText(dc, u"Wrapped text in a box, centred", &box, DT_CENTER | DT_WORDBREAK);
  // From here the point passed to TextOut is the text's bottom right corner, until the alignment
  // is set back below.
  SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 180));
  TextOut(dc, 150, 110, u"right");
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  SelectObject(dc, up);
  TextOut(dc, 125, 80, u"up");
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteObject(up);
}

void PathsAndPens(HDC dc) {
  LOGBRUSH lb;
  lb.lbColor = RGB(120, 0, 160);
  // Dash and gap lengths alternate: 8 on, 3 off, 2 on, 3 off, a period of 16.
  const DWORD dashes[] = {8, 3, 2, 3};
  HPEN user = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 3, &lb, 4, dashes);
  HGDIOBJ oldPen = SelectObject(dc, user);
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 150, 20);
  const TPoint steps[3] = {{20, 40}, {60, 30}, {100, 45}};
  // PolylineTo starts at the current position, (150, 20), left there by LineTo; a recording that
  // lost it would draw the first segment from elsewhere.
  PolylineTo(dc, steps, 3);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // Until EndPath the calls build a path instead of drawing. The pen and brush that count are
  // those selected when StrokeAndFillPath runs, so the hatch can be chosen after the path is
  // closed.
  BeginPath(dc);
  MoveToEx(dc, 20, 60, nullptr);
  LineTo(dc, 70, 60);
  LineTo(dc, 45, 100);
  LineTo(dc, 20, 60);
  EndPath(dc);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 120, 0));
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  // Shifts the hatch grid by (3, 2), which must be in place before the fill that uses it.
  SetBrushOrgEx(dc, 3, 2, nullptr);
  StrokeAndFillPath(dc);
  SaveDC(dc);
  BeginPath(dc);
  Ellipse(dc, 90, 55, 150, 110);
  EndPath(dc);
  SelectClipPath(dc, RGN_COPY);
  // The elliptic clip from (90, 55) to (150, 110) moves to (94, 53) to (154, 108), so only that
  // area is inverted by the PatBlt.
  OffsetClipRgn(dc, 4, -2);
  PatBlt(dc, 80, 50, 80, 70, PATINVERT);
  // -1 means the most recently saved state, which drops the path clip.
  RestoreDC(dc, -1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(hatch);
  DeleteObject(user);
}

// Extra character spacing has no record of its own: the advances carry it.
void SpacedText(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  // Ten characters with 3 extra each make the text 30 pixels wider than its plain advances.
  SetTextCharacterExtra(dc, 3);
  TextOut(dc, 5, 40, u"spaced out");
  SetTextCharacterExtra(dc, 0);
}

// On a DC that scales by 2, advances given in device pixels and advances
// that carry extra spacing travel in logical units and come back the same.
void SpacedTextScaled(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  // The mapping mode has to precede the extents here too. With 2 over 1, the text placed at (3,
  // 30) starts at pixel (6, 60).
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  const int dx[] = {13, 13, 13};
  ExtTextOut(dc, 3, 5, 0, nullptr, u"III", 3, dx);
  SetTextCharacterExtra(dc, 4);
  TextOut(dc, 3, 30, u"spaced");
  SetTextCharacterExtra(dc, 0);
  SetMapMode(dc, MM_TEXT);
}

struct Case {
  const char* name;
  Scene scene;
  int tolerance;  // per channel
  int allowed;    // pixels beyond it
};

class RecordPlay : public ::testing::TestWithParam<Case> {};

// Runs a scene twice, directly and through a recording, and compares the pixels; the recording
// then goes through its bytes and is played again. Both handles are deleted at the end.
TEST_P(RecordPlay, PlayingAtItsSizeDrawsWhatDrawingDirectlyDrew) {
  const Case& c = GetParam();
  const QImage direct = Direct(c.scene);
  HENHMETAFILE emf = Record(c.scene);
  ASSERT_NE(emf, nullptr);
  const QImage played = Played(emf, TRect{0, 0, W, H});
  EXPECT_LE(Differing(direct, played, c.tolerance), c.allowed) << c.name;
  // Bytes written and read back play the same.
  std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
  // The call with no buffer gave the size, and this one must fill exactly that many bytes.
  ASSERT_EQ(GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), bits.data()), bits.size());
  HENHMETAFILE again = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
  ASSERT_NE(again, nullptr);
  // The two playbacks must match exactly, whatever tolerance the case allows against direct
  // drawing.
  EXPECT_EQ(Differing(played, Played(again, TRect{0, 0, W, H})), 0);
  DeleteEnhMetaFile(again);
  DeleteEnhMetaFile(emf);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, RecordPlay,
                         ::testing::Values(Case{"shapes", Shapes, 0, 0}, Case{"clips", ClipsAndMapping, 0, 0},
                                           Case{"bitmaps", Bitmaps, 0, 0}, Case{"text", Texts, 0, 0},
                                           Case{"paths", PathsAndPens, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ink's extent: glyphs land on whole pixels, so only their
// antialiased edges may differ.
QRect Ink(const QImage& img) {
  // Starts as a null rectangle, which united with a pixel gives that pixel alone. A picture with
  // nothing darker than grey 160 returns it empty.
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 160) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(MetafilePlay, ExtraCharacterSpacingTravelsInTheAdvances) {
  for (const Scene& scene : {Scene(SpacedText), Scene(SpacedTextScaled)}) {
    const QImage direct = Direct(scene);
    HENHMETAFILE emf = Record(scene);
    const QRect want = Ink(direct), got = Ink(Played(emf, TRect{0, 0, W, H}));
    // Without ink in the reference, two blank pictures would compare as equal and prove nothing.
    ASSERT_FALSE(want.isEmpty());
    EXPECT_LE(std::abs(got.left() - want.left()), 1);
    EXPECT_LE(std::abs(got.right() - want.right()), 1);
    EXPECT_EQ(got.top(), want.top());
    DeleteEnhMetaFile(emf);
  }
}

TEST(MetafilePlay, MovedPictureIsTheSamePictureMovedAndStaysInTheDCsClip) {
  // (Hatches keep to the device's grid, so a moved picture has none.)
  HENHMETAFILE emf = Record(ClipsAndMapping);
  const QImage direct = Direct(ClipsAndMapping);
  // The destination keeps the recorded size, so nothing is scaled, only moved by (20, 10). The
  // clip set beforehand ends at x = 100, and the scene's own SelectClipRgn with a null region must
  // not open it.
  const QImage moved =
      Played(emf, TRect{20, 10, W + 20, H + 10}, W + 40, H + 20, [](HDC dc) { IntersectClipRect(dc, 0, 0, 100, 200); });
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Column 79 lands at 99 and must be drawn; column 80 lands at 100 and must still be white.
      if (x + 20 < 100) {
        ASSERT_EQ(moved.pixel(x + 20, y + 10), direct.pixel(x, y)) << x << "," << y;
      } else {
        ASSERT_EQ(moved.pixel(x + 20, y + 10), qRgb(255, 255, 255)) << x << "," << y;
      }
    }
  DeleteEnhMetaFile(emf);
}

TEST(MetafilePlay, StretchedPictureCoversTheDestinationAndLeavesTheDCAsItWas) {
  HENHMETAFILE emf = Record([](HDC dc) {
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    const TRect all{0, 0, W, H};
    FillRect(dc, &all, b);
    DeleteObject(b);
    // Comes after the fill, so it changes only the DC's state; the test checks that this colour
    // does not stay in the target DC.
    SetTextColor(dc, RGB(1, 2, 3));
  });
  QImage img(2 * W, 2 * H, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  SetTextColor(dc, RGB(9, 9, 9));
  // Twice the width and half the height: 160 x 120 is played over 320 x 60.
  const TRect dest{0, 0, 2 * W, H / 2};
  ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &dest));
  EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  GetDCImage(dc);
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
  // Pixel (319, 59) is the last one inside the destination, and row 60 right below it must stay
  // white.
  EXPECT_EQ(img.pixel(2 * W - 1, H / 2 - 1), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(2 * W - 1, H / 2), qRgb(255, 255, 255));
  DeleteDC(dc);
  DeleteEnhMetaFile(emf);
}

TEST(MetafileRecord, HeaderDescribesFrameAndDescription) {
  const TRect frame{0, 0, 2540, 1270};  // one inch by half an inch
  // The length is given because the text holds nulls: 6 + 1 + 5 + 2 makes 14, the count the
  // description must return below.
  HDC rec = CreateEnhMetaFile(nullptr, &frame, String(u"Kelbox\0Sheet\0\0", 14));
  EXPECT_EQ(GetDeviceCaps(rec, HORZRES), 96);
  EXPECT_EQ(GetDeviceCaps(rec, VERTRES), 48);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ENHMETAHEADER h;
  ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof(h), &h), sizeof(h));
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.rclFrame.Right, 2540);
  EXPECT_EQ(h.rclFrame.Bottom, 1270);
  EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(emf, 0, nullptr));
  Char text[20] = {};
  EXPECT_EQ(GetEnhMetaFileDescription(emf, 20, text), 14u);
  EXPECT_EQ(String(text, 6), u"Kelbox");
  EXPECT_EQ(GetEnhMetaFilePaletteEntries(emf, 0, nullptr), 0u);
  EXPECT_EQ(CloseEnhMetaFile(rec), nullptr);  // closed once
  DeleteEnhMetaFile(emf);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
