// The list of merged blocks: its position index (adding and removing an
// origin), re-applying the blocks after a structure change,
// releasing their marks, merging the selection, and splitting blocks so that
// a deletion of rows or columns removes whole blocks or whole block parts.
#include "grid/core/MergeList.h"

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"

namespace kelbox {

namespace {
thread_local uint64_t tMergeScanSteps = 0;
}  // namespace

uint64_t MergeScanSteps() { return tMergeScanSteps; }
void CountMergeScanSteps(uint64_t Steps) { tMergeScanSteps += Steps; }

void TMergeList::Reindex() {
  FAt.clear();
  const int32_t n = GetCount();
  FAt.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) FAt.emplace(Get(i), i);  // an entry listed twice keeps its first place
  CountMergeScanSteps(static_cast<uint64_t>(n));
  FIndexed = n;
}

int32_t TMergeList::Find(const void* Item) {
  if (FIndexed != GetCount()) Reindex();
  auto it = FAt.find(Item);
  if (it != FAt.end() && it->second < GetCount() && Get(it->second) == Item) return it->second;
  // An entry listed twice (only a change through the base class can do
  // that) leaves the index shorter than the list: look it up the slow way.
  const bool complete = FAt.size() == static_cast<size_t>(GetCount());
  if (it == FAt.end()) return complete ? -1 : IndexOf(Item);
  // The list was changed behind the index without changing its length.
  Reindex();
  it = FAt.find(Item);
  return it != FAt.end() ? it->second : IndexOf(Item);
}

void TMergeList::AddOnce(void* Item) {
  if (Find(Item) >= 0) return;
  FAt[Item] = Add(Item);
  FIndexed = GetCount();
}

bool TMergeList::RemoveFast(const void* Item) {
  const int32_t at = Find(Item);
  if (at < 0) return false;
  DeleteFast(at);
  return true;
}

void TMergeList::DeleteFast(int32_t Index) {
  if (FIndexed != GetCount()) Reindex();
  void* gone = Get(Index);
  const int32_t last = GetCount() - 1;
  if (Index != last) {
    void* moved = Get(last);
    Put(Index, moved);
    FAt[moved] = Index;
  }
  Delete(last);
  FAt.erase(gone);
  FIndexed = GetCount();
}

void TMergeList::Clear() {
  TObjList::Clear();
  FAt.clear();
  FIndexed = 0;
}

void TCustomKelGrid::AddMergeCell(TCellInfo* Cell) {
  if (auto* list = dynamic_cast<TMergeList*>(FSheet.MergeCells())) {
    list->AddOnce(Cell);
  } else if (FSheet.MergeCells()->IndexOf(Cell) < 0) {
    FSheet.MergeCells()->Add(Cell);
  }
}

void TCustomKelGrid::DeleteMergeCell(TCellInfo* Cell) {
  if (!FSheet.MergeCells()) return;
  if (auto* list = dynamic_cast<TMergeList*>(FSheet.MergeCells())) {
    list->RemoveFast(Cell);
    return;
  }
  const Integer at = FSheet.MergeCells()->IndexOf(Cell);
  if (at >= 0) FSheet.MergeCells()->Delete(at);
}

void TCustomKelGrid::CalMergeCell() {
  for (Integer i = FSheet.MergeCells()->GetCount() - 1; i >= 0; --i) {
    if (i >= FSheet.MergeCells()->GetCount()) continue;  // re-applying may drop entries
    auto* cell = static_cast<TCellInfo*>(FSheet.MergeCells()->Get(i));
    const Integer rows = cell->GetRows();
    const Integer cols = cell->GetCols();
    if (rows <= 1 && cols <= 1) {
      // The last entry, already re-applied, takes this place.
      if (auto* list = dynamic_cast<TMergeList*>(FSheet.MergeCells())) list->DeleteFast(i);
      else FSheet.MergeCells()->Delete(i);
      continue;
    }
    cell->SetCols(cols);
    cell->SetRows(rows);
  }
}

void TCustomKelGrid::RestoreDraw() {
  for (Integer i = FSheet.MergeCells()->GetCount() - 1; i >= 0; --i)
    static_cast<TCellInfo*>(FSheet.MergeCells()->Get(i))->RestoreNeedDraw();
}

void TCustomKelGrid::MergeSelection() {
  if (FView.MultiSelBegin().Row == -1 || FView.MultiSelBegin().Col == -1 || FView.MultiSelEnd().Row == -1 ||
      FView.MultiSelEnd().Col == -1)
    return;
  MergeCells(FView.MultiSelBegin().Row, FView.MultiSelBegin().Col, FView.MultiSelEnd().Row, FView.MultiSelEnd().Col);
}

namespace {

// Makes (Row, Col) the origin of a Rows x Cols block cut off another block:
// its own marks are cleared, it joins the list when larger than one cell,
// and every other cell of the part names it as origin.
void MakeOrigin(TCustomKelGrid& g, Integer Row, Integer Col, Integer Rows, Integer Cols) {
  TCellInfo* origin = EnsureCellAt(g, Row, Col);
  if (origin == nullptr) return;
  origin->CheckNil();
  TCellRec* r = origin->FData();
  r->FRows = static_cast<uint32_t>(Rows);
  r->FCols = static_cast<uint32_t>(Cols);
  r->SetFlag(cfNeedDraw, true);
  r->FMergeRow = -1;
  r->FMergeCol = -1;
  if (Rows * Cols > 1) g.AddMergeCell(origin);
  for (Integer i = 0; i < Rows; ++i) {
    for (Integer j = 0; j < Cols; ++j) {
      if (i == 0 && j == 0) continue;
      TCellInfo* cell = EnsureCellAt(g, Row + i, Col + j);
      if (cell == nullptr) continue;
      cell->CheckNil();
      TCellRec* c = cell->FData();
      c->SetFlag(cfNeedDraw, false);
      c->FMergeRow = Row;
      c->FMergeCol = Col;
      c->FRows = c->FCols = 1;
    }
  }
}

// Splits the blocks for the deletion of Count rows (Vertical) or columns from
// First on. Along the direction a block starts at P with extent W.
void SplitForDeletion(TCustomKelGrid& g, Integer First, Integer Count, bool Vertical) {
  if (Count <= 0) return;
  const int64_t end64 = static_cast<int64_t>(First) + Count;  // first index after the range
  const Integer total = Vertical ? g.GetRows() : g.GetCols();
  const Integer E = end64 > total ? total : static_cast<Integer>(end64);
  if (First < 0 || E <= First) return;
  Count = E - First;
  for (Integer i = g.GetMergeCells()->GetCount() - 1; i >= 0; --i) {
    auto* cell = static_cast<TCellInfo*>(g.GetMergeCells()->Get(i));
    const Integer W = Vertical ? cell->GetRows() : cell->GetCols();
    if (W < 2) continue;
    const Integer P = Vertical ? cell->GetRow() : cell->GetCol();
    const Integer other = Vertical ? cell->GetCols() : cell->GetRows();
    const bool containsFirst = P <= First && First <= P + W - 1;
    // A block that does not contain the first deleted index and starts after
    // the range or ends before its end needs no work.
    if (!containsFirst && (P > E - 1 || P + W < E)) continue;
    Integer keep, cutAt, cutExtent;
    if (P >= First) {
      // Starts inside the range and reaches beyond it: the part from E on
      // becomes a block of its own; the old origin keeps the deleted part.
      if (E >= total || P + W - 1 < E) continue;
      keep = E - P;
      cutAt = E;
      cutExtent = P + W - E;
    } else {
      // Starts before the range: the old origin keeps what survives, the
      // part inside the range goes with the deletion.
      keep = P + W < E ? First - P : W - Count;
      cutAt = First;
      cutExtent = W - keep;
    }
    TCellRec* r = cell->FData();
    if (Vertical) {
      r->FRows = static_cast<uint32_t>(keep);
      MakeOrigin(g, cutAt, cell->GetCol(), cutExtent, other);
    } else {
      r->FCols = static_cast<uint32_t>(keep);
      MakeOrigin(g, cell->GetRow(), cutAt, other, cutExtent);
    }
  }
}

}  // namespace

void TCustomKelGrid::DelColOfMergeCell(Integer ACol, Integer ACount) { SplitForDeletion(*this, ACol, ACount, false); }
void TCustomKelGrid::DelRowOfMergeCell(Integer ARow, Integer ACount) { SplitForDeletion(*this, ARow, ACount, true); }

}  // namespace kelbox
