// The gestures' starts and ends, and the invariant that ties the running
// gesture, its fields and the pointer mode.
#include "grid/core/pointer/PointerGesture.h"

namespace kelbox {

namespace {

bool Sizes(TGridState Mode) { return Mode == gsRowSizing || Mode == gsColSizing; }

}  // namespace

void TPointerGesture::BeginPress(const TPoint& P, Integer HorzPosition, Integer VertPosition, Boolean Single) {
  if (FKind == pgNone) FKind = pgPress;
  if (Single) {
    FPress.Single = true;
    FPress.Clicked = false;
    FPress.TickPoint = FPress.MovingPoint = P;
    if (FKind == pgFill) {
      FFill = TFill{};
      FKind = pgPress;
    }
  }
  FPress.DownPoint = P;
  FPress.DownHorzPosition = HorzPosition;
  FPress.DownVertPosition = VertPosition;
}

void TPointerGesture::BeginFill(const TPoint& P) {
  FKind = pgFill;
  FFill.HandlePoint = P;
}

void TPointerGesture::BeginSizing(Boolean Columns, Integer Index, const TPoint& P) {
  FKind = pgSizing;
  FMode = Columns ? gsColSizing : gsRowSizing;
  FSizing = TSizing{};
  (Columns ? FSizing.Col : FSizing.Row) = Index;
  FSizing.DownPoint = FSizing.LastPoint = P;
}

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
  FMode = gsNormal;
}

void TPointerGesture::SetMode(TGridState Value) {
  if (Sizes(Value)) return;
  if (FKind == pgSizing) {
    // The sizing ends; a press on the body that started it goes on.
    FSizing = TSizing{};
    FKind = FPress == TPress{} ? pgNone : pgPress;
  }
  FMode = Value;
}

std::string TPointerGesture::CheckInvariants() const {
  if (FKind == pgNone && !(FPress == TPress{})) return "a press field outlives its gesture";
  if (FKind != pgFill && !(FFill == TFill{})) return "a fill field outlives its gesture";
  if (FKind != pgSizing && !(FSizing == TSizing{})) return "a sizing field outlives its gesture";
  if (Sizes(FMode) != (FKind == pgSizing)) return "the pointer mode and the gesture disagree about sizing";
  if (FKind == pgSizing) {
    const bool columns = FMode == gsColSizing;
    if ((columns ? FSizing.Col : FSizing.Row) < 0 || (columns ? FSizing.Row : FSizing.Col) != -1)
      return "a sizing gesture without its one row or column";
    if (FSizing.DownPoint == TPoint{-1, -1}) return "a sizing gesture without its start";
  }
  return {};
}

}  // namespace kelbox
