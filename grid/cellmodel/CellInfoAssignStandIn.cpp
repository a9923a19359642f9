// STAND-IN for the cell copy used when rows and columns are inserted or
// appended with the format of their neighbours: copies the format record and
// the font, leaves text, span and merge marks to the caller. The full cell
// copy (items, pictures, rich text, per-setter repaint) replaces it.
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCellInfo::InternalAssign(const TCellInfo* Source) {
  if (Source == nullptr || Source == this) return;
  const TCellRec* s = Source->FData();
  if (s == nullptr) return;
  CheckNil();
  TCellRec* d = FData();
  // The span and merge marks, the drawn flag and the transient widening mark
  // belong to this position.
  const bool needDraw = d->GetFlag(cfNeedDraw);
  const bool added = d->GetFlag(cfAdded);
  const uint32_t rows = d->FRows, cols = d->FCols;
  const int32_t mergeRow = d->FMergeRow, mergeCol = d->FMergeCol;
#define KELBOX_COPY(f) d->f = s->f;
  KELBOX_COPY(BoolData1) KELBOX_COPY(typeData1) KELBOX_COPY(typeData2) KELBOX_COPY(ByteData1)
  KELBOX_COPY(ByteData2) KELBOX_COPY(FCursor) KELBOX_COPY(FComboItemHeight) KELBOX_COPY(FBackColor)
  KELBOX_COPY(FBiasColor) KELBOX_COPY(FRightFrameColor) KELBOX_COPY(FLeftFrameColor)
  KELBOX_COPY(FTopFrameColor) KELBOX_COPY(FBottomFrameColor) KELBOX_COPY(FTransparentColor)
  KELBOX_COPY(FMaxLength) KELBOX_COPY(tmData1) KELBOX_COPY(tmData2) KELBOX_COPY(gmData1)
  KELBOX_COPY(gmData2) KELBOX_COPY(FItemIndex) KELBOX_COPY(FImageIndex) KELBOX_COPY(FIncrement)
  KELBOX_COPY(FFontAngle) KELBOX_COPY(FVerticalTextSpace) KELBOX_COPY(FTabNextRow)
  KELBOX_COPY(FTabNextCol) KELBOX_COPY(FDropDownCount) KELBOX_COPY(FBarCode_Modul)
  KELBOX_COPY(FBarCode_Ratio) KELBOX_COPY(FBarCode_Angle) KELBOX_COPY(FBarCode_Color)
  KELBOX_COPY(FBarCode_ColorBar) KELBOX_COPY(FBarCode_Typ) KELBOX_COPY(FBarCode_Checksum)
  KELBOX_COPY(FBarCode_CheckSumMethod) KELBOX_COPY(FBarCode_ShowText)
#undef KELBOX_COPY
  // A name is unique to its cell; the other strings are copied.
  const String name = d->GetString(rsName);
  d->FStrings = s->FStrings ? std::make_unique<TCellRecStrings>(*s->FStrings) : nullptr;
  d->SetString(rsName, name);
  d->SetFlag(cfNeedDraw, needDraw);
  d->SetFlag(cfAdded, added);
  d->FRows = rows;
  d->FCols = cols;
  d->FMergeRow = mergeRow;
  d->FMergeCol = mergeCol;
  if (Source->PeekFont()) SetFont(*Source->FontIfAny());
  if (FRow >= 0 && FRow < static_cast<Integer>(FOwner->FRowHeights.size())) FOwner->FRowHeights[FRow].Caled = false;
}

}  // namespace kelbox
