// The gestures' starts, moves and ends, and the invariant that ties the
// running gesture, its fields and the pointer mode.
#include "grid/core/pointer/PointerGesture.h"

namespace kelbox {

namespace {

bool Sizes(TGridState Mode) { return Mode == gsRowSizing || Mode == gsColSizing; }

}  // namespace

void TPointerGesture::BeginPress(const TPoint& P, Integer HorzPosition, Integer VertPosition, Boolean Single) {
  // A running fill or sizing keeps its kind here, and the press's fields are filled in beside it.
  if (FKind == pgNone) FKind = pgPress;
  // A double click's second press skips this block, so Single, Clicked and the tracking points
  // stay as they were, while the down point and scroll positions below are still renewed.
  if (Single) {
    FPress.Single = true;
    FPress.Clicked = false;
    FPress.TickPoint = FPress.MovingPoint = P;
    if (FKind == pgFill) {
      // The handle point must be at rest once the kind is no longer pgFill, or CheckInvariants
      // fails.
      FFill = TFill{};
      FKind = pgPress;
    }
  }
  FPress.DownPoint = P;
  FPress.DownHorzPosition = HorzPosition;
  FPress.DownVertPosition = VertPosition;
}

// FPress is left alone, so the press's down point and scroll positions stay readable during the
// fill.
void TPointerGesture::BeginFill(const TPoint& P) {
  FKind = pgFill;
  FFill.HandlePoint = P;
  // With no cell remembered, the first DragOverCell on a real cell answers true.
  FMoveDownRowCol = TRowCol{-1, -1};
  FFillArea = TCellArea{-1, -1, -1, -1};
}

void TPointerGesture::BeginSizing(Boolean Columns, Integer Index, const TPoint& P) {
  FKind = pgSizing;
  FMode = Columns ? gsColSizing : gsRowSizing;
  // The reset puts the other axis back to -1. Sizing column 4 gives Col 4, Row -1 and gsColSizing,
  // as the invariant wants.
  FSizing = TSizing{};
  (Columns ? FSizing.Col : FSizing.Row) = Index;
  FSizing.DownPoint = FSizing.LastPoint = P;
}

void TPointerGesture::BeginDragSelection(const TRowCol& Anchor) {
  FAnchorRowCol = FPaintedMax = FPaintedMin = FMoveDownRowCol = Anchor;
  FPress.DragMin = FPress.DragMax = TRowCol{-1, -1};
  // Going through SetMode also ends a sizing that still runs.
  SetMode(gsSelecting);
}

// Only a sizing mode is reset; gsSelecting survives, as do the anchor, the painted block and the
// outlined fill area.
void TPointerGesture::End() {
  FKind = pgNone;
  FPress = TPress{};
  FFill = TFill{};
  FSizing = TSizing{};
  if (Sizes(FMode)) FMode = gsNormal;
}

void TPointerGesture::Rest() {
  End();
  FPaintedMin = FPaintedMax = FMoveDownRowCol = TRowCol{-1, -1};
  FFillArea = TCellArea{-1, -1, -1, -1};
  // Needed after End(), which leaves a mode such as gsSelecting standing.
  FMode = gsNormal;
}

// The press's fields belong to a running gesture: with none they stay at
// rest.

void TPointerGesture::Tick(const TPoint& P) {
  if (FKind != pgNone) FPress.TickPoint = P;
}

void TPointerGesture::MoveTo(const TPoint& P) {
  if (FKind != pgNone) FPress.MovingPoint = P;
}

void TPointerGesture::SetDragBlock(const TRowCol& Min, const TRowCol& Max) {
  if (FKind == pgNone) return;
  FPress.DragMin = Min;
  FPress.DragMax = Max;
}

void TPointerGesture::MarkReleased() {
  // The gesture itself runs on until End().
  if (FKind != pgNone) FPress.Single = false;
}

void TPointerGesture::MarkClicked() {
  if (FKind != pgNone) FPress.Clicked = true;
}

void TPointerGesture::SetLink(Integer Row, Integer Col) {
  // Row goes into X and Col into Y, so cell (5, 2) is kept as the point {5, 2}.
  if (FKind != pgNone) FPress.LinkDownPoint = TPoint{Row, Col};
}

void TPointerGesture::FocusHit(Integer Index, Boolean InRect) {
  if (FKind == pgNone) return;
  FPress.PtIndex = Index;
  FPress.PtInRect = InRect;
}

void TPointerGesture::PressButton(Integer Row, Integer Col, Boolean Up, Boolean Down) {
  if (FKind == pgNone) return;
  FPress.ButtonPress = true;
  FPress.ButtonRow = Row;
  FPress.ButtonCol = Col;
  FPress.ButtonUp = Up;
  FPress.ButtonDown = Down;
}

// No check for a running gesture is needed, since false is the rest value of all three flags.
void TPointerGesture::ReleaseButton() { FPress.ButtonPress = FPress.ButtonUp = FPress.ButtonDown = false; }

void TPointerGesture::SetFillHandle(const TPoint& P) {
  if (FKind == pgFill) FFill.HandlePoint = P;
}

void TPointerGesture::SizingMovedTo(const TPoint& P) {
  if (FKind == pgSizing) FSizing.LastPoint = P;
}

Boolean TPointerGesture::DragOverCell(const TRowCol& Cell) {
  // After BeginDragSelection the anchor counts as already visited, so moves inside it answer false
  // until the drag enters another cell.
  if (Cell == FMoveDownRowCol) return false;
  FMoveDownRowCol = Cell;
  return true;
}

void TPointerGesture::RememberAnchor(const TRowCol& Anchor) { FAnchorRowCol = Anchor; }

void TPointerGesture::SetPainted(const TRowCol& Min, const TRowCol& Max) {
  FPaintedMin = Min;
  FPaintedMax = Max;
}

TCellArea TPointerGesture::TakeFillArea() {
  // Copied before the reset, so a second call in a row answers Row1 -1.
  const TCellArea area = FFillArea;
  FFillArea = TCellArea{-1, -1, -1, -1};
  return area;
}

void TPointerGesture::SetMode(TGridState Value) {
  // A sizing mode is ignored here because it would come without the row or column to size.
  if (Sizes(Value)) return;
  if (FKind == pgSizing) {
    // The sizing ends; a press on the body that started it goes on.
    FSizing = TSizing{};
    // A sizing begun on a header strip has every press field at rest and ends as pgNone; one with
    // a press behind it falls back to pgPress, so its release still finds the press.
    FKind = FPress == TPress{} ? pgNone : pgPress;
  }
  FMode = Value;
}

std::string TPointerGesture::CheckInvariants() const {
  if (FKind == pgNone && !(FPress == TPress{})) return "a press field outlives its gesture";
  if (FKind != pgFill && !(FFill == TFill{})) return "a fill field outlives its gesture";
  if (FKind != pgSizing && !(FSizing == TSizing{})) return "a sizing field outlives its gesture";
  // Compares two truths, so it catches a sizing mode without its gesture as well as the reverse.
  if (Sizes(FMode) != (FKind == pgSizing)) return "the pointer mode and the gesture disagree about sizing";
  if (FKind == pgSizing) {
    const bool columns = FMode == gsColSizing;
    // The sized axis needs an index of 0 or more and the other exactly -1.
    if ((columns ? FSizing.Col : FSizing.Row) < 0 || (columns ? FSizing.Row : FSizing.Col) != -1)
      return "a sizing gesture without its one row or column";
    if (FSizing.DownPoint == TPoint{-1, -1}) return "a sizing gesture without its start";
  }
  return {};
}

}  // namespace kelbox
