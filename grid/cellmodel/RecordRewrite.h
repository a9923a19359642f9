// One change written into the records of many cells (a column's new
// default reaching the cells of the column). A cell with an own record
// takes it directly; the cells that share a record move together to one
// changed copy of it, so that the change does not give each of them a
// record of its own.
#pragma once

#include <utility>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRec.h"

namespace kelbox {

class TRecordRewrite {
 public:
  TRecordRewrite() = default;
  TRecordRewrite(const TRecordRewrite&) = delete;
  TRecordRewrite& operator=(const TRecordRewrite&) = delete;
  // Lets go of the records it holds while it maps them.
  ~TRecordRewrite() {
    for (auto& [from, to] : FMap) {
      from->Release();
      to->Release();
    }
  }

  // Writes Store into Cell's record; a cell without one is left alone.
  template <class Store>
  void Apply(TCellInfo& Cell, Store&& store) {
    TSharedCellRec* shared = Cell.SharedRecord();
    if (shared == nullptr) {
      if (TCellRec* r = Cell.FData()) store(*r);
      return;
    }
    for (const auto& [from, to] : FMap)
      if (from == shared) return Cell.ShareRecord(to);
    // Both ends stay held until the rewrite ends, so that a freed record's
    // address cannot come back as another one's while the map names it.
    TSharedCellRec* changed = TSharedCellRec::Make(shared->Rec);
    store(changed->Rec);
    changed->Hold();
    shared->Hold();
    FMap.emplace_back(shared, changed);
    Cell.ShareRecord(changed);
  }

  // Old and new shared records.
  const std::vector<std::pair<TSharedCellRec*, TSharedCellRec*>>& Map() const { return FMap; }

 private:
  std::vector<std::pair<TSharedCellRec*, TSharedCellRec*>> FMap;
};

}  // namespace kelbox
