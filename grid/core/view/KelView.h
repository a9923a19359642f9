// TKelView: the grid's view of its sheet. It holds where the sheet shows in
// the client area (the offsets, the first and last positions in view of the
// scrolling and the frozen part), the frozen row and column counts, the
// current cell with its focused slot, the block selection, the print
// zoom, the scrolling state (the bar whose request is read, thumb tracking,
// the bars shown, a scroll just done, a cell being brought into view) and
// the outlines over the cells as last drawn. It is derived from the sheet:
// it reads the sheet's counts and the sheet never looks at it.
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
// - The outlines as last drawn: the focus cell's frame is empty whenever
//   the selection outline is (it is drawn and erased with it).
//
// The members store what they are given: the grid changes the view in steps
// and brings it back to the invariant before each of its operations
// returns, also after a structure change of the sheet. Where several fields
// change together (the current cell and its focused slot, the corners of a
// region or of the selected block) one verb changes them all.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "grid/cellmodel/CellTypes.h"
#include "grid/core/KelGridTypes.h"

namespace kelbox {

class TKelSheet;

class KELBOX_API TKelView {
 public:
  // The view of Sheet, which outlives it.
  explicit TKelView(const TKelSheet& Sheet) : FSheet(&Sheet) {}
  TKelView(const TKelView&) = delete;
  TKelView& operator=(const TKelView&) = delete;

  // --- the sheet's offset in the client area (the leading spaces when not
  // scrolled), along the horizontal or the vertical bar
  Integer LeftOff() const { return FLeftOff; }
  Integer TopOff() const { return FTopOff; }
  Integer Offset(bool Vertical) const { return Vertical ? FTopOff : FLeftOff; }
  void SetOffset(bool Vertical, Integer Value) { (Vertical ? FTopOff : FLeftOff) = Value; }
  // Both at once: the view back at the leading spaces, or following both
  // bars.
  void SetOffsets(Integer Left, Integer Top) {
    FLeftOff = Left;
    FTopOff = Top;
  }

  // A trial of other offsets (to measure where a scroll would put the
  // lines): the offsets the view has when it is made come back when it
  // ends, however the trial ends.
  class TOffsetTrial {
   public:
    explicit TOffsetTrial(TKelView& View) : FView(View), FLeft(View.FLeftOff), FTop(View.FTopOff) {}
    ~TOffsetTrial() {
      FView.FLeftOff = FLeft;
      FView.FTopOff = FTop;
    }
    TOffsetTrial(const TOffsetTrial&) = delete;
    TOffsetTrial& operator=(const TOffsetTrial&) = delete;

   private:
    TKelView& FView;
    Integer FLeft, FTop;
  };

  // --- the region in view: the first and last positions of the scrolling
  // part and of the frozen part; each part's corners change together
  TRowCol LeftTop() const { return FLeftTop; }
  TRowCol RightBottom() const { return FRightBottom; }
  TRowCol FixLeftTop() const { return FFixLeftTop; }
  TRowCol FixRightBottom() const { return FFixRightBottom; }
  // The first position alone: a file's stored view and the frozen part
  // put it before the region is measured.
  void SetLeftTop(TRowCol Value) { FLeftTop = Value; }
  void SetRegion(TRowCol LeftTop, TRowCol RightBottom) {
    FLeftTop = LeftTop;
    FRightBottom = RightBottom;
  }
  void SetFixRegion(TRowCol LeftTop, TRowCol RightBottom) {
    FFixLeftTop = LeftTop;
    FFixRightBottom = RightBottom;
  }
  // Both regions back at the sheet's origin (a grid emptied or reloaded).
  void ClearRegion() {
    SetRegion(TRowCol{0, 0}, TRowCol{0, 0});
    SetFixRegion(TRowCol{0, 0}, TRowCol{0, 0});
  }

  // --- the frozen rows and columns, from the top and the left
  Integer FixRowCount() const { return FFixRowCount; }
  Integer FixColCount() const { return FFixColCount; }
  Integer FixCount(bool Rows) const { return Rows ? FFixRowCount : FFixColCount; }
  void SetFixRowCount(Integer Value) { FFixRowCount = Value; }
  void SetFixColCount(Integer Value) { FFixColCount = Value; }
  void SetFixCount(bool Rows, Integer Value) { (Rows ? FFixRowCount : FFixColCount) = Value; }

  // --- the current cell (-1: none), the focused slot (-1: none) and the
  // slot before the last move
  Integer Row() const { return FRow; }
  Integer Col() const { return FCol; }
  Integer FocusIndex() const { return FFocusIndex; }
  Integer SaveIndex() const { return FSaveIndex; }
  // The current cell becomes (Row, Col) with its focused slot, none where
  // the row or the column is -1.
  void MoveTo(Integer Row, Integer Col);
  // No current cell, no focused slot, no slot before the last move.
  void ClearCurrent() {
    FRow = FCol = -1;
    FFocusIndex = FSaveIndex = -1;
  }
  // The current row off for the scope's lifetime (a cell painted as not
  // focused); it comes back when the scope ends, however it ends.
  class TRowOff {
   public:
    explicit TRowOff(TKelView& View) : FView(View), FSaved(View.FRow) { FView.FRow = -1; }
    ~TRowOff() { FView.FRow = FSaved; }
    TRowOff(const TRowOff&) = delete;
    TRowOff& operator=(const TRowOff&) = delete;

   private:
    TKelView& FView;
    Integer FSaved;
  };
  // The steps of a move that change one field while the others follow
  // (a row given before its column, a slot derived from the cell).
  void SetRow(Integer Value) { FRow = Value; }
  void SetCol(Integer Value) { FCol = Value; }
  void SetFocusIndex(Integer Value) { FFocusIndex = Value; }
  void SetSaveIndex(Integer Value) { FSaveIndex = Value; }

  // --- the selected block (corners -1: none) and the block last painted
  TRowCol MultiSelBegin() const { return FMultiSelBegin; }
  TRowCol MultiSelEnd() const { return FMultiSelEnd; }
  TCellArea OldSelectionArea() const { return FOldSelectionArea; }
  void Select(TRowCol Begin, TRowCol End) {
    FMultiSelBegin = Begin;
    FMultiSelEnd = End;
  }
  void ClearSelection() { Select(TRowCol{-1, -1}, TRowCol{-1, -1}); }
  void SetOldSelectionArea(TCellArea Value) { FOldSelectionArea = Value; }
  // The painted block's moving corner follows the pointer or a key.
  void SetOldSelectionEnd(TRowCol Corner) {
    FOldSelectionArea.Row2 = Corner.Row;
    FOldSelectionArea.Col2 = Corner.Col;
  }

  // --- the per cent the printed sheet's sizes are scaled by
  Integer PrintZoom() const { return FPrintZoom; }
  void SetPrintZoom(Integer Value) { FPrintZoom = Value; }

  // --- scrolling: the bar whose request is being read, whether dragging a
  // bar's thumb scrolls at once, the bars shown as last computed, and the
  // one-shot marks of a scroll that has just moved the sheet (the strips'
  // closing parts are not redrawn by the next paint pass)
  TScrollBarKind ScrollKind() const { return FScrollKind; }
  void SetScrollKind(TScrollBarKind Kind) { FScrollKind = Kind; }
  bool HorzTracking() const { return FHorzTracking; }
  bool VertTracking() const { return FVertTracking; }
  bool Tracking(bool Vertical) const { return Vertical ? FVertTracking : FHorzTracking; }
  void SetHorzTracking(bool Value) { FHorzTracking = Value; }
  void SetVertTracking(bool Value) { FVertTracking = Value; }
  bool HorzBarShown() const { return FHorzBarShown; }
  bool VertBarShown() const { return FVertBarShown; }
  void SetBarsShown(bool Horz, bool Vert) {
    FHorzBarShown = Horz;
    FVertBarShown = Vert;
  }
  bool VScrolling() const { return FVScrolling; }
  bool HScrolling() const { return FHScrolling; }
  void MarkScrolled(bool Vertical) { (Vertical ? FVScrolling : FHScrolling) = true; }
  void ClearScrolled() { FVScrolling = FHScrolling = false; }

  // Whether a cell is being brought into view; the scope marks it for its
  // lifetime and clears it when it ends, however it ends.
  bool ShowingCell() const { return FShowingCell; }
  class TShowingCellScope {
   public:
    explicit TShowingCellScope(TKelView& View) : FView(View) { FView.FShowingCell = true; }
    ~TShowingCellScope() { FView.FShowingCell = false; }
    TShowingCellScope(const TShowingCellScope&) = delete;
    TShowingCellScope& operator=(const TShowingCellScope&) = delete;

   private:
    TKelView& FView;
  };

  // --- the outlines over the cells as last drawn, empty while not drawn
  // (they invert what is under them, so drawing again erases them): the
  // selection outline with the frame of the focus cell inside a block, and
  // the fill-area outline
  TRect FocusOutline() const { return FFocusOutline; }
  TRect FocusCellFrame() const { return FFocusCellFrame; }
  TRect HotOutline() const { return FHotOutline; }
  bool FocusOutlineShown() const { return !FFocusOutline.IsEmpty(); }
  bool HotOutlineShown() const { return !FHotOutline.IsEmpty(); }
  void SetFocusOutline(TRect Outline, TRect CellFrame) {
    FFocusOutline = Outline;
    FFocusCellFrame = Outline.IsEmpty() ? TRect{} : CellFrame;
  }
  void ClearFocusOutline() { SetFocusOutline(TRect{}, TRect{}); }
  void SetHotOutline(TRect Outline) { FHotOutline = Outline; }
  void ClearHotOutline() { FHotOutline = TRect{}; }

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
  TScrollBarKind FScrollKind = sbVertical;
  bool FHorzTracking = false, FVertTracking = false;
  bool FHorzBarShown = false, FVertBarShown = false;
  bool FVScrolling = false, FHScrolling = false;
  bool FShowingCell = false;
  TRect FFocusOutline{}, FFocusCellFrame{}, FHotOutline{};
};

}  // namespace kelbox
