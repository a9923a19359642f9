// The grid type switch (page-like sheet or sheet with header strips) and
// emptying the grid of all its rows or all its columns.
#include "grid/core/KelGrid.h"
#include "platform/graphics/Colors.h"

namespace kelbox {

void TCustomKelGrid::SetGridType(TGridType Value) {
  const TStructureOp op(*this);
  if (!StoredValueOk(Value) || Value == FGridType) return;
  const TGridType old = FGridType;
  FGridType = Value;
  FView.SetOffsets(0, 0);
  SetPosition(0, sbHorizontal);
  SetPosition(0, sbVertical);
  if (Value == gtExcel || Value == gtGrid) {
    if (old == gtInvoice) FColours.Back = 0xFFFFFF;
    FMargins.SetLeft(0);
    FMargins.SetTop(0);
    FMargins.SetRight(0);
    FMargins.SetBottom(0);
    FMargins.SetPhyLeft(0.0);
    FMargins.SetPhyTop(0.0);
    FMargins.SetPhyRight(0.0);
    FMargins.SetPhyBottom(0.0);
    FMargins.SetLeftSpace(FTitleWidth);
    FMargins.SetTopSpace(FTitleHeight);
    FMargins.SetRightSpace(0);
    FMargins.SetBottomSpace(0);
    // The header strips are created and placed by the interaction layer
    // (UpdateTitlePanelSize below lays them out).
  } else {
    if (old == gtExcel || old == gtGrid) {
      FColours.Back = clAppWorkSpace;
      FMargins.SetLeft(30);
      FMargins.SetTop(30);
      FMargins.SetRight(30);
      FMargins.SetBottom(30);
      FMargins.SetPhyLeft(PixelToPhyX(FMargins.Left()));
      FMargins.SetPhyRight(PixelToPhyX(FMargins.Right()));
      FMargins.SetPhyTop(PixelToPhyY(FMargins.Top()));
      FMargins.SetPhyBottom(PixelToPhyY(FMargins.Bottom()));
      FMargins.SetLeftSpace(10);
      FMargins.SetTopSpace(10);
      FMargins.SetRightSpace(10);
      FMargins.SetBottomSpace(10);
    }
  }
  FView.SetOffsets(FMargins.LeftSpace(), FMargins.TopSpace());
  {
    const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
    SetWidthHeight();
  }
  UpdateTitlePanelSize();
  CalViewRegion();
  Invalidate();
  UpdateControlPos();
}

// First steps of emptying the sheet of its rows or columns: the editor
// closes and the view goes back to its origin with no current cell.
void TCustomKelGrid::BeginEmptying(TCustomKelGrid& g) {
  if (g.FEditors.EditorMode()) g.HideEditor();
  g.FView.ClearRegion();
  g.FView.SetOffsets(g.FMargins.LeftSpace(), g.FMargins.TopSpace());
  g.SetPosition(0, sbHorizontal);
  g.SetPosition(0, sbVertical);
  g.FView.SetRow(-1);
  g.FView.SetCol(-1);
  g.FView.SetSaveIndex(-1);
}

// Last steps of emptying the sheet, after the cells and the line records
// went: the mouse-drag and hit state back to rest (Init), header strips,
// embedded objects, the sort mark and a repaint.
void TCustomKelGrid::FinishEmptying(TCustomKelGrid& g) {
  g.Init();
  g.UpdateTitlePanelSize();
  g.ClearOleObject();
  g.ClearChart();
  const bool sorted = g.FRanges.SortCol() != -1;
  g.FRanges.SortCol() = -1;
  if (sorted && g.FTopPanel != nullptr) g.UpdatePanel(2);
  if (g.FShowPagesLine) g.GetPages();
  g.Invalidate();
}

void TCustomKelGrid::ClearCol() {
  const TStructureOp op(*this);
  BeginEmptying(*this);
  ClearItem();
  FSheet.ResetCols(0, {});
  CalTotalWH(2, 0);
  FinishEmptying(*this);
  FColumnUserDefined = false;
}

void TCustomKelGrid::ClearRow() {
  const TStructureOp op(*this);
  BeginEmptying(*this);
  ClearItem();
  FSheet.ResetRows(0, TRowInfo{});
  CalTotalWH(1, 0);
  FinishEmptying(*this);
}

}  // namespace kelbox
