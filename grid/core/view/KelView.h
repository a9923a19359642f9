// TKelView: the grid's view of its sheet. It holds where the sheet shows in
// the client area (the offsets, the first and last positions in view of the
// scrolling and the frozen part), the frozen row and column counts, the
// current cell with its focused slot, the block selection and the print
// zoom. It is derived from the sheet: it reads the sheet's counts and the
// sheet never looks at it.
//
// Invariant (CheckInvariants), with Rows x Cols the sheet's size:
// - The frozen counts are not negative. A count past the sheet freezes all
//   of it and is kept, so that rows added later come back frozen.
// - The current cell's row is -1 (none) or a row of the sheet, its column -1
//   or a column of the sheet; the focused slot and the slot before the last
//   move are -1 or a slot of the sheet (Row * Cols + Col), and a focused
//   slot names the current cell whenever both its row and column are set.
// - Each corner of the selected block is (-1, -1) or a position of the
//   sheet, and a selected block runs from its top-left corner to its
//   bottom-right one.
// - The first position in view of the scrolling part lies inside the sheet
//   (on a sheet that has rows and columns) and, where the frozen part
//   applies and leaves rows (columns) to scroll, not inside it; it may stand
//   on frozen lines that do not show (hidden or of no size) right before
//   the first scrolling one.
// - The print zoom is a positive per cent.
//
// The members store what they are given: the grid changes the view in steps
// and brings it back to the invariant before each of its operations
// returns, also after a structure change of the sheet. The Ref members give
// the grid the fields to update in place (a part of a position, a
// reference argument).
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "grid/cellmodel/CellTypes.h"

namespace kelbox {

class TKelSheet;

class KELBOX_API TKelView {
 public:
  // The view of Sheet, which outlives it.
  explicit TKelView(const TKelSheet& Sheet) : FSheet(&Sheet) {}
  TKelView(const TKelView&) = delete;
  TKelView& operator=(const TKelView&) = delete;

  // --- the sheet's offset in the client area (the leading spaces when not
  // scrolled)
  Integer LeftOff() const { return FLeftOff; }
  Integer TopOff() const { return FTopOff; }
  void SetLeftOff(Integer Value) { FLeftOff = Value; }
  void SetTopOff(Integer Value) { FTopOff = Value; }
  Integer& LeftOffRef() { return FLeftOff; }
  Integer& TopOffRef() { return FTopOff; }

  // --- the region in view: the first and last positions of the scrolling
  // part and of the frozen part
  TRowCol LeftTop() const { return FLeftTop; }
  TRowCol RightBottom() const { return FRightBottom; }
  TRowCol FixLeftTop() const { return FFixLeftTop; }
  TRowCol FixRightBottom() const { return FFixRightBottom; }
  void SetLeftTop(TRowCol Value) { FLeftTop = Value; }
  void SetRightBottom(TRowCol Value) { FRightBottom = Value; }
  void SetFixLeftTop(TRowCol Value) { FFixLeftTop = Value; }
  void SetFixRightBottom(TRowCol Value) { FFixRightBottom = Value; }
  TRowCol& LeftTopRef() { return FLeftTop; }
  TRowCol& RightBottomRef() { return FRightBottom; }
  TRowCol& FixLeftTopRef() { return FFixLeftTop; }
  TRowCol& FixRightBottomRef() { return FFixRightBottom; }

  // --- the frozen rows and columns, from the top and the left
  Integer FixRowCount() const { return FFixRowCount; }
  Integer FixColCount() const { return FFixColCount; }
  void SetFixRowCount(Integer Value) { FFixRowCount = Value; }
  void SetFixColCount(Integer Value) { FFixColCount = Value; }
  Integer& FixRowCountRef() { return FFixRowCount; }
  Integer& FixColCountRef() { return FFixColCount; }

  // --- the current cell (-1: none), the focused slot (-1: none) and the
  // slot before the last move
  Integer Row() const { return FRow; }
  Integer Col() const { return FCol; }
  Integer FocusIndex() const { return FFocusIndex; }
  Integer SaveIndex() const { return FSaveIndex; }
  void SetRow(Integer Value) { FRow = Value; }
  void SetCol(Integer Value) { FCol = Value; }
  void SetFocusIndex(Integer Value) { FFocusIndex = Value; }
  void SetSaveIndex(Integer Value) { FSaveIndex = Value; }
  Integer& RowRef() { return FRow; }
  Integer& ColRef() { return FCol; }
  Integer& FocusIndexRef() { return FFocusIndex; }
  Integer& SaveIndexRef() { return FSaveIndex; }

  // --- the selected block (corners -1: none) and the block last painted
  TRowCol MultiSelBegin() const { return FMultiSelBegin; }
  TRowCol MultiSelEnd() const { return FMultiSelEnd; }
  TCellArea OldSelectionArea() const { return FOldSelectionArea; }
  void SetMultiSelBegin(TRowCol Value) { FMultiSelBegin = Value; }
  void SetMultiSelEnd(TRowCol Value) { FMultiSelEnd = Value; }
  void SetOldSelectionArea(TCellArea Value) { FOldSelectionArea = Value; }
  TRowCol& MultiSelBeginRef() { return FMultiSelBegin; }
  TRowCol& MultiSelEndRef() { return FMultiSelEnd; }
  TCellArea& OldSelectionAreaRef() { return FOldSelectionArea; }

  // --- the per cent the printed sheet's sizes are scaled by
  Integer PrintZoom() const { return FPrintZoom; }
  void SetPrintZoom(Integer Value) { FPrintZoom = Value; }
  Integer& PrintZoomRef() { return FPrintZoom; }

  // The first broken invariant, described, or empty when all hold.
  // FrozenApplies: the grid's type shows a frozen part at all.
  std::string CheckInvariants(bool FrozenApplies) const;

 private:
  friend class TKelGridTestAccess;

  const TKelSheet* FSheet;
  Integer FLeftOff = 10, FTopOff = 10;
  TRowCol FLeftTop, FRightBottom, FFixLeftTop, FFixRightBottom;
  Integer FFixRowCount = 0, FFixColCount = 0;
  Integer FRow = -1;
  Integer FCol = -1;
  Integer FSaveIndex = -1;
  Integer FFocusIndex = -1;
  TRowCol FMultiSelBegin{-1, -1};
  TRowCol FMultiSelEnd{-1, -1};
  TCellArea FOldSelectionArea{-1, -1, -1, -1};
  Integer FPrintZoom = 100;
};

}  // namespace kelbox
