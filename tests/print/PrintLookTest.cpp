// Broken frame lines, hatched fills and check marks as the screen shows
// them, the preview shows them and a PDF prints them at 600 dots per inch
// (rendered by poppler's pdftoppm): the same dashes along an edge, each as
// long on paper as on the screen; a hatch that repeats every eight screen
// pixels; a check mark, its box and a radio circle as bold as the
// screen's, enlarged.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "grid/core/render/CellRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPreview.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kColW = 120, kRowH = 40, kCols = 5, kRows = 5;
constexpr TColor kMarker = static_cast<TColor>(0x80E0FF);  // a light orange
constexpr int kDpi = 600;
constexpr double kPdfScale = kDpi / 96.0;

bool Dark(QRgb C) { return qRed(C) < 128 && qGreen(C) < 128 && qBlue(C) < 128; }
bool Marker(QRgb C) {
  const auto m = static_cast<COLORREF>(kMarker);
  return std::abs(qRed(C) - int(GetRValue(m))) < 12 && std::abs(qGreen(C) - int(GetGValue(m))) < 12 &&
         std::abs(qBlue(C) - int(GetBValue(m))) < 12;
}

// Runs of dark pixels along a line of an image: their lengths in order.
std::vector<int> DarkRuns(const QImage& I, QPoint From, QPoint Step, int Count) {
  std::vector<int> runs;
  int run = 0;
  for (int i = 0; i < Count; ++i) {
    const QPoint p = From + Step * i;
    if (I.valid(p) && Dark(I.pixel(p))) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

// One picture of the sheet: where grid pixel (0, 0) lies in it and how many
// of its pixels a grid pixel is.
struct TShown {
  const char* Name;
  QImage Image;
  double Scale = 1.0;
  QPointF Origin;
  QPoint At(double X, double Y) const {
    return QPoint(int(Origin.x() + X * Scale + 0.5), int(Origin.y() + Y * Scale + 0.5));
  }
};

// Where runs that Is says yes to start along a line of Count grid pixels.
template <typename F>
std::vector<int> StartsOf(const QImage& I, QPoint From, QPoint Step, int Count, F&& Is) {
  std::vector<int> starts;
  bool was = false;
  for (int i = 0; i < Count; ++i) {
    const bool on = I.valid(From + Step * i) && Is(I.pixel(From + Step * i));
    if (on && !was) starts.push_back(i);
    was = on;
  }
  return starts;
}

class PrintLook : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdftoppm"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " (poppler-utils) is not installed: the printed PDF cannot be looked at";
    ASSERT_TRUE(dir.isValid());
    pdf = dir.path() + "/look.pdf";
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(pdf.toStdU16String());
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    for (Integer c = 0; c < kCols; ++c) grid.SetColWidth(c, kColW);
    for (Integer r = 0; r < kRows; ++r) grid.SetRowHeight(r, kRowH);
    // Row 2's top edges in the four broken styles; a marker fill that
    // finds the sheet on a page; a horizontal hatch; a ticked box; a radio
    // button.
    grid.Cells(0, 0)->SetBackColor(kMarker);
    for (Integer c = 0; c < 4; ++c) {
      TCellInfo* cell = grid.Cells(2, c);
      cell->SetTopFrame(true);
      cell->SetTopFrameColor(clBlack);
      cell->SetTopFrameStyle(kStyles[c]);
    }
    TCellInfo* hatch = grid.Cells(4, 0);
    hatch->SetBrushStyle(bsHorizontal);
    hatch->SetBiasColor(clBlack);
    TCellInfo* box = grid.Cells(4, 2);
    box->SetCellType(ctCheckBox);
    box->SetChecked(true);
    TCellInfo* radio = grid.Cells(4, 3);
    radio->SetCellType(ctRadioButton);
    radio->GetItems()->Add(u"A");
    radio->SetItemIndex(0);
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
  }
  void TearDown() override {
    delete form;
    ProcessMessages();
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }

  // The screen's painting of the sheet, the preview's first page and the
  // PDF's first page, each placed by the marker's fill.
  std::vector<TShown> Pictures() {
    std::vector<TShown> shown;
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    const TSize size = TCellRenderer(grid, bmp.GetCanvas(), 1.0).BlockSize(0, 0, kRows - 1, kCols - 1);
    bmp.SetSize(size.cx, size.cy);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(TRect{0, 0, size.cx, size.cy});
    TCellRenderer(grid, bmp.GetCanvas(), 1.0).DrawBlock(0, 0, kRows - 1, kCols - 1);
    shown.push_back(TShown{"screen", bmp.GetImage().convertToFormat(QImage::Format_RGB32), 1.0, {}});

    form = new TfrmKelPreview(nullptr);
    form->SetReport(&print);
    TBitmap* page = form->PagePicture(1);
    EXPECT_NE(page, nullptr);
    if (page) shown.push_back(TShown{"preview", page->GetImage().convertToFormat(QImage::Format_RGB32), 1.0, {}});

    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftoppm"),
            {"-r", QString::number(kDpi), "-f", "1", "-l", "1", "-y", "0", "-H", "2600", "-png", "-singlefile", pdf,
             dir.path() + "/page"});
    EXPECT_TRUE(p.waitForFinished(60000));
    // The top of the page (the sheet is short): a whole page at 600 dots
    // per inch is more than an image may take.
    shown.push_back(
        TShown{"PDF", QImage(dir.path() + "/page.png").convertToFormat(QImage::Format_RGB32), kPdfScale, {}});

    // The marker cell's fill is centred on the cell's centre.
    const TRect cell = grid.GetCellPrintRect(0, 0);
    for (TShown& s : shown) {
      long n = 0;
      double x = 0, y = 0;
      for (int j = 0; j < s.Image.height(); ++j)
        for (int i = 0; i < s.Image.width(); ++i)
          if (Marker(s.Image.pixel(i, j))) {
            ++n;
            x += i;
            y += j;
          }
      EXPECT_GT(n, 100) << s.Name << ": the marker cell is not shown";
      if (n == 0) continue;
      s.Origin = QPointF(x / n - (cell.Left + cell.Right) / 2.0 * s.Scale + 0.5,
                         y / n - (cell.Top + cell.Bottom) / 2.0 * s.Scale + 0.5);
    }
    return shown;
  }

  template <typename F>
  static std::vector<int> Starts(const TShown& S, QPointF From, QPointF Step, int Count, F&& Is) {
    return StartsOf(S.Image, S.At(From.x(), From.y()), QPoint(int(Step.x()), int(Step.y())), int(Count * S.Scale), Is);
  }

  static constexpr TPenStyle kStyles[4] = {psDash, psDot, psDashDot, psDashDotDot};
  QTemporaryDir dir;
  QString pdf;
  TKelGrid grid;
  TKelPrint print{nullptr};
  TfrmKelPreview* form = nullptr;
};

TEST_F(PrintLook, BrokenEdgesShowTheScreensDashesOnEveryMedium) {
  const std::vector<TShown> shown = Pictures();
  ASSERT_EQ(shown.size(), 3u);
  for (Integer c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const TRect cell = grid.GetCellPrintRect(2, c);
    // Along the edge, a few pixels in from each corner.
    std::vector<std::vector<int>> runs;
    for (const TShown& s : shown) {
      // The edge's row on the picture: the one with the most ink near it.
      const QPoint from = s.At(cell.Left + 4, cell.Top), to = s.At(cell.Right - 4, cell.Top);
      std::vector<int> best;
      int bestInk = -1;
      for (int dy = -int(s.Scale) - 2; dy <= int(s.Scale) + 2; ++dy) {
        std::vector<int> r = DarkRuns(s.Image, from + QPoint(0, dy), QPoint(1, 0), to.x() - from.x());
        int ink = 0;
        for (int v : r) ink += v;
        if (ink > bestInk) {
          bestInk = ink;
          best = r;
        }
      }
      runs.push_back(best);
    }
    const size_t onScreen = runs[0].size();
    EXPECT_GE(onScreen, 3u) << "the screen shows the line broken";
    for (size_t m = 1; m < shown.size(); ++m) {
      SCOPED_TRACE(shown[m].Name);
      EXPECT_NEAR(double(runs[m].size()), double(onScreen), 1.0);
      // The longest dash is as long on paper as on the screen.
      const double longest = *std::max_element(runs[m].begin(), runs[m].end()) / shown[m].Scale;
      EXPECT_NEAR(longest, *std::max_element(runs[0].begin(), runs[0].end()), 1.5);
    }
  }
}

TEST_F(PrintLook, AHatchRepeatsEveryEightScreenPixelsOnEveryMedium) {
  const std::vector<TShown> shown = Pictures();
  ASSERT_EQ(shown.size(), 3u);
  const TRect hatch = grid.GetCellPrintRect(4, 0);
  for (const TShown& s : shown) {
    SCOPED_TRACE(s.Name);
    // Down the middle of the hatched cell, where each line starts.
    const std::vector<int> lines = Starts(s, QPointF((hatch.Left + hatch.Right) / 2.0, hatch.Top + 2), QPointF(0, 1),
                                          hatch.Bottom - hatch.Top - 4, Dark);
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NEAR((lines[i] - lines[i - 1]) / s.Scale, 8.0, 0.5);
  }
}

TEST_F(PrintLook, MarksAreAsBoldOnAPageAsOnTheScreen) {
  const std::vector<TShown> shown = Pictures();
  ASSERT_EQ(shown.size(), 3u);
  const TRect box = grid.GetCellPrintRect(4, 2);
  const TRect radio = grid.GetCellPrintRect(4, 3);
  for (const TShown& s : shown) {
    SCOPED_TRACE(s.Name);
    // Down through the box's centre: the tick is three screen pixels thick.
    const QPoint centre = s.At((box.Left + box.Right) / 2.0, (box.Top + box.Bottom) / 2.0);
    const std::vector<int> tick =
        DarkRuns(s.Image, centre - QPoint(0, int(5 * s.Scale)), QPoint(0, 1), int(10 * s.Scale));
    ASSERT_FALSE(tick.empty());
    EXPECT_GE(*std::max_element(tick.begin(), tick.end()) / s.Scale, 2.5);
    // Across the box's frame and the radio circle's rim from the left: a
    // screen pixel each.
    auto grey = [](QRgb C) { return qRed(C) < 200 && qGreen(C) < 200 && qBlue(C) < 200; };
    for (const auto& [from, what] : {std::pair{QPointF(box.Left + 2, (box.Top + box.Bottom) / 2.0), "box frame"},
                                     std::pair{QPointF(radio.Left + 2, radio.Top + 8), "radio rim"}}) {
      SCOPED_TRACE(what);
      const QPoint at = s.At(from.x(), from.y());
      int first = -1, width = 0;
      for (int i = 0; i < int(100 * s.Scale); ++i) {
        const bool on = grey(s.Image.pixel(at + QPoint(i, 0)));
        if (on && first < 0) first = i;
        if (first >= 0 && !on) break;
        if (on) ++width;
      }
      ASSERT_GE(first, 0);
      EXPECT_NEAR(width / s.Scale, 1.0, 0.5);
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
