// The grid file's records of objects placed on cells: an embedded object
// ("OleD") or a chart ("ChtD"). Both hold the object's own stream, then
// where and how it sits. Read with every length checked against the
// chunk; the placement fields after the name are optional (older writers
// stopped early).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "grid/core/KelGrid.h"

namespace kelbox {

// Where and how a placed object sits: the tail both records share.
struct TPlacedTail {
  bool FixPosSize = false;
  int32_t X = 0, Y = 0;
  AnsiString Name;
  std::optional<int32_t> Width, Height, Row, Col;
};

struct TOleChunk : TPlacedTail {
  std::vector<uint8_t> Object;  // the object stream ("BDOC" ...)
};

// Splits a record of the tag into its object stream and its tail; raises
// EReadError naming What when a length reaches past the chunk.
std::vector<uint8_t> ParsePlacedChunk(const uint8_t* Data, size_t Size, const char (&Tag)[4], const char16_t* What,
                                      TPlacedTail& Tail);
// A record of the tag around the object stream Object.
std::vector<uint8_t> PlacedChunkOf(const char (&Tag)[4], const uint8_t* Object, size_t Size, const TPlacedTail& Tail);

// Parses one chunk and checks that its object loads; raises on damage.
TOleChunk ParseOleChunk(const uint8_t* Data, size_t Size);
// The chunk of a container on Grid.
std::vector<uint8_t> OleChunkOf(TKelOleContainer& Container);
// Places the objects of the chunks on Grid (after its own were cleared).
void TakeOleChunks(TCustomKelGrid& Grid, const std::vector<TCustomKelGrid::TKeptChunk>& Chunks);

}  // namespace kelbox
