// The chart stream against its layout: a stream with every record kind
// read and written back byte for byte, the writer's point data, and damaged
// streams refused with the chart left as it was.
#include <gtest/gtest.h>

#include "ChartBytes.h"

#include <cerrno>

#include "platform/rtl/AtomicSave.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Header, a NewChart record, a horizontal bar with X values, colours and
// labels, an arrow and a Gantt series (further value lists), then points.
std::string EveryRecord() {
  Bytes b = Header();
  b.block(ChartRecord()).i32(3);
  b.block(SeriesRecord(stHorzBar, u"Horizontal", 0x0000FF));
  b.block(SeriesRecord(stArrows, u"Arrows", 0x00FF00));
  b.block(SeriesRecord(stGantt, u"Plan", 0xFF0000));
  // horizontal bar: its values lie on X (the stored V), Y is the stored X
  b.u8(cpfXValues | cpfColors | cpfLabels).i32(2);
  b.dbl(5).dbl(40).i32(0x123456).label(u"one");
  b.dbl(7).dbl(-2.5).i32(0x20000000).label(u"");
  // arrow: X = index, V, label, then end X and end Y
  b.u8(cpfLabels).i32(1).dbl(3).label(u"up").dbl(4).dbl(9);
  // Gantt: X is its start, then the end value
  b.u8(cpfXValues | cpfLabels).i32(1).dbl(10).dbl(2).label(u"task").dbl(20);
  return b.s;
}

TEST(ChartStream, EveryRecordKindReadsIntoItsSettingsAndWritesBackByteForByte) {
  const std::string bytes = EveryRecord();
  TNewChart chart(nullptr);
  chart.SetDrawFrame(false);
  Load(&chart, bytes);
  const TChartSettings& s = chart.Settings();
  EXPECT_EQ(chart.GetColor(), 0x00E0F0);
  EXPECT_EQ(chart.GetWidth(), 321);
  EXPECT_EQ(chart.GetHeight(), 123);
  EXPECT_EQ(chart.GetCursor(), -2);  // the byte is signed
  EXPECT_EQ(chart.GetHint(), u"hint");
  EXPECT_TRUE(chart.GetShowHint());
  EXPECT_TRUE(chart.GetDrawFrame());
  EXPECT_FALSE(s.View3D);
  EXPECT_EQ(s.Title.Text, u"Sales\r\n2026");
  EXPECT_EQ(s.Foot.BrushColor, 0xEEEEEE);
  EXPECT_EQ(s.PanelOption, 7);
  EXPECT_EQ(s.BottomAxis.LabelsAngle, 1);
  EXPECT_EQ(s.DepthAxis.LabelsAngle, 2);
  EXPECT_EQ(s.LeftAxis.TitleCaption, u"Axis3");
  EXPECT_EQ(s.RightAxis.LabelsAngle, 4);
  EXPECT_EQ(s.TopAxis.TitleCaption, u"Axis5");
  EXPECT_EQ(s.BottomWall.Size, 2);
  EXPECT_EQ(s.LeftWall.Size, 3);
  EXPECT_EQ(s.Gradient.Direction, gdLeftRight);
  EXPECT_EQ(s.Legend.ShadowSize, 7);
  EXPECT_EQ(s.Legend.Alignment, laRight);
  EXPECT_EQ((std::array<int32_t, 4>{12, 14, 13, 11}), s.Margins);  // left, top, right, bottom
  EXPECT_EQ(s.View3DOptions.Zoom, 99);

  ASSERT_EQ(chart.SeriesCount(), 3);
  TChartSeries* h = chart.Series(0);
  EXPECT_EQ(h->GetSeriesKind(), stHorzBar);
  EXPECT_EQ(h->GetTitle(), u"Horizontal");
  EXPECT_EQ(h->Settings().Setting, -1);
  EXPECT_EQ(h->Settings().Option, 5);
  ASSERT_EQ(h->Count(), 2);
  EXPECT_EQ(h->GetXValues()->Value(0), 40);
  EXPECT_EQ(h->GetYValues()->Value(0), 5);
  EXPECT_EQ(h->GetXValues()->Value(1), -2.5);
  EXPECT_EQ(h->GetPointColor(0), 0x123456);
  EXPECT_EQ(h->GetPointColor(1), clTeeColor);
  EXPECT_EQ(h->GetLabel(0), u"one");
  auto* arrow = dynamic_cast<TArrowSeries*>(chart.Series(1));
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->GetXValues()->Value(0), 0);
  EXPECT_EQ(arrow->GetYValues()->Value(0), 3);
  EXPECT_EQ(arrow->GetEndXValues()->Value(0), 4);
  EXPECT_EQ(arrow->GetEndYValues()->Value(0), 9);
  auto* gantt = dynamic_cast<TGanttSeries*>(chart.Series(2));
  ASSERT_NE(gantt, nullptr);
  EXPECT_EQ(gantt->GetXValues()->Value(0), 10);
  EXPECT_EQ(gantt->GetEndValues()->Value(0), 20);

  EXPECT_EQ(Save(&chart), bytes);
}

// The point data: the stream's last section, after the header, the blocks and the count.
std::string PointData(const std::string& stream) {
  size_t at = 4;
  auto i32 = [&] {
    int32_t v;
    std::memcpy(&v, stream.data() + at, 4);
    at += 4;
    return v;
  };
  at += static_cast<size_t>(i32());
  const int32_t n = i32();
  for (int32_t i = 0; i < n; ++i) at += static_cast<size_t>(i32());
  return stream.substr(at);
}

TEST(ChartStream, WriterKeepsXValuesColoursOfAllPointsAndCutsLongLabels) {
  TChart chart(nullptr);
  auto* bar = chart.AddSeries(std::make_unique<TBarSeries>());
  bar->SetSeriesColor(clRed);
  bar->Add(10, u"a");
  bar->Add(20, u"b", clRed);  // the series colour is no colour of its own
  bar->AddXY(5, 30);
  auto* line = chart.AddSeries(std::make_unique<TLineSeries>());
  line->SetSeriesColor(clRed);
  for (int i = 0; i < 10005; ++i) line->Add(i, {}, i == 10003 ? clBlue : clTeeColor);
  auto* pie = chart.AddSeries(std::make_unique<TPieSeries>());
  pie->Add(1, std::u16string(130, u'x'));
  // the cut falls inside a character of two code units: the whole character goes
  pie->Add(2, std::u16string(126, u'x') + u"\U0001F600yy");

  Bytes expected;
  expected.u8(cpfXValues | cpfLabels).i32(3);
  expected.dbl(0).dbl(10).label(u"a").dbl(1).dbl(20).label(u"b").dbl(5).dbl(30).label(u"");
  expected.u8(cpfColors | cpfLabels).i32(10005);
  for (int i = 0; i < 10005; ++i) expected.dbl(i).i32(i == 10003 ? clBlue : clTeeColor).label(u"");
  expected.u8(cpfLabels).i32(2).dbl(1).label(std::u16string(127, u'x')).dbl(2).label(std::u16string(126, u'x'));
  const std::string saved = Save(&chart);
  EXPECT_EQ(PointData(saved), expected.s);

  TChart back(nullptr);
  Load(&back, saved);
  ASSERT_EQ(back.SeriesCount(), 3);
  EXPECT_EQ(back.Series(0)->GetXValues()->Value(2), 5);
  EXPECT_EQ(back.Series(1)->GetPointColor(10003), clBlue);
  EXPECT_EQ(back.Series(2)->GetLabel(0), std::u16string(127, u'x'));
  EXPECT_EQ(back.Series(2)->GetLabel(1), std::u16string(126, u'x'));
  EXPECT_EQ(Save(&back), saved);
}

TEST(ChartStream, ChartWithoutSeriesEndsAfterItsCount) {
  TChart chart(nullptr);
  const std::string saved = Save(&chart);
  int32_t len;
  std::memcpy(&len, saved.data() + 4, 4);
  ASSERT_EQ(saved.size(), 4u + 4u + static_cast<size_t>(len) + 4u);
  EXPECT_EQ(saved.substr(saved.size() - 4), std::string(4, '\0'));
  EXPECT_EQ(saved.substr(0, 4), Header().s);
  // an old chart writes its tag and no frame flag
  EXPECT_NE(saved.find("OldChart"), std::string::npos);
}

TEST(ChartStream, ReaderKeepsWhatAStreamDoesNotSay) {
  // an old chart record: no frame flag, the axis begins right after the tag
  {
    TNewChart chart(nullptr);
    chart.SetDrawFrame(false);
    Load(&chart, Header().block(ChartRecord("OldChart")).i32(0).s);
    EXPECT_FALSE(chart.GetDrawFrame());
    EXPECT_EQ(chart.Settings().BottomAxis.LabelsAngle, 1);
    EXPECT_EQ(chart.Settings().View3DOptions.Zoom, 99);
  }
  // a short chart block sets what it has; the rest keeps its values
  {
    TChart chart(nullptr);
    chart.Settings().Legend.ShadowSize = 9;
    Load(&chart, Header().block(Bytes{}.i32(0x0000FF).u8(1).u8(1)).i32(0).s);
    EXPECT_EQ(chart.GetColor(), clRed);
    EXPECT_EQ(chart.Settings().Legend.ShadowSize, 9);
  }
  // empty, foreign and header-only streams leave the chart alone
  for (const std::string& s : {std::string(), Bytes{}.u16(0x1234).u16(0x0120).s}) {
    TChart chart(nullptr);
    chart.AddSeries(std::make_unique<TLineSeries>());
    Load(&chart, s);
    EXPECT_EQ(chart.SeriesCount(), 1);
  }
  // an unknown kind is skipped with its points; the next series gets its own
  {
    TChart chart(nullptr);
    Bytes b = Header();
    b.block(ChartRecord()).i32(2).block(SeriesRecord(42, u"future", 0)).block(SeriesRecord(stLine, u"line", 0));
    b.u8(cpfLabels).i32(1).dbl(99).label(u"lost");
    b.u8(cpfLabels).i32(2).dbl(1).label(u"p").dbl(2).label(u"q");
    Load(&chart, b.s);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0)->GetTitle(), u"line");
    ASSERT_EQ(chart.Series(0)->Count(), 2);
    EXPECT_EQ(chart.Series(0)->GetLabel(1), u"q");
  }
  // a count beyond the bytes is cut to the points there; a stream that ends
  // after the series blocks gives series without points
  {
    TChart chart(nullptr);
    Bytes b = Header();
    b.block(ChartRecord()).i32(2).block(SeriesRecord(stVertBar, u"a", 0)).block(SeriesRecord(stVertBar, u"b", 0));
    b.u8(0).i32(1000000).dbl(1).dbl(2);
    Load(&chart, b.s);
    ASSERT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.Series(0)->Count(), 2);
    EXPECT_EQ(chart.Series(1)->Count(), 0);
  }
  // stored mark positions are kept with their points
  {
    TChart chart(nullptr);
    Bytes b = Header();
    b.block(ChartRecord()).i32(1).block(SeriesRecord(stPoint, u"p", 0));
    b.u8(cpfMarkPositions).i32(1).dbl(4).i32(1).i32(2).i32(3).i32(4).u8(1).i32(10).i32(5).i32(6).i32(20);
    Load(&chart, b.s);
    ASSERT_EQ(chart.Series(0)->MarkPositions().size(), 1u);
    const TSeriesMarkPosition& m = chart.Series(0)->MarkPositions()[0];
    EXPECT_EQ(m.ArrowTo.X, 3);
    EXPECT_TRUE(m.Custom);
    EXPECT_EQ(m.LeftTop.Y, 6);
    EXPECT_EQ(m.Width, 20);
  }
}

TEST(ChartStream, DamagedStreamsRaiseAndLeaveTheChartAsItWas) {
  const std::string good = EveryRecord();
  const Bytes rec = ChartRecord();
  const Bytes line = SeriesRecord(stLine, u"l", 0);
  Bytes oddText = rec;
  oddText.s.replace(oddText.s.find(std::string("\x16\0\0\0", 4)), 4, std::string("\x15\0\0\0", 4));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"header cut", Bytes{}.u16(0x3060).u8(1).s},
      {"chart block past the end", Header().i32(100000).raw(rec.s).s},
      {"negative series count", Header().block(rec).i32(-1).s},
      {"series count past the end", Header().block(rec).i32(1000).s},
      {"series block past the end", Header().block(rec).i32(1).i32(5000).raw(line.s).s},
      {"odd text", Header().block(oddText).i32(0).s},
      {"odd label", Header().block(rec).i32(1).block(line).u8(cpfLabels).i32(1).dbl(1).u8(3).u16(65).s},
      {"negative point count", Header().block(rec).i32(1).block(line).u8(0).i32(-4).s},
      {"point cut short", Header().block(rec).i32(1).block(line).u8(cpfLabels).i32(2).dbl(1).label(u"abcdef").i32(0).s},
      {"point flags without count", Header().block(rec).i32(1).block(line).u8(0).u8(1).s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TNewChart chart(nullptr);
    Load(&chart, good);
    TMemoryStream m;
    m.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    m.SetPosition(0);
    EXPECT_THROW(LoadTeeChartFromStream(&chart, &m), EReadError);
    EXPECT_EQ(m.GetPosition(), 0);
    EXPECT_EQ(Save(&chart), good);
  }
}

TEST(ChartStream, FilesRoundTrip) {
  TNewChart chart(nullptr);
  Load(&chart, EveryRecord());
  const std::string path = ::testing::TempDir() + "chart.tee";
  const String name(path.begin(), path.end());
  SaveTeeChartToFile(&chart, name);
  TNewChart back(nullptr);
  LoadTeeChartFromFile(&back, name);
  EXPECT_EQ(Save(&back), EveryRecord());
  EXPECT_THROW(LoadTeeChartFromFile(&back, name + u".missing"), EFOpenError);
  // A save that fails on the way leaves the file it was to replace whole.
  TNewChart other(nullptr);
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  EXPECT_THROW(SaveTeeChartToFile(&other, name), EWriteError);
  SetAtomicSaveFault(TSaveStep::Write, 0);
  TNewChart again(nullptr);
  LoadTeeChartFromFile(&again, name);
  EXPECT_EQ(Save(&again), EveryRecord());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
