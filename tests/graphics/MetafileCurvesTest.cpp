// Enhanced metafiles written elsewhere: text advances are in the
// picture's units.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/graphics/Metafile.h"

namespace kelbox::test {
namespace {

constexpr int W = 100, H = 100;

// An enhanced metafile of W x H reference pixels (logical units are pixels)
// made of the records given.
class Emf {
 public:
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
  EXTTEXTOUTW = 84,
  EXTCREATEFONTINDIRECTW = 82,
  POLYBEZIER16 = 85,
  SETMAPMODE = 17,
  SETWINDOWEXTEX = 9,
  SETVIEWPORTEXTEX = 11,
};
std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Text advances are in the picture's logical units: at ten units a pixel,
// advances of 150 put the characters 15 pixels apart.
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
  // "III" from (50, 100) logical, advances 150 each, no rectangle.
  const std::vector<uint32_t> text{EXTTEXTOUTW, 76 + 8 + 12, 0,   0,  0, 0, 1, 0, 0,  50,
                                   100,         3,           76,  0,  0, 0, 0, 0, 84, 'I' | 'I' << 16,
                                   'I',         150,         150, 150};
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
  const int width = ink(Emf().Raw(mapping + font + text).Play());
  EXPECT_GE(width, 30);
  EXPECT_LE(width, 36);
}

}  // namespace
}  // namespace kelbox::test
