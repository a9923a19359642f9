// The grid's background picture on paper: printed to a PDF and read back
// with pdftoppm at the screen's 96 dots per inch, it has the size it has on
// the grid's window (at the print zoom), in the preview's page picture as
// on the page; tiled it repeats at that size, and fixed to the window it
// still shows under the cells it lies under, with no black anywhere.
#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/printing/PageUnits.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPreview.h"
#include "print/KelPrint.h"
#include "tests/print/PageLikeness.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kPicW = 60, kPicH = 40;

bool Red(QRgb C) { return qRed(C) > 200 && qGreen(C) < 60 && qBlue(C) < 60; }
bool Blue(QRgb C) { return qBlue(C) > 200 && qRed(C) < 60 && qGreen(C) < 60; }
bool Black(QRgb C) { return qRed(C) < 60 && qGreen(C) < 60 && qBlue(C) < 60; }
// The paper, give or take the compression of a picture in the PDF.
bool White(QRgb C) { return qRed(C) > 245 && qGreen(C) > 245 && qBlue(C) > 245; }

// The smallest rectangle holding every pixel of a kind; none when there is
// no such pixel.
std::optional<QRect> Box(const QImage& Img, bool (*Is)(QRgb)) {
  QRect box;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x)
      if (Is(Img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  if (box.isNull()) return std::nullopt;
  return box;
}

QImage ToImage(TBitmap* Bmp) {
  QImage img(Bmp->GetWidth(), Bmp->GetHeight(), QImage::Format_RGB32);
  for (Integer y = 0; y < Bmp->GetHeight(); ++y)
    for (Integer x = 0; x < Bmp->GetWidth(); ++x) {
      const auto c = static_cast<COLORREF>(Bmp->GetCanvas()->GetPixel(x, y));
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return img;
}

class PrintBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
      GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the printed PDF cannot be read back";
    ASSERT_TRUE(dir.isValid());
    pdf = dir.path() + "/sheet.pdf";
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(pdf.toStdU16String());
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    grid.SetCols(6);
    grid.SetRows(8);
    for (Integer c = 0; c < 6; ++c) grid.SetColWidth(c, 50);
    for (Integer r = 0; r < 8; ++r) grid.SetRowHeight(r, 20);
    // The left half red, the right half blue.
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(kPicW, kPicH);
    TCanvas* c = picture.GetCanvas();
    c->GetBrush()->SetColor(clRed);
    c->FillRect(TRect{0, 0, kPicW / 2, kPicH});
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(TRect{kPicW / 2, 0, kPicW, kPicH});
    grid.GetBackGround()->SetGraphic(&picture);
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.SetPrintGridLine(false);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  QImage Printed() {
    print.Init();
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty());
    return test::RenderedPdfPage(pdf, dir.path());
  }
  QImage Previewed() {
    auto* form = new TfrmKelPreview(nullptr);
    form->SetBounds(0, 0, 900, 700);
    form->SetReport(&print);
    form->Show();
    ProcessMessages();
    const QImage img = ToImage(form->PagePicture(1));
    delete form;
    ProcessMessages();
    return img;
  }

  QTemporaryDir dir;
  QString pdf;
  TKelGrid grid;
  TKelPrint print{nullptr};
};

TEST_F(PrintBackground, ThePictureHasItsScreenSizeOnPaperAndInThePreview) {
  grid.Cells(0, 4)->SetBackColor(clLime);
  const auto lime = [](QRgb C) { return qGreen(C) > 200 && qRed(C) < 60 && qBlue(C) < 60; };
  for (const Integer zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    print.SetPrintZoom(zoom);
    const Integer w = kPicW * zoom / 100, h = kPicH * zoom / 100;
    for (const QImage& page : {Printed(), Previewed()}) {
      ASSERT_FALSE(page.isNull());
      const auto red = Box(page, Red), blue = Box(page, Blue);
      ASSERT_TRUE(red && blue);
      EXPECT_NEAR(red->width(), w / 2, 2);
      EXPECT_NEAR(red->height(), h, 2);
      EXPECT_NEAR(blue->left() - red->left(), w / 2, 2);
      EXPECT_NEAR(blue->right() - red->left() + 1, w, 2);
      // Beside and below the picture the cells are the paper's white, or
      // their own colour.
      EXPECT_TRUE(White(page.pixel(blue->right() + 5, red->top() + 5)));
      EXPECT_TRUE(White(page.pixel(red->left() + 5, red->bottom() + 5)));
      EXPECT_TRUE(lime(page.pixel(red->left() + 225 * zoom / 100, red->top() + 5)));
    }
  }
}

TEST_F(PrintBackground, TiledThePictureRepeatsAtItsScreenSize) {
  grid.SetTileBackGround(true);
  for (const QImage& page : {Printed(), Previewed()}) {
    ASSERT_FALSE(page.isNull());
    const auto red = Box(page, Red);
    ASSERT_TRUE(red);
    // Six columns of 50 and eight rows of 20: the tiles cover the sheet.
    EXPECT_NEAR(red->width(), 6 * 50 - kPicW / 2, 2);
    EXPECT_NEAR(red->height(), 8 * 20, 2);
    for (int i = 0; i < 5; ++i) {
      const int x = red->left() + i * kPicW;
      EXPECT_TRUE(Red(page.pixel(x + 5, red->top() + 5))) << i;
      EXPECT_TRUE(Blue(page.pixel(x + kPicW / 2 + 5, red->top() + 5))) << i;
      EXPECT_TRUE(Red(page.pixel(x + 5, red->top() + kPicH + 5))) << i;
    }
  }
}

TEST_F(PrintBackground, APictureFixedToTheWindowShowsUnderItsCellsWithNoBlack) {
  grid.SetLockBackGround(true);
  for (const bool tile : {false, true}) {
    SCOPED_TRACE(tile);
    grid.SetTileBackGround(tile);
    for (const QImage& page : {Printed(), Previewed()}) {
      ASSERT_FALSE(page.isNull());
      EXPECT_FALSE(Box(page, Black)) << "no cell prints black";
      const auto red = Box(page, Red), blue = Box(page, Blue);
      ASSERT_TRUE(red && blue);
      EXPECT_NEAR(blue->left() - red->left(), kPicW / 2, 2);
      if (tile) {
        EXPECT_NEAR(red->height(), 8 * 20, 2);
      } else {
        // Once, from the sheet's corner, and the paper beyond it.
        EXPECT_NEAR(blue->right() - red->left() + 1, kPicW, 2);
        EXPECT_NEAR(red->height(), kPicH, 2);
        EXPECT_TRUE(White(page.pixel(blue->right() + 5, red->top() + 5)));
        EXPECT_TRUE(White(page.pixel(red->left() + 5, red->bottom() + 5)));
      }
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
