#include "grid/data/GridStreamChart.h"

#include <algorithm>

#include "content/chart/KelChart.h"
#include "grid/data/GridStreamFormat.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace placed_chart_chunks {

std::unique_ptr<TMemoryStream> ChartStreamOver(const std::vector<uint8_t>& B) {
  auto m = std::make_unique<TMemoryStream>();
  if (!B.empty()) m->WriteBuffer(B.data(), static_cast<int64_t>(B.size()));
  m->SetPosition(0);
  return m;
}

// True when a component up the grid's owner chain or one of its charts
// already has the name.
bool NameInUse(const TCustomKelGrid& Grid, const String& Name) {
  if (Grid.FindChart(Name) >= 0) return true;
  for (const TComponent* o = &Grid; o; o = o->GetOwner())
    if (o->FindComponent(Name)) return true;
  return false;
}

}  // namespace placed_chart_chunks

TChartChunk ParseChartChunk(const uint8_t* Data, size_t Size) {
  TChartChunk c;
  c.Chart = ParsePlacedChunk(Data, Size, gridstream::ChartTag, u"chart", c);
  // The chart reader passes over a stream that is no chart stream at all;
  // in a grid file's chart record that is damage.
  if (!c.Chart.empty() && (c.Chart.size() < 2 || (c.Chart[0] | c.Chart[1] << 8) != ChartStreamSignature))
    throw EReadError(u"The grid file's chart record holds no chart stream");
  // The chart itself must load: a damaged one refuses the whole file.
  TKelChart probe;
  auto s = placed_chart_chunks::ChartStreamOver(c.Chart);
  probe.LoadFromStream(s.get());
  return c;
}

std::vector<uint8_t> ChartChunkOf(const TCustomKelGrid& Grid, Integer Index) {
  TKelChart* chart = Grid.GetChart(Index);
  TInnerControl* h = Grid.GetChartHolder(Index);
  if (!chart || !h) return {};
  TMemoryStream stream;
  chart->SaveToStream(&stream);
  TPlacedTail t;
  t.FixPosSize = h->GetFixPosSize();
  const TCellAnchor& a = h->GetAnchor();
  t.X = a.X;
  t.Y = a.Y;
  t.Name = StringToAnsi(chart->GetChart()->GetName());
  t.Width = chart->GetWidth();
  t.Height = chart->GetHeight();
  t.Row = a.Row;
  t.Col = a.Col;
  return PlacedChunkOf(gridstream::ChartTag, stream.Memory(), static_cast<size_t>(stream.GetSize()), t);
}

void TakeChartChunks(TCustomKelGrid& Grid, const std::vector<TCustomKelGrid::TKeptChunk>& Chunks) {
  for (const TCustomKelGrid::TKeptChunk& k : Chunks) {
    const TChartChunk c = ParseChartChunk(k.Bytes.data(), k.Bytes.size());
    String name = AnsiToString(c.Name);
    // A name already in use stays with its first holder: the later chart
    // keeps its picture and loses the name.
    if (!name.empty() && placed_chart_chunks::NameInUse(Grid, name)) name.clear();
    TKelChart* chart = Grid.InsertChart(name, c.Row.value_or(-1), c.Col.value_or(-1), c.FixPosSize);
    if (!chart) continue;
    auto s = placed_chart_chunks::ChartStreamOver(c.Chart);
    chart->LoadFromStream(s.get());
    TNewChart* control = chart->GetChart();
    // A size no window can take is brought to the largest a picture may be.
    const TSize size = FitStoredSize(c.Width.value_or(control->GetWidth()), c.Height.value_or(control->GetHeight()));
    control->SetBounds(control->GetLeft(), control->GetTop(), size.cx, size.cy);
    TInnerControl* h = Grid.GetChartHolder(Grid.GetKelChartCount() - 1);
    TCellAnchor a = h->GetAnchor();
    a.X = c.X;
    a.Y = c.Y;
    if (c.Row) a.Row = *c.Row;
    if (c.Col) a.Col = *c.Col;
    h->SetAnchor(a);
    h->SetPosition();
  }
}

}  // namespace kelbox
