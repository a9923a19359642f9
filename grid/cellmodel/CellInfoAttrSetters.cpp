// The attribute setters with more than the common pattern: decimals that
// rewrite a numeric text, the cell type with its rich-text conversion, the
// raised (3-D) look, automatic height, the edit mask, the password character
// and transparency. Each does nothing when the value is already shown.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/cellmodel/TypedText.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void TCellInfo::SetDigits(Integer Value) {
  CheckNil();
  // The record keeps 8 bits: a negative count is 0 decimals, a larger one
  // is held at the largest count the record can keep.
  if (Value < 0) Value = 0;
  if (Value > 255) Value = 255;
  if (GetDigits() == Value) return;
  FData()->SetByte(cbDigits, static_cast<uint8_t>(Value));
  if (DigitsRewriteText(GetValueType())) {
    const String text = FText.Get();
    // Written straight into the text: a format change fires no text event.
    if (!IsFormulaText(text)) FText.Set(DigitsText(Value, text));
  }
  DrawSelf();
}

void TCellInfo::SetCellType(TCellType Value) {
  const TCellType old = GetCellType();
  if (!StoredValueOk(Value) || old == Value) return;
  CheckNil();
  HideEditor();
  FData()->SetPacked(pf::CellType, Value);
  if (!FOwner->FPhase.Assigning()) {
    if (CellKind(Value).RichText && !CellKind(old).RichText) {
      // The plain text becomes rich content in the cell's font.
      SetRichText(FText.Get());
    } else if (CellKind(old).RichText && !CellKind(Value).RichText) {
      SetText(FOwner->RichPlainText(this));
      if (TMemoryStream* rich = GetRichStream()) rich->SetSize(0);
    }
  }
  DrawSelf();
}

void TCellInfo::SetCtl3D(Boolean Value) {
  if (GetCtl3D() == Value) return;
  HideFillOptions();
  CheckNil();
  FData()->SetFlag(cfCtl3D, Value);
  FData()->SetPacked(pf::BrushStyle, bsSolid);
  // One repaint at the end, not one per side.
  TUpdateBatch batch(*FOwner, TBatchEnd::Quiet);
  constexpr TColor light = 0xFFFFFF, shade = 0x808080;
  SetLeftLine(true);
  SetLeftFrame(Value);
  SetLeftFrameWidth(1);
  SetLeftFrameColor(light);
  SetTopLine(true);
  SetTopFrame(Value);
  SetTopFrameWidth(1);
  SetTopFrameColor(light);
  SetRightLine(true);
  SetRightFrame(Value);
  SetRightFrameWidth(1);
  SetRightFrameColor(shade);
  SetBottomLine(true);
  SetBottomFrame(Value);
  SetBottomFrameWidth(1);
  SetBottomFrameColor(shade);
  batch.Close();
  SetBackColor(Value ? clBtnFace : static_cast<TColor>(0xFFFFFF));
  DrawSelf();
}

void TCellInfo::SetAutoHeight(Boolean Value) {
  if (GetAutoHeight() == Value) return;
  HideFillOptions();
  CheckNil();
  if (GetNeedDraw()) {
    FOwner->RestoreFocus();
    FData()->SetFlag(cfAutoHeight, Value);
    ClearRowCaled();
    DrawSelf();
  } else {
    // A cell covered by a merge is measured with its block's origin.
    FData()->SetFlag(cfAutoHeight, Value);
  }
}

void TCellInfo::SetMask(const String& Value) {
  if (GetMask() == Value) return;
  // A bound cell's mask is its field's.
  if (TField* f = FOwner->MasterDBField(FRow, FCol)) {
    f->SetEditMask(Value);
    return;
  }
  if (FOwner->IsBodyDBCell(FRow, FCol)) {
    if (TField* f = Column()->FField) f->SetEditMask(Value);
    return;
  }
  CheckNil();
  FData()->SetString(rsMask, Value);
  if (FOwner->EditorOnCell(ectEdit, FRow, FCol, false)) FOwner->SetEditorEditMask(Value);
}

void TCellInfo::SetPasswordChar(AnsiChar Value) {
  if (GetPasswordChar() == Value) return;
  CheckNil();
  FData()->SetByte(cbPasswordChar, static_cast<uint8_t>(Value));
  // An open editor shows the change itself; the cell is then not repainted.
  if (FOwner->EditorOnCell(ectEdit, FRow, FCol, false)) {
    FOwner->SetEditorPasswordChar(Value);
    return;
  }
  DrawSelf();
}

namespace {
// Transparency only shows on a picture that has a size.
bool HasSizedPicture(const TCellInfo* Cell) {
  const TPicture* p = Cell->GraphicIfAny();
  const TGraphic* g = p ? p->GetGraphic() : nullptr;
  return g != nullptr && g->GetWidth() != 0 && g->GetHeight() != 0;
}
}  // namespace

void TCellInfo::SetTransparent(Boolean Value) {
  if (GetTransparent() == Value) return;
  CheckNil();
  FData()->SetFlag(cfTransparent, Value);
  if (HasSizedPicture(this)) DrawSelf();
}

void TCellInfo::SetTransparentColor(TColor Value) {
  if (GetTransparentColor() == Value) return;
  CheckNil();
  FData()->FTransparentColor = Value;
  if (HasSizedPicture(this)) DrawSelf();
}

}  // namespace kelbox
