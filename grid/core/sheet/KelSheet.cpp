// The sheet's structure members: each changes the slots, the row records,
// the column objects and the custom-row marks together.
#include "grid/core/sheet/KelSheet.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/core/MergeList.h"

namespace kelbox {

// Keeps a sheet's cells as one flat list of slots, row after row, so the cell at row r and column
// c sits at r * FCols + c and an empty position is a null slot. Row records, column objects and
// optional custom-row marks run beside it and must keep the same counts. Inserting and deleting
// moves slot pointers in place, and because each cell also stores its own row and column,
// ShiftCells renumbers them in the same operation. Swap exchanges whole sheets, and
// CheckInvariants tests that all these parts still agree.
TKelSheet::TKelSheet()
    : FCellList(std::make_unique<TCellList>()),
      FColumns(std::make_unique<TObjList>()),
      FMergeCells(std::make_unique<TMergeList>()),
      FNameList(std::make_unique<TNameList>(100, HashKey, DisposeNameData)),
      FColumnNameList(std::make_unique<TNameList>(100, HashKey, DisposeNameData)) {}

TKelSheet::~TKelSheet() {
  // Cells and columns take their names out of the tables as they go, so
  // they go first.
  Reset();
}

// The marks are allocated at the first mark, so an empty vector means that no row is custom. A row
// outside the sheet is ignored.
void TKelSheet::MarkCustomRow(Integer Row) {
  if (Row < 0 || Row >= FRows) return;
  if (FCustomRows.empty()) FCustomRows.assign(static_cast<size_t>(FRows), 0);
  FCustomRows[static_cast<size_t>(Row)] = 1;
}

void TKelSheet::ClearCustomRows() { FCustomRows.clear(); }

// Sets only the length of the slot list; the callers update FRows and FCols and move the pointers.
// Beyond the capacity it grows by at least a quarter, which keeps repeated small inserts from
// reallocating each time: a capacity of 1000 asked for 1001 becomes 1250. The result is capped at
// MaxObjListSize - 1.
void TKelSheet::ResizeSlots(int64_t Count) {
  TCellList& list = *FCellList;
  if (Count > list.GetCapacity()) {
    const int64_t grown = static_cast<int64_t>(list.GetCapacity()) + list.GetCapacity() / 4;
    const int64_t wanted = std::min<int64_t>(std::max<int64_t>(Count, grown), MaxObjListSize - 1);
    list.SetCapacity(static_cast<Integer>(wanted));
  }
  list.SetCount(static_cast<Integer>(Count));
}

void TKelSheet::FreeCells() {
  // No block survives its cells; emptying the list first also spares each
  // cell's destructor a search of it.
  FMergeCells->Clear();
  void** slots = FCellList->GetList();
  for (Integer i = FCellList->GetCount() - 1; i >= 0; --i) {
    auto* cell = static_cast<TCellInfo*>(slots[i]);
    if (cell == nullptr) continue;
    // A cell's destructor may look the sheet up: its slot is empty first.
    slots[i] = nullptr;
    delete cell;
  }
}

// An index outside the list or an empty slot is ignored. The list keeps its length, so the callers
// close the gap themselves.
void TKelSheet::FreeCell(Integer Index) {
  if (Index < 0 || Index >= FCellList->GetCount()) return;
  auto* cell = static_cast<TCellInfo*>(FCellList->GetList()[Index]);
  if (cell == nullptr) return;
  FCellList->GetList()[Index] = nullptr;
  delete cell;
}

void TKelSheet::FreeColumns() {
  for (Integer i = 0; i < FColumns->GetCount(); ++i) delete static_cast<TKelColumn*>(FColumns->Get(i));
  FColumns->Clear();
}

// Drops every cell even when the row count stays the same; the columns survive. Model is copied as
// it is into each record, TotalHeight included, so no running totals are built here.
void TKelSheet::ResetRows(Integer Rows, const TRowInfo& Model) {
  FreeCells();
  FRows = std::max<Integer>(Rows, 0);
  FRowHeights.assign(static_cast<size_t>(FRows), Model);
  FCustomRows.clear();
  // Widened before multiplying, so the product cannot overflow 32 bits.
  ResizeSlots(int64_t{FRows} * FCols);
}

// The counterpart for columns: cells and column objects are made anew, while row records and
// custom marks stay. Make is called in rising order, with FCols already at its new value.
void TKelSheet::ResetCols(Integer Cols, const TColumnMaker& Make) {
  FreeCells();
  FreeColumns();
  FCols = std::max<Integer>(Cols, 0);
  for (Integer i = 0; i < FCols; ++i) FColumns->Add(Make(i));
  ResizeSlots(int64_t{FRows} * FCols);
}

// Leaves a sheet of no rows and no columns that can be filled again; the name tables are kept as
// objects.
void TKelSheet::Reset() {
  FreeCells();
  FreeColumns();
  FRows = FCols = 0;
  FRowHeights.clear();
  FCustomRows.clear();
  FCellList->Clear();
  FCrossFixRow = FCrossFixCol = false;
}

// New rows lie at the end of the slot list, so no existing cell moves. The records are taken as
// given, so their TotalHeight must already continue the sheet's running total.
void TKelSheet::AppendRows(std::span<const TRowInfo> Records) {
  if (Records.empty()) return;
  ResizeSlots((static_cast<int64_t>(FRows) + static_cast<int64_t>(Records.size())) * FCols);
  FRowHeights.insert(FRowHeights.end(), Records.begin(), Records.end());
  FRows = static_cast<Integer>(FRowHeights.size());
  // Marks are extended only if they exist, since an empty vector already stands for unmarked rows.
  if (!FCustomRows.empty()) FCustomRows.resize(FRowHeights.size(), 0);
}

// With two rows growing from two to three columns, row 1 moves from slots 2 and 3 to 3 and 4, and
// then slots 5 and 2 are emptied as the new ends of rows 1 and 0.
void TKelSheet::AppendCols(Integer Count, const TColumnMaker& Make) {
  if (Count < 1) return;
  const Integer oldCols = FCols;
  const Integer newCols = FCols + Count;
  // Each row gets Count empty slots at its end; moving from the bottom row
  // up never overwrites a slot that is still to be moved.
  ResizeSlots(int64_t{FRows} * newCols);
  // Fetched after ResizeSlots, which may have moved the list to a new block.
  void** list = FCellList->GetList();
  for (Integer r = FRows - 1; r >= 0; --r) {
    std::memmove(list + static_cast<size_t>(r) * newCols, list + static_cast<size_t>(r) * oldCols,
                 static_cast<size_t>(oldCols) * sizeof(void*));
    // These slots may still hold pointers that were just moved; left there, one cell would sit in
    // two slots.
    std::memset(list + static_cast<size_t>(r) * newCols + oldCols, 0, static_cast<size_t>(Count) * sizeof(void*));
  }
  FCols = newCols;
  for (Integer i = oldCols; i < newCols; ++i) FColumns->Add(Make(i));
}

// Changes only the numbers stored in the cells, not their slots. From and To are slot indices, To
// excluded, so they must fit the layout at the moment of the call: inserts call it before the
// move, deletes after it. FromCol matters only for columns.
void TKelSheet::ShiftCells(Integer From, Integer To, Integer Delta, bool Vertical, Integer FromCol) {
  void** list = FCellList->GetList();
  for (Integer i = From; i < To; ++i) {
    auto* cell = static_cast<TCellInfo*>(list[i]);
    if (cell == nullptr) continue;
    if (Vertical) cell->SetRow(cell->GetRow() + Delta);
    else if (cell->GetCol() >= FromCol) cell->SetCol(cell->GetCol() + Delta);
  }
}

// At is clamped, so a value past the end appends.
void TKelSheet::InsertRows(Integer At, Integer Count, const TRowInfo& Fresh) {
  if (Count < 1) return;
  At = std::clamp<Integer>(At, 0, FRows);
  const Integer oldRows = FRows;
  const Integer tail = (oldRows - At) * FCols;
  ShiftCells(At * FCols, oldRows * FCols, Count, true);
  ResizeSlots((static_cast<int64_t>(oldRows) + Count) * FCols);
  void** list = FCellList->GetList();
  if (tail > 0) {
    std::memmove(list + static_cast<size_t>(At + Count) * FCols, list + static_cast<size_t>(At) * FCols,
                 static_cast<size_t>(tail) * sizeof(void*));
    std::memset(list + static_cast<size_t>(At) * FCols, 0, static_cast<size_t>(Count) * FCols * sizeof(void*));
  }
  // TotalHeight is the running sum down to and including a row. With three rows of 20 (20, 40,
  // 60), inserting two of 10 at row 1 raises the later rows to 60 and 80 and gives the new ones 30
  // and 40.
  const Integer grow = Count * Fresh.Height;
  for (Integer i = At; i < oldRows; ++i) FRowHeights[static_cast<size_t>(i)].TotalHeight += grow;
  FRowHeights.insert(FRowHeights.begin() + At, static_cast<size_t>(Count), Fresh);
  Integer total = At == 0 ? 0 : FRowHeights[static_cast<size_t>(At) - 1].TotalHeight;
  for (Integer i = At; i < At + Count; ++i) {
    total += Fresh.Height;
    FRowHeights[static_cast<size_t>(i)].TotalHeight = total;
  }
  if (!FCustomRows.empty()) FCustomRows.insert(FCustomRows.begin() + At, static_cast<size_t>(Count), 0);
  FRows += Count;
}

void TKelSheet::InsertCols(Integer At, Integer Count, const TColumnMaker& Make) {
  if (Count < 1) return;
  At = std::clamp<Integer>(At, 0, FCols);
  const Integer oldCols = FCols;
  const Integer newCols = FCols + Count;
  ShiftCells(0, FCellList->GetCount(), Count, false, At);
  // Re-lay every row from the bottom up: the part right of At moves by
  // Count, the rows themselves by their row number times Count.
  ResizeSlots(int64_t{FRows} * newCols);
  void** list = FCellList->GetList();
  for (Integer r = FRows - 1; r >= 0; --r) {
    void** from = list + static_cast<size_t>(r) * oldCols;
    void** to = list + static_cast<size_t>(r) * newCols;
    // The right part must go first, because the left part's target can overlap it. Inserting one
    // column at 1 into two rows of three moves row 1's slots 4 and 5 to 6 and 7, then slot 3 to 4,
    // and empties slot 5.
    std::memmove(to + At + Count, from + At, static_cast<size_t>(oldCols - At) * sizeof(void*));
    std::memmove(to, from, static_cast<size_t>(At) * sizeof(void*));
    std::memset(to + At, 0, static_cast<size_t>(Count) * sizeof(void*));
  }
  FCols = newCols;
  for (Integer i = 0; i < Count; ++i) FColumns->Insert(At + i, Make(At + i));
  // Only the columns pushed right are renumbered; Make has to give the new ones their index, as
  // CheckInvariants demands.
  for (Integer i = At + Count; i < FCols; ++i) Column(i)->FIndex = i;
}

// The row's cells are deleted while their slots are still in place; only then is the gap closed.
void TKelSheet::DeleteRow(Integer At) {
  if (At < 0 || At >= FRows) return;
  for (Integer c = 0; c < FCols; ++c) FreeCell(At * FCols + c);
  void** list = FCellList->GetList();
  const Integer after = (FRows - At - 1) * FCols;
  if (after > 0)
    std::memmove(list + static_cast<size_t>(At) * FCols, list + static_cast<size_t>(At + 1) * FCols,
                 static_cast<size_t>(after) * sizeof(void*));
  // Cuts off the last row's slots, whose pointers now also sit one row higher.
  FCellList->SetCount((FRows - 1) * FCols);
  // The slots have moved already, so the first row to renumber starts at At itself.
  ShiftCells(At * FCols, FCellList->GetCount(), -1, true);
  // Read before the record is erased, since every later running total drops by it.
  const Integer removed = FRowHeights[static_cast<size_t>(At)].Height;
  FRowHeights.erase(FRowHeights.begin() + At);
  for (size_t i = static_cast<size_t>(At); i < FRowHeights.size(); ++i) FRowHeights[i].TotalHeight -= removed;
  // The size test also covers an empty vector, where there is no mark to remove.
  if (At < static_cast<Integer>(FCustomRows.size())) FCustomRows.erase(FCustomRows.begin() + At);
  --FRows;
}

void TKelSheet::DeleteCol(Integer At) {
  if (At < 0 || At >= FCols) return;
  const Integer oldCols = FCols;
  const Integer newCols = FCols - 1;
  for (Integer r = 0; r < FRows; ++r) FreeCell(r * oldCols + At);
  // Re-lay from the top: every row moves left by its row number, and the
  // part right of At by one more.
  void** list = FCellList->GetList();
  // Rows move towards the front, so going from the top never overwrites one still to be moved, and
  // within a row the left part goes first. Deleting column 1 of two rows of three moves slot 2 to
  // 1, then 3 to 2 and 5 to 3.
  for (Integer r = 0; r < FRows; ++r) {
    void** from = list + static_cast<size_t>(r) * oldCols;
    void** to = list + static_cast<size_t>(r) * newCols;
    std::memmove(to, from, static_cast<size_t>(At) * sizeof(void*));
    std::memmove(to + At, from + At + 1, static_cast<size_t>(oldCols - At - 1) * sizeof(void*));
  }
  FCellList->SetCount(FRows * newCols);
  FCols = newCols;
  // The cells still carry their old column numbers here, so those from At + 1 on step down by one.
  ShiftCells(0, FCellList->GetCount(), -1, false, At + 1);
  delete Column(At);
  FColumns->Delete(At);
  for (Integer i = At; i < FCols; ++i) Column(i)->FIndex = i;
}

// Only the containers change hands. Cells and columns keep the grid they point to, so both sheets
// must belong to the same grid for CheckInvariants to hold afterwards.
void TKelSheet::Swap(TKelSheet& Other) noexcept {
  std::swap(FRows, Other.FRows);
  std::swap(FCols, Other.FCols);
  std::swap(FCellList, Other.FCellList);
  std::swap(FColumns, Other.FColumns);
  std::swap(FRowHeights, Other.FRowHeights);
  std::swap(FCustomRows, Other.FCustomRows);
  std::swap(FMergeCells, Other.FMergeCells);
  std::swap(FCrossFixRow, Other.FCrossFixRow);
  std::swap(FCrossFixCol, Other.FCrossFixCol);
  std::swap(FNameList, Other.FNameList);
  std::swap(FColumnNameList, Other.FColumnNameList);
}

namespace {
std::string At(const char* What, Integer A) { return std::string(What) + " " + std::to_string(A); }
std::string At(const char* What, Integer A, Integer B) {
  return std::string(What) + " " + std::to_string(A) + "," + std::to_string(B);
}
}  // namespace

// Returns a description of the first broken rule, or an empty string. The counts come first
// because the later loops index the lists by FRows and FCols.
std::string TKelSheet::CheckInvariants(const TCustomKelGrid& Owner) const {
  // --- the lists are sized to the sheet
  if (FRows < 0 || FCols < 0) return "negative row or column count";
  if (static_cast<int64_t>(FCellList->GetCount()) != static_cast<int64_t>(FRows) * FCols)
    return "cell list holds " + std::to_string(FCellList->GetCount()) + " slots for " + std::to_string(FRows) + " x " +
           std::to_string(FCols) + " cells";
  if (static_cast<Integer>(FRowHeights.size()) != FRows)
    return "row records: " + std::to_string(FRowHeights.size()) + " for " + std::to_string(FRows) + " rows";
  if (!FCustomRows.empty() && FCustomRows.size() != FRowHeights.size())
    return "custom-row marks: " + std::to_string(FCustomRows.size()) + " for " + std::to_string(FRows) + " rows";
  if (FColumns->GetCount() != FCols)
    return "column objects: " + std::to_string(FColumns->GetCount()) + " for " + std::to_string(FCols) + " columns";
  for (Integer c = 0; c < FCols; ++c) {
    const TKelColumn* col = Column(c);
    if (col == nullptr) return At("no column object at", c);
    if (col->FIndex != c) return At("column index differs from its slot at", c);
    if (col->FGrid != &Owner) return At("column of another grid at", c);
  }

  // --- every cell object sits in its own slot, and the merged blocks agree
  // with the covered marks: an origin of a block larger than one cell is in
  // the merge list, lies inside the sheet and covers its block; a covered
  // cell names an origin whose block holds it.
  // Runs of empty slots are passed over in one scan: a sheet of millions of
  // positions and few cells is checked in the time its cells take.
  std::vector<const TCellInfo*> origins;
  void* const* slots = FCellList->GetList();
  const int64_t positions = int64_t{FRows} * FCols;
  // The inner scan may run to the end, hence the second test before the slot is read. A sheet
  // without columns has no positions, so the division by FCols is not reached.
  for (int64_t at = 0; at < positions; ++at) {
    while (at < positions && slots[at] == nullptr) ++at;
    if (at == positions) break;
    const Integer r = static_cast<Integer>(at / FCols), c = static_cast<Integer>(at % FCols);
    {
      const auto* cell = static_cast<const TCellInfo*>(slots[at]);
      if (cell->FRow != r || cell->FCol != c) return At("cell object out of its slot at", r, c);
      if (cell->FOwner != &Owner) return At("cell object of another grid at", r, c);
      if (!cell->GetNeedDraw()) {
        const Integer mr = cell->GetMergeRow(), mc = cell->GetMergeCol();
        const TCellInfo* origin = CellAt(mr, mc);
        if (mr < 0 || mc < 0 || mr >= FRows || mc >= FCols) return At("covered cell names no origin at", r, c);
        if (origin == nullptr || !origin->GetNeedDraw()) return At("covered cell's origin missing at", r, c);
        // An origin at 2,3 spanning two rows and two columns holds rows 2 to 3 and columns 3 to 4;
        // a covered cell naming it from elsewhere is reported.
        if (r < mr || r >= mr + origin->GetRows() || c < mc || c >= mc + origin->GetCols())
          return At("covered cell outside its origin's block at", r, c);
        if (cell->GetRows() != 1 || cell->GetCols() != 1) return At("covered cell with a span at", r, c);
      } else if (cell->GetRows() > 1 || cell->GetCols() > 1) {
        origins.push_back(cell);
        if (r + cell->GetRows() > FRows || c + cell->GetCols() > FCols) return At("block past the sheet at", r, c);
        // The opposite direction of the check above: every position of the block except the origin
        // must hold a cell object that is marked covered and names this origin.
        for (Integer i = 0; i < cell->GetRows(); ++i)
          for (Integer j = 0; j < cell->GetCols(); ++j) {
            if (i == 0 && j == 0) continue;
            const TCellInfo* covered = CellAt(r + i, c + j);
            if (covered == nullptr || covered->GetNeedDraw() || covered->GetMergeRow() != r ||
                covered->GetMergeCol() != c)
              return At("block not covered by its origin at", r + i, c + j);
          }
      }
    }
  }
  // The merge list holds cells of this sheet only, each once, and every
  // origin of a block: sorted copies compare in n log n.
  std::vector<const TCellInfo*> listed;
  listed.reserve(static_cast<size_t>(FMergeCells->GetCount()));
  for (Integer i = 0; i < FMergeCells->GetCount(); ++i) {
    const auto* cell = static_cast<const TCellInfo*>(FMergeCells->Get(i));
    if (cell == nullptr) return At("empty entry in the merge list at", i);
    if (CellAt(cell->FRow, cell->FCol) != cell) return At("merge list entry not in the sheet at", i);
    listed.push_back(cell);
  }
  // Sorting by address puts equal entries side by side for the duplicate test and allows the
  // binary search below.
  std::sort(listed.begin(), listed.end());
  if (const auto twice = std::adjacent_find(listed.begin(), listed.end()); twice != listed.end())
    return At("merge list entry listed twice at", (*twice)->FRow, (*twice)->FCol);
  // Only this direction is required: a listed cell that spans a single position is not reported.
  for (const TCellInfo* origin : origins)
    if (!std::binary_search(listed.begin(), listed.end(), origin))
      return At("merge origin not listed at", origin->FRow, origin->FCol);
  return {};
}

}  // namespace kelbox
