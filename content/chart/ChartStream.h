// The chart stream: a chart's settings, series and points in one binary
// stream (the form a grid file keeps its charts in).
//
// Layout: u16 $3060, u16 $0120; int32 length and the chart record; int32
// series count; each series as int32 length and its record; then, stream
// to its end, the points of each series (flags, count, points). All numbers
// are little-endian; texts are UTF-16LE with a byte count in front.
//
// Reading is bounds-checked and all or nothing: a stream whose blocks or
// counts reach past its end, or whose text has an odd byte count, raises
// EReadError and leaves the chart as it was. Fields missing at the end of a
// chart or series block keep the values they had; point counts and text
// lengths are capped by the bytes that are there; a series of an unknown
// kind is skipped with its points.
#pragma once

#include "platform/rtl/Export.h"

#include "content/chart/Chart.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

constexpr uint16_t ChartStreamSignature = 0x3060;
constexpr uint16_t ChartStreamVersion = 0x0120;

// Point flags of the stream's point data.
enum : uint8_t { cpfXValues = 1, cpfColors = 2, cpfLabels = 4, cpfMarkPositions = 8 };

KELBOX_API void SaveTeeChartToStream(TCustomChart* Chart, TStream* Stream);
KELBOX_API void LoadTeeChartFromStream(TCustomChart* Chart, TStream* Stream);
KELBOX_API void SaveTeeChartToFile(TCustomChart* Chart, const String& FileName);
KELBOX_API void LoadTeeChartFromFile(TCustomChart* Chart, const String& FileName);

}  // namespace kelbox
