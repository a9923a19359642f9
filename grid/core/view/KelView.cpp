// The view's moves and its invariant, checked against the sheet's counts.
#include "grid/core/view/KelView.h"

#include <algorithm>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/sheet/KelSheet.h"

namespace kelbox {

namespace {

std::string Pos(const char* What, Integer Row, Integer Col) {
  return std::string(What) + " " + std::to_string(Row) + "," + std::to_string(Col);
}

}  // namespace

// Nothing is checked against the sheet's size here, and FSaveIndex keeps its value, so the slot
// before the move has to be set separately.
void TKelView::MoveTo(Integer Row, Integer Col) {
  FRow = Row;
  FCol = Col;
  // The slot depends on the column count at this moment: with 5 columns, cell (2, 3) gives 2 * 5 +
  // 3 = 13, but after a sixth column is added the same cell is slot 15 and the stored index is
  // stale until it is set again.
  FFocusIndex = Row >= 0 && Col >= 0 ? Row * FSheet->Cols() + Col : -1;
}

std::string TKelView::CheckInvariants(bool FrozenApplies) const {
  const Integer rows = FSheet->Rows(), cols = FSheet->Cols();
  // Widened before multiplying, so that the product is not limited to the range of Integer.
  const int64_t slots = static_cast<int64_t>(rows) * cols;
  const auto inside = [&](TRowCol P) { return P.Row >= 0 && P.Col >= 0 && P.Row < rows && P.Col < cols; };
  // Indexes the records without a bounds check, so R must be a row of the sheet; the loop below
  // runs only after FLeftTop was found inside and stops before FFixRowCount, itself below rows.
  const auto RowShows = [&](Integer R) {
    const TRowInfo& info = FSheet->RowRecords()[static_cast<size_t>(R)];
    return info.Visible && info.Height > 0;
  };
  const auto ColShows = [&](Integer C) {
    const TKelColumn* col = FSheet->Column(C);
    return col != nullptr && col->GetVisible() && col->GetWidth() > 0;
  };

  // --- the frozen counts
  if (FFixRowCount < 0 || FFixColCount < 0)
    return "negative frozen count " + std::to_string(FFixRowCount) + "," + std::to_string(FFixColCount);

  // --- the current cell and its slots
  if (FRow < -1 || FRow >= rows) return "current row " + std::to_string(FRow) + " of " + std::to_string(rows);
  if (FCol < -1 || FCol >= cols) return "current column " + std::to_string(FCol) + " of " + std::to_string(cols);
  // On a sheet without slots only -1 passes.
  if (FFocusIndex < -1 || FFocusIndex >= slots) return "focused slot " + std::to_string(FFocusIndex);
  if (FSaveIndex < -1 || FSaveIndex >= slots) return "saved slot " + std::to_string(FSaveIndex);
  // Compared only when all three are set, so a slot kept while the row is temporarily -1 is
  // accepted.
  if (FFocusIndex >= 0 && FRow >= 0 && FCol >= 0 && FFocusIndex != static_cast<int64_t>(FRow) * cols + FCol)
    return "focused slot " + std::to_string(FFocusIndex) + Pos(" is not the current cell", FRow, FCol);

  // --- the selected block
  for (const TRowCol corner : {FMultiSelBegin, FMultiSelEnd})
    if (!(corner == TRowCol{-1, -1}) && !inside(corner))
      return Pos("selection corner outside the sheet:", corner.Row, corner.Col);
  // One corner may be set while the other is (-1, -1); the order is tested only when both are
  // positions. Equal corners, a single cell, pass.
  if (inside(FMultiSelBegin) && inside(FMultiSelEnd) &&
      (FMultiSelBegin.Row > FMultiSelEnd.Row || FMultiSelBegin.Col > FMultiSelEnd.Col))
    return Pos("selection runs backwards from", FMultiSelBegin.Row, FMultiSelBegin.Col);

  // --- the outlines as last drawn
  if (FFocusOutline.IsEmpty() && !FFocusCellFrame.IsEmpty()) return "focus cell frame without its outline";

  // --- the region in view
  if (rows > 0 && cols > 0) {
    if (!inside(FLeftTop)) return Pos("first position in view outside the sheet:", FLeftTop.Row, FLeftTop.Col);
    // The first position may stand on frozen lines that do not show: the
    // hidden lines right before the first shown one belong to it.
    if (FrozenApplies && FFixRowCount < rows)
      for (Integer r = FLeftTop.Row; r < FFixRowCount; ++r)
        if (RowShows(r)) return Pos("first position in view inside the frozen rows:", FLeftTop.Row, FLeftTop.Col);
    // With 3 frozen columns and the first position at column 1, columns 1 and 2 must both be
    // hidden or without width; from column 3 on the loop has nothing to test.
    if (FrozenApplies && FFixColCount < cols)
      for (Integer c = FLeftTop.Col; c < FFixColCount; ++c)
        if (ColShows(c)) return Pos("first position in view inside the frozen columns:", FLeftTop.Row, FLeftTop.Col);
  }
  return {};
}

}  // namespace kelbox
