// The positions of an imported area, visited in row order: the file's
// records come in that order, and the positions between two of them are
// visited as empty ones, so that every position is seen once.
#pragma once

#include <cstdint>

namespace kelbox {

class TImportPositions {
 public:
  // Counts the position reached last (Visited), then visits each position
  // before Pos not reached yet as an empty one (Empty, then Visited).
  // True when Pos itself is new: it is counted at the next call. A
  // position at or before one reached already (a record out of order or
  // repeated) visits nothing.
  template <class TEmpty, class TVisited>
  bool Reach(int64_t Pos, TEmpty&& Empty, TVisited&& Visited) {
    if (FPending) {
      FPending = false;
      Visited(FNext - 1);
    }
    if (Pos < FNext) return false;
    for (; FNext < Pos; ++FNext) {
      Empty(FNext);
      Visited(FNext);
    }
    FNext = Pos + 1;
    FPending = true;
    return true;
  }

 private:
  int64_t FNext = 0;
  bool FPending = false;
};

}  // namespace kelbox
