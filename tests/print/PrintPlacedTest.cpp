// Charts and embedded objects placed on cells print where the window shows
// them: a sheet printed to a PDF, read back with poppler-utils (pdftoppm,
// pdftotext), holds the chart's bars at the place the screen shows them
// relative to a marked cell, its title as text, and the object's picture;
// an application may leave a chart off the page.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "content/chart/KelChart.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"
#include "tests/common/CompoundFileWriter.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr TColor kMark = static_cast<TColor>(0x80E0FF);  // the marked cell, a light orange
constexpr TColor kBars = static_cast<TColor>(0x00B000);  // the chart's bars, green

QString RunPoppler(const QString& Tool, const QStringList& Args) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(Tool), Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool Near(QRgb C, TColor Want) {
  const COLORREF w = ColorToRGB(Want);
  return std::abs(qRed(C) - int(GetRValue(w))) < 16 && std::abs(qGreen(C) - int(GetGValue(w))) < 16 &&
         std::abs(qBlue(C) - int(GetBValue(w))) < 16;
}

// The box of the pixels near Colour; empty when there are none.
QRect BoxOf(const QImage& I, TColor Colour) {
  QRect box;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x)
      if (Near(I.pixel(x, y), Colour)) box |= QRect(x, y, 1, 1);
  return box;
}

class PrintPlaced : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdftotext", "pdftoppm"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " (poppler-utils) is not installed: the printed PDF cannot be read back";
    ASSERT_TRUE(dir.isValid());
    pdf = dir.path() + "/placed.pdf";
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(pdf.toStdU16String());
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    grid.SetBounds(0, 0, 700, 500);
    grid.SetRows(12);
    grid.SetCols(5);
    for (Integer c = 0; c < 5; ++c) grid.SetColWidth(c, 100);
    for (Integer r = 0; r < 12; ++r) grid.SetRowHeight(r, 25);
    grid.Cells(1, 0)->SetBackColor(kMark);
    chart = grid.InsertChart(u"Totals", 2, 1, false);
    ASSERT_NE(chart, nullptr);
    chart->SetView3D(false);
    chart->SetLegendVisible(false);
    chart->GetTitle()->SetText(u"Quarter totals");
    chart->SetWidth(180);
    chart->SetHeight(120);
    TKelSeries* s = chart->AddSeries(stVertBar);
    s->GetSeries()->SetSeriesColor(kBars);
    for (double v : {4.0, 9.0, 6.0}) s->Add(v);
    const TRect cell = grid.GetCellRect(2, 1);
    grid.SetChartPos(chart, cell.Left + 12, cell.Top + 7);
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.Init();
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }

  QImage PrintedPage() {
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    const QString out = dir.path() + "/page";
    RunPoppler("pdftoppm", {"-r", "96", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, out});
    return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
  }

  // The window's placed controls as a picture of its client area.
  QImage Screen() {
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(grid.GetWidth(), grid.GetHeight());
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(TRect{0, 0, grid.GetWidth(), grid.GetHeight()});
    grid.DrawPlacedControls(bmp.GetCanvas(), grid.GetWidth(), grid.GetHeight(), -grid.GetLeftMargin(),
                            -grid.GetTopMargin());
    QImage img(bmp.GetWidth(), bmp.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const auto c = static_cast<COLORREF>(bmp.GetCanvas()->GetPixel(x, y));
        img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
    return img;
  }

  QTemporaryDir dir;
  QString pdf;
  TKelGrid grid;
  TKelPrint print{nullptr};
  TKelChart* chart = nullptr;
};

TEST_F(PrintPlaced, AChartPrintsWhereTheScreenShowsItBesideItsCell) {
  const QImage page = PrintedPage();
  ASSERT_FALSE(page.isNull());
  const QImage screen = Screen();
  // The marked cell's fill starts a pixel inside its rectangle's grid line.
  const TRect mark = grid.GetCellRect(1, 0);
  const QRect pageMark = BoxOf(page, kMark), screenMark(mark.Left + 1, mark.Top + 1, 1, 1);
  const QRect pageBars = BoxOf(page, kBars), screenBars = BoxOf(screen, kBars);
  ASSERT_FALSE(screenBars.isEmpty());
  ASSERT_FALSE(pageMark.isEmpty()) << "the marked cell did not print";
  ASSERT_FALSE(pageBars.isEmpty()) << "the chart did not print";
  // At the screen's resolution a printed grid pixel is one pixel: the bars
  // stand as far from the marked cell on the page as on the screen and are
  // as large.
  const QPoint onPage = pageBars.topLeft() - pageMark.topLeft();
  const QPoint onScreen = screenBars.topLeft() - screenMark.topLeft();
  EXPECT_NEAR(onPage.x(), onScreen.x(), 2);
  EXPECT_NEAR(onPage.y(), onScreen.y(), 2);
  EXPECT_NEAR(pageBars.width(), screenBars.width(), 2);
  EXPECT_NEAR(pageBars.height(), screenBars.height(), 2);
  // Three bars: green three times across the tallest one's top third.
  const int y = pageBars.top() + pageBars.height() * 2 / 3;
  int runs = 0;
  bool in = false;
  for (int x = pageBars.left(); x <= pageBars.right(); ++x) {
    const bool is = Near(page.pixel(x, y), kBars);
    runs += is && !in ? 1 : 0;
    in = is;
  }
  EXPECT_EQ(runs, 3);
  const QString text = RunPoppler("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(text.contains("Quarter totals")) << text.toStdString();
}

TEST_F(PrintPlaced, TheApplicationMayLeaveAChartOffButNotAnEmbeddedObject) {
  TKelOleContainer* o = grid.InsertOleObject(6, 3, u"Picture1", false);
  ASSERT_NE(o, nullptr);
  TMemoryStream object;
  const std::vector<uint8_t> bytes = test::ObjectStream(test::PictureStorage(0xFF0000));
  object.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  object.SetPosition(0);
  o->LoadFromStream(&object);
  o->SetSizeMode(smStretch);
  o->SetBounds(o->GetLeft(), o->GetTop(), 40, 30);
  std::vector<TWinControl*> asked;
  print.OnPrintUserControl = [&](TObject*, TWinControl* Control, Boolean& NeedPrint) {
    asked.push_back(Control);
    NeedPrint = false;
  };
  const QImage page = PrintedPage();
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(asked, std::vector<TWinControl*>{chart->GetChart()}) << "only the chart is asked about";
  EXPECT_TRUE(BoxOf(page, kBars).isEmpty());
  const QRect picture = BoxOf(page, static_cast<TColor>(0xFF0000));
  ASSERT_FALSE(picture.isEmpty()) << "the embedded object did not print";
  EXPECT_NEAR(picture.width(), 40, 3);
  EXPECT_NEAR(picture.height(), 30, 3);
  EXPECT_FALSE(RunPoppler("pdftotext", {"-layout", pdf, "-"}).contains("Quarter totals"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
