// The chart renderer, checked at marked pixels of its pictures: bar tops at
// the heights of their values, pie slices at their angles, axis labels
// drawn, every series kind in its colour, and the same picture on screen,
// through a metafile and drawn directly.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "ChartBytes.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Metafile.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QImage Picture(TCustomChart& c) {
  QImage img(c.GetWidth(), c.GetHeight(), QImage::Format_RGB32);
  img.fill(Qt::magenta);
  HDC dc = CreateDCOnImage(&img);
  c.PaintTo(dc, 0, 0);
  GetDCImage(dc);
  DeleteDC(dc);
  return img;
}

QImage ThroughMetafile(TCustomChart& c) {
  const int w = c.GetWidth(), h = c.GetHeight();
  const TRect frame{0, 0, MulDiv(w, 2540, 96), MulDiv(h, 2540, 96)};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  c.PaintTo(rec, 0, 0);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  HDC dc = CreateDCOnImage(&img);
  const TRect dest{0, 0, w, h};
  PlayEnhMetaFile(dc, emf, &dest);
  GetDCImage(dc);
  DeleteDC(dc);
  DeleteEnhMetaFile(emf);
  return img;
}

QRgb Rgb(TColor c) {
  const COLORREF v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

bool Is(const QImage& img, int x, int y, TColor c) { return (img.pixel(x, y) & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF); }

void Dump(const QImage& img, const char* name) {
  if (std::getenv("KELBOX_CHART_DUMP")) img.save(QString("/tmp/chart_%1.png").arg(name));
}

// A plain two-dimensional chart without legend, so that the plot is easy
// to find.
void Plain(TKelChart& k, int w = 300, int h = 200) {
  k.SetWidth(w);
  k.SetHeight(h);
  k.SetView3D(false);
  k.SetLegendVisible(false);
}

TEST(ChartRender, BarTopsStandAtTheHeightsOfTheirValues) {
  TKelChart k;
  Plain(k);
  TKelSeries* s = k.AddSeries(stVertBar);
  s->GetSeries()->SetSeriesColor(clBlue);
  const double values[] = {10, 20, 30, 40};
  for (double v : values) s->Add(v);
  const QImage img = Picture(*k.GetChart());
  Dump(img, "bars");
  const TChartLayout& l = k.GetChart()->GetLayout();
  std::vector<int> tops, bottoms;
  for (int x = l.Plot.Left; x < l.Plot.Right && tops.size() < 4; ++x) {
    int y = l.Plot.Top;
    while (y < l.Plot.Bottom && !Is(img, x, y, clBlue)) ++y;
    if (y == l.Plot.Bottom) continue;
    int bottom = y;
    while (bottom < l.Plot.Bottom && Is(img, x, bottom, clBlue)) ++bottom;
    tops.push_back(y - 1);  // the bar's outline is the row above its fill
    bottoms.push_back(bottom);
    while (x < l.Plot.Right && Is(img, x, y, clBlue)) ++x;
  }
  ASSERT_EQ(tops.size(), 4u);
  const double perPixel = (l.YMax - l.YMin) / l.Plot.Height();
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(s->YScreenToValue(tops[i]), values[i], 1.5 * perPixel);
    EXPECT_EQ(bottoms[i], bottoms[0]);
    // heights in proportion to the values
    EXPECT_NEAR((bottoms[i] - tops[i]) / double(bottoms[0] - tops[0]), values[i] / values[0], 0.1);
  }
}

TEST(ChartRender, PieSlicesSpanTheirShareOfTheCircle) {
  TKelChart k;
  Plain(k, 200, 200);
  TKelSeries* pie = k.AddSeries(stPie);
  pie->Add(1, u"a", clRed);
  pie->Add(1, u"b", clLime);
  pie->Add(2, u"c", clBlue);
  pie->Rotate(90);  // the first slice starts at twelve o'clock
  const QImage img = Picture(*k.GetChart());
  Dump(img, "pie");
  const TRect& p = k.GetChart()->GetLayout().Plot;
  const int cx = p.Left + p.Width() / 2, cy = p.Top + p.Height() / 2;
  const int r = std::min(p.Width(), p.Height()) / 2 - 4;
  auto at = [&](double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return QPoint(cx + int(std::lround(r * 0.6 * std::cos(a))), cy - int(std::lround(r * 0.6 * std::sin(a))));
  };
  const struct {
    double angle;
    TColor color;
  } marks[] = {{95, clRed}, {175, clRed}, {185, clLime}, {265, clLime}, {275, clBlue}, {85, clBlue}, {0, clBlue}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.angle);
    const QPoint q = at(m.angle);
    EXPECT_TRUE(Is(img, q.x(), q.y(), m.color));
  }
  EXPECT_FALSE(Is(img, cx + r + 3, cy, clBlue));
}

// Pixels that differ by more than Tolerance in a channel.
int Differing(const QImage& a, const QImage& b, int Tolerance = 0) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > Tolerance || std::abs(qGreen(p) - qGreen(q)) > Tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > Tolerance)
        ++n;
    }
  return n;
}

// Dark pixels (text) in a rectangle.
int Ink(const QImage& img, const TRect& r) {
  int n = 0;
  for (int y = std::max(0, r.Top); y < std::min(img.height(), r.Bottom); ++y)
    for (int x = std::max(0, r.Left); x < std::min(img.width(), r.Right); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

TEST(ChartRender, AxisTicksCarryTheirLabels) {
  TKelChart k;
  Plain(k);
  TKelSeries* s = k.AddSeries(stLine);
  s->Add(0, u"Mon");
  s->Add(100, u"Tue");
  TNewChart* c = k.GetChart();
  const QImage with = Picture(*c);
  Dump(with, "axis");
  const TRect p = c->GetLayout().Plot;
  // left of the value axis and below the bottom axis there is text
  EXPECT_GT(Ink(with, TRect{0, p.Top, p.Left - 6, p.Bottom}), 20);
  EXPECT_GT(Ink(with, TRect{p.Left, p.Bottom + 6, p.Right, c->GetHeight() - 2}), 20);
  // and the labels are the point labels and the values of the ticks
  const TRect frame{0, 0, 3000, 3000};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  c->PaintTo(rec, 0, 0);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  std::string bits(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), reinterpret_cast<BYTE*>(bits.data()));
  DeleteEnhMetaFile(emf);
  auto has = [&](const std::u16string& t) {
    return bits.find(std::string(reinterpret_cast<const char*>(t.data()), t.size() * 2)) != std::string::npos;
  };
  EXPECT_TRUE(has(u"Mon"));
  EXPECT_TRUE(has(u"Tue"));
  EXPECT_TRUE(has(u"100"));
  EXPECT_TRUE(has(u"80"));
  EXPECT_FALSE(has(u"90"));  // ticks step by 20
}

TEST(ChartRender, CategoryAxesTickWholeCategories) {
  TKelChart k;
  Plain(k);
  k.AddSeries(stVertBar)->FillSampleValues(4);
  TNewChart* c = k.GetChart();
  const TRect frame{0, 0, 3000, 3000};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  c->PaintTo(rec, 0, 0);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  std::string bits(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
  GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), reinterpret_cast<BYTE*>(bits.data()));
  DeleteEnhMetaFile(emf);
  // the bars stand at 0 to 3: no tick between two categories
  EXPECT_EQ(bits.find(std::string("0\0.\0"
                                  "5",
                                  5)),
            std::string::npos);
}

// Every kind draws its points in the series colour inside the plot.
TEST(ChartRender, EverySeriesKindDrawsInItsColour) {
  for (int kind = stLine; kind <= stBubble; ++kind) {
    SCOPED_TRACE(kind);
    TKelChart k;
    Plain(k);
    TKelSeries* s = k.AddSeries(static_cast<TSeriesType>(kind));
    s->FillSampleValues(5);
    s->GetSeries()->SetSeriesColor(clTeal);
    if (kind == stShape) {
      s->SetShapeColor(clTeal);
    }
    if (kind == stPie) {
      // a pie's sample points bring their own colours: the first is red
      s->GetSeries()->SetSeriesColor(clRed);
    }
    const QImage img = Picture(*k.GetChart());
    Dump(img, ("kind" + std::to_string(kind)).c_str());
    int teal = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (Is(img, x, y, kind == stPie ? clRed : clTeal)) ++teal;
    EXPECT_GT(teal, 30);
  }
}

TEST(ChartRender, ScreenMetafileAndDirectDrawingAgree) {
  TKelChart k;
  k.SetWidth(260);
  k.SetHeight(180);
  TKelSeries* bars = k.AddSeries(stVertBar);
  bars->FillSampleValues(4);
  bars->SetMarkVisible(true);
  TKelSeries* line = k.AddSeries(stLine);
  line->FillSampleValues(4);
  k.GetTitle()->SetText(u"Chart");
  TNewChart* c = k.GetChart();
  const QImage direct = Picture(*c);
  Dump(direct, "direct");
  // the frame: black on every edge
  EXPECT_TRUE(Is(direct, 0, 90, clBlack));
  EXPECT_TRUE(Is(direct, 259, 90, clBlack));
  EXPECT_TRUE(Is(direct, 130, 0, clBlack));
  EXPECT_TRUE(Is(direct, 130, 179, clBlack));
  const QImage played = ThroughMetafile(*c);
  Dump(played, "played");
  EXPECT_LE(Differing(direct, played, 8), 40);

  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 220);
  c->SetParent(&form);
  c->SetBounds(0, 0, 260, 180);
  form.Show();
  ProcessMessages();
  const QImage* shown = GetWindowImage(c->GetHandle());
  ASSERT_NE(shown, nullptr);
  const QImage screen = shown->copy(0, 0, 260, 180).convertToFormat(QImage::Format_RGB32);
  Dump(screen, "screen");
  EXPECT_EQ(Differing(direct, screen), 0);
  c->SetParent(nullptr);
}

// A chart printed into a PDF page, read back with poppler's pdftoppm at
// the screen's resolution, shows the picture drawn on screen.
TEST(ChartRender, PrintedPageShowsTheSamePicture) {
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  TKelChart k;
  k.SetWidth(240);
  k.SetHeight(160);
  k.AddSeries(stVertBar)->FillSampleValues(5);
  k.AddSeries(stLine)->FillSampleValues(5);
  TNewChart* c = k.GetChart();
  const QImage direct = Picture(*c);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/chart.pdf";
  {
    QPdfWriter writer(pdf);
    writer.setResolution(96);
    writer.setPageSize(QPageSize(QSizeF(240 * 72.0 / 96, 160 * 72.0 / 96), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    HDC dc = CreateDCOnPaintDevice(&writer, 96, 96);
    ASSERT_NE(dc, nullptr);
    c->PaintTo(dc, 0, 0);
    DeleteDC(dc);
  }
  QProcess p;
  p.start(pdftoppm, {"-r", "96", "-png", "-singlefile", pdf, dir.path() + "/page"});
  ASSERT_TRUE(p.waitForFinished(60000));
  QImage page(dir.path() + "/page.png");
  ASSERT_FALSE(page.isNull());
  page = page.convertToFormat(QImage::Format_RGB32);
  Dump(page, "pdf");
  ASSERT_GE(page.width(), 239);
  ASSERT_GE(page.height(), 159);
  // Shapes land on the same pixels; text and the anti-aliased edges of the
  // rasteriser may differ a little.
  const QImage same = page.copy(0, 0, 240, 160);
  EXPECT_LE(Differing(direct, same, 64), 240 * 160 / 20);
  const TChartLayout& l = c->GetLayout();
  const int x = (l.Plot.Left + l.Plot.Right) / 2, y = l.Plot.Bottom - 3;
  EXPECT_EQ(direct.pixel(x, y) & 0xFFFFFF, same.pixel(x, y) & 0xFFFFFF);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
