// Picture headers that claim huge sizes: a GIF whose screen or frame is
// beyond the image ceiling, or larger than its bytes can fill, is refused
// before its pixels are made; a raster picture in rich text that claims as
// much shows as the framed placeholder.
#include <gtest/gtest.h>

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <string>

#include "GifTestUtil.h"
#include "content/rtf/RtfReader.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace giftest;

void Put16(std::vector<Byte>& b, size_t At, uint16_t V) {
  b[At] = static_cast<Byte>(V);
  b[At + 1] = static_cast<Byte>(V >> 8);
}

// Screen Width x Height, a global map of two colours, one frame FrameW x
// FrameH with Codes bytes of code data (zeros) and the trailer.
std::vector<Byte> Gif(uint16_t Width, uint16_t Height, uint16_t FrameW, uint16_t FrameH, int Codes) {
  std::vector<Byte> b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  Put16(b, 6, Width);
  Put16(b, 8, Height);
  const std::vector<Byte> frame = {',', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  b.insert(b.end(), frame.begin(), frame.end());
  Put16(b, b.size() - 6, FrameW);
  Put16(b, b.size() - 4, FrameH);
  while (Codes > 0) {
    const int n = std::min(Codes, 255);
    b.push_back(static_cast<Byte>(n));
    b.insert(b.end(), static_cast<size_t>(n), 0);
    Codes -= n;
  }
  b.push_back(0);
  b.push_back(';');
  return b;
}

String MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return u"(no exception)";
}

TEST(PictureCeiling, GifHeadersClaimingMoreThanTheCeilingOrTheirBytesAreRefused) {
  const struct {
    const char* name;
    std::vector<Byte> bytes;
    const char16_t* message;  // nullptr: loads
  } cases[] = {
      {"screen of 65535 x 65535", Gif(65535, 65535, 4, 4, 8), u"Image is too large"},
      {"screen wider than a side may be", Gif(40000, 10, 4, 4, 8), u"Image is too large"},
      {"frame at the ceiling with four code bytes", Gif(8192, 8192, 8192, 8192, 4),
       u"Image is larger than its data can hold"},
      {"frame wider than a side may be", Gif(16, 16, 40000, 10, 255), u"Image is too large"},
      {"frame of 30000 x 2000 with a block of codes", Gif(16, 16, 30000, 2000, 255),
       u"Image is larger than its data can hold"},
      {"frame its bytes can fill", Gif(300, 200, 300, 200, 8), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFImage img;
    if (c.message) {
      EXPECT_EQ(MessageOf([&] { LoadBytes(img, c.bytes); }), c.message);
      EXPECT_EQ(img.GetImages()->Count(), 0);
    } else {
      LoadBytes(img, c.bytes);
      ASSERT_EQ(img.GetImages()->Count(), 1);
      EXPECT_EQ(img.GetImages()->Images(0)->GetWidth(), 300);
    }
  }
}

std::string Hex(const std::vector<uint8_t>& Bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t c : Bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A packed DIB (info header, 256 grey entries, a few bytes of pixels) whose
// header claims Width x Height at 8 bits per pixel.
std::vector<uint8_t> Dib(int32_t Width, int32_t Height) {
  std::vector<uint8_t> d(40 + 256 * 4 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(Width));
  put32(8, static_cast<uint32_t>(Height));
  d[12] = 1;  // planes
  d[14] = 8;  // bits per pixel
  for (int i = 0; i < 256; ++i) d[40 + i * 4] = d[41 + i * 4] = d[42 + i * 4] = static_cast<uint8_t>(i);
  return d;
}

QImage Shown(const QTextDocument& D) {
  for (QTextBlock b = D.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat())
        return D.resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
            .value<QImage>();
  return QImage();
}

TEST(PictureCeiling, RichTextPicturesClaimingMoreThanTheCeilingShowThePlaceholder) {
  const struct {
    const char* name;
    std::vector<uint8_t> dib;
    bool drawn;
  } cases[] = {
      {"9000 x 9000 pixels", Dib(9000, 9000), false},
      {"a side of 40000", Dib(40000, 1), false},
      {"4 x 4 pixels", Dib(4, 4), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument d;
    RtfToDocument("{\\rtf1 {\\pict\\dibitmap0\\picwgoal300\\pichgoal150 " + Hex(c.dib) + "}\\par}", d);
    const QImage img = Shown(d);
    ASSERT_FALSE(img.isNull());
    if (c.drawn) {
      EXPECT_EQ(img.size(), QSize(4, 4));
    } else {
      EXPECT_EQ(img.size(), QSize(20, 10));
      EXPECT_EQ(img.pixelColor(10, 5), QColor(Qt::white));  // the framed placeholder
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
