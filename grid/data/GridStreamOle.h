// The grid file's record of an embedded object placed on a cell ("OleD"):
// the object stream, then where and how it sits. Read with every length
// checked against the chunk; the placement fields after the name are
// optional (older writers stopped early).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/core/KelGrid.h"

namespace kelbox {

struct TOleChunk {
  std::vector<uint8_t> Object;  // the object stream ("BDOC" ...)
  bool FixPosSize = false;
  int32_t X = 0, Y = 0;
  AnsiString Name;
  std::optional<int32_t> Width, Height, Row, Col;
};

// Parses one chunk and checks that its object loads; raises on damage.
TOleChunk ParseOleChunk(const uint8_t* Data, size_t Size);
// The chunk of a container on Grid.
std::vector<uint8_t> OleChunkOf(TKelOleContainer& Container);
// Places the objects of the chunks on Grid (after its own were cleared).
void TakeOleChunks(TCustomKelGrid& Grid, const std::vector<TCustomKelGrid::TKeptChunk>& Chunks);

}  // namespace kelbox
