// Creation, destruction and the format record of a cell.
#include "grid/cellmodel/CellInfo.h"

#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TCellInfo::TCellInfo(TCustomKelGrid* Grid, Integer Row, Integer Col)
    : FOwner(Grid), FRow(Row), FCol(Col) {}

TCellInfo::~TCellInfo() {
  if (!FOwner->FDestroying) {
    FOwner->DeleteMergeCell(this);
    FOwner->DeleteFormulaCell(this);
    FOwner->DeleteFormulaCellList(FRow, FCol, FText.Get(), false);
  }
  TCellSide* side = Side();
  if (side == nullptr) return;
  if (side->Data) {
    const String& name = side->Data->GetString(rsName);
    if (!name.empty() && FOwner->FNameList) FOwner->FNameList->Delete(AnsiUpperCase(name));
    side->Data.reset();
  }
  if (side->Font) {
    side->Font->SetOnChange(nullptr);
    delete side->Font;
  }
  if (side->Items) {
    side->Items->SetOnChange(nullptr);
    delete side->Items;
  }
  if (side->Graphic) {
    side->Graphic->SetOnChange(nullptr);
    delete side->Graphic;
  }
  delete side->RichStream;
  delete side;
}

TCellSide& TCellInfo::EnsureSide() {
  if (Side() == nullptr) {
    auto* side = new TCellSide;
    FSideBits = reinterpret_cast<uintptr_t>(side) | (FSideBits & kLoadingBit);
  }
  return *Side();
}

void TCellInfo::SetObject(TObject* Value) {
  if (Value == nullptr && Side() == nullptr) return;
  EnsureSide().Object = Value;
}

TMemoryStream* TCellInfo::EnsureRichStream() {
  TCellSide& side = EnsureSide();
  if (side.RichStream == nullptr) side.RichStream = new TMemoryStream;
  return side.RichStream;
}

TKelColumn* TCellInfo::Column() const {
  TKelColumn* column = FOwner->Columns(FCol);
  // A cell whose column has no object is a broken sheet: report it as the
  // list does for any bad index.
  if (column == nullptr) FOwner->FColumns->Get(FCol);
  return column;
}

void TCellInfo::CheckNil() {
  if (FData() != nullptr) return;
  EnsureSide().Data = std::make_unique<TCellRec>();
  SetDefault();
}

void TCellInfo::SetDefault() {
  TCellRec* r = FData();
  if (r == nullptr) return;
  if (!FOwner->FCustomCopying) FOwner->HideCustomCopyPanel();
  TKelColumn* c = FOwner->Columns(FCol);
  r->Zero();
  // The four grid lines and NeedDraw.
  r->BoolData1 = 0x1F00;
  if (c == nullptr) {
    // No column to copy from: keep the fixed defaults only.
    r->SetByte(cbLeftFrameWidth, 1);
    r->SetByte(cbRightFrameWidth, 1);
    r->SetByte(cbTopFrameWidth, 1);
    r->SetByte(cbBottomFrameWidth, 1);
    r->FRows = r->FCols = 1;
    r->FMergeCol = r->FMergeRow = r->FItemIndex = r->FTabNextRow = r->FTabNextCol = -1;
    return;
  }
  r->SetFlag(cfVerticalText, c->FVerticalText);
  r->SetFlag(cfFixCell, c->FFixCell);
  r->SetFlag(cfReadOnly, c->FReadOnly);
  r->SetFlag(cfThousandSeparators, c->FThousandSeparators);
  r->SetFlag(cfDirectInput, c->FDirectInput);
  r->SetFlag(cfTileGraphic, c->FTileGraphic);
  r->SetFlag(cfStretch, c->FStretch);
  r->SetFlag(cfStretchFine, c->FStretchFine);
  r->SetFlag(cfTransparent, c->FTransparent);
  r->SetFlag(cfAutoHeight, c->FAutoHeight);
  r->SetFlag(cfWordWrap, c->FWordWrap);

  r->SetPacked(pf::Alignment, FOwner->GetDefaultAlignment(FRow, FCol));
  r->SetPacked(pf::VerAlignment, c->FVerAlignment);
  r->SetPacked(pf::GraphicHorAlignment, c->FGraphicHorAlignment);
  r->SetPacked(pf::GraphicVerAlignment, c->FGraphicVerAlignment);
  r->SetPacked(pf::ValueType, c->FValueType);
  TField* field = FOwner->MasterDBField(FRow, FCol);
  if (field == nullptr && FOwner->IsBodyDBCell(FRow, FCol)) field = c->FField;
  TCellType type = c->FCellType;
  if (field != nullptr) {
    switch (field->GetDataType()) {
      case ftBoolean: type = ctCheckBox; break;
      case ftDate:
      case ftTime:
      case ftDateTime: type = ctDate; break;
      default: break;
    }
  }
  r->SetPacked(pf::CellType, type);

  r->SetPacked(pf::BiasStyle, c->FBiasStyle);
  r->SetPacked(pf::BrushStyle, c->FBrushStyle);
  r->SetPacked(pf::BiasDirection, c->FBiasDirection);
  r->SetPacked(pf::TrimZero, c->FTrimZero);
  r->SetPacked(pf::ShrinkToFit, c->FShrinkToFit);
  r->SetPacked(pf::Printable, c->FPrintable);
  r->SetPacked(pf::PrintCurrencyLine, c->FPrintCurrencyLine);
  r->SetPacked(pf::ShowCurrencyLine, c->FShowCurrencyLine);

  r->FBackColor = c->FBackColor;
  r->FBiasColor = c->FBiasColor;
  r->FTransparentColor = c->FTransparentColor;
  r->FMaxLength = static_cast<uint32_t>(c->FMaxLength);
  r->FComboItemHeight = static_cast<uint16_t>(c->FComboItemHeight);
  r->FImageIndex = c->FImageIndex;
  r->FCursor = c->FCursor;
  r->FIncrement = c->FIncrement;
  r->SetString(rsMask, c->FMask);
  r->SetString(rsHint, c->FHint);
  r->SetString(rsTag, c->FTag);
  r->SetString(rsValueChecked, c->FValueChecked);
  r->SetString(rsValueUnChecked, c->FValueUnChecked);
  r->FFontAngle = c->FFontAngle;
  r->FVerticalTextSpace = c->FVerticalTextSpace;
  r->FDropDownCount = c->FDropDownCount;
  r->FBarCode_Modul = c->FBarCode_Modul;
  r->FBarCode_Ratio = c->FBarCode_Ratio;
  r->FBarCode_Typ = c->FBarCode_Typ;
  r->FBarCode_Checksum = c->FBarCode_Checksum;
  r->FBarCode_CheckSumMethod = c->FBarCode_CheckSumMethod;
  r->FBarCode_Angle = c->FBarCode_Angle;
  r->FBarCode_Color = c->FBarCode_Color;
  r->FBarCode_ColorBar = c->FBarCode_ColorBar;
  r->FBarCode_ShowText = c->FBarCode_ShowText;

  r->FRows = 1;
  r->FCols = 1;
  r->FMergeCol = -1;
  r->FMergeRow = -1;
  r->FItemIndex = -1;
  r->FTabNextRow = -1;
  r->FTabNextCol = -1;

  r->SetByte(cbPasswordChar, static_cast<uint8_t>(c->FPasswordChar));
  r->SetByte(cbLeftFrameWidth, 1);
  r->SetByte(cbRightFrameWidth, 1);
  r->SetByte(cbTopFrameWidth, 1);
  r->SetByte(cbBottomFrameWidth, 1);
  r->SetByte(cbDigits, static_cast<uint8_t>(c->FDigits < 0 ? 0 : (c->FDigits > 255 ? 255 : c->FDigits)));
  r->SetByte(cbBiasWidth, static_cast<uint8_t>(c->FBiasWidth < 0 ? 0 : (c->FBiasWidth > 3 ? 3 : c->FBiasWidth)));

  TCellRec::SetLow(r->tmData1, c->FTextLMargin);
  TCellRec::SetHigh(r->tmData1, c->FTextTMargin);
  TCellRec::SetLow(r->tmData2, c->FTextRMargin);
  TCellRec::SetHigh(r->tmData2, c->FTextBMargin);
  TCellRec::SetLow(r->gmData1, c->FGraphicLMargin);
  TCellRec::SetHigh(r->gmData1, c->FGraphicTMargin);
  TCellRec::SetLow(r->gmData2, c->FGraphicRMargin);
  TCellRec::SetHigh(r->gmData2, c->FGraphicBMargin);
  r->SetFormulaValue(Variant(0));
}

Boolean TCellInfo::GetSelected() const {
  const TRowCol& b = FOwner->FMultiSelBegin;
  const TRowCol& e = FOwner->FMultiSelEnd;
  return b.Row != -1 && FRow >= b.Row && FRow <= e.Row && FCol >= b.Col && FCol <= e.Col;
}

void TCellInfo::ClearRowCaled() const {
  if (FRow >= 0 && FRow < static_cast<Integer>(FOwner->FRowHeights.size())) FOwner->FRowHeights[FRow].Caled = false;
}

void TCellInfo::HideFillOptions() const {
  if (!FOwner->FCustomCopying) FOwner->HideCustomCopyPanel();
}

}  // namespace kelbox
