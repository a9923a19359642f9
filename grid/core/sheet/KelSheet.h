// TKelSheet: the grid's sheet. It holds the rows and their records, the
// column objects, the cell list, the merged blocks and the name tables, and
// it is the one place where the row or column count changes: each of its
// structure members changes the lists together, so that they agree again
// when it returns.
//
// Invariant (CheckInvariants):
// - FCellList holds FRows x FCols slots, row-major (slot = Row * FCols +
//   Col); a slot is empty or holds the cell object whose own row and column
//   are that position and whose owner is the sheet's grid.
// - FRowHeights holds FRows records; FCustomRows is empty or as long, a
//   non-zero entry marking a row whose height was set on its own.
// - FColumns holds FCols column objects of the sheet's grid, each at the
//   slot its index names.
// - The merge list holds each origin of a block larger than one cell once;
//   the block lies inside the sheet and its other cells are covered and name
//   the origin.
// The sizes kept in the records (heights, running totals) are the grid's
// geometry: the grid checks them beside this.
//
// The sheet does not fire events, repaint or move the view: the grid does
// that around the structure members it calls.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/NameList.h"
#include "grid/cellmodel/ObjList.h"
#include "grid/core/RowInfo.h"

namespace kelbox {

class TCustomKelGrid;
class TKelColumn;

class KELBOX_API TKelSheet {
 public:
  // Makes a new column object for slot Index.
  using TColumnMaker = std::function<TKelColumn*(Integer Index)>;

  // An empty sheet (no rows, no columns) with its lists and name tables.
  TKelSheet();
  // Frees the cell and column objects still held.
  ~TKelSheet();
  TKelSheet(const TKelSheet&) = delete;
  TKelSheet& operator=(const TKelSheet&) = delete;

  // --- what the sheet holds
  Integer Rows() const { return FRows; }
  Integer Cols() const { return FCols; }
  // The slots; a caller may put a cell object into a slot or take it out,
  // but only the sheet changes their count.
  TCellList* CellList() const { return FCellList.get(); }
  // The cell object at (Row, Col); nil for an empty slot or a position
  // outside the sheet.
  TCellInfo* CellAt(Integer Row, Integer Col) const {
    if (Row < 0 || Col < 0 || Row >= FRows || Col >= FCols) return nullptr;
    return static_cast<TCellInfo*>(FCellList->GetList()[static_cast<size_t>(Row) * FCols + Col]);
  }
  TObjList* ColumnList() const { return FColumns.get(); }
  TKelColumn* Column(Integer Index) const {
    if (Index < 0 || Index >= FColumns->GetCount()) return nullptr;
    return static_cast<TKelColumn*>(FColumns->Get(Index));
  }
  // The row records: their fields may change, their count only through the
  // structure members.
  std::span<TRowInfo> RowRecords() { return FRowHeights; }
  std::span<const TRowInfo> RowRecords() const { return FRowHeights; }
  const std::vector<TRowInfo>& RowRecordList() const { return FRowHeights; }
  TObjList* MergeCells() const { return FMergeCells.get(); }
  TNameList* NameList() const { return FNameList.get(); }
  TNameList* ColumnNameList() const { return FColumnNameList.get(); }

  // A merged block reaches out of the frozen rows (columns).
  Boolean CrossFixRow() const { return FCrossFixRow; }
  Boolean CrossFixCol() const { return FCrossFixCol; }
  void SetCrossFix(Boolean Row, Boolean Col) {
    FCrossFixRow = Row;
    FCrossFixCol = Col;
  }

  // Rows whose height was set on their own (kept by a load that assigns
  // heights). The marks are kept only once tracking starts; without them
  // every row counts as set on its own.
  Boolean IsCustomRow(Integer Row) const {
    return Row >= 0 && static_cast<size_t>(Row) < FCustomRows.size() && FCustomRows[static_cast<size_t>(Row)] != 0;
  }
  Boolean HasCustomRows() const { return !FCustomRows.empty(); }
  // Starts tracking with no row marked.
  void TrackCustomRows() { FCustomRows.assign(static_cast<size_t>(FRows), 0); }
  void MarkCustomRow(Integer Row);
  // Unmarks every row, tracking or not as before.
  void UnmarkCustomRows() { FCustomRows.assign(FCustomRows.size(), 0); }
  void ClearCustomRows();

  // --- structure. Each keeps the invariant; a member that drops cells frees
  // their objects.
  // Rows new records of Model; every cell object goes.
  void ResetRows(Integer Rows, const TRowInfo& Model);
  // Cols new column objects; every cell object and old column goes.
  void ResetCols(Integer Cols, const TColumnMaker& Make);
  // No rows and no columns.
  void Reset();
  // Frees every cell object; the slots stay, empty.
  void FreeCells();
  // Frees the cell object in the slot at Index and empties it.
  void FreeCell(Integer Index);
  // Rows with these records at the end, their slots empty.
  void AppendRows(std::span<const TRowInfo> Records);
  // Count columns at the end, their slots empty.
  void AppendCols(Integer Count, const TColumnMaker& Make);
  // Count rows of Fresh before At (0 <= At <= Rows()): the cells from At on
  // move down and their running totals grow by Count * Fresh.Height.
  void InsertRows(Integer At, Integer Count, const TRowInfo& Fresh);
  // Count columns before At: the cells from At on move right.
  void InsertCols(Integer At, Integer Count, const TColumnMaker& Make);
  // Removes row At with its cells; the rows below move up and their
  // running totals drop by its height.
  void DeleteRow(Integer At);
  // Removes column At with its cells and its column object.
  void DeleteCol(Integer At);
  // Exchanges the whole content with Other, a sheet whose cells and columns
  // name the same grid (a sheet read aside taking this one's place).
  void Swap(TKelSheet& Other) noexcept;

  // The first broken invariant, described, or empty when all hold (Owner:
  // the grid whose sheet this is).
  std::string CheckInvariants(const TCustomKelGrid& Owner) const;

 private:
  friend class TKelGridTestAccess;
  // Sets the slot count (new slots empty), growing the capacity by a
  // quarter at least so that repeated insertions do not copy every time.
  void ResizeSlots(int64_t Count);
  void FreeColumns();
  // Moves the cell objects in slots From..To-1 by Delta rows (Vertical) or
  // columns (only those at FromCol or right of it).
  void ShiftCells(Integer From, Integer To, Integer Delta, bool Vertical, Integer FromCol = 0);

  Integer FRows = 0;
  Integer FCols = 0;
  std::unique_ptr<TCellList> FCellList;
  std::unique_ptr<TObjList> FColumns;
  std::vector<TRowInfo> FRowHeights;
  std::vector<Byte> FCustomRows;
  std::unique_ptr<TObjList> FMergeCells;
  Boolean FCrossFixRow = false, FCrossFixCol = false;
  std::unique_ptr<TNameList> FNameList;
  std::unique_ptr<TNameList> FColumnNameList;
};

}  // namespace kelbox
