/*
 * Tests pictures, bitmaps, icons and JPEGs, with Qt as the independent party that writes the files
 * to be loaded and reads the ones saved. Images go through Encode into bytes, through the
 * fixture's Write into a temporary folder, and then into a TPicture, which picks the graphic class
 * by file extension. Pixels are compared through a canvas or Qt's own reader. The later tests need
 * no files and cover change notification, format lookup, row access, sizes and the transparent
 * colour.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A 6x5 picture with a distinct colour in each quadrant, made by Qt.
QImage Quadrants() {
  // The split is off centre vertically, 2 rows over 3, so rows stored upside down show up. At 24
  // bits a row has 18 bytes, which BMP pads to 20, so a reader that ignores padding fails as well.
  QImage img(6, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      img.setPixel(x, y, x < 3 ? (y < 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) : (y < 2 ? qRgb(0, 255, 0) : qRgb(255, 255, 0)));
  return img;
}

// Quality -1 leaves the choice to Qt's default for the format.
std::vector<uint8_t> Encode(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format, quality));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Each test gets its own temporary folder, which QTemporaryDir removes with its contents when the
// fixture is destroyed.
class PictureFiles : public ::testing::Test {
 protected:
  // Writing to a name again replaces the old file, which lets a loop reuse one name.
  String Write(const std::string& name, const std::vector<uint8_t>& data) {
    const std::string path = dir.path().toStdString() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    return Utf8ToString(path);
  }
  String Path(const std::string& name) { return Utf8ToString(dir.path().toStdString() + "/" + name); }
  QTemporaryDir dir;
};

// Draws the graphic over white and reads the result back, so transparent places answer clWhite.
TColor PixelOf(TGraphic* g, int x, int y) {
  TBitmap b;
  b.SetSize(g->GetWidth(), g->GetHeight());
  b.GetCanvas()->GetBrush()->SetColor(clWhite);
  b.GetCanvas()->FillRect(Rect(0, 0, b.GetWidth(), b.GetHeight()));
  b.GetCanvas()->Draw(0, 0, g);
  return b.GetCanvas()->GetPixel(x, y);
}

TEST_F(PictureFiles, LoadsBmpFilesOfEveryDepthThatQtWrites) {
  const QImage src = Quadrants();
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_Indexed8, QImage::Format_Mono}) {
    // Reducing the depth changes the colours, so the expected pixels below come from the converted
    // image and not from src.
    QImage img = f == QImage::Format_RGB32 ? src : src.convertToFormat(f, Qt::ThresholdDither);
    TPicture pic;
    // The capital extension checks that the format is found whatever the case.
    pic.LoadFromFile(Write("q.BMP", Encode(img, "BMP")));
    ASSERT_NE(dynamic_cast<TBitmap*>(pic.GetGraphic()), nullptr);
    EXPECT_EQ(pic.GetWidth(), 6);
    EXPECT_EQ(pic.GetHeight(), 5);
    TCanvas* c = pic.GetBitmap()->GetCanvas();
    for (auto [x, y] : {std::pair{0, 0}, {5, 0}, {0, 4}, {5, 4}}) {
      const QRgb want = img.pixel(x, y);
      EXPECT_EQ(c->GetPixel(x, y), static_cast<TColor>(RGB(qRed(want), qGreen(want), qBlue(want)))) << f << " " << x << "," << y;
    }
  }
}

TEST_F(PictureFiles, WritesBmpThatQtReadsPixelForPixel) {
  const QImage src = Quadrants();
  for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
    TBitmap bmp;
    // The colours are first stored at 24 bits and then converted, so the step to pf is the
    // bitmap's own conversion.
    bmp.SetPixelFormat(pf24bit);
    bmp.SetImage(src);
    bmp.SetPixelFormat(pf);
    // draw through the canvas as well, so both copies of the pixels are used
    bmp.GetCanvas()->SetPixel(1, 1, clBlack);
    TPicture pic;
    pic.SetGraphic(&bmp);
    pic.SaveToFile(Path("out.bmp"));
    QImage back(QString::fromStdString(dir.path().toStdString() + "/out.bmp"), "BMP");
    ASSERT_FALSE(back.isNull()) << pf;
    ASSERT_EQ(back.size(), QSize(6, 5));
    // The expectation is read from the bitmap after conversion, so colours lost to a small palette
    // do not count as errors of the file writer.
    const QImage expect = bmp.GetImage().convertToFormat(QImage::Format_RGB32);
    // readers widen 5- and 6-bit channels differently (v << 3 or v * 255 / 31)
    const int slack = pf == pf15bit || pf == pf16bit ? 8 : 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const QRgb a = back.pixel(x, y), b = expect.pixel(x, y);
        EXPECT_NEAR(qRed(a), qRed(b), slack) << pf << " " << x << "," << y;
        EXPECT_NEAR(qGreen(a), qGreen(b), slack) << pf << " " << x << "," << y;
        EXPECT_NEAR(qBlue(a), qBlue(b), slack) << pf << " " << x << "," << y;
      }
    EXPECT_EQ(back.pixel(1, 1) & 0xFFFFFF, 0u);
    // Relies on the declared order of the pixel formats. Pixel (4, 0) is in the green quadrant.
    if (pf >= pf15bit) {
      EXPECT_NEAR(qGreen(back.pixel(4, 0)), 255, slack) << pf;
      EXPECT_EQ(qRed(back.pixel(4, 0)), 0) << pf;
    }
  }
}

TEST_F(PictureFiles, LoadsAnIconWithItsTransparency) {
  QImage img(16, 16, QImage::Format_ARGB32);
  // Starts fully transparent; only the 8 x 8 block from 4 to 11 becomes opaque blue, so (5, 5)
  // tests the picture and (1, 1) the transparency.
  img.fill(0);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) img.setPixel(x, y, qRgba(0, 0, 255, 255));
  TPicture pic;
  pic.LoadFromFile(Write("i.ico", Encode(img, "ICO")));
  ASSERT_NE(dynamic_cast<TIcon*>(pic.GetGraphic()), nullptr);
  EXPECT_EQ(pic.GetWidth(), 16);
  EXPECT_EQ(PixelOf(pic.GetGraphic(), 5, 5), clBlue);
  EXPECT_EQ(PixelOf(pic.GetGraphic(), 1, 1), clWhite);
  // An icon's size cannot be set, and trying throws.
  EXPECT_THROW(pic.GetGraphic()->SetWidth(3), EInvalidGraphicOperation);
}

TEST_F(PictureFiles, LoadsAJpegAndConvertsIt) {
  QImage img(32, 16, QImage::Format_RGB32);
  img.fill(qRgb(200, 30, 30));
  TPicture pic;
  pic.LoadFromFile(Write("p.jpeg", Encode(img, "JPG", 100)));
  auto* jpg = dynamic_cast<TJPEGImage*>(pic.GetGraphic());
  ASSERT_NE(jpg, nullptr);
  EXPECT_EQ(pic.GetWidth(), 32);
  const COLORREF c = static_cast<COLORREF>(PixelOf(jpg, 10, 8));
  // JPEG is lossy even at quality 100, hence the margin of 6.
  EXPECT_NEAR(GetRValue(c), 200, 6);
  EXPECT_NEAR(GetGValue(c), 30, 6);
  TBitmap bmp;
  bmp.Assign(jpg);
  EXPECT_EQ(bmp.GetPixelFormat(), pf24bit);
  EXPECT_EQ(bmp.GetWidth(), 32);
  TJPEGImage again;
  again.Assign(&bmp);
  EXPECT_FALSE(again.GetEmpty());
  TMemoryStream ms;
  again.SaveToStream(&ms);
  // Saving leaves the position at the end of the data, so it has to go back before reading.
  ms.SetPosition(0);
  TJPEGImage reread;
  reread.LoadFromStream(&ms);
  EXPECT_EQ(reread.GetHeight(), 16);
}

TEST(Picture, AskingForBitmapReplacesAnotherGraphic) {
  TPicture pic;
  int changes = 0;
  pic.SetOnChange([&](TObject*) { ++changes; });
  // The picture is empty at this point, so asking for an icon creates one, which counts as a
  // change.
  TIcon* icon = pic.GetIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(changes, 1);
  TBitmap* bmp = pic.GetBitmap();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(pic.GetGraphic(), bmp);
  EXPECT_TRUE(bmp->GetEmpty());
  EXPECT_EQ(pic.GetBitmap(), bmp);  // already a bitmap: kept
  EXPECT_EQ(changes, 2);
  // Setting both dimensions in one call notifies once.
  bmp->SetSize(3, 3);  // changes of the graphic reach the picture
  EXPECT_EQ(changes, 3);

  TPicture other;
  other.Assign(&pic);
  // Assign gives the other picture a graphic of its own, so the two do not share one object.
  EXPECT_NE(other.GetGraphic(), pic.GetGraphic());
  EXPECT_EQ(other.GetWidth(), 3);
  other.Assign(nullptr);
  EXPECT_EQ(other.GetGraphic(), nullptr);
}

TEST(Picture, FileFormatsAreFoundByExtension) {
  // The lookup works with or without the leading dot and in either case.
  EXPECT_EQ(TPicture::FileFormatClass(u".JPG"), GraphicClassOf<TJPEGImage>());
  EXPECT_EQ(TPicture::FileFormatClass(u"bmp"), GraphicClassOf<TBitmap>());
  EXPECT_EQ(TPicture::FileFormatClass(u".xyz"), nullptr);
  TPicture::RegisterFileFormat(u".dib", u"Device independent bitmaps", GraphicClassOf<TBitmap>());
  EXPECT_EQ(TPicture::FileFormatClass(u".DIB"), GraphicClassOf<TBitmap>());
  TPicture pic;
  try {
    // The path does not exist either, yet the error names the extension: that is checked before
    // the file matters.
    pic.LoadFromFile(u"/nonexistent/x.xyz");
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), u"Unknown picture file extension (.xyz)");
  }
}

TEST(Bitmap, ScanLineRowsAreInThePixelFormat) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(4, 3);
  // Pixel x starts at byte 3 * x of its row, so pixel 1 has bytes 3 to 5, in the order blue,
  // green, red.
  auto* row = static_cast<uint8_t*>(bmp.GetScanLine(2));
  row[3] = 0x10;  // pixel 1: B G R
  row[4] = 0x20;
  row[5] = 0x30;
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(1, 2), static_cast<TColor>(RGB(0x30, 0x20, 0x10)));
  bmp.GetCanvas()->SetPixel(0, 0, clRed);
  // The row is asked for again after drawing on the canvas; byte 2 is the red of pixel 0.
  EXPECT_EQ(static_cast<uint8_t*>(bmp.GetScanLine(0))[2], 0xFF);
  // Valid rows are 0 to 2, and both neighbours of that range throw.
  EXPECT_THROW(bmp.GetScanLine(3), EInvalidGraphic);
  EXPECT_THROW(bmp.GetScanLine(-1), EInvalidGraphic);
  bmp.SetPixelFormat(pf8bit);
  // Red survives the step down to 8 bits, where colours come from a palette.
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(0, 0), clRed);
  EXPECT_TRUE(bmp.GetPalette() != nullptr);
}

TEST(Bitmap, KeepsEachDimensionAsSetWhateverTheOrder) {
  for (bool widthFirst : {true, false}) {
    SCOPED_TRACE(widthFirst ? "width first" : "height first");
    TBitmap bmp;
    if (widthFirst) {
      bmp.SetWidth(400);
      EXPECT_EQ(bmp.GetWidth(), 400);
      // With one side still 0 the bitmap is empty but remembers the side that was set, so the
      // order of the two calls does not matter.
      EXPECT_EQ(bmp.GetHeight(), 0);
      EXPECT_TRUE(bmp.GetEmpty());
      bmp.SetHeight(300);
    } else {
      bmp.SetHeight(300);
      EXPECT_EQ(bmp.GetWidth(), 0);
      EXPECT_EQ(bmp.GetHeight(), 300);
      bmp.SetWidth(400);
    }
    ASSERT_EQ(bmp.GetWidth(), 400);
    ASSERT_EQ(bmp.GetHeight(), 300);
    EXPECT_FALSE(bmp.GetEmpty());
    // The farthest pixel proves that storage covers the full 400 x 300, and that width and height
    // were not swapped.
    bmp.GetCanvas()->SetPixel(399, 299, clRed);
    EXPECT_EQ(bmp.GetCanvas()->GetPixel(399, 299), clRed);
    EXPECT_EQ(bmp.GetCanvas()->GetPixel(0, 0), clBlack);
    TMemoryStream file;
    bmp.SaveToStream(&file);
    file.SetPosition(0);
    TBitmap back;
    back.LoadFromStream(&file);
    EXPECT_EQ(back.GetWidth(), 400);
    EXPECT_EQ(back.GetHeight(), 300);
    EXPECT_EQ(back.GetCanvas()->GetPixel(399, 299), clRed);
  }
  // a size with one side 0 is copied as it is, and a later picture replaces it
  TBitmap half, copy;
  half.SetWidth(7);
  copy.Assign(&half);
  EXPECT_EQ(copy.GetWidth(), 7);
  EXPECT_EQ(copy.GetHeight(), 0);
  copy.SetImage(QImage(2, 3, QImage::Format_RGB32));
  EXPECT_EQ(copy.GetWidth(), 2);
  EXPECT_EQ(copy.GetHeight(), 3);
  // Setting both sides to 0 clears the size the picture had given.
  copy.SetSize(0, 0);
  EXPECT_EQ(copy.GetWidth(), 0);
}

TEST(Bitmap, SizeBeyondTheLimitIsRefusedAndTransparentColourFollowsTheMode) {
  TBitmap bmp;
  // This would be 900 million pixels. The refusal must also leave the bitmap as it was, still
  // empty.
  EXPECT_THROW(bmp.SetSize(30000, 30000), EInvalidGraphic);
  EXPECT_TRUE(bmp.GetEmpty());
  bmp.SetSize(4, 4);
  // In automatic mode the transparent colour is that of the bottom left pixel, here (0, 3).
  bmp.GetCanvas()->SetPixel(0, 3, clLime);
  EXPECT_EQ(bmp.GetTransparentMode(), tmAuto);
  EXPECT_EQ(bmp.GetTransparentColor(), clLime);
  // Setting a colour also switches the mode to fixed; going back to automatic takes the colour
  // from the pixel again.
  bmp.SetTransparentColor(clRed);
  EXPECT_EQ(bmp.GetTransparentMode(), tmFixed);
  EXPECT_EQ(bmp.GetTransparentColor(), clRed);
  bmp.SetTransparentMode(tmAuto);
  EXPECT_EQ(bmp.GetTransparentColor(), clLime);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
