// Column setters: a new default reaches the records of the column's cells
// that already have one; cells without a record show it at once. Widths and
// visibility keep the grid's running totals in step.
#include <algorithm>
#include <cmath>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/OpenEditor.h"
#include "grid/cellmodel/RecordRewrite.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/ImageList.h"

namespace kelbox {

// Walks the column's slots in the grid's cell list and lets store edit the record of each cell
// that has one. The setters assign their own field before calling this, so cells without a record
// already read the new default by the time the grid repaints.
template <class Store>
void TKelColumn::PushToCells(bool Batch, Store&& store) {
  auto push = [&] {
    // One rewrite spans the whole loop, so its map of old and new records covers the full column
    // when it is handed on below.
    TRecordRewrite rewrite;
    for (Integer row = 0; row < FGrid->GetRows(); ++row) {
      // The cell list is laid out row by row: with 5 columns, column 2 of row 3 sits in slot 3 * 5
      // + 2 = 17. A slot may hold nullptr when the cell has no object yet.
      TCellInfo* cell = FGrid->FSheet.CellList()->Get(row * FGrid->GetCols() + FIndex);
      if (cell != nullptr) rewrite.Apply(*cell, store);
    }
    // Must come after the loop, when the map is complete; without it the column would go on
    // offering the replaced records to later cells for sharing.
    FollowSharedRecords(rewrite.Map());
  };
  if (!Batch) return push();
  // A named batch, not an optional one: the end of a batch may raise, and
  // an optional's destructor may not.
  TUpdateBatch batch(*FGrid);
  // Runs while batch is alive; the batch ends when it goes out of scope, after the last record is
  // written.
  push();
}

// A pushing setter: unchanged, or a value no file stores -> nothing at all.
#define KELBOX_PUSH_SETTER(Type, Setter, Field, Batch, Prepare, StoreExpr) \
  void TKelColumn::Setter(Type Value) {                                    \
    if (!StoredValueOk(Value) || Field == Value) return;                   \
    Prepare;                                                               \
    Field = Value;                                                         \
    PushToCells(Batch, [&](TCellRec& r) { StoreExpr; });                   \
  }
// A setter that only stores.
#define KELBOX_PLAIN_SETTER(Type, Setter, Field) \
  void TKelColumn::Setter(Type Value) {          \
    if (Field == Value) return;                  \
    Field = Value;                               \
  }

// In each line below, the fifth argument runs after the checks but before the field changes, which
// is how the input-related flags close the editor while the old value still holds. The fourth
// chooses whether the push runs in an update batch. The left and top margins share one data field
// as its low and high half, right and bottom share a second, so each setter replaces only its
// half. The column keeps the value as given even where the record clamps it: a combo item height
// of 70000 stays 70000 here and becomes 65535 in the records.
KELBOX_PUSH_SETTER(TAlignment, SetAlignment, FAlignment, true, (void)0, r.SetPacked(pf::Alignment, Value))
KELBOX_PUSH_SETTER(TVerAlignment, SetVerAlignment, FVerAlignment, true, (void)0, r.SetPacked(pf::VerAlignment, Value))
KELBOX_PUSH_SETTER(TColor, SetBiasColor, FBiasColor, true, (void)0, r.FBiasColor = Value)
KELBOX_PUSH_SETTER(TBiasDirection, SetBiasDirection, FBiasDirection, true, (void)0, r.SetPacked(pf::BiasDirection, Value))
KELBOX_PUSH_SETTER(TPenStyle, SetBiasStyle, FBiasStyle, true, (void)0, r.SetPacked(pf::BiasStyle, Value))
KELBOX_PUSH_SETTER(TBrushStyle, SetBrushStyle, FBrushStyle, true, (void)0, r.SetPacked(pf::BrushStyle, Value))
KELBOX_PUSH_SETTER(TValueType, SetValueType, FValueType, true, (void)0, r.SetPacked(pf::ValueType, Value))
KELBOX_PUSH_SETTER(TColor, SetTransparentColor, FTransparentColor, true, (void)0, r.FTransparentColor = Value)
KELBOX_PUSH_SETTER(Integer, SetFontAngle, FFontAngle, true, (void)0, r.FFontAngle = Value)
KELBOX_PUSH_SETTER(Integer, SetVerticalTextSpace, FVerticalTextSpace, true, (void)0, r.FVerticalTextSpace = Value)
KELBOX_PUSH_SETTER(TAlignment, SetGraphicHorAlignment, FGraphicHorAlignment, true, (void)0, r.SetPacked(pf::GraphicHorAlignment, Value))
KELBOX_PUSH_SETTER(TVerAlignment, SetGraphicVerAlignment, FGraphicVerAlignment, true, (void)0, r.SetPacked(pf::GraphicVerAlignment, Value))
KELBOX_PUSH_SETTER(Word, SetGraphicLMargin, FGraphicLMargin, true, (void)0, TCellRec::SetLow(r.gmData1, Value))
KELBOX_PUSH_SETTER(Word, SetGraphicTMargin, FGraphicTMargin, true, (void)0, TCellRec::SetHigh(r.gmData1, Value))
KELBOX_PUSH_SETTER(Word, SetGraphicRMargin, FGraphicRMargin, true, (void)0, TCellRec::SetLow(r.gmData2, Value))
KELBOX_PUSH_SETTER(Word, SetGraphicBMargin, FGraphicBMargin, true, (void)0, TCellRec::SetHigh(r.gmData2, Value))
KELBOX_PUSH_SETTER(Word, SetTextLMargin, FTextLMargin, true, (void)0, TCellRec::SetLow(r.tmData1, Value))
KELBOX_PUSH_SETTER(Word, SetTextTMargin, FTextTMargin, true, (void)0, TCellRec::SetHigh(r.tmData1, Value))
KELBOX_PUSH_SETTER(Word, SetTextRMargin, FTextRMargin, true, (void)0, TCellRec::SetLow(r.tmData2, Value))
KELBOX_PUSH_SETTER(Word, SetTextBMargin, FTextBMargin, true, (void)0, TCellRec::SetHigh(r.tmData2, Value))
KELBOX_PUSH_SETTER(Boolean, SetStretch, FStretch, true, (void)0, r.SetFlag(cfStretch, Value))
KELBOX_PUSH_SETTER(Boolean, SetStretchFine, FStretchFine, true, (void)0, r.SetFlag(cfStretchFine, Value))
KELBOX_PUSH_SETTER(Boolean, SetThousandSeparators, FThousandSeparators, true, (void)0, r.SetFlag(cfThousandSeparators, Value))
KELBOX_PUSH_SETTER(Boolean, SetTileGraphic, FTileGraphic, true, (void)0, r.SetFlag(cfTileGraphic, Value))
KELBOX_PUSH_SETTER(Boolean, SetTransparent, FTransparent, true, (void)0, r.SetFlag(cfTransparent, Value))
KELBOX_PUSH_SETTER(Boolean, SetVerticalText, FVerticalText, true, (void)0, r.SetFlag(cfVerticalText, Value))
KELBOX_PUSH_SETTER(Boolean, SetWordWrap, FWordWrap, true, (void)0, r.SetFlag(cfWordWrap, Value))
KELBOX_PUSH_SETTER(Boolean, SetTrimZero, FTrimZero, true, (void)0, r.SetPacked(pf::TrimZero, Value))
KELBOX_PUSH_SETTER(Boolean, SetShrinkToFit, FShrinkToFit, true, (void)0, r.SetPacked(pf::ShrinkToFit, Value))
KELBOX_PUSH_SETTER(Boolean, SetShowCurrencyLine, FShowCurrencyLine, true, (void)0, r.SetPacked(pf::ShowCurrencyLine, Value))
KELBOX_PUSH_SETTER(Boolean, SetPrintable, FPrintable, false, (void)0, r.SetPacked(pf::Printable, Value))
KELBOX_PUSH_SETTER(Boolean, SetPrintCurrencyLine, FPrintCurrencyLine, false, (void)0, r.SetPacked(pf::PrintCurrencyLine, Value))
KELBOX_PUSH_SETTER(Boolean, SetDirectInput, FDirectInput, false, HideGridEditor(), r.SetFlag(cfDirectInput, Value))
KELBOX_PUSH_SETTER(Boolean, SetFixCell, FFixCell, false, HideGridEditor(), r.SetFlag(cfFixCell, Value))
KELBOX_PUSH_SETTER(Boolean, SetReadOnly, FReadOnly, false, HideGridEditor(), r.SetFlag(cfReadOnly, Value))
// The record keeps 16 bits: a wider height is held to them, not cut.
KELBOX_PUSH_SETTER(Integer, SetComboItemHeight, FComboItemHeight, false, (void)0,
                   r.FComboItemHeight = static_cast<uint16_t>(std::clamp(Value, 0, 0xFFFF)))
KELBOX_PUSH_SETTER(TCursor, SetCursor, FCursor, false, (void)0, r.FCursor = Value)
KELBOX_PUSH_SETTER(TEditCharCase, SetCharCase, FCharCase, false, (void)0, r.SetPacked(pf::CharCase, Value))
KELBOX_PUSH_SETTER(Integer, SetDropDownCount, FDropDownCount, false, (void)0, r.FDropDownCount = Value)
KELBOX_PUSH_SETTER(const WideString&, SetHint, FHint, false, (void)0, r.SetString(rsHint, Value))
KELBOX_PUSH_SETTER(const WideString&, SetTag, FTag, false, (void)0, r.SetString(rsTag, Value))
KELBOX_PUSH_SETTER(double, SetIncrement, FIncrement, false, (void)0, r.FIncrement = Value)
KELBOX_PUSH_SETTER(const WideString&, SetValueChecked, FValueChecked, true, (void)0, r.SetString(rsValueChecked, Value))
KELBOX_PUSH_SETTER(const WideString&, SetValueUnChecked, FValueUnChecked, true, (void)0, r.SetString(rsValueUnChecked, Value))
KELBOX_PUSH_SETTER(Integer, SetBarCode_Modul, FBarCode_Modul, true, (void)0, r.FBarCode_Modul = Value)
KELBOX_PUSH_SETTER(double, SetBarCode_Ratio, FBarCode_Ratio, true, (void)0, r.FBarCode_Ratio = Value)
KELBOX_PUSH_SETTER(TKelBarcodeType, SetBarCode_Typ, FBarCode_Typ, true, (void)0, r.FBarCode_Typ = Value)
KELBOX_PUSH_SETTER(Boolean, SetBarCode_Checksum, FBarCode_Checksum, true, (void)0, r.FBarCode_Checksum = Value)
KELBOX_PUSH_SETTER(TKelCheckSumMethod, SetBarCode_CheckSumMethod, FBarCode_CheckSumMethod, true, (void)0, r.FBarCode_CheckSumMethod = Value)
KELBOX_PUSH_SETTER(double, SetBarCode_Angle, FBarCode_Angle, true, (void)0, r.FBarCode_Angle = Value)
KELBOX_PUSH_SETTER(TColor, SetBarCode_Color, FBarCode_Color, true, (void)0, r.FBarCode_Color = Value)
KELBOX_PUSH_SETTER(TColor, SetBarCode_ColorBar, FBarCode_ColorBar, true, (void)0, r.FBarCode_ColorBar = Value)
KELBOX_PUSH_SETTER(Boolean, SetBarCode_ShowText, FBarCode_ShowText, true, (void)0, r.FBarCode_ShowText = Value)

#undef KELBOX_PUSH_SETTER
#undef KELBOX_PLAIN_SETTER

void TKelColumn::SetDigits(Integer Value) {
  // Compares the unclamped value, since the field keeps what the caller passed.
  if (FDigits == Value) return;
  FDigits = Value;
  // The record holds 8 bits; a negative count is kept as 0.
  const uint8_t stored = static_cast<uint8_t>(Value < 0 ? 0 : (Value > 255 ? 255 : Value));
  // For 300 the column keeps 300 and the records get 255; for -1 the column keeps -1 and the
  // records get 0.
  PushToCells(true, [&](TCellRec& r) { r.SetByte(cbDigits, stored); });
}

void TKelColumn::SetBiasWidth(Integer Value) {
  if (FBiasWidth == Value) return;
  FBiasWidth = Value;
  // Records take only 0 to 3: a width of 7 is written to them as 3, while FBiasWidth stays 7.
  const uint8_t stored = static_cast<uint8_t>(Value < 0 ? 0 : (Value > 3 ? 3 : Value));
  PushToCells(true, [&](TCellRec& r) { r.SetByte(cbBiasWidth, stored); });
}

// The setters whose value an open editor on the column's current cell
// shows take it there too, as the cell's own setters do.
void TKelColumn::SetBackColor(TColor Value) {
  if (FBackColor == Value) return;
  FBackColor = Value;
  PushToCells(true, [&](TCellRec& r) { r.FBackColor = Value; });
  // OpenEditorOfColumn fills kind with the editor it found, so kind may be read only when the call
  // returns true. The list names the editor kinds that can take this value.
  if (TEditControlType kind; OpenEditorOfColumn(FGrid, FIndex, kind, {ectEdit, ectMemo, ectRichEdit}))
    FGrid->SetEditorColor(kind, Value);
}

void TKelColumn::SetMask(const WideString& Value) {
  if (FMask == Value) return;
  FMask = Value;
  // The mask is pushed without a batch; the open editor is then updated separately.
  PushToCells(false, [&](TCellRec& r) { r.SetString(rsMask, Value); });
  if (TEditControlType kind; OpenEditorOfColumn(FGrid, FIndex, kind, {ectEdit})) FGrid->SetEditorEditMask(Value);
}

void TKelColumn::SetPasswordChar(AnsiChar Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  PushToCells(true, [&](TCellRec& r) { r.SetByte(cbPasswordChar, static_cast<uint8_t>(Value)); });
  if (TEditControlType kind; OpenEditorOfColumn(FGrid, FIndex, kind, {ectEdit})) FGrid->SetEditorPasswordChar(Value);
}

void TKelColumn::SetMaxLength(Integer Value) {
  if (FMaxLength == Value) return;
  FMaxLength = Value;
  PushToCells(false, [&](TCellRec& r) { r.FMaxLength = static_cast<uint32_t>(Value); });
  if (TEditControlType kind; OpenEditorOfColumn(FGrid, FIndex, kind, {ectEdit, ectMemo, ectRichEdit}))
    FGrid->SetEditorMaxLength(kind, Value);
}

void TKelColumn::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Only a grid with images to show has anything to repaint.
  const TCustomImageList* images = FGrid->GetImages();
  // The records get the new index in either case; the condition only decides whether the push is
  // wrapped in a batch.
  PushToCells(images != nullptr && images->GetCount() > 0, [&](TCellRec& r) { r.FImageIndex = Value; });
}

void TKelColumn::SetAutoHeight(Boolean Value) {
  if (FAutoHeight == Value) return;
  FAutoHeight = Value;
  // Automatic height is not pushed into cell records, so the grid is refreshed as a whole instead.
  FGrid->Refresh();
}

void TKelColumn::SetFormulaType(TFormulaType Value) {
  if (!StoredValueOk(Value) || FFormulaType == Value) return;
  FFormulaType = Value;
  // The formula type stays with the column and reaches no record. Regrouping has to follow the
  // assignment, or it would still work with the old type.
  FGrid->ReGroup();
}

// Changes the type of the whole column and converts cell content where the change crosses the
// border between rich and plain text. It has its own loop instead of PushToCells because each
// cell's previous type decides whether its content is converted.
void TKelColumn::SetCellType(TCellType Value) {
  if (!StoredValueOk(Value) || FCellType == Value) return;
  HideGridEditor();
  TUpdateBatch batch(*FGrid);
  TRecordRewrite rewrite;
  for (Integer row = 0; row < FGrid->GetRows(); ++row) {
    TCellInfo* cell = FGrid->FSheet.CellList()->Get(row * FGrid->GetCols() + FIndex);
    if (cell == nullptr) continue;
    // Read before the rewrite, which overwrites the type in the cell's record.
    const TCellType old = cell->GetCellType();
    rewrite.Apply(*cell, [&](TCellRec& r) { r.SetPacked(pf::CellType, Value); });
    // While the grid is assigning, only the type is changed and the content is left alone. A cell
    // that already had the new type needs no conversion either.
    if (FGrid->FPhase.Assigning() || old == Value) continue;
    // The content is converted into and out of rich text.
    if (CellKind(Value).RichText && !CellKind(old).RichText) {
      cell->SetRichText(cell->FText.Get());
    } else if (CellKind(old).RichText && !CellKind(Value).RichText) {
      // The plain text must be taken out before the rich stream is emptied, because it is derived
      // from the rich content; only then is it stored as the cell's text.
      const String plain = FGrid->RichPlainText(cell);
      if (TMemoryStream* rich = cell->GetRichStream()) rich->SetSize(0);
      cell->SetText(plain);
    }
  }
  FollowSharedRecords(rewrite.Map());
  // Assigned after the loop on purpose: a cell without a record takes its type from the column, so
  // an earlier assignment would make its old type equal Value and skip the conversion.
  FCellType = Value;
}

// ---- widths and visibility

Integer TKelColumn::PhysicalToPixels(double Value) const {
  // In the default unit, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  switch (FGrid->FUnitType) {
    case utMillimeter: return XmmToPixel(Value);
    case utInch: return XInchToPixel(Value);
    default: return RoundPixels(Value);  // halves to even
  }
}

// Widths apply to the sheet whether or not the grid has been shown; the
// screen steps inside wait for the window themselves.
void TKelColumn::SetWidth(Integer Value) {
  // Sets the width in pixels and derives the physical width from it, the reverse of SetPhyWidth.
  const TCustomKelGrid::TStructureOp op(*FGrid);
  // Setting 0 on a hidden column ends here, so the width kept for showing it again survives.
  if (Value == FWidth) return;
  FGrid->HideCustomCopyPanel();
  double phy = Value;
  if (FGrid->FUnitType == utMillimeter) phy = PixelToXmm(Value);
  else if (FGrid->FUnitType == utInch) phy = PixelToXInch(Value);
  if (phy < 0) phy = 0;
  // Both physical widths are stored before InternalSetWidth, which leaves them untouched and may
  // call the width handler at its end.
  FPhyWidth = phy;
  FPhyCloneWidth = phy;
  InternalSetWidth(Value);
}

void TKelColumn::SetPhyWidth(double Value) {
  const TCustomKelGrid::TStructureOp op(*FGrid);
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(Value >= 0)) Value = 0;
  // A width beyond the pixel range is held at the width of its end.
  if (PhysicalToPixels(Value) == INT32_MAX) Value = FGrid->PixelToPhyX(INT32_MAX);
  // Stored even if the pixel width comes out the same: InternalSetWidth then returns at once, but
  // the finer physical value is kept.
  FPhyWidth = Value;
  FPhyCloneWidth = Value;
  InternalSetWidth(PhysicalToPixels(FPhyWidth));
}

// Updates formulas from each cell of the column. The width and visibility code runs it only when
// the column's width changes between zero and non-zero.
void TKelColumn::ColumnFormulaPass() {
  for (Integer row = 0; row < FGrid->GetRows(); ++row) FGrid->UpdateFormulaFromCell(row, FIndex);
}

void TKelColumn::InternalSetWidth(Integer Value) {
  // Taken also before the grid has its window: a width set up in code
  // before the grid is first shown must not be dropped without a word.
  if (Value == FWidth) return;
  FGrid->HideCustomCopyPanel();
  // Has to be read before FWidth is overwritten; the formula pass at the end depends on it.
  const bool wasZero = FWidth == 0;
  FGrid->RestoreFocus();
  // A positive width also shows a hidden column. Nothing in this method sets FVisible to false.
  if (Value > 0) FVisible = true;
  FWidth = Value < 0 ? 0 : Value;
  // The width to restore follows the new one, so a width of 0 replaces it as well.
  CloneWidth = FWidth;
  // Needs the new FWidth, because TotalWidth is a running sum: with widths 50, 60, 70 the totals
  // are 50, 110, 180, and widening the middle column to 80 makes them 50, 130, 200.
  FGrid->CalTotalWH(2, FIndex);
  bool heightsChanged = false;
  // Row heights are recalculated here only when the column shrinks to nothing; the result tells
  // whether the whole grid must be repainted.
  if (FWidth == 0) heightsChanged = FGrid->CalAutoHeight_Col(FIndex);
  FGrid->CalWidth(FIndex);
  // Skipped during an update batch or while the grid is not visible.
  if (heightsChanged && FGrid->FCounters.UpdateCount() == 0 && FGrid->GetVisible()) {
    FGrid->UpdateTitlePanelSize();
    const TRect all = Rect(0, 0, FGrid->FGridWidth, FGrid->FGridHeight);
    FGrid->UpdatePanelRect(2, all);
    FGrid->UpdatePanelRect(1, all);
    FGrid->InvalidateRect(all, false);
  }
  // Going from 60 to 0 or from 0 to 60 runs the pass; going from 60 to 80 does not.
  if (wasZero != (FWidth == 0)) ColumnFormulaPass();
  // Called last, so the handler finds the widths and totals already updated; it stays silent while
  // the grid is assigning.
  if (!FGrid->FPhase.Assigning() && FGrid->FOnColWidthChanged) FGrid->FOnColWidthChanged(FGrid, FIndex);
}

// Hides or shows the column by switching FWidth between 0 and the kept width, then brings totals,
// scroll range, pages and the screen in line.
void TKelColumn::SetVisible(Boolean Value) {
  const TCustomKelGrid::TStructureOp op(*FGrid);
  if (Value == FVisible) return;
  FGrid->HideCustomCopyPanel();
  const bool wasZero = FWidth == 0;
  if (FGrid->FEditors.EditorMode()) FGrid->HideEditor();
  FVisible = Value;
  // In physical units the width is rebuilt from FPhyCloneWidth, which hiding does not touch, and
  // CloneWidth merely follows the pixel result. In pixels CloneWidth itself is the memory: a
  // column of 80 hides with FWidth 0 and CloneWidth 80, and shows at 80 again.
  if (FGrid->FUnitType != utPixel) {
    FPhyWidth = Value ? FPhyCloneWidth : 0.0;
    FWidth = FGrid->FUnitType == utMillimeter ? XmmToPixel(FPhyWidth) : XInchToPixel(FPhyWidth);
    CloneWidth = FWidth;
  } else {
    FWidth = Value ? CloneWidth : 0;
  }
  FGrid->CalTotalWH(2, FIndex);
  bool heightsChanged = false;
  if (!Value) heightsChanged = FGrid->CalAutoHeight_Col(FIndex);
  {
    // The guard covers just this block: the in-update state is released before the view region is
    // calculated.
    const auto inUpdate = FGrid->FCounters.Guard(TUpdateCounters::gkInUpdate);
    // Read again after CalTotalWH, since the scroll range and the repaint below rely on the new
    // grid width.
    FGrid->FGridWidth = FGrid->GetGridWidth();
    FGrid->UpdateScrollRange();
  }
  FGrid->CalViewRegion();
  if (FGrid->FShowPagesLine) FGrid->GetPages();
  if (FGrid->FCounters.UpdateCount() == 0 && FGrid->GetVisible()) {
    FGrid->UpdateTitlePanelSize();
    // Showing or hiding shifts everything to the right, so the repaint starts at this column's
    // left edge and runs to the right edge of the grid. If row heights changed too, the whole grid
    // is repainted.
    const Integer left = ClientEdge(FGrid->GetMinColsW(FIndex - 1), FGrid->FMargins.Left(), FGrid->FView.LeftOff());
    const TRect r = heightsChanged
                        ? Rect(0, 0, FGrid->FGridWidth, FGrid->FGridHeight)
                        : Rect(left, 0, ClientEdge(FGrid->FGridWidth, 0, FGrid->FView.LeftOff()), FGrid->GetHeight());
    FGrid->UpdatePanelRect(2, r);
    // This panel needs repainting only when row heights changed.
    if (heightsChanged) FGrid->UpdatePanelRect(1, r);
    FGrid->InvalidateRect(r, false);
  }
  FGrid->UpdateControlPos();
  if (wasZero != (FWidth == 0)) ColumnFormulaPass();
  if (!FGrid->FPhase.Assigning() && FGrid->FOnColVisibleChanged) FGrid->FOnColVisibleChanged(FGrid, FIndex);
}

}  // namespace kelbox
