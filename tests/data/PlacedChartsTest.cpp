// Charts placed on cells: made, found and freed by the grid, anchored to
// their cells through structure and size changes and scrolling, stored in
// the grid file beside embedded objects (byte for byte), refused whole when
// their record is damaged, and painted into a picture of the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "content/chart/KelChart.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"
#include "tests/common/CompoundFileWriter.h"
#include "tests/data/GridImage.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<TMemoryStream> ChartStreamOf(const Bytes& b) {
  auto m = std::make_unique<TMemoryStream>();
  m->WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  m->SetPosition(0);
  return m;
}

// A bar chart of Values in Colour, Width x Height, on cell (Row, Col).
TKelChart* PlaceBars(TKelGrid& g, const String& Name, Integer Row, Integer Col, const std::vector<double>& Values,
                     TColor Colour = clBlue, Integer Width = 120, Integer Height = 90) {
  TKelChart* k = g.InsertChart(Name, Row, Col, false);
  if (!k) return nullptr;
  k->SetView3D(false);
  k->SetLegendVisible(false);
  k->SetWidth(Width);
  k->SetHeight(Height);
  TKelSeries* s = k->AddSeries(stVertBar);
  s->GetSeries()->SetSeriesColor(Colour);
  for (double v : Values) s->Add(v);
  return k;
}

TPoint ChartCorner(TKelGrid& g, Integer Row, Integer Col, Integer X = 0, Integer Y = 0) {
  const TRect r = g.GetCellRect(Row, Col);
  return TPoint{r.Left + X, r.Top + Y};
}

TPoint ChartAt(TKelChart* k) { return TPoint{k->GetLeft(), k->GetTop()}; }

struct PlacedCharts : ::testing::Test {
  TKelGrid g;
  void SetUp() override {
    g.SetBounds(0, 0, 600, 400);
    g.SetRows(40);
    g.SetCols(6);
  }
};

TEST_F(PlacedCharts, InsertFindFixMoveAndDelete) {
  TKelChart* a = PlaceBars(g, u"Sales", 1, 1, {1, 2});
  TKelChart* b = PlaceBars(g, u"Costs", 2, 2, {3});
  TKelChart* unnamed = PlaceBars(g, u"", 3, 3, {4});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(g.GetKelChartCount(), 3);
  EXPECT_EQ(a->GetChart()->GetKelChart(), a);
  EXPECT_EQ(a->GetChart()->GetParent(), &g);
  EXPECT_EQ(g.GetChart(u"costs"), b);
  EXPECT_EQ(g.GetChart(1), b);
  EXPECT_EQ(g.GetChart(3), nullptr);
  EXPECT_EQ(g.GetChart(-1), nullptr);
  EXPECT_EQ(g.GetChart(u"none"), nullptr);
  EXPECT_EQ(g.FindChart(b), 1);
  EXPECT_EQ(g.FindChart(u"SALES"), 0);
  EXPECT_EQ(g.FindKelChart(unnamed->GetChart()), 2);
  EXPECT_EQ(g.FindKelChart(&g), -1);
  EXPECT_EQ(ChartAt(a), ChartCorner(g, 1, 1));

  // A name a chart already has is refused with a message, nothing made.
  String shown;
  const TModalHookScope hook([&shown](TModalRequest& R) {
    shown = R.Text;
    return 1;
  });
  EXPECT_EQ(g.InsertChart(u"SALES", 0, 0, false), nullptr);
  EXPECT_EQ(shown, u"名为 SALES 的组件已经存在");
  EXPECT_EQ(g.GetKelChartCount(), 3);

  // Moved by the program: re-anchored to the cell under the new corner.
  const TPoint to = ChartCorner(g, 4, 2, 7, 3);
  g.SetChartPos(u"Sales", to.X, to.Y);
  EXPECT_EQ(ChartAt(a), to);
  EXPECT_EQ(g.GetChartHolder(0)->GetAnchor(), (TCellAnchor{4, 2, 7, 3}));
  g.FixChart(a, true);
  EXPECT_TRUE(g.GetChartHolder(0)->GetFixPosSize());
  g.FixChart(u"sales", false);
  EXPECT_FALSE(g.GetChartHolder(0)->GetFixPosSize());
  g.FixChart(9, true);  // out of range: nothing

  // By point: the cell under it and the offset in it.
  const TPoint p = ChartCorner(g, 5, 1, 4, 2);
  TKelChart* byPos = g.InsertChartByPos(u"ByPos", p.X, p.Y, true);
  ASSERT_NE(byPos, nullptr);
  EXPECT_EQ(g.GetChartHolder(3)->GetAnchor(), (TCellAnchor{5, 1, 4, 2}));
  EXPECT_TRUE(g.GetChartHolder(3)->GetFixPosSize());
  EXPECT_EQ(ChartAt(byPos), p);

  g.DeleteChart(u"COSTS");
  EXPECT_EQ(g.GetKelChartCount(), 3);
  EXPECT_EQ(g.FindChart(u"Costs"), -1);
  g.DeleteChart(unnamed);
  g.DeleteChart(7);  // out of range: nothing
  EXPECT_EQ(g.GetKelChartCount(), 2);
  EXPECT_EQ(g.GetChart(0), a);
  // Without a form above the grid nothing hands a placed chart the focus;
  // the chart the user focuses is the active one.
  EXPECT_EQ(g.ActivedChart(), nullptr);
  EXPECT_EQ(g.ActivedChart2(), -1);
  byPos->GetChart()->SetFocus();
  EXPECT_EQ(g.ActivedChart(), byPos);
  EXPECT_EQ(g.ActivedChart2(), 1);

  // Clearing the grid frees the rest (the sanitizer build sees a leak).
  g.Clear();
  EXPECT_EQ(g.GetKelChartCount(), 0);
}

TEST_F(PlacedCharts, AChartWhoseControlGoesLeavesTheList) {
  TKelChart* k = PlaceBars(g, u"Gone", 2, 2, {1});
  ASSERT_NE(k, nullptr);
  // The program frees the chart itself: its holder goes with its control.
  delete k;
  EXPECT_EQ(g.GetKelChartCount(), 0);
  // Charts left on a grid that goes are freed with it.
  auto h = std::make_unique<TKelGrid>();
  h->SetRows(4);
  h->SetCols(4);
  ASSERT_NE(PlaceBars(*h, u"Left", 1, 1, {2}), nullptr);
  h.reset();
}

TEST_F(PlacedCharts, AnchoredChartsFollowTheirCellsAndScrolling) {
  TKelChart* k = PlaceBars(g, u"Follow", 3, 2, {1});
  ASSERT_NE(k, nullptr);
  const TPoint in = ChartCorner(g, 3, 2, 6, 4);
  g.SetChartPos(u"Follow", in.X, in.Y);
  const Integer width = k->GetWidth(), height = k->GetHeight();

  g.InsertRow(1, 2, false);
  EXPECT_EQ(g.GetChartHolder(0)->GetAnchor(), (TCellAnchor{5, 2, 6, 4}));
  EXPECT_EQ(ChartAt(k), ChartCorner(g, 5, 2, 6, 4));
  g.DeleteRow(0);
  EXPECT_EQ(ChartAt(k), ChartCorner(g, 4, 2, 6, 4));
  g.InsertCol(0, 1);
  EXPECT_EQ(g.GetChartHolder(0)->GetAnchor().Col, 3);
  EXPECT_EQ(ChartAt(k), ChartCorner(g, 4, 3, 6, 4));
  g.DeleteCol(5);  // right of the chart: nothing moves
  EXPECT_EQ(ChartAt(k), ChartCorner(g, 4, 3, 6, 4));
  // A wider column left of it moves it by as much; its size stays.
  const TPoint before = ChartAt(k);
  g.SetColWidth(1, g.GetColWidth(1) + 25);
  EXPECT_EQ(ChartAt(k), (TPoint{before.X + 25, before.Y}));
  EXPECT_EQ(k->GetWidth(), width);
  EXPECT_EQ(k->GetHeight(), height);
  // Scrolling down carries it up with its cell.
  ASSERT_TRUE(g.ShowCell(39, 0));
  EXPECT_EQ(ChartAt(k), ChartCorner(g, 4, 3, 6, 4));
  EXPECT_LT(k->GetTop(), before.Y);
}

// The grid file's chart records: where they start and how long they are.
struct ChartRecord {
  size_t At, Size;
};
std::vector<ChartRecord> ChartRecords(const Bytes& File) {
  std::vector<ChartRecord> found;
  const char tag[] = "ChtD";
  for (auto it = std::search(File.begin(), File.end(), tag, tag + 4); it != File.end();
       it = std::search(it + 1, File.end(), tag, tag + 4)) {
    const size_t at = static_cast<size_t>(it - File.begin());
    int32_t size;
    std::memcpy(&size, &File[at - 4], 4);
    found.push_back({at, static_cast<size_t>(size)});
  }
  return found;
}

TEST_F(PlacedCharts, ChartsAndObjectsSurviveSaveAndLoadByteForByte) {
  TKelChart* a = PlaceBars(g, u"Sales", 2, 1, {10, 20, 30}, clRed, 150, 100);
  ASSERT_NE(a, nullptr);
  a->GetTitle()->SetText(u"Totals");
  const TPoint in = ChartCorner(g, 2, 1, 5, 6);
  g.SetChartPos(a, in.X, in.Y);
  g.FixChart(a, true);
  TKelChart* b = g.InsertChart(u"", 7, 3, false);
  ASSERT_NE(b, nullptr);
  TKelSeries* pie = b->AddSeries(stPie);
  pie->Add(3, u"three");
  pie->Add(5, u"five");
  b->SetWidth(80);
  b->SetHeight(70);
  TKelOleContainer* o = g.InsertOleObject(5, 0, u"Picture1", false);
  ASSERT_NE(o, nullptr);
  auto object = ChartStreamOf(test::ObjectStream(test::PictureStorage()));
  o->LoadFromStream(object.get());
  o->SetBounds(o->GetLeft(), o->GetTop(), 30, 20);
  const Bytes saved = test::Image(g);
  ASSERT_EQ(ChartRecords(saved).size(), 2u);

  TKelGrid h;
  auto in1 = ChartStreamOf(saved);
  h.LoadFromStream(in1.get());
  ASSERT_EQ(h.GetKelChartCount(), 2);
  EXPECT_EQ(h.GetOleObjectCount(), 1);
  TKelChart* la = h.GetChart(u"Sales");
  ASSERT_NE(la, nullptr);
  EXPECT_EQ(h.FindChart(la), 0);
  EXPECT_EQ(h.GetChartHolder(0)->GetAnchor(), (TCellAnchor{2, 1, 5, 6}));
  EXPECT_TRUE(h.GetChartHolder(0)->GetFixPosSize());
  EXPECT_FALSE(h.GetChartHolder(1)->GetFixPosSize());
  EXPECT_EQ(la->GetWidth(), 150);
  EXPECT_EQ(la->GetHeight(), 100);
  EXPECT_EQ(ChartAt(la), ChartCorner(h, 2, 1, 5, 6));
  EXPECT_EQ(la->GetTitle()->GetText(), u"Totals");
  ASSERT_EQ(la->SeriesCount(), 1);
  EXPECT_EQ(la->Series(0)->YValueList()->Value(2), 30);
  TKelChart* lb = h.GetChart(1);
  ASSERT_NE(lb, nullptr);
  EXPECT_EQ(lb->GetChart()->GetName(), u"");
  EXPECT_EQ(lb->Series(0)->GetSeriesType(), stPie);
  EXPECT_EQ(ChartAt(lb), ChartCorner(h, 7, 3));
  // Saved again, the same bytes: settings, series, points and placement.
  EXPECT_EQ(test::Image(h), saved);

  // Anchors moved by the structure are what the file keeps next.
  h.InsertRow(0, 1, false);
  h.InsertCol(0, 2);
  TKelGrid again;
  auto in2 = ChartStreamOf(test::Image(h));
  again.LoadFromStream(in2.get());
  ASSERT_EQ(again.GetKelChartCount(), 2);
  EXPECT_EQ(again.GetChartHolder(0)->GetAnchor(), (TCellAnchor{3, 3, 5, 6}));
  EXPECT_EQ(again.GetChartHolder(1)->GetAnchor(), (TCellAnchor{8, 5, 0, 0}));
  EXPECT_EQ(ChartAt(again.GetChart(0)), ChartCorner(again, 3, 3, 5, 6));

  // Loading a file without charts takes them away.
  TKelGrid empty;
  auto none = ChartStreamOf(test::Image(empty));
  again.LoadFromStream(none.get());
  EXPECT_EQ(again.GetKelChartCount(), 0);
}

TEST_F(PlacedCharts, ADamagedChartRecordRefusesTheFileAndLeavesTheGridAsItWas) {
  ASSERT_NE(PlaceBars(g, u"Sales", 1, 1, {1, 2, 3}), nullptr);
  const Bytes saved = test::Image(g);
  const std::vector<ChartRecord> records = ChartRecords(saved);
  ASSERT_EQ(records.size(), 1u);
  const ChartRecord rec = records[0];
  auto put32 = [](Bytes& B, size_t At, int32_t V) { std::memcpy(&B[At], &V, 4); };
  const struct {
    const char* What;
    std::function<void(Bytes&)> Break;
  } damages[] = {
      {"the chart stream's signature", [&](Bytes& B) { B[rec.At + 8] ^= 0xFF; }},
      {"a chart stream longer than its record", [&](Bytes& B) { put32(B, rec.At + 4, int32_t(rec.Size)); }},
      {"a negative chart stream length", [&](Bytes& B) { put32(B, rec.At + 4, -5); }},
      {"a name longer than its record",
       [&](Bytes& B) {
         int32_t chart;
         std::memcpy(&chart, &B[rec.At + 4], 4);
         put32(B, rec.At + 8 + size_t(chart) + 9, 1 << 20);
       }},
      {"the chart's series block cut short",
       [&](Bytes& B) {
         // The series block's length (after the header, the chart record
         // and the series count) reaches past the stream.
         const size_t stream = rec.At + 8;
         int32_t chartRecord;
         std::memcpy(&chartRecord, &B[stream + 4], 4);
         put32(B, stream + 8 + size_t(chartRecord) + 4, 1 << 24);
       }},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.What);
    Bytes bad = saved;
    d.Break(bad);
    TKelGrid h;
    h.SetRows(3);
    h.SetCols(3);
    ASSERT_NE(PlaceBars(h, u"Mine", 0, 0, {7}), nullptr);
    h.Cells(0, 1)->SetText(u"kept");
    const Bytes mine = test::Image(h);
    auto in = ChartStreamOf(bad);
    EXPECT_THROW(h.LoadFromStream(in.get()), Exception);
    ASSERT_EQ(h.GetKelChartCount(), 1);
    EXPECT_EQ(h.GetChart(0)->GetChart()->GetName(), u"Mine");
    EXPECT_EQ(test::Image(h), mine);
  }
}

// A chart's and an object's size read from a file is held to what a picture
// may be, its aspect kept, whether it comes from the chart's own stream or
// from the placement after it: a few bytes never ask for a window image of
// terabytes.
TEST_F(PlacedCharts, SizesReadForChartsAndObjectsAreBounded) {
  TKelChart* k = g.InsertChart(u"Huge", 1, 1, false);
  ASSERT_NE(k, nullptr);
  k->SetWidth(40000);
  k->SetHeight(400);
  TKelOleContainer* o = g.InsertOleObject(3, 0, u"Wide", false);
  ASSERT_NE(o, nullptr);
  auto object = ChartStreamOf(test::ObjectStream(test::PictureStorage()));
  o->LoadFromStream(object.get());
  o->SetBounds(o->GetLeft(), o->GetTop(), 80000, 80);
  const Bytes saved = test::Image(g);

  TKelGrid h;
  auto in = ChartStreamOf(saved);
  h.LoadFromStream(in.get());
  ASSERT_EQ(h.GetKelChartCount(), 1);
  ASSERT_EQ(h.GetOleObjectCount(), 1);
  const auto bounded = [](int64_t W, int64_t H) {
    return W > 0 && H > 0 && W <= MaxGraphicSide && H <= MaxGraphicSide && W * H <= MaxGraphicPixels;
  };
  TKelChart* chart = h.GetChart(0);
  EXPECT_TRUE(bounded(chart->GetWidth(), chart->GetHeight())) << chart->GetWidth() << " x " << chart->GetHeight();
  EXPECT_EQ(chart->GetWidth(), MaxGraphicSide);
  EXPECT_EQ(chart->GetHeight(), 328);  // a hundredth, rounded
  // the chart stream alone says the same
  TMemoryStream alone;
  k->SaveToStream(&alone);
  alone.SetPosition(0);
  TKelChart probe;
  probe.LoadFromStream(&alone);
  EXPECT_EQ(probe.GetWidth(), chart->GetWidth());
  EXPECT_EQ(probe.GetHeight(), chart->GetHeight());
  TKelOleContainer* wide = h.GetOleObject(0);
  EXPECT_EQ(wide->GetWidth(), MaxGraphicSide);
  EXPECT_EQ(wide->GetHeight(), 33);
}

TEST_F(PlacedCharts, ChartsPaintIntoAPictureOfTheSheet) {
  TKelChart* k = PlaceBars(g, u"Bars", 1, 1, {5, 5}, clRed, 120, 90);
  ASSERT_NE(k, nullptr);
  TBitmap bmp;
  bmp.SetSize(600, 400);
  bmp.GetCanvas()->GetBrush()->SetColor(RGB(255, 255, 255));
  bmp.GetCanvas()->FillRect(TRect{0, 0, 600, 400});
  g.DrawPlacedControls(bmp.GetCanvas(), 600, 400, -g.GetLeftMargin(), -g.GetTopMargin());
  const TPoint c = ChartAt(k);
  // Two equal bars: red twice across the chart's middle, nothing right of
  // it.
  Integer red = 0, runs = 0;
  bool inRed = false;
  for (Integer x = c.X; x < c.X + 120; ++x) {
    const bool is = bmp.GetCanvas()->GetPixel(x, c.Y + 40) == RGB(255, 0, 0);
    red += is ? 1 : 0;
    runs += is && !inRed ? 1 : 0;
    inRed = is;
  }
  EXPECT_GT(red, 30);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(c.X + 140, c.Y + 40), RGB(255, 255, 255));
  // The frame the chart draws around itself lands on its corner.
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(c.X, c.Y + 40), RGB(0, 0, 0));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
