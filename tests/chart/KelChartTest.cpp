// The chart object model: a new chart's looks, series wrappers of every
// kind, value-list wrappers, titles and adapters, and loading through it.
#include <gtest/gtest.h>

#include "ChartBytes.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// TKelChart brings its own inner chart, so the looks are read straight after construction, before
// any setter could hide a missing default.
TEST(KelChart, NewChartIsSmallWhiteAndFramed) {
  TKelChart k;
  TNewChart* c = k.GetChart();
  EXPECT_EQ(c->GetWidth(), 185);
  EXPECT_EQ(c->GetHeight(), 105);
  EXPECT_EQ(k.GetColor(), clWhite);
  EXPECT_EQ(c->Settings().BevelOuter, bvNone);
  EXPECT_FALSE(c->Settings().BackWall.Pen.Visible);
  EXPECT_TRUE(k.GetBorderVisible());
  EXPECT_EQ(c->GetKelChart(), &k);
  // the title wrapper's font starts as a copy of the title's
  EXPECT_EQ(k.GetTitle()->GetFont()->GetName(), c->Settings().Title.Font.Name);
}

TEST(KelChart, SeriesWrappersBindTheListsOfTheirKind) {
  TKelChart k;
  // A kind number that has no series answers null and adds nothing to the chart, so a caller with
  // an unchecked number must test the result.
  EXPECT_EQ(k.AddSeries(static_cast<TSeriesType>(11)), nullptr);
  EXPECT_EQ(k.GetChart()->SeriesCount(), 0);

  TKelSeries* line = k.AddSeries(stLine);
  // A line series has no lists for end points, so AddArrow refuses with -1 and leaves no half-made
  // point behind.
  EXPECT_EQ(line->AddArrow(0, 0, 1, 1), -1);
  EXPECT_EQ(line->Count(), 0);
  TKelSeries* bar = k.AddSeries(stVertBar);
  // Only some kinds have a shape colour. On a bar the getter answers white and the setter is
  // ignored, so the red set next never shows.
  EXPECT_EQ(bar->GetShapeColor(), clWhite);
  bar->SetShapeColor(clRed);
  EXPECT_EQ(bar->GetShapeColor(), clWhite);
  TKelSeries* arrow = k.AddSeries(stArrows);
  // The arguments are start X, start Y, end X and end Y, so 4 lands in the end Y list and 1 in the
  // start X list.
  arrow->AddArrow(1, 2, 3, 4);
  EXPECT_EQ(arrow->EndYValueList()->Value(0), 4);
  EXPECT_EQ(arrow->StartXValueList()->Value(0), 1);
  TKelSeries* gantt = k.AddSeries(stGantt);
  gantt->AddGantt(5, 9, 1, u"job");
  EXPECT_EQ(gantt->EndValueList()->Last(), 9);
  EXPECT_EQ(gantt->StartValueList()->First(), 5);
  // A list that the kind lacks still comes back as a wrapper, not as null; it is bound to nothing
  // and counts zero.
  EXPECT_EQ(gantt->RadiusValueList()->Count(), 0);  // unbound
  TKelSeries* bubble = k.AddSeries(stBubble);
  bubble->AddBubble(1, 1, 0.5);
  EXPECT_EQ(bubble->RadiusValueList()->GetMaxValue(), 0.5);
  TKelSeries* pie = k.AddSeries(stPie);
  pie->Add(3);
  pie->Add(7);
  EXPECT_EQ(pie->PieValues()->GetTotalValue(), 10);
  // Locate answers the index of a value, not the value: 7 was added second, hence 1.
  EXPECT_EQ(pie->PieValues()->Locate(7), 1);
  TKelSeries* shape = k.AddSeries(stShape);
  shape->SetShapeX1(50);
  shape->SetStyle(ssDiamond);
  EXPECT_EQ(shape->GetShapeX1(), 50);
  EXPECT_EQ(shape->GetStyle(), ssDiamond);

  // Indexes just outside either end give null, and deleting a series that is not there changes
  // nothing. The refused kind above left no gap, so the count is 7.
  EXPECT_EQ(k.Series(-1), nullptr);
  EXPECT_EQ(k.Series(k.SeriesCount()), nullptr);
  k.DeleteSeries(99);
  EXPECT_EQ(k.SeriesCount(), 7);
  k.DeleteSeries(0);
  EXPECT_EQ(k.SeriesCount(), 6);
  EXPECT_EQ(k.GetChart()->SeriesCount(), 6);
  // Deleting index 0 takes the line out of wrapper and chart alike; the bar moves from 1 to 0 and
  // keeps its wrapper object.
  EXPECT_EQ(k.Series(0), bar);
}

TEST(KelChart, ValueListWrappersCheckTheirIndex) {
  TKelChart k;
  TKelSeries* s = k.AddSeries(stVertBar);
  s->Add(1);
  s->Add(2);
  TKelChartValueList* y = s->YValueList();
  // With two points the valid indexes are 0 and 1. Reads outside them give 0.0, which looks the
  // same as a stored zero, and writes and deletes outside them are dropped.
  EXPECT_EQ(y->Value(-1), 0.0);
  EXPECT_EQ(y->Value(2), 0.0);
  y->SetValue(5, 9);
  y->Delete(-3);
  EXPECT_EQ(y->Count(), 2);
  y->SetValue(1, 8);
  EXPECT_EQ(y->Value(1), 8);
  // deleting from a list deletes the point, so the lists stay in step
  y->Delete(0);
  EXPECT_EQ(s->Count(), 1);
  EXPECT_EQ(s->XValueList()->Count(), 1);
  TKelChartValueList unbound;
  unbound.SetValue(0, 1);
  EXPECT_EQ(unbound.Count(), 0);
  EXPECT_EQ(unbound.Locate(1), -1);
}

TEST(KelChart, LoadingWrapsEverySeriesWithBoundListsAndKeepsAllOnDamage) {
  TKelChart k;
  TKelSeries* s = k.AddSeries(stGantt);
  s->AddGantt(1, 4, 0, u"a");
  k.AddSeries(stHorzBar)->Add(6);
  TMemoryStream m;
  k.SaveToStream(&m);

  TKelChart back;
  // Saving leaves the position behind the last byte, so the load needs a rewind to find the
  // header.
  m.SetPosition(0);
  back.LoadFromStream(&m);
  ASSERT_EQ(back.SeriesCount(), 2);
  EXPECT_EQ(back.Series(0)->GetSeriesType(), stGantt);
  EXPECT_EQ(back.Series(0)->EndValueList()->Value(0), 4);
  EXPECT_EQ(back.Series(1)->GetSeriesType(), stHorzBar);
  // A horizontal bar measures along X, so the 6 given to Add is found in the X list rather than
  // the Y list.
  EXPECT_EQ(back.Series(1)->XValueList()->Value(0), 6);

  // a damaged stream raises and leaves the chart and its wrappers alone
  std::string cut(reinterpret_cast<const char*>(m.Memory()), 40);
  // Forty bytes hold the four-byte header and the chart block's length but end inside that block,
  // so the load fails before any series is read.
  TMemoryStream bad;
  bad.WriteBuffer(cut.data(), static_cast<int64_t>(cut.size()));
  bad.SetPosition(0);
  // Held across the failed load to show that the very same wrapper survives, not a rebuilt one
  // with equal contents.
  TKelSeries* first = back.Series(0);
  EXPECT_THROW(back.LoadFromStream(&bad), EReadError);
  EXPECT_EQ(back.Series(0), first);
  EXPECT_EQ(first->Count(), 1);
}

TEST(KelChart, TitlesCopyIntoTheChartAndFontsFollow) {
  TKelChart k;
  TKelChartTitle t;
  t.SetText(u"Revenue");
  t.SetAlignment(taRightJustify);
  TFont f;
  f.SetName(u"Courier New");
  f.SetSize(14);
  t.SetFont(f);
  k.SetTitle(&t);
  // A reference into the live settings, so the size set later through the title wrapper's font
  // shows here without another read.
  const TChartTitle& title = k.GetChart()->Settings().Title;
  EXPECT_EQ(title.Text, u"Revenue");
  EXPECT_EQ(title.Alignment, taRightJustify);
  EXPECT_EQ(title.Font.Name, u"Courier New");
  k.GetTitle()->GetFont()->SetSize(20);
  EXPECT_EQ(title.Font.Size, 20);
  // SetTitle only copied from t, so the same object can fill the foot too.
  k.SetFoot(&t);
  EXPECT_EQ(k.GetChart()->Settings().Foot.Text, u"Revenue");
}

TEST(KelChart, AdaptersDetachTheOldBeforeAttachingTheNew) {
  struct Log : IChartAdapter, ISeriesAdapter {
    std::string* out;
    char name;
    Log(std::string* o, char n) : out(o), name(n) {}
    void Attach(TKelChart*) override { *out += std::string("attach ") + name + ";"; }
    void Attach(TKelSeries*) override { *out += std::string("attach ") + name + ";"; }
    void Detach() override { *out += std::string("detach ") + name + ";"; }
  };
  // Declared before the chart and so destroyed after it, because the adapters write into this
  // string through a bare pointer.
  std::string log;
  TKelChart k;
  k.SetChartAdapter(std::make_shared<Log>(&log, 'a'));
  k.SetChartAdapter(std::make_shared<Log>(&log, 'b'));
  // Null detaches b and attaches nothing, which is why the log ends with a detach.
  k.SetChartAdapter(nullptr);
  EXPECT_EQ(log, "attach a;detach a;attach b;detach b;");
  log.clear();
  TKelSeries* s = k.AddSeries(stLine);
  s->SetSeriesAdapter(std::make_shared<Log>(&log, 's'));
  s->SetSeriesAdapter(nullptr);
  EXPECT_EQ(log, "attach s;detach s;");
}

TEST(KelChart, PropertiesMapOntoTheChart) {
  TKelChart k;
  k.SetHorzGridLineColor(clRed);
  k.SetVertGridLineStyle(psDash);
  k.SetGradientDirection(kgdRadial);
  k.SetChart3DPercent(30);
  k.SetVisible(false);
  const TChartSettings& s = k.GetChart()->Settings();
  // Horizontal grid lines start at the left axis's ticks and vertical ones at the bottom axis's,
  // so each property lands on the axis it runs across.
  EXPECT_EQ(s.LeftAxis.Grid.Color, clRed);
  EXPECT_EQ(s.BottomAxis.Grid.Style, psDash);
  EXPECT_EQ(s.Gradient.Direction, gdRadial);
  EXPECT_EQ(s.Chart3DPercent, 30);
  EXPECT_FALSE(k.GetVisible());
  k.SetBorderVisible(false);
  EXPECT_FALSE(k.GetChart()->GetDrawFrame());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
