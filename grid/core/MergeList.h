// The grid's list of merge origins with a position index beside it, so that
// finding, adding and removing an origin costs the same for ten blocks as
// for a hundred thousand (a sheet's load adds one per block, and every
// freed cell asks whether it was one).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "grid/cellmodel/ObjList.h"

namespace kelbox {

// The list is still an ordinary TObjList to everything that reads it. Its
// order means nothing (no file stores it), so removing an entry moves the
// last one into its place instead of shifting the rest. Invariant: while
// FIndexed equals the count, every entry's first position is in FAt. The
// list can also be changed through the base class (the grid hands it out);
// a count that differs, or a position that no longer holds its entry, makes
// the next look-up index the list anew.
class TMergeList : public TObjList {
 public:
  // The position of Item, -1 when it is not listed.
  int32_t Find(const void* Item);
  // Appends Item unless it is listed already.
  void AddOnce(void* Item);
  // Takes Item out when it is listed; false when it was not.
  bool RemoveFast(const void* Item);
  // Takes the entry at Index out; the last entry takes its place.
  void DeleteFast(int32_t Index);
  void Clear() override;

 private:
  void Reindex();

  std::unordered_map<const void*, int32_t> FAt;
  int32_t FIndexed = -1;
};

// How many list entries and cells the merge routines of this thread have
// visited so far (indexing the list, widening a rectangle over blocks, the
// cross flags): the tests check that this work grows with the number of
// blocks, not with its square.
uint64_t MergeScanSteps();
void CountMergeScanSteps(uint64_t Steps);

}  // namespace kelbox
