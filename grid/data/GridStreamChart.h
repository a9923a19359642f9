// The grid file's record of a chart placed on a cell ("ChtD"): the chart
// stream, then the same placement tail as an embedded object's record,
// taken from the chart's holder and its chart control.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/data/GridStreamOle.h"

namespace kelbox {

struct TChartChunk : TPlacedTail {
  std::vector<uint8_t> Chart;  // the chart stream
};

// Parses one chunk and checks that its chart loads; raises on damage.
TChartChunk ParseChartChunk(const uint8_t* Data, size_t Size);
// The chunk of chart Index of Grid.
std::vector<uint8_t> ChartChunkOf(const TCustomKelGrid& Grid, Integer Index);
// Places the charts of the chunks on Grid (after its own were cleared).
void TakeChartChunks(TCustomKelGrid& Grid, const std::vector<TCustomKelGrid::TKeptChunk>& Chunks);

}  // namespace kelbox
