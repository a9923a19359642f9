// Curves, world transforms and text advances in enhanced metafiles written
// elsewhere: Beziers, arcs, chords, pies and angle arcs play as the shapes
// they describe, a world transform moves, scales and turns what follows
// it, and text advances are in the picture's units.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/graphics/Metafile.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr int W = 100, H = 100;

uint32_t F(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// An enhanced metafile of W x H reference pixels (logical units are pixels)
// made of the records given.
class Emf {
 public:
  Emf& Rec(uint32_t type, std::initializer_list<uint32_t> params) {
    FWords.push_back(type);
    FWords.push_back(static_cast<uint32_t>(8 + 4 * params.size()));
    FWords.insert(FWords.end(), params);
    return *this;
  }
  Emf& Raw(std::vector<uint32_t> words) {
    FWords.insert(FWords.end(), words.begin(), words.end());
    return *this;
  }
  // Plays onto a white W x H image.
  QImage Play() const {
    std::vector<uint32_t> all{1,          108,     0, 0, W - 1, H - 1,  0,     0, W * 2540 / 96, H * 2540 / 96,
                              0x464D4520, 0x10000, 0, 0, 1,     0,      0,     0, 1920,          1440,
                              508,        381,     0, 0, 0,     508000, 381000};
    all.insert(all.end(), FWords.begin(), FWords.end());
    for (uint32_t w : {14u, 20u, 0u, 16u, 20u}) all.push_back(w);  // EMR_EOF
    all[12] = static_cast<uint32_t>(all.size() * 4);
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(all.size() * 4), reinterpret_cast<const BYTE*>(all.data()));
    EXPECT_NE(emf, nullptr);
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    HDC dc = CreateDCOnImage(&img);
    const TRect dest{0, 0, W, H};
    PlayEnhMetaFile(dc, emf, &dest);
    GetDCImage(dc);
    DeleteDC(dc);
    DeleteEnhMetaFile(emf);
    return img;
  }

 private:
  std::vector<uint32_t> FWords;
};

enum : uint32_t {
  POLYBEZIER = 2,
  POLYBEZIERTO = 5,
  MOVETOEX = 27,
  SAVEDC = 33,
  RESTOREDC = 34,
  SETWORLDTRANSFORM = 35,
  MODIFYWORLDTRANSFORM = 36,
  SELECTOBJECT = 37,
  CREATEPEN = 38,
  ANGLEARC = 41,
  RECTANGLE = 43,
  ARC = 45,
  CHORD = 46,
  PIE = 47,
  LINETO = 54,
  ARCTO = 55,
  SETARCDIRECTION = 57,
  BEGINPATH = 59,
  ENDPATH = 60,
  CLOSEFIGURE = 61,
  FILLPATH = 62,
  STROKEANDFILLPATH = 63,
  STROKEPATH = 64,
  EXTTEXTOUTW = 84,
  EXTCREATEFONTINDIRECTW = 82,
  POLYBEZIER16 = 85,
  SETMAPMODE = 17,
  SETWINDOWEXTEX = 9,
  SETVIEWPORTEXTEX = 11,
  EXTCREATEPEN = 95,
};
constexpr uint32_t kBlackBrush = 0x80000004u;

bool Black(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 100; }
// A probe expecting ink finds it within a pixel (curves land on either
// side of a pixel's edge); one expecting none looks at its own pixel.
bool Matches(const QImage& img, int x, int y, bool black) {
  if (!black) return !Black(img, x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (Black(img, x + dx, y + dy)) return true;
  return false;
}

struct Probe {
  int x, y;
  bool black;
};
struct CurveCase {
  const char* what;
  Emf emf;
  std::vector<Probe> probes;
};

// The ellipse of the arcs: box (10,10)-(90,70), centre (50,40); the rays
// through (90,40) and (50,10) are at 0 and 90 degrees.
std::vector<CurveCase> CurveCases() {
  const std::initializer_list<uint32_t> quarter{10, 10, 90, 70, 90, 40, 50, 10};
  std::vector<CurveCase> cases;
  cases.push_back({"pie: the quarter from 0 to 90 degrees, counter-clockwise",
                   Emf().Rec(SELECTOBJECT, {kBlackBrush}).Rec(PIE, quarter),
                   {{70, 25, true}, {30, 55, false}, {30, 25, false}, {70, 55, false}}});
  cases.push_back({"chord: the cap beyond the line between the rays' points",
                   Emf().Rec(SELECTOBJECT, {kBlackBrush}).Rec(CHORD, quarter),
                   {{75, 22, true}, {60, 35, false}, {30, 55, false}}});
  cases.push_back({"arc: clockwise, three quarters through the bottom",
                   Emf().Rec(SETARCDIRECTION, {2}).Rec(ARC, quarter),
                   {{50, 69, true}, {10, 40, true}, {78, 19, false}, {50, 40, false}}});
  cases.push_back({"arc to: a line from the current position, the arc, then on from its end",
                   Emf().Rec(MOVETOEX, {0, 40}).Rec(ARCTO, quarter).Rec(LINETO, {50, 0}),
                   {{45, 40, true}, {78, 19, true}, {50, 5, true}, {30, 55, false}}});
  cases.push_back({"angle arc: a line to its start, a half circle over the top, on from its end",
                   Emf().Rec(MOVETOEX, {80, 95}).Rec(ANGLEARC, {50, 50, 30, F(0), F(180)}).Rec(LINETO, {20, 95}),
                   {{80, 70, true}, {50, 20, true}, {20, 70, true}, {50, 80, false}}});
  // A Bezier from (10,90) to (90,90) pulled up by controls at y = 10
  // peaks at y = 30 in the middle.
  cases.push_back(
      {"poly Bezier (16-bit)",
       Emf().Rec(POLYBEZIER16, {0, 0, 0, 0, 4, 10 | 90u << 16, 10 | 10u << 16, 90 | 10u << 16, 90 | 90u << 16}),
       {{50, 30, true}, {50, 50, false}, {50, 10, false}}});
  cases.push_back({"filled Bezier path closed by its figure",
                   Emf()
                       .Rec(SELECTOBJECT, {kBlackBrush})
                       .Rec(BEGINPATH, {})
                       .Rec(MOVETOEX, {10, 90})
                       .Rec(POLYBEZIERTO, {0, 0, 0, 0, 3, 10, 10, 90, 10, 90, 90})
                       .Rec(CLOSEFIGURE, {})
                       .Rec(ENDPATH, {})
                       .Rec(FILLPATH, {0, 0, 0, 0}),
                   {{50, 50, true}, {50, 35, true}, {50, 25, false}, {12, 40, false}}});
  cases.push_back({"poly Bezier outside a path does not move the current position",
                   Emf()
                       .Rec(MOVETOEX, {5, 5})
                       .Rec(POLYBEZIER, {0, 0, 0, 0, 4, 10, 90, 10, 10, 90, 10, 90, 90})
                       .Rec(LINETO, {5, 50}),
                   {{5, 30, true}, {50, 30, true}}});
  return cases;
}

TEST(EmfCurves, PlayAsTheShapesTheyDescribe) {
  for (const CurveCase& c : CurveCases()) {
    const QImage img = c.emf.Play();
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Matches(img, p.x, p.y, p.black)) << c.what << " at " << p.x << "," << p.y;
  }
}

// A red shape of Bezier pieces inside a path, filled, written by another
// program: 4,743 red pixels where it is drawn with antialiasing.
TEST(EmfCurves, FilledBezierPathFromElsewhereCoversItsArea) {
  static const uint32_t bytes[] = {
      0x00000001, 0x0000006c, 0x00000000, 0x00000000, 0x00000063, 0x00000063, 0x00000000, 0x00000000, 0x00000a56,
      0x00000a56, 0x464d4520, 0x00010000, 0x00000118, 0x0000000a, 0x00000002, 0x00000000, 0x00000000, 0x00000000,
      0x00000400, 0x00000300, 0x0000010f, 0x000000cb, 0x00000000, 0x00000000, 0x00000000, 0x00042298, 0x000318f8,
      0x00000027, 0x00000018, 0x00000001, 0x00000000, 0x000000ff, 0x00000000, 0x00000025, 0x0000000c, 0x00000001,
      0x0000003b, 0x00000008, 0x0000001b, 0x00000010, 0x0000000a, 0x00000032, 0x00000058, 0x00000034, 0x00000000,
      0x00000000, 0x00000064, 0x00000064, 0x00000006, 0x0000000a, 0x0000005a, 0x0032005a, 0x0064005a, 0x0064000a,
      0x0032000a, 0x0000003d, 0x00000008, 0x0000003c, 0x00000008, 0x0000003e, 0x00000018, 0x00000000, 0x00000000,
      0x00000064, 0x00000064, 0x0000000e, 0x00000014, 0x00000000, 0x00000010, 0x00000014};
  HENHMETAFILE emf = SetEnhMetaFileBits(sizeof(bytes), reinterpret_cast<const BYTE*>(bytes));
  ASSERT_NE(emf, nullptr);
  QImage img(100, 100, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  const TRect dest{0, 0, 100, 100};
  EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &dest));
  GetDCImage(dc);
  DeleteDC(dc);
  DeleteEnhMetaFile(emf);
  int red = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) red += img.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_NEAR(red, 4743, 4743 / 20);
}

struct WorldCase {
  const char* what;
  std::vector<uint32_t> words;  // records before a black 10 x 10 square at the origin
  std::vector<Probe> probes;
};

std::vector<uint32_t> Xform(uint32_t type, float m11, float m12, float m21, float m22, float dx, float dy,
                            int mode = -1) {
  std::vector<uint32_t> w{type, mode < 0 ? 32u : 36u, F(m11), F(m12), F(m21), F(m22), F(dx), F(dy)};
  if (mode >= 0) w.push_back(static_cast<uint32_t>(mode));
  return w;
}
std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(EmfWorldTransform, MovesScalesAndTurnsWhatFollows) {
  const std::vector<uint32_t> square{SELECTOBJECT, 12, kBlackBrush, RECTANGLE, 24, 0, 0, 10, 10};
  const WorldCase cases[] = {
      {"scaled by 3 and moved by (20, 10)",
       Xform(SETWORLDTRANSFORM, 3, 0, 0, 3, 20, 10),
       {{22, 12, true}, {48, 38, true}, {52, 20, false}, {5, 5, false}}},
      {"turned a quarter (x to y, y to -x) and moved right",
       Xform(SETWORLDTRANSFORM, 0, 1, -1, 0, 60, 0),
       {{55, 5, true}, {5, 5, false}}},
      {"turned by 45 degrees: a diamond",
       Xform(SETWORLDTRANSFORM, 2.828f, 2.828f, -2.828f, 2.828f, 50, 20),
       {{50, 40, true}, {50, 15, false}, {30, 25, false}}},
      {"a scale multiplied on the left acts before the move",
       Xform(SETWORLDTRANSFORM, 1, 0, 0, 1, 10, 0) + Xform(MODIFYWORLDTRANSFORM, 2, 0, 0, 2, 0, 0, 2),
       {{15, 5, true}, {35, 5, false}}},
      {"a scale multiplied on the right acts after the move",
       Xform(SETWORLDTRANSFORM, 1, 0, 0, 1, 10, 0) + Xform(MODIFYWORLDTRANSFORM, 2, 0, 0, 2, 0, 0, 3),
       {{15, 5, false}, {35, 5, true}}},
      {"reset to identity",
       Xform(SETWORLDTRANSFORM, 4, 0, 0, 4, 30, 30) + Xform(MODIFYWORLDTRANSFORM, 0, 0, 0, 0, 0, 0, 1),
       {{5, 5, true}, {40, 40, false}}},
      {"restored with the DC's state",
       std::vector<uint32_t>{SAVEDC, 8} + Xform(SETWORLDTRANSFORM, 4, 0, 0, 4, 30, 30) +
           std::vector<uint32_t>{RESTOREDC, 12, 0xFFFFFFFFu},
       {{5, 5, true}, {40, 40, false}}},
      {"collapsing and not-a-number transforms are refused",
       Xform(SETWORLDTRANSFORM, 0, 0, 0, 0, 50, 50) + Xform(SETWORLDTRANSFORM, std::nanf(""), 0, 0, 1, 0, 0) +
           Xform(MODIFYWORLDTRANSFORM, 1e30f, 0, 0, 1e30f, 0, 0, 2),
       {{5, 5, true}, {50, 50, false}}},
  };
  for (const WorldCase& c : cases) {
    const QImage img = Emf().Raw(c.words + square).Play();
    for (const Probe& p : c.probes)
      EXPECT_TRUE(Matches(img, p.x, p.y, p.black)) << c.what << " at " << p.x << "," << p.y;
  }
}

// A wide pen is as wide as its units are under the world transform, one
// that turns too: a line of 180 units along x, turned upright and scaled
// by 0.4, is 72 pixels long and, drawn with a pen of 5 units, 2 pixels
// wide. Pens of one unit or none stay one pixel.
TEST(EmfWorldTransform, WidePensScaleWithTheWorld) {
  const std::vector<uint32_t> line{MOVETOEX, 16, 20, 100, LINETO, 16, 200, 100};
  const std::vector<uint32_t> turned = Xform(SETWORLDTRANSFORM, 0, 0.4f, -0.4f, 0, 90, 0);
  const std::vector<uint32_t> scaled = Xform(SETWORLDTRANSFORM, 0.4f, 0, 0, 0.4f, 0, 0);
  auto pen = [](uint32_t width) { return std::vector<uint32_t>{CREATEPEN, 28, 1, 0, width, 0, 0x0000FF}; };
  // A geometric pen of 5 units with flat ends.
  const std::vector<uint32_t> extPen{EXTCREATEPEN, 52, 1, 0, 0, 0, 0, 0x10200, 5, 0, 0x0000FF, 0, 0};
  const std::vector<uint32_t> select{SELECTOBJECT, 12, 1};
  const struct {
    const char* what;
    std::vector<uint32_t> words;
    double width;
  } cases[] = {
      {"scaled, pen selected after", scaled + pen(5) + select, 2},
      {"turned, pen selected after", turned + pen(5) + select, 2},
      {"turned, pen selected before", pen(5) + select + turned, 2},
      {"turned, geometric pen", turned + extPen + select, 2},
      {"turned, one-unit pen", turned + pen(1) + select, 1},
      {"turned, zero-width pen", turned + pen(0) + select, 1},
      {"turned inside a saved state, then restored",
       pen(5) + select + std::vector<uint32_t>{SAVEDC, 8} + turned + std::vector<uint32_t>{RESTOREDC, 12, 0xFFFFFFFFu} +
           scaled,
       2},
  };
  for (const auto& c : cases) {
    const QImage img = Emf().Raw(c.words + line).Play();
    int red = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) red += qRed(img.pixel(x, y)) > 150 && qGreen(img.pixel(x, y)) < 100;
    EXPECT_NEAR(red / 72.0, c.width, 0.35) << c.what << ": " << red << " pixels";
  }
}

// A path is stroked with its pen scaled by the mapping, as a line is: a
// pen of 20 units at 0.4 pixels a unit is 8 pixels wide either way.
TEST(EmfPaths, StrokesScaleWithTheMappingAsLinesDo) {
  const std::vector<uint32_t> mapping{SETMAPMODE, 12, 8, SETWINDOWEXTEX, 16, 250, 250, SETVIEWPORTEXTEX, 16, 100, 100};
  const std::vector<uint32_t> pen{CREATEPEN, 28, 1, 0, 20, 0, 0x0000FF, SELECTOBJECT, 12, 1};
  const std::vector<uint32_t> along{MOVETOEX, 16, 25, 100, LINETO, 16, 225, 100};
  const std::vector<uint32_t> bounds{0, 0, 0, 0};
  const std::vector<uint32_t> begin{BEGINPATH, 8}, end{ENDPATH, 8};
  const struct {
    const char* what;
    std::vector<uint32_t> words;
  } cases[] = {
      {"line", along},
      {"stroked path", begin + along + end + std::vector<uint32_t>{STROKEPATH, 24} + bounds},
      {"stroked and filled path", begin + along + end + std::vector<uint32_t>{STROKEANDFILLPATH, 24} + bounds},
  };
  for (const auto& c : cases) {
    const QImage img = Emf().Raw(mapping + pen + c.words).Play();
    int red = 0;
    for (int y = 0; y < H; ++y) red += qRed(img.pixel(50, y)) > 150 && qGreen(img.pixel(50, y)) < 100;
    EXPECT_NEAR(red, 8, 1) << c.what;
  }
}

// Text advances are in the picture's logical units: at ten units a pixel,
// advances of 150 put the characters 15 pixels apart. A spacing array that
// lies wholly or partly outside its record is no spacing: the text keeps
// its font's own (three narrow letters about 6 pixels wide at 20 pixels),
// where skipping the record would lose it.
TEST(EmfText, AdvancesAreScaledToTheDevice) {
  auto ink = [](const QImage& img) {
    int left = W, right = -1;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (qGray(img.pixel(x, y)) < 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left + 1;
  };
  // "III" from (50, 100) logical, advances 150 each at offset offDx, no
  // rectangle.
  auto text = [](uint32_t offDx) {
    return std::vector<uint32_t>{EXTTEXTOUTW, 76 + 8 + 12, 0,   0,  0, 0, 1, 0, 0,     50,
                                 100,         3,           76,  0,  0, 0, 0, 0, offDx, 'I' | 'I' << 16,
                                 'I',         150,         150, 150};
  };
  const std::vector<uint32_t> mapping{SETMAPMODE, 12, 8, SETWINDOWEXTEX, 16, 10, 10, SETVIEWPORTEXTEX, 16, 1, 1};
  // A font 20 pixels high (200 units), default face.
  std::vector<uint32_t> font(26 + 3, 0);
  font[0] = EXTCREATEFONTINDIRECTW;
  font[1] = 104;
  font[2] = 1;
  font[3] = static_cast<uint32_t>(-200);
  font[7] = 400;
  font[26] = SELECTOBJECT;
  font[27] = 12;
  font[28] = 1;
  const struct {
    uint32_t offDx;
    int narrowest, widest;
  } cases[] = {{84, 30, 36}, {88, 2, 20}, {4000, 2, 20}, {0, 2, 20}};
  for (const auto& c : cases) {
    const int width = ink(Emf().Raw(mapping + font + text(c.offDx)).Play());
    EXPECT_GE(width, c.narrowest) << "spacing at " << c.offDx;
    EXPECT_LE(width, c.widest) << "spacing at " << c.offDx;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
