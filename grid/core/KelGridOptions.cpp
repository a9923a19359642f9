// The grid's option set: what switching each option on or off sets in
// motion beyond storing it.
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::SetOptions(TKelGridOptions Value) {
  // A grouped grid has no filter buttons: its rows are the groups'.
  if (FRanges.Grouped()) Value.Exclude(kgoShowFilter);
  if (Value == FOptions) return;
  HideEditor();
  const TKelGridOptions old = FOptions;
  FOptions = Value;
  const auto switched = [&](TKelGridOption O) { return old.Contains(O) != Value.Contains(O); };
  Boolean repaint = false;
  if (switched(kgoShadow)) {
    // The shadow changes the sheet's size: back to the origin and measure
    // again.
    SetPosition(0, sbHorizontal);
    SetPosition(0, sbVertical);
    FView.SetOffsets(FMargins.LeftSpace(), FMargins.TopSpace());
    SetWidthHeight();
    CalViewRegion();
    repaint = true;
    UpdateControlPos();
  }
  if (switched(kgoShowColIndex)) UpdatePanel(2);
  if (switched(kgoShowExcelTitle)) {
    // The header strips come back at their standard sizes, whatever they
    // were before.
    const Boolean shown = Value.Contains(kgoShowExcelTitle);
    FTitleWidth = shown ? 40 : 0;
    FTitleHeight = shown ? 20 : 0;
    ChangeTitleWH();
  }
  if (switched(kgoEditing) && FEditors.EditorMode()) HideEditor();
  if (switched(kgoShowFilter)) UpdatePanel(2);
  if (switched(kgoSorting)) UpdatePanel(2);
  if (switched(kgoRowSelect)) {
    RestoreFocus();
    ClearSelection();
    SelectRow();
    repaint = true;
  }
  if (switched(kgoShowHintSymbol)) repaint = true;
  if (Value.Contains(kgoAutoCalFormula) && !old.Contains(kgoAutoCalFormula)) {
    UpdateFormula(false);
    repaint = true;
  }
  if (Value.Contains(kgoAlwaysShowButton) || old.Contains(kgoAlwaysShowButton)) repaint = true;
  if (repaint) Invalidate();
}

}  // namespace kelbox
