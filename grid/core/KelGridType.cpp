// The grid type switch (page-like sheet or sheet with header strips) and
// emptying the grid of all its rows or all its columns.
#include "grid/core/KelGrid.h"
#include "platform/graphics/Colors.h"

namespace kelbox {

void TCustomKelGrid::SetGridType(TGridType Value) {
  if (Value == FGridType) return;
  const TGridType old = FGridType;
  FGridType = Value;
  FLeftOff = FTopOff = 0;
  SetPosition(0, sbHorizontal);
  SetPosition(0, sbVertical);
  if (Value == gtExcel || Value == gtGrid) {
    if (old == gtInvoice) FBackColor = 0xFFFFFF;
    FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 0;
    FPhyLeftMargin = FPhyTopMargin = FPhyRightMargin = FPhyBottomMargin = 0.0;
    FLeftSpace = FTitleWidth;
    FTopSpace = FTitleHeight;
    FRightSpace = FBottomSpace = 0;
    // The header strips are created and placed by the interaction layer
    // (UpdateTitlePanelSize below lays them out).
  } else {
    if (old == gtExcel || old == gtGrid) {
      FBackColor = clAppWorkSpace;
      FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 30;
      FPhyLeftMargin = PixelToPhyX(FLeftMargin);
      FPhyRightMargin = PixelToPhyX(FRightMargin);
      FPhyTopMargin = PixelToPhyY(FTopMargin);
      FPhyBottomMargin = PixelToPhyY(FBottomMargin);
      FLeftSpace = FTopSpace = FRightSpace = FBottomSpace = 10;
    }
  }
  FLeftOff = FLeftSpace;
  FTopOff = FTopSpace;
  InUpdate = true;
  SetWidthHeight();
  InUpdate = false;
  UpdateTitlePanelSize();
  CalViewRegion();
  Invalidate();
  UpdateControlPos();
}

namespace {
// The mouse-drag and hit state goes back to rest when the sheet is emptied.
void ResetPointerState(TCustomKelGrid& g) {
  g.FFocusIndex = -1;
  g.FPtInRect = false;
  g.FPtIndex = -1;
  g.FMovingCol = g.FMovingRow = -1;
  g.OldMaxMoveSelRowCol = TRowCol{-1, -1};
  g.OldMinMoveSelRowCol = g.MoveDownRowCol = g.OldMaxMoveSelRowCol;
  g.FDownPoint = g.OldPoint = TPoint{-1, -1};
  g.State = gsNormal;
}
}  // namespace

void TCustomKelGrid::ClearCol() {
  if (FEditorMode) HideEditor();
  FCols = 0;
  FLeftTop = FRightBottom = FFixLeftTop = FFixRightBottom = TRowCol{0, 0};
  FLeftOff = FLeftSpace;
  FTopOff = FTopSpace;
  SetPosition(0, sbHorizontal);
  SetPosition(0, sbVertical);
  FRow = FCol = -1;
  FSaveIndex = -1;
  ClearItem();
  ClearColumnObj();
  CalTotalWH(2, 0);
  ResetPointerState(*this);
  if (FEditorMode) HideEditor();
  UpdateTitlePanelSize();
  ClearOleObject();
  ClearChart();
  const bool sorted = FSortCol != -1;
  FSortCol = -1;
  if (sorted && FTopPanel != nullptr) UpdatePanel(2);
  if (FShowPagesLine) GetPages();
  Invalidate();
  FColumnUserDefined = false;
}

void TCustomKelGrid::ClearRow() {
  if (FEditorMode) HideEditor();
  FRows = 0;
  FLeftTop = FRightBottom = FFixLeftTop = FFixRightBottom = TRowCol{0, 0};
  FLeftOff = FLeftSpace;
  FTopOff = FTopSpace;
  SetPosition(0, sbHorizontal);
  SetPosition(0, sbVertical);
  FRow = FCol = -1;
  FSaveIndex = -1;
  ClearItem();
  FRowHeights.clear();
  FCustomRows.clear();
  CalTotalWH(1, 0);
  ResetPointerState(*this);
  if (FEditorMode) HideEditor();
  UpdateTitlePanelSize();
  ClearOleObject();
  ClearChart();
  const bool sorted = FSortCol != -1;
  FSortCol = -1;
  if (sorted && FTopPanel != nullptr) UpdatePanel(2);
  if (FShowPagesLine) GetPages();
  Invalidate();
}

}  // namespace kelbox
