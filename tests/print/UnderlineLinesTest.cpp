// A double underline is two lines under the text, on the screen and on
// paper, and a single one is one: counted in the grid's own painting of its
// cells and in the printed PDF as poppler's pdftoppm shows it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

#include "grid/core/render/CellRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kRowH = 70, kColW = 400;

bool Dark(QRgb C) { return qGray(C) < 110; }

// The bands of rows, top to bottom, whose longest dark run reaches MinRun
// pixels: the lines drawn under text, which no glyph of "A B C D E" has.
struct TBand {
  int Top, Bottom;  // [Top, Bottom)
};
std::vector<TBand> LineBands(const QImage& Img, int MinRun) {
  std::vector<TBand> bands;
  for (int y = 0; y < Img.height(); ++y) {
    int run = 0, longest = 0;
    for (int x = 0; x < Img.width(); ++x) {
      run = Dark(Img.pixel(x, y)) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    if (longest < MinRun) continue;
    if (!bands.empty() && bands.back().Bottom == y) bands.back().Bottom = y + 1;
    else bands.push_back({y, y + 1});
  }
  return bands;
}

class UnderlineLines : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenPixelsPerInch(96, 96);
    grid.SetCols(1);
    grid.SetRows(2);
    grid.SetColWidth(0, kColW);
    for (Integer r = 0; r < 2; ++r) {
      grid.SetRowHeight(r, kRowH);
      TCellInfo* c = grid.Cells(r, 0);
      c->SetText(u"A B C D E");
      c->GetFont()->SetName(u"Arial");
      c->GetFont()->SetSize(20);
      c->GetFont()->SetColor(clBlack);
    }
    grid.Cells(0, 0)->GetFont()->SetStyle({fsUnderline, fsDoubleUnderline});
    grid.Cells(1, 0)->GetFont()->SetStyle({fsUnderline});
  }
  void TearDown() override { SetScreenPixelsPerInch(0, 0); }

  // The bands must be two close lines in the first row and one line in the
  // second, far below them; Scale is the picture's pixels per screen pixel.
  static void ExpectTwoThenOne(const std::vector<TBand>& Bands, double Scale) {
    ASSERT_EQ(Bands.size(), 3u);
    const int gap = Bands[1].Top - Bands[0].Bottom;
    EXPECT_GE(gap, 1) << "the two lines run together";
    EXPECT_LE(gap, static_cast<int>(4 * Scale)) << "the two lines are not one underline";
    EXPECT_GT(Bands[2].Top - Bands[1].Bottom, static_cast<int>(kRowH / 2 * Scale)) << "the single line's row";
  }

  TKelGrid grid;
};

TEST_F(UnderlineLines, OnTheScreen) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf32bit);
  TCellRenderer renderer(grid, bmp.GetCanvas(), 1.0);
  const TSize size = renderer.BlockSize(0, 0, 1, 0);
  bmp.SetSize(size.cx, size.cy);
  bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect{0, 0, size.cx, size.cy});
  renderer.DrawBlock(0, 0, 1, 0);
  QImage img(size.cx, size.cy, QImage::Format_RGB32);
  for (Integer y = 0; y < size.cy; ++y)
    for (Integer x = 0; x < size.cx; ++x) {
      const auto c = static_cast<COLORREF>(bmp.GetCanvas()->GetPixel(x, y));
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  ExpectTwoThenOne(LineBands(img, 100), 1.0);
}

TEST_F(UnderlineLines, OnPaper) {
  if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
    GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the printed PDF cannot be read back";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("lines.pdf");
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  {
    TKelPrint print{nullptr};
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.Init();
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
    ProcessMessages();
  }
  delete SetPrinter(nullptr);
  constexpr int kDpi = 192;
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftoppm"),
          {"-r", QString::number(kDpi), "-f", "1", "-l", "1", "-png", "-singlefile", pdf, dir.filePath("page")});
  ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
  const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  ExpectTwoThenOne(LineBands(page, 100 * kDpi / 96), kDpi / 96.0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
